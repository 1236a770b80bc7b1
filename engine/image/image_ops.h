// Row walks of the rectangle operations on linear images: clip the rectangle
// once, then hand each row of the image's own memory to a row kernel or a
// per-pixel formula. Used by the fills, filters and checkerboards of the
// linear images and by the other pixel operations that draw into them.
#pragma once

#include <cstdint>

#include "engine/base/pixel.h"
#include "engine/image/clip.h"

namespace neet {

template <class T>
struct CBltInfo;

// Clips (x, y, w, h) to the image and calls fn(row, x0, count, y) for each
// row, row being the address of pixel 0 of that row (null rows are passed on;
// the row kernels skip them). False when nothing is left after clipping.
template <class Img, class Fn>
bool ForEachRow(Img& img, int x, int y, int w, int h, Fn&& fn) {
    TClipFillInfo c{x, y, w, h};
    if (!ClipFillInfo(img.ClipSize(), &c)) return false;
    for (int j = c.y; j < c.y + c.h; ++j) fn(img.PixelAddress(0, j), c.x, c.w, j);
    return true;
}

// The same, calling fn(pixel&, x, y) for each pixel of the clipped rectangle.
template <class Img, class Fn>
bool ForEachPixel(Img& img, int x, int y, int w, int h, Fn&& fn) {
    return ForEachRow(img, x, y, w, h, [&](auto* row, int x0, int count, int j) {
        if (!row) return;
        for (int i = x0; i < x0 + count; ++i) fn(row[i], i, j);
    });
}

// Of the dw destination pixels from column trunc(dx) that ClipBltStrInfo
// leaves, how many a stretched row may draw, pixel i sampling the 16.16
// position start + i * step. Rounding the clipped width up to whole pixels
// serves a last pixel the rectangle covers in part, but a width that comes
// out a hair above a whole number (1 + 2^-52 after clipping) gains a pixel
// wholly past the destination rectangle, whose sample lies past the source
// rectangle or even past the row. So the count stops before dstEnd (the
// destination rectangle's right edge as the caller gave it) and before the
// first sample at or past srcEnd (the source row's width in 16.16).
int StretchCount(const TClipBltStrInfo& clip, double dstEnd, int64_t start, int64_t step, int64_t srcEnd);

// One stretched row through the row kernel BltStr: count destination pixels
// from dstX, pixel i reading srow (addressed by the source's own x) at the
// 16.16 position start + i * step. The kernel's positions are 32-bit, so a row
// whose positions go beyond that (sources wider than 32767 pixels, huge steps)
// is handed over in pieces, each with its source pointer advanced (for 1-bit
// rows, eight pixels to a byte, by whole bytes). 8- and 1-bit rows are
// coverage painted in the record's colour.
void BltStrRow(const CBltInfo<TBpp32>* info, const TBpp32* srow, TBpp32* drow, int dstX, int count, int64_t start,
               int64_t step, int width);
void BltStrRow(const CBltInfo<TBpp32>* info, const TBpp8* srow, TBpp32* drow, int dstX, int count, int64_t start,
               int64_t step, int width);
void BltStrRow(const CBltInfo<TBpp32>* info, const TBpp1* srow, TBpp32* drow, int dstX, int count, int64_t start,
               int64_t step, int width);

}  // namespace neet
