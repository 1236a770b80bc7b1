/*
 * Reports each Qt screen's geometry to the callback as a RECT whose right and bottom lie one past
 * the last pixel.
 */
#include "platform/win/display.h"

#include <QGuiApplication>
#include <QScreen>

namespace win {

bool EnumDisplayMonitors(HDC dc, const RECT* clip, MONITORENUMPROC proc, std::intptr_t data) {
    if (dc != 0 || clip != nullptr || proc == nullptr) return false;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return false;
    // Handles are the screen's position in the list, counted from 1.
    HMONITOR id = 1;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        RECT r{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
        if (!proc(id++, 0, &r, data)) return false;
    }
    return true;
}

}  // namespace win
