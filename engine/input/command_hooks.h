// The table through which input handling reaches the edit commands, which sit
// above it: one function pointer per command, filled once at start-up by
// RegisterCommandHooks (the program and the test programs call it before
// anything else). A row left empty makes its caller change nothing and
// return 0. Tests may set a row to record what reaches it, and put the table
// back with ResetCommandHooks.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/pixel.h"
#include "engine/base/vector2.h"
#include "platform/win/handles.h"

namespace neet {

class CMangaEngine;
class CMangaEvent;
class CMangaUndo;
class CMangaView;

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
    // Shape fills of a dragged rectangle (x, y, w, h) whose own size before the view rotation is rw × rh.
    uint32_t (*EventFillRect)(CMangaEvent* e, double x, double y, double w, double h, double rw, double rh,
                              TBpp32 color, uint8_t alpha) = nullptr;
    uint32_t (*EventFillEllipse)(CMangaEvent* e, double x, double y, double w, double h, double rw, double rh,
                                 TBpp32 color, uint8_t alpha) = nullptr;
    uint32_t (*EventFillFrameRect)(CMangaEvent* e, double x, double y, double w, double h, double rw, double rh,
                                   TBpp32 color, uint8_t alpha) = nullptr;
};

// The one table.
CCommandHooks& CommandHooks();
// Fills the table with the edit commands built so far; the other rows stay
// empty.
void RegisterCommandHooks();
// Empties every row and registers again.
void ResetCommandHooks();

}  // namespace neet
