// What the slice routine (compositor.cpp) and the drivers
// (compositor_drivers.cpp) share: the blend record of a composite and the
// source rules of the layer kinds the 32-bit blits cannot take directly.
#pragma once

#include "engine/base/pixel.h"
#include "engine/document/compositor.h"
#include "engine/image/blt.h"

namespace neet {

// A record of the compositor: the operation, opacity (0 … 255) and paint
// colour, key colour 0, parameter 1, the worker slot as row cache.
CBltInfo<TBpp32> CompositeRecord(TBltType type, int opacity, TBpp32 color, int slot);

// A 64-bit store blended into a 32-bit image (linear or tiled) at (dx, dy)
// with any operation.
template <class D>
void BltRect64(CBltInfo<TBpp32>* info, D* dst, int dx, int dy, Tile64* src);

// Every visible object of a vector layer into scratch, whose pixel (0, 0)
// shows canvas pixel (−xOrigin, −yOrigin).
void RenderVectorLayer(CMangaLayer& layer, CImage32* scratch, int xOrigin, int yOrigin, const CRasterizeOption& option,
                       int slot);

}  // namespace neet
