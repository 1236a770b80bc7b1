/*
 * Checks how a layer keeps its derived data in step with its pixels. Each test builds a TestDoc of
 * a chosen size, adds a layer of a chosen kind, paints it with FillRect, PointSet or SetTileColor,
 * and calls one update, optimise, histogram, brush-image or copy method. It then reads the results
 * back: the layer kind, mip levels, thumbnails, halftone screen, effect image, histograms and byte
 * sizes. The brush test compares two layers given the same dabs, one told which rows were written
 * and one not, and they must end up identical.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "document_test_support.h"
#include "engine/document/layer.h"
#include "engine/image/changed_rows.h"

namespace neet {
namespace {

using kvtest::FillRect;
using kvtest::SameStoreAndLevels;
using kvtest::SameTiles;
using kvtest::TestDoc;

// std::accumulate returns the type of its start value, so the uint64_t{0} start keeps the sum of
// the 256 bins in 64 bits.
uint64_t Total(const uint64_t (&h)[256]) { return std::accumulate(h, h + 256, uint64_t{0}); }

// Reading NeedLayerViewUpdate uses up the request: it answers true once after an edit and false on
// the next call.
TEST(CMangaLayerUpdate, EditAsksForTheLayerListOnce) {
    CMangaLayer l;
    EXPECT_FALSE(l.NeedLayerViewUpdate());
    const uint64_t id = l.EditID();
    l.Edit();
    EXPECT_TRUE(l.IsEdited());
    EXPECT_TRUE(l.NeedHistUpdate());
    // Each Edit raises EditID by exactly one.
    EXPECT_EQ(l.EditID(), id + 1);
    EXPECT_TRUE(l.NeedLayerViewUpdate());
    EXPECT_FALSE(l.NeedLayerViewUpdate());
    // Recomputing the histogram clears the pending histogram flag that Edit set.
    l.UpdateHistogram();
    EXPECT_FALSE(l.NeedHistUpdate());
}

// Only a layer of one hue converts. Full opacity everywhere gives 1-bit, mixed opacity gives 8-bit
// that keeps the hue as the layer colour, two hues stay 32-bit, and an empty layer becomes 1-bit
// black.
TEST(CMangaLayerUpdate, AOneColourLayerBecomesACheaperKind) {
    constexpr uint32_t kRed = 0xFFFF0000u;
    struct Case {
        const char* name;
        uint32_t colours[3];  // painted in three spots; 0 leaves a spot empty
        bool flatTile;        // tile (1, 0) flat in the first colour
        bool converted;
        TLayerType kind;
        uint32_t colour;
    } const cases[] = {
        {"opaque red", {kRed, kRed, 0}, true, true, LayerType1Bpp, kRed},
        {"red at opacities", {kRed, 0x80FF0000u, 0x20FF0000u}, false, true, LayerType8Bpp, kRed},
        {"red and blue", {kRed, 0xFF0000FFu, 0}, false, false, LayerType32Bpp, 0xFF000000u},
        {"empty", {0, 0, 0}, false, true, LayerType1Bpp, 0xFF000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDoc doc(300, 200);
        CMangaLayer l;
        doc.Add(l, LayerType32Bpp);
        for (int i = 0; i < 3; ++i)
            if (c.colours[i] != 0) FillRect(l.image32, 10 + i * 20, 150, 5, 5, TBpp32(c.colours[i]));
        // The flat tile has no pixels of its own, so conversion must carry the tile colour across
        // as well.
        if (c.flatTile) l.image32.SetTileColor(1, 0, TBpp32(c.colours[0]));
        EXPECT_EQ(l.OptimizeType32(), c.converted);
        EXPECT_EQ(l.kind, c.kind);
        EXPECT_EQ(l.Color().value, c.colour);
        if (!c.converted) continue;
        // A converted layer leaves its 32-bit store with no tiles.
        EXPECT_EQ(l.image32.AllocatedTileCount(), 0);
        for (int i = 0; i < 3; ++i) {
            // In 1-bit a spot reads 1 wherever a colour was painted. In 8-bit it reads the
            // colour's alpha byte, so 0x80FF0000 gives 0x80 = 128. Each sample at (12 + 20i, 152)
            // lies inside spot i.
            const int expect = c.kind == LayerType1Bpp ? (c.colours[i] != 0) : (c.colours[i] >> 24);
            const int got = c.kind == LayerType1Bpp ? l.image1.PixelGet(12 + i * 20, 152).value
                                                    : l.image8.PixelGet(12 + i * 20, 152).value;
            EXPECT_EQ(got, expect) << i;
        }
        // The flat 32-bit tile stays flat after conversion: no 1-bit tile is allocated and the
        // tile colour reads 1.
        if (c.flatTile) {
            EXPECT_EQ(l.image1.Tile(1, 0), nullptr);
            EXPECT_EQ(l.image1.TileColor(1, 0).value, 1);
        }
    }
}

TEST(CMangaLayerUpdate, AnEightBitLayerOfOnlyFullAndEmptyBecomesOneBit) {
    // One pixel at grey 128 is enough to keep the layer 8-bit; with only 255 and 0 present it
    // becomes 1-bit.
    for (int grey : {255, 128}) {
        TestDoc doc(200, 200);
        CMangaLayer l;
        doc.Add(l, LayerType8Bpp);
        FillRect(l.image8, 10, 10, 30, 30, TBpp8(255));
        PointSet(&l.image8, 150, 150, TBpp8(grey));
        const bool oneBit = grey == 255;
        EXPECT_EQ(l.OptimizeType8(), oneBit);
        EXPECT_EQ(l.kind, oneBit ? LayerType1Bpp : LayerType8Bpp);
        if (oneBit) {
            EXPECT_EQ(l.image1.PixelGet(150, 150).value, 1);
            // (9, 10) is just left of the filled square, so it must stay 0.
            EXPECT_EQ(l.image1.PixelGet(9, 10).value, 0);
            EXPECT_EQ(l.image8.AllocatedTileCount(), 0);
            // Level 1 of the 1-bit layer holds 0..255 values; pixel (10, 10) covers source pixels
            // near (20, 20), which are all filled.
            EXPECT_EQ(l.mip1.Level(1)->PixelGet(10, 10).value, 255);
        }
    }
}

// A next level 768 wide fits and one 770 wide does not. So 4000 × 3000 counts level 2 (its level 3
// is 500 wide), 1536 × 1536 counts the store, and 1538 × 100 counts level 1.
TEST(CMangaLayerUpdate, TheHistogramTakesTheLevelWhoseNextLevelFits) {
    struct Case {
        int w, h;
        uint64_t pixels;  // of the image counted
    } const cases[] = {
        {4000, 3000, 1000 * 750},   // level 2: level 3 is 500 × 375
        {1536, 1536, 1536 * 1536},  // the store: level 1 is 768 × 768
        {1538, 100, 770 * 50},      // level 1: level 1 is 770 wide
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        TestDoc doc(c.w, c.h);
        CMangaLayer l;
        doc.Add(l, LayerType32Bpp);
        // Every tile is flat 0xFF102030, so each pixel of any level counts the same values.
        for (int r = 0; r < l.image32.Rows(); ++r)
            for (int col = 0; col < l.image32.Cols(); ++col) l.image32.SetTileColor(col, r, TBpp32(0xFF102030u));
        l.OnUpdate();
        l.UpdateHistogram();
        // histograms[1] gets one count per pixel, all at 0x10. histograms[0] gets three counts per
        // pixel, one of them at 0x20.
        EXPECT_EQ(Total(l.histograms[1]), c.pixels);
        EXPECT_EQ(l.histograms[1][0x10], c.pixels);
        EXPECT_EQ(l.histograms[0][0x20], c.pixels);
        EXPECT_EQ(Total(l.histograms[0]), 3 * c.pixels);
    }
}

// All 100 × 50 = 5000 pixels are counted, 100 at 77 and 4900 at 0. histograms[1] stays empty for
// an 8-bit layer.
TEST(CMangaLayerUpdate, AnEightBitHistogramCountsEveryPixel) {
    TestDoc doc(100, 50);
    CMangaLayer l;
    doc.Add(l, LayerType8Bpp);
    FillRect(l.image8, 0, 0, 10, 10, TBpp8(77));
    l.UpdateHistogram();
    EXPECT_EQ(l.histograms[0][77], 100u);
    EXPECT_EQ(l.histograms[0][0], 5000u - 100u);
    EXPECT_EQ(Total(l.histograms[1]), 0u);
}

// A 256 × 128 document gives a 36 × 18 thumbnail. Thumbnail pixel (5, 5) maps to roughly (35, 35),
// inside the 64 × 64 dab.
TEST(CMangaLayerUpdate, ABrushStrokeRefreshesTheThumbnailOnlyWhenItCloses) {
    TestDoc doc(256, 128);
    CMangaLayer l;
    doc.Add(l, LayerType32Bpp);
    l.OnUpdate();
    ASSERT_EQ(l.thumb32.Width(), 36);
    ASSERT_EQ(l.thumb32.Height(), 18);
    EXPECT_EQ(l.thumb32.PixelGet(5, 5).value, 0u);
    const NRECT dab(0, 0, 64, 64);
    FillRect(l.image32, dab.x, dab.y, dab.w, dab.h, TBpp32(0xFF00FF00u));
    // A brush update refreshes mip level 1 at once, where pixel (5, 5) covers (10, 10), but leaves
    // the thumbnail until the stroke closes.
    l.OnUpdateBrush(dab);
    EXPECT_EQ(l.thumb32.PixelGet(5, 5).value, 0u);
    EXPECT_EQ(l.mip32.Level(1)->PixelGet(5, 5).value, 0xFF00FF00u);
    l.OnUpdateBrushClose(dab);
    EXPECT_EQ(l.thumb32.PixelGet(5, 5).value, 0xFF00FF00u);
}

// Handing OnUpdateBrush the changed rows must give the same store and levels as rebuilding the
// whole rectangle.
TEST(CMangaLayerUpdate, ABrushUpdateToldWhatItWroteGivesTheWholeRectanglesLevels) {
    for (TLayerType kind : {LayerType32Bpp, LayerType8Bpp}) {
        SCOPED_TRACE(kind);
        TestDoc doc(700, 400);
        CMangaLayer told, whole;
        doc.Add(told, kind);
        doc.Add(whole, kind);
        CChangedRows written;
        ASSERT_TRUE(written.Resize(700, 400));
        // Dabs along a row, each written as a square inside its rectangle.
        for (int i = 0; i < 12; ++i) {
            // Rectangles step 40 right and 9 down, so each 90-wide rectangle overlaps the previous
            // one. The dab is the 50 × 50 square inset by 20.
            const NRECT rect(40 * i, 100 + 9 * i, 90, 90), dab(rect.x + 20, rect.y + 20, 50, 50);
            for (CMangaLayer* l : {&told, &whole}) {
                if (kind == LayerType32Bpp)
                    FillRect(l->image32, dab.x, dab.y, dab.w, dab.h, TBpp32(0x80000000u | (0x30507u * i)));
                else
                    FillRect(l->image8, dab.x, dab.y, dab.w, dab.h, TBpp8(static_cast<uint8_t>(20 * i)));
            }
            // Clearing first makes the rows name only this dab and not earlier ones.
            written.Clear();
            written.MarkRect(dab);
            told.OnUpdateBrush(rect, &written);
            whole.OnUpdateBrush(rect);
        }
        if (kind == LayerType32Bpp)
            EXPECT_TRUE(SameStoreAndLevels(told.image32, told.mip32, whole.image32, whole.mip32));
        else
            EXPECT_TRUE(SameStoreAndLevels(told.image8, told.mip8, whole.image8, whole.mip8));
    }
}

TEST(CMangaLayerUpdate, AnUpdatedRectangleReachesEveryLevelAndThumbnail) {
    for (TLayerType kind : {LayerType1Bpp, LayerType8Bpp, LayerType64Bpp}) {
        SCOPED_TRACE(kind);
        TestDoc doc(512, 512);
        CMangaLayer l;
        doc.Add(l, kind);
        const NRECT r(200, 200, 100, 100);
        switch (kind) {
        case LayerType1Bpp: FillRect(l.image1, r.x, r.y, r.w, r.h, TBpp1(1)); break;
        case LayerType8Bpp: FillRect(l.image8, r.x, r.y, r.w, r.h, TBpp8(255)); break;
        default: FillRect(l.image64, r.x, r.y, r.w, r.h, Bpp64(0xFFFF, 0xFFFF, 0, 0)); break;
        }
        l.OnUpdate(r);
        // For a square document, (t, t) maps to about (256, 256), inside the 200..300 rectangle.
        const int t = l.thumb8.Width() / 2;  // the thumbnail's middle lies in the rectangle
        if (kind == LayerType64Bpp) {
            // Level 8 of a 512 document is 2 × 2, so pixel (0, 0) covers the top-left 256 × 256,
            // which includes part of the rectangle.
            EXPECT_GT(l.mip64.Level(8)->PixelGet(0, 0).a, 0);
            EXPECT_EQ(l.thumb64.PixelGet(t, t).r, 0xFFFF);
        } else {
            const Tile8* level8 = kind == LayerType1Bpp ? l.mip1.Level(8) : l.mip8.Level(8);
            EXPECT_GT(level8->PixelGet(0, 0).value, 0);
            EXPECT_EQ(l.thumb8.PixelGet(t, t).value, 255);
        }
    }
}

TEST(CMangaLayerUpdate, ClearingALayerEmptiesItsLevelsThumbnailsAndScreen) {
    TestDoc doc(200, 200);
    CMangaLayer l;
    doc.Add(l, LayerType8Bpp);
    // The circle halftone gives an 8-bit layer a 1-bit screen in image1, built on update.
    l.SetHalftone(HALFTONE_CIRCLE, 60, true);
    FillRect(l.image8, 0, 0, 100, 100, TBpp8(200));
    l.OnUpdate();
    ASSERT_NE(l.image1.Tile(0, 0), nullptr);
    l.image8.Clear();
    // After the store is cleared, OnUpdateClear must empty level 1 and the thumbnail and drop the
    // screen tile.
    l.OnUpdateClear();
    EXPECT_EQ(l.mip8.Level(1)->PixelGet(10, 10).value, 0);
    EXPECT_EQ(l.thumb8.PixelGet(5, 5).value, 0);
    EXPECT_EQ(l.image1.Tile(0, 0), nullptr);
}

TEST(CMangaLayerUpdate, ABrushImageIsTheLayerInBlackWithItsCoverage) {
    TestDoc doc(100, 100);
    CMangaLayer l;
    doc.Add(l, LayerType8Bpp);
    CImage32 out;
    out.Resize(3, 3);
    out.Fill(TBpp32(0x11223344u));
    // An empty layer answers false and leaves out unchanged.
    EXPECT_FALSE(l.GetMultiBrushImage(&out, true));
    EXPECT_EQ(out.Width(), 3);
    EXPECT_EQ(out.PixelGet(1, 1).value, 0x11223344u);

    FillRect(l.image8, 20, 30, 10, 5, TBpp8(128));
    // With true the image is cropped to the painted 10 × 5 bounds. Grey 128 becomes black at alpha
    // 0x80.
    ASSERT_TRUE(l.GetMultiBrushImage(&out, true));
    EXPECT_EQ(out.Width(), 10);
    EXPECT_EQ(out.Height(), 5);
    EXPECT_EQ(out.PixelGet(0, 0).value, 0x80000000u);
    // With false the image keeps the document size, and unpainted pixels are 0.
    ASSERT_TRUE(l.GetMultiBrushImage(&out, false));
    EXPECT_EQ(out.Width(), 100);
    EXPECT_EQ(out.PixelGet(20, 30).value, 0x80000000u);
    EXPECT_EQ(out.PixelGet(0, 0).value, 0u);

    CMangaLayer bits, colour, deep;
    doc.Add(bits, LayerType1Bpp);
    FillRect(bits.image1, 5, 5, 2, 2, TBpp1(1));
    ASSERT_TRUE(bits.GetMultiBrushImage(&out, true));
    EXPECT_EQ(out.Width(), 2);
    // A 1-bit layer gives opaque black; a 32-bit layer keeps its own colour.
    EXPECT_EQ(out.PixelGet(1, 1).value, 0xFF000000u);
    doc.Add(colour, LayerType32Bpp);
    FillRect(colour.image32, 5, 5, 2, 2, TBpp32(0xFF336699u));
    ASSERT_TRUE(colour.GetMultiBrushImage(&out, true));
    EXPECT_EQ(out.PixelGet(1, 1).value, 0xFF336699u);
    doc.Add(deep, LayerType64Bpp);
    EXPECT_FALSE(deep.GetMultiBrushImage(&out, false));
}

TEST(CMangaLayerUpdate, CopiesRebuildTheScreenAndTheEffect) {
    TestDoc doc(300, 200);
    CMangaLayer grey, colour;
    doc.Add(grey, LayerType8Bpp);
    grey.SetHalftone(HALFTONE_CIRCLE, 42, true);
    FillRect(grey.image8, 10, 10, 150, 100, TBpp8(90));
    grey.OnUpdate();
    doc.Add(colour, LayerType32Bpp);
    colour.SetEffectType(CMangaLayerProp::EffectWcEdge);
    FillRect(colour.image32, 10, 10, 150, 100, TBpp32(0xFF3080C0u));
    colour.OnUpdate();

    // Reference screens and effects, then the sources' derived images are
    // dropped: a copy must rebuild them from the pixels, not copy them.
    CMangaLayer screen, effect;
    // These copies are taken while the sources still hold their screen and effect, so they serve
    // as the expected results.
    screen.Copy(&grey, &doc.core);
    effect.Copy(&colour, &doc.core);
    grey.image1.Clear();
    colour.effectImage.Clear();
    colour.edgeMap.Clear();
    CMangaLayer greyCopy, colourCopy;
    greyCopy.Copy(&grey, &doc.core);
    colourCopy.Copy(&colour, &doc.core);
    EXPECT_TRUE(greyCopy.halftone.HasCells());
    EXPECT_NE(greyCopy.image1.Tile(0, 0), nullptr);
    EXPECT_TRUE(SameStoreAndLevels(greyCopy.image1, greyCopy.mip1, screen.image1, screen.mip1));
    EXPECT_TRUE(SameTiles(colourCopy.effectImage, effect.effectImage));
    // The edge effect darkens blue below 0xC0 at (10, 50), the left edge of the fill.
    EXPECT_LT(colourCopy.effectImage.PixelGet(10, 50).b, 0xC0);
    // Only the 150 × 100 painted pixels are counted, not the document's other transparent pixels.
    EXPECT_EQ(Total(colourCopy.histograms[1]), 150u * 100u);
}

TEST(CMangaLayerUpdate, SizesCountTilesInSixtyFourBits) {
    TestDoc doc(300, 300);
    CMangaLayer l;
    doc.Add(l, LayerType32Bpp);
    EXPECT_EQ(l.Size(), 0);
    EXPECT_EQ(l.SizeView(), 0);
    // Filling 129 pixels spans x 0..127 and 128, two 128-wide tiles of 65536 bytes each.
    FillRect(l.image32, 0, 0, 129, 1, TBpp32(0xFF000000u));  // two tiles
    l.OnUpdate();
    int64_t levels = 0;
    for (int k = 1; k <= 10; ++k) levels += 65536 * l.mip32.Level(k)->AllocatedTileCount();
    EXPECT_GE(levels, 65536 * 5);
    EXPECT_EQ(l.Size(), 2 * 65536 + levels);
    // SizeView counts in kilobytes: 2 × 65536 / 1024 = 2 × 64.
    EXPECT_EQ(l.SizeView(), 2 * 64 + levels / 1024);
    l.folderBuffer[3].Resize(10, 20);
    // A 10 × 20 folder buffer adds 4 bytes a pixel, 800 bytes.
    EXPECT_EQ(l.Size(), 2 * 65536 + levels + 10 * 20 * 4);
}

}  // namespace
}  // namespace neet
