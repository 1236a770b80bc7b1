// Binding the table of command keys to the main window's actions. Each of the
// 141 ids has exactly one action (the table's last column); binding gives it
// the key the table holds for the id, or none. The other actions (Tab's among
// them) are never touched.
#pragma once

#include <string>

namespace vcl {
class TAction;
}

class TFormShortcut {
public:
    // The action takes the main window's key of the id; nothing happens
    // without a main window or an action.
    static void Apply(vcl::TAction* action, const std::wstring& id);
    // Every id to its action; an action the main window does not have is skipped.
    static void Apply();
};
