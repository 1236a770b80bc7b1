// The tip brushes on a painted 6000 × 8500 32-bit layer, fed to UpdateAll
// sample by sample as the input handler does:
//   - the scatter brush of size 100 at strength 100 (121 particles per
//     diameter travelled), particles 30 % of the size from a 100-pixel tip,
//     along 2,000 pixels: the stroke's time and particles/s;
//   - the bitmap brush of size 300 with a 256 × 256 tip turning along a
//     curved stroke: dabs/s;
//   - the roller of size 200 with four 128 × 128 tips: dabs/s (its write-back
//     composites the rolled strip each update).
// The renderers are timed on their own (a wrapping renderer), so an update's
// write-back is its time less its dabs'. range(0) = 0 runs everything on one
// thread.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <utility>
#include <vector>

#include "bench/painted_layer.h"
#include "engine/base/thread.h"
#include "engine/brush/manga_brush.h"
#include "engine/brush/stroke_material.h"
#include "engine/document/density.h"
#include "engine/image/image_tile.h"

namespace {

using namespace neet;
using Clock = std::chrono::steady_clock;

constexpr int kW = kvbench::CellLayer::kW, kH = kvbench::CellLayer::kH;

double MsSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// A tip of a soft dark blot with a lighter ring and a transparent corner, so
// that it shows its turn and has coverage and colour alike.
CImage32 Tip(int size, uint32_t colour) {
    CImage32 tip(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double dx = x - size / 2.0, dy = y - size / 3.0, d = std::hypot(dx, dy) / size;
            const uint32_t a = d < 0.5 ? static_cast<uint32_t>(255 * (1 - 2 * d)) : 0;
            tip.PixelSet(x, y, TBpp32(a << 24 | (colour & 0xFFFFFFu)));
        }
    return tip;
}

double g_dabMs = 0;
int64_t g_dabs = 0;
double g_particles = 0;

template <void (CMangaBrush::*Draw)(CMangaBrushParam&, int, double, bool&)>
void Timed(CMangaBrush& brush, CMangaBrushParam& param, int u, double t, bool& placed) {
    const auto t0 = Clock::now();
    (brush.*Draw)(param, u, t, placed);
    g_dabMs += MsSince(t0);
    if (placed) ++g_dabs;
}

void TimedRoller(CMangaBrush& brush, CMangaBrushParam& param, int, double, bool& placed) {
    const auto t0 = Clock::now();
    brush.DrawRoller(param, placed);
    g_dabMs += MsSince(t0);
    if (placed) ++g_dabs;
}

// The scatter's particles of one dab: what the carry gained less what it kept.
void CountedScatter(CMangaBrush& brush, CMangaBrushParam& param, int u, double t, bool& placed) {
    CBrushInfo& info = *param.stroke->info;
    const double before = info.scatterCarry;
    const double gained = param.distance / (2 * param.radius) * CMangaBrush::ScatterStrong(info.prop, 0);
    Timed<&CMangaBrush::DrawScatter>(brush, param, u, t, placed);
    g_particles += std::round(before + gained - info.scatterCarry);
}

struct Result {
    double ms = 0, dabMs = 0;
};

// A stroke of `count` samples from `at(i)`, the brush of the type and size on
// the layer with the tips.
template <class At>
Result Stroke(benchmark::State& state, TBrushType type, CMangaBrush::TRenderer renderer, double size,
              CStrokeMaterialMulti* tips, void (*setup)(CBrushInfo&), int count, At at) {
    const bool was = NMultiThread();
    NSetMultiThread(state.range(0) != 0);
    kvbench::CellLayer& layer = kvbench::Cells();
    CMangaDensity density;
    density.ResizeDensity(kW, kH);
    CBrushInfo brushInfo;
    brushInfo.SetType(type);
    brushInfo.pressWidth = false;
    brushInfo.pressTrans = false;
    brushInfo.SetSize(size, true);
    brushInfo.materials = tips;
    setup(brushInfo);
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

    Result r;
    for (auto _ : state) {
        state.PauseTiming();
        layer.image.Copy(layer.copy);
        density.ClearDensity();
        stroke.Clear();
        brushInfo.scatterCarry = 0;
        g_dabMs = 0;
        g_dabs = 0;
        g_particles = 0;
        r = {};
        state.ResumeTiming();
        for (int i = 0; i < count; ++i) {
            const auto [x, y] = at(i);
            CStrokePoint p(x, y, 1.0, 0.0, 0);
            const int before = stroke.Count();
            stroke.Add(p);
            NRECT out;
            const auto t0 = Clock::now();
            brush.UpdateAll(&stroke, &info, before, false, &out);
            r.ms += MsSince(t0);
        }
        r.dabMs = g_dabMs;
    }
    NSetMultiThread(was);
    return r;
}

void BM_Scatter(benchmark::State& state) {
    CStrokeMaterialMulti tips;
    tips.Set(Tip(100, 0xFF000000u), 0);
    // 2,000 pixels to the right in samples 10 pixels apart.
    const Result r = Stroke(
        state, BRUSH_SCATTER, CountedScatter, 100, &tips, [](CBrushInfo& b) { b.prop.value[0] = 100; }, 201,
        [](int i) { return std::pair(1000.0 + 10 * i, 1000.0); });
    state.counters["stroke_ms"] = r.ms;
    state.counters["particles"] = g_particles;
    state.counters["particles/s"] = g_particles / (r.ms / 1000);
    state.counters["writeback_ms"] = r.ms - r.dabMs;
}

void BM_Bitmap(benchmark::State& state) {
    CStrokeMaterialMulti tips;
    tips.Set(Tip(256, 0xFF000000u), 0);
    // A wave 4,000 pixels long, so that the tip keeps turning.
    const Result r = Stroke(
        state, BRUSH_BITMAP, Timed<&CMangaBrush::DrawBitmap>, 300, &tips, [](CBrushInfo& b) { b.prop.value[1] = 1; },
        400, [](int i) { return std::pair(1000.0 + 10 * i, 3000.0 + 600 * std::sin(i / 40.0)); });
    state.counters["dabs"] = static_cast<double>(g_dabs);
    state.counters["dabs/s"] = g_dabs / (r.ms / 1000);
    state.counters["dab_ms"] = r.dabMs / static_cast<double>(g_dabs);
}

void BM_Roller(benchmark::State& state) {
    CStrokeMaterialMulti tips;
    const uint32_t colours[] = {0xFF000000u, 0xFF204080u, 0xFF802040u, 0xFF408020u};
    for (int i = 0; i < 4; ++i) tips.Set(Tip(128, colours[i]), i);
    const Result r = Stroke(
        state, BRUSH_ROLLER, TimedRoller, 200, &tips, [](CBrushInfo&) {}, 400,
        [](int i) { return std::pair(1000.0 + 10 * i, 3000.0 + 300 * std::sin(i / 60.0)); });
    state.counters["dabs"] = static_cast<double>(g_dabs);
    state.counters["dabs/s"] = g_dabs / (r.ms / 1000);
    state.counters["dab_ms"] = r.dabMs / static_cast<double>(g_dabs);
    state.counters["writeback_ms"] = (r.ms - r.dabMs) / static_cast<double>(g_dabs);
}

BENCHMARK(BM_Scatter)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Bitmap)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Roller)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
