#include <gtest/gtest.h>

#include <string>

#include "engine/base/thread.h"
#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/document/vector_object.h"
#include "engine/view/view.h"
#include "tests/engine/document/compositor_test_support.h"
#include "tests/support/image_test_support.h"

namespace neet {
namespace {

using kvtest::CompositeDoc;

// Restores the process-wide threading switch.
struct Threads {
    bool saved = NMultiThread();
    explicit Threads(bool on) { NSetMultiThread(on); }
    ~Threads() { NSetMultiThread(saved); }
};

// A 300 × 260 page of two painted layers, one half transparent, in a view
// with the scroll-cache option on.
struct Page : CompositeDoc {
    CMangaView view{&doc};

    Page() : CompositeDoc(300, 260) {
        system.viewFlag2 = true;
        doc.checkerBG = true;
        CMangaLayer* a = Add(LayerType32Bpp, 1);
        kvtest::Paint(a->image32, 0, 0, 300, 260, 3);
        a->OnUpdate();
        CMangaLayer* b = Add(LayerType32Bpp, 2);
        kvtest::Paint(b->image32, 40, 30, 200, 170, 9);
        b->SetAlpha(128);
        b->OnUpdate();
        view.ResizeView(200, 150);
    }
    // The mip level and scale of a zoom.
    CViewMipInfo Zoom(double z) {
        view.info->zoom = z;
        return view.info->MipInfo();
    }
    // The part p at mip scale s drawn by the layer drawing directly.
    CImage32 Direct(const NRECT& p, const CViewMipInfo& m) {
        view.shown.Resize(TruncSat(p.w * m.scale), TruncSat(p.h * m.scale));
        view.UVDrawShownNS(p, m.level, m.scale, true, false, kViewStateDefault);
        CImage32 out;
        out.Copy(&view.shown);
        return out;
    }
    CImage32 Cached(const NRECT& p, const CViewMipInfo& m) {
        view.shown.Resize(TruncSat(p.w * m.scale), TruncSat(p.h * m.scale));
        view.shown.Fill(TBpp32(0xFF123456u));
        view.UVDrawShownSC(p, m.level, m.scale, true, false, kViewStateHandDrag);
        CImage32 out;
        out.Copy(&view.shown);
        return out;
    }
};

// Every part, drawn tile by tile, equals the direct drawing; the second
// pass over the same parts is served wholly from the cache.
TEST(CMangaViewSC, FillsGiveTheDirectDrawingAndHitOnTheSecondPass) {
    struct Row {
        double zoom;
        NRECT part;
    };
    const Row rows[] = {
        {0.3, NRECT(0, 0, 300, 260)}, {0.5, NRECT(0, 0, 300, 260)},  {1.0, NRECT(0, 0, 300, 260)},
        {2.0, NRECT(0, 0, 300, 260)}, {1.0, NRECT(37, 51, 120, 90)}, {2.0, NRECT(257, 3, 43, 200)},
        {0.5, NRECT(2, 4, 100, 64)},  {0.3, NRECT(4, 8, 200, 100)},
    };
    for (const bool threaded : {false, true}) {
        const Threads threads(threaded);
        for (const Row& row : rows) {
            SCOPED_TRACE(std::to_string(row.zoom) + (threaded ? " threaded" : " serial") + " at " +
                         std::to_string(row.part.x));
            Page page;
            const CViewMipInfo m = page.Zoom(row.zoom);
            const CImage32 direct = page.Direct(row.part, m);
            EXPECT_TRUE(kvtest::SamePixels(page.Cached(row.part, m), direct));
            EXPECT_LT(page.view.scrollCache.hitRate, 100);
            EXPECT_TRUE(kvtest::SamePixels(page.Cached(row.part, m), direct));
            EXPECT_EQ(page.view.scrollCache.hitRate, 100);
        }
    }
}

// A whole update of a document without vectors takes the cache's route and
// shows what the direct route shows.
TEST(CMangaViewSC, WholeUpdateShowsTheSameImageThroughTheCache) {
    for (const double zoom : {0.3, 0.5, 1.0, 2.0}) {
        SCOPED_TRACE(zoom);
        Page page;
        page.view.info->zoom = zoom;
        page.view.SetViewAt(150, 130, 100, 75);
        page.system.viewFlag2 = false;
        page.view.UpdateView(0);
        CImage32 direct;
        direct.Copy(page.view.View());
        page.system.viewFlag2 = true;
        page.view.UpdateView(0);
        EXPECT_TRUE(kvtest::SamePixels(*page.view.View(), direct));
        page.view.UpdateView(0);
        EXPECT_EQ(page.view.scrollCache.hitRate, 100);
        EXPECT_TRUE(kvtest::SamePixels(*page.view.View(), direct));
    }
}

// A document with a visible vector object is drawn directly at rest, with
// its vectors; a pan draws it from the cache, without them.
TEST(CMangaViewSC, VectorsAreDrawnAtRestAndLeftOutOfPans) {
    Page page;
    CMangaLayer* vector = page.Add(LayerTypeVector, 9);
    CMangaVector* box = vector->objects.add(nullptr);
    box->SetParent(&page.doc);
    box->SetRect(40, 40, 100, 80);
    box->prop.color = TBpp32(0xFF00FF00u);
    box->prop.alpha = 255;
    ASSERT_GT(page.doc.VisibleVectorObjectNum(), 0);
    page.view.SetViewAt(0, 0, 0, 0);
    page.view.scrollCache.hitRate = -1;
    page.view.UpdateView(0);
    EXPECT_EQ(page.view.scrollCache.hitRate, -1);  // not through the cache
    const TBpp32 atRest = page.view.View()->PixelGet(90, 80);
    page.view.UpdateView(0, kViewStateHandDrag);
    EXPECT_GE(page.view.scrollCache.hitRate, 0);
    const TBpp32 panned = page.view.View()->PixelGet(90, 80);
    vector->SetVisible(false);
    page.view.UpdateView(0);
    const TBpp32 without = page.view.View()->PixelGet(90, 80);
    EXPECT_NE(atRest.value, without.value);
    EXPECT_EQ(panned.value, without.value);
}

// Where the first tile starts and where it lands in the shown image.
TEST(CMangaViewSC, FirstTileStartsOnTheGridLeftOfThePart) {
    struct Row {
        double scale;
        int level;
        int tileX;
        int shownX;
    };
    for (const Row row : {Row{1.0, 0, 256, -44}, Row{0.5, 1, 0, -150}}) {
        SCOPED_TRACE(row.scale);
        Page page;
        const Threads threads(true);
        page.view.shown.Resize(1, 1);
        page.view.UVDrawShownSC(NRECT(300, 0, 1, 1), row.level, row.scale, false, true, kViewStateHandDrag);
        ASSERT_FALSE(page.view.scrollCache.fillList.empty());
        const TScrollCacheStack& first = page.view.scrollCache.fillList.front();
        EXPECT_EQ(first.rect.x, row.tileX);
        EXPECT_EQ(first.rect.w, TruncSat(256 / row.scale));
        EXPECT_EQ(TruncSat(-(300 - first.rect.x) * row.scale), row.shownX);
    }
}

// Without entries (the option switched on after the last resize) every tile
// is drawn into a temporary image, with the right pixels.
TEST(CMangaViewSC, WithoutEntriesEveryTileIsTemporary) {
    for (const bool threaded : {false, true}) {
        const Threads threads(threaded);
        Page page;
        page.view.scrollCache.InitScrollCache(0);
        const CViewMipInfo m = page.Zoom(1.0);
        const NRECT part(10, 20, 280, 200);
        const CImage32 direct = page.Direct(part, m);
        EXPECT_TRUE(kvtest::SamePixels(page.Cached(part, m), direct));
        EXPECT_EQ(page.view.scrollCache.hitRate, 0);
        int count = 0, capacity = -1;
        EXPECT_EQ(page.view.scrollCache.Size(&count, &capacity), 0);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(capacity, 0);
    }
}

// Past a full cache the serial fill takes the least recently used entry;
// the threaded one keeps every entry and draws temporaries.
TEST(CMangaViewSC, FullCacheEvictsSeriallyAndDrawsTemporariesThreaded) {
    const NRECT a(0, 0, 256, 256), b(256, 0, 256, 256), c(0, 256, 256, 256);
    {
        CMangaViewSC sc;
        sc.InitScrollCache(2);
        bool hit = true;
        TScrollCache* ea = sc.GetScrollCache(a, 0, 1.0, &hit, false, 0, 0);
        EXPECT_FALSE(hit);
        TScrollCache* eb = sc.GetScrollCache(b, 0, 1.0, &hit, false, 1, 0);
        EXPECT_EQ(sc.GetScrollCache(a, 0, 1.0, &hit, false, 0, 0), ea);  // a used last
        EXPECT_TRUE(hit);
        EXPECT_EQ(sc.GetScrollCache(c, 0, 1.0, &hit, false, 0, 1), eb);  // b evicted
        EXPECT_FALSE(hit);
        EXPECT_EQ(eb->y, 256);
        sc.GetScrollCache(a, 0, 0.5, &hit, false, 0, 0);  // another scale misses
        EXPECT_FALSE(hit);
    }
    {
        CMangaViewSC sc;
        sc.InitScrollCache(2);
        bool hit = true;
        sc.GetScrollCache(a, 0, 1.0, &hit, true, 0, 0);
        sc.GetScrollCache(b, 0, 1.0, &hit, true, 1, 0);
        EXPECT_EQ(sc.GetScrollCache(c, 0, 1.0, &hit, true, 0, 1), nullptr);
        ASSERT_EQ(sc.fillList.size(), 3u);
        EXPECT_TRUE(sc.fillList[2].temporary);
        EXPECT_EQ(sc.fillList[2].entry, nullptr);
        EXPECT_NE(sc.GetScrollCache(a, 0, 1.0, &hit, true, 0, 0), nullptr);
        EXPECT_TRUE(hit);
    }
    // Pixels stay right with two entries for many tiles.
    for (const bool threaded : {false, true}) {
        const Threads threads(threaded);
        Page page;
        page.view.scrollCache.InitScrollCache(2);
        const CViewMipInfo m = page.Zoom(2.0);
        const NRECT part(0, 0, 300, 260);
        const CImage32 direct = page.Direct(part, m);
        EXPECT_TRUE(kvtest::SamePixels(page.Cached(part, m), direct));
        EXPECT_TRUE(kvtest::SamePixels(page.Cached(part, m), direct));
        int count = 0, capacity = 0;
        EXPECT_EQ(page.view.scrollCache.Size(&count, &capacity), 2 * 256 * 256 * 4);
        EXPECT_EQ(count, 2);
        EXPECT_EQ(capacity, 2);
    }
}

// A changed rectangle drops the entries whose tiles it touches, no others.
TEST(CMangaViewSC, ChangedRectangleDropsOnlyTouchingTiles) {
    struct Row {
        NRECT changed;
        bool keepA, keepB, keepHalf;  // tiles (0,0) and (256,0) at scale 1, (0,0) at 0.5
    };
    const Row rows[] = {
        {NRECT(10, 10, 5, 5), false, true, false}, {NRECT(255, 0, 1, 1), false, true, false},
        {NRECT(256, 0, 1, 1), true, false, false}, {NRECT(600, 0, 10, 10), true, true, true},
        {NRECT(520, 0, 10, 10), true, true, true}, {NRECT(500, 500, 10, 10), true, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.changed.x);
        CMangaViewSC sc;
        sc.InitScrollCache(4);
        bool hit = false;
        TScrollCache* a = sc.GetScrollCache(NRECT(0, 0, 256, 256), 0, 1.0, &hit, false, 0, 0);
        TScrollCache* b = sc.GetScrollCache(NRECT(256, 0, 256, 256), 0, 1.0, &hit, false, 1, 0);
        TScrollCache* half = sc.GetScrollCache(NRECT(0, 0, 512, 512), 1, 0.5, &hit, false, 0, 0);
        sc.ClearScrollCache(row.changed.x, row.changed.y, row.changed.w, row.changed.h);
        EXPECT_EQ(a->image != nullptr, row.keepA);
        EXPECT_EQ(b->image != nullptr, row.keepB);
        EXPECT_EQ(half->image != nullptr, row.keepHalf);
    }
}

// The clock and stamps are 64-bit: least recent use still decides past 2^31.
TEST(CMangaViewSC, LeastRecentUseHoldsPastTheThirtyOneBitClock) {
    CMangaViewSC sc;
    sc.InitScrollCache(2);
    bool hit = false;
    TScrollCache* a = sc.GetScrollCache(NRECT(0, 0, 256, 256), 0, 1.0, &hit, false, 0, 0);
    sc.clock = int64_t{1} << 31;
    TScrollCache* b = sc.GetScrollCache(NRECT(256, 0, 256, 256), 0, 1.0, &hit, false, 1, 0);
    EXPECT_GT(b->stamp, a->stamp);
    EXPECT_EQ(sc.GetScrollCache(NRECT(512, 0, 256, 256), 0, 1.0, &hit, false, 2, 0), a);
    sc.InitScrollCache(2);
    EXPECT_EQ(sc.clock, 0);
    EXPECT_EQ(a->image, nullptr);
}

}  // namespace
}  // namespace neet
