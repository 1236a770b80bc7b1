/*
 * Tests the engine's layer conversions on a small document. Layers are added with Doc::Layer,
 * single pixels are written and read with Set and Get, which pick the store matching the layer's
 * kind, and each conversion is reached through Convert. The cases cover the per-pixel rule for
 * every pair of kinds, and that flat tiles stay flat with the size kept. They also check the busy
 * flag around a conversion, refusals, text and vector layers becoming pixels, forced grey and
 * colour, opaque-on-white and line-art recolouring, and how halftone screens are baked or sampled.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "compositor_test_support.h"
#include "document_test_support.h"
#include "engine/document/engine.h"
#include "engine/document/layer_store.h"
#include "engine/image/halftone.h"
#include "engine/image/point_access.h"
#include "tests/support/report_clock.h"

namespace neet {
namespace {

// A 300 × 200 document: three tile columns, two tile rows, cut at the edges.
struct Doc : kvtest::EngineDoc {
    // Each test gets its own document, so no layer or busy state carries over between cases.
    explicit Doc(int w = 300, int h = 200) { doc.Initialize(w, h); }
    CMangaLayer* Layer(TLayerType kind, TBpp32 color = TBpp32(0xFF000000u)) {
        CMangaLayer* l = Add(kind, doc.NextLayerID());
        l->SetColor(color);
        // The new layer is made active because several conversions act on the active layer, not on
        // a layer passed in.
        doc.SetActive(doc.layers.Count() - 1);
        return l;
    }
};

// Writes one raw pixel into the store for the layer's current kind, narrowing v to that store's
// width; other kinds are ignored.
void Set(CMangaLayer& l, int x, int y, uint64_t v) {
    switch (l.kind) {
    case LayerType1Bpp: PointSet(&l.image1, x, y, TBpp1(static_cast<uint8_t>(v))); break;
    case LayerType8Bpp: PointSet(&l.image8, x, y, TBpp8(static_cast<uint8_t>(v))); break;
    case LayerType32Bpp: PointSet(&l.image32, x, y, TBpp32(static_cast<uint32_t>(v))); break;
    case LayerType64Bpp: PointSet(&l.image64, x, y, TBpp64(v)); break;
    default: break;
    }
}

uint64_t Get(const CMangaLayer& l, int x, int y) {
    // All bits set marks "no store read", so a layer kind without a pixel store can never match an
    // expected pixel value.
    uint64_t v = ~uint64_t{0};
    WithKindStore(l, [&](const auto& store, const auto&) { v = store.PixelGet(x, y).value; });
    return v;
}

// Only the store of the layer's kind holds anything.
bool OtherStoresEmpty(const CMangaLayer& l) {
    // A conversion must leave only the target store allocated; a leftover source store would show
    // up here as a non-null allocated rect.
    bool empty = true;
    for (TLayerType t : {LayerType1Bpp, LayerType8Bpp, LayerType32Bpp, LayerType64Bpp}) {
        if (t == l.kind) continue;
        WithStore(l, t, [&](const auto& store, const auto&) { empty = empty && store.AllocatedRect().IsNull(); });
    }
    return empty;
}

// useColor reaches only the 8-bit conversion, the one case whose colour handling it selects.
bool Convert(CMangaEngine& doc, CMangaLayer* l, TLayerType to, bool useColor) {
    switch (to) {
    case LayerType1Bpp: return doc.ConvertLayerTo1bpp(l, nullptr);
    case LayerType8Bpp: return doc.ConvertLayerTo8bpp(l, useColor, nullptr);
    case LayerType32Bpp: return doc.ConvertLayerTo32bpp(l, nullptr);
    case LayerType64Bpp: return doc.ConvertLayerTo64bpp(l, nullptr);
    default: return false;
    }
}

TEST(LayerConvert, OnePixelByEveryRule) {
    struct Case {
        const char* name;
        TLayerType from, to;
        uint32_t color;
        bool useColor;
        uint64_t in, out;
        uint32_t colorAfter;
    } const cases[] = {
        {"grey 127 gives no ink", LayerType8Bpp, LayerType1Bpp, 0xFF000000u, false, 127, 0, 0xFF000000u},
        {"grey 128 inks", LayerType8Bpp, LayerType1Bpp, 0xFF000000u, false, 128, 1, 0xFF000000u},
        {"grey 255 inks", LayerType8Bpp, LayerType1Bpp, 0xFF000000u, false, 255, 1, 0xFF000000u},
        {"black at alpha 128 over white is grey 127", LayerType32Bpp, LayerType1Bpp, 0, false, 0x80000000u, 1, 0},
        {"black at alpha 127 over white is grey 128", LayerType32Bpp, LayerType1Bpp, 0, false, 0x7F000000u, 0, 0},
        {"transparent colour never inks", LayerType32Bpp, LayerType1Bpp, 0, false, 0x00000000u, 0, 0},
        {"64-bit grey 32766 inks", LayerType64Bpp, LayerType1Bpp, 0, false, 0xFFFF7FFE7FFE7FFEull, 1, 0},
        {"64-bit grey 32767 does not", LayerType64Bpp, LayerType1Bpp, 0, false, 0xFFFF7FFF7FFF7FFFull, 0, 0},
        {"mid grey is coverage 127", LayerType32Bpp, LayerType8Bpp, 0, false, 0xFF808080u, 127, 0},
        {"at alpha 0x80 it is 63", LayerType32Bpp, LayerType8Bpp, 0, false, 0x80808080u, 63, 0},
        {"white is no coverage", LayerType32Bpp, LayerType8Bpp, 0, false, 0xFFFFFFFFu, 0, 0},
        {"64-bit: darkness >> 8 at alpha >> 8", LayerType64Bpp, LayerType8Bpp, 0, false, 0x80007FFF7FFF7FFFull,
         0x80 * 0x80 / 255, 0},
        {"red ink as its darkness in black", LayerType1Bpp, LayerType8Bpp, 0xFFFF0000u, true, 1, 179, 0xFF000000u},
        {"red ink as full coverage of red", LayerType1Bpp, LayerType8Bpp, 0xFFFF0000u, false, 1, 255, 0xFFFF0000u},
        {"ink takes the colour as it is", LayerType1Bpp, LayerType32Bpp, 0x80123456u, false, 1, 0x80123456u,
         0x80123456u},
        {"coverage becomes the colour's alpha", LayerType8Bpp, LayerType32Bpp, 0xFFFF0000u, false, 128, 0x80FF0000u,
         0xFFFF0000u},
        {"64 to 32 keeps the high bytes", LayerType64Bpp, LayerType32Bpp, 0, false, 0x8123456789ABCDEFull, 0x814589CDu,
         0},
        {"full coverage of black is alpha 65280", LayerType8Bpp, LayerType64Bpp, 0xFF000000u, false, 255,
         0xFF00000000000000ull, 0xFF000000u},
        {"32 to 64 widens by 256, 255 to 65535", LayerType32Bpp, LayerType64Bpp, 0, false, 0xFF8001FFu,
         0xFFFF80000100FFFFull, 0},
        {"ink takes the widened colour", LayerType1Bpp, LayerType64Bpp, 0xFF00FF00u, false, 1, 0xFFFF0000FFFF0000ull,
         0xFF00FF00u},
    };
    // Each case starts from a fresh document, so the layer colour and pixel rule are seen in
    // isolation.
    for (const Case& c : cases) {
        Doc d;
        CMangaLayer* l = d.Layer(c.from, TBpp32(c.color));
        // A pixel in the middle tile column and second tile row, away from the document's origin.
        Set(*l, 150, 130, c.in);
        ASSERT_TRUE(Convert(d.doc, l, c.to, c.useColor)) << c.name;
        EXPECT_EQ(l->kind, c.to) << c.name;
        EXPECT_EQ(Get(*l, 150, 130), c.out) << c.name;
        // Its neighbour was never written, so it checks that empty pixels convert to empty and
        // nothing spreads.
        EXPECT_EQ(Get(*l, 149, 130), 0u) << c.name << ": an empty pixel stays empty";
        EXPECT_EQ(l->Color().value, c.colorAfter) << c.name;
        EXPECT_TRUE(OtherStoresEmpty(*l)) << c.name;
        // Every successful conversion must leave the engine not busy.
        EXPECT_FALSE(d.doc.busy) << c.name;
    }
}

// Checks that a whole layer keeps its flat tiles flat, keeps its size, and that its levels and
// copy buffer follow the new store.
TEST(LayerConvert, AWholeLayerKeepsItsFlatTilesFlatAndItsSize) {
    Doc d;
    CMangaLayer* l = d.Layer(LayerType8Bpp, TBpp32(0xFF2040C0u));
    kvtest::Paint(l->image8, 0, 0, 300, 128, 3);  // the top tile row: 0, 40, 128, 200, 255
    // Tile (1,1) is flat 200 and tile (2,1) is flat 0. Neither is allocated, so conversion has to
    // carry them as tile colours.
    l->image8.SetTileColor(1, 1, TBpp8(200));
    l->image8.SetTileColor(2, 1, TBpp8(0));
    std::vector<uint8_t> before;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) before.push_back(l->image8.PixelGet(x, y).value);

    ASSERT_TRUE(d.doc.ConvertLayerTo32bpp(l, nullptr));
    ASSERT_EQ(l->image32.Width(), 300);
    ASSERT_EQ(l->image32.Height(), 200);
    // An opaque colour gets the coverage as alpha.
    for (int y = 0, i = 0; y < 200; ++y) {
        for (int x = 0; x < 300; ++x, ++i) {
            const uint32_t c = before[static_cast<size_t>(i)];
            // Coverage c becomes the alpha byte over the colour's RGB, e.g. 40 gives 0x282040C0.
            // Coverage 0 gives 0 outright, not a transparent 0x002040C0.
            ASSERT_EQ(l->image32.PixelGet(x, y).value, c == 0 ? 0u : c << 24 | 0x2040C0u) << x << "," << y;
        }
    }
    EXPECT_EQ(l->image32.Tile(1, 1), nullptr);
    // Flat 200 becomes the flat colour 0xC82040C0, since 0xC8 is 200.
    EXPECT_EQ(l->image32.TileColor(1, 1).value, 0xC82040C0u);
    EXPECT_EQ(l->image32.Tile(2, 1), nullptr);
    // Only the three painted tiles of the top row are allocated; both flat tiles of the second row
    // stay unallocated.
    EXPECT_EQ(l->image32.AllocatedTileCount(), 3);
    // The levels, thumbnails and copy buffer follow the new store.
    EXPECT_EQ(l->mip32.Level(1)->Width(), 150);
    EXPECT_NE(l->mip32.Level(1)->PixelGet(75, 75).value, 0u);
    EXPECT_GT(l->thumb32.Width(), 1);
    EXPECT_EQ(d.doc.copy32.AllocatedTileCount(), 3);
    // The copy buffer moves from the 8-bit copy to the 32-bit one.
    EXPECT_EQ(d.doc.copy8.AllocatedTileCount(), 0);
}

// seeBusy captures nothing, so it reaches the engine and its log of busy flags through these
// globals.
CMangaEngine* gConverting = nullptr;
std::vector<bool> gBusySeen;

TEST(LayerConvert, BusyWhileConvertingAndUntouchedWhenNothingIsToDo) {
    kvtest::EveryReportPasses clock;
    // With ten columns and 2000 rows, the conversion reports progress more than once.
    Doc d(10, 2000);  // more tile rows than one batch of the fan-out
    CMangaLayer* l = d.Layer(LayerType32Bpp);
    gConverting = &d.doc;
    gBusySeen.clear();
    const auto seeBusy = [](CCallbackInfo) {
        gBusySeen.push_back(gConverting->busy);
        return false;  // not heeded: a conversion runs to the end
    };
    Set(*l, 9, 1999, 0xFF000000u);
    ASSERT_TRUE(d.doc.ConvertLayerTo8bpp(l, false, seeBusy));
    // Opaque black converts to full coverage 255.
    EXPECT_EQ(Get(*l, 9, 1999), 255u) << "the last row was converted after the first report said stop";
    EXPECT_GE(gBusySeen.size(), 2u);
    // Every report must have seen the engine busy.
    EXPECT_EQ(gBusySeen, std::vector<bool>(gBusySeen.size(), true));
    EXPECT_FALSE(d.doc.busy);

    // Into its own kind: nothing, busy as it was.
    d.doc.busy = true;
    EXPECT_FALSE(d.doc.ConvertLayerTo8bpp(l, false, nullptr));
    EXPECT_TRUE(d.doc.busy);
    d.doc.busy = false;
    CMangaLayer* c = d.Layer(LayerType32Bpp);
    Set(*c, 5, 5, 0x80FF0000u);
    // 32-bit into 32-bit is refused, and the stored pixel is left as it was.
    EXPECT_FALSE(d.doc.ConvertLayerTo32bpp(c, nullptr));
    EXPECT_EQ(Get(*c, 5, 5), 0x80FF0000u);
    EXPECT_FALSE(d.doc.busy);
}

// A folder converts to no kind. A text layer converts only to 32 bits, so its three other targets
// are refused. A null layer returns false.
TEST(LayerConvert, FoldersAndTextOutsideThirtyTwoBitsAreRefused) {
    Doc d;
    CMangaLayer* folder = d.Layer(LayerTypeFolder);
    CMangaLayer* text = d.Layer(LayerTypeText);
    for (TLayerType to : {LayerType1Bpp, LayerType8Bpp, LayerType32Bpp, LayerType64Bpp})
        EXPECT_FALSE(Convert(d.doc, folder, to, false)) << to;
    for (TLayerType to : {LayerType1Bpp, LayerType8Bpp, LayerType64Bpp}) EXPECT_FALSE(Convert(d.doc, text, to, false));
    EXPECT_EQ(folder->kind, LayerTypeFolder);
    EXPECT_EQ(text->kind, LayerTypeText);
    EXPECT_FALSE(d.doc.ConvertLayerTo32bpp(nullptr, nullptr));
}

TEST(LayerConvert, TextLandsAtItsOffsetOnACanvasSizedStore) {
    Doc d;
    CMangaLayer* l = d.Layer(LayerTypeText);
    // A 10 × 5 text store placed at (140, 120) must end up in a store the size of the 300 × 200
    // canvas.
    l->image32.Resize(10, 5);
    kvtest::FillRect(l->image32, 0, 0, 10, 5, TBpp32(0x80FF0000u));
    l->textOffsetX = 140;
    l->textOffsetY = 120;
    ASSERT_TRUE(d.doc.ConvertLayerTo32bpp(l, nullptr));
    EXPECT_EQ(l->kind, LayerType32Bpp);
    EXPECT_EQ(l->Width(), 300);
    EXPECT_EQ(l->Height(), 200);
    EXPECT_EQ(l->image32.AllocatedRectDetail(), NRECT(140, 120, 10, 5));
    // (149, 124) is the text's bottom-right pixel: 140 + 9 and 120 + 4.
    EXPECT_EQ(l->image32.PixelGet(149, 124).value, 0x80FF0000u);
}

TEST(LayerConvert, AVectorLayerBecomesPixelsAndLosesItsObjects) {
    // A black square over rows of both tile rows, and a hidden one.
    struct Row {
        TLayerType to;
        uint64_t ink;
    } const rows[] = {
        {LayerType1Bpp, 1},
        {LayerType8Bpp, 255},
        {LayerType32Bpp, 0xFF000000u},
        {LayerType64Bpp, 0xFFFF000000000000ull},
    };
    for (const Row& r : rows) {
        Doc d;
        CMangaLayer* l = d.Layer(LayerTypeVector);
        // The visible square covers 100 through 149 on both axes, so (149, 149) is inked and (150,
        // 150) is not.
        l->objects.add(nullptr)->SetRect(100, 100, 50, 50);
        CMangaVector* hidden = l->objects.add(nullptr);
        hidden->SetRect(0, 0, 40, 40);
        hidden->prop.visible = false;
        ASSERT_TRUE(Convert(d.doc, l, r.to, false)) << r.to;
        EXPECT_EQ(l->kind, r.to);
        EXPECT_EQ(l->objects.Count(), 0);
        EXPECT_EQ(l->Width(), 300);
        EXPECT_EQ(l->Height(), 200);
        EXPECT_EQ(l->OfsX(), 0);
        EXPECT_EQ(Get(*l, 100, 100), r.ink) << r.to;
        EXPECT_EQ(Get(*l, 149, 149), r.ink) << r.to;
        EXPECT_EQ(Get(*l, 150, 150), 0u) << r.to;
        EXPECT_EQ(Get(*l, 20, 20), 0u) << r.to << ": the hidden object is not drawn";
        EXPECT_TRUE(OtherStoresEmpty(*l));
    }
}

// Checks that forced grey and forced colour convert each layer they apply to and leave the folder
// alone.
TEST(LayerConvert, ForcedColourAndGreyReachEveryLayerTheyName) {
    Doc d;
    CMangaLayer* bits = d.Layer(LayerType1Bpp);
    CMangaLayer* grey = d.Layer(LayerType8Bpp);
    grey->SetHalftone(HALFTONE_CIRCLE, 80, true);
    CMangaLayer* vec = d.Layer(LayerTypeVector);
    CMangaLayer* folder = d.Layer(LayerTypeFolder);
    CMangaLayer* argb = d.Layer(LayerType32Bpp);
    // Forced grey turns 1-bit into 8-bit and vector into 32-bit; it leaves the 32-bit and folder
    // layers as they are.
    d.doc.ForceGrayLayer();
    EXPECT_EQ(bits->kind, LayerType8Bpp);
    EXPECT_EQ(grey->kind, LayerType8Bpp);
    EXPECT_EQ(grey->HalftoneType(), HALFTONE_NONE);
    EXPECT_EQ(grey->HalftoneLine(), 60);
    EXPECT_EQ(vec->kind, LayerType32Bpp);
    EXPECT_EQ(folder->kind, LayerTypeFolder);
    EXPECT_EQ(argb->kind, LayerType32Bpp);
    CMangaLayer* text = d.Layer(LayerTypeText);
    CMangaLayer* shapes = d.Layer(LayerTypeVector);
    // The ellipse's box is (20, 20)–(60, 60) with its centre at (40, 40). (58, 40) lies inside it,
    // while the corner (21, 21) and (61, 40) lie outside.
    shapes->objects.add(nullptr)->SetEllipse(20, 20, 40, 40);
    // Forced colour brings every non-folder layer, text included, to 32 bits.
    d.doc.ForceColorLayer();
    for (CMangaLayer* l : {bits, grey, vec, argb, text, shapes}) EXPECT_EQ(l->kind, LayerType32Bpp);
    EXPECT_EQ(folder->kind, LayerTypeFolder);
    // The ellipse became its pixels: its centre is inked, the box's corner not.
    EXPECT_EQ(shapes->objects.Count(), 0);
    EXPECT_EQ(Get(*shapes, 40, 40), 0xFF000000u);
    EXPECT_EQ(Get(*shapes, 58, 40), 0xFF000000u);
    EXPECT_EQ(Get(*shapes, 21, 21), 0u);
    EXPECT_EQ(Get(*shapes, 61, 40), 0u);
}

TEST(LayerConvert, OpaqueOnWhiteAndLineArt) {
    Doc d;
    CMangaLayer* l = d.Layer(LayerType32Bpp);
    // On the active, empty 32-bit layer, every tile becomes flat opaque white with nothing
    // allocated.
    ASSERT_TRUE(d.doc.ConvertLayerDisableAlpha(nullptr));
    EXPECT_EQ(l->image32.AllocatedTileCount(), 0) << "every tile flat again";
    for (int r = 0; r < l->image32.Rows(); ++r)
        for (int c = 0; c < l->image32.Cols(); ++c) EXPECT_EQ(l->image32.TileColor(c, r).value, 0xFFFFFFFFu);

    // These pixels are written on top of the white; (12, 10) is left flat white.
    Set(*l, 10, 10, 0xFF000000u);
    Set(*l, 11, 10, 0x80000000u);
    ASSERT_TRUE(d.doc.ConvertLayerBright(TBpp32(0xFFFF0000u), nullptr));
    EXPECT_EQ(Get(*l, 10, 10), 0xFFFF0000u) << "black: alpha (255 + 1) * 255 >> 8";
    EXPECT_EQ(Get(*l, 11, 10), 0x80FF0000u) << "alpha scales the result";
    // Only the alpha is checked for white, because it carries no ink.
    EXPECT_EQ(Get(*l, 12, 10) >> 24, 0u) << "white: alpha 0";

    CMangaLayer* grey = d.Layer(LayerType8Bpp);
    // With an 8-bit layer active, both 32-bit-only conversions refuse.
    EXPECT_FALSE(d.doc.ConvertLayerDisableAlpha(nullptr));
    EXPECT_FALSE(d.doc.ConvertLayerBright(TBpp32(0xFFFF0000u), nullptr));
    d.doc.SetActive(0);
    // ConvertFixHalftone on the layer at index 0 returns false, and the grey layer keeps its kind.
    EXPECT_FALSE(d.doc.ConvertFixHalftone(nullptr));
    EXPECT_EQ(grey->kind, LayerType8Bpp);
}

// Checks that baking a screen on a moved layer keeps the dots exactly where the layer showed them.
TEST(LayerConvert, ABakedScreenKeepsTheDotsWhereAMovedLayerShowedThem) {
    Doc d;
    CMangaLayer* l = d.Layer(LayerType8Bpp);
    l->SetHalftone(HALFTONE_CIRCLE, 60, true);
    kvtest::FillRect(l->image8, 0, 0, 300, 200, TBpp8(90));
    // Two grey levels, 90 and 170, so the screen draws two dot sizes.
    kvtest::FillRect(l->image8, 40, 40, 60, 60, TBpp8(170));
    // Moved up and left: the store starts a tile left of and above the canvas,
    // so the screen is drawn with a phase.
    l->Move(-10, -20);
    // A move of (-10, -20) grows the store by one tile to the left and above.
    ASSERT_EQ(l->OfsX(), -kTileEdge);
    int px = 0, py = 0;
    CMangaLayer::GetHalftoneOffset(l->halftone, l->OfsX(), l->OfsY(), &px, &py);
    ASSERT_TRUE(px != 0 || py != 0) << "the fixture must have a phase to tell";
    const int w = l->image8.Width(), h = l->image8.Height();
    std::vector<int> screen;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            screen.push_back(l->image8.PixelGet(x, y).value == 0 ? 0 : l->image1.PixelGet(x, y).value ? 255 : 0);

    ASSERT_TRUE(d.doc.ConvertFixHalftone(nullptr));
    EXPECT_EQ(l->HalftoneType(), HALFTONE_NONE);
    EXPECT_EQ(l->HalftoneLine(), 60);
    // The screen image is emptied once its dots are baked into the grey.
    EXPECT_EQ(l->image1.AllocatedTileCount(), 0) << "no screen is left";
    int dots = 0;
    for (int y = 0, i = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x, ++i) {
            ASSERT_EQ(l->image8.PixelGet(x, y).value, screen[static_cast<size_t>(i)]) << x << "," << y;
            dots += screen[static_cast<size_t>(i)] != 0;
        }
    }
    // The bounds make sure the fixture really produced a screen that is neither empty nor mostly
    // filled.
    EXPECT_GT(dots, 1000);
    EXPECT_LT(dots, w * h / 2);
}

TEST(LayerConvert, ToOneBitAScreenIsSampledAtStoreCoordinates) {
    // Unlike the baked screen, the 1-bit conversion takes the pattern without
    // the phase of the store's offset.
    Doc d;
    CMangaLayer* l = d.Layer(LayerType8Bpp);
    l->SetHalftone(HALFTONE_CIRCLE, 60, true);
    kvtest::FillRect(l->image8, 0, 0, 300, 200, TBpp8(100));
    l->Move(-10, -20);
    ASSERT_TRUE(d.doc.ConvertLayerTo1bpp(l, nullptr));
    ASSERT_EQ(l->kind, LayerType1Bpp);
    CHalftoneData screen;
    screen.Create(HALFTONE_CIRCLE, 60, d.doc.Dpi());
    // Every third pixel on each axis is enough to catch a shifted pattern.
    for (int y = 0; y < l->image1.Height(); y += 3)
        for (int x = 0; x < l->image1.Width(); x += 3) {
            // The 300 × 200 content sits from kTileEdge - 10 and kTileEdge - 20 in the store.
            // Inside it, the bit is the screen's own dither at store coordinates; outside it, the
            // bit is 0.
            const int want = x >= kTileEdge - 10 && y >= kTileEdge - 20 && x < kTileEdge + 290 && y < kTileEdge + 180
                                 ? screen.DitherPixel(x, y, 100) & 1
                                 : 0;
            ASSERT_EQ(l->image1.PixelGet(x, y).value, want) << x << "," << y;
        }
}

}  // namespace
}  // namespace neet
