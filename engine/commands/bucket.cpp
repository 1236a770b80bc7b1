// The bucket fill command and the painting step of its region mask.
#include "engine/commands/bucket.h"

#include <algorithm>

#include "engine/base/bench_timer.h"
#include "engine/base/progress.h"
#include "engine/base/system.h"
#include "engine/commands/manga_act.h"
#include "engine/document/bucket_layer.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/select.h"
#include "engine/image/bucket_fill.h"
#include "engine/image/bucket_gap.h"
#include "engine/image/color_model.h"
#include "engine/image/image_tile.h"
#include "engine/input/control.h"
#include "engine/input/event.h"
#include "engine/view/view.h"

namespace neet {

namespace {

constexpr const char* kLabel = "Fill (Bucket)";

CMangaEngine* DocOf(CMangaEvent* event) { return event != nullptr ? event->Core() : nullptr; }

// The gap-closing search ran into result; paint it when it found a region.
void PaintLeak(CMangaEvent* event, bool found, Tile8* result, TBpp32 color, CMangaLayer* layer) {
    if (found) CMangaBucket::FillLayer(event, result, color, layer);
}

// The layer-reference flood: the layer's store read in place when it lies
// at the canvas's origin at the canvas's size (and, 32-bit, without
// materials), else placed on a canvas-sized copy where it lies. False when
// the layer kind has no reference or the point lies off the canvas.
template <class Tile>
bool FloodStore(CMangaLayer* layer, Tile& own, CMangaEngine* doc, Tile8* mask, int x, int y, int tolerance,
                const NRECT* rect, bool inPlace) {
    const bool aligned = inPlace && layer->OfsX() == 0 && layer->OfsY() == 0 && own.Width() == doc->width &&
                         own.Height() == doc->height;
    CBenchStage stage(66);
    if (aligned) return FillBucket(&own, mask, x, y, TBpp8(255), tolerance, rect);
    Tile copy;
    copy.Resize(doc->width, doc->height);
    PlaceLayerStore(layer, &copy, layer->OfsX(), layer->OfsY());
    return FillBucket(&copy, mask, x, y, TBpp8(255), tolerance, rect);
}

bool LayerFlood(CMangaLayer* layer, CMangaEngine* doc, Tile8* mask, int x, int y, int tolerance, const NRECT* rect) {
    if (layer->Is32Bpp())
        return FloodStore(layer, layer->image32, doc, mask, x, y, tolerance, rect, !layer->overlay.Exists());
    // A 64-bit layer is measured narrowed to 32 bits, always on a copy.
    if (layer->Is64Bpp()) return FloodStore(layer, layer->image32, doc, mask, x, y, tolerance, rect, false);
    if (layer->Is8Bpp()) return FloodStore(layer, layer->image8, doc, mask, x, y, tolerance, rect, true);
    if (layer->Is1Bpp()) return FloodStore(layer, layer->image1, doc, mask, x, y, tolerance, rect, true);
    return false;
}

}  // namespace

// ---- CMangaBucket ------------------------------------------------------------------------

void CMangaBucket::CanvasLeak(CMangaEvent* event, int x, int y, TBpp32 color, CMangaLayer* layer, const NRECT* rect,
                              int strategy) {
    CMangaEngine* doc = DocOf(event);
    if (doc == nullptr || event->Control() == nullptr || strategy != 1) return;
    const CMangaControl& c = *event->Control();
    Tile8 result;
    result.Resize(doc->width, doc->height);
    const bool found = BucketCanvasLeak(doc, x, y, rect, c.bucketTolerance, c.bucketGap, &result);
    PaintLeak(event, found, &result, color, layer);
}

void CMangaBucket::LayerLeak(CMangaEvent* event, int x, int y, TBpp32 color, CMangaLayer* layer, const NRECT* rect,
                             int strategy) {
    CMangaEngine* doc = DocOf(event);
    if (doc == nullptr || layer == nullptr || event->Control() == nullptr || strategy != 1) return;
    const CMangaControl& c = *event->Control();
    Tile8 result;
    result.Resize(doc->width, doc->height);
    const bool found = BucketLayerLeak(doc, layer, x, y, rect, c.bucketTolerance, c.bucketGap, &result);
    PaintLeak(event, found, &result, color, layer);
}

void CMangaBucket::GetLayerDensity(CMangaLayer* layer, Tile8* barrier, int x, int y, int tolerance) {
    ::neet::GetLayerDensity(layer, barrier, x, y, tolerance);
}

void CMangaBucket::LayerDif32(const Tile32* src, Tile8* barrier, int x, int y, int tolerance) {
    ::neet::LayerDif32(src, barrier, x, y, tolerance);
}

void CMangaBucket::LayerDif8(const Tile8* src, Tile8* barrier, int x, int y, int tolerance) {
    ::neet::LayerDif8(src, barrier, x, y, tolerance);
}

void CMangaBucket::LayerDif1(const Tile1* src, Tile8* barrier, int x, int y) { ::neet::LayerDif1(src, barrier, x, y); }

bool CMangaBucket::Leak1(CMangaEvent*, int x, int y, CMangaLayer*, const NRECT* rect, Tile8* barrier, Tile8* result,
                         int g) {
    return ::neet::Leak1(x, y, rect, barrier, result, g);
}

void CMangaBucket::FillLayer(CMangaEvent* event, Tile8* mask, TBpp32 color, CMangaLayer* layer) {
    CMangaEngine* doc = DocOf(event);
    if (doc == nullptr || mask == nullptr || layer == nullptr || event->Control() == nullptr) return;
    // The fill core paints the active layer; a layer that is not it is refused
    // rather than painted in its stead.
    if (layer != CMangaAct::ActiveLayer(doc) || !layer->TypeBitmap()) return;
    const CMangaControl& c = *event->Control();
    ExpandFillMask(mask, std::clamp(c.bucketExtend, -32, 32), c.bucketAA);
    // A region shrunk away leaves tiles of zeros: made flat, they give the
    // fill no rectangle, so no empty step enters the history.
    for (int row = 0; row < mask->Rows(); ++row)
        for (int col = 0; col < mask->Cols(); ++col) mask->OptimizeTile(col, row, false);
    NRECT changed;
    {
        CBenchStage stage(68);
        if (layer->Is64Bpp()) {
            changed = CMangaAct::Fill64_(color, mask, doc, event->Undo(), kLabel);
        } else if (layer->Is32Bpp()) {
            changed = CMangaAct::Fill32_(color, mask, doc, event->Undo(), kLabel);
        } else if (layer->Is8Bpp()) {
            changed = CMangaAct::Fill8_(color, mask, doc, event->Undo(), kLabel);
        } else {
            changed = CMangaAct::Fill1_(color, mask, doc, event->Undo(), kLabel);
        }
    }
    CMangaAct::LayerEdit(event->View(), layer, changed);
}

// ---- the command -------------------------------------------------------------------------

void EventFillBucket(CMangaEvent* event, int x, int y, TBpp32 color) {
    CMangaEngine* doc = DocOf(event);
    if (doc == nullptr || event->Control() == nullptr) return;
    const CMangaControl& c = *event->Control();

    // A click on black line art keeps it from being filled over; Ctrl lets
    // it through. Tested before the lock, which it does not take.
    if (c.bucketProtect && !IsKeydown(MODKEY_CONTROL) && IsBlack(doc->PixelGetBucketProtect(x, y))) return;

    CCommandLock lock;
    if (!lock.Held()) return;

    CMangaLayer* layer = CMangaAct::ActiveLayer(doc);
    if (layer == nullptr || !layer->Visible() || layer->Locked()) return;

    // Inside the selection in use, the flood stays within its tight box (the
    // painting applies the selection's values again).
    NRECT limit;
    const NRECT* rect = nullptr;
    if (const CMangaSelect* select = CMangaAct::SelectInUse(doc)) {
        const Tile8& m = select->mask;
        if (x < 0 || y < 0 || x >= m.Width() || y >= m.Height() || m.PixelGet(x, y).value == 0) return;
        limit = m.AllocatedRectDetail();
        rect = &limit;
    }

    CProgressScope progress(true);
    if (layer->IsVector()) return;

    const int tolerance = c.bucketTolerance;
    const bool gap = c.bucketGap != 0;
    if (c.bucketType == 0) {
        if (gap) {
            CMangaBucket::CanvasLeak(event, x, y, color, layer, rect, 1);
            return;
        }
        Tile8 mask;
        mask.Resize(doc->width, doc->height);
        bool found;
        {
            CBenchStage stage(66);
            found = CFillBucketFast<CMangaEngine, Tile8>::_FillBucket(doc, &mask, x, y, TBpp8(255), tolerance, false,
                                                                      rect, nullptr);
            doc->ClearCache();
        }
        DisableCancelProgress();
        if (found) CMangaBucket::FillLayer(event, &mask, color, layer);
    } else if (c.bucketType == 1) {
        if (gap) {
            CMangaBucket::LayerLeak(event, x, y, color, layer, rect, 1);
            return;
        }
        Tile8 mask;
        mask.Resize(doc->width, doc->height);
        const bool found = LayerFlood(layer, doc, &mask, x, y, tolerance, rect);
        DisableCancelProgress();
        if (found) CMangaBucket::FillLayer(event, &mask, color, layer);
    }
}

}  // namespace neet
