// Dates, times and zero-padded numbers as narrow strings: the readable
// creation and update times of saved documents and the stamps around them.
// "Local" functions read the clock once and break the time down in the
// machine's time zone; a time that cannot be broken down (a damaged file's
// stamp far outside the calendar) gives an empty string.
#pragma once

#include <cstdint>
#include <string>

namespace neet {

// The decimal value with "0" in front up to 2, 3 or 4 digits; never cut, so a
// wider value keeps all its digits. Meant for values of 0 or more.
std::string FigureString(int value, int digits);

// YYYYMMDD.
std::string DayString(int year, int month, int day);
// year, sep, MM, sep, DD.
std::string DayStringSep(int year, int month, int day, const std::string& sep);
// hhmm and hh:mm.
std::string ClockString(int hours, int minutes);
std::string ClockStringSep(int hours, int minutes);
// hhmmss, and hh, sep, mm, sep, ss.
std::string ClockString(int hours, int minutes, int seconds);
std::string ClockStringSep(int hours, int minutes, int seconds, const std::string& sep);

// The wall clock: seconds since 1970-01-01 00:00 UTC, whole (no 2038 cut).
// Every reading of the time of day goes through it.
int64_t NowSeconds();

namespace detail {
// The wall clock behind NowSeconds (the system's by default). Tests replace
// it so that stamps written now are known in advance.
using TWallClockFunc = int64_t (*)();
extern TWallClockFunc gWallClock;
}  // namespace detail

// YYYY-MM-DDThh:mm:ss of a time in seconds since 1970, local, with no zone.
std::string DayClockString(int64_t time);

std::string LocalDayString();
std::string LocalDayStringSep(const std::string& sep);
std::string LocalClockString2();     // hhmm
std::string LocalClockString2Sep();  // hh:mm
std::string LocalClockString3();     // hhmmss
std::string LocalClockString3Sep(const std::string& sep);

// Now, or the given time, as YYYY-MM-DDThh:mm:ss in local time followed by
// "+09:00". The suffix is fixed text, not the machine's zone: every stamp the
// program has written carries it.
std::string ISO8601();
std::string ISO8601(int64_t time);

}  // namespace neet
