// Fixed-capacity tables of owned objects: the layer table of a document, the
// objects of a vector layer, the materials of a layer and the objects of a 3D
// scene are all class_array_sel tables.
//
// A class_array is a count, a block of N pointer slots allocated once (slots
// from count on are always null) and a current index. Entries are created by
// add (default constructor) and deleted by erase, clear and the destructor;
// nothing ever grows past N. Index 0 is the first entry (for layers, the
// bottom of the stack).
//
// class_array_sel pairs the entries with a class_array<bool> of selection
// marks, one separately allocated bool per entry, so that the moves the
// document makes on the entries can be made on the marks with the same calls.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace neet {

template <class T, int N = 1024>
class class_array {
    static_assert(N > 0, "a table holds at least one entry");

public:
    static constexpr int kCapacity = N;

    class_array() : items(new T*[N]()) {}
    ~class_array() {
        clear();
        delete[] items;
    }
    class_array(const class_array&) = delete;
    class_array& operator=(const class_array&) = delete;

    int Count() const { return count; }
    int Current() const { return current; }
    // Any value is kept: callers and select_adjust check the index when they use it.
    void SetCurrent(int i) { current = i; }
    // Entry i; null outside 0 … Count() − 1.
    T* Item(int i) const { return InRange(i) ? items[i] : nullptr; }
    T* operator[](int i) const { return Item(i); }
    bool InRange(int i) const { return i >= 0 && i < count; }
    bool Full() const { return count >= N; }

    // Appends a default-constructed entry, makes it current and writes its
    // position to *index (when index is not null). Null at capacity, with
    // nothing written.
    T* add(int* index) {
        if (count >= N) return nullptr;
        T* t = new T();
        items[count] = t;
        if (index != nullptr) *index = count;
        current = count;
        ++count;
        return t;
    }

    // Puts t at position i and gives back the entry that was there, which the
    // caller owns from then on. Outside the table: null, and t is not taken.
    T* replace(int i, T* t) {
        if (!InRange(i)) return nullptr;
        T* old = items[i];
        items[i] = t;
        return old;
    }
    // Deletes entry i and closes the gap. The current index keeps its number
    // unless it fell off the top, so erasing below it makes the next entry up
    // current.
    bool erase(int i) {
        if (!InRange(i)) return false;
        delete items[i];
        std::copy(items + i + 1, items + count, items + i);
        items[--count] = nullptr;
        if (current >= count) {
            --current;
            if (current < 0) current = 0;
        }
        return true;
    }

    // Moves the entry at b to position a; the others keep their order and a
    // becomes current.
    bool insert(int a, int b) {
        if (count < 2 || a == b || !InRange(a) || !InRange(b)) return false;
        T* moved = items[b];
        if (b < a)
            std::copy(items + b + 1, items + a + 1, items + b);
        else
            std::copy_backward(items + a, items + b, items + b + 1);
        items[a] = moved;
        current = a;
        return true;
    }

    // Moves the block of n entries starting at `from` so that it ends up in
    // front of the entry that was at `to` (`to` == Count() is the end). The
    // last entry of the block becomes current. Refused (false, nothing
    // changed) for a block that is empty or runs past the table, or a target
    // inside the block: such a move would lose or duplicate entries.
    bool inserts(int to, int from, int n) {
        if (count < 2 || to == from || to < 0 || from < 0 || to > count || from >= count) return false;
        if (n <= 0 || n > count - from) return false;
        if (to > from && to < from + n) return false;
        std::vector<T*> block(items + from, items + from + n);
        std::copy(items + from + n, items + count, items + from);
        const int t = to < from ? to : to - n;
        std::copy_backward(items + t, items + count - n, items + count);
        std::copy(block.begin(), block.end(), items + t);
        current = t + n - 1;
        return true;
    }

    // Moves the listed entries (distinct positions in ascending order) together
    // to `to`, in list order; the other entries fill the remaining places in
    // their order. The current index stays. Refused for an empty list or one
    // that is not distinct, ascending and inside the table.
    bool inserts(int to, std::vector<int>& list) {
        if (count < 2 || list.empty()) return false;
        for (size_t k = 0; k < list.size(); ++k) {
            if (!InRange(list[k]) || (k > 0 && list[k] <= list[k - 1])) return false;
        }
        const int len = static_cast<int>(list.size());
        const int c = std::clamp(to, 0, count);
        int s = c < list.front() ? c : std::clamp(c - len, 0, count - 1);
        std::vector<T*> old(items, items + count);
        std::vector<bool> listed(count, false);
        std::fill(items, items + count, nullptr);
        for (int k = 0; k < len; ++k) {
            items[s + k] = old[list[k]];
            listed[list[k]] = true;
        }
        int slot = 0;
        for (int i = 0; i < count; ++i) {
            if (listed[i]) continue;
            while (items[slot] != nullptr) ++slot;
            items[slot] = old[i];
        }
        return true;
    }

    // Deletes every entry; the current index keeps its value.
    void clear() {
        for (int i = 0; i < count; ++i) {
            delete items[i];
            items[i] = nullptr;
        }
        count = 0;
    }

private:
    int32_t count = 0;
    T** items;
    int32_t current = 0;
};

template <class T, int N = 1024>
class class_array_sel {
public:
    static constexpr int kCapacity = N;

    class_array_sel() = default;
    class_array_sel(const class_array_sel&) = delete;
    class_array_sel& operator=(const class_array_sel&) = delete;

    int Count() const { return entries.Count(); }
    int Current() const { return entries.Current(); }
    T* Item(int i) const { return entries.Item(i); }
    T* operator[](int i) const { return entries.Item(i); }
    // Whether entry i is marked; false outside the table.
    bool Selected(int i) const {
        const bool* m = marks.Item(i);
        return m != nullptr && *m;
    }
    void SetSelected(int i, bool on) {
        if (bool* m = marks.Item(i)) *m = on;
    }
    void ClearSelected() {
        for (int i = 0; i < marks.Count(); ++i) *marks.Item(i) = false;
    }
    int SelectedCount() const {
        int n = 0;
        for (int i = 0; i < marks.Count(); ++i) n += *marks.Item(i) ? 1 : 0;
        return n;
    }

    // Appends a new entry and makes it the current and only selected one. At
    // capacity: null, but the marks are still cleared and adjusted.
    T* add(int* index) {
        if (!marks.Full()) marks.add(nullptr);
        T* t = entries.add(index);
        ClearSelected();
        select_adjust();
        return t;
    }

    // As add(int*), then moves the new entry (and its mark) to pos; when that
    // move is refused (pos is the end or outside the table) it stays last.
    T* add(int pos) {
        const int old = entries.Count();
        if (!marks.Full()) marks.add(nullptr);
        T* t = entries.add(nullptr);
        if (t != nullptr) {
            marks.insert(pos, old);
            entries.insert(pos, old);
        }
        ClearSelected();
        select_adjust();
        return t;
    }

    // Erases entry i and its mark and adjusts the selection.
    bool erase(int i) {
        const bool done = entries.erase(i);
        marks.erase(i);
        if (done) select_adjust();
        return done;
    }

    // Moves entry b and its mark to position a.
    bool insert(int a, int b) {
        marks.insert(a, b);
        return entries.insert(a, b);
    }

    void clear() {
        entries.clear();
        marks.clear();
    }

    // Makes the marks agree with the current entry: a marked current entry
    // stays; with no mark at all the current entry becomes the only marked
    // one; otherwise the topmost marked entry becomes current.
    void select_adjust() {
        const int n = entries.Count();
        if (n == 0) return;
        const int cur = entries.Current();
        const bool curValid = cur >= 0 && cur < n;
        const bool any = SelectedCount() > 0;
        if (any && curValid && Selected(cur)) return;
        if (!any && curValid) {
            marks.SetCurrent(cur);
            ClearSelected();
            SetSelected(cur, true);
            return;
        }
        for (int i = n - 1; i >= 0; --i) {
            if (Selected(i)) {
                entries.SetCurrent(i);
                marks.SetCurrent(i);
                return;
            }
        }
    }

    // The two tables are open: the document moves entries and marks with the
    // same calls (insert, inserts, erase) and keeps their counts equal.
    class_array<T, N> entries;
    class_array<bool, N> marks;
};

}  // namespace neet
