#include "platform/win/cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace win {

namespace {

HCURSOR gCurrent = IDC_ARROW;
// Whether the wait cursor is pushed on Qt's override stack by us.
bool gOverride = false;

}  // namespace

HCURSOR LoadCursorW(int id) {
    switch (id) {
        case IDC_ARROW:
        case IDC_WAIT: return static_cast<HCURSOR>(id);
        default: return 0;
    }
}

HCURSOR SetCursor(HCURSOR c) {
    const HCURSOR previous = gCurrent;
    gCurrent = c == 0 ? IDC_ARROW : c;
    const bool wait = gCurrent == IDC_WAIT;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr && wait != gOverride) {
        if (wait)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QGuiApplication::restoreOverrideCursor();
        gOverride = wait;
    }
    return previous;
}

HCURSOR GetCursor() { return gCurrent; }

}  // namespace win
