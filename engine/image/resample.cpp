/*
 * Resampling for the engine's images. A single-precision cubic kernel blends four samples per
 * channel; when any sample is translucent it weights colour by alpha, and it clamps every result
 * to the range of its four inputs. An eased bilinear sampler reads 8-bit images at 16.16
 * fixed-point positions. A tiled stretch asks a plan for the clipped rectangle and method, draws
 * nearest-neighbour rows itself, and hands area averaging to per-tile work records run by the tile
 * job runner.
 */
#include "engine/image/resample.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "engine/base/rect.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/image_view.h"
#include "engine/image/resample_impl.h"
#include "engine/image/tile_jobs.h"

namespace neet {

// ---------------------------------------------------------------------------
// Bicubic

namespace {

// Cubic convolution kernel with a = -0.75, in single precision.
inline float CubicWeight(float d) {
    d = std::fabs(d);
    // Inner piece of the kernel: at d = 0 the weight is 1, and at d = 1 it is 1.25 − 2.25 + 1 = 0.
    if (d <= 1.0f) return 1.25f * d * d * d - 2.25f * d * d + 1.0f;
    // Outer piece: at d = 1 it gives −0.75 + 3.75 − 6 + 3 = 0, and at d = 2 it gives −6 + 15 − 12
    // + 3 = 0, so the kernel is continuous and zero from 2 on.
    if (d <= 2.0f) return -0.75f * d * d * d + 3.75f * d * d - 6.0f * d + 3.0f;
    return 0.0f;
}

// t is the position between the second and third samples, so the four distances are 1 + t, t, 1 −
// t and 2 − t. With t = 0 the weights are 0, 1, 0, 0 and the result is the second sample. With t =
// 0.5 they are −0.09375, 0.59375, 0.59375, −0.09375, which sum to 1.
struct CubicWeights {
    float w[4];
    explicit CubicWeights(float t)
        : w{CubicWeight(1.0f + t), CubicWeight(t), CubicWeight(1.0f - t), CubicWeight(2.0f - t)} {}

    float Sum(float c0, float c1, float c2, float c3) const { return c0 * w[0] + c1 * w[1] + c2 * w[2] + c3 * w[3]; }
    // Σ c_i × w_i × a_i, multiplied in that order.
    float Sum(const float (&c)[4], const float (&a)[4]) const {
        return c[0] * w[0] * a[0] + c[1] * w[1] * a[1] + c[2] * w[2] * a[2] + c[3] * w[3] * a[3];
    }
};

// Added before the cast, which truncates toward zero. For example 127.55 becomes 128.0 and so 128,
// while 127.5 becomes 127.95 and so 127.
constexpr float kRound = 0.45f;

// Clamps v into the range of the four samples, so the cubic never rings
// beyond what it was given.
template <class V>
int64_t ClampTo4(int64_t v, V c0, V c1, V c2, V c3) {
    // The bounds are taken in int64_t, so channel types of 8 or 16 bits compare without overflow.
    const int64_t lo = std::min({c0, c1, c2, c3});
    const int64_t hi = std::max({c0, c1, c2, c3});
    return std::clamp(v, lo, hi);
}

// The colour forms: opaque samples blend their channels directly; otherwise
// channels are weighted by alpha and divided by the blended alpha.
template <class P>
P Get4Colour(const P (&p)[4], float t, uint32_t full) {
    using C = decltype(p[0].a);
    const CubicWeights cw(t);
    const uint64_t alphaSum = uint64_t{p[0].a} + p[1].a + p[2].a + p[3].a;
    int64_t a, r, g, b;
    // Channels never exceed full, so the sum reaches 4 × full only when all four samples are fully
    // opaque.
    if (alphaSum == 4ull * full) {
        r = static_cast<int64_t>(cw.Sum(p[0].r, p[1].r, p[2].r, p[3].r) + kRound);
        g = static_cast<int64_t>(cw.Sum(p[0].g, p[1].g, p[2].g, p[3].g) + kRound);
        b = static_cast<int64_t>(cw.Sum(p[0].b, p[1].b, p[2].b, p[3].b) + kRound);
        a = full;
    } else {
        // Translucent path: each channel is Σ c_i·w_i·a_i, and alpha is Σ w_i·a_i. Dividing the
        // first by the second undoes the alpha weighting, and the integer division truncates.
        const float al[4] = {static_cast<float>(p[0].a), static_cast<float>(p[1].a), static_cast<float>(p[2].a),
                             static_cast<float>(p[3].a)};
        auto weighted = [&](float c0, float c1, float c2, float c3) {
            return static_cast<int64_t>(cw.Sum({c0, c1, c2, c3}, al) + kRound);
        };
        r = weighted(p[0].r, p[1].r, p[2].r, p[3].r);
        g = weighted(p[0].g, p[1].g, p[2].g, p[3].g);
        b = weighted(p[0].b, p[1].b, p[2].b, p[3].b);
        a = static_cast<int64_t>(cw.Sum(al[0], al[1], al[2], al[3]) + kRound);
        // When the blended alpha rounds to 0, the weighted sums are left as they are; the clamp
        // below still bounds them by the samples.
        if (a != 0) {
            r /= a;
            g /= a;
            b /= a;
        }
    }
    P out{};
    // Negative weights can overshoot. With samples 0, 255, 255, 0 at t = 0.5 the sum is about
    // 302.8, which this clamp brings back to 255.
    out.a = static_cast<C>(ClampTo4(a, p[0].a, p[1].a, p[2].a, p[3].a));
    out.r = static_cast<C>(ClampTo4(r, p[0].r, p[1].r, p[2].r, p[3].r));
    out.g = static_cast<C>(ClampTo4(g, p[0].g, p[1].g, p[2].g, p[3].g));
    out.b = static_cast<C>(ClampTo4(b, p[0].b, p[1].b, p[2].b, p[3].b));
    return out;
}

}  // namespace

TBpp8 CBicubicFloat::Get4(TBpp8 p0, TBpp8 p1, TBpp8 p2, TBpp8 p3, float t) {
    // Four equal samples are returned unchanged, without any float arithmetic.
    if (p0 == p1 && p2 == p3 && p0 == p2) return p0;
    const CubicWeights cw(t);
    const auto v = static_cast<int64_t>(cw.Sum(p0.value, p1.value, p2.value, p3.value) + kRound);
    return TBpp8(static_cast<uint8_t>(ClampTo4(v, p0.value, p1.value, p2.value, p3.value)));
}

TBpp32 CBicubicFloat::Get4(TBpp32 p0, TBpp32 p1, TBpp32 p2, TBpp32 p3, float t) {
    if (p0 == p1 && p2 == p3 && p0 == p2) return p0;
    // full is the opaque alpha for the channel width: 255 here and 65535 for the 16-bit channels
    // below.
    return Get4Colour<TBpp32>({p0, p1, p2, p3}, t, 255);
}

TBpp64 CBicubicFloat::Get4(TBpp64 p0, TBpp64 p1, TBpp64 p2, TBpp64 p3, float t) {
    if (p0 == p1 && p2 == p3 && p0 == p2) return p0;
    return Get4Colour<TBpp64>({p0, p1, p2, p3}, t, 65535);
}

// ---------------------------------------------------------------------------
// Eased bilinear

bool PixelGetBL(const CImage8* img, int fx, int fy, TBpp8& out, const CEaseFunction* ease, bool loop) {
    using blend::Div255;
    // out is cleared first, so a null image reports false with a zero value.
    out = TBpp8(0);
    if (img == nullptr) return false;
    // fx and fy are 16.16 fixed point. The four reads take columns ix − 1 and ix and rows iy − 1
    // and iy, so a weight of 0 selects column ix − 1 and row iy − 1.
    const int ix = fx >> 16;
    const int iy = fy >> 16;
    const int w = ImageWidth(img);
    const int h = ImageHeight(img);
    auto read = [&](int64_t x, int64_t y) -> uint32_t {
        if (loop) {
            x = resample_detail::WrapOnce(x, w);
            y = resample_detail::WrapOnce(y, h);
        }
        return PointGet(img, x, y).value;
    };
    const uint32_t p00 = read(int64_t{ix} - 1, int64_t{iy} - 1);
    const uint32_t p10 = read(ix, int64_t{iy} - 1);
    const uint32_t p01 = read(int64_t{ix} - 1, iy);
    const uint32_t p11 = read(ix, iy);
    // The weights are the top 8 bits of each fraction. For example fx = 0x18000 (1.5) gives ix = 1
    // and wx = 128, so top = 128·p10 + 127·p00.
    uint32_t wx = (fx >> 8) & 255;
    uint32_t wy = (fy >> 8) & 255;
    if (ease) {
        // The ease table remaps each weight before blending, and the clamp keeps the remapped
        // value inside 0..255.
        wx = static_cast<uint32_t>(std::clamp(ease->table[wx], 0, 255));
        wy = static_cast<uint32_t>(std::clamp(ease->table[wy], 0, 255));
    }
    // Each sum is at most 255 × 255, so uint32_t holds it. Div255 brings it back to 0..255 before
    // the vertical blend.
    const uint32_t top = wx * p10 + (255 - wx) * p00;
    const uint32_t bottom = wx * p11 + (255 - wx) * p01;
    out = TBpp8(static_cast<uint8_t>(Div255(wy * Div255(bottom) + (255 - wy) * Div255(top))));
    return true;
}

// ---------------------------------------------------------------------------
// Threaded area average on tiles: one work record per destination tile. Every
// tile is created on the calling thread before the workers start, and each
// worker writes only its own tile, so no lock is needed.

template <class T>
struct CStretchTileThread {
    using Tiled = CImageTile<T>;

    // One record per destination tile. The workers share source, which they only read.
    struct Param {
        CTileJob<T> at;  // the destination tile and its top-left pixel
        const Tiled* source;
        int x, y, w, h;  // the clipped destination rectangle
        int stepX, stepY;
    };

    static void Func(const Param& p) {
        // The clipped destination rectangle is intersected with this tile's square; x1 and y1 are
        // exclusive.
        const int x0 = std::max(p.x, p.at.x);
        const int y0 = std::max(p.y, p.at.y);
        const int x1 = std::min(p.x + p.w, p.at.x + kTileEdge);
        const int y1 = std::min(p.y + p.h, p.at.y + kTileEdge);
        resample_detail::CoverRow<Tiled> cover(p.source, p.stepX, p.stepY);
        for (int Y = y0; Y < y1; ++Y) {
            // Begin takes the inclusive last column, hence x1 − 1.
            cover.Begin(Y, x0, x1 - 1);
            // The tile is written in its own coordinates, offset from its top-left pixel.
            for (int X = x0; X < x1; ++X) p.at.tile->PixelSet(X - p.at.x, Y - p.at.y, cover.At(X, Y));
        }
    }
};

using CStretch8Thread = CStretchTileThread<CImage8>;
using CStretch32Thread = CStretchTileThread<CImage32>;
using CStretch64Thread = CStretchTileThread<CImage64>;

namespace {

template <class T>
bool StretchTile(CImageTile<T>* dst, const CImageTile<T>* src, int x, int y, int w, int h, TStretchType type,
                 TStretchCallback callback) {
    using Thread = CStretchTileThread<T>;
    resample_detail::StretchPlan plan;
    const auto made = plan.Make(dst, src, x, y, w, h, type);
    // Only a Nothing plan counts as success without drawing; any other result that is not Draw
    // fails.
    if (made != resample_detail::TStretchPlan::Draw) return made == resample_detail::TStretchPlan::Nothing;
    if (plan.method == StretchNearest) {
        resample_detail::StretchNearestRows(dst, src, plan, callback);
        return true;
    }
    if (plan.method != StretchAreaAverage) return true;

    const NRECT rect(plan.x0, plan.y0, plan.w, plan.h);
    std::vector<typename Thread::Param> params;
    // Building the records can throw while allocating. That failure returns false before any
    // worker has started or any pixel has been written.
    try {
        for (const auto& at : AllocTileJobs(*dst, &rect, false))
            params.push_back({at, src, plan.x0, plan.y0, plan.w, plan.h, plan.stepX, plan.stepY});
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The result is the job runner's result, and the callback is passed through to it unchanged.
    return RunTileJobs<typename Thread::Param, &Thread::Func>(params, callback);
}

}  // namespace

// Exported forms of StretchTile for each tiled pixel width; all three share one body.
bool Stretch8Tile(Tile8* dst, const Tile8* src, int x, int y, int w, int h, TStretchType type,
                  TStretchCallback callback) {
    return StretchTile(dst, src, x, y, w, h, type, callback);
}
bool Stretch32Tile(Tile32* dst, const Tile32* src, int x, int y, int w, int h, TStretchType type,
                   TStretchCallback callback) {
    return StretchTile(dst, src, x, y, w, h, type, callback);
}
bool Stretch64Tile(Tile64* dst, const Tile64* src, int x, int y, int w, int h, TStretchType type,
                   TStretchCallback callback) {
    return StretchTile(dst, src, x, y, w, h, type, callback);
}

// ---------------------------------------------------------------------------
// Instances: the image types and pairs the engine resamples.

#define KV_COVERED(FN, R, S) template R FN<S>(const S*, int, int, int, int);
// Each macro line emits one explicit instantiation for the type or pair it names. A new image type
// needs a line in the matching list.
KV_COVERED(CoveredPixel1, TBpp8, Tile1)
KV_COVERED(CoveredPixel8, TBpp8, Tile8)
KV_COVERED(CoveredPixel32, TBpp32, CImage32)
KV_COVERED(CoveredPixel32, TBpp32, Tile32)
KV_COVERED(CoveredPixel64, TBpp64, Tile64)
#undef KV_COVERED

#define KV_SAMPLE_AA(S) template bool PixelGetAA<S>(const S*, int, int, S::PixelType&);
#define KV_SAMPLE_AA_LOOP(S) template void PixelGetAALoop<S>(const S*, int, int, S::PixelType&);
#define KV_SAMPLE_BC(S) template bool PixelGetBC<S>(const S*, int, int, S::PixelType&, bool);
KV_SAMPLE_AA(CImage8)
KV_SAMPLE_AA(CImage32)
KV_SAMPLE_AA(Tile8)
KV_SAMPLE_AA(Tile32)
KV_SAMPLE_AA(Tile64)
KV_SAMPLE_AA_LOOP(CImage8)
KV_SAMPLE_AA_LOOP(CImage32)
KV_SAMPLE_AA_LOOP(Tile8)
KV_SAMPLE_AA_LOOP(Tile32)
KV_SAMPLE_BC(CImage8)
KV_SAMPLE_BC(CImage32)
KV_SAMPLE_BC(Tile8)
KV_SAMPLE_BC(Tile32)
KV_SAMPLE_BC(Tile64)
#undef KV_SAMPLE_AA
#undef KV_SAMPLE_AA_LOOP
#undef KV_SAMPLE_BC

#define KV_STRETCH(FN, D, S) template bool FN<D, S>(D*, const S*, int, int, int, int, TStretchType, TStretchCallback);
KV_STRETCH(Stretch32, CImage32, CImage32)
KV_STRETCH(Stretch32, CImageViewWin32, CImage32)
KV_STRETCH(Stretch32, CImage32, Tile32)
KV_STRETCH(Stretch32, Tile32, Tile32)
KV_STRETCH(Stretch64, CImage64, Tile64)
KV_STRETCH(Stretch64, Tile64, Tile64)
KV_STRETCH(Stretch8, CImage8, Tile8)
KV_STRETCH(Stretch8, Tile8, Tile8)
KV_STRETCH(Stretch1to8, CImage8, Tile1)
#undef KV_STRETCH
template bool Stretch1<Tile1, Tile1>(Tile1*, const Tile1*, int, int, int, int, TStretchCallback);

}  // namespace neet
