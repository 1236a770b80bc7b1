// Input injectors for test programs: each sends a real Qt event through the
// application, so the key tracker, event filters and the focused widget see
// exactly what a user's key press would give them. Linked into tests only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/handles.h"

namespace win::testing {

// Presses or releases the key of a virtual-key code ('A', '5', VK_SHIFT,
// VK_NUMPAD0 + 3 …). The event goes to the object that has the keyboard focus,
// or to the application when none has, and carries the modifier state that
// results (pressing VK_SHIFT sends Shift down with the Shift modifier). Left
// and right modifier codes press the modifier itself. False for a code no key
// of the keyboard mapping gives (mouse buttons, unused codes): nothing is sent.
bool KeyDown(int vk);
bool KeyUp(int vk);
// The same, sent to the given platform widget (a QWidget*) instead.
bool KeyDownTo(void* widget, int vk);
bool KeyUpTo(void* widget, int vk);

// A physical key as the window system reports it: the Qt key (Qt::Key) the
// layout gives it, its native scan code (X11: evdev code + 8; 0 when the
// platform gives none), the text it types, and whether it is a key of the
// number pad. Pressing one of these runs the whole mapping a user's key
// goes through, the place of the key included.
struct KeyPress {
    int qtKey = 0;
    std::uint32_t scanCode = 0;
    std::wstring text;
    bool keypad = false;
};
// Presses or releases it on the given platform widget (a QWidget*), or on
// the focus object when null, with the modifiers this harness holds. False
// when there is no key or nowhere to send it.
bool PhysicalKeyTo(void* widget, const KeyPress& key, bool press);

// Turns the mouse wheel over the window's client area by delta (WHEEL_DELTA,
// 120, is one notch away from the user). False when the window is unknown.
bool Wheel(HWND wnd, int delta);

// Moves the pen to (x, y) of the window's client area (fractions allowed):
// the first call brings it into proximity; a pressure above 0 (0..1) presses
// the tip or moves it pressed, 0 lifts it or moves it hovering. eraser turns
// the pen round. False when the window is unknown.
bool Pen(HWND wnd, double x, double y, double pressure, bool eraser);
// Lifts the pen, if pressed, and takes it out of proximity.
void PenLeave();

// A finger of the touch screen at (x, y) of the window's client area: id
// names the finger; kind 0 puts it down, 1 moves it, 2 lifts it. The
// window must accept touch. False when the window is unknown.
bool Touch(HWND wnd, int id, double x, double y, int kind);

}  // namespace win::testing
