// Document commands of the main window's menus: each finds the active
// document window (nothing without one), shows its dialog and applies the
// values under the document's lock.

#include <cmath>
#include <string>
#include <vector>

#include "app/common/panel_calls.h"
#include "app/panels/layer_merge_form.h"
#include "app/shell/main_form.h"
#include "app/shell/stand_ins.h"
#include "engine/base/file.h"
#include "engine/base/message.h"
#include "engine/base/numeric.h"
#include "engine/base/progress.h"
#include "engine/base/system.h"
#include "engine/base/text.h"
#include "engine/base/utility.h"
#include "engine/commands/canvas_commands.h"
#include "engine/commands/filter_bracket.h"
#include "engine/commands/layer_fill.h"
#include "engine/commands/layer_stack.h"
#include "engine/commands/select_commands.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/select.h"
#include "engine/document/undo.h"
#include "engine/input/canvas.h"
#include "engine/input/control.h"
#include "engine/input/event.h"
#include "engine/input/manager.h"
#include "engine/processing/value_noise.h"
#include "engine/view/view.h"

namespace {

// Holds the document's lock for the command's duration.
class TDocumentLock {
public:
    // Locks in the constructor and unlocks in the destructor, so the document stays locked to the
    // end of the enclosing block on every way out. Copying is deleted so the unlock happens once.
    // The core must not be null.
    explicit TDocumentLock(neet::CMangaEngine* core) : core_(core) { core_->Lock(); }
    ~TDocumentLock() { core_->Unlock(); }
    TDocumentLock(const TDocumentLock&) = delete;
    TDocumentLock& operator=(const TDocumentLock&) = delete;

private:
    neet::CMangaEngine* core_;
};

// The active document window with a document, or null.
IDocumentWindow* DocumentWindow(IMainWindow* main) {
    // Checks the canvas and its core as well, so callers can dereference DocCanvas()->Core()
    // without checking again.
    IDocumentWindow* child = main->AC();
    return child != nullptr && child->DocCanvas() != nullptr && child->DocCanvas()->Core() != nullptr ? child : nullptr;
}

// Shows a dialog this command needs; false unless OK. A dialog not built
// yet answers Cancel.
bool DialogOk(vcl::TForm* form) { return form != nullptr && form->ShowModal() == vcl::mrOk; }

// The question before a size grows the canvas's area; true to go on.
bool AskEnlarge(win::HWND owner, int w, int h) {
    // The message ends with the new size, for example "4000 px * 3000 px".
    const std::wstring text = neet::S(39) + L"\n\n" + std::to_wstring(w) + L" px * " + std::to_wstring(h) + L" px";
    return neet::NDialog::Show(owner, text, neet::NDialog::kInformation, neet::NDialog::kOKCancel) ==
           neet::NDialog::kResultOK;
}

// A progress bracket for the scope; cancellable as given.
class TProgress {
public:
    // BeforeProgress runs on construction and AfterProgress when the scope ends; the argument says
    // whether the user may cancel.
    explicit TProgress(bool cancellable) { neet::BeforeProgress(cancellable); }
    ~TProgress() { neet::AfterProgress(); }
    TProgress(const TProgress&) = delete;
    TProgress& operator=(const TProgress&) = delete;
};

// What a change of the whole canvas refreshes.
void AfterCanvasChange(IDocumentWindow* child, bool recentre, bool layerControls) {
    // Shared tail for commands that change the canvas size: optional recentring, the window's
    // resize, an Edit mark on the core, then the navigator and layer panels.
    neet::QuokkaCanvas* canvas = child->DocCanvas();
    if (recentre) canvas->View()->SetViewCenter();
    child->FormResize();
    canvas->Core()->Edit();
    PanelCall(PanelCalls().FormNavi_FormResize);
    if (layerControls) PanelCall(PanelCalls().FormLayer_UpdateControl);
    PanelCall(PanelCalls().FormLayer_FormResize);
}

}  // namespace

int TMainForm::CanvasSide(double pixels) {
    // A NaN never equals itself, so a NaN size becomes 1.
    if (!(pixels == pixels)) return 1;
    // Rounds half away from zero and clamps to 1..32760: 1199.5 gives 1200, 0.4 gives 1, 40000
    // gives 32760.
    const double r = std::round(pixels);
    if (r < 1) return 1;
    if (r > 32760) return 32760;
    return static_cast<int>(r);
}

void TMainForm::EditResample() {
    if (DocumentWindow(this) == nullptr) return;
    // The dialog reads its size editor and dpi box and calls ApplyResample.
    DialogOk(FormCanvasReso);
}

void TMainForm::ApplyResample(double width, double height, const std::wstring& dpiText) {
    IDocumentWindow* child = DocumentWindow(this);
    if (child == nullptr) return;
    neet::CMangaEngine* core = child->DocCanvas()->Core();
    neet::CMangaUndo* undo = child->DocCanvas()->Event()->Undo();
    const int w = core->width, h = core->height, d = core->Dpi();
    int dpi = 600;
    try {
        std::size_t used = 0;
        // std::stoi skips leading blanks but stops at the first non-digit; the whole text must be
        // used. "350" gives 350, while "350dpi" (3 of 6 characters used), an empty text or an
        // out-of-range number leave 600.
        const int v = std::stoi(dpiText, &used);
        if (used == dpiText.size()) dpi = v;
    } catch (...) {
    }
    const int W = CanvasSide(width), H = CanvasSide(height);
    bool declined = false;
    // The area is compared as 64-bit, since 32760 * 32760 overflows int. The question is asked
    // only when the area grows: 2000 x 1000 to 1500 x 1500 asks, because 2.25M is more than 2M,
    // even though the width shrinks.
    if (static_cast<int64_t>(W) * H > static_cast<int64_t>(w) * h)
        declined = !AskEnlarge(child->Form()->Handle(), W, H);
    // If the user declines, the resample is skipped, but a changed dpi still goes through the
    // branch below.
    if ((W != w || H != h) && !declined) {
        {
            TDocumentLock lock(core);
            const win::HCURSOR previous = neet::BeginWaitCursor();
            PanelCall(PanelCalls().FormDebugLog_BeginProc);
            // The whole core is recorded for undo before SetDpi and Resample change it, and under
            // the same lock.
            undo->PushUndoCore(*core, "Resolution");
            PanelCall(PanelCalls().FormDebugLog_EndProc, L"Resolution (undo): ");
            core->SetDpi(dpi);
            // The wait cursor covers only the undo copy; the resample runs under the progress
            // bracket instead.
            neet::EndWaitCursor(previous);
            TProgress progress(false);
            PanelCall(PanelCalls().FormDebugLog_BeginProc);
            core->Resample(W, H, neet::MangaCallback());
            PanelCall(PanelCalls().FormDebugLog_EndProc, L"Resolution (proc): ");
            PanelCall(PanelCalls().FormDebugLog_PushString, L"");
        }
        // These run after the block above has closed, so the lock and progress bracket are already
        // released.
        child->DocCanvas()->View()->SetViewCenter();
        child->FormResize();
        PanelCall(PanelCalls().FormNavi_FormResize);
        PanelCall(PanelCalls().FormLayer_FormResize);
    } else if (dpi != d) {
        {
            TDocumentLock lock(core);
            const win::HCURSOR previous = neet::BeginWaitCursor();
            std::vector<std::wstring> used;
            core->UsedFonts(used);
            bool lacking = false;
            // Every used font is checked against FontList; one missing face is enough.
            for (const std::wstring& face : used) lacking = lacking || !FontList.FontExists(face, nullptr);
            // With a missing font the whole core is recorded under "dpi*"; otherwise only the old
            // and new dpi (d, dpi) are recorded.
            if (lacking) {
                undo->PushUndoCore(*core, "dpi*");
            } else {
                undo->PushUndoDpi(d, dpi, "dpi");
            }
            core->SetDpi(dpi);
            core->AfterDpiChanged();
            neet::EndWaitCursor(previous);
        }
        child->FormResize();
    }
    // Reached on every path, including when nothing changed or the enlargement was declined.
    core->Edit();
    PanelCall(PanelCalls().FormUndo_UpdateControl);
    // A new resolution changes the halftone screens' preview.
    PanelCall(PanelCalls().FormDither_DitherUpdate, false);
    PanelCall(PanelCalls().FormObject_FormResize);
}

void TMainForm::EditResize() {
    if (DocumentWindow(this) == nullptr) return;
    // The dialog reads its size editor, anchor and crop box and calls ApplyResize.
    DialogOk(FormCanvasSize);
}

void TMainForm::ApplyResize(double width, double height, int anchor, bool deleteOutside) {
    IDocumentWindow* child = DocumentWindow(this);
    if (child == nullptr) return;
    neet::CMangaEngine* core = child->DocCanvas()->Core();
    const int W = CanvasSide(width), H = CanvasSide(height);
    if (static_cast<int64_t>(W) * H > static_cast<int64_t>(core->width) * core->height &&
        !AskEnlarge(child->Form()->Handle(), W, H)) {
        return;
    }
    // The same size still does work when pixels lie outside the canvas and deleting them was asked
    // for, which crops in place; otherwise nothing is done and no undo is recorded.
    const bool work = W != core->width || H != core->height || (core->HasOutsideCanvasPixel() && deleteOutside);
    if (!work) return;
    {
        TDocumentLock lock(core);
        const win::HCURSOR previous = neet::BeginWaitCursor();
        // Undo is recorded under the lock before Resize, as in ApplyResample.
        child->DocCanvas()->Event()->Undo()->PushUndoCore(*core, "Resize");
        neet::EndWaitCursor(previous);
        TProgress progress(false);
        core->Resize(W, H, anchor, deleteOutside, neet::MangaCallback());
    }
    // Recentres the view; the layer panel's controls are not refreshed here, unlike the trim.
    AfterCanvasChange(child, true, false);
}

void TMainForm::EditTrim() {
    IDocumentWindow* child = DocumentWindow(this);
    if (child == nullptr) return;
    // Either answer crops; Yes also deletes what falls outside.
    const bool deleteOutside = neet::NDialog::Show(child->Form()->Handle(), neet::S(40), neet::NDialog::kInformation,
                                                   neet::NDialog::kYesNo) == neet::NDialog::kResultYes;
    TProgress progress(false);
    // The selection outline's animation is off while the trim runs; the progress bracket ends
    // after it is switched back on, at the end of the function.
    SystemSettings.antsEnabled = false;
    neet::EventTrim(child->DocCanvas()->Event(), deleteOutside, neet::MangaCallback());
    AfterCanvasChange(child, true, true);
    PanelCall(PanelCalls().FormObject_FormResize);
    SystemSettings.antsEnabled = true;
}

void TMainForm::GridSet() {
    // The dialog opens on GridPage and on OK calls ApplyGridSet.
    DialogOk(FormGridSet);
    // Only AC() is checked here, so a window without a document still gets UpdateView.
    if (IDocumentWindow* child = AC()) child->UpdateView();
}

int TMainForm::GridPage(const neet::CMangaGrid& grid) {
    switch (grid.Unit()) {
    case neet::GRID_PIXEL: return 0;
    case neet::GRID_CM: return 1;
    // Any other unit maps to -1, which matches no page in ApplyGridSet.
    default: return -1;  // inches: the dialog has no page for them
    }
}

void TMainForm::ApplyGridSet(int page, const std::wstring& width, const std::wstring& height, int subdivIndex,
                             int emphasis) {
    neet::CMangaGrid& grid = SystemSettings.grid;
    if (page == 0) {
        int x = 0, y = 0;
        // Both texts must parse, or the grid keeps its old pixel size and subdivision; list index
        // 0 stores a subdivision of 1.
        if (neet::StringToInt(width, x) && neet::StringToInt(height, y)) {
            grid.SetGridPixel(x, y);
            grid.SetSubdiv(subdivIndex + 1);
        }
    } else if (page == 1) {
        double x = 0, y = 0;
        if (neet::StringToDouble(neet::unicode_to_utf8(width), x) &&
            neet::StringToDouble(neet::unicode_to_utf8(height), y)) {
            // The centimetre page changes only the two sizes; the subdivision is left as it was.
            grid.SetGridCm(x, y);
        }
    }
    // Applied on every page, including -1 and failed parses.
    grid.SetPixelGridUnit(emphasis);
}

void TMainForm::SelectExtend() {
    // Extend, shrink and blur all show FormSelectExtend; the dialog's result is not used here.
    if (DocumentWindow(this) != nullptr) DialogOk(FormSelectExtend);
}
void TMainForm::SelectShrink() {
    if (DocumentWindow(this) != nullptr) DialogOk(FormSelectExtend);
}
void TMainForm::SelectBlur() {
    if (DocumentWindow(this) != nullptr) DialogOk(FormSelectExtend);
}
void TMainForm::SelectFillBorder() {
    if (DocumentWindow(this) != nullptr) DialogOk(FormSelectBorder);
}

void TMainForm::SelectRectize() {
    IDocumentWindow* child = DocumentWindow(this);
    if (child == nullptr || child->EditDisabled()) return;
    TProgress progress(false);
    // The event's return value is passed to FormUpdate as its update flags.
    FormUpdate(static_cast<std::int32_t>(neet::EventSelectRectize(child->DocCanvas()->Event())));
    child->FormResize();
}

void TMainForm::SelectImportLayer(int layer, bool add) {
    IDocumentWindow* child = DocumentWindow(this);
    if (child == nullptr || child->EditDisabled()) return;
    TProgress progress(false);
    FormUpdate(static_cast<std::int32_t>(neet::EventSelectImportLayer(child->DocCanvas()->Event(), layer, 0, add)));
    child->FormResize();
}

void TMainForm::SelectForeColor() {
    IDocumentWindow* child = DocumentWindow(this);
    if (child == nullptr || child->EditDisabled()) return;
    // Uses a wait cursor rather than a progress bracket.
    const win::HCURSOR previous = neet::BeginWaitCursor();
    FormUpdate(static_cast<std::int32_t>(neet::EventSelectForeColor(child->DocCanvas()->Event())));
    child->FormResize();
    neet::EndWaitCursor(previous);
}

int TMainForm::ActiveLayerIndex() {
    IDocumentWindow* child = DocumentWindow(this);
    if (child == nullptr) return -1;
    const neet::CMangaEngine* core = child->DocCanvas()->Core();
    // -1 with no document window or no layers.
    return core->layers.Count() == 0 ? -1 : core->layers.Current();
}

void TMainForm::ApplySelectExtend(bool grow, int radius, bool round) {
    IDocumentWindow* child = DocumentWindow(this);
    if (child == nullptr) return;
    {
        // Only the round corners take long enough to be worth cancelling.
        TProgress progress(round);
        neet::CMangaEvent* e = child->DocCanvas()->Event();
        // grow picks between extending and shrinking with the same radius and corner style.
        FormUpdate(static_cast<std::int32_t>(grow ? neet::EventSelectExtend(e, radius, round, neet::MangaCallback())
                                                  : neet::EventSelectShrink(e, radius, round, neet::MangaCallback())));
        child->FormResize();
    }
}

void TMainForm::ApplySelectBlur(int radius) {
    IDocumentWindow* child = DocumentWindow(this);
    if (child == nullptr) return;
    TProgress progress(false);
    FormUpdate(
        static_cast<std::int32_t>(neet::EventSelectGauss(child->DocCanvas()->Event(), radius, neet::MangaCallback())));
    child->FormResize();
}

void TMainForm::ApplySelectFillBorder(int placement, int width, bool round) {
    IDocumentWindow* child = DocumentWindow(this);
    if (child == nullptr) return;
    TProgress progress(false);
    // Fills with the current foreground colour of the global control.
    FormUpdate(static_cast<std::int32_t>(neet::EventLayerFillBorder(
        child->DocCanvas()->Event(), neet::AM()->Control()->Color(), placement, width, round, neet::MangaCallback())));
    child->FormResize();
}

// Gives the centre of the first allocated tile, scanning rows top to bottom and columns left to
// right, with 128-pixel tiles: column 2, row 1 gives (320, 192). Without a layer, without any
// tile, or for another layer kind the result is (0, 0).
void TMainForm::GetTopLeftPos(const neet::CMangaLayer* layer, int* x, int* y) {
    *x = 0;
    *y = 0;
    if (layer == nullptr) return;
    auto scan = [x, y](const auto& tiles) {
        for (int row = 0; row < tiles.Rows(); ++row) {
            for (int col = 0; col < tiles.Cols(); ++col) {
                if (tiles.Tile(col, row) == nullptr) continue;
                *x = col * 128 + 64;
                *y = row * 128 + 64;
                // Leaves only the lambda, which is enough because the lambda is called once.
                return;
            }
        }
    };
    switch (layer->kind) {
    case neet::LayerType32Bpp: scan(layer->image32); break;
    case neet::LayerType8Bpp: scan(layer->image8); break;
    case neet::LayerType1Bpp: scan(layer->image1); break;
    default: break;
    }
}

void TMainForm::EditMergeAll() {
    IDocumentWindow* child = AC();
    if (child == nullptr || child->DocCanvas() == nullptr || FormLayerMerge == nullptr) return;
    neet::CMangaEngine* core = child->DocCanvas()->Core();
    // A transparent background has no colour to merge in.
    FormLayerMerge->CheckBoxBG->SetEnabled(!core->checkerBG);
    if (FormLayerMerge->ShowModal() != vcl::mrOk) return;
    const win::HCURSOR previous = neet::BeginWaitCursor();
    neet::CLayerMergeInfo info;
    info.keepHidden = FormLayerMerge->CheckBoxHidden->Checked();
    info.keepText = FormLayerMerge->CheckBoxText->Checked();
    // Read even when disabled, as the box shows it.
    info.background = FormLayerMerge->CheckBoxBG->Checked();
    {
        // Only the merge itself runs under the lock; FormUpdate runs after it is released.
        TDocumentLock lock(core);
        neet::EventLayerMergeAll(child->DocCanvas()->Event(), &info);
    }
    // The merge changes the layer list and may change sizes, so the layer, view, navigator and
    // object panels all refresh their contents and sizes.
    FormUpdate(UPDATE_LAYER | UPDATE_LAYER_SIZE | UPDATE_VIEW | UPDATE_VIEW_SIZE | UPDATE_NAVI_SIZE |
               UPDATE_OBJECT_SIZE);
    neet::EndWaitCursor(previous);
}

void TMainForm::FilterCloudExecute(int kind) {
    IDocumentWindow* child = DocumentWindow(this);
    if (child == nullptr) return;
    neet::CMangaEngine* core = child->DocCanvas()->Core();
    neet::CMangaLayer* layer = core->ActiveLayer();
    if (layer == nullptr) return;
    // The selection counts whenever it holds anything, whole flat tiles
    // included: a tile-aligned selection must not fill the whole layer.
    const neet::CMangaSelect* select = core->ActiveSelect();
    const neet::Tile8* mask = select != nullptr && select->HasPixels() ? &select->mask : nullptr;
    int w = layer->Width(), h = layer->Height();
    if (mask != nullptr) {
        // With a selection, the exact bounds of its pixels decide the size that is checked, not
        // the layer's size.
        const neet::NRECT exact = mask->AllocatedRectDetail();
        w = exact.w;
        h = exact.h;
    }
    // 4194304 is 2048 * 2048; from that area up the user confirms first. A 3000 * 2000 selection
    // asks, a 2000 * 2000 one does not.
    if (static_cast<int64_t>(w) * h >= 4194304) {
        const std::wstring text = Str(44) + L"\n\n" + std::to_wstring(w) + L" * " + std::to_wstring(h) + L" pixel";
        if (neet::NDialog::Show(child->Form()->Handle(), text, neet::NDialog::kInformation, neet::NDialog::kOKCancel) !=
            neet::NDialog::kResultOK) {
            return;
        }
    }
    {
        TProgress progress(false);
        neet::CFilterInfo info;
        info.callback = neet::MangaCallback();
        info.mask = mask;
        info.ofsX = layer->OfsX();
        info.ofsY = layer->OfsY();
        neet::CValueNoiseInfo settings;
        // Every run another pattern.
        settings.seed = neet::NTick();
        if (kind == 1) {
            settings.SetSand();
        } else {
            settings.SetCloud();
        }
        // Events are flagged as locked before the document lock is taken. The flag is cleared
        // before the closing brace, where the lock and then the progress bracket are released.
        neet::SetEventLocked(true);
        TDocumentLock lock(core);
        neet::CMangaEvent* e = child->DocCanvas()->Event();
        neet::CMangaControl* control = neet::AM()->Control();
        // Without a mask the whole stored image is filled. With one, the mask's allocated
        // rectangle is moved into layer coordinates: a rect at (300, 200) on a layer offset by
        // (100, 50) becomes (200, 150).
        auto range = [&](int storeW, int storeH) {
            if (mask == nullptr) return neet::NRECT(0, 0, storeW, storeH);
            const neet::NRECT r = mask->AllocatedRect();
            return neet::NRECT(r.x - info.ofsX, r.y - info.ofsY, r.w, r.h);
        };
        // Only 32 bpp and 8 bpp layers are filled; any other kind gets no filter and no undo
        // record.
        if (layer->kind == neet::LayerType32Bpp) {
            // Sand is recorded under the cloud's label.
            neet::EventFilterBefore(e, "Filter (Cloud)");
            info.rect = range(layer->image32.Width(), layer->image32.Height());
            neet::ValueNoise32(&info, &layer->image32, control->Color(), control->ColorBG(), &settings);
            neet::EventFilterAfter(e);
        } else if (layer->kind == neet::LayerType8Bpp) {
            neet::EventFilterBefore(e, "Filter (Cloud)");
            info.rect = range(layer->image8.Width(), layer->image8.Height());
            neet::ValueNoise8(&info, &layer->image8, neet::TBpp8(control->Color8()), neet::TBpp8(control->ColorBG8()),
                              &settings);
            neet::EventFilterAfter(e);
        }
        neet::SetEventLocked(false);
    }
    // Runs after every lock and the progress bracket have been released.
    child->UpdateView();
}

// The Edit list's actions of the document commands, each with the common
// menu epilogue.
void TMainForm::ActionEditCropExecute(vcl::TObject*) {
    // Each Edit action runs its command and then AfterSelectMenu, whether the command did anything
    // or not.
    EditTrim();
    AfterSelectMenu();
}
void TMainForm::ActionEditResampleExecute(vcl::TObject*) {
    EditResample();
    AfterSelectMenu();
}
void TMainForm::ActionEditResizeExecute(vcl::TObject*) {
    EditResize();
    AfterSelectMenu();
}
void TMainForm::ActionEditLayerMergeExecute(vcl::TObject*) {
    EditMergeAll();
    AfterSelectMenu();
}
