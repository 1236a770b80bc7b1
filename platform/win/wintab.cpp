/*
 * Emulates the Wintab pen-tablet library inside the process, driven by pen samples rather than by
 * a driver. One process-wide State behind a single mutex holds every opened context, the shared
 * serial counter and the tip state. WintabPenEvent turns each sample into a PACKET queued on every
 * enabled context, plus a window message for contexts that asked for messages. Callers open a
 * context with WTOpenA, which also installs pen input, then drain packets by serial with WTPacket
 * or in bulk with WTPacketsGet, and finally close it with WTClose. WintabModule bundles the five
 * exports with the Available check that decides whether the library may load.
 */
#include "platform/win/wintab.h"

#include <QCoreApplication>
#include <QInputDevice>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "platform/win/pen_input.h"
#include "platform/win/system_metrics.h"

namespace win {

namespace {

// The default context's input extent is the virtual-screen extent times this; a 1920-pixel-wide
// virtual screen gives an input extent of 30720.
constexpr std::int32_t kInputScale = 16;  // input counts per screen pixel
// All thirteen PK_ field bits, 0x0001 through 0x1000, together; it serves as the requested packet
// data, the move mask and every packet's changed mask.
constexpr std::uint32_t kAllFields = 0x1FFF;
// Per-context cap: after a push leaves more than this many packets queued, the oldest one is
// dropped, so a context that is never read holds at most 128.
constexpr std::size_t kQueueSize = 128;
// Written to pkCursor; eraser samples also set TPS_INVERT in pkStatus.
constexpr std::uint32_t kCursorPen = 1;
constexpr std::uint32_t kCursorEraser = 2;
// Starting maxima that WTInfoA reports and that pressure is scaled to, until SetTabletAxes
// replaces them.
constexpr std::int32_t kDefaultPressureMax = 8191;
constexpr std::int32_t kDefaultAltitudeMax = 900;
// Fixed upper bound of the azimuth axis; SetTabletAxes does not change it.
constexpr std::int32_t kAzimuthMax = 3599;
// Written to every sensitivity field of the default context.
constexpr std::uint32_t kFix32One = 0x10000;

// One opened context: the window its messages go to, a copy of the caller's LOGCONTEXTA, and a
// packet queue with the oldest packet at the front. The copied options, message base, packet mode
// and system-to-output mapping steer WintabPenEvent.
struct Context {
    HWND wnd = 0;
    LOGCONTEXTA lc{};
    bool enabled = true;
    std::deque<PACKET> queue;
};

// All tablet state, read and written only under mutex. Serial counts packet samples and is shared
// by every context, and tipDown carries the tip state from one sample to the next so that button
// changes can be derived.
struct State {
    std::mutex mutex;
    bool forced = false;
    std::int32_t pressureMax = kDefaultPressureMax;
    std::int32_t altitudeMax = kDefaultAltitudeMax;
    // Handles start at 1 and only grow, so 0 stays free to mean failure and a closed handle is
    // never handed out again.
    HCTX next = 1;
    std::uint32_t serial = 0;
    bool tipDown = false;
    std::unordered_map<HCTX, Context> contexts;
};

// The function-local static is initialised once and never deleted.
State& Tablet() {
    static State* state = new State;  // outlives the widgets that may still send events
    return *state;
}

bool StylusListed() {
    for (const QInputDevice* d : QInputDevice::devices())
        if (d->type() == QInputDevice::DeviceType::Stylus) return true;
    return false;
}

// The forced flag is read under the lock, but the lock is released before Qt's device list is
// queried. Without a forced flag, loading needs both a QCoreApplication instance and a listed
// stylus.
bool Available() {
    {
        std::lock_guard lock(Tablet().mutex);
        if (Tablet().forced) return true;
    }
    return QCoreApplication::instance() != nullptr && StylusListed();
}

// The system rectangle is the whole virtual screen, and the output extent equals it with the
// output origin left at zero. A context opened unchanged from these values therefore yields pixel
// offsets from the virtual screen's corner. For a screen at (-1920,0) of 3840x1080: lcSysOrgX is
// -1920, lcInExtX is 61440 and lcOutExtX is 3840.
LOGCONTEXTA DefaultContext() {
    LOGCONTEXTA lc{};
    std::strncpy(lc.lcName, "kovrin+ pen", sizeof(lc.lcName) - 1);
    // CXO_MESSAGES is not set here, so a context opened from these defaults gets queued packets
    // but no messages until the caller adds that option.
    lc.lcOptions = CXO_SYSTEM;
    lc.lcMsgBase = WT_DEFBASE;
    lc.lcPktRate = 100;
    lc.lcPktData = kAllFields;
    lc.lcMoveMask = kAllFields;
    lc.lcBtnDnMask = 0xFFFFFFFFu;
    lc.lcBtnUpMask = 0xFFFFFFFFu;
    lc.lcSysOrgX = GetSystemMetrics(SM_XVIRTUALSCREEN);
    lc.lcSysOrgY = GetSystemMetrics(SM_YVIRTUALSCREEN);
    lc.lcSysExtX = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    lc.lcSysExtY = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    lc.lcInExtX = lc.lcSysExtX * kInputScale;
    lc.lcInExtY = lc.lcSysExtY * kInputScale;
    lc.lcOutExtX = lc.lcSysExtX;
    lc.lcOutExtY = lc.lcSysExtY;
    lc.lcSensX = lc.lcSensY = lc.lcSensZ = kFix32One;
    lc.lcSysSensX = lc.lcSysSensY = kFix32One;
    return lc;
}

// One axis of the system-to-output mapping. A tablet's output axis grows the
// other way from the screen's when its extent is positive on y (the tablet's
// origin is its lower left corner), and on x when it is negative.
std::int32_t MapAxis(double screen, std::int32_t sysOrg, std::int32_t sysExt, std::int32_t outOrg,
                     std::int32_t outExt, bool flipWhenPositive) {
    // A zero system extent would divide by zero, so every position maps to the output origin
    // instead.
    if (sysExt == 0) return outOrg;
    // The fraction of the way across the system rectangle; screen 960 with origin 0 and extent
    // 1920 gives 0.5.
    double f = (screen - sysOrg) / sysExt;
    // For y (flipWhenPositive true) with outExt +1080: screen 270 over extent 1080 gives f 0.25,
    // which flips to 0.75, and the output is 0 + 0.75*1080 = 810.
    if ((outExt > 0) == flipWhenPositive) f = 1.0 - f;
    // Only the magnitude of the extent scales the result; its sign has already chosen the
    // direction.
    const double v = outOrg + f * std::abs(static_cast<double>(outExt));
    // The rounded value is clamped to ±2147483647 before it is narrowed to int32.
    return static_cast<std::int32_t>(std::clamp(std::lround(v), -2147483647L, 2147483647L));
}

template <class T>
std::uint32_t Answer(const T& value, void* out) {
    if (out != nullptr) std::memcpy(out, &value, sizeof(T));
    return sizeof(T);
}

}  // namespace

// The two maxima are snapshotted under the lock and the rest runs without it. Category 0 returns
// 172, the LOGCONTEXTA size, which is never 0. Any unhandled category or index returns 0 and
// writes nothing.
std::uint32_t WTInfoA(std::uint32_t category, std::uint32_t index, void* out) {
    State& t = Tablet();
    std::int32_t pressureMax, altitudeMax;
    {
        std::lock_guard lock(t.mutex);
        pressureMax = t.pressureMax;
        altitudeMax = t.altitudeMax;
    }
    if (category == 0) return sizeof(LOGCONTEXTA);
    if ((category == WTI_DEFSYSCTX || category == WTI_DEFCONTEXT) && index == 0)
        return Answer(DefaultContext(), out);
    if (category == WTI_DEVICES && index == DVC_NPRESSURE) return Answer(AXIS{0, pressureMax, 0, 0}, out);
    if (category == WTI_DEVICES && index == DVC_ORIENTATION) {
        // Three axes (azimuth 0..3599, altitude ±altitudeMax, twist all zero) make 48 bytes.
        const AXIS axes[3] = {{0, kAzimuthMax, 0, 0}, {-altitudeMax, altitudeMax, 0, 0}, {0, 0, 0, 0}};
        if (out != nullptr) std::memcpy(out, axes, sizeof(axes));
        return sizeof(axes);
    }
    return 0;
}

// A null context returns 0 before pen input is installed. The caller's struct is copied, so
// changing it after the call does not affect this context.
HCTX WTOpenA(HWND wnd, LOGCONTEXTA* context, int enable) {
    if (context == nullptr) return 0;
    InstallPenInput();
    State& t = Tablet();
    std::lock_guard lock(t.mutex);
    const HCTX id = t.next++;
    Context& c = t.contexts[id];
    c.wnd = wnd;
    c.lc = *context;
    c.enabled = enable != 0;
    return id;
}

// Returns 1 only if the handle was open; that context's queued packets are discarded with it.
int WTClose(HCTX context) {
    State& t = Tablet();
    std::lock_guard lock(t.mutex);
    return t.contexts.erase(context) != 0 ? 1 : 0;
}

// Searches the queue oldest first. With serials 5, 6 and 7 queued, serial 6 copies packet 6 and
// leaves only 7. A serial that is not queued leaves the queue untouched.
int WTPacket(HCTX context, std::uint32_t serial, void* packet) {
    State& t = Tablet();
    std::lock_guard lock(t.mutex);
    auto it = t.contexts.find(context);
    if (it == t.contexts.end()) return 0;
    std::deque<PACKET>& q = it->second.queue;
    const auto found = std::find_if(q.begin(), q.end(), [&](const PACKET& p) { return p.pkSerialNumber == serial; });
    if (found == q.end()) return 0;
    if (packet != nullptr) std::memcpy(packet, &*found, sizeof(PACKET));
    q.erase(q.begin(), found + 1);
    return 1;
}

// Takes min(max, queue size) packets from the front; max 10 with 3 queued returns 3. A null
// packets pointer still removes them.
int WTPacketsGet(HCTX context, int max, void* packets) {
    State& t = Tablet();
    std::lock_guard lock(t.mutex);
    auto it = t.contexts.find(context);
    if (it == t.contexts.end() || max <= 0) return 0;
    std::deque<PACKET>& q = it->second.queue;
    const int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(max), q.size()));
    for (int i = 0; i < n; ++i) {
        if (packets != nullptr) std::memcpy(static_cast<PACKET*>(packets) + i, &q.front(), sizeof(PACKET));
        q.pop_front();
    }
    return n;
}

ModuleDefinition WintabModule() {
    ModuleDefinition def;
    def.exports = {
        {"WTInfoA", reinterpret_cast<FARPROC>(&WTInfoA)},
        {"WTOpenA", reinterpret_cast<FARPROC>(&WTOpenA)},
        {"WTClose", reinterpret_cast<FARPROC>(&WTClose)},
        {"WTPacket", reinterpret_cast<FARPROC>(&WTPacket)},
        {"WTPacketsGet", reinterpret_cast<FARPROC>(&WTPacketsGet)},
    };
    def.available = Available;
    return def;
}

void ForceTabletDevice(bool force) {
    std::lock_guard lock(Tablet().mutex);
    Tablet().forced = force;
}

// No range check is made here; a negative pressure maximum ends up scaling every pressure to 0.
void SetTabletAxes(int pressureMax, int altitudeMax) {
    std::lock_guard lock(Tablet().mutex);
    Tablet().pressureMax = pressureMax;
    Tablet().altitudeMax = altitudeMax;
}

// Tip state and serial change once per sample, before the loop, so every context sees the same
// serial for one sample. Enter and Leave queue no packet and only yield a WT_PROXIMITY message.
void WintabPenEvent(const PenSample& s, std::vector<MSG>& out) {
    State& t = Tablet();
    std::lock_guard lock(t.mutex);
    const bool wasDown = t.tipDown;
    if (s.kind == PenSample::kPress) t.tipDown = true;
    // Leave also clears the tip, so the next sample after leaving never carries a stale tip-down
    // state.
    if (s.kind == PenSample::kRelease || s.kind == PenSample::kLeave) t.tipDown = false;
    const bool proximity = s.kind == PenSample::kEnter || s.kind == PenSample::kLeave;
    if (!proximity) ++t.serial;
    for (auto& [id, c] : t.contexts) {
        if (!c.enabled) continue;
        MSG m;
        m.hwnd = c.wnd;
        m.time = s.time;
        m.pt = POINT{static_cast<std::int32_t>(std::lround(s.x)), static_cast<std::int32_t>(std::lround(s.y))};
        if (proximity) {
            // The offset keeps the context's own message base. For a base of 0x7FF0, WT_PROXIMITY
            // - WT_DEFBASE is 5, giving 0x7FF5. lParam's low word is 1 on enter and 0 on leave.
            m.message = c.lc.lcMsgBase + (WT_PROXIMITY - WT_DEFBASE);
            m.wParam = id;
            m.lParam = static_cast<LPARAM>(MAKELONG(s.kind == PenSample::kEnter ? 1 : 0, 1));
        } else {
            PACKET p{};
            p.pkContext = id;
            p.pkStatus = s.eraser ? TPS_INVERT : 0;
            p.pkTime = s.time;
            p.pkChanged = kAllFields;
            p.pkSerialNumber = t.serial;
            p.pkCursor = s.eraser ? kCursorEraser : kCursorPen;
            // With PK_BUTTONS in lcPktMode, buttons are relative: button 0 in the low word and the
            // change in the high word, so a press after an up sample gives TBN_DOWN and a move
            // while down gives TBN_NONE. Otherwise the word is 1 for as long as the tip is down.
            if (c.lc.lcPktMode & PK_BUTTONS) {
                const std::uint16_t change = t.tipDown == wasDown ? TBN_NONE : t.tipDown ? TBN_DOWN : TBN_UP;
                p.pkButtons = static_cast<std::uint32_t>(MAKELONG(0, change));
            } else {
                p.pkButtons = t.tipDown ? 1u : 0u;
            }
            // The x axis flips only when its output extent is negative; y flips when its output
            // extent is positive.
            p.pkX = MapAxis(s.x, c.lc.lcSysOrgX, c.lc.lcSysExtX, c.lc.lcOutOrgX, c.lc.lcOutExtX, false);
            p.pkY = MapAxis(s.y, c.lc.lcSysOrgY, c.lc.lcSysExtY, c.lc.lcOutOrgY, c.lc.lcOutExtY, true);
            const double pressure = std::clamp(s.pressure, 0.0, 1.0);
            // Pressure 0.5 with maximum 8191 gives lround(4095.5) = 4096.
            p.pkNormalPressure = static_cast<std::uint32_t>(std::lround(pressure * std::max(t.pressureMax, 0)));
            p.pkOrientation = ORIENTATION{s.azimuth, s.altitude, 0};
            c.queue.push_back(p);
            // The push comes first and the trim second, so the newest packet always survives.
            if (c.queue.size() > kQueueSize) c.queue.pop_front();
            m.message = c.lc.lcMsgBase + (WT_PACKET - WT_DEFBASE);
            // wParam carries the serial a window passes to WTPacket, and lParam the context
            // handle.
            m.wParam = t.serial;
            m.lParam = static_cast<LPARAM>(id);
        }
        // The packet above is queued whether or not the message is sent. Messages follow the
        // unordered map's iteration order.
        if (c.lc.lcOptions & CXO_MESSAGES) out.push_back(m);
    }
}

}  // namespace win
