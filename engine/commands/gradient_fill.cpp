// The gradient commands: targets, geometry and colours from the tool state,
// the drawing into the copy buffer or a work image, and the commit.
#include "engine/commands/gradient_fill.h"

#include <string>

#include "engine/base/progress.h"
#include "engine/commands/manga_act.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/select.h"
#include "engine/document/system_settings.h"
#include "engine/document/undo.h"
#include "engine/image/blend_pixel.h"
#include "engine/image/blt.h"
#include "engine/image/gradient.h"
#include "engine/image/gradient_map.h"
#include "engine/image/halftone.h"
#include "engine/image/image_tile.h"
#include "engine/image/rect_blt.h"
#include "engine/input/control.h"
#include "engine/input/event.h"

namespace neet {

namespace {

// What both commands work out before drawing.
struct CGradTarget {
    CMangaEngine* doc = nullptr;
    CMangaLayer* layer = nullptr;
    // The layer's position for undo records.
    int index = -1;
    // The selection's mask, or null with no selection in use.
    Tile8* mask = nullptr;
    // The layer-coordinate rectangle both drawn and recorded.
    NRECT area;
    CGradParam param;
    // False when the layer takes no paint (hidden or locked).
    bool editable = false;
};

bool GetTarget(CMangaEvent* e, int sx, int sy, int ex, int ey, int shape, int wrap, CGradTarget* t) {
    t->doc = e != nullptr ? e->Core() : nullptr;
    if (t->doc == nullptr || e->Control() == nullptr) return false;
    t->layer = CMangaAct::ActiveLayer(t->doc);
    if (t->layer == nullptr) return false;
    t->index = CMangaAct::UndoLayerIndex(t->doc);
    // Canvas points minus the layer's offset give layer coordinates.
    const int ox = t->layer->OfsX(), oy = t->layer->OfsY();
    t->area = NRECT(0, 0, t->layer->Width(), t->layer->Height());
    if (CMangaSelect* select = CMangaAct::SelectInUse(t->doc)) {
        t->mask = &select->mask;
        t->area = t->mask->AllocatedRect();
        // Example: mask tiles at (256,0,256,256) with the layer offset (100,50) give
        // (156,−50,256,256), not cut to the layer.
        t->area.Move(-ox, -oy);
    }
    t->param.Set(sx - ox, sy - oy, ex - ox, ey - oy, static_cast<TGradationType>(shape),
                 static_cast<TGradationWrap>(wrap));
    t->param.protectAlpha = t->layer->ProtectAlpha();
    t->param.antiAlias = e->Control()->gradOption;
    const int i = t->doc->layers.Current();
    // Uses the document's current layer index for visibility and locking.
    t->editable = t->doc->LayerVisible(i) && !t->doc->LayerLocked(i);
    // True even for a locked or hidden layer; callers test editable.
    return true;
}

// The copy buffer holds the drawing: on success it becomes the layer (with
// the undo record of the layer's tiles over the area taken first), on
// failure it is put back from the layer.
template <class Store>
void Commit(bool drawn, CMangaEvent* e, CGradTarget& t, Store& store, Store& copy, bool optimise,
            const std::string& label) {
    if (!drawn) {
        // The copy matches the layer again for the next command.
        copy.Copy(store);
        return;
    }
    // With optimise, every tile of the copy is passed through OptimizeTile before the record.
    if (optimise)
        for (int row = 0; row < copy.Rows(); ++row)
            for (int col = 0; col < copy.Cols(); ++col) copy.OptimizeTile(col, row, true);
    // Taken from store while it still holds the old pixels, so it must come before store.Copy.
    e->Undo()->PushUndoRect(store, &t.area, t.index, label);
    // A change that could not be recorded is not made.
    if (e->Undo()->LastPushFailed()) {
        copy.Copy(store);
        return;
    }
    // The whole copy becomes the layer; the notification covers only the area.
    store.Copy(copy);
    CMangaAct::LayerEdit(e->View(), t.layer, t.area);
}

}  // namespace

void EventFillGrad(CMangaEvent* e, int startX, int startY, int endX, int endY, TCallbackFunc callback) {
    // A zero-length drag or a held event lock does nothing.
    if ((startX == endX && startY == endY) || EventLocked()) return;
    CCommandLock lock;
    if (!lock.Held()) return;
    CMangaControl* control = e != nullptr ? e->Control() : nullptr;
    if (control == nullptr) return;
    CGradTarget t;
    // A hidden or locked layer is left untouched.
    if (!GetTarget(e, startX, startY, endX, endY, control->gradType, control->gradWrap, &t) || !t.editable) return;

    const TBpp32 fore = control->Color(), back = control->ColorBG();
    // The luminance of each colour serves the 8- and 1-bit layers.
    const int yf = ARGB2Y(fore), yb = ARGB2Y(back);
    const auto mode = static_cast<TGradationColor>(control->gradColor);
    // Multithreading selects the tiled drawing.
    const bool parallel = NMultiThread();
    CMangaEngine* doc = t.doc;
    CMangaLayer* layer = t.layer;
    const int ox = layer->OfsX(), oy = layer->OfsY();
    const std::string label = "Gradation";

    // Paired with AfterProgress on every path below, including layers of other depths.
    BeforeProgress(false);
    if (layer->Is64Bpp()) {
        const bool ok = parallel ? DrawGradTile(doc->copy64, t.mask, &t.area, ox, oy, &t.param, Bpp64(fore),
                                                Bpp64(back), mode, callback)
                                 : DrawGrad(doc->copy64, t.mask, &t.area, ox, oy, &t.param, Bpp64(fore), Bpp64(back),
                                            mode, callback);
        Commit(ok, e, t, layer->image64, doc->copy64, layer->ProtectAlpha(), label);
    } else if (layer->Is32Bpp()) {
        const bool ok = parallel
                            ? DrawGradTile(doc->copy32, t.mask, &t.area, ox, oy, &t.param, fore, back, mode, callback)
                            : DrawGrad(doc->copy32, t.mask, &t.area, ox, oy, &t.param, fore, back, mode, callback);
        Commit(ok, e, t, layer->image32, doc->copy32, layer->ProtectAlpha(), label);
    } else if (layer->Is8Bpp()) {
        // 255 minus the luminance: a white foreground, Y 255, gives 0.
        const TBpp8 a(static_cast<uint8_t>(255 - yf)), b(static_cast<uint8_t>(255 - yb));
        const bool ok = parallel ? DrawGradTile(doc->copy8, t.mask, &t.area, ox, oy, &t.param, a, b, mode, callback)
                                 : DrawGrad(doc->copy8, t.mask, &t.area, ox, oy, &t.param, a, b, mode, callback);
        Commit(ok, e, t, layer->image8, doc->copy8, false, label);
    } else if (layer->Is1Bpp()) {
        // The 1-bit drawing dithers with the system pattern and has no tiled version.
        const bool ok = DrawGrad1(doc->copy1, t.mask, &t.area, ox, oy, &t.param, static_cast<uint8_t>(255 - yf),
                                  static_cast<uint8_t>(255 - yb), mode, &doc->system->dither, callback);
        Commit(ok, e, t, layer->image1, doc->copy1, false, label);
    }
    AfterProgress();
}

void EventFillGrad2(CMangaEvent* e, int startX, int startY, int endX, int endY, TCallbackFunc callback) {
    if ((startX == endX && startY == endY) || EventLocked()) return;
    CCommandLock lock;
    if (!lock.Held()) return;
    CMangaControl* control = e != nullptr ? e->Control() : nullptr;
    if (control == nullptr) return;
    CGradTarget t;
    if (!GetTarget(e, startX, startY, endX, endY, control->gradMapType, control->gradMapWrap, &t) || !t.editable)
        return;
    CMangaEngine* doc = t.doc;
    CMangaLayer* layer = t.layer;
    const int ox = layer->OfsX(), oy = layer->OfsY();
    const std::string label = "Gradation2";

    BeforeProgress(false);
    if (layer->Is32Bpp()) {
        // The 32-bit layer draws straight into its copy buffer.
        const bool ok = DrawGradMapTile(doc->copy32, t.mask, &t.area, ox, oy, &t.param, &control->gradMap, callback);
        Commit(ok, e, t, layer->image32, doc->copy32, layer->ProtectAlpha(), label);
    } else if (layer->Is8Bpp() || layer->Is1Bpp()) {
        Tile32 work;
        // Other depths draw into a full-layer 32-bit work image, then take it onto the layer.
        work.Resize(layer->Width(), layer->Height());
        if (DrawGradMapTile(work, t.mask, &t.area, ox, oy, &t.param, &control->gradMap, callback)) {
            if (layer->Is8Bpp()) {
                e->Undo()->PushUndoRect(layer->image8, &t.area, t.index, label);
                // No record, no change; progress is closed before leaving.
                if (e->Undo()->LastPushFailed()) {
                    AfterProgress();
                    return;
                }
                CBltInfo<TBpp8> info;
                info.type = TBltType::NormalDA;
                // Only the area is blended from the work image onto the layer.
                BltRect(&info, &layer->image8, t.area.x, t.area.y, &work, t.area.x, t.area.y, t.area.w, t.area.h);
            } else {
                e->Undo()->PushUndoRect(layer->image1, &t.area, t.index, label);
                if (e->Undo()->LastPushFailed()) {
                    AfterProgress();
                    return;
                }
                const CDither& dither = doc->system->dither;
                Tile1& store = layer->image1;
                // Every pixel of the layer is visited, not just the area.
                for (int y = 0; y < store.Height(); ++y)
                    for (int x = 0; x < store.Width(); ++x) {
                        const int col = x >> kTileShift, row = y >> kTileShift;
                        CImage1* tile = store.Tile(col, row);
                        // A pixel of an unallocated tile reads as that tile's flat colour.
                        const int old = tile != nullptr ? tile->PixelGet(x & kTileMask, y & kTileMask).value
                                                        : store.TileColor(col, row).value;
                        // Bit 1 is taken as opaque black and bit 0 as opaque white, the base under
                        // the work pixel.
                        TBpp32 base(old != 0 ? 0xFF000000u : 0xFFFFFFFFu);
                        const TBpp32 over = work.PixelGet(x, y);
                        PixelSetDA(&base, &over, 255);
                        // The dither decides the new bit at 255 minus the blended luminance.
                        const int bit = dither.Exists(x, y, static_cast<uint8_t>(255 - ARGB2Y(base))) ? 1 : 0;
                        // An unchanged bit never allocates a tile, so flat areas the gradient
                        // leaves alone stay flat.
                        if (bit == old) continue;
                        if (tile == nullptr) tile = store.TileAlloc(col, row);
                        if (tile != nullptr)
                            tile->PixelSet(x & kTileMask, y & kTileMask, TBpp1(static_cast<uint8_t>(bit)));
                    }
            }
            // Only a successful drawing notifies, and only over the area.
            CMangaAct::LayerEdit(e->View(), layer, t.area);
        }
    }
    AfterProgress();
}

}  // namespace neet
