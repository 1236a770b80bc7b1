// The main window's texts: its questions and warnings on opening, creating,
// saving and autosaving, the menu captions that change while it runs, the
// status-line texts of the pen tablet and of autosave, the names new
// documents give their first layer and comic guide, and two labels of the
// file dialogs' type filters.
#pragma once

#include <string>

// The text of id (4 to 65, with holes) in the current language; empty
// otherwise.
std::wstring MainStr(int id);
