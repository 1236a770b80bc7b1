/*
 * Tests CMangaViewFilter, the filter preview held by a view. PreviewLevel picks a level and scale
 * from the zoom, and LayerRect turns the shown canvas rectangle into layer pixels at that level.
 * WorkUpdate copies that part of the active layer into the work image of its depth.
 * SetFilterInfoPreview then hands the work image's rectangle and the selection's level mask to a
 * filter job such as GaussBlurBox. The tests check the selection limits, that only the work image
 * changes, that the view shows the filtered work image, and that WorkClear releases every work
 * image and shows the layer again.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/document/engine.h"
#include "engine/document/select.h"
#include "engine/document/system_settings.h"
#include "engine/image/fill.h"
#include "engine/image/filter_job.h"
#include "engine/image/gauss_blur.h"
#include "engine/view/view.h"
#include "engine/view/view_filter.h"
#include "tests/engine/document/compositor_test_support.h"
#include "tests/support/image_test_support.h"

namespace neet {
namespace {

using kvtest::CompositeDoc;

// Whether two tiled images hold the same pixels inside r.
template <class A, class B>
std::string DifferIn(const A& a, const B& b, const NRECT& r) {
    // Scans r row by row and returns "at x,y" for the first pixel whose value differs. It returns
    // "" when all pixels match.
    for (int y = r.y; y < r.Bottom(); ++y)
        for (int x = r.x; x < r.Right(); ++x)
            if (a.PixelGet(x, y).value != b.PixelGet(x, y).value)
                return "at " + std::to_string(x) + "," + std::to_string(y);
    return "";
}

TEST(CMangaViewFilter, ThePreviewLevelFollowsTheViewsMipmapRule) {
    struct Case {
        double zoom;
        int level;
        double scale;
    };
    // A zoom of exactly 0.5 or 0.25 already takes the coarser level. Zooms down to 0.001 reach
    // level 9 at scale 2^-9, and 0.0009 returns level -1 with scale 1.
    for (const Case c : {Case{2.0, 0, 1.0}, Case{0.51, 0, 1.0}, Case{0.5, 1, 0.5}, Case{0.4, 1, 0.5},
                         Case{0.25, 2, 0.25}, Case{0.2, 2, 0.25}, Case{0.001, 9, 0.001953125}, Case{0.0009, -1, 1.0}}) {
        const CMangaViewFilter::Level l = CMangaViewFilter::PreviewLevel(c.zoom);
        EXPECT_EQ(l.level, c.level) << c.zoom;
        EXPECT_EQ(l.scale, c.scale) << c.zoom;
    }
    // The results fit x = (100 - 20) × 0.5 = 40 and y = (40 - 0) × 0.5 = 20, with width (600 +
    // 128) × 0.5 = 364 and height (300 + 128) × 0.5 = 214. The second call gives (10 + 128) × 1 =
    // 138.
    EXPECT_EQ(CMangaViewFilter::LayerRect(NRECT(100, 40, 600, 300), 20, 0, 0.5), NRECT(40, 20, 364, 214));
    EXPECT_EQ(CMangaViewFilter::LayerRect(NRECT(0, 0, 10, 10), -7, 3, 1.0), NRECT(7, -3, 138, 138));
}

// A page of 800 × 400 whose window shows (100, 40, 600, 300) at zoom 0.4.
TEST(CMangaViewFilter, TheVisiblePartBecomesLayerPixelsAtThePreviewLevel) {
    CompositeDoc d(800, 400);
    CMangaLayer* l = d.Add(LayerType32Bpp, 1);
    l->SetOffset(20, 0);
    CMangaView view(&d.doc);
    view.ResizeView(240, 120);
    // A zoom of 0.4 selects level 1 at scale 0.5, so the layer offset 20 becomes 10 level pixels.
    view.info->zoom = 0.4;
    view.SetViewAt(100, 40, 0, 0);
    ASSERT_EQ(view.ShownClient(), NRECT(100, 40, 600, 300));
    CMangaViewFilter& f = *view.filter;
    EXPECT_EQ(f.ShownClientFilter(), NRECT(40, 20, 364, 214));
    EXPECT_EQ(f.previewScale, 0.5);
    int ox = -1, oy = -1;
    f.MaskOfs(&ox, &oy);
    EXPECT_EQ(ox, 10);
    EXPECT_EQ(oy, 0);
    // The preview mask is the selection's level-1 image, and MaskOfs places it against the layer's
    // level pixels.
    EXPECT_EQ(f.previewMask, d.doc.ActiveSelect()->mipmap.Level(1));
    // No selection in use: the pass is not limited.
    EXPECT_EQ(f.FilterRect(), NRECT(40, 20, 364, 214));
}

// The selection decides the job's mask and FilterRect by the commands' rule
// (a tile holding a value that is not 0, flat or not).
TEST(CMangaViewFilter, TheSelectionLimitsThePassAsTheCommandsDo) {
    struct Case {
        const char* what;
        std::function<void(Tile8&)> select;
        bool masked;
        NRECT limit;  // canvas rectangle FilterRect keeps; null for the whole view
    };
    // Flat 0 tiles do not put the selection in use. The flat tile limits the pass to its 128 × 128
    // square. Pixels painted at (20, 150) lie in the tile at (0, 128).
    const Case cases[] = {
        {"nothing", [](Tile8&) {}, false, {}},
        {"flat 0 tiles", [](Tile8& m) { m.SetTileColor(1, 1, TBpp8(0)); }, false, {}},
        {"everything, flat 255",
         [](Tile8& m) {
             for (int r = 0; r < m.Rows(); ++r)
                 for (int c = 0; c < m.Cols(); ++c) m.SetTileColor(c, r, TBpp8(255));
         },
         true,
         {}},
        {"one tile, flat 255", [](Tile8& m) { m.SetTileColor(1, 0, TBpp8(255)); }, true, {128, 0, 128, 128}},
        {"painted pixels",
         [](Tile8& m) {
             CFillInfo<TBpp8> fill;
             fill.color = TBpp8(200);
             m.Fill(&fill, 20, 150, 30, 20);
         },
         true,
         {0, 128, 128, 128}},
    };
    for (const double zoom : {1.0, 0.5}) {
        for (const Case& c : cases) {
            const std::string what = std::string(c.what) + " at " + std::to_string(zoom);
            CompositeDoc d(300, 260);
            CMangaLayer* l = d.Add(LayerType32Bpp, 1);
            kvtest::Paint(l->image32, 0, 0, 300, 260, 5);
            l->OnUpdate();
            CMangaSelect* s = d.doc.ActiveSelect();
            c.select(s->mask);
            // Builds the selection's level images, which the preview mask reads at zoom 0.5.
            s->OnUpdate();
            CMangaView view(&d.doc);
            view.ResizeView(400, 300);
            view.info->zoom = zoom;
            view.SetViewCenter();
            CMangaViewFilter& f = *view.filter;
            // A zoom of 0.5 takes level 1 and 1.0 takes level 0.
            const double scale = zoom == 1.0 ? 1.0 : 0.5;

            f.WorkUpdate(32);
            CFilterInfo info;
            SetFilterInfoPreview(&view, &info);
            EXPECT_EQ(info.rect, CMangaViewFilter::LayerRect(view.ShownClient(), 0, 0, scale)) << what;
            EXPECT_EQ(info.mask, c.masked ? f.previewMask : nullptr) << what;
            ASSERT_NE(f.previewMask, nullptr) << what;
            const NRECT shown = view.ShownClient();
            NRECT kept = shown;
            // The pass keeps the part of the shown rectangle inside the limit tile. With no limit
            // it keeps the whole shown rectangle.
            if (!c.limit.IsNull()) kept.GetAnd(&shown, &c.limit);
            EXPECT_EQ(f.FilterRect(), CMangaViewFilter::LayerRect(kept, 0, 0, scale)) << what;

            // A blur through the job changes the work image inside the
            // selection only, never the layer.
            ASSERT_TRUE(GaussBlurBox(&info, f.work32, 3 * f.previewScale)) << what;
            // The layer's level image is the unblurred reference. The blur must not have touched
            // it.
            const Tile32& level = zoom == 1.0 ? l->image32 : *l->mip32.Level(1);
            const NRECT whole(0, 0, level.Width(), level.Height());
            if (!c.masked || c.limit.IsNull()) {
                EXPECT_NE(DifferIn(f.work32, level, whole), "") << what;
            } else {
                // The strip from x 256 to the right edge lies outside both limit tiles. Div halves
                // both rectangles at level 1.
                NRECT inside = c.limit, outside(256, 0, 44, 260);
                inside.Div(zoom == 1.0 ? 1 : 2);
                outside.Div(zoom == 1.0 ? 1 : 2);
                EXPECT_NE(DifferIn(f.work32, level, inside), "") << what;
                EXPECT_EQ(DifferIn(f.work32, level, outside), "") << what;
            }
        }
    }
}

// A layer of each depth fills the work image of its depth at the level, and
// WorkClear releases them all.
TEST(CMangaViewFilter, EachDepthFillsItsWorkImageAtTheLevel) {
    struct Case {
        const char* what;
        TLayerType kind;
        double zoom;
    };
    const Case cases[] = {
        {"1 bit, level 0", LayerType1Bpp, 1.0},    {"1 bit, level 2", LayerType1Bpp, 0.25},
        {"8 bits, level 1", LayerType8Bpp, 0.5},   {"32 bits, level 0", LayerType32Bpp, 1.0},
        {"64 bits, level 0", LayerType64Bpp, 1.0}, {"64 bits, level 1", LayerType64Bpp, 0.5},
    };
    for (const Case& c : cases) {
        CompositeDoc d(300, 260);
        CMangaLayer* l = d.Add(c.kind, 1);
        // All four stores are painted, so whichever one the layer kind reads holds pixels.
        kvtest::Paint(l->image1, 0, 0, 300, 260, 2);
        kvtest::Paint(l->image8, 0, 0, 300, 260, 2);
        kvtest::Paint(l->image32, 0, 0, 300, 260, 2);
        kvtest::Paint(l->image64, 0, 0, 300, 260, 2);
        l->OnUpdate();
        CMangaView view(&d.doc);
        // A window showing the left part: the work image is filled only there.
        view.ResizeView(100, 100);
        view.info->zoom = c.zoom;
        view.SetViewAt(0, 0, 0, 0);
        CMangaViewFilter& f = *view.filter;
        f.WorkUpdate(32);
        EXPECT_TRUE(f.Active()) << c.what;
        const int level = CMangaViewFilter::PreviewLevel(c.zoom).level;
        NRECT r = f.ShownClientFilter();
        // The filled area is the shown filter rectangle grown by Extend(32, 32), with negative
        // coordinates cut off by bounds.
        r.Extend(32, 32);
        NRECT filled;
        const NRECT bounds(0, 0, 10000, 10000);
        filled.GetAnd(&r, &bounds);
        const NRECT beyond(filled.Right(), 0, 16, filled.h);
        std::string same, outside;
        switch (c.kind) {
        case LayerType1Bpp:
            if (level == 0) {
                same = DifferIn(f.work1, l->image1, filled);
                // A 1-bit layer at level 0 fills work1. Its allocated tiles may reach at most one
                // 128-wide tile past the filled area.
                outside = f.work1.AllocatedRect().Right() <= filled.Right() + 128 ? "" : "filled beyond";
            } else {
                // At a level a 1-bit layer fills work8 from its 1-bit level store, at that store's
                // width.
                same = DifferIn(f.work8, *l->mip1.Level(level), filled);
                EXPECT_EQ(f.work8.Width(), l->mip1.Level(level)->Width()) << c.what;
            }
            break;
        case LayerType8Bpp: same = DifferIn(f.work8, *l->mip8.Level(level), filled); break;
        case LayerType32Bpp: same = DifferIn(f.work32, l->image32, filled); break;
        default: {
            const Tile64& src = level == 0 ? l->image64 : *l->mip64.Level(level);
            same = DifferIn(f.work64, src, filled);
            // A pixel just past the filled area stays 0 in work64.
            EXPECT_EQ(f.work64.PixelGet(beyond.x + 1, 5).value, 0u) << c.what;
        }
        }
        EXPECT_EQ(same, "") << c.what;
        EXPECT_EQ(outside, "") << c.what;

        f.WorkClear();
        EXPECT_FALSE(f.Active()) << c.what;
        // After WorkClear not one tile remains allocated in any of the four work images.
        EXPECT_EQ(f.work64.AllocatedTileCount() + f.work32.AllocatedTileCount() + f.work8.AllocatedTileCount() +
                      f.work1.AllocatedTileCount(),
                  0)
            << c.what;
    }
}

// A preview pass: the view shows the blurred visible part, the layer stays as
// it was, and WorkClear shows the layer again.
TEST(CMangaViewFilter, APreviewPassShowsTheFilteredLayerWithoutTouchingIt) {
    for (const double zoom : {1.0, 0.5}) {
        const int level = zoom == 1.0 ? 0 : 1;
        // Two identical pages: a previews the blur, and reference has the same blur applied
        // straight to its level image.
        struct Page : CompositeDoc {
            CMangaLayer* layer;
            CMangaView view{&doc};
            explicit Page(double zoom) : CompositeDoc(300, 260) {
                doc.checkerBG = false;
                doc.bgColor = TBpp32(0xFFFFFFFFu);
                layer = Add(LayerType32Bpp, 1);
                kvtest::Paint(layer->image32, 60, 50, 180, 160, 4);
                layer->OnUpdate();
                // The window is 340 × 300 times the zoom, so it shows the same canvas area at both
                // levels.
                view.ResizeView(static_cast<int>(340 * zoom), static_cast<int>(300 * zoom));
                view.info->zoom = zoom;
                view.SetViewCenter();
            }
        };
        Page a(zoom), reference(zoom);
        a.view.UpdateView(0);
        CImage32 before;
        before.Copy(a.view.View());
        Tile32 layerBefore;
        layerBefore.Copy(a.layer->image32);

        // The pass of a blur dialog with radius 6.
        CMangaViewFilter& f = *a.view.filter;
        f.WorkUpdate(32);
        CFilterInfo info;
        SetFilterInfoPreview(&a.view, &info);
        // The blur runs on the work image only, through the preview job of the active layer.
        ASSERT_TRUE(GaussBlurBox(&info, f.work32, 6 * f.previewScale));
        a.view.UpdateViewDirty(0);

        // The same blur on the level image the reference view reads.
        Tile32* shownLevel = level == 0 ? &reference.layer->image32 : reference.layer->mip32.Level(1);
        // The reference uses the same info (rectangle and mask) on the level image its view reads,
        // so its view shows what the preview must show.
        ASSERT_TRUE(GaussBlurBox(&info, *shownLevel, 6 * f.previewScale));
        reference.view.UpdateViewDirty(0);
        EXPECT_TRUE(kvtest::SamePixels(*a.view.View(), *reference.view.View())) << zoom;
        EXPECT_FALSE(kvtest::SamePixels(*a.view.View(), before)) << zoom;
        EXPECT_EQ(DifferIn(a.layer->image32, layerBefore, NRECT(0, 0, 300, 260)), "") << zoom;

        f.WorkClear();
        a.view.UpdateViewDirty(0);
        // After WorkClear the view must show exactly the image from before the pass.
        EXPECT_TRUE(kvtest::SamePixels(*a.view.View(), before)) << zoom;
    }
}

}  // namespace
}  // namespace neet
