// The gap-closing bucket fill's pixel stages: the barrier images of a
// layer's pixels and Leak1, which bridges the openings of hand-drawn line art
// up to 2g pixels wide, fills the region the bridged lines enclose up to the
// real lines, and fills the bridged openings themselves without running out
// of them. The bucket and the wand build their barrier images (from the
// composite or from a layer) and hand them here.
#pragma once

#include "engine/base/pixel.h"
#include "engine/base/rect.h"
#include "engine/image/image_fwd.h"

namespace neet {

// Barrier images: barrier (sized by the caller) becomes 255 where the source
// breaks from its value s at (x, y) (0 when outside), 0 elsewhere. Tile (i, j)
// of the source lands on tile (i, j) of the barrier; a flat source tile gives
// a flat barrier tile, and positions beyond the source read its empty value.
// 32-bit: BucketPixelBreak under the tolerance; 8-bit: |a − s| > tolerance;
// 1-bit: the bits differ.
void LayerDif32(const Tile32* src, Tile8* barrier, int x, int y, int tolerance);
void LayerDif8(const Tile8* src, Tile8* barrier, int x, int y, int tolerance);
void LayerDif1(const Tile1* src, Tile8* barrier, int x, int y);

// The gap-closing flood of barrier (0 passable, non-zero a line) from (x, y)
// into result with gap size g, confined to rect when given. False for g
// below 1 or a start outside the barrier. The barrier is emptied before
// return whatever the outcome. The morphology fans out over NRun; nothing
// can be cancelled. Stage times go to slots 62–67 of MangaBench.
bool Leak1(int x, int y, const NRECT* rect, Tile8* barrier, Tile8* result, int g);

// Readies a fill mask for painting: e > 0 dilates it by e, e < 0 erodes it
// by −e with the image border eroding too (a region on the edge loses a
// strip there), then with aa its edges are softened (FilterAA over its
// allocated rectangle). The bucket's painting step and the wand run this
// before the mask is painted or selected. Timed in slot 62.
void ExpandFillMask(Tile8* mask, int e, bool aa);

}  // namespace neet
