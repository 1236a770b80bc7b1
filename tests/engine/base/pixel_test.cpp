/*
 * Checks the pixel types and their helpers. TBpp32 packs alpha, red, green and blue into one
 * 32-bit value with blue in the lowest byte, and TBpp64 does the same with 16-bit channels. Free
 * functions convert between depths and give per-type constants, grey levels, a red-blue swap and
 * colour distances.
 */
#include "engine/base/pixel.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace neet;

TEST(PixelTest, ChannelLayoutInMemory) {
    const TBpp32 p = Bpp32(0x11, 0x22, 0x33, 0x44);
    EXPECT_EQ(p.value, 0x11223344u);
    EXPECT_EQ(p.a, 0x11);
    EXPECT_EQ(p.r, 0x22);
    EXPECT_EQ(p.g, 0x33);
    EXPECT_EQ(p.b, 0x44);
    uint8_t bytes[4];
    std::memcpy(bytes, &p, 4);
    EXPECT_EQ(bytes[0], 0x44);  // blue first
    EXPECT_EQ(bytes[3], 0x11);

    const TBpp64 q = Bpp64(0x1234, 2, 3, 0xBEEF);
    EXPECT_EQ(q.value >> 48, 0x1234u);
    EXPECT_EQ(q.value & 0xFFFF, 0xBEEFu);
    EXPECT_EQ(q.a, 0x1234);
    EXPECT_EQ(q.r, 2);
    EXPECT_EQ(q.g, 3);
    EXPECT_EQ(q.b, 0xBEEF);
}

TEST(PixelTest, DepthConversionWidensByShiftExceptFull) {
    struct Case {
        uint8_t c;
        uint16_t wide;
    } const cases[] = {{255, 65535}, {254, 65024}, {1, 256}, {0, 0}, {128, 32768}};
    for (const Case& c : cases) {
        // Widening multiplies by 256, so 254 gives 65024 and 1 gives 256, but 255 becomes 65535 so
        // that full stays full. Narrowing keeps the high byte, so 0x12FF gives 0x12 with no
        // rounding.
        const TBpp64 w = Bpp64(Bpp32(c.c, c.c, c.c, c.c));
        EXPECT_EQ(w.a, c.wide);
        EXPECT_EQ(w.b, c.wide);
        EXPECT_EQ(Bpp32(w), Bpp32(c.c, c.c, c.c, c.c));  // round trip
    }
    const TBpp64 w = Bpp64(Bpp32(255, 255, 128, 0));
    EXPECT_EQ(w, Bpp64(65535, 65535, 32768, 0));
    EXPECT_EQ(Bpp32(Bpp64(0x12FF, 0x34FF, 0x5601, 0x78AB)), Bpp32(0x12, 0x34, 0x56, 0x78));
}

TEST(PixelTest, ConstantsPerType) {
    // The 1-bit type reports 255, as the 8-bit type does. The default fill is 1 for 1-bit, the
    // maximum for the grey types, and opaque black (full alpha, zero colour) for the colour types.
    EXPECT_EQ(ChannelMax(TBpp1(0)), 255);
    EXPECT_EQ(ChannelMax(TBpp8(0)), 255);
    EXPECT_EQ(ChannelMax(TBpp16(0)), 65535);
    EXPECT_EQ(ChannelMax(TBpp32(0)), 255);
    EXPECT_EQ(ChannelMax(TBpp64(0)), 65535);
    TBpp1 p1(0);
    TBpp8 p8(0);
    TBpp16 p16(0);
    TBpp32 p32(0);
    TBpp64 p64(0);
    SetDefaultFillColor(p1);
    SetDefaultFillColor(p8);
    SetDefaultFillColor(p16);
    SetDefaultFillColor(p32);
    SetDefaultFillColor(p64);
    EXPECT_EQ(p1.value, 1);
    EXPECT_EQ(p8.value, 255);
    EXPECT_EQ(p16.value, 65535);
    EXPECT_EQ(p32.value, 0xFF000000u);
    EXPECT_EQ(p64, Bpp64(0xFFFF, 0, 0, 0));
}

TEST(PixelTest, GreyAndLightness) {
    struct Case {
        TBpp32 p;
        int y;
    } const cases[] = {
        {Bpp32(0xFFFFFFFFu), 255}, {Bpp32(0xFF000000u), 0},    {Bpp32(0xFF00FF00u), 149},
        {Bpp32(0xFFFF0000u), 76},  {Bpp32(0xFF0000FFu), 29},   {Bpp32(0xFF808080u), 128},
        {Bpp32(0x00FFFFFFu), 255},  // alpha ignored
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ARGB2Y(c.p), c.y) << std::hex << c.p.value;
        EXPECT_EQ(ARGB2Y(&c.p), c.y);
    }
    EXPECT_EQ(ARGB2L(Bpp32(0xFF, 32, 64, 96)), 64);
    EXPECT_EQ(ARGB2Y2(Bpp32(0, 10, 20, 31)), 20);
    EXPECT_EQ(ARGB2Y(Bpp64(0, 3, 3, 4)), 3);
}

TEST(PixelTest, SwapRedBlue) {
    TBpp32 p = Bpp32(0x11, 0x22, 0x33, 0x44);
    RGB2BGR(p);
    EXPECT_EQ(p, Bpp32(0x11, 0x44, 0x33, 0x22));
    uint32_t raw = 0xAABBCCDDu;
    RGB2BGR(&raw);
    EXPECT_EQ(raw, 0xAADDCCBBu);
}

TEST(PixelTest, Distances) {
    const TBpp32 black = Bpp32(0xFF000000u), white = Bpp32(0xFFFFFFFFu), clear = Bpp32(0u);
    // On colour pixels Distance is the sum of the squared red, green and blue differences, which
    // is 3 × 255² from black to white.
    EXPECT_EQ(Distance(black, white), 3 * 255 * 255);
    EXPECT_EQ(Distance(clear, black), 0);  // alpha ignored
    // DistanceM sums the absolute differences over all four channels, divides by 3 rounding up and
    // caps the result at 255. So differences of 1 and 2 give 1, and 6 gives 2.
    EXPECT_EQ(DistanceM(black, Bpp32(0xFF000001u)), 1);  // any difference counts
    EXPECT_EQ(DistanceM(black, Bpp32(0xFF000002u)), 1);
    EXPECT_EQ(DistanceM(black, Bpp32(0xFF000006u)), 2);
    EXPECT_EQ(DistanceM(clear, white), 255);  // 1020 / 3 capped
    EXPECT_EQ(DistanceM(black, black), 0);
    // DistanceM3 leaves alpha out. Black to white is 765 / 3 = 255, and clear to the near-black
    // pixel counts only the blue step of 1.
    EXPECT_EQ(DistanceM3(black, white), 255);
    EXPECT_EQ(DistanceM3(clear, Bpp32(0xFF000001u)), 1);
    // For single-channel types the distance is the plain absolute difference, and the two 1-bit
    // values are 255 apart.
    EXPECT_EQ(Distance(TBpp8(10), TBpp8(250)), 240);
    EXPECT_EQ(DistanceM(TBpp8(250), TBpp8(10)), 240);
    EXPECT_EQ(Distance(TBpp1(0), TBpp1(1)), 255);
    EXPECT_EQ(DistanceM(TBpp1(1), TBpp1(1)), 0);
    EXPECT_EQ(Distance(white, TBpp8(0)), 0);
}

}  // namespace
