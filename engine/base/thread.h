// The thread fan-out NRun and the progress reports of long operations.
//
// A caller cuts heavy pixel work into independent items (a tile, a band of
// rows) and hands the list to NRun, which runs one worker over it on threads,
// at most 12 at a time, reporting progress after each batch and stopping when
// the progress callback answers false. With the multithreading switch off the
// same list runs item by item on the calling thread.
//
// Progress reports pass through one process-wide throttle: at most one report
// per 100 ms reaches any callback; a report that is held back never cancels.
#pragma once

#include <cstdint>
#include <vector>

namespace neet {

// One progress report, passed by value.
struct CCallbackInfo {
    enum : int { kPercent = 0, kStep = 1, kCount = 2 };

    int kind = kPercent;
    double percent = 0;  // 0 .. 100, for kPercent
    int step = 0;        // step of steps, for kStep
    int steps = 0;
    int count = 0;  // for kCount

    void SetPercent(double p) {
        kind = kPercent;
        percent = p;
    }
    void SetStep(int i, int n) {
        kind = kStep;
        step = i;
        steps = n;
    }
    void SetCount(int c) {
        kind = kCount;
        count = c;
    }

    // Writes the current tick to *now and tells whether a report may be
    // forwarded now; answering true takes the throttle's slot.
    static bool ShouldCallback(uint64_t* now);
    // Maps the percentages of later reports into phase `phase` of `count`
    // equal parts (one sub-operation per layer, say); InitPhase ends that.
    static void SetPhase(int phase, int count);
    static void InitPhase();
};

// A progress callback: answers false to cancel. Null means "no progress wanted".
using TCallbackFunc = bool (*)(CCallbackInfo);

// Reports i of n as a percentage (mapped into the current phase).
bool CallbackPercent(TCallbackFunc callback, int i, int n);
// Reports a percentage given directly (mapped into the current phase).
bool CallbackPercent(TCallbackFunc callback, double percent);
// Reports step i of n (no phase mapping).
bool CallbackStep(TCallbackFunc callback, int i, int n);

// A run descriptor. The caller owns it, sets timeLimit directly when it wants
// one, and builds a fresh descriptor for each new run.
struct NRunInfo {
    enum : int { kUnfinished = 0, kCancelled = 1, kFinished = 2 };

    void (*func)(void*) = nullptr;
    TCallbackFunc callback = nullptr;
    int nextBatch = 0;       // the next batch of 12 a parallel run starts at
    uint64_t timeLimit = 0;  // milliseconds per call, 0 for none
    int status = kUnfinished;

    NRunInfo() = default;
    explicit NRunInfo(void (*f)(void*), TCallbackFunc cb = nullptr) : func(f), callback(cb) {}
    void Init() { *this = NRunInfo(); }
};

// The most workers of one batch; also the thread count every worker is told.
inline constexpr int kNRunThreads = 12;

// Runs info->func over the list, in parallel when NMultiThread() is on, else
// serially. The outcome is in info->status and info->nextBatch.
void NRun(NRunInfo* info, std::vector<void*>& list);
// Batches of up to 12 items from info->nextBatch on, each item on its own
// thread (the calling thread takes one of them); a callback answering
// false after a batch cancels, and a time limit ends the call between batches
// (a later call resumes). Each worker gets its slot 0..11 within the batch and
// the job id index + 1000000.
void NParallelRun(NRunInfo* info, std::vector<void*>& list);
// Every item on the calling thread from item 0, slot 0, job id index + 2000000;
// ignores nextBatch and the time limit.
void NSerialRun(NRunInfo* info, std::vector<void*>& list);

// Inside a worker: the item pointer from the list, with the worker's slot,
// the thread count (12) and the job id.
void* GetParallelFuncParam(void* record, int& slot, int& threads, int& id);

// Processors available, at least 1.
int NProcessorNum();
// NProcessorNum clamped to 4 .. 12: how many bands to cut work into.
int NProperThreadNum();
int NProperThreadNum(int processors);

// The global multithreading switch, on at start.
bool NMultiThread();
void NSetMultiThread(bool on);

namespace detail {
// Hands one item of a batch to another thread; false when no thread could be
// had (the runner then runs the item itself). threadSlot is the runner's
// record of the item (a CRunSlot), which it waits on before the batch ends.
// Replaceable to exercise a failing start.
using TStartThread = bool (*)(void (*func)(void*), void* record, void* threadSlot);
extern TStartThread gStartThread;
// The default: an idle thread of the process-wide pool, which grows by one
// thread whenever none is idle (so runs on several threads, or nested in an
// item, never wait for each other). Threads are kept for the next batch,
// because starting threads for every batch costs more than a brush dab.
bool StartPooledThread(void (*func)(void*), void* record, void* threadSlot);
// A new thread for this item alone, joined by the runner.
bool StartStdThread(void (*func)(void*), void* record, void* threadSlot);

// The clock of the progress throttle (NTick by default). Tests replace it so
// that a report gets through, or is held back, without waiting for real time.
using TTickFunc = uint64_t (*)();
extern TTickFunc gReportTick;
}  // namespace detail

}  // namespace neet
