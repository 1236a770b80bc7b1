/*
 * Implements the single lookup that every text table shares and turns a table's lookup function
 * into a window's list of item texts. The list builders call the function once per id, in the
 * order given, so item n of the result is the text of the nth id.
 */
#include "app/messages/message_table.h"

#include <algorithm>

#include "engine/base/message.h"

std::wstring LookupMessage(std::span<const TMessageRow> table, int id) {
    // lower_bound gives the first row whose id is not below the wanted one. For id 8 in a table
    // holding 7 and 10 it stops at 10, and the id check below turns that into an empty result.
    const auto row = std::lower_bound(table.begin(), table.end(), id,
                                      [](const TMessageRow& r, int wanted) { return r.id < wanted; });
    if (row == table.end() || row->id != id) return {};
    // A language-independent text is returned before the locale is read, so it answers even the
    // locale values that give other rows nothing.
    if (row->anyLanguage != nullptr) return row->anyLanguage;
    const wchar_t* text = nullptr;
    switch (neet::SLocale()) {
    case 0: text = row->japanese; break;
    case 1: text = row->english; break;
    case 2: text = row->chinese; break;
    default: break;
    }
    return text != nullptr ? std::wstring(text) : std::wstring();
}

// Unlike LookupMessage, any locale other than 0 or 2 falls back to the English text instead of
// returning nothing.
const wchar_t* LanguageText(const wchar_t* japanese, const wchar_t* english, const wchar_t* chinese) {
    switch (neet::SLocale()) {
    case 0: return japanese;
    case 2: return chinese;
    default: return english;
    }
}

std::vector<std::wstring> MessageItems(TMessageTable table, std::span<const int> ids) {
    std::vector<std::wstring> texts;
    texts.reserve(ids.size());
    for (int id : ids) texts.push_back(table(id));
    return texts;
}

std::vector<std::wstring> MessageItems(TMessageTable table, std::span<const TMessageItem> items) {
    std::vector<std::wstring> texts;
    texts.reserve(items.size());
    // The suffix is appended after the looked-up text. An id without a row therefore gives just
    // the suffix.
    for (const TMessageItem& item : items) texts.push_back(table(item.id) + item.suffix);
    return texts;
}
