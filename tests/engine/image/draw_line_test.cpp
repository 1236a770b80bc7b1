#include "engine/image/draw_line.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "engine/image/image.h"
#include "engine/image/image_tile.h"

namespace neet {
namespace {

using PixelSet = std::set<std::pair<int, int>>;

// The pixels of an 8-bit image that are not 0.
PixelSet Painted(const CImage8& img) {
    PixelSet out;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            if (img.PixelGet(x, y).value != 0) out.insert({x, y});
    return out;
}

PixelSet Row(int y, int x0, int x1) {
    PixelSet out;
    for (int x = x0; x <= x1; ++x) out.insert({x, y});
    return out;
}

TEST(ClipLine, RejectsOnlySegmentsBeyondOneEdge) {
    struct Case {
        double x0, y0, x1, y1;
        bool accepted;
        bool xMajor;
    } cases[] = {
        {-5, 2, -1, 8, false, true},                               // both ends left of the rectangle
        {0, 2, -3, 8, true, false},                                // one end exactly on the left edge
        {3, 3, 3, 3, true, false},                                 // a point: |dx| = |dy| is y-major
        {0, 0, 5, 5, true, false},                                 // 45 degrees is y-major
        {0, 0, 6, 5, true, true},    {-5, 4, 4, -5, true, false},  // passes beside a corner: not rejected
    };
    const NRECT rect(0, 0, 10, 10);
    for (const Case& c : cases) {
        double x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
        bool swapped = true, xMajor = false;
        EXPECT_EQ(ClipLine(x0, y0, x1, y1, &rect, &swapped, &xMajor), c.accepted) << c.x0 << "," << c.y0;
        if (c.accepted) {
            EXPECT_EQ(xMajor, c.xMajor) << c.x0 << "," << c.y0;
        } else {
            EXPECT_FALSE(swapped);
            EXPECT_TRUE(xMajor);
            EXPECT_EQ(x0, c.x0);  // rejected ends are left as they were
        }
    }
}

TEST(ClipLine, ClipsMajorAxisAndOrdersEnds) {
    double x0 = 1000, y0 = 5, x1 = -100, y1 = 5;
    bool swapped = false, xMajor = false;
    const NRECT rect(0, 0, 100, 20);
    ASSERT_TRUE(ClipLine(x0, y0, x1, y1, &rect, &swapped, &xMajor));
    EXPECT_TRUE(swapped);
    EXPECT_TRUE(xMajor);
    EXPECT_DOUBLE_EQ(x0, 0);
    EXPECT_DOUBLE_EQ(x1, 100);

    // Only the major coordinate is clipped: a steep line leaving through the
    // left edge keeps its x.
    x0 = -10, y0 = -20, x1 = 10, y1 = 40;
    ASSERT_TRUE(ClipLine(x0, y0, x1, y1, &rect, &swapped, &xMajor));
    EXPECT_FALSE(xMajor);
    EXPECT_DOUBLE_EQ(y0, 0);
    EXPECT_DOUBLE_EQ(x0, -10 + 20.0 / 3.0);
    EXPECT_DOUBLE_EQ(y1, 20);
}

TEST(ClipLine, RejectsNonFiniteCoordinates) {
    double x0 = 0, y0 = 0, x1 = std::numeric_limits<double>::quiet_NaN(), y1 = 3;
    bool swapped, xMajor;
    const NRECT rect(0, 0, 10, 10);
    EXPECT_FALSE(ClipLine(x0, y0, x1, y1, &rect, &swapped, &xMajor));
}

TEST(DrawLine, PixelSets) {
    struct Case {
        const char* what;
        double x0, y0, x1, y1;
        bool result;
        PixelSet pixels;
    } cases[] = {
        {"count from truncated ends, start rounded", 0.6, 2.0, 3.4, 2.0, true, Row(2, 1, 4)},
        {"given backwards: same pixels", 3.4, 2.0, 0.6, 2.0, true, Row(2, 1, 4)},
        {"clipped to the image; column 20 ignored", -100, 5, 1000, 5, true, Row(5, 0, 19)},
        {"a point", 3.2, 4.7, 3.2, 4.7, true, {{3, 5}}},
        // The minor coordinate rounds as trunc(v + 0.5): -0.7 lands on row 0,
        // -1.7 on row -1, which is skipped.
        {"start at minor -0.7",
         2,
         -0.7,
         8,
         2.3,
         true,
         {{2, 0}, {3, 0}, {4, 0}, {5, 1}, {6, 1}, {7, 2}, {8, 2}}},
        {"start at minor -1.7", 2, -1.7, 8, 1.3, true, {{3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 1}, {8, 1}}},
        // trunc(-1.2 + 0.5) is 0: everything above -1.5 still rounds onto row 0.
        {"start at minor -1.2", 2, -1.2, 6, 0.8, true, {{2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 1}}},
        {"clipped ends just above the image still round onto row 0", -10000, 0.5, 20, -1.3, true,
         Row(0, 0, 19)},
        {"wholly left", -5, 1, -1, 9, false, {}},
        {"diagonal", 1, 1, 4, 4, true, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
        {"steep, leaving through the left edge", 1, 0, -3, 4, true, {{1, 0}, {0, 1}, {0, 2}}},
    };
    for (const Case& c : cases) {
        CImage8 img(20, 10);
        img.Fill(TBpp8(0));
        EXPECT_EQ(DrawLine(&img, c.x0, c.y0, c.x1, c.y1, TBpp8(255), 255), c.result) << c.what;
        EXPECT_EQ(Painted(img), c.pixels) << c.what;
    }
}

TEST(DrawLineAA, OpacityRampStaysWithItsEnds) {
    // Given right to left: clipping swaps the ends, yet column 0 gets the
    // opacity named for (0, 10) and column 50 the one for (50, 10), which the
    // truncated step leaves at 254.
    CImage8 img(64, 20);
    img.Fill(TBpp8(0));
    ASSERT_TRUE(DrawLineAA(&img, 50, 10, 255, 0, 10, 0, TBpp8(255)));
    EXPECT_EQ(img.PixelGet(0, 10).value, 0);
    EXPECT_EQ(img.PixelGet(50, 10).value, 254);
    EXPECT_EQ(img.PixelGet(25, 10).value, 127);
    for (int x = 0; x <= 50; ++x) EXPECT_EQ(img.PixelGet(x, 11).value, 0) << x;  // f = 0: neighbour at 0
}

TEST(DrawLineAA, SharesOpacityAcrossTheLine) {
    CImage8 img(20, 20);
    img.Fill(TBpp8(0));
    // y runs from 2.0 to 4.0 over 8 columns: a quarter pixel per step.
    ASSERT_TRUE(DrawLineAA(&img, 0, 2, 255, 8, 4, 255, TBpp8(255)));
    EXPECT_EQ(img.PixelGet(0, 2).value, 255);
    EXPECT_EQ(img.PixelGet(1, 2).value, 191);  // f = 64
    EXPECT_EQ(img.PixelGet(1, 3).value, 64);
    EXPECT_EQ(img.PixelGet(2, 2).value, 127);  // f = 128
    EXPECT_EQ(img.PixelGet(2, 3).value, 128);
    // Ends in the same whole pixel: one step at the start opacity.
    CImage8 one(4, 4);
    one.Fill(TBpp8(0));
    ASSERT_TRUE(DrawLineAA(&one, 1.2, 1.1, 200, 1.7, 1.9, 10, TBpp8(255)));
    EXPECT_EQ(Painted(one), PixelSet({{1, 1}}));
    EXPECT_EQ(one.PixelGet(1, 1).value, 200);
}

TEST(DrawLine, TiledWritesAllocateOnlyWhereTheyChangeSomething) {
    // 1-bit: opacity below 128 changes no bit, yet tiles whose flat value
    // differs from the colour are allocated; a tile already flat in the
    // colour stays flat.
    Tile1 bits;
    ASSERT_TRUE(bits.Resize(300, 10));
    ASSERT_TRUE(DrawLine(&bits, 0, 5, 299, 5, TBpp1(1), 127));
    EXPECT_NE(bits.Tile(0, 0), nullptr);
    EXPECT_NE(bits.Tile(2, 0), nullptr);
    EXPECT_EQ(bits.PixelGet(10, 5).value, 0);
    ASSERT_TRUE(DrawLine(&bits, 0, 5, 299, 5, TBpp1(1), 200));
    EXPECT_EQ(bits.PixelGet(10, 5).value, 1);

    Tile8 grey;
    ASSERT_TRUE(grey.Resize(256, 256));
    ASSERT_TRUE(DrawLineAA(&grey, 0, 3, 255, 255, 3, 255, TBpp8(0)));  // the tiles' own colour
    EXPECT_EQ(grey.Tile(0, 0), nullptr);
    EXPECT_EQ(grey.Tile(1, 0), nullptr);
}

TEST(DrawLineAA, FarMinorEndsOnALargeLayerDoNotOverflow) {
    // On a layer of the largest document size, a line whose clipped end lies
    // below the image still steps correctly: its minor coordinate shifted
    // into 16.16 passes 2^31.
    Tile8 layer;
    ASSERT_TRUE(layer.Resize(32760, 32760));
    ASSERT_TRUE(DrawLineAA(&layer, 0, 40000, 255, 32700, 8000, 255, TBpp8(255)));
    // dy = (-32000 << 16) / 32700 per column.
    const int64_t dy = (int64_t{-32000} * 65536) / 32700;
    for (int x : {9000, 16000, 32700}) {
        const int64_t y = int64_t{40000} * 65536 + dy * x;
        const int row = static_cast<int>(y >> 16);
        const int f = static_cast<int>((y >> 8) & 255);
        EXPECT_EQ(layer.PixelGet(x, row).value, (255 - f) * 255 / 255) << x;
    }
}

}  // namespace
}  // namespace neet
