// The view events of one canvas view: the mouse state the view keeps and the
// zoom, scroll and centring gestures that end in a redraw. The gestures come
// with the input handling; the view creates this record with itself.
#pragma once

#include <cstdint>

namespace neet {

class CMangaView;

class CMangaViewEvent {
public:
    explicit CMangaViewEvent(CMangaView* owner) : view(owner) {}

    bool MouseDown() const { return mouseDown; }
    void SetMouseDown(bool v) { mouseDown = v; }
    int MouseX() const { return mouseX; }
    int MouseY() const { return mouseY; }
    void SetMousePos(int x, int y) {
        mouseX = x;
        mouseY = y;
    }

    CMangaView* view;
    bool mouseDown = false;
    int32_t mouseX = 0, mouseY = 0;
};

}  // namespace neet
