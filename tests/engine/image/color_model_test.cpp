/*
 * Checks the colour-model conversions against tables of fixed values: floating and integer HSV,
 * HLS, HCL, and the black, white and grey predicates. Forward cases pin the hues of primaries and
 * greys and the truncation of integer maths. Inverse cases cover hues at 0 and 360, hues out of
 * range, values that must saturate, and luma that must survive chroma cuts. Inverses writing into
 * a pixel start from one holding kAlpha and another colour, and must keep the alpha while
 * replacing the colour.
 */
#include "engine/image/color_model.h"

#include <gtest/gtest.h>

namespace neet {
namespace {

constexpr uint32_t kAlpha = 0x5A000000u;  // every inverse must leave this alpha byte alone

TEST(ColorModel, FloatingHsvEdges) {
    struct Case {
        uint32_t rgb;
        double h, s, v;
    } to[] = {
        {0x000000, 0, 0, 0},         {0x808080, 0, 0, 128 / 255.0}, {0xFF0000, 0, 1, 1},
        {0x00FF00, 120, 1, 1},       {0x0000FF, 240, 1, 1},         {0xFF00FF, 300, 1, 1},
    };
    for (const Case& c : to) {
        // Outputs start at -5, so a conversion that leaves one unset fails the check.
        double h = -5, s = -5, v = -5;
        EXPECT_TRUE(RGB2HSV(TBpp32(c.rgb), h, s, v));
        EXPECT_DOUBLE_EQ(h, c.h) << std::hex << c.rgb;
        EXPECT_DOUBLE_EQ(s, c.s) << std::hex << c.rgb;
        EXPECT_DOUBLE_EQ(v, c.v) << std::hex << c.rgb;
    }

    struct Back {
        double h, s, v;
        uint32_t rgb;
    } back[] = {
        {0, 1, 1, 0xFF0000},   {360, 1, 1, 0xFF0000}, {30, 1, 1, 0xFF7F00},  // 0.5 truncates to 127
        {120, 1, 1, 0x00FF00}, {400, 1, 1, 0x000000}, {-10, 1, 1, 0x000000},
        {77, 0, 0.5, 0x7F7F7F},
        // Values beyond the model saturate instead of wrapping around the byte.
        {0, 0, 1.5, 0xFFFFFF}, {0, 1, 1e30, 0xFF0000}, {0, 0, -0.5, 0x000000},
    };
    // Hue 360 gives the same red as 0, while 400 and -10 lie outside the range and give black.
    // Saturation 0 gives grey at the value: 0.5 × 255 truncates to 127, 0x7F.
    for (const Back& c : back) {
        // The preset colour 0x123456 must be fully replaced while kAlpha stays.
        TBpp32 p(kAlpha | 0x123456u);
        EXPECT_TRUE(HSV2RGB(c.h, c.s, c.v, p));
        EXPECT_EQ(p.value, kAlpha | c.rgb) << c.h;
    }
}

// Integer scales as the cases show them: hue in tenths of a degree up to 3600, saturation up to
// 1000, value up to 255.
TEST(ColorModel, IntegerHsvEdges) {
    struct Case {
        uint32_t rgb;
        int h, s, v;
    } to[] = {
        {0xFF0000, 0, 1000, 255},  {0x00FF00, 1200, 1000, 255}, {0x0000FF, 2400, 1000, 255},
        {0xFF0001, 0, 1000, 255},  // (0 - 1) * 100 / 255 truncates to 0
        {0xFF00FF, 3000, 1000, 255}, {0x000000, 0, 0, 0}, {0x404040, 0, 0, 64},
        {0xFF0080, 3300, 1000, 255},  // -128 * 100 / 255 = -50, * 6 + 3600
    };
    for (const Case& c : to) {
        int h = -5, s = -5, v = -5;
        EXPECT_TRUE(RGB2HSV_INT(TBpp32(c.rgb), h, s, v));
        EXPECT_EQ(h, c.h) << std::hex << c.rgb;
        EXPECT_EQ(s, c.s) << std::hex << c.rgb;
        EXPECT_EQ(v, c.v) << std::hex << c.rgb;
    }

    struct Back {
        int h, s, v;
        uint32_t rgb;
    } back[] = {
        {0, 1000, 255, 0xFF0000},    {3600, 1000, 255, 0xFF0000}, {300, 1000, 255, 0xFF7F00},
        {1200, 1000, 255, 0x00FF00}, {3601, 1000, 255, 0x000000}, {-300, 1000, 255, 0x000000},
        {1234, 0, 99, 0x636363},
    };
    // 300 is 30 degrees, giving 0xFF7F00 like the floating version. 3601 and -300 lie out of range
    // and give black. Saturation 0 gives grey at value 99, which is 0x63.
    for (const Back& c : back) {
        TBpp32 p(kAlpha | 0x123456u);
        EXPECT_TRUE(HSV2RGB_INT(c.h, c.s, c.v, p));
        EXPECT_EQ(p.value, kAlpha | c.rgb) << c.h;
        int r = -1, g = -1, b = -1;
        // The three-int overload must give the same channels, packed here as 0xRRGGBB.
        EXPECT_TRUE(HSV2RGB_INT(c.h, c.s, c.v, r, g, b));
        EXPECT_EQ(static_cast<uint32_t>(r << 16 | g << 8 | b), c.rgb) << c.h;
    }
}

TEST(ColorModel, Hls) {
    double h = -5, l = -5, s = -5;
    // Grey must give hue and saturation of exactly 0, checked with EXPECT_EQ rather than a
    // tolerance.
    EXPECT_TRUE(RGB2HLS(TBpp32(0x333333u), h, l, s));
    EXPECT_EQ(h, 0.0);
    EXPECT_EQ(s, 0.0);
    EXPECT_DOUBLE_EQ(l, 0x33 / 255.0);
    EXPECT_TRUE(RGB2HLS(TBpp32(0xFF0000u), h, l, s));
    EXPECT_DOUBLE_EQ(h, 0.0);
    EXPECT_DOUBLE_EQ(l, 0.5);
    EXPECT_DOUBLE_EQ(s, 1.0);
    EXPECT_TRUE(RGB2HLS(TBpp32(0x8080FFu), h, l, s));  // the bright half divides by 2 - (max + min)
    EXPECT_DOUBLE_EQ(h, 240.0);
    // For 0x8080FF the maximum is 255 and the minimum 128, so lightness is 383 / 510, above one
    // half, and saturation is (127 / 255) / (2 - 383 / 255).
    EXPECT_DOUBLE_EQ(s, (127 / 255.0) / (2.0 - (383 / 255.0)));

    EXPECT_DOUBLE_EQ(HLSValue(0.2, 0.8, 420), 0.8);  // reduced once by 360, to 60
    EXPECT_DOUBLE_EQ(HLSValue(0.2, 0.8, -30), 0.2);                  // raised once to 330
    // Between 180 and 240 the value is interpolated back from 240: 0.2 + (0.8 - 0.2) × (240 - 200)
    // / 60.
    EXPECT_DOUBLE_EQ(HLSValue(0.2, 0.8, 200), 0.2 + 0.6 * 40 / 60);

    struct Back {
        double h, l, s;
        uint32_t rgb;
    } back[] = {{0, 0.5, 1, 0xFF0000}, {120, 0.5, 1, 0x00FF00}, {240, 0.5, 1, 0x0000FF}, {10, 0.5, 0, 0x7F7F7F}};
    // Saturation 0 gives grey at lightness 0.5, which is 127 after truncation.
    for (const Back& c : back) {
        TBpp32 p(kAlpha);
        EXPECT_TRUE(HLS2RGB(c.h, c.l, c.s, p));
        EXPECT_EQ(p.value, kAlpha | c.rgb) << c.h;
    }
}

// Greys report hue -1 and chroma 0. Luma weights red, green and blue by 0.3, 0.59 and 0.11, so
// each pure primary gives its own weight.
TEST(ColorModel, HclForward) {
    struct Case {
        uint32_t rgb;
        double h, c, l;
    } cases[] = {
        {0xFFFFFF, -1, 0, 1.0},
        {0x000000, -1, 0, 0},
        {0x808080, -1, 0, 0.11 * (128 / 255.0) + (0.59 * (128 / 255.0) + 0.3 * (128 / 255.0))},
        {0xFF0000, 0, 1, 0.3},
        {0x00FF00, 120, 1, 0.59},
        {0x0000FF, 240, 1, 0.11},
    };
    for (const Case& c : cases) {
        double h = 0, ch = 0, l = 0;
        RGB2HCL(TBpp32(kAlpha | c.rgb), h, ch, l);
        EXPECT_DOUBLE_EQ(h, c.h) << std::hex << c.rgb;
        EXPECT_DOUBLE_EQ(ch, c.c) << std::hex << c.rgb;
        // Luma is compared with a tolerance because the expected sum adds its terms in its own
        // order.
        EXPECT_NEAR(l, c.l, 1e-12) << std::hex << c.rgb;
    }
}

// The "too dark" case traced: luma 0.2 with a red hue needs 0.3 × r = 0.2 × 255 = 51, so r = 170
// with green and blue at 0.
TEST(ColorModel, HclInverseKeepsTheLuma) {
    struct Case {
        const char* what;
        double h, c, l;
        int r, g, b;
    } cases[] = {
        {"no chroma", 0, 0, 0.5, 127, 127, 127},
        {"no hue", -1, 0.7, 0.5, 127, 127, 127},
        {"pure red", 0, 1, 0.3, 255, 0, 0},
        {"too dark: chroma cut, smallest 0", 0, 1, 0.2, 170, 0, 0},
        {"hue 360 is in no sector", 360, 0.5, 0.5, 0, 0, 0},
        {"hue -60 is in no sector", -60, 0.5, 0.5, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int r = -1, g = -1, b = -1;
        HCL2RGB(c.h, c.c, c.l, r, g, b);
        EXPECT_EQ(r, c.r) << c.what;
        EXPECT_EQ(g, c.g) << c.what;
        EXPECT_EQ(b, c.b) << c.what;
    }

    // Brighter than the cube allows at this chroma: the luma stays, the chroma drops.
    int r, g, b;
    // Luma 0.9 at full red chroma lies outside the cube. The result must keep the luma within two
    // levels, make green equal blue, and keep red brighter by less than 63.
    HCL2RGB(0, 1, 0.9, r, g, b);
    EXPECT_NEAR((0.3 * r + 0.59 * g + 0.11 * b) / 255.0, 0.9, 2.0 / 255);
    EXPECT_EQ(g, b);
    EXPECT_GT(r, g);
    EXPECT_LT(r - b, 255 / 4);
    // A secondary hue darker than it can be: the smallest channel is 0.
    HCL2RGB(60, 1, 0.3, r, g, b);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(r, g);
    EXPECT_NEAR((0.3 * r + 0.59 * g) / 255.0, 0.3, 2.0 / 255);
}

// IsBlack and IsWhite ignore alpha; IsBH holds for black or white at any alpha and fails for mid
// grey.
TEST(ColorModel, ColourTests) {
    EXPECT_TRUE(IsBlack(TBpp32(0xFF000000u)));
    EXPECT_TRUE(IsBlack(TBpp32(0x00000000u)));
    EXPECT_FALSE(IsBlack(TBpp32(0xFF000001u)));
    EXPECT_TRUE(IsWhite(TBpp32(0x00FFFFFFu)));
    EXPECT_FALSE(IsWhite(TBpp32(0xFFFFFEFFu)));
    EXPECT_TRUE(IsBH(TBpp32(0x12FFFFFFu)));
    EXPECT_TRUE(IsBH(TBpp32(0x12000000u)));
    EXPECT_FALSE(IsBH(TBpp32(0x12808080u)));

    // The third entry differs in blue by one, so only the first two count as grey. A count of 0,
    // and null with -1, both report grey.
    const TBpp32 greys[3] = {TBpp32(0xFF101010u), TBpp32(0x00FEFEFEu), TBpp32(0x80101011u)};
    EXPECT_TRUE(IsGrayscale(greys, 2));
    EXPECT_FALSE(IsGrayscale(greys, 3));
    EXPECT_TRUE(IsGrayscale(greys, 0));
    EXPECT_TRUE(IsGrayscale(nullptr, -1));
}

}  // namespace
}  // namespace neet
