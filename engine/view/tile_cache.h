// The rendered-tile cache of one canvas view, for the view mode that
// assembles the window from tiles (the system's tile-cache option): the
// composite in 128 × 128 tiles of mip pixels, kept in slots keyed by
// document position and mip scale, so that a pan or a repeated redraw
// renders only what changed or was never rendered. The pipeline that uses it
// is CMangaView::UpdateViewPartGPU3 (its stages are at the end of
// tile_cache.cpp). The cache never holds vector layers: tiles are drawn with
// vectors hidden.
//
// Eviction, the search and the candidate search all stop at the first free
// slot: a tile stored behind a free slot is not found and is drawn again into
// the free one (only a cost; the pixels are right).
//
// Threads: only RasterCacheMT runs on workers. CandidateCache makes every
// slot and image on the calling thread before the fan-out, so each worker
// writes only its slot's image, a temporary of its own and its slot's layer
// buffers; the clock and the stamps are touched on the calling thread only.
// A stroke dirties the cache (DirtCache) from the stroke's thread under the
// document's lock, like every update of the view.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/rect.h"
#include "engine/image/image.h"

namespace neet {

class CMangaView;
class CMangaViewDraw;

class CMangaViewGPU {
public:
    static constexpr int kTile = 128;             // mip pixels of a tile's side
    static constexpr int64_t kSlotBytes = 65536;  // the pixels of one slot at most

    struct Slot {
        std::unique_ptr<CImage32> image;  // 128 × 128; null while free
        NRECT key;                        // document x, y and the side T of the tile
        double scale = 1.0;               // the mip scale it was drawn at
        uint64_t stamp = 0;               // the clock at its last use
        NRECT dirty;                      // to draw again, relative to the key; null: up to date
    };

    // The side of a tile in document pixels at a mip scale.
    static int TileSide(double scale);

    explicit CMangaViewGPU(CMangaView* owner);
    CMangaViewGPU(const CMangaViewGPU&) = delete;
    CMangaViewGPU& operator=(const CMangaViewGPU&) = delete;

    // (h div 128 · 4 + 4) × (w div 128 · 4 + 4) free slots for a w × h window.
    void Resize(int w, int h);
    // Every slot free.
    void ClearCache();
    // Frees every slot whose key meets the tile (x, y) of this scale, of any scale.
    void ClearCache(int x, int y, double scale);
    // A document rectangle changed: tiles of this scale it covers whole are
    // freed (with every scale's slots there), tiles it covers in part keep
    // their pixels and note the part; slots of other scales under it are freed.
    void DirtCache(const NRECT& r, double scale);
    // The same for the tile at (x, y) and the part of the document rectangle
    // `part` inside it.
    void DirtCache(int x, int y, double scale, const NRECT& part);
    // The tile at (x, y) of this scale: found (drawn again when dirty) or
    // drawn into the first free slot. upToDate tells whether it was found up
    // to date. Null when no slot is free.
    CImage32* GetCache(CMangaViewDraw* draw, int x, int y, int level, double scale, bool* upToDate);
    // As GetCache without drawing: the slot to draw (new, or found dirty), or
    // −1 when the tile is up to date or no slot is free.
    int CandidateCache(int x, int y, double scale);
    // Draws the slot CandidateCache gave, whole or its dirty part, with the
    // layer buffers of the worker.
    void RasterCacheMT(CMangaViewDraw* draw, int index, int x, int y, int level, double scale, int worker);
    // With no slot free, the least recently used one (the first among equals)
    // is freed; with a free slot, nothing.
    void FreeOldest();
    // Decimal megabytes held, and at most.
    double MB() const;
    double MaxMB() const;
    int SlotCount() const { return slotCount; }

    CMangaView* view;
    std::vector<Slot> slots;
    int32_t slotCount = 0;
    uint64_t clock = 0;
    std::vector<NRECT> tiles;         // the last update's tiles (document rectangles), row by row
    std::vector<NRECT> destinations;  // where they went in the update's target
    int32_t hitRate = 0;              // percentage of the last update's tiles found up to date

private:
    // A fresh image in slot i for the tile; false when it cannot be allocated.
    bool Take(int i, const NRECT& key, double scale);
};

// The worker of the parallel fill: one tile per record.
struct CGPUCacheTread {
    struct Param {
        int32_t x;
        int32_t y;
        int32_t level;
        double scale;
        int32_t index;
        CMangaViewGPU* cache;
        CMangaViewDraw* draw;
    };
    static void Func(void* arg);
};

}  // namespace neet
