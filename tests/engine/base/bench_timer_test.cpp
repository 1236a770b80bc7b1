/*
 * Tests CMangaBench, which adds up the milliseconds between Begin and End for each numbered slot,
 * reading time from a tick function given to its constructor. FakeTick returns gNow, which Time
 * advances by an exact amount between Begin and End, so totals are predictable. The tests cover
 * accumulation, ignored out-of-range slots, which slot groups each Clear method zeroes, and the
 * start tick surviving a clear.
 */
#include "engine/base/bench_timer.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace neet;

// Shared by every test and never reset, so the tests depend only on differences between ticks.
uint64_t gNow = 1000;
uint64_t FakeTick() { return gNow; }

// Adds exactly ms to the slot's total, for example 5 then 3 giving 8.
void Time(CMangaBench& b, int slot, uint64_t ms) {
    b.Begin(slot);
    gNow += ms;
    b.End(slot);
}

TEST(BenchTimerTest, RunsOfAStageAddUp) {
    CMangaBench b(&FakeTick);
    Time(b, 20, 5);
    Time(b, 20, 3);
    EXPECT_EQ(b.Ms(20), 8);
    EXPECT_EQ(b.Ms(21), 0);
}

TEST(BenchTimerTest, SlotsOutsideTheTableAreIgnored) {
    CMangaBench b(&FakeTick);
    Time(b, 70, 4);
    Time(b, -1, 4);
    EXPECT_EQ(b.Ms(70), 0);
    EXPECT_EQ(b.Ms(-1), 0);
    for (int i = 0; i < CMangaBench::kSlots; ++i) EXPECT_EQ(b.Ms(i), 0) << i;
}

TEST(BenchTimerTest, EachClearEmptiesItsGroupOnly) {
    using Clear = void (CMangaBench::*)();
    auto range = [](int a, int b) {
        std::set<int> s;
        for (int i = a; i <= b; ++i) s.insert(i);
        return s;
    };
    auto join = [](std::initializer_list<std::set<int>> parts) {
        std::set<int> s;
        for (const auto& p : parts) s.insert(p.begin(), p.end());
        return s;
    };
    struct Case {
        const char* name;
        Clear clear;
        std::set<int> cleared;
    } const cases[] = {
        {"Brush", &CMangaBench::ClearBrush, range(0, 3)},
        {"UV", &CMangaBench::ClearUV, join({range(10, 16), range(40, 42)})},
        {"MB", &CMangaBench::ClearMB, range(20, 22)},
        {"WCE", &CMangaBench::ClearWCE, range(30, 34)},
        {"Bucket", &CMangaBench::ClearBucket, range(60, 68)},
        {"Kvp", &CMangaBench::ClearKvp, range(50, 51)},
        // The document reader's slots survive: a load spans several operations.
        {"All", &CMangaBench::ClearAll,
         join({range(0, 3), range(10, 16), range(40, 42), range(20, 22), range(30, 34), range(60, 68)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMangaBench b(&FakeTick);
        for (int i = 0; i < CMangaBench::kSlots; ++i) Time(b, i, 2);
        (b.*c.clear)();
        for (int i = 0; i < CMangaBench::kSlots; ++i) EXPECT_EQ(b.Ms(i), c.cleared.count(i) ? 0 : 2) << i;
    }
}

// ClearBrush zeroes slot 3's total but keeps its start tick. The second End therefore measures 5 +
// 7 = 12 from the original Begin.
TEST(BenchTimerTest, ClearingKeepsTheStartTick) {
    CMangaBench b(&FakeTick);
    b.Begin(3);
    gNow += 5;
    b.End(3);
    b.ClearBrush();
    gNow += 7;
    b.End(3);
    EXPECT_EQ(b.Ms(3), 12);
}

}  // namespace
