// The application-wide mouse cursor, as far as the engine sets it: the normal
// arrow or the wait cursor shown during long operations.
#pragma once

#include <cstdint>

#include "platform/win/handles.h"

namespace win {

constexpr int IDC_ARROW = 32512;
constexpr int IDC_IBEAM = 32513;
constexpr int IDC_WAIT = 32514;
constexpr int IDC_NO = 32648;

// A two-tone cursor of width x height pixels (multiples of 8) from its two
// 1-bit planes, rows top first, most significant bit leftmost: AND 0 with
// XOR 0 is black, AND 0 with XOR 1 white, AND 1 with XOR 0 transparent, AND 1
// with XOR 1 inverts the screen. 0 when the sizes are not positive.
HCURSOR CreateCursor(HINSTANCE instance, int hotX, int hotY, int width, int height, const void* andPlane,
                     const void* xorPlane);
bool DestroyCursor(HCURSOR cursor);
// A created cursor's hot spot and size; false for any other handle.
bool GetCursorInfo(HCURSOR cursor, int* hotX, int* hotY, int* width, int* height);

// The handle of a standard cursor; 0 for an id this platform does not know.
HCURSOR LoadCursorW(int id);
// Makes c the cursor over every window of the program and returns the cursor
// that was set before. 0 or the arrow gives the windows their own cursors back.
// From another thread the change reaches the windows through the UI thread's
// event loop; GetCursor answers at once.
HCURSOR SetCursor(HCURSOR c);
HCURSOR GetCursor();

}  // namespace win
