/*
 * Implements the tiled store's grid bookkeeping and row traffic. Resize builds the tile table and
 * the flat-colour table, both indexed col + row * cols_, and then the row caches, which are sized
 * from cols_. The painting members (Fill, the span draws, Copy from a linear image, Blt) work one
 * row at a time: CachePush copies tile rows into a cache, a kernel from fill.h or blt.h changes
 * it, and CachePop writes it back into tiles. CopyTile, Sync and OptimizeTile move whole tiles by
 * memcpy or replace them with flat colours, and they use no cache.
 */
#include "engine/image/image_tile.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/image/blt.h"
#include "engine/image/fill.h"

namespace neet {

namespace {

// The tile column (or row) of a pixel coordinate, as the row operations count
// it: every coordinate left of 0 belongs to column 0.
inline int64_t TileOf(int64_t v) { return v < 0 ? 0 : v / kTileEdge; }

// Whether any of n bytes is non-zero; n is a multiple of 8 (a tile row).
inline bool AnyNonZero(const uint8_t* p, int n) {
    // The bytes are read eight at a time through memcpy, so p needs no uint64_t alignment, and all
    // are ORed into one word; a 1-bit tile row of 16 bytes takes two loads.
    uint64_t acc = 0;
    for (int i = 0; i < n; i += 8) {
        uint64_t v;
        std::memcpy(&v, p + i, 8);
        acc |= v;
    }
    return acc != 0;
}

template <class P>
inline bool NonZero(P p) {
    // A pixel counts as set when its value member is not 0; AllocatedRect and RowExtent use this
    // test for both pixels and flat colours.
    return p.value != 0;
}

// First and last non-zero pixel of [from, to) in one tile row; -1 when none.
template <class P, bool kOneBit>
int FirstNonZero(const uint8_t* row, int from, int to) {
    // In a 1-bit row, pixel i is bit i & 7 of byte i >> 3, counted from the least significant bit;
    // for example, i = 10 reads bit 2 of byte 1.
    for (int i = from; i < to; ++i) {
        if constexpr (kOneBit) {
            if ((row[i >> 3] >> (i & 7)) & 1) return i;
        } else {
            if (NonZero(reinterpret_cast<const P*>(row)[i])) return i;
        }
    }
    return -1;
}

template <class P, bool kOneBit>
int LastNonZero(const uint8_t* row, int from, int to) {
    // Same addressing as FirstNonZero, scanning from to - 1 down to from.
    for (int i = to - 1; i >= from; --i) {
        if constexpr (kOneBit) {
            if ((row[i >> 3] >> (i & 7)) & 1) return i;
        } else {
            if (NonZero(reinterpret_cast<const P*>(row)[i])) return i;
        }
    }
    return -1;
}

}  // namespace

template <class T, int TILE>
bool CImageTile<T, TILE>::Resize(int width, int height) {
    // Clear runs before the size test, so a Resize to the same size still empties the image while
    // it keeps the tables and caches.
    Clear();
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == width_ && height == height_ && tiles_ != nullptr) return true;

    // Ceiling division in 64 bits, so huge sizes cannot overflow; with 128-pixel tiles, width 300
    // gives (300 + 127) / 128 = 3 columns.
    const int64_t cols = (static_cast<int64_t>(width) + kTileEdge - 1) / kTileEdge;
    const int64_t rows = (static_cast<int64_t>(height) + kTileEdge - 1) / kTileEdge;
    const int64_t count = cols * rows;
    FreeTilesColors();
    // A grid of more than INT32_MAX tiles leaves both tables null and takes the failure path. The
    // max with 1 gives a 0 × 0 image non-null tables, and the () value-initialises them to null
    // tiles and zero colours.
    if (count <= INT32_MAX) {
        tiles_ = new (std::nothrow) T*[std::max<int64_t>(count, 1)]();
        colors_ = new (std::nothrow) PixelType[std::max<int64_t>(count, 1)]();
    }
    if (tiles_ == nullptr || colors_ == nullptr) {
        // Without its tables the image stays 0 × 0, so every member is inert.
        FreeTilesColors();
        width_ = height_ = cols_ = rows_ = tileCount_ = 0;
        return false;
    }
    // The sizes are stored only once both tables exist.
    width_ = width;
    height_ = height;
    cols_ = static_cast<int32_t>(cols);
    rows_ = static_cast<int32_t>(rows);
    tileCount_ = static_cast<int32_t>(count);
    // The caches are rebuilt after cols_ is set because each one holds cols_ segments; Resize
    // reports their success as its own.
    return AllocateCacheMT(kNRunThreads);
}

template <class T, int TILE>
bool CImageTile<T, TILE>::AllocateCacheMT(int n) {
    // The old caches are released first, so n = 0, which Free passes, only releases them.
    if (caches_ != nullptr) {
        for (int i = 0; i < cacheCount_; ++i) std::free(caches_[i]);
        delete[] caches_;
        caches_ = nullptr;
    }
    cacheCount_ = 0;
    if (n <= 0) return true;
    caches_ = new (std::nothrow) PixelType*[n]();
    if (caches_ == nullptr) return false;
    cacheCount_ = n;
    // One segment per tile column; for example, a 1-bit image with 3 columns gets 3 × 16 = 48
    // bytes. The minimum of 1 byte keeps a 0-column grid from asking for 0 bytes.
    const size_t bytes = std::max<size_t>(static_cast<size_t>(cols_) * kSegmentBytes, 1);
    for (int i = 0; i < n; ++i) {
        caches_[i] = static_cast<PixelType*>(NImageMalloc(bytes));
        // After a partial failure, cacheCount_ is already n and the remaining entries are still
        // null from the value-initialised array, so the next call frees exactly what was
        // allocated.
        if (caches_[i] == nullptr) return false;
        std::memset(caches_[i], 0, bytes);
    }
    return true;
}

template <class T, int TILE>
void CImageTile<T, TILE>::Clear() {
    // tiles_ is null after Free or a failed Resize, and then there is nothing to clear.
    if (tiles_ == nullptr) return;
    for (int i = 0; i < tileCount_; ++i) {
        DeleteTile(i);
        colors_[i] = defaultColor_;
    }
}

template <class T, int TILE>
void CImageTile<T, TILE>::Free() {
    FreeTilesColors();
    AllocateCacheMT(0);
}

template <class T, int TILE>
void CImageTile<T, TILE>::FreeTilesColors() {
    if (tiles_ != nullptr) {
        for (int i = 0; i < tileCount_; ++i) delete tiles_[i];
    }
    delete[] tiles_;
    delete[] colors_;
    tiles_ = nullptr;
    colors_ = nullptr;
}

template <class T, int TILE>
T* CImageTile<T, TILE>::NewTile(int col, int row, bool fill) {
    // Tiles are stored row-major: tile (col, row) sits at col + row * cols_.
    const int i = col + row * cols_;
    T* t = new (std::nothrow) T;
    if (t == nullptr) return nullptr;
    // Every tile is a full kTileEdge square, including the edge tiles that reach past the image's
    // width or height.
    if (!t->Resize(kTileEdge, kTileEdge)) {
        delete t;
        return nullptr;
    }
    // With fill false, the pixels are left as allocated, for TileAllocUndefined callers that write
    // every pixel themselves.
    if (fill) t->Fill(colors_[i]);
    // The tile enters the table only after Resize and Fill have succeeded, so an entry is never a
    // half-built tile.
    tiles_[i] = t;
    return t;
}

template <class T, int TILE>
void CImageTile<T, TILE>::DeleteTile(int index) {
    delete tiles_[index];
    tiles_[index] = nullptr;
}

template <class T, int TILE>
void CImageTile<T, TILE>::TileAllocPosRect(int x, int y, int w, int h) {
    NRECT r(x, y, w, h);
    r.Align(kTileEdge, kTileEdge);
    r.Div(kTileEdge);
    // Align and Div give tile units; these clamps keep the half-open ranges [c0, c1) and [r0, r1)
    // inside the grid.
    const int c0 = std::max(r.x, 0), c1 = std::min(r.x + r.w, cols_);
    const int r0 = std::max(r.y, 0), r1 = std::min(r.y + r.h, rows_);
    for (int row = r0; row < r1; ++row) {
        for (int col = c0; col < c1; ++col) TileAlloc(col, row);
    }
}

template <class T, int TILE>
typename CImageTile<T, TILE>::PixelType* CImageTile<T, TILE>::CachePush(PixelType* buffer, int x, int y, int w) {
    if (buffer == nullptr) return nullptr;
    // Left clipping shortens the span; x = -5, w = 20 becomes x = 0, w = 15.
    if (x < 0) {
        w += x;
        x = 0;
        if (w <= 0) return nullptr;
    }
    // The unsigned cast also rejects a negative y.
    if (static_cast<unsigned>(y) >= static_cast<unsigned>(height_) || cols_ <= 0 || tiles_ == nullptr) return nullptr;
    // The end is clipped to the width, but the column holding pixel x + w is still pushed; for
    // example, x = 0, w = 128 gives end 128 and pushes columns 0 and 1.
    const int64_t end = static_cast<int64_t>(x) + std::min<int64_t>(w, static_cast<int64_t>(width_) - x);
    const int first = static_cast<int>(std::min<int64_t>(TileOf(x), cols_ - 1));
    const int last = static_cast<int>(std::min<int64_t>(TileOf(end), cols_ - 1));
    // y >> kTileShift picks the tile row, and y & kTileMask picks the row inside each tile of that
    // band.
    const int base = (y >> kTileShift) * cols_;
    const int yy = y & kTileMask;
    auto* out = reinterpret_cast<uint8_t*>(buffer);
    for (int c = first; c <= last; ++c) {
        // Segment c starts at byte c * kSegmentBytes, so cache element x is pixel x of the image
        // row.
        uint8_t* seg = out + static_cast<size_t>(c) * kSegmentBytes;
        const T* t = tiles_[base + c];
        if (t != nullptr) {
            std::memcpy(seg, TileRow(t, yy), kSegmentBytes);
        } else {
            // A flat tile's colour is expanded into the segment, so the kernel sees real pixel
            // values there.
            FillTileLine(seg, kSegmentBytes, colors_[base + c]);
        }
    }
    return buffer;
}

// The CachePop column range: TileOf of both ends, capped at the last column, without CachePush's
// width clip; for example, x = 100, w = 200 gives columns 0 to 2.
template <class T, int TILE>
void CImageTile<T, TILE>::PopColumns(int x, int w, int* first, int* last) const {
    *first = static_cast<int>(std::min<int64_t>(TileOf(x), cols_ - 1));
    *last = static_cast<int>(std::min<int64_t>(TileOf(static_cast<int64_t>(x) + w), cols_ - 1));
}

template <class T, int TILE>
bool CImageTile<T, TILE>::CachePop(const PixelType* buffer, int x, int y, int w) {
    if (buffer == nullptr) return false;
    if (static_cast<unsigned>(y) >= static_cast<unsigned>(height_) || cols_ <= 0 || tiles_ == nullptr) return false;
    // A span wholly left of the image was never pushed (CachePush gave null):
    // the cache still holds another row, which must not land in column 0.
    if (x < 0) {
        w += x;
        x = 0;
        if (w <= 0) return false;
    }
    int first, last;
    PopColumns(x, w, &first, &last);
    const int row = y >> kTileShift;
    const int base = row * cols_;
    const int yy = y & kTileMask;
    const auto* in = reinterpret_cast<const uint8_t*>(buffer);
    bool stored = false;
    for (int c = first; c <= last; ++c) {
        const uint8_t* seg = in + static_cast<size_t>(c) * kSegmentBytes;
        T* t = tiles_[base + c];
        if (t == nullptr) {
            // An all-zero segment over a flat tile in the default colour is dropped, so painting
            // zeros onto empty tiles allocates nothing.
            if (colors_[base + c] == defaultColor_ && !AnyNonZero(seg, kSegmentBytes)) continue;
            // NewTile fills the tile with its flat colour, so the rows other than yy keep that
            // colour after the copy below.
            t = NewTile(c, row);
            // If the tile cannot be allocated, that segment is lost and does not count as stored.
            if (t == nullptr) continue;
        }
        std::memcpy(TileRow(t, yy), seg, kSegmentBytes);
        stored = true;
    }
    return stored;
}

template <class T, int TILE>
bool CImageTile<T, TILE>::IsLineColored(int x, int y, int w) const {
    if (static_cast<unsigned>(y) >= static_cast<unsigned>(height_) || cols_ <= 0 || tiles_ == nullptr) return false;
    int first = 0, last = cols_ - 1;
    // A full-width row skips the column arithmetic and tests every column of the band.
    if (x != 0 || w != width_) {
        first = static_cast<int>(std::min<int64_t>(TileOf(x), INT32_MAX));
        // Truncated, not floored: a span ending more than a tile left of 0
        // touches no column and so holds nothing.
        last = static_cast<int>(std::min<int64_t>((static_cast<int64_t>(x) + w) / kTileEdge, cols_ - 1));
    }
    const int base = (y >> kTileShift) * cols_;
    // For example, x = -300, w = 100 gives first 0 and last -1, because -200 / 128 truncates to
    // -1, so no column is read. A first beyond the grid reads nothing either.
    for (int c = first; c <= last; ++c) {
        if (tiles_[base + c] != nullptr || !(colors_[base + c] == defaultColor_)) return true;
    }
    return false;
}

template <class T, int TILE>
bool CImageTile<T, TILE>::Fill(CFillInfo<PixelType>* info, int x, int y, int w, int h) {
    if (info == nullptr) return false;
    TClipFillInfo c{x, y, w, h};
    // ClipFillInfo trims c to the image and fails when nothing is left.
    if (!ClipFillInfo(ClipSize(), &c)) return false;
    // Cache 0 is used, so Fill must not run on two threads of one image.
    PixelType* cache = CacheMT(0, 0);
    for (int row = c.y; row < c.y + c.h; ++row) {
        PixelType* buf = CachePush(cache, c.x, row, c.w);
        if (buf == nullptr) continue;
        neet::Fill(info, buf, c.x, c.w);
        CachePop(buf, c.x, row, c.w);
    }
    return true;
}

template <class T, int TILE>
bool CImageTile<T, TILE>::DrawXSpan(int x0, int x1, int y, PixelType color, Opacity opacity, TFillType fillType) {
    if (static_cast<unsigned>(y) >= static_cast<unsigned>(height_)) return false;
    // The ends may come in either order and are clamped to the row; for example, x0 = 310, x1 = -4
    // on a 300-pixel image fills pixels 0 to 299.
    int lo = std::min(x0, x1), hi = std::max(x0, x1);
    if (hi < 0 || lo >= width_) return false;
    lo = std::max(lo, 0);
    hi = std::min(hi, width_ - 1);
    CFillInfo<PixelType> info;
    info.type = fillType;
    info.color = color;
    info.opacity = opacity;
    // Fill's result is not passed on: once the span overlaps the row, the call reports true.
    Fill(&info, lo, y, hi - lo + 1, 1);
    return true;
}

template <class T, int TILE>
bool CImageTile<T, TILE>::DrawXLine(int x0, int x1, int y, PixelType color, Opacity opacity) {
    return DrawXSpan(x0, x1, y, color, opacity, kFillBlendDA);
}

template <class T, int TILE>
bool CImageTile<T, TILE>::DrawXLineAbove(int x0, int x1, int y, PixelType value,
                                         Opacity opacity) requires std::is_same_v<T, CImage8> {
    return DrawXSpan(x0, x1, y, value, opacity, kFillAbove);
}

template <class T, int TILE>
bool CImageTile<T, TILE>::DrawXLineAA(double x0, double x1, int y, PixelType color, Opacity opacity) requires(
    std::is_same_v<T, CImage1> || std::is_same_v<T, CImage8> || std::is_same_v<T, CImage32>) {
    if (static_cast<unsigned>(y) >= static_cast<unsigned>(height_)) return false;
    const double lo = std::min(x0, x1), hi = std::max(x0, x1);
    if (!(hi >= 0) || !(lo < width_)) return true;  // nothing of the span lies in the row
    // The pushed span only has to reach the pixels that FillAA can touch; the
    // limits keep the integer conversions defined for far-off ends.
    const double plo = std::max(lo, -1.0), phi = std::min(hi, static_cast<double>(width_) + 1.0);
    const int start = static_cast<int>(plo);
    const int n = static_cast<int>(phi - plo + 1.0);
    CFillInfo<PixelType> info;
    info.type = kFillCopy;
    info.color = color;
    info.opacity = opacity;
    PixelType* buf = CachePush(CacheMT(0, 0), start, y, n);
    // A row that could not be pushed still counts as done.
    if (buf == nullptr) return true;
    // clang 14 compiles constrained members for every explicitly instantiated
    // depth, so the call is left out where FillAA has no form.
    if constexpr (kOneBit || std::is_same_v<T, CImage8> || std::is_same_v<T, CImage32>)
        FillAA(&info, buf, width_, lo, hi);
    // The same span is popped, so only the columns that were pushed are written back.
    CachePop(buf, start, y, n);
    return true;
}

template <class T, int TILE>
void CImageTile<T, TILE>::SetTileColor(int col, int row, PixelType color) {
    if (!InGrid(col, row)) return;
    const int i = col + row * cols_;
    // The pixels go first, so the tile reads as the new colour everywhere.
    DeleteTile(i);
    colors_[i] = color;
}

template <class T, int TILE>
int CImageTile<T, TILE>::AllocatedTileCount() const {
    int n = 0;
    for (int i = 0; tiles_ != nullptr && i < tileCount_; ++i) n += tiles_[i] != nullptr ? 1 : 0;
    return n;
}

template <class T, int TILE>
void CImageTile<T, TILE>::CopyTile(int col, int row, const CImageTile& src, int srcCol, int srcRow) {
    if (!InGrid(col, row)) return;
    // Outside src's grid, the tile becomes flat in src's default colour.
    PixelType color = src.defaultColor_;
    const T* st = nullptr;
    if (src.InGrid(srcCol, srcRow)) {
        const int si = srcCol + srcRow * src.cols_;
        color = src.colors_[si];
        st = src.tiles_[si];
    }
    const int i = col + row * cols_;
    if (st != nullptr) {
        // TileAllocNC may first fill a new tile with the old colour. The memcpy then overwrites
        // it, treating the tile's kTileEdge rows as one block from row 0. The t != st test skips
        // copying a tile onto itself.
        T* t = TileAllocNC(col, row);
        if (t != nullptr && t != st)
            std::memcpy(TileRow(t, 0), TileRow(st, 0), static_cast<size_t>(kSegmentBytes) * kTileEdge);
    } else {
        DeleteTile(i);
    }
    // The flat colour follows src whether the pixels were copied or not.
    colors_[i] = color;
}

template <class T, int TILE>
void CImageTile<T, TILE>::Copy(const CImageTile& other) {
    if (&other == this) return;  // Resize would empty the very source
    // Resize empties this image, so the tile-by-tile copy starts from flat default tiles.
    Resize(other.width_, other.height_);
    for (int row = 0; row < rows_; ++row) {
        for (int col = 0; col < cols_; ++col) CopyTile(col, row, other);
    }
}

template <class T, int TILE>
void CImageTile<T, TILE>::Copy(const T& linear) {
    // Each row is pushed (flat colours after Resize), ORed with the linear row, and popped, so
    // segments that stay zero on default tiles are never allocated.
    Resize(linear.Width(), linear.Height());
    CBltInfo<PixelType> info;
    info.type = TBltType::Or;
    PixelType* cache = CacheMT(0, 0);
    for (int y = 0; y < height_; ++y) {
        PixelType* buf = CachePush(cache, 0, y, width_);
        if (buf == nullptr) continue;
        neet::Blt(&info, linear.PixelAddress(0, y), 0, buf, 0, width_);
        CachePop(buf, 0, y, width_);
    }
}

template <class T, int TILE>
void CImageTile<T, TILE>::Export(T& linear) {
    linear.Resize(width_, height_);
    // The mins keep the copy inside a linear image that came out smaller than asked.
    const int w = std::min(width_, linear.Width());
    const int h = std::min(height_, linear.Height());
    const CBltInfo<PixelType> info;  // a plain copy
    PixelType* cache = CacheMT(0, 0);
    for (int y = 0; y < h; ++y) {
        const PixelType* buf = CachePush(cache, 0, y, w);
        // The linear image's row y is reached through its own CacheMT(0, y).
        neet::Blt(&info, buf, 0, linear.CacheMT(0, y), 0, w);
    }
}

template <class T, int TILE>
void CImageTile<T, TILE>::Sync(const CImageTile& other, const NRECT* r) {
    if (r == nullptr || r->IsNull() || other.width_ != width_ || other.height_ != height_ || tiles_ == nullptr) return;
    NRECT a(r);
    a.Align(kTileEdge, kTileEdge);
    // A rectangle less than one tile high after alignment syncs nothing.
    if (a.h < kTileEdge) return;
    const int r0 = a.y / kTileEdge, r1 = r0 + a.h / kTileEdge;
    // For example, an aligned a = (128, 256, 256, 128) gives tile row 2 and tile columns 1 and 2.
    // A width under one tile makes c1 = c0, an empty range.
    const int c0 = a.x / kTileEdge, c1 = a.w >= kTileEdge ? c0 + a.w / kTileEdge : c0;
    for (int row = std::max(r0, 0); row < std::min(r1, rows_); ++row) {
        for (int col = std::max(c0, 0); col < std::min(c1, cols_); ++col) {
            const int i = col + row * cols_;
            const T* ot = other.Tile(col, row);
            if (ot != nullptr) {
                T* t = TileAllocNC(col, row);
                // t != ot skips the copy when other's tile is this very tile.
                if (t != nullptr && t != ot)
                    std::memcpy(TileRow(t, 0), TileRow(ot, 0), static_cast<size_t>(kSegmentBytes) * kTileEdge);
            } else {
                DeleteTile(i);
                colors_[i] = other.TileColor(col, row);
            }
        }
    }
}

template <class T, int TILE>
void CImageTile<T, TILE>::OptimizeTile(int col, int row, bool clearTransparent) {
    if (!InGrid(col, row)) return;
    const int i = col + row * cols_;
    T* t = tiles_[i];
    // A tile whose NeverFlat is true is neither flattened nor cleared.
    if (t == nullptr || t->NeverFlat()) return;
    PixelType c;
    if (t->IsFlat(&c)) {
        // The static ClearColor is applied to the one colour before it becomes the tile's flat
        // colour.
        T::ClearColor(&c);
        DeleteTile(i);
        colors_[i] = c;
    } else if (clearTransparent) {
        t->ClearColor();
    }
}

template <class T, int TILE>
void CImageTile<T, TILE>::Optimize(const NRECT* r) {
    NRECT a = r != nullptr ? *r : NRECT();
    a.Align(kTileEdge);
    a.Div(kTileEdge);
    // A rectangle with a negative size after Align and Div optimizes nothing.
    if (a.h < 0 || a.w < 0) return;
    // The ranges reach one tile beyond the rectangle; positions outside the grid do nothing.
    const int r1 = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(a.y) + a.h, rows_ - 1));
    const int c1 = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(a.x) + a.w, cols_ - 1));
    for (int row = std::max(a.y, 0); row <= r1; ++row) {
        for (int col = std::max(a.x, 0); col <= c1; ++col) OptimizeTile(col, row, true);
    }
}

template <class T, int TILE>
NRECT CImageTile<T, TILE>::AllocatedRect() const {
    // The sentinels stay put while no tile qualifies, and c1 < 0 then marks "none".
    int c0 = INT32_MAX, r0 = INT32_MAX, c1 = -1, r1 = -1;
    if (tiles_ != nullptr) {
        for (int row = 0; row < rows_; ++row) {
            for (int col = 0; col < cols_; ++col) {
                const int i = col + row * cols_;
                // Flat tiles count when their colour is non-zero, whatever the default colour is.
                if (tiles_[i] == nullptr && !NonZero(colors_[i])) continue;
                c0 = std::min(c0, col);
                c1 = std::max(c1, col);
                r0 = std::min(r0, row);
                r1 = std::max(r1, row);
            }
        }
    }
    if (c1 < 0) return NRECT();
    // For example, columns 1 and 2 in row 0 give (128, 0, 256, 128).
    return NRECT(c0 * kTileEdge, r0 * kTileEdge, (c1 - c0 + 1) * kTileEdge, (r1 - r0 + 1) * kTileEdge);
}

template <class T, int TILE>
bool CImageTile<T, TILE>::RowExtent(int y, int x0, int x1, int* left, int* right) const {
    const int base = (y >> kTileShift) * cols_;
    const int yy = y & kTileMask;
    // x1 is exclusive, hence x1 - 1; x0 = 100, x1 = 300 gives columns 0 to 2.
    const int cFirst = x0 / kTileEdge, cLast = (x1 - 1) / kTileEdge;
    // The non-zero pixels of column c within [x0, x1), relative to the tile.
    auto scan = [&](int c, bool fromLeft) -> int {
        const int from = std::max(x0 - c * kTileEdge, 0);
        // For column 2 with x1 = 300, to = min(300 - 256, 128) = 44, so the scan covers pixels 0
        // to 43 of that tile.
        const int to = std::min(x1 - c * kTileEdge, kTileEdge);
        const T* t = tiles_[base + c];
        // A flat non-zero colour covers the whole range, so its first and last pixels are from and
        // to - 1.
        if (t == nullptr) return NonZero(colors_[base + c]) ? (fromLeft ? from : to - 1) : -1;
        const uint8_t* rowBytes = TileRow(t, yy);
        // A full tile row is rejected in bulk before the pixel-by-pixel scan.
        if (from == 0 && to == kTileEdge && !AnyNonZero(rowBytes, kSegmentBytes)) return -1;
        return fromLeft ? FirstNonZero<PixelType, kOneBit>(rowBytes, from, to)
                        : LastNonZero<PixelType, kOneBit>(rowBytes, from, to);
    };
    int c = cFirst;
    int found = -1;
    // The loop increments c once more after a hit, so the hit lies in column c - 1.
    for (; c <= cLast && found < 0; ++c) found = scan(c, true);
    if (found < 0) return false;
    *left = (c - 1) * kTileEdge + found;
    found = -1;
    // Here the decrement has gone one step too far, so the hit lies in column c + 1.
    for (c = cLast; c >= cFirst && found < 0; --c) found = scan(c, false);
    *right = (c + 1) * kTileEdge + found;
    return true;
}

template <class T, int TILE>
NRECT CImageTile<T, TILE>::AllocatedRectDetail() const {
    const NRECT a = AllocatedRect();
    if (a.IsNull()) return a;
    // AllocatedRect is not clipped to the image, so clip it before RowExtent reads pixels.
    const int x0 = std::max(a.x, 0), x1 = std::min(a.x + a.w, width_);
    const int y0 = std::max(a.y, 0), y1 = std::min(a.y + a.h, height_);
    int top = -1, bottom = -1, left = INT32_MAX, right = -1;
    for (int y = y0; y < y1; ++y) {
        int l, r;
        if (!RowExtent(y, x0, x1, &l, &r)) continue;
        if (top < 0) top = y;
        bottom = y;
        left = std::min(left, l);
        right = std::max(right, r);
    }
    // Allocated tiles that hold only zeros have no content: callers read null as "empty".
    if (top < 0) return NRECT();
    return NRECT(left, top, right - left + 1, bottom - top + 1);
}

template <class T, int TILE>
bool CImageTile<T, TILE>::HasTransparentPixel() const requires std::is_same_v<T, CImage32> {
    // Only 32-bit tiles have alpha; the test keeps clang 14, which compiles
    // the member for every depth (see DrawXLineAA), from reading others.
    if constexpr (std::is_same_v<T, CImage32>) {
        for (int row = 0; row < rows_; ++row) {
            // Edge bands count only their rows inside the image; for example, height 300 gives 44
            // rows in band 2.
            const int h = std::min(kTileEdge, height_ - row * kTileEdge);
            for (int col = 0; col < cols_; ++col) {
                const T* t = tiles_[col + row * cols_];
                if (t == nullptr) {
                    if (A32(colors_[col + row * cols_]) < 255) return true;
                    continue;
                }
                // Only the part of an edge tile that lies inside the image counts.
                const int w = std::min(kTileEdge, width_ - col * kTileEdge);
                for (int yy = 0; yy < h; ++yy) {
                    const TBpp32* p = t->PixelAddress(0, yy);
                    // The AND keeps high-byte bits only where every pixel has them; a single pixel
                    // with 0x80 there brings the result to at most 0x80000000.
                    uint32_t all = 0xFF000000u;
                    for (int xx = 0; xx < w; ++xx) all &= p[xx].value;
                    if (all < 0xFF000000u) return true;
                }
            }
        }
    }
    return false;
}

template <class T, int TILE>
bool CImageTile<T, TILE>::Blt(const CBltInfo<PixelType>* info, int dx, int dy, CImageTile* src, int sx, int sy, int w,
                              int h) {
    // If src were this image, the two caches would be the same buffer, and the second push would
    // overwrite the source row.
    if (info == nullptr || src == nullptr || src == this) return false;
    TClipBltInfo c;
    SetClipBltInfo(&c, sx, sy, w, h, dx, dy);
    if (!ClipBltInfo(src->ClipSize(), ClipSize(), &c)) return false;
    const bool skip = SkipableOp(info->type);
    PixelType* scache = src->CacheMT(0, 0);
    PixelType* dcache = CacheMT(0, 0);
    for (int j = 0; j < c.h; ++j) {
        const int sr = c.sy + j, r = c.dy + j;
        // When SkipableOp accepts the type, source rows that IsLineColored finds empty are skipped
        // without any push.
        if (skip && !src->IsLineColored(c.sx, sr, c.w)) continue;
        const PixelType* s = src->CachePush(scache, c.sx, sr, c.w);
        PixelType* d = CachePush(dcache, c.dx, r, c.w);
        if (s == nullptr || d == nullptr) continue;
        // Both caches are full-width, so s is addressed from sx and d from dx.
        neet::Blt(info, s, c.sx, d, c.dx, c.w);
        CachePop(d, c.dx, r, c.w);
    }
    return true;
}

// These five explicit instantiations match the extern template declarations in the header.
template class CImageTile<CImage1, kTileEdge>;
template class CImageTile<CImage8, kTileEdge>;
template class CImageTile<CImage16, kTileEdge>;
template class CImageTile<CImage32, kTileEdge>;
template class CImageTile<CImage64, kTileEdge>;

}  // namespace neet
