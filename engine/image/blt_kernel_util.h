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
inline void ClearBit(TBpp1* row, int x) { row[x >> 3].value &= static_cast<uint8_t>(~(1u << (x & 7))); }

// The rows as plain words. The vectoriser gives up on loops that access the
// pixel unions, so the loops that should vectorise read and write these.
inline uint32_t* Words(TBpp32* p) { return reinterpret_cast<uint32_t*>(p); }
inline const uint32_t* Words(const TBpp32* p) { return reinterpret_cast<const uint32_t*>(p); }
inline uint64_t* Words(TBpp64* p) { return reinterpret_cast<uint64_t*>(p); }
inline const uint64_t* Words(const TBpp64* p) { return reinterpret_cast<const uint64_t*>(p); }

// A 32-bit word with its alpha replaced.
constexpr uint32_t WithAlpha(uint32_t v, uint32_t a) { return (v & 0x00FFFFFFu) | a << 24; }
// The colour channels of c over the alpha of d.
constexpr uint32_t KeepAlpha(uint32_t d, uint32_t c) { return (d & 0xFF000000u) | (c & 0x00FFFFFFu); }

// d = (d * (256 - e) + c * e) >> 8 per colour channel, alpha kept: the cheap
// mix that the coverage kernels use onto opaque pixels (e <= 256).
inline uint32_t Mix256(uint32_t d, uint32_t c, uint32_t e) {
    using blend::Ch;
    using blend::U16;
    const blend::u16 e16 = U16(e), ie = U16(256 - e);
    const blend::u16 r = U16(U16(Ch(d, 16) * ie + Ch(c, 16) * e16) >> 8);
    const blend::u16 g = U16(U16(Ch(d, 8) * ie + Ch(c, 8) * e16) >> 8);
    const blend::u16 b = U16(U16(Ch(d, 0) * ie + Ch(c, 0) * e16) >> 8);
    return (d & 0xFF000000u) | uint32_t{r} << 16 | uint32_t{g} << 8 | b;
}

// Runs a row in blocks: a block in which no pixel needs the general path
// (slow(i) is false everywhere) goes through fast(i), a loop of selects that
// vectorises; any other block runs general(i) pixel by pixel. The "over"
// kernels use it because only partly transparent destinations need their
// division, and whole blocks of opaque or empty pixels are the common case.
template <class NeedsGeneral, class Fast, class General>
inline void RunBlocks(int count, NeedsGeneral slow, Fast fast, General general) {
    constexpr int kBlock = 64;
    for (int i0 = 0; i0 < count; i0 += kBlock) {
        const int end = count - i0 < kBlock ? count : i0 + kBlock;
        unsigned any = 0;
        for (int i = i0; i < end; ++i) any |= slow(i) ? 1u : 0u;
        if (any != 0) {
            for (int i = i0; i < end; ++i) general(i);
        } else {
            for (int i = i0; i < end; ++i) fast(i);
        }
    }
}

// How a row runs a blend mode: the path column of NEET_BLEND_MODES (blt.h).
// The row templates of each source depth choose their loop by it.
enum class TBlendPath { Vector, Skip, Hsl, Invert };

// The kernel of a blend mode (codes 5 to 23 and their DA forms 26 to 44) from
// a kernel class that has them all, for the dispatchers onto 32-bit pixels;
// null for every other code.
template <class K, class Fn>
Fn BlendModeKernel(TBltType type) {
    switch (type) {
#define NEET_CASE(mode, modeDA, ...)     \
    case TBltType::mode: return K::mode; \
    case TBltType::modeDA: return K::modeDA;
        NEET_BLEND_MODES(NEET_CASE)
#undef NEET_CASE
    default: return nullptr;
    }
}

// A per-pixel blend of 32-bit words: (destination, source, opacity) -> result.
using WordBlend = uint32_t (*)(uint32_t, uint32_t, uint32_t);
// An in-place per-pixel blend of 32-bit pixels.
using PixelBlend = void (*)(TBpp32*, const TBpp32*, uint8_t);

}  // namespace neet::kernel
