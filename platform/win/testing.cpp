/*
 * Injects keyboard, wheel, tablet and touch input into a Qt application with sendEvent, so
 * delivery is synchronous. A virtual-key code is turned into a Qt key by searching the keyboard
 * mapping backwards, then Send builds the event with modifiers from this harness's own held flags
 * and with derived text. Pen and PenLeave share one static PenState, so proximity, press and
 * release are sent only on changes; proximity events go to the application, the rest to the
 * widget. Stylus and touch devices are created once and kept for the process's life.
 */
#include "platform/win/testing.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QPointingDevice>
#include <QString>
#include <QTabletEvent>
#include <QTouchEvent>
#include <QWheelEvent>
#include <QWidget>

#include "platform/win/dib.h"  // WindowWidget
#include "platform/win/keyboard.h"

namespace win::testing {

namespace {

// key 0 stands for no key; Send then sends nothing.
struct QtKey {
    int key = 0;
    bool keypad = false;
};

// The Qt key that the keyboard mapping turns into vk, found through the
// mapping itself so the two can never disagree.
QtKey QtKeyOf(int vk) {
    // Left and right codes fold to the generic one, since Qt has a single Shift, Control and Alt
    // key.
    switch (vk) {
        case VK_LSHIFT: case VK_RSHIFT: vk = VK_SHIFT; break;
        case VK_LCONTROL: case VK_RCONTROL: vk = VK_CONTROL; break;
        case VK_LMENU: case VK_RMENU: vk = VK_MENU; break;
        default: break;
    }
    if (vk <= 0 || vk > 255) return {};
    // Letters and digits are their own keys (a shifted symbol maps to a digit too).
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return {vk, false};
    // The keypad flag goes into the mapping, so number-pad codes are looked up as keypad keys.
    const bool keypad = vk >= VK_NUMPAD0 && vk <= VK_DIVIDE;
    // Special keys are searched from Key_Escape over 256 codes, then Latin-1 from Key_Space to
    // Key_ydiaeresis; the first key whose mapping gives vk wins, and no match leaves key 0.
    for (int k = Qt::Key_Escape; k <= Qt::Key_Escape + 0xFF; ++k)
        if (VirtualKeyFromQtKey(k, keypad) == vk) return {k, keypad};
    for (int k = Qt::Key_Space; k <= Qt::Key_ydiaeresis; ++k)
        if (VirtualKeyFromQtKey(k, keypad) == vk) return {k, keypad};
    return {};
}

// The modifier keys this harness holds down. Qt's own modifier state is not
// asked: it follows presses only, so it still shows a modifier released
// since the last press.
bool& HeldFlag(Qt::KeyboardModifier modifier) {
    // Static, so held modifiers carry over between tests until released.
    static bool shift = false, control = false, alt = false;
    return modifier == Qt::ShiftModifier ? shift : modifier == Qt::ControlModifier ? control : alt;
}

Qt::KeyboardModifier ModifierOf(int key) {
    switch (key) {
        case Qt::Key_Shift: return Qt::ShiftModifier;
        case Qt::Key_Control: return Qt::ControlModifier;
        case Qt::Key_Alt: return Qt::AltModifier;
        default: return Qt::NoModifier;
    }
}

// Sends the key to target, or (null) to the focus object, else the
// application. text null: the text a US layout types for the key.
bool Send(const QtKey& k, std::uint32_t scanCode, const QString* typed, bool press, QObject* target) {
    QCoreApplication* app = QCoreApplication::instance();
    if (k.key == 0 || app == nullptr) return false;

    Qt::KeyboardModifiers mods;
    for (const Qt::KeyboardModifier m : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier})
        mods.setFlag(m, HeldFlag(m));
    // A modifier key's own event carries the state from before it, as the
    // window system gives it; Qt's modifiers() turns that into the state after.
    const Qt::KeyboardModifier own = ModifierOf(k.key);
    // Flags change only after mods was built: KeyDown(VK_SHIFT) sends no Shift modifier and then
    // holds it; KeyUp(VK_SHIFT) sends Shift and then clears it.
    if (own != Qt::NoModifier) HeldFlag(own) = press;
    mods.setFlag(Qt::KeypadModifier, k.keypad);

    QString text;
    if (typed != nullptr) {
        text = *typed;
    } else if (k.key >= Qt::Key_Space && k.key <= Qt::Key_AsciiTilde && !mods.testFlag(Qt::ControlModifier)) {
        // Only printable ASCII without Control gets text: 'A' types "a", or "A" with Shift held; a
        // Control chord carries empty text.
        QChar c(k.key);
        text = mods.testFlag(Qt::ShiftModifier) ? QString(c) : QString(c.toLower());
    }
    QKeyEvent e(press ? QEvent::KeyPress : QEvent::KeyRelease, k.key, mods, scanCode, 0, 0, text);
    // Only a GUI application has a focus object; without one, or with nothing focused, the
    // application gets the event.
    if (target == nullptr && qobject_cast<QGuiApplication*>(app) != nullptr) target = QGuiApplication::focusObject();
    QCoreApplication::sendEvent(target != nullptr ? target : app, &e);
    return true;
}

// Virtual keys carry no scan code and let Send derive the text.
bool Send(int vk, bool press, QObject* target) { return Send(QtKeyOf(vk), 0, nullptr, press, target); }

const QPointingDevice* TestStylus(bool eraser) {
    auto make = [](const char* name, QPointingDevice::PointerType type, qint64 id) {
        return new QPointingDevice(QString::fromLatin1(name), id, QInputDevice::DeviceType::Stylus, type,
                                   QInputDevice::Capability::Position | QInputDevice::Capability::Pressure |
                                       QInputDevice::Capability::XTilt | QInputDevice::Capability::YTilt,
                                   1, 3, QString(), QPointingDeviceUniqueId::fromNumericId(id));
    };
    // Not registered with Qt: a test decides whether the desktop lists a stylus.
    static const QPointingDevice* pen = make("test stylus", QPointingDevice::PointerType::Pen, 0x5E1);
    static const QPointingDevice* rubber = make("test stylus eraser", QPointingDevice::PointerType::Eraser, 0x5E2);
    return eraser ? rubber : pen;
}

// What the harness has told Qt about the pen; widget is a QPointer, so it reads null once the
// widget is destroyed.
struct PenState {
    bool inProximity = false;
    bool down = false;
    bool eraser = false;
    QPointer<QWidget> widget;
    QPointF local, global;
};

PenState& State() {
    static PenState s;
    return s;
}

void SendTablet(QObject* receiver, QEvent::Type type, const PenState& s, double pressure) {
    // Press and moves while down report the left button held; release and hovering moves report
    // none.
    const bool pressed = type == QEvent::TabletPress || (type == QEvent::TabletMove && s.down);
    const Qt::MouseButton button = type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton;
    QTabletEvent e(type, TestStylus(s.eraser), s.local, s.global, pressure, 0, 0, 0, 0, 0, Qt::NoModifier, button,
                   pressed ? Qt::LeftButton : Qt::NoButton);
    QApplication::sendEvent(receiver, &e);
}

}  // namespace

bool KeyDown(int vk) { return Send(vk, true, nullptr); }

bool KeyUp(int vk) { return Send(vk, false, nullptr); }

bool KeyDownTo(void* widget, int vk) { return widget != nullptr && Send(vk, true, static_cast<QWidget*>(widget)); }

bool KeyUpTo(void* widget, int vk) { return widget != nullptr && Send(vk, false, static_cast<QWidget*>(widget)); }

bool PhysicalKeyTo(void* widget, const KeyPress& key, bool press) {
    const QString text = QString::fromStdWString(key.text);
    return Send(QtKey{key.qtKey, key.keypad}, key.scanCode, &text, press, static_cast<QWidget*>(widget));
}

bool Wheel(HWND wnd, int delta) {
    auto* widget = static_cast<QWidget*>(WindowWidget(wnd));
    if (widget == nullptr) return false;
    // The wheel turns at the widget's centre, e.g. (100, 50) for 200 by 100, with delta as
    // vertical angle delta and no pixel delta.
    const QPointF local(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent e(local, widget->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton,
                  QGuiApplication::keyboardModifiers(), Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &e);
    return true;
}

bool Pen(HWND wnd, double x, double y, double pressure, bool eraser) {
    auto* widget = static_cast<QWidget*>(WindowWidget(wnd));
    if (widget == nullptr || QCoreApplication::instance() == nullptr) return false;
    PenState& s = State();
    // Switching between pen and eraser in proximity first lifts and leaves with the old device, so
    // the new one enters afresh.
    if (s.inProximity && s.eraser != eraser) PenLeave();
    s.eraser = eraser;
    s.widget = widget;
    s.local = QPointF(x, y);
    s.global = widget->mapToGlobal(s.local);
    if (!s.inProximity) {
        s.inProximity = true;
        SendTablet(QCoreApplication::instance(), QEvent::TabletEnterProximity, s, 0);
    }
    QEvent::Type type = QEvent::TabletMove;
    // Pressure decides the event by change: 0.5, 0.7, 0 give press, move, release; 0, 0 give two
    // hovering moves.
    if (pressure > 0 && !s.down) type = QEvent::TabletPress;
    if (pressure <= 0 && s.down) type = QEvent::TabletRelease;
    s.down = pressure > 0;
    SendTablet(widget, type, s, pressure);
    return true;
}

void PenLeave() {
    PenState& s = State();
    if (!s.inProximity) return;
    // The release goes only to a widget that still exists; the flags are cleared either way.
    if (s.down && !s.widget.isNull()) {
        s.down = false;
        SendTablet(s.widget, QEvent::TabletRelease, s, 0);
    }
    s.down = false;
    s.inProximity = false;
    SendTablet(QCoreApplication::instance(), QEvent::TabletLeaveProximity, s, 0);
}

bool Touch(HWND wnd, int id, double x, double y, int kind) {
    auto* widget = static_cast<QWidget*>(WindowWidget(wnd));
    if (widget == nullptr || QCoreApplication::instance() == nullptr) return false;
    static const QPointingDevice* screen = new QPointingDevice(
        QStringLiteral("touch screen"), 7001, QInputDevice::DeviceType::TouchScreen,
        QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position, 10, 0);
    // Any kind other than 0 or 2 counts as a move; each event carries just this one finger.
    const QEventPoint::State state = kind == 0   ? QEventPoint::State::Pressed
                                     : kind == 2 ? QEventPoint::State::Released
                                                 : QEventPoint::State::Updated;
    const QPointF local(x, y);
    const QEventPoint point(id, state, local, widget->mapToGlobal(local));
    const QEvent::Type type = kind == 0 ? QEvent::TouchBegin : kind == 2 ? QEvent::TouchEnd : QEvent::TouchUpdate;
    QTouchEvent e(type, screen, Qt::NoModifier, {point});
    QCoreApplication::sendEvent(widget, &e);
    return true;
}

}  // namespace win::testing
