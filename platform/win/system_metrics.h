// Screen sizes, client-to-screen points and the system version, as the
// program asks for them.
#pragma once

#include <cstdint>

#include "platform/win/messages.h"  // HWND, POINT

namespace win {

constexpr int SM_CXSCREEN = 0;          // primary screen width
constexpr int SM_CYSCREEN = 1;          // primary screen height
constexpr int SM_CYCAPTION = 4;         // caption bar of a window
constexpr int SM_CXBORDER = 5;          // a window's thin border line
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXFIXEDFRAME = 7;      // frame of a window that cannot be sized
constexpr int SM_CYFIXEDFRAME = 8;
constexpr int SM_CXDLGFRAME = SM_CXFIXEDFRAME;
constexpr int SM_CYDLGFRAME = SM_CYFIXEDFRAME;
constexpr int SM_CYMENU = 15;   // one-line menu bar
// The client area of a window filling the primary screen's free area: that
// area's width, and its height less a caption.
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;
constexpr int SM_CXFRAME = 32;  // sizing frame
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXSIZEFRAME = SM_CXFRAME;
constexpr int SM_CYSIZEFRAME = SM_CYFRAME;
constexpr int SM_CYSMCAPTION = 51;      // caption bar of a tool window
constexpr int SM_XVIRTUALSCREEN = 76;   // left of the box around all screens
constexpr int SM_YVIRTUALSCREEN = 77;   // top of that box
constexpr int SM_CXVIRTUALSCREEN = 78;  // its width
constexpr int SM_CYVIRTUALSCREEN = 79;  // its height

// The non-client model of top-level windows. The window manager draws the
// real frames and tells them only after a window shows, so forms place their
// client areas by these fixed sizes instead: saved placements come back
// exactly, and a window's rectangle minus these gives its client origin.
struct Metrics {
    static constexpr int kCaption = 23;
    static constexpr int kSizingFrame = 4;
    static constexpr int kDialogFrame = 3;
    static constexpr int kToolCaption = 17;
    static constexpr int kMenuBar = 20;
};

// The metric in pixels; 0 for an index this platform does not know, and for
// the screens when there is no display. The frame metrics are the model's.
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
