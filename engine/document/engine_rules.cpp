// Whether a layer command applies to the document as it is: the layer panel,
// the menus, the canvas input and the edit commands ask before they offer or
// run one. Nothing here changes the document.
#include <vector>

#include "engine/document/engine.h"
#include "engine/document/layer_store.h"

namespace neet {

bool CMangaEngine::CanAddLayer() const { return layers.Count() != kMaxLayers; }

bool CMangaEngine::CanCombineInFolder() const { return layers.Count() != kMaxLayers; }

bool CMangaEngine::CanAddKVP() const {
    const CMangaLayer* active = ActiveLayer();
    if (layers.Count() == kMaxLayers || active == nullptr || active->parentId != -1) return false;
    // The added layers must not split a clipping group or a mask from its base.
    const CMangaLayer* above = layers.Item(layers.Current() + 1);
    return above == nullptr || !above->ClippingOrMasking();
}

bool CMangaEngine::CanRasterLayer() const {
    const CMangaLayer* active = ActiveLayer();
    return active != nullptr && (active->IsVector() || active->IsFolder()) && layers.Count() != kMaxLayers;
}

bool CMangaEngine::CanDuplicateLayer() const {
    const int n = layers.Count();
    if (n == 0) return true;
    const int a = layers.Current();
    if (layers.SelectedCount() == 1) {
        int first = 0, last = 0;
        const CMangaLayer* active = ActiveLayer();
        if (active != nullptr && active->IsFolder() && FolderRange(a, &first, &last))
            return n + (last - first + 1) <= kMaxLayers;
        return n != kMaxLayers;
    }
    // So that DuplicateLayerSelected always finds room.
    return n + static_cast<int>(AffectedLayerIndex().size()) <= kMaxLayers;
}

bool CMangaEngine::CanRemoveLayer() const {
    const int n = layers.Count();
    const int a = layers.Current();
    if (n <= 1 || !layers.entries.InRange(a)) return false;
    if (static_cast<int>(AffectedLayerIndex().size()) == n) return false;
    if (LayerLocked(a)) return false;
    // A folder that holds every other layer would leave nothing.
    const CMangaLayer* active = layers.Item(a);
    if (active->IsFolder()) return n - static_cast<int>(BelongLayerIndex(a).size()) - 1 > 0;
    return true;
}

bool CMangaEngine::CanFillLayer() const {
    const CMangaLayer* active = ActiveLayer();
    return active != nullptr && active->Visible() && !active->Locked() && layers.SelectedCount() == 1 &&
           active->TypeBitmap();
}

bool CMangaEngine::CanBrushLayer() const { return CanFillLayer(); }

bool CMangaEngine::CanClearLayer() const {
    const CMangaLayer* active = ActiveLayer();
    if (active == nullptr || !active->Visible() || active->Locked()) return false;
    if (active->IsText() || active->IsFolder()) return false;
    return !active->IsVector() || active->objects.Count() > 0;
}

bool CMangaEngine::HasTransformPixel(const CMangaLayer* layer) const {
    if (layer == nullptr) return false;
    if (layer->TypeBitmap()) return layer->SomeTileColored();
    if (!layer->IsFolder()) return false;
    const NRECT r = FolderRect(false);  // the active folder's
    return r.w > 0 && r.h > 0;
}

bool CMangaEngine::CanTransformLayer() const {
    const int a = layers.Current();
    if (ActiveLayer() == nullptr || !LayerVisible(a) || LayerLocked(a)) return false;
    return layers.SelectedCount() <= 1 && HasTransformPixel(ActiveLayer());
}

bool CMangaEngine::CanLayerToSelect() const {
    return layers.SelectedCount() <= 1 && HasTransformPixel(ActiveLayer());
}

bool CMangaEngine::CanLayerUpper() const {
    const int n = layers.Count();
    return n >= 2 && layers.Current() != n - 1;
}

bool CMangaEngine::CanLayerLower() const {
    // The bottom layer of a folder can still leave it.
    return layers.Count() >= 2 && (layers.Current() != 0 || layers.Item(0)->parentId != -1);
}

bool CMangaEngine::CanLayerInsert(int target, int dragged, bool* out) const {
    *out = true;
    if (target == dragged) return false;
    if (layers.SelectedCount() >= 2) {
        const std::vector<int> affected = AffectedLayerIndex();
        if (!affected.empty() && (target < affected.front() || target > affected.back())) {
            *out = false;
            return true;
        }
        return false;
    }
    const CMangaLayer* moved = layers.Item(dragged);
    if (moved != nullptr) {
        if (target == dragged + 1) {  // where it already is
            *out = false;
            return false;
        }
        if (!moved->IsFolder()) {
            *out = false;
            return true;
        }
    }
    // A folder cannot go into itself.
    const CMangaLayer* at = layers.Item(target);
    if (moved != nullptr && at != nullptr && at->parentId != -1 && BelongFolder(target, moved->id)) return false;
    *out = false;
    return true;
}

bool CMangaEngine::CanClippingLayer(int index) const {
    const CMangaLayer* active = ActiveLayer();
    if (active == nullptr) return false;
    if (active->Clipping()) return true;
    if (active->Masking()) return false;
    for (int j = 0; j < index && j < layers.Count(); ++j)
        if (!layers.Item(j)->Clipping()) return true;
    return false;
}

bool CMangaEngine::CanMaskLayer(int index) const {
    const CMangaLayer* active = ActiveLayer();
    if (active == nullptr) return false;
    if (active->Masking()) return true;
    return index != 0 && !active->Clipping();
}

bool CMangaEngine::CanMaterialUpper() const {
    const CMangaLayer* active = ActiveLayer();
    return active != nullptr && active->overlay.Exists() &&
           active->overlay.list.Current() != active->overlay.list.Count() - 1;
}

bool CMangaEngine::CanMaterialLower() const {
    const CMangaLayer* active = ActiveLayer();
    return active != nullptr && active->overlay.Exists() && active->overlay.list.Current() != 0;
}

bool CMangaEngine::CanAddText(int index) const {
    const CMangaLayer* layer = layers.Item(index);
    if (layer == nullptr) return false;
    // A vector layer takes the text itself: it must show and be editable,
    // its folders too.
    if (layer->IsVector()) return LayerVisible(index) && !LayerLocked(index);
    // Otherwise a new layer goes beside it: only a folder's own flags count,
    // then its folders'. A folder that cannot be found ends the walk.
    if (layer->IsFolder() && (!layer->Visible() || layer->Locked())) return false;
    for (int step = 0; layer->parentId != -1 && step < layers.Count(); ++step) {
        layer = FindLayerByID(layer->parentId);
        if (layer == nullptr) return true;
        if (!layer->Visible() || layer->Locked()) return false;
    }
    return true;
}

NRECT CMangaEngine::FolderRect(bool detail) const {
    NRECT r;
    const int a = layers.Current();
    const CMangaLayer* active = layers.Item(a);
    int first = 0, last = 0;
    if (active == nullptr || !active->IsFolder() || !FolderRange(a, &first, &last)) return r;
    for (int i = first; i <= last; ++i) {
        const CMangaLayer* layer = layers.Item(i);
        // Every raster depth counts: without a selection the transform
        // empties each visible, unlocked member whole and writes back only
        // this rectangle, so a member reaching past it would lose pixels.
        if (!LayerVisible(i) || LayerLocked(i)) continue;
        WithKindStore(*layer, [&](const auto& store, const auto&) {
            NRECT painted = detail ? store.AllocatedRectDetail() : store.AllocatedRect();
            if (painted.IsNull()) return;
            painted.Move(layer->OfsX(), layer->OfsY());
            r.Add(&painted);
        });
    }
    return r;
}

}  // namespace neet
