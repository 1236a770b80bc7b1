// Edit > Fill, Fill Border and Clear: the active layer painted or emptied
// with the selection as the stencil. Each returns the update-flag word 0x221
// (layer panel, navigator, document window) when it ran and 0 when refused;
// each pushes one record before it changes pixels.
#pragma once

#include <cstdint>

#include "engine/base/pixel.h"
#include "engine/base/thread.h"

namespace neet {

class CMangaEvent;

// The border bands: inside the selection, outside it, or across its edge.
enum : int { kBorderInside = 0, kBorderOutside = 1, kBorderLine = 2 };

// The selected part of the active layer (the whole layer without a
// selection) in the colour: 64 bits widened, 8 bits as ink density
// 255 − grey, 1 bit as ink whatever the colour. A layer that protects its
// alpha keeps it. Refused for a hidden or locked layer or while a mouse
// button is down; a layer of no raster depth is left alone (still 0x221).
uint32_t EventLayerFill(CMangaEvent* e, TBpp32 color);
// The same with the foreground colour as the tool state holds it.
uint32_t EventLayerFill(CMangaEvent* e);
// A band of width pixels along the selection's edge in the colour, with
// round or square corners. Refused for a hidden, locked or vector layer or an
// empty selection.
uint32_t EventLayerFillBorder(CMangaEvent* e, TBpp32 color, int type, int width, bool round, TCallbackFunc callback);
// Erases the selected part of the active layer (or empties it); with two or
// more layers marked, of every marked layer that is shown and not locked
// (then 0). 0 while a mouse button is down.
uint32_t EventLayerClear(CMangaEvent* e);
uint32_t EventLayerClear_One(CMangaEvent* e);
uint32_t EventLayerClear_Many(CMangaEvent* e);

}  // namespace neet
