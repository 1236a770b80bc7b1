// The compositor: the fixture document against the reference for every
// option, the folder, pass-through and clipping rules on small documents,
// tiles against slices, and the serial drivers.
#include "engine/document/compositor.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/document/engine.h"
#include "engine/image/rect_blt.h"
#include "tests/engine/document/compositor_test_support.h"
#include "tests/engine/document/document_test_support.h"
#include "tests/support/report_clock.h"

namespace neet {
namespace {

using kvtest::CompositeDoc;
using kvtest::CompositeFixture;
using kvtest::CompositeReference;
using kvtest::FillRect;
using kvtest::SamePixels;

// Composites the whole document through the slice-by-slice driver with no progress callback, and
// fails the calling test if that driver returns false; most tests below read their pixels from
// this result.
CImage32 Composite(CMangaEngine& doc, const CRasterizeOption& option) {
    CImage32 out;
    out.Resize(doc.width, doc.height);
    EXPECT_TRUE(doc.raster->Rasterize(&out, option, nullptr));
    return out;
}

TEST(Compositor, TheFixtureMatchesTheReferenceUnderEveryOption) {
    // Each row names its case for the trace and gets one hook that may change both the option and
    // the fixture before the two composites are compared.
    const struct {
        const char* name;
        std::function<void(CRasterizeOption&, CMangaEngine&)> set;
    } rows[] = {
        {"defaults", [](CRasterizeOption&, CMangaEngine&) {}},
        {"bgColor 0", [](CRasterizeOption& o, CMangaEngine&) { o.bgColor = TBpp32(0); }},
        {"halftoneGray", [](CRasterizeOption& o, CMangaEngine&) { o.halftoneGray = true; }},
        {"hideText", [](CRasterizeOption& o, CMangaEngine&) { o.hideText = true; }},
        {"includeDraft", [](CRasterizeOption& o, CMangaEngine&) { o.includeDraft = true; }},
        {"ignoredColor", [](CRasterizeOption& o, CMangaEngine&) { o.ignoredColor = true; }},
        {"blackColor", [](CRasterizeOption& o, CMangaEngine&) { o.blackColor = true; }},
        {"ignoredColor and blackColor",
         [](CRasterizeOption& o, CMangaEngine&) { o.ignoredColor = o.blackColor = true; }},
        {"limit to the normal folder",
         [](CRasterizeOption& o, CMangaEngine&) {
             // A zero background leaves only the limited folder's members on transparency, as in
             // the folder test further down, so nothing but their pixels is compared.
             o.bgColor = TBpp32(0);
             o.limitLayerId = kvtest::kFolderNormal;
         }},
        {"limit with rasterOnly, drafts and the 64-bit layer moved in",
         [](CRasterizeOption& o, CMangaEngine& d) {
             o.bgColor = TBpp32(0);
             o.limitLayerId = kvtest::kFolderNormal;
             o.rasterOnly = true;
             // Members stay below their folder.
             for (int id : {kvtest::kLayerDraft, kvtest::kLayer64}) {
                 // The layer is moved to index 2 and then re-parented, so that the draft layer and
                 // the 64-bit layer sit inside the normal folder and the limit, rasterOnly and the
                 // draft rule all meet them.
                 d.layers.insert(2, d.FindLayerIndexByID(id));
                 d.FindLayerByID(id)->parentId = kvtest::kFolderNormal;
             }
         }},
        {"animation frame 1 over the background",
         [](CRasterizeOption&, CMangaEngine& d) {
             // With the background flag set, frame 1 is drawn over the document's background
             // layer; the frame without it follows.
             d.animation->enabled = true;
             d.animation->background = true;
             d.animation->currentFrame = 1;
         }},
        {"animation frame of the clipping group's base",
         [](CRasterizeOption&, CMangaEngine& d) {
             d.animation->enabled = true;
             d.animation->currentFrame = 3;
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new fixture for each row, because some rows reorder layers or switch the animation on;
        // a shared one would carry those edits into the later rows.
        CompositeFixture f;
        CRasterizeOption option;
        row.set(option, f.doc);
        // The driver under test and the reference both see the same edited document and option, so
        // any difference is the compositor's.
        EXPECT_TRUE(SamePixels(Composite(f.doc, option), CompositeReference(f.doc, option).Image()));
    }
}

// A small document and the pixel its composite shows at (x, y).
struct Small : CompositeDoc {
    // 140 rows cross the 128-row slice boundary (a slice is 256 × 128 pixels of 4 bytes, see the
    // half-slice limit below), so small documents still exercise two slices.
    Small() : CompositeDoc(256, 140) {}
    // Only image32 is filled, so every caller passes LayerType32Bpp; the fill covers the whole
    // canvas.
    CMangaLayer* Painted(TLayerType kind, int id, int parent, TBpp32 c) {
        CMangaLayer* l = Add(kind, id, parent);
        FillRect(l->image32, 0, 0, doc.width, doc.height, c);
        return l;
    }
    // Each call composites afresh, so layer changes made between calls show up; the default
    // background is transparent.
    TBpp32 At(int x, int y, TBpp32 bg = TBpp32(0)) {
        CRasterizeOption option;
        option.bgColor = bg;
        return Composite(doc, option).PixelGet(x, y);
    }
};

// The alpha is in the top byte, as the checks of value >> 24 elsewhere rely on.
constexpr TBpp32 kRed{0xFFFF0000u};
constexpr TBpp32 kBlue{0xFF0000FFu};

TEST(Compositor, AHiddenLayerLeavesOnlyTheBackground) {
    Small s;
    s.Painted(LayerType32Bpp, 1, -1, kRed)->SetVisible(false);
    // The hidden red layer adds nothing: the given background comes through, and with the default
    // zero background the pixel is 0.
    EXPECT_EQ(s.At(5, 5, TBpp32(0xFF336699u)).value, 0xFF336699u);
    EXPECT_EQ(s.At(200, 130).value, 0u);
}

TEST(Compositor, APassThroughFolderFoldsItsOpacityIntoItsMembersWhereANormalOneBlendsItsBuffer) {
    Small through;
    // Layer 1 belongs to folder 2, and it is added before the folder because members come below
    // their folder.
    through.Painted(LayerType32Bpp, 1, 2, kRed)->SetAlpha(128);
    CMangaLayer* p = through.Add(LayerTypeFolder, 2);
    p->SetMode(LayerModeThrough);
    p->SetAlpha(128);
    // With no buffer of its own, the folder's opacity multiplies the member's: 128 × 128 / 255 =
    // 16384 / 255, which truncates to 64.
    EXPECT_EQ(A32(through.At(3, 3)), 128u * 128u / 255u);  // 64: straight into the document
    // Hiding the pass-through folder hides its member as well.
    p->SetVisible(false);
    EXPECT_EQ(through.At(3, 3).value, 0u);

    // Red under blue at full strength in the folder's buffer: only blue shows, at the folder's 128.
    Small normal;
    normal.Painted(LayerType32Bpp, 1, 3, kRed);
    normal.Painted(LayerType32Bpp, 2, 3, kBlue);
    // The folder's buffer holds opaque blue; blending it at 128 over transparency keeps the colour
    // 0000FF with alpha 0x80, and no red comes through.
    normal.Add(LayerTypeFolder, 3)->SetAlpha(128);
    EXPECT_EQ(normal.At(130, 3).value, 0x800000FFu);
}

TEST(Compositor, AClippingLayerShowsOnlyInsideItsBaseAndTheGroupAtTheBasesOpacity) {
    Small s;
    // The base covers only columns 0 to 9, in blue at half opacity.
    CMangaLayer* base = s.Add(LayerType32Bpp, 1);
    FillRect(base->image32, 0, 0, 10, 140, kBlue);
    base->SetAlpha(128);
    // The red clipper fills the canvas, but it shows only over the base: at x = 5 the result is
    // red at the base's 128, while at x = 20 it is transparent.
    s.Painted(LayerType32Bpp, 2, -1, kRed)->SetClipping(true);
    EXPECT_EQ(s.At(5, 5).value, 0x80FF0000u);
    EXPECT_EQ(s.At(20, 5).value, 0u);
    base->SetVisible(false);  // a hidden base still opens the group: nothing of it shows
    EXPECT_EQ(s.At(5, 5).value, 0u);
}

// Layer 2 is the first and only member of folder 4, so it has no base below it inside the folder
// and draws nothing; the blue layer outside is all that shows.
TEST(Compositor, AClippingLayerAtTheBottomOfAFolderIsNotDrawn) {
    Small s;
    s.Painted(LayerType32Bpp, 1, -1, kBlue);
    s.Painted(LayerType32Bpp, 2, 4, kRed)->SetClipping(true);
    s.Add(LayerTypeFolder, 4);
    EXPECT_EQ(s.At(7, 7).value, kBlue.value);
}

// A pass-through folder draws nothing itself, so a layer clipping onto it
// finds nothing to paint on, in every slice.
TEST(Compositor, ALayerClippingOntoAPassThroughFolderShowsNothing) {
    Small s;
    s.Painted(LayerType32Bpp, 1, -1, kBlue);
    s.Painted(LayerType32Bpp, 2, 3, kRed);
    CMangaLayer* p = s.Add(LayerTypeFolder, 3);
    p->SetMode(LayerModeThrough);
    s.Painted(LayerType32Bpp, 4, -1, TBpp32(0xFF00FF00u))->SetClipping(true);
    const CImage32 out = Composite(s.doc, CRasterizeOption());
    // Rows 0, 127, 128 and 139 straddle the 128-row slice boundary; each shows the folder member's
    // red over blue, and the green clipper appears nowhere.
    for (int y : {0, 127, 128, 139}) EXPECT_EQ(out.PixelGet(50, y).value, kRed.value) << y;
}

TEST(Compositor, ALimitDrawsTheFoldersMembersAsIfTheFolderNeitherClippedNorWereADraft) {
    Small s;
    s.Painted(LayerType32Bpp, 1, -1, kBlue);
    s.Painted(LayerType32Bpp, 2, 3, kRed);
    CMangaLayer* f = s.Add(LayerTypeFolder, 3);
    f->SetClipping(true);
    f->SetDraft(true);
    f->SetMasking(true);
    // The limit names folder 3 itself, whose clipping, draft and masking flags would otherwise
    // keep its members from showing.
    CRasterizeOption option;
    option.bgColor = TBpp32(0);
    option.limitLayerId = 3;
    EXPECT_EQ(Composite(s.doc, option).PixelGet(9, 9).value, kRed.value);
    // The flags are still set afterwards, so the limited composite does not leave the folder's
    // stored state changed.
    EXPECT_TRUE(f->Clipping());
    EXPECT_TRUE(f->Draft());
    EXPECT_TRUE(f->Masking());
}

TEST(Compositor, ALayersMaterialsLieAtTheirCanvasPlaceWithTheLayersBlend) {
    Small s;
    CMangaLayer* l = s.Add(LayerType32Bpp, 1);
    // The store is one tile wider and is shifted one tile left, so canvas x maps to store x +
    // kTileEdge; the material must still land at canvas coordinates.
    l->image32.Resize(256 + kTileEdge, 140);  // a store reaching left of the canvas
    l->SetOffset(-kTileEdge, 0);
    l->SetAlpha(128);
    CImage32 image;
    image.Resize(6, 4);
    image.Fill(kBlue);
    CMangaLayerOverlayProp place;
    place.x = 20;
    place.y = 10;
    // The test stops here if the material cannot be added, because every check below depends on
    // it.
    ASSERT_TRUE(l->overlay.AddImg(0, image, place, true));
    CRasterizeOption option;
    option.bgColor = TBpp32(0);
    const CImage32 out = Composite(s.doc, option);
    int drawn = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            // The overlay image is read at the same x and y as the output, which holds only
            // because the material lies at its canvas place.
            const bool material = l->overlay.overlay.PixelGet(x, y).value == kBlue.value;
            drawn += material ? 1 : 0;
            // The material takes the layer's opacity of 128 while keeping its blue, and every
            // other pixel stays transparent over the zero background.
            ASSERT_EQ(out.PixelGet(x, y).value, material ? 0x800000FFu : 0u) << x << "," << y;
        }
    }
    // 6 × 4 = 24, so the whole material lies inside the 40 × 30 area that was scanned.
    EXPECT_EQ(drawn, 24);
}

// The 32 ← 64 kernels know three operations; any other blend of a 64-bit
// layer must act as the same layer narrowed to 32 bits, never as a copy.
TEST(Compositor, ASixtyFourBitLayerBlendsInEveryModeAndAsAStencilLikeItsNarrowedPixels) {
    const struct {
        TLayerMode mode;
        bool clipping;
        int maskingType;  // −1 none
    } cases[] = {{LayerModeMul, false, -1},  {LayerModeScreen, false, -1}, {LayerModeSoftlight, false, -1},
                 {LayerModeHue, false, -1},  {LayerModeDiff, true, -1},    {LayerModeAdd, true, -1},
                 {LayerModeNormal, false, 1}};
    // Each case is composited twice: once with a true 64-bit top layer, and once with a 32-bit
    // layer holding the same pixels narrowed; the two images must match.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " clipping " << c.clipping << " mask "
                                        << c.maskingType);
        CImage32 results[2];
        for (int depth = 0; depth < 2; ++depth) {
            Small s;
            // The painted bottom layer gives every blend mode colours to work on.
            kvtest::Paint(s.Add(LayerType32Bpp, 1)->image32, 0, 0, 256, 140, 21);
            CMangaLayer* top = s.Add(depth == 0 ? LayerType64Bpp : LayerType32Bpp, 2);
            // image64 is painted in both passes with the same seed; in the 32-bit pass it serves
            // only as the source of the narrowed copy.
            kvtest::Paint(top->image64, 10, 10, 200, 100, 22);
            if (depth == 1) {
                CBltInfo<TBpp32> copy;
                // A default CBltInfo<TBpp32> copies the 64-bit pixels into the 32-bit store,
                // narrowing each one.
                BltRect(&copy, &top->image32, 0, 0, &top->image64, 0, 0, 256, 140);
            }
            top->SetMode(c.mode);
            top->SetClipping(c.clipping);
            top->SetMasking(c.maskingType >= 0);
            // max(−1, 0) = 0, so the masking type is always a valid value, even when masking is
            // off.
            top->SetMaskingType(std::max(c.maskingType, 0));
            results[depth].Copy(Composite(s.doc, CRasterizeOption()));
        }
        EXPECT_TRUE(SamePixels(results[0], results[1]));
    }
}

// Each tile from RasterizeTile must equal its part of the linear composite; tiles on the right and
// bottom edges are compared only up to the canvas edge.
TEST(Compositor, EachTileEqualsItsPartOfTheSliceAndOverlaysLandInEveryColumn) {
    CompositeFixture f;
    CRasterizeOption option;
    const CImage32 whole = Composite(f.doc, option);
    CImage32 tile;
    tile.Resize(kTileEdge, kTileEdge);
    for (int r = 0; r * kTileEdge < f.doc.height; ++r) {
        for (int c = 0; c * kTileEdge < f.doc.width; ++c) {
            f.doc.raster->RasterizeTile(&tile, option, c, r);
            for (int y = 0; y < kTileEdge && r * kTileEdge + y < f.doc.height; ++y)
                for (int x = 0; x < kTileEdge && c * kTileEdge + x < f.doc.width; ++x)
                    ASSERT_EQ(tile.PixelGet(x, y).value, whole.PixelGet(c * kTileEdge + x, r * kTileEdge + y).value)
                        << "tile " << c << "," << r << " pixel " << x << "," << y;
        }
    }
    // A 64 × 64 destination is smaller than a tile, and its far corner still holds the fill
    // afterwards.
    CImage32 small;
    small.Resize(64, 64);
    small.Fill(TBpp32(0x12345678u));
    f.doc.raster->RasterizeTile(&small, option, 0, 0);
    EXPECT_EQ(small.PixelGet(63, 63).value, 0x12345678u);
}

TEST(Compositor, ALinearImageAMultipleOf128HighTakesOneSliceMore) {
    kvtest::EveryReportPasses clock;
    // The callback is a lambda with no captures, so it can reach the list only through a static;
    // clearing it keeps repeated runs from adding up.
    static std::vector<int> steps;
    steps.clear();
    Small s;
    s.doc.OnResize(40, 256);
    CImage32 out;
    out.Resize(40, 256);
    EXPECT_TRUE(s.doc.raster->Rasterize(&out, CRasterizeOption(), [](CCallbackInfo info) {
        steps.push_back(info.step * 10 + info.steps);
        return false;  // not heeded
    }));
    // Each report packs step × 10 + steps, so {2, 12, 22} means steps 0, 1 and 2 out of a count of
    // 2: three reports for 256 rows, one more than 256 / 128.
    EXPECT_EQ(steps, (std::vector<int>{2, 12, 22}));
    // The empty document's last row is composited: the default background is opaque white.
    EXPECT_EQ(out.PixelGet(39, 255).value, 0xFFFFFFFFu);
}

// With no room for its slice image the linear driver leaves the image as it
// was and says so, rather than composite through a 1 × 1 slice.
TEST(Compositor, ALinearCompositeWithoutRoomForItsSliceSaysSo) {
    Small s;
    CImage32 out;
    out.Resize(256, 140);
    out.Fill(TBpp32(0x01020304u));
    {
        // 256 × 4 × 64 = 65536 bytes, half of the 131072 bytes a 256 × 128 slice of 4-byte pixels
        // needs; the limit ends with this scope, before the check below.
        kvtest::MallocLimit limit(256 * 4 * 64);  // half a slice
        EXPECT_FALSE(s.doc.raster->Rasterize(&out, CRasterizeOption(), nullptr));
    }
    EXPECT_EQ(out.PixelGet(0, 0).value, 0x01020304u);
}

TEST(Compositor, TheRowDriversRenderOnlyTheSlicesMeetingTheirRows) {
    CompositeFixture f;
    CRasterizeOption option;
    const CImage32 whole = Composite(f.doc, option);
    Tile32 rows;
    rows.Resize(f.doc.width, f.doc.height);
    // Rows 130 to 139 lie wholly in the slice that covers rows 128 to 255, so only that slice is
    // drawn; rows 127 and 256 keep the zero of the fresh image.
    EXPECT_TRUE(f.doc.raster->Rasterize(&rows, option, 130, 10, nullptr));
    EXPECT_EQ(rows.PixelGet(5, 127).value, 0u);
    EXPECT_EQ(rows.PixelGet(5, 256).value, 0u);
    for (int y = 128; y < 256; y += 9) ASSERT_EQ(rows.PixelGet(7, y).value, whole.PixelGet(7, y).value) << y;

    Tile8 dark;
    dark.Resize(f.doc.width, f.doc.height);
    // The 8-bit destination gets each 32-bit composite pixel converted by a default Blt, which the
    // loop checks on every 13th row.
    EXPECT_TRUE(f.doc.raster->Rasterize(&dark, option, 0, f.doc.height, nullptr));
    for (int y = 0; y < f.doc.height; y += 13) {
        TBpp8 expected(0);
        CBltInfo<TBpp8> info;
        const TBpp32 p = whole.PixelGet(11, y);
        Blt(&info, &p, 0, &expected, 0, 1);
        ASSERT_EQ(dark.PixelGet(11, y).value, expected.value) << y;
    }

    Tile32 print;
    EXPECT_TRUE(f.doc.raster->RasterizePrint(&print, 2, option));
    EXPECT_EQ(print.Width(), f.doc.width);
    EXPECT_EQ(print.Height(), kTileEdge);
    // Row 3 of the strip is canvas row 259, which puts print row 2 at canvas row 256, that is 2 ×
    // kTileEdge.
    EXPECT_EQ(print.PixelGet(40, 3).value, whole.PixelGet(40, 259).value);
    EXPECT_FALSE(f.doc.raster->RasterizePrint(&print, 3, option));
}

TEST(Compositor, AFolderRendersItsMembersAloneAndAnyOtherLayerItsOwnPixels) {
    CompositeFixture f;
    Tile32 out;
    // The folder: its members on transparency, drawn as the document draws them.
    f.doc.raster->RasterizeFolder(&out, f.doc.FindLayerByID(kvtest::kFolderNormal));
    CRasterizeOption limit;
    limit.bgColor = TBpp32(0);
    limit.limitLayerId = kvtest::kFolderNormal;
    // The folder on its own must equal the reference drawn with the same folder as its limit over
    // a zero background.
    EXPECT_TRUE(SamePixels(out, CompositeReference(f.doc, limit).Image()));

    // A 64-bit layer shows its pixels narrowed, whatever its mode.
    CMangaLayer* l64 = f.doc.FindLayerByID(kvtest::kLayer64);
    f.doc.raster->RasterizeFolder(&out, l64);
    EXPECT_EQ(out.PixelGet(60, 30).value, Bpp32(l64->image64.PixelGet(60, 30)).value);
    EXPECT_EQ(out.PixelGet(200, 30).value, 0u);

    // A text layer shows its text at the text offset.
    CMangaLayer* text = f.doc.FindLayerByID(kvtest::kLayerText);
    f.doc.raster->RasterizeFolder(&out, text);
    // Text pixel (89, 29) lands at canvas (239, 139), offset by (150, 110); the pixel just left of
    // and above that offset, (149, 110), stays transparent.
    EXPECT_EQ(out.PixelGet(150 + 89, 110 + 29).value, text->image32.PixelGet(89, 29).value);
    EXPECT_EQ(out.PixelGet(149, 110).value, 0u);

    // A 1-bit layer in its own pixels: black where set, at full opacity.
    CMangaLayer* stencil = f.doc.LayerAt(9);
    // The alpha of 1 is ignored: set pixels still come out opaque black.
    stencil->SetAlpha(1);
    f.doc.raster->RasterizeFolder(&out, stencil);
    for (int x = 110; x < 140; ++x)
        ASSERT_EQ(out.PixelGet(x, 60).value, stencil->image1.PixelGet(x, 60).value ? 0xFF000000u : 0u) << x;

    // For the free transform: the raster members only.
    f.doc.layers.insert(2, f.doc.FindLayerIndexByID(kvtest::kLayer64));
    l64->parentId = kvtest::kFolderNormal;
    // With the 64-bit layer moved into the folder, the transform image must match the limited
    // reference restricted to raster layers.
    f.doc.raster->RasterizeFolderForTransform(&out, f.doc.FindLayerByID(kvtest::kFolderNormal));
    limit.rasterOnly = true;
    EXPECT_TRUE(SamePixels(out, CompositeReference(f.doc, limit).Image()));
}

TEST(Compositor, TheBucketImageCoversTheTilesAroundTheAreaOnly) {
    CompositeFixture f;
    CRasterizeOption option;
    option.bucketParam = 20;
    const TBpp32 reference = Composite(f.doc, option).PixelGet(5, 5);
    Tile8 full, near;
    full.Resize(f.doc.width, f.doc.height);
    near.Resize(f.doc.width, f.doc.height);
    // With no area image the whole canvas is drawn; this is the image the partial run is checked
    // against.
    f.doc.raster->RasterizeBucket(&full, nullptr, option, reference);
    Tile8 area;
    area.Resize(f.doc.width + 200, f.doc.height);
    // Marking tile (3, 0) covers its neighbours in columns 2 to 4 and rows 0 and 1; of these, only
    // column 2 lies on the canvas, which is the covered region the loop expects.
    area.SetTileColor(3, 0, TBpp8(1));  // next to column 2 only, and outside the canvas
    FillRect(near, 0, 0, f.doc.width, f.doc.height, TBpp8(7));
    f.doc.raster->RasterizeBucket(&near, &area, option, reference);
    for (int y = 0; y < f.doc.height; y += 5) {
        for (int x = 0; x < f.doc.width; x += 3) {
            const bool covered = x >= 2 * kTileEdge && y < 2 * kTileEdge;
            ASSERT_EQ(near.PixelGet(x, y).value, covered ? full.PixelGet(x, y).value : 7) << x << "," << y;
        }
    }
    // At (5, 5) the composite equals the reference colour and the bucket image holds 0; at (200,
    // 100) it holds 255.
    EXPECT_EQ(full.PixelGet(5, 5).value, 0);
    EXPECT_EQ(full.PixelGet(200, 100).value, 255);
}

}  // namespace
}  // namespace neet
