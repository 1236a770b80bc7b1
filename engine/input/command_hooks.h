// The table through which input handling reaches the edit commands, which sit
// above it: one function pointer per command, filled once at start-up by
// RegisterCommandHooks (the program and the test programs call it before
// anything else). A row left empty makes its caller change nothing and
// return 0. Tests may set a row to record what reaches it, and put the table
// back with ResetCommandHooks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/pixel.h"
#include "engine/base/thread.h"
#include "engine/base/vector2.h"
#include "platform/win/handles.h"

namespace neet {

class CMangaEngine;
class CMangaEvent;
class CMangaUndo;
class CMangaEventMouse;
class CMangaLayer;
class CMangaVector;
class CMangaView;
struct CCallbackInfo;
struct CTransformInfo;

using TPointList = std::vector<CVector2<double>>;

struct CCommandHooks {
    // Undo (redo 0) or redo (1) on a document; *out receives the command's value.
    uint32_t (*UndoRedoAct)(int redo, win::HWND wnd, CMangaEngine* core, CMangaView* view, CMangaUndo* undo,
                            int* out) = nullptr;
    // Shape fills of a finished polygon, line or frame with a colour and opacity.
    uint32_t (*EventFillPolygon)(CMangaEvent* e, const TPointList& points, TBpp32 color, uint8_t alpha) = nullptr;
    uint32_t (*EventFillLine)(CMangaEvent* e, const TPointList& points, TBpp32 color, uint8_t alpha) = nullptr;
    uint32_t (*EventFillFrame)(CMangaEvent* e, const TPointList& points, TBpp32 color, uint8_t alpha) = nullptr;
    // The current brush along the points, pressure fading in and out with
    // taper, as a curve when curve is set.
    uint32_t (*EventFillBrush)(CMangaEvent* e, const TPointList& points, bool taper, bool curve) = nullptr;
    uint32_t (*EventSelectPolygon)(CMangaEvent* e, const TPointList& points, int32_t op) = nullptr;
    uint32_t (*EventSelectAll)(CMangaEvent* e) = nullptr;
    uint32_t (*EventSelectDeselect)(CMangaEvent* e) = nullptr;
    uint32_t (*EventSelectInverse)(CMangaEvent* e) = nullptr;
    uint32_t (*EventLayerClear)(CMangaEvent* e) = nullptr;
    uint32_t (*EventLayerFill)(CMangaEvent* e) = nullptr;
    uint32_t (*EventCut)(CMangaEvent* e) = nullptr;
    uint32_t (*EventCopy)(CMangaEvent* e) = nullptr;
    // The bucket at a canvas point with the colour to paint (0 erases); the release reports its own word.
    void (*EventFillBucket)(CMangaEvent* e, int x, int y, TBpp32 color) = nullptr;

    // The release's commands of the shape, selection, move, gradient, path and split tools, and the
    // free-transform drag step (rectangles: x, y, w, h in canvas pixels, then the size in the view's axes).
    uint32_t (*EventFillRect)(CMangaEvent* e, double x, double y, double w, double h, double rw, double rh,
                              TBpp32 color, uint8_t alpha) = nullptr;
    uint32_t (*EventFillFrameRect)(CMangaEvent* e, double x, double y, double w, double h, double rw, double rh,
                                   TBpp32 color, uint8_t alpha) = nullptr;
    uint32_t (*EventFillEllipse)(CMangaEvent* e, double x, double y, double w, double h, double rw, double rh,
                                 TBpp32 color, uint8_t alpha) = nullptr;
    uint32_t (*EventSelectRect)(CMangaEvent* e, double x, double y, double w, double h, double rw, double rh,
                                int32_t op) = nullptr;
    uint32_t (*EventSelectEllipse)(CMangaEvent* e, double x, double y, double w, double h, double rw, double rh,
                                   int32_t op) = nullptr;
    // progress: the registered progress callback (may be null).
    uint32_t (*EventSelectWand)(CMangaEvent* e, int x, int y, int32_t op, int extend, TCallbackFunc progress) = nullptr;
    uint32_t (*EventSelectMove)(CMangaEvent* e, int dx, int dy) = nullptr;
    // A drag step of the move tool: adds the canvas distance to the pending moves.
    uint32_t (*EventLayerMove_Moving)(CMangaEvent* e, CVector2<double>& distance) = nullptr;
    // Commits the pending moves; its word is the release's.
    uint32_t (*EventLayerMove)(CMangaEvent* e, bool snap) = nullptr;
    uint32_t (*EventLayerMovePart)(CMangaEvent* e) = nullptr;
    // Announces an object edited on the canvas: thumbnails, dirty area, document edited.
    void (*VectorEdit)(CMangaEvent* e, CMangaLayer* layer, CMangaVector* object) = nullptr;
    uint32_t (*EventFillGrad)(CMangaEvent* e, int x0, int y0, int x1, int y1, TCallbackFunc progress) = nullptr;
    uint32_t (*EventFillGrad2)(CMangaEvent* e, int x0, int y0, int x1, int y1, TCallbackFunc progress) = nullptr;
    // One drag step on a floating transform: pointer now and at the previous move, window coordinates.
    uint32_t (*TransformOp)(CMangaEvent* e, win::HWND wnd, double x, double y, double prevX, double prevY, double dx,
                            double dy) = nullptr;
    // Ends a rotation drag of vector objects about the drag's centre.
    uint32_t (*EventLayerRotate)(CMangaEvent* e, double cx, double cy) = nullptr;
    // The path tool's click or rubber band: window point, signed extent in window pixels, mode 0 new, 1 add, 2 toggle.
    uint32_t (*EventPathRect)(CMangaEvent* e, int x, int y, int w, int h, int mode) = nullptr;
    uint32_t (*EventDivFrame)(CMangaEvent* e, int x0, int y0, int x1, int y1, bool noGap) = nullptr;
    // The move tool's cancel: every pending move back to (0, 0).
    void (*EventLayerMoveReset)(CMangaEvent* e) = nullptr;
    // The free-transform hit test at an image point: the handle, inside or outside, stored in info.
    int32_t (*OnTransform)(CMangaEvent* e, int x, int y, CTransformInfo* info, bool storeHandles) = nullptr;
    // The material strip's buttons on the canvas: the current material one place up or down, or deleted.
    void (*EventUpperMaterial)(CMangaEvent* e, const std::string& label) = nullptr;
    void (*EventLowerMaterial)(CMangaEvent* e, const std::string& label) = nullptr;
    void (*EventDeleteMaterial)(CMangaEvent* e, const std::string& label) = nullptr;
};

// The one table.
CCommandHooks& CommandHooks();
// Fills the table with the edit commands built so far; the other rows stay
// empty.
void RegisterCommandHooks();
// Empties every row and registers again.
void ResetCommandHooks();

}  // namespace neet
