// Duplicating, removing and merging layers. Every operation keeps a folder's
// members directly below it, gives copies ids above every existing one, and
// decides whether it fits before it inserts anything, so a refused one leaves
// no partial block behind.
#include <algorithm>
#include <string>

#include "engine/base/message.h"
#include "engine/document/engine.h"
#include "engine/image/blt.h"
#include "engine/image/rect_blt.h"
#include "engine/image/tile_jobs.h"

namespace neet {

namespace {

// Messages of the copy's name: "Copy of %0", and the words that mark a name
// as a copy's already.
constexpr TMangaString kNameCopy = 16;
constexpr TMangaString kNameCopyMark = 17;

// Blends a whole tiled source into a tiled destination at (dx, dy), one tile
// row of the destination per job.
template <class D, class S>
void BlendWhole(const CBltInfo<typename D::PixelType>& info, D& dst, int dx, int dy, S& src) {
    BltRectRows(info, dst, dx, dy, src, 0, 0, src.Width(), src.Height(), [](int) {});
}

// The layer's materials drawn over a copy of its store (store coordinates),
// so that a merge keeps what they show.
template <class Store>
void BakeMaterials(CMangaLayer& layer, const Store& store, Store& scratch) {
    scratch.Copy(store);
    CBltInfo<typename Store::PixelType> info;
    info.type = TBltType::NormalDA;
    BlendWhole(info, scratch, -layer.OfsX(), -layer.OfsY(), layer.overlay.overlay);
}

// A 1- or 8-bit layer's coverage painted in its colour, as a 32-bit image of
// its store's size.
template <class Coverage>
void PaintCoverage(const CMangaLayer& layer, Coverage& coverage, Tile32& scratch) {
    scratch.Resize(coverage.Width(), coverage.Height());
    CBltInfo<TBpp32> info;
    info.type = TBltType::NormalDA;
    info.color = layer.Color();
    BlendWhole(info, scratch, 0, 0, coverage);
}

}  // namespace

std::vector<int> CMangaEngine::AffectedLayerIndex() const {
    std::vector<int> ids;
    for (int i = 0; i < layers.Count(); ++i)
        if (layers.Selected(i)) ids.push_back(layers.Item(i)->id);
    std::vector<int> out;
    for (int i = 0; i < layers.Count(); ++i) {
        const int id = layers.Item(i)->id;
        for (int selected : ids) {
            if (id == selected || BelongFolder(i, selected)) {
                out.push_back(i);
                break;
            }
        }
    }
    return out;
}

bool CMangaEngine::CanSimpleDuplicate() const {
    const CMangaLayer* active = ActiveLayer();
    return active != nullptr && !HasMembers(layers.Current());
}

CMangaLayer* CMangaEngine::DuplicateLayer(int* index) {
    const int a = layers.Current();
    const CMangaLayer* active = layers.Item(a);
    if (active == nullptr) return nullptr;
    int first = 0, f = 0;
    if (active->IsFolder() && FolderRange(a, &first, &f)) {
        // The folder and its members, copied as one block above the folder
        // with the same shape: every id (and every parent id inside the
        // block) moves up by the same amount.
        const int n = f - first + 1;
        if (layers.Count() + n > kMaxLayers) return nullptr;
        std::vector<const CMangaLayer*> sources;
        int smallest = layers.Item(first)->id;
        for (int i = first; i <= f; ++i) {
            sources.push_back(layers.Item(i));
            smallest = std::min(smallest, layers.Item(i)->id);
        }
        const int d = NextLayerID() - smallest;
        for (int j = 0; j < n; ++j) {
            CMangaLayer* copy = layers.add(f + 1 + j);
            copy->Copy(sources[j], this);
            copy->id += d;
            // The copied folder stays where its source is.
            if (j < n - 1 && copy->parentId != -1) copy->parentId += d;
        }
        return nullptr;
    }
    if (layers.Count() >= kMaxLayers) return nullptr;
    const int pos = a + 1;
    if (index != nullptr) *index = pos;
    CMangaLayer* copy = layers.add(pos);
    copy->Copy(active, this);
    copy->id = NextLayerID();
    if (active->Name().find(S(kNameCopyMark)) == std::wstring::npos) {
        SParam(0, active->Name());
        copy->SetName(S(kNameCopy));
    }
    copy->UpdateHistogram();
    SetActive(pos);
    return copy;
}

void CMangaEngine::DuplicateLayerSelected() {
    const std::vector<int> affected = AffectedLayerIndex();
    if (affected.empty() || layers.Count() + static_cast<int>(affected.size()) > kMaxLayers) return;
    std::vector<int> ids;
    for (int i : affected) ids.push_back(layers.Item(i)->id);
    const int h = affected.back();
    const int parent = layers.Item(h)->parentId;
    const int next = NextLayerID();
    // The copies go above h, so the sources keep their indices.
    for (size_t j = 0; j < affected.size(); ++j) {
        const CMangaLayer* src = layers.Item(affected[j]);
        CMangaLayer* copy = layers.add(h + 1 + static_cast<int>(j));
        copy->Copy(src, this);
        copy->id = next + static_cast<int>(j);
        // A copied folder takes the copies of its members; the others land
        // in the folder of the highest source.
        const auto k = std::find(ids.begin(), ids.end(), src->parentId);
        copy->parentId = k != ids.end() ? next + static_cast<int>(k - ids.begin()) : parent;
    }
    SetActive(layers.Current());
}

void CMangaEngine::RemoveLayer(int i) {
    const CMangaLayer* layer = layers.Item(i);
    if (layer == nullptr) return;
    const int m = layer->IsFolder() ? static_cast<int>(BelongLayerIndex(i).size()) : 0;
    // The members lie directly below the folder. The marks are adjusted once
    // the block is gone, so that the active index keeps its number.
    for (int k = 0; k <= m; ++k) {
        layers.entries.erase(i - m);
        layers.marks.erase(i - m);
    }
    layers.select_adjust();
    SetActive(layers.Current());
}

void CMangaEngine::RemoveLayerSelected() {
    const std::vector<int> affected = AffectedLayerIndex();
    // At least one layer always remains.
    if (affected.empty() || static_cast<int>(affected.size()) >= layers.Count()) return;
    for (auto k = affected.rbegin(); k != affected.rend(); ++k) layers.erase(*k);
    for (int i = 0; i < layers.Count(); ++i) {
        CMangaLayer* layer = layers.Item(i);
        if (layer->parentId != -1 && FindLayerIndexByID(layer->parentId) < 0) layer->parentId = -1;
    }
    SetActive(layers.Current());
}

bool CMangaEngine::CanMergeDownLayer() const {
    const int a = layers.Current();
    const CMangaLayer* upper = layers.Item(a);
    const CMangaLayer* lower = layers.Item(a - 1);
    if (upper == nullptr || lower == nullptr) return false;
    if (upper->parentId != lower->parentId) return false;
    if (upper->Locked() || lower->Locked()) return false;
    if (!upper->TypeBitmap() || !lower->TypeBitmap()) return false;
    // Equal depths, or a lower depth onto a higher one below 64 bits.
    const bool pair = upper->kind == lower->kind || (upper->Is1Bpp() && (lower->Is8Bpp() || lower->Is32Bpp())) ||
                      (upper->Is8Bpp() && lower->Is32Bpp());
    if (!pair) return false;
    // Only a 32-bit lower layer blends by the upper one's mode.
    if (!lower->Is32Bpp() && upper->Mode() != lower->Mode()) return false;
    if (!upper->Is32Bpp() && !lower->Is32Bpp() && upper->ClippingOrMasking()) return false;
    // A clipping or masking 32-bit layer merges only into its group's base.
    if (upper->Is32Bpp() && upper->ClippingOrMasking() && !ClipBase(a - 1)) return false;
    return true;
}

void CMangaEngine::MergeDownLayer() { MergeDownLayer(layers.Count() == 0 ? -1 : layers.Current()); }

void CMangaEngine::MergeDownLayer(int i) {
    CMangaLayer* upper = layers.Item(i);
    CMangaLayer* lower = layers.Item(i - 1);
    if (upper == nullptr || lower == nullptr) return;
    const int dx = upper->OfsX() - lower->OfsX();
    const int dy = upper->OfsY() - lower->OfsY();
    CBltInfo<TBpp32> op;  // the upper layer's own blend onto 32 bits
    op.type = upper->Masking()    ? (upper->MaskingType() == 1 ? TBltType::SubAlpha_I : TBltType::SubAlpha)
              : upper->Clipping() ? upper->ClipOp()
                                  : upper->MergeOp();
    op.opacity = upper->Alpha();
    Tile32 scratch;
    if (upper->Is32Bpp() && lower->Is32Bpp()) {
        Tile32* src = &upper->image32;
        // The edge effect is kept unless the lower layer draws its own.
        if (upper->EffectType() != CMangaLayerProp::EffectNone && lower->EffectType() == CMangaLayerProp::EffectNone)
            src = &upper->effectImage;
        if (upper->overlay.Exists()) {
            BakeMaterials(*upper, *src, scratch);
            src = &scratch;
        }
        BlendWhole(op, lower->image32, dx, dy, *src);
    } else if (upper->Is64Bpp() && lower->Is64Bpp()) {
        Tile64 baked;
        Tile64* src = &upper->image64;
        if (upper->overlay.Exists()) {
            BakeMaterials(*upper, *src, baked);
            src = &baked;
        }
        CBltInfo<TBpp64> info;
        info.type = TBltType::NormalDA;
        info.opacity = static_cast<uint16_t>(upper->Alpha() * 257);
        BlendWhole(info, lower->image64, dx, dy, *src);
    } else if (upper->Is8Bpp() && lower->Is8Bpp()) {
        CBltInfo<TBpp8> info;
        info.type = TBltType::Color;
        info.color = TBpp8(255);
        info.opacity = upper->Alpha();
        BlendWhole(info, lower->image8, dx, dy, upper->image8);
    } else if (upper->Is1Bpp() && lower->Is1Bpp()) {
        CBltInfo<TBpp1> info;
        info.type = TBltType::Or;
        BlendWhole(info, lower->image1, dx, dy, upper->image1);
    } else if (upper->Is1Bpp() && lower->Is8Bpp()) {
        CBltInfo<TBpp8> info;  // full paint value: the upper opacity does not enter
        info.type = TBltType::Or;
        BlendWhole(info, lower->image8, dx, dy, upper->image1);
    } else if (lower->Is32Bpp() && (upper->Is8Bpp() || upper->Is1Bpp())) {
        if (upper->Is8Bpp())
            PaintCoverage(*upper, upper->image8, scratch);
        else
            PaintCoverage(*upper, upper->image1, scratch);
        BlendWhole(op, lower->image32, dx, dy, scratch);
    } else {
        return;  // a pair without a blend keeps both layers
    }
    lower->OnUpdate();
    layers.erase(i);
    if (layers.Count() > 0) SetActive(i - 1);
    Edit();
}

void CMangaEngine::MergeFolder() {
    const int f = layers.Current();
    CMangaLayer* folder = layers.Item(f);
    if (folder == nullptr || !folder->IsFolder() || layers.Count() >= kMaxLayers) return;
    const std::wstring name = folder->Name();
    const bool clipping = folder->Clipping();
    const bool masking = folder->Masking();
    const int maskingType = folder->MaskingType();
    const int parentId = folder->parentId;
    const TLayerMode mode = folder->Mode();
    Tile32 flat;
    raster->RasterizeFolder(&flat, folder);

    CMangaLayer* layer = layers.add(f + 1);
    int index = layers.Current();
    AddLayerInit(32, 0, nullptr, layer, &index);
    layer->image32.Swap(flat);  // the composite is canvas-sized, as the new store
    layer->OnUpdate();
    layer->ResizeThumb();
    layer->UpdateThumb();
    layer->parentId = parentId;
    layer->SetMode(mode);
    // The folder goes with its members; the new layer stays active.
    SetActive(f);
    RemoveLayer(f);
    SetActiveByID(layer->id);
    layer->SetName(name);
    if (mode == LayerModeThrough) layer->SetMode(LayerModeNormal);
    if (clipping) layer->SetClipping(true);
    if (masking) {
        layer->SetMasking(true);
        layer->SetMaskingType(maskingType);
    }
}

bool CMangaEngine::CanMergeFolder() const {
    const CMangaLayer* active = ActiveLayer();
    return layers.Count() < kMaxLayers && active != nullptr && active->IsFolder() && HasMembers(layers.Current());
}

}  // namespace neet
