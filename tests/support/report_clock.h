// Clocks for the progress throttle, so that a test decides when a report gets
// through instead of sleeping past the throttle in real time. Each replaces
// the throttle's clock for its lifetime.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/base/thread.h"

namespace kvtest {

// Lets every report through at once, so that a test can cancel an operation
// at its first report.
class EveryReportPasses {
public:
    EveryReportPasses() : saved_(neet::detail::gReportTick) { neet::detail::gReportTick = &Tick; }
    ~EveryReportPasses() { neet::detail::gReportTick = saved_; }
    EveryReportPasses(const EveryReportPasses&) = delete;
    EveryReportPasses& operator=(const EveryReportPasses&) = delete;

private:
    // A second passes between any two readings.
    static uint64_t Tick() {
        static std::atomic<uint64_t> now{0};
        return now += 1000;
    }
    neet::detail::TTickFunc saved_;
};

// A clock that stands still until the test moves it: reports within one
// throttle interval of the last one that got through are held back.
class StillReportClock {
public:
    StillReportClock() : saved_(neet::detail::gReportTick) {
        Now() += 1000;  // whatever got through before is an interval behind
        neet::detail::gReportTick = &Tick;
    }
    ~StillReportClock() { neet::detail::gReportTick = saved_; }
    StillReportClock(const StillReportClock&) = delete;
    StillReportClock& operator=(const StillReportClock&) = delete;

    // Moves the clock on by ms milliseconds.
    void Advance(uint64_t ms) { Now() += ms; }

private:
    static std::atomic<uint64_t>& Now() {
        static std::atomic<uint64_t> now{uint64_t{1} << 40};
        return now;
    }
    static uint64_t Tick() { return Now().load(); }
    neet::detail::TTickFunc saved_;
};

}  // namespace kvtest
