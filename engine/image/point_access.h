// Single-pixel reads and writes that take linear, display and tiled images
// alike, for the per-point algorithms (lines, the polygon gather, samplers and
// stretches). Coordinates are 64-bit so that callers may pass positions far
// outside an image; those read 0 and are not written.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "engine/base/pixel.h"
#include "engine/image/image_fwd.h"

namespace neet {

// A tiled image (CImageTile of any depth).
template <class T>
concept TiledImage = requires(T& t) {
    t.TileAllocNC(0, 0);
};

template <class T>
inline int ImageWidth(const T* img) {
    return img->Width();
}
template <class T>
inline int ImageHeight(const T* img) {
    return img->Height();
}

template <class T>
inline bool PointInside(const T* img, int64_t x, int64_t y) {
    return static_cast<uint64_t>(x) < static_cast<uint64_t>(img->Width()) &&
           static_cast<uint64_t>(y) < static_cast<uint64_t>(img->Height());
}

// The tile that a point write lands in, allocated (filled with its flat
// colour) when needed. A flat tile of exactly the colour being written stays
// flat and the point is skipped (null), so that lines and fills in a layer's
// own colour cost no memory; null too when the allocation fails.
template <TiledImage T>
inline typename T::TileType* TileForWrite(T* img, int x, int y, typename T::PixelType colour) {
    const int col = x >> kTileShift;
    const int row = y >> kTileShift;
    if (auto* tile = img->Tile(col, row)) return tile;
    if (img->TileColor(col, row) == colour) return nullptr;
    return img->TileAllocNC(col, row);
}

// Paints a pixel onto destination alpha (the image's own PixelSetDA); points
// outside the image are skipped.
template <class T>
inline void PointSetDA(T* img, int64_t x, int64_t y, typename T::PixelType colour, unsigned char opacity) {
    if (!PointInside(img, x, y)) return;
    const int ix = static_cast<int>(x);
    const int iy = static_cast<int>(y);
    if constexpr (TiledImage<T>) {
        if (auto* tile = TileForWrite(img, ix, iy, colour)) {
            tile->PixelSetDA(ix & kTileMask, iy & kTileMask, colour, opacity);
        }
    } else {
        img->PixelSetDA(ix, iy, colour, opacity);
    }
}

// Stores a pixel; points outside the image are skipped.
template <class T>
inline void PointSet(T* img, int64_t x, int64_t y, typename T::PixelType value) {
    if (!PointInside(img, x, y)) return;
    const int ix = static_cast<int>(x);
    const int iy = static_cast<int>(y);
    if constexpr (TiledImage<T>) {
        if (auto* tile = TileForWrite(img, ix, iy, value)) tile->PixelSet(ix & kTileMask, iy & kTileMask, value);
    } else {
        img->PixelSet(ix, iy, value);
    }
}

// A pixel's value: a tile's pixel or its flat colour; 0 outside the image.
template <class T>
inline typename T::PixelType PointGet(const T* img, int64_t x, int64_t y) {
    using P = typename T::PixelType;
    if (!PointInside(img, x, y)) return P(0);
    return img->PixelGet(static_cast<int>(x), static_cast<int>(y));
}

// Calls fn(x, pixel) for x from x0 to x1 of row y, pixels outside the image
// reading 0. Reads whole runs per tile (or per row of a linear image) instead
// of looking every pixel up on its own, which the area average depends on.
template <class T, class Fn>
[[gnu::always_inline]] inline void ForEachInRow(const T* img, int64_t y, int64_t x0, int64_t x1, Fn fn) {
    using P = typename T::PixelType;
    const int64_t w = img->Width();
    if constexpr (std::is_same_v<P, TBpp1>) {
        for (int64_t x = x0; x <= x1; ++x) fn(x, PointGet(img, x, y));  // packed bits: no run access
    } else {
        if (static_cast<uint64_t>(y) >= static_cast<uint64_t>(img->Height())) {
            for (int64_t x = x0; x <= x1; ++x) fn(x, P(0));
            return;
        }
        int64_t x = x0;
        for (; x <= x1 && x < 0; ++x) fn(x, P(0));
        const int64_t inEnd = std::min(x1, w - 1);
        while (x <= inEnd) {
            if constexpr (TiledImage<T>) {
                const int col = static_cast<int>(x >> kTileShift);
                const int row = static_cast<int>(y >> kTileShift);
                const int64_t segEnd = std::min(inEnd, int64_t{col + 1} * kTileEdge - 1);
                if (const auto* tile = img->Tile(col, row)) {
                    const P* p = tile->PixelAddress(static_cast<int>(x & kTileMask), static_cast<int>(y & kTileMask));
                    for (; x <= segEnd; ++x, ++p) fn(x, *p);
                } else {
                    const P c = img->TileColor(col, row);
                    for (; x <= segEnd; ++x) fn(x, c);
                }
            } else {
                const P* p = img->PixelAddress(static_cast<int>(x), static_cast<int>(y));
                for (; x <= inEnd; ++x, ++p) fn(x, *p);
            }
        }
        for (; x <= x1; ++x) fn(x, P(0));
    }
}

// Reads pixels inside a tiled image (the caller keeps x and y inside),
// holding on to the tile of the last read: samplers whose reads follow a
// row or a short line mostly stay in one tile, and skip the lookup and the
// range checks of PixelGet.
template <TiledImage T>
class CTileReader {
public:
    using P = typename T::PixelType;
    // Null makes a reader to be replaced before use.
    explicit CTileReader(const T* image) : image_(image) {}

    P Get(int x, int y) {
        const int col = x >> kTileShift, row = y >> kTileShift;
        if (col != col_ || row != row_) Load(col, row);
        if (base_ == nullptr) return flat_;
        return reinterpret_cast<const P*>(base_ + (y & kTileMask) * stride_)[x & kTileMask];
    }

private:
    // Out of line, so that Get stays small enough to inline into a sampler.
    [[gnu::noinline]] void Load(int col, int row) {
        col_ = col;
        row_ = row;
        const auto* tile = image_->Tile(col, row);
        base_ = tile != nullptr ? reinterpret_cast<const uint8_t*>(tile->PixelAddress(0, 0)) : nullptr;
        stride_ = tile != nullptr ? tile->Stride() : 0;
        flat_ = image_->TileColor(col, row);
    }

    const T* image_;
    int col_ = -1, row_ = -1;
    const uint8_t* base_ = nullptr;
    int stride_ = 0;
    P flat_{};
};

}  // namespace neet
