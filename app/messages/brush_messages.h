// The brush windows' texts: the brush window's default brush names,
// captions, file-dialog filters and messages (BrushStr), the brush control
// window's slider labels and status lines (BrushControlStr) and the brush
// editor's brush type names (BrushDesignStr).
#pragma once

#include <string>

#include "app/messages/message_table.h"

// Each: the text of id in the current language; empty for an id without a
// row and for any other language value.
std::wstring BrushStr(int id);
std::wstring BrushControlStr(int id);
std::wstring BrushDesignStr(int id);

// The default brushes' names from BrushStr, in the order they are made; the
// second edge pen is the edge pen's name and " 2".
inline constexpr TMessageItem kBrushDefaultNames[] = {{0}, {1}, {2}, {3}, {4}, {5}, {5, L" 2"}, {6}, {7}, {50}, {8}};
// The default script brushes' names from BrushStr, in the order they are made.
inline constexpr int kBrushScriptDefaultNames[] = {30, 31, 32, 33, 34, 35, 37, 38, 39, 40};
// Both default erasers are named with this id.
inline constexpr int kBrushEraserName = 8;

// The brush editor's type box, filled by the kind of brush being edited: a
// script brush, a picture-based brush (bitmap, bitmap watercolour, scatter,
// scatter watercolour, pattern, roller) and every other brush, whose list
// holds the edge pen twice, the second time followed directly by "2".
inline constexpr int kBrushDesignScriptTypes[] = {7};
inline constexpr int kBrushDesignPictureTypes[] = {8, 12, 9, 10, 13, 14};
inline constexpr TMessageItem kBrushDesignOtherTypes[] = {{0}, {1}, {2}, {3}, {4}, {4, L"2"}, {5}, {6}, {15}};
