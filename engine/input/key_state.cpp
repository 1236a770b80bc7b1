// The dispatcher's key handling: the key mode derived from the held keys,
// and the key press and release handlers that keep the history and refresh
// the previews and the view that depend on held keys.
#include <cmath>

#include "engine/base/system.h"
#include "engine/base/tool_state.h"
#include "engine/document/align.h"
#include "engine/document/engine.h"
#include "engine/input/control.h"
#include "engine/input/event.h"
#include "engine/view/floating/view_floating.h"
#include "engine/view/view.h"
#include "engine/view/view_event.h"
#include "engine/view/view_info.h"

namespace neet {
namespace {

// Shows the wait cursor for the life of the scope and ends it on every way out. Copying is deleted
// so the cursor is ended only once.
class WaitCursor {
public:
    WaitCursor() : cursor_(BeginWaitCursor()) {}
    ~WaitCursor() { EndWaitCursor(cursor_); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    win::HCURSOR cursor_;
};

// Null when the event has no document.
CMangaAlign* Guides(const CMangaEvent* e) {
    CMangaEngine* core = e->Core();
    return core != nullptr ? core->align : nullptr;
}

bool FloatingTransform(const CMangaEvent* e) {
    return e->view != nullptr && e->view->floating != nullptr && e->view->floating->TransformMode();
}

// The redraw of steps that show the move tool's drag, a floating transform
// or an object move: they depend on held keys.
void RedrawForMoves(CMangaEvent* e, win::HWND wnd) {
    // The move tool's drag counts only while a button is down. A floating transform or an object
    // move redraws whether or not a button is down.
    if ((e->mouse->MouseDown() && e->tool->IsMoveMove()) || FloatingTransform(e) || e->anchor.objectMoveOp)
        e->view->UpdateView(wnd);
}

// The line preview of a tool whose Shift snaps the line while a button is down.
void ShiftSnapPreview(CMangaEvent* e, win::HWND wnd) {
    if (e->control != nullptr && e->tool->UIShiftSnap(e->control->brushShape) && e->mouse->MouseDown())
        e->display->DisplayLine(wnd);
}

// Only the four pixel depths pass, so other kinds of layer get no straight-line preview.
bool RasterLayer(const CMangaLayer* l) { return l->Is1Bpp() || l->Is8Bpp() || l->Is32Bpp() || l->Is64Bpp(); }

}  // namespace

// Reduces the held keys to one mode number. Zoom comes first, then the active-layer key (11), pen
// size (3), hand rotation (2) and hand move (1). After that the eyedropper or stamp pickup key,
// and then the straight brush, can replace the mode. The return on an unchanged mode keeps the
// press point of a pan or rotation from being stamped again.
void CMangaEvent::ChangeKeyState(win::HWND wnd) {
    int32_t mode = 0;
    if (keyState.OnZoomOut() || keyState.OnZoomIn()) {
        // Zoom-out (7) wins when both zoom keys are held. This runs before the unchanged-mode
        // check, so every call while a zoom key is held moves the zoom anchor to the pointer.
        mode = keyState.OnZoomOut() ? 7 : 6;
        mouse->dragZoomX = static_cast<int32_t>(mouse->curX);
        mouse->dragZoomY = static_cast<int32_t>(mouse->curY);
    } else if (keyState.OnActive()) {
        mode = 11;
    } else if (keyState.OnPenSize()) {
        mode = 3;
    } else if (keyState.OnHandRot()) {
        mode = 2;
    } else if (keyState.OnHandMove()) {
        mode = 1;
    }
    // With the stamp tool, the stamp-get key gives 9. With any other tool, the eyedropper key
    // gives 8. Either replaces the mode chosen above.
    if (tool->IsBrushStamp() ? keyState.OnStampGet() : keyState.OnSpoit()) mode = tool->IsBrushStamp() ? 9 : 8;
    // The straight brush (10) wins over every other mode, but only while the cursor is inside the
    // view.
    if (view != nullptr && view->CursorInside() && keyState.OnStraightBrush()) mode = 10;
    if (mode == keyMode) return;

    // Leaving pan or rotation: a drag that is still down is redrawn under the wait cursor, then
    // the mouse flag for that mode is cleared.
    if (keyMode == 1 || keyMode == 2) {
        if (mouse->MouseDown() && view != nullptr) {
            WaitCursor wait;
            view->UpdateView(wnd);
        }
        if (keyMode == 1)
            mouse->keyPan = false;
        else
            mouse->keyRotate = false;
    }
    // Entering pan or rotation records the pointer position where the key mode began.
    if (mode == 1 || mode == 2) {
        if (mode == 1)
            mouse->keyPan = true;
        else
            mouse->keyRotate = true;
        keyPressX = static_cast<int32_t>(mouse->curX);
        keyPressY = static_cast<int32_t>(mouse->curY);
    }
    keyMode = mode;
}

// The mode is recomputed at once so that it follows the emptied key set.
void CMangaEvent::ClearKeyState(win::HWND wnd) {
    keys.Clear();
    ChangeKeyState(wnd);
}

uint32_t CMangaEvent::OnKeyDown(win::HWND wnd, uint16_t key) {
    // The engine's key state is updated even when the key set then reports no change. In that case
    // the handler returns 0 with no redraw.
    CMangaEngine* core = Core();
    if (core != nullptr) core->UpdateKeyState();
    if (!keys.OnKeyDown(key)) return 0;
    ChangeKeyState(wnd);

    // The script brush's base mark: Ctrl alone shows the cross-hair that places it.
    const CBrushInfo* brushInfo = brush->StrokeBrush();
    if (brushInfo != nullptr && brushInfo->type == BRUSH_PROGRAM && brushInfo->useBase && tool->IsBrushPen() &&
        !FloatingTransform(this)) {
        // Ctrl as the only key just pressed shows the mark. The next other press clears it with
        // one redraw.
        if (keys.JustKeydown(kKeyCtrl)) {
            view->SetMark(true);
            OnMark(wnd);
            scriptMarkShown = true;
        } else if (scriptMarkShown) {
            view->SetMark(true);
            view->UpdateView(wnd);
            scriptMarkShown = false;
        }
    }
    SetCaptionDefault();
    SetCaptionTemporary();

    // 0x40 is returned only when a guide that was being set is rolled back.
    uint32_t result = 0;
    CMangaAlign* guides = Guides(this);
    // Drops the collected points. A guide that was being set goes back to the curve and closed
    // flag it had before.
    if (keyState.AtClearPoints()) {
        polygon.clear();
        if (guides != nullptr && guides->setting) {
            guides->curve = guides->curveBackup;
            guides->closed = guides->closedBackup;
            guides->setting = false;
            result = 0x40;
        }
        if (view != nullptr) view->UpdateView(wnd);
    }
    // Space prepares the cached view that hand panning uses.
    if (IsKeydown(kKeySpace)) CreateHandCache(wnd);
    if (brush->Brushing()) keyDuringStroke = true;
    // The straight-line preview needs the freehand shape, a brush tool, mode 10, a raster active
    // layer and a layer the brush can paint.
    if (control != nullptr && core != nullptr && control->brushShape == BRUSH_SHAPE_FREEHAND && tool->IsBrush() &&
        keyMode == 10 && core->ActiveLayer() != nullptr && RasterLayer(core->ActiveLayer()) && core->CanBrushLayer())
        display->DisplayStraight(wnd);
    ShiftSnapPreview(this, wnd);
    if (guides != nullptr && guides->Brush() == AlignBrushRadial && guides->setting && view != nullptr)
        view->UpdateView(wnd);
    if (view != nullptr) RedrawForMoves(this, wnd);
    return result;
}

// The script mark is reset before the key set is checked, so a release that the set rejects still
// clears scriptMarkShown.
uint32_t CMangaEvent::OnKeyUp(win::HWND wnd, uint16_t key) {
    CMangaEngine* core = Core();
    if (core != nullptr) core->UpdateKeyState();
    const CBrushInfo* brushInfo = brush->StrokeBrush();
    if (view != nullptr) {
        if (brushInfo != nullptr && brushInfo->type == BRUSH_PROGRAM) {
            view->SetMark(brushInfo->useBase);
            if (brushInfo->useBase && scriptMarkShown) view->UpdateView(wnd);
        } else {
            view->SetMark(false);
        }
    }
    scriptMarkShown = false;

    if (!keys.OnKeyUp(key)) return 0;
    SetCaption(kCaptionKey, L"");

    CMangaTool* globalTool = MangaTool();
    // A kept edge is dropped only once Ctrl is up and no stroke is running.
    if (globalTool->edgeKept && !brush->Brushing() && !IsKeydown(kKeyCtrl)) {
        if (core != nullptr) core->density.ClearEdge();
        globalTool->edgeKept = false;
    }

    uint32_t result = 0;
    uint64_t held = 0;
    // A lone tap of the non-convert key, held for under 200 in the units UniqueDownUp reports,
    // resets the view rotation to 0 and returns 0x10.
    if (keys.UniqueDownUp(kKeyNonConvert, &held) && held < 200 && view != nullptr && view->event != nullptr) {
        view->event->OnSetRot(wnd, 0.0, true);
        view->CorrectScrollBar();
        result = 0x10;
    }

    // The hand cache ends once Space is no longer held.
    if (handCacheValid && !IsKeydown(kKeySpace)) {
        EndHandUpdate(wnd);
        // The hand rotation ends its scroll a second time.
        if (keyMode == 2) EndHandUpdate(wnd);
    }

    CMangaAlign* guides = Guides(this);
    if (guides != nullptr && view != nullptr) {
        // Releasing a key while the curve guide's editor flag is set clears the curve being
        // edited.
        if (guides->Brush() == AlignBrushCurve && guides->editorFlag) {
            guides->curve.clear();
            guides->editorFlag = false;
            view->UpdateView(wnd);
        } else if (guides->Brush() == AlignBrushRadial && guides->setting) {
            view->UpdateView(wnd);
        }
    }
    if (view != nullptr) RedrawForMoves(this, wnd);

    // The mode is recomputed after the released key has left the key set.
    ChangeKeyState(wnd);
    // A release that went to another window must not leave a key mode behind.
    if (keys.NoKeydownRT()) {
        keys.Clear();
        ChangeKeyState(wnd);
    }
    SetCaptionDefault();
    SetCaptionTemporary();
    // The view is redisplayed after every release that the key set accepts.
    if (view != nullptr) view->DisplayView(wnd);
    ShiftSnapPreview(this, wnd);
    return result;
}

}  // namespace neet
