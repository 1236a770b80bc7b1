/*
 * Checks how NRun splits work items into batches, how it reports progress, how the report throttle
 * behaves, how phases map percents, and how the thread count is clamped. Each Item goes to Worker,
 * which reads the slot, thread count and job id that NRun hands over with the record and writes
 * them back for the assertions. Reports go through Record into a list guarded by a mutex, and
 * Record's answer decides whether a run is cancelled. The fixture undoes the switch, phase and
 * starter changes after each test, and the still clock moves only when a test advances it.
 */
#include "engine/base/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "engine/base/system.h"
#include "tests/support/report_clock.h"

namespace {

using namespace neet;
using namespace std::chrono_literals;

// One work item: what the worker saw.
struct Item {
    // Starts at -1 until a run writes it, so an item that never ran can be told apart from one
    // given slot 0.
    int slot = -1;
    int threads = -1;
    int id = -1;
    // Counts calls, so an item that ran twice or was skipped shows up as a value other than 1.
    int runs = 0;
    // Worker sleeps this long after storing its fields, which lets the time-limit test make each
    // batch take real time.
    std::chrono::milliseconds sleep{0};
};

void Worker(void* record) {
    int slot, threads, id;
    // The record is not the Item itself; GetParallelFuncParam gives back the Item pointer and
    // fills slot, threads and id by reference.
    auto* item = static_cast<Item*>(GetParallelFuncParam(record, slot, threads, id));
    item->slot = slot;
    item->threads = threads;
    item->id = id;
    ++item->runs;
    if (item->sleep.count() > 0) std::this_thread::sleep_for(item->sleep);
}

// Holds pointers into items, so the vector must outlive the run and must not be resized while the
// list is in use.
std::vector<void*> ListOf(std::vector<Item>& items) {
    std::vector<void*> list;
    for (Item& i : items) list.push_back(&i);
    return list;
}

// Restores the switch, the phase and the thread starter after each test. The
// throttle's clock stands still unless a test moves it.
class NRunTest : public testing::Test {
protected:
    // A test may switch threading off, set a phase or replace gStartThread, and undoing all three
    // keeps later tests from inheriting them.
    void TearDown() override {
        NSetMultiThread(true);
        CCallbackInfo::InitPhase();
        detail::gStartThread = savedStart_;
    }
    // Captured when the fixture is built, before any test body swaps the starter, so TearDown puts
    // the real starter back.
    detail::TStartThread savedStart_ = detail::gStartThread;
    kvtest::StillReportClock clock_;
    // Makes sure the next report is not held back by an earlier one.
    void WaitOutThrottle() { clock_.Advance(100); }
};

std::mutex gReportMutex;
std::vector<CCallbackInfo> gReports;
// Every Record call returns this value; false asks the run or the Callback functions to cancel.
bool gAnswer = true;

// Keeps a copy of each report to inspect after the run; the lock matters because
// ThrottleIsSharedAcrossThreads calls it from eight threads.
bool Record(CCallbackInfo info) {
    std::lock_guard lock(gReportMutex);
    gReports.push_back(info);
    return gAnswer;
}

// Call this before each reporting run: it clears earlier reports and sets the answer under the
// same lock Record uses.
void ResetReports(bool answer) {
    std::lock_guard lock(gReportMutex);
    gReports.clear();
    gAnswer = answer;
}

// 13 items: a batch of 12 and a batch of 1 in parallel; one by one serially.
TEST_F(NRunTest, SlotsAndJobIdsPerPath) {
    // Per path, idBase is the first job id and nextBatch is what the descriptor holds afterwards:
    // 2 after two parallel batches (12 items, then 1), and 0 on the serial path.
    struct Case {
        bool multi;
        int idBase;
        int nextBatch;
    } const cases[] = {{true, 1000000, 2}, {false, 2000000, 0}};
    for (const Case& c : cases) {
        NSetMultiThread(c.multi);
        std::vector<Item> items(13);
        std::vector<void*> list = ListOf(items);
        NRunInfo info(&Worker);
        NRun(&info, list);
        EXPECT_EQ(info.status, NRunInfo::kFinished);
        EXPECT_EQ(info.nextBatch, c.nextBatch);
        for (int i = 0; i < 13; ++i) {
            SCOPED_TRACE(testing::Message() << "multi " << c.multi << " item " << i);
            EXPECT_EQ(items[i].runs, 1);
            EXPECT_EQ(items[i].threads, 12);
            EXPECT_EQ(items[i].id, c.idBase + i);
            // Parallel slots cycle from 0 to 11, so item 12 opens the second batch in slot 0; the
            // serial path uses slot 0 throughout but still reports 12 threads.
            EXPECT_EQ(items[i].slot, c.multi ? i % 12 : 0);
        }
    }
}

TEST_F(NRunTest, ReportsAfterEachBatch) {
    std::vector<Item> items(13);
    std::vector<void*> list = ListOf(items);
    ResetReports(true);
    // Lets each batch's report through the throttle even though the clock stands still.
    kvtest::EveryReportPasses everyBatchOutlastsTheThrottle;
    NRunInfo info(&Worker, &Record);
    NRun(&info, list);
    EXPECT_EQ(info.status, NRunInfo::kFinished);
    // 13 items make two batches, and there is one report per batch, reading 0 and then 50 percent.
    ASSERT_EQ(gReports.size(), 2u);
    EXPECT_EQ(gReports[0].kind, CCallbackInfo::kPercent);
    EXPECT_DOUBLE_EQ(gReports[0].percent, 0.0);
    EXPECT_DOUBLE_EQ(gReports[1].percent, 50.0);
}

TEST_F(NRunTest, CancelAfterABatch) {
    struct Case {
        bool multi;
        int ran;
    } const cases[] = {{true, 12}, {false, 1}};
    for (const Case& c : cases) {
        NSetMultiThread(c.multi);
        std::vector<Item> items(30);
        std::vector<void*> list = ListOf(items);
        ResetReports(false);
        // Moves the clock past the 100 ms window; a held-back report never cancels, so without
        // this step the run would not stop.
        WaitOutThrottle();
        NRunInfo info(&Worker, &Record);
        NRun(&info, list);
        EXPECT_EQ(info.status, NRunInfo::kCancelled);
        EXPECT_EQ(info.nextBatch, 0);  // not advanced past the cancelled batch
        int ran = 0;
        for (const Item& i : items) ran += i.runs;
        EXPECT_EQ(ran, c.ran) << "multi " << c.multi;
        // Only the cancelling report is recorded; no later report follows it.
        EXPECT_EQ(gReports.size(), 1u);
    }
}

TEST_F(NRunTest, TimeLimitEndsBetweenBatchesAndResumes) {
    std::vector<Item> items(30);
    for (Item& i : items) i.sleep = 5ms;
    std::vector<void*> list = ListOf(items);
    NRunInfo info(&Worker);
    // Each call stops after one batch of sleeping items, as the expected nextBatch of 1, 2 and 3
    // shows; 30 items form batches of 12, 12 and 6.
    info.timeLimit = 1;
    const int expected[] = {1, 2, 3};
    for (int call = 0; call < 3; ++call) {
        NRun(&info, list);
        EXPECT_EQ(info.nextBatch, expected[call]);
        EXPECT_EQ(info.status, call < 2 ? NRunInfo::kUnfinished : NRunInfo::kFinished);
    }
    for (const Item& i : items) EXPECT_EQ(i.runs, 1);
    EXPECT_EQ(items[29].id, 1000029);
    // Item 29 is the sixth item of the third batch: its id is 1000000 + 29 and its slot is 29 % 12
    // = 5.
    EXPECT_EQ(items[29].slot, 5);
}

// A descriptor whose next batch lies past the list (a run already finished,
// or a shorter list) runs no item and ends finished, one batch further on.
TEST_F(NRunTest, NextBatchPastTheListRunsNothing) {
    struct Case {
        int items, nextBatch;
    } const cases[] = {{13, 2}, {13, 5}, {12, 1}, {1, 3}};
    for (const Case& c : cases) {
        std::vector<Item> items(c.items);
        std::vector<void*> list = ListOf(items);
        NRunInfo info(&Worker);
        info.nextBatch = c.nextBatch;
        NRun(&info, list);
        EXPECT_EQ(info.status, NRunInfo::kFinished) << c.items << " " << c.nextBatch;
        // nextBatch still advances by one even though nothing ran.
        EXPECT_EQ(info.nextBatch, c.nextBatch + 1);
        for (const Item& i : items) EXPECT_EQ(i.runs, 0);
    }
}

// When a thread cannot be made, its item still runs before the batch ends.
TEST_F(NRunTest, ItemRunsWhenThreadCannotStart) {
    detail::gStartThread = [](void (*func)(void*), void* record, void* slot) {
        int s, t, id;
        GetParallelFuncParam(record, s, t, id);
        // The failing slots are 1, 4, 7 and 10 in each full batch; a false return means no thread
        // was made.
        if (s % 3 == 1) return false;  // every third start fails
        return detail::StartStdThread(func, record, slot);
    };
    std::vector<Item> items(25);
    std::vector<void*> list = ListOf(items);
    NRunInfo info(&Worker);
    NRun(&info, list);
    EXPECT_EQ(info.status, NRunInfo::kFinished);
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(items[i].runs, 1) << i;
        // Items whose thread failed to start still keep their slot of i % 12.
        EXPECT_EQ(items[i].slot, i % 12) << i;
    }
}

TEST_F(NRunTest, EmptyListFinishes) {
    for (bool multi : {true, false}) {
        NSetMultiThread(multi);
        std::vector<void*> list;
        NRunInfo info(&Worker);
        NRun(&info, list);
        EXPECT_EQ(info.status, NRunInfo::kFinished);
    }
}

TEST_F(NRunTest, ThrottleHoldsBackReportsWithin100ms) {
    ResetReports(false);
    WaitOutThrottle();
    // After the wait, the first report is forwarded and its false answer cancels; the second one,
    // at the same instant, is held back.
    EXPECT_FALSE(CallbackPercent(&Record, 1, 4));  // forwarded, cancels
    EXPECT_TRUE(CallbackPercent(&Record, 2, 4));   // held back: never cancels
    clock_.Advance(99);
    EXPECT_TRUE(CallbackStep(&Record, 3, 4));
    EXPECT_EQ(gReports.size(), 1u);
    // A null callback returns true and must leave the shared stamp alone; otherwise the report 1
    // ms later would be held back.
    EXPECT_TRUE(CallbackPercent(nullptr, 1, 2));
    clock_.Advance(1);
    // At exactly 100 ms after the forwarded report, the window is over and the step report goes
    // through.
    EXPECT_FALSE(CallbackStep(&Record, 3, 4));
    ASSERT_EQ(gReports.size(), 2u);
    EXPECT_EQ(gReports[1].kind, CCallbackInfo::kStep);
    EXPECT_EQ(gReports[1].step, 3);
    EXPECT_EQ(gReports[1].steps, 4);
}

// Reporters on many threads share the one time stamp: within 100 ms only one
// report of them all gets through.
TEST_F(NRunTest, ThrottleIsSharedAcrossThreads) {
    ResetReports(true);
    WaitOutThrottle();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 2000; ++i) CallbackPercent(&Record, i, 2000);
        });
    for (auto& t : threads) t.join();
    // 16000 calls are made with the clock standing still, and exactly one may pass; that holds
    // only if checking and setting the stamp cannot interleave between threads.
    EXPECT_EQ(gReports.size(), 1u);
}

TEST_F(NRunTest, PhaseMapsPercent) {
    struct Case {
        int phase, count;
        double in, want;
    } const cases[] = {{1, 3, 50, 50.0 / 3 + 33}, {0, 0, 50, 50}, {3, 4, 100, 25 + 75}, {0, 2, 0, 0}};
    for (const Case& c : cases) {
        ResetReports(true);
        WaitOutThrottle();
        CCallbackInfo::SetPhase(c.phase, c.count);
        CallbackPercent(&Record, static_cast<int>(c.in), 100);
        ASSERT_EQ(gReports.size(), 1u);
        EXPECT_NEAR(gReports[0].percent, c.want, 1e-9);
    }
    CCallbackInfo::InitPhase();
    ResetReports(true);
    WaitOutThrottle();
    // The one-argument form takes a percent directly; with the phase reset, 25 passes through
    // unchanged.
    CallbackPercent(&Record, 25.0);
    ASSERT_EQ(gReports.size(), 1u);
    EXPECT_DOUBLE_EQ(gReports[0].percent, 25.0);
}

TEST(ThreadNumTest, ProperThreadNumClamps) {
    struct Case {
        int processors, want;
    } const cases[] = {{1, 4}, {2, 4}, {6, 6}, {12, 12}, {16, 12}};
    // Fewer than 4 processors give 4 threads, more than 12 give 12, and anything between gives the
    // processor count itself.
    for (const Case& c : cases) EXPECT_EQ(NProperThreadNum(c.processors), c.want) << c.processors;
    EXPECT_GE(NProcessorNum(), 1);
    // The form without arguments uses the detected processor count.
    EXPECT_EQ(NProperThreadNum(), NProperThreadNum(NProcessorNum()));
}

}  // namespace
