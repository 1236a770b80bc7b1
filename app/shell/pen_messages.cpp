// The main window's message hook: pen samples from pointer messages and
// Wintab packets, touch contacts, the eraser end, Alt+Space to the canvas,
// key forwarding from the tool windows, and the debug log of input messages.

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/common/panel_calls.h"
#include "app/docwindow/doc_window.h"
#include "app/shell/main_form.h"
#include "engine/base/system.h"
#include "engine/input/canvas.h"
#include "engine/input/control.h"
#include "engine/input/event.h"
#include "engine/input/event_state.h"
#include "engine/input/event_thread.h"
#include "engine/input/manager.h"
#include "platform/win/code_page.h"
#include "platform/win/dib.h"
#include "platform/win/keyboard.h"
#include "platform/win/pointer.h"
#include "platform/win/system_metrics.h"
#include "platform/win/window_point.h"

namespace {

// An Alt release this soon after the window's last key is left alone: it
// ends a shortcut, not the Alt+Space pan.
constexpr std::uint64_t kAltGateMs = 401;

// The message kind the debug log printed last; a new kind gets an empty
// separator line first.
std::uint32_t& LastLogged() {
    // The static lasts for the whole program, so the separator logic sees the kind logged last
    // across every call of UpdateLastMsg.
    static std::uint32_t last = 0;
    return last;
}

// Every debug line goes to the debug log panel through PanelCall; an empty string gives the
// separator line.
void DebugLine(const std::wstring& text) { PanelCall(PanelCalls().FormDebugLog_PushString, text); }

// Gives the pointer type's name for the debug log; an unknown type gives an empty name, so the log
// shows "()".
const wchar_t* PointerTypeName(std::uint32_t type) {
    switch (type) {
    case win::PT_POINTER: return L"PT_POINTER";
    case win::PT_TOUCH: return L"PT_TOUCH";
    case win::PT_PEN: return L"PT_PEN";
    case win::PT_MOUSE: return L"PT_MOUSE";
    case 5: return L"PT_TOUCHPAD";
    default: return L"";
    }
}

// Only the three pointer messages reach this, so anything other than down or update is printed as
// the leave message.
const wchar_t* PointerMessageName(std::uint32_t message) {
    switch (message) {
    case win::WM_POINTERDOWN: return L"WM_POINTERDOWN";
    case win::WM_POINTERUPDATE: return L"WM_POINTERUPDATE";
    default: return L"WM_POINTERLEAVE";
    }
}

std::wstring Point(const win::POINT& p) { return L"(" + std::to_wstring(p.x) + L"," + std::to_wstring(p.y) + L")"; }

// Null when there is no window or its form is not a TMDIChild, so callers use the result only
// inside an if.
TMDIChild* AsChild(IDocumentWindow* w) { return w != nullptr ? dynamic_cast<TMDIChild*>(w->Form()) : nullptr; }

// Zero when there is no window or no form; AimsAt relies on its own msg.hwnd != 0 check so that a
// message with no window never matches this zero.
win::HWND HandleOf(IDocumentWindow* w) { return w != nullptr && w->Form() != nullptr ? w->Form()->Handle() : 0; }

// Gives the dispatcher of the window's canvas, or null when the window or canvas is missing; most
// handlers here do nothing on null.
neet::CMangaEvent* EventOf(IDocumentWindow* w) {
    neet::QuokkaCanvas* canvas = w != nullptr ? w->DocCanvas() : nullptr;
    return canvas != nullptr ? canvas->Event() : nullptr;
}

// Tool swaps and tablet resets check this and hold back while a stroke is being drawn.
bool StrokeInProgress(IDocumentWindow* w) {
    neet::CMangaEvent* event = EventOf(w);
    return event != nullptr && event->Brushing();
}

// The screen point in the window's client coordinates.
win::POINT ToClient(win::HWND wnd, win::POINT p) {
    // ScreenToClient rewrites p in place, but p is a by-value copy, so the caller's point is left
    // as it was.
    win::ScreenToClient(wnd, &p);
    return p;
}

// The window whose canvas a pointer message aims at: the document window
// only when the message is addressed to it (a pen over a tool window or the
// status bar belongs there).
bool AimsAt(const win::MSG& msg, IDocumentWindow* w) {
    return w != nullptr && msg.hwnd != 0 && msg.hwnd == HandleOf(w);
}

// The window shows the dispatcher's cursor after a key it was handed.
void TakeCursor(IDocumentWindow* w, neet::CMangaEvent* event) {
    // Only a TMDIChild form takes the cursor; other forms are skipped.
    if (TMDIChild* child = AsChild(w)) child->UpdateCursor(event->Cursor());
}

// Called after each touch press, move or release so the window repaints as needed and its caption
// is current.
void AfterTouch(IDocumentWindow* w) {
    if (TMDIChild* child = AsChild(w)) {
        child->CheckRepaint();
        child->UpdateCaption();
    }
}

}  // namespace

// Writes a separator when the logged kind changes, so a burst of one kind stays grouped; for
// example, several WM_POINTERUPDATE lines and then a WT_PACKET give one empty line before the
// WT_PACKET.
void UpdateLastMsg(std::uint32_t message) {
    if (LastLogged() != message) DebugLine(L"");
    LastLogged() = message;
}

// Runs for each application message. Setting handled applies only to the Alt+Space and Alt release
// cases, and the Tablet PC, Wintab and debug handlers below run for every message whether or not
// it was handled.
void TMainForm::AppMessage(win::MSG& msg, bool& handled) {
    IDocumentWindow* const w = AC();
    neet::CMangaEvent* const event = EventOf(w);
    // Both keys must be held at once, and only the Space or Alt press itself is handed to the
    // dispatcher.
    if (msg.message == win::WM_SYSKEYDOWN && neet::IsKeydown(win::VK_MENU) && neet::IsKeydown(win::VK_SPACE)) {
        if ((msg.wParam == win::VK_SPACE || msg.wParam == win::VK_MENU) && event != nullptr) {
            event->OnKeyDown(HandleOf(w), static_cast<std::uint16_t>(msg.wParam));
            TakeCursor(w, event);
            handled = true;
        }
    } else if (msg.message == win::WM_SYSKEYUP && msg.wParam == win::VK_MENU && event != nullptr) {
        // Without a ChildKeyTime hook the last time counts as zero, so the release passes the
        // gate. Example: last key at tick 10000 and release at 10300 gives 300, which is left
        // alone; a release at 10500 gives 500, which goes to the dispatcher.
        const std::uint64_t last = ChildKeyTime ? ChildKeyTime(w) : 0;
        if (neet::NTick() - last >= kAltGateMs) {
            event->OnKeyUp(HandleOf(w), win::VK_MENU);
            TakeCursor(w, event);
            handled = true;
        }
    }
    // Each of these returns early for messages it does not deal with.
    ProcessTabletPCMessage(w, msg);
    ProcessWintabMessage(w, msg);
    ProcessDebugMessage(msg);
}

// Turns WM_POINTER messages into pen samples and touch contacts for the active window's canvas,
// and keeps the control's pointer pressure up to date.
void TMainForm::ProcessTabletPCMessage(IDocumentWindow* w, const win::MSG& msg) {
    const std::uint32_t m = msg.message;
    if (m != win::WM_POINTERDOWN && m != win::WM_POINTERUPDATE && m != win::WM_POINTERLEAVE) return;
    bool enabled = SystemSettings.TabletPCEnabled() && PointerInput.Enabled();
    neet::CMangaEvent* const event = EventOf(w);
    // While a Wintab pen hovers, the pointer path is switched off for this message and the
    // cancellation is counted in the log, so the two tablet inputs do not both feed the canvas.
    if (event != nullptr && event->HoveringWintab()) {
        DebugLine(L"WM_POINTER Canceled (" + std::to_wstring(CancelledPointers++) + L")");
        enabled = false;
    }
    // Before startup completes, or with pointer input off, nothing is delivered and nothing is
    // logged.
    if (!StartupDone() || !enabled) return;
    // A message for another window (a tool window under the pen) reaches no canvas.
    IDocumentWindow* const target = AimsAt(msg, w) ? w : nullptr;
    const win::HWND wnd = HandleOf(target);
    neet::CMangaControl* const control = neet::AM()->Control();
    const std::uint32_t id = neet::GET_POINTERID_WPARAM(msg.wParam);
    std::uint32_t type = win::PT_POINTER;
    // If the lookup fails, the type stays PT_POINTER, which neither the pen branch nor the touch
    // branch takes, so only the log line is written.
    if (!PointerInput.GetPointerType(id, &type)) type = win::PT_POINTER;
    std::wstring detail = L"(0,0) - (0,0) - 0/1024 - [id:-1]";

    if (m == win::WM_POINTERDOWN || m == win::WM_POINTERUPDATE) {
        if (type == win::PT_PEN) {
            win::POINTER_PEN_INFO info;
            if (PointerInput.GetPointerPenInfo(id, &info)) {
                // Raw pressure is on a 0 to 1024 scale; for example, 512 gives 0.5, and anything
                // above 1024 clamps to 1.
                const double pressure = std::clamp(info.pressure / 1024.0, 0.0, 1.0);
                // The control's pressure is updated even when the message aims at another window,
                // so it always holds the latest reading.
                control->pointerPressureValid = true;
                control->pointerPressure = pressure;
                // A pressure of zero means the pen is hovering, so it does not count as down.
                PointerPenDown = pressure > 0;
                if (target != nullptr && ChildTabletPC) {
                    const win::POINT p = ToClient(wnd, info.pointerInfo.ptPixelLocationRaw);
                    // The sample is in the target window's client pixels, taken from the raw pixel
                    // location.
                    ChildTabletPC(target, p.x, p.y, pressure, 1.0, static_cast<int>(info.pointerInfo.pointerId));
                }
                detail = Point(info.pointerInfo.ptPixelLocationRaw) + L" - " +
                         Point(info.pointerInfo.ptHimetricLocationRaw) + L" - " + std::to_wstring(info.pressure) +
                         L"/1024 - [id:" + std::to_wstring(info.pointerInfo.pointerId) + L"]";
            }
        } else if (type == win::PT_TOUCH) {
            win::POINTER_TOUCH_INFO info;
            if (PointerInput.GetPointerTouchInfo(id, &info)) {
                // The contact id ties together the press, moves and release of one finger on the
                // canvas.
                const int touchId = static_cast<int>(info.pointerInfo.pointerId);
                if (target != nullptr && target->DocCanvas() != nullptr) {
                    const win::POINT p = ToClient(wnd, info.pointerInfo.ptPixelLocationRaw);
                    neet::QuokkaCanvas* canvas = target->DocCanvas();
                    if (m == win::WM_POINTERDOWN)
                        canvas->OnTouchPress(p.x, p.y, 1.0, touchId, neet::QuokkaCanvas::TouchFinger);
                    else
                        canvas->OnTouchMove(p.x, p.y, 1.0, touchId);
                    AfterTouch(target);
                }
                detail = Point(info.pointerInfo.ptPixelLocationRaw) + L" - " +
                         Point(info.pointerInfo.ptHimetricLocationRaw) + L" - 0/1024 - [id:" +
                         std::to_wstring(touchId) + L"]";
            }
        }
        if (AppMessageDebug) {
            UpdateLastMsg(m);
            DebugLine(std::wstring(PointerMessageName(m)) + L" (" + PointerTypeName(type) + L"): " + detail);
        }
        // Down and update messages stop here; the leave handling below is only for
        // WM_POINTERLEAVE.
        return;
    }

    // WM_POINTERLEAVE
    if (type == win::PT_PEN) {
        win::POINTER_PEN_INFO info;
        // A pen leaving only closes: the window hears it wherever the pen was.
        if (w != nullptr && ChildTabletPC && PointerInput.GetPointerPenInfo(id, &info)) {
            // Converted against w's own window rather than the aimed target, since a leave reaches
            // the window wherever the pen was.
            const win::POINT p = ToClient(HandleOf(w), info.pointerInfo.ptPixelLocationRaw);
            // Zero pressure and id -1 tell the window the pen is off.
            ChildTabletPC(w, p.x, p.y, 0.0, 1.0, -1);
        }
        // The pressure goes back to 1.0 and the pen counts as up, whether or not the window could
        // be told.
        control->pointerPressure = 1.0;
        PointerPenDown = false;
    } else if (type == win::PT_TOUCH) {
        win::POINTER_TOUCH_INFO info;
        // A lifted finger is released wherever it went, so the canvas never
        // keeps a contact that no message will end.
        if (w != nullptr && w->DocCanvas() != nullptr && PointerInput.GetPointerTouchInfo(id, &info)) {
            const win::POINT p = ToClient(HandleOf(w), info.pointerInfo.ptPixelLocationRaw);
            w->DocCanvas()->OnTouchRelease(p.x, p.y, 1.0, static_cast<int>(info.pointerInfo.pointerId));
            AfterTouch(w);
            PanelCall(PanelCalls().FormNavi_UpdateView);
        }
    }
    // With Wintab enabled, the pointer pressure is marked invalid once the pen has left.
    if (SystemSettings.WintabEnabled()) control->pointerPressureValid = false;
    if (AppMessageDebug) {
        UpdateLastMsg(m);
        DebugLine(std::wstring(L"WM_POINTERLEAVE (") + PointerTypeName(type) + L")");
    }
}

// Subtracts the window rectangle's origin plus the frame and caption sizes from the tablet's
// screen position. Example: tablet x 500, window left 100 and frame 4 give x 396. A failed
// GetWindowRect counts as a zero rectangle, so only the metrics are subtracted.
void TMainForm::GetWintabCoord(win::HWND wnd, double* x, double* y, double* pressure, double* altitude) {
    win::RECT r;
    if (!win::GetWindowRect(wnd, &r)) r = win::RECT{};
    *x = Tablet.x - r.left - win::GetSystemMetrics(win::SM_CXFRAME);
    *y = Tablet.y - r.top - win::GetSystemMetrics(win::SM_CYCAPTION) - win::GetSystemMetrics(win::SM_CYFRAME);
    *pressure = Tablet.pressure;
    *altitude = Tablet.altitude;
}

// Feeds Wintab packets to the active window, shows a tablet readout in the status bar when no
// document is open, and swaps the eraser in or out by the pen's altitude.
void TMainForm::ProcessWintabMessage(IDocumentWindow* w, const win::MSG& msg) {
    if (!Tablet.opened || !SystemSettings.WintabEnabled()) return;
    // Messages that OnMessage does not take skip everything below.
    if (!Tablet.OnMessage(msg.message, msg.wParam, msg.lParam)) return;
    if (w != nullptr) {
        double x, y, pressure, altitude;
        GetWintabCoord(HandleOf(w), &x, &y, &pressure, &altitude);
        int width = 0, height = 0;
        win::GetClientSize(HandleOf(w), &width, &height);
        // The bounds are half-open: x equal to width counts as outside.
        const bool inside = x >= 0 && y >= 0 && x < width && y < height;
        // A stroke starts only inside the client area; once started, its
        // samples go on wherever the pen goes until it lifts.
        const bool deliver = pressure <= 0 || wintabStroke_ || inside;
        // A zero-pressure sample ends the stroke and is still delivered, so the window sees the
        // lift. Example: a press outside with no stroke running is dropped; pressing inside
        // delivers and starts the stroke; moving outside keeps delivering until the pressure drops
        // to zero.
        if (pressure <= 0)
            wintabStroke_ = false;
        else if (deliver)
            wintabStroke_ = true;
        if (deliver && ChildWintab) ChildWintab(w, x, y, pressure, altitude);
    }
    if (!Tablet.opened) return;
    // The status readout is shown only when there is no document window.
    if (w == nullptr) {
        std::wstring text;
        if (Tablet.inContext) {
            wchar_t numbers[160];
            std::swprintf(numbers, 160, L"   x %.2f   y %.2f   alt %.3f", Tablet.x, Tablet.y, Tablet.altitude);
            text = Str(24) + L" : " + L" p " + std::to_wstring(Tablet.rawPressure) + L"/" +
                   std::to_wstring(Tablet.pressureMax) + numbers;
        } else {
            text = Str(25);
        }
        // The panel is set only when its text differs, so identical packets leave it alone.
        if (StatusBar->Panels(1)->Text() != text) StatusBar->Panels(1)->SetText(text);
    }
    // The pen's eraser end: the eraser while it is turned, the user's own
    // tool again once the tip is back.
    neet::CMangaTool* const tool = neet::MangaTool();
    // EraserByTail means the current tool is the swapped-in eraser, and TailSavedTool holds the
    // tool to put back.
    if (EraserByTail) {
        // A non-negative altitude means the tip side is down; the restore waits while a stroke is
        // in progress.
        if (Tablet.altitude >= 0 && !StrokeInProgress(w)) {
            tool->Copy(&TailSavedTool);
            PanelCall(PanelCalls().FormToolbar_SetActiveTool, tool->kind, false);
            PanelCall(PanelCalls().FormBrush_UpdateView);
            EraserByTail = false;
        }
    } else {
        neet::CMangaEvent* const event = EventOf(w);
        const bool buttonDown = event != nullptr && event->Mouse() != nullptr && event->Mouse()->MouseDown();
        // The swap happens only with TailMode 1, no mouse button held and a negative altitude.
        // TailSavedTool is filled before SetBrushEraser changes the tool.
        if (!buttonDown && MainConfig.TailMode == 1 && Tablet.altitude < 0) {
            TailSavedTool.Copy(tool);
            tool->SetBrushEraser();
            PanelCall(PanelCalls().FormToolbar_SetActiveTool, tool->kind, true);
            PanelCall(PanelCalls().FormBrush_UpdateView);
            EraserByTail = true;
        }
    }
}

// Logs Wintab packets and proximity events, plus left and right button messages, when debug
// logging is on; any other message returns without changing the separator state.
void TMainForm::ProcessDebugMessage(const win::MSG& msg) {
    if (!AppMessageDebug || !StartupDone()) return;
    std::wstring line;
    switch (msg.message) {
    case win::WT_PACKET: line = L"WT_PACKET"; break;
    case win::WT_PROXIMITY:
        // A nonzero low word of lParam marks entering proximity, and zero marks leaving.
        line = (msg.lParam & 0xFFFF) != 0 ? L"WT_PROXIMITY (Enter)" : L"WT_PROXIMITY (Leave)";
        break;
    case win::WM_LBUTTONDOWN: line = L"WM_LBUTTONDOWN"; break;
    case win::WM_LBUTTONUP: line = L"WM_LBUTTONUP"; break;
    case win::WM_RBUTTONDOWN: line = L"WM_RBUTTONDOWN"; break;
    case win::WM_RBUTTONUP: line = L"WM_RBUTTONUP"; break;
    default: return;
    }
    UpdateLastMsg(msg.message);
    DebugLine(line);
}

// ResetTablet does nothing while a stroke is in progress; the dispatcher's states are cleared
// either way.
void TMainForm::AppRestore(vcl::TObject*) {
    ResetTablet();
    if (neet::CMangaEvent* event = EventOf(AC())) event->InitStates(true);
}

// Ends any floating layer move and clears the dispatcher's states, so nothing held before the
// switch carries over.
void TMainForm::AppDeactivate(vcl::TObject*) {
    IDocumentWindow* const w = AC();
    if (w == nullptr) return;
    EndFloatingLayerMove(w);
    if (neet::CMangaEvent* event = EventOf(w)) event->InitStates(true);
}

// Returns false and leaves the tablet alone while a stroke runs; otherwise it resets the tablet
// with the configured mode and quality under a wait cursor.
bool TMainForm::ResetTablet() {
    if (StrokeInProgress(AC())) return false;
    const win::HCURSOR previous = neet::BeginWaitCursor();
    Tablet.Reset(Handle(), MainConfig.TabletMode, MainConfig.TabletHQ);
    neet::EndWaitCursor(previous);
    return true;
}

namespace {

// Hands a key from a tool window to the active canvas's dispatcher, passes the returned flags to
// FormUpdate, and refreshes the cursor, caption and navigator.
void ForwardKey(TMainForm* form, std::uint16_t key, bool down) {
    IDocumentWindow* const w = form->AC();
    neet::CMangaEvent* const event = EventOf(w);
    TPanelCalls& p = PanelCalls();
    // The layer preview pop-up keeps the keys while it shows.
    if (event == nullptr || PanelCall(p.FormLayer_LayerPreviewShowing)) return;
    const std::uint32_t flags = down ? event->OnKeyDown(HandleOf(w), key) : event->OnKeyUp(HandleOf(w), key);
    form->FormUpdate(static_cast<std::int32_t>(flags));
    TakeCursor(w, event);
    if (TMDIChild* child = AsChild(w)) child->UpdateCaption();
    PanelCall(p.FormNavi_UpdateCursor);
    // The navigator controls and the undo list are refreshed only on key up.
    if (!down) {
        PanelCall(p.FormNavi_UpdateControl);
        PanelCall(p.FormUndo_UpdateControl);
    }
}

}  // namespace

void TMainForm::OnWheneverKeydown(std::uint16_t key) { ForwardKey(this, key, true); }
void TMainForm::OnWheneverKeyup(std::uint16_t key) { ForwardKey(this, key, false); }

void TMainForm::DisableFlick(win::HWND wnd) {
    constexpr std::uintptr_t kNoPenGestures = 0x10019;  // press-and-hold, tap and barrel feedback, flicks
    const wchar_t* const name = L"MicrosoftTabletPenServiceProperty";
    // The name is registered as a global atom while SetPropW stores the value, and the atom is
    // released afterwards.
    const win::ATOM atom = win::GlobalAddAtomW(name);
    win::SetPropW(wnd, name, kNoPenGestures);
    win::GlobalDeleteAtom(atom);
}

// False when there is no window, no ChildEventThread hook or no thread.
bool TMainForm::EventThreadProcessing() {
    IDocumentWindow* const w = AC();
    neet::QuokkaEventThread* thread = w != nullptr && ChildEventThread ? ChildEventThread(w) : nullptr;
    return thread != nullptr && thread->Processing();
}
