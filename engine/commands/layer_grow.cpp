// The line-art grow, shrink and homogenise commands.
#include "engine/commands/layer_grow.h"

#include "engine/commands/manga_act.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/select.h"
#include "engine/document/undo.h"
#include "engine/image/filter_job.h"
#include "engine/image/image_tile.h"
#include "engine/image/mask_morphology.h"
#include "engine/image/tone_table.h"
#include "engine/input/event.h"

namespace neet {

namespace {

// The two directions a grow command can take; they choose the morphology passes in Morph and the
// undo label in Grow.
enum class TGrow { Extend, Shrink };

// The morphology of one command on an image in place (through a scratch for
// the square passes). False when the callback stopped a pass.
template <class T>
bool Morph(T* image, TGrow grow, int radius, bool round, TCallbackFunc progress) {
    // A round element runs as one disc pass on the image itself. A square element runs as two
    // one-axis passes: X into the scratch, then Y back into the image, so the result ends up in
    // the image. The && skips the Y pass once the X pass has been stopped.
    if (round)
        return grow == TGrow::Extend ? ExtendRound(image, radius, progress) : _ShrinkRound(image, radius, 1, progress);
    T scratch;
    if (grow == TGrow::Extend)
        return ExtendX(image, &scratch, radius, progress) && ExtendY(&scratch, image, radius, progress);
    return ShrinkX(image, &scratch, radius, progress) && ShrinkY(&scratch, image, radius, progress);
}

// These two overloads let GrowStore call one name for 1-bit and 8-bit stores. Each forwards to the
// masked copy of its own depth.
void ApplyWithMask(NRECT& r, Tile1& src, Tile1& dst, Tile8& mask, int x, int y) {
    CMangaAct::ApplyWithMask1(r, src, dst, mask, x, y);
}
void ApplyWithMask(NRECT& r, Tile8& src, Tile8& dst, Tile8& mask, int x, int y) {
    CMangaAct::ApplyWithMask8(r, src, dst, mask, x, y);
}

// Runs on a copy of the store and writes it back, after the undo record,
// only when every pass finished. False when stopped.
template <class T>
bool GrowStore(CMangaUndo* undo, int index, CMangaLayer* layer, T& store, CMangaSelect* select, TGrow grow, int radius,
               bool round, TCallbackFunc progress, const char* label) {
    // Layer offsets take canvas coordinates, as the selection mask uses, into the store's
    // coordinates.
    const int ox = layer->OfsX(), oy = layer->OfsY();
    T work;
    if (select != nullptr) {
        // The rectangle is the mask's allocated area grown by the radius, so that border pixels
        // see their whole neighbourhood. Example: mask area (10,10,20,20), radius 3 and layer
        // offset (5,0) give (7,7,26,26), then (2,7,26,26), then that box clipped to the store.
        NRECT r = select->mask.AllocatedRect();
        r.Extend(radius, radius);
        r.Move(-ox, -oy);
        r.Clip(store.Width(), store.Height());
        // A selection lying wholly off the layer counts as a finished run. The caller still
        // notifies the layer, though nothing is pushed.
        if (r.w <= 0 || r.h <= 0) return true;
        work.Resize(store.Width(), store.Height());
        // Only the tiles covering r, widened to tile edges, are copied into the work image, so the
        // passes have real pixels around the selection.
        NRECT tiles(r);
        tiles.Align(kTileEdge);
        work.Sync(store, &tiles);
        if (!Morph(&work, grow, radius, round, progress)) return false;
        // The undo record is pushed only after every pass has finished, and it covers just r. A
        // stopped run therefore leaves no record.
        undo->PushUndoRect(store, &r, index, label);
        ApplyWithMask(r, work, store, select->mask, ox, oy);
        return true;
    }
    // With no selection, the whole store is copied, processed, recorded and then swapped in. After
    // the swap, work holds the old pixels and is dropped.
    work.Copy(store);
    if (!Morph(&work, grow, radius, round, progress)) return false;
    const NRECT whole(0, 0, store.Width(), store.Height());
    undo->PushUndoRect(store, &whole, index, label);
    store.Swap(work);
    return true;
}

void Grow(CMangaEvent* event, TGrow grow, int radius, bool round, TCallbackFunc progress) {
    CMangaEngine* doc = event != nullptr ? event->Core() : nullptr;
    // Nothing happens without a document and an undo stack, or when the command lock cannot be
    // taken.
    if (doc == nullptr || event->Undo() == nullptr) return;
    CCommandLock lock;
    if (!lock.Held()) return;
    CMangaLayer* layer = CMangaAct::ActiveLayer(doc);
    if (layer == nullptr) return;
    CMangaSelect* select = CMangaAct::SelectInUse(doc);
    const int index = CMangaAct::UndoLayerIndex(doc);
    const char* label = grow == TGrow::Extend ? "Layer (Extend)" : "Layer (Shrink)";
    bool done = true;
    // Only 1-bit and 8-bit stores are grown. For any other kind, done stays true, so the layer is
    // only notified.
    if (layer->Is1Bpp())
        done = GrowStore(event->Undo(), index, layer, layer->image1, select, grow, radius, round, progress, label);
    else if (layer->Is8Bpp())
        done = GrowStore(event->Undo(), index, layer, layer->image8, select, grow, radius, round, progress, label);
    // A stopped pass changed nothing and pushed nothing: nothing to tell.
    if (done) CMangaAct::LayerEdit(event->View(), layer);
}

}  // namespace

void EventLayerExtend(CMangaEvent* event, int radius, bool round, TCallbackFunc progress) {
    Grow(event, TGrow::Extend, radius, round, progress);
}

void EventLayerShrink(CMangaEvent* event, int radius, bool round, TCallbackFunc progress) {
    Grow(event, TGrow::Shrink, radius, round, progress);
}

void EventLayerHomogen(CMangaEvent* event, unsigned char value, TCallbackFunc progress) {
    CMangaEngine* doc = event != nullptr ? event->Core() : nullptr;
    if (doc == nullptr || event->Undo() == nullptr) return;
    CCommandLock lock;
    if (!lock.Held()) return;
    CMangaLayer* layer = CMangaAct::ActiveLayer(doc);
    if (layer == nullptr) return;
    // Only an 8-bit store is evened; other kinds skip straight to the notification.
    if (layer->Is8Bpp()) {
        Tile8& store = layer->image8;
        CFilterInfo job;
        job.callback = progress;
        NRECT r(0, 0, store.Width(), store.Height());
        // With a selection, the filter gets the mask and the layer offset so it changes only
        // selected pixels. Its rectangle is the mask's area in store coordinates, not grown,
        // because each pixel is set on its own.
        if (CMangaSelect* select = CMangaAct::SelectInUse(doc)) {
            job.mask = &select->mask;
            job.ofsX = layer->OfsX();
            job.ofsY = layer->OfsY();
            r = select->mask.AllocatedRect();
            r.Move(-layer->OfsX(), -layer->OfsY());
            r.Clip(store.Width(), store.Height());
        }
        job.rect = r;
        // An empty rectangle pushes no record and runs no filter.
        if (r.w > 0 && r.h > 0) {
            event->Undo()->PushUndoRect(store, &r, CMangaAct::UndoLayerIndex(doc), "Layer (Homogenize)");
            FilterHomogen(&job, &store, value);
        }
    }
    CMangaAct::LayerEdit(event->View(), layer);
}

void EventLayerFillHole(CMangaEvent* event, TCallbackFunc progress) {
    (void)event;
    (void)progress;
    // Only the command lock is taken and released here.
    CCommandLock lock;
}

}  // namespace neet
