/*
 * Tests the row fill, antialiased span, tile-line and stretch-blit routines at pixel depths 1, 8,
 * 16, 32 and 64. Fill writes a run of n pixels from x by the operation in CFillInfo::type. FillAA
 * paints a span with fractional ends, weighting each end pixel by its coverage. FillTileLine
 * repeats one pixel value over a byte buffer. BltStr steps through a source row in 16.16 fixed
 * point and writes it into a destination row by CBltInfo::type. Rows carry sentinel pixels or
 * bytes around the written range, so any write outside the range shows.
 */
#include "engine/image/fill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace neet {
namespace {

// Sentinel 7 sits at both ends of the row, and only pixels 1 and 2 may change. In "blend DA onto
// half" the expected alpha 0xBF is 128 + 128·127/255, and the red 0xAA is 255·128/191 truncated.
TEST(Fill, FillTypesPerDepth) {
    struct Case32 {
        const char* what;
        int type;
        uint8_t op;
        uint32_t color, dst, want;
    } c32[] = {
        {"copy stores", kFillCopy, 0, 0x80123456, 0xFFFFFFFF, 0x80123456},
        {"blend keeps the alpha", kFillBlend, 255, 0xFFFF0000, 0x00000000, 0x00FF0000},
        {"blend DA onto transparent at op 128", kFillBlendDA, 128, 0xFFFF0000, 0x00000000, 0x80FF0000},
        {"blend DA opaque colour at full opacity stores", kFillBlendDA, 255, 0xFFFF0000, 0x40000000, 0xFFFF0000},
        {"blend DA onto opaque", kFillBlendDA, 128, 0xFFFF0000, 0xFF000000, 0xFF800000},
        {"blend DA onto half", kFillBlendDA, 128, 0xFFFF0000, 0x80000000, 0xBFAA0000},
        {"and does nothing", kFillAnd, 255, 0xFFFF0000, 0x12345678, 0x12345678},
        {"above does nothing", kFillAbove, 255, 0xFFFF0000, 0x12345678, 0x12345678},
    };
    for (const auto& c : c32) {
        CFillInfo<TBpp32> info;
        info.type = c.type;
        info.opacity = c.op;
        info.color = TBpp32(c.color);
        // Pixels 1 and 2 start as the destination value and pixels 0 and 3 hold the sentinel.
        TBpp32 row[4] = {TBpp32(7u), TBpp32(c.dst), TBpp32(c.dst), TBpp32(7u)};
        Fill(&info, row, 1, 2);
        EXPECT_EQ(row[1].value, c.want) << c.what << std::hex << " got 0x" << row[1].value;
        EXPECT_EQ(row[2].value, c.want) << c.what;
        EXPECT_EQ(row[0].value, 7u) << c.what;
        EXPECT_EQ(row[3].value, 7u) << c.what;
    }

    // On 8-bit rows, blend at 128 scales 200 to 100. Above keeps the larger of that result and the
    // destination, so 99 becomes 100 and 101 stays 101. And leaves the pixel as it is.
    struct Case8 {
        int type;
        uint8_t op, color, dst, want;
    } c8[] = {
        {kFillCopy, 0, 200, 9, 200},    {kFillBlend, 128, 200, 0, 100},  {kFillBlendDA, 128, 200, 0, 100},
        {kFillBlend, 255, 200, 0, 200}, {kFillAbove, 128, 200, 99, 100}, {kFillAbove, 128, 200, 101, 101},
        {kFillAnd, 255, 200, 9, 9},
    };
    for (const auto& c : c8) {
        CFillInfo<TBpp8> info;
        info.type = c.type;
        info.opacity = c.op;
        info.color = TBpp8(c.color);
        TBpp8 row[2] = {TBpp8(c.dst), TBpp8(7)};
        Fill(&info, row, 0, 1);
        EXPECT_EQ(row[0].value, c.want) << "type " << c.type << " d " << static_cast<int>(c.dst);
        EXPECT_EQ(row[1].value, 7);
    }

    // The default 16-bit colour is 65535. Blend leaves 16-bit rows untouched, while copy stores
    // the colour.
    CFillInfo<TBpp16> i16;
    TBpp16 r16[2] = {TBpp16(1), TBpp16(1)};
    i16.type = kFillBlend;  // nothing on 16-bit rows
    Fill(&i16, r16, 0, 2);
    EXPECT_EQ(r16[0].value, 1);
    i16.type = kFillCopy;
    Fill(&i16, r16, 1, 1);
    EXPECT_EQ(r16[0].value, 1);
    EXPECT_EQ(r16[1].value, 65535);

    // On 64-bit pixels the opacity and each channel are 16 bits, so 32768 is half strength: blend
    // DA onto transparent gives alpha 0x8000 with full red, and blend onto opaque black gives red
    // 0x8000 with the alpha kept.
    CFillInfo<TBpp64> i64;
    i64.color = TBpp64(0xFFFFFFFF00000000ull);
    i64.opacity = 32768;
    TBpp64 r64[3] = {TBpp64(0ull), TBpp64(0xFFFF000000000000ull), TBpp64(5ull)};
    i64.type = kFillBlendDA;
    Fill(&i64, r64, 0, 1);
    EXPECT_EQ(r64[0].value, 0x8000FFFF00000000ull);
    i64.type = kFillBlend;
    Fill(&i64, r64, 1, 1);
    EXPECT_EQ(r64[1].value, 0xFFFF800000000000ull);
    i64.type = kFillAnd;
    Fill(&i64, r64, 2, 1);
    EXPECT_EQ(r64[2].value, 5u);
    i64.type = kFillCopy;
    Fill(&i64, r64, 2, 1);
    EXPECT_EQ(r64[2].value, 0xFFFFFFFF00000000ull);
}

// Pixel x of a 1-bit row is bit x of the byte counting from the lowest, so pixels 2 to 5 are mask
// 0x3C. Xor turns 0xF0 into 0xCC, while blend and above leave the bits as they are.
TEST(Fill, OneBitRows) {
    struct Case {
        int type;
        uint8_t color, before, after;
    } cases[] = {
        {kFillCopy, 1, 0x00, 0x3C},  {kFillBlendDA, 1, 0x00, 0x3C}, {kFillCopy, 0, 0xFF, 0xC3},
        {kFillBlend, 1, 0x00, 0x00}, {kFillAnd, 0, 0xFF, 0xC3},     {kFillAnd, 1, 0xFF, 0xFF},
        {kFillOr, 1, 0x00, 0x3C},    {kFillXor, 1, 0xF0, 0xCC},     {kFillAbove, 1, 0x00, 0x00},
    };
    for (const auto& c : cases) {
        CFillInfo<TBpp1> info;
        info.type = c.type;
        info.color = TBpp1(c.color);
        TBpp1 row(c.before);
        Fill(&info, &row, 2, 4);
        EXPECT_EQ(row.value, c.after) << "type " << c.type << " colour " << static_cast<int>(c.color);
    }
}

// A zero or negative count and a null row each write nothing, for Fill and FillAA alike.
TEST(Fill, NullRowsAndEmptyRunsDoNothing) {
    CFillInfo<TBpp32> info;
    TBpp32 px(5u);
    Fill(&info, &px, 0, 0);
    Fill(&info, &px, 0, -1);
    Fill(&info, static_cast<TBpp32*>(nullptr), 0, 4);
    FillAA(&info, static_cast<TBpp32*>(nullptr), 4, 0.0, 3.0);
    EXPECT_EQ(px.value, 5u);
    // A row of width 0 has no pixel to touch, whatever the span covers: the
    // rows below end where they start (a sanitizer build reports any access).
    for (double x1 : {0.3, 2.0}) {
        // The row pointer is one past the only element, with width 0, so any write would land
        // outside the row.
        std::vector<TBpp32> row32(1, TBpp32(5u));
        FillAA(&info, row32.data() + 1, 0, -0.5, x1);
        std::vector<TBpp8> row8(1, TBpp8(7));
        CFillInfo<TBpp8> i8;
        FillAA(&i8, row8.data() + 1, 0, -0.5, x1);
        EXPECT_EQ(row32[0].value, 5u) << x1;
        EXPECT_EQ(row8[0].value, 7) << x1;
    }
    // A 1-bit fill of zero pixels leaves the bits untouched.
    CFillInfo<TBpp1> i1;
    TBpp1 bits(0);
    Fill(&i1, &bits, 0, 0);
    EXPECT_EQ(bits.value, 0);
}

// 8-bit FillAA on a row of zeros with colour 255: each pixel shows its coverage.
std::vector<int> Coverage(int width, double x0, double x1, uint8_t op = 255) {
    // The default type is left as is; coverage shows directly because colour 255 goes onto 0.
    CFillInfo<TBpp8> info;
    info.color = TBpp8(255);
    info.opacity = op;
    std::vector<TBpp8> row(width, TBpp8(0));
    // Each returned value is the coverage of that pixel scaled by op, as sampled in the cases
    // below.
    FillAA(&info, row.data(), width, x0, x1);
    std::vector<int> out;
    for (const TBpp8& p : row) out.push_back(p.value);
    return out;
}

// For span 2.25 to 4.5, pixel 2 is covered 0.75 (192), pixel 3 fully (255) and pixel 4 by half
// (127). Ends may come in either order. Parts outside 0 to width are clipped, a huge end is
// clipped too, and a NaN end paints nothing.
TEST(FillAA, EndPixelsAreWeightedByTheirCoverage) {
    struct Case {
        const char* what;
        int width;
        double x0, x1;
        uint8_t op;
        std::vector<int> want;
    } cases[] = {
        {"fractional ends", 6, 2.25, 4.5, 255, {0, 0, 192, 255, 127, 0}},
        {"ends in either order", 6, 4.5, 2.25, 255, {0, 0, 192, 255, 127, 0}},
        {"opacity scales every pixel", 6, 2.25, 4.5, 128, {0, 0, 96, 128, 63, 0}},
        {"inside one pixel", 6, 3.2, 3.7, 255, {0, 0, 0, 127, 0, 0}},
        {"empty span", 6, 3.0, 3.0, 255, {0, 0, 0, 0, 0, 0}},
        {"left end clipped covers pixel 0", 6, -0.3, 5.5, 255, {255, 255, 255, 255, 255, 127}},
        {"clipped into one pixel", 6, -0.3, 0.5, 255, {127, 0, 0, 0, 0, 0}},
        {"right end beyond the row", 10, 9.5, 12.25, 255, {0, 0, 0, 0, 0, 0, 0, 0, 0, 128}},
        {"span ending on a pixel edge", 6, 2.0, 5.0, 255, {0, 0, 255, 255, 255, 0}},
        {"wholly left", 6, -3.0, -0.5, 255, {0, 0, 0, 0, 0, 0}},
        {"wholly right", 6, 6.0, 9.0, 255, {0, 0, 0, 0, 0, 0}},
        {"huge right end", 4, 1.5, 1e300, 255, {0, 128, 255, 255}},
        {"not a number", 4, std::nan(""), 2.0, 255, {0, 0, 0, 0}},
    };
    // Each case builds its own row, so cases cannot affect one another.
    for (const auto& c : cases) {
        EXPECT_EQ(Coverage(c.width, c.x0, c.x1, c.op), c.want) << c.what;
    }
}

// The type is ignored, and coverage becomes the alpha laid over the destination. Onto clear pixels
// the alpha equals the coverage (0xC0, 0x7F); onto opaque black the red channel does instead.
TEST(FillAA, ThirtyTwoBitPaintsOntoAlpha) {
    CFillInfo<TBpp32> info;
    info.type = kFillCopy;  // not used
    info.color = TBpp32(0xFFFF0000u);
    std::vector<TBpp32> clear(6, TBpp32(0u));
    FillAA(&info, clear.data(), 6, 2.25, 4.5);
    EXPECT_EQ(clear[1].value, 0u);
    EXPECT_EQ(clear[2].value, 0xC0FF0000u);
    EXPECT_EQ(clear[3].value, 0xFFFF0000u);
    EXPECT_EQ(clear[4].value, 0x7FFF0000u);
    EXPECT_EQ(clear[5].value, 0u);

    std::vector<TBpp32> opaque(6, TBpp32(0xFF000000u));
    FillAA(&info, opaque.data(), 6, 2.25, 4.5);
    EXPECT_EQ(opaque[2].value, 0xFFC00000u);
    EXPECT_EQ(opaque[4].value, 0xFF7F0000u);

    std::vector<TBpp32> half(6, TBpp32(0x80000000u));
    // Coverage 127 over alpha 0x80 gives alpha 0xBF and red 0xA9.
    FillAA(&info, half.data(), 6, 3.2, 3.7);  // coverage 127 through the over blend
    EXPECT_EQ(half[3].value, 0xBFA90000u);
}

// 1-bit spans set whole bits with no partial coverage, and pixels 8 and up fall in the second byte
// of the row.
TEST(FillAA, OneBitSetsTheCoveredRunWithoutAntialias) {
    struct Case {
        int width;
        double x0, x1;
        uint16_t want;
    } cases[] = {
        {16, 1.5, 4.2, 0x000E},    // bits 1..3
        {16, -2.5, 1.0, 0x0003},   // bits -2..1 clipped to 0..1
        {10, 8.5, 20.0, 0x0300},   // bits 8..19 clipped to 8..9
        {16, 20.0, 30.0, 0x0000},  // outside
    };
    for (const auto& c : cases) {
        CFillInfo<TBpp1> info;
        TBpp1 row[2] = {TBpp1(0), TBpp1(0)};
        FillAA(&info, row, c.width, c.x0, c.x1);
        // Two bytes are joined into 16 bits with row[1] as the high byte, so pixel 8 is bit 8.
        EXPECT_EQ(row[0].value | row[1].value << 8, c.want) << c.x0 << ".." << c.x1;
    }
}

// The length is in bytes, and byte 512 of the buffer is a sentinel. Multi-byte values are laid out
// lowest byte first, so byte 0 of the 64-bit fill is 0x08 and byte 15 is 0x01. A 1-bit value turns
// into a whole byte of 255 or 0 from its bit 0.
TEST(FillTileLine, FillsWholeRowsOfValues) {
    std::vector<unsigned char> buf(520, 0xAA);
    FillTileLine(buf.data(), 512, TBpp32(0u));
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(buf[511], 0);
    EXPECT_EQ(buf[512], 0xAA);

    FillTileLine(buf.data(), 512, TBpp32(0xFF000000u));
    for (int i = 0; i < 512; i += 4) {
        ASSERT_EQ(buf[i], 0);
        ASSERT_EQ(buf[i + 3], 0xFF);
    }
    EXPECT_EQ(buf[512], 0xAA);

    FillTileLine(buf.data(), 16, TBpp64(0x0102030405060708ull));
    EXPECT_EQ(buf[0], 0x08);
    EXPECT_EQ(buf[15], 0x01);
    FillTileLine(buf.data(), 4, TBpp16(0x1234));
    EXPECT_EQ(buf[0], 0x34);
    EXPECT_EQ(buf[3], 0x12);
    FillTileLine(buf.data(), 3, TBpp8(7));
    EXPECT_EQ(buf[2], 7);
    FillTileLine(buf.data(), 3, TBpp1(1));
    EXPECT_EQ(buf[2], 255);
    FillTileLine(buf.data(), 3, TBpp1(0xFE));  // only bit 0 counts
    EXPECT_EQ(buf[2], 0);
}

// Collects raw pixel values so that whole rows compare in one assertion.
std::vector<uint32_t> Values(const std::vector<TBpp32>& row) {
    std::vector<uint32_t> out;
    for (const TBpp32& p : row) out.push_back(p.value);
    return out;
}

// Step 32768 is half a source pixel, so destination pixels 1 to 4 read source pixels 0, 0, 1 and
// 1. Start 1 << 16 with step 131072 reads source pixels 1 and 3.
TEST(BltStr, StepsThroughTheSourceInSixteenDotSixteen) {
    const TBpp32 src[4] = {TBpp32(1u), TBpp32(2u), TBpp32(3u), TBpp32(4u)};
    CBltInfo<TBpp32> info;
    std::vector<TBpp32> dst(5, TBpp32(0u));
    BltStr(&info, src, dst.data(), 1, 4, 0, 4, 32768);
    EXPECT_EQ(Values(dst), (std::vector<uint32_t>{0, 1, 1, 2, 2}));
    BltStr(&info, src, dst.data(), 0, 2, 1 << 16, 4, 131072);
    EXPECT_EQ(Values(dst), (std::vector<uint32_t>{2, 4, 1, 2, 2}));

    // Add leaves the row untouched, and so does Copy with a null source.
    info.type = TBltType::Add;  // only Copy, Normal and NormalDA stretch
    BltStr(&info, src, dst.data(), 0, 5, 0, 4, 65536);
    EXPECT_EQ(Values(dst), (std::vector<uint32_t>{2, 4, 1, 2, 2}));
    info.type = TBltType::Copy;
    BltStr(&info, static_cast<const TBpp32*>(nullptr), dst.data(), 0, 5, 0, 4, 65536);
    EXPECT_EQ(Values(dst), (std::vector<uint32_t>{2, 4, 1, 2, 2}));
}

TEST(BltStr, BlendsPerSourceDepth) {
    struct Case {
        const char* what;
        TBltType type;
        uint8_t op;
        uint32_t dst, want;
    };
    // 32-bit source: one half-transparent red pixel.
    const TBpp32 red(0x80FF0000u);
    // NormalDA onto transparent at opacity 127 scales source alpha 0x80 by 128 and shifts right by
    // 8, giving alpha 0x40.
    const Case c32[] = {
        {"Normal", TBltType::Normal, 255, 0xFF000000, 0xFF800000},
        {"NormalDA onto transparent: (a * (op + 1)) >> 8", TBltType::NormalDA, 127, 0x00000000, 0x40FF0000},
        {"NormalDA onto opaque", TBltType::NormalDA, 255, 0xFF000000, 0xFF800000},
        {"NormalDA onto half", TBltType::NormalDA, 255, 0x80000000, 0xBFAA0000},
    };
    for (const Case& c : c32) {
        CBltInfo<TBpp32> info;
        info.type = c.type;
        info.opacity = c.op;
        TBpp32 d(c.dst);
        BltStr(&info, &red, &d, 0, 1, 0, 1, 65536);
        EXPECT_EQ(d.value, c.want) << c.what << std::hex << " got 0x" << d.value;
    }

    // An 8-bit source value works as the alpha of info.color: Copy stores the colour's RGB under
    // that alpha, and 0 under Normal leaves the destination untouched. Value 128 under Normal over
    // opaque black adds red 0x40 and keeps alpha 0xFF.
    struct Case8 {
        const char* what;
        TBltType type;
        uint8_t v;
        uint32_t dst, want;
    } c8[] = {
        {"Copy: colour with the value as alpha", TBltType::Copy, 0x33, 0xFFFFFFFF, 0x33FF0000},
        {"Normal full writes the whole colour", TBltType::Normal, 255, 0xFF000000, 0x80FF0000},
        {"Normal partial", TBltType::Normal, 128, 0xFF000000, 0xFF400000},
        {"Normal skips 0", TBltType::Normal, 0, 0x12345678, 0x12345678},
        {"NormalDA", TBltType::NormalDA, 128, 0x00000000, 0x40FF0000},
    };
    for (const auto& c : c8) {
        CBltInfo<TBpp32> info;
        info.type = c.type;
        info.color = TBpp32(0x80FF0000u);
        const TBpp8 v(c.v);
        TBpp32 d(c.dst);
        BltStr(&info, &v, &d, 0, 1, 0, 1, 65536);
        EXPECT_EQ(d.value, c.want) << c.what << std::hex << " got 0x" << d.value;
    }

    // 1-bit source: bit 9 set, bit 10 clear; pixel 0 reads bit 9, pixel 1 bit 10.
    const TBpp1 bits[2] = {TBpp1(0), TBpp1(0x02)};
    CBltInfo<TBpp32> info;
    info.color = TBpp32(0xFFFF0000u);
    std::vector<TBpp32> d(2, TBpp32(0x80000000u));
    // Start 9 << 16 begins at bit 9, which is bit 1 of the second byte, so pixel 0 reads the set
    // bit 0x02 and pixel 1 the clear bit 10.
    BltStr(&info, bits, d.data(), 0, 2, 9 << 16, 16, 65536);
    EXPECT_EQ(Values(d), (std::vector<uint32_t>{0xFF000000u, 0xFFFFFFFFu}));
    info.type = TBltType::Normal;
    d.assign(2, TBpp32(0x80000000u));
    // Under Normal the set bit paints the colour and keeps destination alpha 0x80, while the clear
    // bit leaves the pixel as it was.
    BltStr(&info, bits, d.data(), 0, 2, 9 << 16, 16, 65536);
    EXPECT_EQ(Values(d), (std::vector<uint32_t>{0x80FF0000u, 0x80000000u}));
    info.type = TBltType::NormalDA;
    info.opacity = 128;
    d.assign(2, TBpp32(0x80000000u));
    // NormalDA at opacity 128 on the set bit gives the same 0xBFAA0000 as the 32-bit NormalDA onto
    // half case.
    BltStr(&info, bits, d.data(), 0, 2, 9 << 16, 16, 65536);
    EXPECT_EQ(Values(d), (std::vector<uint32_t>{0xBFAA0000u, 0x80000000u}));
}

// By default the type is copy, the colour is opaque black, and the opacity is full: 255 for 32-bit
// pixels, 65535 for 16- and 64-bit. The 1-bit colour is 1.
TEST(FillInfo, Defaults) {
    const CFillInfo<TBpp32> i32;
    EXPECT_EQ(i32.type, kFillCopy);
    EXPECT_EQ(i32.color.value, 0xFF000000u);
    EXPECT_EQ(i32.opacity, 255);
    const CFillInfo<TBpp64> i64;
    EXPECT_EQ(i64.opacity, 65535);
    EXPECT_EQ(CFillInfo<TBpp1>().color.value, 1);
    EXPECT_EQ(CFillInfo<TBpp16>().opacity, 65535);
}

}  // namespace
}  // namespace neet
