// The Gaussian blur filter (GaussBlurBox) of a painted 4000 × 4000 32-bit
// layer at radius 5 (the exact Gaussian), 30 and 200 (three box passes each
// way), on threads and serially (multithreading off), beside a plain
// separable reference on a linear image: the same integer maths without
// tiles, skipped lines or threads. Items are pixels of the layer, so the
// rate is in pixels per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/painted_layer.h"
#include "engine/base/thread.h"
#include "engine/image/filter_job.h"
#include "engine/image/gauss_blur.h"
#include "engine/image/image_tile.h"

namespace {

using neet::TBpp32;
using neet::Tile32;

constexpr int kSize = 4000;

const Tile32& Painted() { return kvbench::Painted4000(); }

// --- the reference: one linear image, the passes in plain loops ---

TBpp32 Average(int64_t a, int64_t r, int64_t g, int64_t b, int64_t weight) {
    if (a == 0) return TBpp32(0);
    return neet::Bpp32(static_cast<uint8_t>(a / weight), static_cast<uint8_t>(r / a), static_cast<uint8_t>(g / a),
                       static_cast<uint8_t>(b / a));
}

// One pass along rows (step 1) or columns (step kSize) with per-tap weights.
void Pass(const std::vector<uint32_t>& src, std::vector<uint32_t>& dst, bool rows, const std::vector<int>& w) {
    const int K = static_cast<int>(w.size()) - 1;
    for (int line = 0; line < kSize; ++line) {
        for (int p = 0; p < kSize; ++p) {
            int64_t W = 0, a = 0, r = 0, g = 0, b = 0;
            for (int t = std::max(-K, -p); t <= K && p + t < kSize; ++t) {
                const TBpp32 s(src[rows ? size_t(line) * kSize + p + t : size_t(p + t) * kSize + line]);
                const int64_t wt = w[std::abs(t)];
                W += wt;
                a += wt * s.a;
                r += wt * s.a * s.r;
                g += wt * s.a * s.g;
                b += wt * s.a * s.b;
            }
            dst[rows ? size_t(line) * kSize + p : size_t(p) * kSize + line] = Average(a, r, g, b, W).value;
        }
    }
}

// A box pass with running sums.
void BoxPass(const std::vector<uint32_t>& src, std::vector<uint32_t>& dst, bool rows, int radius) {
    const auto at = [rows](int line, int p) { return rows ? size_t(line) * kSize + p : size_t(p) * kSize + line; };
    for (int line = 0; line < kSize; ++line) {
        int64_t a = 0, r = 0, g = 0, b = 0;
        const auto add = [&](int p, int sign) {
            const TBpp32 s(src[at(line, p)]);
            a += sign * s.a;
            r += sign * s.a * s.r;
            g += sign * s.a * s.g;
            b += sign * s.a * s.b;
        };
        int lo = 0, hi = std::min(kSize - 1, radius);
        for (int p = 0; p <= hi; ++p) add(p, 1);
        for (int p = 0; p < kSize; ++p) {
            dst[at(line, p)] = Average(a, r, g, b, hi - lo + 1).value;
            if (p + radius + 1 < kSize) add(++hi, 1);
            if (p - radius >= 0) add(lo++, -1);
        }
    }
}

void ReferenceBlur(std::vector<uint32_t>& img, double radius) {
    std::vector<uint32_t> tmp(img.size());
    if (radius < 9) {
        std::vector<int> w;
        for (int i = 0; i <= static_cast<int>(3 * radius); ++i)
            w.push_back(static_cast<int>(std::exp(-(double(i) * i) / (2 * radius * radius)) * 64.0));
        Pass(img, tmp, true, w);
        Pass(tmp, img, false, w);
        return;
    }
    for (int i = 0; i < 3; ++i) {
        BoxPass(img, tmp, true, static_cast<int>(radius));
        BoxPass(tmp, img, false, static_cast<int>(radius));
    }
}

// range(0): the radius; range(1): 0 threads, 1 serial, 2 the linear reference.
void BM_GaussBlurBox(benchmark::State& state) {
    const double radius = static_cast<double>(state.range(0));
    const int mode = static_cast<int>(state.range(1));
    static const char* const kModes[] = {"tiles, threads", "tiles, serial", "linear reference"};
    std::vector<uint32_t> linear, painted;
    if (mode == 2) {
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) painted.push_back(Painted().PixelGet(x, y).value);
    }
    Tile32 layer;
    neet::CFilterInfo info;
    info.rect.Set(0, 0, kSize, kSize);
    for (auto _ : state) {
        state.PauseTiming();
        neet::NSetMultiThread(mode != 1);
        if (mode == 2)
            linear = painted;
        else
            layer.Copy(Painted());
        state.ResumeTiming();
        if (mode == 2)
            ReferenceBlur(linear, radius);
        else
            neet::GaussBlurBox(&info, layer, radius);
    }
    neet::NSetMultiThread(true);
    state.SetItemsProcessed(state.iterations() * int64_t{kSize} * kSize);
    state.SetLabel("radius " + std::to_string(state.range(0)) + ", " + kModes[mode]);
}
BENCHMARK(BM_GaussBlurBox)
    ->ArgsProduct({{5, 30, 200}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
