// The magic wand's gap-closing forms: the region a gap-closing bucket would
// fill, returned as a mask instead of painted. The canvas form examines the
// whole composite and may treat the selection as a barrier; the layer form
// works in the layer's own coordinates over its whole store. Tolerance and
// gap size come from the dispatcher's tool state (the wand's own options).
#pragma once

#include "engine/base/rect.h"
#include "engine/image/image_fwd.h"

namespace neet {

class CMangaEvent;
class CMangaLayer;

class CMangaWand {
public:
    CMangaWand() = delete;

    // Canvas pixel (x, y); mask is canvas-sized. The layer is not used. With
    // referSelection the active selection adds to the barrier. False for a
    // point outside the canvas or no gap size.
    static bool CanvasLeak(CMangaEvent* e, int x, int y, CMangaLayer* layer, Tile8* mask, bool referSelection);
    // (x, y) in the layer's own pixels; mask is sized to the layer's store;
    // rect, when given, confines the fill. False for a point outside the
    // layer, no gap size, or a layer that is not raster.
    static bool LayerLeak(CMangaEvent* e, int x, int y, CMangaLayer* layer, const NRECT* rect, Tile8* mask);
    // The layer's barrier image in its own coordinates (sized to its store).
    static void GetLayerDensity(CMangaLayer* layer, Tile8* barrier, int x, int y, int tolerance);
};

}  // namespace neet
