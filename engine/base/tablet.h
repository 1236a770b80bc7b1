// Pen input beyond the mouse: CTablet reads pen tablets through the Wintab
// interface of "wintab32.dll", CTabletPC finds the pointer functions of
// "user32.dll". Which of the two the program uses is a system setting.
//
// The application's message handler passes CTablet every message it takes;
// the document window then reads the pen's screen position (with fractions),
// pressure (0 to 1) and altitude (-1 to 1, negative at the eraser end) from
// its fields. User-interface thread only.
#pragma once

#include <cstdint>

#include "platform/win/messages.h"
#include "platform/win/module.h"
#include "platform/win/pointer.h"
#include "platform/win/wintab.h"

namespace neet {

class CTablet {
public:
    CTablet() = default;
    ~CTablet();
    CTablet(const CTablet&) = delete;
    CTablet& operator=(const CTablet&) = delete;

    // Loads the library, reads the device's ranges and opens a context for the
    // window. True when a context is open. A library without Wintab service,
    // or lacking one of its five functions, is released again.
    bool Initialize(win::HWND wnd, int32_t mode, bool addSystemOrigin);
    // Builds the working context from the default one and opens it. Mode 0
    // keeps the device's precision (1/16 pixel with the flag set); mode 1
    // maps the primary screen one to one.
    bool Open(win::HWND wnd, int32_t mode, bool addSystemOrigin);
    // Reopens an open context with another mode and flag; nothing when none is open.
    void Reset(win::HWND wnd, int32_t mode, bool addSystemOrigin);
    // Empties the context's packet queue.
    void ClearCue();
    // Reads a Wintab message: true for a proximity message and for a packet
    // that was read; false for any other message and while no context is open.
    bool OnMessage(uint32_t message, win::WPARAM wParam, win::LPARAM lParam);
    // WT_PROXIMITY of a pen entering (leaving) the context.
    static bool IsEnterMessage(uint32_t message, win::LPARAM lParam);
    static bool IsLeaveMessage(uint32_t message, win::LPARAM lParam);

    double scaleX = 1.0;
    double scaleY = 1.0;
    bool addSystemOrigin = true;
    int32_t mode = 0;
    bool opened = false;
    win::HMODULE library = 0;
    win::HCTX context = 0;
    int32_t pressureMax = 1;
    int32_t azimuthMax = 0, altitudeMax = 0, twistMax = 0;
    bool azimuthPresent = false, altitudePresent = false, twistPresent = false;
    bool inContext = false;
    double x = 0, y = 0;        // screen pixels
    uint32_t rawX = 0, rawY = 0;
    double pressure = 0;        // raw pressure / pressure maximum
    double altitude = 0;        // -1 .. 1
    int32_t rawPressure = 0;
    win::LOGCONTEXTA defaultContext{};
    win::LOGCONTEXTA workingContext{};
    win::WTCLOSE WTClose = nullptr;
    win::WTINFOA WTInfoA = nullptr;
    win::WTOPENA WTOpenA = nullptr;
    win::WTPACKET WTPacket = nullptr;
    win::WTPACKETSGET WTPacketsGet = nullptr;

private:
    void Release();
};

class CTabletPC {
public:
    CTabletPC() = default;
    ~CTabletPC();
    CTabletPC(const CTabletPC&) = delete;
    CTabletPC& operator=(const CTabletPC&) = delete;

    // From system version 6.2 on, loads "user32.dll" and finds the three
    // pointer functions. False, and the library released, when one is missing.
    bool Init();
    bool Enabled() const;

    win::HMODULE library = 0;
    win::GETPOINTERTYPE GetPointerType = nullptr;
    win::GETPOINTERPENINFO GetPointerPenInfo = nullptr;
    win::GETPOINTERTOUCHINFO GetPointerTouchInfo = nullptr;
};

// The pointer id of a pointer message: the low 16 bits of its wParam.
constexpr uint32_t GET_POINTERID_WPARAM(win::WPARAM wParam) { return static_cast<uint32_t>(wParam & 0xFFFF); }

}  // namespace neet
