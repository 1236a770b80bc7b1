// Key state by virtual-key code, kept from the program's own key events.
//
// An application-wide event filter (installed when the Qt application starts)
// records presses and releases, mapped from Qt keys to virtual-key codes.
// Shift, Control and Alt also come from the system's modifier state, and the
// mouse buttons from Qt's button state. The same filter hands every key
// pressed or released while Alt is held, and Alt itself, to the application's
// message hook as WM_SYSKEYDOWN / WM_SYSKEYUP; a handled one goes no further.
#pragma once

#include <cstdint>

#include "platform/win/messages.h"

class QKeyEvent;

namespace win {

constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_XBUTTON1 = 0x05;
constexpr int VK_XBUTTON2 = 0x06;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;  // Alt
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_SNAPSHOT = 0x2C;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_LWIN = 0x5B;
constexpr int VK_APPS = 0x5D;
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
constexpr int VK_F1 = 0x70;
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;
constexpr int VK_LSHIFT = 0xA0;
constexpr int VK_RSHIFT = 0xA1;
constexpr int VK_LCONTROL = 0xA2;
constexpr int VK_RCONTROL = 0xA3;
constexpr int VK_LMENU = 0xA4;
constexpr int VK_RMENU = 0xA5;
constexpr int VK_OEM_1 = 0xBA;  // ;:
constexpr int VK_OEM_PLUS = 0xBB;
constexpr int VK_OEM_COMMA = 0xBC;
constexpr int VK_OEM_MINUS = 0xBD;
constexpr int VK_OEM_PERIOD = 0xBE;
constexpr int VK_OEM_2 = 0xBF;  // /?
constexpr int VK_OEM_3 = 0xC0;  // `~
constexpr int VK_OEM_4 = 0xDB;  // [{
constexpr int VK_OEM_5 = 0xDC;  // \|
constexpr int VK_OEM_6 = 0xDD;  // ]}
constexpr int VK_OEM_7 = 0xDE;  // '"
constexpr int VK_OEM_102 = 0xE2;
constexpr int VK_CONVERT = 0x1C;     // Henkan
constexpr int VK_NONCONVERT = 0x1D;  // Muhenkan
// Letters and digits are their upper-case ASCII codes ('A', '0').

// The state of a virtual key: bit 15 set while the key is down, bit 0 the
// toggle state of Caps Lock, Num Lock and Scroll Lock. 0 for codes outside 1..255.
// Any thread may ask; off the UI thread it reads the states the UI thread's
// key tracker recorded.
std::int16_t GetKeyState(int vk);

// The virtual-key code of a Qt key (Qt::Key value); keypad tells a key of the
// number pad. 0 when the key has none. Shifted symbols give their key's code
// on a US layout ('!' gives '1', '?' gives VK_OEM_2).
// Punctuation gives the code of the key that types it on the Japanese layout
// (';' VK_OEM_PLUS, ':' VK_OEM_1, '@' VK_OEM_3, '-' VK_OEM_MINUS), its
// shifted symbols the same key ('+' VK_OEM_PLUS, '"' '2').
int VirtualKeyFromQtKey(int qtKey, bool keypad);
// The code of a key press: letters from the Latin letter the layout types;
// then, with a scan code (X11: evdev code + 8), the digit row, the pad, the
// punctuation keys at their Japanese-layout places and Henkan/Muhenkan by
// place, and a letter by its QWERTY place where the layout types none;
// without one, VirtualKeyFromQtKey, a US shifted digit symbol with Shift
// giving its digit.
int VirtualKeyFromPress(int qtKey, bool keypad, bool shift, std::uint32_t scanCode);
// VirtualKeyFromPress of a Qt key event.
int VirtualKeyOf(const QKeyEvent& event);

// Installs the key-tracking filter on the running Qt application; does
// nothing when there is none or it is installed already. Runs by itself when
// the application starts.
void InstallKeyTracker();
// Puts the key-tracking filter in front of the application's other filters
// (installs it when missing): key states and the application's Alt key
// messages then come before any key router that is installed later.
void RaiseKeyTracker();

// The key data word of a key message: repeat count 1, the scan code's low
// byte, bit 29 while Alt is held, previous state (bit 30) and transition (bit 31).
LPARAM KeyMessageData(std::uint32_t scanCode, bool press, bool autoRepeat, bool altDown);

}  // namespace win
