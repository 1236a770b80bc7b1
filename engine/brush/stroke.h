// A brush stroke: the pen samples taken between pen-down and pen-up, the ways
// the brush engine walks them (linear, Bezier and Catmull-Rom segments), the
// three-point smoothing, and the taper that fades a finished stroke in and out.
//
// The input handler adds one sample per pen event (Add), the brush engine reads
// the points by index with interpolation between them, and when a tapered
// stroke ends the handler replaces its pressures by the taper envelope
// (SetIriNuki2) and has the whole stroke drawn once more.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/rect.h"

namespace neet {

// One pen sample.
struct CStrokePoint {
    double x = 0.0;  // image coordinates, relative to the layer painted
    double y = 0.0;
    double pressure = 0.0;  // 0..1
    // Pen altitude as a fraction of the device range, -1..1. The pen's eraser
    // end and the right mouse button give a negative value, which makes the
    // input handler draw the stroke as an eraser.
    double tilt = 0.0;
    double azimuth = 0.0;  // 0..1, 0 without a tablet
    double twist = 0.0;    // barrel rotation, 0..1, 0 without a tablet
    uint64_t tick = 0;     // milliseconds (NTick)

    CStrokePoint() = default;
    // Pressure clamped to 0..1 and tilt to -1..1; azimuth and twist 0.
    CStrokePoint(double x, double y, double pressure, double tilt, uint64_t tick);

    // Clamps pressure, azimuth and twist to 0..1 and tilt to -1..1.
    void Force();
    // Both coordinates exactly equal.
    bool SamePos(const CStrokePoint& other) const { return x == other.x && y == other.y; }
};

// How a finished stroke fades in and out; the tool state owns one.
struct CStrokeFade {
    enum TFadeFunction : int32_t {
        FadeLinear = 0,
        FadeSine = 1,  // the ramp r becomes sin(r·π/2)
    };

    double fadeIn = 0.5;   // fraction of the stroke over which pressure rises from 0; 0 switches it off
    double fadeOut = 0.5;  // fraction over which it falls to 0 at the end
    TFadeFunction func = FadeSine;

    // Clamps both fractions to 0..1 (a NaN counts as 0, that end off) and, when
    // they add up to more than 1, divides both by their sum so the ends meet.
    void SetInOut(double in, double out, TFadeFunction function);
    // The taper factor at position t (0..1 along the stroke) times base,
    // clamped to 0..1; 0 when suppressed.
    double Get(double t, double base, bool suppress) const;
};

// The points of one stroke and its settings. Indexes taken by the operations
// are clamped to the point list (below 0 the first point, past the end the
// last), so the neighbours of the end points repeat them.
class CStroke {
public:
    // The trailing raw samples the averaging of Add runs over.
    std::vector<CStrokePoint> window;
    // Length of the trailing average; 0 adds samples as they come.
    int32_t averageCount = 0;
    // The stroke's points in input order.
    std::vector<CStrokePoint> points;
    // The last sample given to Add, before averaging.
    CStrokePoint lastPoint;
    // Everything the drawn stroke has touched so far; the brush engine adds to
    // it, the input handler reads it when it redraws the stroke.
    NRECT updateRect;
    // Add keeps a point at the very position of the one before.
    bool keepRepeats = false;
    // GetInterpolate follows the Bezier form; otherwise the linear one.
    bool useBezier = true;
    // The brush engine smooths each point with its neighbours before drawing it.
    bool average3 = true;

    int Count() const { return static_cast<int>(points.size()); }

    // Appends a sample. With averaging on, the passed point's x, y and pressure
    // become the mean over the trailing window (the first sample of a stroke
    // fills the window on its own). False, nothing appended, when the point
    // lands exactly on the previous one and repeats are not kept.
    bool Add(CStrokePoint& point);
    // Empties the points and the window and nulls updateRect; the settings and
    // lastPoint stay.
    void Clear();
    // Takes the points and the settings of another stroke; window, lastPoint
    // and updateRect stay this stroke's own.
    void Copy(const CStroke& other);

    // Point clamp(i); a zero point for an empty stroke.
    CStrokePoint GetClampPos(int i) const;
    // Address of point clamp(i); null for an empty stroke.
    CStrokePoint* GetClampPosP(int i);
    const CStrokePoint* GetClampPosP(int i) const;

    // Position and pressure at t (0..1) on the segment from point i to i + 1,
    // and that segment's length (the straight distance between its points).
    // Bezier form when useBezier is set, else linear. False, all outputs 0, for
    // an empty stroke.
    bool GetInterpolate(int i, double t, double* x, double* y, double* pressure, double* length) const;
    bool GetInterpolateLinear(int i, double t, double* x, double* y, double* pressure, double* length) const;
    // The curve through the segment's neighbours with handles 0.2 times the
    // neighbour chords; pressure linear.
    bool GetInterpolateBezier(int i, double t, double* x, double* y, double* pressure, double* length) const;
    // The uniform Catmull-Rom spline for x, y and pressure alike; the pressure
    // is not clamped and may leave 0..1 near sharp changes.
    bool GetInterpolateCatmullRom(int i, double t, double* x, double* y, double* pressure, double* length) const;

    // Point clamp(i) with x, y and pressure the mean of it and its two
    // neighbours (an end point counts twice).
    CStrokePoint GetAverage3(int i) const;
    // The same, written into point clamp(i); nothing on an empty stroke.
    void SetAverage3(int i);
    // Smooths every point, each from the unsmoothed neighbours.
    void SetAverage3();

    // The largest pressure, at least 0; 0 for an empty stroke.
    double MaxPressure() const;
    // The polyline length; 0 for fewer than two points.
    double Length() const;

    // Replace every pressure by the taper envelope times the largest pressure.
    // SetIriNuki places point i at i / n; SetIriNuki2 places point j at the
    // arc length up to point j - 1. The first and last points get 0. Strokes
    // of fewer than 5 points (and for SetIriNuki2 strokes of length 0) stay.
    void SetIriNuki(const CStrokeFade& fade);
    void SetIriNuki2(const CStrokeFade& fade);
    // Random pressures from the thread's generator (Frand): 0.3..1 inside,
    // 0.2..0.5 on the first two and the last two points.
    void SetIriNukiRand();

private:
    int Clamp(int i) const;
};

}  // namespace neet
