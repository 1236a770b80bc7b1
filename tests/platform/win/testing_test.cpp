/*
 * Tests win::testing's key injection. KeyDown and KeyUp hold and release a virtual key in the
 * state GetKeyState reports and deliver key events to the focused widget. PhysicalKeyTo sends a
 * key to a given widget with scan code and text, and the held key follows the key's place. Codes
 * that name no key are refused. The last test checks that GetSysColor reads COLOR_MENUBAR from the
 * palette's Window colour. The key state is shared, so each test releases what it holds.
 */
#include "platform/win/testing.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>

#include "platform/win/keyboard.h"
#include "platform/win/system_color.h"

namespace {

bool Down(int vk) { return (win::GetKeyState(vk) & 0x8000) != 0; }

TEST(TestingKeysTest, KeyDownHoldsTheKeyUntilKeyUp) {
    struct Case {
        int vk;
        // Left and right variants are reported under the generic code, e.g. VK_LSHIFT holds
        // VK_SHIFT.
        int held;  // the code GetKeyState reports held
    } const cases[] = {
        {'A', 'A'},
        {'1', '1'},
        {win::VK_SHIFT, win::VK_SHIFT},
        {win::VK_CONTROL, win::VK_CONTROL},
        {win::VK_MENU, win::VK_MENU},
        {win::VK_LSHIFT, win::VK_SHIFT},
        {win::VK_RCONTROL, win::VK_CONTROL},
        {win::VK_NUMPAD0 + 3, win::VK_NUMPAD0 + 3},
        {win::VK_MULTIPLY, win::VK_MULTIPLY},
        {win::VK_F1 + 4, win::VK_F1 + 4},
        {win::VK_SPACE, win::VK_SPACE},
        {win::VK_HOME, win::VK_HOME},
        {win::VK_OEM_2, win::VK_OEM_2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vk);
        // ASSERT stops the loop if an earlier case left its key held.
        ASSERT_FALSE(Down(c.held));
        EXPECT_TRUE(win::testing::KeyDown(c.vk));
        EXPECT_TRUE(Down(c.held));
        EXPECT_TRUE(win::testing::KeyUp(c.vk));
        EXPECT_FALSE(Down(c.held));
    }
}

// Pressing and releasing Z must not release the Control held around it.
TEST(TestingKeysTest, ModifiersStayHeldAcrossOtherKeys) {
    win::testing::KeyDown(win::VK_CONTROL);
    win::testing::KeyDown('Z');
    win::testing::KeyUp('Z');
    EXPECT_TRUE(Down(win::VK_CONTROL));
    win::testing::KeyUp(win::VK_CONTROL);
    EXPECT_FALSE(Down(win::VK_CONTROL));
}

// A physical key arrives with its scan code and text, so the key state
// follows the key's place as it does for a user's keyboard.
TEST(TestingKeysTest, APhysicalKeyArrivesWithItsPlaceAndText) {
    // Recorder keeps the scan code and text of the last press only.
    class Recorder : public QWidget {
    public:
        std::uint32_t scan = 0;
        QString text;

    protected:
        void keyPressEvent(QKeyEvent* e) override {
            scan = e->nativeScanCode();
            text = e->text();
        }
    } w;
    struct Case {
        const char* what;
        win::testing::KeyPress key;
        int held;
    } const cases[] = {
        {"US [ key at the JP @ place", {Qt::Key_BracketLeft, 26 + 8, L"["}, win::VK_OEM_3},
        {"JP : key", {Qt::Key_Colon, 40 + 8, L":"}, win::VK_OEM_1},
        {"QWERTZ Z", {Qt::Key_Z, 21 + 8, L"z"}, 'Z'},
        {"Cyrillic letter at the Z place", {0x044F, 44 + 8, L"\u044F"}, 'Z'},
        {"keypad 3", {Qt::Key_3, 81 + 8, L"3", true}, win::VK_NUMPAD0 + 3},
        {"unscanned @", {Qt::Key_At, 0, L"@"}, win::VK_OEM_3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(win::testing::PhysicalKeyTo(&w, c.key, true));
        EXPECT_TRUE(Down(c.held));
        EXPECT_EQ(w.scan, c.key.scanCode);
        EXPECT_EQ(w.text, QString::fromStdWString(c.key.text));
        ASSERT_TRUE(win::testing::PhysicalKeyTo(&w, c.key, false));
        EXPECT_FALSE(Down(c.held));
    }
    // A default KeyPress names no key, so it is refused.
    EXPECT_FALSE(win::testing::PhysicalKeyTo(&w, win::testing::KeyPress{}, true));
}

TEST(TestingKeysTest, CodesWithoutAKeySendNothing) {
    // Both KeyDown and KeyUp refuse every one of these codes, including VK_LBUTTON, a mouse
    // button, and the out-of-range 256 and -1.
    for (int vk : {0, win::VK_LBUTTON, 0x07, 0xFF, 256, -1}) {
        EXPECT_FALSE(win::testing::KeyDown(vk)) << vk;
        EXPECT_FALSE(win::testing::KeyUp(vk)) << vk;
    }
}

TEST(TestingKeysTest, FocusedWidgetReceivesTheKeys) {
    QLineEdit edit;
    edit.show();
    // The window is activated and focused, and processEvents lets the focus take effect before the
    // check.
    QApplication::setActiveWindow(&edit);
    edit.setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusObject(), &edit);
    win::testing::KeyDown('K');
    win::testing::KeyUp('K');
    win::testing::KeyDown(win::VK_SHIFT);
    win::testing::KeyDown('V');
    win::testing::KeyUp('V');
    win::testing::KeyUp(win::VK_SHIFT);
    // K typed alone gives "k", while V typed with Shift held gives "V", so the injected text
    // follows the Shift state.
    EXPECT_EQ(edit.text(), QString("kV"));
}

TEST(SysColorTest, MenuBarIsThePaletteWindowColourAsColorRef) {
    // The palette is saved and restored so later tests see the original.
    const QPalette saved = QApplication::palette();
    QPalette p = saved;
    p.setColor(QPalette::Window, QColor(0x12, 0x34, 0x56));
    QApplication::setPalette(p);
    // A COLORREF puts red in the low byte, so (0x12, 0x34, 0x56) reads 0x563412.
    EXPECT_EQ(win::GetSysColor(win::COLOR_MENUBAR), 0x563412u);
    QApplication::setPalette(saved);
    // An unhandled index, here 5, gives 0.
    EXPECT_EQ(win::GetSysColor(5), 0u);
}

}  // namespace
