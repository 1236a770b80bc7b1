// The masked rectangle blit: a coverage image laid onto a tiled layer through
// a selection mask.
#include "engine/image/blt.h"
#include "engine/image/clip.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/rect_blt.h"

namespace neet {

template <class D>
bool BltRectMask(CBltInfo<typename D::PixelType>* info, D* dst, int dx, int dy, Tile8* src, int sx, int sy, int w,
                 int h, Tile8* mask) {
    if (info == nullptr || dst == nullptr || src == nullptr || mask == nullptr) return false;
    if (src->Width() != mask->Width() || src->Height() != mask->Height()) return false;
    TClipBltInfo c;
    SetClipBltInfo(&c, sx, sy, w, h, dx, dy);
    if (!ClipBltInfo(src->ClipSize(), dst->ClipSize(), &c)) return false;
    // The masked blit is never run by the workers of a parallel job: it uses
    // each image's first row cache, so another slot is refused rather than
    // reported as drawn.
    if (info->cacheIndex != -1) return false;
    TBpp8* srcRow = src->CacheMT(0, c.sy);
    TBpp8* maskRow = mask->CacheMT(0, c.sy);
    auto* dstRow = dst->CacheMT(0, c.dy);
    if (srcRow == nullptr || maskRow == nullptr || dstRow == nullptr) return false;

    const bool skip = SkipableOp(info->type);
    int first = -1, last = -1;
    for (int j = 0; j < c.h; ++j) {
        const int sr = c.sy + j, r = c.dy + j;
        if (skip && !src->IsLineColored(c.sx, sr, c.w)) continue;
        if (!mask->IsLineColored(c.sx, sr, c.w)) continue;
        const TBpp8* s = src->CachePush(srcRow, c.sx, sr, c.w);
        const TBpp8* m = mask->CachePush(maskRow, c.sx, sr, c.w);
        auto* d = dst->CachePush(dstRow, c.dx, r, c.w);
        if (s == nullptr || m == nullptr || d == nullptr) continue;
        BltMask(info, s, c.sx, d, c.dx, c.w, m);
        dst->CachePop(d, c.dx, r, c.w);
        if (first < 0) first = r;
        last = r;
    }
    if (first >= 0) {
        const NRECT drawn(c.dx, first, c.w + 2, last - first + 1);
        info->dirty.Add(&drawn);
    }
    return true;
}

template bool BltRectMask<Tile64>(CBltInfo<TBpp64>*, Tile64*, int, int, Tile8*, int, int, int, int, Tile8*);
template bool BltRectMask<Tile32>(CBltInfo<TBpp32>*, Tile32*, int, int, Tile8*, int, int, int, int, Tile8*);
template bool BltRectMask<Tile8>(CBltInfo<TBpp8>*, Tile8*, int, int, Tile8*, int, int, int, int, Tile8*);
template bool BltRectMask<Tile1>(CBltInfo<TBpp1>*, Tile1*, int, int, Tile8*, int, int, int, int, Tile8*);

}  // namespace neet
