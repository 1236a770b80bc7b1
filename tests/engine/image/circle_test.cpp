/*
 * Exercises the engine's circle routines through GoogleTest: single circles on linear images, dabs
 * on tiled images of 1, 8, 16, 32 and 64 bits, threaded and automatic variants, masks, change
 * notes and disc averages. Small helpers build settings, flood images and list differing pixels.
 * FailingFadeAllocation and kvtest::CFailingNew make allocation fail for a scope, so refusal paths
 * can be checked. RaisedPixel restates the raising dab's pixel rule independently, and random
 * trials compare every canvas pixel against it. NSetMultiThread and the table seeded by
 * DitherTableUpdate are global state that some tests change.
 */
#include "engine/image/circle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/base/distance_table.h"
#include "engine/base/thread.h"
#include "engine/image/changed_rows.h"
#include "engine/image/dither_table.h"
#include "engine/image/fill.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/point_access.h"
#include "tests/support/failing_new.h"
#include "tests/support/image_test_support.h"

namespace neet {
namespace {

// Wraps kvtest::CircleInfo so each test states only colour and opacity, then sets just the flags
// it exercises.
template <class T>
CCircleInfo<T> Info(T color, TOpacity<T> opacity) {
    return kvtest::CircleInfo(color, opacity);
}

// Floods the whole image with v through a copy fill, giving destinations a known background before
// a dab.
template <class IMG>
void FillAll(IMG& img, typename IMG::PixelType v) {
    CFillInfo<typename IMG::PixelType> f;
    f.type = kFillCopy;
    f.color = v;
    img.Fill(&f, 0, 0, img.Width(), img.Height());
}

// Pixels of two tiled images that differ, as "x,y" strings (at most a few).
template <class IMG>
std::vector<std::string> Differences(const IMG& a, const IMG& b) {
    // Both loops stop after five differences, so a failing comparison prints a short list; a's
    // size bounds the reads of both images.
    std::vector<std::string> out;
    for (int y = 0; y < a.Height() && out.size() < 5; y++)
        for (int x = 0; x < a.Width() && out.size() < 5; x++)
            if (!(a.PixelGet(x, y) == b.PixelGet(x, y))) out.push_back(std::to_string(x) + "," + std::to_string(y));
    return out;
}

// Sets column x of the mask to v over its full height; a loop of these builds a ramp whose value
// equals its column.
void FillRectMask(Tile8& mask, int x, uint8_t v) {
    CFillInfo<TBpp8> f;
    f.type = kFillCopy;
    f.color = TBpp8(v);
    mask.Fill(&f, x, 0, 1, mask.Height());
}

// Makes the fade-table allocator fail while it lives.
struct FailingFadeAllocation {
    // Saves the hook in place at construction so the destructor can restore it, even when an
    // ASSERT ends the test early.
    void* (*saved)(size_t) = detail::gFadeTableAlloc;
    FailingFadeAllocation() {
        // The replacement returns nullptr for any size, which the circle code must treat as a
        // missing fade table.
        detail::gFadeTableAlloc = [](size_t) -> void* { return nullptr; };
    }
    ~FailingFadeAllocation() { detail::gFadeTableAlloc = saved; }
};

// ---- One circle ---------------------------------------------------------------

TEST(FillCircle, RadiusOutsideZeroTo2000AndMissedImagePaintNothing) {
    // Radii pass only in (0, 2000]: 2000 paints, while 2000.0001, 0, -3 and NaN do not. Centres
    // far enough off the 100×100 image miss it, but (-3, -3) with r 5 still reaches corner (0, 0),
    // about 4.24 away.
    struct Case {
        double x, y, r;
        bool painted;
    } cases[] = {
        {50, 50, 2000, true},  {50, 50, 2000.0001, false}, {50, 50, 0, false},   {50, 50, -3, false},
        {50, 50, NAN, false},  {-20, 50, 5, false},        {50, 120, 5, false},  {-3, -3, 5, true},
        {1e300, 5, 5, false},
    };
    // A fresh black image per case keeps one case's paint from hiding another's.
    for (const auto& c : cases) {
        CImage8 img(100, 100);
        img.Fill(TBpp8(0));
        const auto info = Info(TBpp8(255), 255);
        EXPECT_EQ(FillCircle(&info, &img, CCirclePos{c.x, c.y, c.r}), c.painted) << c.x << "," << c.r;
        // Scans all 10,000 pixels, so a call that returns false but still writes would be caught.
        bool any = false;
        for (int y = 0; y < 100; y++)
            for (int x = 0; x < 100; x++) any |= img.PixelGet(x, y).value != 0;
        EXPECT_EQ(any, c.painted) << c.x << "," << c.r;
    }
}

TEST(FillCircle, TinyRadiusHitsOneSubSampleOfOnePixel) {
    // Radius 0.3 at scale 5: only the grid point (trunc(5x), trunc(5y)) hits,
    // a coverage of 1 / 25 of 255.
    CImage8 img(20, 20);
    img.Fill(TBpp8(0));
    const auto info = Info(TBpp8(255), 255);
    ASSERT_TRUE(FillCircle(&info, &img, CCirclePos{10.5, 10.5, 0.3}));
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 20; x++) EXPECT_EQ(img.PixelGet(x, y).value, x == 10 && y == 10 ? 10 : 0) << x << "," << y;
}

TEST(FillCircle, EdgeCrossingASideWithoutCornersLeavesThePixel) {
    // The circle dips 1/32 into the top of pixel (10, 10) but holds none of
    // its corners; above radius 3 such pixels are not sampled at all.
    CImage8 img(30, 30);
    img.Fill(TBpp8(0));
    const auto info = Info(TBpp8(255), 255);
    // The bottom of the circle is at 6.53125 + 3.5 = 10.03125. Corner (10, 10) lies about 3.5046
    // from the centre, just outside the radius, and so does corner (11, 10).
    ASSERT_TRUE(FillCircle(&info, &img, CCirclePos{10.5, 6.53125, 3.5}));
    // Pixel (10, 9) has corner (10, 9) about 2.52 from the centre, so it gets partial coverage.
    // Row 7 lies well inside and is full.
    EXPECT_EQ(img.PixelGet(10, 10).value, 0);
    EXPECT_GT(img.PixelGet(10, 9).value, 0);
    EXPECT_EQ(img.PixelGet(10, 7).value, 255);
}

TEST(FillCircle, WithoutAntialiasEveryPaintedPixelIsFull) {
    CImage8 img(40, 40);
    img.Fill(TBpp8(0));
    auto info = Info(TBpp8(255), 255);
    // With antialias off a partly covered pixel is all or nothing, so only 0 and 255 may appear.
    info.antialias = false;
    ASSERT_TRUE(FillCircle(&info, &img, CCirclePos{20.3, 19.7, 7.4}));
    int painted = 0;
    for (int y = 0; y < 40; y++)
        for (int x = 0; x < 40; x++) {
            const int v = img.PixelGet(x, y).value;
            EXPECT_TRUE(v == 0 || v == 255) << x << "," << y << " " << v;
            painted += v == 255;
        }
    // The count is compared with π × 7.4² ≈ 172, within 12 pixels, since the rim may round either
    // way.
    EXPECT_NEAR(painted, M_PI * 7.4 * 7.4, 12);
}

TEST(FillCircle, SoftCircleFadesFromTheCentreAndVanishesBelowHalfAPixel) {
    CImage8 img(60, 60);
    img.Fill(TBpp8(0));
    auto info = Info(TBpp8(255), 255);
    info.fade = true;
    ASSERT_TRUE(FillCircle(&info, &img, CCirclePos{30, 30, 20}));
    // The centre keeps nearly full strength, and moving right along the row the fade may only fall
    // or hold.
    EXPECT_GE(img.PixelGet(30, 30).value, 250);
    int last = 256;
    for (int x = 30; x < 52; x++) {
        EXPECT_LE(img.PixelGet(x, 30).value, last) << x;
        last = img.PixelGet(x, 30).value;
    }
    // Pixel 52 starts 22 from the centre, beyond radius 20, so it stays untouched.
    EXPECT_EQ(img.PixelGet(52, 30).value, 0);

    CImage8 tiny(10, 10);
    tiny.Fill(TBpp8(0));
    // Below half a pixel, a soft circle still reports success but paints nothing.
    EXPECT_TRUE(FillCircle(&info, &tiny, CCirclePos{5, 5, 0.49}));
    for (int y = 0; y < 10; y++)
        for (int x = 0; x < 10; x++) EXPECT_EQ(tiny.PixelGet(x, y).value, 0);
}

TEST(FillCircle, OnTilesAFlatTileOfTheFillColourStaysFlat) {
    Tile32 img;
    ASSERT_TRUE(img.Resize(256, 256));
    const TBpp32 red(0xFFFF0000u);
    CFillInfo<TBpp32> f;
    f.type = kFillCopy;
    f.color = red;
    // Only the top-left 128×128 tile is filled. After Optimize, that tile is held as a flat colour
    // with no pixel buffer.
    img.Fill(&f, 0, 0, 128, 128);
    NRECT all(0, 0, 256, 256);
    img.Optimize(&all);
    // No tile is allocated at all, so all four tiles are flat.
    ASSERT_EQ(img.AllocatedTileCount(), 0);
    ASSERT_EQ(img.TileColor(0, 0), red);

    auto info = Info(red, 255);
    info.destAlpha = true;
    // The first circle spans 30..90 both ways, wholly inside the flat red tile. Painting red over
    // red must not expand it into pixels.
    ASSERT_TRUE(FillCircle(&info, &img, CCirclePos{60, 60, 30}));
    EXPECT_EQ(img.AllocatedTileCount(), 0);
    // The second circle straddles column 128 and so reaches tile (1, 0), the only tile that needs
    // a buffer.
    ASSERT_TRUE(FillCircle(&info, &img, CCirclePos{128, 60, 10}));
    EXPECT_EQ(img.AllocatedTileCount(), 1);  // only the transparent neighbour took paint
    EXPECT_EQ(img.PixelGet(130, 60), red);
}

TEST(FillCircle, DitherAtFullOpacityKeepsEdgeCoverage) {
    CImage8 img(40, 40);
    img.Fill(TBpp8(0));
    auto info = Info(TBpp8(255), 255);
    info.dither = true;
    ASSERT_TRUE(FillCircle(&info, &img, CCirclePos{20, 20, 8.3}));
    int partial = 0;
    for (int y = 0; y < 40; y++)
        for (int x = 0; x < 40; x++) {
            const int v = img.PixelGet(x, y).value;
            // Pixels whose centres lie within 7, more than a pixel inside radius 8.3, must be
            // full: dithering at opacity 255 leaves the interior untouched.
            if (std::hypot(x + 0.5 - 20, y + 0.5 - 20) < 7) {
                EXPECT_EQ(v, 255) << x << "," << y;
            }
            partial += v != 0 && v != 255;
        }
    // Some rim pixel keeps a value strictly between 0 and 255, so the edge is not reduced to all
    // or nothing.
    EXPECT_GT(partial, 0);
}

TEST(FillCircle, FastOneBitCircleOnATopEdgePaintsOneRow) {
    Tile1 img;
    ASSERT_TRUE(img.Resize(30, 30));
    auto info = Info(TBpp1(1), 255);
    // The centre y of 10.0 sits on a row boundary with radius 0.4. Exactly pixel (10, 10) must be
    // set, and none in row 9.
    ASSERT_TRUE(FillCircleFast(&info, &img, CCirclePos{10.5, 10.0, 0.4}));
    for (int y = 0; y < 30; y++)
        for (int x = 0; x < 30; x++) EXPECT_EQ(img.PixelGet(x, y).value, x == 10 && y == 10 ? 1 : 0) << x << "," << y;
    // Radius 2000.5 is over the 2000 limit, so the fast path refuses it as well.
    EXPECT_FALSE(FillCircleFast(&info, &img, CCirclePos{10, 10, 2000.5}));
}

TEST(FillCircle, SpanCircleOnLinear32BitImage) {
    CImage32 img(40, 40);
    img.Fill(TBpp32(0));
    // This overload takes centre, radius, colour, opacity and an antialias flag. Radius 0, and a
    // circle wholly left of the image, both fail.
    EXPECT_FALSE(FillCircle(&img, 20, 20, 0, TBpp32(0xFF0000FFu), 255, true));
    EXPECT_FALSE(FillCircle(&img, -20, 20, 5, TBpp32(0xFF0000FFu), 255, true));
    // Radius 1e12 covers the whole image and still reports success, so corner (0, 0) takes the
    // colour.
    EXPECT_TRUE(FillCircle(&img, 20, 20, 1e12, TBpp32(0xFF0000FFu), 255, false));
    EXPECT_EQ(img.PixelGet(0, 0).value, 0xFF0000FFu);
    img.Fill(TBpp32(0));
    ASSERT_TRUE(FillCircle(&img, 20, 20, 10, TBpp32(0xFF0000FFu), 255, true));
    EXPECT_EQ(img.PixelGet(20, 20).value, 0xFF0000FFu);
    // Pixels (20, 5) and (5, 20) lie about 14.5 from the centre, outside radius 10.
    EXPECT_EQ(img.PixelGet(20, 5).value, 0u);
    EXPECT_EQ(img.PixelGet(5, 20).value, 0u);
    const uint32_t edge = img.PixelGet(11, 25).a;  // the row's span starts at 11.34
    // A span starting at 11.34 covers about 0.66 of the pixel: 0.66 × 255 ≈ 168, inside the
    // 150..190 window.
    EXPECT_GT(edge, 150u);
    EXPECT_LT(edge, 190u);
}

TEST(FillCircle, SpanCircleMemberOfTheLinear32BitImage) {
    struct Case {
        double x, y, r;
        bool antialias, painted;
    } cases[] = {{20, 20, 10, true, true}, {13.3, 27.8, 6.6, false, true}, {-20, 20, 5, true, false}};
    for (const auto& c : cases) {
        // Both images start from the same translucent background and take the same colour at
        // opacity 200. Member and free functions must agree pixel for pixel, blending included.
        CImage32 member(40, 40), free(40, 40);
        member.Fill(TBpp32(0x40102030u));
        free.Fill(TBpp32(0x40102030u));
        EXPECT_EQ(member.FillCircle(c.x, c.y, c.r, TBpp32(0xC0FF8000u), 200, c.antialias), c.painted);
        // The free call's result goes unchecked; only its pixels serve as the reference.
        FillCircle(&free, c.x, c.y, c.r, TBpp32(0xC0FF8000u), 200, c.antialias);
        for (int y = 0; y < 40; y++)
            for (int x = 0; x < 40; x++)
                ASSERT_EQ(member.PixelGet(x, y).value, free.PixelGet(x, y).value) << x << "," << y;
    }
}

TEST(FillCircle, SoftCircleWithoutItsTableIsRefused) {
    // Lives to the end of the scope, so both calls below see the failing allocator.
    FailingFadeAllocation failing;
    CImage8 img(40, 40);
    img.Fill(TBpp8(0));
    auto info = Info(TBpp8(255), 255);
    info.fade = true;
    EXPECT_FALSE(FillCircle(&info, &img, CCirclePos{20, 20, 10}));
    // The refused soft circle leaves the centre untouched.
    EXPECT_EQ(img.PixelGet(20, 20).value, 0);
    info.fade = false;  // hard circles need no table
    EXPECT_TRUE(FillCircle(&info, &img, CCirclePos{20, 20, 10}));
    EXPECT_EQ(img.PixelGet(20, 20).value, 255);
}

// ---- Dabs on tiles --------------------------------------------------------------

TEST(Dab, HardDabCoversItsAreaWithFullInteriorAndNothingOutside) {
    // The radii cover the sub-pixel case, the boundary at 3 and a large dab; each gets a blank
    // canvas.
    const double radii[] = {0.3, 1.7, 3.0, 10.4, 57.25};
    for (double r : radii) {
        Tile16 img;
        ASSERT_TRUE(img.Resize(300, 300));
        const auto info = Info(TBpp16(65535), 65535);
        // The centre is off the pixel grid, so coverage varies around the rim.
        const double cx = 130.3, cy = 127.6;
        ASSERT_TRUE(FillCircleTile(&info, &img, CCirclePos{cx, cy, r}, nullptr, 0, 0));
        double area = 0;
        for (int y = 0; y < 300; y++)
            for (int x = 0; x < 300; x++) {
                const int v = img.PixelGet(x, y).value;
                area += v / 65535.0;
                // far is the distance from the centre to a square of half-side 0.71 around the
                // pixel centre, slightly larger than the pixel. Pixels more than r + 0.3 away must
                // stay 0.
                const double far = std::hypot(std::max(std::fabs(x + 0.5 - cx) - 0.71, 0.0),
                                              std::max(std::fabs(y + 0.5 - cy) - 0.71, 0.0));
                if (far > r + 0.3) {
                    EXPECT_EQ(v, 0) << r << " at " << x << "," << y;
                }
                // For r above 3, pixels more than 2 inside the rim must be full. Smaller dabs are
                // checked only through their area.
                if (r > 3 && std::hypot(x + 0.5 - cx, y + 0.5 - cy) < r - 2) {
                    EXPECT_EQ(v, 65535) << r << " at " << x << "," << y;
                }
            }
        // The summed coverage must match πr² within 15% plus one pixel: for r 0.3 that is 0.28 ±
        // 1.04, for r 57.25 about 10297 ± 1545.
        EXPECT_NEAR(area, M_PI * r * r, 0.15 * M_PI * r * r + 1) << r;
    }
}

// The banded dab lists its bands for the workers; without room for that list
// it reports failure before it creates a tile or paints a pixel.
TEST(Dab, ThreadedDabWithoutItsBandListFailsBeforePainting) {
    Tile16 img;
    ASSERT_TRUE(img.Resize(300, 300));
    const auto info = Info(TBpp16(65535), 65535);
    bool painted;
    {
        // Scoped so that only this call runs while allocation through new fails.
        kvtest::CFailingNew failing;
        painted = FillCircle_MT(&info, &img, CCirclePos{150, 150, 120}, nullptr, 0, 0);
    }
    EXPECT_FALSE(painted);
    // No tile was created, so the failure came before any painting.
    EXPECT_EQ(img.AllocatedTileCount(), 0);
    // With allocation normal again, the same call succeeds and fills the centre.
    EXPECT_TRUE(FillCircle_MT(&info, &img, CCirclePos{150, 150, 120}, nullptr, 0, 0));
    EXPECT_EQ(img.PixelGet(150, 150).value, 65535);
}

TEST(Dab, TinyDabOnDensityTilesGetsOneTwentyFifthOfFullStrength) {
    Tile16 img;
    ASSERT_TRUE(img.Resize(20, 20));
    const auto info = Info(TBpp16(65535), 65535);
    // Same geometry as the 8-bit tiny circle: a coverage of 10 of 255.
    ASSERT_TRUE(FillCircleTile(&info, &img, CCirclePos{10.5, 10.5, 0.3}, nullptr, 0, 0));
    EXPECT_EQ(img.PixelGet(10, 10).value, 2569);  // 65535 × 10 / 255, rounded down once more
    // The neighbour holds no hitting sub-sample.
    EXPECT_EQ(img.PixelGet(11, 10).value, 0);
}

TEST(Dab, SoftDabOfRadius2000FallsSteadilyWithoutOverflow) {
    Tile16 img;
    // Width 4100 fits the dab at x 2050, radius 2000, with 50 to spare on each side.
    ASSERT_TRUE(img.Resize(4100, 200));
    auto info = Info(TBpp16(65535), 65535);
    info.fade = true;
    // At 2000, the largest radius accepted, the fade must not wrap and must only fall outward.
    ASSERT_TRUE(FillCircle_Auto(&info, &img, CCirclePos{2050, 100, 2000}, nullptr, 0, 0));
    EXPECT_GE(img.PixelGet(2050, 100).value, 65000);
    int last = 65536;
    for (int x = 2050; x < 4049; x++) {
        const int v = img.PixelGet(x, 100).value;
        ASSERT_LE(v, last) << x;
        last = v;
    }
    EXPECT_GT(img.PixelGet(2050 + 1000, 100).value, 0);  // half way is still painted
    // Ten pixels inside the rim the value is already small.
    EXPECT_LT(img.PixelGet(4040, 100).value, 200);
}

TEST(Dab, MaskScalesStrengthAndMissingOrOutsideMaskActsAsItsValue) {
    Tile8 img, mask;
    ASSERT_TRUE(img.Resize(384, 100));
    ASSERT_TRUE(mask.Resize(384, 128));
    // Mask: 0 on x 0..63, 128 on 64..127, 255 on 128..255, and a flat tile
    // of 90 from x 256 on (never allocated).
    CFillInfo<TBpp8> f;
    f.type = kFillCopy;
    f.color = TBpp8(128);
    mask.Fill(&f, 64, 0, 64, 128);
    f.color = TBpp8(255);
    mask.Fill(&f, 128, 0, 128, 128);
    f.color = TBpp8(90);
    mask.Fill(&f, 256, 0, 128, 128);
    NRECT all(0, 0, 384, 128);
    mask.Optimize(&all);
    // Tile (2, 0) covers x 256..383. Being flat, it has no buffer but reports 90.
    ASSERT_EQ(mask.Tile(2, 0), nullptr);
    ASSERT_EQ(mask.TileColor(2, 0).value, 90);

    const auto info = Info(TBpp8(255), 255);
    // Each radius-12 dab sits inside one mask region, so its full centre pixel shows that region's
    // value as the strength.
    for (double x : {30.0, 96.0, 190.0, 280.0})
        ASSERT_TRUE(FillCircleTile(&info, &img, CCirclePos{x, 50, 12}, &mask, 0, 0));
    // A mask of 0 gives nothing, 128 gives half, 255 gives full, and the unallocated flat tile
    // acts as 90.
    EXPECT_EQ(img.PixelGet(30, 50).value, 0);
    EXPECT_EQ(img.PixelGet(96, 50).value, 128);
    EXPECT_EQ(img.PixelGet(190, 50).value, 255);
    EXPECT_EQ(img.PixelGet(280, 50).value, 90);

    // A ramp across the mask is followed pixel by pixel, across a mask tile
    // boundary too (the dab is offset against the mask by 60).
    Tile8 ramp, img3;
    ASSERT_TRUE(ramp.Resize(384, 128));
    ASSERT_TRUE(img3.Resize(384, 128));
    // Columns 0..255 take the value x; columns from 256 stay 0.
    for (int x = 0; x < 256; x++) FillRectMask(ramp, x, static_cast<uint8_t>(x));
    // With offset 60, image pixel x reads ramp column x + 60. The dab spans 60..140 and reads
    // columns 120..200, and the fully covered pixels 80..119 must equal x + 60.
    ASSERT_TRUE(FillCircleTile(&info, &img3, CCirclePos{100, 50, 40}, &ramp, 60, 0));
    for (int x = 80; x < 120; x++) EXPECT_EQ(img3.PixelGet(x, 50).value, x + 60) << x;

    // Shifted so that the dab's mask positions fall left of the mask: 0.
    Tile8 img2;
    ASSERT_TRUE(img2.Resize(384, 100));
    // Offset -250 maps the dab's pixels 178..202 to mask columns -72..-48, left of the mask, which
    // count as 0.
    ASSERT_TRUE(FillCircleTile(&info, &img2, CCirclePos{190, 50, 12}, &mask, -250, 0));
    EXPECT_EQ(img2.PixelGet(190, 50).value, 0);
}

TEST(Dab, AboveModesOnlyRaiseAndUnionCombinesDensities) {
    // 8-bit above: the strength is opacity × colour / 255; a lower dab changes nothing.
    Tile8 img8;
    ASSERT_TRUE(img8.Resize(64, 64));
    auto info8 = Info(TBpp8(200), 255);
    info8.above = true;
    // Colour 200 at opacity 255 gives 255 × 200 / 255 = 200.
    ASSERT_TRUE(FillCircleTile(&info8, &img8, CCirclePos{32, 32, 10}, nullptr, 0, 0));
    EXPECT_EQ(img8.PixelGet(32, 32).value, 200);
    info8.color = TBpp8(100);
    // Colour 100 would give 100, below the stored 200, so the pixel keeps 200.
    ASSERT_TRUE(FillCircleTile(&info8, &img8, CCirclePos{32, 32, 10}, nullptr, 0, 0));
    EXPECT_EQ(img8.PixelGet(32, 32).value, 200);

    // 16-bit above: raised to the opacity, never lowered.
    Tile16 img16;
    ASSERT_TRUE(img16.Resize(64, 64));
    auto info16 = Info(TBpp16(65535), 30000);
    info16.above = true;
    ASSERT_TRUE(FillCircleTile(&info16, &img16, CCirclePos{32, 32, 10}, nullptr, 0, 0));
    // At 16 bits the strength is the opacity alone, as the level in ExpectRaisingDabsFollowTheRule
    // also assumes.
    EXPECT_EQ(img16.PixelGet(32, 32).value, 30000);
    info16.opacity = 20000;
    ASSERT_TRUE(FillCircleTile(&info16, &img16, CCirclePos{32, 32, 10}, nullptr, 0, 0));
    EXPECT_EQ(img16.PixelGet(32, 32).value, 30000);

    // Union on 100: colour 200 at strength 128 gives 161; a plain mix 150.
    struct Case {
        bool unionBlend;
        int want;
    } cases[] = {{true, 161}, {false, 150}};
    for (const auto& c : cases) {
        Tile8 img;
        ASSERT_TRUE(img.Resize(64, 64));
        FillAll(img, TBpp8(100));
        auto info = Info(TBpp8(200), 128);
        info.unionBlend = c.unionBlend;
        ASSERT_TRUE(FillCircleTile(&info, &img, CCirclePos{32, 32, 10}, nullptr, 0, 0));
        // The dab's density is 200 × 128 / 255 ≈ 100. Union gives 100 + 100 - 100 × 100 / 255 ≈
        // 161, while a plain mix gives 100 + (200 - 100) × 128 / 255 ≈ 150.
        EXPECT_EQ(img.PixelGet(32, 32).value, c.want) << c.unionBlend;
    }
}

TEST(Dab, DitheredHalfStrengthPaintsFullWhereTheTableAllows) {
    // Seeds the shared dither table so its per-pixel values are fixed here.
    DitherTableUpdate(4242u);
    Tile16 img;
    ASSERT_TRUE(img.Resize(128, 128));
    auto info = Info(TBpp16(65535), 32768);
    info.dither = true;
    ASSERT_TRUE(FillCircleTile(&info, &img, CCirclePos{64, 64, 40}, nullptr, 0, 0));
    int painted = 0, inside = 0;
    for (int y = 0; y < 128; y++)
        for (int x = 0; x < 128; x++) {
            // Only pixels within 37 of the centre, clear of the radius-40 rim, are checked.
            if (std::hypot(x + 0.5 - 64, y + 0.5 - 64) >= 37) continue;
            inside++;
            const int v = img.PixelGet(x, y).value;
            // Strength 32768 of 65535 is about 128 of 255. A pixel is full where the table holds
            // at most 128, and empty elsewhere.
            EXPECT_EQ(v, DitherTableGet(x, y) <= 128 ? 65535 : 0) << x << "," << y;
            painted += v != 0;
        }
    // About half the checked pixels are painted, within a twentieth of their number.
    EXPECT_NEAR(painted, inside / 2, inside / 20);
}

TEST(Dab, ColourDabsOnOpaqueDestinations) {
    // 64-bit over an opaque pixel mixes by strength alone; 32-bit weighs the
    // colour's alpha too. Both stay opaque.
    Tile64 img64;
    ASSERT_TRUE(img64.Resize(64, 64));
    FillAll(img64, Bpp64(65535, 65535, 65535, 65535));
    auto info64 = Info(Bpp64(32768, 0, 0, 0), 32768);
    info64.destAlpha = true;
    ASSERT_TRUE(FillCircleTile(&info64, &img64, CCirclePos{32, 32, 10}, nullptr, 0, 0));
    // The first component stays 65535 while the other three fall halfway, from 65535 toward the
    // colour's 0.
    EXPECT_EQ(img64.PixelGet(32, 32).value, Bpp64(65535, 32767, 32767, 32767).value);

    Tile32 img32;
    ASSERT_TRUE(img32.Resize(64, 64));
    FillAll(img32, TBpp32(0xFFFFFFFFu));
    auto info32 = Info(TBpp32(0x80000000u), 255);
    info32.destAlpha = true;
    ASSERT_TRUE(FillCircleTile(&info32, &img32, CCirclePos{32, 32, 10}, nullptr, 0, 0));
    // 0xFFFFFFFF becomes 0xFF7F7F7F: the top byte is kept and the rest are roughly halved.
    EXPECT_EQ(img32.PixelGet(32, 32).value, 0xFF7F7F7Fu);

    // Onto a transparent pixel the colour arrives with alpha scaled by strength.
    Tile64 clear;
    ASSERT_TRUE(clear.Resize(64, 64));
    info64.opacity = 65535;
    info64.color = Bpp64(40000, 1000, 2000, 3000);
    ASSERT_TRUE(FillCircleTile(&info64, &clear, CCirclePos{32, 32, 10}, nullptr, 0, 0));
    // At full opacity the transparent pixel takes the colour exactly.
    EXPECT_EQ(clear.PixelGet(32, 32).value, Bpp64(40000, 1000, 2000, 3000).value);
}

TEST(Dab, MixingLowersAlphaOfHalfTransparentButNotOfOpaquePixels) {
    Tile64 img;
    ASSERT_TRUE(img.Resize(128, 64));
    FillAll(img, Bpp64(40000, 60000, 60000, 60000));
    CFillInfo<TBpp64> f;
    f.type = kFillCopy;
    f.color = Bpp64(65535, 60000, 60000, 60000);
    // The left half starts with first component 40000 and the right half with 65535; the other
    // three channels are equal.
    img.Fill(&f, 64, 0, 64, 64);
    auto info = Info(Bpp64(10000, 0, 0, 0), 65535);
    // Both dabs use full opacity, one on each half.
    ASSERT_TRUE(FillCircleMix(&info, &img, CCirclePos{32, 32, 10}, nullptr, 0, 0));
    ASSERT_TRUE(FillCircleMix(&info, &img, CCirclePos{96, 32, 10}, nullptr, 0, 0));
    const TBpp64 half = img.PixelGet(32, 32), opaque = img.PixelGet(96, 32);
    EXPECT_EQ(half.a, 10000);  // blended toward the colour's alpha by full strength
    EXPECT_LT(half.r, 60000);
    EXPECT_EQ(opaque.a, 65535);
    EXPECT_EQ(opaque.r, 0);  // full strength on an opaque pixel takes the colour
}

TEST(Dab, OneBitDabsThresholdMaskAndPaintWhereTheFadeIsNotZero) {
    Tile1 img;
    Tile8 mask;
    ASSERT_TRUE(img.Resize(128, 64));
    ASSERT_TRUE(mask.Resize(128, 64));
    CFillInfo<TBpp8> f;
    f.type = kFillCopy;
    f.color = TBpp8(127);
    // 127 and 128 sit on either side of the 1-bit threshold, so only the right half passes.
    mask.Fill(&f, 0, 0, 64, 64);
    f.color = TBpp8(128);
    mask.Fill(&f, 64, 0, 64, 64);
    auto info = Info(TBpp1(1), 255);
    info.fade = true;
    ASSERT_TRUE(FillCircleTile(&info, &img, CCirclePos{32, 32, 20}, &mask, 0, 0));
    ASSERT_TRUE(FillCircleTile(&info, &img, CCirclePos{96, 32, 20}, &mask, 0, 0));
    EXPECT_EQ(img.PixelGet(32, 32).value, 0);
    EXPECT_EQ(img.PixelGet(96, 32).value, 1);
    // The fade reaches 0 of 255 at about 0.9 r: beyond it nothing is set.
    EXPECT_EQ(img.PixelGet(96 + 19, 32).value, 0);
    // Pixel 111 lies 15 from the centre, 0.75 r, where the fade is still above zero.
    EXPECT_EQ(img.PixelGet(96 + 15, 32).value, 1);
}

TEST(Dab, EveryTileCrossedByTheBoundingSquareExists) {
    Tile16 img;
    ASSERT_TRUE(img.Resize(512, 512));
    const auto info = Info(TBpp16(65535), 65535);
    // The square spans 127..139 both ways; the circle never reaches tile (0, 0).
    ASSERT_TRUE(FillCircleTile(&info, &img, CCirclePos{133.2, 133.2, 5.5}, nullptr, 0, 0));
    // Tile (0, 0) exists although the circle never touches it, because tiles are made for the
    // whole bounding square.
    EXPECT_NE(img.Tile(0, 0), nullptr);
    EXPECT_EQ(img.PixelGet(127, 127).value, 0);
    // The square crosses 128 in both directions, giving exactly four tiles.
    EXPECT_EQ(img.AllocatedTileCount(), 4);
}

TEST(Dab, SoftDabWithoutItsTableIsRefusedOnEveryPath) {
    FailingFadeAllocation failing;
    Tile16 img;
    ASSERT_TRUE(img.Resize(600, 600));
    auto info = Info(TBpp16(65535), 65535);
    info.fade = true;
    // Each entry point refuses: the single-tile path at radius 20, and the threaded and automatic
    // paths at radius 200.
    EXPECT_FALSE(FillCircleTile(&info, &img, CCirclePos{300, 300, 20}, nullptr, 0, 0));
    EXPECT_FALSE(FillCircle_MT(&info, &img, CCirclePos{300, 300, 200}, nullptr, 0, 0));
    EXPECT_FALSE(FillCircle_Auto(&info, &img, CCirclePos{300, 300, 200}, nullptr, 0, 0));
    EXPECT_EQ(img.PixelGet(300, 300).value, 0);
}

// Large dabs are cut into bands for workers; every mode must give the same
// pixels as the single-threaded fill, also with multithreading switched off.
template <class IMG>
void ExpectThreadedMatchesSerial(const CCircleInfo<typename IMG::PixelType>& info, CCirclePos pos,
                                 typename IMG::PixelType background, bool withMask, bool mix = false) {
    // The mask is larger than the images and holds shifted bands, so mask values vary along both
    // axes under a dab.
    Tile8 mask;
    ASSERT_TRUE(mask.Resize(1500, 1300));
    for (int y = 0; y < 1300; y += 7) {
        CFillInfo<TBpp8> f;
        f.type = kFillCopy;
        f.color = TBpp8(static_cast<uint8_t>(y * 37));
        // Rows y..y+4 take y × 37 truncated to 8 bits, starting at column (13y) mod 900, 600 wide.
        mask.Fill(&f, (y * 13) % 900, y, 600, 5);
    }
    IMG serial, threaded, switchedOff;
    for (IMG* img : {&serial, &threaded, &switchedOff}) {
        ASSERT_TRUE(img->Resize(1400, 1200));
        FillAll(*img, background);
    }
    // Every call uses mask offset (30, -20), so the top 20 image rows read mask rows above the
    // mask.
    Tile8* m = withMask ? &mask : nullptr;
    // Only 64-bit tiles have mix variants; for other types the mix flag is ignored.
    if constexpr (std::is_same_v<IMG, Tile64>) {
        if (mix) {
            ASSERT_TRUE(FillCircleMix(&info, &serial, pos, m, 30, -20));
            ASSERT_TRUE(FillCircleMix_MT(&info, &threaded, pos, m, 30, -20));
            // Auto with multithreading off must still give the serial pixels. The switch is
            // restored right after the call.
            NSetMultiThread(false);
            ASSERT_TRUE(FillCircleMix_Auto(&info, &switchedOff, pos, m, 30, -20));
            NSetMultiThread(true);
            // Comparing with an empty list prints the first differing pixels on failure.
            EXPECT_EQ(Differences(serial, threaded), std::vector<std::string>{});
            EXPECT_EQ(Differences(serial, switchedOff), std::vector<std::string>{});
            return;
        }
    }
    ASSERT_TRUE(FillCircleTile(&info, &serial, pos, m, 30, -20));
    ASSERT_TRUE(FillCircle_MT(&info, &threaded, pos, m, 30, -20));
    NSetMultiThread(false);
    ASSERT_TRUE(FillCircle_Auto(&info, &switchedOff, pos, m, 30, -20));
    NSetMultiThread(true);
    EXPECT_EQ(Differences(serial, threaded), std::vector<std::string>{});
    EXPECT_EQ(Differences(serial, switchedOff), std::vector<std::string>{});
}

TEST(Dab, ThreadedBandsGiveTheSerialPixels) {
    // Seeds the dither table that the dithered cases below read on every path.
    DitherTableUpdate(99u);
    // big runs past the top and bottom edges of the 1400×1200 canvas, clipped hangs off its
    // bottom-right corner, and min has radius 100.
    const CCirclePos big{700.3, 610.8, 630.5}, clipped{1300, 1150, 250}, min{400, 400, 100};
    {
        auto info = Info(TBpp16(65535), 50000);
        info.fade = true;
        info.hardness = 2.5;
        ExpectThreadedMatchesSerial<Tile16>(info, big, TBpp16(1000), true);
        info.fade = false;
        info.dither = true;
        ExpectThreadedMatchesSerial<Tile16>(info, clipped, TBpp16(0), false);
        info.dither = false;
        info.unionBlend = true;
        ExpectThreadedMatchesSerial<Tile16>(info, min, TBpp16(20000), true);
        info.above = true;
        // Above mode on the large dab over a nonzero background.
        ExpectThreadedMatchesSerial<Tile16>(info, big, TBpp16(20000), false);
    }
    {
        auto info = Info(TBpp8(180), 200);
        info.above = true;
        ExpectThreadedMatchesSerial<Tile8>(info, big, TBpp8(30), true);
    }
    {
        auto info = Info(TBpp1(1), 255);
        info.fade = true;
        info.dither = true;
        // 1-bit tiles with fade and dither on the clipped dab.
        ExpectThreadedMatchesSerial<Tile1>(info, clipped, TBpp1(0), true);
    }
    {
        auto info = Info(TBpp32(0x8040C020u), 230);
        info.destAlpha = true;
        ExpectThreadedMatchesSerial<Tile32>(info, big, TBpp32(0x40102030u), true);
    }
    {
        auto info = Info(Bpp64(30000, 1000, 50000, 9000), 60000);
        info.destAlpha = true;
        info.fade = true;
        ExpectThreadedMatchesSerial<Tile64>(info, clipped, Bpp64(20000, 40000, 100, 7), true);
        info.fade = false;
        // The final call compares the mix variants instead of the plain fills.
        ExpectThreadedMatchesSerial<Tile64>(info, big, Bpp64(20000, 40000, 100, 7), true, true);
    }
}

TEST(Dab, AutoChoosesByRadiusAndPassesResultsThrough) {
    Tile16 img;
    ASSERT_TRUE(img.Resize(300, 300));
    const auto info = Info(TBpp16(65535), 65535);
    // A dab wholly off the canvas and one over the radius limit both report false.
    EXPECT_FALSE(FillCircle_Auto(&info, &img, CCirclePos{-500, 50, 150}, nullptr, 0, 0));
    EXPECT_FALSE(FillCircle_Auto(&info, &img, CCirclePos{50, 50, 2001}, nullptr, 0, 0));
    // Radii 99.9 and 100 both succeed, so the chosen path's result is passed through.
    EXPECT_TRUE(FillCircle_Auto(&info, &img, CCirclePos{150, 150, 99.9}, nullptr, 0, 0));
    EXPECT_TRUE(FillCircle_Auto(&info, &img, CCirclePos{150, 150, 100}, nullptr, 0, 0));
    EXPECT_EQ(img.PixelGet(150, 150).value, 65535);
}

// ---- Dabs that only raise: the pixel rule, and the change notes ------------

// What a raising (above) dab gives pixel (px, py), straight from the rule:
// corners and sub-samples on the 1/8 and 1/scale grids from the truncated
// centre and radius, the strength scaled by the mask and, on partly covered
// pixels, by the coverage, each product rounded down; the pixel keeps the
// larger value. `level` is the strength of a wholly covered pixel.
template <class P>
int RaisedPixel(const CCircleInfo<P>& info, CCirclePos pos, int level, int m, int px, int py, int old) {
    // mul multiplies and divides by about 255 using shifts. For 65535 × 10, t = 655350 gives
    // (655350 + 2559 + 1) >> 8 = 2569, the value the tiny-dab test expects.
    auto mul = [](int s, int c) {
        const int64_t t = int64_t{s} * c;
        return static_cast<int>((t + ((t + 1) >> 8) + 1) >> 8);
    };
    // Corners are tested on an 8-per-pixel grid from the truncated radius and centre, so ex, ey
    // place the pixel's top-left corner relative to the centre in eighths.
    const int64_t r8 = static_cast<int64_t>(8.0 * pos.r);
    const int64_t ex = 8 * int64_t{px} - static_cast<int64_t>(8.0 * pos.x);
    const int64_t ey = 8 * int64_t{py} - static_cast<int64_t>(8.0 * pos.y);
    int corners = 0;
    for (int cy : {0, 8})
        for (int cx : {0, 8}) corners += (ex + cx) * (ex + cx) + (ey + cy) * (ey + cy) < r8 * r8;
    // A pixel with no corner inside keeps its old value even if the rim crosses a side, and so
    // does mask 0.
    if (corners == 0 || m == 0) return old;
    // Mask 255 passes the level through unchanged, avoiding mul's rounding, since mul(65535, 255)
    // is 65534.
    int s = m == 255 ? level : mul(level, m);
    // Only pixels with some corners outside are sub-sampled; fully cornered pixels take s
    // directly.
    if (corners < 4) {
        const int scale = info.scale;
        const int64_t gx = static_cast<int64_t>(scale * pos.x), gy = static_cast<int64_t>(scale * pos.y);
        const int64_t rs = static_cast<int64_t>(scale * pos.r);
        int hits = 0, samples = 0;
        // Steps thin the sub-samples, and samples counts only the points visited: scale 5 with
        // stepX 2 and stepY 1 visits 3 × 5 = 15.
        for (int sy = 0; sy < scale; sy += info.stepY)
            for (int sx = 0; sx < scale; sx += info.stepX, samples++) {
                const int64_t dx = int64_t{scale} * px - gx + sx, dy = int64_t{scale} * py - gy + sy;
                hits += dx * dx + dy * dy < rs * rs;
            }
        // Coverage is the share of hits scaled to 255, rounded down.
        int coverage = hits * 255 / samples;
        if (!info.antialias) {
            // Without antialias, coverage below half gives nothing; otherwise the pixel gets the
            // full strength.
            if (coverage < 128) return old;
            coverage = 255;
        }
        s = mul(s, coverage);
    }
    return std::max(old, s);
}

template <class TI>
void ExpectRaisingDabsFollowTheRule(uint32_t seed) {
    using P = typename TI::PixelType;
    // kMax is the top of the pixel's range, used for both opacity and speckle values.
    constexpr int kMax = std::is_same_v<P, TBpp8> ? 255 : 65535;
    std::mt19937 rng(seed);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    auto number = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    // A canvas narrower than its tile columns, content from earlier dabs, and
    // a selection of whole tiles that covers it with a ramp.
    CImageTile<TI> img;
    ASSERT_TRUE(img.Resize(700, 420));
    Tile8 mask;
    // At 768×512, every mask read at offset (30, 40) from the 700×420 canvas stays inside: 729 and
    // 459 at most.
    ASSERT_TRUE(mask.Resize(768, 512));
    // Every third row gets a pattern at irregular columns; other mask pixels keep their initial
    // value.
    for (int y = 0; y < mask.Height(); y += 3)
        for (int x = 0; x < mask.Width(); x += 1 + x % 5)
            PointSet(&mask, x, y, TBpp8(static_cast<uint8_t>((x * 7 + y) & 255)));
    CChangedRows changes;
    ASSERT_TRUE(changes.Resize(img.Width(), img.Height()));
    for (int trial = 0; trial < 40; trial++) {
        // 8-bit trials pick a colour from 1 to 255. 16-bit trials use full colour, since their
        // level is the opacity alone.
        auto info = Info(P(static_cast<decltype(P{}.value)>(std::is_same_v<P, TBpp8> ? number(1, 255) : 65535)),
                         static_cast<TOpacity<P>>(number(0, kMax)));
        info.above = true;
        // Antialias is on in three trials of four.
        info.antialias = number(0, 3) != 0;
        info.scale = number(0, 1) ? 16 : 5;
        info.stepX = number(1, 4);
        info.stepY = number(1, 2);
        const bool masked = number(0, 2) == 0;
        // One trial in five uses radius 100..330 and the rest 3.01..60, all above 3, where
        // side-only pixels are skipped.
        const double r = number(0, 4) == 0 ? uniform(100, 330) : uniform(3.01, 60);
        // Centres may lie up to r outside the canvas, so many dabs are clipped.
        const CCirclePos pos{uniform(-r, img.Width() + r), uniform(-r, img.Height() + r), r};
        // For 8 bits the level is opacity × colour / 255, rounded down: 200 × 180 / 255 = 141.
        const int level = std::is_same_v<P, TBpp8> ? info.opacity * info.color.value / 255 : info.opacity;
        // Every few trials the canvas starts from a speckled state.
        if (trial % 8 == 0)
            for (int y = 0; y < img.Height(); y += 2)
                for (int x = 0; x < img.Width(); x += 3)
                    PointSet(&img, x, y, P(static_cast<decltype(P{}.value)>(number(0, kMax))));
        // The copy taken before the dab supplies each pixel's old value.
        CImageTile<TI> before;
        before.Copy(img);
        changes.Clear();
        FillCircle_Auto(&info, &img, pos, masked ? &mask : nullptr, 30, 40, &changes);
        SCOPED_TRACE("trial " + std::to_string(trial) + " r " + std::to_string(r));
        int wrong = 0, unnoted = 0;
        for (int y = 0; y < img.Height(); y++) {
            std::vector<char> noted(img.Width(), 0);
            // ForSpans yields half-open ranges [x0, x1) of noted pixels in row y.
            changes.ForSpans(y, [&](int x0, int x1) { std::fill(noted.begin() + x0, noted.begin() + x1, 1); });
            for (int x = 0; x < img.Width(); x++) {
                const int old = before.PixelGet(x, y).value;
                // Unmasked pixels use 255, which RaisedPixel passes through.
                const int m = masked ? mask.PixelGet(x + 30, y + 40).value : 255;
                // The bounding square starts at the truncated left and top edges and is trunc(2r +
                // 2) wide: centre 50.6 with r 10.2 gives start 40 and width 22.
                const bool inSquare = x >= static_cast<int>(pos.x - r) && y >= static_cast<int>(pos.y - r) &&
                                      x < static_cast<int>(pos.x - r) + static_cast<int>(2 * r + 2) &&
                                      y < static_cast<int>(pos.y - r) + static_cast<int>(2 * r + 2);
                const int want = inSquare ? RaisedPixel(info, pos, level, m, x, y, old) : old;
                const int got = img.PixelGet(x, y).value;
                wrong += got != want;
                // A changed pixel outside every noted span counts as unnoted; noting more than
                // changed is allowed here.
                unnoted += got != old && !noted[x];
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(unnoted, 0);
        // The record matches the canvas size, so it must not be lost.
        EXPECT_FALSE(changes.Lost());
    }
}

TEST(Dab, RaisingDabsFollowThePixelRuleAndNoteWhatTheyChange) {
    // Each pixel type runs its own 40 random trials from a separate seed.
    ExpectRaisingDabsFollowTheRule<CImage8>(7);
    ExpectRaisingDabsFollowTheRule<CImage16>(8);
}

TEST(Dab, ChangeNotesCoverEveryChangedPixelInEveryMode) {
    // The modes that do not only raise note through the pixel loop; the
    // 1-bit dab marks its square; a record of another size is lost.
    Tile16 img;
    ASSERT_TRUE(img.Resize(300, 200));
    FillAll(img, TBpp16(9000));
    CChangedRows changes;
    ASSERT_TRUE(changes.Resize(300, 200));
    auto info = Info(TBpp16(65535), 40000);
    // A soft dab near the top edge, clipped there, over a 9000 background.
    info.fade = true;
    Tile16 before;
    before.Copy(img);
    ASSERT_TRUE(FillCircle_Auto(&info, &img, CCirclePos{150.3, 20.6, 60.2}, nullptr, 0, 0, &changes));
    NRECT changed;
    for (int y = 0; y < 200; y++) {
        std::vector<char> noted(300, 0);
        changes.ForSpans(y, [&](int x0, int x1) { std::fill(noted.begin() + x0, noted.begin() + x1, 1); });
        for (int x = 0; x < 300; x++) {
            if (img.PixelGet(x, y) == before.PixelGet(x, y)) continue;
            ASSERT_TRUE(noted[x]) << x << "," << y;
            // changed gathers the bounding box of the pixels that really changed, for comparison
            // with the notes.
            changed.Add(x, y);
        }
    }
    // The pixel loop notes exactly what changed.
    EXPECT_EQ(changes.Bounds(), changed);

    Tile1 bits;
    ASSERT_TRUE(bits.Resize(300, 200));
    changes.Clear();
    const auto one = Info(TBpp1(1), 255);
    ASSERT_TRUE(FillCircleTile(&one, &bits, CCirclePos{100, 100, 10}, nullptr, 0, 0, &changes));
    // The 1-bit dab notes its bounding square: 100 - 10 = 90, and width trunc(2 × 10 + 2) = 22.
    EXPECT_EQ(changes.Bounds(), NRECT(90, 90, 22, 22));

    CChangedRows small;
    ASSERT_TRUE(small.Resize(100, 100));
    // The record is 100×100 but the image is 300×200, so the dab's notes are dropped, leaving the
    // record lost and empty.
    ASSERT_TRUE(FillCircleTile(&info, &img, CCirclePos{50, 50, 10}, nullptr, 0, 0, &small));
    EXPECT_TRUE(small.Lost());
    EXPECT_TRUE(small.Empty());
}

TEST(CircleAverage, AveragesTheDiscAndTreatsOutsideByDepth) {
    Tile32 img32;
    ASSERT_TRUE(img32.Resize(50, 50));
    FillAll(img32, TBpp32(0xFFFF0000u));
    // A uniform disc averages to its own colour.
    EXPECT_EQ(GetCircleAverage(&img32, 20, 20, 3).value, 0xFFFF0000u);
    // Radius 0 averages to 0.
    EXPECT_EQ(GetCircleAverage(&img32, 20, 20, 0).value, 0u);
    const TBpp32 half = GetCircleAverage(&img32, 0, 20, 3);  // left half outside: transparent
    EXPECT_EQ(half.a, 255 * 18 / 29);  // 18 of the disc's 29 pixels inside
    EXPECT_EQ(half.value & 0xFFFFFF, 0xFF0000u);

    Tile64 img64;
    ASSERT_TRUE(img64.Resize(50, 50));
    FillAll(img64, Bpp64(65535, 65535, 0, 0));
    // Unlike 32 bits, the 64-bit average of the same half-outside disc returns the full colour, so
    // the outside pixels do not dilute it.
    EXPECT_EQ(GetCircleAverage(&img64, 0, 20, 3).value, Bpp64(65535, 65535, 0, 0).value);

    Tile16 img16;
    ASSERT_TRUE(img16.Resize(50, 50));
    CFillInfo<TBpp16> f;
    f.type = kFillCopy;
    f.color = TBpp16(1000);
    img16.Fill(&f, 0, 0, 20, 50);  // columns 0..19 at 1000, the rest 0
    EXPECT_EQ(GetCircleAverage(&img16, 20, 20, 1).value, 200);  // 5 pixels, one at 1000
    // Radius 0 again gives 0 at 16 bits.
    EXPECT_EQ(GetCircleAverage(&img16, 20, 20, 0).value, 0);
}

}  // namespace
}  // namespace neet
