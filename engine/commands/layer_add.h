// Adding layers and changing a layer's depth: the commands of the Layer menu
// and the layer panel, and the step that turns an image (a paste, an added
// file) into a new layer or, on a vector layer, into an image object. Each
// pushes one undo record and marks the document edited; the caller refreshes
// the view and the panel. User-interface thread, under the document lock.
#pragma once

#include <string>

#include "engine/image/image_fwd.h"

namespace neet {

class CMangaEvent;

// The kinds of new layer the panel offers; the values are the panel's.
enum TLayerAddType : int {
    LayerAddFolder = 0,
    LayerAdd1Bpp = 1,
    LayerAdd8Bpp = 2,
    LayerAdd32Bpp = 3,
    LayerAdd64Bpp = 4,
    LayerAddVector = 5,
    LayerAddText = 6,
    LayerAdd3D = 7,  // a vector layer holding one 3D object: a stage and a box
    LayerAddMask = 8,
    LayerAddStencil = 9,
};

// The active layer converted in place to 1, 8, 32 or 64 bits, after an undo
// record of the whole layer ("Layer (to 8bpp)" …). A layer of the target
// depth, or a kind the engine refuses, is left as it is, yet the record is
// pushed and the document marked edited all the same. With grey, a 1-bit
// layer's ink becomes its colour's darkness (and the colour opaque black).
// Nothing at all without an active layer.
void EventLayerConvert1(CMangaEvent* event);
void EventLayerConvert8(CMangaEvent* event, bool grey);
void EventLayerConvert32(CMangaEvent* event);
void EventLayerConvert64(CMangaEvent* event);

// A new empty layer of the kind, placed by the engine (above the active
// layer, or into the active open folder), joining the clipping group, mask or
// stencil of the layer above as the engine decides; it becomes the active and
// only selected layer under one "Layer Add (…)" record. A kind outside the
// table, or a full layer table, adds nothing and pushes nothing.
void EventLayerAdd(CMangaEvent* event, TLayerAddType kind);

// The image (exactly one of the three given) at (x, y) of the canvas, under
// label: on a vector layer a new image object "Paste" at the document's
// resolution; otherwise a new raster layer of the image's depth whose store
// grows to hold the image where it lies. Nothing without an active layer.
// Returns 0.
int EventLayerAdd(CMangaEvent* event, const CImage32* image32, const CImage8* image8, const CImage1* image1, int x,
                  int y, const std::string& label);
// The same at the copy position: where the last copy was taken when it came
// from this document, else (0, 0).
int EventLayerAdd(CMangaEvent* event, const CImage32* image, const std::string& label);
int EventLayerAdd(CMangaEvent* event, const CImage8* image, const std::string& label);
int EventLayerAdd(CMangaEvent* event, const CImage1* image, const std::string& label);

}  // namespace neet
