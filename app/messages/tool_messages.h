// The tool windows' texts: the tool options window's combo-box items
// (ControlStr), the tool names (ToolbarStr), the palette and snap windows'
// captions, the selection-border dialog's items and the pattern-name dialog's
// status lines. The preferences, rasterize-option and colour-management
// tables sit in dialog_messages.h and new_messages.h.
#pragma once

#include <string>

// Each: the text of id in the current language; empty for an id without a
// row and for any other language value.
std::wstring ControlStr(int id);
std::wstring ToolbarStr(int id);
std::wstring PaletteStr(int id);
std::wstring AlignStr(int id);
std::wstring SelectBorderStr(int id);
// Returns its texts unfilled; the dialog's NStr passes them through
// neet::SReplace.
std::wstring TextureNameStr(int id);

// The tool options window's combo boxes, in item order. Id 9 ("Circle2") is
// in no list.
inline constexpr int kControlBrushTypeItems[] = {20, 21, 22, 23, 24, 25, 26};
inline constexpr int kControlStampModeItems[] = {0, 1};
inline constexpr int kControlStampTypeItems[] = {2, 3, 4};
inline constexpr int kControlBucketTypeItems[] = {5, 6};
inline constexpr int kControlWandTypeItems[] = {5, 6};
inline constexpr int kControlGradColorItems[] = {13, 14, 15, 16};
inline constexpr int kControlGradTypeItems[] = {7, 8};
inline constexpr int kControlGradWrapItems[] = {10, 11, 12};

// The tool names, one per tool, in the order of the tool-selection commands.
inline constexpr int kToolbarToolCount = 26;

// The selection-border dialog's combo box.
inline constexpr int kSelectBorderItems[] = {0, 1, 2};
