#include "engine/image/gradient.h"

#include <gtest/gtest.h>

#include "engine/base/thread.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "tests/support/report_clock.h"

namespace {

using neet::CGradParam;
using neet::CGradRamp;
using neet::CImage32;
using neet::CImage8;
using neet::NRECT;
using neet::TBpp32;
using neet::TBpp64;

constexpr TBpp32 kRed{0xFFFF0000u};
constexpr TBpp32 kBlue{0xFF0000FFu};

CGradParam Param(double sx, double sy, double ex, double ey, neet::TGradationType t, neet::TGradationWrap w) {
    CGradParam p;
    p.Set(sx, sy, ex, ey, t, w);
    return p;
}

TEST(GradRamp, LinearPositionsAndWraps) {
    // (0, 0) to (100, 0): the column step is 655, so x = 100 gives 255 and
    // x = 101 gives 258 before the wrap.
    struct Case {
        neet::TGradationWrap wrap;
        int x;
        int p;
    } const cases[] = {
        {neet::GRAD_WRAP_CLAMP, 0, 0},     {neet::GRAD_WRAP_CLAMP, 50, 127},
        {neet::GRAD_WRAP_CLAMP, 100, 255}, {neet::GRAD_WRAP_CLAMP, 101, 255},
        {neet::GRAD_WRAP_REPEAT, 101, 2},  {neet::GRAD_WRAP_MIRROR, 101, 253},
        {neet::GRAD_WRAP_CLAMP, -5, 0},    {neet::GRAD_WRAP_REPEAT, -1, 253},  // -3 & 255
        {neet::GRAD_WRAP_MIRROR, -1, 3},   {neet::GRAD_WRAP_MIRROR, 150, 128},  // 383 is on the way back
        // A wrap this program does not know clamps instead of passing
        // positions beyond the ramp on as opacities.
        {static_cast<neet::TGradationWrap>(7), 101, 255},
        {static_cast<neet::TGradationWrap>(7), -5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "wrap " << c.wrap << " x " << c.x);
        const CGradParam p = Param(0, 0, 100, 0, neet::GRAD_LINEAR, c.wrap);
        CGradRamp r;
        ASSERT_TRUE(r.Set(&p, 255, false));
        EXPECT_EQ(r.colStep, 655);
        EXPECT_EQ(r.rowStep, 0);
        EXPECT_EQ(r.offset, 0);
        EXPECT_EQ(r.Linear(c.x, 7), c.p);
    }
    // 64-bit images take the raw 16.16 value.
    const CGradParam p = Param(0, 0, 100, 0, neet::GRAD_LINEAR, neet::GRAD_WRAP_CLAMP);
    CGradRamp r;
    ASSERT_TRUE(r.Set(&p, 65535, false));
    EXPECT_EQ(r.Linear(50, 0), 50 * 655);
}

// A ramp shorter than a pixel far from the origin has a 16.16 offset beyond
// 32 bits; it must still turn from the first to the second colour between
// the two pixels around its start, in both drawing forms.
TEST(GradRamp, ShortRampFarFromTheOrigin) {
    struct Case {
        double sx, sy, ex, ey;
        int x, y;  // the last pixel before the turn; the next one along the ramp is past it
        int dx, dy;
    } const cases[] = {
        {20000.5, 0.5, 20001.0, 0.5, 20000, 0, 1, 0},  // offset -20000.5 * 2 * 65536
        {0.5, 30000.5, 0.5, 30000.75, 0, 30000, 0, 1},  // down a column, a quarter pixel long
        // Steps beyond 32 bits: a hundred-thousandth of a pixel, either way.
        {3.5, 10.5, 3.50001, 10.5, 3, 10, 1, 0},
        {3.5, 10.5, 3.49999, 10.5, 4, 10, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sx << "," << c.sy << " to " << c.ex << "," << c.ey);
        const CGradParam p = Param(c.sx, c.sy, c.ex, c.ey, neet::GRAD_LINEAR, neet::GRAD_WRAP_CLAMP);
        CGradRamp r;
        ASSERT_TRUE(r.Set(&p, 255, false));
        EXPECT_EQ(r.Linear(c.x, c.y), 0);
        EXPECT_EQ(r.Linear(c.x + c.dx, c.y + c.dy), 255);

        const int w = c.x + 3, h = c.y + 3;
        const NRECT rect(c.x - 1, c.y - 1, 3, 3);
        neet::Tile32 tiled;
        tiled.Resize(w, h);
        ASSERT_TRUE(neet::DrawGradTile(tiled, static_cast<neet::Tile8*>(nullptr), &rect, 0, 0, &p, kRed, kBlue,
                                       neet::GRAD_COLOR_MIX, nullptr));
        EXPECT_EQ(tiled.PixelGet(c.x, c.y), kRed);
        EXPECT_EQ(tiled.PixelGet(c.x + c.dx, c.y + c.dy), kBlue);
        if (int64_t{w} * h < 1000000) {
            CImage32 img(w, h);
            img.Fill(TBpp32(0));
            ASSERT_TRUE(neet::DrawGrad(img, static_cast<CImage8*>(nullptr), &rect, 0, 0, &p, kRed, kBlue,
                                       neet::GRAD_COLOR_MIX, nullptr));
            EXPECT_EQ(img.PixelGet(c.x, c.y), kRed);
            EXPECT_EQ(img.PixelGet(c.x + c.dx, c.y + c.dy), kBlue);
        }
    }
}

TEST(GradRamp, CircularPositions) {
    // Radius 100 about (0, 0); a pixel half way out.
    struct Case {
        neet::TGradationWrap wrap;
        int max;
        bool whole;
        int x;
        int p;
    } const cases[] = {
        // Clamp follows the squared distance: a quarter at half the radius.
        {neet::GRAD_WRAP_CLAMP, 255, false, 50, 63},
        {neet::GRAD_WRAP_CLAMP, 65535, true, 50, 16383},
        {neet::GRAD_WRAP_CLAMP, 255, true, 100, 255},
        {neet::GRAD_WRAP_CLAMP, 255, false, 150, 255},
        {neet::GRAD_WRAP_REPEAT, 255, false, 50, 127},
        {neet::GRAD_WRAP_REPEAT, 255, true, 150, 126},   // trunc(382.5) & 255
        {neet::GRAD_WRAP_MIRROR, 255, false, 150, 129},  // 255 - 126
        {neet::GRAD_WRAP_CLAMP, 255, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "wrap " << c.wrap << " max " << c.max << " x " << c.x);
        const CGradParam p = Param(0, 0, 100, 0, neet::GRAD_CIRCLE, c.wrap);
        CGradRamp r;
        ASSERT_TRUE(r.Set(&p, c.max, c.whole));
        EXPECT_EQ(r.Circle(c.x, 0), c.p);
    }
    // The tile form works from the start point truncated to whole pixels,
    // and a length under one pixel puts every pixel at the end.
    CGradParam p = Param(10.9, 0, 110.9, 0, neet::GRAD_CIRCLE, neet::GRAD_WRAP_CLAMP);
    CGradRamp whole, exact;
    whole.Set(&p, 255, true);
    exact.Set(&p, 255, false);
    EXPECT_EQ(whole.Circle(10, 0), 0);
    EXPECT_EQ(whole.Circle(60, 0), 63);
    EXPECT_EQ(exact.Circle(60, 0), 61);  // 49.1 pixels out
    p = Param(5, 5, 5.5, 5, neet::GRAD_CIRCLE, neet::GRAD_WRAP_CLAMP);
    ASSERT_TRUE(whole.Set(&p, 255, true));
    EXPECT_EQ(whole.Circle(5, 5), 255);
}

TEST(DrawGrad, StartEqualToEndDrawsNothing) {
    CGradParam p = Param(10, 10, 10, 10, neet::GRAD_LINEAR, neet::GRAD_WRAP_CLAMP);
    const NRECT r(0, 0, 50, 50);
    CImage32 img(50, 50);
    img.Fill(TBpp32(0));
    EXPECT_FALSE(neet::DrawGrad(img, static_cast<CImage8*>(nullptr), &r, 0, 0, &p, kRed, kBlue,
                                neet::GRAD_COLOR_MIX, nullptr));
    EXPECT_TRUE(img.IsNull());

    neet::Tile32 tiled;
    tiled.Resize(300, 300);
    EXPECT_FALSE(neet::DrawGradTile(tiled, static_cast<neet::Tile8*>(nullptr), &r, 0, 0, &p, kRed, kBlue,
                                    neet::GRAD_COLOR_MIX, nullptr));
    EXPECT_TRUE(tiled.AllocatedRect().IsNull());

    // A shape this program does not know is no error and changes nothing.
    p = Param(0, 0, 10, 10, static_cast<neet::TGradationType>(5), neet::GRAD_WRAP_CLAMP);
    EXPECT_TRUE(neet::DrawGradTile(tiled, static_cast<neet::Tile8*>(nullptr), &r, 0, 0, &p, kRed, kBlue,
                                   neet::GRAD_COLOR_MIX, nullptr));
    EXPECT_TRUE(tiled.AllocatedRect().IsNull());
}

TEST(DrawGrad, MixesAndFadesUnderTheMask) {
    const CGradParam p = Param(0, 0, 100, 0, neet::GRAD_LINEAR, neet::GRAD_WRAP_CLAMP);
    const NRECT r(0, 0, 120, 4);
    CImage8 mask(120, 4);
    mask.Fill(neet::TBpp8(255));
    mask.PixelSet(10, 1, neet::TBpp8(0));
    mask.PixelSet(11, 1, neet::TBpp8(128));

    // Mix: red at the start, blue from the end on, onto a transparent image.
    CImage32 mix(120, 4);
    mix.Fill(TBpp32(0));
    ASSERT_TRUE(neet::DrawGrad(mix, &mask, &r, 0, 0, &p, kRed, kBlue, neet::GRAD_COLOR_MIX, nullptr));
    EXPECT_EQ(mix.PixelGet(0, 0), kRed);
    EXPECT_EQ(mix.PixelGet(100, 0), kBlue);
    EXPECT_EQ(mix.PixelGet(119, 3), kBlue);
    EXPECT_EQ(mix.PixelGet(10, 1), TBpp32(0));  // mask 0 skips
    EXPECT_EQ(mix.PixelGet(11, 1).a, 128);      // mask 128 paints at half strength
    const TBpp32 mid = mix.PixelGet(50, 0);
    EXPECT_EQ(mid.a, 255);
    EXPECT_NEAR(mid.r, 128, 2);
    EXPECT_NEAR(mid.b, 127, 2);

    // Fade out: opaque at the start, nothing at the end (t = 0 paints nothing).
    CImage32 fade(120, 4);
    fade.Fill(TBpp32(0));
    ASSERT_TRUE(neet::DrawGrad(fade, &mask, &r, 0, 0, &p, kRed, kBlue, neet::GRAD_COLOR_FADE_OUT, nullptr));
    EXPECT_EQ(fade.PixelGet(0, 0), kRed);
    EXPECT_EQ(fade.PixelGet(100, 0), TBpp32(0));
    EXPECT_EQ(fade.PixelGet(10, 1), TBpp32(0));
    EXPECT_NEAR(fade.PixelGet(50, 2).a, 128, 2);

    // Fade in is the mirror image.
    CImage32 in(120, 4);
    in.Fill(TBpp32(0));
    ASSERT_TRUE(neet::DrawGrad(in, static_cast<CImage8*>(nullptr), &r, 0, 0, &p, kRed, kBlue,
                               neet::GRAD_COLOR_FADE_IN, nullptr));
    EXPECT_EQ(in.PixelGet(0, 0), TBpp32(0));
    EXPECT_EQ(in.PixelGet(100, 0), kRed);
}

TEST(DrawGradTile, MatchesTheLinearFormAndProtectsAlpha) {
    // A linear gradient drawn tile by tile gives the linear form's pixels.
    const CGradParam p = Param(20, 30, 250, 140, neet::GRAD_LINEAR, neet::GRAD_WRAP_MIRROR);
    const NRECT r(0, 0, 300, 200);
    CImage32 linear(300, 200);
    linear.Fill(TBpp32(0));
    neet::Tile32 tiled;
    tiled.Resize(300, 200);
    ASSERT_TRUE(neet::DrawGrad(linear, static_cast<CImage8*>(nullptr), &r, 0, 0, &p, kRed, kBlue,
                               neet::GRAD_COLOR_MIX, nullptr));
    ASSERT_TRUE(neet::DrawGradTile(tiled, static_cast<neet::Tile8*>(nullptr), &r, 0, 0, &p, kRed, kBlue,
                                   neet::GRAD_COLOR_MIX, nullptr));
    for (int y = 0; y < 200; y += 3)
        for (int x = 0; x < 300; ++x) ASSERT_EQ(tiled.PixelGet(x, y), linear.PixelGet(x, y)) << x << "," << y;

    // With protect alpha only the allocated part is visited, and transparent
    // pixels there keep alpha 0.
    neet::Tile32 layer;
    layer.Resize(600, 400);
    CImage32* t = layer.TileAlloc(1, 1);
    t->Fill(TBpp32(0));
    t->PixelSet(5, 5, TBpp32(0xFF00FF00u));
    CGradParam pa = p;
    pa.protectAlpha = true;
    const NRECT big(0, 0, 600, 400);
    ASSERT_TRUE(neet::DrawGradTile(layer, static_cast<neet::Tile8*>(nullptr), &big, 0, 0, &pa, kRed, kBlue,
                                   neet::GRAD_COLOR_MIX, nullptr));
    EXPECT_EQ(layer.AllocatedRect(), NRECT(128, 128, 128, 128));
    EXPECT_EQ(layer.PixelGet(128 + 6, 128 + 5).a, 0);
    const TBpp32 painted = layer.PixelGet(128 + 5, 128 + 5);
    EXPECT_EQ(painted.a, 255);
    EXPECT_NE(painted, TBpp32(0xFF00FF00u));
}

TEST(DrawGradTile, SixtyFourBitRampUsesTheFullRange) {
    const CGradParam p = Param(0, 0, 100, 0, neet::GRAD_CIRCLE, neet::GRAD_WRAP_CLAMP);
    neet::Tile64 img;
    img.Resize(200, 10);
    const NRECT r(0, 0, 200, 10);
    const TBpp64 first = neet::Bpp64(65535, 65535, 0, 0);
    ASSERT_TRUE(neet::DrawGradTile(img, static_cast<neet::Tile8*>(nullptr), &r, 0, 0, &p, first, first,
                                   neet::GRAD_COLOR_FADE_OUT, nullptr));
    // Fade out at position 16383 of 65535 leaves 49152 of the colour.
    EXPECT_NEAR(img.PixelGet(50, 0).a, 65535 - 16383, 1);
    EXPECT_EQ(img.PixelGet(0, 0), first);
    EXPECT_EQ(img.PixelGet(150, 0).a, 0);
}

bool Cancel(neet::CCallbackInfo) { return false; }

TEST(DrawGradTile, CancelledRunReportsFailure) {
    const CGradParam p = Param(0, 0, 500, 300, neet::GRAD_LINEAR, neet::GRAD_WRAP_CLAMP);
    const NRECT r(0, 0, 2000, 1000);  // far more tiles than one batch of workers
    neet::Tile32 tiled;
    tiled.Resize(2000, 1000);
    kvtest::EveryReportPasses clock;  // the first report gets through and cancels
    EXPECT_FALSE(neet::DrawGradTile(tiled, static_cast<neet::Tile8*>(nullptr), &r, 0, 0, &p, kRed, kBlue,
                                    neet::GRAD_COLOR_MIX, &Cancel));

    CImage32 img(50, 50);
    EXPECT_FALSE(neet::DrawGrad(img, static_cast<CImage8*>(nullptr), &r, 0, 0, &p, kRed, kBlue,
                                neet::GRAD_COLOR_MIX, &Cancel));
}

}  // namespace
