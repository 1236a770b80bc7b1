/*
 * Checks the document window's right- and middle-click menus. It tests which of the brush, shape
 * and division menus a click opens and how their captions, ticks and enables follow the snap
 * state. It also checks what the items do to the shared `CMangaAlign` and the snap window's
 * refresh hooks, and how panel-frame division turns into undo steps. The fake clock `gNow` stands
 * in for the engine's tick source, so `Click`'s ms argument is the exact time between press and
 * release. `SetUp` turns every snap off and `TearDown` does so again, so the tests do not depend
 * on their order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/common/panel_calls.h"
#include "app/docwindow/doc_window.h"
#include "app/messages/child_messages.h"
#include "engine/base/message.h"
#include "engine/base/system.h"
#include "engine/base/tool_state.h"
#include "engine/document/align.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/undo.h"
#include "engine/document/vector_object.h"
#include "engine/input/canvas.h"
#include "engine/input/control.h"
#include "engine/input/event.h"
#include "engine/input/manager.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/testing.h"
#include "tests/app/docwindow/doc_window_fixture.h"

namespace {

// Fake time, moved only by `Click`.
std::uint64_t gNow = 0;
std::uint64_t Now() { return gNow; }

class PopupTest : public DocWindowTest {
protected:
    void SetUp() override {
        DocWindowTest::SetUp();
        neet::detail::gTickSource = &Now;
        // Starts at a fixed value so every press time is known.
        gNow = 100000;
        ASSERT_TRUE(MainForm->OpenProject(WhitePng("p.png", 300, 260), false, false));
        child_ = Child(0);
        align_ = neet::AM()->Align();
        // Snap off, no curve guide being set and both editor flags off: each test starts from this
        // state.
        align_->SetBrush(neet::AlignBrushOff);
        align_->SetShape(neet::AlignShapeOff);
        align_->setting = false;
        align_->editorFlagA = false;
        align_->editorFlagB = false;
    }
    void TearDown() override {
        neet::detail::gTickSource = nullptr;
        // The snap state belongs to the shared engine, so it is turned off again for later tests.
        align_->setting = false;
        align_->SetBrush(neet::AlignBrushOff);
        align_->SetShape(neet::AlignShapeOff);
        DocWindowTest::TearDown();
    }
    neet::CMangaEvent* Ev() { return child_->DocCanvas()->Event(); }
    neet::CMangaTool* Tool() { return Ev()->Tool(); }
    // A press at (x0, y0), a release at (x1, y1) ms later.
    void Click(vcl::TMouseButton button, int x0, int y0, int x1, int y1, int ms) {
        // The release position may differ from the press, which gives the rows their dx/dy
        // movement.
        vcl::testing::MouseDown(child_, button, x0, y0);
        gNow += ms;
        vcl::testing::MouseUp(child_, button, x1, y1);
    }
    // A vector layer holding a panel frame over the whole canvas, active.
    void FrameLayer() {
        // Builds the layer by hand: a vector layer the size of the 300×260 image, made current in
        // both lists and the only one selected, with one frame covering the whole canvas, so any
        // click lands on a frame.
        neet::CMangaEngine* doc = child_->DocCanvas()->Core();
        neet::CMangaLayer* l = doc->layers.add(nullptr);
        l->document = doc;
        l->kind = neet::LayerTypeVector;
        l->Initialize(300, 260);
        l->ResizeThumb();
        // The id is offset by the layer count, so layers added in later rows get different ids.
        l->id = 1000 + doc->layers.Count();
        const int i = doc->layers.Count() - 1;
        doc->layers.entries.SetCurrent(i);
        doc->layers.marks.SetCurrent(i);
        doc->layers.ClearSelected();
        doc->layers.SetSelected(i, true);
        neet::CMangaVector* v = l->objects.add(static_cast<int*>(nullptr));
        v->SetParent(doc);
        v->SetFrameRect(0, 0, 300, 260, 1);
    }
    TMDIChild* child_ = nullptr;
    neet::CMangaAlign* align_ = nullptr;
};

// Which menu a click opens, by button, movement, time, key, tool and mode.
TEST_F(PopupTest, WhichMenuOpens) {
    // The values index `menus` below, with `kNone` at the null slot.
    enum Menu { kNone, kBrush, kShape, kDiv };
    const struct {
        const char* name;
        vcl::TMouseButton button;
        int dx, dy, ms;
        void (*tool)(neet::CMangaTool*);
        int shape;  // the brush's drawing mode
        bool curveSetting;
        Menu menu;
    } rows[] = {
        {"right, brush", vcl::mbRight, 0, 0, 500, [](neet::CMangaTool* t) { t->SetBrushPen(); }, 0, false, kBrush},
        {"right moved 1 px", vcl::mbRight, 1, 0, 10, [](neet::CMangaTool* t) { t->SetBrushPen(); }, 0, false, kNone},
        {"middle 9 px 299 ms", vcl::mbMiddle, 9, -9, 299, [](neet::CMangaTool* t) { t->SetBrushPen(); }, 0, false,
         kBrush},
        {"middle 298 ms", vcl::mbMiddle, 0, 0, 298, [](neet::CMangaTool* t) { t->SetBrushPen(); }, 0, false, kBrush},
        {"middle 300 ms", vcl::mbMiddle, 0, 0, 300, [](neet::CMangaTool* t) { t->SetBrushPen(); }, 0, false, kNone},
        {"middle 10 px", vcl::mbMiddle, 10, 0, 10, [](neet::CMangaTool* t) { t->SetBrushPen(); }, 0, false, kNone},
        {"left", vcl::mbLeft, 0, 0, 10, [](neet::CMangaTool* t) { t->SetMove(); }, 0, false, kNone},
        {"brush polyline", vcl::mbRight, 0, 0, 10, [](neet::CMangaTool* t) { t->SetBrushPen(); }, 2, false, kNone},
        {"brush polygon", vcl::mbRight, 0, 0, 10, [](neet::CMangaTool* t) { t->SetBrushPen(); }, 3, false, kNone},
        {"brush curve", vcl::mbRight, 0, 0, 10, [](neet::CMangaTool* t) { t->SetBrushPen(); }, 6, false, kNone},
        {"brush line", vcl::mbRight, 0, 0, 10, [](neet::CMangaTool* t) { t->SetBrushPen(); }, 1, false, kBrush},
        {"curve guide being set", vcl::mbRight, 0, 0, 10, [](neet::CMangaTool* t) { t->SetBrushPen(); }, 0, true,
         kNone},
        {"select", vcl::mbRight, 0, 0, 10, [](neet::CMangaTool* t) { t->SetSelectRect(); }, 0, false, kShape},
        {"select polygon", vcl::mbRight, 0, 0, 10, [](neet::CMangaTool* t) { t->SetSelectPolygon(); }, 0, false, kNone},
        {"fill polygon", vcl::mbRight, 0, 0, 10, [](neet::CMangaTool* t) { t->SetFillPolygon(); }, 0, false, kNone},
        {"fill line", vcl::mbRight, 0, 0, 10, [](neet::CMangaTool* t) { t->SetFillLine(); }, 0, false, kNone},
        {"fill frame", vcl::mbRight, 0, 0, 10, [](neet::CMangaTool* t) { t->SetFillFrame(); }, 0, false, kNone},
        {"move", vcl::mbRight, 0, 0, 10, [](neet::CMangaTool* t) { t->SetMove(); }, 0, false, kDiv},
        {"view", vcl::mbRight, 0, 0, 10, [](neet::CMangaTool* t) { t->SetViewMove(); }, 0, false, kNone},
    };
    // The middle rows put the limits at under 10 px and under 300 ms: 9 px at 299 ms and 298 ms
    // open the menu, while 10 px or 300 ms do not. A right click opens at 500 ms but not after
    // moving 1 px.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.tool(Tool());
        // Brush shapes 2, 3 and 6 open nothing, while 0 and 1 open the brush menu.
        Ev()->Control()->brushShape = row.shape;
        align_->SetBrush(row.curveSetting ? neet::AlignBrushCurve : neet::AlignBrushOff);
        align_->setting = row.curveSetting;
        vcl::TPopupMenu* menus[] = {nullptr, child_->PopupMenuBrush, child_->PopupMenuShape, child_->PopupMenuDiv};
        // An expectation is set only when a menu should open; the null item means none of its
        // items is chosen.
        if (row.menu != kNone) vcl::testing::ExpectPopup(menus[row.menu], nullptr);
        Click(row.button, 60, 50, 60 + row.dx, 50 + row.dy, row.ms);
        // Each row's expectations end here so they do not carry into the next row.
        vcl::testing::TearDown();
        align_->setting = false;
        Ev()->Control()->brushShape = 0;
    }
}

// A key held keeps every menu shut.
TEST_F(PopupTest, AKeyHeldOpensNoMenu) {
    Tool()->SetMove();
    vcl::testing::ExpectPopup(child_->PopupMenuDiv, nullptr);
    Click(vcl::mbRight, 60, 50, 60, 50, 10);
    // With a key down, `DoPopup` runs without any popup expected; after the key goes up the same
    // call must open the division menu.
    Ev()->OnKeyDown(child_->Handle(), 'A');
    child_->DoPopup(vcl::mbRight, 60, 50);
    Ev()->OnKeyUp(child_->Handle(), 'A');
    vcl::testing::ExpectPopup(child_->PopupMenuDiv, nullptr);
    child_->DoPopup(vcl::mbRight, 60, 50);
}

// Captions come from the window's texts at every opening, in the user's
// language; ticks and enables follow the snap state.
TEST_F(PopupTest, CaptionsTicksAndEnables) {
    Tool()->SetBrushPen();
    for (const int locale : {0, 1, 2}) {
        neet::SetSLocale(locale);
        // Item i is ticked only when i equals the mode, so the modes follow the list order: 1 is
        // parallel, 4 radial, 5 circle and 6 curve.
        for (const int mode : {0, 1, 4, 5, 6}) {
            SCOPED_TRACE(std::to_string(locale) + " mode " + std::to_string(mode));
            align_->SetBrush(static_cast<neet::TMangaAlignBrush>(mode));
            // The curve editor flag is on only in curve mode; `editorFlagA` on must tick "fix
            // length".
            align_->editorFlagB = mode == 6;
            align_->editorFlagA = true;
            vcl::testing::ExpectPopup(child_->PopupMenuBrush, nullptr);
            Click(vcl::mbRight, 60, 50, 60, 50, 10);
            std::vector<vcl::TMenuItem*> modes = {child_->ItemSnapNone,  child_->ItemSnapPara, child_->ItemSnapXY,
                                                  child_->ItemSnapFour,  child_->ItemSnapRad,  child_->ItemSnapCircle,
                                                  child_->ItemSnapCurve, child_->ItemSnap3D};
            for (int i = 0; i < 8; ++i) {
                // Captions are the window's texts 10 to 17 in list order, read in the current
                // locale.
                EXPECT_EQ(modes[i]->Caption(), ChildStr(10 + i));
                EXPECT_EQ(modes[i]->Checked(), i == mode) << i;
            }
            EXPECT_EQ(child_->ItemSnapCenter->Caption(), ChildStr(19));
            EXPECT_EQ(child_->KomaDivItem2->Caption(), ChildStr(29));
            // The centre item is enabled only for the radial and circle modes, "way" only for
            // parallel and the curve centre items only for curve.
            EXPECT_EQ(child_->ItemSnapCenter->Enabled(), mode == 4 || mode == 5);
            EXPECT_EQ(child_->ItemSnapWay->Enabled(), mode == 1);
            EXPECT_EQ(child_->ItemCurveSnapCenter->Enabled(), mode == 6);
            EXPECT_EQ(child_->ItemCurveSnapCenterEnd->Enabled(), mode == 6);
            EXPECT_TRUE(child_->ItemCurveSnapFixed->Checked());
            // Off a panel frame the division items are off, the menu opens.
            EXPECT_FALSE(child_->RowDivItem2->Enabled());
            EXPECT_FALSE(child_->KomaDivItem2->Enabled());
        }
    }
    // Locale 1 gives the English captions, which are checked word for word.
    neet::SetSLocale(1);
    vcl::testing::ExpectPopup(child_->PopupMenuBrush, nullptr);
    Click(vcl::mbRight, 60, 50, 60, 50, 10);
    EXPECT_EQ(child_->ItemSnapNone->Caption(), L"Snap Off");
    EXPECT_EQ(child_->ItemCurveSnapFixed->Caption(), L"Fix Length of Curve Snap");
    Tool()->SetSelectRect();
    align_->SetShape(neet::AlignShapeRulerMm);
    vcl::testing::ExpectPopup(child_->PopupMenuShape, nullptr);
    Click(vcl::mbRight, 60, 50, 60, 50, 10);
    EXPECT_EQ(child_->ItemShapeRuler->Caption(), L"Ruler Snap (cm)");
    // The millimetre ruler shape ticks the second ruler item and leaves "none" unticked.
    EXPECT_TRUE(child_->ItemShapeRuler2->Checked());
    EXPECT_FALSE(child_->ItemShapeNone->Checked());
}

// What the items do to the shared snap state and the snap window.
TEST_F(PopupTest, ItemEffects) {
    int controls = 0, views = 0;
    PanelCalls().FormAlign_UpdateControl = [&] { ++controls; };
    PanelCalls().FormAlign_UpdateView = [&] { ++views; };
    Tool()->SetBrushPen();
    const struct {
        // A pointer to a member, so each row names which of the child's items the popup picks.
        vcl::TMenuItem* TMDIChild::*item;
        neet::TMangaAlignBrush mode;
        int controls, views;
    } modes[] = {
        {&TMDIChild::ItemSnapPara, neet::AlignBrushParallel, 0, 1},
        {&TMDIChild::ItemSnapRad, neet::AlignBrushRadial, 1, 0},
        {&TMDIChild::ItemSnapCurve, neet::AlignBrushCurve, 1, 0},
        {&TMDIChild::ItemSnapNone, neet::AlignBrushOff, 1, 0},
    };
    // Parallel refreshes the snap window's view once, while radial, curve and off each refresh its
    // controls once instead.
    for (const auto& row : modes) {
        controls = views = 0;
        vcl::testing::ExpectPopup(child_->PopupMenuBrush, child_->*row.item);
        Click(vcl::mbRight, 60, 50, 60, 50, 10);
        EXPECT_EQ(align_->Brush(), row.mode);
        EXPECT_EQ(controls, row.controls);
        EXPECT_EQ(views, row.views);
    }
    // The centre is the press's image point, truncated.
    Ev()->Mouse()->downImageX = 10.7;
    Ev()->Mouse()->downImageY = 20.2;
    child_->ItemSnapCenterClick(nullptr);
    EXPECT_EQ(align_->centerX, 10);
    EXPECT_EQ(align_->centerY, 20);
    child_->ItemCurveSnapCenterClick(nullptr);
    EXPECT_TRUE(align_->editorFlagB);
    EXPECT_DOUBLE_EQ(align_->editorPointX, 10.7);
    child_->ItemCurveSnapCenterEndClick(nullptr);
    EXPECT_FALSE(align_->editorFlagB);
    // Each click flips `editorFlagA`; it starts false from `SetUp`, so three clicks leave it true.
    child_->ItemCurveSnapFixedClick(nullptr);
    child_->ItemCurveSnapFixedClick(nullptr);
    child_->ItemCurveSnapFixedClick(nullptr);
    EXPECT_TRUE(align_->editorFlagA);
    // "Way" switches to parallel, starts setting and places the ruler at the truncated press
    // point.
    child_->ItemSnapWayClick(nullptr);
    EXPECT_EQ(align_->Brush(), neet::AlignBrushParallel);
    EXPECT_TRUE(align_->setting);
    EXPECT_EQ(align_->rulerX, 10);
    EXPECT_EQ(align_->rulerY, 20);
    // Cleared so the radial item runs without a guide being set.
    align_->setting = false;
    child_->ItemSnapRadSetClick(nullptr);
    EXPECT_EQ(align_->Brush(), neet::AlignBrushRadial);

    controls = 0;
    Tool()->SetSelectRect();
    // Choosing the grid item sets the grid shape and refreshes the controls once.
    vcl::testing::ExpectPopup(child_->PopupMenuShape, child_->ItemShapeGrid);
    Click(vcl::mbRight, 60, 50, 60, 50, 10);
    EXPECT_EQ(align_->Shape(), neet::AlignShapeGrid);
    EXPECT_EQ(controls, 1);
}

// On a panel frame the division items are on, and each menu's row cut is
// one "Div Frame" step.
TEST_F(PopupTest, ADivisionFromEachMenuIsOneStep) {
    const struct {
        void (*tool)(neet::CMangaTool*);
        vcl::TMenuItem* TMDIChild::*item;
    } rows[] = {
        {[](neet::CMangaTool* t) { t->SetBrushPen(); }, &TMDIChild::RowDivItem2},
        {[](neet::CMangaTool* t) { t->SetSelectRect(); }, &TMDIChild::ColumnDivItem},
        {[](neet::CMangaTool* t) { t->SetMove(); }, &TMDIChild::RowDivItem3},
    };
    // Checked after every row: the newest step must be the row's division.
    neet::CMangaUndo* undo = Ev()->Undo();
    // The centre of the canvas lies on the frame that `FrameLayer` adds.
    const int x = child_->CanvasWidth() / 2, y = child_->CanvasHeight() / 2;
    for (const auto& row : rows) {
        // Each row adds a new frame layer, so each division works on a fresh frame.
        FrameLayer();
        row.tool(Tool());
        const int objects = child_->DocCanvas()->Core()->ActiveLayer()->objects.Count();
        // The item decides which menu is expected: brush for the row cut, shape for the column cut
        // and division for the move tool.
        vcl::testing::ExpectPopup(row.item == &TMDIChild::RowDivItem2     ? child_->PopupMenuBrush
                                  : row.item == &TMDIChild::ColumnDivItem ? child_->PopupMenuShape
                                                                          : child_->PopupMenuDiv,
                                  child_->*row.item);
        Click(vcl::mbRight, x, y, x, y, 10);
        EXPECT_TRUE((child_->*row.item)->Enabled());
        // Each cut leaves one more object on the active layer and is one undo step.
        EXPECT_EQ(child_->DocCanvas()->Core()->ActiveLayer()->objects.Count(), objects + 1);
        ASSERT_TRUE(undo->CanUndo());
        EXPECT_EQ(undo->NextUndo()->label, "Div Frame");
    }
}

// The gap texts of the division dialog: a horizontal text that is not an
// integer makes both gaps 0.
TEST(FrameDivisionGaps, TextsToGaps) {
    const struct {
        const wchar_t *x, *y;
        int gx, gy;
    } rows[] = {{L"3", L"4", 3, 4}, {L"x", L"5", 0, 0}, {L"2", L"y", 2, 0}, {L"", L"5", 0, 0}, {L"7", L"-1", 7, -1}};
    for (const auto& r : rows) {
        // Set to -9 first, so a row that expects 0 shows that the function wrote that gap.
        int gx = -9, gy = -9;
        FrameDivisionGaps(r.x, r.y, gx, gy);
        EXPECT_EQ(gx, r.gx) << r.x;
        EXPECT_EQ(gy, r.gy) << r.y;
    }
}

// Without the dialog, a grid division does nothing.
TEST_F(PopupTest, AGridDivisionWithoutTheDialogDoesNothing) {
    FrameLayer();
    // With no dialog, the division adds no undo step.
    gFrameDivisionDialog = nullptr;
    child_->DivFrameRectN();
    EXPECT_FALSE(Ev()->Undo()->CanUndo());
    // A 2×2 choice whose gaps come out 0 and 0, by the `TextsToGaps` rule for "x".
    gFrameDivisionDialog = [](TFrameDivisionChoice& c) {
        c.rows = 2;
        c.columns = 2;
        c.gapX = L"x";
        c.gapY = L"5";
        c.unit = 1;
        return true;
    };
    // The press point picks the frame to divide; (20, 20) lies inside the full-canvas frame.
    Ev()->Mouse()->downImageX = 20;
    Ev()->Mouse()->downImageY = 20;
    child_->DivFrameRectN();
    // Cleared right away so no later test sees this dialog.
    gFrameDivisionDialog = nullptr;
    // The 2×2 grid leaves four objects on the layer, which held one frame before.
    EXPECT_EQ(child_->DocCanvas()->Core()->ActiveLayer()->objects.Count(), 4);
}

}  // namespace
