// Transform geometry: the rotate-zoom corners, the bilinear and perspective
// four-corner grids, the mesh warp, and the four-corner mapping that draws
// them.
#include "engine/image/free_transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/line.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/point_access.h"
#include "tests/support/image_test_support.h"

namespace neet {
namespace {

using Cells = std::vector<CTexmapVertex>;
using Point = CVector2<double>;

// The four corners of a rotate-zoom transform: destination (x, y) and source
// (u, v), top-left, top-right, bottom-right, bottom-left of the source.
TEST(CRotZoomTransform, ExportCorners) {
    struct Corner {
        double x, y, u, v;
    };
    struct Case {
        const char* name;
        double ofsX, ofsY, rot, zoomX, zoomY;
        bool flip;
        double x0, y0, w, h;
        Corner c[4];
    } const cases[] = {
        // Centred on the rectangle's own centre, unzoomed: the rectangle itself.
        {"identity",
         60,
         45,
         0,
         1,
         1,
         false,
         10,
         20,
         100,
         50,
         {{10, 20, 10, 20}, {110, 20, 110, 20}, {110, 70, 110, 70}, {10, 70, 10, 70}}},
        // Mirrored: the positions stay, the left corners read the right column.
        {"flip",
         60,
         45,
         0,
         1,
         1,
         true,
         10,
         20,
         100,
         50,
         {{10, 20, 110, 20}, {110, 20, 10, 20}, {110, 70, 10, 70}, {10, 70, 110, 70}}},
        // A quarter turn clockwise on screen: the top-left source corner lands
        // at (ofsX + h·zoomY / 2, ofsY − w·zoomX / 2).
        {"quarter turn",
         500,
         400,
         std::numbers::pi / 2,
         2,
         1,
         false,
         0,
         0,
         200,
         100,
         {{550, 200, 0, 0}, {550, 600, 200, 0}, {450, 600, 200, 100}, {450, 200, 0, 100}}},
        // Zoom 0 along x: every corner on one vertical line.
        {"flat", 5, 5, 0, 0, 1, false, 0, 0, 8, 4, {{5, 3, 0, 0}, {5, 3, 8, 0}, {5, 7, 8, 4}, {5, 7, 0, 4}}},
    };
    for (const Case& k : cases) {
        CRotZoomTransform<Tile32, Tile32> t;
        t.ofsX = k.ofsX;
        t.ofsY = k.ofsY;
        t.rot = k.rot;
        t.zoomX = k.zoomX;
        t.zoomY = k.zoomY;
        t.flip = k.flip;
        CTexmapVertex out;
        t.Export(k.x0, k.y0, k.w, k.h, out);
        ASSERT_EQ(out.Num(), 4) << k.name;
        for (int i = 0; i < 4; ++i) {
            const TTexmapVertex* v = out.Vertex(i);
            EXPECT_NEAR(v->x, k.c[i].x, 1e-9) << k.name << " corner " << i;
            EXPECT_NEAR(v->y, k.c[i].y, 1e-9) << k.name << " corner " << i;
            EXPECT_EQ(v->u, k.c[i].u) << k.name << " corner " << i;
            EXPECT_EQ(v->v, k.c[i].v) << k.name << " corner " << i;
        }
    }
}

// ---------------------------------------------------------------------------
// Helpers

// A corner record from four destination points and the source rectangle
// 0, 0, w, h (mirrored left to right when asked).
CTexmapVertex Corners(const Point (&p)[4], double w = 100, double h = 100, bool mirrored = false) {
    const double u[4] = {0, w, w, 0}, v[4] = {0, 0, h, h};
    CTexmapVertex c;
    for (int i = 0; i < 4; ++i) c.Add(p[i].x, p[i].y, mirrored ? w - u[i] : u[i], v[i]);
    return c;
}

// A marker cell that an export must leave first in the list.
CTexmapVertex Marker() { return kvtest::Quad(-7, -7, -6, -6, 0, 0, 1, 1); }

// Grid point (i, j), 0 .. n each way, of an n × n export that follows the
// marker: the top-left corner of its cell, or the right or lower corner of
// the last cell of a row or column.
TTexmapVertex GridPoint(const Cells& cells, int n, int i, int j) {
    const int ci = std::min(i, n - 1), cj = std::min(j, n - 1);
    const int corner = i < n ? (j < n ? 0 : 3) : (j < n ? 1 : 2);
    return *cells[1 + cj * n + ci].Vertex(corner);
}

// The projective mapping of the unit square onto the quadrilateral
// p0 .. p3 ((0, 0) to p0, (1, 0) to p1, (1, 1) to p2, (0, 1) to p3), in
// closed form.
struct Homography {
    double a, b, c, d, e, f, g, h;

    explicit Homography(const Point (&p)[4]) {
        const double sx = p[0].x - p[1].x + p[2].x - p[3].x, sy = p[0].y - p[1].y + p[2].y - p[3].y;
        const double dx1 = p[1].x - p[2].x, dx2 = p[3].x - p[2].x, dy1 = p[1].y - p[2].y, dy2 = p[3].y - p[2].y;
        const double den = dx1 * dy2 - dx2 * dy1;
        g = (sx * dy2 - dx2 * sy) / den;
        h = (dx1 * sy - sx * dy1) / den;
        a = p[1].x - p[0].x + g * p[1].x;
        b = p[3].x - p[0].x + h * p[3].x;
        c = p[0].x;
        d = p[1].y - p[0].y + g * p[1].y;
        e = p[3].y - p[0].y + h * p[3].y;
        f = p[0].y;
    }
    Point operator()(double s, double t) const {
        const double z = g * s + h * t + 1;
        return {(a * s + b * t + c) / z, (d * s + e * t + f) / z};
    }
};

double Size(const Point (&p)[4]) {
    double lo = p[0].x, hi = p[0].x, top = p[0].y, bottom = p[0].y;
    for (const Point& q : p) {
        lo = std::min(lo, q.x);
        hi = std::max(hi, q.x);
        top = std::min(top, q.y);
        bottom = std::max(bottom, q.y);
    }
    return std::max(hi - lo, bottom - top);
}

// ---------------------------------------------------------------------------
// Perspective grid

TEST(CFreeTransformPersp, GridPointsOfKnownQuadrilaterals) {
    struct Expect {
        int i, j;
        double x, y, u, v;  // NAN: not checked
    };
    struct Case {
        const char* name;
        Point p[4];
        double w, h;
        int depth;
        std::vector<Expect> points;
    };
    const double any = NAN;
    const Point quad[4] = {{0, 0}, {100, 10}, {90, 80}, {10, 100}};
    std::vector<Case> cases = {
        // Depth 0 or below: one cell, the corners themselves.
        {"depth 0",
         {quad[0], quad[1], quad[2], quad[3]},
         200,
         100,
         0,
         {{0, 0, 0, 0, 0, 0}, {1, 0, 100, 10, 200, 0}, {1, 1, 90, 80, 200, 100}, {0, 1, 10, 100, 0, 100}}},
        {"depth -1",
         {quad[0], quad[1], quad[2], quad[3]},
         200,
         100,
         -1,
         {{0, 0, 0, 0, 0, 0}, {1, 0, 100, 10, 200, 0}, {1, 1, 90, 80, 200, 100}, {0, 1, 10, 100, 0, 100}}},
        // An axis-aligned rectangle: every vanishing point is at infinity and
        // the grid is regular.
        {"rectangle",
         {{10, 10}, {110, 10}, {110, 60}, {10, 60}},
         100,
         100,
         2,
         {{0, 0, 10, 10, 0, 0},
          {1, 0, 35, 10, 25, 0},
          {2, 0, 60, 10, 50, 0},
          {3, 0, 85, 10, 75, 0},
          {4, 0, 110, 10, 100, 0},
          {0, 1, 10, 22.5, 0, 25},
          {2, 1, 60, 22.5, 50, 25},
          {4, 1, 110, 22.5, 100, 25}}},
        // A general convex quadrilateral split once.
        {"general quad",
         {quad[0], quad[1], quad[2], quad[3]},
         200,
         100,
         1,
         {{1, 1, 58.235, 51.765, 100, 50},
          {1, 0, 60.294, 6.029, 100, 0},
          {1, 2, 56.588, 88.353, 100, 100},
          {0, 1, 5.68, 56.8, 0, 50},
          {2, 1, 94.53, 48.287, 200, 50}}},
    };
    // A trapezoid with horizontal top and bottom: every row of points stays
    // horizontal, spaced by the perspective of the converging sides.
    Case trapezoid{"trapezoid", {{60, 10}, {140, 10}, {190, 110}, {10, 110}}, 100, 100, 2, {}};
    const double rows[5] = {10, 22.903, 40.769, 67.143, 110};
    for (int j = 0; j <= 4; ++j)
        for (int i = 0; i <= 4; ++i) trapezoid.points.push_back({i, j, any, rows[j], any, any});
    cases.push_back(trapezoid);

    for (const Case& k : cases) {
        CFreeTransformPersp<Tile32, Tile32> persp;
        persp.depth = k.depth;
        Cells cells = {Marker()};
        ASSERT_TRUE(persp.Export(Corners(k.p, k.w, k.h), cells)) << k.name;
        const int n = k.depth > 0 ? 1 << k.depth : 1;
        ASSERT_EQ(cells.size(), 1u + n * n) << k.name;
        EXPECT_EQ(cells[0].Vertex(0)->x, -7) << k.name << ": the list is appended to";
        for (const Expect& e : k.points) {
            const TTexmapVertex g = GridPoint(cells, n, e.i, e.j);
            const std::string at = std::string(k.name) + " point " + std::to_string(e.i) + ", " + std::to_string(e.j);
            if (!std::isnan(e.x)) {
                EXPECT_NEAR(g.x, e.x, 5e-4) << at;
            }
            if (!std::isnan(e.y)) {
                EXPECT_NEAR(g.y, e.y, 5e-4) << at;
            }
            if (!std::isnan(e.u)) {
                EXPECT_EQ(g.u, e.u) << at;
            }
            if (!std::isnan(e.v)) {
                EXPECT_EQ(g.v, e.v) << at;
            }
        }
    }
}

TEST(CFreeTransformPersp, RefusedCornersAppendNothing) {
    struct Case {
        const char* name;
        Point p[4];
        int depth;
        bool convex;  // what IsConvex says
    } const cases[] = {
        {"bow-tie", {{0, 0}, {100, 0}, {0, 100}, {100, 100}}, 3, false},
        {"dart", {{0, 0}, {100, 0}, {30, 30}, {0, 100}}, 3, false},
        {"all four on a line", {{0, 0}, {10, 10}, {20, 20}, {30, 30}}, 3, false},
        // Three corners on a line pass the convexity test and fail on the
        // parallel construction lines.
        {"three on a line, depth 1", {{0, 0}, {100, 0}, {100, 100}, {50, 50}}, 1, true},
        {"three on a line, depth 4", {{0, 0}, {100, 0}, {100, 100}, {50, 50}}, 4, true},
        {"three on the top edge", {{0, 0}, {50, 0}, {100, 0}, {50, 80}}, 1, true},
        {"too deep", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, CFreeTransformPerspGeometry::kMaxDepth + 1, true},
    };
    for (const Case& k : cases) {
        CFreeTransformPersp<CImage32, Tile32> persp;
        persp.depth = k.depth;
        const CTexmapVertex corners = Corners(k.p);
        EXPECT_EQ(CFreeTransformPerspGeometry::IsConvex(&corners), k.convex) << k.name;
        Cells cells = {Marker()};
        EXPECT_FALSE(persp.Export(corners, cells)) << k.name;
        EXPECT_EQ(cells.size(), 1u) << k.name;
    }
    CTexmapVertex three;
    three.Add(0, 0, 0, 0);
    three.Add(10, 0, 0, 0);
    three.Add(0, 10, 0, 0);
    EXPECT_FALSE(CFreeTransformPerspGeometry::IsConvex(&three));
    EXPECT_FALSE(CFreeTransformPerspGeometry::IsConvex(nullptr));
}

// Random projective images of the source rectangle, turned either way and
// read mirrored or not: every grid point of the depth-6 export lies where the
// projective mapping puts its source point. The 0.05-degree snaps move points
// by up to about 4e-4 of the quadrilateral's size.
TEST(CFreeTransformPersp, DeepGridFollowsTheProjectiveMapping) {
    std::mt19937 rng(36);
    std::uniform_real_distribution<double> unit(0, 1);
    const double w = 300, h = 200;
    int tried = 0;
    for (int trial = 0; trial < 40; ++trial) {
        const bool mirrored = trial & 1, reflected = trial & 2;
        // Square (s, t) -> affine part (turn, scales, shear, shift; reflected
        // or not) after a perspective divide 1 + g·s + h·t that stays above
        // 0.1 over the square, so the image is convex.
        const double g = unit(rng) * 0.9 - 0.45, hh = unit(rng) * 0.9 - 0.45;
        const double turn = unit(rng) * 2 * std::numbers::pi, sx = 100 + 300 * unit(rng), sy = 100 + 300 * unit(rng);
        const double shear = unit(rng) - 0.5, ox = 1000 * unit(rng) - 500, oy = 1000 * unit(rng) - 500;
        const double ct = std::cos(turn), st = std::sin(turn), flipY = reflected ? -1 : 1;
        auto map = [&](double s, double t) {
            const double z = 1 + g * s + hh * t;
            const double px = (sx * s + shear * sy * t) / z, py = flipY * sy * t / z;
            return Point(ox + ct * px - st * py, oy + st * px + ct * py);
        };
        // The destination corners are the images of the source corners.
        const double cs[4] = {0, 1, 1, 0}, ts[4] = {0, 0, 1, 1};
        Point p[4];
        for (int i = 0; i < 4; ++i) p[i] = map(mirrored ? 1 - cs[i] : cs[i], ts[i]);
        const double tolerance = 1e-3 * Size(p);

        CFreeTransformPersp<Tile8, Tile8> persp;
        persp.depth = 6;
        Cells cells = {Marker()};
        ASSERT_TRUE(persp.Export(Corners(p, w, h, mirrored), cells)) << "trial " << trial;
        ASSERT_EQ(cells.size(), 1u + 64 * 64);
        ++tried;
        for (int j = 0; j <= 64; ++j) {
            for (int i = 0; i <= 64; ++i) {
                const TTexmapVertex q = GridPoint(cells, 64, i, j);
                // The source grid halves the rectangle evenly.
                const double u = mirrored ? w - w * i / 64 : w * i / 64;
                ASSERT_DOUBLE_EQ(q.u, u) << "trial " << trial << " point " << i << ", " << j;
                ASSERT_DOUBLE_EQ(q.v, h * j / 64) << "trial " << trial << " point " << i << ", " << j;
                const Point want = map(q.u / w, q.v / h);
                ASSERT_NEAR(q.x, want.x, tolerance) << "trial " << trial << " point " << i << ", " << j;
                ASSERT_NEAR(q.y, want.y, tolerance) << "trial " << trial << " point " << i << ", " << j;
            }
        }
    }
    EXPECT_EQ(tried, 40);
}

// Edges whose directions lie just below 360 and just above 0 degrees are far
// apart by the unwrapped difference, so they are crossed (the vanishing point
// lies far away) instead of taking the parallel rule. The crossing gives the
// projective midpoints; the parallel rule would miss them.
TEST(CFreeTransformPersp, EdgesOnBothSidesOfZeroDegreesAreNotParallel) {
    // Turned by half a turn: the top edge runs right to left, tilted by
    // -0.02 degrees, the bottom edge by +0.02 degrees (0.04 degrees apart).
    const double e = std::tan(0.02 * std::numbers::pi / 180);
    const Point p[4] = {{100, 100}, {-60, 100 + 160 * e}, {0, 0}, {100, 100 * e}};
    CLine top(&p[0], &p[1]), bottom(&p[3], &p[2]);
    const double topDeg = Deg(std::atan2(top.y0 - top.y1, top.x0 - top.x1) + 2 * std::numbers::pi);
    const double bottomDeg = Deg(std::atan2(bottom.y0 - bottom.y1, bottom.x0 - bottom.x1));
    ASSERT_GT(topDeg, 359.9);
    ASSERT_LT(bottomDeg, 0.1);

    Point c, t, b, l, r;
    ASSERT_TRUE(CFreeTransformPerspGeometry::SubDivMesh(&p[0], &p[1], &p[3], &p[2], &c, &t, &b, &l, &r));
    const Homography H(p);
    const std::pair<Point, Point> points[] = {{c, H(0.5, 0.5)}, {l, H(0, 0.5)}, {r, H(1, 0.5)}};
    for (const auto& [got, want] : points) {
        EXPECT_NEAR(got.x, want.x, 1e-6);
        EXPECT_NEAR(got.y, want.y, 1e-6);
    }
    // What the parallel rule would have given for the left midpoint.
    const Point q = c + (p[0] - p[1]) + (p[3] - p[2]);
    Point parallel;
    CLine left(&p[0], &p[3]);
    ASSERT_TRUE(CLine(&c, &q).GetCrossPoint(&left, &parallel));
    EXPECT_GT(std::fabs(parallel.y - l.y), 1e-3);
}

// An edge less than 0.05 degrees from vertical is made vertical through its
// second end before it is crossed: the left edge here runs from the bottom
// corner (10, 100) straight up, so the left midpoint lies at x = 10 exactly.
// A tilt of 0.06 degrees is left as it is.
TEST(CFreeTransformPersp, NearlyVerticalEdgesAreMadeVertical) {
    struct Case {
        double tilt;  // degrees of the left edge off vertical
        bool snapped;
    } const cases[] = {{0.03, true}, {-0.049, true}, {0.06, false}};
    for (const Case& k : cases) {
        const double dx = 100 * std::tan(k.tilt * std::numbers::pi / 180);
        const Point tl{10 + dx, 0}, tr{110, 10}, br{120, 90}, bl{10, 100};
        Point c, t, b, l, r;
        ASSERT_TRUE(CFreeTransformPerspGeometry::SubDivMesh(&tl, &tr, &bl, &br, &c, &t, &b, &l, &r)) << k.tilt;
        if (k.snapped)
            EXPECT_EQ(l.x, 10) << k.tilt;
        else
            EXPECT_GT(std::fabs(l.x - 10), dx / 4) << k.tilt;
    }
}

// ---------------------------------------------------------------------------
// Mesh warp

using Grid = CFreeTransformMeshGeometry::ControlGrid;

// cols × rows control points on a spacing, destination = source + offset.
Grid Uniform(int cols, int rows, double du, double dv, Point offset = {}) {
    Grid g(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) g[r].push_back({c * du + offset.x, r * dv + offset.y, c * du, r * dv});
    return g;
}

TEST(CFreeTransformMesh, UndistortedGridGivesSourcePlusOffset) {
    const Point offset{7.25, -3.5};
    CFreeTransformMesh<Tile32, Tile32> mesh;
    mesh.div = 4;
    Cells cells = {Marker()};
    mesh.Export(Uniform(4, 3, 50, 40, offset), cells);
    ASSERT_EQ(cells.size(), 1u + 3 * 2 * 16);
    for (size_t k = 1; k < cells.size(); ++k) {
        for (int i = 0; i < 4; ++i) {
            const TTexmapVertex& v = *cells[k].Vertex(i);
            EXPECT_NEAR(v.x, v.u + offset.x, 1e-9) << "cell " << k << " corner " << i;
            EXPECT_NEAR(v.y, v.v + offset.y, 1e-9) << "cell " << k << " corner " << i;
        }
    }
}

TEST(CFreeTransformMesh, ThreeByThreeGridWithTheMiddlePointMoved) {
    Grid grid = Uniform(3, 3, 100, 100);
    grid[1][1].x = 120;
    grid[1][1].y = 90;
    const std::pair<std::pair<int, int>, Point> outside[] = {
        {{-1, -1}, {-100, -100}}, {{3, 1}, {280, 110}}, {{1, -1}, {80, -90}}};
    for (const auto& [at, want] : outside) {
        const Point got = CFreeTransformMeshGeometry::V(grid, at.first, at.second);
        EXPECT_EQ(got, want) << "V(" << at.first << ", " << at.second << ")";
    }

    CFreeTransformMesh<CImage32, Tile32> mesh;
    mesh.div = 2;
    CFreeTransformMeshGeometry::WorkGrid work;
    mesh.CreateMesh(work, grid, 0, 0);
    ASSERT_EQ(work.size(), 3u);
    EXPECT_EQ(work[1][1], Point(57.734375, 46.1328125));
    EXPECT_EQ(work[1][2], Point(112.5, 43.75));
    EXPECT_EQ(work[2][1], Point(62.5, 93.75));
    EXPECT_EQ(work[2][2], Point(120, 90));

    Cells cells;
    mesh.Export(grid, cells);
    ASSERT_EQ(cells.size(), 16u);
    const TTexmapVertex first[4] = {{0, 0, 0, 0}, {50, 0, 50, 0}, {57.734375, 46.1328125, 50, 50}, {0, 50, 0, 50}};
    for (int i = 0; i < 4; ++i) {
        const TTexmapVertex& v = *cells[0].Vertex(i);
        EXPECT_NEAR(v.x, first[i].x, 1e-12) << "corner " << i;
        EXPECT_NEAR(v.y, first[i].y, 1e-12) << "corner " << i;
        EXPECT_EQ(v.u, first[i].u) << "corner " << i;
        EXPECT_EQ(v.v, first[i].v) << "corner " << i;
    }
}

TEST(CFreeTransformMesh, CellCounts) {
    // One control cell (every neighbour extrapolated) at the layer's count,
    // and at 1, where each cell is its control cell.
    Grid skew = Uniform(2, 2, 300, 200);
    skew[1][0].x += 40;
    skew[1][1].x += 40;
    skew[0][1].y += 25;
    skew[1][1].y += 25;
    CFreeTransformMesh<Tile1, Tile1> mesh;
    Cells cells;
    mesh.div = 40;
    mesh.Export(skew, cells);
    EXPECT_EQ(cells.size(), 1600u);
    // A parallelogram cell gives the affine grid: every quad the same shape.
    for (const CTexmapVertex& q : cells) {
        EXPECT_NEAR(q.Vertex(1)->x - q.Vertex(0)->x, 7.5, 1e-9);
        EXPECT_NEAR(q.Vertex(3)->y - q.Vertex(0)->y, 5, 1e-9);
    }

    Grid grid = Uniform(3, 2, 100, 100);
    grid[0][1] = {130, 20, 100, 0};
    cells.clear();
    mesh.div = 1;
    mesh.Export(grid, cells);
    ASSERT_EQ(cells.size(), 2u);
    for (int c = 0; c < 2; ++c) {
        const TTexmapVertex* want[4] = {&grid[0][c], &grid[0][c + 1], &grid[1][c + 1], &grid[1][c]};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(cells[c].Vertex(i)->x, want[i]->x, 1e-9) << "cell " << c << " corner " << i;
            EXPECT_NEAR(cells[c].Vertex(i)->y, want[i]->y, 1e-9) << "cell " << c << " corner " << i;
            EXPECT_EQ(cells[c].Vertex(i)->u, want[i]->u) << "cell " << c << " corner " << i;
            EXPECT_EQ(cells[c].Vertex(i)->v, want[i]->v) << "cell " << c << " corner " << i;
        }
    }
}

// Each control cell reads the 4 × 4 control points around it, so moving one
// point changes the cells whose neighbourhood holds it and no other.
TEST(CFreeTransformMesh, MovingAPointChangesTheCellsAroundIt) {
    const int kPoints = 7, kCells = kPoints - 1, kDiv = 3;
    CFreeTransformMesh<Tile64, Tile64> mesh;
    mesh.div = kDiv;
    const Grid base = Uniform(kPoints, kPoints, 40, 30);
    Cells before;
    mesh.Export(base, before);
    ASSERT_EQ(before.size(), static_cast<size_t>(kCells * kCells * kDiv * kDiv));
    for (auto [pc, pr] : {std::pair{3, 3}, {1, 1}, {5, 2}}) {
        Grid moved = base;
        moved[pr][pc].x += 9;
        moved[pr][pc].y -= 4;
        Cells after;
        mesh.Export(moved, after);
        ASSERT_EQ(after.size(), before.size());
        for (int r = 0; r < kCells; ++r) {
            for (int c = 0; c < kCells; ++c) {
                bool same = true;
                for (int k = 0; k < kDiv * kDiv; ++k) {
                    const size_t at = (r * kCells + c) * kDiv * kDiv + k;
                    for (int i = 0; i < 4; ++i)
                        same = same && before[at].Vertex(i)->x == after[at].Vertex(i)->x &&
                               before[at].Vertex(i)->y == after[at].Vertex(i)->y;
                }
                const bool holds = c - 1 <= pc && pc <= c + 2 && r - 1 <= pr && pr <= r + 2;
                EXPECT_EQ(!same, holds) << "point " << pc << ", " << pr << " cell " << c << ", " << r;
            }
        }
    }
}

TEST(CFreeTransformMesh, GridsWithoutCellsAppendNothing) {
    Grid ragged = Uniform(4, 3, 10, 10);
    ragged[2].pop_back();
    Grid emptyRow = Uniform(3, 3, 10, 10);
    emptyRow[1].clear();
    struct Case {
        const char* name;
        Grid grid;
        int div;
    } const cases[] = {
        {"one row", Uniform(5, 1, 10, 10), 4},
        {"rows of one point", Uniform(1, 5, 10, 10), 4},
        {"no rows", Grid{}, 4},
        {"a shorter later row", ragged, 4},
        {"an empty later row", emptyRow, 4},
        {"division 0", Uniform(3, 3, 10, 10), 0},
        {"division -2", Uniform(3, 3, 10, 10), -2},
    };
    for (const Case& k : cases) {
        CFreeTransformMesh<Tile8, Tile8> mesh;
        mesh.div = k.div;
        Cells cells = {Marker()};
        mesh.Export(k.grid, cells);
        EXPECT_EQ(cells.size(), 1u) << k.name;
    }
    // V itself reads only points that exist: past the end of the shorter
    // row it continues that row, and a lone point has nothing to continue.
    EXPECT_EQ(CFreeTransformMeshGeometry::V(ragged, 3, 2), Point(30, 20));
    EXPECT_EQ(CFreeTransformMeshGeometry::V(Grid{}, 0, 0), Point());
    EXPECT_EQ(CFreeTransformMeshGeometry::V(Uniform(1, 1, 10, 10), -1, -1), Point());
}

// ---------------------------------------------------------------------------
// Bilinear grid

TEST(CFreeTransform, BilinearGrid) {
    const Point general[4] = {{3, 5}, {210, -20}, {170, 160}, {-15, 120}};
    const CTexmapVertex corners = Corners(general, 64, 48);
    CFreeTransform<Tile32, Tile32> grid;
    grid.div = 7;

    // The grid's corners are the record's corners, bit for bit.
    const std::pair<int, int> at[4] = {{0, 0}, {7, 0}, {7, 7}, {0, 7}};
    for (int i = 0; i < 4; ++i) {
        double x, y, u, v;
        grid.SubDivMesh(&corners, at[i].first, at[i].second, &x, &y, &u, &v);
        const TTexmapVertex& want = *corners.Vertex(i);
        EXPECT_EQ(x, want.x) << "corner " << i;
        EXPECT_EQ(y, want.y) << "corner " << i;
        EXPECT_EQ(u, want.u) << "corner " << i;
        EXPECT_EQ(v, want.v) << "corner " << i;
    }

    // Appended after what the list held; neighbouring cells share their
    // corners bit for bit, so no seam can open between them.
    Cells cells = {Marker()};
    grid.Export(corners, cells);
    ASSERT_EQ(cells.size(), 1u + 49);
    EXPECT_EQ(cells[0].Vertex(0)->x, -7);
    auto cell = [&](int c, int r) { return cells[1 + r * 7 + c]; };
    auto same = [](const TTexmapVertex* a, const TTexmapVertex* b) {
        return a->x == b->x && a->y == b->y && a->u == b->u && a->v == b->v;
    };
    for (int r = 0; r < 7; ++r) {
        for (int c = 0; c < 7; ++c) {
            if (c + 1 < 7) {
                EXPECT_TRUE(same(cell(c, r).Vertex(1), cell(c + 1, r).Vertex(0))) << c << ", " << r;
                EXPECT_TRUE(same(cell(c, r).Vertex(2), cell(c + 1, r).Vertex(3))) << c << ", " << r;
            }
            if (r + 1 < 7) {
                EXPECT_TRUE(same(cell(c, r).Vertex(3), cell(c, r + 1).Vertex(0))) << c << ", " << r;
                EXPECT_TRUE(same(cell(c, r).Vertex(2), cell(c, r + 1).Vertex(1))) << c << ", " << r;
            }
        }
    }

    // d = 1: the one cell is the record.
    grid.div = 1;
    Cells one;
    grid.Export(corners, one);
    ASSERT_EQ(one.size(), 1u);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(same(one[0].Vertex(i), corners.Vertex(i))) << "corner " << i;

    // A parallelogram: every cell the same shape, shifted.
    const Point slanted[4] = {{10, 10}, {110, 30}, {150, 130}, {50, 110}};
    grid.div = 5;
    Cells even;
    grid.Export(Corners(slanted), even);
    ASSERT_EQ(even.size(), 25u);
    for (const CTexmapVertex& q : even) {
        for (int i = 1; i < 4; ++i) {
            EXPECT_NEAR(q.Vertex(i)->x - q.Vertex(0)->x, even[0].Vertex(i)->x - even[0].Vertex(0)->x, 1e-9);
            EXPECT_NEAR(q.Vertex(i)->y - q.Vertex(0)->y, even[0].Vertex(i)->y - even[0].Vertex(0)->y, 1e-9);
        }
    }

    // No cells for a count below 1.
    grid.div = 0;
    Cells none;
    grid.Export(corners, none);
    EXPECT_TRUE(none.empty());
}

// ---------------------------------------------------------------------------
// Four corners mapped

template <class D, class S>
struct Pair {
    using Dst = D;
    using Src = S;
};

template <class P>
class FreeTransformAutoBlt : public ::testing::Test {};

using Pairs =
    ::testing::Types<Pair<Tile64, Tile64>, Pair<Tile32, Tile32>, Pair<Tile8, Tile8>, Pair<Tile1, Tile1>,
                     Pair<CImage32, Tile64>, Pair<CImage32, Tile32>, Pair<CImage32, Tile8>, Pair<CImage32, Tile1>>;
TYPED_TEST_SUITE(FreeTransformAutoBlt, Pairs);

template <class D>
void Clear(D& img, int w, int h) {
    ASSERT_TRUE(img.Resize(w, h));
    if constexpr (std::is_same_v<D, CImage32>) img.Fill(TBpp32(0));
}

// The corners of the source itself, nearest sampling: every destination
// pixel takes its own source pixel through the depth's texel writer, with the
// perspective grid and with the bilinear one. A seam or overlap between
// cells would drop or double a pixel. At 32, 8 and 1 bits that is the source
// itself; at 64 bits full opacity stops just short of opaque.
TYPED_TEST(FreeTransformAutoBlt, IdentityCornersCopyTheSource) {
    using D = typename TypeParam::Dst;
    using S = typename TypeParam::Src;
    constexpr int w = 150, h = 133;  // across tile edges, not a multiple of the cells
    S src;
    ASSERT_TRUE(src.Resize(w, h));
    kvtest::Pattern(src);
    CTexmapInfo info;
    info.sampling = 0;
    info.color = TBpp32(0xFF3366CCu);

    D want;
    Clear(want, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) TexelSet(&info, &want, x, y, PointGet(&src, x, y));
    if constexpr (std::is_same_v<D, S> && !std::is_same_v<D, Tile64>) {
        ASSERT_TRUE(kvtest::SamePixels(want, src));
    }

    const Point rect[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    for (bool perspective : {true, false}) {
        CFreeTransformAuto<D, S> t;
        t.bilinear.div = 10;
        t.persp.depth = 6;
        t.perspective = perspective;
        D dst;
        Clear(dst, w, h);
        ASSERT_TRUE(t.Blt(&info, &dst, &src, Corners(rect, w, h)));
        EXPECT_TRUE(kvtest::SamePixels(dst, want)) << (perspective ? "perspective" : "bilinear");
    }
}

// With the flag set, corners the perspective grid refuses are drawn as the
// bilinear cells; convex ones as the perspective cells.
TEST(CFreeTransformAuto, BltDrawsThePerspectiveCellsOrFallsBack) {
    Tile32 src;
    ASSERT_TRUE(src.Resize(90, 70));
    kvtest::Pattern(src);
    CTexmapInfo info;
    info.sampling = 1;
    struct Case {
        const char* name;
        Point p[4];
        bool perspective;  // the cells that must be drawn
    } const cases[] = {
        {"bow-tie", {{10, 10}, {150, 20}, {20, 120}, {140, 110}}, false},
        {"dart", {{10, 10}, {150, 20}, {60, 50}, {20, 130}}, false},
        {"convex", {{10, 10}, {150, 20}, {130, 120}, {30, 100}}, true},
    };
    for (const Case& k : cases) {
        CFreeTransformAuto<CImage32, Tile32> t;
        t.bilinear.div = 10;
        t.persp.depth = 3;
        t.perspective = true;
        const CTexmapVertex corners = Corners(k.p, 90, 70);
        CImage32 drawn(160, 140);
        drawn.Fill(TBpp32(0));
        ASSERT_TRUE(t.Blt(&info, &drawn, &src, corners)) << k.name;

        Cells cells;
        if (k.perspective)
            ASSERT_TRUE(t.persp.Export(corners, cells)) << k.name;
        else
            t.bilinear.Export(corners, cells);
        CImage32 want(160, 140);
        want.Fill(TBpp32(0));
        for (CTexmapVertex& q : cells) TexmapOld<CImage32, Tile32>(&info, &want, &src, nullptr, &q);
        EXPECT_TRUE(kvtest::SamePixels(drawn, want)) << k.name;

        Cells chosen;
        EXPECT_EQ(t.Export(corners, chosen), k.perspective) << k.name;
        EXPECT_EQ(chosen.size(), cells.size()) << k.name;
    }
    // Nothing to draw into or from: false, nothing drawn.
    CFreeTransformAuto<CImage32, Tile32> t;
    CImage32 dst(4, 4);
    const Point p[4] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    EXPECT_FALSE(t.Blt(&info, &dst, nullptr, Corners(p)));
    EXPECT_FALSE(t.Blt(&info, &dst, &src, CTexmapVertex()));
}

}  // namespace
}  // namespace neet
