// Keys pressed on a document window the way a keyboard gives them (the Qt
// key, the key's place and the text it types), all the way through the key
// router, the menus' opening handlers and the actions to the document.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/project/new_form.h"
#include "app/shell/menu_actions.h"
#include "app/shortcuts/form_shortcut.h"
#include "app/shortcuts/shortcut_table.h"
#include "engine/document/layer.h"
#include "engine/input/event_state.h"
#include "engine/view/view.h"
#include "platform/vcl/testing.h"
#include "platform/win/keyboard.h"
#include "platform/win/message_box.h"
#include "tests/app/shell/shell_fixture.h"

namespace {

using Press = vcl::testing::TKeyPress;

// X11's scan code of the key at an evdev place. A Qt key of a character is
// its Unicode code ('Z', '@'); Ctrl turns a letter's text into a control code.
constexpr std::uint32_t Place(std::uint32_t evdev) { return evdev + 8; }
const vcl::TShiftState kCtrl = vcl::TShiftState() << vcl::ssCtrl;
const vcl::TShiftState kCtrlShift = vcl::TShiftState() << vcl::ssCtrl << vcl::ssShift;

// A 400 × 300 page in a document window with the keyboard focus, a stroke
// drawn across it with the mouse; every key the canvas receives is logged.
class KeyRoadTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        vcl::Application().CreateForm(FormNew);
        NewDocument(400, 300, neet::LayerType32Bpp);
        child_ = dynamic_cast<TMDIChild*>(MainForm->AC());
        ASSERT_NE(child_, nullptr);
        vcl::testing::Activate(*MainForm);
        child_->SetFocus();
        auto canvasKey = child_->OnKeyDown;
        child_->OnKeyDown = [this, canvasKey](vcl::TObject* sender, std::uint16_t& key, vcl::TShiftState shift) {
            canvasKeys_.push_back(key);
            canvasKey(sender, key, shift);
        };
        paper_ = Pixels();
        Drag(200, 150, 80, 0);
        drawn_ = Pixels();
        ASSERT_NE(drawn_, paper_);
        ASSERT_TRUE(child_->DocCanvas()->CanUndo());
    }
    void TearDown() override {
        ShellTest::TearDown();
        FormNew = nullptr;
    }
    // The active layer's pixels.
    std::vector<std::uint32_t> Pixels() {
        std::vector<std::uint32_t> p;
        neet::CMangaEngine* core = Core();
        neet::Tile32* image = core->ActiveLayer()->Img32View(0);
        for (int y = 0; y < core->height; ++y)
            for (int x = 0; x < core->width; ++x) p.push_back(image->PixelGet(x, y).value);
        return p;
    }
    // A mouse drag from the image point (x, y) by (dx, dy) client pixels.
    void Drag(double x, double y, int dx, int dy) {
        double cx = 0, cy = 0;
        child_->DocCanvas()->View()->ImageToClient(x, y, &cx, &cy);
        const int sx = static_cast<int>(cx), sy = static_cast<int>(cy);
        vcl::testing::MouseDown(child_, vcl::mbLeft, sx, sy);
        for (int i = 1; i <= 8; ++i)
            vcl::testing::MouseMove(child_, sx + dx * i / 8, sy + dy * i / 8, vcl::TShiftState(vcl::ssLeft));
        vcl::testing::MouseUp(child_, vcl::mbLeft, sx + dx, sy + dy);
    }
    bool CanvasGot(std::uint16_t vk) const {
        return std::find(canvasKeys_.begin(), canvasKeys_.end(), vk) != canvasKeys_.end();
    }
    static int ToolIndex(const char* action) {
        for (std::size_t i = 0; i < ToolRows().size(); ++i)
            if (std::string(ToolRows()[i].action) == action) return static_cast<int>(i);
        return -1;
    }

    TMDIChild* child_ = nullptr;
    std::vector<std::uint32_t> paper_, drawn_;
    std::vector<std::uint16_t> canvasKeys_;
};

TEST_F(KeyRoadTest, UndoAndRedoKeysStepTheStrokeByTheLetterTyped) {
    struct Row {
        const char* what;
        Press key;
        bool drawn;
    } const rows[] = {
        {"US Ctrl+Z", {'Z', Place(44), L"\x1a"}, false},
        {"US Ctrl+Y", {'Y', Place(21), L"\x19"}, true},
        // German keyboards swap Y and Z: the letter typed decides.
        {"QWERTZ Ctrl+Z, at the US Y place", {'Z', Place(21), L"\x1a"}, false},
        {"QWERTZ Ctrl+Y, at the US Z place", {'Y', Place(44), L"\x19"}, true},
        // A layout typing no Latin letter: the US place.
        {"Cyrillic Ctrl+Z place", {0x044F, Place(44), L"\x1a"}, false},
        // Nothing to undo: the disabled item uses the key up.
        {"Ctrl+Z again", {'Z', Place(44), L"\x1a"}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        canvasKeys_.clear();
        vcl::testing::Key(row.key, kCtrl);
        EXPECT_EQ(Pixels() == drawn_, row.drawn);
        EXPECT_EQ(Pixels() == paper_, !row.drawn);
        EXPECT_EQ(child_->DocCanvas()->CanUndo(), row.drawn);
        EXPECT_EQ(child_->DocCanvas()->CanRedo(), !row.drawn);
        // Menu keys never reach the canvas.
        EXPECT_FALSE(CanvasGot('Z') || CanvasGot('Y'));
    }
    // Z alone is the canvas's own key.
    canvasKeys_.clear();
    vcl::testing::Key(Press{'Z', Place(44), L"z"});
    EXPECT_TRUE(CanvasGot('Z'));
    EXPECT_EQ(Pixels(), paper_);
}

TEST_F(KeyRoadTest, FileKeysOpenTheirDialogsWhoseKeysAreTheirOwn) {
    // Ctrl+N opens the new-canvas dialog; Ctrl+Z inside it undoes nothing.
    bool shown = false;
    vcl::testing::ExpectModal("TFormNew", [&](vcl::TForm& form) {
        shown = true;
        vcl::testing::Key(Press{'Z', Place(44), L"\x1a"}, kCtrl);
        EXPECT_EQ(Pixels(), drawn_);
        form.SetModalResult(vcl::mrCancel);
    });
    vcl::testing::Key(Press{'N', Place(49), L"\x0e"}, kCtrl);
    EXPECT_TRUE(shown);
    EXPECT_EQ(MainForm->MDIChildCount(), 1);
    EXPECT_EQ(Pixels(), drawn_);

    // Ctrl+S on a page never saved asks for a file; cancelled, nothing more.
    bool asked = false;
    vcl::testing::ExpectSaveFile([&asked](win::SaveFileRequest&) {
        asked = true;
        return false;
    });
    vcl::testing::Key(Press{'S', Place(31), L"\x13"}, kCtrl);
    EXPECT_TRUE(asked);
}

TEST_F(KeyRoadTest, ZoomToolAndLayerKeysByTheirPlaces) {
    const double start = child_->DocCanvas()->View()->info->Zoom();
    // Ctrl and the key right of L: ";" on US and Japanese keyboards alike.
    vcl::testing::Key(Press{';', Place(39), L";"}, kCtrl);
    const double in = child_->DocCanvas()->View()->info->Zoom();
    EXPECT_GT(in, start);
    // Ctrl and the key right of 0.
    vcl::testing::Key(Press{'-', Place(12), L"-"}, kCtrl);
    EXPECT_EQ(child_->DocCanvas()->View()->info->Zoom(), start);

    // Tool keys carried by the Tool menu's items.
    vcl::testing::Key(Press{'E', Place(18), L"e"});
    EXPECT_EQ(TMainForm::CurrentToolIndex(), ToolIndex("ActionToolEraser"));
    vcl::testing::Key(Press{'B', Place(48), L"b"});
    EXPECT_EQ(TMainForm::CurrentToolIndex(), ToolIndex("ActionToolBrush"));
    EXPECT_FALSE(CanvasGot('E') || CanvasGot('B'));

    // Brush sizes by the keys right of P and of L: "@" and ":" of the
    // Japanese layout, "[" and "'" of the US one.
    int large = 0, small = 0;
    PanelCalls().FormBrush_OnLargeSize = [&large] { ++large; };
    PanelCalls().FormBrush_OnSmallSize = [&small] { ++small; };
    vcl::testing::Key(Press{'@', Place(26), L"@"});
    vcl::testing::Key(Press{'[', Place(26), L"["});
    vcl::testing::Key(Press{':', Place(40), L":"});
    vcl::testing::Key(Press{'\'', Place(40), L"'"});
    EXPECT_EQ(large, 2);
    EXPECT_EQ(small, 2);

    // Ctrl+Shift+1 adds a 1-bit layer: Shift+1 types "!" on a US keyboard.
    vcl::testing::Key(Press{'!', Place(2), L"!"}, kCtrlShift);
    ASSERT_EQ(Core()->layers.Count(), 2);
    EXPECT_EQ(Core()->ActiveLayer()->kind, neet::LayerType1Bpp);
}

TEST_F(KeyRoadTest, TheSnapItemsKeepF1ToF3WhateverKeysTheirActionsGet) {
    neet::CMangaAlign* align = neet::AM()->Align();
    // The brush disables the shape snaps: F1 is used up.
    vcl::testing::Key(win::VK_F1);
    EXPECT_EQ(align->Shape(), neet::AlignShapeOff);
    EXPECT_FALSE(CanvasGot(win::VK_F1));
    // The rectangle selection allows them.
    vcl::testing::Key(Press{'M', Place(50), L"m"});
    vcl::testing::Key(win::VK_F1);
    EXPECT_EQ(align->Shape(), 1);
    vcl::testing::Key(win::VK_F1 + 2);
    EXPECT_EQ(align->Shape(), 3);

    // Grid on F6 in the table: the action's key runs it whatever the menu
    // shows; the item keeps F1, which the brush still refuses.
    MainForm->Shortcut.Overwrite(std::make_unique<CShortcutPattern>(L"SnapGrid", false, false, false, L"F6").get());
    TFormShortcut::Apply();
    EXPECT_EQ(MainForm->SnapShapeGridItem->ShortCut(), win::VK_F1);
    EXPECT_EQ(vcl::ShortCutToText(MainForm->SnapShapeGridItem->ShortCut()), L"F1");
    vcl::testing::Key(Press{'B', Place(48), L"b"});
    align->SetShape(neet::AlignShapeOff);
    vcl::testing::Key(win::VK_F1);
    EXPECT_EQ(align->Shape(), neet::AlignShapeOff);
    vcl::testing::Key(win::VK_F1 + 5);
    EXPECT_EQ(align->Shape(), 1);

    // A table without keys leaves the three items theirs.
    MainForm->Shortcut.ClearKey();
    TFormShortcut::Apply();
    vcl::testing::Key(Press{'M', Place(50), L"m"});
    EXPECT_EQ(TMainForm::CurrentToolIndex(), ToolIndex("ActionToolBrush"));
    MainForm->FindAction("ActionToolSelectRect")->Execute();
    align->SetShape(neet::AlignShapeOff);
    vcl::testing::Key(win::VK_F1 + 1);
    EXPECT_EQ(align->Shape(), 2);
}

TEST_F(KeyRoadTest, TabTogglesTheToolWindowsFromTheCanvas) {
    const bool shown = MainForm->ToolWindowsShown;
    vcl::testing::Key(win::VK_TAB);
    EXPECT_EQ(MainForm->ToolWindowsShown, !shown);
    vcl::testing::Key(win::VK_TAB);
    EXPECT_EQ(MainForm->ToolWindowsShown, shown);
    EXPECT_FALSE(CanvasGot(win::VK_TAB));
}

// A move-tool drag stays pending: Escape drops it, and a File key's menu
// commits it before the command runs, as one undo step.
TEST_F(KeyRoadTest, AFileKeyCommitsAPendingLayerMoveFirst) {
    vcl::testing::Key(Press{'V', Place(47), L"v"});
    ASSERT_EQ(TMainForm::CurrentToolIndex(), ToolIndex("ActionToolMove"));
    const std::string before = LastLabel();
    Drag(200, 150, 0, 20);
    ASSERT_TRUE(Event()->Mouse()->layerMove);
    vcl::testing::Key(win::VK_ESCAPE);
    EXPECT_FALSE(Event()->Mouse()->layerMove);
    EXPECT_EQ(LastLabel(), before);
    EXPECT_EQ(Pixels(), drawn_);

    Drag(200, 150, 0, 20);
    ASSERT_TRUE(Event()->Mouse()->layerMove);
    EXPECT_EQ(LastLabel(), before);
    vcl::testing::ExpectModal("TFormNew", [](vcl::TForm& form) { form.SetModalResult(vcl::mrCancel); });
    vcl::testing::Key(Press{'N', Place(49), L"\x0e"}, kCtrl);
    EXPECT_FALSE(Event()->Mouse()->layerMove);
    EXPECT_NE(LastLabel(), before);
    EXPECT_NE(Pixels(), drawn_);
    // The move is undone as one step.
    vcl::testing::Key(Press{'Z', Place(44), L"\x1a"}, kCtrl);
    EXPECT_EQ(Pixels(), drawn_);
}

TEST_F(KeyRoadTest, ClosingTheWindowCommitsAPendingLayerMoveFirst) {
    vcl::testing::Key(Press{'V', Place(47), L"v"});
    const std::string before = LastLabel();
    Drag(200, 150, 0, 20);
    ASSERT_TRUE(Event()->Mouse()->layerMove);
    vcl::testing::ExpectBox(L"Save before closing?", win::IDCANCEL);
    bool canClose = true;
    child_->OnCloseQuery(child_, canClose);
    EXPECT_FALSE(canClose);
    // What a Yes would have saved holds the move, as one undo step.
    EXPECT_FALSE(Event()->Mouse()->layerMove);
    EXPECT_NE(LastLabel(), before);
    EXPECT_NE(Pixels(), drawn_);
}

}  // namespace
