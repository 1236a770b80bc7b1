// The texture fill: a repeating texture (paper, cloth, a tone image, a
// generated pattern tile) laid over a tiled layer inside a rectangle, weighted
// by the selection. The texture is placed with its centre on a chosen pixel,
// turned and enlarged around it, optionally shifted in hue, and turned into
// the target's pixel type: colour over colour on 32-bit layers, ink density
// on 8-bit layers, dithered dots on 1-bit layers.
//
// Every tile of the rectangle (widened to whole tiles) is created on the
// calling thread first, then one job per tile paints it on the thread
// fan-out; the jobs only read the texture, the mask and the dither setting,
// through their pixels and never through their row caches.
//
// Texture positions are 16.16 fixed point carried in 64 bits, so a wide
// layer at a small zoom (20,000 pixels at zoom 0.6 is 33,000 texels) keeps
// stepping evenly instead of wrapping around at 32,768 texels.
#pragma once

#include <cstdint>

#include "engine/base/rect.h"
#include "engine/image/image_fwd.h"

namespace neet {

struct CCallbackInfo;
class CDither;

// Placement and painting settings of one fill.
struct CFilterTextureInfo {
    int32_t opacity = 255;  // overall opacity, 0 to 255
    double hue = 0.0;       // hue shift in degrees of colour textures; 0 = none
    // Output scale: multiplies the texture offset, and the centre when below
    // 1 (a reduced preview draws at 1/2, 1/4 ... of the layer).
    double scale = 1.0;
    int32_t maskOffsetX = 0;  // added to a target pixel's position to find its mask pixel
    int32_t maskOffsetY = 0;
    int32_t textureOffsetX = 0;  // shift of the texture in texels, turned with it
    int32_t textureOffsetY = 0;
    double zoom = 1.0;      // enlargement: the texture steps 1 / zoom texels per pixel
    double angle = 0.0;     // rotation in radians
    bool bilinear = false;  // bilinear sampling of 32- and 8-bit textures
    bool repeat = true;     // repeat in both directions; otherwise one copy
    int32_t centerX = 0;    // the pixel that shows the texture's centre (the pivot)
    int32_t centerY = 0;
    bool protectAlpha = false;                  // 32-bit targets: move only the colour, keep each alpha
    bool bilevel = false;                       // 8-bit targets: value and opacity become 0 or 255
    bool tone = false;                          // colour textures become black, their darkness the alpha
    bool (*callback)(CCallbackInfo) = nullptr;  // progress, handed to the fan-out
};

// The fixed-point stepping of a placement for a texture of w by h texels (each
// raised to 1): texture position (U, V) of target pixel (x, y) is
// (startU + x * stepUX + y * stepUY, startV + x * stepVX + y * stepVY) plus
// the whole-texel offset (texelX, texelY). False, outputs 0, when the zoom is
// not a positive number or the angle or scale is not finite.
bool GetFillTextureVar(const CFilterTextureInfo* info, double w, double h, int* texelX, int* texelY, int64_t* startU,
                       int64_t* startV, int64_t* stepUX, int64_t* stepVX, int64_t* stepUY, int64_t* stepVY);

// Textures up to this many texels get their hue shift once per texel in a
// cache; larger ones are shifted per painted pixel.
inline constexpr int64_t kTextureHueCacheLimit = 65535;

// Makes cache a hue-shifted copy of the texture (alpha kept) when the
// settings shift the hue and the texture is small enough; true when it did.
bool CreateFilterTextureCache(Tile32* cache, const Tile32* texture, const CFilterTextureInfo* info);
// Whether a fill of this texture shifts the hue per pixel (no cache).
bool IsFillTextureSlow(const Tile32* texture, const CFilterTextureInfo* info);

// Lays the texture over the targets (callers give exactly one; each given one
// is painted) inside rect (target pixels), each tile the rectangle touches
// wholly. mask (the selection, may be null) weights each pixel by its value at
// the pixel's position plus the settings' mask offset; 0 or outside leaves the
// pixel. The two doubles are the callers' texture size; the texture's own size
// is used. False when an argument is missing, the settings cannot place the
// texture (GetFillTextureVar) or the progress callback cancelled.
bool FilterTexture32(Tile32* target32, Tile8* target8, Tile1* target1, const NRECT* rect, const Tile8* mask,
                     const Tile32* texture, double textureWidth, double textureHeight, const CFilterTextureInfo* info,
                     const CDither* dither);
bool FilterTexture8(Tile32* target32, Tile8* target8, Tile1* target1, const NRECT* rect, const Tile8* mask,
                    const Tile8* texture, double textureWidth, double textureHeight, const CFilterTextureInfo* info,
                    const CDither* dither);
bool FilterTexture1(Tile32* target32, Tile8* target8, Tile1* target1, const NRECT* rect, const Tile8* mask,
                    const Tile1* texture, double textureWidth, double textureHeight, const CFilterTextureInfo* info,
                    const CDither* dither);

// The per-tile work of the fills, one record per target tile. TTexture is the
// texture's tiled image type.
template <class TTexture>
class CFilterTextureThread {
public:
    struct Param {
        int64_t stepUX, stepVX;  // 16.16 per target pixel to the right
        int64_t startU, startV;  // 16.16 at target pixel (0, 0)
        int64_t stepUY, stepVY;  // 16.16 per target row
        int32_t texelX, texelY;  // whole-texel offset
        CImage32* tile32;        // the target tile (one of the three)
        CImage8* tile8;
        CImage1* tile1;
        const Tile8* mask;
        int32_t textureWidth, textureHeight;  // each at least 1
        int32_t tileX, tileY;                 // the tile's first pixel
        int32_t width, height;                // pixels of the tile inside the target image (1 to 128)
        const CDither* dither;
        const CFilterTextureInfo* info;
        const TTexture* texture;  // for colour textures the hue-shifted cache when one was made
        bool hueEachPixel;        // colour textures: shift each sampled texel's hue
    };

    // Paints the record's tile.
    static void Func(const Param& p);
};

using CFilterTexture32Thread = CFilterTextureThread<Tile32>;
using CFilterTexture8Thread = CFilterTextureThread<Tile8>;
using CFilterTexture1Thread = CFilterTextureThread<Tile1>;

extern template class CFilterTextureThread<Tile32>;
extern template class CFilterTextureThread<Tile8>;
extern template class CFilterTextureThread<Tile1>;

}  // namespace neet
