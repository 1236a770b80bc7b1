/*
 * Checks the Wc edge effect of a layer piece by piece: the response table, the 8-bit edge map
 * GetWcEdge builds from opacity, its widening by ExtendBlur8, and UpdateWcEdge, which turns the
 * map into a darker, more saturated effectImage. Most tests build a TestDoc, add a 32-bit layer,
 * set the effect type and width, paint with FillRect and read pixels back. Later tests cover flat
 * tiles, a partial update through OnUpdateBrush that must match a full update, DetectWcEdgeFast
 * agreeing with DetectWcEdge, and the radius limits of ExtendBlur8.
 */
#include "engine/document/wc_edge.h"

#include <gtest/gtest.h>

#include "document_test_support.h"
#include "engine/document/layer.h"

namespace neet {
namespace {

using kvtest::FillRect;
using kvtest::SameTiles;
using kvtest::TestDoc;

// An opaque colour with unequal channels, so the rim test can tell saturation from plain darkening
// by comparing channel ratios.
constexpr TBpp32 kRed(0xFFC04020u);

// A layer with the edge effect of width w over an opaque square (10, 10) to (29, 29).
void SquareLayer(TestDoc& doc, CMangaLayer& l, int w, TBpp32 colour = kRed) {
    // The square covers pixels 10 to 29 on both axes, so there is transparency on every side of it
    // inside the 64-pixel canvas.
    doc.Add(l, LayerType32Bpp);
    l.SetEffectType(CMangaLayerProp::EffectWcEdge);
    l.SetEffectWcPixel(w);
    FillRect(l.image32, 10, 10, 20, 20, colour);
}

TEST(WcEdge, TheResponseSuppressesSmallOpacitySteps) {
    // The table is indexed by an opacity step from 0 to 255. The pinned values show that a step of
    // 86 gives only 16, while a full step of 255 keeps 255.
    const int32_t* r = WcEdgeResponse();
    EXPECT_EQ(r[0], 0);
    EXPECT_EQ(r[86], 16);
    EXPECT_EQ(r[87], 17);
    EXPECT_EQ(r[128], 45);
    EXPECT_EQ(r[255], 255);
}

TEST(WcEdge, AnOpaqueSquaresRimIsFullStrengthAndWidensInwardsAndOutwards) {
    TestDoc doc(64, 64);
    CMangaLayer l;
    SquareLayer(doc, l, 3);
    Tile8 edge;
    edge.Resize(64, 64);
    // With no third image and the default threshold, only the outermost opaque column is marked: x
    // 9 is outside and 0, x 10 is 255, and x 11 and 12 are interior and 0.
    GetWcEdge(&l.image32, &edge, nullptr, kWcEdgeThreshold);
    // Along row 20, across the left side: outside, rim, interior.
    const int rim[] = {0, 255, 0, 0};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(edge.PixelGet(9 + i, 20).value, rim[i]) << 9 + i;
    EXPECT_EQ(edge.PixelGet(29, 29).value, 255);  // corner
    EXPECT_EQ(edge.PixelGet(20, 20).value, 0);

    // Width 3 widens by two pixels at weights 255 and 127.
    ASSERT_TRUE(ExtendBlur8(&edge, 2, true, nullptr));
    const int band[] = {127, 255, 255, 255, 127, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(edge.PixelGet(8 + i, 20).value, band[i]) << 8 + i;
    // Row 12 is two pixels inside the top rim at row 10, so it gets the same 127 fringe
    // vertically.
    EXPECT_EQ(edge.PixelGet(20, 12).value, 127);  // the top side, vertically
}

TEST(WcEdge, TheEffectDarkensAndSaturatesTheRimOnly) {
    TestDoc doc(64, 64);
    CMangaLayer l;
    SquareLayer(doc, l, 3);
    // Builds edgeMap and effectImage. Img32View(0) then points at effectImage, so the effect
    // replaces the layer's pixels for display while image32 keeps what was painted.
    l.UpdateWcEdge(nullptr);
    EXPECT_EQ(l.Img32View(0), &l.effectImage);
    const TBpp32 rim = l.effectImage.PixelGet(10, 20);
    EXPECT_EQ(rim.a, 255);
    EXPECT_LT(rim.r, kRed.r);
    EXPECT_LT(rim.b, kRed.b);  // saturated: the weakest channel drops most
    // Cross-multiplied ratio check: rim.b / rim.r below kRed.b / kRed.r means blue fell
    // proportionally more than red, without integer division.
    EXPECT_LT(rim.b * kRed.r, kRed.b * rim.r);
    EXPECT_EQ(l.effectImage.PixelGet(20, 20), kRed);
    EXPECT_EQ(l.image32.PixelGet(10, 20), kRed);  // the layer itself is untouched
}

TEST(WcEdge, GreyIsOnlyDarkenedAndStrengthZeroChangesNothing) {
    TestDoc doc(64, 64);
    CMangaLayer grey, none;
    SquareLayer(doc, grey, 3, TBpp32(0xFF808080u));
    SquareLayer(doc, none, 3);
    // Strength 0 must leave effectImage pixel-equal to image32 even though the edge map is built.
    none.SetEffectWcAlpha(0);
    grey.UpdateWcEdge(nullptr);
    none.UpdateWcEdge(nullptr);
    for (int x = 8; x < 14; ++x) {
        const TBpp32 p = grey.effectImage.PixelGet(x, 20);
        // Equal channels show that grey gains no colour, and the bound shows the rim is never
        // brightened.
        EXPECT_TRUE(p.r == p.g && p.g == p.b) << x;
        EXPECT_LE(p.r, 0x80) << x;
    }
    EXPECT_LT(grey.effectImage.PixelGet(10, 20).r, 0x80);
    EXPECT_TRUE(SameTiles(none.effectImage, none.image32));
}

TEST(WcEdge, WidthOneDoesNotWidenAndTypeZeroEmptiesTheBuffers) {
    TestDoc doc(64, 64);
    CMangaLayer l;
    SquareLayer(doc, l, 1);
    l.UpdateWcEdge(nullptr);
    EXPECT_EQ(l.edgeMap.PixelGet(10, 20).value, 255);
    EXPECT_EQ(l.edgeMap.PixelGet(11, 20).value, 0);
    EXPECT_EQ(l.effectImage.PixelGet(11, 20), kRed);

    // Switching the effect off and updating again must release every tile of edgeMap, effectImage
    // and mip level 1, and return the view to image32.
    l.SetEffectType(CMangaLayerProp::EffectNone);
    l.UpdateWcEdge(nullptr);
    EXPECT_EQ(l.edgeMap.AllocatedTileCount(), 0);
    EXPECT_EQ(l.effectImage.AllocatedTileCount(), 0);
    EXPECT_EQ(l.effectMip.Level(1)->AllocatedTileCount(), 0);
    EXPECT_EQ(l.Img32View(0), &l.image32);
}

TEST(WcEdge, AFlatTileWithoutTransparencyNearbyStaysFlat) {
    TestDoc doc(384, 384);
    CMangaLayer l;
    doc.Add(l, LayerType32Bpp);
    l.SetEffectType(CMangaLayerProp::EffectWcEdge);
    // Nine flat tiles fill the 384-pixel canvas, so the centre tile (1, 1) has no transparency
    // next to it.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) l.image32.SetTileColor(c, r, kRed);
    l.UpdateWcEdge(nullptr);
    // Both buffers keep no pixel tile for the centre, and effectImage carries the flat colour
    // instead.
    EXPECT_EQ(l.edgeMap.Tile(1, 1), nullptr);
    EXPECT_EQ(l.effectImage.Tile(1, 1), nullptr);
    EXPECT_EQ(l.effectImage.TileColor(1, 1), kRed);
    // The canvas border is a rim like any other, also where a flat tile meets it.
    EXPECT_LT(l.effectImage.PixelGet(0, 200).r, kRed.r);
}

TEST(WcEdge, APartialUpdateEqualsTheFullOneInsideItsRectangle) {
    TestDoc doc(400, 300);
    CMangaLayer painted, whole;
    for (CMangaLayer* l : {&painted, &whole}) {
        doc.Add(*l, LayerType32Bpp);
        l->SetEffectType(CMangaLayerProp::EffectWcEdge2);
        l->SetEffectWcPixel(6);
        l->SetEffectWcAlpha(200);
        FillRect(l->image32, 30, 30, 100, 60, TBpp32(0xFF2060A0u));
        // A half-transparent patch gives an inner opacity step weaker than the square's outer rim.
        FillRect(l->image32, 60, 50, 40, 20, TBpp32(0x802060A0u));  // a weaker patch inside
        l->image32.SetTileColor(1, 1, TBpp32(0xFF40A040u));         // a flat tile beside empty ones
        l->UpdateWcEdge(nullptr);
    }
    // A dab near a tile corner, then the stroke's partial update over a box
    // around it that takes in the flat tile's rim.
    for (CMangaLayer* l : {&painted, &whole}) FillRect(l->image32, 120, 120, 4, 4, TBpp32(0xFFE0C000u));
    const NRECT dab(116, 116, 30, 30);
    // Only `painted` takes the partial update over the box around the dab; `whole` recomputes
    // everything and is the reference.
    painted.OnUpdateBrush(dab);
    whole.UpdateWcEdge(nullptr);
    // Tile (1, 1) starts at 128, so pixel (140, 128) is the flat tile's top row beside an empty
    // tile. Its darkening proves that the box reaches that rim.
    ASSERT_LT(whole.effectImage.PixelGet(140, 128).g, 0xA0);  // the flat tile's rim darkened
    for (int y = dab.y; y < dab.Bottom(); ++y)
        for (int x = dab.x; x < dab.Right(); ++x) {
            ASSERT_EQ(painted.edgeMap.PixelGet(x, y), whole.edgeMap.PixelGet(x, y)) << x << "," << y;
            ASSERT_EQ(painted.effectImage.PixelGet(x, y), whole.effectImage.PixelGet(x, y)) << x << "," << y;
        }
    // Mip level 1 has half the resolution, so the box halves to (58, 58, 15, 15). Only its
    // interior is compared, leaving out a one-pixel border.
    const NRECT level(dab.x / 2, dab.y / 2, dab.w / 2, dab.h / 2);
    for (int y = level.y + 1; y < level.Bottom() - 1; ++y)
        for (int x = level.x + 1; x < level.Right() - 1; ++x)
            ASSERT_EQ(painted.effectMip.Level(1)->PixelGet(x, y), whole.effectMip.Level(1)->PixelGet(x, y));
}

TEST(WcEdge, TheCheckFreeReadAgreesInsideATile) {
    Tile32 img;
    img.Resize(256, 256);
    CImage32* t = img.TileAlloc(0, 0);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            t->PixelSet(x, y, TBpp32(static_cast<uint32_t>(((x * 37 + y * 11) % 7) * 40) << 24 | 0x102030u));
    const int32_t* r = WcEdgeResponse();
    int edges = 0;
    for (int y = 1; y < 127; ++y)
        for (int x = 1; x < 127; ++x) {
            // Coordinates 1 to 126 keep every one-pixel neighbour inside tile t.
            const int v = DetectWcEdge(&img, x, y, r);
            ASSERT_EQ(DetectWcEdgeFast(t, x, y, r), v) << x << "," << y;
            edges += v > 0;
        }
    // More than 1000 nonzero results prove that the comparison covered real edges, not just zeros.
    EXPECT_GT(edges, 1000);
}

TEST(WcEdge, ExtendBlurRefusesARadiusAboveTen) {
    Tile8 img;
    img.Resize(64, 64);
    PointSet(&img, 30, 30, TBpp8(200));
    // Radii 11 and -1 are refused, and the image stays untouched: pixel (31, 30) is still 0.
    EXPECT_FALSE(ExtendBlur8(&img, 11, true, nullptr));
    EXPECT_FALSE(ExtendBlur8(&img, -1, true, nullptr));
    EXPECT_EQ(img.PixelGet(31, 30).value, 0);
    // With radius 10 and the third argument false, the value 200 reaches (40, 40) at full
    // strength, ten pixels away on both axes, and stops before (41, 30).
    EXPECT_TRUE(ExtendBlur8(&img, 10, false, nullptr));
    EXPECT_EQ(img.PixelGet(40, 40).value, 200);
    EXPECT_EQ(img.PixelGet(41, 30).value, 0);
}

}  // namespace
}  // namespace neet
