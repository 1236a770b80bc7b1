// Cubic Bezier curves and paths built from move / curve / line commands,
// flattened into polygon vertex lists by adaptive subdivision.
#pragma once

#include <vector>

#include "engine/base/rect.h"
#include "engine/base/vector2.h"

namespace neet {

// One coordinate of a cubic Bezier: start, two control values, end.
class CBezier {
public:
    double p0 = 0, p1 = 0, p2 = 0, p3 = 0;

    CBezier() = default;
    CBezier(double a, double b, double c, double d) : p0(a), p1(b), p2(c), p3(d) {}

    void SetParams(double a, double b, double c, double d) {
        p0 = a;
        p1 = b;
        p2 = c;
        p3 = d;
    }
    void GetParams(double& a, double& b, double& c, double& d) const {
        a = p0;
        b = p1;
        c = p2;
        d = p3;
    }
    // Both control values sit on their end values: a straight run.
    bool IsLinear() const { return p0 == p1 && p2 == p3; }
    double GetPos(double t) const {
        double u = 1 - t;
        return p0 * u * u * u + 3 * p1 * t * u * u + 3 * p2 * t * t * u + p3 * t * t * t;
    }
    // The smallest and largest of the four values: a bound, not the tight extent.
    void GetRange(double& mn, double& mx) const;
    void Move(double d) {
        p0 += d;
        p1 += d;
        p2 += d;
        p3 += d;
    }
};

// The x curve then the y curve of one segment.
struct CBezierPos {
    double x0 = 0, x1 = 0, x2 = 0, x3 = 0;
    double y0 = 0, y1 = 0, y2 = 0, y3 = 0;
};

// Length of the n-step polyline along the curve; 0 when n <= 0.
double BezierLength(const CBezier* x, const CBezier* y, int n);
double BezierLength(const CBezierPos* p, int n);

// The segment b→c of a smooth curve through a, b, c, d, handles k times the
// neighbour chords.
void PointsToBezier(const CVector2<double>* a, const CVector2<double>* b,
                    const CVector2<double>* c, const CVector2<double>* d, CBezier* outX,
                    CBezier* outY, double k);

class CBezierPath {
public:
    CBezierPath() = default;
    CBezierPath(double x, double y) : penX_(x), penY_(y) {}
    // Copies take the segments, flags, pen and view rectangle, never the
    // subdivision quality: a fine path copied for another use starts normal.
    CBezierPath(const CBezierPath& o) { Copy(o); }
    CBezierPath& operator=(const CBezierPath& o) {
        Copy(o);
        return *this;
    }
    void Copy(const CBezierPath& o);

    // Removes every segment and flag and resets the quality; pen and view stay.
    void Clear();

    std::vector<CBezier>& X() { return x_; }
    std::vector<CBezier>& Y() { return y_; }
    const std::vector<CBezier>& X() const { return x_; }
    const std::vector<CBezier>& Y() const { return y_; }
    CBezier* X(int i) { return Valid(i) ? &x_[i] : nullptr; }
    CBezier* Y(int i) { return Valid(i) ? &y_[i] : nullptr; }
    double Length(int i, int n) const;

    void SetViewRect(const NRECT* r) { view_ = *r; }
    const NRECT& ViewRect() const { return view_; }
    // Bounding box of all control points as whole pixels; null when empty
    // (or, for PathRect (i), when i is out of range).
    NRECT PathRect() const;
    NRECT PathRect(int i) const;

    // Resizes to n segments (new ones all 0); a negative n empties the path.
    void Resize(int n);
    void AddSide(bool move);

    void SetM(double x, double y) {
        penX_ = x;
        penY_ = y;
    }
    void AddM(double x, double y);
    void AddC(double x1, double y1, double x2, double y2, double x3, double y3);
    void AddV(double x2, double y2, double x3, double y3);
    void AddY(double x1, double y1, double x3, double y3);
    void AddL(double x, double y);

    // 0 normal, 1 fine (three times as many steps).
    void SetSubdivQuality(int q) { quality_ = q; }
    int SubdivNum(int i) const;
    int SubdivNum(int i, int n) const;

    // Appends segment i's vertices (its start too when out is empty); nothing
    // for an index out of range.
    void PushVertex(int i, std::vector<CVector2<double>>& out) const;
    void ExportVertex(std::vector<CVector2<double>>& out) const;
    // One list per sub-path: a path that begins with a move yields an empty
    // first list.
    void ExportVertex(std::vector<std::vector<CVector2<double>>>& out) const;

    void CreateShape(const std::vector<CVector2<double>>& points, double k);
    void CreateStroke(const std::vector<CVector2<double>>& points, double k);
    void CreateStroke2(const std::vector<CVector2<double>>& points, double k,
                       std::vector<bool>& corners);

    bool GetPos(int i, double t, double& x, double& y) const;
    // The point d away from the path, perpendicular to it at t on segment i.
    bool Vertical(int i, double t, double d, double& x, double& y) const;

    void Move(double dx, double dy);
    void MoveCenter();
    void Mul(double sx, double sy);
    void Rotate(double a);
    bool ManyParts() const;

private:
    int Count() const { return static_cast<int>(x_.size()); }
    bool Valid(int i) const { return i >= 0 && i < Count(); }
    bool IsMove(int i) const { return i < static_cast<int>(moves_.size()) && moves_[i]; }
    void Append(const CBezier& x, const CBezier& y, bool move);
    int ExportSteps(int i) const;
    void BuildStroke(const std::vector<CVector2<double>>& points, double k,
                     std::vector<bool>* corners);

    int quality_ = 0;
    double penX_ = 0, penY_ = 0;
    NRECT view_;
    std::vector<CBezier> x_, y_;
    std::vector<bool> moves_;
};

}  // namespace neet
