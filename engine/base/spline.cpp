/*
 * Evaluates uniform Catmull-Rom spans, turns a point list into a sampled stroke, and finds the
 * point nearest a position on Bezier paths, point lists and polylines. Interp does the arithmetic.
 * GetPosClamp, GetPosPredict and CreateStroke hand it four neighbours chosen by ClampPoint or
 * PredictPoint, so the first and last spans still get a neighbour beyond the end. Both path
 * searches first sample all segments coarsely and then refine only the winning segment with
 * FineSearch.
 */
#include "engine/base/spline.h"

#include <cmath>
#include <limits>

#include "engine/base/bezier.h"
#include "engine/base/line.h"
#include "engine/base/numeric.h"

namespace neet {

// Hermite form with tangents m1 = (p2 − p0) / 2 and m2 = (p3 − p1) / 2, so t = 0 gives p1 and t =
// 1 gives p2. For p0..p3 = 0, 0, 1, 1 and t = 0.5: m1 = m2 = 0.5, and 0 + 0.25 + 1.5 × 0.25 − 1 ×
// 0.125 = 0.5.
double CCatmullRom::Interp(double p0, double p1, double p2, double p3, double t) {
    double m1 = (p2 - p0) * 0.5;
    double m2 = (p3 - p1) * 0.5;
    return p1 + m1 * t + (-3 * p1 + 3 * p2 - 2 * m1 - m2) * t * t +
           (2 * p1 - 2 * p2 + m1 + m2) * t * t * t;
}

CVector2<double> CCatmullRom::Interp(const CVector2<double>& p0, const CVector2<double>& p1,
                                     const CVector2<double>& p2, const CVector2<double>& p3,
                                     double t) {
    return {Interp(p0.x, p1.x, p2.x, p3.x, t), Interp(p0.y, p1.y, p2.y, p3.y, t)};
}

// Always true. Clamped neighbours make i − 1 and i + 2 usable for every i.
bool CCatmullRom::GetPosClamp(const std::vector<CVector2<double>>& points, int i, double t,
                              double* x, double* y) {
    CVector2<double> p = Interp(ClampPoint(points, i - 1), ClampPoint(points, i),
                                ClampPoint(points, i + 1), ClampPoint(points, i + 2), t);
    *x = p.x;
    *y = p.y;
    return true;
}

// For i = n − 1, both i + 1 and i + 2 lie beyond the end and get the same predicted point, because
// PredictPoint ignores how far past the end the index is.
bool CCatmullRom::GetPosPredict(const std::vector<CVector2<double>>& points, int i, double t,
                                double* x, double* y) {
    CVector2<double> p = Interp(PredictPoint(points, i - 1), PredictPoint(points, i),
                                PredictPoint(points, i + 1), PredictPoint(points, i + 2), t);
    *x = p.x;
    *y = p.y;
    return true;
}

// Spans over 30 ask StepCount for length / 5, spans over 15 for length / 2, spans under 2 get one
// step and the rest 5. For example, length 40 asks for 8 and length 20 for 10.
int CCatmullRom::SubdivNum(double length) {
    if (length > 30) return StepCount(length / 5);
    if (length > 15) return StepCount(length * 0.5);
    if (length < 2) return 1;
    return 5;
}

void CCatmullRom::CreateStroke(const std::vector<CVector2<double>>& points,
                               std::vector<CVector2<double>>& out) {
    out.clear();
    const int n = static_cast<int>(points.size());
    for (int s = 0; s + 1 < n; ++s) {
        CVector2<double> a = PredictPoint(points, s - 1), b = PredictPoint(points, s);
        CVector2<double> c = PredictPoint(points, s + 1), d = PredictPoint(points, s + 2);
        // A rough span length from 5 chords, used only to choose the step count.
        double len = 0;
        CVector2<double> prev = b;
        for (int j = 1; j <= 5; ++j) {
            CVector2<double> q = Interp(a, b, c, d, j / 5.0);
            len += Distance(q.x - prev.x, q.y - prev.y);
            prev = q;
        }
        // A zero-length span, from repeated points, adds no samples.
        if (len == 0) continue;
        int k = SubdivNum(len);
        // Samples run from t = 0 to (k − 1) / k, leaving each span's end to the next span's start.
        // The last point is appended exactly after the loop.
        for (int j = 0; j < k; ++j) out.push_back(Interp(a, b, c, d, static_cast<double>(j) / k));
    }
    // A single point gives an empty stroke: there is no span, and this needs two points.
    if (n >= 2) out.push_back(points[n - 1]);
}

CVector2<double> PredictPoint(const std::vector<CVector2<double>>& points, int i) {
    const int n = static_cast<int>(points.size());
    if (n == 0) return {};
    if (i >= 0 && i < n) return points[i];
    // With one or two points there is no turn to continue, so the end point itself is repeated.
    if (n <= 2) return i < 0 ? points[0] : points[n - 1];
    const bool atEnd = i >= n;
    const CVector2<double>& a = atEnd ? points[n - 1] : points[0];
    const CVector2<double>& b = atEnd ? points[n - 2] : points[1];
    const CVector2<double>& c = atEnd ? points[n - 3] : points[2];
    // d1 is the direction of the step before the end step and d2 that of the end step. dir adds
    // the turn between them once more, so a list bending 10° per step keeps bending 10°.
    double d1 = Atan3(b.y - c.y, b.x - c.x);
    double d2 = Atan3(a.y - b.y, a.x - b.x);
    double dir = d2 + (d2 - d1);
    double step = Distance(a.x - b.x, a.y - b.y) * 0.25;
    return {a.x + std::cos(dir) * step, a.y + std::sin(dir) * step};
}

CVector2<double> ClampPoint(const std::vector<CVector2<double>>& points, int i) {
    const int n = static_cast<int>(points.size());
    if (n == 0) return {};
    if (i < 0) return points[0];
    if (i >= n) return points[n - 1];
    return points[i];
}

namespace {

// Samples segment `seg` at t = j / m for m = twice its 16-step length, keeping
// the smallest measure (the later sample on ties). False when there are no
// samples, leaving t and best as they were.
template <class Measure>
bool FineSearch(const CBezierPath* path, int seg, double* t, double* best, Measure measure) {
    // Samples stop short of t = 1. A non-positive count leaves the caller's values as they were.
    int m = StepCount(2 * path->Length(seg, 16));
    if (m <= 0) return false;
    double bestT = 0;
    double bestV = std::numeric_limits<double>::infinity();
    for (int j = 0; j < m; ++j) {
        double tt = static_cast<double>(j) / m;
        double x = 0, y = 0;
        path->GetPos(seg, tt, x, y);
        double v = measure(x, y);
        if (v <= bestV) {
            bestV = v;
            bestT = tt;
        }
    }
    *t = bestT;
    *best = bestV;
    return true;
}

}  // namespace

double NearestPos(const CBezierPath* path, double x, double y, int* segment, double* t) {
    *segment = 0;
    *t = 0;
    const int count = static_cast<int>(path->X().size());
    // With no segments the result is segment 0, t 0 and distance 0.
    if (count == 0) return 0;
    double best = std::numeric_limits<double>::infinity();
    auto sq = [x, y](double px, double py) { return (px - x) * (px - x) + (py - y) * (py - y); };
    for (int s = 0; s < count; ++s) {
        // Coarse pass: 6 samples per segment at t = 0, 1/6 … 5/6, keeping the later one on ties.
        for (int j = 0; j < 6; ++j) {
            double tt = j / 6.0, px = 0, py = 0;
            path->GetPos(s, tt, px, py);
            double d = sq(px, py);
            if (d <= best) {
                best = d;
                *segment = s;
                *t = tt;
            }
        }
    }
    // The fine pass replaces t and the squared distance with its own minimum. If it has no
    // samples, the coarse result stands.
    FineSearch(path, *segment, t, &best, sq);
    return Sqrt2(best);
}

double NearestPosX(const CBezierPath* path, double x, double /*y*/, int* segment, double* t) {
    *segment = 0;
    *t = 0;
    const auto& xs = path->X();
    // The last segment whose p0 to p3 range holds x wins. If no range holds x, segment 0 is
    // searched.
    for (size_t s = 0; s < xs.size(); ++s)
        if (xs[s].p0 <= x && x < xs[s].p3) *segment = static_cast<int>(s);
    if (xs.empty()) return 0;
    double best = 0;
    // The measure is horizontal distance only. A failed fine search returns 0 with t still 0.
    if (!FineSearch(path, *segment, t, &best,
                    [x](double px, double) { return std::fabs(x - px); }))
        return 0;
    return best;
}

double NearestVertex(const std::vector<CVector2<double>>& points, double x, double y,
                     int* index) {
    *index = 0;
    if (points.empty()) return 0;
    double best = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < points.size(); ++i) {
        double dx = points[i].x - x, dy = points[i].y - y;
        double d = dx * dx + dy * dy;
        if (d <= best) {
            best = d;
            *index = static_cast<int>(i);
        }
    }
    return Sqrt2(best);
}

double NearestPos(const std::vector<CVector2<double>>& points, bool closed, double x, double y,
                  int* index, double* fx, double* fy) {
    *index = -1;
    double result = 0;
    const int n = static_cast<int>(points.size());
    // An empty list has no closing edge: its last point does not exist.
    const int edges = n == 0 ? 0 : (closed ? n : n - 1);
    const CVector2<double> p{x, y};
    for (int i = 0; i < edges; ++i) {
        CLine line(&points[i], &points[(i + 1) % n]);
        // Edges whose perpendicular foot lies outside them are skipped, so a point beyond the end
        // of an open polyline may find no edge at all.
        if (!line.Between(&p)) continue;
        double d = 0, ex = 0, ey = 0;
        line.ToVirticalPoint(&p, &d, &ex, &ey);
        // Strict < keeps the earlier edge on ties. fx and fy are written only for a winning edge
        // and stay untouched when none qualifies.
        if (*index < 0 || d < result) {
            *index = i;
            *fx = ex;
            *fy = ey;
            result = d;
        }
    }
    return result;
}

}  // namespace neet
