// Point lists for the figures that the fill, selection and vector tools draw as
// polygons: rectangles, ellipses, regular polygons, stars, line bands and
// outlines of polylines and polygons. Lists are not closed unless said so.
#pragma once

#include <cmath>
#include <vector>

#include "engine/base/rect.h"
#include "engine/base/vector2.h"

namespace neet {

class CShape {
public:
    std::vector<CVector2<double>> vertex;
    NRECT rect;  // kept for the owner; the figures do not use it

    // Each figure replaces the list; NAngle appends. (cx, cy) is the centre,
    // w and h the full size, a the rotation about the centre in radians.
    void Rect(double cx, double cy, double w, double h, double a);
    // Corners and edge midpoints clockwise from the top-left.
    void Rect8(double cx, double cy, double w, double h, double a);
    void RoundRect(double cx, double cy, double w, double h, double a, double k);
    // Corner radius min(w, h) / 2 × k; 4 × (steps per corner + 1) points,
    // clockwise on screen from the top edge.
    static void SetRoundRect(std::vector<CVector2<double>>& list, double cx, double cy, double w,
                             double h, double k);
    // One point per 8 pixels of circumference, 32 to 512, the first on the
    // (unrotated) positive x axis.
    void Ellipse(double cx, double cy, double w, double h, double a);
    void Ellipse(double cx, double cy, double r);
    // n corners on the circle of radius r, the first straight above the centre;
    // appends, and adds nothing for n < 3.
    void NAngle(double cx, double cy, int n, double r, double a);
    // n outer points at r alternating with n inner points at r × ratio.
    void Gear(double cx, double cy, double r, double ratio, int n);

    // Bands along the line (x0, y0)–(x1, y1), r being half the width.
    void NLine(double x0, double y0, double r0, double x1, double y1, double r1);
    void NLineCap(double x0, double y0, double r0, double x1, double y1, double r1);
    void NLineTri(double x0, double y0, double x1, double y1, double r);
    // Widest at the fraction t of the line.
    void NLineDia(double x0, double y0, double x1, double y1, double r, double t);
    // A straight middle of relative length len centred at t, kept inside the line.
    void NLineHexa(double x0, double y0, double x1, double y1, double r, double t, double len);

    // Outline of the open polyline with mitre joins: along one side and back
    // along the other, 2n points; empty for fewer than 2 points.
    void NLine(const std::vector<CVector2<double>>& points, double width);
    // Outline of a closed polygon given with its first point repeated: the outer
    // ring then the inner ring reversed, 2n points; empty for fewer than 4.
    void NFrame(const std::vector<CVector2<double>>& points, double width);
    // Repeats the first point at the end.
    void CloseVertex();
};

class CShape2 {
public:
    std::vector<std::vector<CVector2<double>>> rings;

    // Two rings of the polygon's size around it. inner: ring 0 lies inside at
    // distance width and ring 1 on the polygon; otherwise they straddle it at
    // ±width / 2.
    void Frame(const std::vector<CVector2<double>>& polygon, double width, bool inner);
};

// Turns every point about (cx, cy) by a radians.
template <class P>
void Rotate(std::vector<P>& points, double cx, double cy, double a) {
    const double c = std::cos(a), s = std::sin(a);
    for (P& p : points) {
        double dx = p.x - cx, dy = p.y - cy;
        p.x = cx + dx * c - dy * s;
        p.y = cy + dx * s + dy * c;
    }
}

// 1 when the list turns mostly counter-clockwise on screen (y down), −1 when
// mostly clockwise, 0 when undecided or fewer than 3 points.
template <class P>
int ClockWise(const std::vector<P>& points) {
    const size_t n = points.size();
    if (n < 3) return 0;
    int sum = 0;
    for (size_t i = 0; i < n; ++i) {
        const P& a = points[i];
        const P& b = points[(i + 1) % n];
        const P& c = points[(i + 2) % n];
        double z = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        if (z > 0) ++sum;
        if (z < 0) --sum;
    }
    return sum > 0 ? -1 : (sum < 0 ? 1 : 0);
}

// Whether four points form an axis-aligned rectangle (exact comparisons), and
// its top-left corner and positive size. Outputs untouched when not.
template <class P>
bool IsRect(const std::vector<P>& p, double* x, double* y, double* w, double* h) {
    if (p.size() != 4) return false;
    bool found = false;
    double rx = 0, ry = 0, rw = 0, rh = 0;
    if (p[0].y == p[1].y && p[2].y == p[3].y && p[1].x == p[2].x && p[0].x == p[3].x) {
        rx = p[0].x, ry = p[0].y, rw = p[1].x - p[0].x, rh = p[3].y - p[0].y;
        found = true;
    }
    if (p[0].x == p[1].x && p[2].x == p[3].x && p[1].y == p[2].y && p[0].y == p[3].y) {
        rx = p[0].x, ry = p[0].y, rw = p[3].x - p[0].x, rh = p[1].y - p[0].y;
        found = true;
    }
    if (!found) return false;
    if (rw < 0) rx += rw, rw = -rw;
    if (rh < 0) ry += rh, rh = -rh;
    *x = rx;
    *y = ry;
    *w = rw;
    *h = rh;
    return true;
}

}  // namespace neet
