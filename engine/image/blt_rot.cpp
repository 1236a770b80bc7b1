/*
 * Draws a source image turned and scaled into a destination by inverse mapping: each destination
 * pixel in a clipped rectangle is traced back to a 16.16 source position that grows by a fixed
 * step per column. MakeFrame normalises and clips the rectangle and computes the inverse scale,
 * cosine and sine once. BltRot32 builds a plan for the whole image from that frame, so the serial
 * call and every band of CBltRot32Thread compute identical positions for any row. BltRot and
 * BltRotSlow instead compute each row's start through RowGeometry. BltStrP stretches a tiled
 * source row by row through its row cache and a stretched row kernel, with positions anchored to
 * the unclipped rectangle.
 */
#include "engine/image/blt_rot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

#include "engine/image/blt.h"
#include "engine/image/clip.h"
#include "engine/image/fill.h"
#include "engine/image/image.h"
#include "engine/image/image_ops.h"
#include "engine/image/image_tile.h"
#include "engine/image/image_view.h"
#include "engine/image/point_access.h"
#include "engine/image/resample.h"
#include "engine/image/rot_fixed.h"

namespace neet {

namespace {

using namespace rot_detail;

// The double nearest pi / 2; the row step is computed from angle + this.
constexpr double kHalfPi = 1.5707963267948966;

// The destination rectangle, normalised and clipped, and the mapping factors.
struct RotFrame {
    // Half-open bounds after clipping; x1 - x0 is the row length that every drawing loop uses.
    int x0, y0, x1, y1;  // pixels [x0, x1) x [y0, y1)
    // inv is 1 / scale; vx and vy are the per-axis factors (1 when vec is null); c and s are the
    // cosine and sine of angle.
    double inv, vx, vy, c, s;
};

// Returns true only when dst exists, scale is nonzero and finite, angle and both factors are
// finite, and clipping leaves pixels. Every false return comes before f is written, so f is
// untouched and callers must not draw.
template <class D>
bool MakeFrame(const D* dst, double angle, double scale, const CVector2<double>* vec, int x, int y, int w, int h,
               RotFrame* f) {
    // A zero or non-finite scale would give an infinite or NaN inverse, so it is rejected before
    // any value reaches the fixed-point conversions.
    if (dst == nullptr || scale == 0 || !std::isfinite(scale) || !std::isfinite(angle)) return false;
    const double vx = vec ? vec->x : 1.0;
    const double vy = vec ? vec->y : 1.0;
    if (!std::isfinite(vx) || !std::isfinite(vy)) return false;

    // A negative extent names the same rectangle from its other corner.
    int64_t x64 = x, y64 = y, w64 = w, h64 = h;
    // The flip is done in 64 bits so that x + w and -w cannot overflow: for w = INT32_MIN, -w is
    // 2147483648, which only fits here.
    if (w64 < 0) {
        x64 += w64;
        w64 = -w64;
    }
    if (h64 < 0) {
        y64 += h64;
        h64 = -h64;
    }
    // After the flip, x can fall below INT32_MIN (x = INT32_MIN, w = -1 gives x - 1). The part
    // beyond is cut off and w shrinks by the same amount, so the far edge stays where it was.
    if (x64 < INT32_MIN) {
        w64 += x64 - INT32_MIN;
        x64 = INT32_MIN;
    }
    if (y64 < INT32_MIN) {
        h64 += y64 - INT32_MIN;
        y64 = INT32_MIN;
    }
    // Extents above INT32_MAX are capped, and the rectangle is then clipped against
    // dst->ClipSize(). A false answer from ClipFillInfo ends the call without drawing.
    TClipFillInfo clip{static_cast<int32_t>(x64), static_cast<int32_t>(y64),
                       static_cast<int32_t>(std::min<int64_t>(w64, INT32_MAX)),
                       static_cast<int32_t>(std::min<int64_t>(h64, INT32_MAX))};
    if (!ClipFillInfo(dst->ClipSize(), &clip)) return false;

    f->x0 = clip.x;
    f->y0 = clip.y;
    f->x1 = clip.x + clip.w;
    f->y1 = clip.y + clip.h;
    f->inv = 1.0 / scale;
    f->vx = vx;
    f->vy = vy;
    // The trigonometry is done once here; after this, per-pixel work uses only fixed-step
    // additions.
    f->c = std::cos(angle);
    f->s = std::sin(angle);
    return true;
}

// ---------------------------------------------------------------------------
// BltRot32

// The whole mapping of BltRot32 in 16.16: source position of the centre of
// destination pixel (X, Y) is origin + X * column step + Y * row step plus
// half of each step.
struct Rot32Plan {
    RotFrame f;
    // The 16.16 source position of the corner of destination pixel (0, 0), taken over the whole
    // destination image rather than the clipped rectangle.
    int64_t oX, oY;
    int64_t dxX, dxY;  // per column
    int64_t dyX, dyY;  // per row
    bool aa;
};

// Fails as MakeFrame does, or when src is null. Every band of BltRot32Bands calls this with the
// same arguments, so all bands get the same origin and steps, and the split cannot change the
// image.
bool MakeRot32Plan(CImage32* dst, const CImage32* src, double angle, double scale, bool aa, const CVector2<double>* vec,
                   int x, int y, int w, int h, int cx, int cy, Rot32Plan* p) {
    if (src == nullptr || !MakeFrame(dst, angle, scale, vec, x, y, w, h, &p->f)) return false;
    const RotFrame& f = p->f;
    p->dxX = ToFixed(f.vx * f.inv * f.c);
    p->dxY = ToFixed(f.vx * f.inv * f.s);
    // The row step is the column step turned a further quarter turn. Example: angle 0, scale 2 and
    // vec null give dxX = 32768 (0.5), dxY = 0, dyX of about 0 and dyY = 32768.
    p->dyX = ToFixed(f.vy * f.inv * std::cos(angle + kHalfPi));
    p->dyY = ToFixed(f.vy * f.inv * std::sin(angle + kHalfPi));
    // hw and hh are minus half the full destination size, which places the origin relative to the
    // destination's centre whatever the clip. Example: a 100 x 60 destination at angle 0, scale 1,
    // vec null gives oX = cx - 50 and oY = cy - 30.
    const double hw = dst->Width() * -0.5;
    const double hh = dst->Height() * -0.5;
    p->oX = ToFixed(cx + f.vx * f.inv * hw * f.c - f.vy * f.inv * hh * f.s);
    p->oY = ToFixed(cy + f.vx * f.inv * hw * f.s + f.vy * f.inv * hh * f.c);
    p->aa = aa;
    return true;
}

// Source rows straight from the pixel block when it is one piece, else
// through the image's own addressing.
struct DirectRows {
    const TBpp32* base;
    // The pitch is in pixels. Row does no bounds check, so callers pass only rows already known to
    // lie inside the source.
    ptrdiff_t pitch;
    const TBpp32* Row(int64_t iy) const { return base + iy * pitch; }
};
struct VirtualRows {
    const CImage32* img;
    // The row index is narrowed to int, which holds because callers only pass rows inside the
    // source.
    const TBpp32* Row(int64_t iy) const { return img->PixelAddressNC(0, static_cast<int>(iy)); }
};

// The bilinear blend of BltRot32: weights of PixelGetAA, colour unweighted by
// alpha, result opaque. Red and blue share one multiply (each lane's sum stays
// below 65536 since the weights sum to 255), as do green and alpha.
inline uint32_t Bilerp32(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t f, uint32_t g) {
    // w11 takes the remainder, so the four weights always sum to exactly 255. Example: f = 0, g =
    // 0 gives w00 = (256 * 255) >> 8 = 255 and the other three weights 0, so the result is p00
    // with alpha forced to 255.
    const uint32_t w00 = ((256 - f) * (255 - g)) >> 8;
    const uint32_t w10 = ((f + 1) * (255 - g)) >> 8;
    const uint32_t w01 = ((256 - f) * g) >> 8;
    const uint32_t w11 = 255 - w00 - w10 - w01;
    // The largest lane sum is 255 * 255 + 510 = 65535, so a lane never carries into the one above
    // it.
    const uint32_t rb = (p00 & 0xFF00FFu) * w00 + (p10 & 0xFF00FFu) * w10 + (p01 & 0xFF00FFu) * w01 +
                        (p11 & 0xFF00FFu) * w11 + 0x01FE01FEu;
    // gg & 0xFF00 is gg >> 8 already sitting at the green position; the sources' alpha is never
    // read.
    const uint32_t gg = ((p00 >> 8) & 0xFFu) * w00 + ((p10 >> 8) & 0xFFu) * w10 + ((p01 >> 8) & 0xFFu) * w01 +
                        ((p11 >> 8) & 0xFFu) * w11 + 510u;
    return 0xFF000000u | ((rb >> 8) & 0xFF00FFu) | (gg & 0xFF00u);
}

// Draws rows [yBegin, yEnd) of the clipped frame. Each row's start is computed from the plan
// directly rather than carried over from the row before, so a band starts with exactly the values
// the serial loop would have.
template <class Rows>
void Rot32Rows(const Rot32Plan& p, CImage32* dst, const Rows& rows, int srcW, int srcH, int yBegin, int yEnd) {
    const RotFrame& f = p.f;
    const int n = f.x1 - f.x0;
    for (int Y = yBegin; Y < yEnd; ++Y) {
        TBpp32* d = dst->PixelAddress(f.x0, Y);
        // A row with no address is skipped, and its pixels stay as they were.
        if (d == nullptr) continue;
        // This is the position of the centre of pixel (x0, Y): whole steps from the origin, plus
        // half a column step and half a row step.
        int64_t sx = p.oX + f.x0 * p.dxX + Y * p.dyX + p.dxX / 2 + p.dyX / 2;
        int64_t sy = p.oY + f.x0 * p.dxY + Y * p.dyY + p.dxY / 2 + p.dyY / 2;
        int a0, a1, b0, b1;
        if (!p.aa) {
            // Only pixels that hit the source change; the run that does is
            // found once so the loop needs no test.
            SpanInside(sx, p.dxX, int64_t{srcW} << 16, n, &a0, &a1);
            // The run that hits the source is the overlap of the runs found for x and for y. An
            // empty overlap (k1 <= k0) draws nothing.
            SpanInside(sy, p.dxY, int64_t{srcH} << 16, n, &b0, &b1);
            const int k0 = std::max(a0, b0), k1 = std::min(a1, b1);
            sx += k0 * p.dxX;
            sy += k0 * p.dxY;
            for (int k = k0; k < k1; ++k) {
                d[k] = rows.Row(sy >> 16)[sx >> 16];
                sx += p.dxX;
                sy += p.dxY;
            }
            continue;
        }
        // Pixel centres at half-integers; positions whose 2 x 2 block is not
        // wholly inside become 0.
        sx -= 0x8000;
        sy -= 0x8000;
        // The limit is one less than the size, because each sample also reads the pixel to the
        // right and the row below.
        SpanInside(sx, p.dxX, int64_t{srcW - 1} << 16, n, &a0, &a1);
        SpanInside(sy, p.dxY, int64_t{srcH - 1} << 16, n, &b0, &b1);
        int k0 = std::max(a0, b0), k1 = std::min(a1, b1);
        // Clamping keeps the two fills from running backwards; with an empty overlap the whole row
        // becomes 0.
        if (k1 < k0) k1 = k0;
        std::fill(d, d + k0, TBpp32(0));
        std::fill(d + k1, d + n, TBpp32(0));
        sx += k0 * p.dxX;
        sy += k0 * p.dxY;
        for (int k = k0; k < k1; ++k) {
            const int64_t ix = sx >> 16;
            const TBpp32* r0 = rows.Row(sy >> 16) + ix;
            const TBpp32* r1 = rows.Row((sy >> 16) + 1) + ix;
            const uint32_t p00 = r0[0].value, p10 = r0[1].value, p01 = r1[0].value, p11 = r1[1].value;
            // A block of four equal pixels skips the blend.
            if (p00 == p10 && p00 == p01 && p00 == p11) {
                d[k].value = p11;
            } else {
                // The fractions are the 8 bits just below the integer part: sx = 0x38000 gives f =
                // 0x80 = 128.
                d[k].value = Bilerp32(p00, p10, p01, p11, static_cast<uint32_t>((sx >> 8) & 255),
                                      static_cast<uint32_t>((sy >> 8) & 255));
            }
            sx += p.dxX;
            sy += p.dxY;
        }
    }
}

// An empty source returns at once, leaving even the border zeroing of aa undone. Contiguous
// storage uses pointer-and-pitch rows; any other storage asks the image for each row. Both go
// through the same loop.
void Rot32Draw(const Rot32Plan& p, CImage32* dst, const CImage32* src, int yBegin, int yEnd) {
    if (src->Width() <= 0 || src->Height() <= 0) return;
    if (src->ConsecutiveMemory()) {
        // Stride is in bytes; dividing by the pixel size gives the pitch in pixels that DirectRows
        // multiplies by the row index.
        const DirectRows rows{src->PixelAddressNC(0, 0), src->Stride() / static_cast<ptrdiff_t>(sizeof(TBpp32))};
        Rot32Rows(p, dst, rows, src->Width(), src->Height(), yBegin, yEnd);
    } else {
        Rot32Rows(p, dst, VirtualRows{src}, src->Width(), src->Height(), yBegin, yEnd);
    }
}

// ---------------------------------------------------------------------------
// BltRot and BltRotSlow share the per-row geometry: the source point
// (cx + 0.5, cy + 0.5) sits at the destination's integer centre.

struct RowStart {
    int64_t sx, sy, dxX, dxY;
};

// Returns the 16.16 position of column x0 of row Y and the per-column steps; the row offset is
// folded into oy. Destination pixel (Width() / 2, Height() / 2), using integer division, samples
// (cx + 0.5, cy + 0.5). For example, a 101 x 41 destination puts that point at pixel (50, 20).
template <class D>
RowStart RowGeometry(const D* dst, const RotFrame& f, int Y, int cx, int cy) {
    const double ox = f.vx * f.inv * (f.x0 - dst->Width() / 2);
    const double oy = f.vy * f.inv * (Y - dst->Height() / 2);
    return {ToFixed(cx + 0.5 + ox * f.c - oy * f.s), ToFixed(cy + 0.5 + ox * f.s + oy * f.c),
            ToFixed(f.vx * f.inv * f.c), ToFixed(f.vx * f.inv * f.s)};
}

// The unsigned compare folds the test for below zero into the upper-bound test: a negative integer
// part becomes a huge value and fails.
template <class S>
bool Inside(const S* src, int64_t sx, int64_t sy) {
    return static_cast<uint64_t>(sx >> 16) < static_cast<uint64_t>(src->Width()) &&
           static_cast<uint64_t>(sy >> 16) < static_cast<uint64_t>(src->Height());
}

}  // namespace

void BltRot32(CImage32* dst, CImage32* src, double angle, double scale, bool aa, CVector2<double>* vec, int x, int y,
              int w, int h, int cx, int cy) {
    Rot32Plan p;
    if (!MakeRot32Plan(dst, src, angle, scale, aa, vec, x, y, w, h, cx, cy, &p)) return;
    Rot32Draw(p, dst, src, p.f.y0, p.f.y1);
}

void BltRot32(CImage32* dst, CImage32* src, double angle, double scale, bool aa, CVector2<double>* vec, int cx,
              int cy) {
    // The null check must come first, because dst's size is read for the rectangle.
    if (dst == nullptr) return;
    BltRot32(dst, src, angle, scale, aa, vec, 0, 0, dst->Width(), dst->Height(), cx, cy);
}

// Each band rebuilds the plan from the shared arguments, then draws only its own slice of the
// clipped rows. A band past the last row returns without drawing.
void CBltRot32Thread::Func(void* arg) {
    int slot = 0, threads = 0, job = 0;
    auto* q = static_cast<Param*>(GetParallelFuncParam(arg, slot, threads, job));
    if (q == nullptr || q->dst == nullptr || q->scale == 0) return;
    Rot32Plan p;
    if (!MakeRot32Plan(q->dst, q->src, q->angle, q->scale, q->aa, q->vec, q->x, q->y, q->w, q->h, q->cx, q->cy, &p))
        return;
    // Example: clipped rows 10 to 109 with bandHeight 25 make band 3 draw rows 85 to 109, its end
    // capped at y1 = 110. The 64-bit arithmetic keeps bandIndex * bandHeight from overflowing.
    const int64_t begin = p.f.y0 + int64_t{q->bandIndex} * q->bandHeight;
    const int64_t end = std::min<int64_t>(begin + q->bandHeight, p.f.y1);
    if (begin >= end) return;
    Rot32Draw(p, q->dst, q->src, static_cast<int>(begin), static_cast<int>(end));
}

void BltRot32Bands(CImage32* dst, CImage32* src, double angle, double scale, bool aa, CVector2<double>* vec, int x,
                   int y, int w, int h, int cx, int cy, int bands) {
    Rot32Plan p;
    if (bands < 1 || !MakeRot32Plan(dst, src, angle, scale, aa, vec, x, y, w, h, cx, cy, &p)) return;
    // Bands cut the clipped rows, so none idles on rows outside the image.
    const int rows = p.f.y1 - p.f.y0;
    // This is ceiling division: 100 rows in 8 bands gives 13 each, so the last band draws 9. With
    // more bands than rows, the trailing bands get nothing.
    const int bandHeight = (rows + bands - 1) / bands;
    // Each entry of list points into params, so params must not be resized while the workers use
    // it.
    std::vector<CBltRot32Thread::Param> params(static_cast<size_t>(bands));
    std::vector<void*> list;
    list.reserve(params.size());
    for (int i = 0; i < bands; ++i) {
        params[i] = {dst, src, bandHeight, i, angle, scale, aa, vec, x, y, w, h, cx, cy};
        list.push_back(&params[i]);
    }
    NRunInfo info(&CBltRot32Thread::Func, nullptr);
    NRun(&info, list);
}

void BltRot32MT(CImage32* dst, CImage32* src, double angle, double scale, bool aa, CVector2<double>* vec, int x, int y,
                int w, int h, int cx, int cy) {
    BltRot32Bands(dst, src, angle, scale, aa, vec, x, y, w, h, cx, cy, NProperThreadNum());
}

void BltRot32MT(CImage32* dst, CImage32* src, double angle, double scale, bool aa, CVector2<double>* vec, int cx,
                int cy) {
    if (dst == nullptr) return;
    BltRot32MT(dst, src, angle, scale, aa, vec, 0, 0, dst->Width(), dst->Height(), cx, cy);
}

// Each row's start comes from RowGeometry. With aa, every pixel of the row is written from
// PixelGetAA at a position saturated to 32 bits. Nearest sampling writes only the run inside the
// source, found as in BltRot32, and leaves the rest of the row alone.
template <class D, class S>
void BltRot(D* dst, S* src, double angle, double scale, bool aa, CVector2<double>* vec, int x, int y, int w, int h,
            int cx, int cy) {
    RotFrame f;
    if (src == nullptr || !MakeFrame(dst, angle, scale, vec, x, y, w, h, &f)) return;
    const int n = f.x1 - f.x0;
    for (int Y = f.y0; Y < f.y1; ++Y) {
        auto* d = dst->PixelAddress(f.x0, Y);
        if (d == nullptr) continue;
        RowStart r = RowGeometry(dst, f, Y, cx, cy);
        if (aa) {
            for (int k = 0; k < n; ++k) {
                PixelGetAA(static_cast<const S*>(src), Sat32(r.sx), Sat32(r.sy), d[k]);
                r.sx += r.dxX;
                r.sy += r.dxY;
            }
        } else {
            int a0, a1, b0, b1;
            SpanInside(r.sx, r.dxX, int64_t{src->Width()} << 16, n, &a0, &a1);
            SpanInside(r.sy, r.dxY, int64_t{src->Height()} << 16, n, &b0, &b1);
            const int k0 = std::max(a0, b0), k1 = std::min(a1, b1);
            r.sx += k0 * r.dxX;
            r.sy += k0 * r.dxY;
            for (int k = k0; k < k1; ++k) {
                d[k] = src->PixelGet(static_cast<int>(r.sx >> 16), static_cast<int>(r.sy >> 16));
                r.sx += r.dxX;
                r.sy += r.dxY;
            }
        }
    }
}

template <class D, class S>
void BltRotSlow(D* dst, S* src, double angle, double scale, bool aa, CVector2<double>* vec, int x, int y, int w, int h,
                int cx, int cy, TCallbackFunc callback) {
    using P = typename S::PixelType;
    // 1-bit sources never take the bilinear path, whatever aa says.
    constexpr bool kOneBit = std::is_same_v<P, TBpp1>;
    // Full opacity of the destination's blend: 255, or 65535 for 16 bits a channel.
    constexpr auto kFull = std::numeric_limits<typename D::Opacity>::max();
    RotFrame f;
    if (src == nullptr || !MakeFrame(dst, angle, scale, vec, x, y, w, h, &f)) return;
    const int n = f.x1 - f.x0;
    for (int Y = f.y0; Y < f.y1; ++Y) {
        RowStart r = RowGeometry(dst, f, Y, cx, cy);
        for (int k = 0; k < n; ++k, r.sx += r.dxX, r.sy += r.dxY) {
            P sample(0);
            bool sampled = false;
            if constexpr (!kOneBit) {
                if (aa) {
                    PixelGetAA(static_cast<const S*>(src), Sat32(r.sx), Sat32(r.sy), sample);
                    sampled = true;
                }
            }
            // Without aa, a position outside the source keeps sample 0 and so leaves the
            // destination untouched.
            if (!sampled && Inside(src, r.sx, r.sy))
                sample = src->PixelGet(static_cast<int>(r.sx >> 16), static_cast<int>(r.sy >> 16));
            // An empty sample leaves the destination alone: the rotated image
            // is laid over what is there.
            if (sample.value == 0) continue;
            const int X = f.x0 + k;
            // Tiled destinations write through the tile that TileForWrite returns for (X, Y), at
            // coordinates inside that tile; a null tile means nothing is written.
            if constexpr (TiledImage<D>) {
                if (auto* tile = TileForWrite(dst, X, Y, sample))
                    tile->PixelSetDA(X & kTileMask, Y & kTileMask, sample, kFull);
            } else {
                dst->PixelSetDA(X, Y, sample, kFull);
            }
        }
        // Reports Y - y0 rows out of the clipped row count after each row.
        CallbackPercent(callback, Y - f.y0, f.y1 - f.y0);
    }
}

namespace {

// The 16.16 source position of destination pixel `at` (a column or a row) of
// a stretch whose whole rectangle starts at `origin` and samples from
// `start`: whole steps from the rectangle's first pixel, wherever the clip
// begins. So a drawing cut into bands or tiles, each clipped apart, samples
// what one drawing would.
int64_t StretchStart(double start, double origin, int at, int64_t step) {
    // n counts destination pixels from floor(origin) to at. Example: origin 10.4, at 13 and step
    // 0x20000 (2.0) give n = 3, so the result is ToFixed(start) + 0x60000.
    const double n = at - std::floor(origin);
    // At 2^62 or more the integer product could overflow, so the position is computed in doubles
    // instead. The negated test also sends NaN down this path.
    if (!(std::fabs(n * static_cast<double>(step)) < 0x1p62))  // a rectangle beyond any image
        return ToFixed(start + n * static_cast<double>(step) / 65536.0);
    return ToFixed(start) + static_cast<int64_t>(n) * step;
}

}  // namespace

template <class D, class S>
bool BltStrP(CBltInfo<TBpp32>* info, D* dst, double dx, double dy, double dw, double dh, S& src, double sx, double sy,
             double sw, double sh) {
    if (info == nullptr || dst == nullptr) return false;
    TClipBltStrInfo c{sx, sy, sw, sh, dx, dy, dw, dh, 0, 0};
    if (!ClipBltStrInfo(src.ClipSize(), dst->ClipSize(), &c)) return false;

    // The clipped destination bounds are truncated to whole pixels.
    const int rowBegin = static_cast<int>(c.dy);
    const int rowEnd = static_cast<int>(c.dy + c.dh);
    const int dstX = static_cast<int>(c.dx);
    const int64_t stepX = ToFixed(c.xStep);
    // Columns are anchored to the unclipped dx, so every clipped piece lands on the same source
    // samples.
    const int64_t posX = StretchStart(sx, dx, dstX, stepX);
    const int count = StretchCount(c, dx + dw, posX, stepX, int64_t{src.Width()} << 16);
    // Nothing to draw after clipping still counts as success.
    if (count <= 0) return true;
    // The columns the row kernel reads, from the first sample to the last.
    // They can reach a column past trunc(sx) + trunc(sw), which may lie in a
    // tile column the cache would not hold, and only they need be coloured.
    const int srcX = static_cast<int>(posX >> 16);
    // Example: posX = 0x28000 (2.5), stepX = 0x18000 (1.5) and count 4 put the last sample at 7.0,
    // so srcX = 2 and srcW = 6.
    const int srcW = static_cast<int>(((posX + int64_t{count - 1} * stepX) >> 16) - srcX + 1);
    const int64_t stepY = ToFixed(c.yStep);
    const bool skip = SkipableOp(info->type);
    int64_t posY = StretchStart(sy, dy, rowBegin, stepY);
    for (int Y = rowBegin; Y < rowEnd; ++Y, posY += stepY) {
        const int row = Sat32(posY / 65536);
        // With a skippable blend, a source row with no coloured pixel in [srcX, srcX + srcW) is
        // passed over before the cache is touched.
        if (skip && !src.IsLineColored(srcX, row, srcW)) continue;
        auto* cache = src.CacheMT(info->cacheIndex, row);
        // A missing cache ends the whole stretch and still returns true; a missing line or
        // destination row skips only that row.
        if (cache == nullptr) return true;
        const auto* line = src.CachePush(cache, srcX, row, srcW);
        TBpp32* drow = dst->PixelAddress(0, Y);
        if (line == nullptr || drow == nullptr) continue;
        BltStrRow(info, line, drow, dstX, count, posX, stepX, srcW);
    }
    return true;
}

// These explicit instances are the only type pairs that link, since the templates are defined only
// in this file.
template void BltRot<CImage32, CImage32>(CImage32*, CImage32*, double, double, bool, CVector2<double>*, int, int, int,
                                         int, int, int);
template void BltRot<CImage8, CImage8>(CImage8*, CImage8*, double, double, bool, CVector2<double>*, int, int, int, int,
                                       int, int);

template void BltRotSlow<CImageViewWin32, CImage32>(CImageViewWin32*, CImage32*, double, double, bool,
                                                    CVector2<double>*, int, int, int, int, int, int, TCallbackFunc);
template void BltRotSlow<Tile32, Tile32>(Tile32*, Tile32*, double, double, bool, CVector2<double>*, int, int, int, int,
                                         int, int, TCallbackFunc);
template void BltRotSlow<Tile64, Tile64>(Tile64*, Tile64*, double, double, bool, CVector2<double>*, int, int, int, int,
                                         int, int, TCallbackFunc);
template void BltRotSlow<Tile8, Tile8>(Tile8*, Tile8*, double, double, bool, CVector2<double>*, int, int, int, int, int,
                                       int, TCallbackFunc);
template void BltRotSlow<Tile1, Tile1>(Tile1*, Tile1*, double, double, bool, CVector2<double>*, int, int, int, int, int,
                                       int, TCallbackFunc);

#define KV_BLT_STR_P(D, S) \
    template bool BltStrP<D, S>(CBltInfo<TBpp32>*, D*, double, double, double, double, S&, double, double, double, double);
KV_BLT_STR_P(CImageViewWin32, Tile32)
KV_BLT_STR_P(CImage32, Tile32)
KV_BLT_STR_P(CImage32, Tile8)
KV_BLT_STR_P(CImage32, Tile1)
#undef KV_BLT_STR_P

}  // namespace neet
