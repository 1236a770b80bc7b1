/*
 * Checks CMangaLayer on its own, with no engine around it. It covers what a fresh layer holds, how
 * its mode maps to merge and clip blend operations, and when it starts a clipping group. It also
 * covers how per-slot compositor scratch and the edge settings are clamped, how Initialize sizes
 * every store and level chain, and how Width, the kind predicates and the image views depend on
 * kind. The copy tests build a source layer, often on a bare CMangaCore given a size by hand, and
 * compare the CopyProp and Copy results field by field or tile by tile through the kvtest helpers.
 */
#include "engine/document/layer.h"

#include <gtest/gtest.h>

#include "document_test_support.h"
#include "engine/document/core.h"
#include "engine/image/blt.h"

namespace neet {
namespace {

using kvtest::PaintFixture;
using kvtest::SameStoreAndLevels;
using kvtest::SameTiles;

// A default layer has no document, id 0, group and parent -1, an open folder flag and a stored
// size of 1 × 1; the edge settings start at 3 and 255, inside the ranges the setters clamp to.
TEST(CMangaLayer, ANewLayerIsAVisibleOpaqueNormal32BitLayer) {
    CMangaLayer l;
    EXPECT_EQ(l.document, nullptr);
    EXPECT_EQ(l.kind, LayerType32Bpp);
    EXPECT_TRUE(l.Visible());
    EXPECT_EQ(l.Alpha(), 255);
    EXPECT_EQ(l.Mode(), LayerModeNormal);
    EXPECT_EQ(l.Color().value, 0xFF000000u);
    EXPECT_EQ(l.EffectType(), CMangaLayerProp::EffectNone);
    EXPECT_EQ(l.EffectWcPixel(), 3);
    EXPECT_EQ(l.EffectWcAlpha(), 255);
    EXPECT_EQ(l.HalftoneType(), HALFTONE_NONE);
    EXPECT_EQ(l.HalftoneLine(), 60);
    EXPECT_EQ(l.prop.halftoneDensityType, 0);
    EXPECT_EQ(l.prop.halftoneDensityValue, 10);
    EXPECT_EQ(l.AA(), LayerAAEach);
    EXPECT_FALSE(l.Draft() || l.Locked() || l.Clipping() || l.ProtectAlpha() || l.Masking());
    EXPECT_EQ(l.MaskingType(), 0);
    EXPECT_EQ(l.OfsX(), 0);
    EXPECT_EQ(l.prop.movingX, 0.0);
    EXPECT_TRUE(l.Name().empty());
    EXPECT_EQ(l.id, 0);
    EXPECT_EQ(l.group, -1);
    EXPECT_EQ(l.parentId, -1);
    EXPECT_TRUE(l.OpenFolder());
    EXPECT_EQ(l.storedWidth, 1);
    EXPECT_EQ(l.storedHeight, 1);
    EXPECT_EQ(l.Width(), 0);  // the empty 32-bit store
    EXPECT_EQ(l.objects.Count(), 0);
    EXPECT_FALSE(l.overlay.Exists());
    EXPECT_EQ(l.histograms[3][255], 0u);
    EXPECT_FALSE(l.edited);
    EXPECT_EQ(l.objectScroll, 0);
    // Every chain sits on its store, and its levels are 1 × 1 until the store is sized.
    EXPECT_EQ(l.mip1.Base(), &l.image1);
    EXPECT_EQ(l.mip64.Base(), &l.image64);
    EXPECT_EQ(l.effectMip.Base(), &l.effectImage);
    // Levels 1 to 10 exist before Initialize, each 1 × 1, so views into any level can be taken on
    // a fresh layer.
    EXPECT_EQ(l.mip8.Level(10)->Width(), 1);
    EXPECT_EQ(l.mip32.Level(1)->Height(), 1);
}

// Modes -1, 0, 1 and 21 fall back to the plain Normal pair, and 2 to 20 each map to their own
// operations. Each mode has two codes: the DA one for merging and the plain one for clipping.
TEST(CMangaLayer, MergeAndClipOperationsPerMode) {
    struct Case {
        int mode;
        TBltType merge;
        TBltType clip;
    } const cases[] = {
        {-1, TBltType::NormalDA, TBltType::Normal},
        {0, TBltType::NormalDA, TBltType::Normal},
        {1, TBltType::NormalDA, TBltType::Normal},
        {2, TBltType::MulDA, TBltType::Mul},
        {3, TBltType::AddDA, TBltType::Add},
        {4, TBltType::SubDA, TBltType::Sub},
        {5, TBltType::InverseDA, TBltType::Inverse},
        {6, TBltType::DivDA, TBltType::Div},
        {7, TBltType::OverlayDA, TBltType::Overlay},
        {8, TBltType::ScreenDA, TBltType::Screen},
        {9, TBltType::LightDA, TBltType::Light},
        {10, TBltType::DarkDA, TBltType::Dark},
        {11, TBltType::DiffDA, TBltType::Diff},
        {12, TBltType::ExclusionDA, TBltType::Exclusion},
        {13, TBltType::DodgeDA, TBltType::Dodge},
        {14, TBltType::BurnDA, TBltType::Burn},
        {15, TBltType::SoftlightDA, TBltType::Softlight},
        {16, TBltType::HardlightDA, TBltType::Hardlight},
        {17, TBltType::HslHueDA, TBltType::HslHue},
        {18, TBltType::HslSaturationDA, TBltType::HslSaturation},
        {19, TBltType::HslColorDA, TBltType::HslColor},
        {20, TBltType::HslLuminosityDA, TBltType::HslLuminosity},
        {21, TBltType::NormalDA, TBltType::Normal},
    };
    for (const Case& c : cases) {
        CMangaLayer l;
        l.SetMode(static_cast<TLayerMode>(c.mode));
        EXPECT_EQ(l.MergeOp(), c.merge) << "mode " << c.mode;
        EXPECT_EQ(l.ClipOp(), c.clip) << "mode " << c.mode;
        // Overlay … luminosity follow the codes' own order.
        if (c.mode >= 7 && c.mode <= 20) {
            EXPECT_EQ(static_cast<int>(c.merge), c.mode + 23);
            EXPECT_EQ(static_cast<int>(c.clip), c.mode + 2);
        }
    }
}

// Base holds when a layer neither clips nor masks, and also for a pass-through folder that clips;
// a Normal folder that clips and a pass-through 32-bit layer are not bases.
TEST(CMangaLayer, BaseStartsAClippingGroup) {
    struct Case {
        TLayerType kind;
        TLayerMode mode;
        bool clipping, masking;
        bool base;
    } const cases[] = {
        {LayerType32Bpp, LayerModeNormal, false, false, true},
        {LayerType32Bpp, LayerModeNormal, true, false, false},
        {LayerType8Bpp, LayerModeMul, false, true, false},
        {LayerTypeFolder, LayerModeThrough, true, false, true},  // pass-through, even clipping
        {LayerTypeFolder, LayerModeNormal, true, false, false},
        {LayerType32Bpp, LayerModeThrough, true, true, false},   // through only passes for folders
    };
    for (const Case& c : cases) {
        CMangaLayer l;
        l.kind = c.kind;
        l.SetMode(c.mode);
        l.SetClipping(c.clipping);
        l.SetMasking(c.masking);
        EXPECT_EQ(l.Base(), c.base) << c.kind << " " << c.mode << " " << c.clipping << c.masking;
        EXPECT_EQ(l.ClippingOrMasking(), c.clipping || c.masking);
    }
}

// Slots below 0 read slot 0, slots 0 to 11 read their own entry, and 12 and above give null, for
// folder buffers, clip buffers and dirty rects alike.
TEST(CMangaLayer, PerSlotScratchOfTheCompositor) {
    CMangaLayer l;
    struct Case {
        int slot;
        int expected;  // -1: null
    } const cases[] = {{-3, 0}, {0, 0}, {5, 5}, {11, 11}, {12, -1}, {40, -1}};
    for (const Case& c : cases) {
        CImage32* want = c.expected < 0 ? nullptr : &l.folderBuffer[c.expected];
        EXPECT_EQ(l.FolderBuffer(c.slot), want) << c.slot;
        EXPECT_EQ(l.ClipBuffer(c.slot), c.expected < 0 ? nullptr : &l.clipBuffer[c.expected]) << c.slot;
        EXPECT_EQ(l.DirtyRect(c.slot), c.expected < 0 ? nullptr : &l.dirtyRect[c.expected]) << c.slot;
    }
    // The flags fall back to slot 0 on both sides.
    struct FlagCase {
        int slot;
        int stored;
    } const flags[] = {{-3, 0}, {0, 0}, {11, 11}, {12, 0}, {40, 0}};
    // Unlike the pointers, the flag setters write slot 0 for any out-of-range slot and the getters
    // read slot 0 too, so SetFirstClip(true, 40) sets firstClip[0] and FirstClip(40) then answers
    // true.
    for (const FlagCase& c : flags) {
        CMangaLayer f;
        f.SetFirstClip(true, c.slot);
        f.SetFirstFolder(true, c.slot);
        for (int s = 0; s < CMangaLayer::kSlots; ++s) {
            EXPECT_EQ(f.firstClip[s], s == c.stored) << c.slot << " slot " << s;
            EXPECT_EQ(f.firstFolder[s], s == c.stored) << c.slot << " slot " << s;
        }
        EXPECT_TRUE(f.FirstClip(c.slot));
        EXPECT_TRUE(f.FirstFolder(c.slot));
    }
}

// Pixel is held to 1 to 10 and alpha to 0 to 255: 0 becomes 1, 15 becomes 10, -5 becomes 0 and 300
// becomes 255. SetPropW applies the same clamps while copying the other props, such as the name.
TEST(CMangaLayer, EdgeSettingsAreClampedByTheSettersAndSetPropW) {
    struct Case {
        int pixel, alpha;
        int pixelStored, alphaStored;
    } const cases[] = {
        {0, -5, 1, 0}, {15, 300, 10, 255}, {1, 0, 1, 0}, {10, 255, 10, 255}, {4, 128, 4, 128},
    };
    for (const Case& c : cases) {
        CMangaLayer a;
        a.SetEffectWcPixel(c.pixel);
        a.SetEffectWcAlpha(c.alpha);
        EXPECT_EQ(a.EffectWcPixel(), c.pixelStored) << c.pixel;
        EXPECT_EQ(a.EffectWcAlpha(), c.alphaStored) << c.alpha;
        CMangaLayerProp p;
        p.effectWcPixel = c.pixel;
        p.effectWcAlpha = c.alpha;
        p.name = L"edge";
        CMangaLayer b;
        b.SetPropW(p);
        EXPECT_EQ(b.EffectWcPixel(), c.pixelStored) << c.pixel;
        EXPECT_EQ(b.EffectWcAlpha(), c.alphaStored) << c.alpha;
        EXPECT_EQ(b.Name(), L"edge");
    }
}

// Initialize sizes every store, not just the one of the layer's kind: an 8-bit layer still gets
// 300 × 200 1-, 32- and 64-bit stores, edge maps, effect image and overlay.
TEST(CMangaLayer, InitializeSizesEveryStoreChainAndBuffer) {
    CMangaLayer l;
    l.kind = LayerType8Bpp;
    l.Initialize(300, 200);
    EXPECT_EQ(l.storedWidth, 300);
    EXPECT_EQ(l.storedHeight, 200);
    for (const Tile8* t : {&l.image8, &l.edgeMap, &l.edgeWork}) {
        EXPECT_EQ(t->Width(), 300);
        EXPECT_EQ(t->Height(), 200);
    }
    EXPECT_EQ(l.image1.Width(), 300);
    EXPECT_EQ(l.image32.Width(), 300);
    EXPECT_EQ(l.image64.Height(), 200);
    EXPECT_EQ(l.effectImage.Width(), 300);
    EXPECT_EQ(l.overlay.overlay.Width(), 300);
    // 0.5^k by repeated halving, truncated, made even upward, at least 1.
    const int widths[] = {150, 76, 38, 18, 10, 4, 2, 2, 1, 1};
    const int heights[] = {100, 50, 26, 12, 6, 4, 2, 1, 1, 1};
    for (int k = 1; k <= 10; ++k) {
        EXPECT_EQ(l.mip1.Level(k)->Width(), widths[k - 1]) << k;
        EXPECT_EQ(l.mip64.Level(k)->Height(), heights[k - 1]) << k;
        EXPECT_EQ(l.effectMip.Level(k)->Width(), widths[k - 1]) << k;
    }
    EXPECT_EQ(l.Width(), 300);
}

// Each kind reads its size from a different place: kinds 0 to 3 from their own store, folder kind
// 4 from the document, 5 and 9 from the stored size, and text kind 6 from the 32-bit store. Every
// source has a distinct size, so a wrong source shows.
TEST(CMangaLayer, WidthAndHeightPerKind) {
    CMangaCore doc(nullptr, nullptr);
    doc.width = 640;
    doc.height = 480;
    CMangaLayer l;
    l.document = &doc;
    l.image1.Resize(11, 12);
    l.image8.Resize(21, 22);
    l.image32.Resize(31, 32);
    l.image64.Resize(41, 42);
    l.storedWidth = 51;
    l.storedHeight = 52;
    struct Case {
        int kind;
        int w, h;
    } const cases[] = {{0, 11, 12}, {1, 21, 22}, {2, 31, 32}, {3, 41, 42},
                       {4, 640, 480}, {5, 51, 52}, {6, 31, 32}, {9, 51, 52}};
    for (const Case& c : cases) {
        l.kind = static_cast<TLayerType>(c.kind);
        EXPECT_EQ(l.Width(), c.w) << c.kind;
        EXPECT_EQ(l.Height(), c.h) << c.kind;
    }
    // Only the stored size is exchanged: 51 × 52 becomes 52 × 51.
    l.SwapWidthHeight();
    EXPECT_EQ(l.storedWidth, 52);
    EXPECT_EQ(l.storedHeight, 51);
}

// Character k of each string is the expected answer for kind k, so Type32 with 0010001 is true for
// the 32-bit and text kinds only.
TEST(CMangaLayer, KindPredicates) {
    // Columns: 1, 8, 32, 64 bit, folder, vector, text.
    struct Case {
        const char* name;
        bool (CMangaLayer::*pred)() const;
        const char* kinds;
    } const cases[] = {
        {"Is1Bpp", &CMangaLayer::Is1Bpp, "1000000"},     {"Is8Bpp", &CMangaLayer::Is8Bpp, "0100000"},
        {"Is32Bpp", &CMangaLayer::Is32Bpp, "0010000"},   {"Is64Bpp", &CMangaLayer::Is64Bpp, "0001000"},
        {"IsFolder", &CMangaLayer::IsFolder, "0000100"}, {"IsVector", &CMangaLayer::IsVector, "0000010"},
        {"IsText", &CMangaLayer::IsText, "0000001"},     {"TypeBitmap", &CMangaLayer::TypeBitmap, "1111000"},
        {"TypeLayerColor", &CMangaLayer::TypeLayerColor, "1100000"},
        {"TypeHalftone", &CMangaLayer::TypeHalftone, "0100000"},
        {"TypeEffect", &CMangaLayer::TypeEffect, "0010000"}, {"Type32", &CMangaLayer::Type32, "0010001"},
        {"TypeARGB", &CMangaLayer::TypeARGB, "0011000"},     {"TypeVector", &CMangaLayer::TypeVector, "0000010"},
    };
    for (const Case& c : cases) {
        for (int k = 0; k < 7; ++k) {
            CMangaLayer l;
            l.kind = static_cast<TLayerType>(k);
            EXPECT_EQ((l.*c.pred)(), c.kinds[k] == '1') << c.name << " kind " << k;
        }
    }
}

// Level 0 is the store itself, levels 1 to 10 come from the chain, and anything outside gives
// null. Once EffectWcEdge2 is set, EffectTypeWc holds and the 32-bit view switches to the effect
// image and its chain at the same levels.
TEST(CMangaLayer, ViewsShowTheEffectImageWhenThereIsAnEffect) {
    CMangaLayer l;
    EXPECT_EQ(l.Img32View(0), &l.image32);
    EXPECT_EQ(l.Img32View(10), l.mip32.Level(10));
    EXPECT_EQ(l.Img32View(11), nullptr);
    EXPECT_EQ(l.Img32View(-1), nullptr);
    EXPECT_EQ(l.Img64View(0), &l.image64);
    EXPECT_EQ(l.Img64View(1), l.mip64.Level(1));
    EXPECT_EQ(l.Img64View(11), nullptr);
    l.SetEffectType(CMangaLayerProp::EffectWcEdge2);
    EXPECT_TRUE(l.EffectTypeWc());
    EXPECT_EQ(l.Img32View(0), &l.effectImage);
    EXPECT_EQ(l.Img32View(3), l.effectMip.Level(3));
}

// CopyProp sets the stored size from where the source's kind reads its size: the 1-bit store's 300
// × 200, the document's 640 × 480 for a folder, and the source's own 1 × 1 stored size for a
// vector layer.
TEST(CMangaLayer, CopyPropTakesTheStoredSizeFromTheSourcesKind) {
    CMangaCore doc(nullptr, nullptr);
    doc.width = 640;
    doc.height = 480;
    struct Case {
        TLayerType kind;
        int w, h;
    } const cases[] = {{LayerType1Bpp, 300, 200}, {LayerTypeFolder, 640, 480}, {LayerTypeVector, 1, 1}};
    for (const Case& c : cases) {
        CMangaLayer src;
        src.document = &doc;
        src.kind = c.kind;
        src.image1.Resize(300, 200);  // only the 1-bit layer reads it
        CMangaLayer dst;
        dst.CopyProp(&src, &doc);
        EXPECT_EQ(dst.storedWidth, c.w) << c.kind;
        EXPECT_EQ(dst.storedHeight, c.h) << c.kind;
        EXPECT_EQ(dst.document, &doc);
        EXPECT_EQ(dst.kind, c.kind);
    }
}

// CopyProp carries ids, folder state, edit stamps, props and the thumbnail, and deep-copies the
// vector objects: each copy is a new object pointing at the target document, with its selection
// kept. The text balloon follows only for a text layer, and a text layer gets no objects.
TEST(CMangaLayer, CopyPropCopiesSettingsIdsObjectsAndText) {
    CMangaCore doc(nullptr, nullptr);
    CMangaLayer src;
    src.kind = LayerTypeVector;
    src.SetMode(LayerModeScreen);
    src.SetAlpha(99);
    src.SetName(L"ink");
    src.SetOffset(-128, 3);
    src.prop.movingY = 2.5;
    src.prop.halftoneDensityValue = 42;
    src.SetAA(LayerAAOff);
    src.id = 7;
    src.group = 2;
    src.parentId = 4;
    src.folderOpen = false;
    src.objectScroll = 9;
    src.edited = true;
    src.editId = 13;
    src.editTime = 1234;
    src.thumb32.Resize(5, 4);
    src.thumb32.Fill(TBpp32(0xFF102030u));
    for (int i = 0; i < 3; ++i) src.objects.add(nullptr)->prop.lineWidth = 10 + i;
    src.objects.ClearSelected();
    src.objects.SetSelected(0, true);
    src.objects.SetSelected(2, true);
    src.objects.entries.SetCurrent(0);
    // The line is added while the source is a vector layer, so CopyProp must skip it; the same
    // source is reused below as a text layer, where it must be copied.
    src.textBalloon.AddLine(L"not copied for a vector layer");

    CMangaLayer dst;
    dst.CopyProp(&src, &doc);
    EXPECT_EQ(dst.Mode(), LayerModeScreen);
    EXPECT_EQ(dst.Alpha(), 99);
    EXPECT_EQ(dst.Name(), L"ink");
    EXPECT_EQ(dst.OfsX(), -128);
    EXPECT_EQ(dst.prop.movingY, 2.5);
    EXPECT_EQ(dst.prop.halftoneDensityValue, 42);
    EXPECT_EQ(dst.AA(), LayerAAOff);
    EXPECT_EQ(dst.id, 7);
    EXPECT_EQ(dst.group, 2);
    EXPECT_EQ(dst.parentId, 4);
    EXPECT_FALSE(dst.folderOpen);
    EXPECT_EQ(dst.objectScroll, 9);
    EXPECT_TRUE(dst.edited);
    EXPECT_EQ(dst.editId, 13u);
    EXPECT_EQ(dst.editTime, 1234u);
    EXPECT_EQ(dst.thumb32.Width(), 5);
    EXPECT_EQ(dst.thumb32.PixelGet(4, 3).value, 0xFF102030u);
    ASSERT_EQ(dst.objects.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(dst.objects.Item(i)->prop.lineWidth, 10 + i);
        EXPECT_EQ(dst.objects.Item(i)->core, &doc);
        EXPECT_NE(dst.objects.Item(i), src.objects.Item(i));
        EXPECT_EQ(dst.objects.Selected(i), i != 1) << i;
    }
    EXPECT_EQ(dst.textBalloon.LineNum(), 0);

    src.kind = LayerTypeText;
    src.textOffsetX = 30;
    src.textOffsetY = -4;
    CMangaLayer text;
    text.CopyProp(&src, &doc);
    EXPECT_EQ(text.textBalloon.FirstLine(), L"not copied for a vector layer");
    EXPECT_EQ(text.textOffsetX, 30);
    EXPECT_EQ(text.textOffsetY, -4);
    EXPECT_EQ(text.objects.Count(), 0);
}

// Copies a layer of the kind whose store the fixture paints, and compares the
// store and its ten levels tile for tile.
template <class Img, class Chain>
void ExpectCopyCarriesStoreAndLevels(TLayerType kind, Img CMangaLayer::*store, Chain CMangaLayer::*chain) {
    CMangaCore doc(nullptr, nullptr);
    CMangaLayer src;
    src.document = &doc;
    src.kind = kind;
    src.Initialize(300, 200);
    PaintFixture(src.*store, 5, 130, 200, 40);
    // Update fills the ten levels from the painted store; the comparison covers them, so they must
    // be built before the copy.
    ASSERT_TRUE((src.*chain).Update());
    src.SetName(L"painted");

    CMangaLayer dst;
    // The target starts at 17 × 9 with stale 32-bit pixels, so the checks show that Copy resizes
    // every store, the overlay and the edge map to 300 × 200 and replaces what was there.
    dst.Initialize(17, 9);
    PaintFixture(dst.image32, 0, 0, 5, 5);  // stale pixels of another kind
    dst.Copy(&src, &doc);
    EXPECT_EQ(dst.kind, kind);
    EXPECT_EQ(dst.Name(), L"painted");
    EXPECT_TRUE(SameStoreAndLevels(dst.*store, dst.*chain, src.*store, src.*chain)) << "kind " << kind;
    EXPECT_EQ(dst.Width(), 300);
    EXPECT_EQ(dst.storedWidth, 300);
    EXPECT_EQ(dst.overlay.overlay.Width(), 300);
    EXPECT_EQ(dst.edgeMap.Height(), 200);
}

TEST(CMangaLayer, CopyCarriesTheStoreAndTenLevelsOfEachRasterKind) {
    ExpectCopyCarriesStoreAndLevels(LayerType1Bpp, &CMangaLayer::image1, &CMangaLayer::mip1);
    ExpectCopyCarriesStoreAndLevels(LayerType8Bpp, &CMangaLayer::image8, &CMangaLayer::mip8);
    ExpectCopyCarriesStoreAndLevels(LayerType32Bpp, &CMangaLayer::image32, &CMangaLayer::mip32);
    ExpectCopyCarriesStoreAndLevels(LayerType64Bpp, &CMangaLayer::image64, &CMangaLayer::mip64);
}

TEST(CMangaLayer, CopyOfATextLayerCarriesItsImageAndLevels) {
    CMangaCore doc(nullptr, nullptr);
    CMangaLayer src;
    src.kind = LayerTypeText;
    // A text layer is not Initialized here: the 32-bit store is resized by hand, and mip32.Resize
    // sizes the chain from it before Update fills the levels.
    src.image32.Resize(260, 140);
    src.mip32.Resize();
    PaintFixture(src.image32, 3, 3, 250, 20);
    ASSERT_TRUE(src.mip32.Update());
    src.textBalloon.AddLine(L"Hello");
    CMangaLayer dst;
    dst.Copy(&src, &doc);
    EXPECT_TRUE(SameStoreAndLevels(dst.image32, dst.mip32, src.image32, src.mip32));
    EXPECT_EQ(dst.Width(), 260);
    EXPECT_EQ(dst.textBalloon.FirstLine(), L"Hello");
}

TEST(CMangaLayer, CopyOfAFolderCopiesNoPixels) {
    CMangaCore doc(nullptr, nullptr);
    CMangaLayer src;
    src.kind = LayerTypeFolder;
    src.Initialize(130, 130);
    // The folder source is Initialized and painted, yet its copy's 32-bit store is expected to
    // stay empty.
    PaintFixture(src.image32, 0, 0, 10, 10);
    CMangaLayer dst;
    dst.Copy(&src, &doc);
    EXPECT_EQ(dst.image32.Width(), 0);
    EXPECT_EQ(dst.Width(), 10);  // the canvas of the new document
}

}  // namespace
}  // namespace neet
