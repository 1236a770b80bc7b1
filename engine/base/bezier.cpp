/*
 * Builds, flattens and transforms paths of cubic Bezier segments, each stored as an x curve and a
 * y curve at the same index of two parallel vectors, with a per-segment move flag that splits the
 * path into sub-paths. Segments are appended either by pen-relative commands, each of which goes
 * through Append and then moves the pen to its end point, or in bulk from point lists by
 * CreateShape (closed loop) and BuildStroke (open run). Flattening samples each segment with a
 * step count chosen from a coarse 5-chord length estimate, tripled in fine quality. Move, Mul and
 * Rotate rewrite every control value in place.
 */
#include "engine/base/bezier.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/base/line.h"
#include "engine/base/numeric.h"
#include "engine/base/spline.h"

namespace neet {

namespace {

// Bounds the four control points rather than the curve itself, so the rectangle can be larger than
// what is drawn; each coordinate goes through TruncSat before being added.
void AddControlPoints(NRECT& r, const CBezier& x, const CBezier& y) {
    r.Add(TruncSat(x.p0), TruncSat(y.p0));
    r.Add(TruncSat(x.p1), TruncSat(y.p1));
    r.Add(TruncSat(x.p2), TruncSat(y.p2));
    r.Add(TruncSat(x.p3), TruncSat(y.p3));
}

// v scaled to length len; a zero v stays zero.
CVector2<double> WithLength(const CVector2<double>& v, double len) { return UnitVector(v) * len; }

// The turn at the middle of a→b→c in 0..pi.
double TurnAngle(const CVector2<double>& a, const CVector2<double>& b, const CVector2<double>& c) {
    double before = Atan3(b.y - a.y, b.x - a.x);
    double after = Atan3(c.y - b.y, c.x - b.x);
    double turn = std::fabs(after - before);
    // A difference above pi is folded to its complement; e.g. directions 0 and 1.5pi give 1.5pi,
    // which becomes a turn of 0.5pi.
    if (turn >= std::numbers::pi) turn = 2 * std::numbers::pi - turn;
    return turn;
}

}  // namespace

void CBezier::GetRange(double& mn, double& mx) const {
    // A cubic Bezier is a weighted average of its four values for t in 0..1, so these bound GetPos
    // over that range.
    mn = std::min(std::min(p0, p1), std::min(p2, p3));
    mx = std::max(std::max(p0, p1), std::max(p2, p3));
}

// Sums the chords of n equal parameter steps, which never exceeds the true arc length and
// approaches it as n grows; callers use n = 5 as a cheap estimate for choosing step counts.
double BezierLength(const CBezier* x, const CBezier* y, int n) {
    if (n <= 0) return 0;
    // t advances by adding the step, as the subdivision thresholds were tuned on
    // exactly this measure.
    const double step = 1.0 / n;
    double t = 0;
    double px = x->GetPos(0), py = y->GetPos(0);
    double len = 0;
    for (int k = 0; k < n; ++k) {
        t += step;
        double qx = x->GetPos(t), qy = y->GetPos(t);
        len += Distance(qx - px, qy - py);
        px = qx;
        py = qy;
    }
    return len;
}

double BezierLength(const CBezierPos* p, int n) {
    // Unpacks the paired form into two coordinate curves so the other overload does the work.
    CBezier x(p->x0, p->x1, p->x2, p->x3), y(p->y0, p->y1, p->y2, p->y3);
    return BezierLength(&x, &y, n);
}

void PointsToBezier(const CVector2<double>* a, const CVector2<double>* b, const CVector2<double>* c,
                    const CVector2<double>* d, CBezier* outX, CBezier* outY, double k) {
    // The handle at b follows the chord a→c and the handle at c follows b→d; e.g. x values 0, 1,
    // 2, 3 with k = 1/6 give controls 1, 4/3, 5/3, 2, evenly spaced, a straight run.
    outX->SetParams(b->x, b->x + (c->x - a->x) * k, c->x - (d->x - b->x) * k, c->x);
    outY->SetParams(b->y, b->y + (c->y - a->y) * k, c->y - (d->y - b->y) * k, c->y);
}

void CBezierPath::Copy(const CBezierPath& o) {
    if (this == &o) return;
    penX_ = o.penX_;
    penY_ = o.penY_;
    view_ = o.view_;
    x_ = o.x_;
    y_ = o.y_;
    moves_ = o.moves_;
}

void CBezierPath::Clear() {
    x_.clear();
    y_.clear();
    moves_.clear();
    quality_ = 0;
}

double CBezierPath::Length(int i, int n) const { return Valid(i) ? BezierLength(&x_[i], &y_[i], n) : 0; }

NRECT CBezierPath::PathRect() const {
    NRECT r;
    for (size_t i = 0; i < x_.size(); ++i) AddControlPoints(r, x_[i], y_[i]);
    return r;
}

NRECT CBezierPath::PathRect(int i) const {
    NRECT r;
    if (Valid(i)) AddControlPoints(r, x_[i], y_[i]);
    return r;
}

void CBezierPath::Resize(int n) {
    n = std::max(n, 0);
    // moves_ is not resized here; Append pads or trims it, and IsMove treats any index past its
    // end as unflagged.
    x_.resize(n);
    y_.resize(n);
}

void CBezierPath::Append(const CBezier& x, const CBezier& y, bool move) {
    // Flags are indexed by segment: drop flags of segments removed by Resize
    // and pad for segments added by it, so the new flag lands on its segment.
    moves_.resize(x_.size(), false);
    x_.push_back(x);
    y_.push_back(y);
    moves_.push_back(move);
}

// All control values are 0 whatever the pen is, and the pen does not move.
void CBezierPath::AddSide(bool move) { Append(CBezier(), CBezier(), move); }

void CBezierPath::AddM(double x, double y) {
    // A zero-length segment flagged as a move; ExportVertex opens a new list for it, and the next
    // segment's PushVertex seeds that list with its start, which is this point.
    Append(CBezier(x, x, x, x), CBezier(y, y, y, y), true);
    SetM(x, y);
}

void CBezierPath::AddC(double x1, double y1, double x2, double y2, double x3, double y3) {
    Append(CBezier(penX_, x1, x2, x3), CBezier(penY_, y1, y2, y3), false);
    SetM(x3, y3);
}

void CBezierPath::AddV(double x2, double y2, double x3, double y3) {
    // The first control sits on the start, so the curve leaves the pen with no handle; AddY below
    // mirrors this at the end.
    Append(CBezier(penX_, penX_, x2, x3), CBezier(penY_, penY_, y2, y3), false);
    SetM(x3, y3);
}

void CBezierPath::AddY(double x1, double y1, double x3, double y3) {
    Append(CBezier(penX_, x1, x3, x3), CBezier(penY_, y1, y3, y3), false);
    SetM(x3, y3);
}

void CBezierPath::AddL(double x, double y) {
    // Controls on their ends make IsLinear true, so PushVertex emits only the end point.
    Append(CBezier(penX_, penX_, x, x), CBezier(penY_, penY_, y, y), false);
    SetM(x, y);
}

int CBezierPath::ExportSteps(int i) const {
    double len = BezierLength(&x_[i], &y_[i], 5);
    // i is indexed unchecked, so callers must pass a valid index. Up to a length of 40 five steps
    // are used, beyond it StepCount of len / 10; e.g. len 100 gives StepCount(10).
    int n = len > 40 ? StepCount(len / 10) : 5;
    return quality_ == 1 ? n * 3 : n;
}

int CBezierPath::SubdivNum(int i) const { return Valid(i) ? ExportSteps(i) : 0; }

int CBezierPath::SubdivNum(int i, int m) const {
    if (!Valid(i)) return 0;
    double len = BezierLength(&x_[i], &y_[i], 5);
    int n = len < 4 ? 1 : m;
    if (len > 15) n = StepCount(len / 5);
    // This test runs after the 15 one and overrides it, so the bands are under 4 one step, 4 to 15
    // m steps, over 15 up to 30 StepCount(len / 5), and over 30 StepCount(len / 10); e.g. len 20
    // gives StepCount(4).
    if (len > 30) n = StepCount(len / 10);
    return quality_ == 1 ? n * 3 : n;
}

void CBezierPath::PushVertex(int i, std::vector<CVector2<double>>& out) const {
    if (!Valid(i)) return;
    const CBezier& x = x_[i];
    const CBezier& y = y_[i];
    // A non-empty list already ends at the previous segment's end, so the start is added only when
    // the list is empty.
    if (out.empty()) out.emplace_back(x.p0, y.p0);
    if (x.IsLinear() && y.IsLinear()) {
        out.emplace_back(x.p3, y.p3);
        return;
    }
    int n = ExportSteps(i);
    // Samples t = 1/n .. 1; the last step has k = n, so the run ends exactly on p3.
    for (int k = 1; k <= n; ++k) {
        double t = static_cast<double>(k) / n;
        out.emplace_back(x.GetPos(t), y.GetPos(t));
    }
}

void CBezierPath::ExportVertex(std::vector<CVector2<double>>& out) const {
    for (int i = 0; i < Count(); ++i) PushVertex(i, out);
}

void CBezierPath::ExportVertex(std::vector<std::vector<CVector2<double>>>& out) const {
    out.clear();
    out.emplace_back();
    for (int i = 0; i < Count(); ++i) {
        // A move segment adds no vertices of its own; it only opens the list that the following
        // segments fill.
        if (IsMove(i))
            out.emplace_back();
        else
            PushVertex(i, out.back());
    }
}

// Closed loop: segment s joins point s to s + 1 with wraparound, so n points give n segments. Each
// handle is parallel to the chord between the neighbours of its end (prev→q at p, p→next at q),
// half the segment's length long, then scaled by 0.7k.
void CBezierPath::CreateShape(const std::vector<CVector2<double>>& points, double k) {
    const int n = static_cast<int>(points.size());
    if (n < 3) return;
    Resize(n);
    const double m = 0.7 * k;
    for (int s = 0; s < n; ++s) {
        const CVector2<double>& p = points[s];
        const CVector2<double>& q = points[(s + 1) % n];
        const CVector2<double>& prev = points[(s + n - 1) % n];
        const CVector2<double>& next = points[(s + 2) % n];
        double h = Distance(q.x - p.x, q.y - p.y) * 0.5;
        CVector2<double> t0, t1;
        // Coincident p and q keep zero handles, so such a segment stays a point.
        if (h != 0) {
            t0 = WithLength(q - prev, h);
            t1 = WithLength(next - p, h);
        }
        x_[s].SetParams(p.x, p.x + t0.x * m, q.x - t1.x * m, q.x);
        y_[s].SetParams(p.y, p.y + t0.y * m, q.y - t1.y * m, q.y);
    }
}

void CBezierPath::CreateStroke(const std::vector<CVector2<double>>& points, double k) {
    BuildStroke(points, k, nullptr);
}

void CBezierPath::CreateStroke2(const std::vector<CVector2<double>>& points, double k, std::vector<bool>& corners) {
    BuildStroke(points, k, &corners);
}

// Open run: n points give n - 1 segments, and the missing neighbours at both ends come from
// PredictPoint at indices -1 and n. With two points the factor is 0, so the only segment is
// straight.
void CBezierPath::BuildStroke(const std::vector<CVector2<double>>& points, double k, std::vector<bool>* corners) {
    const int n = static_cast<int>(points.size());
    if (n < 2) return;
    Resize(n - 1);
    if (corners) corners->assign(n, false);
    const double factor = n == 2 ? 0 : 0.6 * k;
    // With corners asked for, turns sharper than 45° get no handle on that
    // side and turns sharper than 110° are reported.
    const double noHandle = std::numbers::pi / 4;
    const double cornerTurn = 1.9198621771937625;
    for (int s = 0; s + 1 < n; ++s) {
        CVector2<double> before = PredictPoint(points, s - 1);
        CVector2<double> p = PredictPoint(points, s);
        CVector2<double> q = PredictPoint(points, s + 1);
        CVector2<double> after = PredictPoint(points, s + 2);
        double h = Distance(q.x - p.x, q.y - p.y) * 0.5;
        CVector2<double> t0, t1;
        if (h != 0) {
            t0 = WithLength(q - before, h);
            t1 = WithLength(after - p, h);
        }
        double f0 = factor, f1 = factor;
        if (corners) {
            double a0 = TurnAngle(before, p, q);
            double a1 = TurnAngle(p, q, after);
            if (a0 > noHandle) f0 = 0;
            if (a1 > noHandle) f1 = 0;
            // Corners are indexed by point, so corners holds n flags; a point shared by two
            // segments can be marked from either side.
            if (a0 > cornerTurn) (*corners)[s] = true;
            if (a1 > cornerTurn) (*corners)[s + 1] = true;
        }
        x_[s].SetParams(p.x, p.x + t0.x * f0, q.x - t1.x * f1, q.x);
        y_[s].SetParams(p.y, p.y + t0.y * f0, q.y - t1.y * f1, q.y);
    }
}

bool CBezierPath::GetPos(int i, double t, double& x, double& y) const {
    if (!Valid(i)) return false;
    x = x_[i].GetPos(t);
    y = y_[i].GetPos(t);
    return true;
}

// On the last segment a t of 1 or more is not wrapped and evaluates the cubic beyond its end; e.g.
// t = 2.3 on segment 0 of three lands on segment 2 at t = 0.3.
bool CBezierPath::Vertical(int i, double t, double d, double& x, double& y) const {
    if (!Valid(i)) return false;
    // A parameter past the end of a segment continues on the next one.
    while (t >= 1 && i + 1 < Count()) {
        ++i;
        t -= 1;
    }
    CVector2<double> p{x_[i].GetPos(t), y_[i].GetPos(t)};
    // The tangent is a forward difference of 0.001 in t, rotated a quarter turn and normalised, so
    // the sign of d selects the side.
    CVector2<double> q{x_[i].GetPos(t + 0.001), y_[i].GetPos(t + 0.001)};
    CVector2<double> n = UnitVector(RotateVector(q - p, std::numbers::pi / 2));
    x = p.x + n.x * d;
    y = p.y + n.y * d;
    return true;
}

void CBezierPath::Move(double dx, double dy) {
    for (auto& c : x_) c.Move(dx);
    for (auto& c : y_) c.Move(dy);
}

void CBezierPath::MoveCenter() {
    if (x_.empty()) return;
    double sx = 0, sy = 0;
    for (const auto& c : x_) sx += c.p0 + c.p1 + c.p2 + c.p3;
    for (const auto& c : y_) sy += c.p0 + c.p1 + c.p2 + c.p3;
    // Centres on the mean of all control values, not the bounds or area centre; e.g. one segment
    // with x controls 0, 0, 10, 10 shifts by -5.
    double count = 4.0 * static_cast<double>(x_.size());
    Move(-sx / count, -sy / count);
}

// Scales about the origin; a negative factor mirrors that axis.
void CBezierPath::Mul(double sx, double sy) {
    for (auto& c : x_) c.SetParams(c.p0 * sx, c.p1 * sx, c.p2 * sx, c.p3 * sx);
    for (auto& c : y_) c.SetParams(c.p0 * sy, c.p1 * sy, c.p2 * sy, c.p3 * sy);
}

void CBezierPath::Rotate(double a) {
    const double c = std::cos(a), s = std::sin(a);
    for (size_t i = 0; i < x_.size(); ++i) {
        double* xs[4] = {&x_[i].p0, &x_[i].p1, &x_[i].p2, &x_[i].p3};
        double* ys[4] = {&y_[i].p0, &y_[i].p1, &y_[i].p2, &y_[i].p3};
        for (int k = 0; k < 4; ++k) {
            // Both old coordinates are read before either is written, as the rotation matrix
            // needs.
            double x = *xs[k], y = *ys[k];
            *xs[k] = x * c - y * s;
            *ys[k] = x * s + y * c;
        }
    }
}

// Any flagged segment counts, including the first, so a path begun with AddM reports true.
bool CBezierPath::ManyParts() const {
    for (int i = 0; i < Count(); ++i)
        if (IsMove(i)) return true;
    return false;
}

}  // namespace neet
