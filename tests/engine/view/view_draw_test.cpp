/*
 * Checks the pixels CMangaView draws through its draw object against independent references. At
 * zoom 1 the shown view must equal the RasterizeFast composite merged over the checkerboard. Below
 * zoom 1 DrawCanvas must equal the reference composite of a document rebuilt from each layer's
 * level images. Other cases check that the banded DrawCanvasMT matches one DrawCanvas call. They
 * also cover the selection tint, the filter preview, onion skins, overlay images, materials,
 * stencils, hidden folders and bases, the checkerboard origin, and the colour outside the canvas.
 * Level images come from BuildLevels, which has to run after painting and before any drawing at a
 * level.
 */
#include "engine/view/view_draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/base/thread.h"
#include "engine/document/compositor.h"
#include "engine/document/select.h"
#include "engine/image/fill.h"
#include "engine/image/point_access.h"
#include "engine/view/view.h"
#include "engine/view/view_filter.h"
#include "tests/engine/document/compositor_test_support.h"
#include "tests/support/image_test_support.h"

namespace neet {
namespace {

using kvtest::CompositeDoc;
using kvtest::CompositeFixture;

// The first differing pixel of two images of one size, or "" when equal.
template <class T>
void FillRect(CImageTile<T>& image, int x, int y, int w, int h, typename T::PixelType color) {
    // Fills the w × h rectangle at (x, y) with one colour through a fill description that sets
    // only the colour. ASSERT_TRUE returns from this helper only, so the calling test goes on with
    // the failure recorded.
    CFillInfo<typename T::PixelType> fill;
    fill.color = color;
    ASSERT_TRUE(image.Fill(&fill, x, y, w, h));
}

// Finds the layer's index by ID and returns the item at it. Callers pass only IDs the fixture
// holds, such as kvtest::kLayerVector.
CMangaLayer* LayerById(CMangaEngine& doc, int id) { return doc.layers.Item(doc.FindLayerIndexByID(id)); }

// Every layer's levels built from its pixels.
void BuildLevels(CMangaEngine& doc) {
    // OnUpdate on each layer builds the level images that Img32View(level), mip8 and mip1 return.
    // Without it the level tests would read levels that do not match the pixels.
    for (int i = 0; i < doc.layers.Count(); ++i) doc.layers.Item(i)->OnUpdate();
}

// What the view shows of a canvas pixel at level 0: the compositor's
// composite over the checkerboard.
CImage32 CompositeOverChecker(CMangaEngine& doc) {
    CRasterizeOption option;
    option.SetBGColor(&doc);
    option.includeDraft = true;  // the view shows draft layers
    Tile32 composite;
    EXPECT_TRUE(composite.Resize(doc.width, doc.height));
    // The background comes from SetBGColor(&doc). The tile composite is then copied pixel by pixel
    // into a plain CImage32 so MergeChecker can lay the checkerboard under it.
    EXPECT_TRUE(RasterizeFast(&composite, nullptr, &doc, option, nullptr));
    CImage32 out(doc.width, doc.height);
    for (int y = 0; y < doc.height; ++y)
        for (int x = 0; x < doc.width; ++x) out.PixelSet(x, y, composite.PixelGet(x, y));
    // The checkerboard origin is document (0, 0), which is where the view anchors it (see
    // TheCheckerboardStaysOnTheDocument).
    out.MergeChecker(doc.system->checkerColor1, doc.system->checkerColor2, doc.system->checkerSize, 0, 0);
    return out;
}

TEST(CMangaViewDraw, AtZoomOneTheViewIsTheCompositorOverTheCheckerboard) {
    CompositeFixture f;
    // The view draws the overlay images after the checkerboard, and vector
    // layers from their view caches.
    f.doc.overlay->ClearOverlay();
    // Hidden here because the compositor reference would draw the vector layer from its pixels,
    // while the view draws it from caches the test does not build.
    LayerById(f.doc, kvtest::kLayerVector)->SetVisible(false);
    f.system.grid.SetEnabled(false);  // the layers alone, no grid over them
    CMangaView view(&f.doc);
    view.ResizeView(200, 150);
    view.info->SetView(120, 100);  // document (x, y) at window (x + 70, y + 45)
    view.UpdateView(0);
    const CImage32 expected = CompositeOverChecker(f.doc);
    const CImage32& shown = *view.View();
    for (int cy = 0; cy < 150; ++cy)
        for (int cx = 0; cx < 200; ++cx) {
            // Window to document is a shift of (70, 45). Window (70, 45) is document (0, 0);
            // window (69, 45) gives px = -1 and is expected in the colour the view paints outside
            // the canvas.
            const int px = cx - 70, py = cy - 45;
            const bool canvas = px >= 0 && py >= 0 && px < f.doc.width && py < f.doc.height;
            const uint32_t want = canvas ? expected.PixelGet(px, py).value : 0xFF707070u;
            // ASSERT stops at the first mismatch and prints its window coordinates rather than
            // flooding the log.
            ASSERT_EQ(shown.PixelGet(cx, cy).value, want) << cx << "," << cy;
        }
}

// Tile image dst becomes a copy of src.
template <class T>
void CopyStore(CImageTile<T>& dst, const CImageTile<T>* src) {
    // The destination takes the source's size first, then each tile of the source's column × row
    // grid is copied. A null source fails the helper before any resize.
    ASSERT_NE(src, nullptr);
    ASSERT_TRUE(dst.Resize(src->Width(), src->Height()));
    for (int r = 0; r < src->Rows(); ++r)
        for (int c = 0; c < src->Cols(); ++c) dst.CopyTile(c, r, *src);
}

// A document whose layers hold level `level` of src's layers, placed where
// the view places them at that level: what the per-pixel reference needs to
// say what the view draws there. 1-bit layers and screens become 8-bit
// coverage, as their levels are; the vector layer is left out.
void LevelDocument(CompositeDoc& out, CMangaEngine& src, int level) {
    // The scale is 2^-level: level 1 gives 0.5 and level 2 gives 0.25.
    const double scale = std::ldexp(1.0, -level);
    for (int i = 0; i < src.layers.Count(); ++i) {
        CMangaLayer& s = *src.layers.Item(i);
        // The same kind, ID and parent keep the folder tree and clipping order of the source. The
        // copied prop is then adjusted below for 1-bit layers and screens.
        CMangaLayer* l = out.Add(s.kind, s.id, s.parentId);
        l->prop = s.prop;
        // Offsets are floored, not truncated. An offset of -3 at level 1 becomes floor(-1.5) = -2.
        l->SetOffset(static_cast<int>(std::floor(s.OfsX() * scale)), static_cast<int>(std::floor(s.OfsY() * scale)));
        switch (s.kind) {
        case LayerTypeText:
            // The text position is floored as an absolute position, and the level offset is then
            // subtracted. With OfsX 3 and textOffsetX 5 at level 1 this gives floor(4) -
            // floor(1.5) = 3, where flooring 5 × 0.5 alone would give 2.
            l->textOffsetX = static_cast<int>(std::floor((s.OfsX() + s.textOffsetX) * scale)) - l->OfsX();
            l->textOffsetY = static_cast<int>(std::floor((s.OfsY() + s.textOffsetY) * scale)) - l->OfsY();
            [[fallthrough]];
        // Text layers reach this case through the fallthrough and copy their 32-bit level view
        // like raster layers.
        case LayerType32Bpp: CopyStore(l->image32, s.Img32View(level)); break;
        case LayerType64Bpp: CopyStore(l->image64, s.Img64View(level)); break;
        case LayerType8Bpp:
            // Only an 8-bit layer without a halftone copies its own 8-bit level. A screened 8-bit
            // layer falls through and takes the 1-bit level store, like a 1-bit layer.
            if (s.HalftoneType() == HALFTONE_NONE) {
                CopyStore(l->image8, s.mip8.Level(level));
                break;
            }
            [[fallthrough]];
        case LayerType1Bpp:
            // The kind becomes 8-bit and the halftone is cleared, so the reference composites the
            // level coverage as plain 8-bit.
            l->kind = LayerType8Bpp;
            l->prop.halftoneType = HALFTONE_NONE;
            CopyStore(l->image8, s.mip1.Level(level));
            break;
        // The vector layer is hidden, so the reference draws nothing for it.
        case LayerTypeVector: l->SetVisible(false); break;
        default: break;
        }
    }
}

// Below zoom 1 the layers are read at their levels, never resampled: the
// drawing at a level is the reference composite of the level images.
TEST(CMangaViewDraw, AtALevelTheDrawingIsTheReferenceOfTheLevelImages) {
    CompositeFixture f;
    f.doc.overlay->ClearOverlay();
    BuildLevels(f.doc);
    CMangaView view(&f.doc);
    for (const int level : {1, 2}) {
        const double scale = std::ldexp(1.0, -level);
        // The size is rounded up: a width of 301 at level 2 becomes ceil(75.25) = 76 pixels.
        const int w = static_cast<int>(std::ceil(f.doc.width * scale)),
                  h = static_cast<int>(std::ceil(f.doc.height * scale));
        CompositeDoc levels(w, h);
        LevelDocument(levels, f.doc, level);
        CRasterizeOption option;
        option.SetBGColor(&levels.doc);
        option.includeDraft = true;
        // The checker is merged in level pixels at the unchanged checker size, so the test expects
        // the checkerboard not to shrink with the level.
        CImage32 expected = kvtest::CompositeReference(levels.doc, option).Image();
        expected.MergeChecker(f.system.checkerColor1, f.system.checkerColor2, f.system.checkerSize, 0, 0);
        CImage32 drawn(w, h);
        // The rectangle is in document coordinates: the whole canvas is drawn into the w × h level
        // image.
        view.draw->DrawCanvas(&drawn, NRECT(0, 0, f.doc.width, f.doc.height), level, scale, false, -1, 0);
        EXPECT_TRUE(kvtest::SamePixels(drawn, expected)) << "level " << level;
    }
}

// The banded drawing, the single call and the banded drawing with the
// thread fan-out off are the same image, at full size and at a level.
TEST(CMangaViewDraw, BandsAreTheSingleCallBitForBit) {
    CompositeFixture f;
    BuildLevels(f.doc);
    CMangaView view(&f.doc);
    struct Case {
        NRECT rect;
        int level;
        double scale;
    };
    // The cases are an offset rectangle at level 0, the whole canvas at levels 1 and 2, and a
    // strip one row high.
    const Case cases[] = {{{13, 7, 270, 241}, 0, 1.0},
                          {{0, 0, 300, 260}, 1, 0.5},
                          {{64, 32, 236, 228}, 2, 0.25},
                          {{5, 100, 250, 1}, 0, 1.0}};
    for (const Case& c : cases) {
        // The size is the rectangle times the scale, truncated, with at least one row. For
        // example, {64, 32, 236, 228} at 0.25 gives 59 × 57.
        const int w = static_cast<int>(c.rect.w * c.scale), h = std::max(static_cast<int>(c.rect.h * c.scale), 1);
        CImage32 single(w, h), banded(w, h), serial(w, h);
        view.draw->DrawCanvas(&single, c.rect, c.level, c.scale, false, -1, 0);
        view.draw->DrawCanvasMT(&banded, c.rect, c.level, c.scale, false);
        // With the thread fan-out off, DrawCanvasMT still splits into bands but runs them in turn.
        // It is switched back on afterwards so later tests draw with threads again.
        NSetMultiThread(false);
        view.draw->DrawCanvasMT(&serial, c.rect, c.level, c.scale, false);
        NSetMultiThread(true);
        EXPECT_TRUE(kvtest::SamePixels(banded, single)) << c.level << " h " << h;
        EXPECT_TRUE(kvtest::SamePixels(serial, single)) << c.level << " h " << h;
    }
}

// One selection display for each mask: whether the selection is in use,
// and where each tint mode paints.
TEST(CMangaViewDraw, TheTintFollowsWhetherTheSelectionIsInUse) {
    // inUse is what HasPixels must report. inside is a pixel checked when the selection is in use,
    // and outside says whether (200, 200) is checked at all.
    struct Mask {
        const char* name;
        std::function<void(Tile8&)> fill;
        bool inUse;
        NPOS inside;   // a selected pixel (when in use)
        bool outside;  // whether (200, 200) lies outside the selection
    };
    // The masks are: nothing, every tile flat 255, the single tile at column 1 row 0 (which holds
    // (130, 5)), one pixel, and a tile allocated but left at 0. The last shows that allocation
    // alone does not put a selection in use.
    const Mask masks[] = {
        {"all flat 0", [](Tile8&) {}, false, {0, 0}, true},
        {"all flat 255",
         [](Tile8& m) {
             for (int r = 0; r < m.Rows(); ++r)
                 for (int c = 0; c < m.Cols(); ++c) m.SetTileColor(c, r, TBpp8(255));
         },
         true,
         {10, 10},
         false},
        {"one tile flat 255", [](Tile8& m) { m.SetTileColor(1, 0, TBpp8(255)); }, true, {130, 5}, true},
        {"one pixel", [](Tile8& m) { PointSet(&m, 140, 30, TBpp8(255)); }, true, {140, 30}, true},
        {"an allocated tile of zeros", [](Tile8& m) { m.TileAlloc(0, 1); }, false, {0, 0}, true},
    };
    struct Mode {
        const char* name;
        bool selectPen;
        int display;
        bool tintsInside, tintsOutside;
    };
    // Display 1 without the select pen tints nowhere, display 3 tints outside, and the select pen
    // tints inside.
    const Mode modes[] = {{"outline only", false, 1, false, false},
                          {"tint outside", false, 3, false, true},
                          {"quick mask", true, 1, true, false}};
    for (const Mask& m : masks) {
        for (const Mode& mode : modes) {
            CompositeDoc d(256, 256);
            CMangaSelect* s = d.doc.ActiveSelect();
            ASSERT_NE(s, nullptr);
            // Fills the mask before the view is built. HasPixels must agree with the mask's
            // expected use.
            m.fill(s->mask);
            EXPECT_EQ(s->HasPixels(), m.inUse) << m.name;
            d.system.selectPen = mode.selectPen;
            d.system.selectDisplay = mode.display;
            CMangaView view(&d.doc);
            const NRECT all(0, 0, 256, 256);
            CImage32 plain(256, 256), tinted(256, 256);
            // The baseline is drawn with display 1 and the pen off, then the mode is restored for
            // the tinted draw. Both images come from one view, so only the settings differ between
            // them.
            d.system.selectDisplay = 1;
            d.system.selectPen = false;
            view.draw->DrawCanvas(&plain, all, 0, 1.0, false, -1, 0);
            d.system.selectPen = mode.selectPen;
            d.system.selectDisplay = mode.display;
            view.draw->DrawCanvas(&tinted, all, 0, 1.0, false, -1, 0);
            // Compares a single pixel of the baseline and tinted images.
            const auto changed = [&](NPOS p) {
                return plain.PixelGet(p.x, p.y).value != tinted.PixelGet(p.x, p.y).value;
            };
            const std::string what = std::string(m.name) + ", " + mode.name;
            if (m.inUse) {
                EXPECT_EQ(changed(m.inside), mode.tintsInside) << what;
            }
            if (m.outside) {
                EXPECT_EQ(changed(NPOS(200, 200)), m.inUse && mode.tintsOutside) << what;
            }
            // A selection not in use must leave every pixel unchanged in every mode.
            if (!m.inUse) {
                EXPECT_TRUE(kvtest::SamePixels(plain, tinted)) << what;
            }
        }
    }
}

TEST(CMangaViewDraw, AFilterPreviewShowsItsWorkImageInPlaceOfTheLayer) {
    CompositeDoc d(128, 128);
    CMangaLayer* l = d.Add(LayerType32Bpp, 1);
    FillRect(l->image32, 0, 0, 128, 128, TBpp32(0xFF102030u));
    // Makes the filled layer the active layer, which the preview replaces.
    d.doc.SetActive(0);
    CMangaView view(&d.doc);
    CMangaViewFilter& filter = *view.filter;
    // The work image is filled but inactive, so the first draw still shows the layer's colour.
    filter.work32.Resize(128, 128);
    FillRect(filter.work32, 0, 0, 128, 128, TBpp32(0xFFA0B0C0u));
    const NRECT all(0, 0, 128, 128);
    CImage32 out(128, 128);
    view.draw->DrawCanvas(&out, all, 0, 1.0, false, -1, 0);
    EXPECT_EQ(out.PixelGet(50, 50).value, 0xFF102030u);
    // Setting active alone switches the drawing to the work image. WorkClear switches it back to
    // the layer.
    filter.active = true;
    view.draw->DrawCanvas(&out, all, 0, 1.0, false, -1, 0);
    EXPECT_EQ(out.PixelGet(50, 50).value, 0xFFA0B0C0u);
    filter.WorkClear();
    view.draw->DrawCanvas(&out, all, 0, 1.0, false, -1, 0);
    EXPECT_EQ(out.PixelGet(50, 50).value, 0xFF102030u);
}

TEST(CMangaViewDraw, OnionSkinsLieUnderTheLayersInTheirColours) {
    CompositeDoc d(64, 64);
    CMangaEngineAnimation& a = *d.doc.animation;
    // The animation and onion-skin flags are both set. The previous frame covers the left half and
    // the next frame covers the right half.
    a.enabled = true;
    a.onionSkin = true;
    a.prevOnion.Resize(64, 64);
    FillRect(a.prevOnion, 0, 0, 32, 64, TBpp8(255));
    a.nextOnion.Resize(64, 64);
    FillRect(a.nextOnion, 32, 0, 32, 64, TBpp8(255));
    d.doc.checkerBG = false;
    d.doc.bgColor = TBpp32(0xFFFFFFFFu);
    CMangaView view(&d.doc);
    CImage32 out(64, 64);
    view.draw->DrawCanvas(&out, NRECT(0, 0, 64, 64), 0, 1.0, false, -1, 0);
    const TBpp32 left = out.PixelGet(5, 5), right = out.PixelGet(50, 5);
    // Bits 16–23 are red and bits 0–7 are blue. Over the white background a red skin must leave
    // red above blue, and a green skin must leave green above blue.
    EXPECT_GT(left.value >> 16 & 0xFF, left.value & 0xFF) << "red over white on the previous frame's side";
    EXPECT_GT(right.value >> 8 & 0xFF, right.value & 0xFF) << "green on the next frame's side";
    a.onionSkin = false;
    view.draw->DrawCanvas(&out, NRECT(0, 0, 64, 64), 0, 1.0, false, -1, 0);
    // With onion skins off, the left side shows the white background alone.
    EXPECT_EQ(out.PixelGet(5, 5).value, 0xFFFFFFFFu);
}

TEST(CMangaViewDraw, OverlayImagesAreDrawnAtTheirPlaceAndLevel) {
    CompositeDoc d(300, 260);
    CImage32 image(60, 50);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 60; ++x) image.PixelSet(x, y, TBpp32(0xFF000000u | kvtest::Hash(x, y, 3) >> 8));
    COverlayImage* o = d.doc.overlay->AddOverlay(&image);
    ASSERT_NE(o, nullptr);
    // At offset (150, 140), overlay pixel (1, 1) lands on canvas (151, 141), and canvas column 149
    // lies left of the overlay.
    o->SetOfs(150, 140);
    CMangaView view(&d.doc);
    CImage32 out(300, 260);
    out.Fill(TBpp32(0));
    view.draw->DrawOverlay(&out, NRECT(0, 0, 300, 260), 0, 1.0);
    EXPECT_EQ(out.PixelGet(151, 141).value, image.PixelGet(1, 1).value);
    EXPECT_EQ(out.PixelGet(149, 141).value, 0u);
    out.Fill(TBpp32(0));
    // The window (100, 100) is at level 1. The overlay origin becomes ((150 - 100) × 0.5, (140 -
    // 100) × 0.5) = (25, 20), so its level pixel (1, 1) is at (26, 21).
    view.draw->DrawOverlay(&out, NRECT(100, 100, 200, 160), 1, 0.5);
    EXPECT_EQ(out.PixelGet(26, 21).value, o->mipmap.Level(1)->PixelGet(1, 1).value);
}

TEST(CMangaViewDraw, MaterialsAreDrawnWithTheirLayer) {
    CompositeDoc d(128, 128);
    CMangaLayer* l = d.Add(LayerType32Bpp, 1);
    d.doc.checkerBG = false;
    d.doc.bgColor = TBpp32(0xFFFFFFFFu);
    CMangaView view(&d.doc);
    CImage32 before(128, 128), after(128, 128);
    view.draw->DrawCanvas(&before, NRECT(0, 0, 128, 128), 0, 1.0, false, -1, 0);
    CMangaLayerOverlayProp frame;
    frame.x0 = 10;
    frame.y0 = 10;
    frame.x1 = 50;
    frame.y1 = 50;
    frame.color = TBpp32(0xFF0000FFu);
    frame.fw = 3;
    // Adds a frame material 3 wide from (10, 10) to (50, 50) on the layer, which has no pixels of
    // its own.
    ASSERT_TRUE(l->overlay.AddFrame(frame, true, true));
    ASSERT_TRUE(l->overlay.Exists());
    view.draw->DrawCanvas(&after, NRECT(0, 0, 128, 128), 0, 1.0, false, -1, 0);
    EXPECT_FALSE(kvtest::SamePixels(before, after));
    l->SetVisible(false);
    view.draw->DrawCanvas(&after, NRECT(0, 0, 128, 128), 0, 1.0, false, -1, 0);
    EXPECT_TRUE(kvtest::SamePixels(before, after)) << "a hidden layer's materials are hidden with it";
}

// Documents that draw nothing but the background and the checkerboard.
TEST(CMangaViewDraw, HiddenFoldersAndGroupsWithoutAVisibleBaseDrawNothing) {
    struct Case {
        const char* name;
        std::function<void(CompositeDoc&)> build;
    };
    // Each case leaves nothing that can draw. It has no layers, a clipping layer with no base
    // below it, a hidden folder (normal or pass-through), or a clipping layer over a hidden base.
    const Case cases[] = {
        {"an empty table", [](CompositeDoc&) {}},
        {"a clipping layer at the bottom",
         [](CompositeDoc& d) {
             CMangaLayer* l = d.Add(LayerType32Bpp, 1);
             l->SetClipping(true);
             FillRect(l->image32, 0, 0, 64, 64, TBpp32(0xFF00FF00u));
         }},
        {"a clipping layer at the bottom of a folder",
         [](CompositeDoc& d) {
             // The child is added with parent 10 before folder 10 itself is added.
             CMangaLayer* l = d.Add(LayerType32Bpp, 1, 10);
             l->SetClipping(true);
             FillRect(l->image32, 0, 0, 64, 64, TBpp32(0xFF00FF00u));
             d.Add(LayerTypeFolder, 10);
         }},
        {"a hidden folder",
         [](CompositeDoc& d) {
             FillRect(d.Add(LayerType32Bpp, 1, 10)->image32, 0, 0, 64, 64, TBpp32(0xFF00FF00u));
             d.Add(LayerTypeFolder, 10)->SetVisible(false);
         }},
        {"a hidden pass-through folder",
         [](CompositeDoc& d) {
             FillRect(d.Add(LayerType32Bpp, 1, 10)->image32, 0, 0, 64, 64, TBpp32(0xFF00FF00u));
             CMangaLayer* f = d.Add(LayerTypeFolder, 10);
             f->SetMode(LayerModeThrough);
             f->SetVisible(false);
         }},
        {"a hidden base",
         [](CompositeDoc& d) {
             CMangaLayer* base = d.Add(LayerType32Bpp, 1);
             FillRect(base->image32, 0, 0, 64, 64, TBpp32(0xFF0000FFu));
             base->SetVisible(false);
             CMangaLayer* l = d.Add(LayerType32Bpp, 2);
             l->SetClipping(true);
             FillRect(l->image32, 0, 0, 64, 64, TBpp32(0xFF00FF00u));
         }},
    };
    for (const Case& c : cases) {
        CompositeDoc d(64, 64);
        c.build(d);
        CMangaView view(&d.doc);
        CImage32 out(64, 64), checker(64, 64);
        view.draw->DrawCanvas(&out, NRECT(0, 0, 64, 64), 0, 1.0, false, -1, 0);
        checker.Fill(TBpp32(0));
        // The expected image is a zero image with the checkerboard merged at the document origin,
        // as DrawCanvas produces for an empty canvas.
        checker.MergeChecker(d.system.checkerColor1, d.system.checkerColor2, d.system.checkerSize, 0, 0);
        EXPECT_TRUE(kvtest::SamePixels(out, checker)) << c.name;
    }
}

TEST(CMangaViewDraw, TheCheckerboardStaysOnTheDocument) {
    CompositeDoc d(64, 64);
    CMangaView view(&d.doc);
    CImage32 a(64, 64), b(50, 50);
    view.draw->DrawCanvas(&a, NRECT(0, 0, 64, 64), 0, 1.0, false, -1, 0);
    // b draws from document (5, 3). Pixel (x, y) of b must equal pixel (x + 5, y + 3) of a, so the
    // checkerboard is fixed to the document, not to the output image.
    view.draw->DrawCanvas(&b, NRECT(5, 3, 50, 50), 0, 1.0, false, -1, 0);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x) ASSERT_EQ(b.PixelGet(x, y).value, a.PixelGet(x + 5, y + 3).value) << x << "," << y;
}

TEST(CMangaViewDraw, AStencilMaskCutsTheGroupOutsideItsPixels) {
    CompositeDoc d(64, 64);
    CMangaLayer* base = d.Add(LayerType32Bpp, 1);
    FillRect(base->image32, 0, 0, 64, 64, TBpp32(0xFF0000FFu));
    CMangaLayer* stencil = d.Add(LayerType8Bpp, 2);
    stencil->SetMasking(true);
    // Masking type 1 keeps the group only where the stencil has pixels. The stencil covers the
    // left 32 columns.
    stencil->SetMaskingType(1);
    FillRect(stencil->image8, 0, 0, 32, 64, TBpp8(255));
    d.doc.checkerBG = false;
    d.doc.bgColor = TBpp32(0xFFFFFFFFu);
    CMangaView view(&d.doc);
    CImage32 out(64, 64);
    view.draw->DrawCanvas(&out, NRECT(0, 0, 64, 64), 0, 1.0, false, -1, 0);
    EXPECT_EQ(out.PixelGet(10, 10).value, 0xFF0000FFu) << "kept under the stencil's pixels";
    EXPECT_EQ(out.PixelGet(50, 10).value, 0xFFFFFFFFu) << "cut where the stencil is empty";
}

TEST(CMangaViewDraw, TilesPastTheCanvasEdgeArePaintedOutside) {
    CompositeDoc d(200, 150);
    CMangaView view(&d.doc);
    CImage32 tile(128, 128);
    // The tile at (128, 128) on a 200 × 150 canvas holds canvas pixels up to tile x 71 and y 21.
    // Tile (72, 5) lies right of the canvas and (5, 22) lies below it.
    view.draw->GetMipmapTile(&tile, NRECT(128, 128, 128, 128), 0, 1.0, -1);
    EXPECT_NE(tile.PixelGet(71, 21).value, 0xFF707070u) << "inside the canvas";
    EXPECT_EQ(tile.PixelGet(72, 5).value, 0xFF707070u) << "right of the canvas";
    EXPECT_EQ(tile.PixelGet(5, 22).value, 0xFF707070u) << "below the canvas";
}

}  // namespace
}  // namespace neet
