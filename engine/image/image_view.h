// The display image: a CImage32 whose pixels live in a bitmap that a window can
// show, so the engine draws into it like into any 32-bit image and a window
// shows a rectangle of it with one copy. The canvas view renders into one per
// window; the engine-drawn panels draw into their own.
//
// CImageViewDirty is the list of redrawn rectangles not yet shown: the renderer
// pushes (also from a document window's input thread), the window's repaint on
// the user-interface thread reads, shows and clears. One mutex guards it.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/base/rect.h"
#include "engine/image/image.h"
#include "platform/win/dib.h"

namespace neet {

class CImageViewWin32 : public CImage32 {
public:
    // An 8 × 8 display image.
    CImageViewWin32();
    CImageViewWin32(int w, int h);
    ~CImageViewWin32() override;
    CImageViewWin32(const CImageViewWin32&) = delete;
    CImageViewWin32& operator=(const CImageViewWin32&) = delete;

    // Releases the bitmap; the pixel pointer becomes null and the size stays.
    // Nothing but Resize or destruction may follow.
    void Free() override;
    // A new bitmap of max(w, 1) × max(h, 1) pixels, uninitialised; the same size
    // keeps the pixels. On failure the image is left 1 × 1 on its inline pixel
    // with no bitmap: drawing into it is harmless and showing it does nothing.
    bool Resize(int w, int h) override;

    // Copies the whole image, or the w × h rectangle at (sx, sy), or the
    // rectangle r, to a device context. Non-zero on success.
    int DisplayDC(win::HDC dc, int x, int y);
    int DisplayDC(win::HDC dc, int dx, int dy, int sx, int sy, int w, int h);
    int DisplayDC(win::HDC dc, const NRECT* r);
    // The same into a window's client area: the pixels go into the window's
    // backing image and its next paint event shows them.
    bool Display(win::HWND wnd);
    bool Display(win::HWND wnd, int x, int y);
    bool Display(win::HWND wnd, int dx, int dy, int sx, int sy, int w, int h);
    bool Display(win::HWND wnd, const NRECT* r);

    // The memory device context that holds the bitmap; 0 when there is none.
    win::HDC MemoryDC() const { return memoryDC_; }

private:
    win::HBITMAP bitmap_ = 0;
    win::HDC memoryDC_ = 0;
    win::HGDIOBJ previous_ = 0;
};

// Resizes image to w × h and copies the w × h rectangle at (0, 0) of dc into
// it, made opaque. False (image resized, pixels unchanged) when dc cannot be read.
bool GetDCImage(CImage32* image, win::HDC dc, int w, int h);

class CImageViewDirty {
public:
    struct Region {
        CImageViewWin32* view = nullptr;  // not owned
        NRECT rect;
    };
    static constexpr std::size_t kMaxRegions = 32;

    // Appends a region. A full list takes the rectangle into a region of the
    // same view instead (or merges two regions of one view to make room), so a
    // redrawn rectangle is never lost.
    void Push(CImageViewWin32* view, int x, int y, int w, int h);
    void Push(CImageViewWin32* view, const NRECT* r);
    std::size_t Size() const;
    // A copy of region i; an empty region when i is out of range.
    Region GetRegion(unsigned long long i) const;
    // The view of the first region; null when the list is empty.
    CImageViewWin32* View() const;
    // The union of the rectangles of the first region's view; null when empty.
    NRECT Rect() const;
    // The union of the rectangles of one view.
    NRECT Rect(const CImageViewWin32* view) const;
    // Whether the list holds regions of more than one view.
    bool ViewConflict() const;
    void Clear();
    // Every region in order, the list emptied in the same step: a region
    // pushed meanwhile stays for the next taker.
    std::vector<Region> Take();
    // Removes the regions of one view; the others keep their order.
    void Clear(const CImageViewWin32* view);

private:
    NRECT RectLocked(const CImageViewWin32* view) const;

    mutable std::mutex mutex_;
    std::vector<Region> regions_;
};

}  // namespace neet
