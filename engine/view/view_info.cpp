/*
 * Keeps and changes a canvas view's geometry: its offset, zoom, rotation and mirroring. It moves
 * the zoom along the step table held in the document's system settings, and maps points between
 * window, document and canvas coordinates. Every setter that takes a double ignores NaN and keeps
 * the old value. Step lookups go through the owning view to its document, so with no view,
 * document or settings the table counts as empty and zoom is left unconstrained. The snapping
 * helpers turn a stroke's end onto 45° directions as seen in the window, then map it back to
 * document coordinates.
 */
#include "engine/view/view_info.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/base/numeric.h"
#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/view/view.h"

namespace neet {

namespace {

// NaN is the only value that compares unequal to itself.
bool IsNaN(double v) { return v != v; }

}  // namespace

void CMangaViewInfo::Copy(const CMangaViewInfo* other) {
    if (other == nullptr) return;
    zoom = other->zoom;
    viewX = other->viewX;
    viewY = other->viewY;
    rotation = other->rotation;
    scaleX = other->scaleX;
    scaleY = other->scaleY;
}

void CMangaViewInfo::SetView(double x, double y) {
    if (!IsNaN(x)) viewX = x;
    if (!IsNaN(y)) viewY = y;
}

// Goes through SetView, so a sum that comes out NaN leaves that axis unchanged.
void CMangaViewInfo::AddView(double dx, double dy) { SetView(viewX + dx, viewY + dy); }

// The window delta is scaled per axis, then turned by the rotation. For example, at rotation π/2
// with no mirror, a drag of (10, 0) becomes (0, 10).
void CMangaViewInfo::AddViewOnWindow(double dx, double dy) {
    const double c = std::cos(rotation), s = std::sin(rotation);
    AddView(dx * scaleX * c - dy * scaleY * s, dx * scaleX * s + dy * scaleY * c);
}

// At zoom 1 or more the offset is untouched; below it, for example, −3.7 becomes −3.
void CMangaViewInfo::AlignView() {
    if (zoom >= 1.0) return;
    viewX = std::trunc(viewX);
    viewY = std::trunc(viewY);
}

int CMangaViewInfo::StepCount() const {
    const CMangaEngine* doc = view != nullptr ? view->Core() : nullptr;
    // Any missing link gives a count of 0, which the zoom functions treat as no table.
    return doc != nullptr && doc->system != nullptr ? static_cast<int>(doc->system->zoom.size()) : 0;
}

// No bounds check: callers here only pass indexes within [0, StepCount()) and call this only when
// the count is non-zero.
double CMangaViewInfo::Step(int i) const { return view->Core()->system->zoom[static_cast<std::size_t>(i)]; }

void CMangaViewInfo::SetZoom(double z) {
    if (IsNaN(z)) return;
    const int n = StepCount();
    // With an empty table z is taken as is.
    zoom = n == 0 ? z : std::clamp(z, Step(0), Step(n - 1));
}

void CMangaViewInfo::ZoomIn() {
    const int n = StepCount();
    if (n == 0) return;
    // k ends as the index of the last step below zoom; with no exact match, zoom moves to the step
    // after k. For example, with steps {0.5, 1, 2} and zoom 1.5, k is 1 and zoom becomes 2.
    int k = 0;
    for (int i = 0; i < n; ++i) {
        if (Step(i) == zoom) {
            // On an exact match zoom moves one step up, or stays at the last step.
            zoom = Step(std::min(i + 1, n - 1));
            return;
        }
        if (Step(i) < zoom) k = i;
    }
    zoom = Step(std::min(k + 1, n - 1));
}

void CMangaViewInfo::ZoomOut() {
    const int n = StepCount();
    if (n == 0) return;
    // k starts at −1, so a zoom below every step lands on the first step. For example, with steps
    // {0.5, 1, 2} and zoom 1.5, k is 1 and zoom becomes 1.
    int k = -1;
    for (int i = 0; i < n; ++i) {
        if (Step(i) == zoom) {
            zoom = Step(std::max(i - 1, 0));
            return;
        }
        if (Step(i) < zoom) k = i;
    }
    zoom = Step(std::max(k, 0));
}

// The whole table is scanned and k keeps the last index whose step is at most z. With an empty
// table, step is z itself, the index is 0 and exact is true.
void CMangaViewInfo::ZoomNearest(double z, double* step, int* index, bool* exact) const {
    const int n = StepCount();
    int k = 0;
    for (int i = 0; i < n; ++i)
        if (Step(i) <= z) k = i;
    const double t = n == 0 ? z : Step(k);
    if (step != nullptr) *step = t;
    if (index != nullptr) *index = k;
    if (exact != nullptr) *exact = t == z;
}

double CMangaViewInfo::ZoomConstant(int i) const {
    const int n = StepCount();
    return n == 0 ? zoom : Step(std::clamp(i, 0, n - 1));
}

// Rest is the zoom left after the mip scale. For example, zoom 0.3 gives scale 0.5, rest 0.6 and
// level 1.
CViewMipInfo CMangaViewInfo::MipInfo() const {
    if (zoom > 0.5) return {1.0, zoom, 0};
    for (int n = 1; n <= 9; ++n) {
        const double scale = std::ldexp(1.0, -n);
        if (zoom > scale * 0.5) return {scale, zoom / scale, n};
    }
    return {1.0, 1.0, -1};
}

// For example, −1 becomes 2π − 1, 3π becomes π, and 5π is stored as 3π.
void CMangaViewInfo::SetRot(double r) {
    if (IsNaN(r)) return;
    constexpr double kTurn = 2.0 * std::numbers::pi;
    if (r < 0.0) r += kTurn;
    if (r >= kTurn) r -= kTurn;
    rotation = r;
}

// The document centre sits at the window centre shifted by (viewX, viewY). For example, with a
// document 1000 wide, client 800, viewX 0 and zoom 2, cx 400 gives px 500.
void CMangaViewInfo::ClientToImageOld(double cx, double cy, double* px, double* py) const {
    const CMangaEngine* doc = view->Core();
    *px = doc->width * 0.5 + (cx - view->ClientWidth() * 0.5 - viewX) / zoom;
    *py = doc->height * 0.5 + (cy - view->ClientHeight() * 0.5 - viewY) / zoom;
}

void CMangaViewInfo::ImageToClientOld(double px, double py, double* cx, double* cy) const {
    const CMangaEngine* doc = view->Core();
    *cx = view->ClientWidth() * 0.5 + viewX + (px - doc->width * 0.5) * zoom;
    *cy = view->ClientHeight() * 0.5 + viewY + (py - doc->height * 0.5) * zoom;
}

void CMangaViewInfo::ImageToCanvas(double px, double py, double* x, double* y) const {
    ImageToCanvas(viewX, viewY, px, py, x, y);
}

// Only a negative offset moves the point, because min(o, 0) drops a positive one. For example, px
// 10 at zoom 2 gives x −10 with ox −30, and x 20 with ox 30.
void CMangaViewInfo::ImageToCanvas(double ox, double oy, double px, double py, double* x, double* y) const {
    *x = px * zoom + std::min(ox, 0.0);
    *y = py * zoom + std::min(oy, 0.0);
}

// The candidates run from −360° to 360° in 45° steps, and the first within 5° wins. The length is
// kept and only the direction changes; for example, 43° snaps to 45°.
void SnapStraightClient(double x0, double y0, double& x1, double& y1) {
    const double angle = Deg(Atan3(y1 - y0, x1 - x0));
    const double length = Distance(x1 - x0, y1 - y0);
    for (int k = -8; k <= 8; ++k) {
        const double a = 45.0 * k;
        if (std::fabs(angle - a) < 5.0) {
            x1 = x0 + length * std::cos(Rad(a));
            y1 = y0 + length * std::sin(Rad(a));
            return;
        }
    }
}

// The snap is judged on window coordinates, so the angle is measured as it appears in the window.
// Only the end point is mapped back.
void SnapStraightImage(CMangaView* view, double x0, double y0, double& x1, double& y1) {
    if (view == nullptr) return;
    double cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
    view->ImageToClient(x0, y0, &cx0, &cy0);
    view->ImageToClient(x1, y1, &cx1, &cy1);
    SnapStraightClient(cx0, cy0, cx1, cy1);
    view->ClientToImage(cx1, cy1, &x1, &y1);
}

// The end is truncated after snapping; for example, 12.9 becomes 12.
void ShiftSnap(bool shift, CMangaView* view, int x0, int y0, int& x1, int& y1) {
    if (!shift) return;
    double x = x1, y = y1;
    SnapStraightImage(view, x0, y0, x, y);
    x1 = TruncSat(x);
    y1 = TruncSat(y);
}

// Inverts the flag, so snapping happens when shift is not held.
void NoShiftSnap(bool shift, CMangaView* view, int x0, int y0, int& x1, int& y1) {
    ShiftSnap(!shift, view, x0, y0, x1, y1);
}

}  // namespace neet
