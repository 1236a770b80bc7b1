// Two-colour gradients: a ramp along the line from a start to an end point
// (linear) or by distance from the start point with the end point on the rim
// (circular), mixing two colours or fading the first one in or out, limited
// and weighted by an optional 8-bit mask (the selection). The gradient tool
// paints tiled layers with DrawGradTile, one job per 128 x 128 tile on the
// thread fan-out; small previews use DrawGrad on a 32-bit linear image.
//
// CGradParam is also the geometry of the gradient maps (gradient_map.h).
#pragma once

#include <cstdint>

#include "engine/base/pixel.h"
#include "engine/base/rect.h"
#include "engine/image/image_fwd.h"

namespace neet {

struct CCallbackInfo;
class CDither;

enum TGradationType : int32_t {
    GRAD_LINEAR = 0,
    GRAD_CIRCLE = 1,
};

// Beyond the ends. A value outside these three is treated as clamp.
enum TGradationWrap : int32_t {
    GRAD_WRAP_CLAMP = 0,   // the end colours extend
    GRAD_WRAP_REPEAT = 1,  // saw-tooth
    GRAD_WRAP_MIRROR = 2,  // ping-pong
};

enum TGradationColor : int32_t {
    GRAD_COLOR_MIX = 0,       // the first colour mixed into the second
    GRAD_COLOR_FADE_OUT = 1,  // the first colour, opaque at the start, transparent at the end
    GRAD_COLOR_FADE_IN = 2,   // the first colour, transparent at the start, opaque at the end
};

struct CGradParam {
    double startX = 100.0;
    double startY = 100.0;
    double endX = 200.0;
    double endY = 150.0;
    TGradationType type = GRAD_LINEAR;
    TGradationWrap wrap = GRAD_WRAP_CLAMP;
    bool antiAlias = false;     // read by the gradient maps only
    bool protectAlpha = false;  // paint without changing the destination alpha

    // Stores the points, the shape and the wrap; the two flags stay.
    void Set(double sx, double sy, double ex, double ey, TGradationType t, TGradationWrap w) {
        startX = sx;
        startY = sy;
        endX = ex;
        endY = ey;
        type = t;
        wrap = w;
    }
};

// The ramp position 0..max of a pixel, for the linear and circular shapes and
// every wrap, as both drawing forms compute it. The circular form works in
// doubles from the exact start point, the tile form from the start point
// truncated to whole pixels (as the tile jobs do).
class CGradRamp {
public:
    // False when the start equals the end.
    bool Set(const CGradParam* param, int max, bool wholeStart);
    int Linear(int x, int y) const;
    int Circle(int x, int y) const;
    int Position(int x, int y) const { return type_ == GRAD_CIRCLE ? Circle(x, y) : Linear(x, y); }
    // The wrap applied to a raw linear position.
    int WrapLinear(int64_t p) const;

    // 16.16 steps of the linear ramp per column and per row, and its offset.
    // Held in 64 bits: a short ramp far from the origin has an offset
    // beyond 32 bits.
    int64_t colStep = 0;
    int64_t rowStep = 0;
    int64_t offset = 0;

private:
    int max_ = 255;
    TGradationType type_ = GRAD_LINEAR;
    TGradationWrap wrap_ = GRAD_WRAP_CLAMP;
    bool whole_ = false;
    double sx_ = 0, sy_ = 0;
    int64_t isx_ = 0, isy_ = 0;
    double len2_ = 0, len_ = 0;
    int64_t ilen2_ = 0;
};

// The gradient on a linear image (instance: CImage32 with a CImage8 mask).
// rect is the area to fill; the mask pixel at (x + maskX, y + maskY) limits
// and weights each pixel. True when done; false when the start equals the end
// or the progress callback cancelled.
template <class TImage, class TMask>
bool DrawGrad(TImage& image, TMask* mask, const NRECT* rect, int maskX, int maskY, const CGradParam* param,
              typename TImage::PixelType first, typename TImage::PixelType second, TGradationColor mode,
              bool (*callback)(CCallbackInfo));

// DrawGrad also paints tiled 8-, 32- and 64-bit images with a tiled 8-bit mask
// on the calling thread: the ramp stepped along each row, the area cut to the
// allocated part under protect alpha, a flat tile made only where a pixel
// changes, and points outside the mask skipped.

// The gradient dithered into a 1-bit image on the calling thread, between
// two densities (0 … 255, ink where the dither says so): the mix mode
// replaces each bit by the dither of the interpolated density; the fade
// modes only add ink. A pixel is drawn where there is no mask or the mask at
// (x + maskX, y + maskY) is 128 or more; protect alpha plays no part. A flat
// tile is made only where a bit changes. False when the start equals the end
// or the callback cancelled after a row (the rows drawn stay).
bool DrawGrad1(Tile1& image, Tile8* mask, const NRECT* rect, int maskX, int maskY, const CGradParam* param,
               uint8_t density1, uint8_t density2, TGradationColor mode, const CDither* dither,
               bool (*callback)(CCallbackInfo));

// The same on a tiled image (instances: tiled 8-, 32- and 64-bit images with a
// tiled 8-bit mask), one job per tile of the rectangle. With protect alpha
// only the image's allocated part is visited. False when the start equals the
// end or the progress callback cancelled the run.
template <class TImage, class TMask>
bool DrawGradTile(TImage& image, TMask* mask, const NRECT* rect, int maskX, int maskY, const CGradParam* param,
                  typename TImage::PixelType first, typename TImage::PixelType second, TGradationColor mode,
                  bool (*callback)(CCallbackInfo));

}  // namespace neet
