// Mirroring (left to right) and flipping (top to bottom) the active layer:
// a raster layer whole, in the selection's rectangle or only its selected
// pixels (the selection turning with them), every object of a vector layer,
// and every member of a folder.
#pragma once

#include <cstdint>

#include "engine/base/rect.h"
#include "engine/image/image_fwd.h"

namespace neet {

class CMangaEvent;

// Mirror (or flip) the active layer. Raster layers of every depth: with no
// selection in use the whole store turns about its own middle; a selection
// of any shape other than a rectangle or select-all turns only its pixels,
// and the mask with them (one undo step restores both); any other selection
// turns its tight box. Vector objects turn across the canvas centre. A
// folder turns every member, hidden and locked ones too, after one record of
// the range. Returns 0xa20 (mirror) or 0xb21 (flip) for a folder, else 0x121.
// No lock is taken.
uint32_t EventLayerMirror(CMangaEvent* event);
uint32_t EventLayerUpsideDown(CMangaEvent* event);
// Whether the layer panel offers the two: raster and vector layers, and
// folders while no selection is in use.
bool CanLayerFlip(CMangaEvent* event);

// Turns the pixels of layer under the mask over within rect (canvas
// coordinates); (ofsX, ofsY) takes canvas into layer coordinates (minus the
// layer offset). mirror: left to right, else upside down. What lies outside
// the mask stays; the turned pixels are laid over it.
void MirrorSelected64(Tile64* layer, Tile8* mask, const NRECT& rect, int ofsX, int ofsY, bool mirror);
void MirrorSelected32(Tile32* layer, Tile8* mask, const NRECT& rect, int ofsX, int ofsY, bool mirror);
void MirrorSelected8(Tile8* layer, Tile8* mask, const NRECT& rect, int ofsX, int ofsY, bool mirror);
void MirrorSelected1(Tile1* layer, Tile8* mask, const NRECT& rect, int ofsX, int ofsY, bool mirror);

}  // namespace neet
