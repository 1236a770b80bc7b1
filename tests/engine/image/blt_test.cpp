// Blend codes, the parameter record and the kernels with 32-bit and 64-bit sources.
#include "engine/image/blt.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/image/blend_pixel.h"
#include "tests/support/blt_pixel.h"

namespace neet {
namespace {

using T = TBltType;

// Which kernel each code runs on each pair is checked byte for byte against
// the reference model (blt_reference_test.cpp), for every code of every pair.

TEST(BltDispatch, SkipableOpIsFalseOnlyForCodesThatChangeEmptySources) {
    // Walks every code below kBltTypeCount. SkipableOp must be false for exactly the four numeric
    // codes listed, because those still change the destination when the source run is empty, and
    // true for every other code.
    for (int code = 0; code < kBltTypeCount; ++code) {
        const bool runsOnEmpty = code == 0 || code == 24 || code == 46 || code == 48;
        EXPECT_EQ(SkipableOp(static_cast<T>(code)), !runsOnEmpty) << code;
    }
}

// A default-built record depends on its pixel type. Opacity is 255 for 32-bit and 1-bit records
// and 65535 for 64-bit and 16-bit ones. The default colour is opaque black in the packed colour
// types and the full channel value in the single-channel ones. The cache index -1 and a null dirty
// rectangle mean that nothing has been set yet.
TEST(BltDispatch, RecordDefaultsFollowThePixelType) {
    const CBltInfo<TBpp32> i32;
    EXPECT_EQ(i32.type, T::Copy);
    EXPECT_EQ(i32.opacity, 255);
    EXPECT_EQ(i32.color.value, 0xFF000000u);
    EXPECT_EQ(i32.keyColor.value, 0u);
    EXPECT_EQ(i32.refColor.value, 0u);
    EXPECT_EQ(i32.tolerance, 1);
    EXPECT_EQ(i32.cacheIndex, -1);
    EXPECT_TRUE(i32.dirty.IsNull());
    const CBltInfo<TBpp64> i64;
    EXPECT_EQ(i64.opacity, 65535);
    EXPECT_EQ(i64.color.value, 0xFFFF000000000000ull);
    const CBltInfo<TBpp16> i16;
    EXPECT_EQ(i16.opacity, 65535);
    EXPECT_EQ(i16.color.value, 65535);
    EXPECT_EQ(CBltInfo<TBpp8>().color.value, 255);
    EXPECT_EQ(CBltInfo<TBpp1>().color.value, 1);
    EXPECT_EQ(CBltInfo<TBpp1>().opacity, 255);
}

// ---- single-pixel worked values of the 32-bit source kernels --------------------

struct Case32 {
    // Label printed when a case fails.
    const char* what;
    T type;
    // Opacity passed to the kernel, from 0 to 255.
    uint8_t op;
    // Packed values with alpha in the top byte: destination before, source, and expected
    // destination after.
    uint32_t dst, src, want;
};

// Worked examples for some cases. Normal at half source alpha puts 255 * 128 / 255 = 128 of each
// source channel over 0, giving 0x80. Inverse gives 255 - 10 = 245. SubAlpha at full strength
// gives 0xC0 - 0x40 = 0x80. SubAlpha at op 128 gives 0xC0 - 0x80 = 0x40. SubAlpha_I subtracts the
// missing alpha, so 0xC0 - (255 - 0xC0) = 0x81. NormalDA half over half yields alpha 128 + 128 *
// 127 / 255 ≈ 191 = 0xBF and red 255 * 128 / 191 ≈ 170 = 0xAA.
TEST(Blt32Kernels, WorkedValues) {
    const Case32 cases[] = {
        {"Normal opaque onto transparent keeps alpha 0", T::Normal, 255, 0x00000000, 0xFF123456, 0x00123456},
        {"NormalDA opaque onto transparent", T::NormalDA, 255, 0x00000000, 0xFF123456, 0xFF123456},
        {"NormalDA onto transparent at op 128", T::NormalDA, 128, 0x00000000, 0xFF123456, 0x80123456},
        {"NormalDA half over half", T::NormalDA, 128, 0x80000000, 0xFFFF0000, 0xBFAA0000},
        {"NormalDA equal channel keeps its value", T::NormalDA, 128, 0x80400000, 0xFF400000, 0xBF400000},
        {"NormalDA onto opaque", T::NormalDA, 255, 0xFF000000, 0x80FF0000, 0xFF800000},
        {"NormalDA transparent source", T::NormalDA, 255, 0x80102030, 0x00FFFFFF, 0x80102030},
        {"Normal half weight", T::Normal, 255, 0x40000000, 0x80FF00FF, 0x40800080},
        {"Inverse of black turns 10 into 245", T::Inverse, 255, 0xFF0AFF00, 0xFF000000, 0xFFF500FF},
        {"Inverse by white changes nothing", T::Inverse, 255, 0xFF0AFF00, 0xFFFFFFFF, 0xFF0AFF00},
        {"Xor copies on 32<-32", T::Xor, 7, 0x11223344, 0x55667788, 0x55667788},
        {"Copy ignores the opacity", T::Copy, 0, 0x11223344, 0x00667788, 0x00667788},
        {"And", T::And, 255, 0xF0F0F0F0, 0x0FFF00FF, 0x00F000F0},
        {"Or", T::Or, 255, 0xF0F0F0F0, 0x0FFF00FF, 0xFFFFF0FF},
        {"SubAlpha erases by source alpha", T::SubAlpha, 255, 0xC0112233, 0x40FFFFFF, 0x80112233},
        {"SubAlpha full erase keeps colour", T::SubAlpha, 255, 0xC0112233, 0xFF000000, 0x00112233},
        {"SubAlpha at op 128", T::SubAlpha, 128, 0xC0112233, 0xFF000000, 0x40112233},
        {"SubAlpha_I erases by missing alpha", T::SubAlpha_I, 255, 0xC0112233, 0xC0000000, 0x81112233},
        {"SubAlpha_I opaque source leaves", T::SubAlpha_I, 255, 0xC0112233, 0xFF000000, 0xC0112233},
        {"Add", T::Add, 255, 0xFF80F010, 0xFF8020FF, 0xFFFFFFFF},
        {"Sub", T::Sub, 255, 0xFF80F010, 0xFF8020FF, 0xFF00D000},
        {"Mul white source leaves", T::Mul, 255, 0x7F123456, 0xFFFFFFFF, 0x7F123456},
        {"Exclusion white on white gives 1", T::Exclusion, 255, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF010101},
        {"Overlay black on white gives 254", T::Overlay, 255, 0xFFFFFFFF, 0xFF000000, 0xFFFEFEFE},
        {"Hardlight black on white gives 0", T::Hardlight, 255, 0xFFFFFFFF, 0xFF000000, 0xFF000000},
        {"Softlight black on white gives 254", T::Softlight, 255, 0xFFFFFFFF, 0xFF000000, 0xFFFEFEFE},
        {"Burn black: 0 except 255", T::Burn, 255, 0xFFFF8000, 0xFF000000, 0xFFFF0000},
        {"Dodge white: 255 except 0", T::Dodge, 255, 0xFFFF8000, 0xFFFFFFFF, 0xFFFFFF00},
        {"Div by white returns d", T::Div, 255, 0xFF123456, 0xFFFFFFFF, 0xFF123456},
        {"DA mode onto transparent copies source", T::MulDA, 128, 0x00000000, 0xFF102030, 0x80102030},
        {"InverseDA black on white", T::InverseDA, 255, 0xFFFFFFFF, 0xFF000000, 0xFF000000},
        {"InverseDA black on black", T::InverseDA, 255, 0xFF000000, 0xFF000000, 0xFFFFFFFF},
    };
    for (const Case32& c : cases) {
        // Runs one pixel of the given code and opacity through the destination/source pair named
        // by the template arguments and returns the destination value afterwards.
        const uint32_t got = kvtest::BltPixel<TBpp32, TBpp32>(c.type, c.op, c.dst, c.src);
        EXPECT_EQ(got, c.want) << c.what << std::hex << " got 0x" << got;
    }
}

// Key skips source pixels equal to keyColor; here the key is fully transparent black.
TEST(Blt32Kernels, KeyLeavesOutTheKeyColourEvenWhenTransparent) {
    CBltInfo<TBpp32> info;
    info.type = T::Key;
    info.keyColor = TBpp32(0u);
    std::vector<TBpp32> src = {TBpp32(0u), TBpp32(0xFF00FF00u), TBpp32(0x00FF00FFu)};
    std::vector<TBpp32> dst(3, TBpp32(0xFF808080u));
    // Result per pixel: pixel 0 matches the key and is skipped. Pixel 1 is opaque and replaces the
    // grey. Pixel 2 differs from the key but has alpha 0, so it also leaves the grey.
    Blt(&info, src.data(), 0, dst.data(), 0, 3);
    EXPECT_EQ(dst[0].value, 0xFF808080u);
    EXPECT_EQ(dst[1].value, 0xFF00FF00u);
    EXPECT_EQ(dst[2].value, 0xFF808080u);  // a transparent source has no weight
}

// A_Color paints info.color through the source alpha and ignores the record's opacity. An opaque
// source therefore gives full red even at opacity 0, while a transparent source leaves the
// destination at 0.
TEST(Blt32Kernels, AColorPaintsWithSourceAlphaEvenAtOpacityZero) {
    CBltInfo<TBpp32> info;
    info.type = T::A_Color;
    info.opacity = 0;
    info.color = TBpp32(0xFFFF0000u);
    const TBpp32 src[2] = {TBpp32(0xFF000000u), TBpp32(0x00FFFFFFu)};
    TBpp32 dst[2] = {TBpp32(0u), TBpp32(0u)};
    Blt(&info, src, 0, dst, 0, 2);
    EXPECT_EQ(dst[0].value, 0xFFFF0000u);
    EXPECT_EQ(dst[1].value, 0u);
}

// An 8-bit destination receives ink darkness weighted by source alpha. Opaque black gives 255,
// half-alpha black gives 128 and white gives 0, whatever the destination held. Sub removes that
// darkness from the destination and stops at 0, so 200 - 128 = 72 and 200 - 255 becomes 0.
TEST(Blt32Kernels, OntoEightBitTakesDarknessAndOneBitThresholds) {
    struct Case {
        T type;
        uint32_t src;
        uint8_t dst, want;
    } cases[] = {
        {T::Copy, 0xFF000000, 7, 255},   // opaque black is full ink
        {T::Copy, 0x80000000, 7, 128},   // weighted by alpha
        {T::Copy, 0xFFFFFFFF, 7, 0},
        {T::Normal, 0xFF000000, 0, 255},
        {T::NormalDA, 0x80000000, 0, 128},
        {T::Sub, 0xFF000000, 200, 0},
        {T::Sub, 0x80000000, 200, 72},
    };
    for (const Case& c : cases) {
        EXPECT_EQ((kvtest::BltPixel<TBpp8, TBpp32>(c.type, 255, c.dst, c.src)), c.want)
            << static_cast<int>(c.type) << std::hex << " src 0x" << c.src;
    }

    // 1 <- 32: alpha below 128 leaves the bit; R + G + B above 383 clears it.
    struct BitCase {
        // Bit value at position 9 before and after the blit.
        T type;
        uint32_t src;
        uint8_t before, after;
    } bits[] = {
        {T::Normal, 0x7F000000, 0, 0},  // alpha 127 leaves the bit
        {T::Normal, 0x80808080, 1, 0},  // R + G + B = 384: light clears
        {T::Normal, 0x807F8080, 0, 1},  // 383: dark sets
        {T::Copy, 0xFF000000, 0, 1},    // every code but Sub runs Normal
        {T::Sub, 0x807F8080, 1, 0},     {T::Sub, 0x80808080, 1, 1}, {T::Sub, 0x107F8080, 1, 1},
    };
    // Under Normal, a source with alpha of at least 128 sets the bit when R + G + B is at most 383
    // and clears it otherwise. Sub only clears the bit, and only for a dark source with enough
    // alpha; light or low-alpha sources leave it set.
    for (const BitCase& c : bits) {
        CBltInfo<TBpp1> info;
        info.type = c.type;
        // The bit under test is shifted into place in the second byte. The first byte stays 0 so
        // that a write to the wrong byte shows up.
        TBpp1 row[2] = {TBpp1(0), TBpp1(static_cast<uint8_t>(c.before << 1))};
        const TBpp32 s(c.src);
        // The destination offset is counted in bits for 1-bit rows, so the kernel has to find the
        // byte and bit from 9 on its own.
        Blt(&info, &s, 0, row, 9, 1);  // bit 9 is bit 1 of the second byte
        EXPECT_EQ(row[1].value, c.after << 1) << static_cast<int>(c.type) << std::hex << " src 0x" << c.src;
        // Neighbouring bits must survive the write.
        EXPECT_EQ(row[0].value, 0);
    }
}

// Bucket writes an 8-bit mask: 0 where the 32-bit source lies within tolerance of refColor and 255
// where it does not. The cases come in pairs on each side of a boundary, so an off-by-one in the
// comparison shows up.
TEST(Blt32Kernels, BucketMarksPixelsBeyondTolerance) {
    struct Case {
        uint32_t ref, src;
        // At tolerance 1 only an exact match counts, as the first two rows show.
        int tolerance;
        uint8_t want;
    } cases[] = {
        {0xFF102030, 0xFF102030, 1, 0},   {0xFF102030, 0xFF102031, 1, 255},  // exact match only
        {0xFF102030, 0xFE102030, 1, 255}, {0xFF102030, 0xF4102030, 10, 255},  // alpha differs by 11
        {0xFF102030, 0xF5102030, 10, 0},  {0xFFFFFFFF, 0x00123456, 255, 0},   // transparent = white over white
        {0xFFFFFFFF, 0x00123456, 254, 255}, {0xFF000000, 0xFF0A0A0A, 10, 0},  // sum 30 <= 30
        {0xFF000000, 0xFF0A0A0B, 10, 255},
    };
    for (const Case& c : cases) {
        CBltInfo<TBpp8> info;
        info.type = T::Bucket;
        info.refColor = TBpp32(c.ref);
        info.tolerance = c.tolerance;
        // The destination value 77 is ignored. Each result is exactly 0 or 255, so the mask
        // overwrites rather than blends.
        EXPECT_EQ((kvtest::BltPixel<TBpp8, TBpp32>(info, 77, c.src)), c.want)
            << std::hex << c.ref << " " << c.src << std::dec << " t " << c.tolerance;
    }
}

// A 32-bit source widens into a 64-bit destination by multiplying each channel by 256 (0xFF
// becomes 0xFF00, 0x80 becomes 0x8000, 0x01 becomes 0x0100). A 64-bit source narrows by keeping
// each channel's high byte.
TEST(Blt32Kernels, WideningAndNarrowingBetween32And64) {
    CBltInfo<TBpp64> i64;
    const TBpp32 s(0xFF80FF01u);
    TBpp64 d(0ull);
    Blt(&i64, &s, 0, &d, 0, 1);  // Copy widens by 256: 255 becomes 65280
    EXPECT_EQ(d.value, 0xFF008000FF000100ull);

    i64.type = T::NormalDA;
    d = TBpp64(0ull);
    // 255 * 65535 = 16711425, and shifting right by 8 gives 65279 = 0xFEFF, which is why the alpha
    // falls short of 0xFFFF.
    Blt(&i64, &s, 0, &d, 0, 1);  // onto transparent: alpha (255 * 65535) >> 8
    EXPECT_EQ(d.value, 0xFEFF8000FF000100ull);

    CBltInfo<TBpp32> i32;
    const TBpp64 wide(0x80FF80FF80FF80FFull);
    TBpp32 n(0u);
    Blt(&i32, &wide, 0, &n, 0, 1);  // 0x80FF narrows to 0x80
    EXPECT_EQ(n.value, 0x80808080u);
}

// One case of a 64-bit source drawn onto a 32-bit destination. Opacity stays on the 8-bit scale of
// the destination record.
struct Case64To32 {
    const char* what;
    T type;
    uint8_t op;
    uint32_t dst;
    uint64_t src;
    uint32_t want;
};

// The 16-bit source channels are reduced to bytes before the 32-bit rules apply. For example,
// source 0x8000 at full opacity onto a transparent pixel yields alpha 0x80, and 0xFFFF at op 128
// yields 0x7F.
TEST(Blt64Kernels, OntoThirtyTwoBit) {
    const Case64To32 cases[] = {
        {"Normal opaque stores high bytes", T::Normal, 255, 0x40000000, 0xFFFF12FF34FF56FFull, 0x40123456},
        {"Normal transparent source", T::Normal, 255, 0x40010203, 0x0000FFFFFFFFFFFFull, 0x40010203},
        {"NormalDA onto transparent", T::NormalDA, 255, 0, 0x8000120034005600ull, 0x80123456},
        {"NormalDA onto transparent at op 128", T::NormalDA, 128, 0, 0xFFFF120034005600ull, 0x7F123456},
        {"NormalDA opaque at full opacity", T::NormalDA, 255, 0x40FFFFFF, 0xFFFF120034005600ull, 0xFF123456},
        {"NormalDA onto opaque", T::NormalDA, 255, 0xFF000000, 0x8000FF0000000000ull, 0xFF800000},
        {"NormalDA half over half", T::NormalDA, 128, 0x80000000, 0xFFFFFFFF00000000ull, 0xBFAA0000},
        {"SubAlpha full", T::SubAlpha, 255, 0xC0112233, 0xFFFF000000000000ull, 0x00112233},
        {"SubAlpha partial", T::SubAlpha, 255, 0xC0112233, 0x4000000000000000ull, 0x80112233},
        {"SubAlpha at op 128", T::SubAlpha, 128, 0xC0112233, 0xFFFF000000000000ull, 0x40112233},
    };
    for (const Case64To32& c : cases) {
        const uint32_t got = kvtest::BltPixel<TBpp32, TBpp64>(c.type, c.op, c.dst, c.src);
        EXPECT_EQ(got, c.want) << c.what << std::hex << " got 0x" << got;
    }
}

// Both sides are 64-bit, so opacity is on the 0 to 65535 scale. Normal half mixes 0xFFFF in at
// 32768 / 65535 and gives red 0x8000. NormalDA half over half yields alpha 0x8000 + 0x8000 *
// 0x7FFF / 0xFFFF ≈ 0xBFFF.
TEST(Blt64Kernels, OntoSixtyFourBit) {
    struct Case {
        const char* what;
        T type;
        // 16-bit, because the 64-bit record's opacity runs to 65535.
        uint16_t op;
        uint64_t dst, src, want;
    } cases[] = {
        {"Copy", T::Copy, 0, 1, 0x1234567812345678ull, 0x1234567812345678ull},
        {"Or", T::Or, 65535, 0x00F0000000000001ull, 0x0F00000000000010ull, 0x0FF0000000000011ull},
        {"Normal keeps alpha", T::Normal, 65535, 0x1111000000000000ull, 0xFFFF222233334444ull,
         0x1111222233334444ull},
        {"Normal half", T::Normal, 32768, 0xFFFF000000000000ull, 0xFFFFFFFF00000000ull, 0xFFFF800000000000ull},
        {"NormalDA onto transparent at op 32768", T::NormalDA, 32768, 0, 0xFFFF222233334444ull,
         0x8000222233334444ull},
        {"NormalDA transparent source", T::NormalDA, 65535, 5, 0x0000FFFFFFFFFFFFull, 5},
        {"NormalDA half over half", T::NormalDA, 65535, 0x8000000000000000ull, 0x8000FFFF00000000ull,
         0xBFFFAAAA00000000ull},
    };
    for (const auto& c : cases) {
        const uint64_t got = kvtest::BltPixel<TBpp64, TBpp64>(c.type, c.op, c.dst, c.src);
        EXPECT_EQ(got, c.want) << c.what << std::hex << " got 0x" << got;
    }
}

// ---- rows: the kernels agree with the per-pixel blends ----------------------------

std::vector<TBpp32> RandomRow(std::mt19937& rng, int n) {
    // Alphas and channels biased toward the edge values where the fast paths are.
    static const uint8_t kEdges[] = {0, 1, 127, 128, 254, 255};
    // pick chooses an edge value six times in ten, and otherwise any byte value.
    std::uniform_int_distribution<int> any(0, 255), pick(0, 9);
    auto value = [&]() {
        const int k = pick(rng);
        return static_cast<uint32_t>(k < 6 ? kEdges[k] : any(rng));
    };
    std::vector<TBpp32> row(n);
    // Packs alpha, red, green and blue, from the high byte down, into one 32-bit value.
    for (TBpp32& p : row) p = TBpp32(value() << 24 | value() << 16 | value() << 8 | value());
    return row;
}

using PixelFn = void (*)(TBpp32*, const TBpp32*, uint8_t);

// Pairs a blend code with the per-pixel function that serves as its reference in the row test
// below.
struct ModeRow {
    T code;
    PixelFn fn;
};

// The table covers every blend mode in both its plain and DA form, plus InverseDA and Normal.
// Normal is checked against PixelSet.
const ModeRow kModes[] = {
    {T::Add, PixelSetAdd},           {T::Sub, PixelSetSub},
    {T::Mul, PixelSetMul},           {T::Div, PixelSetDiv},
    {T::Overlay, PixelSetOverlay},   {T::Screen, PixelSetScreen},
    {T::Light, PixelSetLight},       {T::Dark, PixelSetDark},
    {T::Diff, PixelSetDiff},         {T::Exclusion, PixelSetExclusion},
    {T::Dodge, PixelSetDodge},       {T::Burn, PixelSetBurn},
    {T::Softlight, PixelSetSoftLight}, {T::Hardlight, PixelSetHardLight},
    {T::HslHue, PixelSetHslHue},     {T::HslSaturation, PixelSetHslSaturation},
    {T::HslColor, PixelSetHslColor}, {T::HslLuminosity, PixelSetHslLuminosity},
    {T::AddDA, PixelSetAddDA},       {T::SubDA, PixelSetSubDA},
    {T::MulDA, PixelSetMulDA},       {T::DivDA, PixelSetDivDA},
    {T::OverlayDA, PixelSetOverlayDA}, {T::ScreenDA, PixelSetScreenDA},
    {T::LightDA, PixelSetLightDA},   {T::DarkDA, PixelSetDarkDA},
    {T::DiffDA, PixelSetDiffDA},     {T::ExclusionDA, PixelSetExclusionDA},
    {T::DodgeDA, PixelSetDodgeDA},   {T::BurnDA, PixelSetBurnDA},
    {T::SoftlightDA, PixelSetSoftLightDA}, {T::HardlightDA, PixelSetHardLightDA},
    {T::HslHueDA, PixelSetHslHueDA}, {T::HslSaturationDA, PixelSetHslSaturationDA},
    {T::HslColorDA, PixelSetHslColorDA}, {T::HslLuminosityDA, PixelSetHslLuminosityDA},
    {T::InverseDA, PixelSetInvDA},   {T::Normal, PixelSet},
};

// The row kernels skip and fast-path pixels on their own and are written to
// vectorise; over rows full of edge values they must still give, pixel for
// pixel, what the blend function gives (the DA kernels' shortcut onto
// transparent pixels included).
TEST(Blt32Kernels, BlendModeRowsEqualTheirPerPixelFunctions) {
    // The fixed seed makes any failing pixel reproduce on every run.
    std::mt19937 rng(1234);
    // An odd length of 517 leaves a remainder after every block size, so the tail loops of the
    // kernels run too.
    const int n = 517;  // not a multiple of any vector width
    for (const ModeRow& m : kModes) {
        // Treats every code that comes at or after NormalDA in the enumeration as a DA code, so
        // the test depends on that order.
        const bool da = static_cast<int>(m.code) >= static_cast<int>(T::NormalDA);
        for (uint8_t op : {uint8_t{255}, uint8_t{128}, uint8_t{1}, uint8_t{0}}) {
            const std::vector<TBpp32> src = RandomRow(rng, n);
            std::vector<TBpp32> dst = RandomRow(rng, n);
            std::vector<TBpp32> want = dst;
            for (int i = 0; i < n; ++i) {
                // A DA kernel puts the source onto a fully transparent destination pixel, scaling
                // its alpha by opacity, instead of calling the blend.
                if (da && dst[i].a == 0 && src[i].a != 0) {
                    // Also at opacity 0, where the blend alone would change nothing.
                    want[i] = src[i];
                    // Example: a source alpha of 200 at op 128 becomes 200 * 128 / 255 = 100 under
                    // integer division.
                    want[i].a = static_cast<uint8_t>(src[i].a * op / 255);
                } else {
                    m.fn(&want[i], &src[i], op);
                }
            }
            CBltInfo<TBpp32> info;
            info.type = m.code;
            info.opacity = op;
            // The whole row goes through the dispatcher in one call, so skips and fast paths
            // decide for themselves which pixels they handle.
            Blt(&info, src.data(), 0, dst.data(), 0, n);
            for (int i = 0; i < n; ++i) {
                // ASSERT stops at the first bad pixel, so one wrong mode does not flood the log
                // with 517 failures.
                ASSERT_EQ(dst[i].value, want[i].value)
                    << "code " << static_cast<int>(m.code) << " op " << static_cast<int>(op) << " pixel " << i
                    << std::hex << " src 0x" << src[i].value;
            }
        }
    }
}

// The default record copies. Offsets 2 and 1 with a count of 2 write src[2..3] into dst[1..2] and
// leave the ends at 9.
TEST(Blt32Kernels, RowEntriesHonourOffsetsAndIgnoreEmptyRuns) {
    CBltInfo<TBpp32> info;
    const TBpp32 src[4] = {TBpp32(1u), TBpp32(2u), TBpp32(3u), TBpp32(4u)};
    TBpp32 dst[4] = {TBpp32(9u), TBpp32(9u), TBpp32(9u), TBpp32(9u)};
    Blt(&info, src, 2, dst, 1, 2);
    EXPECT_EQ(dst[0].value, 9u);
    EXPECT_EQ(dst[1].value, 3u);
    EXPECT_EQ(dst[2].value, 4u);
    EXPECT_EQ(dst[3].value, 9u);

    // A zero or negative count, or a null source or destination, must return without writing
    // anything.
    Blt(&info, src, 0, dst, 0, 0);
    Blt(&info, src, 0, dst, 0, -3);
    Blt(&info, static_cast<const TBpp32*>(nullptr), 0, dst, 0, 4);
    Blt(&info, src, 0, static_cast<TBpp32*>(nullptr), 0, 4);
    EXPECT_EQ(dst[0].value, 9u);
    EXPECT_EQ(dst[3].value, 9u);

    // The second form with a kernel fetched once.
    info.type = T::Or;
    // The kernel is looked up once from the record and the source type, then passed to the second
    // Blt form, which skips the lookup on each call.
    const auto k = GetBltFunc(&info, src);
    Blt(&info, k, src, 0, dst, 0, 1);
    EXPECT_EQ(dst[0].value, 9u | 1u);
}

// BucketPushSeedLeak appends one position and one flag per call. The two lists stay index-aligned,
// and negative coordinates are stored as given.
TEST(BucketSeeds, PushKeepsBothListsTheSameLength) {
    std::vector<NPOS> seeds;
    std::vector<bool> flags;
    BucketPushSeedLeak(seeds, 3, -4, flags, true);
    BucketPushSeedLeak(seeds, 5, 6, flags, false);
    ASSERT_EQ(seeds.size(), 2u);
    ASSERT_EQ(flags.size(), 2u);
    EXPECT_EQ(seeds[0], NPOS(3, -4));
    EXPECT_TRUE(flags[0]);
    EXPECT_FALSE(flags[1]);
}

}  // namespace
}  // namespace neet

namespace neet {
namespace {

// The "over" kernels take a vectorised path through blocks of opaque and empty
// destination pixels and the general one through blocks holding a partly
// transparent pixel. Run as a whole row (most blocks mixed) and pixel by pixel
// (each pixel alone, so opaque and empty pixels take the fast path), every
// pixel must come out the same.
template <class S, class Make>
void ExpectRowEqualsPixelByPixel(const char* what, T type, Make makeSource) {
    // Fixed seed, so a failure names the same pixel on every run.
    std::mt19937 rng(99);
    const int n = 300;
    for (uint8_t op : {uint8_t{255}, uint8_t{200}, uint8_t{0}}) {
        std::vector<S> src(n);
        std::vector<TBpp32> dst(n);
        for (int i = 0; i < n; ++i) {
            src[i] = makeSource(rng);
            // One destination pixel in sixteen gets a random alpha. The rest are fully opaque or
            // fully empty, so a row forms long runs of pure blocks broken by mixed ones.
            const uint32_t a = rng() % 16 == 0 ? rng() % 256 : (rng() % 2) * 255;  // a few partial alphas
            dst[i] = TBpp32(a << 24 | (rng() & 0xFFFFFF));
        }
        CBltInfo<TBpp32> info;
        info.type = type;
        info.opacity = op;
        // The colour is varied between opaque and half-transparent as well, so any kernel that
        // reads it is covered in both states.
        info.color = TBpp32(rng() % 2 ? 0xFF3060C0u : 0x803060C0u);
        std::vector<TBpp32> row = dst, single = dst;
        Blt(&info, src.data(), 0, row.data(), 0, n);
        // Offset i with a count of 1 blits each pixel on its own, so it always falls in a block
        // with no other pixel.
        for (int i = 0; i < n; ++i) Blt(&info, src.data(), i, single.data(), i, 1);
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(row[i].value, single[i].value)
                << what << " op " << static_cast<int>(op) << " pixel " << i << std::hex << " dst 0x" << dst[i].value;
        }
    }
}

// The same NormalDA onto a 32-bit destination is checked for 32-bit, 8-bit and 16-bit sources.
// Each source kind is given its own edge values.
TEST(BltOverKernels, FastBlocksAgreeWithTheGeneralPath) {
    auto edgeAlpha = [](std::mt19937& rng) {
        // A quarter of the values are 0 and a quarter are 255. The rest are uniform over 0 to 255
        // and can also land on the edges.
        const uint32_t k = rng() % 4;
        return k == 0 ? 0u : k == 1 ? 255u : rng() % 256;
    };
    ExpectRowEqualsPixelByPixel<TBpp32>("32<-32", T::NormalDA, [&](std::mt19937& rng) {
        return TBpp32(edgeAlpha(rng) << 24 | (rng() & 0xFFFFFF));
    });
    ExpectRowEqualsPixelByPixel<TBpp8>("32<-8", T::NormalDA, [&](std::mt19937& rng) {
        return TBpp8(static_cast<uint8_t>(edgeAlpha(rng)));
    });
    ExpectRowEqualsPixelByPixel<TBpp16>("32<-16", T::NormalDA, [&](std::mt19937& rng) {
        // Same split on the 16-bit scale, where the edges are 0 and 65535.
        const uint32_t k = rng() % 4;
        return TBpp16(static_cast<uint16_t>(k == 0 ? 0 : k == 1 ? 65535 : rng() % 65536));
    });
}

}  // namespace
}  // namespace neet
