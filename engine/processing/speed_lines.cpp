/*
 * Rasterises the three speed-line kinds through one base. Each typed form sets a target and colour
 * and calls the area form. The area form runs Begin, derives the line count from the area, width
 * and density, and for each line draws its random numbers and works out its two ends. It drops the
 * line when Visible rejects it and otherwise passes it to Draw, which scales the ends, fills the
 * polygon or one-pixel line into every target that is set and reports the step.
 */
#include "engine/processing/speed_lines.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/base/numeric.h"
#include "engine/base/shape.h"
#include "engine/image/draw_line.h"
#include "engine/image/image_tile.h"
#include "engine/image/polygon.h"

namespace neet {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// At least one line, whatever the width and density give.
int LineCount(double lines) { return std::max(1, TruncSat(lines)); }

}  // namespace

void CFilterLineBase::FarLength(double x0, double y0, double x1, double y1, double* max) {
    const double dx = x1 - x0, dy = y1 - y0;
    *max = std::max(*max, std::sqrt(dx * dx + dy * dy));
}

// The right and bottom corners sit at x + w and y + h. Example: area 0, 0, 100 × 50 with centre
// (0, 0) gives sqrt(12,500) ≈ 111.8.
double CFilterLineBase::CornerDistance(const NRECT& area, double cx, double cy) {
    const double left = area.x, top = area.y;
    const double right = left + area.w, bottom = top + area.h;
    double r = 0.0;
    FarLength(cx, cy, left, top, &r);
    FarLength(cx, cy, right, top, &r);
    FarLength(cx, cy, left, bottom, &r);
    FarLength(cx, cy, right, bottom, &r);
    return r;
}

void CFilterLineBase::Begin(NRECT* area) {
    if (mask != nullptr) *area = mask->AllocatedRectDetail();
    // Moving in place by the negative offset puts the clip rectangle in the frame of the line
    // ends, which are the centre less the offset.
    if (!clipRect.IsNull()) clipRect.Move(-offsetX, -offsetY);
}

// A line is rejected only when both ends lie past one side. Example: clip x = 0, w = 100, grow 0:
// ends at x = −5 and −1 are skipped, −5 and 50 pass.
bool CFilterLineBase::Visible(Vec a, Vec b, int grow) const {
    if (clipRect.IsNull()) return true;
    const double left = double(clipRect.x) - grow, right = double(clipRect.x) + clipRect.w + grow;
    const double top = double(clipRect.y) - grow, bottom = double(clipRect.y) + clipRect.h + grow;
    return !((a.x < left && b.x < left) || (a.x > right && b.x > right) || (a.y < top && b.y < top) ||
             (a.y > bottom && b.y > bottom));
}

// The phase in turns becomes radians before the wave count multiplies it. The result runs 0 … 2 ×
// wavePower, so subtracting it only lowers a ray fraction: wavePower 0.1 at a crest gives 0.2.
double CFilterLineBase::Wave(double theta) const {
    return wavePower * (1.0 + std::sin(waveNum * (theta - kTwoPi * wavePhase)));
}

// hw comes already multiplied by the scale; only the ends are scaled here. Line mode ignores
// shape, hw and centre. Progress is told only for lines that reach this call.
void CFilterLineBase::Draw(TShape shape, Vec a, Vec b, double hw, double scale, double centre, int i, int n) const {
    a = a * scale;
    b = b * scale;
    if (lineMode) {
        if (target32) DrawLineAA(target32, a.x, a.y, 255, b.x, b.y, 255, color32);
        if (target8) DrawLineAA(target8, a.x, a.y, 255, b.x, b.y, 255, value8);
        if (target1) DrawLine(target1, a.x, a.y, b.x, b.y, value1, 255);
    } else {
        CShape outline;
        switch (shape) {
        case TShape::Band: outline.NLine(a.x, a.y, hw, b.x, b.y, hw); break;
        case TShape::Triangle: outline.NLineTri(a.x, a.y, b.x, b.y, hw); break;
        case TShape::Hexagon: outline.NLineHexa(a.x, a.y, b.x, b.y, hw, centre, 0.05); break;
        }
        CPolygonInfo fill;
        fill.antiAlias = antialias;
        fill.osaa = antialias;
        if (oversample) fill.SetOSAA_Mag(4);
        if (target32) FillPolygon(&fill, target32, outline.vertex, color32, 255);
        if (target8) FillPolygon(&fill, target8, outline.vertex, value8, 255);
        if (target1) FillPolygon(&fill, target1, outline.vertex, value1, 255);
    }
    CallbackStep(callback, i, n);
}

// ---------------------------------------------------------------------------

void CFilterLineRadial::Rasterlize(NRECT* area, double scale, double cx, double cy) {
    Begin(area);
    const double r0 = CornerDistance(*area, cx, cy);
    // The count is the circumference in line widths times the density: r0 = 100, width 10 and
    // density 0.5 give ≈ 31.4, so 31 lines.
    const int n = LineCount(kTwoPi * r0 / width * density);
    const Vec c{cx - offsetX, cy - offsetY};
    const double k = aspect;
    // Example: aspect 0.5 gives xs = 1, ys = 0.75 and R = 1.25 × r0, so semi-axes of 1.25 × r0
    // across and about 0.94 × r0 down.
    const double xs = k < 0 ? 1.0 + 0.5 * k : 1.0, ys = k > 0 ? 1.0 - 0.5 * k : 1.0;
    const double R = r0 * (1.0 + 0.5 * std::abs(k));
    const double step = kTwoPi / n;
    for (int i = 0; i < n; ++i) {
        const double theta = i * step + Frand() * step * densityRandom;
        // t is the inner end's fraction of the ray, 1 meaning a line of no length: len 0.5 and a
        // draw of 0 give t = 0.5.
        double t = std::min(1.0, 1.0 - (1.0 - Frand() * lenRandom) * len);
        if (waveNum != 0) t -= Wave(theta);
        t = std::clamp(t, 0.0, 1.0);
        const Vec ray{R * xs * std::cos(theta), R * ys * std::sin(theta)};
        const Vec outer = c + ray, inner = c + ray * t;
        const double hw = width * scale * (1.0 + 3.0 * Frand() * widthRandom);
        if (!Visible(outer, inner)) continue;
        // The base lies on the outer ellipse and the apex points towards the centre.
        Draw(TShape::Triangle, outer, inner, hw, scale, 0.0, i, n);
    }
}

// Only this target is set; a target set by an earlier typed call on the same object stays and is
// drawn as well.
void CFilterLineRadial::Rasterlize(Tile32& target, NRECT* area, double scale, double cx, double cy, TBpp32 colour) {
    SetTarget(target, colour);
    Rasterlize(area, scale, cx, cy);
}

void CFilterLineRadial::Rasterlize(Tile8& target, NRECT* area, double scale, double cx, double cy, TBpp8 value) {
    SetTarget(target, value);
    Rasterlize(area, scale, cx, cy);
}

void CFilterLineRadial::Rasterlize(Tile1& target, NRECT* area, double scale, double cx, double cy, TBpp1 value) {
    SetTarget(target, value);
    Rasterlize(area, scale, cx, cy);
}

// ---------------------------------------------------------------------------

void CFilterLineUrchin::Rasterlize(NRECT* area, double scale, double cx, double cy) {
    Begin(area);
    // These are integer halves: a width of 101 gives a = 50.
    const double a = area->w / 2, b = area->h / 2;
    // The half-diagonal serves as the radius: a 200 × 100 area gives ≈ 111.8, so width 10 and
    // density 0.5 give 35 lines.
    const int n = LineCount(kTwoPi * std::sqrt(a * a + b * b) / width * density);
    const Vec c{cx - offsetX, cy - offsetY};
    const double step = kTwoPi / n;
    const TShape shape = outside && inside ? TShape::Hexagon : outside || inside ? TShape::Triangle : TShape::Band;
    for (int i = 0; i < n; ++i) {
        const double theta = i * step + Frand() * step * densityRandom;
        // A shortened spike stays centred in the band a full one covers; the
        // offset pushes it inwards.
        const double length = (1.0 - Frand() * lenRandom) * len;
        const double shift = (len - length) * 0.5 + Frand() * offsetRandom;
        // Example: len 0.5, a drawn length of 0.45 and no offset give fo = 0.975 and fi = 0.525,
        // centred in the full spike's band 0.5 … 1.
        double fi = 1.0 - length - shift, fo = 1.0 - shift;
        if (waveNum != 0) {
            const double wave = Wave(theta);
            fi -= wave;
            fo -= wave;
        }
        fi = std::clamp(fi, 0.0, 1.0);
        fo = std::clamp(fo, 0.0, 1.0);
        const Vec ray{a * std::cos(theta), b * std::sin(theta)};
        const Vec outer = c + ray * fo, inner = c + ray * fi;
        const double hw = width * scale * (1.0 + 3.0 * Frand() * widthRandom);
        if (!Visible(outer, inner)) continue;
        // A triangle has its base at the first point: the pointed end is the
        // one whose flag is set.
        if (shape == TShape::Triangle && outside) {
            Draw(shape, inner, outer, hw, scale, center, i, n);
        } else {
            Draw(shape, outer, inner, hw, scale, center, i, n);
        }
    }
}

void CFilterLineUrchin::Rasterlize(Tile32& target, NRECT* area, double scale, double cx, double cy, TBpp32 colour) {
    SetTarget(target, colour);
    Rasterlize(area, scale, cx, cy);
}

void CFilterLineUrchin::Rasterlize(Tile8& target, NRECT* area, double scale, double cx, double cy, TBpp8 value) {
    SetTarget(target, value);
    Rasterlize(area, scale, cx, cy);
}

void CFilterLineUrchin::Rasterlize(Tile1& target, NRECT* area, double scale, double cx, double cy, TBpp1 value) {
    SetTarget(target, value);
    Rasterlize(area, scale, cx, cy);
}

// ---------------------------------------------------------------------------

void CFilterLineParallel::Rasterlize(NRECT* area, double scale) {
    Begin(area);
    // The sum is taken in 64 bits, so x + w / 2 cannot overflow.
    const double c0x = static_cast<double>(area->x + int64_t{area->w} / 2);
    const double c0y = static_cast<double>(area->y + int64_t{area->h} / 2);
    const double R = CornerDistance(*area, c0x, c0y);
    const Vec c{c0x - offsetX, c0y - offsetY};
    const double D = 2.0 * R;
    // D spans the circle through the farthest corner, so offsets across it cover the area at any
    // angle. Example: 100 × 100 gives D ≈ 141.4, and width 10 with density 0.5 gives 7 lines about
    // 20.2 apart.
    const int n = LineCount(D / width * density);
    const double g = D / n;
    const Vec d{std::cos(angle), std::sin(angle)};
    const Vec across{-d.y, d.x};
    // Wide strokes near the border still reach into the clip rectangle.
    const int grow = TruncSat(2.0 * g);
    for (int i = 0; i < n; ++i) {
        // This is the far end's distance along the direction from the middle, while every stroke
        // starts at −R. len 0.5 without randomness gives 0, the middle.
        const double end = (1.0 - Frand() * lenRandom) * len * D - R;
        const double q = i * g - R + 2.0 * Frand() * densityRandom * g;
        const Vec start = c - d * R + across * q;
        const Vec stop = c + d * end + across * q;
        const double hw = width * scale * (1.0 + 3.0 * Frand() * widthRandom);
        if (!Visible(start, stop, grow)) continue;
        // With nuki the base is at the start and the point at the far end.
        Draw(nuki ? TShape::Triangle : TShape::Band, start, stop, hw, scale, 0.0, i, n);
    }
}

void CFilterLineParallel::Rasterlize(Tile32& target, NRECT* area, double scale, TBpp32 colour) {
    SetTarget(target, colour);
    Rasterlize(area, scale);
}

void CFilterLineParallel::Rasterlize(Tile8& target, NRECT* area, double scale, TBpp8 value) {
    SetTarget(target, value);
    Rasterlize(area, scale);
}

void CFilterLineParallel::Rasterlize(Tile1& target, NRECT* area, double scale, TBpp1 value) {
    SetTarget(target, value);
    Rasterlize(area, scale);
}

}  // namespace neet
