// Hue, saturation and lightness of 32-bit layers, one filter per colour
// model: the standard model (HLS hue and saturation with a linear lightness
// blend toward black or white), integer HSV, HLS and HCL. Each shifts the hue
// by an angle and scales the other two components.
//
// The hue shift is meant to lie from 0 to 360 degrees (the dialog passes 0 to
// 359): a shifted hue at or above a full turn has one turn taken off, no
// more, and nothing is added to a negative one.
//
// The tiled forms run one job per tile on the filter job's driver; fully
// transparent pixels keep all four channels and alpha never changes. They
// return false when the progress callback cancelled (the tiles of the
// finished batches are filtered).
#pragma once

#include "engine/image/filter_job.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"

namespace neet {

// Hue in degrees, saturation and value factors (1 changes nothing).
bool FilterHSV(const CFilterInfo* info, Tile32* image, double hue, double saturation, double value);
// Hue in degrees, lightness and saturation factors.
bool FilterHLS(const CFilterInfo* info, Tile32* image, double hue, double lightness, double saturation);
// Hue in degrees, lightness 0 (black) to 2 (white) with 1 no change, saturation factor.
bool FilterHLS2(const CFilterInfo* info, Tile32* image, double hue, double lightness, double saturation);
// Hue in degrees, chroma and luma factors.
bool FilterHCL(const CFilterInfo* info, Tile32* image, double hue, double chroma, double luma);

// Linear forms. Unmasked every pixel is converted, alpha 0 too, and stored.
// Masked (mask read at the pixel's own place, 0 outside it) pixels of mask 0
// stay and the others move toward the result by mask × alpha (PixelSet).
void FilterHSV(CImage32* image, double hue, double saturation, double value);
void FilterHSV(CImage32* image, const CImage8* mask, double hue, double saturation, double value);
void FilterHLS(CImage32* image, double hue, double lightness, double saturation);
void FilterHLS(CImage32* image, const CImage8* mask, double hue, double lightness, double saturation);

}  // namespace neet
