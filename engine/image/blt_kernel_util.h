// Helpers shared by the row-kernel sources of this folder (not for other
// callers): bit access in packed 1-bit rows and the row loops that apply one
// per-pixel blend to a run.
#pragma once

#include <cstdint>

#include "engine/base/pixel.h"
#include "engine/image/blend_pixel_inline.h"
#include "engine/image/blt.h"

namespace neet::kernel {

// Pixel x of a packed 1-bit row is bit (x & 7) of byte x >> 3.
inline bool GetBit(const TBpp1* row, int x) { return (row[x >> 3].value >> (x & 7)) & 1; }
inline void SetBit(TBpp1* row, int x) { row[x >> 3].value |= static_cast<uint8_t>(1u << (x & 7)); }
inline void ClearBit(TBpp1* row, int x) {
    row[x >> 3].value &= static_cast<uint8_t>(~(1u << (x & 7)));
}

// A 32-bit word with its alpha replaced.
constexpr uint32_t WithAlpha(uint32_t v, uint32_t a) { return (v & 0x00FFFFFFu) | a << 24; }
// The colour channels of c over the alpha of d.
constexpr uint32_t KeepAlpha(uint32_t d, uint32_t c) { return (d & 0xFF000000u) | (c & 0x00FFFFFFu); }

// d = (d * (256 - e) + c * e) >> 8 per colour channel, alpha kept: the cheap
// mix that the coverage kernels use onto opaque pixels.
inline uint32_t Mix256(uint32_t d, uint32_t c, uint32_t e) {
    const uint32_t ie = 256 - e;
    const uint32_t r = (((d >> 16) & 255) * ie + ((c >> 16) & 255) * e) >> 8;
    const uint32_t g = (((d >> 8) & 255) * ie + ((c >> 8) & 255) * e) >> 8;
    const uint32_t b = ((d & 255) * ie + (c & 255) * e) >> 8;
    return (d & 0xFF000000u) | r << 16 | g << 8 | b;
}

// A per-pixel blend of 32-bit words: (destination, source, opacity) -> result.
using WordBlend = uint32_t (*)(uint32_t, uint32_t, uint32_t);
// An in-place per-pixel blend of 32-bit pixels.
using PixelBlend = void (*)(TBpp32*, const TBpp32*, uint8_t);

}  // namespace neet::kernel
