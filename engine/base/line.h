// Straight lines through two points: crossings, perpendicular feet, sideways moves.
// Also the few vector helpers that the outline, curve and spline code share.
#pragma once

#include "engine/base/vector2.h"

namespace neet {

// d scaled to length 1; a zero vector stays zero.
CVector2<double> UnitVector(const CVector2<double>& d);

// d turned by a radians (x toward y). Written out as the rotation formula so
// that a quarter turn keeps its cos(pi/2) residue, as stored outlines expect.
CVector2<double> RotateVector(const CVector2<double>& d, double a);

// The unit normal of direction d: d made unit length, then turned by +90°.
CVector2<double> NormalOf(const CVector2<double>& d);

// Largest number of steps any curve, spline or search loop takes for one
// segment; keeps absurd coordinates (scripts can scale paths freely) from
// exhausting memory or time.
inline constexpr int kMaxGeometrySteps = 1 << 16;

// v truncated toward zero as a step count in 0 .. limit: NaN and values at or
// below 0 give 0, values at or above limit give limit.
int StepCount(double v, int limit = kMaxGeometrySteps);

class CLine {
public:
    double x0 = 0, y0 = 0;  // point A
    double x1 = 0, y1 = 0;  // point B

    CLine() = default;
    CLine(const CVector2<double>* a, const CVector2<double>* b) { Set(a, b); }
    CLine(double ax, double ay, double bx, double by) { Set(ax, ay, bx, by); }

    void Copy(const CLine* other) { *this = *other; }
    void Set(double ax, double ay, double bx, double by) {
        x0 = ax;
        y0 = ay;
        x1 = bx;
        y1 = by;
    }
    void Set(const CVector2<double>* a, const CVector2<double>* b) { Set(a->x, a->y, b->x, b->y); }

    // The point of the line through a and b at abscissa x. False (out untouched)
    // for a vertical line, which has no single such point.
    static bool CrossX(const CVector2<double>& a, const CVector2<double>& b, double x,
                       CVector2<double>& out);
    // The point at ordinate y. False (out untouched) for a horizontal line or
    // a single point; a vertical line gives (a.x, y).
    static bool CrossY(const CVector2<double>& a, const CVector2<double>& b, double y,
                       CVector2<double>& out);

    // Whether p lies on or between the perpendiculars through A and through B.
    bool Between(const CVector2<double>* p) const;

    // The crossing of the two infinite lines; false when they are parallel.
    // A single-point line counts as horizontal.
    bool GetCrossPoint(const CLine* other, CVector2<double>* out) const;
    bool GetCrossPointNew(const CLine* other, CVector2<double>* out) const {
        return GetCrossPoint(other, out);
    }

    // The foot of the perpendicular from p and p's distance to the line.
    void ToVirticalPoint(const CVector2<double>* p, double* dist, double* fx, double* fy) const;

    // |A − p|² / |A − B|² when p lies inside the circle over A–B; otherwise
    // 0 or 1 for the nearer end; 0 for a single-point line.
    double ToThePointRatio(const CVector2<double>* p) const;

    // Moves A and B by the line's unit normal times d.
    void MoveParallel(double d);
};

}  // namespace neet
