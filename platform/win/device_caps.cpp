#include "platform/win/device_caps.h"

#include <QImage>
#include <QPainter>
#include <QRect>

#include "platform/win/device_context.h"
#include "platform/win/system_metrics.h"

namespace win {

namespace {

// A bitmap's and a window's logical inch, as the desktop's.
constexpr int kScreenDpi = 96;

}  // namespace

int GetDeviceCaps(HDC dc, int index) {
    if (PaintDevice* device = DeviceOfDC(dc)) return device->Caps(index);
    int width = 0, height = 0;
    if (IsScreenDC(dc)) {
        width = GetSystemMetrics(SM_CXSCREEN);
        height = GetSystemMetrics(SM_CYSCREEN);
    } else {
        const QImage image = ImageOfDC(dc);
        if (image.isNull()) return 0;
        width = image.width();
        height = image.height();
    }
    switch (index) {
        case HORZRES: return width;
        case VERTRES: return height;
        case HORZSIZE: return width * 254 / (kScreenDpi * 10);
        case VERTSIZE: return height * 254 / (kScreenDpi * 10);
        case BITSPIXEL: return 32;
        case PLANES: return 1;
        case LOGPIXELSX:
        case LOGPIXELSY: return kScreenDpi;
        default: return 0;
    }
}

namespace {

// Nearest-pixel scaling of 32-bit pixels, byte for byte: a bitmap keeps its
// alpha exactly, which painting would round through premultiplied colour.
void StretchPixels(QImage& dst, const QRect& to, const QImage& src, const QRect& from) {
    const QRect clip = to.intersected(dst.rect());
    for (int y = clip.top(); y <= clip.bottom(); ++y) {
        const int sy = from.y() + static_cast<int>((std::int64_t(y - to.y()) * 2 + 1) * from.height() / (2 * to.height()));
        if (sy < 0 || sy >= src.height()) continue;
        const auto* s = reinterpret_cast<const std::uint32_t*>(src.constScanLine(sy));
        auto* d = reinterpret_cast<std::uint32_t*>(dst.scanLine(y));
        for (int x = clip.left(); x <= clip.right(); ++x) {
            const int sx = from.x() + static_cast<int>((std::int64_t(x - to.x()) * 2 + 1) * from.width() / (2 * to.width()));
            if (sx >= 0 && sx < src.width()) d[x] = s[sx];
        }
    }
}

}  // namespace

int StretchBlt(HDC dst, int dx, int dy, int dw, int dh, HDC src, int sx, int sy, int sw, int sh,
               std::uint32_t rop) {
    if (rop != SRCCOPY) return 0;
    const QImage source = ImageOfDC(src);
    if (source.isNull()) return 0;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return 1;
    const QRect to(dx, dy, dw, dh), from(sx, sy, sw, sh);
    // A memory context hands out its bitmap's own pixels, with alpha.
    QImage bitmap = ImageOfDC(dst);
    if (!bitmap.isNull() && bitmap.format() == QImage::Format_ARGB32) {
        StretchPixels(bitmap, to, source, from);
        return 1;
    }
    // A window and paper show colour only: the same pixels read without alpha.
    const QImage opaque(source.constBits(), source.width(), source.height(), source.bytesPerLine(),
                        QImage::Format_RGB32);
    const bool ok = PaintOnDC(
        dst,
        [&](QPainter& p) {
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(to, opaque, from);
        },
        to);
    return ok ? 1 : 0;
}

}  // namespace win
