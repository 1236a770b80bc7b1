// The tiled image store: an image of any size cut into 128 × 128 tiles. A tile
// is either an allocated linear image (T) or absent; an absent tile stands for
// 128 × 128 pixels of its flat colour and costs no pixel memory. Layers, masks,
// screens, the brush's work buffers and the mipmap levels keep their pixels here.
//
// Most painting goes through the row interface shared with the linear images:
// CachePush copies the touched tile columns of one row into a full-width row
// cache (element x of the cache is pixel x of the row), a kernel changes the
// cache, and CachePop stores back only the 128-pixel segments that carry data
// or land on tiles that already hold something, so painting zeros onto empty
// tiles allocates nothing. Per-pixel writers reach tile pixels directly through
// TileAlloc, TileAllocNC and PixelAddress.
//
// kNRunThreads row caches, one per worker of an NRun batch, let that many
// workers work on one image at once, worker i through cache i. Creating a tile is not
// synchronised: a parallel run must create its tiles first (TileAllocPosRect)
// or give each worker whole 128-row bands. Members without a cache index use
// cache 0 and run on one thread.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "engine/base/numeric.h"
#include "engine/base/pixel.h"
#include "engine/base/rect.h"
#include "engine/base/thread.h"
#include "engine/image/clip.h"
#include "engine/image/image.h"
#include "engine/image/image_fwd.h"

namespace neet {

template <class T, int TILE>
class CImageTile {
    static_assert(TILE == kTileEdge, "tiles are always kTileEdge pixels square");

public:
    using TileType = T;
    using PixelType = typename T::PixelType;
    using Opacity = typename T::Opacity;
    static constexpr bool kOneBit = std::is_same_v<T, CImage1>;
    // Bytes of one tile row, which is also one column segment of a row cache.
    static constexpr int kSegmentBytes = kOneBit ? kTileEdge / 8 : kTileEdge * static_cast<int>(sizeof(PixelType));

    CImageTile() = default;
    ~CImageTile() { Free(); }
    CImageTile(const CImageTile&) = delete;
    CImageTile& operator=(const CImageTile&) = delete;

    // Empties the image (every tile flat in the default colour, even at the same
    // size) and sizes the grid; a new size gets fresh tables and kNRunThreads
    // row caches.
    // False when a table or a row cache cannot be allocated; a failed table
    // leaves an image of 0 × 0 on which every member is inert.
    bool Resize(int width, int height);
    // Replaces the row caches by n caches of one full grid row each.
    bool AllocateCacheMT(int n);
    // Deletes every tile; every flat colour becomes the default colour.
    void Clear();
    // Exchanges the whole contents (size, tiles, flat colours, row caches)
    // with other, without copying a pixel.
    void Swap(CImageTile& other) noexcept {
        std::swap(width_, other.width_);
        std::swap(height_, other.height_);
        std::swap(caches_, other.caches_);
        std::swap(cacheCount_, other.cacheCount_);
        std::swap(tiles_, other.tiles_);
        std::swap(cols_, other.cols_);
        std::swap(rows_, other.rows_);
        std::swap(tileCount_, other.tileCount_);
        std::swap(colors_, other.colors_);
        std::swap(defaultColor_, other.defaultColor_);
    }
    // Releases tiles, tables and row caches; the sizes stay, nothing but
    // Resize or destruction may follow.
    void Free();
    // Releases tiles and both tables; the row caches stay.
    void FreeTilesColors();

    int Width() const { return width_; }
    int Height() const { return height_; }
    TClipSize ClipSize() const { return {width_, height_}; }
    int Cols() const { return cols_; }
    int Rows() const { return rows_; }
    int TileCount() const { return tileCount_; }
    int CacheCount() const { return cacheCount_; }
    PixelType DefaultColor() const { return defaultColor_; }

    // The tile at (col, row) when it holds pixels; null when it is flat or
    // outside the grid.
    T* Tile(int col, int row) const { return InGrid(col, row) ? tiles_[col + row * cols_] : nullptr; }
    // The flat colour of tile (col, row); the default colour outside the grid.
    PixelType TileColor(int col, int row) const {
        return InGrid(col, row) ? colors_[col + row * cols_] : defaultColor_;
    }

    // Makes tile (col, row) flat in the colour, freeing its pixels; nothing
    // outside the grid.
    void SetTileColor(int col, int row, PixelType color);
    // The number of tiles that hold pixels, and the pixel bytes they hold.
    int AllocatedTileCount() const;
    int64_t AllocatedBytes() const { return static_cast<int64_t>(AllocatedTileCount()) * kSegmentBytes * kTileEdge; }

    // The tile, created and filled with its flat colour when absent; null
    // outside the grid or when it cannot be allocated.
    T* TileAlloc(int col, int row) { return InGrid(col, row) ? TileAllocNC(col, row) : nullptr; }
    // As TileAlloc for a position the caller knows to be inside the grid.
    T* TileAllocNC(int col, int row) {
        T* t = tiles_[col + row * cols_];
        return t != nullptr ? t : NewTile(col, row);
    }
    // As TileAlloc, but a tile it creates holds undefined pixels (its memory
    // not yet touched), for a writer that sets every pixel itself, on another
    // thread perhaps: a reader decoding tiles in parallel creates them first.
    T* TileAllocUndefined(int col, int row) {
        if (!InGrid(col, row)) return nullptr;
        T* t = tiles_[col + row * cols_];
        return t != nullptr ? t : NewTile(col, row, false);
    }
    // Creates every tile that the pixel rectangle touches.
    void TileAllocPosRect(int x, int y, int w, int h);

    // Row cache `cache` (−1 means cache 0); null when there is no such cache.
    // The row is not used: a tiled image has one buffer per cache.
    PixelType* CacheMT(int cache, int /*y*/) {
        if (cache == -1) cache = 0;
        return static_cast<unsigned>(cache) < static_cast<unsigned>(cacheCount_) ? caches_[cache] : nullptr;
    }
    // Copies row y of the tile columns that the span touches (and the column
    // holding pixel x + w) into the buffer; null for a null buffer, a row
    // outside the image or a span that is empty after clipping at the left.
    PixelType* CachePush(PixelType* buffer, int x, int y, int w);
    // Stores the segments of the touched tile columns back: those that hold a
    // non-zero byte, or land on an allocated tile, or on a flat tile whose
    // colour is not the default. True when a segment was stored.
    bool CachePop(const PixelType* buffer, int x, int y, int w);
    // Whether row y over the span touches a tile that is allocated or flat in a
    // colour other than the default; false outside the image.
    bool IsLineColored(int x, int y, int w) const;

    // Address of pixel (x, y) in its tile, null when the tile is flat or the
    // position outside; *color receives the tile's flat colour (zero outside).
    PixelType* PixelAddress(int x, int y, PixelType* color) requires(!kOneBit) {
        *color = PixelType{};
        if (static_cast<unsigned>(x) >= static_cast<unsigned>(width_) ||
            static_cast<unsigned>(y) >= static_cast<unsigned>(height_) || tiles_ == nullptr)
            return nullptr;
        const int i = (x >> kTileShift) + (y >> kTileShift) * cols_;
        *color = colors_[i];
        T* t = tiles_[i];
        return t != nullptr ? t->PixelAddress(x & kTileMask, y & kTileMask) : nullptr;
    }
    // The pixel's value: the tile's pixel or its flat colour, 0 outside.
    PixelType PixelGet(int x, int y) const {
        if (static_cast<unsigned>(x) >= static_cast<unsigned>(width_) ||
            static_cast<unsigned>(y) >= static_cast<unsigned>(height_) || tiles_ == nullptr)
            return PixelType{};
        const int i = (x >> kTileShift) + (y >> kTileShift) * cols_;
        const T* t = tiles_[i];
        return t != nullptr ? t->PixelGet(x & kTileMask, y & kTileMask) : colors_[i];
    }
    // The pixel with both coordinates wrapped into the image, as a repeating
    // pattern is read (x = -1 gives the last column); 0 for an empty image.
    PixelType PixelGetLoop(int x, int y) const {
        if (width_ <= 0 || height_ <= 0) return PixelType{};
        return PixelGet(IMod(x, static_cast<uint32_t>(width_)), IMod(y, static_cast<uint32_t>(height_)));
    }

    // Fills the rectangle row by row with the span fill of info; false when
    // info is null or the rectangle misses the image.
    bool Fill(CFillInfo<PixelType>* info, int x, int y, int w, int h);
    // Pixels x0..x1 of row y, either order, both ends included, painted onto
    // the destination alpha (fill type 2).
    bool DrawXLine(int x0, int x1, int y, PixelType color, Opacity opacity);
    // As DrawXLine, raising each pixel to at least the opacity-scaled value.
    bool DrawXLineAbove(int x0, int x1, int y, PixelType value, Opacity opacity) requires std::is_same_v<T, CImage8>;
    // An anti-aliased span whose end pixels are covered by their fractions.
    bool DrawXLineAA(double x0, double x1, int y, PixelType color,
                     Opacity opacity) requires(std::is_same_v<T, CImage1> || std::is_same_v<T, CImage8> ||
                                               std::is_same_v<T, CImage32>);

    // Makes tile (col, row) equal to tile (srcCol, srcRow) of src: its pixels,
    // or flat in its colour (src's default colour outside src's grid).
    void CopyTile(int col, int row, const CImageTile& src, int srcCol, int srcRow);
    void CopyTile(int col, int row, const CImageTile& src) { CopyTile(col, row, src, col, row); }
    // Makes this image an equal copy of other; copying an image onto itself
    // leaves it as it is.
    void Copy(const CImageTile& other);
    // Makes this image a tiled copy of the linear image; all-zero segments stay flat.
    void Copy(const T& linear);
    // Writes the whole image into the linear image, resized to this size.
    void Export(T& linear);
    // Makes every tile under the rectangle equal to other's tile; nothing when
    // the rectangle is null or the sizes differ.
    void Sync(const CImageTile& other, const NRECT* r);

    // Frees the tile when all its pixels are equal; with clearTransparent a
    // colour image that stays allocated gets its alpha-0 pixels zeroed.
    void OptimizeTile(int col, int row, bool clearTransparent);
    // OptimizeTile with the flag over the tiles of the rectangle (one tile
    // column and row beyond it included).
    void Optimize(const NRECT* r);
    // Union of the 128 × 128 squares of the tiles that are allocated or flat in
    // a non-zero colour; not clipped to the image; null when there are none.
    NRECT AllocatedRect() const;
    // The tight box of the non-zero pixels inside AllocatedRect; null when
    // there are none.
    NRECT AllocatedRectDetail() const;

    // Whether any pixel of the image has an alpha below 255 (a flat tile by its
    // colour); exporters write RGB instead of RGBA when none has.
    bool HasTransparentPixel() const requires std::is_same_v<T, CImage32>;

    // Blends the rectangle (sx, sy, w, h) of src into this image at (dx, dy)
    // with info's kernel, through row cache 0 of both images, single-threaded.
    // src must be another image. False when clipping leaves nothing.
    bool Blt(const CBltInfo<PixelType>* info, int dx, int dy, CImageTile* src, int sx, int sy, int w, int h);

private:
    bool InGrid(int col, int row) const {
        return static_cast<unsigned>(col) < static_cast<unsigned>(cols_) &&
               static_cast<unsigned>(row) < static_cast<unsigned>(rows_) && tiles_ != nullptr;
    }
    // A new tile filled with its flat colour, or left undefined.
    T* NewTile(int col, int row, bool fill = true);
    // Pixels x0..x1 of row y with one fill type of the span fills.
    bool DrawXSpan(int x0, int x1, int y, PixelType color, Opacity opacity, TFillType fillType);
    void DeleteTile(int index);
    // Tile columns of a span, as the row operations take them.
    void PopColumns(int x, int w, int* first, int* last) const;
    // The pixels of one tile row.
    static uint8_t* TileRow(T* t, int yy) { return reinterpret_cast<uint8_t*>(t->CacheMT(0, yy)); }
    static const uint8_t* TileRow(const T* t, int yy) {
        return reinterpret_cast<const uint8_t*>(t->PixelAddress(0, yy));
    }
    // Leftmost and rightmost non-zero pixel of row y inside [x0, x1); false
    // when there is none.
    bool RowExtent(int y, int x0, int x1, int* left, int* right) const;

    int32_t width_ = 0;
    int32_t height_ = 0;
    PixelType** caches_ = nullptr;
    int32_t cacheCount_ = 0;
    T** tiles_ = nullptr;
    int32_t cols_ = 0;
    int32_t rows_ = 0;
    int32_t tileCount_ = 0;
    PixelType* colors_ = nullptr;
    PixelType defaultColor_{};
};

extern template class CImageTile<CImage1, kTileEdge>;
extern template class CImageTile<CImage8, kTileEdge>;
extern template class CImageTile<CImage16, kTileEdge>;
extern template class CImageTile<CImage32, kTileEdge>;
extern template class CImageTile<CImage64, kTileEdge>;

}  // namespace neet
