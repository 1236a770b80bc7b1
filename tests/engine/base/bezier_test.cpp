#include "engine/base/bezier.h"

#include "engine/base/line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "tests/engine/base/geometry_expect.h"

namespace {

using kvtest::ExpectPoint;
using kvtest::ExpectPoints;
using kvtest::Pt;
using kvtest::Pts;
using neet::CBezier;
using neet::CBezierPath;

void ExpectCurve(const CBezier* c, double p0, double p1, double p2, double p3, double tol = 0) {
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR(c->p0, p0, tol);
    EXPECT_NEAR(c->p1, p1, tol);
    EXPECT_NEAR(c->p2, p2, tol);
    EXPECT_NEAR(c->p3, p3, tol);
}

// A curve from (0, 0) along the x axis whose handles sit at the thirds, so it
// is not "linear" (it gets subdivided) but its points are x = len × t.
CBezierPath StraightCurve(double len) {
    CBezierPath path;
    path.AddC(len / 3, 0, 2 * len / 3, 0, len, 0);
    return path;
}

TEST(CBezier, ValuesRangeAndLinearity) {
    CBezier c(1, 5, -2, 4);
    EXPECT_EQ(c.GetPos(0), 1);
    EXPECT_EQ(c.GetPos(1), 4);
    EXPECT_DOUBLE_EQ(c.GetPos(0.5), (1 + 3 * 5 + 3 * -2 + 4) / 8.0);
    double mn = 0, mx = 0;
    c.GetRange(mn, mx);
    EXPECT_EQ(mn, -2);
    EXPECT_EQ(mx, 5);
    EXPECT_FALSE(c.IsLinear());
    EXPECT_TRUE(CBezier(1, 1, 4, 4).IsLinear());
    c.Move(10);
    ExpectCurve(&c, 11, 15, 8, 14);
}

TEST(CBezier, LengthOfThePolylineAlongTheCurve) {
    CBezier x(0, 10, 20, 30), y(0, 40.0 / 3, 80.0 / 3, 40);
    EXPECT_NEAR(neet::BezierLength(&x, &y, 7), 50, 1e-9);
    EXPECT_EQ(neet::BezierLength(&x, &y, 0), 0);
    EXPECT_EQ(neet::BezierLength(&x, &y, -3), 0);
    // A quarter-circle-like curve: more steps measure longer, toward the arc.
    CBezier qx(10, 10, 5.5228, 0), qy(0, 5.5228, 10, 10);
    double coarse = neet::BezierLength(&qx, &qy, 2), fine = neet::BezierLength(&qx, &qy, 64);
    EXPECT_LT(coarse, fine);
    EXPECT_NEAR(fine, 10 * std::numbers::pi / 2, 0.01);
    neet::CBezierPos pos{10, 10, 5.5228, 0, 0, 5.5228, 10, 10};
    EXPECT_EQ(neet::BezierLength(&pos, 64), fine);
}

TEST(CBezier, PointsToBezierUsesNeighbourChords) {
    Pt a{0, 0}, b{10, 0}, c{20, 10}, d{30, 10};
    CBezier x, y;
    neet::PointsToBezier(&a, &b, &c, &d, &x, &y, 0.2);
    ExpectCurve(&x, 10, 14, 16, 20, 1e-12);
    ExpectCurve(&y, 0, 2, 8, 10, 1e-12);
}

TEST(CBezierPath, CommandsContinueAtThePen) {
    CBezierPath path(1, 2);
    path.AddL(5, 2);                // line from the constructor's pen
    path.AddC(6, 3, 7, 4, 8, 5);    // both handles given
    path.AddV(9, 6, 10, 7);         // first handle on the start
    path.AddY(11, 8, 12, 9);        // second handle on the end
    path.AddM(20, 20);              // move: a single point
    path.SetM(30, 30);
    path.AddL(31, 30);              // continues at SetM's pen
    ASSERT_EQ(path.X().size(), 6u);
    ExpectCurve(path.X(0), 1, 1, 5, 5);
    ExpectCurve(path.Y(0), 2, 2, 2, 2);
    ExpectCurve(path.X(1), 5, 6, 7, 8);
    ExpectCurve(path.Y(1), 2, 3, 4, 5);
    ExpectCurve(path.X(2), 8, 8, 9, 10);
    ExpectCurve(path.Y(2), 5, 5, 6, 7);
    ExpectCurve(path.X(3), 10, 11, 12, 12);
    ExpectCurve(path.Y(3), 7, 8, 9, 9);
    ExpectCurve(path.X(4), 20, 20, 20, 20);
    ExpectCurve(path.X(5), 30, 30, 31, 31);
    EXPECT_TRUE(path.ManyParts());

    EXPECT_EQ(path.X(-1), nullptr);
    EXPECT_EQ(path.Y(6), nullptr);
    double x = -1, y = -1;
    EXPECT_FALSE(path.GetPos(6, 0.5, x, y));
    EXPECT_FALSE(path.Vertical(-1, 0.5, 1, x, y));
    EXPECT_EQ(path.Length(6, 5), 0);
    EXPECT_EQ(x, -1);

    path.Clear();
    EXPECT_TRUE(path.X().empty());
    EXPECT_FALSE(path.ManyParts());
    path.AddL(0, 0);  // the pen survives Clear
    ExpectCurve(path.X(0), 31, 31, 0, 0);
}

TEST(CBezierPath, ExportOneListAndSubPaths) {
    CBezierPath path;
    path.AddM(0, 0);
    path.AddL(10, 0);
    Pts one;
    path.ExportVertex(one);
    ExpectPoints(one, {{0, 0}, {0, 0}, {10, 0}});

    path.AddM(50, 50);
    path.AddL(50, 60);
    path.AddL(60, 60);
    std::vector<Pts> lists(3, Pts{{-1, -1}});  // replaced, not appended to
    path.ExportVertex(lists);
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_TRUE(lists[0].empty());
    ExpectPoints(lists[1], {{0, 0}, {10, 0}});
    ExpectPoints(lists[2], {{50, 50}, {50, 60}, {60, 60}});

    // The single-list export appends to what the list holds.
    Pts more{{7, 7}};
    CBezierPath line;
    line.AddL(3, 4);
    line.ExportVertex(more);
    ExpectPoints(more, {{7, 7}, {3, 4}});
}

TEST(CBezierPath, AdaptiveSubdivisionEndsExactly) {
    const struct {
        double length;
        int quality;
        int steps;
    } cases[] = {
        {20, 0, 5}, {20, 1, 15}, {39, 0, 5}, {45, 0, 4}, {100, 0, 10}, {100, 1, 30}, {3, 0, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "length " << c.length << " quality " << c.quality);
        CBezierPath path = StraightCurve(c.length);
        path.SetSubdivQuality(c.quality);
        EXPECT_EQ(path.SubdivNum(0), c.steps);
        Pts v;
        path.ExportVertex(v);
        ASSERT_EQ(v.size(), static_cast<size_t>(c.steps) + 1);
        for (int k = 0; k <= c.steps; ++k)
            ExpectPoint(v[k], {c.length * k / c.steps, 0}, 1e-9);
        EXPECT_EQ(v.back(), Pt(c.length, 0));  // exact, so outlines close
    }
}

TEST(CBezierPath, SubdivNumWithAGivenDefault) {
    const struct {
        double length;
        int quality;
        int steps;
    } cases[] = {
        {3, 0, 1}, {10, 0, 7}, {20, 0, 4}, {50, 0, 5}, {30, 0, 6}, {30.01, 0, 3}, {10, 1, 21},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "length " << c.length);
        CBezierPath path;
        path.AddL(c.length, 0);
        path.SetSubdivQuality(c.quality);
        EXPECT_EQ(path.SubdivNum(0, 7), c.steps);
    }
    CBezierPath empty;
    EXPECT_EQ(empty.SubdivNum(0, 7), 0);
    EXPECT_EQ(empty.SubdivNum(0), 0);
}

TEST(CBezierPath, AbsurdCoordinatesStayBounded) {
    // Scripts can scale a path freely; the step count must not follow a
    // coordinate of 1e12 (billions of vertices) or turn NaN into garbage.
    CBezierPath huge = StraightCurve(100);
    huge.Mul(1e12, 1e12);
    Pts v;
    huge.ExportVertex(v);
    EXPECT_EQ(v.size(), static_cast<size_t>(neet::kMaxGeometrySteps) + 1);
    EXPECT_EQ(v.back(), Pt(1e14, 0));
    neet::NRECT box = huge.PathRect();  // saturated pixels: no overflowing edge
    EXPECT_EQ(box.x, 0);
    EXPECT_GT(box.w, 0);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    CBezierPath bad;
    bad.AddC(nan, 0, 1, 1, 2, 2);
    Pts w;
    bad.ExportVertex(w);
    EXPECT_LE(w.size(), 6u);
    CBezierPath inf;
    inf.AddC(1, 1, std::numeric_limits<double>::infinity(), 0, 2, 2);
    EXPECT_LE(inf.SubdivNum(0), neet::kMaxGeometrySteps);
    EXPECT_LE(inf.SubdivNum(0, 3), neet::kMaxGeometrySteps);
}

TEST(CBezierPath, InvalidIndicesAddNothing) {
    CBezierPath path;
    path.AddL(10, 10);
    Pts v{{1, 1}};
    path.PushVertex(1, v);
    path.PushVertex(-1, v);
    ExpectPoints(v, {{1, 1}});
    EXPECT_TRUE(path.PathRect(1).IsNull());
    EXPECT_TRUE(path.PathRect(-5).IsNull());
    path.Resize(-3);  // a negative size empties rather than throwing
    EXPECT_TRUE(path.X().empty());
    EXPECT_TRUE(path.Y().empty());
}

TEST(CBezierPath, MoveFlagsFollowTheirSegments) {
    // Segments made by Resize have no flag; a move added after them must still
    // be recognised as the start of a new sub-path, not shifted onto segment 0.
    CBezierPath path;
    path.Resize(2);
    path.AddM(5, 5);
    path.AddL(6, 6);
    std::vector<Pts> lists;
    path.ExportVertex(lists);
    ASSERT_EQ(lists.size(), 2u);
    ExpectPoints(lists[0], {{0, 0}, {0, 0}, {0, 0}});
    ExpectPoints(lists[1], {{5, 5}, {6, 6}});

    // Shrinking drops the removed segments' flags with them.
    path.Resize(2);
    EXPECT_FALSE(path.ManyParts());
    path.AddL(7, 7);
    path.ExportVertex(lists);
    ASSERT_EQ(lists.size(), 1u);

    CBezierPath stroke;
    stroke.CreateStroke({{0, 0}, {10, 0}, {20, 5}}, 1);
    EXPECT_FALSE(stroke.ManyParts());
    stroke.AddSide(true);
    EXPECT_TRUE(stroke.ManyParts());
}

TEST(CBezierPath, PathRectUnitesControlPointsAsPixels) {
    CBezierPath path;
    EXPECT_TRUE(path.PathRect().IsNull());
    path.SetM(-0.5, 2.7);
    path.AddC(4.9, -3.2, 8, 8, 9.99, 1);
    neet::NRECT r = path.PathRect();
    // Truncated toward zero: −0.5 → 0, −3.2 → −3; each point covers 1 × 1.
    neet::NRECT want;
    want.Add(0, -3);
    want.Add(9, 8);
    EXPECT_TRUE(r.Same(&want));
    neet::NRECT one = path.PathRect(0);
    EXPECT_TRUE(one.Same(&want));
}

TEST(CBezierPath, CopiesKeepGeometryButNotQuality) {
    CBezierPath fine = StraightCurve(20);
    fine.AddM(3, 3);
    neet::NRECT view(1, 2, 3, 4);
    fine.SetViewRect(&view);
    fine.SetSubdivQuality(1);

    CBezierPath copy(fine);
    EXPECT_EQ(copy.SubdivNum(0), 5);
    EXPECT_TRUE(copy.ManyParts());
    EXPECT_TRUE(copy.ViewRect().Same(&view));
    copy.AddL(4, 4);  // the pen was copied
    ExpectCurve(copy.X(2), 3, 3, 4, 4);

    CBezierPath target;
    target.SetSubdivQuality(1);
    target.Copy(StraightCurve(20));
    EXPECT_EQ(target.SubdivNum(0), 15);  // Copy keeps this path's quality
}

TEST(CBezierPath, SmoothClosedShapeThroughPoints) {
    CBezierPath path;
    path.CreateShape({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 1);
    ASSERT_EQ(path.X().size(), 4u);
    const double h = 2.474873734152916;
    ExpectCurve(path.X(0), 0, h, 10 - h, 10, 1e-12);
    ExpectCurve(path.Y(0), 0, -h, -h, 0, 1e-12);
    // The last segment closes back to the first point.
    ExpectCurve(path.X(3), 0, -h, -h, 0, 1e-12);
    ExpectCurve(path.Y(3), 10, 10 - h, h, 0, 1e-12);

    // Repeated points make zero-length segments with zero handles, not NaN.
    path.CreateShape({{0, 0}, {0, 0}, {10, 0}}, 1);
    ExpectCurve(path.X(0), 0, 0, 0, 0);
    EXPECT_FALSE(std::isnan(path.X(1)->p1));

    CBezierPath few;
    few.CreateShape({{0, 0}, {1, 1}}, 1);
    EXPECT_TRUE(few.X().empty());
}

TEST(CBezierPath, SmoothOpenStroke) {
    CBezierPath two;
    two.CreateStroke({{0, 0}, {10, 5}}, 1);
    ASSERT_EQ(two.X().size(), 1u);
    ExpectCurve(two.X(0), 0, 0, 10, 10);
    ExpectCurve(two.Y(0), 0, 0, 5, 5);

    // Through three collinear points the handles lie on the line, 0.6 × k of
    // half the segment long.
    CBezierPath three;
    three.CreateStroke({{0, 0}, {10, 0}, {20, 0}}, 1);
    ASSERT_EQ(three.X().size(), 2u);
    ExpectCurve(three.X(0), 0, 3, 7, 10, 1e-12);
    ExpectCurve(three.X(1), 10, 13, 17, 20, 1e-12);
    ExpectCurve(three.Y(1), 0, 0, 0, 0, 1e-12);

    CBezierPath one;
    one.CreateStroke({{1, 1}}, 1);
    EXPECT_TRUE(one.X().empty());
}

TEST(CBezierPath, StrokeWithCornersDropsHandlesAtSharpTurns) {
    const struct {
        const char* name;
        Pts points;
        std::vector<bool> corners;
        bool firstEndHandle;   // segment 0 keeps a handle at its end
        bool secondStartHandle;
    } cases[] = {
        {"right angle", {{0, 0}, {10, 0}, {10, 10}}, {false, false, false}, false, false},
        // The extrapolated neighbours continue the hairpin, so the ends turn
        // sharply too.
        {"hairpin", {{0, 0}, {10, 0}, {0, 1}}, {true, true, true}, false, false},
        {"gentle bend", {{0, 0}, {10, 0}, {20, 2}}, {false, false, false}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CBezierPath path;
        std::vector<bool> corners;
        path.CreateStroke2(c.points, 1, corners);
        EXPECT_EQ(corners, c.corners);
        ASSERT_EQ(path.X().size(), 2u);
        const CBezier& x0 = *path.X(0);
        const CBezier& y0 = *path.Y(0);
        const CBezier& x1 = *path.X(1);
        const CBezier& y1 = *path.Y(1);
        EXPECT_EQ(x0.p2 != x0.p3 || y0.p2 != y0.p3, c.firstEndHandle);
        EXPECT_EQ(x1.p1 != x1.p0 || y1.p1 != y1.p0, c.secondStartHandle);
    }
    // Plain strokes keep every handle.
    CBezierPath plain;
    plain.CreateStroke({{0, 0}, {10, 0}, {10, 10}}, 1);
    EXPECT_NE(plain.X(0)->p2, plain.X(0)->p3);
}

TEST(CBezierPath, VerticalOffsetsPerpendicularToThePath) {
    CBezierPath path;
    path.AddL(10, 0);
    path.AddL(10, 10);
    double x = 0, y = 0;
    ASSERT_TRUE(path.Vertical(0, 0.5, 2, x, y));
    ExpectPoint({x, y}, {5, 2});
    // Past the end of segment 0 the offset is taken on segment 1.
    ASSERT_TRUE(path.Vertical(0, 1.5, 2, x, y));
    ExpectPoint({x, y}, {8, 5});
}

TEST(CBezierPath, Transforms) {
    CBezierPath path;
    path.AddL(10, 0);
    path.MoveCenter();
    ExpectCurve(path.X(0), -5, -5, 5, 5);
    ExpectCurve(path.Y(0), 0, 0, 0, 0);
    path.Move(1, 2);
    path.Mul(2, -1);
    ExpectCurve(path.X(0), -8, -8, 12, 12);
    ExpectCurve(path.Y(0), -2, -2, -2, -2);
    path.Rotate(std::numbers::pi / 2);
    ExpectCurve(path.X(0), 2, 2, 2, 2, 1e-12);
    ExpectCurve(path.Y(0), -8, -8, 12, 12, 1e-12);

    CBezierPath empty;
    empty.MoveCenter();  // nothing to average: no division by zero
    EXPECT_TRUE(empty.X().empty());
}

}  // namespace
