// The copy buffers of the active layer and selection, and the composite caches.
#include <type_traits>

#include "engine/document/engine.h"
#include "engine/document/layer_store.h"

namespace neet {

namespace {

// The copy buffer of the depth of a store.
template <class Store>
Store& CopyBufferOf(CMangaCore& core) {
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

void CMangaEngine::ClearCache() {
    for (auto& row : lineCache) row.reset();
    pixelCache.Clear();
}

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

void CMangaEngine::UpdateCopySelect() {
    copySelect.Clear();
    if (const CMangaSelect* s = ActiveSelect()) copySelect.Copy(s->mask);
}

}  // namespace neet
