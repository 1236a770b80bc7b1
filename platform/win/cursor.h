// The application-wide mouse cursor, as far as the engine sets it: the normal
// arrow or the wait cursor shown during long operations.
#pragma once

#include <cstdint>

#include "platform/win/handles.h"

namespace win {

constexpr int IDC_ARROW = 32512;
constexpr int IDC_WAIT = 32514;

// The handle of a standard cursor; 0 for an id this platform does not know.
HCURSOR LoadCursorW(int id);
// Makes c the cursor over every window of the program and returns the cursor
// that was set before. 0 or the arrow gives the windows their own cursors back.
HCURSOR SetCursor(HCURSOR c);
HCURSOR GetCursor();

}  // namespace win
