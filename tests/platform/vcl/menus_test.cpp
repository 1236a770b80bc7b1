#include "platform/vcl/menus.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/forms.h"
#include "platform/vcl/testing.h"
#include "platform/win/keyboard.h"

namespace {

using vcl::TMenuItem;

class TDialogForKeys : public vcl::TForm {
public:
    explicit TDialogForKeys(vcl::TComponent* owner) : vcl::TForm(owner) { SetClassName("TFormDialogForKeys"); }
};

// A main window with File (Save, Pen Tablet > Initialize) and Window menus,
// an action list, and a dialog; every handler logs itself.
class MenuRouting : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(vcl::Application().MainForm(), nullptr);
        vcl::Application().CreateForm(main_);
        menu_ = new vcl::TMainMenu(main_);
        main_->SetMenu(menu_);
        list_ = new vcl::TActionList(main_);

        file_ = Item(menu_->Items(), "File", L"&File", 0);
        save_ = Item(file_, "Save", L"&Save", vcl::scCtrl | 'S');
        tablet_ = Item(file_, "Tablet", L"Pen Tablet", 0);
        init_ = Item(tablet_, "Init", L"Initialize", vcl::scCtrl | 'T');
        window_ = Item(menu_->Items(), "Window", L"&Window", 0);
        // An item that shows an action: its key runs the action once.
        redo_ = new vcl::TAction(main_);
        redo_->SetActionList(list_);
        redo_->SetCaption(L"Redo");
        redo_->SetShortCut(vcl::scCtrl | 'Y');
        redo_->OnExecute = [this](vcl::TObject*) { log_.push_back("Redo.Execute"); };
        auto* redoItem = Item(window_, "RedoItem", L"", 0);
        redoItem->SetAction(redo_);
        // An action no item carries.
        tab_ = new vcl::TAction(main_);
        tab_->SetActionList(list_);
        tab_->SetShortCut(win::VK_TAB);
        tab_->OnExecute = [this](vcl::TObject*) { log_.push_back("Tab.Execute"); };
        vcl::testing::Activate(*main_);
    }
    void TearDown() override { main_->Free(); }

public:
    TMenuItem* Item(TMenuItem* parent, const std::string& name, const std::wstring& caption, vcl::TShortCut key) {
        auto* item = new TMenuItem(main_);
        item->SetName(name);
        item->SetCaption(caption);
        item->SetShortCut(key);
        item->OnClick = [this, name](vcl::TObject*) { log_.push_back(name); };
        parent->Add(item);
        return item;
    }

    vcl::TForm* main_ = nullptr;
    vcl::TMainMenu* menu_ = nullptr;
    vcl::TActionList* list_ = nullptr;
    TMenuItem *file_, *save_, *tablet_, *init_, *window_;
    vcl::TAction *redo_, *tab_;
    std::vector<std::string> log_;
};

TEST_F(MenuRouting, AKeyRunsTheOpeningHandlersFirstAndActsOnlyThroughEnabledLevels) {
    struct Case {
        const char* what;
        std::uint16_t vk;
        vcl::TShiftState shift;
        std::function<void(MenuRouting&)> setUp;
        std::vector<std::string> log;
    };
    const vcl::TShiftState ctrl = vcl::TShiftState() << vcl::ssCtrl;
    const Case cases[] = {
        {"an item of a top menu", 'S', ctrl, nullptr, {"File", "Save"}},
        {"an item of a submenu", 'T', ctrl, nullptr, {"File", "Tablet", "Init"}},
        {"a level disabled by an opening handler", 'T', ctrl,
         [](MenuRouting& t) {
             t.file_->OnClick = [&t](vcl::TObject*) {
                 t.log_.push_back("File");
                 t.tablet_->SetEnabled(false);
             };
         },
         {"File", "Tablet"}},
        {"a disabled item", 'S', ctrl, [](MenuRouting& t) { t.save_->SetEnabled(false); }, {"File"}},
        {"an item showing an action", 'Y', ctrl, nullptr, {"Window", "Redo.Execute"}},
        {"an action no item carries", win::VK_TAB, vcl::TShiftState(), nullptr, {"Tab.Execute"}},
        {"a disabled action", win::VK_TAB, vcl::TShiftState(), [](MenuRouting& t) { t.tab_->SetEnabled(false); },
         {}},
        {"a key nobody carries", 'S', vcl::TShiftState(), nullptr, {}},
        {"the same letter with Shift", 'S', vcl::TShiftState() << vcl::ssCtrl << vcl::ssShift, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log_.clear();
        for (TMenuItem* item : {save_, tablet_}) item->SetEnabled(true);
        tab_->SetEnabled(true);
        file_->OnClick = [this](vcl::TObject*) { log_.push_back("File"); };
        if (c.setUp) c.setUp(*this);
        vcl::testing::Key(c.vk, c.shift);
        EXPECT_EQ(log_, c.log);
    }
}

// The opening handlers disable items, never the actions behind them.
TEST_F(MenuRouting, DisablingAnItemLeavesItsActionEnabled) {
    TMenuItem* item = menu_->FindItem(vcl::scCtrl | 'Y');
    ASSERT_NE(item, nullptr);
    item->SetEnabled(false);
    EXPECT_FALSE(item->Enabled());
    EXPECT_TRUE(redo_->Enabled());
    // The item carries the key: used up through the disabled item.
    vcl::testing::Key('Y', vcl::TShiftState() << vcl::ssCtrl);
    EXPECT_EQ(log_, std::vector<std::string>{"Window"});
    log_.clear();
    EXPECT_TRUE(redo_->Execute());
    EXPECT_EQ(log_, std::vector<std::string>{"Redo.Execute"});
    // A recaptioned item recaptions its action; a disabled action disables the item.
    item->SetCaption(L"Again");
    EXPECT_EQ(redo_->Caption(), L"Again");
    item->SetEnabled(true);
    redo_->SetEnabled(false);
    EXPECT_FALSE(item->Enabled());
}

TEST_F(MenuRouting, WhileADialogIsModalTheMainWindowsKeysAreOff) {
    auto* dialog = new TDialogForKeys(main_);
    vcl::testing::ExpectModal("TFormDialogForKeys", [](vcl::TForm& form) {
        vcl::testing::Key('S', vcl::TShiftState() << vcl::ssCtrl);
        vcl::testing::Key(win::VK_TAB);
        form.SetModalResult(vcl::mrOk);
    });
    EXPECT_EQ(dialog->ShowModal(), vcl::mrOk);
    EXPECT_TRUE(log_.empty());
}

TEST_F(MenuRouting, TheMenuBarShowsCaptionsWithTheirKeysAndOpensThroughTheHandlers) {
    QMenuBar* bar = menu_->Bar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), 2);
    EXPECT_EQ(bar->actions()[0]->text(), "&File");
    EXPECT_EQ(save_->Handle()->text(), "&Save\tCtrl+S");
    EXPECT_EQ(window_->Items(0)->Handle()->text(), "Redo\tCtrl+Y");
    // Qt never sees the shortcut itself.
    EXPECT_TRUE(save_->Handle()->shortcut().isEmpty());
    // The menu opening runs its handler; choosing an item clicks it.
    emit file_->SubMenu()->aboutToShow();
    save_->Handle()->trigger();
    EXPECT_EQ(log_, (std::vector<std::string>{"File", "Save"}));
    // The bar is a strip along the top of the client area.
    EXPECT_EQ(bar->geometry().top(), 0);
    EXPECT_EQ(bar->geometry().width(), main_->ClientWidth());
}

// An item that keeps a key of its own (the snap items' F1 to F3) carries it
// through the menu, whatever key its action is given; the action's own key
// is the action's alone and runs it without the menu's handlers.
TEST_F(MenuRouting, AnItemKeepingItsOwnKeyLeavesTheActionsKeyToTheAction) {
    auto* grid = new vcl::TAction(main_);
    grid->SetActionList(list_);
    grid->SetCaption(L"Grid");
    grid->OnExecute = [this](vcl::TObject*) { log_.push_back("Grid.Execute"); };
    TMenuItem* item = Item(window_, "GridItem", L"", 0);
    item->OnClick = nullptr;
    item->SetAction(grid);
    item->SetKeepShortCut(true);
    item->SetShortCut(win::VK_F1);
    EXPECT_EQ(grid->ShortCut(), 0);
    grid->SetShortCut(win::VK_F1 + 5);
    EXPECT_EQ(item->ShortCut(), win::VK_F1);
    EXPECT_EQ(item->Handle()->text(), "Grid\tF1");
    EXPECT_EQ(menu_->FindItem(win::VK_F1 + 5), nullptr);

    struct Case {
        const char* what;
        std::uint16_t vk;
        bool itemEnabled;
        std::vector<std::string> log;
    } const cases[] = {
        {"the item's key through the menu", win::VK_F1, true, {"Window", "Grid.Execute"}},
        {"the item's key, item disabled: used up", win::VK_F1, false, {"Window"}},
        {"the action's key, item disabled: the action runs", win::VK_F1 + 5, false, {"Grid.Execute"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log_.clear();
        item->SetEnabled(c.itemEnabled);
        vcl::testing::Key(c.vk);
        EXPECT_EQ(log_, c.log);
    }
    // The action losing its key leaves the item's.
    grid->SetShortCut(0);
    EXPECT_EQ(item->ShortCut(), win::VK_F1);
    // Without the flag the item shows its action's key again.
    item->SetKeepShortCut(false);
    EXPECT_EQ(item->ShortCut(), 0);
}

// Physical keys as a keyboard gives them: the key's place decides the code
// of the punctuation keys, the typed letter that of letters.
TEST_F(MenuRouting, PhysicalKeysReachTheKeysOfTheirPlaces) {
    redo_->SetShortCut(win::VK_OEM_3);  // "@" on the Japanese layout
    const vcl::TShiftState ctrl = vcl::TShiftState() << vcl::ssCtrl;
    struct Case {
        const char* what;
        vcl::testing::TKeyPress key;
        vcl::TShiftState shift;
        std::vector<std::string> log;
    } const cases[] = {
        {"JP @ key", {Qt::Key_At, 26 + 8, L"@"}, {}, {"Window", "Redo.Execute"}},
        {"US [ key at the JP @ place", {Qt::Key_BracketLeft, 26 + 8, L"["}, {}, {"Window", "Redo.Execute"}},
        {"US Shift+2 types @ but is the 2 key", {Qt::Key_At, 3 + 8, L"@"}, vcl::TShiftState() << vcl::ssShift, {}},
        {"QWERTZ Ctrl+S", {Qt::Key_S, 31 + 8, L"\x13"}, ctrl, {"File", "Save"}},
        {"Cyrillic Ctrl+T place", {0x0435, 20 + 8, L""}, ctrl, {"File", "Tablet", "Init"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log_.clear();
        vcl::testing::Key(c.key, c.shift);
        EXPECT_EQ(log_, c.log);
    }
}

TEST(ShortCutText, NamesKeysAsMenusShowThem) {
    struct Case {
        vcl::TShortCut key;
        const wchar_t* text;
    };
    const Case cases[] = {
        {vcl::scCtrl | 'Z', L"Ctrl+Z"},      {vcl::scCtrl | vcl::scShift | 'S', L"Ctrl+Shift+S"},
        {win::VK_TAB, L"Tab"},               {win::VK_F1 + 4, L"F5"},
        {vcl::scAlt | win::VK_DELETE, L"Alt+Del"}, {win::VK_ADD, L"Num +"}, {0, L""},
    };
    for (const Case& c : cases) EXPECT_EQ(vcl::ShortCutToText(c.key), c.text) << c.key;
}

// OnPopup runs first and may fill the menu; the test's answer chooses an
// item (its Click runs) or dismisses the menu.
TEST(TPopupMenu, OnPopupRunsFirstAndTheScriptChooses) {
    vcl::TForm form;
    auto* menu = new vcl::TPopupMenu(&form);
    menu->SetName("PopupMenuBrush");
    std::vector<std::string> log;
    TMenuItem* a = nullptr;
    menu->OnPopup = [&](vcl::TObject*) {
        log.push_back("popup");
        if (a != nullptr) return;
        a = new TMenuItem(menu);
        a->SetCaption(L"Straight line");
        a->OnClick = [&](vcl::TObject*) { log.push_back("a"); };
        menu->Items()->Add(a);
    };
    vcl::testing::ExpectPopup(menu, nullptr);
    menu->Popup(10, 10);
    EXPECT_EQ(log, std::vector<std::string>{"popup"});
    ASSERT_NE(a, nullptr);
    vcl::testing::ExpectPopup(menu, a);
    menu->Popup(10, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"popup", "popup", "a"}));
    // A disabled item cannot be chosen.
    a->SetEnabled(false);
    vcl::testing::ExpectPopup(menu, a);
    menu->Popup(10, 10);
    EXPECT_EQ(log.size(), 4u);
}

}  // namespace
