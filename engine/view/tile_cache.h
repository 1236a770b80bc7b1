// The rendered-tile cache of one canvas view: 128 × 128 tiles of the
// composite keyed by document position and mip scale, for the view mode that
// assembles the window from tiles. Until that pipeline is built the view
// renders through its software pipeline in every mode and the cache stays
// empty; the record keeps its capacity rule so the view can size it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/rect.h"
#include "engine/image/image.h"

namespace neet {

class CMangaView;

class CMangaViewGPU {
public:
    struct Slot {
        std::unique_ptr<CImage32> image;  // 128 × 128; null while free
        NRECT key;
        double scale = 1.0;
        uint64_t stamp = 0;
    };

    explicit CMangaViewGPU(CMangaView* owner) : view(owner) { Resize(128, 128); }
    CMangaViewGPU(const CMangaViewGPU&) = delete;
    CMangaViewGPU& operator=(const CMangaViewGPU&) = delete;

    // (h div 128 · 4 + 4) × (w div 128 · 4 + 4) free slots for a w × h window.
    void Resize(int w, int h);
    // Every slot free.
    void Clear();
    // The slots under a document rectangle at a mip scale must be drawn again.
    void AddDirty(const NRECT& r, double scale);
    int SlotCount() const { return slotCount; }

    CMangaView* view;
    std::vector<Slot> slots;
    int32_t slotCount = 0;
    int32_t clock = 0;
    std::vector<NRECT> tiles;
    std::vector<NRECT> destinations;
    int32_t hitRate = 0;
};

}  // namespace neet
