#include "engine/base/thread.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/base/system.h"
#include "platform/win/system_info.h"

namespace neet {

namespace {

// Throttle and phase are shared by every operation in the process; workers of
// one operation may report while another thread reports too, so they are atomic.
std::atomic<uint64_t> gLastReport{0};
std::atomic<int> gPhase{0};
std::atomic<int> gPhaseCount{0};
std::atomic<bool> gMultiThread{true};

constexpr uint64_t kReportInterval = 100;
constexpr int kParallelJobBase = 1000000;
constexpr int kSerialJobBase = 2000000;

// The record a worker receives.
struct NParallelParam {
    int slot;
    int threads;
    int id;
    void* task;
};

double MapPhase(double percent) {
    const int count = gPhaseCount.load(std::memory_order_relaxed);
    if (count == 0) return percent;
    return percent / count + (100 / count) * gPhase.load(std::memory_order_relaxed);
}

}  // namespace

bool CCallbackInfo::ShouldCallback(uint64_t* now) {
    const uint64_t t = detail::gReportTick();
    *now = t;
    uint64_t last = gLastReport.load(std::memory_order_relaxed);
    if (t - last < kReportInterval) return false;
    // Only one of several racing reporters takes the slot.
    return gLastReport.compare_exchange_strong(last, t, std::memory_order_relaxed);
}

void CCallbackInfo::SetPhase(int phase, int count) {
    gPhase.store(phase, std::memory_order_relaxed);
    gPhaseCount.store(count, std::memory_order_relaxed);
}

void CCallbackInfo::InitPhase() { SetPhase(0, 0); }

bool CallbackPercent(TCallbackFunc callback, double percent) {
    if (callback == nullptr) return true;
    uint64_t now;
    if (!CCallbackInfo::ShouldCallback(&now)) return true;
    CCallbackInfo info;
    info.SetPercent(MapPhase(percent));
    return callback(info);
}

bool CallbackPercent(TCallbackFunc callback, int i, int n) {
    // An empty range reports 0 rather than dividing by zero.
    return CallbackPercent(callback, n > 0 ? static_cast<double>(i) / n * 100.0 : 0.0);
}

bool CallbackStep(TCallbackFunc callback, int i, int n) {
    if (callback == nullptr) return true;
    uint64_t now;
    if (!CCallbackInfo::ShouldCallback(&now)) return true;
    CCallbackInfo info;
    info.SetStep(i, n);
    return callback(info);
}

void* GetParallelFuncParam(void* record, int& slot, int& threads, int& id) {
    const auto* p = static_cast<const NParallelParam*>(record);
    slot = p->slot;
    threads = p->threads;
    id = p->id;
    return p->task;
}

namespace detail {

// How many items of the current batch still run on other threads; the runner
// waits until none does. Lives in the runner's frame.
class CBatchWait {
public:
    void Add() {
        std::lock_guard<std::mutex> lock(mutex_);
        ++running_;
    }
    void Done() {
        // Notified under the lock: once the runner sees 0 it may destroy this,
        // and this thread no longer touches it after unlocking.
        std::lock_guard<std::mutex> lock(mutex_);
        if (--running_ == 0) done_.notify_all();
    }
    void Wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return running_ == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    int running_ = 0;
};

struct CRunSlot {
    std::thread thread;  // StartStdThread's thread, joined by the runner
    CBatchWait* batch = nullptr;
};

namespace {

// Threads that wait for items between batches. Never destroyed: its threads
// sleep until the process ends, and a run may start during static destruction.
class CThreadPool {
public:
    static CThreadPool& Get() {
        static CThreadPool* pool = new CThreadPool();
        return *pool;
    }

    bool Run(void (*func)(void*), void* record, CBatchWait* batch) {
        Worker* w = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!idle_.empty()) {
                w = idle_.back();
                idle_.pop_back();
            } else if (threads_ >= kMaxThreads) {
                return false;
            } else {
                ++threads_;
            }
        }
        if (w == nullptr) {
            w = new Worker();
            try {
                w->thread = std::thread(&CThreadPool::Loop, this, w);
            } catch (const std::system_error&) {
                delete w;
                std::lock_guard<std::mutex> lock(mutex_);
                --threads_;
                return false;
            }
        }
        batch->Add();
        {
            std::lock_guard<std::mutex> lock(w->mutex);
            w->func = func;
            w->record = record;
            w->batch = batch;
        }
        w->wake.notify_one();
        return true;
    }

private:
    // Enough for nested runs and runs from several threads; past it items run
    // on the runner's thread.
    static constexpr int kMaxThreads = 256;

    struct Worker {
        std::mutex mutex;
        std::condition_variable wake;
        void (*func)(void*) = nullptr;
        void* record = nullptr;
        CBatchWait* batch = nullptr;
        std::thread thread;
    };

    void Loop(Worker* w) {
        for (;;) {
            std::unique_lock<std::mutex> lock(w->mutex);
            w->wake.wait(lock, [w] { return w->func != nullptr; });
            void (*func)(void*) = w->func;
            void* record = w->record;
            CBatchWait* batch = w->batch;
            w->func = nullptr;
            lock.unlock();
            func(record);
            {
                std::lock_guard<std::mutex> poolLock(mutex_);
                idle_.push_back(w);
            }
            batch->Done();
        }
    }

    std::mutex mutex_;
    std::vector<Worker*> idle_;
    int threads_ = 0;
};

}  // namespace

bool StartPooledThread(void (*func)(void*), void* record, void* threadSlot) {
    return CThreadPool::Get().Run(func, record, static_cast<CRunSlot*>(threadSlot)->batch);
}

bool StartStdThread(void (*func)(void*), void* record, void* threadSlot) {
    try {
        static_cast<CRunSlot*>(threadSlot)->thread = std::thread(func, record);
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

TStartThread gStartThread = &StartPooledThread;
TTickFunc gReportTick = &NTick;

}  // namespace detail

void NParallelRun(NRunInfo* info, std::vector<void*>& list) {
    const int n = static_cast<int>(list.size());
    if (n == 0) {
        info->status = NRunInfo::kFinished;
        return;
    }
    const int batches = (n + kNRunThreads - 1) / kNRunThreads;
    const uint64_t start = NTick();
    for (;;) {
        std::array<NParallelParam, kNRunThreads> params;
        std::array<detail::CRunSlot, kNRunThreads> slots;
        detail::CBatchWait wait;
        // Slots lo..hi-1 hold items of the list; a descriptor whose next batch
        // lies past the list (a finished run called again) runs none.
        const int64_t first = int64_t{info->nextBatch} * kNRunThreads;
        const int lo = static_cast<int>(std::clamp<int64_t>(-first, 0, kNRunThreads));
        const int hi = static_cast<int>(std::clamp<int64_t>(n - first, 0, kNRunThreads));
        for (int slot = lo; slot < hi; ++slot)
            params[slot] = {slot, kNRunThreads, static_cast<int>(first + slot) + kParallelJobBase,
                            list[first + slot]};
        // The last item runs here while the others run on their threads, and
        // so does an item whose thread cannot start: a batch is only reported
        // once every one of its items has run.
        for (int slot = lo; slot + 1 < hi; ++slot) {
            slots[slot].batch = &wait;
            if (!detail::gStartThread(info->func, &params[slot], &slots[slot])) info->func(&params[slot]);
        }
        if (lo < hi) info->func(&params[hi - 1]);
        for (detail::CRunSlot& s : slots)
            if (s.thread.joinable()) s.thread.join();
        wait.Wait();
        if (!CallbackPercent(info->callback, info->nextBatch, batches)) {
            info->status = NRunInfo::kCancelled;
            return;
        }
        ++info->nextBatch;
        if (int64_t{info->nextBatch} * kNRunThreads >= n) {
            info->status = NRunInfo::kFinished;
            return;
        }
        if (info->timeLimit != 0 && NTick() - start >= info->timeLimit) return;
    }
}

void NSerialRun(NRunInfo* info, std::vector<void*>& list) {
    const int n = static_cast<int>(list.size());
    for (int i = 0; i < n; ++i) {
        NParallelParam param{0, kNRunThreads, i + kSerialJobBase, list[i]};
        info->func(&param);
        if (!CallbackPercent(info->callback, i, n)) {
            info->status = NRunInfo::kCancelled;
            return;
        }
    }
    info->status = NRunInfo::kFinished;
}

void NRun(NRunInfo* info, std::vector<void*>& list) {
    if (NMultiThread())
        NParallelRun(info, list);
    else
        NSerialRun(info, list);
}

int NProcessorNum() { return std::max(win::GetProcessorCount(), 1); }

int NProperThreadNum(int processors) { return std::clamp(processors, 4, kNRunThreads); }

int NProperThreadNum() { return NProperThreadNum(NProcessorNum()); }

bool NMultiThread() { return gMultiThread.load(std::memory_order_relaxed); }

void NSetMultiThread(bool on) { gMultiThread.store(on, std::memory_order_relaxed); }

}  // namespace neet
