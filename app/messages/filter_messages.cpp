/*
 * Holds the filter dialogs' text tables and answers each getter with LookupMessage over its own
 * table. GradStr has no table behind it at all. Every table is checked at build time by
 * SortedById.
 */
#include "app/messages/filter_messages.h"

#include "app/messages/message_table.h"

namespace {

constexpr TMessageRow kFilterBalanceStr[] = {
    {0, L"合成", L"Mix", L"混合"},
    {1, L"加算", L"Add", L"添加"},
    {2, L"減算", L"Sub", L"减去"},
};
static_assert(SortedById(kFilterBalanceStr));

// Row 2 also serves as the start of the gamma label, through kFilterLevelGammaLabel.
constexpr TMessageRow kFilterLevelStr[] = {
    {0, L"標準", L"Default", L"标准"},
    {1, L"RGB", L"RGB", L"RGB"},
    {2, L"ガンマ", L"Gamma", L"伽玛"},
};
static_assert(SortedById(kFilterLevelStr));

constexpr TMessageRow kFilterMosaicStr[] = {
    {0, L"選択範囲を優先", L"Prioritize Selected Area", L"选区优先"},
    {1, L"正方形をキープ", L"Keep the Square", L"保持正方形"},
};
static_assert(SortedById(kFilterMosaicStr));

// Ids 0 to 4 are listed in order as the dither style items.
constexpr TMessageRow kDitherStr[] = {
    {0, L"ハーフトーン", L"Halftone", L"网点"},
    {1, L"50% を基準に", L"50% Criteria", L"以 50% 为基准"},
    {2, L"順列 (4x4 ディザ)", L"Order (4x4 Dither)", L"顺序 (4x4 仿色)"},
    {3, L"横ライン (4x4 ディザ)", L"Horizontal Line (4x4 Dither)", L"横线 (4x4 仿色)"},
    {4, L"縦ライン (4x4 ディザ)", L"Vertical Line (4x4 Dither)", L"竖线 (4x4 仿色)"},
};
static_assert(SortedById(kDitherStr));

// Every row's Chinese column holds the English text. Id 16 has a row even though the header's item
// list stops at 15.
constexpr TMessageRow kWagaraStr[] = {
    {0, L"青海波", L"Sea (Seigaiha)", L"Sea (Seigaiha)"},
    {1, L"菱青海波", L"Sea (Hishi Seigaiha)", L"Sea (Hishi Seigaiha)"},
    {2, L"七宝", L"Sippou", L"Sippou"},
    {3, L"算木崩し", L"Sanki Kuzushi", L"Sanki Kuzushi"},
    {4, L"矢絣", L"Arrow (Yagasuri)", L"Arrow (Yagasuri)"},
    {5, L"矢絣 2", L"Arrow 2 (Yagasuri)", L"Arrow 2 (Yagasuri)"},
    {6, L"鱗", L"Scale (Uroko)", L"Scale (Uroko)"},
    {7, L"千鳥格子", L"Hound's Tooth", L"Hound's Tooth"},
    {8, L"水玉", L"Polka Dot", L"Polka Dot"},
    {9, L"摺疋田", L"Suri Bitta", L"Suri Bitta"},
    {10, L"亀甲", L"Turtle (Kikkou)", L"Turtle (Kikkou)"},
    {11, L"市松", L"Checker Board", L"Checker Board"},
    {12, L"麻の葉", L"Asanoha", L"Asanoha"},
    {13, L"立湧", L"Tatewaku", L"Tatewaku"},
    {14, L"分銅繋ぎ", L"Hundou Tsunagi", L"Hundou Tsunagi"},
    {15, L"紗綾形", L"Sayagata", L"Sayagata"},
    {16, L"檜垣", L"Higaki", L"Higaki"},
};
static_assert(SortedById(kWagaraStr));

}  // namespace

// Each getter takes only its own table, so an id from one table means nothing to another.
std::wstring FilterBalanceStr(int id) { return LookupMessage(kFilterBalanceStr, id); }
std::wstring FilterLevelStr(int id) { return LookupMessage(kFilterLevelStr, id); }
std::wstring FilterMosaicStr(int id) { return LookupMessage(kFilterMosaicStr, id); }
std::wstring DitherStr(int id) { return LookupMessage(kDitherStr, id); }
std::wstring WagaraStr(int id) { return LookupMessage(kWagaraStr, id); }
// The gradient table's ids 0 to 14 carry no text in any language, so every
// id answers the empty string.
std::wstring GradStr(int) { return {}; }
