// The neighbourhood filters of a painted 4000 × 4000 32-bit layer, on
// threads and serially (multithreading off): motion blur of length 128,
// radial blur of strength 256 with the centre inside the layer and far
// outside it, the unsharp mask at radius 100 and 300 % (its blur and its
// sharpening apart), and the lens blur at radius 30, power 2 and 4, run to
// the end in 100 ms slices. Each run starts from a fresh copy of the layer;
// items are pixels of the layer, so the rate is in pixels per second. Last,
// how many rows one 100 ms slice of the threaded lens blur finishes on a
// 1920 × 1080 preview.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/painted_layer.h"
#include "engine/base/thread.h"
#include "engine/image/filter_job.h"
#include "engine/image/gauss_blur.h"
#include "engine/image/image_tile.h"
#include "engine/image/tile_jobs.h"
#include "engine/processing/blur_filters.h"
#include "engine/processing/lens_blur.h"

namespace {

using neet::Tile32;

constexpr int kSize = 4000;

const char* Mode(bool threads) { return threads ? "threads" : "serial"; }

// Runs filter(job, layer) on a fresh copy of the painted layer per
// iteration; range(0): 0 threads, 1 serial.
template <class Filter>
void RunOnLayer(benchmark::State& state, const std::string& label, Filter filter) {
    const bool threads = state.range(0) == 0;
    neet::CFilterInfo info;
    info.rect.Set(0, 0, kSize, kSize);
    Tile32 layer;
    for (auto _ : state) {
        state.PauseTiming();
        neet::NSetMultiThread(threads);
        neet::CopyTiles(layer, kvbench::Painted4000());
        state.ResumeTiming();
        filter(info, layer);
    }
    neet::NSetMultiThread(true);
    state.SetItemsProcessed(state.iterations() * int64_t{kSize} * kSize);
    state.SetLabel(label + ", " + Mode(threads));
}

void BM_MotionBlur(benchmark::State& state) {
    RunOnLayer(state, "length 128", [](const neet::CFilterInfo& info, Tile32& layer) {
        neet::MotionBlur(&info, layer, 128.0, 0.5);
    });
}

// range(1): 0 the centre in the middle of the layer, 1 far to its left.
void BM_RadialBlur(benchmark::State& state) {
    const bool far = state.range(1) == 1;
    RunOnLayer(state, far ? "strength 256, centre far outside" : "strength 256, centre inside",
               [far](const neet::CFilterInfo& info, Tile32& layer) {
                   neet::RadialBlur(&info, layer, 256.0, far ? -20000 : 2000, 2000, 0);
               });
}

// range(1): 0 the blur of the copy, 1 the sharpening against a blurred copy.
void BM_UnsharpMask(benchmark::State& state) {
    const bool apply = state.range(1) == 1;
    static Tile32* blurred = [] {
        auto* t = new Tile32;
        neet::CopyTiles(*t, kvbench::Painted4000());
        neet::CFilterInfo info;
        info.rect.Set(0, 0, kSize, kSize);
        neet::GaussBlurBox(&info, *t, 100.0);
        return t;
    }();
    RunOnLayer(state, apply ? "radius 100 at 300 %, sharpening" : "radius 100 at 300 %, blur",
               [apply](const neet::CFilterInfo& info, Tile32& layer) {
                   if (apply) {
                       neet::FilterUnsharpMaskApply(&info, layer, *blurred, 300);
                   } else {
                       neet::GaussBlurBox(&info, layer, 100.0);
                   }
               });
}

// range(1): the power.
void BM_LensBlur(benchmark::State& state) {
    const double power = static_cast<double>(state.range(1));
    const bool threads = state.range(0) == 0;
    RunOnLayer(state, "radius 30, power " + std::to_string(state.range(1)),
               [power, threads](const neet::CFilterInfo& info, Tile32& layer) {
                   neet::CLensBlur lens;
                   lens.Init(&info, layer, 30, power);
                   while (!lens.Finished()) {
                       if (threads) {
                           lens.ProcessMT(100);
                       } else {
                           lens.Process(100);
                       }
                   }
               });
}

// One 100 ms slice of the threaded lens blur at radius 30, power 2, on a
// 1920 × 1080 preview; the rows it finished are the counter "rows".
void BM_LensBlurPreviewSlice(benchmark::State& state) {
    static Tile32* preview = [] {
        auto* t = new Tile32;
        kvbench::PaintLayer(*t, 1920, 1080, &kvbench::RandomColour);
        return t;
    }();
    neet::CFilterInfo info;
    info.rect.Set(0, 0, 1920, 1080);
    int64_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        neet::CLensBlur lens;
        lens.Init(&info, *preview, 30, 2.0);
        state.ResumeTiming();
        lens.ProcessMT(100);
        rows += lens.Row();
    }
    state.counters["rows"] = benchmark::Counter(static_cast<double>(rows) / state.iterations());
}

}  // namespace

BENCHMARK(BM_MotionBlur)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RadialBlur)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnsharpMask)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LensBlur)->ArgsProduct({{0, 1}, {2, 4}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LensBlurPreviewSlice)->Unit(benchmark::kMillisecond)->UseRealTime();
