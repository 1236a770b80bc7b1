/*
 * A per-view cache of rendered canvas tiles, and the view-update route that builds the shown image
 * from them. GetScrollCache finds an entry with the same document top left and scale, or claims an
 * empty or least-recently-stamped one, stamping it from a rising clock. In the threaded route
 * every request is also recorded in fillList, so the update can draw the misses in parallel, blit
 * the entries and then draw the temporaries. ClearScrollCache with a rectangle drops entries whose
 * tiles overlap changed document area. InitScrollCache must create entries first; with none, every
 * tile is drawn into a temporary.
 */
#include "engine/view/scroll_cache.h"

#include <algorithm>

#include "engine/base/numeric.h"
#include "engine/base/thread.h"
#include "engine/view/view.h"
#include "engine/view/view_draw.h"

namespace neet {

// Gives the document pixels one cached tile covers at this scale: 256 / scale truncated, at least
// 1. Scale 0.5 gives 512 and scale 4 gives 64.
int CMangaViewSC::TileSpan(double scale) { return std::max(TruncSat(256.0 / scale), 1); }

// A negative count is taken as 0. Keeping the count resets each entry in place, while a new count
// frees the vector's storage before resizing. Either way the clock restarts, so stamps begin again
// from 1.
void CMangaViewSC::InitScrollCache(int n) {
    n = std::max(n, 0);
    if (n == entryCount) {
        for (TScrollCache& e : entries) e = TScrollCache();
    } else {
        entries.clear();
        entries.shrink_to_fit();
        entryCount = n;
        entries.resize(static_cast<std::size_t>(entryCount));
    }
    clock = 0;
}

void CMangaViewSC::ClearScrollCache() {
    for (TScrollCache& e : entries) e = TScrollCache();
    clock = 0;
}

// Each entry is tested against the rectangle aligned to the span of its own scale, since entries
// of different scales share the list.
void CMangaViewSC::ClearScrollCache(int x, int y, int w, int h) {
    for (TScrollCache& e : entries) {
        if (e.image == nullptr) continue;
        // The changed rectangle grown out to the entry's own grid holds the
        // top left of every tile it touches.
        NRECT grown(x, y, w, h);
        grown.Align(TileSpan(e.scale));
        if (grown.Inside(e.x, e.y)) e = TScrollCache();
    }
}

// A null entry is ignored.
void CMangaViewSC::FreeCache(TScrollCache* entry) {
    if (entry != nullptr) *entry = TScrollCache();
}

void CMangaViewSC::SetScrollCacheUsedFlag(bool flag) {
    for (TScrollCache& e : entries) e.used = flag;
}

// Counts occupied entries and their image bytes at 4 per pixel, summed in 64 bits. Count and
// capacity are filled only when not null.
int64_t CMangaViewSC::Size(int* count, int* capacity) const {
    int n = 0;
    int64_t bytes = 0;
    for (const TScrollCache& e : entries) {
        if (e.image == nullptr) continue;
        ++n;
        bytes += int64_t{e.image->Height()} * e.image->Width() * 4;
    }
    if (count != nullptr) *count = n;
    if (capacity != nullptr) *capacity = entryCount;
    return bytes;
}

// Looks an entry up by its exact document top left and scale; level is not part of the key. A hit
// sets used and refreshes the stamp, and with fill the request is also recorded in fillList.
TScrollCache* CMangaViewSC::GetScrollCache(const NRECT& rect, int level, double scale, bool* hit, bool fill, int column,
                                           int row) {
    if (hit != nullptr) *hit = false;
    if (entries.empty()) return nullptr;
    for (TScrollCache& e : entries) {
        if (e.image == nullptr || e.x != rect.x || e.y != rect.y || e.scale != scale) continue;
        if (hit != nullptr) *hit = true;
        e.used = true;
        if (fill) fillList.push_back({&e, rect, level, scale, column, row, true, false});
        e.stamp = ++clock;
        return &e;
    }
    // On a miss the first empty entry is taken. Otherwise, only without fill, the entry with the
    // smallest stamp (the least recently used) is taken.
    TScrollCache* chosen = nullptr;
    for (TScrollCache& e : entries) {
        if (e.image == nullptr) {
            chosen = &e;
            break;
        }
        // A threaded fill takes no occupied entry: its workers may still
        // be about to copy from one the fill already chose.
        if (!fill && (chosen == nullptr || e.stamp < chosen->stamp)) chosen = &e;
    }
    // With no entry to give, fill records the tile as a temporary to be drawn afterwards.
    if (chosen == nullptr) {
        if (fill) fillList.push_back({nullptr, rect, level, scale, column, row, false, true});
        return nullptr;
    }
    chosen->image = std::make_unique<CImage32>();
    // A failed allocation returns the entry to empty and makes the tile a temporary.
    if (!chosen->image->Resize(kTile, kTile)) {
        *chosen = TScrollCache();
        if (fill) fillList.push_back({nullptr, rect, level, scale, column, row, false, true});
        return nullptr;
    }
    chosen->x = rect.x;
    chosen->y = rect.y;
    chosen->scale = scale;
    // The new entry's image is allocated but not drawn here; the caller draws it. Used stays false
    // until a later hit.
    chosen->used = false;
    chosen->stamp = ++clock;
    if (fill) fillList.push_back({chosen, rect, level, scale, column, row, false, false});
    return chosen;
}

// --- the scroll-cache route of the view's update ---

void CMangaView::UVDrawShownSC(const NRECT& p, int level, double s, bool, bool, const CUpdateViewState&) {
    CMangaViewSC& sc = scrollCache;
    constexpr int kTile = CMangaViewSC::kTile;
    // Tiles sit on a grid of t document pixels. x0 and y0 round p's origin down to that grid, and
    // dx and dy shift the blits back by the remainder in image pixels: t = 128, s = 2 and p.x =
    // 300 give ox = 44, x0 = 256 and dx = −88.
    const int t = CMangaViewSC::TileSpan(s);
    const int ox = p.x % t, oy = p.y % t;
    const int x0 = p.x - ox, y0 = p.y - oy;
    // Two more tiles in each direction than whole tiles fit cover the partial tiles at both edges.
    const int cols = shown.Width() / kTile + 2, rows = shown.Height() / kTile + 2;
    const int dx = TruncSat(-ox * s), dy = TruncSat(-oy * s);
    const int total = cols * rows;
    int hits = 0;
    const auto tileRect = [&](int c, int r) { return NRECT(x0 + c * t, y0 + r * t, t, t); };
    CImage32 temporary;

    if (!NMultiThread()) {
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                const NRECT tile = tileRect(c, r);
                bool hit = false;
                TScrollCache* e = sc.GetScrollCache(tile, level, s, &hit, false, c, r);
                // Without an entry the tile is drawn into the shared temporary, which is resized
                // only when needed, and blitted at once.
                CImage32* image = e != nullptr ? e->image.get() : &temporary;
                if (hit) {
                    ++hits;
                } else {
                    if (image == &temporary) temporary.Resize(kTile, kTile);
                    draw->DrawCanvas(image, tile, level, s, true, -1, 0);
                }
                shown.Blt(dx + c * kTile, dy + r * kTile, image);
            }
        }
    } else {
        // The threaded route first records every tile, then draws the recorded misses in parallel,
        // blits the entries, and finally draws the temporaries one by one.
        sc.fillList.clear();
        sc.SetScrollCacheUsedFlag(false);
        for (int i = 0; i < total; ++i) {
            const int c = i % cols, r = i / cols;
            bool hit = false;
            sc.GetScrollCache(tileRect(c, r), level, s, &hit, true, c, r);
            if (hit) ++hits;
        }
        // Without entries nothing was recorded: every tile is a temporary.
        if (sc.entries.empty())
            for (int i = 0; i < total; ++i)
                sc.fillList.push_back(
                    {nullptr, tileRect(i % cols, i / cols), level, s, i % cols, i / cols, false, true});
        // StoreFloatingBox is called before the workers start.
        draw->StoreFloatingBox();
        std::vector<CDrawCanvasThread::Param> params;
        params.reserve(sc.fillList.size());
        for (const TScrollCacheStack& f : sc.fillList)
            if (!f.hit && !f.temporary)
                params.push_back({this, f.entry->image.get(), f.rect, f.level, f.scale, true, true, 0, nullptr});
        if (!params.empty()) {
            std::vector<void*> list;
            list.reserve(params.size());
            for (CDrawCanvasThread::Param& q : params) list.push_back(&q);
            NRunInfo run(&CDrawCanvasThread::Func);
            NRun(&run, list);
        }
        for (const TScrollCacheStack& f : sc.fillList)
            if (!f.temporary) shown.Blt(dx + f.column * kTile, dy + f.row * kTile, f.entry->image.get());
        // Temporaries share one image, so they are drawn and blitted serially after NRun returns.
        for (const TScrollCacheStack& f : sc.fillList) {
            if (!f.temporary) continue;
            temporary.Resize(kTile, kTile);
            draw->DrawCanvas(&temporary, f.rect, f.level, f.scale, true, 0, 0);
            shown.Blt(dx + f.column * kTile, dy + f.row * kTile, &temporary);
        }
    }
    // The hit rate is a whole percentage: 12 hits out of 20 tiles gives 60.
    sc.hitRate = total > 0 ? hits * 100 / total : 0;
}

}  // namespace neet
