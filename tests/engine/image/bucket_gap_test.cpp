// The gap-closing flood and the barrier images of layer pixels.
#include "engine/image/bucket_gap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/thread.h"
#include "engine/image/bucket_fill.h"
#include "engine/image/image_tile.h"

namespace {

using namespace neet;

const int kW = 300, kH = 200;

void Line(Tile8& b, int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) b.TileAlloc(x >> 7, y >> 7)->PixelSetNC(x & 127, y & 127, TBpp8(255));
}
void Clear(Tile8& b, int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) b.TileAlloc(x >> 7, y >> 7)->PixelSetNC(x & 127, y & 127, TBpp8(0));
}

// A 1-pixel outline (40..259 × 30..169) with an opening of `opening` pixels
// in its top side from x = 140.
void Outline(Tile8& b, int opening) {
    b.Resize(kW, kH);
    Line(b, 40, 30, 259, 30);
    Line(b, 40, 169, 259, 169);
    Line(b, 40, 30, 40, 169);
    Line(b, 259, 30, 259, 169);
    if (opening > 0) Clear(b, 140, 30, 140 + opening - 1, 30);
}

std::string Diff(const Tile8& got, const std::function<int(int, int)>& want) {
    for (int y = 0; y < got.Height(); ++y)
        for (int x = 0; x < got.Width(); ++x)
            if (got.PixelGet(x, y).value != want(x, y))
                return "at (" + std::to_string(x) + ", " + std::to_string(y) + ") got " +
                       std::to_string(got.PixelGet(x, y).value) + " want " + std::to_string(want(x, y));
    return "";
}

// An opening up to 2g wide is bridged: the fill covers the interior and
// exactly the opening's pixels on the line's row. One pixel wider leaks.
TEST(Leak1, BridgesOpeningsUpToTwiceTheGap) {
    for (int g : {2, 4, 8, 12, 15}) {
        for (int opening : {1, 2 * g, 2 * g + 1}) {
            Tile8 barrier, result;
            Outline(barrier, opening);
            result.Resize(kW, kH);
            ASSERT_TRUE(Leak1(150, 100, nullptr, &barrier, &result, g)) << g;
            EXPECT_TRUE(barrier.AllocatedRect().IsNull()) << "the barrier is emptied";
            const std::string what = "g " + std::to_string(g) + " opening " + std::to_string(opening);
            if (opening <= 2 * g) {
                EXPECT_EQ(Diff(result,
                               [&](int x, int y) {
                                   const bool inside = x > 40 && x < 259 && y > 30 && y < 169;
                                   const bool gap = y == 30 && x >= 140 && x < 140 + opening;
                                   return inside || gap ? 255 : 0;
                               }),
                          "")
                    << what;
            } else {
                EXPECT_EQ(result.PixelGet(5, 5).value, 255) << what;
                EXPECT_EQ(result.PixelGet(40, 100).value, 0) << what << ": lines stay unfilled";
            }
        }
    }
}

// Without openings the gap-closing fill equals the plain flood, up to the
// lines (no halo), around obstacles and into dead-end corridors.
TEST(Leak1, ClosedOutlineEqualsThePlainFill) {
    for (int g : {2, 4, 8}) {
        Tile8 barrier, plainMask, result;
        Outline(barrier, 0);
        Line(barrier, 100, 80, 104, 84);   // a small block
        Line(barrier, 60, 120, 200, 120);  // a thin wall
        Line(barrier, 200, 31, 200, 100);  // a corridor 3 wide
        Line(barrier, 204, 31, 204, 100);
        Line(barrier, 230, 60, 230, 168);  // a corridor 6 wide
        Line(barrier, 237, 60, 237, 168);
        Line(barrier, 127, 127, 130, 130);  // across a tile corner
        Tile8 copy;
        copy.Copy(barrier);
        plainMask.Resize(kW, kH);
        ASSERT_TRUE(FillBucket(&copy, &plainMask, 150, 100, TBpp8(255), 0, nullptr));
        result.Resize(kW, kH);
        ASSERT_TRUE(Leak1(150, 100, nullptr, &barrier, &result, g));
        EXPECT_EQ(Diff(result, [&](int x, int y) { return plainMask.PixelGet(x, y).value; }), "") << "g " << g;
    }
}

TEST(Leak1, Refusals) {
    struct Row {
        const char* name;
        int x, y, g;
    };
    const Row rows[] = {
        {"gap 0", 150, 100, 0}, {"gap -1", 150, 100, -1}, {"start outside", 300, 100, 2}, {"start above", 10, -1, 2}};
    for (const Row& r : rows) {
        Tile8 barrier, result;
        Outline(barrier, 3);
        result.Resize(kW, kH);
        EXPECT_FALSE(Leak1(r.x, r.y, nullptr, &barrier, &result, r.g)) << r.name;
        EXPECT_TRUE(result.AllocatedRect().IsNull()) << r.name;
        EXPECT_TRUE(barrier.AllocatedRect().IsNull()) << r.name;
    }
}

TEST(Leak1, ConfinedToTheRectangle) {
    Tile8 barrier, result;
    Outline(barrier, 4);
    result.Resize(kW, kH);
    const NRECT rect(100, 50, 60, 40);
    ASSERT_TRUE(Leak1(120, 60, &rect, &barrier, &result, 2));
    EXPECT_EQ(result.AllocatedRectDetail(), rect);
}

TEST(Leak1, ThreadedEqualsSingleThread) {
    const bool was = NMultiThread();
    Tile8 results[2];
    for (int i = 0; i < 2; ++i) {
        NSetMultiThread(i == 0);
        Tile8 barrier;
        Outline(barrier, 7);
        Line(barrier, 90, 90, 92, 150);
        Clear(barrier, 259, 100, 259, 105);
        results[i].Resize(kW, kH);
        ASSERT_TRUE(Leak1(150, 100, nullptr, &barrier, &results[i], 4));
    }
    NSetMultiThread(was);
    EXPECT_EQ(Diff(results[0], [&](int x, int y) { return results[1].PixelGet(x, y).value; }), "");
}

// Barrier images of each pixel type: pixel tiles by the pixel test, flat
// tiles by their value (within the tolerance passes, as a tile with pixels of
// that colour would), positions beyond the source by its empty value.
TEST(LayerDif, EachDepth) {
    TBpp32 red, nearRed, blue;
    red.value = 0xFFC00000u;
    nearRed.value = 0xFFC20200u;
    blue.value = 0xFF0000C0u;
    Tile32 s32;
    s32.Resize(kW, kH);
    s32.SetTileColor(1, 0, nearRed);
    s32.SetTileColor(2, 0, blue);
    for (int x = 0; x < 128; ++x)
        for (int y = 0; y < 128; ++y) s32.TileAlloc(0, 0)->PixelSetNC(x, y, x < 64 ? red : blue);
    Tile8 s8;
    s8.Resize(kW, kH);
    s8.SetTileColor(1, 0, TBpp8(101));
    s8.SetTileColor(2, 0, TBpp8(110));
    for (int x = 0; x < 128; ++x)
        for (int y = 0; y < 128; ++y) s8.TileAlloc(0, 0)->PixelSetNC(x, y, TBpp8(x < 64 ? 100 : 0));
    Tile1 s1;
    s1.Resize(kW, kH);
    s1.SetTileColor(2, 0, TBpp1(1));
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 128; ++y) s1.TileAlloc(0, 0)->PixelSetNC(x, y, TBpp1(1));
    s1.SetTileColor(1, 0, TBpp1(1));

    struct Row {
        const char* name;
        std::function<void(Tile8*)> build;
        int at64, at130, at260, belowLeft;
    };
    const Row rows[] = {
        {"32-bit", [&](Tile8* b) { LayerDif32(&s32, b, 10, 10, 2); }, 255, 0, 255, 255},
        {"32-bit exact", [&](Tile8* b) { LayerDif32(&s32, b, 10, 10, 1); }, 255, 255, 255, 255},
        {"8-bit", [&](Tile8* b) { LayerDif8(&s8, b, 10, 10, 1); }, 255, 0, 255, 255},
        {"1-bit", [&](Tile8* b) { LayerDif1(&s1, b, 10, 10); }, 255, 0, 0, 255},
    };
    for (const Row& r : rows) {
        Tile8 barrier;
        barrier.Resize(kW + 128, kH);  // wider than the source
        r.build(&barrier);
        EXPECT_EQ(barrier.PixelGet(10, 10).value, 0) << r.name;
        EXPECT_EQ(barrier.PixelGet(64, 10).value, r.at64) << r.name;
        EXPECT_EQ(barrier.PixelGet(130, 10).value, r.at130) << r.name;
        EXPECT_EQ(barrier.PixelGet(260, 10).value, r.at260) << r.name;
        EXPECT_EQ(barrier.PixelGet(10, 150).value, r.belowLeft) << r.name << ": empty tiles break from a colour";
        EXPECT_EQ(barrier.PixelGet(400, 10).value, r.belowLeft) << r.name << ": beyond the source";
    }
}

}  // namespace

namespace {

using namespace neet;

// Expand grows or shrinks the region; shrinking eats from the image border
// too, and a region narrower than twice the shrink vanishes.
TEST(ExpandFillMask, ExpandAndShrink) {
    struct Row {
        const char* name;
        NRECT region;
        int e;
        NRECT want;  // null: nothing left
    };
    const Row rows[] = {
        {"grow 3", NRECT(100, 50, 40, 30), 3, NRECT(97, 47, 46, 36)},
        {"nothing", NRECT(100, 50, 40, 30), 0, NRECT(100, 50, 40, 30)},
        {"shrink 3", NRECT(100, 50, 40, 30), -3, NRECT(103, 53, 34, 24)},
        {"shrink 3 on the canvas edge", NRECT(0, 0, 40, 30), -3, NRECT(3, 3, 34, 24)},
        {"shrink 32 of a 64-wide region", NRECT(100, 20, 64, 150), -32, NRECT()},
        {"shrink 32 of a 65-wide region", NRECT(100, 20, 65, 150), -32, NRECT(132, 52, 1, 86)},
    };
    for (const Row& r : rows) {
        Tile8 mask;
        mask.Resize(kW, kH);
        Line(mask, r.region.x, r.region.y, r.region.Right() - 1, r.region.Bottom() - 1);
        ExpandFillMask(&mask, r.e, false);
        EXPECT_EQ(mask.AllocatedRectDetail(), r.want) << r.name;
        if (!r.want.IsNull()) EXPECT_EQ(mask.PixelGet(r.want.x, r.want.y).value, 255) << r.name;
    }
}

// With anti-aliasing the stair steps get their ramps and the filled pixels
// stay full.
TEST(ExpandFillMask, AntiAliasing) {
    Tile8 mask;
    mask.Resize(kW, kH);
    Line(mask, 3, 2, 7, 2);
    ExpandFillMask(&mask, 0, true);
    const int row1[] = {72, 144, 183, 111, 37};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(mask.PixelGet(3 + i, 1).value, row1[i]) << i;
        EXPECT_EQ(mask.PixelGet(3 + i, 2).value, 255) << i;
    }
}

}  // namespace
