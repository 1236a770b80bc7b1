// Input injectors for test programs: each sends a real Qt event through the
// application, so the key tracker, event filters and the focused widget see
// exactly what a user's key press would give them. Linked into tests only.
#pragma once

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
