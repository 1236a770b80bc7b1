// The shortcut editor's texts: the reset question (ShortcutStr), the key
// input dialog's note on a taken key (ShortcutInputStr) and the command
// categories (ShortcutMenuStr).
#pragma once

#include <string>

// Each: the text of id in the current language; empty for an id without a
// row and for any other language value.
std::wstring ShortcutStr(int id);
std::wstring ShortcutInputStr(int id);
std::wstring ShortcutMenuStr(int id);

// The category list, row n being category n.
inline constexpr int kShortcutMenuItems[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
