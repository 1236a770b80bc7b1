// The view caches of vector layers: each vector layer's visible objects
// rendered at the mip scale of the zoom for the part of the document the
// window shows, which the layer drawing then blends whole. They are rendered
// on the updating thread (3D scenes draw only there) at the start of a full
// high-quality redraw and when an edit changes objects; pans and strokes
// reuse them.
#include <cmath>

#include "engine/base/numeric.h"
#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/document/vector_object.h"
#include "engine/view/overlays/view_aux.h"
#include "engine/view/view.h"

namespace neet {

void CMangaView::UpdateCanvas(int index) {
    if (document == nullptr) return;
    if (index != -1) {
        UpdateVectorCache(index);
        return;
    }
    for (int i = 0; i < document->layers.Count(); ++i) UpdateVectorCache(i);
}

NRECT CMangaView::VectorCacheRect(const NRECT& shown, double mipScale, double zoom) {
    NRECT p = shown;
    if (zoom < 1.0 && mipScale > 0) p.Align(std::max(TruncSat(1.0 / mipScale), 1));
    return p;
}

void CMangaView::UpdateVectorCache(int index) {
    if (document == nullptr || index < 0 || index >= document->layers.Count()) return;
    CMangaLayer* layer = document->layers.Item(index);
    if (layer == nullptr || !layer->IsVector()) return;
    for (int i = 0; i < layer->objects.Count(); ++i)
        if (CMangaVector* v = layer->objects.Item(i)) v->cache.anchors.clear();
    // A hidden layer keeps what it showed last.
    if (!layer->Visible()) return;
    CImage32& cache = layer->vectorCache;
    const auto empty = [&cache] {
        cache.Resize(1, 1);
        cache.Fill(TBpp32(0));
    };
    if (!layer->VectorVisible()) {
        empty();
        return;
    }

    const CMangaViewInfo& v = *info;
    const CViewMipInfo mip = v.MipInfo();
    GetCzMz(mip.scale, mip.rest, v.zoom, &drawScale, &restZoom);
    const double s = mip.scale, mz = restZoom;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (UVShownCoord(x0, y0, x1, y1, v.viewX / mz, v.viewY / mz, true)) {
        empty();
        return;
    }
    const NRECT p = VectorCacheRect(NRECT(x0, y0, x1 - x0, y1 - y0), s, v.zoom);
    vectorCacheOriginX = p.x;
    vectorCacheOriginY = p.y;
    if (!cache.Resize(std::max(TruncSat(p.w * s), 1), std::max(TruncSat(p.h * s), 1))) {
        empty();
        return;
    }
    cache.Fill(TBpp32(0));

    // The move tool's drag offsets every selected layer, the layers of the
    // current one's link group and the members of a current folder.
    const CMangaLayer* current = document->ActiveLayer();
    const bool moved = document->layers.SelectedCount() > 1 ||
                       (current != nullptr && layer->group != -1 && layer->group == current->group) ||
                       (current != nullptr && current->IsFolder() && document->BelongFolder(index, current->id));
    const double moveX = std::floor(layer->MovingX() + 0.5), moveY = std::floor(layer->MovingY() + 0.5);

    int gapX = 0, gapY = 0;
    const CMangaSystem* system = System();
    if (showFrameMargin && system != nullptr) {
        if (system->frameMarginUnit == 1) {
            gapX = TruncSat(system->frameMarginX * s);
            gapY = TruncSat(system->frameMarginY * s);
        } else {
            gapX = TruncSat(Cm2Pixel(system->frameMarginX / 10.0 * s, document->Dpi())) + 1;
            gapY = TruncSat(Cm2Pixel(system->frameMarginY / 10.0 * s, document->Dpi())) + 1;
        }
    }

    for (int i = 0; i < layer->objects.Count(); ++i) {
        CMangaVector* object = layer->objects.Item(i);
        if (object == nullptr || !object->prop.visible) continue;
        CRenderVectorInfo r;
        r.ox = -p.x * s;
        r.oy = -p.y * s;
        r.sx = r.sy = s;
        r.aaMode = layer->AA();
        r.anchors = aux->ShowAnchor();
        if (moved || layer->objects.Selected(i)) {
            r.dx = moveX;
            r.dy = moveY;
        }
        if (showFrameMargin) {
            r.gapX = gapX;
            r.gapY = gapY;
            if (layer == current && i == layer->objects.Current()) {
                r.frameEdit = true;
                r.activeVertex = frameMarginSelection;
            }
        }
        object->RenderObject(&cache, &r);
    }

    // A 3D object leaves its perspective guides in cache pixels; stroke
    // snapping and the guide drawing want them in document coordinates.
    for (int i = 0; i < layer->objects.Count(); ++i) {
        CMangaVector* object = layer->objects.Item(i);
        if (object == nullptr || object->prop.type != Vector3D) continue;
        const auto back = [&](double value, int axis) {
            return (value - object->sceneClipOffset[axis]) / s + object->sceneOrigin[axis];
        };
        for (CLine& l : object->scene.guideLines) {
            l.x0 = back(l.x0, 0);
            l.y0 = back(l.y0, 1);
            l.x1 = back(l.x1, 0);
            l.y1 = back(l.y1, 1);
        }
        for (CVector2<double>& q : object->scene.vanishingPoints) {
            q.x = back(q.x, 0);
            q.y = back(q.y, 1);
        }
    }
}

}  // namespace neet
