// The Edit menu's handlers and the small command routines of the main window
// that they and the other menus share: undo and redo, the clipboard, the
// monochrome filters, the colour commands, beginning and ending the floating
// transform, and the document's snap slots.

#include <algorithm>
#include <string>
#include <vector>

#include "app/common/panel_calls.h"
#include "app/docwindow/doc_window.h"
#include "app/shell/main_form.h"
#include "engine/base/message.h"
#include "engine/base/progress.h"
#include "engine/base/system.h"
#include "engine/commands/canvas_commands.h"
#include "engine/commands/clipboard_commands.h"
#include "engine/commands/fill_commands.h"
#include "engine/commands/filter_bracket.h"
#include "engine/commands/layer_fill.h"
#include "engine/commands/select_commands.h"
#include "engine/commands/undo_apply.h"
#include "engine/document/align.h"
#include "engine/document/core.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/select.h"
#include "engine/document/undo.h"
#include "engine/image/clipboard.h"
#include "engine/image/filter_job.h"
#include "engine/input/canvas.h"
#include "engine/input/control.h"
#include "engine/input/event.h"
#include "engine/input/event_state.h"
#include "engine/input/manager.h"
#include "engine/processing/color_balance.h"
#include "engine/view/floating/view_floating.h"
#include "engine/view/view.h"
#include "engine/view/view_event.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/standard_controls.h"
#include "platform/win/keyboard.h"
#include "platform/win/system_metrics.h"

namespace {

// At most this many snap slots per document; the oldest goes first.
constexpr size_t kMaxSnapSlots = 10;

// Runs work under the wait cursor.
template <class F>
void Waiting(F&& work) {
    // The cursor that was showing before is kept, and it is put back once work returns.
    const win::HCURSOR previous = neet::BeginWaitCursor();
    work();
    neet::EndWaitCursor(previous);
}

// With no active layer this returns false, so callers take the pixel path rather than the object
// panel's path.
bool VectorLayer(const neet::CMangaEngine* core) {
    const neet::CMangaLayer* layer = core->ActiveLayer();
    return layer != nullptr && layer->IsVector();
}

}  // namespace

// --- undo and redo ------------------------------------------------------------------------

void TMainForm::UndoRedo(int mode) {
    // mode 0 undoes and mode 1 redoes, as the Edit handlers pass them; both go through the same
    // checks.
    TMDIChild* child = ActiveChild();
    if (child == nullptr) return;
    // The space bar is the temporary hand tool; the hand mode pans.
    if (neet::IsKeydown(win::VK_SPACE)) return;
    neet::QuokkaCanvas* canvas = child->DocCanvas();
    neet::CMangaEvent* event = canvas->Event();
    // Without an event there is nothing to act on. While the pointer is in hand mode, undo and
    // redo are ignored.
    if (event == nullptr || (event->Mouse() != nullptr && event->Mouse()->HandMode() != 0)) return;
    // A floating transform still in progress must end first. If EndFloating returns false, nothing
    // is undone or redone.
    if (!EndFloating()) return;
    // kind is an out value that UndoRedoAct fills in. Nothing here reads it afterwards.
    int kind = 0;
    // The flags that UndoRedoAct returns tell FormUpdate which parts of the window to refresh.
    FormUpdate(static_cast<std::int32_t>(
        neet::UndoRedoAct(mode, child->Handle(), canvas->Core(), canvas->View(), event->Undo(), &kind)));
    PanelCall(PanelCalls().FormUndo_UpdateControl);
    AfterSelectMenu();
}

// --- clipboard ----------------------------------------------------------------------------

void TMainForm::DoCut() {
    TMDIChild* child = ActiveChild();
    if (child == nullptr) return;
    neet::CMangaEngine* core = child->DocCanvas()->Core();
    const neet::CMangaLayer* layer = core->ActiveLayer();
    // A locked active layer gets a warning and nothing is cut. Copy and paste make no such check.
    if (layer != nullptr && layer->Locked()) {
        neet::NDialog::Show(Handle(), neet::S(64), neet::NDialog::kWarning, neet::NDialog::kOK);
        return;
    }
    // On a vector layer the object panel cuts the selected objects. Otherwise the event cuts
    // pixels and returns the refresh flags.
    if (VectorLayer(core))
        PanelCall(PanelCalls().FormObject_SetClipboardCut);
    else
        FormUpdate(static_cast<std::int32_t>(neet::EventCut(child->DocCanvas()->Event())));
    AfterSelectMenu();
}

void TMainForm::DoCopy() {
    TMDIChild* child = ActiveChild();
    if (child == nullptr) return;
    if (VectorLayer(child->DocCanvas()->Core())) {
        PanelCall(PanelCalls().FormObject_SetClipboardCopy);
    } else {
        // Before a pixel copy the clipboard is emptied and the object panel's cut state and view
        // are refreshed. This way the panel stops showing an earlier object copy.
        neet::SetClipboardEmpty();
        PanelCall(PanelCalls().FormObject_ChangeCutState);
        PanelCall(PanelCalls().FormObject_UpdateView);
        neet::EventCopy(child->DocCanvas()->Event());
    }
    AfterSelectMenu();
}

void TMainForm::DoPaste() {
    TMDIChild* child = ActiveChild();
    if (child == nullptr) return;
    // An image on the clipboard is always pasted as pixels, even onto a vector layer. Only a
    // non-image clipboard with a vector layer active goes to the object panel. The pixel paste
    // adds the view and navigator size flags to whatever EventPaste returns.
    if (neet::ClipboardIsImage() || !VectorLayer(child->DocCanvas()->Core()))
        FormUpdate(static_cast<std::int32_t>(neet::EventPaste(child->DocCanvas()->Event(), child->Handle()) |
                                             UPDATE_VIEW_SIZE | UPDATE_NAVI_SIZE));
    else
        PanelCall(PanelCalls().FormObject_PasteClipboard);
    AfterSelectMenu();
    // This runs after either path, so the layer panel's status reflects the paste.
    PanelCall(PanelCalls().FormLayer_UpdateStatus);
}

// --- filters and colours ------------------------------------------------------------------

void TMainForm::FilterMono(int kind) {
    // kind 0 runs the Y filter and any other value runs the RGB filter.
    TMDIChild* child = ActiveChild();
    if (child == nullptr) return;
    neet::CMangaEngine* core = child->DocCanvas()->Core();
    neet::CMangaLayer* layer = core->ActiveLayer();
    neet::CMangaSelect* select = core->ActiveSelect();
    // BeforeProgress and AfterProgress enclose the whole check. They stay paired even when the
    // filter is skipped.
    neet::BeforeProgress(false);
    // Only a 32-bpp layer that has a selection is filtered. In any other case only the window is
    // resized.
    if (layer != nullptr && layer->Is32Bpp() && select != nullptr) {
        neet::CMangaEvent* event = child->DocCanvas()->Event();
        // The text names the step after kind, matching the filter chosen below.
        neet::EventFilterBefore(event, kind == 0 ? "Filter (Mono/Y)" : "Filter (Mono/RGB)");
        neet::CFilterInfo info;
        // info carries the layer's image, its offsets and the selection mask. The filter then
        // writes its result back into the same image.
        info.Set(layer->image32, layer->OfsX(), layer->OfsY(), select->mask, neet::MangaCallback());
        if (kind == 0)
            neet::FilterMonoY(&info, &layer->image32);
        else
            neet::FilterMonoRGB(&info, &layer->image32);
        // This closes the step that EventFilterBefore opened, after the image has changed.
        neet::EventFilterAfter(event);
    }
    neet::AfterProgress();
    // This runs whether or not the filter ran, so the canvas is redrawn in both cases.
    child->FormResize();
}

void TMainForm::DoColor(int kind) {
    // If a document is open and its event is locked, the colours are left alone. With no document
    // open, the colour commands still apply.
    if (TMDIChild* child = ActiveChild()) {
        const neet::CMangaEvent* event = child->DocCanvas()->Event();
        if (event != nullptr && neet::EventLocked()) return;
    }
    neet::CMangaControl* control = neet::AM()->Control();
    // 0 resets the colours, 1 swaps them, 2 clears transparent, 3 sets it and 4 toggles it. Any
    // other kind only refreshes the colour panel.
    switch (kind) {
    case 0:
        control->InitColor();
        PanelCall(PanelCalls().FormColor_InitColor);
        break;
    case 1:
        control->SwapColor();
        PanelCall(PanelCalls().FormColor_SwapColor);
        break;
    case 2: control->transparentColor = false; break;
    case 3: control->transparentColor = true; break;
    case 4: control->transparentColor = !control->transparentColor; break;
    default: break;
    }
    // Both refresh calls run for every kind, including unknown ones.
    PanelCall(PanelCalls().FormColor_UpdateView);
    PanelCall(PanelCalls().FormColor_OnSpoit);
}

// --- snap slots ---------------------------------------------------------------------------

void TMainForm::LoadSnap(int index) {
    TMDIChild* child = ActiveChild();
    if (child == nullptr) return;
    std::vector<neet::CSnapData>& snaps = child->DocCanvas()->Core()->snaps;
    // An index outside the list does nothing. For example, index 3 with three slots returns here.
    if (index < 0 || index >= static_cast<int>(snaps.size())) return;
    // The slot is copied by value before the erase, because a reference into the vector would not
    // survive the erase and insert.
    const neet::CSnapData slot = snaps[static_cast<size_t>(index)];
    // The loaded slot moves to the front. For example, loading index 2 of [A,B,C,D] gives
    // [C,A,B,D].
    if (index != 0) {
        snaps.erase(snaps.begin() + index);
        snaps.insert(snaps.begin(), slot);
    }
    // The slot's settings go into the shared align object. Every document's tools use that object.
    slot.Set(neet::AM()->Align());
    PanelCall(PanelCalls().FormAlign_UpdateControl);
}

void TMainForm::SaveSnap() {
    TMDIChild* child = ActiveChild();
    if (child == nullptr) return;
    // The name field starts with the default text from Str(39).
    std::wstring name = Str(39);
    // If the naming dialog is cancelled, nothing is saved and the document is not marked changed.
    if (!PanelCall(PanelCalls().FormName_Ask, name)) return;
    neet::CSnapData slot;
    // The slot captures the current shared align settings.
    slot.Get(neet::AM()->Align());
    slot.name = name;
    std::vector<neet::CSnapData>& snaps = child->DocCanvas()->Core()->snaps;
    // The new slot goes first. With ten slots already, the insert makes eleven, and the resize
    // drops the last, oldest one.
    snaps.insert(snaps.begin(), slot);
    if (snaps.size() > kMaxSnapSlots) snaps.resize(kMaxSnapSlots);
    // No undo record, but the slots are saved with the document: closing
    // must ask.
    child->ChangedOutsideUndo = true;
    child->UpdateCaption();
}

// --- the Edit list ------------------------------------------------------------------------

void TMainForm::ActionEditUndoExecute(vcl::TObject*) { UndoRedo(0); }
void TMainForm::ActionEditRedoExecute(vcl::TObject*) { UndoRedo(1); }
void TMainForm::ActionEditCutExecute(vcl::TObject*) { DoCut(); }
void TMainForm::ActionEditCopyExecute(vcl::TObject*) { DoCopy(); }
void TMainForm::ActionEditPasteExecute(vcl::TObject*) { DoPaste(); }

// Unlike DoCopy this has no vector branch. It empties the clipboard the same way and always copies
// through the event.
void TMainForm::ActionEditCopyMergedExecute(vcl::TObject*) {
    TMDIChild* child = ActiveChild();
    if (child == nullptr) return;
    neet::SetClipboardEmpty();
    PanelCall(PanelCalls().FormObject_ChangeCutState);
    PanelCall(PanelCalls().FormObject_UpdateView);
    neet::EventCopyCombined(child->DocCanvas()->Event());
    AfterSelectMenu();
}

// The fill runs under the wait cursor. AfterSelectMenu runs even when no document is open.
void TMainForm::ActionEditFillExecute(vcl::TObject*) {
    if (TMDIChild* child = ActiveChild())
        Waiting([&] { FormUpdate(static_cast<std::int32_t>(neet::EventLayerFill(child->DocCanvas()->Event()))); });
    AfterSelectMenu();
}

void TMainForm::ActionEditFillPatExecute(vcl::TObject*) {
    // This opens the brush panel's texture popup, and only when a document is open.
    if (ActiveChild() != nullptr) Waiting([] { PanelCall(PanelCalls().FormBrush_PropPopupTexture); });
    AfterSelectMenu();
}

void TMainForm::ActionEditClearExecute(vcl::TObject*) {
    TMDIChild* child = ActiveChild();
    if (child == nullptr) return;
    // On a vector layer the selected objects are deleted. Otherwise the layer is cleared through
    // the event, which supplies the refresh flags.
    if (VectorLayer(child->DocCanvas()->Core()))
        PanelCall(PanelCalls().FormObject_DeleteSelected);
    else
        FormUpdate(static_cast<std::int32_t>(neet::EventLayerClear(child->DocCanvas()->Event())));
    AfterSelectMenu();
}

void TMainForm::ActionEditDeleteDraftExecute(vcl::TObject*) {
    TMDIChild* child = ActiveChild();
    if (child == nullptr) return;
    // The call's result is not used, so the refresh flags are fixed: layer, view, object and
    // navigator sizes.
    neet::EventDraftDelete(child->DocCanvas()->Event());
    FormUpdate(UPDATE_LAYER_SIZE | UPDATE_VIEW_SIZE | UPDATE_OBJECT_SIZE | UPDATE_NAVI_SIZE);
    AfterSelectMenu();
}

// --- selection, view and snaps ------------------------------------------------------------

void TMainForm::DoSelect(int kind) {
    TMDIChild* child = ActiveChild();
    // A window with editing disabled ignores all three selection commands.
    if (child == nullptr || child->EditDisabled()) return;
    neet::CMangaEvent* event = child->DocCanvas()->Event();
    Waiting([&] {
        // 0 selects all, 1 deselects and 2 inverts. Any other kind only refreshes.
        if (kind == 0) neet::EventSelectAll(event);
        if (kind == 1) neet::EventSelectDeselect(event);
        if (kind == 2) neet::EventSelectInverse(event);
        // The refresh and resize happen inside the wait, so the cursor stays busy until the
        // redraw.
        AfterSelectMenu();
        child->FormResize();
    });
}

// --- the floating transform ---------------------------------------------------------------

void TMainForm::DoTransform(int kind) {
    TMDIChild* child = ActiveChild();
    // Nothing happens while the window's UI is disabled or the event is locked.
    if (child == nullptr || child->UIDisabled() || neet::EventLocked()) return;
    // The command toggles: a window already in transform mode ends it, whatever kind is passed.
    if (child->TransformMode())
        EndTransform();
    else
        BeginTransform(kind);
    AfterSelectMenu();
}

void TMainForm::BeginTransform(int kind) {
    TMDIChild* child = ActiveChild();
    if (child == nullptr) return;
    neet::QuokkaCanvas* canvas = child->DocCanvas();
    // A canvas without a view, or a view without a floating part, cannot transform, so nothing
    // happens.
    neet::CMangaViewFloating* floating = canvas->View() != nullptr ? canvas->View()->floating : nullptr;
    if (floating == nullptr) return;
    Waiting([&] {
        const neet::CMangaLayer* layer = canvas->Core()->ActiveLayer();
        // A 1-bpp layer gets its filter combo disabled in whichever strip opens.
        const bool oneBit = layer != nullptr && layer->Is1Bpp();
        bool begun = false;
        // Only kinds 0 and 1 begin, and only when no transform is already running. Kind 1 is the
        // mesh and kind 0 the plain transform.
        if (!floating->TransformMode() && (kind == 0 || kind == 1)) {
            // The lift writes the layer.
            neet::CMangaCoreLock lock(canvas->Core());
            if (kind == 1)
                floating->BeginTransformMesh();
            else
                floating->BeginTransform();
            // Begin may leave the mode off, so whether the transform began is read back from
            // floating.
            begun = floating->TransformMode();
        }
        // A strip shows only for a transform that began: without a layer,
        // or while a moved part still floats, nothing was lifted.
        if (begun && kind == 1) {
            child->PanelMesh->SetVisible(true);
            child->ComboBoxFilter2->SetEnabled(!oneBit);
            // The filter choice comes from the saved configuration, not from the layer.
            child->ComboBoxFilter2->SetItemIndex(MainConfig.MeshFilter);
            child->BitBtnOk2->SetEnabled(false);
            child->ComboBoxMeshX->SetEnabled(true);
            child->ComboBoxMeshY->SetEnabled(true);
            // The combo items start at two divisions. For example, 4 columns selects item 2 and 2
            // rows selects item 0.
            child->ComboBoxMeshX->SetItemIndex(floating->meshColumns - 2);
            child->ComboBoxMeshY->SetItemIndex(floating->meshRows - 2);
        } else if (begun) {
            child->PanelTransform->SetVisible(true);
            child->ComboBoxFilter->SetEnabled(!oneBit);
            child->ComboBoxFilter->SetItemIndex(MainConfig.TransformFilter);
            // Item 0 stands for TransformCenter being true and item 1 for false. The same setting
            // is then passed to floating.
            child->ComboBoxAnchor->SetItemIndex(MainConfig.TransformCenter ? 0 : 1);
            floating->SetTransformCenter(MainConfig.TransformCenter);
            child->BitBtnOk->SetEnabled(false);
        }
        // These refreshes run whether or not a transform began.
        child->UpdateDrawFilter();
        child->FormResize();
        PanelCall(PanelCalls().FormLayer_UpdateControl);
    });
}

void TMainForm::DoZoom(int kind) {
    TMDIChild* child = ActiveChild();
    if (child == nullptr) return;
    // 0 zooms in, 1 zooms out and 2 fits the window. Other values only refresh.
    if (kind == 0) child->ZoomIn(true);
    if (kind == 1) child->ZoomOut(true);
    if (kind == 2) child->FitWindow();
    AfterSelectMenu();
}

void TMainForm::SetZoom(double zoom) {
    TMDIChild* child = ActiveChild();
    if (child == nullptr) return;
    // The value goes to the window unchanged. AfterSelectMenu then clears key state and refreshes
    // the panels.
    child->Zoom(zoom);
    AfterSelectMenu();
}

void TMainForm::DoSelect2(int kind) {
    // Kinds 0 and 1 both use the active layer, and 1 passes true. Kind 2 selects by the foreground
    // colour. Nothing here checks for an open document.
    if (kind == 0 || kind == 1) SelectImportLayer(ActiveLayerIndex(), kind == 1);
    if (kind == 2) SelectForeColor();
    AfterSelectMenu();
}

void TMainForm::SetView(int kind) {
    TMDIChild* child = ActiveChild();
    if (child == nullptr) return;
    neet::QuokkaCanvas* canvas = child->DocCanvas();
    // The view's event may be missing. Cases 0 to 2 then do nothing, but the navigator and caption
    // still refresh.
    neet::CMangaViewEvent* view = canvas->View() != nullptr ? canvas->View()->event.get() : nullptr;
    Waiting([&] {
        // 0 reverses, 1 sets the rotation to 0 and 2 clears rotation and mirroring. Kinds 3 and 4
        // rotate by the configured step, with the direction given by whether kind is 3.
        switch (kind) {
        case 0:
            if (view != nullptr) view->OnReverse(child->Handle());
            break;
        case 1:
            if (view != nullptr) view->OnSetRot(child->Handle(), 0.0, true);
            break;
        case 2:
            if (view != nullptr) view->OnClearRotMirror(child->Handle());
            break;
        case 3:
        case 4:
            if (canvas->Event() != nullptr)
                canvas->Event()->OnViewRotate(child->Handle(), kind == 3, SystemSettings.viewRotDeg);
            break;
        default: break;
        }
        PanelCall(PanelCalls().FormNavi_UpdateView);
        child->UpdateCaption();
    });
    AfterSelectMenu();
}

void TMainForm::DoSnapBrush(int kind) {
    neet::CMangaAlign* align = neet::AM()->Align();
    TMDIChild* child = ActiveChild();
    // Several kinds act differently depending on whether a document window is open.
    const bool window = child != nullptr;
    switch (kind) {
    case 0:
        // With a window, the ruler is stopped through the window. Without one, the brush snap is
        // simply switched off.
        if (window)
            child->StartRulerNone();
        else
            align->SetBrush(neet::AlignBrushOff);
        break;
    case 1:
        // With a window the first choice starts placing the direction from
        // where the pointer last was over the canvas; the second ends the
        // placing and keeps the parallel snap.
        if (!window) {
            align->SetBrush(neet::AlignBrushParallel);
        } else if (align->setting) {
            align->setting = false;
        } else if (const neet::CMangaEvent* event = child->DocCanvas()->Event();
                   event != nullptr && event->Mouse() != nullptr) {
            // The pointer's last image position is truncated to whole pixels as the ruler's start.
            child->StartRulerDirection(static_cast<int>(event->Mouse()->curImageX),
                                       static_cast<int>(event->Mouse()->curImageY));
        }
        break;
    // These kinds are cast straight to TMangaAlignBrush, so their numbers must match that
    // enumeration. With a window, any placing in progress is cancelled first.
    case 2:
    case 3:
    case 4:
    case 5:
    case 7:
        if (window) align->setting = false;
        align->SetBrush(static_cast<neet::TMangaAlignBrush>(kind));
        break;
    // Kind 6 uses the same cast but leaves any placing in progress as it is.
    case 6: align->SetBrush(static_cast<neet::TMangaAlignBrush>(kind)); break;
    default: break;
    }
    PanelCall(PanelCalls().FormAlign_UpdateControl);
}

void TMainForm::DoSnapShape(int kind) {
    // Only 0 to 3 are cast to TMangaAlignShape. Any other kind only refreshes the align panel.
    if (kind >= 0 && kind <= 3) neet::AM()->Align()->SetShape(static_cast<neet::TMangaAlignShape>(kind));
    PanelCall(PanelCalls().FormAlign_UpdateControl);
}

void TMainForm::DrawCurveSnap(bool fade) {
    TMDIChild* child = ActiveChild();
    if (child == nullptr) return;
    Waiting([&] {
        // The curve points from the shared align settings are copied into a fill list and drawn as
        // one brush stroke. fade is passed through.
        const std::vector<neet::CAlignPoint>& curve = neet::AM()->Align()->curve;
        neet::TFillPoints points(curve.begin(), curve.end());
        neet::EventFillBrush(child->DocCanvas()->Event(), points, fade, true);
    });
    // The refresh comes after the wait ends and covers the layer, the view and the navigator size.
    FormUpdate(UPDATE_LAYER_SIZE | UPDATE_VIEW | UPDATE_NAVI_SIZE);
}

// --- the document's background ------------------------------------------------------------

void TMainForm::DoTransBG() {
    if (TMDIChild* child = ActiveChild()) {
        neet::CMangaEngine* core = child->DocCanvas()->Core();
        // The undo record is pushed before the flip, so it holds the background as it was.
        child->DocCanvas()->Event()->Undo()->PushUndoBG(*core, "BG Color");
        // This switches between the checker background and the plain colour.
        core->checkerBG = !core->checkerBG;
        // Marking the view dirty makes it redraw with the new background. The navigator is then
        // resized and redrawn.
        child->DocCanvas()->View()->AddDirty();
        PanelCall(PanelCalls().FormNavi_FormResize);
        PanelCall(PanelCalls().FormNavi_DoResize, true);
    }
    AfterSelectMenu();
}

void TMainForm::DoBGColor() {
    TMDIChild* child = ActiveChild();
    if (child == nullptr) return;
    neet::CMangaEngine* core = child->DocCanvas()->Core();
    // The dialog writes core->bgColor itself while choosing, so the old colour is kept here.
    const neet::TBpp32 old = core->bgColor;
    if (PanelCall(PanelCalls().FormBgColor_Choose, core)) {
        // The record keeps the colour from before the dialog.
        const neet::TBpp32 chosen = core->bgColor;
        // The old colour is put back just for the push, then the chosen one is restored. For
        // example, white to grey records white and leaves grey.
        core->bgColor = old;
        child->DocCanvas()->Event()->Undo()->PushUndoBG(*core, "BG Color");
        core->bgColor = chosen;
        child->DocCanvas()->View()->AddDirty();
        PanelCall(PanelCalls().FormNavi_FormResize);
    } else {
        // On cancel, any colour the dialog left in core is replaced by the one from before.
        core->bgColor = old;
    }
    AfterSelectMenu();
}

// This returns top, but never less than the form's top plus the caption, menu and border heights
// and 8 pixels. For example, Top 100 with heights 23, 20 and 1 gives 152, so a top of 50 becomes
// 152.
int TMainForm::MaxTop(int top) {
    return std::max(top, Top() + win::GetSystemMetrics(win::SM_CYCAPTION) + win::GetSystemMetrics(win::SM_CYMENU) +
                             win::GetSystemMetrics(win::SM_CYBORDER) + 8);
}
