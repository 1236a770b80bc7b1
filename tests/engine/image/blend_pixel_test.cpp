/*
 * Checks the per-pixel blend functions against worked numbers and against each other: 32-bit blend
 * modes and their destination-alpha (DA) twins, the 64-, 16- and 8-bit overloads, the 2x2
 * averages, the division helpers in namespace blend and the soft-light table. kTwins pairs each
 * mode with its DA form so that the randomised tests can walk both. Apply wraps a function pointer
 * so that every case reads as plain packed words in and one packed word out. Expected values are
 * exact, so any change in rounding shows up here.
 */
#include "engine/image/blend_pixel.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/image/blend_pixel_inline.h"
#include "engine/image/color_model.h"

namespace neet {
namespace {

using Fn32 = void (*)(TBpp32*, const TBpp32*, uint8_t);

// One blend mode as a name for failure messages plus its plain and DA functions; the randomised
// tests run every row of kTwins.
struct Twin {
    const char* name;
    Fn32 plain, da;
};

const Twin kTwins[] = {
    {"Add", PixelSetAdd, PixelSetAddDA},
    {"Sub", PixelSetSub, PixelSetSubDA},
    {"Mul", PixelSetMul, PixelSetMulDA},
    {"Div", PixelSetDiv, PixelSetDivDA},
    {"Overlay", PixelSetOverlay, PixelSetOverlayDA},
    {"Screen", PixelSetScreen, PixelSetScreenDA},
    {"Light", PixelSetLight, PixelSetLightDA},
    {"Dark", PixelSetDark, PixelSetDarkDA},
    {"Diff", PixelSetDiff, PixelSetDiffDA},
    {"Exclusion", PixelSetExclusion, PixelSetExclusionDA},
    {"Dodge", PixelSetDodge, PixelSetDodgeDA},
    {"Burn", PixelSetBurn, PixelSetBurnDA},
    {"SoftLight", PixelSetSoftLight, PixelSetSoftLightDA},
    {"HardLight", PixelSetHardLight, PixelSetHardLightDA},
    {"HslHue", PixelSetHslHue, PixelSetHslHueDA},
    {"HslSaturation", PixelSetHslSaturation, PixelSetHslSaturationDA},
    {"HslColor", PixelSetHslColor, PixelSetHslColorDA},
    {"HslLuminosity", PixelSetHslLuminosity, PixelSetHslLuminosityDA},
};

// The destination is built from a copy of d and changed in place, while the source stays const;
// the changed word is returned.
uint32_t Apply(Fn32 f, uint32_t d, uint32_t s, uint8_t op) {
    TBpp32 dp(d);
    const TBpp32 sp(s);
    f(&dp, &sp, op);
    return dp.value;
}

// Per-channel results on opaque grey pixels at full weight: s and d are the
// grey levels of source and destination.
TEST(BlendPixel, ModeChannelValues) {
    struct Case {
        const char* what;
        Fn32 f;
        uint8_t s, d, want;
    } cases[] = {
        {"overlay black on white (511 - 2d)", PixelSetOverlay, 0, 255, 254},
        {"overlay dark half", PixelSetOverlay, 200, 100, 156},
        {"hard light black on white", PixelSetHardLight, 0, 255, 0},
        {"hard light white on black", PixelSetHardLight, 255, 0, 255},
        {"soft light black on white", PixelSetSoftLight, 0, 255, 254},
        {"soft light bright half reads the table", PixelSetSoftLight, 255, 1, 15},
        {"exclusion white on white", PixelSetExclusion, 255, 255, 1},
        {"exclusion white on 129", PixelSetExclusion, 255, 129, 127},
        {"burn black", PixelSetBurn, 0, 200, 0},
        {"burn black on white", PixelSetBurn, 0, 255, 255},
        {"dodge white", PixelSetDodge, 255, 1, 255},
        {"dodge white on black", PixelSetDodge, 255, 0, 0},
        {"divide by white", PixelSetDiv, 255, 77, 77},
        {"divide by black", PixelSetDiv, 0, 1, 255},
        {"multiply", PixelSetMul, 128, 128, 64},
        {"screen", PixelSetScreen, 128, 128, 192},
        {"difference", PixelSetDiff, 10, 200, 190},
        {"lighten", PixelSetLight, 10, 200, 200},
        {"darken", PixelSetDark, 10, 200, 10},
        {"add saturates", PixelSetAdd, 200, 100, 255},
        {"subtract floors", PixelSetSub, 200, 100, 0},
    };
    for (const Case& c : cases) {
        // Multiplying by 0x010101 puts the grey level into all three colour bytes (128 gives
        // 0x808080), and 0xFF000000 makes both pixels opaque.
        const uint32_t s = 0xFF000000u | c.s * 0x010101u, d = 0xFF000000u | c.d * 0x010101u;
        // Weight 255 applies the mode at full strength, so want is the bare per-channel formula.
        EXPECT_EQ(Apply(c.f, d, s, 255), 0xFF000000u | c.want * 0x010101u) << c.what;
    }
}

TEST(BlendPixel, ZeroWeightLeavesTheDestination) {
    // A fixed seed keeps the random pixels the same from run to run, so a failure can be
    // reproduced.
    std::mt19937 rng(7);
    std::uniform_int_distribution<uint32_t> any;
    for (const Twin& t : kTwins) {
        for (int i = 0; i < 200; ++i) {
            const uint32_t d = any(rng), s = any(rng);
            EXPECT_EQ(Apply(t.plain, d, s, 0), d) << t.name;
            // Clearing the source alpha must also leave the destination alone, even at full
            // weight.
            EXPECT_EQ(Apply(t.plain, d, s & 0x00FFFFFF, 255), d) << t.name;
            // For a DA form, a transparent source onto a transparent destination leaves the
            // destination as it is.
            EXPECT_EQ(Apply(t.da, d & 0x00FFFFFF, s & 0x00FFFFFF, 255), d & 0x00FFFFFF) << t.name;
            EXPECT_EQ(Apply(t.da, d & 0x00FFFFFF, s, 0), d & 0x00FFFFFF) << t.name;
        }
    }
    // The destination alpha 0x12 is not opaque and the weight is 200, so a white multiply must
    // leave a partly transparent pixel alone at any weight.
    EXPECT_EQ(Apply(PixelSetMul, 0x12345678, 0x80FFFFFF, 200), 0x12345678u);  // white multiply
}

// On an opaque destination each DA form gives its twin's bytes (the hue mode
// aside on grey destinations); on a transparent one the source colour with
// alpha D(sA * op).
TEST(BlendPixel, DestinationAlphaFormsMatchTheirTwins) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<uint32_t> any;
    std::uniform_int_distribution<int> opacity(0, 255);
    for (const Twin& t : kTwins) {
        for (int i = 0; i < 3000; ++i) {
            // Forcing destination alpha to 0xFF is what makes the DA and plain forms comparable.
            const uint32_t d = any(rng) | 0xFF000000u, s = any(rng);
            // Every third case uses opacity 255, so the full-weight path is covered as often as
            // the random weights.
            const uint8_t op = static_cast<uint8_t>(i % 3 == 0 ? 255 : opacity(rng));
            const TBpp32 dp(d);
            double h, c, l;
            RGB2HCL(dp, h, c, l);
            // HslHue is skipped when RGB2HCL reports hue -1.0, the case that is excluded from the
            // comparison.
            if (t.plain == PixelSetHslHue && h == -1.0) continue;
            ASSERT_EQ(Apply(t.da, d, s, op), Apply(t.plain, d, s, op))
                << t.name << std::hex << " d 0x" << d << " s 0x" << s << std::dec << " op " << int(op);

            const uint32_t onClear = Apply(t.da, d & 0x00FFFFFFu, s, op);
            // Expected alpha onto a transparent pixel: sA·op/255 truncated, e.g. sA 255 and op 128
            // give 128.
            const uint32_t cs = (s >> 24) * op / 255;
            // When that alpha truncates to 0, the result is not checked.
            if (cs != 0) {
                ASSERT_EQ(onClear, (s & 0x00FFFFFFu) | cs << 24) << t.name << std::hex << " s 0x" << s;
            }
        }
    }
}

// Worked over results: white a128 over black a128 gives alpha 128 + 128·127/255 ≈ 191 (0xBF) and
// colour 255·128/191 ≈ 170 (0xAA); onto a transparent pixel at op 128 the alpha is 128 (0x80).
TEST(BlendPixel, OverWorkedValues) {
    struct Case {
        const char* what;
        Fn32 f;
        uint32_t d, s;
        uint8_t op;
        uint32_t want;
    } cases[] = {
        {"white a128 over black a128", PixelSetDA, 0x80000000, 0x80FFFFFF, 255, 0xBFAAAAAA},
        {"equal channels keep their value", PixelSetDA, 0x80336699, 0x40336699, 200, 0x99336699},
        {"transparent over transparent", PixelSetDA, 0x00123456, 0x00FFFFFF, 255, 0x00123456},
        {"onto transparent", PixelSetDA, 0x00000000, 0xFF102030, 128, 0x80102030},
        {"normal keeps the alpha", PixelSet, 0x20000000, 0xFFFFFFFF, 255, 0x20FFFFFF},
        {"normal half", PixelSet, 0xFF000000, 0x80FFFFFF, 255, 0xFF808080},
        {"inverse: black inverts white", PixelSetInvDA, 0xFFFFFFFF, 0xFF000000, 255, 0xFF000000},
        {"inverse: black inverts black", PixelSetInvDA, 0xFF000000, 0xFF000000, 255, 0xFFFFFFFF},
        {"inverse: white changes nothing", PixelSetInvDA, 0xFF123456, 0xFFFFFFFF, 255, 0xFF123456},
        {"inverse onto transparent", PixelSetInvDA, 0x00000000, 0xFF102030, 255, 0xFF102030},
    };
    for (const auto& c : cases) {
        // Apply is called a second time only to print the value it produced.
        EXPECT_EQ(Apply(c.f, c.d, c.s, c.op), c.want) << c.what << std::hex << " got 0x" << Apply(c.f, c.d, c.s, c.op);
    }
}

TEST(BlendPixel, MergeOpDAReturnsChannelsAndAlpha) {
    // Half-transparent destination: the mode colour mixes with the over colour.
    TBpp32 d(0x80000000u);
    const TBpp32 s(0xFFFFFFFFu);
    // b starts as a + 255·dA − cs·dA = 65025 + 32640 − 32640 = 65025; the call replaces it with
    // the result alpha.
    int dA = 128, a = 255 * 255, cs = 255, b = a + 255 * dA - cs * dA;
    int r = 255, g = 0, bl = 100;
    MergeOpDA(dA, cs, a, b, r, g, bl, &d, &s);
    EXPECT_EQ(b, 255);
    // e = D(((65025 + 510) >> 8) * 128) = 128; over = 255 for every channel.
    EXPECT_EQ(r, 255);
    // This matches weighting the mode colour by e = 128 and the over colour 255 by the rest: g =
    // (0·128 + 255·127)/255 = 127, bl = (100·128 + 255·127)/255 = 177.
    EXPECT_EQ(g, 127);
    EXPECT_EQ(bl, 177);
    // The packed word holds alpha in the top byte and then r, g and b: FF, FF, 7F (127), B1 (177).
    EXPECT_EQ(d.value, 0xFFFF7FB1u);
}

TEST(BlendPixel, WideAndNarrowForms) {
    TBpp64 d64(0xFFFF000000000000ull);
    const TBpp64 s64(0x8000FFFF00000000ull);
    PixelSet(&d64, &s64, 65535);  // w = sA at full opacity
    // The source alpha 0x8000 mixes red 0xFFFF onto black, which gives red 0x8000.
    EXPECT_EQ(d64.value, 0xFFFF800000000000ull);

    TBpp64 clear(0x0000111122223333ull);
    const TBpp64 faint(0x0001FFFFFFFFFFFFull);
    PixelSetDA(&clear, &faint, 1);  // the result alpha rounds to 0: nothing changes
    EXPECT_EQ(clear.value, 0x0000111122223333ull);
    PixelSetDA(&clear, &faint, 65535);  // a = 65535: alpha 1, the colour taken over
    EXPECT_EQ(clear.value, 0x0001FFFFFFFFFFFFull);

    TBpp32 d32(0x7F000000u);
    PixelSet(&d32, &s64, 255);  // 64-bit colour onto 32-bit: w = D((32768 * 255) >> 8) = 128
    EXPECT_EQ(d32.value, 0x7F800000u);
    TBpp32 same(0x7F010203u);
    const TBpp64 none(0x0000FFFFFFFFFFFFull);
    // A 64-bit source with alpha 0 leaves the 32-bit destination unchanged.
    PixelSet(&same, &none, 255);
    EXPECT_EQ(same.value, 0x7F010203u);

    TBpp16 d16(0);
    const TBpp16 s16(65535);
    PixelSet(&d16, &s16, 32768);  // a shift by 16, not a division by 65535
    // 65535·32768 >> 16 = 32767, one less than a division by 65535 would give.
    EXPECT_EQ(d16.value, 32767);
    PixelSet(&d16, &s16, 65535);
    EXPECT_EQ(d16.value, 65535);

    TBpp8 d8(0);
    const TBpp8 s8(200);
    PixelSet(&d8, &s8, 128);
    // The 8-bit weight scales the source: 200·128/255 ≈ 100.
    EXPECT_EQ(d8.value, 100);
    PixelSetAdd(&d8, &s8, 255);
    // 100 + 200 saturates at 255.
    EXPECT_EQ(d8.value, 255);
    PixelSetSub(&d8, &s8, 128);
    // 255 − 200·128/255 = 255 − 100 = 155.
    EXPECT_EQ(d8.value, 155);
}

TEST(BlendPixel, TwoByTwoAverages) {
    const TBpp32 clear[4] = {TBpp32(0x00FFFFFFu), TBpp32(0x00FFFFFFu), TBpp32(0x00FFFFFFu), TBpp32(0x00FFFFFFu)};
    // Four transparent pixels average to zero in every channel, and their colour is dropped.
    EXPECT_EQ(PixelGetAverage2x2(clear, 2).value, 0u);
    const TBpp32 opaque[4] = {TBpp32(0xFF000001u), TBpp32(0xFF000002u), TBpp32(0xFF000002u), TBpp32(0xFF000002u)};
    EXPECT_EQ(PixelGetAverage2x2(opaque, 2).value, 0xFF000001u);  // floor of 7 / 4
    const TBpp32 one[4] = {TBpp32(0xFF102030u), TBpp32(0u), TBpp32(0x00FFFFFFu), TBpp32(0u)};
    // The colour is weighted by alpha, so only the one opaque pixel counts: its colour is kept and
    // the alpha becomes 255/4 = 63 (0x3F).
    EXPECT_EQ(PixelGetAverage2x2(one, 2).value, 0x3F102030u);
    // Every colour counts equally: red (0x10 + 0xFF)/4 = 67 (0x43), green (0x20 + 0xFF)/4 = 71
    // (0x47), blue (0x30 + 0xFF)/4 = 75 (0x4B), and the alpha comes out 0xFF.
    EXPECT_EQ(PixelGetAverage2x2Fast(one, 2).value, 0xFF43474Bu);  // alphas ignored

    // Stride counts pixels: the second row starts three pixels further.
    const TBpp8 g[6] = {TBpp8(1), TBpp8(2), TBpp8(99), TBpp8(3), TBpp8(5), TBpp8(99)};
    // The cells read are 1 and 2, then 3 and 5; 11/4 = 2, and the 99s are never read.
    EXPECT_EQ(PixelGetAverage2x2(g, 3).value, 2);

    const TBpp64 half[4] = {TBpp64(0x8000FFFF00000000ull), TBpp64(0ull), TBpp64(0ull), TBpp64(0ull)};
    // Alpha 0x8000/4 = 0x2000; only the one weighted pixel brings colour, so red stays 0xFFFF.
    EXPECT_EQ(PixelGetAverage2x2(half, 2).value, 0x2000FFFF00000000ull);
    const TBpp64 tiny[4] = {TBpp64(0x0001FFFF00000000ull), TBpp64(0x0001000000000000ull), TBpp64(0ull),
                            TBpp64(0ull)};
    // Alphas 1 + 1 = 2, and 2/4 truncates to 0.
    EXPECT_EQ(PixelGetAverage2x2(tiny, 2).value, 0u);  // quartered weights vanish
}

// The division idioms and the 16-bit forms the vectorised loops use, over
// every argument they are applied to.
TEST(BlendPixel, DivisionIdioms) {
    using namespace blend;
    for (uint32_t x = 0; x <= 65789; ++x) ASSERT_EQ(Div255(x), x / 255) << x;
    for (uint32_t x = 0; x <= 65279; ++x) ASSERT_EQ(D16(static_cast<u16>(x)), Div255(x)) << x;
    // Q2 takes y but is compared with Div255Q of the doubled value, so the check reaches up to
    // 2·65025.
    for (uint32_t y = 0; y <= 65025; ++y) ASSERT_EQ(Q2(static_cast<u16>(y)), Div255Q(2 * y)) << y;
    for (uint32_t x = 0; x <= 65534; ++x) ASSERT_EQ(Div255Q(x), x / 255) << x;
    EXPECT_EQ(Div255Q(2 * 255 * 255), 509u);  // one less than 130050 / 255 = 510
    for (uint64_t x : {0ull, 1ull, 65534ull, 65535ull, 65535ull * 65535ull, 123456789ull}) {
        EXPECT_EQ(Div65535(x), x / 65535) << x;
    }
}

// Spot checks of the table that the soft-light mode reads: entry 1 = 15 is the value that the
// "bright half reads the table" case expects for s 255 on d 1.
TEST(BlendPixel, SoftLightTable) {
    const uint8_t* t = BlendTable().table;
    const uint8_t first[] = {0, 15, 22, 27, 31, 35, 39, 42};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(t[i], first[i]) << i;
    EXPECT_EQ(t[252], 253);
    EXPECT_EQ(t[253], 253);
    EXPECT_EQ(t[254], 254);
    EXPECT_EQ(t[255], 255);
}

}  // namespace
}  // namespace neet
