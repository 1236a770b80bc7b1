/*
 * Checks the numeric helpers: resolution conversions between pixels per metre and dots per inch,
 * unit conversions, a modulo that is never negative in 32 and 64 bits, float-to-int conversions
 * that clamp before converting, byte swapping and packing, 1-bit row sizes, angle helpers, and a
 * seeded random generator whose state belongs to each thread.
 */
#include "engine/base/numeric.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <numbers>
#include <thread>

namespace {

using namespace neet;

TEST(NumericTest, ResolutionConversionsRoundHalfAway) {
    struct Case {
        int in, ppm2dpi;
    } const ppm[] = {{11811, 300}, {3937, 100}, {3780, 96}, {0, 0}, {-3780, -96}};
    // A metre holds about 39.37 inches, so 11811 ppm is about 299.99 dpi and rounds to 300, and
    // 3780 ppm is about 96.01 and rounds to 96.
    for (const Case& c : ppm) EXPECT_EQ(PPM2dpi(c.in), c.ppm2dpi) << c.in;
    struct Case2 {
        int dpi, ppm;
    } const dpi[] = {{72, 2835}, {350, 13780}, {600, 23622}, {300, 11811}, {-72, -2835}};
    // In the other direction, 72 dpi is about 2834.6 ppm and rounds to 2835, and a negative input
    // mirrors the positive result.
    for (const Case2& c : dpi) EXPECT_EQ(dpi2PPM(c.dpi), c.ppm) << c.dpi;
    EXPECT_EQ(RoundHalfAway(2.5), 3);
    EXPECT_EQ(RoundHalfAway(-2.5), -3);
    EXPECT_EQ(RoundHalfAway(-2.4), -2);
}

TEST(NumericTest, Units) {
    EXPECT_EQ(Cm2PixelI(2.54, 300), 300);
    // 0.999 inch at 100 dpi is 99.9 pixels, and the result is 99, so the integer forms truncate
    // rather than round.
    EXPECT_EQ(Inch2PixelI(0.999, 100), 99);
    // A resolution of 0 yields 0 instead of dividing by zero.
    EXPECT_EQ(Pixel2Cm(100, 0), 0);
    EXPECT_EQ(Pixel2Inch(100, 0), 0);
    EXPECT_DOUBLE_EQ(Pixel2Cm(300, 300), 2.54);
    EXPECT_DOUBLE_EQ(Cm2Inch(Inch2Cm(3.0)), 3.0);
}

TEST(NumericTest, IModNeverNegative) {
    struct Case {
        int a;
        uint32_t m;
        int want;
    } const cases[] = {{-1, 128, 127}, {-128, 128, 0}, {130, 128, 2}, {0, 7, 0},
                       {-129, 128, 127}, {INT_MIN, 3, 1}, {INT_MIN, 0x80000000u, 0}};
    // Every result lies in 0..m-1. INT_MIN is -3 × 715827883 + 1, so it gives 1, and a modulus of
    // 2^31, beyond the int range, still gives 0.
    for (const Case& c : cases) EXPECT_EQ(IMod(c.a, c.m), c.want) << c.a << " mod " << c.m;
    // The 64-bit form, for periods and positions beyond 32 bits (16.16
    // texture coordinates).
    struct Case64 {
        int64_t a;
        uint64_t m;
        int64_t want;
    } const wide[] = {{-1, uint64_t{1} << 40, (int64_t{1} << 40) - 1},
                      {(int64_t{5} << 40) + 3, uint64_t{1} << 40, 3},
                      {INT64_MIN, 3, 1},
                      {INT64_MIN, uint64_t{1} << 63, 0},
                      {-7, 7, 0}};
    for (const Case64& c : wide) EXPECT_EQ(IMod(c.a, c.m), c.want) << c.a << " mod " << c.m;
}

TEST(NumericTest, SaturatingConversionsClampBeforeConverting) {
    const double nan = std::nan("");
    struct Case {
        double v;
        int trunc, floor, ceil;
    } const cases[] = {{2.5, 2, 2, 3},
                       {-2.5, -2, -3, -2},
                       {1e300, 1 << 30, 1 << 30, 1 << 30},
                       {-1e300, -(1 << 30), -(1 << 30), -(1 << 30)},
                       {INFINITY, 1 << 30, 1 << 30, 1 << 30},
                       {nan, 0, 0, 0}};
    // Without a bound the result is clamped to ±(1 << 30) and NaN gives 0. Trunc moves toward
    // zero, so -2.5 gives -2 where floor gives -3.
    for (const Case& c : cases) {
        EXPECT_EQ(TruncSat(c.v), c.trunc) << c.v;
        EXPECT_EQ(FloorSat(c.v), c.floor) << c.v;
        EXPECT_EQ(CeilSat(c.v), c.ceil) << c.v;
    }
    // The second argument replaces the bound, so 3e9 is clamped to 2147483647.0 and converts to
    // INT_MAX without overflow.
    EXPECT_EQ(TruncSat(3e9, 2147483647.0), INT_MAX);
    EXPECT_EQ(TruncSat64(-1e30, 0x1p46), -(int64_t{1} << 46));
    EXPECT_EQ(TruncSat64(12345678901.9, 0x1p46), 12345678901);
    EXPECT_EQ(TruncSat64(nan, 4e18), 0);
}

TEST(NumericTest, ByteOrder) {
    uint8_t b[4] = {1, 2, 3, 4};
    // {1, 2, 3, 4} keeps its first byte under a count of 3. A count of 4 reverses all four bytes
    // to {4, 3, 2, 1}, and a count of 2 then swaps the first pair, giving {3, 4, 2, 1}.
    BSWAP(b, 3);
    EXPECT_EQ(b[0], 1);
    BSWAP(b, 4);
    EXPECT_EQ(b[0], 4);
    EXPECT_EQ(b[3], 1);
    BSWAP(b, 2);
    EXPECT_EQ(b[0], 3);
    uint32_t v = 0x11223344;
    // ESWAP swaps only when its flag is true, and it swaps by the width of the pointee: four bytes
    // for uint32_t, two for uint16_t.
    ESWAP(&v, false);
    EXPECT_EQ(v, 0x11223344u);
    ESWAP(&v, true);
    EXPECT_EQ(v, 0x44332211u);
    uint16_t w = 0x1234;
    ESWAP(&w, true);
    EXPECT_EQ(w, 0x3412);
    // The first character lands in the lowest byte, so 'N' (0x4E) ends up at the bottom and 'T'
    // (0x54) at the top.
    EXPECT_EQ(Char2DWORD('N', 'E', 'E', 'T'), 0x5445454Eu);
    EXPECT_EQ(Char2WORD(0xFF, 0x01), 0x01FF);
}

// bytes is the row length rounded up to whole 32-bit or 16-bit units, and pad is the unused bits
// at the end. 33 bits need 8 bytes, leaving 64 - 33 = 31 bits, and 17 bits in 16-bit units need 4
// bytes, leaving 15.
TEST(NumericTest, OneBitRowSizes) {
    struct Case {
        int n, bytes, pad;
        bool dword;
    } const cases[] = {{1, 4, 31, true}, {32, 4, 0, true}, {33, 8, 31, true}, {0, 0, 0, true},
                       {17, 4, 15, false}, {16, 2, 0, false}};
    for (const Case& c : cases) {
        int bytes = -1, pad = -1;
        if (c.dword)
            AlignLineDWORD(c.n, &bytes, &pad);
        else
            AlignLineWORD(c.n, &bytes, &pad);
        EXPECT_EQ(bytes, c.bytes) << c.n;
        EXPECT_EQ(pad, c.pad) << c.n;
    }
}

TEST(NumericTest, Angles) {
    // Atan3 takes y then x, as atan2 does, and gives 0 at the origin. Sqrt2 gives 0 for a negative
    // input.
    EXPECT_EQ(Atan3(0, 0), 0);
    EXPECT_DOUBLE_EQ(Atan3(-1, 0), -std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(Atan3(2, 0), std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(Atan3(1, -1), std::atan2(1, -1));
    EXPECT_EQ(Sqrt2(-4), 0);
    EXPECT_DOUBLE_EQ(Distance(3.0, 4.0), 5.0);
    EXPECT_DOUBLE_EQ(Deg(Rad(90)), 90);
}

// The generator must stay within 0..32767 whatever the platform's rand() does,
// so Frand stays within 0..1 and the distribution has the stated spread.
TEST(RandomTest, RangeAndSpread) {
    NSrand(12345);
    int lo = NRAND_MAX, hi = 0;
    double sum = 0, sumsq = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        const int r = NRand();
        lo = std::min(lo, r);
        hi = std::max(hi, r);
        const double f = Frand();
        ASSERT_GE(f, 0.0);
        ASSERT_LE(f, 1.0);
        const double g = Grand(10.0, 2.0);
        sum += g;
        sumsq += g * g;
    }
    EXPECT_EQ(lo, 0);
    EXPECT_GT(hi, 32700);
    EXPECT_LE(hi, NRAND_MAX);
    // The spread is taken as the mean of the squares less the square of the mean.
    const double mean = sum / n, sd = std::sqrt(sumsq / n - mean * mean);
    EXPECT_NEAR(mean, 10.0, 0.1);
    EXPECT_NEAR(sd, 2.0, 0.1);
    const double f = Frand(-3.0, -1.0);
    EXPECT_GE(f, -3.0);
    EXPECT_LE(f, -1.0);
}

TEST(RandomTest, SeedReproducesSequencePerThread) {
    NSrand(7);
    const int a = NRand(), b = NRand();
    NSrand(7);
    EXPECT_EQ(NRand(), a);
    // Another thread's draws do not disturb this thread's sequence.
    std::thread([] {
        for (int i = 0; i < 100; ++i) NRand();
    }).join();
    EXPECT_EQ(NRand(), b);
}

}  // namespace
