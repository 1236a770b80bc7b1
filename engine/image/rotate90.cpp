/*
 * Turns images by quarter and half turns and mirrors rectangles inside them, for both linear and
 * tiled images. A turn first copies the image into the caller's work image. It then resizes the
 * image to the turned size and fills each pixel from the place Target maps it to. If the resize
 * fails, the old pixels are put back from the copy. Tiled turns skip tiles that are flat and
 * empty, and they write through TileWriter, which allocates a tile only where a value differs from
 * that tile's flat colour. Mirrors clip the rectangle to the image and work in place, either
 * reversing rows or swapping pairs of rows.
 */
#include "engine/image/rotate90.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/image/clip.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"

namespace neet {

namespace {

enum class Turn { Right, Left, Half };

// Where pixel (x, y) of a W x H image lands.
inline void Target(Turn turn, int W, int H, int x, int y, int* tx, int* ty) {
    // Example, a right turn of a 3 x 2 image: (0, 0) lands at (2 - 1 - 0, 0) = (1, 0), the top
    // right of the 2 x 3 result, so the left column becomes the top row.
    switch (turn) {
    case Turn::Right:
        *tx = H - 1 - y;
        *ty = x;
        break;
    case Turn::Left:
        *tx = y;
        *ty = W - 1 - x;
        break;
    case Turn::Half:
        *tx = W - 1 - x;
        *ty = H - 1 - y;
        break;
    }
}

// ---------------------------------------------------------------------------
// Linear images

template <class I>
void TurnLinear(I& image, I& work, Turn turn, TCallbackFunc progress) {
    using P = typename I::PixelType;
    // Image and work must be distinct objects; if they are the same, nothing happens and the image
    // is unchanged.
    if (&image == &work) return;
    const int W = image.Width(), H = image.Height();
    // The copy must match W x H, because the loops below index it with those sizes; otherwise the
    // image is left as it was.
    if (!work.Copy(image) || work.Width() != W || work.Height() != H) return;
    // Quarter turns swap width and height; a half turn keeps both.
    const int nw = turn == Turn::Half ? W : H;
    const int nh = turn == Turn::Half ? H : W;
    if (!image.Resize(nw, nh)) {
        // Put the old pixels back rather than leave a 1 x 1 image behind.
        image.Copy(work);
        return;
    }
    // 1-bit images go pixel by pixel through PixelGet and PixelSetNC instead of through row
    // pointers.
    if constexpr (std::is_same_v<P, TBpp1>) {
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                int tx, ty;
                Target(turn, W, H, x, y, &tx, &ty);
                image.PixelSetNC(tx, ty, work.PixelGet(x, y));
            }
            CallbackPercent(progress, y, H);
        }
    } else {
        // Row pointers once: the display image places its rows itself.
        std::vector<const P*> rows(static_cast<size_t>(H));
        for (int y = 0; y < H; ++y) rows[y] = work.PixelAddress(0, y);
        // Loops over the destination and reads through the inverse of Target, so each destination
        // row is written in order.
        for (int ty = 0; ty < nh; ++ty) {
            P* d = image.PixelAddress(0, ty);
            for (int tx = 0; tx < nw; ++tx) {
                switch (turn) {
                case Turn::Right:  // reads (ty, H - 1 - tx)
                    // Inverse of Right (tx = H - 1 - y, ty = x): destination column 0 comes from
                    // the bottom source row.
                    d[tx] = rows[H - 1 - tx][ty];
                    break;
                case Turn::Left:  // reads (W - 1 - ty, tx)
                    // Inverse of Left (tx = y, ty = W - 1 - x): destination row 0 comes from the
                    // last source column.
                    d[tx] = rows[tx][W - 1 - ty];
                    break;
                case Turn::Half: d[tx] = rows[H - 1 - ty][W - 1 - tx]; break;
                }
            }
            CallbackPercent(progress, ty, nh);
        }
    }
}

// ---------------------------------------------------------------------------
// Tiled images

// Per-pixel writes into a tiled image that keep the last tile at hand. A flat
// tile is allocated only for a value that differs from its flat colour.
template <class I>
class TileWriter {
public:
    using T = typename I::TileType;
    using P = typename I::PixelType;
    static constexpr bool kOneBit = std::is_same_v<T, CImage1>;

    explicit TileWriter(I& image) : image_(image) {}

    void Set(int x, int y, P v) {
        const int col = x >> kTileShift, row = y >> kTileShift;
        // Moving to another tile rebinds and rereads that tile's flat colour; the cache holds only
        // one tile.
        if (col != col_ || row != row_) {
            col_ = col;
            row_ = row;
            Bind(image_.Tile(col, row));
            flat_ = image_.TileColor(col, row);
        }
        // Without a tile, a value equal to the flat colour needs no write. If allocation fails,
        // the write is dropped without notice.
        if (tile_ == nullptr) {
            if (v == flat_) return;
            Bind(image_.TileAlloc(col, row));
            if (tile_ == nullptr) return;
        }
        if constexpr (kOneBit) {
            tile_->PixelSetNC(x & kTileMask, y & kTileMask, v);
        } else {
            // pitch_ is the stride converted from bytes to pixels, so row y of the tile starts at
            // y * pitch_.
            data_[(y & kTileMask) * pitch_ + (x & kTileMask)] = v;
        }
    }

private:
    // When the tile is null, data_ and pitch_ keep their old values, but Set reads them only while
    // tile_ is non-null.
    void Bind(T* tile) {
        tile_ = tile;
        if constexpr (!kOneBit) {
            if (tile != nullptr) {
                data_ = tile->PixelAddress(0, 0);
                pitch_ = tile->Stride() / static_cast<int>(sizeof(P));
            }
        }
    }

    I& image_;
    // -1 matches no tile, so the first Set always looks a tile up.
    int col_ = -1, row_ = -1;
    T* tile_ = nullptr;
    P* data_ = nullptr;
    int pitch_ = 0;
    P flat_{};
};

template <class I>
bool IsEmptyColor(typename I::PixelType p) {
    return p.value == 0;
}

template <class I>
void TurnTiled(I& image, I& work, Turn turn, TCallbackFunc progress) {
    using T = typename I::TileType;
    using P = typename I::PixelType;
    if (&image == &work) return;
    const int W = image.Width(), H = image.Height();
    // The work image receives every tile, flat ones included, before the image itself is touched.
    if (!work.Resize(W, H)) return;
    for (int r = 0; r < image.Rows(); ++r)
        for (int c = 0; c < image.Cols(); ++c) work.CopyTile(c, r, image);

    if (turn == Turn::Half) {
        // A half turn keeps the size, so clearing is enough to start from an empty image.
        image.Clear();
    } else if (!image.Resize(H, W)) {
        // Put the old tiles back rather than leave an empty image behind.
        if (image.Resize(W, H))
            for (int r = 0; r < work.Rows(); ++r)
                for (int c = 0; c < work.Cols(); ++c) image.CopyTile(c, r, work);
        return;
    }

    TileWriter<I> out(image);
    const int rows = work.Rows();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < work.Cols(); ++c) {
            const T* t = work.Tile(c, r);
            const P flat = work.TileColor(c, r);
            // The emptied image already holds 0 there.
            if (t == nullptr && IsEmptyColor<I>(flat)) continue;
            // Positions beyond the work image's edges turn to outside the
            // turned image, so only the inside part of the tile is visited.
            const int x0 = c * kTileEdge, y0 = r * kTileEdge;
            // Clips the last tile column and row to W and H, so padding beyond the image edge is
            // never visited.
            const int x1 = std::min(x0 + kTileEdge, W), y1 = std::min(y0 + kTileEdge, H);
            // Flat tiles leave row null, and every one of their pixels takes the flat colour.
            for (int y = y0; y < y1; ++y) {
                const P* row = nullptr;
                if constexpr (!std::is_same_v<T, CImage1>) {
                    if (t != nullptr) row = t->PixelAddress(0, y - y0);
                }
                for (int x = x0; x < x1; ++x) {
                    P v = flat;
                    if constexpr (std::is_same_v<T, CImage1>) {
                        if (t != nullptr) v = t->PixelGet(x - x0, y - y0);
                    } else {
                        if (row != nullptr) v = row[x - x0];
                    }
                    int tx, ty;
                    Target(turn, W, H, x, y, &tx, &ty);
                    // Through TileWriter, a flat run whose value matches the target tile's flat
                    // colour allocates nothing.
                    out.Set(tx, ty, v);
                }
            }
        }
        // Progress is reported once per row of source tiles.
        CallbackStep(progress, r, rows);
    }
}

// ---------------------------------------------------------------------------
// Mirrors

template <class I>
constexpr bool kTiled = requires(I& i) {
    // Treats a type as tiled when TileAllocNC(0, 0) compiles; this chooses the mirrors' per-pixel
    // path.
    i.TileAllocNC(0, 0);
};

template <class I>
bool ClipRect(const I* image, const NRECT* r, TClipFillInfo* c) {
    // A null image or a null rectangle mirrors nothing.
    if (image == nullptr || r == nullptr) return false;
    *c = {r->x, r->y, r->w, r->h};
    // Only the part inside the image is turned over: mirroring the zeros read
    // beyond an edge into it would erase pixels the user never selected away.
    return ClipFillInfo(image->ClipSize(), c);
}

}  // namespace

template <class I>
void RotRight(I& image, I& work, TCallbackFunc progress) {
    TurnLinear(image, work, Turn::Right, progress);
}
template <class I>
void RotLeft(I& image, I& work, TCallbackFunc progress) {
    TurnLinear(image, work, Turn::Left, progress);
}
template <class I>
void Rot180(I& image, I& work, TCallbackFunc progress) {
    TurnLinear(image, work, Turn::Half, progress);
}
template <class I>
void RotRightTile(I& image, I& work, TCallbackFunc progress) {
    TurnTiled(image, work, Turn::Right, progress);
}
template <class I>
void RotLeftTile(I& image, I& work, TCallbackFunc progress) {
    TurnTiled(image, work, Turn::Left, progress);
}
template <class I>
void Rot180Tile(I& image, I& work, TCallbackFunc progress) {
    TurnTiled(image, work, Turn::Half, progress);
}

template <class I>
void Mirror(I* image, const NRECT* r, TCallbackFunc progress) {
    using P = typename I::PixelType;
    TClipFillInfo c;
    if (!ClipRect(image, r, &c)) return;
    if constexpr (kTiled<I>) {
        // The row is buffered first because the writes below land on pixels of the same row that
        // are still to be read.
        std::vector<P> buf(static_cast<size_t>(c.w));
        TileWriter<I> out(*image);
        for (int y = c.y; y < c.y + c.h; ++y) {
            for (int k = 0; k < c.w; ++k) buf[k] = image->PixelGet(c.x + k, y);
            // Example: with c.x = 10 and c.w = 4, the pixel at 10 goes to 13 and the one at 13
            // goes to 10.
            for (int k = 0; k < c.w; ++k) out.Set(c.x + c.w - 1 - k, y, buf[k]);
            CallbackPercent(progress, y - c.y, c.h);
        }
    } else {
        for (int y = c.y; y < c.y + c.h; ++y) {
            P* row = image->PixelAddress(c.x, y);
            // Linear rows are contiguous, so they are reversed in place.
            std::reverse(row, row + c.w);
            CallbackPercent(progress, y - c.y, c.h);
        }
    }
}

template <class I>
void UpsideDown(I* image, const NRECT* r, TCallbackFunc progress) {
    using P = typename I::PixelType;
    TClipFillInfo c;
    if (!ClipRect(image, r, &c)) return;
    // Rows are swapped in pairs, the same result as reversing each column
    // and kinder to memory.
    const int pairs = c.h / 2;
    if constexpr (kTiled<I>) {
        std::vector<P> top(static_cast<size_t>(c.w)), bottom(static_cast<size_t>(c.w));
        TileWriter<I> out(*image);
        // With an odd height the middle row is left as is; for example, c.h = 5 gives 2 pairs, and
        // row c.y + 2 stays where it is.
        for (int i = 0; i < pairs; ++i) {
            const int y0 = c.y + i, y1 = c.y + c.h - 1 - i;
            for (int k = 0; k < c.w; ++k) {
                // Both rows are read before either is written, since each write overwrites the
                // other row's source.
                top[k] = image->PixelGet(c.x + k, y0);
                bottom[k] = image->PixelGet(c.x + k, y1);
            }
            for (int k = 0; k < c.w; ++k) {
                out.Set(c.x + k, y0, bottom[k]);
                out.Set(c.x + k, y1, top[k]);
            }
            CallbackPercent(progress, i, pairs);
        }
    } else {
        for (int i = 0; i < pairs; ++i) {
            P* a = image->PixelAddress(c.x, c.y + i);
            P* b = image->PixelAddress(c.x, c.y + c.h - 1 - i);
            // Linear images swap the two row ranges directly.
            std::swap_ranges(a, a + c.w, b);
            CallbackPercent(progress, i, pairs);
        }
    }
}

// Explicit instantiations of the linear turns for these image types.
template void RotRight<CImage1>(CImage1&, CImage1&, TCallbackFunc);
template void RotRight<CImage8>(CImage8&, CImage8&, TCallbackFunc);
template void RotRight<CImage32>(CImage32&, CImage32&, TCallbackFunc);
template void RotLeft<CImage8>(CImage8&, CImage8&, TCallbackFunc);
template void RotLeft<CImage32>(CImage32&, CImage32&, TCallbackFunc);
template void Rot180<CImage8>(CImage8&, CImage8&, TCallbackFunc);
template void Rot180<CImage32>(CImage32&, CImage32&, TCallbackFunc);

// Instantiates all three tiled turns for one tiled type.
#define KV_TILE_TURNS(I)                                  \
    template void RotRightTile<I>(I&, I&, TCallbackFunc); \
    template void RotLeftTile<I>(I&, I&, TCallbackFunc);  \
    template void Rot180Tile<I>(I&, I&, TCallbackFunc);
KV_TILE_TURNS(Tile1)
KV_TILE_TURNS(Tile8)
KV_TILE_TURNS(Tile32)
KV_TILE_TURNS(Tile64)
#undef KV_TILE_TURNS

#define KV_FLIPS(I)                                           \
    template void Mirror<I>(I*, const NRECT*, TCallbackFunc); \
    template void UpsideDown<I>(I*, const NRECT*, TCallbackFunc);
KV_FLIPS(CImage8)
KV_FLIPS(CImage32)
KV_FLIPS(Tile1)
KV_FLIPS(Tile8)
KV_FLIPS(Tile32)
KV_FLIPS(Tile64)
#undef KV_FLIPS

}  // namespace neet
