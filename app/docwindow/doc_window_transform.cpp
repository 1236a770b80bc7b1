// What the transform and mesh strips do to the view's floating transform,
// and how the transform is applied to the layer or cancelled. Everything runs
// on the user-interface thread; applying and cancelling write the document
// under its lock.

#include <cmath>
#include <numbers>

#include "app/common/main_config.h"
#include "app/common/panel_calls.h"
#include "app/docwindow/doc_window.h"
#include "engine/base/progress.h"
#include "engine/base/system.h"
#include "engine/base/thread.h"
#include "engine/commands/layer_stack.h"
#include "engine/commands/layer_transform.h"
#include "engine/commands/manga_act.h"
#include "engine/document/engine.h"
#include "engine/input/canvas.h"
#include "engine/view/floating/view_floating.h"
#include "engine/view/view.h"
#include "engine/view/view_draw.h"
#include "engine/view/view_info.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/ext_controls.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180.0;

// Null when there is no canvas or view, so each handler below can bail out with one test.
neet::CMangaViewFloating* Floating(neet::QuokkaCanvas* canvas) {
    if (canvas == nullptr || canvas->View() == nullptr) return nullptr;
    return canvas->View()->floating;
}

// Null when no main window exists; callers then skip saving the choice to the configuration.
CMainConfig* Config() {
    IMainWindow* main = MainWindow();
    return main != nullptr ? &main->Config() : nullptr;
}

}  // namespace

// The OK, Cancel and filter handlers are shared by both strips; the filter handler tells the
// strips apart by which panel is visible.
void TMDIChild::BindStripEvents() {
    BitBtnOk->OnClick = [this](vcl::TObject* s) { BitBtnOkClick(s); };
    BitBtnOk2->OnClick = BitBtnOk->OnClick;
    BitBtnCancel->OnClick = [this](vcl::TObject* s) { BitBtnCancelClick(s); };
    BitBtnCancel2->OnClick = BitBtnCancel->OnClick;
    SpeedButtonLeft->OnClick = [this](vcl::TObject* s) { SpeedButtonLeftClick(s); };
    SpeedButtonRight->OnClick = [this](vcl::TObject* s) { SpeedButtonRightClick(s); };
    SpeedButtonFlip->OnClick = [this](vcl::TObject* s) { SpeedButtonFlipClick(s); };
    CheckBoxPersp->OnClick = [this](vcl::TObject* s) { CheckBoxPerspClick(s); };
    CheckBoxLock->OnClick = [this](vcl::TObject* s) { CheckBoxLockClick(s); };
    ComboBoxFilter->OnSelect = [this](vcl::TObject* s) { ComboBoxFilterSelect(s); };
    ComboBoxFilter2->OnSelect = ComboBoxFilter->OnSelect;
    ComboBoxAnchor->OnSelect = [this](vcl::TObject* s) { ComboBoxAnchorSelect(s); };
    ComboBoxMeshX->OnSelect = [this](vcl::TObject* s) { ComboBoxMeshXSelect(s); };
    ComboBoxMeshY->OnSelect = [this](vcl::TObject* s) { ComboBoxMeshYSelect(s); };
}

bool TMDIChild::TransformMode() {
    neet::CMangaViewFloating* fl = Floating(canvas_.get());
    return fl != nullptr && fl->TransformMode();
}

// Unlike TransformMode, also requires the floating transform to report itself enabled; this is the
// state the OK buttons follow.
bool TMDIChild::TransformEnabled() {
    neet::CMangaViewFloating* fl = Floating(canvas_.get());
    return fl != nullptr && fl->TransformMode() && fl->TransformEnabled();
}

// Gives filter 1 when neither strip is visible; if both were visible, the mesh strip's choice
// would win because its test comes last.
int TMDIChild::VisibleFilter() const {
    int filter = 1;
    if (PanelTransform->Visible()) filter = ComboBoxFilter->ItemIndex();
    if (PanelMesh->Visible()) filter = ComboBoxFilter2->ItemIndex();
    return filter;
}

void TMDIChild::CancelTransform() {
    PanelTransform->SetVisible(false);
    PanelMesh->SetVisible(false);
    neet::CMangaViewFloating* fl = Floating(canvas_.get());
    // The panels are hidden even when no transform is active, so Cancel always closes the strips.
    if (fl == nullptr || !fl->TransformMode()) return;
    {
        neet::CMangaEngine* doc = canvas_->Core();
        neet::CMangaCoreLock lock(doc);
        neet::CMangaLayer* layer = neet::CMangaAct::ActiveLayer(doc);
        // The layer is restored before the transform ends, and the layer edit is recorded while
        // the lock is still held; DoResize runs only after the lock is released.
        if (layer != nullptr) fl->RestoreFloating(layer);
        fl->EndTransform();
        if (layer != nullptr) neet::CMangaAct::LayerEdit(canvas_->View(), layer);
    }
    DoResize(true);
}

void TMDIChild::ApplyTransform() {
    // Read before the panels are hidden, since VisibleFilter goes by their visibility and would
    // otherwise return 1.
    const int filter = VisibleFilter();
    PanelTransform->SetVisible(false);
    PanelMesh->SetVisible(false);
    if (canvas_ == nullptr || canvas_->Event() == nullptr) return;
    PanelCall(PanelCalls().FormDebugLog_BeginProc);
    std::uint32_t flags = 0;
    {
        neet::CMangaCoreLock lock(canvas_->Core());
        // With multithreading on, the transform reports through a progress callback; otherwise it
        // runs under a wait cursor with no callback. Either way the document lock is held for the
        // whole call.
        if (neet::NMultiThread()) {
            neet::CProgressScope progress(false);
            flags = neet::EventLayerTransform(canvas_->Event(), filter, neet::MangaCallback());
        } else {
            neet::CWaitCursorScope wait;
            flags = neet::EventLayerTransform(canvas_->Event(), filter, nullptr);
        }
    }
    PanelCall(PanelCalls().FormDebugLog_EndProc, std::wstring());
    // The flags returned by the transform tell Updated what changed; they are passed on only after
    // the lock is released.
    Updated(flags);
    PanelCall(PanelCalls().FormUndo_UpdateControl);
    DoResize(true);
}

void TMDIChild::BitBtnOkClick(vcl::TObject*) { ApplyTransform(); }

void TMDIChild::BitBtnCancelClick(vcl::TObject*) { CancelTransform(); }

void TMDIChild::TransformRot(bool right) {
    neet::CMangaViewFloating* fl = Floating(canvas_.get());
    if (fl == nullptr || !fl->TransformMode()) return;
    // One click turns by 15 degrees; a mirrored view flips the sign so the turn looks the same on
    // screen, and a left turn flips it again.
    double step = 15.0 * kDegree;
    if (canvas_->View()->info != nullptr && canvas_->View()->info->UseMirror()) step = -step;
    if (!right) step = -step;
    // Free and rotate-zoom types are tested separately, so a floating transform that reported both
    // would get both updates.
    if (fl->TypeFree()) {
        double cx = 0.0, cy = 0.0;
        fl->FreeCenter(&cx, &cy);
        fl->FreeRotate(cx, cy, step);
    }
    if (fl->TypeRotZoom()) {
        double angle = fl->TransformRot() + step;
        // Keeps the angle within 0 to 2π: 350° plus 15° gives 365° and becomes 5°, and 0° minus
        // 15° gives −15° and becomes 345°.
        if (angle > 2.0 * kPi) angle -= 2.0 * kPi;
        if (angle < 0.0) angle += 2.0 * kPi;
        // A result within one degree of zero is set to exactly zero.
        if (std::fabs(angle) < kDegree) angle = 0.0;
        fl->SetTransformRot(angle);
        BitBtnOk->SetEnabled(fl->TransformEnabled());
    }
    neet::CWaitCursorScope wait;
    DoResize(true);
}

void TMDIChild::SpeedButtonFlipClick(vcl::TObject*) {
    neet::CMangaViewFloating* fl = Floating(canvas_.get());
    if (fl == nullptr || !fl->TransformMode()) return;
    fl->Flip();
    BitBtnOk->SetEnabled(fl->TransformEnabled());
    neet::CWaitCursorScope wait;
    DoResize(true);
}

void TMDIChild::CheckBoxPerspClick(vcl::TObject*) {
    neet::CMangaViewFloating* fl = Floating(canvas_.get());
    if (fl == nullptr) return;
    // Perspective is set even when no transform is active, unlike flip and rotate, which need
    // transform mode.
    fl->perspective = CheckBoxPersp->Checked();
    neet::CWaitCursorScope wait;
    DoResize(true);
}

void TMDIChild::CheckBoxLockClick(vcl::TObject*) {
    if (neet::CMangaViewFloating* fl = Floating(canvas_.get())) fl->lockMoveRotate = CheckBoxLock->Checked();
}

// Only the visible strip's choice is saved, with the transform and mesh filters kept apart in the
// configuration; the draw filter is updated before the redraw so the preview uses the new
// sampling.
void TMDIChild::ComboBoxFilterSelect(vcl::TObject*) {
    if (CMainConfig* config = Config()) {
        if (PanelTransform->Visible()) config->TransformFilter = ComboBoxFilter->ItemIndex();
        if (PanelMesh->Visible()) config->MeshFilter = ComboBoxFilter2->ItemIndex();
    }
    neet::CWaitCursorScope wait;
    UpdateDrawFilter();
    DoResize(true);
}

void TMDIChild::UpdateDrawFilter() {
    if (canvas_ == nullptr || canvas_->View() == nullptr || canvas_->View()->draw == nullptr) return;
    // Starts from the view's current sampling mode, so with no strip visible the value is written
    // back unchanged.
    int filter = canvas_->View()->draw->samplingMode;
    if (PanelTransform->Visible()) filter = ComboBoxFilter->ItemIndex();
    if (PanelMesh->Visible()) filter = ComboBoxFilter2->ItemIndex();
    canvas_->View()->draw->samplingMode = filter;
}

void TMDIChild::ComboBoxAnchorSelect(vcl::TObject*) {
    // Any index other than 1, including -1 for no selection, means centre; the same value goes to
    // the floating transform and to the configuration.
    const bool centre = ComboBoxAnchor->ItemIndex() != 1;
    if (neet::CMangaViewFloating* fl = Floating(canvas_.get())) fl->SetTransformCenter(centre);
    if (CMainConfig* config = Config()) config->TransformCenter = centre;
}

void TMDIChild::ComboBoxMeshXSelect(vcl::TObject*) {
    // A 1 × 1 mesh is never formed.
    if (ComboBoxMeshX->ItemIndex() == 0 && ComboBoxMeshY->ItemIndex() == 0) ComboBoxMeshY->SetItemIndex(1);
    ResizeMesh();
}

void TMDIChild::ComboBoxMeshYSelect(vcl::TObject*) {
    if (ComboBoxMeshX->ItemIndex() == 0 && ComboBoxMeshY->ItemIndex() == 0) ComboBoxMeshX->SetItemIndex(1);
    ResizeMesh();
}

void TMDIChild::ResizeMesh() {
    neet::CMangaViewFloating* fl = Floating(canvas_.get());
    if (fl == nullptr) return;
    // Item index i gives i + 2 to MeshResize, so the first item gives 2 and the twelfth gives 13.
    fl->MeshResize(ComboBoxMeshX->ItemIndex() + 2, ComboBoxMeshY->ItemIndex() + 2);
    DoResize(true);
}

// Does nothing outside transform mode; otherwise the visible strip's OK button follows whether the
// transform is enabled, and a visible mesh strip has its size lists disabled.
void TMDIChild::TransformReleased() {
    if (!TransformMode()) return;
    const bool enabled = TransformEnabled();
    if (PanelTransform->Visible()) BitBtnOk->SetEnabled(enabled);
    if (PanelMesh->Visible()) {
        BitBtnOk2->SetEnabled(enabled);
        ComboBoxMeshX->SetEnabled(false);
        ComboBoxMeshY->SetEnabled(false);
    }
}
