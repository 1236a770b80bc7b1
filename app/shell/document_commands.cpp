// Document commands of the main window's menus: each finds the active
// document window (nothing without one), shows its dialog and applies the
// values under the document's lock.

#include "app/panels/layer_merge_form.h"
#include "app/shell/main_form.h"
#include "engine/base/file.h"
#include "engine/base/message.h"
#include "engine/base/numeric.h"
#include "engine/base/system.h"
#include "engine/base/utility.h"
#include "engine/commands/filter_bracket.h"
#include "engine/commands/layer_stack.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/select.h"
#include "engine/input/canvas.h"
#include "engine/input/control.h"
#include "engine/input/event.h"
#include "engine/input/manager.h"
#include "engine/processing/value_noise.h"

namespace {

// Holds the document's lock for the command's duration.
class TDocumentLock {
public:
    explicit TDocumentLock(neet::CMangaEngine* core) : core_(core) { core_->Lock(); }
    ~TDocumentLock() { core_->Unlock(); }
    TDocumentLock(const TDocumentLock&) = delete;
    TDocumentLock& operator=(const TDocumentLock&) = delete;

private:
    neet::CMangaEngine* core_;
};

}  // namespace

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
        TDocumentLock lock(core);
        neet::EventLayerMergeAll(child->DocCanvas()->Event(), &info);
    }
    FormUpdate(UPDATE_LAYER | UPDATE_LAYER_SIZE | UPDATE_VIEW | UPDATE_VIEW_SIZE | UPDATE_NAVI_SIZE |
               UPDATE_OBJECT_SIZE);
    neet::EndWaitCursor(previous);
}

void TMainForm::FilterCloudExecute(int kind) {
    IDocumentWindow* child = AC();
    if (child == nullptr || child->DocCanvas() == nullptr || child->EditDisabled()) return;
    neet::CMangaEngine* core = child->DocCanvas()->Core();
    neet::CMangaLayer* layer = core->ActiveLayer();
    if (layer == nullptr || layer->Locked()) return;
    const bool wide = layer->kind == neet::LayerType32Bpp;
    if (!wide && layer->kind != neet::LayerType8Bpp) return;
    const int w = wide ? layer->image32.Width() : layer->image8.Width();
    const int h = wide ? layer->image32.Height() : layer->image8.Height();
    // A large layer takes a while: ask first.
    if (static_cast<int64_t>(w) * h >= 4194304 &&
        neet::NDialog::Show(Handle(), neet::S(95), neet::NDialog::kInformation, neet::NDialog::kYesNo) !=
            neet::NDialog::kResultYes) {
        return;
    }
    if (neet::EventLocked()) return;
    neet::SetEventLocked(true);
    const win::HCURSOR previous = neet::BeginWaitCursor();
    {
        TDocumentLock lock(core);
        neet::CMangaEvent* e = child->DocCanvas()->Event();
        // Sand is recorded under the cloud's label.
        neet::EventFilterBefore(e, "Filter (Cloud)");
        neet::CFilterInfo info;
        info.rect = neet::NRECT(0, 0, w, h);
        // The selection counts whenever it holds anything, whole flat tiles
        // included: a tile-aligned selection must not fill the whole layer.
        const neet::CMangaSelect* select = core->ActiveSelect();
        if (select != nullptr && select->HasPixels()) {
            info.mask = &select->mask;
            info.ofsX = layer->OfsX();
            info.ofsY = layer->OfsY();
        }
        neet::CValueNoiseInfo settings;
        settings.seed = neet::NTick();
        if (kind == 1) {
            settings.SetSand();
        } else {
            settings.SetCloud();
        }
        neet::CMangaControl* control = neet::AM()->Control();
        if (wide) {
            neet::ValueNoise32(&info, &layer->image32, control->Color(), control->ColorBG(), &settings);
        } else {
            neet::ValueNoise8(&info, &layer->image8, neet::TBpp8(control->Color8()), neet::TBpp8(control->ColorBG8()),
                              &settings);
        }
        neet::EventFilterAfter(e);
    }
    neet::SetEventLocked(false);
    neet::EndWaitCursor(previous);
    FormUpdate(UPDATE_VIEW | UPDATE_LAYER | UPDATE_NAVI);
}
