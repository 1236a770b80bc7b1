/*
 * Implements the canvas input dispatcher: a process-wide event lock, key-combination predicates,
 * resets of the anchor and mouse state, and CMangaEvent itself. CMangaEvent forwards pointer
 * events to its mouse handler and answers whether the active layer, text or selection may be
 * touched at the pointer. It also runs shared actions: the eyedropper, finishing a polygon, the
 * crosshair mark, layer picking and the snap-curve ellipse. Queries read the mouse handler's
 * current image point, the engine's active layer and the system settings. Polygon and OnEvent
 * actions call optional CommandHooks function pointers; a null hook does nothing. Actions return
 * update-flag words.
 */
#include "engine/input/event.h"

#include <atomic>
#include <cmath>
#include <vector>

#include "engine/base/system.h"
#include "engine/base/tool_state.h"
#include "engine/document/align.h"
#include "engine/document/engine.h"
#include "engine/document/select.h"
#include "engine/document/system_settings.h"
#include "engine/document/vector_object.h"
#include "engine/image/dither_table.h"
#include "engine/image/draw_line.h"
#include "engine/input/control.h"
#include "engine/view/floating/view_floating.h"
#include "engine/view/view.h"
#include "engine/view/view_event.h"
#include "engine/view/view_info.h"

namespace neet {
namespace {

// Atomic so that the test and the set in TrySetEventLocked happen as one step.
std::atomic<bool> gEventLocked{false};

}  // namespace

bool EventLocked() { return gEventLocked.load(); }
void SetEventLocked(bool locked) { gEventLocked = locked; }
// exchange stores true and hands back the previous value. The result is true only for the caller
// that found the lock free.
bool TrySetEventLocked() { return !gEventLocked.exchange(true); }

// --- key conditions ---

bool CMangaKeyState::OnSelectAdd() const { return keys_->JustKeydown(kKeyShift) || MangaTool()->selectCombine == 1; }
// Ctrl alone, or tool setting 2, means subtract. Shift alone, or setting 1, means add, so both can
// be true together.
bool CMangaKeyState::OnSelectSub() const { return keys_->JustKeydown(kKeyCtrl) || MangaTool()->selectCombine == 2; }
bool CMangaKeyState::OnSelectNew() const { return !OnSelectAdd() && !OnSelectSub(); }
// Selection tools react with no key held or with an add or subtract combination. Moving
// additionally accepts Shift and Ctrl held together.
bool CMangaKeyState::OnSelectable() const { return keys_->NoKeydown() || OnSelectAdd() || OnSelectSub(); }
bool CMangaKeyState::OnMovable() const { return OnSelectable() || keys_->JustKeydown({kKeyShift, kKeyCtrl}); }
bool CMangaKeyState::OnHandRot() const {
    // Hand rotation accepts the non-conversion key alone, or Space with either Shift or Alt.
    return keys_->JustKeydown(kKeyNonConvert) || keys_->JustKeydown({kKeySpace, kKeyShift}) ||
           keys_->JustKeydown({kKeySpace, kKeyAlt});
}
bool CMangaKeyState::AtClearPoints() const { return IsKeydown(kKeyEscape); }

// --- anchor and mouse states ---

void CAnchorInfo::EndOperation() {
    // Clears every hit and operation flag. insertSegment -1 means no segment is targeted.
    vertexHit = insertHit = objectHit = edgeHit = false;
    anchorMoveOp = pickOp = objectMoveOp = false;
    materialOp = false;
    edited = false;
    insertSegment = -1;
    insertX = insertY = 0;
}

// The argument is ignored, and the button number returns to 1.
void CMangaEventMouse::InitStates(bool) {
    pressing = false;
    buttonDown = false;
    selectMove = false;
    doubleClick = false;
    stampOriginSet = false;
    button = 1;
}

void CMangaEventMouse::ClearStates(bool) {
    keyPan = keyRotate = false;
    layerMove = partMove = layerRotate = false;
    penSizeDrag = penSizeChanged = false;
    materialMove = materialRotate = false;
    rotCenterX = rotCenterY = 0;
}

// Records the press in window, image, snapped-image and snapped-client coordinates.
void CMangaEventMouse::SetMouseCoord(double x, double y) {
    CMangaView* v = owner->View();
    downX = x;
    downY = y;
    v->ClientToImage(x, y, &downImageX, &downImageY);
    // Without an engine or system settings the snapped point equals the raw image point.
    downSnapImageX = downImageX;
    downSnapImageY = downImageY;
    CMangaEngine* core = v->Core();
    if (core != nullptr && core->system != nullptr)
        MangaSnapImage(core->align, &core->system->grid, v->info->Zoom(), core->Dpi(), downImageX, downImageY,
                       &downSnapImageX, &downSnapImageY);
    // The snapped client point comes from the snapped image point, so drawing code can use it
    // unmapped.
    v->ImageToClient(downSnapImageX, downSnapImageY, &downSnapX, &downSnapY);
}

// --- the dispatcher ---

CMangaEvent::CMangaEvent(CMangaView* v, CMangaUndo* u, CMangaControl* c, CTablet* t)
    : view(v), tool(MangaTool()), undo(u), control(c), tablet(t), keyState(&keys) {
    // The handlers must exist before InitStates, which dereferences mouse and brush.
    brush = std::make_unique<CMangaEventBrush>(this);
    display = std::make_unique<CMangaEventDisplay>(this);
    mouse = std::make_unique<CMangaEventMouse>(this);
    InitStates(true);
    DitherTableUpdate();
}

CMangaEvent::~CMangaEvent() = default;

CMangaEngine* CMangaEvent::Core() const { return view != nullptr ? view->Core() : nullptr; }

void CMangaEvent::InitStates(bool keysToo) {
    mouse->InitStates(false);
    brush->brushing = false;
    // control may be null; polygon and key state are still reset.
    if (control != nullptr) control->Clear();
    polygon.clear();
    ClearStates(keysToo);
}

void CMangaEvent::ClearStates(bool keysToo) {
    mouse->ClearStates(false);
    if (keysToo) {
        keyMode = 0;
        keys.Clear();
    }
}

uint32_t CMangaEvent::OnMouseDown(win::HWND wnd, TButtonType button, double x, double y, double pressure) {
    return mouse->OnMouseDown(wnd, button, x, y, pressure);
}

uint32_t CMangaEvent::OnMouseMove(win::HWND wnd, TButtonType button, double x, double y, double pressure) {
    return mouse->OnMouseMove(wnd, button, x, y, pressure);
}

uint32_t CMangaEvent::OnMouseUp(win::HWND wnd, TButtonType button, double x, double y, double pressure) {
    // The flags are cleared before forwarding, so the next gesture starts with both off.
    subPixelInput = false;
    forcedMouse = false;
    return mouse->OnMouseUp(wnd, button, x, y, pressure);
}

uint32_t CMangaEvent::OnMouseDouble(win::HWND wnd) { return mouse->OnMouseDouble(wnd); }

uint32_t CMangaEvent::OnCancelBrush(win::HWND) {
    // The button is released before the brush cancels, so mouse state no longer reports a press
    // during the cancel.
    mouse->SetMouseDown(false);
    // The stroke driver closes nothing of a cancelled stroke.
    brush->CancelBrush();
    return 0;
}

bool CMangaEvent::Brushing() const { return brush->Brushing(); }

double CMangaEvent::MouseX() const { return mouse->curImageX; }
double CMangaEvent::MouseY() const { return mouse->curImageY; }

bool CMangaEvent::TransformActive() const {
    return view != nullptr && view->floating != nullptr && view->floating->TransformMode();
}

int CMangaEvent::ActiveIndex() const {
    CMangaEngine* core = Core();
    // Returns -1 when there is no engine or no active layer; callers treat a negative index as no
    // layer.
    if (core == nullptr || core->ActiveLayer() == nullptr) return -1;
    return core->layers.Current();
}

bool CMangaEvent::Editable() const {
    // Transform mode or button 4 blocks edits. The selectPen setting then allows editing
    // regardless of layer state. A right press with rightSpoit set is refused, since that button
    // picks colour.
    if (TransformActive() || mouse->button == 4) return false;
    CMangaEngine* core = Core();
    if (core == nullptr) return false;
    if (core->system != nullptr && core->system->selectPen) return true;
    const int i = ActiveIndex();
    if (i < 0 || !core->LayerVisible(i) || core->LayerLocked(i)) return false;
    if (core->system != nullptr && core->system->rightSpoit && mouse->buttonDown && mouse->button == 2) return false;
    return true;
}

bool CMangaEvent::EditableText(bool useActive, int index) const {
    if (TransformActive() || mouse->button == 4) return false;
    CMangaEngine* core = Core();
    if (core == nullptr) return false;
    if (core->system != nullptr && core->system->selectPen) return true;
    // On the active layer, a vector layer only needs to be visible and unlocked, while other
    // layers defer to the engine's CanAddText. An explicit index must name an existing, visible,
    // unlocked layer.
    if (useActive) {
        const int i = ActiveIndex();
        const CMangaLayer* layer = core->LayerAt(i);
        if (layer != nullptr && layer->IsVector()) {
            if (!core->LayerVisible(i) || core->LayerLocked(i)) return false;
        } else if (!core->CanAddText(i)) {
            return false;
        }
    } else if (index < 0 || core->LayerAt(index) == nullptr || !core->LayerVisible(index) || core->LayerLocked(index)) {
        return false;
    }
    if (core->system != nullptr && core->system->rightSpoit && mouse->buttonDown && mouse->button == 2) return false;
    return true;
}

bool CMangaEvent::Selectable() const {
    if (TransformActive() || mouse->button == 4) return false;
    CMangaEngine* core = Core();
    if (core != nullptr && core->system != nullptr && core->system->rightSpoit && mouse->buttonDown &&
        mouse->button == 2)
        return false;
    return true;
}

TSelectOp CMangaEvent::SelectOp() const {
    // Subtract is tested first. For example, Shift alone with tool setting 2 makes both predicates
    // true and yields 2.
    if (keyState.OnSelectSub()) return 2;
    if (keyState.OnSelectAdd()) return 1;
    return 0;
}

namespace {

bool TextEntryAllowed(const CMangaEvent& e, bool transformActive) {
    // Space or the non-conversion key blocks text entry whether seen in the key history or in the
    // raw key table.
    return e.tool->IsText() && !transformActive && !e.keys.JustKeydown(kKeySpace) &&
           !e.keys.JustKeydown(kKeyNonConvert) && e.keys.KeyState(0)[kKeySpace] == 0 &&
           e.keys.KeyState(0)[kKeyNonConvert] == 0;
}

bool RegionHolds(const CMangaVector* v, double x, double y) {
    const NRECT r = v->RegionRect();
    // Half-open test: a region at x = 10 with width 5 holds 10 through 14.999…, but not 15.
    return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}

bool LayerHolds(const CMangaLayer* l, int x, int y) {
    // The layer's rectangle is its offset plus its own size, not the document's bounds.
    return x >= l->prop.ofsX && y >= l->prop.ofsY && x < l->prop.ofsX + l->Width() && y < l->prop.ofsY + l->Height();
}

}  // namespace

bool CMangaEvent::CanEditTextVector(int* layer, int* object, bool activate) {
    if (!TextEntryAllowed(*this, TransformActive())) return false;
    CMangaEngine* core = Core();
    if (core == nullptr) return false;
    // Layers are scanned from the last index down and objects from index 0 up. The first visible
    // text object holding the pointer wins.
    for (int i = core->layers.Count() - 1; i >= 0; --i) {
        CMangaLayer* l = core->LayerAt(i);
        if (l == nullptr || !l->IsVector() || !core->LayerVisible(i) || core->LayerLocked(i)) continue;
        for (int k = 0; k < l->objects.Count(); ++k) {
            const CMangaVector* v = l->objects.Item(k);
            if (v == nullptr || !v->prop.visible || v->prop.type != VectorText || !RegionHolds(v, MouseX(), MouseY()))
                continue;
            // With activate set, the hit layer also becomes the engine's active layer.
            if (activate) core->SetActive(i);
            if (layer != nullptr) *layer = i;
            if (object != nullptr) *object = k;
            return true;
        }
    }
    return false;
}

bool CMangaEvent::CanEditTextLayer(int* layer) const {
    if (!TextEntryAllowed(*this, TransformActive())) return false;
    CMangaEngine* core = Core();
    if (core == nullptr || core->layers.Count() == 0) return false;
    const int x = static_cast<int>(MouseX()), y = static_cast<int>(MouseY());
    const int a = ActiveIndex();
    const CMangaLayer* active = core->LayerAt(a);
    // The active text layer is preferred over overlapping text layers. Failing that, layers are
    // scanned from index 0 upward.
    if (active != nullptr && active->IsText() && core->LayerVisible(a) && !core->LayerLocked(a) &&
        LayerHolds(active, x, y)) {
        if (layer != nullptr) *layer = a;
        return true;
    }
    for (int i = 0; i < core->layers.Count(); ++i) {
        const CMangaLayer* l = core->LayerAt(i);
        if (l == nullptr || !l->IsText() || !core->LayerVisible(i) || core->LayerLocked(i) || !LayerHolds(l, x, y))
            continue;
        if (layer != nullptr) *layer = i;
        return true;
    }
    return false;
}

bool CMangaEvent::CanAddText(int x, int y) const {
    // Any held key blocks adding text.
    if (!tool->IsText() || !keys.NoKeydown() || TransformActive()) return false;
    CMangaEngine* core = Core();
    if (core == nullptr) return false;
    const int a = ActiveIndex();
    if (!core->CanAddText(a)) return false;
    const CMangaLayer* active = core->LayerAt(a);
    // On a vector layer, adding is refused only where a visible text object already covers the
    // point, because that text is edited instead. Elsewhere adding is refused wherever an existing
    // text layer could be edited.
    if (active != nullptr && active->IsVector()) {
        for (int k = 0; k < active->objects.Count(); ++k) {
            const CMangaVector* v = active->objects.Item(k);
            if (v != nullptr && v->prop.visible && v->prop.type == VectorText && RegionHolds(v, x, y)) return false;
        }
        return true;
    }
    return !CanEditTextLayer(nullptr);
}

int CMangaEvent::InsideMaterial() const {
    CMangaEngine* core = Core();
    const CMangaLayer* l = core != nullptr ? core->ActiveLayer() : nullptr;
    // Returns -1 when there is no overlay; otherwise IsInside writes the index, which stays -1 on
    // a miss.
    if (l == nullptr || !l->overlay.Exists()) return -1;
    int index = -1;
    l->overlay.IsInside(MouseX(), MouseY(), &index);
    return index;
}

bool CMangaEvent::RectEllipseEnabled() const {
    CMangaEngine* core = Core();
    const CMangaLayer* l = core != nullptr ? core->ActiveLayer() : nullptr;
    if (l == nullptr) return false;
    // Disabled only for a vector layer, with UseRM set, under a fill rectangle, fill ellipse or
    // fill frame-rectangle tool.
    return !l->IsVector() || !view->info->UseRM() ||
           !(tool->IsFillRect() || tool->IsFillEllipse() || tool->IsFillFrameRect());
}

// The drag offset in image units, or 0 when no selection is moving.
double CMangaEvent::SelectMoveX() const { return mouse->selectMove ? mouse->curImageX - mouse->downImageX : 0.0; }
double CMangaEvent::SelectMoveY() const { return mouse->selectMove ? mouse->curImageY - mouse->downImageY : 0.0; }

int CMangaEvent::SelectPixelGet() const {
    CMangaEngine* core = Core();
    const CMangaSelect* s = core != nullptr ? core->ActiveSelect() : nullptr;
    if (s == nullptr) return 0;
    // floor rather than truncation: -0.5 becomes -1 and fails the bounds test instead of landing
    // on column 0.
    const int x = static_cast<int>(std::floor(MouseX())), y = static_cast<int>(std::floor(MouseY()));
    if (x < 0 || y < 0 || x >= s->mask.Width() || y >= s->mask.Height()) return 0;
    // Flat tiles of any value count as the mask's own pixels: an empty mask
    // alone means "no selection".
    if (!s->HasPixels()) return 255;
    return s->mask.PixelGet(x, y).value;
}

bool CMangaEvent::SelectPixelExists() const {
    CMangaEngine* core = Core();
    const CMangaSelect* s = core != nullptr ? core->ActiveSelect() : nullptr;
    if (s == nullptr || !s->HasPixels()) return false;
    const int x = static_cast<int>(std::floor(MouseX())), y = static_cast<int>(std::floor(MouseY()));
    if (x < 0 || y < 0 || x >= s->mask.Width() || y >= s->mask.Height()) return false;
    return s->mask.PixelGet(x, y).value != 0;
}

bool CMangaEvent::CursorIsInsideCanvas() const {
    CMangaEngine* core = Core();
    if (core == nullptr) return false;
    return MouseX() >= 0 && MouseY() >= 0 && MouseX() < core->width && MouseY() < core->height;
}

uint32_t CMangaEvent::DoSpoit(int, int) {
    if (TransformActive()) return 0;
    CMangaEngine* core = Core();
    if (core == nullptr) return 0;
    // The pointer is truncated to whole pixels; the two engine flags come from the control's
    // eyedropper settings.
    control->SetColor(core->PixelGetDetail(static_cast<int>(MouseX()), static_cast<int>(MouseY()),
                                           control->spoitIgnoreColor, control->spoitIgnoreDraft));
    return 0x1000;
}

uint32_t CMangaEvent::FinishPolygon(win::HWND wnd) {
    if (polygon.empty()) return 0;
    // The wait cursor spans the hook call and is restored after the redraw.
    const win::HCURSOR cursor = BeginWaitCursor();
    const TSelectOp op = SelectOp();
    // With transparentColor set, the fill colour is 0 instead of the current colour.
    const TBpp32 color = control->transparentColor ? TBpp32(0u) : control->Color();
    const auto alpha = static_cast<uint8_t>(control->fillAlpha);
    const CCommandHooks& h = CommandHooks();
    if (tool->IsFillPolygon()) {
        if (h.EventFillPolygon != nullptr) h.EventFillPolygon(this, polygon, color, alpha);
    } else if (tool->IsFillLine()) {
        if (h.EventFillLine != nullptr) h.EventFillLine(this, polygon, color, alpha);
    } else if (tool->IsFillFrame()) {
        if (h.EventFillFrame != nullptr) h.EventFillFrame(this, polygon, color, alpha);
    } else if ((tool->IsSelectPolygon() || tool->IsSelectLasso()) && !mouse->selectMove) {
        if (h.EventSelectPolygon != nullptr) h.EventSelectPolygon(this, polygon, op);
    } else if (tool->IsBrush()) {
        // Shape 3 repeats the first point at the end before the fill hook. The hook's last
        // argument is true only for shape 6.
        if (control->brushShape == 3 && !polygon.empty()) polygon.push_back(polygon.front());
        if (control->brushShape == 2 || control->brushShape == 3 || control->brushShape == 6) {
            if (h.EventFillBrush != nullptr) h.EventFillBrush(this, polygon, false, control->brushShape == 6);
        }
    }
    // Cleared on every path, including tools with no branch, so points never carry into the next
    // polygon.
    polygon.clear();
    view->UpdateView(wnd);
    EndWaitCursor(cursor);
    return 0x8013;
}

void CMangaEvent::OnMark(win::HWND wnd) {
    // The cache is refreshed before the lock is taken; the lock is then held through drawing and
    // pushing.
    view->UpdateViewCache();
    std::lock_guard lock(view->ViewImageLock());
    CImageViewWin32* image = view->ViewCache();
    if (image == nullptr) return;
    const double x = std::floor(mouse->curX), y = std::floor(mouse->curY);
    const double w = image->Width(), h = image->Height();
    // Each axis gets two adjacent one-pixel lines in the two colours at alpha 128, placed at the
    // floored client pointer.
    DrawLine(static_cast<CImage32*>(image), 0.0, y, w, y, TBpp32(0xFFFF0000u), 128);
    DrawLine(static_cast<CImage32*>(image), 0.0, y + 1, w, y + 1, TBpp32(0xFFFFFFFFu), 128);
    DrawLine(static_cast<CImage32*>(image), x, 0.0, x, h, TBpp32(0xFFFF0000u), 128);
    DrawLine(static_cast<CImage32*>(image), x + 1, 0.0, x + 1, h, TBpp32(0xFFFFFFFFu), 128);
    view->PushDisplay(wnd, image);
}

uint32_t CMangaEvent::SetLayerActive(int x, int y) {
    CMangaEngine* core = Core();
    if (core == nullptr) return 0;
    std::vector<int> found;
    // The first pass asks with true; only if it finds nothing is the query repeated with false.
    if (!core->PixelGetExist(x, y, true, found)) core->PixelGetExist(x, y, false, found);
    if (found.empty()) return 0;
    const win::HCURSOR cursor = BeginWaitCursor();
    // A pending move of the move tool belongs to the layer it was made on.
    if (found.front() != core->layers.Current()) mouse->OnLayerMoveDone();
    core->SetActive(found.front());
    CMangaLayer* layer = core->ActiveLayer();
    if (layer != nullptr && layer->overlay.Exists()) {
        int index = -1;
        layer->overlay.GetPixel(x, y, &index);
        // The overlay index is range-checked before the selection changes.
        if (index >= 0 && index < layer->overlay.list.Count()) {
            layer->overlay.list.ClearSelected();
            layer->overlay.list.SetSelected(index, true);
            layer->overlay.list.select_adjust();
        }
    }
    // Each visible object is rendered, from the topmost index down, into a one-row strip as wide
    // as the document. oy = -y shifts image row y onto row 0; for example, y = 40 gives oy = -40.
    // The first object with non-zero alpha at x becomes the only selected object.
    if (layer != nullptr && layer->IsVector() && core->width > 0) {
        CImage32 strip;
        if (strip.Resize(core->width, 1)) {
            for (int k = layer->objects.Count() - 1; k >= 0; --k) {
                CMangaVector* v = layer->objects.Item(k);
                if (v == nullptr || !v->prop.visible) continue;
                // Clearing per object keeps an earlier object's pixels from counting as a hit.
                strip.Fill(TBpp32(0u));
                CRenderVectorInfo info;
                info.ox = 0;
                info.oy = -y;
                v->RenderObject(&strip, &info);
                if (x >= 0 && x < strip.Width() && strip.PixelGet(x, 0).a != 0) {
                    layer->objects.ClearSelected();
                    layer->objects.SetSelected(k, true);
                    layer->objects.select_adjust();
                    break;
                }
            }
        }
    }
    EndWaitCursor(cursor);
    return 0x100202;
}

uint32_t CMangaEvent::SetLayerActive() {
    // The press point is truncated to whole image pixels.
    return SetLayerActive(static_cast<int>(mouse->downImageX), static_cast<int>(mouse->downImageY));
}

bool CMangaEvent::ChangeActiveObject(win::HWND wnd, int layer, int object) {
    // The same pair returns false without a redraw.
    if (layer == activeLayer && object == activeObject) return false;
    activeLayer = layer;
    activeObject = object;
    view->UpdateView(wnd);
    return true;
}

bool CMangaEvent::SetSnapCurveEllipse(bool checkSize) {
    CMangaEngine* core = Core();
    if (core == nullptr || core->align == nullptr) return false;
    CMangaAlign* align = core->align;
    align->curve.clear();
    // Builds the ellipse inscribed in the box from the press to the pointer. For example, a press
    // at (0, 0) and the pointer at (10, 6) give centre (5, 3) and radii 5 and 3, whose product of
    // 15 passes the size check.
    const double cx = (mouse->downImageX + mouse->curImageX) * 0.5, cy = (mouse->downImageY + mouse->curImageY) * 0.5;
    const double rx = mouse->curImageX - cx, ry = mouse->curImageY - cy;
    // Sizes with a radius product of 9 or less are refused, for example 3 by 3. The curve has
    // already been emptied by then.
    if (checkSize && std::fabs(rx) * std::fabs(ry) <= 9.0) return false;
    // 33 points step by 2π/32, so the last point repeats the first (at angle 0, the point cx, cy +
    // ry) and closes the ring.
    for (int k = 0; k <= 32; ++k) {
        const double a = k * 0.03125 * M_PI * 2;
        align->curve.push_back(CAlignPoint(cx + rx * std::sin(a), cy + ry * std::cos(a)));
    }
    return true;
}

int CMangaEvent::OnSnapCurveVertex() const {
    CMangaEngine* core = Core();
    if (core == nullptr || core->align == nullptr) return -1;
    const CMangaAlign* align = core->align;
    // Vertex picking needs an open curve guide, not being set, with Ctrl alone held.
    if (align->setting || align->Brush() != AlignBrushCurve || align->closed || !keys.JustKeydown(kKeyCtrl)) return -1;
    if (align->curve.empty()) return -1;
    double px = 0, py = 0;
    // Distances are measured in client pixels, so the 8-pixel reach is the same at any zoom. Ties
    // keep the lower index.
    view->ImageToClient(align->cursorX, align->cursorY, &px, &py);
    int best = -1;
    double bestDistance = 0;
    for (int i = 0; i < static_cast<int>(align->curve.size()); ++i) {
        double vx = 0, vy = 0;
        view->ImageToClient(align->curve[i].x, align->curve[i].y, &vx, &vy);
        const double d = std::hypot(vx - px, vy - py);
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return bestDistance < 8.0 ? best : -1;
}

uint32_t CMangaEvent::OnEvent(win::HWND, TMangaEvent command) {
    const CCommandHooks& h = CommandHooks();
    // A null hook yields 0.
    const auto run = [this](uint32_t (*f)(CMangaEvent*)) { return f != nullptr ? f(this) : 0u; };
    switch (command) {
    // Selection commands and copy discard the hook's result and return 0. Clear, fill and cut pass
    // their result through.
    case 0: run(h.EventSelectAll); return 0;
    case 1: run(h.EventSelectDeselect); return 0;
    case 2: run(h.EventSelectInverse); return 0;
    case 3: return run(h.EventLayerClear);
    case 4: return run(h.EventLayerFill);
    case 5: return run(h.EventCut);
    case 6: run(h.EventCopy); return 0;
    default: return 0;
    }
}

}  // namespace neet
