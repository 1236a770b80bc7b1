// Ramps along the stair steps of a fill mask's edges.
#include "engine/image/fill_aa.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/image/image_tile.h"

namespace {

using namespace neet;

// Tiles are 128 pixels on a side, so x >> 7 picks the tile column and x & 127 the pixel inside it
// (x = 130 gives tile 1, pixel 2); the tile is allocated on first write.
void Set(Tile8& m, int x, int y, int v) { m.TileAlloc(x >> 7, y >> 7)->PixelSetNC(x & 127, y & 127, TBpp8(v)); }

// A mask from rows of text: '#' 255, '.' 0.
void FromRows(Tile8& m, const std::vector<std::string>& rows) {
    // The width comes from the first row, so rows must be non-empty and all of the same length.
    m.Resize(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    // Only '#' is written; every other character leaves the pixel as the resized mask holds it,
    // which the tests read as 0.
    for (int y = 0; y < static_cast<int>(rows.size()); ++y)
        for (int x = 0; x < static_cast<int>(rows[y].size()); ++x)
            if (rows[y][x] == '#') Set(m, x, y, 255);
}

// One pixel of the mask and the value it must hold after filtering.
struct Expect {
    int x, y, value;
};

// The rectangle is the whole mask, not the tile-aligned allocated one, so edges on tile borders
// still get ramps.
void SoftenWhole(Tile8& m) {
    const NRECT whole(0, 0, m.Width(), m.Height());
    EXPECT_TRUE(FilterAA(&m, &whole));
}

// The wanted pixels are samples; pixels not listed are not checked. In the one-pixel case, each of
// the four side neighbours gets 85 and the diagonals stay 0.
TEST(FilterAA, RampsOfTheExamples) {
    struct Row {
        const char* name;
        std::vector<std::string> mask;
        std::vector<Expect> want;
    };
    // In the slope 1/3 staircase, each run of three pixels above a step gets 51, 102 and 187, and
    // the pattern repeats one row up and three columns right.
    const std::vector<Row> rows = {
        {"one pixel",
         {".....", ".....", "..#..", ".....", "....."},
         {{2, 1, 85}, {2, 3, 85}, {1, 2, 85}, {3, 2, 85}, {1, 1, 0}, {3, 3, 0}, {1, 3, 0}, {3, 1, 0}, {2, 2, 255}}},
        {"bar of five",
         {"............", "............", "...#####....", "............", "............"},
         {{3, 1, 72},
          {4, 1, 144},
          {5, 1, 183},
          {6, 1, 111},
          {7, 1, 37},
          {3, 3, 72},
          {4, 3, 144},
          {5, 3, 183},
          {6, 3, 111},
          {7, 3, 37},
          {2, 2, 85},
          {8, 2, 85},
          {2, 1, 0},
          {8, 3, 0}}},
        {"bump at the right edge, rising ramp, column",
         {"................", "..........######", "....############", "....############", "....############"},
         {{10, 0, 62},
          {11, 0, 126},
          {12, 0, 190},
          {13, 0, 193},
          {14, 0, 129},
          {15, 0, 65},
          {4, 1, 31},
          {5, 1, 63},
          {6, 1, 95},
          {7, 1, 127},
          {8, 1, 159},
          {9, 1, 212},
          {3, 2, 102},
          {3, 3, 153},
          {3, 4, 51}}},
        {"staircase of slope 1/3",
         {".........###", "......######", "...#########", "############"},
         {{0, 2, 51},
          {1, 2, 102},
          {2, 2, 187},
          {3, 1, 51},
          {4, 1, 102},
          {5, 1, 187},
          {6, 0, 51},
          {7, 0, 102},
          {8, 0, 187}}},
    };
    // Each row filters a fresh mask, so no case sees another's ramps.
    for (const Row& r : rows) {
        Tile8 m;
        FromRows(m, r.mask);
        SoftenWhole(m);
        for (const Expect& e : r.want)
            EXPECT_EQ(m.PixelGet(e.x, e.y).value, e.value) << r.name << " at " << e.x << ", " << e.y;
    }
}

// A run of length 1 gives 85 for kinds 0 and 1 and 170 (twice 85) for kinds 2 and 3.
TEST(FilterAA, RunOfOnePixelByKind) {
    const int want[4] = {85, 85, 170, 170};
    for (int kind = 0; kind < 4; ++kind) {
        Tile8 work;
        work.Resize(10, 10);
        int x = 4;
        // x is passed by reference and comes back past the run: 4 plus length 1 gives 5. The Y
        // form below does the same with y.
        CFilterAA<Tile8>::FilterAAInterpolateX(work, kind, x, 3, 1);
        EXPECT_EQ(x, 5);
        EXPECT_EQ(work.PixelGet(4, 3).value, want[kind]) << kind;
        int y = 2;
        CFilterAA<Tile8>::FilterAAInterpolateY(work, kind, 7, y, 1);
        EXPECT_EQ(y, 3);
        EXPECT_EQ(work.PixelGet(7, 2).value, want[kind]) << kind;
    }
}

// Masks that gain nothing: an empty one, one full inside the rectangle, and
// a shape whose own area is the rectangle (runs start only inside it).
TEST(FilterAA, NothingToSoften) {
    // An untouched mask has a null allocated rectangle, and filtering it must allocate no tile.
    Tile8 empty;
    empty.Resize(300, 200);
    const NRECT none = empty.AllocatedRect();
    EXPECT_TRUE(FilterAA(&empty, &none));
    EXPECT_TRUE(empty.AllocatedRect().IsNull());

    Tile8 full;
    // A full mask has no step inside the rectangle, so every pixel stays 255.
    FromRows(full, {"####", "####", "####"});
    SoftenWhole(full);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(full.PixelGet(x, y).value, 255);

    Tile8 shape;
    FromRows(shape, {"......", "..##..", "..##..", "......"});
    // The rectangle is exactly the 2 by 2 block, so every edge of the shape lies on its border and
    // no ramp is written outside the block.
    const NRECT own(2, 1, 2, 2);
    EXPECT_TRUE(FilterAA(&shape, &own));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(shape.PixelGet(x, y).value, x >= 2 && x < 4 && y >= 1 && y < 3 ? 255 : 0) << x << ", " << y;
}

// A soft value along a step does not end the run; it is Or-ed with the ramp.
TEST(FilterAA, SoftValueIsOredWithItsRamp) {
    Tile8 m;
    FromRows(m, {"............", "............", "...#####....", "............", "............"});
    // (5, 1) is the peak of the upper ramp of the bar (183 in the bar case); the value set here is
    // combined with the ramp by bitwise Or, while its neighbours keep their plain ramp values.
    Set(m, 5, 1, 0x40);
    SoftenWhole(m);
    EXPECT_EQ(m.PixelGet(5, 1).value, 183 | 0x40);
    EXPECT_EQ(m.PixelGet(4, 1).value, 144);
    EXPECT_EQ(m.PixelGet(7, 1).value, 37);
}

// The callers pass the tile-aligned allocated rectangle: an edge on a tile
// border beside an empty tile gets no ramp there, while the whole mask as
// the rectangle would give it one.
TEST(FilterAA, EdgeOnATileBorderBesideAnEmptyTile) {
    for (const bool allocated : {true, false}) {
        Tile8 m;
        m.Resize(300, 200);
        // Only tile column 0 (x 0 to 127) is filled, so tile columns 1 and 2 stay unallocated.
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 128; ++x) Set(m, x, y, 255);
        // With the allocated rectangle the filter must not reach past x = 128; with the whole mask
        // it ramps into pixel 128.
        const NRECT rect = allocated ? m.AllocatedRect() : NRECT(0, 0, 300, 200);
        EXPECT_TRUE(FilterAA(&m, &rect));
        if (allocated) {
            EXPECT_TRUE(m.AllocatedRectDetail() == NRECT(0, 0, 128, 200));
        } else {
            EXPECT_GT(m.PixelGet(128, 64).value, 0);
        }
        // The filled side of the edge stays 255 in both cases.
        EXPECT_EQ(m.PixelGet(127, 64).value, 255);
    }
}

}  // namespace
