#include "engine/image/tile_flip.h"

#include <algorithm>
#include <type_traits>

#include "engine/image/image.h"
#include "engine/image/image_tile.h"

namespace neet {

namespace {

template <class I>
constexpr bool kOneBit = std::is_same_v<typename I::TileType, CImage1>;

// Pixels [x, x + n) of row yy of one tile into out.
template <class I>
void ReadTileRow(const typename I::TileType* t, int x, int yy, int n, typename I::PixelType* out) {
    if constexpr (kOneBit<I>) {
        for (int k = 0; k < n; ++k) out[k] = t->PixelGet(x + k, yy);
    } else {
        std::copy_n(t->PixelAddress(x, yy), n, out);
    }
}

// Writes the run of n values to row y of the image from column x on. A tile
// still flat is left alone when every value of its part equals its colour.
template <class I>
void WriteRun(I& image, int x, int y, const typename I::PixelType* v, int n) {
    const int row = y >> kTileShift, yy = y & kTileMask;
    while (n > 0) {
        const int col = x >> kTileShift, xx = x & kTileMask;
        const int part = std::min(n, kTileEdge - xx);
        typename I::TileType* t = image.Tile(col, row);
        if (t == nullptr) {
            const auto flat = image.TileColor(col, row);
            // A tile that cannot be allocated is skipped.
            if (!std::all_of(v, v + part, [&](const auto& p) { return p == flat; })) t = image.TileAlloc(col, row);
        }
        if (t != nullptr) {
            if constexpr (kOneBit<I>) {
                for (int k = 0; k < part; ++k) t->PixelSetNC(xx + k, yy, v[k]);
            } else {
                std::copy_n(v, part, t->PixelAddress(xx, yy));
            }
        }
        x += part;
        v += part;
        n -= part;
    }
}

template <class I>
void Flip(I& image, bool mirror, TCallbackFunc progress) {
    using P = typename I::PixelType;
    const int W = image.Width(), H = image.Height();
    if (W <= 0 || H <= 0) return;
    // The old tiles are set aside whole rather than copied, and the image
    // starts again empty at its size.
    I src;
    src.Swap(image);
    if (!image.Resize(W, H)) {
        image.Swap(src);
        return;
    }
    P line[kTileEdge];
    const int rows = src.Rows();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < src.Cols(); ++c) {
            const typename I::TileType* t = src.Tile(c, r);
            const P flat = src.TileColor(c, r);
            if (t == nullptr && flat.value == 0) continue;
            const int x0 = c * kTileEdge, y0 = r * kTileEdge;
            const int n = std::min(kTileEdge, W - x0), y1 = std::min(y0 + kTileEdge, H);
            if (t == nullptr) std::fill_n(line, n, flat);
            for (int y = y0; y < y1; ++y) {
                if (t != nullptr) ReadTileRow<I>(t, 0, y - y0, n, line);
                if (mirror) {
                    // Column x0 + k lands on W - 1 - x0 - k: the reversed run
                    // starts at W - x0 - n.
                    if (t != nullptr) std::reverse(line, line + n);
                    WriteRun(image, W - x0 - n, y, line, n);
                } else {
                    WriteRun(image, x0, H - 1 - y, line, n);
                }
            }
        }
        CallbackStep(progress, r, rows);
    }
}

}  // namespace

template <class I>
void MirrorTile(I& image, TCallbackFunc progress) {
    Flip(image, true, progress);
}

template <class I>
void UpsideDownTile(I& image, TCallbackFunc progress) {
    Flip(image, false, progress);
}

#define KV_TILE_FLIPS(I)                            \
    template void MirrorTile<I>(I&, TCallbackFunc); \
    template void UpsideDownTile<I>(I&, TCallbackFunc);
KV_TILE_FLIPS(Tile1)
KV_TILE_FLIPS(Tile8)
KV_TILE_FLIPS(Tile32)
KV_TILE_FLIPS(Tile64)
#undef KV_TILE_FLIPS

}  // namespace neet
