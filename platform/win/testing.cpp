#include "platform/win/testing.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QObject>
#include <QString>

#include "platform/win/keyboard.h"

namespace win::testing {

namespace {

struct QtKey {
    int key = 0;
    bool keypad = false;
};

// The Qt key that the keyboard mapping turns into vk, found through the
// mapping itself so the two can never disagree.
QtKey QtKeyOf(int vk) {
    switch (vk) {
        case VK_LSHIFT: case VK_RSHIFT: vk = VK_SHIFT; break;
        case VK_LCONTROL: case VK_RCONTROL: vk = VK_CONTROL; break;
        case VK_LMENU: case VK_RMENU: vk = VK_MENU; break;
        default: break;
    }
    if (vk <= 0 || vk > 255) return {};
    // Letters and digits are their own keys (a shifted symbol maps to a digit too).
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return {vk, false};
    const bool keypad = vk >= VK_NUMPAD0 && vk <= VK_DIVIDE;
    for (int k = Qt::Key_Escape; k <= Qt::Key_Escape + 0xFF; ++k)
        if (VirtualKeyFromQtKey(k, keypad) == vk) return {k, keypad};
    for (int k = Qt::Key_Space; k <= Qt::Key_ydiaeresis; ++k)
        if (VirtualKeyFromQtKey(k, keypad) == vk) return {k, keypad};
    return {};
}

Qt::KeyboardModifier ModifierOf(int key) {
    switch (key) {
        case Qt::Key_Shift: return Qt::ShiftModifier;
        case Qt::Key_Control: return Qt::ControlModifier;
        case Qt::Key_Alt: return Qt::AltModifier;
        default: return Qt::NoModifier;
    }
}

bool Held(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

bool Send(int vk, bool press) {
    const QtKey k = QtKeyOf(vk);
    QCoreApplication* app = QCoreApplication::instance();
    if (k.key == 0 || app == nullptr) return false;

    Qt::KeyboardModifiers mods;
    mods.setFlag(Qt::ShiftModifier, Held(VK_SHIFT));
    mods.setFlag(Qt::ControlModifier, Held(VK_CONTROL));
    mods.setFlag(Qt::AltModifier, Held(VK_MENU));
    if (const Qt::KeyboardModifier own = ModifierOf(k.key); own != Qt::NoModifier) mods.setFlag(own, press);
    mods.setFlag(Qt::KeypadModifier, k.keypad);

    QString text;
    if (k.key >= Qt::Key_Space && k.key <= Qt::Key_AsciiTilde && !mods.testFlag(Qt::ControlModifier)) {
        QChar c(k.key);
        text = mods.testFlag(Qt::ShiftModifier) ? QString(c) : QString(c.toLower());
    }
    QKeyEvent e(press ? QEvent::KeyPress : QEvent::KeyRelease, k.key, mods, text);
    QObject* target = nullptr;
    if (qobject_cast<QGuiApplication*>(app) != nullptr) target = QGuiApplication::focusObject();
    QCoreApplication::sendEvent(target != nullptr ? target : app, &e);
    return true;
}

}  // namespace

bool KeyDown(int vk) { return Send(vk, true); }

bool KeyUp(int vk) { return Send(vk, false); }

}  // namespace win::testing
