#include "engine/processing/blur_filters.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/image/gauss_blur.h"
#include "engine/image/image_tile.h"
#include "engine/image/point_access.h"
#include "engine/image/tile_jobs.h"

namespace neet {
namespace {

// The longest blur: 2 × 32767 samples keep the 16.16 product of a sample
// index and a half-pixel step (at most 32768) inside 32 bits.
constexpr double kMaxReach = 32767.0;

// How many tiles around a tile are looked at for content: 1 below 128, 2
// from 128, 3 from 256 and so on, counted in samples for the motion blur and
// in pixels of strength for the radial blur, which reaches at least as far
// as either blur does.
int TileReach(int n) { return n / kTileEdge + 1; }

// Calls f(x, p, flat, n) for the pieces of row y from x0 to x1 (exclusive,
// inside the image) that lie in one tile each: p points at pixel x of a tile
// holding pixels, or is null for a flat tile of colour `flat`.
template <class TImage, class F>
void ForEachRowPiece(const TImage& src, int y, int x0, int x1, F&& f) {
    const int row = y >> kTileShift, yy = y & kTileMask;
    while (x0 < x1) {
        const int col = x0 >> kTileShift;
        const int end = std::min(x1, (col + 1) << kTileShift);
        const auto* tile = src.Tile(col, row);
        f(x0, tile != nullptr ? tile->PixelAddress(x0 & kTileMask, yy) : nullptr, src.TileColor(col, row), end - x0);
        x0 = end;
    }
}

// --- motion blur ---

// The sample offsets of a motion blur with their weights. Samples that land
// on one pixel are merged into one tap of their summed weight, which gives
// the same integer sums as taking each on its own.
struct MotionTaps {
    struct Tap {
        int ox, oy;
        uint32_t w;
    };
    std::vector<Tap> taps;
    int lastX = 0, lastY = 0;  // the offset of the last sample, +samples
    int samples = 0;

    MotionTaps(double length, double angle) {
        samples = static_cast<int>(2.0 * std::min(length, kMaxReach));
        const int dx = static_cast<int>(std::cos(angle) * 65536 * 0.5);
        const int dy = static_cast<int>(std::sin(angle) * 65536 * 0.5);
        const double s = samples * 0.33;
        for (int k = -samples; k <= samples; ++k) {
            const double i = std::abs(k);
            const auto w = static_cast<uint32_t>(std::exp(-(i * i) / (2 * s * s)) * 100);
            const int ox = (k * dx) >> 16, oy = (k * dy) >> 16;
            if (!taps.empty() && taps.back().ox == ox && taps.back().oy == oy) {
                taps.back().w += w;
            } else {
                taps.push_back({ox, oy, w});
            }
            lastX = ox;
            lastY = oy;
        }
    }
};

// The running sums of one row segment. Weights are at most 100 a sample, so
// for 2 × 32767 + 1 samples the weight and alpha sums fit 32 bits; the colour
// sums take 64.
struct MotionSums32 {
    uint32_t total[kTileEdge], sum[kTileEdge];
    uint64_t r[kTileEdge], g[kTileEdge], b[kTileEdge];

    explicit MotionSums32(int n) {
        std::fill_n(total, n, 0u);
        std::fill_n(sum, n, 0u);
        std::fill_n(r, n, 0u);
        std::fill_n(g, n, 0u);
        std::fill_n(b, n, 0u);
    }
    void Add(int i0, const TBpp32* p, int n, uint32_t u) {
        for (int k = 0; k < n; ++k) {
            const uint32_t c = p[k].value, v = u * (c >> 24);
            total[i0 + k] += u;
            sum[i0 + k] += v;
            r[i0 + k] += uint64_t{v} * (c >> 16 & 0xFF);
            g[i0 + k] += uint64_t{v} * (c >> 8 & 0xFF);
            b[i0 + k] += uint64_t{v} * (c & 0xFF);
        }
    }
    void AddFlat(int i0, TBpp32 c, int n, uint32_t u) {
        const uint32_t v = u * c.a;
        const uint64_t cr = uint64_t{v} * c.r, cg = uint64_t{v} * c.g, cb = uint64_t{v} * c.b;
        for (int k = i0; k < i0 + n; ++k) {
            total[k] += u;
            sum[k] += v;
            r[k] += cr;
            g[k] += cg;
            b[k] += cb;
        }
    }
    // last: the sample at +samples, 0 when it lay outside the image.
    TBpp32 Result(int i, TBpp32 last) const {
        if (total[i] == 0) return TBpp32(0);
        if (sum[i] == 0) return TBpp32(last.value & 0x00FFFFFFu);
        return Bpp32(static_cast<uint8_t>(sum[i] / total[i]), static_cast<uint8_t>(r[i] / sum[i]),
                     static_cast<uint8_t>(g[i] / sum[i]), static_cast<uint8_t>(b[i] / sum[i]));
    }
};

struct MotionSums8 {
    uint32_t total[kTileEdge], sum[kTileEdge];

    explicit MotionSums8(int n) {
        std::fill_n(total, n, 0u);
        std::fill_n(sum, n, 0u);
    }
    void Add(int i0, const TBpp8* p, int n, uint32_t u) {
        for (int k = 0; k < n; ++k) {
            total[i0 + k] += u;
            sum[i0 + k] += u * p[k].value;
        }
    }
    void AddFlat(int i0, TBpp8 c, int n, uint32_t u) {
        for (int k = i0; k < i0 + n; ++k) {
            total[k] += u;
            sum[k] += u * c.value;
        }
    }
    TBpp8 Result(int i, TBpp8) const {
        return TBpp8(total[i] == 0 ? 0 : static_cast<uint8_t>(sum[i] / total[i]));
    }
};

// A row segment at a time: each tap adds one shifted source row to the sums
// of the segment, which the compiler vectorises.
template <class TImage>
struct MotionRule {
    using P = typename TImage::PixelType;
    using Sums = std::conditional_t<std::is_same_v<P, TBpp32>, MotionSums32, MotionSums8>;
    const MotionTaps* taps;

    void Row(const TImage& src, int x, int y, int n, P* out) const {
        Sums sums(n);
        const int w = src.Width(), h = src.Height();
        for (const MotionTaps::Tap& t : taps->taps) {
            const int sy = y + t.oy;
            if (static_cast<unsigned>(sy) >= static_cast<unsigned>(h)) continue;
            const int sx = x + t.ox;  // the source of pixel 0 of the segment
            const int i0 = std::max(0, -sx), i1 = std::min(n, w - sx);
            if (i0 >= i1) continue;
            ForEachRowPiece(src, sy, sx + i0, sx + i1, [&](int px, const P* p, P flat, int count) {
                if (p != nullptr) {
                    sums.Add(px - sx, p, count, t.w);
                } else {
                    sums.AddFlat(px - sx, flat, count, t.w);
                }
            });
        }
        for (int i = 0; i < n; ++i) out[i] = sums.Result(i, src.PixelGet(x + i + taps->lastX, y + taps->lastY));
    }
};

template <class TImage>
bool Motion(const CFilterInfo* info, const TImage* src, TImage& dst, double length, double angle) {
    if (!(length >= 0.5) || !std::isfinite(length) || !std::isfinite(angle)) return true;
    const MotionTaps taps(length, angle);
    const MotionRule<TImage> rule{&taps};
    const int reach = TileReach(taps.samples);
    return src != nullptr ? FilterTiles(info, *src, dst, reach, rule) : FilterTiles(info, dst, reach, rule);
}

// --- radial blur ---

template <class TImage>
struct RadialRule {
    using P = typename TImage::PixelType;
    double cx, cy, diagonal, strength;

    P operator()(const TImage& src, int x, int y, P) const {
        const double ddx = x - cx, ddy = y - cy, d = std::sqrt(ddx * ddx + ddy * ddy);
        const double ux = d != 0 ? ddx / d : 0.0, uy = d != 0 ? ddy / d : 0.0;
        const int n = static_cast<int>(std::min(1.0, d / diagonal) * 2 * strength);
        const int sx = static_cast<int>(ux * 65536 * 0.5), sy = static_cast<int>(uy * 65536 * 0.5);
        // Sample k lies at (x + (k × sx >> 16), y + (k × sy >> 16)); both
        // move monotonically with k, so the samples inside the image are one
        // run around k = 0, whose ends a bisection finds.
        const unsigned w = static_cast<unsigned>(src.Width()), h = static_cast<unsigned>(src.Height());
        const auto inside = [&](int k) {
            return static_cast<unsigned>(x + ((k * sx) >> 16)) < w && static_cast<unsigned>(y + ((k * sy) >> 16)) < h;
        };
        const auto end = [&](int out) {  // the last k inside, going from 0 toward out
            if (inside(out)) return out;
            int in = 0;
            while (std::abs(out - in) > 1) {
                const int mid = in + (out - in) / 2;
                (inside(mid) ? in : out) = mid;
            }
            return in;
        };
        const int lo = end(-n), hi = end(n);
        CTileReader<TImage> reader(&src);
        uint32_t a = 0;
        uint64_t r = 0, g = 0, b = 0;
        for (int k = lo, fx = lo * sx, fy = lo * sy; k <= hi; ++k, fx += sx, fy += sy) {
            const P p = reader.Get(x + (fx >> 16), y + (fy >> 16));
            if constexpr (std::is_same_v<P, TBpp32>) {
                a += p.a;
                r += uint32_t{p.a} * p.r;
                g += uint32_t{p.a} * p.g;
                b += uint32_t{p.a} * p.b;
            } else {
                a += p.value;
            }
        }
        const uint32_t count = static_cast<uint32_t>(hi - lo + 1);
        if constexpr (std::is_same_v<P, TBpp32>) {
            if (a == 0) return TBpp32(0);
            return Bpp32(static_cast<uint8_t>(a / count), static_cast<uint8_t>(r / a), static_cast<uint8_t>(g / a),
                         static_cast<uint8_t>(b / a));
        } else {
            return TBpp8(static_cast<uint8_t>(a / count));
        }
    }
};

template <class TImage>
bool Radial(const CFilterInfo* info, const TImage* src, TImage& dst, double strength, int cx, int cy, int mode) {
    if (mode != 0) return false;
    if (!(strength >= 0) || !std::isfinite(strength)) return true;
    strength = std::min(strength, kMaxReach);
    const TImage& from = src != nullptr ? *src : dst;
    const double w = from.Width(), h = from.Height();
    const RadialRule<TImage> rule{double(cx), double(cy), std::sqrt(w * w + h * h), strength};
    const int reach = TileReach(static_cast<int>(strength));
    return src != nullptr ? FilterTiles(info, *src, dst, reach, rule) : FilterTiles(info, dst, reach, rule);
}

// --- unsharp mask ---

uint8_t Sharpen(int c, int blurred, int amount) {
    return static_cast<uint8_t>(std::clamp<int64_t>(c + int64_t{c - blurred} * amount / 100, 0, 255));
}

struct UnsharpJob {
    CTileJob<CImage32> at;
    const Tile32* blurred;
    int amount;
};

void UnsharpTile(const UnsharpJob& job) {
    for (int j = 0; j < kTileEdge; ++j) {
        TBpp32* out = job.at.tile->PixelAddress(0, j);
        for (int i = 0; i < kTileEdge; ++i) {
            const TBpp32 b = job.blurred->PixelGet(job.at.x + i, job.at.y + j), o = out[i];
            if (b == o) continue;
            out[i] = Bpp32(o.a, Sharpen(o.r, b.r, job.amount), Sharpen(o.g, b.g, job.amount),
                           Sharpen(o.b, b.b, job.amount));
        }
    }
}

template <class TImage>
bool Unsharp(const CFilterInfo* info, TImage& image, double radius, int amount) {
    if (!(radius > 0) || !std::isfinite(radius)) return true;
    TImage blurred;
    if (!CopyTiles(blurred, image) || !GaussBlurBox(info, blurred, radius)) return false;
    return FilterUnsharpMaskApply(info, image, blurred, amount);
}

}  // namespace

bool MotionBlur(const CFilterInfo* info, Tile32& image, double length, double angle) {
    return Motion<Tile32>(info, nullptr, image, length, angle);
}
bool MotionBlur(const CFilterInfo* info, Tile8& image, double length, double angle) {
    return Motion<Tile8>(info, nullptr, image, length, angle);
}
bool MotionBlur(const CFilterInfo* info, const Tile32& src, Tile32& dst, double length, double angle) {
    return Motion(info, &src, dst, length, angle);
}
bool MotionBlur(const CFilterInfo* info, const Tile8& src, Tile8& dst, double length, double angle) {
    return Motion(info, &src, dst, length, angle);
}

bool RadialBlur(const CFilterInfo* info, Tile32& image, double strength, int cx, int cy, int mode) {
    return Radial<Tile32>(info, nullptr, image, strength, cx, cy, mode);
}
bool RadialBlur(const CFilterInfo* info, Tile8& image, double strength, int cx, int cy, int mode) {
    return Radial<Tile8>(info, nullptr, image, strength, cx, cy, mode);
}
bool RadialBlur(const CFilterInfo* info, const Tile32& src, Tile32& dst, double strength, int cx, int cy, int mode) {
    return Radial(info, &src, dst, strength, cx, cy, mode);
}
bool RadialBlur(const CFilterInfo* info, const Tile8& src, Tile8& dst, double strength, int cx, int cy, int mode) {
    return Radial(info, &src, dst, strength, cx, cy, mode);
}

bool FilterUnsharpMask(const CFilterInfo* info, Tile32& image, double radius, int amount) {
    return Unsharp(info, image, radius, amount);
}
bool FilterUnsharpMask(const CFilterInfo* info, Tile8& image, double radius, int amount) {
    return Unsharp(info, image, radius, amount);
}

bool FilterUnsharpMaskApply(const CFilterInfo* info, Tile32& image, const Tile32& blurred, int amount) {
    if (blurred.Width() != image.Width() || blurred.Height() != image.Height()) return false;
    std::vector<UnsharpJob> jobs;
    for (const auto& at : FilterTileJobs(info, image, image, -1)) jobs.push_back({at, &blurred, amount});
    return RunTileJobs<UnsharpJob, &UnsharpTile>(jobs, info->callback);
}

bool FilterUnsharpMaskApply(const CFilterInfo* info, Tile8& image, const Tile8& blurred, int amount) {
    if (blurred.Width() != image.Width() || blurred.Height() != image.Height()) return false;
    const CFilterGridRange g = FilterGridRange(info, image);
    for (int row = g.r0; row < g.r1; ++row) {
        for (int col = g.c0; col < g.c1; ++col) {
            CImage8* tile = image.Tile(col, row);
            if (tile == nullptr) continue;
            for (int j = 0; j < kTileEdge; ++j) {
                TBpp8* out = tile->PixelAddress(0, j);
                for (int i = 0; i < kTileEdge; ++i) {
                    const int b = blurred.PixelGet(col * kTileEdge + i, row * kTileEdge + j).value;
                    if (b != out[i].value) out[i] = TBpp8(Sharpen(out[i].value, b, amount));
                }
            }
        }
    }
    return true;
}

}  // namespace neet
