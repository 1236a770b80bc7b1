/*
 * Keeps a running millisecond total per slot: Begin records a start tick, End adds the time since
 * it, and the Clear helpers zero the totals of one group of slots. MangaBench hands out one shared
 * table, built on first call with the default clock.
 */
#include "engine/base/bench_timer.h"

#include "engine/base/system.h"

namespace neet {

namespace {

bool InRange(int i) { return i >= 0 && i < CMangaBench::kSlots; }

}  // namespace

CMangaBench::CMangaBench(TickFunc tick) : tick_(tick != nullptr ? tick : &NTick) {}

void CMangaBench::Begin(int i) {
    if (InRange(i)) start_[i].store(tick_(), std::memory_order_relaxed);
}

void CMangaBench::End(int i) {
    if (InRange(i))
        ms_[i].fetch_add(tick_() - start_[i].load(std::memory_order_relaxed), std::memory_order_relaxed);
}

int CMangaBench::Ms(int i) const {
    // The 64-bit total is narrowed to int on return.
    return InRange(i) ? static_cast<int>(ms_[i].load(std::memory_order_relaxed)) : 0;
}

void CMangaBench::Clear(int first, int last) {
    for (int i = first; i <= last; ++i) ms_[i].store(0, std::memory_order_relaxed);
}

void CMangaBench::ClearBrush() { Clear(0, 3); }

void CMangaBench::ClearUV() {
    Clear(10, 16);
    Clear(40, 42);
}

void CMangaBench::ClearMB() { Clear(20, 22); }

void CMangaBench::ClearWCE() { Clear(30, 34); }

void CMangaBench::ClearBucket() { Clear(60, 68); }

void CMangaBench::ClearKvp() { Clear(50, 51); }

void CMangaBench::ClearAll() {
    ClearBrush();
    ClearUV();
    ClearMB();
    ClearWCE();
    ClearBucket();
}

CMangaBench* MangaBench() {
    // A function-local static, so it is built once, on the first call.
    static CMangaBench bench;
    return &bench;
}

}  // namespace neet
