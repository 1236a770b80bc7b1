/*
 * Formats dates, times and zero-padded numbers as narrow strings, and reads the wall clock through
 * a replaceable function pointer. The Local functions take one reading through NowSeconds, break
 * it down with localtime_r and pass the fields to the padded formatters. A time that cannot be
 * broken down gives an empty string, and ISO8601 keeps it empty rather than returning a bare
 * suffix.
 */
#include "engine/base/date_string.h"

#include <ctime>

#include "engine/base/text.h"

namespace neet {

namespace {

// Guarantees that the cast in Local cannot narrow a stamp, so times past 2038 are broken down
// whole.
static_assert(sizeof(std::time_t) >= sizeof(int64_t), "stamps are 64-bit seconds");

// Breaks t down in local time; false when it cannot (a year beyond int).
bool Local(int64_t t, std::tm& out) {
    const std::time_t tt = static_cast<std::time_t>(t);
    // localtime_r fills the caller's tm instead of a shared buffer and returns null when the year
    // does not fit the tm fields.
    return localtime_r(&tt, &out) != nullptr;
}

bool LocalNow(std::tm& out) { return Local(NowSeconds(), out); }

int64_t SystemWallClock() { return static_cast<int64_t>(std::time(nullptr)); }

std::string Day(const std::tm& t, const std::string& sep) {
    return DayStringSep(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, sep);
}

std::string Clock(const std::tm& t, const std::string& sep) {
    return ClockStringSep(t.tm_hour, t.tm_min, t.tm_sec, sep);
}

}  // namespace

namespace detail {
// Replacing this pointer changes what every Local function, DayClockString's callers and ISO8601()
// see as now.
TWallClockFunc gWallClock = &SystemWallClock;
}  // namespace detail

int64_t NowSeconds() { return detail::gWallClock(); }

// Each test pads one more digit: 5 with 4 digits gives "05", "005", then "0005"; 42 with 2 digits
// passes no test and stays "42"; 12345 is never cut.
std::string FigureString(int value, int digits) {
    std::string s = IntToString(value);
    if (value <= 999 && digits >= 4) s.insert(0, "0");
    if (value <= 99 && digits >= 3) s.insert(0, "0");
    if (value <= 9 && digits >= 2) s.insert(0, "0");
    return s;
}

std::string DayString(int year, int month, int day) { return DayStringSep(year, month, day, ""); }

std::string DayStringSep(int year, int month, int day, const std::string& sep) {
    return FigureString(year, 4) + sep + FigureString(month, 2) + sep + FigureString(day, 2);
}

std::string ClockString(int hours, int minutes) { return FigureString(hours, 2) + FigureString(minutes, 2); }

std::string ClockStringSep(int hours, int minutes) { return FigureString(hours, 2) + ":" + FigureString(minutes, 2); }

std::string ClockString(int hours, int minutes, int seconds) { return ClockStringSep(hours, minutes, seconds, ""); }

std::string ClockStringSep(int hours, int minutes, int seconds, const std::string& sep) {
    return FigureString(hours, 2) + sep + FigureString(minutes, 2) + sep + FigureString(seconds, 2);
}

std::string DayClockString(int64_t time) {
    std::tm t{};
    if (!Local(time, t)) return {};
    // Both halves come from the same tm, so the date and the time always belong to one instant.
    return Day(t, "-") + "T" + Clock(t, ":");
}

std::string LocalDayString() { return LocalDayStringSep(""); }

std::string LocalDayStringSep(const std::string& sep) {
    std::tm t{};
    return LocalNow(t) ? Day(t, sep) : std::string();
}

std::string LocalClockString2() {
    std::tm t{};
    return LocalNow(t) ? ClockString(t.tm_hour, t.tm_min) : std::string();
}

std::string LocalClockString2Sep() {
    std::tm t{};
    return LocalNow(t) ? ClockStringSep(t.tm_hour, t.tm_min) : std::string();
}

std::string LocalClockString3() { return LocalClockString3Sep(""); }

std::string LocalClockString3Sep(const std::string& sep) {
    std::tm t{};
    return LocalNow(t) ? Clock(t, sep) : std::string();
}

// One reading of the clock serves date and time, so a stamp taken at midnight
// cannot pair one day's date with the next day's time.
std::string ISO8601() { return ISO8601(NowSeconds()); }

std::string ISO8601(int64_t time) {
    const std::string s = DayClockString(time);
    // The suffix is added only to a non-empty stamp, so a failed breakdown returns "" rather than
    // "+09:00".
    return s.empty() ? s : s + "+09:00";
}

}  // namespace neet
