// The windows' text tables. Each table is a constexpr array of rows, one per
// id that has a text, sorted by id; one lookup reads them all.
#pragma once

#include <span>
#include <string>
#include <vector>

struct TMessageRow {
    int id = 0;
    const wchar_t* japanese = nullptr;
    const wchar_t* english = nullptr;
    const wchar_t* chinese = nullptr;
    // A text the same in every language value, whatever it is; null for the
    // rows that have one text per language.
    const wchar_t* anyLanguage = nullptr;
};

// True when the ids rise strictly, as the lookup needs.
constexpr bool SortedById(std::span<const TMessageRow> table) {
    for (size_t i = 1; i < table.size(); ++i)
        if (table[i - 1].id >= table[i].id) return false;
    return true;
}

// The text of id in the current interface language (neet::SLocale: 0
// Japanese, 1 English, 2 Simplified Chinese). Empty for an id without a row
// and for any other language value, and there is no fallback to another
// language; a row's language-independent text answers every value.
std::wstring LookupMessage(std::span<const TMessageRow> table, int id);

// One item of a list that a window fills from its table: the text of id,
// then suffix (for the few items that add a number to a shared text).
struct TMessageItem {
    int id = 0;
    const wchar_t* suffix = L"";
};

// A window's own caption in the interface language: Japanese for 0, Simplified
// Chinese for 2, English for every other value (the windows' fallback).
const wchar_t* LanguageText(const wchar_t* japanese, const wchar_t* english, const wchar_t* chinese);

// A table's lookup function.
using TMessageTable = std::wstring (*)(int);

// The texts of a window's list, in the order of its ids, so that an item's
// index is its place in the list.
std::vector<std::wstring> MessageItems(TMessageTable table, std::span<const int> ids);
std::vector<std::wstring> MessageItems(TMessageTable table, std::span<const TMessageItem> items);
