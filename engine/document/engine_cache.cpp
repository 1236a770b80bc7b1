// The copy buffers of the active layer and selection, the composite caches
// and the preview sizes.
#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

#include "engine/document/engine.h"
#include "engine/document/layer_store.h"
#include "engine/image/blt.h"
#include "engine/image/rect_blt.h"

namespace neet {

namespace {

// The copy buffer of the depth of a store.
template <class Store>
Store& CopyBufferOf(CMangaCore& core) {
    // Picked at compile time from the store type; any type other than Tile64, Tile32 or Tile8 gets
    // copy1.
    if constexpr (std::is_same_v<Store, Tile64>)
        return core.copy64;
    else if constexpr (std::is_same_v<Store, Tile32>)
        return core.copy32;
    else if constexpr (std::is_same_v<Store, Tile8>)
        return core.copy8;
    else
        return core.copy1;
}

}  // namespace

// Drops every cached line and pixel tile, so the next CacheLine or PixelGet rasterizes the canvas
// anew.
void CMangaEngine::ClearCache() {
    for (auto& row : lineCache) row.reset();
    pixelCache.Clear();
}

// All four buffers are emptied first, so afterwards at most the buffer of the active layer's depth
// holds anything.
void CMangaEngine::UpdateCopy() {
    copy64.Clear();
    copy32.Clear();
    copy8.Clear();
    copy1.Clear();
    CMangaLayer* layer = ActiveLayer();
    if (layer == nullptr) return;
    // Folders, vector and text layers have no copy.
    WithKindStore(
        *layer, [&](auto& store, auto&) { CopyBufferOf<std::remove_reference_t<decltype(store)>>(*this).Copy(store); });
    density.ResizeGauss(layer->Width(), layer->Height());
}

// Refreshes only the buffer of the active layer's depth. A rectangle equal to the whole store
// takes a full Copy; any other takes Sync over just that rectangle. The other buffers are left
// untouched.
void CMangaEngine::UpdateCopy(int x, int y, int w, int h) {
    CMangaLayer* layer = ActiveLayer();
    if (layer == nullptr) return;
    const NRECT r(x, y, w, h);
    WithKindStore(*layer, [&](auto& store, auto&) {
        auto& copy = CopyBufferOf<std::remove_reference_t<decltype(store)>>(*this);
        if (r.Same(store.Width(), store.Height()))
            copy.Copy(store);
        else
            copy.Sync(store, &r);
    });
    density.ClearGauss();
}

void CMangaEngine::UpdateCopySelect() {
    copySelect.Clear();
    if (const CMangaSelect* s = ActiveSelect()) copySelect.Copy(s->mask);
}

// A rectangle covering the whole mask is a full copy; otherwise only that rectangle is copied, at
// the same coordinates in both.
void CMangaEngine::UpdateCopySelect(int x, int y, int w, int h) {
    CMangaSelect* s = ActiveSelect();
    if (s == nullptr) return;
    if (NRECT(x, y, w, h).Same(s->mask.Width(), s->mask.Height())) {
        copySelect.Copy(s->mask);
        return;
    }
    CBltInfo<TBpp8> info;  // a plain copy at full opacity
    BltRect(&info, &copySelect, x, y, &s->mask, x, y, w, h);
}

// The reverse of UpdateCopy: the rectangle goes from the copy buffer back into the layer's store.
// The layer is told of the change only when it had a store of one of the four depths.
void CMangaEngine::UnsyncCopy(const NRECT* r) {
    CMangaLayer* layer = ActiveLayer();
    if (layer == nullptr || r == nullptr) return;
    const bool restored = WithKindStore(*layer, [&](auto& store, auto&) {
        using Store = std::remove_reference_t<decltype(store)>;
        CBltInfo<typename Store::PixelType> info;  // a plain copy at full opacity
        BltRect(&info, &store, r->x, r->y, &CopyBufferOf<Store>(*this), r->x, r->y, r->w, r->h);
    });
    if (restored) layer->OnUpdate(*r);
}

// Restores the selection mask inside r from copySelect, then reports r as changed.
void CMangaEngine::UnsyncCopySelect(const NRECT* r) {
    CMangaSelect* s = ActiveSelect();
    if (s == nullptr || r == nullptr) return;
    CBltInfo<TBpp8> info;
    BltRect(&info, &s->mask, r->x, r->y, &copySelect, r->x, r->y, r->w, r->h);
    s->OnUpdate(r);
}

// Points outside the canvas read as zero. A tile is rasterized on its first read; the negative
// offset shifts the slice so the tile's column starts at zero. If the tile cannot be allocated,
// the cache's colour for that tile is returned instead.
TBpp32 CMangaEngine::PixelGet(int x, int y) {
    if (x < 0 || y < 0 || x >= width || y >= height) return TBpp32(0u);
    const int col = x / kTileEdge, row = y / kTileEdge;
    CImage32* tile = pixelCache.Tile(col, row);
    if (tile == nullptr) {
        tile = pixelCache.TileAlloc(col, row);
        if (tile == nullptr) return pixelCache.TileColor(col, row);
        CRasterizeOption option;
        option.halftoneGray = true;
        option.bgColor = TBpp32(0u);
        raster->RasterizeSlice(tile, option, row, -kTileEdge * col);
    }
    return tile->PixelGet(x & kTileMask, y & kTileMask);
}

TBpp32* CMangaEngine::FallbackLine() {
    // Whoever reads it (the bucket fill, the wand) must find no stale colours.
    if (lineFallback != nullptr) std::fill_n(lineFallback.get(), width, TBpp32(0u));
    return lineFallback.get();
}

// A cached line is returned whatever masked asks for. On a miss, the whole 64-row band holding y
// is rasterized and split into lines: y = 130 fills rows 128 to 191, and with height 150 only rows
// 128 to 149.
TBpp32* CMangaEngine::CacheLine(int y, bool masked) {
    if (y < 0 || y >= height) return nullptr;
    if (lineCache[y] != nullptr) return lineCache[y].get();
    CMangaSelect* select = ActiveSelect();
    if (masked && select == nullptr) return nullptr;
    constexpr int kBand = 64;
    const int slice = y / kBand;
    CImage32 band;
    if (!band.Resize(width, kBand)) return FallbackLine();
    CRasterizeOption option;
    option.halftoneGray = true;
    option.bgColor = TBpp32(0u);
    raster->RasterizeSlice(&band, option, slice, 0);
    // Moves the selection's rows of this band into the band's pixels.
    if (masked) {
        CBltInfo<TBpp32> info;
        info.type = TBltType::ArgbMove;
        BltRect(&info, &band, 0, 0, &select->mask, 0, slice * kBand, width, kBand);
    }
    for (int r = 0; r < kBand && slice * kBand + r < height; ++r) {
        std::unique_ptr<TBpp32[]> row(new (std::nothrow) TBpp32[static_cast<size_t>(width)]);
        // A row that cannot be allocated stays uncached; if it is row y, the fallback line is
        // returned.
        if (row == nullptr) continue;
        std::memcpy(row.get(), band.PixelAddress(0, r), sizeof(TBpp32) * static_cast<size_t>(width));
        lineCache[slice * kBand + r] = std::move(row);
    }
    return lineCache[y] != nullptr ? lineCache[y].get() : FallbackLine();
}

void CMangaEngine::ResizePreview(int w, int h) {
    preview->Resize(w, h);
    // The smallest of 1/32 … 1 at which the whole canvas is at least as wide
    // as the preview, so that the navigator never enlarges.
    double s = 1.0 / 32;
    // For example, width 1000 and w 200: 1/16 gives 62.5 and 1/8 gives 125, both too small, so 1/4
    // (250) is chosen. If no fraction reaches w (width 300, w 400), s stays 1.
    if (w * 32.0 > width) {
        s = 1.0;
        for (double f : {1.0 / 16, 1.0 / 8, 1.0 / 4, 1.0 / 2}) {
            if (f * width >= w) {
                s = f;
                break;
            }
        }
    }
    previewScale = s;
    const int sw = static_cast<int>(width * s), sh = static_cast<int>(height * s);
    previewScaled->Resize(sw, sh);
    // Only vector layers get a navigator image of the scaled size, redrawn here.
    for (int i = 0; i < layers.Count(); ++i) {
        CMangaLayer* layer = layers.Item(i);
        if (!layer->IsVector()) continue;
        layer->naviImage.Resize(sw, sh);
        layer->UpdateNavi();
    }
}

}  // namespace neet
