// The mouse handler's geometry (the current point, the rectangles of the
// shape tools, the canvas movement of a drag) and the commit or drop of a
// pending move-tool drag.
#include <cmath>

#include "engine/base/shape.h"
#include "engine/base/system.h"
#include "engine/base/tool_state.h"
#include "engine/base/utility.h"
#include "engine/document/align.h"
#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/input/control.h"
#include "engine/input/event.h"
#include "engine/input/mouse_geometry.h"
#include "engine/view/floating/view_floating.h"
#include "engine/view/view.h"
#include "engine/view/view_info.h"

namespace neet {

// Example with zoom 2, scale (1, 1) and no rotation: a window step of (10, -4) becomes (5, -2).
// With scaleX of -1 it becomes (-5, -2), and any rotation then turns that vector.
CVector2<double> WindowToImageMove(const CMangaView* view, double dx, double dy) {
    const CMangaViewInfo* info = view->info.get();
    const double ix = dx / info->Zoom() * info->scaleX, iy = dy / info->Zoom() * info->scaleY;
    const double c = std::cos(info->Rot()), s = std::sin(info->Rot());
    return {ix * c - iy * s, ix * s + iy * c};
}

// Example with the dot pen and dotSize 1: a rectangle from (3.4, 7.6) to (1.2, 2.5) is swapped to
// x 1.2..3.4 and y 2.5..7.6. Rounding gives x 1.5..3.5 and y 3.5..8.5, and the far corner ends at
// (2.5, 7.5).
TPointList BrushRectOutline(double x0, double y0, double x1, double y1, bool dotPen, int dotSize, double rotation) {
    if (dotPen) {
        if (x0 > x1) std::swap(x0, x1);
        if (y0 > y1) std::swap(y0, y1);
        x0 = std::round(x0) + 0.5;
        y0 = std::round(y0) + 0.5;
        x1 = std::round(x1) + 0.5;
        y1 = std::round(y1) + 0.5;
        if (x0 != x1 && y0 != y1) {
            x1 -= dotSize;
            y1 -= dotSize;
        }
    }
    // There are five points, with the first repeated to close the outline.
    TPointList outline = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    if (rotation != 0.0) Rotate(outline, (x0 + x1) * 0.5, (y0 + y1) * 0.5, rotation);
    return outline;
}

CShapeOptions ShapeOptions(const CMangaEvent* e) {
    const CMangaTool* tool = e->tool;
    const CMangaControl* c = e->control;
    CShapeOptions o;
    // The fill settings apply to fill tools and the select settings to select tools; rounding
    // applies only to the two rectangle tools.
    o.fixAspect = (tool->IsFill() && c->fillAspect) || (tool->IsSelect() && c->selectAspect);
    o.fromCenter = (tool->IsFill() && c->fillCenter) || (tool->IsSelect() && c->selectCenter);
    if (tool->IsFillRect() && c->fillRound) {
        o.round = true;
        o.roundRatio = c->fillRoundRatio;
    } else if (tool->IsSelectRect() && c->selectRound) {
        o.round = true;
        o.roundRatio = c->selectRoundRatio;
    }
    return o;
}

void CMangaEventMouse::SetCurrentCoord(double x, double y) {
    CMangaView* v = owner->View();
    curX = x;
    curY = y;
    v->ClientToImage(x, y, &curImageX, &curImageY);
    // The unsnapped image point is kept. The snapped copy equals it unless MangaSnapImage moves
    // it, which it can do only when settings exist. The snapped window point is derived back from
    // the snapped image point.
    curSnapImageX = curImageX;
    curSnapImageY = curImageY;
    CMangaEngine* core = v->Core();
    if (core != nullptr && core->system != nullptr)
        MangaSnapImage(core->align, &core->system->grid, v->info->Zoom(), core->Dpi(), curImageX, curImageY,
                       &curSnapImageX, &curSnapImageY);
    v->ImageToClient(curSnapImageX, curSnapImageY, &curSnapX, &curSnapY);
}

// Unturned, the rectangle runs signed from the press point to the pointer before AlignDrag adjusts
// it. Turned, that result is replaced by the window-aligned box, measured in the window and
// centred on the midpoint. For example, 80 × 40 window pixels at zoom 2 gives 40 × 20.
void CMangaEventMouse::GetBrushRect(double& x, double& y, double& w, double& h) const {
    x = downImageX;
    y = downImageY;
    w = curImageX - downImageX;
    h = curImageY - downImageY;
    AlignDrag(x, y, w, h);
    const CMangaView* v = owner->View();
    if (v->info->Rot() == 0.0) return;
    double ax, ay, bx, by, cx, cy;
    v->ImageToClient(downImageX, downImageY, &ax, &ay);
    v->ImageToClient(curImageX, curImageY, &bx, &by);
    v->ClientToImage((ax + bx) * 0.5, (ay + by) * 0.5, &cx, &cy);
    const double z = v->info->Zoom();
    w = std::fabs(ax - bx) / z;
    h = std::fabs(ay - by) / z;
    x = cx - w * 0.5;
    y = cy - h * 0.5;
}

void CMangaEventMouse::GetFillSelectRect(double& x, double& y, double& w, double& h, double& screenW, double& screenH,
                                         bool fixAspect, bool fromCenter) const {
    const CMangaView* v = owner->View();
    const double z = v->info->Zoom();
    x = downSnapImageX;
    y = downSnapImageY;
    w = curSnapImageX - downSnapImageX;
    h = curSnapImageY - downSnapImageY;
    // The screen size comes from the snapped window points divided by the zoom, so it stays
    // upright whatever the rotation.
    double sx = curSnapX - downSnapX, sy = curSnapY - downSnapY;
    screenW = std::fabs(sx) / z;
    screenH = std::fabs(sy) / z;
    if (fixAspect) {
        FixAspect(w, h);
        FixAspect(sx, sy);
        screenW = std::fabs(sx) / z;
        screenH = std::fabs(sy) / z;
    }
    // With rotation, the image rectangle is replaced by the upright screen box centred on the
    // drag's midpoint.
    if (v->info->Rot() != 0.0) {
        double cx, cy;
        v->ClientToImage(downSnapX + sx * 0.5, downSnapY + sy * 0.5, &cx, &cy);
        x = cx - screenW * 0.5;
        y = cy - screenH * 0.5;
        w = screenW;
        h = screenH;
    }
    // From the centre, the size doubles about the press point. A 30-wide drag becomes 60 wide with
    // x = press - 30, and the screen sizes are used even with no rotation.
    if (fromCenter) {
        screenW *= 2.0;
        screenH *= 2.0;
        x = downSnapImageX - screenW * 0.5;
        y = downSnapImageY - screenH * 0.5;
        w = screenW;
        h = screenH;
    }
}

uint32_t CMangaEventMouse::OnLayerMoveDone() {
    uint32_t word = 0;
    // Each pending kind is committed through its own hook with a wait cursor held. A missing hook
    // adds nothing.
    if (layerMove || partMove || layerRotate) {
        const win::HCURSOR cursor = BeginWaitCursor();
        const CCommandHooks& hooks = CommandHooks();
        if (layerMove && hooks.EventLayerMove != nullptr) word = hooks.EventLayerMove(owner, true);
        if (partMove && hooks.EventLayerMovePart != nullptr) word |= hooks.EventLayerMovePart(owner);
        if (layerRotate && hooks.EventLayerRotate != nullptr)
            word |= hooks.EventLayerRotate(owner, rotCenterX, rotCenterY);
        EndWaitCursor(cursor);
    }
    // The flags are cleared in every case, so a second call commits nothing.
    layerMove = partMove = layerRotate = false;
    return word;
}

uint32_t CMangaEventMouse::OnLayerMoveCancel() {
    uint32_t word = 0;
    CMangaEngine* core = owner->Core();
    if (layerMove && core != nullptr) {
        // Cancelling resets every layer's moving offset to zero, not only the active layer's.
        for (int i = 0; i < core->layers.Count(); ++i)
            if (CMangaLayer* l = core->LayerAt(i)) l->SetMoving(0.0, 0.0);
        word = 0x2a0;
    }
    if (partMove) {
        CMangaViewFloating* f = owner->View()->floating;
        if (f != nullptr) f->CancelMovePart();
        word = 0x2a0;
    }
    // A pending rotation is dropped by clearing its flag; nothing is reset on the layer here.
    layerMove = partMove = layerRotate = false;
    return word;
}

}  // namespace neet
