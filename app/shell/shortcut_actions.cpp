// The main window's side of the command keys: reading and writing
// shortcut.xml through the table, and File > Shortcut Settings...
#include "app/messages/main_messages.h"
#include "app/shell/main_form.h"
#include "app/shell/stand_ins.h"
#include "app/shortcuts/form_shortcut.h"
#include "platform/win/message_box.h"

void TMainForm::BindShortcutTable() {
    ShortcutLoad = [this](const std::wstring& path) { Shortcut.Open(path); };
    // A file that cannot be written loses the keys edited since start-up:
    // say so with the path; the close goes on either way.
    ShortcutSave = [this](const std::wstring& path) {
        if (Shortcut.Save(path)) return;
        win::MessageBoxW(Handle(), MainStr(46) + L"\n\n" + path, kProgramTitle, win::MB_OK | win::MB_ICONWARNING);
    };
}

void TMainForm::ActionFileShortcutExecute(vcl::TObject*) {
    if (FormShortcut == nullptr) return;
    Shortcut.backup = Shortcut.list;
    if (FormShortcut->ShowModal() == vcl::mrOk) {
        TFormShortcut::Apply();
    } else {
        Shortcut.list = Shortcut.backup;
    }
}
