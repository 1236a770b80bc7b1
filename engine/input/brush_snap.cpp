// Bending freehand strokes onto the snap guide: parallel lines, a
// crisscross, rays from a vanishing point or a centre, circles, a user curve
// and a 3D object's perspective. Kinds 1, 2 and 7 decide their direction
// once per stroke (after 15 window pixels, or at the release) and then redraw
// the stroke so far along it.
#include <cmath>

#include "engine/base/numeric.h"
#include "engine/base/tool_state.h"
#include "engine/brush/manga_brush.h"
#include "engine/document/align.h"
#include "engine/document/engine.h"
#include "engine/document/select.h"
#include "engine/document/vector_object.h"
#include "engine/input/control.h"
#include "engine/input/event.h"
#include "engine/view/view.h"
#include "engine/view/view_info.h"

namespace neet {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr CUpdateViewState kSnapRedrawState{false, false, false, true, true, true};

CMangaAlign* GuideOf(const CMangaEvent* e) {
    CMangaEngine* doc = e->Core();
    return doc != nullptr ? doc->align : nullptr;
}

// The 3D object a kind-7 stroke snaps to; null while none is chosen.
CMangaVector* TargetObject(CMangaEngine* doc, const CMangaAlign* g) {
    if (doc == nullptr || g->target3D[0] == -1) return nullptr;
    CMangaLayer* layer = doc->LayerAt(g->target3D[1]);
    if (layer == nullptr || !layer->IsVector()) return nullptr;
    return layer->objects.Item(g->target3D[2]);
}

}  // namespace

// Snapping applies only with a guide whose brush kind is not off, a control, and a control
// brushShape of 0.
bool CMangaEventBrush::DoSnap() const {
    const CMangaAlign* g = GuideOf(owner_);
    return g != nullptr && g->Brush() != AlignBrushOff && owner_->control != nullptr &&
           owner_->control->brushShape == 0;
}

// Guide coordinates are document coordinates while stroke points are layer-local, so callers add
// this offset before snapping and subtract it after. It stays (0,0) with the selection pen or with
// no active layer. Example: with layer offset (10,-4), point (5,5) is snapped as (15,1) and
// written back minus (10,-4).
void CMangaEventBrush::SnapOffset(double* x, double* y) const {
    *x = *y = 0.0;
    if (SelectPen()) return;
    const CMangaEngine* doc = owner_->Core();
    const CMangaLayer* layer = doc != nullptr ? doc->ActiveLayer() : nullptr;
    if (layer == nullptr) return;
    *x = layer->OfsX();
    *y = layer->OfsY();
}

// Normalises (dx,dy) in place, leaving a zero vector as it is, and turns angle by half a turn when
// its unit vector points along (dx,dy). Callers pass the down point minus the pen, so the angle
// ends up pointing from the down point toward the pen. Example: angle 0 with the pen 10 left of
// the down point gives dx=10 and a positive dot, so angle becomes pi. A perpendicular vector turns
// nothing, and the angle is not wrapped.
void CMangaEventBrush::ParaSnapAdjust(double& dx, double& dy, double& angle) {
    const double r = std::sqrt(dx * dx + dy * dy);
    if (r != 0.0) {
        dx /= r;
        dy /= r;
    }
    if (std::cos(angle) * dx + std::sin(angle) * dy > 0) angle += kPi;
}

// Crisscross: axis 1 pins x to the down point's x, giving a vertical line, and any other axis pins
// y. Example: axis 0, down (10,20) and pen (30,42) give (30,20).
void CMangaEventBrush::SnapXY(double x, double y, double* ox, double* oy) const {
    const CMangaAlign* g = GuideOf(owner_);
    const CMangaEventMouse* m = owner_->Mouse();
    *ox = x;
    *oy = y;
    if (g == nullptr) return;
    if (g->axis == 1)
        *ox = m->downImageX;
    else
        *oy = m->downImageY;
}

// Keeps the pen's distance from the down point and lays it along the guide angle, rather than
// projecting it. Example: angle 0, down (0,0) and pen (3,4) give r=5 and dx=-3, so there is no
// turn and the result is (5,0).
void CMangaEventBrush::SnapPara(double x, double y, double* ox, double* oy) const {
    const CMangaAlign* g = GuideOf(owner_);
    const CMangaEventMouse* m = owner_->Mouse();
    *ox = x;
    *oy = y;
    if (g == nullptr) return;
    double angle = g->angle;
    // across 1 uses the perpendicular, a quarter turn back, wrapped to stay non-negative.
    if (g->across == 1) {
        angle -= kPi / 2;
        if (angle < 0) angle += 2 * kPi;
    }
    double dx = m->downImageX - x, dy = m->downImageY - y;
    const double r = std::sqrt(dx * dx + dy * dy);
    ParaSnapAdjust(dx, dy, angle);
    *ox = m->downImageX + r * std::cos(angle);
    *oy = m->downImageY + r * std::sin(angle);
}

// Works in two stages on the same output. With a valid vanishing-point index, the point is turned
// about that point onto the line through the down point, keeping its distance from it. With a
// valid direction index, the point is then laid along that stored direction as SnapPara does.
// SnapRedraw leaves at most one of the two valid.
void CMangaEventBrush::Snap3D(double x, double y, double* ox, double* oy) {
    CMangaAlign* g = GuideOf(owner_);
    const CMangaEventMouse* m = owner_->Mouse();
    *ox = x;
    *oy = y;
    if (g == nullptr) return;
    CMangaVector* object = TargetObject(owner_->Core(), g);
    if (object == nullptr) return;
    const double sx = m->downImageX, sy = m->downImageY;
    const int vp = g->target3D[3];
    if (vp >= 0 && vp < static_cast<int>(object->scene.vanishingPoints.size())) {
        const CVector2<double> v = object->scene.vanishingPoints[static_cast<size_t>(vp)];
        const double r = std::hypot(*ox - v.x, *oy - v.y);
        const double a = Atan3(sy - v.y, sx - v.x);
        *ox = v.x + r * std::cos(a);
        *oy = v.y + r * std::sin(a);
    }
    std::vector<double>& dirs = object->scene.parallelDirections;
    const int k = g->target3D[4];
    if (k >= 0 && k < static_cast<int>(dirs.size())) {
        double angle = dirs[static_cast<size_t>(k)];
        double dx = sx - *ox, dy = sy - *oy;
        const double r = std::sqrt(dx * dx + dy * dy);
        const double before = angle;
        ParaSnapAdjust(dx, dy, angle);
        // The turned direction is kept by the object.
        if (angle != before) dirs[static_cast<size_t>(k)] = angle;
        *ox = sx + r * std::cos(angle);
        *oy = sy + r * std::sin(angle);
    }
}

// SnapRedraw uses these stroke versions: each point gathered so far is moved into document space,
// snapped against the same down point, and moved back.
void CMangaEventBrush::SnapXY(CBrushStroke& stroke) const {
    double ox, oy;
    SnapOffset(&ox, &oy);
    for (CStrokePoint& p : stroke.points) {
        SnapXY(p.x + ox, p.y + oy, &p.x, &p.y);
        p.x -= ox;
        p.y -= oy;
    }
}

void CMangaEventBrush::SnapPara(CBrushStroke& stroke) const {
    double ox, oy;
    SnapOffset(&ox, &oy);
    for (CStrokePoint& p : stroke.points) {
        SnapPara(p.x + ox, p.y + oy, &p.x, &p.y);
        p.x -= ox;
        p.y -= oy;
    }
}

void CMangaEventBrush::Snap3D(CBrushStroke& stroke) {
    double ox, oy;
    SnapOffset(&ox, &oy);
    for (CStrokePoint& p : stroke.points) {
        Snap3D(p.x + ox, p.y + oy, &p.x, &p.y);
        p.x -= ox;
        p.y -= oy;
    }
}

// Snaps each point while the stroke runs. Parallel, crisscross and perspective move the point only
// once snapRedrawn is set, after their direction is decided, and before that it passes unchanged.
// Vanish, radial, circle and curve snap from the first point.
void CMangaEventBrush::Snap(CStrokePoint& point) {
    CMangaAlign* g = GuideOf(owner_);
    if (g == nullptr) return;
    const CMangaEventMouse* m = owner_->Mouse();
    double ox, oy;
    SnapOffset(&ox, &oy);
    double x = point.x + ox, y = point.y + oy;
    const double sx = m->downImageX, sy = m->downImageY;
    switch (g->Brush()) {
    case AlignBrushParallel:
        if (snapRedrawn) SnapPara(x, y, &x, &y);
        break;
    case AlignBrushCrisscross:
        if (snapRedrawn) SnapXY(x, y, &x, &y);
        break;
    case AlignBrushVanish:
    case AlignBrushRadial: {
        // Vanish turns about the vanishing point and radial about the guide centre. Both keep the
        // pen's distance from that point and take the direction of the down point from it, so the
        // stroke stays on one ray.
        const double cx = g->Brush() == AlignBrushVanish ? g->vanishX : g->centerX;
        const double cy = g->Brush() == AlignBrushVanish ? g->vanishY : g->centerY;
        const double r = std::hypot(x - cx, y - cy);
        const double a = Atan3(sy - cy, sx - cx);
        x = cx + r * std::cos(a);
        y = cy + r * std::sin(a);
        break;
    }
    case AlignBrushCircle: {
        // The pen's distance from the centre is replaced by the guide radius, and only its angle
        // is kept.
        const double a = Atan3(y - g->centerY, x - g->centerX);
        x = g->centerX + g->radius * std::cos(a);
        y = g->centerY + g->radius * std::sin(a);
        break;
    }
    // Vertices are held in window coordinates and are converted one by one. Once a vertex was
    // found, only those within 8 indices of it are tried, so the stroke slides along the curve
    // instead of jumping to another part nearby. Closed curves wrap: with n=100, last=98 and i=3,
    // |3+100-98|=5 is accepted.
    case AlignBrushCurve: {
        const int n = static_cast<int>(g->curveScreen.size());
        const int last = g->lastVertex;
        double best = 99999.0 * 99999.0;
        int found = -1;
        double fx = x, fy = y;
        for (int i = 0; i < n; ++i) {
            bool candidate = last == -1 || std::abs(i - last) < 9;
            if (g->closed && !candidate) candidate = std::abs(i - n - last) < 9 || std::abs(i + n - last) < 9;
            if (!candidate) continue;
            double cx = 0, cy = 0;
            owner_->view->ClientToImage(g->curveScreen[static_cast<size_t>(i)].x,
                                        g->curveScreen[static_cast<size_t>(i)].y, &cx, &cy);
            const double d = (cx - x) * (cx - x) + (cy - y) * (cy - y);
            if (d < best) {
                best = d;
                found = i;
                fx = cx;
                fy = cy;
            }
        }
        // With no candidate found, lastVertex becomes -1 and the point stays put, so the next
        // point searches the whole curve.
        g->lastVertex = found;
        x = fx;
        y = fy;
        break;
    }
    case AlignBrushPerspective:
        if (snapRedrawn) Snap3D(x, y, &x, &y);
        break;
    default: break;
    }
    point.x = x - ox;
    point.y = y - oy;
}

// Runs once, when the direction is decided. The direction is the unit vector from the first to the
// last control point, e.g. (0,0) to (30,40) gives (0.6,0.8). Each kind fixes its choice from it,
// and the points so far are snapped and drawn again.
void CMangaEventBrush::SnapRedraw(win::HWND wnd) {
    CMangaEngine* doc = owner_->Core();
    CMangaControl* control = owner_->control;
    CMangaAlign* g = GuideOf(owner_);
    if (doc == nullptr || control == nullptr || g == nullptr || control->points.empty()) return;
    const CStrokePoint f = control->points.front(), l = control->points.back();
    double dx = l.x - f.x, dy = l.y - f.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    if (len != 0.0) {
        dx /= len;
        dy /= len;
    }
    strokeDirX = dx;
    strokeDirY = dy;
    double ox, oy;
    SnapOffset(&ox, &oy);

    switch (g->Brush()) {
    case AlignBrushPerspective: {
        // Cleared first so that no choice from an earlier stroke survives when nothing is found.
        for (int i = 0; i < 5; ++i) g->target3D[i] = -1;
        double cx = 0, cy = 0;
        owner_->view->ClientToImage(owner_->view->ClientWidth() / 2, owner_->view->ClientHeight() / 2, &cx, &cy);
        const int icx = static_cast<int>(cx), icy = static_cast<int>(cy);
        double best = 999999.99;
        int bestLayer = -1, bestObject = -1;
        for (int i = 0; i < doc->layers.Count(); ++i) {
            CMangaLayer* layer = doc->LayerAt(i);
            if (layer == nullptr || !layer->IsVector() || !doc->LayerVisible(i)) continue;
            for (int k = 0; k < layer->objects.Count(); ++k) {
                const CMangaVector* v = layer->objects.Item(k);
                if (v == nullptr || !v->prop.visible || v->prop.type != Vector3D) continue;
                const NRECT r = v->RegionRect();
                // An object whose rectangle holds the view centre gets best 0, which no distance
                // beats, so the last such object wins. With none, the object whose rectangle
                // centre is nearest the view centre wins.
                if (icx >= r.x && icy >= r.y && icx < r.x + r.w && icy < r.y + r.h) {
                    bestLayer = i;
                    bestObject = k;
                    best = 0;
                }
                const double mx = r.x + r.w / 2, my = r.y + r.h / 2;
                const double d = std::hypot(mx - cx, my - cy);
                if (d < best) {
                    best = d;
                    bestLayer = i;
                    bestObject = k;
                }
            }
        }
        if (bestLayer >= 0) {
            const CMangaVector* v = doc->LayerAt(bestLayer)->objects.Item(bestObject);
            double weight = 0;
            const double lx = l.x + ox, ly = l.y + oy;
            // Each vanishing point scores the absolute cosine between the stroke and the line from
            // it to the last point, and each direction scores its own absolute cosine with the
            // stroke. The highest wins, ties keep the earlier, and vanishing points come first. A
            // zero-length stroke chooses nothing, so Snap3D leaves its points alone.
            for (size_t i = 0; i < v->scene.vanishingPoints.size(); ++i) {
                double ux = lx - v->scene.vanishingPoints[i].x, uy = ly - v->scene.vanishingPoints[i].y;
                const double r = std::sqrt(ux * ux + uy * uy);
                if (r != 0.0) {
                    ux /= r;
                    uy /= r;
                }
                const double w = std::abs(ux * dx + uy * dy);
                if (w > weight) {
                    weight = w;
                    g->target3D[0] = 0;
                    g->target3D[3] = static_cast<int32_t>(i);
                    g->target3D[4] = -1;
                }
            }
            for (size_t i = 0; i < v->scene.parallelDirections.size(); ++i) {
                const double a = v->scene.parallelDirections[i];
                const double w = std::abs(std::cos(a) * dx + std::sin(a) * dy);
                if (w > weight) {
                    weight = w;
                    g->target3D[0] = 0;
                    g->target3D[4] = static_cast<int32_t>(i);
                    g->target3D[3] = -1;
                }
            }
            if (g->target3D[0] == 0) {
                g->target3D[1] = bestLayer;
                g->target3D[2] = bestObject;
            }
        }
        Snap3D(*control);
        break;
    }
    case AlignBrushCrisscross:
        // Axis 0 is chosen when the stroke runs more across than down, and a tie picks axis 1.
        // Example: (0.6,0.8) gives axis 1, pinning x.
        g->axis = std::abs(dx) > std::abs(dy) ? 0 : 1;
        SnapXY(*control);
        break;
    case AlignBrushParallel:
        // The perpendicular is used when the stroke's cosine with the guide is under 0.5, that is,
        // more than 60 degrees off it.
        g->across = std::abs(std::cos(g->angle) * dx + std::sin(g->angle) * dy) < 0.5 ? 1 : 0;
        SnapPara(*control);
        break;
    default: break;
    }

    // The stroke so far is taken back and drawn again along the guide.
    const CBrushInfo* brush = StrokeBrush();
    if (brush == nullptr) return;
    CMangaBrushUpdateInfo info;
    FillInfo(&info, false);
    info.wholeRedraw = true;
    // The stroke's update area, widened by 8 on each side, is copied back into the selection or
    // the layer after the brush buffer is cleared.
    NRECT old = control->updateRect;
    if (!old.IsNull()) old.Extend(8, 8);
    doc->ClearBrushTmp();
    const bool selectPen = SelectPen();
    if (!old.IsNull()) {
        if (selectPen)
            doc->UnsyncCopySelect(&old);
        else
            doc->UnsyncCopy(&old);
    }
    control->updateRect.SetNull();
    NRECT rect;
    // A fading brush loses what it drew before the decision: drawn again it
    // would build up twice.
    if (!brush->Fading() && Bind()) {
        // With the selection pen Bind gives no mask: the selection is the
        // image drawn into, and masking it by itself would wipe what lies
        // outside its old shape.
        renderer->UpdateAll(control, &info, 0, control->average3, &rect);
        renderedCount = control->Count();
    }
    // The union covers both the erased and the redrawn area; with neither, nothing is repainted.
    rect.Add(&old);
    if (rect.IsNull()) return;
    if (selectPen) {
        if (CMangaSelect* select = doc->ActiveSelect()) select->OnUpdate(&rect);
    } else if (CMangaLayer* layer = doc->ActiveLayer()) {
        layer->OnUpdate(rect);
        // The layer takes the local rectangle, while the view gets it in document space; the
        // selection's rectangle is not shifted.
        rect.x += layer->OfsX();
        rect.y += layer->OfsY();
    }
    owner_->view->UpdateViewPart(wnd, rect, kSnapRedrawState);
}

// Works in window pixels: the cursor goes to client space and the nearest curve vertex under 100
// pixels away is returned. It gives -1 while the guide is being set, for other kinds, or when
// nothing is that near, with distance then 100.
int CMangaEventBrush::NearestSnapCurveSubdiv(double* distance) const {
    const CMangaAlign* g = GuideOf(owner_);
    if (g == nullptr || g->setting || g->Brush() != AlignBrushCurve) return -1;
    double best = 100.0;
    double hx = 0, hy = 0;
    owner_->view->ImageToClient(g->cursorX, g->cursorY, &hx, &hy);
    int found = -1;
    for (size_t i = 0; i < g->curveScreen.size(); ++i) {
        const double d = std::hypot(g->curveScreen[i].x - hx, g->curveScreen[i].y - hy);
        if (d < best) {
            best = d;
            found = static_cast<int>(i);
        }
    }
    if (distance != nullptr) *distance = best;
    return found;
}

}  // namespace neet

namespace neet {

bool CMangaEventBrush::NeedsSnapDecision() const {
    const CMangaAlign* g = GuideOf(owner_);
    if (snapRedrawn || g == nullptr || !DoSnap()) return false;
    const TMangaAlignBrush k = g->Brush();
    return k == AlignBrushParallel || k == AlignBrushCrisscross || k == AlignBrushPerspective;
}

bool CMangaEventBrush::SnapDecisionReached(const CStrokePoint& point) const {
    const CMangaControl* control = owner_->control;
    if (control->points.empty()) return false;
    double ox, oy;
    SnapOffset(&ox, &oy);
    double ax, ay, bx, by;
    owner_->view->ImageToClient(control->points.front().x + ox, control->points.front().y + oy, &ax, &ay);
    owner_->view->ImageToClient(point.x + ox, point.y + oy, &bx, &by);
    // Measured in window pixels after both points are shifted into document space. Example: client
    // (100,100) and (109,112) are exactly 15 apart, so the decision is reached.
    return std::hypot(bx - ax, by - ay) >= 15.0;
}

}  // namespace neet
