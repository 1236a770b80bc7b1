/*
 * Checks the three clipping helpers (integer blits, rectangle fills and stretched blits) against
 * tables of cases. Each case builds an input record and runs the helper against the source and
 * destination sizes. It then compares the returned flag and, for accepted cases, every adjusted
 * field. Integer cases include INT_MAX and INT_MIN extents, so the helpers must clip without
 * wrapping. Stretched cases include NaN, infinity and fractional starts.
 */
#include "engine/image/clip.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>

namespace {

using neet::TClipBltInfo;
using neet::TClipBltStrInfo;
using neet::TClipFillInfo;
using neet::TClipSize;

// One blit case; the fields of in and out follow the order sx, sy, w, h, dx, dy that the loop
// passes to SetClipBltInfo.
struct BltCase {
    const char* what;
    TClipSize src, dst;
    TClipBltInfo in;
    bool ok;
    TClipBltInfo out;  // checked only when ok
};

TEST(ClipBltInfo, Table) {
    // Clipping one side moves the other by the same amount. In the second case sx = -5 drops 5
    // columns, so sx becomes 0, w 20 becomes 15 and dx 10 becomes 15. For the huge width, sx = 10
    // leaves 90 source columns and dx = 20 leaves 80 destination columns, so w ends at 80.
    const BltCase cases[] = {
        {"inside", {100, 100}, {100, 100}, {10, 20, 30, 40, 5, 6}, true, {10, 20, 30, 40, 5, 6}},
        {"negative sx shifts the destination",
         {100, 100},
         {100, 100},
         {-5, 0, 20, 10, 10, 0},
         true,
         {0, 0, 15, 10, 15, 0}},
        {"negative dx shifts the source",
         {100, 100},
         {100, 100},
         {10, 0, 20, 10, -5, 0},
         true,
         {15, 0, 15, 10, 0, 0}},
        {"negative sy and dy", {100, 100}, {100, 100}, {0, -3, 10, 10, 0, -4}, true, {0, 1, 10, 6, 0, 0}},
        {"source right edge", {50, 50}, {100, 100}, {40, 0, 30, 10, 0, 0}, true, {40, 0, 10, 10, 0, 0}},
        {"destination right and bottom edge",
         {100, 100},
         {20, 10},
         {0, 0, 30, 30, 15, 5},
         true,
         {0, 0, 5, 5, 15, 5}},
        {"sx + w exactly 0 passes the first test, fails the last",
         {100, 100},
         {100, 100},
         {-10, 0, 10, 10, 50, 0},
         false,
         {}},
        {"source entirely left", {100, 100}, {100, 100}, {-30, 0, 10, 10, 0, 0}, false, {}},
        {"destination entirely right", {100, 100}, {100, 100}, {0, 0, 10, 10, 100, 0}, false, {}},
        {"destination entirely above", {100, 100}, {100, 100}, {0, 0, 10, 10, 0, -10}, false, {}},
        {"negative width", {100, 100}, {100, 100}, {10, 10, -5, 10, 50, 50}, false, {}},
        // Callers pass INT_MAX for "to the edge"; the sums must not wrap.
        {"huge width", {100, 100}, {100, 100}, {10, 0, INT_MAX, 5, 20, 0}, true, {10, 0, 80, 5, 20, 0}},
        {"huge negative start", {100, 100}, {100, 100}, {INT_MIN, 0, INT_MAX, 5, 0, 0}, false, {}},
    };
    for (const BltCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The record is filled through SetClipBltInfo rather than copied from c.in, so the setter
        // is exercised too.
        TClipBltInfo r;
        neet::SetClipBltInfo(&r, c.in.sx, c.in.sy, c.in.w, c.in.h, c.in.dx, c.in.dy);
        // ASSERT_EQ returns from the test on the first wrong flag, so no later case runs after it.
        ASSERT_EQ(neet::ClipBltInfo(c.src, c.dst, &r), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(r.sx, c.out.sx);
        EXPECT_EQ(r.sy, c.out.sy);
        EXPECT_EQ(r.w, c.out.w);
        EXPECT_EQ(r.h, c.out.h);
        EXPECT_EQ(r.dx, c.out.dx);
        EXPECT_EQ(r.dy, c.out.dy);
    }
}

// Fills are clipped against a fixed 100 × 100 image; records are x, y, w, h. For {-10, -10, 20,
// 20} the 10 pixels before the origin are cut, leaving {0, 0, 10, 10}. {90, 95, 20, 20} is cut at
// the right and bottom edges to 10 × 5.
TEST(ClipFillInfo, Table) {
    struct Case {
        TClipFillInfo in;
        bool ok;
        TClipFillInfo out;
    };
    const Case cases[] = {
        {{-10, -10, 20, 20}, true, {0, 0, 10, 10}},
        {{100, 0, 5, 5}, false, {100, 0, 5, 5}},
        {{0, 100, 5, 5}, false, {0, 100, 5, 5}},
        {{-5, 0, 5, 5}, false, {-5, 0, 5, 5}},
        {{10, 10, 0, 5}, false, {10, 10, 0, 5}},
        {{10, 10, 5, -1}, false, {10, 10, 5, -1}},
        {{90, 95, 20, 20}, true, {90, 95, 10, 5}},
        {{-5, -5, 200, 200}, true, {0, 0, 100, 100}},
        {{50, 50, INT_MAX, INT_MAX}, true, {50, 50, 50, 50}},
    };
    for (const Case& c : cases) {
        // Starting from a copy of the input lets rejected cases be compared against their
        // untouched values.
        TClipFillInfo r = c.in;
        SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.w << "," << c.in.h);
        ASSERT_EQ(neet::ClipFillInfo({100, 100}, &r), c.ok);
        // A rejection leaves the record as it was.
        EXPECT_EQ(r.x, c.out.x);
        EXPECT_EQ(r.y, c.out.y);
        EXPECT_EQ(r.w, c.out.w);
        EXPECT_EQ(r.h, c.out.h);
    }
}

TEST(ClipBltStrInfo, StartFractionMovesTheSampleBack) {
    // Step 2 (source 20 wide into 10 destination pixels), destination starting at 2.5.
    TClipBltStrInfo r{3, 0, 20, 10, 2.5, 0, 10, 10, 0, 0};
    ASSERT_TRUE(neet::ClipBltStrInfo({100, 100}, {100, 100}, &r));
    EXPECT_DOUBLE_EQ(r.xStep, 2.0);
    EXPECT_DOUBLE_EQ(r.yStep, 1.0);
    EXPECT_DOUBLE_EQ(r.sx, 2.0);

    TClipBltStrInfo low{0.5, 0, 20, 10, 2.5, 0, 10, 10, 0, 0};
    ASSERT_TRUE(neet::ClipBltStrInfo({100, 100}, {100, 100}, &low));
    EXPECT_DOUBLE_EQ(low.sx, 0.0);
}

// A width of 3.2 covers part of a fourth pixel, so dw becomes 4, while the whole height 5 is kept.
TEST(ClipBltStrInfo, DestinationSizeRoundsUp) {
    TClipBltStrInfo r{0, 0, 3.2, 5, 0, 0, 3.2, 5, 0, 0};
    ASSERT_TRUE(neet::ClipBltStrInfo({100, 100}, {100, 100}, &r));
    EXPECT_DOUBLE_EQ(r.dw, 4.0);
    EXPECT_DOUBLE_EQ(r.dh, 5.0);
}

// Worked values at step 2. Case a drops 4 source units, which is 4 / 2 = 2 destination pixels, so
// dx = 2 and dw = 8. Case b drops 3 destination pixels, which is 3 × 2 = 6 source units, so sx = 6
// and dw = 7. Case c has 10 of 20 source columns left, which is 5 destination pixels. Case d has 5
// of its 10 pixels inside 100.
TEST(ClipBltStrInfo, ClipsBothSides) {
    // Negative source start: the destination moves right by -sx / step.
    TClipBltStrInfo a{-4, 0, 20, 10, 0, 0, 10, 10, 0, 0};
    ASSERT_TRUE(neet::ClipBltStrInfo({100, 100}, {100, 100}, &a));
    EXPECT_DOUBLE_EQ(a.dx, 2.0);
    EXPECT_DOUBLE_EQ(a.dw, 8.0);
    EXPECT_DOUBLE_EQ(a.sx, 0.0);

    // Negative destination start: the source moves right by step * -dx.
    TClipBltStrInfo b{0, 0, 20, 10, -3, 0, 10, 10, 0, 0};
    ASSERT_TRUE(neet::ClipBltStrInfo({100, 100}, {100, 100}, &b));
    EXPECT_DOUBLE_EQ(b.dx, 0.0);
    EXPECT_DOUBLE_EQ(b.dw, 7.0);
    EXPECT_DOUBLE_EQ(b.sx, 6.0);

    // Source running past its right edge shortens the destination.
    TClipBltStrInfo c{10, 0, 20, 10, 0, 0, 10, 10, 0, 0};
    ASSERT_TRUE(neet::ClipBltStrInfo({20, 100}, {100, 100}, &c));
    EXPECT_DOUBLE_EQ(c.dw, 5.0);

    // Destination past its right edge.
    TClipBltStrInfo d{0, 0, 10, 10, 95, 0, 10, 10, 0, 0};
    ASSERT_TRUE(neet::ClipBltStrInfo({100, 100}, {100, 100}, &d));
    EXPECT_DOUBLE_EQ(d.dw, 5.0);
}

// Each case must be refused: empty or negative extents, starts wholly outside either image, and
// non-finite coordinates or sizes.
TEST(ClipBltStrInfo, Rejections) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const TClipBltStrInfo cases[] = {
        {0, 0, 10, 10, 0, 0, 0, 10, 0, 0},     // empty destination
        {0, 0, 10, 10, 0, 0, 10, -1, 0, 0},    // negative destination height
        {0, 0, 0, 10, 0, 0, 10, 10, 0, 0},     // empty source
        {0, 0, 10, 10, 100, 0, 10, 10, 0, 0},  // right of the destination
        {0, 0, 10, 10, -20, 0, 10, 10, 0, 0},  // left of the destination
        {200, 0, 10, 10, 0, 0, 10, 10, 0, 0},  // right of the source
        {nan, 0, 10, 10, 0, 0, 10, 10, 0, 0}, {0, 0, 10, 10, 0, 0, inf, 10, 0, 0},
    };
    // Cases are taken by value because ClipBltStrInfo writes through its pointer and the array is
    // const.
    for (TClipBltStrInfo r : cases) {
        SCOPED_TRACE(testing::Message() << r.sx << " " << r.sw << " " << r.dx << " " << r.dw << " " << r.dh);
        EXPECT_FALSE(neet::ClipBltStrInfo({100, 100}, {100, 100}, &r));
    }
}

}  // namespace
