// NRun keeps its worker threads between batches; these cases guard what a
// pool could get wrong that threads made per item could not.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/base/thread.h"

namespace {

using namespace neet;

struct Item {
    int slot = -1;
    int id = -1;
    std::atomic<int> runs{0};
    int innerRuns = 0;
};

void Count(void* record) {
    int slot, threads, id;
    auto* item = static_cast<Item*>(GetParallelFuncParam(record, slot, threads, id));
    item->slot = slot;
    item->id = id;
    item->runs++;
}

std::vector<void*> ListOf(std::vector<Item>& items) {
    std::vector<void*> list;
    for (Item& i : items) list.push_back(&i);
    return list;
}

// An item that fans out again; with every pooled thread busy the inner run
// must still proceed instead of waiting for a thread.
void Nested(void* record) {
    Count(record);
    int slot, threads, id;
    auto* item = static_cast<Item*>(GetParallelFuncParam(record, slot, threads, id));
    std::vector<Item> inner(20);
    std::vector<void*> list = ListOf(inner);
    NRunInfo info(&Count);
    NRun(&info, list);
    for (const Item& i : inner) item->innerRuns += i.runs;
}

TEST(NRunPool, ManyBatchesRunEveryItemOnceWithItsSlot) {
    for (int round = 0; round < 50; round++) {
        std::vector<Item> items(1 + round * 7 % 40);
        std::vector<void*> list = ListOf(items);
        NRunInfo info(&Count);
        NRun(&info, list);
        ASSERT_EQ(info.status, NRunInfo::kFinished);
        for (size_t i = 0; i < items.size(); i++) {
            ASSERT_EQ(items[i].runs, 1) << round << " " << i;
            ASSERT_EQ(items[i].slot, (int)i % 12);
            ASSERT_EQ(items[i].id, 1000000 + (int)i);
        }
    }
}

TEST(NRunPool, NestedRunsAndRunsFromSeveralThreadsFinish) {
    auto run = [] {
        std::vector<Item> items(24);
        std::vector<void*> list = ListOf(items);
        NRunInfo info(&Nested);
        NRun(&info, list);
        int total = 0;
        for (const Item& i : items) total += i.runs + i.innerRuns;
        return total;
    };
    std::vector<int> totals(4);
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; t++) callers.emplace_back([&, t] { totals[t] = run(); });
    for (auto& c : callers) c.join();
    for (int t : totals) EXPECT_EQ(t, 24 + 24 * 20);
}

}  // namespace
