// The scroll cache of one canvas view: 256 × 256 tiles of the layers (never
// the vector layers) of recently shown areas, keyed by document position and
// mip scale, so that panning copies tiles instead of compositing. Tiles of
// several mip scales live side by side; a zoom change simply misses. The
// view gives it entries when it is sized with the scroll-cache option on;
// without entries every tile is drawn into a temporary image.
//
// Threads: entries and fill records are made on the calling thread (which
// holds the document) before the fan-out; each worker then draws into the
// image of one record only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/rect.h"
#include "engine/image/image.h"

namespace neet {

struct TScrollCache {
    // Clock value of the last use; 0 while empty. 64 bits: the order of
    // least recent use must survive any number of pans.
    int64_t stamp = 0;
    int32_t x = -999, y = -999;
    double scale = 0.99;
    std::unique_ptr<CImage32> image;  // 256 × 256; null while empty
    bool used = false;                // hit during the last threaded fill
};

// One tile of a threaded fill.
struct TScrollCacheStack {
    TScrollCache* entry = nullptr;  // null: no entry could be had
    NRECT rect;                     // the tile in document pixels
    int32_t level = 0;
    double scale = 1.0;
    int32_t column = 0, row = 0;
    bool hit = false;        // the entry already held the tile
    bool temporary = false;  // drawn into a temporary image, not kept
};

class CMangaViewSC {
public:
    static constexpr int kTile = 256;

    CMangaViewSC() = default;
    CMangaViewSC(const CMangaViewSC&) = delete;
    CMangaViewSC& operator=(const CMangaViewSC&) = delete;

    // n empty entries; the clock restarts.
    void InitScrollCache(int n);
    // Every entry empty; the clock restarts.
    void ClearScrollCache();
    // The entries whose tiles touch the document rectangle become empty.
    void ClearScrollCache(int x, int y, int w, int h);
    void FreeCache(TScrollCache* entry);
    void SetScrollCacheUsedFlag(bool flag);
    // Bytes of the entries' images; count = entries holding one, capacity =
    // the number of entries.
    int64_t Size(int* count, int* capacity) const;
    int64_t ScrollCacheMB(int* count, int* capacity) const { return Size(count, capacity) / 1048576; }
    // The entry holding the tile at rect's top left at exactly this scale
    // (hit), else an entry made ready for it (the first empty one; without
    // fill the least recently used too), else null. With fill the outcome is
    // recorded in the fill list, a tile without entry as a temporary.
    TScrollCache* GetScrollCache(const NRECT& rect, int level, double scale, bool* hit, bool fill, int column, int row);
    int EntryCount() const { return entryCount; }
    // Document pixels a tile covers along each axis at a mip scale.
    static int TileSpan(double scale);

    std::vector<TScrollCache> entries;
    int32_t entryCount = 0;
    int64_t clock = 0;
    int32_t hitRate = 0;  // percent of the last fill's tiles found in the cache
    std::vector<TScrollCacheStack> fillList;
};

}  // namespace neet
