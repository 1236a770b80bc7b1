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

// The preferences dialog's combo boxes, in item order.
inline constexpr int kEnvTailItems[] = {3, 4};
inline constexpr int kEnvDragTypeItems[] = {5, 6};
inline constexpr int kEnvDragDirItems[] = {7, 8};
// The rasterize options dialog's colour depths.
inline constexpr int kRasterizeOptionBppItems[] = {0, 1};
// The print dialog's positions.
inline constexpr int kPrintOutPosItems[] = {1, 2};
