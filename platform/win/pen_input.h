// Pen events on their way from the platform to the program: what the
// application filter takes from each tablet event, and the two emulations
// (Wintab packets, pointer frames) that turn it into messages. Platform-internal.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win/messages.h"

namespace win {

struct PenSample {
    enum Kind { kEnter, kPress, kMove, kRelease, kLeave };
    Kind kind = kMove;
    double x = 0, y = 0;   // screen position, with fractions
    double pressure = 0;   // 0..1
    int altitude = 900;    // tenths of a degree above the surface; negative at the eraser end
    int azimuth = 0;       // tenths of a degree, clockwise from up
    int tiltX = 0, tiltY = 0;  // degrees
    bool eraser = false;
    HWND target = 0;       // the window under the pen, 0 when none of ours
    std::uint32_t time = 0;
};

// Queues a packet in every open context (or notes the proximity change) and
// appends the messages those contexts ask for.
void WintabPenEvent(const PenSample& s, std::vector<MSG>& out);
// Updates the pen's pointer frame and appends its pointer message.
void PointerPenEvent(const PenSample& s, std::vector<MSG>& out);

// One touch point of a touch event, screen position and the platform's id.
struct TouchSample {
    enum Kind { kPress, kMove, kRelease };
    Kind kind = kMove;
    double x = 0, y = 0;
    int id = 0;
    HWND target = 0;
    std::uint32_t time = 0;
};
// Updates the point's touch frame and appends its pointer messages.
void PointerTouchEvent(const TouchSample& s, std::vector<MSG>& out);

// Installs the application filter that feeds both; does nothing when there is
// no application or it is installed already.
void InstallPenInput();

}  // namespace win
