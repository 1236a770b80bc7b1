/*
 * Tests class_array, a table of up to 1024 owned entries with a current index. It also tests
 * class_array_sel, which pairs such a table (entries) with a table of selection marks (marks) of
 * the same length that follow their entries through every move. Each case fills a table with
 * labelled Tag entries, runs one operation, and compares labels, current index and marks as
 * strings. Tag's live count shows whether any operation leaks an entry or destroys one it should
 * keep.
 */
#include "engine/base/class_array.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using neet::class_array;
using neet::class_array_sel;

// An entry that counts how many of its kind are alive, so that a lost or
// doubly owned entry shows up as a wrong count (and a double delete under the
// sanitizers).
struct Tag {
    Tag() { ++live; }
    ~Tag() { --live; }
    char c = '?';
    // All tests share this count, so each check depends on earlier tables having been destroyed.
    static int live;
};
int Tag::live = 0;

template <class Table>
void Fill(Table& t, const std::string& labels) {
    for (char c : labels) {
        int index = -1;
        // add returns the new entry, and Fill labels it. The position written to index is not
        // used.
        t.add(&index)->c = c;
    }
}

template <class Table>
std::string Labels(const Table& t) {
    std::string s;
    for (int i = 0; i < t.Count(); ++i) s += t.Item(i)->c;
    return s;
}

TEST(ClassArrayTest, AddWritesPositionAndMakesItCurrent) {
    class_array<Tag> t;
    int index = -1;
    EXPECT_NE(t.add(&index), nullptr);
    EXPECT_NE(t.add(&index), nullptr);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(t.Current(), 1);
    EXPECT_EQ(t.Count(), 2);
    // Item returns null for any index outside 0 to Count - 1.
    EXPECT_EQ(t.Item(2), nullptr);
    EXPECT_EQ(t.Item(-1), nullptr);
}

TEST(ClassArrayTest, CapacityIs1024AndAFullTableStaysAsItWas) {
    {
        class_array<Tag> t;
        for (int i = 0; i < 1024; ++i) ASSERT_NE(t.add(nullptr), nullptr);
        t.SetCurrent(7);
        int index = -5;
        // A full table refuses the add. It leaves index, current and the live count untouched.
        EXPECT_EQ(t.add(&index), nullptr);
        EXPECT_EQ(index, -5);
        EXPECT_EQ(t.Count(), 1024);
        EXPECT_EQ(t.Current(), 7);
        EXPECT_EQ(Tag::live, 1024);
    }
    // Destroying the table destroys every entry it holds.
    EXPECT_EQ(Tag::live, 0);
}

TEST(ClassArrayTest, Erase) {
    struct Case {
        std::string before;
        int current;
        int erase;
        bool ok;
        std::string after;
        int currentAfter;
    } const cases[] = {
        {"ABC", 2, 2, true, "AB", 1},    // the current entry fell off the top
        {"ABCD", 2, 0, true, "BCD", 2},  // kept: now on the entry that was at 3
        {"ABCD", 1, 3, true, "ABC", 1},
        {"A", 0, 0, true, "", 0},        // never below 0
        {"ABC", 1, -1, false, "ABC", 1},
        {"ABC", 1, 3, false, "ABC", 1},  // position count
        {"", 0, 0, false, "", 0},
    };
    // After an erase, current stays where it was unless it now lies past the end. Then it drops to
    // the last entry, or to 0 when the table is empty. Positions below 0 or at Count and above are
    // refused.
    for (const Case& c : cases) {
        class_array<Tag> t;
        Fill(t, c.before);
        t.SetCurrent(c.current);
        EXPECT_EQ(t.erase(c.erase), c.ok) << c.before << " erase " << c.erase;
        EXPECT_EQ(Labels(t), c.after) << c.before << " erase " << c.erase;
        EXPECT_EQ(t.Current(), c.currentAfter) << c.before << " erase " << c.erase;
        EXPECT_EQ(Tag::live, static_cast<int>(c.after.size()));
    }
}

TEST(ClassArrayTest, Insert) {
    struct Case {
        std::string before;
        int a, b;
        bool ok;
        std::string after;
        int currentAfter;
    } const cases[] = {
        {"ABCD", 0, 3, true, "DABC", 0},
        {"ABCD", 3, 0, true, "BCDA", 3},
        {"ABCD", 2, 1, true, "ACBD", 2},
        {"ABCD", 1, 1, false, "ABCD", 9},
        {"A", 0, 0, false, "A", 9},
        {"AB", 0, 2, false, "AB", 9},
        {"AB", -1, 1, false, "AB", 9},
    };
    // insert(a, b) moves the entry at b to position a and makes a current. Equal or out-of-range
    // positions are refused and leave current at 9.
    for (const Case& c : cases) {
        class_array<Tag> t;
        Fill(t, c.before);
        t.SetCurrent(9);
        EXPECT_EQ(t.insert(c.a, c.b), c.ok) << c.before << " " << c.a << "<-" << c.b;
        EXPECT_EQ(Labels(t), c.after) << c.before << " " << c.a << "<-" << c.b;
        EXPECT_EQ(t.Current(), c.currentAfter) << c.before << " " << c.a << "<-" << c.b;
    }
}

TEST(ClassArrayTest, InsertsBlock) {
    struct Case {
        int to, from, n;
        bool ok;
        std::string after;
        int currentAfter;
    } const cases[] = {
        {5, 1, 2, true, "ADEBC", 4},
        {0, 3, 2, true, "DEABC", 1},
        {4, 1, 2, true, "ADBCE", 3},
        {3, 1, 2, true, "ABCDE", 2},   // target right above the block: stays
        {5, 4, 1, true, "ABCDE", 4},
        {2, 2, 1, false, "ABCDE", 9},  // to == from
        {6, 1, 1, false, "ABCDE", 9},  // past the end
        {-1, 1, 1, false, "ABCDE", 9},
        {0, 5, 1, false, "ABCDE", 9},
        // Blocks that would lose or duplicate entries are refused.
        {0, 3, 3, false, "ABCDE", 9},  // runs past count
        {0, 1, 0, false, "ABCDE", 9},
        {0, 1, -2, false, "ABCDE", 9},
        {2, 1, 3, false, "ABCDE", 9},  // target inside the block
    };
    // inserts(to, from, n) moves n entries starting at from to just before the entry at to, with
    // positions counted before the move. Current ends on the last moved entry. For {5, 1, 2}, B
    // and C go after ADE, so C ends at 4.
    for (const Case& c : cases) {
        class_array<Tag> t;
        Fill(t, "ABCDE");
        t.SetCurrent(9);
        EXPECT_EQ(t.inserts(c.to, c.from, c.n), c.ok) << c.to << " " << c.from << " " << c.n;
        EXPECT_EQ(Labels(t), c.after) << c.to << " " << c.from << " " << c.n;
        EXPECT_EQ(t.Current(), c.currentAfter) << c.to << " " << c.from << " " << c.n;
        EXPECT_EQ(Tag::live, 5);
    }
    class_array<Tag> one;
    Fill(one, "A");
    // A one-entry table refuses the move that is a no-op on five entries.
    EXPECT_FALSE(one.inserts(1, 0, 1));
}

TEST(ClassArrayTest, InsertsList) {
    struct Case {
        int to;
        std::vector<int> list;
        bool ok;
        std::string after;
    } const cases[] = {
        {4, {1, 2}, true, "ADBCE"},     // the same as the block move
        {2, {0, 3}, true, "ADBCE"},     // the whole list length is subtracted
        {0, {2, 4}, true, "CEABD"},     // below the first listed entry
        {-3, {3}, true, "DABCE"},       // clamped to 0
        {9, {0, 1}, true, "CDEAB"},     // clamped to the end
        {1, {1, 2}, true, "BCADE"},     // 1 - 2 raised to 0
        {3, {}, false, "ABCDE"},
        // Lists that would lose or duplicate entries are refused.
        {0, {1, 1}, false, "ABCDE"},
        {0, {3, 1}, false, "ABCDE"},
        {0, {1, 5}, false, "ABCDE"},
        {0, {-1, 2}, false, "ABCDE"},
    };
    // The list form moves the listed entries as one block, and the list must be strictly ascending
    // and in range. Current is never changed. For {2, {0, 3}}, removing A and D leaves BCE, the
    // target 2 minus the list length 2 is 0, and inserting there gives ADBCE.
    for (const Case& c : cases) {
        class_array<Tag> t;
        Fill(t, "ABCDE");
        t.SetCurrent(3);
        std::vector<int> list = c.list;
        EXPECT_EQ(t.inserts(c.to, list), c.ok) << c.to;
        EXPECT_EQ(Labels(t), c.after) << c.to;
        EXPECT_EQ(t.Current(), 3);
        EXPECT_EQ(Tag::live, 5);
    }
}

TEST(ClassArrayTest, ClearKeepsCurrent) {
    class_array<Tag> t;
    Fill(t, "ABC");
    t.SetCurrent(1);
    // clear destroys every entry but keeps current. Later adds start again at position 0.
    t.clear();
    EXPECT_EQ(t.Count(), 0);
    EXPECT_EQ(t.Current(), 1);
    EXPECT_EQ(t.Item(0), nullptr);
    EXPECT_EQ(Tag::live, 0);
    Fill(t, "D");
    EXPECT_EQ(Labels(t), "D");
}

// Marks as a string: '*' selected, '.' not.
std::string Marks(const class_array_sel<Tag>& t) {
    std::string s;
    // The string runs to marks.Count, so a marks table whose length differs from the entries shows
    // up.
    for (int i = 0; i < t.marks.Count(); ++i) s += t.Selected(i) ? '*' : '.';
    return s;
}

void SetMarks(class_array_sel<Tag>& t, const std::string& m) {
    for (int i = 0; i < static_cast<int>(m.size()); ++i) t.SetSelected(i, m[i] == '*');
}

TEST(ClassArraySelTest, SelectAdjust) {
    struct Case {
        std::string marks;
        int current;
        std::string marksAfter;
        int currentAfter;
        int marksCurrentAfter;  // 3 is where the last add left it
    } const cases[] = {
        {".*.*", 0, ".*.*", 3, 3},  // the topmost marked entry becomes current
        {"....", 2, "..*.", 2, 2},  // nothing marked: the current entry alone
        {"*.*.", 2, "*.*.", 2, 3},  // already agree: nothing moves
        {"*...", 7, "*...", 0, 0},  // an invalid current index goes to a mark
        {"....", -1, "....", -1, 3},
    };
    // select_adjust makes current and marks agree. If the current entry is not marked, the topmost
    // marked entry becomes current; if nothing is marked, the current entry is marked alone. A
    // current of -1 with no marks changes nothing.
    for (const Case& c : cases) {
        class_array_sel<Tag> t;
        Fill(t, "ABCD");
        SetMarks(t, c.marks);
        t.entries.SetCurrent(c.current);
        t.select_adjust();
        EXPECT_EQ(Marks(t), c.marksAfter) << c.marks << " " << c.current;
        EXPECT_EQ(t.Current(), c.currentAfter) << c.marks << " " << c.current;
        EXPECT_EQ(t.marks.Current(), c.marksCurrentAfter) << c.marks << " " << c.current;
    }
    class_array_sel<Tag> empty;
    empty.select_adjust();
    EXPECT_EQ(empty.Count(), 0);
}

TEST(ClassArraySelTest, AddMakesTheNewEntryCurrentAndOnlySelected) {
    class_array_sel<Tag> t;
    Fill(t, "ABC");
    SetMarks(t, "*.*");
    int index = -1;
    // The new entry becomes current and the only marked entry, whatever was marked before.
    t.add(&index)->c = 'D';
    EXPECT_EQ(index, 3);
    EXPECT_EQ(Labels(t), "ABCD");
    EXPECT_EQ(Marks(t), "...*");
    EXPECT_EQ(t.Current(), 3);
}

TEST(ClassArraySelTest, AddAtPosition) {
    struct Case {
        int pos;
        std::string after;
        std::string marks;
        int current;
    } const cases[] = {
        {0, "DABC", "*...", 0},
        {1, "ADBC", ".*..", 1},
        {3, "ABCD", "...*", 3},  // the end: the move is refused, it stays last
        {-1, "ABCD", "...*", 3},
        {8, "ABCD", "...*", 3},
    };
    for (const Case& c : cases) {
        class_array_sel<Tag> t;
        Fill(t, "ABC");
        SetMarks(t, "*.*");
        // The entry is moved to pos and its mark moves with it. When pos is the new entry's own
        // index or out of range, it stays last.
        t.add(c.pos)->c = 'D';
        EXPECT_EQ(Labels(t), c.after) << c.pos;
        EXPECT_EQ(Marks(t), c.marks) << c.pos;
        EXPECT_EQ(t.Current(), c.current) << c.pos;
        EXPECT_EQ(t.marks.Count(), t.Count());
    }
}

TEST(ClassArraySelTest, AddOnAFullTableStillClearsAndAdjustsTheMarks) {
    class_array_sel<Tag> t;
    for (int i = 0; i < 1024; ++i) t.add(nullptr);
    t.entries.SetCurrent(10);
    t.SetSelected(3, true);
    t.SetSelected(10, true);
    // Even when the full table refuses both adds, the marks are cleared and adjusted. The current
    // entry, 10, is left as the only mark.
    EXPECT_EQ(t.add(nullptr), nullptr);
    EXPECT_EQ(t.add(5), nullptr);
    EXPECT_EQ(t.Count(), 1024);
    EXPECT_EQ(t.marks.Count(), 1024);
    EXPECT_EQ(t.SelectedCount(), 1);
    EXPECT_TRUE(t.Selected(10));
    EXPECT_EQ(t.Current(), 10);
}

TEST(ClassArraySelTest, EraseInsertAndClearKeepMarksWithTheirEntries) {
    class_array_sel<Tag> t;
    Fill(t, "ABCD");
    SetMarks(t, ".*..");
    t.entries.SetCurrent(1);
    // Moving B from 1 to 3 carries its mark to 3.
    EXPECT_TRUE(t.insert(3, 1));
    EXPECT_EQ(Labels(t), "ACDB");
    EXPECT_EQ(Marks(t), "...*");
    // Erasing B, the current entry at 3, drops current to 2.
    EXPECT_TRUE(t.erase(3));
    EXPECT_EQ(Labels(t), "ACD");
    EXPECT_EQ(Marks(t), "..*");  // the current entry fell to D and is marked alone
    EXPECT_EQ(t.Current(), 2);
    // Position 3 is now past the end.
    EXPECT_FALSE(t.erase(3));
    t.clear();
    EXPECT_EQ(t.Count(), 0);
    EXPECT_EQ(t.marks.Count(), 0);
    EXPECT_EQ(Tag::live, 0);
}

}  // namespace
