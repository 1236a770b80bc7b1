// Bodies of the texture-mapping templates of texmap.h, for texmap.cpp and for
// code that needs a pair of image types texmap.cpp does not instantiate.
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "engine/base/numeric.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/resample.h"
#include "engine/image/rot_fixed.h"
#include "engine/image/texmap.h"

namespace neet {

namespace texmap_detail {

// Rounded division by 255 for the product of two 8-bit values: 255 * 255 = 65025 gives 255, and
// 128 * 255 = 32640 gives 128.
inline uint32_t Div255(uint32_t v) { return (v + ((v + 1) >> 8) + 1) >> 8; }

// Opacity clamped to 0 … 255, so 300 acts as 255 and -5 as 0.
inline uint32_t Opacity8(const CTexmapInfo* info) {
    const int o = info->opacity;
    return o < 0 ? 0u : o > 255 ? 255u : static_cast<uint32_t>(o);
}

// Linear writers. m < 0 means "no coverage".

inline void Write(const CTexmapInfo* info, CImage32* dst, int x, int y, TBpp32 t, int m) {
    const uint32_t o = Opacity8(info);
    // The texel's alpha weight is the opacity, or opacity times coverage: opacity 255 with
    // coverage 128 gives 128.
    dst->PixelSetDA(x, y, t, static_cast<uint8_t>(m < 0 ? o : Div255(o * static_cast<uint32_t>(m))));
}
inline void Write(const CTexmapInfo* info, CImage32* dst, int x, int y, TBpp64 t, int m) {
    // A 64-bit texel is narrowed by Bpp32 and takes the 32-bit path.
    Write(info, dst, x, y, Bpp32(t), m);
}
inline void Write(const CTexmapInfo* info, CImage32* dst, int x, int y, TBpp8 t, int m) {
    // The texel value becomes the alpha of the paint colour, whose own alpha is dropped: texel 128
    // paints that colour at alpha 128.
    Write(info, dst, x, y, TBpp32((info->color.value & 0xFFFFFFu) | uint32_t{t.value} << 24), m);
}
inline void Write(const CTexmapInfo* info, CImage32* dst, int x, int y, TBpp1 t, int m) {
    // With coverage, values below 128 draw nothing; from 128 up they weight the alpha.
    if (m >= 0 && m < 128) return;
    const TBpp32 c((info->color.value & 0xFFFFFFu) | ((t.value & 1) ? 0xFF000000u : 0u));
    const uint32_t o = Opacity8(info);
    dst->PixelSetDA(x, y, c, static_cast<uint8_t>(m < 0 ? o : Div255(static_cast<uint32_t>(m) * o)));
}
inline void Write(const CTexmapInfo* info, CImage64* dst, int x, int y, TBpp64 t, int m) {
    // 255 << 8 rather than 65535: full opacity stops just short of opaque on
    // 64-bit layers, which stored results depend on.
    const uint32_t o = Opacity8(info);
    // Opacity 255 without coverage gives 65280 and opacity 128 gives 32768; with coverage the
    // weight is opacity times coverage, at most 65025.
    const uint32_t o16 = (m < 0 ? o * 256 : o * static_cast<uint32_t>(m)) & 0xFFFFu;
    dst->PixelSetDA(x, y, t, static_cast<uint16_t>(o16));
}
inline void Write(const CTexmapInfo* info, CImage8* dst, int x, int y, TBpp8 t, int m) {
    const uint32_t o = Opacity8(info);
    // The strength is the texel scaled by opacity, then by coverage: texel 200 at opacity 128
    // gives 100, and coverage 128 halves that to 50. Full opacity or full coverage keeps the value
    // exact.
    uint32_t g = o == 255 ? t.value : Div255(o * t.value);
    if (m >= 0 && m != 255) g = Div255(static_cast<uint32_t>(m) * g);
    dst->PixelSet(x, y, TBpp8(255), static_cast<uint8_t>(g));
}
inline void Write(const CTexmapInfo*, CImage1* dst, int x, int y, TBpp1 t, int m) {
    // Only set bits are written, and opacity plays no part; a clear texel, or coverage below 128,
    // leaves the pixel as it was.
    if ((t.value & 1) == 0 || (m >= 0 && m < 128)) return;
    dst->PixelSet(x, y, TBpp1(1));
}

// A write into a flat tile that cannot change it is dropped, so drawing the
// colour a tile already has allocates nothing.
template <class P>
bool FlatKeeps(P flat, P texel) {
    // The 8-bit writer only ever paints 255, so a tile flat at 255 cannot change, whatever the
    // texel.
    if constexpr (std::is_same_v<P, TBpp8>) {
        return flat.value == 255;
    } else if constexpr (std::is_same_v<P, TBpp1>) {
        // The tiled writer passes only set 1-bit texels here, so a flat tile whose bit is already
        // set is kept.
        return (flat.value & 1) == (texel.value & 1);
    } else {
        // Other depths keep the tile only when the texel equals its flat colour.
        return flat == texel;
    }
}

template <class T>
void Write(const CTexmapInfo* info, CImageTile<T>* dst, int x, int y, typename T::PixelType t, int m) {
    // Writes off the image are dropped; the unsigned compare also catches negative x and y.
    if (static_cast<unsigned>(x) >= static_cast<unsigned>(dst->Width()) ||
        static_cast<unsigned>(y) >= static_cast<unsigned>(dst->Height()))
        return;
    if constexpr (std::is_same_v<T, CImage1>) {
        // Writes that the 1-bit writer would drop are dropped here, before a tile could be
        // allocated for them.
        if ((t.value & 1) == 0 || (m >= 0 && m < 128)) return;
    }
    // Tile coordinates come from the high bits; the low bits, kept by kTileMask below, address the
    // pixel inside the tile.
    const int col = x >> kTileShift, row = y >> kTileShift;
    T* tile = dst->Tile(col, row);
    if (tile == nullptr) {
        if (FlatKeeps(dst->TileColor(col, row), t)) return;
        tile = dst->TileAllocNC(col, row);
        // A failed allocation drops the write.
        if (tile == nullptr) return;
    }
    // The tile is a linear image of type T, so the matching linear writer above does the blending.
    Write(info, tile, x & kTileMask, y & kTileMask, t, m);
}

// Texture reads. Positions are 16.16 in 64 bits.

template <class S>
typename S::PixelType Nearest(const S* tex, int64_t u, int64_t v) {
    using P = typename S::PixelType;
    // The right shift floors, so -0.5 (-32768) gives -1, which falls outside the texture below.
    const int64_t ix = u >> 16, iy = v >> 16;
    // Any position off the texture reads as 0.
    if (static_cast<uint64_t>(ix) >= static_cast<uint64_t>(tex->Width()) ||
        static_cast<uint64_t>(iy) >= static_cast<uint64_t>(tex->Height()))
        return P(0);
    return tex->PixelGet(static_cast<int>(ix), static_cast<int>(iy));
}

// kMayWrap: only the exact converter wraps, so the old one never needs the
// wrapped samplers of its texture type.
template <bool kMayWrap, class S>
typename S::PixelType Sample(const CTexmapInfo* info, const S* tex, int64_t u, int64_t v, bool wrap) {
    using P = typename S::PixelType;
    using rot_detail::Sat32;
    const int w = tex->Width(), h = tex->Height();
    if (kMayWrap && wrap && (w <= 0 || h <= 0)) return P(0);  // nothing to wrap into
    // 1-bit textures are always read nearest, whatever the sampling setting.
    if constexpr (!std::is_same_v<P, TBpp1>) {
        if (info->sampling == 1) {
            P out(0);
            if constexpr (!kMayWrap) {
                // The old converter never wraps, so it reads bilinear with positions saturated to
                // 32 bits.
                PixelGetAA(tex, Sat32(u), Sat32(v), out);
            } else if (wrap) {
                // Whole periods off the position change nothing in the
                // wrapped read and keep it inside 32 bits.
                PixelGetAALoop(tex, Sat32(IMod(u, static_cast<uint64_t>(w) << 16)),
                               Sat32(IMod(v, static_cast<uint64_t>(h) << 16)), out);
            } else {
                PixelGetAA(tex, Sat32(u), Sat32(v), out);
            }
            return out;
        }
        if (info->sampling == 2) {
            P out(0);
            // Bicubic never wraps; Scan also turns wrap off for it.
            PixelGetBC(tex, Sat32(u), Sat32(v), out, false);
            return out;
        }
    }
    if (kMayWrap && wrap) {
        // Nearest with wrap takes the texel index modulo the texture size.
        return tex->PixelGet(static_cast<int>(IMod(u >> 16, static_cast<uint64_t>(w))),
                             static_cast<int>(IMod(v >> 16, static_cast<uint64_t>(h))));
    }
    return Nearest(tex, u, v);
}

// The common scan converter; kExact selects Texmap's pixel-centre rules.
// Only the destination rows firstRow … lastRow are drawn.
template <bool kExact, class D, class S, class M>
bool Scan(const CTexmapInfo* info, D* dst, const S* tex, const M* mask, CTexmapVertex* corners, int firstRow = 0,
          int lastRow = INT_MAX) {
    if (corners == nullptr) return false;
    const int n = corners->Num();
    if (n < 3 || info == nullptr || dst == nullptr || tex == nullptr) return false;

    const int W = dst->Width();
    const int H = dst->Height();
    if (W <= 0 || H <= 0) return true;

    // Finds the vertical extent and builds the closed edge loop: edge i joins corner i to corner i
    // + 1, and the last edge returns to corner 0. The edges point into corners.
    double ymin = corners->Vertex(0)->y, ymax = ymin;
    CTexmapSide sides;
    for (int i = 0; i < n; ++i) {
        const double y = corners->Vertex(i)->y;
        if (y < ymin) ymin = y;
        if (y > ymax) ymax = y;
        sides.Add(corners->Vertex(i), corners->Vertex((i + 1) % n));
    }
    // Rows from the truncated extremes, each kept on the image and the band.
    const int bandFirst = std::max(firstRow, 0), bandLast = std::min(lastRow, H - 1);
    // Example: ymin 2.7 and ymax 9.2 give rows 2 to 9; row 2, tested at 2.5, lies above the
    // polygon, finds no crossings and draws nothing.
    if (bandFirst > bandLast || TruncSat(ymax) < bandFirst || TruncSat(ymin) > bandLast) return true;
    const int rowFirst = std::clamp(TruncSat(ymin), bandFirst, bandLast);
    const int rowLast = std::clamp(TruncSat(ymax), bandFirst, bandLast);

    // Filtered samplers get the half-texel shift below; wrap holds only for the exact converter
    // and never for bicubic.
    const bool filtered = info->sampling == 1 || info->sampling == 2;
    const bool wrap = kExact && info->wrap && info->sampling != 2;

    for (int Y = rowFirst; Y <= rowLast; ++Y) {
        double cx[2] = {}, cu[2] = {}, cv[2] = {};
        int found = 0;
        // The search stops at two crossings; a row with fewer is skipped.
        for (int i = 0; i < sides.Num() && found < 2; ++i) {
            double x, u, v;
            const bool hit = kExact ? sides.Intersection2(i, Y + 0.5, &x, &u, &v)
                                    : sides.Intersection(i, Y + 0.5, &x, &u, &v);
            if (!hit) continue;
            // Two edges meeting at a corner on the line give the same point.
            if (kExact && found == 1 && x == cx[0]) continue;
            cx[found] = x;
            cu[found] = u;
            cv[found] = v;
            ++found;
        }
        if (found < 2) continue;
        // Orders the two crossings; only the left one's texture position is kept, and the right
        // one serves only for the steps.
        const int l = cx[0] < cx[1] ? 0 : 1;
        double xL = cx[l], uL = cu[l], vL = cv[l];
        double xR = cx[1 - l];
        // An empty span, or one with a NaN end, is skipped.
        if (!(xL < xR)) continue;
        // A span lying wholly left or wholly right of the image is skipped.
        if (kExact && ((xL <= 0 && xR <= 0) || (xL >= W && xR >= W))) continue;
        const double du = (cu[1 - l] - uL) / (xR - xL);
        const double dv = (cv[1 - l] - vL) / (xR - xL);
        // A nearly edge-on span would smear one texel row across the image.
        if (!(std::fabs(du) <= 1000) || !(std::fabs(dv) <= 1000)) continue;
        // Clipping at the left moves the texture start by the cut-off width: xL = -3 with du = 2
        // starts u six further on.
        if (xL < 0) {
            uL -= du * xL;
            vL -= dv * xL;
            xL = 0;
        }
        if (xR > W) xR = W;
        if (!(xL < W) || !(xR > 0)) continue;

        int first, end;
        double advance;
        // xL is not negative here, so the cast floors it.
        const int i = static_cast<int>(xL);
        const double f = xL - i;
        if constexpr (kExact) {
            // Exactly the pixels whose centres lie in [xL, xR].
            first = f > 0.5 ? i + 1 : i;
            advance = f > 0.5 ? 1.5 - f : 0.5 - f;
            const int j = static_cast<int>(xR);
            end = xR - j >= 0.5 ? j + 1 : j;
        } else {
            // Each pixel from trunc(xL) on is sampled at its centre, even when that centre lies
            // left of xL (advance may be negative): xL 2.7 and xR 7.5 draw pixels 2 to 6, with
            // pixel 2 sampled at 2.5.
            first = i;
            advance = 0.5 - f;
            end = static_cast<int>(xR);
        }
        if (end > W) end = W;
        if (first >= end) continue;

        // Converted once per span, then stepped by integer adds.
        int64_t uF = rot_detail::ToFixed(uL + du * advance);
        int64_t vF = rot_detail::ToFixed(vL + dv * advance);
        if (filtered) {
            // Filters interpolate between texel centres.
            uF -= 0x8000;
            vF -= 0x8000;
        }
        const int64_t duF = rot_detail::ToFixed(du);
        const int64_t dvF = rot_detail::ToFixed(dv);

        for (int X = first; X < end; ++X, uF += duF, vF += dvF) {
            if (mask != nullptr) {
                // Pixels outside the mask are not drawn at all.
                if (static_cast<unsigned>(X) >= static_cast<unsigned>(mask->Width()) ||
                    static_cast<unsigned>(Y) >= static_cast<unsigned>(mask->Height()))
                    continue;
                const int m = mask->PixelGet(X, Y).value;
                if (m == 0) continue;
                // A full mask value passes -1, so the writers take their uncovered path.
                Write(info, dst, X, Y, Sample<kExact>(info, tex, uF, vF, wrap), m == 255 ? -1 : m);
            } else {
                Write(info, dst, X, Y, Sample<kExact>(info, tex, uF, vF, wrap), -1);
            }
        }
    }
    return true;
}

}  // namespace texmap_detail

template <class D, class S, class M>
bool Texmap(const CTexmapInfo* info, D* dst, S* tex, std::type_identity_t<M>* mask, CTexmapVertex* corners) {
    // Uses the exact pixel-centre rules over the whole destination; the texture and mask are only
    // read.
    return texmap_detail::Scan<true>(info, dst, static_cast<const S*>(tex), static_cast<const M*>(mask), corners);
}

template <class D, class S, class M>
bool TexmapOld(const CTexmapInfo* info, D* dst, S* tex, std::type_identity_t<M>* mask, CTexmapVertex* corners) {
    return texmap_detail::Scan<false>(info, dst, static_cast<const S*>(tex), static_cast<const M*>(mask), corners);
}

template <class D, class S, class M>
bool TexmapOldRows(const CTexmapInfo* info, D* dst, S* tex, std::type_identity_t<M>* mask, CTexmapVertex* corners,
                   int firstRow, int lastRow) {
    // Each row is converted on its own from the whole polygon, so clipping rows to the band
    // changes nothing inside it.
    return texmap_detail::Scan<false>(info, dst, static_cast<const S*>(tex), static_cast<const M*>(mask), corners,
                                      firstRow, lastRow);
}

}  // namespace neet
