// The input dispatcher of one canvas: the canvas passes it single-contact
// presses, moves and releases with a button, keys, the double click and the
// wheel; it owns the per-tool handlers, answers what may be edited or
// selected now, runs the small actions the handlers share and the commands
// of OnEvent. Every edit command takes it first and reaches the view, the
// document, the undo history and the tool state through it.
//
// The routing members are virtual so that the canvas reaches the dispatcher
// only through them: tests give the canvas a recording dispatcher. Press,
// drag and release handling, keys and the wheel come with their handlers;
// until then the routing keeps the pointer state only and returns 0.
//
// Threads: the canvas's lock keeps two threads from driving one dispatcher.
// The event lock is process-wide and is tested and set on the input thread
// too, so it is an atomic with a test-and-set.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "engine/base/key_sequence.h"
#include "engine/input/command_hooks.h"
#include "engine/input/cursor.h"
#include "engine/input/event_state.h"
#include "engine/view/navigator.h"
#include "platform/win/handles.h"

namespace neet {

class CMangaControl;
class CMangaEngine;
class CMangaTool;
class CMangaUndo;
class CMangaView;
class CTablet;

// The commands of OnEvent: 0 select all, 1 deselect, 2 invert the selection,
// 3 clear the layer, 4 fill it, 5 cut, 6 copy.
using TMangaEvent = int32_t;

// The process-wide event lock: long commands set it for their duration;
// commands with a lock test return at once while it is set.
bool EventLocked();
void SetEventLocked(bool locked);
// Sets the lock and tells whether it was free before, in one step: the
// test-and-set of a command that runs on the input thread.
bool TrySetEventLocked();

class CMangaEvent : public INaviEvents {
public:
    CMangaEvent(CMangaView* view, CMangaUndo* undo, CMangaControl* control, CTablet* tablet);
    ~CMangaEvent() override;
    CMangaEvent(const CMangaEvent&) = delete;
    CMangaEvent& operator=(const CMangaEvent&) = delete;

    CMangaView* View() const { return view; }
    CMangaEngine* Core() const;
    CMangaUndo* Undo() const { return undo; }
    CMangaControl* Control() const { return control; }
    CMangaTool* Tool() const { return tool; }
    CMangaEventMouse* Mouse() const { return mouse.get(); }
    CMangaEventBrush* Brush() const { return brush.get(); }

    // Resets the per-gesture state; keys also empties the key history.
    void InitStates(bool keys);
    void ClearStates(bool keys);

    // --- routing (window, button, window coordinates, pressure) ---
    virtual uint32_t OnMouseDown(win::HWND wnd, TButtonType button, double x, double y, double pressure);
    virtual uint32_t OnMouseMove(win::HWND wnd, TButtonType button, double x, double y, double pressure);
    virtual uint32_t OnMouseUp(win::HWND wnd, TButtonType button, double x, double y, double pressure);
    virtual uint32_t OnMouseDouble(win::HWND wnd);
    // Keys (key_state.cpp): the press records the key (a press of a key
    // already down gives 0) and answers 0x40 when Escape left the guides'
    // setting; the release answers 0x10 when a quick tap of the non-conversion
    // key put the view's rotation back.
    virtual uint32_t OnKeyDown(win::HWND wnd, uint16_t key);
    virtual uint32_t OnKeyUp(win::HWND wnd, uint16_t key);
    // The key mode from the held keys (0 none, 1 pan, 2 turn, 3 pen size,
    // 6 zoom in, 7 zoom out, 8 eyedropper, 9 stamp pick, 10 straight brush
    // line, 11 pick the layer under the pointer).
    void ChangeKeyState(win::HWND wnd);
    // Forgets every held key, then the key mode follows.
    void ClearKeyState(win::HWND wnd);

    // View navigation (navigation.cpp). The zoom steps answer 0x200014, a
    // rotation step 0x10.
    virtual uint32_t OnWheelUp(win::HWND wnd);
    virtual uint32_t OnWheelDown(win::HWND wnd);
    virtual uint32_t OnWheelUp(win::HWND wnd, double x, double y);
    virtual uint32_t OnWheelDown(win::HWND wnd, double x, double y);
    uint32_t OnWheelUpCenter(win::HWND wnd);
    uint32_t OnWheelDownCenter(win::HWND wnd);
    uint32_t OnSetZoom(win::HWND wnd, double zoom);
    uint32_t OnMulZoom(win::HWND wnd, double factor);
    // Turns to the next multiple of step degrees, left or right (swapped on
    // a mirrored view).
    uint32_t OnViewRotate(win::HWND wnd, bool left, int step);
    void OnNaviMouseMove(win::HWND wnd, double x, double y) override;
    void OnNaviMouseUp(win::HWND wnd) override;
    void OnNaviZoom(win::HWND wnd, int x, int y, int delta) override;
    // Zoom × (1 − delta / 125), then document point (a, b) under window point (c, d).
    void OnDragZoom(win::HWND wnd, int a, int b, int c, int d, int delta);
    // Renders the enlarged frame a pan shifts, once until the pan ends.
    void CreateHandCache(win::HWND wnd);
    // Ends a pan: the view aligned, redrawn, its margin reset, the cache gone.
    void EndHandUpdate(win::HWND wnd);
    // A brush sample of the mouse road (press and drag), and the stroke's
    // close at the release point; both return an update-flag word.
    uint32_t OnMouseBrushDraw(win::HWND wnd, TButtonType button, double x, double y, double pressure);
    uint32_t OnBrushClose(win::HWND wnd, const CStrokePoint& point);
    // --- the stylus road: raw pen samples (window coordinates) ---
    // Brush strokes come from mouse events and raw pen samples are ignored.
    bool UseMouseEvent() const;
    bool UseStylusEvent() const { return !UseMouseEvent(); }
    // The tablet reader is loaded and the pen is near the tablet.
    bool HoveringWintab() const;
    bool LowBrushLatency() const;
    // One raw sample: pressure above 0 draws, 0 closes the stroke (*closed
    // tells whether one was open). Both return an update-flag word.
    uint32_t OnWintabMove(win::HWND wnd, double x, double y, double pressure, double value, bool* closed);
    uint32_t OnTabletPcMove(win::HWND wnd, double x, double y, double pressure, double value, bool* closed);
    uint32_t OnStylus(win::HWND wnd, double x, double y, double pressure, double value, bool* closed);
    // Sets the sub-pixel input flag when x or y has a fraction.
    void CheckThroughTablet(double x, double y);
    // Releases the button and cancels the brush stroke.
    virtual uint32_t OnCancelBrush(win::HWND wnd);
    // A brush stroke is being drawn.
    virtual bool Brushing() const;

    // --- queries at the mouse handler's current image point ---
    bool Editable() const;
    bool EditableText(bool useActive, int layerIndex) const;
    bool Selectable() const;
    TSelectOp SelectOp() const;
    bool NoKeydown() const { return keys.NoKeydown(); }
    bool SelectKeydown() const { return keyState.OnSelectable(); }
    bool EllipseKeyDown() const { return keys.JustKeydown(kKeyCtrl); }
    bool CanEditTextVector(int* layer, int* object, bool activate);
    bool CanEditTextLayer(int* layer) const;
    bool CanAddText(int x, int y) const;
    int InsideMaterial() const;
    bool RectEllipseEnabled() const;
    double SelectMoveX() const;
    double SelectMoveY() const;
    // The active selection's value there, 0 … 255; 255 everywhere when the
    // mask holds nothing; 0 outside the mask.
    int SelectPixelGet() const;
    // The mask holds something and its value there is not 0.
    bool SelectPixelExists() const;
    bool CursorIsInsideCanvas() const;

    // --- actions ---
    // The eyedropper at the mouse point (the arguments are not used).
    uint32_t DoSpoit(int, int);
    uint32_t FinishPolygon(win::HWND wnd);
    void OnMark(win::HWND wnd);
    // The layer and object under an image point become active: 0x100202, or
    // 0 when no layer shows a pixel there.
    uint32_t SetLayerActive(int x, int y);
    uint32_t SetLayerActive();
    bool ChangeActiveObject(win::HWND wnd, int layer, int object);
    bool SetSnapCurveEllipse(bool checkSize);
    int OnSnapCurveVertex() const;
    uint32_t OnEvent(win::HWND wnd, TMangaEvent command);

    // --- cursor and status captions ---
    // The cursor for the pointer now. It takes the document lock without
    // waiting: while another thread holds it (a queued stroke) the value
    // answered last comes back.
    TToolCursor Cursor();
    // The three caption texts: the stroke driver's key caption, the position
    // caption and the hint caption. A small lock guards them: the driving
    // thread writes them, the window reads them.
    enum : int { kCaptionKey = 0, kCaptionPosition = 1, kCaptionHint = 2 };
    std::wstring Caption(int which) const;
    void SetCaption(int which, std::wstring text);
    // Position and hint, unless a stroke is open.
    void SetCaptionDefault();
    // The layer pick into the position caption, only in key mode 11.
    void SetCaptionTemporary();
    void SetCaptionRect();
    void SetCaptionRuler();
    // Position, and the colour under the pointer as the hint.
    void SetCaptionColor();
    // The move distance, only while something moves.
    void SetCaptionOffset();

    CMangaView* view;
    CMangaTool* tool;
    CMangaUndo* undo;
    CMangaControl* control;
    CTablet* tablet;
    bool subPixelInput = false;
    bool wintabInput = false;
    bool forcedMouse = false;
    std::unique_ptr<CMangaEventBrush> brush;
    std::unique_ptr<CMangaEventDisplay> display;
    std::unique_ptr<CMangaEventMouse> mouse;
    win::HWND penWindow = 0;
    win::HWND canvasWindow = 0;
    std::array<std::wstring, 3> captions;
    CKeySequence keys;
    CMangaKeyState keyState;
    int32_t keyMode = 0;
    bool keyDuringStroke = false;
    bool scriptMarkShown = false;
    bool handCacheValid = false;
    int32_t keyPressX = 0, keyPressY = 0;
    CAnchorInfo anchor;
    CTransformInfo transform;
    TPointList polygon;
    int32_t activeLayer = -1;
    int32_t activeObject = -1;
    std::function<void()> pressCallback;
    mutable std::mutex captionLock;
    std::atomic<TToolCursor> lastCursor{0};

private:
    // The mouse point in image coordinates.
    double MouseX() const;
    double MouseY() const;
    bool TransformActive() const;
    int ActiveIndex() const;
};

}  // namespace neet
