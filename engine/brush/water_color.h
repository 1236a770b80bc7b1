// The paint a watercolour brush carries: it starts as a mix of the brush colour
// and the canvas under the first dab, picks up the canvas colours it passes
// over and is slowly refilled with the brush colour. Each brush holds one by
// value; the engine resets it at the first dab of every stroke.
//
// On 8-bit layers the same record holds an ink density instead of a colour:
// R is the current density and the red byte of paint the brush's density.
#pragma once

#include "engine/base/pixel.h"

namespace neet {

class CWaterColor {
public:
    double R = 0.0;  // current red, 0..255 as a real; the ink density on 8-bit layers
    double G = 0.0;
    double B = 0.0;
    TBpp32 paint{0u};  // the brush colour; on 8-bit layers its red byte is the brush's density

    // Starts from the brush colour moved towards the canvas average by
    // c times the average's alpha (c = 1 - refill / 100).
    void Initialize32(TBpp32 average, TBpp32 colour, double c);
    // The 8-bit start: the average density sits in bits 16..23 of average;
    // the brush's density is 255 minus the weighted grey of the colour.
    void Initialize8(TBpp32 average, TBpp32 colour, double c);
    // One dab's pick-up and refill from four canvas samples: the paint moves
    // towards their alpha-weighted mean by mix times their mean coverage, then
    // towards the brush colour by refill. A transparent canvas picks up nothing.
    void Mix32(const TBpp32 (&samples)[4], double mix, double refill);
    // The same for densities held in bits 16..23 of each sample.
    void Mix8(const TBpp32 (&samples)[4], double mix, double refill);

    // The opaque colour of the paint, each channel truncated (254.9 gives 254).
    TBpp32 Color32() const;
    // The paint density, truncated.
    int Color8() const;
};

}  // namespace neet
