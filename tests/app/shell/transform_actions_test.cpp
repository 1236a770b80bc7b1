// Select > Transform and Mesh Transform from the menus and their keys: the
// floating transform begun with its strip, applied or cancelled, and the
// Select menu while it is open; the brush snap's ruler calls.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/common/panel_calls.h"
#include "app/docwindow/doc_window.h"
#include "app/shell/main_form.h"
#include "engine/commands/select_commands.h"
#include "engine/document/align.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/undo.h"
#include "engine/input/canvas.h"
#include "engine/input/event.h"
#include "engine/input/event_state.h"
#include "engine/view/floating/view_floating.h"
#include "engine/view/view.h"
#include "engine/view/view_draw.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/testing.h"
#include "platform/win/message_box.h"
#include "tests/app/shell/shell_fixture.h"

namespace {

constexpr int kW = 300, kH = 260;

class TransformActionTest : public ShellTest {
protected:
    // A 300 × 260 document whose layer holds a dark block at x 60 … 139,
    // y 40 … 89.
    TMDIChild* Page(neet::TLayerType kind = neet::LayerType32Bpp) {
        neet::CMangaEngine* core = NewDocument(kW, kH, kind);
        neet::CMangaLayer* layer = core->ActiveLayer();
        for (int y = 40; y < 90; ++y) {
            if (kind == neet::LayerType1Bpp)
                layer->image1.DrawXLine(60, 139, y, neet::TBpp1(1), 255);
            else
                layer->image32.DrawXLine(60, 139, y, neet::TBpp32(0xFF102030u), 255);
        }
        return Child();
    }
    static TMDIChild* Child() { return dynamic_cast<TMDIChild*>(MainForm->AC()); }
    static neet::CMangaViewFloating* Floating() { return Child()->DocCanvas()->View()->floating; }
    neet::CMangaUndo* Undo() { return Event()->Undo(); }
    std::vector<std::uint32_t> Pixels() {
        const neet::CMangaLayer* layer = Core()->ActiveLayer();
        std::vector<std::uint32_t> out;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) out.push_back(layer->image32.PixelGet(x, y).value);
        return out;
    }
    static void Run(const char* action) { ASSERT_TRUE(MainForm->FindAction(action)->Execute()) << action; }
};

// Each way a transform begun from the Select menu ends: the strip's Apply
// and Cancel, or the menu item again with the question answered Yes, No or
// Cancel. Applied: one "Layer Transform" step that undoes exactly; ended
// otherwise: the layer as it was, no step.
TEST_F(TransformActionTest, TheSelectMenuBeginsATransformAndEachEndingAppliesOrRestores) {
    enum TEnd { kApplyButton, kCancelButton, kAskYes, kAskNo, kAskCancel };
    const struct {
        const char* name;
        bool mesh;
        TEnd end;
        bool applied, stillOpen;
    } rows[] = {
        {"free, Apply", false, kApplyButton, true, false},
        {"free, Cancel", false, kCancelButton, false, false},
        {"free, the item again, Yes", false, kAskYes, true, false},
        {"free, the item again, No", false, kAskNo, false, false},
        {"free, the item again, Cancel", false, kAskCancel, false, true},
        {"mesh, Apply", true, kApplyButton, true, false},
        {"mesh, Cancel", true, kCancelButton, false, false},
        {"mesh, the item again, Yes", true, kAskYes, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        MainForm->MainConfig.TransformFilter = 0;
        MainForm->MainConfig.MeshFilter = 1;
        MainForm->MainConfig.TransformCenter = false;
        TMDIChild* child = Page();
        const std::vector<std::uint32_t> before = Pixels();
        vcl::TMenuItem* item = row.mesh ? MainForm->SelectMeshItem : MainForm->SelectTransformItem;
        vcl::TMenuItem* other = row.mesh ? MainForm->SelectTransformItem : MainForm->SelectMeshItem;

        MainForm->SelectItemClick(nullptr);
        ASSERT_TRUE(item->Enabled());
        item->Click();
        neet::CMangaViewFloating* fl = Floating();
        ASSERT_TRUE(fl->TransformMode());
        EXPECT_EQ(fl->TypeMesh(), row.mesh);
        EXPECT_EQ(child->PanelMesh->Visible(), row.mesh);
        EXPECT_EQ(child->PanelTransform->Visible(), !row.mesh);
        EXPECT_FALSE((row.mesh ? child->BitBtnOk2 : child->BitBtnOk)->Enabled());
        // The strip loads the settings; the preview draws with its filter.
        if (row.mesh) {
            EXPECT_EQ(child->ComboBoxFilter2->ItemIndex(), 1);
            EXPECT_EQ(child->ComboBoxMeshX->ItemIndex(), fl->meshColumns - 2);
            EXPECT_EQ(child->ComboBoxMeshY->ItemIndex(), fl->meshRows - 2);
            EXPECT_TRUE(child->ComboBoxMeshX->Enabled());
            EXPECT_EQ(child->DocCanvas()->View()->draw->samplingMode, 1);
        } else {
            EXPECT_EQ(child->ComboBoxFilter->ItemIndex(), 0);
            EXPECT_EQ(child->ComboBoxAnchor->ItemIndex(), 1);
            EXPECT_FALSE(fl->TransformCenter());
            EXPECT_EQ(child->DocCanvas()->View()->draw->samplingMode, 0);
        }
        // While it is open the menu offers only to apply it.
        MainForm->SelectItemClick(nullptr);
        EXPECT_EQ(item->Caption(), L"Apply Transform");
        EXPECT_TRUE(item->Enabled());
        EXPECT_EQ(other->Caption(), row.mesh ? L"&Transform" : L"Mes&h Transform");
        EXPECT_FALSE(other->Enabled());
        EXPECT_FALSE(MainForm->SelectAllItem->Enabled());

        if (row.mesh) {
            // As a drag on the canvas would, then its release.
            fl->Mesh(1, 1).x += 17.0;
            child->TransformReleased();
        } else {
            vcl::testing::Click(child->SpeedButtonRight);
        }
        ASSERT_TRUE((row.mesh ? child->BitBtnOk2 : child->BitBtnOk)->Enabled());
        switch (row.end) {
        case kApplyButton: vcl::testing::Click(row.mesh ? child->BitBtnOk2 : child->BitBtnOk); break;
        case kCancelButton: vcl::testing::Click(row.mesh ? child->BitBtnCancel2 : child->BitBtnCancel); break;
        case kAskYes:
        case kAskNo:
        case kAskCancel: {
            const int answer = row.end == kAskYes ? win::IDYES : row.end == kAskNo ? win::IDNO : win::IDCANCEL;
            vcl::testing::ExpectBox(L"Apply Transform?", answer);
            item->Click();
            break;
        }
        }
        EXPECT_EQ(child->TransformMode(), row.stillOpen);
        EXPECT_EQ(child->PanelTransform->Visible(), row.stillOpen && !row.mesh);
        EXPECT_EQ(child->PanelMesh->Visible(), row.stillOpen && row.mesh);
        if (row.stillOpen) child->CancelTransform();
        if (row.applied) {
            EXPECT_EQ(LastLabel(), "Layer Transform");
            EXPECT_NE(Pixels(), before);
            MainForm->ActionEditUndo->Execute();
        } else {
            EXPECT_EQ(LastLabel(), "");
        }
        EXPECT_EQ(Pixels(), before);
        // Ended, the menu begins again.
        MainForm->SelectItemClick(nullptr);
        EXPECT_EQ(MainForm->SelectTransformItem->Caption(), L"&Transform");
        EXPECT_EQ(MainForm->SelectMeshItem->Caption(), L"Mes&h Transform");
        EXPECT_TRUE(item->Enabled());
    }
}

// Ctrl+T and Ctrl+Shift+T reach the two items, so they obey the Select
// menu: a hidden, locked or empty layer begins nothing. A 1-bit layer's
// strip offers no filter choice.
TEST_F(TransformActionTest, TheKeysBeginOnlyWhatTheMenuAllows) {
    const struct {
        const char* name;
        neet::TLayerType kind;
        std::function<void(neet::CMangaLayer*)> setup;
        bool shift;
        bool begins;
    } rows[] = {
        {"Ctrl+T", neet::LayerType32Bpp, nullptr, false, true},
        {"Ctrl+Shift+T", neet::LayerType32Bpp, nullptr, true, true},
        {"1-bit", neet::LayerType1Bpp, nullptr, false, true},
        {"hidden", neet::LayerType32Bpp, [](neet::CMangaLayer* l) { l->SetVisible(false); }, false, false},
        {"locked", neet::LayerType32Bpp, [](neet::CMangaLayer* l) { l->SetLocked(true); }, true, false},
        {"empty", neet::LayerType32Bpp, [](neet::CMangaLayer* l) { l->image32.Clear(); }, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        TMDIChild* child = Page(row.kind);
        if (row.setup) row.setup(Core()->ActiveLayer());
        vcl::testing::Activate(*MainForm);
        const vcl::TShiftState shift = row.shift ? vcl::TShiftState(vcl::ssCtrl | vcl::ssShift)
                                                 : vcl::TShiftState(vcl::ssCtrl);
        vcl::testing::Key('T', shift);
        EXPECT_EQ(child->TransformMode(), row.begins);
        EXPECT_EQ(child->PanelTransform->Visible(), row.begins && !row.shift);
        EXPECT_EQ(child->PanelMesh->Visible(), row.begins && row.shift);
        if (!row.begins) continue;
        EXPECT_EQ(Floating()->TypeMesh(), row.shift);
        EXPECT_EQ((row.shift ? child->ComboBoxFilter2 : child->ComboBoxFilter)->Enabled(),
                  row.kind != neet::LayerType1Bpp);
        // The same key again ends it: an untouched rotation without a
        // question, a mesh (which always counts as changed) asks, and No
        // puts the layer back.
        if (row.shift) vcl::testing::ExpectBox(L"Apply Transform?", win::IDNO);
        vcl::testing::Key('T', shift);
        EXPECT_FALSE(child->TransformMode());
        EXPECT_FALSE(child->PanelTransform->Visible());
        EXPECT_FALSE(child->PanelMesh->Visible());
        EXPECT_EQ(LastLabel(), "");
    }
}

// With a selection only its pixels float: a flip mirrors them inside the
// lifted rectangle and leaves the rest of the layer alone.
TEST_F(TransformActionTest, ASelectionIsTransformedAlone) {
    TMDIChild* child = Page();
    neet::EventSelectRect(Event(), 40, 30, 60, 70, 0, 0, neet::kSelectNew);
    const std::vector<std::uint32_t> before = Pixels();
    Run("ActionSelectTransform");
    ASSERT_TRUE(child->TransformMode());
    vcl::testing::Click(child->SpeedButtonFlip);
    vcl::testing::Click(child->BitBtnOk);
    ASSERT_EQ(LastLabel(), "Layer Transform");
    const std::vector<std::uint32_t> after = Pixels();
    const neet::CMangaLayer* layer = Core()->ActiveLayer();
    // Outside the selection nothing moved.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            if (x >= 40 && x < 100 && y >= 30 && y < 100) continue;
            ASSERT_EQ(after[static_cast<size_t>(y) * kW + x], before[static_cast<size_t>(y) * kW + x]) << x << "," << y;
        }
    // Inside, the clear left part and the dark right part changed places.
    EXPECT_EQ(before[60 * kW + 42] >> 24, 0u);
    EXPECT_EQ(layer->image32.PixelGet(42, 60).value >> 24, 0xFFu);
    EXPECT_EQ(layer->image32.PixelGet(97, 60).value >> 24, 0u);
    MainForm->ActionEditUndo->Execute();
    EXPECT_EQ(Pixels(), before);
}

// DoTransform refuses without a window and while the document is busy; a
// part that still floats from a move leaves nothing to lift, so no strip
// shows for a transform that did not begin.
TEST_F(TransformActionTest, NothingBeginsWhenTheWindowCannotTakeATransform) {
    MainForm->DoTransform(0);  // no window: nothing to do
    const struct {
        const char* name;
        std::function<void()> setup, undo;
    } rows[] = {
        {"busy document", [this] { Core()->busy = true; }, [this] { Core()->busy = false; }},
        {"a moved part floats", [] { Floating()->BeginMovePart(true, false); }, [] { Floating()->CancelMovePart(); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        TMDIChild* child = Page();
        row.setup();
        MainForm->DoTransform(0);
        MainForm->DoTransform(1);
        EXPECT_FALSE(child->TransformMode());
        EXPECT_FALSE(child->PanelTransform->Visible());
        EXPECT_FALSE(child->PanelMesh->Visible());
        row.undo();
    }
}

// The brush snap's off and parallel go through the window's ruler: parallel
// starts placing the direction from where the pointer last was over the
// canvas (not the press), a second choice ends the placing; without a
// window only the kind is set. Snap > Off takes the same road.
TEST_F(TransformActionTest, OffAndParallelGoThroughTheWindowsRuler) {
    const struct {
        const char* name;
        bool window;
        std::function<void()> choose;
        bool settingBefore;
        int brushAfter;
        bool settingAfter;
        bool rulerCalled;  // the window's ruler refreshed the snap window's view
    } rows[] = {
        {"parallel", true, [] { MainForm->DoSnapBrush(1); }, false, neet::AlignBrushParallel, true, true},
        {"parallel while placing", true, [] { MainForm->DoSnapBrush(1); }, true, neet::AlignBrushParallel, false,
         false},
        {"parallel without a window", false, [] { MainForm->DoSnapBrush(1); }, false, neet::AlignBrushParallel, false,
         false},
        {"off", true, [] { MainForm->DoSnapBrush(0); }, true, neet::AlignBrushOff, false, true},
        {"off without a window", false, [] { MainForm->DoSnapBrush(0); }, true, neet::AlignBrushOff, true, false},
        {"Snap > Off", true, [] { MainForm->FindAction("ActionSnapOff")->Execute(); }, true, neet::AlignBrushOff, false,
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        int views = 0;
        PanelCalls().FormAlign_UpdateView = [&views] { ++views; };
        neet::CMangaAlign* align = neet::AM()->Align();
        neet::CMangaEventMouse* mouse = nullptr;
        if (row.window) {
            TMDIChild* child = Page();
            // A click at one place, then the pointer moves on to another.
            vcl::testing::MouseDown(child, vcl::mbLeft, 20, 30);
            vcl::testing::MouseUp(child, vcl::mbLeft, 20, 30);
            vcl::testing::MouseMove(child, 150, 120);
            mouse = Event()->Mouse();
            ASSERT_NE(static_cast<int>(mouse->curImageX), static_cast<int>(mouse->downImageX));
            views = 0;
        }
        align->SetBrush(neet::AlignBrushParallel);
        align->SetShape(neet::AlignShapeGrid);
        align->setting = row.settingBefore;
        align->rulerX = align->rulerY = -1;
        row.choose();
        EXPECT_EQ(align->Brush(), row.brushAfter);
        EXPECT_EQ(align->setting, row.settingAfter);
        EXPECT_EQ(views > 0, row.rulerCalled);
        if (row.rulerCalled && row.brushAfter == neet::AlignBrushParallel) {
            EXPECT_EQ(align->rulerX, static_cast<int>(mouse->curImageX));
            EXPECT_EQ(align->rulerY, static_cast<int>(mouse->curImageY));
        }
        if (std::string(row.name) == "Snap > Off") {
            EXPECT_EQ(align->Shape(), neet::AlignShapeOff);
        }
        align->setting = false;
    }
}

}  // namespace
