// The soft and mixing brushes on a painted 6000 × 8500 32-bit layer, fed to
// UpdateAll sample by sample as the input handler does:
//   - finger and mix of size 200 with samples 17 px apart (a pen at 1000 px/s
//     read 60 times a second): milliseconds per UpdateAll, the first one and
//     the mean and worst of the rest; to keep up with the pen an update has
//     one frame, 16 ms;
//   - the soft airbrush of size 300 and 1000: dabs/s;
//   - the blur of size 500, samples 17 px apart: the write-back of the 1st,
//     10th and 50th update (the first blurs its whole rectangle, later ones
//     only what the last update did not cover);
//   - the watercolour of size 300: dabs/s.
// The renderers are timed on their own (a wrapping renderer), so an update's
// write-back is its time less its dabs'. range(0) = size, range(1) = 0 runs
// everything on one thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "bench/painted_layer.h"
#include "engine/base/bench_timer.h"
#include "engine/base/thread.h"
#include "engine/brush/manga_brush.h"
#include "engine/document/density.h"
#include "engine/image/image_tile.h"

namespace {

using namespace neet;
using Clock = std::chrono::steady_clock;

constexpr int kW = kvbench::CellLayer::kW, kH = kvbench::CellLayer::kH;

double MsSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

double g_dabMs = 0;
int64_t g_dabs = 0;

template <void (CMangaBrush::*Draw)(CMangaBrushParam&, bool&)>
void Timed(CMangaBrush& brush, CMangaBrushParam& param, int, double, bool& placed) {
    const auto t0 = Clock::now();
    (brush.*Draw)(param, placed);
    g_dabMs += MsSince(t0);
    if (placed) ++g_dabs;
}

// One update that changed something: its time and its dabs' time.
struct Step {
    double ms, dabMs;
};

// A straight stroke from (800, 800) down and to the right, `count` samples
// `spacing` pixels apart, the brush of the type and size on the layer.
std::vector<Step> Stroke(benchmark::State& state, TBrushType type, CMangaBrush::TRenderer renderer, double spacing,
                         int count) {
    const double size = static_cast<double>(state.range(0));
    const bool was = NMultiThread();
    NSetMultiThread(state.range(1) != 0);
    kvbench::CellLayer& layer = kvbench::Cells();
    CMangaDensity density;
    density.ResizeDensity(kW, kH);
    density.ResizeGauss(kW, kH);
    CBrushInfo brushInfo;
    brushInfo.SetType(type);
    brushInfo.pressWidth = false;
    brushInfo.SetSize(size, true);
    CBrushStroke stroke;
    stroke.SetInfo(&brushInfo);
    stroke.average3 = false;
    CMangaBrushUpdateInfo info;
    info.size = size;
    info.color = TBpp32(0xFF204080u);
    CMangaBrush brush;
    brush.SetType(type);
    brush.SetRenderer(type, renderer);
    brush.Set32(&layer.image, &layer.copy, &density, nullptr);

    const double dx = spacing * 0.8, dy = spacing * 0.6;
    std::vector<Step> steps;
    MangaBench()->ClearMB();
    for (auto _ : state) {
        state.PauseTiming();
        layer.image.Copy(layer.copy);
        density.ClearDensity();
        density.ClearGauss();
        stroke.Clear();
        steps.clear();
        g_dabMs = 0;
        g_dabs = 0;
        state.ResumeTiming();
        for (int i = 0; i < count; ++i) {
            CStrokePoint p(800 + i * dx, 800 + i * dy, 1.0, 0.0, 0);
            const int before = stroke.Count();
            stroke.Add(p);
            const double dabsBefore = g_dabMs;
            NRECT out;
            const auto t0 = Clock::now();
            brush.UpdateAll(&stroke, &info, before, false, &out);
            const double ms = MsSince(t0);
            if (!out.IsNull()) steps.push_back({ms, g_dabMs - dabsBefore});
        }
    }
    NSetMultiThread(was);
    return steps;
}

double Total(const std::vector<Step>& steps) {
    double t = 0;
    for (const Step& s : steps) t += s.ms;
    return t;
}

// Finger and mix: time per update.
void PerUpdate(benchmark::State& state, TBrushType type, CMangaBrush::TRenderer renderer) {
    const std::vector<Step> steps = Stroke(state, type, renderer, 17.0, 60);
    double worst = 0, dabs = 0;
    for (size_t i = 1; i < steps.size(); ++i) worst = std::max(worst, steps[i].ms);
    for (const Step& s : steps) dabs += s.dabMs;
    const double n = static_cast<double>(steps.size());
    state.counters["update_ms"] = Total(steps) / n;
    state.counters["first_ms"] = steps.empty() ? 0.0 : steps[0].ms;
    state.counters["worst_later_ms"] = worst;
    state.counters["dabs_ms"] = dabs / n;
    state.counters["writeback_ms"] = (Total(steps) - dabs) / n;
    state.counters["dabs/update"] = static_cast<double>(g_dabs) / n;
    state.counters["average_ms(slot 22)"] = MangaBench()->Ms(22) / n;
}

void BM_Finger(benchmark::State& state) {
    PerUpdate(state, BRUSH_FINGER, Timed<&CMangaBrush::DrawFinger>);
}
void BM_Mix(benchmark::State& state) { PerUpdate(state, BRUSH_MIX, Timed<&CMangaBrush::DrawMix>); }

// Airbrush and watercolour: dabs per second of update time, samples about a
// dab apart along 6000 pixels.
void DabRate(benchmark::State& state, TBrushType type, CMangaBrush::TRenderer renderer, double extend) {
    const double r = static_cast<double>(state.range(0)) / 2 * extend;
    const double spacing = 0.15 * r;
    const std::vector<Step> steps = Stroke(state, type, renderer, spacing, static_cast<int>(6000 / spacing));
    double dabs = 0;
    for (const Step& s : steps) dabs += s.dabMs;
    const double n = static_cast<double>(g_dabs);
    state.counters["dabs/s"] = n / (Total(steps) / 1000);
    state.counters["dab_ms"] = dabs / n;
    state.counters["writeback_ms"] = (Total(steps) - dabs) / n;
}

void BM_Airbrush(benchmark::State& state) { DabRate(state, BRUSH_AIR, Timed<&CMangaBrush::DrawAir>, 1.4); }
void BM_WaterColour(benchmark::State& state) { DabRate(state, BRUSH_WC, Timed<&CMangaBrush::DrawWC>, 1.0); }

// Blur: the write-back of single updates.
void BM_Blur(benchmark::State& state) {
    // A dab every 0.2 r: four samples or so apart at this size.
    const std::vector<Step> steps = Stroke(state, BRUSH_BLUR, Timed<&CMangaBrush::DrawBlur>, 17.0, 240);
    for (const int k : {1, 10, 50}) {
        if (static_cast<int>(steps.size()) < k) continue;
        const Step& s = steps[static_cast<size_t>(k - 1)];
        state.counters["writeback" + std::to_string(k) + "_ms"] = s.ms - s.dabMs;
    }
    state.counters["update_ms"] = Total(steps) / static_cast<double>(steps.size());
}

BENCHMARK(BM_Finger)->ArgsProduct({{200}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Mix)->ArgsProduct({{200}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Airbrush)->ArgsProduct({{300, 1000}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Blur)->ArgsProduct({{500}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_WaterColour)->ArgsProduct({{300}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
