/*
 * Renders value noise in two passes over one float per pixel of the job's rectangle. ValueNoise
 * reseeds NRand, has CNoiseField allocate every buffer and fill each lattice, then sums the
 * sampled octaves per pixel while tracking the lowest and highest sum. The second pass maps each
 * sum onto the 256-entry ramp that the typed entry builds and writes it, through that entry's
 * blend when a mask is set. Progress is one step per lattice, then a percentage per row.
 */
#include "engine/processing/value_noise.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <numbers>
#include <vector>

#include "engine/base/numeric.h"
#include "engine/image/blend_pixel.h"
#include "engine/image/image.h"
#include "engine/image/point_access.h"
#include "engine/image/resample.h"

namespace neet {
namespace {

// A lattice position is (side − 1) × 65536 at most, which must fit an int.
constexpr int64_t kMaxLatticeSide = 32768;

struct COctave {
    CImage8 lattice;
    // Example: e = 256 and a side of 4 give 3 × 65536 / 256 = 768, so pixel 255 lands at 2.98
    // lattice units.
    int step = 0;  // lattice units per pixel, 16.16
};

struct CFreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

// Everything a run needs, allocated before anything is drawn.
struct CNoiseField {
    std::unique_ptr<float[], CFreeDeleter> values;  // one per pixel of the rectangle
    std::unique_ptr<COctave[]> octaves;
    int count = 0;

    // The lattices of the rectangle's span, coarsest first: 2m × 2m points
    // with m = e / GetTileSize(e) (at least 1), doubling per octave. False
    // when something cannot be allocated.
    bool Allocate(int64_t w, int64_t h, const CValueNoiseInfo* s) {
        int64_t e = 1;
        int levels = 1;  // 1 + log2(e): the octaves the span can hold
        while (e < std::max(w, h)) {
            e <<= 1;
            ++levels;
        }
        count = std::max(0, std::min(s->octaves, levels));
        // Example: a 300 × 200 rectangle gives e = 512, levels 10 and m = 1, so the default six
        // octaves have 2, 4, … 64 points a side.
        int64_t m = std::max<int64_t>(1, e / CValueNoiseInfo::GetTileSize(static_cast<int>(std::min<int64_t>(e, 512))));
        // A span of 2^20 pixels gives m = 2048, so six octaves would end at 131,072 points a side
        // and the run fails.
        if (count > 0 && (2 * m) << (count - 1) > kMaxLatticeSide) return false;  // the finest lattice
        values.reset(static_cast<float*>(NImageMalloc(static_cast<unsigned long long>(w * h) * sizeof(float))));
        if (!values) return false;
        // At least one element is allocated even when no octave is used; with none, every sum is 0
        // and the whole area takes ramp entry 0.
        octaves.reset(new (std::nothrow) COctave[static_cast<size_t>(std::max(count, 1))]);
        if (!octaves) return false;
        for (int i = 0; i < count; ++i, m *= 2) {
            const int64_t side = 2 * m;
            if (!octaves[i].lattice.Resize(static_cast<int>(side), static_cast<int>(side))) return false;
            // The span e covers 2m − 1 lattice cells.
            octaves[i].step = static_cast<int>((side - 1) * 65536 / e);
        }
        return true;
    }

    void FillLattices(TCallbackFunc callback) {
        for (int i = 0; i < count; ++i) {
            CImage8& lattice = octaves[i].lattice;
            for (int y = 0; y < lattice.Height(); ++y) {
                TBpp8* row = lattice.PixelAddress(0, y);
                // The % 255 keeps lattice values at 0 … 254.
                for (int x = 0; x < lattice.Width(); ++x) row[x] = TBpp8(static_cast<uint8_t>(NRand() % 255));
            }
            CallbackStep(callback, i, count);
        }
    }
};

// The cosine ease of the bilinear sampler, 0 to 255.
CEaseFunction CosineEase() {
    CEaseFunction ease;
    for (int j = 0; j < 256; ++j) {
        // Rounded to the nearest integer: j = 0 gives 0, j = 255 gives 255 and j = 128 gives 128.
        ease.table[j] = static_cast<int>((1.0 - std::cos(std::numbers::pi * j / 255.0)) * 0.5 * 255.0 + 0.5);
    }
    return ease;
}

uint8_t RampChannel(uint32_t first, uint32_t second, int j) {
    // Entry 0 is the second value and entry 255 the first. Example: first 200, second 100, j = 128
    // give 38,300 / 255, truncated to 150.
    return static_cast<uint8_t>((int(second) * 255 + j * (int(first) - int(second))) / 255);
}

template <class TImage, class P, class Compose>
bool ValueNoise(const CFilterInfo* info, TImage* image, const CValueNoiseInfo* s, const P (&ramp)[256],
                Compose compose) {
    if (info == nullptr || image == nullptr || s == nullptr) return false;
    // Reseeding comes first so one seed fills the same lattices; an empty rectangle returns only
    // after it.
    NSrand(static_cast<uint32_t>(s->seed));
    const int64_t x0 = info->rect.x, y0 = info->rect.y, w = info->rect.w, h = info->rect.h;
    if (w <= 0 || h <= 0) return true;
    CNoiseField field;
    if (!field.Allocate(w, h, s)) return false;
    field.FillLattices(info->callback);
    const CEaseFunction ease = CosineEase();

    // The sum of the octaves per pixel, and its range over the area.
    float low = FLT_MAX, high = -FLT_MAX;
    for (int64_t dy = 0; dy < h; ++dy) {
        float* row = field.values.get() + dy * w;
        for (int64_t dx = 0; dx < w; ++dx) {
            float v = 0.0f, weight = 1.0f;
            for (int i = 0; i < field.count; ++i) {
                const COctave& o = field.octaves[i];
                const int fx = static_cast<int>(dx * o.step), fy = static_cast<int>(dy * o.step);
                TBpp8 sample(0);
                if (s->bicubic) {
                    PixelGetBC(&o.lattice, fx, fy, sample, true);
                } else {
                    PixelGetBL(&o.lattice, fx, fy, sample, &ease, true);
                }
                // Weights fall by persistence per octave: 0.5 gives 1, 0.5, 0.25 and so on, while
                // sand's 1 weights all octaves equally.
                v += static_cast<float>(int(sample.value) - 128) * weight;
                weight *= s->persistence;
            }
            row[dx] = v;
            low = std::min(low, v);
            high = std::max(high, v);
        }
        CallbackPercent(info->callback, static_cast<double>(dy) / static_cast<double>(h) * 100.0);
    }
    // A flat area would divide by zero; with range 1, every pixel takes entry 0.
    const float range = high - low == 0.0f ? 1.0f : high - low;

    // The ramp colours, pixels outside the image skipped.
    const int64_t dxa = std::max<int64_t>(0, -x0), dxb = std::min<int64_t>(w, image->Width() - x0);
    // The columns are clipped to the image, but the sums above cover the whole rectangle, so
    // pixels outside still set the range. Example: x0 = −10, w = 100 and width 50 give dx 10 … 59,
    // which are image columns 0 … 49.
    const int64_t dya = std::max<int64_t>(0, -y0), dyb = std::min<int64_t>(h, image->Height() - y0);
    if (dxb <= dxa) return true;
    std::vector<uint8_t> weights(static_cast<size_t>(dxb - dxa));
    for (int64_t dy = dya; dy < dyb; ++dy) {
        const int64_t y = y0 + dy;
        const float* row = field.values.get() + dy * w;
        if (info->mask) {
            FilterMaskRow(info, static_cast<int>(x0 + dxa), static_cast<int>(y), static_cast<int>(dxb - dxa),
                          weights.data());
        }
        for (int64_t dx = dxa; dx < dxb; ++dx) {
            const int64_t x = x0 + dx;
            // The lowest value takes entry 0 and the highest entry 255 exactly.
            const int index = std::clamp(TruncSat((row[dx] - low) / range * 255.5), 0, 255);
            const P c = ramp[index];
            // The blend receives the old pixel, the ramp colour and the mask weight.
            PointSet(image, x, y, info->mask ? compose(PointGet(image, x, y), c, weights[dx - dxa]) : c);
        }
    }
    return true;
}

}  // namespace

bool ValueNoise32(const CFilterInfo* info, Tile32* image, TBpp32 first, TBpp32 second,
                  const CValueNoiseInfo* settings) {
    // Alpha is 255 in every entry; under a mask, PixelSetDA lays the colour on with the weight as
    // opacity.
    TBpp32 ramp[256];
    for (int j = 0; j < 256; ++j) {
        ramp[j] = Bpp32(255, RampChannel(R32(first), R32(second), j), RampChannel(G32(first), G32(second), j),
                        RampChannel(B32(first), B32(second), j));
    }
    return ValueNoise(info, image, settings, ramp, [](TBpp32 old, TBpp32 c, int o) {
        PixelSetDA(&old, &c, static_cast<uint8_t>(o));
        return old;
    });
}

bool ValueNoise8(const CFilterInfo* info, Tile8* image, TBpp8 first, TBpp8 second, const CValueNoiseInfo* settings) {
    TBpp8 ramp[256];
    for (int j = 0; j < 256; ++j) ramp[j] = TBpp8(RampChannel(first.value, second.value, j));
    return ValueNoise(info, image, settings, ramp, [](TBpp8 old, TBpp8 c, int o) { return FilterBlend(c, old, o); });
}

}  // namespace neet
