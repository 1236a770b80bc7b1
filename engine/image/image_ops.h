// Row walks of the rectangle operations on linear images: clip the rectangle
// once, then hand each row of the image's own memory to a row kernel or a
// per-pixel formula. Used by the fills, filters and checkerboards of the
// linear images and by the other pixel operations that draw into them.
#pragma once

#include <cstdint>

#include "engine/image/clip.h"

namespace neet {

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

}  // namespace neet
