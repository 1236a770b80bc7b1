/*
 * Computes the snap guides' derived state: the vanishing point from four placed points, curve
 * flips, a circle-shaped curve, the grid or ruler point snap, and copies between the guide and a
 * saved snap. Each curve edit also copies the result into curveBackup, so the backup always
 * matches the last edit. MangaSnapImage picks a step from the guide's shape and the grid, then
 * calls MangaSnap once per axis. CSnapData::Get and Set copy only the fields that belong to the
 * brush kinds they handle.
 */
#include "engine/document/align.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/base/line.h"
#include "engine/base/numeric.h"
#include "engine/document/grid.h"

namespace neet {

namespace {

// Replaces each coordinate c by (min + max) − c.
template <class Get>
void FlipWithinExtent(std::vector<CAlignPoint>& curve, Get coord) {
    // curve.front() needs at least one point; both callers require two. Example: x values 2, 5, 9
    // give lo 2 and hi 9, so they become 9, 6, 2.
    double lo = coord(curve.front()), hi = lo;
    for (CAlignPoint& p : curve) {
        lo = std::min(lo, coord(p));
        hi = std::max(hi, coord(p));
    }
    for (CAlignPoint& p : curve) coord(p) = lo + hi - coord(p);
}

}  // namespace

CMangaAlign::CMangaAlign() {
    for (CImage32& i : icon) {
        i.Resize(kIconSize, kIconSize);
        i.Fill(TBpp32(0xFFFFFFFFu));
    }
}

void CMangaAlign::InitVanish() {
    setCount = 0;
    vanishX = 0;
    vanishY = 0;
}

void CMangaAlign::UpdateVanish() {
    if (setCount != 4) return;
    const CLine a(&setPoints[0], &setPoints[1]);
    const CLine b(&setPoints[2], &setPoints[3]);
    CVector2<double> p;
    // Parallel lines have no crossing, so the point is cleared instead of being kept stale.
    if (!a.GetCrossPoint(&b, &p)) {
        InitVanish();
        return;
    }
    vanishX = TruncSat(p.x);
    vanishY = TruncSat(p.y);
}

void CMangaAlign::InitMark() { markX1 = markY1 = markX2 = markY2 = -1.0; }

void CMangaAlign::CurveUpdown() {
    if (curve.size() < 2) return;
    FlipWithinExtent(curve, [](CAlignPoint& p) -> double& { return p.y; });
    curveBackup = curve;
}

void CMangaAlign::CurveMirror() {
    if (curve.size() < 2) return;
    FlipWithinExtent(curve, [](CAlignPoint& p) -> double& { return p.x; });
    curveBackup = curve;
}

void CMangaAlign::SetEllipse(double cx, double cy, double r) {
    curve.clear();
    for (int k = 0; k < kEllipsePoints; ++k) {
        // The divisor is 32, so k = 32 gives t = 2π and repeats the first point (cx, cy + r).
        const double t = 2.0 * std::numbers::pi * k / (kEllipsePoints - 1);
        curve.emplace_back(cx + r * std::sin(t), cy + r * std::cos(t));
    }
    curveBackup = curve;
    closed = closedBackup = true;
}

double MangaSnap(double v, double step) {
    // Thousandths of a pixel, held far inside 64 bits; NaN counts as 0.
    constexpr double kLimit = 0x1p52;
    // Example: v = 12.3 with step 5 gives V 12300, S 5000 and r 2300, which is not above 2500, so
    // the result is 10. For v = −1.0, r becomes 4000, and −1000 − 4000 + 5000 gives 0.
    const int64_t V = TruncSat64(v * 1000.0, kLimit);
    const int64_t S = TruncSat64(step * 1000.0, kLimit);
    // A step below 0.001 truncates to 0 here.
    if (S <= 0) return std::floor(static_cast<double>(V) / 1000.0 + 0.5);
    int64_t r = V % S;
    if (r < 0) r += S;  // the remainder of the floored quotient: 0 <= r < S
    // Exactly half (v = 2.5, step 5, r 2500) is not above S / 2, so it goes down to 0.
    const int64_t snapped = r > S / 2 ? V - r + S : V - r;
    return std::floor(static_cast<double>(snapped) / 1000.0 + 0.5);
}

void MangaSnapImage(const CMangaAlign* align, const CMangaGrid* grid, double zoom, int dpi, double x, double y,
                    double* ox, double* oy) {
    if (align == nullptr || grid == nullptr || ox == nullptr || oy == nullptr) return;
    *ox = std::floor(x + 0.5);
    *oy = std::floor(y + 0.5);
    double stepX = 0, stepY = 0;
    switch (align->shape) {
        case AlignShapeGrid:
            // The early returns in this switch keep the nearest-pixel values already written to
            // *ox and *oy.
            if (!grid->Enabled()) return;
            if (grid->Unit() == GRID_PIXEL) {
                // A subdivision below 1 is treated as 1, so there is no division by zero. For
                // example, PixelX 40 with subdiv 4 snaps every 10 pixels.
                const double n = std::max(1, grid->Subdiv());
                stepX = grid->PixelX() / n;
                stepY = grid->PixelY() / n;
            } else if (grid->Unit() == GRID_CM) {
                // When the millimetre grid is shown, the step is a tenth of the grid's centimetre
                // spacing.
                const double f = grid->ShowMiliGrid(zoom, dpi) ? 0.1 : 1.0;
                stepX = Cm2Pixel(grid->CmX() * f, dpi);
                stepY = Cm2Pixel(grid->CmY() * f, dpi);
            } else {
                return;
            }
            break;
        case AlignShapeRulerCm: stepX = stepY = Cm2Pixel(1.0, dpi); break;
        case AlignShapeRulerMm: stepX = stepY = Cm2Pixel(0.1, dpi); break;
        default: return;
    }
    *ox = MangaSnap(x, stepX);
    *oy = MangaSnap(y, stepY);
}

void CSnapData::Get(const CMangaAlign* align) {
    if (align == nullptr) return;
    // Off, crisscross and perspective fall to default, which leaves the record and its kind
    // unchanged.
    switch (align->brush) {
        case AlignBrushParallel:
            kind = KindParallel;
            angle = align->angle;
            break;
        case AlignBrushVanish:
            kind = KindVanish;
            std::copy(std::begin(align->setPoints), std::end(align->setPoints), setPoints);
            setCount = align->setCount;
            break;
        case AlignBrushRadial:
        case AlignBrushCircle:
            kind = align->brush == AlignBrushRadial ? KindRadial : KindCircle;
            centerX = align->centerX;
            centerY = align->centerY;
            break;
        case AlignBrushCurve:
            kind = KindCurve;
            curve = align->curve;
            closed = align->closed;
            break;
        default:
            break;
    }
}

void CSnapData::Set(CMangaAlign* align) const {
    if (align == nullptr) return;
    // Setting is cleared before the switch, so it ends even for an unknown kind.
    align->setting = false;
    switch (kind) {
        case KindParallel:
            align->brush = AlignBrushParallel;
            align->angle = angle;
            break;
        case KindRadial:
        case KindCircle:
            align->brush = kind == KindRadial ? AlignBrushRadial : AlignBrushCircle;
            align->centerX = centerX;
            align->centerY = centerY;
            break;
        case KindCurve:
            align->brush = AlignBrushCurve;
            align->curve = curve;
            // The backup is set too, so later curve edits start from the restored curve.
            align->curveBackup = curve;
            align->closed = align->closedBackup = closed;
            break;
        case KindVanish:
            align->brush = AlignBrushVanish;
            std::copy(std::begin(setPoints), std::end(setPoints), align->setPoints);
            // vanishX and vanishY keep their old values here; only UpdateVanish derives them from
            // these points.
            align->setCount = setCount;
            break;
        default:
            break;
    }
}

}  // namespace neet
