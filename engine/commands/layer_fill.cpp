// Edit > Fill, Fill Border and Clear: the selection's mask laid over the
// active layer's store with the depth's blend, or the whole store set or
// emptied when nothing is selected.
#include "engine/commands/layer_fill.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/commands/manga_act.h"
#include "engine/commands/select_commands.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/select.h"
#include "engine/document/undo.h"
#include "engine/image/blt.h"
#include "engine/image/fill.h"
#include "engine/image/image_tile.h"
#include "engine/image/rect_blt.h"
#include "engine/input/control.h"
#include "engine/input/event.h"
#include "engine/input/event_state.h"

namespace neet {

namespace {

// The value each command returns when it ran. The many-layer clear returns 0 even after erasing.
constexpr uint32_t kRan = 0x221;

// Gathers the document, view, undo stack and active selection from the event once, for each
// command. With a null event every pointer stays null and selected is false.
struct FillTarget {
    CMangaEngine* doc = nullptr;
    CMangaView* view = nullptr;
    CMangaUndo* undo = nullptr;
    CMangaSelect* select = nullptr;
    bool selected = false;  // the selection holds something: paint through it

    explicit FillTarget(CMangaEvent* e) {
        if (e == nullptr) return;
        doc = e->Core();
        view = e->View();
        undo = e->Undo();
        select = CMangaAct::ActiveSelect(doc);
        // A selection whose mask holds no pixel counts as no selection, so the whole store is
        // filled or cleared.
        selected = select != nullptr && select->HasPixels();
    }
};

// False when the event has no mouse, so the commands then run.
bool MouseHeld(CMangaEvent* e) { return e->Mouse() != nullptr && e->Mouse()->MouseDown(); }

// A layer that may be painted: shown and not locked.
bool Paintable(const CMangaLayer* layer) { return layer != nullptr && layer->Visible() && !layer->Locked(); }

template <class Tile>
void PushRect(CMangaUndo* undo, Tile& store, const NRECT& r, int index, const std::string& label) {
    // Without an undo stack no record is pushed, yet the pixels still change.
    if (undo != nullptr) undo->PushUndoRect(store, &r, index, label);
}

// Every uniform tile made flat. A tile on the right or bottom edge counts as
// uniform by its pixels inside the image, so that a fill through a
// select-all mask leaves flat tiles as a whole-layer fill does.
template <class Tile>
void OptimizeAll(Tile& store) {
    for (int r = 0; r < store.Rows(); ++r)
        for (int c = 0; c < store.Cols(); ++c) {
            // OptimizeTile handles the full tiles. The rest of the loop looks again only at edge
            // tiles that still hold pixels.
            store.OptimizeTile(c, r, true);
            if (store.Tile(c, r) == nullptr) continue;
            const int x0 = c * kTileEdge, y0 = r * kTileEdge;
            // x1 and y1 are clipped to the image, so pixels past the image's edge do not take part
            // in the comparison.
            const int x1 = std::min(x0 + kTileEdge, store.Width()), y1 = std::min(y0 + kTileEdge, store.Height());
            // A full-size tile that is still allocated here was not made flat by OptimizeTile and
            // is left alone.
            if (x1 - x0 == kTileEdge && y1 - y0 == kTileEdge) continue;
            const auto first = store.PixelGet(x0, y0);
            bool uniform = true;
            for (int y = y0; uniform && y < y1; ++y)
                for (int x = x0; uniform && x < x1; ++x) uniform = store.PixelGet(x, y) == first;
            // An edge tile whose in-image pixels all equal its first pixel becomes a flat tile of
            // that value.
            if (uniform) store.SetTileColor(c, r, first);
        }
}

// Lays the 8-bit image's rectangle r over the store at r moved into the
// layer's pixels, and answers that layer rectangle.
template <class Tile>
NRECT LayOver(Tile& store, const CMangaLayer* layer, Tile8& image, const NRECT& r, TBltType op,
              typename Tile::PixelType value) {
    NRECT rl = r;
    // The mask is in canvas coordinates and the store in the layer's. With the layer at offset
    // (10, 20), a mask rect (100, 100, 50, 50) lands at (90, 80, 50, 50).
    rl.Move(-layer->OfsX(), -layer->OfsY());
    // An empty rect draws nothing, yet it is still returned for the caller's refresh.
    if (r.w > 0 && r.h > 0) {
        CBltInfo<typename Tile::PixelType> info;
        info.type = op;
        info.color = value;
        info.cacheIndex = -1;
        BltRect(&info, &store, rl.x, rl.y, &image, r.x, r.y, r.w, r.h);
    }
    return rl;
}

// One depth's fill: through the selection, or the whole store.
template <class Tile>
void FillStore(const FillTarget& t, CMangaLayer* layer, Tile& store, typename Tile::PixelType value, TBltType op,
               bool protect) {
    const int index = CMangaAct::UndoLayerIndex(t.doc);
    const std::string label = "Fill (Selected)";
    NRECT rl;
    if (t.selected) {
        const NRECT r = t.select->mask.AllocatedRect();
        rl = r;
        rl.Move(-layer->OfsX(), -layer->OfsY());
        // The record covers exactly the rectangle the mask will touch, found the same way LayOver
        // finds it, and is pushed before any pixel changes.
        PushRect(t.undo, store, rl, index, label);
        LayOver(store, layer, t.select->mask, r, op, value);
    } else {
        rl = NRECT(0, 0, store.Width(), store.Height());
        PushRect(t.undo, store, rl, index, label);
        // With protected alpha the colour is blended into every pixel, so the layer's alpha stays.
        // Otherwise each tile is simply set to the colour.
        if (protect) {
            CFillInfo<typename Tile::PixelType> fill;
            fill.type = kFillBlend;
            fill.color = value;
            store.Fill(&fill, rl.x, rl.y, rl.w, rl.h);
        } else {
            for (int r = 0; r < store.Rows(); ++r)
                for (int c = 0; c < store.Cols(); ++c) store.SetTileColor(c, r, value);
        }
    }
    // This runs on both paths, so the store ends with the same flat tiles whichever way it was
    // filled.
    OptimizeAll(store);
    CMangaAct::LayerEdit(t.view, layer, rl);
}

// One depth's erase: through the selection, or the whole store emptied.
// With push false the caller has saved the layer.
template <class Tile>
void EraseStore(const FillTarget& t, CMangaLayer* layer, Tile& store, TBltType op, bool push) {
    const int index = CMangaAct::UndoLayerIndex(t.doc);
    const std::string label = "Clear (Selected)";
    if (t.selected) {
        const NRECT r = t.select->mask.AllocatedRect();
        NRECT rl = r;
        rl.Move(-layer->OfsX(), -layer->OfsY());
        if (push) PushRect(t.undo, store, rl, index, label);
        LayOver(store, layer, t.select->mask, r, op, typename Tile::PixelType{});
        // Only the rectangle the mask touched is optimised.
        store.Optimize(&rl);
        CMangaAct::LayerEdit(t.view, layer, rl);
    } else {
        // The record covers the store's allocated rectangle and is pushed before Clear empties the
        // store.
        const NRECT all = store.AllocatedRect();
        if (push) PushRect(t.undo, store, all, index, label);
        store.Clear();
        CMangaAct::LayerEditClear(t.view, layer);
    }
}

// Erases one layer of any raster depth; false for another kind.
bool EraseLayer(const FillTarget& t, CMangaLayer* layer, bool push) {
    // 32 and 64 bits erase with SubAlpha, 8 and 1 bits with Sub. The callers ignore a false
    // result.
    if (layer->Is64Bpp()) {
        EraseStore(t, layer, layer->image64, TBltType::SubAlpha, push);
    } else if (layer->Is32Bpp()) {
        EraseStore(t, layer, layer->image32, TBltType::SubAlpha, push);
    } else if (layer->Is8Bpp()) {
        EraseStore(t, layer, layer->image8, TBltType::Sub, push);
    } else if (layer->Is1Bpp()) {
        EraseStore(t, layer, layer->image1, TBltType::Sub, push);
    } else {
        return false;
    }
    return true;
}

}  // namespace

uint32_t EventLayerFill(CMangaEvent* e, TBpp32 color) {
    if (e == nullptr) return 0;
    FillTarget t(e);
    CMangaLayer* layer = CMangaAct::ActiveLayer(t.doc);
    if (!Paintable(layer) || MouseHeld(e)) return 0;
    const bool protect = layer->ProtectAlpha();
    // Applies only to the selection path on 32 and 64 bits; the whole-store path is chosen by
    // protect itself.
    const TBltType colourOp = protect ? TBltType::Normal : TBltType::NormalDA;
    if (layer->Is64Bpp()) {
        FillStore(t, layer, layer->image64, Bpp64(color), colourOp, protect);
    } else if (layer->Is32Bpp()) {
        FillStore(t, layer, layer->image32, color, colourOp, protect);
    } else if (layer->Is8Bpp()) {
        // The density comes from grey: a colour of grey 200 gives 55, and black gives 255. The 8-
        // and 1-bit calls pass protect as false, so a whole-layer fill always sets their tiles
        // flat.
        FillStore(t, layer, layer->image8, TBpp8(static_cast<uint8_t>(255 - ARGB2Y(color))), TBltType::Color, false);
    } else if (layer->Is1Bpp()) {
        // Or sets ink wherever the mask reaches, whatever the colour.
        FillStore(t, layer, layer->image1, TBpp1(1), TBltType::Or, false);
    }
    // Also reached when the layer has no raster depth and nothing was painted.
    return kRan;
}

uint32_t EventLayerFill(CMangaEvent* e) {
    if (e == nullptr || e->Control() == nullptr) return 0;
    return EventLayerFill(e, e->Control()->color);
}

uint32_t EventLayerFillBorder(CMangaEvent* e, TBpp32 color, int type, int width, bool round, TCallbackFunc callback) {
    if (e == nullptr) return 0;
    FillTarget t(e);
    CMangaLayer* layer = CMangaAct::ActiveLayer(t.doc);
    // The command is refused before any mask work. The band is then built from the selection's
    // mask.
    if (!Paintable(layer) || layer->IsVector() || !t.selected) return 0;
    Tile8& mask = t.select->mask;
    Tile8 band, inner;
    // band and inner are copies, so the selection's own mask is left as it was.
    band.Copy(mask);
    switch (type) {
    // Inside: band is the mask itself and inner is the mask shrunk by width, so the ring lies
    // within the edge. Outside: band is grown by width over the unchanged mask.
    case kBorderInside:
        inner.Copy(mask);
        ShrinkMask(&inner, width, round, callback);
        break;
    case kBorderOutside:
        GrowMask(&band, width, round, callback);
        inner.Copy(mask);
        break;
    default:
        // Across the edge the width is split, with the outer half rounded up: width 5 grows by 3
        // and shrinks by 2, and width 1 grows by 1 and shrinks by 0.
        GrowMask(&band, (width + 1) / 2, round, callback);
        inner.Copy(mask);
        ShrinkMask(&inner, width / 2, round, callback);
        break;
    }
    {
        CBltInfo<TBpp8> minus;
        minus.type = TBltType::Sub;
        // Taking inner away from band leaves only the ring.
        band.Blt(&minus, 0, 0, &inner, 0, 0, band.Width(), band.Height());
    }
    // The band's rectangle in canvas coordinates; rl is the same rectangle in the layer's
    // coordinates.
    const NRECT r = band.AllocatedRect();
    NRECT rl = r;
    rl.Move(-layer->OfsX(), -layer->OfsY());
    const int index = CMangaAct::UndoLayerIndex(t.doc);
    const std::string label = "Fill (Border)";
    const auto paint = [&](auto& store, auto value, TBltType op) {
        // An empty band pushes no record and changes nothing, yet the command still refreshes and
        // returns kRan.
        if (r.w <= 0 || r.h <= 0) return;
        PushRect(t.undo, store, rl, index, label);
        LayOver(store, layer, band, r, op, value);
        store.Optimize(&rl);
    };
    if (layer->Is64Bpp()) {
        paint(layer->image64, Bpp64(color), TBltType::NormalDA);
    } else if (layer->Is32Bpp()) {
        paint(layer->image32, color, TBltType::NormalDA);
    } else if (layer->Is8Bpp()) {
        paint(layer->image8, TBpp8(static_cast<uint8_t>(255 - ARGB2Y(color))), TBltType::Color);
    } else if (layer->Is1Bpp()) {
        paint(layer->image1, TBpp1(1), TBltType::Or);
    }
    CMangaAct::LayerEdit(t.view, layer, rl);
    return kRan;
}

uint32_t EventLayerClear(CMangaEvent* e) {
    if (e == nullptr || MouseHeld(e)) return 0;
    CMangaEngine* doc = e->Core();
    if (doc == nullptr) return 0;
    // Two or more marked layers take the many-layer path, which returns 0. One marked layer, or
    // none, takes the active layer.
    if (doc->layers.SelectedCount() >= 2) {
        EventLayerClear_Many(e);
        return 0;
    }
    // Only this entry checks the mouse; calling _One or _Many directly skips that check.
    return EventLayerClear_One(e);
}

uint32_t EventLayerClear_One(CMangaEvent* e) {
    if (e == nullptr) return 0;
    FillTarget t(e);
    CMangaLayer* layer = CMangaAct::ActiveLayer(t.doc);
    if (!Paintable(layer)) return 0;
    // The result is ignored, so an active layer of no raster depth still returns kRan.
    EraseLayer(t, layer, true);
    return kRan;
}

uint32_t EventLayerClear_Many(CMangaEvent* e) {
    if (e == nullptr) return 0;
    FillTarget t(e);
    if (t.doc == nullptr) return 0;
    std::vector<int> indices;
    for (int i = 0; i < t.doc->layers.Count(); ++i)
        if (t.doc->layers.Selected(i)) indices.push_back(i);
    // One record of every marked layer is pushed before any is erased, so EraseLayer runs with
    // push false and adds no record of its own. Hidden and locked layers are in the record but are
    // skipped below.
    if (t.undo != nullptr) t.undo->PushUndoLayerIndex(*t.doc, indices, "Clear (Selected)");
    for (int i : indices) {
        CMangaLayer* layer = t.doc->LayerAt(i);
        if (!Paintable(layer)) continue;
        // The same active selection is the stencil for every layer.
        EraseLayer(t, layer, false);
    }
    return 0;
}

}  // namespace neet
