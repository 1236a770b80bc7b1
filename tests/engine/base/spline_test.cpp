/*
 * Pins the behaviour of the Catmull-Rom helpers and the nearest-point searches with table-driven
 * cases. It covers scalar and point interpolation, the two ways of supplying neighbours past a
 * list's ends, and the step count per span length. It also covers stroke building and the searches
 * over vertices, polyline edges and Bezier path segments. Each row is a hand-traced expected
 * value, so a change to a formula shows up as one failing row.
 */
#include "engine/base/spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/base/bezier.h"
#include "engine/base/line.h"
#include "tests/engine/base/geometry_expect.h"

namespace {

using kvtest::ExpectPoint;
using kvtest::ExpectPoints;
using kvtest::Pt;
using kvtest::Pts;
using neet::CCatmullRom;

TEST(CCatmullRom, InterpolatesBetweenTheMiddlePoints) {
    // Each row interpolates between p1 and p2, with p0 and p3 as neighbours, and t 0 and 1 return
    // p1 and p2 exactly. The last row, 0,0,10,20 at t 0.5, traces with the Catmull-Rom polynomial
    // as half of 0 + 5 + 5 − 1.25 = 8.75, giving 4.375.
    const struct {
        double p0, p1, p2, p3, t, value;
    } cases[] = {
        {0, 0, 10, 10, 0, 0},   {0, 0, 10, 10, 1, 10},   {0, 0, 10, 10, 0.5, 5},
        {0, 10, 20, 30, 0.5, 15}, {0, 10, 20, 30, 0.25, 12.5}, {0, 0, 10, 20, 0.5, 4.375},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(CCatmullRom::Interp(c.p0, c.p1, c.p2, c.p3, c.t), c.value);
    ExpectPoint(CCatmullRom::Interp(Pt{0, 0}, Pt{0, 10}, Pt{10, 20}, Pt{10, 30}, 0.5), {5, 15});
}

TEST(CCatmullRom, EndNeighboursRepeatedOrExtrapolated) {
    const Pts line{{0, 0}, {10, 0}, {20, 0}};
    double x = 0, y = 0;
    // Clamping repeats point 0 as the missing left neighbour, so span 0 sees 0,0,10,20 and gives
    // the same 4.375 as the scalar table.
    ASSERT_TRUE(CCatmullRom::GetPosClamp(line, 0, 0.5, &x, &y));
    EXPECT_DOUBLE_EQ(x, 4.375);
    // Prediction supplies −2.5 as the left neighbour instead, and −2.5,0,10,20 moves the midpoint
    // to 4.53125.
    ASSERT_TRUE(CCatmullRom::GetPosPredict(line, 0, 0.5, &x, &y));
    EXPECT_NEAR(x, 4.53125, 1e-12);
    ASSERT_TRUE(CCatmullRom::GetPosPredict(line, 1, 1, &x, &y));
    ExpectPoint({x, y}, {20, 0});
}

TEST(PredictPoint, ExtrapolatesBeyondEitherEnd) {
    const Pts straight{{0, 0}, {10, 0}, {20, 0}};
    const Pts turning{{0, 0}, {10, 0}, {10, 10}};
    const Pts two{{1, 2}, {3, 4}};
    // On a straight run the predicted point lies a quarter of the last step beyond the end (20 +
    // 2.5, 0 − 2.5), and any index further out returns that same point. With only two points the
    // end point is simply repeated.
    const struct {
        const char* name;
        const Pts* points;
        int i;
        Pt want;
    } cases[] = {
        {"inside", &straight, 1, {10, 0}},
        {"after a straight run", &straight, 3, {22.5, 0}},
        {"far after is the same point", &straight, 9, {22.5, 0}},
        {"before a straight run", &straight, -1, {-2.5, 0}},
        {"continues a left turn", &turning, 3, {7.5, 10}},
        {"two points repeat the first", &two, -1, {1, 2}},
        {"two points repeat the last", &two, 2, {3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectPoint(neet::PredictPoint(*c.points, c.i), c.want, 1e-12);
    }
    ExpectPoint(neet::PredictPoint({}, 0), {0, 0});
    // Repeated end points have no direction: extrapolation stays finite.
    Pt p = neet::PredictPoint({{5, 5}, {5, 5}, {5, 5}}, 3);
    ExpectPoint(p, {5, 5});
}

TEST(ClampPoint, RepeatsTheEndPoints) {
    const Pts pts{{1, 1}, {2, 2}, {3, 3}};
    // Indices below zero or past the end take the first or last point, and an empty list yields
    // the origin.
    ExpectPoint(neet::ClampPoint(pts, -5), {1, 1});
    ExpectPoint(neet::ClampPoint(pts, 1), {2, 2});
    ExpectPoint(neet::ClampPoint(pts, 7), {3, 3});
    ExpectPoint(neet::ClampPoint({}, 2), {0, 0});
}

TEST(CCatmullRom, StepsPerSpanLength) {
    // The table fixes the mapping rather than a formula: steps are not monotonic in length (30
    // gives 15, 31 gives 6), huge lengths stop at kMaxGeometrySteps, and NaN falls back to 5.
    const struct {
        double length;
        int steps;
    } cases[] = {{1, 1}, {2, 5}, {15, 5}, {16, 8}, {30, 15}, {31, 6}, {100, 20}, {1e300, neet::kMaxGeometrySteps},
                 {std::numeric_limits<double>::quiet_NaN(), 5}};
    for (const auto& c : cases) EXPECT_EQ(CCatmullRom::SubdivNum(c.length), c.steps) << c.length;
}

TEST(CCatmullRom, StrokeFollowsTheSplineFromFirstToLastPoint) {
    // The output starts non-empty to show that CreateStroke replaces it. A 10-long span gets 5
    // steps with clamped neighbours 0,0,10,10, so t 0.2 gives half of 2 + 1.2 − 0.16, which is
    // 1.52.
    Pts out{{9, 9}};
    CCatmullRom::CreateStroke({{0, 0}, {10, 0}}, out);
    ExpectPoints(out, {{0, 0}, {1.52, 0}, {3.76, 0}, {6.24, 0}, {8.48, 0}, {10, 0}}, 1e-12);

    const Pts zigzag{{0, 0}, {40, 10}, {80, -10}, {120, 5}};
    CCatmullRom::CreateStroke(zigzag, out);
    ASSERT_GT(out.size(), zigzag.size());
    EXPECT_EQ(out.front(), zigzag.front());
    EXPECT_EQ(out.back(), zigzag.back());
    for (const Pt& p : zigzag) {  // every input point is on the stroke
        int idx = 0;
        // A distance of 0 means each control point appears as an exact vertex of the stroke.
        EXPECT_NEAR(neet::NearestVertex(out, p.x, p.y, &idx), 0, 1e-9);
    }

    // A single point yields no stroke, while two equal points collapse to one.
    CCatmullRom::CreateStroke({{3, 3}}, out);
    EXPECT_TRUE(out.empty());
    CCatmullRom::CreateStroke({{3, 3}, {3, 3}}, out);
    ExpectPoints(out, {{3, 3}});
}

TEST(NearestVertex, LaterPointWinsTies) {
    int index = -1;
    EXPECT_DOUBLE_EQ(neet::NearestVertex({{0, 0}, {10, 0}, {4, 3}}, 0, 0, &index), 0);
    EXPECT_EQ(index, 0);
    // (−5,0) and (5,0) are both 5 from the origin, and the later index 1 is reported.
    EXPECT_DOUBLE_EQ(neet::NearestVertex({{-5, 0}, {5, 0}, {50, 50}}, 0, 0, &index), 5);
    EXPECT_EQ(index, 1);
    index = 7;
    EXPECT_EQ(neet::NearestVertex({}, 1, 1, &index), 0);
    EXPECT_EQ(index, 0);
}

TEST(NearestPos, NearestPolylineEdge) {
    const Pts open{{0, 0}, {10, 0}, {10, 10}};
    const Pts square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // For (−2,5) on the open square, only edge 1, from (10,0) to (10,10), has a foot within its
    // span, 12 away. Closing the path makes edge 3 nearest at 2. A point whose perpendicular
    // misses every edge gives index −1, and equal edges go to the first one.
    const struct {
        const char* name;
        const Pts* points;
        bool closed;
        Pt p;
        int index;
        Pt foot;
        double dist;
    } cases[] = {
        {"above the first edge", &open, false, {5, 3}, 0, {5, 0}, 3},
        {"no foot on any edge", &open, false, {20, 20}, -1, {}, 0},
        {"open square skips the closing edge", &square, false, {-2, 5}, 1, {10, 5}, 12},
        {"closed square uses it", &square, true, {-2, 5}, 3, {0, 5}, 2},
        {"the first of equal edges wins", &square, true, {5, 5}, 0, {5, 0}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int index = 99;
        double fx = -1, fy = -1;
        EXPECT_NEAR(neet::NearestPos(*c.points, c.closed, c.p.x, c.p.y, &index, &fx, &fy), c.dist,
                    1e-12);
        EXPECT_EQ(index, c.index);
        if (c.index >= 0) ExpectPoint({fx, fy}, c.foot);
    }
    // A closed empty list has no closing edge to read.
    int index = 99;
    double fx = -1, fy = -1;
    EXPECT_EQ(neet::NearestPos(Pts{}, true, 1, 1, &index, &fx, &fy), 0);
    EXPECT_EQ(index, -1);
    // With no edge found, the foot outputs keep their −1.
    EXPECT_EQ(fx, -1);
}

TEST(NearestPos, NearestPointOnABezierPath) {
    neet::CBezierPath path;
    // The path starts at the origin, as the (−3,−4) case shows, then runs straight to (100,0) and
    // (100,100).
    path.AddL(100, 0);
    path.AddL(100, 100);
    const struct {
        Pt p;
        int segment;
        double dist;
        Pt on;
    } cases[] = {
        {{37.3, 4}, 0, 4, {37.3, 0}},
        {{104, 60}, 1, 4, {100, 60}},
        {{-3, -4}, 0, 5, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.p.x << ", " << c.p.y << ")");
        int seg = -1;
        double t = -1;
        double d = neet::NearestPos(&path, c.p.x, c.p.y, &seg, &t);
        EXPECT_EQ(seg, c.segment);
        // The loose tolerances on distance and on the re-evaluated point allow the search result
        // to be approximate.
        EXPECT_NEAR(d, c.dist, 0.05);
        double x = 0, y = 0;
        ASSERT_TRUE(path.GetPos(seg, t, x, y));
        ExpectPoint({x, y}, c.on, 0.5);
    }
    neet::CBezierPath empty;
    int seg = 5;
    double t = 5;
    // An empty path returns 0 and zeroes both segment and t.
    EXPECT_EQ(neet::NearestPos(&empty, 1, 1, &seg, &t), 0);
    EXPECT_EQ(seg, 0);
    EXPECT_EQ(t, 0);
}

TEST(NearestPosX, SearchesTheSegmentSpanningX) {
    neet::CBezierPath path;
    path.AddL(10, 0);
    path.AddL(20, 5);
    int seg = -1;
    double t = -1;
    // x 15 lies in segment 1's x range, and the result stays near 0 although y is 99, so the y
    // argument does not enter this distance.
    EXPECT_NEAR(neet::NearestPosX(&path, 15, 99, &seg, &t), 0, 0.2);
    EXPECT_EQ(seg, 1);
    double x = 0, y = 0;
    path.GetPos(seg, t, x, y);
    EXPECT_NEAR(x, 15, 0.2);

    // Outside every segment's x range the first segment is searched.
    EXPECT_DOUBLE_EQ(neet::NearestPosX(&path, -5, 0, &seg, &t), 5);
    EXPECT_EQ(seg, 0);
    EXPECT_EQ(t, 0);

    neet::CBezierPath empty;
    EXPECT_EQ(neet::NearestPosX(&empty, 1, 1, &seg, &t), 0);
}

}  // namespace
