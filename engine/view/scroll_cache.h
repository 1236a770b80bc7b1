// The scroll cache of one canvas view: 256 × 256 tiles of the layers (never
// the vector layers) of recently shown areas, keyed by document position and
// mip scale, so that panning copies tiles instead of compositing. Until the
// cache is filled by its own drawing it holds no entries, and the view draws
// every update through the layer drawing directly, which gives the same
// pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/image/image.h"

namespace neet {

struct TScrollCache {
    int32_t stamp = 0;
    int32_t x = -999, y = -999;
    double scale = 0.99;
    std::unique_ptr<CImage32> image;  // 256 × 256; null while empty
    bool used = false;
};

class CMangaViewSC {
public:
    CMangaViewSC() = default;
    CMangaViewSC(const CMangaViewSC&) = delete;
    CMangaViewSC& operator=(const CMangaViewSC&) = delete;

    // n empty entries; the clock restarts.
    void InitScrollCache(int n);
    // Every entry empty; the clock restarts.
    void ClearScrollCache();
    // The entries whose tiles meet the document rectangle become empty.
    void ClearScrollCache(int x, int y, int w, int h);
    int EntryCount() const { return entryCount; }

    std::vector<TScrollCache> entries;
    int32_t entryCount = 0;
    int32_t clock = 0;
    int32_t hitRate = 0;
};

}  // namespace neet
