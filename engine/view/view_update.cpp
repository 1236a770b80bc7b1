// The software update pipeline of a canvas view: a document rectangle (or
// the whole view) through the shown image at mip scale, the tmp image at
// draw scale, and the turned, mirrored and reduced view image, then the
// overlays in window space and the display.
#include <algorithm>
#include <cmath>

#include "engine/base/bench_timer.h"
#include "engine/base/numeric.h"
#include "engine/base/thread.h"
#include "engine/base/vector2.h"
#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/image/blt_rot.h"
#include "engine/view/floating/view_floating.h"
#include "engine/view/overlays/view_aux.h"
#include "engine/view/view.h"
#include "engine/view/view_draw.h"

namespace neet {

namespace {

// Bench timer slots, one per stage of a CPU update; each CBenchStage times its own scope.
enum : int {
    kSlotResizeTmp = 10,
    kSlotShownSize = 11,
    kSlotVectorCache = 12,
    kSlotDrawShown = 13,
    kSlotShownToTmp = 14,
    kSlotTmpToDest = 15,
    kSlotPostProcess = 16,
};

// x, y, w and h all zero mean the whole view, which is what UpdateView passes.
bool IsAll(int x, int y, int w, int h) { return x == 0 && y == 0 && w == 0 && h == 0; }

}  // namespace

void CMangaView::UpdateView(win::HWND wnd, const CUpdateViewState& state) { UpdateViewPart(wnd, 0, 0, 0, 0, state); }

void CMangaView::UpdateViewPart(win::HWND wnd, int x, int y, int w, int h, const CUpdateViewState& state) {
    if (document == nullptr) return;
    if (document->busy) {
        // A whole-canvas change is running: the last image is shown again.
        DisplayView(wnd);
        return;
    }
    // The colour-management transforms are rebuilt before either drawing path runs.
    if (document->cms->Enabled()) document->cms->CreateTransformAll();
    if (TileCacheOption())
        UpdateViewPartGPU3(wnd, x, y, w, h, state);
    else
        UpdateViewPartCPU(wnd, x, y, w, h, state);
}

void CMangaView::UpdateViewDirty(win::HWND wnd) {
    AddDirty();
    UpdateView(wnd);
}

// Sampling mode 0 is forced for this one redraw, then the previous mode is put back.
void CMangaView::UpdateViewTransforming(win::HWND wnd) {
    const int sampling = draw->samplingMode;
    draw->samplingMode = 0;
    UpdateViewDirty(wnd);
    draw->samplingMode = sampling;
}

void CMangaView::UpdateViewPartCPU(win::HWND wnd, int x, int y, int w, int h, const CUpdateViewState& state) {
    const CMangaViewInfo& v = *info;
    const double z = v.zoom, vx = v.viewX, vy = v.viewY, r = v.rotation;
    const CViewMipInfo mip = v.MipInfo();
    // drawScale and restZoom are stored on the view because UVShownCoord, UVShownToTmp and
    // UVTmpToDest read them later in this pass.
    GetCzMz(mip.scale, mip.rest, z, &drawScale, &restZoom);
    const double s = mip.scale, mz = restZoom;
    const bool part = !IsAll(x, y, w, h);

    CImage32* target = view.get();
    // While panning with the margin option on, drawing goes to the margin image. The pan since the
    // margin was built is turned into the view's rotated axes and mirrored.
    if (MarginOption() && state.moving && !state.rotating) {
        const double dx = TruncSat(marginX - vx), dy = TruncSat(marginY - vy);
        const double shiftY = dy * std::cos(r) + dx * std::sin(-r);
        double shiftX = dx * std::cos(r) - dy * std::sin(-r);
        if (v.UseMirror()) shiftX = -shiftX;
        target = margin.get();
        // The pan must stay under kMarginShift on both axes, with no rebuild requested. The margin
        // image is then only blitted, centred in the window and shifted by the pan.
        if (std::fabs(shiftX) < kMarginShift && std::fabs(shiftY) < kMarginShift && !state.rebuildMargin) {
            // A small pan: the margin image already holds it.
            const std::lock_guard<std::mutex> lock(viewImageLock);
            view->Blt(TruncSat((clientWidth - margin->Width()) / 2 - shiftX),
                      TruncSat((clientHeight - margin->Height()) / 2 - shiftY), margin.get());
            UVDrawOverlayButton(view.get());
            aux->DrawRulerToView(view.get());
            PushDisplay(wnd, view.get());
            return;
        }
        // Otherwise the margin is rebuilt below, and the current offset becomes its new reference.
        marginX = TruncSat(vx);
        marginY = TruncSat(vy);
    }

    // A part whose area at mip scale reaches kFullRedrawMipPixels is redrawn whole. For example, a
    // 2000×2000 part at scale 0.5 counts 1,000,000 mip pixels.
    const bool full = !part || static_cast<double>(w) * s * static_cast<double>(h) * s >= kFullRedrawMipPixels;
    if (full) {
        const CBenchStage timer(kSlotResizeTmp);
        // Only a full redraw resizes tmp, which also marks tmp's background as still to be filled.
        UVResizeViewTmp(target, mz, r);
    }

    int x0 = x, y0 = y, x1 = x + w, y1 = y + h;
    // True means nothing of the canvas falls inside the area. tmp is then filled all in the outer
    // colour, and a part stops there, while a full redraw also fills the target and presents it.
    if (UVShownCoord(x0, y0, x1, y1, vx / mz, vy / mz, full)) {
        FillTmpAround(NRECT());
        if (!full) return;
        const std::lock_guard<std::mutex> lock(viewImageLock);
        target->Fill(OuterColor());
        aux->DrawRulerToView(view.get());
        PushDisplay(wnd, view.get());
        return;
    }

    NRECT p(x0, y0, x1 - x0, y1 - y0);
    // The sizes before alignment are kept to detect a partly covered last mip column.
    const int unalignedW = p.w, unalignedH = p.h;
    // grid is the number of document pixels per mip pixel: zoom 0.3 reads scale 0.5, giving grid
    // 2.
    const int grid = std::max(TruncSat(1.0 / s), 1);
    if (z < 1.0) p.Align(grid);
    {
        const CBenchStage timer(kSlotShownSize);
        int sw = TruncSat(p.w * s), sh = TruncSat(p.h * s);
        // A full redraw leaves out a last mip column that the canvas only
        // partly covers.
        if (s < 1.0 && full) {
            if (unalignedW % grid != 0 && sw > 1) --sw;
            if (unalignedH % grid != 0 && sh > 1) --sh;
        }
        // If the resize fails, tmp is left as background only and nothing more is drawn.
        if (!shown.Resize(sw, sh)) {
            FillTmpAround(NRECT());
            return;
        }
    }
    // Vector caches are refreshed only for a still, high-quality full redraw.
    if (full && !state.moving && state.highQuality && document != nullptr) {
        const CBenchStage timer(kSlotVectorCache);
        for (int i = 0; i < document->layers.Count(); ++i) UpdateVectorCache(i);
    }
    {
        const CBenchStage timer(kSlotDrawShown);
        UVDrawShown(p, mip.level, s, full, part, state);
    }
    draw->DrawOverlay(&shown, p, mip.level, s);
    {
        const CBenchStage timer(kSlotShownToTmp);
        UVShownToTmp(p, vx / mz, vy / mz, full, state);
    }
    // A part reaches the window through the rectangle of what was redrawn:
    // the part grown to the mip grid, and by one mip pixel more for the
    // smoothing's neighbours. The caller's rectangle alone can miss the
    // window pixels of mip pixels it only partly covers.
    NRECT sent(x, y, w, h);
    if (part) {
        // A part redrawn as a whole keeps the caller's rectangle; otherwise the aligned p is sent.
        if (!full) sent = p;
        sent.Extend(grid, grid);
    }
    // The lock is held to the end of the function, covering the blit to the target and the
    // post-processing that pushes the view image.
    const std::lock_guard<std::mutex> lock(viewImageLock);
    {
        const CBenchStage timer(kSlotTmpToDest);
        UVTmpToDest(target, sent.x, sent.y, sent.w, sent.h, state);
    }
    const CBenchStage timer(kSlotPostProcess);
    UVPostProcess(wnd, sent.x, sent.y, sent.w, sent.h, state, target);
}

// With rest zoom 1 and no rotation, tmp matches the target. Otherwise its size is the extent
// MinRotRect gives for the target plus 4 pixels at the rotation, divided by the rest zoom, plus
// one, then rounded up to even. For example, 800 at rest 1 gives 801, which becomes 802.
void CMangaView::UVResizeViewTmp(CImage32* target, double mz, double r) {
    if (mz == 1.0 && r == 0.0) {
        tmp->Resize(target->Width(), target->Height());
    } else {
        const NRECT box(0, 0, target->Width() + 4, target->Height() + 4);
        double bw = 0, bh = 0;
        MinRotRect(&box, info->rotation, &bw, &bh);
        int tw = TruncSat(bw / mz + 1.0), th = TruncSat(bh / mz + 1.0);
        tw += tw & 1;
        th += th & 1;
        tmp->Resize(tw, th);
    }
    // The background goes in with the shown image (FillTmpAround), around it
    // only: filling all of a window-sized image first would cost a copy.
    tmpBackground = true;
}

// Fills at most once per resize, gated by tmpBackground. It paints the bands around keep, clipped
// to tmp: top and bottom across the full width, then left and right beside keep's rows. A keep
// that is empty or outside tmp fills everything.
void CMangaView::FillTmpAround(const NRECT& keep) {
    if (!tmpBackground) return;
    tmpBackground = false;
    const TBpp32 c = OuterColor();
    const int w = tmp->Width(), h = tmp->Height();
    NRECT k;
    const NRECT bounds(0, 0, w, h);
    k.GetAnd(&keep, &bounds);
    if (k.IsNull()) {
        tmp->Fill(c);
        return;
    }
    tmp->Fill(0, 0, w, k.y, c);
    tmp->Fill(0, k.Bottom(), w, h - k.Bottom(), c);
    tmp->Fill(0, k.y, k.x, k.h, c);
    tmp->Fill(k.Right(), k.y, w - k.Right(), k.h, c);
}

// A full redraw recomputes the area from tmp's size in canvas pixels, centred on the canvas,
// shifted by the offset, with 2 pixels of slack; a part keeps the caller's bounds. For example, a
// canvas 1000 wide, tmp 800 at scale 1 and offset 0 give x0 100 and x1 902. The emptiness test
// uses the values before they are clipped to the canvas.
bool CMangaView::UVShownCoord(int& x0, int& y0, int& x1, int& y1, double ox, double oy, bool full) {
    const int cw = CanvasWidth(), ch = CanvasHeight();
    if (full) {
        const double cz = drawScale;
        const double tw = tmp->Width() / cz, th = tmp->Height() / cz;
        x0 = FloorSat(cw * 0.5 - tw * 0.5 - ox / cz);
        y0 = FloorSat(ch * 0.5 - th * 0.5 - oy / cz);
        x1 = TruncSat(x0 + tw + 2.0);
        y1 = TruncSat(y0 + th + 2.0);
    }
    const bool nothing = x0 >= cw || y0 >= ch || x1 < 0 || y1 < 0 || x1 - x0 <= 0 || y1 - y0 <= 0;
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, cw);
    y1 = std::min(y1, ch);
    return nothing;
}

void CMangaView::UVDrawShown(const NRECT& p, int level, double scale, bool full, bool part,
                             const CUpdateViewState& state) {
    const auto noVectors = [this] { return document != nullptr && document->VisibleVectorObjectNum() == 0; };
    // The scroll cache is used while moving, or for a whole redraw with no visible vector objects;
    // the vector count is only checked in the second case.
    if (ScrollCacheOption() && (state.moving || (full && !part && noVectors())))
        UVDrawShownSC(p, level, scale, full, part, state);
    else
        UVDrawShownNS(p, level, scale, full, part, state);
}

void CMangaView::UVDrawShownNS(const NRECT& p, int level, double scale, bool full, bool,
                               const CUpdateViewState& state) {
    // A large part, such as a big brush's rectangle, is drawn in bands too:
    // the same pixels, sooner. Small ones are not worth the threads.
    const bool large = int64_t{shown.Width()} * shown.Height() >= kBandedPartMipPixels;
    if (NMultiThread() && (full || large))
        draw->DrawCanvasMT(&shown, p, level, scale, !state.highQuality);
    else
        draw->DrawCanvas(&shown, p, level, scale, !state.highQuality, -1, 0);
}

void CMangaView::UVShownToTmp(const NRECT& p, double ox, double oy, bool full, const CUpdateViewState& state) {
    const double cz = drawScale;
    // This is where canvas pixel 0 lands in tmp: tmp's centre minus half the canvas at draw scale.
    double originX = tmp->Width() * 0.5 - CanvasWidth() * 0.5 * cz;
    double originY = tmp->Height() * 0.5 - CanvasHeight() * 0.5 * cz;
    // p.x · cz is a whole number (p lies on the mip grid below zoom 1, cz is
    // a power of two above it), so floor(p.x · cz + f) = p.x · cz + floor(f);
    // adding it inside the floor would let rounding move a part by a pixel
    // against the whole redraw.
    const int tx = TruncSat(p.x * cz) + FloorSat(originX + ox), ty = TruncSat(p.y * cz) + FloorSat(originY + oy);
    // The overlays get the unrounded origin. pieceX and pieceY stay 0 unless a piece is used
    // below.
    overlayOriginX = originX + ox;
    overlayOriginY = originY + oy;
    pieceX = pieceY = 0;

    NRECT area(tx, ty, shown.Width(), shown.Height());
    // At zoom 1 or below, shown is copied one to one; above it, shown is stretched by cz and the
    // area is clipped to tmp.
    if (info->zoom <= 1.0) {
        FillTmpAround(area);
        tmp->Blt(tx, ty, &shown);
        // A full redraw draws the grid and snap guides straight on tmp and stops here.
        if (full) {
            aux->DrawGrid(tmp.get(), area);
            aux->DrawBrushSnap(tmp.get(), area, state.moving);
            return;
        }
    } else {
        area.w = TruncSat(shown.Width() * cz);
        area.h = TruncSat(shown.Height() * cz);
        FillTmpAround(area);
        tmp->BltStr(tx, ty, area.w, area.h, &shown);
        const NRECT bounds(0, 0, tmp->Width(), tmp->Height());
        NRECT clipped;
        clipped.GetAnd(&area, &bounds);
        if (clipped.IsNull()) return;
        area = clipped;
    }
    // The grid and snap guides of a part are drawn on a piece of the tmp
    // image, so they are cut exactly as a whole redraw would cut them.
    if (!aux->DrawsOnTmp()) return;
    CImage32 piece;
    // If the piece cannot be allocated, the part gets no grid or snap guides.
    if (!piece.Resize(area.w, area.h)) return;
    piece.Blt(0, 0, tmp.get(), area.x, area.y, area.w, area.h);
    // The origins move by the piece's corner so the overlays draw in piece coordinates; pieceX and
    // pieceY record that corner.
    overlayOriginX -= area.x;
    overlayOriginY -= area.y;
    pieceX = area.x;
    pieceY = area.y;
    const NRECT whole(0, 0, area.w, area.h);
    aux->DrawGrid(&piece, whole);
    aux->DrawBrushSnap(&piece, whole, state.moving);
    tmp->Blt(area.x, area.y, &piece);
}

void CMangaView::UVTmpToDest(CImage32* dest, int x, int y, int w, int h, const CUpdateViewState& state) {
    const CMangaViewInfo& v = *info;
    const double r = v.rotation, mz = restZoom;
    const bool aa = IsAA(mz, r, state);
    CVector2<double> vec(v.scaleX, v.scaleY);
    const int tcx = TruncSat(tmp->Width() * 0.5), tcy = TruncSat(tmp->Height() * 0.5);
    NRECT limit(0, 0, dest->Width(), dest->Height());
    if (!IsAll(x, y, w, h)) {
        // A part is mapped to the window by ImageToViewRect and only that rectangle is turned, in
        // bands once it reaches kBandedPartMipPixels.
        limit = ImageToViewRect(x, y, w, h, v.UseRM(), drawScale);
        if (NMultiThread() && int64_t{limit.w} * limit.h >= kBandedPartMipPixels)
            BltRot32MT(dest, tmp.get(), r, mz, aa, &vec, limit.x, limit.y, limit.w, limit.h, tcx, tcy);
        else
            BltRot32(dest, tmp.get(), r, mz, aa, &vec, limit.x, limit.y, limit.w, limit.h, tcx, tcy);
    } else if (r == 0.0 && !aa && state.moving && !v.UseMirror()) {
        const int x0 = FloorSat(dest->Width() * 0.5 - tmp->Width() * 0.5 * mz);
        const int y0 = FloorSat(dest->Height() * 0.5 - tmp->Height() * 0.5 * mz);
        if (mz == 1.0)
            dest->Blt(x0, y0, tmp.get());
        else
            dest->BltStr(x0, y0, TruncSat(tmp->Width() * mz), TruncSat(tmp->Height() * mz), tmp.get());
    } else if (NMultiThread()) {
        BltRot32MT(dest, tmp.get(), r, mz, aa, &vec, tcx, tcy);
    } else {
        BltRot32(dest, tmp.get(), r, mz, aa, &vec, tcx, tcy);
    }
    // The guides are limited to the part's window rectangle, or to all of dest for a whole update.
    if (state.drawGuides) {
        aux->DrawBrushSnapCurve(dest, limit);
        aux->DrawGuide(dest, limit, state.moving);
    }
}

// Angles within 0.1° of 90, 180, 270 or 360 degrees map pixels onto pixels and need no smoothing.
// For example, 90.05° gives false and 45° gives true.
bool CMangaView::RotAA(double r) {
    if (r == 0.0) return false;
    const double deg = Deg(r);
    for (const double right : {90.0, 180.0, 270.0, 360.0})
        if (std::fabs(deg - right) <= 0.1) return false;
    return true;
}

// Smoothing is on for an odd angle or a rest zoom other than 1. While moving it is on only for a
// rest zoom at a right angle, and it is never on while rotating or at low quality. For example,
// moving at 30° with rest 1.5 gives false.
bool CMangaView::IsAA(double mz, double r, const CUpdateViewState& state) const {
    const bool odd = RotAA(r);
    bool aa = odd || mz != 1.0;
    if (state.moving) aa = !odd && mz != 1.0;
    if (state.rotating || !state.highQuality) aa = false;
    return aa;
}

void CMangaView::UVPostProcess(win::HWND wnd, int x, int y, int w, int h, const CUpdateViewState& state,
                               CImage32* dest) {
    const bool part = !IsAll(x, y, w, h);
    CMangaLayer* layer = document != nullptr ? document->ActiveLayer() : nullptr;
    const bool selectPen = System() != nullptr && System()->selectPen;
    // The anchor and floating handles are drawn only when not moving, and for a part only when
    // selectPen is set.
    if (!state.moving && !(part && !selectPen)) {
        if (layer != nullptr && document->LayerVisible(document->layers.Current()) && aux->ShowAnchor())
            aux->DrawAnchor(view.get(), layer);
        aux->DrawFloatingHandles(view.get(), floating);
    }
    aux->DrawAnchorMaterial(view.get(), layer);
    if (!state.moving && document != nullptr && document->comicGuide.visible) {
        // For a part, the comic template is limited to the part's window rectangle; an empty
        // rectangle means the whole view.
        aux->SetComicTemplateRect(part ? ImageToViewRect(x, y, w, h, info->UseRM(), drawScale) : NRECT());
        aux->DrawComicTemplate(dest);
    }
    // A whole update draws the ruler, presents when asked and caches the whole view. A part does
    // this for its window rectangle clipped to the view, and skips presenting and caching when
    // that rectangle is empty.
    if (!part) {
        aux->DrawRulerToView(view.get());
        if (state.present) PushDisplay(wnd, view.get());
        CopyViewToCache(nullptr);
    } else {
        NRECT q = ImageToViewRect(x, y, w, h, info->UseRM(), drawScale);
        const NRECT bounds(0, 0, view->Width(), view->Height());
        NRECT shownPart;
        shownPart.GetAnd(&q, &bounds);
        DrawRulerToView(q);
        if (!shownPart.IsNull()) {
            if (state.present) PushDisplay(wnd, view.get(), shownPart);
            CopyViewToCache(&shownPart);
        }
    }
    UVDrawOverlayButton(view.get());
}

void CMangaView::UVDrawOverlayButton(CImage32* dest) { overlayButtons.Draw(dest); }

}  // namespace neet
