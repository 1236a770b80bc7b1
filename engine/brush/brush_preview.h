// The sample stroke of a brush that the brush list and the brush editor show.
#pragma once

#include <string>

#include "engine/image/image_fwd.h"

namespace neet {

class CBrushInfo;
class CStroke;

// Draws an S-shaped four-point stroke of the brush, its pressure rising and
// falling, with the real brush engine onto a private 32-bit layer of the
// image's size and lays that over a light checkerboard in image. seed makes
// the stroke's randomness (scatter, jitter): one seed always draws the same
// picture. fit limits the size to half the image height; amplitude is the
// stroke's vertical swing (0: a quarter of the height). A null brush draws
// only the checkerboard; an image smaller than 1 × 1 is left alone. Returns a
// script brush's error text after its last call, else an empty string. Any
// thread may call it: everything it changes is its own.
// The sample stroke of a w × h preview: with W = 0.95 w, m = h / 2 and a the
// amplitude (h / 4 for 0), the points (0.05 W, m), (0.4 W, m - a),
// (0.75 W, m + a / 2), (W, m) with pressures 0, 0.6, 1, 0 replace out's points.
void BrushPreviewStroke(int w, int h, int amplitude, CStroke* out);
std::string BrushPreview(const CBrushInfo* brush, CImage32* image, int seed, bool fit, int amplitude);

}  // namespace neet
