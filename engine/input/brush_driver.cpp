// The brush stroke driver: which renderer a stroke uses, what it binds to,
// which rectangle it refreshes and how the stroke ends (recorded, or put
// back as it was).
#include <cmath>
#include <string>

#include "engine/base/bench_timer.h"
#include "engine/base/message.h"
#include "engine/base/system.h"
#include "engine/base/tool_state.h"
#include "engine/base/utility.h"
#include "engine/brush/manga_brush.h"
#include "engine/document/align.h"
#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/document/undo.h"
#include "engine/image/dither_table.h"
#include "engine/input/control.h"
#include "engine/input/event.h"
#include "engine/input/snap_guide_edit.h"
#include "engine/view/floating/view_floating.h"
#include "engine/view/view.h"

namespace neet {

namespace {

// The view state of a stroke's partial redraw: not moving, shown at once.
constexpr CUpdateViewState kStrokeState{false, false, false, true, true, true};

// The mip scale the rendered-tile cache keeps for a zoom: 1 above 0.5, else
// 2^-n for a zoom in (2^-(n+1), 2^-n], at most nine halvings.
double MipScaleOf(double zoom) {
    // Example: zoom 0.3 returns 0.5; zoom 0.2 fails 0.25 < 0.2? no, passes 0.2 > 0.125 and returns
    // 0.25.
    if (zoom > 0.5) return 1.0;
    double s = 0.5;
    for (int i = 0; i < 9; ++i) {
        if (zoom > s * 0.5) return s;
        s *= 0.5;
    }
    return s;
}

// Brush alignment applies only when it is switched on and the control's brushShape is 0.
bool SnapApplies(const CMangaEngine* doc, const CMangaControl* control) {
    return doc != nullptr && doc->align != nullptr && doc->align->Brush() != 0 && control->brushShape == 0;
}

}  // namespace

// Each event owns one renderer for the life of the object.
CMangaEventBrush::CMangaEventBrush(CMangaEvent* owner) : owner_(owner), renderer(std::make_unique<CMangaBrush>()) {}

CMangaEventBrush::~CMangaEventBrush() = default;

// False when the engine or its system settings are missing.
bool CMangaEventBrush::SelectPen() const {
    const CMangaEngine* doc = owner_->Core();
    return doc != nullptr && doc->system != nullptr && doc->system->selectPen;
}

// Only the setting value 1 means erase.
bool CMangaEventBrush::SelectPenErase() const {
    const CMangaEngine* doc = owner_->Core();
    return doc != nullptr && doc->system != nullptr && doc->system->selectPenErase == 1;
}

// The select pen always uses the pen brush; otherwise the eraser tool takes the eraser brush and
// the stamp tool its own pattern. Null without a control.
CBrushInfo* CMangaEventBrush::StrokeBrush() const {
    CMangaControl* control = owner_->control;
    if (control == nullptr) return nullptr;
    const CMangaTool* tool = owner_->tool;
    if (!SelectPen() && tool->IsBrushEraser()) return control->BrushEraser();
    if (!SelectPen() && tool->IsBrushStamp()) return &control->ownPattern;
    return control->BrushPen();
}

// The select pen draws into the 8-bit selection mask; tools other than the pen are always
// accepted; the pen asks CMangaBrush::Drawable about the active layer's depth, 0 for an unknown
// depth.
bool CMangaEventBrush::BrushIsOK() const {
    const CBrushInfo* brush = StrokeBrush();
    if (brush == nullptr) return false;
    int depth = 0;
    if (SelectPen()) {
        depth = 8;
    } else if (!owner_->tool->IsBrushPen()) {
        return true;
    } else {
        const CMangaEngine* doc = owner_->Core();
        const CMangaLayer* layer = doc != nullptr ? doc->ActiveLayer() : nullptr;
        if (layer == nullptr) return false;
        depth = layer->Is64Bpp() ? 64 : layer->Is32Bpp() ? 32 : layer->Is8Bpp() ? 8 : layer->Is1Bpp() ? 1 : 0;
    }
    return CMangaBrush::Drawable(brush->type, depth);
}

void CMangaEventBrush::SetBrushFeeling(bool /*lowLatency*/) {
    CMangaControl* control = owner_->control;
    const CMangaTool* tool = owner_->tool;
    const CBrushInfo* brush = StrokeBrush();
    const bool snap = SnapApplies(owner_->Core(), control);
    control->keepRepeats = !tool->IsBrushDot();
    // The brush's own correction when it is 0 or more, else the control's buffer: correction −1
    // with brushBuffer 5 gives 5.
    int level = brush != nullptr && brush->correction >= 0 ? brush->correction : control->brushBuffer;
    // While snapping, no points are averaged and average3 is off.
    control->averageCount = snap ? 0 : level;
    control->average3 = !snap;
    // Interpolation settings other than 0 and 1 leave useBezier as it was.
    if (control->curveInterpolation == 1) control->useBezier = true;
    if (control->curveInterpolation == 0) control->useBezier = false;
    const CBrushInfo* pen = control->BrushPen();
    const bool taper = tool->IsBrushPen() && pen != nullptr && pen->RedrawEnabled() && pen->iriNuki;
    // taperState 1 asks BrushClose to redraw the whole stroke with taper; a kept edge prevents it.
    control->taperState = taper && !tool->edgeKept ? 1 : 0;
}

bool CMangaEventBrush::SetBrushMethod(const CStrokePoint* first) {
    CMangaControl* control = owner_->control;
    const CMangaTool* tool = owner_->tool;
    CBrushInfo* brush = StrokeBrush();
    // Texture and temporary eraser are reset first, so nothing from the last stroke carries over.
    renderer->SetTexture(nullptr, nullptr, nullptr);
    renderer->SetTmpEraser(false);
    // Erasing is wanted for the eraser key, a negative tilt on the first point, the transparent
    // colour or erase mode.
    const bool eraserWanted = owner_->keyState.OnEraser() || (first != nullptr && first->tilt < 0.0) ||
                              control->transparentColor || control->eraseMode;
    bool chosen = true;
    if (tool->IsBrushEraser()) {
        renderer->SetType(BRUSH_ERASER);
    } else {
        if (tool->IsBrushPen() || tool->IsExt(0)) {
            if (brush != nullptr) renderer->SetType(brush->type);
        } else if (tool->IsBrushStamp() && control->stampMode == 0) {
            renderer->SetType(BRUSH_STAMP);
        } else if (tool->IsBrushStamp() && control->stampMode == 1) {
            renderer->SetType(BRUSH_PATTERN);
            renderer->SetTexture(control->stampTexture32, control->stampTexture8, control->stampTexture1);
        } else if (tool->IsBrushDot()) {
            renderer->SetType(BRUSH_DOT_LINE);
            if (brush != nullptr) {
                brush->dotSize = control->dotSize;
                brush->dotValue = control->dotDensity;
            }
        } else {
            chosen = false;
        }
        if (chosen && eraserWanted) {
            renderer->SetTmpEraser(true);
            const int t = renderer->Type();
            // These types become the eraser; any other type keeps its own drawing with the
            // temporary eraser flag set.
            if (t == BRUSH_STAMP || t == BRUSH_BLUR || t == BRUSH_FINGER || t == BRUSH_MIX)
                renderer->SetType(BRUSH_ERASER);
        }
    }
    // The select pen overrides every choice above: the pen brush's type, erasing per its setting,
    // and always chosen.
    if (SelectPen()) {
        if (brush != nullptr) renderer->SetType(brush->type);
        renderer->SetTmpEraser(SelectPenErase());
        chosen = true;
    }
    // False when the tool matched no brush kind.
    return chosen;
}

bool CMangaEventBrush::ValidKeyState() {
    const CKeySequence& keys = owner_->keys;
    // A curve-snapped stroke starts only near the curve, without Ctrl, and
    // not right after the curve was made (its finishing click is no stroke).
    const CMangaEngine* doc = owner_->Core();
    if (doc != nullptr && doc->align != nullptr && doc->align->Brush() == AlignBrushCurve) {
        const CMangaAlign* align = doc->align;
        if (keys.KeyState(0)[kKeyCtrl] != 0 || !align->nearCurve) return false;
        // Presses within 300 ticks of the curve's creation are refused.
        if (static_cast<int64_t>(NTick() - align->curveTick) < 300) return false;
    }
    std::wstring text;
    const auto add = [&](uint16_t key, bool when) {
        // Appends "[name]" for each held key; key & 0xFF indexes the key state table.
        if (when && keys.KeyState(0)[key & 0xFF] != 0) text += L"[" + VKString(key) + L"]";
    };
    add(kKeySpace, true);
    add(kKeyAlt, true);
    add(kKeyNonConvert, true);
    add(kKeyA, true);
    // Shift blocks a stroke only when brushShape is 0.
    add(kKeyShift, owner_->control->brushShape == 0);
    if (text.empty()) return true;
    // The caption lists the held keys followed by S(15), and the stroke does not start.
    owner_->SetCaption(CMangaEvent::kCaptionKey, text + L" " + S(15));
    return false;
}

bool CMangaEventBrush::CanBeginBrush() {
    if (!ValidKeyState()) return false;
    if (!SelectPen() && !owner_->tool->IsBrush()) return false;
    if (owner_->control->brushShape != 0) return false;
    const TButtonType button = owner_->Mouse()->MouseButton();
    const CMangaEngine* doc = owner_->Core();
    const bool rightSpoit = doc != nullptr && doc->system != nullptr && doc->system->rightSpoit;
    // Button 2 while rightSpoit is set, and button 4, never start a stroke.
    if ((button == 2 && rightSpoit) || button == 4) return false;
    if (owner_->view != nullptr && owner_->view->floating != nullptr && owner_->view->floating->TransformMode())
        return false;
    // A press the snap guides take, or one that places the base mark, draws nothing.
    if (SnapGuideTakesPress(owner_)) return false;
    return owner_->Editable();
}

void CMangaEventBrush::FillInfo(CMangaBrushUpdateInfo* info, bool drawing) const {
    const CMangaControl* control = owner_->control;
    const CMangaTool* tool = owner_->tool;
    const CBrushInfo* brush = StrokeBrush();
    info->color = strokeColor;
    // The select pen paints opaque black, or white while erasing by setting or eraser key.
    if (SelectPen())
        info->color = TBpp32((SelectPenErase() || owner_->keyState.OnEraser()) ? 0xFFFFFFFFu : 0xFF000000u);
    info->bgColor = strokeBG;
    info->AA = control->brushAA;
    // The drawing flag picks the select-pen antialiasing and the eraser and stamp dither; the
    // closing info keeps the general brush values.
    if (drawing && SelectPen()) info->AA = control->selectPenAA;
    info->dither = control->brushDither;
    if (drawing && tool->IsBrushEraser()) info->dither = control->eraserDither;
    if (drawing && tool->IsBrushStamp()) info->dither = control->stampType == 2;
    info->pressureExponent = control->brushUpdateFactor;
    info->size = brush != nullptr ? brush->Size(1.0) : 1.0;
    // Without a brush, size and opacity default to 1.
    info->opacity = brush != nullptr ? brush->alpha : 1.0;
    const CMangaEngine* doc = owner_->Core();
    info->showBrushSize = drawing && doc != nullptr && doc->system != nullptr && doc->system->brushSizeShow;
    info->wholeRedraw = false;
}

bool CMangaEventBrush::Bind() {
    CMangaEngine* doc = owner_->Core();
    if (SelectPen()) {
        // The select pen draws into the selection mask against copySelect, with no offset, no
        // alpha protection and no mask of its own.
        CMangaSelect* select = doc->ActiveSelect();
        if (select == nullptr) return false;
        renderer->SetMaskOffset(0, 0);
        renderer->SetProtectAlpha(false);
        renderer->Set8(&select->mask, &doc->copySelect, &doc->density, nullptr);
        return true;
    }
    CMangaLayer* layer = doc->ActiveLayer();
    if (layer == nullptr) return false;
    // A selection binds a mask whenever any of its tiles holds pixels: a
    // selection of flat tiles only restricts painting as much as a soft one.
    const CMangaSelect* select = doc->ActiveSelect();
    Tile8* mask = select != nullptr && select->HasPixels() ? const_cast<Tile8*>(&select->mask) : nullptr;
    renderer->SetMaskOffset(layer->OfsX(), layer->OfsY());
    renderer->SetProtectAlpha(layer->ProtectAlpha());
    // Depth is tried from 64 down to 1; a layer of none of them binds nothing and draws nothing.
    if (layer->Is64Bpp())
        renderer->Set64(&layer->image64, &doc->copy64, &doc->density, mask);
    else if (layer->Is32Bpp())
        renderer->Set32(&layer->image32, &doc->copy32, &doc->density, mask);
    else if (layer->Is8Bpp())
        renderer->Set8(&layer->image8, &doc->copy8, &doc->density, mask);
    else if (layer->Is1Bpp())
        renderer->Set1(&layer->image1, &doc->copy1, &doc->density, mask);
    else
        return false;
    return true;
}

void CMangaEventBrush::BrushDraw(win::HWND wnd, CStrokePoint point, bool force, bool render) {
    CMangaEngine* doc = owner_->Core();
    CMangaControl* control = owner_->control;
    if (doc == nullptr || control == nullptr) return;
    // Points not forced are taken only while the mouse is down.
    if (!force && !owner_->Mouse()->MouseDown()) return;
    CMangaLayer* layer = doc->ActiveLayer();
    // Folders, text and vector layers take no brush.
    if (layer == nullptr || layer->IsFolder() || layer->IsText() || layer->IsVector()) return;
    CBrushInfo* brush = StrokeBrush();
    if (brush == nullptr) return;
    const double mipScale = MipScaleOf(owner_->view->info->Zoom());
    if (!BrushIsOK()) return;
    // A script brush that uses its base ignores the point on which Ctrl was just pressed.
    if (brush->type == BRUSH_PROGRAM && brush->useBase && owner_->keys.JustKeydown(kKeyCtrl)) return;
    SetBrushFeeling(control->lowLatencyBrush);
    const bool first = control->Count() == 0;
    // The first point starts the stroke: its colours are fixed for the whole stroke, the density
    // is cleared, the seed renewed and both stroke records emptied.
    if (first) {
        brushing = true;
        snapRedrawn = false;
        strokeColor = control->Color();
        strokeBG = control->ColorBG();
        ClearDensityInBrush_Begin(doc, brush);
        renderer->UpdateSeed();
        rawStroke.clear();
        drawStroke.clear();
    }
    // The release's closing points come forced; they are no input.
    if (!force) rawStroke.push_back(point);
    if (control->Count() <= 1 && control->ForceIriNuki()) point.pressure = 0.0;
    // With valid pointer pressure, the first point's pressure is scaled: 0.8 becomes 0.28.
    if (control->Count() == 0 && control->pointerPressureValid.load()) point.pressure *= 0.35;
    // The last brush position is kept in document coordinates, before the layer offset is taken
    // off.
    owner_->Mouse()->lastBrushX = point.x;
    owner_->Mouse()->lastBrushY = point.y;
    // The control holds layer coordinates; the select pen keeps document coordinates.
    if (!SelectPen()) {
        point.x -= layer->OfsX();
        point.y -= layer->OfsY();
    }
    // The snap decision is first tested once three points exist; a reached decision redraws the
    // stroke once.
    if (control->Count() >= 3 && NeedsSnapDecision() && SnapDecisionReached(point)) {
        SnapRedraw(wnd);
        snapRedrawn = true;
    }
    if (DoSnap()) Snap(point);
    CMangaBrushUpdateInfo info;
    FillInfo(&info, true);
    // The method is chosen once per stroke, from the first point's tilt.
    if (first) SetBrushMethod(&point);
    control->SetInfo(brush);
    // A rejected point, or render false, stores nothing to draw.
    if (!control->Add(point) || !render) return;
    // Only the points added since the last render are drawn.
    const int from = renderedCount;
    renderedCount = control->Count();
    if (!Bind()) return;
    NRECT rect;
    bool drawn = false;
    {
        const CBenchStage stage(0);
        drawn = renderer->UpdateAll(control, &info, from, control->average3, &rect);
    }
    if (!drawn) return;
    if (SelectPen()) {
        if (owner_->view->info->Zoom() < 1.0) doc->ActiveSelect()->OnUpdate(&rect);
        if (!rect.IsNull()) owner_->view->UpdateViewPart(wnd, rect, kStrokeState);
        return;
    }
    // The watercolour edge reaches past the dabs by its width.
    if (layer->Is32Bpp() && layer->EffectType() > 0 && !rect.IsNull())
        rect.Extend(layer->prop.effectWcPixel, layer->prop.effectWcPixel);
    {
        const CBenchStage stage(1);
        layer->OnUpdateBrush(rect);
    }
    if (layer->Is8Bpp() && !rect.IsNull()) {
        const CBenchStage stage(3);
        layer->UpdateHalftone(rect);
    }
    if (rect.IsNull()) return;
    // Back into document coordinates for the merged image and the view.
    rect.x += layer->OfsX();
    rect.y += layer->OfsY();
    if (doc->merged != nullptr) doc->merged->AddDirty(rect.x, rect.y, rect.w, rect.h, false);
    (void)mipScale;  // the rendered-tile cache drops its tiles through the view's redraw
    const CBenchStage stage(2);
    owner_->view->UpdateViewPart(wnd, rect, kStrokeState);
}

uint32_t CMangaEventBrush::BrushClose(win::HWND wnd, CStrokePoint point) {
    CMangaEngine* doc = owner_->Core();
    CMangaControl* control = owner_->control;
    if (doc == nullptr || control == nullptr) return 0;
    const bool selectPen = SelectPen();
    if (!selectPen && !owner_->tool->IsBrush()) return 0;
    // Needs a running stroke; hidden or locked layers return 0 with the stroke still running.
    if (!brushing || !BrushIsOK()) return 0;
    CMangaLayer* layer = doc->ActiveLayer();
    if (!selectPen && (layer == nullptr || !layer->Visible() || layer->Locked())) return 0;
    // Without a current brush the stroke stays open.
    if (control->BrushPen() == nullptr) return 0;
    const std::string label = !selectPen ? "Brush" : SelectPenErase() ? "SelectErase" : "SelectPen";

    // Closing points: the release point fed again so that smoothing reaches
    // it. Both it and the first point are compared in layer coordinates.
    if (control->Count() > 0) {
        CStrokePoint release = point;
        const double dx = selectPen || layer == nullptr ? 0.0 : layer->OfsX();
        const double dy = selectPen || layer == nullptr ? 0.0 : layer->OfsY();
        const CStrokePoint firstPoint = control->points.front();
        // Exact comparison in layer coordinates; a release on the first point, such as a tap, adds
        // no closing points.
        const bool same = release.x - dx == firstPoint.x && release.y - dy == firstPoint.y;
        if (control->pointerPressureValid.load()) release.pressure = 0.0;
        if (owner_->wintabInput) release.pressure = 0.0;
        owner_->wintabInput = false;
        // Without pen pressure the release presses fully, whatever the lines above set.
        if (!control->penPressure) release.pressure = 1.0;
        if (!same) {
            // The release is fed averageCount + 3 times: averageCount 5 gives 8 forced draws.
            const int times = control->averageCount + 3;
            for (int i = 0; i < times; ++i) BrushDraw(wnd, release, true, true);
        }
    }
    // A snap decision still pending is forced at the release.
    if (NeedsSnapDecision()) {
        SnapRedraw(wnd);
        snapRedrawn = true;
    }

    // The stroke's changed area in layer coordinates.
    NRECT rect = control->updateRect;
    CBrushInfo* brush = StrokeBrush();
    CMangaBrushUpdateInfo info;
    FillInfo(&info, false);
    // A script brush's last step runs once at the release, and what it drew
    // shows at once.
    if (brush != nullptr && brush->type == BRUSH_PROGRAM && owner_->tool->TypeBrushScript() && control->Count() > 0 &&
        Bind()) {
        const CStrokePoint& last = control->points.back();
        renderer->LastProgram(control, &info, last.x, last.y, last.pressure);
        const NRECT script = renderer->LuaRect();
        rect.Add(&script);
        if (!rect.IsNull()) RefreshRect(wnd, rect);
    }
    NRECT undoRect = rect;
    // The undo area is the changed area grown by 8 pixels on each side.
    if (!undoRect.IsNull()) undoRect.Extend(8, 8);
    // Nothing is recorded when nothing changed or the layer cannot take the record.
    const bool skip = undoRect.IsNull() ||
                      (!selectPen && (layer == nullptr || !layer->Visible() || layer->Locked() || layer->IsVector()));
    uint32_t result = 0;
    if (!skip) {
        // −1 when the document has no layers.
        const int index = doc->layers.Count() > 0 ? doc->layers.Current() : -1;
        if (!selectPen && control->taperState == 1) {
            // The whole stroke again with the in and out taper applied to its
            // pressures, over the pixels from before the stroke.
            control->SetIriNuki2(control->fade);
            control->useBezier = true;
            info.wholeRedraw = true;
            // Density cleared and the pixels put back from the copy, so the whole stroke redraws
            // from point 0 over the pixels from before it.
            doc->density.ClearDensity();
            doc->UnsyncCopy(&undoRect);
            NRECT redrawn;
            if (Bind() && renderer->Update(control, &info, 0, control->Count(), &redrawn) && !redrawn.IsNull()) {
                // The record is taken from the copy before UpdateCopy overwrites it with the new
                // pixels.
                PushLayerRecord(layer, redrawn, index, label);
                doc->UpdateCopy(redrawn.x, redrawn.y, redrawn.w, redrawn.h);
                NRECT shown = redrawn;
                shown.Add(&undoRect);
                layer->OnUpdate(shown);
                // The view area is grown by 64, aligned to 128, then moved into document
                // coordinates.
                shown.Extend(64, 64);
                shown.Align(128);
                shown.Move(layer->OfsX(), layer->OfsY());
                owner_->view->UpdateViewPart(wnd, shown, kStrokeState);
            }
        } else if (selectPen) {
            CMangaSelect* select = doc->ActiveSelect();
            // As with layers, the selection record comes from copySelect before UpdateCopySelect
            // syncs it.
            owner_->undo->PushUndoSelectRect(doc->copySelect, &undoRect, select != nullptr ? doc->selectActive : -1,
                                             SelectTypeShape, label);
            if (select != nullptr) {
                select->mask.Optimize(&undoRect);
                doc->UpdateCopySelect(undoRect.x, undoRect.y, undoRect.w, undoRect.h);
                select->OnUpdate(&undoRect);
                select->type = SelectTypeShape;
            }
        } else {
            // The undo record is pushed from the still unsynced copy, before Optimize and
            // UpdateCopy.
            PushLayerRecord(layer, undoRect, index, label);
            if (layer->Is64Bpp())
                layer->image64.Optimize(&undoRect);
            else if (layer->Is32Bpp())
                layer->image32.Optimize(&undoRect);
            else if (layer->Is8Bpp())
                layer->image8.Optimize(&undoRect);
            else if (layer->Is1Bpp())
                layer->image1.Optimize(&undoRect);
            doc->UpdateCopy(undoRect.x, undoRect.y, undoRect.w, undoRect.h);
            layer->OnUpdateBrushClose(undoRect);
        }
        const int ox = selectPen ? 0 : layer->OfsX();
        const int oy = selectPen ? 0 : layer->OfsY();
        // Dirty area in document coordinates; the select pen has no offset.
        owner_->view->AddDirtyAfterStroke(undoRect.x + ox, undoRect.y + oy, undoRect.w, undoRect.h);
        ClearDensityInBrush_Close(doc);
        doc->Edit();
        if (layer != nullptr) layer->Edit();
        // The dither table is refreshed after any dithered stroke.
        if (DitheredStroke(layer, brush)) DitherTableUpdate();
        if (layer != nullptr && layer->IsVector()) result = 0x8080;
    }
    // Keeps the points with the closing points; ResetStroke then clears the control.
    drawStroke = control->points;
    ResetStroke();
    return result;
}

// Takes the copy that matches the layer's depth; other depths push nothing.
void CMangaEventBrush::PushLayerRecord(CMangaLayer* layer, NRECT rect, int index, const std::string& label) {
    CMangaEngine* doc = owner_->Core();
    if (layer->Is64Bpp())
        owner_->undo->PushUndoRect(doc->copy64, &rect, index, label);
    else if (layer->Is32Bpp())
        owner_->undo->PushUndoRect(doc->copy32, &rect, index, label);
    else if (layer->Is8Bpp())
        owner_->undo->PushUndoRect(doc->copy8, &rect, index, label);
    else if (layer->Is1Bpp())
        owner_->undo->PushUndoRect(doc->copy1, &rect, index, label);
}

// rect is in layer coordinates for layers and moved to document coordinates for the view; the
// select pen's needs no move.
void CMangaEventBrush::RefreshRect(win::HWND wnd, NRECT rect) {
    CMangaEngine* doc = owner_->Core();
    if (SelectPen()) {
        if (doc->ActiveSelect() != nullptr) doc->ActiveSelect()->OnUpdate(&rect);
    } else {
        CMangaLayer* layer = doc->ActiveLayer();
        if (layer == nullptr) return;
        layer->OnUpdateBrush(rect);
        if (layer->Is8Bpp()) layer->UpdateHalftone(rect);
        rect.Move(layer->OfsX(), layer->OfsY());
    }
    owner_->view->UpdateViewPart(wnd, rect, kStrokeState);
}

bool CMangaEventBrush::DitheredStroke(const CMangaLayer* layer, const CBrushInfo* brush) const {
    const CMangaControl* control = owner_->control;
    const CMangaTool* tool = owner_->tool;
    // Dithered: pen with dither, pen on a 1-bit layer with air or watercolour brushes, stamp type
    // 2, or eraser with dither.
    if (tool->IsBrushPen() && control->brushDither) return true;
    if (tool->IsBrushPen() && layer != nullptr && layer->Is1Bpp() && brush != nullptr &&
        (brush->type == BRUSH_AIR || brush->type == BRUSH_WC))
        return true;
    if (tool->IsBrushStamp() && control->stampType == 2) return true;
    return tool->IsBrushEraser() && control->eraserDither;
}

void CMangaEventBrush::ResetStroke() {
    owner_->control->Clear();
    brushing = false;
    renderer->SetFirstPut(true);
    // The next stroke renders from its first point.
    renderedCount = 0;
    CMangaEngine* doc = owner_->Core();
    // The alignment forgets its last vertex for the next stroke.
    if (doc != nullptr && doc->align != nullptr) doc->align->lastVertex = -1;
}

// Window 0, and both move flags are thrown away.
void CMangaEventBrush::CancelBrush() {
    bool part = false, move = false;
    CancelBrush(0, part, move);
}

void CMangaEventBrush::CancelBrush(win::HWND wnd, bool& movePart, bool& moveLayer) {
    CMangaEngine* doc = owner_->Core();
    if (doc == nullptr) {
        brushing = false;
        return;
    }
    // For the move tool in mode 0, the layer's moving offset and any floating part move are
    // cancelled instead of a stroke.
    if (owner_->tool->kind == TOOL_MOVE && owner_->tool->moveMode == 0) {
        CMangaLayer* layer = doc->ActiveLayer();
        bool moved = false;
        if (layer != nullptr) {
            moved = layer->MovingX() != 0.0 || layer->MovingY() != 0.0;
            layer->SetMoving(0, 0);
        }
        if (movePart && owner_->view->floating != nullptr) {
            owner_->view->floating->CancelMovePart();
            moved = true;
        }
        movePart = false;
        moveLayer = false;
        if (moved) owner_->view->UpdateViewDirty(wnd);
        return;
    }
    // Only a running stroke is undone: the pixels in its area come back from the copy and the
    // brush's temporary data is cleared.
    if (!brushing) return;
    brushing = false;
    NRECT rect = owner_->control->updateRect;
    if (rect.IsNull()) return;
    const bool selectPen = MangaTool()->IsSelectPen() || SelectPen();
    if (selectPen)
        doc->UnsyncCopySelect(&rect);
    else
        doc->UnsyncCopy(&rect);
    doc->ClearBrushTmp();
    const CMangaLayer* layer = doc->ActiveLayer();
    // The layer's area moves into document coordinates for the view.
    if (!selectPen && layer != nullptr) {
        rect.x += layer->OfsX();
        rect.y += layer->OfsY();
    }
    owner_->view->AddDirty(rect.x, rect.y, rect.w, rect.h);
    owner_->view->UpdateViewPart(wnd, rect, kStrokeState);
}

void ClearDensityInBrush_Begin(CMangaEngine* doc, const CBrushInfo* brush) {
    CMangaTool* tool = MangaTool();
    const bool ctrl = doc->CtrlKeyDown();
    // A kept edge survives a new stroke only while Ctrl is held; the edge-kept flag is then set
    // again only for edge brushes that can keep the edge and only with Ctrl held.
    if (tool->edgeKept && !ctrl) doc->density.ClearEdge();
    tool->edgeKept = false;
    if (brush != nullptr && (brush->type == BRUSH_EDGE || brush->type == BRUSH_EDGE2) && brush->CanKeepEdge())
        tool->edgeKept = ctrl;
}

void ClearDensityInBrush_Close(CMangaEngine* doc) {
    CMangaTool* tool = MangaTool();
    // The edge is cleared unless it is kept and Ctrl is still down; the density always is.
    if (!(tool->edgeKept && doc->CtrlKeyDown())) {
        doc->density.ClearEdge();
        tool->edgeKept = false;
    }
    doc->density.ClearDensity();
}

}  // namespace neet
