/*
 * Drives the main form's menu handlers and actions against real documents made through the shell
 * fixture, then checks which items are enabled, ticked or captioned and what the engine, settings
 * and config become. Most tests are tables: each row gives a setup and the expected flags, and
 * rows that need a clean start call TearDown and SetUp so every row begins with a fresh form and
 * no document. Each check first calls the menu's click handler, which sets its items' state, and
 * only then reads the items. Callbacks in PanelCalls() are replaced with lambdas that record calls
 * or supply answers, while ExpectModal and ExpectBox script the dialogs and message boxes a
 * command opens.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/docwindow/doc_window.h"
#include "app/panels/layer_merge_form.h"
#include "app/project/progress_form.h"
#include "app/shell/form_last.h"
#include "app/shell/main_form.h"
#include "app/shell/menu_actions.h"
#include "app/shell/stand_ins.h"
#include "engine/base/config_file.h"
#include "engine/base/message.h"
#include "engine/base/text.h"
#include "engine/base/tool_state.h"
#include "engine/base/utility.h"
#include "engine/commands/select_commands.h"
#include "engine/document/align.h"
#include "engine/document/color_management.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/select.h"
#include "engine/document/system_settings.h"
#include "engine/input/canvas.h"
#include "engine/input/control.h"
#include "engine/input/manager.h"
#include "engine/view/view.h"
#include "engine/view/view_filter.h"
#include "engine/view/view_info.h"
#include "platform/vcl/testing.h"
#include "platform/win/message_box.h"
#include "tests/app/shell/shell_fixture.h"
#include "tests/support/test_support.h"

namespace {

using MenuStateTest = ShellTest;

// RemoveKakko keeps every string unchanged unless it holds a parenthesised ampersand group, which
// it cuts out wherever that group sits.
TEST(RemoveKakko, DropsOnlyAThreeCharacterAcceleratorGroup) {
    struct Row {
        std::wstring in, out;
    };
    // The first row loses "(&L)" from the middle and keeps the trailing dots. Plain parentheses
    // stay. A string that is only the group becomes empty. "a)b(&c" has no closing parenthesis
    // after the ampersand, so it is left whole.
    const Row rows[] = {
        {L"レベル補正(&L)...", L"レベル補正..."},
        {L"Levels...", L"Levels..."},
        {L"Blur (radius)", L"Blur (radius)"},
        {L"(&G)", L""},
        {L"a)b(&c", L"a)b(&c"},
    };
    // Each row is checked on its own, so a failing row prints both the input and the expected
    // output.
    for (const Row& row : rows) EXPECT_EQ(RemoveKakko(row.in), row.out);
}

// What each menu allows with the document in a given state.
TEST_F(MenuStateTest, TheEditAndSelectMenusFollowTheDocumentAndTheSelection) {
    // One flag per checked item; deselect covers both Deselect and Inverse, which the rows expect
    // to be enabled or disabled together.
    struct Row {
        const char* name;
        std::function<void(MenuStateTest&)> setup;
        bool crop, merge, cut, deselect, minimumRect, border;
    };
    // With no window, or one layer and no selection, every flag is false, so the rows show each
    // item waiting for a document and a selection.
    const Row rows[] = {
        {"no window", [](MenuStateTest&) {}, false, false, false, false, false, false},
        {"one layer, nothing selected", [](MenuStateTest& t) { t.NewDocument(300, 200, neet::LayerType32Bpp); }, false,
         false, false, false, false, false},
        // Select All leaves only flat tiles: it still crops, cuts and deselects.
        {"select all",
         [](MenuStateTest& t) {
             t.NewDocument(300, 200, neet::LayerType32Bpp);
             neet::EventSelectAll(t.Event());
         },
         true, false, true, true, false, true},
        {"an ellipse",
         [](MenuStateTest& t) {
             // The ellipse row is the only one where the minimum-rectangle item opens, so that
             // item needs a selection that is not a flat select-all.
             t.NewDocument(300, 200, neet::LayerType8Bpp);
             neet::EventSelectEllipse(t.Event(), 10, 10, 40, 30, 0, 0, neet::kSelectNew);
         },
         true, false, true, true, true, true},
        {"two layers",
         [](MenuStateTest& t) {
             // A second layer enables Merge only; with nothing selected, crop, cut and the select
             // items stay off.
             neet::CMangaEngine* core = t.NewDocument(300, 200, neet::LayerType32Bpp);
             int index = 0;
             // AddLayer32 reports the new layer's index through the pointer; the value is not used
             // here.
             core->AddLayer32(&index, false, false);
         },
         false, true, false, false, false, false},
    };
    for (const Row& row : rows) {
        // Resetting the fixture before each row keeps one row's document and selection from
        // leaking into the next.
        TearDown();
        SetUp();
        row.setup(*this);
        // Both handlers run because the checked items live in two menus; each takes a null sender.
        MainForm->EditItemClick(nullptr);
        MainForm->SelectItemClick(nullptr);
        EXPECT_EQ(MainForm->EditCropItem->Enabled(), row.crop) << row.name;
        EXPECT_EQ(MainForm->EditLayerMergeItem->Enabled(), row.merge) << row.name;
        EXPECT_EQ(MainForm->EditCutItem->Enabled(), row.cut) << row.name;
        EXPECT_EQ(MainForm->SelectClearItem->Enabled(), row.deselect) << row.name;
        EXPECT_EQ(MainForm->SelectInverseItem->Enabled(), row.deselect) << row.name;
        EXPECT_EQ(MainForm->SelectRectItem->Enabled(), row.minimumRect) << row.name;
        EXPECT_EQ(MainForm->SelectBorderItem->Enabled(), row.border) << row.name;
        // The displays are always there to switch.
        EXPECT_TRUE(MainForm->SelectAntsItem->Enabled()) << row.name;
    }
}

TEST_F(MenuStateTest, TheFilterMenuFollowsTheLayerKindAndNamesTheLastFilter) {
    // kind picks the first layer's type; rectangle adds a rectangular selection; twoSelected adds
    // a second layer and marks both selected.
    struct Row {
        const char* name;
        neet::TLayerType kind;
        bool rectangle, twoSelected;
        bool gauss, noise, hue, channelOp;
    };
    const Row rows[] = {
        {"32-bit", neet::LayerType32Bpp, false, false, true, true, true, true},
        {"32-bit with an outline", neet::LayerType32Bpp, true, false, true, true, true, false},
        {"8-bit", neet::LayerType8Bpp, false, false, true, true, false, false},
        {"1-bit", neet::LayerType1Bpp, false, false, false, true, false, false},
        {"two layers selected", neet::LayerType32Bpp, false, true, false, false, false, false},
    };
    for (const Row& row : rows) {
        TearDown();
        SetUp();
        neet::CMangaEngine* core = NewDocument(200, 200, row.kind);
        if (row.rectangle) neet::EventSelectRect(Event(), 10, 10, 40, 30, 0, 0, neet::kSelectNew);
        if (row.twoSelected) {
            int index = 0;
            core->AddLayer32(&index, false, false);
            // Marking both layers selected is what disables all four filters; the layer kind alone
            // would allow them.
            core->layers.SetSelected(0, true);
            core->layers.SetSelected(1, true);
        }
        // Id 12 is the one the Gaussian blur action records, as the cancelled-dialog test shows,
        // so Last Filter is captioned after that filter.
        MainForm->LastFilter = 12;
        MainForm->FilterItemClick(nullptr);
        EXPECT_EQ(MainForm->FilterBlurGaussItem->Enabled(), row.gauss) << row.name;
        EXPECT_EQ(MainForm->FilterPixelNoiseItem->Enabled(), row.noise) << row.name;
        EXPECT_EQ(MainForm->FilterColorHSVItem->Enabled(), row.hue) << row.name;
        EXPECT_EQ(MainForm->FilterColorARGBItem->Enabled(), row.channelOp) << row.name;
        // Last Filter is enabled exactly when Gaussian blur is, so the retry item follows whether
        // the remembered filter could run.
        EXPECT_EQ(MainForm->FilterRetryItem->Enabled(), row.gauss) << row.name;
        // Two selected layers end the handler before the item is named.
        if (!row.twoSelected) {
            EXPECT_EQ(MainForm->FilterRetryItem->Caption(), L"Gaussian Blur...") << row.name;
        }
        EXPECT_TRUE(MainForm->FilterDrawItem->Enabled()) << row.name;
    }
}

TEST_F(MenuStateTest, ToolActionsSwitchTheToolAndTheToolMenuTicksIt) {
    NewDocument(100, 100, neet::LayerType32Bpp);
    // ToolRows pairs each tool's action name with a member pointer to its menu item; the row index
    // equals the tool index the form reports.
    const auto& rows = ToolRows();
    ASSERT_EQ(rows.size(), 26u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        vcl::TAction* action = MainForm->FindAction(rows[i].action);
        ASSERT_NE(action, nullptr) << rows[i].action;
        action->Execute();
        EXPECT_EQ(TMainForm::CurrentToolIndex(), static_cast<int>(i)) << rows[i].action;
        // Only the tool at index 21 turns selectPen on; every other tool leaves it off.
        EXPECT_EQ(MainForm->SystemSettings.selectPen, i == 21) << rows[i].action;
        MainForm->ToolItemClick(nullptr);
        for (std::size_t j = 0; j < rows.size(); ++j) {
            // Exactly one tool item is ticked after opening the Tool menu: the one just chosen.
            EXPECT_EQ((MainForm->*rows[j].item)->Checked(), i == j) << rows[i].action << " " << rows[j].action;
        }
    }
    // Nothing changes while a long operation shows its progress.
    vcl::Application().CreateForm(FormProgress);
    // While the progress form is shown, the eraser action changes nothing, so the index stays at
    // 25, the last tool the loop chose.
    FormProgress->Show();
    MainForm->FindAction("ActionToolEraser")->Execute();
    EXPECT_EQ(TMainForm::CurrentToolIndex(), 25);
    // The global is cleared after freeing so later code does not see a freed form.
    FormProgress->Free();
    FormProgress = nullptr;
}

TEST_F(MenuStateTest, KeysOnItemsObeyTheMenusState) {
    struct Row {
        const char* name;
        std::function<void()> tool;
        // key is a shortcut value routed through the whole form. shape is the align shape expected
        // after the key; 0 means the key left it off.
        vcl::TShortCut key;
        int shape;
    };
    const Row rows[] = {
        {"F1 with the brush", [] { neet::MangaTool()->SetBrushPen(); }, 0x70, 0},
        {"F1 with the rectangle selection", [] { neet::MangaTool()->SetSelectRect(); }, 0x70, 1},
        {"F3 with a shape tool", [] { neet::MangaTool()->SetFillEllipse(); }, 0x72, 3},
        {"F2 with the selection pen", [] { neet::MangaTool()->SetSelectPen(); }, 0x71, 0},
    };
    for (const Row& row : rows) {
        // Shape is reset first so each row's result comes from its key alone.
        neet::AM()->Align()->SetShape(neet::AlignShapeOff);
        row.tool();
        // The key is used up whether or not the item ran.
        EXPECT_TRUE(vcl::RouteShortCut(row.key)) << row.name;
        // The F1 key changes the shape only with the rectangle selection tool; with the brush it
        // does nothing, and F2 with the selection pen also leaves the shape off.
        EXPECT_EQ(neet::AM()->Align()->Shape(), row.shape) << row.name;
    }
    // The key of Draw Curve does nothing without a curve to draw.
    NewDocument(100, 100, neet::LayerType32Bpp);
    neet::MangaTool()->SetBrushPen();
    MainForm->SnapItemClick(nullptr);
    // With a brush pen and no curve snap, Draw Curve is greyed.
    EXPECT_FALSE(MainForm->SnapDrawItem->Enabled());
    neet::AM()->Align()->SetBrush(neet::AlignBrushCurve);
    // Three points make a drawable curve. Two are too few, as the Draw Curve test below shows.
    neet::AM()->Align()->curve = {{0, 0}, {10, 10}, {20, 0}};
    MainForm->SnapItemClick(nullptr);
    EXPECT_TRUE(MainForm->SnapDrawItem->Enabled());
    EXPECT_TRUE(MainForm->SnapBrushCurveItem->Checked());
    // The curve and brush are put back so later code starts with no curve snap.
    neet::AM()->Align()->curve.clear();
    neet::AM()->Align()->SetBrush(neet::AlignBrushOff);
}

TEST_F(MenuStateTest, ShowAntsAndShowColorNeverLeaveBothOff) {
    struct Row {
        // selectDisplay holds two bits: 1 for marching ants and 2 for colour display, as the tick
        // checks below read them.
        int before, afterAnts, afterColor;
    };
    // Toggling ants from 1 would clear both bits, so it gives 2. From 2 it adds ants and gives 3.
    // From 3 it drops ants and gives 2. Colour from 2 would give 0, so it gives 1. From 1 it gives
    // 3, and from 3 it gives 1.
    const Row rows[] = {{1, 2, 3}, {2, 3, 1}, {3, 2, 1}};
    for (const Row& row : rows) {
        MainForm->SystemSettings.selectDisplay = row.before;
        MainForm->FindAction("ActionSelectAnts")->Execute();
        EXPECT_EQ(MainForm->SystemSettings.selectDisplay, row.afterAnts) << row.before;
        // The value is reset before the second toggle so each action is tested from the same
        // start.
        MainForm->SystemSettings.selectDisplay = row.before;
        MainForm->FindAction("ActionSelectColor")->Execute();
        EXPECT_EQ(MainForm->SystemSettings.selectDisplay, row.afterColor) << row.before;
        MainForm->SelectItemClick(nullptr);
        // The menu ticks mirror the bits of the last value written, the one the colour toggle
        // left.
        EXPECT_EQ(MainForm->SelectAntsItem->Checked(), (row.afterColor & 1) != 0);
        EXPECT_EQ(MainForm->SelectColorItem->Checked(), (row.afterColor & 2) != 0);
    }
}

TEST_F(MenuStateTest, MergeLayerMergesWithTheDialogsChoicesAndCancelKeepsTheLayers) {
    neet::CMangaEngine* core = NewDocument(64, 64, neet::LayerType32Bpp);
    int index = 0;
    core->AddLayer32(&index, false, false);
    // Two layers are needed for Merge to be enabled at all.
    ASSERT_EQ(core->layers.Count(), 2);
    // A transparent background: the background box is disabled.
    vcl::testing::ExpectModal("TFormLayerMerge", [](vcl::TForm& form) {
        auto& merge = static_cast<TFormLayerMerge&>(form);
        EXPECT_FALSE(merge.CheckBoxBG->Enabled());
        // Cancel must leave both layers in place.
        form.SetModalResult(vcl::mrCancel);
    });
    MainForm->EditLayerMergeItem->Click();
    EXPECT_EQ(core->layers.Count(), 2);
    // A key press closes the dialog without Cancel; the merge that follows shows the dialog
    // accepted its defaults.
    vcl::testing::ExpectModal("TFormLayerMerge", [](vcl::TForm&) { vcl::testing::Key(0x0D); });
    MainForm->EditLayerMergeItem->Click();
    EXPECT_EQ(core->layers.Count(), 1);
    // The merge is recorded on the canvas's undo stack.
    EXPECT_TRUE(MainForm->AC()->DocCanvas()->CanUndo());
}

TEST_F(MenuStateTest, TheWindowMenuListsTheFirstFiveWindowsAndTicksTheActiveOne) {
    // Six documents exceed the five window entries.
    for (int i = 0; i < 6; ++i) NewDocument(40, 40, neet::LayerType32Bpp);
    MainForm->WindowItemClick(nullptr);
    int shown = 0;
    for (vcl::TMenuItem* item : MainForm->WindowListItems) shown += item->Visible() ? 1 : 0;
    // Only five list entries are visible; the sixth window has no entry.
    EXPECT_EQ(shown, 5);
    // The first entry is ticked and the second is not.
    EXPECT_TRUE(MainForm->MDIChildItem0->Checked());
    EXPECT_FALSE(MainForm->MDIChildItem1->Checked());
    // Entries are numbered with an accelerator, "&1 " for the first.
    EXPECT_EQ(MainForm->MDIChildItem0->Caption().substr(0, 3), L"&1 ");
    // The Language submenu waits for every window to close.
    MainForm->HelpItemClick(nullptr);
    EXPECT_FALSE(MainForm->HelpLangItem->Enabled());
}

TEST_F(MenuStateTest, ZoomInFromTheViewMenuZoomsTheActiveWindow) {
    NewDocument(200, 200, neet::LayerType32Bpp);
    auto* child = dynamic_cast<TMDIChild*>(MainForm->AC());
    // The caption is read before and after because the zoom change shows in it.
    const std::wstring before = child->Caption();
    MainForm->ViewItemClick(nullptr);
    ASSERT_TRUE(MainForm->ViewZoomInItem->Enabled());
    MainForm->ViewZoomInItem->Click();
    EXPECT_NE(child->Caption(), before);
}

TEST_F(MenuStateTest, ColourDisplayTogglesMarkTheDocumentChanged) {
    // Each action is tested on a fresh document so the second does not start from the first's
    // toggle.
    const char* const actions[] = {"ActionViewCMS", "ActionViewCMSCMYK"};
    for (const char* name : actions) {
        TearDown();
        SetUp();
        NewDocument(64, 64, neet::LayerType32Bpp);
        auto* child = dynamic_cast<TMDIChild*>(MainForm->AC());
        // A new document starts unmarked, so the mark seen below comes from the action.
        ASSERT_FALSE(child->ChangedOutsideUndo);
        // enabled and softProof are or-ed so either action's flip is caught by one comparison.
        const bool before = Core()->cms->enabled || Core()->cms->softProof;
        MainForm->FindAction(name)->Execute();
        EXPECT_NE(Core()->cms->enabled || Core()->cms->softProof, before) << name;
        // Closing now asks, though the undo history holds nothing.
        EXPECT_TRUE(child->ChangedOutsideUndo) << name;
        // Modified reports true because of the outside-undo mark.
        EXPECT_TRUE(child->Modified()) << name;
    }
}

TEST_F(MenuStateTest, TabAlwaysTogglesAndTheWindowItemsBringTheirWindowForward) {
    // The tool windows start shown, so the first Tab hides them; the next two presses show them
    // and hide them again.
    for (const bool shownAfter : {false, true, false}) {
        EXPECT_TRUE(vcl::RouteShortCut(0x09));
        EXPECT_EQ(MainForm->ToolWindowsShown, shownAfter);
        MainForm->WindowItemClick(nullptr);
        // The Tab item's caption swaps between strings 4 and 5 with the shown state, and
        // Initialize is enabled only while the tool windows are shown.
        EXPECT_EQ(MainForm->WindowTabItem->Caption(), MainForm->Str(shownAfter ? 4 : 5));
        EXPECT_EQ(MainForm->WindowInitItem->Enabled(), shownAfter);
    }
    NewDocument(40, 40, neet::LayerType32Bpp);
    NewDocument(50, 50, neet::LayerType32Bpp);
    // The newest document is active, so the engine seen has the second width.
    ASSERT_EQ(Core()->width, 50);
    // ActivateChild(1) brings the 40-pixel document forward.
    MainForm->ActivateChild(1);
    EXPECT_EQ(Core()->width, 40);
    // A new view shows the same document in a window of its own.
    neet::QuokkaData* data = MainForm->AC()->DocCanvas()->Data();
    MainForm->FindAction("ActionWindowNewView")->Execute();
    // Three children: two documents and one extra view of the active one.
    ASSERT_EQ(MainForm->MDIChildCount(), 3);
    EXPECT_EQ(MainForm->AC()->DocCanvas()->Data(), data);
}

TEST_F(MenuStateTest, LayerAddKeysAddTheirKindAboveTheActiveLayer) {
    struct Row {
        const char* action;
        neet::TLayerType kind;
        const char* label;
    };
    // Each row gives the action, the kind of the layer it must add and the undo label it must
    // record; the mask action adds an 8-bit layer.
    const Row rows[] = {
        {"ActionLayerAdd1", neet::LayerType1Bpp, "Layer Add (1bpp)"},
        {"ActionLayerAdd8", neet::LayerType8Bpp, "Layer Add (8bpp)"},
        {"ActionLayerAdd32", neet::LayerType32Bpp, "Layer Add (32bpp)"},
        {"ActionLayerAddVector", neet::LayerTypeVector, "Layer Add (Vector)"},
        {"ActionLayerAddFolder", neet::LayerTypeFolder, "Layer Add (Folder)"},
        {"ActionLayerAddMask", neet::LayerType8Bpp, "Layer Add (Mask)"},
    };
    // Without a window nothing is added and nothing breaks.
    MainForm->FindAction("ActionLayerAdd32")->Execute();
    neet::CMangaEngine* core = NewDocument(64, 64, neet::LayerType32Bpp);
    // The count grows by one per row, so each add is checked against the running total.
    int count = core->layers.Count();
    for (const Row& row : rows) {
        MainForm->FindAction(row.action)->Execute();
        EXPECT_EQ(core->layers.Count(), ++count) << row.action;
        // The added layer becomes the active one.
        EXPECT_EQ(core->ActiveLayer()->kind, row.kind) << row.action;
        EXPECT_EQ(LastLabel(), row.label) << row.action;
    }
    // A command whose panel is not there does nothing.
    MainForm->FindAction("ActionLayerDelete")->Execute();
    EXPECT_EQ(core->layers.Count(), count);
}

TEST_F(MenuStateTest, ADisabledItemLeavesItsActionsOwnKeyWorking) {
    NewDocument(64, 64, neet::LayerType32Bpp);
    // No selection: Deselect is disabled in the menu...
    MainForm->SelectItemClick(nullptr);
    // The menu item greys out with nothing selected.
    ASSERT_FALSE(MainForm->SelectClearItem->Enabled());
    // ...yet a key the action alone carries still runs it.
    vcl::TAction* all = MainForm->FindAction("ActionSelectAll");
    // The Select All item is disabled by hand here, unlike the Deselect item the menu itself
    // greyed.
    MainForm->SelectAllItem->SetEnabled(false);
    // The action keeps its own enabled state when its menu item is disabled.
    EXPECT_TRUE(all->Enabled());
    EXPECT_TRUE(all->Execute());
    // The recorded label shows that Select All actually ran.
    EXPECT_EQ(LastLabel(), "Select (All)");
}

// The Gaussian blur dialog as its issue will name it.
class TGaussDialog : public vcl::TForm {
public:
    // Both names are set: the class name is what ExpectModal matches, and the form name identifies
    // the dialog.
    explicit TGaussDialog(vcl::TComponent* owner) : vcl::TForm(owner) {
        SetClassName("TFormFilterGauss");
        SetName("FormFilterGauss");
    }
};

TEST_F(MenuStateTest, ACancelledFilterDialogStillBecomesTheLastFilter) {
    // The dialog is owned by the application object, which frees it; the test keeps no pointer.
    new TGaussDialog(&vcl::Application());
    NewDocument(64, 64, neet::LayerType32Bpp);
    vcl::testing::ExpectModal("TFormFilterGauss", [](vcl::TForm& form) { form.SetModalResult(vcl::mrCancel); });
    MainForm->FindAction("ActionFilterBlurGauss")->Execute();
    // Cancelling the dialog still records id 12 as the last filter.
    EXPECT_EQ(MainForm->LastFilter, 12);
    // Last Filter opens the same dialog again.
    vcl::testing::ExpectModal("TFormFilterGauss", [](vcl::TForm& form) { form.SetModalResult(vcl::mrCancel); });
    MainForm->FindAction("ActionFilterRetry")->Execute();
    // Without a window it does nothing, though the id stays.
    MainForm->AC()->Form()->Free();
    ASSERT_EQ(MainForm->AC(), nullptr);
    MainForm->FindAction("ActionFilterRetry")->Execute();
    EXPECT_EQ(MainForm->LastFilter, 12);
}

TEST(PreviewPlace, TheDialogsColumnOrderAndTheStoredRowOrderSwap) {
    // Places form a 3 by 3 grid. Stored index r*3+c maps to item c*3+r. Stored 1 (row 0, column 1)
    // becomes item 3, and stored 5 (row 1, column 2) becomes item 7. Places 0, 4 and 8 lie on the
    // diagonal and stay.
    const std::pair<int, int> rows[] = {{0, 0}, {1, 3}, {3, 1}, {2, 6}, {6, 2}, {4, 4}, {5, 7}, {7, 5}, {8, 8}};
    for (const auto& [stored, item] : rows) {
        EXPECT_EQ(SwapPreviewPlace(stored), item) << stored;
        // The swap is its own inverse, so each pair is checked both ways.
        EXPECT_EQ(SwapPreviewPlace(item), stored) << item;
    }
}

TEST_F(MenuStateTest, TheFileMenuFollowsThePathTheTransformAndTheRecentLists) {
    struct Row {
        const char* name;
        // save, saveAs and close are the expected Enabled states of Save, Save As and Close;
        // Raster New follows close.
        const wchar_t* path;  // null: no window
        bool save, saveAs, close;
    };
    const Row rows[] = {
        {"no window", nullptr, false, false, false},
        {"untitled", L"Untitled", true, true, true},
        {"a kind it only reads", L"/tmp/page.rvl", false, true, true},
        {"a PNG", L"/tmp/page.PNG", true, true, true},
    };
    for (const Row& row : rows) {
        TearDown();
        SetUp();
        // The path is written straight into the engine; the menu reads the kind from it.
        if (row.path != nullptr) NewDocument(32, 32, neet::LayerType32Bpp)->path = row.path;
        MainForm->FileItemClick(nullptr);
        EXPECT_EQ(MainForm->FileSaveItem->Enabled(), row.save) << row.name;
        EXPECT_EQ(MainForm->FileSaveAsItem->Enabled(), row.saveAs) << row.name;
        EXPECT_EQ(MainForm->FileCloseItem->Enabled(), row.close) << row.name;
        EXPECT_EQ(MainForm->FileRasterNewItem->Enabled(), row.close) << row.name;
        EXPECT_TRUE(MainForm->FileNewItem->Enabled()) << row.name;
    }
    // Sixteen recent files: the tenth is "&0  ", the sixteenth "&y  ".
    for (int i = 15; i >= 0; --i) MainForm->MRUFiles.Add(L"/tmp/f" + std::to_wstring(i) + L".png");
    MainForm->FileItemClick(nullptr);
    EXPECT_TRUE(MainForm->FileRecentFileItem->Enabled());
    EXPECT_EQ(MainForm->ReOpenItem0->Caption(), L"&1  /tmp/f0.png");
    EXPECT_EQ(MainForm->ReOpenItem9->Caption(), L"&0  /tmp/f9.png");
    EXPECT_EQ(MainForm->ReOpenItem15->Caption(), L"&y  /tmp/f15.png");
    EXPECT_TRUE(MainForm->ReOpenItem15->Visible());
    // Every document slot taken: nothing new can be made or opened.
    while (neet::AM()->CanCreateData()) NewDocument(8, 8, neet::LayerType8Bpp);
    MainForm->FileItemClick(nullptr);
    for (vcl::TMenuItem* item :
         {MainForm->FileNewItem, MainForm->FileNewClipItem, MainForm->FileOpenItem, MainForm->FileRecentFileItem,
          MainForm->FileRecentFolderItem, MainForm->FileRasterNewItem}) {
        // Every way to make or open a document is refused once no slot is left.
        EXPECT_FALSE(item->Enabled()) << item->Name();
    }
}

TEST_F(MenuStateTest, SnapChoicesKeepOrClearTheDirectionBeingPlaced) {
    struct Row {
        // settingAfter is whether the direction being placed survives the action; brushAfter is
        // the align brush it must leave.
        const char* name;
        bool window;
        const char* action;
        bool settingAfter;
        int brushAfter;
    };
    // With a window, crisscross and off end placement, while curve keeps it. Without a window,
    // placement is kept in every row.
    const Row rows[] = {
        {"curve with a window", true, "ActionSnapBrushCurve", true, neet::AlignBrushCurve},
        {"crisscross with a window", true, "ActionSnapBrushXY", false, neet::AlignBrushCrisscross},
        {"crisscross without a window", false, "ActionSnapBrushXY", true, neet::AlignBrushCrisscross},
        {"off with a window", true, "ActionSnapOff", false, neet::AlignBrushOff},
        {"off without a window", false, "ActionSnapOff", true, neet::AlignBrushOff},
    };
    for (const Row& row : rows) {
        TearDown();
        SetUp();
        if (row.window) NewDocument(32, 32, neet::LayerType32Bpp);
        neet::CMangaAlign* align = neet::AM()->Align();
        // The grid shape is set so the Off row can be seen to clear it.
        align->SetShape(neet::AlignShapeGrid);
        align->setting = true;
        MainForm->FindAction(row.action)->Execute();
        EXPECT_EQ(align->setting, row.settingAfter) << row.name;
        EXPECT_EQ(align->Brush(), row.brushAfter) << row.name;
        if (std::string(row.action) == "ActionSnapOff") {
            EXPECT_EQ(align->Shape(), neet::AlignShapeOff) << row.name;
        }
        // setting is cleared so it does not reach the next row's fresh fixture.
        align->setting = false;
    }
}

TEST_F(MenuStateTest, TheCurrentLanguageAndAMaximisedWindowChangeNothing) {
    // English is taken as the current language here, so the click below re-chooses it.
    MainForm->MainConfig.LangIndex = 2;
    // Choosing it again asks nothing and keeps the program running.
    MainForm->HelpLangEnglishItem->Click();
    EXPECT_EQ(MainForm->MainConfig.LangIndex, 2);
    NewDocument(32, 32, neet::LayerType32Bpp);
    // A maximised child makes Canvas Fix leave the stored child placement alone and greys its
    // item.
    MainForm->AC()->Form()->SetWindowState(vcl::wsMaximized);
    // The stored position and width are read before the action so any change would show.
    const int left = MainForm->MainConfig.ChildLeft, width = MainForm->MainConfig.ChildWidth;
    MainForm->FindAction("ActionWindowCanvasFix")->Execute();
    EXPECT_EQ(MainForm->MainConfig.ChildLeft, left);
    EXPECT_EQ(MainForm->MainConfig.ChildWidth, width);
    MainForm->WindowItemClick(nullptr);
    EXPECT_FALSE(MainForm->WindowCanvasFixItem->Enabled());
}

TEST_F(MenuStateTest, LeavingTheSelectionPenTidiesTheMaskAndItsOutline) {
    NewDocument(256, 256, neet::LayerType32Bpp);
    MainForm->FindAction("ActionToolSelectPen")->Execute();
    ASSERT_TRUE(neet::AM()->System()->selectPen);
    // What the pen painted: a whole tile of selected pixels, still allocated.
    neet::CMangaSelect* select = Core()->ActiveSelect();
    // The tile is set to a flat colour of 255 and then given pixel storage, as the pen's painting
    // would leave it.
    select->mask.SetTileColor(0, 0, neet::TBpp8(255));
    ASSERT_NE(select->mask.TileAlloc(0, 0), nullptr);
    // Outline edges are emptied so the rebuilt outline can be seen afterwards.
    select->ants.SetEdges({}, 0, 0);
    MainForm->FindAction("ActionToolBrush")->Execute();
    EXPECT_FALSE(neet::AM()->System()->selectPen);
    // After switching tools, the tile storage is released while its flat colour 255 is kept, so
    // the selection is unchanged.
    EXPECT_EQ(select->mask.Tile(0, 0), nullptr);
    EXPECT_EQ(select->mask.TileColor(0, 0).value, 255);
    // The marching-ants edges are rebuilt from the mask.
    EXPECT_FALSE(select->ants.Edges().empty());
    // A tool the user chose is kept as the saved tool.
    EXPECT_TRUE(MainForm->SavedTool.IsBrushPen());
}

}  // namespace

// The View menu's zoom, fit and turn commands reach the active window's view;
// without a window each does nothing.
TEST_F(MenuStateTest, ViewCommandsZoomFitTurnAndFlipTheActiveWindow) {
    struct Row {
        const char* action;
        double zoom;  // 0: not checked; −1: below 1 (the fit of a large page)
        // mirror and turned are the expected flip and non-zero rotation after the action.
        bool mirror;
        bool turned;
    };
    const Row rows[] = {
        {"ActionViewConst12", 0.125, false, false},   {"ActionViewConst33", 1.0 / 3, false, false},
        {"ActionViewConst66", 2.0 / 3, false, false}, {"ActionViewConst300", 3.0, false, false},
        {"ActionViewFit", -1, false, false},          {"ActionViewFlip", 0, true, false},
        {"ActionViewRight", 0, false, true},          {"ActionViewLeft", 0, false, true},
    };
    for (const Row& row : rows) {
        TearDown();
        SetUp();
        // No window: nothing to act on, nothing breaks.
        ASSERT_NE(MainForm->FindAction(row.action), nullptr) << row.action;
        MainForm->FindAction(row.action)->Execute();
        // A 4000 by 3000 page is large enough that Fit has to zoom below 1.
        NewDocument(4000, 3000, neet::LayerType32Bpp);
        // The view info pointer is kept and read after each action, since the action changes this
        // object in place.
        const neet::CMangaViewInfo* info = MainForm->AC()->DocCanvas()->View()->info.get();
        MainForm->FindAction(row.action)->Execute();
        if (row.zoom > 0) EXPECT_DOUBLE_EQ(info->Zoom(), row.zoom) << row.action;
        if (row.zoom < 0) EXPECT_LT(info->Zoom(), 1.0) << row.action;
        EXPECT_EQ(info->UseMirror(), row.mirror) << row.action;
        EXPECT_EQ(info->Rot() != 0.0, row.turned) << row.action;
        // Reset Rotation/Flip takes back either.
        MainForm->FindAction("ActionViewFlipInit")->Execute();
        EXPECT_FALSE(info->UseMirror()) << row.action;
        EXPECT_EQ(info->Rot(), 0.0) << row.action;
    }
}

TEST_F(MenuStateTest, TransparentBackgroundFromTheViewMenuIsOneUndoStep) {
    NewDocument(32, 32, neet::LayerType32Bpp);
    const bool before = Core()->checkerBG;
    MainForm->ViewItemClick(nullptr);
    ASSERT_TRUE(MainForm->ViewCheckerItem->Enabled());
    MainForm->ViewCheckerItem->Click();
    EXPECT_NE(Core()->checkerBG, before);
    // The toggle is recorded under the "BG Color" label as one undo step.
    EXPECT_EQ(LastLabel(), "BG Color");
    // UndoRedo(0) takes the step back, as the restored flag shows.
    MainForm->UndoRedo(0);
    EXPECT_EQ(Core()->checkerBG, before);
    // The colour dialog's answer lands in the document.
    Core()->checkerBG = false;
    // The hook plays the colour dialog: it writes a colour into the engine and reports acceptance.
    PanelCalls().FormBgColor_Choose = [](neet::CMangaEngine* core) {
        core->bgColor = neet::TBpp32(0xFF102030u);
        return true;
    };
    MainForm->FindAction("ActionViewBGColor")->Execute();
    // The command keeps what the hook wrote.
    EXPECT_EQ(Core()->bgColor.value, 0xFF102030u);
}

// Parallel: with a window the first choice starts placing the direction and
// the second ends it; the snap slots save the guide and bring it back.
TEST_F(MenuStateTest, ParallelSnapAndTheSnapSlots) {
    struct Row {
        bool window, settingBefore;
        bool settingAfter;
        int brushAfter;
    };
    // With a window, the first run starts placement and the second clears the brush. Without a
    // window, the brush is set but placement stays off.
    const Row rows[] = {
        {true, false, true, neet::AlignBrushParallel},
        {true, true, false, neet::AlignBrushOff},
        {false, false, false, neet::AlignBrushParallel},
    };
    for (const Row& row : rows) {
        TearDown();
        SetUp();
        if (row.window) NewDocument(32, 32, neet::LayerType32Bpp);
        neet::CMangaAlign* align = neet::AM()->Align();
        // setting is preset to show which of the two cases the action takes.
        align->setting = row.settingBefore;
        MainForm->FindAction("ActionSnapBrushPara")->Execute();
        EXPECT_EQ(align->setting, row.settingAfter) << row.window << row.settingBefore;
        EXPECT_EQ(align->Brush(), row.brushAfter) << row.window << row.settingBefore;
        align->setting = false;
    }

    NewDocument(32, 32, neet::LayerType32Bpp);
    neet::CMangaAlign* align = neet::AM()->Align();
    std::wstring next = L"radial";
    // The hook captures next by reference, so each save takes the name current at that moment.
    PanelCalls().FormName_Ask = [&next](std::wstring& name) {
        name = next;
        return true;
    };
    align->SetBrush(neet::AlignBrushRadial);
    MainForm->FindAction("ActionSnapSave")->Execute();
    next = L"circle";
    align->SetBrush(neet::AlignBrushCircle);
    // Two snaps are saved: radial, then circle.
    MainForm->FindAction("ActionSnapSave")->Execute();
    auto* child = dynamic_cast<TMDIChild*>(MainForm->AC());
    // Saving a snap marks the document as changed outside undo.
    EXPECT_TRUE(child->ChangedOutsideUndo);
    align->SetBrush(neet::AlignBrushOff);
    MainForm->SnapItemClick(nullptr);
    ASSERT_TRUE(MainForm->Snap1Item->Visible());
    EXPECT_FALSE(MainForm->Snap2Item->Visible());
    // The first slot brings back the radial guide, the one saved first.
    MainForm->Snap1Item->Click();
    EXPECT_EQ(align->Brush(), neet::AlignBrushRadial);
    ASSERT_EQ(Core()->snaps.size(), 2u);
    // Saved snaps are kept on the document in the order saved.
    EXPECT_EQ(Core()->snaps[0].name, L"radial");
}

TEST_F(MenuStateTest, TheColorListSetsTheColoursThePickerAndThePaletteLock) {
    // picker stays -1 unless the picker hook runs; locked records the palette lock the hooks hold.
    int picker = -1;
    bool locked = false;
    PanelCalls().FormColor_SetPickerKind = [&picker](int kind) { picker = kind; };
    PanelCalls().FormPalette_Locked = [&locked] { return locked; };
    PanelCalls().FormPalette_SetLocked = [&locked](bool on) { locked = on; };
    neet::CMangaControl* control = neet::AM()->Control();
    struct Row {
        const char* action;
        bool transparentBefore, transparentAfter;
        // blackOnWhite means the foreground colour ended black and the background white.
        int pickerAfter;  // −1: not touched
        bool blackOnWhite;
    };
    const Row rows[] = {
        {"ActionColorTrans", false, true, -1, false},  {"ActionColorForeBg", true, false, -1, false},
        {"ActionColorToggle", true, false, -1, false}, {"ActionColorToggle", false, true, -1, false},
        {"ActionColorInit", false, false, -1, true},   {"ActionColorWheel", false, false, 1, true},
        {"ActionColorBar", false, false, 0, true},
    };
    for (const Row& row : rows) {
        picker = -1;
        control->transparentColor = row.transparentBefore;
        // Both colours are reset every row so a reset to black on white cannot come from an
        // earlier row.
        control->SetColor(neet::TBpp32(0xFF00FF00u));
        control->SetColorBG(neet::TBpp32(0xFF0000FFu));
        MainForm->FindAction(row.action)->Execute();
        EXPECT_EQ(control->transparentColor, row.transparentAfter) << row.action;
        EXPECT_EQ(picker, row.pickerAfter) << row.action;
        EXPECT_EQ(control->Color().value == 0xFF000000u && control->ColorBG().value == 0xFFFFFFFFu, row.blackOnWhite)
            << row.action;
    }
    // The last row left black on white, so Swap makes the foreground white.
    MainForm->FindAction("ActionColorSwap")->Execute();
    EXPECT_EQ(control->Color().value, 0xFFFFFFFFu);
    MainForm->FindAction("ActionColorLockPalette")->Execute();
    EXPECT_TRUE(locked);
    MainForm->ColorItemClick(nullptr);
    // The Color menu ticks the lock from the palette hook.
    EXPECT_TRUE(MainForm->ColorLockPaletteItem->Checked());
    MainForm->FindAction("ActionColorLockPalette")->Execute();
    EXPECT_FALSE(locked);
    // The transparent flag is cleared before the test ends.
    control->transparentColor = false;
}

// The View and Select toggles write the settings every canvas reads, and
// closing the program writes the same values into config.xml.
TEST_F(MenuStateTest, DisplayTogglesReachTheCanvasesAndAreSavedAtClose) {
    struct Row {
        const char* action;
        // item is the View menu item to check; a null member pointer skips the check.
        vcl::TMenuItem* TMainForm::*item;  // null: ticked in the Select menu
        const char* key;
        // value reads the setting from the system struct that canvases read.
        std::function<bool(const neet::CMangaSystem&)> value;
    };
    const Row rows[] = {
        {"ActionViewRuler", &TMainForm::ViewRulerItem, "RulerShow",
         [](const neet::CMangaSystem& s) { return s.rulerShow; }},
        {"ActionViewBrushSize", &TMainForm::ViewBrushSizeItem, "BrushsizeShow",
         [](const neet::CMangaSystem& s) { return s.brushSizeShow; }},
        {"ActionViewOpenFit", &TMainForm::ViewOpenFitItem, "FitZoom",
         [](const neet::CMangaSystem& s) { return s.fitZoom; }},
        {"ActionViewLayerPreview", &TMainForm::ViewLayerPreviewItem, "LayerPreview",
         [](const neet::CMangaSystem& s) { return s.layerPreview; }},
        {"ActionViewGrid", &TMainForm::ViewGridItem, "GridShow",
         [](const neet::CMangaSystem& s) { return s.grid.Enabled(); }},
        {"ActionViewPixelGrid", &TMainForm::ViewPixelGridItem, "PixelGrid",
         [](const neet::CMangaSystem& s) { return s.grid.PixelGrid(); }},
        {"ActionSelectColor", nullptr, "SelectColor",
         [](const neet::CMangaSystem& s) { return (s.selectDisplay & 2) != 0; }},
    };
    neet::CMangaEngine* core = NewDocument(64, 64, neet::LayerType32Bpp);
    ASSERT_NE(core->system, nullptr);
    // A reference to the document's system struct is kept, so each read sees the live values.
    const neet::CMangaSystem& canvas = *core->system;
    for (const Row& row : rows) {
        const bool before = row.value(canvas);
        // Opening the menu ticks the items from the settings, as a click starts.
        MainForm->ViewItemClick(nullptr);
        MainForm->FindAction(row.action)->Execute();
        // One run of the action inverts the setting the canvas reads.
        EXPECT_EQ(row.value(canvas), !before) << row.action;
        if (row.item != nullptr) {
            MainForm->ViewItemClick(nullptr);
            EXPECT_EQ((MainForm->*row.item)->Checked(), !before) << row.action;
        }
    }
    // The input-thread switch of the Help menu is the one the windows ask.
    const bool queue = canvas.inputQueue;
    MainForm->HelpEventThreadItem->Click();
    EXPECT_EQ(canvas.inputQueue, !queue);
    MainForm->HelpEventThreadItem->Click();

    // Closing the form writes the configuration file under the fixture's home directory.
    MainForm->Close();
    neet::CConfigFile tree;
    ASSERT_TRUE(tree.Open(neet::utf8_to_unicode(home_ + "/kovrin++/config.xml")));
    for (const Row& row : rows) {
        // saved starts as the opposite value, so a read that leaves it untouched fails the
        // comparison.
        bool saved = !row.value(canvas);
        EXPECT_TRUE(neet::ConfigGetBool(tree, "MainWindow", row.key, saved)) << row.key;
        EXPECT_EQ(saved, row.value(canvas)) << row.key;
    }
}

// The developer view modes: the manager's mode, then the scroll cache and
// margin view of modes 0 to 2; mode 4's tile cache is the GPU view.
TEST_F(MenuStateTest, DeveloperViewModesSetTheManagerAndTheViewsOptions) {
    struct Row {
        // manager is the view mode the manager must report; margin, scrollCache and gpu are the
        // document flags expected after the click.
        vcl::TMenuItem* TMainForm::*item;
        int manager;
        bool margin, scrollCache, gpu;
    };
    const Row rows[] = {
        {&TMainForm::HelpDevView1, 0, false, true, false},  {&TMainForm::HelpDevView2, 0, false, false, false},
        {&TMainForm::HelpDevView3, 1, false, false, false}, {&TMainForm::HelpDevView4, 2, false, false, true},
        {&TMainForm::HelpDevView0, 0, true, true, false},
    };
    // The view reads its margin, scroll-cache and tile-cache options from
    // the document's system settings.
    const neet::CMangaSystem& s = *NewDocument(64, 64, neet::LayerType32Bpp)->system;
    for (const Row& row : rows) {
        (MainForm->*row.item)->Click();
        const std::string name = (MainForm->*row.item)->Name();
        EXPECT_EQ(neet::AM()->GetViewMode(), row.manager) << name;
        EXPECT_EQ(s.viewFlag1, row.margin) << name;
        EXPECT_EQ(s.viewFlag2, row.scrollCache) << name;
        EXPECT_EQ(s.viewFlag3, row.gpu) << name;
        // The form's own GPU query agrees with the tile-cache flag.
        EXPECT_EQ(MainForm->ViewModeGPU(), row.gpu) << name;
        MainForm->HelpItemClick(nullptr);
        for (const Row& other : rows) {
            // Only the clicked mode is ticked, like a radio group.
            EXPECT_EQ((MainForm->*other.item)->Checked(), other.item == row.item) << name;
        }
    }
}

// The developer switches: each click inverts its flag, and the Help menu
// ticks it; the view's own switches want a window.
TEST_F(MenuStateTest, DeveloperSwitchesInvertTheirFlagsAndTheHelpMenuTicksThem) {
    int layerRedraws = 0;
    PanelCalls().FormLayer_UpdateView = [&layerRedraws] { ++layerRedraws; };
    // The debug log form is created and set as FormDebugLog so the debug-view switch has a window
    // to show and hide.
    vcl::TForm* log = new vcl::TForm(&vcl::Application());
    FormDebugLog = log;
    struct Row {
        vcl::TMenuItem* TMainForm::*item;
        std::function<bool()> flag;
    };
    const Row rows[] = {
        {&TMainForm::HelpDevDebugLayerItem, [] { return neet::DebugLayerID(); }},
        {&TMainForm::HelpDevDebugWMItem, [] { return MainForm->AppMessageDebug; }},
        {&TMainForm::HelpDebugViewItem, [log] { return log->Visible(); }},
        {&TMainForm::HelpDevUVFItem, [] { return MainForm->AC()->DocCanvas()->View()->fastMode; }},
    };
    MainForm->HelpItemClick(nullptr);
    // The view's own switches are greyed until a document exists.
    EXPECT_FALSE(MainForm->HelpDevUVFItem->Enabled());
    EXPECT_FALSE(MainForm->HelpDevSCItem->Enabled());
    NewDocument(64, 64, neet::LayerType32Bpp);
    for (const Row& row : rows) {
        vcl::TMenuItem* item = MainForm->*row.item;
        // Each item is clicked twice, turning its flag on and then off, so the loop ends with
        // every flag as it began.
        for (const bool after : {true, false}) {
            item->Click();
            EXPECT_EQ(row.flag(), after) << item->Name();
            MainForm->HelpItemClick(nullptr);
            EXPECT_EQ(item->Checked(), after) << item->Name();
            EXPECT_TRUE(item->Enabled()) << item->Name();
        }
    }
    // Across all eight clicks the layer panel is redrawn twice.
    EXPECT_EQ(layerRedraws, 2);
    EXPECT_TRUE(MainForm->HelpDevSCItem->Enabled());
    // The global is cleared before the form is freed so nothing reaches a freed log window.
    FormDebugLog = nullptr;
    log->Free();
}

// Draw Curve wants the curve snap with three points on a bitmap layer; the
// fading one also wants ends, which a curve made from an ellipse lacks.
TEST_F(MenuStateTest, DrawCurveFollowsTheCurveAndFadingNeedsAnOpenOne) {
    struct Row {
        const char* name;
        std::function<void(neet::CMangaAlign*)> curve;
        bool draw, fade;
    };
    const Row rows[] = {
        {"three points",
         [](neet::CMangaAlign* a) {
             a->curve = {{0, 0}, {10, 10}, {20, 0}};
         },
         true, true},
        {"two points",
         [](neet::CMangaAlign* a) {
             a->curve = {{0, 0}, {10, 10}};
         },
         false, false},
        {"an ellipse", [](neet::CMangaAlign* a) { a->SetEllipse(30, 30, 20); }, true, false},
    };
    NewDocument(64, 64, neet::LayerType32Bpp);
    neet::CMangaAlign* align = neet::AM()->Align();
    align->SetBrush(neet::AlignBrushCurve);
    for (const Row& row : rows) {
        // closed is reset each row so an earlier row cannot leave a closed curve.
        align->closed = false;
        row.curve(align);
        MainForm->SnapItemClick(nullptr);
        EXPECT_EQ(MainForm->SnapDrawItem->Enabled(), row.draw) << row.name;
        EXPECT_EQ(MainForm->SnapDrawIriItem->Enabled(), row.fade) << row.name;
    }
    // The align state is put back to no curve and no brush.
    align->curve.clear();
    align->closed = false;
    align->SetBrush(neet::AlignBrushOff);
}

// While a filter dialog previews on the canvas the window is busy: the
// menus offer no edit and no view change.
TEST_F(MenuStateTest, AFilterPreviewMakesTheWindowBusy) {
    NewDocument(64, 64, neet::LayerType32Bpp);
    neet::EventSelectAll(Event());
    neet::CMangaViewFilter* filter = MainForm->AC()->DocCanvas()->View()->filter.get();
    ASSERT_NE(filter, nullptr);
    for (const bool previewing : {true, false}) {
        // Setting the filter's active flag makes the window busy; clearing it lets the same items
        // work again.
        filter->active = previewing;
        MainForm->EditItemClick(nullptr);
        MainForm->SelectItemClick(nullptr);
        MainForm->ViewItemClick(nullptr);
        MainForm->FilterItemClick(nullptr);
        for (vcl::TMenuItem* item :
             {MainForm->EditUndoItem, MainForm->EditCopyItem, MainForm->SelectAllItem, MainForm->SelectClearItem,
              MainForm->ViewZoomInItem, MainForm->FilterBlurGaussItem}) {
            // Each listed item is disabled exactly while the preview runs.
            EXPECT_EQ(item->Enabled(), !previewing) << item->Name() << " " << previewing;
        }
    }
}

// The colour-management dialog edits the document's part: OK keeps the
// change, marks the document and takes the monitor box; Cancel puts the
// part back. Either way the palette is redrawn.
class TColourManagementDialog : public vcl::TForm {
public:
    explicit TColourManagementDialog(vcl::TComponent* owner) : vcl::TForm(owner) {
        SetClassName("TFormColorManagement");
        SetName("FormColorManagement");
    }
};

TEST_F(MenuStateTest, ColourManagementSettingsKeepTheChangeOnlyOnOk) {
    struct Row {
        int result;
        bool kept;
    };
    // OK keeps the change; Cancel restores the part.
    const Row rows[] = {{vcl::mrOk, true}, {vcl::mrCancel, false}};
    for (const Row& row : rows) {
        TearDown();
        SetUp();
        // The dialog is made per row because the reset before each row starts a new application
        // state.
        new TColourManagementDialog(&vcl::Application());
        int paletteRedraws = 0;
        PanelCalls().FormPalette_UpdateView = [&paletteRedraws] { ++paletteRedraws; };
        // The hook plays the dialog's edit: it flips CMYK soft proof on the document's part.
        PanelCalls().FormColorManagement_SetControl = [](neet::CMangaEngineCMS* cms) {
            cms->SetCMYKSoftProof(!cms->CMYKSoftProof());
        };
        // The monitor box hook answers false, so OK clears UseMonitorProfile and Cancel leaves it
        // set.
        PanelCalls().FormColorManagement_MonitorProfile = [] { return false; };
        // Without a window nothing is shown.
        MainForm->FindAction("ActionViewCMSSettings")->Execute();
        EXPECT_EQ(paletteRedraws, 0);
        NewDocument(32, 32, neet::LayerType32Bpp);
        auto* child = dynamic_cast<TMDIChild*>(MainForm->AC());
        const bool before = Core()->cms->CMYKSoftProof();
        vcl::testing::ExpectModal("TFormColorManagement",
                                  [&row](vcl::TForm& form) { form.SetModalResult(row.result); });
        MainForm->FindAction("ActionViewCMSSettings")->Execute();
        EXPECT_EQ(Core()->cms->CMYKSoftProof(), row.kept ? !before : before) << row.result;
        EXPECT_EQ(child->ChangedOutsideUndo, row.kept) << row.result;
        EXPECT_EQ(MainForm->MainConfig.UseMonitorProfile, !row.kept) << row.result;
        // The palette is redrawn once whichever way the dialog closes.
        EXPECT_EQ(paletteRedraws, 1) << row.result;
    }
}

// Every action list holds its actions; the second 100 % item runs the same
// zoom as the first, and the caption-only actions bound to no item stay
// disabled.
TEST_F(MenuStateTest, TheActionListsAreWholeAndBothHundredPercentItemsZoom) {
    // Each entry pairs a member pointer to an action list with the number of actions it must hold.
    const std::pair<vcl::TActionList * TMainForm::*, int> lists[] = {
        {&TMainForm::ActionListFile, 29}, {&TMainForm::ActionListEdit, 20},   {&TMainForm::ActionListFilter, 30},
        {&TMainForm::ActionListView, 31}, {&TMainForm::ActionListSnap, 16},   {&TMainForm::ActionListColor, 8},
        {&TMainForm::ActionListTool, 29}, {&TMainForm::ActionListWindow, 13}, {&TMainForm::ActionListEtc, 33},
    };
    for (const auto& [list, count] : lists)
        EXPECT_EQ((MainForm->*list)->ActionCount(), count) << (MainForm->*list)->Name();
    // These three actions carry only a caption and are bound to no item, so each stays disabled.
    for (const char* name : {"ActionSnapBrush", "ActionSnapShape", "ActionHelpDev"}) {
        ASSERT_NE(MainForm->FindAction(name), nullptr) << name;
        EXPECT_FALSE(MainForm->FindAction(name)->Enabled()) << name;
    }
    EXPECT_EQ(MainForm->FindAction("ActionHelpDev")->Caption(), L"Developer");
    // The second 100% item shares the first item's action.
    EXPECT_EQ(MainForm->ViewZoom100bItem->Action(), MainForm->ViewZoom100Item->Action());
    EXPECT_EQ(MainForm->ViewZoom100bItem->Caption(), L"100%");
    NewDocument(4000, 3000, neet::LayerType32Bpp);
    const neet::CMangaViewInfo* info = MainForm->AC()->DocCanvas()->View()->info.get();
    // The large page opens below 100%, so the click below has to change the zoom.
    ASSERT_NE(info->Zoom(), 1.0);
    MainForm->ViewZoom100bItem->Click();
    EXPECT_DOUBLE_EQ(info->Zoom(), 1.0);
}

// The selection colour dialog's opacities stay within 16 … 240; the layer
// preview dialog's place list runs column by column.
TEST_F(MenuStateTest, SelectionColourAndLayerPreviewSettingsStoreWhatTheDialogsGive) {
    struct Row {
        double selectAlpha, quickAlpha;
        int selectStored, quickStored;
    };
    // Opacities are clamped to 16 through 240 and cut to whole numbers: 5 becomes 16 and 250
    // becomes 240. 100.7 becomes 100 and 239.9 becomes 239, so the fraction is dropped, not
    // rounded.
    const Row rows[] = {{5, 250, 16, 240}, {100.7, 16, 100, 16}, {240, 239.9, 240, 239}};
    const neet::CMangaSystem& s = *neet::AM()->System();
    for (const Row& row : rows) {
        MainForm->ApplySelectColorSettings(neet::TBpp32(0xFF00FF00u), row.selectAlpha, neet::TBpp32(0xFF123456u),
                                           row.quickAlpha);
        EXPECT_EQ(s.selectColorAlpha, row.selectStored) << row.selectAlpha;
        EXPECT_EQ(s.quickMaskAlpha, row.quickStored) << row.quickAlpha;
    }
    EXPECT_EQ(s.selectColor.value, 0xFF00FF00u);
    EXPECT_EQ(s.quickMaskColor.value, 0xFF123456u);
    // The top-middle place is the dialog's item 3 and is stored as 1.
    MainForm->ApplyLayerPreviewSettings(3, 95);
    // A percent of 95 is stored as 90.
    EXPECT_EQ(MainForm->MainConfig.LayerPreviewPos, 1);
    EXPECT_EQ(MainForm->MainConfig.LayerPreviewPercent, 90);
    // Item 7 is stored as place 5 by the swap tested above.
    MainForm->ApplyLayerPreviewSettings(7, 40);
    EXPECT_EQ(MainForm->MainConfig.LayerPreviewPos, 5);
    EXPECT_EQ(MainForm->MainConfig.LayerPreviewPercent, 40);
}

// Window > Initialize... asks first; OK puts every tool window back, in
// order, and places new document windows from the main window's size.
TEST_F(MenuStateTest, InitializingWindowPositionsAsksThenResetsEveryPlacement) {
    std::vector<std::string> calls;
    // Each row pairs a panel hook with the name it logs; the expected call order is the row order.
    const std::pair<std::function<void()> TPanelCalls::*, const char*> rows[] = {
        {&TPanelCalls::FormNavi_InitWindowPos, "navigator"},
        {&TPanelCalls::FormAlign_InitWindowPos, "snap"},
        {&TPanelCalls::FormControl_InitWindowPos, "tool options"},
        {&TPanelCalls::FormUndo_InitWindowPos, "undo"},
        {&TPanelCalls::FormLayer_InitWindowPos, "layers"},
        {&TPanelCalls::FormObject_InitWindowPos, "objects"},
        {&TPanelCalls::FormBrush_InitWindowPos, "brushes"},
        {&TPanelCalls::FormBrushControl_InitWindowPos, "brush control"},
        {&TPanelCalls::FormColor_InitWindowPos, "colour"},
        {&TPanelCalls::FormPalette_InitWindowPos, "palette"},
        {&TPanelCalls::FormToolbar_InitWindowPos, "tools"},
        {&TPanelCalls::FormProject_InitWindowPos, "project"},
    };
    // The init-capture copies each name into its lambda, so the lambdas keep working after the
    // loop ends.
    for (const auto& [row, name] : rows) PanelCalls().*row = [&calls, name = name] { calls.push_back(name); };
    CMainConfig& c = MainForm->MainConfig;
    c.ChildLeft = 30;
    c.ChildWidth = 450;
    // Cancelling the confirmation leaves the hooks uncalled and the stored placement unchanged.
    vcl::testing::ExpectBox(MainForm->Str(29), win::IDCANCEL);
    MainForm->FindAction("ActionWindowInit")->Execute();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(c.ChildLeft, 30);
    EXPECT_EQ(c.ChildWidth, 450);

    // A 1400 by 900 main window gives child windows 908 by 775 at the top left, the main size less
    // 492 and 125.
    MainForm->SetBounds(0, 0, 1400, 900);
    vcl::testing::ExpectBox(MainForm->Str(29), win::IDOK);
    MainForm->FindAction("ActionWindowInit")->Execute();
    ASSERT_EQ(calls.size(), std::size(rows));
    for (std::size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i], rows[i].second);
    EXPECT_EQ(c.ChildLeft, 0);
    EXPECT_EQ(c.ChildTop, 0);
    EXPECT_EQ(c.ChildWidth, 1400 - 492);
    EXPECT_EQ(c.ChildHeight, 900 - 125);
    // A small main window still leaves 200 pixels each way.
    MainForm->SetBounds(0, 0, 500, 300);
    vcl::testing::ExpectBox(MainForm->Str(29), win::IDOK);
    MainForm->FindAction("ActionWindowInit")->Execute();
    EXPECT_EQ(c.ChildWidth, 200);
    EXPECT_EQ(c.ChildHeight, 200);
}

// The Select commands record their labels, and a busy window refuses them.
TEST_F(MenuStateTest, SelectCommandsRecordTheirLabelsAndWaitWhileTheWindowIsBusy) {
    struct Row {
        const char* action;
        const char* label;
    };
    // Both Convert actions record the same label.
    const Row rows[] = {
        {"ActionSelectAll", "Select (All)"},      {"ActionSelectRect", "Select (to Rect)"},
        {"ActionSelectConvert", "Select Pixels"}, {"ActionSelectConvertAdd", "Select Pixels"},
        {"ActionSelectFore", "Select (Range)"},   {"ActionSelectInverse", "Select (Inverse)"},
    };
    neet::CMangaEngine* core = NewDocument(300, 200, neet::LayerType32Bpp);
    neet::CMangaViewFilter* filter = MainForm->AC()->DocCanvas()->View()->filter.get();
    for (const Row& row : rows) {
        // A new ellipse each row gives every command a selection to act on.
        neet::EventSelectEllipse(Event(), 10, 10, 40, 30, 0, 0, neet::kSelectNew);
        const std::string before = LastLabel();
        // While busy, the command records nothing, so the last label stays as it was.
        filter->active = true;
        MainForm->FindAction(row.action)->Execute();
        EXPECT_EQ(LastLabel(), before) << row.action;
        filter->active = false;
        MainForm->FindAction(row.action)->Execute();
        EXPECT_EQ(LastLabel(), row.label) << row.action;
    }
    // The document still has a selection after all six commands.
    EXPECT_NE(core->ActiveSelect(), nullptr);
}
