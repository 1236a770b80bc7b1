/*
 * Checks the outline builders of CShape, which write points into its vertex vector. They cover
 * rectangles, ellipses and circles whose point count grows with size, rounded rectangles, regular
 * polygons, gears, two-point bands, polyline outlines with mitred joins and closed frames.
 * CShape2::Frame writes a frame as two rings, and free functions give the turning direction,
 * detect axis-aligned rectangles and rotate points. Where a test preloads a stray point, NAngle
 * keeps it and appends, while the other builders tested replace it.
 */
#include "engine/base/shape.h"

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
using neet::CShape;
using neet::CShape2;
constexpr double kPi = std::numbers::pi;

double Dist(const Pt& a, const Pt& b) { return std::hypot(a.x - b.x, a.y - b.y); }

TEST(CShape, Rectangles) {
    CShape s;
    // Rect takes the centre, width, height and angle, and lists the corners from top-left,
    // clockwise on screen.
    s.Rect(50, 50, 20, 10, 0);
    ExpectPoints(s.vertex, {{40, 45}, {60, 45}, {60, 55}, {40, 55}});
    // The corner (40, 45), offset (-10, -5) from the centre, moves to offset (5, -10), which is
    // (55, 40).
    s.Rect(50, 50, 20, 10, kPi / 2);  // a quarter turn about the centre
    ExpectPoints(s.vertex, {{55, 40}, {55, 60}, {45, 60}, {45, 40}});
    s.Rect8(0, 0, 4, 2, 0);
    ExpectPoints(s.vertex, {{-2, -1}, {0, -1}, {2, -1}, {2, 0}, {2, 1}, {0, 1}, {-2, 1}, {-2, 0}});
    // CloseVertex repeats the first point at the end, and it adds nothing to an empty list.
    s.CloseVertex();
    ASSERT_EQ(s.vertex.size(), 9u);
    EXPECT_EQ(s.vertex.back(), s.vertex.front());
    s.vertex.clear();
    s.CloseVertex();
    EXPECT_TRUE(s.vertex.empty());
}

TEST(CShape, EllipsePointCounts) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        double w, h;  // a circle when h < 0: w is its radius
        size_t count;
    } cases[] = {
        {"ellipse 100 × 50", 100, 50, 39}, {"tall ellipse", 20, 400, 157},
        {"small circle", 10, -1, 32},      {"circle 100", 100, -1, 78},
        {"huge circle", 1000, -1, 512},    {"NaN size", nan, nan, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CShape s;
        if (c.h < 0)
            s.Ellipse(3, 4, c.w);
        else
            s.Ellipse(3, 4, c.w, c.h, 0);
        // In these cases the count runs from 32, for small or NaN sizes, up to 512 for the largest
        // circle.
        EXPECT_EQ(s.vertex.size(), c.count);
    }
}

TEST(CShape, EllipsePointsLieOnTheRotatedEllipse) {
    CShape s;
    // Width and height are full lengths, so 100 × 50 has semi-axes of 50 and 25, which are the
    // 2500 and 625 below. The first point ends the width axis, and the quarter turn carries it to
    // (10, 20 + 50).
    s.Ellipse(10, 20, 100, 50, kPi / 2);
    ExpectPoint(s.vertex[0], {10, 70});  // the first point, turned onto +y
    for (const Pt& p : s.vertex) {
        // Turned back by −π/2 the point must satisfy (x/50)² + (y/25)² = 1.
        double ex = p.y - 20, ey = -(p.x - 10);
        EXPECT_NEAR(ex * ex / 2500 + ey * ey / 625, 1, 1e-9);
    }
    s.Ellipse(0, 0, 1000);
    ASSERT_EQ(s.vertex.size(), 512u);
    // Index 128 of 512 is a quarter of the way round and lies on +y, so the angle grows toward +y.
    ExpectPoint(s.vertex[0], {1000, 0});
    ExpectPoint(s.vertex[128], {0, 1000});
}

TEST(CShape, RoundedRectangle) {
    const struct {
        double w, h, k;
        size_t count;
    } counts[] = {{400, 400, 1, 160}, {40, 40, 1, 68}, {100, 60, 0.5, 68}, {4000, 4000, 1, 1028}};
    for (const auto& c : counts) {
        Pts list{{1, 1}};
        CShape::SetRoundRect(list, 0, 0, c.w, c.h, c.k);
        EXPECT_EQ(list.size(), c.count) << c.w << " × " << c.h;
    }

    Pts list;
    CShape::SetRoundRect(list, 0, 0, 100, 60, 0.5);  // r = 15, 16 steps a corner
    ASSERT_EQ(list.size(), 68u);
    const Pt corners[4] = {{35, -15}, {35, 15}, {-35, 15}, {-35, -15}};
    const Pt edgeEnds[8] = {{-35, -30}, {35, -30}, {50, -15}, {50, 15},
                            {35, 30},   {-35, 30}, {-50, 15}, {-50, -15}};
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(testing::Message() << "corner " << c);
        // Each corner owns 17 points: first the two ends of one straight edge, the top edge
        // running from (-35, -30) to (35, -30), then 15 arc points at distance r from the corner's
        // centre.
        ExpectPoint(list[c * 17], edgeEnds[2 * c]);
        ExpectPoint(list[c * 17 + 1], edgeEnds[2 * c + 1]);
        for (int j = 2; j < 17; ++j) EXPECT_NEAR(Dist(list[c * 17 + j], corners[c]), 15, 1e-9);
    }
    // Arcs run clockwise on screen: the first arc point sits just right of
    // the top edge's end, bending down.
    EXPECT_GT(list[2].x, 35);
    EXPECT_LT(list[2].y, -29);

    CShape s;
    // With radius 0, the top edge's far end (50, -30) and every arc point sit on the corner, and a
    // half turn carries them all to (-50, 30).
    s.RoundRect(0, 0, 100, 60, kPi, 0);  // k = 0: the arcs collapse onto the corners
    ASSERT_EQ(s.vertex.size(), 68u);
    for (int j = 1; j < 17; ++j) ExpectPoint(s.vertex[j], {-50, 30});  // turned half round
}

TEST(CShape, RegularPolygonAndGear) {
    CShape s;
    s.vertex = {{7, 7}};
    // NAngle takes the centre, point count, radius and angle. It starts straight up and goes
    // clockwise on screen, and an angle of π puts the first point below the centre.
    s.NAngle(0, 0, 4, 10, 0);  // appends
    ExpectPoints(s.vertex, {{7, 7}, {0, -10}, {10, 0}, {0, 10}, {-10, 0}});
    s.NAngle(0, 0, 2, 10, 0);
    EXPECT_EQ(s.vertex.size(), 5u);
    s.vertex.clear();
    s.NAngle(5, 5, 3, 2, kPi);
    ExpectPoint(s.vertex[0], {5, 7});

    // Gear alternates points on the outer radius 10 and the inner radius 10 × 0.5 = 5, half a step
    // later. So 4 teeth give 8 points, with the inner ones at 5/√2 on each axis, and 0 teeth give
    // none.
    s.Gear(0, 0, 10, 0.5, 4);
    ASSERT_EQ(s.vertex.size(), 8u);
    const double h = 5 / std::sqrt(2.0);
    ExpectPoints(s.vertex, {{0, -10}, {h, -h}, {10, 0}, {h, h}, {0, 10}, {-h, h}, {-10, 0}, {-h, -h}});
    s.Gear(0, 0, 10, 0.5, 0);
    EXPECT_TRUE(s.vertex.empty());
}

TEST(CShape, LineFigures) {
    const struct {
        const char* name;
        void (*make)(CShape&);
        Pts want;
    } cases[] = {
        {"tapered band", [](CShape& s) { s.NLine(0, 0, 2, 10, 0, 1); },
         {{0, 2}, {0, -2}, {10, -1}, {10, 1}}},
        {"capped band", [](CShape& s) { s.NLineCap(0, 0, 2, 10, 0, 1); },
         {{-2, 2}, {-2, -2}, {11, -1}, {11, 1}}},
        {"wedge", [](CShape& s) { s.NLineTri(0, 0, 10, 0, 3); }, {{0, 3}, {0, -3}, {10, 0}}},
        {"diamond", [](CShape& s) { s.NLineDia(0, 0, 10, 0, 2, 0.25); },
         {{0, 0}, {2.5, 2}, {10, 0}, {2.5, -2}}},
        {"vertical band", [](CShape& s) { s.NLine(0, 0, 1, 0, 10, 1); },
         {{-1, 0}, {1, 0}, {1, 10}, {-1, 10}}},
        {"hexagon pushed to the start", [](CShape& s) { s.NLineHexa(0, 0, 10, 0, 1, 0.1, 0.4); },
         {{0, 0}, {0, 1}, {4, 1}, {10, 0}, {4, -1}, {0, -1}}},
        {"hexagon pushed to the end", [](CShape& s) { s.NLineHexa(0, 0, 10, 0, 1, 0.9, 0.4); },
         {{0, 0}, {6, 1}, {10, 1}, {10, 0}, {10, -1}, {6, -1}}},
        {"zero-length band stays finite", [](CShape& s) { s.NLineCap(5, 5, 2, 5, 5, 2); },
         {{5, 5}, {5, 5}, {5, 5}, {5, 5}}},
    };
    // The band builders take a half-width at each end: NLine tapers from 2 down to 1, and NLineCap
    // also pushes each end out by its half-width, to -2 and 11.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CShape s;
        s.vertex = {{99, 99}};
        c.make(s);
        ExpectPoints(s.vertex, c.want, 1e-12);
    }
}

TEST(CShape, PolylineOutlineWithMitres) {
    const struct {
        const char* name;
        Pts points;
        Pts want;
    } cases[] = {
        {"collinear points offset straight", {{0, 0}, {10, 0}, {20, 0}},
         {{0, 1}, {10, 1}, {20, 1}, {20, -1}, {10, -1}, {0, -1}}},
        {"right angle", {{0, 0}, {10, 0}, {10, 10}},
         {{0, 1}, {9, 1}, {9, 10}, {11, 10}, {11, -1}, {0, -1}}},
        {"two points", {{0, 0}, {0, 4}}, {{-1, 0}, {-1, 4}, {1, 4}, {1, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CShape s;
        // Width 2 puts the outline 1 to each side, with the left side listed forward and the right
        // side listed back. At the right angle the mitre meets at (9, 1) inside and (11, -1)
        // outside.
        s.NLine(c.points, 2);
        ExpectPoints(s.vertex, c.want, 1e-12);
    }
    CShape s;
    s.vertex = {{1, 1}};
    s.NLine(Pts{{1, 1}}, 2);
    EXPECT_TRUE(s.vertex.empty());
}

TEST(CShape, RepeatedPolylinePointsKeepTheOutlineOnTheLine) {
    // Pens often report the same point twice. A repeated point has no
    // direction; joining it as an edge used to throw a vertex far back along
    // the line (to about (0.05, 0) here) and cut a spike through the fill.
    const Pts points{{0, 0}, {0, 0}, {10, 0}, {10, 0}, {20, 1}, {20, 1}};
    CShape s;
    s.NLine(points, 2);
    // Each input point gives one vertex per side, 12 in all. Vertex m and vertex 11 - m belong to
    // point m and lie 1 away from it, and a repeated point repeats its vertex.
    ASSERT_EQ(s.vertex.size(), 12u);
    for (size_t m = 0; m < points.size(); ++m) {
        SCOPED_TRACE(testing::Message() << "point " << m);
        EXPECT_NEAR(Dist(s.vertex[m], points[m]), 1, 0.01);
        EXPECT_NEAR(Dist(s.vertex[11 - m], points[m]), 1, 0.01);
    }
    ExpectPoint(s.vertex[0], {0, 1});
    EXPECT_EQ(s.vertex[2], s.vertex[3]);
}

TEST(CShape, ClosedPolygonOutline) {
    CShape s;
    // NFrame writes the inner ring first and then the outer ring, each closed by repeating its
    // first point, with the outer ring running the other way. A path that only doubles back on
    // itself gives nothing.
    s.NFrame({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 2);
    ExpectPoints(s.vertex, {{1, 1}, {9, 1}, {9, 9}, {1, 9}, {1, 1},
                            {-1, -1}, {-1, 11}, {11, 11}, {11, -1}, {-1, -1}},
                 1e-12);
    s.NFrame({{0, 0}, {10, 0}, {0, 0}}, 2);
    EXPECT_TRUE(s.vertex.empty());
}

TEST(CShape2, FrameRings) {
    const Pts cw{{0, 0}, {10, 0}, {10, 10}, {0, 10}};   // clockwise on screen
    const Pts ccw{{0, 0}, {0, 10}, {10, 10}, {10, 0}};  // the other way round
    const Pts dup{{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}};
    const struct {
        const char* name;
        const Pts* polygon;
        bool inner;
        Pts ring0, ring1;
    } cases[] = {
        {"inner, clockwise", &cw, true, {{2, 2}, {8, 2}, {8, 8}, {2, 8}}, cw},
        {"inner, counter-clockwise", &ccw, true, {{2, 2}, {2, 8}, {8, 8}, {8, 2}}, ccw},
        {"straddling", &cw, false, {{1, 1}, {9, 1}, {9, 9}, {1, 9}},
         {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}}},
        // A repeated corner takes the mitre of its real neighbours.
        {"repeated corner", &dup, true, {{2, 2}, {8, 2}, {8, 2}, {8, 8}, {2, 8}}, dup},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CShape2 f;
        // With inner set, the whole width lies inside: ring 0 is inset by 2 and ring 1 is the
        // polygon itself. Otherwise the frame straddles the edge by 1 each way. Both rings keep
        // the input's direction.
        f.Frame(*c.polygon, 2, c.inner);
        ASSERT_EQ(f.rings.size(), 2u);
        ExpectPoints(f.rings[0], c.ring0, 1e-12);
        ExpectPoints(f.rings[1], c.ring1, 1e-12);
    }
    CShape2 f;
    f.rings.assign(5, Pts{{1, 1}});
    // An empty polygon still leaves exactly two rings, both empty, whatever rings held before.
    f.Frame({}, 2, true);
    ASSERT_EQ(f.rings.size(), 2u);
    EXPECT_TRUE(f.rings[0].empty());
    EXPECT_TRUE(f.rings[1].empty());
}

TEST(ShapeFunctions, TurningDirection) {
    const struct {
        Pts points;
        int dir;
    } cases[] = {
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, -1},
        {{{0, 10}, {10, 10}, {10, 0}, {0, 0}}, 1},
        {{{0, 0}, {5, 5}, {10, 10}}, 0},
        {{{0, 0}, {10, 0}}, 0},
    };
    // ClockWise gives -1 for a polygon that runs clockwise on screen, 1 for the other way, and 0
    // for collinear points or only two points.
    for (const auto& c : cases) EXPECT_EQ(neet::ClockWise(c.points), c.dir);
}

TEST(ShapeFunctions, AxisAlignedRectangleTest) {
    const struct {
        const char* name;
        Pts points;
        bool rect;
        double x, y, w, h;
    } cases[] = {
        {"first edge horizontal, reversed", {{10, 10}, {0, 10}, {0, 0}, {10, 0}}, true, 0, 0, 10, 10},
        {"first edge vertical", {{0, 0}, {0, 5}, {8, 5}, {8, 0}}, true, 0, 0, 8, 5},
        {"rotated square", {{5, 0}, {10, 5}, {5, 10}, {0, 5}}, false, -1, -1, -1, -1},
        {"three points", {{0, 0}, {1, 0}, {1, 1}}, false, -1, -1, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double x = -1, y = -1, w = -1, h = -1;
        // IsRect accepts four points forming an axis-aligned rectangle, starting from any corner
        // in either direction, and writes its top-left and size. Otherwise the outputs keep their
        // -1.
        EXPECT_EQ(neet::IsRect(c.points, &x, &y, &w, &h), c.rect);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
}

TEST(ShapeFunctions, RotateAboutAPoint) {
    Pts pts{{2, 1}, {1, 1}};
    // A quarter turn carries (2, 1), one step right of the centre (1, 1), to one step below it,
    // clockwise on screen.
    neet::Rotate(pts, 1, 1, kPi / 2);
    ExpectPoints(pts, {{1, 2}, {1, 1}}, 1e-12);
}

}  // namespace
