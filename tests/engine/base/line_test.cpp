/*
 * Tests the line segment type through tables of cases. The cases cover where two lines cross,
 * including parallel, vertical and single-point lines, and whether a point lies between the
 * perpendiculars at the ends. They also cover the perpendicular foot and distance, the position
 * ratio, shifting along the normal, and crossing a fixed x or y. Both cross-point methods are held
 * to the same answers, and failing calls must leave their output untouched.
 */
#include "engine/base/line.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/base/geometry_expect.h"

namespace {

using kvtest::ExpectPoint;
using kvtest::Pt;
using neet::CLine;

TEST(CLine, CrossPointOfTwoLines) {
    struct Case {
        const char* name;
        CLine a, b;
        bool crosses;
        Pt at;
    };
    // A single-point line acts as the horizontal y = 7, so it meets x = 4 at (4, 7). The two
    // slopes solve x/2 = 10 − x, giving x = 20/3.
    const Case cases[] = {
        {"diagonals", {0, 0, 10, 10}, {0, 10, 10, 0}, true, {5, 5}},
        {"horizontal and vertical", {0, 0, 10, 0}, {5, -5, 5, 5}, true, {5, 0}},
        {"vertical and horizontal", {5, -5, 5, 5}, {0, 3, 10, 3}, true, {5, 3}},
        {"horizontal and sloped", {0, 4, 10, 4}, {0, 0, 10, 10}, true, {4, 4}},
        {"vertical and sloped", {3, 0, 3, 1}, {0, 0, 10, 5}, true, {3, 1.5}},
        {"sloped and horizontal", {0, 0, 10, 5}, {0, 2, 1, 2}, true, {4, 2}},
        {"sloped and vertical", {0, 0, 10, 5}, {6, 0, 6, 1}, true, {6, 3}},
        {"two slopes", {0, 0, 10, 5}, {0, 10, 10, 0}, true, {20.0 / 3, 10.0 / 3}},
        {"single point counts as horizontal", {2, 7, 2, 7}, {4, 0, 4, 1}, true, {4, 7}},
        {"two horizontals", {0, 0, 10, 0}, {0, 1, 10, 1}, false, {}},
        {"two verticals", {0, 0, 0, 10}, {1, 0, 1, 10}, false, {}},
        {"parallel slopes", {0, 0, 10, 10}, {0, 1, 10, 11}, false, {}},
    };
    // Outputs start at (−99, −99) so that a call reporting no crossing can be seen not to write.
    // The newer method must match the older one exactly.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pt out{-99, -99}, outNew{-99, -99};
        EXPECT_EQ(c.a.GetCrossPoint(&c.b, &out), c.crosses);
        EXPECT_EQ(c.a.GetCrossPointNew(&c.b, &outNew), c.crosses);
        if (c.crosses) {
            ExpectPoint(out, c.at);
            EXPECT_EQ(outNew, out);
        } else {
            EXPECT_EQ(out, Pt(-99, -99));
        }
    }
}

TEST(CLine, BetweenThePerpendicularsOfItsEnds) {
    struct Case {
        CLine line;
        Pt p;
        bool between;
    };
    // Both perpendiculars count, end points included, and a single-point line accepts every point.
    // For the diagonal, (−1, 2) projects to 1 along (1, 1) and is accepted, while (−2, 1) projects
    // to −1 and is not.
    const Case cases[] = {
        {{0, 0, 10, 0}, {5, 3}, true},   {{0, 0, 10, 0}, {-1, 0}, false},
        {{0, 0, 10, 0}, {11, 2}, false}, {{0, 0, 10, 0}, {0, 7}, true},
        {{0, 0, 10, 0}, {10, -4}, true}, {{0, 0, 10, 0}, {0, 0}, true},
        {{3, 3, 3, 3}, {50, -8}, true},  {{0, 0, 10, 10}, {-1, 2}, true},
        {{0, 0, 10, 10}, {-2, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "p = (" << c.p.x << ", " << c.p.y << ")");
        EXPECT_EQ(c.line.Between(&c.p), c.between);
    }
}

TEST(CLine, PerpendicularFootAndDistance) {
    struct Case {
        CLine line;
        Pt p;
        Pt foot;
        double dist;
    };
    const Case cases[] = {
        {{0, 0, 10, 0}, {5, 5}, {5, 0}, 5},
        {{1, 1, 1, 1}, {5, 5}, {1, 1}, std::sqrt(32.0)},
        {{2, 0, 2, 10}, {-3, 4}, {2, 4}, 5},
        {{0, 0, 10, 10}, {0, 10}, {5, 5}, std::sqrt(50.0)},
        // The foot may lie beyond the segment.
        {{0, 0, 10, 10}, {30, 10}, {20, 20}, std::sqrt(200.0)},
    };
    for (const Case& c : cases) {
        double d = -1, fx = -1, fy = -1;
        // The distance is to the infinite line through the ends, or to the point itself when both
        // ends coincide.
        c.line.ToVirticalPoint(&c.p, &d, &fx, &fy);
        ExpectPoint({fx, fy}, c.foot);
        EXPECT_NEAR(d, c.dist, 1e-9);
    }
}

TEST(CLine, PositionRatio) {
    const CLine line(0, 0, 10, 0);
    const struct {
        Pt p;
        double ratio;
    } cases[] = {{{5, 0}, 0.25}, {{-3, 1}, 0}, {{14, 1}, 1}, {{10, 0}, 1}, {{2, 4}, 0.2}};
    // Each case fits |p − start|² / length², kept to 0..1, with 0 before the start: (5, 0) gives
    // 25/100 = 0.25 and (2, 4) gives (4 + 16)/100 = 0.2.
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(line.ToThePointRatio(&c.p), c.ratio);
    const CLine point(4, 4, 4, 4);
    const Pt p{1, 1};
    // A single-point line gives 0 instead of dividing by a zero length.
    EXPECT_EQ(point.ToThePointRatio(&p), 0);
}

TEST(CLine, MoveParallelAlongTheNormal) {
    CLine line(0, 0, 10, 0);
    line.MoveParallel(2);
    ExpectPoint({line.x0, line.y0}, {0, 2});
    ExpectPoint({line.x1, line.y1}, {10, 2});

    CLine up(0, 0, 0, 10);
    up.MoveParallel(3);  // the normal of a downward line points toward −x
    ExpectPoint({up.x0, up.y0}, {-3, 0});

    // A single-point line has no normal: it stays put instead of turning NaN.
    CLine point(4, 5, 4, 5);
    point.MoveParallel(7);
    EXPECT_EQ(point.x0, 4);
    EXPECT_EQ(point.y0, 5);
    EXPECT_EQ(point.x1, 4);
    EXPECT_EQ(point.y1, 5);
}

TEST(CLine, CrossAtAbscissaOrOrdinate) {
    Pt out{-1, -1};
    // CrossX on (0,0)–(10,5) at x = 4 gives y = 4 × 5/10 = 2, and CrossY at y = 4 gives x = 4 ×
    // 10/5 = 8. A vertical line crosses any y at its own x.
    ASSERT_TRUE(CLine::CrossX({0, 0}, {10, 5}, 4, out));
    ExpectPoint(out, {4, 2});
    ASSERT_TRUE(CLine::CrossY({0, 0}, {10, 5}, 4, out));
    ExpectPoint(out, {8, 4});
    ASSERT_TRUE(CLine::CrossY({3, 0}, {3, 5}, 9, out));
    ExpectPoint(out, {3, 9});

    // Lines without a single answer report it and leave the output alone
    // rather than returning infinities.
    out = {-1, -1};
    EXPECT_FALSE(CLine::CrossX({3, 0}, {3, 5}, 4, out));
    EXPECT_FALSE(CLine::CrossY({0, 2}, {10, 2}, 4, out));
    EXPECT_FALSE(CLine::CrossY({1, 1}, {1, 1}, 4, out));
    EXPECT_EQ(out, Pt(-1, -1));
}

}  // namespace
