/*
 * Builds and tears down a document with its companions, copies one document into another, sets up
 * new canvases from a size or an image, and moves the active layer. Copy first runs CopyProp to
 * get empty layers and selections in the source's numbers, bound to this document, then fills each
 * by index, so both tables must line up. The initialisations that make a layer end in SetActive,
 * which clamps the index, marks only that layer and hands over to AfterSetActive to refresh the
 * copy buffers and animation state.
 */
#include "engine/document/engine.h"

#include <algorithm>
#include <string>
#include <type_traits>

#include "engine/base/message.h"
#include "engine/base/utility.h"
#include "engine/document/layer_store.h"
#include "engine/image/blt.h"
#include "engine/image/rect_blt.h"

namespace neet {

namespace {

// Message 0: the default layer name ("Layer" in English).
constexpr TMangaString kDefaultLayerName = 0;

}  // namespace

CMangaEngine::CMangaEngine(CMangaAlign* align_, CMangaSystem* system_) : CMangaCore(align_, system_) {
    // One row slot per canvas row, sized from the height the base constructor set; OnResize sizes
    // it again.
    lineCache.resize(static_cast<size_t>(height));
    animation = std::make_unique<CMangaEngineAnimation>(this);
    merged = std::make_unique<CMangaEngineMerged>(this);
    raster = std::make_unique<CMangaEngineRaster>(this);
    overlay = std::make_unique<CMangaEngineOverlay>(this);
    cms = std::make_unique<CMangaEngineCMS>();
}

CMangaEngine::~CMangaEngine() {
    ClearCache();
    lineCache.clear();
    lineFallback.reset();
    animation.reset();
    merged.reset();
    raster.reset();
    overlay.reset();
    cms.reset();
    snaps.clear();
    ClearSelects();
    layers.clear();
}

// --- copying ---

void CMangaEngine::CopyProp(const CMangaEngine* src) {
    // Copying into itself would clear the very layers it is about to count.
    if (src == nullptr || src == this) return;
    CMangaCore::Copy(src);
    OnResize(src->width, src->height);
    layers.clear();
    for (int i = 0; i < src->layers.Count(); ++i) {
        // Placeholder layers only, one per source layer, for Copy to fill by index; a failed add
        // leaves the table shorter, and Copy then stops at its end.
        if (CMangaLayer* layer = layers.add(nullptr)) layer->document = this;
    }
    ClearSelects();
    // AddSelect makes each new selection active, so the last one ends active.
    for (int i = 0; i < src->selectNum; ++i) AddSelect();
}

void CMangaEngine::Copy(const CMangaEngine* src) {
    if (src == nullptr || src == this) return;
    CopyProp(src);
    for (int i = 0; i < layers.Count(); ++i) layers.Item(i)->Copy(src->layers.Item(i), this);
    for (int i = 0; i < selectNum; ++i) {
        selects[i]->Copy(src->selects[i].get());
        selects[i]->core = this;  // the copy took the source's document
    }
    // Overlays are rebuilt from scratch; an overlay that cannot be added is skipped.
    overlay->ClearOverlay();
    for (int i = 0; i < src->overlay->OverlayNum(); ++i) {
        if (COverlayImage* o = overlay->AddOverlay()) o->Copy(src->overlay->Overlay(i));
    }
    // −1 for an empty source, which SetActive turns into emptied copy buffers.
    SetActive(src->layers.Count() > 0 ? src->layers.Current() : -1);
}

// --- initialisation ---

void CMangaEngine::ClearSelects() {
    for (auto& s : selects) s.reset();
    selectNum = 0;
    selectActive = 0;
}

CMangaSelect* CMangaEngine::AddSelect() {
    if (selectNum >= kMaxSelects) return nullptr;
    selects[selectNum] = std::make_unique<CMangaSelect>();
    CMangaSelect* s = selects[selectNum].get();
    s->core = this;
    // With 2 selections the new one takes slot 2, becomes active and selectNum becomes 3.
    selectActive = selectNum++;
    return s;
}

void CMangaEngine::Initialize(int w, int h) {
    OnResize(w, h);
    layers.clear();
    ClearSelects();
    if (CMangaSelect* s = AddSelect()) {
        // Sized by width and height as OnResize left them.
        s->mask.Resize(width, height);
        s->mipmap.Resize();
        s->ResizeThumb();  // sized and cleared
    }
}

void CMangaEngine::Initialize(int w, int h, TLayerType kind) {
    Initialize(w, h);
    CMangaLayer* layer = layers.add(nullptr);
    if (layer == nullptr) return;
    layer->document = this;
    layer->Initialize(width, height);
    layer->kind = kind;
    layer->ResizeThumb();
    layer->ClearThumb();
    // The layer is already in the table when NextLayerID scans it.
    layer->SetName(S(kDefaultLayerName) + std::to_wstring(NextLayerID()));
    layer->UpdateHistogram();
    SetActive(layers.Current());
}

template <class Image>
void CMangaEngine::InitializeFrom(const Image* image, TLayerType kind) {
    if (image == nullptr) return;
    Initialize(image->Width(), image->Height(), kind);
    CMangaLayer* layer = ActiveLayer();
    if (layer == nullptr) return;
    // WithKindStore hands over the store of the layer's kind; a store of the image's own type is
    // copied, one whose tiles are the image's type gets a blit, and any other pairing leaves the
    // layer empty.
    WithKindStore(*layer, [&](auto& store, auto&) {
        using Store = std::remove_reference_t<decltype(store)>;
        if constexpr (std::is_same_v<Store, Image>) {
            store.Copy(*image);  // tile for tile
        } else if constexpr (std::is_same_v<typename Store::TileType, Image>) {
            CBltInfo<typename Store::PixelType> info;  // a plain copy at full opacity
            BltRect(&info, &store, 0, 0, const_cast<Image*>(image), 0, 0, image->Width(), image->Height());
        }
    });
    AfterInitializeFromImage(layer);
}

void CMangaEngine::Initialize(const Tile64* image) { InitializeFrom(image, LayerType64Bpp); }
void CMangaEngine::Initialize(const Tile32* image) { InitializeFrom(image, LayerType32Bpp); }
void CMangaEngine::Initialize(const Tile8* image) { InitializeFrom(image, LayerType8Bpp); }
void CMangaEngine::Initialize(const Tile1* image) { InitializeFrom(image, LayerType1Bpp); }
void CMangaEngine::Initialize(const CImage32* image) { InitializeFrom(image, LayerType32Bpp); }
void CMangaEngine::Initialize(const CImage8* image) { InitializeFrom(image, LayerType8Bpp); }
void CMangaEngine::Initialize(const CImage1* image) { InitializeFrom(image, LayerType1Bpp); }

void CMangaEngine::AfterInitializeFromImage(CMangaLayer* layer) {
    if (layer == nullptr) return;
    layer->ResizeThumb();
    layer->OnUpdate();
    layer->UpdateHistogram();
    SetActive(layers.Current());
}

// Ids are not reused below the largest: ids 3, 7 and 5 give 8.
int CMangaEngine::NextLayerID() const {
    if (layers.Count() == 0) return 1;
    int largest = layers.Item(0)->id;
    for (int i = 1; i < layers.Count(); ++i) largest = std::max(largest, layers.Item(i)->id);
    return largest + 1;
}

void CMangaEngine::OnResize(int w, int h) {
    ForceResolution(w, h);
    width = w;
    height = h;
    ClearCache();
    pixelCache.Resize(w, h);
    merged->OnResize(w, h);
    lineCache.clear();
    lineCache.resize(static_cast<size_t>(h));
    // nothrow: the spare row is null when the allocation fails.
    lineFallback.reset(new (std::nothrow) TBpp32[static_cast<size_t>(w)]);
    density.ResizeDensity(w, h);
    copy64.Resize(w, h);
    copy32.Resize(w, h);
    copy8.Resize(w, h);
    copy1.Resize(w, h);
    copySelect.Resize(w, h);
    // A quarter of the canvas each way, rounded down: 10 × 10 gives 2 × 2.
    previewScaled->Resize(w / 4, h / 4);
}

void CMangaEngine::OnLayerResize(CMangaLayer* layer) {
    density.ResizeDensity(width, height);
    // Only the levels of the store matching the layer's kind follow its new size.
    if (layer != nullptr) WithKindStore(*layer, [](auto&, auto& chain) { chain.Resize(); });
}

// --- the active layer ---

void CMangaEngine::SetActive(int i) {
    const int n = layers.Count();
    if (n == 0) {
        AfterSetActive(-1);
        return;
    }
    // With 5 layers, 9 becomes 4 and −1 becomes 0.
    i = std::clamp(i, 0, n - 1);
    layers.entries.SetCurrent(i);
    // The marks table may be shorter than the layer table; only within it is the selection reset
    // to this one layer.
    if (i < layers.marks.Count()) {
        layers.marks.SetCurrent(i);
        layers.ClearSelected();
        layers.SetSelected(i, true);
        layers.select_adjust();
    }
    AfterSetActive(i);
}

void CMangaEngine::SetActiveByID(int id) {
    const int i = FindLayerIndexByID(id);
    if (i >= 0) SetActive(i);
}

void CMangaEngine::AfterSetActive(int i) {
    // Decided by the table's count, not by i, so an empty table clears the buffers whatever index
    // comes in.
    if (layers.Count() == 0) {
        // Nothing is active: the copy buffers hold nothing to restore.
        copy64.Clear();
        copy32.Clear();
        copy8.Clear();
        copy1.Clear();
        copySelect.Clear();
        return;
    }
    UpdateCopy();
    UpdateCopySelect();
    density.ResizeDensity(width, height);
    if (animation->enabled && layers.entries.InRange(i)) {
        // The animation is told the top-level ancestor, so a layer inside a folder selects its
        // folder's frame.
        const int root = RootLayerIndex(i);
        animation->SetActiveFromLayer(root);
        animation->UpdateOnion(root);
    }
}

void CMangaEngine::ClearLayerEdited() {
    for (int i = 0; i < layers.Count(); ++i) layers.Item(i)->SetEdited(false);
}

}  // namespace neet
