#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/document/vector_object.h"
#include "engine/image/line_circle.h"
#include "engine/view/overlays/view_aux.h"
#include "engine/view/view.h"
#include "engine/view/view_event.h"
#include "tests/engine/document/compositor_test_support.h"
#include "tests/support/image_test_support.h"

namespace neet {
namespace {

using kvtest::CompositeDoc;

CImage32 Copy(const CImage32& image) {
    CImage32 out;
    out.Copy(&image);
    return out;
}

// Records every plotted pixel in order.
struct PlotRecorder {
    std::vector<std::pair<int, int>> plots;
    void PixelSetDA(int x, int y, TBpp32, uint8_t) { plots.emplace_back(x, y); }
};

// A painted 300 × 260 page in a 200 × 150 view.
struct Page : CompositeDoc {
    CMangaView view{&doc};

    explicit Page(int w = 300, int h = 260, int vw = 200, int vh = 150) : CompositeDoc(w, h) {
        doc.checkerBG = false;
        doc.bgColor = TBpp32(0xFFFFFFFFu);
        CMangaLayer* a = Add(LayerType32Bpp, 1);
        kvtest::Paint(a->image32, 0, 0, w, h, 5);
        a->OnUpdate();
        view.ResizeView(vw, vh);
    }
};

TEST(CMangaViewCursor, BrushCursorSizes) {
    struct Row {
        int d;
        bool on;
        int side;
    };
    for (const Row row : {Row{1, false, 1}, Row{0, false, 1}, Row{512, false, 1}, Row{511, true, 513}, Row{2, true, 4},
                          Row{10, true, 12}}) {
        SCOPED_TRACE(row.d);
        Page page;
        page.view.UpdateBrushCursor(row.d);
        EXPECT_EQ(page.view.cursorOn, row.on);
        EXPECT_EQ(page.view.cursor.Width(), row.side);
        EXPECT_EQ(page.view.cursor.Height(), row.side);
        if (!row.on) EXPECT_EQ(page.view.cursor.PixelGet(0, 0).value, 0u);
    }
    // The same size again leaves the drawn cursor alone; another one redraws.
    Page page;
    page.view.UpdateBrushCursor(20);
    page.view.cursor.PixelSetDA(0, 0, TBpp32(0xFF00FF00u), 255);
    page.view.UpdateBrushCursor(20);
    EXPECT_EQ(page.view.cursor.PixelGet(0, 0).value, 0xFF00FF00u);
    page.view.UpdateBrushCursor(21);
    EXPECT_EQ(page.view.cursor.PixelGet(0, 0).value, 0u);
}

// Diameter 8: filled discs, white over black, opaque at the centre; 10:
// rings of radius 4 (white) and 5 (black) around a clear centre.
TEST(CMangaViewCursor, SmallCursorsAreDiscsLargerOnesRings) {
    Page page;
    page.view.UpdateBrushCursor(8);
    const CImage32& c8 = page.view.cursor;
    EXPECT_EQ(c8.PixelGet(4, 4).value, 0xFFFFFFFFu);
    EXPECT_EQ(c8.PixelGet(9, 9).a, 0);
    page.view.UpdateBrushCursor(10);
    const CImage32& c = page.view.cursor;
    EXPECT_EQ(c.PixelGet(5, 5).a, 0);
    EXPECT_EQ(c.PixelGet(10, 5).value, 0xFF000000u);  // black, radius 5 to the right
    EXPECT_EQ(c.PixelGet(9, 5).value, 0xFFFFFFFFu);   // white, radius 4
    EXPECT_EQ(c.PixelGet(5, 10).value, 0xFF000000u);
    EXPECT_EQ(c.PixelGet(5, 9).value, 0xFFFFFFFFu);
}

// The outline goes once around: no pixel twice, each plotted pixel next to
// the one before (the last next to the first), all near the radius.
TEST(CMangaViewCursor, LineCircleClosesWithoutARepeatedPixel) {
    for (const double r : {10.0, 4.0, 5.0, 37.0, 255.0}) {
        SCOPED_TRACE(r);
        PlotRecorder rec;
        EXPECT_TRUE(DrawLineCircle(&rec, 300, 300, r, TBpp32(0xFF000000u), uint8_t{255}));
        ASSERT_GT(rec.plots.size(), 4u);
        std::set<std::pair<int, int>> seen;
        for (std::size_t i = 0; i < rec.plots.size(); ++i) {
            const auto [x, y] = rec.plots[i];
            EXPECT_TRUE(seen.insert(rec.plots[i]).second) << "again " << x << "," << y;
            const auto [px, py] = rec.plots[(i + rec.plots.size() - 1) % rec.plots.size()];
            // Large rings take fewer samples than pixels near the diagonals.
            if (r < 100.0) {
                EXPECT_LE(std::abs(x - px), 1) << x << "," << y;
                EXPECT_LE(std::abs(y - py), 1) << x << "," << y;
            }
            const double dist = std::hypot(x + 0.5 - 300.5, y + 0.5 - 300.5);
            EXPECT_LT(std::fabs(dist - r), 1.0) << x << "," << y;
        }
    }
    PlotRecorder dot;
    DrawLineCircle(&dot, 3, 3, 0.0, TBpp32(0u), uint8_t{255});
    EXPECT_EQ(dot.plots, (std::vector<std::pair<int, int>>{{3, 3}}));
}

// The cursor follows the mouse on the view cache image: the old place is
// erased from the view image and only the union of both places, grown by
// 2, is shown; outside the window nothing happens.
TEST(CMangaViewCursor, CursorMovesByTheUnionOfItsRectangles) {
    Page page;
    CMangaView& v = page.view;
    v.UpdateView(0);
    v.UpdateBrushCursor(10);
    v.Dirty().Clear();
    v.event->SetMousePos(50, 40);
    // The cursor image is 12 × 12 about the mouse: (44, 34); its black
    // ring passes 5 pixels right of its centre (5, 5).
    v.DisplayBrushSize(0, true, false, 0, 0);
    ASSERT_EQ(v.Dirty().Size(), 1u);
    EXPECT_EQ(v.Dirty().GetRegion(0).rect, NRECT(42, 32, 16, 16));
    EXPECT_EQ(v.ViewCache()->PixelGet(54, 39).value, 0xFF000000u);
    v.Dirty().Clear();
    v.event->SetMousePos(60, 45);
    v.DisplayBrushSize(0, true, false, 0, 0);
    ASSERT_EQ(v.Dirty().Size(), 1u);
    EXPECT_EQ(v.Dirty().GetRegion(0).rect, NRECT(44 - 2, 34 - 2, 22 + 4, 17 + 4));
    // The old ring's right edge is the view's pixel again.
    EXPECT_EQ(v.ViewCache()->PixelGet(54, 39).value, v.View()->PixelGet(54, 39).value);
    EXPECT_EQ(v.ViewCache()->PixelGet(64, 44).value, 0xFF000000u);
    // A second, half-opaque cursor shows the whole view cache.
    v.Dirty().Clear();
    v.DisplayBrushSize(0, true, true, 20, 0);
    EXPECT_EQ(v.Dirty().Rect(), NRECT(0, 0, 200, 150));
    // Outside the window: nothing drawn, nothing shown.
    const CImage32 before = Copy(*v.ViewCache());
    v.Dirty().Clear();
    for (const NPOS p : {NPOS{-1, 10}, NPOS{200, 10}, NPOS{10, 150}}) {
        v.event->SetMousePos(p.x, p.y);
        v.DisplayBrushSize(0, false, false, 0, 0);
    }
    v.SetCursorInside(false);
    v.event->SetMousePos(10, 10);
    v.DisplayBrushSize(0, false, false, 0, 0);
    EXPECT_EQ(v.Dirty().Size(), 0u);
    EXPECT_TRUE(kvtest::SamePixels(*v.ViewCache(), before));
    // At the window's corner only the part inside is shown.
    Page corner;
    corner.view.UpdateView(0);
    corner.view.UpdateBrushCursor(10);
    corner.view.Dirty().Clear();
    corner.view.event->SetMousePos(1, 1);
    corner.view.DisplayBrushSize(0, true, false, 0, 0);
    EXPECT_EQ(corner.view.Dirty().Rect(), NRECT(0, 0, 9, 9));
}

TEST(CMangaViewCursor, SizePreviewAtTheCentre) {
    Page page;
    CMangaView& v = page.view;
    v.UpdateView(0);
    v.info->zoom = 2.0;
    v.Dirty().Clear();
    v.DisplayBrushSize(0, 20.0);  // radius 20 window pixels
    EXPECT_EQ(v.ViewCache()->PixelGet(100 + 20, 75).value, 0xFF000000u);
    EXPECT_EQ(v.Dirty().Rect(), NRECT(0, 0, 200, 150));
    v.DisplayBrushSize(0, 1.0);  // radius 1: only the clean copy
    EXPECT_TRUE(kvtest::SamePixels(*v.ViewCache(), *v.View()));
}

TEST(CMangaViewCursor, RulersReachTheViewWhenShown) {
    struct Row {
        bool ruler, tileCache, livePan, shown;
    };
    for (const Row row : {Row{true, false, true, true}, Row{false, false, true, false}, Row{true, true, true, false},
                          Row{true, false, false, false}}) {
        Page page;
        page.system.rulerShow = row.ruler;
        page.system.viewFlag3 = row.tileCache;
        page.system.viewFlag4 = row.livePan;
        CMangaView& v = page.view;
        EXPECT_EQ(v.ShowRuler(), row.shown);
        v.UpdateView(0);
        const CImageViewWin32& h = *v.aux->rulerH;
        const CImageViewWin32& vr = *v.aux->rulerV;
        // The band's lines are the ruler's own pixels only when shown.
        bool same = true;
        for (int x = 20; x < 200; ++x)
            for (int y = 0; y < 20; ++y) same = same && v.View()->PixelGet(x, y).value == h.PixelGet(x, y).value;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 20; ++x) same = same && v.View()->PixelGet(x, y).value == vr.PixelGet(x, y).value;
        EXPECT_EQ(same, row.shown);
        if (!row.shown) continue;
        // The mouse moves: the rulers are drawn again onto both images and
        // only their two bands are shown.
        v.Dirty().Clear();
        v.aux->SetRulerPos(77, 66);
        v.UpdateViewRuler(0);
        EXPECT_EQ(v.Dirty().Rect(), NRECT(0, 0, 200, 150));
        ASSERT_EQ(v.Dirty().Size(), 2u);
        EXPECT_EQ(v.Dirty().GetRegion(0).rect, NRECT(0, 0, 200, 20));
        EXPECT_EQ(v.Dirty().GetRegion(1).rect, NRECT(0, 0, 20, 150));
        for (int x = 0; x < 200; ++x) EXPECT_EQ(v.ViewCache()->PixelGet(x, 5).value, v.View()->PixelGet(x, 5).value);
        // A part that covers the band gets the rulers back over it.
        v.UpdateViewPart(0, 0, 0, 300, 260);
        for (int x = 20; x < 200; ++x) EXPECT_EQ(v.View()->PixelGet(x, 3).value, h.PixelGet(x, 3).value) << x;
    }
}

TEST(CMangaViewCursor, OverlayRestoresFromTheViewCacheAndBlends) {
    Page page;
    CMangaView& v = page.view;
    v.UpdateView(0);
    CImage32 mark;
    mark.Resize(4, 3);
    mark.Fill(TBpp32(0xFF00FF00u));
    v.Dirty().Clear();
    v.DisplayOverlay(0, 30, 20, &mark);
    EXPECT_EQ(v.View()->PixelGet(30, 20).value, 0xFF00FF00u);
    EXPECT_EQ(v.View()->PixelGet(34, 20).value, v.ViewCache()->PixelGet(34, 20).value);
    EXPECT_EQ(v.Dirty().Rect(), NRECT(30, 20, 4, 3));
    // The next overlay elsewhere leaves the first; the cache still has it clean.
    mark.Fill(TBpp32(0u));
    v.DisplayOverlay(0, 30, 20, &mark);
    EXPECT_EQ(v.View()->PixelGet(30, 20).value, v.ViewCache()->PixelGet(30, 20).value);
}

// Fast mode draws a half-size view and stretches it: at the smallest zoom
// step the half view cannot zoom out further, so the canvas shows twice as
// large; without fast mode the update is the ordinary one.
TEST(CMangaViewCursor, FastUpdateAtTheSmallestZoomShowsAQuarterOfTheArea) {
    const auto canvasBox = [](const CImage32& image, TBpp32 outer) {
        NRECT box;
        for (int y = 0; y < image.Height(); ++y)
            for (int x = 0; x < image.Width(); ++x)
                if (image.PixelGet(x, y).value != outer.value) box.Add(NPOS{x, y}.x, y);
        return box;
    };
    Page page(3000, 2000, 400, 300);
    CMangaView& v = page.view;
    v.info->SetZoom(0.001);
    ASSERT_EQ(v.info->zoom, 0.015625);
    v.SetViewCenter();
    v.UpdateView(0);
    const NRECT normal = canvasBox(*v.View(), page.system.outerColor);
    const CImage32 plain = Copy(*v.View());
    v.UpdateViewFast(0);  // fast mode off: the same update
    EXPECT_TRUE(kvtest::SamePixels(*v.View(), plain));
    v.EnableUpdateViewFast(true);
    v.UpdateViewFast(0);
    const NRECT fast = canvasBox(*v.View(), page.system.outerColor);
    EXPECT_EQ(v.info->zoom, 0.015625);
    EXPECT_NEAR(fast.w, 2 * normal.w, 2);
    EXPECT_NEAR(fast.h, 2 * normal.h, 2);
}

// After a fast redraw the vector layers' caches are this view's again: a
// part drawn next shows the vectors where a whole update puts them.
TEST(CMangaViewCursor, PartAfterAFastRedrawShowsTheVectorsInPlace) {
    Page page;
    CMangaLayer* vector = page.Add(LayerTypeVector, 9);
    CMangaVector* box = vector->objects.add(nullptr);
    box->SetParent(&page.doc);
    box->SetRect(40, 40, 100, 80);
    box->prop.color = TBpp32(0xFF00FF00u);
    box->prop.alpha = 255;
    CMangaView& v = page.view;
    v.aux->showAnchor = false;  // a part draws no anchors
    v.info->zoom = 1.0;
    v.SetViewAt(0, 0, 0, 0);
    v.UpdateView(0);
    const CImage32 whole = Copy(*v.View());
    v.EnableUpdateViewFast(true);
    v.UpdateViewFast(0);
    v.UpdateViewPart(0, 30, 30, 130, 100);
    for (int y = 30; y < 130; y += 2)
        for (int x = 30; x < 160; x += 2)
            ASSERT_EQ(v.View()->PixelGet(x, y).value, whole.PixelGet(x, y).value) << x << "," << y;
}

TEST(CMangaViewCursor, SavingShrinksTheImagesAndAfterwardsTheDisplayIsTheSame) {
    for (const bool scrollCache : {false, true}) {
        Page page;
        page.system.viewFlag2 = scrollCache;
        page.system.viewFlag1 = true;
        CMangaView& v = page.view;
        v.ResizeView(200, 150);
        v.info->zoom = 0.5;
        v.SetViewAt(100, 100, 90, 60);
        v.UpdateView(0);
        v.UpdateView(0);
        const CImage32 before = Copy(*v.View());
        const int64_t full = v.Size();
        int w = 0, h = 0;
        v.ArrangeHeapBeforeSave(&w, &h);
        EXPECT_EQ(w, 200);
        EXPECT_EQ(h, 150);
        EXPECT_EQ(v.ViewCache()->Width(), 1);
        EXPECT_EQ(v.ViewMargin()->Width(), 1);
        EXPECT_EQ(v.tmp->Width(), 1);
        EXPECT_EQ(v.shown.Width(), 1);
        EXPECT_LT(v.Size(), full);
        int count = -1;
        v.scrollCache.Size(&count, nullptr);
        EXPECT_EQ(count, 0);
        v.ArrangeHeapAfterSave(w, h);
        v.UpdateView(0);
        EXPECT_TRUE(kvtest::SamePixels(*v.View(), before));
        EXPECT_TRUE(kvtest::SamePixels(*v.ViewCache(), before));
    }
}

// The cursor moves on one thread while another updates parts of the view:
// both write the view's images only under its image lock.
TEST(CMangaViewCursor, CursorMovesWhileAnotherThreadUpdatesParts) {
    Page page;
    CMangaView& v = page.view;
    v.UpdateView(0);
    v.UpdateBrushCursor(30);
    std::thread updater([&v] {
        for (int i = 0; i < 40; ++i) v.UpdateViewPart(0, (i * 37) % 250, (i * 23) % 200, 40, 40);
    });
    for (int i = 0; i < 200; ++i) {
        v.event->SetMousePos(20 + i % 160, 30 + i % 100);
        v.DisplayBrushSize(0, true, false, 0, 0);
    }
    updater.join();
    v.event->SetMousePos(100, 75);
    v.DisplayBrushSize(0, false, false, 0, 0);
    // Outside the cursor the shown copy is the finished view image.
    for (int y = 0; y < 150; y += 3)
        for (int x = 0; x < 200; x += 3)
            if (!NRECT(100 - 16, 75 - 16, 32, 32).Inside(x, y))
                ASSERT_EQ(v.ViewCache()->PixelGet(x, y).value, v.View()->PixelGet(x, y).value) << x << "," << y;
}

}  // namespace
}  // namespace neet
