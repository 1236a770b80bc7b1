// The merged-image cache: the dirty rectangle, built bits, the tiles it
// builds and the ones it leaves empty.
#include "engine/document/merged_cache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/document/engine.h"
#include "tests/engine/document/compositor_test_support.h"

namespace neet {
namespace {

// 300 × 200: tiles (0, 0) and (1, 0) are painted, the other four stay
// transparent.
struct Cached : kvtest::CompositeDoc {
    Cached() : CompositeDoc(300, 200) {
        kvtest::Paint(Add(LayerType32Bpp, 1)->image32, 0, 0, 140, 100, 3);
        m = doc.merged.get();
    }
    std::vector<bool> Bits() const { return m->built; }
    CMangaEngineMerged* m;
};

TEST(MergedCache, TheDirtyRectangleGrowsWhetherOrNotTheCacheIsEnabled) {
    Cached c;
    c.m->AddDirty(10, 10, 5, 5);
    c.m->AddDirty(200, 300, 1, 1);
    EXPECT_EQ(*c.m->DirtyRect(), NRECT(10, 10, 191, 291));
    c.m->AddDirty();
    EXPECT_EQ(*c.m->DirtyRect(), NRECT(0, 0, 300, 301));
    const NRECT r(-5, 0, 1, 1);
    c.m->AddDirty(&r, false);
    EXPECT_EQ(c.m->DirtyRect()->x, -5);

    EXPECT_FALSE(c.m->MergedReady());
    int percent = -1;
    EXPECT_TRUE(c.m->BuildMerged(&percent));
    EXPECT_EQ(percent, 100);
    c.m->BuildMergedAll();
    EXPECT_EQ(c.m->mergedImage.AllocatedTileCount(), 0);
}

TEST(MergedCache, BuildingTileByTileReportsProgressUntilReady) {
    Cached c;
    c.m->enabled = true;
    std::vector<int> reports;
    int percent = -1;
    while (!c.m->BuildMerged(&percent)) reports.push_back(percent);
    EXPECT_EQ(reports, (std::vector<int>{0, 16, 33, 50, 66, 83}));
    EXPECT_EQ(percent, 100);
    EXPECT_TRUE(c.m->MergedReady());

    // Only the tile under the rectangle needs building again.
    c.m->AddDirty(130, 10, 1, 1);
    EXPECT_EQ(c.Bits(), (std::vector<bool>{true, false, true, true, true, true}));
    EXPECT_FALSE(c.m->MergedReady());
    c.m->UpdateMerged(NRECT(0, 130, 300, 50));
    EXPECT_EQ(c.Bits(), (std::vector<bool>{true, false, true, false, false, false}));
    c.m->enabled = false;
    c.m->UpdateMerged(NRECT(0, 0, 10, 10));  // no tiles are kept while off
    EXPECT_TRUE(c.Bits()[0]);
    c.m->UpdateMerged();
    EXPECT_EQ(c.Bits(), std::vector<bool>(6, false));
}

TEST(MergedCache, DrawnTilesCarryTheCompositeInAFrameAndEmptyOnesStayFlat) {
    Cached c;
    c.m->enabled = true;
    c.m->synchronous = true;
    c.m->AddDirty();  // builds everything at once
    EXPECT_TRUE(c.m->MergedReady());
    const Tile32& img = c.m->mergedImage;
    EXPECT_NE(img.Tile(0, 0), nullptr);
    EXPECT_NE(img.Tile(1, 0), nullptr);
    for (auto [col, row] : {std::pair{2, 0}, std::pair{0, 1}, std::pair{1, 1}, std::pair{2, 1}}) {
        EXPECT_EQ(img.Tile(col, row), nullptr) << col << "," << row;
        EXPECT_EQ(img.TileColor(col, row).value, 0u);
    }

    // The composite the cache asks for: transparent background, drafts in.
    CRasterizeOption option;
    option.bgColor = TBpp32(0);
    option.includeDraft = true;
    const kvtest::CompositeReference reference(c.doc, option);
    for (int y = 1; y < 100; y += 7)
        for (int x = 1; x < 127; x += 5)
            ASSERT_EQ(img.PixelGet(x, y).value, reference.Pixel(x, y).value) << x << "," << y;
    // The frame: dark green half laid over the composite on every edge.
    const auto toGreen = [](TBpp32 p) { return std::abs(p.r - 0) + std::abs(p.g - 128) + std::abs(p.b - 0); };
    for (auto [x, y] : {std::pair{0, 40}, std::pair{127, 41}, std::pair{40, 0}, std::pair{41, 127}}) {
        const TBpp32 p = img.PixelGet(x, y), under = reference.Pixel(x, y);
        EXPECT_NE(p.value, under.value) << x << "," << y;
        if (under.a != 0) {
            EXPECT_LT(toGreen(p), toGreen(under)) << x << "," << y;
        }
    }
    EXPECT_NE(c.m->mipmap.Level(1)->PixelGet(20, 20).value, 0u);
    EXPECT_GT(c.m->Size(), 0);

    // A dirty area rebuilds at once; one without its rebuild waits.
    c.m->AddDirty(0, 0, 1, 1, false);
    EXPECT_FALSE(c.m->MergedReady());
    c.m->AddDirty(0, 0, 1, 1);
    EXPECT_TRUE(c.m->MergedReady());
}

}  // namespace
}  // namespace neet
