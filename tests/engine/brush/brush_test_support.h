// Helpers of the brush engine tests: a small canvas with one painted layer at
// an offset at every depth (its pre-stroke copy, the document's work images, a
// selection mask) and a brush bound to it; the circle record of the standard
// dab written from its rules; a renderer that records every dab.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/brush/manga_brush.h"
#include "engine/brush/stroke_material.h"
#include "engine/document/density.h"
#include "engine/image/circle.h"
#include "engine/image/image_tile.h"
#include "engine/image/point_access.h"
#include "tests/engine/document/document_test_support.h"

namespace kvtest {

// One dab as the update loop handed it to the renderer.
struct DabRecord {
    double x, y, r;
    int opacity, pressureAlpha, aaRes, aaStepX, aaStepY;
    int index;

    bool operator==(const DabRecord&) const = default;
};

// Where the recording renderers write; set by RecordDabs.
inline std::vector<DabRecord>* g_dabs = nullptr;

inline void Record(const neet::CMangaBrushParam& p, int index) {
    if (g_dabs != nullptr)
        g_dabs->push_back({p.x, p.y, p.radius, p.opacity, p.pressureAlpha, p.aaRes, p.aaStepX, p.aaStepY, index});
}

// Records the dab and places it with its square, drawing nothing.
inline void RecordOnly(neet::CMangaBrush&, neet::CMangaBrushParam& p, int index, double, bool& placed) {
    Record(p, index);
    p.UpdateNormal();
    placed = true;
}

// Records the dab, then draws it with the brush's own renderer of the type.
inline void RecordAndDraw(neet::CMangaBrush& b, neet::CMangaBrushParam& p, int index, double, bool& placed) {
    Record(p, index);
    switch (b.type) {
    case neet::BRUSH_PEN: b.DrawPen(p, placed); break;
    case neet::BRUSH_ERASER: b.DrawErase(p, placed); break;
    case neet::BRUSH_EDGE: b.DrawEdge(p, placed); break;
    case neet::BRUSH_EDGE2: b.DrawEdge2(p, placed); break;
    case neet::BRUSH_DOT_LINE:
    case neet::BRUSH_DOT_ERASER: b.DrawDotLine(p, index, placed); break;
    default: break;
    }
}

// Collects the dabs of its lifetime.
struct RecordDabs {
    std::vector<DabRecord> dabs;
    RecordDabs() { g_dabs = &dabs; }
    ~RecordDabs() { g_dabs = nullptr; }
};

// The standard dab of the pen-like renderers, from its rules: full value at
// the dab's opacity, the update's AA and dither, the dab's sub-sampling, no
// fade, keeping the maximum (not on 1-bit targets).
template <class T>
neet::CCircleInfo<T> StandardDab(const DabRecord& d, const neet::CMangaBrushUpdateInfo& info, T color,
                                 neet::TOpacity<T> opacity) {
    neet::CCircleInfo<T> c{};
    c.color = color;
    c.opacity = opacity;
    c.antialias = info.AA;
    c.scale = d.aaRes;
    c.stepX = d.aaStepX;
    c.stepY = d.aaStepY;
    c.hardness = 1.0;
    c.dither = info.dither;
    c.above = true;
    return c;
}

// A canvas of 300 × 260 holding one layer of the same size at an offset
// (canvas = layer + offset), painted at every depth, with its copy.
struct BrushCanvas {
    static constexpr int kW = 300, kH = 260;
    static constexpr int kOffX = -28, kOffY = 12;

    neet::CMangaDensity density;
    neet::Tile64 layer64, copy64;
    neet::Tile32 layer32, copy32;
    neet::Tile8 layer8, copy8;
    neet::Tile1 layer1, copy1;
    neet::Tile8 mask;
    neet::CBrushInfo brushInfo;
    neet::CBrushStroke stroke;
    neet::CMangaBrushUpdateInfo info;
    neet::CMangaBrush brush;

    BrushCanvas() {
        density.ResizeDensity(kW, kH);
        density.ResizeGauss(kW, kH);
        for (auto* t : {&layer64, &copy64}) t->Resize(kW, kH);
        for (auto* t : {&layer32, &copy32}) t->Resize(kW, kH);
        for (auto* t : {&layer8, &copy8}) t->Resize(kW, kH);
        for (auto* t : {&layer1, &copy1}) t->Resize(kW, kH);
        mask.Resize(kW, kH);
        // Opaque and half-transparent colour, and a transparent part; grey
        // ramps; stripes of bits.
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                neet::TBpp32 c(0u);
                if (x >= 60 && x < 200) c = neet::TBpp32(0xFF2060A0u);
                if (y >= 150 && y < 210 && x >= 120) c = neet::TBpp32(0x80C04020u);
                neet::PointSet(&layer32, x, y, c);
                neet::PointSet(&layer64, x, y, neet::Bpp64(c));
                neet::PointSet(&layer8, x, y, neet::TBpp8(static_cast<uint8_t>(x < 150 ? 0 : (x + y) & 255)));
                neet::PointSet(&layer1, x, y, neet::TBpp1(static_cast<uint8_t>((x / 16 + y / 40) & 1)));
            }
        }
        copy64.Copy(layer64);
        copy32.Copy(layer32);
        copy8.Copy(layer8);
        copy1.Copy(layer1);
        // A selection: full on the left, a ramp in the middle, none on the right.
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                neet::PointSet(&mask, x, y,
                               neet::TBpp8(static_cast<uint8_t>(x < 100   ? 255
                                                                : x < 200 ? 300 - x - 45
                                                                          : 0)));
        stroke.SetInfo(&brushInfo);
        brush.SetTickSource([] { return uint64_t{20240611}; });
    }

    void Bind(int depth, bool withMask = false) {
        brush.SetMaskOffset(kOffX, kOffY);
        neet::Tile8* m = withMask ? &mask : nullptr;
        switch (depth) {
        case 64: brush.Set64(&layer64, &copy64, &density, m); break;
        case 32: brush.Set32(&layer32, &copy32, &density, m); break;
        case 8: brush.Set8(&layer8, &copy8, &density, m); break;
        case 1: brush.Set1(&layer1, &copy1, &density, m); break;
        default: brush.ClearSet(0); break;
        }
    }

    // Adds the points one at a time and updates after each, as the input
    // handler does; the union of the returned rectangles.
    neet::NRECT Feed(const std::vector<neet::CStrokePoint>& points, bool smooth = true) {
        neet::NRECT all;
        for (neet::CStrokePoint p : points) {
            const int before = stroke.Count();
            if (!stroke.Add(p)) continue;
            neet::NRECT out;
            brush.UpdateAll(&stroke, &info, before, smooth, &out);
            all.Add(&out);
        }
        return all;
    }
};

// A stroke of n samples along a gentle curve through the canvas with the
// pressure rising and falling.
inline std::vector<neet::CStrokePoint> PressureStroke(int n, double x0, double y0, double x1, double y1) {
    std::vector<neet::CStrokePoint> pts;
    for (int i = 0; i < n; ++i) {
        const double t = n > 1 ? static_cast<double>(i) / (n - 1) : 0.0;
        const double bend = 18.0 * std::sin(t * 3.14159);
        pts.emplace_back(x0 + (x1 - x0) * t + bend, y0 + (y1 - y0) * t - bend, 0.2 + 0.8 * std::sin(t * 3.0), 0.0,
                         1000 + i * 16);
    }
    return pts;
}

// A tip image of w × h pixels in one colour.
inline neet::CImage32 TipImage(int w, int h, uint32_t colour) {
    neet::CImage32 tip(w, h);
    tip.Fill(neet::TBpp32(colour));
    return tip;
}

}  // namespace kvtest
