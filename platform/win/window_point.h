// Points between a window's client area and the screen, and the window under
// a screen point, for the pen's window test. User-interface thread only;
// elsewhere every call fails. ClientToScreen is in system_metrics.h.
#pragma once

#include "platform/win/messages.h"
#include "platform/win/system_metrics.h"

namespace win {

// Turns a screen point into the window's client coordinates; false (point
// untouched) for an unknown window.
bool ScreenToClient(HWND wnd, POINT* point);
// The pointer's screen position; false (point untouched) without a pointer.
bool GetCursorPos(POINT* point);
// Moves the pointer to the screen point.
bool SetCursorPos(int x, int y);
// The window of this program under the screen point: the innermost widget
// with a handle there, or its nearest ancestor with one; 0 when the point is
// over no window of ours.
HWND WindowFromPoint(POINT point);

}  // namespace win
