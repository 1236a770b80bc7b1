// The copy buffers of the active layer and selection (refreshing part of
// them, restoring a cancelled edit from them) and the preview sizes.
#include <gtest/gtest.h>

#include <type_traits>

#include "engine/document/engine.h"
#include "engine/document/layer_store.h"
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
    for (int k = 1; k <= Chain::kLevels; ++k)
        if (auto r = SamePixels(*a.Level(k), *b.Level(k)); !r) return r << " (level " << k << ")";
    return ::testing::AssertionSuccess();
}

TEST(DocumentCopyBuffers, CancellingAnEditRestoresTheLayerExactlyAtEveryDepth) {
    for (TLayerType kind : {LayerType1Bpp, LayerType8Bpp, LayerType32Bpp, LayerType64Bpp}) {
        SCOPED_TRACE(kind);
        kvtest::EngineDoc d;
        d.doc.Initialize(300, 200, kind);
        CMangaLayer* layer = d.doc.ActiveLayer();
        WithKindStore(*layer, [](auto& store, auto&) { PaintFixture(store, 20, 10, 200, 150); });
        layer->OnUpdate();
        d.doc.SetActive(0);  // the copy buffers take the painted layer
        CMangaLayer before;
        before.Copy(layer, &d.doc);

        // An edit reaching into flat tiles, cancelled over its rectangle.
        const NRECT edit(100, 50, 190, 140);
        WithKindStore(*layer, [&](auto& store, auto&) {
            using P = typename std::remove_reference_t<decltype(store)>::PixelType;
            FillRect(store, edit.x, edit.y, edit.w, edit.h, Pix<P>(3));
        });
        layer->OnUpdate(edit);
        d.doc.UnsyncCopy(&edit);

        WithKindStore(*layer, [&](auto& store, auto& chain) {
            WithKindStore(before, [&](auto& s0, auto& c0) {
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
    d.doc.UpdateCopy(20, 20, 10, 10);
    EXPECT_EQ(d.doc.copy8.PixelGet(12, 12).value, 40);
    EXPECT_EQ(d.doc.copy8.PixelGet(302, 12).value, 0) << "a tile the rectangle misses";
    d.doc.UpdateCopy(0, 0, 400, 130);  // the whole store
    EXPECT_TRUE(SamePixels(d.doc.copy8, store));
    EXPECT_EQ(d.doc.copy32.AllocatedTileCount(), 0) << "only the active depth";

    // The mask's copy takes exactly the rectangle's pixels, not whole tiles.
    Tile8& mask = d.doc.ActiveSelect()->mask;
    FillRect(mask, 0, 0, 40, 40, TBpp8(255));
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
    d.doc.UpdateCopySelect();
    CMangaSelect before;
    before.Copy(s);

    const NRECT edit(50, 50, 150, 150);
    FillRect(s->mask, edit.x, edit.y, edit.w, edit.h, TBpp8(9));
    s->OnUpdate(&edit);
    d.doc.UnsyncCopySelect(&edit);
    EXPECT_TRUE(SamePixels(s->mask, before.mask));
    EXPECT_TRUE(SameLevels(s->mipmap, before.mipmap));

    d.doc.UnsyncCopySelect(nullptr);  // nothing to restore
    d.doc.UnsyncCopy(nullptr);
    EXPECT_TRUE(SamePixels(s->mask, before.mask));
}

TEST(DocumentCopyBuffers, ARefreshEmptiesTheSoftEdgeImages) {
    kvtest::EngineDoc d;
    d.doc.Initialize(200, 200, LayerType32Bpp);
    FillRect(d.doc.density.gauss32, 0, 0, 10, 10, TBpp32(0xFF000000u));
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
    for (const auto& c : cases) {
        d.doc.ResizePreview(c.w, 80);
        EXPECT_EQ(d.doc.previewScale, c.scale) << c.w;
        EXPECT_EQ(d.doc.preview->Width(), c.w);
        EXPECT_EQ(d.doc.preview->Height(), 80);
        const int sw = static_cast<int>(4000 * c.scale), sh = static_cast<int>(320 * c.scale);
        EXPECT_EQ(d.doc.previewScaled->Width(), sw) << c.w;
        EXPECT_EQ(d.doc.previewScaled->Height(), sh) << c.w;
        EXPECT_EQ(vector->naviImage.Width(), sw) << "vector layers follow";
        EXPECT_EQ(vector->naviImage.Height(), sh);
    }
}

}  // namespace
}  // namespace neet
