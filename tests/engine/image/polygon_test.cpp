/*
 * Tests the polygon scan fillers: FillPolygon (even-odd) and FillPolygonNZ (non-zero), each fed
 * either a vertex outline or a CPolySides edge table with a row range, plus the single-row
 * CPolygonMisc fills. The helpers build rectangles of either orientation, zero-filled 8-bit images
 * and exact painted-region checks, and a Fill overload picks the rule from a flag. The cases cover
 * rejected input, the winding rules on self-crossing and nested outlines, rows with hundreds of
 * crossings, vertices lying on a scan line, rounding at the left image edge, oversampled coverage,
 * the magnification limit and the 1-bit threshold. Under kvtest::CFailingNew they also check that
 * failed allocation draws nothing. Row fills need CalcSideInfo on the edge table first, which the
 * fixture's Load does.
 */
#include "engine/image/polygon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "tests/support/failing_new.h"

namespace neet {
namespace {

using Outline = std::vector<CVector2<double>>;

// Added to a vertex's y so that the vertex falls exactly on a moved scan line rather than near it,
// testing where one edge ends and the next begins.
constexpr double kScanOffset = 0.00123456789;

// The two vertex orders run opposite ways round the same rectangle, so under the non-zero rule
// they add winding of opposite sign.
Outline Rect(double x0, double y0, double x1, double y1, bool clockwise = true) {
    if (clockwise) return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
}

// Starts every pixel at 0 so that PaintedExactly can tell painted from untouched.
CImage8 Blank8(int w, int h) {
    CImage8 img(w, h);
    img.Fill(TBpp8(0));
    return img;
}

// Rows y0..y1 hold 255 exactly in columns x0..x1 and 0 elsewhere.
::testing::AssertionResult PaintedExactly(const CImage8& img, int x0, int y0, int x1, int y1) {
    // An empty column or row range, such as x1 < x0, makes every pixel count as outside, so the
    // call then demands an all-zero image. Only the first wrong pixel is reported.
    for (int y = 0; y < img.Height(); ++y) {
        for (int x = 0; x < img.Width(); ++x) {
            const bool inside = x >= x0 && x <= x1 && y >= y0 && y <= y1;
            const int v = img.PixelGet(x, y).value;
            if (v != (inside ? 255 : 0)) {
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << v;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// Paints value 255 with the rule chosen by nonZero, so one test body can run under both rules.
bool Fill(bool nonZero, CPolygonInfo* info, CImage8* img, const Outline& v, unsigned char opacity = 255) {
    return nonZero ? FillPolygonNZ(info, img, v, TBpp8(255), opacity)
                   : FillPolygon(info, img, v, TBpp8(255), opacity);
}

// Edge-table form; first and last bound the rows scanned.
bool Fill(bool nonZero, CPolygonInfo* info, CImage8* img, const CPolySides& e, int first, int last) {
    return nonZero ? FillPolygonNZ(info, img, e, TBpp8(255), 255, first, last)
                   : FillPolygon(info, img, e, TBpp8(255), 255, first, last);
}

TEST(FillPolygon, SquareCoversItsPixelsUnderBothRulesAndOrientations) {
    for (bool nonZero : {false, true}) {
        for (bool clockwise : {false, true}) {
            CImage8 img = Blank8(32, 32);
            CPolygonInfo info;
            ASSERT_TRUE(Fill(nonZero, &info, &img, Rect(10, 10, 20, 20, clockwise)));
            EXPECT_TRUE(PaintedExactly(img, 10, 10, 19, 19)) << nonZero << clockwise;
            // The dirty rectangle is expected to be the same under both rules and both
            // orientations.
            EXPECT_EQ(info.dirty, NRECT(10, 10, 11, 10)) << nonZero << clockwise;
        }
    }
}

TEST(FillPolygon, FrontEndRejections) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        Outline v;
        bool result;
    } cases[] = {
        {"two vertices", {{1, 1}, {8, 8}}, false},
        {"wholly above", {{1, -9}, {8, -1}, {3, -5}}, false},
        {"at or below the bottom", {{1, 16}, {8, 20}, {3, 30}}, false},
        {"not a number", {{1, 1}, {8, nan}, {3, 5}}, false},
        // Cut to integers its rows start at 0: not rejected, but every edge lies
        // above the image, so nothing is painted.
        {"between -1 and 0", {{1, -0.9}, {8, -0.1}, {3, -0.5}}, true},
    };
    for (const Case& c : cases) {
        CImage8 img = Blank8(16, 16);
        CPolygonInfo info;
        EXPECT_EQ(FillPolygon(&info, &img, c.v, TBpp8(255), 255), c.result) << c.what;
        // The range 0..-1 is empty, so no pixel may be painted, even when the call returns true.
        EXPECT_TRUE(PaintedExactly(img, 0, 0, -1, -1)) << c.what;
    }
    CPolygonInfo info;
    // A null image is rejected before any drawing.
    EXPECT_FALSE(FillPolygon<CImage8>(&info, nullptr, Rect(1, 1, 5, 5), TBpp8(255), 255));
    // Null info and a null image are rejected even with an empty edge table.
    EXPECT_FALSE(FillPolygonNZ<CImage8>(nullptr, nullptr, CPolySides(), TBpp8(255), 255, 0, 9));
}

TEST(FillPolygon, StarCentreFollowsTheRule) {
    // A five-pointed star drawn as one self-crossing outline: its central
    // pentagon is crossed twice and so winds twice around its centre.
    Outline star;
    for (int k = 0; k < 5; ++k) {
        // Stepping 144 degrees visits every second point of a regular pentagram, so each edge
        // crosses two others.
        const double a = (-90.0 + 144.0 * k) * M_PI / 180.0;
        star.push_back({50 + 45 * std::cos(a), 50 + 45 * std::sin(a)});
    }
    for (bool nonZero : {false, true}) {
        CImage8 img = Blank8(100, 100);
        CPolygonInfo info;
        ASSERT_TRUE(Fill(nonZero, &info, &img, star));
        // (50, 52) lies in the central pentagon, which has winding two: even-odd leaves it empty,
        // non-zero fills it.
        EXPECT_EQ(img.PixelGet(50, 52).value, nonZero ? 255 : 0) << nonZero;
        // The top point is at (50, 5), so (50, 10) lies inside its tip under either rule.
        EXPECT_EQ(img.PixelGet(50, 10).value, 255) << nonZero;  // the top point
        EXPECT_EQ(img.PixelGet(5, 5).value, 0) << nonZero;
    }
}

TEST(FillPolygon, TwoOutlinesInOneTableMakeARing) {
    struct Case {
        bool nonZero;
        bool innerClockwise;
        // Expected value at (50, 50), inside the inner rectangle.
        int centre;
    } cases[] = {
        {false, true, 0},
        {false, false, 0},
        {true, false, 0},
        {true, true, 255},
    };
    const Outline outer = Rect(10, 10, 90, 90, true);
    for (const Case& c : cases) {
        // With the same orientation as the outer rectangle, the hole has winding two and only the
        // non-zero rule fills it; reversed, it has winding zero.
        const Outline inner = Rect(30, 30, 70, 70, c.innerClockwise);
        CPolySides edges;
        for (const Outline* o : {&outer, &inner})
            for (size_t i = 0; i < o->size(); ++i) edges.Add(&(*o)[i], &(*o)[(i + 1) % o->size()]);
        CImage8 img = Blank8(100, 100);
        CPolygonInfo info;
        ASSERT_TRUE(Fill(c.nonZero, &info, &img, edges, 0, 99));
        EXPECT_EQ(img.PixelGet(50, 50).value, c.centre) << c.nonZero << c.innerClockwise;
        EXPECT_EQ(img.PixelGet(20, 50).value, 255) << c.nonZero << c.innerClockwise;
        EXPECT_EQ(img.PixelGet(95, 50).value, 0) << c.nonZero << c.innerClockwise;
    }
}

TEST(FillPolygon, RowsWithHundredsOfCrossingsFillCompletely) {
    // A comb of 300 teeth: the rows through the teeth cross 600 edges.
    Outline comb = {{0, 60}, {0, 50}};
    for (int i = 0; i < 300; ++i) {
        // Tooth i spans x = 4i+1 to 4i+3 and y = 10 to 50, leaving a one-unit gap before the next
        // tooth.
        const double x = 4 * i + 1;
        comb.insert(comb.end(), {{x, 50}, {x, 10}, {x + 2, 10}, {x + 2, 50}});
    }
    comb.insert(comb.end(), {{1200, 50}, {1200, 60}});
    for (bool nonZero : {false, true}) {
        CImage8 img = Blank8(1210, 70);
        CPolygonInfo info;
        ASSERT_TRUE(Fill(nonZero, &info, &img, comb));
        for (int x = 0; x < 1200; ++x) {
            // A tooth from 4i+1 to 4i+3 covers the pixel centres 4i+1.5 and 4i+2.5, so columns
            // with x % 4 of 1 or 2.
            const bool tooth = x % 4 == 1 || x % 4 == 2;
            ASSERT_EQ(img.PixelGet(x, 30).value, tooth ? 255 : 0) << nonZero << " column " << x;
        }
        // (1199, 55) is in the spine that joins all the teeth between y = 50 and 60.
        EXPECT_EQ(img.PixelGet(1199, 55).value, 255);
    }
}

TEST(FillPolygon, VertexOnTheScanLineLeavesNoGap) {
    // The side vertex lies exactly on the moved scan line of row 10, where one
    // edge ends and the next begins: the row is crossed at x = 0 and x = 20.
    const Outline triangle = {{0, 0}, {20, 10 + kScanOffset}, {0, 20}};
    for (bool nonZero : {false, true}) {
        CImage8 img = Blank8(32, 32);
        CPolygonInfo info;
        ASSERT_TRUE(Fill(nonZero, &info, &img, triangle));
        // Columns 0..19 must be painted whichever edge is counted at the shared vertex.
        for (int x = 0; x < 20; ++x) EXPECT_EQ(img.PixelGet(x, 10).value, 255) << nonZero << " " << x;
        EXPECT_EQ(img.PixelGet(20, 10).value, 0);
    }
}

TEST(FillPolygon, SpansRoundAtTheLeftEdgeAsAnywhereElse) {
    // A span from shift - 1 to shift + 0.3 covers the centre of column
    // shift - 1 only. Left of the image it must not become a pixel in column
    // 0, or a layer drawn tile by tile gets a seam at every tile's left edge.
    for (bool nonZero : {false, true}) {
        for (bool osaa : {false, true}) {
            for (int shift : {0, 10}) {
                CImage8 img = Blank8(32, 32);
                CPolygonInfo info;
                info.osaa = osaa;
                // The rectangle runs from y = 5 to 15, so row 10 is well inside it vertically.
                ASSERT_TRUE(Fill(nonZero, &info, &img, Rect(shift - 1, 5, shift + 0.3, 15)));
                EXPECT_EQ(img.PixelGet(shift, 10).value, 0) << nonZero << osaa << " shift " << shift;
                // Column shift - 1 exists in the image only when shift is 10.
                if (shift > 0) {
                    EXPECT_NE(img.PixelGet(shift - 1, 10).value, 0) << nonZero << osaa;
                }
            }
        }
    }
}

TEST(FillPolygon, OversampledRowsAverageTheirSubRows) {
    struct Case {
        int mag;
        double top;
        int firstRow;  // coverage of the row holding the top edge
    } cases[] = {
        {1, 10.5, 127},  // 2 of 4 sub-rows
        {2, 10.5, 127},  // 4 of 8
        {1, 10.1, 255},  // all 4
        {2, 10.1, 223},  // 7 of 8: sub-rows at 1/16, 3/16, ... below the top
        {4, 10.1, 223},  // 14 of 16
    };
    for (const Case& c : cases) {
        CImage8 img = Blank8(32, 32);
        CPolygonInfo info;
        info.osaa = true;
        // The sub-row count is 4 * mag, matching the 4, 8 and 16 of the cases.
        info.SetOSAA_Mag(c.mag);
        ASSERT_TRUE(FillPolygon(&info, &img, Rect(10, c.top, 20, 12), TBpp8(255), 255));
        // Coverage is the covered share of 255 truncated, e.g. 7 of 8 gives 223.125 and so 223,
        // and 2 of 4 gives 127.5 and so 127.
        EXPECT_EQ(img.PixelGet(15, 10).value, c.firstRow) << c.mag << " " << c.top;
        EXPECT_EQ(img.PixelGet(15, 11).value, 255) << c.mag << " " << c.top;
        // The rectangle ends at y = 12, so no sub-row of row 12 lies inside it.
        EXPECT_EQ(img.PixelGet(15, 12).value, 0) << c.mag << " " << c.top;
        EXPECT_EQ(img.PixelGet(9, 11).value, 0) << c.mag << " " << c.top;
    }
}

TEST(FillPolygon, MagnificationIsLimited) {
    CPolygonInfo info;
    for (auto [in, out] : std::vector<std::pair<int, int>>{{0, 1}, {-3, 1}, {3, 3}, {9, 4}}) {
        // 0 and -3 become 1, 3 stays 3 and 9 becomes 4.
        info.SetOSAA_Mag(in);
        EXPECT_EQ(info.OSAA_Mag(), out) << in;
    }
}

TEST(FillPolygon, OneBitLayerTakesTheValueWhereCoverageReachesHalf) {
    // With four sub-rows at 10.125, 10.375, 10.625 and 10.875, top 10.5 covers two (127), while
    // top 10.3 covers three (191) and so sets the bit.
    for (auto [top, set] : std::vector<std::pair<double, int>>{{10.5, 0}, {10.3, 1}}) {  // 127 vs 191
        Tile1 layer;
        ASSERT_TRUE(layer.Resize(200, 40));
        CPolygonInfo info;
        info.osaa = true;
        ASSERT_TRUE(FillPolygon(&info, &layer, Rect(10, top, 150, 20), TBpp1(1), 255));
        EXPECT_EQ(layer.PixelGet(140, 10).value, set) << top;
        EXPECT_EQ(layer.PixelGet(140, 15).value, 1) << top;
    }
}

TEST(FillPolygonNZ, AntiAliasedSpansMeetingMidPixelCoverIt) {
    // Two rectangles wound the same way meet at x = 12.5; the second span
    // starts on the whole pixel, so pixel 12 ends fully covered.
    const Outline a = Rect(5, 10, 12.5, 14);
    const Outline b = Rect(12.5, 10, 20, 14);
    CPolySides edges;
    for (const Outline* o : {&a, &b})
        for (size_t i = 0; i < o->size(); ++i) edges.Add(&(*o)[i], &(*o)[(i + 1) % o->size()]);
    CImage8 img = Blank8(32, 32);
    CPolygonInfo info;
    info.antiAlias = true;
    ASSERT_TRUE(FillPolygonNZ(&info, &img, edges, TBpp8(255), 255, 9, 15));
    for (int x = 5; x < 20; ++x) EXPECT_EQ(img.PixelGet(x, 11).value, 255) << x;
    EXPECT_EQ(img.PixelGet(4, 11).value, 0);
    EXPECT_EQ(img.PixelGet(20, 11).value, 0);
}

// ---------------------------------------------------------------------------
// Single-row fills

class PolygonMiscTest : public ::testing::Test {
protected:
    // The coverage buffer must start clear; the oversampled fills are checked to leave it clear
    // again.
    void SetUp() override {
        image.Fill(TBpp32(0));
        coverage.Fill(TBpp8(0));
    }
    // The outline is kept in a member so the vertex addresses passed to Add belong to storage that
    // lives as long as the fixture.
    void Load(const Outline& o) {
        outline = o;
        edges.Clear();
        for (size_t i = 0; i < outline.size(); ++i)
            edges.Add(&outline[i], &outline[(i + 1) % outline.size()]);
        // Row fills read side information, so it is computed once the edges are in place.
        edges.CalcSideInfo();
    }
    bool CoverageClear() const { return coverage.IsNull(); }

    CImage32 image{32, 32};
    CImage8 coverage{32, 4};
    Outline outline;
    CPolySides edges;
    CPolygonInfo info;
    const TBpp32 black{0xFF000000u};
};

TEST_F(PolygonMiscTest, FillScansTheMiddleOfTheRow) {
    Load(Rect(10, 10, 20, 20));
    CPolygonMisc::Fill(&info, edges, &image, 15, black, 255);
    for (int x = 0; x < 32; ++x) EXPECT_EQ(image.PixelGet(x, 15).a, x >= 10 && x < 20 ? 255 : 0) << x;
    // Only row 15 is touched, so the dirty rectangle is one row high.
    EXPECT_EQ(info.dirty, NRECT(10, 15, 11, 1));
    // Row 20 is scanned at about 20.5, below the rectangle's bottom at 20, so it stays unpainted.
    CPolygonMisc::Fill(&info, edges, &image, 20, black, 255);
    EXPECT_EQ(image.PixelGet(15, 20).a, 0);
}

TEST_F(PolygonMiscTest, FillPaintsARowThroughASideVertex) {
    // Row 10 is scanned through its middle, so the side vertex sits at 10.5 plus the offset and
    // the row crosses x = 0 and x = 20.
    Load({{0, 0}, {20, 10.5 + kScanOffset}, {0, 20}});
    CPolygonMisc::Fill(&info, edges, &image, 10, black, 255);
    EXPECT_EQ(image.PixelGet(0, 10).a, 255);
    EXPECT_EQ(image.PixelGet(19, 10).a, 255);
}

TEST_F(PolygonMiscTest, FillOSAveragesFourSubRows) {
    Load(Rect(10, 10.5, 20, 20));
    // Row 9 has no sub-row inside the rectangle, so nothing is marked dirty.
    CPolygonMisc::FillOS(&info, edges, &image, coverage, 9, black, 255);
    EXPECT_TRUE(info.dirty.IsNull());
    CPolygonMisc::FillOS(&info, edges, &image, coverage, 10, black, 255);
    EXPECT_EQ(image.PixelGet(15, 10).value, 0x7F000000u);  // sub-rows 2 and 3: w = 127
    CPolygonMisc::FillOS(&info, edges, &image, coverage, 11, black, 255);
    // Every sub-row of row 11 lies inside, so the pixel takes full black.
    EXPECT_EQ(image.PixelGet(15, 11).value, black.value);
    EXPECT_EQ(image.PixelGet(9, 11).value, 0u);
    EXPECT_TRUE(CoverageClear());
}

TEST_F(PolygonMiscTest, FillNZOSPaintsAnOverlapOnce) {
    const Outline a = Rect(4, 4, 16, 16);
    const Outline b = Rect(10, 4, 24, 16);
    for (const Outline* o : {&a, &b})
        for (size_t i = 0; i < o->size(); ++i) edges.Add(&(*o)[i], &(*o)[(i + 1) % o->size()]);
    edges.CalcSideInfo();
    // At row 8 columns 10..16 lie inside both rectangles, where the winding is two.
    CPolygonMisc::FillNZOS(&info, edges, &image, coverage, 8, black, 128);
    // The overlap gets the same alpha as the singly covered parts, not two layers of opacity 128.
    EXPECT_EQ(image.PixelGet(12, 8).a, 128);  // overlap
    EXPECT_EQ(image.PixelGet(6, 8).a, 128);
    EXPECT_EQ(image.PixelGet(20, 8).a, 128);
    EXPECT_TRUE(CoverageClear());
}

TEST_F(PolygonMiscTest, RowsOutsideTheImageAreNeverWritten) {
    // The whole outline lies on rows the image does not have; a fill asked for
    // one of them changes nothing (and reads or writes no memory beyond it).
    Load(Rect(2, -8, 30, 40));
    using FillFn =
        void (*)(CPolygonInfo*, const CPolySides&, CImage32*, CImage8&, int, TBpp32, unsigned char);
    // The lambda drops the coverage argument so that Fill fits the same signature as the other
    // three row fills.
    const FillFn fills[] = {[](CPolygonInfo* i, const CPolySides& e, CImage32* img, CImage8&, int r, TBpp32 c,
                               unsigned char o) { CPolygonMisc::Fill(i, e, img, r, c, o); },
                            &CPolygonMisc::FillNZ, &CPolygonMisc::FillOS, &CPolygonMisc::FillNZOS};
    for (FillFn fill : fills) {
        // Rows -1 and -5 lie above a 32-row image, and 32 and 39 lie below it.
        for (int row : {-1, -5, 32, 39}) {
            fill(&info, edges, &image, coverage, row, black, 100);
            EXPECT_TRUE(info.dirty.IsNull()) << row;
            EXPECT_TRUE(image.IsNull()) << row;
            EXPECT_TRUE(CoverageClear()) << row;
        }
    }
}

// Storage that cannot be had makes every fill report it and draw nothing,
// instead of throwing out of the fill or drawing part of the polygon.
TEST(FillPolygon, StorageThatCannotBeAllocatedFailsBeforeDrawing) {
    const Outline square = Rect(10, 10, 20, 20);
    for (bool nonZero : {false, true}) {
        for (bool fromEdges : {false, true}) {
            SCOPED_TRACE(testing::Message() << "non-zero " << nonZero << " from edges " << fromEdges);
            CImage8 img = Blank8(32, 32);
            CPolygonInfo info;
            // Made before the failing guard, so the table's own storage already exists.
            CPolySides edges;  // built before allocations fail
            for (size_t i = 0; i < square.size(); ++i) edges.Add(&square[i], &square[(i + 1) % square.size()]);
            bool filled;
            {
                // The guard lasts only for this block, so the retry below allocates normally.
                kvtest::CFailingNew failing;
                filled = fromEdges ? Fill(nonZero, &info, &img, edges, 0, 31) : Fill(nonZero, &info, &img, square);
            }
            EXPECT_FALSE(filled);
            // The range -1..-1 holds no pixel, so nothing may be painted.
            EXPECT_TRUE(PaintedExactly(img, -1, -1, -1, -1));
            // The same info and image, used again once allocation works, still give a successful
            // fill.
            EXPECT_TRUE(Fill(nonZero, &info, &img, square)) << "the same fill succeeds with storage";
        }
    }
}

TEST_F(PolygonMiscTest, RowFillsDrawNothingWhenTheirCrossingListsCannotBeAllocated) {
    Load(Rect(10, 10, 20, 20));
    {
        // All four row fills run under the guard, and none may paint, mark dirty or leave coverage
        // behind.
        kvtest::CFailingNew failing;
        CPolygonMisc::Fill(&info, edges, &image, 15, black, 255);
        CPolygonMisc::FillNZ(&info, edges, &image, coverage, 15, black, 128);
        CPolygonMisc::FillOS(&info, edges, &image, coverage, 15, black, 255);
        CPolygonMisc::FillNZOS(&info, edges, &image, coverage, 15, black, 255);
    }
    EXPECT_EQ(image.PixelGet(15, 15).value, 0u);
    EXPECT_TRUE(info.dirty.IsNull());
    EXPECT_TRUE(CoverageClear());
}

}  // namespace
}  // namespace neet
