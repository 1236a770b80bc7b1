// The navigation of a canvas view: sizing, centring, zoom steps, fitting,
// rotating and mirroring, each ending in the view's redraw.
#include "engine/view/view_event.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/base/numeric.h"
#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/view/overlays/view_aux.h"
#include "engine/view/view.h"

namespace neet {

namespace {

constexpr double kTurn = 2.0 * std::numbers::pi;

// Wraps by at most one turn each way; e.g. −1 becomes 2π − 1, while an angle more than one turn
// out of range stays outside [0, 2π).
double WrapOnce(double a) {
    if (a < 0.0) a += kTurn;
    if (a >= kTurn) a -= kTurn;
    return a;
}

// The rulers' band is taken off the window whenever the ruler option is on.
bool RulersShown(const CMangaView& v) {
    const CMangaEngine* doc = v.Core();
    // A document without system settings counts as having no rulers.
    return doc != nullptr && doc->system != nullptr && doc->system->rulerShow;
}

}  // namespace

void CMangaViewEvent::OnResize(int w, int h) {
    if (view == nullptr || view->View() == nullptr) return;
    view->ResizeView(w, h);
    view->ResizeScrollBar();
}

void CMangaViewEvent::OnCenter(win::HWND wnd, double x, double y) {
    view->SetViewCenter(x, y);
    view->UpdateView(wnd);
}

void CMangaViewEvent::OnMove(win::HWND wnd, double px, double py, int cx, int cy) {
    view->SetViewAt(px, py, cx, cy);
    view->UpdateView(wnd);
}

void CMangaViewEvent::OnMoveNA(win::HWND wnd, double px, double py, int cx, int cy) {
    view->SetViewAt(px, py, cx, cy);
    view->UpdateView(wnd, kViewStateMoveNA);
}

// Without a document the point is left unchanged.
void CMangaViewEvent::ClampToCanvas(double* x, double* y) const {
    const CMangaEngine* doc = view->Core();
    if (doc == nullptr) return;
    *x = std::clamp(*x, 0.0, static_cast<double>(doc->width));
    *y = std::clamp(*y, 0.0, static_cast<double>(doc->height));
}

// step: +1 in, −1 out, 0 set `zoom`.
void CMangaViewEvent::ZoomAtCenter(win::HWND wnd, int step, double zoom) {
    // The centre is taken before the zoom changes and set again after, so the same document point
    // stays centred; clamping pulls a centre past the canvas back to its edge.
    double px = 0, py = 0;
    view->GetViewCenter(&px, &py);
    ClampToCanvas(&px, &py);
    if (step > 0)
        view->info->ZoomIn();
    else if (step < 0)
        view->info->ZoomOut();
    else
        view->info->SetZoom(zoom);
    view->SetViewCenter(px, py);
    view->UpdateView(wnd);
}

void CMangaViewEvent::ZoomAt(win::HWND wnd, int step, int x, int y) {
    const CMangaEngine* doc = view->Core();
    if (doc != nullptr && doc->system != nullptr && doc->system->zoomCenter) {
        ZoomAtCenter(wnd, step, 0.0);
        return;
    }
    double px = 0, py = 0;
    // The document point under the mouse is taken before zooming, and SetViewAt puts it back under
    // (x, y) after; any step not above 0 zooms out.
    view->ClientToImage(x, y, &px, &py);
    ClampToCanvas(&px, &py);
    if (step > 0)
        view->info->ZoomIn();
    else
        view->info->ZoomOut();
    view->SetViewAt(px, py, x, y);
    view->UpdateView(wnd);
}

void CMangaViewEvent::OnZoomIn(win::HWND wnd) { ZoomAtCenter(wnd, 1, 0.0); }
void CMangaViewEvent::OnZoomOut(win::HWND wnd) { ZoomAtCenter(wnd, -1, 0.0); }
void CMangaViewEvent::OnZoomIn(win::HWND wnd, int x, int y) { ZoomAt(wnd, 1, x, y); }
void CMangaViewEvent::OnZoomOut(win::HWND wnd, int x, int y) { ZoomAt(wnd, -1, x, y); }

void CMangaViewEvent::OnZoom(win::HWND wnd, double zoom) { ZoomAtCenter(wnd, 0, zoom); }

void CMangaViewEvent::OnZoomAdjust() {
    const CMangaEngine* doc = view->Core();
    if (doc == nullptr) return;
    const bool rulers = RulersShown(*view);
    int w = view->ClientWidth(), h = view->ClientHeight();
    if (rulers) {
        w -= CMangaViewAux::kRulerBand;
        h -= CMangaViewAux::kRulerBand;
    }
    // Windows narrower or lower than 10 pixels after the rulers are left unzoomed.
    if (w < 10 || h < 10) return;
    double cw = doc->width, ch = doc->height;
    if (view->info->rotation != 0.0) {
        const NRECT canvas(0, 0, doc->width, doc->height);
        double bw = 0, bh = 0;
        // A turned view fits the bounding box of the turned canvas, rounded up by truncating bbox
        // + 1.
        MinRotRect(&canvas, view->info->rotation, &bw, &bh);
        cw = TruncSat(bw + 1.0);
        ch = TruncSat(bh + 1.0);
    }
    if (cw <= 0 || ch <= 0) return;
    // 1% margin; e.g. a 990 × 700 area and a 2000 × 1000 canvas give min(0.495, 0.7) × 0.99 ≈
    // 0.490.
    view->info->SetZoom(std::min(w / cw, h / ch) * 0.99);
    view->DisposeScrollCache();
    view->SetViewCenter();
    // Shifts the view by half a ruler band so the canvas is centred in the area right of and below
    // the rulers.
    if (rulers) view->info->AddView(CMangaViewAux::kRulerBand / 2, CMangaViewAux::kRulerBand / 2);
}

void CMangaViewEvent::RedrawRot(win::HWND wnd, double old, bool final) {
    // The fast redraw is taken only when turning from one non-zero angle to another during an
    // interactive step.
    if (old != 0.0 && view->info->rotation != 0.0 && !final)
        view->UpdateViewRoting(wnd);
    else
        view->UpdateView(wnd);
}

void CMangaViewEvent::OnSetRot(win::HWND wnd, double angle, bool final) {
    const double old = view->info->rotation;
    view->info->SetRot(WrapOnce(angle));
    RedrawRot(wnd, old, final);
}

void CMangaViewEvent::OnAddRot(win::HWND wnd, double delta) {
    const double old = view->info->rotation;
    view->info->SetRot(WrapOnce(old + delta));
    // Relative turns are never final, so they take the fast redraw when both angles are turned.
    RedrawRot(wnd, old, false);
}

void CMangaViewEvent::OnClearRotMirror(win::HWND wnd) {
    view->ResetMargin();
    view->info->SetRot(0.0);
    view->info->scaleX = 1.0;
    view->UpdateView(wnd);
}

void CMangaViewEvent::OnReverse(win::HWND wnd) {
    view->ResetMargin();
    // Negating scaleX twice restores the view, so the same call mirrors and unmirrors.
    view->info->scaleX = -view->info->scaleX;
    view->UpdateView(wnd);
}

}  // namespace neet
