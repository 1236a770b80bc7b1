// The renderer of each brush type and the circle renderers: pen, eraser, the
// two edge pens, the dot line, the clone stamp and the pattern. They draw
// circular dabs into the work images of the bound depth (on 1-bit layers the
// pen, eraser and dot line draw into the layer itself, on 8- and 1-bit layers
// the stamp copies the layer onto itself); the write-back turns the work
// images into pixels. The soft and mixing renderers are in soft_renderers.cpp,
// the tip renderers in tip_renderers.cpp.
#include <algorithm>
#include <cmath>

#include "engine/base/numeric.h"
#include "engine/brush/manga_brush.h"
#include "engine/image/circle.h"
#include "engine/image/draw_line.h"
#include "engine/image/image_tile.h"

namespace neet {

namespace {

// One row per renderer type: what draws a dab, and the distance from the
// previous dab, as a fraction of the radius, at which the next one is placed.
// A type without a renderer places no dab.
struct TTypeRow {
    CMangaBrush::TRenderer draw;
    double step;
};

void Pen(CMangaBrush& b, CMangaBrushParam& p, int, double, bool& placed) { b.DrawPen(p, placed); }
void Erase(CMangaBrush& b, CMangaBrushParam& p, int, double, bool& placed) { b.DrawErase(p, placed); }
void Edge(CMangaBrush& b, CMangaBrushParam& p, int, double, bool& placed) { b.DrawEdge(p, placed); }
void Edge2(CMangaBrush& b, CMangaBrushParam& p, int, double, bool& placed) { b.DrawEdge2(p, placed); }
void DotLine(CMangaBrush& b, CMangaBrushParam& p, int index, double, bool& placed) { b.DrawDotLine(p, index, placed); }
void Air(CMangaBrush& b, CMangaBrushParam& p, int, double, bool& placed) { b.DrawAir(p, placed); }
void WaterColour(CMangaBrush& b, CMangaBrushParam& p, int, double, bool& placed) { b.DrawWC(p, placed); }
void Blur(CMangaBrush& b, CMangaBrushParam& p, int, double, bool& placed) { b.DrawBlur(p, placed); }
void Finger(CMangaBrush& b, CMangaBrushParam& p, int, double, bool& placed) { b.DrawFinger(p, placed); }
void Mix(CMangaBrush& b, CMangaBrushParam& p, int, double, bool& placed) { b.DrawMix(p, placed); }
void Bitmap(CMangaBrush& b, CMangaBrushParam& p, int u, double t, bool& placed) { b.DrawBitmap(p, u, t, placed); }
void BitmapWC(CMangaBrush& b, CMangaBrushParam& p, int u, double t, bool& placed) { b.DrawBitmapWC(p, u, t, placed); }
void Scatter(CMangaBrush& b, CMangaBrushParam& p, int u, double t, bool& placed) { b.DrawScatter(p, u, t, placed); }
void ScatterWC(CMangaBrush& b, CMangaBrushParam& p, int u, double t, bool& placed) { b.DrawScatterWC(p, u, t, placed); }
void Pattern(CMangaBrush& b, CMangaBrushParam& p, int, double, bool& placed) { b.DrawPattern(p, placed); }
void Roller(CMangaBrush& b, CMangaBrushParam& p, int, double, bool& placed) { b.DrawRoller(p, placed); }
void Stamp(CMangaBrush& b, CMangaBrushParam& p, int, double, bool& placed) { b.DrawStamp(p, placed); }
void Program(CMangaBrush& b, CMangaBrushParam& p, int u, double t, bool& placed) { b.DrawProgram(&p, u, t, placed); }

// The bitmap tips take their spacing from property 0 (GetUpdateStep).
constexpr double kStepFromProperty = -1.0;

constexpr TTypeRow kTypeRows[CMangaBrush::kTypeCount] = {
    {Pen, 0.1},                     // 0 pen
    {Air, 0.15},                    // 1 airbrush
    {WaterColour, 0.15},            // 2 watercolour
    {Erase, 0.1},                   // 3 eraser (0.15 with a soft edge)
    {Edge, 0.1},                    // 4 edge pen
    {Edge2, 0.1},                   // 5 edge pen 2
    {Blur, 0.2},                    // 6 blur
    {Finger, 0.05},                 // 7 finger
    {Mix, 0.1},                     // 8 mix
    {Program, 0.01},                // 9 program
    {Bitmap, kStepFromProperty},    // 10 bitmap
    {BitmapWC, kStepFromProperty},  // 11 bitmap watercolour
    {Scatter, 0.02},                // 12 scatter
    {ScatterWC, 0.02},              // 13 scatter watercolour
    {Pattern, 0.15},                // 14 pattern
    {Roller, 0.15},                 // 15 roller
    {Stamp, 0.15},                  // 16 stamp
    {DotLine, 0.1},                 // 17 dot line
    {DotLine, 0.1},                 // 18 dot-line eraser
};

// The standard dab: full value of the target at the dab's opacity, the
// update's anti-aliasing and dither, the dab's sub-sampling, no fade, keeping
// the maximum so that overlapping dabs never exceed the opacity.
template <class T>
CCircleInfo<T> StandardDab(const CMangaBrushParam& param, T color, TOpacity<T> opacity, bool antialias) {
    CCircleInfo<T> c{};
    c.color = color;
    c.opacity = opacity;
    c.antialias = antialias;
    c.scale = param.aaRes;
    c.stepX = param.aaStepX;
    c.stepY = param.aaStepY;
    c.hardness = 1.0;
    c.dither = param.info->dither;
    c.above = true;
    return c;
}

// The soft eraser's radial fall-off, which accumulates instead of keeping
// the maximum.
template <class T>
void MakeSoft(CCircleInfo<T>& c) {
    c.fade = true;
    c.above = false;
}

uint8_t Opacity8(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

CMangaBrush::TRenderer CMangaBrush::DefaultRenderer(int t) {
    return t >= 0 && t < kTypeCount ? kTypeRows[t].draw : nullptr;
}

double CMangaBrush::GetUpdateStep(const CBrushInfo* brush) const {
    if (type < 0 || type >= kTypeCount) return 0.1;
    if (type == BRUSH_ERASER && brush != nullptr && brush->softEdge) return 0.15;
    const double step = kTypeRows[type].step;
    if (step != kStepFromProperty) return step;
    return brush != nullptr ? brush->prop.value[0] / 100.0 * 2 : 0.1;
}

void CMangaBrush::SolidDab(CMangaBrushParam& param, bool erase, bool& placed) {
    const CMangaBrushUpdateInfo& info = *param.info;
    const bool soft = erase && param.stroke->info->softEdge;
    const double r = param.radius;
    // The solid circle serves large hard dabs without a selection; it has no
    // sub-sampling, so on 32- and 8-bit layers only when AA is off.
    const bool fastShape = r > param.fastRadius && !info.dither && !soft;
    const CCirclePos canvas{param.x + maskOffsetX, param.y + maskOffsetY, r};

    switch (depth) {
    case 64: {
        const CMangaBrushBuffer64& b = buffer64;
        if (b.density16 == nullptr) return;
        param.UpdateNormal();
        auto c = StandardDab<TBpp16>(param, TBpp16(65535), static_cast<uint16_t>(param.Trans16()), info.AA);
        if (soft) MakeSoft(c);
        FillCircle_Auto(&c, b.density16, canvas, b.mask, 0, 0, param.changes);
        param.noted = param.changes != nullptr;
        break;
    }
    case 32:
    case 8: {
        Tile8* density = depth == 32 ? buffer32.density8 : buffer8.density8;
        Tile8* mask = depth == 32 ? buffer32.mask : buffer8.mask;
        if (density == nullptr) return;
        param.UpdateNormal();
        auto c = StandardDab<TBpp8>(param, TBpp8(255), Opacity8(param.opacity), info.AA);
        if (soft) MakeSoft(c);
        if (fastShape && mask == nullptr && !info.AA) {
            FillCircleFast(&c, density, canvas);
        } else {
            FillCircle_Auto(&c, density, canvas, mask, 0, 0, param.changes);
            param.noted = param.changes != nullptr;
        }
        break;
    }
    case 1: {
        const CMangaBrushBuffer1& b = buffer1;
        if (b.layer == nullptr) return;
        param.UpdateNormal();
        const int bit = erase || tmpEraser ? 0 : CBrushInfo::Color1(info.color);
        auto c = StandardDab<TBpp1>(param, TBpp1(static_cast<uint8_t>(bit)), Opacity8(param.opacity), true);
        c.above = false;
        if (soft) MakeSoft(c);
        const CCirclePos layer{param.x, param.y, r};
        if (fastShape && b.mask == nullptr)
            FillCircleFast(&c, b.layer, layer);
        else
            FillCircle_Auto(&c, b.layer, layer, b.mask, maskOffsetX, maskOffsetY);
        break;
    }
    default: return;  // not bound: nothing to draw into
    }
    placed = true;
}

void CMangaBrush::DrawPen(CMangaBrushParam& param, bool& placed) { SolidDab(param, false, placed); }

void CMangaBrush::DrawErase(CMangaBrushParam& param, bool& placed) { SolidDab(param, true, placed); }

void CMangaBrush::EdgeDab(CMangaBrushParam& param, double inner, bool& placed) {
    Tile8 *edgeA = nullptr, *edgeB = nullptr, *mask = nullptr;
    switch (depth) {
    case 64: param.UpdateNormal(); return;  // edge pens draw nothing there
    case 32: edgeA = buffer32.edgeA, edgeB = buffer32.edgeB, mask = buffer32.mask; break;
    case 8: edgeA = buffer8.edgeA, edgeB = buffer8.edgeB, mask = buffer8.mask; break;
    case 1: edgeA = buffer1.edgeA, edgeB = buffer1.edgeB, mask = buffer1.mask; break;
    default: return;
    }
    if (edgeA == nullptr || edgeB == nullptr) return;
    param.UpdateNormal();
    // The outer circle into edgeA, the inner one into edgeB; the write-back
    // paints the outer union minus the inner union, so the stroke becomes its
    // outline.
    auto c = StandardDab<TBpp8>(param, TBpp8(255), Opacity8(param.opacity), param.info->AA);
    const double cx = param.x + maskOffsetX, cy = param.y + maskOffsetY;
    FillCircle_Auto(&c, edgeA, CCirclePos{cx, cy, param.radius}, mask, 0, 0, param.changes);
    if (inner > 0) FillCircle_Auto(&c, edgeB, CCirclePos{cx, cy, inner}, mask, 0, 0, param.changes);
    param.noted = param.changes != nullptr;
    placed = true;
}

// The edge width in percent of the radius.
void CMangaBrush::DrawEdge(CMangaBrushParam& param, bool& placed) {
    const double w = param.stroke->info->prop.value[0];
    EdgeDab(param, param.radius * (1 - w / 100), placed);
}

// The edge width in pixels: a dab no wider than the edge is filled.
void CMangaBrush::DrawEdge2(CMangaBrushParam& param, bool& placed) {
    const double w = param.stroke->info->prop.value[0];
    EdgeDab(param, std::max(0.0, param.radius - w), placed);
}

void CMangaBrush::DrawDotLine(CMangaBrushParam& param, int index, bool& placed) {
    const CBrushStroke& stroke = *param.stroke;
    const CBrushInfo& brush = *stroke.info;
    double x0, y0, x1, y1, p, length;
    if (!stroke.GetInterpolateLinear(index, 0.0, &x0, &y0, &p, &length) ||
        !stroke.GetInterpolateLinear(index + 1, 0.0, &x1, &y1, &p, &length))
        return;
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
    if (depth == 0) return;  // not bound

    // The box of both ends, 3 pixels around; the squares reach dotSize pixels
    // right of and below an end, so a larger dot widens it there.
    const int size = std::max(brush.dotSize, 1);
    const int ax = TruncSat(std::min(x0, x1)), ay = TruncSat(std::min(y0, y1));
    const int bx = TruncSat(std::max(x0, x1)), by = TruncSat(std::max(y0, y1));
    const int reach = std::max(4, size);
    param.Update(ax - 3, ay - 3, bx + reach - (ax - 3), by + reach - (ay - 3));

    if (depth == 64) return;  // nothing draws dots there
    if (depth == 1) {
        if (buffer1.layer == nullptr) return;
        const int bit = tmpEraser || type == BRUSH_DOT_ERASER ? 0 : CBrushInfo::Color1(param.info->color);
        DrawLineDot(buffer1.layer, x0, y0, x1, y1, size, TBpp1(static_cast<uint8_t>(bit)), 255, buffer1.mask,
                    maskOffsetX, maskOffsetY);
    } else {
        Tile8* density = depth == 32 ? buffer32.density8 : buffer8.density8;
        Tile8* mask = depth == 32 ? buffer32.mask : buffer8.mask;
        if (density == nullptr) return;
        DrawLineDot(density, x0 + maskOffsetX, y0 + maskOffsetY, x1 + maskOffsetX, y1 + maskOffsetY, size,
                    TBpp8(Opacity8(brush.dotValue)), 255, mask, 0, 0);
    }
    placed = true;
}

// The clone stamp's circle: no keeping of the maximum, the fade table by the
// stamp's soft edge.
void CMangaBrush::DrawStamp(CMangaBrushParam& param, bool& placed) {
    if (depth != 32 && depth != 8 && depth != 1) return;  // unbound, or 64 bits: no stamp there
    const CMangaBrushUpdateInfo& info = *param.info;
    const CBrushInfo& brush = *param.stroke->info;
    param.UpdateNormal();
    auto stamp = [&](auto colour) {
        auto c = StandardDab(param, colour, Opacity8(param.opacity), info.AA);
        c.above = false;
        c.fade = brush.softEdge;
        return c;
    };
    if (depth == 32) {
        // The write-back copies the pre-stroke layer through this density.
        if (buffer32.density8 == nullptr) return;
        const auto c = stamp(TBpp8(255));
        FillCircleTile(&c, buffer32.density8, CCirclePos{param.x + maskOffsetX, param.y + maskOffsetY, param.radius},
                       buffer32.mask, 0, 0);
    } else {
        // 8 and 1 bits copy the layer onto itself from the offset at once.
        auto onto = [&](auto* layer, auto colour, Tile8* mask) {
            if (layer == nullptr) return false;
            auto c = stamp(colour);
            c.scale = 4;
            c.stepX = c.stepY = 1;
            FillCircleStamp(&c, layer, CCirclePos{param.x, param.y, param.radius}, mask, maskOffsetX, maskOffsetY,
                            brush.stampOffsetX, brush.stampOffsetY);
            return true;
        };
        if (!(depth == 8 ? onto(buffer8.layer, TBpp8(0), buffer8.mask) : onto(buffer1.layer, TBpp1(0), buffer1.mask)))
            return;
    }
    placed = true;
}

// The pattern's circle, through which the write-back paints the texture:
// keeping the maximum, the fade table by the brush's soft edge.
void CMangaBrush::DrawPattern(CMangaBrushParam& param, bool& placed) {
    Tile8* density = depth == 32  ? buffer32.density8
                     : depth == 8 ? buffer8.density8
                     : depth == 1 ? buffer1.density8
                                  : nullptr;
    Tile8* mask = depth == 32 ? buffer32.mask : depth == 8 ? buffer8.mask : depth == 1 ? buffer1.mask : nullptr;
    if (density == nullptr) return;  // unbound, or 64 bits
    param.UpdateNormal();
    auto c = StandardDab<TBpp8>(param, TBpp8(255), Opacity8(param.opacity), param.info->AA);
    c.fade = param.stroke->info->softEdge;
    FillCircle_Auto(&c, density, CCirclePos{param.x + maskOffsetX, param.y + maskOffsetY, param.radius}, mask, 0, 0);
    placed = true;
}

}  // namespace neet
