// What the main window does for a document window's save.

#include "app/docwindow/doc_window.h"
#include "app/shell/main_form.h"
#include "engine/base/file.h"

// Returns false when the fast-KVP-save menu item is absent or unchecked; after a save,
// DocumentSaved updates child captions, then Lock, the recent list, RefreshAll and focus.
bool TMainForm::SaveKVPFast() { return HelpSaveKVPFastItem != nullptr && HelpSaveKVPFastItem->Checked(); }

void TMainForm::UpdateAllChildCaption() {
    // Child windows that are not TMDIChild are skipped.
    for (int i = 0; i < MDIChildCount(); ++i)
        if (auto* child = dynamic_cast<TMDIChild*>(MDIChildren(i))) child->UpdateCaption();
}

void TMainForm::DocumentSaved(const std::wstring& path, bool addToRecent) {
    UpdateAllChildCaption();
    if (Lock.enabled) Lock.LockAdd(SettingsFolder_, path);
    if (addToRecent) AddRecent(path);
    RefreshAll();
    SetFocus();
}
