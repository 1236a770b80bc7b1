// The price of one NRun batch: 12 trivial items fanned out over threads
// (one thread per item), against the same list run serially.
#include <benchmark/benchmark.h>

#include <atomic>
#include <vector>

#include "engine/base/thread.h"

namespace {

void Trivial(void* record) {
    int slot, threads, id;
    auto* counter = static_cast<std::atomic<int>*>(neet::GetParallelFuncParam(record, slot, threads, id));
    counter->fetch_add(1, std::memory_order_relaxed);
}

void Run(benchmark::State& state, bool multi) {
    neet::NSetMultiThread(multi);
    std::atomic<int> counter{0};
    std::vector<void*> list(12, &counter);
    for (auto _ : state) {
        neet::NRunInfo info(&Trivial);
        neet::NRun(&info, list);
        benchmark::DoNotOptimize(info.status);
    }
    neet::NSetMultiThread(true);
    state.SetItemsProcessed(state.iterations() * 12);
}

void BM_NRunBatchOf12(benchmark::State& state) { Run(state, true); }
void BM_NRunSerial12(benchmark::State& state) { Run(state, false); }

BENCHMARK(BM_NRunBatchOf12)->UseRealTime();
BENCHMARK(BM_NRunSerial12)->UseRealTime();

}  // namespace
