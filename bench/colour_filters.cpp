// The colour filters over a painted 4000 × 4000 32-bit layer: the standard
// hue shift (FilterHLS2), integer HSV, the tone curve (a table filter, on the
// calling thread), the colour balance and the gradient map, threaded and
// serial (multithreading off); the levels of a 7000 × 10000 8-bit layer; and
// beside them a plain three-table look-up over a linear 4000 × 4000 image,
// the floor of what a table filter costs. Each filter runs on a fresh copy of
// the layer; items are pixels of the layer, so the rate is in pixels per
// second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/painted_layer.h"
#include "engine/base/thread.h"
#include "engine/image/filter_job.h"
#include "engine/image/gradient_map.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/tone_table.h"
#include "engine/processing/color_balance.h"
#include "engine/processing/hue_saturation.h"

namespace {

using neet::TBpp32;

constexpr int kSize = 4000;

const neet::Tile32& Layer32() { return kvbench::Painted4000(); }
const neet::Tile8& Layer8() {
    static neet::Tile8* layer = [] {
        auto* t = new neet::Tile8;
        kvbench::PaintLayer(*t, 7000, 10000, &kvbench::RandomDensity);
        return t;
    }();
    return *layer;
}

// An S-shaped tone curve.
std::vector<double> Curve() {
    std::vector<double> c(neet::kToneTableSize);
    for (int i = 0; i < neet::kToneTableSize; ++i) c[i] = i + 40.0 * std::sin(i / 255.0 * 6.283185307179586);
    return c;
}

enum Filter { kHLS2, kHSV, kCurve, kBalance, kGradmap };
const char* const kFilterName[] = {"FilterHLS2 hue 40", "FilterHSV", "FilterCurve", "FilterBalance", "FilterGradmap"};

// range(0): the filter; range(1): the multithreading switch (1 on, 0 off).
void BM_ColourFilter(benchmark::State& state) {
    const auto filter = static_cast<Filter>(state.range(0));
    neet::NSetMultiThread(state.range(1) != 0);
    neet::CFilterInfo info;
    info.rect.Set(0, 0, kSize, kSize);
    const std::vector<double> curve = Curve();
    neet::TColorBalance balance;
    balance.red = 120;
    balance.cyan = 0;
    balance.blue = 60;
    neet::CGradMapMaker32 maker;
    maker.AddAnchor(neet::Bpp32(255, 20, 0, 80), 1.0, 1, 0.0);
    maker.AddAnchor(neet::Bpp32(255, 250, 200, 40), 1.0, 1, 1.0);
    neet::Tile32 layer;
    for (auto _ : state) {
        state.PauseTiming();
        layer.Copy(Layer32());
        state.ResumeTiming();
        switch (filter) {
        case kHLS2: neet::FilterHLS2(&info, &layer, 40, 1.1, 0.9); break;
        case kHSV: neet::FilterHSV(&info, &layer, 40, 1.2, 0.9); break;
        case kCurve: neet::FilterCurve(&info, &layer, curve.data(), curve.data(), curve.data()); break;
        case kBalance: neet::FilterBalance(&info, &layer, balance); break;
        case kGradmap: neet::FilterGradmap(&info, &layer, &maker, TBpp32(0), TBpp32(0)); break;
        }
    }
    neet::NSetMultiThread(true);
    state.SetItemsProcessed(state.iterations() * int64_t{kSize} * kSize);
    // The tone curve runs on the calling thread either way.
    state.SetLabel(std::string(kFilterName[filter]) + (state.range(1) ? ", multithreading on" : ", multithreading off"));
}
BENCHMARK(BM_ColourFilter)->ArgsProduct({{kHLS2, kHSV, kCurve, kBalance, kGradmap}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_Levels8(benchmark::State& state) {
    neet::Tile8 layer;
    neet::CFilterInfo info;
    info.rect.Set(0, 0, 7000, 10000);
    neet::TLevelTableInfo level;
    level.inLow = 30;
    level.inHigh = 220;
    level.gamma = 1.3;
    for (auto _ : state) {
        state.PauseTiming();
        layer.Copy(Layer8());
        state.ResumeTiming();
        neet::FilterLevel(&info, &layer, &level, &level, &level);
    }
    state.SetItemsProcessed(state.iterations() * int64_t{7000} * 10000);
    state.SetLabel("FilterLevel, 8-bit 7000 x 10000");
}
BENCHMARK(BM_Levels8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: a three-table look-up over every pixel of a linear image.
void BM_PlainTableLookup(benchmark::State& state) {
    neet::CImage32 img(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) img.PixelSet(x, y, Layer32().PixelGet(x, y));
    uint8_t r[256], g[256], b[256];
    for (int i = 0; i < 256; ++i) {
        r[i] = static_cast<uint8_t>(255 - i);
        g[i] = static_cast<uint8_t>(i / 2);
        b[i] = static_cast<uint8_t>(i * 3 / 4);
    }
    for (auto _ : state) {
        for (int y = 0; y < kSize; ++y) {
            TBpp32* p = img.PixelAddress(0, y);
            for (int x = 0; x < kSize; ++x) p[x] = neet::Bpp32(p[x].a, r[p[x].r], g[p[x].g], b[p[x].b]);
        }
        benchmark::DoNotOptimize(img.PixelAddress(0, 0));
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kSize} * kSize);
    state.SetLabel("three tables, linear 4000 x 4000");
}
BENCHMARK(BM_PlainTableLookup)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
