/*
 * Checks that CAnts turns a tiled 8-bit selection mask into outline edges, each an (x, y,
 * vertical) triple: a vertical edge lies on the left side of pixel (x, y) and a horizontal one on
 * its top side. Masks are built with Select and with flat tiles, traced with GetRegion or
 * GetRegionRect, and read back through Edges. Reference compares every pixel with its left and
 * upper neighbours. OnBorder separates border edges, which the tracer may report twice, from
 * interior edges, which it must report exactly once.
 */
#include "engine/image/selection_outline.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "engine/base/numeric.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"

namespace {

using neet::CAnts;
using neet::TAntsData;
using neet::TBpp8;
using Mask = neet::Tile8;

using Edge = std::tuple<int, int, int>;  // x, y, vertical

// A multiset, not a set, so a side reported twice shows up twice and the tests can count
// duplicates.
std::multiset<Edge> Edges(const CAnts& a) {
    std::multiset<Edge> s;
    for (const TAntsData& e : a.Edges()) s.insert({e.x, e.y, e.vertical});
    return s;
}

// Writes v into every pixel of the w x h rectangle, allocating each tile it touches; the shift
// picks the tile and the mask picks the pixel inside it. A v of 0 clears pixels, which is how the
// hole is made.
void Select(Mask& m, int x0, int y0, int w, int h, uint8_t v = 255) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            m.TileAlloc(x >> neet::kTileShift, y >> neet::kTileShift)
                ->PixelSet(x & neet::kTileMask, y & neet::kTileMask, TBpp8(v));
}

// Every side between a selected and an unselected pixel, outside counting
// as unselected: what the outline must show, each side once.
std::set<Edge> Reference(const Mask& m) {
    auto on = [&](int x, int y) { return m.PixelGet(x, y).value != 0; };
    std::set<Edge> s;
    // Both loops run one past the last row and column, so the right and bottom sides come from
    // comparing the last pixel with the outside. The guards on the next two lines stop a vertical
    // edge below the last row and a horizontal edge past the last column.
    for (int y = 0; y <= m.Height(); ++y) {
        for (int x = 0; x <= m.Width(); ++x) {
            // A lone selected pixel at (5, 7) yields (5, 7, 1) here at x = 5, and (6, 7, 1) at x =
            // 6, where the selected pixel is the left neighbour.
            if (y < m.Height() && on(x, y) != on(x - 1, y)) s.insert({x, y, 1});
            if (x < m.Width() && on(x, y) != on(x, y - 1)) s.insert({x, y, 0});
        }
    }
    return s;
}

bool OnBorder(const Edge& e, int w, int h) {
    const auto [x, y, v] = e;
    // A vertical edge is on the border only at x = 0 or x = w; a horizontal one only at y = 0 or y
    // = h.
    return v ? (x == 0 || x == w) : (y == 0 || y == h);
}

TEST(Ants, EmptyMaskGivesNoEdges) {
    Mask m;
    // The outline takes its width and height from the mask even when nothing is selected.
    m.Resize(300, 200);
    CAnts a;
    a.GetRegion(&m);
    EXPECT_TRUE(a.Edges().empty());
    EXPECT_EQ(a.Width(), 300);
    EXPECT_EQ(a.Height(), 200);
    // A tile holding only zeros is still empty.
    m.TileAlloc(1, 1)->Fill(TBpp8(0));
    a.GetRegion(&m);
    EXPECT_TRUE(a.Edges().empty());
    a.GetRegion(nullptr);
    EXPECT_TRUE(a.Edges().empty());
}

TEST(Ants, SinglePixelHasItsFourSides) {
    Mask m;
    m.Resize(20, 20);
    Select(m, 5, 7, 1, 1);
    CAnts a;
    a.GetRegion(&m);
    // The left and right sides at x = 5 and 6, the top and bottom at y = 7 and 8, one of each.
    const std::multiset<Edge> want = {{5, 7, 1}, {6, 7, 1}, {5, 7, 0}, {5, 8, 0}};
    EXPECT_EQ(Edges(a), want);
}

TEST(Ants, FlatSelectionGivesOnlyBorderEdges) {
    // rightTwice and bottomTwice hold where the size is a whole number of 128-pixel tiles. 256 and
    // 128 are, while 200, 150 and 100 are not.
    struct Case {
        int w, h;
        bool rightTwice, bottomTwice;  // whole tiles end at the border
    } const cases[] = {{200, 150, false, false}, {256, 128, true, true}, {256, 100, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        Mask m;
        m.Resize(c.w, c.h);
        for (int ty = 0; ty < m.Rows(); ++ty)
            for (int tx = 0; tx < m.Cols(); ++tx) {
                m.TileAlloc(tx, ty)->Fill(TBpp8(255));
                // Each tile is filled with 255 and then optimized, and the assertion below shows
                // the first tile is released. The tracer therefore sees only flat tiles with no
                // pixel storage.
                m.OptimizeTile(tx, ty, false);
            }
        ASSERT_EQ(m.Tile(0, 0), nullptr);
        CAnts a;
        a.GetRegion(&m);
        const std::multiset<Edge> got = Edges(a);
        std::map<Edge, int> count;
        for (const Edge& e : got) ++count[e];
        // With the whole image selected, any edge off the border would be a false seam between
        // flat tiles.
        for (const auto& [e, n] : count) ASSERT_TRUE(OnBorder(e, c.w, c.h)) << std::get<0>(e) << "," << std::get<1>(e);
        auto n = [&](int x, int y, int v) { return count[Edge(x, y, v)]; };
        for (int x = 0; x < c.w; ++x) {
            // Top and left border sides are expected twice for every flat selection. Bottom and
            // right sides are expected at least once, and exactly twice only where whole tiles end
            // at the border.
            EXPECT_EQ(n(x, 0, 0), 2) << x;
            EXPECT_GE(n(x, c.h, 0), 1) << x;
            if (c.bottomTwice) {
                EXPECT_EQ(n(x, c.h, 0), 2) << x;
            }
        }
        for (int y = 0; y < c.h; ++y) {
            EXPECT_EQ(n(0, y, 1), 2) << y;
            EXPECT_GE(n(c.w, y, 1), 1) << y;
            if (c.rightTwice) {
                EXPECT_EQ(n(c.w, y, 1), 2) << y;
            }
        }
    }
}

TEST(Ants, TracesAnyMaskLikeTheReference) {
    // Blobs across tile corners and edges, a selection against the right
    // border of a width that is no multiple of 128, flat tiles and noise.
    Mask m;
    m.Resize(300, 270);
    Select(m, 100, 90, 60, 80);
    Select(m, 120, 120, 10, 10, 0);  // a hole
    // A value of 7 counts as selected, since Reference treats any non-zero value as on.
    Select(m, 250, 10, 50, 20, 7);   // up to x = 300
    Select(m, 0, 255, 40, 15);       // down to y = 270
    m.TileAlloc(0, 0)->Fill(TBpp8(0));
    neet::NSrand(9);
    for (int i = 0; i < 400; ++i) Select(m, neet::NRand() % 300, neet::NRand() % 270, 1, 1);
    m.TileAlloc(1, 1);  // allocated, zero
    m.Tile(1, 1)->Fill(TBpp8(0));
    CAnts a;
    a.GetRegion(&m);
    const std::multiset<Edge> got = Edges(a);
    const std::set<Edge> want = Reference(m);
    // Compared as sets first, so duplicates do not matter here. The loop below then requires
    // exactly one copy of each interior edge and leaves border edges free to appear twice.
    EXPECT_EQ(std::set<Edge>(got.begin(), got.end()), want);
    for (const Edge& e : want) {
        if (!OnBorder(e, 300, 270)) {
            EXPECT_EQ(got.count(e), 1u) << std::get<0>(e) << "," << std::get<1>(e);
        }
    }
    // The right side at x = 300 comes from the border pass.
    for (int y = 10; y < 30; ++y) EXPECT_GE(got.count({300, y, 1}), 1u) << y;
}

TEST(Ants, RectangleOutlineWithoutReadingTheMask) {
    Mask m;
    m.Resize(40, 40);
    CAnts a;
    // The rectangle at (10, 20), 3 wide and 2 high, is outlined from its corners alone; the mask
    // only supplies the size.
    a.GetRegionRect(&m, 10, 20, 3, 2);
    // Horizontal edges come first, column by column, top (y = 20) before bottom (y = 22). Vertical
    // edges follow row by row, left (x = 10) before right (x = 13).
    const std::vector<TAntsData> want = {
        {10, 20, 0}, {10, 22, 0}, {11, 20, 0}, {11, 22, 0}, {12, 20, 0}, {12, 22, 0},
        {10, 20, 1}, {13, 20, 1}, {10, 21, 1}, {13, 21, 1},
    };
    EXPECT_EQ(a.Edges(), want);
    EXPECT_EQ(a.Width(), 40);
    // A zero width or a negative height gives no outline.
    a.GetRegionRect(&m, 10, 20, 0, -3);
    EXPECT_TRUE(a.Edges().empty());
}

}  // namespace
