// The copy buffers of the active layer and selection (refreshing part of
// them, restoring a cancelled edit from them) and the preview sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <type_traits>

#include "engine/document/engine.h"
#include "engine/document/layer_store.h"
#include "engine/image/image.h"
#include "engine/image/point_access.h"
#include "tests/engine/document/document_test_support.h"

namespace neet {
namespace {

using kvtest::FillRect;
using kvtest::PaintFixture;
using kvtest::SamePixels;
using kvtest::Pix;

// Every level of two chains holds the same pixels.
template <class Chain>
::testing::AssertionResult SameLevels(const Chain& a, const Chain& b) {
    // Level 0 is the store itself, which the callers compare on their own, so the walk starts at
    // level 1 and runs up to and including kLevels.
    for (int k = 1; k <= Chain::kLevels; ++k)
        if (auto r = SamePixels(*a.Level(k), *b.Level(k)); !r) return r << " (level " << k << ")";
    return ::testing::AssertionSuccess();
}

// For each raster depth, a layer is painted, snapshotted, edited over a rectangle and restored
// from the copy buffers. The restored store and every one of its mip levels must then equal the
// snapshot.
TEST(DocumentCopyBuffers, CancellingAnEditRestoresTheLayerExactlyAtEveryDepth) {
    for (TLayerType kind : {LayerType1Bpp, LayerType8Bpp, LayerType32Bpp, LayerType64Bpp}) {
        SCOPED_TRACE(kind);
        kvtest::EngineDoc d;
        d.doc.Initialize(300, 200, kind);
        CMangaLayer* layer = d.doc.ActiveLayer();
        // PaintFixture also leaves tile (1, 0) flat in a non-zero colour, so the restore has to
        // bring back painted tiles, flat tiles and empty tiles alike.
        WithKindStore(*layer, [](auto& store, auto&) { PaintFixture(store, 20, 10, 200, 150); });
        layer->OnUpdate();
        // The copy buffers are filled on SetActive, so this call must follow the paint and
        // OnUpdate. Made any earlier, the buffers would hold an empty store and the restore would
        // wipe the fixture.
        d.doc.SetActive(0);  // the copy buffers take the painted layer
        CMangaLayer before;
        before.Copy(layer, &d.doc);

        // An edit reaching into flat tiles, cancelled over its rectangle.
        const NRECT edit(100, 50, 190, 140);
        // The fill covers 190 × 140 pixels from (100, 50), so it runs from painted pixels into the
        // flat tile and past the painted area.
        WithKindStore(*layer, [&](auto& store, auto&) {
            using P = typename std::remove_reference_t<decltype(store)>::PixelType;
            FillRect(store, edit.x, edit.y, edit.w, edit.h, Pix<P>(3));
        });
        layer->OnUpdate(edit);
        // Writes the copy-buffer pixels back over the edit rectangle only; OnUpdate(edit) has
        // already marked the levels there as stale.
        d.doc.UnsyncCopy(&edit);

        WithKindStore(*layer, [&](auto& store, auto& chain) {
            WithKindStore(before, [&](auto& s0, auto& c0) {
                // The nested generic lambdas are compiled for every pair of store types, and only
                // a matching pair can be compared. Both layers have the same kind, so at run time
                // only that branch is reached.
                if constexpr (std::is_same_v<decltype(store), decltype(s0)>) {
                    EXPECT_TRUE(SamePixels(store, s0));
                    EXPECT_TRUE(SameLevels(chain, c0)) << "the levels are rebuilt where it was restored";
                }
            });
        });
    }
}

TEST(DocumentCopyBuffers, ARectangleRefreshesOnlyTheTilesItMeets) {
    kvtest::EngineDoc d;
    d.doc.Initialize(400, 130, LayerType8Bpp);
    Tile8& store = d.doc.ActiveLayer()->image8;
    FillRect(store, 10, 10, 5, 5, TBpp8(40));    // tile column 0
    FillRect(store, 300, 10, 5, 5, TBpp8(40));   // tile column 2
    // The refresh goes tile by tile. The rectangle (20, 20, 10, 10) touches only tile column 0, so
    // (12, 12), which lies outside the rectangle but in the same tile, is copied, while (302, 12)
    // in column 2 is not.
    d.doc.UpdateCopy(20, 20, 10, 10);
    EXPECT_EQ(d.doc.copy8.PixelGet(12, 12).value, 40);
    EXPECT_EQ(d.doc.copy8.PixelGet(302, 12).value, 0) << "a tile the rectangle misses";
    d.doc.UpdateCopy(0, 0, 400, 130);  // the whole store
    EXPECT_TRUE(SamePixels(d.doc.copy8, store));
    // Refreshing an 8-bit layer gives the 32-bit buffer no tiles.
    EXPECT_EQ(d.doc.copy32.AllocatedTileCount(), 0) << "only the active depth";

    // The mask's copy takes exactly the rectangle's pixels, not whole tiles.
    Tile8& mask = d.doc.ActiveSelect()->mask;
    FillRect(mask, 0, 0, 40, 40, TBpp8(255));
    // Unlike UpdateCopy, the mask copy is exact: (10, 10, 5, 5) covers x and y from 10 through 14,
    // so (14, 14) is copied and (15, 14) and (9, 10) stay 0.
    d.doc.UpdateCopySelect(10, 10, 5, 5);
    EXPECT_EQ(d.doc.copySelect.PixelGet(10, 10).value, 255);
    EXPECT_EQ(d.doc.copySelect.PixelGet(14, 14).value, 255);
    EXPECT_EQ(d.doc.copySelect.PixelGet(15, 14).value, 0);
    EXPECT_EQ(d.doc.copySelect.PixelGet(9, 10).value, 0);
    d.doc.UpdateCopySelect(0, 0, 400, 130);
    EXPECT_TRUE(SamePixels(d.doc.copySelect, mask));
}

TEST(DocumentCopyBuffers, CancellingRestoresTheMaskAndItsLevels) {
    kvtest::EngineDoc d;
    d.doc.Initialize(256, 256, LayerType32Bpp);
    CMangaSelect* s = d.doc.ActiveSelect();
    FillRect(s->mask, 0, 0, 100, 100, TBpp8(255));
    s->OnUpdate();
    // With no arguments the whole mask is copied, which is the state the later restore reads from.
    d.doc.UpdateCopySelect();
    CMangaSelect before;
    before.Copy(s);

    const NRECT edit(50, 50, 150, 150);
    FillRect(s->mask, edit.x, edit.y, edit.w, edit.h, TBpp8(9));
    // OnUpdate(&edit) rebuilds the mask's levels over the rectangle, so the restore has to rebuild
    // them too; the SameLevels check covers that.
    s->OnUpdate(&edit);
    d.doc.UnsyncCopySelect(&edit);
    EXPECT_TRUE(SamePixels(s->mask, before.mask));
    EXPECT_TRUE(SameLevels(s->mipmap, before.mipmap));

    // A null rectangle makes both restores do nothing, so the mask keeps the restored pixels.
    d.doc.UnsyncCopySelect(nullptr);  // nothing to restore
    d.doc.UnsyncCopy(nullptr);
    EXPECT_TRUE(SamePixels(s->mask, before.mask));
}

TEST(DocumentCopyBuffers, ARefreshEmptiesTheSoftEdgeImages) {
    kvtest::EngineDoc d;
    d.doc.Initialize(200, 200, LayerType32Bpp);
    FillRect(d.doc.density.gauss32, 0, 0, 10, 10, TBpp32(0xFF000000u));
    // The soft-edge image was painted before the refresh and must have no tiles afterwards, even
    // though the refresh rectangle covers only a 10 × 10 corner.
    d.doc.UpdateCopy(0, 0, 10, 10);
    EXPECT_EQ(d.doc.density.gauss32.AllocatedTileCount(), 0);
}

TEST(DocumentPreview, TheScaleIsTheSmallestThatCoversThePreview) {
    kvtest::EngineDoc d;
    d.doc.Initialize(4000, 320);  // only the width decides
    CMangaLayer* vector = d.Add(LayerTypeVector, 1);
    const struct {
        int w;
        double scale;
    } cases[] = {
        {100, 1.0 / 32}, {125, 1.0 / 32}, {126, 1.0 / 16}, {200, 1.0 / 16}, {250, 1.0 / 16},
        {900, 1.0 / 4},  {2000, 0.5},     {2001, 1.0},     {5000, 1.0},
    };
    // The scale is the smallest power-of-two fraction, from 1/32 up to 1, at which the scaled
    // canvas width reaches the preview width. 4000/32 = 125 covers 125 but not 126, which needs
    // 4000/16 = 250. 900 needs 4000/4 = 1000. Anything above 4000/2 = 2000 gets 1, even 5000.
    for (const auto& c : cases) {
        d.doc.ResizePreview(c.w, 80);
        EXPECT_EQ(d.doc.previewScale, c.scale) << c.w;
        EXPECT_EQ(d.doc.preview->Width(), c.w);
        EXPECT_EQ(d.doc.preview->Height(), 80);
        // The scaled preview is the canvas size times the scale, truncated: at 1/32 that is 125 ×
        // 10.
        const int sw = static_cast<int>(4000 * c.scale), sh = static_cast<int>(320 * c.scale);
        EXPECT_EQ(d.doc.previewScaled->Width(), sw) << c.w;
        EXPECT_EQ(d.doc.previewScaled->Height(), sh) << c.w;
        // A vector layer's navigation image is resized along with the scaled preview.
        EXPECT_EQ(vector->naviImage.Width(), sw) << "vector layers follow";
        EXPECT_EQ(vector->naviImage.Height(), sh);
    }
}


TEST(DocumentCaches, PixelGetKeepsItsTilesUntilClearCache) {
    kvtest::EngineDoc d;
    d.doc.Initialize(300, 300);
    d.doc.checkerBG = false;
    // The red background does not reach the cache: (6, 5), which no layer covers, reads 0.
    d.doc.bgColor = TBpp32(0xFFFF0000u);  // the cache composites on transparency all the same
    CMangaLayer* l = d.Add(LayerType32Bpp, 1);
    PointSet(&l->image32, 5, 5, TBpp32(0xFF0000FFu));
    PointSet(&l->image32, 130, 260, TBpp32(0xFF00FF00u));
    EXPECT_EQ(d.doc.PixelGet(5, 5).value, 0xFF0000FFu);
    EXPECT_EQ(d.doc.PixelGet(6, 5).value, 0u);
    EXPECT_EQ(d.doc.PixelGet(130, 260).value, 0xFF00FF00u) << "tile (1, 2)";
    // Points outside the 300 × 300 canvas, on either side, read 0.
    EXPECT_EQ(d.doc.PixelGet(-1, 5).value, 0u);
    EXPECT_EQ(d.doc.PixelGet(5, 300).value, 0u);

    PointSet(&l->image32, 5, 5, TBpp32(0xFFFFFFFFu));
    // The cache keeps the first composite of the tile, so a direct store edit stays unseen until
    // ClearCache drops the tiles.
    EXPECT_EQ(d.doc.PixelGet(5, 5).value, 0xFF0000FFu) << "edits do not refresh the cache";
    d.doc.ClearCache();
    EXPECT_EQ(d.doc.PixelGet(5, 5).value, 0xFFFFFFFFu);
}

TEST(DocumentCaches, CacheLineCompositesA64RowBandAndKeepsItsCanvasRows) {
    kvtest::EngineDoc d;
    d.doc.Initialize(40, 100);
    CMangaLayer* l = d.Add(LayerType32Bpp, 1);
    for (int y = 60; y < 100; ++y) PointSet(&l->image32, 3, y, TBpp32(0xFF000000u | static_cast<uint32_t>(y)));

    // Row 99 falls in the 64-row band that starts at 64, cut off at the canvas bottom. Rows 64
    // through 99 are composited and their lineCache entries set. 0x63 is 99, the value painted
    // into that row.
    const TBpp32* row = d.doc.CacheLine(99, false);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row[3].value, 0xFF000063u);
    for (int y = 0; y < 100; ++y) EXPECT_EQ(d.doc.lineCache[y] != nullptr, y >= 64) << y;
    // Row 70 lies in the band already built, so it is served without compositing again; 0x46 is
    // 70.
    EXPECT_EQ(d.doc.CacheLine(70, false)[3].value, 0xFF000046u) << "from the same band";
    EXPECT_EQ(d.doc.CacheLine(99, false), row) << "cached";
    // Rows outside 0 … height−1 give null, not the fallback row.
    EXPECT_EQ(d.doc.CacheLine(100, false), nullptr);
    EXPECT_EQ(d.doc.CacheLine(-1, false), nullptr);

    // With masked, the selected pixels change colour.
    FillRect(d.doc.ActiveSelect()->mask, 0, 0, 10, 10, TBpp8(255));
    // With masked set, selected pixels are tinted. Pixel 20 is neither selected nor covered by a
    // layer, so it stays 0.
    const TBpp32* masked = d.doc.CacheLine(5, true);
    ASSERT_NE(masked, nullptr);
    EXPECT_NE(masked[5].value, masked[20].value);
    EXPECT_EQ(masked[20].value, 0u);
    d.doc.ClearCache();
    // ClearCache comes first so that the masked rows are built again, and with no active selection
    // a masked request gives null.
    d.doc.selectActive = -1;  // no active selection
    EXPECT_EQ(d.doc.CacheLine(5, true), nullptr);
}

TEST(DocumentCaches, ARowThatCannotBeCachedComesBackEmpty) {
    kvtest::EngineDoc d;
    d.doc.Initialize(1000, 100);
    FillRect(d.Add(LayerType32Bpp, 1)->image32, 0, 0, 1000, 100, TBpp32(0xFF123456u));
    std::fill_n(d.doc.lineFallback.get(), 1000, TBpp32(0xDEADBEEFu));  // what an earlier use left
    // 1000 × 4 × 8 bytes is room for only eight 32-bit rows, far short of a 64-row band, so the
    // band cannot be allocated. The limit is reset to 0 before the assertions, so a failing
    // assertion cannot leave it in place for later tests.
    NImageMallocSetLimit(1000 * 4 * 8);  // no band of 64 rows
    const TBpp32* row = d.doc.CacheLine(10, false);
    NImageMallocSetLimit(0);
    // When no band can be allocated, the call falls back to lineFallback and clears it instead of
    // returning the stale content written above.
    ASSERT_EQ(row, d.doc.lineFallback.get());
    for (int x = 0; x < 1000; ++x) ASSERT_EQ(row[x].value, 0u) << x;
}

}  // namespace
}  // namespace neet
