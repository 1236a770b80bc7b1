// Texture mapping: a source image (the texture) drawn through a triangle or
// convex quadrilateral. Each corner pairs a destination position (x, y) with
// the texture position (u, v) that lands there; positions in between are
// interpolated linearly along the edges and along each scanline (affine per
// polygon; perspective and mesh warps are built by callers from many small
// quads). Every destination pixel samples the texture (nearest, bilinear or
// bicubic) and is written through TexelSet, which blends the texel at the
// info's opacity, optionally weighted by an 8-bit mask.
//
// Two scan converters live side by side. Texmap draws exactly the pixels whose
// centres lie on the span and can wrap the texture; TexmapOld, which the layer
// transforms and most previews use, keeps its older coverage rule (pixels
// trunc(left) to trunc(right) - 1). Only two crossings per row are used, so
// the polygon must be convex.
//
// Texture positions step along a span in 16.16 fixed point held in 64 bits.
// The bodies are in texmap_impl.h; texmap.cpp instantiates the pairs the
// engine draws.
#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/base/pixel.h"
#include "engine/image/image_fwd.h"

namespace neet {

// One corner: destination position and the texture position mapped there.
struct TTexmapVertex {
    double x;
    double y;
    double u;
    double v;
};

// The corners of one polygon in drawing order; at most four.
class CTexmapVertex {
public:
    static constexpr int kMax = 4;

    CTexmapVertex() = default;
    void Clear() { num_ = 0; }
    // False, changing nothing, when four corners are held.
    bool Add(double x, double y, double u, double v);
    int Num() const { return num_; }
    // The address of corner i; null for an index not held.
    TTexmapVertex* Vertex(int i);
    const TTexmapVertex* Vertex(int i) const;
    // Copies corner i (nothing for an index not held).
    void Get(TTexmapVertex* out, int i) const;
    void GetDest(double* x, double* y, int i) const;

private:
    int32_t num_ = 0;
    TTexmapVertex v_[kMax] = {};
};

// The edges of a polygon, pointing into its corner list (which must outlive
// them); at most four.
class CTexmapSide {
public:
    static constexpr int kMax = 4;

    CTexmapSide() = default;
    // False when four edges are held.
    bool Add(TTexmapVertex* a, TTexmapVertex* b);
    int Num() const { return num_; }
    void Get(TTexmapVertex** a, TTexmapVertex** b, int i) const;
    // Where edge i crosses the scanline y: the destination x and the texture
    // position there. False for a horizontal edge, an edge that does not reach
    // y (both ends count) or an index not held. Intersection2 tests y itself;
    // Intersection tests y + 0.00123456789, so that a scanline through a
    // corner is never met exactly.
    bool Intersection2(int i, double y, double* x, double* u, double* v) const;
    bool Intersection(int i, double y, double* x, double* u, double* v) const;

private:
    int32_t num_ = 0;
    TTexmapVertex* a_[kMax] = {};
    TTexmapVertex* b_[kMax] = {};
};

// How a texture is drawn.
struct CTexmapInfo {
    // Paint colour of 8-bit and 1-bit textures drawn into a 32-bit image (RGB).
    TBpp32 color{0xFF000000u};
    // 0 nearest, 1 bilinear, 2 bicubic.
    int32_t sampling = 0;
    // The texture repeats (Texmap only, nearest and bilinear).
    bool wrap = false;
    // 0 to 255; 255 is opaque.
    int32_t opacity = 255;
};

// Writes one texel at the info's opacity (with coverage: weighted by a mask
// value 0 to 255). 32- and 64-bit images are painted onto destination alpha;
// an 8-bit texel paints 255 at its own strength (a coverage); a 1-bit texel
// only ever sets bits. Tiled images write through the tile and allocate one
// only when the write can change its flat colour.
void TexelSet(const CTexmapInfo* info, CImage32* dst, int x, int y, TBpp32 texel);
void TexelSet(const CTexmapInfo* info, CImage32* dst, int x, int y, TBpp32 texel, int coverage);
void TexelSet(const CTexmapInfo* info, CImage32* dst, int x, int y, TBpp64 texel);
void TexelSet(const CTexmapInfo* info, CImage32* dst, int x, int y, TBpp64 texel, int coverage);
void TexelSet(const CTexmapInfo* info, CImage32* dst, int x, int y, TBpp8 texel);
void TexelSet(const CTexmapInfo* info, CImage32* dst, int x, int y, TBpp8 texel, int coverage);
void TexelSet(const CTexmapInfo* info, CImage32* dst, int x, int y, TBpp1 texel);
void TexelSet(const CTexmapInfo* info, CImage32* dst, int x, int y, TBpp1 texel, int coverage);
void TexelSet(const CTexmapInfo* info, CImage64* dst, int x, int y, TBpp64 texel);
void TexelSet(const CTexmapInfo* info, CImage64* dst, int x, int y, TBpp64 texel, int coverage);
void TexelSet(const CTexmapInfo* info, CImage8* dst, int x, int y, TBpp8 texel);
void TexelSet(const CTexmapInfo* info, CImage8* dst, int x, int y, TBpp8 texel, int coverage);
void TexelSet(const CTexmapInfo* info, CImage1* dst, int x, int y, TBpp1 texel);
void TexelSet(const CTexmapInfo* info, CImage1* dst, int x, int y, TBpp1 texel, int coverage);
void TexelSet(const CTexmapInfo* info, Tile32* dst, int x, int y, TBpp32 texel);
void TexelSet(const CTexmapInfo* info, Tile32* dst, int x, int y, TBpp32 texel, int coverage);
void TexelSet(const CTexmapInfo* info, Tile64* dst, int x, int y, TBpp64 texel);
void TexelSet(const CTexmapInfo* info, Tile64* dst, int x, int y, TBpp64 texel, int coverage);
void TexelSet(const CTexmapInfo* info, Tile8* dst, int x, int y, TBpp8 texel);
void TexelSet(const CTexmapInfo* info, Tile8* dst, int x, int y, TBpp8 texel, int coverage);
void TexelSet(const CTexmapInfo* info, Tile1* dst, int x, int y, TBpp1 texel);
void TexelSet(const CTexmapInfo* info, Tile1* dst, int x, int y, TBpp1 texel, int coverage);

// The mask of both converters: an 8-bit tiled image in destination
// coordinates (0 hides a pixel, 255 shows it fully); may be null.
using TTexmapMask = Tile8;

// Maps the texture through the corners into dst. False for fewer than three
// corners (or a null info, destination or texture); true otherwise, also when
// nothing was drawn. The mask argument does not take part in deduction, so a
// plain nullptr may be passed.
//
// Instances: Texmap for CImageViewWin32 and tiled 32-bit from CImage32, and
// tiled 8-bit from CImage8;
// TexmapOld for CImageViewWin32 from
// CImage32, CImage32 from tiled 32/64/8/1-bit, and each tiled or linear depth
// (1, 8, 32, 64) from a tiled texture of its own depth. Other pairs include
// texmap_impl.h.
template <class D, class S, class M = TTexmapMask>
bool Texmap(const CTexmapInfo* info, D* dst, S* tex, std::type_identity_t<M>* mask, CTexmapVertex* corners);
template <class D, class S, class M = TTexmapMask>
bool TexmapOld(const CTexmapInfo* info, D* dst, S* tex, std::type_identity_t<M>* mask, CTexmapVertex* corners);
// TexmapOld drawing only the destination rows firstRow … lastRow (both
// included): exactly the pixels the whole call draws there. Workers that
// each take whole tile rows of one tiled destination can so share one
// texture. Instance: 32-bit tiles from 32-bit tiles.
template <class D, class S, class M = TTexmapMask>
bool TexmapOldRows(const CTexmapInfo* info, D* dst, S* tex, std::type_identity_t<M>* mask, CTexmapVertex* corners,
                   int firstRow, int lastRow);

}  // namespace neet
