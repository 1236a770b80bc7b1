#include "platform/win/keyboard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <array>
#include <atomic>
#include <string_view>

#include "platform/win/dib.h"  // FindWindowOf
#include "platform/win/messages.h"
#include "platform/win/system_info.h"
#include "platform/win/window_point.h"

namespace win {

int VirtualKeyOf(const QKeyEvent& k) {
    return VirtualKeyFromPress(k.key(), k.modifiers().testFlag(Qt::KeypadModifier),
                               k.modifiers().testFlag(Qt::ShiftModifier), k.nativeScanCode());
}

namespace {

constexpr uint8_t kDown = 0x80;
constexpr uint8_t kToggled = 0x01;

std::array<std::atomic<uint8_t>, 256> gKeys{};

void SetDown(int vk, bool down) {
    if (vk <= 0 || vk > 255) return;
    if (down)
        gKeys[vk].fetch_or(kDown);
    else
        gKeys[vk].fetch_and(static_cast<uint8_t>(~kDown));
}

bool IsToggleKey(int vk) { return vk == VK_CAPITAL || vk == VK_NUMLOCK || vk == VK_SCROLL; }

// The event's own modifier word is the truest word on Shift, Control and Alt,
// and mends a state whose release went to another program.
void SyncModifiers(Qt::KeyboardModifiers m) {
    SetDown(VK_SHIFT, m.testFlag(Qt::ShiftModifier));
    SetDown(VK_CONTROL, m.testFlag(Qt::ControlModifier));
    SetDown(VK_MENU, m.testFlag(Qt::AltModifier));
}

class KeyTracker : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        switch (e->type()) {
            case QEvent::KeyPress:
            case QEvent::KeyRelease: {
                auto* k = static_cast<QKeyEvent*>(e);
                const bool press = e->type() == QEvent::KeyPress;
                SyncModifiers(k->modifiers());
                const int vk = VirtualKeyOf(*k);
                if (vk != 0) {
                    if (press && !k->isAutoRepeat() && IsToggleKey(vk) && !(gKeys[vk].load() & kDown))
                        gKeys[vk].fetch_xor(kToggled);
                    SetDown(vk, press);
                }
                // Handled by the application: the key goes no further.
                if (vk != 0 && SendSysKey(watched, *k, vk, press)) return true;
                break;
            }
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseMove:
                SyncModifiers(static_cast<QInputEvent*>(e)->modifiers());
                break;
            case QEvent::ApplicationDeactivate:
                // Releases that happen while another program has the keyboard
                // never reach us: forget what is held.
                for (auto& k : gKeys) k.fetch_and(static_cast<uint8_t>(~kDown));
                break;
            default:
                break;
        }
        return QObject::eventFilter(watched, e);
    }

private:
    // A key pressed or released while Alt is down, and Alt itself, go to the
    // application's message hook as WM_SYSKEYDOWN / WM_SYSKEYUP, once per key
    // event. True when the hook handled it.
    bool SendSysKey(QObject* watched, const QKeyEvent& k, int vk, bool press) {
        // The window gets the event before its widget, which is where the
        // message is made; a key no widget took climbs to the parents and
        // passes here again.
        if (qobject_cast<QWindow*>(watched) != nullptr) return false;
        auto* from = qobject_cast<QWidget*>(lastReceiver_.data());
        auto* to = qobject_cast<QWidget*>(watched);
        const bool climbing = from != nullptr && to != nullptr && to->isAncestorOf(from) && &k == lastEvent_ &&
                              k.type() == lastType_ && k.key() == lastKey_;
        lastReceiver_ = watched;
        lastEvent_ = &k;
        lastType_ = k.type();
        lastKey_ = k.key();
        if (climbing) return lastHandled_;
        lastHandled_ = false;
        const bool altDown = (gKeys[VK_MENU].load() & kDown) != 0;
        if (!altDown && vk != VK_MENU) return false;
        // X11 repeats a held key as release and press pairs; the releases are not real.
        if (!press && k.isAutoRepeat()) return false;
        MSG msg;
        msg.hwnd = to != nullptr ? FindWindowOf(to) : 0;
        msg.message = press ? WM_SYSKEYDOWN : WM_SYSKEYUP;
        msg.wParam = static_cast<WPARAM>(vk);
        msg.lParam = KeyMessageData(k.nativeScanCode(), press, k.isAutoRepeat(), altDown);
        msg.time = static_cast<std::uint32_t>(GetTickCount64());
        GetCursorPos(&msg.pt);
        lastHandled_ = SendApplicationMessage(msg);
        return lastHandled_;
    }

    QPointer<QObject> lastReceiver_;
    const QKeyEvent* lastEvent_ = nullptr;
    QEvent::Type lastType_ = QEvent::None;
    int lastKey_ = 0;
    bool lastHandled_ = false;
};

QPointer<KeyTracker>& Tracker() {
    static QPointer<KeyTracker> tracker;
    return tracker;
}

void StartupInstall() { InstallKeyTracker(); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(StartupInstall)

void InstallKeyTracker() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || !Tracker().isNull()) return;
    Tracker() = new KeyTracker(app);
    app->installEventFilter(Tracker());
}

void RaiseKeyTracker() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return;
    if (Tracker().isNull()) {
        InstallKeyTracker();
        return;
    }
    // Installing again moves the filter in front of those installed since.
    app->installEventFilter(Tracker());
}

LPARAM KeyMessageData(std::uint32_t scanCode, bool press, bool autoRepeat, bool altDown) {
    std::uintptr_t data = 1 | ((std::uintptr_t(scanCode) & 0xFF) << 16);
    if (altDown) data |= std::uintptr_t(1) << 29;
    if (!press)
        data |= (std::uintptr_t(1) << 30) | (std::uintptr_t(1) << 31);
    else if (autoRepeat)
        data |= std::uintptr_t(1) << 30;
    return static_cast<LPARAM>(data);
}

std::int16_t GetKeyState(int vk) {
    if (vk <= 0 || vk > 255) return 0;
    // Off the UI thread only the tracked states are read: the tracker and
    // Qt's own key and button queries belong to the UI thread.
    QCoreApplication* app = QCoreApplication::instance();
    const bool uiThread = app != nullptr && QThread::currentThread() == app->thread();
    if (uiThread) InstallKeyTracker();
    uint8_t s = gKeys[vk].load();
    if (uiThread && qobject_cast<QGuiApplication*>(app) != nullptr) {
        const Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
        const Qt::MouseButtons b = QGuiApplication::mouseButtons();
        bool down = false;
        switch (vk) {
            case VK_SHIFT: case VK_LSHIFT: case VK_RSHIFT: down = m.testFlag(Qt::ShiftModifier); break;
            case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL: down = m.testFlag(Qt::ControlModifier); break;
            case VK_MENU: case VK_LMENU: case VK_RMENU: down = m.testFlag(Qt::AltModifier); break;
            case VK_LBUTTON: down = b.testFlag(Qt::LeftButton); break;
            case VK_RBUTTON: down = b.testFlag(Qt::RightButton); break;
            case VK_MBUTTON: down = b.testFlag(Qt::MiddleButton); break;
            case VK_XBUTTON1: down = b.testFlag(Qt::BackButton); break;
            case VK_XBUTTON2: down = b.testFlag(Qt::ForwardButton); break;
            default: break;
        }
        if (down) s |= kDown;
    }
    // Left and right variants follow the generic modifier we track.
    if (vk == VK_LSHIFT || vk == VK_RSHIFT) s |= gKeys[VK_SHIFT].load() & kDown;
    if (vk == VK_LCONTROL || vk == VK_RCONTROL) s |= gKeys[VK_CONTROL].load() & kDown;
    if (vk == VK_LMENU || vk == VK_RMENU) s |= gKeys[VK_MENU].load() & kDown;
    return static_cast<std::int16_t>(((s & kDown) ? 0x8000 : 0) | (s & kToggled));
}

int VirtualKeyFromQtKey(int qtKey, bool keypad) {
    if (keypad) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return VK_NUMPAD0 + (qtKey - Qt::Key_0);
        switch (qtKey) {
            case Qt::Key_Asterisk: return VK_MULTIPLY;
            case Qt::Key_Plus: return VK_ADD;
            case Qt::Key_Minus: return VK_SUBTRACT;
            case Qt::Key_Period: case Qt::Key_Comma: return VK_DECIMAL;
            case Qt::Key_Slash: return VK_DIVIDE;
            case Qt::Key_Enter: return VK_RETURN;
            default: break;  // keypad arrows and the like are ordinary keys
        }
    }
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return qtKey;  // same codes
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return qtKey;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return VK_F1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
        case Qt::Key_Backspace: return VK_BACK;
        case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
        case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
        case Qt::Key_Shift: return VK_SHIFT;
        case Qt::Key_Control: return VK_CONTROL;
        case Qt::Key_Alt: case Qt::Key_AltGr: return VK_MENU;
        case Qt::Key_Pause: return VK_PAUSE;
        case Qt::Key_CapsLock: return VK_CAPITAL;
        case Qt::Key_Escape: return VK_ESCAPE;
        case Qt::Key_Space: return VK_SPACE;
        case Qt::Key_PageUp: return VK_PRIOR;
        case Qt::Key_PageDown: return VK_NEXT;
        case Qt::Key_End: return VK_END;
        case Qt::Key_Home: return VK_HOME;
        case Qt::Key_Left: return VK_LEFT;
        case Qt::Key_Up: return VK_UP;
        case Qt::Key_Right: return VK_RIGHT;
        case Qt::Key_Down: return VK_DOWN;
        case Qt::Key_Print: return VK_SNAPSHOT;
        case Qt::Key_Insert: return VK_INSERT;
        case Qt::Key_Delete: return VK_DELETE;
        case Qt::Key_Meta: case Qt::Key_Super_L: case Qt::Key_Super_R: return VK_LWIN;
        case Qt::Key_Menu: return VK_APPS;
        case Qt::Key_NumLock: return VK_NUMLOCK;
        case Qt::Key_ScrollLock: return VK_SCROLL;
        // Punctuation takes the code of the key that types it on the
        // Japanese layout, the codes the names of the command keys stand for.
        case Qt::Key_Colon: case Qt::Key_Asterisk: return VK_OEM_1;
        case Qt::Key_Semicolon: case Qt::Key_Plus: return VK_OEM_PLUS;
        case Qt::Key_Comma: case Qt::Key_Less: return VK_OEM_COMMA;
        case Qt::Key_Minus: case Qt::Key_Equal: return VK_OEM_MINUS;
        case Qt::Key_Period: case Qt::Key_Greater: return VK_OEM_PERIOD;
        case Qt::Key_Slash: case Qt::Key_Question: return VK_OEM_2;
        case Qt::Key_At: case Qt::Key_QuoteLeft: return VK_OEM_3;
        case Qt::Key_BracketLeft: case Qt::Key_BraceLeft: return VK_OEM_4;
        case Qt::Key_Backslash: case Qt::Key_Bar: case Qt::Key_yen: return VK_OEM_5;
        case Qt::Key_BracketRight: case Qt::Key_BraceRight: return VK_OEM_6;
        case Qt::Key_AsciiCircum: case Qt::Key_AsciiTilde: return VK_OEM_7;
        case Qt::Key_Underscore: return VK_OEM_102;
        case Qt::Key_Henkan: return VK_CONVERT;
        case Qt::Key_Muhenkan: return VK_NONCONVERT;
        // Shifted digits of the Japanese layout.
        case Qt::Key_Exclam: return '1';
        case Qt::Key_QuoteDbl: return '2';
        case Qt::Key_NumberSign: return '3';
        case Qt::Key_Dollar: return '4';
        case Qt::Key_Percent: return '5';
        case Qt::Key_Ampersand: return '6';
        case Qt::Key_Apostrophe: return '7';
        case Qt::Key_ParenLeft: return '8';
        case Qt::Key_ParenRight: return '9';
        default: return 0;
    }
}

namespace {

// The code a US layout's shifted digit symbol stands for while Shift is held.
int UsShiftedDigit(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Exclam: return '1';
        case Qt::Key_At: return '2';
        case Qt::Key_NumberSign: return '3';
        case Qt::Key_Dollar: return '4';
        case Qt::Key_Percent: return '5';
        case Qt::Key_AsciiCircum: return '6';
        case Qt::Key_Ampersand: return '7';
        case Qt::Key_Asterisk: return '8';
        case Qt::Key_ParenLeft: return '9';
        case Qt::Key_ParenRight: return '0';
        default: return 0;
    }
}

// The code of a key by its place on the keyboard (evdev code), for the keys
// whose code does not depend on what the layout types; 0 for the others.
int VirtualKeyAtPosition(unsigned evdev) {
    if (evdev >= 2 && evdev <= 10) return static_cast<int>('1' + (evdev - 2));
    switch (evdev) {
        case 11: return '0';
        case 12: return VK_OEM_MINUS;
        case 13: return VK_OEM_7;
        case 26: return VK_OEM_3;
        case 27: return VK_OEM_4;
        case 39: return VK_OEM_PLUS;
        case 40: return VK_OEM_1;
        case 43: return VK_OEM_6;
        case 51: return VK_OEM_COMMA;
        case 52: return VK_OEM_PERIOD;
        case 53: return VK_OEM_2;
        case 89: return VK_OEM_102;
        case 92: return VK_CONVERT;
        case 94: return VK_NONCONVERT;
        case 124: return VK_OEM_5;
        default: return 0;
    }
}

// The number pad by place: 7 8 9 - 4 5 6 + 1 2 3 0 . from evdev 71, then * and /.
int NumpadAtPosition(unsigned evdev) {
    constexpr int kRow[] = {VK_NUMPAD0 + 7, VK_NUMPAD0 + 8, VK_NUMPAD0 + 9, VK_SUBTRACT, VK_NUMPAD0 + 4,
                            VK_NUMPAD0 + 5, VK_NUMPAD0 + 6, VK_ADD,         VK_NUMPAD0 + 1, VK_NUMPAD0 + 2,
                            VK_NUMPAD0 + 3, VK_NUMPAD0,     VK_DECIMAL};
    if (evdev >= 71 && evdev <= 83) return kRow[evdev - 71];
    if (evdev == 55) return VK_MULTIPLY;
    if (evdev == 98) return VK_DIVIDE;
    return 0;
}

// The QWERTY letter at a place, for layouts that type no Latin letter there.
int LetterAtPosition(unsigned evdev) {
    constexpr const char* kRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    constexpr unsigned kFirst[] = {16, 30, 44};
    for (int r = 0; r < 3; ++r) {
        const std::string_view row = kRows[r];
        if (evdev >= kFirst[r] && evdev < kFirst[r] + row.size()) return row[evdev - kFirst[r]];
    }
    return 0;
}

}  // namespace

int VirtualKeyFromPress(int qtKey, bool keypad, bool shift, std::uint32_t scanCode) {
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return qtKey;
    if (scanCode > 8) {
        const unsigned evdev = scanCode - 8;
        // The pad by place only while it types digits (Num Lock on).
        if (keypad && VirtualKeyFromQtKey(qtKey, true) != 0) {
            if (const int vk = NumpadAtPosition(evdev)) return vk;
        }
        if (const int vk = VirtualKeyAtPosition(evdev)) return vk;
        const int vk = VirtualKeyFromQtKey(qtKey, keypad);
        if (vk != 0) return vk;
        return LetterAtPosition(evdev);
    }
    if (shift) {
        if (const int vk = UsShiftedDigit(qtKey)) return vk;
    }
    return VirtualKeyFromQtKey(qtKey, keypad);
}

}  // namespace win
