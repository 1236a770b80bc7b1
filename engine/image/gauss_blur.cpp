#include "engine/image/gauss_blur.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/base/numeric.h"
#include "engine/base/thread.h"
#include "engine/image/filter_job.h"
#include "engine/image/image_tile.h"
#include "engine/image/tile_jobs.h"

namespace neet {

namespace {

// Up to this many pixels (one tile's worth) a pass runs on the calling
// thread: handing a small brush dab to worker threads costs more than
// blurring it.
constexpr int64_t kSerialPixels = kTileEdge * kTileEdge;

// The job's rectangle clipped to the image; x1 and y1 excluded.
struct CWorkRange {
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;

    bool Empty() const { return x0 >= x1 || y0 >= y1; }
    int64_t Pixels() const { return int64_t{x1 - x0} * (y1 - y0); }
    // The 128-row bands and 128-column strips the range touches, and the
    // rows [*from, *to) of band i, the columns of strip i, inside the range.
    int Bands() const { return ((y1 - 1) >> kTileShift) - (y0 >> kTileShift) + 1; }
    int Strips() const { return ((x1 - 1) >> kTileShift) - (x0 >> kTileShift) + 1; }
    void Band(int i, int* from, int* to) const { Part(y0, y1, i, from, to); }
    void Strip(int i, int* from, int* to) const { Part(x0, x1, i, from, to); }

private:
    static void Part(int lo, int hi, int i, int* from, int* to) {
        const int start = ((lo >> kTileShift) + i) << kTileShift;
        *from = std::max(lo, start);
        *to = std::min(hi, start + kTileEdge);
    }
};

template <class Img>
CWorkRange WorkRange(const CFilterInfo* info, const Img& a, const Img& b) {
    const int width = std::min(a.Width(), b.Width()), height = std::min(a.Height(), b.Height());
    const NRECT& r = info->rect;
    const auto clip = [](int64_t v, int limit) { return static_cast<int>(std::clamp<int64_t>(v, 0, limit)); };
    return {clip(r.x, width), clip(int64_t{r.x} + r.w, width), clip(r.y, height), clip(int64_t{r.y} + r.h, height)};
}

// num / den truncated, for 0 <= num <= 255 × den < 2^44 × 255. The double
// quotient is correctly rounded, so it is exact when the true quotient is a
// whole number and otherwise stays inside the same whole-number interval (its
// error, below 2^-44, is smaller than the quotient's distance 1 / den from
// the next whole number). Unlike an integer division it vectorises.
inline uint8_t Quot(int64_t num, int64_t den) {
    return static_cast<uint8_t>(static_cast<double>(num) / static_cast<double>(den));
}

// The averaging arithmetic per pixel type: a pixel splits into channels that
// are summed with weights, and a weighted sum becomes a pixel again.
template <class P>
struct CBlurPixel;

// Alpha, then blue, green and red weighted by alpha: colour is averaged with
// alpha as weight and stored straight.
template <>
struct CBlurPixel<TBpp32> {
    static constexpr int kChannels = 4;
    static void Split(TBpp32 p, int32_t* c, int stride) {
        const int32_t a = p.a;
        c[0] = a;
        c[stride] = a * p.b;
        c[2 * stride] = a * p.g;
        c[3 * stride] = a * p.r;
    }
    // From the channel sums s[0], s[stride] … and the sum of the weights.
    template <class S>
    static TBpp32 Average(const S* s, int stride, int64_t weight) {
        const int64_t a = s[0];
        if (a == 0) return TBpp32(0);
        return Bpp32(Quot(a, weight), Quot(s[3 * stride], a), Quot(s[2 * stride], a), Quot(s[stride], a));
    }
};

template <>
struct CBlurPixel<TBpp8> {
    static constexpr int kChannels = 1;
    static void Split(TBpp8 p, int32_t* c, int) { c[0] = p.value; }
    template <class S>
    static TBpp8 Average(const S* s, int, int64_t weight) {
        return s[0] == 0 ? TBpp8(0) : TBpp8(Quot(s[0], weight));
    }
};

// --- rows of tiled images ---

// Pixels [x, x + n) of row y, inside one tile: the tile's own row, or `flat`
// filled with the tile's flat colour.
template <class Img, class P = typename Img::PixelType>
const P* Segment(const Img& img, int x, int y, int n, P* flat) {
    const int col = x >> kTileShift, row = y >> kTileShift;
    if (const auto* t = img.Tile(col, row)) return t->PixelAddress(x & kTileMask, y & kTileMask);
    std::fill_n(flat, n, img.TileColor(col, row));
    return flat;
}

// Whether the tile under (x, y) is flat 0.
template <class Img>
bool FlatZeroAt(const Img& img, int x, int y) {
    const int col = x >> kTileShift, row = y >> kTileShift;
    return img.Tile(col, row) == nullptr && img.TileColor(col, row) == typename Img::PixelType(0);
}

// Stores pixels [x, x + n) of row y, inside one tile. A flat tile gets pixels
// only when a value differs from its flat colour; a tile that cannot be
// allocated keeps its pixels.
template <class Img, class P = typename Img::PixelType>
void StoreSegment(Img& img, int x, int y, const P* v, int n) {
    const int col = x >> kTileShift, row = y >> kTileShift;
    auto* t = img.Tile(col, row);
    if (t == nullptr) {
        const P flat = img.TileColor(col, row);
        if (std::all_of(v, v + n, [flat](P p) { return p == flat; })) return;
        if ((t = img.TileAllocNC(col, row)) == nullptr) return;
    }
    std::memcpy(t->PixelAddress(x & kTileMask, y & kTileMask), v, sizeof(P) * static_cast<size_t>(n));
}

// Calls fn(x, n) for the tile segments [x, x + n) of [x0, x1).
template <class Fn>
void ForEachSegment(int x0, int x1, Fn fn) {
    for (int x = x0; x < x1;) {
        const int n = std::min(x1, (x | kTileMask) + 1) - x;
        fn(x, n);
        x += n;
    }
}

// Pixels [x0, x1) of row y into line; false when every one is 0.
template <class Img, class P = typename Img::PixelType>
bool ReadRow(const Img& img, int y, int x0, int x1, P* line) {
    bool any = false;
    ForEachSegment(x0, x1, [&](int x, int n) {
        P* out = line + (x - x0);
        const P* s = Segment(img, x, y, n, out);
        if (s != out) std::memcpy(out, s, sizeof(P) * static_cast<size_t>(n));
        any = any || std::any_of(out, out + n, [](P p) { return !(p == P(0)); });
    });
    return any;
}

template <class Img, class P = typename Img::PixelType>
void StoreRow(Img& img, int y, int x0, int x1, const P* v) {
    ForEachSegment(x0, x1, [&](int x, int n) { StoreSegment(img, x, y, v + (x - x0), n); });
}

// --- running the jobs of a pass ---

// Runs job(i) for i in 0 .. n − 1, one NRun item each, a batch of them at a
// time, and reports progress from `from` to `to` percent after each batch.
// The callback's answer is ignored: a blur always runs to its end. A small
// range runs on the calling thread.
template <class Job>
void RunBlurJobs(int n, bool serial, const Job& job, TCallbackFunc callback, double from, double to) {
    if (serial) {
        for (int i = 0; i < n; ++i) job(i);
        CallbackPercent(callback, to);
        return;
    }
    for (int first = 0; first < n; first += kNRunThreads) {
        const int last = std::min(n, first + kNRunThreads);
        RunTileRows(first, last - 1, [&job](int i, int) { job(i); });
        CallbackPercent(callback, from + (to - from) * last / n);
    }
}

// --- the Gaussian kernel ---

struct CGaussKernel {
    int K = 0;
    std::vector<int> w;       // w[0 .. K]
    std::vector<int64_t> cum;  // cum[j]: the sum of the weights of taps −K .. j − K − 1

    // False for a radius that is not a positive finite number (its kernel
    // would be 0 / 0). Taps farther than `span` pixels never land in a range
    // of that length, so K stops there.
    bool Build(double radius, int span) {
        if (!(radius > 0) || !std::isfinite(radius)) return false;
        K = TruncSat(3.0 * radius, span);
        w.resize(static_cast<size_t>(K) + 1);
        for (int i = 0; i <= K; ++i) w[i] = static_cast<int>(std::exp(-(double(i) * i) / (2 * radius * radius)) * 64.0);
        cum.assign(static_cast<size_t>(2 * K + 2), 0);
        for (int t = -K; t <= K; ++t) cum[t + K + 1] = cum[t + K] + w[std::abs(t)];
        return true;
    }
    int64_t Total() const { return cum.back(); }
    // The weights of the taps t that land inside [lo, hi) from position i.
    int64_t Weight(int i, int lo, int hi) const {
        const int a = std::max(-K, lo - i), b = std::min(K, hi - 1 - i);
        return a > b ? 0 : cum[b + K + 1] - cum[a + K];
    }
    // Whether a 32-bit channel sum may pass 2^31 (a kernel of over 500 taps).
    bool Wide() const { return int64_t{2 * K + 1} * 64 * 255 * 255 >= (int64_t{1} << 31); }
};

// Adds the weighted channel planes of one tap: acc[c][i] += wt × plane[c][i].
template <int C, class S>
void AddTap(S* acc, int accStride, const int32_t* plane, int planeStride, int wt, int n) {
    for (int c = 0; c < C; ++c) {
        S* a = acc + c * accStride;
        const int32_t* p = plane + c * planeStride;
        for (int i = 0; i < n; ++i) a[i] += static_cast<S>(wt) * p[i];
    }
}

// One Gaussian line of n pixels, with its scratch kept between lines.
template <class P, class S>
class CGaussLine {
    static constexpr int C = CBlurPixel<P>::kChannels;

public:
    void Run(const CGaussKernel& k, const P* line, int n, P* out) {
        const int K = k.K, stride = n + 2 * K;
        planes_.assign(static_cast<size_t>(C) * stride, 0);  // zero taps beyond both ends
        for (int i = 0; i < n; ++i) CBlurPixel<P>::Split(line[i], &planes_[K + i], stride);
        acc_.assign(static_cast<size_t>(C) * n, 0);
        for (int t = -K; t <= K; ++t) {
            if (const int wt = k.w[std::abs(t)]) AddTap<C>(acc_.data(), n, &planes_[K + t], stride, wt, n);
        }
        const int64_t total = k.Total();
        for (int i = 0; i < n; ++i) {
            const int64_t weight = i >= K && i < n - K ? total : k.Weight(i, 0, n);
            out[i] = CBlurPixel<P>::Average(&acc_[i], n, weight);
        }
    }

private:
    std::vector<int32_t> planes_;
    std::vector<S> acc_;
};

template <class Img, class S>
void GaussX(const CFilterInfo* info, const Img& src, Img& dst, const CGaussKernel& k, const CWorkRange& rg) {
    using P = typename Img::PixelType;
    const int n = rg.x1 - rg.x0;
    auto job = [&](int band) {
        int y0 = 0, y1 = 0;
        rg.Band(band, &y0, &y1);
        std::vector<P> line(static_cast<size_t>(n)), out(static_cast<size_t>(n));
        CGaussLine<P, S> gauss;
        for (int y = y0; y < y1; ++y) {
            if (ReadRow(src, y, rg.x0, rg.x1, line.data())) {
                gauss.Run(k, line.data(), n, out.data());
                StoreRow(dst, y, rg.x0, rg.x1, out.data());
            } else {
                StoreRow(dst, y, rg.x0, rg.x1, line.data());  // all 0
            }
        }
    };
    RunBlurJobs(rg.Bands(), rg.Pixels() <= kSerialPixels, job, info->callback, 0, 50);
}

// The vertical pass reads its 128-column strip row by row into a ring of the
// 2K + 1 rows a result row needs, each split into channel planes once.
template <class Img, class S>
void GaussY(const CFilterInfo* info, const Img& src, Img& dst, const CGaussKernel& k, const CWorkRange& rg) {
    using P = typename Img::PixelType;
    constexpr int C = CBlurPixel<P>::kChannels;
    const int K = k.K, ring = 2 * K + 1;
    auto job = [&](int strip) {
        int x0 = 0, x1 = 0;
        rg.Strip(strip, &x0, &x1);
        const int n = x1 - x0, planeStride = ring * kTileEdge;
        std::vector<int32_t> planes(static_cast<size_t>(C) * planeStride);
        std::vector<S> acc(static_cast<size_t>(C) * kTileEdge);
        P flat[kTileEdge], out[kTileEdge];
        int next = rg.y0;  // the next source row to read into the ring
        for (int ty = rg.y0; ty < rg.y1; ty = (ty | kTileMask) + 1) {
            const int y0 = ty, y1 = std::min(rg.y1, (ty | kTileMask) + 1);
            const int lo = std::max(rg.y0, y0 - K), hi = std::min(rg.y1, y1 + K);
            bool zero = true;
            for (int y = lo; y < hi && zero; y = (y | kTileMask) + 1) zero = FlatZeroAt(src, x0, y);
            if (zero) {
                std::fill_n(out, n, P(0));
                for (int y = y0; y < y1; ++y) StoreSegment(dst, x0, y, out, n);
                continue;
            }
            // Rows lo .. next − 1 are still in the ring from the tile above.
            next = std::max(next, lo);
            for (int y = y0; y < y1; ++y) {
                for (const int need = std::min(rg.y1, y + K + 1); next < need; ++next) {
                    const P* s = Segment(src, x0, next, n, flat);
                    int32_t* slot = &planes[static_cast<size_t>((next - rg.y0) % ring) * kTileEdge];
                    for (int i = 0; i < n; ++i) CBlurPixel<P>::Split(s[i], slot + i, planeStride);
                }
                std::fill(acc.begin(), acc.end(), S(0));
                for (int t = std::max(-K, rg.y0 - y); t <= K && y + t < rg.y1; ++t) {
                    const int wt = k.w[std::abs(t)];
                    const int32_t* slot = &planes[static_cast<size_t>((y + t - rg.y0) % ring) * kTileEdge];
                    if (wt != 0) AddTap<C>(acc.data(), kTileEdge, slot, planeStride, wt, n);
                }
                const int64_t weight = k.Weight(y, rg.y0, rg.y1);
                for (int i = 0; i < n; ++i) out[i] = CBlurPixel<P>::Average(&acc[i], kTileEdge, weight);
                StoreSegment(dst, x0, y, out, n);
            }
        }
    };
    RunBlurJobs(rg.Strips(), rg.Pixels() <= kSerialPixels, job, info->callback, 50, 100);
}

// One Gaussian pass along rows or columns, its sums held in 64 bits when a
// kernel is so wide that 32 could overflow.
template <bool kRows, class Img>
void GaussPass(const CFilterInfo* info, const Img& src, Img& dst, double radius) {
    const CWorkRange rg = WorkRange(info, src, dst);
    CGaussKernel k;
    if (rg.Empty() || !k.Build(radius, kRows ? rg.x1 - rg.x0 : rg.y1 - rg.y0)) return;
    const auto run = [&](auto sum) {
        using S = decltype(sum);
        if constexpr (kRows)
            GaussX<Img, S>(info, src, dst, k, rg);
        else
            GaussY<Img, S>(info, src, dst, k, rg);
    };
    if (k.Wide())
        run(int64_t{});
    else
        run(int32_t{});
}

// --- box passes ---

// The box average of line[0 .. n) with half-width r, the window cut at both
// ends (transparent pixels count in its size), handed to put(i, pixel) in order.
template <class P, class Put>
void BoxAverageLine(const P* line, int n, int r, Put put) {
    constexpr int C = CBlurPixel<P>::kChannels;
    r = std::min(r, n);  // wider windows hold the same pixels
    int64_t sum[C] = {};
    int32_t c[C];
    const auto add = [&](P p, int sign) {
        CBlurPixel<P>::Split(p, c, 1);
        for (int ch = 0; ch < C; ++ch) sum[ch] += sign * c[ch];
    };
    int lo = 0, hi = std::min(n - 1, r);
    for (int i = 0; i <= hi; ++i) add(line[i], 1);
    for (int x = 0; x < n; ++x) {
        put(x, CBlurPixel<P>::Average(sum, 1, hi - lo + 1));
        if (x + r + 1 < n) add(line[++hi], 1);
        if (x - r >= 0) add(line[lo++], -1);
    }
}

template <class Img, class P>
void BoxXLine(int y, int start, int end, int r, P* line, const Img& src, Img& dst) {
    const int n = end - start;
    if (!ReadRow(src, y, start, end, line)) {
        StoreRow(dst, y, start, end, line);  // all 0
        return;
    }
    // Results go out one tile segment at a time, so the line stays the source.
    P seg[kTileEdge];
    int segStart = start;
    BoxAverageLine(line, n, r, [&](int i, P p) {
        const int x = start + i;
        seg[x - segStart] = p;
        if ((x & kTileMask) == kTileMask || x + 1 == end) {
            StoreSegment(dst, segStart, y, seg, x + 1 - segStart);
            segStart = x + 1;
        }
    });
}

template <class Img, class P>
void BoxYLine(int x, int start, int end, int r, P* line, const Img& src, Img& dst) {
    bool any = false;
    for (int y = start; y < end; ++y) {
        line[y - start] = src.PixelGet(x, y);
        any = any || !(line[y - start] == P(0));
    }
    if (!any) {
        for (int y = start; y < end; ++y) StoreSegment(dst, x, y, line + (y - start), 1);
        return;
    }
    BoxAverageLine(line, end - start, r, [&](int i, P p) { StoreSegment(dst, x, start + i, &p, 1); });
}

template <class Img>
void BoxX(const CFilterInfo* info, const Img& src, Img& dst, int r, int phase) {
    using P = typename Img::PixelType;
    const CWorkRange rg = WorkRange(info, src, dst);
    if (rg.Empty()) return;
    auto job = [&](int band) {
        int y0 = 0, y1 = 0;
        rg.Band(band, &y0, &y1);
        std::vector<P> line(static_cast<size_t>(rg.x1 - rg.x0));
        for (int y = y0; y < y1; ++y) BoxXLine(y, rg.x0, rg.x1, r, line.data(), src, dst);
    };
    RunBlurJobs(rg.Bands(), rg.Pixels() <= kSerialPixels, job, info->callback, 16.0 * phase,
                16.0 * phase + 100.0 / 6);
}

// The vertical box pass keeps one running sum per column of its strip and
// moves the window down row by row: each source row is added once and taken
// away once.
template <class Img>
void BoxY(const CFilterInfo* info, const Img& src, Img& dst, int r, int phase) {
    using P = typename Img::PixelType;
    constexpr int C = CBlurPixel<P>::kChannels;
    const CWorkRange rg = WorkRange(info, src, dst);
    if (rg.Empty()) return;
    r = std::min(r, rg.y1 - rg.y0);  // wider windows hold the same pixels
    auto job = [&](int strip) {
        int x0 = 0, x1 = 0;
        rg.Strip(strip, &x0, &x1);
        const int n = x1 - x0;
        std::vector<int64_t> sum(static_cast<size_t>(C) * kTileEdge, 0);
        P flat[kTileEdge], out[kTileEdge];
        const auto add = [&](int y, int sign) {
            if (FlatZeroAt(src, x0, y)) return;
            const P* s = Segment(src, x0, y, n, flat);
            int32_t c[C];
            for (int i = 0; i < n; ++i) {
                CBlurPixel<P>::Split(s[i], c, 1);
                for (int ch = 0; ch < C; ++ch) sum[ch * kTileEdge + i] += sign * c[ch];
            }
        };
        int lo = rg.y0, hi = std::min(rg.y1 - 1, rg.y0 + r);
        for (int y = lo; y <= hi; ++y) add(y, 1);
        for (int y = rg.y0; y < rg.y1; ++y) {
            // Alpha (or the 8-bit value) summing to 0 over the strip means every result is 0.
            if (std::all_of(sum.begin(), sum.begin() + n, [](int64_t s) { return s == 0; })) {
                std::fill_n(out, n, P(0));
            } else {
                for (int i = 0; i < n; ++i) out[i] = CBlurPixel<P>::Average(&sum[i], kTileEdge, hi - lo + 1);
            }
            StoreSegment(dst, x0, y, out, n);
            if (y + r + 1 < rg.y1) add(++hi, 1);
            if (y - r >= rg.y0) add(lo++, -1);
        }
    };
    RunBlurJobs(rg.Strips(), rg.Pixels() <= kSerialPixels, job, info->callback, 16.0 * phase,
                16.0 * phase + 100.0 / 6);
}

// --- merging through the mask ---

inline TBpp8 MergePixel(TBpp8 b, TBpp8 o, int m) {
    return TBpp8(static_cast<uint8_t>((o.value * (255 - m) + b.value * m) / 255));
}
inline TBpp32 MergePixel(TBpp32 b, TBpp32 o, int m) {
    // A transparent target has no colour of its own to keep.
    const auto mix = [m](uint32_t bc, uint32_t oc) { return static_cast<uint8_t>((bc * m + oc * (255 - m)) / 255); };
    const uint8_t a = mix(b.a, o.a);
    if (o.a == 0) return Bpp32(a, b.r, b.g, b.b);
    return Bpp32(a, mix(b.r, o.r), mix(b.g, o.g), mix(b.b, o.b));
}

template <class Img>
void MergeBlurT(const CFilterInfo* info, const Img& blurred, Img& target) {
    using P = typename Img::PixelType;
    const CWorkRange rg = WorkRange(info, blurred, target);
    if (info->mask == nullptr || rg.Empty()) return;
    auto job = [&](int band) {
        int y0 = 0, y1 = 0;
        rg.Band(band, &y0, &y1);
        uint8_t m[kTileEdge];
        P flatB[kTileEdge], out[kTileEdge];
        for (int y = y0; y < y1; ++y) {
            ForEachSegment(rg.x0, rg.x1, [&](int x, int n) {
                FilterMaskRow(info, x, y, n, m);
                if (std::all_of(m, m + n, [](uint8_t v) { return v == 0; })) return;
                const P* b = Segment(blurred, x, y, n, flatB);
                const P* o = Segment(target, x, y, n, out);
                if (o != out) std::memcpy(out, o, sizeof(P) * static_cast<size_t>(n));
                for (int i = 0; i < n; ++i) {
                    if (m[i] != 0) out[i] = m[i] == 255 ? b[i] : MergePixel(b[i], out[i], m[i]);
                }
                StoreSegment(target, x, y, out, n);
            });
        }
    };
    RunBlurJobs(rg.Bands(), rg.Pixels() <= kSerialPixels, job, info->callback, 100, 100);
}

// --- the entries ---

template <class Img>
bool GaussBlurT(const CFilterInfo* info, Img& image, double radius) {
    if (!(radius > 0) || !std::isfinite(radius) || WorkRange(info, image, image).Empty()) return true;
    Img across, down;
    if (!across.Resize(image.Width(), image.Height())) return false;
    if (info->mask != nullptr && !down.Resize(image.Width(), image.Height())) return false;
    GaussPass<true>(info, image, across, radius);
    if (info->mask == nullptr) {
        GaussPass<false>(info, across, image, radius);
    } else {
        GaussPass<false>(info, across, down, radius);
        MergeBlurT(info, down, image);
    }
    return true;
}

template <class Img>
bool GaussBlurBoxT(const CFilterInfo* info, Img& image, double radius) {
    if (!(radius > 0) || !std::isfinite(radius)) return true;
    const CWorkRange rg = WorkRange(info, image, image);
    if (rg.Empty()) return true;
    // A half-width past the range holds the same pixels as the range; capping
    // it there keeps every window position inside an int.
    const int span = std::max(rg.x1 - rg.x0, rg.y1 - rg.y0);
    const int r = std::max(1, TruncSat(radius, span));
    if (radius < 9) return GaussBlurT(info, image, radius);
    Img pass, merged;
    if (!pass.Resize(image.Width(), image.Height())) return false;
    if (info->mask != nullptr && !merged.Resize(image.Width(), image.Height())) return false;
    Img& result = info->mask != nullptr ? merged : image;
    BoxX(info, image, pass, r, 0);
    BoxY(info, pass, result, r, 1);
    BoxX(info, result, pass, r, 2);
    BoxY(info, pass, result, r, 3);
    BoxX(info, result, pass, r, 4);
    BoxY(info, pass, result, r, 5);
    if (info->mask != nullptr) MergeBlurT(info, merged, image);
    return true;
}

// The line forms clip the line to the image, so a caller's range never
// reaches past it.
template <class Img, class P>
void BoxXLineT(int y, int start, int end, int r, int size, P* line, const Img& src, Img& dst) {
    start = std::max(start, 0);
    end = std::min({end, size, src.Width(), dst.Width()});
    if (start < end && y >= 0 && y < std::min(src.Height(), dst.Height()) && r >= 0) BoxXLine(y, start, end, r, line, src, dst);
}

template <class Img, class P>
void BoxYLineT(int x, int start, int end, int r, int size, P* line, const Img& src, Img& dst) {
    start = std::max(start, 0);
    end = std::min({end, size, src.Height(), dst.Height()});
    if (start < end && x >= 0 && x < std::min(src.Width(), dst.Width()) && r >= 0) BoxYLine(x, start, end, r, line, src, dst);
}

}  // namespace

bool GaussBlurBox(const CFilterInfo* info, Tile32& image, double radius) { return GaussBlurBoxT(info, image, radius); }
bool GaussBlurBox(const CFilterInfo* info, Tile8& image, double radius) { return GaussBlurBoxT(info, image, radius); }
bool GaussBlur(const CFilterInfo* info, Tile32& image, double radius) { return GaussBlurT(info, image, radius); }
bool GaussBlur(const CFilterInfo* info, Tile8& image, double radius) { return GaussBlurT(info, image, radius); }

void GaussBlurX(const CFilterInfo* info, const Tile32& src, Tile32& dst, double radius) {
    GaussPass<true>(info, src, dst, radius);
}
void GaussBlurX(const CFilterInfo* info, const Tile8& src, Tile8& dst, double radius) {
    GaussPass<true>(info, src, dst, radius);
}
void GaussBlurY(const CFilterInfo* info, const Tile32& src, Tile32& dst, double radius) {
    GaussPass<false>(info, src, dst, radius);
}
void GaussBlurY(const CFilterInfo* info, const Tile8& src, Tile8& dst, double radius) {
    GaussPass<false>(info, src, dst, radius);
}

void BoxFilterX(const CFilterInfo* info, const Tile32& src, Tile32& dst, int r, int phase) {
    BoxX(info, src, dst, std::max(r, 0), phase);
}
void BoxFilterX(const CFilterInfo* info, const Tile8& src, Tile8& dst, int r, int phase) {
    BoxX(info, src, dst, std::max(r, 0), phase);
}
void BoxFilterY(const CFilterInfo* info, const Tile32& src, Tile32& dst, int r, int phase) {
    BoxY(info, src, dst, std::max(r, 0), phase);
}
void BoxFilterY(const CFilterInfo* info, const Tile8& src, Tile8& dst, int r, int phase) {
    BoxY(info, src, dst, std::max(r, 0), phase);
}

void BoxFilterXLine(int y, int start, int end, int r, int size, TBpp32* line, const Tile32& src, Tile32& dst) {
    BoxXLineT(y, start, end, r, size, line, src, dst);
}
void BoxFilterXLine(int y, int start, int end, int r, int size, TBpp8* line, const Tile8& src, Tile8& dst) {
    BoxXLineT(y, start, end, r, size, line, src, dst);
}
void BoxFilterYLine(int x, int start, int end, int r, int size, TBpp32* line, const Tile32& src, Tile32& dst) {
    BoxYLineT(x, start, end, r, size, line, src, dst);
}
void BoxFilterYLine(int x, int start, int end, int r, int size, TBpp8* line, const Tile8& src, Tile8& dst) {
    BoxYLineT(x, start, end, r, size, line, src, dst);
}

void MergeBlur(const CFilterInfo* info, const Tile32& blurred, Tile32& target) { MergeBlurT(info, blurred, target); }
void MergeBlur(const CFilterInfo* info, const Tile8& blurred, Tile8& target) { MergeBlurT(info, blurred, target); }

}  // namespace neet
