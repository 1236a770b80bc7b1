// The texts of three dialogs: the preferences dialog's status lines and list
// items (EnvStr), the rasterize options dialog's colour depths
// (RasterizeOptionStr) and the print dialog's warning and positions
// (PrintOutStr).
#pragma once

#include <string>

// Each: the text of id in the current language; empty otherwise.
std::wstring EnvStr(int id);
std::wstring RasterizeOptionStr(int id);
std::wstring PrintOutStr(int id);
