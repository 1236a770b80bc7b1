// Kernels whose source carries only coverage: 1-bit, 8-bit and 16-bit rows,
// and the masked rows of BltMask.
#include <gtest/gtest.h>

#include "engine/image/blend_pixel.h"
#include "engine/image/blt.h"
#include "tests/support/blt_pixel.h"

namespace neet {
namespace {

using T = TBltType;

// One case of a 1-bit source onto a 32-bit pixel; bit says whether the source bit under the pixel
// is set.
struct Bit32 {
    const char* what;
    T type;
    uint8_t op;
    uint32_t color, dst;
    bool bit;
    uint32_t want;
};

// One source bit at bit 11 (byte 1, bit 3) onto pixel 2 of a 4-pixel row, so
// the kernels' bit and pixel offsets take part; the neighbours must not move.
TEST(Blt1Kernels, OntoThirtyTwoBit) {
    TBpp32 xorHalf(0x12345678u);
    const TBpp32 inverted(~0x12345678u);
    // At op 128, Xor is expected to equal a normal blend of the inverted word at weight 128, so
    // that result is built here with PixelSet.
    PixelSet(&xorHalf, &inverted, 128);

    // Copy and Or paint black or white and ignore the colour. SubAlpha subtracts the opacity from
    // the alpha: 0xC0 − 100 = 0x5C. Normal at op 127 scales by >> 8: 255·127 >> 8 = 126 (0x7E).
    // Onto a transparent pixel, HslHueDA takes alpha 200 (0xC8) from the opacity, not the colour's
    // 0x40.
    const Bit32 cases[] = {
        {"Copy set bit paints black", T::Copy, 255, 0, 0x12345678, true, 0xFF000000},
        {"Copy clear bit paints white", T::Copy, 255, 0, 0x12345678, false, 0xFFFFFFFF},
        {"Or set bit", T::Or, 255, 0, 0x12345678, true, 0xFF000000},
        {"Or clear bit leaves", T::Or, 255, 0, 0x12345678, false, 0x12345678},
        {"Xor inverts the whole word", T::Xor, 255, 0, 0x12345678, true, ~0x12345678u},
        {"Xor below full opacity blends the inverse", T::Xor, 128, 0, 0x12345678, true, xorHalf.value},
        {"Normal skips transparent pixels", T::Normal, 255, 0xFFFF0000, 0x00123456, true, 0x00123456},
        {"Normal full keeps alpha", T::Normal, 255, 0xFFFF0000, 0x80000000, true, 0x80FF0000},
        {"Normal mixes by >> 8", T::Normal, 127, 0xFFFF0000, 0xFF000000, true, 0xFF7E0000},
        {"NormalDA onto transparent", T::NormalDA, 255, 0xFFFF0000, 0x00000000, true, 0xFFFF0000},
        {"NormalDA onto transparent at op 127", T::NormalDA, 127, 0xFFFF0000, 0x00000000, true, 0x7FFF0000},
        {"NormalDA onto opaque", T::NormalDA, 127, 0xFFFF0000, 0xFF000000, true, 0xFF7E0000},
        {"NormalDA onto half", T::NormalDA, 128, 0xFFFF0000, 0x80000000, true, 0xBFAA0000},
        {"NormalDA clear bit leaves", T::NormalDA, 255, 0xFFFF0000, 0x00000000, false, 0x00000000},
        {"HslHueDA onto transparent: alpha = opacity", T::HslHueDA, 200, 0x40FF0000, 0x00000000, true, 0xC8FF0000},
        {"Mul", T::Mul, 255, 0xFF808080, 0xFFFFFFFF, true, 0xFF808080},
        {"Mul clear bit leaves", T::Mul, 255, 0xFF808080, 0xFFFFFFFF, false, 0xFFFFFFFF},
        {"Inverse by black", T::Inverse, 255, 0xFF000000, 0xFF0AFF00, true, 0xFFF500FF},
        {"AddDA onto transparent", T::AddDA, 255, 0xFF102030, 0x00000000, true, 0xFF102030},
        {"InverseDA", T::InverseDA, 255, 0xFF000000, 0xFFFFFFFF, true, 0xFF000000},
        {"SubAlpha full", T::SubAlpha, 255, 0, 0xC0123456, true, 0x00123456},
        {"SubAlpha by opacity", T::SubAlpha, 100, 0, 0xC0123456, true, 0x5C123456},
        {"SubAlpha_I acts on clear bits", T::SubAlpha_I, 100, 0, 0xC0123456, false, 0x5C123456},
        {"SubAlpha_I leaves set bits", T::SubAlpha_I, 100, 0, 0xC0123456, true, 0xC0123456},
    };
    for (const Bit32& c : cases) {
        CBltInfo<TBpp32> info;
        info.type = c.type;
        info.opacity = c.op;
        info.color = TBpp32(c.color);
        // The bits are read low bit first, so bit 11 is 0x08 in byte 1. The clear variant 0xF7
        // clears only that bit, and byte 0 holds the opposite, so reading any other bit gives the
        // wrong answer.
        const TBpp1 src[2] = {TBpp1(c.bit ? 0 : 0xFF), TBpp1(c.bit ? 0x08 : 0xF7)};
        // The neighbours hold 7 so that a write outside the one-pixel run shows up.
        TBpp32 dst[4] = {TBpp32(7u), TBpp32(7u), TBpp32(c.dst), TBpp32(7u)};
        // Source bit offset 11, destination pixel 2, run width 1.
        Blt(&info, src, 11, dst, 2, 1);
        EXPECT_EQ(dst[2].value, c.want) << c.what << std::hex << " got 0x" << dst[2].value;
        EXPECT_EQ(dst[1].value, 7u) << c.what;
        EXPECT_EQ(dst[3].value, 7u) << c.what;
    }
}

TEST(Blt1Kernels, OntoEightAndOneBit) {
    CBltInfo<TBpp8> i8;
    const TBpp1 src[1] = {TBpp1(0b0110)};
    TBpp8 d8[4] = {TBpp8(9), TBpp8(9), TBpp8(9), TBpp8(9)};
    // On an 8-bit destination Copy writes 255 for a set bit and 0 for a clear one: 0b0110 sets
    // pixels 1 and 2.
    Blt(&i8, src, 0, d8, 0, 4);  // Copy
    EXPECT_EQ(d8[0].value, 0);
    EXPECT_EQ(d8[1].value, 255);
    EXPECT_EQ(d8[2].value, 255);
    EXPECT_EQ(d8[3].value, 0);
    i8.type = T::Or;
    TBpp8 o8[4] = {TBpp8(9), TBpp8(9), TBpp8(9), TBpp8(9)};
    Blt(&i8, src, 0, o8, 0, 4);
    EXPECT_EQ(o8[0].value, 9);
    EXPECT_EQ(o8[1].value, 255);

    struct Case {
        T type;
        uint8_t want;
    } cases[] = {
        {T::Copy, 0xCA}, {T::And, 0x82}, {T::Below, 0x82}, {T::Or, 0xEE},
        {T::Above, 0xEE}, {T::Xor, 0x6C}, {T::Sub, 0x24}, {T::Normal, 0xCA},  // default Copy
    };
    for (const Case& c : cases) {
        CBltInfo<TBpp1> info;
        info.type = c.type;
        const TBpp1 s[1] = {TBpp1(0xCA)};
        TBpp1 d[1] = {TBpp1(0xA6)};
        Blt(&info, s, 0, d, 0, 8);
        // The code is cast to int because the enum does not print on its own.
        EXPECT_EQ(d[0].value, c.want) << static_cast<int>(c.type);
    }
    // A run that starts mid-byte on both sides and crosses a destination byte.
    CBltInfo<TBpp1> copy;
    const TBpp1 s[1] = {TBpp1(0b00111100)};
    TBpp1 d[2] = {TBpp1(0), TBpp1(0)};
    // Source bits 2 to 5 land on destination bits 6 and 7 of byte 0 and bits 0 and 1 of byte 1.
    Blt(&copy, s, 2, d, 6, 4);
    EXPECT_EQ(d[0].value, 0b11000000);
    EXPECT_EQ(d[1].value, 0b00000011);
}

// One case of an 8-bit coverage source onto a 32-bit pixel, painting info.color.
struct Cover32 {
    const char* what;
    T type;
    uint8_t op;
    uint32_t color, dst;
    uint8_t cov;
    uint32_t want;
};

TEST(Blt8Kernels, OntoThirtyTwoBit) {
    // NormalDA weights by (cov·(op+1)) >> 8: cov 128 at op 127 gives 64 (0x40), and cov 255 at op
    // 255 gives 255, which mixes 255 onto black as 255·255 >> 8 = 0xFE. Color_I and SubAlpha_I
    // invert the coverage: 127 acts as 128 and 191 as 64. Below zero, SubAlpha clears the whole
    // pixel. AddDA onto a transparent pixel takes alpha 100·256 >> 8 = 0x64, or 0x32 at op 127.
    const Cover32 cases[] = {
        {"Normal full stores the colour channels", T::Normal, 255, 0x80FF0000, 0x40000000, 255, 0x40FF0000},
        {"Normal half", T::Normal, 255, 0xFFFF0000, 0xFF000000, 128, 0xFF800000},
        {"Copy paints as Normal", T::Copy, 255, 0xFFFF0000, 0xFF000000, 128, 0xFF800000},
        {"Normal without coverage", T::Normal, 255, 0xFFFF0000, 0x00123456, 0, 0x00123456},
        {"NormalDA full onto transparent", T::NormalDA, 255, 0xFF102030, 0x00000000, 255, 0xFF102030},
        {"NormalDA half onto transparent", T::NormalDA, 255, 0xFF102030, 0x00000000, 128, 0x80102030},
        {"NormalDA at op 127", T::NormalDA, 127, 0xFF102030, 0x00000000, 128, 0x40102030},
        {"NormalDA full onto opaque is exact", T::NormalDA, 255, 0xFF102030, 0xFFFFFFFF, 255, 0xFF102030},
        {"NormalDA onto opaque mixes by >> 8", T::NormalDA, 255, 0xFFFF0000, 0xFF000000, 128, 0xFF7F0000},
        {"NormalDA onto opaque ignores colour alpha", T::NormalDA, 255, 0x00FF0000, 0xFF000000, 255, 0xFFFE0000},
        {"NormalDA onto half", T::NormalDA, 255, 0xFFFF0000, 0x80000000, 128, 0xBFAA0000},
        {"Color_I without coverage stores the colour", T::Color_I, 255, 0x80112233, 0xFF000000, 0, 0x80112233},
        {"Color_I full coverage leaves", T::Color_I, 255, 0x80112233, 0xFF000000, 255, 0xFF000000},
        {"Color_I partial", T::Color_I, 255, 0xFFFF0000, 0xFF000000, 127, 0xFF800000},
        {"SubAlpha to zero clears the pixel", T::SubAlpha, 255, 0, 0x80123456, 200, 0x00000000},
        {"SubAlpha partial", T::SubAlpha, 255, 0, 0xC0123456, 64, 0x80123456},
        {"SubAlpha without coverage keeps a clear pixel", T::SubAlpha, 255, 0, 0x00123456, 0, 0x00123456},
        {"SubAlpha_I", T::SubAlpha_I, 255, 0, 0xC0123456, 191, 0x80123456},
        {"SubAlpha_I full coverage leaves", T::SubAlpha_I, 255, 0, 0xC0123456, 255, 0xC0123456},
        {"ArgbMove moves every channel", T::ArgbMove, 255, 0, 0x7FC88000, 255, 0xFE49017F},
        {"Inverse full", T::Inverse, 255, 0xFF000000, 0xFF0AFF00, 255, 0xFFF500FF},
        {"Inverse half: opacity counts twice", T::Inverse, 255, 0xFF000000, 0xFF0AFF00, 128, 0xFF7F7F80},
        {"Mul", T::Mul, 255, 0xFF808080, 0xFFFFFFFF, 255, 0xFF808080},
        {"Mul without coverage", T::Mul, 255, 0xFF808080, 0xFFFFFFFF, 0, 0xFFFFFFFF},
        {"AddDA onto transparent", T::AddDA, 255, 0xFF102030, 0x00000000, 100, 0x64102030},
        {"AddDA onto transparent at op 127", T::AddDA, 127, 0xFF102030, 0x00000000, 100, 0x32102030},
        {"MulDA onto opaque", T::MulDA, 255, 0xFF808080, 0xFFFFFFFF, 255, 0xFF808080},
    };
    for (const Cover32& c : cases) {
        CBltInfo<TBpp32> info;
        info.type = c.type;
        info.opacity = c.op;
        info.color = TBpp32(c.color);
        // srcX is 1, so only src[1] is read; the 99 in src[0] would show up if the offset were
        // ignored.
        const TBpp8 src[2] = {TBpp8(99), TBpp8(c.cov)};
        // dst[1] is a guard that the one-pixel run must not touch.
        TBpp32 dst[2] = {TBpp32(c.dst), TBpp32(7u)};
        Blt(&info, src, 1, dst, 0, 1);
        EXPECT_EQ(dst[0].value, c.want) << c.what << std::hex << " got 0x" << dst[0].value;
        EXPECT_EQ(dst[1].value, 7u) << c.what;
    }
}

TEST(Blt8Kernels, OntoSixtyFourAndSixteenBit) {
    struct Case {
        const char* what;
        T type;
        uint16_t op;
        uint64_t color, dst;
        uint8_t cov;
        uint64_t want;
    } cases[] = {
        {"NormalDA full onto transparent", T::NormalDA, 65535, 0xFFFF111122223333, 0, 255, 0xFFFF111122223333},
        {"NormalDA full coverage: alpha = op", T::NormalDA, 30000, 0xFFFF111122223333, 0, 255, 0x7530111122223333},
        {"NormalDA half coverage", T::NormalDA, 65535, 0xFFFF111122223333, 0, 128, 0x807F111122223333},
        {"NormalDA full onto half", T::NormalDA, 65535, 0xFFFF111122223333, 0x8000000000000000, 255,
         0xFFFF111122223333},
        {"NormalDA onto opaque", T::NormalDA, 65535, 0xFFFFFFFF00000000, 0xFFFF000000000000, 128,
         0xFFFF807F00000000},
        {"Copy runs NormalDA", T::Copy, 65535, 0xFFFF111122223333, 0, 255, 0xFFFF111122223333},
        {"SubAlpha full", T::SubAlpha, 0, 0, 0xFFFF111122223333, 255, 0x0000111122223333},
        {"SubAlpha partial ignores op", T::SubAlpha, 0, 0, 0xFFFF111122223333, 100, 0x9BFF111122223333},
        {"SubAlpha_I without coverage", T::SubAlpha_I, 0, 0, 0xFFFF111122223333, 0, 0x0000111122223333},
        {"SubAlpha_I partial", T::SubAlpha_I, 0, 0, 0xFFFF111122223333, 155, 0x9BFF111122223333},
        {"SubAlpha_I full coverage leaves", T::SubAlpha_I, 0, 0, 0xFFFF111122223333, 255, 0xFFFF111122223333},
        {"MaxAlpha caps", T::MaxAlpha, 0, 0, 0xFFFF111122223333, 128, 0x8000111122223333},
        {"MaxAlpha keeps a lower alpha", T::MaxAlpha, 0, 0, 0x03E8111122223333, 128, 0x03E8111122223333},
        {"MaxAlpha without coverage clears alpha", T::MaxAlpha, 0, 0, 0x03E8111122223333, 0, 0x0000111122223333},
        {"MaxAlpha full coverage leaves", T::MaxAlpha, 0, 0, 0x03E8111122223333, 255, 0x03E8111122223333},
    };
    for (const auto& c : cases) {
        // kvtest::BltPixel runs one pixel of the kernel with this type, opacity, colour,
        // destination and coverage, and returns the resulting word.
        const uint64_t got = kvtest::BltPixel<TBpp64, TBpp8>(c.type, c.op, c.color, c.dst, c.cov);
        EXPECT_EQ(got, c.want) << c.what << std::hex << " got 0x" << got;
    }

    CBltInfo<TBpp16> i16;
    i16.type = T::Normal;  // every code copies, widening by 256
    const TBpp8 v[2] = {TBpp8(200), TBpp8(255)};
    TBpp16 d16[2] = {TBpp16(1), TBpp16(1)};
    Blt(&i16, v, 0, d16, 0, 2);
    // 200·256 = 51200 and 255·256 = 65280: the widening does not reach 65535.
    EXPECT_EQ(d16[0].value, 51200);
    EXPECT_EQ(d16[1].value, 65280);
}

TEST(Blt8Kernels, OntoEightBit) {
    struct Case {
        const char* what;
        T type;
        // Normal and Color scale by op/255: 200·128/255 ≈ 100. Add adds that scaled value: 100 +
        // 100 = 200. Sub_I subtracts the inverted source: 100 − (255 − 200) = 45, and it floors at
        // 0. Above keeps the larger value and Below the smaller. Key leaves pixels whose source
        // equals the key.
        uint8_t op, col, key, d, s, want;
    } cases[] = {
        {"Copy", T::Copy, 0, 0, 0, 5, 200, 200},
        {"And", T::And, 255, 0, 0, 0xF0, 0x3C, 0x30},
        {"Or", T::Or, 255, 0, 0, 0xF0, 0x3C, 0xFC},
        {"Normal", T::Normal, 128, 0, 0, 0, 200, 100},
        {"Add", T::Add, 128, 0, 0, 100, 200, 200},
        {"Sub", T::Sub, 255, 0, 0, 100, 30, 70},
        {"Mul by full leaves", T::Mul, 0, 0, 0, 77, 255, 77},
        {"Mul by zero clears whatever the opacity", T::Mul, 0, 0, 0, 77, 0, 0},
        {"Sub_I", T::Sub_I, 255, 0, 0, 100, 200, 45},
        {"Sub_I of an empty source", T::Sub_I, 255, 0, 0, 100, 0, 0},
        {"Color without coverage", T::Color, 255, 200, 0, 9, 0, 9},
        {"Color full", T::Color, 255, 200, 0, 9, 255, 200},
        {"Color half", T::Color, 255, 200, 0, 0, 128, 100},
        {"Above below d leaves d", T::Above, 255, 0, 0, 100, 50, 100},
        {"Above over d", T::Above, 255, 0, 0, 100, 150, 150},
        {"Below above d leaves d", T::Below, 255, 0, 0, 100, 150, 100},
        {"Below under d", T::Below, 255, 0, 0, 100, 50, 50},
        {"Key leaves the key", T::Key, 255, 0, 7, 100, 7, 100},
        {"Key blends the rest", T::Key, 255, 0, 7, 100, 9, 9},
    };
    for (const auto& c : cases) {
        CBltInfo<TBpp8> info;
        info.type = c.type;
        info.opacity = c.op;
        info.color = TBpp8(c.col);
        info.keyColor = TBpp8(c.key);
        // The extra parentheses keep the comma in the template arguments from splitting the
        // macro's arguments.
        EXPECT_EQ((kvtest::BltPixel<TBpp8, TBpp8>(info, c.d, c.s)), c.want) << c.what;
    }
}

TEST(Blt8Kernels, OntoOneBitThresholdsAt128) {
    struct Case {
        T type;
        // Or sets the bit and Sub clears it from source 128 upward, while Sub_I clears it below
        // 128; Copy takes the Or path.
        uint8_t s, before, after;
    } cases[] = {
        {T::Or, 128, 0, 1},    {T::Or, 127, 0, 0},    {T::Copy, 200, 0, 1},  // default Or
        {T::Sub, 128, 1, 0},   {T::Sub, 127, 1, 1},   {T::Sub_I, 127, 1, 0},
        {T::Sub_I, 128, 1, 1},
    };
    for (const auto& c : cases) {
        CBltInfo<TBpp1> info;
        info.type = c.type;
        const TBpp8 src(c.s);
        // Pixel 12 is bit 4 of byte 1, so that bit carries both the before and the after value.
        TBpp1 row[2] = {TBpp1(0), TBpp1(static_cast<uint8_t>(c.before << 4))};
        Blt(&info, &src, 0, row, 12, 1);
        EXPECT_EQ(row[1].value, c.after << 4) << static_cast<int>(c.type) << " s " << int(c.s);
    }
}

TEST(Blt16Kernels, AllDestinations) {
    struct Case64 {
        const char* what;
        T type;
        uint16_t op;
        uint64_t color, dst;
        uint16_t g;
        uint64_t want;
    } c64[] = {
        {"Copy: density as alpha", T::Copy, 65535, 0xFFFF111122223333, 5, 0x1234, 0x1234111122223333},
        {"Normal", T::Normal, 65535, 0xFFFFFFFF00000000, 0xFFFF000000000000, 32768, 0xFFFF800000000000},
        {"NormalDA onto transparent", T::NormalDA, 65535, 0xFFFFFFFF00000000, 0, 65535, 0xFFFFFFFF00000000},
        {"SubAlpha even at opacity 0", T::SubAlpha, 0, 0, 0xFFFF000000000000, 1000, 0xFC17000000000000},
    };
    for (const auto& c : c64) {
        const uint64_t got = kvtest::BltPixel<TBpp64, TBpp16>(c.type, c.op, c.color, c.dst, c.g);
        EXPECT_EQ(got, c.want) << c.what << std::hex << " got 0x" << got;
    }

    struct Case32 {
        const char* what;
        T type;
        uint8_t op;
        uint32_t color, dst;
        uint16_t g;
        uint32_t want;
    } c32[] = {
        {"Copy", T::Copy, 255, 0x80112233, 5, 0x4000, 0x40112233},
        {"Normal full", T::Normal, 255, 0x80FF0000, 0x40000000, 65535, 0x40FF0000},
        {"Normal half", T::Normal, 255, 0xFFFF0000, 0xFF000000, 0x8000, 0xFF800000},
        {"NormalDA full onto transparent", T::NormalDA, 255, 0xFFFF0000, 0, 65535, 0xFFFF0000},
        {"NormalDA full ignores colour alpha", T::NormalDA, 255, 0x00FF0000, 0x80000000, 65535, 0xFFFF0000},
        {"NormalDA onto transparent at op 128", T::NormalDA, 128, 0xFFFF0000, 0, 65535, 0x7FFF0000},
        {"NormalDA below 256 leaves half transparent", T::NormalDA, 255, 0xFFFFFFFF, 0x80123456, 200, 0x80123456},
        {"NormalDA onto opaque", T::NormalDA, 255, 0x00FF0000, 0xFF000000, 0x8000, 0xFF800000},
        {"NormalDA onto half", T::NormalDA, 128, 0x00FF0000, 0x80000000, 0xFF00, 0xBFAA0000},
        {"SubAlpha partial", T::SubAlpha, 255, 0, 0xC0123456, 0x4000, 0x80123456},
        {"SubAlpha to zero clears", T::SubAlpha, 255, 0, 0x30123456, 0x4000, 0x00000000},
        {"SubAlpha below 256 leaves", T::SubAlpha, 255, 0, 0x00123456, 0x00FF, 0x00123456},
    };
    for (const auto& c : c32) {
        const uint32_t got = kvtest::BltPixel<TBpp32, TBpp16>(c.type, c.op, c.color, c.dst, c.g);
        EXPECT_EQ(got, c.want) << c.what << std::hex << " got 0x" << got;
    }

    struct Case8 {
        T type;
        uint8_t op, col, d;
        uint16_t g;
        uint8_t want;
    } c8[] = {
        {T::Copy, 255, 0, 9, 0xABCD, 0xAB},    {T::NormalDA, 255, 200, 9, 65535, 200},
        {T::NormalDA, 128, 255, 0, 65535, 127}, {T::NormalDA, 255, 255, 0, 0x8000, 128},
        {T::Color, 128, 255, 0, 0x8000, 64},    {T::NormalDA, 255, 255, 9, 0, 9},
        {T::Sub, 255, 0, 255, 65535, 1},
    };
    for (const auto& c : c8) {
        EXPECT_EQ((kvtest::BltPixel<TBpp8, TBpp16>(c.type, c.op, c.col, c.d, c.g)), c.want)
            << static_cast<int>(c.type) << " g " << c.g;
    }

    CBltInfo<TBpp16> i16;
    i16.type = T::Add;  // every code copies
    const TBpp16 s16[2] = {TBpp16(1), TBpp16(65535)};
    TBpp16 d16[2] = {TBpp16(7), TBpp16(7)};
    Blt(&i16, s16, 0, d16, 0, 2);
    EXPECT_EQ(d16[0].value, 1);
    EXPECT_EQ(d16[1].value, 65535);
}

TEST(BltMask, WeighsCoverageByTheMask) {
    struct Case {
        const char* what;
        T type;
        uint32_t dst;
        uint8_t cov, mask;
        uint32_t want;
    } cases[] = {
        {"Normal full", T::Normal, 0xFF000000, 255, 255, 0xFFFF0000},
        {"Normal half mask", T::Normal, 0xFF000000, 255, 128, 0xFF800000},
        {"NormalDA full", T::NormalDA, 0x00000000, 255, 255, 0xFFFF0000},
        {"NormalDA half mask onto transparent", T::NormalDA, 0x00000000, 255, 128, 0x80FF0000},
        {"NormalDA onto opaque", T::NormalDA, 0xFF000000, 255, 128, 0xFF800000},
        {"NormalDA onto half", T::NormalDA, 0x80000000, 255, 128, 0xBFAA0000},
        {"SubAlpha", T::SubAlpha, 0xC0123456, 255, 128, 0x40123456},
        {"mask 0 leaves", T::NormalDA, 0x00123456, 255, 0, 0x00123456},
        {"coverage 0 leaves", T::Normal, 0x00123456, 0, 255, 0x00123456},
        {"other codes leave", T::Add, 0xFF000000, 255, 255, 0xFF000000},
    };
    for (const auto& c : cases) {
        CBltInfo<TBpp32> info;
        info.type = c.type;
        info.color = TBpp32(0xFFFF0000u);
        // The mask is indexed like the source: both start at srcX = 1.
        const TBpp8 src[2] = {TBpp8(0), TBpp8(c.cov)};
        const TBpp8 mask[2] = {TBpp8(0), TBpp8(c.mask)};
        TBpp32 dst(c.dst);
        BltMask(&info, src, 1, &dst, 0, 1, mask);
        EXPECT_EQ(dst.value, c.want) << c.what << std::hex << " got 0x" << dst.value;
    }

    CBltInfo<TBpp64> i64;
    i64.type = T::NormalDA;
    i64.color = TBpp64(0xFFFFFFFF00000000ull);
    const TBpp8 full(255), half(128);
    TBpp64 d64(0ull);
    BltMask(&i64, &full, 0, &d64, 0, 1, &half);
    // Full coverage under a half mask gives alpha 0x807F, the same as coverage 128 with no mask on
    // 64-bit.
    EXPECT_EQ(d64.value, 0x807FFFFF00000000ull);
    i64.type = T::Add;  // NormalDA, Normal and SubAlpha only on 64-bit
    TBpp64 untouched(5ull);
    BltMask(&i64, &full, 0, &untouched, 0, 1, &full);
    EXPECT_EQ(untouched.value, 5u);

    CBltInfo<TBpp8> i8;
    i8.type = T::Color;
    i8.color = TBpp8(200);
    TBpp8 d8(0);
    BltMask(&i8, &full, 0, &d8, 0, 1, &half);
    // Color under a half mask: 200·128/255 ≈ 100.
    EXPECT_EQ(d8.value, 100);
    i8.type = T::Normal;
    BltMask(&i8, &full, 0, &d8, 0, 1, &full);
    EXPECT_EQ(d8.value, 200);

    CBltInfo<TBpp1> i1;
    i1.type = T::Or;
    const TBpp8 covs[3] = {TBpp8(128), TBpp8(127), TBpp8(255)};
    const TBpp8 masks[3] = {TBpp8(128), TBpp8(255), TBpp8(127)};
    TBpp1 bits(0);
    BltMask(&i1, covs, 0, &bits, 0, 3, masks);
    // Only pixel 0, where coverage and mask are both 128, sets its bit; a 127 in either the
    // coverage or the mask leaves the bit clear.
    EXPECT_EQ(bits.value, 0b001);
    i1.type = T::Sub;
    bits = TBpp1(0b111);
    BltMask(&i1, covs, 0, &bits, 0, 3, masks);
    // Sub clears the same single bit that Or set.
    EXPECT_EQ(bits.value, 0b110);

    // With a null mask pointer, the bits end unchanged.
    BltMask(&i1, covs, 0, &bits, 0, 3, static_cast<const TBpp8*>(nullptr));
    EXPECT_EQ(bits.value, 0b110);
}

}  // namespace
}  // namespace neet

#include <random>
#include <vector>

namespace neet {
namespace {

using PixelFn = void (*)(TBpp32*, const TBpp32*, uint8_t);

// One blend code and the 32-bit per-pixel function that its row kernel must match.
struct ModeFn {
    T code;
    PixelFn fn;
};

// The blend modes and their DA forms with the per-pixel function each runs.
const ModeFn kModes[] = {
    {T::Add, PixelSetAdd},           {T::Sub, PixelSetSub},           {T::Mul, PixelSetMul},
    {T::Div, PixelSetDiv},           {T::Overlay, PixelSetOverlay},   {T::Screen, PixelSetScreen},
    {T::Light, PixelSetLight},       {T::Dark, PixelSetDark},         {T::Diff, PixelSetDiff},
    {T::Exclusion, PixelSetExclusion}, {T::Dodge, PixelSetDodge},     {T::Burn, PixelSetBurn},
    {T::Softlight, PixelSetSoftLight}, {T::Hardlight, PixelSetHardLight}, {T::HslHue, PixelSetHslHue},
    {T::HslSaturation, PixelSetHslSaturation}, {T::HslColor, PixelSetHslColor},
    {T::HslLuminosity, PixelSetHslLuminosity}, {T::AddDA, PixelSetAddDA}, {T::SubDA, PixelSetSubDA},
    {T::MulDA, PixelSetMulDA},       {T::DivDA, PixelSetDivDA},       {T::OverlayDA, PixelSetOverlayDA},
    {T::ScreenDA, PixelSetScreenDA}, {T::LightDA, PixelSetLightDA},   {T::DarkDA, PixelSetDarkDA},
    {T::DiffDA, PixelSetDiffDA},     {T::ExclusionDA, PixelSetExclusionDA}, {T::DodgeDA, PixelSetDodgeDA},
    {T::BurnDA, PixelSetBurnDA},     {T::SoftlightDA, PixelSetSoftLightDA},
    {T::HardlightDA, PixelSetHardLightDA}, {T::HslHueDA, PixelSetHslHueDA},
    {T::HslSaturationDA, PixelSetHslSaturationDA}, {T::HslColorDA, PixelSetHslColorDA},
    {T::HslLuminosityDA, PixelSetHslLuminosityDA}, {T::InverseDA, PixelSetInvDA},
};

// Every code from NormalDA on in the enum counts as a DA form, InverseDA included.
bool IsDA(T code) { return static_cast<int>(code) >= static_cast<int>(T::NormalDA); }
// The four HSL DA codes must be contiguous in the enum for this range test.
bool IsHslDA(T code) { return code >= T::HslHueDA && code <= T::HslLuminosityDA; }

std::vector<TBpp32> RandomPixels(std::mt19937& rng, int n) {
    std::vector<TBpp32> row(n);
    for (TBpp32& p : row) {
        const uint32_t k = rng() % 4;
        // About a quarter of the pixels are fully transparent and a quarter opaque, so the alpha =
        // 0 and alpha = 255 paths are always hit; the rest take random alphas.
        const uint32_t a = k == 0 ? 0 : k == 1 ? 255 : rng() % 256;
        p = TBpp32(a << 24 | (rng() & 0xFFFFFF));
    }
    return row;
}

// The colours are opaque, half-transparent white and fully transparent, so the colour's own alpha
// takes each kind of value.
const uint32_t kColors[] = {0xFF3060C0u, 0x80FFFFFFu, 0x00102030u};

// Runs the kernel of code over the whole row and compares every pixel.
template <class S>
void ExpectKernelGives(T code, uint8_t op, TBpp32 color, const S* src, int srcX, std::vector<TBpp32> dst,
                       const std::vector<TBpp32>& want) {
    // dst is taken by value, so each call blends a fresh copy of the row.
    CBltInfo<TBpp32> info;
    info.type = code;
    info.opacity = op;
    info.color = color;
    Blt(&info, src, srcX, dst.data(), 0, static_cast<int>(dst.size()));
    for (size_t i = 0; i < dst.size(); ++i) {
        // ASSERT stops at the first mismatching pixel, so a broken kernel prints one message, not
        // hundreds.
        ASSERT_EQ(dst[i].value, want[i].value) << "code " << static_cast<int>(code) << " op " << int(op) << std::hex
                                               << " colour 0x" << color.value << std::dec << " pixel " << i;
    }
}

// Coverage kernels onto 32-bit rows, several written without skip tests so
// that they vectorise: over rows of random coverage and pixels each gives what
// its per-pixel blend gives at weight scale(c) (the DA forms at
// (c * (op + 1)) >> 8, painting the colour onto transparent pixels), and
// leaves c = 0 alone.
TEST(Blt8Kernels, ModeRowsEqualTheirPerPixelFunctions) {
    // Normal is not in kModes and is added here with PixelSet.
    std::vector<ModeFn> modes(std::begin(kModes), std::end(kModes));
    modes.push_back({T::Normal, PixelSet});
    std::mt19937 rng(5);
    const int n = 333;
    for (const ModeFn& m : modes) {
        for (uint8_t op : {uint8_t{255}, uint8_t{77}}) {
            for (uint32_t color : kColors) {
                std::vector<TBpp8> cov(n);
                for (TBpp8& v : cov) {
                    const uint32_t k = rng() % 4;
                    v = TBpp8(static_cast<uint8_t>(k == 0 ? 0 : k == 1 ? 255 : rng() % 256));
                }
                std::vector<TBpp32> dst = RandomPixels(rng, n);
                std::vector<TBpp32> want = dst;
                const TBpp32 c(color);
                for (int i = 0; i < n; ++i) {
                    const uint32_t v = cov[i].value;
                    if (v == 0) continue;
                    if (IsDA(m.code)) {
                        // For example, coverage 255 at op 255 gives e = 255, and coverage 128 at
                        // op 77 gives 128·78 >> 8 = 39.
                        const uint8_t e = static_cast<uint8_t>((v * (op + 1u)) >> 8);
                        if (want[i].a == 0) {
                            // Onto a transparent pixel the kernel stores the colour channels with
                            // alpha e, whatever the colour's own alpha.
                            want[i].value = (color & 0xFFFFFFu) | uint32_t{e} << 24;
                        } else {
                            m.fn(&want[i], &c, e);
                        }
                        continue;
                    }
                    // The plain forms divide instead: coverage 128 at op 77 gives 9856/255 = 38.
                    const uint8_t w = static_cast<uint8_t>(v * op / 255);
                    if (m.code == T::Normal && w == 255) {
                        // Normal at full weight stores only the colour channels and keeps the
                        // destination alpha, not running PixelSet.
                        want[i].value = (want[i].value & 0xFF000000u) | (color & 0xFFFFFFu);
                    } else {
                        m.fn(&want[i], &c, w);
                    }
                }
                ExpectKernelGives(m.code, op, c, cov.data(), 0, dst, want);
            }
        }
    }
}

// The 1-bit source runs the same blends at the record's opacity where a bit is
// set; the HSL DA forms paint the colour with alpha = opacity onto transparent
// pixels, the other DA forms blend whatever the destination alpha.
TEST(Blt1Kernels, ModeRowsEqualTheirPerPixelFunctions) {
    std::mt19937 rng(8);
    // Starting at bit 5 makes the first pixel read from the middle of a byte.
    const int n = 77, srcBit = 5;
    for (const ModeFn& m : kModes) {
        for (uint8_t op : {uint8_t{255}, uint8_t{90}}) {
            for (uint32_t color : kColors) {
                // Enough bytes for srcBit + n bits: (5 + 77 + 7)/8 = 11.
                std::vector<TBpp1> bits((srcBit + n + 7) / 8);
                for (TBpp1& b : bits) b = TBpp1(static_cast<uint8_t>(rng()));
                std::vector<TBpp32> dst = RandomPixels(rng, n);
                std::vector<TBpp32> want = dst;
                const TBpp32 c(color);
                for (int i = 0; i < n; ++i) {
                    const int x = srcBit + i;
                    // Bits are numbered low bit first within each byte, the same order the earlier
                    // 1-bit cases use.
                    if (((bits[x >> 3].value >> (x & 7)) & 1) == 0) continue;
                    if (IsHslDA(m.code) && want[i].a == 0) {
                        // The HSL DA forms paint the colour with alpha = op; every other DA form
                        // goes through its function even at alpha 0.
                        want[i].value = (color & 0xFFFFFFu) | uint32_t{op} << 24;
                    } else {
                        m.fn(&want[i], &c, op);
                    }
                }
                ExpectKernelGives(m.code, op, c, bits.data(), srcBit, dst, want);
            }
        }
    }
}

}  // namespace
}  // namespace neet
