/*
 * Answers system metrics, client-to-screen mapping and the system version through Qt. Frame,
 * caption and menu sizes come from the fixed Metrics model, screen sizes from Qt's primary screen,
 * and the version is constant.
 */
#include "platform/win/system_metrics.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include "platform/win/dib.h"  // WindowWidget

namespace win {

// The model's sizes are answered before any screen lookup, so they hold even without a display.
int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CYCAPTION: return Metrics::kCaption;
    case SM_CXFIXEDFRAME:
    case SM_CYFIXEDFRAME: return Metrics::kDialogFrame;
    case SM_CYMENU: return Metrics::kMenuBar;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXFRAME:
    case SM_CYFRAME: return Metrics::kSizingFrame;
    case SM_CYSMCAPTION: return Metrics::kToolCaption;
    default: break;
    }
    // A core-only application has no screens, so every screen metric then gives 0.
    QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr
                          ? QGuiApplication::primaryScreen()
                          : nullptr;
    if (screen == nullptr) return 0;
    const QRect primary = screen->geometry();
    // Spans all screens; its origin can be negative when a screen lies left of or above the
    // primary.
    const QRect all = screen->virtualGeometry();
    switch (index) {
        case SM_CXSCREEN: return primary.width();
        case SM_CYSCREEN: return primary.height();
        case SM_CXFULLSCREEN: return screen->availableGeometry().width();
        // Free area less one model caption: 1040 free pixels give 1017.
        case SM_CYFULLSCREEN: return screen->availableGeometry().height() - Metrics::kCaption;
        case SM_XVIRTUALSCREEN: return all.x();
        case SM_YVIRTUALSCREEN: return all.y();
        case SM_CXVIRTUALSCREEN: return all.width();
        case SM_CYVIRTUALSCREEN: return all.height();
        default: return 0;
    }
}

bool ClientToScreen(HWND wnd, POINT* point) {
    const auto* widget = static_cast<QWidget*>(WindowWidget(wnd));
    if (widget == nullptr || point == nullptr) return false;
    const QPoint p = widget->mapToGlobal(QPoint(point->x, point->y));
    *point = POINT{p.x(), p.y()};
    return true;
}

// Fills fixed values whatever system the host runs.
bool GetVersionExW(OSVERSIONINFOW* info) {
    if (info == nullptr) return false;
    info->dwMajorVersion = 10;
    info->dwMinorVersion = 0;
    info->dwBuildNumber = 19045;
    info->dwPlatformId = 2;
    info->szCSDVersion[0] = L'\0';
    return true;
}

}  // namespace win
