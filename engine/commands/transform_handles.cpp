// The free-transform handles: hit tests in client pixels (the hit radius is
// a client distance, so handles keep their size at every zoom) and drag
// steps turned into canvas movements by the view's zoom, mirror and angle.
#include "engine/commands/transform_handles.h"

#include <cmath>
#include <vector>

#include "engine/base/numeric.h"
#include "engine/base/vector2.h"
#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/input/event.h"
#include "engine/input/event_state.h"
#include "engine/view/floating/view_floating.h"
#include "engine/view/view.h"

namespace neet {

namespace {

using V2 = CVector2<double>;

// Rotates p by a radians about the origin with the standard matrix: (1, 0) turned by a quarter
// turn becomes (0, 1).
V2 Turn(const V2& p, double a) {
    const double c = std::cos(a), s = std::sin(a);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

// The view's conversions and its hit radius.
struct CHandleView {
    CMangaView* view = nullptr;
    // Hit radius in client pixels; 7 unless the document's system settings give an anchor size.
    double radius = 7.0;
    // Without view info, zoom stays 1, angle 0 and mirror off.
    double zoom = 1.0;
    double angle = 0.0;
    bool mirror = false;

    // The view must be non-null; it is dereferenced at once.
    explicit CHandleView(CMangaView* v) : view(v) {
        if (view->info) {
            zoom = view->info->Zoom();
            angle = view->info->Rot();
            mirror = view->info->UseMirror();
        }
        CMangaEngine* doc = view->Core();
        if (doc != nullptr && doc->system != nullptr) radius = doc->system->anchorSize;
    }
    V2 ToClient(const V2& p) const {
        V2 c;
        view->ImageToClient(p.x, p.y, &c.x, &c.y);
        return c;
    }
    V2 ToImage(double x, double y) const {
        V2 p;
        view->ClientToImage(x, y, &p.x, &p.y);
        return p;
    }
    // Compares in client pixels, strictly: with radius 7, a handle exactly 7 pixels away is
    // missed.
    bool Within(const V2& p, double x, double y) const {
        const V2 c = ToClient(p);
        return std::hypot(c.x - x, c.y - y) < radius;
    }
    // A pointer movement in client pixels as a canvas movement.
    V2 Movement(double dx, double dy) const {
        // Undoes the zoom, then the mirror, then the view turn: at zoom 2, no mirror and angle 0,
        // a 10-pixel move right is 5 canvas pixels right.
        V2 d(dx / zoom, dy / zoom);
        if (mirror) d.x = -d.x;
        return Turn(d, angle);
    }
};

// The eight handles of the rotate-zoom box: corners and edge middles
// clockwise from the top-left, about the unrounded centre.
std::vector<V2> BoxHandles(const CMangaViewFloating& fl) {
    const NRECT& r = fl.floatingRect;
    // Half sizes carry the transform's own zoom and the centre carries its offset; every handle is
    // turned by the transform's rotation about that centre, so handle k's opposite is (k + 4) mod
    // 8.
    const double hw = r.w / 2.0 * fl.zoomX, hh = r.h / 2.0 * fl.zoomY;
    const V2 c(r.x + r.w / 2.0 + fl.offsetX, r.y + r.h / 2.0 + fl.offsetY);
    const V2 box[8] = {{-hw, -hh}, {0, -hh}, {hw, -hh}, {hw, 0}, {hw, hh}, {0, hh}, {-hw, hh}, {-hw, 0}};
    std::vector<V2> out;
    for (const V2& b : box) out.push_back(c + Turn(b, fl.rotation));
    return out;
}

// Whether p lies inside the outline q[0] … q[3]: no change of sign between
// the cross products of consecutive edges (a zero is no change).
bool InsideQuad(const V2 q[4], const V2& p) {
    double prev = 0.0;
    for (int k = 0; k < 4; ++k) {
        const V2& a = q[k];
        const V2& b = q[(k + 1) % 4];
        // v is the cross product of edge a→b with b→p; one sign throughout puts p on the same side
        // of every edge, which holds for a convex outline wound either way.
        const double v = (b.x - a.x) * (p.y - b.y) - (b.y - a.y) * (p.x - b.x);
        // The first edge only sets prev; a zero v passes and also sets prev to 0, so the next edge
        // always passes too.
        if (k > 0 && v * prev < 0.0) return false;
        prev = v;
    }
    return true;
}

}  // namespace

// Returns at once for a null info; otherwise the operation flags and hitResult are reset first, so
// even a -1 return leaves no operation set.
int32_t OnTransform(CMangaEvent* e, int x, int y, CTransformInfo* info, bool storeHandles) {
    if (info == nullptr) return -1;
    info->handleDrag = info->moveOp = info->rotateOp = false;
    info->hitResult = -1;
    CMangaView* view = e != nullptr ? e->View() : nullptr;
    CMangaViewFloating* fl = view != nullptr ? view->floating : nullptr;
    // Without a floating transform in transform mode, nothing is hit.
    if (fl == nullptr || !fl->TransformMode()) return -1;
    const CHandleView hv(view);
    const double px = x, py = y;
    int result = -1;

    if (fl->TypeRotZoom()) {
        const std::vector<V2> h = BoxHandles(*fl);
        info->anchorIndex = -1;
        // The loop does not stop at the first hit: of overlapping handles the highest index wins,
        // and the press point is kept for it.
        for (int k = 0; k < 8; ++k)
            if (hv.Within(h[k], px, py)) {
                info->anchorIndex = k;
                info->pressX = x;
                info->pressY = y;
                result = 0;
            }
        // Stored whether or not a handle was hit; TransformOp later measures corner and edge drags
        // from this list.
        if (storeHandles) fl->handles = h;
        if (result != 0) {
            const NRECT& r = fl->floatingRect;
            // No handle: the pointer goes into the box's unturned frame, as a client offset from
            // its centre, turned by the view angle less the box rotation and divided by the view
            // zoom. Example: width 100, zoomX 2 and uv.x 120 give 120 / 50 / 2 = 1.2, so outside.
            const V2 c = hv.ToClient({r.x + r.w / 2.0 + fl->offsetX, r.y + r.h / 2.0 + fl->offsetY});
            const V2 uv = Turn({px - c.x, py - c.y}, hv.angle - fl->rotation) / hv.zoom;
            const bool outside = std::fabs(uv.x) / (r.w / 2.0) / fl->zoomX > 1.0 ||
                                 std::fabs(uv.y) / (r.h / 2.0) / fl->zoomY > 1.0;
            result = outside ? 2 : 1;
        }
    }
    const bool ctrl = e->keys.JustKeydown(kKeyCtrl);
    // With Ctrl a rotate-zoom transform also answers as a free one: a handle hit here overrides,
    // but a 1 or 2 from above stays, so the quad test runs only for the free kind.
    if (fl->TypeFree() || (fl->TypeRotZoom() && ctrl)) {
        // A rotate-zoom transform's corners are those of its box.
        if (fl->TypeRotZoom()) fl->StoreTransformV();
        info->anchorIndex = -1;
        // Corners are anchors 0 to 3; edge middles are anchors 4 to 7, each the midpoint between
        // corner i and the next.
        for (int i = 0; i < 4; ++i)
            if (hv.Within(fl->FreeV(i), px, py)) {
                info->anchorIndex = i;
                result = 0;
            }
        for (int i = 0; i < 4; ++i)
            if (hv.Within((fl->FreeV(i) + fl->FreeV(i + 1)) / 2.0, px, py)) {
                info->anchorIndex = i + 4;
                result = 0;
            }
        if (result == -1) {
            // Inside is tested in canvas coordinates against the four corners, not in client
            // pixels.
            const V2 q[4] = {fl->FreeV(0), fl->FreeV(1), fl->FreeV(2), fl->FreeV(3)};
            result = InsideQuad(q, hv.ToImage(px, py)) ? 1 : 2;
        }
    } else if (fl->TypeMesh()) {
        const int cols = fl->meshColumns, rows = fl->meshRows;
        info->anchorIndex = -1;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                if (hv.Within(fl->Mesh(c, r), px, py)) {
                    // Mesh points are numbered row by row: with 4 columns, column 1 of row 2 is
                    // anchor 9.
                    info->anchorIndex = cols * r + c;
                    result = 0;
                }
        // Inside any cell of the grid counts as inside; a grid with fewer than two rows or columns
        // has no cells, so every miss is outside.
        if (result != 0) {
            result = 2;
            const V2 p = hv.ToImage(px, py);
            for (int r = 0; r + 1 < rows; ++r)
                for (int c = 0; c + 1 < cols; ++c) {
                    const V2 q[4] = {fl->Mesh(c, r), fl->Mesh(c + 1, r), fl->Mesh(c + 1, r + 1), fl->Mesh(c, r + 1)};
                    if (InsideQuad(q, p)) result = 1;
                }
        }
    }
    info->hitResult = result;
    return result;
}

// The three operations flagged in the event's transform info are applied in turn within one step,
// each followed by a redraw.
void TransformOp(CMangaEventMouse* mouse, win::HWND wnd, double x, double y, double prevX, double prevY, double dx,
                 double dy) {
    CMangaEvent* e = mouse != nullptr ? mouse->owner : nullptr;
    CMangaView* view = e != nullptr ? e->View() : nullptr;
    CMangaViewFloating* fl = view != nullptr ? view->floating : nullptr;
    if (fl == nullptr || !fl->TransformMode()) return;
    const CTransformInfo& info = e->transform;
    const CHandleView hv(view);
    const NRECT& r = fl->floatingRect;
    const double r0 = fl->rotation;
    // c0 is the rectangle's centre without the offset; the offset is added wherever the current
    // centre is needed.
    const V2 c0(r.x + r.w / 2.0, r.y + r.h / 2.0);
    const double hw = r.w / 2.0, hh = r.h / 2.0;
    // The lock is checked only for the mesh kind, where a locked move or rotate ends the whole
    // step, handle drag included.
    const bool locked = fl->lockMoveRotate;
    auto redraw = [&] { view->UpdateViewTransforming(wnd); };

    if (info.moveOp) {
        // The move uses the two pointer positions; the handle drags below use dx and dy.
        const V2 d = hv.Movement(x - prevX, y - prevY);
        if (fl->TypeRotZoom()) {
            fl->offsetX += d.x;
            fl->offsetY += d.y;
        } else if (fl->TypeFree()) {
            for (int i = 0; i < 4; ++i) fl->FreeV(i) += d;
        } else if (locked) {
            return;
        } else {
            fl->MeshMove(d.x, d.y);
        }
        redraw();
    }
    if (info.rotateOp) {
        V2 pivot;
        if (fl->TypeRotZoom()) {
            // The pivot is the transform's current centre; for the free and mesh kinds the
            // floating view computes it.
            pivot = c0 + V2(fl->offsetX, fl->offsetY);
        } else if (fl->TypeFree()) {
            fl->FreeCenter(&pivot.x, &pivot.y);
        } else {
            if (locked) return;
            fl->MeshCenter(&pivot.x, &pivot.y);
        }
        const V2 q = hv.ToClient(pivot);
        // The angle swept between the previous and current pointer as seen from the pivot, in
        // client pixels; a mirrored view turns the other way, so the angle is negated.
        double a = Atan3(y - q.y, x - q.x) - Atan3(prevY - q.y, prevX - q.x);
        if (a != 0.0) {
            if (hv.mirror) a = -a;
            // The rotate-zoom kind gets the rotation read at the start plus this step's angle.
            if (fl->TypeRotZoom())
                fl->SetTransformRot(r0 + a);
            else if (fl->TypeFree())
                fl->FreeRotate(pivot.x, pivot.y, a);
            else
                fl->MeshRotate(pivot.x, pivot.y, a);
            redraw();
        }
    }
    if (info.handleDrag && info.anchorIndex != -1) {
        const int k = info.anchorIndex;
        // Without TransformCenter, a drag keeps the far side fixed and moves the centre; it needs
        // the eight handles OnTransform stored.
        if (fl->TypeRotZoom() && !fl->TransformCenter()) {
            const std::vector<V2>& h = fl->handles;
            if (h.size() < 8 || k > 7) return;
            const V2 p = hv.ToImage(x, y);
            const double rot = fl->rotation;
            V2 centre;
            // Corner: the opposite corner f stays put and the zoom is uniform, the pointer's
            // distance from f over the box diagonal. Example: a 60 × 80 box has diagonal 100, so a
            // pointer 150 from f gives zoom 1.5.
            if (k % 2 == 0) {
                const V2 f = h[(k + 4) % 8];
                const double diag = std::hypot(static_cast<double>(r.w), static_cast<double>(r.h));
                const double len = std::hypot(f.x - p.x, f.y - p.y);
                const double s = len / diag;
                fl->zoomX = fl->zoomY = s;
                // The signs point from f to the dragged corner in the box frame: left corners 0
                // and 6 have sx -1, top corners 0 and 2 have sy -1. The new centre is the midpoint
                // of f and the new corner.
                const double sx = (k == 0 || k == 6) ? -1.0 : 1.0, sy = (k == 0 || k == 2) ? -1.0 : 1.0;
                const V2 moved = f + Turn({sx * s * r.w, sy * s * r.h}, rot);
                centre = (f + moved) / 2.0;
            } else {
                // For an edge handle, the two corner handles of the far edge, whose midpoint stays
                // fixed; the rows for corner indices are unused. k 3 uses 0 and 6, the left
                // corners.
                static const int kOpposite[8][2] = {{0, 0}, {4, 6}, {0, 0}, {0, 6}, {0, 0}, {0, 2}, {0, 0}, {2, 4}};
                const V2 f = (h[kOpposite[k][0]] + h[kOpposite[k][1]]) / 2.0;
                const double len = std::hypot(f.x - p.x, f.y - p.y);
                if (k == 1 || k == 5) {
                    // Only the dragged axis changes: a box 80 high dragged to 120 from the far
                    // edge gets zoomY 1.5, and its centre sits halfway along that span.
                    fl->zoomY = len / r.h;
                    centre = f + Turn({0.0, k == 1 ? -len : len}, rot) / 2.0;
                } else {
                    fl->zoomX = len / r.w;
                    centre = f + Turn({k == 3 ? len : -len, 0.0}, rot) / 2.0;
                }
            }
            // The offset is kept relative to the unmoved centre, so c0 plus the offset is the new
            // centre.
            fl->offsetX = centre.x - c0.x;
            fl->offsetY = centre.y - c0.y;
        } else if (fl->TypeRotZoom()) {
            if (k > 7) return;
            // With TransformCenter the centre stays and the zoom follows the pointer's place in
            // the box frame: with half sizes 50 and 40, a corner dragged to (75, 40) gets (1.5 +
            // 1) / 2 = 1.25 on both axes.
            const V2 c = hv.ToClient(c0 + V2(fl->offsetX, fl->offsetY));
            const V2 uv = Turn({x - c.x, y - c.y}, hv.angle - fl->rotation) / hv.zoom;
            if (k % 2 == 0)
                fl->zoomX = fl->zoomY = (std::fabs(uv.x) / hw + std::fabs(uv.y) / hh) / 2.0;
            else if (k == 1 || k == 5)
                fl->zoomY = std::fabs(uv.y) / hh;
            else
                fl->zoomX = std::fabs(uv.x) / hw;
        } else if (fl->TypeFree()) {
            if (k > 7) return;
            const V2 d = hv.Movement(dx, dy);
            // Corners 0 to 3 move alone; an edge 4 to 7 moves its two corners, so k = 7 moves
            // corners 3 and 0.
            if (k < 4) {
                fl->FreeV(k) += d;
            } else {
                fl->FreeV(k - 4) += d;
                fl->FreeV((k - 3) % 4) += d;
            }
        } else {
            const int cols = fl->meshColumns;
            // An anchor past the grid, or a grid without columns, does nothing; otherwise anchor k
            // is column k mod cols of row k / cols.
            if (cols <= 0 || k >= cols * fl->meshRows) return;
            fl->Mesh(k % cols, k / cols) += hv.Movement(dx, dy);
        }
        redraw();
    }
}

}  // namespace neet
