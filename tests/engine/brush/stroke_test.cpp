/*
 * Tests the stroke: how a point clamps its fields, how samples are averaged and repeats dropped as
 * they are added, and what copying and clearing keep. They also cover the linear, Bezier and
 * Catmull-Rom segment interpolations, the three-point smoothing, the length and the largest
 * pressure. Pressure tapers are checked by fade curves, by index and by arc length, and at random.
 * The helpers fill points directly and so bypass Add and its averaging. The random test seeds the
 * shared generator and replays it to predict each pressure.
 */
#include "engine/brush/stroke.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/base/numeric.h"

namespace neet {
namespace {

// Tilt and tick are fixed at 0, so only position and pressure vary.
CStrokePoint P(double x, double y, double pressure) { return CStrokePoint(x, y, pressure, 0.0, 0); }

// Assigning the points directly skips Add, so no averaging or repeat dropping happens.
CStroke Stroke(const std::vector<CStrokePoint>& pts) {
    CStroke s;
    s.points = pts;
    return s;
}

std::vector<double> Pressures(const CStroke& s) {
    std::vector<double> p;
    for (const CStrokePoint& q : s.points) p.push_back(q.pressure);
    return p;
}

// The constructor clamps pressure to [0, 1] and tilt to [-1, 1]. Force clamps azimuth into [0, 1]
// and raises a negative twist to 0.
TEST(CStrokePoint, ConstructorAndForceClampToTheirRanges) {
    const CStrokePoint p(1.5, -2.5, 1.7, -3.0, 42);
    EXPECT_EQ(p.x, 1.5);
    EXPECT_EQ(p.y, -2.5);
    EXPECT_EQ(p.pressure, 1.0);
    EXPECT_EQ(p.tilt, -1.0);
    EXPECT_EQ(p.azimuth, 0.0);
    EXPECT_EQ(p.twist, 0.0);
    EXPECT_EQ(p.tick, 42u);

    CStrokePoint q;
    q.pressure = -0.5;
    q.tilt = 2.0;
    q.azimuth = 1.5;
    q.twist = -1.0;
    q.Force();
    EXPECT_EQ(q.pressure, 0.0);
    EXPECT_EQ(q.tilt, 1.0);
    EXPECT_EQ(q.azimuth, 1.0);
    EXPECT_EQ(q.twist, 0.0);
}

// Add rewrites the sample it is given. The first sample fills the window on its own, so with
// averageCount 3 the second sample weighs one part against three of the first: x = (3·10 + 30) / 4
// = 15.
TEST(CStroke, TrailingAverageStartsWithTheFirstSampleAlone) {
    CStroke s;
    s.averageCount = 3;
    CStrokePoint a = P(10, 20, 0.4);
    ASSERT_TRUE(s.Add(a));
    EXPECT_DOUBLE_EQ(a.x, 10);
    EXPECT_DOUBLE_EQ(a.y, 20);
    EXPECT_DOUBLE_EQ(a.pressure, 0.4);

    CStrokePoint b(30, 40, 0.8, -0.5, 77);
    ASSERT_TRUE(s.Add(b));
    EXPECT_DOUBLE_EQ(b.x, (3 * 10 + 30) / 4.0);
    EXPECT_DOUBLE_EQ(b.y, (3 * 20 + 40) / 4.0);
    EXPECT_DOUBLE_EQ(b.pressure, (3 * 0.4 + 0.8) / 4.0);
    EXPECT_EQ(b.tilt, -0.5) << "tilt and tick stay the new sample's";
    EXPECT_EQ(b.tick, 77u);
    EXPECT_EQ(s.lastPoint.x, 30) << "lastPoint holds the sample before averaging";

    // In steady state the mean runs over the last four samples.
    for (int i = 0; i < 6; ++i) {
        CStrokePoint c = P(100, 0, 1.0);
        s.Add(c);
    }
    EXPECT_EQ(s.window.size(), 4u);
    EXPECT_DOUBLE_EQ(s.points.back().x, 100);
}

// A sample at the same position is refused, yet lastPoint still takes its pressure of 0.9. With
// keepRepeats set, the same sample is accepted.
TEST(CStroke, RepeatedPositionsAreDroppedUnlessKept) {
    CStroke s;
    CStrokePoint a = P(5, 5, 0.5), b = P(5, 5, 0.9);
    ASSERT_TRUE(s.Add(a));
    EXPECT_FALSE(s.Add(b));
    EXPECT_EQ(s.Count(), 1);
    EXPECT_EQ(s.lastPoint.pressure, 0.9);

    s.keepRepeats = true;
    EXPECT_TRUE(s.Add(b));
    EXPECT_EQ(s.Count(), 2);
}

// Copy takes the points and the settings but leaves the target's lastPoint and updateRect alone.
// Clear empties the points, the window and updateRect, and keeps the settings.
TEST(CStroke, ClearAndCopyKeepWhatTheyShould) {
    CStroke s;
    s.averageCount = 2;
    s.keepRepeats = true;
    s.useBezier = false;
    s.average3 = false;
    CStrokePoint a = P(1, 2, 0.5);
    s.Add(a);
    s.updateRect = NRECT(1, 2, 3, 4);

    CStroke c;
    c.updateRect = NRECT(9, 9, 9, 9);
    c.lastPoint = P(7, 7, 0.7);
    c.Copy(s);
    EXPECT_EQ(c.Count(), 1);
    EXPECT_EQ(c.averageCount, 2);
    EXPECT_TRUE(c.keepRepeats);
    EXPECT_FALSE(c.useBezier);
    EXPECT_FALSE(c.average3);
    EXPECT_TRUE(c.window.empty()) << "the averaging window is not copied";
    EXPECT_EQ(c.lastPoint.x, 7);
    EXPECT_EQ(c.updateRect, NRECT(9, 9, 9, 9));

    s.Clear();
    EXPECT_EQ(s.Count(), 0);
    EXPECT_TRUE(s.window.empty());
    EXPECT_TRUE(s.updateRect.IsNull());
    EXPECT_EQ(s.averageCount, 2);
    EXPECT_EQ(s.lastPoint.x, 1) << "Clear keeps the last sample";
}

using Interp = bool (CStroke::*)(int, double, double*, double*, double*, double*) const;

// With one point, every form gives that point and a length of 0 for any t. An empty stroke returns
// false, sets every output to zero, and has no clamped point.
TEST(CStroke, EveryFormOnOnePointGivesThatPoint) {
    const CStroke s = Stroke({P(3, 4, 0.6)});
    for (Interp f : {&CStroke::GetInterpolate, &CStroke::GetInterpolateLinear, &CStroke::GetInterpolateBezier,
                     &CStroke::GetInterpolateCatmullRom}) {
        for (double t : {0.0, 0.3, 1.0}) {
            double x, y, p, len;
            ASSERT_TRUE((s.*f)(0, t, &x, &y, &p, &len));
            EXPECT_DOUBLE_EQ(x, 3);
            EXPECT_DOUBLE_EQ(y, 4);
            EXPECT_DOUBLE_EQ(p, 0.6);
            EXPECT_EQ(len, 0.0);
        }
    }
    const CStroke empty;
    double x = 1, y = 1, p = 1, len = 1;
    EXPECT_FALSE(empty.GetInterpolate(0, 0.5, &x, &y, &p, &len));
    EXPECT_EQ(x + y + p + len, 0.0);
    EXPECT_EQ(empty.GetClampPosP(0), nullptr);
}

// The segment ends are compared exactly, and the length is the chord between the two points.
TEST(CStroke, BezierHitsBothEndsExactlyAndBendsBetween) {
    const CStroke s = Stroke({P(0, 0, 0.1), P(10, 0, 0.3), P(20, 10, 0.5), P(30, 30, 0.9)});
    for (int i = 0; i < 3; ++i) {
        double x, y, p, len;
        s.GetInterpolateBezier(i, 0.0, &x, &y, &p, &len);
        EXPECT_EQ(x, s.points[i].x);
        EXPECT_EQ(y, s.points[i].y);
        s.GetInterpolateBezier(i, 1.0, &x, &y, &p, &len);
        EXPECT_EQ(x, s.points[i + 1].x);
        EXPECT_EQ(y, s.points[i + 1].y);
        EXPECT_DOUBLE_EQ(len, std::hypot(s.points[i + 1].x - s.points[i].x, s.points[i + 1].y - s.points[i].y));
    }
    // Segment 1 (P = (10,0), Q = (20,10), A = (0,0), B = (30,30)): handles
    // P + (Q - A)·0.2 = (14, 2) and Q - (B - P)·0.2 = (16, 4).
    double x, y, p, len;
    // The Bezier midpoint is (15, 3.5), while the linear form gives (15, 5): x = 1.25 + 5.25 + 6 +
    // 2.5 and y = 0.75 + 1.5 + 1.25.
    s.GetInterpolateBezier(1, 0.5, &x, &y, &p, &len);
    EXPECT_DOUBLE_EQ(x, 0.125 * 10 + 0.375 * 14 + 0.375 * 16 + 0.125 * 20);
    EXPECT_DOUBLE_EQ(y, 0.375 * 2 + 0.375 * 4 + 0.125 * 10);
    EXPECT_DOUBLE_EQ(p, 0.4) << "pressure runs linearly";
    // useBezier picks the form.
    CStroke linear = s;
    linear.useBezier = false;
    linear.GetInterpolate(1, 0.5, &x, &y, &p, &len);
    EXPECT_DOUBLE_EQ(x, 15);
    EXPECT_DOUBLE_EQ(y, 5);
}

TEST(CStroke, CatmullRomPressureIsNotClamped) {
    // A sharp pressure peak overshoots below 0 and above 1 on its flanks.
    const CStroke s = Stroke({P(0, 0, 0.0), P(1, 0, 0.0), P(2, 0, 1.0), P(3, 0, 1.0), P(4, 0, 0.0), P(5, 0, 0.0)});
    double x, y, p, len, low = 1, high = 0;
    for (int i = 0; i < 5; ++i) {
        for (double t = 0; t <= 1.0; t += 0.05) {
            s.GetInterpolateCatmullRom(i, t, &x, &y, &p, &len);
            low = std::min(low, p);
            high = std::max(high, p);
        }
    }
    EXPECT_LT(low, 0.0);
    EXPECT_GT(high, 1.0);
    // The spline formula at one point: p0..p3 = 0, 0, 1, 1 at t = 0.5.
    s.GetInterpolateCatmullRom(1, 0.5, &x, &y, &p, &len);
    // The tangents are (p2 − p0) / 2 = 0.5 and (p3 − p1) / 2 = 0.5. The sum is then −0.125 + 0.375
    // + 0.25 = 0.5.
    const double m1 = 0.5, m2 = 0.5;
    EXPECT_DOUBLE_EQ(p, (0 - 2 + m1 + m2) * 0.125 + (3 - 0 - 2 * m1 - m2) * 0.25 + m1 * 0.5);
    EXPECT_DOUBLE_EQ(x, 1.5);
}

TEST(CStroke, ThreePointAverageCountsEndsTwiceAndIsOrderFree) {
    const CStroke s = Stroke({P(0, 0, 0.0), P(3, 6, 0.3), P(9, 3, 0.9), P(12, 0, 0.6)});
    // At the ends the missing neighbour is the end point itself: x = (0 + 0 + 3) / 3 = 1 and
    // pressure = (0 + 0 + 0.3) / 3 = 0.1. The middle point gives (0 + 3 + 9) / 3 = 4.
    const CStrokePoint first = s.GetAverage3(0);
    EXPECT_DOUBLE_EQ(first.x, (0 + 0 + 3) / 3.0);
    EXPECT_DOUBLE_EQ(first.pressure, 0.1);
    EXPECT_DOUBLE_EQ(s.GetAverage3(-5).x, 0) << "every neighbour of an index far out is the end point";
    const CStrokePoint mid = s.GetAverage3(1);
    EXPECT_DOUBLE_EQ(mid.x, 4);
    EXPECT_DOUBLE_EQ(mid.y, 3);
    EXPECT_DOUBLE_EQ(mid.pressure, 0.4);

    // Smoothing the whole stroke equals each point averaged from the original,
    // whichever order the points are visited in.
    CStroke whole = s;
    whole.SetAverage3();
    for (int i = 0; i < s.Count(); ++i) {
        const CStrokePoint want = s.GetAverage3(i);
        EXPECT_DOUBLE_EQ(whole.points[i].x, want.x) << i;
        EXPECT_DOUBLE_EQ(whole.points[i].y, want.y) << i;
        EXPECT_DOUBLE_EQ(whole.points[i].pressure, want.pressure) << i;
    }
    CStroke reversed = Stroke({s.points[3], s.points[2], s.points[1], s.points[0]});
    reversed.SetAverage3();
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(reversed.points[3 - i].x, whole.points[i].x) << i;

    // By index it works in place, from the current values.
    CStroke inPlace = s;
    // Index 1 becomes 4 first, and index 2 then averages from that new value: (4 + 9 + 12) / 3.
    inPlace.SetAverage3(1);
    inPlace.SetAverage3(2);
    EXPECT_DOUBLE_EQ(inPlace.points[2].x, (4 + 9 + 12) / 3.0);
    CStroke empty;
    empty.SetAverage3(0);
    empty.SetAverage3();
    EXPECT_EQ(empty.Count(), 0);
}

TEST(CStroke, LengthAndMaxPressure) {
    EXPECT_EQ(CStroke().Length(), 0.0);
    EXPECT_EQ(CStroke().MaxPressure(), 0.0);
    EXPECT_EQ(Stroke({P(4, 4, 0.5)}).Length(), 0.0);
    const CStroke s = Stroke({P(0, 0, 0.2), P(3, 4, 0.7), P(3, 10, 0.4)});
    // The two segments are 5 and 6 long.
    EXPECT_DOUBLE_EQ(s.Length(), 11.0);
    EXPECT_DOUBLE_EQ(s.MaxPressure(), 0.7);
}

TEST(CStrokeFade, CurveAndSetInOut) {
    const CStrokeFade def;
    struct Row {
        double t, want;
    };
    for (const Row& r : {Row{0.0, 0.0}, Row{0.25, std::sin(std::numbers::pi / 4)}, Row{0.5, 1.0}, Row{1.0, 0.0},
                         Row{0.875, std::sin(std::numbers::pi / 8)}}) {
        // The default fade rises over the first half and falls over the second as a sine. At 0.875
        // one quarter of the fall remains, which gives sin(π/8).
        EXPECT_NEAR(def.Get(r.t, 1.0, false), r.want, 1e-12) << r.t;
    }
    EXPECT_EQ(def.Get(0.5, 1.0, true), 0.0);
    // The result is the curve times the scale, capped at 1. With the third argument true, it is 0.
    EXPECT_EQ(def.Get(0.5, 3.0, false), 1.0) << "clamped";

    CStrokeFade lin;
    lin.SetInOut(0.2, 0.4, CStrokeFade::FadeLinear);
    // The linear ramp gives 0.8 · 0.1 / 0.2 = 0.4 at the start and (1 − 0.9) / 0.4 = 0.25 at the
    // end.
    EXPECT_DOUBLE_EQ(lin.Get(0.1, 0.8, false), 0.4);
    EXPECT_DOUBLE_EQ(lin.Get(0.9, 1.0, false), 0.25);
    EXPECT_DOUBLE_EQ(lin.Get(0.5, 0.8, false), 0.8);

    CStrokeFade both;
    // When the two ends sum past 1, each is divided by their sum, here 1.4.
    both.SetInOut(0.8, 0.6, CStrokeFade::FadeSine);
    EXPECT_DOUBLE_EQ(both.fadeIn, 0.8 / 1.4);
    EXPECT_DOUBLE_EQ(both.fadeOut, 0.6 / 1.4);
    // A negative or NaN end becomes 0. With both ends at 0, Get returns the scale unchanged.
    both.SetInOut(-1.0, std::nan(""), CStrokeFade::FadeSine);
    EXPECT_EQ(both.fadeIn, 0.0);
    EXPECT_EQ(both.fadeOut, 0.0) << "a NaN switches that end off";
    EXPECT_EQ(both.Get(0.0, 0.7, false), 0.7);
}

TEST(CStroke, TaperByIndexAndByArcLength) {
    const CStrokeFade fade;  // 0.5, 0.5, sine
    // Five collinear points, equally spaced, maximum pressure 1.
    const CStroke five = Stroke({P(0, 0, 0.3), P(1, 0, 1.0), P(2, 0, 0.5), P(3, 0, 0.2), P(4, 0, 0.6)});
    const double s45 = std::sin(std::numbers::pi / 4);

    CStroke byLength = five;
    byLength.SetIriNuki2(fade);
    // Point j sits at the arc length up to j - 1: 0, 0, 0.25, 0.5, (last).
    const std::vector<double> want2 = {0, 0, s45, 1, 0};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(byLength.points[i].pressure, want2[i], 1e-12) << i;

    CStroke byIndex = five;
    byIndex.SetIriNuki(fade);
    // Point i sits at i / 5: 0.2, 0.4, 0.6 inside; first and last 0.
    const std::vector<double> want1 = {0, std::sin(0.4 * std::numbers::pi / 2), std::sin(0.8 * std::numbers::pi / 2),
                                       std::sin(0.8 * std::numbers::pi / 2), 0};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(byIndex.points[i].pressure, want1[i], 1e-12) << i;

    // The envelope scales with the stroke's largest pressure.
    CStroke half = five;
    for (CStrokePoint& p : half.points) p.pressure *= 0.5;
    half.SetIriNuki2(fade);
    EXPECT_NEAR(half.points[2].pressure, 0.5 * s45, 1e-12);

    // Strokes that stay as they are.
    const CStroke four = Stroke({P(0, 0, 0.3), P(1, 0, 1.0), P(2, 0, 0.5), P(3, 0, 0.2)});
    // Four points are left untouched by both tapers, and so is a stroke of zero length.
    CStroke a = four, b = four;
    a.SetIriNuki(fade);
    b.SetIriNuki2(fade);
    EXPECT_EQ(Pressures(a), Pressures(four));
    EXPECT_EQ(Pressures(b), Pressures(four));
    CStroke still = Stroke({P(2, 2, 0.3), P(2, 2, 1.0), P(2, 2, 0.5), P(2, 2, 0.2), P(2, 2, 0.6)});
    const std::vector<double> before = Pressures(still);
    still.SetIriNuki2(fade);
    EXPECT_EQ(Pressures(still), before) << "length 0";
}

TEST(CStroke, RandomPressuresComeFromTheThreadGenerator) {
    // Every pressure lands between 0.2 and 0.5.
    CStroke three = Stroke({P(0, 0, 1), P(1, 0, 1), P(2, 0, 1)});
    three.SetIriNukiRand();
    for (const CStrokePoint& p : three.points) {
        EXPECT_GE(p.pressure, 0.2);
        EXPECT_LE(p.pressure, 0.5);
    }

    CStroke seven = Stroke(std::vector<CStrokePoint>(7, P(0, 0, 0)));
    NSrand(31);
    seven.SetIriNukiRand();
    NSrand(31);
    for (int i = 0; i < 7; ++i) {
        const double r = Frand();
        // One Frand is drawn per point in order. Points 2 to 4 take 0.3 + 0.7r and the rest take
        // 0.2 + 0.3r.
        const double want = i >= 2 && i < 5 ? 0.3 + 0.7 * r : 0.2 + 0.3 * r;
        EXPECT_DOUBLE_EQ(seven.points[i].pressure, want) << i;
    }
}

}  // namespace
}  // namespace neet
