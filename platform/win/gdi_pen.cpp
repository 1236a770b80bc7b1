/*
 * Keeps pens and each context's pen and position in one mutex-guarded table, and draws lines and
 * arcs with a Qt painter. SelectPen and MoveToEx create a context's entry on first touch;
 * ForgetContextPen removes it. Drawing reads the context's pen and position, then paints through
 * PaintOnDC or, when that declines, into the context's 32-bit image. A deleted pen is cleared from
 * every context, which then draws with the default pen.
 */
#include "platform/win/gdi_pen.h"

#include <QImage>
#include <QPainter>
#include <QPen>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

#include "platform/win/device_context.h"
#include "platform/win/gdi_internal.h"

namespace win {
namespace {

// The defaults are the default black one-pixel pen.
struct Pen {
    int width = 1;
    COLORREF color = 0;
};

// The context's pen and current position; contexts without an entry hold the
// default black pen at (0, 0).
struct ContextPen {
    HPEN pen = 0;
    POINT position;
};

struct PenTable {
    std::mutex mutex;
    std::map<HGDIOBJ, Pen> pens;
    std::map<HDC, ContextPen> contexts;
};

PenTable& Pens() {
    static PenTable table;
    return table;
}

// The pen to draw with on dc and, for LineTo, its current position.
Pen PenOf(HDC dc, POINT* position) {
    PenTable& t = Pens();
    std::lock_guard lock(t.mutex);
    Pen pen;
    auto c = t.contexts.find(dc);
    if (c == t.contexts.end()) {
        if (position != nullptr) *position = POINT{};
        return pen;
    }
    if (position != nullptr) *position = c->second.position;
    // A pen of 0 or one already deleted finds nothing here and leaves the default pen.
    auto p = t.pens.find(c->second.pen);
    if (p != t.pens.end()) pen = p->second;
    return pen;
}

// COLORREF keeps red in the low byte, then green, then blue: 0x0000FF becomes pure red.
QColor ToColor(COLORREF c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// Runs draw with a painter set to the pen on what the context shows: a
// window's backing image or the 32-bit top-down bitmap of a memory context.
bool Draw(HDC dc, const Pen& pen, const QRect& area, const std::function<void(QPainter&)>& draw) {
    const auto paint = [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing, false);
        QPen qpen(ToColor(pen.color));
        qpen.setWidth(pen.width <= 1 ? 0 : pen.width);  // 0: one pixel, cosmetic
        p.setPen(qpen);
        p.setBrush(Qt::NoBrush);
        draw(p);
    };
    // Only when PaintOnDC declines is the context's image used, and only a 32-bit ARGB one.
    if (PaintOnDC(dc, paint, area)) return true;
    QImage image = ImageOfDC(dc);
    if (image.isNull() || image.format() != QImage::Format_ARGB32) return false;
    QPainter p(&image);
    paint(p);
    return true;
}

}  // namespace

namespace detail {

bool IsPen(HGDIOBJ obj) {
    PenTable& t = Pens();
    std::lock_guard lock(t.mutex);
    return t.pens.count(obj) != 0;
}

HGDIOBJ SelectPen(HDC dc, HGDIOBJ pen) {
    PenTable& t = Pens();
    std::lock_guard lock(t.mutex);
    // operator[] creates the context's entry on first selection, so the pen returned then is 0.
    return std::exchange(t.contexts[dc].pen, pen);
}

bool DeletePen(HGDIOBJ obj) {
    PenTable& t = Pens();
    std::lock_guard lock(t.mutex);
    if (t.pens.erase(obj) == 0) return false;
    for (auto& c : t.contexts)
        if (c.second.pen == obj) c.second.pen = 0;
    return true;
}

void ForgetContextPen(HDC dc) {
    PenTable& t = Pens();
    std::lock_guard lock(t.mutex);
    t.contexts.erase(dc);
}

}  // namespace detail

HPEN CreatePen(int, int width, COLORREF color) {
    const HPEN id = detail::NewHandle();
    PenTable& t = Pens();
    std::lock_guard lock(t.mutex);
    // A width of 0 or below becomes 1; the top byte of the colour is dropped.
    t.pens[id] = Pen{width < 1 ? 1 : width, color & 0xFFFFFFu};
    return id;
}

bool MoveToEx(HDC dc, int x, int y, POINT* previous) {
    PenTable& t = Pens();
    std::lock_guard lock(t.mutex);
    ContextPen& c = t.contexts[dc];
    if (previous != nullptr) *previous = c.position;
    c.position = POINT{x, y};
    return true;
}

bool LineTo(HDC dc, int x, int y) {
    POINT from;
    const Pen pen = PenOf(dc, &from);
    // The area is the line's bounding box grown by the pen width on each side: (10,10) to (20,5)
    // at width 2 gives x 8..22, y 3..12.
    const QRect area =
        QRect(QPoint(from.x, from.y), QPoint(x, y)).normalized().adjusted(-pen.width, -pen.width, pen.width, pen.width);
    const bool ok = Draw(dc, pen, area, [&](QPainter& p) { p.drawLine(from.x, from.y, x, y); });
    // The position moves to the end point even when drawing failed.
    MoveToEx(dc, x, y, nullptr);
    return ok;
}

bool Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) {
    const Pen pen = PenOf(dc, nullptr);
    // right and bottom are exclusive, so the box ends one pixel before them.
    const QRect box = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).normalized();
    const QRect area = box.adjusted(-pen.width, -pen.width, pen.width, pen.width);
    return Draw(dc, pen, area, [&](QPainter& p) {
        if (xStart == xEnd && yStart == yEnd) {
            p.drawEllipse(box.adjusted(0, 0, -1, -1));
            return;
        }
        const double cx = (left + right) * 0.5, cy = (top + bottom) * 0.5;
        // Angles in sixteenths of a degree, counter-clockwise with y up.
        const auto angle = [&](int x, int y) { return std::atan2(cy - y, x - cx) * 180.0 / M_PI; };
        const double a0 = angle(xStart, yStart);
        double span = angle(xEnd, yEnd) - a0;
        // A span of 0 or below gains a full turn, keeping the arc counter-clockwise: start at 90°
        // and end at 0° gives a span of 270°.
        if (span <= 0) span += 360.0;
        p.drawArc(box.adjusted(0, 0, -1, -1), int(std::lround(a0 * 16)), int(std::lround(span * 16)));
    });
}

}  // namespace win
