// The document window's press, move and release road: the mouse, the two
// pen interfaces and the input thread, the pressure each carries, and the
// tool cursors.

#include "app/common/panel_calls.h"
#include "app/common/shell_windows.h"
#include "app/docwindow/doc_window.h"
#include "engine/base/system.h"
#include "engine/base/tablet.h"
#include "engine/base/tool_state.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/system_settings.h"
#include "engine/input/canvas.h"
#include "engine/input/control.h"
#include "engine/input/cursor.h"
#include "engine/input/event.h"
#include "engine/input/event_state.h"
#include "engine/input/event_thread.h"
#include "engine/input/manager.h"
#include "engine/view/floating/view_floating.h"
#include "engine/view/view.h"
#include "platform/win/window_point.h"

namespace {

// Carries pointer input from the mouse, the Wintab pen and the Tablet PC pen to the canvas. Input
// goes either directly, through handlers that return update flags, or, when the system's input
// queue is on and the stroke's brush was routed, pushed to the event thread. BrushRouted is
// settled when a stroke begins, in CanBeginBrushUpdate or OnWintab, and CanPushEventThread reads
// it for the rest of the stroke. With the queue on, pen handlers go through OnStylusThread, which
// turns pressure into press, move and release while tracking PenDown. After each event
// CheckRepaint and Updated(flags) follow, and the tool cursor maps to a window cursor through
// kToolCursors.
struct CursorRow {
    std::int32_t tool;
    vcl::TCursor cursor;
};

// The tool cursors and the program's cursor slots (loaded at start-up).
constexpr CursorRow kToolCursors[] = {
    {1, 5},
    {2, 52},
    {3, 57},
    {4, 53},
    {6, 15},
    {7, 16},
    {8, 29},
    {10, 6},
    {12, 8},
    {13, 9},
    {14, 10},
    {15, 12},
    {16, 13},
    {17, 14},
    {18, 11},
    {19, 17},
    {20, 18},
    {21, vcl::crNo},
    {22, 19},
    {23, 20},
    {26, 66},
    {27, 24},
    {28, 25},
    {29, 26},
    {30, 27},
    {31, 28},
    {32, 30},
    {33, 31},
    {34, 32},
    {35, 33},
    {36, vcl::crHourGlass},
    {37, 34},
    {38, 35},
    {39, 36},
    {40, 37},
    {41, 38},
    {42, 39},
    {43, 40},
    {44, 41},
    {45, 42},
    {46, 43},
    {47, 44},
    {48, 45},
    {49, 46},
    {50, 47},
    {51, 48},
    {52, 49},
    {53, 50},
    {54, 51},
    {55, 54},
    {56, 55},
    {57, vcl::crIBeam},
    {58, 56},
    {59, 58},
    {62, 29},
};

// True only when the system settings exist and their input queue is on; every thread route below
// checks it.
bool QueueOn() {
    const neet::CMangaSystem* sys = neet::AM()->System();
    return sys != nullptr && sys->inputQueue;
}

}  // namespace

// Linear search of kToolCursors; a tool cursor not in the table, such as 5 or 9, gives the default
// arrow.
vcl::TCursor ToolCursorToCursor(std::int32_t toolCursor) {
    for (const CursorRow& row : kToolCursors)
        if (row.tool == toolCursor) return row.cursor;
    return vcl::crDefault;
}

double StylusPressure(const neet::CMangaControl* control, double pressure) {
    if (control == nullptr || !control->penPressure) return 1.0;
    return control->Count() == 0 ? 0.0 : pressure;
}

void TMDIChild::UpdateCursor(std::int32_t toolCursor) {
    const vcl::TCursor cursor = ToolCursorToCursor(toolCursor);
    // SetCursor is called only on a change, as this runs on every move.
    if (Cursor() != cursor) SetCursor(cursor);
}

// Without the queue, or with no event, the mouse event is always used; with the queue, a hovering
// Wintab pen that is brushing refuses it.
bool TMDIChild::UseMouseEvent() {
    if (!QueueOn() || canvas_ == nullptr || canvas_->Event() == nullptr) return true;
    const neet::CMangaSystem* sys = neet::AM()->System();
    if (sys->WintabEnabled() && canvas_->Event()->HoveringWintab() && canvas_->Event()->Brushing()) return false;
    // The pointer pen's own road draws while it touches.
    IMainWindow* main = MainWindow();
    return !(sys->TabletPCEnabled() && main != nullptr && main->PenInContact());
}

// The pressure for a mouse event is the tablet's last pressure while a Wintab pen hovers (1.0 with
// no tablet), or the Tablet PC pointer's atomic pressure when that interface is on; a plain mouse
// gets 1.0.
double TMDIChild::MousePressure() {
    const neet::CMangaSystem* sys = neet::AM()->System();
    if (sys == nullptr || canvas_ == nullptr || canvas_->Event() == nullptr) return 1.0;
    if (sys->WintabEnabled() && canvas_->Event()->HoveringWintab())
        return neet::AM()->Tablet() != nullptr ? neet::AM()->Tablet()->pressure : 1.0;
    if (sys->TabletPCEnabled() && neet::AM()->Control() != nullptr)
        return neet::AM()->Control()->pointerPressure.load();
    return 1.0;
}

// While the event thread is still processing, BrushRouted is left as it was and true is returned,
// so a stroke in flight keeps its route; otherwise BrushRouted is recomputed from whether the
// brush can begin.
bool TMDIChild::CanBeginBrushUpdate() {
    if (QueueOn() && eventThread_ != nullptr && eventThread_->Processing()) return true;
    BrushRouted = canvas_ != nullptr && canvas_->Event() != nullptr && canvas_->Event()->Brush() != nullptr &&
                  canvas_->Event()->Brush()->CanBeginBrush();
    return BrushRouted;
}

// A press, move or release goes to the thread only when the queue is on, the stroke's brush was
// routed and the thread exists.
bool TMDIChild::CanPushEventThread() { return QueueOn() && BrushRouted && eventThread_ != nullptr; }

void TMDIChild::OnMouseDownAt(double x, double y, double pressure, int id, int touchType) {
    if (canvas_ == nullptr) return;
    // This runs before the busy check, so BrushRouted already reflects this press when
    // CanPushEventThread is asked below.
    CanBeginBrushUpdate();
    // A document changed as a whole takes no press.
    if (canvas_->Core() == nullptr || canvas_->Core()->busy) return;
    // Holding the A key while pressing ends a floating layer move.
    if (neet::IsKeydown('A'))
        if (IMainWindow* main = MainWindow()) main->EndFloatingLayerMove(main->AC());
    std::uint32_t flags = 0;
    const auto kind = static_cast<neet::QuokkaCanvas::TouchType>(touchType);
    // A queued press returns no flags, so Updated gets 0.
    if (CanPushEventThread())
        eventThread_->Push(neet::QuokkaEventThread::EventPress, x, y, pressure, id, kind);
    else
        flags = canvas_->OnTouchPress(x, y, pressure, id, kind);
    CheckRepaint();
    Updated(flags);
    UpdateCaption();
    if (canvas_ != nullptr && canvas_->Event() != nullptr) UpdateCursor(canvas_->Event()->Cursor());
    // The straight-line key drew a line from the last stroke to the press.
    if (canvas_ != nullptr && canvas_->Event() != nullptr && canvas_->Event()->keyMode == 10) {
        if (PanelCall(PanelCalls().FormDebugLog_Visible)) PanelCall(PanelCalls().FormDebugLog_PushString, L"Straight:");
        StrokeDebugLog(true);
    }
}

void TMDIChild::OnMouseMoveAt(double x, double y, double pressure, int id) {
    if (canvas_ == nullptr) return;
    if (canvas_->Event() != nullptr) UpdateCursor(canvas_->Event()->Cursor());
    // Taken before the move is handled, so the navigator's figure covers dispatch, repaint and
    // update.
    const std::uint64_t t0 = neet::NTick();
    std::uint32_t flags = 0;
    if (CanPushEventThread())
        eventThread_->Push(neet::QuokkaEventThread::EventMove, x, y, pressure, id, neet::QuokkaCanvas::TouchMouseLeft);
    else
        flags = canvas_->OnTouchMove(x, y, pressure, id);
    CheckRepaint();
    Updated(flags);
    if (ViewMoving()) PanelCall(PanelCalls().FormNavi_FpsCaption, static_cast<double>(neet::NTick() - t0));
    UpdateCaption();
    CheckCursorInside();
}

// A move that pans, turns or zooms the view, or moves a layer or a floating
// transform: the navigator shows how long it took.
bool TMDIChild::ViewMoving() {
    if (canvas_ == nullptr || canvas_->Event() == nullptr) return false;
    neet::CMangaEvent* ev = canvas_->Event();
    if (ev->Mouse() != nullptr && ev->Mouse()->MouseDown() && ev->Mouse()->HandMode() != 0) return true;
    if (ev->Tool() != nullptr && ev->Tool()->IsMove()) return true;
    if (canvas_->View() != nullptr && canvas_->View()->floating != nullptr &&
        canvas_->View()->floating->TransformMode())
        return true;
    return ev->keyMode == 6 || ev->keyMode == 7;
}

void TMDIChild::CheckCursorInside() {
    if (canvas_ == nullptr || canvas_->View() == nullptr || canvas_->Event() == nullptr) return;
    neet::CMangaView* view = canvas_->View();
    win::POINT at{};
    // If the cursor position cannot be read, the inside state is left as it was.
    if (!win::GetCursorPos(&at) || !win::ScreenToClient(Handle(), &at)) return;
    // The canvas less a 2-pixel rim.
    const bool inside = at.x >= 2 && at.y >= 2 && at.x < view->ClientWidth() - 2 && at.y < view->ClientHeight() - 2;
    // Acts only when the cursor crosses the rim: in an 800-pixel-wide view, x from 2 to 797 counts
    // as inside.
    if (inside == cursorInside_) return;
    const bool down = canvas_->Event()->Mouse() != nullptr && canvas_->Event()->Mouse()->MouseDown();
    neet::CTablet* tablet = neet::AM()->Tablet();
    // Crossing the rim while no button is down clears the open tablet's cue.
    if (tablet != nullptr && tablet->opened && !down) tablet->ClearCue();
    const neet::CMangaSystem* sys = neet::AM()->System();
    // The brush-size outline comes and goes with the cursor.
    if (sys != nullptr && sys->brushSizeShow && !down) view->UpdateView(Handle());
    view->SetCursorInside(inside);
    cursorInside_ = inside;
}

void TMDIChild::OnMouseUpAt(double x, double y, double pressure, int id) {
    if (canvas_ == nullptr) return;
    std::uint32_t flags = 0;
    if (CanPushEventThread())
        eventThread_->Push(neet::QuokkaEventThread::EventRelease, x, y, pressure, id,
                           neet::QuokkaCanvas::TouchMouseLeft);
    else
        flags = canvas_->OnTouchRelease(x, y, pressure, id);
    CheckRepaint();
    Updated(flags);
}

void TMDIChild::OnWintab(double x, double y, double pressure, double altitude) {
    if (canvas_ == nullptr || canvas_->Event() == nullptr || !initialised_) return;
    // The right button turns the pen into its other end.
    if (RightPressed) altitude = -1.0;
    // The route is decided on the first point with pressure while the pen is up and no thread
    // stroke is processing; later points of the stroke keep it.
    if (!PenDown && pressure > 0 && (!QueueOn() || eventThread_ == nullptr || !eventThread_->Processing()))
        BrushRouted = canvas_->Event()->Brush() != nullptr && canvas_->Event()->Brush()->CanBeginBrush();
    // Any point of a stroke whose brush was not routed is dropped here.
    if (!BrushRouted) return;
    if (QueueOn()) {
        IMainWindow* main = MainWindow();
        win::POINT at{};
        // With the main window's mouse-coordinates option, the tablet's position is replaced by
        // the cursor's client position.
        if (main != nullptr && main->MouseCoordinates() && win::GetCursorPos(&at) &&
            win::ScreenToClient(Handle(), &at)) {
            x = at.x;
            y = at.y;
        }
        OnStylusThread(x, y, pressure, 0.0, -1);
        return;
    }
    bool closed = false;
    // closed reports that the stroke ended, which triggers its log.
    const std::uint32_t flags = canvas_->Event()->OnWintabMove(Handle(), x, y, pressure, altitude, &closed);
    CheckRepaint();
    Updated(flags);
    if (closed) StrokeDebugLog(true);
}

void TMDIChild::OnTabletPC(double x, double y, double pressure, double altitude, int id) {
    if (canvas_ == nullptr || canvas_->Event() == nullptr || !initialised_) return;
    // With the queue on, Tablet PC points skip the routing check that Wintab points pass.
    if (QueueOn()) {
        OnStylusThread(x, y, pressure, 0.0, id);
        return;
    }
    bool closed = false;
    const std::uint32_t flags = canvas_->Event()->OnTabletPcMove(Handle(), x, y, pressure, altitude, &closed);
    CheckRepaint();
    Updated(flags);
    if (closed) StrokeDebugLog(true);
}

// Turns a pressure stream into press, move and release. Pressure 0.5 while up presses and sets
// PenDown, 0.5 again moves, 0 releases and clears it, and 0 while up is a hover move. The raw
// pressure picks the case; the value passed on is StylusPressure's.
void TMDIChild::OnStylusThread(double x, double y, double pressure, double, int id) {
    const double p = StylusPressure(neet::AM()->Control(), pressure);
    if (!PenDown) {
        if (pressure > 0) {
            OnMouseDownAt(x, y, p, id, neet::QuokkaCanvas::TouchMouseLeft);
            PenDown = true;
        } else {
            OnMouseMoveAt(x, y, p, id);
        }
    } else if (pressure == 0) {
        OnMouseUpAt(x, y, p, id);
        PenDown = false;
    } else {
        OnMouseMoveAt(x, y, p, id);
    }
}

void TMDIChild::DoAddText(int x, int y) {
    if (canvas_ == nullptr || canvas_->Event() == nullptr || canvas_->View() == nullptr) return;
    neet::CMangaEvent* ev = canvas_->Event();
    // A press made with space held adds no text.
    if (ev->Mouse() == nullptr || ev->Mouse()->spaceAtPress) return;
    if (ev->Tool() == nullptr || !ev->Tool()->IsText()) return;
    const int pressX = static_cast<int>(ev->Mouse()->downImageX);
    const int pressY = static_cast<int>(ev->Mouse()->downImageY);
    double ix = 0, iy = 0;
    canvas_->View()->ClientToImage(x, y, &ix, &iy);
    const int releaseX = static_cast<int>(ix), releaseY = static_cast<int>(iy);
    // Both the press point and the release point must accept text.
    if (!ev->CanAddText(pressX, pressY) || !ev->CanAddText(releaseX, releaseY)) return;
    neet::CMangaEngine* core = canvas_->Core();
    const neet::CMangaLayer* active = core != nullptr ? core->ActiveLayer() : nullptr;
    // The text goes in at the release point: as an object on a vector layer, otherwise as a new
    // text layer made by the layer panel.
    if (active != nullptr && active->IsVector())
        PanelCall(PanelCalls().FormObject_AddText, releaseX, releaseY);
    else
        PanelCall(PanelCalls().FormLayer_AddLayerText, releaseX, releaseY);
}
