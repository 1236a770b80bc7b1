#include "engine/base/shape.h"

#include <algorithm>
#include <numbers>

#include "engine/base/line.h"

namespace neet {

namespace {

using Vec = CVector2<double>;
using Points = std::vector<Vec>;
constexpr double kPi = std::numbers::pi;

// Point count for a ring of the given radius: one per 8 pixels of circumference.
int RingPoints(double radius) { return std::max(StepCount(radius * 2 * kPi * 0.125, 512), 32); }

// The outline vertex at p, offset by o along the edge normals (directions turned
// by `turn`): the crossing of the offset edges prev→p and p→next (a mitre with
// no length limit), or p moved along the incoming edge's normal when they are
// parallel. A missing neighbour leaves the single edge's offset.
Vec MitreVertex(const Vec* prev, const Vec& p, const Vec* next, double o, double turn) {
    if (!prev && !next) return p;
    if (!prev) return p + RotateVector(UnitVector(*next - p), turn) * o;
    Vec n1 = RotateVector(UnitVector(p - *prev), turn) * o;
    if (!next) return p + n1;
    Vec n2 = RotateVector(UnitVector(*next - p), turn) * o;
    Vec a0 = *prev + n1, a1 = p + n1, b0 = p + n2, b1 = *next + n2;
    CLine in(&a0, &a1), out(&b0, &b1);
    Vec cross;
    if (in.GetCrossPoint(&out, &cross)) return cross;
    return p + n1;
}

// The nearest point before (step −1) or after (step +1) index i that differs
// from points[i]. A repeated point has no direction of its own, and joining it
// as if it had one throws the mitre far off the line; skipping it keeps the
// outline on its neighbours. `ring` wraps the walk over the first `ring`
// points, starting at index `from`; 0 walks an open list. Null when none.
const Vec* Distinct(const Points& points, int i, int from, int step, int ring) {
    const int n = ring > 0 ? ring : static_cast<int>(points.size());
    int k = from;
    for (int tries = 0; tries < n; ++tries) {
        if (ring > 0)
            k = ((k % n) + n) % n;
        else if (k < 0 || k >= n)
            return nullptr;
        if (!(points[k] == points[i])) return &points[k];
        k += step;
    }
    return nullptr;
}

// Puts point m's vertices of a band outline: side A (+o) at m, side B (−o)
// mirrored from the end, so the list runs out along A and back along B.
void PutSides(Points& out, int m, const Vec* prev, const Vec& p, const Vec* next, double o) {
    out[m] = MitreVertex(prev, p, next, o, kPi / 2);
    out[out.size() - 1 - m] = MitreVertex(prev, p, next, -o, kPi / 2);
}

void AddArc(Points& list, double ox, double oy, double r, int u, double (*fx)(double),
            double (*fy)(double), double sx, double sy) {
    for (int j = 1; j < u; ++j) {
        double th = static_cast<double>(j) / u * (kPi / 2);
        list.emplace_back(ox + sx * r * fx(th), oy + sy * r * fy(th));
    }
}

double Sin(double t) { return std::sin(t); }
double Cos(double t) { return std::cos(t); }

}  // namespace

void CShape::Rect(double cx, double cy, double w, double h, double a) {
    const double hw = w / 2, hh = h / 2;
    vertex = {{cx - hw, cy - hh}, {cx + hw, cy - hh}, {cx + hw, cy + hh}, {cx - hw, cy + hh}};
    Rotate(vertex, cx, cy, a);
}

void CShape::Rect8(double cx, double cy, double w, double h, double a) {
    const double hw = w / 2, hh = h / 2;
    vertex = {{cx - hw, cy - hh}, {cx, cy - hh}, {cx + hw, cy - hh}, {cx + hw, cy},
              {cx + hw, cy + hh}, {cx, cy + hh}, {cx - hw, cy + hh}, {cx - hw, cy}};
    Rotate(vertex, cx, cy, a);
}

void CShape::RoundRect(double cx, double cy, double w, double h, double a, double k) {
    SetRoundRect(vertex, cx, cy, w, h, k);
    Rotate(vertex, cx, cy, a);
}

void CShape::SetRoundRect(Points& list, double cx, double cy, double w, double h, double k) {
    const double hw = w / 2, hh = h / 2;
    const double r = std::min(hw, hh) * k;
    const int u = std::max(StepCount(2 * kPi * r * 0.25 * 0.125, 256), 16);
    list.clear();
    list.reserve(4 * (u + 1));
    list.emplace_back(cx - hw + r, cy - hh);
    list.emplace_back(cx + hw - r, cy - hh);
    AddArc(list, cx + hw - r, cy - hh + r, r, u, Sin, Cos, 1, -1);
    list.emplace_back(cx + hw, cy - hh + r);
    list.emplace_back(cx + hw, cy + hh - r);
    AddArc(list, cx + hw - r, cy + hh - r, r, u, Cos, Sin, 1, 1);
    list.emplace_back(cx + hw - r, cy + hh);
    list.emplace_back(cx - hw + r, cy + hh);
    AddArc(list, cx - hw + r, cy + hh - r, r, u, Sin, Cos, -1, 1);
    list.emplace_back(cx - hw, cy + hh - r);
    list.emplace_back(cx - hw, cy - hh + r);
    AddArc(list, cx - hw + r, cy - hh + r, r, u, Cos, Sin, -1, -1);
}

void CShape::Ellipse(double cx, double cy, double w, double h, double a) {
    const double rx = w / 2, ry = h / 2;
    const int n = RingPoints(std::max(rx, ry));
    const double c = std::cos(a), s = std::sin(a);
    vertex.clear();
    vertex.reserve(n);
    for (int k = 0; k < n; ++k) {
        double th = static_cast<double>(k) / n * 2 * kPi;
        double ex = std::cos(th) * rx, ey = std::sin(th) * ry;
        vertex.emplace_back(cx + ex * c - ey * s, cy + ex * s + ey * c);
    }
}

void CShape::Ellipse(double cx, double cy, double r) {
    const int n = RingPoints(r);
    vertex.clear();
    vertex.reserve(n);
    for (int k = 0; k < n; ++k) {
        double th = static_cast<double>(k) / n * 2 * kPi;
        vertex.emplace_back(cx + r * std::cos(th), cy + r * std::sin(th));
    }
}

void CShape::NAngle(double cx, double cy, int n, double r, double a) {
    if (n < 3) return;
    const double c = std::cos(a), s = std::sin(a);
    for (int k = 0; k < n; ++k) {
        double th = static_cast<double>(k) / n * 2 * kPi - kPi / 2;
        double ex = r * std::cos(th), ey = r * std::sin(th);
        vertex.emplace_back(cx + ex * c - ey * s, cy + ex * s + ey * c);
    }
}

void CShape::Gear(double cx, double cy, double r, double ratio, int n) {
    vertex.clear();
    if (n <= 0) return;
    const double step = 2 * kPi / n;
    for (long long i = 0; i < 2LL * n; ++i) {
        double ang = static_cast<double>(i / 2) * step - kPi / 2;
        if (i % 2) ang += kPi / n;
        double rad = i % 2 ? r * ratio : r;
        vertex.emplace_back(cx + rad * std::cos(ang), cy + rad * std::sin(ang));
    }
}

void CShape::NLine(double x0, double y0, double r0, double x1, double y1, double r1) {
    const Vec s{x0, y0}, e{x1, y1};
    const Vec n = NormalOf(e - s);
    vertex = {s + n * r0, s - n * r0, e - n * r1, e + n * r1};
}

void CShape::NLineCap(double x0, double y0, double r0, double x1, double y1, double r1) {
    const Vec s{x0, y0}, e{x1, y1};
    const Vec d = UnitVector(e - s), n = NormalOf(e - s);
    vertex = {s + n * r0 - d * r0, s - n * r0 - d * r0, e - n * r1 + d * r1, e + n * r1 + d * r1};
}

void CShape::NLineTri(double x0, double y0, double x1, double y1, double r) {
    const Vec s{x0, y0}, e{x1, y1};
    const Vec n = NormalOf(e - s);
    vertex = {s + n * r, s - n * r, e};
}

void CShape::NLineDia(double x0, double y0, double x1, double y1, double r, double t) {
    const Vec s{x0, y0}, e{x1, y1};
    const Vec n = NormalOf(e - s);
    const Vec m = s + (e - s) * t;
    vertex = {s, m + n * r, e, m - n * r};
}

void CShape::NLineHexa(double x0, double y0, double x1, double y1, double r, double t,
                       double len) {
    const Vec s{x0, y0}, e{x1, y1};
    const Vec v = e - s;
    const Vec n = NormalOf(v) * r;
    double s0 = t - len * 0.5, s1 = t + len * 0.5;
    if (s0 < 0) {
        s1 -= s0;
        s0 = 0;
    }
    if (s1 > 1) {
        s0 -= s1 - 1;
        s1 = 1;
    }
    vertex = {s, s + v * s0 + n, s + v * s1 + n, e, s + v * s1 - n, s + v * s0 - n};
}

void CShape::NLine(const Points& points, double width) {
    vertex.clear();
    const int n = static_cast<int>(points.size());
    if (n < 2) return;
    vertex.resize(2 * n);
    const double o = width * 0.5;
    for (int m = 0; m < n; ++m) {
        const Vec* prev = Distinct(points, m, m - 1, -1, 0);
        const Vec* next = Distinct(points, m, m + 1, 1, 0);
        PutSides(vertex, m, prev, points[m], next, o);
    }
}

void CShape::NFrame(const Points& points, double width) {
    vertex.clear();
    const int n = static_cast<int>(points.size());
    if (n < 4) return;
    vertex.resize(2 * n);
    const double o = width * 0.5;
    // The last point repeats the first: the ring is points[0 .. n − 2].
    const int ring = n - 1;
    for (int j = 0; j < n; ++j) {
        const Vec* prev = Distinct(points, j, j == 0 ? n - 2 : j - 1, -1, ring);
        const Vec* next = Distinct(points, j, j == n - 1 ? 1 : j + 1, 1, ring);
        PutSides(vertex, j, prev, points[j], next, o);
    }
}

void CShape::CloseVertex() {
    if (!vertex.empty()) vertex.push_back(vertex.front());
}

void CShape2::Frame(const Points& polygon, double width, bool inner) {
    rings.assign(2, Points());
    const int n = static_cast<int>(polygon.size());
    if (n <= 0) return;
    double offset[2], turn;
    if (inner) {
        offset[0] = width;
        offset[1] = 0;
        turn = ClockWise(polygon) == 1 ? -kPi / 2 : kPi / 2;
    } else {
        offset[0] = width * 0.5;
        offset[1] = -width * 0.5;
        turn = kPi / 2;
    }
    for (int r = 0; r < 2; ++r) rings[r].reserve(n);
    for (int i = 0; i < n; ++i) {
        const Vec* prev = Distinct(polygon, i, i - 1, -1, n);
        const Vec* next = Distinct(polygon, i, i + 1, 1, n);
        for (int r = 0; r < 2; ++r)
            rings[r].push_back(MitreVertex(prev, polygon[i], next, offset[r], turn));
    }
}

}  // namespace neet
