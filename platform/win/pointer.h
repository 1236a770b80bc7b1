// The pointer-input functions of "user32.dll", served from Qt's tablet events.
//
// Each pen event becomes WM_POINTERDOWN, WM_POINTERUPDATE (hover moves too,
// with pressure 0) or WM_POINTERUP, and leaving proximity WM_POINTERLEAVE,
// sent to the window under the pen through the application's message hook.
// The pointer id is in the low word of wParam, the pointer flags in the high
// word, and the rounded screen position in lParam. While such a message is
// handled, GetPointerType and GetPointerPenInfo describe the pen's latest
// frame. A touch point on a window that accepts touch (AcceptTouch) gives
// WM_POINTERDOWN, WM_POINTERUPDATE, and WM_POINTERUP then WM_POINTERLEAVE on
// its release, with its own pointer id; GetPointerType and
// GetPointerTouchInfo describe it until the next touch event.
#pragma once

#include <cstdint>

#include "platform/win/messages.h"
#include "platform/win/module.h"

namespace win {

// Pointer types.
constexpr std::uint32_t PT_POINTER = 1;
constexpr std::uint32_t PT_TOUCH = 2;
constexpr std::uint32_t PT_PEN = 3;
constexpr std::uint32_t PT_MOUSE = 4;

// Pointer flags, in a frame and (the low 16 bits) in a message's high word.
constexpr std::uint32_t POINTER_FLAG_NEW = 0x00001;
constexpr std::uint32_t POINTER_FLAG_INRANGE = 0x00002;
constexpr std::uint32_t POINTER_FLAG_INCONTACT = 0x00004;
constexpr std::uint32_t POINTER_FLAG_FIRSTBUTTON = 0x00010;
constexpr std::uint32_t POINTER_FLAG_PRIMARY = 0x02000;
constexpr std::uint32_t POINTER_FLAG_DOWN = 0x10000;
constexpr std::uint32_t POINTER_FLAG_UPDATE = 0x20000;
constexpr std::uint32_t POINTER_FLAG_UP = 0x40000;

// Pen flags and the fields a pen frame carries.
constexpr std::uint32_t PEN_FLAG_BARREL = 0x1;
constexpr std::uint32_t PEN_FLAG_INVERTED = 0x2;
constexpr std::uint32_t PEN_FLAG_ERASER = 0x4;
constexpr std::uint32_t PEN_MASK_PRESSURE = 0x1;
constexpr std::uint32_t PEN_MASK_ROTATION = 0x2;
constexpr std::uint32_t PEN_MASK_TILT_X = 0x4;
constexpr std::uint32_t PEN_MASK_TILT_Y = 0x8;

// The pen's pointer id; touch contacts take kTouchPointerIdBase + their
// own number (within the low 16 bits).
constexpr std::uint32_t kPenPointerId = 1;
constexpr std::uint32_t kTouchPointerIdBase = 16;
// Pen pressure in a frame: 0..1024.
constexpr std::uint32_t kPointerPressureMax = 1024;

struct POINTER_INFO {
    std::uint32_t pointerType = 0;
    std::uint32_t pointerId = 0;
    std::uint32_t frameId = 0;
    std::uint32_t pointerFlags = 0;
    std::uintptr_t sourceDevice = 0;
    HWND hwndTarget = 0;
    POINT ptPixelLocation;
    POINT ptHimetricLocation;
    POINT ptPixelLocationRaw;
    POINT ptHimetricLocationRaw;
    std::uint32_t dwTime = 0;
    std::uint32_t historyCount = 0;
    std::int32_t InputData = 0;
    std::uint32_t dwKeyStates = 0;
    std::uint64_t PerformanceCount = 0;
    std::uint32_t ButtonChangeType = 0;
};

struct POINTER_PEN_INFO {
    POINTER_INFO pointerInfo;
    std::uint32_t penFlags = 0;
    std::uint32_t penMask = 0;
    std::uint32_t pressure = 0;  // 0..1024
    std::uint32_t rotation = 0;  // degrees
    std::int32_t tiltX = 0;      // degrees, -90..90
    std::int32_t tiltY = 0;
};

struct POINTER_TOUCH_INFO {
    POINTER_INFO pointerInfo;
    std::uint32_t touchFlags = 0;
    std::uint32_t touchMask = 0;
    RECT rcContact;
    RECT rcContactRaw;
    std::uint32_t orientation = 0;
    std::uint32_t pressure = 0;
};

// The exports of "user32.dll" that GetProcAddress hands out.
using GETPOINTERTYPE = int (*)(std::uint32_t pointerId, std::uint32_t* type);
using GETPOINTERPENINFO = int (*)(std::uint32_t pointerId, POINTER_PEN_INFO* info);
using GETPOINTERTOUCHINFO = int (*)(std::uint32_t pointerId, POINTER_TOUCH_INFO* info);

// Non-zero and the answer filled when the pointer has a frame; 0 otherwise.
int GetPointerType(std::uint32_t pointerId, std::uint32_t* type);
int GetPointerPenInfo(std::uint32_t pointerId, POINTER_PEN_INFO* info);
int GetPointerTouchInfo(std::uint32_t pointerId, POINTER_TOUCH_INFO* info);

// Lets the window take touch input: its touch points become pointer
// messages and no mouse input is made from them. False for an unknown window.
bool AcceptTouch(HWND wnd);

// The pen service's per-window settings (press-and-hold, tap feedback,
// flicks) are set through an atom-named window property. The desktop has no
// such gestures, so these keep nothing: the atom is a fixed non-zero value,
// SetPropW answers true for a known window, GlobalDeleteAtom answers 0
// (done).
using ATOM = std::uint16_t;
ATOM GlobalAddAtomW(const wchar_t* name);
ATOM GlobalDeleteAtom(ATOM atom);
bool SetPropW(HWND wnd, const wchar_t* name, std::uintptr_t data);

// The definition behind "user32.dll".
ModuleDefinition PointerModule();

}  // namespace win
