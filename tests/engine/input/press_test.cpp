/*
 * Drives the canvas's own event dispatcher through presses, releases, moves and stylus samples,
 * and checks what each input leaves behind. It looks at the mouse state, the stroke's points, the
 * polygon list, the move and transform flags, the picked layer and colour, the returned word and
 * the undo stack. The fixture builds one document per test, patterns its layer and attaches its
 * own pen and eraser to the control. The system, align, tool and control objects reached through
 * AM() and MangaTool() outlive the fixture. ResetShared therefore puts them back at set-up, at
 * tear-down and between table cases, so no setting carries into the next run. Tests that install
 * command hooks rely on ResetShared to clear them again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/base/tablet.h"
#include "engine/base/tool_state.h"
#include "engine/brush/manga_brush.h"
#include "engine/document/align.h"
#include "engine/document/select.h"
#include "engine/document/system_settings.h"
#include "engine/document/undo.h"
#include "engine/image/point_access.h"
#include "engine/input/control.h"
#include "engine/view/floating/view_floating.h"
#include "engine/view/view_event.h"
#include "tests/engine/input/input_support.h"

namespace neet::inputtest {
namespace {

// The program's own dispatcher over a 256 × 256 document whose active layer
// is a 32-bit layer holding a pattern; the pen and eraser are 12-pixel brushes.
class PressTest : public ::testing::Test {
public:
    // The client area must be sized before the event, core and view pointers are used, because
    // every expected image point below comes from the view's mapping of window points. Shared
    // settings are reset before the layer is added, so anything an earlier test left behind cannot
    // affect set-up.
    void SetUp() override {
        canvas = std::make_unique<QuokkaCanvas>();
        canvas->Initialize(256, 256, 72);
        canvas->OnResize(320, 240);
        e = canvas->Event();
        core = canvas->Core();
        ResetShared();
        int index = 0;
        // AddLayer32 writes the new layer's index through its first argument. The layer tests
        // below treat this layer as the active one.
        layer = core->AddLayer32(&index, false, false);
        ASSERT_NE(layer, nullptr);
        // Opaque 24-pixel squares alternate with untouched ones. (0, 0) and (24, 24) get the
        // colour, while (24, 0) and (0, 24) keep the layer's initial pixels, so strokes cross both
        // kinds.
        for (int y = 0; y < layer->Height(); ++y)
            for (int x = 0; x < layer->Width(); ++x)
                if ((x / 24 + y / 24) % 2 == 0) PointSet(&layer->image32, x, y, TBpp32(0xFF3070B0u));
        // The pixels were written straight into the image, bypassing the engine. The copy is
        // refreshed afterwards, as the stroke test also does after restoring a layer.
        core->UpdateCopy();
        pen.type = BRUSH_PEN;
        // Size and R are set together here, as they are everywhere the tests change a brush's
        // size.
        pen.size = pen.R = 12.0;
        eraser.type = BRUSH_ERASER;
        eraser.size = eraser.R = 12.0;
        // The control only points at these members, so it must be pointed back at its own brushes
        // before the fixture dies. Otherwise it would keep pointers into a destroyed object.
        e->control->SetBrushPen(&pen);
        e->control->SetBrushEraser(&eraser);
        e->control->SetColor(TBpp32(0xFFC02010u));
        // Some tests point e->tablet at a local CTablet, so the original is kept here and put back
        // at tear-down.
        savedTablet = e->tablet;
    }
    void TearDown() override {
        // The tablet is restored and the shared state reset before the canvas is released, while e
        // is still valid.
        e->tablet = savedTablet;
        ResetShared();
        canvas.reset();
    }
    // Static, because everything it touches is process-wide rather than per canvas. Table loops
    // call it after each case, and then re-attach the fixture's brushes it has just detached.
    static void ResetShared() {
        CMangaSystem* s = AM()->System();
        s->selectPen = false;
        s->selectPenErase = 0;
        s->rightSpoit = false;
        s->sensitiveStylus = false;
        s->inputQueue = false;
        s->tabletAPI = 0;
        MangaTool()->SetBrushPen();
        MangaTool()->edgeKept = false;
        AM()->Align()->SetBrush(AlignBrushOff);
        AM()->Align()->setting = false;
        CMangaControl* c = AM()->Control();
        c->brushShape = 0;
        c->penPressure = true;
        c->mouseOnly = false;
        c->lowLatencyBrush = false;
        c->moveActive2 = false;
        c->pointerPressureValid = false;
        // Removes hooks that tests install on the command table, such as the fill-brush and
        // transform hooks below.
        ResetCommandHooks();
        // The shared options must not keep this fixture's brushes.
        CMangaControl* own = AM()->Control();
        own->SetBrushPen(&own->ownPen);
        own->SetBrushEraser(&own->ownEraser);
        own->SetInfo(&own->ownPen);
    }
    // The image point of a window point.
    CVector2<double> Image(double x, double y) const {
        CVector2<double> p;
        e->view->ClientToImage(x, y, &p.x, &p.y);
        return p;
    }
    // Both helpers press at pressure 1.0 and keep the dispatcher's return word in word, whose bits
    // some tests check.
    void Press(double x, double y, TButtonType b = 1) { word = e->OnMouseDown(0, b, x, y, 1.0); }
    void Release(double x, double y, TButtonType b = 1) { word = e->OnMouseUp(0, b, x, y, 1.0); }
    // A finger's cancel, then the release that empties the stroke's points.
    void CancelAndRelease() {
        // The cancel alone does not empty the stroke. The mouse-up at pressure 0 that follows
        // does, and the assertion makes sure the next case starts from zero points.
        e->OnCancelBrush(0);
        e->OnMouseUp(0, 1, 10, 10, 0.0);
        ASSERT_EQ(e->control->Count(), 0);
    }
    // Scans the whole 256 × 256 document and stops at the first pixel whose packed value differs.
    bool LayerSame(const Tile32& other) const {
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                if (layer->image32.PixelGet(x, y).value != other.PixelGet(x, y).value) return false;
        return true;
    }
    // Writes full coverage into the active selection's mask for a side × side square whose
    // top-left corner is (x0, y0). A call with the press point minus 10 and side 20 puts the press
    // 10 pixels inside each edge.
    void SelectSquare(int x0, int y0, int side) {
        CMangaSelect* select = core->ActiveSelect();
        ASSERT_NE(select, nullptr);
        for (int y = y0; y < y0 + side; ++y)
            for (int x = x0; x < x0 + side; ++x) PointSet(&select->mask, x, y, TBpp8(255));
    }

    std::unique_ptr<QuokkaCanvas> canvas;
    CMangaEvent* e = nullptr;
    CMangaEngine* core = nullptr;
    CMangaLayer* layer = nullptr;
    // The tablet the event held at set-up, restored in TearDown.
    CTablet* savedTablet = nullptr;
    CBrushInfo pen;
    CBrushInfo eraser;
    // The last word returned by OnMouseDown or OnMouseUp through Press or Release.
    uint32_t word = 0;
};

// A press by tool, brush shape and button: which presses open a stroke with
// their point, and the point's eraser sign.
TEST_F(PressTest, APressStartsAStrokeOnlyWhereTheToolDrawsFreehand) {
    // tilt is the expected tilt of the stroke's first point. It is 0 for a drawing press and −1
    // where the right button turns the pen into the eraser.
    struct Case {
        const char* what;
        void (*tool)();
        int64_t shape;
        TButtonType button;
        bool rightSpoit, selectPen;
        bool opens;
        double tilt;
    };
    const Case cases[] = {
        {"pen, left", [] { MangaTool()->SetBrushPen(); }, 0, 1, false, false, true, 0.0},
        {"pen, right: the eraser", [] { MangaTool()->SetBrushPen(); }, 0, 2, false, false, true, -1.0},
        {"pen, right with RightSpoit", [] { MangaTool()->SetBrushPen(); }, 0, 2, true, false, false, 0.0},
        {"pen, middle", [] { MangaTool()->SetBrushPen(); }, 0, 4, false, false, false, 0.0},
        {"eraser tool", [] { MangaTool()->SetBrushEraser(); }, 0, 1, false, false, true, 0.0},
        {"pen, line shape", [] { MangaTool()->SetBrushPen(); }, BRUSH_SHAPE_LINE, 1, false, false, false, 0.0},
        {"pen, ellipse shape", [] { MangaTool()->SetBrushPen(); }, BRUSH_SHAPE_ELLIPSE, 1, false, false, false, 0.0},
        {"selection pen", [] { MangaTool()->SetSelectPen(); }, 0, 1, false, true, true, 0.0},
        {"rectangle selection", [] { MangaTool()->SetSelectRect(); }, 0, 1, false, false, false, 0.0},
        {"rectangle fill", [] { MangaTool()->SetFillRect(); }, 0, 1, false, false, false, 0.0},
    };
    // Each case chooses the tool, the brush shape and the two system flags, then presses and
    // releases at the same point. Afterwards the shared state is reset and the fixture's brushes
    // are re-attached.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.tool();
        e->control->brushShape = c.shape;
        AM()->System()->rightSpoit = c.rightSpoit;
        AM()->System()->selectPen = c.selectPen;
        // Fractional window coordinates make sure the stored down point is the exact image point,
        // not a rounded one.
        Press(150.5, 100.25, c.button);
        EXPECT_TRUE(e->Mouse()->MouseDown());
        EXPECT_EQ(e->Mouse()->MouseButton(), c.button);
        EXPECT_TRUE(e->view->event->MouseDown());
        const CVector2<double> at = Image(150.5, 100.25);
        EXPECT_EQ(e->Mouse()->downImageX, at.x);
        EXPECT_EQ(e->Mouse()->downImageY, at.y);
        EXPECT_EQ(e->Brushing(), c.opens);
        if (c.opens) {
            ASSERT_EQ(e->control->Count(), 1);
            EXPECT_EQ(e->control->points.front().tilt, c.tilt);
        } else {
            EXPECT_EQ(e->control->Count(), 0);
        }
        Release(150.5, 100.25, c.button);
        EXPECT_FALSE(e->Brushing());
        EXPECT_FALSE(e->Mouse()->MouseDown());
        // After any release the button reads 1 again, even after a right or middle press.
        EXPECT_EQ(e->Mouse()->MouseButton(), 1);
        ResetShared();
        // ResetShared has just pointed the control at its own brushes, so the fixture's pen and
        // eraser are attached again for the next case.
        e->control->SetBrushPen(&pen);
        e->control->SetBrushEraser(&eraser);
    }
}

// Outside the client area a press does nothing at all, not even the
// pressing flag.
TEST_F(PressTest, APressOutsideTheClientAreaChangesNoState) {
    // A marker value. If it is still 7 after the presses, none of them wrote the down point.
    e->Mouse()->downX = 7;
    const double w = e->view->ClientWidth(), h = e->view->ClientHeight();
    // x equal to the width and y equal to the height are rejected along with the negative points,
    // so the client area runs from 0 up to, but not including, its width and height.
    for (const auto& [x, y] : {std::pair{w, 10.0}, std::pair{-0.5, 10.0}, std::pair{10.0, h}, std::pair{10.0, -1.0}}) {
        SCOPED_TRACE(::testing::Message() << x << ", " << y);
        Press(x, y);
        EXPECT_EQ(word, 0u);
        EXPECT_FALSE(e->Mouse()->pressing);
        EXPECT_FALSE(e->Mouse()->MouseDown());
        EXPECT_FALSE(e->view->event->MouseDown());
        EXPECT_EQ(e->Mouse()->downX, 7);
        EXPECT_FALSE(e->Brushing());
    }
}

// An overlay button takes the press first and nothing else happens.
TEST_F(PressTest, AnOverlayButtonTakesThePress) {
    int calls = 0;
    auto button = std::make_unique<CMangaViewOverlayButton>();
    // The first press below falls inside this rectangle and the second, at (10, 10), does not. So
    // the second press reaches the pen tool and opens a stroke while the callback count stays at
    // 1.
    button->rect = NRECT(100, 90, 40, 30);
    button->visible = true;
    button->callback = [&calls](void*) { ++calls; };
    e->view->overlayButtons.buttons.push_back(std::move(button));
    Press(110, 100);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(e->Mouse()->MouseDown());
    EXPECT_FALSE(e->Brushing());
    Press(10, 10);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(e->Brushing());
}

// Polygon points: the snapped press point rounded, a repeat of the last
// point refused, the right button removing the last point.
TEST_F(PressTest, PolygonPointsAreRoundedAndDeduplicated) {
    MangaTool()->SetFillPolygon();
    // Rounds by adding 0.5 and truncating, so an image point at 13.6 becomes 14 and one at 13.4
    // becomes 13. This matches only non-negative coordinates, which the presses here give.
    const auto rounded = [this](double x, double y) {
        const CVector2<double> p = Image(x, y);
        return CVector2<double>(static_cast<int>(p.x + 0.5), static_cast<int>(p.y + 0.5));
    };
    Press(100.2, 80.7);
    Release(100.2, 80.7);
    ASSERT_EQ(e->polygon.size(), 1u);
    EXPECT_EQ(e->polygon[0].x, rounded(100.2, 80.7).x);
    EXPECT_EQ(e->polygon[0].y, rounded(100.2, 80.7).y);
    // The same window point rounds to the same image point as the first, so this press adds
    // nothing.
    Press(100.2, 80.7);
    Release(100.2, 80.7);
    EXPECT_EQ(e->polygon.size(), 1u) << "the same point again";
    Press(140, 120);
    Release(140, 120);
    ASSERT_EQ(e->polygon.size(), 2u);
    // A right press removes the last point wherever it lands, leaving only the first point.
    Press(10, 10, 2);
    Release(10, 10, 2);
    ASSERT_EQ(e->polygon.size(), 1u);
    EXPECT_EQ(e->polygon[0].x, rounded(100.2, 80.7).x);

    // A locked layer takes no fill points; the brush's polyline none with Shift.
    layer->prop.locked = true;
    Press(60, 60);
    Release(60, 60);
    EXPECT_EQ(e->polygon.size(), 1u);
    layer->prop.locked = false;
    e->polygon.clear();
    MangaTool()->SetBrushPen();
    e->control->brushShape = BRUSH_SHAPE_POLYLINE;
    // With Shift held, the polyline brush adds no point. Once Shift is up, the same press adds
    // one.
    e->OnKeyDown(0, kKeyShift);
    Press(60, 60);
    Release(60, 60);
    EXPECT_TRUE(e->polygon.empty());
    e->OnKeyUp(0, kKeyShift);
    Press(60, 60);
    Release(60, 60);
    EXPECT_EQ(e->polygon.size(), 1u);
}

// After a double click the next press of a polygon tool is swallowed once.
TEST_F(PressTest, APressAfterADoubleClickIsSwallowedOnce) {
    MangaTool()->SetSelectPolygon();
    // The double-click flag is set by hand. The press must clear it, return 0 and neither set the
    // mouse down nor add a point.
    e->Mouse()->doubleClick = true;
    Press(50, 50);
    EXPECT_EQ(word, 0u);
    EXPECT_FALSE(e->Mouse()->doubleClick);
    EXPECT_FALSE(e->Mouse()->MouseDown());
    EXPECT_TRUE(e->polygon.empty());
    Release(50, 50);
    // The flag is gone, so this press is handled normally and adds the polygon's first point.
    Press(50, 50);
    EXPECT_EQ(e->polygon.size(), 1u);
}

// Key mode 9 sets the stamp origin; the next plain press sets the brush's
// offset to origin minus target.
TEST_F(PressTest, TheStampOriginThenTheOffset) {
    MangaTool()->SetBrushStamp();
    e->keyMode = 9;
    Press(120, 90);
    // Only the presence of this bit in the returned word is checked.
    EXPECT_EQ(word & 0x10000u, 0x10000u);
    const CVector2<double> origin = Image(120, 90);
    // The origin is the press's image point truncated, not rounded as polygon points are.
    EXPECT_EQ(e->Mouse()->stampOriginX, static_cast<int>(origin.x));
    EXPECT_EQ(e->Mouse()->stampOriginY, static_cast<int>(origin.y));
    EXPECT_TRUE(e->Mouse()->stampOriginSet);
    EXPECT_TRUE(e->Mouse()->stampOriginPending);
    Release(120, 90);
    e->keyMode = 0;
    Press(60, 150);
    const CVector2<double> target = Image(60, 150);
    EXPECT_FALSE(e->Mouse()->stampOriginPending);
    // Both points are truncated before subtracting. For example, an origin x of 100.7 and a target
    // x of 50.2 give an offset of 100 − 50 = 50.
    EXPECT_EQ(e->control->ownPattern.stampOffsetX, static_cast<int>(origin.x) - static_cast<int>(target.x));
    EXPECT_EQ(e->control->ownPattern.stampOffsetY, static_cast<int>(origin.y) - static_cast<int>(target.y));
    Release(60, 150);
}

// The move tool: a layer move, a part move on a selected pixel (cut, or a
// copy with Ctrl), and a layer move on a vector layer even over a selection.
TEST_F(PressTest, TheMoveToolStartsALayerOrAPartMove) {
    MangaTool()->SetMove();
    const CVector2<double> at = Image(150, 120);
    Press(150, 120);
    EXPECT_TRUE(e->Mouse()->layerMove);
    EXPECT_FALSE(e->Mouse()->partMove);
    EXPECT_TRUE(e->Mouse()->ObjectMoving());
    // Clears the move flags left by the first press, so the part-move presses start fresh.
    e->Mouse()->ClearStates();

    SelectSquare(static_cast<int>(at.x) - 10, static_cast<int>(at.y) - 10, 20);
    struct Case {
        bool ctrl;
        bool cut;
    };
    // A plain press over the selection cuts the part, while Ctrl gives a copy with cut false.
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.ctrl ? "Ctrl" : "plain");
        if (c.ctrl) e->OnKeyDown(0, kKeyCtrl);
        // The previous press was never released, so the down flag is cleared by hand before the
        // next press.
        e->Mouse()->SetMouseDown(false);
        Press(150, 120);
        EXPECT_TRUE(e->Mouse()->partMove);
        EXPECT_FALSE(e->Mouse()->layerMove);
        ASSERT_TRUE(e->view->floating->MovePart());
        EXPECT_EQ(e->view->floating->cut, c.cut);
        // The floating part is dropped before the next case, so each case starts its own part
        // move.
        e->view->floating->CancelMovePart();
        e->Mouse()->ClearStates();
        if (c.ctrl) e->OnKeyUp(0, kKeyCtrl);
    }

    // The selection square is still set, yet on the new vector layer the press starts a layer
    // move.
    int index = 0;
    ASSERT_NE(core->AddLayerVector(&index, false), nullptr);
    e->Mouse()->SetMouseDown(false);
    Press(150, 120);
    EXPECT_TRUE(e->Mouse()->layerMove);
    EXPECT_FALSE(e->Mouse()->partMove);
}

// Key mode 11 picks the layer under the press; the eyedropper picks the colour.
TEST_F(PressTest, LayerPickAndEyedropperWords) {
    int index = 0;
    CMangaLayer* top = core->AddLayer32(&index, false, false);
    ASSERT_NE(top, nullptr);
    const int topIndex = core->layers.Current();
    const CVector2<double> at = Image(160, 120);
    // One opaque pixel on the new top layer sits exactly under the press, and the bottom layer is
    // then made active. So the pick has to change the current layer to the top one.
    PointSet(&top->image32, static_cast<int>(at.x), static_cast<int>(at.y), TBpp32(0xFF00FF00u));
    core->SetActive(0);
    e->keyMode = 11;
    Press(160, 120);
    // All three bits must be set together in the returned word.
    EXPECT_EQ(word & 0x100202u, 0x100202u);
    EXPECT_EQ(core->layers.Current(), topIndex);
    Release(160, 120);

    e->keyMode = 0;
    MangaTool()->SetViewSpoit();
    // The colour is set to opaque black first, so any change shows that the eyedropper took a
    // colour from the view.
    e->control->SetColor(TBpp32(0xFF000000u));
    Press(160, 120);
    EXPECT_EQ(word & 0x1000u, 0x1000u);
    EXPECT_NE(e->control->Color().value, 0xFF000000u);
    Release(160, 120);
}

// The straight-line brush of key mode 10 runs the brush fill from the last
// brush point to the press point, which becomes the new last point.
TEST_F(PressTest, KeyModeTenDrawsAStraightLineFromTheLastBrushPoint) {
    // Static, because the hook lambda captures nothing and so can reach only static storage. It is
    // cleared in case an earlier run filled it.
    static std::vector<TPointList> lines;
    lines.clear();
    CommandHooks().EventFillBrush = [](CMangaEvent*, const TPointList& p, bool closed, bool curve) -> uint32_t {
        EXPECT_FALSE(closed);
        EXPECT_TRUE(curve);
        lines.push_back(p);
        return 0;
    };
    // The line's start is set directly. The first fill point must be exactly (20, 20)'s neighbour
    // in these units, that is (20, 30), and the second the press's image point.
    e->Mouse()->lastBrushX = 20;
    e->Mouse()->lastBrushY = 30;
    e->keyMode = 10;
    e->OnKeyDown(0, kKeyShift);  // the straight-brush key: no freehand stroke starts
    Press(150, 100);
    EXPECT_FALSE(e->Brushing());
    const CVector2<double> at = Image(150, 100);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].size(), 2u);
    EXPECT_EQ(lines[0][0].x, 20);
    EXPECT_EQ(lines[0][0].y, 30);
    EXPECT_EQ(lines[0][1].x, at.x);
    // Afterwards the press point is the new last brush point, so a further press would continue
    // the line from here.
    EXPECT_EQ(e->Mouse()->lastBrushX, at.x);
    EXPECT_EQ(e->Mouse()->lastBrushY, at.y);
    Release(150, 100);
}

// The floating transform's press: the hit decides the operation.
TEST_F(PressTest, TheTransformPressSetsTheOperationOfItsHit) {
    // The hover and the release hit-test too (press false); only the press
    // decides the operation.
    static int hit = 0;
    static int presses = 0;
    // The hook ignores the coordinates and always reports the chosen hit. It counts only the calls
    // made with press true.
    CommandHooks().OnTransform = [](CMangaEvent*, int, int, CTransformInfo*, bool press) -> int32_t {
        if (press) ++presses;
        return hit;
    };
    e->view->floating->transformMode = true;
    struct Case {
        int hit;
        bool handle, move, rotate;
    };
    // A hit of 0 should start a handle drag, 1 a move and 2 a rotation, each with the other two
    // flags off.
    for (const Case c : {Case{0, true, false, false}, Case{1, false, true, false}, Case{2, false, false, true}}) {
        SCOPED_TRACE(c.hit);
        hit = c.hit;
        presses = 0;
        Press(100, 100);
        EXPECT_EQ(presses, 1);
        EXPECT_EQ(e->transform.handleDrag, c.handle);
        EXPECT_EQ(e->transform.moveOp, c.move);
        EXPECT_EQ(e->transform.rotateOp, c.rotate);
        EXPECT_FALSE(e->Brushing()) << "no stroke while a transform floats";
        Release(100, 100);
        // The release clears whichever operation the press started.
        EXPECT_FALSE(e->transform.handleDrag || e->transform.moveOp || e->transform.rotateOp);
    }
    e->view->floating->transformMode = false;
}

// HandMode by tool, keys and state.
TEST_F(PressTest, HandModeRows) {
    // key is held through the key events. The remaining fields are written straight onto the mouse
    // state, and mode is the expected HandMode value.
    struct Case {
        const char* what;
        void (*tool)();
        uint16_t key;  // 0 none
        bool keyPan, keyRotate;
        int keyMode;
        bool down, selectMove;
        int mode;
    };
    const auto viewMove = [] { MangaTool()->SetViewMove(); };
    const auto viewRot = [] { MangaTool()->SetViewRot(); };
    const auto pen = [] { MangaTool()->SetBrushPen(); };
    // With the view-move tool and the button down, Shift turns mode 1 into 2 and Ctrl gives 0.
    // Other tools take mode 1 or 2 only from keyPan in key mode 1 or keyRotate in key mode 2.
    const Case cases[] = {
        {"view move", viewMove, 0, false, false, 0, true, false, 1},
        {"view move, Shift", viewMove, kKeyShift, false, false, 0, true, false, 2},
        {"view move, Ctrl", viewMove, kKeyCtrl, false, false, 0, true, false, 0},
        {"view move, no button", viewMove, 0, false, false, 0, false, false, 0},
        {"view move, selection moving", viewMove, 0, false, false, 0, true, true, 0},
        {"view rotate", viewRot, 0, false, false, 0, true, false, 2},
        {"pen, key pan", pen, 0, true, false, 1, true, false, 1},
        {"pen, key rotate", pen, 0, false, true, 2, true, false, 2},
        {"pen, key pan in another key mode", pen, 0, true, false, 2, true, false, 0},
        {"pen", pen, 0, false, false, 0, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.tool();
        if (c.key != 0) e->OnKeyDown(0, c.key);
        CMangaEventMouse* m = e->Mouse();
        m->keyPan = c.keyPan;
        m->keyRotate = c.keyRotate;
        e->keyMode = c.keyMode;
        m->SetMouseDown(c.down);
        m->selectMove = c.selectMove;
        EXPECT_EQ(m->HandMode(), c.mode);
        // The hand is disabled only while a selection is moving.
        EXPECT_EQ(m->HandEnabled(), !c.selectMove);
        // HandShift is expected to hold only for the view-move tool with Shift down.
        EXPECT_EQ(m->HandShift(), MangaTool()->IsViewMove() && c.key == kKeyShift);
        if (c.key != 0) e->OnKeyUp(0, c.key);
        m->selectMove = false;
    }
}

// --- the stylus road ---

// Each rule that sends brush strokes down the mouse road.
TEST_F(PressTest, UseMouseEventRules) {
    struct Case {
        const char* what;
        void (*set)(CMangaEvent*, CBrushInfo*);
    };
    const Case cases[] = {
        {"mouse only", [](CMangaEvent* e, CBrushInfo*) { e->control->mouseOnly = true; }},
        {"forced mouse", [](CMangaEvent* e, CBrushInfo*) { e->forcedMouse = true; }},
        {"input thread", [](CMangaEvent*, CBrushInfo*) { AM()->System()->inputQueue = true; }},
        {"snap setting", [](CMangaEvent*, CBrushInfo*) { AM()->Align()->setting = true; }},
        {"brush snap", [](CMangaEvent*, CBrushInfo*) { AM()->Align()->SetBrush(AlignBrushCurve); }},
        {"no brush", [](CMangaEvent* e, CBrushInfo*) { e->control->SetBrushPen(nullptr); }},
        {"size above 100", [](CMangaEvent*, CBrushInfo* b) { b->size = b->R = 100.5; }},
        {"blur", [](CMangaEvent*, CBrushInfo* b) { b->type = BRUSH_BLUR; }},
    };
    // With the fixture's 12-pixel pen and all shared flags reset, neither condition sends strokes
    // down the mouse road.
    EXPECT_FALSE(e->UseMouseEvent());
    pen.size = pen.R = 100.0;
    EXPECT_FALSE(e->UseMouseEvent()) << "100 itself is not above";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A local brush per case lets a case change size or type, or remove the brush entirely.
        // ResetShared detaches it again before it goes out of scope.
        CBrushInfo b;
        b.type = BRUSH_PEN;
        b.size = b.R = 12.0;
        e->control->SetBrushPen(&b);
        c.set(e, &b);
        EXPECT_TRUE(e->UseMouseEvent());
        EXPECT_FALSE(e->UseStylusEvent());
        bool closed = true;
        // On the mouse road a stylus sample returns 0, reports the stroke as not closed and adds
        // no point.
        EXPECT_EQ(e->OnStylus(0, 50, 50, 0.5, 0, &closed), 0u);
        EXPECT_FALSE(closed);
        EXPECT_EQ(e->control->Count(), 0) << "raw samples ignored";
        ResetShared();
        // forcedMouse belongs to the event, not the shared state, so ResetShared does not clear
        // it.
        e->forcedMouse = false;
    }
}

// The raw road: the first point at pressure 0, then the pen's; all 1 with
// pen pressure off; pressure 0 closes an open stroke only.
TEST_F(PressTest, RawSamplesPressuresAndTheClose) {
    struct Case {
        bool penPressure;
        double first, second;
    };
    for (const Case c : {Case{true, 0.0, 0.7}, Case{false, 1.0, 1.0}}) {
        SCOPED_TRACE(c.penPressure);
        e->control->penPressure = c.penPressure;
        // The down flag is set by hand, so raw samples draw without a press.
        e->Mouse()->SetMouseDown(true);
        bool closed = true;
        // With pen pressure on, the first point gets pressure 0 and later points the sample's 0.7.
        // With it off, every point gets 1.
        e->OnTabletPcMove(0, 40, 40, 0.7, 0, &closed);
        EXPECT_FALSE(closed);
        e->OnTabletPcMove(0, 80, 60, 0.7, 0, &closed);
        ASSERT_EQ(e->control->Count(), 2);
        EXPECT_EQ(e->control->points[0].pressure, c.first);
        EXPECT_EQ(e->control->points[1].pressure, c.second);
        EXPECT_TRUE(e->Brushing());
        // A zero-pressure sample ends the open stroke: closed becomes true, drawing stops and one
        // "Brush" record appears.
        e->OnTabletPcMove(0, 80.5, 60.25, 0.0, 0, &closed);
        EXPECT_TRUE(closed);
        EXPECT_FALSE(e->subPixelInput);
        EXPECT_FALSE(e->Brushing());
        ASSERT_TRUE(e->undo->CanUndo());
        EXPECT_EQ(e->undo->NextUndo()->label, "Brush");
        // A lift with nothing open closes nothing.
        e->OnTabletPcMove(0, 80, 60, 0.0, 0, &closed);
        EXPECT_FALSE(closed);
        // The record is popped so the next case starts with an empty undo stack.
        e->undo->PopUndo(*core);
    }
    // Sub-pixel samples mark the input as such while the stroke runs.
    e->OnWintabMove(0, 10.5, 10, 0.5, 0, nullptr);
    EXPECT_TRUE(e->subPixelInput);
    EXPECT_TRUE(e->wintabInput);
}

// The stabiliser averages a third close sample at zoom 1 only.
TEST_F(PressTest, TheStabiliserAveragesCloseSamplesBelowZoomTwo) {
    struct Case {
        const char* what;
        double zoom;
        double step3;  // distance of the third sample from the second
        bool averaged;
        bool lowLatency;
        bool addOrigin;
    };
    const Case cases[] = {
        {"1 px at zoom 1", 1.0, 1.0, true, false, false},
        {"1 px at zoom 2", 2.0, 1.0, false, false, false},
        {"3.5 px at zoom 1", 1.0, 3.5, false, false, false},
        {"low latency with the origin flag", 1.0, 1.0, false, true, true},
        {"low latency without it", 1.0, 1.0, true, true, false},
    };
    // A tablet that is opened and in context, standing in for a pen in range. Only addSystemOrigin
    // changes between cases.
    CTablet near;
    near.opened = true;
    near.inContext = true;
    near.mode = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        e->view->info->SetZoom(c.zoom);
        e->control->lowLatencyBrush = c.lowLatency;
        near.addSystemOrigin = c.addOrigin;
        e->tablet = &near;
        e->Mouse()->SetMouseDown(true);
        e->OnTabletPcMove(0, 30, 30, 0.5, 0, nullptr);
        e->OnTabletPcMove(0, 31, 30, 0.5, 0, nullptr);
        // The history before the third sample.
        const double lastX = e->Mouse()->lastX, prevX = e->Mouse()->prevX;
        const double x3 = 31 + c.step3;
        e->OnTabletPcMove(0, x3, 30, 0.5, 0, nullptr);
        // For example, with a last x of 31 and a previous x of 30, a third sample at 32 averages
        // to (32 + 31 + 30) / 3 = 31. Unaveraged, it stays at 32.
        const double expected = c.averaged ? (x3 + lastX + prevX) / 3.0 : x3;
        EXPECT_DOUBLE_EQ(e->Mouse()->lastX, expected);
        // Averaged or not, the old last position moves into the previous one.
        EXPECT_EQ(e->Mouse()->prevX, lastX);
        CancelAndRelease();
        // e->tablet is pointed back at the saved tablet, so it never refers to near outside this
        // loop.
        e->tablet = savedTablet;
    }
}

// The mouse road gives way while the pen hovers in Wintab range or the
// pointer pressure is valid; the right button's points carry −1.
TEST_F(PressTest, TheMouseRoadGivesWayToThePen) {
    CTablet near;
    near.opened = true;
    near.inContext = true;
    struct Case {
        const char* what;
        int api;
        bool hovering, pointerValid;
        bool draws;
    };
    // Only tablet API 0 honours both blocks. API 2 ignores a hovering Wintab pen and API 1 ignores
    // valid pointer pressure, so in those rows the mouse draws.
    const Case cases[] = {
        {"no pen", 0, false, false, true},
        {"Wintab hovering", 0, true, false, false},
        {"Wintab hovering, pointer interface only", 2, true, false, true},
        {"pointer pressure valid", 0, false, true, false},
        {"pointer pressure valid, Wintab only", 1, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AM()->System()->tabletAPI = c.api;
        // Hovering is modelled as an in-context tablet. Otherwise the event has no tablet at all.
        e->tablet = c.hovering ? &near : nullptr;
        e->control->pointerPressureValid = c.pointerValid;
        e->Mouse()->SetMouseDown(true);
        e->OnMouseBrushDraw(0, 1, 50, 50, 0.6);
        EXPECT_EQ(e->control->Count(), c.draws ? 1 : 0);
        CancelAndRelease();
        e->control->pointerPressureValid = false;
    }
    e->tablet = nullptr;
    e->Mouse()->SetMouseDown(true);
    // A right-button draw adds one point whose tilt is −1, the eraser mark. A middle-button draw
    // then returns 0 and adds nothing.
    e->OnMouseBrushDraw(0, 2, 50, 50, 0.6);
    ASSERT_EQ(e->control->Count(), 1);
    EXPECT_EQ(e->control->points[0].tilt, -1.0);
    EXPECT_EQ(e->OnMouseBrushDraw(0, 4, 60, 60, 0.6), 0u);
    EXPECT_EQ(e->control->Count(), 1) << "the middle button draws nothing";
    CancelAndRelease();
}

// Press, drags and release through the dispatcher paint and leave one
// "Brush" record whose pop restores the layer; the right button erases.
TEST_F(PressTest, AMouseStrokeRecordsOneBrushEntry) {
    struct Case {
        TButtonType button;
        bool eraserTool;
    };
    // The cases are the left button with the pen, the right button with the pen (erasing) and the
    // left button with the eraser tool.
    for (const Case c : {Case{1, false}, Case{2, false}, Case{1, true}}) {
        SCOPED_TRACE(::testing::Message() << "button " << c.button << " eraser tool " << c.eraserTool);
        if (c.eraserTool) MangaTool()->SetBrushEraser();
        Tile32 before;
        before.Copy(layer->image32);
        word = e->OnMouseDown(0, c.button, 40, 40, 1.0);
        // Twelve moves of (9, 5) take the pointer from (40, 40) to (148, 100), where the release
        // lands.
        for (int i = 1; i <= 12; ++i) e->OnMouseMove(0, c.button, 40 + i * 9.0, 40 + i * 5.0, 1.0);
        ASSERT_TRUE(e->Brushing());
        e->OnMouseUp(0, c.button, 148, 100, 1.0);
        EXPECT_FALSE(e->Brushing());
        EXPECT_FALSE(LayerSame(before));
        // Painting adds the colour; erasing only lowers alpha.
        bool erased = false, painted = false;
        // A pixel counts as erased when its alpha drops. It counts as painted when its value
        // changes without an alpha drop; a transparent pixel that gains the brush colour counts as
        // painted.
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const TBpp32 a = before.PixelGet(x, y), b = layer->image32.PixelGet(x, y);
                if (b.a < a.a) erased = true;
                if (b.value != a.value && b.a >= a.a) painted = true;
            }
        const bool erasing = c.button == 2 || c.eraserTool;
        EXPECT_EQ(erased, erasing);
        EXPECT_EQ(painted, !erasing);
        ASSERT_TRUE(e->undo->CanUndo());
        EXPECT_EQ(e->undo->NextUndo()->label, "Brush");
        // PopUndo hands back the record. Its packed32 holds the layer before the stroke, which
        // Deflate writes back into the image.
        TUndoData* popped = e->undo->PopUndo(*core);
        ASSERT_NE(popped, nullptr);
        ASSERT_NE(popped->packed32, nullptr);
        ASSERT_TRUE(popped->packed32->Deflate(layer->image32));
        EXPECT_TRUE(LayerSame(before));
        EXPECT_FALSE(e->undo->CanUndo()) << "exactly one record";
        core->UpdateCopy();  // as the undo command does after a restore
        // The pen tool is restored, because the eraser case changes the shared tool.
        MangaTool()->SetBrushPen();
    }
}

}  // namespace
}  // namespace neet::inputtest
