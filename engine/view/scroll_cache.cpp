#include "engine/view/scroll_cache.h"

#include <algorithm>

#include "engine/base/numeric.h"

namespace neet {

void CMangaViewSC::InitScrollCache(int n) {
    entryCount = std::max(n, 0);
    entries.clear();
    entries.resize(static_cast<std::size_t>(entryCount));
    clock = 0;
}

void CMangaViewSC::ClearScrollCache() {
    for (TScrollCache& e : entries) e = TScrollCache();
    clock = 0;
}

void CMangaViewSC::ClearScrollCache(int x, int y, int w, int h) {
    for (TScrollCache& e : entries) {
        if (e.image == nullptr) continue;
        const int t = TruncSat(256.0 / e.scale);
        if (e.x < x + w && x < e.x + t && e.y < y + h && y < e.y + t) e = TScrollCache();
    }
}

}  // namespace neet
