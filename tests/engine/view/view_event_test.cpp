/*
 * Drives CMangaViewEvent, which turns zoom, rotation, mirror, centring, move and resize requests
 * into changes of the view's info. An EventView builds a document and a sized view and converts
 * points between window and document coordinates. The zoom tests check which document point stays
 * put: the point under the mouse (clamped onto the canvas), the window centre, or the centre alone
 * when zoomCenter is set. OnZoomAdjust must fit the canvas in the area the rulers leave. The
 * rotation test tells by the pixels whether OnSetRot took the fast or the full redraw.
 */
#include "engine/view/view_event.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/view/view.h"
#include "tests/engine/document/compositor_test_support.h"

namespace neet {
namespace {

constexpr double kPi = std::numbers::pi;

// A view of w × h on a canvas of cw × ch.
struct EventView {
    kvtest::CompositeDoc d;
    // d is declared before view, so the document exists when the view is built from &d.doc. event
    // refers into that view.
    CMangaView view{&d.doc};
    CMangaViewEvent& event = *view.event;
    EventView(int cw, int ch, int w, int h) : d(cw, ch) { view.ResizeView(w, h); }
    CVector2<double> ToClient(double px, double py) const {
        double x = 0, y = 0;
        view.ImageToClient(px, py, &x, &y);
        return {x, y};
    }
    CVector2<double> ToImage(double cx, double cy) const {
        double x = 0, y = 0;
        view.ClientToImage(cx, cy, &x, &y);
        return {x, y};
    }
};

void ExpectNear(const CVector2<double>& got, const CVector2<double>& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-6) << what;
    EXPECT_NEAR(got.y, want.y, 1e-6) << what;
}

TEST(CMangaViewEvent, ZoomAtTheMouseKeepsTheCanvasPointNearestIt) {
    struct Row {
        const char* what;
        int x, y;
        bool in;
    };
    const Row kRows[] = {
        {"inside", 210, 170, true},
        {"left of and above", 5, 5, false},
        {"right of", 395, 150, false},
        {"below", 100, 299, false},
    };
    for (const Row& r : kRows)
        for (const bool turned : {false, true}) {
            const std::string what = std::string(r.what) + (turned ? ", turned" : "");
            EventView v(300, 260, 400, 300);
            v.view.info->SetZoom(1.0);
            if (turned) v.view.info->SetRot(0.5);
            CVector2<double> p = v.ToImage(r.x, r.y);
            // The clamped point is the canvas point nearest the mouse. After the zoom it must sit
            // exactly at the mouse's window position.
            p.x = std::clamp(p.x, 0.0, 300.0);
            p.y = std::clamp(p.y, 0.0, 260.0);
            const double before = v.view.info->Zoom();
            // The zoom centres on window (r.x, r.y). The zoom must grow, and the chosen point must
            // stay under the mouse.
            v.event.OnZoomIn(0, r.x, r.y);
            EXPECT_GT(v.view.info->Zoom(), before) << what;
            if (r.in) ExpectNear(v.ToImage(r.x, r.y), p, what + ": the point under the mouse");
            ExpectNear(v.ToClient(p.x, p.y), {static_cast<double>(r.x), static_cast<double>(r.y)}, what);
            // And out again: the same point stays under the mouse.
            v.event.OnZoomOut(0, r.x, r.y);
            // Exact equality: zooming in and then out returns to the very same zoom value.
            EXPECT_EQ(v.view.info->Zoom(), before) << what;
            ExpectNear(v.ToClient(p.x, p.y), {static_cast<double>(r.x), static_cast<double>(r.y)}, what + " out");
        }
}

TEST(CMangaViewEvent, ZoomAboutTheWindowCentreKeepsTheCentrePoint) {
    EventView v(300, 260, 400, 300);
    // Puts document (100, 80) at the window centre (200, 150). Both the zoom step and the explicit
    // zoom of 2.7 must keep it there.
    v.view.SetViewCenter(100, 80);
    v.event.OnZoomIn(0);
    ExpectNear(v.ToImage(200, 150), {100, 80}, "in");
    v.event.OnZoom(0, 2.7);
    EXPECT_EQ(v.view.info->Zoom(), 2.7);
    ExpectNear(v.ToImage(200, 150), {100, 80}, "set");
    // A centre outside the canvas is pulled onto its edge.
    v.view.SetViewCenter(-50, 400);
    v.event.OnZoomOut(0);
    // The centre (-50, 400) is pulled to (0, 260) on a 300 × 260 canvas.
    ExpectNear(v.ToImage(200, 150), {0, 260}, "clamped");
}

TEST(CMangaViewEvent, ZoomCenterSettingIgnoresTheMouse) {
    EventView a(300, 260, 400, 300), b(300, 260, 400, 300);
    a.d.system.zoomCenter = true;
    b.d.system.zoomCenter = true;
    a.view.SetViewCenter(70, 90);
    b.view.SetViewCenter(70, 90);
    // With zoomCenter set, the mouse at (13, 270) changes nothing: the zoom and view match a zoom
    // with no mouse position at all.
    a.event.OnZoomIn(0, 13, 270);
    b.event.OnZoomIn(0);
    EXPECT_EQ(a.view.info->Zoom(), b.view.info->Zoom());
    EXPECT_EQ(a.view.info->ViewX(), b.view.info->ViewX());
    EXPECT_EQ(a.view.info->ViewY(), b.view.info->ViewY());
}

TEST(CMangaViewEvent, ZoomAdjustFitsTheCanvasRightOfAndBelowTheRulers) {
    struct Row {
        const char* what;
        int cw, ch, w, h;
        bool rulers;
        double rot;
        double zoom;  // 0: unchanged
        double viewX, viewY;
    };
    // With rulers the area is (620 - 20) × (420 - 20), giving min(0.6, 0.8) × 0.99 = 0.594. A
    // 29-wide window leaves zoom 1 and view (3, 4) as they were. The quarter turn swaps the sides
    // to 501 × 1001.
    const Row kRows[] = {
        {"rulers", 1000, 500, 620, 420, true, 0.0, 0.594, 10, 10},
        {"no rulers", 1000, 500, 620, 420, false, 0.0, 620.0 / 1000 * 0.99, 0, 0},
        {"too narrow", 1000, 500, 29, 500, true, 0.0, 0.0, 3, 4},
        // A quarter turn fits the canvas's turned box, each side + 1.
        {"turned", 1000, 500, 620, 420, false, kPi / 2, std::min(620.0 / 501, 420.0 / 1001) * 0.99, 0, 0},
    };
    for (const Row& r : kRows) {
        EventView v(r.cw, r.ch, r.w, r.h);
        v.d.system.rulerShow = r.rulers;
        v.view.info->SetRot(r.rot);
        v.view.info->SetZoom(1.0);
        v.view.info->SetView(3, 4);
        v.event.OnZoomAdjust();
        // A zoom of 0 in a row means the 1.0 set before the call must remain.
        EXPECT_NEAR(v.view.info->Zoom(), r.zoom == 0.0 ? 1.0 : r.zoom, 1e-12) << r.what;
        EXPECT_EQ(v.view.info->ViewX(), r.viewX) << r.what;
        EXPECT_EQ(v.view.info->ViewY(), r.viewY) << r.what;
    }
}

TEST(CMangaViewEvent, NewPageFitsAndCentresInTheWindow) {
    for (const bool rulers : {true, false}) {
        EventView v(6000, 8500, 2560, 1440);
        v.d.system.rulerShow = rulers;
        v.event.OnZoomAdjust();
        const double band = rulers ? 20 : 0;
        // For 6000 × 8500 in 2560 × 1440 the height decides: (1440 - 20) / 8500 × 0.99 with
        // rulers.
        EXPECT_NEAR(v.view.info->Zoom(), (1440 - band) / 8500.0 * 0.99, 1e-12);
        // Centred in the area the rulers leave.
        ExpectNear(v.ToClient(3000, 4250), {1280 + band / 2, 720 + band / 2}, rulers ? "rulers" : "no rulers");
        const CVector2<double> tl = v.ToClient(0, 0), br = v.ToClient(6000, 8500);
        EXPECT_GE(tl.x, band);
        EXPECT_GE(tl.y, band);
        EXPECT_LE(br.x, 2560);
        EXPECT_LE(br.y, 1440);
    }
}

TEST(CMangaViewEvent, RotationWrapsOnceAndOnlyTurnedStepsTakeTheFastRedraw) {
    EventView probe(300, 260, 200, 160);
    // -π/4 wraps to 7π/4. Adding π/2 gives 9π/4, which wraps once to π/4.
    probe.event.OnSetRot(0, -kPi / 4, true);
    EXPECT_NEAR(probe.view.info->Rot(), 7 * kPi / 4, 1e-12);
    probe.event.OnAddRot(0, kPi / 2);
    EXPECT_NEAR(probe.view.info->Rot(), kPi / 4, 1e-12);

    // The fast redraw leaves a turned view unsmoothed, so the two redraws
    // of one angle tell which ran.
    struct Row {
        double from, to;
        bool final, fast;
    };
    // From 0 the redraw is full. A turn between two nonzero angles takes the fast redraw. A return
    // to 0 and any final step redraw in full.
    const Row kRows[] = {
        {0.0, 0.1, false, false},
        {0.1, 0.2, false, true},
        {0.2, 0.0, false, false},
        {0.1, 0.2, true, false},
    };
    for (const Row& r : kRows) {
        const std::string what = std::to_string(r.from) + " to " + std::to_string(r.to);
        kvtest::CompositeFixture f;
        // Mode 0 turns through OnSetRot. Modes 1 and 2 set the angle and run UpdateViewRoting or
        // UpdateView. The result is every pixel of the 200 × 160 view.
        auto image = [&](int mode) {
            CMangaView v(&f.doc);
            v.ResizeView(200, 160);
            v.info->SetRot(r.from);
            if (mode == 0)
                v.event->OnSetRot(0, r.to, r.final);
            else {
                v.info->SetRot(r.to);
                if (mode == 1)
                    v.UpdateViewRoting(0);
                else
                    v.UpdateView(0);
            }
            std::vector<uint32_t> px;
            for (int y = 0; y < 160; ++y)
                for (int x = 0; x < 200; ++x) px.push_back(v.View()->PixelGet(x, y).value);
            return px;
        };
        const auto got = image(0), fast = image(1), full = image(2);
        // At a nonzero angle the fast and full images must differ, or the comparison could not
        // tell which redraw ran.
        if (r.to != 0.0) ASSERT_NE(fast, full) << what;
        EXPECT_EQ(got, r.fast ? fast : full) << what;
    }
}

TEST(CMangaViewEvent, MirrorTogglesAndClearingResetsTurnAndMirror) {
    EventView v(300, 260, 200, 160);
    // Each OnReverse flips scaleX between 1 and -1.
    v.event.OnReverse(0);
    EXPECT_EQ(v.view.info->scaleX, -1.0);
    v.event.OnReverse(0);
    EXPECT_EQ(v.view.info->scaleX, 1.0);
    v.event.OnReverse(0);
    v.event.OnSetRot(0, 1.0, true);
    // After mirroring and turning to 1.0, the clear restores both scaleX 1 and angle 0.
    v.event.OnClearRotMirror(0);
    EXPECT_EQ(v.view.info->scaleX, 1.0);
    EXPECT_EQ(v.view.info->Rot(), 0.0);
}

TEST(CMangaViewEvent, CentreAndMovePlaceTheDocumentPoint) {
    EventView v(300, 260, 200, 160);
    v.view.info->SetZoom(2.0);
    v.view.info->SetRot(0.3);
    v.event.OnCenter(0, 120, 50);
    ExpectNear(v.ToImage(100, 80), {120, 50}, "centre");
    // Moves so that document (30, 200) lies at window (15, 140). OnMoveNA must place a point the
    // same way.
    v.event.OnMove(0, 30, 200, 15, 140);
    ExpectNear(v.ToClient(30, 200), {15, 140}, "move");
    v.event.OnMoveNA(0, 250, 10, 190, 5);
    ExpectNear(v.ToClient(250, 10), {190, 5}, "move without vectors");
    // The resize changes both the client width and the height of the view image.
    v.event.OnResize(320, 240);
    EXPECT_EQ(v.view.ClientWidth(), 320);
    EXPECT_EQ(v.view.View()->Height(), 240);
}

}  // namespace
}  // namespace neet
