// The snap guides' press, drag, release and double click on the canvas.
#include "engine/input/snap_guide_edit.h"

#include <cmath>
#include <vector>

#include "engine/base/numeric.h"
#include "engine/base/tool_state.h"
#include "engine/brush/brush_info.h"
#include "engine/document/align.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/vector_object.h"
#include "engine/input/control.h"
#include "engine/input/event.h"
#include "engine/input/mouse_geometry.h"
#include "engine/scene3d/object3d_list.h"
#include "engine/view/floating/view_floating.h"
#include "engine/view/overlays/view_aux.h"
#include "engine/view/view.h"
#include "engine/view/view_command.h"
#include "engine/view/view_info.h"

namespace neet {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Null when there is no engine; every entry point below returns early on null.
CMangaAlign* GuidesOf(const CMangaEvent* e) {
    CMangaEngine* core = e->Core();
    return core != nullptr ? core->align : nullptr;
}

bool Transforming(const CMangaEvent* e) {
    const CMangaView* v = e->view;
    return v != nullptr && v->floating != nullptr && v->floating->TransformMode();
}

// Guides are set with no key held, or with Ctrl alone.
bool SettingKeys(const CMangaEvent* e) { return e->NoKeydown() || e->EllipseKeyDown(); }

// The script brush's base mark applies to the pen with a script that uses it.
bool BaseMarkApplies(const CMangaEvent* e) {
    const CBrushInfo* b = e->control != nullptr ? e->control->BrushPen() : nullptr;
    return b != nullptr && b->type == BRUSH_PROGRAM && b->useBase && e->tool->IsBrushPen();
}

// A press places the base mark only while no floating transform is running, so a transform keeps
// its own Ctrl presses.
bool BaseMarkPress(const CMangaEvent* e) { return BaseMarkApplies(e) && e->EllipseKeyDown() && !Transforming(e); }

// The current point in window coordinates, truncated.
void CurrentWindowPoint(const CMangaEvent* e, int* px, int* py) {
    const CMangaEventMouse* m = e->Mouse();
    double wx = 0, wy = 0;
    e->view->ImageToClient(m->curImageX, m->curImageY, &wx, &wy);
    *px = static_cast<int>(wx);
    *py = static_cast<int>(wy);
}

// The curve panel (or a stretch handle) of this view lies under the current
// point, while the curve guide is not being set.
bool OnCurvePanel(const CMangaEvent* e, const CMangaAlign* g) {
    // Returns false while the space key is held, so the panel never takes a press meant for the
    // hand scroll.
    if (g->setting || g->Brush() != AlignBrushCurve || e->keys.KeyState(0)[kKeySpace] != 0) return false;
    int px = 0, py = 0;
    CurrentWindowPoint(e, &px, &py);
    const CMangaViewAux* aux = e->view->aux.get();
    if (aux->toolBox.Inside(px, py)) return true;
    for (const NRECT& r : aux->handleRect)
        if (r.Inside(px, py)) return true;
    return false;
}

// Divides by the point count. CurveDrag calls it only after its empty check, and
// SnapGuideTakesPress never calls it.
CAlignPoint Mean(const std::vector<CAlignPoint>& points) {
    CAlignPoint c;
    for (const CAlignPoint& p : points) c += p;
    return c / static_cast<double>(points.size());
}

// The distance from c to the current point over the distance to the press
// point; 1 when the press point is the centre.
double DragScale(const CMangaEventMouse* m, const CAlignPoint& c) {
    // For example, with the centre at (0,0), a press at (10,0) and the pointer at (20,0), the
    // result is 2.
    const double from = std::hypot(c.x - m->downImageX, c.y - m->downImageY);
    return from == 0 ? 1.0 : std::hypot(c.x - m->curImageX, c.y - m->curImageY) / from;
}

// The parallel guide's direction towards the pointer, folded into
// (−90°, 90°); Ctrl snaps it to 15° steps.
void ParallelDrag(CMangaEvent* e, CMangaAlign* g, win::HWND wnd) {
    const CMangaEventMouse* m = e->Mouse();
    double a = std::atan2(m->curImageY - g->rulerY, m->curImageX - g->rulerX);
    // Folding makes opposite directions equal. For example, 120° becomes −60°, since a parallel
    // guide has no front.
    if (a >= kPi / 2)
        a -= kPi;
    else if (a <= -kPi / 2)
        a += kPi;
    if (e->EllipseKeyDown()) {
        const int d = static_cast<int>(a * 180.0 / kPi);
        // Rounds whole degrees to the nearest multiple of 15. The +367 keeps the dividend
        // positive, so integer division floors. For example, d = 28 gives 395/15 = 26, then 390 −
        // 360 = 30. d = 7 gives 0 and d = 8 gives 15.
        a = (((d + 367) / 15) * 15 - 360) * kPi / 180.0;
    }
    g->angle = a;
    e->view->UpdateView(wnd);
    double ox = 0, oy = 0;
    e->view->ImageToClient(g->rulerX, g->rulerY, &ox, &oy);
    // The line from the ruler origin to the pointer is drawn after the redraw, straight onto the
    // window.
    CViewDraw::Line(static_cast<int>(ox), static_cast<int>(oy), static_cast<int>(m->curX), static_cast<int>(m->curY));
}

// The 3D object under the pointer becomes its scene's active object; the
// last 3D object holding the point decides. True when the choice changed.
bool Pick3D(CMangaEvent* e, win::HWND wnd) {
    CMangaEngine* core = e->Core();
    const CMangaEventMouse* m = e->Mouse();
    const int x = static_cast<int>(m->curImageX), y = static_cast<int>(m->curImageY);
    CMangaVector* found = nullptr;
    int picked = -1;
    for (int i = 0; i < core->layers.Count(); ++i) {
        CMangaLayer* layer = core->LayerAt(i);
        if (layer == nullptr || !layer->IsVector()) continue;
        for (int k = 0; k < layer->objects.Count(); ++k) {
            CMangaVector* o = layer->objects.Item(k);
            if (o == nullptr || o->prop.type != Vector3D || o->objects3D == nullptr || !o->rect.Inside(x, y)) continue;
            const NRECT own(0, 0, o->rect.w, o->rect.h);
            found = o;
            // The hit is looked up in the object's own coordinates: the point is shifted by the
            // rect origin and tested against a rect at (0,0).
            picked = o->scene.ObjectIndex(&own, x - o->rect.x, y - o->rect.y);
        }
    }
    // Nothing changes, and the move is not ended, for a miss, an out-of-range index or the object
    // already current.
    if (found == nullptr || picked < 0 || picked >= found->objects3D->Count()) return false;
    if (picked == found->objects3D->Current()) return false;
    found->objects3D->SelectOnly(picked);
    e->view->UpdateView(wnd);
    return true;
}

// The drags of the guide being set. True when the move ends here.
bool SettingDrag(CMangaEvent* e, CMangaAlign* g, win::HWND wnd) {
    CMangaEventMouse* m = e->Mouse();
    switch (g->Brush()) {
    // Radial and circle guides move their centre under the pointer, while a vanish guide only
    // redraws its rubber lines. These three, the parallel and the curve guide always end the move.
    // The perspective guide ends it only when Pick3D changed the choice.
    case AlignBrushParallel: ParallelDrag(e, g, wnd); return true;
    case AlignBrushRadial:
    case AlignBrushCircle:
        g->centerX = static_cast<int32_t>(m->curImageX);
        g->centerY = static_cast<int32_t>(m->curImageY);
        e->view->UpdateView(wnd);
        return true;
    case AlignBrushVanish: e->view->UpdateView(wnd); return true;
    case AlignBrushCurve:
        if (m->pressing && e->EllipseKeyDown()) e->SetSnapCurveEllipse(false);
        e->view->UpdateView(wnd);
        return true;
    case AlignBrushPerspective: return Pick3D(e, wnd);
    default: return false;
    }
}

// The running curve drag, from its saved copy where it turns or stretches.
bool CurveDrag(CMangaEvent* e, CMangaAlign* g, win::HWND wnd, double px, double py, double dx, double dy) {
    CMangaEventMouse* m = e->Mouse();
    CMangaView* v = e->view;
    const bool stretch = g->handleDrag[0] || g->handleDrag[1] || g->handleDrag[2];
    // Exactly one mode runs, in this order: a press right of the panel icons moves the whole
    // curve, a vertex drag moves one point, and the rotate and stretch drags rebuild the curve
    // from the saved copy.
    if (!g->toolBoxRight && !g->draggingVertex && !g->moving && !stretch) return false;
    const CVector2<double> move = WindowToImageMove(v, dx, dy);
    if (g->toolBoxRight) {
        for (CAlignPoint& p : g->curve) p += move;
        v->UpdateViewSnapCurve(wnd);
        return true;
    }
    if (g->draggingVertex) {
        // The index is checked against the curve, so a stale vertex index moves nothing.
        if (g->vertexIndex >= 0 && g->vertexIndex < static_cast<int>(g->curve.size())) g->curve[g->vertexIndex] += move;
        v->UpdateView(wnd);
        return true;
    }
    const std::vector<CAlignPoint>& saved = g->curveBackup;
    if (saved.empty()) return true;
    if (g->moving) {
        const CAlignPoint c = g->editorFlagB ? CAlignPoint(g->editorPointX, g->editorPointY) : Mean(saved);
        double cx = 0, cy = 0;
        v->ImageToClient(c.x, c.y, &cx, &cy);
        // Adds the angle change between the previous and the current window point, both measured
        // about the centre. Each move rebuilds the curve from the saved copy using the running
        // total, so rounding does not build up.
        g->dragAmount += Atan3(m->curY - cy, m->curX - cx) - Atan3(py - cy, px - cx);
        // The ellipse key or editorFlagA keeps the size and rotates only. Otherwise the curve also
        // scales by the drag distance ratio.
        const double s = (e->EllipseKeyDown() || g->editorFlagA) ? 1.0 : DragScale(m, c);
        const double cs = std::cos(g->dragAmount) * s, sn = std::sin(g->dragAmount) * s;
        g->curve.resize(saved.size());
        for (size_t i = 0; i < saved.size(); ++i) {
            const double rx = saved[i].x - c.x, ry = saved[i].y - c.y;
            g->curve[i] = CAlignPoint(c.x + rx * cs - ry * sn, c.y + rx * sn + ry * cs);
        }
    } else {
        const CAlignPoint c = Mean(saved);
        const double s = DragScale(m, c);
        // handleDrag[0] keeps the height and handleDrag[1] keeps the width; any other handle
        // scales both. For example, with s = 1.5 and handle 0, the result is fx = 1.5 and fy = 1.
        const double fx = g->handleDrag[1] ? 1.0 : s, fy = g->handleDrag[0] ? 1.0 : s;
        g->curve.resize(saved.size());
        for (size_t i = 0; i < saved.size(); ++i)
            g->curve[i] = CAlignPoint(c.x + (saved[i].x - c.x) * fx, c.y + (saved[i].y - c.y) * fy);
    }
    v->UpdateViewSnapCurve(wnd);
    return true;
}

}  // namespace

void CMangaEventMouse::CheckMouseDownSnap(win::HWND wnd, TButtonType pressed, uint32_t& flags, bool& handled) {
    CMangaEvent* e = owner;
    CMangaView* v = e->view;
    CMangaAlign* g = GuidesOf(e);
    if (g == nullptr) return;

    // The base mark of script brushes: Ctrl alone places it.
    v->SetMark(BaseMarkApplies(e));
    if (BaseMarkPress(e)) {
        g->markX1 = curImageX;
        g->markY1 = curImageY;
        v->UpdateView(wnd);
    }

    // Points of the guide being set.
    if (g->setting && SettingKeys(e)) {
        if (g->Brush() == AlignBrushCurve) {
            if (!e->EllipseKeyDown()) {
                // Button 2 removes the last curve point and button 1 appends one; pops on an empty
                // curve are skipped.
                if (pressed == 2 && !g->curve.empty()) g->curve.pop_back();
                if (pressed == 1) g->curve.emplace_back(curImageX, curImageY);
            } else {
                g->ellipseDrag = true;
            }
        } else if (g->Brush() == AlignBrushVanish) {
            // An out-of-range count restarts at 0, so the four-slot write below stays in bounds.
            // The fourth point finishes the guide and computes its vanishing points.
            if (g->setCount < 0 || g->setCount > 3) g->setCount = 0;
            if (pressed == 2 && g->setCount > 0) --g->setCount;
            if (pressed == 1) {
                g->setPoints[g->setCount++] = CAlignPoint(curImageX, curImageY);
                if (g->setCount == 4) {
                    g->setting = false;
                    g->UpdateVanish();
                }
            }
        } else {
            // Every other guide is finished by a single press; its shape is set by the moves
            // before it.
            g->setting = false;
        }
        v->UpdateView(wnd);
        flags |= 0x40;
        handled = true;
    }

    // The curve guide's vertices, panel and stretch handles.
    if (!g->setting && g->Brush() == AlignBrushCurve && !Held(kKeySpace)) {
        const int vertex = e->OnSnapCurveVertex();
        if (vertex >= 0) {
            g->draggingVertex = true;
            g->vertexIndex = vertex;
        }
        double distance = 0;
        // Records whether the press lies near the curve; the distance itself is not used here.
        g->nearCurve = e->brush->NearestSnapCurveSubdiv(&distance) != -1;
        int px = 0, py = 0;
        CurrentWindowPoint(e, &px, &py);
        const CMangaViewAux* aux = v->aux.get();
        if (aux->toolBox.Inside(px, py)) {
            if (aux->iconRect[0].Inside(px, py)) {
                g->SetBrush(AlignBrushOff);
                flags |= 0x140;
                e->forcedMouse = true;
            } else if (aux->iconRect[1].Inside(px, py)) {
                g->CurveUpdown();
                flags |= 0x100;
            } else if (aux->iconRect[2].Inside(px, py)) {
                g->CurveMirror();
                flags |= 0x100;
            } else if (aux->iconRect[3].Inside(px, py)) {
                g->moving = true;
                g->curveBackup = g->curve;
            } else if (px >= aux->iconRect[2].x + aux->iconRect[2].w) {
                g->toolBoxRight = true;
            }
            v->UpdateViewBeforeCurveOp(wnd);
            handled = true;
        }
        for (int i = 0; i < CMangaViewAux::kCurveHandles; ++i) {
            if (!aux->handleRect[i].Inside(px, py)) continue;
            g->handleDrag[i] = true;
            // The stretch drag scales from this copy, taken at press time. Only the first handle
            // that holds the point is used.
            g->curveBackup = g->curve;
            v->UpdateViewBeforeCurveOp(wnd);
            handled = true;
            break;
        }
    }

    // Concentric circles pass through every press point.
    g->radius = static_cast<int32_t>(std::hypot(g->centerX - downImageX, g->centerY - downImageY));
}

bool SnapGuideTakesPress(const CMangaEvent* e) {
    const CMangaAlign* g = GuidesOf(e);
    if (g == nullptr) return false;
    // Uses the same key and state tests as the press handling, but changes nothing.
    return BaseMarkPress(e) || (g->setting && SettingKeys(e)) || OnCurvePanel(e, g);
}

bool SnapGuideDrag(CMangaEvent* e, win::HWND wnd, double px, double py, double dx, double dy) {
    CMangaAlign* g = GuidesOf(e);
    if (g == nullptr) return false;
    const CMangaEventMouse* m = e->Mouse();
    // Only hover moves, which the user-interface thread runs, give the curve
    // editor its hover point: a queued stroke's moves leave the guides alone.
    if (!m->pressing) {
        g->cursorX = m->curImageX;
        g->cursorY = m->curImageY;
    }
    // When SettingDrag does not end the move, the curve drag is skipped, because it requires the
    // guide to be finished.
    if (g->setting && SettingKeys(e) && SettingDrag(e, g, wnd)) return true;
    return !g->setting && g->Brush() == AlignBrushCurve && CurveDrag(e, g, wnd, px, py, dx, dy);
}

uint32_t SnapGuideRelease(CMangaEvent* e, win::HWND wnd, bool* vertexDrag) {
    CMangaAlign* g = GuidesOf(e);
    // Written before the null check, so a caller passing a pointer always gets a value.
    if (vertexDrag != nullptr) *vertexDrag = g != nullptr && g->draggingVertex;
    if (g == nullptr) return 0;
    CMangaView* v = e->view;
    uint32_t word = 0;
    if (g->toolBoxRight) {
        g->toolBoxRight = false;
        // Each finished drag makes the current curve the new saved copy. The next rotate or
        // stretch then starts from it, and the rotation total restarts at 0.
        g->curveBackup = g->curve;
        v->UpdateView(wnd);
    }
    if (g->moving) {
        g->moving = false;
        g->curveBackup = g->curve;
        g->dragAmount = 0;
        v->UpdateView(wnd);
    }
    if (g->handleDrag[0] || g->handleDrag[1] || g->handleDrag[2]) {
        g->handleDrag[0] = g->handleDrag[1] = g->handleDrag[2] = false;
        g->curveBackup = g->curve;
        v->UpdateView(wnd);
    }
    g->draggingVertex = false;
    g->vertexIndex = -1;
    g->ellipseDrag = false;
    if (g->setting && e->EllipseKeyDown() && g->Brush() == AlignBrushCurve) {
        // Only a successful ellipse finishes the guide as a closed curve. The view is redrawn and
        // the word returned either way.
        if (e->SetSnapCurveEllipse(true)) {
            g->setting = false;
            g->toolBoxRight = false;
            g->curveBackup = g->curve;
            g->curveTick = NTick();
            g->closed = g->closedBackup = true;
        }
        v->UpdateView(wnd);
        word = 0x40;
    }
    return word;
}

uint32_t SnapGuideDouble(CMangaEvent* e, win::HWND wnd) {
    CMangaAlign* g = GuidesOf(e);
    if (g == nullptr || !g->setting || !e->NoKeydown() || g->Brush() != AlignBrushCurve) return 0;
    g->setting = false;
    g->toolBoxRight = false;
    // Two points or fewer restore the saved curve and its closed state; three or more become the
    // new open curve.
    if (g->curve.size() < 3) {
        // Too few points for a curve: the guide stays as it was.
        g->curve = g->curveBackup;
        g->closed = g->closedBackup;
    } else {
        g->curveBackup = g->curve;
        g->curveTick = NTick();
        g->closed = g->closedBackup = false;
    }
    e->view->UpdateView(wnd);
    return 0x40;
}

}  // namespace neet
