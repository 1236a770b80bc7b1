// The path tool's hover test over the active vector layer's objects and the
// vertex, insert, removal and pick edits that a press starts on them.
#include "engine/input/anchor.h"

#include <cmath>
#include <vector>

#include "engine/base/spline.h"
#include "engine/base/tool_state.h"
#include "engine/document/align.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/system_settings.h"
#include "engine/document/undo.h"
#include "engine/document/vector_object.h"
#include "engine/input/command_hooks.h"
#include "engine/input/event.h"
#include "engine/view/view.h"
#include "engine/view/view_info.h"

namespace neet {
namespace {

// Reach in window pixels, used when there is no engine or no system settings; NearToAnchor
// compares it with a distance measured after ImageToClient.
constexpr double kDefaultReach = 7.0;
// Start value of the nearest distance in OnAnchor, so the first candidate within reach always
// replaces it.
constexpr double kFar = 99999999.0;

// The settings' anchorSize when the engine and its system record exist, otherwise kDefaultReach.
double Reach(const CMangaEvent* e) {
    const CMangaEngine* core = e->Core();
    return core != nullptr && core->system != nullptr ? core->system->anchorSize : kDefaultReach;
}

// Whether the point lies inside a closed outline whose edges all turn one
// way; a zero cross product counts as no change of side.
bool InsideConvex(const std::vector<CVector2<double>>& v, double x, double y) {
    const size_t n = v.size();
    // Fewer than three points enclose no area, so such outlines never contain the point.
    if (n < 3) return false;
    double prev = 0;
    for (size_t i = 0; i < n; ++i) {
        const CVector2<double>& a = v[i];
        const CVector2<double>& b = v[(i + 1) % n];
        // Cross product of the edge a→b with a→point; its sign tells which side of the edge the
        // point lies on. Example: square (0,0),(1,0),(1,1),(0,1) with point (2,0.5) gives +0.5 on
        // the first edge and −1 on the second, so the test fails.
        const double c = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
        // Only a change of sign against the last nonzero value rejects, so either winding
        // direction works.
        if (prev * c < 0) return false;
        // A zero is not stored, so a point on an edge's line keeps the previous side and counts as
        // inside.
        if (c != 0) prev = c;
    }
    return true;
}

// Half-open on the right and bottom: with x 10 and w 5, x 15 is outside.
bool InsideRect(const NRECT& r, double x, double y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }

// Filled rects and 3D objects test their stored rect, images and text their RectVertexRect,
// polygons and frames their vertices; every other type, lines and strokes included, never contains
// a point.
bool ContainsPoint(const CMangaVector* o, double x, double y) {
    const CMangaVectorProp& p = o->prop;
    if (p.TypeFillRect() || p.type == Vector3D) return InsideRect(o->rect, x, y);
    if (p.type == VectorImage || p.type == VectorText) return InsideRect(o->RectVertexRect(), x, y);
    if (p.type == VectorPolygon || p.type == VectorFrame) return InsideConvex(o->vertices, x, y);
    return false;
}

// The outline the path tool inserts on: vertices or stroke points.
std::vector<CVector2<double>> EditPoints(const CMangaVector* o) {
    // Stroke points lose their pressure here; only x and y go into the copy.
    if (o->prop.TypeStroke()) {
        std::vector<CVector2<double>> out;
        out.reserve(o->strokePoints.size());
        for (const CVectorStrokePoint& s : o->strokePoints) out.emplace_back(s.x, s.y);
        return out;
    }
    return o->vertices;
}

// Null unless the engine exists and its active layer is a vector layer.
CMangaLayer* VectorLayer(const CMangaEvent* e) {
    CMangaEngine* core = e->Core();
    CMangaLayer* layer = core != nullptr ? core->ActiveLayer() : nullptr;
    return layer != nullptr && layer->IsVector() ? layer : nullptr;
}

// −1 marks a layer with no objects.
int ActiveObjectIndex(const CMangaLayer* layer) { return layer->objects.Count() > 0 ? layer->objects.Current() : -1; }

// The object the anchor operation runs on, or null when its layer or object
// is gone.
CMangaVector* RecordedObject(const CMangaEvent* e, CMangaLayer** layerOut) {
    CMangaEngine* core = e->Core();
    if (core == nullptr) return nullptr;
    CMangaLayer* layer = core->LayerAt(e->anchor.layer);
    if (layer == nullptr || !layer->IsVector()) return nullptr;
    if (layerOut != nullptr) *layerOut = layer;
    return layer->objects.Item(e->anchor.object);
}

// True only when alignment exists and its shape mode is not AlignShapeOff.
bool SnapShape(const CMangaEvent* e) {
    const CMangaEngine* core = e->Core();
    return core != nullptr && core->align != nullptr && core->align->Shape() != AlignShapeOff;
}

// The pick of a line or stroke: an end point stretches and turns the outline
// about the other end; an inner point bends the inner points towards it.
void PickTransform(CMangaEvent* e, win::HWND wnd) {
    CMangaEventMouse* m = e->Mouse();
    CMangaVector* o = RecordedObject(e, nullptr);
    if (o == nullptr || !(o->prop.TypeStroke() || o->prop.type == VectorLine)) return;
    // Every drag step starts again from the points saved at the press, so steps never build on
    // each other.
    const std::vector<CVector2<double>>& s = e->anchor.savedPoints;
    const int n = static_cast<int>(s.size());
    const int k = e->anchor.anchor;
    // Needs at least two saved points and a picked index inside them.
    if (n < 2 || k < 0 || k >= n) return;
    const bool snap = SnapShape(e);
    const CVector2<double> p(snap ? m->curSnapImageX : m->curImageX, snap ? m->curSnapImageY : m->curImageY);
    std::vector<CVector2<double>> out(s);
    if (k == 0 || k == n - 1) {
        // f is the fixed end: the last point when the first is dragged, otherwise the first.
        const CVector2<double> f = s[k == 0 ? n - 1 : 0];
        const double ax = s[k].x - f.x, ay = s[k].y - f.y;
        const double a0 = std::atan2(ay, ax), l0 = std::hypot(ax, ay);
        const double a1 = std::atan2(p.y - f.y, p.x - f.x), l1 = std::hypot(p.x - f.x, p.y - f.y);
        // New length over old; a zero-length axis collapses every point onto f.
        const double scale = l0 == 0 ? 0 : l1 / l0;
        // Rotates by −a0 onto the x axis, then by a1 onto the new axis. Example: f (0,0), dragged
        // end (10,0), pointer (0,20): scale 2, and point (5,1) becomes u 10, w 1, giving (−1,10);
        // the offset across the axis is not scaled.
        const double c0 = std::cos(-a0), s0 = std::sin(-a0), c1 = std::cos(a1), s1 = std::sin(a1);
        for (int i = 0; i < n; ++i) {
            // Onto the axis, stretch along it, then out along the new axis.
            const double rx = s[i].x - f.x, ry = s[i].y - f.y;
            const double u = (rx * c0 - ry * s0) * scale, w = rx * s0 + ry * c0;
            out[i] = CVector2<double>(f.x + u * c1 - w * s1, f.y + u * s1 + w * c1);
        }
    } else {
        // The end points 0 and n−1 never move; inner points move by the pointer's offset from the
        // picked point, weighted.
        const double dx = p.x - s[k].x, dy = p.y - s[k].y;
        for (int i = 1; i <= n - 2; ++i) {
            double w = 1.0;
            // Weight rises along a sine from near 0 at the first point to 1 at k; after k it
            // falls. Example n 5, k 2: i 1 gets 0.707, i 3 gets sin(2/3·π/2) = 0.866.
            if (i < k) w = std::sin((static_cast<double>(i) / k) * M_PI * 0.5);
            if (i > k) w = std::sin((1.0 - static_cast<double>(i - k) / (n - k)) * M_PI * 0.5);
            out[i] = CVector2<double>(s[i].x + dx * w, s[i].y + dy * w);
        }
    }
    if (o->prop.TypeStroke()) {
        // Writes back x and y only, for as many points as both lists hold; pressures stay.
        for (int i = 0; i < n && i < static_cast<int>(o->strokePoints.size()); ++i) {
            o->strokePoints[i].x = out[i].x;
            o->strokePoints[i].y = out[i].y;
        }
    } else {
        o->vertices = out;
    }
    // Moves the edited object on screen; the undo record was pushed at the press.
    e->View()->UpdateViewDirty(wnd);
}

}  // namespace

bool NearToAnchor(const CMangaEvent* e, double mx, double my, double ax, double ay, double* distance) {
    double wx = 0, wy = 0;
    // The anchor goes into window coordinates so the reach is in screen pixels at any zoom.
    e->View()->ImageToClient(ax, ay, &wx, &wy);
    const double d = std::hypot(wx - mx, wy - my);
    if (distance != nullptr) *distance = d;
    // Strictly less: a distance equal to the reach is not near.
    return d < Reach(e);
}

// Sets only the three indices; the hit flags are left to the caller.
void SetAnchorInfo(CAnchorInfo* info, int layer, int object, int anchor) {
    info->layer = layer;
    info->object = object;
    info->anchor = anchor;
}

bool OnAnchor(CMangaEvent* e, int x, int y, CAnchorInfo* info) {
    // insertSegment and insertX/insertY keep their old values unless insertHit is set again below.
    info->vertexHit = info->insertHit = info->objectHit = info->edgeHit = false;
    info->layer = info->object = -1;
    CMangaLayer* layer = VectorLayer(e);
    if (layer == nullptr) return false;
    CMangaEngine* core = e->Core();
    const int layerIndex = core->layers.Current();
    const int active = ActiveObjectIndex(layer);
    const double reach = Reach(e);
    const double mx = x, my = y;
    double best = kFar;
    bool found = false;

    // Keeps the nearest candidate within reach over all objects; an equal distance keeps the one
    // found first. The stored object index is the active one, with the candidate's own point
    // index.
    const auto candidate = [&](double ax, double ay, int index, bool vertex, bool object, bool edge) {
        double d = 0;
        if (!NearToAnchor(e, mx, my, ax, ay, &d) || d >= best) return;
        SetAnchorInfo(info, layerIndex, active, index);
        found = true;
        best = d;
        info->vertexHit = vertex;
        info->objectHit = object;
        info->edgeHit = edge;
    };

    // Walks objects from last to first, taking only visible, selected ones.
    for (int i = layer->objects.Count() - 1; i >= 0; --i) {
        const CMangaVector* o = layer->objects.Item(i);
        if (o == nullptr || !o->prop.visible || !layer->objects.Selected(i)) continue;
        const CMangaVectorProp& p = o->prop;
        if (p.TypeFillRect() || p.type == Vector3D || p.type == VectorImage || p.type == VectorText) {
            // Image and text handles count as object hits, other rect handles as vertex hits.
            const bool moves = p.type == VectorImage || p.type == VectorText;
            for (int h = 0; h < CMangaVector::RectVertexMax(); ++h) {
                const CVector2<double> q = o->RectVertex(h);
                candidate(q.x, q.y, h, !moves, moves, false);
            }
        } else if (p.TypePolygon() || p.TypeStroke()) {
            const std::vector<CVector2<double>> pts = EditPoints(o);
            const int n = static_cast<int>(pts.size());
            for (int v = 0; v < n; ++v) candidate(pts[v].x, pts[v].y, v, true, false, false);
            // Frame edge middles get indices n + v, which AnchorPress and VectorOp read as the
            // edge from v to v + 1. Example n 4: the middle of edge 3→0 gets 7.
            if (p.type == VectorFrame)
                for (int v = 0; v < n; ++v) {
                    const CVector2<double>& a = pts[v];
                    const CVector2<double>& b = pts[(v + 1) % n];
                    candidate((a.x + b.x) * 0.5, (a.y + b.y) * 0.5, n + v, true, false, true);
                }
            // The insert test runs only on the active object with at least two points; the outline
            // is projected to window coordinates so NearestPos's distance compares with reach in
            // pixels.
            if (i == active && n >= 2) {
                std::vector<CVector2<double>> win(pts.size());
                for (int v = 0; v < n; ++v) e->View()->ImageToClient(pts[v].x, pts[v].y, &win[v].x, &win[v].y);
                // Polygons and frames are closed, so the segment from the last point back to the
                // first is also tested.
                const bool closed = p.type == VectorPolygon || p.type == VectorFrame;
                int segment = -1;
                double fx = 0, fy = 0;
                const double d = NearestPos(win, closed, mx, my, &segment, &fx, &fy);
                if (segment != -1 && d < reach) {
                    info->insertHit = true;
                    info->insertSegment = segment;
                    e->View()->ClientToImage(fx, fy, &info->insertX, &info->insertY);
                }
            }
        }
    }

    // Without a vertex hit, the topmost visible object under the pointer decides: selected gives
    // an object hit and true, unselected stops the search and hides the objects beneath it.
    if (!info->vertexHit) {
        double ix = 0, iy = 0;
        e->View()->ClientToImage(mx, my, &ix, &iy);
        for (int i = layer->objects.Count() - 1; i >= 0; --i) {
            const CMangaVector* o = layer->objects.Item(i);
            if (o == nullptr || !o->prop.visible || !ContainsPoint(o, ix, iy)) continue;
            if (layer->objects.Selected(i)) {
                info->objectHit = true;
                return true;
            }
            break;
        }
    }
    // A vertex hit takes precedence over an insert.
    if (info->vertexHit) info->insertHit = false;
    // With several objects selected, a vertex hit becomes an object hit, so the press acts on the
    // selection.
    if (layer->objects.SelectedCount() > 1 && info->vertexHit) {
        info->vertexHit = false;
        info->objectHit = true;
    }
    return found;
}

void AnchorPress(CMangaEvent* e, win::HWND wnd) {
    CMangaTool* tool = e->tool;
    CMangaView* view = e->View();
    CAnchorInfo& a = e->anchor;
    CMangaLayer* layer = VectorLayer(e);
    if (!tool->IsPath() || layer == nullptr) return;
    const bool editable = e->Editable();
    // straight is true when the view does not UseRM; vertex moves and the select-add insert need
    // it.
    const bool straight = !view->info->UseRM();
    const int layerIndex = e->Core()->layers.Current();
    const int active = ActiveObjectIndex(layer);
    CMangaVector* o = layer->objects.Item(active);
    CMangaUndo* undo = e->Undo();

    // Insert a vertex where the outline passes under the pointer.
    if ((tool->IsPathAdd() || (e->keyState.OnSelectAdd() && straight)) && editable && a.insertHit) {
        const int s = a.insertSegment;
        if (s != -1 && o != nullptr) {
            const CVector2<double> q(a.insertX, a.insertY);
            if (undo != nullptr) undo->PushUndoVector(o, layerIndex, active, "Anchor (Add)");
            if (o->prop.TypeStroke()) {
                std::vector<CVectorStrokePoint>& sp = o->strokePoints;
                // The new stroke point sits after point s, with the mean pressure of its
                // neighbours: 0.4 and 0.8 give 0.6.
                if (s >= 0 && s + 1 < static_cast<int>(sp.size()))
                    sp.insert(sp.begin() + s + 1, CVectorStrokePoint{q.x, q.y, (sp[s].p + sp[s + 1].p) * 0.5});
            } else if (o->prop.TypePolygon()) {
                std::vector<CVector2<double>>& v = o->vertices;
                // s + 1 may equal the size, so the closing segment of a closed outline inserts at
                // the end.
                if (s >= 0 && s + 1 <= static_cast<int>(v.size())) v.insert(v.begin() + s + 1, q);
            }
            a.edited = true;
        }
        // Clearing the hits makes the test below return, so one press never both inserts and
        // edits.
        a.insertHit = false;
        a.vertexHit = false;
        view->UpdateView(wnd);
    }

    // Every later edit needs an editable event, a vertex hit in a straight view, on the active
    // object.
    if (!(editable && a.vertexHit && straight && a.object == active) || o == nullptr) return;
    const CMangaVectorProp& p = o->prop;

    // Move a handle or vertex.
    if (tool->IsPathVertex() && e->SelectKeydown()) {
        a.anchorMoveOp = true;
        std::string label = "Anchor (Move)";
        const int n = static_cast<int>(o->vertices.size());
        // Rect corners are saved as x0, y0, x1, y1 for VectorOp's handle cases.
        if (p.MovableVertexRect()) {
            a.savedRect[0] = o->rect.x;
            a.savedRect[1] = o->rect.y;
            a.savedRect[2] = static_cast<double>(o->rect.x) + o->rect.w;
            a.savedRect[3] = static_cast<double>(o->rect.y) + o->rect.h;
            label = "Anchor (Rect)";
        } else if (p.TypePolygon() && a.anchor >= 0 && a.anchor < 2 * n) {
            const CVector2<double>& v0 = o->vertices[a.anchor % n];
            const CVector2<double>& v1 = o->vertices[(a.anchor + 1) % n];
            a.savedVertex[0][0] = static_cast<int32_t>(v0.x);
            a.savedVertex[0][1] = static_cast<int32_t>(v0.y);
            a.savedVertex[1][0] = static_cast<int32_t>(v1.x);
            a.savedVertex[1][1] = static_cast<int32_t>(v1.y);
        }
        // The frame margin stays shown for this anchor until AnchorRelease hides it.
        view->SetShowFrameMargin(true, a.anchor);
        view->UpdateView(wnd);
        if (undo != nullptr) undo->PushUndoVector(o, layerIndex, active, label);
        a.edited = true;
    }

    // Remove a vertex; a stroke or line keeps two, a polygon or frame three.
    if ((tool->IsPathDelete() || e->keyState.OnSelectSub()) && p.TypeVertex()) {
        if (p.TypeStroke()) {
            std::vector<CVectorStrokePoint>& sp = o->strokePoints;
            if (sp.size() > 2 && a.anchor >= 0 && a.anchor < static_cast<int>(sp.size())) {
                if (undo != nullptr) undo->PushUndoVector(o, layerIndex, active, "Remove Vertex");
                sp.erase(sp.begin() + a.anchor);
                view->UpdateView(wnd);
                a.edited = true;
            }
        } else {
            std::vector<CVector2<double>>& v = o->vertices;
            // A line keeps two vertices, every other vertex type three.
            const size_t least = p.type == VectorLine ? 2 : 3;
            if (v.size() > least && a.anchor >= 0 && a.anchor < static_cast<int>(v.size())) {
                if (undo != nullptr) undo->PushUndoVector(o, layerIndex, active, "Remove Vertex");
                v.erase(v.begin() + a.anchor);
                view->UpdateView(wnd);
                a.edited = true;
            }
        }
    }

    // Start bending or stretching a stroke or line.
    if (tool->IsPathPick() && (p.TypeStroke() || p.type == VectorLine)) {
        a.pickOp = true;
        if (undo != nullptr)
            undo->PushUndoVector(o, layerIndex, active, p.TypeStroke() ? "Transform (Stroke)" : "Transform (Line)");
        // The saved outline is the base PickTransform reshapes on each drag step.
        a.savedPoints = EditPoints(o);
        a.edited = true;
    }
}

void CMangaEventMouse::VectorOp(win::HWND wnd) {
    CMangaEvent* e = owner;
    CAnchorInfo& a = e->anchor;
    CMangaVector* o = RecordedObject(e, nullptr);
    if (o == nullptr) return;
    // Deltas are taken from the snapped press and pointer positions, truncated to whole pixels.
    int dx = static_cast<int>(curSnapImageX - downSnapImageX);
    int dy = static_cast<int>(curSnapImageY - downSnapImageY);
    if (Held(kKeyShift)) {
        // Shift keeps only the larger axis; equal sizes keep the vertical one. Example dx 3, dy −5
        // leaves dx 0.
        if (std::abs(dx) <= std::abs(dy))
            dx = 0;
        else
            dy = 0;
    }
    const CMangaVectorProp& p = o->prop;
    if (p.MovableVertexRect()) {
        const double cx = curSnapImageX, cy = curSnapImageY;
        const double x0 = a.savedRect[0], y0 = a.savedRect[1], x1 = a.savedRect[2], y1 = a.savedRect[3];
        double x = x0, y = y0, w = x1 - x0, h = y1 - y0;
        // Handles run clockwise from the top-left: 0 moves x and y, 1 the top, 2 top-right, 3 the
        // right, 4 bottom-right, 5 the bottom, 6 bottom-left, 7 the left.
        switch (a.anchor) {
        case 0: x = cx, y = cy, w = x1 - cx, h = y1 - cy; break;
        case 1: y = cy, h = y1 - cy; break;
        case 2: y = cy, w = cx - x0, h = y1 - cy; break;
        case 3: w = cx - x0; break;
        case 4: w = cx - x0, h = cy - y0; break;
        case 5: h = cy - y0; break;
        case 6: x = cx, w = x1 - cx, h = cy - y0; break;
        case 7: x = cx, w = x1 - cx; break;
        default: return;
        }
        NRECT r(static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(w), static_cast<int32_t>(h));
        // A handle dragged past the opposite edge flips the rect: x0 10, x1 50, right handle at 0
        // gives w −10, then x 0, w 10.
        if (r.w < 0) {
            r.x += r.w;
            r.w = -r.w;
        }
        if (r.h < 0) {
            r.y += r.h;
            r.h = -r.h;
        }
        o->rect = r;
    } else if (p.TypePolygon()) {
        std::vector<CVector2<double>>& v = o->vertices;
        const int n = static_cast<int>(v.size());
        if (n == 0 || a.anchor < 0 || a.anchor >= 2 * n) return;
        // A vertex follows the pointer, or with Shift moves from its saved place by the
        // constrained delta.
        if (a.anchor < n) {
            if (Held(kKeyShift))
                v[a.anchor] = CVector2<double>(a.savedVertex[0][0] + dx, a.savedVertex[0][1] + dy);
            else
                v[a.anchor] = CVector2<double>(curSnapImageX, curSnapImageY);
        } else {
            // An edge middle moves both its vertices by the same delta.
            v[a.anchor % n] = CVector2<double>(a.savedVertex[0][0] + dx, a.savedVertex[0][1] + dy);
            v[(a.anchor + 1) % n] = CVector2<double>(a.savedVertex[1][0] + dx, a.savedVertex[1][1] + dy);
        }
    } else if (p.TypeStroke()) {
        if (a.anchor < 0 || a.anchor >= static_cast<int>(o->strokePoints.size())) return;
        // Stroke points use the snapped pointer only while shape snapping is on.
        const bool snap = SnapShape(e);
        o->strokePoints[a.anchor].x = snap ? curSnapImageX : curImageX;
        o->strokePoints[a.anchor].y = snap ? curSnapImageY : curImageY;
    }
    e->View()->UpdateViewDirty(wnd);
}

void AnchorDrag(CMangaEvent* e, win::HWND wnd) {
    CMangaEventMouse* m = e->Mouse();
    // Drags count only with a button down, an editable event and a view that does not UseRM.
    if (!m->buttonDown || !e->Editable() || e->View()->info->UseRM()) return;
    // A vertex move continues only while the select key is held, a pick only while no key is held.
    if (e->anchor.anchorMoveOp && e->SelectKeydown()) m->VectorOp(wnd);
    if (e->anchor.pickOp && e->NoKeydown()) PickTransform(e, wnd);
}

uint32_t AnchorRelease(CMangaEvent* e, win::HWND wnd) {
    (void)wnd;
    CAnchorInfo& a = e->anchor;
    // Returns 0 unless a vertex move or pick was started by AnchorPress.
    if (!a.anchorMoveOp && !a.pickOp) return 0;
    CMangaLayer* layer = VectorLayer(e);
    CMangaVector* o = layer != nullptr ? layer->objects.Item(ActiveObjectIndex(layer)) : nullptr;
    if (o == nullptr) return 0;
    const CCommandHooks& h = CommandHooks();
    // The VectorEdit hook, when set, is told about the active object of the active vector layer.
    if (h.VectorEdit != nullptr) h.VectorEdit(e, layer, o);
    e->View()->SetShowFrameMargin(false, -1);
    return 0x13;
}

}  // namespace neet
