// The changes of the whole canvas: resize by an anchor, trim, resample, and
// the quarter turns, half turn, mirror and flip. Layers, selections and guide
// lines follow; each reports progress per layer and per selection.
#include <algorithm>
#include <utility>

#include "engine/base/utility.h"
#include "engine/document/engine.h"
#include "engine/document/layer_store.h"
#include "engine/image/rotate90.h"
#include "engine/image/tile_flip.h"

namespace neet {

namespace {

// A tiled store turned, mirrored or flipped in place by a rotate kind.
template <class Store>
void TurnStore(Store& store, int kind) {
    Store work;  // the quarter and half turns' work space
    switch (kind) {
    case CMangaEngine::RotateRight: RotRightTile(store, work, nullptr); break;
    case CMangaEngine::RotateLeft: RotLeftTile(store, work, nullptr); break;
    case CMangaEngine::Rotate180: Rot180Tile(store, work, nullptr); break;
    case CMangaEngine::RotateMirror: MirrorTile(store, nullptr); break;
    case CMangaEngine::RotateUpsideDown: UpsideDownTile(store, nullptr); break;
    default: break;
    }
}

// The same for a linear image, over its whole area.
void TurnImage(CImage32& image, int kind) {
    CImage32 work;
    const NRECT all(0, 0, image.Width(), image.Height());
    switch (kind) {
    case CMangaEngine::RotateRight: RotRight(image, work, nullptr); break;
    case CMangaEngine::RotateLeft: RotLeft(image, work, nullptr); break;
    case CMangaEngine::Rotate180: Rot180(image, work, nullptr); break;
    case CMangaEngine::RotateMirror: Mirror(&image, &all, nullptr); break;
    case CMangaEngine::RotateUpsideDown: UpsideDown(&image, &all, nullptr); break;
    default: break;
    }
}

void TurnObject(CMangaVector* v, int kind) {
    switch (kind) {
    case CMangaEngine::RotateRight: v->RotRight(); break;
    case CMangaEngine::RotateLeft: v->RotLeft(); break;
    case CMangaEngine::Rotate180: v->Rot180(); break;
    case CMangaEngine::RotateMirror: v->Mirror(); break;
    case CMangaEngine::RotateUpsideDown: v->UpsideDown(); break;
    default: break;
    }
}

// Where a store of lw × lh at (ox, oy) on a W × H canvas lies after the turn.
void TurnOffset(int kind, int W, int H, int lw, int lh, int* ox, int* oy) {
    const int x = *ox, y = *oy;
    switch (kind) {
    case CMangaEngine::RotateRight:
        *ox = H - lh - y;
        *oy = x;
        break;
    case CMangaEngine::RotateLeft:
        *ox = y;
        *oy = W - lw - x;
        break;
    case CMangaEngine::Rotate180:
        *ox = W - lw - x;
        *oy = H - lh - y;
        break;
    case CMangaEngine::RotateMirror: *ox = W - lw - x; break;
    case CMangaEngine::RotateUpsideDown: *oy = H - lh - y; break;
    default: break;
    }
}

}  // namespace

bool CMangaEngine::TrimOffset(int w, int h, int anchor, int* x, int* y) const {
    if (x == nullptr || y == nullptr) return false;
    if (anchor < AnchorTopLeft || anchor > AnchorBottomRight) return true;
    // Anchors run left to right, then top to bottom.
    const int xs[3] = {0, width / 2 - w / 2, width - w};
    const int ys[3] = {0, height / 2 - h / 2, height - h};
    *x = xs[anchor % 3];
    *y = ys[anchor / 3];
    return true;
}

bool CMangaEngine::Resize(int w, int h, int anchor, bool clip, TCallbackFunc progress) {
    int x = 0, y = 0;
    TrimOffset(w, h, anchor, &x, &y);
    const NRECT r(x, y, w, h);
    return Trim(&r, clip, progress);
}

bool CMangaEngine::Trim(const NRECT* rect, bool clip, TCallbackFunc progress) {
    if (rect == nullptr) return false;
    NRECT r(*rect);
    // The canvas clamps its size; the layers and selections must take the same one.
    ForceResolution(r.w, r.h);
    busy = true;
    OnResize(r.w, r.h);
    const int steps = layers.Count() + selectNum;
    for (int i = 0; i < layers.Count(); ++i) {
        layers.Item(i)->Trim(r, clip);
        CallbackStep(progress, i, steps);
    }
    for (int j = 0; j < selectNum; ++j) {
        selects[j]->Trim(&r);
        CallbackStep(progress, layers.Count() + j, steps);
    }
    for (CMangaGuideData& g : guides) {
        if (g.dir == 1) g.pos -= r.y;
        if (g.dir == 0) g.pos -= r.x;
    }
    SetActive(layers.Current());
    busy = false;
    return true;
}

bool CMangaEngine::Resample(int w, int h, TCallbackFunc progress) {
    ForceResolution(w, h);
    const int W = width, H = height;
    busy = true;
    OnResize(w, h);
    const double sx = static_cast<double>(w) / W, sy = static_cast<double>(h) / H;
    const int phases = layers.Count() + selectNum;
    for (int i = 0; i < layers.Count(); ++i) {
        CCallbackInfo::SetPhase(i, phases);
        layers.Item(i)->Resample(sx, sy, true, progress);
    }
    for (int j = 0; j < selectNum; ++j) {
        CCallbackInfo::SetPhase(layers.Count() + j, phases);
        selects[j]->Resample(w, h, progress);
    }
    CCallbackInfo::InitPhase();
    for (CMangaGuideData& g : guides) {
        if (g.dir == 1) g.pos *= sy;
        if (g.dir == 0) g.pos *= sx;
    }
    SetActive(layers.Current());
    busy = false;
    return true;
}

bool CMangaEngine::Rotate(int kind, TCallbackFunc progress) {
    if (kind < RotateRight || kind > Rotate180) return false;
    const int W = width, H = height;
    const bool quarter = kind == RotateRight || kind == RotateLeft;
    busy = true;
    const int steps = layers.Count() + selectNum;
    for (int i = 0; i < layers.Count(); ++i) {
        CallbackStep(progress, i, steps);
        CMangaLayer* layer = layers.Item(i);
        if (layer->TypeBitmap()) {
            int ox = layer->OfsX(), oy = layer->OfsY();
            TurnOffset(kind, W, H, layer->Width(), layer->Height(), &ox, &oy);
            layer->SetOffset(ox, oy);
            WithKindStore(*layer, [&](auto& store, auto&) { TurnStore(store, kind); });
        } else if (layer->IsVector()) {
            for (int k = 0; k < layer->objects.Count(); ++k) TurnObject(layer->objects.Item(k), kind);
            if (quarter) layer->SwapWidthHeight();
            TurnImage(layer->naviImage, kind);
        } else if (layer->IsFolder()) {
            if (quarter) layer->SwapWidthHeight();
        }
        // A folder's or vector layer's size is its stored one: Width() of a
        // folder still reads the canvas before the turn.
        const bool ownStore = layer->TypeBitmap() || layer->IsText();
        const int lw = ownStore ? layer->Width() : layer->storedWidth;
        const int lh = ownStore ? layer->Height() : layer->storedHeight;
        layer->overlay.Resize(lw, lh);
        layer->overlay.Update();
        layer->AfterResize(lw, lh);
        layer->Edit();
    }
    for (int j = 0; j < selectNum; ++j) {
        CallbackStep(progress, layers.Count() + j, steps);
        CMangaSelect* s = selects[j].get();
        TurnStore(s->mask, kind);
        const NRECT all(0, 0, s->mask.Width(), s->mask.Height());
        s->mask.Optimize(&all);
        s->AfterResize();
    }
    int w = W, h = H;
    if (quarter) {
        std::swap(w, h);
        if (comicGuide.enabled && !comicGuide.spread) {
            std::swap(comicGuide.innerWidth, comicGuide.innerHeight);
            std::swap(comicGuide.outerWidth, comicGuide.outerHeight);
        }
    }
    OnResize(w, h);
    SetActive(layers.Current());
    busy = false;
    return true;
}

}  // namespace neet
