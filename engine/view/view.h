// One canvas view: a document rendered into a window-sized 32-bit image at
// any zoom, rotation or mirror, whole or by the rectangle that changed, and
// shown in its window or, without one, pushed to the dirty list that the
// window's repaint drains.
//
// An update runs in stages: the visible part of the document is drawn at the
// mip scale of the zoom into the shown image (view_draw.h), copied or
// stretched into the tmp image at the draw scale, then turned, mirrored and
// reduced into the view image, and the overlays are drawn in window space.
// While the hand tool pans, the margin image (256 pixels wider on each side)
// serves small shifts with one blit.
//
// Threads: the view takes no document lock; whoever updates it holds the
// document for the whole update. The window's repaint copies from the view
// image without that lock, so every write to the view and view cache images,
// and that copy, hold ViewImageLock (taken after the document's and the
// canvas's, before the dirty list's).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/base/rect.h"
#include "engine/image/image.h"
#include "engine/image/image_view.h"
#include "engine/view/overlay_button.h"
#include "engine/view/scroll_cache.h"
#include "engine/view/view_info.h"

namespace neet {

class CMangaEngine;
class CMangaSystem;
class CMangaViewAux;
class CMangaViewFloating;
class CMangaViewDraw;
class CMangaViewFilter;
class CMangaViewEvent;
class CMangaViewGPU;

// The options of one update.
struct CUpdateViewState {
    bool moving = false;         // panned or rotated interactively: margin image, no odd-angle smoothing
    bool rotating = false;       // rotated interactively: never the margin image, no smoothing
    bool rebuildMargin = false;  // render the margin image even for a small shift
    bool highQuality = true;     // vector layers drawn, smoothing allowed
    bool drawGuides = true;      // snap curves and guides over the result
    bool present = true;         // show the result, or push it as dirty
};

// The states the program updates with.
inline constexpr CUpdateViewState kViewStateDefault{false, false, false, true, true, true};
inline constexpr CUpdateViewState kViewStateHandStart{true, false, true, true, true, true};
inline constexpr CUpdateViewState kViewStateHandDrag{true, false, false, true, true, true};
inline constexpr CUpdateViewState kViewStateRoting{true, true, false, true, true, true};
inline constexpr CUpdateViewState kViewStateBeforeCurveOp{false, false, false, true, false, false};
inline constexpr CUpdateViewState kViewStateMoveNA{false, false, false, false, true, true};
inline constexpr CUpdateViewState kViewStateFastHalf{false, false, false, true, true, false};

class CMangaView {
public:
    static constexpr int kMarginExtra = 512;  // the margin image's extra width and height
    static constexpr int kMarginShift = 256;  // a pan this far renders the margin image again
    static constexpr int kMarginNever = -10000000;
    static constexpr int64_t kFullRedrawMipPixels = 4194304;  // a part this large is a full redraw
    static constexpr int64_t kBandedPartMipPixels = 65536;    // a part this large is drawn in bands

    explicit CMangaView(CMangaEngine* document);
    ~CMangaView();
    CMangaView(const CMangaView&) = delete;
    CMangaView& operator=(const CMangaView&) = delete;

    // --- geometry (window pixels ↔ document pixels) ---
    void ClientToImage(double cx, double cy, double* px, double* py) const;
    void ImageToClient(double px, double py, double* cx, double* cy) const;
    void GetViewCenter(double* px, double* py) const;
    // Document point (px, py) at the window centre; without arguments the
    // canvas centred.
    void SetViewCenter(double px, double py);
    void SetViewCenter();
    // Scrolls so that document point (px, py) lands on window point (cx, cy).
    void SetViewAt(double px, double py, double cx, double cy);
    // A document point in an image holding document rectangle rect at scale.
    static void ImageToView(double px, double py, double scale, const NRECT& rect, double* x, double* y);
    // A window rectangle covering a document rectangle, erring large.
    NRECT ImageToViewRect(double x, double y, double w, double h, bool rotated, double scale) const;
    // The document rectangle the window shows, within the canvas.
    NRECT ShownClient() const;
    // Draw scale cz and remaining zoom mz: above zoom 1 the power of two at or
    // above the zoom (2 … 64, 128 beyond 64) and zoom / cz; else (a, b).
    static void GetCzMz(double a, double b, double zoom, double* cz, double* mz);
    int ClientWidth() const { return clientWidth; }
    int ClientHeight() const { return clientHeight; }

    // --- scroll bars; all three do nothing while either bar is unset ---
    void SetScrollBar(IViewScrollBar* horizontal, IViewScrollBar* vertical);
    void InitScrollBar() {}
    void ResizeScrollBar();
    void CorrectScrollBar();
    void EffectScrollBar();

    // --- sizing and accessors ---
    void ResizeView(int w, int h);
    // The next moving update renders the margin image afresh.
    void ResetMargin();
    CMangaEngine* Core() const { return document; }
    void SetCore(CMangaEngine* d) { document = d; }
    CImageViewWin32* View() const { return view.get(); }
    CImageViewWin32* ViewMargin() const { return margin.get(); }
    CImageViewWin32* ViewCache() const { return viewCache.get(); }
    bool ShowFrameMargin() const { return showFrameMargin; }
    void SetShowFrameMargin(bool show, int selection) {
        showFrameMargin = show;
        frameMarginSelection = selection;
    }
    void SetMark(bool v) { mark = v; }
    void SetCursorInside(bool v) {
        cursorInside = v;
        lastCursorRect.SetNull();
    }
    bool CursorInside() const { return cursorInside; }
    // The view draws with `f` from now on; the previous one comes back.
    CMangaViewFloating* ReplaceFloat(CMangaViewFloating* f);
    void RevertFloat(CMangaViewFloating* f) { floating = f; }
    // Copies the view image into the view cache image (view-cache option).
    void UpdateViewCache();
    std::mutex& ViewImageLock() { return viewImageLock; }
    CImageViewDirty& Dirty() { return dirty; }

    // --- updating; a null window pushes to the dirty list instead ---
    void UpdateView(win::HWND wnd) { UpdateView(wnd, kViewStateDefault); }
    void UpdateView(win::HWND wnd, const CUpdateViewState& state);
    // A document rectangle; all zero is the whole view.
    void UpdateViewPart(win::HWND wnd, int x, int y, int w, int h, const CUpdateViewState& state = kViewStateDefault);
    void UpdateViewPart(win::HWND wnd, const NRECT& r, const CUpdateViewState& state = kViewStateDefault) {
        UpdateViewPart(wnd, r.x, r.y, r.w, r.h, state);
    }
    void UpdateViewDirty(win::HWND wnd);
    void UpdateViewTransforming(win::HWND wnd);
    void UpdateViewRoting(win::HWND wnd) { UpdateView(wnd, kViewStateRoting); }
    void UpdateViewBeforeCurveOp(win::HWND wnd) { UpdateView(wnd, kViewStateBeforeCurveOp); }

    void AddDirty();
    void AddDirty(int x, int y, int w, int h);
    void AddDirty(const NRECT& r) { AddDirty(r.x, r.y, r.w, r.h); }
    // Merged cache and scroll cache only: the brush keeps the tile cache.
    void AddDirtyAfterStroke(int x, int y, int w, int h);
    void DisposeScrollCache();
    void DisposeScrollCache(int x, int y, int w, int h);

    // Shows the view image under ViewImageLock. PushDisplay shows an image,
    // or a rectangle of it, at the same place in the window, or pushes it as
    // dirty without a window; for the view images the caller holds the lock.
    void DisplayView(win::HWND wnd);
    void PushDisplay(win::HWND wnd, CImageViewWin32* image);
    void PushDisplay(win::HWND wnd, CImageViewWin32* image, const NRECT& r);
    void PushDisplay(win::HWND wnd, CImageViewWin32* image, int x, int y, int w, int h);

    // The view caches of vector layers (view_vector_cache.cpp): one layer's
    // visible objects rendered at the mip scale for the shown part, or every
    // layer's for index −1; other indices and kinds are left alone.
    void UpdateCanvas(int index);
    void UpdateVectorCache(int index);
    // The document rectangle a vector cache covers for the shown one: below
    // zoom 1 grown to the grid of whole mip pixels.
    static NRECT VectorCacheRect(const NRECT& shown, double mipScale, double zoom);

    // --- quick displays on the finished images (view_cursor.cpp) ---
    // The brush ring of diameter d (2 … 511) into the cursor image, drawn
    // once per size; any other d turns the cursor off.
    void UpdateBrushCursor(int d);
    // A ring that shows on any background: white inside black, or small
    // filled discs up to radius 4.
    static void DrawBrushCursor(CImage32* image, int cx, int cy, double r);
    // The cursor at the mouse on the view cache image; second adds a half
    // opaque copy (dx, dy) document pixels away.
    void DisplayBrushSize(win::HWND wnd, bool incremental, bool second, double dx, double dy);
    // A brush size previewed at the window centre.
    void DisplayBrushSize(win::HWND wnd, double size);
    void DisplayOverlay(win::HWND wnd, int x, int y, const CImage32* image);
    bool ShowRuler() const;
    // The rulers regenerated and copied onto the view image; with a
    // rectangle only that part of them copied back. The caller holds
    // ViewImageLock.
    void DrawRulerToView();
    void DrawRulerToView(const NRECT& r);
    // The rulers follow the mouse: regenerated and shown.
    void UpdateViewRuler(win::HWND wnd);
    void DisplayViewRuler(win::HWND wnd);
    void UpdateViewSnapCurve(win::HWND wnd);
    void EnableUpdateViewFast(bool on) { fastMode = on; }
    // Everything redrawn; in fast mode at half size and stretched.
    void UpdateViewFast(win::HWND wnd);
    // Bytes held by the view's images and caches.
    int64_t Size() const;
    // Frees the view's large images before a save; AfterSave sizes it again.
    void ArrangeHeapBeforeSave(int* w, int* h);
    void ArrangeHeapAfterSave(int w, int h);

    // --- the stages of one update ---
    void UpdateViewPartCPU(win::HWND wnd, int x, int y, int w, int h, const CUpdateViewState& state);
    void UVResizeViewTmp(CImage32* target, double mz, double r);
    // Nothing visible: true.
    bool UVShownCoord(int& x0, int& y0, int& x1, int& y1, double ox, double oy, bool full);
    void UVDrawShown(const NRECT& p, int level, double scale, bool full, bool part, const CUpdateViewState& state);
    void UVDrawShownSC(const NRECT& p, int level, double scale, bool full, bool part, const CUpdateViewState& state);
    void UVDrawShownNS(const NRECT& p, int level, double scale, bool full, bool part, const CUpdateViewState& state);
    void UVShownToTmp(const NRECT& p, double ox, double oy, bool full, const CUpdateViewState& state);
    void UVTmpToDest(CImage32* dest, int x, int y, int w, int h, const CUpdateViewState& state);
    void UVPostProcess(win::HWND wnd, int x, int y, int w, int h, const CUpdateViewState& state, CImage32* dest);
    void UVDrawOverlayButton(CImage32* dest);
    bool IsAA(double mz, double r, const CUpdateViewState& state) const;
    // Not 0 and more than 0.1° from every right angle.
    static bool RotAA(double r);

    // --- the tile-cached pipeline (tile_cache.cpp), when the tile-cache
    // option is on: the composite assembled from cached 128 × 128 tiles ---
    void UpdateViewPartGPU3(win::HWND wnd, int x, int y, int w, int h, const CUpdateViewState& state);
    // The whole canvas for the whole view (full; the display fills the view
    // image with the colour outside the canvas), else the part clipped to the
    // canvas; false when nothing remains.
    bool ClipGPU(int& x, int& y, int& w, int& h, bool& full);
    // The tiles of document rectangle (x, y, w, h) at mip scale s that land in
    // target, row by row, with their places there at draw scale cz.
    void PrepareMipmapGPU(const NRECT& target, std::vector<NRECT>& tileList, std::vector<NRECT>& destList, int x, int y,
                          int w, int h, double s, double cz, double mz);
    // Brings the listed tiles up to date, on the workers when multithreading
    // is on; sets the cache's hit rate.
    void RasterMipmapGPU(const std::vector<NRECT>& tileList, double s, int level);
    // Copies (stretches, above zoom 1) the tiles into the target, turns and
    // reduces the tmp image into the view image when it was used, draws the
    // overlays and shows the result.
    void DisplayTestGPU3(win::HWND wnd, int x, int y, int w, int h, bool tmpNeeded, bool full,
                         const std::vector<NRECT>& tileList, const std::vector<NRECT>& destList, double cz,
                         const CUpdateViewState& state);
    // Anchors, material anchors, the view cache over shownPart, the overlay
    // buttons (no comic template, no rulers in this pipeline).
    void UVPostProcessGPU(const NRECT& shownPart);

    double drawScale = 1.0;  // cz of the last update
    double restZoom = 1.0;   // mz of the last update
    double overlayOriginX = 0.0, overlayOriginY = 0.0;
    int32_t tileOriginX = 0, tileOriginY = 0;
    int32_t vectorCacheOriginX = 0, vectorCacheOriginY = 0;
    int32_t pieceX = 0, pieceY = 0;
    bool mark = false;
    CMangaEngine* document;
    std::unique_ptr<CMangaViewInfo> info;
    std::unique_ptr<CMangaViewAux> aux;
    CMangaViewFloating* floating;  // owned: ownFloating, unless replaced
    std::unique_ptr<CMangaViewDraw> draw;
    std::unique_ptr<CMangaViewFilter> filter;
    std::unique_ptr<CMangaViewEvent> event;
    std::unique_ptr<CMangaViewGPU> tileCache;
    CMangaViewSC scrollCache;
    IViewScrollBar* scrollH = nullptr;
    IViewScrollBar* scrollV = nullptr;
    CImageViewDirty dirty;
    bool fastMode = false;
    std::unique_ptr<CImageViewWin32> view;
    std::unique_ptr<CImage32> tmp;
    std::unique_ptr<CImageViewWin32> viewCache;
    CImage32 shown;
    CMangaViewOverlayButtonList overlayButtons;
    int32_t clientWidth = 1, clientHeight = 1;
    bool showFrameMargin = false;
    int32_t frameMarginSelection = -1;
    std::unique_ptr<CImageViewWin32> margin;
    int32_t marginX = kMarginNever, marginY = kMarginNever;
    CImage32 cursor;
    bool cursorInside = true;
    NRECT lastCursorRect;
    bool cursorOn = false;

private:
    CMangaSystem* System() const;
    int CanvasWidth() const;
    int CanvasHeight() const;
    // The view options of the system settings.
    bool MarginOption() const;
    bool ScrollCacheOption() const;
    bool TileCacheOption() const;
    bool ViewCacheOption() const;
    TBpp32 OuterColor() const;
    void CopyViewToCache(const NRECT* r);
    // Fills the tmp image outside keep with the colour outside the canvas,
    // once after UVResizeViewTmp.
    void FillTmpAround(const NRECT& keep);

    std::unique_ptr<CMangaViewFloating> ownFloating;
    std::mutex viewImageLock;
    bool tmpBackground = false;  // the tmp image still wants its background
};

}  // namespace neet
