// Uniform Catmull-Rom splines, the end-point rules for splines through open
// point lists, and nearest-point searches on paths, point lists and polylines.
#pragma once

#include <vector>

#include "engine/base/vector2.h"

namespace neet {

class CBezierPath;

class CCatmullRom {
public:
    // The spline value between p1 (t = 0) and p2 (t = 1).
    static double Interp(double p0, double p1, double p2, double p3, double t);
    static CVector2<double> Interp(const CVector2<double>& p0, const CVector2<double>& p1,
                                   const CVector2<double>& p2, const CVector2<double>& p3,
                                   double t);
    // The point at t on the span from point i to i + 1; neighbours beyond the
    // ends repeat the end points (Clamp) or are extrapolated (Predict).
    static bool GetPosClamp(const std::vector<CVector2<double>>& points, int i, double t,
                            double* x, double* y);
    static bool GetPosPredict(const std::vector<CVector2<double>>& points, int i, double t,
                              double* x, double* y);
    // Steps for a span of the given length.
    static int SubdivNum(double length);
    // A polyline along the spline, from the first point exactly to the last.
    static void CreateStroke(const std::vector<CVector2<double>>& points,
                             std::vector<CVector2<double>>& out);
};

// points[i] inside the list; beyond either end, the list continued by its last
// turn a quarter of its last step further ((0, 0) for an empty list).
CVector2<double> PredictPoint(const std::vector<CVector2<double>>& points, int i);
// points[i] inside the list, the first or last point beyond it ((0, 0) when empty).
CVector2<double> ClampPoint(const std::vector<CVector2<double>>& points, int i);

// Segment and parameter of the path point nearest (x, y), and its distance.
double NearestPos(const CBezierPath* path, double x, double y, int* segment, double* t);
// The same by horizontal distance only.
double NearestPosX(const CBezierPath* path, double x, double y, int* segment, double* t);
// Index of the point nearest (x, y) (the later one on ties) and its distance.
double NearestVertex(const std::vector<CVector2<double>>& points, double x, double y,
                     int* index);
// The polyline edge nearest (x, y) among those whose perpendicular foot falls
// on them: its index, the foot and the distance; index −1 and 0 when none.
double NearestPos(const std::vector<CVector2<double>>& points, bool closed, double x, double y,
                  int* index, double* fx, double* fy);

}  // namespace neet
