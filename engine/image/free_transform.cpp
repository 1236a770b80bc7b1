#include "engine/image/free_transform.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/base/line.h"
#include "engine/base/numeric.h"
#include "engine/base/spline.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"

namespace neet {

void CRotZoomGeometry::Export(double x0, double y0, double w, double h, CTexmapVertex& out) const {
    const double hx = 0.5 * w * zoomX;
    const double hy = 0.5 * h * zoomY;
    const double uL = flip ? x0 + w : x0;
    const double uR = flip ? x0 : x0 + w;
    const double vT = y0, vB = y0 + h;
    const double c = std::cos(rot), s = std::sin(rot);
    auto add = [&](double dx, double dy, double u, double v) {
        out.Add(dx * c - dy * s + ofsX, dx * s + dy * c + ofsY, u, v);
    };
    add(-hx, -hy, uL, vT);
    add(hx, -hy, uR, vT);
    add(hx, hy, uR, vB);
    add(-hx, hy, uL, vB);
}

// ---------------------------------------------------------------------------
// Bilinear grid

void CFreeTransformGeometry::SubDivMesh(const CTexmapVertex* corners, int column, int row, double* x, double* y,
                                        double* u, double* v) const {
    if (div < 1 || corners == nullptr || corners->Num() != 4) return;
    const TTexmapVertex &v0 = *corners->Vertex(0), &v1 = *corners->Vertex(1), &v2 = *corners->Vertex(2),
                        &v3 = *corners->Vertex(3);
    const double s = static_cast<double>(column) / div;
    const double t = static_cast<double>(row) / div;
    auto mix = [&](double a0, double a1, double a2, double a3) {
        return (a0 * (1 - s) + a1 * s) * (1 - t) + (a3 * (1 - s) + a2 * s) * t;
    };
    *x = mix(v0.x, v1.x, v2.x, v3.x);
    *y = mix(v0.y, v1.y, v2.y, v3.y);
    *u = mix(v0.u, v1.u, v2.u, v3.u);
    *v = mix(v0.v, v1.v, v2.v, v3.v);
}

void CFreeTransformGeometry::Export(const CTexmapVertex& corners, std::vector<CTexmapVertex>& cells) const {
    if (div < 1 || corners.Num() != 4) return;
    cells.reserve(cells.size() + static_cast<size_t>(div) * static_cast<size_t>(div));
    for (int r = 0; r < div; ++r) {
        for (int c = 0; c < div; ++c) {
            CTexmapVertex cell;
            for (auto [dc, dr] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}}) {
                double x, y, u, v;
                SubDivMesh(&corners, c + dc, r + dr, &x, &y, &u, &v);
                cell.Add(x, y, u, v);
            }
            cells.push_back(cell);
        }
    }
}

// ---------------------------------------------------------------------------
// Perspective grid

namespace {

using Point = CVector2<double>;

// Lines closer than this to parallel take a vanishing point at infinity, and
// lines closer than this to vertical are made vertical.
constexpr double kAngleTolerance = 0.05;  // degrees
constexpr double kFullTurn = 6.283185307179586;

// The direction from the line's second end to its first, in degrees,
// 0 <= angle < 360. Differences of two are not wrapped: 359.99 and 0.02
// degrees are far apart, so such a pair is crossed like any other.
double Direction(const CLine& l) {
    double a = Atan3(l.y0 - l.y1, l.x0 - l.x1);
    if (a < 0) a += kFullTurn;
    if (a >= kFullTurn) a -= kFullTurn;
    return Deg(a);
}

// The vanishing point of two opposite edges a and b: their crossing, or,
// when they are parallel within the tolerance, the point that puts the line
// from the centre parallel to both. False when the edges do not cross.
bool VanishingPoint(CLine a, CLine b, const Point& centre, Point* out) {
    CFreeTransformPerspGeometry::AvoidCollapse(a, b);
    if (std::fabs(Direction(a) - Direction(b)) < kAngleTolerance) {
        *out = centre + Point(a.x0 - a.x1, a.y0 - a.y1) + Point(b.x0 - b.x1, b.y0 - b.y1);
        return true;
    }
    return a.GetCrossPointNew(&b, out);
}

// Where the line m crosses the edges a and b, both snapped first. The
// crossing with a stays written when b has none.
bool CrossEdges(const CLine& m, CLine a, CLine b, Point* onA, Point* onB) {
    CFreeTransformPerspGeometry::AvoidCollapse(a, b);
    return m.GetCrossPointNew(&a, onA) && m.GetCrossPointNew(&b, onB);
}

}  // namespace

void CFreeTransformPerspGeometry::AvoidCollapse(CLine& a, CLine& b) {
    for (CLine* l : {&a, &b}) {
        const double deg = Direction(*l);
        if (std::fabs(deg - 90) < kAngleTolerance || std::fabs(deg - 270) < kAngleTolerance) l->x0 = l->x1;
    }
}

bool CFreeTransformPerspGeometry::IsConvex(const CTexmapVertex* corners) {
    if (corners == nullptr || corners->Num() != 4) return false;
    bool negative = false, positive = false;
    for (int j = 0; j < 4; ++j) {
        const TTexmapVertex &p = *corners->Vertex(j), &q = *corners->Vertex((j + 1) % 4),
                            &r = *corners->Vertex((j + 2) % 4);
        const double turn = (q.x - p.x) * (r.y - q.y) - (q.y - p.y) * (r.x - q.x);
        if (turn < 0) negative = true;
        if (turn > 0) positive = true;
        if (negative && positive) return false;
    }
    return negative || positive;
}

bool CFreeTransformPerspGeometry::SubDivMesh(const Point* tl, const Point* tr, const Point* bl, const Point* br,
                                             Point* c, Point* t, Point* b, Point* l, Point* r) {
    // The centre: where the diagonals cross.
    CLine d1(tl, br), d2(tr, bl);
    AvoidCollapse(d1, d2);
    Point centre;
    if (!d1.GetCrossPointNew(&d2, &centre)) return false;
    *c = centre;

    // Top and bottom midpoints: on the line from the centre to the vanishing
    // point of the left and right edges.
    Point p;
    if (!VanishingPoint(CLine(tl, bl), CLine(tr, br), centre, &p)) return false;
    if (!CrossEdges(CLine(&centre, &p), CLine(tl, tr), CLine(bl, br), t, b)) return false;

    // Left and right midpoints, through the vanishing point of the top and
    // bottom edges.
    Point q;
    if (!VanishingPoint(CLine(tl, tr), CLine(bl, br), centre, &q)) return false;
    return CrossEdges(CLine(&centre, &q), CLine(tl, bl), CLine(tr, br), l, r);
}

bool CFreeTransformPerspGeometry::Interpolate(std::vector<Point>& dst, std::vector<Point>& src, int stride, int cx,
                                              int cy, int h) {
    const long long centre = static_cast<long long>(cy) * stride + cx;
    const long long up = static_cast<long long>(h) * stride;
    const long long first = centre - up - h, last = centre + up + h;
    const long long size = static_cast<long long>(std::min(dst.size(), src.size()));
    if (h < 1 || stride < 1 || first < 0 || last >= size) return false;
    const size_t C = centre, T = centre - up, B = centre + up, L = centre - h, R = centre + h;
    const size_t TL = T - h, TR = T + h, BL = B - h, BR = B + h;

    src[T] = (src[TL] + src[TR]) * 0.5;
    src[B] = (src[BL] + src[BR]) * 0.5;
    src[L] = (src[TL] + src[BL]) * 0.5;
    src[R] = (src[TR] + src[BR]) * 0.5;
    // The source grid is an axis-aligned rectangle: u varies along rows, v down columns.
    src[C] = Point((src[TL].x + src[TR].x) * 0.5, (src[TL].y + src[BL].y) * 0.5);

    return SubDivMesh(&dst[TL], &dst[TR], &dst[BL], &dst[BR], &dst[C], &dst[T], &dst[B], &dst[L], &dst[R]);
}

bool CFreeTransformPerspGeometry::Export(const CTexmapVertex& corners, std::vector<CTexmapVertex>& cells) const {
    if (!IsConvex(&corners) || depth > kMaxDepth) return false;
    const int levels = std::max(depth, 0);
    const int n = 1 << levels, W = n + 1;
    std::vector<Point> dst(static_cast<size_t>(W) * W), src(dst.size());
    const int cornerIndex[4] = {0, n, W * W - 1, n * W};
    for (int i = 0; i < 4; ++i) {
        const TTexmapVertex& v = *corners.Vertex(i);
        dst[cornerIndex[i]] = Point(v.x, v.y);
        src[cornerIndex[i]] = Point(v.u, v.v);
    }

    // Level by level, so that every cell of a level reads corners finished by
    // the one before. A midpoint on an edge two cells share is computed by
    // both; the later (right-hand or lower) cell's value stays.
    for (int k = 0; k < levels; ++k) {
        const int h = n >> (k + 1), side = 1 << k;
        for (int r = 0; r < side; ++r)
            for (int c = 0; c < side; ++c)
                if (!Interpolate(dst, src, W, c * 2 * h + h, r * 2 * h + h, h)) return false;
    }

    cells.reserve(cells.size() + static_cast<size_t>(n) * n);
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            CTexmapVertex cell;
            for (int k : {j * W + i, j * W + i + 1, (j + 1) * W + i + 1, (j + 1) * W + i})
                cell.Add(dst[k].x, dst[k].y, src[k].x, src[k].y);
            cells.push_back(cell);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Mesh warp

CVector2<double> CFreeTransformMeshGeometry::V(const ControlGrid& grid, int column, int row) {
    if (grid.empty()) return {};
    const int rows = static_cast<int>(grid.size());
    const int r = std::clamp(row, 0, rows - 1);
    const std::vector<TTexmapVertex>& line = grid[r];
    if (line.empty()) return {};
    const int cols = static_cast<int>(line.size());
    const int c = std::clamp(column, 0, cols - 1);
    auto at = [](const TTexmapVertex& p) { return Point(p.x, p.y); };
    const Point P = at(line[c]);
    Point out = P;
    if (column < 0 && c + 1 < cols) out += P - at(line[c + 1]);
    if (column >= cols && c > 0) out += P - at(line[c - 1]);
    // The row neighbour, where that row is long enough to hold the column.
    auto vertical = [&](int nr) { return nr >= 0 && nr < rows && c < static_cast<int>(grid[nr].size()); };
    if (row < 0 && vertical(r + 1)) out += P - at(grid[r + 1][c]);
    if (row >= rows && vertical(r - 1)) out += P - at(grid[r - 1][c]);
    return out;
}

void CFreeTransformMeshGeometry::CreateMesh(WorkGrid& work, const ControlGrid& grid, int c, int r) const {
    if (div < 1) return;
    const int N = div;
    Point q[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) q[i][j] = V(grid, c - 1 + j, r - 1 + i);

    // The curves along the four neighbourhood rows depend only on the column,
    // so each is evaluated once per column; the values are the same as when
    // taken afresh for every point.
    const double s = 1.0 / N;
    std::vector<std::array<Point, 4>> along(N + 1);
    for (int x = 0; x <= N; ++x)
        for (int i = 0; i < 4; ++i) along[x][i] = CCatmullRom::Interp(q[i][0], q[i][1], q[i][2], q[i][3], x * s);

    work.resize(N + 1);
    for (int y = 0; y <= N; ++y) {
        work[y].resize(N + 1);
        const double ty = y * s;
        for (int x = 0; x <= N; ++x) {
            const std::array<Point, 4>& a = along[x];
            work[y][x] = CCatmullRom::Interp(a[0], a[1], a[2], a[3], ty);
        }
    }
}

void CFreeTransformMeshGeometry::CreateTexMapVertex(const WorkGrid& work, const ControlGrid& grid, int c, int r,
                                                    std::vector<CTexmapVertex>& cells) const {
    const int N = div;
    if (N < 1 || r < 0 || c < 0 || r + 1 >= static_cast<int>(grid.size())) return;
    if (c + 1 >= static_cast<int>(grid[r].size()) || c >= static_cast<int>(grid[r + 1].size())) return;
    if (static_cast<int>(work.size()) <= N) return;
    for (const std::vector<Point>& row : work)
        if (static_cast<int>(row.size()) <= N) return;

    const double uL = grid[r][c].u, vT = grid[r][c].v;
    const double uR = grid[r][c + 1].u, vB = grid[r + 1][c].v;
    const double du = (uR - uL) / N, dv = (vB - vT) / N;
    for (int i = 0; i < N; ++i) {
        for (int j = 0; j < N; ++j) {
            CTexmapVertex cell;
            cell.Add(work[i][j].x, work[i][j].y, j * du + uL, i * dv + vT);
            cell.Add(work[i][j + 1].x, work[i][j + 1].y, (j + 1) * du + uL, i * dv + vT);
            cell.Add(work[i + 1][j + 1].x, work[i + 1][j + 1].y, (j + 1) * du + uL, (i + 1) * dv + vT);
            cell.Add(work[i + 1][j].x, work[i + 1][j].y, j * du + uL, (i + 1) * dv + vT);
            cells.push_back(cell);
        }
    }
}

void CFreeTransformMeshGeometry::Export(const ControlGrid& grid, std::vector<CTexmapVertex>& cells) const {
    // Callers build rectangular grids; anything else would be read past a
    // row's end by the neighbourhoods, so it gives no cells at all.
    if (div < 1 || grid.empty() || grid[0].empty()) return;
    const size_t cols = grid[0].size();
    for (const std::vector<TTexmapVertex>& row : grid)
        if (row.size() != cols) return;

    const size_t controlCells = (grid.size() - 1) * (cols - 1);
    cells.reserve(cells.size() + controlCells * static_cast<size_t>(div) * static_cast<size_t>(div));
    WorkGrid work;
    for (int r = 0; r + 1 < static_cast<int>(grid.size()); ++r) {
        for (int c = 0; c + 1 < static_cast<int>(cols); ++c) {
            CreateMesh(work, grid, c, r);
            CreateTexMapVertex(work, grid, c, r, cells);
        }
    }
}

// ---------------------------------------------------------------------------
// Four corners, perspective first

bool CFreeTransformAutoGeometry::Export(const CTexmapVertex& corners, std::vector<CTexmapVertex>& cells) const {
    if (perspective && persp.Export(corners, cells)) return true;
    bilinear.Export(corners, cells);
    return false;
}

template <class D, class S>
bool CFreeTransformAuto<D, S>::Blt(const CTexmapInfo* info, D* dst, S* src, const CTexmapVertex& corners) const {
    if (info == nullptr || dst == nullptr || src == nullptr) return false;
    std::vector<CTexmapVertex> cells;
    Export(corners, cells);
    for (CTexmapVertex& cell : cells) TexmapOld<D, S>(info, dst, src, nullptr, &cell);
    return !cells.empty();
}

template struct CFreeTransformAuto<Tile64, Tile64>;
template struct CFreeTransformAuto<Tile32, Tile32>;
template struct CFreeTransformAuto<Tile8, Tile8>;
template struct CFreeTransformAuto<Tile1, Tile1>;
template struct CFreeTransformAuto<CImage32, Tile64>;
template struct CFreeTransformAuto<CImage32, Tile32>;
template struct CFreeTransformAuto<CImage32, Tile8>;
template struct CFreeTransformAuto<CImage32, Tile1>;

}  // namespace neet
