// Clocks for tests: the progress throttle's, so that a test decides when a
// report gets through instead of sleeping past the throttle in real time, and
// the wall clock with the time zone, so that written times are known in
// advance. Each replaces its clock (or zone) for its lifetime.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "engine/base/date_string.h"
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

// The wall clock standing at `now` (seconds since 1970).
class StillWallClock {
public:
    explicit StillWallClock(int64_t now) : saved_(neet::detail::gWallClock) {
        Now() = now;
        neet::detail::gWallClock = &Tick;
    }
    ~StillWallClock() { neet::detail::gWallClock = saved_; }
    StillWallClock(const StillWallClock&) = delete;
    StillWallClock& operator=(const StillWallClock&) = delete;

private:
    static std::atomic<int64_t>& Now() {
        static std::atomic<int64_t> now{0};
        return now;
    }
    static int64_t Tick() { return Now().load(); }
    neet::detail::TWallClockFunc saved_;
};

// The process's time zone (a TZ value such as "UTC0" or "JST-9").
class ScopedZone {
public:
    explicit ScopedZone(const char* tz) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ScopedZone() {
        if (old_)
            setenv("TZ", old_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedZone(const ScopedZone&) = delete;
    ScopedZone& operator=(const ScopedZone&) = delete;

private:
    std::optional<std::string> old_;
};

}  // namespace kvtest
