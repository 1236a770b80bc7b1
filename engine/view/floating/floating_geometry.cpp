// The transform parameters of the floating pixels: the rotate-zoom box, the
// four free corners and the mesh grid, their alignment and handles.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/base/shape.h"
#include "engine/view/floating/view_floating.h"

namespace neet {

namespace {

constexpr double kTurn = 2.0 * std::numbers::pi;

// p turned about (cx, cy) by a: positive turns clockwise on screen.
CVector2<double> Turn(const CVector2<double>& p, double cx, double cy, double a) {
    const double c = std::cos(a), s = std::sin(a);
    const double x = p.x - cx, y = p.y - cy;
    return {cx + x * c - y * s, cy + x * s + y * c};
}

double Distance(const CVector2<double>& a, const CVector2<double>& b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

void CMangaViewFloating::SetTransformRot(double angle) {
    // Only one turn is added or removed, so −π/2 becomes 3π/2, while an angle more than a turn
    // outside [0, 2π) moves by one turn only.
    if (angle < 0.0) angle += kTurn;
    if (angle >= kTurn) angle -= kTurn;
    rotation = angle;
}

double CMangaViewFloating::TransformOfsX_Align() const {
    // The offset rounds to the nearest whole pixel when there is no zoom or the anchor is the
    // centre: 2.5 gives 3 and −2.5 gives −2.
    return (zoomX == 1.0 && zoomY == 1.0) || centreAnchor ? std::floor(offsetX + 0.5) : offsetX;
}

double CMangaViewFloating::TransformOfsY_Align() const {
    return (zoomX == 1.0 && zoomY == 1.0) || centreAnchor ? std::floor(offsetY + 0.5) : offsetY;
}

bool CMangaViewFloating::TransformEnabled() const {
    // Free-corner and mesh kinds always count as enabled; rotate-zoom counts only when it differs
    // from the identity.
    return kind != KindRotZoom || offsetX != 0.0 || offsetY != 0.0 || rotation != 0.0 || zoomX != 1.0 || zoomY != 1.0 ||
           flip;
}

void CMangaViewFloating::Flip() {
    // A mesh keeps its flip state.
    if (kind != KindMesh) flip = !flip;
}

double CMangaViewFloating::FreeZoom() const {
    // For example, a 30 × 40 rectangle has a diagonal of 50, and corner diagonals of 100 and 100
    // average to 100, giving 2. An empty rectangle or collapsed corners give 1.
    const double d0 = std::hypot(static_cast<double>(floatingRect.w), static_cast<double>(floatingRect.h));
    const double d = (Distance(corners[0], corners[2]) + Distance(corners[1], corners[3])) * 0.5;
    if (d0 == 0.0 || d == 0.0) return 1.0;
    return d / d0;
}

void CMangaViewFloating::FreeCenter(double* x, double* y) const {
    double sx = 0.0, sy = 0.0;
    for (const auto& c : corners) {
        sx += c.x;
        sy += c.y;
    }
    *x = sx / 4.0;
    *y = sy / 4.0;
}

void CMangaViewFloating::FreeRotate(double cx, double cy, double angle) {
    for (auto& c : corners) c = Turn(c, cx, cy, angle);
}

void CMangaViewFloating::StoreTransformV() {
    const double hw = floatingRect.w * 0.5, hh = floatingRect.h * 0.5;
    const CVector2<double> box[4] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    const double cx = floatingRect.x + hw + offsetX, cy = floatingRect.y + hh + offsetY;
    // Corners go top-left, top-right, bottom-right, bottom-left of the zoomed box about its offset
    // centre, then turn together. A 100 × 50 rectangle at the origin with no transform gives
    // (0,0), (100,0), (100,50), (0,50). The raw offset is used here, not the aligned one.
    for (int i = 0; i < 4; ++i) corners[i] = Turn({box[i].x * zoomX + cx, box[i].y * zoomY + cy}, cx, cy, rotation);
}

CVector2<double>& CMangaViewFloating::Mesh(int i, int j) {
    // Out-of-range indices clamp onto the grid's edge, and a vector shorter than the index grows
    // to fit.
    i = std::clamp(i, 0, std::max(meshColumns - 1, 0));
    j = std::clamp(j, 0, std::max(meshRows - 1, 0));
    const size_t at = static_cast<size_t>(j) * meshColumns + i;
    if (at >= mesh.size()) mesh.resize(at + 1);
    return mesh[at];
}

void CMangaViewFloating::MeshResize(int columns, int rows) {
    // The window passes a list index + 2, so an unselected list gives 1: a
    // grid needs two vertices a side, and more than 13 is beyond its range.
    meshColumns = std::clamp(columns, kMeshMin, kMeshMax);
    meshRows = std::clamp(rows, kMeshMin, kMeshMax);
    mesh.assign(static_cast<size_t>(meshColumns) * meshRows, CVector2<double>());
    kind = KindMesh;
    // Seeds the new grid from the current box.
    StoreTransformM();
}

void CMangaViewFloating::StoreTransformM() {
    StoreTransformV();
    const int c = meshColumns, r = meshRows;
    if (c < 1 || r < 1) return;
    mesh.resize(static_cast<size_t>(c) * r);
    auto at = [&](int i, int j) -> CVector2<double>& { return mesh[static_cast<size_t>(j) * c + i]; };
    // The four grid corners take the free corners; edge points are spaced evenly along each side,
    // and interior points are spaced evenly between the left and right edge points of their row.
    // With 3 columns, the middle column sits at t = 0.5.
    at(0, 0) = corners[0];
    at(c - 1, 0) = corners[1];
    at(c - 1, r - 1) = corners[2];
    at(0, r - 1) = corners[3];
    for (int i = 1; i <= c - 2; ++i) {
        const double t = static_cast<double>(i) / (c - 1);
        at(i, 0) = corners[0] + (corners[1] - corners[0]) * t;
        at(i, r - 1) = corners[3] + (corners[2] - corners[3]) * t;
    }
    for (int j = 1; j <= r - 2; ++j) {
        const double t = static_cast<double>(j) / (r - 1);
        at(0, j) = corners[0] + (corners[3] - corners[0]) * t;
        at(c - 1, j) = corners[1] + (corners[2] - corners[1]) * t;
    }
    for (int j = 1; j <= r - 2; ++j)
        for (int i = 1; i <= c - 2; ++i)
            at(i, j) = at(0, j) + (at(c - 1, j) - at(0, j)) * (static_cast<double>(i) / (c - 1));
}

void CMangaViewFloating::MeshInteger() {
    // Truncates toward zero: −2.7 becomes −2.
    for (auto& v : mesh) v = {std::trunc(v.x), std::trunc(v.y)};
}

void CMangaViewFloating::MeshMove(double dx, double dy) {
    for (auto& v : mesh) v += CVector2<double>(dx, dy);
}

void CMangaViewFloating::MeshCenter(double* x, double* y) const {
    double sx = 0.0, sy = 0.0;
    for (const auto& v : mesh) {
        sx += v.x;
        sy += v.y;
    }
    // This is the mean of every mesh vertex, and (0, 0) when the mesh is empty.
    const double n = static_cast<double>(mesh.size());
    *x = mesh.empty() ? 0.0 : sx / n;
    *y = mesh.empty() ? 0.0 : sy / n;
}

void CMangaViewFloating::MeshRotate(double cx, double cy, double angle) {
    for (auto& v : mesh) v = Turn(v, cx, cy, angle);
}

void CMangaViewFloating::MoveOffset(double dx, double dy) {
    // Corners and mesh shift together, while offsetX and offsetY stay as they are.
    for (auto& c : corners) c += CVector2<double>(dx, dy);
    MeshMove(dx, dy);
}

void CMangaViewFloating::GetTransformAnchor8(std::vector<CVector2<double>>& out) const {
    // The handles use the aligned offsets, so they sit on the rounded placement.
    const double cx = floatingRect.x + floatingRect.w * 0.5 + TransformOfsX_Align();
    const double cy = floatingRect.y + floatingRect.h * 0.5 + TransformOfsY_Align();
    CShape shape;
    shape.Rect8(cx, cy, floatingRect.w * zoomX, floatingRect.h * zoomY, rotation);
    out = std::move(shape.vertex);
}

void CMangaViewFloating::GetTransformAnchor4(std::vector<CVector2<double>>& out) const {
    out.assign(std::begin(corners), std::end(corners));
}

}  // namespace neet
