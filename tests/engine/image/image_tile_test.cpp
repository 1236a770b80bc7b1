/*
 * Tests for the tiled image, whose grid uses 128-pixel tiles (200 × 130 gives 2 × 2, 300 × 200
 * gives 3 × 2). They cover resizing, the row cache interface (CachePush hands out a row buffer,
 * CachePop stores it back), fills and line spans, Optimize turning single-colour tiles into flat
 * ones, allocated and content rectangles, copy, export and sync. PaintPixel and FillRect are the
 * two ways the tests put pixels in, so allocation follows the same paths that real row operations
 * use.
 */
#include "engine/image/image_tile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "engine/image/fill.h"
#include "tests/support/image_test_support.h"

namespace neet {
namespace {

// Paints one pixel through the row interface, as every row operation does.
void PaintPixel(Tile32& img, int x, int y, uint32_t v) {
    // The buffer is indexed by image x. The write reaches the tiles only through the CachePop that
    // follows, over the same x, y and width of 1.
    TBpp32* buf = img.CachePush(img.CacheMT(0, y), x, y, 1);
    ASSERT_NE(buf, nullptr);
    buf[x] = Bpp32(v);
    img.CachePop(buf, x, y, 1);
}

// Only the colour of CFillInfo is set, so this is a plain solid fill of the rectangle.
void FillRect(Tile32& img, int x, int y, int w, int h, uint32_t v) {
    CFillInfo<TBpp32> info;
    info.color = Bpp32(v);
    img.Fill(&info, x, y, w, h);
}

// 200 × 130 needs two 128-pixel tiles each way. After the fill, all four tiles are allocated.
// Resizing to the same size still empties them, while the row cache pointer at index 5 stays the
// same.
TEST(CImageTile, ResizeEmptiesEvenAtTheSameSize) {
    Tile32 img;
    ASSERT_TRUE(img.Resize(200, 130));
    EXPECT_EQ(img.Cols(), 2);
    EXPECT_EQ(img.Rows(), 2);
    EXPECT_EQ(img.CacheCount(), 12);
    FillRect(img, 0, 0, 200, 130, 0xFF102030u);
    EXPECT_EQ(img.AllocatedTileCount(), 4);
    TBpp32* cache = img.CacheMT(5, 0);
    ASSERT_TRUE(img.Resize(200, 130));
    EXPECT_EQ(img.AllocatedTileCount(), 0);
    EXPECT_EQ(img.PixelGet(10, 10).value, 0u);
    EXPECT_EQ(img.CacheMT(5, 0), cache) << "row caches survive a resize to the same size";
}

// 300 × 200 is a 3 × 2 grid. Pixel (200, 140) lies in tile (200 / 128, 140 / 128) = (1, 1), so
// that is the one tile allocated. CachePop returns false when it stored nothing.
TEST(CImageTile, PopAllocatesOnlySegmentsThatCarryData) {
    Tile32 img;
    ASSERT_TRUE(img.Resize(300, 200));
    TBpp32* buf = img.CacheMT(0, 0);
    // A row of zeros over flat tiles stores nothing.
    ASSERT_EQ(img.CachePush(buf, 0, 5, 300), buf);
    EXPECT_FALSE(img.CachePop(buf, 0, 5, 300));
    EXPECT_EQ(img.AllocatedTileCount(), 0);
    // Transparent white is data: it allocates exactly the tile that holds it.
    PaintPixel(img, 200, 140, 0x00FFFFFFu);
    EXPECT_EQ(img.AllocatedTileCount(), 1);
    ASSERT_NE(img.Tile(1, 1), nullptr);
    EXPECT_EQ(img.PixelGet(200, 140).value, 0x00FFFFFFu);
    EXPECT_EQ(img.PixelGet(201, 140).value, 0u);
}

// Column 1 is filled with green first. The span 0 .. 127 ends on the edge at 128, and the pushed
// buffer also carries column 1's pixels, which must come back unchanged after the pop.
TEST(CImageTile, SpanEndingOnATileEdgeBringsTheNextColumnBackUnchanged) {
    Tile32 img;
    ASSERT_TRUE(img.Resize(256, 1));
    FillRect(img, 128, 0, 128, 1, 0xFF00FF00u);
    TBpp32* buf = img.CachePush(img.CacheMT(0, 0), 0, 0, 128);
    ASSERT_NE(buf, nullptr);
    EXPECT_EQ(buf[128].value, 0xFF00FF00u) << "column 1 is pushed too";
    for (int x = 0; x < 128; ++x) buf[x] = Bpp32(0xFF0000FFu);
    img.CachePop(buf, 0, 0, 128);
    EXPECT_EQ(img.PixelGet(127, 0).value, 0xFF0000FFu);
    EXPECT_EQ(img.PixelGet(128, 0).value, 0xFF00FF00u);
    EXPECT_EQ(img.PixelGet(255, 0).value, 0xFF00FF00u);
}

// The span from -10 of width 6 ends at -5, wholly left of the image. Push, pop and the
// anti-aliased line all refuse it, so row 5's pixels left in cache 0 never land in row 6.
TEST(CImageTile, SpanLeftOfTheImageNeverStoresAnotherRowsCache) {
    Tile32 img;
    ASSERT_TRUE(img.Resize(256, 256));
    // Row 5 leaves its pixels in row cache 0.
    EXPECT_TRUE(img.DrawXLine(0, 100, 5, Bpp32(0xFFFF0000u), 255));
    TBpp32* cache = img.CacheMT(0, 0);
    EXPECT_EQ(img.CachePush(cache, -10, 6, 6), nullptr);
    EXPECT_FALSE(img.CachePop(cache, -10, 6, 6));
    EXPECT_TRUE(img.DrawXLineAA(-10.0, -5.0, 6, Bpp32(0xFFFF0000u), 255));
    EXPECT_EQ(img.PixelGet(0, 6).value, 0u);
    EXPECT_EQ(img.PixelGet(50, 6).value, 0u);
}

// The endpoints are given high first and still cover 5 .. 10 inclusive. Spans wholly outside 0 ..
// 63, or row 4 of a 4-high image, return false. At alpha 128 over 0, colour 200 reads back as 100.
TEST(CImageTile, DrawXLineTakesEitherOrderAndRejectsSpansOffTheRow) {
    Tile8 img;
    ASSERT_TRUE(img.Resize(64, 4));
    EXPECT_TRUE(img.DrawXLine(10, 5, 1, Bpp8(200), 255));
    for (int x = 0; x < 64; ++x) EXPECT_EQ(img.PixelGet(x, 1).value, (x >= 5 && x <= 10) ? 200 : 0) << x;
    EXPECT_FALSE(img.DrawXLine(-9, -1, 1, Bpp8(200), 255));
    EXPECT_FALSE(img.DrawXLine(64, 70, 1, Bpp8(200), 255));
    EXPECT_FALSE(img.DrawXLine(0, 5, 4, Bpp8(200), 255));
    EXPECT_TRUE(img.DrawXLineAbove(0, 63, 2, Bpp8(200), 128));
    EXPECT_EQ(img.PixelGet(0, 2).value, 100);
}

TEST(CImageTile, IsLineColoredReadsTheTileColumnsOfTheSpan) {
    // 300 × 200: tile row 0 is flat 5, flat 0, allocated; tile row 1 has only (1, 1) allocated.
    Tile8 img;
    ASSERT_TRUE(img.Resize(300, 200));
    CFillInfo<TBpp8> five;
    five.color = Bpp8(5);
    img.Fill(&five, 0, 0, 128, 128);
    const NRECT first(0, 0, 1, 1);
    // The fill allocated tile (0, 0). Optimize over a rectangle touching it turns it flat with
    // colour 5, and the next two asserts check this.
    img.Optimize(&first);
    ASSERT_EQ(img.Tile(0, 0), nullptr);
    ASSERT_EQ(img.TileColor(0, 0).value, 5);
    ASSERT_NE(img.TileAlloc(2, 0), nullptr);
    ASSERT_NE(img.TileAlloc(1, 1), nullptr);
    struct Case {
        int x, y, w;
        bool colored;
    };
    const Case cases[] = {
        {0, 0, 300, true},       // the whole row
        {128, 0, 127, false},    // column 1 only
        {128, 0, 128, true},     // ends on an edge: column 2 counts too
        {-10, 0, 5, true},       // ends left of 0 but within a tile of it: column 0
        {-300, 0, 10, false},    // wholly left of the image by more than a tile
        {400, 0, 10, false},     // right of the grid
        {0, 130, 300, true},     // the whole row, (1, 1) allocated
        {0, 130, 127, false},
        {256, 130, 44, false},
        {0, -1, 300, false},
        {0, 200, 300, false},
    };
    // SCOPED_TRACE labels each failure with the case's x, y and w.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + "," + std::to_string(c.w));
        EXPECT_EQ(img.IsLineColored(c.x, c.y, c.w), c.colored);
    }
}

// A size too large for the tile tables fails and leaves the image 0 × 0. On that empty image, line
// drawing and tile allocation both fail.
TEST(CImageTile, BadArgumentsFailWithoutHarm) {
    Tile8 img;
    EXPECT_FALSE(img.Resize(INT32_MAX, INT32_MAX)) << "too many tiles for the tables";
    EXPECT_EQ(img.Width(), 0);
    EXPECT_EQ(img.Height(), 0);
    EXPECT_FALSE(img.DrawXLine(0, 10, 0, Bpp8(1), 255));
    EXPECT_EQ(img.TileAlloc(0, 0), nullptr);

    ASSERT_TRUE(img.Resize(10, 10));
    // A null fill description fails and allocates nothing.
    EXPECT_FALSE(img.Fill(nullptr, 0, 0, 10, 10));
    EXPECT_EQ(img.AllocatedTileCount(), 0);
}

// Each case paints tile (0, 0) and optimizes it. A uniform opaque tile goes flat in its colour. A
// uniform transparent tile goes flat 0. A stray opaque pixel keeps the tile but zeroes its
// transparent pixels. Differing corner pixels keep the tile as painted, so (5, 5) is still
// 0x00336699.
TEST(CImageTile, OptimizeFreesTilesOfOneColour) {
    struct Case {
        std::string name;
        std::function<void(Tile32&)> paint;  // paints tile (0, 0) of a 256 × 256 image
        bool freed;
        uint32_t flatOrPixel;  // the flat colour, or pixel (5, 5) of a kept tile
    };
    const Case cases[] = {
        {"one opaque colour", [](Tile32& t) { FillRect(t, 0, 0, 128, 128, 0xFF336699u); }, true, 0xFF336699u},
        {"one transparent colour becomes 0",
         [](Tile32& t) { FillRect(t, 0, 0, 128, 128, 0x00336699u); }, true, 0u},
        {"a stray pixel keeps the tile; its transparent pixels are zeroed",
         [](Tile32& t) {
             FillRect(t, 0, 0, 128, 128, 0x00336699u);
             PaintPixel(t, 60, 60, 0xFF000000u);
         },
         false, 0u},
        {"differing corners keep the tile untouched",
         [](Tile32& t) {
             FillRect(t, 0, 0, 128, 128, 0x00336699u);
             PaintPixel(t, 127, 127, 0x00112233u);
         },
         false, 0x00336699u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tile32 img;
        ASSERT_TRUE(img.Resize(256, 256));
        c.paint(img);
        ASSERT_NE(img.Tile(0, 0), nullptr);
        const NRECT r(0, 0, 128, 128);
        img.Optimize(&r);
        EXPECT_EQ(img.Tile(0, 0) == nullptr, c.freed);
        // A freed tile has no pixel address but reports its flat colour. A pushed row over it
        // holds that colour too, with row[3] being pixel (3, 5).
        if (c.freed) {
            EXPECT_EQ(img.TileColor(0, 0).value, c.flatOrPixel);
            TBpp32 color;
            EXPECT_EQ(img.PixelAddress(5, 5, &color), nullptr);
            EXPECT_EQ(color.value, c.flatOrPixel);
            const TBpp32* row = img.CachePush(img.CacheMT(0, 0), 0, 5, 10);
            EXPECT_EQ(row[3].value, c.flatOrPixel);
        } else {
            EXPECT_EQ(img.PixelGet(5, 5).value, c.flatOrPixel);
        }
    }
}

// Tile (1, 1) goes flat 255 and covers x 128 .. 255, y 128 .. 199. Pixel (127, 199) is in tile (0,
// 1) and stays 0. AllocatedRect spans the flat non-zero tile (1, 1) and the allocated tile (2, 0):
// x from 128, width 2 × 128 = 256.
TEST(CImageTile, SetTileColorFreesThePixelsAndReadsBackFlat) {
    Tile8 img;
    ASSERT_TRUE(img.Resize(300, 200));
    ASSERT_NE(img.TileAlloc(1, 1), nullptr);
    ASSERT_NE(img.TileAlloc(2, 0), nullptr);
    EXPECT_EQ(img.AllocatedTileCount(), 2);
    img.SetTileColor(1, 1, TBpp8(255));
    img.SetTileColor(3, 0, TBpp8(7));  // outside the grid: nothing
    EXPECT_EQ(img.AllocatedTileCount(), 1);
    EXPECT_EQ(img.Tile(1, 1), nullptr);
    EXPECT_EQ(img.PixelGet(140, 199).value, 255);
    EXPECT_EQ(img.PixelGet(127, 199).value, 0);
    const NRECT all = img.AllocatedRect();
    EXPECT_EQ(all.x, 128);
    EXPECT_EQ(all.w, 256);
}

// Outside the image, the reported colour is overwritten with 0 and no address is given.
TEST(CImageTile, PixelAddressOutsideReportsZero) {
    Tile32 img;
    ASSERT_TRUE(img.Resize(10, 10));
    TBpp32 color(0x12345678u);
    EXPECT_EQ(img.PixelAddress(-1, 0, &color), nullptr);
    EXPECT_EQ(color.value, 0u);
    PaintPixel(img, 3, 4, 0xFF0000FFu);
    TBpp32* p = img.PixelAddress(3, 4, &color);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->value, 0xFF0000FFu);
}

// 130 × 129 leaves the edge tiles mostly outside the image. Their zeros there must not count as
// transparency. Only alpha below 255 inside the image does, here at the last pixel (129, 128).
TEST(CImageTile, HasTransparentPixelLooksAtEveryPixelInsideTheImage) {
    Tile32 img;
    img.Resize(130, 129);  // edge tiles reach past the image
    FillRect(img, 0, 0, 130, 129, 0xFF102030u);
    img.Optimize(nullptr);
    EXPECT_FALSE(img.HasTransparentPixel()) << "the zeros of edge tiles past the image do not count";
    PaintPixel(img, 129, 128, 0xFE102030u);
    EXPECT_TRUE(img.HasTransparentPixel()) << "alpha 254 in the last pixel";
    PaintPixel(img, 129, 128, 0xFF102030u);
    EXPECT_FALSE(img.HasTransparentPixel()) << "the allocated tile is opaque again";
    Tile32 empty;
    empty.Resize(5, 5);
    EXPECT_TRUE(empty.HasTransparentPixel()) << "a new image is transparent";
}

// With every pixel painted, AllocatedRect is the whole 2 × 2 grid (256 × 256), while the detail is
// the image bounds. Two pixels at (150, 20) in tile (1, 0) and (30, 100) in tile (0, 0) give tiles
// 0 .. 255 by 0 .. 127. Their detail is x 30 .. 150 (width 121) by y 20 .. 100 (height 81), and
// the alpha-0 pixel still counts as content.
TEST(CImageTile, AllocatedRectAndItsDetail) {
    struct Case {
        std::string name;
        std::function<void(Tile32&)> paint;  // on a 200 × 130 image
        NRECT allocated;
        NRECT detail;
    };
    const Case cases[] = {
        {"empty", [](Tile32&) {}, NRECT(), NRECT()},
        {"fully painted", [](Tile32& t) { FillRect(t, 0, 0, 200, 130, 0xFF000000u); }, NRECT(0, 0, 256, 256),
         NRECT(0, 0, 200, 130)},
        {"two pixels",
         [](Tile32& t) {
             PaintPixel(t, 150, 20, 0x00000001u);
             PaintPixel(t, 30, 100, 0xFF000000u);
         },
         NRECT(0, 0, 256, 128), NRECT(30, 20, 121, 81)},
        {"allocated tiles holding only zeros have no content",
         [](Tile32& t) {
             t.TileAlloc(0, 0);
             t.TileAlloc(1, 1);
         },
         NRECT(0, 0, 256, 256), NRECT()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tile32 img;
        ASSERT_TRUE(img.Resize(200, 130));
        c.paint(img);
        EXPECT_EQ(img.AllocatedRect(), c.allocated);
        EXPECT_EQ(img.AllocatedRectDetail(), c.detail);
    }
}

// Tile (2, 1) starts at (256, 128). Local pixels (5, 7) and (9, 3) become x 261 .. 265 and y 131
// .. 135, which is 5 × 5.
TEST(CImageTile, AllocatedRectDetailOfOneBitPixels) {
    Tile1 img;
    ASSERT_TRUE(img.Resize(300, 300));
    CImage1* t = img.TileAlloc(2, 1);
    ASSERT_NE(t, nullptr);
    t->PixelSet(5, 7, Bpp1(1));
    t->PixelSet(9, 3, Bpp1(1));
    EXPECT_EQ(img.AllocatedRectDetail(), NRECT(261, 131, 5, 5));
}

// Copying onto itself must keep both the flat tiles and the allocated one. A copy into a fresh
// image must match the size, the tile count and the flat colour.
TEST(CImageTile, CopyOntoItselfKeepsThePixels) {
    Tile32 img;
    ASSERT_TRUE(img.Resize(300, 140));
    FillRect(img, 0, 0, 300, 140, 0xFF445566u);
    const NRECT all(0, 0, 300, 140);
    img.Optimize(&all);
    PaintPixel(img, 299, 139, 0xFF000001u);
    img.Copy(img);
    EXPECT_EQ(img.PixelGet(0, 0).value, 0xFF445566u);
    EXPECT_EQ(img.PixelGet(299, 139).value, 0xFF000001u);

    Tile32 copy;
    copy.Copy(img);
    EXPECT_EQ(copy.Width(), 300);
    EXPECT_EQ(copy.AllocatedTileCount(), img.AllocatedTileCount());
    EXPECT_EQ(copy.TileColor(0, 0).value, 0xFF445566u);
    EXPECT_EQ(copy.PixelGet(299, 139).value, 0xFF000001u);
}

// The only non-zero pixel is at x = 200, in tile column 1, so exactly one tile is allocated and
// the zero areas stay flat. Export back to a linear image must reproduce every pixel.
TEST(CImageTile, CopyFromALinearImageLeavesZeroSegmentsFlat) {
    CImage8 src(300, 10);
    src.Fill(Bpp8(0));
    src.PixelSet(200, 3, Bpp8(77));
    Tile8 img;
    img.Copy(src);
    EXPECT_EQ(img.Width(), 300);
    EXPECT_EQ(img.AllocatedTileCount(), 1);
    EXPECT_EQ(img.PixelGet(200, 3).value, 77);

    CImage8 back;
    img.Export(back);
    ASSERT_EQ(back.Width(), 300);
    ASSERT_EQ(back.Height(), 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 300; ++x) ASSERT_EQ(back.PixelGet(x, y).value, src.PixelGet(x, y).value) << x << "," << y;
}

// A null rectangle, an empty rectangle and a source of another size (301 wide) each leave a
// unchanged.
TEST(CImageTile, SyncBringsOverTheTilesUnderTheRectangle) {
    Tile32 a, b;
    ASSERT_TRUE(a.Resize(300, 300));
    ASSERT_TRUE(b.Resize(300, 300));
    FillRect(b, 0, 0, 300, 300, 0xFF000000u);
    const NRECT all(0, 0, 300, 300);
    b.Optimize(&all);
    PaintPixel(b, 130, 5, 0xFFFFFFFFu);
    PaintPixel(a, 5, 5, 0xFF0000FFu);

    a.Sync(b, nullptr);
    const NRECT none;
    a.Sync(b, &none);
    Tile32 other;
    ASSERT_TRUE(other.Resize(301, 300));
    a.Sync(other, &all);
    EXPECT_EQ(a.PixelGet(5, 5).value, 0xFF0000FFu) << "null rectangles and other sizes change nothing";

    // x 10 .. 209 spans tile columns 0 and 1, and y 10 .. 29 lies in tile row 0.
    const NRECT firstRow(10, 10, 200, 20);  // tiles (0, 0) and (1, 0)
    a.Sync(b, &firstRow);
    EXPECT_EQ(a.Tile(0, 0), nullptr);
    EXPECT_EQ(a.TileColor(0, 0).value, 0xFF000000u);
    EXPECT_EQ(a.PixelGet(130, 5).value, 0xFFFFFFFFu);
    EXPECT_EQ(a.PixelGet(131, 5).value, 0xFF000000u);
    EXPECT_EQ(a.PixelGet(5, 200).value, 0u) << "tile row 1 lies outside the rectangle";
}

}  // namespace
}  // namespace neet
