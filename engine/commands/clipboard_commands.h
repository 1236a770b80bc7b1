// Copy, copy merged, cut and paste of pixels through the system clipboard
// (engine/image/clipboard.h), also with other programs. The last copy's
// position, document and resolution are kept in the system settings, shared
// by every open document: a paste into the document the copy came from lands
// where the copy was taken, into any other at (0, 0).
//
// A selection is in use when any tile of its mask holds a non-zero value
// (flat tiles too); then copy, copy merged and cut take the tight box of the
// selected pixels, cropped so that only the selected pixels remain
// (transparent or empty elsewhere, soft edges kept). Vector layers are the
// object panel's business and 64-bit layers have no clipboard form: nothing
// goes to the clipboard from either. User-interface thread, under the
// document lock; none of them looks at the event lock.
#pragma once

#include <cstdint>

#include "platform/win/handles.h"

namespace neet {

class CMangaEvent;

// The active layer to the clipboard: a text layer's rendered image whole at
// (0, 0); a folder's composite; a 32-, 8- or 1-bit layer's pixels. Without a
// selection the copy position is (0, 0), and a layer moved left or up past
// the canvas gives its pixels without the empty margin before them. The
// copy's document and resolution are recorded in every case.
void EventCopy(CMangaEvent* event);
// The composite of the whole document (or of the selection) on transparency.
void EventCopyCombined(CMangaEvent* event);
// Copies as EventCopy with the selection, then removes the selected pixels
// from the layer (alpha or value lowered by the selection's value) under one
// undo record "Cut". The clipboard is set first: when that fails nothing is
// removed or recorded and the result is 0. Without a selection in use: 0.
// Otherwise 0x121 for a raster layer (64-bit too, which keeps its pixels),
// else 0. The copy resolution stays that of the last copy.
uint32_t EventCut(CMangaEvent* event);
// The clipboard's bitmap as a new layer (1, 8 or 32 bits by the bitmap's
// depth; on a vector layer an image object) at the copy position. A 32-bit
// bitmap from another program asks owner's user whether to keep its opacity;
// unless the answer is Yes it is made opaque. 0x9A0 after a paste, 0 when the
// clipboard holds no readable bitmap.
uint32_t EventPaste(CMangaEvent* event, win::HWND owner);

}  // namespace neet
