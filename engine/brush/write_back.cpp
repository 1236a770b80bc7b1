// The write-back: at the end of every update the stroke's work images become
// layer pixels over the update rectangle. The density brushes restore the
// layer from its pre-stroke copy there and composite the whole stroke again,
// so redrawing a region any number of times gives the same pixels. Types that
// paint into the layer themselves (1-bit pen, eraser, dot line; tips and
// watercolour on 8-bit layers; the 8- and 1-bit stamp) have no step here.
//
// The blur (6), finger (7) and mix (8) rows come with their renderers.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/numeric.h"
#include "engine/brush/kernels/brush_rows.h"
#include "engine/brush/manga_brush.h"

namespace neet {

using namespace brush_rows;

namespace {

template <class P>
CBltInfo<P> BltOf(TBltType type, P color) {
    CBltInfo<P> info;
    info.type = type;
    info.color = color;
    return info;
}

// The roller's opacity, the brush's alpha on the 8-bit scale.
uint8_t RollerOpacity(const CMangaBrushUpdateInfo* info) {
    const double o = info->opacity * 255;
    return static_cast<uint8_t>(std::isfinite(o) ? std::clamp(TruncSat(o), 0, 255) : 0);
}

// A script brush in blit mode writes back as a pen (colour) or an eraser
// (erase) from its density; when the cells it touched span more than 1000
// pixels, cell by cell instead of over the whole rectangle. In the other
// modes its primitives wrote the layer themselves.
template <class TI, class PD, class TS>
void ScriptWriteBack(const CMangaBrush& brush, const CBrushInfo* info, const CMangaBrushUpdateInfo* update,
                     CImageTile<TI>* layer, CImageTile<TI>* copy, const NRECT* rect, const CBltInfo<PD>& colour,
                     const CBltInfo<PD>& erase, CImageTile<TS>* density) {
    double radius;
    int count;
    bool pen, eraser;
    const double w = info != nullptr ? info->Size(update->size, 1.0) / 2 : 0.0;
    brush.BltParam(info, w, &radius, &count, &pen, &eraser);
    if (!pen && !eraser) return;
    const auto step = WorkStep(eraser ? erase : colour, density, brush.maskOffsetX, brush.maskOffsetY);
    if (!brush.UseDirty(pen, eraser)) {
        ForLayerRows(layer, copy, rect, step);
        return;
    }
    std::vector<NRECT> cells;
    brush.scriptDirty.GetRects(cells);
    for (const NRECT& cell : cells) ForLayerRows(layer, copy, &cell, step);
}

}  // namespace

void CMangaBrush::UpdateBlt32(const CBrushInfo* brush, const CMangaBrushUpdateInfo* info, const NRECT* rect) {
    const CMangaBrushBuffer32& b = buffer32;
    if (b.layer == nullptr || info == nullptr || rect == nullptr) return;
    const int mx = maskOffsetX, my = maskOffsetY;
    const TBltType paint = tmpEraser ? TBltType::SubAlpha : protectAlpha ? TBltType::Normal : TBltType::NormalDA;
    const auto colour = BltOf(paint, info->color);
    const auto erase = BltOf(TBltType::SubAlpha, info->color);
    switch (type) {
    case BRUSH_PEN:
    case BRUSH_DOT_LINE: ForLayerRows(b.layer, b.copy, rect, WorkStep(colour, b.density8, mx, my)); return;
    case BRUSH_ERASER:
    case BRUSH_DOT_ERASER: ForLayerRows(b.layer, b.copy, rect, WorkStep(erase, b.density8, mx, my)); return;
    case BRUSH_EDGE:
    case BRUSH_EDGE2:
        ForLayerRows(b.layer, b.copy, rect, WorkStep(colour, b.edgeA, mx, my),
                     WorkStep(BltOf(paint, info->bgColor), b.edgeB, mx, my));
        return;
    case BRUSH_AIR: ForLayerRows(b.layer, b.copy, rect, WorkStep(colour, b.density16, mx, my)); return;
    case BRUSH_WC:
    case BRUSH_BITMAP_WC:
    case BRUSH_SCATTER_WC: ForLayerRows(b.layer, b.copy, rect, WorkStep(colour, b.color64, mx, my)); return;
    case BRUSH_STAMP:
        if (brush == nullptr) return;
        ForLayerRows(b.layer, b.copy, rect,
                     CStampStep{b.copy, b.density8, brush->stampOffsetX, brush->stampOffsetY, mx, my, protectAlpha});
        return;
    case BRUSH_PATTERN: ForLayerRows(b.layer, b.copy, rect, PatternStep32(*this, brush, info)); return;
    case BRUSH_ROLLER: {
        auto roller = colour;
        roller.opacity = RollerOpacity(info);
        ForLayerRows(b.layer, b.copy, rect, WorkStep(roller, b.color32, mx, my));
        return;
    }
    case BRUSH_PROGRAM: ScriptWriteBack(*this, brush, info, b.layer, b.copy, rect, colour, erase, b.density8); return;
    default: return;
    }
}

void CMangaBrush::UpdateBlt8(const CBrushInfo* brush, const CMangaBrushUpdateInfo* info, const NRECT* rect) {
    const CMangaBrushBuffer8& b = buffer8;
    if (b.layer == nullptr || info == nullptr || rect == nullptr) return;
    const int mx = maskOffsetX, my = maskOffsetY;
    const TBltType paint = tmpEraser ? TBltType::Sub : TBltType::Color;
    const TBpp8 value(static_cast<uint8_t>(CBrushInfo::Color8(info->color)));
    const auto colour = BltOf(paint, value);
    const auto erase = BltOf(TBltType::Sub, value);
    switch (type) {
    case BRUSH_PEN:
    case BRUSH_DOT_LINE: ForLayerRows(b.layer, b.copy, rect, WorkStep(colour, b.density8, mx, my)); return;
    case BRUSH_ERASER:
    case BRUSH_DOT_ERASER: ForLayerRows(b.layer, b.copy, rect, WorkStep(erase, b.density8, mx, my)); return;
    case BRUSH_AIR: {
        // The erasing airbrush paints value 0 through its density.
        const auto air = BltOf(TBltType::Color, tmpEraser ? TBpp8(0) : value);
        ForLayerRows(b.layer, b.copy, rect, WorkStep(air, b.density16, mx, my));
        return;
    }
    case BRUSH_EDGE:
    case BRUSH_EDGE2: {
        const TBpp8 inside(static_cast<uint8_t>(CBrushInfo::Color8(info->bgColor)));
        ForLayerRows(b.layer, b.copy, rect, WorkStep(colour, b.edgeA, mx, my),
                     WorkStep(BltOf(paint, inside), b.edgeB, mx, my));
        return;
    }
    case BRUSH_PATTERN: ForLayerRows(b.layer, b.copy, rect, PatternStep8(*this)); return;
    case BRUSH_ROLLER: {
        // With the brush's opacity, as the 32-bit roller.
        auto roller = colour;
        roller.opacity = RollerOpacity(info);
        ForLayerRows(b.layer, b.copy, rect, WorkStep(roller, b.density8, mx, my));
        return;
    }
    case BRUSH_PROGRAM: ScriptWriteBack(*this, brush, info, b.layer, b.copy, rect, colour, erase, b.density8); return;
    default: return;
    }
}

void CMangaBrush::UpdateBlt64(const CBrushInfo* brush, const CMangaBrushUpdateInfo* info, const NRECT* rect) {
    const CMangaBrushBuffer64& b = buffer64;
    if (b.layer == nullptr || info == nullptr || rect == nullptr) return;
    const int mx = maskOffsetX, my = maskOffsetY;
    const TBltType paint = tmpEraser ? TBltType::SubAlpha : protectAlpha ? TBltType::Normal : TBltType::NormalDA;
    const auto colour = BltOf(paint, info->Color64());
    const auto erase = BltOf(TBltType::SubAlpha, info->Color64());
    switch (type) {
    case BRUSH_PEN:
    case BRUSH_DOT_LINE:
    case BRUSH_AIR: ForLayerRows(b.layer, b.copy, rect, WorkStep(colour, b.density16, mx, my)); return;
    case BRUSH_ERASER:
    case BRUSH_DOT_ERASER: ForLayerRows(b.layer, b.copy, rect, WorkStep(erase, b.density16, mx, my)); return;
    case BRUSH_PROGRAM: ScriptWriteBack(*this, brush, info, b.layer, b.copy, rect, colour, erase, b.density16); return;
    default: return;  // nothing else draws on 64-bit layers
    }
}

void CMangaBrush::UpdateBlt1(const CBrushInfo*, const NRECT* rect) {
    const CMangaBrushBuffer1& b = buffer1;
    if (b.layer == nullptr || rect == nullptr) return;
    const int mx = maskOffsetX, my = maskOffsetY;
    const auto colour = BltOf(tmpEraser ? TBltType::Sub : TBltType::Or, TBpp1(1));
    switch (type) {
    case BRUSH_EDGE:
    case BRUSH_EDGE2:
        ForLayerRows(b.layer, b.copy, rect, WorkStep(colour, b.edgeA, mx, my),
                     WorkStep(BltOf(TBltType::Sub, TBpp1(1)), b.edgeB, mx, my));
        return;
    case BRUSH_PATTERN: ForLayerRows(b.layer, b.copy, rect, PatternStep1(*this)); return;
    case BRUSH_ROLLER:
        ForLayerRows(b.layer, b.copy, rect, WorkStep(BltOf(TBltType::Or, TBpp1(1)), b.density8, mx, my));
        return;
    default: return;  // the other 1-bit renderers draw into the layer
    }
}

}  // namespace neet
