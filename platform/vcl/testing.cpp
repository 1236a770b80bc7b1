/*
 * Lets tests drive the program without a user. Enable installs hooks that answer modal forms,
 * message boxes, open, save and print dialogs and pop-up menus from queues in one shared Scripts
 * record. It reports missing or mismatched answers through the fail callback, and TearDown reports
 * leftovers and empties every queue. Click, Key, the mouse functions and Wheel send Qt events
 * straight to widgets, then call detail::CheckTopModalEnd. Surface reads a window's pixels.
 * SecondInstance runs a program entry on another thread with its own command line and waits up to
 * ten seconds in a local event loop.
 */
#include "platform/vcl/testing.h"

#include "platform/win/shell.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <deque>
#include <filesystem>
#include <thread>
#include <utility>

#include "platform/vcl/picture_dialog.h"
#include "platform/vcl/sysutils.h"
#include "platform/win/code_page.h"
#include "platform/win/device_context.h"
#include "platform/win/instance.h"
#include "platform/win/keyboard.h"
#include "platform/win/message_box.h"
#include "platform/win/testing.h"

namespace vcl::testing {

namespace {

struct ModalScript {
    std::string className;
    std::function<void(TForm&)> script;
};

struct BoxScript {
    std::wstring textPart;
    int answer = 0;
};

struct OpenScript {
    std::vector<std::wstring> files;
    int filterIndex = 0;
    std::function<void(const TOpenPictureDialog&)> check;
};

struct PopupScript {
    TPopupMenu* menu = nullptr;
    TMenuItem* item = nullptr;
};

// Every queue is consumed from the front in order, except modals, which is searched by class name.
struct Scripts {
    std::function<void(const std::string&)> fail;
    std::deque<OpenScript> opens;
    std::deque<ModalScript> modals;
    std::deque<BoxScript> boxes;
    std::deque<PopupScript> popups;
    std::deque<std::function<bool(win::SaveFileRequest&)>> saveFiles;
    std::deque<std::function<bool(TPrintChoice&)>> prints;
    std::vector<std::pair<std::wstring, std::wstring>> shell;
};

Scripts& State() {
    static Scripts s;
    return s;
}

std::string Utf8(const std::wstring& text) { return win::WideToCodePage(win::CP_UTF8, text); }

void Fail(const std::string& fault) {
    // Without a fail callback, faults are dropped.
    if (State().fail) State().fail(fault);
}

bool RunModalScript(TForm& form) {
    std::deque<ModalScript>& modals = State().modals;
    for (auto it = modals.begin(); it != modals.end(); ++it) {
        if (it->className != form.ClassName()) continue;
        // The script is moved out and erased before it runs, so a modal form of the same class
        // opened inside it meets the next queued script.
        std::function<void(TForm&)> script = std::move(it->script);
        modals.erase(it);
        script(form);
        return true;
    }
    Fail("no script for the modal form " + form.ClassName() + " \"" + Utf8(form.Caption()) + "\"");
    return false;
}

int AnswerBox(const win::MessageBoxRequest& box) {
    std::deque<BoxScript>& boxes = State().boxes;
    if (boxes.empty()) {
        Fail("no script for the message box \"" + Utf8(box.text) + "\"");
        // On a mismatch the expected answer stays queued, so TearDown reports it as unused as
        // well.
        return win::IDCANCEL;
    }
    // Matches any part of the text: textPart L"Save" answers a box reading "Save changes?".
    if (box.text.find(boxes.front().textPart) == std::wstring::npos) {
        Fail("the message box \"" + Utf8(box.text) + "\" came where one with \"" + Utf8(boxes.front().textPart) +
             "\" was expected");
        return win::IDCANCEL;
    }
    const int answer = boxes.front().answer;
    boxes.pop_front();
    return answer;
}

bool AnswerOpen(TOpenPictureDialog& dialog) {
    std::deque<OpenScript>& opens = State().opens;
    if (opens.empty()) {
        Fail("no script for the open dialog \"" + Utf8(dialog.Title) + "\"");
        return false;
    }
    OpenScript script = std::move(opens.front());
    opens.pop_front();
    // The check runs before the answer is applied, so it sees the dialog as the program set it up.
    if (script.check) script.check(dialog);
    // An empty file list answers as a cancelled dialog.
    if (script.files.empty()) return false;
    dialog.Files = script.files;
    dialog.FileName = script.files.front();
    // A filterIndex of 0 or less leaves the dialog's own filter index.
    if (script.filterIndex > 0) dialog.FilterIndex = script.filterIndex;
    return true;
}

bool AnswerPopup(TPopupMenu& menu, TMenuItem*& chosen) {
    std::deque<PopupScript>& popups = State().popups;
    if (popups.empty()) {
        Fail("no script for the pop-up menu " + menu.Name());
        return false;
    }
    if (popups.front().menu != &menu) {
        // A mismatched menu leaves the expected entry queued.
        Fail("the pop-up menu " + menu.Name() + " came where " + popups.front().menu->Name() + " was expected");
        return false;
    }
    chosen = popups.front().item;
    popups.pop_front();
    return true;
}

void SendMouse(QWidget* w, QEvent::Type type, const QPointF& at, Qt::MouseButtons held) {
    // The event's button is always the left one; modifiers are whatever the keyboard currently
    // holds.
    QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton, held, QGuiApplication::keyboardModifiers());
    QApplication::sendEvent(w, &e);
}

}  // namespace

void Enable(std::function<void(const std::string&)> fail) {
    State().fail = std::move(fail);
    detail::SetModalScriptRunner(RunModalScript);
    detail::SetScriptFaultReporter(Fail);
    win::detail::SetScriptedAnswers(AnswerBox);
    detail::SetOpenDialogScript(AnswerOpen);
    detail::SetPopupScriptRunner(AnswerPopup);
    // The script's return value becomes the dialog's result, and the script may fill in the
    // request.
    win::SetSaveFileHook([](win::SaveFileRequest& request) {
        if (State().saveFiles.empty()) {
            Fail("no script for the save-file dialog");
            return false;
        }
        auto script = std::move(State().saveFiles.front());
        State().saveFiles.pop_front();
        return script(request);
    });
    detail::SetPrintDialogScript([](TPrintChoice& choice) {
        if (State().prints.empty()) {
            Fail("no script for the print dialog");
            return false;
        }
        auto script = std::move(State().prints.front());
        State().prints.pop_front();
        return script(choice);
    });
    // Records every verb and file, in order, for ShellExecuted.
    win::detail::SetShellRecorder(
        [](const std::wstring& verb, const std::wstring& file) { State().shell.emplace_back(verb, file); });
}

void TearDown() {
    Scripts& s = State();
    // Each leftover is reported before the queues are cleared.
    for (const ModalScript& m : s.modals) Fail("the script for the modal form " + m.className + " was not used");
    for (const BoxScript& b : s.boxes) Fail("the answer to the message box \"" + Utf8(b.textPart) + "\" was not used");
    if (!s.opens.empty()) Fail("an answer to the open dialog was not used");
    s.opens.clear();
    for (const PopupScript& p : s.popups) Fail("the answer to the pop-up menu " + p.menu->Name() + " was not used");
    if (!s.saveFiles.empty()) Fail("a script for the save-file dialog was not used");
    if (!s.prints.empty()) Fail("a script for the print dialog was not used");
    s.prints.clear();
    s.modals.clear();
    s.boxes.clear();
    s.popups.clear();
    s.saveFiles.clear();
    s.shell.clear();
    // Also removes any form-creation watcher and clears the terminated state, so the next test
    // starts fresh.
    detail::SetFormCreatedObserver(nullptr);
    detail::ClearTerminated();
}

// A copy; TearDown clears the record.
std::vector<std::pair<std::wstring, std::wstring>> ShellExecuted() { return State().shell; }

void ExpectModal(const std::string& className, std::function<void(TForm&)> script) {
    State().modals.push_back(ModalScript{className, std::move(script)});
}

void ExpectOpenFile(std::vector<std::wstring> files, int filterIndex,
                    std::function<void(const TOpenPictureDialog&)> check) {
    State().opens.push_back(OpenScript{std::move(files), filterIndex, std::move(check)});
}

void ExpectPopup(TPopupMenu* menu, TMenuItem* item) { State().popups.push_back(PopupScript{menu, item}); }

void ExpectSaveFile(std::function<bool(win::SaveFileRequest&)> script) {
    State().saveFiles.push_back(std::move(script));
}

void ExpectPrintDialog(std::function<bool(TPrintChoice&)> script) { State().prints.push_back(std::move(script)); }

void ExpectBox(const std::wstring& textPart, int answer) { State().boxes.push_back(BoxScript{textPart, answer}); }

void Activate(TForm& form) {
    form.Show();
    QApplication::setActiveWindow(form.Widget());
}

void Click(TControl* control) {
    QWidget* w = control != nullptr ? control->Widget() : nullptr;
    if (w == nullptr) return;
    // The press may destroy the widget, for example by closing its form; then the release is
    // skipped.
    const QPointer<QWidget> alive(w);
    const QPointF centre(w->width() / 2.0, w->height() / 2.0);
    SendMouse(w, QEvent::MouseButtonPress, centre, Qt::LeftButton);
    if (!alive.isNull()) SendMouse(w, QEvent::MouseButtonRelease, centre, Qt::NoButton);
    detail::CheckTopModalEnd();
}

namespace {

// Where a key goes: the focused control of the innermost modal form (or
// that form itself), else the focused control of the application.
QWidget* KeyTarget() {
    if (TForm* modal = detail::TopModalForm())
        return modal->Widget()->focusWidget() != nullptr ? modal->Widget()->focusWidget() : modal->Widget();
    if (QApplication::focusWidget() != nullptr) return QApplication::focusWidget();
    if (QWidget* active = QApplication::activeWindow())
        return active->focusWidget() != nullptr ? active->focusWidget() : active;
    return nullptr;
}

// Holds the shift keys, presses and releases the key (press(target, down)),
// then lets the shift keys go, as a user's fingers do.
void PressWithShift(TShiftState shift, const std::function<void(QWidget*, bool)>& press) {
    QWidget* target = KeyTarget();
    if (target == nullptr) return;
    const QPointer<QWidget> alive(target);
    struct Held {
        TShiftStateItem item;
        int vk;
    };
    // Pressed in the order Shift, Ctrl, Alt, and released in the same order after the key.
    constexpr Held kModifiers[] = {{ssShift, win::VK_SHIFT}, {ssCtrl, win::VK_CONTROL}, {ssAlt, win::VK_MENU}};
    for (const Held& h : kModifiers)
        if (shift.Contains(h.item)) win::testing::KeyDownTo(target, h.vk);
    if (!alive.isNull()) press(target, true);
    if (!alive.isNull()) press(target, false);
    for (const Held& h : kModifiers)
        if (shift.Contains(h.item) && !alive.isNull()) win::testing::KeyUpTo(target, h.vk);
    detail::CheckTopModalEnd();
}

}  // namespace

void Key(std::uint16_t vk, TShiftState shift) {
    PressWithShift(shift, [vk](QWidget* target, bool down) {
        if (down)
            win::testing::KeyDownTo(target, vk);
        else
            win::testing::KeyUpTo(target, vk);
    });
}

void Key(const TKeyPress& key, TShiftState shift) {
    PressWithShift(shift, [&key](QWidget* target, bool down) { win::testing::PhysicalKeyTo(target, key, down); });
}

namespace {

Qt::MouseButton QtButton(TMouseButton b) {
    // Any button other than left or right maps to middle.
    return b == mbLeft ? Qt::LeftButton : b == mbRight ? Qt::RightButton : Qt::MiddleButton;
}

Qt::MouseButtons QtButtons(TShiftState s) {
    Qt::MouseButtons b;
    if (s.Contains(ssLeft)) b |= Qt::LeftButton;
    if (s.Contains(ssRight)) b |= Qt::RightButton;
    if (s.Contains(ssMiddle)) b |= Qt::MiddleButton;
    return b;
}

Qt::KeyboardModifiers QtModifiers(TShiftState s) {
    Qt::KeyboardModifiers m;
    if (s.Contains(ssShift)) m |= Qt::ShiftModifier;
    if (s.Contains(ssCtrl)) m |= Qt::ControlModifier;
    if (s.Contains(ssAlt)) m |= Qt::AltModifier;
    return m;
}

void SendMouse(TControl* control, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, int x, int y,
               TShiftState shift) {
    QWidget* w = control != nullptr ? control->Widget() : nullptr;
    if (w == nullptr) return;
    const QPointF local(x, y);
    QMouseEvent e(type, local, w->mapToGlobal(local), button, buttons, QtModifiers(shift));
    QApplication::sendEvent(w, &e);
    detail::CheckTopModalEnd();
}

}  // namespace

void MouseDown(TControl* control, TMouseButton button, int x, int y, TShiftState shift) {
    // The pressed button is added to those held: MouseDown(mbRight) with shift {ssLeft} reports
    // both left and right held.
    SendMouse(control, QEvent::MouseButtonPress, QtButton(button), QtButtons(shift) | QtButton(button), x, y, shift);
}

void MouseMove(TControl* control, int x, int y, TShiftState shift) {
    SendMouse(control, QEvent::MouseMove, Qt::NoButton, QtButtons(shift), x, y, shift);
}

void MouseUp(TControl* control, TMouseButton button, int x, int y, TShiftState shift) {
    // The released button is removed: MouseUp(mbLeft) with shift {ssLeft, ssRight} reports only
    // right still held.
    SendMouse(control, QEvent::MouseButtonRelease, QtButton(button), QtButtons(shift) & ~QtButton(button), x, y, shift);
}

void DblClick(TControl* control, int x, int y) {
    // Only the double-click event and a release are sent, with no preceding press and release
    // pair.
    SendMouse(control, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, x, y, TShiftState());
    SendMouse(control, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, x, y, TShiftState());
}

void Wheel(TControl* control, int x, int y, int delta, TShiftState shift) {
    QWidget* w = control != nullptr ? control->Widget() : nullptr;
    if (w == nullptr) return;
    const QPointF local(x, y);
    // delta goes in as a vertical angle delta in Qt's eighths of a degree (120 per wheel notch),
    // with no pixel delta.
    QWheelEvent e(local, w->mapToGlobal(local), QPoint(), QPoint(0, delta), QtButtons(shift), QtModifiers(shift),
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
    detail::CheckTopModalEnd();
}

// Queued on the application, so the action runs the next time an event loop processes events,
// including a modal form's loop.
void Later(std::function<void()> action) { QMetaObject::invokeMethod(qApp, std::move(action), Qt::QueuedConnection); }

TSurface Surface(win::HWND wnd) {
    TSurface s;
    int width = 0, height = 0;
    // An unknown client size gives an empty surface with zero width and height.
    if (!win::GetClientSize(wnd, &width, &height)) return s;
    const win::HDC dc = win::GetDC(wnd);
    // The backing image only grows; what shows is its client-sized corner.
    const QImage img = win::ImageOfDC(dc).copy(0, 0, width, height).convertToFormat(QImage::Format_ARGB32);
    win::ReleaseDC(wnd, dc);
    if (img.isNull()) return s;
    s.Width = img.width();
    s.Height = img.height();
    s.Pixels.resize(static_cast<size_t>(s.Width) * s.Height);
    for (int y = 0; y < s.Height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(img.constScanLine(y));
        // Rows are copied one by one, so Pixels is packed as Width × Height with pixel (x, y) at
        // index y × Width + x.
        std::copy(row, row + s.Width, s.Pixels.begin() + static_cast<std::ptrdiff_t>(y) * s.Width);
    }
    return s;
}

int SecondInstance(const std::vector<std::wstring>& args, std::function<int()> entry) {
    std::error_code ec;
    // The second start is resolved against the test's current folder at the time of the call.
    const std::string startFolder = std::filesystem::current_path(ec).string();
    QEventLoop loop;
    std::atomic<bool> done{false};
    int result = -1;
    // Captures locals by reference; the join before return keeps them alive until the thread ends.
    std::thread second([&] {
        detail::SetThreadCommandLine(args, startFolder);
        result = entry();
        detail::SetThreadCommandLine({}, {});
        done = true;
        // A queued quit, so the main thread's loop is stopped from this thread through the event
        // queue.
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    // A ten-second limit, in milliseconds.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    // The done check skips the loop when the entry has already finished.
    if (!done) loop.exec();
    if (!done) {
        Fail("the second start has not ended within ten seconds");
        win::detail::WakeRemoteWindows();  // its waiting calls return
    }
    second.join();
    win::detail::CloseRemoteWindows();
    // -1 when the second start timed out.
    return done ? result : -1;
}

void WatchFormCreation(std::function<void(TForm&)> watcher) { detail::SetFormCreatedObserver(std::move(watcher)); }

}  // namespace vcl::testing
