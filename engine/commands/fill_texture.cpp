// The texture fill command.
#include "engine/commands/fill_texture.h"

#include <type_traits>

#include "engine/commands/manga_act.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/select.h"
#include "engine/document/system_settings.h"
#include "engine/document/undo.h"
#include "engine/image/image_tile.h"
#include "engine/image/texture_fill.h"
#include "engine/input/event.h"

namespace neet {

namespace {

constexpr const char* kLabel = "Fill (Texture)";

// Each given texture over the store, in the order 32, 8, 1.
template <class Store>
void FillStore(Store& store, const NRECT& area, const Tile8* mask, const Tile32* t32, const Tile8* t8, const Tile1* t1,
               const CFilterTextureInfo* info, const CDither* dither) {
    // Exactly one of the three targets points at the store, picked at compile time from Store's
    // type; the other two are passed as null.
    Tile32* d32 = nullptr;
    Tile8* d8 = nullptr;
    Tile1* d1 = nullptr;
    if constexpr (std::is_same_v<Store, Tile32>) d32 = &store;
    if constexpr (std::is_same_v<Store, Tile8>) d8 = &store;
    if constexpr (std::is_same_v<Store, Tile1>) d1 = &store;
    // Each texture present is applied in turn over the same area and mask, so with several given
    // the 8-bit pass runs on the store as the 32-bit pass left it.
    if (t32 != nullptr) FilterTexture32(d32, d8, d1, &area, mask, t32, t32->Width(), t32->Height(), info, dither);
    if (t8 != nullptr) FilterTexture8(d32, d8, d1, &area, mask, t8, t8->Width(), t8->Height(), info, dither);
    if (t1 != nullptr) FilterTexture1(d32, d8, d1, &area, mask, t1, t1->Width(), t1->Height(), info, dither);
}

}  // namespace

void EventFillTexture(CMangaEvent* event, Tile32* texture32, Tile8* texture8, Tile1* texture1,
                      CFilterTextureInfo* info) {
    // The lock test comes first, so a command already running keeps sole use of the layer.
    if (EventLocked() || event == nullptr || info == nullptr) return;
    CMangaEngine* doc = event->Core();
    CMangaLayer* layer = CMangaAct::ActiveLayer(doc);
    CMangaSelect* select = CMangaAct::ActiveSelect(doc);
    if (layer == nullptr) return;
    const int index = CMangaAct::UndoLayerIndex(doc);

    // Any allocated or non-zero flat tile counts, a select-all included.
    NRECT area;
    const Tile8* mask = nullptr;
    if (select != nullptr) {
        area = select->mask.AllocatedRect();
        mask = &select->mask;
    }
    // A selection with no allocated or set tile gives an empty rectangle, for example w = 0, and
    // the fill then covers the whole canvas without a mask.
    if (area.w <= 0 || area.h <= 0) {
        area = NRECT(0, 0, doc->width, doc->height);
        mask = nullptr;
    }
    // With a layer offset of (10, 20), the canvas area (0, 0, 100, 100) becomes (-10, -20, 100,
    // 100); the mask stays in canvas coordinates, and the offset stored in info relates the two.
    area.Move(-layer->OfsX(), -layer->OfsY());
    info->maskOffsetX = layer->OfsX();
    info->maskOffsetY = layer->OfsY();
    if (!layer->Visible() || layer->Locked()) return;

    // Without system settings the texture functions get a null dither.
    const CDither* dither = doc->system != nullptr ? &doc->system->dither : nullptr;
    CMangaUndo* undo = event->Undo();
    if (layer->Is32Bpp()) {
        // The record is pushed before painting, so it keeps the area's pixels from before the
        // fill.
        if (undo != nullptr) undo->PushUndoRect(layer->image32, &area, index, kLabel);
        FillStore(layer->image32, area, mask, texture32, texture8, texture1, info, dither);
    } else if (layer->Is8Bpp()) {
        if (undo != nullptr) undo->PushUndoRect(layer->image8, &area, index, kLabel);
        FillStore(layer->image8, area, mask, texture32, texture8, texture1, info, dither);
    } else if (layer->Is1Bpp()) {
        if (undo != nullptr) undo->PushUndoRect(layer->image1, &area, index, kLabel);
        FillStore(layer->image1, area, mask, texture32, texture8, texture1, info, dither);
    } else {
        // The texture functions paint 32, 8 and 1 bits only.
        return;
    }
    // The layer is told the area in layer coordinates.
    CMangaAct::LayerEdit(event->View(), layer, area);
}

}  // namespace neet
