// The main window's three timers: the watch tick (tool windows follow the
// active document window; a queued stroke's result reaches the panels), the
// edge scroll of a drag held at the window's edge, and the marching-ants
// tick that also paces itself, starts the idle autosave and the delayed
// layer refresh. All of them run on the user-interface thread.

#include "app/shell/main_timers.h"

#include "app/common/panel_calls.h"
#include "app/docwindow/doc_window.h"
#include "app/shell/main_form.h"
#include "engine/base/file.h"
#include "engine/base/system.h"
#include "engine/base/tool_state.h"
#include "engine/document/engine.h"
#include "engine/input/canvas.h"
#include "engine/input/control.h"
#include "engine/input/event.h"
#include "engine/input/event_state.h"
#include "engine/input/event_thread.h"
#include "engine/input/manager.h"
#include "engine/view/floating/view_floating.h"
#include "engine/view/view.h"
#include "engine/view/view_command.h"
#include "engine/view/view_info.h"
#include "platform/win/dib.h"
#include "platform/win/window_point.h"

unsigned AntInterval(std::uint64_t ms) {
    if (ms <= 100) return 200;
    if (ms <= 200) return 500;
    if (ms <= 300) return 1000;
    return 1500;
}

bool EdgeScrollStep(int x, int y, int width, int height, int* dx, int* dy) {
    // The canvas area is the client area less a margin of 2 pixels.
    if (x >= 2 && y >= 2 && x < width - 2 && y < height - 2) return false;
    *dx = x >= width - 2 ? -kEdgeScrollStep : x < 3 ? kEdgeScrollStep : 0;
    *dy = y >= height - 2 ? -kEdgeScrollStep : y < 3 ? kEdgeScrollStep : 0;
    return *dx != 0 || *dy != 0;
}

namespace {

neet::CMangaEngine* CoreOf(IDocumentWindow* w) {
    neet::QuokkaCanvas* canvas = w != nullptr ? w->DocCanvas() : nullptr;
    return canvas != nullptr ? canvas->Core() : nullptr;
}

bool Busy(IDocumentWindow* w) {
    neet::CMangaEngine* core = CoreOf(w);
    return core != nullptr && core->busy;
}

// The document's lock for one tick, taken without waiting: while a queued
// stroke holds it on the input thread, the tick leaves the document alone.
class TTickLock {
public:
    explicit TTickLock(IDocumentWindow* w) : core_(CoreOf(w)) { held_ = core_ == nullptr || core_->TryLock(); }
    ~TTickLock() {
        if (held_ && core_ != nullptr) core_->Unlock();
    }
    TTickLock(const TTickLock&) = delete;
    TTickLock& operator=(const TTickLock&) = delete;
    bool Held() const { return held_; }

private:
    neet::CMangaEngine* core_;
    bool held_ = false;
};

neet::CMangaEvent* EventOf(IDocumentWindow* w) {
    neet::QuokkaCanvas* canvas = w != nullptr ? w->DocCanvas() : nullptr;
    return canvas != nullptr ? canvas->Event() : nullptr;
}

// Whether the current tool and the window's input want the edge scroll.
bool EdgeScrollWanted(neet::CMangaEvent* event) {
    const neet::CMangaTool* tool = neet::MangaTool();
    const bool down = event->Mouse() != nullptr && event->Mouse()->MouseDown();
    if (tool->UIRect() && down && event->SelectKeydown()) return true;
    if (tool->UIPolygon(neet::AM()->Control()->brushShape) && event->NoKeydown() && !event->polygon.empty())
        return true;
    return (tool->IsViewRuler() || tool->IsGrad()) && down;
}

void RefreshToolWindows() {
    TPanelCalls& p = PanelCalls();
    PanelCall(p.FormUndo_UpdateControl);
    PanelCall(p.FormColor_UpdateView);
    PanelCall(p.FormPalette_UpdateCombo);
    PanelCall(p.FormLayer_FormResize);
    PanelCall(p.FormLayer_UpdateControl);
    PanelCall(p.FormLayer_UpdateStatus);
}

// The layer list comes back to where the user left it in this document.
void RestoreLayerScroll(IDocumentWindow* w) {
    TPanelCalls& p = PanelCalls();
    neet::CMangaEngine* core = CoreOf(w);
    if (core == nullptr || !p.FormLayer_ScrollY || p.FormLayer_ScrollY() == core->layerScrollY) return;
    PanelCall(p.FormLayer_SetScrollY, static_cast<int>(core->layerScrollY));
    PanelCall(p.FormLayer_UpdateView);
}

void RefreshOtherToolWindows() {
    TPanelCalls& p = PanelCalls();
    PanelCall(p.FormObject_FormResize);
    PanelCall(p.FormToolbar_UpdateView);
    PanelCall(p.FormControl_UpdateView);
    PanelCall(p.FormControl_SetFillWidth);
    PanelCall(p.FormAlign_UpdateControl);
    PanelCall(p.FormBrush_UpdateView);
    PanelCall(p.FormBrushControl_UpdateView);
    PanelCall(p.FormBrushControl_UpdateCaption, 0);
}

}  // namespace

void TMainForm::TimerWatchTimer(vcl::TObject*) {
    IDocumentWindow* const w = ACI();
    TPanelCalls& p = PanelCalls();
    // The switch refresh reads the document; the polling below only reads
    // the input thread's atomics, so it runs while a queued stroke draws;
    // only the stroke log, which reads the stroke, waits for the lock.
    const TTickLock lock(w);
    if (lock.Held() && w != nullptr && Busy(w)) return;
    if (lock.Held() && w != WatchedChild) {
        const win::HCURSOR previous = neet::BeginWaitCursor();
        PanelCall(p.FormNavi_UpdateToolbar);
        PanelCall(p.FormNavi_DoResize, true);
        if (w != nullptr) {
            if (neet::CMangaEvent* event = EventOf(w)) event->InitStates(true);
            w->DoResize(false);
            PanelCall(p.FormDither_DitherUpdate, false);
        }
        RefreshToolWindows();
        RestoreLayerScroll(w);
        RefreshOtherToolWindows();
        if (w != nullptr) ClearStatus();
        WatchedChild = w;
        neet::EndWaitCursor(previous);
    }
    if (w == nullptr) {
        PanelCall(p.FormBrush_AutoScroll);
        return;
    }
    neet::QuokkaEventThread* thread = SystemSettings.inputQueue && ChildEventThread ? ChildEventThread(w) : nullptr;
    if (thread != nullptr) {
        if (thread->Done()) {
            thread->SetDone(false);
            FormUpdate(static_cast<std::int32_t>(thread->MangaUpdate()));
            PanelCall(p.FormUndo_UpdateControl);
            // The report reads the stroke's points and timings, which a
            // next queued stroke already holding the document rewrites:
            // then they wait and go into that stroke's report.
            if (lock.Held())
                if (auto* child = dynamic_cast<TMDIChild*>(w->Form())) child->StrokeDebugLog(thread->Stroked());
        } else if (thread->Brushing()) {
            if (auto* child = dynamic_cast<TMDIChild*>(w->Form())) child->CheckRepaint();
        }
    }
    PanelCall(p.FormLayer_AutoScroll);
    PanelCall(p.FormObject_AutoScroll);
    PanelCall(p.FormBrush_AutoScroll);
}

void TMainForm::TimerScrollTimer(vcl::TObject*) {
    IDocumentWindow* const w = ACI();
    neet::CMangaEvent* const event = EventOf(w);
    const TTickLock lock(w);
    if (event == nullptr || !lock.Held() || !EdgeScrollWanted(event)) return;
    neet::CMangaView* view = w->DocCanvas()->View();
    if (view == nullptr || view->floating == nullptr || view->floating->TransformMode()) return;
    const win::HWND wnd = w->Form()->Handle();
    win::POINT at;
    int width = 0, height = 0;
    if (!win::GetCursorPos(&at) || !win::ScreenToClient(wnd, &at) || !win::GetClientSize(wnd, &width, &height)) return;
    int dx = 0, dy = 0;
    if (!EdgeScrollStep(at.x, at.y, width, height, &dx, &dy)) return;
    view->info->AddViewOnWindow(dx, dy);
    view->UpdateView(wnd);
    PanelCall(PanelCalls().FormNavi_UpdateView);
}

void TMainForm::TimerAntTimer(vcl::TObject*) {
    IDocumentWindow* const w = ACI();
    if (w == nullptr) return;
    const TTickLock lock(w);
    if (!lock.Held()) return;
    neet::CMangaEvent* const event = EventOf(w);
    const bool stroke = event != nullptr && event->Brushing();
    const bool hand = event != nullptr && event->Mouse() != nullptr && event->Mouse()->HandMode() != 0;
    // A queued stroke holds the document: the outline waits for the next tick.
    if (!Busy(w) && !stroke && !hand && !ProgressShown()) {
        const std::uint64_t t0 = neet::NTick();
        auto* child = dynamic_cast<TMDIChild*>(w->Form());
        if (child != nullptr && w->DocCanvas()->OnAnts()) {
            child->CheckRepaint();
            neet::ViewDrawCommandPop();
            w->DocCanvas()->Win32DrawViewCommand(w->Form()->Handle());
        }
        const unsigned interval = AntInterval(neet::NTick() - t0);
        if (interval != TimerAnt->Interval()) TimerAnt->SetInterval(interval);
        if (AutoSaveTick) AutoSaveTick();
    }
    CheckLayerUpdate(w);
    if (PanelCall(PanelCalls().FormDebugLog_Visible)) {
        if (neet::CMangaEngine* core = CoreOf(w))
            PanelCall(PanelCalls().FormDebugLog_SetEditID, L"Edit ID: " + std::to_wstring(core->EditID()));
    }
}

void TMainForm::FormDblClick(vcl::TObject*) {
    std::wstring folder = neet::GetFileFolder(MainConfig.LastOpenFile);
    if (folder.size() > 1 && folder.back() == L'/') folder.pop_back();
    OpenProjectDialog(folder);
}
