// One canvas of a document window: a view and an input dispatcher on one
// document slot of the manager. Contacts (the mouse with id −1, fingers
// with their pointer ids) become dispatcher presses, moves and releases
// while one is down, and a two-finger pan, zoom and rotation of the view
// while two are: redrawn live at most every 30 ms, applied when a finger
// lifts. The canvas also forwards keys, the double click, the wheel, undo
// and redo, and shows the view's dirty rectangles and the overlay line and
// ellipse commands in its window.
//
// Threads: the pointer entry points hold the document's lock, then the
// canvas's own, for the whole call, so the UI thread and a window's input
// thread never drive one canvas at once. Win32Repaint, Win32DrawViewCommand
// and the marching ants run on the UI thread; the repaint takes the dirty
// list and empties it in one step and copies under the view image lock, so
// it never waits for a stroke. Lock order: document, canvas, view image,
// dirty list.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/base/rect.h"
#include "engine/document/layer.h"
#include "engine/image/image.h"
#include "engine/image/image_view.h"
#include "platform/win/handles.h"

namespace neet {

class CMangaControl;
class CMangaEngine;
class CMangaEvent;
class CMangaUndo;
class CMangaView;
class CTablet;
class QuokkaData;

// Draws src into dst turned by angle about the pivot (cx, cy) of src, scaled
// by scale and mirrored when asked, with the pivot landing on (x, y); the
// texture mapper's result.
bool TexmapAt(CImageViewWin32* dst, CImage32* src, double x, double y, double angle, double scale, bool mirror,
              double cx, double cy);

// Renders the whole document into image fitted into w × h; *zoom receives
// the zoom used. False when nothing could be rendered.
bool GetViewCache(CMangaView* view, CImage32* image, int w, int h, double* zoom);

class QuokkaCanvas {
public:
    enum TouchType : int32_t {
        TouchFinger = 0,
        TouchBlocking = 1,  // while one is down every further press is ignored
        TouchOther = 2,
        TouchMouseLeft = 3,
        TouchMouseMiddle = 4,
        TouchMouseRight = 5,
    };
    struct TouchEvent {
        double x = 0, y = 0, pressure = 0;
        double startX = 0, startY = 0, startPressure = 0;
        uint64_t tick = 0;
        int32_t id = -1;
        TouchType kind = TouchFinger;
    };
    using EventFactory =
        std::function<std::unique_ptr<CMangaEvent>(CMangaView*, CMangaUndo*, CMangaControl*, CTablet*)>;

    static constexpr uint64_t kGestureRedrawMs = 30;
    static constexpr double kAdjustRotDeg = 5.0;

    // On a new slot of the manager (its document empty until Initialize).
    QuokkaCanvas();
    // Another view of the document in data's slot.
    explicit QuokkaCanvas(QuokkaData* data);
    // For tests: the dispatcher comes from factory; data null takes a new slot.
    QuokkaCanvas(QuokkaData* data, EventFactory factory);
    ~QuokkaCanvas();
    QuokkaCanvas(const QuokkaCanvas&) = delete;
    QuokkaCanvas& operator=(const QuokkaCanvas&) = delete;

    void InitViewEvent();
    void Initialize(int width, int height, TLayerType kind, int dpi);
    void Initialize(int width, int height, int dpi) { Initialize(width, height, LayerType32Bpp, dpi); }
    void SetCore(CMangaEngine* core);
    void OnResize(int width, int height);

    QuokkaData* Data() const { return data; }
    CMangaEngine* Core() const;
    CMangaView* View() const { return view.get(); }
    CMangaEvent* Event() const { return event.get(); }
    int Serial() const { return serial; }

    // --- pointer entry points: the dispatcher's update word, or 0 ---
    uint32_t OnTouchPress(double x, double y, double pressure, int id, TouchType kind);
    uint32_t OnTouchMove(double x, double y, double pressure, int id);
    uint32_t OnTouchRelease(double x, double y, double pressure, int id);

    // --- forwarding ---
    uint32_t OnKeyDown(uint16_t key);
    uint32_t OnKeyUp(uint16_t key);
    uint32_t OnDoubleClick();
    void OnMouseWheel(int delta);
    void OnMouseWheel(double x, double y, int delta);
    uint32_t OnUndo();
    uint32_t OnRedo();
    uint32_t OnUndo(int* out);
    uint32_t OnRedo(int* out);
    bool CanUndo() const;
    bool CanRedo() const;

    // --- repaint ---
    void OnUpdateView();
    void OnUpdateViewDirty();
    void OnDisplay();
    bool NeedRepaint(NRECT* out);
    bool NeedRepaint(NRECT* out, bool clear);
    // Copies the union of the first view image's dirty rectangles to the
    // window and returns it; with nothing dirty the whole view image, and an
    // empty rectangle comes back. The list is taken and emptied in one step.
    NRECT Win32Repaint(win::HWND wnd);
    // Every entry's rectangle of its view image; *count receives the entries.
    NRECT Win32Repaint2(win::HWND wnd, unsigned long long* count);
    // Draws the pending overlay lines and ellipse outlines on the window, one
    // pixel wide in their colours; saves a copy of the lists and empties
    // them. The number of lines and ellipses drawn.
    std::size_t Win32DrawViewCommand(win::HWND wnd);
    // The marching ants of the selection at its moved place, one dash step
    // further each call; false while a stroke is drawn or when nothing shows.
    bool OnAnts();

    // --- queries ---
    int GetTouchCount() const { return static_cast<int>(touches.size()); }
    bool SingleTouching() const { return touches.size() == 1; }
    bool MultiTouching() const { return touches.size() > 1; }
    bool Fingering() const { return TouchExists(TouchFinger); }
    static bool IsMouse(TouchType kind) { return kind >= TouchMouseLeft && kind <= TouchMouseRight; }
    const TouchEvent* FindTouch(int id) const;
    bool TouchExists(int id) const { return FindTouch(id) != nullptr; }
    bool TouchExists(TouchType kind) const;
    int LastTouchId() const { return touches.empty() ? -1 : touches.back().id; }
    uint64_t TouchDif(int id) const;
    TouchEvent GetTouch(int index) const { return touches[static_cast<std::size_t>(index)]; }
    int32_t GetButtonType(int id) const;
    int MouseDownCount() const { return mouseDownCount; }
    int BrushCancelCount() const { return brushCancelCount; }
    int IgnoreMouseCount() const { return ignoreMouseCount; }
    void GetPinchCenterFirst(double* x, double* y) const;
    void GetPinchCenterCurrent(double* x, double* y) const;
    CImage32* GetViewCache() { return &viewCache; }
    CImage32* GetViewCache(int width, int height);
    double GetViewCacheZoom() const { return pinchZoom; }
    double GetViewCacheRot() const { return pinchRot; }
    void GetViewCacheMatrix3(double* scale, double* rot, double* x, double* y) const;
    static double AdjustRotDeg() { return kAdjustRotDeg; }
    void InitMtPos();
    void TouchRemove(int id);
    bool Pinching() const { return pinching; }
    double PinchOffsetX() const { return pinchOffsetX; }
    double PinchOffsetY() const { return pinchOffsetY; }
    double PinchCenterX() const { return pinchCenterX; }
    double PinchCenterY() const { return pinchCenterY; }
    int WheelAccumulator() const { return wheel; }
    uint64_t LastGestureRedraw() const { return lastRedraw; }

private:
    void Construct(QuokkaData* d, EventFactory factory);
    TouchEvent* Find(int id);
    void PinchUpdate();
    void GestureRedrawView();
    void GestureRedrawMipmap();
    uint32_t UndoRedo(int redo, int* out);

    QuokkaData* data = nullptr;
    std::unique_ptr<CMangaEvent> event;
    std::unique_ptr<CMangaView> view;
    int32_t serial = 0;
    std::vector<TouchEvent> touches;
    bool pinching = false;
    uint64_t lastRedraw = 0;
    int32_t mouseDownCount = 0;
    int32_t brushCancelCount = 0;
    int32_t ignoreMouseCount = 0;
    int32_t wheel = 0;
    CImage32 viewCache;
    uint64_t viewCacheEditId = static_cast<uint64_t>(-1);
    double viewCacheZoom = 1.0;
    double pinchOffsetX = 0, pinchOffsetY = 0;
    double pinchZoom = 1.0;
    double pinchRot = 0;
    double pinchCenterX = 0, pinchCenterY = 0;
    EventFactory factory;
    std::mutex canvasLock;
};

}  // namespace neet
