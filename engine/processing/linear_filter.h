// The walk of the linear (whole-image) forms of the per-pixel colour filters.
#pragma once

#include "engine/image/blend_pixel.h"
#include "engine/image/image.h"

namespace neet {

// Gives every pixel of the image rule(pixel), a pure function of the pixel
// that keeps its alpha. Unmasked the result is stored; with a mask (read at
// the pixel's own place, 0 outside it) pixels of mask 0 stay and the others
// move toward the result by mask × alpha (PixelSet). With skipTransparent
// pixels of alpha 0 are not visited. A repeated input colour takes the result
// remembered from the last pixel instead of being converted again.
template <class Rule>
void FilterLinear(CImage32* image, const CImage8* mask, bool skipTransparent, const Rule& rule) {
    TBpp32 lastIn(0), lastOut = rule(lastIn);
    for (int y = 0; y < image->Height(); ++y) {
        TBpp32* row = image->PixelAddress(0, y);
        for (int x = 0; x < image->Width(); ++x) {
            TBpp32& p = row[x];
            if (skipTransparent && p.a == 0) continue;
            const uint8_t m = mask != nullptr ? mask->PixelGet(x, y).value : 255;
            if (m == 0) continue;
            if (!(p == lastIn)) {
                lastIn = p;
                lastOut = rule(p);
            }
            if (mask == nullptr) {
                p = lastOut;
            } else {
                PixelSet(&p, &lastOut, m);
            }
        }
    }
}

}  // namespace neet
