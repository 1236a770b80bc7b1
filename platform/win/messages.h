// Window messages: the numbers, parameter words and records that the
// program's message handlers take, and the hook through which the
// application sees the input messages before any window does.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/win/handles.h"

class QEvent;

namespace win {

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

struct POINT {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// Right and bottom are exclusive.
struct RECT {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

constexpr std::uint32_t WM_PAINT = 0x000F;
constexpr std::uint32_t WM_COPYDATA = 0x004A;
constexpr std::uint32_t WM_KEYDOWN = 0x0100;
constexpr std::uint32_t WM_KEYUP = 0x0101;
// A key pressed or released while Alt is held, and Alt itself.
constexpr std::uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr std::uint32_t WM_SYSKEYUP = 0x0105;
constexpr std::uint32_t WM_SYSCOMMAND = 0x0112;
constexpr std::uint32_t WM_DROPFILES = 0x0233;  // wParam: the HDROP
constexpr std::uint32_t WM_MOUSEWHEEL = 0x020A;
// Mouse messages: wParam the MK_ keys held, lParam the client point.
constexpr std::uint32_t WM_MOUSEMOVE = 0x0200;
constexpr std::uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr std::uint32_t WM_LBUTTONUP = 0x0202;
constexpr std::uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr std::uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr std::uint32_t WM_RBUTTONUP = 0x0205;
constexpr std::uint32_t WM_RBUTTONDBLCLK = 0x0206;
constexpr std::uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr std::uint32_t WM_MBUTTONUP = 0x0208;
constexpr std::uint32_t WM_MBUTTONDBLCLK = 0x0209;
constexpr std::uint32_t WM_POINTERUPDATE = 0x0245;
constexpr std::uint32_t WM_POINTERDOWN = 0x0246;
constexpr std::uint32_t WM_POINTERUP = 0x0247;
constexpr std::uint32_t WM_POINTERLEAVE = 0x024A;

// WM_SYSCOMMAND's command, in wParam (the low four bits are the system's own).
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_RESTORE = 0xF120;

// The record WM_COPYDATA's lParam points at: cbData bytes at lpData, tagged
// by dwData. The receiver reads it during the message only.
struct COPYDATASTRUCT {
    std::uintptr_t dwData = 0;
    std::uint32_t cbData = 0;
    const void* lpData = nullptr;
};

// One wheel notch.
constexpr int WHEEL_DELTA = 120;
// The keys and buttons held with a wheel message, in the low word of wParam.
constexpr std::uint16_t MK_LBUTTON = 0x01;
constexpr std::uint16_t MK_RBUTTON = 0x02;
constexpr std::uint16_t MK_SHIFT = 0x04;
constexpr std::uint16_t MK_CONTROL = 0x08;
constexpr std::uint16_t MK_MBUTTON = 0x10;

// Packing and unpacking the parameter words.
constexpr std::uint16_t LOWORD(std::uintptr_t v) { return static_cast<std::uint16_t>(v & 0xFFFF); }
constexpr std::uint16_t HIWORD(std::uintptr_t v) { return static_cast<std::uint16_t>((v >> 16) & 0xFFFF); }
constexpr std::uintptr_t MAKELONG(std::uint16_t lo, std::uint16_t hi) { return std::uintptr_t(lo) | (std::uintptr_t(hi) << 16); }
// A screen point in an LPARAM: x and y as signed 16-bit words.
constexpr int GET_X_LPARAM(LPARAM l) { return static_cast<std::int16_t>(LOWORD(std::uintptr_t(l))); }
constexpr int GET_Y_LPARAM(LPARAM l) { return static_cast<std::int16_t>(HIWORD(std::uintptr_t(l))); }
constexpr int GET_WHEEL_DELTA_WPARAM(WPARAM w) { return static_cast<std::int16_t>(HIWORD(w)); }

// A message as the application takes it from its queue.
struct MSG {
    HWND hwnd = 0;
    std::uint32_t message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::uint32_t time = 0;  // milliseconds of the tick
    POINT pt;                // the cursor's screen position
};

// A message as a window's procedure takes it. Event is the platform's input
// event behind it, for the control that acts on it first; null for messages
// that come from no event.
struct TMessage {
    std::uint32_t Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
    QEvent* Event = nullptr;
};

// Sends a message to a window's procedure and returns its result once the
// procedure has returned. The window may be one of this process (its
// procedure runs at once, on the user-interface thread) or the running
// instance's main window that FindWindowW found: that one takes WM_COPYDATA
// (of at most 64 KiB) and WM_SYSCOMMAND, and answers every other message 0
// without seeing it. 0 for an unknown window.
LRESULT SendMessageW(HWND wnd, std::uint32_t msg, WPARAM wParam, LPARAM lParam);

// The application's look at every input message before it goes anywhere:
// returning true (handled) stops it. Set by the application object.
using MessageHook = std::function<bool(MSG&)>;
void SetApplicationMessageHook(MessageHook hook);
// Passes a message through the hook; true when the hook handled it, false
// when it did not or no hook is set.
bool SendApplicationMessage(MSG& msg);

}  // namespace win
