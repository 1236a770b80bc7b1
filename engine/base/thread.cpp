#include "engine/base/thread.h"

#include <algorithm>
#include <array>
#include <atomic>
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
    const uint64_t t = NTick();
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

bool StartStdThread(void (*func)(void*), void* record, void* threadSlot) {
    try {
        *static_cast<std::thread*>(threadSlot) = std::thread(func, record);
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

TStartThread gStartThread = &StartStdThread;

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
        std::array<std::thread, kNRunThreads> threads;
        for (int slot = 0; slot < kNRunThreads; ++slot) {
            const int index = info->nextBatch * kNRunThreads + slot;
            if (index >= n) break;
            params[slot] = {slot, kNRunThreads, index + kParallelJobBase, list[index]};
            // Without a thread the item runs here: a batch is only reported
            // once every one of its items has run.
            if (!detail::gStartThread(info->func, &params[slot], &threads[slot])) info->func(&params[slot]);
        }
        for (std::thread& t : threads)
            if (t.joinable()) t.join();

        if (!CallbackPercent(info->callback, info->nextBatch, batches)) {
            info->status = NRunInfo::kCancelled;
            return;
        }
        ++info->nextBatch;
        if (info->nextBatch * kNRunThreads >= n) {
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
