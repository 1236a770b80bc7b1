/*
 * Implements the application object and forms on Qt. Each form owns a FormWindow as its client
 * area, and Frame models the window manager's frame around it: stored bounds include that frame,
 * the widget gets only the client rectangle, and WidgetGeometryChanged reads outside changes back
 * through the same frame. A form set to fsMDIChild moves its widget into a QMdiSubWindow in the
 * main form's TMDIClient area, and the frame keeps its children ordered with the latest activated
 * first. Closing runs OnCloseQuery, then OnClose, and acts on the chosen TCloseAction; ShowModal
 * runs a local event loop, or in test mode a script runner, until EndModal. Shared state lives in
 * function-local statics: the QApplication, the test hooks and the stack of open modal forms.
 */
#include "platform/vcl/forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMetaObject>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QString>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/vcl/menus.h"
#include "platform/vcl/sysutils.h"
#include "platform/win/dib.h"
#include "platform/win/instance.h"
#include "platform/win/system_metrics.h"

namespace vcl {

namespace {

QString ToQString(const std::wstring& s) { return QString::fromStdWString(s); }

// Holds the QApplication that Initialize creates and Finalize destroys; empty until Initialize
// makes one.
std::unique_ptr<QApplication>& QtApp() {
    static std::unique_ptr<QApplication> app;
    return app;
}

// Test-mode callbacks: runner replaces ShowModal's event loop, report receives script faults, and
// created sees each form just before its OnCreate.
struct TestHooks {
    detail::ModalScriptRunner runner;
    std::function<void(const std::string&)> report;
    std::function<void(TForm&)> created;
};

TestHooks& Hooks() {
    static TestHooks hooks;
    return hooks;
}

// Forms inside ShowModal, innermost last; TopModalForm reads the back. A form leaves it when its
// ShowModal returns or when it is destroyed.
std::vector<TForm*>& ModalStack() {
    static std::vector<TForm*> stack;
    return stack;
}

// Only the two sizeable styles let the user resize; every other style pins the widget to its
// client size in ApplyGeometry.
bool FixedSize(TFormBorderStyle style) { return style != bsSizeable && style != bsSizeToolWin; }

}  // namespace

// The form's top-level widget: the client area. The frame around it is the
// window manager's.
class FormWindow : public QWidget {
public:
    explicit FormWindow(TForm* owner) : owner_(owner) {}
    // Null while no event may reach the form (it is going, or the window is
    // being remade).
    void SetOwner(TForm* owner) { owner_ = owner; }

protected:
    bool event(QEvent* e) override {
        // A document window inside its frame is activated by the frame's area.
        if (owner_ != nullptr && owner_->mdiSub_ == nullptr) {
            if (e->type() == QEvent::WindowActivate) owner_->Activated(true);
            if (e->type() == QEvent::WindowDeactivate) owner_->Activated(false);
        }
        return QWidget::event(e);
    }
    void closeEvent(QCloseEvent* e) override {
        // The close box: the form decides, by its close events, what happens.
        e->ignore();
        if (owner_ != nullptr) owner_->Close();
    }
    void showEvent(QShowEvent* e) override {
        // Only shows and hides the program causes fire OnShow and OnHide; spontaneous ones from
        // the window system are skipped.
        if (owner_ != nullptr && !e->spontaneous() && owner_->OnShow) owner_->OnShow(owner_);
    }
    void hideEvent(QHideEvent* e) override {
        if (owner_ != nullptr && !e->spontaneous() && owner_->OnHide) owner_->OnHide(owner_);
    }
    void resizeEvent(QResizeEvent*) override {
        if (owner_ != nullptr) owner_->WidgetGeometryChanged(true);
    }
    void changeEvent(QEvent* e) override {
        if (owner_ != nullptr && e->type() == QEvent::WindowStateChange) {
            const auto* change = static_cast<QWindowStateChangeEvent*>(e);
            // Restored means minimised before and not now; only the main form's restore fires the
            // application's OnRestore.
            const bool restored = (change->oldState() & Qt::WindowMinimized) && !(windowState() & Qt::WindowMinimized);
            TApplication& app = Application();
            if (restored && app.MainForm() == owner_ && app.OnRestore) app.OnRestore(&app);
        }
        QWidget::changeEvent(e);
    }
    void moveEvent(QMoveEvent*) override {
        if (owner_ != nullptr) owner_->WidgetGeometryChanged(false);
    }

private:
    TForm* owner_;
};

// The frame the window manager would draw around a document window, drawn
// by Qt inside the frame's area: the model's sizing frame and caption, so a
// document window's bounds come back exactly.
class MdiFrameStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_MdiSubWindowFrameWidth) return win::Metrics::kSizingFrame;
        // The title bar here runs from the window's top edge.
        if (metric == PM_TitleBarHeight) return win::Metrics::kCaption + win::Metrics::kSizingFrame;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// One style shared by every sub-window; it is made again if the QPointer has turned null.
QStyle* MdiStyle() {
    static QPointer<MdiFrameStyle> style;
    if (style.isNull()) style = new MdiFrameStyle;
    return style;
}

// A frame's client area: what its aligned strips leave, where the document
// windows show.
class TMDIClient : public TWinControl {
public:
    // Placed over the whole client area and aligned alClient, so Realign keeps it over what the
    // frame's strips leave.
    explicit TMDIClient(TForm* frame) : TWinControl(frame) {
        auto* area = new QMdiArea;
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The application workspace colour.
        area->setBackground(QColor(0xAB, 0xAB, 0xAB));
        area->setFrameShape(QFrame::NoFrame);
        SetName("ClientArea");
        CreateHandle(area, false);
        SetParent(frame);
        SetBounds(0, 0, frame->ClientWidth(), frame->ClientHeight());
        SetAlign(alClient);
    }
    QMdiArea* Area() const { return static_cast<QMdiArea*>(Widget()); }
};

// Hands a document window's close box to the form, which decides.
class SubWindowFilter : public QObject {
public:
    SubWindowFilter(TForm* form, QObject* parent) : QObject(parent), form_(form) {}

protected:
    // Moves and resizes first update the form's bounds, then pass on. A close is ignored and Close
    // queued, so Close, which may free the form and with it the sub-window that owns this filter,
    // runs after the close event has finished; if the filter is gone by then, Qt drops the call.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Move || e->type() == QEvent::Resize) {
            form_->WidgetGeometryChanged(e->type() == QEvent::Resize);
            return false;
        }
        if (e->type() != QEvent::Close) return false;
        e->ignore();
        QMetaObject::invokeMethod(
            this, [this] { form_->Close(); }, Qt::QueuedConnection);
        return true;
    }

private:
    TForm* form_;
};

// --- TApplication -----------------------------------------------------------------------

TApplication& Application() {
    // Made on first use and never destroyed here, so forms destroyed late can still reach it.
    static TApplication* app = new TApplication;
    return *app;
}

TApplication::TApplication() : TComponent(nullptr) {
    // Every message the hook receives goes to OnMessage; the hook returns handled as OnMessage
    // left it, false without a handler.
    win::SetApplicationMessageHook([this](win::MSG& msg) {
        bool handled = false;
        if (OnMessage) OnMessage(msg, handled);
        return handled;
    });
}

TApplication::~TApplication() = default;

// Does nothing once any Qt application exists, so a second call keeps the first one.
void TApplication::Initialize() {
    if (QApplication::instance() != nullptr) return;
    // Qt keeps argc and argv for its whole life: main's own, which outlive it.
    static int argc = 0;
    static char* fallback[] = {const_cast<char*>("kovrin"), nullptr};
    argc = detail::CommandLineArgc();
    char** argv = detail::CommandLineArgv();
    // Without usable arguments Qt gets the one-entry fallback list.
    if (argc <= 0 || argv == nullptr) {
        argc = 1;
        argv = fallback;
    }
    QtApp() = std::make_unique<QApplication>(argc, argv);
}

// Resets only a QApplication that Initialize made; one made elsewhere stays.
void TApplication::Finalize() { QtApp().reset(); }

void TApplication::SetTitle(const std::wstring& title) {
    title_ = title;
    QApplication::setApplicationName(ToQString(title));
}

namespace {

// Tells the application object when the program stops being active.
class ApplicationWatch : public QObject {
public:
    using QObject::QObject;

protected:
    // Returns false in every case, so the event always goes on to the application.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == QCoreApplication::instance() && e->type() == QEvent::ApplicationDeactivate) {
            TApplication& app = Application();
            if (app.OnDeactivate) app.OnDeactivate(&app);
        }
        return false;
    }
};

}  // namespace

// Installs the filter once per QApplication: it is the application's child, so it goes with it and
// the QPointer turns null, letting a later application get a new one. Before any Qt application
// exists it does nothing; Created calls it for each form.
void TApplication::WatchApplication() {
    static QPointer<ApplicationWatch> watch;
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || !watch.isNull()) return;
    watch = new ApplicationWatch(app);
    app->installEventFilter(watch);
}

// The first form passed here becomes the main form; another replaces it only after the main form's
// destructor has cleared mainForm_.
void TApplication::Created(TForm* form) {
    WatchApplication();
    form->AfterConstruction();
    if (mainForm_ == nullptr) mainForm_ = form;
}

// Returns at once after Terminate, without a main form, or when the Qt application is not a
// QApplication.
void TApplication::Run() {
    if (terminated_ || mainForm_ == nullptr || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return;
    // The application ends when the main form closes, whatever else is shown.
    QApplication::setQuitOnLastWindowClosed(false);
    // Nothing else activates it where no window manager runs.
    mainForm_->Show();
    mainForm_->Widget()->raise();
    mainForm_->Widget()->activateWindow();
    // Show runs OnShow, which may already have called Terminate; then the loop never starts.
    if (terminated_) return;
    running_ = true;
    QApplication::exec();
    running_ = false;
}

void TApplication::Terminate() {
    terminated_ = true;
    // Outside the loop, Qt's exit would only keep later local loops from running.
    if (running_) QCoreApplication::exit(0);
}

void TApplication::ProcessMessages() { QApplication::processEvents(); }

// Lets tests call Run again after a Terminate, which otherwise leaves terminated_ set.
void detail_ClearTerminated() { Application().terminated_ = false; }

// --- TForm ------------------------------------------------------------------------------

TForm::TForm(TComponent* owner) : TWinControl(owner) {
    CreateHandle(new FormWindow(this), true);
    TControl::SetVisible(false);  // a form shows when asked to
    // Flags and frame follow the default border style until SetBorderStyle changes them.
    ApplyWindowFlags();
    win::SetWindowFrame(Handle(), Frame());
}

// Removes every reference to the form before its widget goes: main form, frame membership, its own
// document windows, the modal stack, the device context and the window procedure. The widget then
// loses its owner so late Qt events no longer reach the form.
TForm::~TForm() {
    if (Application().mainForm_ == this) Application().mainForm_ = nullptr;
    LeaveFrame();
    // Document windows still open leave the area before it goes with this form.
    for (TForm* child : std::vector<TForm*>(mdiChildren_)) child->LeaveFrame();
    std::erase(ModalStack(), this);
    if (canvas_.Handle() != 0) win::ReleaseDC(Handle(), canvas_.Handle());
    win::SetWindowProcedure(Handle(), nullptr);
    if (auto* w = static_cast<FormWindow*>(Widget())) w->SetOwner(nullptr);
}

// Each byte becomes one wide character, so only ASCII names come through unchanged.
void TForm::SetClassName(const std::string& name) {
    className_ = name;
    win::SetWindowClass(Handle(), std::wstring(name.begin(), name.end()));
}

// Guarded so OnCreate, with the test observer just before it, runs at most once.
void TForm::AfterConstruction() {
    if (created_) return;
    created_ = true;
    if (Hooks().created) Hooks().created(*this);
    if (OnCreate) OnCreate(this);
}

// Guarded so OnDestroy runs at most once.
void TForm::BeforeDestruction() {
    if (destroyed_) return;
    destroyed_ = true;
    if (OnDestroy) OnDestroy(this);
}

// Caption reads the form's widget, while a document window shows its sub-window's title, so both
// are set.
void TForm::SetCaption(const std::wstring& caption) {
    Widget()->setWindowTitle(ToQString(caption));
    if (mdiSub_ != nullptr) mdiSub_->setWindowTitle(ToQString(caption));
}

std::wstring TForm::Caption() const { return Widget()->windowTitle().toStdWString(); }

// Frame thickness per side, with the caption added to the top. bsSizeable gives kSizingFrame on
// each side and kSizingFrame + kCaption on top; bsNone gives no frame at all.
win::RECT TForm::Frame() const {
    using M = win::Metrics;
    switch (borderStyle_) {
    case bsNone: return {0, 0, 0, 0};
    case bsSingle:
    case bsDialog: return {M::kDialogFrame, M::kDialogFrame + M::kCaption, M::kDialogFrame, M::kDialogFrame};
    case bsToolWindow: return {M::kDialogFrame, M::kDialogFrame + M::kToolCaption, M::kDialogFrame, M::kDialogFrame};
    case bsSizeToolWin: return {M::kSizingFrame, M::kSizingFrame + M::kToolCaption, M::kSizingFrame, M::kSizingFrame};
    case bsSizeable: break;
    }
    return {M::kSizingFrame, M::kSizingFrame + M::kCaption, M::kSizingFrame, M::kSizingFrame};
}

// Dialog gives a Qt dialog, the tool styles a Qt tool window, the rest a plain window; with
// CustomizeWindowHint only the hinted buttons show. Minimise and maximise boxes need the system
// menu and a single, sizeable or borderless style.
void TForm::ApplyWindowFlags() {
    if (mdiSub_ != nullptr) return;  // a document window inside its frame
    QWidget* w = Widget();
    Qt::WindowFlags f;
    switch (borderStyle_) {
    case bsDialog: f = Qt::Dialog; break;
    case bsToolWindow:
    case bsSizeToolWin: f = Qt::Tool; break;
    default: f = Qt::Window; break;
    }
    if (borderStyle_ == bsNone) f |= Qt::FramelessWindowHint;
    f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (borderIcons_ & biSystemMenu) {
        f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        const bool boxes = borderStyle_ == bsSingle || borderStyle_ == bsSizeable || borderStyle_ == bsNone;
        if (boxes && (borderIcons_ & biMinimize)) f |= Qt::WindowMinimizeButtonHint;
        if (boxes && (borderIcons_ & biMaximize)) f |= Qt::WindowMaximizeButtonHint;
    }
    if (formStyle_ == fsStayOnTop) f |= Qt::WindowStaysOnTopHint;
    // Equal flags return early, since setting flags hides the window.
    if (w->windowFlags() == f) return;
    // New flags make Qt hide the window; it comes back as it was, silently.
    const bool shown = w->isVisible();
    auto* window = static_cast<FormWindow*>(w);
    // The owner is cleared during the change so the hide and show it causes fire no OnHide, OnShow
    // or geometry updates.
    window->SetOwner(nullptr);
    w->setWindowFlags(f);
    if (shown) w->show();
    window->SetOwner(this);
}

// The stored bounds stay; the client rectangle is worked out again from the new frame.
void TForm::SetBorderStyle(TFormBorderStyle style) {
    borderStyle_ = style;
    ApplyWindowFlags();
    win::SetWindowFrame(Handle(), Frame());
    ApplyGeometry();
}

void TForm::SetBorderIcons(TBorderIcons icons) {
    borderIcons_ = icons;
    ApplyWindowFlags();
}

// fsMDIForm creates the client area once and keeps it; fsMDIChild joins the main form's frame, any
// other style leaves a frame the form was in. Flags come last, as ApplyWindowFlags does nothing
// while the form sits in a sub-window and so restores top-level flags after leaving.
void TForm::SetFormStyle(TFormStyle style) {
    formStyle_ = style;
    if (style == fsMDIForm && mdiClient_ == nullptr) mdiClient_ = new TMDIClient(this);
    if (style == fsMDIChild) {
        JoinFrame();
    } else {
        LeaveFrame();
    }
    ApplyWindowFlags();
}

// Only the first non-null menu is attached; later calls, and null, change nothing.
void TForm::SetMenu(TMainMenu* menu) {
    if (menu_ != nullptr || menu == nullptr) return;
    menu_ = menu;
    menu->AttachTo(this);
}

// Out-of-range indices give null; index 0 is the child activated or joined most recently.
TForm* TForm::MDIChildren(int i) const {
    return i >= 0 && i < MDIChildCount() ? mdiChildren_[static_cast<size_t>(i)] : nullptr;
}

// Joins only the main form, only when it is an MDI frame, and only once; otherwise nothing
// happens. A new child goes to the front of the list.
void TForm::JoinFrame() {
    TForm* frame = Application().MainForm();
    if (mdiFrame_ != nullptr || frame == nullptr || frame == this || frame->formStyle_ != fsMDIForm) return;
    mdiFrame_ = frame;
    frame->mdiChildren_.insert(frame->mdiChildren_.begin(), this);
    Embed();
}

// Moves the form's widget into a new sub-window of the frame's area. The owner is cleared
// meanwhile so the reparenting's events reach no handler; with WA_DeleteOnClose off, the
// sub-window outlives its close box and goes only in LeaveFrame.
void TForm::Embed() {
    auto* client = static_cast<TMDIClient*>(mdiFrame_->mdiClient_);
    if (client == nullptr || mdiSub_ != nullptr) return;
    QWidget* w = Widget();
    auto* window = static_cast<FormWindow*>(w);
    window->SetOwner(nullptr);
    auto* sub = new QMdiSubWindow;
    sub->setStyle(MdiStyle());
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    w->setWindowFlags(Qt::Widget);
    sub->setWidget(w);
    client->Area()->addSubWindow(sub);
    sub->installEventFilter(new SubWindowFilter(this, sub));
    // Each activation change in the area tells this form whether its sub-window is the active one;
    // the connection ends with the sub-window.
    QObject::connect(client->Area(), &QMdiArea::subWindowActivated, sub,
                     [this, sub](QMdiSubWindow* active) { Activated(active == sub); });
    sub->setWindowTitle(w->windowTitle());
    mdiSub_ = sub;
    window->SetOwner(this);
    // The stored bounds place the sub-window, and it shows only if the form is meant to.
    ApplyGeometry();
    sub->setVisible(Visible());
}

// The widget is taken out before the sub-window is deleted, since a QMdiSubWindow deletes its
// widget with it; the widget ends as a parentless top-level.
void TForm::LeaveFrame() {
    if (mdiSub_ != nullptr) {
        // The sub-window goes; the form keeps its own widget.
        auto* sub = static_cast<QMdiSubWindow*>(mdiSub_);
        mdiSub_ = nullptr;
        auto* window = static_cast<FormWindow*>(Widget());
        window->SetOwner(nullptr);
        sub->setWidget(nullptr);
        window->setParent(nullptr);
        delete sub;
        window->SetOwner(this);
    }
    if (mdiFrame_ == nullptr) return;
    std::erase(mdiFrame_->mdiChildren_, this);
    mdiFrame_ = nullptr;
}

// Asks every child's OnCloseQuery, then the frame's; any refusal returns before anything closes.
// Then each child still in the frame runs OnClose and is freed.
bool TForm::CloseFrame() {
    // A copy: a handler may close or free windows.
    const std::vector<TForm*> children = mdiChildren_;
    bool canClose = true;
    for (TForm* child : children) {
        if (child->OnCloseQuery) child->OnCloseQuery(child, canClose);
        if (!canClose) return false;
    }
    if (OnCloseQuery) OnCloseQuery(this, canClose);
    if (!canClose) return false;
    for (TForm* child : children) {
        // A child no longer in the list was closed by an earlier handler.
        if (std::find(mdiChildren_.begin(), mdiChildren_.end(), child) == mdiChildren_.end()) continue;
        TCloseAction action = caFree;
        if (child->OnClose) child->OnClose(child, action);
        child->Free();
    }
    return true;
}

// A document window's geometry is set by hand, so mdiMaximized_ tracks its state; a top-level form
// reads Qt's state, minimised taking precedence.
TWindowState TForm::WindowState() const {
    if (mdiSub_ != nullptr) return mdiMaximized_ ? wsMaximized : wsNormal;
    const Qt::WindowStates s = Widget()->windowState();
    if (s & Qt::WindowMinimized) return wsMinimized;
    if (s & Qt::WindowMaximized) return wsMaximized;
    return wsNormal;
}

// A document window has no minimised state: any state but wsMaximized restores it. Elsewhere only
// the minimised and maximised bits are replaced and the others are kept.
void TForm::SetWindowState(TWindowState state) {
    if (mdiSub_ != nullptr) {
        mdiMaximized_ = state == wsMaximized;
        ApplyGeometry();
        return;
    }
    Qt::WindowStates s = Widget()->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (state == wsMinimized) s |= Qt::WindowMinimized;
    if (state == wsMaximized) s |= Qt::WindowMaximized;
    Widget()->setWindowState(s);
}

// Negative sizes are stored as zero: SetBounds(10, 20, -5, 30) stores Left 10, Right 10, Top 20,
// Bottom 50.
void TForm::SetBounds(int left, int top, int width, int height) {
    StoreBounds(TRect{left, top, left + std::max(width, 0), top + std::max(height, 0)});
    ApplyGeometry();
}

// Sets the widget from the stored bounds. applyingGeometry_ is held while Qt applies it, so the
// move and resize events it sends store nothing back. Top-level, the widget gets the bounds minus
// the frame: with 4 on each side and 23 on top, bounds (100, 100, 400×300) give the widget (104,
// 123, 392×273).
void TForm::ApplyGeometry() {
    QWidget* w = Widget();
    const win::RECT f = Frame();
    if (mdiSub_ != nullptr) {
        // Inside the frame's area. Maximised, the frame lies just outside the
        // area, so the client fills it, as the frame model has it.
        const TWinControl* client = mdiFrame_->mdiClient_;
        // Maximised, the sub-window is shifted out by the frame and widened by it: an area of
        // 600×400 with frame sides 4, 23, 4, 4 gives (-4, -23, 608×427), so the client exactly
        // covers the area.
        const QRect r = mdiMaximized_ ? QRect(-f.left, -f.top, client->Width() + f.left + f.right,
                                              client->Height() + f.top + f.bottom)
                                      : QRect(Left(), Top(), std::max(Width(), 0), std::max(Height(), 0));
        applyingGeometry_ = true;
        mdiSub_->setGeometry(r);
        applyingGeometry_ = false;
        Realign();
        return;
    }
    const int cw = std::max(Width() - f.left - f.right, 0);
    const int ch = std::max(Height() - f.top - f.bottom, 0);
    applyingGeometry_ = true;
    // Fixed styles pin minimum and maximum to the client size; sizeable ones drop any pin left
    // from an earlier style.
    if (FixedSize(borderStyle_)) {
        w->setFixedSize(cw, ch);
    } else {
        w->setMinimumSize(0, 0);
        w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    w->setGeometry(Left() + f.left, Top() + f.top, cw, ch);
    applyingGeometry_ = false;
    Realign();
}

// Called from the widget and the sub-window filter on every move and resize. A maximised document
// window keeps its normal bounds for restoring, and a sub-window's geometry already includes its
// drawn frame, so it is stored as it is.
void TForm::WidgetGeometryChanged(bool resized) {
    if (mdiSub_ != nullptr) {
        if (!applyingGeometry_ && !mdiMaximized_) {
            const QRect g = mdiSub_->geometry();
            StoreBounds(TRect{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()});
        }
    } else if (!applyingGeometry_) {
        // Moved or sized from outside (the user, the window manager): read the
        // bounds back through the same frame.
        const QRect g = Widget()->geometry();
        const win::RECT f = Frame();
        // Inverts ApplyGeometry: the widget at (104, 123, 392×273) with sides 4, 23, 4, 4 gives
        // bounds (100, 100, 400×300).
        StoreBounds(TRect{g.x() - f.left, g.y() - f.top, g.x() + g.width() + f.right, g.y() + g.height() + f.bottom});
    }
    // Moves stop here; only a resize realigns the children, refits maximised document windows and
    // fires OnResize.
    if (!resized) return;
    Realign();
    // A frame's maximised document windows fill its area again.
    for (TForm* child : mdiChildren_)
        if (child->mdiMaximized_) child->ApplyGeometry();
    if (OnResize) OnResize(this);
}

// The widget is the client area, so its size is the client size.
int TForm::ClientWidth() const { return Widget()->width(); }

int TForm::ClientHeight() const { return Widget()->height(); }

// Adds the frame back: a client width of 392 with 4-pixel sides makes the form 400 wide.
void TForm::SetClientWidth(int width) {
    const win::RECT f = Frame();
    SetBounds(Left(), Top(), width + f.left + f.right, Height());
}

void TForm::SetClientHeight(int height) {
    const win::RECT f = Frame();
    SetBounds(Left(), Top(), Width(), height + f.top + f.bottom);
}

// Runs once, at the first show. The form-centre positions centre on the main form when it is
// another form: 400 wide over a main form at Left 100, 800 wide gives Left 300. Otherwise every
// centring position uses the primary screen's available area, and any other position keeps the
// stored bounds.
void TForm::PlaceAtFirstShow() {
    if (placed_) return;
    placed_ = true;
    TForm* main = Application().MainForm();
    const bool onMain = (position_ == poMainFormCenter || position_ == poOwnerFormCenter) && main != nullptr &&
                        main != this;
    if (onMain) {
        SetBounds(main->Left() + (main->Width() - Width()) / 2, main->Top() + (main->Height() - Height()) / 2, Width(),
                  Height());
        return;
    }
    if (position_ != poScreenCenter && position_ != poDesktopCenter && position_ != poMainFormCenter &&
        position_ != poOwnerFormCenter)
        return;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect a = screen->availableGeometry();
    SetBounds(a.x() + (a.width() - Width()) / 2, a.y() + (a.height() - Height()) / 2, Width(), Height());
}

// Placement and the tool-window link happen only when a hidden widget is shown, so showing a
// visible form again moves nothing.
void TForm::SetVisible(bool visible) {
    TControl::SetVisible(visible);
    QWidget* w = Widget();
    if (visible && !w->isVisible()) {
        PlaceAtFirstShow();
        // A tool window stays above the main window and hides with it.
        TForm* main = Application().MainForm();
        if ((borderStyle_ == bsToolWindow || borderStyle_ == bsSizeToolWin) && main != nullptr && main != this) {
            // winId makes both widgets native, so their window handles exist before the transient
            // parent is set.
            w->winId();
            main->Widget()->winId();
            if (w->windowHandle() != nullptr) w->windowHandle()->setTransientParent(main->Widget()->windowHandle());
        }
    }
    w->setVisible(visible);
    // A document window also shows or hides its sub-window, which is what the area displays.
    if (mdiSub_ != nullptr) mdiSub_->setVisible(visible);
}

// A modal form only records mrCancel; ShowModal's loop then runs the close events through
// CheckModalEnd. Otherwise the default action is caHide, for a document window caMinimize with a
// minimise box and caNone without. Closing the main form terminates the application for every
// action but caNone.
void TForm::Close() {
    if (modal_) {
        modalResult_ = mrCancel;
        return;
    }
    bool canClose = true;
    if (formStyle_ == fsMDIForm) {
        if (!CloseFrame()) return;
    } else {
        if (OnCloseQuery) OnCloseQuery(this, canClose);
        if (!canClose) return;
    }
    TCloseAction action = caHide;
    if (formStyle_ == fsMDIChild) action = (borderIcons_ & biMinimize) ? caMinimize : caNone;
    if (OnClose) OnClose(this, action);
    if (action == caNone) return;
    if (Application().MainForm() == this) {
        Application().Terminate();
    } else if (action == caHide) {
        Hide();
    } else if (action == caMinimize) {
        SetWindowState(wsMinimized);
    } else {
        // caFree: freed later from the event loop, so code still running after Close may use the
        // form.
        Release();
    }
}

// Queued on the widget, so the form is freed after the current event; if the widget is gone first,
// Qt drops the call.
void TForm::Release() {
    QMetaObject::invokeMethod(
        Widget(), [this] { Free(); }, Qt::QueuedConnection);
}

// A form already modal gets mrCancel at once. In test mode the runner drives the form and must end
// it; otherwise a local loop waits for events until EndModal or until the widget is destroyed.
int TForm::ShowModal() {
    if (modal_) return mrCancel;
    modalResult_ = mrNone;
    modal_ = true;
    modalEnded_ = false;
    ModalStack().push_back(this);
    if (Hooks().runner) {
        SetVisible(true);
        Activated(true);
        if (!Hooks().runner(*this)) {
            EndModal(mrCancel);  // the runner has reported the missing script
        } else {
            CheckModalEnd();
            if (!modalEnded_) {
                detail::ReportScriptFault("the modal form " + className_ + " is still open after its script");
                EndModal(mrCancel);
            }
        }
    } else {
        QWidget* w = Widget();
        w->setWindowModality(Qt::ApplicationModal);
        SetVisible(true);
        w->raise();
        w->activateWindow();
        // The QPointer turns null if the widget is destroyed during the loop, which then stops.
        const QPointer<QWidget> alive(w);
        QEventLoop loop;
        while (!modalEnded_ && !alive.isNull()) {
            loop.processEvents(QEventLoop::WaitForMoreEvents);
            if (modalEnded_ || alive.isNull()) break;
            // Each pass: Terminate forces mrCancel, a pending result goes through the close
            // events, which may clear it again, and a widget hidden from outside counts as
            // cancelled.
            if (Application().Terminated() && modalResult_ == mrNone) modalResult_ = mrCancel;
            if (modalResult_ != mrNone)
                CheckModalEnd();
            else if (!w->isVisible())
                EndModal(mrCancel);
        }
        if (!alive.isNull()) w->setWindowModality(Qt::NonModal);
    }
    // The form leaves the stack wherever it sits, not only from the top.
    std::erase(ModalStack(), this);
    modal_ = false;
    return modalResult_;
}

// Acts only on a modal form with a pending result. A refusing OnCloseQuery, or OnClose choosing
// caNone, clears the result so the loop keeps waiting; otherwise the form ends, and caFree also
// frees it later.
void TForm::CheckModalEnd() {
    if (!modal_ || modalEnded_ || modalResult_ == mrNone) return;
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(this, canClose);
    if (!canClose) {
        modalResult_ = mrNone;
        return;
    }
    TCloseAction action = caHide;
    if (OnClose) OnClose(this, action);
    if (action == caNone) {
        modalResult_ = mrNone;
        return;
    }
    EndModal(modalResult_);
    if (action == caFree) Release();
}

// The result and flag are set before hiding, so ShowModal's loop ends on them instead of reading
// the hide as a cancel.
void TForm::EndModal(TModalResult result) {
    modalResult_ = result;
    modalEnded_ = true;
    SetVisible(false);
}

// Every activation moves a document window to the front of its frame's children, even when it was
// already active; the events fire only on a change.
void TForm::Activated(bool active) {
    if (active && mdiFrame_ != nullptr) {
        std::erase(mdiFrame_->mdiChildren_, this);
        mdiFrame_->mdiChildren_.insert(mdiFrame_->mdiChildren_.begin(), this);
    }
    if (active == active_) return;
    active_ = active;
    const TNotifyEvent& event = active ? OnActivate : OnDeactivate;
    if (event) event(this);
}

void TForm::BringToFront() {
    if (mdiSub_ != nullptr) {
        auto* sub = static_cast<QMdiSubWindow*>(mdiSub_);
        if (QMdiArea* area = sub->mdiArea()) area->setActiveSubWindow(sub);
        // Without an active frame the area may not report it: the order of
        // the children follows the request either way.
        if (mdiFrame_ != nullptr && mdiFrame_->ActiveMDIChild() != this) {
            if (TForm* previous = mdiFrame_->ActiveMDIChild()) previous->Activated(false);
            Activated(true);
        }
        return;
    }
    // A top-level form is raised and asks the window system for activation.
    if (QWidget* w = Widget()) {
        w->raise();
        w->activateWindow();
    }
}

// Marks the whole client area for painting, background erased.
void TForm::Invalidate() { win::InvalidateRect(Handle(), nullptr, true); }

void TForm::Update() { win::UpdateWindow(Handle()); }

// Update paints the region just invalidated at once instead of waiting for the event loop.
void TForm::Repaint() {
    Invalidate();
    Update();
}

// The device context is fetched on first use and kept until the destructor releases it.
TCanvas* TForm::Canvas() {
    if (canvas_.Handle() == 0) canvas_.SetHandle(win::GetDC(Handle()));
    return &canvas_;
}

// WM_PAINT runs OnPaint, then the graphic controls above it, and goes no further; both handled
// messages stop here instead of reaching TWinControl.
void TForm::Dispatch(TMessage& message) {
    if (message.Msg == win::WM_PAINT) {
        if (OnPaint) OnPaint(this);
        PaintControls();
        return;
    }
    if (message.Msg == win::WM_SYSCOMMAND) {
        // What the system menu and the title-bar boxes ask for.
        QWidget* w = Widget();
        // The low four bits of the command are masked off before it is compared.
        switch (message.WParam & 0xFFF0) {
        case win::SC_RESTORE: w->setWindowState(w->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized)); break;
        case win::SC_MINIMIZE: SetWindowState(wsMinimized); break;
        case win::SC_MAXIMIZE: SetWindowState(wsMaximized); break;
        case win::SC_CLOSE: Close(); break;
        default: break;
        }
        return;
    }
    TWinControl::Dispatch(message);
}

// Starts at the control itself, so a form returns itself; null when no form lies on the parent
// chain.
TForm* GetParentForm(TControl* control) {
    for (TControl* c = control; c != nullptr; c = c->Parent())
        if (auto* form = dynamic_cast<TForm*>(c)) return form;
    return nullptr;
}

// False before a Qt application exists.
bool InMainThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

// --- test mode ----------------------------------------------------------------------------

namespace detail {

void SetModalScriptRunner(ModalScriptRunner runner) { Hooks().runner = std::move(runner); }

void SetScriptFaultReporter(std::function<void(const std::string&)> report) { Hooks().report = std::move(report); }

// With no reporter set, faults are dropped.
void ReportScriptFault(const std::string& what) {
    if (Hooks().report) Hooks().report(what);
}

TForm* TopModalForm() { return ModalStack().empty() ? nullptr : ModalStack().back(); }

// Lets a script end the innermost modal form after setting its result, through the same close
// events the loop uses.
void CheckTopModalEnd() {
    if (TForm* form = TopModalForm()) form->CheckModalEnd();
}

void SetFormCreatedObserver(std::function<void(TForm&)> observer) { Hooks().created = std::move(observer); }

void ClearTerminated() { detail_ClearTerminated(); }

}  // namespace detail

}  // namespace vcl
