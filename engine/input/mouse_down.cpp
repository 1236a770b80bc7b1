// The press of a gesture: where it lands and which tool state it starts.
#include <cmath>

#include "engine/base/system.h"
#include "engine/base/tool_state.h"
#include "engine/brush/brush_info.h"
#include "engine/document/align.h"
#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/input/anchor.h"
#include "engine/input/control.h"
#include "engine/input/event.h"
#include "engine/input/material_edit.h"
#include "engine/view/floating/view_floating.h"
#include "engine/view/view.h"
#include "engine/view/view_command.h"
#include "engine/view/view_event.h"

namespace neet {
namespace {

// True only when the view, its floating and its transform mode are all present.
bool FloatingTransform(const CMangaView* view) {
    return view != nullptr && view->floating != nullptr && view->floating->TransformMode();
}

}  // namespace

// Only the key's low byte indexes key table 0.
bool CMangaEventMouse::Held(uint16_t key) const { return owner->keys.KeyState(0)[key & 0xFF] != 0; }

bool CMangaEventMouse::ObjectMoving() const { return layerMove || owner->anchor.objectMoveOp; }

bool CMangaEventMouse::HandShift() const { return owner->tool->IsViewMove() && Held(kKeyShift); }

// Returns 0 for no hand action, 1 to pan and 2 to rotate. A selection move or a held Ctrl gives 0.
// Next, the pan or rotate key counts while its key mode is current and the button is down. Then
// the hand tool pans, or rotates with Shift, except during a floating transform. Last, the
// rotation tool rotates.
int CMangaEventMouse::HandMode() const {
    if (selectMove || Held(kKeyCtrl)) return 0;
    if (keyPan && owner->keyMode == 1 && buttonDown) return 1;
    if (keyRotate && owner->keyMode == 2 && buttonDown) return 2;
    if (owner->tool->IsViewMove() && buttonDown) {
        if (FloatingTransform(owner->view)) return 0;
        return Held(kKeyShift) ? 2 : 1;
    }
    if (owner->tool->IsViewRot() && buttonDown) return FloatingTransform(owner->view) ? 0 : 2;
    return 0;
}

// The steps run in a fixed order. First the overlay buttons, a move step, a double click and the
// snap guides can each end the press. Then the button is recorded. After that the brush, stamp,
// text, anchors, materials, transform, eyedropper, move, selection and polygon steps each add bits
// to the update word.
uint32_t CMangaEventMouse::OnMouseDown(win::HWND wnd, TButtonType pressed, double x, double y, double pressure) {
    CMangaView* view = owner->view;
    CMangaTool* tool = owner->tool;
    CMangaControl* control = owner->control;
    uint32_t result = 0;
    // Outside the client area nothing happens and no state changes, so the
    // bounds come before the pressing flag.
    if (x < 0 || y < 0 || x >= view->ClientWidth() || y >= view->ClientHeight()) return 0;

    pressing = true;
    if (view->event != nullptr) view->event->SetMouseDown(true);
    CMangaEngine* core = view->Core();
    CMangaLayer* layer = core != nullptr ? core->ActiveLayer() : nullptr;
    CMangaAlign* align = core != nullptr ? core->align : nullptr;
    const CMangaSystem* system = core != nullptr ? core->system : nullptr;
    const bool selectPen = system != nullptr && system->selectPen;
    polygonStarted = !owner->polygon.empty();
    spaceAtPress = Held(kKeySpace);
    bool editable = owner->Editable();
    const bool selectable = owner->Selectable();

    // An overlay button with a callback takes the press before the coordinates, the snap guides or
    // any tool state.
    CMangaViewOverlayButton* overlay = view->overlayButtons.Inside(static_cast<int>(x), static_cast<int>(y));
    if (overlay != nullptr && overlay->HasCallback()) {
        overlay->DoCallback();
        return result;
    }

    // The coordinates and a move step run before any tool state starts.
    SetMouseCoord(x, y);
    // The captions are left alone during a floating transform.
    if (!(view->floating != nullptr && view->floating->TransformMode())) {
        owner->SetCaptionDefault();
        owner->SetCaptionTemporary();
    }
    OnMouseMove(wnd, pressed, x, y, pressure);

    // A double click ends the press here for the text tool, or for a polygon or curve tool while
    // the selectable keys allow it. Other tools continue and set the button down again below.
    if (doubleClick) {
        doubleClick = false;
        pressing = false;
        buttonDown = false;
        const bool polygonTool = tool->UIPolygon(control->brushShape) || tool->UICurve(control->brushShape);
        if ((polygonTool && owner->keyState.OnSelectable()) || tool->IsText()) return result;
    }
    // The snap guides.
    bool snapTaken = false;
    CheckMouseDownSnap(wnd, pressed, result, snapTaken);
    if (snapTaken) return result;

    buttonDown = true;
    button = pressed;
    pressTime = NTick();
    // The hand cache is built only when a pan or rotation would start and no floating transform is
    // running.
    if (HandMode() != 0 && !FloatingTransform(view)) owner->CreateHandCache(wnd);

    // The brush press.
    if (tool->IsBrush() || selectPen) {
        if (control->brushShape == BRUSH_SHAPE_FREEHAND && owner->brush->CanBeginBrush())
            owner->OnMouseBrushDraw(wnd, pressed, x, y, pressure);
        if (owner->keyMode == 3 && !tool->IsBrushDot()) {
            penSizeDrag = true;
            penSizeChanged = false;
            penSizeLastX = static_cast<int32_t>(x);
            owner->SetCaptionDefault();
        }
    }

    if (owner->keyMode == 11 && selectable) result |= owner->SetLayerActive();

    if (editable) {
        // A press in mode 9 sets the stamp origin and marks it pending. The next press with no
        // keys sets the target, and the offset is origin minus target. Example: origin (100, 50)
        // and target (300, 80) give an offset of (−200, −30).
        if (tool->IsBrushStamp()) {
            if (owner->keyMode == 9) {
                stampOriginX = static_cast<int32_t>(downImageX);
                stampOriginY = static_cast<int32_t>(downImageY);
                stampOriginSet = true;
                stampOriginPending = true;
                result |= 0x10000;
            } else if (owner->NoKeydown() && stampOriginPending) {
                stampTargetX = static_cast<int32_t>(downImageX);
                stampTargetY = static_cast<int32_t>(downImageY);
                stampOriginPending = false;
                CBrushInfo* brush = owner->brush->StrokeBrush();
                if (brush != nullptr) {
                    brush->stampOffsetX = stampOriginX - stampTargetX;
                    brush->stampOffsetY = stampOriginY - stampTargetY;
                }
            }
        }
        // The straight brush fills from the last brush point to the press point. The press point
        // then becomes the start of the next segment. This is skipped while a guide is being set.
        if (tool->IsBrush() && control->brushShape == BRUSH_SHAPE_FREEHAND && owner->keyMode == 10 &&
            (align == nullptr || !align->setting)) {
            const win::HCURSOR cursor = BeginWaitCursor();
            const TPointList line{{lastBrushX, lastBrushY}, {downImageX, downImageY}};
            const CCommandHooks& h = CommandHooks();
            if (h.EventFillBrush != nullptr) h.EventFillBrush(owner, line, false, true);
            view->UpdateView(wnd);
            lastBrushX = downImageX;
            lastBrushY = downImageY;
            EndWaitCursor(cursor);
        }
    }

    // A hit object starts an object move, unless Space is held for panning.
    if (owner->anchor.objectHit && !Held(kKeySpace)) owner->anchor.objectMoveOp = true;

    int textLayer = -1;
    if (tool->IsText() && owner->CanEditTextLayer(&textLayer)) {
        owner->anchor.objectMoveOp = true;
        core->SetActive(textLayer);
        result |= 0x103;
    }
    // The path tool's anchors and the layer's materials.
    AnchorPress(owner, wnd);
    // Adds strip commands' 0x221 to the update word. The other material presses add nothing.
    result |= MaterialPress(owner);

    // The transform hit gives 2 for rotate, 1 for move and 0 for a handle drag. Ctrl on a handle
    // of a rotate-and-zoom floating switches it to free form.
    if (FloatingTransform(view)) {
        const CCommandHooks& h = CommandHooks();
        if (h.OnTransform != nullptr) {
            CTransformInfo& t = owner->transform;
            const int hit = h.OnTransform(owner, static_cast<int>(x), static_cast<int>(y), &t, true);
            if (hit == 2) t.rotateOp = true;
            if (hit == 1) t.moveOp = true;
            if (hit == 0) {
                t.handleDrag = true;
                if (Held(kKeyCtrl) && view->floating->TypeRotZoom()) {
                    view->floating->kind = CMangaViewFloating::KindFree;
                    view->UpdateView(wnd);
                }
            }
        }
    }

    int textVectorLayer = -1, textObject = -1;
    // The text object under the press becomes the only one selected, and an object move starts.
    if (owner->CanEditTextVector(&textVectorLayer, &textObject, true)) {
        CMangaLayer* l = core->LayerAt(textVectorLayer);
        if (l != nullptr) {
            l->objects.ClearSelected();
            l->objects.SetSelected(textObject, true);
            l->objects.select_adjust();
        }
        owner->activeLayer = textVectorLayer;
        owner->activeObject = textObject;
        result |= 0x980;
        owner->anchor.objectMoveOp = true;
    }

    dragZoomX = static_cast<int32_t>(x);
    dragZoomY = static_cast<int32_t>(y);

    // The eyedropper runs only with button 1 inside the canvas. It needs either the eyedropper
    // tool with no keys, or mode 8 with any tool but the stamp.
    if (owner->CursorIsInsideCanvas() && button == 1 &&
        ((tool->IsViewSpoit() && owner->NoKeydown()) || (!tool->IsBrushStamp() && owner->keyMode == 8)))
        result |= owner->DoSpoit(0, 0);

    // The layer and editability are read again because the active layer may have just changed.
    if (tool->IsMove() && owner->keyState.OnSelectable() && control->moveActive2 && selectable) {
        result |= owner->SetLayerActive();
        layer = core != nullptr ? core->ActiveLayer() : nullptr;
        editable = owner->Editable();
    }

    // Only one of part move, layer move and rotation starts per gesture. With pixels selected on a
    // non-vector layer, only the selected part moves, otherwise the whole layer moves. A locked
    // layer blocks both. A vector layer first gives its centre for the rotation.
    if (tool->IsMove() && editable && owner->keyState.OnMovable() && button == 1 && layer != nullptr) {
        if (layer->IsVector()) layer->VectorCenter(&rotCenterX, &rotCenterY);
        if (!layerMove && !partMove && !layerRotate) {
            const bool shift = Held(kKeyShift), ctrl = Held(kKeyCtrl);
            core->SetMoveShift(shift);
            if (tool->IsMoveMove() && !layer->Locked()) {
                if (owner->SelectPixelExists() && !layer->IsVector() && view->floating != nullptr) {
                    partMove = true;
                    const win::HCURSOR cursor = BeginWaitCursor();
                    // Without Ctrl the selected pixels are cut out of the layer.
                    view->floating->BeginMovePart(!ctrl, shift);
                    view->UpdateView(wnd);
                    EndWaitCursor(cursor);
                } else {
                    layerMove = true;
                }
            }
            if (tool->IsMoveRot()) layerRotate = true;
        }
        owner->SetCaptionOffset();
    }

    // A press on an existing selection moves it, but only with no keys held and no polygon being
    // collected.
    if (selectable && tool->IsSelect() && owner->NoKeydown() && button == 1 && !selectPen &&
        owner->SelectPixelExists() && owner->polygon.empty()) {
        selectMove = true;
        owner->SetCaptionOffset();
    }

    // Collecting points needs a polygon or curve shape. A fill needs an editable layer, a
    // selection needs a selectable one, and a brush is blocked while Shift is held.
    const bool collects = (tool->UIPolygon(control->brushShape) || tool->UICurve(control->brushShape)) &&
                          (!tool->IsFill() || editable) && (!tool->IsSelect() || selectable) &&
                          (!tool->IsBrush() || !Held(kKeyShift));
    if (collects && owner->keyState.OnSelectable()) {
        TPointList& points = owner->polygon;
        // The right button removes the last point.
        if (button == 2) {
            if (!points.empty()) points.pop_back();
            ViewDrawCommandClear();
            view->UpdateView(wnd);
        } else if (button == 1) {
            // Rounds the snapped press to a whole pixel, e.g. 10.6 becomes 11. The point is added
            // only when it differs from the last one, when it is not the first point of a
            // selection move, when a fill has no keys held, and when the layer is unlocked, which
            // is not required for a selection.
            const CVector2<double> p(static_cast<int>(downSnapImageX + 0.5), static_cast<int>(downSnapImageY + 0.5));
            const bool differs = points.empty() || points.back().x != p.x || points.back().y != p.y;
            const bool moveFree = !points.empty() || !selectMove;
            const bool keysFree = !tool->IsFill() || owner->NoKeydown();
            const bool unlocked = tool->IsSelect() || (layer != nullptr && !layer->Locked());
            if (differs && moveFree && keysFree && unlocked) points.push_back(p);
        }
        // A second move step, so that the preview includes the new point.
        OnMouseMove(wnd, pressed, x, y, pressure);
    }
    return result;
}

}  // namespace neet
