// Exact, lossless turns by quarter and half turns, and mirroring a rectangle
// left to right or top to bottom, in place. The rotate-canvas command turns
// every layer's tiles and every linear image it owns; the layer mirror
// commands and the mirror of a selection use the rectangle forms.
//
// A turn takes a second image of the same type as work space: on return it
// holds a copy of the image as it was before the turn (its previous content
// is lost). Tiled turns skip tiles that are empty (no pixels, flat 0), so a
// sparse layer turns in time proportional to its painted tiles; a flat tile of
// another colour comes back as allocated tiles until the owner optimises.
//
// The progress callback is told after each row (of pixels or of tiles); its
// answer is ignored, so these operations always run to the end.
//
// Instances: RotRight for CImage1, CImage8, CImage32; RotLeft and Rot180 for
// CImage8, CImage32; the tiled turns for tiled 1-, 8-, 32- and 64-bit images;
// Mirror and UpsideDown for CImage8, CImage32 and tiled 1-, 8-, 32- and 64-bit.
#pragma once

#include "engine/base/rect.h"
#include "engine/base/thread.h"

namespace neet {

// Turn right (clockwise): W x H becomes H x W, (x, y) moves to (H - 1 - y, x).
template <class I>
void RotRight(I& image, I& work, TCallbackFunc progress);
// Turn left: (x, y) moves to (y, W - 1 - x).
template <class I>
void RotLeft(I& image, I& work, TCallbackFunc progress);
// Half turn: (x, y) moves to (W - 1 - x, H - 1 - y).
template <class I>
void Rot180(I& image, I& work, TCallbackFunc progress);

template <class I>
void RotRightTile(I& image, I& work, TCallbackFunc progress);
template <class I>
void RotLeftTile(I& image, I& work, TCallbackFunc progress);
template <class I>
void Rot180Tile(I& image, I& work, TCallbackFunc progress);

// Mirrors the part of rectangle r that lies inside the image about that
// part's own centre; the rest of the image is untouched.
template <class I>
void Mirror(I* image, const NRECT* r, TCallbackFunc progress);
// Turns the part of rectangle r inside the image upside down.
template <class I>
void UpsideDown(I* image, const NRECT* r, TCallbackFunc progress);

}  // namespace neet
