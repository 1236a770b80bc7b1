// The write-back: at the end of every update the stroke's work images become
// layer pixels over the update rectangle. The density brushes restore the
// layer from its pre-stroke copy there and composite the whole stroke again,
// so redrawing a region any number of times gives the same pixels. Types that
// paint into the layer themselves (1-bit pen, eraser, dot line; tips and
// watercolour on 8-bit layers; the 8- and 1-bit stamp) have no step here.
//
// The blur lays a blurred copy of the pre-stroke layer over it by the
// density; the finger and the mix copy their work image, a smeared copy of
// the layer, back (no restore: the work image is the result).
//
// The rows of the renderers that note their dabs (pen, eraser, edge pens)
// cover only what the brush planned from those notes (writeOnly_; the whole
// rectangle when it is null).
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/base/numeric.h"
#include "engine/brush/kernels/brush_rows.h"
#include "engine/brush/manga_brush.h"
#include "engine/image/filter_job.h"
#include "engine/image/gauss_blur.h"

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

// The blur's write-back: the copy blurred into gauss over the parts of the
// rectangle that the last update did not blur already (each part blurred with
// a margin that holds every pixel its blur reads, so the parts join without a
// seam), then the blurred and the pre-stroke pixels mixed into the layer by
// the density. The mix runs on every update, also one over the last update's
// rectangle, whose dabs would otherwise stay missing.
template <class TI>
void BlurWriteBack(CMangaBrush& brush, const CBrushInfo* info, const CMangaBrushUpdateInfo* update, const NRECT* rect,
                   CImageTile<TI>* layer, CImageTile<TI>* copy, CImageTile<TI>* gauss, Tile8* density,
                   std::unique_ptr<CImageTile<TI>>& scratch) {
    if (info == nullptr || layer == nullptr || copy == nullptr || gauss == nullptr || copy == layer) return;
    const int w = layer->Width(), h = layer->Height();
    // Without a pre-stroke copy of the layer there is nothing to blur.
    if (copy->Width() != w || copy->Height() != h) return;
    NRECT area(rect);
    area.Clip(w, h);
    if (area.w <= 0 || area.h <= 0) return;
    // gauss is addressed like the layer.
    if ((gauss->Width() != w || gauss->Height() != h) && !gauss->Resize(w, h)) return;

    double radius;
    int margin;
    bool pen, eraser;
    brush.BltParam(info, info->Size(update->size, 1.0) / 2, &radius, &margin, &pen, &eraser);
    std::vector<NRECT> parts;
    int code;
    DifRect(&area, &brush.lastUpdate, parts, &code);
    CBltInfo<typename TI::PixelType> copyInfo;
    copyInfo.type = TBltType::Copy;
    for (const NRECT& part : parts) {
        if (part.w <= 0 || part.h <= 0) continue;
        if (!scratch || scratch->Width() != w || scratch->Height() != h) {
            if (!scratch) scratch = std::make_unique<CImageTile<TI>>();
            if (!scratch->Resize(w, h)) {
                scratch.reset();
                return;
            }
        }
        NRECT grown(part);
        grown.Extend(margin, margin);
        grown.Clip(w, h);
        scratch->Sync(*copy, &grown);
        CFilterInfo job;
        job.rect = grown;
        if (!GaussBlurBox(&job, *scratch, radius)) return;
        ForLayerRows(gauss, static_cast<CImageTile<TI>*>(nullptr), &part, WorkStep(copyInfo, scratch.get(), 0, 0));
    }
    brush.Blend(&area, layer, gauss, copy, density);
}

}  // namespace

void CMangaBrush::UpdateBlt32(const CBrushInfo* brush, const CMangaBrushUpdateInfo* info, const NRECT* rect) {
    const CMangaBrushBuffer32& b = buffer32;
    if (b.layer == nullptr || info == nullptr || rect == nullptr) return;
    const int mx = maskOffsetX, my = maskOffsetY;
    const CChangedRows* only = writeOnly_;
    const TBltType paint = tmpEraser ? TBltType::SubAlpha : protectAlpha ? TBltType::Normal : TBltType::NormalDA;
    const auto colour = BltOf(paint, info->color);
    const auto erase = BltOf(TBltType::SubAlpha, info->color);
    switch (type) {
    case BRUSH_PEN:
    case BRUSH_DOT_LINE: ForLayerSpans(b.layer, b.copy, rect, only, WorkStep(colour, b.density8, mx, my)); return;
    case BRUSH_ERASER:
    case BRUSH_DOT_ERASER: ForLayerSpans(b.layer, b.copy, rect, only, WorkStep(erase, b.density8, mx, my)); return;
    case BRUSH_EDGE:
    case BRUSH_EDGE2:
        ForLayerSpans(b.layer, b.copy, rect, only, WorkStep(colour, b.edgeA, mx, my),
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
    case BRUSH_BLUR: BlurWriteBack(*this, brush, info, rect, b.layer, b.copy, b.gauss32, b.density8, blurred32_); return;
    case BRUSH_FINGER:
    case BRUSH_MIX: {
        NRECT canvas(rect);
        canvas.Move(mx, my);
        AddDirty32(&canvas);
        // A locked layer keeps its alpha: the mix's average would give its
        // transparent pixels the alpha of their neighbours.
        if (protectAlpha)
            ForLayerRows(b.layer, static_cast<Tile32*>(nullptr), rect, CColourCopyStep{b.color64, mx, my});
        else
            ForLayerRows(b.layer, static_cast<Tile32*>(nullptr), rect,
                         WorkStep(BltOf(TBltType::Copy, TBpp32(0u)), b.color64, mx, my));
        return;
    }
    default: return;
    }
}

void CMangaBrush::UpdateBlt8(const CBrushInfo* brush, const CMangaBrushUpdateInfo* info, const NRECT* rect) {
    const CMangaBrushBuffer8& b = buffer8;
    if (b.layer == nullptr || info == nullptr || rect == nullptr) return;
    const int mx = maskOffsetX, my = maskOffsetY;
    const CChangedRows* only = writeOnly_;
    const TBltType paint = tmpEraser ? TBltType::Sub : TBltType::Color;
    const TBpp8 value(static_cast<uint8_t>(CBrushInfo::Color8(info->color)));
    const auto colour = BltOf(paint, value);
    const auto erase = BltOf(TBltType::Sub, value);
    switch (type) {
    case BRUSH_PEN:
    case BRUSH_DOT_LINE: ForLayerSpans(b.layer, b.copy, rect, only, WorkStep(colour, b.density8, mx, my)); return;
    case BRUSH_ERASER:
    case BRUSH_DOT_ERASER: ForLayerSpans(b.layer, b.copy, rect, only, WorkStep(erase, b.density8, mx, my)); return;
    case BRUSH_AIR: {
        // The erasing airbrush paints value 0 through its density.
        const auto air = BltOf(TBltType::Color, tmpEraser ? TBpp8(0) : value);
        ForLayerRows(b.layer, b.copy, rect, WorkStep(air, b.density16, mx, my));
        return;
    }
    case BRUSH_EDGE:
    case BRUSH_EDGE2: {
        const TBpp8 inside(static_cast<uint8_t>(CBrushInfo::Color8(info->bgColor)));
        ForLayerSpans(b.layer, b.copy, rect, only, WorkStep(colour, b.edgeA, mx, my),
                      WorkStep(BltOf(paint, inside), b.edgeB, mx, my));
        return;
    }
    case BRUSH_PATTERN: ForLayerRows(b.layer, b.copy, rect, PatternStep8(*this, brush)); return;
    case BRUSH_ROLLER: {
        // With the brush's opacity, as the 32-bit roller.
        auto roller = colour;
        roller.opacity = RollerOpacity(info);
        ForLayerRows(b.layer, b.copy, rect, WorkStep(roller, b.density8, mx, my));
        return;
    }
    case BRUSH_PROGRAM: ScriptWriteBack(*this, brush, info, b.layer, b.copy, rect, colour, erase, b.density8); return;
    case BRUSH_BLUR: BlurWriteBack(*this, brush, info, rect, b.layer, b.copy, b.gauss8, b.density8, blurred8_); return;
    case BRUSH_FINGER:
    case BRUSH_MIX: {
        NRECT canvas(rect);
        canvas.Move(mx, my);
        AddDirty8(&canvas);
        ForLayerRows(b.layer, static_cast<Tile8*>(nullptr), rect,
                     WorkStep(BltOf(TBltType::Copy, TBpp8(0)), b.density16, mx, my));
        return;
    }
    default: return;
    }
}

void CMangaBrush::UpdateBlt64(const CBrushInfo* brush, const CMangaBrushUpdateInfo* info, const NRECT* rect) {
    const CMangaBrushBuffer64& b = buffer64;
    if (b.layer == nullptr || info == nullptr || rect == nullptr) return;
    const int mx = maskOffsetX, my = maskOffsetY;
    const CChangedRows* only = writeOnly_;
    const TBltType paint = tmpEraser ? TBltType::SubAlpha : protectAlpha ? TBltType::Normal : TBltType::NormalDA;
    const auto colour = BltOf(paint, info->Color64());
    const auto erase = BltOf(TBltType::SubAlpha, info->Color64());
    switch (type) {
    case BRUSH_PEN:
    case BRUSH_DOT_LINE:
    case BRUSH_AIR: ForLayerSpans(b.layer, b.copy, rect, only, WorkStep(colour, b.density16, mx, my)); return;
    case BRUSH_ERASER:
    case BRUSH_DOT_ERASER: ForLayerSpans(b.layer, b.copy, rect, only, WorkStep(erase, b.density16, mx, my)); return;
    case BRUSH_PROGRAM: ScriptWriteBack(*this, brush, info, b.layer, b.copy, rect, colour, erase, b.density16); return;
    default: return;  // nothing else draws on 64-bit layers
    }
}

void CMangaBrush::UpdateBlt1(const CBrushInfo* brush, const NRECT* rect) {
    const CMangaBrushBuffer1& b = buffer1;
    if (b.layer == nullptr || rect == nullptr) return;
    const int mx = maskOffsetX, my = maskOffsetY;
    const CChangedRows* only = writeOnly_;
    const auto colour = BltOf(tmpEraser ? TBltType::Sub : TBltType::Or, TBpp1(1));
    switch (type) {
    case BRUSH_EDGE:
    case BRUSH_EDGE2:
        ForLayerSpans(b.layer, b.copy, rect, only, WorkStep(colour, b.edgeA, mx, my),
                      WorkStep(BltOf(TBltType::Sub, TBpp1(1)), b.edgeB, mx, my));
        return;
    case BRUSH_PATTERN: ForLayerRows(b.layer, b.copy, rect, PatternStep1(*this, brush)); return;
    case BRUSH_ROLLER:
        ForLayerRows(b.layer, b.copy, rect, WorkStep(BltOf(TBltType::Or, TBpp1(1)), b.density8, mx, my));
        return;
    default: return;  // the other 1-bit renderers draw into the layer
    }
}

}  // namespace neet
