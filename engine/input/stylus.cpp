// The brush road of the pointer: which road draws a stroke (raw pen samples
// or the mouse events made from them), pen samples and mouse brush samples
// into the stroke driver, and the stroke's close.
#include <cmath>

#include "engine/base/system.h"
#include "engine/base/tablet.h"
#include "engine/base/tool_state.h"
#include "engine/brush/brush_info.h"
#include "engine/document/align.h"
#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/input/control.h"
#include "engine/input/event.h"
#include "engine/view/view.h"
#include "engine/view/view_info.h"
#include "platform/win/window_point.h"

namespace neet {
namespace {

// Tells whether a coordinate carries a fraction. For example, 12.0 gives false and 12.25 gives
// true.
bool HasFraction(double v) { return v != std::floor(v); }

// The tablet reader is open with the pen near it.
bool TabletNear(const CTablet* t) { return t != nullptr && t->opened && t->inContext; }

}  // namespace

// Measures the distance in window coordinates from the last pushed sample to (x, y).
double CMouseStabilizer::LastDistance(double x, double y) const { return std::hypot(x - m_->lastX, y - m_->lastY); }

// Any one of these sends strokes through mouse events instead of raw pen samples: mouse-only mode,
// a forced mouse, the input queue, a guide that is set or being set, no stroke brush, a brush over
// 100 at full pressure, or the blur brush.
bool CMangaEvent::UseMouseEvent() const {
    if (control == nullptr || control->mouseOnly || forcedMouse) return true;
    const CMangaEngine* core = Core();
    if (core != nullptr && core->system != nullptr && core->system->inputQueue) return true;
    if (core != nullptr && core->align != nullptr && (core->align->setting || core->align->Brush() != AlignBrushOff))
        return true;
    const CBrushInfo* info = brush->StrokeBrush();
    if (info == nullptr) return true;
    return info->Size(1.0) > 100.0 || info->type == BRUSH_BLUR;
}

bool CMangaEvent::HoveringWintab() const { return TabletNear(tablet); }

bool CMangaEvent::LowBrushLatency() const {
    return control != nullptr && control->lowLatencyBrush && TabletNear(tablet) && tablet->mode == 0 &&
           tablet->addSystemOrigin;
}

void CMangaEvent::CheckThroughTablet(double x, double y) {
    // The flag stays set through the stroke; the pressure-0 close below clears it.
    if (HasFraction(x) || HasFraction(y)) subPixelInput = true;
}

uint32_t CMangaEvent::OnWintabMove(win::HWND wnd, double x, double y, double pressure, double value, bool* closed) {
    wintabInput = true;
    return OnStylus(wnd, x, y, pressure, value, closed);
}

uint32_t CMangaEvent::OnTabletPcMove(win::HWND wnd, double x, double y, double pressure, double value, bool* closed) {
    return OnStylus(wnd, x, y, pressure, value, closed);
}

uint32_t CMangaEvent::OnStylus(win::HWND wnd, double x, double y, double pressure, double value, bool* closed) {
    bool closedHere = false;
    uint32_t result = 0;
    if (closed != nullptr) *closed = false;
    // Returns 0 with nothing drawn when the mouse road owns strokes, so each sample is drawn by
    // one road only.
    if (!brush->CanBeginBrush() || UseMouseEvent()) return 0;
    CheckThroughTablet(x, y);
    if (control == nullptr) return 0;
    const int n = control->Count();
    // The first sample of a raw stroke lays no ink: its pressure is 0.
    const double p = !control->penPressure ? 1.0 : n == 0 ? 0.0 : pressure;

    CMouseStabilizer stabilizer(mouse.get());
    const bool lowCase = control->lowLatencyBrush && TabletNear(tablet) && tablet->mode == 0;
    const bool enough = !lowCase ? n >= 2 : !tablet->addSystemOrigin && n >= 2;
    // Smoothing runs for small moves only, up to 3 pixels below zoom 2, once enough samples exist.
    // In the low-latency case with the system origin added, it never runs.
    if (enough && stabilizer.LastDistance(x, y) <= 3.0 && view->info->Zoom() < 2.0) stabilizer.ApplyAve3(x, y);
    stabilizer.Push(x, y);

    double ix = 0, iy = 0;
    view->ClientToImage(x, y, &ix, &iy);
    CStrokePoint point(ix, iy, p, value, NTick());
    // The reader has no azimuth or twist axis: both stay 0.

    if (pressure == 0.0) {
        // A zero-pressure sample ends the stroke only if it has samples. Clearing penWindow makes
        // the next stroke look up its window again.
        closedHere = n != 0;
        if (closedHere) result |= brush->BrushClose(wnd, point);
        subPixelInput = false;
        penWindow = 0;
        if (closed != nullptr) *closed = closedHere;
        return result;
    }

    const CMangaEngine* core = Core();
    if (core != nullptr && core->system != nullptr && core->system->sensitiveStylus && penWindow == 0 &&
        canvasWindow != 0) {
        win::POINT at{static_cast<int32_t>(x), static_cast<int32_t>(y)};
        // If the point cannot be mapped to the screen, the cursor position is used instead.
        if (!win::ClientToScreen(canvasWindow, &at)) win::GetCursorPos(&at);
        const win::HWND found = win::WindowFromPoint(at);
        // Only a stroke starting inside this canvas's client area runs the snap press first; a
        // press the guides take does not begin a mouse stroke.
        if (found == canvasWindow && x < view->ClientWidth() && y < view->ClientHeight()) {
            mouse->SetMouseCoord(x, y);
            uint32_t snapFlags = 0;
            bool snapTaken = false;
            mouse->CheckMouseDownSnap(wnd, 1, snapFlags, snapTaken);
            result |= snapFlags;
            if (!snapTaken) mouse->SetMouseDown(true);
        }
        // Stored even when another window was found, so the lookup runs once per stroke.
        penWindow = found;
    }
    brush->BrushDraw(wnd, point, false, true);
    return result;
}

uint32_t CMangaEvent::OnMouseBrushDraw(win::HWND wnd, TButtonType button, double x, double y, double pressure) {
    if ((button != 1 && button != 2) || control == nullptr) return 0;
    const CMangaEngine* core = Core();
    if (!UseMouseEvent() && core != nullptr && core->system != nullptr) {
        // While the pen road is active, mouse events are dropped when a Wintab pen hovers or
        // Tablet PC pressure is valid, so no stroke is drawn twice.
        if (core->system->WintabEnabled() && HoveringWintab()) return 0;
        if (core->system->TabletPCEnabled() && control->pointerPressureValid.load()) return 0;
    }
    if (!control->penPressure) pressure = 1.0;
    double ix = 0, iy = 0;
    view->ClientToImage(x, y, &ix, &iy);
    // The right button draws with the eraser end.
    double value = button == 2 ? -1.0 : 0.0;
    // A left button with a tablet passes its altitude as the value.
    if (tablet != nullptr && button == 1) value = tablet->altitude;
    const CStrokePoint point(ix, iy, pressure, value, NTick());
    brush->BrushDraw(wnd, point, false, true);
    return 0;
}

uint32_t CMangaEvent::OnBrushClose(win::HWND wnd, const CStrokePoint& point) { return brush->BrushClose(wnd, point); }

}  // namespace neet

namespace neet {

bool CMangaEventMouse::BrushDragStep(win::HWND wnd, TButtonType pressed, double x, double y, double pressure) {
    const CMangaEngine* core = owner->Core();
    const bool selectPen = core != nullptr && core->system != nullptr && core->system->selectPen;
    CMangaControl* control = owner->control;
    if (control == nullptr || !(owner->tool->IsBrush() || selectPen) || !owner->Editable()) return false;
    CMouseStabilizer stabilizer(this);
    // Low-latency pen strokes skip smoothing. Mouse-road strokes average two points from their
    // second sample on, and pen-road strokes average three from their third.
    if (!owner->LowBrushLatency()) {
        const bool near = stabilizer.LastDistance(x, y) <= 3.0 && owner->view->info->Zoom() < 2.0;
        const bool mouseRoad = owner->UseMouseEvent();
        if (mouseRoad && control->Count() >= 1 && near) stabilizer.ApplyAve2(x, y);
        if (!mouseRoad && control->Count() >= 2 && near) stabilizer.ApplyAve3(x, y);
        stabilizer.Push(x, y);
    }
    const bool open = owner->brush->Brushing();
    // Only a freehand brush, or the select pen, draws here; other brush shapes just report whether
    // their stroke is open.
    if (((owner->tool->IsBrush() && control->brushShape == BRUSH_SHAPE_FREEHAND) || selectPen) && open)
        owner->OnMouseBrushDraw(wnd, pressed, x, y, pressure);
    return owner->brush->Brushing();
}

uint32_t CMangaEventMouse::BrushReleaseStep(win::HWND wnd, TButtonType released, double x, double y, double pressure) {
    if (owner->control == nullptr || !owner->Editable() || !owner->brush->Brushing()) return 0;
    const CMangaEngine* core = owner->Core();
    const bool selectPen = core != nullptr && core->system != nullptr && core->system->selectPen;
    double ix = 0, iy = 0;
    owner->view->ClientToImage(x, y, &ix, &iy);
    const CStrokePoint point(ix, iy, pressure, released == 2 ? -1.0 : 0.0, NTick());
    // Closes only the strokes BrushDragStep draws. A right-button release passes −1, the eraser
    // value.
    if ((owner->tool->IsBrush() && owner->control->brushShape == BRUSH_SHAPE_FREEHAND) || selectPen)
        return owner->OnBrushClose(wnd, point);
    return 0;
}

}  // namespace neet
