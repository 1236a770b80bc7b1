// What the bucket fill and the magic wand take from the document before
// their floods: the composite read row by row as a flood reference, a
// layer's store placed on a tile image, the barrier images of a layer (in
// canvas or in the layer's own coordinates), and the wand's gap-closing
// selection of the composite.
#pragma once

#include "engine/base/pixel.h"
#include "engine/base/rect.h"
#include "engine/image/bucket_fill.h"
#include "engine/image/image_fwd.h"

namespace neet {

class CMangaEngine;
class CMangaLayer;

// The composite as a flood reference: CFillBucketFast<CMangaEngine, Tile8>
// reads CMangaEngine::CacheLine (with the flag, the selection's border is a
// colour border; without an active selection the rows cannot be read).
int BucketReaderWidth(const CMangaEngine* engine);
int BucketReaderHeight(const CMangaEngine* engine);
extern template class CFillBucketFast<CMangaEngine, Tile8>;

// Places the layer's store on dst (sized by the caller, empty) with the
// store's origin at (ox, oy) of dst: whole tiles when both are multiples of
// 128, pixel by pixel otherwise. The 32-bit form takes a 32-bit store, or a
// 64-bit one narrowed to 32 bits, and blends the layer's materials over it
// (NormalDA) where they lie on the canvas; the 8- and 1-bit forms take
// their own stores. False, dst untouched, for a layer of another kind.
bool PlaceLayerStore(CMangaLayer* layer, Tile32* dst, int ox, int oy);
bool PlaceLayerStore(CMangaLayer* layer, Tile8* dst, int ox, int oy);
bool PlaceLayerStore(CMangaLayer* layer, Tile1* dst, int ox, int oy);

// The barrier image of a raster layer for a start (x, y) in the barrier's
// coordinates: 255 where the layer's pixel breaks from the start pixel under
// the tolerance. The canvas form fills a canvas-sized barrier with the layer
// placed at its offset (read in place when aligned and without materials);
// the own form sizes the barrier to the layer's store and works in the
// layer's coordinates, so a layer larger than the canvas is examined whole.
// Folders, text and vector layers leave the barrier empty.
void GetLayerDensity(CMangaLayer* layer, Tile8* barrier, int x, int y, int tolerance);
void GetLayerDensityOwn(CMangaLayer* layer, Tile8* barrier, int x, int y, int tolerance);

// The wand's gap-closing selection of the composite: the barrier image of
// the whole canvas against the colour at (x, y) over the document's
// background, with the active selection added as a barrier when
// referSelection is set and it holds anything, then Leak1 with gap g into
// mask (canvas-sized). False for a start outside the canvas (nothing is
// composited) or when Leak1 fails.
// The bucket's gap-closing masks, which its command paints. Canvas form: a
// plain flood of the composite (over transparent) from (x, y) with a budget
// of 2048 × 2048 decides where the barrier image is computed (only the tiles
// around that flood when it completed, the whole canvas otherwise), against
// the colour at the point over the document's background; then Leak1 with
// gap g, confined to rect when given. Layer form: the barrier of the layer's
// pixels on the canvas (GetLayerDensity), then Leak1. False for a start
// outside the canvas (nothing is composited) or when Leak1 fails.
bool BucketCanvasLeak(CMangaEngine* engine, int x, int y, const NRECT* rect, int tolerance, int g, Tile8* result);
bool BucketLayerLeak(CMangaEngine* engine, CMangaLayer* layer, int x, int y, const NRECT* rect, int tolerance, int g,
                     Tile8* result);

bool WandCanvasLeak(CMangaEngine* engine, int x, int y, Tile8* mask, bool referSelection, int tolerance, int g);

}  // namespace neet
