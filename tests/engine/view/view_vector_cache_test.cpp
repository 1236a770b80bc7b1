// The view caches of vector layers: which part they cover at a zoom, when
// they are left alone, the move tool's live offset, and the view at zoom 1
// against the compositor with a vector layer shown.
#include <gtest/gtest.h>

#include <string>

#include "engine/document/compositor.h"
#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/document/vector_object.h"
#include "engine/view/overlays/view_aux.h"
#include "engine/view/view.h"
#include "tests/engine/document/compositor_test_support.h"

namespace neet {
namespace {

using kvtest::CompositeDoc;
using kvtest::CompositeFixture;

// The colour every box is filled with, checked in the caches.
constexpr TBpp32 kRed{0xFFFF0000u};

// A white page of vector layers in a 200 × 150 window, grid off.
struct VectorPage : CompositeDoc {
    CMangaView view{&doc};
    explicit VectorPage(int w = 300, int h = 200) : CompositeDoc(w, h) {
        doc.checkerBG = false;
        doc.bgColor = TBpp32(0xFFFFFFFFu);
        system.grid.SetEnabled(false);
        view.ResizeView(200, 150);
        // Document (0, 0) sits at window (0, 0), so at zoom 1 the layer caches start near the
        // document origin.
        view.SetViewAt(0, 0, 0, 0);
    }
    CMangaLayer* Vector(int id) {
        CMangaLayer* l = Add(LayerTypeVector, id);
        return l;
    }
    // Adds one object to the layer, parents it to the document, places it and colours it red.
    CMangaVector* Box(CMangaLayer* l, double x, double y, double w, double h) {
        CMangaVector* v = l->objects.add(nullptr);
        v->SetParent(&doc);
        v->SetRect(x, y, w, h);
        v->prop.color = kRed;
        return v;
    }
    // The entry list and the marks are kept on the same current index.
    void Current(int i) {
        doc.layers.entries.SetCurrent(i);
        doc.layers.marks.SetCurrent(i);
    }
    // The cache pixel of document point (x, y) at zoom 1.
    TBpp32 At(CMangaLayer* l, int x, int y) const {
        // The cache covers only part of the document, so the document point is shifted by the
        // cache's origin.
        return l->vectorCache.PixelGet(x - view.vectorCacheOriginX, y - view.vectorCacheOriginY);
    }
};

TEST(CMangaViewVectorCache, ThePartCoveredBelowZoomOneIsGrownToWholeMipPixels) {
    const struct {
        NRECT shown;
        double scale, zoom;
        NRECT want;
    } cases[] = {
        {NRECT(101, 51, 30, 20), 0.5, 0.3, NRECT(100, 50, 32, 22)},
        {NRECT(101, 51, 30, 20), 1.0, 1.0, NRECT(101, 51, 30, 20)},
        {NRECT(5, 9, 10, 10), 0.25, 0.2, NRECT(4, 8, 12, 12)},
    };
    // Below zoom 1 the part is grown outward to the mip grid. At scale 0.5, 101..131 × 51..71
    // becomes 100..132 × 50..72, that is (100, 50, 32, 22). At scale 0.25, 5..15 × 9..19 becomes
    // 4..16 × 8..20. At zoom 1 it is unchanged.
    for (const auto& c : cases) {
        const NRECT p = CMangaView::VectorCacheRect(c.shown, c.scale, c.zoom);
        EXPECT_EQ(p, c.want) << c.zoom;
    }
    // At zoom 0.3 (mip scale 0.5) the cache is the grown part at half size:
    // (100, 50, 32, 22) → 16 × 11.
    VectorPage page(131, 71);
    CMangaLayer* l = page.Vector(1);
    page.Box(l, 0, 0, 131, 71);
    page.view.info->zoom = 0.3;
    page.view.UpdateView(0);
    // Even origins put the cache on the mip-scale-0.5 grid.
    EXPECT_EQ(page.view.vectorCacheOriginX % 2, 0);
    EXPECT_EQ(page.view.vectorCacheOriginY % 2, 0);
    EXPECT_EQ(l->vectorCache.PixelGet(1, 1).value, kRed.value);
}

TEST(CMangaViewVectorCache, AHiddenLayerKeepsItsCacheAndALayerWithoutVisibleObjectsShrinks) {
    VectorPage page;
    CMangaLayer* l = page.Vector(1);
    CMangaVector* box = page.Box(l, 20, 20, 50, 40);
    // With the object selected, the update also builds its anchors, checked below.
    l->objects.SetSelected(0, true);
    page.view.UpdateView(0);
    const int w = l->vectorCache.Width(), h = l->vectorCache.Height();
    ASSERT_GT(w, 1);
    ASSERT_EQ(page.At(l, 30, 30).value, kRed.value);
    ASSERT_FALSE(box->cache.anchors.empty());

    l->SetVisible(false);
    box->SetRect(100, 100, 10, 10);
    // With the layer hidden, its cache keeps its size and its picture, though the box has moved;
    // only the anchors are dropped.
    page.view.UpdateCanvas(-1);
    EXPECT_EQ(l->vectorCache.Width(), w);
    EXPECT_EQ(l->vectorCache.Height(), h);
    EXPECT_EQ(page.At(l, 30, 30).value, kRed.value);  // the old picture
    EXPECT_TRUE(box->cache.anchors.empty());          // only the anchors go

    l->SetVisible(true);
    box->prop.visible = false;
    // Visible again but with no visible object, the cache shrinks to a single pixel of value 0.
    page.view.UpdateCanvas(0);
    EXPECT_EQ(l->vectorCache.Width(), 1);
    EXPECT_EQ(l->vectorCache.Height(), 1);
    EXPECT_EQ(l->vectorCache.PixelGet(0, 0).value, 0u);
}

TEST(CMangaViewVectorCache, IndicesWithoutAVectorLayerAreLeftAlone) {
    VectorPage page;
    CMangaLayer* raster = page.Add(LayerType32Bpp, 1);
    raster->vectorCache.Resize(3, 3);
    // Out-of-range indices and the index of a raster layer must leave the raster layer's cache at
    // 3 × 3.
    for (const int index : {-5, 0, 1, 99}) page.view.UpdateVectorCache(index);
    page.view.UpdateCanvas(7);
    EXPECT_EQ(raster->vectorCache.Width(), 3);
}

TEST(CMangaViewVectorCache, TheMoveToolOffsetsEveryLayerItMoves) {
    const struct {
        const char* name;
        bool bothSelected, linked, folder, objectSelected;
        bool moved;
    } cases[] = {
        {"two layers selected", true, false, false, false, true},
        {"one layer, object not selected", false, false, false, false, false},
        {"one layer, object selected", false, false, false, true, true},
        {"linked to the current layer", false, true, false, false, true},
        {"inside the current folder", false, false, true, false, true},
    };
    for (const auto& c : cases) {
        VectorPage page;
        CMangaLayer* l = page.Vector(1);
        page.Box(l, 20, 20, 30, 30);
        CMangaLayer* other = page.Vector(2);
        page.Box(other, 120, 20, 30, 30);
        if (c.folder) {
            CMangaLayer* f = page.Add(LayerTypeFolder, 3);
            l->parentId = f->id;
            // Index 2 is made current; in this case the test expects l to move as a member of the
            // current folder.
            page.Current(2);
        } else {
            page.Current(1);
        }
        page.doc.layers.ClearSelected();
        page.doc.layers.SetSelected(page.doc.layers.Current(), true);
        if (c.bothSelected) page.doc.layers.SetSelected(0, true);
        // A shared group number links the two layers.
        if (c.linked) l->group = other->group = 5;
        l->objects.SetSelected(0, c.objectSelected);
        // The move tool's live offset of 10 pixels across. The box then spans 30..60, so document
        // (35, 35) is red and (22, 35) is not; unmoved, both are red.
        l->SetMoving(10, 0);
        page.view.UpdateView(0);
        const bool there = page.At(l, 35, 35).value == kRed.value;
        const bool stayed = page.At(l, 22, 35).value == kRed.value;
        EXPECT_EQ(there && !stayed, c.moved) << c.name;
        EXPECT_EQ(stayed, !c.moved) << c.name;
    }
}

TEST(CMangaViewVectorCache, FrameGapsInPixelsAndMillimetres) {
    // While frames are edited the current frame shows its panel gap: the
    // pale band reaches the gap beyond the frame's inner ring. 10 pixels, or
    // 2 mm at 600 dpi: int(47.2) + 1 = 48 pixels.
    const struct {
        bool shown;
        int unit, margin;
    } cases[] = {{false, 1, 10}, {true, 1, 10}, {true, 0, 2}};
    // Each entry holds the first column on document row 80 whose cache alpha is non-zero, which is
    // −1 if none is.
    int left[3] = {};
    for (int k = 0; k < 3; ++k) {
        VectorPage page;
        CMangaLayer* l = page.Vector(1);
        CMangaVector* v = l->objects.add(nullptr);
        v->SetParent(&page.doc);
        v->SetFrameRect(100, 50, 80, 60, 4);
        page.Current(0);
        page.system.frameMarginUnit = cases[k].unit;
        page.system.frameMarginX = cases[k].margin;
        // The band is shown or not according to the case.
        page.view.SetShowFrameMargin(cases[k].shown, -1);
        page.view.UpdateView(0);
        left[k] = -1;
        for (int x = 0; x < 200 && left[k] < 0; ++x)
            if (page.At(l, x, 80).a != 0) left[k] = x;
    }
    EXPECT_EQ(left[0], 100);  // the frame itself
    EXPECT_LT(left[1], 100);
    EXPECT_EQ(left[1] - left[2], 48 - 10);
}

// The left-out row of the zoom-1 check: with the vector layer shown, the
// view is still the compositor over the checkerboard.
TEST(CMangaViewVectorCache, AtZoomOneTheViewWithAVectorLayerIsTheCompositor) {
    CompositeFixture f;
    // With the overlay cleared, nothing drawn over the canvas separates the view from the
    // compositor.
    f.doc.overlay->ClearOverlay();
    f.system.grid.SetEnabled(false);
    // No handles over the box: the compositor shows none.
    f.doc.layers.Item(f.doc.FindLayerIndexByID(kvtest::kLayerVector))->objects.ClearSelected();
    CMangaView view(&f.doc);
    view.ResizeView(200, 150);
    view.info->SetView(120, 100);  // document (x, y) at window (x + 70, y + 45)
    view.UpdateView(0);
    CRasterizeOption option;
    // The raster uses the document's background colour and includes drafts, which the comparison
    // depends on.
    option.SetBGColor(&f.doc);
    option.includeDraft = true;
    Tile32 composite;
    ASSERT_TRUE(composite.Resize(f.doc.width, f.doc.height));
    ASSERT_TRUE(RasterizeFast(&composite, nullptr, &f.doc, option, nullptr));
    // The tile is copied pixel by pixel into a plain image so the checkerboard can be merged under
    // it with the system's colours and size.
    CImage32 expected(f.doc.width, f.doc.height);
    for (int y = 0; y < f.doc.height; ++y)
        for (int x = 0; x < f.doc.width; ++x) expected.PixelSet(x, y, composite.PixelGet(x, y));
    expected.MergeChecker(f.system.checkerColor1, f.system.checkerColor2, f.system.checkerSize, 0, 0);
    const CImage32& shown = *view.View();
    bool sawVector = false;
    for (int cy = 0; cy < 150; ++cy)
        for (int cx = 0; cx < 200; ++cx) {
            const int px = cx - 70, py = cy - 45;
            const bool canvas = px >= 0 && py >= 0 && px < f.doc.width && py < f.doc.height;
            // Outside the canvas the view is expected to hold one fixed colour value.
            const uint32_t want = canvas ? expected.PixelGet(px, py).value : 0xFF707070u;
            ASSERT_EQ(shown.PixelGet(cx, cy).value, want) << cx << "," << cy;
            // At least one compared pixel must lie in the region holding the vector layer's
            // content, so the check covers it.
            sawVector |= canvas && px >= 60 && px < 230 && py >= 100 && py < 170;
        }
    EXPECT_TRUE(sawVector);
}

}  // namespace
}  // namespace neet
