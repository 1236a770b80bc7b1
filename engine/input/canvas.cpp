/*
 * Binds shared document data to a view and an event handler, and turns raw contacts into either
 * painting or a two-finger view gesture. A single contact is passed on as mouse down, move and up.
 * A second contact starts a pinch whose offset, zoom and rotation are recomputed on each move. The
 * pinch is previewed by rendering with temporarily changed view settings or by stretching a cached
 * snapshot, and committed on release. Touch handlers take the document lock before the canvas
 * lock, the repaint helpers show the view's dirty regions in a Win32 window, and the free
 * functions render a fitted snapshot or draw an image as a turned, scaled quad.
 */
#include "engine/input/canvas.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/base/numeric.h"
#include "engine/base/system.h"
#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/document/undo.h"
#include "engine/image/texmap.h"
#include "engine/input/command_hooks.h"
#include "engine/input/control.h"
#include "engine/input/event.h"
#include "engine/input/manager.h"
#include "engine/view/floating/view_floating.h"
#include "engine/view/view.h"
#include "engine/view/view_command.h"
#include "engine/view/view_event.h"
#include "engine/view/view_info.h"
#include "platform/win/gdi_pen.h"

namespace neet {
namespace {

// Gives each canvas a distinct serial; it is atomic so canvases built on different threads still
// differ.
std::atomic<int32_t> gCanvasSerial{0};

constexpr double kDegree = M_PI / 180.0;

}  // namespace

// Each source corner is shifted by the pivot (cx,cy), scaled, turned by angle, optionally flipped
// in x, and placed at (x,y). Example: a 100x50 image with pivot (50,25), scale 2 and angle 0,
// placed at (300,200), puts corner (0,0) at (200,150). Mirroring also swaps the texture corners
// left to right.
bool TexmapAt(CImageViewWin32* dst, CImage32* src, double x, double y, double angle, double scale, bool mirror,
              double cx, double cy) {
    if (dst == nullptr || src == nullptr) return false;
    const double w = src->Width(), h = src->Height();
    const double corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    const double mirrored[4][2] = {{w, 0}, {0, 0}, {0, h}, {w, h}};
    const double c = std::cos(angle), s = std::sin(angle);
    CTexmapVertex quad;
    for (int i = 0; i < 4; ++i) {
        const double px = (corners[i][0] - cx) * scale, py = (corners[i][1] - cy) * scale;
        double tx = px * c - py * s;
        const double ty = px * s + py * c;
        if (mirror) tx = -tx;
        const double* uv = mirror ? mirrored[i] : corners[i];
        quad.Add(tx + x, ty + y, uv[0], uv[1]);
    }
    CTexmapInfo info;
    return TexmapOld<CImageViewWin32, CImage32>(&info, dst, src, nullptr, &quad);
}

// Renders the whole document fitted into w by h at zoom min(w/width, h/height), centred; e.g.
// 400x400 for a 2000x1000 document gives 0.2. Returns false without a document or image, with a
// size not above zero, or when the resize fails. The zoom is written only on success.
bool GetViewCache(CMangaView* view, CImage32* image, int w, int h, double* zoom) {
    CMangaEngine* core = view != nullptr ? view->Core() : nullptr;
    if (core == nullptr || image == nullptr || w <= 0 || h <= 0 || core->width <= 0 || core->height <= 0) return false;
    // A view of its own, fitted to the size: the window's view keeps its place.
    CMangaView fit(core);
    fit.ResizeView(w, h);
    fit.info->SetZoom(std::min(static_cast<double>(w) / core->width, static_cast<double>(h) / core->height));
    fit.SetViewCenter();
    fit.UpdateView(0, kViewStateFastHalf);
    fit.Dirty().Clear();
    if (!image->Resize(w, h)) return false;
    {
        std::lock_guard lock(fit.ViewImageLock());
        image->Blt(0, 0, fit.View(), 0, 0, w, h);
    }
    if (zoom != nullptr) *zoom = fit.info->Zoom();
    return true;
}

QuokkaCanvas::QuokkaCanvas() { Construct(nullptr, nullptr); }

QuokkaCanvas::QuokkaCanvas(QuokkaData* d) { Construct(d, nullptr); }

QuokkaCanvas::QuokkaCanvas(QuokkaData* d, EventFactory f) { Construct(d, std::move(f)); }

// Data that is passed in is referenced through the manager; otherwise new data is created, and the
// destructor frees it either way. The factory, when set, builds the event in place of a plain
// CMangaEvent.
void QuokkaCanvas::Construct(QuokkaData* d, EventFactory f) {
    factory = std::move(f);
    serial = gCanvasSerial.fetch_add(1);
    data = d != nullptr ? AM()->ReferenceData(d) : AM()->CreateData();
    InitViewEvent();
}

// The event is built on a pointer into the view, so it goes first, then the view, and the data
// last.
QuokkaCanvas::~QuokkaCanvas() {
    event.reset();
    view.reset();
    if (data != nullptr) AM()->FreeData(data);
}

CMangaEngine* QuokkaCanvas::Core() const { return data != nullptr ? data->Core() : nullptr; }

void QuokkaCanvas::InitViewEvent() {
    // The old event is dropped before the view it was built on is replaced, and the gesture state
    // and counters start from zero again.
    event.reset();
    view = std::make_unique<CMangaView>(Core());
    QuokkaManager* m = AM();
    CMangaUndo* undo = data != nullptr ? data->Undo() : nullptr;
    event = factory ? factory(view.get(), undo, m->Control(), m->Tablet())
                    : std::make_unique<CMangaEvent>(view.get(), undo, m->Control(), m->Tablet());
    viewCacheZoom = 1.0;
    // An all-ones id, so the next GetViewCache renders unless EditID equals it.
    viewCacheEditId = static_cast<uint64_t>(-1);
    InitMtPos();
    pinchCenterX = pinchCenterY = 0;
    pinching = false;
    lastRedraw = 0;
    mouseDownCount = brushCancelCount = ignoreMouseCount = 0;
    wheel = 0;
}

void QuokkaCanvas::Initialize(int width, int height, TLayerType kind, int dpi) {
    CMangaEngine* core = Core();
    if (core == nullptr) return;
    CMangaCoreLock lock(core);
    core->Initialize(width, height, kind);
    core->SetDpi(dpi);
}

// Points both the data and the view at the new core; the event is kept.
void QuokkaCanvas::SetCore(CMangaEngine* core) {
    if (data == nullptr) return;
    data->SetCore(core);
    view->SetCore(core);
}

void QuokkaCanvas::OnResize(int width, int height) {
    CMangaCoreLock lock(Core());
    view->event->OnResize(width, height);
    view->UpdateView(0);
}

// --- contacts ---

QuokkaCanvas::TouchEvent* QuokkaCanvas::Find(int id) {
    for (auto& t : touches)
        if (t.id == id) return &t;
    return nullptr;
}

const QuokkaCanvas::TouchEvent* QuokkaCanvas::FindTouch(int id) const {
    for (const auto& t : touches)
        if (t.id == id) return &t;
    return nullptr;
}

bool QuokkaCanvas::TouchExists(TouchType kind) const {
    return std::any_of(touches.begin(), touches.end(), [kind](const TouchEvent& t) { return t.kind == kind; });
}

// Ticks since the contact's last update, or 0 for an unknown id.
uint64_t QuokkaCanvas::TouchDif(int id) const {
    const TouchEvent* t = FindTouch(id);
    return t == nullptr ? 0 : NTick() - t->tick;
}

// A finger keeps the default: 1 when single-touch painting is on, 0 otherwise. Mouse contacts map
// left to 1, right to 2 and middle to 4.
int32_t QuokkaCanvas::GetButtonType(int id) const {
    int32_t button = AM()->GetSingleTouchPaint() ? 1 : 0;
    for (const auto& t : touches) {
        if (t.id != id) continue;
        if (t.kind == TouchMouseLeft)
            button = 1;
        else if (t.kind == TouchMouseMiddle)
            button = 4;
        else if (t.kind == TouchMouseRight)
            button = 2;
    }
    return button;
}

// Mean of the first two contacts' start points; one contact gives its own point, and none gives
// (0,0).
void QuokkaCanvas::GetPinchCenterFirst(double* x, double* y) const {
    const std::size_t n = std::min<std::size_t>(touches.size(), 2);
    double sx = 0, sy = 0;
    for (std::size_t i = 0; i < n; ++i) sx += touches[i].startX, sy += touches[i].startY;
    *x = n > 0 ? sx / n : 0;
    *y = n > 0 ? sy / n : 0;
}

void QuokkaCanvas::GetPinchCenterCurrent(double* x, double* y) const {
    const std::size_t n = std::min<std::size_t>(touches.size(), 2);
    double sx = 0, sy = 0;
    for (std::size_t i = 0; i < n; ++i) sx += touches[i].x, sy += touches[i].y;
    *x = n > 0 ? sx / n : 0;
    *y = n > 0 ? sy / n : 0;
}

// Scale of the cache relative to the view, e.g. view zoom 1, a cache rendered at 0.25 and pinch
// 1.5 give 6.
void QuokkaCanvas::GetViewCacheMatrix3(double* scale, double* rot, double* x, double* y) const {
    *scale = view->info->Zoom() / viewCacheZoom * pinchZoom;
    *rot = view->info->Rot() + pinchRot;
    *x = *y = 0;
}

void QuokkaCanvas::InitMtPos() {
    pinchOffsetX = pinchOffsetY = 0;
    pinchZoom = 1.0;
    pinchRot = 0;
}

void QuokkaCanvas::TouchRemove(int id) {
    auto it = std::find_if(touches.begin(), touches.end(), [id](const TouchEvent& t) { return t.id == id; });
    if (it != touches.end()) touches.erase(it);
}

// Zoom is the ratio of the current to the starting finger distance, e.g. 100 to 150 gives 1.5, and
// it stays 1 when either distance is 0. Rotation is the change in the fingers' angle, applied only
// when the manager allows it and negated for a mirrored view.
void QuokkaCanvas::PinchUpdate() {
    double sx = 0, sy = 0, cx = 0, cy = 0;
    GetPinchCenterFirst(&sx, &sy);
    GetPinchCenterCurrent(&cx, &cy);
    pinchOffsetX = cx - sx;
    pinchOffsetY = cy - sy;
    pinchZoom = 1.0;
    pinchRot = 0;
    if (touches.size() < 2) return;
    const TouchEvent& a = touches[0];
    const TouchEvent& b = touches[1];
    const double sdx = a.startX - b.startX, sdy = a.startY - b.startY;
    const double cdx = a.x - b.x, cdy = a.y - b.y;
    const double d0 = std::hypot(sdx, sdy), d1 = std::hypot(cdx, cdy);
    if (AM()->GetMultiTouchRotate()) {
        pinchRot = Atan3(sdy, sdx) - Atan3(cdy, cdx);
        if (view->info->UseMirror()) pinchRot = -pinchRot;
    }
    if (d0 > 0 && d1 > 0) pinchZoom = d1 / d0;
}

// Re-renders only when the document's EditID differs from the last render. The zoom is kept only
// when rendering succeeds, and the cache, possibly old, is always returned.
CImage32* QuokkaCanvas::GetViewCache(int width, int height) {
    CMangaEngine* core = Core();
    if (core != nullptr && core->EditID() != viewCacheEditId) {
        viewCacheEditId = core->EditID();
        double zoom = 1.0;
        if (neet::GetViewCache(view.get(), &viewCache, width, height, &zoom)) viewCacheZoom = zoom;
    }
    return &viewCache;
}

uint32_t QuokkaCanvas::OnTouchPress(double x, double y, double pressure, int id, TouchType kind) {
    // The document lock is taken before the canvas lock, the same order as in move and release.
    CMangaCoreLock documentLock(Core());
    std::lock_guard lock(canvasLock);
    TouchEvent* existing = Find(id);
    if (existing != nullptr) {
        existing->x = x;
        existing->y = y;
        existing->pressure = pressure;
        existing->tick = NTick();
    }
    // A blocking contact refuses every press. A mouse press while a finger is down is refused and
    // counted, and neither refused press is stored.
    if (TouchExists(TouchBlocking)) return 0;
    if (TouchExists(TouchFinger) && IsMouse(kind)) {
        ++ignoreMouseCount;
        return 0;
    }
    // A finger landing during a stroke cancels that stroke and counts the cancellation.
    if (kind == TouchFinger && event->Brushing()) {
        event->OnCancelBrush(0);
        ++brushCancelCount;
    }
    if (existing == nullptr) {
        TouchEvent t;
        t.x = t.startX = x;
        t.y = t.startY = y;
        t.pressure = t.startPressure = pressure;
        t.tick = NTick();
        t.id = id;
        t.kind = kind;
        touches.push_back(t);
    }
    // Only the first contact reaches the event as a mouse press.
    if (touches.size() == 1) {
        const uint32_t result = event->OnMouseDown(0, GetButtonType(id), x, y, pressure);
        ++mouseDownCount;
        return result;
    }
    if (touches.size() == 2) {
        // Start points are reset to the current ones so the pinch is measured from the second
        // press. Its centre is kept in image coordinates for the snapshot preview.
        for (auto& t : touches) {
            t.startX = t.x;
            t.startY = t.y;
            t.startPressure = t.pressure;
        }
        double mx = 0, my = 0;
        GetPinchCenterFirst(&mx, &my);
        view->ClientToImage(mx, my, &pinchCenterX, &pinchCenterY);
        CMangaEngine* core = Core();
        if (AM()->GetMipmapTest() && core != nullptr && core->EditID() != viewCacheEditId) {
            // The snapshot is square, with a side equal to the mean of the client width and
            // height.
            const int side = (view->ClientWidth() + view->ClientHeight()) / 2;
            GetViewCache(side, side);
        }
    }
    PinchUpdate();
    pinching = true;
    return 0;
}

uint32_t QuokkaCanvas::OnTouchMove(double x, double y, double pressure, int id) {
    CMangaCoreLock documentLock(Core());
    std::lock_guard lock(canvasLock);
    if (TouchEvent* t = Find(id)) {
        t->x = x;
        t->y = y;
        t->pressure = pressure;
        t->tick = NTick();
    }
    if (touches.size() < 2) return event->OnMouseMove(0, GetButtonType(id), x, y, pressure);
    PinchUpdate();
    const uint64_t now = NTick();
    // Previews only in view mode 0, at most once per kGestureRedrawMs, and only for the id
    // LastTouchId returns, so the moves of both fingers do not each redraw.
    if (AM()->GetViewMode() == 0 && now - lastRedraw >= kGestureRedrawMs && id == LastTouchId()) {
        if (AM()->GetMipmapTest())
            GestureRedrawMipmap();
        else
            GestureRedrawView();
        lastRedraw = NTick();
    }
    return 0;
}

uint32_t QuokkaCanvas::OnTouchRelease(double x, double y, double pressure, int id) {
    CMangaCoreLock documentLock(Core());
    std::lock_guard lock(canvasLock);
    uint32_t result = 0;
    // The mouse release goes to the event only while at most one contact is registered.
    if (touches.size() <= 1) {
        result = event->OnMouseUp(0, GetButtonType(id), x, y, pressure);
        --mouseDownCount;
    }
    // Commits the pinch: zoom is multiplied by the pinch zoom, rotation is added, and the image
    // point under the starting centre is placed at the current centre.
    if (pinching && touches.size() <= 2) {
        double sx = 0, sy = 0, cx = 0, cy = 0, px = 0, py = 0;
        GetPinchCenterFirst(&sx, &sy);
        GetPinchCenterCurrent(&cx, &cy);
        view->ClientToImage(sx, sy, &px, &py);
        CMangaViewInfo& info = *view->info;
        info.SetZoom(info.Zoom() * pinchZoom);
        const double sum = info.Rot() + pinchRot;
        // Only a sum near 0 snaps: an angle just under a full turn stays.
        info.SetRot(std::fabs(sum) < kAdjustRotDeg * kDegree ? 0.0 : sum);
        view->SetViewAt(px, py, static_cast<int>(cx), static_cast<int>(cy));
        view->UpdateView(0);
        pinching = false;
        InitMtPos();
    }
    TouchRemove(id);
    return result;
}

// Applies the pinch on top of the stored view values, renders, then restores them, so each move
// starts from the same base and only the release commits.
void QuokkaCanvas::GestureRedrawView() {
    CMangaViewInfo& info = *view->info;
    const double vx = info.ViewX(), vy = info.ViewY(), zoom = info.Zoom(), rot = info.Rot();
    double sx = 0, sy = 0, cx = 0, cy = 0, px = 0, py = 0;
    GetPinchCenterFirst(&sx, &sy);
    GetPinchCenterCurrent(&cx, &cy);
    view->ClientToImage(sx, sy, &px, &py);
    info.SetZoom(zoom * pinchZoom);
    info.SetRot(rot + pinchRot);
    view->SetViewAt(px, py, static_cast<int>(cx), static_cast<int>(cy));
    view->UpdateView(0);
    // The gesture stays relative to the view of the second press.
    info.SetZoom(zoom);
    info.SetRot(rot);
    info.SetView(vx, vy);
}

void QuokkaCanvas::GestureRedrawMipmap() {
    CMangaEngine* core = Core();
    if (core == nullptr || core->width <= 0 || core->height <= 0) return;
    std::lock_guard lock(view->ViewImageLock());
    CImageViewWin32* image = view->View();
    // The background is the system's outer colour, or a fixed grey without system settings.
    image->Fill(core->system != nullptr ? core->system->outerColor : TBpp32(0xFF707070u));
    if (viewCache.Width() > 0 && viewCache.Height() > 0) {
        double cx = 0, cy = 0;
        GetPinchCenterCurrent(&cx, &cy);
        const double s = view->info->Zoom() / viewCacheZoom * pinchZoom;
        const double cw = viewCache.Width(), ch = viewCache.Height();
        // The pinch centre's place in the cache follows from its share of the document size, e.g.
        // image (500,250) of 1000x500 in a 400x400 cache lands at (200,200). Mode 1 draws the
        // cache turned about that spot. Other modes stretch it unturned so that spot sits at the
        // current centre.
        const double ratioX = pinchCenterX / core->width, ratioY = pinchCenterY / core->height;
        if (AM()->GetMipmapTestMode() == 1) {
            TexmapAt(image, &viewCache, cx, cy, -(view->info->Rot() + pinchRot), s, view->info->UseMirror(),
                     cw * ratioX, ch * ratioY);
        } else {
            image->BltStr(static_cast<int>(cx - cw * s * ratioX), static_cast<int>(cy - ch * s * ratioY),
                          static_cast<int>(cw * s), static_cast<int>(ch * s), &viewCache);
        }
    }
    view->PushDisplay(0, image);
}

// --- forwarding ---

uint32_t QuokkaCanvas::OnKeyDown(uint16_t key) { return event->OnKeyDown(0, key); }
uint32_t QuokkaCanvas::OnKeyUp(uint16_t key) { return event->OnKeyUp(0, key); }
uint32_t QuokkaCanvas::OnDoubleClick() { return event->OnMouseDouble(0); }

// Deltas add up and fire one wheel step per 120, and after firing the rest is dropped. For
// example, +60 then +60 fires once, and -200 fires once with the extra 80 lost.
void QuokkaCanvas::OnMouseWheel(int delta) {
    wheel += delta;
    if (wheel <= -120) event->OnWheelDown(0);
    if (wheel >= 120) event->OnWheelUp(0);
    if (std::abs(wheel) >= 120) wheel = 0;
}

void QuokkaCanvas::OnMouseWheel(double x, double y, int delta) {
    wheel += delta;
    if (wheel <= -120) event->OnWheelDown(0, x, y);
    if (wheel >= 120) event->OnWheelUp(0, x, y);
    if (std::abs(wheel) >= 120) wheel = 0;
}

// Goes through the undo hook, returning 0 without a hook or data; a null out is replaced by a
// local.
uint32_t QuokkaCanvas::UndoRedo(int redo, int* out) {
    int local = 0;
    auto* act = CommandHooks().UndoRedoAct;
    if (act == nullptr || data == nullptr) return 0;
    return act(redo, 0, Core(), view.get(), data->Undo(), out != nullptr ? out : &local);
}

uint32_t QuokkaCanvas::OnUndo() { return UndoRedo(0, nullptr); }
uint32_t QuokkaCanvas::OnRedo() { return UndoRedo(1, nullptr); }
uint32_t QuokkaCanvas::OnUndo(int* out) { return UndoRedo(0, out); }
uint32_t QuokkaCanvas::OnRedo(int* out) { return UndoRedo(1, out); }
bool QuokkaCanvas::CanUndo() const { return data != nullptr && data->Undo()->CanUndo(); }
bool QuokkaCanvas::CanRedo() const { return data != nullptr && data->Undo()->CanRedo(); }

// --- repaint ---

void QuokkaCanvas::OnUpdateView() {
    CMangaCoreLock lock(Core());
    view->UpdateView(0);
}

void QuokkaCanvas::OnUpdateViewDirty() {
    CMangaCoreLock lock(Core());
    view->UpdateViewDirty(0);
}

void QuokkaCanvas::OnDisplay() { view->DisplayView(0); }

bool QuokkaCanvas::NeedRepaint(NRECT* out) { return NeedRepaint(out, false); }

// With clear, the regions are taken off the list and merged; without it, the list is only read.
bool QuokkaCanvas::NeedRepaint(NRECT* out, bool clear) {
    CImageViewDirty& dirty = view->Dirty();
    if (clear) {
        const std::vector<CImageViewDirty::Region> taken = dirty.Take();
        if (taken.empty()) return false;
        NRECT all;
        for (const auto& r : taken) all.Add(&r.rect);
        if (out != nullptr) *out = all;
        return true;
    }
    if (dirty.Size() == 0) return false;
    if (out != nullptr) *out = dirty.Rect();
    return true;
}

NRECT QuokkaCanvas::Win32Repaint(win::HWND wnd) {
    const std::vector<CImageViewDirty::Region> taken = view->Dirty().Take();
    std::lock_guard lock(view->ViewImageLock());
    // With nothing dirty, the whole view image is shown at the origin. Otherwise only regions on
    // the same view image as the first are merged and shown as one rectangle.
    if (taken.empty()) {
        view->View()->Display(wnd, 0, 0);
        return NRECT();
    }
    CImageViewWin32* first = taken.front().view;
    NRECT all;
    for (const auto& r : taken)
        if (r.view == first) all.Add(&r.rect);
    if (first != nullptr) first->Display(wnd, &all);
    return all;
}

// Unlike Win32Repaint, every region is shown on its own view image, and count reports how many
// regions were taken.
NRECT QuokkaCanvas::Win32Repaint2(win::HWND wnd, unsigned long long* count) {
    const std::vector<CImageViewDirty::Region> taken = view->Dirty().Take();
    if (count != nullptr) *count = taken.size();
    std::lock_guard lock(view->ViewImageLock());
    if (taken.empty()) {
        view->View()->Display(wnd, 0, 0);
        return NRECT();
    }
    NRECT all;
    for (const auto& r : taken) {
        if (r.view != nullptr) r.view->Display(wnd, &r.rect);
        all.Add(&r.rect);
    }
    return all;
}

// Each item gets its own pen, which is deselected and deleted before the next. GDI Arc with equal
// start and end radials draws the full ellipse.
std::size_t QuokkaCanvas::Win32DrawViewCommand(win::HWND wnd) {
    return ViewDrawCommandTake([wnd](const CViewDrawCommand& list) {
        const auto rgb = [](TBpp32 c) { return win::RGB(c.r, c.g, c.b); };
        if (!list.lines.empty()) {
            const win::HDC dc = win::GetDC(wnd);
            for (const auto& l : list.lines) {
                const win::HPEN pen = win::CreatePen(win::PS_SOLID, 1, rgb(l.color));
                const win::HGDIOBJ old = win::SelectObject(dc, pen);
                win::MoveToEx(dc, l.x0, l.y0, nullptr);
                win::LineTo(dc, l.x1, l.y1);
                win::SelectObject(dc, old);
                win::DeleteObject(pen);
            }
            win::ReleaseDC(wnd, dc);
        }
        if (!list.ellipses.empty()) {
            const win::HDC dc = win::GetDC(wnd);
            for (const auto& e : list.ellipses) {
                const win::HPEN pen = win::CreatePen(win::PS_SOLID, 1, rgb(e.color));
                const win::HGDIOBJ old = win::SelectObject(dc, pen);
                win::Arc(dc, e.x0, e.y0, e.x1, e.y1, e.x0, e.y0, e.x0, e.y0);
                win::SelectObject(dc, old);
                win::DeleteObject(pen);
            }
            win::ReleaseDC(wnd, dc);
        }
    });
}

// No ants are drawn while brushing. The selection offset is rounded half up, e.g. -1.5 gives -1,
// and a part being moved adds the floating offset.
bool QuokkaCanvas::OnAnts() {
    if (event == nullptr || view == nullptr || event->Brushing()) return false;
    int x = FloorSat(event->SelectMoveX() + 0.5);
    int y = FloorSat(event->SelectMoveY() + 0.5);
    const CMangaEventMouse* mouse = event->Mouse();
    CMangaViewFloating* floating = view->floating;
    if (mouse != nullptr && mouse->partMove && floating != nullptr) {
        x += TruncSat(floating->MovePartOfsX(floating->axisLock));
        y += TruncSat(floating->MovePartOfsY(floating->axisLock));
    }
    // One counter for every canvas, so that all windows' dashes move alike.
    static std::atomic<int> antsCounter{0};
    const int phase = antsCounter.fetch_add(1);
    return view->event->OnAnts(0, phase, x, y, mouse != nullptr && mouse->selectMove);
}

}  // namespace neet
