/*
 * Checks the paint mixer's arithmetic: Initialize32 and Initialize8 keep the brush colour in paint
 * and start R, G, B a fraction of the way towards the canvas colour, scaled by the canvas alpha.
 * Mix32 and Mix8 then drift the paint towards four samples by mixability times coverage, and
 * refill pulls it back towards paint. Color32 and Color8 turn the doubles back into pixels. Every
 * expectation is traced by hand from these rules with a tolerance of 1e-9.
 */
#include "engine/brush/water_color.h"

#include <gtest/gtest.h>

namespace neet {
namespace {

// Mixability percent times 0.2, so 100 gives the drift 0.2 that full coverage produces in the
// expectations below.
constexpr double kMix100 = 100 / 100.0 * 0.2;     // mixability 100
// Refill percent times 0.15, so 30 gives 0.045 per mix.
constexpr double kRefill30 = 30 / 100.0 * 0.15;   // colour refill 30

void ExpectPaint(const CWaterColor& w, double r, double g, double b) {
    EXPECT_NEAR(w.R, r, 1e-9);
    EXPECT_NEAR(w.G, g, 1e-9);
    EXPECT_NEAR(w.B, b, 1e-9);
}

TEST(CWaterColor, FirstDabStartsSeventyPercentTowardsAnOpaqueCanvas) {
    CWaterColor w;
    // Refill 30 gives the start factor 1 - 30 / 100.
    w.Initialize32(Bpp32(255, 0, 100, 200), Bpp32(255, 200, 0, 100), 0.7);
    EXPECT_EQ(w.paint.value, Bpp32(255, 200, 0, 100).value);
    // From the brush (200, 0, 100), 70% of the way to the opaque canvas (0, 100, 200) gives R 60,
    // G 70, B 170.
    ExpectPaint(w, 200 - 200 * 0.7, 100 * 0.7, 100 + 100 * 0.7);
    // Half coverage under the first dab moves it half as far.
    w.Initialize32(Bpp32(128, 0, 100, 200), Bpp32(255, 200, 0, 100), 0.7);
    // Canvas alpha 128 scales the factor to 0.7 × 128 / 255 ≈ 0.351.
    ExpectPaint(w, 200 - 200 * 0.7 * 128 / 255, 100 * 0.7 * 128 / 255, 100 + 100 * 0.7 * 128 / 255);
}

TEST(CWaterColor, ATransparentCanvasKeepsTheBrushColour) {
    CWaterColor w;
    w.Initialize32(TBpp32(0u), Bpp32(255, 10, 120, 250), 0.7);
    ExpectPaint(w, 10, 120, 250);
    const TBpp32 clear[4] = {TBpp32(0x00FF0000u), TBpp32(0x00FF0000u), TBpp32(0u), TBpp32(0x0000FF00u)};
    // Every sample has alpha 0, so coverage is 0 and there is no drift, while refill towards paint
    // leaves a paint that already equals it unchanged, even after 20 mixes.
    for (int i = 0; i < 20; ++i) w.Mix32(clear, kMix100, kRefill30);
    ExpectPaint(w, 10, 120, 250);
    EXPECT_EQ(w.Color32().value, Bpp32(255, 10, 120, 250).value);
}

TEST(CWaterColor, WithoutRefillThePaintDriftsByCoverageAndNeverReturns) {
    CWaterColor w;
    w.Initialize32(TBpp32(0u), Bpp32(255, 0, 0, 0), 1.0);
    // Two opaque red samples and two empty ones: coverage 0.5, the pick-up
    // colour the alpha-weighted mean (pure red).
    const TBpp32 half[4] = {Bpp32(255, 255, 0, 0), TBpp32(0u), Bpp32(255, 255, 0, 0), TBpp32(0x000000FFu)};
    double r = 0;
    for (int i = 0; i < 5; ++i) {
        w.Mix32(half, kMix100, 0.0);
        // Each mix closes 0.2 × 0.5 = 0.1 of the gap to red: R goes 25.5, then 48.45, and so on.
        r += (255 - r) * 0.2 * 0.5;
        ExpectPaint(w, r, 0, 0);
    }
    const TBpp32 white[4] = {Bpp32(255, 255, 255, 255), Bpp32(255, 255, 255, 255), Bpp32(255, 255, 255, 255),
                             Bpp32(255, 255, 255, 255)};
    const double before = w.R;
    w.Mix32(white, kMix100, 0.0);
    // With all four samples opaque the coverage is 1, so G moves from 0 to 51.
    EXPECT_NEAR(w.R, before + (255 - before) * 0.2, 1e-9) << "full coverage drifts by 0.2";
    EXPECT_NEAR(w.G, 255 * 0.2, 1e-9);
}

TEST(CWaterColor, RefillPullsBackTowardsTheBrushColour) {
    CWaterColor w;
    w.Initialize32(TBpp32(0u), Bpp32(255, 200, 100, 0), 1.0);
    const TBpp32 blue[4] = {Bpp32(255, 0, 0, 255), Bpp32(255, 0, 0, 255), Bpp32(255, 0, 0, 255),
                            Bpp32(255, 0, 0, 255)};
    w.Mix32(blue, kMix100, kRefill30);
    const double r = 200 - 200 * 0.2, b = 255 * 0.2;
    // The blue mix first gives (160, 80, 51); refill 0.045 towards (200, 100, 0) then gives 161.8,
    // 80.9 and 48.705.
    ExpectPaint(w, r + (200 - r) * kRefill30, 100 - 100 * 0.2 + 20 * kRefill30, b - b * kRefill30);
}

TEST(CWaterColor, Color32Truncates) {
    CWaterColor w;
    w.R = 254.9;
    w.G = 0.99;
    w.B = 128.5;
    // Each channel drops its fraction (254.9 to 254, 0.99 to 0, 128.5 to 128) and alpha is always
    // 255.
    EXPECT_EQ(w.Color32().value, Bpp32(255, 254, 0, 128).value);
    w.R = 300;
    w.G = -4;
    EXPECT_EQ(w.Color32().value, Bpp32(255, 255, 0, 128).value) << "out of range saturates";
}

TEST(CWaterColor, EightBitPaintIsADensity) {
    CWaterColor w;
    // Brush colour black: density 255; canvas average density 55 (bits 16..23).
    w.Initialize8(TBpp32(55u << 16), Bpp32(255, 0, 0, 0), 0.7);
    EXPECT_EQ(w.paint.r, 255);
    EXPECT_NEAR(w.R, 255 + (55 - 255) * 0.7, 1e-9);
    EXPECT_EQ(w.Color8(), 115);

    // Red brush: weighted grey 76, density 179.
    CWaterColor red;
    red.Initialize8(TBpp32(0u), Bpp32(255, 255, 0, 0), 1.0);
    EXPECT_EQ(red.paint.r, 179);
    EXPECT_EQ(red.R, 0.0);

    // The red bytes are 100, 200, 0 and 40. The other bytes of the fourth sample, and the empty
    // third sample, still count in the plain mean of 85.
    const TBpp32 s[4] = {TBpp32(100u << 16), TBpp32(200u << 16), TBpp32(0u), TBpp32((40u << 16) | 0xFF00FFFFu)};
    CWaterColor v = w;
    v.Mix8(s, 0.2, 0.0);
    EXPECT_NEAR(v.R, 115 + (85 - 115) * 0.2, 1e-9) << "the mean of the four red bytes";
    v = w;
    v.Mix8(s, 0.0, 0.5);
    // With mixability 0 only refill acts, going halfway from 115 to paint.r 255, which is 185.
    EXPECT_NEAR(v.R, 115 + (255 - 115) * 0.5, 1e-9);
}

}  // namespace
}  // namespace neet
