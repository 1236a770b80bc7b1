/*
 * Holds the pointer frames built from pen and touch samples and serves them through the three
 * getters exported as "user32.dll". PointerPenEvent and PointerTouchEvent update the shared State
 * under its mutex and append WM_POINTER messages, and the getters read the same State. A handler
 * of those messages therefore sees the frame that produced them. A released touch and the pen's
 * leave frame stay readable until the next event of the same kind, which clears them first. The
 * atom and property functions keep nothing.
 */
#include "platform/win/pointer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/win/dib.h"  // IsWindow
#include "platform/win/pen_input.h"

namespace win {

namespace {

// frame is one counter for pen and touch together, so frameIds rise across both.
struct State {
    std::mutex mutex;
    std::map<std::uint32_t, POINTER_TOUCH_INFO> touches;  // the contacts' frames
    std::vector<std::uint32_t> lifted;                    // released: readable until the next touch event
    std::optional<POINTER_PEN_INFO> pen;  // the pen's latest frame while it is in range
    bool left = false;                    // the frame of the leave, readable until the next event
    std::uint32_t frame = 0;
};

State& Pointers() {
    // The state is never destroyed, so it stays usable by calls made while the program exits.
    static State* state = new State;
    return *state;
}

}  // namespace

int GetPointerType(std::uint32_t pointerId, std::uint32_t* type) {
    State& s = Pointers();
    std::lock_guard lock(s.mutex);
    if (type == nullptr) return 0;
    if (s.touches.count(pointerId) != 0) {
        *type = PT_TOUCH;
        return 1;
    }
    // The pen answers only while it has a frame, and that includes the leave frame until the next
    // pen event.
    if (!s.pen || pointerId != kPenPointerId) return 0;
    *type = PT_PEN;
    return 1;
}

int GetPointerPenInfo(std::uint32_t pointerId, POINTER_PEN_INFO* info) {
    State& s = Pointers();
    std::lock_guard lock(s.mutex);
    if (info == nullptr || !s.pen || pointerId != kPenPointerId) return 0;
    *info = *s.pen;
    return 1;
}

int GetPointerTouchInfo(std::uint32_t pointerId, POINTER_TOUCH_INFO* info) {
    State& s = Pointers();
    std::lock_guard lock(s.mutex);
    const auto it = s.touches.find(pointerId);
    if (info == nullptr || it == s.touches.end()) return 0;
    *info = it->second;
    return 1;
}

void PointerTouchEvent(const TouchSample& sample, std::vector<MSG>& out) {
    State& s = Pointers();
    std::lock_guard lock(s.mutex);
    // Contacts released by the previous touch event are dropped only now, so their frames stayed
    // readable while WM_POINTERUP and WM_POINTERLEAVE were handled.
    for (std::uint32_t id : s.lifted) s.touches.erase(id);
    s.lifted.clear();
    // For example, platform id 3 becomes pointer id 19; the mask keeps it within wParam's low
    // word.
    const std::uint32_t id = (kTouchPointerIdBase + static_cast<std::uint32_t>(sample.id)) & 0xFFFF;
    const bool isNew = s.touches.count(id) == 0;
    // Only a press creates a contact; moves and releases of an unknown id make no frame and no
    // message.
    if (isNew && sample.kind != TouchSample::kPress) return;  // a point this filter never saw begin
    POINTER_TOUCH_INFO& info = s.touches[id];
    POINTER_INFO& p = info.pointerInfo;
    p.pointerType = PT_TOUCH;
    p.pointerId = id;
    p.frameId = ++s.frame;
    p.hwndTarget = sample.target;
    p.ptPixelLocation = POINT{static_cast<std::int32_t>(std::lround(sample.x)),
                              static_cast<std::int32_t>(std::lround(sample.y))};
    p.ptPixelLocationRaw = p.ptPixelLocation;
    p.dwTime = sample.time;
    std::uint32_t flags = POINTER_FLAG_INRANGE | POINTER_FLAG_INCONTACT;
    std::vector<std::uint32_t> messages;
    switch (sample.kind) {
    case TouchSample::kPress:
        flags |= POINTER_FLAG_DOWN | POINTER_FLAG_NEW;
        messages = {WM_POINTERDOWN};
        break;
    case TouchSample::kMove:
        flags |= POINTER_FLAG_UPDATE;
        messages = {WM_POINTERUPDATE};
        break;
    case TouchSample::kRelease:
        // The flags are replaced, not added to. Because 0x40000 & 0xFFFF = 0, the release messages
        // carry a zero flag word.
        flags = POINTER_FLAG_UP;
        messages = {WM_POINTERUP, WM_POINTERLEAVE};
        s.lifted.push_back(id);
        break;
    }
    p.pointerFlags = flags;
    for (std::uint32_t message : messages) {
        MSG m;
        m.hwnd = sample.target;
        m.message = message;
        // For example, id 19 moving has flags 0x20006, whose low word 0x0006 gives wParam
        // 0x00060013.
        m.wParam = MAKELONG(static_cast<std::uint16_t>(id), static_cast<std::uint16_t>(flags & 0xFFFF));
        // Negative coordinates wrap to 16 bits; x = -5 is stored as 0xFFFB, and GET_X_LPARAM reads
        // it back as -5.
        m.lParam = static_cast<LPARAM>(
            MAKELONG(static_cast<std::uint16_t>(p.ptPixelLocation.x), static_cast<std::uint16_t>(p.ptPixelLocation.y)));
        m.time = sample.time;
        m.pt = p.ptPixelLocation;
        out.push_back(m);
    }
}

// No availability rule is set, so this module always loads.
ModuleDefinition PointerModule() {
    ModuleDefinition def;
    def.exports = {
        {"GetPointerType", reinterpret_cast<FARPROC>(&GetPointerType)},
        {"GetPointerPenInfo", reinterpret_cast<FARPROC>(&GetPointerPenInfo)},
        {"GetPointerTouchInfo", reinterpret_cast<FARPROC>(&GetPointerTouchInfo)},
    };
    return def;
}

void PointerPenEvent(const PenSample& sample, std::vector<MSG>& out) {
    State& s = Pointers();
    std::lock_guard lock(s.mutex);
    if (s.left) {
        s.pen.reset();
        s.left = false;
    }
    // Entering proximity sends nothing; the first move or press makes the frame flagged NEW.
    if (sample.kind == PenSample::kEnter) return;  // the first move or press announces the pen
    const bool isNew = !s.pen.has_value();
    // Starting from the previous frame keeps any field this function does not write.
    POINTER_PEN_INFO info = s.pen.value_or(POINTER_PEN_INFO{});
    POINTER_INFO& p = info.pointerInfo;
    p.pointerType = PT_PEN;
    p.pointerId = kPenPointerId;
    p.frameId = ++s.frame;
    p.hwndTarget = sample.target;
    p.ptPixelLocation = POINT{static_cast<std::int32_t>(std::lround(sample.x)),
                              static_cast<std::int32_t>(std::lround(sample.y))};
    p.ptPixelLocationRaw = p.ptPixelLocation;
    p.dwTime = sample.time;

    std::uint32_t message = WM_POINTERUPDATE;
    std::uint32_t flags = POINTER_FLAG_INRANGE | POINTER_FLAG_PRIMARY;
    // A hover move has pressure 0 and a release is never in contact.
    const bool contact = sample.kind == PenSample::kPress || (sample.kind == PenSample::kMove && sample.pressure > 0);
    switch (sample.kind) {
        case PenSample::kPress: message = WM_POINTERDOWN; flags |= POINTER_FLAG_DOWN; break;
        case PenSample::kRelease: message = WM_POINTERUP; flags |= POINTER_FLAG_UP; break;
        case PenSample::kLeave: message = WM_POINTERLEAVE; flags &= ~POINTER_FLAG_INRANGE; break;
        default: flags |= POINTER_FLAG_UPDATE; break;
    }
    if (contact) flags |= POINTER_FLAG_INCONTACT | POINTER_FLAG_FIRSTBUTTON;
    if (isNew) flags |= POINTER_FLAG_NEW;
    p.pointerFlags = flags;
    // At the eraser end INVERTED is always set, and ERASER is added only while touching.
    info.penFlags = sample.eraser ? (PEN_FLAG_INVERTED | (contact ? PEN_FLAG_ERASER : 0u)) : 0u;
    info.penMask = PEN_MASK_PRESSURE | PEN_MASK_TILT_X | PEN_MASK_TILT_Y;
    // For example, pressure 0.5 gives 512 and 1.3 is clamped to 1024.
    info.pressure = contact ? static_cast<std::uint32_t>(std::lround(std::clamp(sample.pressure, 0.0, 1.0) *
                                                                    kPointerPressureMax))
                            : 0u;
    info.tiltX = sample.tiltX;
    info.tiltY = sample.tiltY;
    s.pen = info;
    s.left = sample.kind == PenSample::kLeave;

    MSG m;
    m.hwnd = sample.target;
    m.message = message;
    // A first press has flags 0x12017, which puts 0x2017 in wParam's high word.
    m.wParam = MAKELONG(static_cast<std::uint16_t>(kPenPointerId), static_cast<std::uint16_t>(flags & 0xFFFF));
    m.lParam = static_cast<LPARAM>(MAKELONG(static_cast<std::uint16_t>(p.ptPixelLocation.x),
                                            static_cast<std::uint16_t>(p.ptPixelLocation.y)));
    m.time = sample.time;
    m.pt = p.ptPixelLocation;
    out.push_back(m);
}

// Every non-empty name gets the same fixed atom; a null or empty name gets 0.
ATOM GlobalAddAtomW(const wchar_t* name) { return name != nullptr && *name != 0 ? 0xC000 : 0; }

ATOM GlobalDeleteAtom(ATOM) { return 0; }

// Nothing is stored; the answer is true for a non-null name on a window IsWindow knows.
bool SetPropW(HWND wnd, const wchar_t* name, std::uintptr_t) { return name != nullptr && IsWindow(wnd); }

}  // namespace win
