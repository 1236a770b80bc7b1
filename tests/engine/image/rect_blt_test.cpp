/*
 * Runs BltRect on matching linear and tiled destinations and checks that they agree pixel for
 * pixel and in the dirty rectangle they report. Sources and destinations are deterministic
 * patterns, so the coordinate printed on a mismatch finds the pixel. Further tests fix the dirty
 * rectangle's size, how empty source rows behave under blends that do or do not write zeros, which
 * cacheIndex values draw, and the tile image's own Blt member.
 */
#include "engine/image/rect_blt.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/image/blt.h"
#include "engine/image/image_tile.h"

namespace neet {
namespace {

// A pattern with opaque, half-transparent and fully transparent pixels.
uint32_t Pattern(int x, int y, int seed) {
    // The unsigned multiply wraps modulo 2^32, so neighbouring coordinates get unrelated colours;
    // v >> 8 keeps the top 24 bits as RGB.
    const uint32_t v = uint32_t(x * 73 + y * 151 + seed * 17) * 2654435761u;
    // Alpha comes from bands 7 columns wide and 5 rows high, and seed shifts the band. For example
    // (0, 0) with seed 1 picks index 1, which is opaque.
    const uint32_t alphas[] = {0x00u, 0xFFu, 0x80u, 0xFFu, 0x3Cu};
    return (alphas[(x / 7 + y / 5 + seed) % 5] << 24) | (v >> 8 & 0xFFFFFF);
}

CImage32 PatternImage(int w, int h, int seed) {
    CImage32 img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.PixelSet(x, y, Bpp32(Pattern(x, y, seed)));
    return img;
}

// The destination origin is dx, dy, the source origin is sx, sy, and w, h is the requested size
// before clipping.
struct BltCase {
    std::string name;
    TBltType type;
    int dx, dy, sx, sy, w, h;
};

// All images are 200 x 130. The second case reaches past the right and bottom edges and keeps 100
// x 30. The third starts at a negative origin. The fourth starts 150 columns into the source,
// which leaves only 50 source columns.
const BltCase kCases[] = {
    {"copy of the whole image", TBltType::Copy, 0, 0, 0, 0, 200, 130},
    {"normal across tile edges", TBltType::Normal, 100, 100, 3, 4, 150, 90},
    {"onto alpha, clipped left and top", TBltType::NormalDA, -7, -20, 10, 0, 190, 140},
    {"onto alpha, clipped by the source", TBltType::NormalDA, 120, 1, 150, 60, 100, 100},
    {"erase", TBltType::SubAlpha, 60, 30, 0, 0, 128, 128},
};

// The tiled destination must end up with the very pixels a linear one gets.
TEST(BltRect, LinearIntoTiledMatchesLinearIntoLinear) {
    const CImage32 src0 = PatternImage(200, 130, 1);
    for (const BltCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh source copy, so one case cannot change the source of the next.
        CImage32 src(src0);
        CImage32 linear = PatternImage(200, 130, 2);
        Tile32 tiled;
        tiled.Copy(linear);

        CBltInfo<TBpp32> li, ti;
        li.type = ti.type = c.type;
        li.opacity = ti.opacity = 200;
        // Both calls take identical arguments, so any difference comes only from the destination's
        // storage.
        const bool lr = BltRect(&li, &linear, c.dx, c.dy, &src, c.sx, c.sy, c.w, c.h);
        const bool tr = BltRect(&ti, &tiled, c.dx, c.dy, &src, c.sx, c.sy, c.w, c.h);
        EXPECT_TRUE(lr);
        EXPECT_EQ(tr, lr);
        EXPECT_EQ(ti.dirty, li.dirty);
        for (int y = 0; y < 130; ++y)
            for (int x = 0; x < 200; ++x)
                ASSERT_EQ(tiled.PixelGet(x, y).value, linear.PixelGet(x, y).value) << x << "," << y;
    }
}

// And a tiled source gives what its linear copy gives, flat tiles included.
TEST(BltRect, TiledCoverageIntoTiledMatchesLinear) {
    CImage8 cover(300, 256);
    cover.Fill(Bpp8(0));
    for (int y = 130; y <= 170; ++y)
        for (int x = 128; x < 300; ++x) cover.PixelSet(x, y, Bpp8(uint8_t(x + y)));
    // This fills the square at (0, 128) of size 128 fully opaque, which Optimize then turns into a
    // flat tile with no pixels, as the two asserts check.
    cover.Fill(0, 128, 128, 128, Bpp8(255));
    Tile8 tiledCover;
    tiledCover.Copy(cover);
    const NRECT all(0, 0, 300, 256);
    tiledCover.Optimize(&all);
    ASSERT_EQ(tiledCover.Tile(0, 1), nullptr);
    ASSERT_EQ(tiledCover.TileColor(0, 1).value, 255);

    CImage32 linear = PatternImage(300, 256, 3);
    Tile32 tiled;
    tiled.Copy(linear);
    CBltInfo<TBpp32> li, ti;
    li.type = ti.type = TBltType::NormalDA;
    li.color = ti.color = Bpp32(0xFF2040C0u);
    EXPECT_TRUE(BltRect(&li, &linear, 5, 7, &cover, 0, 0, 300, 256));
    EXPECT_TRUE(BltRect(&ti, &tiled, 5, 7, &tiledCover, 0, 0, 300, 256));
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 300; ++x)
            ASSERT_EQ(tiled.PixelGet(x, y).value, linear.PixelGet(x, y).value) << x << "," << y;
    // The top tile row of the coverage is flat and empty, so its rows were skipped.
    EXPECT_EQ(ti.dirty, NRECT(5, 135, 297, 121));
}

TEST(BltRect, DirtyCoversTheRowsDrawnPlusTwoPixelsRight) {
    CImage32 src = PatternImage(40, 40, 4);
    Tile32 dst;
    ASSERT_TRUE(dst.Resize(64, 64));
    CBltInfo<TBpp32> info;
    info.type = TBltType::Normal;
    EXPECT_TRUE(BltRect(&info, &dst, 5, 3, &src, 0, 0, 10, 2));
    // The width is the 10 drawn pixels plus 2.
    EXPECT_EQ(info.dirty, NRECT(5, 3, 12, 2));
    // A destination x of 64 is the right edge of a 64-wide image, so nothing is left to draw. The
    // call fails and leaves the earlier dirty rectangle untouched.
    EXPECT_FALSE(BltRect(&info, &dst, 64, 0, &src, 0, 0, 10, 2)) << "nothing left after clipping";
    EXPECT_EQ(info.dirty, NRECT(5, 3, 12, 2));
}

TEST(BltRect, EmptySourceRowsAreSkippedUnlessTheBlendWritesZeros) {
    Tile32 empty, dst;
    ASSERT_TRUE(empty.Resize(64, 64));
    ASSERT_TRUE(dst.Resize(64, 64));
    dst.TileAlloc(0, 0);
    // CachePush hands out row 0 of the tile's 64-pixel span; the matching CachePop ends that
    // access before the pixel is read back.
    dst.CachePush(dst.CacheMT(0, 0), 0, 0, 64)[0] = Bpp32(0xFF123456u);
    dst.CachePop(dst.CacheMT(0, 0), 0, 0, 64);

    CBltInfo<TBpp32> normal;
    normal.type = TBltType::Normal;
    // Normal over an empty source changes nothing, so no dirty rectangle is reported and the pixel
    // survives.
    EXPECT_TRUE(BltRect(&normal, &dst, 0, 0, &empty, 0, 0, 64, 64));
    EXPECT_TRUE(normal.dirty.IsNull());
    EXPECT_EQ(dst.PixelGet(0, 0).value, 0xFF123456u);

    CBltInfo<TBpp32> copy;  // Copy writes the source's zeros
    EXPECT_TRUE(BltRect(&copy, &dst, 0, 0, &empty, 0, 0, 64, 64));
    // 64 columns plus 2 gives 66.
    EXPECT_EQ(copy.dirty, NRECT(0, 0, 66, 64));
    EXPECT_EQ(dst.PixelGet(0, 0).value, 0u);
}

TEST(BltRect, CacheIndexOutsideTheRowCachesDrawsNothingAndFails) {
    struct Case {
        int cacheIndex;
        bool drawn;
    };
    // From this table, -1 through 11 draw, while 12, -2 and 1000 draw nothing and make the call
    // fail.
    const Case cases[] = {{-1, true}, {0, true}, {3, true}, {11, true}, {12, false}, {-2, false}, {1000, false}};
    const CImage32 src = PatternImage(20, 20, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cacheIndex);
        CImage32 s(src);
        Tile32 dst;
        ASSERT_TRUE(dst.Resize(20, 20));
        CBltInfo<TBpp32> info;
        info.cacheIndex = c.cacheIndex;
        EXPECT_EQ(BltRect(&info, &dst, 0, 0, &s, 0, 0, 20, 20), c.drawn);
        // A freshly resized destination reads 0, so 0 at (7, 7) shows that nothing was drawn.
        EXPECT_EQ(dst.PixelGet(7, 7).value, c.drawn ? src.PixelGet(7, 7).value : 0u);
        EXPECT_EQ(info.dirty.IsNull(), !c.drawn);
    }
}

TEST(CImageTileBlt, SameDepthBlitThroughCacheZero) {
    Tile8 src, dst;
    ASSERT_TRUE(src.Resize(300, 20));
    ASSERT_TRUE(dst.Resize(300, 20));
    // The line is on row 4 from x 100 to 260.
    src.DrawXLine(100, 260, 4, Bpp8(90), 255);
    CBltInfo<TBpp8> info;
    info.type = TBltType::Normal;
    info.cacheIndex = 99;  // ignored: the member always uses cache 0
    // The destination is offset by (10 - 90, 2 - 0) = (-80, 2), so source x 100 lands at 20 and
    // source x 260 at 180, on row 6. The source has only 210 columns from x 90 onward.
    EXPECT_TRUE(dst.Blt(&info, 10, 2, &src, 90, 0, 300, 20));
    EXPECT_EQ(dst.PixelGet(19, 6).value, 0);
    EXPECT_EQ(dst.PixelGet(20, 6).value, 90);
    EXPECT_EQ(dst.PixelGet(180, 6).value, 90);
    EXPECT_EQ(dst.PixelGet(181, 6).value, 0);
    // Unlike BltRect, this member leaves the dirty rectangle empty.
    EXPECT_TRUE(info.dirty.IsNull());
    EXPECT_FALSE(dst.Blt(&info, 0, 0, &dst, 0, 0, 10, 10)) << "the source must be another image";
}

}  // namespace
}  // namespace neet
