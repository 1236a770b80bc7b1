// The view's tile-cached mode beside its software mode: the 20-layer
// 6000 × 8500 page of bench/support in a 2560 × 1440 window. Full redraws
// with the cache cold (emptied before each) and warm, a pan of 64 window
// pixels a frame, and the part a radius-300 dab touches at zooms 1 and 0.33, each in
// mode 2 (tile cache) and mode 0 (software) in the same run; the counters
// give the tile pipeline's stages (benchmark slots 40 … 42, ms per frame),
// its hit rate, and the cache's memory at 1920 × 1080 and 2560 × 1440. Then
// one step of a filter dialog's slider: a preview pass of a radius-30
// Gaussian on a 10,000 × 10,000 layer at zooms 0.25 and 1.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>

#include "bench/support/a4_page.h"
#include "engine/base/bench_timer.h"
#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/image/filter_job.h"
#include "engine/image/gauss_blur.h"
#include "engine/view/tile_cache.h"
#include "engine/view/view.h"
#include "engine/view/view_filter.h"

namespace {

using namespace neet;

constexpr int kPageW = 6000, kPageH = 8500;
constexpr int kWindowW = 2560, kWindowH = 1440;

CMangaEngine& Page() {
    static kvbench::CBenchPage* page = [] {
        auto* p = new kvbench::CBenchPage(kPageW, kPageH);
        CMangaEngine& doc = p->Doc();
        for (int i = 0; i < doc.layers.Count(); ++i) doc.layers.Item(i)->OnUpdate();
        return p;
    }();
    return page->Doc();
}

// View mode 2 (tile cache on, the rest off) or mode 0 (margin and scroll
// cache on, tile cache off).
void SetMode(CMangaEngine& doc, bool tiled) {
    doc.system->viewFlag1 = doc.system->viewFlag2 = doc.system->viewFlag4 = !tiled;
    doc.system->viewFlag3 = tiled;
}

struct ViewAt {
    CMangaView view{&Page()};
    bool tiled;
    ViewAt(bool tiledMode, double zoom, int w = kWindowW, int h = kWindowH) : tiled(tiledMode) {
        SetMode(Page(), tiled);
        view.ResizeView(w, h);
        view.info->zoom = zoom;
        view.SetViewCenter(kPageW * 0.45, kPageH * 0.55);
    }
    void Update() {
        view.UpdateView(0);
        view.Dirty().Clear();
    }
};

void SetStageCounters(benchmark::State& state, bool tiled) {
    const int first = tiled ? 40 : 10, last = tiled ? 42 : 16;
    for (int slot = first; slot <= last; ++slot)
        state.counters["s" + std::to_string(slot) + "_ms"] = benchmark::Counter(MangaBench()->Ms(slot),
                                                                                benchmark::Counter::kAvgIterations);
}

void Finish(benchmark::State& state, const ViewAt& v) {
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    if (v.tiled) state.counters["hit_pct"] = v.view.tileCache->hitRate;
    SetStageCounters(state, v.tiled);
}

// Full redraws: args mode (0 or 2), warm, zoom × 1000.
void BM_TiledRedraw(benchmark::State& state) {
    const bool tiled = state.range(0) == 2, warm = state.range(1) != 0;
    ViewAt v(tiled, state.range(2) / 1000.0);
    v.Update();
    MangaBench()->ClearUV();
    for (auto _ : state) {
        if (!warm) v.view.AddDirty();
        v.Update();
    }
    Finish(state, v);
}
BENCHMARK(BM_TiledRedraw)->ArgsProduct({{2, 0}, {0, 1}, {1000, 330}})->Unit(benchmark::kMillisecond)->UseRealTime();

// A pan by 64 window pixels per frame, 40 frames one way and 40 back,
// redrawn whole: arg mode. The hit rate is the last frame's.
void BM_TiledPan(benchmark::State& state) {
    const bool tiled = state.range(0) == 2;
    ViewAt v(tiled, 1.0);
    v.Update();
    MangaBench()->ClearUV();
    double step = 64;
    int frame = 0;
    for (auto _ : state) {
        v.view.info->AddView(step, 0);
        if (++frame % 40 == 0) step = -step;
        v.Update();
    }
    Finish(state, v);
}
BENCHMARK(BM_TiledPan)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The part a radius-300 dab touches at the window's centre, as a stroke
// redraws it: args mode, zoom × 10000.
void BM_TiledStrokePart(benchmark::State& state) {
    const bool tiled = state.range(0) == 2;
    ViewAt v(tiled, state.range(1) / 10000.0);
    v.Update();
    double px = 0, py = 0;
    v.view.GetViewCenter(&px, &py);
    const NRECT dab(static_cast<int>(px) - 300, static_cast<int>(py) - 300, 600, 600);
    MangaBench()->ClearUV();
    for (auto _ : state) {
        if (tiled) v.view.tileCache->DirtCache(dab, v.view.info->MipInfo().scale);
        v.view.AddDirtyAfterStroke(dab.x, dab.y, dab.w, dab.h);
        v.view.UpdateViewPart(0, dab);
        v.view.Dirty().Clear();
    }
    state.counters["dabs_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
    SetStageCounters(state, tiled);
}
BENCHMARK(BM_TiledStrokePart)->ArgsProduct({{2, 0}, {10000, 3300}})->Unit(benchmark::kMicrosecond)->UseRealTime();

// The cache after one full redraw at zoom 1 and at zoom 0.33: args w, h.
void BM_TiledMemory(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    ViewAt v(true, 1.0, w, h);
    for (auto _ : state) v.Update();
    state.counters["MB_zoom1"] = v.view.tileCache->MB();
    v.view.info->zoom = 0.33;
    v.Update();
    state.counters["MB_both"] = v.view.tileCache->MB();
    state.counters["MaxMB"] = v.view.tileCache->MaxMB();
    state.counters["slots"] = v.view.tileCache->SlotCount();
}
BENCHMARK(BM_TiledMemory)->Args({1920, 1080})->Args({2560, 1440})->Iterations(1)->Unit(benchmark::kMillisecond);

// A 10,000 × 10,000 32-bit layer of smooth colour, levels built.
struct BigLayer {
    CMangaSystem system;
    CMangaEngine doc{nullptr, &system};
    CMangaLayer* layer;
    BigLayer() {
        constexpr int kSide = 10000;
        doc.Initialize(kSide, kSide);
        layer = doc.layers.add(nullptr);
        layer->document = &doc;
        layer->kind = LayerType32Bpp;
        layer->id = 1;
        layer->Initialize(kSide, kSide);
        Tile32& image = layer->image32;
        for (int row = 0; row < image.Rows(); ++row)
            for (int col = 0; col < image.Cols(); ++col) {
                CImage32* tile = image.TileAlloc(col, row);
                for (int y = 0; y < kTileEdge; ++y)
                    for (int x = 0; x < kTileEdge; ++x) {
                        const int gx = col * kTileEdge + x, gy = row * kTileEdge + y;
                        const uint32_t r = static_cast<uint32_t>(128 + 127 * std::sin(gx * 0.01));
                        const uint32_t g = static_cast<uint32_t>(128 + 127 * std::sin(gy * 0.013));
                        const uint32_t b = static_cast<uint32_t>((gx ^ gy) & 0xFF);
                        tile->PixelSetNC(x, y, TBpp32(0xFF000000u | r << 16 | g << 8 | b));
                    }
            }
        layer->OnUpdate();
    }
};

BigLayer& Big() {
    static BigLayer* big = new BigLayer();
    return *big;
}

// One slider step of the blur dialog: arg zoom × 1000.
void BM_FilterPreviewPass(benchmark::State& state) {
    BigLayer& b = Big();
    CMangaView view(&b.doc);
    view.ResizeView(kWindowW, kWindowH);
    view.info->zoom = state.range(0) / 1000.0;
    view.SetViewCenter();
    CMangaViewFilter& f = *view.filter;
    double copyMs = 0, blurMs = 0, redrawMs = 0;
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    for (auto _ : state) {
        const auto t0 = Clock::now();
        f.WorkUpdate(32);
        const auto t1 = Clock::now();
        CFilterInfo info;
        SetFilterInfoPreview(&view, &info);
        GaussBlurBox(&info, f.work32, 30 * f.previewScale);
        const auto t2 = Clock::now();
        view.UpdateViewDirty(0);
        view.Dirty().Clear();
        const auto t3 = Clock::now();
        copyMs += ms(t0, t1);
        blurMs += ms(t1, t2);
        redrawMs += ms(t2, t3);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["copy_ms"] = copyMs / n;
    state.counters["blur_ms"] = blurMs / n;
    state.counters["redraw_ms"] = redrawMs / n;
    f.WorkClear();
}
BENCHMARK(BM_FilterPreviewPass)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
