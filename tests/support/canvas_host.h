// A document window's direct input path, for tests and benchmarks: a paint
// window showing a canvas, a pen tablet read through the application's
// message handler, and the two roads a pen stroke takes. A pen sample goes
// through the window system (win::testing::Pen); the tablet reader decodes
// its packet and the dispatcher gets the client point on the raw road; then
// the host feeds the mouse road as the mouse events made from the pen would
// come (a press at touch-down, moves, a release at lift) with the mouse
// pressure of the document window, and repaints the window.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/base/tablet.h"
#include "engine/document/core.h"
#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/image/image_view.h"
#include "engine/input/canvas.h"
#include "engine/input/control.h"
#include "engine/input/event.h"
#include "engine/input/manager.h"
#include "engine/view/view.h"
#include "platform/vcl/forms.h"
#include "platform/win/dib.h"
#include "platform/win/system_metrics.h"
#include "platform/win/testing.h"
#include "platform/win/wintab.h"

namespace kvtest {

class CanvasHost {
public:
    // A document of docW × docH 32-bit pixels in a viewW × viewH window.
    CanvasHost(int docW, int docH, int viewW, int viewH) {
        wnd = win::CreatePaintWindow(viewW, viewH);
        win::ShowWindow(wnd, win::SW_SHOW);
        canvas = std::make_unique<neet::QuokkaCanvas>();
        canvas->Initialize(docW, docH, 72);
        canvas->OnResize(viewW, viewH);
        event()->canvasWindow = wnd;
        event()->tablet = &tablet;
        win::ForceTabletDevice(true);
        win::SetTabletAxes(8191, 900);
        tabletOpen = tablet.Initialize(wnd, 0, true);
        vcl::Application().OnMessage = [this](win::MSG& m, bool&) {
            if (tablet.OnMessage(m.message, m.wParam, m.lParam) && m.message == win::WT_PACKET) packetRead = true;
        };
    }
    ~CanvasHost() {
        win::testing::PenLeave();
        vcl::Application().OnMessage = nullptr;
        event()->tablet = neet::AM()->Tablet();
        canvas.reset();
        win::ForceTabletDevice(false);
        win::DestroyWindow(wnd);
    }
    CanvasHost(const CanvasHost&) = delete;
    CanvasHost& operator=(const CanvasHost&) = delete;

    neet::CMangaEvent* event() const { return canvas->Event(); }
    neet::CMangaEngine* core() const { return canvas->Core(); }
    neet::CMangaView* view() const { return canvas->View(); }

    // The pressure a mouse event carries: the pen's while it hovers in
    // Wintab range, else the pointer pressure, else full.
    double MousePressure() const {
        const neet::CMangaSystem* s = neet::AM()->System();
        if (s->WintabEnabled() && event()->HoveringWintab()) return tablet.pressure;
        if (s->TabletPCEnabled()) return event()->control->pointerPressure.load();
        return 1.0;
    }

    // One pen sample at a client point: the raw road, then the mouse road.
    // The update words of both are ORed into lastWord.
    void Pen(double x, double y, double pressure, bool eraser = false, bool rightButton = false) {
        packetRead = false;
        win::testing::Pen(wnd, x, y, pressure, eraser);
        lastWord = 0;
        if (packetRead) {
            win::POINT origin{0, 0};
            win::ClientToScreen(wnd, &origin);
            bool closed = false;
            neet::CMangaCoreLock lock(core());
            lastWord |= event()->OnWintabMove(wnd, tablet.x - origin.x, tablet.y - origin.y, tablet.pressure,
                                              tablet.altitude, &closed);
            strokeClosed = strokeClosed || closed;
        }
        const auto kind = rightButton ? neet::QuokkaCanvas::TouchMouseRight : neet::QuokkaCanvas::TouchMouseLeft;
        if (pressure > 0 && !down) {
            down = true;
            lastWord |= canvas->OnTouchPress(x, y, MousePressure(), -1, kind);
        } else if (pressure > 0) {
            lastWord |= canvas->OnTouchMove(x, y, MousePressure(), -1);
        } else if (down) {
            down = false;
            lastWord |= canvas->OnTouchRelease(x, y, MousePressure(), -1);
        }
        Repaint();
    }

    // The mouse alone (no pen near): press, move and release with a button.
    void MouseDown(double x, double y, bool right = false) {
        canvas->OnTouchPress(x, y, 1.0, -1,
                             right ? neet::QuokkaCanvas::TouchMouseRight : neet::QuokkaCanvas::TouchMouseLeft);
        Repaint();
    }
    void MouseMove(double x, double y) {
        canvas->OnTouchMove(x, y, 1.0, -1);
        Repaint();
    }
    void MouseUp(double x, double y) {
        canvas->OnTouchRelease(x, y, 1.0, -1);
        Repaint();
    }
    // A finger touching the canvas (contact id 0).
    void Finger(double x, double y) { canvas->OnTouchPress(x, y, 1.0, 0, neet::QuokkaCanvas::TouchFinger); }
    void FingerUp(double x, double y) { canvas->OnTouchRelease(x, y, 1.0, 0); }

    void Repaint() { canvas->Win32Repaint(wnd); }

    win::HWND wnd = 0;
    neet::CTablet tablet;
    bool tabletOpen = false;
    bool packetRead = false;
    bool down = false;
    bool strokeClosed = false;
    uint32_t lastWord = 0;
    std::unique_ptr<neet::QuokkaCanvas> canvas;
};

}  // namespace kvtest
