/*
 * Updates the window by assembling it from cached 128 × 128 mip-pixel tiles. UpdateViewPartGPU3
 * clips the request and splits the zoom into a tile stretch (cz) and a rest zoom (mz).
 * PrepareMipmapGPU lists the tiles and where each lands. RasterMipmapGPU draws the new or dirty
 * tiles, serially through GetCache or on workers through CandidateCache and RasterCacheMT.
 * DisplayTestGPU3 copies the tiles into the view image, or into tmp and then rotates or scales tmp
 * into the view, and pushes the part to the window. Slot choice, stamps and the clock change only
 * on the calling thread; each worker draws into one slot only.
 */
#include "engine/view/tile_cache.h"

#include <algorithm>
#include <cmath>

#include "engine/base/bench_timer.h"
#include "engine/base/numeric.h"
#include "engine/base/thread.h"
#include "engine/base/vector2.h"
#include "engine/document/engine.h"
#include "engine/image/blt_rot.h"
#include "engine/view/overlays/view_aux.h"
#include "engine/view/view.h"
#include "engine/view/view_draw.h"

namespace neet {

namespace {

// Bench-timer slots for the three timed stages of UpdateViewPartGPU3: resizing tmp, rasterising
// tiles, and showing them.
enum : int {
    kSlotResizeTmp = 40,
    kSlotRaster = 41,
    kSlotDisplay = 42,
};

// One tile (or part of one) as the software pipeline shows it: the layers
// with vectors hidden, the document's overlay images, then the colour outside
// the canvas.
void RenderTile(CMangaViewDraw* draw, CImage32* image, const NRECT& rect, int level, double scale, int worker) {
    // The steps run in this order: layers first, then overlay images on top, then the colour
    // outside the canvas.
    draw->DrawCanvas(image, rect, level, scale, true, worker, 0);
    draw->DrawOverlay(image, rect, level, scale, worker);
    draw->FillCanvasOuter(image, rect, scale);
}

// True only when the intersection of the two rectangles is not null.
bool Meets(const NRECT& a, const NRECT& b) {
    NRECT i;
    i.GetAnd(&a, &b);
    return !i.IsNull();
}

}  // namespace

// The side is kTile divided by the scale, truncated, and at least 1. For example, scale 1 gives
// 128, 0.5 gives 256 and 3 gives 42; a huge scale gives 1. A non-positive or NaN scale falls back
// to 128.
int CMangaViewGPU::TileSide(double scale) {
    if (!(scale > 0.0)) return kTile;
    return std::max(TruncSat(kTile / scale), 1);
}

// A 128 × 128 window gives (1·4+4)·(1·4+4) = 64 slots until the view is sized.
CMangaViewGPU::CMangaViewGPU(CMangaView* owner) : view(owner) { Resize(kTile, kTile); }

void CMangaViewGPU::Resize(int w, int h) {
    // For example, a 1920 × 1080 window gives (8·4+4)·(15·4+4) = 36·64 = 2304 slots. Negative
    // sizes count as 0, which gives 16.
    slotCount = (std::max(h, 0) / kTile * 4 + 4) * (std::max(w, 0) / kTile * 4 + 4);
    // Clearing first drops every held image, so after a resize every slot is free.
    slots.clear();
    slots.resize(static_cast<std::size_t>(slotCount));
}

void CMangaViewGPU::ClearCache() {
    // A slot counts as free only by its null image; key and stamp stay as they were.
    for (Slot& s : slots) {
        s.image.reset();
        s.dirty.SetNull();
    }
}

void CMangaViewGPU::ClearCache(int x, int y, double scale) {
    // The test is geometric, so slots of other scales are freed too when their own larger or
    // smaller key overlaps this tile.
    const int t = TileSide(scale);
    const NRECT tile(x, y, t, t);
    for (Slot& s : slots) {
        if (s.image == nullptr || !Meets(s.key, tile)) continue;
        s.image.reset();
        s.dirty.SetNull();
    }
}

void CMangaViewGPU::DirtCache(const NRECT& r, double scale) {
    // An empty rectangle changes nothing.
    if (r.w <= 0 || r.h <= 0) return;
    const int t = TileSide(scale);
    NRECT grid = r;
    // Grown to the tile grid of this scale, so the loop visits each tile origin the rectangle
    // touches. For example, t = 128 and r = (100, 50, 60, 20) visits the tiles at x 0 and x 128,
    // both at y 0.
    grid.Align(t);
    // 64-bit steps keep the loop from overflowing near the int limit.
    for (int64_t ty = grid.y; ty < grid.Bottom(); ty += t)
        for (int64_t tx = grid.x; tx < grid.Right(); tx += t)
            DirtCache(static_cast<int>(tx), static_cast<int>(ty), scale, r);
}

void CMangaViewGPU::DirtCache(int x, int y, double scale, const NRECT& part) {
    const int t = TileSide(scale);
    const NRECT tile(x, y, t, t);
    NRECT i;
    i.GetAnd(&part, &tile);
    if (i.IsNull()) return;
    // A tile covered whole gets nothing from its old pixels, so it is freed rather than redrawn in
    // part.
    if (i.w == t && i.h == t) {
        ClearCache(x, y, scale);
        return;
    }
    // The dirty part is kept relative to the tile's key, the coordinates RasterCacheMT reads.
    i.Move(-x, -y);
    for (Slot& s : slots) {
        if (s.image == nullptr || !Meets(s.key, tile)) continue;
        // A slot of another scale cannot be patched with this scale's part, so it is freed. A slot
        // of this scale grows its dirty rectangle by the part.
        if (s.scale != scale) {
            s.image.reset();
            s.dirty.SetNull();
        } else {
            s.dirty.Add(&i);
        }
    }
}

void CMangaViewGPU::FreeOldest() {
    Slot* oldest = nullptr;
    for (Slot& s : slots) {
        // Any free slot ends the search with nothing evicted, so eviction only happens when every
        // slot holds an image.
        if (s.image == nullptr) return;
        // Strict < keeps the first slot among equal stamps.
        if (oldest == nullptr || s.stamp < oldest->stamp) oldest = &s;
    }
    if (oldest == nullptr) return;
    oldest->image.reset();
    oldest->dirty.SetNull();
}

bool CMangaViewGPU::Take(int i, const NRECT& key, double scale) {
    Slot& s = slots[static_cast<std::size_t>(i)];
    // Each take allocates a new image. On failure the slot stays free and the caller gets false.
    s.image = std::make_unique<CImage32>();
    if (!s.image->Resize(kTile, kTile)) {
        s.image.reset();
        return false;
    }
    s.key = key;
    s.scale = scale;
    // A null dirty rectangle on a fresh, undrawn image means RasterCacheMT draws the whole tile.
    s.dirty.SetNull();
    // The new stamp makes the slot the most recently used.
    s.stamp = ++clock;
    return true;
}

CImage32* CMangaViewGPU::GetCache(CMangaViewDraw* draw, int x, int y, int level, double scale, bool* upToDate) {
    if (upToDate != nullptr) *upToDate = false;
    const int t = TileSide(scale);
    const NRECT key(x, y, t, t);
    // Evicting first leaves a free slot when the cache is full, so the scan below can end there.
    FreeOldest();
    for (int i = 0; i < slotCount; ++i) {
        Slot& s = slots[static_cast<std::size_t>(i)];
        // The scan stops at the first free slot, which takes the tile.
        if (s.image == nullptr) {
            if (!Take(i, key, scale)) return nullptr;
            if (draw != nullptr) RenderTile(draw, s.image.get(), key, level, scale, -1);
            return s.image.get();
        }
        if (s.key == key && s.scale == scale) {
            s.stamp = ++clock;
            // A clean hit is the only case that reports up to date. A dirty hit redraws the whole
            // tile, not just its dirty part.
            if (s.dirty.IsNull()) {
                if (upToDate != nullptr) *upToDate = true;
            } else {
                if (draw != nullptr) RenderTile(draw, s.image.get(), key, level, scale, -1);
                s.dirty.SetNull();
            }
            return s.image.get();
        }
    }
    return nullptr;
}

int CMangaViewGPU::CandidateCache(int x, int y, double scale) {
    const int t = TileSide(scale);
    const NRECT key(x, y, t, t);
    FreeOldest();
    for (int i = 0; i < slotCount; ++i) {
        Slot& s = slots[static_cast<std::size_t>(i)];
        // Returns the index of a freshly taken slot, or −1 when allocation fails.
        if (s.image == nullptr) return Take(i, key, scale) ? i : -1;
        if (s.key == key && s.scale == scale) {
            s.stamp = ++clock;
            // A clean hit gives −1, which RasterMipmapGPU counts as up to date.
            return s.dirty.IsNull() ? -1 : i;
        }
    }
    return -1;
}

void CMangaViewGPU::RasterCacheMT(CMangaViewDraw* draw, int index, int x, int y, int level, double scale, int worker) {
    if (draw == nullptr || index < 0 || index >= slotCount) return;
    Slot& s = slots[static_cast<std::size_t>(index)];
    if (s.image == nullptr) return;
    const int t = TileSide(scale);
    const NRECT key(x, y, t, t);
    // The whole tile is drawn when it is fresh (dirty is null) or dirty over its full side.
    bool whole = s.dirty.IsNull() || (s.dirty.w == t && s.dirty.h == t);
    if (!whole) {
        // Only the dirty part, grown to whole mip pixels.
        NRECT d = s.dirty;
        // For example, at scale 0.25 the grid is 4. Dirty (5, 9, 10, 3) grows to (4, 8, 12, 4), is
        // drawn as a 3 × 1 part, and is copied to mip pixel (1, 2).
        d.Align(std::max(TruncSat(1.0 / scale), 1));
        const NRECT sub(x + d.x, y + d.y, d.w, d.h);
        CImage32 part;
        if (part.Resize(TruncSat(d.w * scale), TruncSat(d.h * scale))) {
            draw->DrawCanvas(&part, sub, level, scale, true, worker, 0);
            draw->DrawOverlay(&part, sub, level, scale, worker);
            s.image->Blt(TruncSat(d.x * scale), TruncSat(d.y * scale), &part);
            draw->FillCanvasOuter(s.image.get(), sub, scale);
        } else {
            // If the part image cannot be allocated, the whole tile is drawn instead.
            whole = true;
        }
    }
    if (whole) RenderTile(draw, s.image.get(), key, level, scale, worker);
    // This slot is up to date until the next DirtCache.
    s.dirty.SetNull();
}

double CMangaViewGPU::MB() const {
    double bytes = 0;
    for (const Slot& s : slots)
        if (s.image != nullptr) bytes += static_cast<double>(s.image->Height()) * s.image->Stride();
    return bytes / 1000.0 / 1000.0;
}

// 65536 is 128 × 128 pixels at 4 bytes each. For example, 64 slots give 4.194304 MB.
double CMangaViewGPU::MaxMB() const { return static_cast<double>(slotCount) * kSlotBytes / 1000.0 / 1000.0; }

void CGPUCacheTread::Func(void* arg) {
    int slot = 0, threads = 0, id = 0;
    // Here slot is the worker's parallel slot, not a cache slot. It is passed on as the worker
    // index that picks the layer buffers.
    const Param* p = static_cast<const Param*>(GetParallelFuncParam(arg, slot, threads, id));
    if (p == nullptr || p->cache == nullptr) return;
    p->cache->RasterCacheMT(p->draw, p->index, p->x, p->y, p->level, p->scale, slot);
}

// --- the view's tile-cached pipeline ---

bool CMangaView::ClipGPU(int& x, int& y, int& w, int& h, bool& full) {
    const int cw = CanvasWidth(), ch = CanvasHeight();
    // An all-zero rectangle asks for the whole canvas and sets full.
    full = x == 0 && y == 0 && w == 0 && h == 0;
    if (full) {
        x = y = 0;
        w = cw;
        h = ch;
        return true;
    }
    NRECT r(x, y, w, h);
    NRECT canvas(0, 0, cw, ch), clipped;
    clipped.GetAnd(&r, &canvas);
    // A rectangle entirely outside the canvas gives false, and nothing is updated. For example,
    // (−10, 5, 30, 30) on a 100 × 100 canvas becomes (0, 5, 20, 30).
    if (clipped.IsNull()) return false;
    x = clipped.x;
    y = clipped.y;
    w = clipped.w;
    h = clipped.h;
    return true;
}

void CMangaView::PrepareMipmapGPU(const NRECT& target, std::vector<NRECT>& tileList, std::vector<NRECT>& destList,
                                  int x, int y, int w, int h, double s, double cz, double mz) {
    tileList.clear();
    destList.clear();
    const int t = CMangaViewGPU::TileSide(s);
    NRECT range(x, y, w, h);
    // Tile columns c0..c1 and rows r0..r1 are end-exclusive. For example, with s = 0.5 (t = 256),
    // x 300 and w 400 align to 256..768, which gives columns 1 and 2.
    range.Align(t);
    const int c0 = range.x / t, r0 = range.y / t, c1 = range.Right() / t, r1 = range.Bottom() / t;
    // The tile origin floors as the software pipeline places its shown image,
    // so that both put every pixel in the same place.
    const double originX = target.w * 0.5 - CanvasWidth() * 0.5 * (s * cz);
    // Centres the canvas in the target at s·cz target pixels per document pixel; the view offset
    // is then added, divided by mz.
    const double originY = target.h * 0.5 - CanvasHeight() * 0.5 * (s * cz);
    tileOriginX = FloorSat(originX + info->viewX / mz);
    tileOriginY = FloorSat(originY + info->viewY / mz);
    // Each tile of 128 mip pixels covers ceil(128·cz) target pixels. For example, cz = 2 gives
    // 256, and column 3 lands at origin + 768.
    const int side = TruncSat(std::ceil(CMangaViewGPU::kTile * cz));
    for (int j = r0; j < r1; ++j) {
        for (int i = c0; i < c1; ++i) {
            const int dx = tileOriginX + TruncSat(i * CMangaViewGPU::kTile * cz);
            const int dy = tileOriginY + TruncSat(j * CMangaViewGPU::kTile * cz);
            // Tiles wholly outside the target are left out of both lists, so the two lists always
            // stay index-aligned.
            if (dx + side < 0 || dy + side < 0 || dx >= target.w || dy >= target.h) continue;
            destList.emplace_back(dx, dy, side, side);
            tileList.emplace_back(i * t, j * t, t, t);
        }
    }
}

void CMangaView::RasterMipmapGPU(const std::vector<NRECT>& tileList, double s, int level) {
    CMangaViewGPU& cache = *tileCache;
    // An empty list returns early, which also keeps the hit-rate division at the end from dividing
    // by zero.
    if (tileList.empty()) return;
    int upToDate = 0;
    if (!NMultiThread()) {
        for (const NRECT& t : tileList) {
            bool hit = false;
            // Each tile is drawn serially here if new or dirty; hit counts clean finds.
            cache.GetCache(draw.get(), t.x, t.y, level, s, &hit);
            upToDate += hit ? 1 : 0;
        }
    } else {
        std::vector<CGPUCacheTread::Param> params;
        params.reserve(tileList.size());
        // A full cache may evict a slot handed out earlier in this pass and
        // hand it out again: the later tile takes the record over, so no two
        // workers draw into one image. The earlier tile is drawn when the
        // display asks for it.
        std::vector<int> recordOfSlot(static_cast<std::size_t>(cache.SlotCount()), -1);
        for (const NRECT& t : tileList) {
            const int index = cache.CandidateCache(t.x, t.y, s);
            if (index < 0) {
                // −1 also covers a slot that could not be had. Such a tile is still counted as up
                // to date.
                ++upToDate;
                continue;
            }
            const CGPUCacheTread::Param p{t.x, t.y, level, s, index, &cache, draw.get()};
            int& record = recordOfSlot[static_cast<std::size_t>(index)];
            if (record >= 0) {
                params[static_cast<std::size_t>(record)] = p;
            } else {
                record = static_cast<int>(params.size());
                params.push_back(p);
            }
        }
        std::vector<void*> list;
        list.reserve(params.size());
        // Pointers are taken only after params stops growing, so they stay valid.
        for (CGPUCacheTread::Param& p : params) list.push_back(&p);
        NRunInfo run(&CGPUCacheTread::Func);
        NRun(&run, list);
    }
    // For example, 30 clean tiles out of 40 give 75.
    cache.hitRate = static_cast<int32_t>(int64_t{upToDate} * 100 / static_cast<int64_t>(tileList.size()));
}

void CMangaView::DisplayTestGPU3(win::HWND wnd, int x, int y, int w, int h, bool tmpNeeded, bool full,
                                 const std::vector<NRECT>& tileList, const std::vector<NRECT>& destList, double cz,
                                 const CUpdateViewState& state) {
    const CMangaViewInfo& v = *info;
    const CViewMipInfo mip = v.MipInfo();
    // tmp collects the tiles when rotation, mirroring or a rest zoom needs a final resample into
    // the view; otherwise they go straight into the view.
    CImage32* target = tmpNeeded ? tmp.get() : view.get();
    const std::lock_guard<std::mutex> lock(viewImageLock);
    // A whole view starts from the colour outside the canvas; filled here,
    // under the lock, so that a repaint meanwhile still shows the last image.
    if (full) view->Fill(OuterColor());
    NRECT drawn;
    for (std::size_t k = 0; k < tileList.size(); ++k) {
        const NRECT& t = tileList[k];
        const NRECT& d = destList[k];
        // Tiles the raster stage filled come back clean here. A tile whose record was taken over,
        // or was never drawn, is drawn now on this thread.
        CImage32* image = tileCache->GetCache(draw.get(), t.x, t.y, mip.level, mip.scale, nullptr);
        if (image == nullptr) continue;
        // The caller's cz is at least 1, so this is the unscaled case. Larger cz stretches each
        // tile to its destination side.
        if (cz <= 1.0)
            target->Blt(d.x, d.y, image);
        else
            target->BltStr(d.x, d.y, d.w, d.h, image);
        // The union of placed tiles bounds the grid and brush-snap overlays.
        drawn.Add(&d);
    }
    aux->DrawGridGPU(target, drawn);
    aux->DrawBrushSnapGPU(target, drawn);

    // A part reaches the window through the rectangle of whole mip pixels
    // around it, and one more for the smoothing's neighbours: the part alone
    // can miss window pixels of mip pixels it only partly covers.
    NRECT sent(x, y, w, h);
    if (!full) {
        const int grid = std::max(TruncSat(1.0 / mip.scale), 1);
        if (v.zoom < 1.0) sent.Align(grid);
        sent.Extend(grid, grid);
    }
    // The part is mapped to view coordinates at the tile stretch, with room for rotation when
    // rotating or mirroring.
    const NRECT q = ImageToViewRect(sent.x, sent.y, sent.w, sent.h, v.UseRM(), drawScale);
    if (tmpNeeded) {
        const double r = v.rotation, mz = restZoom;
        const bool aa = IsAA(mz, r, state);
        CVector2<double> vec(v.scaleX, v.scaleY);
        // The centre of tmp is the pivot of the rotation into the view.
        const int tcx = TruncSat(tmp->Width() * 0.5), tcy = TruncSat(tmp->Height() * 0.5);
        const bool threaded = NMultiThread();
        if (full) {
            if (threaded)
                BltRot32MT(view.get(), tmp.get(), r, mz, aa, &vec, tcx, tcy);
            else
                BltRot32(view.get(), tmp.get(), r, mz, aa, &vec, tcx, tcy);
        } else if (threaded && int64_t{q.w} * q.h >= kBandedPartMipPixels) {
            BltRot32MT(view.get(), tmp.get(), r, mz, aa, &vec, q.x, q.y, q.w, q.h, tcx, tcy);
        } else {
            BltRot32(view.get(), tmp.get(), r, mz, aa, &vec, q.x, q.y, q.w, q.h, tcx, tcy);
        }
    }
    const NRECT bounds(0, 0, view->Width(), view->Height());
    NRECT shownPart = bounds;
    // A whole update shows the full view image. A part shows only where q meets the image.
    if (!full) shownPart.GetAnd(&q, &bounds);
    UVPostProcessGPU(shownPart);
    // Pixels reach the window only when the state asks for it and something is inside the view.
    if (state.present && !shownPart.IsNull()) PushDisplay(wnd, view.get(), shownPart);
}

void CMangaView::UVPostProcessGPU(const NRECT& shownPart) {
    CMangaLayer* layer = document != nullptr ? document->ActiveLayer() : nullptr;
    // The anchor needs an active layer that is visible and the anchor option. DrawAnchorMaterial
    // receives the layer even when it is null.
    if (layer != nullptr && document->LayerVisible(document->layers.Current()) && aux->ShowAnchor())
        aux->DrawAnchor(view.get(), layer);
    aux->DrawFloatingHandles(view.get(), floating);
    aux->DrawAnchorMaterial(view.get(), layer);
    // The view cache follows the view image here too: the snap-curve display
    // and the quick overlays copy it back into the view image.
    if (!shownPart.IsNull()) CopyViewToCache(&shownPart);
    // The button is drawn after the copy, so the view cache holds the image without it.
    UVDrawOverlayButton(view.get());
}

void CMangaView::UpdateViewPartGPU3(win::HWND wnd, int x, int y, int w, int h, const CUpdateViewState& state) {
    bool full = false;
    // A rectangle outside the canvas ends the update with nothing drawn.
    if (!ClipGPU(x, y, w, h, full)) return;
    const CMangaViewInfo& v = *info;
    const CViewMipInfo mip = v.MipInfo();
    // For zoom above 1, drawScale is a power of two and restZoom the rest. For example, zoom 3
    // gives 4 and 0.75: tiles are stretched 4× and then scaled by 0.75.
    GetCzMz(mip.scale, mip.rest, v.zoom, &drawScale, &restZoom);
    const bool tmpNeeded = mip.rest != 1.0 || v.UseRM();
    if (full) {
        const CBenchStage timer(kSlotResizeTmp);
        UVResizeViewTmp(view.get(), restZoom, v.rotation);
        // Only a whole update resizes the view and tmp, and fills around tmp.
        if (tmpNeeded) FillTmpAround(NRECT());
    }
    const double cz = drawScale > 1.0 ? drawScale : 1.0;
    // With zoom at or below 1, tiles are copied unscaled and the mip rest zoom is left for the
    // resample.
    const double mz = drawScale > 1.0 ? restZoom : mip.rest;
    const CImage32* target = tmpNeeded ? tmp.get() : view.get();
    CMangaViewGPU& cache = *tileCache;
    PrepareMipmapGPU(NRECT(0, 0, target->Width(), target->Height()), cache.tiles, cache.destinations, x, y, w, h,
                     mip.scale, cz, mz);
    {
        const CBenchStage timer(kSlotRaster);
        RasterMipmapGPU(cache.tiles, mip.scale, mip.level);
    }
    // This timer runs until the function returns, so it times the whole display stage.
    const CBenchStage timer(kSlotDisplay);
    DisplayTestGPU3(wnd, x, y, w, h, tmpNeeded, full, cache.tiles, cache.destinations, cz, state);
}

}  // namespace neet
