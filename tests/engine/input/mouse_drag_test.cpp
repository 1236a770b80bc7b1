// The drag: the rectangles of the shape tools, the view's pan, turn and step
// zoom, the move tool, the pen-size drag and the rubber-band previews.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/view/floating/view_floating.h"
#include "engine/view/view_event.h"
#include "tests/engine/input/mouse_gesture_support.h"
#include "tests/support/test_window.h"

namespace neet::inputtest {
namespace {

using DragTest = GestureTest;

// --- geometry ---

TEST_F(DragTest, FillSelectRectangles) {
    // x and y are relative to the press point in image space. w and h are signed, sw and sh are
    // their sizes. At this fixture's starting view, one window pixel equals one image pixel, as
    // the "plain" case shows.
    struct Case {
        const char* what;
        double dx, dy;  // window drag from (100, 100)
        bool fix, centre;
        double x, y, w, h, sw, sh;  // x, y relative to the press image point
    };
    // With fixed aspect, both sides take the larger magnitude and keep their own signs. In (10,
    // −4), 10 wins, giving w 10 and h −10. A zero side counts as negative, so (0, 5) gives w −5.
    // From the centre, the press is the middle: (10, 4) gives x −10 and w 20.
    const Case cases[] = {
        {"plain", 30, -20, false, false, 0, 0, 30, -20, 30, 20},
        {"fixed aspect keeps each sign", 10, -4, true, false, 0, 0, 10, -10, 10, 10},
        {"fixed aspect counts zero as negative", 0, 5, true, false, 0, 0, -5, 5, 5, 5},
        {"from centre doubles about the press", 10, 4, false, true, -10, -4, 20, 8, 20, 8},
        {"from centre and fixed", 10, -4, true, true, -10, -10, 20, 20, 20, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Press(100, 100);
        Move(100 + c.dx, 100 + c.dy);
        double x, y, w, h, sw, sh;
        m->GetFillSelectRect(x, y, w, h, sw, sh, c.fix, c.centre);
        // Comparing against downImageX and downImageY makes the expected values independent of
        // where the press lands in the image.
        EXPECT_DOUBLE_EQ(x - m->downImageX, c.x);
        EXPECT_DOUBLE_EQ(y - m->downImageY, c.y);
        EXPECT_DOUBLE_EQ(w, c.w);
        EXPECT_DOUBLE_EQ(h, c.h);
        EXPECT_DOUBLE_EQ(sw, c.sw);
        EXPECT_DOUBLE_EQ(sh, c.sh);
    }
}

// In a view turned 30° at zoom 2, the rectangle is aligned with the window, sized in image units
// and placed about the window centre of the drag. A 40 × 20 window drag gives about 20 × 10.
TEST_F(DragTest, InATurnedViewTheRectangleIsTheWindowsAboutItsCentre) {
    view->info->SetRot(M_PI / 6);
    view->info->SetZoom(2.0);
    Press(100, 100);
    Move(140, 120);
    double x, y, w, h, sw, sh;
    m->GetFillSelectRect(x, y, w, h, sw, sh, false, false);
    // Fills and selections work from the snapped (whole-pixel) points.
    const double snapW = (m->curSnapX - m->downSnapX) / 2, snapH = (m->curSnapY - m->downSnapY) / 2;
    EXPECT_NEAR(snapW, 20, 1.0);
    EXPECT_NEAR(snapH, 10, 1.0);
    const CVector2<double> s = Img((m->curSnapX + m->downSnapX) / 2, (m->curSnapY + m->downSnapY) / 2);
    EXPECT_NEAR(sw, snapW, 1e-9);
    EXPECT_NEAR(sh, snapH, 1e-9);
    EXPECT_NEAR(w, snapW, 1e-9);
    EXPECT_NEAR(h, snapH, 1e-9);
    EXPECT_NEAR(x, s.x - snapW / 2, 1e-9);
    EXPECT_NEAR(y, s.y - snapH / 2, 1e-9);

    // Brush shapes take the points as they are.
    const CVector2<double> c = Img(120, 110);
    m->GetBrushRect(x, y, w, h);
    EXPECT_NEAR(w, 20, 1e-9);
    EXPECT_NEAR(h, 10, 1e-9);
    EXPECT_NEAR(x, c.x - 10, 1e-9);
    EXPECT_NEAR(y, c.y - 5, 1e-9);
}

// Dragging up and to the left puts x and y at the pointer and keeps w and h positive.
TEST_F(DragTest, ABrushRectangleDraggedUpLeftStartsAtThePointer) {
    Press(150, 150);
    Move(130, 140);
    double x, y, w, h;
    m->GetBrushRect(x, y, w, h);
    EXPECT_DOUBLE_EQ(x, m->curImageX);
    EXPECT_DOUBLE_EQ(y, m->curImageY);
    EXPECT_DOUBLE_EQ(w, 20);
    EXPECT_DOUBLE_EQ(h, 10);
}

// --- the drag ---

TEST_F(DragTest, ThePenSizeDragResizesByAQuarterPixelTwiceAbove100) {
    // Each window pixel changes the size by a quarter of an image pixel, and by twice that above
    // 100. 10 px at zoom 1 adds 2.5; at 150 it adds 5. At zoom 2 the same 10 px are 5 image
    // pixels, adding 1.25. Moving −8 px subtracts 2.
    struct Case {
        double size, zoom, dx, expected;
    };
    const Case cases[] = {{50, 1, 10, 52.5}, {150, 1, 10, 155}, {50, 2, 10, 51.25}, {50, 1, -8, 48}};
    CBrushInfo* pen = AM()->Control()->BrushPen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        view->info->SetZoom(c.zoom);
        pen->SetSize(c.size, true);
        Press(100, 100);
        // The drag state is set directly rather than through the key that starts it.
        m->penSizeDrag = true;
        m->penSizeLastX = 100;
        EXPECT_EQ(Move(100 + c.dx, 100) & 0x4u, 0x4u);
        EXPECT_DOUBLE_EQ(pen->size, c.expected);
        // Only the current size changes; the stored value R keeps the size from before the drag.
        EXPECT_DOUBLE_EQ(pen->R, c.size) << "the stored size stays";
        EXPECT_TRUE(m->penSizeChanged);
        EXPECT_EQ(m->penSizeLastX, 100 + static_cast<int>(c.dx));
        Release(100 + c.dx, 100);
    }
}

// Key mode 6 steps the zoom by vertical drag. The first step needs 61 pixels from the press (40 to
// 101), and each later step needs 31 from the last step (101 to 132). Moving back up 32 pixels
// zooms out.
TEST_F(DragTest, TheStepDragZoomNeeds61PixelsThen31AndTheReleaseAddsNone) {
    e->keyMode = 6;
    Press(160, 40);
    const double z0 = view->info->Zoom();
    EXPECT_EQ(Move(160, 100) & 0x200014u, 0u);
    EXPECT_EQ(view->info->Zoom(), z0);
    EXPECT_EQ(Move(160, 101) & 0x200014u, 0x200014u);
    const double z1 = view->info->Zoom();
    EXPECT_GT(z1, z0);
    EXPECT_TRUE(m->dragZoomStepped);
    // After each step the reference row moves to the step's y, so the next threshold is counted
    // from there.
    EXPECT_EQ(m->dragZoomY, 101);
    EXPECT_EQ(Move(160, 131) & 0x200014u, 0u);
    EXPECT_EQ(view->info->Zoom(), z1);
    EXPECT_EQ(Move(160, 132) & 0x200014u, 0x200014u);
    const double z2 = view->info->Zoom();
    EXPECT_GT(z2, z1);
    // Dragging back up zooms out.
    EXPECT_EQ(Move(160, 100) & 0x200014u, 0x200014u);
    EXPECT_LT(view->info->Zoom(), z2);
    const double z3 = view->info->Zoom();
    EXPECT_EQ(Release(160, 100) & 0x200014u, 0u);
    EXPECT_EQ(view->info->Zoom(), z3);
    EXPECT_FALSE(m->dragZoomStepped);
    // A click with the key zooms once at the release. (The release cleared
    // the key mode: no key is down on the keyboard here.)
    e->keyMode = 6;
    Press(160, 100);
    EXPECT_EQ(Release(160, 100), 0x200014u);
    EXPECT_GT(view->info->Zoom(), z3);
}

// After the window moves by (10, 5), the image point that was under (150, 150) sits under (160,
// 155), so the view follows the pointer exactly.
TEST_F(DragTest, TheHandPansTheViewUnderThePointer) {
    MangaTool()->SetViewMove();
    Press(100, 100);
    const CVector2<double> under = Img(150, 150);
    Move(110, 105);
    const CVector2<double> now = Win(under.x, under.y);
    EXPECT_NEAR(now.x, 160, 1e-9);
    EXPECT_NEAR(now.y, 155, 1e-9);
    EXPECT_EQ(Release(110, 105), 0x10u);
}

TEST_F(DragTest, TheHandTurnsTheViewAboutTheWindowCentre) {
    struct Case {
        const char* what;
        std::function<void()> setup;
        double expected;  // the rotation after a quarter turn clockwise on screen
    };
    // The window centre is (160, 120). Going from (200, 120) to (160, 160) is a quarter turn
    // clockwise on screen. That is stored as 2π − π/2, or π/2 in a mirrored view. With Ctrl held,
    // no turn happens and the rotation stays 0.
    const Case cases[] = {
        {"rotate tool", [] { MangaTool()->SetViewRot(); }, 2 * M_PI - M_PI / 2},
        {"move tool with Shift",
         [this] {
             MangaTool()->SetViewMove();
             e->OnKeyDown(0, kKeyShift);
         },
         2 * M_PI - M_PI / 2},
        {"mirrored view turns the other way",
         [this] {
             MangaTool()->SetViewRot();
             view->info->scaleX = -1;
         },
         M_PI / 2},
        {"Ctrl held: no hand",
         [this] {
             MangaTool()->SetViewRot();
             e->OnKeyDown(0, kKeyCtrl);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Restarting the fixture clears the tool, the keys and the mirroring a previous case set.
        TearDown();
        SetUp();
        c.setup();
        // (200, 120) to (160, 160): a quarter turn about (160, 120).
        Press(200, 120);
        Move(160, 160);
        EXPECT_NEAR(view->info->Rot(), c.expected, 1e-9);
    }
}

TEST_F(DragTest, MoveDragsGiveTheCanvasMovementOfTheWindowMovement) {
    struct Case {
        double dx, dy, mx, my;
    };
    // Zoom 2, turned 90°, mirrored left to right: (dx / 2 × −1, dy / 2) turned.
    const Case cases[] = {{10, 0, 0, -5}, {0, 6, -3, 0}, {4, 4, -2, -2}};
    MangaTool()->SetMove();
    view->info->SetZoom(2.0);
    view->info->SetRot(M_PI / 2);
    view->info->scaleX = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx * 100 + c.dy);
        gHookCalls.clear();
        Press(100, 100);
        // The move flag is set directly. It is cleared along with buttonDown after each case, so
        // the next Press starts a fresh drag.
        m->layerMove = true;
        Move(100 + c.dx, 100 + c.dy);
        ASSERT_EQ(gHookCalls.size(), 1u) << Rows();
        EXPECT_EQ(gHookCalls[0].row, "EventLayerMove_Moving");
        EXPECT_NEAR(gHookCalls[0].args[0], c.mx, 1e-9);
        EXPECT_NEAR(gHookCalls[0].args[1], c.my, 1e-9);
        m->layerMove = false;
        m->buttonDown = false;
    }
    // The part move takes the same movement.
    Press(100, 100);
    m->partMove = true;
    Move(110, 100);
    EXPECT_NEAR(view->floating->MovePartOfsX(false), 0, 1e-9);
    EXPECT_NEAR(view->floating->MovePartOfsY(false), -5, 1e-9);
    m->partMove = false;
}

// In an unturned view at zoom 2, a window drag of (10, −4) adds (5, −2) to the layer's pending
// move.
TEST_F(DragTest, AnObjectDragAddsToThePendingMoveInAStraightView) {
    MangaTool()->SetText();
    view->info->SetZoom(2.0);
    Press(100, 100);
    e->anchor.objectMoveOp = true;
    Move(110, 96);
    EXPECT_DOUBLE_EQ(core->ActiveLayer()->prop.movingX, 5);
    EXPECT_DOUBLE_EQ(core->ActiveLayer()->prop.movingY, -2);
    e->anchor.objectMoveOp = false;
}

// The hook receives the current point, the press point and the difference: (104, 97), (100, 100)
// and (4, −3).
TEST_F(DragTest, AFloatingTransformGetsEachDragStep) {
    view->floating->transformMode = true;
    Press(100, 100);
    Move(104, 97);
    ASSERT_EQ(gHookCalls.size(), 1u) << Rows();
    EXPECT_EQ(gHookCalls[0].row, "TransformOp");
    EXPECT_EQ(gHookCalls[0].args, (std::vector<double>{104, 97, 100, 100, 4, -3}));
    // Not while Space is held.
    e->OnKeyDown(0, kKeySpace);
    Move(110, 97);
    EXPECT_EQ(gHookCalls.size(), 1u);
    view->floating->transformMode = false;
}

// The lasso gains one point per move. After two moves it holds two, the second at the image point
// under (110, 120). The release passes the points to EventSelectPolygon and empties the list.
TEST_F(DragTest, TheLassoCollectsTheDraggedPoints) {
    MangaTool()->SetSelectLasso();
    Press(100, 100);
    Move(110, 100);
    Move(110, 120);
    ASSERT_EQ(e->polygon.size(), 2u);
    EXPECT_DOUBLE_EQ(e->polygon[1].x, Img(110, 120).x);
    EXPECT_DOUBLE_EQ(e->polygon[1].y, Img(110, 120).y);
    EXPECT_EQ(Release(110, 120), 0x8013u);
    ASSERT_EQ(gHookCalls.size(), 1u);
    EXPECT_EQ(gHookCalls[0].row, "EventSelectPolygon");
    EXPECT_TRUE(e->polygon.empty());
}

// The values fit each move setting the direction to 0.7 × (old direction + movement). First (10,
// 0) gives x 7. Then (0, 10) gives x 0.7 × 7 = 4.9 and y 0.7 × 10 = 7.
TEST_F(DragTest, EveryMoveEasesThePointerDirection) {
    Press(100, 100);
    Move(110, 100);
    EXPECT_DOUBLE_EQ(e->brush->DirectionX(), 7.0);
    Move(110, 110);
    EXPECT_DOUBLE_EQ(e->brush->DirectionX(), 4.9);
    EXPECT_DOUBLE_EQ(e->brush->DirectionY(), 7.0);
}

// With a script brush that uses the base point, a bare move puts the second mark under the
// pointer. While the cross-hair is shown, the move returns 0 and a pending pen-size drag has no
// effect, but the mark still follows the pointer.
TEST_F(DragTest, AScriptBrushsMovingMarkFollowsThePointer) {
    CBrushInfo* pen = AM()->Control()->BrushPen();
    pen->SetProgram();
    pen->useBase = true;
    Move(120, 80);
    EXPECT_DOUBLE_EQ(AM()->Align()->markX2, Img(120, 80).x);
    EXPECT_DOUBLE_EQ(AM()->Align()->markY2, Img(120, 80).y);
    // While Ctrl shows the cross-hair, the move does nothing else.
    e->scriptMarkShown = true;
    Press(120, 80);
    m->penSizeDrag = true;
    m->penSizeLastX = 120;
    const double size = pen->size;
    EXPECT_EQ(Move(140, 80), 0u);
    EXPECT_EQ(pen->size, size);
    EXPECT_DOUBLE_EQ(AM()->Align()->markX2, Img(140, 80).x);
    m->penSizeDrag = false;
    // Resets the shared align marks so later tests start without them.
    AM()->Align()->InitMark();
}

// --- previews ---

TEST_F(DragTest, TheStraightBrushPreviewRunsFromTheLastBrushPoint) {
    // Key mode 10 previews a straight stroke from the last brush point, (20, 30) in image space,
    // to the pointer. It is drawn as a black line with a white companion.
    e->keyMode = 10;
    m->lastBrushX = 20;
    m->lastBrushY = 30;
    const CVector2<double> a = Win(20, 30);
    Move(150, 90);
    const auto lines = BlackLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].x0, static_cast<int>(a.x));
    EXPECT_EQ(lines[0].y0, static_cast<int>(a.y));
    EXPECT_EQ(lines[0].x1, 150);
    EXPECT_EQ(lines[0].y1, 90);
    EXPECT_EQ(ViewDrawCommandCopy().lines.size(), 2u) << "with its white companion";
}

// With the fill drawn from the centre, a (10, 4) window drag gives a rectangle from −10 to +10 and
// −4 to +4 about the press. The top, bottom and left edges are checked in draw order.
TEST_F(DragTest, AFromCentreRectanglePreviewLiesAboutThePress) {
    MangaTool()->SetFillRect();
    AM()->Control()->fillCenter = true;
    const CVector2<double> p = Win(60, 70);
    Press(p.x, p.y);
    Move(p.x + 10, p.y + 4);
    const auto lines = BlackLines();
    ASSERT_EQ(lines.size(), 4u);
    const int px = static_cast<int>(p.x), py = static_cast<int>(p.y);
    // Top, bottom, left, right.
    EXPECT_EQ(lines[0], (CViewDrawCommand::Line{px - 10, py - 4, px + 10, py - 4, CViewDraw::kBlack}));
    EXPECT_EQ(lines[1], (CViewDrawCommand::Line{px - 10, py + 4, px + 10, py + 4, CViewDraw::kBlack}));
    EXPECT_EQ(lines[2], (CViewDrawCommand::Line{px - 10, py - 4, px - 10, py + 4, CViewDraw::kBlack}));

    // The host draws it on the window.
    kvtest::TestWindow window(320, 240);
    canvas->Win32DrawViewCommand(window.wnd);
    const CImage32 shown = kvtest::WindowPixels(window.wnd, 320, 240);
    EXPECT_EQ(shown.PixelGet(px, py - 4).value, 0xFF000000u);
    EXPECT_EQ(shown.PixelGet(px, py - 3).value, 0xFFFFFFFFu);
    EXPECT_EQ(shown.PixelGet(px - 10, py).value, 0xFF000000u);
}

// The rounded outline is drawn as many short segments. Each stays within the dragged box (100,
// 100)–(160, 140), allowing one extra pixel on the right and bottom.
TEST_F(DragTest, ARoundedRectanglePreviewIsAnOutlineOfManyEdges) {
    MangaTool()->SetSelectRect();
    AM()->Control()->selectRound = true;
    Press(100, 100);
    Move(160, 140);
    const auto lines = BlackLines();
    ASSERT_GT(lines.size(), 8u);
    for (const auto& l : lines) {
        EXPECT_GE(std::min(l.x0, l.x1), 100);
        EXPECT_LE(std::max(l.x0, l.x1), 161);
        EXPECT_GE(std::min(l.y0, l.y1), 100);
        EXPECT_LE(std::max(l.y0, l.y1), 141);
    }
}

// Two ellipse entries are drawn; the first spans the window drag from the press to (+30, +20).
TEST_F(DragTest, AnEllipsePreviewSpansTheDrag) {
    MangaTool()->SetSelectEllipse();
    const CVector2<double> p = Win(60, 70);
    Press(p.x, p.y);
    Move(p.x + 30, p.y + 20);
    const CViewDrawCommand list = ViewDrawCommandCopy();
    ASSERT_EQ(list.ellipses.size(), 2u);
    EXPECT_EQ(list.ellipses[0].x0, static_cast<int>(p.x));
    EXPECT_EQ(list.ellipses[0].x1, static_cast<int>(p.x) + 30);
    EXPECT_EQ(list.ellipses[0].y1, static_cast<int>(p.y) + 20);
}

// The split tool snaps its line unless Shift is down, and the gradient snaps only while it is
// down. The drag (40, 37) snaps to a line with equal x and y runs; unsnapped, it ends at y 137.
TEST_F(DragTest, TheLinePreviewSnapsBySplitAndGradientShiftRules) {
    struct Case {
        const char* what;
        std::function<void()> tool;
        bool shift, snapped;
    };
    const Case cases[] = {
        {"split, Shift up", [] { MangaTool()->SetDiv(); }, false, true},
        {"split, Shift down", [] { MangaTool()->SetDiv(); }, true, false},
        {"gradient, Shift up", [] { MangaTool()->SetGrad(); }, false, false},
        {"gradient, Shift down", [] { MangaTool()->SetGrad(); }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewDrawCommandClear();
        c.tool();
        // The Shift state is set on the core directly, not through a key event.
        core->shiftDown = c.shift;
        Press(100, 100);
        Move(140, 137);
        const auto lines = BlackLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].x0, 100);
        EXPECT_EQ(lines[0].y0, 100);
        if (c.snapped)
            EXPECT_EQ(lines[0].x1 - 100, lines[0].y1 - 100);
        else
            EXPECT_EQ(lines[0].y1, 137);
        m->buttonDown = false;
    }
    core->shiftDown = false;
}

// While a selection is being moved, none of the three selection shapes draws a preview, even with
// a polygon point pending.
TEST_F(DragTest, NoShapePreviewDuringASelectionMove) {
    for (auto set : {&CMangaTool::SetSelectRect, &CMangaTool::SetSelectEllipse, &CMangaTool::SetSelectPolygon}) {
        (MangaTool()->*set)();
        ViewDrawCommandClear();
        Press(100, 100);
        m->selectMove = true;
        e->polygon = {{40, 40}};
        Move(140, 130);
        EXPECT_TRUE(ViewDrawCommandCopy().Empty());
        m->selectMove = false;
        m->buttonDown = false;
        e->polygon.clear();
    }
}

// A closed polygon with one point previews a line out to the pointer and another back to the
// point. The open polyline draws only the line out.
TEST_F(DragTest, OnePolygonPointClosedGivesTwoLinesToThePointer) {
    AM()->Control()->brushShape = BRUSH_SHAPE_POLYGON;
    const CVector2<double> p = Win(40, 40);
    e->polygon = {{40, 40}};
    Move(150, 100);
    const auto lines = BlackLines();
    ASSERT_EQ(lines.size(), 2u);
    const int px = static_cast<int>(p.x), py = static_cast<int>(p.y);
    EXPECT_EQ(lines[0], (CViewDrawCommand::Line{px, py, 150, 100, CViewDraw::kBlack}));
    EXPECT_EQ(lines[1], (CViewDrawCommand::Line{150, 100, px, py, CViewDraw::kBlack}));
    // The open polyline draws one.
    ViewDrawCommandClear();
    AM()->Control()->brushShape = BRUSH_SHAPE_POLYLINE;
    Move(151, 100);
    EXPECT_EQ(BlackLines().size(), 1u);
}

// The curve is drawn as more than three joined pieces, running from the first control point to the
// pointer.
TEST_F(DragTest, TheCurvePreviewRunsSmoothlyToThePointer) {
    AM()->Control()->brushShape = BRUSH_SHAPE_CURVE;
    e->polygon = {{20, 20}, {80, 40}};
    const CVector2<double> first = Win(20, 20);
    Move(200, 150);
    const auto lines = BlackLines();
    ASSERT_GT(lines.size(), 3u);
    EXPECT_EQ(lines.front().x0, static_cast<int>(first.x));
    EXPECT_EQ(lines.front().y0, static_cast<int>(first.y));
    EXPECT_EQ(lines.back().x1, 200);
    EXPECT_EQ(lines.back().y1, 150);
    // Consecutive pieces join.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].x0, lines[i - 1].x1);
        EXPECT_EQ(lines[i].y0, lines[i - 1].y1);
    }
}

}  // namespace
}  // namespace neet::inputtest
