// The filter dialogs' texts: the levels, mosaic and dither dialogs' items,
// the traditional-pattern names (WagaraStr), and two tables nothing reads
// (FilterBalanceStr, and GradStr, whose every id is empty).
#pragma once

#include <string>

// Each: the text of id in the current language; empty for an id without a
// row and for any other language value. No placeholder is filled.
std::wstring FilterBalanceStr(int id);
std::wstring FilterLevelStr(int id);
std::wstring FilterMosaicStr(int id);
std::wstring DitherStr(int id);
std::wstring WagaraStr(int id);
std::wstring GradStr(int id);

// The dialogs' combo boxes, in item order. The levels dialog's gamma label
// begins with FilterLevelStr 2.
inline constexpr int kFilterLevelHistItems[] = {0, 1};
inline constexpr int kFilterLevelGammaLabel = 2;
inline constexpr int kFilterMosaicTypeItems[] = {0, 1};
inline constexpr int kDitherStyleItems[] = {0, 1, 2, 3, 4};
// Item n is pattern type n; WagaraStr 16 names a pattern the dialog does not
// draw and is not listed.
inline constexpr int kWagaraTypeItems[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
