// The view object: construction, sizing, the window ↔ document mappings,
// the scroll bars, the dirty marks and showing or pushing (the update
// pipeline itself is in view_update.cpp).
#include "engine/view/view.h"

#include <cmath>

#include "engine/base/numeric.h"
#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/view/floating/view_floating.h"
#include "engine/view/overlays/view_aux.h"
#include "engine/view/tile_cache.h"
#include "engine/view/view_draw.h"
#include "engine/view/view_event.h"
#include "engine/view/view_filter.h"

namespace neet {

// Every helper object gets the view as its owner.
CMangaView::CMangaView(CMangaEngine* doc)
    : document(doc),
      info(std::make_unique<CMangaViewInfo>(this)),
      aux(std::make_unique<CMangaViewAux>(this)),
      floating(nullptr),
      draw(std::make_unique<CMangaViewDraw>(this)),
      filter(std::make_unique<CMangaViewFilter>(this)),
      event(std::make_unique<CMangaViewEvent>(this)),
      tileCache(std::make_unique<CMangaViewGPU>(this)),
      view(std::make_unique<CImageViewWin32>()),
      tmp(std::make_unique<CImage32>()),
      viewCache(std::make_unique<CImageViewWin32>()),
      margin(std::make_unique<CImageViewWin32>()),
      ownFloating(std::make_unique<CMangaViewFloating>(this)) {
    // Assigned in the body because ownFloating is sure to exist only after all member initializers
    // have run. ReplaceFloat can later point floating elsewhere, while ownFloating keeps
    // ownership.
    floating = ownFloating.get();
}

// Empties every scroll-cache entry and releases their images.
CMangaView::~CMangaView() { scrollCache.ClearScrollCache(); }

CMangaSystem* CMangaView::System() const { return document != nullptr ? document->system : nullptr; }
// A view without a document acts as a 1 × 1 canvas.
int CMangaView::CanvasWidth() const { return document != nullptr ? document->width : 1; }
int CMangaView::CanvasHeight() const { return document != nullptr ? document->height : 1; }
// Each option is off without a document or system.
bool CMangaView::MarginOption() const { return System() != nullptr && System()->viewFlag1; }
bool CMangaView::ScrollCacheOption() const { return System() != nullptr && System()->viewFlag2; }
bool CMangaView::TileCacheOption() const { return System() != nullptr && System()->viewFlag3; }
bool CMangaView::ViewCacheOption() const { return System() != nullptr && System()->keepViewCopy; }
TBpp32 CMangaView::OuterColor() const { return System() != nullptr ? System()->outerColor : TBpp32(0xFF707070u); }

CMangaViewFloating* CMangaView::ReplaceFloat(CMangaViewFloating* f) {
    // Returns the previous object so the caller can put it back; nothing is freed.
    CMangaViewFloating* previous = floating;
    floating = f;
    return previous;
}

// --- geometry ---

void CMangaView::ClientToImage(double cx, double cy, double* px, double* py) const {
    const CMangaViewInfo& v = *info;
    // Without rotation or mirroring, the older mapping is used.
    if (!v.UseRM()) {
        v.ClientToImageOld(cx, cy, px, py);
        return;
    }
    const double r = v.rotation, c = std::cos(r), s = std::sin(r);
    // Undoes ImageToClient in reverse: an offset from the window centre, scaled, rotated, minus
    // the view offset, divided by zoom, plus the canvas centre.
    const double m = v.scaleX * (cx - clientWidth * 0.5), f = v.scaleY * (cy - clientHeight * 0.5);
    *px = CanvasWidth() * 0.5 + (m * c - f * s - v.viewX) / v.zoom;
    *py = CanvasHeight() * 0.5 + (m * s + f * c - v.viewY) / v.zoom;
}

void CMangaView::ImageToClient(double px, double py, double* cx, double* cy) const {
    const CMangaViewInfo& v = *info;
    if (!v.UseRM()) {
        v.ImageToClientOld(px, py, cx, cy);
        return;
    }
    const double r = v.rotation, c = std::cos(r), s = std::sin(r);
    // The offset from the canvas centre is zoomed and shifted by the view offset, then rotated and
    // scaled about the window centre.
    const double a = (px - CanvasWidth() * 0.5) * v.zoom + v.viewX, b = (py - CanvasHeight() * 0.5) * v.zoom + v.viewY;
    *cx = clientWidth * 0.5 + (a * c + b * s) * v.scaleX;
    *cy = clientHeight * 0.5 + (-a * s + b * c) * v.scaleY;
}

void CMangaView::GetViewCenter(double* px, double* py) const {
    // The document point under the centre of the window.
    ClientToImage(clientWidth * 0.5, clientHeight * 0.5, px, py);
}

void CMangaView::SetViewCenter(double px, double py) {
    // Sets the view offset so that (px, py) maps to the window centre at any rotation, since a and
    // b in ImageToClient then come to 0.
    info->SetView((CanvasWidth() * 0.5 - px) * info->zoom, (CanvasHeight() * 0.5 - py) * info->zoom);
}

// Zero offset puts the canvas centre at the window centre.
void CMangaView::SetViewCenter() { info->SetView(0.0, 0.0); }

void CMangaView::SetViewAt(double px, double py, double cx, double cy) {
    CMangaViewInfo& v = *info;
    // x != x is true only for NaN. Any NaN input leaves the view unchanged.
    if (px != px || py != py || cx != cx || cy != cy) return;
    v.SetView(0.0, 0.0);
    // First centres (px, py), then adds the rotated offset of (cx, cy) from the window centre,
    // flipped horizontally under mirroring. This puts (px, py) under (cx, cy).
    v.AddView((CanvasWidth() * 0.5 - px) * v.zoom, (CanvasHeight() * 0.5 - py) * v.zoom);
    const double u = (v.UseMirror() ? clientWidth - cx : cx) - clientWidth * 0.5;
    const double w = cy - clientHeight * 0.5;
    const double c = std::cos(v.rotation), s = std::sin(v.rotation);
    v.AddView(u * c - w * s, w * c + u * s);
}

// For example, px 150, rect.x 100 and scale 0.5 give 25.
void CMangaView::ImageToView(double px, double py, double scale, const NRECT& rect, double* x, double* y) {
    *x = px * scale - rect.x * scale;
    *y = py * scale - rect.y * scale;
}

NRECT CMangaView::ImageToViewRect(double x, double y, double w, double h, bool rotated, double s) const {
    double cx = 0, cy = 0;
    ImageToClient(x + w * 0.5, y + h * 0.5, &cx, &cy);
    if (rotated) {
        // A square of side max(w, h)·s·√2 + 2 contains the rectangle at any angle. For example,
        // 100 × 50 at s 0.5 gives 72.
        const int side = TruncSat(std::max(w, h) * s * 1.4142135623730951 + 2.0);
        const int half = side / 2;
        return NRECT(TruncSat(cx - half), TruncSat(cy - half), side, side);
    }
    // One pixel of margin on each side. For example, w 100 at s 0.5 gives width 52, starting 26
    // left of the centre.
    return NRECT(TruncSat(cx - TruncSat(w * s * 0.5) - 1), TruncSat(cy - TruncSat(h * s * 0.5) - 1),
                 TruncSat(w * s) + 2, TruncSat(h * s) + 2);
}

NRECT CMangaView::ShownClient() const {
    double px = 0, py = 0;
    info->ClientToImageOld(0, 0, &px, &py);
    NRECT r(TruncSat(px), TruncSat(py), TruncSat(clientWidth * (1.0 / info->zoom)),
            TruncSat(clientHeight * (1.0 / info->zoom)));
    if (info->rotation != 0.0) {
        double bw = 0, bh = 0;
        // With rotation, the rectangle becomes the bounding box from MinRotRect around the same
        // centre.
        MinRotRect(&r, info->rotation, &bw, &bh);
        r = NRECT(TruncSat(r.x + r.w * 0.5 - bw * 0.5), TruncSat(r.y + r.h * 0.5 - bh * 0.5), TruncSat(bw),
                  TruncSat(bh));
    }
    // Negative origins are cut at 0. The width and height are then capped at the canvas size.
    if (r.x < 0) {
        r.w += r.x;
        r.x = 0;
    }
    if (r.y < 0) {
        r.h += r.y;
        r.y = 0;
    }
    r.w = std::min(r.w, CanvasWidth());
    r.h = std::min(r.h, CanvasHeight());
    return r;
}

void CMangaView::GetCzMz(double a, double b, double zoom, double* cz, double* mz) {
    // Zoom at or below 1, or NaN, passes a and b through unchanged.
    if (!(zoom > 1.0)) {
        *cz = a;
        *mz = b;
        return;
    }
    double c = 2.0;
    while (c < zoom && c < 64.0) c *= 2.0;
    if (zoom > 64.0) c = 128.0;
    *cz = c;
    *mz = zoom / c;
}

// --- scroll bars ---

void CMangaView::SetScrollBar(IViewScrollBar* horizontal, IViewScrollBar* vertical) {
    scrollH = horizontal;
    scrollV = vertical;
}

void CMangaView::ResizeScrollBar() {
    // Both bars must be set, or nothing is done.
    if (scrollH == nullptr || scrollV == nullptr) return;
    const double z = info->zoom;
    scrollH->SetPageSize(clientWidth);
    scrollV->SetPageSize(clientHeight);
    scrollH->SetChanges(16, 32);
    scrollV->SetChanges(16, 32);
    // The range is the zoomed canvas plus one window on each side. For example, at view offset 0
    // the position is half a window plus half the zoomed canvas, the middle of the range.
    scrollH->SetRange(0, TruncSat(2.0 * clientWidth + CanvasWidth() * z));
    scrollV->SetRange(0, TruncSat(2.0 * clientHeight + CanvasHeight() * z));
    CorrectScrollBar();
    if (!scrollH->Visible()) scrollH->Show();
    if (!scrollV->Visible()) scrollV->Show();
}

void CMangaView::CorrectScrollBar() {
    if (scrollH == nullptr || scrollV == nullptr) return;
    const double z = info->zoom;
    const int h = TruncSat(clientWidth + CanvasWidth() * z * 0.5 - info->viewX - clientWidth / 2);
    const int v = TruncSat(clientHeight + CanvasHeight() * z * 0.5 - info->viewY - clientHeight / 2);
    // Only positions that changed are set.
    if (scrollH->Position() != h) scrollH->SetPosition(h);
    if (scrollV->Position() != v) scrollV->SetPosition(v);
}

void CMangaView::EffectScrollBar() {
    if (scrollH == nullptr || scrollV == nullptr) return;
    const double z = info->zoom;
    // The inverse of CorrectScrollBar: bar positions become the view offset.
    info->SetView(clientWidth + CanvasWidth() * z * 0.5 - scrollH->Position() - clientWidth / 2,
                  clientHeight + CanvasHeight() * z * 0.5 - scrollV->Position() - clientHeight / 2);
}

// --- sizing ---

void CMangaView::ResizeView(int w, int h) {
    // Sizes are at least 1, so images are never empty.
    w = std::max(w, 1);
    h = std::max(h, 1);
    // The lock keeps DisplayView and the tile display from reading the view image while it is
    // resized.
    const std::lock_guard<std::mutex> lock(viewImageLock);
    aux->rulerH->Resize(w, CMangaViewAux::kRulerBand);
    aux->rulerV->Resize(CMangaViewAux::kRulerBand, h);
    view->Resize(w, h);
    if (TileCacheOption()) tileCache->Resize(w, h);
    if (MarginOption())
        margin->Resize(w + kMarginExtra, h + kMarginExtra);
    else
        margin->Resize(1, 1);
    // For example, 1920 × 1080 gives (9·6+12)·(6+2) = 528 entries. InitScrollCache drops the old
    // entries and restarts the clock.
    if (ScrollCacheOption()) scrollCache.InitScrollCache(((w + 512) / 256 * 6 + 12) * ((h + 512) / 256 + 2));
    clientWidth = w;
    clientHeight = h;
    if (ViewCacheOption()) viewCache->Resize(w, h);
}

void CMangaView::ResetMargin() {
    marginX = kMarginNever;
    marginY = kMarginNever;
}

void CMangaView::CopyViewToCache(const NRECT* r) {
    if (!ViewCacheOption()) return;
    // The cache follows the view's size before each copy.
    if (viewCache->Width() != view->Width() || viewCache->Height() != view->Height())
        viewCache->Resize(view->Width(), view->Height());
    if (r == nullptr)
        viewCache->Blt(0, 0, view.get());
    else
        viewCache->Blt(view.get(), r);
}

void CMangaView::UpdateViewCache() {
    // The lock keeps the copy from seeing a half-drawn view image.
    const std::lock_guard<std::mutex> lock(viewImageLock);
    CopyViewToCache(nullptr);
}

// --- dirty marks ---

void CMangaView::AddDirty() {
    // The whole document changed: merged image dirty, scroll cache emptied, tile cache freed when
    // it is on.
    if (document != nullptr) document->merged->AddDirty();
    scrollCache.ClearScrollCache();
    if (TileCacheOption()) tileCache->ClearCache();
}

void CMangaView::AddDirty(int x, int y, int w, int h) {
    if (document != nullptr) document->merged->AddDirty(x, y, w, h);
    scrollCache.ClearScrollCache(x, y, w, h);
    // The tile cache is dirtied at the current mip scale only. Slots of other scales under the
    // rectangle are freed by DirtCache.
    if (TileCacheOption()) tileCache->DirtCache(NRECT(x, y, w, h), info->MipInfo().scale);
}

void CMangaView::AddDirtyAfterStroke(int x, int y, int w, int h) {
    if (document != nullptr) document->merged->AddDirty(x, y, w, h);
    // Like AddDirty(x, y, w, h), but leaves the tile cache alone.
    scrollCache.ClearScrollCache(x, y, w, h);
}

void CMangaView::DisposeScrollCache() { scrollCache.ClearScrollCache(); }

void CMangaView::DisposeScrollCache(int x, int y, int w, int h) { scrollCache.ClearScrollCache(x, y, w, h); }

// --- showing or pushing ---

void CMangaView::DisplayView(win::HWND wnd) {
    const std::lock_guard<std::mutex> lock(viewImageLock);
    PushDisplay(wnd, view.get());
}

void CMangaView::PushDisplay(win::HWND wnd, CImageViewWin32* image) {
    if (image != nullptr) PushDisplay(wnd, image, 0, 0, image->Width(), image->Height());
}

void CMangaView::PushDisplay(win::HWND wnd, CImageViewWin32* image, const NRECT& r) {
    PushDisplay(wnd, image, r.x, r.y, r.w, r.h);
}

void CMangaView::PushDisplay(win::HWND wnd, CImageViewWin32* image, int x, int y, int w, int h) {
    if (image == nullptr) return;
    // Source and destination coordinates are the same. With no window, the part is queued in dirty
    // instead of drawn.
    if (wnd != 0)
        image->Display(wnd, x, y, x, y, w, h);
    else
        dirty.Push(image, x, y, w, h);
}

}  // namespace neet
