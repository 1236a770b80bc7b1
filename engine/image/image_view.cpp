#include "engine/image/image_view.h"

#include <algorithm>
#include <cassert>

namespace neet {

CImageViewWin32::CImageViewWin32() : CImageViewWin32(8, 8) {}

CImageViewWin32::CImageViewWin32(int w, int h) : CImage32(nullptr) {
    pixel_ = nullptr;
    SetWidthHeight(0, 0, 4.0);
    Resize(w, h);
}

CImageViewWin32::~CImageViewWin32() { CImageViewWin32::Free(); }

void CImageViewWin32::Free() {
    if (bitmap_ != 0) {
        win::SelectObject(memoryDC_, previous_);
        win::DeleteDC(memoryDC_);
        win::DeleteObject(bitmap_);
        bitmap_ = 0;
        memoryDC_ = 0;
        previous_ = 0;
    }
    // The inline pixel of a failed Resize is never freed; the bitmap's memory
    // went with the bitmap.
    pixel_ = nullptr;
}

bool CImageViewWin32::Resize(int w, int h) {
    if (bitmap_ != 0 && w == width_ && h == height_) return true;
    Free();
    const int nw = std::max(w, 1), nh = std::max(h, 1);
    void* bits = nullptr;
    bitmap_ = win::CreateDIBSection(0, nw, nh, &bits);
    if (bitmap_ == 0) {
        // Like a linear image whose allocation failed: a valid 1 × 1 image, so
        // that drawing into it never reaches a missing buffer.
        pixel_ = &inline_;
        SetWidthHeight(1, 1, 4.0);
        return false;
    }
    memoryDC_ = win::CreateCompatibleDC(0);
    previous_ = win::SelectObject(memoryDC_, bitmap_);
    pixel_ = static_cast<TBpp32*>(bits);
    SetWidthHeight(nw, nh, 4.0);
    return true;
}

int CImageViewWin32::DisplayDC(win::HDC dc, int x, int y) { return DisplayDC(dc, x, y, 0, 0, width_, height_); }

int CImageViewWin32::DisplayDC(win::HDC dc, int dx, int dy, int sx, int sy, int w, int h) {
    if (memoryDC_ == 0) return 0;
    return win::BitBlt(dc, dx, dy, w, h, memoryDC_, sx, sy, win::SRCCOPY);
}

int CImageViewWin32::DisplayDC(win::HDC dc, const NRECT* r) {
    if (r == nullptr) return 0;
    return DisplayDC(dc, r->x, r->y, r->x, r->y, r->w, r->h);
}

bool CImageViewWin32::Display(win::HWND wnd) { return Display(wnd, 0, 0, 0, 0, width_, height_); }

bool CImageViewWin32::Display(win::HWND wnd, int x, int y) { return Display(wnd, x, y, 0, 0, width_, height_); }

bool CImageViewWin32::Display(win::HWND wnd, int dx, int dy, int sx, int sy, int w, int h) {
    // Windows are the user-interface thread's: other threads render into the
    // view image and the repaint copies it.
    assert(!win::OffUiThread());
    const win::HDC dc = win::GetDC(wnd);
    if (dc == 0) return false;
    const int ok = DisplayDC(dc, dx, dy, sx, sy, w, h);
    win::ReleaseDC(wnd, dc);
    return ok != 0;
}

bool CImageViewWin32::Display(win::HWND wnd, const NRECT* r) {
    if (r == nullptr) return false;
    return Display(wnd, r->x, r->y, r->x, r->y, r->w, r->h);
}

bool GetDCImage(CImage32* image, win::HDC dc, int w, int h) {
    if (image == nullptr) return false;
    image->Resize(w, h);
    CImageViewWin32 grab(image->Width(), image->Height());
    if (grab.MemoryDC() == 0 || win::BitBlt(grab.MemoryDC(), 0, 0, w, h, dc, 0, 0, win::SRCCOPY) == 0) return false;
    image->Blt(0, 0, &grab);
    image->Filter(FILTER_OR, Bpp32(0xFF000000u));
    return true;
}

void CImageViewDirty::Push(CImageViewWin32* view, int x, int y, int w, int h) {
    const NRECT r(x, y, w, h);
    Push(view, &r);
}

void CImageViewDirty::Push(CImageViewWin32* view, const NRECT* r) {
    if (r == nullptr) return;
    std::lock_guard lock(mutex_);
    if (regions_.size() < kMaxRegions) {
        regions_.push_back({view, *r});
        return;
    }
    // Full: the repaint shows the union per view, so growing a region of the
    // same view shows the same pixels without another entry.
    for (auto it = regions_.rbegin(); it != regions_.rend(); ++it) {
        if (it->view == view) {
            it->rect.Add(r);
            return;
        }
    }
    // No region of this view yet: fold the last region of some view that has
    // two into its first, then append. Only 32 different views could leave
    // nothing to fold; the list then grows rather than lose the rectangle.
    for (std::size_t i = regions_.size(); i-- > 1;) {
        for (std::size_t j = 0; j < i; ++j) {
            if (regions_[j].view == regions_[i].view) {
                regions_[j].rect.Add(&regions_[i].rect);
                regions_.erase(regions_.begin() + static_cast<std::ptrdiff_t>(i));
                regions_.push_back({view, *r});
                return;
            }
        }
    }
    regions_.push_back({view, *r});
}

std::size_t CImageViewDirty::Size() const {
    std::lock_guard lock(mutex_);
    return regions_.size();
}

CImageViewDirty::Region CImageViewDirty::GetRegion(unsigned long long i) const {
    std::lock_guard lock(mutex_);
    return i < regions_.size() ? regions_[i] : Region{};
}

CImageViewWin32* CImageViewDirty::View() const {
    std::lock_guard lock(mutex_);
    return regions_.empty() ? nullptr : regions_.front().view;
}

NRECT CImageViewDirty::RectLocked(const CImageViewWin32* view) const {
    NRECT u;
    for (const Region& g : regions_) {
        if (g.view == view) u.Add(&g.rect);
    }
    return u;
}

NRECT CImageViewDirty::Rect() const {
    std::lock_guard lock(mutex_);
    return regions_.empty() ? NRECT() : RectLocked(regions_.front().view);
}

NRECT CImageViewDirty::Rect(const CImageViewWin32* view) const {
    std::lock_guard lock(mutex_);
    return RectLocked(view);
}

bool CImageViewDirty::ViewConflict() const {
    std::lock_guard lock(mutex_);
    if (regions_.empty() || regions_.front().view == nullptr) return false;
    const CImageViewWin32* first = regions_.front().view;
    return std::any_of(regions_.begin(), regions_.end(), [first](const Region& g) { return g.view != first; });
}

std::vector<CImageViewDirty::Region> CImageViewDirty::Take() {
    std::lock_guard lock(mutex_);
    std::vector<Region> taken;
    taken.swap(regions_);
    return taken;
}

void CImageViewDirty::Clear() {
    std::lock_guard lock(mutex_);
    regions_.clear();
}

void CImageViewDirty::Clear(const CImageViewWin32* view) {
    std::lock_guard lock(mutex_);
    std::erase_if(regions_, [view](const Region& g) { return g.view == view; });
}

}  // namespace neet
