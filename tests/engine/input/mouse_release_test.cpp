// The release of each tool and the double click: which command row runs,
// with which arguments, and the word the release returns.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/utility.h"
#include "engine/document/layer.h"
#include "engine/document/select.h"
#include "engine/image/image_tile.h"
#include "engine/image/point_access.h"
#include "engine/view/floating/view_floating.h"
#include "engine/view/view_event.h"
#include "tests/engine/input/mouse_gesture_support.h"

namespace neet::inputtest {
namespace {

using ReleaseTest = GestureTest;

// Drags from image point (40, 50) to (70, 90) with the left button.
TEST_F(ReleaseTest, EachToolRunsItsCommandWithThePointsOfTheDrag) {
    // The foreground colour the fill cases expect after ResetShared's InitColor, stored as a
    // double so it compares directly with recorded arguments.
    constexpr double kBlack = 0xFF000000u;
    struct Case {
        const char* what;
        std::function<void(ReleaseTest&)> setup;
        std::string row;           // empty: no command
        std::vector<double> args;  // a prefix of the arguments
        uint32_t word;
    };
    // Dragging from (40,50) to (70,90) gives rectangles x=40, y=50, w=30, h=40, repeated in the
    // next two arguments. The brush rectangle walks the four corners and closes on (40,50). The
    // brush ellipse's first point is (70,70): centre x (40+70)/2=55 plus half-width 15, at centre
    // y (50+90)/2=70.
    const Case cases[] = {
        {"rectangle fill",
         [](ReleaseTest&) { MangaTool()->SetFillRect(); },
         "EventFillRect",
         {40, 50, 30, 40, 30, 40, kBlack, 255},
         0x8081},
        {"frame rectangle",
         [](ReleaseTest&) { MangaTool()->SetFillFrameRect(); },
         "EventFillFrameRect",
         {40, 50, 30, 40, 30, 40, kBlack, 255},
         0x8081},
        {"ellipse fill, half opaque",
         [](ReleaseTest&) {
             MangaTool()->SetFillEllipse();
             // Alpha 128 reaches the last argument instead of 255.
             AM()->Control()->fillAlpha = 128;
         },
         "EventFillEllipse",
         {40, 50, 30, 40, 30, 40, kBlack, 128},
         0x8081},
        {"transparent fill",
         [](ReleaseTest&) {
             MangaTool()->SetFillRect();
             // A transparent fill records colour 0; the expected prefix stops there, so alpha is
             // not checked.
             AM()->Control()->transparentColor = true;
         },
         "EventFillRect",
         {40, 50, 30, 40, 30, 40, 0},
         0x8081},
        {"rectangle selection",
         [](ReleaseTest&) { MangaTool()->SetSelectRect(); },
         "EventSelectRect",
         {40, 50, 30, 40, 30, 40, 0},
         0},
        {"ellipse selection adding",
         [](ReleaseTest&) {
             MangaTool()->SetSelectEllipse();
             // Combine mode 1 appears as the last recorded argument.
             MangaTool()->selectCombine = 1;
         },
         "EventSelectEllipse",
         {40, 50, 30, 40, 30, 40, 1},
         0},
        {"bucket at the press point",
         [](ReleaseTest&) { MangaTool()->SetFillBucket(); },
         "EventFillBucket",
         {40, 50, kBlack},
         0x23},
        {"wand at the press point",
         [](ReleaseTest&) {
             MangaTool()->SetSelectWand();
             // The extend value 3 becomes the wand's fourth argument; the combine op stays 0.
             AM()->Control()->wandExtend = 3;
         },
         "EventSelectWand",
         {40, 50, 0, 3},
         0},
        {"gradient", [](ReleaseTest&) { MangaTool()->SetGrad(); }, "EventFillGrad", {40, 50, 70, 90}, 0x8291},
        {"gradient of custom colours",
         [](ReleaseTest&) {
             MangaTool()->SetGrad();
             // gradColor 3 switches the row to EventFillGrad2 while the points stay the same.
             AM()->Control()->gradColor = 3;
         },
         "EventFillGrad2",
         {40, 50, 70, 90},
         0x8291},
        {"panel division", [](ReleaseTest&) { MangaTool()->SetDiv(); }, "EventDivFrame", {40, 50, 70, 90, 0}, 0x80a1},
        {"brush line",
         [](ReleaseTest&) { AM()->Control()->brushShape = BRUSH_SHAPE_LINE; },
         "EventFillBrush",
         {40, 50, 70, 90, 0, 1},
         0},
        {"brush rectangle",
         [](ReleaseTest&) { AM()->Control()->brushShape = BRUSH_SHAPE_RECT; },
         "EventFillBrush",
         {40, 50, 70, 50, 70, 90, 40, 90, 40, 50, 0, 0},
         0},
        // The ellipse outline starts on its positive x axis.
        {"brush ellipse",
         [](ReleaseTest&) { AM()->Control()->brushShape = BRUSH_SHAPE_ELLIPSE; },
         "EventFillBrush",
         {70, 70},
         0},
        {"brush polyline waits for the double click",
         [](ReleaseTest&) { AM()->Control()->brushShape = BRUSH_SHAPE_POLYLINE; },
         "",
         {},
         0},
        {"polygon fill waits for the double click", [](ReleaseTest&) { MangaTool()->SetFillPolygon(); }, "", {}, 0},
        {"move committed at once with MoveUndo",
         [](ReleaseTest& t) {
             MangaTool()->SetMove();
             // With moveUndo the release commits immediately; the test further down shows the
             // pending path without it.
             AM()->Control()->moveUndo = true;
             // layerMove is set here as an accepted press would set it.
             t.m->layerMove = true;
         },
         "EventLayerMove",
         {1},
         kMoveWord},
        {"part move committed",
         [](ReleaseTest& t) {
             MangaTool()->SetMove();
             AM()->Control()->moveUndo = true;
             t.m->partMove = true;
         },
         "EventLayerMovePart",
         {},
         kMoveWord},
        {"rotation committed about its centre",
         [](ReleaseTest& t) {
             MangaTool()->SetRot();
             AM()->Control()->moveUndo = true;
             t.m->layerRotate = true;
             // The rotation centre is passed through unchanged; the drag points play no part in
             // it.
             t.m->rotCenterX = 12.5;
             t.m->rotCenterY = 7;
         },
         "EventLayerRotate",
         {12.5, 7},
         kMoveWord},
        {"object drag committed",
         [](ReleaseTest& t) {
             MangaTool()->SetText();
             // Text-tool object drags commit through the same EventLayerMove row, with snap 1.
             t.e->anchor.objectMoveOp = true;
         },
         "EventLayerMove",
         {1},
         kMoveWord},
        {"view move", [](ReleaseTest&) { MangaTool()->SetViewMove(); }, "", {}, 0x10},
        {"view zoom in", [](ReleaseTest&) { MangaTool()->SetViewZoomIn(); }, "", {}, 0x200014},
        {"ruler", [](ReleaseTest&) { MangaTool()->SetViewRuler(); }, "", {}, 0},
    };
    // Each case runs TearDown then SetUp, so it starts from a fresh canvas and reset shared state;
    // the first pass discards the fixture's own SetUp.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // The tool is chosen before the press state is set up.
        c.setup(*this);
        const CVector2<double> a = Win(40, 50), b = Win(70, 90);
        Press(a.x, a.y);
        Move(b.x, b.y);
        gHookCalls.clear();  // what the drag itself passed on
        const uint32_t word = Release(b.x, b.y);
        EXPECT_EQ(word, c.word);
        if (c.row.empty()) {
            EXPECT_TRUE(gHookCalls.empty()) << Rows();
            continue;
        }
        // Exactly one row must run; Rows() lists any extra rows on failure.
        ASSERT_EQ(gHookCalls.size(), 1u) << Rows();
        EXPECT_EQ(gHookCalls[0].row, c.row);
        ASSERT_GE(gHookCalls[0].args.size(), c.args.size());
        // Only the listed prefix is compared; extra recorded arguments are ignored.
        for (std::size_t i = 0; i < c.args.size(); ++i) EXPECT_NEAR(gHookCalls[0].args[i], c.args[i], 1e-9) << i;
        // Every gesture ends: the button is up and back to the left one.
        EXPECT_FALSE(m->MouseDown());
        EXPECT_EQ(m->MouseButton(), 1);
    }
}

TEST_F(ReleaseTest, ARectangleDraggedBackwardsIsTheSameRectangle) {
    // Both drags cover the same area, one forward and one backward.
    MangaTool()->SetFillRect();
    DragImage(40, 50, 70, 90);
    DragImage(70, 90, 40, 50);
    ASSERT_EQ(gHookCalls.size(), 2u);
    std::vector<double> r[2];
    for (int i = 0; i < 2; ++i) {
        std::vector<double> a = gHookCalls[i].args;
        // The first four arguments of each recorded call go through AlignDrag before the two calls
        // are compared.
        AlignDrag(a[0], a[1], a[2], a[3]);
        r[i] = a;
    }
    EXPECT_EQ(r[0], r[1]);
}

TEST_F(ReleaseTest, EmptyOrWrongButtonShapesRunNothing) {
    struct Case {
        const char* what;
        std::function<void(ReleaseTest&)> setup;
        double x1, y1;
        TButtonType button;
        uint32_t word;
    };
    // Zero width: x1 equals the press x of 40. Zero height: y1 equals 50. Button 2 is the right
    // button. The gradient case expects its usual word even though no row runs.
    const Case cases[] = {
        {"rectangle fill of zero width", [](ReleaseTest&) { MangaTool()->SetFillRect(); }, 40, 90, 1, 0},
        {"ellipse fill of zero height", [](ReleaseTest&) { MangaTool()->SetFillEllipse(); }, 70, 50, 1, 0},
        {"right-button rectangle selection", [](ReleaseTest&) { MangaTool()->SetSelectRect(); }, 70, 90, 2, 0},
        {"right-button wand", [](ReleaseTest&) { MangaTool()->SetSelectWand(); }, 70, 90, 2, 0},
        {"bucket with Space at the press",
         [](ReleaseTest& t) {
             MangaTool()->SetFillBucket();
             t.m->spaceAtPress = true;
         },
         70, 90, 1, 0},
        {"right-button bucket", [](ReleaseTest&) { MangaTool()->SetFillBucket(); }, 70, 90, 2, 0},
        {"gradient with Space at the press still answers",
         [](ReleaseTest& t) {
             MangaTool()->SetGrad();
             t.m->spaceAtPress = true;
         },
         70, 90, 1, 0x8291},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const CVector2<double> a = Win(40, 50), b = Win(c.x1, c.y1);
        // Here the press state is set before the case's setup, so a setup that sets spaceAtPress
        // writes it after Press.
        Press(a.x, a.y, c.button);
        c.setup(*this);
        Move(b.x, b.y);
        // Each case expects the listed word together with an empty record.
        EXPECT_EQ(Release(b.x, b.y, c.button), c.word);
        EXPECT_TRUE(gHookCalls.empty()) << Rows();
    }
}

TEST_F(ReleaseTest, TheBucketToolFillsTheClickedRegionThroughTheTable) {
    // The real hook table is restored, so the bucket actually paints the layer.
    ResetCommandHooks();
    MangaTool()->SetFillBucket();
    AM()->Control()->SetColor(TBpp32(0xFF2040C0u));
    CMangaLayer* layer = core->ActiveLayer();
    // The layer starts transparent at (10,10), so this pixel and (200,150) lie in one empty
    // region.
    ASSERT_EQ(layer->image32.PixelGet(10, 10).a, 0);
    // Press and release at the same image point; the bucket still returns its usual word.
    EXPECT_EQ(DragImage(10, 10, 10, 10), 0x23u);
    EXPECT_EQ(layer->image32.PixelGet(10, 10).value, 0xFF2040C0u);
    EXPECT_EQ(layer->image32.PixelGet(200, 150).value, 0xFF2040C0u);
}

TEST_F(ReleaseTest, TheWandIgnoresAReleaseWithSpaceHeldAtThePress) {
    MangaTool()->SetSelectWand();
    const CVector2<double> a = Win(40, 50);
    Press(a.x, a.y);
    // No move happens; spaceAtPress alone has to stop the wand.
    m->spaceAtPress = true;
    Release(a.x, a.y);
    EXPECT_TRUE(gHookCalls.empty()) << Rows();
}

TEST_F(ReleaseTest, TheRightButtonFillsWithTheBackgroundColour) {
    MangaTool()->SetFillRect();
    AM()->Control()->SetColorBG(TBpp32(0xFF00FF00u));
    // Button 2 uses the background colour, which lands at argument index 6.
    DragImage(40, 50, 70, 90, 2);
    ASSERT_EQ(gHookCalls.size(), 1u);
    EXPECT_EQ(gHookCalls[0].args[6], static_cast<double>(0xFF00FF00u));
}

TEST_F(ReleaseTest, AClickSelectsEvenAfterASelectionMovePress) {
    MangaTool()->SetSelectRect();
    const CVector2<double> a = Win(40, 50);
    Press(a.x, a.y);
    m->selectMove = true;
    // Half a window pixel at zoom 1 counts as a click: the recorded selection is 0 by 0 at the
    // press point, and selectMove is cleared.
    EXPECT_EQ(Release(a.x + 0.5, a.y + 0.5), 0u);
    ASSERT_EQ(gHookCalls.size(), 1u) << Rows();
    EXPECT_EQ(gHookCalls[0].row, "EventSelectRect");
    EXPECT_EQ(gHookCalls[0].args, (std::vector<double>{40, 50, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(m->selectMove);
}

TEST_F(ReleaseTest, ASelectionDragMovesTheSelectionByWholePixels) {
    MangaTool()->SetSelectRect();
    const CVector2<double> a = Win(40, 50);
    Press(a.x, a.y);
    m->selectMove = true;
    // At zoom 1, 30.4 and 39.6 window pixels are the same in image pixels.
    Move(a.x + 30.4, a.y + 39.6);
    // The rubber band is not drawn while the selection moves.
    EXPECT_TRUE(ViewDrawCommandCopy().Empty());
    Release(a.x + 30.4, a.y + 39.6);
    ASSERT_EQ(gHookCalls.size(), 1u) << Rows();
    EXPECT_EQ(gHookCalls[0].row, "EventSelectMove");
    // The offset is whole pixels: 30.4 gives 30 and 39.6 gives 40, so rounding to nearest, not
    // truncating.
    EXPECT_EQ(gHookCalls[0].args, (std::vector<double>{30, 40}));
    EXPECT_FALSE(m->selectMove);
}

TEST_F(ReleaseTest, ThePathToolBandsObjectsOnAVectorLayerInWindowPixels) {
    int index = -1;
    // The path tool bands objects on a vector layer, so a vector layer is added and made active.
    ASSERT_NE(core->AddLayerVector(&index, true), nullptr);
    core->SetActive(index);
    MangaTool()->SetPath();
    // At zoom 2 the 30 by 40 image drag covers 60 by 80 window pixels; Win uses the new zoom.
    view->info->SetZoom(2.0);
    ASSERT_EQ(view->info->Zoom(), 2.0);
    EXPECT_EQ(DragImage(40, 50, 70, 90), 0x8080u);
    ASSERT_EQ(gHookCalls.size(), 1u) << Rows();
    const CVector2<double> a = Win(40, 50);
    EXPECT_EQ(gHookCalls[0].row, "EventPathRect");
    // The origin is the press point in window pixels, truncated.
    EXPECT_EQ(gHookCalls[0].args, (std::vector<double>{std::trunc(a.x), std::trunc(a.y), 60, 80, 0}));
}

TEST_F(ReleaseTest, TheDotPenRectangleLiesOnPixelCentres) {
    MangaTool()->SetBrushDot();
    AM()->Control()->brushShape = BRUSH_SHAPE_RECT;
    AM()->Control()->dotSize = 2;
    Press(100, 100);
    // The image coordinates are overwritten after Press, so the release uses these rather than the
    // window point.
    m->downImageX = 10.2;
    m->downImageY = 10.7;
    m->curImageX = 20.6;
    m->curImageY = 30.4;
    Release(100, 100);
    ASSERT_EQ(gHookCalls.size(), 1u) << Rows();
    // The corner (10.2,10.7) becomes (10.5,11.5) and (20.6,30.4) becomes (19.5,28.5); every value
    // is a half-integer, i.e. a pixel centre.
    EXPECT_EQ(gHookCalls[0].args,
              (std::vector<double>{10.5, 11.5, 19.5, 11.5, 19.5, 28.5, 10.5, 28.5, 10.5, 11.5, 0, 0}));
}

TEST_F(ReleaseTest, WithoutMoveUndoARasterMoveStaysPendingUntilDone) {
    MangaTool()->SetMove();
    const CVector2<double> a = Win(40, 50);
    Press(a.x, a.y);
    m->layerMove = true;
    // Without moveUndo the move sends only the moving offset.
    Move(a.x + 10, a.y);
    ASSERT_EQ(gHookCalls.size(), 1u);
    EXPECT_EQ(gHookCalls[0].row, "EventLayerMove_Moving");
    gHookCalls.clear();
    EXPECT_EQ(Release(a.x + 10, a.y), 0u);
    EXPECT_TRUE(gHookCalls.empty()) << Rows();
    // The release leaves the move pending; OnLayerMoveDone commits it through EventLayerMove and
    // returns kMoveWord.
    EXPECT_TRUE(m->layerMove);
    EXPECT_EQ(m->OnLayerMoveDone(), kMoveWord);
    ASSERT_EQ(gHookCalls.size(), 1u);
    EXPECT_EQ(gHookCalls[0].row, "EventLayerMove");
    EXPECT_FALSE(m->layerMove);
    // Nothing pending: nothing to do.
    EXPECT_EQ(m->OnLayerMoveDone(), 0u);
    EXPECT_EQ(m->OnLayerMoveCancel(), 0u);
}

TEST_F(ReleaseTest, CancellingALayerMoveDropsEveryPendingMove) {
    m->layerMove = true;
    // Every layer gets a pending offset, so the cancel must clear them all.
    for (int i = 0; i < core->layers.Count(); ++i) core->LayerAt(i)->SetMoving(3.5, -2);
    // The cancel returns 0x2a0, zeroes each offset and calls no hook.
    EXPECT_EQ(m->OnLayerMoveCancel(), 0x2a0u);
    for (int i = 0; i < core->layers.Count(); ++i) {
        EXPECT_EQ(core->LayerAt(i)->MovingX(), 0.0);
        EXPECT_EQ(core->LayerAt(i)->MovingY(), 0.0);
    }
    EXPECT_FALSE(m->layerMove);
    EXPECT_TRUE(gHookCalls.empty());
}

TEST_F(ReleaseTest, CancellingAPartMoveRestoresTheLayer) {
    CMangaLayer* layer = core->ActiveLayer();
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->kind, LayerType32Bpp);
    // Draws an opaque block around (30,30).
    for (int y = 20; y < 40; ++y) layer->image32.DrawXLine(20, 40, y, TBpp32(0xFF0000FFu), 255);
    for (int y = 20; y < 40; ++y)
        for (int x = 20; x < 40; ++x) PointSet(&core->ActiveSelect()->mask, x, y, TBpp8(255));
    core->UpdateCopy();
    view->floating->BeginMovePart(true, false);
    ASSERT_EQ(layer->image32.PixelGet(30, 30).a, 0) << "the part is lifted out of the layer";
    // The part is shifted 15 pixels right before the cancel, so (45,30) would be covered if the
    // shift were kept.
    view->floating->AddMovePartOfs(15, 0);
    m->partMove = true;
    EXPECT_EQ(m->OnLayerMoveCancel(), 0x2a0u);
    // After the cancel the block is back at (30,30) and (45,30) stays empty.
    EXPECT_EQ(layer->image32.PixelGet(30, 30).value, 0xFF0000FFu);
    EXPECT_EQ(layer->image32.PixelGet(45, 30).a, 0);
    EXPECT_FALSE(m->partMove);
}

TEST_F(ReleaseTest, PickingAnotherLayerCommitsThePendingMoveFirst) {
    ASSERT_NE(core->AddLayer(0, core->LayerAt(0)), nullptr);
    core->SetActive(1);
    // Layer 0 gets content at (20,30) and layer 1 at (60,30), so the two picks hit different
    // layers.
    core->LayerAt(0)->image32.DrawXLine(20, 20, 30, TBpp32(0xFF000000u), 255);
    m->layerMove = true;
    // The same layer: the move stays pending.
    core->LayerAt(1)->image32.DrawXLine(60, 60, 30, TBpp32(0xFF000000u), 255);
    // Picking at (60,30) returns 0x100202 without committing anything.
    EXPECT_EQ(e->SetLayerActive(60, 30), 0x100202u);
    EXPECT_TRUE(gHookCalls.empty()) << Rows();
    // Picking at (20,30) commits the pending move first, then makes layer 0 current.
    EXPECT_EQ(e->SetLayerActive(20, 30), 0x100202u);
    ASSERT_EQ(gHookCalls.size(), 1u);
    EXPECT_EQ(gHookCalls[0].row, "EventLayerMove");
    EXPECT_EQ(core->layers.Current(), 0);
    EXPECT_FALSE(m->layerMove);
}

TEST_F(ReleaseTest, TheRightButtonPicksTheColourAtTheLastMovesPoint) {
    AM()->System()->rightSpoit = true;
    CMangaLayer* layer = core->ActiveLayer();
    // A single red pixel at (60,80), the point of the only move.
    layer->image32.DrawXLine(60, 60, 80, TBpp32(0xFFFF0000u), 255);
    core->UpdateCopy();
    const CVector2<double> a = Win(20, 20), b = Win(60, 80), c = Win(100, 100);
    Press(a.x, a.y, 2);
    Move(b.x, b.y);
    // The release point (100,100) differs from the move point; the colour comes from (60,80), and
    // bit 0x1000 is set in the word.
    EXPECT_EQ(Release(c.x, c.y, 2) & 0x1000u, 0x1000u);
    EXPECT_EQ(AM()->Control()->Color().value, 0xFFFF0000u);
}

TEST_F(ReleaseTest, AnUndraggedPenSizeReleaseRestoresTheStoredSize) {
    CBrushInfo* pen = AM()->Control()->BrushPen();
    // 50 is stored as the size; the temporary 57 below is never stored.
    pen->SetSize(50, true);
    Press(100, 100);
    m->penSizeDrag = true;
    m->penSizeLastX = 100;
    pen->SetSizeTemp(57);
    // With no movement from penSizeLastX, the release restores the stored 50 and returns 0x404.
    EXPECT_EQ(Release(100, 100), 0x404u);
    EXPECT_DOUBLE_EQ(pen->size, 50.0);
    EXPECT_FALSE(m->penSizeDrag);
    // A dragged one keeps what the drag made.
    Press(100, 100);
    m->penSizeDrag = true;
    m->penSizeLastX = 100;
    // Moving 10 window pixels right from penSizeLastX turns the restored 50 into 52.5, which the
    // release keeps.
    Move(110, 100);
    EXPECT_EQ(Release(110, 100), 0x404u);
    EXPECT_DOUBLE_EQ(pen->size, 52.5);
}

TEST_F(ReleaseTest, AReleaseWithoutAcceptedPressOnlyEndsTheGesture) {
    MangaTool()->SetFillRect();
    // A leftover polygon point checks that this release clears it.
    e->polygon.push_back({1, 2});
    // With no Press, pressing is false, so no command runs and the word is 0.
    EXPECT_EQ(Release(100, 100), 0u);
    EXPECT_TRUE(gHookCalls.empty());
    EXPECT_TRUE(e->polygon.empty());
    EXPECT_FALSE(m->pressing);
}

// --- the double click ---

TEST_F(ReleaseTest, ADoubleClickFinishesPolygonsLinesFramesAndBrushShapes) {
    struct Case {
        const char* what;
        std::function<void()> setup;
        std::string row;
        std::vector<double> args;
    };
    // The brush polygon repeats the first point (10,10) to close itself and still records closed
    // as 0; only the curve records curve as 1.
    const Case cases[] = {
        {"polygon fill", [] { MangaTool()->SetFillPolygon(); }, "EventFillPolygon", {10, 10, 50, 10, 30, 40}},
        {"line fill", [] { MangaTool()->SetFillLine(); }, "EventFillLine", {10, 10, 50, 10, 30, 40}},
        {"frame fill", [] { MangaTool()->SetFillFrame(); }, "EventFillFrame", {10, 10, 50, 10, 30, 40}},
        {"polygon selection",
         [] { MangaTool()->SetSelectPolygon(); },
         "EventSelectPolygon",
         {10, 10, 50, 10, 30, 40, 0}},
        {"brush polyline",
         [] { AM()->Control()->brushShape = BRUSH_SHAPE_POLYLINE; },
         "EventFillBrush",
         {10, 10, 50, 10, 30, 40, 0, 0}},
        {"brush polygon, closed",
         [] { AM()->Control()->brushShape = BRUSH_SHAPE_POLYGON; },
         "EventFillBrush",
         {10, 10, 50, 10, 30, 40, 10, 10, 0, 0}},
        {"brush curve",
         [] { AM()->Control()->brushShape = BRUSH_SHAPE_CURVE; },
         "EventFillBrush",
         {10, 10, 50, 10, 30, 40, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        c.setup();
        // Three points are set directly, as if clicked; every case expects word 0x8013.
        e->polygon = {{10, 10}, {50, 10}, {30, 40}};
        EXPECT_EQ(e->OnMouseDouble(0), 0x8013u);
        ASSERT_EQ(gHookCalls.size(), 1u) << Rows();
        EXPECT_EQ(gHookCalls[0].row, c.row);
        EXPECT_EQ(gHookCalls[0].args, c.args);
        EXPECT_TRUE(e->polygon.empty());
        // The next press is swallowed once.
        EXPECT_TRUE(m->doubleClick);
    }
}

TEST_F(ReleaseTest, ADoubleClickWithTheLassoDeselects) {
    MangaTool()->SetSelectLasso();
    // Even with two points collected, the lasso's double click deselects, records no polygon and
    // returns 0.
    e->polygon = {{10, 10}, {50, 10}};
    EXPECT_EQ(e->OnMouseDouble(0), 0u);
    ASSERT_EQ(gHookCalls.size(), 1u) << Rows();
    EXPECT_EQ(gHookCalls[0].row, "EventSelectDeselect");
    EXPECT_TRUE(e->polygon.empty());
}

TEST_F(ReleaseTest, ADoubleClickWithTheRotateToolResetsTheRotationAndHoldsRotationDrags) {
    MangaTool()->SetViewRot();
    // Sets a non-zero rotation so the reset can be seen.
    view->event->OnSetRot(0, 1.0, true);
    gNow = 5000;
    EXPECT_EQ(e->OnMouseDouble(0), 0x10u);
    EXPECT_EQ(view->info->Rot(), 0.0);
    // The reset time is read from the test clock.
    EXPECT_EQ(m->rotResetTime, 5000u);
    // A rotation drag right after it does nothing for 500 ms.
    Press(260, 120);
    gNow = 5499;
    // At 5499, 499 ms after the reset, the drag is held and the rotation stays 0.
    Move(160, 220);
    EXPECT_EQ(view->info->Rot(), 0.0);
    gNow = 5500;
    // At exactly 5500 the hold ends and the drag rotates the view.
    Move(60, 120);
    EXPECT_NE(view->info->Rot(), 0.0);
}

}  // namespace
}  // namespace neet::inputtest
