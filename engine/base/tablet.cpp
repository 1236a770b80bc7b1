/*
 * Loads the Wintab library at run time and turns its packets into screen position, pressure and
 * tilt; CTabletPC separately resolves the pointer-input functions of user32. Initialize resolves
 * Wintab's five functions, reads the device's pressure and orientation ranges, copies the default
 * system context and calls Open. Open adapts that context to the mapping mode and opens it on the
 * window. OnMessage then reads proximity and packet messages using the scales Open chose. Reset
 * reopens with new settings, and Release undoes everything; Initialize and the destructor both
 * call it.
 */
#include "engine/base/tablet.h"

#include <algorithm>

#include "platform/win/system_metrics.h"

namespace neet {

namespace {

template <class F>
F Export(win::HMODULE module, const char* name) {
    // Null when the library lacks the name; the callers check for this.
    return reinterpret_cast<F>(win::GetProcAddress(module, name));
}

}  // namespace

CTablet::~CTablet() { Release(); }

// Can run any number of times, because each step checks or clears what it frees.
void CTablet::Release() {
    if (context != 0 && WTClose != nullptr) WTClose(context);
    context = 0;
    opened = false;
    inContext = false;
    if (library != 0) win::FreeLibrary(library);
    library = 0;
    WTClose = nullptr;
    WTInfoA = nullptr;
    WTOpenA = nullptr;
    WTPacket = nullptr;
    WTPacketsGet = nullptr;
}

bool CTablet::Initialize(win::HWND wnd, int32_t m, bool flag) {
    // Releasing first keeps a second Initialize from leaking the previous library or context.
    Release();
    library = win::LoadLibraryW(L"wintab32.dll");
    if (library == 0) return false;
    WTClose = Export<win::WTCLOSE>(library, "WTClose");
    WTInfoA = Export<win::WTINFOA>(library, "WTInfoA");
    WTOpenA = Export<win::WTOPENA>(library, "WTOpenA");
    WTPacket = Export<win::WTPACKET>(library, "WTPacket");
    WTPacketsGet = Export<win::WTPACKETSGET>(library, "WTPacketsGet");
    // A library without every function, or without the service, is no use:
    // give it back rather than call through a null pointer later.
    if (WTClose == nullptr || WTInfoA == nullptr || WTOpenA == nullptr || WTPacket == nullptr ||
        WTPacketsGet == nullptr || WTInfoA(0, 0, nullptr) == 0) {
        Release();
        return false;
    }

    win::AXIS axis{};
    // A device that reports no range keeps the maximum 1 (and never a 0 to divide by).
    if (WTInfoA(win::WTI_DEVICES, win::DVC_NPRESSURE, &axis) != 0 && axis.axMax > 0) pressureMax = axis.axMax;

    win::AXIS orientation[3]{};
    // The three axes come in the order azimuth, altitude, twist. An axis with maximum 0 counts as
    // absent and gets 0xFFFF as its divisor.
    if (WTInfoA(win::WTI_DEVICES, win::DVC_ORIENTATION, orientation) != 0) {
        int32_t* maxima[3] = {&azimuthMax, &altitudeMax, &twistMax};
        bool* present[3] = {&azimuthPresent, &altitudePresent, &twistPresent};
        altitude = 0;
        for (int i = 0; i < 3; ++i) {
            *present[i] = orientation[i].axMax != 0;
            *maxima[i] = *present[i] ? orientation[i].axMax : 0xFFFF;
        }
    }

    // Without a default system context nothing opens, and the library is given back just below.
    if (WTInfoA(win::WTI_DEFSYSCTX, 0, &defaultContext) != 0) Open(wnd, m, flag);
    if (!opened) Release();
    return opened;
}

bool CTablet::Open(win::HWND wnd, int32_t m, bool flag) {
    mode = m;
    addSystemOrigin = flag;
    workingContext = defaultContext;
    scaleX = 1.0;
    scaleY = 1.0;
    win::LOGCONTEXTA& lc = workingContext;
    lc.lcMsgBase = win::WT_DEFBASE;
    lc.lcPktData = 0x1FFF;              // every packet field
    lc.lcPktMode = win::PK_BUTTONS;     // buttons relative
    lc.lcMoveMask = 0x1FFF;
    // Up events are reported for exactly the buttons that report down events.
    lc.lcBtnUpMask = lc.lcBtnDnMask;
    lc.lcOptions |= win::CXO_SYSTEM | win::CXO_MESSAGES | win::CXO_MARGIN;

    // Other mode values open the default context with only the common changes above and unit
    // scales.
    if (mode == 1) {
        // The primary screen, one output count per pixel, y growing downwards.
        const int w = win::GetSystemMetrics(win::SM_CXSCREEN);
        const int h = win::GetSystemMetrics(win::SM_CYSCREEN);
        lc.lcOutOrgX = lc.lcOutOrgY = 0;
        lc.lcOutExtX = w;
        lc.lcOutExtY = -h;
        lc.lcSysOrgX = lc.lcSysOrgY = 0;
        lc.lcSysExtX = w;
        lc.lcSysExtY = h;
    } else if (mode == 0 && addSystemOrigin) {
        // Packets in tablet counts, scaled to pixels here: the device's full precision.
        lc.lcOutExtX = lc.lcInExtX;
        lc.lcOutExtY = -lc.lcInExtY;
        // For example, 1920 system pixels over 44800 tablet counts gives about 0.043 pixels per
        // count. An extent of 0 leaves the scale at 1.
        if (lc.lcInExtX != 0) scaleX = double(lc.lcSysExtX) / lc.lcInExtX;
        if (lc.lcInExtY != 0) scaleY = double(lc.lcSysExtY) / lc.lcInExtY;
    } else if (mode == 0) {
        // Maps the system extent onto the whole virtual screen; for example, a 3840-wide virtual
        // screen over a 1920 extent gives scale 2. The negated y output extent below flips y.
        if (lc.lcSysExtX != 0) scaleX = double(win::GetSystemMetrics(win::SM_CXVIRTUALSCREEN)) / lc.lcSysExtX;
        if (lc.lcSysExtY != 0) scaleY = double(win::GetSystemMetrics(win::SM_CYVIRTUALSCREEN)) / lc.lcSysExtY;
        lc.lcOutExtY = -lc.lcOutExtY;
    }

    context = WTOpenA != nullptr ? WTOpenA(wnd, &lc, 1) : 0;
    opened = context != 0;
    return opened;
}

void CTablet::Reset(win::HWND wnd, int32_t m, bool flag) {
    // Does nothing while closed. If Open fails here the library stays loaded, opened stays false,
    // and later calls return at once.
    if (!opened) return;
    WTClose(context);
    context = 0;
    opened = false;
    Open(wnd, m, flag);
    inContext = false;
}

void CTablet::ClearCue() {
    if (!opened) return;
    // Each call removes one queued packet without a buffer, until the queue is empty.
    while (WTPacketsGet(context, 1, nullptr) > 0) {
    }
}

bool CTablet::OnMessage(uint32_t message, win::WPARAM wParam, win::LPARAM lParam) {
    if (!opened) return false;
    bool result = false;
    if (message == win::WT_PROXIMITY) {
        // A non-zero low word of lParam means the pen entered the context; zero means it left.
        inContext = win::LOWORD(static_cast<std::uintptr_t>(lParam)) != 0;
        result = true;
    } else if (message == win::WT_PACKET) {
        win::PACKET p{};
        // A packet that cannot be fetched returns here, before the queue drain below.
        if (WTPacket(static_cast<win::HCTX>(lParam), static_cast<uint32_t>(wParam), &p) < 1) return false;
        rawX = static_cast<uint32_t>(p.pkX);
        rawY = static_cast<uint32_t>(p.pkY);
        // From the signed packet value: a screen left of or above the primary
        // one has negative coordinates.
        x = p.pkX * scaleX + (addSystemOrigin ? workingContext.lcSysOrgX : 0);
        y = p.pkY * scaleY + (addSystemOrigin ? workingContext.lcSysOrgY : 0);
        rawPressure = static_cast<int32_t>(p.pkNormalPressure);
        // Pressure marks the pen as in context even if the proximity message was missed.
        if (rawPressure > 0) inContext = true;
        // pressureMax is at least 1; for example, 512 of 1023 gives about 0.5.
        pressure = double(rawPressure) / pressureMax;
        if (altitudePresent) altitude = std::clamp(double(p.pkOrientation.orAltitude) / altitudeMax, -1.0, 1.0);
        result = true;
    }
    // The messages keep the packet queue drained while they flow.
    WTPacketsGet(context, 1, nullptr);
    return result;
}

bool CTablet::IsEnterMessage(uint32_t message, win::LPARAM lParam) {
    // Needs no open context, unlike OnMessage.
    return message == win::WT_PROXIMITY && win::LOWORD(static_cast<std::uintptr_t>(lParam)) != 0;
}

bool CTablet::IsLeaveMessage(uint32_t message, win::LPARAM lParam) {
    return message == win::WT_PROXIMITY && win::LOWORD(static_cast<std::uintptr_t>(lParam)) == 0;
}

CTabletPC::~CTabletPC() {
    if (library != 0) win::FreeLibrary(library);
}

bool CTabletPC::Init() {
    // A second Init after success keeps the functions already loaded.
    if (Enabled()) return true;
    win::OSVERSIONINFOW version;
    if (!win::GetVersionExW(&version)) return false;
    // Pointer input came with version 6.2.
    if (version.dwMajorVersion < 6 || (version.dwMajorVersion == 6 && version.dwMinorVersion < 2)) return false;
    library = win::LoadLibraryW(L"user32.dll");
    if (library == 0) return false;
    GetPointerType = Export<win::GETPOINTERTYPE>(library, "GetPointerType");
    GetPointerPenInfo = Export<win::GETPOINTERPENINFO>(library, "GetPointerPenInfo");
    GetPointerTouchInfo = Export<win::GETPOINTERTOUCHINFO>(library, "GetPointerTouchInfo");
    // If any function is missing, the library is freed and all three pointers are cleared, so
    // Enabled stays false.
    if (Enabled()) return true;
    win::FreeLibrary(library);
    library = 0;
    GetPointerType = nullptr;
    GetPointerPenInfo = nullptr;
    GetPointerTouchInfo = nullptr;
    return false;
}

bool CTabletPC::Enabled() const {
    return GetPointerType != nullptr && GetPointerPenInfo != nullptr && GetPointerTouchInfo != nullptr;
}

}  // namespace neet
