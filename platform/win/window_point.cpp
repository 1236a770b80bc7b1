/*
 * Maps points between screen and client coordinates, reads and moves the pointer, and finds this
 * program's window under a screen point, all through Qt widgets. Every call first checks
 * OnUiThread and fails, or answers 0, off that thread.
 */
#include "platform/win/window_point.h"

#include <QApplication>
#include <QCursor>
#include <QThread>
#include <QWidget>

#include "platform/win/dib.h"  // WindowWidget, FindWindowOf

namespace win {
namespace {

// Needs a widget application, not only a core or GUI one, and the caller on its thread.
bool OnUiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return qobject_cast<QApplication*>(app) != nullptr && QThread::currentThread() == app->thread();
}

}  // namespace

bool ScreenToClient(HWND wnd, POINT* point) {
    if (point == nullptr || !OnUiThread()) return false;
    const auto* widget = static_cast<QWidget*>(WindowWidget(wnd));
    if (widget == nullptr) return false;
    const QPoint p = widget->mapFromGlobal(QPoint(point->x, point->y));
    *point = POINT{p.x(), p.y()};
    return true;
}

bool GetCursorPos(POINT* point) {
    if (point == nullptr || !OnUiThread()) return false;
    const QPoint p = QCursor::pos();
    *point = POINT{p.x(), p.y()};
    return true;
}

bool SetCursorPos(int x, int y) {
    if (!OnUiThread()) return false;
    QCursor::setPos(x, y);
    return true;
}

HWND WindowFromPoint(POINT point) {
    if (!OnUiThread()) return 0;
    QWidget* widget = QApplication::widgetAt(QPoint(point.x, point.y));
    return widget != nullptr ? FindWindowOf(widget) : 0;
}

}  // namespace win
