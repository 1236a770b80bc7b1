// The row pass of the brush's write-back and compositing: a layer rectangle
// walked row by row through the layer's row cache, each row restored from the
// pre-stroke copy over the rectangle's span and then changed by a list of
// steps (a work image blended through a blend code, the clone stamp, the soft
// edge mix, the pattern), then stored back. Restore and composite of a row
// happen in one pass; large rectangles run in bands of whole 128-pixel tile
// rows on the thread fan-out, worker k through row cache k of every image.
//
// The write-back of the renderers that note their dabs covers only the spans
// the brush planned (ForLayerSpans); every other pass covers the rectangle.
//
// A step is a callable step(row, y, x, w, slot): row is the layer row cache
// (element x is pixel x; for 1-bit layers bit x), y the layer row, [x, x + w)
// the span, slot the row cache the step reads its own images through.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/base/pixel.h"
#include "engine/base/rect.h"
#include "engine/brush/manga_brush.h"
#include "engine/image/blt.h"
#include "engine/image/changed_rows.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/tile_jobs.h"

namespace neet::brush_rows {

// Rectangles of at least this many pixels that reach over two or more tile
// rows are written in bands; below it the hand-over to the workers costs more
// than it saves.
inline constexpr int64_t kBandPixels = 128 * 128;

// One row of an image under a layer span, read through a row cache: the
// pixel under layer column x is row[x + dx]; columns outside [x0, x1) lie
// outside the image and read as 0.
template <class P>
struct CRowRead {
    const P* row = nullptr;
    int x0 = 0, x1 = 0, dx = 0;

    explicit operator bool() const { return row != nullptr; }
    P At(int x) const { return row != nullptr && x >= x0 && x < x1 ? row[x + dx] : P(0); }
};

// Reads the row of img that lies under layer row y, span [x, x + w), for an
// image placed at offset (dx, dy) from the layer (work images: the mask
// offset). With skipEmpty a row whose tiles are all flat in the default value
// reads as absent.
template <class TI>
CRowRead<typename TI::PixelType> ReadRow(CImageTile<TI>* img, int slot, int x, int y, int w, int dx, int dy,
                                         bool skipEmpty) {
    CRowRead<typename TI::PixelType> r;
    if (img == nullptr) return r;
    const int64_t iy = int64_t{y} + dy;
    if (iy < 0 || iy >= img->Height()) return r;
    const int64_t ix0 = std::max<int64_t>(int64_t{x} + dx, 0);
    const int64_t ix1 = std::min<int64_t>(int64_t{x} + w + dx, img->Width());
    if (ix0 >= ix1) return r;
    const int cy = static_cast<int>(iy), cx = static_cast<int>(ix0), cw = static_cast<int>(ix1 - ix0);
    if (skipEmpty && !img->IsLineColored(cx, cy, cw)) return r;
    r.row = img->CachePush(img->CacheMT(slot, cy), cx, cy, cw);
    r.x0 = cx - dx;
    r.x1 = static_cast<int>(ix1) - dx;
    r.dx = dx;
    return r;
}

// A work image blended onto the layer row through a blend code.
template <class PD, class TS>
struct CWorkStep {
    CBltInfo<PD> info;
    CImageTile<TS>* work;
    int dx, dy;

    void operator()(PD* row, int y, int x, int w, int slot) const {
        const auto s = ReadRow(work, slot, x, y, w, dx, dy, SkipableOp(info.type));
        if (s) Blt(&info, s.row, s.x0 + dx, row, s.x0, s.x1 - s.x0);
    }
};
template <class PD, class TS>
CWorkStep<PD, TS> WorkStep(const CBltInfo<PD>& info, CImageTile<TS>* work, int dx, int dy) {
    return {info, work, dx, dy};
}

// Runs the steps over the spans of `only` (layer coordinates, sized to the
// layer; null: every pixel) inside rect clipped to the layer. With a copy of
// the layer's size each span is first restored from it.
template <class TI, class... Steps>
void ForLayerSpans(CImageTile<TI>* layer, CImageTile<TI>* copy, const NRECT* rect, const CChangedRows* only,
                   const Steps&... steps) {
    using P = typename TI::PixelType;
    if (layer == nullptr || rect == nullptr) return;
    NRECT r(rect);
    r.Clip(layer->Width(), layer->Height());
    if (r.w <= 0 || r.h <= 0) return;
    if (only != nullptr && !only->Fits(layer->Width(), layer->Height())) only = nullptr;
    const bool restore = copy != nullptr && copy != layer && copy->Width() == layer->Width() &&
                         copy->Height() == layer->Height();
    CBltInfo<P> copyInfo;
    copyInfo.type = TBltType::Copy;
    // f(x, w) for each span of row y inside the rectangle.
    auto spans = [&](int y, auto&& f) {
        if (only == nullptr) {
            f(r.x, r.w);
            return;
        }
        only->ForSpans(y, [&](int a, int b) {
            a = std::max(a, r.x);
            b = std::min(b, r.x + r.w);
            if (a < b) f(a, b - a);
        });
    };
    auto rows = [&](int y0, int y1, int slot) {
        P* buffer = layer->CacheMT(slot, y0);
        for (int y = y0; y < y1; ++y) {
            spans(y, [&](int x, int w) {
                P* d = layer->CachePush(buffer, x, y, w);
                if (d == nullptr) return;
                if (restore) {
                    const P* s = copy->CachePush(copy->CacheMT(slot, y), x, y, w);
                    Blt(&copyInfo, s, x, d, x, w);
                }
                (steps(d, y, x, w, slot), ...);
                layer->CachePop(d, x, y, w);
            });
        }
    };
    int64_t area = int64_t{r.w} * r.h;
    if (only != nullptr) {
        area = 0;
        for (int y = r.y; y < r.y + r.h; ++y) spans(y, [&](int, int w) { area += w; });
    }
    const int first = r.y >> kTileShift, last = (r.y + r.h - 1) >> kTileShift;
    if (first < last && area >= kBandPixels) {
        RunTileRows(first, last, [&](int tileRow, int slot) {
            rows(std::max(r.y, tileRow << kTileShift), std::min(r.y + r.h, (tileRow + 1) << kTileShift), slot);
        });
    } else {
        rows(r.y, r.y + r.h, 0);
    }
}

// Runs the steps over every row of rect clipped to the layer. With a copy of
// the layer's size each row is first restored from it over the span.
template <class TI, class... Steps>
void ForLayerRows(CImageTile<TI>* layer, CImageTile<TI>* copy, const NRECT* rect, const Steps&... steps) {
    ForLayerSpans(layer, copy, rect, nullptr, steps...);
}

// ---- the compositing steps (bodies in brush_compositing.cpp) ----

// The clone stamp: src at (x + sx, y + sy) painted through coverage at
// (x + mx, y + my), onto the destination's alpha or, keepAlpha, keeping it.
struct CStampStep {
    Tile32* src;
    Tile8* coverage;
    int sx, sy, mx, my;
    bool keepAlpha;
    void operator()(TBpp32* row, int y, int x, int w, int slot) const;
};

// The soft-edge mix: base moved towards over by weight (read at the mask
// offset); the whole span is written.
struct CBlendStep32 {
    Tile32* over;
    Tile32* base;
    Tile8* weight;
    int mx, my;
    bool keepAlpha;
    void operator()(TBpp32* row, int y, int x, int w, int slot) const;
};
struct CBlendStep8 {
    Tile8* over;
    Tile8* base;
    Tile8* weight;
    int mx, my;
    void operator()(TBpp8* row, int y, int x, int w, int slot) const;
};

// The colour channels of a 16-bit-per-channel work image (read at the mask
// offset) narrowed onto the layer row, whose alpha stays: the finger and the
// mix on a layer whose alpha is locked.
struct CColourCopyStep {
    Tile64* work;
    int mx, my;
    void operator()(TBpp32* row, int y, int x, int w, int slot) const;
};

// What the pattern brush paints: the brush's first tip while the brush or
// selection pen (or the preview) draws, the textures otherwise. Without a tip
// there `missing` is set: nothing is painted.
struct CPatternSource {
    bool missing = false;
    const CStrokeMaterial* material = nullptr;
    const CImage32* t32 = nullptr;
    const CImage8* t8 = nullptr;
    const CImage1* t1 = nullptr;
    bool Any() const { return material != nullptr || t32 != nullptr || t8 != nullptr || t1 != nullptr; }
};

// The pattern through density (at the mask offset); colour mode k = 1 takes
// the base colour and the pattern's darkness as its alpha.
struct CPatternStep32 {
    CPatternSource source;
    Tile8* density;
    int mx, my;
    bool colourMode;
    TBpp32 base;
    bool erase, keepAlpha;
    void operator()(TBpp32* row, int y, int x, int w, int slot) const;
};
struct CPatternStep8 {
    CPatternSource source;
    Tile8* density;
    int mx, my;
    bool erase;
    void operator()(TBpp8* row, int y, int x, int w, int slot) const;
};
struct CPatternStep1 {
    CPatternSource source;
    Tile8* density;
    int mx, my;
    bool erase;
    void operator()(TBpp1* row, int y, int x, int w, int slot) const;
};

// The pattern steps of a brush at its bound depth, with its source and
// settings.
CPatternStep32 PatternStep32(const CMangaBrush& brush, const CBrushInfo* info, const CMangaBrushUpdateInfo* update);
CPatternStep8 PatternStep8(const CMangaBrush& brush, const CBrushInfo* info);
CPatternStep1 PatternStep1(const CMangaBrush& brush, const CBrushInfo* info);

}  // namespace neet::brush_rows
