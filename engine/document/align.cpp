#include "engine/document/align.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace neet {

namespace {

// Replaces each coordinate c by (min + max) − c.
template <class Get>
void FlipWithinExtent(std::vector<CAlignPoint>& curve, Get coord) {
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
        const double t = 2.0 * std::numbers::pi * k / (kEllipsePoints - 1);
        curve.emplace_back(cx + r * std::sin(t), cy + r * std::cos(t));
    }
    curveBackup = curve;
    closed = true;
}

void CSnapData::Get(const CMangaAlign* align) {
    if (align == nullptr) return;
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
            align->curveBackup = curve;
            align->closed = closed;
            break;
        case KindVanish:
            align->brush = AlignBrushVanish;
            std::copy(std::begin(setPoints), std::end(setPoints), align->setPoints);
            align->setCount = setCount;
            break;
        default:
            break;
    }
}

}  // namespace neet
