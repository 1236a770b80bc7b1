// The quick displays of a canvas view, drawn on its finished images without
// rendering the document: the brush cursor and size preview, passing overlay
// images, the rulers, the snap-curve preview, the half-size fast redraw and
// the memory operations around saving. The view image holds the clean
// rendering; marks go on the view cache image and are erased by copying the
// view image back over them.
#include <algorithm>

#include "engine/base/numeric.h"
#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/image/circle.h"
#include "engine/image/image_tile.h"
#include "engine/image/line_circle.h"
#include "engine/view/floating/view_floating.h"
#include "engine/view/overlays/view_aux.h"
#include "engine/view/view.h"
#include "engine/view/view_event.h"
#include "engine/view/view_filter.h"

namespace neet {

namespace {

constexpr TBpp32 kWhite{0xFFFFFFFFu};
constexpr TBpp32 kBlack{0xFF000000u};

// The centre is moved by half a pixel so the disc sits on the middle of pixel (cx, cy) rather than
// on its corner. It is antialiased at full opacity.
void FillDisc(CImage32* image, int cx, int cy, double r, TBpp32 color) {
    CCircleInfo<TBpp32> info{};
    info.color = color;
    info.opacity = 255;
    info.antialias = true;
    info.scale = 5;
    info.stepX = 1;
    info.stepY = 1;
    info.destAlpha = true;
    info.unionBlend = false;
    info.fade = false;
    info.hardness = 1.0;
    info.dither = false;
    info.above = false;
    FillCircle(&info, image, CCirclePos{cx + 0.5, cy + 0.5, r});
}

void BlendOver(CImage32* dest, int x, int y, const CImage32* src, int opacity) {
    CBltInfo<TBpp32> info;
    info.type = TBltType::Normal;
    info.opacity = static_cast<uint8_t>(opacity);
    dest->Blt(&info, x, y, src);
}

// Four bytes per pixel, multiplied in int64 so that a large image such as 32768 × 32768 does not
// overflow int. A null image counts as zero bytes.
int64_t ImageBytes(const CImage32* image) {
    return image != nullptr ? int64_t{image->Height()} * image->Width() * 4 : 0;
}

}  // namespace

void CMangaView::DrawBrushCursor(CImage32* image, int cx, int cy, double r) {
    if (image == nullptr) return;
    // Above radius 4 the ring is two outlines with truncated radii: for r 10.7, white at 9 inside
    // black at 10. Smaller radii draw a black disc, then a white disc of radius r − 1 over it,
    // which leaves a black rim about one pixel wide.
    if (r > 4.0) {
        DrawLineCircle(image, cx, cy, static_cast<double>(TruncSat(r - 1.0)), kWhite, uint8_t{255});
        DrawLineCircle(image, cx, cy, static_cast<double>(TruncSat(r)), kBlack, uint8_t{255});
    } else {
        FillDisc(image, cx, cy, r, kBlack);
        FillDisc(image, cx, cy, r - 1.0, kWhite);
    }
}

void CMangaView::UpdateBrushCursor(int d) {
    const std::lock_guard<std::mutex> lock(viewImageLock);
    // An out-of-range size turns the cursor off and shrinks its image to one transparent pixel.
    if (d < 2 || d > 511) {
        cursorOn = false;
        cursor.Resize(1, 1);
        cursor.Fill(TBpp32(0u));
        return;
    }
    cursorOn = true;
    // A width of d + 2 marks the size already drawn, so repeating the same d costs nothing. For d
    // 20 the image is 22 × 22, and the ring is centred at (10,10) with radius 10.
    if (cursor.Width() == d + 2) return;
    cursor.Resize(d + 2, d + 2);
    cursor.Fill(TBpp32(0u));
    DrawBrushCursor(&cursor, TruncSat(d * 0.5), TruncSat(d * 0.5), d * 0.5);
}

void CMangaView::DisplayBrushSize(win::HWND wnd, bool incremental, bool second, double dx, double dy) {
    const std::lock_guard<std::mutex> lock(viewImageLock);
    const int mx = event->MouseX(), my = event->MouseY();
    // The cursor image is centred on the mouse: a 22-wide cursor with the mouse at x 100 starts at
    // x 89.
    const NRECT n(mx - cursor.Width() / 2, my - cursor.Height() / 2, cursor.Width(), cursor.Height());
    // The union of the previous and new rectangles, grown by 2, covers both erasing the old ring
    // and drawing the new one. That allows one partial copy and one partial push.
    NRECT grown = lastCursorRect;
    grown.Add(&n);
    grown.Extend(2, 2);
    // Near the window's edges only the part inside it is copied and shown.
    const NRECT window(0, 0, clientWidth, clientHeight);
    NRECT u;
    u.GetAnd(&grown, &window);
    const bool outside = !cursorInside || !NRECT(0, 0, clientWidth, clientHeight).Inside(mx, my);
    // When the cursor is off or the mouse is outside, nothing is copied or shown, and
    // lastCursorRect is left as it was.
    if (!cursorOn || outside) return;
    // The half-opaque second copy can land outside u, so it forces a whole copy and a whole push.
    // The same happens when there is no previous rectangle to erase.
    const bool whole = !incremental || second;
    if (lastCursorRect.IsNull() || whole)
        CopyViewToCache(nullptr);
    else
        CopyViewToCache(&u);
    // In transform mode the cache is still refreshed from the view image, but no ring is drawn on
    // it.
    if (floating == nullptr || !floating->TransformMode()) {
        BlendOver(viewCache.get(), n.x, n.y, &cursor, 255);
        if (second) {
            const double z = info->zoom;
            // dx and dy are in document pixels and are scaled by the zoom into window pixels: dx 5
            // at zoom 2 places the copy 10 pixels to the right.
            BlendOver(viewCache.get(), TruncSat(n.x + dx * z), TruncSat(n.y + dy * z), &cursor, 128);
        }
    }
    lastCursorRect = n;
    if (whole)
        PushDisplay(wnd, viewCache.get());
    else
        PushDisplay(wnd, viewCache.get(), u);
}

void CMangaView::DisplayBrushSize(win::HWND wnd, double size) {
    if (!ViewCacheOption()) return;
    const std::lock_guard<std::mutex> lock(viewImageLock);
    CopyViewToCache(nullptr);
    // The radius is in window pixels: size 10 at zoom 0.5 gives 2.5, so the ring is drawn. Below 2
    // only the clean copy is shown.
    const double r = size * 0.5 * info->zoom;
    if (r >= 2.0) DrawBrushCursor(viewCache.get(), viewCache->Width() / 2, viewCache->Height() / 2, r);
    PushDisplay(wnd, viewCache.get());
}

void CMangaView::DisplayOverlay(win::HWND wnd, int x, int y, const CImage32* image) {
    if (image == nullptr) return;
    const std::lock_guard<std::mutex> lock(viewImageLock);
    const NRECT r(x, y, image->Width(), image->Height());
    view->Blt(viewCache.get(), &r);
    // The overlay is blended straight onto the view image, and only its rectangle r is shown.
    BlendOver(view.get(), x, y, image, 255);
    PushDisplay(wnd, view.get(), r);
}

bool CMangaView::ShowRuler() const {
    const CMangaSystem* sys = System();
    return sys != nullptr && sys->rulerShow && !sys->viewFlag3 && sys->viewFlag4;
}

void CMangaView::DrawRulerToView() { aux->DrawRulerToView(view.get()); }

void CMangaView::DrawRulerToView(const NRECT& r) {
    if (!ShowRuler()) return;
    // The same rectangle of each ruler image is copied to the same place in the view image,
    // horizontal first, then vertical.
    view->Blt(r.x, r.y, aux->rulerH.get(), r.x, r.y, r.w, r.h);
    view->Blt(r.x, r.y, aux->rulerV.get(), r.x, r.y, r.w, r.h);
}

void CMangaView::UpdateViewRuler(win::HWND wnd) {
    if (!ShowRuler()) return;
    const std::lock_guard<std::mutex> lock(viewImageLock);
    aux->UpdateRuler();
    const CImageViewWin32* h = aux->rulerH.get();
    const CImageViewWin32* v = aux->rulerV.get();
    // The rulers are shown from the view cache image. They are then written onto the view image
    // too, so a later copy from the view image to the cache keeps them.
    viewCache->Blt(0, 0, h);
    viewCache->Blt(0, 0, v);
    PushDisplay(wnd, viewCache.get(), 0, 0, h->Width(), h->Height());
    PushDisplay(wnd, viewCache.get(), 0, 0, v->Width(), v->Height());
    view->Blt(0, 0, h);
    view->Blt(0, 0, v);
}

void CMangaView::DisplayViewRuler(win::HWND wnd) {
    const std::lock_guard<std::mutex> lock(viewImageLock);
    DrawRulerToView();
    PushDisplay(wnd, view.get());
}

void CMangaView::UpdateViewSnapCurve(win::HWND wnd) {
    const std::lock_guard<std::mutex> lock(viewImageLock);
    // The view image is overwritten from the view cache image before the curve is drawn, so an
    // earlier preview is replaced rather than piled up.
    view->Blt(0, 0, viewCache.get());
    aux->DrawBrushSnapCurve(view.get(), NRECT(0, 0, view->Width(), view->Height()), false);
    PushDisplay(wnd, view.get());
}

void CMangaView::UpdateViewFast(win::HWND wnd) {
    // The dirty mark is added first, so the whole view is marked on both the normal and the fast
    // path.
    AddDirty();
    if (!fastMode || document == nullptr) {
        UpdateView(wnd);
        return;
    }
    // A temporary view of the same document renders at half the window size with half the zoom and
    // a halved origin. For example, 1000 × 800 at zoom 2 becomes 500 × 400 at zoom 1, and max
    // keeps each side at least 1.
    CMangaView half(document);
    half.ResizeView(std::max(clientWidth / 2, 1), std::max(clientHeight / 2, 1));
    half.info->Copy(info.get());
    half.info->SetZoom(info->zoom * 0.5);
    half.info->SetView(info->viewX * 0.5, info->viewY * 0.5);
    // The half view borrows this view's floating state while it draws. It gets its own back before
    // it is destroyed, since it owns that one.
    CMangaViewFloating* own = half.ReplaceFloat(floating);
    // A null window sends the half view's result to its own dirty list instead of showing it.
    half.UpdateView(0, kViewStateFastHalf);
    half.RevertFloat(own);
    // The vector layers' caches live in the layers: the half view left them
    // rendered for its own geometry, which this view's next part would show.
    if (document->VisibleVectorObjectNum() > 0) UpdateCanvas(-1);
    const std::lock_guard<std::mutex> lock(viewImageLock);
    // The half-size result is stretched over the whole view image.
    view->BltStr(0, 0, view->Width(), view->Height(), half.view.get());
    DrawRulerToView();
    PushDisplay(wnd, view.get());
}

int64_t CMangaView::Size() const {
    int64_t bytes = ImageBytes(view.get()) + ImageBytes(tmp.get()) + ImageBytes(viewCache.get()) + ImageBytes(&cursor);
    if (filter != nullptr)
        bytes += filter->work64.AllocatedBytes() + filter->work32.AllocatedBytes() + filter->work8.AllocatedBytes() +
                 filter->work1.AllocatedBytes();
    return bytes + scrollCache.Size(nullptr, nullptr);
}

// The current size is reported so that ArrangeHeapAfterSave can restore it. The view image itself
// is kept; only the other images shrink to 1 × 1.
void CMangaView::ArrangeHeapBeforeSave(int* w, int* h) {
    if (w != nullptr) *w = clientWidth;
    if (h != nullptr) *h = clientHeight;
    scrollCache.ClearScrollCache();
    const std::lock_guard<std::mutex> lock(viewImageLock);
    margin->Resize(1, 1);
    viewCache->Resize(1, 1);
    tmp->Resize(1, 1);
    shown.Resize(1, 1);
}

void CMangaView::ArrangeHeapAfterSave(int w, int h) { ResizeView(w, h); }

}  // namespace neet
