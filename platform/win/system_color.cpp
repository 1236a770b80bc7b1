#include "platform/win/system_color.h"

#include <QGuiApplication>
#include <QPalette>

namespace win {

namespace {

COLORREF ToColorRef(const QColor& c) {
    return static_cast<COLORREF>(c.red()) | static_cast<COLORREF>(c.green()) << 8 |
           static_cast<COLORREF>(c.blue()) << 16;
}

}  // namespace

COLORREF GetSysColor(int index) {
    if (index != COLOR_MENUBAR) return 0;
    // Without a GUI application there is no theme; Qt's default window grey.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return 0x00EFEFEF;
    return ToColorRef(QGuiApplication::palette().color(QPalette::Active, QPalette::Window));
}

}  // namespace win
