// What lies at a canvas point: the colour read from the layer stores, the
// layers that show a pixel there, and the per-mode pixel blend.
#include <gtest/gtest.h>

#include <vector>

#include "engine/document/engine.h"
#include "engine/image/blend_pixel.h"
#include "engine/image/point_access.h"
#include "tests/engine/document/document_test_support.h"

namespace neet {
namespace {

using kvtest::FillRect;

// PixelSet picks the blend kernel by mode. Some modes are checked against hand-worked values, the
// rest against the kernel of the same name, and unknown values must leave the destination alone.
TEST(DocumentPixel, PixelSetBlendsByEachModeAndIgnoresTheOthers) {
    const TBpp32 below(0xFF806040u), above(0xFF40A0C0u);
    // Modes with an easily stated result on opaque pixels, then the rest
    // against the kernel of the mode's name.
    const struct {
        TLayerMode mode;
        uint32_t expected;
    } plain[] = {
        {LayerModeNormal, 0xFF40A0C0u}, {LayerModeAdd, 0xFFC0FFFFu},   {LayerModeSub, 0xFF400000u},
        {LayerModeLight, 0xFF80A0C0u},  {LayerModeDark, 0xFF406040u},  {LayerModeDiff, 0xFF404080u},
    };
    // Worked byte by byte from the top, with below 80/60/40 and above 40/A0/C0. Add sums and
    // clamps to C0/FF/FF. Sub takes above from below and stops at 0, giving 40/00/00. Light and
    // Dark take the larger and smaller byte. Diff takes the absolute difference, 40/40/80.
    for (const auto& c : plain) {
        TBpp32 d = below;
        CMangaEngine::PixelSet(c.mode, &d, &above, 255);
        EXPECT_EQ(d.value, c.expected) << c.mode;
    }
    using K = void (*)(TBpp32*, const TBpp32*, uint8_t);
    const struct {
        TLayerMode mode;
        K kernel;
    } named[] = {
        {LayerModeMul, PixelSetMulDA},
        {LayerModeInverse, PixelSetInvDA},
        {LayerModeDiv, PixelSetDivDA},
        {LayerModeOverlay, PixelSetOverlayDA},
        {LayerModeScreen, PixelSetScreenDA},
        {LayerModeExclusion, PixelSetExclusionDA},
        {LayerModeDodge, PixelSetDodgeDA},
        {LayerModeBurn, PixelSetBurnDA},
        {LayerModeSoftlight, PixelSetSoftLightDA},
        {LayerModeHardlight, PixelSetHardLightDA},
        {LayerModeHue, PixelSetHslHueDA},
        {LayerModeSaturation, PixelSetHslSaturationDA},
        {LayerModeColor, PixelSetHslColorDA},
        {LayerModeLuminosity, PixelSetHslLuminosityDA},
    };
    for (const auto& c : named) {
        // Opacity 200 on an opaque, a fully transparent and a half-transparent destination: the
        // dispatch must hand destination alpha and opacity to the kernel unchanged.
        for (uint32_t dst : {0xFF806040u, 0x00000000u, 0x80204060u}) {
            TBpp32 d(dst), e(dst);
            CMangaEngine::PixelSet(c.mode, &d, &above, 200);
            c.kernel(&e, &above, 200);
            EXPECT_EQ(d.value, e.value) << c.mode << " onto " << std::hex << dst;
        }
    }
    // Mode values 0, 21 and −1 leave the destination exactly as it was.
    for (int mode : {0, 21, -1}) {
        TBpp32 d = below;
        CMangaEngine::PixelSet(static_cast<TLayerMode>(mode), &d, &above, 255);
        EXPECT_EQ(d.value, below.value) << mode;
    }
}

TEST(DocumentPixel, PixelGetBOfAnEmptyDocumentIsItsBackground) {
    const struct {
        bool checker;
        uint32_t bg;
        int x, y;
        uint32_t expected;
    } cases[] = {
        {true, 0xFF0000FFu, 5, 5, 0xFFFFFFFFu},    // the checkerboard reads as white
        {false, 0xFFFF0000u, 5, 5, 0xFFFF0000u},
        {false, 0x80FF0000u, 5, 5, 0xFFFF7F7Fu},   // a see-through background over white
        {true, 0xFF0000FFu, -1, 5, 0x00000000u},   // outside: the start colour unconverted
        {false, 0x80FF0000u, 5, 20, 0x80FF0000u},
    };
    // The checkerboard reads as white. A background with alpha 0x80 over white leaves 0xFF − 0x80
    // = 0x7F in its two zero bytes. Outside the canvas, the start colour comes back unconverted: 0
    // with the checkerboard and bgColor itself without it.
    for (const auto& c : cases) {
        kvtest::EngineDoc d;
        d.doc.Initialize(20, 20);
        d.doc.checkerBG = c.checker;
        d.doc.bgColor = TBpp32(c.bg);
        EXPECT_EQ(d.doc.PixelGetB(c.x, c.y).value, c.expected) << std::hex << c.bg << " at " << c.x << "," << c.y;
    }
}

TEST(DocumentPixel, PixelGetBWalksTheRasterLayersByTheirOwnRules) {
    kvtest::EngineDoc d;
    d.doc.Initialize(40, 20);
    CMangaLayer* grey = d.Add(LayerType32Bpp, 1);
    FillRect(grey->image32, 0, 0, 40, 20, TBpp32(0xFF808080u));
    CMangaLayer* sub = d.Add(LayerType32Bpp, 2);
    sub->SetMode(LayerModeSub);
    FillRect(sub->image32, 0, 0, 10, 20, TBpp32(0xFF202020u));
    CMangaLayer* faint = d.Add(LayerType32Bpp, 3);
    faint->SetAlpha(200);
    // The faint layer's pixel alpha is scaled by opacity 200; an alpha of 1 comes out below one
    // step, so the pixel drops out.
    FillRect(faint->image32, 10, 0, 10, 20, TBpp32(0x01FF0000u));  // alpha 1 × 200 < 255: left out
    CMangaLayer* cover = d.Add(LayerType8Bpp, 4);
    cover->SetColor(TBpp32(0xFF0000FFu));
    PointSet(&cover->image8, 20, 0, TBpp8(255));
    PointSet(&cover->image8, 21, 0, TBpp8(128));
    CMangaLayer* bits = d.Add(LayerType1Bpp, 5);
    bits->SetColor(TBpp32(0xFF00FF00u));
    // The offset moves the whole 1-bit store, so store (12, 0) shows at canvas (22, 5).
    bits->SetOffset(10, 5);  // store pixel (12, 0) lies at canvas (22, 5)
    PointSet(&bits->image1, 12, 0, TBpp1(1));
    CMangaLayer* deep = d.Add(LayerType64Bpp, 6);
    PointSet(&deep->image64, 30, 0, Bpp64(0xFFFF, 0xFFFF, 0, 0));
    CMangaLayer* mask = d.Add(LayerType8Bpp, 7);
    mask->SetMasking(true);
    PointSet(&mask->image8, 31, 0, TBpp8(255));
    // Layer 8 is a member of folder 9, which is added above it and hidden, so its white pixel must
    // not show.
    CMangaLayer* hidden = d.Add(LayerType32Bpp, 8, 9);
    PointSet(&hidden->image32, 32, 0, TBpp32(0xFFFFFFFFu));
    d.Add(LayerTypeFolder, 9)->SetVisible(false);

    const struct {
        int x, y;
        uint32_t expected;
    } cases[] = {
        {0, 0, 0xFF606060u},   // subtract mode
        {12, 0, 0xFF808080u},  // alpha 1 at opacity 200
        {20, 0, 0xFF0000FFu},  // full coverage of the layer colour
        {21, 0, 0xFF3F3FBFu},  // half coverage
        {22, 5, 0xFF00FF00u},  // the 1-bit layer through its offset
        {30, 0, 0xFFFF0000u},  // a 64-bit pixel
        {31, 0, 0xFF808080u},  // masks are left out
        {32, 0, 0xFF808080u},  // so are members of hidden folders
    };
    // At x 0, grey 0x80 minus 0x20 in subtract mode gives 0x60. At x 21, coverage 128 puts the
    // layer colour about halfway between grey and blue. The mask and the hidden-folder member
    // leave grey at 31 and 32.
    for (const auto& c : cases)
        EXPECT_EQ(d.doc.PixelGetB(c.x, c.y).value, c.expected) << c.x << "," << c.y;
}

TEST(DocumentPixel, PixelGetExistNamesTheLayersShowingAPointTopFirst) {
    kvtest::EngineDoc d;
    d.doc.Initialize(40, 20);
    CMangaLayer* base = d.Add(LayerType32Bpp, 1);  // 0
    FillRect(base->image32, 0, 0, 10, 20, TBpp32(0xFF000000u));
    CMangaLayer* clip = d.Add(LayerType8Bpp, 2);  // 1: clips onto 0
    clip->SetClipping(true);
    FillRect(clip->image8, 0, 0, 20, 20, TBpp8(9));
    CMangaLayer* draft = d.Add(LayerType1Bpp, 3);  // 2
    draft->SetDraft(true);
    PointSet(&draft->image1, 5, 5, TBpp1(1));
    CMangaLayer* text = d.Add(LayerTypeText, 4);  // 3: its text drawn 3 right of the store
    text->textOffsetX = 3;
    // The text layer's pixel is drawn textOffsetX to the right, so store x 30 counts at canvas x
    // 33, and canvas x 30 shows nothing.
    PointSet(&text->image32, 30, 5, TBpp32(0x01000000u));
    CMangaLayer* mask = d.Add(LayerType8Bpp, 5);  // 4
    mask->SetMasking(true);
    FillRect(mask->image8, 0, 0, 40, 20, TBpp8(255));
    CMangaLayer* faded = d.Add(LayerType64Bpp, 6);  // 5: opacity 0
    faded->SetAlpha(0);
    FillRect(faded->image64, 0, 0, 40, 20, Bpp64(0xFFFF, 0, 0, 0));
    CMangaLayer* deep = d.Add(LayerType64Bpp, 7);  // 6
    PointSet(&deep->image64, 5, 5, Bpp64(1, 0, 0, 0));

    const struct {
        int x, y;
        bool skipDraft;
        std::vector<int> expected;
    } cases[] = {
        {5, 5, false, {6, 2, 1, 0}},
        {5, 5, true, {6, 1, 0}},
        {15, 5, false, {}},  // the clipping layer's base is transparent there
        {33, 5, false, {3}},
        {30, 5, false, {}},
        {-1, 5, false, {}},
        {5, 20, false, {}},
    };
    // Each list runs from the top index down. At (5, 5) the deep, draft, clipping and base layers
    // show, while the mask (4) and the opacity-0 layer (5) are left out. skipDraft drops index 2.
    // The return value is true exactly when the list is non-empty.
    for (const auto& c : cases) {
        std::vector<int> out;
        EXPECT_EQ(d.doc.PixelGetExist(c.x, c.y, c.skipDraft, out), !c.expected.empty());
        EXPECT_EQ(out, c.expected) << c.x << "," << c.y << (c.skipDraft ? " without drafts" : "");
    }

    // A hidden base hides its clipping layer too.
    base->SetVisible(false);
    std::vector<int> out;
    // Base and clipping layer both have pixels at (5, 0), so hiding the base leaves the list
    // empty.
    d.doc.PixelGetExist(5, 0, false, out);
    EXPECT_EQ(out, std::vector<int>{});
}

TEST(DocumentPixel, GetOverlay3DSamplesTheSourceRectangle) {
    kvtest::EngineDoc d;
    d.doc.Initialize(40, 20);
    CMangaLayer* l = d.Add(LayerType32Bpp, 1);
    for (int x = 0; x < 40; ++x) PointSet(&l->image32, x, 3, TBpp32(0xFF000000u | static_cast<uint32_t>(x)));
    CImage32 out;
    // The 20 × 2 source is sampled into 4 × 2, a step of 5: columns 10, 15, 20 and 25 of row 3
    // fill output row 0. Source row 4 has no pixels and reads as white.
    d.doc.GetOverlay3D(NRECT(10, 3, 20, 2), NRECT(0, 0, 4, 2), out);
    ASSERT_EQ(out.Width(), 4);
    ASSERT_EQ(out.Height(), 2);
    for (int j = 0; j < 4; ++j) EXPECT_EQ(out.PixelGet(j, 0).value, 0xFF000000u | (10 + j * 5)) << j;
    EXPECT_EQ(out.PixelGet(0, 1).value, 0xFFFFFFFFu) << "row 4 is empty";
}


TEST(DocumentPixel, TheCompositedQueriesAnswerByTheirOptions) {
    kvtest::EngineDoc d;
    d.doc.Initialize(40, 20);
    d.doc.checkerBG = false;
    d.doc.bgColor = TBpp32(0xFF00FF00u);
    CMangaLayer* red = d.Add(LayerType8Bpp, 1);
    red->SetColor(TBpp32(0xFFFF0000u));
    PointSet(&red->image8, 5, 5, TBpp8(255));
    CMangaLayer* draft = d.Add(LayerType32Bpp, 2);
    draft->SetDraft(true);
    PointSet(&draft->image32, 6, 5, TBpp32(0xFF0000FFu));

    const struct {
        const char* what;
        // Captureless lambdas convert to this plain function pointer, so every case can carry its
        // own query and options.
        TBpp32 (*query)(CMangaEngine&, int, int);
        int x, y;
        uint32_t expected;
    } cases[] = {
        {"detail", [](CMangaEngine& e, int x, int y) { return e.PixelGetDetail(x, y, false, false); }, 5, 5,
         0xFFFF0000u},
        {"detail in black", [](CMangaEngine& e, int x, int y) { return e.PixelGetDetail(x, y, true, false); }, 5,
         5, 0xFF000000u},
        {"detail with drafts", [](CMangaEngine& e, int x, int y) { return e.PixelGetDetail(x, y, false, false); },
         6, 5, 0xFF0000FFu},
        {"detail without drafts", [](CMangaEngine& e, int x, int y) { return e.PixelGetDetail(x, y, false, true); },
         6, 5, 0xFF00FF00u},
        {"bucket: no drafts", [](CMangaEngine& e, int x, int y) { return e.PixelGetBucket(x, y); }, 6, 5,
         0xFF00FF00u},
        {"bucket", [](CMangaEngine& e, int x, int y) { return e.PixelGetBucket(x, y); }, 5, 5, 0xFFFF0000u},
        {"protect: red is dark", [](CMangaEngine& e, int x, int y) { return e.PixelGetBucketProtect(x, y); }, 5,
         5, 0xFF000000u},
        {"protect: on white", [](CMangaEngine& e, int x, int y) { return e.PixelGetBucketProtect(x, y); }, 7, 5,
         0xFFFFFFFFu},
        {"outside", [](CMangaEngine& e, int x, int y) { return e.PixelGetBucket(x, y); }, 40, 5, 0u},
    };
    // Detail composites over the green background, and its black option gives black for the red
    // pixel. Drafts show in Detail unless they are skipped, and never in Bucket. Protect gives
    // black for the red pixel and white at (7, 5).
    for (const auto& c : cases) EXPECT_EQ(c.query(d.doc, c.x, c.y).value, c.expected) << c.what;

    // On the checkerboard the bucket's reference may be transparent; the
    // picker's colour never is.
    d.doc.checkerBG = true;
    // With the checkerboard, the bucket's reference at an empty point is transparent 0, while the
    // picker reads white.
    EXPECT_EQ(d.doc.PixelGetBucket(9, 9).value, 0u);
    EXPECT_EQ(d.doc.PixelGetDetail(9, 9, false, false).value, 0xFFFFFFFFu);
}

TEST(DocumentPixel, IgnoredColorSplitsAtMiddleGrey) {
    // 0x80 grey goes to white and 0x7F grey to black, so the split lies between them, and the
    // alpha byte takes no part.
    EXPECT_EQ(CMangaEngine::IgnoredColor(TBpp32(0xFF808080u)).value, 0xFFFFFFFFu);
    EXPECT_EQ(CMangaEngine::IgnoredColor(TBpp32(0xFF7F7F7Fu)).value, 0xFF000000u);
    EXPECT_EQ(CMangaEngine::IgnoredColor(TBpp32(0x00FFFFFFu)).value, 0xFFFFFFFFu) << "alpha does not count";
}

}  // namespace
}  // namespace neet
