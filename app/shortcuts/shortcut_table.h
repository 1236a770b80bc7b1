// The table of command keys: one entry per command id, 141 ids in a fixed
// order, grouped into ten categories by the beginning of the id. The main
// window builds it with the default keys, replaces it from shortcut.xml at
// start-up, binds it to its actions (form_shortcut.h) and writes it back at
// a normal close.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// One command's key: the modifiers and the name of the main key ("N", "F1",
// "Ins", ";"); an empty key means the command has none.
class CShortcutPattern {
public:
    CShortcutPattern() = default;
    explicit CShortcutPattern(const std::wstring& id) : id(id), name(id) {}
    CShortcutPattern(const std::wstring& id, bool ctrl, bool shift, bool alt, const std::wstring& key)
        : id(id), name(id), ctrl(ctrl), shift(shift), alt(alt), key(key) {}

    // "Ctrl+", "Shift+", "Alt+" for the flags set, then the key.
    std::wstring Text() const;

    std::wstring id;
    std::wstring category;
    std::wstring name;
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    std::wstring key;
};

// One row of the fixed table: the command, its default key and the action of
// the main window it is bound to.
struct TShortcutRow {
    const wchar_t* id;
    const wchar_t* key;  // empty: no default
    bool ctrl, shift, alt;
    const char* action;
};

inline constexpr std::size_t kShortcutCount = 141;
extern const std::array<TShortcutRow, kShortcutCount> kShortcutRows;
// The ten categories in the editor's order; an id belongs to the one it begins with.
inline constexpr std::array<const wchar_t*, 10> kShortcutCategories = {
    L"File", L"Edit", L"Select", L"Filter", L"View", L"Snap", L"Color", L"Tool", L"Layer", L"Brush"};
// The category index of an id (0 to 9), -1 when none fits. "FilterLast" is a
// Filter id although it begins with "File" too.
int ShortcutCategoryIndex(std::wstring_view id);

// What the last Open found, for tests and the caller's reporting.
enum class TShortcutFileStatus { Absent, Read, Unreadable, NoRoot };

class CKovrinShortcut {
public:
    CKovrinShortcut();

    // The 141 entries from the ids, without keys.
    void PrepareList();
    // Empties every key and flag (names stay), then applies the default keys.
    void SetDefault();
    void Add(const CShortcutPattern* pattern) { list.push_back(*pattern); }
    void Add(const CShortcutPattern& pattern) { list.push_back(pattern); }
    void ClearKey();
    // The first entry of the pattern's id takes its key and flags.
    void Overwrite(const CShortcutPattern* pattern);
    void Translate(const std::wstring& id, const std::wstring& name, const std::wstring& category);
    // Every entry of the pattern's id loses its key and flags.
    void Delete(const CShortcutPattern& pattern);
    static void AddString(std::wstring& text, const std::wstring& part);
    // The shortcut text of an id; empty for an id not in the table.
    std::wstring GetShortcut(const std::wstring& id) const;
    // Appends every entry whose id begins with the prefix, in table order.
    void GetCategory(std::vector<CShortcutPattern>& out, const std::wstring& prefix) const;
    // The first entry with the tested key and flags (ids not compared) is
    // copied into found.
    bool IsDuplicate(const CShortcutPattern& test, CShortcutPattern& found) const;
    static std::wstring BoolStr(bool value) { return value ? L"true" : L"false"; }

    // shortcut.xml. Save writes aside and renames; false when the file could
    // not be written (the old one stays whole).
    bool Save(const std::wstring& path) const;
    // The file replaces every key; a missing, oversized, unreadable or
    // unparsable file, or one without a "Shortcut" root, leaves the table as
    // it was.
    TShortcutFileStatus Open(const std::wstring& path);
    // The same from bytes already read (the fuzz target's entry).
    TShortcutFileStatus OpenBytes(const char* data, std::size_t size);
    // The document Save writes.
    std::string SaveBytes() const;

    // The largest file Open reads; the full table is about 11 KB.
    static constexpr std::size_t kMaxFileSize = std::size_t{1} << 20;

    std::vector<CShortcutPattern> list;
    std::vector<CShortcutPattern> backup;

private:
    CShortcutPattern* Find(const std::wstring& id);
    const CShortcutPattern* Find(const std::wstring& id) const;
};
