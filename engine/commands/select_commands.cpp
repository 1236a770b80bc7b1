// The whole-selection commands. Each pushes one record of the whole mask with
// the type before the change, then changes the mask, the outline and the type
// and notifies the selection.
#include "engine/commands/select_commands.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/base/progress.h"
#include "engine/base/system.h"
#include "engine/commands/layer_fill.h"
#include "engine/commands/manga_act.h"
#include "engine/document/bucket_layer.h"
#include "engine/document/compositor.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/select.h"
#include "engine/document/undo.h"
#include "engine/image/blt.h"
#include "engine/image/fill.h"
#include "engine/image/filter_job.h"
#include "engine/image/gauss_blur.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/mask_morphology.h"
#include "engine/input/control.h"
#include "engine/input/event.h"
#include "engine/view/view.h"

namespace neet {

namespace {

// What every selection command reaches through the dispatcher.
struct SelectTarget {
    // All four stay null for a null event; view and undo are kept as the event gives them and may
    // be null.
    CMangaEngine* doc = nullptr;
    CMangaView* view = nullptr;
    CMangaUndo* undo = nullptr;
    CMangaSelect* select = nullptr;

    explicit SelectTarget(CMangaEvent* e) {
        if (e == nullptr) return;
        doc = e->Core();
        view = e->View();
        undo = e->Undo();
        select = CMangaAct::ActiveSelect(doc);
    }
    // Only doc and select are required; Push skips a null undo.
    bool Valid() const { return doc != nullptr && select != nullptr; }
    // The canvas is taken as the mask's full size.
    NRECT Canvas() const { return NRECT(0, 0, select->mask.Width(), select->mask.Height()); }
    // The record of the whole mask and the type before the change.
    void Push(const std::string& label) const {
        if (undo == nullptr) return;
        const NRECT all = Canvas();
        // Stores the mask over the whole canvas, the document's selectActive flag and the type,
        // all before the command changes them.
        undo->PushUndoSelectRect(select->mask, &all, doc->selectActive, select->type, label);
    }
};

// Every tile flat in the value.
void FlatMask(Tile8& mask, uint8_t value) {
    // Works tile by tile through SetTileColor rather than pixel by pixel.
    for (int r = 0; r < mask.Rows(); ++r)
        for (int c = 0; c < mask.Cols(); ++c) mask.SetTileColor(c, r, TBpp8(value));
}

// The two passes of a square dilation or erosion through scratch images; the
// mask takes the result only when both ran to the end.
template <class Pass>
bool SquarePasses(Tile8* mask, int r, TCallbackFunc callback, Pass x, Pass y) {
    Tile8 across, down;
    if (!x(mask, &across, r, callback)) return false;
    if (!y(&across, &down, r, callback)) return false;
    // down's tiles go to the mask; the old tiles go to down and are dropped with it on return.
    mask->Swap(down);
    return true;
}

}  // namespace

bool GrowMask(Tile8* mask, int r, bool rounded, TCallbackFunc callback) {
    // A null mask or a non-positive radius counts as done: true with no change, so r = 0 grows
    // nothing.
    if (mask == nullptr || r <= 0) return true;
    // The disc form works on the mask directly, without the scratch images of the square form.
    if (rounded) return ExtendRound(mask, r, callback);
    return SquarePasses(mask, r, callback, &ExtendX<Tile8>, &ExtendY<Tile8>);
}

bool ShrinkMask(Tile8* mask, int r, bool rounded, TCallbackFunc callback) {
    if (mask == nullptr || r <= 0) return true;
    if (rounded) return _ShrinkRound(mask, r, 1, callback);
    return SquarePasses(mask, r, callback, &ShrinkX<Tile8>, &ShrinkY<Tile8>);
}

uint32_t EventSelectAll(CMangaEvent* e) {
    // Returns 0 at once while the event lock is set, before anything is pushed.
    if (EventLocked()) return 0;
    SelectTarget t(e);
    if (!t.Valid()) return 0;
    // Pushed before any change, because it records the current mask.
    t.Push("Select (All)");
    Tile8& mask = t.select->mask;
    FlatMask(mask, 255);
    // With every tile at 255 the outline is the canvas rectangle, so the rectangle form of the
    // region rebuild is used.
    t.select->ants.GetRegionRect(&mask, 0, 0, mask.Width(), mask.Height());
    t.select->type = SelectTypeAll;
    CMangaAct::SelectEditFill(t.view, t.select);
    return 0;
}

uint32_t EventSelectDeselect(CMangaEvent* e) {
    if (EventLocked()) return 0;
    SelectTarget t(e);
    if (!t.Valid()) return 0;
    t.Push("Select (Clear)");
    t.select->Clear();
    t.select->type = SelectTypeNone;
    CMangaAct::SelectEditClear(t.view, t.select);
    return 0;
}

uint32_t EventSelectInverse(CMangaEvent* e) {
    if (EventLocked()) return 0;
    SelectTarget t(e);
    if (!t.Valid()) return 0;
    t.Push("Select (Inverse)");
    Tile8& mask = t.select->mask;
    // A flat tile inverts to a flat tile: the notification would make it flat
    // again anyway.
    for (int r = 0; r < mask.Rows(); ++r)
        for (int c = 0; c < mask.Cols(); ++c) {
            if (CImage8* tile = mask.Tile(c, r)) {
                // Allocated tiles invert pixel by pixel with the NOT filter; flat tiles take 255
                // minus their colour, so flat 0 becomes flat 255.
                tile->Filter(FILTER_NOT, TBpp8(0));
            } else {
                mask.SetTileColor(c, r, TBpp8(static_cast<uint8_t>(255 - mask.TileColor(c, r).value)));
            }
        }
    t.select->ants.GetRegion(&mask);
    t.select->type = SelectTypeShape;
    const NRECT all = t.Canvas();
    // Notified over the whole canvas, since every tile may change.
    CMangaAct::SelectEdit(t.view, t.select, all.x, all.y, all.w, all.h);
    return 0;
}

uint32_t EventSelectExtend(CMangaEvent* e, int pixels, bool rounded, TCallbackFunc callback) {
    CCommandLock lock;
    // The lock is held until return; when it cannot be taken, nothing happens.
    if (!lock.Held()) return 0;
    SelectTarget t(e);
    if (!t.Valid()) return 0;
    t.Push("Select (Extend)");
    GrowMask(&t.select->mask, pixels, rounded, callback);
    t.select->ants.GetRegion(&t.select->mask);
    t.select->type = SelectTypeShape;
    const NRECT r = t.select->mask.AllocatedRect();
    CMangaAct::SelectEdit(t.view, t.select, r.x, r.y, r.w, r.h);
    return 0;
}

uint32_t EventSelectShrink(CMangaEvent* e, int pixels, bool rounded, TCallbackFunc callback) {
    CCommandLock lock;
    if (!lock.Held()) return 0;
    SelectTarget t(e);
    if (!t.Valid()) return 0;
    t.Push("Select (Shrink)");
    // Taken before the shrink, because the eroded mask can cover less and the pixels it loses must
    // still be notified.
    const NRECT before = t.select->mask.AllocatedRect();
    ShrinkMask(&t.select->mask, pixels, rounded, callback);
    t.select->ants.GetRegion(&t.select->mask);
    t.select->type = SelectTypeShape;
    CMangaAct::SelectEdit(t.view, t.select, before.x, before.y, before.w, before.h);
    return 0;
}

uint32_t EventSelectGauss(CMangaEvent* e, int radius, TCallbackFunc callback) {
    CCommandLock lock;
    if (!lock.Held()) return 0;
    SelectTarget t(e);
    if (!t.Valid()) return 0;
    t.Push("Select (Gauss)");
    CFilterInfo info;
    info.callback = callback;
    // The blur covers the whole canvas and reports progress through the caller's callback.
    info.rect = t.Canvas();
    GaussBlurBox(&info, t.select->mask, static_cast<double>(radius));
    t.select->ants.GetRegion(&t.select->mask);
    t.select->type = SelectTypeShape;
    const NRECT r = t.select->mask.AllocatedRect();
    CMangaAct::SelectEdit(t.view, t.select, r.x, r.y, r.w, r.h);
    return 0;
}

uint32_t EventSelectRectize(CMangaEvent* e) {
    SelectTarget t(e);
    if (!t.Valid()) return 0;
    t.Push("Select (to Rect)");
    Tile8& mask = t.select->mask;
    // The tight box of selected pixels, taken before Clear empties the mask.
    const NRECT r = mask.AllocatedRectDetail();
    mask.Clear();
    // An empty mask gives a box with no area: the mask stays cleared and the outline is rebuilt
    // over that empty box.
    if (r.w > 0 && r.h > 0) {
        CFillInfo<TBpp8> fill;
        // A blend of 255 at full opacity, so every pixel in the box becomes fully selected.
        fill.type = kFillBlend;
        fill.color = TBpp8(255);
        fill.opacity = 255;
        mask.Fill(&fill, r.x, r.y, r.w, r.h);
    }
    t.select->ants.GetRegionRect(&mask, r.x, r.y, r.w, r.h);
    t.select->type = SelectTypeRect;
    CMangaAct::SelectEdit(t.view, t.select, r.x, r.y, r.w, r.h);
    return 0;
}

namespace {

// A source of select pixels: the layer's values on a canvas-sized image of
// its depth, at the layer's place. Exactly one image is used.
struct PixelSource {
    Tile32 colour;  // folders, 32- and 64-bit layers (alpha)
    Tile8 grey;     // 8-bit layers
    Tile1 bits;     // 1-bit layers
    int depth = 0;  // 32, 8, 1; 0 for nothing

    // Resizes only the image that the layer's kind needs to canvas size and lays the layer into
    // it. Returns false only when a resize fails; a layer of none of these kinds leaves depth at 0
    // and still returns true.
    bool Make(CMangaEngine* doc, CMangaLayer* layer) {
        const int w = doc->width, h = doc->height;
        if (layer->IsFolder()) {
            if (!colour.Resize(w, h)) return false;
            // A folder contributes its composite, rasterized through the document's raster.
            doc->raster->RasterizeFolder(&colour, layer);
            depth = 32;
        } else if (layer->Is32Bpp() || layer->Is64Bpp()) {
            if (!colour.Resize(w, h)) return false;
            PlaceLayerStore(layer, &colour, layer->OfsX(), layer->OfsY());
            depth = 32;
        } else if (layer->Is8Bpp()) {
            if (!grey.Resize(w, h)) return false;
            PlaceLayerStore(layer, &grey, layer->OfsX(), layer->OfsY());
            depth = 8;
        } else if (layer->Is1Bpp()) {
            if (!bits.Resize(w, h)) return false;
            PlaceLayerStore(layer, &bits, layer->OfsX(), layer->OfsY());
            depth = 1;
        }
        return true;
    }
    // Whether tile (c, r) holds nothing: flat zero.
    bool EmptyTile(int c, int r) const {
        switch (depth) {
        // A tile counts as empty only when it has no image and its flat colour is 0.
        case 32: return colour.Tile(c, r) == nullptr && colour.TileColor(c, r).value == 0;
        case 8: return grey.Tile(c, r) == nullptr && grey.TileColor(c, r).value == 0;
        case 1: return bits.Tile(c, r) == nullptr && bits.TileColor(c, r).value == 0;
        default: return true;
        }
    }
    // The selection value of pixel (x, y), and its colour for mode 1.
    uint8_t Value(int x, int y, TBpp32* c) const {
        switch (depth) {
        // 32 bits gives alpha as the value and fills in the colour for the darkness mode; 8 bits
        // gives the grey value directly.
        case 32: *c = colour.PixelGet(x, y); return static_cast<uint8_t>(A32(*c));
        case 8: return grey.PixelGet(x, y).value;
        // Any set bit maps to 255, a clear bit to 0.
        case 1: return bits.PixelGet(x, y).value != 0 ? 255 : 0;
        default: return 0;
        }
    }
};

}  // namespace

uint32_t EventSelectImportLayer(CMangaEvent* e, int index, int mode, bool add) {
    SelectTarget t(e);
    if (!t.Valid()) return 0;
    // An out-of-range index returns before any record is pushed.
    if (index < 0 || index >= t.doc->layers.Count()) return 0;
    CMangaLayer* layer = t.doc->LayerAt(index);
    if (layer == nullptr || layer->IsVector()) return 0;
    t.Push("Select Pixels");
    Tile8& mask = t.select->mask;
    // Taken before the clear, so the notification also covers what a replace removes.
    const NRECT before = mask.AllocatedRect();
    if (!add) mask.Clear();
    PixelSource src;
    // When Make fails or depth is 0, the mask stays cleared or as it was, yet the outline, type
    // and notification still follow.
    if (src.Make(t.doc, layer) && src.depth != 0) {
        const bool darkness = mode == 1 && src.depth == 32;
        for (int r = 0; r < mask.Rows(); ++r)
            for (int c = 0; c < mask.Cols(); ++c) {
                // Empty source tiles are skipped: when adding, the mask keeps its values there;
                // otherwise they stay cleared.
                if (src.EmptyTile(c, r)) continue;
                CImage8* tile = mask.TileAlloc(c, r);
                if (tile == nullptr) continue;
                const int x0 = c * kTileEdge, y0 = r * kTileEdge;
                // Clipped to the mask size for the partial tiles at the right and bottom edges.
                const int x1 = std::min(x0 + kTileEdge, mask.Width()), y1 = std::min(y0 + kTileEdge, mask.Height());
                for (int y = y0; y < y1; ++y) {
                    uint8_t* row = &tile->PixelAddress(0, y - y0)->value;
                    for (int x = x0; x < x1; ++x) {
                        TBpp32 colour{0u};
                        uint8_t v = src.Value(x, y, &colour);
                        uint8_t& m = row[x - x0];
                        // Darkness scales the value after the max, so it also scales an old value
                        // the max kept. Alpha 200 over luma 51 gives 200 × 204 / 255 = 160.
                        v = add ? std::max(m, v) : v;
                        if (darkness) v = static_cast<uint8_t>(v * (255 - ARGB2Y(colour)) / 255);
                        m = v;
                    }
                }
            }
    }
    t.select->ants.GetRegion(&mask);
    t.select->type = SelectTypeShape;
    NRECT changed = mask.AllocatedRect();
    // The union of the before and after rectangles, so both newly selected and dropped areas are
    // notified.
    changed.Add(&before);
    CMangaAct::SelectEdit(t.view, t.select, changed.x, changed.y, changed.w, changed.h);
    return 0;
}

uint32_t EventSelectForeColor(CMangaEvent* e) {
    CCommandLock lock;
    if (!lock.Held()) return 0;
    SelectTarget t(e);
    // The control supplies the foreground colour; without it nothing is pushed.
    if (!t.Valid() || e->Control() == nullptr) return 0;
    // Only RGB is compared; the foreground's alpha is masked off.
    const uint32_t rgb = e->Control()->Color().value & 0xFFFFFFu;
    t.Push("Select (Range)");
    Tile8& mask = t.select->mask;
    mask.Clear();
    // The document's cache is cleared before this scan of composite pixels and again after it.
    t.doc->ClearCache();
    for (int y = 0; y < mask.Height(); ++y)
        for (int x = 0; x < mask.Width(); ++x) {
            const TBpp32 p = t.doc->PixelGet(x, y);
            // Only fully opaque pixels with exactly the foreground RGB are kept, so alpha 254 in
            // the same colour is skipped.
            if (A32(p) != 255 || (p.value & 0xFFFFFFu) != rgb) continue;
            // The tile column and row come from a shift; the offset inside the tile comes from
            // masking with kTileMask.
            const int c = x >> kTileShift, r = y >> kTileShift;
            // Tiles already flat at 255 need no write, so no image is allocated for them.
            if (mask.Tile(c, r) == nullptr && mask.TileColor(c, r).value == 255) continue;
            if (CImage8* tile = mask.TileAlloc(c, r)) tile->PixelAddress(x & kTileMask, y & kTileMask)->value = 255;
        }
    t.select->type = SelectTypeShape;
    t.select->ants.GetRegion(&mask);
    t.doc->ClearCache();
    // The whole notification, so that the levels and the copy buffer follow
    // the new mask: a selection-pen stroke cancelled after this restores this
    // mask, not the one before.
    const NRECT all = t.Canvas();
    CMangaAct::SelectEdit(t.view, t.select, all.x, all.y, all.w, all.h);
    return 0;
}

uint32_t EventSelectMove(CMangaEvent* e, int dx, int dy) {
    if (EventLocked()) return 0;
    SelectTarget t(e);
    if (!t.Valid()) return 0;
    // The wait cursor is set before the push and restored after the notification.
    const win::HCURSOR cursor = BeginWaitCursor();
    t.Push("Select (Move)");
    Tile8& mask = t.select->mask;
    Tile8 moved;
    // If the scratch image cannot be sized, the mask stays as it was, but the outline and
    // notification still run.
    if (moved.Resize(mask.Width(), mask.Height())) {
        CBltInfo<TBpp8> info;
        // An Or at full opacity onto the empty scratch image copies the mask shifted by (dx, dy).
        info.type = TBltType::Or;
        info.opacity = 255;
        moved.Blt(&info, dx, dy, &mask, 0, 0, mask.Width(), mask.Height());
        mask.Swap(moved);
    }
    const NRECT all = t.Canvas();
    mask.Optimize(&all);
    t.select->ants.GetRegion(&mask);
    const NRECT r = mask.AllocatedRect();
    CMangaAct::SelectEditNew(t.view, t.select, r.x, r.y, r.w, r.h);
    EndWaitCursor(cursor);
    return 0;
}

// Fills the command table with these commands and with the shape and fill commands; the cast on
// EventLayerFill picks its overload that takes only the event.
void RegisterSelectHooks() {
    CCommandHooks& h = CommandHooks();
    h.EventSelectPolygon = &EventSelectPolygon;
    h.EventSelectAll = &EventSelectAll;
    h.EventSelectDeselect = &EventSelectDeselect;
    h.EventSelectInverse = &EventSelectInverse;
    h.EventLayerClear = &EventLayerClear;
    h.EventLayerFill = static_cast<uint32_t (*)(CMangaEvent*)>(&EventLayerFill);
    h.EventSelectRect = &EventSelectRect;
    h.EventSelectEllipse = &EventSelectEllipse;
    h.EventSelectWand = &EventSelectWand;
    h.EventSelectMove = &EventSelectMove;
}

}  // namespace neet
