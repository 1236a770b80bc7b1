// The press of a gesture: where it lands and which tool state it starts.
#include "engine/base/system.h"
#include "engine/input/event.h"
#include "engine/view/view.h"

namespace neet {

uint32_t CMangaEventMouse::OnMouseDown(win::HWND, TButtonType pressed, double x, double y, double) {
    button = pressed;
    pressTime = NTick();
    SetMouseDown(true, x, y);
    curX = x;
    curY = y;
    owner->view->ClientToImage(x, y, &curImageX, &curImageY);
    // The tools' press states are set here.
    return 0;
}

}  // namespace neet
