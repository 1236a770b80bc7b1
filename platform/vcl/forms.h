// The application object and forms.
//
// A form is a top-level window. Its Left/Top/Width/Height include the
// non-client frame, which the window manager draws and tells only after the
// window shows; we keep a fixed frame model instead (win::Metrics): the
// client area is placed inside the bounds by the frame of the form's border
// style, and moving or sizing by the user is read back the same way. So a
// stored placement comes back exactly.
//
// Life of a form: the constructor builds its controls; AfterConstruction
// (run by TApplication::CreateForm) fires OnCreate; showing fires OnShow,
// then OnActivate when it becomes the active window; Close asks OnCloseQuery,
// then OnClose decides (hide, free, minimise or nothing); Free or the owner
// fires OnDestroy before the destructors. The client area keeps a backing
// image: parts that need painting (first show, resize, Invalidate) are
// filled with the form's colour and handed to OnPaint.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/controls.h"
#include "platform/vcl/graphics.h"
#include "platform/win/messages.h"

namespace vcl {

class TForm;
class TMainMenu;

// The one application object: owns the Qt application, the forms it creates
// and the message loop.
class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    // Creates the underlying Qt application from the command line the
    // program was started with (SetCommandLine) once; later calls, and calls
    // when one exists already, do nothing.
    void Initialize();
    // Ends the Qt application that Initialize made, with its caches (the
    // program's last step, after its windows are freed); nothing when
    // Initialize made none.
    void Finalize();
    void SetTitle(const std::wstring& title);
    const std::wstring& Title() const { return title_; }

    // Creates a form owned by the application: its constructor runs, then
    // the reference is set, then OnCreate runs, all inside this call, so an
    // OnCreate can rely on every form created before. The first form created
    // becomes the main form.
    template <class T>
    void CreateForm(T*& reference) {
        CreateForm(reference, [this] { return new T(this); });
    }
    // The same with a constructor of the caller's (make returns a new T
    // owned by the application).
    template <class T, class Make>
    void CreateForm(T*& reference, Make make) {
        T* form = make();
        reference = form;
        Created(form);
    }
    TForm* MainForm() const { return mainForm_; }

    // Shows and activates the main form, then runs the message loop until
    // Terminate (closing the main form terminates). Returns at once when
    // Terminate came first or there is no main form.
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Handles the pending window events, then returns.
    void ProcessMessages();

    // Sees each input message before any window does; setting Handled stops
    // it. So far the pen's messages come here (WT_PROXIMITY, WT_PACKET and
    // the WM_POINTER* family).
    std::function<void(win::MSG& Msg, bool& Handled)> OnMessage;
    // The main form comes back from being minimised.
    TNotifyEvent OnRestore;
    // The program stops being the active application.
    TNotifyEvent OnDeactivate;

private:
    friend class TForm;
    friend void detail_ClearTerminated();
    void Created(TForm* form);
    void WatchApplication();

    std::wstring title_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    bool running_ = false;
};

// The application object. It is never destroyed: the program frees its forms
// (DestroyComponents) before it ends, while the window system still exists.
TApplication& Application();

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
using TBorderIcons = unsigned;
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TCloseAction { caNone, caHide, caFree, caMinimize };

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

class FormWindow;

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner = nullptr);
    ~TForm() override;

    // The class the window is known by, "TForm" unless the form's class
    // names itself (SetClassName); modal scripts of tests find forms by it.
    const std::string& ClassName() const { return className_; }
    // Fires OnCreate, once. TApplication::CreateForm calls it.
    void AfterConstruction();
    // Fires OnDestroy, once.
    void BeforeDestruction() override;

    void SetCaption(const std::wstring& caption);
    std::wstring Caption() const;

    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style);
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons icons);
    TFormStyle FormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle style);
    // Where the form goes when it first shows: poScreenCenter centres it on
    // the primary screen's free area, poMainFormCenter on the main form;
    // the others keep its bounds.
    TPosition Position() const { return position_; }
    void SetPosition(TPosition position) { position_ = position; }
    TWindowState WindowState() const;
    void SetWindowState(TWindowState state);

    // A frame (fsMDIForm) and its document windows: the fsMDIChild forms made
    // while it is the application's main form. ActiveMDIChild is the child
    // last activated, kept while a tool window has the focus; null only when
    // no child is left. MDIChildren counts from the top (the active one).
    TForm* ActiveMDIChild() const { return mdiChildren_.empty() ? nullptr : mdiChildren_.front(); }
    int MDIChildCount() const { return static_cast<int>(mdiChildren_.size()); }
    TForm* MDIChildren(int i) const;

    // The form's menu bar: set once, shown as a strip along the top of the
    // client area (before the other top strips, so set it first).
    TMainMenu* Menu() const { return menu_; }
    void SetMenu(TMainMenu* menu);

    // Bounds include the frame (see the top of this file).
    void SetBounds(int left, int top, int width, int height) override;
    int ClientWidth() const override;
    int ClientHeight() const override;
    void SetClientWidth(int width);
    void SetClientHeight(int height);

    // Shows or hides the window itself.
    void SetVisible(bool visible) override;
    // See the top of this file. A modal form's Close ends its ShowModal with
    // mrCancel; the main form's terminates the application. A frame first
    // asks each document window's OnCloseQuery (top first), then its own; any
    // refusal ends the whole close with nothing closed. Then each document
    // window runs its OnClose and is freed, and only then the frame's OnClose
    // runs, so what the documents changed on closing is there for it.
    void Close();
    // Frees the form once the events being handled are done.
    void Release();
    // Makes the form the active window: a document window becomes the
    // frame's active child (the first of MDIChildren).
    void BringToFront();

    // Shows the form modal and runs until ModalResult is set (and the close
    // events agree) or the form hides; returns ModalResult. Under
    // vcl::testing the form instead runs the test's script, without a loop.
    virtual int ShowModal();
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult result) { modalResult_ = result; }
    bool Modal() const { return modal_; }
    // The modal loop's check after each event: with ModalResult set,
    // OnCloseQuery and then OnClose decide whether ShowModal ends (a refusal
    // puts ModalResult back to mrNone).
    void CheckModalEnd();

    // Marks the client area for painting (OnPaint runs when it next shows).
    void Invalidate();
    // Paints what is marked, now.
    void Update();
    // Invalidate and Update.
    void Repaint();
    // Draws into the backing image of the client area.
    TCanvas* Canvas();

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TNotifyEvent OnPaint;
    TNotifyEvent OnResize;
    TCloseQueryEvent OnCloseQuery;
    TCloseEvent OnClose;

    void Dispatch(TMessage& message) override;

protected:
    // Names the form's class; a form of the main window's class starts
    // serving second starts (win/instance.h).
    void SetClassName(const std::string& name);

private:
    friend class FormWindow;
    friend class SubWindowFilter;
    friend class TApplication;
    void ApplyWindowFlags();
    void ApplyGeometry();
    win::RECT Frame() const;
    void PlaceAtFirstShow();
    void EndModal(TModalResult result);
    void Activated(bool active);
    void WidgetGeometryChanged(bool resized);
    void JoinFrame();
    void Embed();
    void LeaveFrame();
    bool CloseFrame();

    std::string className_ = "TForm";
    TFormBorderStyle borderStyle_ = bsSizeable;
    TBorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize;
    TFormStyle formStyle_ = fsNormal;
    TPosition position_ = poDesigned;
    TModalResult modalResult_ = mrNone;
    bool modal_ = false;
    bool modalEnded_ = false;
    bool created_ = false;
    bool destroyed_ = false;
    bool placed_ = false;
    bool active_ = false;
    bool applyingGeometry_ = false;
    TCanvas canvas_;
    TMainMenu* menu_ = nullptr;
    // A frame's client control (the area its document windows show in), and
    // a document window's sub-window inside it.
    TWinControl* mdiClient_ = nullptr;
    QWidget* mdiSub_ = nullptr;
    bool mdiMaximized_ = false;
    TForm* mdiFrame_ = nullptr;        // a document window's frame
    std::vector<TForm*> mdiChildren_;  // a frame's document windows, top first
};

// The form a control sits on (the control itself when it is one); null when
// it sits on none.
TForm* GetParentForm(TControl* control);

// Whether the caller runs on the user-interface thread, the one every window
// belongs to.
bool InMainThread();

namespace detail {
// Test mode (vcl::testing): the runner of a modal form's script, called by
// ShowModal instead of a loop; it answers false when there is none. With
// no runner set, ShowModal runs a real loop.
using ModalScriptRunner = std::function<bool(TForm& form)>;
void SetModalScriptRunner(ModalScriptRunner runner);
// Reports a fault of a test's script (set by vcl::testing::Enable).
void ReportScriptFault(const std::string& what);
void SetScriptFaultReporter(std::function<void(const std::string&)> report);
// The innermost modal form; null when none is modal.
TForm* TopModalForm();
// Runs the close check of the innermost modal form, as its loop would after
// an event (the test injectors call it after each one).
void CheckTopModalEnd();
// Called for every form at AfterConstruction, before its OnCreate.
void SetFormCreatedObserver(std::function<void(TForm& form)> observer);
// Forgets an earlier Terminate, so that the next test's Run runs.
void ClearTerminated();
}  // namespace detail

}  // namespace vcl
