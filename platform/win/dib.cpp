/*
 * Keeps one locked table of window, device-context and bitmap handles, all numbered from a single
 * counter, and builds the GDI-style calls on it. A window registered with a surface paints from a
 * persistent backing image through the shared PaintFilter. That filter also grows the image and
 * runs the WM_PAINT cycle of windows that have a procedure. BitBlt reads a window (by grabbing the
 * widget) or a 32-bit bitmap. It writes into a window's backing image and asks for a repaint, or
 * into a bitmap's memory. Calls that run widget code or a procedure release the table lock first,
 * because painting re-enters the filter, which takes that lock.
 */
#include "platform/win/dib.h"

#include "platform/win/device_context.h"
#include "platform/win/gdi_internal.h"
#include "platform/win/gdi_text.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QRegion>
#include <QResizeEvent>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace win {

namespace {

using detail::Bitmap;

// State of one registered window. A control registered without a surface keeps a null backing, so
// copies into it clip to nothing.
struct Window {
    // Becomes null when the widget is deleted elsewhere, which is why callers check isNull before
    // using it.
    QPointer<QWidget> widget;
    QImage backing;  // Format_RGB32, what the window shows
    // Set only by CreatePaintWindow; DestroyWindow deletes the widget only when this is true.
    bool owned = false;
    // When empty, the window is never erased or sent WM_PAINT, and invalid is never added to.
    WindowProcedure proc;
    QRegion invalid;       // to be erased and painted before it shows
    bool inPaint = false;  // its WM_PAINT is running
    bool shown = false;    // has been shown once
    RECT frame;            // the modelled non-client frame
};

// The kind of a context follows from which field is set: wnd for a window, screen, device, or none
// of them for a memory context. Only a memory context takes a bitmap.
struct Context {
    HWND wnd = 0;        // a window's context when non-zero
    HBITMAP bitmap = 0;  // the bitmap selected into a memory context
    PaintDevice* device = nullptr;  // a device's context when non-null
    bool screen = false;  // the screen's context (GetDC(0)): device queries only
    // The font selection of this context; ContextText hands out a pointer to it.
    detail::TextState text;
};

// A pixel rectangle to copy: source position, destination position, size.
// 64 bits, so that moving one start along with the other cannot wrap round.
struct CopyRect {
    std::int64_t sx, sy, dx, dy, w, h;
};

// Moves a negative start on one axis (of the source or the destination) to 0,
// moving the other start along and shortening the run.
void ClipStart(std::int64_t& start, std::int64_t& other, std::int64_t& len) {
    // Example: start = -3, other = 10, len = 20 gives start 0, other 13, len 17.
    if (start < 0) {
        other -= start;
        len += start;
        start = 0;
    }
}

// Trims r to the source size and the destination size; false when nothing is left.
bool ClipCopy(CopyRect& r, std::int64_t sw, std::int64_t sh, std::int64_t dw, std::int64_t dh) {
    // Both starts of each axis are clipped before the ends. Example: sx = -3, dx = 10, w = 20, a
    // 15-wide source and a 100-wide destination give sx 0, dx 13, w 17, then w = min(17, 15, 87) =
    // 15.
    ClipStart(r.sx, r.dx, r.w);
    ClipStart(r.sy, r.dy, r.h);
    ClipStart(r.dx, r.sx, r.w);
    ClipStart(r.dy, r.sy, r.h);
    r.w = std::min({r.w, sw - r.sx, dw - r.dx});
    r.h = std::min({r.h, sh - r.sy, dh - r.dy});
    return r.w > 0 && r.h > 0;
}

class PaintFilter;

// Every handle of the run. Leaked on purpose: it must outlive the widgets that
// static destruction would otherwise meet after the application object is gone.
struct Table {
    // Guards every map and next. It is not recursive, so code run under it must not call a
    // function here that takes it again.
    std::mutex mutex;
    std::uint32_t next = 1;
    std::unordered_map<std::uint32_t, std::unique_ptr<Window>> windows;
    std::unordered_map<const QWidget*, HWND> byWidget;
    std::unordered_map<std::uint32_t, Context> contexts;
    std::unordered_map<std::uint32_t, std::unique_ptr<Bitmap>> bitmaps;
    PaintFilter* filter = nullptr;

    // Windows, contexts, bitmaps and NewHandle all draw from this counter, starting at 1, so 0
    // stays free to mean none.
    std::uint32_t NewId() { return next++; }
    // Each Find returns null for an unknown handle. The pointer stays valid until that entry is
    // erased.
    Window* FindWindow(HWND wnd) {
        auto it = windows.find(wnd);
        return it == windows.end() ? nullptr : it->second.get();
    }
    Bitmap* FindBitmap(HBITMAP bmp) {
        auto it = bitmaps.find(bmp);
        return it == bitmaps.end() ? nullptr : it->second.get();
    }
    Context* FindContext(HDC dc) {
        auto it = contexts.find(dc);
        return it == contexts.end() ? nullptr : &it->second;
    }
};

Table& Handles() {
    // A function-local static, so the table is built once on first use, whatever thread gets there
    // first.
    static Table* table = new Table;
    return *table;
}

// False when no application object exists yet, so nothing that needs the user-interface thread
// runs before one does.
bool OnGuiThread() {
    return QCoreApplication::instance() != nullptr &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

// At least 1×1, filled with the widget's palette Window colour, with old drawn at the top-left. A
// null image from a failed allocation is returned as it is, for the caller to check.
QImage NewBacking(const QWidget* widget, const QSize& size, const QImage* old) {
    QImage img(std::max(size.width(), 1), std::max(size.height(), 1), QImage::Format_RGB32);
    if (img.isNull()) return img;
    img.fill(widget->palette().color(QPalette::Window));
    if (old != nullptr && !old->isNull()) {
        QPainter p(&img);
        p.drawImage(0, 0, *old);
    }
    return img;
}

// Paints registered widgets from their backing images, runs the paint cycle of
// windows with a procedure, and keeps the images as large as the widgets.
class PaintFilter : public QObject {
public:
    // Only Paint, Resize and Show of widgets in byWidget are handled. Every other event goes on
    // untouched (false).
    bool eventFilter(QObject* obj, QEvent* ev) override {
        const QEvent::Type type = ev->type();
        if (type != QEvent::Paint && type != QEvent::Resize && type != QEvent::Show) return false;
        auto* widget = static_cast<QWidget*>(obj);
        Table& t = Handles();
        std::unique_lock lock(t.mutex);
        auto it = t.byWidget.find(widget);
        if (it == t.byWidget.end()) return false;
        const HWND id = it->second;
        Window* w = t.FindWindow(id);
        if (w == nullptr) return false;
        // Only the first show invalidates the whole client area, and only for a window with a
        // procedure. The event still goes on to the widget.
        if (type == QEvent::Show) {
            if (!w->shown && w->proc) w->invalid = QRegion(widget->rect());
            w->shown = true;
            return false;
        }
        // The backing only grows, so hidden pixels survive a shrink. Example: a 200×100 backing
        // resized to 150×300 becomes 200×300, with the old pixels at the top-left and the new
        // strip in the window colour.
        if (type == QEvent::Resize) {
            const QSize size = static_cast<QResizeEvent*>(ev)->size();
            if (size.width() > w->backing.width() || size.height() > w->backing.height()) {
                const QSize grown(std::max(size.width(), w->backing.width()),
                                  std::max(size.height(), w->backing.height()));
                QImage img = NewBacking(widget, grown, &w->backing);
                if (!img.isNull()) w->backing = std::move(img);
            }
            if (w->proc) w->invalid = QRegion(0, 0, size.width(), size.height());
            return false;
        }
        // Only the part of the paint region that is also invalid is erased and handed to the
        // procedure; the rest is shown from the backing as it is.
        const QRegion region = static_cast<QPaintEvent*>(ev)->region();
        const QRegion todo = region & w->invalid;
        // inPaint stops a second WM_PAINT from starting while the procedure's own drawing makes
        // the same window paint again.
        if (!todo.isEmpty() && w->proc && !w->inPaint) {
            {
                QPainter erase(&w->backing);
                for (const QRect& r : todo) erase.fillRect(r, widget->palette().color(QPalette::Window));
            }
            w->invalid -= todo;
            w->inPaint = true;
            const WindowProcedure proc = w->proc;
            const QPointer<QWidget> alive(widget);
            // The procedure draws through calls such as PaintOnDC and BitBlt, which take the lock,
            // so it runs unlocked.
            lock.unlock();
            TMessage paint;
            paint.Msg = WM_PAINT;
            proc(paint);
            lock.lock();
            // The procedure may have destroyed the window or the widget, so both are looked up
            // again. When either is gone the event is swallowed and nothing is drawn.
            w = t.FindWindow(id);
            if (w == nullptr || alive.isNull()) return true;
            w->inPaint = false;
        }
        // The whole paint region is copied from the backing. Returning true keeps the widget's own
        // paintEvent from running over it.
        QPainter p(widget);
        for (const QRect& r : region) p.drawImage(r.topLeft(), w->backing, r);
        return true;
    }
};

// A handle that is already gone is ignored. DestroyWindow and the destroyed signal may therefore
// both call this, in either order.
void ForgetWidget(Table& t, HWND wnd) {
    auto it = t.windows.find(wnd);
    if (it == t.windows.end()) return;
    t.byWidget.erase(it->second->widget.data());
    t.windows.erase(it);
}

// The shown pixels of a window rectangle, read on the user-interface thread.
QImage GrabWidget(QWidget* widget, const QRect& r) {
    // A grab that comes back at another size is scaled to r's size, so callers can place it by r's
    // coordinates.
    QImage img = widget->grab(r).toImage().convertToFormat(QImage::Format_ARGB32);
    if (!img.isNull() && img.size() != r.size()) img = img.scaled(r.size());
    return img;
}

}  // namespace

namespace {

// A handle for the widget; with a surface, the widget paints from a backing image.
HWND Register(QWidget* widget, bool surface) {
    // A widget that is already registered gets its first handle back, together with the surface
    // choice it was first registered with.
    if (widget == nullptr || !OnGuiThread()) return 0;
    Table& t = Handles();
    std::lock_guard lock(t.mutex);
    if (auto it = t.byWidget.find(widget); it != t.byWidget.end()) return it->second;
    auto w = std::make_unique<Window>();
    w->widget = widget;
    if (surface) {
        w->backing = NewBacking(widget, widget->size(), nullptr);
        // Failing here takes no id and installs nothing.
        if (w->backing.isNull()) return 0;
        // One filter object serves every surface window. It is made on first need and never
        // deleted.
        if (t.filter == nullptr) t.filter = new PaintFilter;
    }
    const HWND id = t.NewId();
    t.byWidget[widget] = id;
    t.windows[id] = std::move(w);
    if (surface) {
        // The filter fills the whole paint region from the backing, so Qt need not clear the
        // background first.
        widget->setAttribute(Qt::WA_OpaquePaintEvent);
        widget->installEventFilter(t.filter);
    }
    // Removes the table entry when the widget is deleted by anyone. The slot takes the lock, so no
    // registered widget may be deleted while the lock is held.
    QObject::connect(widget, &QObject::destroyed, [id] {
        Table& tt = Handles();
        std::lock_guard l(tt.mutex);
        ForgetWidget(tt, id);
    });
    return id;
}

}  // namespace

HWND RegisterWindow(void* widget) { return Register(static_cast<QWidget*>(widget), true); }

HWND RegisterControl(void* widget) { return Register(static_cast<QWidget*>(widget), false); }

// Walks from the widget up through its parents; a null widget gives 0.
HWND FindWindowOf(void* widgetPtr) {
    Table& t = Handles();
    std::lock_guard lock(t.mutex);
    for (const QWidget* w = static_cast<QWidget*>(widgetPtr); w != nullptr; w = w->parentWidget())
        if (auto it = t.byWidget.find(w); it != t.byWidget.end()) return it->second;
    return 0;
}

HWND CreatePaintWindow(int width, int height) {
    // Widgets need a QApplication, not merely a core application.
    if (!OnGuiThread() || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return 0;
    auto* widget = new QWidget;
    widget->resize(std::max(width, 1), std::max(height, 1));
    const HWND id = RegisterWindow(widget);
    if (id == 0) {
        delete widget;
        return 0;
    }
    Table& t = Handles();
    std::lock_guard lock(t.mutex);
    // RegisterWindow has already released its lock, so the handle is looked up again under a new
    // one.
    t.FindWindow(id)->owned = true;
    return id;
}

bool DestroyWindow(HWND wnd) {
    Table& t = Handles();
    QWidget* toDelete = nullptr;
    {
        std::lock_guard lock(t.mutex);
        Window* w = t.FindWindow(wnd);
        if (w == nullptr) return false;
        QWidget* widget = w->widget.data();
        if (widget != nullptr) {
            // A widget that outlives its handle stops painting from the backing image.
            widget->removeEventFilter(t.filter);
            if (w->owned) toDelete = widget;
        }
        ForgetWidget(t, wnd);
    }
    delete toDelete;  // outside the lock: its destroyed signal takes the lock
    return true;
}

bool IsWindow(HWND wnd) {
    Table& t = Handles();
    std::lock_guard lock(t.mutex);
    Window* w = t.FindWindow(wnd);
    // An entry whose widget has already been deleted counts as no window.
    return w != nullptr && !w->widget.isNull();
}

// Returns the visibility before the call. Any cmd other than SW_HIDE shows the window.
bool ShowWindow(HWND wnd, int cmd) {
    auto* widget = static_cast<QWidget*>(WindowWidget(wnd));
    if (widget == nullptr || !OnGuiThread()) return false;
    const bool wasVisible = widget->isVisible();
    widget->setVisible(cmd != SW_HIDE);
    return wasVisible;
}

void* WindowWidget(HWND wnd) {
    Table& t = Handles();
    std::lock_guard lock(t.mutex);
    Window* w = t.FindWindow(wnd);
    return w == nullptr ? nullptr : w->widget.data();
}

bool GetClientSize(HWND wnd, int* width, int* height) {
    auto* widget = static_cast<QWidget*>(WindowWidget(wnd));
    if (widget == nullptr) return false;
    if (width != nullptr) *width = widget->width();
    if (height != nullptr) *height = widget->height();
    return true;
}

void SetWindowProcedure(HWND wnd, WindowProcedure proc) {
    Table& t = Handles();
    std::lock_guard lock(t.mutex);
    if (Window* w = t.FindWindow(wnd)) w->proc = std::move(proc);
}

// The procedure runs without the lock, so it may call back into any function here.
bool CallWindowProcedure(HWND wnd, TMessage& message) {
    if (!OnGuiThread()) return false;
    WindowProcedure proc;
    {
        Table& t = Handles();
        std::lock_guard lock(t.mutex);
        Window* w = t.FindWindow(wnd);
        if (w == nullptr || w->widget.isNull() || !w->proc) return false;
        proc = w->proc;  // a copy: the procedure may replace itself or go
    }
    proc(message);
    return true;
}

// The erase flag is ignored, since the filter always erases. Every window is updated, but only a
// window with a procedure records the area as invalid, clipped to its client rectangle.
bool InvalidateRect(HWND wnd, const RECT* rect, bool) {
    if (!OnGuiThread()) return false;
    QWidget* widget = nullptr;
    QRect area;
    {
        Table& t = Handles();
        std::lock_guard lock(t.mutex);
        Window* w = t.FindWindow(wnd);
        if (w == nullptr || w->widget.isNull()) return false;
        widget = w->widget.data();
        area = rect == nullptr ? widget->rect()
                               : QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1));
        if (w->proc) w->invalid |= area & widget->rect();
    }
    widget->update(area);
    return true;
}

// repaint paints at once and enters the filter, which takes the lock. So the region is copied
// first and the lock released. The filter then removes what it painted from invalid.
bool UpdateWindow(HWND wnd) {
    if (!OnGuiThread()) return false;
    QWidget* widget = nullptr;
    QRegion invalid;
    {
        Table& t = Handles();
        std::lock_guard lock(t.mutex);
        Window* w = t.FindWindow(wnd);
        if (w == nullptr || w->widget.isNull()) return false;
        widget = w->widget.data();
        invalid = w->invalid;
    }
    if (!invalid.isEmpty()) widget->repaint(invalid);
    return true;
}

void SetWindowFrame(HWND wnd, const RECT& insets) {
    Table& t = Handles();
    std::lock_guard lock(t.mutex);
    if (Window* w = t.FindWindow(wnd)) w->frame = insets;
}

// Example: client origin (100, 50), a 200×100 widget and insets {4, 30, 4, 4} give {96, 20, 304,
// 154}.
bool GetWindowRect(HWND wnd, RECT* rect) {
    if (rect == nullptr || !OnGuiThread()) return false;
    Table& t = Handles();
    std::lock_guard lock(t.mutex);
    Window* w = t.FindWindow(wnd);
    if (w == nullptr || w->widget.isNull()) return false;
    const QWidget* widget = w->widget.data();
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    rect->left = origin.x() - w->frame.left;
    rect->top = origin.y() - w->frame.top;
    rect->right = origin.x() + widget->width() + w->frame.right;
    rect->bottom = origin.y() + widget->height() + w->frame.bottom;
    return true;
}

// False when there is no application object, so code run before one exists passes the assertions.
bool OffUiThread() { return QCoreApplication::instance() != nullptr && !OnGuiThread(); }

// The thread check is only a debug assertion. A zero window gives the screen context, which BitBlt
// treats as a memory context holding no bitmap.
HDC GetDC(HWND wnd) {
    assert(wnd == 0 || !OffUiThread());
    Table& t = Handles();
    std::lock_guard lock(t.mutex);
    if (wnd != 0 && t.FindWindow(wnd) == nullptr) return 0;
    const HDC id = t.NewId();
    Context c;
    c.wnd = wnd;
    c.screen = wnd == 0;
    t.contexts[id] = c;
    return id;
}

int ReleaseDC(HWND wnd, HDC dc) {
    Table& t = Handles();
    std::lock_guard lock(t.mutex);
    Context* c = t.FindContext(dc);
    // Only the window the context was got for can release it, and 0 releases only the screen
    // context. Memory and device contexts are refused here and go to DeleteDC.
    if (c == nullptr || c->wnd != wnd || (wnd == 0 && !c->screen)) return 0;
    t.contexts.erase(dc);
    detail::ForgetContextPen(dc);
    return 1;
}

// A new memory context holds no bitmap; as a source it copies nothing.
HDC CreateCompatibleDC(HDC) {
    Table& t = Handles();
    std::lock_guard lock(t.mutex);
    const HDC id = t.NewId();
    t.contexts[id] = Context{};
    return id;
}

bool DeleteDC(HDC dc) {
    Table& t = Handles();
    std::lock_guard lock(t.mutex);
    Context* c = t.FindContext(dc);
    // Window and screen contexts are refused, as they belong to ReleaseDC. The selected bitmap is
    // not deleted with the context.
    if (c == nullptr || c->wnd != 0 || c->screen) return false;
    t.contexts.erase(dc);
    detail::ForgetContextPen(dc);
    return true;
}

// Pens are checked against the context under the lock and then selected by the pen code, outside
// it.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj) {
    if (obj != 0 && detail::IsPen(obj)) {
        {
            Table& t = Handles();
            std::lock_guard lock(t.mutex);
            if (t.FindContext(dc) == nullptr) return 0;
        }
        return detail::SelectPen(dc, obj);
    }
    const bool font = obj != 0 && detail::IsFont(obj);
    // A context starts with the system font; handing that back (never 0) lets
    // the caller select it again. Fetched before the lock: fonts take their own
    // lock first and then this one.
    const HGDIOBJ systemFont = font ? GetStockObject(SYSTEM_FONT) : 0;
    Table& t = Handles();
    std::lock_guard lock(t.mutex);
    Context* c = t.FindContext(dc);
    if (c == nullptr) return 0;
    if (font) {
        const HGDIOBJ previous = std::exchange(c->text.font, obj);
        return previous != 0 ? previous : systemFont;
    }
    // Bitmaps go into memory contexts only.
    if (c->wnd != 0 || c->screen || c->device != nullptr) return 0;
    // 0 deselects, and an unknown bitmap handle is refused. The previous bitmap (possibly 0) is
    // returned.
    if (obj != 0 && t.FindBitmap(obj) == nullptr) return 0;
    return std::exchange(c->bitmap, obj);
}

// Tried as a font, then a pen, then a bitmap. A context that still holds a deleted bitmap keeps
// its id but finds nothing, so it acts as empty.
bool DeleteObject(HGDIOBJ obj) {
    if (detail::DeleteFont(obj) || detail::DeletePen(obj)) return true;
    Table& t = Handles();
    std::lock_guard lock(t.mutex);
    return t.bitmaps.erase(obj) != 0;
}

// The pixels are left uninitialised. A request over 0x7FFFFFFF bytes gets 0, for example 30000 ×
// 20000 × 4 = 2,400,000,000.
HBITMAP CreateDIBSection(HDC, int width, int height, void** bits) {
    if (bits != nullptr) *bits = nullptr;
    if (width <= 0 || height <= 0) return 0;
    const std::uint64_t bytes = std::uint64_t(width) * std::uint64_t(height) * 4u;
    // QImage addresses its rows with int byte counts; keep every bitmap wrappable.
    if (bytes > std::uint64_t(0x7FFFFFFF)) return 0;
    auto bmp = std::make_unique<Bitmap>();
    bmp->bits = static_cast<std::uint8_t*>(std::malloc(bytes));
    if (bmp->bits == nullptr) return 0;
    bmp->width = width;
    bmp->height = height;
    bmp->stride = std::size_t(width) * 4;
    if (bits != nullptr) *bits = bmp->bits;
    return detail::AddBitmap(std::move(bmp));
}

namespace detail {

// Frees with free, matching the malloc and calloc that filled bits.
Bitmap::~Bitmap() { std::free(bits); }

HBITMAP AddBitmap(std::unique_ptr<Bitmap> bitmap) {
    if (!bitmap) return 0;
    Table& t = Handles();
    std::lock_guard lock(t.mutex);
    const HBITMAP id = t.NewId();
    t.bitmaps[id] = std::move(bitmap);
    return id;
}

// The pointer is used after the lock is released, so it stays good only until DeleteObject erases
// the bitmap.
Bitmap* FindBitmap(HBITMAP bmp) {
    Table& t = Handles();
    std::lock_guard lock(t.mutex);
    return t.FindBitmap(bmp);
}

Bitmap* SelectedBitmap(HDC dc) {
    Table& t = Handles();
    std::lock_guard lock(t.mutex);
    Context* c = t.FindContext(dc);
    return c == nullptr ? nullptr : t.FindBitmap(c->bitmap);
}

// An unordered_map keeps element addresses while other entries come and go, so the pointer lasts
// until this context is erased.
TextState* ContextText(HDC dc) {
    Table& t = Handles();
    std::lock_guard lock(t.mutex);
    Context* c = t.FindContext(dc);
    return c == nullptr ? nullptr : &c->text;
}

std::uint32_t NewHandle() {
    Table& t = Handles();
    std::lock_guard lock(t.mutex);
    return t.NewId();
}

}  // namespace detail

// Any rop other than SRCCOPY fails. An empty size returns 1 only after both contexts are found.
int BitBlt(HDC dst, int dx, int dy, int w, int h, HDC src, int sx, int sy, std::uint32_t rop) {
    if (rop != SRCCOPY) return 0;
    Table& t = Handles();
    std::unique_lock lock(t.mutex);
    Context* sc = t.FindContext(src);
    Context* dc = t.FindContext(dst);
    if (sc == nullptr || dc == nullptr) return 0;
    const HWND srcWnd = sc->wnd;
    const HWND dstWnd = dc->wnd;
    const HBITMAP srcBmp = sc->bitmap;
    const HBITMAP dstBmp = dc->bitmap;
    if (w <= 0 || h <= 0) return 1;

    // The source as one image, wrapped without a copy when it is a bitmap.
    QImage source;
    CopyRect r{sx, sy, dx, dy, w, h};
    // The source is a window: the requested rectangle becomes its own image, and the part inside
    // the widget is grabbed.
    if (srcWnd != 0) {
        Window* sw = t.FindWindow(srcWnd);
        QWidget* widget = sw == nullptr ? nullptr : sw->widget.data();
        if (widget == nullptr) return 0;
        if (!OnGuiThread()) return 0;
        const int ww = widget->width();
        const int wh = widget->height();
        lock.unlock();  // grabbing paints the widget, and painting takes the lock
        // Example: sx = -10, w = 50 and a 30-wide widget give ix 0 and iw = min(40, 30) - 0 = 30.
        // The grab then lands at x = 10 in the 50-wide source.
        const std::int64_t ix = std::max<std::int64_t>(sx, 0), iy = std::max<std::int64_t>(sy, 0);
        const std::int64_t iw = std::min<std::int64_t>(std::int64_t(sx) + w, ww) - ix;
        const std::int64_t ih = std::min<std::int64_t>(std::int64_t(sy) + h, wh) - iy;
        const QRect inside = iw > 0 && ih > 0 ? QRect(int(ix), int(iy), int(iw), int(ih)) : QRect();
        QImage grabbed;
        if (!inside.isEmpty()) grabbed = GrabWidget(widget, inside);
        lock.lock();
        // The part of the rectangle outside the window reads as 0.
        source = QImage(w, h, QImage::Format_ARGB32);
        if (source.isNull()) return 0;
        source.fill(0);
        if (!grabbed.isNull()) {
            QPainter p(&source);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(int(ix - sx), int(iy - sy), grabbed);
        }
        // The source image now starts at (sx, sy), so the clip works from its origin.
        r.sx = 0;
        r.sy = 0;
        // While unlocked, the contexts may have been deleted, so they are found again.
        sc = t.FindContext(src);
        dc = t.FindContext(dst);
        if (sc == nullptr || dc == nullptr) return 0;
    } else {
        Bitmap* sb = t.FindBitmap(srcBmp);
        if (sb == nullptr) return 1;  // an empty memory context copies nothing
        if (sb->bitCount != 32) return 0;
        // A top-down bitmap is wrapped in place, without a copy.
        if (sb->topDown) {
            source = QImage(sb->bits, sb->width, sb->height, qsizetype(sb->stride), QImage::Format_ARGB32);
        } else {
            // A bottom-up section, as loaded from a file: turn it over once.
            source = QImage(sb->bits, sb->width, sb->height, qsizetype(sb->stride), QImage::Format_ARGB32)
                         .mirrored(false, true);
            if (source.isNull()) return 0;
        }
    }

    if (dstWnd != 0) {
        Window* dw = t.FindWindow(dstWnd);
        if (dw == nullptr || dw->widget.isNull()) return 0;
        QImage& back = dw->backing;
        // A null backing (a control) has no size, so the copy clips to nothing.
        if (!ClipCopy(r, source.width(), source.height(), back.width(), back.height())) return 1;
        // A window shows colour only, so its pixels are made opaque.
        for (int j = 0; j < r.h; ++j) {
            const auto* s = reinterpret_cast<const std::uint32_t*>(source.constScanLine(int(r.sy + j))) + r.sx;
            auto* d = reinterpret_cast<std::uint32_t*>(back.scanLine(int(r.dy + j))) + r.dx;
            for (int i = 0; i < r.w; ++i) d[i] = s[i] | 0xFF000000u;
        }
        QWidget* widget = dw->widget.data();
        const QRect area(int(r.dx), int(r.dy), int(r.w), int(r.h));
        // Otherwise the update is asked for on the user-interface thread: directly there, queued
        // to the widget from any other thread.
        if (dw->inPaint) return 1;  // the paint under way shows it
        if (OnGuiThread()) {
            widget->update(area);
        } else {
            QMetaObject::invokeMethod(widget, [widget, area] { widget->update(area); }, Qt::QueuedConnection);
        }
        return 1;
    }

    Bitmap* db = t.FindBitmap(dstBmp);
    // A memory context with no bitmap takes nothing and still succeeds.
    if (db == nullptr) return 1;
    if (db->bitCount != 32) return 0;
    if (!ClipCopy(r, source.width(), source.height(), db->width, db->height)) return 1;
    // The rows go through a buffer, so overlapping source and destination read the old pixels.
    if (srcWnd == 0 && srcBmp == dstBmp) {
        // Copy within one bitmap: take the rows out first so overlaps read the old pixels.
        std::vector<std::uint32_t> rows(std::size_t(r.w) * std::size_t(r.h));
        for (int j = 0; j < r.h; ++j)
            std::memcpy(&rows[std::size_t(j) * r.w], db->Row(int(r.sy + j)) + r.sx * 4, std::size_t(r.w) * 4);
        for (int j = 0; j < r.h; ++j)
            std::memcpy(db->Row(int(r.dy + j)) + r.dx * 4, &rows[std::size_t(j) * r.w], std::size_t(r.w) * 4);
        return 1;
    }
    for (int j = 0; j < r.h; ++j) {
        std::memcpy(db->Row(int(r.dy + j)) + r.dx * 4,
                    reinterpret_cast<const std::uint32_t*>(source.constScanLine(int(r.sy + j))) + r.sx,
                    std::size_t(r.w) * 4);
    }
    return 1;
}

// --- contexts of other devices, and painting on any context ---

HDC CreateDeviceDC(PaintDevice* device) {
    // The table keeps the pointer only; nothing here deletes the device.
    if (device == nullptr) return 0;
    Table& t = Handles();
    std::lock_guard lock(t.mutex);
    const HDC id = t.NewId();
    Context c;
    c.device = device;
    t.contexts[id] = c;
    return id;
}

PaintDevice* DeviceOfDC(HDC dc) {
    Table& t = Handles();
    std::lock_guard lock(t.mutex);
    Context* c = t.FindContext(dc);
    return c == nullptr ? nullptr : c->device;
}

bool IsScreenDC(HDC dc) {
    Table& t = Handles();
    std::lock_guard lock(t.mutex);
    Context* c = t.FindContext(dc);
    return c != nullptr && c->screen;
}

// A window gives a copy of its backing. A bitmap is wrapped without a copy, so the image is good
// only while that bitmap exists.
QImage ImageOfDC(HDC dc) {
    Table& t = Handles();
    std::lock_guard lock(t.mutex);
    Context* c = t.FindContext(dc);
    if (c == nullptr || c->device != nullptr) return QImage();
    if (c->wnd != 0) {
        Window* w = t.FindWindow(c->wnd);
        return w == nullptr ? QImage() : w->backing.copy();
    }
    // Only a top-down 32-bit bitmap is one image in memory order.
    Bitmap* b = t.FindBitmap(c->bitmap);
    if (b == nullptr || b->bitCount != 32 || !b->topDown) return QImage();
    return QImage(b->bits, b->width, b->height, qsizetype(b->stride), QImage::Format_ARGB32);
}

// A device is painted through its own painter with the lock released. A window's backing is
// painted with the lock held, so paint must not call functions here that lock; the repaint is
// skipped during its WM_PAINT. A memory context gives false.
bool PaintOnDC(HDC dc, const std::function<void(QPainter&)>& paint, const QRect& area) {
    Table& t = Handles();
    std::unique_lock lock(t.mutex);
    Context* c = t.FindContext(dc);
    if (c == nullptr) return false;
    if (c->device != nullptr) {
        PaintDevice* device = c->device;
        lock.unlock();
        QPainter* painter = device->Painter();
        if (painter == nullptr) return false;
        paint(*painter);
        return true;
    }
    if (c->wnd != 0) {
        Window* w = t.FindWindow(c->wnd);
        if (w == nullptr || w->widget.isNull() || w->backing.isNull() || !OnGuiThread()) return false;
        {
            QPainter p(&w->backing);
            paint(p);
        }
        if (!w->inPaint) w->widget->update(area);
        return true;
    }
    return false;
}

}  // namespace win
