// The texture fill command: a repeating texture (32, 8 or 1 bits) laid over
// the active layer inside the selection as one undo step, "Fill (Texture)".
#pragma once

#include "engine/image/image_fwd.h"

namespace neet {

class CMangaEvent;
struct CFilterTextureInfo;

// Fills the active 32-, 8- or 1-bit layer with each texture given, in the
// order 32, 8, 1, placed by info, whose mask offset becomes the layer's
// offset first (whatever happens next). The area is the selection's
// allocated tiles with the selection as the mask (a select-all of flat tiles
// counts), or the whole canvas without a mask when no tile is set; it is
// moved into layer coordinates. Nothing while the event lock is held, on a
// hidden or locked layer, or on a 64-bit, folder, vector or text layer.
// Without any texture the record is still pushed and the layer told.
void EventFillTexture(CMangaEvent* event, Tile32* texture32, Tile8* texture8, Tile1* texture1,
                      CFilterTextureInfo* info);

}  // namespace neet
