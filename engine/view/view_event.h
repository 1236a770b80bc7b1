// The view events of one canvas view: the mouse state the view keeps and the
// navigation the rest of the program drives it with: sizing, centring and
// scrolling, zoom steps about the window centre or the mouse, fitting the
// canvas into the window, rotating and mirroring. Every operation that takes
// a window ends with the view's redraw, shown in that window, or pushed as
// dirty rectangles when the window is null.
#pragma once

#include <cstdint>

#include "engine/image/image_view.h"

namespace neet {

class CMangaView;

class CMangaViewEvent {
public:
    explicit CMangaViewEvent(CMangaView* owner) : view(owner) {}

    bool MouseDown() const { return mouseDown; }
    void SetMouseDown(bool v) { mouseDown = v; }
    int MouseX() const { return mouseX; }
    int MouseY() const { return mouseY; }
    void SetMousePos(int x, int y) {
        mouseX = x;
        mouseY = y;
    }

    // The window's new client size; nothing before the view has its image.
    void OnResize(int w, int h);
    // Document point (x, y) at the window centre.
    void OnCenter(win::HWND wnd, double x, double y);
    // Document point (px, py) under window point (cx, cy).
    void OnMove(win::HWND wnd, double px, double py, int cx, int cy);
    // The same, redrawn without vector layers (the navigator's drag).
    void OnMoveNA(win::HWND wnd, double px, double py, int cx, int cy);
    // One zoom step about the window centre, or keeping the document point
    // under window point (x, y) (the centre again with "ZoomCenter" on). The
    // kept point is clamped to the canvas.
    void OnZoomIn(win::HWND wnd);
    void OnZoomOut(win::HWND wnd);
    void OnZoomIn(win::HWND wnd, int x, int y);
    void OnZoomOut(win::HWND wnd, int x, int y);
    // A zoom, clamped to the steps' range, about the window centre.
    void OnZoom(win::HWND wnd, double zoom);
    // Fits the whole canvas, turned as the view is, into the window (right
    // of and below the rulers when they show) and centres it; the caller
    // redraws.
    void OnZoomAdjust();
    // The view rotation, wrapped once each way into [0, 2π); an interactive
    // step between two turned angles takes the fast redraw.
    void OnSetRot(win::HWND wnd, double angle, bool final);
    void OnAddRot(win::HWND wnd, double delta);
    void OnClearRotMirror(win::HWND wnd);
    // Mirrors the view left to right, or back.
    void OnReverse(win::HWND wnd);
    // The active selection's marching ants at the given phase, with the
    // mask's origin at document point (x, y), drawn on the view cache image
    // and shown; false when nothing was drawn (view_ants.cpp).
    bool OnAnts(win::HWND wnd, int phase, int x, int y, bool force);

    CMangaView* view;
    bool mouseDown = false;
    int32_t mouseX = 0, mouseY = 0;

private:
    void ClampToCanvas(double* x, double* y) const;
    void ZoomAtCenter(win::HWND wnd, int step, double zoom);
    void ZoomAt(win::HWND wnd, int step, int x, int y);
    // Old and new rotation both turned and the step not final: fast redraw.
    void RedrawRot(win::HWND wnd, double old, bool final);
};

}  // namespace neet
