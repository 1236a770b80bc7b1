// Screen sizes, client-to-screen points and the system version, as the
// program asks for them.
#pragma once

#include <cstdint>

#include "platform/win/messages.h"  // HWND, POINT

namespace win {

constexpr int SM_CXSCREEN = 0;          // primary screen width
constexpr int SM_CYSCREEN = 1;          // primary screen height
constexpr int SM_XVIRTUALSCREEN = 76;   // left of the box around all screens
constexpr int SM_YVIRTUALSCREEN = 77;   // top of that box
constexpr int SM_CXVIRTUALSCREEN = 78;  // its width
constexpr int SM_CYVIRTUALSCREEN = 79;  // its height

// The metric in pixels; 0 for an index this platform does not know, and for
// the screens when there is no display.
int GetSystemMetrics(int index);

// Turns a point of the window's client area into screen coordinates; false
// (point untouched) for an unknown window.
bool ClientToScreen(HWND wnd, POINT* point);

struct OSVERSIONINFOW {
    std::uint32_t dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    std::uint32_t dwMajorVersion = 0;
    std::uint32_t dwMinorVersion = 0;
    std::uint32_t dwBuildNumber = 0;
    std::uint32_t dwPlatformId = 0;
    wchar_t szCSDVersion[128] = {};
};

// The program is written for the current desktop interfaces: version 10.0
// (platform id 2) with every interface those bring.
bool GetVersionExW(OSVERSIONINFOW* info);

}  // namespace win
