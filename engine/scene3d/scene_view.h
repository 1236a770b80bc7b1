// The interactive 3D view: one scene shown in a window, with mouse, wheel
// and key input turned into moves of the camera and of the active object.
//
// The view draws through the renderer into a picture of its own, fitted to
// the window with the proportions of `pictureSize` and centred on a
// checkerboard, and shows it when it is given a window; with a null window
// it only draws, which is how tests and off-screen owners use it. The owner
// (the 3D editor window) forwards its events, chooses the drag mode and the
// camera mode, and reads and clears `changed`.
//
// Modifier keys are read at the moment of each event from `keyDown`
// (IsKeydown unless the owner sets another source): a drag with Alt, or
// with Space or in camera mode, works the camera; with Ctrl as well it
// zooms; otherwise the drag mode decides.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/base/mouse_button.h"
#include "engine/base/rect.h"
#include "engine/image/image_view.h"
#include "engine/scene3d/scene_renderer.h"

namespace neet {

class CScene3DView {
public:
    // What a mouse move did.
    enum : int {
        kMoveNone = 0,
        kMoveAngle = 1,    // a rotation track set an angle
        kMoveObject = 2,   // the active object moved
        kMoveRefused = 3,  // the object may not move or turn that way
    };
    // What a plain drag does.
    enum : int { kDragSelect = 0, kDragMove = 1, kDragRotate = 2 };

    CScene3D* scene;                 // not owned
    CImage32* background = nullptr;  // drawn under the scene; not owned
    NRECT pictureSize{0, 0, 640, 480};
    bool changed = false;  // the mouse or wheel moved the camera or an object
    bool dragging = false;
    int lastX = 0, lastY = 0;
    TButtonType button = BUTTON_LEFT;
    bool cameraMode = false;  // a plain drag works the camera
    bool trackX = false, trackY = false, trackZ = false;
    int dragMode = kDragSelect;
    std::function<bool(uint16_t)> keyDown;

    explicit CScene3DView(CScene3D* s);
    CScene3DView(const CScene3DView&) = delete;
    CScene3DView& operator=(const CScene3DView&) = delete;
    ~CScene3DView();

    CImageViewWin32* ViewImage() const { return view_.get(); }
    CImage32* Picture() const { return picture_.get(); }
    CImage32* ShadowImage() const { return shadow_.get(); }

    // (0, 0, w′, h′): the picture size fitted into w × h.
    NRECT ImgRect(int w, int h) const;
    void OnResize(win::HWND wnd, int w, int h);
    // Draws, and shows the result in wnd unless it is null. Nothing without
    // an active object.
    void UpdateView(win::HWND wnd);
    void Display(win::HWND wnd);

    // Press, drag and release in window pixels; the press and the drag
    // return one of the kMove codes.
    int OnMouseDown(win::HWND wnd, int x, int y, TButtonType b);
    int OnMouseMove(win::HWND wnd, int x, int y);
    void OnMouseUp(win::HWND wnd, int x, int y, TButtonType b);
    void OnDoubleClick(win::HWND) {}
    // Page Up / Down and the plus and minus keys move the camera; in rotate
    // mode the arrow keys turn the active object to the next multiple of 15°.
    void OnKeyDown(win::HWND wnd, uint16_t key);
    void OnWheelDown(win::HWND wnd);  // nearer
    void OnWheelUp(win::HWND wnd);    // farther

    // The object under a window pixel, as the scene picks it.
    int ObjectIndex(int x, int y);
    NRECT RotateTrackX() const;  // turns ry
    NRECT RotateTrackY() const;  // turns rx
    NRECT RotateTrackZ() const;  // turns rz

    bool NoKeyDown() const;
    bool CameraKeyDown() const;
    bool ZoomKeyDown() const;
    bool CanRotateX(const CObject3D* o) const;
    bool CanRotateY(const CObject3D* o) const;
    bool CanRotateZ(const CObject3D* o) const;

    // Camera steps by the distance's magnitude: the wheel and key step (the
    // drag zoom takes half of it), the aim's pan per pixel and the object's
    // move per pixel.
    static double correctAimDist(double distance);
    static double correctAimMove(double distance);
    static double correctObjectMove(double distance);

private:
    CObject3D* Active() const;
    bool Held(uint16_t vk) const;
    void DrawTracks(const CObject3D* o);
    int PictureLeft() const;
    int PictureTop() const;

    std::unique_ptr<CImageViewWin32> view_;
    std::unique_ptr<CImage32> picture_;
    std::unique_ptr<CImage32> shadow_;
};

}  // namespace neet
