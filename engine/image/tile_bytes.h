// The raw bytes of one tile of a tiled image, as the tile streams and the
// undo snapshots compress them: 128 rows of 128 pixels back to back, the
// pixels as they lie in memory (16 bytes a row at 1 bit, pixel x at bit x mod
// 8), and the room a compressor may need for them.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/image/image_fwd.h"

namespace neet {

static_assert(std::endian::native == std::endian::little, "raw tile bytes are little-endian");

// The 32-bit little-endian numbers of those streams, and their padding to a
// multiple of 4 bytes.
inline uint32_t LoadLE32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void StoreLE32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
inline constexpr uint64_t Align4(uint64_t n) { return (n + 3) & ~uint64_t{3}; }

template <class TImage>
struct CTileBytes {
    using T = typename TImage::TileType;
    using P = typename TImage::PixelType;
    static constexpr bool kOneBit = TImage::kOneBit;
    // Bytes of a row of w pixels, and of a square block of t pixels.
    static constexpr uint64_t RowBytes(uint64_t w) { return kOneBit ? (w + 7) / 8 : w * sizeof(P); }
    static constexpr uint64_t BlockBytes(uint64_t t) { return RowBytes(t) * t; }
    static constexpr uint64_t kRaw = BlockBytes(kTileEdge);
    // Compression output room: twice the raw tile, which holds snappy's and
    // zlib's worst case.
    static constexpr uint64_t kPacked = 2 * kRaw;
    static_assert(kPacked >= 32 + kRaw + kRaw / 6, "snappy's bound");
    // Tiles one job of a parallel coder takes: about 256 KiB of raw tiles, so
    // that a job is worth handing to a thread also for small tiles.
    static constexpr size_t kTilesPerJob = std::max<uint64_t>(1, (uint64_t{256} << 10) / kRaw);

    static uint8_t* Pixels(T* tile) { return reinterpret_cast<uint8_t*>(tile->PixelAddress(0, 0)); }
    static const uint8_t* Pixels(const T* tile) { return reinterpret_cast<const uint8_t*>(tile->PixelAddress(0, 0)); }
    // Raw bytes of a flat tile of value v (a 1-bit value of 1 sets every bit).
    static void FillFlat(uint8_t* raw, P v) {
        if constexpr (kOneBit) {
            std::memset(raw, (v.value & 1) ? 0xFF : 0x00, kRaw);
        } else {
            P* p = reinterpret_cast<P*>(raw);
            std::fill(p, p + kRaw / sizeof(P), v);
        }
    }
};

}  // namespace neet
