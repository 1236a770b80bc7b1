// The drag steps, the release and the double click of a gesture.
#include "engine/input/event.h"
#include "engine/view/view.h"

namespace neet {

uint32_t CMangaEventMouse::OnMouseMove(win::HWND, TButtonType, double x, double y, double) {
    curX = x;
    curY = y;
    owner->view->ClientToImage(x, y, &curImageX, &curImageY);
    // The tools act on the press's state here.
    return 0;
}

uint32_t CMangaEventMouse::OnMouseUp(win::HWND, TButtonType, double x, double y, double) {
    owner->subPixelInput = false;
    owner->forcedMouse = false;
    curX = x;
    curY = y;
    owner->view->ClientToImage(x, y, &curImageX, &curImageY);
    // The tools' commands run here.
    pressing = false;
    buttonDown = false;
    button = 1;
    return 0;
}

uint32_t CMangaEventMouse::OnMouseDouble(win::HWND) { return 0; }

}  // namespace neet
