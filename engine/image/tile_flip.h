// Mirroring and flipping a whole tiled image in place, for the canvas mirror
// and flip of every layer and selection of a document.
//
// Only tiles that hold something are visited: a tile flat in 0 is skipped,
// and a target tile is allocated only when a pixel differs from its flat
// colour, so an empty layer stays without tiles. A flat source tile of
// another value comes back as allocated tiles; the caller optimises when it
// wants flat tiles back.
//
// The progress callback is told after each tile row; its answer is ignored.
//
// Instances: the tiled 1-, 8-, 32- and 64-bit images.
#pragma once

#include "engine/base/thread.h"

namespace neet {

// Left to right: pixel (x, y) moves to (W - 1 - x, y).
template <class I>
void MirrorTile(I& image, TCallbackFunc progress);
// Upside down: pixel (x, y) moves to (x, H - 1 - y).
template <class I>
void UpsideDownTile(I& image, TCallbackFunc progress);

}  // namespace neet
