// Panel division and the path tool's pick.
#include "engine/commands/frame_division.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/base/line.h"
#include "engine/base/numeric.h"
#include "engine/commands/manga_act.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/layer_overlay.h"
#include "engine/document/system_settings.h"
#include "engine/document/undo.h"
#include "engine/document/vector_object.h"
#include "engine/input/command_hooks.h"
#include "engine/input/control.h"
#include "engine/input/event.h"
#include "engine/view/view.h"

namespace neet {

namespace {

using Point = CVector2<double>;

// Row or column division and the drag over frame objects record under this label.
constexpr const char* kLabelDiv = "Div Frame";
// Grid division of a frame rectangle object records under this label.
constexpr const char* kLabelDivVector = "Div Frame (Vector)";
// Every division of a frame material, by grid or by drag, records under this label.
constexpr const char* kLabelDivMaterial = "Div Frame (Material)";

// A null event gives a null document, so callers need test only one pointer.
CMangaEngine* DocOf(CMangaEvent* event) { return event != nullptr ? event->Core() : nullptr; }

// The active layer when it is a vector layer, else null.
CMangaLayer* ActiveVector(CMangaEngine* doc) {
    CMangaLayer* layer = CMangaAct::ActiveLayer(doc);
    return layer != nullptr && layer->IsVector() ? layer : nullptr;
}

// With no undo stack the division still goes ahead, unrecorded. Callers push before touching the
// object list, so the record holds the layer as it was.
void PushLayer(CMangaEvent* event, CMangaEngine* doc, CMangaLayer* layer, const char* label) {
    if (event->Undo() != nullptr) event->Undo()->PushUndoLayer(layer, CMangaAct::UndoLayerIndex(doc), label);
}

// Called after each SetFrameRect or SetFrame so the object's thumbnail follows its new outline.
void RefreshThumb(CMangaVector* v) {
    v->ResizeThumb();
    v->UpdateThumb();
}

// The outline of a frame rectangle: its corners clockwise from the top-left.
std::vector<Point> RectOutline(double x, double y, double w, double h) {
    // Example: (10, 20, 30, 40) gives (10,20), (40,20), (40,60), (10,60). Edge k runs from vertex
    // k to vertex k + 1, and edge 3 closes back to vertex 0.
    return {Point(x, y), Point(x + w, y), Point(x + w, y + h), Point(x, y + h)};
}

// A material's rectangle, each value truncated.
NRECT MaterialRect(const CMangaLayerOverlayData* m) {
    // The width is truncated on its own: x0 10.7 and x1 50.2 give x 10 and w 39, not 40.
    return NRECT(static_cast<int>(m->x0), static_cast<int>(m->y0), static_cast<int>(m->x1 - m->x0),
                 static_cast<int>(m->y1 - m->y0));
}

// The crossing of the line l with edge k of the outline when it lies within
// both; false otherwise.
bool CrossEdge(const CLine& l, const std::vector<Point>& outline, size_t k, Point* out) {
    const Point& p = outline[k];
    // The modulo closes the outline, so the last edge runs back to vertex 0.
    const Point& q = outline[(k + 1) % outline.size()];
    const CLine edge(&p, &q);
    Point c;
    if (!l.GetCrossPoint(&edge, &c)) return false;
    // The crossing of the two lines must also fall within the drag and within the edge.
    if (!l.Between(&c) || !edge.Between(&c)) return false;
    *out = c;
    return true;
}

// Which side of l a point lies on: the sign of its distance along the normal
// (−dy, dx) that MoveParallel moves by.
double SideOf(const CLine& l, const Point& p) {
    // Example: l from (0,0) to (10,0) and p (5,3) give 5·0 + 3·10 = 30, so p lies on the positive
    // side.
    const double dx = l.x1 - l.x0, dy = l.y1 - l.y0;
    return (p.x - l.x0) * -dy + (p.y - l.y0) * dx;
}

// The signed distance that moves l toward the piece made of outline vertices
// e1 + 1 … e2 (second) or of the others (first).
double TowardSecond(const CLine& l, const std::vector<Point>& outline, int e1, int e2) {
    // Example: square (0,0), (10,0), (10,10), (0,10) cut from (5,−1) to (5,11) crosses edges 0 and
    // 2. Vertices 1 and 2 each give −60, so the result is −1 and MoveParallel(−1 · a) moves right,
    // toward them. A sum of 0 counts as +1.
    double sum = 0;
    for (int k = e1 + 1; k <= e2; ++k) sum += SideOf(l, outline[k]);
    return sum >= 0 ? 1.0 : -1.0;
}

// One divisible panel of the drag: the two crossings and their edges.
struct TCut {
    // c1 lies on edge e1 and c2 on edge e2. Because edges are scanned in order, e1 < e2 whenever
    // both are set.
    Point c1, c2;
    int e1 = -1, e2 = -1;
};

// Exactly two crossings of l with the outline, else false.
bool TwoCrossings(const CLine& l, const std::vector<Point>& outline, TCut* cut) {
    // Every edge is counted, but only the first two crossings are kept. A third, as on a concave
    // outline, refuses the panel.
    int found = 0;
    for (size_t k = 0; k < outline.size(); ++k) {
        Point c;
        if (!CrossEdge(l, outline, k, &c)) continue;
        ++found;
        if (found == 1) {
            cut->c1 = c;
            cut->e1 = static_cast<int>(k);
        } else if (found == 2) {
            cut->c2 = c;
            cut->e2 = static_cast<int>(k);
        }
    }
    return found == 2;
}

// A drag with more rise than run is a vertical cut; a 45° drag counts as horizontal. Example:
// (0,0) to (3,5) is vertical.
bool IsVerticalCut(int x0, int y0, int x1, int y1) { return std::abs(x0 - x1) < std::abs(y0 - y1); }

// The grid's cell size along one side; 0 or less when nothing fits.
int CellSize(int side, int count, int gap) { return (side - (count - 1) * gap) / count; }

}  // namespace

// ---- gaps ------------------------------------------------------------------------------

int FrameGapMm(int mm, int dpi) { return Cm2PixelI(mm * 0.1, dpi); }

TFrameGaps FrameGapsMaterials(CMangaEvent* event) {
    // With no document or control the gaps stay 0, in pixels.
    TFrameGaps g;
    CMangaEngine* doc = DocOf(event);
    if (doc == nullptr || event->Control() == nullptr) return g;
    const CMangaControl& c = *event->Control();
    // The tool's spacing numbers its units the other way round: 0 pixels.
    g.pixelX = c.divideUnitX == 0;
    g.pixelY = c.divideUnitY == 0;
    // Example: 5 mm at 350 dpi is 0.5 cm, about 68.9 pixels, so 68.
    g.gx = g.pixelX ? c.divideValueX : FrameGapMm(c.divideValueX, doc->Dpi());
    g.gy = g.pixelY ? c.divideValueY : FrameGapMm(c.divideValueY, doc->Dpi());
    return g;
}

TFrameGaps FrameGapsObjects(CMangaEvent* event) {
    CMangaEngine* doc = DocOf(event);
    // Without a control the system margins are used, as with preferences on.
    if (doc == nullptr) return TFrameGaps();
    if (event->Control() != nullptr && !event->Control()->divideUsePreferences) return FrameGapsMaterials(event);
    TFrameGaps g;
    // Without system settings the gaps are 0 pixels.
    if (doc->system == nullptr) return g;
    const CMangaSystem& s = *doc->system;
    // One unit serves both margins; any value but 1 means millimetres.
    const bool pixels = s.frameMarginUnit == 1;
    g.pixelX = g.pixelY = pixels;
    g.gx = pixels ? s.frameMarginX : FrameGapMm(s.frameMarginX, doc->Dpi());
    g.gy = pixels ? s.frameMarginY : FrameGapMm(s.frameMarginY, doc->Dpi());
    return g;
}

// ---- row, column and grid division -----------------------------------------------------

bool CanEventDivFrameRect(CMangaEvent* event, int x, int y, int* index) {
    // Cleared first, so every false return leaves −1.
    if (index != nullptr) *index = -1;
    CMangaLayer* layer = ActiveVector(DocOf(event));
    if (layer == nullptr) return false;
    for (int i = 0; i < layer->objects.Count(); ++i) {
        const CMangaVector* v = layer->objects[i];
        // Polygon frames and other objects are never hit.
        if (v == nullptr || v->prop.type != VectorFrameRect) continue;
        const NRECT& r = v->rect;
        // The right and bottom edges are outside: with r (10, 10, 100, 50), x 110 misses. Among
        // overlapping frames the lowest index wins.
        if (x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h) {
            if (index != nullptr) *index = i;
            return true;
        }
    }
    return false;
}

void EventDivFrameRect(CMangaEvent* event, int x, int y, bool row) {
    CMangaEngine* doc = DocOf(event);
    if (doc == nullptr) return;
    CCommandLock lock;
    if (!lock.Held()) return;
    CMangaLayer* layer = ActiveVector(doc);
    int index = -1;
    // Checks the vector layer again and finds the panel's index.
    if (layer == nullptr || !CanEventDivFrameRect(event, x, y, &index)) return;
    CMangaVector* f = layer->objects[index];
    // A copy, because f->rect changes before the second piece is placed from it.
    const NRECT r = f->rect;
    const int lw = f->prop.lineWidth;

    const TFrameGaps gaps = FrameGapsObjects(event);
    // A row cut is horizontal, so it uses the row gap gy.
    const int g = row ? gaps.gy : gaps.gx;
    const bool pixels = row ? gaps.pixelY : gaps.pixelX;
    const int half = g / 2;
    int first = row ? y - r.y : x - r.x;
    const int second = row ? r.y + r.h - y : r.x + r.w - x;
    // Each side must keep at least one pixel beyond half the gap and two line widths. Example: r
    // (0,0,100,200), y 80, g 10, lw 2: 80 − 5 − 4 = 71 and 120 − 5 − 4 = 111 both pass, giving
    // (0,0,100,75) and (0,85,100,115).
    if (first - half - 2 * lw < 1 || second - half - 2 * lw < 1) return;
    // An odd pixel gap comes out whole; a millimetre gap stays 2 · half.
    if (g % 2 != 0 && pixels) --first;
    // A full list leaves the panel whole, with no record.
    if (layer->objects.Count() >= layer->objects.kCapacity) return;

    PushLayer(event, doc, layer, kLabelDiv);
    CMangaVector* piece = layer->objects.add(index);
    if (piece == nullptr) return;
    // The piece takes all of f, then gets its own rectangle.
    piece->Copy(f, doc);
    if (row) {
        // With an odd pixel gap of 11, first is 79: the top ends at 74 and the bottom starts at
        // 85, which leaves 11.
        f->SetFrameRect(r.x, r.y, r.w, first - half, lw);
        piece->SetFrameRect(r.x, y + half, r.w, second - half, lw);
    } else {
        f->SetFrameRect(r.x, r.y, first - half, r.h, lw);
        piece->SetFrameRect(x + half, r.y, second - half, r.h, lw);
    }
    RefreshThumb(f);
    RefreshThumb(piece);
    CMangaAct::LayerEdit(event->View(), layer);
}

void EventDivFrameRectN_Vector(CMangaEvent* event, int x, int y, int rows, int columns, int marginX, int marginY,
                               int unit) {
    CMangaEngine* doc = DocOf(event);
    CMangaLayer* layer = ActiveVector(doc);
    int index = -1;
    if (layer == nullptr || !CanEventDivFrameRect(event, x, y, &index)) return;
    // Unit 0 is millimetres; any other unit is pixels.
    const int gx = unit == 0 ? FrameGapMm(marginX, doc->Dpi()) : marginX;
    const int gy = unit == 0 ? FrameGapMm(marginY, doc->Dpi()) : marginY;
    // Tested before CellSize, which divides by both counts.
    if (rows <= 0 || columns <= 0) return;
    CMangaVector* f = layer->objects[index];
    const NRECT r = f->rect;
    const int lw = f->prop.lineWidth;
    // Example: h 300, 3 rows, gy 15 give (300 − 30) / 3 = 90, with rows at +0, +105 and +210. Any
    // remainder stays unused at the far edge.
    const int cellH = CellSize(r.h, rows, gy);
    const int cellW = CellSize(r.w, columns, gx);
    // Refused before the undo push when no cell would be at least one pixel.
    if (cellH <= 0 || cellW <= 0) return;

    PushLayer(event, doc, layer, kLabelDivVector);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            // The top-left cell reuses the panel itself.
            CMangaVector* cell = f;
            if (i != 0 || j != 0) {
                // Each new cell takes the panel's first index, so they end up
                // in reverse order ahead of the panel itself.
                cell = layer->objects.add(index);
                // A cell that cannot be added is skipped; the others are still placed.
                if (cell == nullptr) continue;
                cell->Copy(f, doc);
            }
            // Every cell keeps the panel's line width.
            cell->SetFrameRect(r.x + j * (gx + cellW), r.y + i * (gy + cellH), cellW, cellH, lw);
            RefreshThumb(cell);
        }
    CMangaAct::LayerEdit(event->View(), layer);
}

void EventDivFrameRectN_Layer(CMangaEvent* event, int rows, int columns) {
    CMangaEngine* doc = DocOf(event);
    CMangaLayer* layer = CMangaAct::ActiveLayer(doc);
    if (layer == nullptr) return;
    CMangaLayerOverlay& ov = layer->overlay;
    // Needs materials and positive counts; the counts also guard CellSize against division by
    // zero.
    if (!ov.Exists() || rows <= 0 || columns <= 0) return;
    const int p = ov.list.Current();
    CMangaLayerOverlayData* m = ov.list[p];
    // Only the current material is cut, and only when it is a rectangle.
    if (m == nullptr || m->kind != CMangaLayerOverlayData::KindFrameRect) return;
    const TFrameGaps gaps = FrameGapsMaterials(event);
    const NRECT r = MaterialRect(m);
    const int cellH = CellSize(r.h, rows, gaps.gy);
    const int cellW = CellSize(r.w, columns, gaps.gx);
    if (cellH <= 0 || cellW <= 0) return;

    PushLayer(event, doc, layer, kLabelDivMaterial);
    // Read before the loop, which reshapes m in its first pass, so every cell gets the panel's
    // colour and frame width.
    const TBpp32 color = m->color;
    const int fw = m->fw;
    CMangaLayerOverlayProp prop;
    prop.color = color;
    prop.fw = fw;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            CMangaLayerOverlayData* cell = m;
            if (i != 0 || j != 0) {
                if (!ov.AddFrame(p, prop, true, false)) continue;
                // The new material is read back as the list's current entry.
                cell = ov.list[ov.list.Current()];
                if (cell == nullptr) continue;
            }
            const double x0 = r.x + j * (gaps.gx + cellW);
            const double y0 = r.y + i * (gaps.gy + cellH);
            cell->SetFrameRectPos(x0, y0, x0 + cellW, y0 + cellH, fw);
            cell->color = color;
        }
    // One redraw of the overlay after every cell is placed.
    ov.Update();
    CMangaAct::LayerEdit(event->View(), layer);
}

void EventDivFrameRectN(CMangaEvent* event, int x, int y, int rows, int columns, int marginX, int marginY, int unit) {
    CMangaEngine* doc = DocOf(event);
    if (doc == nullptr) return;
    CCommandLock lock;
    // Taken here, so both workers run under it; neither takes it itself.
    if (!lock.Held()) return;
    if (ActiveVector(doc) != nullptr)
        EventDivFrameRectN_Vector(event, x, y, rows, columns, marginX, marginY, unit);
    else
        EventDivFrameRectN_Layer(event, rows, columns);
}

// ---- drag division ---------------------------------------------------------------------

void EventDivFrameVector(CMangaEvent* event, int x0, int y0, int x1, int y1, bool noGap) {
    CMangaEngine* doc = DocOf(event);
    CMangaLayer* layer = ActiveVector(doc);
    if (layer == nullptr) return;
    const TFrameGaps gaps = FrameGapsObjects(event);
    const bool vertical = IsVerticalCut(x0, y0, x1, y1);
    const int g = vertical ? gaps.gx : gaps.gy;
    // a is g / 2 rounded up and b is g / 2 rounded down, so a + b = g. Example: g 7 gives a 4 and
    // b 3; noGap makes both 0.
    const int a = noGap ? 0 : (g + 1) / 2;
    const int b = noGap ? 0 : g / 2;
    const CLine cut(x0, y0, x1, y1);

    bool divided = false;
    // Fixed before the loop, so pieces added during it are not cut again by the same drag.
    const int count = layer->objects.Count();
    for (int i = 0; i < count; ++i) {
        CMangaVector* v = layer->objects[i];
        if (v == nullptr) continue;
        const bool isRect = v->prop.type == VectorFrameRect;
        if (!isRect && v->prop.type != VectorFrame) continue;
        const std::vector<Point> outline = isRect ? RectOutline(v->rect.x, v->rect.y, v->rect.w, v->rect.h)
                                                  : v->vertices;
        // Polygon frames are copied by value here, as vertices.
        if (outline.size() < 2) continue;
        TCut c;
        if (!TwoCrossings(cut, outline, &c)) continue;

        // The two cuts moved back by a toward each piece must still cross
        // both edges.
        const double toSecond = TowardSecond(cut, outline, c.e1, c.e2);
        CLine firstCut = cut, secondCut = cut;
        // Each cut is moved a away from the drag: firstCut toward the first piece, secondCut
        // toward the second.
        firstCut.MoveParallel(-toSecond * a);
        secondCut.MoveParallel(toSecond * a);
        Point f1, f2, s1, s2;
        // A moved cut that misses an edge means the drag runs too near a vertex, so that panel is
        // left whole.
        if (!CrossEdge(firstCut, outline, c.e1, &f1) || !CrossEdge(firstCut, outline, c.e2, &f2) ||
            !CrossEdge(secondCut, outline, c.e1, &s1) || !CrossEdge(secondCut, outline, c.e2, &s2))
            continue;
        // A full list skips the panel before any record.
        if (layer->objects.Count() >= layer->objects.kCapacity) continue;
        // One undo record for the whole drag, pushed before its first change.
        if (!divided) PushLayer(event, doc, layer, kLabelDiv);
        divided = true;

        CMangaVector* piece = layer->objects.add(static_cast<int*>(nullptr));
        // Stops further cuts; the panels already cut stay under the record.
        if (piece == nullptr) break;
        piece->SetParent(doc);
        const int lw = v->prop.lineWidth;
        // A straight cut across a rectangle keeps two rectangles. Example: (0,0,100,50) cut at x
        // 40 with g 7 gives (0,0,36,50) and (43,0,57,50).
        if (isRect && (c.c1.x == c.c2.x || c.c1.y == c.c2.y)) {
            const NRECT r = v->rect;
            if (vertical) {
                const int cx = static_cast<int>(c.c1.x);
                v->SetFrameRect(r.x, r.y, cx - a - r.x, r.h, lw);
                piece->SetFrameRect(cx + b, r.y, r.x + r.w - (cx + b), r.h, lw);
            } else {
                const int cy = static_cast<int>(c.c1.y);
                v->SetFrameRect(r.x, r.y, r.w, cy - a - r.y, lw);
                piece->SetFrameRect(r.x, cy + b, r.w, r.y + r.h - (cy + b), lw);
            }
        } else {
            // keep is vertices 0…e1, f1, f2, then e2 + 1…end. With the square cut at x 5 this is
            // the left piece (0,0), f1, f2, (0,10).
            std::vector<Point> keep(outline.begin(), outline.begin() + c.e1 + 1);
            keep.push_back(f1);
            keep.push_back(f2);
            keep.insert(keep.end(), outline.begin() + c.e2 + 1, outline.end());
            // other is s1, vertices e1 + 1…e2, s2: the right piece s1, (10,0), (10,10), s2.
            std::vector<Point> other{s1};
            other.insert(other.end(), outline.begin() + c.e1 + 1, outline.begin() + c.e2 + 1);
            other.push_back(s2);
            v->SetFrame(keep, lw);
            piece->SetFrame(other, lw);
        }
        // Set after the outline, so the piece matches the panel's properties as they stand once
        // the panel is reshaped.
        piece->prop = v->prop;
        RefreshThumb(v);
        RefreshThumb(piece);
    }
    // The drag's redraw alone would leave the layer's thumbnails and the
    // edit state behind: tell the layer once when anything was cut.
    if (divided) CMangaAct::LayerEdit(event->View(), layer);
}

void EventDivFrameLayer(CMangaEvent* event, int x0, int y0, int x1, int y1, bool /*noGap*/) {
    CMangaEngine* doc = DocOf(event);
    CMangaLayer* layer = CMangaAct::ActiveLayer(doc);
    if (layer == nullptr) return;
    CMangaLayerOverlay& ov = layer->overlay;
    // Materials always take the tool's spacing.
    const TFrameGaps gaps = FrameGapsMaterials(event);
    const bool vertical = IsVerticalCut(x0, y0, x1, y1);
    const int g = vertical ? gaps.gx : gaps.gy;
    const int a = (g + 1) / 2;
    // The same split as for objects: g 7 gives a 4 and b 3; g 8 gives 4 and 4.
    const int b = a - g % 2;
    const CLine cut(x0, y0, x1, y1);
    const Point dir(x1 - x0, y1 - y0);
    // Used only for the angle between the drag and each edge.
    const double dirLen = std::hypot(dir.x, dir.y);

    bool divided = false;
    // Fixed before the loop, so materials appended during it are not cut again by this drag.
    const int count = ov.list.Count();
    for (int i = 0; i < count; ++i) {
        CMangaLayerOverlayData* m = ov.list[i];
        if (m == nullptr || !m->IsFrame()) continue;
        const bool isRect = m->kind == CMangaLayerOverlayData::KindFrameRect;
        const NRECT r = MaterialRect(m);
        const std::vector<Point> outline = isRect ? RectOutline(r.x, r.y, r.w, r.h) : m->points;
        if (outline.size() < 2) continue;

        // Each crossing keeps the pair of points a away from the cut,
        // measured across it, along its edge.
        struct TCross {
            Point c, p, q;
            int edge;
        };
        std::vector<TCross> crosses;
        for (size_t k = 0; k < outline.size(); ++k) {
            const Point& s = outline[k];
            const Point& t = outline[(k + 1) % outline.size()];
            const Point e(t.x - s.x, t.y - s.y);
            const double eLen = std::hypot(e.x, e.y);
            // A zero-length edge is skipped before it can divide by zero.
            if (eLen == 0) continue;
            Point c;
            if (!CrossEdge(cut, outline, k, &c)) continue;
            double cosT = (dir.x * e.x + dir.y * e.y) / (dirLen * eLen);
            // Rounding can push the cosine just past ±1, where acos has no value.
            cosT = std::fmax(-1.0, std::fmin(1.0, cosT));
            const double sinT = std::sin(std::acos(cosT));
            // Moving a / sin θ along the edge puts each point a away from the cut, measured across
            // it. Example: an edge at 30° to the cut with a 4 gives sin 0.5, so 8 along the edge.
            const double d = sinT != 0 ? a / sinT : a;
            const Point v(e.x / eLen * d, e.y / eLen * d);
            // p lies toward the edge's start and q toward its end.
            const Point p(c.x - v.x, c.y - v.y), q(c.x + v.x, c.y + v.y);
            const CLine edge(&s, &t);
            // A crossing too near a corner is dropped, which then refuses the panel.
            if (!edge.Between(&p) || !edge.Between(&q)) continue;
            crosses.push_back({c, p, q, static_cast<int>(k)});
        }
        if (crosses.size() != 2) continue;
        // Tested before the undo push, so a full overlay pushes nothing.
        if (!ov.CanAddMaterial()) continue;
        if (!divided) {
            PushLayer(event, doc, layer, kLabelDivMaterial);
            doc->Edit();
        }
        divided = true;

        const TCross& k1 = crosses[0];
        const TCross& k2 = crosses[1];
        CMangaLayerOverlayProp prop;
        prop.color = m->color;
        prop.fw = m->fw;
        bool rectangle = false;
        // Positions here are corners, not widths. Example: r (0,0,100,50) cut at x 40 with g 7
        // gives m x1 36 and the new x0 43.
        if (isRect && (k1.c.x == k2.c.x || k1.c.y == k2.c.y)) {
            rectangle = true;
            if (vertical) {
                const int cx = static_cast<int>(k1.c.x);
                m->SetFrameRectPos(r.x, r.y, cx - a, r.y + r.h, m->fw);
                prop.x0 = cx + b;
                prop.y0 = r.y;
                prop.x1 = r.x + r.w;
                prop.y1 = r.y + r.h;
            } else {
                const int cy = static_cast<int>(k1.c.y);
                m->SetFrameRectPos(r.x, r.y, r.x + r.w, cy - a, m->fw);
                prop.x0 = r.x;
                prop.y0 = cy + b;
                prop.x1 = r.x + r.w;
                prop.y1 = r.y + r.h;
            }
        } else {
            // On the first edge the vertices before the crossing stay with m, so they take p; on
            // the second edge the vertices after it stay, so they take q.
            std::vector<Point> keep(outline.begin(), outline.begin() + k1.edge + 1);
            keep.push_back(k1.p);
            keep.push_back(k2.q);
            keep.insert(keep.end(), outline.begin() + k2.edge + 1, outline.end());
            prop.points.push_back(k1.q);
            prop.points.insert(prop.points.end(), outline.begin() + k1.edge + 1, outline.begin() + k2.edge + 1);
            prop.points.push_back(k2.p);
            // A rectangle cut on a slant becomes a polygon.
            m->kind = CMangaLayerOverlayData::KindFramePolygon;
            m->SetFramePolyPos(keep, m->fw);
            m->Align();
        }
        if (ov.AddFrame(-1, prop, rectangle, false) && !rectangle) {
            // An appended polygon is the list's last entry.
            if (CMangaLayerOverlayData* added = ov.list[ov.list.Count() - 1]) added->Align();
        }
    }
    // Redrawn and told whether or not anything was cut.
    ov.Update();
    CMangaAct::LayerEdit(event->View(), layer, false);
}

void EventDivFrame(CMangaEvent* event, int x0, int y0, int x1, int y1, bool noGap) {
    CMangaEngine* doc = DocOf(event);
    // A zero-length drag is refused before the lock is tried.
    if (doc == nullptr || (x0 == x1 && y0 == y1)) return;
    CCommandLock lock;
    if (!lock.Held()) return;
    if (ActiveVector(doc) != nullptr)
        EventDivFrameVector(event, x0, y0, x1, y1, noGap);
    else
        EventDivFrameLayer(event, x0, y0, x1, y1, false);
}

// ---- the path tool's pick --------------------------------------------------------------

namespace {

// Whether the object holds the canvas point, by kind; polygons by the sign
// of the cross products (exact for convex outlines).
bool ObjectHolds(const CMangaVector* v, int px, int py) {
    // Half-open like the frame hit test: the right and bottom edges are outside.
    auto in = [&](const NRECT& r) { return px >= r.x && py >= r.y && px < r.x + r.w && py < r.y + r.h; };
    switch (v->prop.type) {
    case VectorRect:
    case VectorEllipse:
    case VectorFrameRect:
    case Vector3D: return in(v->rect);
    case VectorImage:
    case VectorText: return in(v->RectVertexRect());
    case VectorPolygon:
    case VectorFrame: {
        const std::vector<Point>& p = v->vertices;
        const size_t n = p.size();
        // An outline of fewer than three vertices holds nothing.
        if (n < 3) return false;
        bool pos = false, neg = false;
        for (size_t i = 0; i < n; ++i) {
            const Point& s = p[i];
            const Point& t = p[(i + 1) % n];
            // The cross product's sign says on which side of edge s→t the point lies. A point on
            // an edge gives 0 and stays held. Either winding works, since only a mix of signs
            // rejects.
            const double cr = (t.x - s.x) * (py - s.y) - (t.y - s.y) * (px - s.x);
            if (cr > 0) pos = true;
            if (cr < 0) neg = true;
        }
        return !(pos && neg);
    }
    default: return false;
    }
}

void MakeCurrent(CMangaLayer* layer, int i) {
    // Both lists point at i, so they stay in step.
    layer->objects.entries.SetCurrent(i);
    layer->objects.marks.SetCurrent(i);
}

}  // namespace

void EventPathRect(CMangaEvent* event, int x, int y, int width, int height, int mode) {
    CMangaEngine* doc = DocOf(event);
    // The view converts between client and image pixels; without it nothing is picked.
    if (doc == nullptr || event->View() == nullptr) return;
    CCommandLock lock;
    if (!lock.Held()) return;
    CMangaLayer* layer = ActiveVector(doc);
    if (layer == nullptr || layer->objects.Count() == 0) return;
    const CMangaView* view = event->View();
    auto& objects = layer->objects;
    // Example: x 50 with width −20 becomes x 30 with width 20.
    if (width < 0) {
        x += width;
        width = -width;
    }
    if (height < 0) {
        y += height;
        height = -height;
    }
    // Integer halves: a width of 5 puts cx at x + 2.
    const double cx = x + width / 2, cy = y + height / 2;
    if (mode != 0 && mode != 2) mode = 1;
    if (mode == 0) {
        // A new selection on a hidden vector layer returns before clearing, so the old selection
        // stays. Adding and toggling go on regardless.
        if (!layer->VectorVisible()) return;
        objects.ClearSelected();
    }
    auto mark = [&](int i) {
        // Mode 2 flips the object; other modes select it. The current object follows only a newly
        // selected one.
        const bool on = mode == 2 ? !objects.Selected(i) : true;
        objects.SetSelected(i, on);
        if (on) MakeCurrent(layer, i);
        objects.select_adjust();
    };

    // First pass: an anchor inside the rectangle picks its object; the
    // anchor nearest the rectangle's centre is kept for an empty pick.
    int nearest = 0;
    // With no anchors at all, nearest stays 0.
    double best = 999999.0;
    // From the top object down.
    for (int i = objects.Count() - 1; i >= 0; --i) {
        CMangaVector* v = objects[i];
        if (v == nullptr) continue;
        // The anchors of the object as it is now, whether drawn yet or not.
        CRenderVectorInfo info;
        info.anchors = true;
        v->UpdateEdgeCache(v->cache, &info);
        for (const Point& a : v->Anchor2()) {
            double ax = 0, ay = 0;
            // Anchors are compared in client pixels, like the rectangle.
            view->ImageToClient(a.x, a.y, &ax, &ay);
            const double d = std::hypot(ax - cx, ay - cy);
            if (d < best) {
                best = d;
                nearest = i;
            }
            const int ix = static_cast<int>(ax), iy = static_cast<int>(ay);
            if (ix >= x && iy >= y && ix < x + width && iy < y + height) {
                mark(i);
                // One mark per object, so in mode 2 an object with two anchors inside is not
                // toggled back.
                break;
            }
        }
    }
    // A new selection or a toggle that left something selected ends here; adding always goes on to
    // the corner test.
    if (objects.SelectedCount() > 0 && mode != 1) return;

    // Second pass: the topmost object holding the rectangle's corner.
    double ix = 0, iy = 0;
    // The rectangle's top-left corner, the click point when nothing was dragged.
    view->ClientToImage(x, y, &ix, &iy);
    for (int i = objects.Count() - 1; i >= 0; --i) {
        const CMangaVector* v = objects[i];
        if (v == nullptr || !ObjectHolds(v, static_cast<int>(ix), static_cast<int>(iy))) continue;
        // Selected, not toggled, even in mode 2.
        objects.SetSelected(i, true);
        MakeCurrent(layer, i);
        break;
    }
    if (objects.SelectedCount() > 0) return;
    // Nothing matched: the object with the anchor nearest the centre becomes the whole selection.
    objects.ClearSelected();
    objects.SetSelected(nearest, true);
    MakeCurrent(layer, nearest);
}

// ---- the command table -----------------------------------------------------------------

void RegisterComicHooks() {
    CommandHooks().EventDivFrame = [](CMangaEvent* e, int x0, int y0, int x1, int y1, bool noGap) -> uint32_t {
        EventDivFrame(e, x0, y0, x1, y1, noGap);
        return 0;
    };
    CommandHooks().EventPathRect = [](CMangaEvent* e, int x, int y, int w, int h, int mode) -> uint32_t {
        EventPathRect(e, x, y, w, h, mode);
        return 0;
    };
}

}  // namespace neet
