// Point samplers (area average, bilinear, bicubic, eased bilinear) and the
// whole-image stretches built on them.
//
// Positions are 16.16 fixed point: the pixel is the arithmetic shift by 16,
// and bits 8 to 15 are the fraction the samplers weigh with. Products of a
// destination position and a step are taken in 64 bits, so any image up to
// the largest document size resamples without overflow.
//
// The templates are instantiated in resample.cpp for the image pairs the
// engine resamples; other types include resample_impl.h.
#pragma once

#include <cstdint>

#include "engine/base/pixel.h"
#include "engine/base/thread.h"
#include "engine/image/image_fwd.h"

namespace neet {

// The resampling method of a stretch.
enum TStretchType : int32_t {
    StretchNearest = 0,
    StretchAreaAverage = 1,
    StretchBilinear = 2,
    StretchBicubic = 3,
};

// The easing curve of the eased bilinear sampler: 256 weights from 0 to 255,
// indexed by an 8-bit fraction. Its owner fills the table.
struct CEaseFunction {
    int32_t table[256] = {};
};

// Cubic convolution (a = -0.75) of four samples at -1, 0, 1, 2 for the point
// at t in [0, 1]. No channel of the result leaves the range of that channel
// among the four samples.
class CBicubicFloat {
public:
    static TBpp8 Get4(TBpp8 p0, TBpp8 p1, TBpp8 p2, TBpp8 p3, float t);
    static TBpp32 Get4(TBpp32 p0, TBpp32 p1, TBpp32 p2, TBpp32 p3, float t);
    static TBpp64 Get4(TBpp64 p0, TBpp64 p1, TBpp64 p2, TBpp64 p3, float t);
};

// Area average of the source footprint of destination pixel (dx, dy), where
// one destination pixel spans stepX by stepY source pixels (16.16). Alpha
// weights the colour; the part of the footprint outside the source counts as
// transparent. CoveredPixel1 reads a 1-bit source and gives the covered
// fraction as 0 to 255.
template <class S>
TBpp32 CoveredPixel32(const S* img, int stepX, int stepY, int dx, int dy);
template <class S>
TBpp64 CoveredPixel64(const S* img, int stepX, int stepY, int dx, int dy);
template <class S>
TBpp8 CoveredPixel8(const S* img, int stepX, int stepY, int dx, int dy);
template <class S>
TBpp8 CoveredPixel1(const S* img, int stepX, int stepY, int dx, int dy);

// Bilinear sample; pixels one beyond each edge read as 0, so an image fades
// out over its last half pixel. False, out 0, when the position is further out.
template <class S>
bool PixelGetAA(const S* img, int fx, int fy, typename S::PixelType& out);
// Bilinear sample with the four reads wrapped into the image (tiling textures).
template <class S>
void PixelGetAALoop(const S* img, int fx, int fy, typename S::PixelType& out);
// Bicubic 4 × 4 sample; loop wraps the reads by one period. False, out 0,
// only for a missing image.
template <class S>
bool PixelGetBC(const S* img, int fx, int fy, typename S::PixelType& out, bool loop);
// Eased bilinear of an 8-bit image: the position addresses the corner between
// four pixels, so a whole position returns the pixel up and to the left.
// ease may be null. False, out 0, only for a missing image.
bool PixelGetBL(const CImage8* img, int fx, int fy, TBpp8& out, const CEaseFunction* ease, bool loop);

using TStretchCallback = bool (*)(CCallbackInfo);

// Stretches the whole source over the whole destination, computing only the
// destination rectangle (x, y, w, h). The method is used only when the
// destination is less than twice the source in both directions; a larger
// enlargement always samples the nearest pixel. A method above 3, or a
// rectangle outside the destination, draws nothing and returns true; a
// missing image or a source without pixels draws nothing and returns false.
// The callback may be null and cannot cancel.
template <class D, class S>
bool Stretch32(D* dst, const S* src, int x, int y, int w, int h, TStretchType type, TStretchCallback callback);
template <class D, class S>
bool Stretch64(D* dst, const S* src, int x, int y, int w, int h, TStretchType type, TStretchCallback callback);
// Nearest and area average only; the other methods draw nothing.
template <class D, class S>
bool Stretch8(D* dst, const S* src, int x, int y, int w, int h, TStretchType type, TStretchCallback callback);
// A 1-bit source into an 8-bit image: a set bit is 255, the area average the
// covered fraction. Nearest and area average only.
template <class D, class S>
bool Stretch1to8(D* dst, const S* src, int x, int y, int w, int h, TStretchType type, TStretchCallback callback);
// 1-bit to 1-bit, always nearest.
template <class D, class S>
bool Stretch1(D* dst, const S* src, int x, int y, int w, int h, TStretchCallback callback);

// Tiled stretches whose area average runs one worker per destination tile.
// Every destination tile the rectangle touches is allocated first, also where
// the result is flat; the caller optimises the image afterwards. Nearest runs
// serially; bilinear and bicubic draw nothing. Results as for the stretches
// above; false too when the job list cannot be allocated or the callback
// cancels the area average (tiles not reached keep what they held).
bool Stretch8Tile(Tile8* dst, const Tile8* src, int x, int y, int w, int h, TStretchType type,
                  TStretchCallback callback);
bool Stretch32Tile(Tile32* dst, const Tile32* src, int x, int y, int w, int h, TStretchType type,
                   TStretchCallback callback);
bool Stretch64Tile(Tile64* dst, const Tile64* src, int x, int y, int w, int h, TStretchType type,
                   TStretchCallback callback);

}  // namespace neet
