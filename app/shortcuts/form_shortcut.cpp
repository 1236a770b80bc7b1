/*
 * Applies the main window's shortcut table to its actions. Apply() looks up each row's action by
 * name, and the cast turns a missing or non-action component into null, which Apply(action, id)
 * skips.
 */
#include "app/shortcuts/form_shortcut.h"

#include "app/common/shell_windows.h"
#include "app/shortcuts/shortcut_table.h"
#include "platform/vcl/menus.h"

void TFormShortcut::Apply(vcl::TAction* action, const std::wstring& id) {
    IMainWindow* main = MainWindow();
    if (main == nullptr || action == nullptr) return;
    // Every bound action receives a value: an empty key clears it.
    action->SetShortCut(vcl::TextToShortCut(main->ShortcutTable().GetShortcut(id)));
}

void TFormShortcut::Apply() {
    IMainWindow* main = MainWindow();
    if (main == nullptr) return;
    for (const TShortcutRow& row : kShortcutRows)
        Apply(dynamic_cast<vcl::TAction*>(main->FindComponent(row.action)), row.id);
}
