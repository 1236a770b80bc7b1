// The undo and notification bracket of the filters.
#include "engine/commands/filter_bracket.h"

#include "engine/base/rect.h"
#include "engine/commands/manga_act.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/select.h"
#include "engine/document/undo.h"
#include "engine/image/image_tile.h"
#include "engine/input/event.h"

namespace neet {

namespace {

// The part of the layer's store a filter may change: the whole store, or the
// tiles of the selection in use moved into layer coordinates.
template <class Tile>
NRECT FilterRect(const CMangaLayer* layer, const Tile& store, const CMangaSelect* select) {
    if (select == nullptr) return NRECT(0, 0, store.Width(), store.Height());
    NRECT r = select->mask.AllocatedRect();
    if (r.w <= 0 || r.h <= 0) return NRECT(0, 0, 0, 0);
    r.x -= layer->OfsX();
    r.y -= layer->OfsY();
    return r;
}

// Calls f with the layer's store when the filters work on its kind.
template <class F>
void WithFilterStore(CMangaLayer* layer, F f) {
    if (layer == nullptr) return;
    if (layer->Is32Bpp())
        f(layer->image32);
    else if (layer->Is8Bpp())
        f(layer->image8);
    else if (layer->Is1Bpp())
        f(layer->image1);
}

}  // namespace

void EventFilterBefore(CMangaEvent* event, std::string label) {
    CMangaEngine* doc = event != nullptr ? event->Core() : nullptr;
    CMangaLayer* layer = CMangaAct::ActiveLayer(doc);
    const int index = CMangaAct::UndoLayerIndex(doc);
    const CMangaSelect* select = CMangaAct::SelectInUse(doc);
    WithFilterStore(layer, [&](auto& store) {
        const NRECT r = FilterRect(layer, store, select);
        if (r.w <= 0 || r.h <= 0) return;
        event->Undo()->PushUndoRect(store, &r, index, label);
    });
}

void EventFilterAfter(CMangaEvent* event) {
    CMangaEngine* doc = event != nullptr ? event->Core() : nullptr;
    CMangaLayer* layer = CMangaAct::ActiveLayer(doc);
    const CMangaSelect* select = CMangaAct::SelectInUse(doc);
    WithFilterStore(layer, [&](auto& store) {
        const NRECT r = FilterRect(layer, store, select);
        for (int row = 0; row < store.Rows(); ++row)
            for (int col = 0; col < store.Cols(); ++col) store.OptimizeTile(col, row, true);
        CMangaAct::LayerEdit(event->View(), layer, r);
    });
}

}  // namespace neet
