// A clock for the progress throttle that lets every report through at once,
// so that a test can cancel an operation at its first report without waiting
// out the throttle in real time.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/base/thread.h"

namespace kvtest {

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

}  // namespace kvtest
