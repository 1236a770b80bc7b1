/*
 * Holds the corners and edges of a texture-mapped polygon, the scanline crossing that the scan
 * converter in texmap_impl.h asks each edge for, and the TexelSet entry points, and instantiates
 * the converters for the image pairs the engine draws. A caller fills a CTexmapVertex. The
 * converter builds a CTexmapSide whose edges point into that corner list, then for each
 * destination row asks the edges for two crossings and interpolates x, u and v between them.
 * TexelSet only checks its pointers and clamps coverage before handing the texel to the matching
 * texmap_detail::Write.
 */
#include "engine/image/texmap.h"

#include "engine/image/image_view.h"
#include "engine/image/texmap_impl.h"

namespace neet {

bool CTexmapVertex::Add(double x, double y, double u, double v) {
    if (num_ >= kMax) return false;
    v_[num_++] = {x, y, u, v};
    return true;
}

TTexmapVertex* CTexmapVertex::Vertex(int i) {
    // One unsigned compare rejects both negative indices and those at or past num_: -1 becomes the
    // largest unsigned value.
    return static_cast<unsigned>(i) < static_cast<unsigned>(num_) ? &v_[i] : nullptr;
}

const TTexmapVertex* CTexmapVertex::Vertex(int i) const {
    return static_cast<unsigned>(i) < static_cast<unsigned>(num_) ? &v_[i] : nullptr;
}

void CTexmapVertex::Get(TTexmapVertex* out, int i) const {
    if (const TTexmapVertex* p = Vertex(i); p != nullptr && out != nullptr) *out = *p;
}

// Either pointer may be null to skip that coordinate; neither is written for an index not held.
void CTexmapVertex::GetDest(double* x, double* y, int i) const {
    const TTexmapVertex* p = Vertex(i);
    if (p == nullptr) return;
    if (x != nullptr) *x = p->x;
    if (y != nullptr) *y = p->y;
}

// Only the pointers are stored, so edges see later changes to their corners.
bool CTexmapSide::Add(TTexmapVertex* a, TTexmapVertex* b) {
    if (num_ >= kMax) return false;
    a_[num_] = a;
    b_[num_] = b;
    ++num_;
    return true;
}

void CTexmapSide::Get(TTexmapVertex** a, TTexmapVertex** b, int i) const {
    if (static_cast<unsigned>(i) >= static_cast<unsigned>(num_)) return;
    if (a != nullptr) *a = a_[i];
    if (b != nullptr) *b = b_[i];
}

bool CTexmapSide::Intersection2(int i, double y, double* x, double* u, double* v) const {
    if (static_cast<unsigned>(i) >= static_cast<unsigned>(num_) || a_[i] == nullptr || b_[i] == nullptr)
        return false;
    const TTexmapVertex& a = *a_[i];
    const TTexmapVertex& b = *b_[i];
    // A horizontal edge yields no crossing, which also keeps the division by hi.y - lo.y below
    // from dividing by zero.
    if (a.y == b.y) return false;
    const TTexmapVertex& lo = a.y < b.y ? a : b;
    const TTexmapVertex& hi = a.y < b.y ? b : a;
    // Written negated so that a NaN y also fails.
    if (!(y >= lo.y && y <= hi.y)) return false;
    // A scanline exactly at an end takes that corner's own values, free of rounding in t.
    if (y == a.y) {
        *x = a.x;
        *u = a.u;
        *v = a.v;
    } else if (y == b.y) {
        *x = b.x;
        *u = b.u;
        *v = b.v;
    } else {
        // Example: lo at (0, 0) and hi at (20, 10) with y = 2.5 give t = 0.25 and x = 5; u and v
        // follow the same fraction.
        const double t = (y - lo.y) / (hi.y - lo.y);
        *x = lo.x + (hi.x - lo.x) * t;
        *u = lo.u + (hi.u - lo.u) * t;
        *v = lo.v + (hi.v - lo.v) * t;
    }
    return true;
}

bool CTexmapSide::Intersection(int i, double y, double* x, double* u, double* v) const {
    // With the offset, a row through a corner where one edge ends and the next begins meets only
    // the edge that continues past it, so that corner gives one crossing, not two.
    return Intersection2(i, y + 0.00123456789, x, u, v);
}

// ---------------------------------------------------------------------------

#define KV_TEXEL_SET(D, P)                                                                      \
    void TexelSet(const CTexmapInfo* info, D* dst, int x, int y, P texel) {                     \
        if (info != nullptr && dst != nullptr) texmap_detail::Write(info, dst, x, y, texel, -1); \
    }                                                                                           \
    void TexelSet(const CTexmapInfo* info, D* dst, int x, int y, P texel, int coverage) {       \
        if (info == nullptr || dst == nullptr) return;                                          \
        coverage = coverage < 0 ? 0 : coverage > 255 ? 255 : coverage;                         \
        texmap_detail::Write(info, dst, x, y, texel, coverage);                                 \
    }

// Each line defines both overloads for one pair: without coverage the writer gets -1, meaning
// none; with coverage, 300 is first clamped to 255 and -4 to 0. A null info or destination writes
// nothing.
KV_TEXEL_SET(CImage32, TBpp32)
KV_TEXEL_SET(CImage32, TBpp64)
KV_TEXEL_SET(CImage32, TBpp8)
KV_TEXEL_SET(CImage32, TBpp1)
KV_TEXEL_SET(CImage64, TBpp64)
KV_TEXEL_SET(CImage8, TBpp8)
KV_TEXEL_SET(CImage1, TBpp1)
KV_TEXEL_SET(Tile32, TBpp32)
KV_TEXEL_SET(Tile64, TBpp64)
KV_TEXEL_SET(Tile8, TBpp8)
KV_TEXEL_SET(Tile1, TBpp1)
#undef KV_TEXEL_SET

#define KV_TEXMAP(F, D, S) \
    template bool F<D, S, TTexmapMask>(const CTexmapInfo*, D*, S*, TTexmapMask*, CTexmapVertex*);

KV_TEXMAP(Texmap, CImageViewWin32, CImage32)
KV_TEXMAP(Texmap, Tile32, CImage32)
KV_TEXMAP(Texmap, Tile8, CImage8)

KV_TEXMAP(TexmapOld, CImageViewWin32, CImage32)
KV_TEXMAP(TexmapOld, CImage32, Tile64)
KV_TEXMAP(TexmapOld, CImage32, Tile32)
KV_TEXMAP(TexmapOld, CImage32, Tile8)
KV_TEXMAP(TexmapOld, CImage32, Tile1)
KV_TEXMAP(TexmapOld, CImage64, Tile64)
KV_TEXMAP(TexmapOld, CImage8, Tile8)
KV_TEXMAP(TexmapOld, CImage1, Tile1)
KV_TEXMAP(TexmapOld, Tile64, Tile64)
KV_TEXMAP(TexmapOld, Tile32, Tile32)
KV_TEXMAP(TexmapOld, Tile8, Tile8)
KV_TEXMAP(TexmapOld, Tile1, Tile1)
#undef KV_TEXMAP

template bool TexmapOldRows<Tile32, Tile32, TTexmapMask>(const CTexmapInfo*, Tile32*, Tile32*, TTexmapMask*,
                                                         CTexmapVertex*, int, int);

}  // namespace neet
