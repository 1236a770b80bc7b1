#include "engine/image/resample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/point_access.h"
#include "tests/support/failing_new.h"
#include "tests/support/report_clock.h"

namespace neet {
namespace {

const TBpp32 kWhite{0xFFFFFFFFu};
const TBpp32 kBlack{0xFF000000u};

// Vertical stripes one pixel wide: even columns white, odd ones black.
CImage32 Stripes(int w, int h) {
    CImage32 img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.PixelSet(x, y, x % 2 ? kBlack : kWhite);
    return img;
}

bool IsStripeColour(TBpp32 p) { return p == kWhite || p == kBlack; }

TEST(Stretch32, MethodFallsBackToNearestForLargeEnlargements) {
    // The area average is kept up to (not including) twice the source size in
    // both directions; from there on every pixel is a copy of a source pixel.
    struct Case {
        int w, h;
        bool blended;
    } cases[] = {{150, 150, true}, {300, 300, false}, {200, 150, false}};
    const CImage32 src = Stripes(100, 100);
    for (const Case& c : cases) {
        CImage32 dst(c.w, c.h);
        ASSERT_TRUE(Stretch32(&dst, &src, 0, 0, c.w, c.h, StretchAreaAverage, nullptr));
        bool anyBlended = false;
        for (int x = 0; x < c.w; ++x) anyBlended |= !IsStripeColour(dst.PixelGet(x, 7));
        EXPECT_EQ(anyBlended, c.blended) << c.w << "x" << c.h;
    }
    // Nearest at a third: destination pixel X shows source pixel X × step,
    // the step being a third truncated to 16.16 and no half-pixel offset.
    CImage32 big(300, 300);
    ASSERT_TRUE(Stretch32(&big, &src, 0, 0, 300, 300, StretchAreaAverage, nullptr));
    for (int x = 0; x < 300; ++x) ASSERT_EQ(big.PixelGet(x, 100), src.PixelGet((x * 21845) >> 16, 33)) << x;
}

TEST(Stretch32, AreaAverageWeighsFootprintByCoverageAndAlpha) {
    // 100 -> 150: destination pixel 1 covers the last third of white column 0
    // and the first third of black column 1 equally.
    const CImage32 src = Stripes(100, 100);
    CImage32 dst(150, 150);
    ASSERT_TRUE(Stretch32(&dst, &src, 0, 0, 150, 150, StretchAreaAverage, nullptr));
    EXPECT_EQ(dst.PixelGet(0, 0), kWhite);
    const TBpp32 mid = dst.PixelGet(1, 0);
    EXPECT_EQ(mid.a, 255);
    EXPECT_NEAR(mid.r, 127, 1);

    // 2:1 with exact steps: each pixel is the alpha-weighted mean of 2 x 2.
    CImage32 quad(4, 2);
    quad.Fill(TBpp32(0));
    quad.PixelSet(0, 0, TBpp32(0xFFFF0000u));  // opaque red
    quad.PixelSet(1, 1, TBpp32(0x550000FFu));  // faint blue
    quad.PixelSet(2, 0, TBpp32(0x00FFFFFFu));  // transparent white counts as nothing
    CImage32 half(2, 1);
    ASSERT_TRUE(Stretch32(&half, &quad, 0, 0, 2, 1, StretchAreaAverage, nullptr));
    const TBpp32 p = half.PixelGet(0, 0);
    EXPECT_EQ(p.a, (255 + 0x55) / 4);
    EXPECT_EQ(p.r, 255 * 255 / (255 + 0x55));
    EXPECT_EQ(p.b, 255 * 0x55 / (255 + 0x55));
    EXPECT_EQ(half.PixelGet(1, 0).value, 0u);
}

TEST(CoveredPixel32, FootprintBeyondTheSourceLowersAlphaOnly) {
    // Destination pixel 1 at two source pixels per step covers columns 2 and
    // 3 of a 3-pixel row: the missing column counts as transparent.
    CImage32 src(3, 1);
    src.Fill(TBpp32(0xFF204080u));
    const TBpp32 p = CoveredPixel32(&src, 2 << 16, 1 << 16, 1, 0);
    EXPECT_EQ(p.value & 0xFFFFFF, 0x204080u);
    EXPECT_EQ(p.a, 127);
    EXPECT_EQ(CoveredPixel32(&src, 2 << 16, 1 << 16, 0, 0).value, 0xFF204080u);
}

TEST(Stretch32, NothingIsDrawnOutsideOrForUnknownMethods) {
    const CImage32 src = Stripes(10, 10);
    struct Case {
        int x, y, w, h;
        int type;
    } cases[] = {{20, 0, 5, 5, 1}, {-9, 0, 5, 5, 1}, {0, 0, 8, 8, 4}, {0, 0, 0, 8, 1}};
    for (const Case& c : cases) {
        CImage32 dst(8, 8);
        dst.Fill(TBpp32(0x12345678u));
        EXPECT_TRUE(Stretch32(&dst, &src, c.x, c.y, c.w, c.h, static_cast<TStretchType>(c.type), nullptr));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(dst.PixelGet(x, y).value, 0x12345678u) << c.x << "," << c.type;
    }
}

TEST(Stretch32, PartialRectangleComputesOnlyItsPixels) {
    const CImage32 src = Stripes(100, 100);
    CImage32 whole(150, 150), part(150, 150);
    part.Fill(TBpp32(0));
    ASSERT_TRUE(Stretch32(&whole, &src, 0, 0, 150, 150, StretchBilinear, nullptr));
    ASSERT_TRUE(Stretch32(&part, &src, 40, 50, 20, 10, StretchBilinear, nullptr));
    EXPECT_EQ(part.PixelGet(45, 55), whole.PixelGet(45, 55));
    EXPECT_EQ(part.PixelGet(39, 55).value, 0u);
    EXPECT_EQ(part.PixelGet(45, 60).value, 0u);
}

TEST(PixelGetAA, FadesOutOverTheLastHalfPixel) {
    CImage32 row(4, 1);
    row.Fill(TBpp32(0xFF336699u));
    TBpp32 out;
    ASSERT_TRUE(PixelGetAA(&row, -32768, 0, out));  // ix = -1, f = 128
    EXPECT_EQ(out.value & 0xFFFFFF, 0x336699u);
    EXPECT_EQ(out.a, 128);
    EXPECT_FALSE(PixelGetAA(&row, 4 << 16, 0, out));
    EXPECT_EQ(out.value, 0u);
    ASSERT_TRUE(PixelGetAA(&row, 1 << 16, 0, out));  // on a pixel of an opaque row
    EXPECT_EQ(out.value & 0xFFFFFF, 0x336699u);
}

TEST(Samplers, WeighExactlyAsSpecified) {
    // Hand-computed from the weight formulas; rounding forms and weights that
    // are off by one show here.
    Tile8 ring;  // one row: 200, 0, 0, 100
    ASSERT_TRUE(ring.Resize(4, 1));
    ring.TileAlloc(0, 0)->PixelSet(0, 0, TBpp8(200));
    ring.TileAlloc(0, 0)->PixelSet(3, 0, TBpp8(100));
    CImage32 blackRed(2, 1);
    blackRed.PixelSet(0, 0, TBpp32(0xFF000000u));
    blackRed.PixelSet(1, 0, TBpp32(0xFFFF0000u));
    CImage32 blueClear(2, 1);
    blueClear.PixelSet(0, 0, TBpp32(0xFF0000FFu));
    blueClear.PixelSet(1, 0, TBpp32(0x00FF0000u));
    Tile64 deep;  // opaque red beside transparent black
    ASSERT_TRUE(deep.Resize(2, 1));
    deep.TileAlloc(0, 0)->PixelSet(0, 0, TBpp64(0xFFFFFFFF00000000ull));

    const auto aa8 = [&](int fx) {
        TBpp8 out;
        PixelGetAA(&ring, fx, 0, out);
        return uint64_t{out.value};
    };
    const auto loop8 = [&](int fx) {
        TBpp8 out;
        PixelGetAALoop(&ring, fx, 0, out);
        return uint64_t{out.value};
    };
    const auto aa32 = [](const CImage32& img, int fx) {
        TBpp32 out;
        PixelGetAA(&img, fx, 0, out);
        return uint64_t{out.value};
    };
    const TBpp32 opaqueDark(0xFFC80000u), clearRed(0x00FF0000u);
    struct Case {
        const char* what;
        uint64_t got, expected;
    } cases[] = {
        // f = 128: weights 127 and 128; the pixel left of the image reads 0.
        {"bilinear before the left edge", aa8(-32768), 128 * 200 / 255},
        {"wrapping bilinear reads the last column", loop8(-32768), (127 * 100 + 128 * 200) / 255},
        {"wrapping bilinear past the right edge", loop8((3 << 16) + 0x8000), (127 * 100 + 128 * 200) / 255},
        // f = 64: (256 - 64) * 255 >> 8 = 191 and (64 + 1) * 255 >> 8 = 64.
        {"bilinear weights sum to 255", aa32(blackRed, 0x4000), 0xFF400000u},
        {"bilinear weighs colour by alpha", aa32(blueClear, 0x4000), 0xBF0000FFu},
        // t = 0.5: weights -0.09375, 0.59375, 0.59375, -0.09375; 127.5 + 0.45
        // is cut to 127.
        {"cubic of a step", CBicubicFloat::Get4(TBpp8(0), TBpp8(0), TBpp8(255), TBpp8(255), 0.5f).value, 127},
        // Alpha 127.95 -> 127; red 25500 / 127 = 200: the transparent red
        // does not tint the result.
        {"cubic weighs colour by alpha",
         CBicubicFloat::Get4(opaqueDark, opaqueDark, clearRed, clearRed, 0.5f).value, 0x7FC80000u},
        // 2:1 across; the row ending on a pixel edge weighs nothing. The 16-bit
        // alpha through div255(65535 * 255) = 65534: 65534 * 255 / 510.
        {"16-bit area average", CoveredPixel64(&deep, 2 << 16, 1 << 16, 0, 0).value,
         (uint64_t{32767} << 48) | (uint64_t{65535} << 32)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST(CBicubicFloat, NeverOvershootsItsFourSamples) {
    const std::vector<std::vector<int>> sampleSets = {
        {0, 0, 255, 255}, {255, 0, 255, 0}, {0, 255, 255, 0}, {10, 200, 30, 250}, {255, 255, 0, 0}};
    for (const auto& s : sampleSets) {
        const int lo = *std::min_element(s.begin(), s.end());
        const int hi = *std::max_element(s.begin(), s.end());
        for (int f = 0; f <= 255; f += 5) {
            const float t = f / 255.0f;
            const TBpp8 v = CBicubicFloat::Get4(TBpp8(s[0]), TBpp8(s[1]), TBpp8(s[2]), TBpp8(s[3]), t);
            EXPECT_GE(v.value, lo);
            EXPECT_LE(v.value, hi);
            // Colour: the same values in red, half-transparent in alpha.
            TBpp32 p[4];
            for (int i = 0; i < 4; ++i) p[i] = Bpp32(static_cast<uint8_t>(s[i] / 2 + 100), s[i], 0, 0);
            const TBpp32 c = CBicubicFloat::Get4(p[0], p[1], p[2], p[3], t);
            EXPECT_GE(c.r, lo);
            EXPECT_LE(c.r, hi);
            EXPECT_GE(c.a, lo / 2 + 100);
            EXPECT_LE(c.a, hi / 2 + 100);
            TBpp64 q[4];
            for (int i = 0; i < 4; ++i) q[i] = Bpp64(65535, static_cast<uint16_t>(s[i] * 257), 0, 0);
            const TBpp64 d = CBicubicFloat::Get4(q[0], q[1], q[2], q[3], t);
            EXPECT_GE(d.r, lo * 257);
            EXPECT_LE(d.r, hi * 257);
            EXPECT_EQ(d.a, 65535);
        }
    }
    const TBpp32 same(0x80112233u);
    EXPECT_EQ(CBicubicFloat::Get4(same, same, same, same, 0.3f), same);
}

TEST(PixelGetBC, KeepsOpaqueImagesOpaqueAndWeighsColourByAlpha) {
    CImage32 opaque = Stripes(8, 8);
    TBpp32 out;
    ASSERT_TRUE(PixelGetBC(&opaque, (3 << 16) + 0x8000, 3 << 16, out, false));
    EXPECT_EQ(out.a, 255);
    EXPECT_NEAR(out.r, 127, 2);

    // A transparent red pixel beside opaque blue ones: its colour must not
    // show, however close the sample.
    CImage32 mixed(8, 8);
    mixed.Fill(TBpp32(0xFF0000FFu));
    mixed.PixelSet(4, 4, TBpp32(0x00FF0000u));
    ASSERT_TRUE(PixelGetBC(&mixed, (4 << 16) + 0x4000, (4 << 16) + 0x4000, out, false));
    EXPECT_EQ(out.r, 0);
    EXPECT_EQ(out.b, 255);
    EXPECT_LT(out.a, 255);
}

TEST(PixelGetBL, WholePositionReadsThePixelUpAndLeft) {
    CImage8 img(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) img.PixelSet(x, y, TBpp8(static_cast<uint8_t>(10 * x + 50 * y)));
    TBpp8 out;
    ASSERT_TRUE(PixelGetBL(&img, 2 << 16, 3 << 16, out, nullptr, false));
    EXPECT_EQ(out.value, img.PixelGet(1, 2).value);
    // With wrap-around, position 0 reads the far corner.
    ASSERT_TRUE(PixelGetBL(&img, 0, 0, out, nullptr, true));
    EXPECT_EQ(out.value, img.PixelGet(3, 3).value);
}

TEST(Stretch1to8, SetBitsBecomeCoverage) {
    Tile1 bits;
    ASSERT_TRUE(bits.Resize(4, 4));
    bits.TileAlloc(0, 0)->PixelSet(0, 0, TBpp1(1));
    bits.TileAlloc(0, 0)->PixelSet(1, 1, TBpp1(1));
    CImage8 half(2, 2);
    ASSERT_TRUE(Stretch1to8(&half, &bits, 0, 0, 2, 2, StretchAreaAverage, nullptr));
    EXPECT_EQ(half.PixelGet(0, 0).value, 127);  // 255 × 510 / 1020
    EXPECT_EQ(half.PixelGet(1, 0).value, 0);
    CImage8 same(4, 4);
    ASSERT_TRUE(Stretch1to8(&same, &bits, 0, 0, 4, 4, StretchNearest, nullptr));
    EXPECT_EQ(same.PixelGet(1, 1).value, 255);
    EXPECT_EQ(same.PixelGet(2, 1).value, 0);
}

TEST(Stretch8, SourcesWiderThan32768PixelsStepWithoutOverflow) {
    // Destination column X samples source position X × step; with a step of
    // 4 pixels that product passes 2^31 beyond column 8191.
    Tile8 src;
    ASSERT_TRUE(src.Resize(40000, 1));
    for (int c = 0; c < src.Cols(); ++c) src.TileAlloc(c, 0)->Fill(TBpp8(static_cast<uint8_t>(c)));
    CImage8 dst(10000, 1);
    ASSERT_TRUE(Stretch8(&dst, &src, 0, 0, 10000, 1, StretchAreaAverage, nullptr));
    for (int X : {0, 8191, 8192, 9000, 9999}) {
        EXPECT_EQ(dst.PixelGet(X, 0).value, ((4 * X) / 128) & 255) << X;
    }
}

TEST(Stretch32Tile, ThreadedAreaAverageMatchesTheSerialStretch) {
    Tile32 src;
    ASSERT_TRUE(src.Resize(700, 500));
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 700; ++x)
            if ((x / 7 + y / 5) % 3)
                src.TileAlloc(x >> neet::kTileShift, y >> neet::kTileShift)
                    ->PixelSet(x & neet::kTileMask, y & neet::kTileMask, TBpp32(0xFF000000u | (x * 977 + y * 13)));
    Tile32 tiled;
    ASSERT_TRUE(tiled.Resize(300, 260));
    ASSERT_TRUE(Stretch32Tile(&tiled, &src, 0, 0, 300, 260, StretchAreaAverage, nullptr));
    CImage32 serial(300, 260);
    ASSERT_TRUE(Stretch32(&serial, &src, 0, 0, 300, 260, StretchAreaAverage, nullptr));
    for (int y = 0; y < 260; ++y)
        for (int x = 0; x < 300; ++x) ASSERT_EQ(tiled.PixelGet(x, y), serial.PixelGet(x, y)) << x << "," << y;
    // Every tile under the rectangle is allocated, flat or not.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NE(tiled.Tile(c, r), nullptr);
}

TEST(Stretch32, TiledDestinationKeepsFlatTilesOfTheSameColour) {
    Tile32 src, dst;
    ASSERT_TRUE(src.Resize(300, 300));
    ASSERT_TRUE(dst.Resize(200, 200));
    ASSERT_TRUE(Stretch32(&dst, &src, 0, 0, 200, 200, StretchBicubic, nullptr));
    EXPECT_EQ(dst.Tile(0, 0), nullptr);  // all 0 onto flat 0: nothing allocated
    src.TileAlloc(0, 0)->Fill(kWhite);
    ASSERT_TRUE(Stretch32(&dst, &src, 0, 0, 200, 200, StretchNearest, nullptr));
    EXPECT_NE(dst.Tile(0, 0), nullptr);
    EXPECT_EQ(dst.Tile(1, 1), nullptr);
}

// A missing image or a source without pixels is a failure, not an empty
// stretch: nothing is drawn and the answer is false. A rectangle that misses
// the destination stays a success that draws nothing.
TEST(Stretch, RefusesAMissingImageOrASourceWithoutPixels) {
    Tile32 src32, empty32, dst32;
    ASSERT_TRUE(src32.Resize(40, 30));
    src32.TileAlloc(0, 0)->Fill(kWhite);
    ASSERT_TRUE(dst32.Resize(20, 20));
    Tile8 src8, empty8, dst8;
    ASSERT_TRUE(src8.Resize(40, 30));
    ASSERT_TRUE(dst8.Resize(20, 20));
    Tile1 src1, empty1, dst1;
    ASSERT_TRUE(src1.Resize(40, 30));
    ASSERT_TRUE(dst1.Resize(20, 20));
    CImage32 linear(20, 20);
    linear.Fill(kBlack);
    const auto a = StretchAreaAverage;
    struct Case {
        const char* what;
        std::function<bool()> run;
        bool want;
    } const cases[] = {
        {"32 no destination", [&] { return Stretch32(static_cast<Tile32*>(nullptr), &src32, 0, 0, 9, 9, a, nullptr); },
         false},
        {"32 no source",
         [&] { return Stretch32(&linear, static_cast<const Tile32*>(nullptr), 0, 0, 9, 9, a, nullptr); }, false},
        {"32 empty source", [&] { return Stretch32(&linear, &empty32, 0, 0, 20, 20, StretchNearest, nullptr); }, false},
        {"32 tiled empty source", [&] { return Stretch32Tile(&dst32, &empty32, 0, 0, 20, 20, a, nullptr); }, false},
        {"32 tiled no source", [&] { return Stretch32Tile(&dst32, nullptr, 0, 0, 20, 20, a, nullptr); }, false},
        {"8 empty source", [&] { return Stretch8(&dst8, &empty8, 0, 0, 20, 20, a, nullptr); }, false},
        {"8 tiled no destination", [&] { return Stretch8Tile(nullptr, &src8, 0, 0, 20, 20, a, nullptr); }, false},
        {"1 to 8 empty source",
         [&] { return Stretch1to8(static_cast<CImage8*>(nullptr), &empty1, 0, 0, 9, 9, a, nullptr); }, false},
        {"1 empty source", [&] { return Stretch1(&dst1, &empty1, 0, 0, 20, 20, nullptr); }, false},
        {"32 rectangle outside", [&] { return Stretch32(&linear, &src32, 30, 0, 5, 5, a, nullptr); }, true},
        {"32 unknown method",
         [&] { return Stretch32(&linear, &src32, 0, 0, 20, 20, static_cast<TStretchType>(7), nullptr); }, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.run(), c.want) << c.what;
        EXPECT_EQ(linear.PixelGet(5, 5), kBlack) << c.what;
        EXPECT_EQ(dst32.Tile(0, 0), nullptr) << c.what;
        EXPECT_EQ(dst8.Tile(0, 0), nullptr) << c.what;
        EXPECT_EQ(dst1.Tile(0, 0), nullptr) << c.what;
    }
    TBpp8 out8(9);
    EXPECT_FALSE(PixelGetBL(nullptr, 0, 0, out8, nullptr, false));
    EXPECT_EQ(out8.value, 0);
    TBpp32 out32(9u);
    EXPECT_FALSE(PixelGetBC(static_cast<const CImage32*>(nullptr), 0, 0, out32, false));
    EXPECT_EQ(out32.value, 0u);
}

// The area average copies the source rows under a destination row into a
// window; when that copy cannot be allocated it reads the image itself, with
// the same result. The threaded form cannot make its job list and says so.
TEST(Stretch, AreaAverageWithoutStorageReadsTheImageOrFails) {
    Tile32 src;
    ASSERT_TRUE(src.Resize(300, 200));
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            if ((x / 5 + y / 3) % 4) PointSet(&src, x, y, TBpp32(0xFF000000u | (x * 977 + y * 13)));
    CImage32 windowed(130, 90), direct(130, 90);
    ASSERT_TRUE(Stretch32(&windowed, &src, 0, 0, 130, 90, StretchAreaAverage, nullptr));
    bool ok, tiledOk;
    Tile32 tiled;
    ASSERT_TRUE(tiled.Resize(130, 90));
    tiled.TileAllocPosRect(0, 0, 130, 90);  // so that only the job list is left to allocate
    {
        kvtest::CFailingNew failing;
        ok = Stretch32(&direct, &src, 0, 0, 130, 90, StretchAreaAverage, nullptr);
        tiledOk = Stretch32Tile(&tiled, &src, 0, 0, 130, 90, StretchAreaAverage, nullptr);
    }
    EXPECT_TRUE(ok);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 130; ++x) ASSERT_EQ(direct.PixelGet(x, y), windowed.PixelGet(x, y)) << x << "," << y;
    EXPECT_FALSE(tiledOk);
}

bool CancelAtOnce(CCallbackInfo) { return false; }

// A threaded area average that its callback cancels has not drawn every tile,
// and says so.
TEST(Stretch32Tile, CancelledRunReportsFailure) {
    Tile32 src, dst;
    ASSERT_TRUE(src.Resize(3000, 1000));
    ASSERT_TRUE(dst.Resize(2000, 700));  // far more tiles than one batch of workers
    kvtest::EveryReportPasses clock;     // the first report gets through and cancels
    EXPECT_FALSE(Stretch32Tile(&dst, &src, 0, 0, 2000, 700, StretchAreaAverage, &CancelAtOnce));
    EXPECT_TRUE(Stretch32Tile(&dst, &src, 0, 0, 2000, 700, StretchAreaAverage, nullptr));
}

}  // namespace
}  // namespace neet
