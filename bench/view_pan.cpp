// Panning and the quick displays of a canvas view in a 2560 × 1440 window:
// a hand-tool pan (the moving preset) across a 20-layer 10,000 × 7,000 page
// at zooms 0.5 and 1, through the scroll cache (first pass cold, second
// pass over the same path warm, with the hit rate of each), beside the full
// redraw and the margin blit on the same path. Then a 256 × 256 thumbnail
// of a 20-layer 8000 × 6000 page, a navigator rebuild after a stroke, the
// ants of a million-edge outline unturned and turned, the brush ring of 511
// pixels following the mouse, and the memory the caches hold.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include "bench/support/a4_page.h"
#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/image/selection_outline.h"
#include "engine/view/mipmap_draw.h"
#include "engine/view/navigator.h"
#include "engine/view/view.h"
#include "engine/view/view_event.h"

namespace {

using namespace neet;

constexpr int kWindowW = 2560, kWindowH = 1440;
constexpr int kPanFrames = 48;
constexpr double kPanStep = 96.0;  // window pixels per frame

CMangaEngine& PanPage() {
    static kvbench::CBenchPage* page = [] {
        auto* p = new kvbench::CBenchPage(10000, 7000);
        CMangaEngine& doc = p->Doc();
        for (int i = 0; i < doc.layers.Count(); ++i) doc.layers.Item(i)->OnUpdate();
        return p;
    }();
    return page->Doc();
}

enum PanMode : int { kScrollCache = 0, kFullRedraw = 1, kMargin = 2 };

// One pass along the path: right, then down, then back left; seconds.
double PanPass(CMangaView& view, double x0, double y0, int* hitSum) {
    const double zoom = view.info->zoom;
    const auto start = std::chrono::steady_clock::now();
    double x = x0, y = y0;
    for (int f = 0; f < kPanFrames; ++f) {
        const int leg = f * 3 / kPanFrames;
        if (leg == 0) x += kPanStep / zoom;
        if (leg == 1) y += kPanStep / zoom;
        if (leg == 2) x -= kPanStep / zoom;
        view.SetViewCenter(x, y);
        view.UpdateView(0, f == 0 ? kViewStateHandStart : kViewStateHandDrag);
        view.Dirty().Clear();
        if (hitSum != nullptr) *hitSum += view.scrollCache.hitRate;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// args: zoom × 1000, mode.
void BM_ViewPan(benchmark::State& state) {
    CMangaEngine& doc = PanPage();
    const int mode = static_cast<int>(state.range(1));
    doc.system->viewFlag1 = mode == kMargin;
    doc.system->viewFlag2 = mode == kScrollCache;
    CMangaView view(&doc);
    view.ResizeView(kWindowW, kWindowH);
    view.info->zoom = state.range(0) / 1000.0;
    const double x0 = 3000, y0 = 2500;
    double first = 0, second = 0;
    int hits1 = 0, hits2 = 0;
    for (auto _ : state) {
        view.DisposeScrollCache();
        view.ResetMargin();
        first += PanPass(view, x0, y0, &hits1);
        second += PanPass(view, x0, y0, &hits2);
    }
    const double n = static_cast<double>(state.iterations()) * kPanFrames;
    state.counters["fps_first"] = n / first;
    state.counters["fps_second"] = n / second;
    if (mode == kScrollCache) {
        state.counters["hit_first"] = hits1 / n;
        state.counters["hit_second"] = hits2 / n;
        int count = 0, capacity = 0;
        state.counters["cache_MiB"] = static_cast<double>(view.scrollCache.Size(&count, &capacity)) / (1 << 20);
        state.counters["entries"] = count;
    }
    doc.system->viewFlag1 = doc.system->viewFlag2 = false;
}
BENCHMARK(BM_ViewPan)
    ->ArgsProduct({{500, 1000}, {kScrollCache, kFullRedraw, kMargin}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_Thumbnail(benchmark::State& state) {
    kvbench::CBenchPage page(8000, 6000);
    CMangaEngine& doc = page.Doc();
    for (int i = 0; i < doc.layers.Count(); ++i) doc.layers.Item(i)->OnUpdate();
    CImage32 thumb(256, 256);
    for (auto _ : state) DrawThumbnail(&doc, &thumb);
}
BENCHMARK(BM_Thumbnail)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// A stroke changed the page: the navigator draws its picture again.
void BM_NavigatorRebuild(benchmark::State& state) {
    CMangaEngine& doc = PanPage();
    CMangaView view(&doc);
    view.ResizeView(kWindowW, kWindowH);
    CMangaNavigator navi;
    navi.Initialize(24);
    uint64_t stamp = 1;
    navi.OnResize(&view, 300, 260, false, stamp, false);
    for (auto _ : state) {
        navi.OnResize(&view, 300, 260, false, ++stamp, false);
        navi.UpdateView(0, &view);
    }
}
BENCHMARK(BM_NavigatorRebuild)->Unit(benchmark::kMillisecond)->UseRealTime();

// A wand-like outline of a million unit edges over the window; arg: turned.
void BM_Ants(benchmark::State& state) {
    std::vector<TAntsData> edges;
    edges.reserve(1000000);
    uint32_t h = 12345;
    while (edges.size() < 1000000) {
        h = h * 1664525u + 1013904223u;
        edges.push_back({static_cast<int32_t>(h % 2500), static_cast<int32_t>((h >> 12) % 1400),
                         static_cast<uint8_t>((h >> 30) & 1)});
    }
    CAnts ants;
    ants.SetEdges(std::move(edges), 2500, 1400);
    ants.clipX = 20;
    ants.clipY = 20;
    ants.clipW = kWindowW - 20;
    ants.clipH = kWindowH - 20;
    ants.zoom = 1.0;
    ants.angle = state.range(0) != 0 ? -std::numbers::pi / 6 : 0.0;
    CImage32 image(kWindowW, kWindowH);
    image.Fill(TBpp32(0xFF808080u));
    unsigned long phase = 0;
    for (auto _ : state) ants.PutRegionFast(&image, ++phase, TBpp32(0xFFFFFFFFu), TBpp32(0xFF000000u), 30, 30);
}
BENCHMARK(BM_Ants)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The 511-pixel ring following the mouse, one move per iteration.
void BM_BrushCursorMove(benchmark::State& state) {
    CMangaEngine& doc = PanPage();
    CMangaView view(&doc);
    view.ResizeView(kWindowW, kWindowH);
    view.info->zoom = 0.5;
    view.SetViewCenter(5000, 3500);
    view.UpdateView(0);
    view.UpdateBrushCursor(511);
    int x = 400;
    for (auto _ : state) {
        x = x >= 2000 ? 400 : x + 7;
        view.event->SetMousePos(x, 700);
        view.DisplayBrushSize(0, true, false, 0, 0);
        view.Dirty().Clear();
    }
    state.counters["moves_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BrushCursorMove)->Unit(benchmark::kMicrosecond)->UseRealTime();

// What a view holds with a full scroll cache: args window width, height.
void BM_CacheMemory(benchmark::State& state) {
    CMangaEngine& doc = PanPage();
    doc.system->viewFlag1 = doc.system->viewFlag2 = true;
    CMangaView view(&doc);
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    view.ResizeView(w, h);
    view.info->zoom = 1.0;
    for (auto _ : state) {
        view.SetViewCenter(5000, 3500);
        view.UpdateView(0);
        view.Dirty().Clear();
    }
    int count = 0, capacity = 0;
    view.scrollCache.Size(&count, &capacity);
    state.counters["entries"] = capacity;
    state.counters["cache_full_MiB"] = capacity * 256.0 * 256 * 4 / (1 << 20);
    state.counters["view_MiB"] = static_cast<double>(view.Size()) / (1 << 20);
    doc.system->viewFlag1 = doc.system->viewFlag2 = false;
}
BENCHMARK(BM_CacheMemory)->Args({1920, 1080})->Args({2560, 1440})->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
