// The layer mirror and flip commands.
#include "engine/commands/layer_flip.h"

#include <algorithm>
#include <vector>

#include "engine/commands/manga_act.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/select.h"
#include "engine/document/undo.h"
#include "engine/document/vector_object.h"
#include "engine/image/blt.h"
#include "engine/image/image_tile.h"
#include "engine/image/rect_blt.h"
#include "engine/image/rotate90.h"
#include "engine/input/event.h"
#include "engine/view/view.h"

namespace neet {

namespace {

// What differs between the two commands.
struct TFlipWay {
    // True calls Mirror and false calls UpsideDown, for pixels and for objects alike.
    bool mirror;
    const char* folderLabel;
    const char* layerLabel;
    // Returned after a folder is handled, even an empty one. Every other path past the checks
    // returns kLayerResult.
    uint32_t folderResult;
};
constexpr TFlipWay kMirror{true, "Folder Mirror", "Layer Mirror", 0xa20};
constexpr TFlipWay kUpsideDown{false, "Folder Upside Down", "Layer Upside Down", 0xb21};
constexpr uint32_t kLayerResult = 0x121;

template <class T>
void Turn(T* image, const NRECT& r, bool mirror) {
    if (mirror)
        Mirror(image, &r, nullptr);
    else
        UpsideDown(image, &r, nullptr);
}

// Laying the mask over the layer takes the selected pixels out (cut), over
// the copy keeps only them (keep); the turned copy goes back by lay.
template <class T>
void TurnSelected(T* layer, Tile8* mask, const NRECT& rect, int ofsX, int ofsY, bool mirror, TBltType cut,
                  TBltType keep, TBltType lay) {
    // A null layer or mask leaves everything as it is.
    if (layer == nullptr || mask == nullptr) return;
    T scratch;
    scratch.Copy(*layer);
    CBltInfo<typename T::PixelType> info;
    info.type = cut;
    // The mask, in canvas coordinates, is laid at (ofsX, ofsY) of the layer, so the callers pass
    // the layer's offset negated.
    BltRect(&info, layer, ofsX, ofsY, mask, 0, 0, mask->Width(), mask->Height());
    info.type = keep;
    BltRect(&info, &scratch, ofsX, ofsY, mask, 0, 0, mask->Width(), mask->Height());
    // The turn rectangle is moved into the layer's coordinates the same way: a box at x 100 on a
    // layer at offset 30 gives x 70.
    const NRECT r(rect.x + ofsX, rect.y + ofsY, rect.w, rect.h);
    Turn(&scratch, r, mirror);
    // Only the turned rectangle goes back: outside it the copy is the layer
    // itself wherever the mask does not reach, and laying a half-transparent
    // pixel over itself would change it.
    info.type = lay;
    BltRect(&info, layer, r.x, r.y, &scratch, r.x, r.y, r.w, r.h);
}

template <class T>
void TurnWhole(T* image, bool mirror) {
    Turn(image, NRECT(0, 0, image->Width(), image->Height()), mirror);
}

// The whole store of a raster layer of any depth; false for other kinds.
bool TurnLayerWhole(CMangaLayer* l, bool mirror) {
    if (l->Is64Bpp())
        TurnWhole(&l->image64, mirror);
    else if (l->Is32Bpp())
        TurnWhole(&l->image32, mirror);
    else if (l->Is8Bpp())
        TurnWhole(&l->image8, mirror);
    else if (l->Is1Bpp())
        TurnWhole(&l->image1, mirror);
    else
        return false;
    return true;
}

void TurnObjects(CMangaLayer* l, bool mirror) {
    // Each object turns itself, and its thumbnail is rebuilt afterwards. Null items are skipped.
    for (int i = 0; i < l->objects.Count(); ++i) {
        CMangaVector* v = l->objects.Item(i);
        if (v == nullptr) continue;
        if (mirror)
            v->Mirror();
        else
            v->UpsideDown();
        v->UpdateThumb();
    }
}

uint32_t Flip(CMangaEvent* event, const TFlipWay& way) {
    CMangaEngine* doc = event != nullptr ? event->Core() : nullptr;
    CMangaUndo* undo = event != nullptr ? event->Undo() : nullptr;
    CMangaView* view = event != nullptr ? event->View() : nullptr;
    CMangaLayer* layer = doc != nullptr ? CMangaAct::ActiveLayer(doc) : nullptr;
    // Refused with no layer or no undo stack; nothing is pushed.
    if (layer == nullptr || undo == nullptr) return 0;
    const int index = CMangaAct::UndoLayerIndex(doc);

    if (layer->IsFolder()) {
        const std::vector<int> members = doc->BelongLayerIndex(index);
        // A folder without members pushes no record.
        if (members.empty()) return way.folderResult;
        // The record spans from the lowest member index to the highest, so it also covers any
        // layer lying between them.
        int first = members.front(), last = members.front();
        for (int i : members) {
            first = std::min(first, i);
            last = std::max(last, i);
        }
        undo->PushUndoLayerRange(*doc, first, last, way.folderLabel);
        for (int i : members) {
            CMangaLayer* m = doc->LayerAt(i);
            if (m == nullptr) continue;
            // For a folder the selection is not consulted: vector members turn their objects, and
            // the rest turn their whole store. A member of no raster depth is left unchanged by
            // TurnLayerWhole.
            if (m->IsVector())
                TurnObjects(m, way.mirror);
            else
                TurnLayerWhole(m, way.mirror);
            CMangaAct::LayerEdit(view, m);
        }
        return way.folderResult;
    }

    CMangaSelect* select = CMangaAct::SelectInUse(doc);
    // The selection counts only when its detailed allocated box has area.
    const NRECT box = select != nullptr ? select->mask.AllocatedRectDetail() : NRECT();
    const bool selected = select != nullptr && box.w > 0 && box.h > 0;
    const int ox = layer->OfsX(), oy = layer->OfsY();

    if (layer->IsVector()) {
        undo->PushUndoLayer(layer, index, way.layerLabel);
        TurnObjects(layer, way.mirror);
    } else if (layer->TypeBitmap()) {
        // A shape selection turns only its masked pixels, then the mask itself. The record
        // includes the selection, so undo restores both.
        if (selected && select->type == SelectTypeShape) {
            undo->PushUndoLayerSelect(layer, index, select, way.layerLabel);
            Tile8* m = &select->mask;
            if (layer->Is64Bpp())
                MirrorSelected64(&layer->image64, m, box, -ox, -oy, way.mirror);
            else if (layer->Is32Bpp())
                MirrorSelected32(&layer->image32, m, box, -ox, -oy, way.mirror);
            else if (layer->Is8Bpp())
                MirrorSelected8(&layer->image8, m, box, -ox, -oy, way.mirror);
            else
                MirrorSelected1(&layer->image1, m, box, -ox, -oy, way.mirror);
            // The selection turns with its pixels.
            Turn(m, box, way.mirror);
            CMangaAct::SelectEdit(view, select, box.x, box.y, box.w, box.h);
            // The marching-ants outline is rebuilt from the turned mask.
            select->ants.GetRegion(&select->mask);
        } else if (selected) {
            // Any other selection turns the whole rectangle of its box, moved into the layer's
            // coordinates, and only that rectangle is recorded.
            const NRECT r(box.x - ox, box.y - oy, box.w, box.h);
            if (layer->Is64Bpp()) {
                undo->PushUndoRect(layer->image64, &r, index, way.layerLabel);
                Turn(&layer->image64, r, way.mirror);
            } else if (layer->Is32Bpp()) {
                undo->PushUndoRect(layer->image32, &r, index, way.layerLabel);
                Turn(&layer->image32, r, way.mirror);
            } else if (layer->Is8Bpp()) {
                undo->PushUndoRect(layer->image8, &r, index, way.layerLabel);
                Turn(&layer->image8, r, way.mirror);
            } else {
                undo->PushUndoRect(layer->image1, &r, index, way.layerLabel);
                Turn(&layer->image1, r, way.mirror);
            }
        } else {
            // With no selection the whole layer is recorded and then turned.
            undo->PushUndoLayer(layer, index, way.layerLabel);
            TurnLayerWhole(layer, way.mirror);
        }
    }
    // Also reached for a layer that is neither vector nor bitmap, with nothing recorded or turned.
    CMangaAct::LayerEdit(view, layer);
    return kLayerResult;
}

}  // namespace

// 32 and 64 bits cut and keep by alpha subtraction and lay back with NormalDA; 8 and 1 bits use
// Sub, Sub_I and Or.
void MirrorSelected64(Tile64* layer, Tile8* mask, const NRECT& rect, int ofsX, int ofsY, bool mirror) {
    TurnSelected(layer, mask, rect, ofsX, ofsY, mirror, TBltType::SubAlpha, TBltType::SubAlpha_I, TBltType::NormalDA);
}
void MirrorSelected32(Tile32* layer, Tile8* mask, const NRECT& rect, int ofsX, int ofsY, bool mirror) {
    TurnSelected(layer, mask, rect, ofsX, ofsY, mirror, TBltType::SubAlpha, TBltType::SubAlpha_I, TBltType::NormalDA);
}
void MirrorSelected8(Tile8* layer, Tile8* mask, const NRECT& rect, int ofsX, int ofsY, bool mirror) {
    TurnSelected(layer, mask, rect, ofsX, ofsY, mirror, TBltType::Sub, TBltType::Sub_I, TBltType::Or);
}
void MirrorSelected1(Tile1* layer, Tile8* mask, const NRECT& rect, int ofsX, int ofsY, bool mirror) {
    TurnSelected(layer, mask, rect, ofsX, ofsY, mirror, TBltType::Sub, TBltType::Sub_I, TBltType::Or);
}

uint32_t EventLayerMirror(CMangaEvent* event) { return Flip(event, kMirror); }
uint32_t EventLayerUpsideDown(CMangaEvent* event) { return Flip(event, kUpsideDown); }

// Bitmap and vector layers may always be flipped, and a folder only when no selection is in use;
// any other kind may not. Flip itself does not call this.
bool CanLayerFlip(CMangaEvent* event) {
    const CMangaEngine* doc = event != nullptr ? event->Core() : nullptr;
    const CMangaLayer* layer = doc != nullptr ? CMangaAct::ActiveLayer(doc) : nullptr;
    if (layer == nullptr) return false;
    if (layer->TypeBitmap() || layer->IsVector()) return true;
    if (layer->IsFolder()) return CMangaAct::SelectInUse(doc) == nullptr;
    return false;
}

}  // namespace neet
