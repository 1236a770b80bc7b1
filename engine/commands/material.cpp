// The material commands.
#include "engine/commands/material.h"

#include "engine/base/pixel.h"
#include "engine/commands/manga_act.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/layer_overlay.h"
#include "engine/document/undo.h"
#include "engine/image/blt.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/tile_jobs.h"
#include "engine/input/control.h"
#include "engine/input/event.h"

namespace neet {

namespace {

// The document behind the event; a null event gives a null document, which is passed on to
// CMangaAct.
CMangaEngine* DocOf(CMangaEvent* event) { return event != nullptr ? event->Core() : nullptr; }

// The active layer when it holds pixels of its own (1, 8, 32 or 64 bits).
CMangaLayer* ActiveRaster(CMangaEngine* doc) {
    CMangaLayer* layer = CMangaAct::ActiveLayer(doc);
    return layer != nullptr && layer->TypeBitmap() ? layer : nullptr;
}

// The layer index stored with each undo record, as CMangaAct reports it for the document.
int LayerIndex(CMangaEngine* doc) { return CMangaAct::UndoLayerIndex(doc); }

// The material at the current index, or null.
CMangaLayerOverlayData* CurrentMaterial(CMangaLayer* layer) {
    // Null when the layer has no materials, so callers can stop before they push any undo record.
    if (layer == nullptr || !layer->overlay.Exists()) return nullptr;
    // EventAddMaterial reads this right after AddImg to find the record it hands to the undo.
    return layer->overlay.list[layer->overlay.list.Current()];
}

// The list keeps two current positions, one for its entries and one for its marks, and both are
// set together so they name the same material.
void MakeCurrent(CMangaLayerOverlay& ov, int i) {
    ov.list.entries.SetCurrent(i);
    ov.list.marks.SetCurrent(i);
}

// Moves the current material from c to c + step, recorded as one step.
void MoveMaterial(CMangaEvent* event, int step, const std::string& label) {
    CMangaEngine* doc = DocOf(event);
    CMangaLayer* layer = CMangaAct::ActiveLayer(doc);
    if (layer == nullptr) return;
    CMangaLayerOverlay& ov = layer->overlay;
    // -1 when there is no material, which the range check below rejects.
    const int c = ov.Exists() ? ov.list.Current() : -1;
    // With 3 materials and c = 2, a step of +1 gives to = 3, outside 0..2, so the top material
    // stays put; a step of -1 from c = 0 gives -1 and is rejected the same way.
    const int to = c + step;
    if (c < 0 || to < 0 || to >= ov.list.Count()) return;
    // The record is pushed with both indices before Edit and the reorder, the same order every
    // command here follows.
    if (event->Undo() != nullptr) event->Undo()->PushUndoMatInsert(layer, LayerIndex(doc), c, to, label);
    doc->Edit();
    ov.list.insert(to, c);
    // The moved material stays current at its new index, so repeated up or down commands keep
    // moving the same material.
    MakeCurrent(ov, to);
    ov.Update();
}

// The materials image blended into a layer store at the layer's offset.
template <class Store>
void Bake(CMangaLayer* layer, Store& store, TBltType type) {
    CBltInfo<typename Store::PixelType> info;
    info.type = type;
    Tile32& src = layer->overlay.overlay;
    // The destination is minus the layer offset, so a layer offset of (10, 5) puts source pixel
    // (10, 5) at store (0, 0). The row callback does nothing.
    BltRectRows(info, store, -layer->OfsX(), -layer->OfsY(), src, 0, 0, src.Width(), src.Height(), [](int) {});
}

}  // namespace

bool EventAddMaterial(CMangaEvent* event, CImage32* image, int x, int y, const std::string&) {
    CMangaEngine* doc = DocOf(event);
    CMangaLayer* layer = ActiveRaster(doc);
    if (layer == nullptr || image == nullptr) return false;
    // Greying runs before AddImg, so the material stored on an 8- or 1-bit layer is already grey.
    if (layer->Is8Bpp() || layer->Is1Bpp()) image->Filter(FILTER_GREY, TBpp32(0));
    CMangaLayerOverlayProp prop;
    prop.x = x;
    prop.y = y;
    // On failure nothing has been pushed or marked edited.
    if (!layer->overlay.AddImg(-1, *image, prop, true)) return false;
    const CMangaLayerOverlayData* added = CurrentMaterial(layer);
    if (event->Undo() != nullptr)
        event->Undo()->PushUndoMatAdd(layer, LayerIndex(doc), added != nullptr ? &added->image : nullptr,
                                      "Add Material");
    doc->Edit();
    return true;
}

bool EventAddMaterialKoma(CMangaEvent* event, int x, int y, int width, int height, int frameWidth, bool useColor,
                          const std::string&) {
    CMangaEngine* doc = DocOf(event);
    CMangaLayer* layer = ActiveRaster(doc);
    if (layer == nullptr) return false;
    CMangaLayerOverlayProp prop;
    prop.x0 = x;
    prop.y0 = y;
    // The far corner is computed in double: x 100 with width 50 gives x1 150, and the int addition
    // cannot overflow.
    prop.x1 = static_cast<double>(x) + width;
    prop.y1 = static_cast<double>(y) + height;
    prop.fw = frameWidth;
    const CMangaControl* c = event->Control();
    const TBpp32 fore = c != nullptr ? c->Color() : TBpp32(0xFF000000u);
    if (layer->Is8Bpp()) {
        const uint8_t g = static_cast<uint8_t>(ARGB2Y(fore));
        // Opaque grey from the foreground's luma: g = 128 packs to 0xFF808080.
        prop.color = TBpp32(0xFF000000u | (uint32_t{g} << 16) | (uint32_t{g} << 8) | g);
    } else if (layer->Is1Bpp()) {
        // Without a control, ink is false and the frame is white.
        const bool ink = c != nullptr && c->Color1().value != 0;
        prop.color = TBpp32(ink ? 0xFF000000u : 0xFFFFFFFFu);
    } else {
        // Without useColor this is 0 | 0xFF000000, opaque black; with it, the foreground's
        // channels with alpha forced to 255.
        prop.color = TBpp32((useColor ? fore.value : 0u) | 0xFF000000u);
    }
    if (!layer->overlay.AddFrame(-1, prop, true, true)) return false;
    Tile32 empty;
    // A frame has no image of its own, so its add record gets an empty tile.
    if (event->Undo() != nullptr) event->Undo()->PushUndoMatAdd(layer, LayerIndex(doc), &empty, "Add Material (Koma)");
    doc->Edit();
    return true;
}

void EventDeleteMaterial(CMangaEvent* event, const std::string&) {
    CMangaEngine* doc = DocOf(event);
    CMangaLayer* layer = CMangaAct::ActiveLayer(doc);
    if (layer == nullptr || !layer->overlay.Exists()) return;
    // Pushed while the material still exists, before the erase at the current index.
    if (event->Undo() != nullptr) event->Undo()->PushUndoMatDelete(layer, LayerIndex(doc), "Delete Material");
    doc->Edit();
    layer->overlay.list.erase(layer->overlay.list.Current());
    layer->overlay.Update();
}

void EventResetMaterial(CMangaEvent* event, bool resetScale, bool resetAngle, const std::string& label) {
    CMangaEngine* doc = DocOf(event);
    CMangaLayer* layer = CMangaAct::ActiveLayer(doc);
    CMangaLayerOverlayData* m = CurrentMaterial(layer);
    if (m == nullptr) return;
    if (event->Undo() != nullptr) event->Undo()->PushUndoMatMove(layer, LayerIndex(doc), label);
    doc->Edit();
    if (resetScale) m->mulx = m->muly = 1.0;
    if (resetAngle) m->rot = 0.0;
    layer->overlay.Update();
}

void EventUpperMaterial(CMangaEvent* event, const std::string& label) { MoveMaterial(event, 1, label); }

void EventLowerMaterial(CMangaEvent* event, const std::string& label) { MoveMaterial(event, -1, label); }

void EventMergeMaterial(CMangaEvent* event, const std::string& label) {
    CMangaEngine* doc = DocOf(event);
    CMangaLayer* layer = ActiveRaster(doc);
    if (layer == nullptr || !layer->overlay.Exists()) return;
    // A whole-layer record, since the bake changes the layer's pixels and the overlay is then
    // cleared.
    if (event->Undo() != nullptr) event->Undo()->PushUndoLayer(layer, LayerIndex(doc), label);
    doc->Edit();
    // 32, 64 and 8 bits blend with NormalDA; the 1-bit store takes Normal.
    if (layer->Is32Bpp())
        Bake(layer, layer->image32, TBltType::NormalDA);
    else if (layer->Is64Bpp())
        // Laid in at 16 bits a channel, so the materials are kept, not dropped.
        Bake(layer, layer->image64, TBltType::NormalDA);
    else if (layer->Is8Bpp())
        Bake(layer, layer->image8, TBltType::NormalDA);
    else
        Bake(layer, layer->image1, TBltType::Normal);
    CMangaAct::LayerEdit(event->View(), layer);
    // Cleared only after every store is baked, because Bake reads overlay.overlay.
    layer->overlay.Clear();
}

}  // namespace neet
