/*
 * Tests that win::MessageBoxW shows a real QMessageBox built from the MB_ flags, maps the pressed
 * button back to an ID answer and parents the box to the widget registered for the owner handle.
 * It also tests that a hook set with SetMessageBoxHook answers without any box shown. MessageBoxW
 * blocks in the box's modal loop, so each answer comes from a QTimer started before the call.
 * PressWhenShown polls activeModalWidget, hands the box to the test to inspect, then clicks.
 * RealBoxes switches the scripted answers off for its lifetime.
 */
#include "platform/win/message_box.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <utility>

#include "platform/win/dib.h"

namespace {

// The real box, which the test mode's scripted answers otherwise stand in for.
class RealBoxes {
public:
    // SetScriptedAnswers returns the hook it replaces. That hook is kept in saved_ and put back by
    // the destructor, so the scripted answers return when the test scope ends.
    RealBoxes() : saved_(win::detail::SetScriptedAnswers(nullptr)) {}
    ~RealBoxes() { win::detail::SetScriptedAnswers(std::move(saved_)); }

private:
    win::MessageBoxHook saved_;
};

// Presses `button` on the message box as soon as it is open, after handing the
// open box to `look` (in the same timer call, so a busy machine cannot answer
// the box before it was looked at); gives up (and rejects whatever is modal)
// after a few seconds so a test can never hang.
void PressWhenShown(QMessageBox::StandardButton button, QMessageBox** seen,
                    std::function<void(QMessageBox*)> look = {}) {
    // The timer and the counter outlive this function, so the lambda frees both once it stops.
    auto* timer = new QTimer(qApp);
    auto* waited = new int(0);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, button, seen, look = std::move(look)] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            // Polls run every 10 ms, so after 500 empty polls (about 5 s) the timer stops and
            // frees itself, leaving *seen null.
            if (++*waited > 500) {
                timer->stop();
                timer->deleteLater();
                delete waited;
            }
            return;
        }
        *seen = box;
        if (look) look(box);
        // deleteLater is used, not delete, because the timer is still emitting the signal that
        // runs this lambda. The timer is stopped before the click, which ends the modal loop.
        timer->stop();
        timer->deleteLater();
        delete waited;
        // If the box lacks the requested button, reject still closes it, so the wrong answer shows
        // up in the test instead of a hang.
        if (QAbstractButton* b = box->button(button)) {
            b->click();
        } else {
            box->reject();
        }
    });
    timer->start(10);
}

// A real box for each button set, answered by a button press from a timer.
TEST(MessageBoxTest, RealBoxOffersTheSetAndMapsTheAnswer) {
    const RealBoxes real;
    // Each case pairs the flags with the buttons and icon the box must offer, the button to press
    // and the ID MessageBoxW must return.
    struct Case {
        unsigned flags;
        QMessageBox::StandardButtons offered;
        QMessageBox::StandardButton press;
        int answer;
        QMessageBox::Icon icon;
    } const cases[] = {
        {win::MB_OK, QMessageBox::Ok, QMessageBox::Ok, win::IDOK, QMessageBox::NoIcon},
        {win::MB_OKCANCEL | win::MB_ICONINFORMATION, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel,
         win::IDCANCEL, QMessageBox::Information},
        {win::MB_YESNO | win::MB_ICONWARNING, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, win::IDYES,
         QMessageBox::Warning},
        {win::MB_YESNOCANCEL | win::MB_ICONQUESTION, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
         QMessageBox::No, win::IDNO, QMessageBox::Question},
        {win::MB_RETRYCANCEL, QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Retry, win::IDRETRY,
         QMessageBox::NoIcon},
    };
    for (const Case& c : cases) {
        QMessageBox* seen = nullptr;
        QMessageBox::StandardButtons offered;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title;
        bool topmost = false;
        // look runs while the box is still open and before the click, so it can read the box's
        // state into these locals.
        PressWhenShown(c.press, &seen, [&](QMessageBox* box) {
            offered = box->standardButtons();
            icon = box->icon();
            title = box->windowTitle();
            topmost = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        });
        // MB_TOPMOST is added to every case and checked as WindowStaysOnTopHint.
        const int got = win::MessageBoxW(0, L"本文", L"kovrin+", c.flags | win::MB_TOPMOST);
        ASSERT_NE(seen, nullptr) << "flags " << c.flags;
        EXPECT_EQ(got, c.answer) << "flags " << c.flags;
        EXPECT_EQ(offered, c.offered) << "flags " << c.flags;
        EXPECT_EQ(icon, c.icon);
        EXPECT_EQ(title, QString("kovrin+"));
        EXPECT_TRUE(topmost);
    }
}

TEST(MessageBoxTest, BoxIsModalToItsOwner) {
    const RealBoxes real;
    QWidget owner;
    // RegisterWindow links an HWND to the widget; 0 means it failed.
    const win::HWND wnd = win::RegisterWindow(&owner);
    ASSERT_NE(wnd, 0u);
    QMessageBox* seen = nullptr;
    QWidget* parent = nullptr;
    PressWhenShown(QMessageBox::Ok, &seen, [&](QMessageBox* box) { parent = box->parentWidget(); });
    EXPECT_EQ(win::MessageBoxW(wnd, L"text", L"cap", win::MB_OK), win::IDOK);
    EXPECT_EQ(parent, &owner);
    win::DestroyWindow(wnd);
}

TEST(MessageBoxTest, HookAnswersWithoutShowing) {
    win::MessageBoxRequest got;
    // A null activeModalWidget inside the hook shows that no box was opened before asking the
    // hook.
    win::SetMessageBoxHook([&](const win::MessageBoxRequest& r) {
        got = r;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        return win::IDRETRY;
    });
    EXPECT_EQ(win::MessageBoxW(3, L"text", L"cap", win::MB_RETRYCANCEL), win::IDRETRY);
    // The hook is cleared at once, since it captures got, a local of this test.
    win::SetMessageBoxHook(nullptr);
    // The owner 3 is passed through as given, though it is no registered window.
    EXPECT_EQ(got.owner, 3u);
    EXPECT_EQ(got.text, L"text");
    EXPECT_EQ(got.caption, L"cap");
    EXPECT_EQ(got.flags, win::MB_RETRYCANCEL);
}

}  // namespace
