// Bodies of the sampler and stretch templates of resample.h, for
// instantiating them on further image types.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>
#include <type_traits>
#include <vector>

#include "engine/base/numeric.h"
#include "engine/image/blend_pixel_inline.h"
#include "engine/image/clip.h"
#include "engine/image/point_access.h"
#include "engine/image/resample.h"

namespace neet {

namespace resample_detail {

using blend::Div255;  // every product divided here stays below 2^24

// Unsigned division, in 32 bits when both operands fit: the sums of one
// area-average footprint almost always do, and a 64-bit divide costs several
// times as much, four times per destination pixel.
inline uint64_t Quot(uint64_t a, uint64_t b) {
    if (((a | b) >> 32) == 0) return static_cast<uint32_t>(a) / static_cast<uint32_t>(b);
    return a / b;
}

// The source pixels under one destination pixel of an area average, with the
// 8-bit weight of each covered row and column (the edge ones partial).
struct Footprint {
    int64_t x0, x1, y0, y1;
    int gx0, gx1, gy0, gy1;

    Footprint(int stepX, int stepY, int dx, int dy) {
        const int64_t fx0 = static_cast<int64_t>(dx) * stepX;
        const int64_t fx1 = fx0 + stepX;
        const int64_t fy0 = static_cast<int64_t>(dy) * stepY;
        const int64_t fy1 = fy0 + stepY;
        x0 = fx0 >> 16;
        x1 = fx1 >> 16;
        y0 = fy0 >> 16;
        y1 = fy1 >> 16;
        gx0 = static_cast<int>((fx0 >> 8) & 255);
        gx1 = static_cast<int>((fx1 >> 8) & 255);
        gy0 = static_cast<int>((fy0 >> 8) & 255);
        gy1 = static_cast<int>((fy1 >> 8) & 255);
    }
    bool Empty() const { return y0 > y1 || x0 > x1; }

    static int Weight(int64_t i, int64_t first, int64_t last, int g0, int g1) {
        int w = 255;
        if (i == first) w = 255 - g0;
        if (i == last) w -= 255 - g1;
        return w;
    }
    int RowWeight(int64_t j) const { return Weight(j, y0, y1, gy0, gy1); }
    int ColWeight(int64_t i) const { return Weight(i, x0, x1, gx0, gx1); }

    // The last row and column weigh nothing when the footprint ends on a
    // pixel edge; they are not read.
    int64_t LastRow() const { return gy1 == 0 && y1 > y0 ? y1 - 1 : y1; }
    int64_t LastCol() const { return gx1 == 0 && x1 > x0 ? x1 - 1 : x1; }

    // Calls acc.Add(pixel, u) for every source pixel of non-zero coverage u.
    // rows.Row(y, x0, x1, fn) calls fn(x, pixel) along one source row.
    template <class Rows, class Acc>
    [[gnu::always_inline]] void Visit(const Rows& rows, Acc& acc) const {
        const int64_t lastRow = LastRow();
        const int64_t lastCol = LastCol();
        for (int64_t j = y0; j <= lastRow; ++j) {
            const int rw = RowWeight(j);
            if (rw <= 0) continue;
            rows.Row(j, x0, lastCol, [&](int64_t i, auto p) {
                const int cw = ColWeight(i);
                if (cw <= 0) return;
                const auto u = static_cast<uint32_t>(Div255(static_cast<uint32_t>(rw * cw)));
                if (u != 0) acc.Add(p, u);
            });
        }
    }
};

// Footprint rows read straight from the image.
template <class S>
struct ImageRows {
    const S* img;
    template <class Fn>
    [[gnu::always_inline]] void Row(int64_t y, int64_t x0, int64_t x1, Fn fn) const {
        ForEachInRow(img, y, x0, x1, fn);
    }
};

// Footprint rows read from a copy of a block of source rows. A stretch loads
// the rows under one destination row once for all its pixels, so each
// footprint reads plain memory instead of looking up tiles row by row.
template <class P>
class RowWindow {
public:
    // Copies rows y0..y1, columns x0..x1 (outside the image: 0). False when
    // the block would be too large to be worth copying or cannot be
    // allocated; the caller then reads the image itself.
    template <class S>
    bool Load(const S* img, int64_t y0, int64_t y1, int64_t x0, int64_t x1) {
        constexpr int64_t kMaxPixels = int64_t{1} << 22;
        const int64_t w = x1 - x0 + 1;
        const int64_t h = y1 - y0 + 1;
        if (w <= 0 || h <= 0 || w * h > kMaxPixels) return false;
        try {
            data_.resize(static_cast<size_t>(w * h));
        } catch (const std::bad_alloc&) {
            return false;
        }
        ox_ = x0;
        oy_ = y0;
        stride_ = w;
        for (int64_t y = y0; y <= y1; ++y) {
            P* row = data_.data() + (y - y0) * w - x0;
            ForEachInRow(img, y, x0, x1, [&](int64_t x, P p) { row[x] = p; });
        }
        return true;
    }
    template <class Fn>
    [[gnu::always_inline]] void Row(int64_t y, int64_t x0, int64_t x1, Fn fn) const {
        const P* row = data_.data() + (y - oy_) * stride_ - ox_;
        for (int64_t x = x0; x <= x1; ++x) fn(x, row[x]);
    }

private:
    std::vector<P> data_;
    int64_t ox_ = 0, oy_ = 0, stride_ = 0;
};

// The sums of one area average, per pixel type. Colours are weighted by
// alpha; pixels outside the source (read as 0) count as transparent.
template <class P>
struct CoverSum;

template <class P>
struct CoverSumColour {
    uint64_t U = 0, SA = 0, R = 0, G = 0, B = 0;
    [[gnu::always_inline]] void Add(P p, uint32_t u) {
        const uint64_t a = Div255(uint32_t{p.a} * u);
        U += u;
        SA += a;
        R += p.r * a;
        G += p.g * a;
        B += p.b * a;
    }
    P Result() const {
        P out(0);
        if (SA == 0) return out;
        using C = decltype(out.a);
        out.a = static_cast<C>(Quot(SA * 255, U));
        out.r = static_cast<C>(Quot(R, SA));
        out.g = static_cast<C>(Quot(G, SA));
        out.b = static_cast<C>(Quot(B, SA));
        return out;
    }
};
template <>
struct CoverSum<TBpp32> : CoverSumColour<TBpp32> {};
template <>
struct CoverSum<TBpp64> : CoverSumColour<TBpp64> {};

template <>
struct CoverSum<TBpp8> {
    uint64_t U = 0, V = 0;
    [[gnu::always_inline]] void Add(TBpp8 p, uint32_t u) {
        U += u;
        V += Div255(uint32_t{p.value} * u);
    }
    TBpp8 Result() const { return TBpp8(V == 0 ? 0 : static_cast<uint8_t>(Quot(V * 255, U))); }
};

// A 1-bit source gives the covered fraction as 0 to 255.
template <>
struct CoverSum<TBpp1> {
    uint64_t U = 0, V = 0;
    [[gnu::always_inline]] void Add(TBpp1 p, uint32_t u) {
        U += u;
        if (p.value & 1) V += u;
    }
    TBpp8 Result() const { return TBpp8(V == 0 ? 0 : static_cast<uint8_t>(Quot(V * 255, U))); }
};

// The area average of one destination pixel from the given row source.
template <class P, class Rows>
auto CoverAverage(const Rows& rows, int stepX, int stepY, int dx, int dy) {
    const Footprint fp(stepX, stepY, dx, dy);
    CoverSum<P> sum;
    if (!fp.Empty()) fp.Visit(rows, sum);
    return sum.Result();
}

// Area averages of a whole destination row through a window of the source
// rows under it; null window (too large a block) reads the image directly.
template <class S>
class CoverRow {
public:
    using P = typename S::PixelType;

    CoverRow(const S* img, int stepX, int stepY) : img_(img), stepX_(stepX), stepY_(stepY) {}

    // Prepares destination row Y, columns X0..X1.
    void Begin(int Y, int X0, int X1) {
        const Footprint first(stepX_, stepY_, X0, Y);
        const Footprint last(stepX_, stepY_, X1, Y);
        windowed_ = !first.Empty() && window_.Load(img_, first.y0, first.LastRow(), first.x0, last.LastCol());
    }
    auto At(int X, int Y) const {
        if (windowed_) return CoverAverage<P>(window_, stepX_, stepY_, X, Y);
        return CoverAverage<P>(ImageRows<S>{img_}, stepX_, stepY_, X, Y);
    }

private:
    const S* img_;
    int stepX_, stepY_;
    RowWindow<P> window_;
    bool windowed_ = false;
};

// The two columns and rows of a bilinear sample and their 8-bit weights,
// which always sum to 255.
struct Bilinear {
    int ix, iy;
    int w00, w10, w01, w11;

    Bilinear(int fx, int fy) : ix(fx >> 16), iy(fy >> 16) {
        const int f = (fx >> 8) & 255;
        const int g = (fy >> 8) & 255;
        w00 = ((256 - f) * (255 - g)) >> 8;
        w10 = ((f + 1) * (255 - g)) >> 8;
        w01 = ((256 - f) * g) >> 8;
        w11 = 255 - w00 - w10 - w01;
    }
};

// Weighted mean of four pixels with weights summing to 255; colours are
// weighted by alpha as well.
template <class P>
P Blend4(const P (&p)[4], const int (&w)[4]) {
    if constexpr (std::is_same_v<P, TBpp8>) {
        int s = 0;
        for (int i = 0; i < 4; ++i) s += p[i].value * w[i];
        return TBpp8(static_cast<uint8_t>(s / 255));
    } else {
        CAlphaSum<P> sum;
        for (int i = 0; i < 4; ++i) sum.Add(p[i], static_cast<uint64_t>(w[i]));
        return sum.Mean(255);
    }
}

// One period of wrap-around, as the bicubic and eased samplers use.
inline int64_t WrapOnce(int64_t c, int n) {
    if (c < 0) c += n;
    if (c >= n) c -= n;
    return c;
}

// 64-bit destination position times step, limited to the 32-bit range the
// samplers take (only reached for sources beyond the document size limit).
inline int Position(int64_t dst, int step) {
    const int64_t p = dst * step;
    return static_cast<int>(std::clamp<int64_t>(p, INT_MIN, INT_MAX));
}

inline int StepOf(double ratio) { return TruncSat(ratio * 65536.0, 2147483647.0); }

// What a stretch finds to do: a rectangle to draw; nothing (the rectangle
// misses the destination, or the method draws nothing), which is no failure;
// or no plan at all (an image is missing, or the source has no pixels to
// sample).
enum class TStretchPlan { Draw, Nothing, Failed };

// Clips the destination rectangle and picks the method.
struct StretchPlan {
    int x0, y0, w, h;
    int stepX, stepY;
    int method;

    template <class D, class S>
    TStretchPlan Make(const D* dst, const S* src, int x, int y, int rw, int rh, int type) {
        if (dst == nullptr || src == nullptr || ImageWidth(src) <= 0 || ImageHeight(src) <= 0)
            return TStretchPlan::Failed;
        const int dw = ImageWidth(dst);
        const int dh = ImageHeight(dst);
        TClipFillInfo clip{x, y, rw, rh};
        if (!ClipFillInfo(TClipSize{dw, dh}, &clip)) return TStretchPlan::Nothing;
        x0 = clip.x;
        y0 = clip.y;
        w = clip.w;
        h = clip.h;
        const double rx = static_cast<double>(ImageWidth(src)) / static_cast<double>(dw);
        const double ry = static_cast<double>(ImageHeight(src)) / static_cast<double>(dh);
        // Enlarging to twice the size or more always gives hard pixels.
        method = (rx > 0.5 && ry > 0.5) ? type : 0;
        if (method < 0 || method > 3) return TStretchPlan::Nothing;
        stepX = StepOf(rx);
        stepY = StepOf(ry);
        return TStretchPlan::Draw;
    }

    int64_t SrcX(int64_t X) const { return (X * stepX) >> 16; }
    int64_t SrcY(int64_t Y) const { return (Y * stepY) >> 16; }
};

// Writes sample(X, Y) into every pixel of the plan's rectangle, calling
// begin(Y) before each row, with a progress report per row (which cannot
// cancel).
template <class D, class Begin, class Sample>
void StretchRows(D* dst, const StretchPlan& plan, TStretchCallback callback, Begin begin, Sample sample) {
    for (int j = 0; j < plan.h; ++j) {
        const int Y = plan.y0 + j;
        begin(Y);
        for (int X = plan.x0; X < plan.x0 + plan.w; ++X) PointSet(dst, X, Y, sample(X, Y));
        CallbackPercent(callback, j, plan.h);
    }
}

inline void NoRowSetup(int) {}

// The nearest source pixel, through convert (a 1-bit source into 8 bits).
template <class D, class S, class Convert>
void StretchNearestRows(D* dst, const S* src, const StretchPlan& plan, TStretchCallback callback, Convert convert) {
    StretchRows(dst, plan, callback, NoRowSetup,
                [&](int X, int Y) { return convert(PointGet(src, plan.SrcX(X), plan.SrcY(Y))); });
}
template <class D, class S>
void StretchNearestRows(D* dst, const S* src, const StretchPlan& plan, TStretchCallback callback) {
    StretchNearestRows(dst, src, plan, callback, [](auto p) { return p; });
}

template <class D, class S>
void StretchCoverRows(D* dst, const S* src, const StretchPlan& plan, TStretchCallback callback) {
    CoverRow<S> cover(src, plan.stepX, plan.stepY);
    StretchRows(
        dst, plan, callback, [&](int Y) { cover.Begin(Y, plan.x0, plan.x0 + plan.w - 1); },
        [&](int X, int Y) { return cover.At(X, Y); });
}

// The colour stretches (32- and 64-bit) take all four methods.
template <class D, class S>
bool StretchColour(D* dst, const S* src, int x, int y, int w, int h, TStretchType type, TStretchCallback callback) {
    using P = typename S::PixelType;
    StretchPlan plan;
    const TStretchPlan made = plan.Make(dst, src, x, y, w, h, type);
    if (made != TStretchPlan::Draw) return made == TStretchPlan::Nothing;
    switch (plan.method) {
    case StretchNearest: StretchNearestRows(dst, src, plan, callback); break;
    case StretchAreaAverage: StretchCoverRows(dst, src, plan, callback); break;
    case StretchBilinear:
        StretchRows(dst, plan, callback, NoRowSetup, [&](int X, int Y) {
            P out;
            PixelGetAA(src, Position(X, plan.stepX), Position(Y, plan.stepY), out);
            return out;
        });
        break;
    default:
        StretchRows(dst, plan, callback, NoRowSetup, [&](int X, int Y) {
            P out;
            PixelGetBC(src, Position(X, plan.stepX), Position(Y, plan.stepY), out, false);
            return out;
        });
        break;
    }
    return true;
}

// The single-channel stretches take nearest and area average only.
template <class D, class S, class Convert>
bool StretchSingle(D* dst, const S* src, int x, int y, int w, int h, TStretchType type, TStretchCallback callback,
                   Convert nearest) {
    StretchPlan plan;
    const TStretchPlan made = plan.Make(dst, src, x, y, w, h, type);
    if (made != TStretchPlan::Draw) return made == TStretchPlan::Nothing;
    if (plan.method == StretchNearest) {
        StretchNearestRows(dst, src, plan, callback, nearest);
    } else if (plan.method == StretchAreaAverage) {
        StretchCoverRows(dst, src, plan, callback);
    }
    return true;
}

}  // namespace resample_detail

// ---------------------------------------------------------------------------
// Area average

template <class S>
TBpp32 CoveredPixel32(const S* img, int stepX, int stepY, int dx, int dy) {
    return resample_detail::CoverAverage<TBpp32>(resample_detail::ImageRows<S>{img}, stepX, stepY, dx, dy);
}

template <class S>
TBpp64 CoveredPixel64(const S* img, int stepX, int stepY, int dx, int dy) {
    return resample_detail::CoverAverage<TBpp64>(resample_detail::ImageRows<S>{img}, stepX, stepY, dx, dy);
}

template <class S>
TBpp8 CoveredPixel8(const S* img, int stepX, int stepY, int dx, int dy) {
    return resample_detail::CoverAverage<TBpp8>(resample_detail::ImageRows<S>{img}, stepX, stepY, dx, dy);
}

template <class S>
TBpp8 CoveredPixel1(const S* img, int stepX, int stepY, int dx, int dy) {
    return resample_detail::CoverAverage<TBpp1>(resample_detail::ImageRows<S>{img}, stepX, stepY, dx, dy);
}

// ---------------------------------------------------------------------------
// Bilinear and bicubic

template <class S>
bool PixelGetAA(const S* img, int fx, int fy, typename S::PixelType& out) {
    using P = typename S::PixelType;
    out = P(0);
    const resample_detail::Bilinear bl(fx, fy);
    if (bl.ix < -1 || bl.iy < -1 || bl.ix >= ImageWidth(img) || bl.iy >= ImageHeight(img)) {
        return false;
    }
    const P p[4] = {PointGet(img, bl.ix, bl.iy), PointGet(img, bl.ix + 1, bl.iy), PointGet(img, bl.ix, bl.iy + 1),
                    PointGet(img, bl.ix + 1, bl.iy + 1)};
    out = resample_detail::Blend4(p, {bl.w00, bl.w10, bl.w01, bl.w11});
    return true;
}

template <class S>
void PixelGetAALoop(const S* img, int fx, int fy, typename S::PixelType& out) {
    using P = typename S::PixelType;
    const resample_detail::Bilinear bl(fx, fy);
    const uint32_t w = static_cast<uint32_t>(ImageWidth(img));
    const uint32_t h = static_cast<uint32_t>(ImageHeight(img));
    if (w == 0 || h == 0) {
        out = P(0);
        return;
    }
    const int c0 = IMod(bl.ix, w), c1 = IMod(bl.ix + 1, w);
    const int r0 = IMod(bl.iy, h), r1 = IMod(bl.iy + 1, h);
    const P p[4] = {PointGet(img, c0, r0), PointGet(img, c1, r0), PointGet(img, c0, r1), PointGet(img, c1, r1)};
    out = resample_detail::Blend4(p, {bl.w00, bl.w10, bl.w01, bl.w11});
}

template <class S>
bool PixelGetBC(const S* img, int fx, int fy, typename S::PixelType& out, bool loop) {
    using P = typename S::PixelType;
    out = P(0);
    if (img == nullptr) return false;
    const int ix = fx >> 16;
    const int iy = fy >> 16;
    const int w = ImageWidth(img);
    const int h = ImageHeight(img);
    const float tx = static_cast<float>((fx >> 8) & 255) / 255.0f;
    const float ty = static_cast<float>((fy >> 8) & 255) / 255.0f;
    P rows[4];
    for (int j = 0; j < 4; ++j) {
        int64_t y = static_cast<int64_t>(iy) - 1 + j;
        if (loop) y = resample_detail::WrapOnce(y, h);
        P s[4];
        for (int i = 0; i < 4; ++i) {
            int64_t x = static_cast<int64_t>(ix) - 1 + i;
            if (loop) x = resample_detail::WrapOnce(x, w);
            s[i] = PointGet(img, x, y);
        }
        rows[j] = CBicubicFloat::Get4(s[0], s[1], s[2], s[3], tx);
    }
    out = CBicubicFloat::Get4(rows[0], rows[1], rows[2], rows[3], ty);
    return true;
}

// ---------------------------------------------------------------------------
// Stretches

template <class D, class S>
bool Stretch32(D* dst, const S* src, int x, int y, int w, int h, TStretchType type, TStretchCallback callback) {
    return resample_detail::StretchColour(dst, src, x, y, w, h, type, callback);
}

template <class D, class S>
bool Stretch64(D* dst, const S* src, int x, int y, int w, int h, TStretchType type, TStretchCallback callback) {
    return resample_detail::StretchColour(dst, src, x, y, w, h, type, callback);
}

template <class D, class S>
bool Stretch8(D* dst, const S* src, int x, int y, int w, int h, TStretchType type, TStretchCallback callback) {
    return resample_detail::StretchSingle(dst, src, x, y, w, h, type, callback, [](TBpp8 p) { return p; });
}

template <class D, class S>
bool Stretch1to8(D* dst, const S* src, int x, int y, int w, int h, TStretchType type, TStretchCallback callback) {
    return resample_detail::StretchSingle(dst, src, x, y, w, h, type, callback,
                                          [](TBpp1 p) { return TBpp8((p.value & 1) ? 255 : 0); });
}

template <class D, class S>
bool Stretch1(D* dst, const S* src, int x, int y, int w, int h, TStretchCallback callback) {
    resample_detail::StretchPlan plan;
    const auto made = plan.Make(dst, src, x, y, w, h, StretchNearest);
    if (made != resample_detail::TStretchPlan::Draw) return made == resample_detail::TStretchPlan::Nothing;
    resample_detail::StretchNearestRows(dst, src, plan, callback);
    return true;
}

}  // namespace neet
