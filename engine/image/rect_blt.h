// BltRect: the one rectangular composite of one image onto another. Layers into
// the merged image, the brush's work buffer into a layer, masks and thumbnails
// into windows, linear images into tiled layers all go through it.
//
// It clips against both images, then walks the rows through the row interface
// that linear, tiled and display images share: CacheMT hands out the row buffer
// (a linear image's own row, or a tiled image's row cache info->cacheIndex, −1
// meaning cache 0), CachePush fills it, the kernel of info->type blends the
// row, CachePop stores the destination back. A source row whose tiles are all
// flat in the default colour is skipped when the blend allows it.
//
// Workers blitting into one tiled image at once give each its own cacheIndex
// and its own info (dirty is written), write disjoint rows, and have the
// destination tiles created beforehand.
#pragma once

#include "engine/image/image_fwd.h"

namespace neet {

template <class T>
struct CBltInfo;

// Blends the source rectangle (sx, sy, w, h) into dst at (dx, dy) and extends
// info->dirty by the rows drawn, from dx to dx + w + 1 inclusive. False when
// clipping leaves nothing or when a tiled side has no row cache cacheIndex.
// src and dst are different images. Instantiated for the image pairs the engine
// uses (rect_blt.cpp); add a line there for a new pair.
template <class D, class S>
bool BltRect(CBltInfo<typename D::PixelType>* info, D* dst, int dx, int dy, S* src, int sx, int sy, int w, int h);

// BltRect of an 8-bit coverage image through an 8-bit mask read at the source
// coordinates, with the masked row kernels (BltMask), onto tiled layers of 64,
// 32, 8 or 1 bits. Rows whose source (when the code may skip it) or mask is
// empty over the span are left alone. Works through row cache 0 of each image
// only. False, nothing drawn, when the mask's size differs from the source's,
// clipping leaves nothing, or info->cacheIndex is not −1.
template <class D>
bool BltRectMask(CBltInfo<typename D::PixelType>* info, D* dst, int dx, int dy, Tile8* src, int sx, int sy, int w,
                 int h, Tile8* mask);

}  // namespace neet
