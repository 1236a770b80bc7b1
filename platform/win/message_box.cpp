/*
 * Shows a Qt message box for a Windows-style flag word and turns the pressed button back into a
 * Windows answer code. The answer source is chosen in a fixed order: the hook, then the off-thread
 * check, then the scripted answers, then a widget-less application (0), and only then a real modal
 * box. The hook and the scripted answers live in two separate function-local statics. ButtonsOf
 * and IconOf read the button and icon fields of the flags, and kAnswers maps the clicked button
 * back to its code.
 */
#include "platform/win/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QWidget>
#include <utility>

#include "platform/win/dib.h"  // WindowWidget

namespace win {

namespace {

MessageBoxHook& Hook() {
    static MessageBoxHook hook;
    return hook;
}

// Kept apart from the hook so that test mode's answers can be swapped in and out without touching
// an application-set hook.
MessageBoxHook& Scripted() {
    static MessageBoxHook answers;
    return answers;
}

struct ButtonAnswer {
    QMessageBox::StandardButton button;
    int answer;
};

// A pressed button missing from this table, including none at all, falls through to the answer 0.
constexpr ButtonAnswer kAnswers[] = {
    {QMessageBox::Ok, IDOK},         {QMessageBox::Cancel, IDCANCEL}, {QMessageBox::Abort, IDABORT},
    {QMessageBox::Retry, IDRETRY},   {QMessageBox::Ignore, IDIGNORE}, {QMessageBox::Yes, IDYES},
    {QMessageBox::No, IDNO},
};

// Only the low four bits count. For example, 0x24 & 0xF = 4 gives Yes|No. MB_OK and any unlisted
// value give a single Ok.
QMessageBox::StandardButtons ButtonsOf(unsigned flags) {
    switch (flags & MB_TYPEMASK) {
        case MB_OKCANCEL: return QMessageBox::Ok | QMessageBox::Cancel;
        case MB_ABORTRETRYIGNORE: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
        case MB_YESNOCANCEL: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case MB_YESNO: return QMessageBox::Yes | QMessageBox::No;
        case MB_RETRYCANCEL: return QMessageBox::Retry | QMessageBox::Cancel;
        default: return QMessageBox::Ok;
    }
}

// For 0x24, 0x24 & 0xF0 = 0x20 gives Question; an unlisted icon value shows no icon.
QMessageBox::Icon IconOf(unsigned flags) {
    switch (flags & MB_ICONMASK) {
        case MB_ICONERROR: return QMessageBox::Critical;
        case MB_ICONQUESTION: return QMessageBox::Question;
        case MB_ICONWARNING: return QMessageBox::Warning;
        case MB_ICONINFORMATION: return QMessageBox::Information;
        default: return QMessageBox::NoIcon;
    }
}

}  // namespace

void SetMessageBoxHook(MessageBoxHook hook) { Hook() = std::move(hook); }

// Returns the former answerer so the caller can put it back when done.
MessageBoxHook detail::SetScriptedAnswers(MessageBoxHook answers) {
    return std::exchange(Scripted(), std::move(answers));
}

int MessageBoxW(HWND owner, const std::wstring& text, const std::wstring& caption, unsigned flags) {
    // The hook is asked before the thread check, so it answers even off the UI thread.
    if (Hook()) return Hook()(MessageBoxRequest{owner, text, caption, flags});
    // No widget may be shown off the UI thread: the box is not shown (nor
    // stood in for by a scripted answer) and the answer is cancel.
    if (QCoreApplication::instance() != nullptr && QThread::currentThread() != QCoreApplication::instance()->thread())
        return IDCANCEL;
    if (Scripted()) return Scripted()(MessageBoxRequest{owner, text, caption, flags});
    // With no application, or one without widgets, no box can exist, so the answer is 0.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return 0;

    // Without a known owner, the active window keeps the box in front of
    // whatever the user is working in.
    QWidget* parent = static_cast<QWidget*>(WindowWidget(owner));
    // The owner's top-level window is used rather than the child widget, so the box is modal over
    // the whole window.
    parent = parent != nullptr ? parent->window() : QApplication::activeWindow();
    QMessageBox box(IconOf(flags), QString::fromStdWString(caption), QString::fromStdWString(text),
                    ButtonsOf(flags), parent);
    if (flags & MB_TOPMOST) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.exec();
    // When no standard button was clicked, this yields NoButton, which matches no entry below.
    const QMessageBox::StandardButton pressed = box.standardButton(box.clickedButton());
    for (const ButtonAnswer& a : kAnswers)
        if (a.button == pressed) return a.answer;
    return 0;
}

}  // namespace win
