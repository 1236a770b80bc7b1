// The monitors of the desktop, as the screens Qt knows.
#pragma once

#include <cstdint>

#include "platform/win/dib.h"
#include "platform/win/messages.h"  // RECT

namespace win {

// Called once per monitor with its rectangle in virtual-screen coordinates;
// returning false ends the enumeration.
using MONITORENUMPROC = bool (*)(HMONITOR monitor, HDC dc, RECT* rect, std::intptr_t data);

// Calls proc for each screen; dc and clip must be 0 and null (the program never
// asks otherwise), and the callback's dc is 0. False without an application
// object or when the callback stopped early.
bool EnumDisplayMonitors(HDC dc, const RECT* clip, MONITORENUMPROC proc, std::intptr_t data);

}  // namespace win
