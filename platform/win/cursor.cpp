#include "platform/win/cursor.h"
#include "platform/win/cursor_qt.h"

#include <QBitmap>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QThread>
#include <atomic>
#include <cstdint>
#include <map>

namespace win {

namespace {

std::atomic<HCURSOR> gCurrent{IDC_ARROW};
// Whether the wait cursor is pushed on Qt's override stack by us; UI thread only.
bool gOverride = false;

// Brings Qt's override cursor in line with the current cursor; UI thread only.
void ApplyOverride() {
    const bool wait = gCurrent.load() == IDC_WAIT;
    if (wait == gOverride) return;
    if (wait)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::restoreOverrideCursor();
    gOverride = wait;
}

struct Made {
    int hotX, hotY, width, height;
    QCursor cursor;
};
// Ids of made cursors start above the standard ones and are never reused.
std::uint32_t gNextCursor = 0x10000;
std::map<HCURSOR, Made>& MadeCursors() {
    static std::map<HCURSOR, Made> made;
    return made;
}

}  // namespace

HCURSOR CreateCursor(HINSTANCE, int hotX, int hotY, int width, int height, const void* andPlane, const void* xorPlane) {
    if (width <= 0 || height <= 0 || width % 8 != 0 || andPlane == nullptr || xorPlane == nullptr) return 0;
    const auto* a = static_cast<const std::uint8_t*>(andPlane);
    const auto* x = static_cast<const std::uint8_t*>(xorPlane);
    // Qt's two planes: the mask says where the cursor covers, the bitmap
    // which of those pixels are black; uncovered set pixels invert.
    QImage bitmap(width, height, QImage::Format_MonoLSB), mask(width, height, QImage::Format_MonoLSB);
    bitmap.fill(0);
    mask.fill(0);
    const int stride = width / 8;
    for (int y = 0; y < height; ++y)
        for (int i = 0; i < width; ++i) {
            const int bit = 7 - i % 8;
            const bool andBit = (a[y * stride + i / 8] >> bit) & 1;
            const bool xorBit = (x[y * stride + i / 8] >> bit) & 1;
            mask.setPixel(i, y, andBit ? 0 : 1);
            bitmap.setPixel(i, y, andBit ? (xorBit ? 1 : 0) : (xorBit ? 0 : 1));
        }
    const HCURSOR handle = gNextCursor++;
    Made made{hotX, hotY, width, height, QCursor()};
    // Pixmaps need the window system; without it the cursor is only recorded.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
        made.cursor = QCursor(QBitmap::fromImage(bitmap), QBitmap::fromImage(mask), hotX, hotY);
    MadeCursors().emplace(handle, std::move(made));
    return handle;
}

bool DestroyCursor(HCURSOR cursor) { return MadeCursors().erase(cursor) != 0; }

bool GetCursorInfo(HCURSOR cursor, int* hotX, int* hotY, int* width, int* height) {
    const auto it = MadeCursors().find(cursor);
    if (it == MadeCursors().end()) return false;
    if (hotX != nullptr) *hotX = it->second.hotX;
    if (hotY != nullptr) *hotY = it->second.hotY;
    if (width != nullptr) *width = it->second.width;
    if (height != nullptr) *height = it->second.height;
    return true;
}

HCURSOR LoadCursorW(int id) {
    switch (id) {
        case IDC_ARROW:
        case IDC_IBEAM:
        case IDC_WAIT:
        case IDC_NO: return static_cast<HCURSOR>(id);
        default: return 0;
    }
}

HCURSOR SetCursor(HCURSOR c) {
    const HCURSOR previous = gCurrent.exchange(c == 0 ? IDC_ARROW : c);
    QCoreApplication* app = QCoreApplication::instance();
    if (qobject_cast<QGuiApplication*>(app) == nullptr) return previous;
    // Widgets belong to the UI thread: another thread's change is posted there.
    if (QThread::currentThread() == app->thread())
        ApplyOverride();
    else
        QMetaObject::invokeMethod(
            app, [] { ApplyOverride(); }, Qt::QueuedConnection);
    return previous;
}

HCURSOR GetCursor() { return gCurrent; }

QCursor CursorOf(HCURSOR c) {
    switch (c) {
    case IDC_IBEAM: return QCursor(Qt::IBeamCursor);
    case IDC_WAIT: return QCursor(Qt::WaitCursor);
    case IDC_NO: return QCursor(Qt::ForbiddenCursor);
    default: break;
    }
    const auto it = MadeCursors().find(c);
    return it != MadeCursors().end() ? it->second.cursor : QCursor(Qt::ArrowCursor);
}

}  // namespace win
