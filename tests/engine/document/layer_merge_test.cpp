// Merging a layer into the one below: which pairs may merge, and what the
// lower layer holds afterwards at every pair of depths.
#include <gtest/gtest.h>

#include "engine/document/engine.h"
#include "engine/image/blend_pixel.h"
#include "engine/image/point_access.h"
#include "tests/engine/document/document_test_support.h"

namespace neet {
namespace {

using kvtest::FillRect;

// The table goes through every rule. A 32-bit lower layer takes 32-, 8- or 1-bit layers in any
// mode, including clipping and masking layers. An 8-bit lower layer takes 1- or 8-bit layers only
// when the modes match. A 64-bit layer merges only onto another 64-bit layer in the same mode
// without clipping. A lock on either layer refuses the merge, and so do a different folder, a
// folder below, a vector or text layer above, or clipping onto a layer that itself clips.
TEST(LayerMerge, CanMergeDownLayerTakesOnlyPairsThatHaveABlend) {
    constexpr TLayerType k1 = LayerType1Bpp, k8 = LayerType8Bpp, k32 = LayerType32Bpp, k64 = LayerType64Bpp;
    constexpr TLayerMode N = LayerModeNormal, M = LayerModeMul;
    const struct {
        const char* what;
        TLayerType upper, lower;
        TLayerMode upperMode = N, lowerMode = N;
        bool clip = false, mask = false;
        bool lowerClips = false;  // the lower layer clips onto a base below it
        bool upperLocked = false, lowerLocked = false;
        bool otherFolder = false;  // the upper layer lies in a folder the lower one is not in
        bool expected = true;
    } cases[] = {
        {.what = "32 onto 32", .upper = k32, .lower = k32},
        {.what = "32 onto 32, modes differ", .upper = k32, .lower = k32, .upperMode = M},
        {.what = "8 onto 32, modes differ", .upper = k8, .lower = k32, .upperMode = M},
        {.what = "1 onto 32, modes differ", .upper = k1, .lower = k32, .upperMode = M},
        {.what = "1 onto 8", .upper = k1, .lower = k8},
        {.what = "1 onto 8, modes differ", .upper = k1, .lower = k8, .upperMode = M, .expected = false},
        {.what = "8 onto 8", .upper = k8, .lower = k8},
        {.what = "8 onto 8, modes differ", .upper = k8, .lower = k8, .lowerMode = M, .expected = false},
        {.what = "8 onto 8, clipping", .upper = k8, .lower = k8, .clip = true, .expected = false},
        {.what = "1 onto 1", .upper = k1, .lower = k1},
        {.what = "1 onto 1, masking", .upper = k1, .lower = k1, .mask = true, .expected = false},
        {.what = "64 onto 64", .upper = k64, .lower = k64},
        {.what = "64 onto 64, modes differ", .upper = k64, .lower = k64, .upperMode = M, .expected = false},
        {.what = "64 onto 64, clipping", .upper = k64, .lower = k64, .clip = true, .expected = false},
        {.what = "8 clipping onto 32", .upper = k8, .lower = k32, .clip = true},
        {.what = "32 clipping onto its base", .upper = k32, .lower = k32, .clip = true},
        {.what = "32 masking onto its base", .upper = k32, .lower = k32, .mask = true},
        {.what = "32 clipping onto a clipping layer",
         .upper = k32, .lower = k32, .clip = true, .lowerClips = true, .expected = false},
        {.what = "32 onto 64", .upper = k32, .lower = k64, .expected = false},
        {.what = "64 onto 32", .upper = k64, .lower = k32, .expected = false},
        {.what = "32 onto 8", .upper = k32, .lower = k8, .expected = false},
        {.what = "8 onto 1", .upper = k8, .lower = k1, .expected = false},
        {.what = "upper locked", .upper = k32, .lower = k32, .upperLocked = true, .expected = false},
        {.what = "lower locked", .upper = k32, .lower = k32, .lowerLocked = true, .expected = false},
        {.what = "another folder", .upper = k32, .lower = k32, .otherFolder = true, .expected = false},
        {.what = "onto a folder", .upper = k32, .lower = LayerTypeFolder, .expected = false},
        {.what = "a vector layer", .upper = LayerTypeVector, .lower = k32, .expected = false},
        {.what = "a text layer", .upper = LayerTypeText, .lower = k32, .expected = false},
    };
    for (const auto& c : cases) {
        kvtest::EngineDoc d;
        d.doc.Initialize(16, 16);
        // The layers land at indices 0, 1 and 2 in the order they are added. The folder is added
        // last, so the upper layer stays at index 2, which is the index made active.
        d.Add(k32, 1);  // the base of a lower layer that clips
        CMangaLayer* lower = d.Add(c.lower, 2);
        lower->SetMode(c.lowerMode);
        lower->SetClipping(c.lowerClips);
        lower->SetLocked(c.lowerLocked);
        CMangaLayer* upper = d.Add(c.upper, 3, c.otherFolder ? 4 : -1);
        upper->SetMode(c.upperMode);
        upper->SetClipping(c.clip);
        upper->SetMasking(c.mask);
        upper->SetLocked(c.upperLocked);
        if (c.otherFolder) d.Add(LayerTypeFolder, 4);
        d.doc.SetActive(2);
        EXPECT_EQ(d.doc.CanMergeDownLayer(), c.expected) << c.what;
    }
    kvtest::EngineDoc d;
    d.doc.Initialize(16, 16, LayerType32Bpp);
    // A document with a single layer has nothing below it, so it cannot merge down.
    EXPECT_FALSE(d.doc.CanMergeDownLayer()) << "the bottom layer";
}

// A two-layer document: lower at 0, upper at 1 (active).
struct MergeDoc : kvtest::EngineDoc {
    MergeDoc(TLayerType upperKind, TLayerType lowerKind) {
        doc.Initialize(300, 200);
        lower = Add(lowerKind, 1);
        upper = Add(upperKind, 2);
        doc.SetActive(1);
    }
    CMangaLayer* lower;
    CMangaLayer* upper;
};

TEST(LayerMerge, AnOffsetLayerLandsAtItsOffsetInTheLowerStore) {
    MergeDoc d(LayerType32Bpp, LayerType32Bpp);
    // Store pixel (0,0) of the upper layer lands at (10,5) in the lower store, and (130,140) lands
    // at (140,145).
    d.upper->SetOffset(10, 5);
    PointSet(&d.upper->image32, 0, 0, TBpp32(0xFF112233u));
    PointSet(&d.upper->image32, 130, 140, TBpp32(0xFF445566u));  // another tile
    d.doc.MergeDownLayer();
    ASSERT_EQ(d.doc.layers.Count(), 1);
    EXPECT_EQ(d.lower->image32.PixelGet(10, 5).value, 0xFF112233u);
    EXPECT_EQ(d.lower->image32.PixelGet(140, 145).value, 0xFF445566u);
    EXPECT_EQ(d.lower->image32.PixelGet(0, 0).value, 0u);
    // Mip level 1 pixel (5,2) covers store pixels 10..11 by 4..5. Only (10,5) among them is
    // painted, giving 0x3F, which is 0xFF / 4 rounded down.
    EXPECT_EQ(d.lower->mip32.Level(1)->PixelGet(5, 2).a, 0x3Fu) << "the lower layer's levels follow";
}

TEST(LayerMerge, TwoSixtyFourBitLayersKeepTheUpperPixels) {
    MergeDoc d(LayerType64Bpp, LayerType64Bpp);
    d.upper->SetAlpha(128);
    PointSet(&d.upper->image64, 7, 7, Bpp64(0xFFFF, 0xFFFF, 0, 0));
    PointSet(&d.lower->image64, 8, 7, Bpp64(0xFFFF, 0, 0, 0xFFFF));
    d.doc.MergeDownLayer();
    ASSERT_EQ(d.doc.layers.Count(), 1);
    TBpp64 expected(0);
    const TBpp64 red = Bpp64(0xFFFF, 0xFFFF, 0, 0);
    // The expected pixel is worked out with the same blend the merge uses. Opacity 128 becomes 128
    // × 257 = 0x8080 on the 16-bit scale.
    PixelSetDA(&expected, &red, 128 * 257);
    EXPECT_EQ(d.lower->image64.PixelGet(7, 7).value, expected.value);
    EXPECT_EQ(A64(expected), 0x8080u) << "opacity 128 on the 16-bit scale";
    // The lower layer's own pixel next to it is left unchanged.
    EXPECT_EQ(d.lower->image64.PixelGet(8, 7).value, Bpp64(0xFFFF, 0, 0, 0xFFFF).value);
}

TEST(LayerMerge, CoverageLayersCombineByTheirDepthPair) {
    {
        SCOPED_TRACE("1 onto 8 ignores the opacity");
        MergeDoc d(LayerType1Bpp, LayerType8Bpp);
        d.upper->SetAlpha(10);
        PointSet(&d.upper->image1, 3, 3, TBpp1(1));
        d.doc.MergeDownLayer();
        // A 1-bit pixel merged onto an 8-bit layer becomes full 255. The upper layer's opacity of
        // 10 has no effect.
        EXPECT_EQ(d.lower->image8.PixelGet(3, 3).value, 255);
        EXPECT_EQ(d.lower->image8.PixelGet(4, 3).value, 0);
    }
    {
        SCOPED_TRACE("8 onto 8 at the upper opacity");
        MergeDoc d(LayerType8Bpp, LayerType8Bpp);
        d.upper->SetAlpha(51);
        PointSet(&d.upper->image8, 3, 3, TBpp8(255));
        d.doc.MergeDownLayer();
        // 255 at opacity 51 gives 255 × 51 / 255 = 51.
        EXPECT_EQ(d.lower->image8.PixelGet(3, 3).value, 51);
    }
    {
        SCOPED_TRACE("1 onto 1");
        MergeDoc d(LayerType1Bpp, LayerType1Bpp);
        PointSet(&d.upper->image1, 3, 3, TBpp1(1));
        PointSet(&d.lower->image1, 4, 3, TBpp1(1));
        d.doc.MergeDownLayer();
        EXPECT_EQ(d.lower->image1.PixelGet(3, 3).value, 1);
        // Two 1-bit layers combine as a union: the pixels of both stay set.
        EXPECT_EQ(d.lower->image1.PixelGet(4, 3).value, 1);
    }
    for (TLayerType kind : {LayerType8Bpp, LayerType1Bpp}) {
        SCOPED_TRACE(kind == LayerType8Bpp ? "8 onto 32 in the upper colour and mode" : "1 onto 32");
        MergeDoc d(kind, LayerType32Bpp);
        d.upper->SetColor(TBpp32(0xFF0000FFu));
        d.upper->SetMode(LayerModeAdd);
        if (kind == LayerType8Bpp)
            PointSet(&d.upper->image8, 3, 3, TBpp8(255));
        else
            PointSet(&d.upper->image1, 3, 3, TBpp1(1));
        FillRect(d.lower->image32, 0, 0, 8, 8, TBpp32(0xFF800000u));
        d.doc.MergeDownLayer();
        // In Add mode, the upper layer's colour 0x000000FF is added to the lower 0xFF800000,
        // giving 0xFF8000FF. Pixels where the upper layer is unpainted stay as they were.
        EXPECT_EQ(d.lower->image32.PixelGet(3, 3).value, 0xFF8000FFu) << "added";
        EXPECT_EQ(d.lower->image32.PixelGet(4, 3).value, 0xFF800000u);
    }
}

TEST(LayerMerge, AClippingLayerOrMaskActsOnItsBaseOnly) {
    {
        MergeDoc d(LayerType32Bpp, LayerType32Bpp);
        d.upper->SetClipping(true);
        FillRect(d.upper->image32, 0, 0, 20, 20, TBpp32(0xFFFF0000u));
        PointSet(&d.lower->image32, 5, 5, TBpp32(0x800000FFu));
        ASSERT_TRUE(d.doc.CanMergeDownLayer());
        d.doc.MergeDownLayer();
        // A clipping layer recolours the base, but the base's alpha (0x80) is kept.
        EXPECT_EQ(d.lower->image32.PixelGet(5, 5).value, 0x80FF0000u) << "coloured, its alpha kept";
        EXPECT_EQ(A32(d.lower->image32.PixelGet(6, 5)), 0u) << "nothing shows outside the base";
    }
    {
        MergeDoc d(LayerType32Bpp, LayerType32Bpp);
        d.upper->SetMasking(true);  // a mask takes the base's pixels away where it is painted
        PointSet(&d.upper->image32, 5, 5, TBpp32(0xFF000000u));
        FillRect(d.lower->image32, 0, 0, 8, 8, TBpp32(0xFF00FF00u));
        d.doc.MergeDownLayer();
        EXPECT_EQ(A32(d.lower->image32.PixelGet(5, 5)), 0u);
        EXPECT_EQ(d.lower->image32.PixelGet(6, 5).value, 0xFF00FF00u);
    }
}

// The rim that UpdateWcEdge draws into the effect image is merged instead of the plain pixels. The
// lower layer must then match that effect image pixel for pixel.
TEST(LayerMerge, AnEdgeEffectMergesUnlessTheLowerLayerDrawsItsOwn) {
    MergeDoc d(LayerType32Bpp, LayerType32Bpp);
    FillRect(d.upper->image32, 20, 20, 60, 60, TBpp32(0xFF8080C0u));
    d.upper->SetEffectType(CMangaLayerProp::EffectWcEdge);
    d.upper->SetEffectWcPixel(4);
    d.upper->UpdateWcEdge(nullptr);
    Tile32 effect;
    effect.Copy(d.upper->effectImage);
    ASSERT_FALSE(effect.PixelGet(20, 50) == d.upper->image32.PixelGet(20, 50)) << "the rim is darkened";
    d.doc.MergeDownLayer();
    EXPECT_TRUE(kvtest::SamePixels(d.lower->image32, effect));
}


// Blue placed images of 6 × 4 centred on canvas (20, 10) on the layer.
void PlaceMaterial(CMangaLayer* layer) {
    // A 6×4 blue image is added as overlay image 0 at (20,10). ASSERT_TRUE inside this void helper
    // only ends the helper, not the calling test.
    CImage32 image;
    image.Resize(6, 4);
    image.Fill(TBpp32(0xFF0000FFu));
    CMangaLayerOverlayProp place;
    place.x = 20;
    place.y = 10;
    ASSERT_TRUE(layer->overlay.AddImg(0, image, place, true));
}

TEST(LayerMerge, MaterialsAreBakedIntoTheLowerLayerAtTheirCanvasPlace) {
    for (TLayerType kind : {LayerType32Bpp, LayerType64Bpp}) {
        SCOPED_TRACE(kind);
        MergeDoc d(kind, kind);
        // The upper store reaches a tile left of the canvas.
        if (kind == LayerType32Bpp)
            d.upper->image32.Resize(300 + kTileEdge, 200);
        else
            d.upper->image64.Resize(300 + kTileEdge, 200);
        // The offset makes the store one tile wider on the left. The material must still land at
        // its canvas position, not its store position.
        d.upper->SetOffset(-kTileEdge, 0);
        PlaceMaterial(d.upper);
        Tile32 placed;
        // The copy of the overlay is taken before the merge, because the merge takes the upper
        // layer away.
        placed.Copy(d.upper->overlay.overlay);
        d.doc.MergeDownLayer();
        ASSERT_EQ(d.doc.layers.Count(), 1);
        int blue = 0;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                const bool material = placed.PixelGet(x, y).value == 0xFF0000FFu;
                blue += material ? 1 : 0;
                const uint32_t got = kind == LayerType32Bpp ? d.lower->image32.PixelGet(x, y).value
                                                            : Bpp32(d.lower->image64.PixelGet(x, y)).value;
                // The 64-bit blend onto transparency may keep one level less of alpha.
                const bool blueThere = (got & 0xFFFFFFu) == 0xFFu && A32(TBpp32(got)) >= 0xFE;
                ASSERT_EQ(material ? blueThere : got == 0u, true) << std::hex << got << " at " << std::dec << x
                                                                  << "," << y;
            }
        }
        // 6 × 4 = 24 blue pixels, so the whole material was placed and nothing else.
        EXPECT_EQ(blue, 24);
    }
}

TEST(LayerMerge, AMaterialShowsItsLayerUnderThePoint) {
    kvtest::EngineDoc d;
    d.doc.Initialize(40, 30);
    d.Add(LayerType32Bpp, 1);
    PlaceMaterial(d.Add(LayerType8Bpp, 2));
    std::vector<int> out;
    // The probe at (20,10) hits the material, and out gets 1, the index of the 8-bit layer that
    // carries it. At (30,10), outside the material, no layer has a pixel.
    EXPECT_TRUE(d.doc.PixelGetExist(20, 10, false, out));
    EXPECT_EQ(out, std::vector<int>{1});
    out.clear();
    EXPECT_FALSE(d.doc.PixelGetExist(30, 10, false, out));
}

}  // namespace
}  // namespace neet
