// The status captions' builders and the dispatcher's setters that store them.
#include "engine/input/caption.h"

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "engine/base/message.h"
#include "engine/base/numeric.h"
#include "engine/base/text.h"
#include "engine/base/tool_state.h"
#include "engine/base/utility.h"
#include "engine/brush/brush_info.h"
#include "engine/document/align.h"
#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/image/color_model.h"
#include "engine/input/control.h"
#include "engine/input/event.h"
#include "engine/view/floating/view_floating.h"
#include "engine/view/view.h"
#include "engine/view/view_info.h"

namespace neet {
namespace {

std::wstring N(int v) { return IntToStringN(v); }

// Half up, as the move distances are shown.
int RoundHalfUp(double v) { return static_cast<int>(std::floor(v + 0.5)); }

bool TransformActive(const CMangaEvent* e) {
    return e->view != nullptr && e->view->floating != nullptr && e->view->floating->TransformMode();
}

const CMangaVector* ActiveObject(const CMangaLayer* l) {
    if (l == nullptr || !l->IsVector()) return nullptr;
    return l->objects.Item(l->objects.Current());
}

bool SelectPenOn(const CMangaEvent* e) {
    const CMangaEngine* core = e->Core();
    return core != nullptr && core->system != nullptr && core->system->selectPen;
}

}  // namespace

std::wstring CMangaCaption::Coord(CMangaEvent* e) {
    const CMangaEventMouse* m = e->Mouse();
    return S(28) + L" ( " + N(static_cast<int>(m->curSnapImageX)) + L", " + N(static_cast<int>(m->curSnapImageY)) +
           L" )";
}

// Lists the layers that have a pixel under the cursor and marks the first one found with " * ".
// PixelGetExist runs first with true; only when that returns false does it run again with false,
// filling the same vector. With no core, found stays empty, so the loop below runs only when core
// is non-null.
std::wstring CMangaCaption::LayerPick(CMangaEvent* e) {
    CMangaEngine* core = e->Core();
    std::vector<int> found;
    if (core != nullptr) {
        const int x = static_cast<int>(e->Mouse()->curImageX), y = static_cast<int>(e->Mouse()->curImageY);
        if (!core->PixelGetExist(x, y, true, found)) core->PixelGetExist(x, y, false, found);
    }
    // Nothing found still shows the label followed by an empty pair of brackets.
    if (found.empty()) return S(56) + L" [ ]";
    std::wstring text = S(56) + L" ";
    for (size_t i = 0; i < found.size(); ++i) {
        // A layer index that no longer resolves shows as an empty name instead of being skipped.
        const CMangaLayer* l = core->LayerAt(found[i]);
        text += L"[" + std::wstring(i == 0 ? L" * " : L"") + (l != nullptr ? l->Name() : std::wstring()) + L"] ";
    }
    return text;
}

// Only the fill and select tools take their aspect and centre flags from the control; for every
// other tool both stay false and the plain corner-and-size form is shown.
std::wstring CMangaCaption::Rect(CMangaEvent* e) {
    const CMangaEventMouse* m = e->Mouse();
    const CMangaTool* tool = e->Tool();
    const CMangaControl* c = e->Control();
    bool fixAspect = false, fromCenter = false;
    if (tool->IsFill()) {
        fixAspect = c->fillAspect;
        fromCenter = c->fillCenter;
    } else if (tool->IsSelect()) {
        fixAspect = c->selectAspect;
        fromCenter = c->selectCenter;
    }
    const double px = m->downSnapImageX, py = m->downSnapImageY;
    const double mx = m->curSnapImageX, my = m->curSnapImageY;
    // Shows both corners and the absolute size. For example, down (10, 20) and cursor (4, 50) give
    // the size ( 6, 30 ).
    if (!fixAspect && !fromCenter) {
        return S(29) + L" ( " + N(static_cast<int>(px)) + L", " + N(static_cast<int>(py)) + L" ) - ( " +
               N(static_cast<int>(mx)) + L", " + N(static_cast<int>(my)) + L" )  " + S(30) + L" ( " +
               N(std::abs(static_cast<int>(mx - px))) + L", " + N(std::abs(static_cast<int>(my - py))) + L" )";
    }
    // With either flag set, only the size is shown. FixAspect adjusts dx and dy in place.
    double dx = mx - px, dy = my - py;
    if (fixAspect) FixAspect(dx, dy);
    // Dragging from the centre covers half the shape, so the shown size doubles: a drag of 15
    // shows 30.
    if (fromCenter) {
        dx *= 2;
        dy *= 2;
    }
    return S(30) + L" ( " + N(std::abs(static_cast<int>(dx))) + L", " + N(std::abs(static_cast<int>(dy))) + L" )";
}

// The checks run in order and each later match overwrites the earlier one. A part move beats a
// layer or object move, which beats a transform, which beats a selection move.
std::wstring CMangaCaption::Offset(CMangaEvent* e) {
    const CMangaEventMouse* m = e->Mouse();
    CMangaEngine* core = e->Core();
    const CMangaLayer* layer = core != nullptr ? core->ActiveLayer() : nullptr;
    const CMangaViewFloating* floating = e->view != nullptr ? e->view->floating : nullptr;
    bool moving = false;
    int ox = 0, oy = 0;
    if (m->selectMove) {
        ox = RoundHalfUp(m->curImageX - m->downImageX);
        oy = RoundHalfUp(m->curImageY - m->downImageY);
        moving = true;
    }
    if (floating != nullptr && floating->TransformMode()) {
        ox = static_cast<int>(floating->TransformOfsX_Align());
        oy = static_cast<int>(floating->TransformOfsY_Align());
        moving = true;
    }
    // The layer's own moving offset is used both for a layer drag and for an anchor object move.
    if ((m->layerMove || e->anchor.objectMoveOp) && layer != nullptr) {
        ox = RoundHalfUp(layer->MovingX());
        oy = RoundHalfUp(layer->MovingY());
        moving = true;
    }
    if (layer != nullptr && !layer->IsVector() && floating != nullptr && floating->MovePart()) {
        ox = RoundHalfUp(floating->MovePartOfsX(core->MoveShift()));
        oy = RoundHalfUp(floating->MovePartOfsY(core->MoveShift()));
        moving = true;
    }
    // An empty result makes SetCaptionOffset leave the current caption as it is.
    if (!moving) return std::wstring();
    return S(46) + L" ( " + N(ox) + L", " + N(oy) + L" )";
}

// ShiftSnap may change the cursor end (mx, my) while the start point stays fixed.
std::wstring CMangaCaption::Ruler(CMangaEvent* e) {
    const CMangaEventMouse* m = e->Mouse();
    CMangaEngine* core = e->Core();
    const int px = static_cast<int>(m->downSnapImageX), py = static_cast<int>(m->downSnapImageY);
    int mx = static_cast<int>(m->curSnapImageX), my = static_cast<int>(m->curSnapImageY);
    ShiftSnap(core != nullptr && core->ShiftKeyDown(), e->view, px, py, mx, my);
    const double d = std::hypot(static_cast<double>(mx - px), static_cast<double>(my - py));
    // The centimetre value is cut, not rounded, to two decimals: 1.237 becomes 1.23.
    double cm = Pixel2Cm(d, core != nullptr ? core->Dpi() : 0);
    cm = static_cast<int>(cm * 100) / 100.0;
    double a = 0;
    // A vertical line is handled apart from Atan3: cursor above the start gives -π/2, cursor below
    // gives π/2, and the same point gives 0.
    if (mx == px)
        a = py > my ? -M_PI / 2 : (py < my ? M_PI / 2 : 0.0);
    else
        a = Atan3(my - py, mx - px);
    // Maps the angle into [0, 360) degrees: a positive a becomes 360 minus its degrees, and a zero
    // or negative a becomes its negated degrees. For example, π/2 gives 270 and -π/2 gives 90.
    const double degrees = a > 0 ? (2 * M_PI - a) / (2 * M_PI) * 360 : -a / (2 * M_PI) * 360;
    return S(48) + L" ( " + N(static_cast<int>(d)) + L" pixel / " + DoubleToStringN(cm, 2) + L" cm )  " + S(49) +
           L" ( " + DoubleToStringN(degrees, 2) + L" " + S(50) + L" ) " + S(47) + L" ( " + N(px) + L", " + N(py) +
           L" ) - ( " + N(mx) + L", " + N(my) + L" )";
}

// Shows the composited pixel at the cursor, then the active layer's own pixel. For the layer
// pixel, the cursor is shifted by the layer offset, and a point outside the layer shows zeros.
std::wstring CMangaCaption::Color(CMangaEvent* e) {
    CMangaEngine* core = e->Core();
    if (core == nullptr) return std::wstring();
    const int x = static_cast<int>(e->Mouse()->curImageX), y = static_cast<int>(e->Mouse()->curImageY);
    const TBpp32 c = core->PixelGet(x, y);
    std::wstring text = S(51) + L" ( " + N(c.r) + L", " + N(c.g) + L", " + N(c.b) + L" )   ";
    CMangaLayer* l = core->ActiveLayer();
    if (l == nullptr) return text;
    const int lx = x - l->OfsX(), ly = y - l->OfsY();
    const bool inside = lx >= 0 && ly >= 0 && lx < l->Width() && ly < l->Height();
    // A 64 bpp pixel is shown twice: first reduced to 8 bits per channel by the shift, then in
    // full. For example, 0xFFFF shows as 255 and as 65535.
    if (l->Is64Bpp()) {
        const TBpp64 p = inside ? l->image64.PixelGet(lx, ly) : Bpp64(0, 0, 0, 0);
        text += S(52) + L" ( " + N(p.r >> 8) + L", " + N(p.g >> 8) + L", " + N(p.b >> 8) + L" / " + N(p.a >> 8) +
                L" ) = ( " + N(p.r) + L", " + N(p.g) + L", " + N(p.b) + L" / " + N(p.a) + L" )";
    } else if (l->Is32Bpp()) {
        const TBpp32 p = inside ? l->image32.PixelGet(lx, ly) : TBpp32(0u);
        text += S(53) + L" ( " + N(p.r) + L", " + N(p.g) + L", " + N(p.b) + L" / " + N(p.a) + L" )";
    } else if (l->Is8Bpp()) {
        const int v = inside ? l->image8.PixelGet(lx, ly).value : 0;
        // The percentage uses integer division: 128 gives 128 * 100 / 255 = 50.
        text += S(54) + L" ( " + N(v) + L" / " + N(v * 100 / 255) + L"% )";
    } else if (l->Is1Bpp()) {
        const bool set = inside && l->image1.PixelGet(lx, ly).value != 0;
        text += S(55) + (set ? L" ( 1 )" : L" ( 0 )");
    }
    return text;
}

// Later assignments overwrite earlier ones, so priority rises down the function. An active
// transform clears everything, and a locked layer under an editing tool beats a rotated view,
// which beats all the tool hints above it.
std::wstring CMangaCaption::Default(CMangaEvent* e) {
    const CMangaTool* tool = e->Tool();
    const CMangaControl* control = e->Control();
    const CMangaEventMouse* m = e->Mouse();
    CMangaEngine* core = e->Core();
    CMangaLayer* layer = core != nullptr ? core->ActiveLayer() : nullptr;
    const bool vector = layer != nullptr && layer->IsVector();
    const CMangaVector* object = ActiveObject(layer);
    std::wstring text;
    if (tool->IsSelect() && !tool->IsSelectPen() && !SelectPenOn(e)) text = S(57);
    if (object != nullptr) {
        const bool vertices = object->prop.TypeVertex();
        const int type = object->prop.type;
        if (tool->IsPathVertex() && vertices) text = S(77);
        if (tool->IsPathAdd() && vertices) text = S(78);
        if (tool->IsPathDelete() && vertices) text = S(79);
        // Only objects whose type is 9 or 10 get the pick hint.
        if (tool->IsPathPick() && (type == 9 || type == 10)) text = S(80);
    }
    if (vector) {
        if (tool->IsDiv()) text = S(83);
        if (tool->IsMoveMove()) text = S(74);
    } else {
        if (tool->IsText()) text = S(65);
        if (tool->IsDiv() && layer != nullptr && layer->overlay.ExistsFrame()) text = S(83);
        if (m->penSizeDrag) {
            text = S(59);
        } else if (tool->IsMoveMove()) {
            text = S(60);
            if (m->layerMove || m->partMove) text += S(61);
        } else if (!tool->IsMove()) {
            if (tool->IsBrushPen()) text = S(62);
            if (tool->IsBrushStamp() && control->stampMode == 0) text = S(63);
        }
    }
    const bool zoomIn = e->keyState.OnZoomIn(), zoomOut = e->keyState.OnZoomOut();
    if (zoomIn || zoomOut) {
        // When both zoom keys are down, the zoom-out text wins.
        text = zoomOut ? S(85) : S(84);
        const CMangaSystem* s = core != nullptr ? core->system : nullptr;
        if (s != nullptr && s->dragZoomDir == 0) text += S(86);
        if (s != nullptr && s->dragZoomDir == 1) text += S(87);
    }
    if (tool->IsPath() && e->view->info->UseRM()) text = S(82);
    const CMangaAlign* align = core != nullptr ? core->align : nullptr;
    if (align != nullptr) {
        if (align->setting) {
            if (align->Brush() == AlignBrushVanish) text = S(67);
            // For a curve still being set, the hint shows only until the curve has a point; after
            // that it is replaced by an empty string.
            if (align->Brush() == AlignBrushCurve) text = align->curve.empty() ? S(68) : std::wstring();
            if (align->Brush() == AlignBrushParallel) text = S(69);
        } else if (align->Brush() == AlignBrushCurve && !align->closed) {
            text = S(70);
        }
    }
    if (tool->IsGrad() || tool->IsViewRuler()) text = S(76);
    const CBrushInfo* pen = control->BrushPen();
    if (tool->IsBrushPen() && pen != nullptr && (pen->type == BRUSH_EDGE || pen->type == BRUSH_EDGE2))
        text = pen->CanKeepEdge() ? S(71) : S(72);
    if (tool->IsFillBucket() && control->bucketProtect && core != nullptr &&
        IsBlack(core->PixelGetBucketProtect(static_cast<int>(m->curImageX), static_cast<int>(m->curImageY))))
        text = S(75);
    if (tool->IsBrushPen() && pen != nullptr && pen->type == BRUSH_PROGRAM && pen->useBase) text = S(73);
    if (e->view->info->Rot() != 0.0) text = S(58);
    // A non-null layer implies core was non-null, since the layer came from core.
    if (layer != nullptr && core->LayerLocked(core->layers.Current()) && tool->TypeEdit()) text = S(64);
    if (TransformActive(e)) text.clear();
    return text;
}

// --- the dispatcher's setters ---

void CMangaEvent::SetCaption(int which, std::wstring text) {
    // An index outside the caption list is ignored without any change.
    if (which < 0 || which >= static_cast<int>(captions.size())) return;
    std::lock_guard lock(captionLock);
    captions[which] = std::move(text);
}

// Returns a copy made under the lock, so the caller holds nothing that points into the shared
// list.
std::wstring CMangaEvent::Caption(int which) const {
    if (which < 0 || which >= static_cast<int>(captions.size())) return std::wstring();
    std::lock_guard lock(captionLock);
    return captions[which];
}

// Left unchanged while a stroke is being brushed. Both strings are built before locking, so the
// lock covers only the two stores. Storing them together means a reader never sees one update's
// position with another update's hint.
void CMangaEvent::SetCaptionDefault() {
    if (Brushing()) return;
    std::wstring position = CMangaCaption::Coord(this), hint = CMangaCaption::Default(this);
    std::lock_guard lock(captionLock);
    captions[kCaptionPosition] = std::move(position);
    captions[kCaptionHint] = std::move(hint);
}

void CMangaEvent::SetCaptionTemporary() {
    // Only key mode 11 replaces the position caption with the layer list.
    if (keyMode != 11) return;
    SetCaption(kCaptionPosition, CMangaCaption::LayerPick(this));
}

void CMangaEvent::SetCaptionRect() { SetCaption(kCaptionPosition, CMangaCaption::Rect(this)); }

void CMangaEvent::SetCaptionRuler() { SetCaption(kCaptionPosition, CMangaCaption::Ruler(this)); }

void CMangaEvent::SetCaptionColor() {
    // Unlike SetCaptionDefault, this also runs while brushing.
    std::wstring position = CMangaCaption::Coord(this), hint = CMangaCaption::Color(this);
    std::lock_guard lock(captionLock);
    captions[kCaptionPosition] = std::move(position);
    captions[kCaptionHint] = std::move(hint);
}

void CMangaEvent::SetCaptionOffset() {
    std::wstring text = CMangaCaption::Offset(this);
    if (!text.empty()) SetCaption(kCaptionPosition, std::move(text));
}

}  // namespace neet
