/*
 * Checks the date and time text helpers: zero padding, day and clock fields with and without
 * separators, and full stamps of given or current times. Zone-dependent tests set the time zone
 * through ScopedZone and compare against fixed text. Current-time tests either pin the clock with
 * StillWallClock or bracket the call between two std::time readings.
 */
#include "engine/base/date_string.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <regex>

#include "tests/support/report_clock.h"

namespace {

using namespace neet;

using kvtest::ScopedZone;

// POSIX TZ strings: zero offset, nine hours east with no summer time, and one hour east with
// summer time from the last Sunday of March to the last Sunday of October at 03:00.
const char* const kZones[] = {"UTC0", "JST-9", "CET-1CEST,M3.5.0,M10.5.0/3"};

TEST(DateStringTest, FigureStringPadsToFourDigitsAtMostAndNeverCuts) {
    struct Case {
        int value, digits;
        const char* text;
    } const cases[] = {
        {7, 4, "0007"}, {42, 4, "0042"}, {123, 2, "123"}, {5, 1, "5"},     {12345, 4, "12345"},
        {0, 2, "00"},   {9, 3, "009"},   {10, 2, "10"},   {999, 4, "0999"}, {1000, 4, "1000"},
        {7, 6, "0007"},  // at most three zeros
    };
    // Padding never exceeds four digits, so {7, 6} gives "0007", and a wider value such as 12345
    // with 4 is kept whole.
    for (const Case& c : cases) EXPECT_EQ(FigureString(c.value, c.digits), c.text) << c.value << "/" << c.digits;
}

TEST(DateStringTest, DayAndClockFields) {
    EXPECT_EQ(DayString(2021, 3, 9), "20210309");
    EXPECT_EQ(DayString(987, 12, 31), "09871231");
    EXPECT_EQ(DayStringSep(2021, 3, 9, "/"), "2021/03/09");
    EXPECT_EQ(ClockString(8, 5), "0805");
    EXPECT_EQ(ClockStringSep(8, 5), "08:05");
    EXPECT_EQ(ClockString(8, 5, 3), "080503");
    EXPECT_EQ(ClockStringSep(23, 59, 7, ":"), "23:59:07");
}

TEST(DateStringTest, StampsOfAGivenTimeInEachZone) {
    struct Case {
        const char* zone;
        int64_t time;
        const char* local;
    } const cases[] = {
        {"UTC0", 1615277103, "2021-03-09T08:05:03"},
        {"JST-9", 1615244703, "2021-03-09T08:05:03"},  // 23:05:03 the day before in UTC
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1625810703, "2021-07-09T08:05:03"},  // summer time
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1615277103, "2021-03-09T09:05:03"},
        {"UTC0", -1, "1969-12-31T23:59:59"},
    };
    // The JST time is the UTC one minus 32400 seconds, so both read 08:05:03 locally; the same
    // instant in March CET is 09:05:03 because summer time has not begun.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        ScopedZone zone(c.zone);
        EXPECT_EQ(DayClockString(c.time), c.local);
        // The suffix is fixed, whatever the zone.
        EXPECT_EQ(ISO8601(c.time), std::string(c.local) + "+09:00");
    }
}

// The int64_t extremes lie beyond any calendar year, so both stamp helpers must give empty text in
// every zone.
TEST(DateStringTest, TimesBeyondTheCalendarGiveEmptyText) {
    for (const char* tz : kZones) {
        ScopedZone zone(tz);
        for (int64_t t : {std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()}) {
            EXPECT_EQ(DayClockString(t), "") << tz;
            EXPECT_EQ(ISO8601(t), "") << tz;
        }
    }
}

TEST(DateStringTest, NowComesFromTheWallClockWhole) {
    ScopedZone zone("UTC0");
    // Past 2038 the seconds no longer fit 32 bits.
    const int64_t t = (int64_t{1} << 32) + 86400;
    // t is 2^32 + 86400 = 4295053696, a day past the 32-bit range, so NowSeconds must keep all 64
    // bits.
    kvtest::StillWallClock clock(t);
    EXPECT_EQ(NowSeconds(), t);
    EXPECT_EQ(ISO8601(), "2106-02-08T06:28:16+09:00");
    EXPECT_EQ(DayClockString(NowSeconds()), "2106-02-08T06:28:16");
}

TEST(DateStringTest, NowInEachZone) {
    for (const char* tz : kZones) {
        SCOPED_TRACE(tz);
        ScopedZone zone(tz);
        // Bracketing between two std::time calls lets a second tick during ISO8601() still match
        // one of the two stamps.
        const int64_t before = std::time(nullptr);
        const std::string stamp = ISO8601();
        const int64_t after = std::time(nullptr);
        EXPECT_TRUE(stamp == ISO8601(before) || stamp == ISO8601(after)) << stamp;

        // The parts agree with the stamp unless the clock moved on between them.
        const std::string day = LocalDayString(), daySep = LocalDayStringSep("/");
        const std::string hm = LocalClockString2(), hmSep = LocalClockString2Sep();
        const std::string hms = LocalClockString3(), hmsSep = LocalClockString3Sep(":");
        EXPECT_TRUE(std::regex_match(day, std::regex(R"(\d{8})"))) << day;
        EXPECT_TRUE(std::regex_match(daySep, std::regex(R"(\d{4}/\d\d/\d\d)"))) << daySep;
        EXPECT_TRUE(std::regex_match(hm, std::regex(R"(\d{4})"))) << hm;
        EXPECT_TRUE(std::regex_match(hmSep, std::regex(R"(\d\d:\d\d)"))) << hmSep;
        EXPECT_TRUE(std::regex_match(hms, std::regex(R"(\d{6})"))) << hms;
        EXPECT_TRUE(std::regex_match(hmsSep, std::regex(R"(\d\d:\d\d:\d\d)"))) << hmsSep;
        const std::string now = DayClockString(std::time(nullptr));
        // Only the year is compared, the field least likely to change between these calls.
        EXPECT_EQ(daySep.substr(0, 4), now.substr(0, 4));
    }
}

}  // namespace
