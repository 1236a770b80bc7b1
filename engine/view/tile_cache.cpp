#include "engine/view/tile_cache.h"

#include <algorithm>

namespace neet {

void CMangaViewGPU::Resize(int w, int h) {
    slotCount = (std::max(h, 0) / 128 * 4 + 4) * (std::max(w, 0) / 128 * 4 + 4);
    slots.clear();
    slots.resize(static_cast<std::size_t>(slotCount));
}

void CMangaViewGPU::Clear() {
    for (Slot& s : slots) s = Slot();
    tiles.clear();
    destinations.clear();
}

void CMangaViewGPU::AddDirty(const NRECT&, double) {
    // Nothing is cached yet, so nothing can be stale.
}

}  // namespace neet
