// The filter job record, the tile range and the tile driver of threaded filters.
#include "engine/image/filter_job.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/image/image_tile.h"
#include "tests/support/image_test_support.h"
#include "tests/support/report_clock.h"

namespace {

using namespace neet;

class FilterJobTest : public testing::Test {
protected:
    void TearDown() override { NSetMultiThread(true); }
};

TEST_F(FilterJobTest, SetLeavesAMaskOfFlatTilesOutAndFiltersTheWholeTarget) {
    Tile32 layer;
    ASSERT_TRUE(layer.Resize(300, 200));
    Tile8 none, all;
    ASSERT_TRUE(none.Resize(300, 200));
    ASSERT_TRUE(all.Resize(300, 200));
    for (int row = 0; row < all.Rows(); ++row)
        for (int col = 0; col < all.Cols(); ++col) all.SetTileColor(col, row, TBpp8(255));
    for (const Tile8* mask : {&none, &all}) {
        CFilterInfo info;
        info.Set(layer, 40, 0, *mask, nullptr);
        EXPECT_EQ(info.mask, nullptr);
        EXPECT_TRUE(info.rect == NRECT(0, 0, 300, 200));
    }
}

TEST_F(FilterJobTest, SetMovesTheMaskedAreaIntoTargetPixels) {
    // The only allocated tile of the selection is column 2, row 1; the
    // layer lies 40 pixels right of the canvas origin.
    Tile8 layer, mask;
    ASSERT_TRUE(layer.Resize(400, 300));
    ASSERT_TRUE(mask.Resize(440, 300));
    ASSERT_NE(mask.TileAlloc(2, 1), nullptr);
    CFilterInfo info;
    info.Set(layer, 40, 0, mask, nullptr);
    EXPECT_EQ(info.mask, &mask);
    EXPECT_EQ(info.ofsX, 40);
    EXPECT_TRUE(info.rect == NRECT(216, 128, 128, 128));
}

TEST_F(FilterJobTest, FilterRangeCoversEveryTouchedTileAndASpareOne) {
    struct Row {
        NRECT rect;
        int x, y, cols, rows;
    } rows[] = {
        {{-10, 0, 128, 128}, 0, 0, 3, 3},        // truncation toward zero
        {{216, 128, 128, 128}, 1, 1, 3, 3},      // straddles columns 1 and 2
        {{0, 0, 300, 200}, 0, 0, 5, 4},          // columns 0..4, rows 0..3
        {{0, 0, 0, 0}, 0, 0, 2, 2},              // nothing but the spare tiles
        {{-300, -129, 1, 1}, -2, -1, 3, 3},
        {{0, 0, 2147483647, 5}, 0, 0, 16777218, 3},  // no count wraps
    };
    for (const Row& r : rows) {
        int x = 99, y = 99, cols = 99, rws = 99;
        GetFilterRange(&r.rect, x, y, cols, rws);
        EXPECT_EQ(x, r.x) << r.rect.x;
        EXPECT_EQ(y, r.y) << r.rect.x;
        EXPECT_EQ(cols, r.cols) << r.rect.x;
        EXPECT_EQ(rws, r.rows) << r.rect.x;
    }
}

// A rule that inverts the colour channels and keeps alpha.
TBpp32 Invert(const Tile32&, int, int, TBpp32 p) { return TBpp32(p.value ^ 0x00FFFFFFu); }

TEST_F(FilterJobTest, ContentTilesAreFilteredInsideTheImageAndEmptyTilesStayFlat) {
    // 300 × 200: columns 3 and 4 and rows 2 and 3 of the range lie beyond the grid.
    for (bool multi : {true, false}) {
        NSetMultiThread(multi);
        Tile32 img;
        ASSERT_TRUE(img.Resize(300, 200));
        img.SetTileColor(1, 0, TBpp32(0x80102030u));      // flat, non-zero: filtered
        CImage32* edge = img.TileAlloc(2, 1);              // holds the right and bottom edges
        ASSERT_NE(edge, nullptr);
        edge->Fill(TBpp32(0xFF000000u));
        CFilterInfo info;
        info.rect.Set(0, 0, 300, 200);
        ASSERT_TRUE(FilterTiles(&info, img, -1, Invert));
        EXPECT_EQ(img.Tile(0, 0), nullptr);  // flat 0: no job
        EXPECT_EQ(img.TileColor(0, 0).value, 0u);
        EXPECT_EQ(img.PixelGet(200, 50).value, 0x80EFDFCFu);
        EXPECT_EQ(img.PixelGet(299, 199).value, 0xFFFFFFFFu);
        // Pixels of the tile beyond the image are not computed.
        EXPECT_EQ(edge->PixelGet(300 - 256, 5).value, 0xFF000000u);
        EXPECT_EQ(edge->PixelGet(5, 200 - 128).value, 0xFF000000u);
        EXPECT_EQ(img.AllocatedTileCount(), 2) << "multi " << multi;
    }
}

TEST_F(FilterJobTest, MaskWeightsBlendTheResultWithTheUnfilteredPixel) {
    // Target pixel x is governed by mask pixel x + 3; the mask is 10 wide,
    // so target pixels 7 and beyond read outside it (weight 0).
    Tile32 img;
    ASSERT_TRUE(img.Resize(12, 1));
    CImage32* t = img.TileAlloc(0, 0);
    ASSERT_NE(t, nullptr);
    t->Fill(TBpp32(0x40102030u));
    Tile8 mask;
    ASSERT_TRUE(mask.Resize(10, 1));
    const uint8_t weights[10] = {255, 255, 255, 0, 255, 128, 1, 254, 255, 255};
    for (int x = 0; x < 10; ++x) mask.TileAlloc(0, 0)->PixelSet(x, 0, TBpp8(weights[x]));
    CFilterInfo info;
    info.rect.Set(0, 0, 12, 1);
    info.mask = &mask;
    info.ofsX = 3;
    ASSERT_TRUE(FilterTiles(&info, img, -1, [](const Tile32&, int, int, TBpp32) { return TBpp32(0xC0F0E0D0u); }));
    const auto blend = [](uint32_t r, uint32_t u, int m) { return (r * m + u * (255 - m)) / 255; };
    for (int x = 0; x < 12; ++x) {
        const int m = x + 3 < 10 ? weights[x + 3] : 0;
        const uint32_t want = blend(0xC0, 0x40, m) << 24 | blend(0xF0, 0x10, m) << 16 |
                              blend(0xE0, 0x20, m) << 8 | blend(0xD0, 0x30, m);
        EXPECT_EQ(img.PixelGet(x, 0).value, want) << "x " << x << " m " << m;
    }
}

TEST_F(FilterJobTest, NeighbourFiltersReadAnUnchangedCopyAndReachEmptyTiles) {
    // Each pixel takes its left neighbour: a rule reading pixels the filter
    // has already rewritten would smear the one pixel along the whole row.
    for (bool multi : {true, false}) {
        NSetMultiThread(multi);
        Tile8 img;
        ASSERT_TRUE(img.Resize(300, 200));
        img.TileAlloc(0, 0)->PixelSet(127, 3, TBpp8(9));
        CFilterInfo info;
        info.rect.Set(0, 0, 300, 200);
        ASSERT_TRUE(FilterTiles(&info, img, 1, [](const Tile8& src, int x, int y, TBpp8) {
            return src.PixelGet(x - 1, y);
        }));
        EXPECT_EQ(img.PixelGet(127, 3).value, 0);
        EXPECT_EQ(img.PixelGet(128, 3).value, 9);  // in tile (1, 0), which held nothing
        EXPECT_EQ(img.PixelGet(129, 3).value, 0);
        EXPECT_EQ(img.AllocatedTileCount(), 4) << "reach 1 from tile (0, 0)";
    }
}

TEST_F(FilterJobTest, ACopyThatCannotBeMadeChangesNothing) {
    Tile8 img;
    ASSERT_TRUE(img.Resize(300, 200));
    img.TileAlloc(1, 1)->Fill(TBpp8(7));
    CFilterInfo info;
    info.rect.Set(0, 0, 300, 200);
    bool ran = false;
    {
        kvtest::MallocLimit limit(1000);  // no tile (16 KiB) can be allocated
        EXPECT_FALSE(FilterTiles(&info, img, 1, [&](const Tile8&, int, int, TBpp8) {
            ran = true;
            return TBpp8(1);
        }));
    }
    EXPECT_FALSE(ran);
    EXPECT_EQ(img.PixelGet(130, 130).value, 7);
    EXPECT_EQ(img.AllocatedTileCount(), 1);
}

// The left neighbour, as a pixel rule and as a row rule.
struct LeftNeighbour {
    TBpp8 operator()(const Tile8& src, int x, int y, TBpp8) const { return src.PixelGet(x - 1, y); }
};
struct LeftNeighbourRows {
    void Row(const Tile8& src, int x, int y, int n, TBpp8* out) const {
        for (int i = 0; i < n; ++i) out[i] = src.PixelGet(x + i - 1, y);
    }
};

TEST_F(FilterJobTest, RowRulesAndPixelRulesGiveTheSameBlend) {
    // Mask pixel x governs pixel x; a row of the mask is 0 throughout, the
    // others hold every weight.
    Tile8 img, mask;
    ASSERT_TRUE(img.Resize(300, 200));
    ASSERT_TRUE(mask.Resize(300, 200));
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 300; ++x) {
            img.TileAlloc(x / 128, y / 128)->PixelSet(x % 128, y % 128, TBpp8(uint8_t(x * 7 + y)));
            if (y != 50) mask.TileAlloc(x / 128, y / 128)->PixelSet(x % 128, y % 128, TBpp8(uint8_t(x + y * 3)));
        }
    }
    CFilterInfo info;
    info.rect.Set(0, 0, 300, 200);
    info.mask = &mask;
    Tile8 byPixel, byRow;
    ASSERT_TRUE(CopyTiles(byPixel, img));
    ASSERT_TRUE(CopyTiles(byRow, img));
    ASSERT_TRUE(FilterTiles(&info, byPixel, 1, LeftNeighbour{}));
    ASSERT_TRUE(FilterTiles(&info, byRow, 1, LeftNeighbourRows{}));
    EXPECT_TRUE(kvtest::SamePixels(byPixel, byRow));
    EXPECT_EQ(byRow.PixelGet(10, 50).value, img.PixelGet(10, 50).value);
    EXPECT_EQ(byRow.PixelGet(255, 0).value, img.PixelGet(254, 0).value);
}

TEST_F(FilterJobTest, FromASourceIntoASecondImage) {
    // Tiles with content in reach of src's get src's pixels, filtered where
    // the mask selects and plain where it is 0; dst keeps its other tiles.
    Tile8 src, dst, mask;
    ASSERT_TRUE(src.Resize(600, 100));
    ASSERT_TRUE(dst.Resize(600, 100));
    ASSERT_TRUE(mask.Resize(600, 100));
    src.TileAlloc(1, 0)->Fill(TBpp8(40));
    src.TileAlloc(1, 0)->PixelSet(127, 3, TBpp8(90));
    for (int col = 0; col < dst.Cols(); ++col) dst.SetTileColor(col, 0, TBpp8(200));
    mask.TileAlloc(2, 0)->Fill(TBpp8(255));
    CFilterInfo info;
    info.rect.Set(0, 0, 600, 100);
    info.mask = &mask;
    ASSERT_TRUE(FilterTiles(&info, src, dst, 1, LeftNeighbour{}));
    EXPECT_EQ(dst.PixelGet(0, 3).value, 0) << "within reach, mask 0: src's pixel";
    EXPECT_EQ(dst.PixelGet(254, 3).value, 40);
    EXPECT_EQ(dst.PixelGet(255, 3).value, 90);
    EXPECT_EQ(dst.PixelGet(256, 3).value, 90) << "selected: filtered";
    EXPECT_EQ(dst.PixelGet(257, 3).value, 0);
    EXPECT_EQ(dst.PixelGet(400, 3).value, 200) << "out of reach: dst's own";
    EXPECT_EQ(src.PixelGet(256, 3).value, 0) << "src is only read";
    Tile8 other;
    ASSERT_TRUE(other.Resize(600, 99));
    EXPECT_FALSE(FilterTiles(&info, src, other, 1, LeftNeighbour{}));
    EXPECT_EQ(other.AllocatedTileCount(), 0);
}

bool CancelAtOnce(CCallbackInfo) { return false; }

TEST_F(FilterJobTest, ACancelAfterTheFirstBatchKeepsExactlyThatBatch) {
    // 40 content tiles: a batch of 12 on threads, or one tile serially.
    kvtest::EveryReportPasses clock;
    for (bool multi : {true, false}) {
        NSetMultiThread(multi);
        Tile8 img;
        ASSERT_TRUE(img.Resize(8 * kTileEdge, 5 * kTileEdge));
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 8; ++col) img.SetTileColor(col, row, TBpp8(1));
        CFilterInfo info;
        info.rect.Set(0, 0, img.Width(), img.Height());
        info.callback = &CancelAtOnce;
        EXPECT_FALSE(FilterTiles(&info, img, -1, [](const Tile8&, int, int, TBpp8) { return TBpp8(2); }));
        int filtered = 0;
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 8; ++col) filtered += img.PixelGet(col * kTileEdge, row * kTileEdge).value == 2;
        EXPECT_EQ(filtered, multi ? 12 : 1);
        EXPECT_EQ(img.PixelGet(0, 0).value, 2) << "tiles run in row order";
    }
}

}  // namespace
