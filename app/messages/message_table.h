// The windows' text tables. Each table is a constexpr array of rows, one per
// id that has a text, sorted by id; one lookup reads them all.
#pragma once

#include <span>
#include <string>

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
