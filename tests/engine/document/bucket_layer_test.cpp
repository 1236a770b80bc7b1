// The document's side of the bucket and the wand: the composite as a flood
// reference, layer stores placed at offsets, barrier images and the wand's
// gap-closing selection.
#include "engine/document/bucket_layer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/document/select.h"
#include "engine/image/bucket_gap.h"
#include "tests/engine/document/document_test_support.h"

namespace {

using namespace neet;
using kvtest::FillRect;

const int kW = 300, kH = 200;

std::string Diff(const Tile8& got, const std::function<int(int, int)>& want) {
    for (int y = 0; y < got.Height(); ++y)
        for (int x = 0; x < got.Width(); ++x)
            if (got.PixelGet(x, y).value != want(x, y))
                return "at (" + std::to_string(x) + ", " + std::to_string(y) + ") got " +
                       std::to_string(got.PixelGet(x, y).value) + " want " + std::to_string(want(x, y));
    return "";
}

// Blocks of colour and transparent holes, cut by tile borders.
void Paint(Tile32& img) {
    FillRect(img, 0, 0, img.Width(), img.Height(), TBpp32(0xFF2060A0u));
    FillRect(img, 100, 0, 3, 150, TBpp32(0xFF000000u));
    FillRect(img, 20, 120, 200, 2, TBpp32(0xFF000000u));
    FillRect(img, 126, 40, 10, 10, TBpp32(0u));
    FillRect(img, 200, 60, 30, 30, TBpp32(0xFF2162A0u));  // within a tolerance of 2
}

// The flood over the document's composite equals the flood over the layer's
// own tiles when one opaque normal layer is all there is.
TEST(BucketEngineFlood, EqualsTheTileFloodOfTheOnlyLayer) {
    kvtest::EngineDoc d;
    d.doc.Initialize(kW, kH);
    CMangaLayer* l = d.Add(LayerType32Bpp, 1);
    Paint(l->image32);
    struct Row {
        int x, y, tolerance;
        const NRECT* rect;
    };
    const NRECT confine(50, 30, 120, 100);
    const Row rows[] = {{10, 10, 1, nullptr},
                        {10, 10, 2, nullptr},
                        {299, 199, 1, nullptr},
                        {130, 45, 1, nullptr},
                        {60, 40, 2, &confine}};
    for (const Row& r : rows) {
        Tile8 engineMask, tileMask;
        engineMask.Resize(kW, kH);
        tileMask.Resize(kW, kH);
        EXPECT_TRUE((CFillBucketFast<CMangaEngine, Tile8>::_FillBucket(&d.doc, &engineMask, r.x, r.y, TBpp8(255),
                                                                       r.tolerance, false, r.rect, nullptr)));
        d.doc.ClearCache();
        ASSERT_TRUE(FillBucket(&l->image32, &tileMask, r.x, r.y, TBpp8(255), r.tolerance, r.rect));
        EXPECT_EQ(Diff(engineMask, [&](int x, int y) { return tileMask.PixelGet(x, y).value; }), "")
            << r.x << ", " << r.y << " tolerance " << r.tolerance;
    }
}

// With the flag the flood stops at the selection's border; without an
// active selection the rows cannot be read and the flood refuses.
TEST(BucketEngineFlood, SelectionFlag) {
    kvtest::EngineDoc d;
    d.doc.Initialize(kW, kH);
    FillRect(d.Add(LayerType32Bpp, 1)->image32, 0, 0, kW, kH, TBpp32(0xFFFFFFFFu));
    FillRect(d.doc.ActiveSelect()->mask, 100, 50, 90, 80, TBpp8(255));
    Tile8 inside, outside;
    inside.Resize(kW, kH);
    outside.Resize(kW, kH);
    ASSERT_TRUE((CFillBucketFast<CMangaEngine, Tile8>::_FillBucket(&d.doc, &inside, 120, 60, TBpp8(255), 1, true,
                                                                   nullptr, nullptr)));
    ASSERT_TRUE((CFillBucketFast<CMangaEngine, Tile8>::_FillBucket(&d.doc, &outside, 5, 5, TBpp8(255), 1, true, nullptr,
                                                                   nullptr)));
    EXPECT_EQ(inside.AllocatedRectDetail(), NRECT(100, 50, 90, 80));
    EXPECT_EQ(outside.PixelGet(99, 60).value, 255);
    EXPECT_EQ(outside.PixelGet(100, 60).value, 0);
    d.doc.ClearCache();
    d.doc.selectActive = -1;
    Tile8 none;
    none.Resize(kW, kH);
    EXPECT_FALSE((
        CFillBucketFast<CMangaEngine, Tile8>::_FillBucket(&d.doc, &none, 5, 5, TBpp8(255), 1, true, nullptr, nullptr)));
    EXPECT_TRUE(none.AllocatedRect().IsNull());
}

// Barrier images of a layer at offsets, of each depth, and of a layer larger
// than the canvas: canvas pixel (x, y) breaks when the layer pixel under it
// (the empty value off the store) breaks from the one under the start.
TEST(GetLayerDensity, LayersAtOffsets) {
    struct Row {
        const char* name;
        TLayerType kind;
        int ox, oy, lw, lh;
    };
    const Row rows[] = {
        {"32-bit aligned", LayerType32Bpp, 0, 0, kW, kH},
        {"32-bit left by a tile", LayerType32Bpp, -128, 0, kW + 128, kH},
        {"32-bit moved, larger than the canvas", LayerType32Bpp, -50, 30, 420, 260},
        {"64-bit moved", LayerType64Bpp, -50, 30, kW, kH},
        {"8-bit left by a tile", LayerType8Bpp, -128, 0, kW + 128, kH},
        {"8-bit moved", LayerType8Bpp, -50, 30, kW, kH},
        {"1-bit moved", LayerType1Bpp, -50, 30, kW, kH},
        {"1-bit aligned", LayerType1Bpp, 0, 0, kW, kH},
    };
    for (const Row& r : rows) {
        kvtest::EngineDoc d;
        d.doc.Initialize(kW, kH);
        CMangaLayer* l = d.Add(r.kind, 1);
        l->Initialize(r.lw, r.lh);
        l->SetOffset(r.ox, r.oy);
        // Column stripes of three values; the start value is stripe 0.
        auto value = [](int lx, int ly) { return (lx / 37 + ly / 53) % 3; };
        for (int ly = 0; ly < r.lh; ++ly)
            for (int lx = 0; lx < r.lw; ++lx) {
                const int v = value(lx, ly);
                if (r.kind == LayerType32Bpp) PointSet(&l->image32, lx, ly, TBpp32(0xFF000000u | v * 0x404040u));
                if (r.kind == LayerType64Bpp) PointSet(&l->image64, lx, ly, Bpp64(TBpp32(0xFF000000u | v * 0x404040u)));
                if (r.kind == LayerType8Bpp) PointSet(&l->image8, lx, ly, TBpp8(static_cast<uint8_t>(v * 60)));
                if (r.kind == LayerType1Bpp) PointSet(&l->image1, lx, ly, TBpp1(v == 1 ? 1 : 0));
            }
        auto layerValue = [&](int lx, int ly) {
            return lx >= 0 && ly >= 0 && lx < r.lw && ly < r.lh ? value(lx, ly) : -1;
        };
        // The start: a canvas point whose layer value is 0.
        const int sx = 10, sy = 50;
        const int s = layerValue(sx - r.ox, sy - r.oy);
        ASSERT_GE(s, 0) << r.name;
        auto breaks = [&](int v) {
            if (r.kind == LayerType1Bpp) return (v == 1) != (s == 1);
            return v != s;  // every other value is far beyond the tolerance, and the empty value too
        };
        Tile8 barrier;
        barrier.Resize(kW, kH);
        GetLayerDensity(l, &barrier, sx, sy, 2);
        EXPECT_EQ(Diff(barrier, [&](int x, int y) { return breaks(layerValue(x - r.ox, y - r.oy)) ? 255 : 0; }), "")
            << r.name;

        // The wand's form: the layer's own coordinates, the store's size.
        Tile8 own;
        GetLayerDensityOwn(l, &own, sx - r.ox, sy - r.oy, 2);
        ASSERT_EQ(own.Width(), r.lw) << r.name;
        ASSERT_EQ(own.Height(), r.lh) << r.name;
        EXPECT_EQ(Diff(own, [&](int x, int y) { return breaks(layerValue(x, y)) ? 255 : 0; }), "") << r.name;
    }
}

// Folders, text and vector layers have no barrier.
TEST(GetLayerDensity, OtherKindsLeaveTheBarrierEmpty) {
    for (TLayerType kind : {LayerTypeFolder, LayerTypeVector}) {
        kvtest::EngineDoc d;
        d.doc.Initialize(kW, kH);
        CMangaLayer* l = d.Add(kind, 1);
        Tile8 barrier;
        barrier.Resize(kW, kH);
        GetLayerDensity(l, &barrier, 5, 5, 2);
        EXPECT_TRUE(barrier.AllocatedRect().IsNull());
        Tile8 own;
        own.Resize(kW, kH);
        GetLayerDensityOwn(l, &own, 5, 5, 2);
        EXPECT_TRUE(own.AllocatedRect().IsNull());
    }
}

// The wand's gap-closing canvas form: the opening of 3 is bridged with
// g = 2; with the selection as a barrier a click outside it stays outside.
TEST(WandCanvasLeak, BridgesAndRespectsTheSelection) {
    kvtest::EngineDoc d;
    d.doc.Initialize(kW, kH);
    CMangaLayer* l = d.Add(LayerType32Bpp, 1);
    Tile32& img = l->image32;
    FillRect(img, 40, 30, 220, 1, TBpp32(0xFF000000u));
    FillRect(img, 40, 169, 220, 1, TBpp32(0xFF000000u));
    FillRect(img, 40, 30, 1, 140, TBpp32(0xFF000000u));
    FillRect(img, 259, 30, 1, 140, TBpp32(0xFF000000u));
    FillRect(img, 140, 30, 3, 1, TBpp32(0u));  // the opening
    d.doc.selectActive = -1;
    {
        Tile8 mask;
        mask.Resize(kW, kH);
        ASSERT_TRUE(WandCanvasLeak(&d.doc, 150, 100, &mask, true, 1, 2));
        EXPECT_EQ(Diff(mask,
                       [&](int x, int y) {
                           const bool inside = x > 40 && x < 259 && y > 30 && y < 169;
                           return inside || (y == 30 && x >= 140 && x < 143) ? 255 : 0;
                       }),
                  "");
    }
    d.doc.selectActive = 0;
    ASSERT_NE(d.doc.ActiveSelect(), nullptr);
    FillRect(d.doc.ActiveSelect()->mask, 100, 60, 60, 60, TBpp8(255));
    Tile8 mask;
    mask.Resize(kW, kH);
    ASSERT_TRUE(WandCanvasLeak(&d.doc, 60, 100, &mask, true, 1, 2));
    EXPECT_EQ(mask.PixelGet(99, 100).value, 255);
    EXPECT_EQ(mask.PixelGet(130, 100).value, 0) << "the selection is a barrier";

    Tile8 outside;
    outside.Resize(kW, kH);
    EXPECT_FALSE(WandCanvasLeak(&d.doc, kW, 10, &outside, false, 1, 2));
    EXPECT_TRUE(outside.AllocatedRect().IsNull());
}

}  // namespace

namespace {

using namespace neet;

// An outline with an opening of 3 on a 32-bit layer over a busy layer below
// it, moved so that the outline's pixels do not sit on tile borders.
void Outline(kvtest::EngineDoc& d, CMangaLayer* l) {
    Tile32& img = l->image32;
    FillRect(img, 40, 30, 220, 1, TBpp32(0xFF000000u));
    FillRect(img, 40, 169, 220, 1, TBpp32(0xFF000000u));
    FillRect(img, 40, 30, 1, 140, TBpp32(0xFF000000u));
    FillRect(img, 259, 30, 1, 140, TBpp32(0xFF000000u));
    FillRect(img, 140, 30, 3, 1, TBpp32(0u));
    d.doc.selectActive = -1;
}

int OutlineFill(int x, int y) {
    const bool inside = x > 40 && x < 259 && y > 30 && y < 169;
    return inside || (y == 30 && x >= 140 && x < 143) ? 255 : 0;
}

// The canvas form (budgeted first flood, barrier around it) and the layer
// form both bridge the opening and fill exactly the interior and the gap.
TEST(BucketLeak, CanvasAndLayerFormsBridgeTheOpening) {
    kvtest::EngineDoc d;
    d.doc.Initialize(kW, kH);
    CMangaLayer* l = d.Add(LayerType32Bpp, 1);
    Outline(d, l);
    Tile8 canvasMask, layerMask;
    canvasMask.Resize(kW, kH);
    layerMask.Resize(kW, kH);
    ASSERT_TRUE(BucketCanvasLeak(&d.doc, 150, 100, nullptr, 1, 2, &canvasMask));
    ASSERT_TRUE(BucketLayerLeak(&d.doc, l, 150, 100, nullptr, 1, 2, &layerMask));
    EXPECT_EQ(Diff(canvasMask, OutlineFill), "");
    EXPECT_EQ(Diff(layerMask, OutlineFill), "");

    // A point outside the canvas fills nothing.
    Tile8 none;
    none.Resize(kW, kH);
    EXPECT_FALSE(BucketCanvasLeak(&d.doc, -1, 100, nullptr, 1, 2, &none));
    EXPECT_FALSE(BucketLayerLeak(&d.doc, l, 150, kH, nullptr, 1, 2, &none));
    EXPECT_TRUE(none.AllocatedRect().IsNull());
}

// Over the budget (a canvas wider and taller than 2048 whose blank area the
// first flood runs into) the barrier covers the whole canvas, and the fill
// of a far region is the same as with the barrier computed everywhere.
TEST(BucketLeak, OverTheBudgetTheWholeCanvasIsExamined) {
    kvtest::EngineDoc d;
    d.doc.Initialize(2100, 2100);
    CMangaLayer* l = d.Add(LayerType32Bpp, 1);
    Outline(d, l);
    Tile8 bucket, wand;
    bucket.Resize(2100, 2100);
    wand.Resize(2100, 2100);
    ASSERT_TRUE(BucketCanvasLeak(&d.doc, 2000, 2000, nullptr, 1, 2, &bucket));
    ASSERT_TRUE(WandCanvasLeak(&d.doc, 2000, 2000, &wand, false, 1, 2));
    EXPECT_EQ(bucket.PixelGet(150, 100).value, 0) << "the outline's interior stays apart";
    EXPECT_EQ(bucket.PixelGet(2099, 0).value, 255);
    EXPECT_EQ(bucket.PixelGet(40, 100).value, 0) << "lines stay unfilled";
    EXPECT_EQ(Diff(bucket, [&](int x, int y) { return wand.PixelGet(x, y).value; }), "");
}

}  // namespace
