// The bucket fill: EventFillBucket, the command the bucket tool's release
// runs, and CMangaBucket, its gap-closing forms and the step that paints a
// region mask into the active layer with undo. The floods, barrier images and
// gap closing themselves are the pixel code of engine/image (bucket_fill.h,
// bucket_gap.h) and engine/document (bucket_layer.h); CMangaBucket forwards
// to them under the names the command and the wand use.
#pragma once

#include "engine/base/pixel.h"
#include "engine/base/rect.h"
#include "engine/image/image_fwd.h"

namespace neet {

class CMangaEvent;
class CMangaLayer;

class CMangaBucket {
public:
    CMangaBucket() = delete;

    // The gap-closing fill on the composite (CanvasLeak) or on the layer's own
    // pixels (LayerLeak) from the canvas point (x, y), with the tool's gap
    // size and tolerance, confined to rect when given, painted by FillLayer.
    // Strategy 1 is the only one; any other runs nothing. A start outside the
    // canvas, or a gap size below 1, paints nothing.
    static void CanvasLeak(CMangaEvent* event, int x, int y, TBpp32 color, CMangaLayer* layer, const NRECT* rect,
                           int strategy);
    static void LayerLeak(CMangaEvent* event, int x, int y, TBpp32 color, CMangaLayer* layer, const NRECT* rect,
                          int strategy);

    // The barrier image of a raster layer on a canvas-sized image, and the
    // barrier builders per depth (see bucket_layer.h and bucket_gap.h).
    static void GetLayerDensity(CMangaLayer* layer, Tile8* barrier, int x, int y, int tolerance);
    static void LayerDif32(const Tile32* src, Tile8* barrier, int x, int y, int tolerance);
    static void LayerDif8(const Tile8* src, Tile8* barrier, int x, int y, int tolerance);
    static void LayerDif1(const Tile1* src, Tile8* barrier, int x, int y);
    // The gap-closing flood of a barrier image; the event and the layer are
    // not used. The barrier is emptied before return.
    static bool Leak1(CMangaEvent* event, int x, int y, CMangaLayer* layer, const NRECT* rect, Tile8* barrier,
                      Tile8* result, int g);

    // Paints a region mask (canvas-sized, 255 inside) into the active layer,
    // which layer must be: the mask grown or shrunk by the tool's bucket
    // extend, its edge softened when the bucket anti-alias option is on, then
    // the colour laid through it and the selection in use (colour 0 erases)
    // after one undo record "Fill (Bucket)", and the layer refreshed. Every
    // raster depth is painted, 64-bit by the 32-bit rule; folders, vector and
    // text layers are not, and push no record. Slots 62 and 68.
    static void FillLayer(CMangaEvent* event, Tile8* mask, TBpp32 color, CMangaLayer* layer);
};

// The bucket tool's command at the canvas point (x, y) with the colour to
// paint (0 erases). A click on black line art does nothing unless Ctrl is
// held or the protection is off (tested before the event lock, taking none).
// Under the lock and the progress pair, both released on every way out: the
// active layer must be visible and unlocked, a click outside the selection in
// use does nothing, and inside it the flood is confined to the selection's
// tight box; vector layers are never filled. The region is found on the
// composite or on the active layer alone (64-bit layers narrowed to 32 bits,
// a layer off the canvas's origin measured where it lies), with gap closing
// when the tool's gap size is set, and painted by CMangaBucket::FillLayer.
void EventFillBucket(CMangaEvent* event, int x, int y, TBpp32 color);

}  // namespace neet
