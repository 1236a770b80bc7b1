/*
 * Holds the pen samples of one stroke and derives from them what the brush engine draws. Add can
 * average each raw sample over a trailing window and drops exact repeats. The GetInterpolate
 * family yields position, pressure and segment length between neighbouring points, while the
 * SetAverage3 and SetIriNuki families rewrite the stored points in place. Every index lookup goes
 * through a clamp to the point list, so segment code can ask for the points before and after any
 * segment without bounds checks. CStrokeFade supplies the taper envelope that SetIriNuki and
 * SetIriNuki2 multiply by the stroke's largest pressure.
 */
#include "engine/brush/stroke.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/base/bezier.h"
#include "engine/base/numeric.h"
#include "engine/base/spline.h"
#include "engine/base/vector2.h"

namespace neet {

namespace {

// Clamps to lo..hi; NaN becomes lo.
double ClampOr(double v, double lo, double hi) { return v > lo ? std::min(v, hi) : lo; }

constexpr double kBezierTension = 0.2;

}  // namespace

// ---------------------------------------------------------------------------
// CStrokePoint

CStrokePoint::CStrokePoint(double x_, double y_, double pressure_, double tilt_, uint64_t tick_)
    : x(x_), y(y_), pressure(std::clamp(pressure_, 0.0, 1.0)), tilt(std::clamp(tilt_, -1.0, 1.0)), tick(tick_) {}

void CStrokePoint::Force() {
    pressure = std::clamp(pressure, 0.0, 1.0);
    tilt = std::clamp(tilt, -1.0, 1.0);
    azimuth = std::clamp(azimuth, 0.0, 1.0);
    twist = std::clamp(twist, 0.0, 1.0);
}

// ---------------------------------------------------------------------------
// CStrokeFade

void CStrokeFade::SetInOut(double in, double out, TFadeFunction function) {
    in = ClampOr(in, 0.0, 1.0);
    out = ClampOr(out, 0.0, 1.0);
    const double sum = in + out;
    // Example: in 0.8 and out 0.6 add to 1.4 and become about 0.571 and 0.429, which add to 1, so
    // the rise ends where the fall begins.
    if (sum > 1.0) {
        in /= sum;
        out /= sum;
    }
    fadeIn = in;
    fadeOut = out;
    func = function;
}

double CStrokeFade::Get(double t, double base, bool suppress) const {
    if (suppress) return 0.0;
    const auto shape = [this](double f) { return func == FadeSine ? std::sin(f * std::numbers::pi / 2) : f; };
    double f = 1.0;
    // A zero fraction skips its branch, which also keeps t / fadeIn from dividing by zero.
    // Example: fadeIn 0.5, FadeSine and t 0.25 give sin(0.5·π/2) ≈ 0.707.
    if (fadeIn != 0.0 && t < fadeIn) f = shape(t / fadeIn);
    // Where the two ranges overlap, the fall wins.
    if (fadeOut != 0.0 && t > 1.0 - fadeOut) f = shape(1.0 - (t - (1.0 - fadeOut)) / fadeOut);
    // For the fall, fadeOut 0.5 and t 0.9 give the ramp 1 − 0.4 / 0.5 = 0.2 before shaping. The
    // clamp bounds the product when base lies outside 0..1.
    return std::clamp(f * base, 0.0, 1.0);
}

// ---------------------------------------------------------------------------
// CStroke

namespace {

// With n of 0 this gives -1, so every caller here returns early on an empty list before using it.
int ClampIndex(int i, int n) { return i < 0 ? 0 : i >= n ? n - 1 : i; }

// Segment i of a stroke with the points before and after it: a, p, q, b.
struct Span {
    const CStrokePoint& a;
    const CStrokePoint& p;
    const CStrokePoint& q;
    const CStrokePoint& b;

    // The references point into pts, so a Span holds only while the vector is unchanged. Example
    // with 3 points and i 1: a is 0, p 1, q 2, and b clamps to 2. For the last index, p and q are
    // the same point and the length is 0.
    Span(const std::vector<CStrokePoint>& pts, int i)
        : a(At(pts, i - 1)), p(At(pts, i)), q(At(pts, i + 1)), b(At(pts, i + 2)) {}
    static const CStrokePoint& At(const std::vector<CStrokePoint>& pts, int i) {
        return pts[ClampIndex(i, static_cast<int>(pts.size()))];
    }
    double Length() const { return Distance(q.x - p.x, q.y - p.y); }
    double LinearPressure(double t) const { return p.pressure + (q.pressure - p.pressure) * t; }
};

}  // namespace

int CStroke::Clamp(int i) const { return ClampIndex(i, Count()); }

bool CStroke::Add(CStrokePoint& point) {
    lastPoint = point;
    const int a = averageCount;
    if (a > 0) {
        // The do-while pushes at least once. On a stroke's first sample it keeps pushing copies
        // until the window holds averageCount entries, so the first mean is that sample itself.
        do {
            window.push_back(point);
        } while (static_cast<int>(window.size()) < a);
        // Once full, the window holds averageCount + 1 samples. Example with averageCount 3: the
        // first call holds s1 three times, the second holds s1, s1, s1, s2 with mean (3·s1 + s2) /
        // 4, and the third drops one s1.
        if (static_cast<int>(window.size()) > a + 1) window.erase(window.begin());
        double x = 0.0, y = 0.0, p = 0.0;
        for (const CStrokePoint& w : window) {
            x += w.x;
            y += w.y;
            p += w.pressure;
        }
        const double n = static_cast<double>(window.size());
        // The caller's point is overwritten, so the caller sees the averaged position, while its
        // tilt, azimuth, twist and tick stay the raw sample's.
        point.x = x / n;
        point.y = y / n;
        point.pressure = p / n;
    }
    // The repeat test uses the averaged position, after the window has already taken the sample.
    if (!points.empty() && !keepRepeats && points.back().SamePos(point)) return false;
    points.push_back(point);
    return true;
}

void CStroke::Clear() {
    points.clear();
    // Emptying the window makes the next stroke's first sample refill it instead of averaging with
    // this stroke's tail.
    window.clear();
    updateRect.SetNull();
}

void CStroke::Copy(const CStroke& other) {
    if (&other == this) return;
    points = other.points;
    useBezier = other.useBezier;
    average3 = other.average3;
    keepRepeats = other.keepRepeats;
    averageCount = other.averageCount;
}

CStrokePoint CStroke::GetClampPos(int i) const {
    const CStrokePoint* p = GetClampPosP(i);
    return p != nullptr ? *p : CStrokePoint();
}

CStrokePoint* CStroke::GetClampPosP(int i) { return points.empty() ? nullptr : &points[Clamp(i)]; }

const CStrokePoint* CStroke::GetClampPosP(int i) const { return points.empty() ? nullptr : &points[Clamp(i)]; }

namespace {

// Returns false so each interpolator can zero its outputs and return in one statement.
bool NoPoint(double* x, double* y, double* pressure, double* length) {
    *x = *y = *pressure = *length = 0.0;
    return false;
}

}  // namespace

// The Catmull-Rom form is reached only by calling it directly.
bool CStroke::GetInterpolate(int i, double t, double* x, double* y, double* pressure, double* length) const {
    return useBezier ? GetInterpolateBezier(i, t, x, y, pressure, length)
                     : GetInterpolateLinear(i, t, x, y, pressure, length);
}

bool CStroke::GetInterpolateLinear(int i, double t, double* x, double* y, double* pressure, double* length) const {
    if (points.empty()) return NoPoint(x, y, pressure, length);
    // t is used as given, so values outside 0..1 extrapolate. Example: p (0, 0), q (10, 0) and t
    // 0.3 give x 3 and length 10.
    const Span s(points, i);
    *x = s.p.x + (s.q.x - s.p.x) * t;
    *y = s.p.y + (s.q.y - s.p.y) * t;
    *pressure = s.LinearPressure(t);
    *length = s.Length();
    return true;
}

bool CStroke::GetInterpolateBezier(int i, double t, double* x, double* y, double* pressure, double* length) const {
    if (points.empty()) return NoPoint(x, y, pressure, length);
    const Span s(points, i);
    const CVector2<double> va(s.a.x, s.a.y), vp(s.p.x, s.p.y), vq(s.q.x, s.q.y), vb(s.b.x, s.b.y);
    CBezier bx, by;
    // bx and by are the x and y curves of this one segment, built from all four points; pressure
    // still ignores a and b.
    PointsToBezier(&va, &vp, &vq, &vb, &bx, &by, kBezierTension);
    *x = bx.GetPos(t);
    *y = by.GetPos(t);
    *pressure = s.LinearPressure(t);
    *length = s.Length();
    return true;
}

bool CStroke::GetInterpolateCatmullRom(int i, double t, double* x, double* y, double* pressure, double* length) const {
    if (points.empty()) return NoPoint(x, y, pressure, length);
    // Unlike the other two forms, pressure here also follows the four-point spline.
    const Span s(points, i);
    *x = CCatmullRom::Interp(s.a.x, s.p.x, s.q.x, s.b.x, t);
    *y = CCatmullRom::Interp(s.a.y, s.p.y, s.q.y, s.b.y, t);
    *pressure = CCatmullRom::Interp(s.a.pressure, s.p.pressure, s.q.pressure, s.b.pressure, t);
    *length = s.Length();
    return true;
}

CStrokePoint CStroke::GetAverage3(int i) const {
    if (points.empty()) return CStrokePoint();
    const CStrokePoint& a = points[Clamp(i - 1)];
    const CStrokePoint& b = points[Clamp(i + 1)];
    // Fields other than x, y and pressure, such as tilt and tick, come from point i. Example at i
    // 0: a is point 0 again, so x becomes (2·x0 + x1) / 3.
    CStrokePoint p = points[Clamp(i)];
    p.x = (a.x + p.x + b.x) / 3.0;
    p.y = (a.y + p.y + b.y) / 3.0;
    p.pressure = (a.pressure + p.pressure + b.pressure) / 3.0;
    return p;
}

void CStroke::SetAverage3(int i) {
    if (points.empty()) return;
    // Neighbours are read from the stored list, so smoothing points one after another reads
    // neighbours that are already smoothed.
    points[Clamp(i)] = GetAverage3(i);
}

void CStroke::SetAverage3() {
    // The copy keeps the unsmoothed points; writing in place would have point i average the
    // smoothed value of point i − 1.
    CStroke unsmoothed;
    unsmoothed.points = points;
    for (int i = 0; i < Count(); ++i) points[i] = unsmoothed.GetAverage3(i);
}

double CStroke::MaxPressure() const {
    double m = 0.0;
    for (const CStrokePoint& p : points) m = std::max(m, p.pressure);
    return m;
}

double CStroke::Length() const {
    double l = 0.0;
    for (size_t i = 1; i < points.size(); ++i) {
        l += Distance(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
    }
    return l;
}

namespace {

constexpr int kMinTaperPoints = 5;

}  // namespace

void CStroke::SetIriNuki(const CStrokeFade& fade) {
    const int n = Count();
    if (n < kMinTaperPoints) return;
    const double m = MaxPressure();
    // Point i sits at i / n, so the last point never reaches t 1. Example: n 10, both fractions
    // 0.5 and FadeLinear give point 2 a pressure of 0.4·m and point 9 one of 0.2·m, before the
    // line below zeroes it.
    for (int i = 0; i < n; ++i) points[i].pressure = fade.Get(static_cast<double>(i) / n, m, false);
    points.front().pressure = 0.0;
    points.back().pressure = 0.0;
}

void CStroke::SetIriNuki2(const CStrokeFade& fade) {
    const int n = Count();
    if (n < kMinTaperPoints) return;
    const double m = MaxPressure();
    const double total = Length();
    // A zero length would make every walked / total divide by zero.
    if (total == 0.0) return;
    double walked = 0.0;  // arc length up to the point before the current one
    points[0].pressure = 0.0;
    // Example: five points 1 apart have a total of 4, so points 1 to 4 get t 0, 0.25, 0.5 and
    // 0.75. With both fractions 0.5 and FadeLinear, that gives 0, 0.5·m, m and 0.5·m, and the last
    // is then set to 0.
    for (int j = 1; j < n; ++j) {
        const CStrokePoint& prev = points[j - 1];
        const double segment = Distance(points[j].x - prev.x, points[j].y - prev.y);
        points[j].pressure = fade.Get(walked / total, m, false);
        walked += segment;
    }
    points.back().pressure = 0.0;
}

void CStroke::SetIriNukiRand() {
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        const double r = Frand();
        // There is no minimum count here, so with 4 points or fewer every point takes the end
        // range. Example n 6: points 0, 1, 4 and 5 take the end range, and 2 and 3 take the inner
        // one.
        const double p = i >= 2 && i < n - 2 ? 0.3 + 0.7 * r : 0.2 + 0.3 * r;
        points[i].pressure = std::clamp(p, 0.0, 1.0);
    }
}

}  // namespace neet
