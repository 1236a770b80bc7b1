#include "engine/image/rect_blt.h"

#include "engine/image/blt.h"
#include "engine/image/clip.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/image_view.h"

namespace neet {

template <class D, class S>
bool BltRect(CBltInfo<typename D::PixelType>* info, D* dst, int dx, int dy, S* src, int sx, int sy, int w, int h) {
    if (info == nullptr || dst == nullptr || src == nullptr) return false;
    TClipBltInfo c;
    SetClipBltInfo(&c, sx, sy, w, h, dx, dy);
    if (!ClipBltInfo(src->ClipSize(), dst->ClipSize(), &c)) return false;
    const int cache = info->cacheIndex;
    // A tiled side without that row cache cannot draw a single row.
    if (src->CacheMT(cache, c.sy) == nullptr || dst->CacheMT(cache, c.dy) == nullptr) return false;

    const bool skip = SkipableOp(info->type);
    int first = -1, last = -1;
    for (int j = 0; j < c.h; ++j) {
        const int sr = c.sy + j, r = c.dy + j;
        if (skip && !src->IsLineColored(c.sx, sr, c.w)) continue;
        const auto* s = src->CachePush(src->CacheMT(cache, sr), c.sx, sr, c.w);
        auto* d = dst->CachePush(dst->CacheMT(cache, r), c.dx, r, c.w);
        if (s == nullptr || d == nullptr) continue;
        Blt(info, s, c.sx, d, c.dx, c.w);
        dst->CachePop(d, c.dx, r, c.w);
        if (first < 0) first = r;
        last = r;
    }
    if (first >= 0) {
        // The rectangle reaches two pixels past the blended span on the right;
        // repaints sized from it keep that margin.
        const NRECT drawn(c.dx, first, c.w + 2, last - first + 1);
        info->dirty.Add(&drawn);
    }
    return true;
}

#define KV_BLT_RECT(D, S)                                                                                      \
    template bool BltRect<D, S>(CBltInfo<D::PixelType> * info, D * dst, int dx, int dy, S * src, int sx, int sy, \
                                int w, int h)

// Into windows (a display image is a CImage32, so the CImage32 forms serve
// callers that hold it as one).
KV_BLT_RECT(CImageViewWin32, Tile32);
KV_BLT_RECT(CImageViewWin32, Tile8);
KV_BLT_RECT(CImageViewWin32, Tile1);
KV_BLT_RECT(CImageViewWin32, CImage32);
KV_BLT_RECT(CImageViewWin32, CImage8);
KV_BLT_RECT(CImage32, Tile32);
KV_BLT_RECT(CImage32, Tile8);
KV_BLT_RECT(CImage32, CImage32);
// Linear images into layers.
KV_BLT_RECT(Tile32, CImage32);
KV_BLT_RECT(Tile8, CImage8);
KV_BLT_RECT(Tile1, CImage1);
// Between tiled images.
KV_BLT_RECT(Tile32, Tile16);
KV_BLT_RECT(Tile32, Tile64);
KV_BLT_RECT(Tile64, Tile64);
KV_BLT_RECT(Tile64, Tile32);
KV_BLT_RECT(Tile8, Tile8);
KV_BLT_RECT(Tile32, Tile8);
KV_BLT_RECT(Tile1, Tile8);
KV_BLT_RECT(Tile64, Tile8);
KV_BLT_RECT(Tile32, Tile32);
KV_BLT_RECT(Tile1, Tile32);
KV_BLT_RECT(Tile8, Tile32);
KV_BLT_RECT(Tile1, Tile1);
KV_BLT_RECT(Tile32, Tile1);
KV_BLT_RECT(Tile8, Tile1);
// Between linear images, and layers into the composited image.
KV_BLT_RECT(CImage32, CImage8);
KV_BLT_RECT(CImage32, CImage64);
KV_BLT_RECT(CImage8, CImage8);
KV_BLT_RECT(CImage8, CImage1);
KV_BLT_RECT(CImage32, Tile1);
KV_BLT_RECT(CImage32, Tile64);
// The brush: tips and work images into layers and work images, masks into tips.
KV_BLT_RECT(Tile16, Tile8);
KV_BLT_RECT(Tile64, Tile16);
KV_BLT_RECT(Tile8, Tile16);
KV_BLT_RECT(Tile64, CImage32);
KV_BLT_RECT(Tile64, CImage8);
KV_BLT_RECT(Tile1, CImage32);
KV_BLT_RECT(Tile1, CImage8);
KV_BLT_RECT(Tile8, CImage32);
KV_BLT_RECT(Tile32, CImage8);
KV_BLT_RECT(CImage8, Tile8);

#undef KV_BLT_RECT

}  // namespace neet
