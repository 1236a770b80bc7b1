/*
 * Tests that key events sent to a widget drive the emulated GetKeyState. A press sets the held bit
 * of the mapped virtual key and a release clears it. The modifiers on the next key event correct a
 * Control whose release never arrived, Caps Lock flips its toggle bit apart from the held bit, and
 * deactivating the application forgets every held key. The key state is shared between tests, so
 * each test ends with nothing held; the next test starts by expecting keys up.
 */
#include "platform/win/keyboard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

// Only bit 15 (0x8000), the held bit, is read; the low toggle bit is ignored.
bool Down(int vk) { return (win::GetKeyState(vk) & 0x8000) != 0; }

// sendEvent delivers synchronously, so the key state is already updated when Send returns.
void Send(QWidget& w, QEvent::Type type, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(type, key, mods);
    QApplication::sendEvent(&w, &e);
}

TEST(KeyboardTest, TracksPressAndReleaseOfAnyKey) {
    QWidget w;
    // vk is what GetKeyState must report for qtKey with mods: KeypadModifier turns Key_5 into
    // VK_NUMPAD0 + 5, and Shift with Key_Question maps to VK_OEM_2.
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers mods;
        int vk;
    } const cases[] = {
        {Qt::Key_Space, Qt::NoModifier, win::VK_SPACE},
        {Qt::Key_Z, Qt::NoModifier, 'Z'},
        {Qt::Key_5, Qt::NoModifier, '5'},
        {Qt::Key_5, Qt::KeypadModifier, win::VK_NUMPAD0 + 5},
        {Qt::Key_F12, Qt::NoModifier, win::VK_F1 + 11},
        {Qt::Key_Question, Qt::ShiftModifier, win::VK_OEM_2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vk);
        // Checking for up before the press also proves that the previous case's release cleared
        // its key.
        EXPECT_FALSE(Down(c.vk));
        Send(w, QEvent::KeyPress, c.qtKey, c.mods);
        EXPECT_TRUE(Down(c.vk));
        Send(w, QEvent::KeyRelease, c.qtKey, c.mods);
        EXPECT_FALSE(Down(c.vk));
    }
}

TEST(KeyboardTest, ModifiersFollowEventsAndMendStuckState) {
    QWidget w;
    // One Control press sets both the generic VK_CONTROL and the left-hand VK_LCONTROL.
    Send(w, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_TRUE(Down(win::VK_CONTROL));
    EXPECT_TRUE(Down(win::VK_LCONTROL));
    // The release went elsewhere; the next key event says Control is up.
    Send(w, QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    // The A press carries NoModifier, so Control counts as released although no release event
    // came.
    EXPECT_FALSE(Down(win::VK_CONTROL));
    Send(w, QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
}

// Only the down bit counts as "held": a toggled Caps Lock is not held.
TEST(KeyboardTest, ToggleBitIsSeparate) {
    QWidget w;
    // The starting toggle is recorded so the test holds either way: with before 0, one press and
    // release gives 1 and a second gives 0 again.
    const int before = win::GetKeyState(win::VK_CAPITAL) & 1;
    Send(w, QEvent::KeyPress, Qt::Key_CapsLock);
    EXPECT_TRUE(Down(win::VK_CAPITAL));
    Send(w, QEvent::KeyRelease, Qt::Key_CapsLock);
    const int16_t s = win::GetKeyState(win::VK_CAPITAL);
    EXPECT_FALSE(s & 0x8000);
    EXPECT_EQ(s & 1, before ^ 1);
    Send(w, QEvent::KeyPress, Qt::Key_CapsLock);
    Send(w, QEvent::KeyRelease, Qt::Key_CapsLock);
    EXPECT_EQ(win::GetKeyState(win::VK_CAPITAL) & 1, before);
}

TEST(KeyboardTest, DeactivationForgetsHeldKeys) {
    QWidget w;
    Send(w, QEvent::KeyPress, Qt::Key_B);
    EXPECT_TRUE(Down('B'));
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QApplication::sendEvent(qApp, &deactivate);
    EXPECT_FALSE(Down('B'));
}

TEST(KeyboardTest, Mapping) {
    struct Case {
        int qtKey;
        bool keypad;
        int vk;
    } const cases[] = {
        {Qt::Key_A, false, 'A'},
        {Qt::Key_0, false, '0'},
        {Qt::Key_Exclam, false, '1'},
        {Qt::Key_Shift, false, win::VK_SHIFT},
        {Qt::Key_Alt, false, win::VK_MENU},
        {Qt::Key_Escape, false, win::VK_ESCAPE},
        {Qt::Key_Delete, false, win::VK_DELETE},
        {Qt::Key_Plus, true, win::VK_ADD},
        {Qt::Key_Plus, false, win::VK_OEM_PLUS},
        {Qt::Key_Left, true, win::VK_LEFT},
        {Qt::Key_BracketLeft, false, win::VK_OEM_4},
        {Qt::Key_unknown, false, 0},
    };
    // Key_Exclam maps to '1', the key that carries it, and Key_Plus maps by the keypad flag.
    // Key_unknown gives 0.
    for (const Case& c : cases) EXPECT_EQ(win::VirtualKeyFromQtKey(c.qtKey, c.keypad), c.vk) << c.qtKey;
    // Codes outside the key range read as 0, not as held or toggled.
    EXPECT_EQ(win::GetKeyState(0), 0);
    EXPECT_EQ(win::GetKeyState(256), 0);
}

}  // namespace
