// The command keys bound to the main window's actions, and keys reaching them.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/shortcuts/form_shortcut.h"
#include "app/shortcuts/shortcut_table.h"
#include "engine/commands/select_commands.h"
#include "platform/vcl/testing.h"
#include "platform/win/keyboard.h"
#include "tests/app/shell/shell_fixture.h"

namespace {

// Every action of the main window by name, with its key.
std::map<std::string, vcl::TShortCut> ActionKeys() {
    std::map<std::string, vcl::TShortCut> keys;
    for (int i = 0; i < MainForm->ComponentCount(); ++i)
        if (auto* a = dynamic_cast<vcl::TAction*>(MainForm->Components(i))) keys[a->Name()] = a->ShortCut();
    return keys;
}

vcl::TAction* ActionOf(const TShortcutRow& row) { return dynamic_cast<vcl::TAction*>(MainForm->FindComponent(row.action)); }

class ShortcutBindingTest : public ShellTest {};

}  // namespace

TEST_F(ShortcutBindingTest, StartupBindsTheTableAndTouchesNoOtherAction) {
    const std::map<std::string, vcl::TShortCut> start = ActionKeys();
    // Actions the menus do not make yet are skipped.
    for (const TShortcutRow& row : kShortcutRows) {
        vcl::TAction* a = ActionOf(row);
        if (a == nullptr) continue;
        EXPECT_EQ(a->ShortCut(), vcl::TextToShortCut(MainForm->Shortcut.GetShortcut(row.id))) << row.action;
    }
    EXPECT_EQ(MainForm->ActionFileNew->ShortCut(), 0x404E);
    EXPECT_EQ(MainForm->ActionFileProject->ShortCut(), 0);
    EXPECT_EQ(MainForm->EditUndoItem->ShortCut(), 0x405A);
    EXPECT_EQ(vcl::ShortCutToText(MainForm->EditUndoItem->ShortCut()), L"Ctrl+Z");
    EXPECT_EQ(dynamic_cast<vcl::TAction*>(MainForm->FindComponent("ActionViewZoomIn"))->ShortCut(), 0x40BB);

    // An empty table clears the 141 and leaves the rest: Tab among them.
    MainForm->Shortcut.ClearKey();
    TFormShortcut::Apply();
    std::map<std::string, vcl::TShortCut> cleared = ActionKeys();
    for (const TShortcutRow& row : kShortcutRows) {
        if (!cleared.contains(row.action)) continue;
        EXPECT_EQ(cleared.at(row.action), 0) << row.action;
        cleared.erase(row.action);
    }
    for (const auto& [name, key] : cleared) EXPECT_EQ(key, start.at(name)) << name;
    EXPECT_EQ(MainForm->ActionWindowTab->ShortCut(), win::VK_TAB);

    // Binding twice is binding once.
    MainForm->Shortcut.SetDefault();
    TFormShortcut::Apply();
    TFormShortcut::Apply();
    EXPECT_EQ(ActionKeys(), start);

    // Shortcut Settings: the stand-in answers Cancel, the table is what it
    // was and nothing is bound (File > New keeps the key it carries).
    MainForm->Shortcut.Delete(CShortcutPattern(L"FileNew"));
    const std::vector<CShortcutPattern> before = MainForm->Shortcut.list;
    EXPECT_TRUE(MainForm->ActionFileShortcut->Execute());
    EXPECT_EQ(MainForm->Shortcut.GetShortcut(L"FileNew"), L"");
    EXPECT_EQ(MainForm->Shortcut.list.size(), before.size());
    EXPECT_EQ(MainForm->ActionFileNew->ShortCut(), 0x404E);
}

TEST_F(ShortcutBindingTest, KeysReachTheirActions) {
    NewDocument(400, 300, neet::LayerType32Bpp);
    // Something to undo, nothing to redo: the Edit menu's state decides.
    neet::EventSelectEllipse(Event(), 10, 10, 40, 30, 0, 0, neet::kSelectNew);
    ASSERT_TRUE(MainForm->AC()->DocCanvas()->CanUndo());
    vcl::testing::Activate(*MainForm);
    std::vector<std::string> ran;
    for (const TShortcutRow& row : kShortcutRows) {
        vcl::TAction* a = ActionOf(row);
        if (a == nullptr) continue;
        a->OnExecute = [&ran, a](vcl::TObject*) { ran.push_back(a->Name()); };
        a->SetEnabled(true);
    }
    struct Case {
        std::uint16_t vk;
        vcl::TShiftState shift;
        const char* action;  // null for none
    } const cases[] = {
        {'Z', vcl::TShiftState(vcl::ssCtrl), "ActionEditUndo"},
        {'Y', vcl::TShiftState(vcl::ssCtrl), nullptr},
        {'N', vcl::TShiftState(vcl::ssCtrl), "ActionFileNew"},
        {'S', vcl::TShiftState(vcl::ssCtrl), "ActionFileSave"},
        {0xBB, vcl::TShiftState(vcl::ssCtrl), "ActionViewZoomIn"},
        {0xBD, vcl::TShiftState(vcl::ssCtrl), "ActionViewZoomOut"},
        {'G', vcl::TShiftState(vcl::ssCtrl), "ActionViewGrid"},
        {0xC0, vcl::TShiftState(), "ActionBrushLarge"},
        {0xBA, vcl::TShiftState(), "ActionBrushSmall"},
        {'1', vcl::TShiftState(vcl::ssCtrl | vcl::ssShift), "ActionLayerAdd1"},
        {'2', vcl::TShiftState(vcl::ssCtrl | vcl::ssShift), "ActionLayerAdd8"},
    };
    for (const Case& c : cases) {
        ran.clear();
        vcl::testing::Key(c.vk, c.shift);
        EXPECT_EQ(ran, c.action != nullptr ? std::vector<std::string>{c.action} : std::vector<std::string>())
            << c.vk;
    }
    // Two commands on one key: the Edit menu comes first.
    MainForm->Shortcut.Overwrite(std::make_unique<CShortcutPattern>(L"ToolBrush", true, false, false, L"J").get());
    MainForm->Shortcut.Overwrite(std::make_unique<CShortcutPattern>(L"EditUndo", true, false, false, L"J").get());
    TFormShortcut::Apply();
    ran.clear();
    vcl::testing::Key('J', vcl::TShiftState(vcl::ssCtrl));
    EXPECT_EQ(ran, std::vector<std::string>{"ActionEditUndo"});
}
