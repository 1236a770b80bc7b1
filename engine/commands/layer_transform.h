// Applying the floating free transform of the dispatcher's view: the lifted
// pixels are resampled through the transform (rotate-zoom, four corners or
// mesh) into the active layer, or into every visible, unlocked raster member
// of the active folder, as one undo step ("Layer Transform"), and the
// transform ends. Runs on the UI thread (the Apply button) under the
// document lock; it takes no event lock.
#pragma once

#include <cstdint>

#include "engine/base/thread.h"

namespace neet {

class CMangaEvent;

// filter: 0 nearest, 1 bilinear, 2 bicubic (a 1-bit layer on its own is
// always sampled nearest). The callback only sees progress: the apply
// cannot be cancelled once it starts, so the layers never hold a part of the
// result. 0x123 after an apply; 0 when nothing was applied: no transform
// floating, no active layer, a hidden or locked layer (the transform stays
// floating), or an unchanged rotate-zoom (the layer restored, the transform
// ended, nothing recorded).
uint32_t EventLayerTransform(CMangaEvent* e, int filter, TCallbackFunc callback);

// The source level of a mean zoom m: the k in 0 … 9 with
// 2^-(k+1) < m <= 2^-k, and 0 (the full image) for m <= 2^-10.
int TransformLevel(double m);

}  // namespace neet
