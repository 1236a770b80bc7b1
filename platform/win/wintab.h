// The pen-tablet interface of "wintab32.dll", served from Qt's tablet events.
//
// The one device has a pressure axis 0..8191 and an altitude axis of tenths of
// a degree (negative for the eraser end). Its default system context maps the
// virtual screen (system extent) from an input extent 16 times as fine, so a
// context that outputs input counts keeps 1/16 pixel. An opened context gets,
// for every pen event, a packet whose coordinates are the pen's screen
// position mapped through that context's own system-to-output mapping, and,
// with CXO_MESSAGES, a WT_PACKET (and WT_PROXIMITY) message to its window
// through the application's message hook. The library loads only when Qt
// lists a stylus, or a test forces it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win/handles.h"
#include "platform/win/module.h"

namespace win {

using HCTX = std::uintptr_t;

constexpr std::uint32_t WT_DEFBASE = 0x7FF0;
constexpr std::uint32_t WT_PACKET = WT_DEFBASE + 0;
constexpr std::uint32_t WT_PROXIMITY = WT_DEFBASE + 5;

// WTInfoA categories and indices.
constexpr std::uint32_t WTI_DEFCONTEXT = 3;
constexpr std::uint32_t WTI_DEFSYSCTX = 4;
constexpr std::uint32_t WTI_DEVICES = 100;
constexpr std::uint32_t DVC_NPRESSURE = 15;
constexpr std::uint32_t DVC_ORIENTATION = 17;

// Context options.
constexpr std::uint32_t CXO_SYSTEM = 0x0001;
constexpr std::uint32_t CXO_PEN = 0x0002;
constexpr std::uint32_t CXO_MESSAGES = 0x0004;
constexpr std::uint32_t CXO_MARGIN = 0x8000;

// Packet fields.
constexpr std::uint32_t PK_CONTEXT = 0x0001;
constexpr std::uint32_t PK_STATUS = 0x0002;
constexpr std::uint32_t PK_TIME = 0x0004;
constexpr std::uint32_t PK_CHANGED = 0x0008;
constexpr std::uint32_t PK_SERIAL_NUMBER = 0x0010;
constexpr std::uint32_t PK_CURSOR = 0x0020;
constexpr std::uint32_t PK_BUTTONS = 0x0040;
constexpr std::uint32_t PK_X = 0x0080;
constexpr std::uint32_t PK_Y = 0x0100;
constexpr std::uint32_t PK_Z = 0x0200;
constexpr std::uint32_t PK_NORMAL_PRESSURE = 0x0400;
constexpr std::uint32_t PK_TANGENT_PRESSURE = 0x0800;
constexpr std::uint32_t PK_ORIENTATION = 0x1000;

// Packet status bits.
constexpr std::uint32_t TPS_PROXIMITY = 0x0001;
constexpr std::uint32_t TPS_INVERT = 0x0010;

// Button changes in a packet's button word when buttons are relative: the
// button number in the low word, the change in the high word.
constexpr std::uint16_t TBN_NONE = 0;
constexpr std::uint16_t TBN_UP = 1;
constexpr std::uint16_t TBN_DOWN = 2;

struct LOGCONTEXTA {
    char lcName[40];
    std::uint32_t lcOptions, lcStatus, lcLocks, lcMsgBase, lcDevice, lcPktRate;
    std::uint32_t lcPktData, lcPktMode, lcMoveMask, lcBtnDnMask, lcBtnUpMask;
    std::int32_t lcInOrgX, lcInOrgY, lcInOrgZ, lcInExtX, lcInExtY, lcInExtZ;
    std::int32_t lcOutOrgX, lcOutOrgY, lcOutOrgZ, lcOutExtX, lcOutExtY, lcOutExtZ;
    std::uint32_t lcSensX, lcSensY, lcSensZ;
    std::int32_t lcSysMode;
    std::int32_t lcSysOrgX, lcSysOrgY, lcSysExtX, lcSysExtY;
    std::uint32_t lcSysSensX, lcSysSensY;
};
static_assert(sizeof(LOGCONTEXTA) == 172);

struct AXIS {
    std::int32_t axMin, axMax;
    std::uint32_t axUnits, axResolution;
};
static_assert(sizeof(AXIS) == 16);

struct ORIENTATION {
    std::int32_t orAzimuth, orAltitude, orTwist;
};

// Every field (packet data 0x1FFF), laid out as with 8-byte context handles.
struct PACKET {
    HCTX pkContext;
    std::uint32_t pkStatus, pkTime, pkChanged, pkSerialNumber, pkCursor, pkButtons;
    std::int32_t pkX, pkY, pkZ;
    std::uint32_t pkNormalPressure, pkTangentPressure;
    ORIENTATION pkOrientation;
};
static_assert(sizeof(PACKET) == 64 && offsetof(PACKET, pkX) == 32 && offsetof(PACKET, pkNormalPressure) == 44 &&
              offsetof(PACKET, pkOrientation) == 52);

// The exports of "wintab32.dll", as GetProcAddress hands them out.
using WTINFOA = std::uint32_t (*)(std::uint32_t category, std::uint32_t index, void* out);
using WTOPENA = HCTX (*)(HWND wnd, LOGCONTEXTA* context, int enable);
using WTCLOSE = int (*)(HCTX context);
using WTPACKET = int (*)(HCTX context, std::uint32_t serial, void* packet);
using WTPACKETSGET = int (*)(HCTX context, int max, void* packets);

// Size of the answer; with out null only the size. WTInfoA(0, 0, null) is not
// 0 while the service is there.
std::uint32_t WTInfoA(std::uint32_t category, std::uint32_t index, void* out);
// Opens a context copied from *context for the window; 0 on failure.
HCTX WTOpenA(HWND wnd, LOGCONTEXTA* context, int enable);
int WTClose(HCTX context);
// Copies the packet of that serial number (when packet is not null) and
// removes it and every older one from the queue; 0 when it is not queued.
int WTPacket(HCTX context, std::uint32_t serial, void* packet);
// Copies (when packets is not null) and removes up to max of the oldest packets.
int WTPacketsGet(HCTX context, int max, void* packets);

// The definition behind "wintab32.dll".
ModuleDefinition WintabModule();

// For tests: let the library load without a stylus, and make the device
// report other axis maxima (packets keep their device values: pressure scaled
// to the pressure maximum, altitude in tenths of a degree).
void ForceTabletDevice(bool force);
void SetTabletAxes(int pressureMax, int altitudeMax);

}  // namespace win
