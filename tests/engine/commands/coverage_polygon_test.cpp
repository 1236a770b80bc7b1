// The polygon rasterisers that make the coverage masks of the shape fills and
// the polygon selection, on document-sized 8-bit tiled masks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/image/image_tile.h"
#include "engine/image/polygon.h"

namespace {

using namespace neet;
using Pts = std::vector<CVector2<double>>;

// A 300 × 260 8-bit tiled mask; P() hands it to the fill functions as a Tile8 pointer.
struct Mask : Tile8 {
    Mask() { Resize(300, 260); }
    Tile8* P() { return this; }
};

int At(const Tile8& m, int x, int y) { return m.PixelGet(x, y).value; }

// The rows and columns a mask covers, as text, over a small window.
std::string Rows(const Tile8& m, int w, int h) {
    std::string s;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) s += At(m, x, y) ? '#' : '.';
        s += '\n';
    }
    return s;
}

TEST(CoveragePolygon, ScanLinesLieJustBelowTheRow) {
    // Row 5 is sampled at 5.00123456789: a lower end at 5.0 is not crossed,
    // an upper end there is.
    Mask down, up;
    CPolygonInfo info;
    // The down triangle ends at (5, 5) from above; the up one starts there and goes down.
    ASSERT_TRUE(FillPolygonNZ(&info, down.P(), Pts{{0, 0}, {10, 0}, {5, 5}}, TBpp8(255), 255));
    ASSERT_TRUE(FillPolygonNZ(&info, up.P(), Pts{{5, 5}, {10, 10}, {0, 10}}, TBpp8(255), 255));
    // The downward point reaches row 5 only at y 5.0, above the sample line, so the whole row
    // stays empty.
    for (int x = 0; x < 12; ++x) EXPECT_EQ(At(down, x, 5), 0) << x;
    EXPECT_EQ(At(up, 5, 5), 255);
    EXPECT_EQ(At(down, 5, 4), 255);
}

TEST(CoveragePolygon, HardEdgesRoundToWholeColumns) {
    Mask m;
    CPolygonInfo info;
    // Edges at 2.3 and 5.7 cover columns 2 to 5; the bottom edge at y 4 lies above row 4's sample
    // line, so row 4 stays empty.
    ASSERT_TRUE(FillPolygonNZ(&info, m.P(), Pts{{2.3, 0}, {5.7, 0}, {5.7, 4}, {2.3, 4}}, TBpp8(255), 255));
    EXPECT_EQ(Rows(m, 8, 5),
              "..####..\n"
              "..####..\n"
              "..####..\n"
              "..####..\n"
              "........\n");
}

Pts Pentagram(double cx, double cy, double r) {
    Pts p;
    for (int i = 0; i < 5; ++i) {
        // Stepping 4π/5 joins every second corner of a regular pentagon into the self-crossing
        // star; the first point is straight up, at (100, 20) here.
        const double a = -1.5707963267948966 + i * 2 * 2 * 3.141592653589793 / 5;
        p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return p;
}

TEST(CoveragePolygon, PentagramByRule) {
    struct Case {
        const char* rule;
        bool nonZero;
        int centre;
    };
    // The centre is wound twice: non-zero fills it, even-odd leaves it empty, and both fill the
    // points.
    for (const Case k : {Case{"non-zero", true, 255}, Case{"even-odd", false, 0}}) {
        SCOPED_TRACE(k.rule);
        Mask m;
        CPolygonInfo info;
        const Pts star = Pentagram(100, 100, 80);
        ASSERT_TRUE(k.nonZero ? FillPolygonNZ(&info, m.P(), star, TBpp8(255), 255)
                              : FillPolygon(&info, m.P(), star, TBpp8(255), 255));
        EXPECT_EQ(At(m, 100, 100), k.centre);
        EXPECT_EQ(At(m, 100, 30), 255) << "a point of the star";
    }
}

TEST(CoveragePolygon, SeveralListsFillTogetherAndSkipUnusableOnes) {
    const Pts outer{{10, 10}, {110, 10}, {110, 110}, {10, 110}};
    const Pts inner{{40, 40}, {80, 40}, {80, 80}, {40, 80}};
    const Pts twoPoints{{0, 0}, {200, 200}};
    const Pts below{{150, 400}, {200, 400}, {200, 500}};
    // The lists fill as one even-odd shape, so the inner square cuts a hole; the two-point list
    // and the triangle wholly below the 260-row mask add nothing.
    const std::vector<Pts> lists{twoPoints, outer, below, inner};
    Mask m;
    CPolygonInfo info;
    ASSERT_TRUE(FillPolygon(&info, m.P(), lists, TBpp8(255), 255));
    EXPECT_EQ(At(m, 20, 20), 255);
    EXPECT_EQ(At(m, 60, 60), 0) << "the inner list makes a hole";
    EXPECT_EQ(At(m, 150, 150), 0) << "a list of two points adds nothing";
    // Edges at 10 and 110 cover pixels 10 to 109: the top and left edges are in, the bottom and
    // right ones out.
    EXPECT_EQ(At(m, 10, 9), 0);
    EXPECT_EQ(At(m, 10, 10), 255);
    EXPECT_EQ(At(m, 109, 109), 255);
    EXPECT_EQ(At(m, 110, 110), 0);
}

TEST(CoveragePolygon, LeftOfTheImage) {
    Mask partly, wholly;
    CPolygonInfo info;
    ASSERT_TRUE(FillPolygonNZ(&info, partly.P(), Pts{{-50, 10}, {20, 10}, {20, 30}, {-50, 30}}, TBpp8(255), 255));
    EXPECT_EQ(At(partly, 0, 15), 255);
    EXPECT_EQ(At(partly, 19, 15), 255);
    // A polygon wholly left of the image still succeeds, but no tile is allocated.
    EXPECT_TRUE(FillPolygonNZ(&info, wholly.P(), Pts{{-50, 10}, {-20, 10}, {-20, 30}, {-50, 30}}, TBpp8(255), 255));
    EXPECT_EQ(wholly.AllocatedTileCount(), 0);
    EXPECT_EQ(wholly.AllocatedRect(), NRECT());
}

TEST(CoveragePolygon, OversampledEdgeOnAHalfRowGivesHalfCoverage) {
    Mask m;
    CPolygonInfo info;
    info.osaa = true;
    info.SetOSAA_Mag(1);
    ASSERT_TRUE(FillPolygonNZ(&info, m.P(), Pts{{0, 10.5}, {20, 10.5}, {20, 20}, {0, 20}}, TBpp8(255), 255));
    // Row 10 is half inside the edge at 10.5, and the expectation is written as 255 × 2 / 4, which
    // is 127.
    EXPECT_EQ(At(m, 5, 10), 255 * 2 / 4);
    EXPECT_EQ(At(m, 5, 11), 255);
    EXPECT_EQ(At(m, 5, 9), 0);
}

TEST(CoveragePolygon, ManyCrossingsOnOneRowStillFill) {
    // A comb of 150 teeth crosses row 50 three hundred times; the whole comb
    // is drawn, never half of it.
    Pts comb;
    // Each i adds (2i, 100) and (2i + 1, 0), a zigzag whose tips reach up to row 0; the last three
    // points close it along a band from y 100 to 120.
    for (int i = 0; i < 150; ++i) {
        comb.push_back({i * 2.0, 100});
        comb.push_back({i * 2.0 + 1.0, 0});
    }
    comb.push_back({299, 100});
    comb.push_back({299, 120});
    comb.push_back({0, 120});
    Mask m;
    CPolygonInfo info;
    EXPECT_TRUE(FillPolygonNZ(&info, m.P(), comb, TBpp8(255), 255));
    EXPECT_EQ(At(m, 150, 110), 255) << "below the teeth";
    EXPECT_EQ(At(m, 151, 50), 255) << "inside a tooth";
    // At row 2, x 150 lies in the gap between the tips at (149, 0) and (151, 0), above the vertex
    // (150, 100).
    EXPECT_EQ(At(m, 150, 2), 0) << "between two teeth";
}

}  // namespace
