/*
 * Checks the geometry of a document view: the zoom steps and their clamping, the mip level picked
 * for a zoom, rotation wrapping, the mapping between window and document coordinates, the visible
 * document rectangle, the scroll bars and straight-line snapping. Each test builds a Viewed
 * fixture, which sizes a document and its view's window, then sets the view's info fields directly
 * or through its setters and compares the results with worked numbers. Writing a field such as
 * zoom directly skips the setters' clamping, so values outside the step table can be tried.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/view/view.h"
#include "engine/view/view_info.h"

namespace neet {
namespace {

constexpr double kPi = std::numbers::pi;
// Quiet NaN passed to each setter, which must then keep its previous value.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A 300 × 260 document in a 200 × 150 window.
struct Viewed {
    // Members are built in declaration order: doc takes the address of system and view takes the
    // address of doc, so reordering them would hand over pointers to members not yet constructed.
    CMangaSystem system;
    CMangaEngine doc{nullptr, &system};
    CMangaView view{&doc};
    // A reference into the view, so writes through info change the view's own state.
    CMangaViewInfo& info = *view.info;

    explicit Viewed(int w = 300, int h = 260, int ww = 200, int wh = 150) {
        doc.Initialize(w, h);
        view.ResizeView(ww, wh);
    }
};

TEST(CMangaViewInfo, ZoomStepsMoveAlongTheTable) {
    struct Case {
        double from;
        bool in;
        double to;
    };
    // Between two steps, zooming in goes to the step above and zooming out to the step below (0.7
    // → 1.0 or 0.665). At the ends, 64 and 0.015625 stay where they are. Out-of-table values come
    // back into the table: 0.001 zoomed in lands on 0.02078125, and 100 zoomed out lands on 64.
    const Case cases[] = {
        {0.7, true, 1.0},          {0.7, false, 0.665},         {0.665, false, 0.5},
        {64.0, true, 64.0},        {0.015625, false, 0.015625}, {1.0, true, 1.5},
        {0.001, true, 0.02078125}, {100.0, false, 64.0},
    };
    Viewed v;
    for (const Case& c : cases) {
        // Assigned directly, so the out-of-range starts 0.001 and 100 reach ZoomIn and ZoomOut
        // unclamped.
        v.info.zoom = c.from;
        if (c.in)
            v.info.ZoomIn();
        else
            v.info.ZoomOut();
        EXPECT_DOUBLE_EQ(v.info.zoom, c.to) << c.from << (c.in ? " in" : " out");
    }
}

TEST(CMangaViewInfo, SetZoomClampsToTheStepsAndRefusesNaN) {
    Viewed v;
    v.info.SetZoom(100);
    EXPECT_DOUBLE_EQ(v.info.zoom, 64.0);
    v.info.SetZoom(0.001);
    EXPECT_DOUBLE_EQ(v.info.zoom, 0.015625);
    v.info.SetZoom(0.7);
    EXPECT_DOUBLE_EQ(v.info.zoom, 0.7) << "between the steps it is free";
    v.info.SetZoom(kNaN);
    EXPECT_DOUBLE_EQ(v.info.zoom, 0.7);
    // Each coordinate is checked on its own: a NaN x leaves viewX at 3 while y still becomes 5,
    // and AddView below adds 1 to y alone.
    v.info.SetView(3, 4);
    v.info.SetView(kNaN, 5);
    EXPECT_DOUBLE_EQ(v.info.viewX, 3);
    EXPECT_DOUBLE_EQ(v.info.viewY, 5);
    v.info.AddView(kNaN, 1);
    EXPECT_DOUBLE_EQ(v.info.viewX, 3);
    EXPECT_DOUBLE_EQ(v.info.viewY, 6);
    v.info.SetRot(1.0);
    v.info.SetRot(kNaN);
    EXPECT_DOUBLE_EQ(v.info.rotation, 1.0);
    // The arguments are a document point and the window point it should land on, as the round-trip
    // test uses them; a NaN document x leaves viewX unchanged.
    v.view.SetViewAt(kNaN, 0, 0, 0);
    EXPECT_DOUBLE_EQ(v.info.viewX, 3);
}

TEST(CMangaViewInfo, ZoomNearestAndConstant) {
    Viewed v;
    double step = 0;
    int index = -1;
    bool exact = true;
    // 0.7 lies 0.035 above 0.665 and 0.3 below 1.0, so the nearest step is 0.665 at index 11, and
    // it is not exact.
    v.info.ZoomNearest(0.7, &step, &index, &exact);
    EXPECT_DOUBLE_EQ(step, 0.665);
    EXPECT_EQ(index, 11);
    EXPECT_FALSE(exact);
    v.info.ZoomNearest(0.001, &step, &index, &exact);
    EXPECT_EQ(index, 0);
    v.info.ZoomNearest(2.0, &step, &index, &exact);
    EXPECT_TRUE(exact);
    // Out-of-range indices clamp to the first and the last step.
    EXPECT_DOUBLE_EQ(v.info.ZoomConstant(-5), 0.015625);
    EXPECT_DOUBLE_EQ(v.info.ZoomConstant(99), 64.0);
}

TEST(CMangaViewInfo, MipInfoPicksTheLevelOfTheZoom) {
    struct Case {
        double zoom;
        int level;
        double scale, rest;
    };
    // The level is the smallest power-of-two scale not below the zoom, capped at level 0, and rest
    // = zoom / scale. For 0.3325, 0.5 ≥ 0.3325 but 0.25 is not, so level 1 with rest 0.3325 / 0.5
    // = 0.665. Zooms of 0.6 and 3.0 stay at level 0, and 0.0001, below the smallest step, gives
    // level −1 with scale and rest 1.
    const Case cases[] = {
        {0.5, 1, 0.5, 1.0},           {0.3325, 1, 0.5, 0.665}, {0.25, 2, 0.25, 1.0},   {0.6, 0, 1.0, 0.6},
        {0.015625, 6, 0.015625, 1.0}, {3.0, 0, 1.0, 3.0},      {0.0001, -1, 1.0, 1.0},
    };
    Viewed v;
    for (const Case& c : cases) {
        v.info.zoom = c.zoom;
        const CViewMipInfo m = v.info.MipInfo();
        EXPECT_EQ(m.level, c.level) << c.zoom;
        EXPECT_DOUBLE_EQ(m.scale, c.scale) << c.zoom;
        EXPECT_DOUBLE_EQ(m.rest, c.rest) << c.zoom;
    }
}

TEST(CMangaView, DrawScaleIsThePowerOfTwoAtOrAboveTheZoom) {
    struct Case {
        double zoom, cz, mz;
    };
    // cz is the power of two at or above the zoom and mz = zoom / cz: for 3, cz = 4 and mz = 0.75;
    // for 100, cz = 128 and mz = 100 / 128.
    const Case cases[] = {{1.5, 2, 0.75}, {2, 2, 1}, {3, 4, 0.75}, {64, 64, 1}, {100, 128, 100.0 / 128}, {1, 1, 1}};
    for (const Case& c : cases) {
        Viewed v;
        v.info.zoom = c.zoom;
        const CViewMipInfo m = v.info.MipInfo();
        double cz = 0, mz = 0;
        // GetCzMz is static and is fed the mip scale and rest, which are 1 and the zoom itself for
        // zooms of 1 and above.
        CMangaView::GetCzMz(m.scale, m.rest, c.zoom, &cz, &mz);
        EXPECT_DOUBLE_EQ(cz, c.cz) << c.zoom;
        EXPECT_DOUBLE_EQ(mz, c.mz) << c.zoom;
    }
}

TEST(CMangaViewInfo, SetRotWrapsOnce) {
    struct Case {
        double in, stored;
    };
    // 2π is added or taken away only once, so 14 becomes 14 − 2π ≈ 7.72 and is still above 2π,
    // while 2π itself becomes 0.
    const Case cases[] = {{-0.5, 2 * kPi - 0.5}, {7, 7 - 2 * kPi}, {14, 14 - 2 * kPi}, {0, 0}, {2 * kPi, 0}};
    Viewed v;
    for (const Case& c : cases) {
        v.info.SetRot(c.in);
        EXPECT_DOUBLE_EQ(v.info.rotation, c.stored) << c.in;
    }
}

TEST(CMangaViewInfo, AlignViewTruncatesTowardZeroBelowZoomOne) {
    Viewed v;
    v.info.zoom = 0.5;
    // At zoom 0.5, −3.7 truncates to −3 (not floor's −4) and 2.9 truncates to 2; at zoom 1 the
    // offset is kept whole.
    v.info.SetView(-3.7, 2.9);
    v.info.AlignView();
    EXPECT_DOUBLE_EQ(v.info.viewX, -3);
    EXPECT_DOUBLE_EQ(v.info.viewY, 2);
    v.info.zoom = 1;
    v.info.SetView(-3.7, 2.9);
    v.info.AlignView();
    EXPECT_DOUBLE_EQ(v.info.viewX, -3.7);
}

TEST(CMangaViewInfo, AddViewOnWindowTurnsTheDragIntoTheCanvasAxes) {
    Viewed v;
    v.info.SetRot(kPi / 2);
    v.info.scaleX = -1;
    // With a quarter turn and a mirror, a window drag of (10, 0) becomes a canvas offset of (0,
    // −10). The comparison is near because cos(π/2) is not exactly 0 in doubles.
    v.info.AddViewOnWindow(10, 0);
    EXPECT_NEAR(v.info.viewX, 0, 1e-9);
    EXPECT_NEAR(v.info.viewY, -10, 1e-9);
}

// Round trips and SetViewAt for rotations and mirroring.
TEST(CMangaView, MappingsRoundTripAndSetViewAtLandsThePoint) {
    // Every pairing of four rotations, both mirror signs and zooms below, at and above 1.
    for (const double rot : {0.0, kPi / 6, kPi / 2, kPi}) {
        for (const double mirror : {1.0, -1.0}) {
            for (const double zoom : {0.25, 1.0, 3.0}) {
                Viewed v;
                v.info.zoom = zoom;
                v.info.SetRot(rot);
                v.info.scaleX = mirror;
                v.info.SetView(17, -9);
                double px = 0, py = 0, cx = 0, cy = 0;
                // Fractional window coordinates, so any rounding inside the mappings would break
                // the round trip.
                v.view.ClientToImage(37.5, 120.25, &px, &py);
                v.view.ImageToClient(px, py, &cx, &cy);
                EXPECT_NEAR(cx, 37.5, 1e-9) << rot << " " << mirror << " " << zoom;
                EXPECT_NEAR(cy, 120.25, 1e-9);

                // Puts document point (33, 210) at window point (150, 20), whatever the rotation,
                // mirror and zoom.
                v.view.SetViewAt(33, 210, 150, 20);
                v.view.ImageToClient(33, 210, &cx, &cy);
                EXPECT_NEAR(cx, 150, 1e-9) << rot << " " << mirror << " " << zoom;
                EXPECT_NEAR(cy, 20, 1e-9);
            }
        }
    }
}

TEST(CMangaView, ViewCentreMapsToTheWindowCentre) {
    Viewed v;
    v.info.SetRot(0.4);
    v.view.SetViewCenter(40, 60);
    double px = 0, py = 0;
    v.view.GetViewCenter(&px, &py);
    EXPECT_NEAR(px, 40, 1e-9);
    EXPECT_NEAR(py, 60, 1e-9);
    // With no arguments the canvas is centred, which the test expects to be a zero viewX.
    v.view.SetViewCenter();
    EXPECT_EQ(v.info.viewX, 0);
}

TEST(CMangaView, ImageToViewRectCoversTheDocumentRectangle) {
    Viewed v;  // canvas centre on the window centre: document (150, 130) at (100, 75)
    // The 10 × 10 box from (100, 75) grows by one window pixel on each side to (99, 74, 12, 12);
    // with the flag true it grows by three to (97, 72, 16, 16).
    EXPECT_EQ(v.view.ImageToViewRect(150, 130, 10, 10, false, 1.0), NRECT(99, 74, 12, 12));
    EXPECT_EQ(v.view.ImageToViewRect(150, 130, 10, 10, true, 1.0), NRECT(97, 72, 16, 16));
    v.info.SetRot(kPi / 2);  // the centre (155, 135) turns to (105, 70)
    // The box spans 100..110 × 65..75 around (105, 70); grown by three, it becomes (97, 62, 16,
    // 16).
    EXPECT_EQ(v.view.ImageToViewRect(150, 130, 10, 10, true, 1.0), NRECT(97, 62, 16, 16));
    double x = 0, y = 0;
    // The point is (document − rect origin) × scale: (10 − 4) × 0.5 = 3 and (20 − 6) × 0.5 = 7.
    CMangaView::ImageToView(10, 20, 0.5, NRECT(4, 6, 1, 1), &x, &y);
    EXPECT_DOUBLE_EQ(x, 3);
    EXPECT_DOUBLE_EQ(y, 7);
}

TEST(CMangaView, ShownClientIsTheVisibleDocumentWithinTheCanvas) {
    {
        Viewed v;
        // The 300 × 260 canvas is centred, so the window's left edge sits at document 150 − 100 =
        // 50 and its top at 130 − 75 = 55.
        EXPECT_EQ(v.view.ShownClient(), NRECT(50, 55, 200, 150));
    }
    {
        Viewed v(100, 80, 200, 150);
        EXPECT_EQ(v.view.ShownClient(), NRECT(0, 0, 100, 80)) << "a window larger than the canvas";
    }
    {
        Viewed v;
        // The default left edge of 50 moves by 100, giving 150.
        v.info.SetView(-100, 0);  // the canvas pushed left: the window starts at document 150
        // The width is capped at the canvas width, not at what lies right of x.
        EXPECT_EQ(v.view.ShownClient(), NRECT(150, 55, 200, 150));
    }
}

// A scroll bar that records what the view does to it.
class RecordingBar : public IViewScrollBar {
public:
    // Each override stores what the view passes so the test can read it back.
    void SetPageSize(int p) override { page = p; }
    void SetRange(int lo, int hi) override {
        min = lo;
        max = hi;
    }
    void SetChanges(int s, int l) override {
        smallChange = s;
        largeChange = l;
    }
    int Position() const override { return position; }
    // Counts the calls, so the test can tell whether the view sets an unchanged position again.
    void SetPosition(int p) override {
        position = p;
        ++positionSets;
    }
    bool Visible() const override { return visible; }
    void Show() override {
        visible = true;
        ++shows;
    }

    // −1 marks a value the view never set.
    int page = -1, min = -1, max = -1, smallChange = -1, largeChange = -1, position = 0;
    int positionSets = 0, shows = 0;
    bool visible = false;
};

TEST(CMangaView, ScrollBarsFollowTheOffsetAndDriveIt) {
    Viewed v;
    RecordingBar h, vert;
    // With the vertical bar null, all three calls leave the horizontal bar untouched.
    v.view.SetScrollBar(&h, nullptr);
    v.view.ResizeScrollBar();
    v.view.CorrectScrollBar();
    v.view.EffectScrollBar();
    EXPECT_EQ(h.page, -1) << "one bar unset: nothing happens";

    v.view.SetScrollBar(&h, &vert);
    v.info.zoom = 2;
    v.info.SetView(10.5, -3);
    v.view.ResizeScrollBar();
    EXPECT_EQ(h.page, 200);
    EXPECT_EQ(vert.page, 150);
    EXPECT_EQ(h.smallChange, 16);
    EXPECT_EQ(h.largeChange, 32);
    // Range maximum is twice the window plus the zoomed canvas: 2 × 200 + 300 × 2 = 1000 across
    // and 2 × 150 + 260 × 2 = 820 down.
    EXPECT_EQ(h.max, 2 * 200 + 600);
    EXPECT_EQ(vert.max, 2 * 150 + 520);
    // 200 + 300 − 10.5 − 100 = 389.5, which the position holds truncated as 389; the vertical
    // position is 150 + 260 + 3 − 75 = 338.
    EXPECT_EQ(h.position, static_cast<int>(200 + 300 - 10.5 - 100));
    EXPECT_EQ(vert.position, 150 + 260 + 3 - 75);
    EXPECT_EQ(h.shows, 1);
    const int sets = h.positionSets;
    v.view.CorrectScrollBar();
    EXPECT_EQ(h.positionSets, sets) << "an unchanged position is not set again";

    // Moving the bar by hand and then calling EffectScrollBar turns the position back into an
    // offset: 200 + 300 − 400 − 100 = 0. viewY keeps −3 because the vertical position did not
    // change.
    h.SetPosition(400);
    v.view.EffectScrollBar();
    EXPECT_DOUBLE_EQ(v.info.viewX, 200 + 300 - 400 - 100);
    EXPECT_DOUBLE_EQ(v.info.viewY, -3);
    v.view.ResizeScrollBar();
    EXPECT_EQ(h.shows, 1) << "a shown bar is not shown again";
}

TEST(SnapStraight, SnapsWithinFiveDegreesOfAMultipleOf45) {
    struct Case {
        double x1, y1, ex, ey;
    };
    // Snapping keeps the stroke's length and turns it onto the nearest multiple of 45° when within
    // 5°. (70, 72) is about 45.8°, so each coordinate becomes the length / √2.
    const Case cases[] = {
        {100, 3, std::hypot(100.0, 3.0), 0},  // 1.7° snaps to 0°
        {100, 20, 100, 20},                   // 11.3° stays
        {4, 100, 0, std::hypot(4.0, 100.0)},  // near vertical snaps to 90°
        {-3, -100, 0, -std::hypot(3.0, 100.0)},
        {70, 72, std::hypot(70.0, 72.0) / std::sqrt(2.0), std::hypot(70.0, 72.0) / std::sqrt(2.0)},
    };
    for (const Case& c : cases) {
        double x = c.x1, y = c.y1;
        // The start is the origin, and the end point is rewritten in place.
        SnapStraightClient(0, 0, x, y);
        EXPECT_NEAR(x, c.ex, 1e-9) << c.x1 << "," << c.y1;
        EXPECT_NEAR(y, c.ey, 1e-9) << c.x1 << "," << c.y1;
    }
}

TEST(SnapStraight, ShiftSnapsInWindowSpaceAndTruncates) {
    Viewed v;
    v.info.SetRot(kPi / 4);  // a document horizontal is a window diagonal
    int x = 100, y = 3;
    // With the flag false ShiftSnap leaves the point alone, and NoShiftSnap with true leaves it
    // alone as well.
    ShiftSnap(false, &v.view, 0, 0, x, y);
    EXPECT_EQ(x, 100);
    NoShiftSnap(true, &v.view, 0, 0, x, y);
    EXPECT_EQ(y, 3);
    // In window space (100, 3) is 1.7° off horizontal, so it snaps to length ≈ 100.04 along x. The
    // int result keeps 100, and y becomes 0.
    ShiftSnap(true, &v.view, 0, 0, x, y);
    EXPECT_EQ(x, 100) << "100.04 truncated";
    EXPECT_EQ(y, 0);
}

}  // namespace
}  // namespace neet
