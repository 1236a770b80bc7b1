// The drag steps, the release and the double click of a gesture: what the
// press started is driven by every move and finished at the release, which
// runs the tool's command through the command table.
#include <cmath>

#include "engine/base/numeric.h"
#include "engine/base/progress.h"
#include "engine/base/shape.h"
#include "engine/base/system.h"
#include "engine/base/tool_state.h"
#include "engine/document/align.h"
#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/input/anchor.h"
#include "engine/input/control.h"
#include "engine/input/event.h"
#include "engine/input/material_edit.h"
#include "engine/input/mouse_geometry.h"
#include "engine/input/snap_guide_edit.h"
#include "engine/view/floating/view_floating.h"
#include "engine/view/overlays/view_aux.h"
#include "engine/view/view.h"
#include "engine/view/view_event.h"
#include "engine/view/view_info.h"

namespace neet {
namespace {


// Reads as false when the view has no floating object, so callers need no null check of their own.
bool TransformActive(const CMangaEvent* e) {
    return e->view->floating != nullptr && e->view->floating->TransformMode();
}

// Yields null when the event has no engine; every caller checks the result before reading a
// setting.
CMangaSystem* System(const CMangaEvent* e) {
    CMangaEngine* core = e->Core();
    return core != nullptr ? core->system : nullptr;
}

bool SelectPenOn(const CMangaEvent* e) {
    const CMangaSystem* s = System(e);
    return s != nullptr && s->selectPen;
}

// The wait cursor for one scope.
class WaitCursor {
public:
    // The cursor handle is taken on construction and given back at destruction. Every return or
    // scope end therefore restores the cursor. Copying is deleted so the handle is ended only
    // once.
    WaitCursor() : cursor_(BeginWaitCursor()) {}
    ~WaitCursor() { EndWaitCursor(cursor_); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    // The handle BeginWaitCursor returned, passed back unchanged to EndWaitCursor.
    win::HCURSOR cursor_;
};

// The drag's size, or the move distance while a selection is dragged.
void RectOrOffsetCaption(CMangaEvent* e, bool selectMove) {
    if (selectMove)
        e->SetCaptionOffset();
    else
        e->SetCaptionRect();
}

}  // namespace

// --- the drag ---

uint32_t CMangaEventMouse::OnMouseMove(win::HWND wnd, TButtonType pressed, double x, double y, double pressure) {
    CMangaEvent* e = owner;
    CMangaView* v = e->view;
    CMangaTool* tool = e->tool;
    CMangaControl* control = e->control;
    CMangaEngine* core = e->Core();
    // The previous point is copied before SetCurrentCoord overwrites curX and curY, so dx and dy
    // are this move's step. For example, a move from (100, 50) to (103, 48) gives dx = 3 and dy =
    // -2. The guide, pan, turn, move and material drags below all use this step.
    const double prevMoveX = curX, prevMoveY = curY;
    const double dx = x - prevMoveX, dy = y - prevMoveY;
    // The returned word starts with one bit for the stamp brush, and later branches OR more bits
    // into it. The early returns give 0, which drops this bit.
    uint32_t word = tool->IsBrushStamp() ? 0x10000u : 0u;

    if (v->event != nullptr) v->event->SetMousePos(static_cast<int>(x), static_cast<int>(y));
    e->brush->MoveDirection(dx, dy);
    // This must run before anything below reads curImageX or the snapped coordinates, including
    // the script mark.
    SetCurrentCoord(x, y);

    // The base mark of script brushes follows the pointer; with Ctrl alone
    // the cross-hair that places it is all the move does.
    const bool transform = TransformActive(e);
    const CBrushInfo* current = control != nullptr ? control->BrushPen() : nullptr;
    if (current != nullptr && current->type == BRUSH_PROGRAM) {
        v->SetMark(current->useBase);
        CMangaAlign* align = core != nullptr ? core->align : nullptr;
        if (current->useBase && align != nullptr) {
            // The mark's second point follows the unsnapped image position of the pointer.
            align->markX2 = curImageX;
            align->markY2 = curImageY;
            if (e->scriptMarkShown && !transform) {
                e->OnMark(wnd);
                return 0;
            }
        }
    } else {
        v->SetMark(false);
    }

    // Both captions are reset on every move so that only the branches below that apply set their
    // own caption afterwards.
    e->SetCaptionDefault();
    e->SetCaptionTemporary();
    CMangaLayer* layer = core != nullptr ? core->ActiveLayer() : nullptr;
    const bool editable = e->Editable();
    const bool selectable = e->Selectable();
    const bool selectPen = SelectPenOn(e);
    const bool spaceHeld = Held(kKeySpace);
    const double zoom = v->info->Zoom();

    // The snap guide being set, or a running curve drag, takes the move.
    if (SnapGuideDrag(e, wnd, prevMoveX, prevMoveY, dx, dy)) return 0;

    // The brush: a stroke in progress takes the point and nothing else runs,
    // so drawing is never slowed by the previews.
    if (BrushDragStep(wnd, pressed, x, y, pressure)) return 0;

    // The brush cursor.
    const CMangaSystem* system = System(e);
    // The cursor is also drawn during a pen-size drag, so the size being set stays visible even
    // when the setting is off.
    if ((system != nullptr && system->brushSizeShow) || penSizeDrag) {
        CBrushInfo* b = e->brush->StrokeBrush();
        // stampOffset holds once the stamp's origin has been placed, unless stampMode is 1.
        const bool stampOffset = tool->IsBrushStamp() && !stampOriginPending && control->stampMode != 1;
        const bool brushTool = tool->IsBrushPen() || tool->IsBrushEraser() || tool->IsBrushStamp() || selectPen;
        // A size of 0 hides the cursor. This happens while a hand key is held, when the brush,
        // control or engine is missing, or when the layer takes no brush. Outside a pen-size drag
        // it also happens for a tool that is neither a brush nor the select pen, or while a button
        // is down, unless a stamp offset is shown.
        if (e->keyState.OnHandRot() || e->keyState.OnHandMove() || control == nullptr || b == nullptr ||
            core == nullptr || !core->CanBrushLayer() || (!penSizeDrag && !stampOffset && (!brushTool || buttonDown))) {
            v->UpdateBrushCursor(0);
        } else {
            // The diameter in window pixels is the brush size at scale 1 times the zoom, so size
            // 10 at zoom 2 draws 20.
            v->UpdateBrushCursor(static_cast<int>(b->Size(1.0) * zoom));
            v->DisplayBrushSize(wnd, e->NoKeydown(), stampOffset, b->stampOffsetX, b->stampOffsetY);
        }
    }

    // The hand: pan, or turn about the window centre.
    const int hand = HandMode();
    if (hand == 1) {
        // The pan adds the raw window step; with a transform running, the whole view is redrawn
        // instead of the flagged partial update.
        v->info->AddViewOnWindow(dx, dy);
        if (transform)
            v->UpdateView(wnd);
        else if (system != nullptr && system->viewFlag4)
            v->UpdateView(wnd, CUpdateViewState{true, false, false, true, true, true});
        v->CorrectScrollBar();
    } else if (hand == 2 && NTick() - rotResetTime > 499) {
        const double cx = v->ClientWidth() / 2, cy = v->ClientHeight() / 2;
        // The angle is how far the pointer's direction from the window centre changed during this
        // step. A mirrored view negates it, and the result is negated again when passed to
        // OnAddRot.
        double a = Atan3(y - cy, x - cx) - Atan3(prevMoveY - cy, prevMoveX - cx);
        if (v->info->UseMirror()) a = -a;
        v->event->OnAddRot(wnd, -a);
        v->CorrectScrollBar();
    }

    // The floating transform's drag step.
    const CCommandHooks& hooks = CommandHooks();
    // Space suspends the transform drag, because Space is held for the hand.
    if (transform && buttonDown && !spaceHeld && hooks.TransformOp != nullptr)
        hooks.TransformOp(e, wnd, x, y, prevMoveX, prevMoveY, dx, dy);
    // The handles under the pointer while no transform operation runs.
    if (transform && !spaceHeld && !e->transform.Operating() && hooks.OnTransform != nullptr)
        hooks.OnTransform(e, static_cast<int>(x), static_cast<int>(y), &e->transform, false);
    // While a transform is active the caption always shows the offset, whatever set it above.
    if (transform) e->SetCaptionOffset();

    // IsExt(0) previews a straight line for as long as the button is down.
    if (tool->IsExt(0) && editable && buttonDown) e->display->DisplayLine(wnd);

    // The move tool and the object drags.
    if (editable) {
        if (buttonDown && !spaceHeld && tool->IsMove()) {
            if (tool->IsMoveMove() && (layerMove || partMove)) {
                // The window step is converted to a canvas step, so the layer stays under the
                // pointer at any zoom, mirror or rotation.
                CVector2<double> m = WindowToImageMove(v, dx, dy);
                if (layerMove && hooks.EventLayerMove_Moving != nullptr) hooks.EventLayerMove_Moving(e, m);
                if (partMove && v->floating != nullptr) v->floating->AddMovePartOfs(m.x, m.y);
                v->UpdateViewFast(wnd);
                e->SetCaptionOffset();
            } else if (tool->IsMoveRot() && layerRotate && layer != nullptr) {
                // The rotation grows by dx / 100 about the stored centre, so a 50-pixel drag to
                // the right adds 0.5. Vertical movement is ignored.
                layer->AddRoting(dx / 100.0, rotCenterX, rotCenterY);
                v->UpdateViewDirty(wnd);
            }
        }
        // The anchor's object move follows the pointer for the text tool, or for any tool when
        // UseRM is off.
        if (buttonDown && e->anchor.objectMoveOp && layer != nullptr && (tool->IsText() || !v->info->UseRM())) {
            const CVector2<double> m = WindowToImageMove(v, dx, dy);
            layer->AddMoving(m.x, m.y);
            v->UpdateViewFast(wnd);
            e->SetCaptionOffset();
        }
    }

    // The path tool: the hover over the active vector layer's anchors while
    // no operation runs, otherwise the running vertex move or pick.
    if (tool->IsPath()) {
        // OnAnchor only refreshes the hover; AnchorDrag carries on the operation started at the
        // press.
        if (!e->anchor.Operating())
            OnAnchor(e, static_cast<int>(x), static_cast<int>(y), &e->anchor);
        else
            AnchorDrag(e, wnd);
    }
    // Runs on every move; whether a material is being dragged is decided inside it.
    MaterialDrag(e, wnd, prevMoveX, prevMoveY, dx, dy);

    // The pen-size drag: a quarter of a brush pixel per window pixel, twice
    // that for brushes above 100.
    if (penSizeDrag && control != nullptr) {
        CBrushInfo* b = e->brush->StrokeBrush();
        const int xi = static_cast<int>(x);
        // Any horizontal change marks the drag as changed, so the release knows not to restore the
        // stored size.
        if (xi != penSizeLastX) penSizeChanged = true;
        if (b != nullptr) {
            const double size = b->Size(1.0);
            // For example, moving 8 pixels to the right at zoom 2 adds 8 × 0.25 / 2 = 1. A brush
            // of size 150 gets 2 instead. Moving left shrinks the brush.
            double change = (xi - penSizeLastX) * 0.25 / zoom;
            if (size > 100.0) change *= 2.0;
            b->SetSizeTemp(size + change);
        }
        // The next move measures from this column, so the change is incremental and never
        // accumulates from the press.
        penSizeLastX = xi;
        word |= 0x4;
    }

    // The step drag zoom of the zoom keys.
    if (buttonDown && (e->keyMode == 6 || e->keyMode == 7) && system != nullptr) {
        // d is measured from the point of the last zoom step, not from the press. The reverse
        // setting negates the vertical distance only; with dragZoomDir 1, the horizontal distance
        // replaces it afterwards.
        double d = y - dragZoomY;
        if (system->dragZoomReverse) d = -d;
        if (system->dragZoomDir == 1) d = x - dragZoomX;
        bool zoomed = false;
        if (system->dragZoomType == 0) {
            // The first step needs more than 60 pixels and later steps more than 30. For example,
            // dragging 61 pixels down zooms in once about the press point, and each further 31
            // pixels zooms again.
            const double threshold = dragZoomStepped ? 30.0 : 60.0;
            if (d < -threshold || d > threshold) {
                WaitCursor wait;
                if (d < 0)
                    v->event->OnZoomOut(wnd, static_cast<int>(downX), static_cast<int>(downY));
                else
                    v->event->OnZoomIn(wnd, static_cast<int>(downX), static_cast<int>(downY));
                zoomed = true;
            }
        }
        if (system->dragZoomType == 1) {
            // The continuous zoom starts after 15 pixels and then follows any movement over 1
            // pixel, with -d passed as the amount.
            const double threshold = dragZoomStepped ? 1.0 : 15.0;
            if (std::abs(d) > threshold) {
                e->OnDragZoom(wnd, static_cast<int>(downImageX), static_cast<int>(downImageY), static_cast<int>(downX),
                              static_cast<int>(downY), static_cast<int>(-d));
                zoomed = true;
            }
        }
        if (zoomed) {
            v->ResetMargin();
            // The view changed under the hand, so the cached frame can no longer be reused.
            e->handCacheValid = false;
            // The reference point moves to the pointer, so the next step is measured from here.
            // dragZoomStepped also stops the release from zooming a second time.
            dragZoomX = static_cast<int32_t>(x);
            dragZoomY = static_cast<int32_t>(y);
            dragZoomStepped = true;
            word |= 0x200014;
        }
    }

    // The rubber bands of the shape tools.
    const bool previews = !keyRotate && !penSizeDrag && !spaceHeld;
    // The fill tools preview with any button, the other tools only with button 1.
    const bool active = tool->IsFill() ? buttonDown : (buttonDown && button == 1);
    const bool selectKeys = e->SelectKeydown();
    CMangaEventDisplay* display = e->display.get();
    if (active && selectable && selectKeys &&
        (tool->IsFillRect() || tool->IsFillFrameRect() || tool->IsSelectRect() ||
         (tool->IsPath() && !e->anchor.Operating() && !v->info->UseRM()))) {
        // The path tool on a bitmap layer draws no band, but the caption is still set.
        if (!(tool->IsPath() && layer != nullptr && layer->TypeBitmap()) && previews) display->DisplayRect(wnd);
        RectOrOffsetCaption(e, selectMove);
    }
    if (active && editable && selectKeys && tool->IsDiv()) display->DisplayLine(wnd);
    if (active && selectable && selectKeys && (tool->IsFillEllipse() || tool->IsSelectEllipse())) {
        if (previews) display->DisplayEllipse(wnd);
        RectOrOffsetCaption(e, selectMove);
    }
    // These brush-shape previews appear on bitmap layers only. The freehand straight-line preview
    // under keyMode 10 shows even with no button down.
    if (editable && tool->IsBrush() && previews && layer != nullptr && layer->TypeBitmap()) {
        const int64_t shape = control->brushShape;
        if (shape == BRUSH_SHAPE_FREEHAND && e->keyMode == 10)
            display->DisplayStraight(wnd);
        else if (buttonDown && shape == BRUSH_SHAPE_LINE)
            display->DisplayLine(wnd);
        else if (buttonDown && shape == BRUSH_SHAPE_RECT)
            display->DisplayRect(wnd);
        else if (buttonDown && shape == BRUSH_SHAPE_ELLIPSE)
            display->DisplayEllipse(wnd);
    }
    if (tool->UIPolygon(control->brushShape) && !e->polygon.empty()) {
        // The closing flag is true only for the brush's polygon shape; selection polygons are
        // drawn open.
        if (previews) display->DisplayPolygon(wnd, tool->IsBrush() && control->brushShape == BRUSH_SHAPE_POLYGON);
        if (selectMove) e->SetCaptionOffset();
    }
    if (editable && tool->UICurve(control->brushShape) && !e->polygon.empty() && previews) display->DisplayCurve(wnd);
    if (editable && selectMove && (tool->IsSelectWand() || tool->IsSelectPolygon())) {
        v->DisplayView(wnd);
        e->SetCaptionOffset();
    }
    if (selectable && buttonDown && tool->IsSelectLasso() && selectKeys) {
        // Each move with button 1 appends the snapped point to the lasso; other buttons only
        // redraw it.
        if (button == 1) e->polygon.emplace_back(curSnapImageX, curSnapImageY);
        display->DisplayPolygon(wnd, false);
        if (selectMove) e->SetCaptionOffset();
    }
    // A drag begun with Space held (spaceAtPress) makes no gradient, and vector layers get none
    // either.
    if (editable && buttonDown && tool->IsGrad() && !spaceAtPress && selectKeys && layer != nullptr &&
        !layer->IsVector()) {
        display->DisplayLine(wnd);
        e->SetCaptionRuler();
    }
    if (editable && buttonDown && tool->IsViewRuler() && selectKeys) {
        display->DisplayLine(wnd);
        e->SetCaptionRuler();
    }

    // The colour under the pointer for the eyedropper.
    if (tool->IsViewSpoit() || (!tool->IsBrushStamp() && e->keyMode == 8)) e->SetCaptionColor();

    // The rulers' pointer mark.
    if (!e->brush->Brushing() && e->keyMode == 0) {
        // The ruler mark is moved only when no stroke runs and no key mode is set.
        v->aux->SetRulerPos(static_cast<int>(x), static_cast<int>(y));
        v->UpdateViewRuler(wnd);
    }
    return word;
}

// --- the release ---

uint32_t CMangaEventMouse::OnMouseUp(win::HWND wnd, TButtonType released, double x, double y, double pressure) {
    CMangaEvent* e = owner;
    CMangaView* v = e->view;
    CMangaTool* tool = e->tool;
    CMangaControl* control = e->control;
    CMangaEngine* core = e->Core();
    const CCommandHooks& hooks = CommandHooks();
    uint32_t word = 0;

    // These flags are cleared first, so the early return below also leaves them reset.
    e->subPixelInput = false;
    e->forcedMouse = false;
    pressing = false;
    if (v->event != nullptr) v->event->SetMouseDown(false);
    // The guides' drags end first; a curve vertex drag makes no shape.
    bool vertexDrag = false;
    // The guide release runs before the buttonDown check, so a guide drag ends even when no press
    // was recorded.
    word |= SnapGuideRelease(e, wnd, &vertexDrag);

    if (!buttonDown) {
        // No press was recorded for this gesture, so the states are reset and none of the shape
        // commands run.
        e->InitStates(false);
        return word;
    }

    const TSelectOp op = e->SelectOp();
    const double zoom = v->info->Zoom();
    const double rot = v->info->Rot();
    const bool editable = e->Editable();
    const bool selectable = e->Selectable();
    const bool transform = TransformActive(e);
    CMangaLayer* layer = core != nullptr ? core->ActiveLayer() : nullptr;
    // Releasing the right button (2) paints in the background colour. Transparent mode replaces
    // either colour with 0.
    const TBpp32 releaseColor = released == 2 ? control->ColorBG() : control->Color();
    const TBpp32 fillColor = control->transparentColor ? TBpp32(0u) : releaseColor;
    const auto fillAlpha = static_cast<uint8_t>(control->fillAlpha);

    // The stroke's close at the release point.
    word |= BrushReleaseStep(wnd, released, x, y, pressure);

    const CShapeOptions shape = ShapeOptions(e);
    // The selection tools act only when the left button (1) is released.
    const bool wrongSelectButton = tool->IsSelect() && released != 1;
    // A click means both axes moved less than one window pixel. For example, a press at (10, 10)
    // and a release at (10.6, 9.5) is a click.
    const bool click = std::fabs(x - downX) < 1.0 && std::fabs(y - downY) < 1.0;

    // Rectangles: fills, the selection and the path tool's rubber band.
    if ((tool->IsFillRect() || tool->IsFillFrameRect() || tool->IsSelectRect() ||
         (tool->IsPath() && !v->info->UseRM())) &&
        !vertexDrag && !wrongSelectButton) {
        WaitCursor wait;
        if (e->SelectKeydown() && e->RectEllipseEnabled()) {
            if (tool->IsFillRect() || tool->IsFillFrameRect() || tool->IsSelectRect()) {
                double rx, ry, rw, rh, sw, sh;
                GetFillSelectRect(rx, ry, rw, rh, sw, sh, shape.fixAspect, shape.fromCenter);
                // A fill needs a nonzero area either on the canvas or on screen, so a drag of zero
                // size fills nothing.
                if (editable && (tool->IsFillRect() || tool->IsFillFrameRect()) && (rw * rh != 0 || sw * sh != 0)) {
                    auto fill = tool->IsFillRect() ? hooks.EventFillRect : hooks.EventFillFrameRect;
                    if (fill != nullptr) fill(e, rx, ry, rw, rh, sw, sh, fillColor, fillAlpha);
                    v->UpdateView(wnd);
                    word |= 0x8081;
                }
                // A click or a fresh drag replaces the selection. When a selection was being
                // moved, the view is only redrawn, which clears the band; the move is committed
                // further down.
                if (selectable && tool->IsSelectRect() && (click || !selectMove)) {
                    if (hooks.EventSelectRect != nullptr) hooks.EventSelectRect(e, rx, ry, rw, rh, sw, sh, op);
                    v->UpdateView(wnd);
                } else {
                    v->DisplayView(wnd);
                }
            } else if (layer != nullptr && layer->IsVector() && selectable && !e->anchor.Operating() &&
                       !e->anchor.edited) {
                const int px = static_cast<int>(downImageX), py = static_cast<int>(downImageY);
                const int cx = static_cast<int>(curImageX), cy = static_cast<int>(curImageY);
                double wx = 0, wy = 0;
                v->ImageToClient(px, py, &wx, &wy);
                // Subtract takes precedence over add when both keys are held, and 0 means neither.
                const int mode = e->keyState.OnSelectSub() ? 2 : (e->keyState.OnSelectAdd() ? 1 : 0);
                if (hooks.EventPathRect != nullptr)
                    hooks.EventPathRect(e, static_cast<int>(wx), static_cast<int>(wy),
                                        static_cast<int>((cx - px) * zoom), static_cast<int>((cy - py) * zoom), mode);
                v->UpdateView(wnd);
                word |= 0x8080;
            }
        }
    }

    // Panel division along the dragged line.
    if (!vertexDrag && !wrongSelectButton && tool->IsDiv()) {
        WaitCursor wait;
        const int px = static_cast<int>(downImageX), py = static_cast<int>(downImageY);
        int ex = static_cast<int>(curImageX), ey = static_cast<int>(curImageY);
        // The press and end points are in unsnapped image coordinates, with the end point adjusted
        // by the Shift state. Ctrl is passed on to the division command.
        NoShiftSnap(core->ShiftKeyDown(), v, px, py, ex, ey);
        if (hooks.EventDivFrame != nullptr) hooks.EventDivFrame(e, px, py, ex, ey, Held(kKeyCtrl));
        v->UpdateView(wnd);
        word |= 0x80a1;
    }

    // Ellipses.
    if ((tool->IsFillEllipse() || tool->IsSelectEllipse()) && !vertexDrag && !wrongSelectButton) {
        WaitCursor wait;
        if (e->SelectKeydown() && e->RectEllipseEnabled()) {
            double rx, ry, rw, rh, sw, sh;
            GetFillSelectRect(rx, ry, rw, rh, sw, sh, shape.fixAspect, shape.fromCenter);
            if (editable && tool->IsFillEllipse() && (rw * rh != 0 || sw * sh != 0)) {
                if (hooks.EventFillEllipse != nullptr)
                    hooks.EventFillEllipse(e, rx, ry, rw, rh, sw, sh, fillColor, fillAlpha);
                v->UpdateView(wnd);
                word |= 0x8081;
            }
            if (selectable && tool->IsSelectEllipse() && (click || !selectMove)) {
                if (hooks.EventSelectEllipse != nullptr) hooks.EventSelectEllipse(e, rx, ry, rw, rh, sw, sh, op);
                v->UpdateView(wnd);
            } else {
                v->DisplayView(wnd);
            }
        }
    }

    // Brush shapes: a line, a rectangle or an ellipse drawn with the brush.
    const int64_t brushShape = control->brushShape;
    // IsExt(0) counts as a line whatever the brush shape is.
    const bool brushLine = (tool->IsBrush() && brushShape == BRUSH_SHAPE_LINE) || tool->IsExt(0);
    const bool brushRect = tool->IsBrush() && brushShape == BRUSH_SHAPE_RECT;
    const bool brushEllipse = tool->IsBrush() && brushShape == BRUSH_SHAPE_ELLIPSE;
    if (editable && (brushLine || brushRect || brushEllipse) && e->brush->ValidKeyState()) {
        TPointList outline;
        if (brushLine) {
            double ex = curImageX, ey = curImageY;
            // Shift snaps the end point relative to the press point before the two-point outline
            // is built.
            if (Held(kKeyShift)) SnapStraightImage(v, downImageX, downImageY, ex, ey);
            outline = {{downImageX, downImageY}, {ex, ey}};
        } else if (brushRect) {
            double rx, ry, rw, rh;
            GetBrushRect(rx, ry, rw, rh);
            // The view's rotation is passed on, so the rectangle is turned to match the
            // window-aligned rubber band.
            outline = BrushRectOutline(rx, ry, rx + rw, ry + rh, tool->IsBrushDot(), control->dotSize, rot);
        } else {
            double rx, ry, rw, rh;
            GetBrushRect(rx, ry, rw, rh);
            CShape s;
            // The ellipse is centred in the rectangle, turned by the view's rotation, and closed
            // before its vertices become the outline.
            s.Ellipse(rx + 0.5 * rw, ry + 0.5 * rh, rw, rh, rot);
            s.CloseVertex();
            outline = s.vertex;
        }
        WaitCursor wait;
        if (hooks.EventFillBrush != nullptr) hooks.EventFillBrush(e, outline, false, brushLine);
        v->UpdateView(wnd);
    }

    // The lasso and the wand.
    if (selectable && tool->IsSelectLasso()) word |= e->FinishPolygon(wnd);
    // The wand fills from the press point, and only on a left release that was not a selection
    // move or a drag begun with Space held.
    if (selectable && tool->IsSelectWand() && e->SelectKeydown() && !spaceAtPress && released == 1 && !selectMove) {
        if (hooks.EventSelectWand != nullptr)
            hooks.EventSelectWand(e, static_cast<int>(downImageX), static_cast<int>(downImageY), op,
                                  control->wandExtend, MangaCallback());
        v->UpdateView(wnd);
    }

    // A selection dragged by whole pixels.
    if (selectable && tool->IsSelect() && selectMove) {
        // Rounding is half up. An offset of 2.5 moves 3 pixels and -2.5 moves -2, so a
        // sub-half-pixel drag commits nothing.
        const int mx = static_cast<int>(std::floor(e->SelectMoveX() + 0.5));
        const int my = static_cast<int>(std::floor(e->SelectMoveY() + 0.5));
        if (mx != 0 || my != 0) {
            if (hooks.EventSelectMove != nullptr) hooks.EventSelectMove(e, mx, my);
            v->UpdateView(wnd);
        }
        // The flag is cleared even when the rounded move was zero, so the next gesture starts
        // fresh.
        selectMove = false;
    }

    if (transform) {
        // The handle hover is refreshed at the release point once the transform operation is over.
        if (hooks.OnTransform != nullptr)
            hooks.OnTransform(e, static_cast<int>(x), static_cast<int>(y), &e->transform, false);
        WaitCursor wait;
        v->UpdateViewDirty(wnd);
    }
    if (tool->IsViewRuler() && buttonDown) v->UpdateView(wnd);

    // The gradient along the snapped drag.
    if (tool->IsGrad()) {
        if (editable && buttonDown && e->SelectKeydown() && !spaceAtPress) {
            const int sx = static_cast<int>(downSnapImageX), sy = static_cast<int>(downSnapImageY);
            int ex = static_cast<int>(curSnapImageX), ey = static_cast<int>(curSnapImageY);
            ShiftSnap(core->ShiftKeyDown(), v, sx, sy, ex, ey);
            // buttonDown is cleared before the fill, so the ruler check below does not redraw a
            // second time for this release.
            buttonDown = false;
            // gradColor 3 selects the second gradient hook; every other value uses the first one.
            auto grad = control->gradColor == 3 ? hooks.EventFillGrad2 : hooks.EventFillGrad;
            if (grad != nullptr) grad(e, sx, sy, ex, ey, MangaCallback());
            v->UpdateView(wnd);
        }
        // These bits are set for the gradient tool even when nothing was drawn.
        word |= 0x8291;
    }

    // The bucket at the press point.
    if (editable && tool->IsFillBucket() && e->SelectKeydown() && !spaceAtPress && released == 1) {
        // The bucket always fills with the foreground colour; only a left release reaches here.
        const TBpp32 color = control->transparentColor ? TBpp32(0u) : control->Color();
        if (hooks.EventFillBucket != nullptr)
            hooks.EventFillBucket(e, static_cast<int>(downImageX), static_cast<int>(downImageY), color);
        v->UpdateView(wnd);
        word |= 0x23;
    }

    // The end of a pan or turn: the cached frame is dropped once no key holds
    // the hand any more, and after a key went down during the stroke.
    if (HandMode() != 0) {
        if (e->keys.NoKeydown()) e->EndHandUpdate(wnd);
        word |= 0x10;
    }
    if (e->keyDuringStroke) e->EndHandUpdate(wnd);

    // The pen-size drag: a click without movement keeps the stored size.
    if (penSizeDrag) {
        penSizeDrag = false;
        CBrushInfo* b = e->brush->StrokeBrush();
        // With no horizontal movement, the temporary size is set back to the brush's stored R.
        if (!penSizeChanged && b != nullptr) b->SetSizeTemp(b->R);
        v->UpdateView(wnd);
        word |= 0x404;
    }

    // The move tool: committed now, or kept pending on a raster layer until
    // the next layer action when every drag is not its own undo step.
    if (editable && tool->IsMove()) {
        // A raster layer with moveUndo off is only redrawn, and its move flags stay set. That is
        // what keeps the drag pending until OnLayerMoveDone runs later.
        if (!control->moveUndo && layer != nullptr && !layer->IsVector())
            v->UpdateView(wnd);
        else
            word |= OnLayerMoveDone();
    }

    // An edited vertex or bent outline is announced, a dragged object
    // committed, and the hover found again at the release point.
    const bool anchorOp = e->anchor.Operating();
    word |= AnchorRelease(e, wnd);
    if (e->anchor.objectMoveOp) {
        WaitCursor wait;
        if (hooks.EventLayerMove != nullptr) word |= hooks.EventLayerMove(e, true);
    }
    if (anchorOp) OnAnchor(e, static_cast<int>(x), static_cast<int>(y), &e->anchor);
    word |= MaterialRelease(e, wnd);

    // Zoom at the release: the zoom keys (unless a drag already zoomed) and
    // the zoom tools.
    if (!dragZoomStepped) {
        bool zoomed = false;
        // keyMode 7 zooms out and keyMode 6 zooms in, about the last pointer position.
        if (e->keyMode == 7 || e->keyMode == 6) {
            WaitCursor wait;
            if (e->keyMode == 7)
                v->event->OnZoomOut(wnd, static_cast<int>(curX), static_cast<int>(curY));
            else
                v->event->OnZoomIn(wnd, static_cast<int>(curX), static_cast<int>(curY));
            v->ResetMargin();
            e->handCacheValid = false;
            zoomed = true;
        } else if ((tool->IsViewZoomIn() || tool->IsViewZoomOut()) && released == 1 && e->NoKeydown() && !transform) {
            WaitCursor wait;
            if (tool->IsViewZoomIn())
                v->event->OnZoomIn(wnd);
            else
                v->event->OnZoomOut(wnd);
            zoomed = true;
        }
        if (zoomed) {
            dragZoomX = static_cast<int32_t>(x);
            dragZoomY = static_cast<int32_t>(y);
            dragZoomStepped = false;
            word |= 0x200014;
        }
    }

    // The right button picks the colour where the last move was.
    const CMangaSystem* system = System(e);
    // The right-button pick runs only when no stroke or polygon is pending, so it does not
    // interrupt one.
    if (system != nullptr && system->rightSpoit && !e->brush->Brushing() && !polygonStarted && e->polygon.empty() &&
        released == 2)
        word |= e->DoSpoit(0, 0);

    // A continuous drag zoom gets one full redraw at its end.
    if (dragZoomStepped && system != nullptr && system->dragZoomType == 1) v->UpdateView(wnd);

    // The operations are ended only after the release handlers above have read their state.
    e->anchor.EndOperation();
    e->transform.EndOperation();
    // A key released over another window leaves no key mode behind.
    if (e->keys.NoKeydownRT()) e->ClearKeyState(wnd);
    // The per-gesture state is reset, and the button goes back to 1 for the next press.
    buttonDown = false;
    button = 1;
    v->SetShowFrameMargin(false, -1);
    e->keyDuringStroke = false;
    dragZoomStepped = false;
    return word;
}

// --- the double click ---

uint32_t CMangaEventMouse::OnMouseDouble(win::HWND wnd) {
    CMangaEvent* e = owner;
    CMangaView* v = e->view;
    CMangaTool* tool = e->tool;
    uint32_t word = 0;
    // Marks the gesture as a double click for the handlers that check doubleClick.
    doubleClick = true;
    const int64_t shape = e->control->brushShape;
    // A double click closes a pending polygon or curve; the guide handler can add its own bits.
    if ((tool->UIPolygon(shape) || tool->UICurve(shape)) && e->SelectKeydown()) word = e->FinishPolygon(wnd);
    word |= SnapGuideDouble(e, wnd);
    // A lasso double click drops the points and deselects, except while a transform is active.
    if (tool->IsSelectLasso() && e->SelectKeydown() && !TransformActive(e)) {
        e->polygon.clear();
        if (CommandHooks().EventSelectDeselect != nullptr) CommandHooks().EventSelectDeselect(e);
        v->UpdateView(wnd);
    }
    // A double click resets the rotation to 0 with the rotate tool, a rotate key, or the move tool
    // with Shift held. rotResetTime then holds off the next turn drag.
    if (tool->IsViewRot() || keyRotate || (tool->IsViewMove() && Held(kKeyShift))) {
        WaitCursor wait;
        v->event->OnSetRot(wnd, 0.0, true);
        v->CorrectScrollBar();
        e->EndHandUpdate(wnd);
        rotResetTime = NTick();
        word |= 0x10;
    }
    return word;
}

}  // namespace neet
