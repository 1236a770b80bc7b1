// The path tool's handles, drags and strip buttons on a layer's materials.
#include "engine/input/material_edit.h"

#include <cmath>
#include <vector>

#include "engine/base/numeric.h"
#include "engine/base/tool_state.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/layer_overlay.h"
#include "engine/document/undo.h"
#include "engine/input/anchor.h"
#include "engine/input/command_hooks.h"
#include "engine/input/event.h"
#include "engine/input/mouse_geometry.h"
#include "engine/view/overlays/view_aux.h"
#include "engine/view/view.h"
#include "engine/view/view_info.h"

namespace neet {
namespace {

using Point = CMangaLayerOverlayData::Point;

// The active layer when it holds pixels and materials.
CMangaLayer* MaterialLayer(const CMangaEvent* e) {
    // Null when there is no document, no active layer, the layer is not a bitmap, or it has no
    // materials.
    CMangaEngine* core = e->Core();
    CMangaLayer* layer = core != nullptr ? core->ActiveLayer() : nullptr;
    return layer != nullptr && layer->TypeBitmap() && layer->overlay.Exists() ? layer : nullptr;
}

// The result may be null. Every caller checks it.
CMangaLayerOverlayData* CurrentMaterial(const CMangaLayer* layer) {
    return layer->overlay.list.Item(layer->overlay.list.Current());
}

// Pushed before any change, so the record holds the materials as they were. Skipped when there is
// no undo history.
void PushRecord(CMangaEvent* e, CMangaLayer* layer, const char* label) {
    if (e->Undo() != nullptr) e->Undo()->PushUndoMatMove(layer, e->Core()->layers.Current(), label);
}

// A strip button that runs a material command through its row; the word
// only when the row ran.
uint32_t StripCommand(CMangaEvent* e, void (*row)(CMangaEvent*, const std::string&), const char* label) {
    // With no row nothing runs and the press reports 0.
    if (row == nullptr) return 0;
    row(e, label);
    return 0x221;
}

// For an image, the even (corner) handles set one scale for both axes, the mean of the two factors
// GetMul gives. For example, gx 1.2 and gy 0.8 give 1.0. Handles 1 and 5 change only the vertical
// scale, and 3 and 7 only the horizontal. Both factors start at the current scales, in case GetMul
// leaves them unchanged.
void Stretch(CMangaEventMouse* m, CMangaLayerOverlayData* d, int h, const CVector2<double>& mv) {
    if (d->kind == CMangaLayerOverlayData::KindImage) {
        double gx = d->mulx, gy = d->muly;
        d->GetMul(m->curImageX, m->curImageY, &gx, &gy);
        if (h == 0 || h == 2 || h == 4 || h == 6) d->mulx = d->muly = (gx + gy) * 0.5;
        if (h == 1 || h == 5) d->muly = gy;
        if (h == 3 || h == 7) d->mulx = gx;
    } else if (d->kind == CMangaLayerOverlayData::KindFrameRect) {
        // The corners and edges each handle moves: left, top, right, bottom.
        static constexpr bool kMoves[8][4] = {{true, true, false, false}, {false, true, false, false},
                                              {false, true, true, false}, {false, false, true, false},
                                              {false, false, true, true}, {false, false, false, true},
                                              {true, false, false, true}, {true, false, false, false}};
        // Handles outside 0 … 7 change nothing.
        if (h < 0 || h > 7) return;
        if (kMoves[h][0]) d->x0 += mv.x;
        if (kMoves[h][1]) d->y0 += mv.y;
        if (kMoves[h][2]) d->x1 += mv.x;
        if (kMoves[h][3]) d->y1 += mv.y;
    } else {
        // For a polygon, handle h below n moves vertex h. Handle n + j moves both ends of edge j.
        // Example with n = 4 and h = 7: it moves p[3] and p[0].
        std::vector<Point>& p = d->points;
        const int n = static_cast<int>(p.size());
        if (n == 0 || h < 0 || h >= 2 * n) return;
        p[h % n] += mv;
        if (h >= n) p[(h + 1) % n] += mv;
    }
}

// Frames onto whole pixels and the materials redrawn after an operation.
void Settle(CMangaEvent* e, win::HWND wnd) {
    CMangaEngine* core = e->Core();
    CMangaLayer* layer = core != nullptr ? core->ActiveLayer() : nullptr;
    if (layer != nullptr && layer->overlay.Exists()) {
        if (CMangaLayerOverlayData* d = CurrentMaterial(layer)) d->Align();
        layer->overlay.Update();
    }
    e->View()->UpdateView(wnd);
}

}  // namespace

// Images and rectangles use the eight points GetCoordinate8 returns. For a polygon the vertices
// are tried before the edge middles, so a vertex wins over a middle it overlaps.
int OnAnchorMaterial(const CMangaEvent* e, int x, int y) {
    const CMangaLayer* layer = MaterialLayer(e);
    const CMangaLayerOverlayData* d = layer != nullptr ? CurrentMaterial(layer) : nullptr;
    if (d == nullptr) return -1;
    const auto near = [&](const Point& p) { return NearToAnchor(e, x, y, p.x, p.y, nullptr); };
    if (d->kind != CMangaLayerOverlayData::KindFramePolygon) {
        const std::vector<Point> handles = d->GetCoordinate8();
        for (int h = 0; h < static_cast<int>(handles.size()); ++h)
            if (near(handles[h])) return h;
        return -1;
    }
    const std::vector<Point>& p = d->points;
    const int n = static_cast<int>(p.size());
    for (int j = 0; j < n; ++j)
        if (near(p[j])) return j;
    for (int j = 0; j < n; ++j)
        if (near((p[j] + p[(j + 1) % n]) * 0.5)) return n + j;
    return -1;
}

// Only the path tool, with no key held, on a material layer. The checks run in order: a handle
// starts a stretch, a press off the strip moves a material, and a press on the strip hits a
// button.
uint32_t MaterialPress(CMangaEvent* e) {
    CMangaLayer* layer = MaterialLayer(e);
    if (!e->tool->IsPath() || !e->NoKeydown() || layer == nullptr) return 0;
    CMangaEventMouse* m = e->Mouse();
    CAnchorInfo& a = e->anchor;
    const int wx = static_cast<int>(m->downX), wy = static_cast<int>(m->downY);

    // A handle of the current material: the stretch.
    a.materialHandle = OnAnchorMaterial(e, wx, wy);
    // The undo record is pushed at the press, before any drag changes the material.
    if (a.materialHandle != -1) {
        a.materialOp = true;
        PushRecord(e, layer, "Stretch Material");
        return 0;
    }

    // Off the strip: the material under the press moves.
    CMangaLayerOverlay& ov = layer->overlay;
    const NRECT strip = e->View()->aux->materialBarRect;
    // The hit test uses image coordinates. A press on no material returns 0 and starts nothing.
    if (!strip.Inside(wx, wy)) {
        int index = -1;
        if (!ov.IsInside(static_cast<int>(m->downImageX), static_cast<int>(m->downImageY), &index)) return 0;
        m->materialMove = true;
        // An index out of range still starts the move, but leaves the current material and the
        // selection as they were.
        if (index >= 0 && index < ov.list.Count()) {
            ov.list.entries.SetCurrent(index);
            ov.list.marks.SetCurrent(index);
            ov.list.ClearSelected();
            ov.list.SetSelected(index, true);
        }
        PushRecord(e, layer, "Move Material");
        return 0;
    }

    // The strip's square buttons from the left.
    if (strip.h <= 0) return 0;
    const CCommandHooks& hooks = CommandHooks();
    switch ((wx - strip.x) / strip.h) {
    // Rotation starts only for an image material. On other kinds this button does nothing.
    case 0: {
        const CMangaLayerOverlayData* d = CurrentMaterial(layer);
        if (d != nullptr && d->kind == CMangaLayerOverlayData::KindImage) {
            m->materialRotate = true;
            PushRecord(e, layer, "Rot Material");
        }
        return 0;
    }
    case 1: return StripCommand(e, hooks.EventUpperMaterial, "Upper");
    case 2: return StripCommand(e, hooks.EventLowerMaterial, "Lower");
    case 3: return StripCommand(e, hooks.EventDeleteMaterial, "Delete Material");
    case 4:
        if (e->pressCallback) e->pressCallback();
        return 0;
    default: return 0;
    }
}

// The move, the rotation and the stretch are each applied when their flag is set. The window
// movement is converted to image units once and used by all of them.
void MaterialDrag(CMangaEvent* e, win::HWND wnd, double px, double py, double dx, double dy) {
    CMangaEventMouse* m = e->Mouse();
    CAnchorInfo& a = e->anchor;
    if (!m->materialMove && !m->materialRotate && !a.materialOp) return;
    CMangaLayer* layer = MaterialLayer(e);
    CMangaLayerOverlayData* d = layer != nullptr ? CurrentMaterial(layer) : nullptr;
    if (d == nullptr) return;
    CMangaView* v = e->View();
    const CVector2<double> mv = WindowToImageMove(v, dx, dy);
    if (m->materialMove) {
        if (d->kind == CMangaLayerOverlayData::KindImage) {
            d->x += mv.x;
            d->y += mv.y;
        } else if (d->kind == CMangaLayerOverlayData::KindFrameRect) {
            d->x0 += mv.x;
            d->y0 += mv.y;
            d->x1 += mv.x;
            d->y1 += mv.y;
        } else {
            for (Point& p : d->points) p += mv;
        }
    }
    if (m->materialRotate) {
        const Point c = d->GetCenterCoordinate();
        double cx = 0, cy = 0;
        v->ImageToClient(c.x, c.y, &cx, &cy);
        // The turn is the change in the angle from the material's centre, in client coordinates,
        // between the previous point and the current pointer. A mirrored view reverses its sign.
        double turn = Atan3(m->curY - cy, m->curX - cx) - Atan3(py - cy, px - cx);
        if (v->info->UseMirror()) turn = -turn;
        d->rot += turn;
    }
    if (a.materialOp) Stretch(m, d, a.materialHandle, mv);
    // The scroll cache is discarded because the canvas content has changed.
    layer->overlay.UpdateMoving(v->info->Zoom());
    v->UpdateView(wnd);
    v->DisposeScrollCache();
}

// A move or rotation and a stretch each settle the material and set 0x20. Only the stretch marks
// the document as edited.
uint32_t MaterialRelease(CMangaEvent* e, win::HWND wnd) {
    CMangaEventMouse* m = e->Mouse();
    CAnchorInfo& a = e->anchor;
    uint32_t word = 0;
    if (m->materialMove || m->materialRotate) {
        m->materialMove = m->materialRotate = false;
        Settle(e, wnd);
        word |= 0x20;
    }
    if (a.materialOp) {
        a.materialOp = false;
        Settle(e, wnd);
        if (e->Core() != nullptr) e->Core()->Edit();
        word |= 0x20;
    }
    return word;
}

}  // namespace neet
