/*
 * Gives TStrings its Add and IndexOf through the virtual Count, Strings and Insert, and backs
 * TStringList with a vector whose accessors ignore out-of-range indices rather than failing.
 */
#include "platform/vcl/strings.h"

namespace vcl {

int TStrings::Add(const std::wstring& s) {
    Insert(Count(), s);
    return Count() - 1;
}

int TStrings::IndexOf(const std::wstring& s) const {
    for (int i = 0; i < Count(); ++i)
        if (Strings(i) == s) return i;
    return -1;
}

std::wstring TStringList::Strings(int i) const {
    return i >= 0 && i < Count() ? items_[static_cast<size_t>(i)] : std::wstring();
}

void TStringList::SetStrings(int i, const std::wstring& s) {
    if (i >= 0 && i < Count()) items_[static_cast<size_t>(i)] = s;
}

void TStringList::Insert(int i, const std::wstring& s) {
    // i may equal Count(), which appends; anything beyond is ignored.
    if (i >= 0 && i <= Count()) items_.insert(items_.begin() + i, s);
}

void TStringList::Delete(int i) {
    if (i >= 0 && i < Count()) items_.erase(items_.begin() + i);
}

}  // namespace vcl
