#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "engine/base/thread.h"
#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/view/tile_cache.h"
#include "engine/view/view.h"
#include "engine/view/view_draw.h"
#include "tests/engine/document/compositor_test_support.h"
#include "tests/support/image_test_support.h"

namespace neet {
namespace {

using kvtest::CompositeFixture;

// Restores the fan-out switch however a test ends.
struct MultiThreadGuard {
    bool was = NMultiThread();
    ~MultiThreadGuard() { NSetMultiThread(was); }
};

// The compositor fixture without its vector layer (the tile pipeline never
// shows vectors), its levels built, and two views of one window size: one
// through the tile cache, one through the software pipeline.
struct TwoPipelines : CompositeFixture {
    static constexpr int kW = 200, kH = 150;
    CMangaView tiled{&doc};
    CMangaView plain{&doc};

    TwoPipelines() {
        doc.layers.Item(doc.FindLayerIndexByID(kvtest::kLayerVector))->SetVisible(false);
        for (int i = 0; i < doc.layers.Count(); ++i) doc.layers.Item(i)->OnUpdate();
        system.grid.SetEnabled(false);  // the two pipelines draw their grids apart
        Mode(true);
        tiled.ResizeView(kW, kH);
        Mode(false);
        plain.ResizeView(kW, kH);
    }
    // View mode 2 (tile cache) or mode 0.
    void Mode(bool tileCache) {
        system.viewFlag1 = system.viewFlag2 = !tileCache;
        system.viewFlag3 = tileCache;
    }
    void Place(double zoom, double rot) {
        for (CMangaView* v : {&tiled, &plain}) {
            v->info->zoom = zoom;
            v->info->SetRot(rot);
            v->SetViewAt(170, 120, kW / 2, kH / 2);
        }
    }
    void UpdateTiled() {
        Mode(true);
        tiled.UpdateView(0);
        tiled.Dirty().Clear();
    }
    void UpdatePlain() {
        Mode(false);
        plain.AddDirty();
        plain.UpdateView(0);
        plain.Dirty().Clear();
    }
};

TEST(CMangaViewGPU, SlotsFollowTheWindowSize) {
    struct Case {
        int w, h, slots;
    };
    for (const Case c : {Case{1024, 768, 1008}, Case{1920, 1080, 2304}, Case{128, 128, 64}, Case{100, 50, 16}}) {
        CMangaViewGPU cache(nullptr);
        cache.Resize(c.w, c.h);
        EXPECT_EQ(cache.SlotCount(), c.slots) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(cache.MaxMB(), c.slots * 65536.0 / 1e6);
        EXPECT_DOUBLE_EQ(cache.MB(), 0.0);
    }
    CMangaViewGPU fresh(nullptr);
    EXPECT_EQ(fresh.SlotCount(), 64);
}

// Mode 2 shows the pixels mode 0 shows, whole and after a stroke's part
// update, on one thread and on the workers, and keeps the view cache equal
// to the view image.
TEST(CMangaViewGPU, TheTiledViewEqualsTheSoftwareView) {
    const MultiThreadGuard guard;
    const NRECT stroke(161, 113, 23, 17);  // near the window's centre at every zoom
    for (const bool threaded : {true, false}) {
        for (const double zoom : {0.25, 0.5, 1.0, 1.5, 3.0}) {
            for (const double rot : {0.0, std::numbers::pi / 6}) {
                NSetMultiThread(threaded);
                TwoPipelines p;
                p.Place(zoom, rot);
                const std::string what = std::to_string(zoom) + " " + std::to_string(rot) +
                                         (threaded ? " threaded" : " serial");
                p.UpdateTiled();
                p.UpdatePlain();
                EXPECT_TRUE(kvtest::SamePixels(*p.tiled.View(), *p.plain.View())) << what << " whole";
                EXPECT_TRUE(kvtest::SamePixels(*p.tiled.ViewCache(), *p.tiled.View())) << what << " whole";

                // A second identical update finds every tile.
                p.UpdateTiled();
                EXPECT_EQ(p.tiled.tileCache->hitRate, 100) << what;
                EXPECT_TRUE(kvtest::SamePixels(*p.tiled.View(), *p.plain.View())) << what << " again";

                // A stroke on the group's base layer: the brush dirties the
                // cache at the view's mip scale, then the part is redrawn.
                CMangaLayer* base = p.doc.layers.Item(p.doc.FindLayerIndexByID(kvtest::kLayerGroupBase));
                kvtest::Paint(base->image32, stroke.x, stroke.y, stroke.w, stroke.h, 99);
                base->OnUpdate(stroke.x, stroke.y, stroke.w, stroke.h);
                p.Mode(true);
                p.tiled.tileCache->DirtCache(stroke, p.tiled.info->MipInfo().scale);
                p.tiled.AddDirtyAfterStroke(stroke.x, stroke.y, stroke.w, stroke.h);
                p.tiled.UpdateViewPart(0, stroke);
                p.UpdatePlain();
                EXPECT_TRUE(kvtest::SamePixels(*p.tiled.View(), *p.plain.View())) << what << " after the stroke";
                EXPECT_TRUE(kvtest::SamePixels(*p.tiled.ViewCache(), *p.tiled.View())) << what << " after the stroke";
                EXPECT_LT(p.tiled.tileCache->hitRate, 100) << what;
            }
        }
    }
}

// A cache too small for the window (4 slots for the 9 tiles of the page)
// evicts tiles it drew in the same update; the pixels stay right.
// The tile pipeline draws its own grid over the assembled tiles, from the
// tile origin: at zoom 1 unturned a 50-pixel grid line sits at the window
// column of document x = 150, and nothing of it is cached in the tiles.
TEST(CMangaViewGPU, TheGridIsDrawnOverTheTilesAtTheTileOrigin) {
    TwoPipelines p;
    p.system.grid.SetGridPixel(50, 50);
    p.system.grid.SetEnabled(true);
    p.Place(1.0, 0.0);
    p.UpdateTiled();
    const CImage32 withGrid = *p.tiled.View();
    p.system.grid.SetEnabled(false);
    p.UpdateTiled();
    EXPECT_EQ(p.tiled.tileCache->hitRate, 100);
    const int x = p.tiled.tileOriginX + 150, y = TwoPipelines::kH / 2;
    EXPECT_NE(withGrid.PixelGet(x, y).value, p.tiled.View()->PixelGet(x, y).value);
    EXPECT_EQ(withGrid.PixelGet(x + 7, y).value, p.tiled.View()->PixelGet(x + 7, y).value);
}

TEST(CMangaViewGPU, ACacheSmallerThanTheWindowStillShowsTheSameImage) {
    const MultiThreadGuard guard;
    for (const bool threaded : {true, false}) {
        for (const double rot : {0.0, std::numbers::pi / 6}) {
            NSetMultiThread(threaded);
            TwoPipelines p;
            p.Mode(true);
            p.tiled.ResizeView(600, 400);
            p.tiled.tileCache->slots.resize(4);
            p.tiled.tileCache->slotCount = 4;
            p.Mode(false);
            p.plain.ResizeView(600, 400);
            for (CMangaView* v : {&p.tiled, &p.plain}) {
                v->info->zoom = 1.0;
                v->info->SetRot(rot);
                v->SetViewAt(150, 130, 300, 200);
            }
            p.UpdateTiled();
            ASSERT_GT(p.tiled.tileCache->tiles.size(), 4u);
            p.UpdatePlain();
            EXPECT_TRUE(kvtest::SamePixels(*p.tiled.View(), *p.plain.View())) << threaded << " " << rot;
        }
    }
}

// The view's dirty marks reach the cache while the option is on.
TEST(CMangaViewGPU, TheViewsDirtyMarksReachTheCache) {
    TwoPipelines p;
    p.Place(1.0, 0.0);
    p.UpdateTiled();
    CMangaViewGPU& cache = *p.tiled.tileCache;
    const auto slotOf = [&](int x, int y) -> CMangaViewGPU::Slot* {
        for (CMangaViewGPU::Slot& s : cache.slots)
            if (s.image != nullptr && s.key == NRECT(x, y, 128, 128)) return &s;
        return nullptr;
    };
    ASSERT_NE(slotOf(128, 128), nullptr);
    p.tiled.AddDirty(140, 150, 10, 10);
    EXPECT_EQ(slotOf(128, 128)->dirty, NRECT(12, 22, 10, 10));
    p.tiled.AddDirty(0, 0, 128, 128);
    EXPECT_EQ(slotOf(0, 0), nullptr);
    // After a stroke only the merged and scroll caches are told: the brush
    // dirties the tile cache itself.
    p.tiled.AddDirtyAfterStroke(130, 10, 5, 5);
    EXPECT_TRUE(slotOf(128, 0)->dirty.IsNull());
    p.tiled.AddDirty();
    EXPECT_DOUBLE_EQ(cache.MB(), 0.0);
    // A resize with the option on empties the cache and sizes it to the window.
    p.UpdateTiled();
    p.tiled.ResizeView(1024, 768);
    EXPECT_EQ(cache.SlotCount(), 1008);
    EXPECT_DOUBLE_EQ(cache.MB(), 0.0);
}

TEST(CMangaViewGPU, AtZoomOnePointFiveTilesAreStretchedToTwiceAndReduced) {
    TwoPipelines p;
    p.Place(1.5, 0.0);
    p.UpdateTiled();
    EXPECT_EQ(p.tiled.drawScale, 2.0);
    EXPECT_EQ(p.tiled.restZoom, 0.75);
    const CMangaViewGPU& cache = *p.tiled.tileCache;
    ASSERT_FALSE(cache.destinations.empty());
    for (std::size_t k = 0; k < cache.tiles.size(); ++k) {
        EXPECT_EQ(cache.tiles[k].w, 128);
        EXPECT_EQ(cache.destinations[k].w, 256);
        EXPECT_EQ(cache.destinations[k].h, 256);
    }
    // Neighbouring tiles sit 256 tmp pixels apart.
    ASSERT_GE(cache.destinations.size(), 2u);
    EXPECT_EQ(cache.destinations[1].x - cache.destinations[0].x, 256);
}

// A document and a cache of 16 slots whose tiles are never drawn.
struct SmallCache : CompositeFixture {
    CMangaView view{&doc};
    CMangaViewGPU& cache = *view.tileCache;
    SmallCache() { cache.Resize(0, 0); }
    NRECT Tile(int i) const { return NRECT(i * 128, 0, 128, 128); }
};

TEST(CMangaViewGPU, AFullCacheEvictsTheStalestFirst) {
    SmallCache c;
    ASSERT_EQ(c.cache.SlotCount(), 16);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(c.cache.CandidateCache(i * 128, 0, 1.0), i);
    // Used again while a slot is free: tile 0 becomes the freshest.
    bool upToDate = false;
    ASSERT_NE(c.cache.GetCache(nullptr, 0, 0, 0, 1.0, &upToDate), nullptr);
    EXPECT_TRUE(upToDate);
    EXPECT_EQ(c.cache.CandidateCache(15 * 128, 0, 1.0), 15);
    EXPECT_DOUBLE_EQ(c.cache.MB(), 16 * 65536 / 1e6);
    // Full: a new tile takes the slot of tile 1, the least recently used.
    EXPECT_EQ(c.cache.CandidateCache(16 * 128, 0, 1.0), 1);
    EXPECT_EQ(c.cache.slots[1].key, c.Tile(16));
    EXPECT_EQ(c.cache.slots[0].key, c.Tile(0));
    // Full again: even a cached tile first loses the stalest slot, here its
    // own, and is drawn again.
    EXPECT_EQ(c.cache.CandidateCache(2 * 128, 0, 1.0), 2);
    EXPECT_EQ(c.cache.slots[2].key, c.Tile(2));
    // Tile 5 is cached, but the eviction frees slot 3 before it and the
    // search stops there: it is drawn again into slot 3.
    EXPECT_EQ(c.cache.CandidateCache(5 * 128, 0, 1.0), 3);
    EXPECT_EQ(c.cache.slots[3].key, c.Tile(5));
    EXPECT_EQ(c.cache.slots[5].key, c.Tile(5));
}

TEST(CMangaViewGPU, ATileBehindAFreeSlotIsDrawnAgain) {
    SmallCache c;
    ASSERT_EQ(c.cache.CandidateCache(0, 0, 1.0), 0);
    ASSERT_EQ(c.cache.CandidateCache(128, 0, 1.0), 1);
    c.cache.ClearCache(0, 0, 1.0);
    ASSERT_EQ(c.cache.slots[0].image, nullptr);
    bool upToDate = true;
    ASSERT_NE(c.cache.GetCache(c.view.draw.get(), 128, 0, 0, 1.0, &upToDate), nullptr);
    EXPECT_FALSE(upToDate);
    EXPECT_EQ(c.cache.slots[0].key, c.Tile(1));
    EXPECT_EQ(c.cache.slots[1].key, c.Tile(1));  // the older copy stays until evicted
}

TEST(CMangaViewGPU, DirtFreesWholeTilesAndNotesParts) {
    struct Case {
        const char* what;
        NRECT dirt;
        bool keepsScale1;  // the scale-1 tile at (0, 0) keeps its pixels
        NRECT noted;       // its dirty rectangle
    };
    const Case cases[] = {
        {"whole tile", {0, 0, 128, 128}, false, {}},
        {"larger than the tile", {-5, -5, 300, 140}, false, {}},
        {"a part", {10, 20, 5, 6}, true, {10, 20, 5, 6}},
        {"across two tiles", {120, 100, 20, 10}, true, {120, 100, 8, 10}},
    };
    for (const Case& k : cases) {
        SmallCache c;
        ASSERT_EQ(c.cache.CandidateCache(0, 0, 1.0), 0);
        ASSERT_EQ(c.cache.CandidateCache(0, 0, 0.5), 1);    // 256 document pixels at level 1
        ASSERT_EQ(c.cache.CandidateCache(512, 0, 1.0), 2);  // elsewhere
        c.cache.DirtCache(k.dirt, 1.0);
        EXPECT_EQ(c.cache.slots[0].image != nullptr, k.keepsScale1) << k.what;
        if (k.keepsScale1) {
            EXPECT_EQ(c.cache.slots[0].dirty, k.noted) << k.what;
            EXPECT_EQ(c.cache.CandidateCache(0, 0, 1.0), 0) << k.what;  // to draw again
        }
        EXPECT_EQ(c.cache.slots[1].image, nullptr) << k.what;  // another scale under the dirt
        EXPECT_NE(c.cache.slots[2].image, nullptr) << k.what;
        EXPECT_TRUE(c.cache.slots[2].dirty.IsNull()) << k.what;
    }
}

// A tile dirtied in part and drawn again in part equals the tile drawn whole.
TEST(CMangaViewGPU, APartRedrawEqualsTheWholeTile) {
    struct Case {
        int level;
        double scale;
        NRECT change;
    };
    for (const Case k :
         {Case{0, 1.0, {17, 33, 9, 5}}, Case{1, 0.5, {131, 77, 7, 9}}, Case{2, 0.25, {250, 200, 60, 40}}}) {
        CompositeFixture f;
        for (int i = 0; i < f.doc.layers.Count(); ++i) f.doc.layers.Item(i)->OnUpdate();
        CMangaView view(&f.doc);
        CMangaViewGPU& cache = *view.tileCache;
        const int t = CMangaViewGPU::TileSide(k.scale);
        NRECT tile = k.change;
        tile.Align(t);
        tile.w = tile.h = t;
        ASSERT_NE(cache.GetCache(view.draw.get(), tile.x, tile.y, k.level, k.scale, nullptr), nullptr);

        CMangaLayer* l = f.doc.layers.Item(f.doc.FindLayerIndexByID(kvtest::kLayerGroupBase));
        kvtest::Paint(l->image32, k.change.x, k.change.y, k.change.w, k.change.h, 77);
        l->OnUpdate(k.change.x, k.change.y, k.change.w, k.change.h);
        cache.DirtCache(k.change, k.scale);
        const int index = cache.CandidateCache(tile.x, tile.y, k.scale);
        ASSERT_GE(index, 0);
        ASSERT_FALSE(cache.slots[static_cast<std::size_t>(index)].dirty.IsNull());
        cache.RasterCacheMT(view.draw.get(), index, tile.x, tile.y, k.level, k.scale, 3);
        EXPECT_TRUE(cache.slots[static_cast<std::size_t>(index)].dirty.IsNull());

        CMangaViewGPU whole(&view);
        CImage32* fresh = whole.GetCache(view.draw.get(), tile.x, tile.y, k.level, k.scale, nullptr);
        ASSERT_NE(fresh, nullptr);
        EXPECT_TRUE(kvtest::SamePixels(*cache.slots[static_cast<std::size_t>(index)].image, *fresh)) << k.scale;
    }
}

}  // namespace
}  // namespace neet
