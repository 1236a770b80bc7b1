/*
 * Plane geometry on doubles for the segment (x0,y0)-(x1,y1) of a CLine: crossings with other lines
 * and with axis-parallel lines, the foot of a perpendicular and its distance, a position ratio
 * along the segment, and a parallel shift. Vertical and horizontal cases are branched off before
 * any slope is formed, so those cases never divide by zero. The free helpers give unit vectors,
 * rotations and normals.
 */
#include "engine/base/line.h"

#include <cmath>
#include <numbers>

#include "engine/base/numeric.h"

namespace neet {

CVector2<double> UnitVector(const CVector2<double>& d) {
    double len = std::sqrt(d.x * d.x + d.y * d.y);
    // A zero vector comes back as it is, so the caller gets (0,0) instead of NaN.
    if (len == 0) return d;
    return {d.x / len, d.y / len};
}

CVector2<double> RotateVector(const CVector2<double>& d, double a) {
    double c = std::cos(a), s = std::sin(a);
    return {d.x * c - d.y * s, d.x * s + d.y * c};
}

CVector2<double> NormalOf(const CVector2<double>& d) {
    // A +90° rotation of the unit vector: (2,0) gives (0,1). A zero input stays zero.
    return RotateVector(UnitVector(d), std::numbers::pi / 2);
}

// NaN and non-positive values give 0, because !(v > 0) holds for NaN. Values at or above limit
// clamp to it, and others truncate: 3.7 gives 3.
int StepCount(double v, int limit) {
    if (!(v > 0)) return 0;
    if (v >= limit) return limit;
    return static_cast<int>(v);
}

bool CLine::CrossX(const CVector2<double>& a, const CVector2<double>& b, double x,
                   CVector2<double>& out) {
    if (b.x == a.x) return false;
    // With a(0,0), b(2,4) and x 1, y is 1 × 4 / 2 + 0 = 2.
    out = {x, (x - a.x) * (b.y - a.y) / (b.x - a.x) + a.y};
    return true;
}

bool CLine::CrossY(const CVector2<double>& a, const CVector2<double>& b, double y,
                   CVector2<double>& out) {
    if (b.y == a.y) return false;
    if (b.x == a.x) {
        out = {a.x, y};
        return true;
    }
    // With a(0,0), b(2,4) and y 2, the slope is 2 and x is 2 / 2 + 0 = 1.
    out = {(y - a.y) / ((b.y - a.y) / (b.x - a.x)) + a.x, y};
    return true;
}

// True when p lies in the strip between the perpendiculars through both ends: from each end, p is
// at most 90° away from the direction of the other end. A p equal to an end gives a zero vector
// and a dot product of 0, which passes.
bool CLine::Between(const CVector2<double>* p) const {
    CVector2<double> a{x0, y0}, b{x1, y1};
    CVector2<double> uA = UnitVector(*p - a), dA = UnitVector(b - a);
    CVector2<double> uB = UnitVector(*p - b), dB = UnitVector(a - b);
    return uA.x * dA.x + uA.y * dA.y >= 0 && uB.x * dB.x + uB.y * dB.y >= 0;
}

bool CLine::GetCrossPoint(const CLine* other, CVector2<double>* out) const {
    const double cx = other->x0, cy = other->y0, dx = other->x1, dy = other->y1;
    const bool otherHorizontal = cy == dy;
    const bool otherVertical = cx == dx;
    if (y0 == y1) {
        if (otherVertical) {
            *out = {cx, y0};
            return true;
        }
        if (otherHorizontal) return false;
        // Slope of the other line. Its vertical and horizontal cases were already handled, so dx
        // differs from cx here.
        double t = (dy - cy) / (dx - cx);
        *out = {(y0 - cy) / t + cx, y0};
        return true;
    }
    if (x0 == x1) {
        if (otherHorizontal) {
            *out = {x0, cy};
            return true;
        }
        if (otherVertical) return false;
        double t = (dy - cy) / (dx - cx);
        *out = {x0, t * (x0 - cx) + cy};
        return true;
    }
    double s = (y1 - y0) / (x1 - x0);
    if (otherHorizontal) {
        *out = {(cy - y0) / s + x0, cy};
        return true;
    }
    if (otherVertical) {
        *out = {cx, (cx - x0) * s + y0};
        return true;
    }
    double t = (dy - cy) / (dx - cx);
    // Equal slopes (parallel or collinear lines) have no single crossing.
    if (s == t) return false;
    // Solves y = s·x + (y0 − x0·s) = t·x + (cy − cx·t). With s 1 through the origin and t −1
    // through (0,2): x = 2 / 2 = 1, y = 1.
    double x = (cy - cx * t - (y0 - x0 * s)) / (s - t);
    *out = {x, y0 - x0 * s + s * x};
    return true;
}

void CLine::ToVirticalPoint(const CVector2<double>* p, double* dist, double* fx,
                            double* fy) const {
    if (x0 == x1 && y0 == y1) {
        *fx = x0;
        *fy = y0;
        *dist = Distance(p->x - x0, p->y - y0);
        return;
    }
    if (x0 == x1) {
        *fx = x0;
        *fy = p->y;
        *dist = std::fabs(x0 - p->x);
        return;
    }
    if (y0 == y1) {
        *fx = p->x;
        *fy = y0;
        *dist = std::fabs(y0 - p->y);
        return;
    }
    // Crosses the line with the line through p of slope −1/g. For the segment (0,0)-(1,1) and
    // p(0,2): g 1, c 0, l −1, fx = 2 / 2 = 1, fy = 1, dist √2.
    double g = (y1 - y0) / (x1 - x0);
    double c = y0 - x0 * g;
    double l = -1 / g;
    *fx = (p->y - l * p->x - c) / (g - l);
    *fy = g * *fx + c;
    double ex = p->x - *fx, ey = p->y - *fy;
    *dist = Sqrt2(ex * ex + ey * ey);
}

double CLine::ToThePointRatio(const CVector2<double>* p) const {
    double lx = x0 - x1, ly = y0 - y1;
    double L = lx * lx + ly * ly;
    // A segment of zero length gives 0.
    if (L == 0) return 0;
    double ax = x0 - p->x, ay = y0 - p->y, bx = x1 - p->x, by = y1 - p->y;
    double a = ax * ax + ay * ay, b = bx * bx + by * by;
    // a and b are squared distances from p to each end and L is the squared length. When a + b >
    // L, the answer snaps to the nearer end. Otherwise it returns a/L: the midpoint gives 0.25.
    if (a + b > L) return b > a ? 0 : 1;
    return a / L;
}

void CLine::MoveParallel(double d) {
    // Both ends move d along the direction rotated +90°. A zero-length segment has a zero normal
    // and stays put.
    CVector2<double> n = NormalOf({x1 - x0, y1 - y0}) * d;
    x0 += n.x;
    y0 += n.y;
    x1 += n.x;
    y1 += n.y;
}

}  // namespace neet
