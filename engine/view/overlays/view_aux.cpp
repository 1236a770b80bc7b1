// Anchors and handles: the handle squares and two-tone lines of the selected
// vector objects, the Catmull-Rom curves of a mesh transform, and the
// outlines, handles and operation bar of the current layer's materials.
#include "engine/view/overlays/view_aux.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/base/numeric.h"
#include "engine/base/spline.h"
#include "engine/base/tool_state.h"
#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/document/vector_object.h"
#include "engine/image/blt.h"
#include "engine/image/draw_line.h"
#include "engine/view/floating/view_floating.h"
#include "engine/view/view.h"

namespace neet {

namespace {

// The opacity of anchor lines when no other is given, and of the current material's outlines.
constexpr int kAnchorAlpha = 128;
// Materials other than the current one are outlined fainter than this and get no handles.
constexpr int kOtherMaterialAlpha = 64;
constexpr int kDimmedIconAlpha = 64;
constexpr double kDefaultAnchorSize = 7.0;

// Clamps before narrowing, so an opacity of 300 draws as 255 and a negative one as 0.
uint8_t Alpha(int opacity) { return static_cast<uint8_t>(std::clamp(opacity, 0, 255)); }

// A black line and a white one beside it: below when the line runs more
// across than down, else to its right.
void TwoTone(CImage32* image, double x1, double y1, double x2, double y2, int opacity) {
    DrawLine(image, x1, y1, x2, y2, CMangaViewAux::kBlack, Alpha(opacity));
    // A segment from (0,0) to (10,3) runs mostly across, so its white partner lies one pixel
    // below. One from (0,0) to (3,10) gets its partner one pixel to the right.
    if (std::fabs(x2 - x1) > std::fabs(y2 - y1))
        DrawLine(image, x1, y1 + 1, x2, y2 + 1, CMangaViewAux::kWhite, Alpha(opacity));
    else
        DrawLine(image, x1 + 1, y1, x2 + 1, y2, CMangaViewAux::kWhite, Alpha(opacity));
}

}  // namespace

CMangaViewAux::CMangaViewAux(CMangaView* owner)
    : view(owner), rulerH(std::make_unique<CImageViewWin32>()), rulerV(std::make_unique<CImageViewWin32>()) {}

CMangaViewAux::~CMangaViewAux() = default;

void CMangaViewAux::SetMaterialOpIcon(int index, const CImage32& icon) {
    if (index < 0 || index >= kMaterialIcons) return;
    materialIcons[index].Copy(&icon);
}

CMangaAlign* CMangaViewAux::Align() const {
    // Both lookups give null when the view or its document is missing, rather than dereferencing
    // them.
    return view != nullptr && view->Core() != nullptr ? view->Core()->align : nullptr;
}

CMangaSystem* CMangaViewAux::System() const {
    return view != nullptr && view->Core() != nullptr ? view->Core()->system : nullptr;
}

void CMangaViewAux::ToClient(double px, double py, double* cx, double* cy) const {
    view->ImageToClient(px, py, cx, cy);
}

void ImageToClientAnchor(CMangaView* view, double* x, double* y) {
    if (view == nullptr || x == nullptr || y == nullptr) return;
    view->ImageToClient(*x, *y, x, y);
}

void CMangaViewAux::HandleSides(double anchorSize, int* outer, int* inner) {
    // Both sides are rounded up to even numbers. Anchor size 7 gives outer 8 and inner 4, because
    // 4.9 truncates to 4. Size 7.3 gives outer 8 (the ceiling is 8) and inner 6 (5.6 → 5 → 6).
    const int s = static_cast<int>(std::ceil(anchorSize));
    int in = static_cast<int>(s * 0.7);
    *outer = s + (s & 1);
    *inner = in + (in & 1);
}

void CMangaViewAux::HandleSquare(CImage32* image, double cx, double cy, bool swapped) const {
    const CMangaSystem* system = System();
    int outer = 0, inner = 0;
    // Without reachable system settings, the default anchor size of 7 is used.
    HandleSides(system != nullptr ? system->anchorSize : kDefaultAnchorSize, &outer, &inner);
    const int x = TruncSat(cx), y = TruncSat(cy);
    // The outer square is filled first and the inner one over it, which leaves a frame. With outer
    // 8, the square spans x − 4 to x + 3. When swapped, a light frame surrounds a black centre.
    image->Fill(x - outer / 2, y - outer / 2, outer, outer, swapped ? kHandleLight : kBlack);
    image->Fill(x - inner / 2, y - inner / 2, inner, inner, swapped ? kBlack : kHandleLight);
}

void CMangaViewAux::DrawAnchorRect(CImage32* image, double x, double y, bool several) {
    if (image == nullptr) return;
    double cx = 0, cy = 0;
    ToClient(x, y, &cx, &cy);
    HandleSquare(image, cx, cy, several);
}

void CMangaViewAux::DrawAnchorLine(CImage32* image, double x1, double y1, double x2, double y2) {
    DrawAnchorLineA(image, x1, y1, x2, y2, kAnchorAlpha);
}

void CMangaViewAux::DrawAnchorLineA(CImage32* image, double x1, double y1, double x2, double y2, int opacity) {
    if (image == nullptr) return;
    double ax = 0, ay = 0, bx = 0, by = 0;
    ToClient(x1, y1, &ax, &ay);
    ToClient(x2, y2, &bx, &by);
    TwoTone(image, ax, ay, bx, by, opacity);
}

void CMangaViewAux::DrawAnchorLineCat(CImage32* image, const std::vector<CVector2<double>>& points) {
    DrawAnchorLineCatA(image, points, kAnchorAlpha);
}

void CMangaViewAux::DrawAnchorLineCatA(CImage32* image, const std::vector<CVector2<double>>& points, int opacity) {
    // Fewer than two points draw nothing. Exactly two take the straight two-tone path instead of
    // the spline.
    if (image == nullptr || points.size() < 2) return;
    if (points.size() == 2) {
        DrawAnchorLineA(image, points[0].x, points[0].y, points[1].x, points[1].y, opacity);
        return;
    }
    std::vector<CVector2<double>> screen(points.size()), stroke;
    // Points are converted to window coordinates first, so the spline is built and sampled in
    // screen pixels.
    for (size_t i = 0; i < points.size(); ++i) ToClient(points[i].x, points[i].y, &screen[i].x, &screen[i].y);
    CCatmullRom::CreateStroke(screen, stroke);
    // One side for the whole curve, so that its white edge never jumps.
    const bool below = std::fabs(points.back().x - points.front().x) > std::fabs(points.back().y - points.front().y);
    // The side comes from the endpoints' document coordinates. A mesh row running mostly across
    // gets its white copy one pixel below along its whole length.
    const double ox = below ? 0.0 : 1.0, oy = below ? 1.0 : 0.0;
    for (size_t i = 1; i < stroke.size(); ++i)
        DrawLine(image, stroke[i - 1].x, stroke[i - 1].y, stroke[i].x, stroke[i].y, kBlack, Alpha(opacity));
    for (size_t i = 1; i < stroke.size(); ++i)
        DrawLine(image, stroke[i - 1].x + ox, stroke[i - 1].y + oy, stroke[i].x + ox, stroke[i].y + oy, kWhite,
                 Alpha(opacity));
}

void CMangaViewAux::DrawAnchor(CImage32* image, CMangaLayer* layer) {
    if (image == nullptr || layer == nullptr || !layer->IsVector() || layer->objects.Count() == 0) return;
    const int current = layer->objects.Current();
    // Nothing is drawn unless the current index names an existing object, even when other objects
    // are selected.
    if (current < 0 || current >= layer->objects.Count() || layer->objects.Item(current) == nullptr) return;
    // When more than one object is selected, every handle is drawn with swapped colours.
    const bool several = layer->objects.SelectedCount() > 1;
    for (int i = 0; i < layer->objects.Count(); ++i)
        if (layer->objects.Selected(i) && layer->objects.Item(i) != nullptr)
            DrawAnchor(image, layer->objects.Item(i), several);
}

void CMangaViewAux::DrawAnchor(CImage32* image, const CMangaVector* object, bool several) {
    if (image == nullptr || object == nullptr) return;
    const std::vector<CVector2<double>>& a = object->cache.anchors;
    if (a.empty()) return;
    const int type = object->prop.type;
    // Rectangles, frames and frame rectangles show only anchor squares. A polygon gets connecting
    // lines only when it is rounded, and every other type always gets them.
    const bool joined = type != VectorRect && type != VectorFrame && type != VectorFrameRect &&
                        (type != VectorPolygon || object->prop.round);
    if (a.size() >= 2 && joined)
        for (size_t i = 1; i < a.size(); ++i) DrawAnchorLine(image, a[i - 1].x, a[i - 1].y, a[i].x, a[i].y);
    for (const CVector2<double>& p : a) DrawAnchorRect(image, p.x, p.y, several);
    // A frame also gets a square at the middle of each side. This includes the side from the last
    // anchor back to the first, so four anchors give four extra squares.
    if (type == VectorFrame)
        for (size_t i = 0; i < a.size(); ++i) {
            const CVector2<double>& p = a[i];
            const CVector2<double>& q = a[(i + 1) % a.size()];
            DrawAnchorRect(image, (p.x + q.x) * 0.5, (p.y + q.y) * 0.5, several);
        }
}

void CMangaViewAux::DrawFloatingHandles(CImage32* image, const CMangaViewFloating* f) {
    // Nothing is drawn unless the floating selection is in a transform mode.
    if (image == nullptr || f == nullptr || !f->TransformMode()) return;
    using Point = CVector2<double>;
    const auto loop = [&](const std::vector<Point>& p) {
        for (size_t i = 0; i < p.size(); ++i) {
            const Point& a = p[i];
            const Point& b = p[(i + 1) % p.size()];
            DrawAnchorLine(image, a.x, a.y, b.x, b.y);
        }
    };
    if (f->TypeRotZoom()) {
        std::vector<Point> p;
        f->GetTransformAnchor8(p);
        loop(p);
        for (const Point& q : p) DrawAnchorRect(image, q.x, q.y);
    } else if (f->TypeFree()) {
        // Each of the four corners gets a square, plus one at the middle of the side to the next
        // corner.
        const std::vector<Point> p(f->corners, f->corners + 4);
        loop(p);
        for (size_t i = 0; i < p.size(); ++i) {
            DrawAnchorRect(image, p[i].x, p[i].y);
            const Point m = (p[i] + p[(i + 1) % p.size()]) * 0.5;
            DrawAnchorRect(image, m.x, m.y);
        }
    } else if (f->TypeMesh()) {
        const int cols = f->meshColumns, rows = f->meshRows;
        // Stops when the grid has no columns or rows, or when the mesh holds fewer than columns ×
        // rows points. This guards the indexing below.
        if (cols <= 0 || rows <= 0 || f->mesh.size() < static_cast<size_t>(cols) * rows) return;
        // Points are stored row by row. With 3 columns, column 2 of row 1 is mesh[1 × 3 + 2] =
        // mesh[5].
        const auto at = [&](int c, int r) { return f->mesh[static_cast<size_t>(r) * cols + c]; };
        for (int r = 0; r < rows; ++r) {
            std::vector<Point> line;
            for (int c = 0; c < cols; ++c) line.push_back(at(c, r));
            DrawAnchorLineCat(image, line);
        }
        for (int c = 0; c < cols; ++c) {
            std::vector<Point> line;
            for (int r = 0; r < rows; ++r) line.push_back(at(c, r));
            DrawAnchorLineCat(image, line);
        }
        // Drawn last, the squares cover the curves. Any points beyond columns × rows get squares
        // too.
        for (const Point& q : f->mesh) DrawAnchorRect(image, q.x, q.y);
    }
}

void CMangaViewAux::DrawAnchorMaterial(CImage32* image, CMangaLayer* layer) {
    const CMangaTool* tool = MangaTool();
    if (image == nullptr || layer == nullptr || !layer->overlay.Exists() || tool == nullptr || !tool->IsPath()) return;
    auto& list = layer->overlay.list;
    const int current = list.Current();
    using Point = CMangaLayerOverlayData::Point;
    // Points are floored to whole document pixels before conversion. Midpoints are averaged from
    // the raw points and floored afterwards.
    const auto floored = [](Point p) { return Point(std::floor(p.x), std::floor(p.y)); };
    for (int h = 0; h < list.Count(); ++h) {
        const CMangaLayerOverlayData* m = list.Item(h);
        if (m == nullptr) continue;
        const bool isCurrent = h == current;
        const int alpha = isCurrent ? kAnchorAlpha : kOtherMaterialAlpha;
        if (m->kind == CMangaLayerOverlayData::KindFramePolygon) {
            const size_t n = m->points.size();
            for (size_t i = 0; i < n; ++i) {
                // The outline is closed: n points give n sides, the last running from point n − 1
                // back to point 0.
                const Point a = floored(m->points[i]), b = floored(m->points[(i + 1) % n]);
                DrawAnchorLineA(image, a.x, a.y, b.x, b.y, alpha);
            }
            if (isCurrent)
                for (size_t i = 0; i < n; ++i) {
                    const Point a = floored(m->points[i]);
                    DrawAnchorRect(image, a.x, a.y, false);
                    const Point mid = floored((m->points[i] + m->points[(i + 1) % n]) * 0.5);
                    DrawAnchorRect(image, mid.x, mid.y, false);
                }
        } else {
            Point c[4];
            // Other kinds are outlined through their four corners. The current one gets squares at
            // the eight points that GetCoordinate8 returns.
            m->GetCoordinate(c[0], c[1], c[2], c[3]);
            for (int i = 0; i < 4; ++i) {
                const Point a = floored(c[i]), b = floored(c[(i + 1) % 4]);
                DrawAnchorLineA(image, a.x, a.y, b.x, b.y, alpha);
            }
            if (isCurrent)
                for (const Point& p : m->GetCoordinate8()) {
                    const Point f = floored(p);
                    DrawAnchorRect(image, f.x, f.y, false);
                }
        }
    }
    // The bar is drawn only for a valid current material, and after every outline, so it lies
    // above them.
    if (current < 0 || current >= list.Count()) return;
    const CMangaLayerOverlayData* m = list.Item(current);
    if (m == nullptr) return;
    const Point centre = m->GetCenterCoordinate(), bottom = m->GetBottomCoordinate();
    double x = 0, y = 0;
    ToClient(centre.x, bottom.y, &x, &y);
    // The bar starts 60 pixels left of the centre, not half its width.
    materialBarRect = NRECT(TruncSat(x - 60), TruncSat(y + 5), kMaterialIconSize * kMaterialIcons, kMaterialIconSize);
    image->Fill(&materialBarRect, kWhite);
    const CMangaEngine* doc = view->Core();
    // Order is 0 rotate, 1 up, 2 down, 3 delete, 4 properties. Rotate is dimmed unless the
    // material is an image. Up and down are dimmed when there is no document or it cannot move the
    // material that way. Delete is never dimmed, and properties are dimmed for images.
    const bool dimmed[kMaterialIcons] = {
        m->kind != CMangaLayerOverlayData::KindImage, doc == nullptr || !doc->CanMaterialUpper(),
        doc == nullptr || !doc->CanMaterialLower(),   false,
        m->kind == CMangaLayerOverlayData::KindImage,
    };
    for (int i = 0; i < kMaterialIcons; ++i) {
        // An icon that was never set is skipped, which leaves its slot plain white.
        if (materialIcons[i].Width() <= 0 || materialIcons[i].Height() <= 0) continue;
        CBltInfo<TBpp32> blt;
        blt.type = TBltType::Normal;
        blt.opacity = static_cast<uint8_t>(dimmed[i] ? kDimmedIconAlpha : 255);
        image->Blt(&blt, materialBarRect.x + kMaterialIconSize * i, materialBarRect.y, &materialIcons[i]);
    }
}

}  // namespace neet
