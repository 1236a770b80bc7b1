// The document window's navigation: absolute zoom, fitting the canvas into
// the window, and the scroll bars the view drives.

#include <memory>

#include "app/common/panel_calls.h"
#include "app/docwindow/doc_window.h"
#include "engine/base/system.h"
#include "engine/document/align.h"
#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/input/canvas.h"
#include "engine/input/event.h"
#include "engine/input/event_state.h"
#include "engine/input/event_thread.h"
#include "engine/input/manager.h"
#include "engine/view/view.h"
#include "engine/view/view_event.h"
#include "engine/view/view_info.h"

namespace {

// A window scroll bar as the view sees it.
class ViewScrollBar : public neet::IViewScrollBar {
public:
    explicit ViewScrollBar(vcl::TScrollBar* bar) : bar_(bar) {}
    void SetPageSize(int page) override { bar_->SetPageSize(page); }
    void SetRange(int min, int max) override { bar_->SetRange(min, max); }
    void SetChanges(int smallChange, int largeChange) override { bar_->SetChanges(smallChange, largeChange); }
    int Position() const override { return bar_->Position(); }
    void SetPosition(int position) override { bar_->SetPosition(position); }
    bool Visible() const override { return bar_->Visible(); }
    void Show() override { bar_->SetVisible(true); }

private:
    vcl::TScrollBar* bar_;
};

// Nothing may move the view while the document is being changed as a whole.
bool DocumentBusy(neet::QuokkaCanvas* canvas) { return canvas->Core() != nullptr && canvas->Core()->busy; }

}  // namespace

void TMDIChild::CreateScrollBars() {
    ScrollBarX = new vcl::TScrollBar(this);
    ScrollBarX->SetName("ScrollBarX");
    ScrollBarX->SetKind(vcl::sbHorizontal);
    ScrollBarX->SetParent(this);
    ScrollBarX->SetBounds(0, 0, 100, 17);
    ScrollBarX->SetAlign(vcl::alBottom);
    ScrollBarY = new vcl::TScrollBar(this);
    ScrollBarY->SetName("ScrollBarY");
    ScrollBarY->SetKind(vcl::sbVertical);
    ScrollBarY->SetParent(this);
    ScrollBarY->SetBounds(0, 0, 17, 100);
    ScrollBarY->SetAlign(vcl::alRight);
    ScrollBarX->OnScroll = [this](vcl::TObject* s, vcl::TScrollCode c, int& p) { ScrollBarXScroll(s, c, p); };
    ScrollBarY->OnScroll = [this](vcl::TObject* s, vcl::TScrollCode c, int& p) { ScrollBarYScroll(s, c, p); };
    viewBarX_ = std::make_unique<ViewScrollBar>(ScrollBarX);
    viewBarY_ = std::make_unique<ViewScrollBar>(ScrollBarY);
}

void TMDIChild::BindScrollBars() {
    if (canvas_ != nullptr && canvas_->View() != nullptr)
        canvas_->View()->SetScrollBar(viewBarX_.get(), viewBarY_.get());
}

void TMDIChild::UpdateScrollBars() {
    if (canvas_ == nullptr || canvas_->View() == nullptr) return;
    canvas_->View()->ResizeScrollBar();
}

bool TMDIChild::EventThreadProcessing() {
    neet::CMangaSystem* sys = neet::AM()->System();
    return sys != nullptr && sys->inputQueue && eventThread_ != nullptr && eventThread_->Processing();
}

void TMDIChild::Zoom(double factor) {
    if (canvas_ == nullptr || canvas_->Event() == nullptr) return;
    const win::HCURSOR previous = neet::BeginWaitCursor();
    const std::uint32_t word = canvas_->Event()->OnSetZoom(Handle(), factor);
    neet::EndWaitCursor(previous);
    CheckRepaint();
    UpdateCaption();
    Updated(word);
    PanelCall(PanelCalls().FormNavi_UpdateControl);
}

void TMDIChild::FitWindow() {
    if (canvas_ == nullptr || canvas_->View() == nullptr || canvas_->View()->event == nullptr) return;
    const win::HCURSOR previous = neet::BeginWaitCursor();
    // Too small an area (under 10 × 10 once the rulers are off it) is left alone.
    canvas_->View()->event->OnZoomAdjust();
    neet::EndWaitCursor(previous);
    DoResize(true);
}

void TMDIChild::ScrollBarMoved() {
    // The thread's gesture owns the view until its queue drains.
    if (canvas_ == nullptr || canvas_->View() == nullptr || EventThreadProcessing()) return;
    canvas_->View()->EffectScrollBar();
    if (!DocumentBusy(canvas_.get())) {
        canvas_->OnUpdateView();
        CheckRepaint();
        UpdateCaption();
    }
    Updated(0x10);
}

// The view reads both bars, so the position the user leads to is taken
// before the view follows.
void TMDIChild::ScrollBarXScroll(vcl::TObject*, vcl::TScrollCode, int& position) {
    if (EventThreadProcessing()) {
        position = ScrollBarX->Position();  // the bar stays with the view
        return;
    }
    ScrollBarX->SetPosition(position);
    position = ScrollBarX->Position();
    ScrollBarMoved();
}

void TMDIChild::ScrollBarYScroll(vcl::TObject*, vcl::TScrollCode, int& position) {
    if (EventThreadProcessing()) {
        position = ScrollBarY->Position();  // the bar stays with the view
        return;
    }
    ScrollBarY->SetPosition(position);
    position = ScrollBarY->Position();
    ScrollBarMoved();
}

// --- the parallel snap ---

void TMDIChild::RedrawUnlessBusy() {
    if (canvas_ == nullptr || DocumentBusy(canvas_.get())) return;
    canvas_->OnUpdateView();
    CheckRepaint();
    UpdateCaption();
}

void TMDIChild::StartRulerDirection() {
    neet::CMangaEvent* ev = canvas_ != nullptr ? canvas_->Event() : nullptr;
    if (ev == nullptr || ev->Mouse() == nullptr) return;
    StartRulerDirection(static_cast<int>(ev->Mouse()->downImageX), static_cast<int>(ev->Mouse()->downImageY));
}

void TMDIChild::StartRulerDirection(int x, int y) {
    neet::CMangaAlign* align = neet::AM()->Align();
    if (align == nullptr) return;
    align->SetBrush(neet::AlignBrushParallel);
    PanelCall(PanelCalls().FormAlign_UpdateView);
    // The user now places the direction, starting from this point.
    align->setting = true;
    align->rulerX = x;
    align->rulerY = y;
    RedrawUnlessBusy();
}

void TMDIChild::StartRulerNone() {
    neet::CMangaAlign* align = neet::AM()->Align();
    if (align == nullptr) return;
    align->SetBrush(neet::AlignBrushOff);
    PanelCall(PanelCalls().FormAlign_UpdateView);
    align->setting = false;
    RedrawUnlessBusy();
}
