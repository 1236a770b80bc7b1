// The cursor choice: the tool, the active layer, the held keys and key mode,
// the pen end, the pixel and selection under the pointer, the snap guides, a
// floating transform and the event lock, weighed in a fixed order where a
// later rule overrides an earlier one and the event lock comes last.
#include <cmath>

#include "engine/base/tablet.h"
#include "engine/base/tool_state.h"
#include "engine/document/align.h"
#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/document/vector_object.h"
#include "engine/image/color_model.h"
#include "engine/input/control.h"
#include "engine/input/event.h"
#include "engine/view/floating/view_floating.h"
#include "engine/view/overlay_button.h"
#include "engine/view/overlays/view_aux.h"
#include "engine/view/view.h"
#include "engine/view/view_info.h"

namespace neet {
namespace {

// A key counts as held when its entry in the first key-state table is nonzero.
bool Held(const CMangaEvent& e, uint16_t key) { return e.keys.KeyState(0)[key] != 0; }

// Whether a window point lies near a subdivided point of the curve guide as
// this view laid it out (within 100 window pixels).
bool NearCurve(const CMangaView* v, double px, double py) {
    // One subdivided point in range is enough; an empty list counts as far, so brush tools then
    // get the disabled cursor below.
    for (const CVector2<double>& p : v->aux->curveScreen)
        if (std::hypot(p.x - px, p.y - py) < 100.0) return true;
    return false;
}

// Runs under the document lock that Cursor takes. Each section overwrites c, so the last rule that
// applies decides. Sections for other tools leave c alone because their tool tests fail.
TToolCursor Choose(CMangaEvent& e) {
    CMangaEngine* core = e.Core();
    CMangaLayer* layer = core->ActiveLayer();
    if (layer == nullptr) return kCursorArrow;
    CMangaView* v = e.view;
    const CMangaTool* tool = e.Tool();
    const CMangaControl* control = e.Control();
    const CMangaEventMouse* m = e.Mouse();
    const CMangaKeyState& keys = e.keyState;
    const CMangaSystem* system = core->system;
    const CMangaAlign* align = core->align;
    const bool selectPen = system != nullptr && system->selectPen;
    const bool alignSetting = align != nullptr && align->setting;
    const bool vector = layer->IsVector();
    const bool ctrl = Held(e, kKeyCtrl);
    // Floored rather than truncated, so −0.5 becomes pixel −1, not 0; the protect-alpha and bucket
    // checks use these.
    const int x = static_cast<int>(std::floor(m->curImageX)), y = static_cast<int>(std::floor(m->curImageY));
    const bool transform = v->floating != nullptr && v->floating->TransformMode();
    // The vector layer's current object, or null when there is none; the path and division tools
    // test it.
    const CMangaVector* object = vector ? layer->objects.Item(layer->objects.Current()) : nullptr;
    TToolCursor c = kCursorArrow;

    // Brush tools.
    const bool family = tool->IsBrushPen() || tool->IsBrushDot() || tool->IsBrushStamp() || tool->IsBrushEraser() ||
                        selectPen;
    // When a tablet library is loaded and reports a negative altitude, the pen and dot tools show
    // the eraser.
    if (tool->IsBrushPen() || tool->IsBrushDot()) {
        const CTablet* t = e.tablet;
        c = (t != nullptr && t->library != 0 && t->altitude < 0) ? kCursorEraser : kCursorBrush;
    } else if (tool->IsBrushStamp()) {
        // Pattern mode (1) shows the texture cursor whatever the stamp-get key says.
        c = control->stampMode == 1 ? kCursorStampTexture : (keys.OnStampGet() ? kCursorStampGet : kCursorStamp);
    } else if (tool->IsBrushEraser()) {
        c = kCursorEraser;
    }
    // The selection pen overrides the brush tool's choice: selectPenErase 1 gives the eraser,
    // anything else the brush.
    if (selectPen) c = system->selectPenErase == 1 ? kCursorEraser : kCursorBrush;
    if (tool->IsBrush() || selectPen) {
        if (keys.OnEraser()) c = kCursorBrushStraight;
        // Vector, folder and text layers refuse bitmap brushes, but not while the selection pen is
        // drawing.
        if (!selectPen && (vector || layer->IsFolder() || layer->IsText())) c = kCursorNotAllowed;
    }
    // None of the brush refinements below apply while the align guide is being set.
    if (family && !alignSetting) {
        // Holding the right button during a drag shows the eraser, unless the brush was already
        // refused.
        if (m->buttonDown && m->button == 2 && c != kCursorNotAllowed) c = kCursorEraser;
        if (c != kCursorNotAllowed && align != nullptr && align->Brush() != AlignBrushOff) c = kCursorBrushRuler;
        if (!selectPen) {
            const TToolCursor straight = vector ? kCursorNotAllowed : kCursorBrushStraight;
            if (e.keyMode == 10 && c != kCursorNotAllowed) c = straight;
            // Any shape other than freehand shows the straight cursor; on a vector layer that
            // cursor is the refusal.
            if (control->brushShape != BRUSH_SHAPE_FREEHAND) c = straight;
            // A zero selection value at the pointer disables the brush, overriding the shape and
            // key choices above.
            if (e.SelectPixelGet() == 0) c = kCursorBrushDisabled;
            if (layer->Is32Bpp() && layer->ProtectAlpha()) {
                // Layer-local pixel: for a layer at offset (10, 20), a pointer at (15, 18) gives
                // ly = −2, which is outside. Outside pixels count as alpha 0, so the brush is
                // disabled there.
                const int lx = x - layer->OfsX(), ly = y - layer->OfsY();
                const bool inside = lx >= 0 && ly >= 0 && lx < layer->Width() && ly < layer->Height();
                if ((inside ? layer->image32.PixelGet(lx, ly).a : 0) == 0) c = kCursorBrushDisabled;
            }
        }
        // A brush that fails BrushIsOK is refused, whatever was chosen above.
        if (!e.Brush()->BrushIsOK()) c = kCursorNotAllowed;
    }

    // Hand and view tools.
    if (tool->IsViewMove() || m->keyPan) c = kCursorHandMove;
    if (tool->IsViewRot() || m->keyRotate) c = kCursorHandRot;
    // The eyedropper is offered only over the canvas.
    if (tool->IsViewSpoit()) c = e.CursorIsInsideCanvas() ? kCursorSpoit : kCursorNotAllowed;
    if (tool->IsViewRuler()) c = kCursorRuler;
    if (tool->IsViewZoomOut()) c = kCursorZoomOut;
    if (tool->IsViewZoomIn()) c = kCursorZoomIn;

    // The move tool.
    if (tool->IsMoveMove()) {
        // A grouped layer (group not −1) or a folder shows the link cursor. On a bitmap layer with
        // a pixel selection, the selection-move cursor replaces it, and Ctrl shows the copy
        // variant.
        if (layer->Movable())
            c = (layer->group == -1 && !layer->IsFolder()) ? kCursorMove : kCursorMoveLink;
        else
            c = kCursorNotAllowed;
        if (!vector && e.SelectPixelExists()) c = ctrl ? kCursorMoveSelectCopy : kCursorMoveSelect;
    }
    if (tool->IsMoveRot()) c = layer->Rotable() ? kCursorRot : kCursorNotAllowed;

    // Fills and the gradient.
    if (tool->IsFill()) {
        if (tool->IsFillBucket()) {
            // With protection off or Ctrl held, the bucket paints anywhere. Otherwise a black
            // protect pixel under the pointer refuses it.
            if (!control->bucketProtect || ctrl)
                c = kCursorBucket;
            else
                c = IsBlack(core->PixelGetBucketProtect(x, y)) ? kCursorNotAllowed : kCursorBucket;
            if (vector) c = kCursorNotAllowed;
        } else {
            c = kCursorCross;
        }
        // Applies to every fill tool, the bucket included, and so also overrides the bucket's
        // choice.
        if (layer->IsText() || layer->IsFolder() || !e.RectEllipseEnabled()) c = kCursorNotAllowed;
    }
    if (tool->IsGrad()) c = (layer->IsFolder() || vector || layer->IsText()) ? kCursorNotAllowed : kCursorGradation;

    // The text tool.
    int textLayer = -1;
    bool textFound = false;
    if (tool->IsText()) {
        // The text layer index and the found flag are kept for the editability check further down.
        textFound = e.CanEditTextVector(&textLayer, nullptr, false) || e.CanEditTextLayer(&textLayer);
        c = textFound ? kCursorMove : kCursorText;
    }

    // The eyedropper key.
    if (((tool->IsBrush() && !tool->IsBrushStamp()) || tool->IsFill()) && keys.OnSpoit()) c = kCursorSpoit;

    // The path tool: objects and their anchors, then materials.
    if (tool->IsPath()) {
        // When the view's UseRM is set, every path cursor on a vector layer ends as a refusal.
        const bool rm = v->info->UseRM();
        // The subtract key wins over the add key.
        const TToolCursor plain = keys.OnSelectSub()   ? kCursorPathMinus
                                  : keys.OnSelectAdd() ? kCursorPathPlus
                                                       : kCursorPath;
        if (!vector) {
            c = kCursorNotAllowed;
        } else if (object == nullptr) {
            // With no current object the path tool starts a new one, so it gets the plain cursor.
            c = rm ? kCursorNotAllowed : plain;
        } else {
            const CAnchorInfo& a = e.anchor;
            const CMangaVectorProp& p = object->prop;
            const bool rect = p.TypeRect();
            // Inserting on a rectangle-type object is refused; the add tool or the add key shows
            // the plus cursor.
            if (a.insertHit)
                c = rect ? kCursorNotAllowed
                         : ((tool->IsPathAdd() || keys.OnSelectAdd()) ? kCursorPathPlus2 : kCursorPath);
            else
                c = kCursorPath;
            // The vertex rules run in order, and each later one overrides. The prop.type numbers
            // are compared as they stand: 9 and 10 allow picking, only 9 takes the width key, and
            // 7 and 8 refuse every vertex action.
            if (a.vertexHit) {
                if (tool->IsPathVertex() || tool->IsPathPick()) c = kCursorPathMove2;
                // With the delete tool, an object that is not vertex-typed is refused; when an
                // edge is also hit, the cursor chosen so far stays.
                if (tool->IsPathDelete()) c = !p.TypeVertex() ? kCursorNotAllowed : (a.edgeHit ? c : kCursorPathMinus2);
                if (tool->IsPathPick()) c = (p.type == 9 || p.type == 10) ? kCursorPathMove2 : kCursorNotAllowed;
                if (keys.OnSelectSub()) c = rect ? kCursorNotAllowed : kCursorPathMinus2;
                if (keys.OnPenSize() && p.type == 9) c = kCursorPathWidth;
                if ((tool->IsPathAdd() || tool->IsPathDelete() || tool->IsPathPick()) && rect) c = kCursorNotAllowed;
                if (p.type == 7 || p.type == 8) c = kCursorNotAllowed;
            }
            // An object hit beats any anchor hit; when nothing is hit the cursor falls back to the
            // plain one.
            if (a.objectHit) c = kCursorMove;
            if (!a.insertHit && !a.vertexHit && !a.objectHit) c = plain;
            if (rm) c = kCursorNotAllowed;
        }
        // A bitmap layer with materials replaces every path choice above: the move cursor inside a
        // material, otherwise the arrow.
        if (layer->TypeBitmap() && layer->overlay.Exists()) {
            c = e.InsideMaterial() >= 0 ? kCursorMove : kCursorArrow;
            // The handle under a running material operation.
            const CAnchorInfo& a = e.anchor;
            // A frame-polygon material always shows the path move cursor. Otherwise the Y anchor
            // test comes before the X test.
            if (a.materialOp && a.materialHandle >= 0) {
                const CMangaLayerOverlayData* material = layer->overlay.list.Item(layer->overlay.list.Current());
                const int h = a.materialHandle;
                if (material != nullptr && material->kind == CMangaLayerOverlayData::KindFramePolygon)
                    c = kCursorPathMove;
                else
                    c = a.MaterialAnchorY(h) ? kCursorPathUD : a.MaterialAnchorX(h) ? kCursorPathLR : kCursorPathMove;
            }
        }
    }

    // The panel division tool.
    if (tool->IsDiv()) {
        // On a vector layer, only a current object of prop type 5 or 6 can be divided; on other
        // layers a frame overlay must exist.
        if (vector)
            c = (object != nullptr && (object->prop.type == 5 || object->prop.type == 6)) ? kCursorDivide
                                                                                          : kCursorNotAllowed;
        else
            c = layer->overlay.ExistsFrame() ? kCursorDivide : kCursorNotAllowed;
    }

    // Selection tools: normal, add, subtract.
    const auto bySelectKeys = [&](TToolCursor normal) {
        // Relies on the enum placing plus at normal + 1 and minus at normal + 2: rope 37 gives 38
        // and 39. Subtract wins when both keys are held.
        return keys.OnSelectSub() ? normal + 2 : keys.OnSelectAdd() ? normal + 1 : normal;
    };
    if (tool->IsSelectRect()) c = bySelectKeys(kCursorSelect);
    if (tool->IsSelectEllipse()) c = bySelectKeys(kCursorSelectEllipse);
    if (tool->IsSelectPolygon()) c = bySelectKeys(kCursorSelectPolygon);
    if (tool->IsSelectLasso()) c = bySelectKeys(kCursorSelectRope);
    if (tool->IsSelectWand()) c = e.CursorIsInsideCanvas() ? bySelectKeys(kCursorSelectWand) : kCursorNotAllowed;
    // The new-selection key over an existing pixel selection shows the selection move for any
    // select tool, except with the selection pen.
    if (tool->IsSelect() && !selectPen && keys.OnSelectNew() && e.SelectPixelExists()) c = kCursorSelectMove;

    // Tools that edit the layer, where it may not be edited now.
    if (tool->TypeEdit()) {
        // The text tool tells EditableText whether no text target was found, and which layer. A
        // refusal here overrides every tool choice above.
        const bool editable = tool->IsText() ? e.EditableText(!textFound, textLayer) : e.Editable();
        if (!editable) c = kCursorNotAllowed;
    }

    // A floating transform: its last hit test.
    if (transform) {
        const CMangaViewFloating* f = v->floating;
        const CTransformInfo& t = e.transform;
        // On rotate-zoom transforms, hit 0 picks its cursor by anchor index; 1 shows move, 2
        // rotate, −1 refusal. Any other value keeps the tool's cursor.
        switch (t.hitResult) {
        case 0:
            c = f->TypeRotZoom() ? (t.AnchorIndexX()   ? kCursorPathLR
                                    : t.AnchorIndexY() ? kCursorPathUD
                                                       : kCursorPathMove)
                                 : kCursorPathMove;
            break;
        case 1: c = kCursorMove; break;
        case 2: c = kCursorRot; break;
        case -1: c = kCursorNotAllowed; break;
        default: break;
        }
        // A mesh transform with move and rotate locked refuses those two hits.
        if (f->TypeMesh() && f->lockMoveRotate && (t.hitResult == 1 || t.hitResult == 2)) c = kCursorNotAllowed;
    }

    // Keys and guides.
    if (!tool->IsPath() && keys.OnPenSize()) c = kCursorCross;
    if (keys.OnActive()) c = kCursorLayerActive;
    if (!tool->IsBrushStamp() && keys.OnSpoit()) c = kCursorSpoit;

    // The pointer in window coordinates, truncated to whole pixels for the guide's rectangle
    // tests.
    double wx = 0, wy = 0;
    v->ImageToClient(m->curImageX, m->curImageY, &wx, &wy);
    const int px = static_cast<int>(wx), py = static_cast<int>(wy);
    if (align != nullptr && align->Brush() == AlignBrushCurve && !alignSetting) {
        // Brush tools away from the curve guide are disabled.
        if (family && !NearCurve(v, wx, wy)) c = kCursorBrushDisabled;
        const CMangaViewAux* aux = v->aux.get();
        // Inside the toolbox, icon 3 rotates and icons 0 to 2 show the arrow. Anything right of
        // icon 2's end moves: with icon 2 at x 60 and width 20, px ≥ 80 shows the move cursor.
        if (aux->toolBox.Inside(px, py)) {
            if (aux->iconRect[3].Inside(px, py))
                c = kCursorRot;
            else if (aux->iconRect[0].Inside(px, py) || aux->iconRect[1].Inside(px, py) ||
                     aux->iconRect[2].Inside(px, py))
                c = kCursorArrow;
            else if (px >= aux->iconRect[2].x + aux->iconRect[2].w)
                c = kCursorMove;
        }
        for (const NRECT& r : aux->handleRect)
            if (r.Inside(px, py)) c = kCursorArrow;
        // A snap-curve vertex under the pointer wins over the toolbox and handle choices.
        if (e.OnSnapCurveVertex() >= 0) c = kCursorPathMove2;
    }

    // The overlay buttons are tested in window coordinates. The zoom and hand keys apply only off
    // a button, in this order of priority.
    if (v->overlayButtons.Inside(static_cast<int>(m->curX), static_cast<int>(m->curY)) != nullptr) {
        c = kCursorArrow;
    } else if (keys.OnZoomOut()) {
        c = kCursorZoomOut;
    } else if (keys.OnZoomIn()) {
        c = kCursorZoomIn;
    } else if (keys.OnHandRot()) {
        c = kCursorHandRot;
    } else if (keys.OnHandMove()) {
        c = kCursorHandMove;
    }

    // The right-button eyedropper setting beats everything else, except while polygon points are
    // being collected.
    if (m->buttonDown && m->button == 2 && system != nullptr && system->rightSpoit && e.polygon.empty())
        c = kCursorSpoit;
    return c;
}

}  // namespace

TToolCursor CMangaEvent::Cursor() {
    CMangaEngine* core = Core();
    // Without an engine there is nothing to weigh; the arrow is stored as the last choice.
    if (core == nullptr) return lastCursor = kCursorArrow;
    // When the document is locked elsewhere, the last choice is repeated instead of waiting for
    // the lock.
    if (!core->TryLock()) return lastCursor.load();
    // Checked under the lock, and used again after it is released for the busy test.
    const bool hasLayer = core->ActiveLayer() != nullptr;
    TToolCursor c = hasLayer ? Choose(*this) : kCursorArrow;
    core->Unlock();
    // A long command running wins over every other choice.
    if (hasLayer && EventLocked()) c = kCursorBusy;
    // Stored so that a later call that cannot take the lock answers the same cursor.
    lastCursor = c;
    return c;
}

}  // namespace neet
