#include "engine/image/circle.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <vector>

#include "engine/base/distance_table.h"
#include "engine/base/numeric.h"
#include "engine/base/thread.h"
#include "engine/image/blend_pixel_inline.h"
#include "engine/image/changed_rows.h"
#include "engine/image/clip.h"
#include "engine/image/dither_table.h"
#include "engine/image/fill.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/image_view.h"
#include "engine/image/point_access.h"
#include "engine/image/tile_jobs.h"

namespace neet {
namespace {

using blend::Div255;
using blend::Div65535;

constexpr double kMaxRadius = 2000.0;
// A centre this far out cannot touch any image, and keeping it below this
// keeps every fixed-point coordinate of the fills inside 64 bits.
constexpr double kMaxCentre = 1e9;
// Sub-sampling is scale² samples per edge pixel; a larger grid only costs time.
constexpr int kMaxScale = 256;

// Dabs of this radius or more are painted by worker threads.
constexpr double kThreadedRadius = 100.0;
constexpr int kMaxBands = 8;

template <class T>
constexpr bool kWide = std::is_same_v<T, TBpp16> || std::is_same_v<T, TBpp64>;

template <class T>
constexpr int kFull = kWide<T> ? 65535 : 255;

// Strength × coverage (or mask) / 255, rounded as the fills always have.
constexpr int MulCoverage(int s, int c) {
    const int64_t t = static_cast<int64_t>(s) * c;
    return static_cast<int>((t + ((t + 1) >> 8) + 1) >> 8);
}

// n / d for 0 <= n and 0 < d whose quotient times d stays far below 2^53, as
// the fade indices do (at most 1.3e11): the double quotient is then exact
// after truncation, and a double division costs a fraction of a 64-bit one.
inline int64_t FadeDiv(int64_t n, int64_t d) {
    return static_cast<int64_t>(static_cast<double>(n) / static_cast<double>(d));
}

int ClampGrid(int v) { return v < 1 ? 1 : v > kMaxScale ? kMaxScale : v; }

// The bounding square trunc(x - r), trunc(y - r), side trunc(2r + 2), clipped.
bool BoundingSquare(const TClipSize& size, const CCirclePos& pos, TClipFillInfo* clip) {
    if (!(pos.r > 0.0) || pos.r > kMaxRadius) return false;
    if (!(std::fabs(pos.x) < kMaxCentre) || !(std::fabs(pos.y) < kMaxCentre)) return false;
    clip->x = static_cast<int>(pos.x - pos.r);
    clip->y = static_cast<int>(pos.y - pos.r);
    clip->w = clip->h = static_cast<int>(2.0 * pos.r + 2.0);
    return ClipFillInfo(size, clip);
}

// The sub-sample grid of edge pixels: scale × scale samples per pixel, of
// which every stepX-th column and stepY-th row is taken, the first on the
// pixel's top-left corner; the circle's centre and squared radius on that grid.
struct CEdgeGrid {
    int64_t cx, cy, rSq;
    int scale, stepX, stepY;

    static CEdgeGrid Make(int s, int sx, int sy, double x, double y, double r) {
        CEdgeGrid g;
        g.scale = ClampGrid(s);
        g.stepX = ClampGrid(sx);
        g.stepY = ClampGrid(sy);
        g.cx = static_cast<int64_t>(g.scale * x);
        g.cy = static_cast<int64_t>(g.scale * y);
        const int64_t rs = static_cast<int64_t>(g.scale * r);
        g.rSq = rs * rs;
        return g;
    }

    // The coverage of pixel (px, py): the samples strictly inside the circle,
    // as hits × 255 / samples.
    int Coverage(int px, int py) const {
        const int64_t bx = int64_t{scale} * px - cx;
        const int64_t by = int64_t{scale} * py - cy;
        int hits = 0, samples = 0;
        for (int sy = 0; sy < scale; sy += stepY) {
            const int64_t dy = by + sy;
            const int64_t dy2 = dy * dy;
            for (int sx = 0; sx < scale; sx += stepX) {
                const int64_t dx = bx + sx;
                hits += dx * dx + dy2 < rSq;
                samples++;
            }
        }
        return hits * 255 / samples;
    }
};

// The pixel tests of the circles drawn pixel by pixel, in 1/32 pixel: how many
// corners of a pixel lie strictly inside, and where in the fade table the
// pixel falls, sampled 1/8 pixel right of and below its top-left corner (as
// the stored strokes were painted).
struct CCorners32 {
    int64_t cx, cy, rSq;
    int64_t fadeDiv;  // rSq / 256
    int64_t fadeMul;  // trunc(4r)

    explicit CCorners32(const CCirclePos& pos)
        : cx(static_cast<int64_t>(32.0 * pos.x)),
          cy(static_cast<int64_t>(32.0 * pos.y)),
          fadeMul(static_cast<int64_t>(4.0 * pos.r)) {
        const int64_t r32 = static_cast<int64_t>(32.0 * pos.r);
        rSq = r32 * r32;
        fadeDiv = rSq >> 8;
    }

    int Inside(int px, int py) const {
        const int64_t left = 32 * static_cast<int64_t>(px) - cx, right = left + 32;
        const int64_t top = 32 * static_cast<int64_t>(py) - cy, bottom = top + 32;
        const int64_t l2 = left * left, r2 = right * right, t2 = top * top, b2 = bottom * bottom;
        return (l2 + t2 < rSq) + (r2 + t2 < rSq) + (l2 + b2 < rSq) + (r2 + b2 < rSq);
    }

    // The fade-table index of the pixel; -1 when its sample lies outside the
    // circle or beyond the table's count entries.
    int64_t FadeIndex(int px, int py, int count) const {
        const int64_t dx = 32 * static_cast<int64_t>(px) - cx + 4, dy = 32 * static_cast<int64_t>(py) - cy + 4;
        const int64_t d2 = dx * dx + dy * dy;
        if (d2 >= rSq || fadeDiv == 0) return -1;
        const int64_t index = FadeDiv((d2 >> 8) * fadeMul, fadeDiv);
        return index < count ? index : -1;
    }
};

// The entries of a fade table of radius r.
int FadeCount(double r) { return static_cast<int>((r + 5.0) * 4.0); }

struct FreeDeleter {
    void operator()(int* p) const { std::free(p); }
};

// What the circles drawn pixel by pixel share: the fade table and the dither
// table held for the call, the strength of each pixel and the coverage of
// the edge pixels.
template <class T>
class CPixelCircle {
public:
    CPixelCircle(const CCircleInfo<T>* info, const CCirclePos& pos)
        : info_(info),
          corners_(pos),
          sub_(CEdgeGrid::Make(info->scale, info->stepX, info->stepY, pos.x, pos.y, pos.r)),
          small_(pos.r <= 3.0) {
        if (info->fade) {
            fade_.reset(CDistanceTable::CreateFadeTable(pos.r, info->opacity, info->hardness));
            fadeCount_ = FadeCount(pos.r);
        }
        if (info->dither) dither_.emplace();
    }

    // A soft circle cannot be painted without its table.
    bool Ready() const { return !info_->fade || fade_; }

    // The strength of pixel (px, py) times its coverage, -1 when the pixel
    // is not painted; *strength (when given) receives the strength alone.
    int Covered(int px, int py, bool fadeFull, int* strength) const {
        bool full;
        const int s = Strength(px, py, fadeFull, &full);
        if (s < 0) return -1;
        if (strength) *strength = s;
        if (full) return s;
        const int coverage = Coverage(px, py);
        return coverage < 0 ? -1 : MulCoverage(s, coverage);
    }

private:
    // The strength of pixel (px, py) before its coverage (the fade entry or
    // the opacity; dither makes it 255 or nothing), -1 when the pixel is not
    // painted. *full: it needs no sub-sampling; radii up to 3 sub-sample every
    // pixel, larger ones those whose corners are not all inside, and with
    // fadeFull every pixel the fade reaches is full.
    int Strength(int px, int py, bool fadeFull, bool* full) const {
        *full = false;
        if (!small_) {
            const int inside = corners_.Inside(px, py);
            if (inside == 0) return -1;
            *full = inside == 4;
        }
        int s = info_->opacity;
        if (info_->fade) {
            const int64_t index = corners_.FadeIndex(px, py, fadeCount_);
            if (index < 0) return -1;
            s = fade_.get()[index];
            if (s == 0) return -1;
            if (fadeFull) *full = !small_;
        }
        if (info_->dither) {
            if (DitherTableGet(px, py) > s) return -1;
            s = 255;
        }
        return s;
    }

    // The sub-sampled coverage of an edge pixel, 0..255; without
    // anti-aliasing 255 from half covered on, -1 below.
    int Coverage(int px, int py) const {
        const int coverage = sub_.Coverage(px, py);
        if (info_->antialias) return coverage;
        return coverage < 128 ? -1 : 255;
    }

    const CCircleInfo<T>* info_;
    CCorners32 corners_;
    CEdgeGrid sub_;
    bool small_;
    std::unique_ptr<int, FreeDeleter> fade_;
    int fadeCount_ = 0;
    std::optional<CDitherTableScope> dither_;
};

// ---- One circle, pixel by pixel ---------------------------------------------

// The pixel writes of FillCircle per image kind.
template <class IMAGE>
struct CCirclePixel {
    using P = typename IMAGE::PixelType;
    static void Put(IMAGE* img, int x, int y, P c, uint8_t a, bool destAlpha) {
        if (destAlpha)
            img->PixelSetDA(x, y, c, a);
        else
            img->PixelSetPA(x, y, c, a);
    }
};

template <>
struct CCirclePixel<Tile32> {
    static void Put(Tile32* img, int x, int y, TBpp32 c, uint8_t a, bool destAlpha) {
        const int col = x >> kTileShift, row = y >> kTileShift;
        CImage32* tile = img->Tile(col, row);
        if (!tile) {
            // Painting a flat tile with its own colour changes nothing.
            if (img->TileColor(col, row) == c) return;
            tile = img->TileAllocNC(col, row);
            if (!tile) return;
        }
        CCirclePixel<CImage32>::Put(tile, x & kTileMask, y & kTileMask, c, a, destAlpha);
    }
};

}  // namespace

template <class IMAGE>
bool FillCircle(const CCircleInfo<typename IMAGE::PixelType>* info, IMAGE* image, CCirclePos pos) {
    if (!info || !image) return false;
    TClipFillInfo clip;
    if (!BoundingSquare(TClipSize{image->Width(), image->Height()}, pos, &clip)) return false;
    const CPixelCircle<typename IMAGE::PixelType> circle(info, pos);
    if (!circle.Ready()) return false;

    for (int py = clip.y; py < clip.y + clip.h; py++) {
        for (int px = clip.x; px < clip.x + clip.w; px++) {
            const int alpha = circle.Covered(px, py, false, nullptr);
            if (alpha <= 0) continue;  // nothing to paint; leaves transparent pixels alone
            CCirclePixel<IMAGE>::Put(image, px, py, info->color, static_cast<uint8_t>(alpha), info->destAlpha);
        }
    }
    return true;
}

template bool FillCircle<CImage32>(const CCircleInfo<TBpp32>*, CImage32*, CCirclePos);
template bool FillCircle<CImage8>(const CCircleInfo<TBpp8>*, CImage8*, CCirclePos);
template bool FillCircle<CImageViewWin32>(const CCircleInfo<TBpp32>*, CImageViewWin32*, CCirclePos);
template bool FillCircle<Tile32>(const CCircleInfo<TBpp32>*, Tile32*, CCirclePos);

template <class IMAGE>
bool FillCircleFast(const CCircleInfo<typename IMAGE::PixelType>* info, IMAGE* image, CCirclePos pos) {
    constexpr bool kOneBit = std::is_same_v<IMAGE, Tile1>;
    if (!info || !image) return false;
    TClipFillInfo clip;
    if (!BoundingSquare(image->ClipSize(), pos, &clip)) return false;
    const int width = image->Width();
    // A 1-bit span sets or clears its bits whatever the opacity.
    const uint8_t opacity = kOneBit ? 255 : info->opacity;
    for (int py = clip.y; py < clip.y + clip.h; py++) {
        const double dy = py - pos.y;
        const double h = pos.r * pos.r - dy * dy;  // at the row's top edge
        if (h <= 0) continue;
        const double s = std::sqrt(h);
        const int right = static_cast<int>(pos.x + s), left = static_cast<int>(pos.x - s);
        if (right < 0 || left >= width) continue;
        if constexpr (!kOneBit) {
            if (info->above) {
                image->DrawXLineAbove(std::max(left, 0), std::min(right, width), py, info->color, opacity);
                continue;
            }
        }
        image->DrawXLine(std::max(left, 0), std::min(right, width), py, info->color, opacity);
    }
    return true;
}

template bool FillCircleFast<Tile1>(const CCircleInfo<TBpp1>*, Tile1*, CCirclePos);
template bool FillCircleFast<Tile8>(const CCircleInfo<TBpp8>*, Tile8*, CCirclePos);

bool FillCircle(CImage32* image, double x, double y, double r, TBpp32 color, uint8_t opacity, bool antialias) {
    if (!image || !(r > 0) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(r)) return false;
    const int width = image->Width(), height = image->Height();
    if (x + r < 0 || y + r < 0 || x - r > width || y - r > height) return false;
    const int first = static_cast<int>(std::max(y - r, -1.0)),
              last = static_cast<int>(std::min(y + r, static_cast<double>(height)));
    CFillInfo<TBpp32> fill;
    fill.type = kFillBlendDA;
    fill.color = color;
    fill.opacity = opacity;
    for (int py = first; py <= last; py++) {
        if (py < 0 || py >= height) continue;
        const double dy = py - y;
        const double h = r * r - dy * dy;
        if (h <= 0) continue;
        const double s = std::sqrt(h);
        // Ends beyond the row change nothing; keeping them near it keeps the
        // conversions below defined for any radius.
        const double left = std::max(x - s, -1.0), right = std::min(x + s, width + 1.0);
        if (antialias) {
            FillAA(&fill, image->PixelAddress(0, py), width, left, right);
        } else {
            image->DrawXLine(static_cast<int>(left), static_cast<int>(right), py, color, opacity);
        }
    }
    return true;
}

bool CImage32::FillCircle(double x, double y, double r, TBpp32 c, Opacity o, bool antialias) {
    return neet::FillCircle(this, x, y, r, c, o, antialias);
}

// ---- Dabs on tiles, row by row ----------------------------------------------

template <class T>
bool CFillLineInfo<T>::Init(const CCircleInfo<T>* inf, const TClipFillInfo* clp, double cx, double cy, double radius) {
    FreeFadeTable();
    info = inf;
    clip = clp;
    x = cx;
    y = cy;
    r = radius;
    cx8 = static_cast<int64_t>(8.0 * cx);
    cy8 = static_cast<int64_t>(8.0 * cy);
    const int64_t r8 = static_cast<int64_t>(8.0 * radius);
    radius8Sq = r8 * r8;
    const int64_t i8 = radius - 2.0 > 0 ? static_cast<int64_t>(8.0 * (radius - 2.0)) : 0;
    inner8Sq = i8 * i8;
    const CEdgeGrid grid = CEdgeGrid::Make(inf->scale, inf->stepX, inf->stepY, cx, cy, radius);
    scale = grid.scale;
    stepX = grid.stepX;
    stepY = grid.stepY;
    radiusS = static_cast<int64_t>(scale * radius);
    radiusSSq = grid.rSq;
    cxS = grid.cx;
    cyS = grid.cy;
    above = inf->above;
    if constexpr (std::is_same_v<T, TBpp8> || std::is_same_v<T, TBpp16>)
        aboveLevel = static_cast<int32_t>(static_cast<int64_t>(inf->opacity) * inf->color.value / 255);
    else
        aboveLevel = 0;
    small = radius <= 3.0;
    color = inf->color;
    fadeMul = static_cast<int32_t>(4.0 * radius);
    if (inf->fade) {
        fadeTable = CDistanceTable::CreateFadeTable(radius, inf->opacity, inf->hardness);
        fadeShared = false;
        if (!fadeTable) return false;
    }
    return true;
}

template <class T>
void CFillLineInfo<T>::FreeFadeTable() {
    if (!fadeShared) std::free(fadeTable);
    fadeTable = nullptr;
    fadeShared = false;
}

template struct CFillLineInfo<TBpp1>;
template struct CFillLineInfo<TBpp8>;
template struct CFillLineInfo<TBpp16>;
template struct CFillLineInfo<TBpp32>;
template struct CFillLineInfo<TBpp64>;

namespace {

// What the row fills share: walking the destination tiles and the mask along
// the row, and the strength of a pixel before its write.
template <class TI>
class CRowWalk {
public:
    using P = typename TI::PixelType;

    CRowWalk(CImageTile<TI>* dst, Tile8* mask, const CFillLineInfo<P>* line, int py)
        : dst_(dst), mask_(mask), line_(line), py_(py) {}

    // The destination tile row at px: refreshed at the first column and at
    // each tile boundary (creating the tile). Null abandons the row.
    P* TileRow(int px, bool first) {
        if (first || (px & kTileMask) == 0) {
            TI* tile = dst_->TileAlloc(px >> kTileShift, py_ >> kTileShift);
            row_ = tile ? tile->PixelAddress(0, py_ & kTileMask) : nullptr;
        }
        return row_;
    }

    // The mask value under column i of the row; 255 without a mask.
    int Mask(int i) {
        if (!mask_) return 255;
        const int mx = line_->maskX + i;
        if (i == 0 || (mx & kTileMask) == 0) {
            TBpp8 flat;
            maskPtr_ = mask_->PixelAddress(mx, line_->maskY, &flat);
            maskFlat_ = flat.value;
            return maskPtr_ ? maskPtr_->value : maskFlat_;
        }
        if (!maskPtr_) return maskFlat_;
        return (++maskPtr_)->value;
    }

private:
    CImageTile<TI>* dst_;
    Tile8* mask_;
    const CFillLineInfo<P>* line_;
    int py_;
    P* row_ = nullptr;
    const TBpp8* maskPtr_ = nullptr;
    int maskFlat_ = 0;
};

// The strength of pixel (px, py) from the fade table, or -1 to skip it. The
// table is sampled at the pixel's centre.
template <class T>
inline int FadeStrength(const CFillLineInfo<T>* line, int64_t ex, int64_t ey) {
    const int64_t dx = ex + 4, dy = ey + 4;
    const int64_t d2 = dx * dx + dy * dy;
    if (d2 >= line->radius8Sq) return -1;
    int64_t index = 0;
    if (line->small) {
        if (line->radius8Sq != 0) index = FadeDiv(d2 * line->fadeMul, line->radius8Sq);
    } else {
        const int64_t divisor = line->radius8Sq >> 8;
        if (divisor != 0) index = FadeDiv((d2 >> 8) * line->fadeMul, divisor);
    }
    // index <= fadeMul, inside the table's trunc(4 (r + 5)) entries.
    if (index < 0) return -1;
    const int s = line->fadeTable[index];
    return s == 0 ? -1 : s;
}

// Without fade: 1 the pixel is wholly inside, 0 it needs sub-sampling, -1 it
// lies outside. ex, ey are its top-left corner from the centre in 1/8 pixel.
template <class T>
inline int CornerTest(const CFillLineInfo<T>* line, int64_t ex, int64_t ey) {
    if (line->small) return 0;
    const int64_t l2 = ex * ex, t2 = ey * ey;
    if (l2 + t2 < line->inner8Sq) return 1;
    const int64_t r2 = (ex + 8) * (ex + 8), b2 = (ey + 8) * (ey + 8);
    const int64_t R = line->radius8Sq;
    const int n = (l2 + t2 < R) + (r2 + t2 < R) + (l2 + b2 < R) + (r2 + b2 < R);
    return n == 4 ? 1 : n == 0 ? -1 : 0;
}

template <class T>
inline int Coverage(const CFillLineInfo<T>* line, int px, int py) {
    const CEdgeGrid grid{line->cxS, line->cyS, line->radiusSSq, line->scale, line->stepX, line->stepY};
    return grid.Coverage(px, py);
}

// The density writes of 8- and 16-bit dabs at strength s; kShift is 8 or 16.
template <class P, int kShift>
inline void PutDensity(P* p, const CFillLineInfo<P>* line, uint64_t s) {
    constexpr uint64_t kMax = (uint64_t{1} << kShift) - 1;
    auto div = [](uint64_t t) { return (t + 1 + ((t + 1) >> kShift)) >> kShift; };  // t / kMax
    using V = decltype(p->value);
    const uint64_t d = p->value, c = line->color.value;
    if (line->above) {
        if (d < s) p->value = (V)s;
    } else if (s == kMax) {
        p->value = (V)c;
    } else if (line->info->unionBlend) {
        const uint64_t a = s * c;
        const uint64_t e = a + kMax * d + 1 - div(a) * d;
        p->value = (V)((e + (e >> kShift)) >> kShift);
    } else {
        p->value = (V)div(s * c + d * (kMax - s));
    }
}

inline void Put(TBpp8* p, const CFillLineInfo<TBpp8>* line, uint32_t s) { PutDensity<TBpp8, 8>(p, line, s); }
inline void Put(TBpp16* p, const CFillLineInfo<TBpp16>* line, uint32_t s) { PutDensity<TBpp16, 16>(p, line, s); }

inline void Put(TBpp32* p, const CFillLineInfo<TBpp32>* line, uint32_t s) {
    const TBpp32 c = line->color;
    if (!line->info->destAlpha) {
        p->value = blend::Normal(p->value, c.value, s);
        return;
    }
    const uint32_t dA = p->a, cA = c.a;
    if (dA == 0) {
        *p = c;
        if (s < 255) p->a = static_cast<uint8_t>(Div255(s * cA));
    } else if (cA == 255 && s == 255) {
        *p = c;
    } else if (dA == 255) {
        const uint32_t w = Div255(s * cA), iw = 255 - w;
        p->r = static_cast<uint8_t>(Div255(w * c.r + iw * p->r));
        p->g = static_cast<uint8_t>(Div255(w * c.g + iw * p->g));
        p->b = static_cast<uint8_t>(Div255(w * c.b + iw * p->b));
    } else {
        blend::OverDA(p, &c, s);
    }
}

// The mixing blend of 64-bit pixels at strength s: the colour of c laid over p
// by c's alpha times s (channels equal to c's stay), and unless keepAlpha the
// alpha moved towards c's by s alone, so a colour of lower alpha lowers it.
// An empty result leaves the pixel.
inline void MixOver64(TBpp64* p, const TBpp64 c, uint64_t s, bool keepAlpha) {
    const uint64_t dA = p->a, cA = c.a;
    const uint64_t a = Div65535(s * cA);
    const uint64_t B = Div65535(s * cA + 65535 * dA - a * dA);
    if (B == 0) return;
    const uint64_t Dw = Div65535(dA * (65535 - a));
    if (p->r != c.r) p->r = static_cast<uint16_t>((a * c.r + Dw * p->r) / B);
    if (p->g != c.g) p->g = static_cast<uint16_t>((a * c.g + Dw * p->g) / B);
    if (p->b != c.b) p->b = static_cast<uint16_t>((a * c.b + Dw * p->b) / B);
    if (!keepAlpha) p->a = static_cast<uint16_t>(Div65535(s * cA + dA * (65535 - s)));
}

// 64-bit colour onto a pixel with alpha. MIX blends the colour's alpha into
// the destination's by the strength instead of compositing over it, so a
// colour of lower alpha lowers it; the two differ only on pixels that are
// neither transparent nor opaque.
template <bool MIX>
inline void Put64(TBpp64* p, const TBpp64 c, uint64_t s) {
    const uint64_t dA = p->a, cA = c.a;
    const uint64_t a = Div65535(s * cA);
    if (dA == 0) {
        *p = c;
        if (s < 65535) p->a = static_cast<uint16_t>(a);
    } else if (cA == 65535 && s == 65535) {
        *p = c;
    } else if (dA == 65535) {
        // By strength alone: the colour's alpha does not weigh here.
        const uint64_t is = 65535 - s;
        p->r = static_cast<uint16_t>(Div65535(s * c.r + is * p->r));
        p->g = static_cast<uint16_t>(Div65535(s * c.g + is * p->g));
        p->b = static_cast<uint16_t>(Div65535(s * c.b + is * p->b));
    } else if constexpr (!MIX) {
        blend::OverDA64(p, &c, static_cast<uint32_t>(s));
    } else {
        MixOver64(p, c, s, false);
    }
}

inline void Put(TBpp64* p, const CFillLineInfo<TBpp64>* line, uint32_t s) {
    if (line->info->destAlpha)
        Put64<false>(p, line->color, s);
    else
        blend::Normal64(p, &line->color, s);
}

// Notes the changed pixels of one row for a change record, tile column by
// tile column; pixels come left to right.
class CRowNotes {
public:
    CRowNotes(CChangedRows* changes, int py) : changes_(changes), py_(py) {}
    ~CRowNotes() { Flush(); }
    CRowNotes(const CRowNotes&) = delete;
    CRowNotes& operator=(const CRowNotes&) = delete;

    bool On() const { return changes_ != nullptr; }
    // Pixels x0..x1 (both included) of one tile column.
    void Note(int x0, int x1) {
        const int col = x0 >> kTileShift;
        if (col != col_) {
            Flush();
            col_ = col;
            lo_ = x0 & kTileMask;
        }
        hi_ = x1 & kTileMask;
    }

private:
    void Flush() {
        if (col_ >= 0) changes_->MarkColumn(py_, col_, lo_, hi_);
        col_ = -1;
    }

    CChangedRows* changes_;
    int py_;
    int col_ = -1, lo_ = 0, hi_ = 0;
};

// The largest u >= 0 with u² < k, for k >= 1.
inline int64_t RootBelow(int64_t k) {
    int64_t u = static_cast<int64_t>(std::sqrt(static_cast<double>(k)));
    while (u > 0 && u * u >= k) --u;
    while ((u + 1) * (u + 1) < k) ++u;
    return u;
}
inline int64_t FloorDiv8(int64_t a) { return a >> 3; }
inline int64_t CeilDiv8(int64_t a) { return -((-a) >> 3); }

// The columns of a row by the corner test of CornerTest (not small): those
// in [o0, o1) have a corner inside the circle, those in [f0, f1) all four.
// A corner (ex, ey) is inside when ex² + ey² < radius8Sq, so for the row's
// two corner heights each test is a range of ex; the ranges come from
// integer roots, so every column lands where the test puts it.
struct CRowRanges {
    int o0 = 0, o1 = 0, f0 = 0, f1 = 0;
};

template <class T>
CRowRanges RowRanges(const CFillLineInfo<T>* line, int width) {
    const int64_t e0 = line->rowDx8, ey = line->rowDy8, R = line->radius8Sq;
    const int64_t t0 = ey * ey, t1 = (ey + 8) * (ey + 8);
    CRowRanges k;
    const int64_t outer = R - std::min(t0, t1);
    if (outer <= 0) return k;
    // Left corner inside: |e0 + 8i| <= s; right corner: the column before.
    const int64_t s = RootBelow(outer);
    const int64_t a = CeilDiv8(-s - e0), b = FloorDiv8(s - e0);
    if (a > b) return k;
    int64_t o0 = a - 1, o1 = b + 1, f0 = o1, f1 = o1;
    const int64_t inner = R - std::max(t0, t1);
    if (inner > 0) {
        // Both corners inside: -si <= e0 + 8i and e0 + 8i + 8 <= si.
        const int64_t si = RootBelow(inner);
        const int64_t c = CeilDiv8(-si - e0), d = FloorDiv8(si - 8 - e0);
        if (c <= d) f0 = c, f1 = d + 1;
    }
    auto clamp = [width](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, 0, width)); };
    k.o0 = clamp(o0);
    k.o1 = clamp(o1);
    k.f0 = clamp(f0);
    k.f1 = clamp(f1);
    return k;
}

// The selection under the row's columns, read as the pixel loop's walk reads
// it: each mask tile from the row's first column, or from its own first
// column, on. So pixels past the mask's width inside its last tile read
// that tile, and a tile entered outside the mask reads 0.
class CMaskColumns {
public:
    CMaskColumns(Tile8* mask, int maskX, int maskY) : mask_(mask), maskX_(maskX), maskY_(maskY) {}
    int At(int i) {
        const int mx = maskX_ + i;
        const int col = mx >> kTileShift;
        if (col != col_) {
            col_ = col;
            entry_ = std::max(maskX_, col * kTileEdge);
            TBpp8 flat;
            ptr_ = mask_->PixelAddress(entry_, maskY_, &flat);
            flat_ = flat.value;
        }
        return ptr_ ? ptr_[mx - entry_].value : flat_;
    }

private:
    Tile8* mask_;
    int maskX_, maskY_;
    int col_ = INT32_MIN, entry_ = 0, flat_ = 0;
    const TBpp8* ptr_ = nullptr;
};

// Raises the n pixels at p to at least level, noting those that rose (the
// first pixel is column px).
template <class P>
void RaiseRun(P* p, int n, int level, int px, CRowNotes& notes) {
    using V = decltype(P{}.value);
    const V v = static_cast<V>(level);
    if (!notes.On()) {
        for (int k = 0; k < n; k++) p[k].value = std::max(p[k].value, v);
        return;
    }
    // Where the run has been painted before, nothing changes: find the first
    // and last pixel below the level, a block at a time.
    constexpr int kBlock = 64;
    int a = 0;
    for (; a < n; a += kBlock) {
        const int end = std::min(n, a + kBlock);
        V least = p[a].value;
        for (int k = a; k < end; k++) least = std::min(least, p[k].value);
        if (least < v) break;
    }
    if (a >= n) return;
    while (p[a].value >= v) a++;
    int z = n - 1;
    while (p[z].value >= v) z--;
    for (int k = a; k <= z; k++) p[k].value = std::max(p[k].value, v);
    notes.Note(px + a, px + z);
}

// The row of an 8- or 16-bit dab that only raises pixels, without fade or
// dither and larger than small: the same pixels as the pixel loop below,
// but the corner test runs once per row, pixels outside the circle are not
// visited and the wholly covered ones are raised as a run.
template <class TI>
void FillRowAbove(CImageTile<TI>* dst, Tile8* mask, const CFillLineInfo<typename TI::PixelType>* line, int py,
                  CChangedRows* changes) {
    using P = typename TI::PixelType;
    const int left = line->clip->x, width = line->clip->w;
    // The strength of a wholly covered pixel; every other one gets less.
    const int level = std::is_same_v<P, TBpp8> ? line->aboveLevel : line->info->opacity;
    const bool antialias = line->info->antialias;
    const CRowRanges k = RowRanges(line, width);
    CRowNotes notes(changes, py);
    std::optional<CMaskColumns> maskColumns;
    if (mask) maskColumns.emplace(mask, line->maskX, line->maskY);

    auto edge = [&](P* row, int i0, int i1) {
        for (int i = i0; i < i1; i++) {
            const int px = left + i;
            P* p = row + (px & kTileMask);
            if (p->value >= level) continue;
            const int m = mask ? maskColumns->At(i) : 255;
            if (m == 0) continue;
            int s = m != 255 ? MulCoverage(level, m) : level;
            int coverage = Coverage(line, px, py);
            if (!antialias) {
                if (coverage < 128) continue;
                coverage = 255;
            }
            s = MulCoverage(s, coverage);
            if (s == 0 || p->value >= s) continue;
            p->value = static_cast<decltype(p->value)>(s);
            if (notes.On()) notes.Note(px, px);
        }
    };
    auto full = [&](P* row, int i0, int i1) {
        if (i0 >= i1) return;
        if (!mask) {
            RaiseRun(row + ((left + i0) & kTileMask), i1 - i0, level, left + i0, notes);
            return;
        }
        for (int i = i0; i < i1; i++) {
            const int m = maskColumns->At(i);
            if (m == 0) continue;
            const int s = m != 255 ? MulCoverage(level, m) : level;
            const int px = left + i;
            P* p = row + (px & kTileMask);
            if (p->value >= s) continue;
            p->value = static_cast<decltype(p->value)>(s);
            if (notes.On()) notes.Note(px, px);
        }
    };

    // Every tile the row crosses is created, as the pixel loop does; a tile
    // that cannot be abandons the rest of the row.
    for (int i = 0; i < width;) {
        const int px = left + i;
        const int end = std::min(width, i + kTileEdge - (px & kTileMask));
        TI* tile = dst->TileAlloc(px >> kTileShift, py >> kTileShift);
        P* row = tile ? tile->PixelAddress(0, py & kTileMask) : nullptr;
        if (!row) return;
        edge(row, std::max(i, k.o0), std::min(end, k.f0));
        full(row, std::max(i, k.f0), std::min(end, k.f1));
        edge(row, std::max(i, k.f1), std::min(end, k.o1));
        i = end;
    }
}

template <class TI, bool MIX>
void FillRow(CImageTile<TI>* dst, Tile8* mask, const CFillLineInfo<typename TI::PixelType>* sharedLine, int py,
             CChangedRows* changes) {
    using P = typename TI::PixelType;
    constexpr int kMax = kFull<P>;
    if constexpr (!MIX && (std::is_same_v<P, TBpp8> || std::is_same_v<P, TBpp16>)) {
        const CCircleInfo<P>* info = sharedLine->info;
        if (sharedLine->above && !sharedLine->small && !(info->fade && sharedLine->fadeTable) && !info->dither) {
            FillRowAbove(dst, mask, sharedLine, py, changes);
            return;
        }
    }
    // Local copies: the pixel stores below cannot touch them, so the compiler
    // keeps their fields in registers instead of reloading them per pixel.
    const CCircleInfo<P> localInfo = *sharedLine->info;
    CFillLineInfo<P> localLine = *sharedLine;
    localLine.info = &localInfo;
    const CFillLineInfo<P>* line = &localLine;
    const CCircleInfo<P>* info = &localInfo;
    const int left = line->clip->x, width = line->clip->w;
    const bool fade = info->fade && line->fadeTable;
    const bool above8 = std::is_same_v<P, TBpp8> && line->above && !MIX;
    const bool dither = info->dither && !MIX;
    const int64_t ey = line->rowDy8;
    CRowWalk<TI> walk(dst, mask, line, py);
    CRowNotes notes(changes, py);
    P* row = nullptr;
    int64_t ex = line->rowDx8;
    for (int i = 0; i < width; i++, ex += 8) {
        const int px = left + i;
        row = walk.TileRow(px, i == 0);
        if (!row) return;
        const int m = walk.Mask(i);
        if (m == 0) continue;
        P* p = row + (px & kTileMask);
        if constexpr (std::is_same_v<P, TBpp8>)
            if (above8 && p->value >= line->aboveLevel) continue;

        int s;
        bool full;
        if (fade) {
            s = FadeStrength(line, ex, ey);
            if (s < 0) continue;
            full = !line->small;
        } else {
            s = above8 ? line->aboveLevel : info->opacity;
            const int corner = CornerTest(line, ex, ey);
            if (corner < 0) continue;
            full = corner > 0;
        }
        if (m != 255) s = MulCoverage(s, m);
        if (!full) {
            int coverage = Coverage(line, px, py);
            if (!info->antialias) {
                if (coverage < 128) continue;
                coverage = 255;
            }
            s = MulCoverage(s, coverage);
        }
        // Nothing to paint; without this a dithered pixel outside the circle
        // could pass the dither test at a threshold of 0 and paint fully.
        if (s == 0) continue;
        if (dither) {
            if (DitherTableGet(px, py) > (kWide<P> ? s >> 8 : s)) continue;
            s = kMax;
        }
        const P before = *p;
        if constexpr (MIX)
            Put64<true>(p, line->color, static_cast<uint64_t>(s));
        else
            Put(p, line, static_cast<uint32_t>(s));
        if (notes.On() && !(*p == before)) notes.Note(px, px);
    }
}

void FillRow1(Tile1* dst, Tile8* mask, const CFillLineInfo<TBpp1>* line, int py) {
    const CCircleInfo<TBpp1>* info = line->info;
    const int left = line->clip->x, width = line->clip->w;
    const bool fade = info->fade && line->fadeTable;
    const bool set = line->color.value & 1;
    const int64_t ey = line->rowDy8;
    CRowWalk<CImage1> walk(dst, mask, line, py);
    int64_t ex = line->rowDx8;
    for (int i = 0; i < width; i++, ex += 8) {
        const int px = left + i;
        TBpp1* row = walk.TileRow(px, i == 0);
        if (!row) return;
        if (walk.Mask(i) < 128) continue;

        int s;
        bool full;
        if (fade) {
            s = FadeStrength(line, ex, ey);
            if (s < 0) continue;
            full = true;
        } else {
            const int corner = CornerTest(line, ex, ey);
            if (corner < 0) continue;
            full = corner > 0;
            s = info->opacity;
        }
        if (info->dither && DitherTableGet(px, py) > s) continue;
        if (!full && Coverage(line, px, py) < 128) continue;
        TBpp1* p = row + ((px & kTileMask) >> 3);
        const uint8_t bit = static_cast<uint8_t>(1u << (px & 7));
        p->value = static_cast<uint8_t>(set ? (p->value | bit) : (p->value & ~bit));
    }
}

template <class T>
void SetRow(CFillLineInfo<T>* line, int py, int maskX, int maskY) {
    line->rowDx8 = 8 * static_cast<int64_t>(line->clip->x) - line->cx8;
    line->rowDy8 = 8 * static_cast<int64_t>(py) - line->cy8;
    line->maskX = line->clip->x + maskX;
    line->maskY = py + maskY;
}

// The 1-bit row notes nothing itself: its callers mark the whole square.
template <class TI, bool MIX>
void FillRowAny(CImageTile<TI>* dst, Tile8* mask, CFillLineInfo<typename TI::PixelType>* line, int py,
                CChangedRows* changes) {
    if constexpr (std::is_same_v<TI, CImage1>)
        FillRow1(dst, mask, line, py);
    else
        FillRow<TI, MIX>(dst, mask, line, py, changes);
}

// The change record a dab's rows note into: null when none is asked for. A
// record of another size than the image cannot take the notes and is marked
// lost. The rows are noted here, on the calling thread.
template <class TI>
CChangedRows* RowNotesFor(CChangedRows* changes, const CImageTile<TI>* dst, const TClipFillInfo& clip) {
    if (!changes) return nullptr;
    if (!changes->Fits(dst->Width(), dst->Height())) {
        changes->Lose();
        return nullptr;
    }
    changes->NoteRows(clip.y, clip.y + clip.h);
    if (std::is_same_v<TI, CImage1>) {
        changes->MarkRect(NRECT(clip.x, clip.y, clip.w, clip.h));
        return nullptr;
    }
    return changes;
}

template <class TI, bool MIX>
bool FillSerial(const CCircleInfo<typename TI::PixelType>* info, CImageTile<TI>* dst, CCirclePos pos, Tile8* mask,
                int maskX, int maskY, CChangedRows* changes) {
    if (!info || !dst) return false;
    TClipFillInfo clip;
    if (!BoundingSquare(dst->ClipSize(), pos, &clip)) return false;
    CFillLineInfo<typename TI::PixelType> line{};
    const bool ok = line.Init(info, &clip, pos.x, pos.y, pos.r);
    if (ok) {
        CChangedRows* notes = RowNotesFor(changes, dst, clip);
        std::optional<CDitherTableScope> ditherScope;
        if (info->dither) ditherScope.emplace();
        for (int py = clip.y; py < clip.y + clip.h; py++) {
            SetRow(&line, py, maskX, maskY);
            FillRowAny<TI, MIX>(dst, mask, &line, py, notes);
        }
    }
    line.FreeFadeTable();
    return ok;
}

template <class TI, bool MIX>
bool FillThreaded(const CCircleInfo<typename TI::PixelType>* info, CImageTile<TI>* dst, CCirclePos pos, Tile8* mask,
                  int maskX, int maskY, CChangedRows* changes) {
    using Worker = CFillCircleThread<TI, MIX>;
    if (!info || !dst) return false;
    TClipFillInfo clip;
    if (!BoundingSquare(dst->ClipSize(), pos, &clip)) return false;

    // One line record per band, since the workers rewrite its row fields;
    // the fade table is only read, so the bands share the first band's.
    CFillLineInfo<typename TI::PixelType> lines[kMaxBands] = {};
    if (!lines[0].Init(info, &clip, pos.x, pos.y, pos.r)) return false;

    const int n = std::min(NProcessorNum(), kMaxBands);
    const int bandHeight = (clip.h + n - 1) / n;
    std::vector<void*> list;
    try {
        list.reserve(static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
        lines[0].FreeFadeTable();
        return false;
    }
    // Creating tiles is not synchronised, so the workers must only find them.
    dst->TileAllocPosRect(clip.x, clip.y, clip.w, bandHeight * n);
    CChangedRows* notes = RowNotesFor(changes, dst, clip);
    typename Worker::Param params[kMaxBands];
    for (int i = 0; i < n; i++) {
        if (i > 0) {
            lines[i] = lines[0];
            lines[i].fadeShared = true;
        }
        const int first = clip.y + i * bandHeight;
        params[i] = {dst, mask, &lines[i], maskX, maskY, first, std::min(first + bandHeight, clip.y + clip.h), notes};
        list.push_back(&params[i]);
    }
    NRunInfo run(&Worker::Func);
    NRun(&run, list);
    for (int i = 0; i < n; i++) lines[i].FreeFadeTable();
    return true;
}

}  // namespace

template <class TI, bool MIX>
void CFillCircleThread<TI, MIX>::Func(void* arg) {
    int slot, count, job;
    Param* p = static_cast<Param*>(GetParallelFuncParam(arg, slot, count, job));
    std::optional<CDitherTableScope> ditherScope;
    if (p->line->info->dither) ditherScope.emplace();
    for (int py = p->firstRow; py < p->endRow; py++) {
        SetRow(p->line, py, p->maskX, p->maskY);
        FillRowAny<TI, MIX>(p->dst, p->mask, p->line, py, p->changes);
    }
}

template struct CFillCircleThread<CImage1, false>;
template struct CFillCircleThread<CImage8, false>;
template struct CFillCircleThread<CImage16, false>;
template struct CFillCircleThread<CImage32, false>;
template struct CFillCircleThread<CImage64, false>;
template struct CFillCircleThread<CImage64, true>;

template <class TI>
void FillLineTile(CImageTile<TI>* dst, Tile8* mask, CFillLineInfo<typename TI::PixelType>* line, int py) {
    FillRowAny<TI, false>(dst, mask, line, py, nullptr);
}

void FillLineTileMix(Tile64* dst, Tile8* mask, CFillLineInfo<TBpp64>* line, int py) {
    FillRow<CImage64, true>(dst, mask, line, py, nullptr);
}

template <class TI>
bool FillCircleTile(const CCircleInfo<typename TI::PixelType>* info, CImageTile<TI>* dst, CCirclePos pos, Tile8* mask,
                    int maskX, int maskY, CChangedRows* changes) {
    return FillSerial<TI, false>(info, dst, pos, mask, maskX, maskY, changes);
}

bool FillCircleMix(const CCircleInfo<TBpp64>* info, Tile64* dst, CCirclePos pos, Tile8* mask, int maskX, int maskY) {
    return FillSerial<CImage64, true>(info, dst, pos, mask, maskX, maskY, nullptr);
}

template <class TI>
bool FillCircle_MT(const CCircleInfo<typename TI::PixelType>* info, CImageTile<TI>* dst, CCirclePos pos, Tile8* mask,
                   int maskX, int maskY, CChangedRows* changes) {
    return FillThreaded<TI, false>(info, dst, pos, mask, maskX, maskY, changes);
}

bool FillCircleMix_MT(const CCircleInfo<TBpp64>* info, Tile64* dst, CCirclePos pos, Tile8* mask, int maskX, int maskY) {
    return FillThreaded<CImage64, true>(info, dst, pos, mask, maskX, maskY, nullptr);
}

template <class TI>
bool FillCircle_Auto(const CCircleInfo<typename TI::PixelType>* info, CImageTile<TI>* dst, CCirclePos pos, Tile8* mask,
                     int maskX, int maskY, CChangedRows* changes) {
    if (pos.r >= kThreadedRadius) return FillThreaded<TI, false>(info, dst, pos, mask, maskX, maskY, changes);
    return FillSerial<TI, false>(info, dst, pos, mask, maskX, maskY, changes);
}

bool FillCircleMix_Auto(const CCircleInfo<TBpp64>* info, Tile64* dst, CCirclePos pos, Tile8* mask, int maskX,
                        int maskY) {
    if (pos.r >= kThreadedRadius) return FillThreaded<CImage64, true>(info, dst, pos, mask, maskX, maskY, nullptr);
    return FillSerial<CImage64, true>(info, dst, pos, mask, maskX, maskY, nullptr);
}

#define KV_DAB_INSTANCES(TI)                                                                                           \
    template void FillLineTile<TI>(CImageTile<TI>*, Tile8*, CFillLineInfo<TI::PixelType>*, int);                       \
    template bool FillCircleTile<TI>(const CCircleInfo<TI::PixelType>*, CImageTile<TI>*, CCirclePos, Tile8*, int, int, \
                                     CChangedRows*);                                                                   \
    template bool FillCircle_MT<TI>(const CCircleInfo<TI::PixelType>*, CImageTile<TI>*, CCirclePos, Tile8*, int, int,  \
                                    CChangedRows*);                                                                    \
    template bool FillCircle_Auto<TI>(const CCircleInfo<TI::PixelType>*, CImageTile<TI>*, CCirclePos, Tile8*, int,     \
                                      int, CChangedRows*);
KV_DAB_INSTANCES(CImage1)
KV_DAB_INSTANCES(CImage8)
KV_DAB_INSTANCES(CImage16)
KV_DAB_INSTANCES(CImage32)
KV_DAB_INSTANCES(CImage64)
#undef KV_DAB_INSTANCES

// ---- Stamp circles: the image copied onto itself from an offset --------------

template <class TI>
bool FillCircleStamp(const CCircleInfo<typename TI::PixelType>* info, CImageTile<TI>* image, CCirclePos pos,
                     const Tile8* mask, int maskX, int maskY, int sx, int sy) {
    using P = typename TI::PixelType;
    if (!info || !image) return false;
    TClipFillInfo clip;
    if (!BoundingSquare(image->ClipSize(), pos, &clip)) return false;
    const CPixelCircle<P> circle(info, pos);
    if (!circle.Ready()) return false;
    // The source repeats, so whole periods off the offset change nothing and
    // keep the positions below twice the image size.
    const int offX = IMod(sx, static_cast<uint32_t>(image->Width())),
              offY = IMod(sy, static_cast<uint32_t>(image->Height()));

    for (int py = clip.y; py < clip.y + clip.h; py++) {
        for (int px = clip.x; px < clip.x + clip.w; px++) {
            int u;
            int p = circle.Covered(px, py, true, &u);
            if (p < 0) continue;
            if (mask)
                p = MulCoverage(
                    p, PointGet(mask, static_cast<int64_t>(px) + maskX, static_cast<int64_t>(py) + maskY).value);
            // The strength enters twice, each product rounded down on its own.
            const int o = MulCoverage(p, u);
            // Nothing to copy; the plain 1-bit write would set the bit anyway.
            if (o == 0) continue;
            const P v = image->PixelGetLoop(px + offX, py + offY);
            TI* tile = TileForWrite(image, px, py, v);
            if (!tile) continue;
            if (info->destAlpha)
                tile->PixelSetDA(px & kTileMask, py & kTileMask, v, static_cast<uint8_t>(o));
            else
                tile->PixelSet(px & kTileMask, py & kTileMask, v, static_cast<uint8_t>(o));
        }
    }
    return true;
}

template bool FillCircleStamp<CImage8>(const CCircleInfo<TBpp8>*, Tile8*, CCirclePos, const Tile8*, int, int, int, int);
template bool FillCircleStamp<CImage1>(const CCircleInfo<TBpp1>*, Tile1*, CCirclePos, const Tile8*, int, int, int, int);

// ---- Finger circles: the work image pulled towards a snapshot ----------------

namespace {

// 16-bit density: d moves towards s by n / 65535, rounded down.
inline void Smudge(TBpp16* d, TBpp16 s, uint64_t n, bool /*keepAlpha*/) {
    const uint64_t v = d->value * (65535 - n) + s.value * n;
    d->value = static_cast<uint16_t>((v + (v >> 16) + 1) >> 16);
}

inline void Smudge(TBpp64* d, TBpp64 s, uint64_t n, bool keepAlpha) { MixOver64(d, s, n, keepAlpha); }

// The strength of a pixel at strength u (16-bit), mask value m (255 without a
// mask) and sub-sample coverage q (-1 for a full pixel); 0 leaves the pixel.
// The 16-bit density and the 64-bit colour round it their own ways.
inline uint64_t FingerStrength(TBpp16, int u, int m, int q, bool masked, bool antialias) {
    uint64_t n = masked ? static_cast<uint64_t>(m * (u + 1)) >> 8 : static_cast<uint64_t>(u);
    if (q >= 0) {
        if (antialias)
            n = n * q / 255;
        else if (q <= 127)
            return 0;
    }
    return n;
}

inline uint64_t FingerStrength(TBpp64, int u, int m, int q, bool masked, bool antialias) {
    // The 8-bit division here can come out one below v / 255 near the top of
    // the range (a full mask takes 65535 to 65534); smudged colours keep it.
    int n = masked ? MulCoverage(m, u) : u;
    if (q >= 0) {
        if (!antialias && q < 128) return 0;
        n = MulCoverage(antialias ? q : 255, n);
    }
    return static_cast<uint64_t>(n);
}

template <class TI>
bool FillFinger(const CCircleInfo<typename TI::PixelType>* info, CImageTile<TI>* dst, CCirclePos pos, Tile8* mask,
                CImageTile<TI>* source, int sx, int sy, int mx, int my, bool keepAlpha) {
    using P = typename TI::PixelType;
    if (!info || !dst || !source || source == dst) return false;
    if (source->Width() <= 0 || source->Height() <= 0) return false;
    TClipFillInfo clip;
    if (!BoundingSquare(dst->ClipSize(), pos, &clip)) return false;
    // The 64-bit colour is only written onto destination alpha.
    if (std::is_same_v<P, TBpp64> && !info->destAlpha) return true;
    CFillLineInfo<P> line{};
    if (!line.Init(info, &clip, pos.x, pos.y, pos.r)) {
        line.FreeFadeTable();
        return false;
    }
    const bool fade = info->fade && line.fadeTable;
    // Pixel (x, y) reads the snapshot at (x, y) + this, clamped to it.
    const int64_t offX = static_cast<int64_t>(sx) - static_cast<int64_t>(pos.x),
                  offY = static_cast<int64_t>(sy) - static_cast<int64_t>(pos.y);
    const int64_t srcW = source->Width(), srcH = source->Height();
    const int64_t srcFirst = std::clamp<int64_t>(clip.x + offX, 0, srcW - 1);
    const int64_t srcLast = std::clamp<int64_t>(clip.x + clip.w - 1 + offX, 0, srcW - 1);

    // Rows y0 … y1 - 1 through row cache `slot` of dst, mask and source. The
    // smudge reads only the source, so bands of rows are independent.
    auto rows = [&](int y0, int y1, int slot) {
        for (int py = y0; py < y1; py++) {
            P* row = dst->CachePush(dst->CacheMT(slot, py), clip.x, py, clip.w);
            if (!row) continue;
            const TBpp8* mrow = nullptr;
            if (mask) {
                const int64_t my64 = static_cast<int64_t>(py) + my, mx64 = static_cast<int64_t>(clip.x) + mx;
                if (my64 < 0 || my64 >= mask->Height() || mx64 + clip.w <= 0 || mx64 >= mask->Width()) continue;
                mrow = mask->CachePush(mask->CacheMT(slot, static_cast<int>(my64)), static_cast<int>(mx64),
                                       static_cast<int>(my64), clip.w);
                if (!mrow) continue;
            }
            const int srcY = static_cast<int>(std::clamp<int64_t>(py + offY, 0, srcH - 1));
            const P* srow = source->CachePush(source->CacheMT(slot, srcY), static_cast<int>(srcFirst), srcY,
                                              static_cast<int>(srcLast - srcFirst + 1));
            if (!srow) continue;
            const int64_t ey = 8 * static_cast<int64_t>(py) - line.cy8;
            for (int px = clip.x; px < clip.x + clip.w; px++) {
                int m = 255;
                if (mask) {
                    const int64_t mxp = static_cast<int64_t>(px) + mx;
                    if (mxp < 0 || mxp >= mask->Width()) continue;
                    m = mrow[mxp].value;
                    if (m == 0) continue;
                }
                const int64_t ex = 8 * static_cast<int64_t>(px) - line.cx8;
                const int corner = CornerTest(&line, ex, ey);
                if (corner < 0) continue;
                int u = info->opacity;
                if (fade) {
                    u = FadeStrength(&line, ex, ey);
                    if (u < 0) continue;
                }
                int q = -1;
                if (corner == 0) q = Coverage(&line, px, py);
                const uint64_t n = FingerStrength(P{}, u, m, q, mask != nullptr, info->antialias);
                if (n == 0) continue;
                const P s = srow[std::clamp<int64_t>(px + offX, 0, srcW - 1)];
                Smudge(&row[px], s, n, keepAlpha);
            }
            dst->CachePop(row, clip.x, py, clip.w);
        }
    };
    // Large dabs run one tile row per job: each job creates and writes only
    // the tiles of its own row.
    const int firstTileRow = clip.y >> kTileShift, lastTileRow = (clip.y + clip.h - 1) >> kTileShift;
    if (pos.r >= kThreadedRadius && firstTileRow < lastTileRow) {
        RunTileRows(firstTileRow, lastTileRow, [&](int tileRow, int slot) {
            rows(std::max(clip.y, tileRow << kTileShift), std::min(clip.y + clip.h, (tileRow + 1) << kTileShift),
                 slot);
        });
    } else {
        rows(clip.y, clip.y + clip.h, 0);
    }
    line.FreeFadeTable();
    return true;
}

}  // namespace

bool FillCircleFinger(const CCircleInfo<TBpp16>* info, Tile16* dst, CCirclePos pos, Tile8* mask, Tile16* source, int sx,
                      int sy, int mx, int my) {
    return FillFinger(info, dst, pos, mask, source, sx, sy, mx, my, false);
}

bool FillCircleFinger(const CCircleInfo<TBpp64>* info, Tile64* dst, CCirclePos pos, Tile8* mask, Tile64* source, int sx,
                      int sy, int mx, int my, bool keepAlpha) {
    return FillFinger(info, dst, pos, mask, source, sx, sy, mx, my, keepAlpha);
}

// ---- Average under a disc ---------------------------------------------------

namespace {

// Calls f(pixel) for every pixel of the disc's spans inside the image and
// returns how many span positions lay outside. The spans are those of
// CCircleMisc::GetCircleEdge, taken row by row without a list.
template <class TI, class F>
int ForDisc(CImageTile<TI>* image, int cx, int cy, int r, F f) {
    int outside = 0;
    for (int i = -r; i <= r; i++) {
        const int y = cy + i;
        const int a = CCircleMisc::SpanHalfWidth(r, i);
        for (int x = cx - a; x <= cx + a; x++) {
            if (static_cast<unsigned>(x) >= static_cast<unsigned>(image->Width()) ||
                static_cast<unsigned>(y) >= static_cast<unsigned>(image->Height())) {
                outside++;
                continue;
            }
            f(image->PixelGet(x, y));
        }
    }
    return outside;
}

}  // namespace

TBpp64 GetCircleAverage(Tile64* image, int cx, int cy, int r) {
    if (!image || r <= 0) return TBpp64(0);
    uint64_t n = 0;
    CAlphaSum<TBpp64> sum;
    ForDisc(image, cx, cy, r, [&](TBpp64 p) {
        n++;
        sum.Add(p);
    });
    return sum.Mean(n);
}

// Unlike the 64-bit form, span positions outside the image count in the
// mean's alpha.
TBpp32 GetCircleAverage(Tile32* image, int cx, int cy, int r) {
    if (!image || r <= 0) return TBpp32(0);
    uint64_t n = 0;
    CAlphaSum<TBpp32> sum;
    n += ForDisc(image, cx, cy, r, [&](TBpp32 p) {
        n++;
        sum.Add(p);
    });
    return sum.Mean(n);
}

TBpp16 GetCircleAverage(Tile16* image, int cx, int cy, int r) {
    if (!image || r < 1) return TBpp16(0);
    uint64_t n = 0, sum = 0;
    ForDisc(image, cx, cy, r, [&](TBpp16 p) {
        n++;
        sum += p.value;
    });
    return TBpp16(n ? static_cast<uint16_t>(sum / n) : 0);
}

}  // namespace neet
