/*
 * Drives one document window: it builds the status bar, scroll bars and strips, and it owns the
 * canvas host, the autosaver and the input event thread. Mouse, wheel and key messages go to the
 * canvas, which returns an update word; CheckRepaint then draws what changed, and Updated hands
 * the word to the main window. The caption and the five status panels are rebuilt from the
 * canvas's core and view. Closing asks to save when Modified() says so. FreeAC runs once, from
 * destruction or OnDestroy: the last window of a document removes its autosave files and releases
 * its lock, then the thread stops before the canvas is freed.
 */
#include "app/docwindow/doc_window.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <ctime>

#include "app/common/main_config.h"
#include "app/common/panel_calls.h"
#include "app/messages/child_messages.h"
#include "engine/base/file.h"
#include "engine/base/numeric.h"
#include "engine/base/system.h"
#include "engine/base/text.h"
#include "engine/document/color_management.h"
#include "engine/document/core.h"
#include "engine/document/engine.h"
#include "engine/document/undo.h"
#include "engine/formats/native/autosave.h"
#include "engine/input/canvas.h"
#include "engine/input/event.h"
#include "engine/input/event_state.h"
#include "engine/input/event_thread.h"
#include "engine/input/manager.h"
#include "engine/view/floating/view_floating.h"
#include "engine/view/view.h"
#include "engine/view/view_event.h"
#include "engine/view/view_filter.h"
#include "engine/view/view_info.h"
#include "platform/win/drop_files.h"
#include "platform/win/keyboard.h"
#include "platform/win/message_box.h"
#include "platform/win/system_metrics.h"

namespace {

// Any button other than right or middle, the left one included, becomes a left-button touch.
neet::QuokkaCanvas::TouchType TouchOf(vcl::TMouseButton b) {
    switch (b) {
    case vcl::mbRight: return neet::QuokkaCanvas::TouchMouseRight;
    case vcl::mbMiddle: return neet::QuokkaCanvas::TouchMouseMiddle;
    default: return neet::QuokkaCanvas::TouchMouseLeft;
    }
}

// The mouse is contact −1 of the canvas host.
constexpr int kMouseId = -1;

// Pixels in centimetres with two decimals and the user's decimal separator.
std::wstring Cm(int pixels, int dpi) {
    // The value is formatted with a dot; when the C locale's separator differs, only its first
    // byte replaces the dot, so 2.54 may read 2,54.
    wchar_t buffer[64];
    std::swprintf(buffer, 64, L"%.2f", neet::Pixel2Cm(pixels, dpi));
    std::wstring s = buffer;
    const std::lconv* lc = std::localeconv();
    if (lc != nullptr && lc->decimal_point != nullptr && lc->decimal_point[0] != '\0' && lc->decimal_point[0] != '.')
        for (wchar_t& c : s)
            if (c == L'.') c = static_cast<wchar_t>(static_cast<unsigned char>(lc->decimal_point[0]));
    return s;
}

// The name after the last backslash, slash or colon: "C:\\a\\b.kvp" gives "b.kvp", and a path with
// none is returned whole.
std::wstring FileNamePart(const std::wstring& path) {
    const std::size_t cut = path.find_last_of(L"\\/:");
    return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

}  // namespace

// The static last keeps ids strictly rising within the process, even for two windows opened in one
// second: with now 1000 and last 1000 the id is 1001.
std::int64_t NextDocumentId(std::int64_t now, const std::wstring& autosaveFolder) {
    static std::int64_t last = 0;
    std::int64_t id = std::max(now, last + 1);
    auto folder = [&](std::int64_t v) {
        // The folder name is the id's low 32 bits as a signed number, the same form that
        // AutoSaveID and AutoSaveClean use.
        return autosaveFolder + neet::utf8_to_unicode(std::to_string(static_cast<std::int32_t>(v & 0xFFFFFFFF)));
    };
    while (!autosaveFolder.empty() && neet::IsFolderExists(folder(id))) ++id;
    // With an empty folder no existence check runs, and the id is only the next free value by
    // time.
    last = id;
    return id;
}

// The offset cycles through three steps: window 4 gives n % 3 = 1, one caption plus one sizing
// frame down and right.
vcl::TPoint CascadePlace(int n) {
    const int d = (win::Metrics::kCaption + win::Metrics::kSizingFrame) * (n % 3);
    return {d, d};
}

// The rectangle is stored in the settings rather than applied. For example, a 1600-pixel frame
// with a 100-pixel toolbar gives a width of 1008, and neither size drops below 200.
void TMDIChild::InitWindowPos() {
    IMainWindow* main = MainWindow();
    vcl::TForm* frame = vcl::Application().MainForm();
    if (main == nullptr || frame == nullptr) return;
    const auto* toolbar = dynamic_cast<vcl::TForm*>(vcl::Application().FindComponent("FormToolbar"));
    CMainConfig& c = main->Config();
    c.ChildLeft = 0;
    c.ChildTop = 0;
    c.ChildWidth = std::max(frame->Width() - (toolbar != nullptr ? toolbar->Width() : 0) - 492, 200);
    c.ChildHeight = std::max(frame->Height() - 125, 200);
}

TMDIChild::TMDIChild(vcl::TComponent* owner, neet::QuokkaData* data) : vcl::TForm(owner) {
    SetName("MDIChild");
    SetClassName("TMDIChild");
    SetFormStyle(vcl::fsMDIChild);
    StatusBar = new vcl::TStatusBar(this);
    StatusBar->SetName("StatusBar");
    StatusBar->SetParent(this);
    StatusBar->SetAlign(vcl::alBottom);
    // UpdateCaption writes exactly five texts into Panels(0..4), so these five panels must exist.
    for (int width : {80, 110, 110, 60, 50}) StatusBar->AddPanel()->SetWidth(width);
    CreateScrollBars();
    CreateStrips();

    // Placed in cascade from the main window's default child rectangle.
    int n = 0;
    // The first child gets no offset, and a negative count is clamped to zero below.
    if (vcl::TForm* frame = vcl::Application().MainForm()) n = frame->MDIChildCount() - 1;
    if (n < 0) n = 0;
    const vcl::TPoint d = CascadePlace(n);
    if (IMainWindow* main = MainWindow()) {
        const CMainConfig& c = main->Config();
        SetBounds(c.ChildLeft + d.X, c.ChildTop + d.Y, c.ChildWidth, c.ChildHeight);
    } else {
        // Without a main window there are no stored child bounds, so a fixed 550 by 550 window is
        // used.
        SetBounds(d.X, d.Y, 550, 550);
    }

    // Given data, this window becomes another view of an existing document; otherwise a new one is
    // created.
    canvas_ = data != nullptr ? std::make_unique<neet::QuokkaCanvas>(data) : std::make_unique<neet::QuokkaCanvas>();
    AutoSaver = std::make_unique<neet::CMangaAutoSave>();
    // An id of 0 means the data has none yet; a document opened in a second window keeps the id
    // its first window gave it.
    if (neet::QuokkaData* d = canvas_->Data(); d != nullptr && d->id == 0) {
        IMainWindow* main = MainWindow();
        const std::wstring autosave = main != nullptr ? main->SettingsFolder() + L"autosave/" : std::wstring();
        // Seconds since the epoch seed the id; the autosave folder is only checked when the
        // settings folder is known.
        d->id = NextDocumentId(static_cast<std::int64_t>(std::time(nullptr)),
                               main != nullptr && !main->SettingsFolder().empty() ? autosave : std::wstring());
    }
    BindScrollBars();
    // Keys go to the canvas's tools, never to an input method.
    SetImeMode(vcl::imDisable);
    InitStrips();
    // Made idle; the first queued event starts it.
    eventThread_ = std::make_unique<neet::QuokkaEventThread>();
    eventThread_->Set(canvas_.get());

    // The handlers capture this, so they live only as long as the form does.
    OnCloseQuery = [this](vcl::TObject* s, bool& c) { FormCloseQuery(s, c); };
    OnClose = [this](vcl::TObject* s, vcl::TCloseAction& a) { FormClose(s, a); };
    // The destructor calls FreeAC too; freed_ makes the second call do nothing.
    OnDestroy = [this](vcl::TObject*) { FreeAC(); };
    OnMouseDown = [this](vcl::TObject* s, vcl::TMouseButton b, vcl::TShiftState sh, int x, int y) {
        FormMouseDown(s, b, sh, x, y);
    };
    OnMouseMove = [this](vcl::TObject* s, vcl::TShiftState sh, int x, int y) { FormMouseMove(s, sh, x, y); };
    OnMouseUp = [this](vcl::TObject* s, vcl::TMouseButton b, vcl::TShiftState sh, int x, int y) {
        FormMouseUp(s, b, sh, x, y);
    };
    OnDblClick = [this](vcl::TObject* s) { FormDblClick(s); };
    OnMouseWheelDown = [this](vcl::TObject* s, vcl::TShiftState sh, vcl::TPoint p, bool& h) {
        FormMouseWheelDown(s, sh, p, h);
    };
    OnMouseWheelUp = [this](vcl::TObject* s, vcl::TShiftState sh, vcl::TPoint p, bool& h) {
        FormMouseWheelUp(s, sh, p, h);
    };
    OnKeyDown = [this](vcl::TObject* s, std::uint16_t& k, vcl::TShiftState sh) { FormKeyDown(s, k, sh); };
    OnKeyUp = [this](vcl::TObject* s, std::uint16_t& k, vcl::TShiftState sh) { FormKeyUp(s, k, sh); };
    OnPaint = [this](vcl::TObject* s) { FormPaint(s); };
    OnResize = [this](vcl::TObject*) { FormResize(); };
    // The window accepts files dropped from the shell.
    win::DragAcceptFiles(Handle(), true);
}

TMDIChild::~TMDIChild() { FreeAC(); }

// The colour management belongs to the core, so the display profile is loaded again once a core is
// set.
void TMDIChild::SetCore(neet::CMangaEngine* core) {
    if (canvas_ != nullptr) canvas_->SetCore(core);
    UpdateDisplayProfile();
}

void TMDIChild::UpdateDisplayProfile() {
    if (canvas_ == nullptr || canvas_->Core() == nullptr || canvas_->Core()->cms == nullptr) return;
    neet::CMangaEngineCMS* cms = canvas_->Core()->cms.get();
    const std::wstring path = neet::NDisplayProfilePath();
    neet::CFileRead file;
    // When the profile path is empty or cannot be opened, the profile already loaded stays.
    if (!path.empty() && file.Open(path)) cms->OpenProfileDisp(file.Data(), static_cast<std::uint32_t>(file.Size()));
    IMainWindow* main = MainWindow();
    // With no main window the monitor profile is turned on.
    cms->SetUseMonitorProfile(main == nullptr || main->Config().UseMonitorProfile);
}

// The view never gets a zero or negative width, even in a window narrower than its scroll bar.
int TMDIChild::CanvasWidth() const { return std::max(ClientWidth() - ScrollBarY->Width(), 1); }

int TMDIChild::CanvasHeight() const {
    // The status bar's height counts only while it is visible.
    const int h = ClientHeight() - ScrollBarX->Height() - (StatusBar->Visible() ? StatusBar->Height() : 0);
    return std::max(h, 1);
}

// A change kept outside the undo history counts even when the undo history has nothing unsaved.
bool TMDIChild::Modified() {
    if (ChangedOutsideUndo) return true;
    if (canvas_ == nullptr || canvas_->Data() == nullptr) return false;
    neet::CMangaEngine* core = canvas_->Core();
    neet::CMangaUndo* undo = canvas_->Data()->Undo();
    // The history must have unsaved steps, and the core must also report IsEdit().
    return core != nullptr && undo != nullptr && undo->unsaved != 0 && core->IsEdit();
}

// Without a canvas everything is disabled.
bool TMDIChild::UIDisabled() {
    if (canvas_ == nullptr) return true;
    if (canvas_->Core() != nullptr && canvas_->Core()->busy) return true;
    // A filter dialog is previewing on the canvas: its work image stands in
    // for the active layer until the dialog closes.
    if (canvas_->View() != nullptr && canvas_->View()->filter != nullptr && canvas_->View()->filter->Active())
        return true;
    // A stroke in progress blocks the user interface until the stroke ends.
    if (canvas_->Event() != nullptr && canvas_->Event()->Brushing()) return true;
    IMainWindow* main = MainWindow();
    if (main != nullptr && main->ProgressShown()) return true;
    // While the input thread works, the canvas must not be touched from this thread.
    return EventThreadProcessing();
}

bool TMDIChild::EditDisabled() {
    if (UIDisabled()) return true;
    // A held mouse contact or button also blocks editing, though not the rest of the user
    // interface.
    if (canvas_->MouseDownCount() > 0 || downButton_ >= 0) return true;
    return canvas_->View() != nullptr && canvas_->View()->floating != nullptr &&
           canvas_->View()->floating->TransformMode();
}

// An update word of zero names no tool window, so nothing is sent.
void TMDIChild::Updated(std::uint32_t flags) {
    if (flags != 0)
        if (IMainWindow* main = MainWindow()) main->FormUpdate(static_cast<std::int32_t>(flags));
}

void TMDIChild::CheckRepaint() {
    // Both draw calls need the window's handle.
    if (canvas_ == nullptr || Handle() == 0) return;
    canvas_->Win32Repaint(Handle());
    canvas_->Win32DrawViewCommand(Handle());
}

void TMDIChild::UpdateView() {
    if (canvas_ == nullptr) return;
    // Recomputes the whole view, while UpdateViewDirty redraws only the dirty parts.
    canvas_->OnUpdateView();
    CheckRepaint();
}

void TMDIChild::UpdateViewDirty() {
    if (canvas_ == nullptr) return;
    canvas_->OnUpdateViewDirty();
    CheckRepaint();
}

void TMDIChild::FormResize() { DoResize(true); }

void TMDIChild::DoResize(bool redraw) {
    // The view is never resized under the input thread.
    if (!initialised_ || freed_ || canvas_ == nullptr || EventThreadProcessing()) return;
    canvas_->OnResize(CanvasWidth(), CanvasHeight());
    CheckRepaint();
    // The update word 0x10 is sent only when the caller asks for a redraw.
    if (redraw) Updated(0x10);
}

void TMDIChild::FormPaint(vcl::TObject*) {
    if (canvas_ == nullptr || !initialised_) return;
    // The whole view image: a paint after an uncovering or a resize.
    canvas_->OnDisplay();
    CheckRepaint();
}

// --- input ---

void TMDIChild::FormMouseDown(vcl::TObject*, vcl::TMouseButton button, vcl::TShiftState, int x, int y) {
    // Only one button is tracked; a second press while one is held is ignored until that button's
    // release.
    if (canvas_ == nullptr || !initialised_ || downButton_ >= 0) return;
    // downButton_ holds the pressed button, or -1 when none; FormMouseUp compares against it.
    downButton_ = static_cast<int>(button);
    PressX = x;
    PressY = y;
    RightPressed = button == vcl::mbRight;
    // Records when the middle button went down.
    if (button == vcl::mbMiddle) MiddlePressTick = neet::NTick();
    if (UseMouseEvent()) {
        OnMouseDownAt(x, y, MousePressure(), kMouseId, TouchOf(button));
        if (canvas_ != nullptr && Handle() != 0) canvas_->Win32DrawViewCommand(Handle());
        if (EmulatingTouch()) {
            // A second finger up and to the right of the mouse.
            emulationCount_ = 0;
            // The emulated second finger is contact 0, and emulationCount_ starts its drift from
            // 0.
            OnMouseDownAt(x + 50, y - 50, MousePressure(), 0, TouchOf(button));
            UpdateCaption();
        }
    }
}

void TMDIChild::FormMouseMove(vcl::TObject*, vcl::TShiftState, int x, int y) {
    if (canvas_ == nullptr || !initialised_) return;
    if (canvas_->Event() != nullptr && canvas_->View() != nullptr && canvas_->View()->event != nullptr)
        canvas_->View()->event->SetMousePos(x, y);
    // Moves without a button reach the tools too: they hover.
    ScrollDebugLog(neet::IsKeydown(0x20));
    if (UseMouseEvent()) {
        OnMouseMoveAt(x, y, MousePressure(), kMouseId);
        if (canvas_ != nullptr && Handle() != 0) canvas_->Win32DrawViewCommand(Handle());
        if (canvas_ != nullptr && canvas_->MultiTouching() && EmulatingTouch()) {
            // The emulated finger drifts with each move: at count 2 it sits at x + 52, y − 51.
            const double c = emulationCount_;
            OnMouseMoveAt(x + c + 50, y - 50 - 0.5 * c, MousePressure(), 0);
            UpdateCaption();
            ++emulationCount_;
        }
    } else {
        UpdateCaption();
    }
}

void TMDIChild::FormMouseUp(vcl::TObject*, vcl::TMouseButton button, vcl::TShiftState, int x, int y) {
    // A release of any button other than the one pressed is ignored.
    if (canvas_ == nullptr || downButton_ != static_cast<int>(button)) return;
    // The press is cleared before the busy check, so the next press is accepted even when this
    // release is dropped.
    downButton_ = -1;
    // A document changed as a whole dropped the press; its release goes too.
    if (canvas_->Core() != nullptr && canvas_->Core()->busy) return;
    if (UseMouseEvent()) {
        // Read before the release, since the release ends the stroke.
        const bool stroke = canvas_->Event() != nullptr && canvas_->Event()->Brushing();
        OnMouseUpAt(x, y, MousePressure(), kMouseId);
        // The stroke is logged only once the event thread has finished with it.
        if (!EventThreadProcessing()) StrokeDebugLog(stroke);
        AutoSaver->Postponement();
        TransformReleased();
        if (canvas_ != nullptr && Handle() != 0) canvas_->Win32DrawViewCommand(Handle());
        if (EmulatingTouch()) {
            const double c = emulationCount_;
            // The emulated finger is released at the same drifted place as its last move.
            OnMouseUpAt(x + c + 50, y - 50 - 0.5 * c, MousePressure(), 0);
            UpdateCaption();
        }
    }
    DoAddText(x, y);
    PanelCall(PanelCalls().FormNavi_ClearCaption);
    PanelCall(PanelCalls().FormNavi_UpdateControl);
    PanelCall(PanelCalls().FormUndo_UpdateControl);
    PanelCall(PanelCalls().FormControl_EnableDisable);
    UpdateCaption();
    if (canvas_ != nullptr && canvas_->Event() != nullptr) UpdateCursor(canvas_->Event()->Cursor());
    RightPressed = false;
    DoPopup(button, x, y);
}

void TMDIChild::FormDblClick(vcl::TObject*) {
    if (canvas_ == nullptr || !initialised_) return;
    if (canvas_->Core() == nullptr || canvas_->Core()->busy) return;
    // The canvas handles the double click first; the text checks below read its state afterwards.
    Updated(canvas_->OnDoubleClick());
    CheckRepaint();
    neet::CMangaEvent* ev = canvas_->Event();
    if (ev == nullptr) return;
    // A text under the double click opens its properties: an object's, then a layer's.
    int layer = -1, object = -1;
    if (ev->CanEditTextVector(&layer, &object, true)) PanelCall(PanelCalls().FormObject_PopupProp, object);
    // An object text and a text layer can both match, and then both property windows open.
    if (ev->CanEditTextLayer(&layer)) PanelCall(PanelCalls().FormLayer_PopupProp, layer);
}

bool TMDIChild::EmulatingTouch() {
    IMainWindow* main = MainWindow();
    return main != nullptr && main->MultiTouchEmulation();
}

// The point is tested against the canvas area, which excludes the scroll bars and the status bar.
bool TMDIChild::CursorInside(vcl::TPoint screen) const {
    const vcl::TPoint p = ScreenToClient(screen);
    return p.X >= 0 && p.Y >= 0 && p.X < CanvasWidth() && p.Y < CanvasHeight();
}

void TMDIChild::ZoomIn(bool centred) { ZoomStep(true, centred, nullptr); }
void TMDIChild::ZoomOut(bool centred) { ZoomStep(false, centred, nullptr); }

// Wheel down zooms in. A centred step zooms about the view's centre, a given point stays under the
// mouse, and with neither the event uses its own position.
void TMDIChild::ZoomStep(bool in, bool centred, const vcl::TPoint* at) {
    if (canvas_ == nullptr || canvas_->Event() == nullptr) return;
    neet::CMangaEvent* ev = canvas_->Event();
    const win::HWND wnd = Handle();
    // The wait cursor is shown during the zoom and restored afterwards.
    const win::HCURSOR previous = neet::BeginWaitCursor();
    std::uint32_t word;
    if (centred)
        word = in ? ev->OnWheelDownCenter(wnd) : ev->OnWheelUpCenter(wnd);
    else if (at != nullptr)
        word = in ? ev->OnWheelDown(wnd, at->X, at->Y) : ev->OnWheelUp(wnd, at->X, at->Y);
    else
        word = in ? ev->OnWheelDown(wnd) : ev->OnWheelUp(wnd);
    neet::EndWaitCursor(previous);
    CheckRepaint();
    UpdateCaption();
    Updated(word);
    PanelCall(PanelCalls().FormNavi_UpdateControl);
}

// Over the canvas the step keeps the point under the mouse in place, else
// the centre. The handled flag stays as it is: the frame may still see the turn.
void TMDIChild::WheelStep(bool in, vcl::TPoint screen) {
    if (canvas_ == nullptr || !initialised_ || EditDisabled()) return;
    const vcl::TPoint client = ScreenToClient(screen);
    // Outside the canvas the zoom centres, so the client point is used only when the pointer is
    // inside.
    ZoomStep(in, !CursorInside(screen), &client);
    PanelCall(PanelCalls().FormLayer_ClearLayerPreview);
}

void TMDIChild::FormMouseWheelDown(vcl::TObject*, vcl::TShiftState, vcl::TPoint pos, bool&) { WheelStep(true, pos); }
void TMDIChild::FormMouseWheelUp(vcl::TObject*, vcl::TShiftState, vcl::TPoint pos, bool&) { WheelStep(false, pos); }

void TMDIChild::FormKeyDown(vcl::TObject*, std::uint16_t& key, vcl::TShiftState) {
    // KeyTime is taken on the first Alt press only, not on its auto-repeats.
    if (key == win::VK_MENU && !altHeld_) {
        altHeld_ = true;
        KeyTime = neet::NTick();
    }
    // A floating layer move ends on Enter and is dropped on Escape, whatever
    // the key then does on the canvas.
    if (IMainWindow* main = MainWindow()) {
        // The live key state is tested, not the key parameter, and this runs even while the UI is
        // disabled.
        if (neet::IsKeydown(13))
            main->EndFloatingLayerMove(main->AC());
        else if (neet::IsKeydown(27))
            main->CancelFloatingLayerMove();
    }
    if (canvas_ == nullptr || !initialised_ || UIDisabled()) return;
    // While the layer preview pop-up shows, the key does not reach the canvas.
    if (PanelCall(PanelCalls().FormLayer_LayerPreviewShowing)) return;
    const std::uint32_t flags = canvas_->OnKeyDown(key);
    CheckRepaint();
    Updated(flags);
    UpdateCaption();
    if (canvas_->Event() != nullptr) UpdateCursor(canvas_->Event()->Cursor());
    PanelCall(PanelCalls().FormNavi_UpdateCursor);
}

std::int32_t TMDIChild::LayerMoveDone() {
    neet::CMangaEvent* ev = canvas_ != nullptr ? canvas_->Event() : nullptr;
    // Without an event or a mouse handler there is no move to end, and the update word is 0.
    if (ev == nullptr || ev->Mouse() == nullptr) return 0;
    return static_cast<std::int32_t>(ev->Mouse()->OnLayerMoveDone());
}

std::int32_t TMDIChild::LayerMoveCancel() {
    neet::CMangaEvent* ev = canvas_ != nullptr ? canvas_->Event() : nullptr;
    if (ev == nullptr || ev->Mouse() == nullptr) return 0;
    return static_cast<std::int32_t>(ev->Mouse()->OnLayerMoveCancel());
}

void TMDIChild::FormKeyUp(vcl::TObject*, std::uint16_t& key, vcl::TShiftState) {
    // KeyTime is refreshed on every key release, not only on Alt's.
    if (key == win::VK_MENU) altHeld_ = false;
    KeyTime = neet::NTick();
    if (canvas_ == nullptr || !initialised_ || UIDisabled()) return;
    if (PanelCall(PanelCalls().FormLayer_LayerPreviewShowing)) return;
    // State 1: the view was panned by a held key.
    const bool panned = canvas_->Event() != nullptr && canvas_->Event()->keyMode == 1;
    const std::uint32_t flags = canvas_->OnKeyUp(key);
    CheckRepaint();
    Updated(flags);
    UpdateCaption();
    PanelCall(PanelCalls().FormNavi_UpdateControl);
    PanelCall(PanelCalls().FormUndo_UpdateControl);
    // A pan done by a held key is added to the navigator's hand log.
    if (panned) PanelCall(PanelCalls().FormNavi_AddHandLog);
    if (canvas_->Event() != nullptr) UpdateCursor(canvas_->Event()->Cursor());
    PanelCall(PanelCalls().FormNavi_UpdateCursor);
}

// --- caption and status ---

std::wstring TMDIChild::CaptionText() {
    if (canvas_ == nullptr || canvas_->Core() == nullptr) return L"";
    neet::CMangaEngine* core = canvas_->Core();
    // The view's zoom times the cache zoom: 0.5 × 2 gives 100 %. The percentage is truncated, so
    // 0.333 shows 33.
    const double zoom = canvas_->View()->info->Zoom() * canvas_->GetViewCacheZoom();
    const std::wstring z = std::to_wstring(static_cast<long long>(zoom * 100));
    std::wstring name = L"Untitled";
    // "Untitled" marks a document with no file, so no path is shown for it.
    if (core->path != L"Untitled") {
        name = FileNamePart(core->path);
        IMainWindow* main = MainWindow();
        if (main != nullptr && main->Config().DisplayFullPath) name += L" - " + core->path;
    }
    std::wstring caption = name + L" ( " + z + L"% )";
    neet::QuokkaData* data = canvas_->Data();
    // When two or more windows share the document, each gets a number.
    if (neet::AM()->ReferenceCount(data) >= 2) {
        int n = 1;
        if (vcl::TForm* frame = vcl::Application().MainForm()) {
            // The frame's children, oldest first.
            for (int i = frame->MDIChildCount() - 1; i >= 0; --i) {
                auto* other = dynamic_cast<TMDIChild*>(frame->MDIChildren(i));
                // Only windows before this one count: the third window of a document whose first
                // window came earlier gets #2.
                if (other == this || other == nullptr || other->canvas_ == nullptr) break;
                if (other->canvas_->Data() == data) ++n;
            }
        }
        caption += L" #" + std::to_wstring(n);
    }
    return caption;
}

void TMDIChild::UpdateCaption() {
    if (canvas_ == nullptr || canvas_->Core() == nullptr) return;
    const std::wstring caption = CaptionText();
    // The caption and the panels are written only when their text differs.
    if (Caption() != caption) SetCaption(caption);
    neet::CMangaEngine* core = canvas_->Core();
    const double zoom = canvas_->View()->info->Zoom() * canvas_->GetViewCacheZoom();
    std::wstring zoomText = std::to_wstring(static_cast<long long>(zoom * 100)) + L"%";
    // A mirrored view appends ChildStr(6) to the zoom text.
    if (canvas_->View()->info->UseMirror()) zoomText += ChildStr(6);
    const int w = core->width, h = core->height, dpi = core->Dpi();
    const std::wstring texts[5] = {
        zoomText,
        std::to_wstring(w) + L" * " + std::to_wstring(h) + L" pixel",
        Cm(w, dpi) + L" * " + Cm(h, dpi) + L" cm",
        std::to_wstring(dpi) + L"dpi",
        canvas_->Event() != nullptr ? canvas_->Event()->captions[0] : std::wstring(),
    };
    for (int i = 0; i < 5; ++i)
        if (StatusBar->Panels(i)->Text() != texts[i]) StatusBar->Panels(i)->SetText(texts[i]);
}

// --- closing ---

void TMDIChild::FormCloseQuery(vcl::TObject*, bool& canClose) {
    // This window's own state decides, whichever window is active.
    if (EditDisabled()) {
        canClose = false;
        return;
    }
    // A move the move tool left pending shows on the canvas: it is part of the
    // document the question asks about and a save writes, as before a File command.
    if (IMainWindow* main = MainWindow()) main->EndFloatingLayerMove(this);
    // An unmodified document closes without asking, and canClose is left as the caller set it.
    if (!Modified()) return;
    neet::CMangaEngine* core = canvas_->Core();
    const std::wstring text = ChildStr(5) + L"\n\n" + (core != nullptr ? core->path : std::wstring(L"Untitled"));
    const int answer = win::MessageBoxW(Handle(), text, L"kovrin+", win::MB_YESNOCANCEL | win::MB_ICONQUESTION);
    // No closes without saving.
    if (answer == win::IDNO) return;
    // Cancel keeps the window, and so does Yes unless the save succeeds.
    canClose = false;
    if (answer == win::IDYES) {
        bool handled = false;
        // An untitled document takes the SaveCanvas() path; a titled one is saved to its own path.
        const bool saved = core == nullptr || core->path == L"Untitled"
                               ? SaveCanvas()
                               : SaveCanvas(core->path, handled, !ProjectManaged());
        if (saved) {
            canClose = true;
            return;
        }
        // Whatever the save said before, the window stays with this text.
        IMainWindow* main = MainWindow();
        // When there is no main window, a fixed English text is shown instead.
        const std::wstring failed = main != nullptr ? main->Str(46) : std::wstring(L"Failed to save the file");
        win::MessageBoxW(Handle(), failed, L"kovrin+", win::MB_OK | win::MB_ICONWARNING);
    }
}

// The form is freed after it closes, which triggers OnDestroy and so FreeAC.
void TMDIChild::FormClose(vcl::TObject*, vcl::TCloseAction& action) { action = vcl::caFree; }

std::string TMDIChild::AutoSaveID() const {
    if (canvas_ == nullptr || canvas_->Data() == nullptr) return "0";
    // The low 32 bits, signed, match the autosave folder name that NextDocumentId checks.
    return std::to_string(static_cast<std::int32_t>(canvas_->Data()->id & 0xFFFFFFFF));
}

void TMDIChild::FreeAC() {
    // A second call, from the destructor after OnDestroy, does nothing.
    if (freed_) return;
    // Only the last window showing this data removes its autosave files and releases its lock;
    // other views leave them for the window still open.
    if (canvas_ != nullptr && canvas_->Data() != nullptr && neet::AM()->ReferenceCount(canvas_->Data()) == 1) {
        if (IMainWindow* main = MainWindow()) {
            main->AutoSaveClean(static_cast<std::int32_t>(canvas_->Data()->id & 0xFFFFFFFF));
            if (canvas_->Core() != nullptr) main->LockRelease(canvas_->Core()->path);
        }
    }
    // The thread ends before the canvas it calls into goes.
    if (eventThread_ != nullptr) eventThread_->Terminate();
    eventThread_.reset();
    // The canvas is released only after the thread is gone.
    canvas_.reset();
    freed_ = true;
}
