/*
 * Keeps recent paths newest first in capacity slots, of which the first count are in use, and
 * mirrors them to settings keys made of prefix and the index. Initialize must come first, since
 * every other call indexes entries up to capacity.
 */
#include "engine/base/recent_files.h"

#include <algorithm>

#include "engine/base/config_file.h"

namespace neet {

void CMRU::Initialize(CConfigFile* store, int cap, const std::string& fold, const std::string& pre) {
    settings = store;
    capacity = std::max(cap, 0);
    folder = fold;
    prefix = pre;
    entries.assign(static_cast<size_t>(capacity), std::wstring());
    count = 0;
}

bool CMRU::Open() {
    count = 0;
    for (int i = 0; i < capacity; ++i) {
        entries[i].clear();
        std::wstring path;
        // A missing key does not advance count, so later paths pack down: keys 0 and 2 alone fill
        // entries 0 and 1.
        if (settings == nullptr || !ConfigGetStrN(*settings, folder, Key(i), path)) continue;
        if (Exists(path)) continue;
        entries[count++] = path;
    }
    return true;
}

bool CMRU::Save() {
    if (settings == nullptr) return false;
    for (int i = 0; i < count; ++i) ConfigSetStrN(*settings, folder, Key(i), entries[i]);
    for (int i = count; i < capacity; ++i) ConfigRemoveValue(*settings, folder, Key(i));
    return true;
}

bool CMRU::Add(const std::wstring& path) {
    if (path.empty() || capacity == 0) return false;
    for (int i = 0; i < count; ++i) {
        if (entries[i] == path) {
            Top(i);
            return false;
        }
    }
    // A full list drops its last entry: with capacity 3, entries 0 and 1 move to 1 and 2,
    // overwriting the old entry 2.
    const int kept = std::min(count, capacity - 1);
    std::move_backward(entries.begin(), entries.begin() + kept, entries.begin() + kept + 1);
    entries[0] = path;
    count = std::min(count + 1, capacity);
    return true;
}

bool CMRU::Top(int n) {
    if (n < 0 || n >= count) return false;
    // rotate brings entry n to index 0 and shifts entries 0 .. n − 1 down by one, keeping their
    // order.
    std::rotate(entries.begin(), entries.begin() + n, entries.begin() + n + 1);
    return true;
}

void CMRU::Remove(int n) {
    if (n < 0 || n >= count) return;
    std::move(entries.begin() + n + 1, entries.begin() + count, entries.begin() + n);
    entries[--count].clear();
}

bool CMRU::Exists(const std::wstring& path) const {
    return std::find(entries.begin(), entries.begin() + count, path) != entries.begin() + count;
}

}  // namespace neet
