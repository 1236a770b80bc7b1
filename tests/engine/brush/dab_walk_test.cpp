// The dab walk: where along a stroke dabs fall, with what radius, opacity and
// sub-sampling, against a reference walk written here from the rules of the
// update loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/brush/brush_script.h"
#include "engine/brush/manga_brush.h"
#include "tests/engine/brush/brush_test_support.h"

namespace neet {
namespace {

using kvtest::BrushCanvas;
using kvtest::DabRecord;

// The reference: the brush state the walk keeps between updates, and the walk.
struct RefWalk {
    // Reference copies of the walk state the brush keeps between updates: the last placed dab,
    // whether the next sample starts a stroke, and the previous update's end, which decides a
    // restart.
    int type = BRUSH_PEN;
    double lastX = 0, lastY = 0;
    bool firstPut = true;
    int lastEnd = 0;
    std::vector<DabRecord> dabs;

    // Dirty square of a dab with 2 pixels of margin and coordinates truncated to int: x 10.6 with
    // r 3 gives left 5 and width 10.
    static void Square(NRECT& rect, double x, double y, double r) {
        const NRECT s(static_cast<int>(x - r - 2), static_cast<int>(y - r - 2), static_cast<int>(2 * r + 4),
                      static_cast<int>(2 * r + 4));
        rect.Add(&s);
    }

    // Minimum distance between dabs as a fraction of the radius, chosen by type number; a sample
    // closer than this places no dab. Types 10 and 11 use their interval slot, so 60 gives 1.2
    // radii.
    double Threshold(const CBrushInfo& b) const {
        switch (type) {
        case 1:
        case 2:
        case 14:
        case 15:
        case 16: return 0.15;
        case 3: return b.softEdge ? 0.15 : 0.1;
        case 6: return 0.2;
        case 7: return 0.05;
        case 9: return 0.01;
        case 10:
        case 11: return b.prop.value[0] / 100.0 * 2;
        case 12:
        case 13: return 0.02;
        default: return 0.1;
        }
    }

    // Steps through segments start to end in fractions of a segment, placing a dab where the
    // distance from the last one reaches the threshold, and returns whether any dab was placed.
    // out is reset first, so an update with no dab reports an empty rectangle.
    bool Update(CBrushStroke& s, const CMangaBrushUpdateInfo& info, int start, int end, NRECT* out) {
        const CBrushInfo& b = *s.info;
        *out = NRECT();
        // A start before the previous end, or at 0, means an earlier part is drawn again, so the
        // next sample places a dab whatever its spacing.
        if (start < lastEnd || start == 0) firstPut = true;
        lastEnd = end;
        // A restart measures its first distance from the stroke's first point.
        if (firstPut) lastX = s.points[0].x, lastY = s.points[0].y;
        // Full-pressure radius, used only for the size outline.
        const double maxR = b.Size(info.size, 1.0) / 2;
        // Types 17 and 18 place a dab at every step and step a whole segment at a time.
        const bool dot = type == 17 || type == 18;
        // Declared outside the loop, so once a sample sets step 5 on one axis it stays for the
        // rest of this update.
        int aaStepX = 1, aaStepY = 1;
        NRECT rect;
        bool any = false;
        for (double t = start; t < end;) {
            const int u = static_cast<int>(t);
            double x, y, p, len;
            s.GetInterpolate(u, t - u, &x, &y, &p, &len);
            // A zero-length segment is skipped whole.
            if (len == 0) {
                t += 1;
                continue;
            }
            // Floored at 0.1 so the step division below stays bounded on a tiny segment.
            const double seg = std::max(len, 0.1);
            p = std::clamp(p, 0.0, 1.0);
            // Pressure is clamped into [0, 1], then raised to the update's exponent and to the
            // brush's control: exponent 2 with control 1 turns 0.5 into 0.25.
            if (info.pressureExponent != 1.0) p = std::pow(p, info.pressureExponent);
            p = std::pow(p, b.control);
            // Half the pressure-scaled size with a 0.1 floor, raised to 0.5 without anti-aliasing,
            // and widened by 1.4 for extend types.
            double r = std::max(0.1, b.Size(info.size, p) * 0.5);
            if (!info.AA && r < 0.5) r = 0.5;
            if (b.ExtendType()) r *= 1.4;
            // Alpha × 255 rounded with +0.45: 0.5 gives 127.95, truncated to 127. With pressTrans,
            // both values scale by pressure, so 255 at 0.5 becomes 127.
            int o = static_cast<int>(b.alpha * 255 + 0.45), pa = 255;
            if (b.pressTrans) {
                pa = static_cast<int>(255 * p + 0.45);
                o = static_cast<int>(o * p + 0.45);
            }
            // Sub-sampling follows the direction from the last dab: equal offsets use resolution
            // 11; otherwise 25, with step 5 on the longer axis.
            const double dx = std::fabs(x - lastX), dy = std::fabs(y - lastY);
            int aaRes = dx == dy ? 11 : 25;
            if (dx > dy) aaStepX = 5;
            if (dy > dx) aaStepY = 5;
            // Dabs 250 or more across overwrite both steps: 4 on the longer axis, 1 on the other,
            // with resolution 16 off the diagonal.
            if (2 * r >= 250) {
                aaStepX = dx > dy ? 4 : 1;
                aaStepY = dy > dx ? 4 : 1;
                aaRes = dx == dy ? 11 : 16;
            }
            // Distance from the last dab in radii; a first sample counts as 1 so it always places.
            const double ratio = firstPut ? 1.0 : std::hypot(x - lastX, y - lastY) / r;
            bool placed = false;
            if (dot || firstPut || ratio >= Threshold(b)) {
                dabs.push_back({x, y, r, o, pa, aaRes, aaStepX, aaStepY, u});
                Square(rect, x, y, r);  // the recording renderer's square
                placed = true;
            }
            // With the size outline shown, the first sample also marks a square of the full radius
            // plus 8.
            if (info.showBrushSize && firstPut) Square(rect, x, y, maxR + 8);
            if (dot) {
                t += 1;
            } else {
                // The step is rr × k / 100 / seg segments, capped at 0.2; k is 2 for types 1 and
                // 2, 20 below radius 15, 2 otherwise, and 1 on a whole redraw. Radius 5 on a
                // 10-pixel segment steps 5 × 20 / 100 / 10 = 0.1.
                const double rr = std::max(r, 0.2);
                double k = type == 1 || type == 2 ? 2 : rr < 15 ? 20 : 2;
                if (info.wholeRedraw) k = 1;
                t += std::min(0.2, rr * k / 100 / seg);
            }
            // Only a placed dab moves the last position and ends the stroke-start state.
            if (placed) lastX = x, lastY = y, firstPut = false, any = true;
        }
        *out = rect;
        return any;
    }

    // Mirrors the incremental update: each new point may smooth an earlier one, and drawing stays
    // 2 segments behind the newest point, or 3 with Bezier curves.
    bool UpdateAll(CBrushStroke& s, const CMangaBrushUpdateInfo& info, int from, bool smooth, NRECT* out) {
        const int n = s.Count();
        // When from is at or past the count, only segment 0 is drawn again.
        if (n <= from) return Update(s, info, 0, 1, out);
        const int lag = s.useBezier ? 3 : 2;
        for (int i = from; i < n; ++i)
            if (i - lag >= 0 && s.average3 && smooth) s.SetAverage3(i - lag + 1);
        // Types 9, 10 and 11 draw nothing until a full lag of points exists, and they arm a fresh
        // start instead.
        if (from - lag < 0 && (type == 9 || type == 10 || type == 11)) {
            firstPut = true;
            *out = NRECT();
            return false;
        }
        // With 6 points, from 5 and lag 2, this draws segment 3 only: start 3, end 4.
        return Update(s, info, from - lag, n - 1 - lag + 1, out);
    }
};

// setup adjusts the brush, the update values and the stroke before binding; the points are fed one
// at a time.
struct WalkCase {
    const char* name;
    int type;
    std::function<void(CBrushInfo&, CMangaBrushUpdateInfo&, CStroke&)> setup;
    std::vector<CStrokePoint> points;
};

// n points stepping right from (40, 120), alternating amp above and below, with pressure cycling
// through 0.15, 0.3625, 0.575, 0.7875 and 1.0.
std::vector<CStrokePoint> Zigzag(int n, double step, double amp) {
    std::vector<CStrokePoint> p;
    for (int i = 0; i < n; ++i)
        p.emplace_back(40 + i * step, 120 + (i % 2 ? amp : -amp), 0.15 + 0.85 * (i % 5) / 4.0, 0.0, 0);
    return p;
}

// A straight run of n points at one pressure.
std::vector<CStrokePoint> Line(int n, double x0, double y0, double dx, double dy, double pressure) {
    std::vector<CStrokePoint> p;
    for (int i = 0; i < n; ++i) p.emplace_back(x0 + i * dx, y0 + i * dy, pressure, 0.0, 0);
    return p;
}

// Each case moves one rule of the reference: sizes 30 and 29.99 sit either side of the radius-15
// spacing switch, and 250 and 260 reach the large-dab settings.
const WalkCase kWalkCases[] = {
    {"PenPressureWidthBezier", BRUSH_PEN,
     [](CBrushInfo& b, CMangaBrushUpdateInfo& i, CStroke&) {
         b.SetSize(20, true);
         i.size = 20;
     },
     Zigzag(12, 9, 6)},
    {"PenLinearSegments", BRUSH_PEN,
     [](CBrushInfo& b, CMangaBrushUpdateInfo& i, CStroke& s) {
         s.useBezier = false;
         b.SetSize(14, true);
         i.size = 14;
     },
     Zigzag(10, 11, 8)},
    {"PressureOpacityHalfAlpha", BRUSH_PEN,
     [](CBrushInfo& b, CMangaBrushUpdateInfo& i, CStroke&) {
         b.pressTrans = true;
         b.alpha = 0.5;
         b.pressWidth = false;
         i.size = 16;
     },
     Zigzag(9, 7, 3)},
    {"AntiAliasingOffFloor", BRUSH_PEN,
     [](CBrushInfo& b, CMangaBrushUpdateInfo& i, CStroke&) {
         // At pressure 0.1 with minR 0, size 0.6 gives a radius of 0.03, raised to the 0.1 floor
         // and then to 0.5 because anti-aliasing is off.
         b.minR = 0.0;
         i.AA = false;
         i.size = 0.6;
     },
     Line(8, 30, 30, 1.5, 0.5, 0.1)},
    {"HardEraser", BRUSH_ERASER,
     [](CBrushInfo& b, CMangaBrushUpdateInfo& i, CStroke&) {
         b.SetEraser();
         i.size = 24;
     },
     Zigzag(10, 10, 5)},
    {"SoftEraserSpacingAndWidening", BRUSH_ERASER,
     [](CBrushInfo& b, CMangaBrushUpdateInfo& i, CStroke&) {
         b.SetEraser();
         b.softEdge = true;
         i.size = 24;
     },
     Zigzag(10, 10, 5)},
    {"AirbrushFinerSampling", BRUSH_AIR,
     [](CBrushInfo& b, CMangaBrushUpdateInfo& i, CStroke&) {
         b.SetAir();
         i.size = 40;
     },
     Zigzag(8, 12, 4)},
    {"BitmapInterval", BRUSH_BITMAP,
     [](CBrushInfo& b, CMangaBrushUpdateInfo& i, CStroke&) {
         b.SetBitmap();
         b.prop.value[0] = 60;
         i.size = 30;
     },
     Zigzag(9, 14, 2)},
    {"LargeDabHorizontal", BRUSH_PEN,
     [](CBrushInfo& b, CMangaBrushUpdateInfo& i, CStroke& s) {
         s.useBezier = false;
         b.pressWidth = false;
         i.size = 260;
     },
     Line(6, 20, 100, 30, 4, 1.0)},
    {"LargeDabVerticalAndDiagonal",
     BRUSH_PEN,
     [](CBrushInfo& b, CMangaBrushUpdateInfo& i, CStroke& s) {
         s.useBezier = false;
         b.pressWidth = false;
         i.size = 250;
     },
     {CStrokePoint(100, 20, 1, 0, 0), CStrokePoint(104, 50, 1, 0, 0), CStrokePoint(134, 80, 1, 0, 0),
      CStrokePoint(164, 110, 1, 0, 0), CStrokePoint(170, 150, 1, 0, 0)}},
    {"RadiusFifteenSamplesCoarsely", BRUSH_PEN,
     [](CBrushInfo& b, CMangaBrushUpdateInfo& i, CStroke&) {
         b.pressWidth = false;
         i.size = 30;
     },
     Zigzag(8, 13, 2)},
    {"RadiusJustBelowFifteen", BRUSH_PEN,
     [](CBrushInfo& b, CMangaBrushUpdateInfo& i, CStroke&) {
         b.pressWidth = false;
         i.size = 29.99;
     },
     Zigzag(8, 13, 2)},
    {"ShowBrushSizeWidensTheFirstDab", BRUSH_PEN,
     [](CBrushInfo&, CMangaBrushUpdateInfo& i, CStroke&) {
         i.size = 18;
         i.showBrushSize = true;
     },
     Zigzag(8, 9, 4)},
    {"WholeRedrawAndExponent", BRUSH_PEN,
     [](CBrushInfo&, CMangaBrushUpdateInfo& i, CStroke&) {
         i.size = 12;
         i.wholeRedraw = true;
         i.pressureExponent = 2.0;
     },
     Zigzag(8, 9, 4)},
    {"ZeroLengthSegmentSkipsAWholeSegment",
     BRUSH_PEN,
     [](CBrushInfo&, CMangaBrushUpdateInfo& i, CStroke& s) {
         // keepRepeats keeps the repeated point, so segment 1 has zero length, and average3 off
         // leaves the points unsmoothed.
         s.keepRepeats = true;
         s.average3 = false;
         i.size = 10;
     },
     {CStrokePoint(50, 50, 1, 0, 0), CStrokePoint(60, 50, 1, 0, 0), CStrokePoint(60, 50, 1, 0, 0),
      CStrokePoint(70, 55, 1, 0, 0), CStrokePoint(80, 60, 1, 0, 0), CStrokePoint(90, 60, 1, 0, 0)}},
    {"DotLineOncePerSegment", BRUSH_DOT_LINE, [](CBrushInfo&, CMangaBrushUpdateInfo& i, CStroke&) { i.size = 4; },
     Zigzag(8, 9, 4)},
};

// Names a case in gtest output by its name.
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

class DabWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(DabWalk, FollowsTheReferenceSampleBySampleAndOnARedraw) {
    const WalkCase& c = GetParam();
    BrushCanvas canvas;
    c.setup(canvas.brushInfo, canvas.info, canvas.stroke);
    canvas.Bind(32);
    canvas.brush.SetType(static_cast<TBrushType>(c.type));
    // The recording renderer only records each dab and marks its square, so the returned rectangle
    // can be compared with the reference's squares.
    canvas.brush.SetRenderer(c.type, kvtest::RecordOnly);
    kvtest::RecordDabs got;

    RefWalk ref;
    ref.type = c.type;
    CBrushStroke refStroke;
    // Copies the still-empty stroke after setup, taking its settings.
    refStroke.Copy(canvas.stroke);
    refStroke.SetInfo(&canvas.brushInfo);

    for (CStrokePoint p : c.points) {
        const int before = canvas.stroke.Count();
        // Each stroke receives its own copy of the sample.
        CStrokePoint q = p;
        canvas.stroke.Add(p);
        refStroke.Add(q);
        NRECT out, refOut;
        const bool placed = canvas.brush.UpdateAll(&canvas.stroke, &canvas.info, before, true, &out);
        const bool refPlaced = ref.UpdateAll(refStroke, canvas.info, before, true, &refOut);
        EXPECT_EQ(placed, refPlaced) << "after point " << before;
        EXPECT_EQ(out, refOut) << "after point " << before;
    }
    // The finished stroke drawn again whole restarts the walk.
    NRECT out, refOut;
    const int n = canvas.stroke.Count();
    // Redrawing from 0 restarts both walks, and they must agree again.
    EXPECT_EQ(canvas.brush.Update(&canvas.stroke, &canvas.info, 0, n - 1, &out),
              ref.Update(refStroke, canvas.info, 0, n - 1, &refOut));
    EXPECT_EQ(out, refOut);

    // Both dab lists gather every update and the redraw, and must match dab by dab.
    ASSERT_EQ(got.dabs.size(), ref.dabs.size());
    ASSERT_FALSE(ref.dabs.empty());
    for (size_t i = 0; i < ref.dabs.size(); ++i) {
        SCOPED_TRACE("dab " + std::to_string(i));
        const DabRecord &g = got.dabs[i], &r = ref.dabs[i];
        EXPECT_DOUBLE_EQ(g.x, r.x);
        EXPECT_DOUBLE_EQ(g.y, r.y);
        EXPECT_DOUBLE_EQ(g.r, r.r);
        EXPECT_EQ(g.opacity, r.opacity);
        EXPECT_EQ(g.pressureAlpha, r.pressureAlpha);
        EXPECT_EQ(g.aaRes, r.aaRes);
        EXPECT_EQ(g.aaStepX, r.aaStepX);
        EXPECT_EQ(g.aaStepY, r.aaStepY);
        EXPECT_EQ(g.index, r.index);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DabWalk, ::testing::ValuesIn(kWalkCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One brush with a recording pen, fed by hand.
struct Walk : BrushCanvas {
    kvtest::RecordDabs rec;
    Walk() {
        Bind(32);
        brush.SetType(BRUSH_PEN);
        brush.SetRenderer(BRUSH_PEN, kvtest::RecordOnly);
        // Straight segments, no smoothing and a fixed width keep dab positions on the points; size
        // 10 gives radius 5.
        stroke.useBezier = false;
        stroke.average3 = false;
        brushInfo.pressWidth = false;
        info.size = 10;
    }
    void Add(double x, double y) {
        CStrokePoint p(x, y, 1.0, 0.0, 0);
        stroke.Add(p);
    }
};

TEST(DabWalk, DrawingLagsTwoPointsAndThreeWithCurves) {
    struct Row {
        bool bezier;
        int firstDrawingPoint;  // index of the point whose UpdateAll first places a dab
    };
    // With a lag of 2, the third point is the first whose update draws a segment; Bezier curves
    // move that to the fourth.
    for (const Row row : {Row{false, 2}, Row{true, 3}}) {
        Walk w;
        w.stroke.useBezier = row.bezier;
        for (int i = 0; i < 6; ++i) {
            w.Add(20 + 10 * i, 40);
            NRECT out;
            const bool placed = w.brush.UpdateAll(&w.stroke, &w.info, i, true, &out);
            EXPECT_EQ(placed, i >= row.firstDrawingPoint) << "point " << i << " bezier " << row.bezier;
        }
    }
}

TEST(DabWalk, FromAtOrPastTheEndRendersTheFirstSegmentAgain) {
    Walk w;
    for (int i = 0; i < 4; ++i) w.Add(20 + 10 * i, 40);
    NRECT out;
    // from 9 is past the count of 4, so segment 0 is drawn again from a restart.
    EXPECT_TRUE(w.brush.UpdateAll(&w.stroke, &w.info, 9, true, &out));
    ASSERT_FALSE(w.rec.dabs.empty());
    // Segment 0 only, from its start: a restart places the first dab at once.
    EXPECT_EQ(w.rec.dabs.front().x, 20);
    for (const DabRecord& d : w.rec.dabs) EXPECT_EQ(d.index, 0);
    EXPECT_EQ(w.brush.lastEnd, 1);
}

TEST(DabWalk, AStartBeforeThePreviousEndRestartsAtThatStart) {
    // Dabs 7 pixels apart on segments 10 pixels long.
    Walk w;
    // Radius 70 × threshold 0.1 gives the 7-pixel spacing.
    w.info.size = 140;
    for (int i = 0; i < 6; ++i) w.Add(20 + 10 * i, 40);
    NRECT out;
    // Segments 0 to 3 are drawn, so the brush records 4 as the previous end.
    w.brush.Update(&w.stroke, &w.info, 0, 4, &out);
    w.rec.dabs.clear();
    // Start 2 lies before the previous end 4: the walk starts afresh, so the
    // first sample places a dab whatever the distance to the last one.
    EXPECT_TRUE(w.brush.Update(&w.stroke, &w.info, 2, 3, &out));
    ASSERT_FALSE(w.rec.dabs.empty());
    EXPECT_EQ(w.rec.dabs.front().x, 40);
    // A start at the previous end continues: the next dab keeps its spacing
    // from the last one instead of landing on the segment's start.
    const double last = w.rec.dabs.back().x;
    w.rec.dabs.clear();
    w.brush.Update(&w.stroke, &w.info, 3, 4, &out);
    ASSERT_FALSE(w.rec.dabs.empty());
    // Segment 3 starts at x 50; continuing places its first dab past that point.
    EXPECT_GT(w.rec.dabs.front().x, 50);
    EXPECT_GE(w.rec.dabs.front().x - last, 7);
}

TEST(DabWalk, RadiusAndOpacityFromPressure) {
    struct Row {
        const char* what;
        bool pressWidth, pressTrans, aa;
        double alpha, pressure;
        double radius;
        int opacity, pressureAlpha;
    };
    // Size 20 gives radius 10, and alpha 0.5 gives 127 by the +0.45 rounding. At zero pressure
    // with minR 0 the radius falls to the 0.1 floor, or 0.5 without anti-aliasing. Alpha 3 is held
    // to 255 and -0.5 to 0.
    const Row rows[] = {
        {"full alpha", false, false, true, 1.0, 1.0, 10, 255, 255},
        {"half alpha", false, false, true, 0.5, 1.0, 10, 127, 255},
        {"pressure opacity at half pressure", false, true, true, 1.0, 0.5, 10, 127, 127},
        {"zero pressure floor", true, false, true, 1.0, 0.0, 0.1, 255, 255},
        {"zero pressure floor without AA", true, false, false, 1.0, 0.0, 0.5, 255, 255},
        {"alpha beyond 1 from a damaged brush file", false, false, true, 3.0, 1.0, 10, 255, 255},
        {"negative alpha", false, true, true, -0.5, 1.0, 10, 0, 255},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Walk w;
        w.brushInfo.pressWidth = row.pressWidth;
        w.brushInfo.pressTrans = row.pressTrans;
        w.brushInfo.minR = 0.0;
        w.brushInfo.alpha = row.alpha;
        w.info.AA = row.aa;
        w.info.size = 20;
        for (int i = 0; i < 3; ++i) {
            CStrokePoint p(30 + 10 * i, 40, row.pressure, 0.0, 0);
            w.stroke.Add(p);
        }
        CMangaBrushParam param(&w.stroke, &w.info, 10, 0);
        double segment, radius, ratio;
        // Computes the single sample halfway along segment 0 without walking the stroke.
        ASSERT_TRUE(w.brush.GetUpdatePos(param, 0, 0.5, &segment, &radius, &ratio));
        EXPECT_DOUBLE_EQ(radius, row.radius);
        EXPECT_EQ(param.opacity, row.opacity);
        EXPECT_EQ(param.pressureAlpha, row.pressureAlpha);
        // segment reports the 10-pixel length of segment 0.
        EXPECT_EQ(segment, 10);
        EXPECT_EQ(ratio, 1.0);  // first dab of a stroke
    }
}

TEST(DabWalk, ASampleThatIsNotAFiniteNumberPlacesNoDab) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        const char* what;
        std::function<void(Walk&)> damage;
        bool anyDab;
    };
    // Damage to alpha, control or size reaches every sample and so places no dab at all.
    const Row rows[] = {
        {"alpha", [nan](Walk& w) { w.brushInfo.alpha = nan; }, false},
        {"pressure control",
         [nan](Walk& w) {
             // pow(1, NaN) is 1: only a pressure below 1 meets it.
             w.brushInfo.pressWidth = true;
             w.brushInfo.control = nan;
             for (auto& p : w.stroke.points) p.pressure = 0.5;
         },
         false},
        {"negative control at zero pressure",
         [](Walk& w) {
             w.brushInfo.pressWidth = true;
             // Control -1 at zero pressure gives pow(0, -1), an infinite size.
             w.brushInfo.control = -1;
             for (auto& p : w.stroke.points) p.pressure = 0;
         },
         false},
        {"size", [inf](Walk& w) { w.info.size = inf; }, false},
        {"one position", [nan](Walk& w) { w.stroke.points[3].x = nan; }, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Walk w;
        for (int i = 0; i < 8; ++i) w.Add(20 + 12 * i, 40);
        row.damage(w);
        NRECT out;
        const bool placed = w.brush.Update(&w.stroke, &w.info, 0, 7, &out);
        EXPECT_EQ(placed, row.anyDab);
        for (const DabRecord& d : w.rec.dabs) {
            EXPECT_TRUE(std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.r));
            // Segments 2 and 3 end or start at the damaged point.
            EXPECT_TRUE(d.index != 2 && d.index != 3);
        }
    }
}

TEST(DabWalk, DabSquaresSaturateFarOffTheCanvas) {
    CMangaBrushParam p;
    // Coordinates of 1e300 must saturate at kPixelLimit rather than overflow the int conversion.
    p.Update(1e300, -1e300, 5);
    EXPECT_EQ(p.rect.x, static_cast<int>(kPixelLimit));
    EXPECT_EQ(p.rect.y, -static_cast<int>(kPixelLimit));
}

TEST(DabWalk, ScriptAndTipTypesWaitForTheirFirstFinalSegment) {
    for (const int type : {BRUSH_PROGRAM, BRUSH_BITMAP, BRUSH_BITMAP_WC}) {
        Walk w;
        w.brush.SetType(static_cast<TBrushType>(type));
        w.brush.SetRenderer(type, kvtest::RecordOnly);
        // Cleared first so the test can see UpdateAll set it again.
        w.brush.SetFirstPut(false);
        w.Add(10, 10);
        // out starts non-empty so that its clearing is observable.
        NRECT out(1, 1, 1, 1);
        EXPECT_FALSE(w.brush.UpdateAll(&w.stroke, &w.info, 0, true, &out));
        EXPECT_TRUE(w.brush.firstPut);
        EXPECT_TRUE(out.IsNull());
        EXPECT_TRUE(w.rec.dabs.empty());
    }
}

TEST(DabWalk, AScriptUpdateOf256PixelsRaisesTheMouseEvent) {
    // The script brush arrives later; a renderer that marks a span stands in.
    for (const int span : {251, 252}) {
        Walk w;
        w.brush.SetType(BRUSH_PROGRAM);
        w.brush.SetRenderer(BRUSH_PROGRAM, [](CMangaBrush& b, CMangaBrushParam& p, int, double, bool& placed) {
            // Marks a rectangle canvasWidth pixels wide at the origin.
            p.Update(0, 0, b.program.canvasWidth, 1);
            placed = true;
        });
        w.brush.program.canvasWidth = span;
        for (int i = 0; i < 4; ++i) w.Add(20 + 10 * i, 40);
        NRECT out;
        w.brush.Update(&w.stroke, &w.info, 0, 1, &out);
        // The script's rectangle grows by 2 on every side.
        EXPECT_EQ(out.w, span + 4);
        // Span 251 gives a width of 255, below the 256 that raises the mouse event; 252 gives
        // exactly 256.
        EXPECT_EQ(w.brush.LuaMouseEvent(), span + 4 >= 256);
    }
}

TEST(DabWalk, TypesWithoutARendererAndUnboundBrushesDrawNothing) {
    BrushCanvas c;
    c.info.size = 20;
    c.Bind(32);
    c.brush.SetType(BRUSH_BLUR);
    c.brush.SetRenderer(BRUSH_BLUR, nullptr);  // as a type whose renderer is yet to come
    EXPECT_TRUE(c.Feed(kvtest::PressureStroke(8, 40, 40, 200, 120)).IsNull());
    // No density tile was allocated, so nothing was drawn.
    EXPECT_EQ(c.density.density8.AllocatedTileCount(), 0);

    BrushCanvas d;
    d.info.size = 20;
    // Depth 0 clears the binding, so even a pen leaves the layer equal to its copy.
    d.Bind(0);
    d.brush.SetType(BRUSH_PEN);
    EXPECT_TRUE(d.Feed(kvtest::PressureStroke(8, 40, 40, 200, 120)).IsNull());
    EXPECT_EQ(d.density.density8.AllocatedTileCount(), 0);
    EXPECT_TRUE(kvtest::SamePixels(d.layer32, d.copy32));
}

TEST(DabWalk, TheScriptStrokeCountGrowsAtEveryScriptStrokeStart) {
    Walk w;
    w.brush.SetType(BRUSH_PROGRAM);
    w.Add(10, 10);
    // Read first because the counter is static and shared, so the check holds whatever other tests
    // did.
    const int before = CBrushScript::m_count;
    w.brush.UpdateInit(&w.stroke, &w.info);
    w.brush.UpdateInit(&w.stroke, &w.info);
    EXPECT_EQ(CBrushScript::m_count, before + 2);
}

}  // namespace
}  // namespace neet
