// The generators and pixel filters that run on the calling thread: clouds
// and sand over a whole 4000 × 4000 32-bit layer, the mosaic with 2 × 2 and
// 32 × 32 cells and RGB noise over a painted 4000 × 4000 layer, and the
// concentration lines as OK draws them (oversampled 8-bit coverage of a
// 7000 × 10000 document) and as the dialog previews them at 1/4 scale, with
// polygons and in line mode (the quick preview), against the 150 ms after
// which the dialog falls back to line mode. Items are pixels of the layer.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/painted_layer.h"
#include "engine/base/numeric.h"
#include "engine/base/thread.h"
#include "engine/image/filter_job.h"
#include "engine/image/image_tile.h"
#include "engine/image/tile_jobs.h"
#include "engine/processing/mosaic_noise.h"
#include "engine/processing/speed_lines.h"
#include "engine/processing/value_noise.h"

namespace {

using neet::TBpp32;
using neet::TBpp8;

constexpr int kSize = 4000;

const neet::Tile32& Painted() { return kvbench::Painted4000(); }

neet::CFilterInfo Whole(int w, int h) {
    neet::CFilterInfo info;
    info.rect.Set(0, 0, w, h);
    return info;
}

// range(0): 0 clouds, 1 sand.
void BM_ValueNoise(benchmark::State& state) {
    neet::CValueNoiseInfo settings;
    if (state.range(0) == 1) settings.SetSand();
    settings.seed = 1234;
    neet::Tile32 layer;
    layer.Resize(kSize, kSize);
    const neet::CFilterInfo info = Whole(kSize, kSize);
    for (auto _ : state) {
        neet::ValueNoise32(&info, &layer, TBpp32(0xFFF4E8C0), TBpp32(0xFF203870), &settings);
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kSize} * kSize);
    state.SetLabel(state.range(0) == 1 ? "sand, 4000 x 4000" : "clouds, 4000 x 4000");
}
BENCHMARK(BM_ValueNoise)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// range(0): the cell edge.
void BM_Mosaic(benchmark::State& state) {
    const int cell = static_cast<int>(state.range(0));
    const neet::CFilterInfo info = Whole(kSize, kSize);
    neet::Tile32 layer;
    for (auto _ : state) {
        state.PauseTiming();
        neet::CopyTiles(layer, Painted());
        state.ResumeTiming();
        neet::Mosaic(&info, &Painted(), &layer, cell, cell, neet::kMosaicWholeCells);
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kSize} * kSize);
    state.SetLabel("painted 4000 x 4000");
}
BENCHMARK(BM_Mosaic)->Arg(2)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NoiseRGB(benchmark::State& state) {
    const neet::CFilterInfo info = Whole(kSize, kSize);
    neet::NoiseSeed(99);
    neet::Tile32 layer;
    for (auto _ : state) {
        state.PauseTiming();
        neet::CopyTiles(layer, Painted());
        state.ResumeTiming();
        neet::Noise(&info, &layer, 32, neet::kNoiseRGB);
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kSize} * kSize);
    state.SetLabel("amount 32, painted 4000 x 4000");
}
BENCHMARK(BM_NoiseRGB)->Unit(benchmark::kMillisecond)->UseRealTime();

// The dialog's default concentration lines around the middle of a
// 7000 × 10000 document. range(0): 0 the applied coverage (scale 1,
// oversampled, 8 bits); 1 the preview at 1/4 scale into a 32-bit image of the
// reduced document; 2 that preview in line mode.
void BM_ConcentrationLines(benchmark::State& state) {
    constexpr int kW = 7000, kH = 10000;
    const int mode = static_cast<int>(state.range(0));
    const double scale = mode == 0 ? 1.0 : 0.25;
    neet::Tile8 coverage;
    neet::Tile32 preview;
    for (auto _ : state) {
        state.PauseTiming();
        if (mode == 0) {
            coverage.Resize(kW, kH);
        } else {
            preview.Resize(kW / 4, kH / 4);
        }
        neet::CFilterLineRadial job;
        job.width = 33 * 0.25;
        job.density = 0.25;
        job.len = 0.5;
        job.lenRandom = 0.2;
        job.densityRandom = 0.2;
        job.oversample = mode == 0;
        job.lineMode = mode == 2;
        job.clipRect.Set(0, 0, kW, kH);  // the whole document in view
        neet::NRECT area(0, 0, kW, kH);
        neet::NSrand(42);
        state.ResumeTiming();
        if (mode == 0) {
            job.Rasterlize(coverage, &area, scale, kW / 2, kH / 2, TBpp8(255));
        } else {
            job.Rasterlize(preview, &area, scale, kW / 2, kH / 2, TBpp32(0xFF000000));
        }
    }
    const char* const label[] = {"apply: 8-bit coverage, oversampled", "preview at 1/4", "preview at 1/4, line mode"};
    state.SetLabel(label[mode]);
}
BENCHMARK(BM_ConcentrationLines)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
