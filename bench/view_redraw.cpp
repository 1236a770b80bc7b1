// Redrawing a canvas view: a 20-layer 6000 × 8500 page (the shared page of
// bench/support: paper, flats, line art, tones, folders, a pass-through, two
// clipping groups, a halftone, a 64-bit and a 1-bit layer) in a 2560 × 1440
// window. Full redraws at zooms 1, 0.665, 0.5, fit, 1.5 and 3, unturned and
// turned 30° mirrored, on all cores and with the fan-out off, in frames per
// second; beside them the compositor over the same rectangle and the rotated
// blit of one frame. Then the part a radius-300 dab touches, at zooms 1,
// 0.3325 and 2, against the pen's 500 dabs a second. The counters give the
// pipeline's stage times (benchmark slots 10 … 16, ms per frame) and the
// bytes its images hold.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "bench/support/a4_page.h"
#include "engine/base/bench_timer.h"
#include "engine/base/thread.h"
#include "engine/base/vector2.h"
#include "engine/document/compositor.h"
#include "engine/image/blt_rot.h"
#include "engine/view/view.h"
#include "engine/view/view_draw.h"

namespace {

using namespace neet;

constexpr int kPageW = 6000, kPageH = 8500;
constexpr int kWindowW = 2560, kWindowH = 1440;
constexpr double kFit = -1.0;  // the zoom that fits the page into the window

// The page with every level built, once per program.
CMangaEngine& Page() {
    static kvbench::CBenchPage* page = [] {
        auto* p = new kvbench::CBenchPage(kPageW, kPageH);
        CMangaEngine& doc = p->Doc();
        for (int i = 0; i < doc.layers.Count(); ++i) doc.layers.Item(i)->OnUpdate();
        return p;
    }();
    return page->Doc();
}

double ZoomOf(double zoom, int w, int h) {
    return zoom == kFit ? std::min(static_cast<double>(w) / kPageW, static_cast<double>(h) / kPageH) : zoom;
}

// A view of the page at a zoom, turned 30° and mirrored when asked, centred
// on the page's middle.
struct ViewAt {
    CMangaView view{&Page()};
    ViewAt(double zoom, bool turned, int w = kWindowW, int h = kWindowH) {
        Page().system->viewFlag1 = false;  // no pan in these figures
        view.ResizeView(w, h);
        view.info->zoom = ZoomOf(zoom, w, h);
        if (turned) {
            view.info->SetRot(std::numbers::pi / 6);
            view.info->scaleX = -1;
        }
        view.SetViewCenter(kPageW * 0.45, kPageH * 0.55);
    }
    int64_t Bytes() const {
        int64_t n = 0;
        const CImage32* images[] = {view.View(), view.ViewCache(), view.ViewMargin(), view.tmp.get(), &view.shown};
        for (const CImage32* i : images) n += int64_t{i->Width()} * i->Height() * 4;
        for (const CImage32& b : view.draw->bands) n += int64_t{b.Width()} * b.Height() * 4;
        return n;
    }
};

void SetStageCounters(benchmark::State& state) {
    for (int slot = 10; slot <= 16; ++slot)
        state.counters["s" + std::to_string(slot) + "_ms"] = benchmark::Counter(MangaBench()->Ms(slot),
                                                                                benchmark::Counter::kAvgIterations);
}

// Full redraws: args zoom × 1000 (−1000 fit), turned, threaded.
void BM_ViewRedraw(benchmark::State& state) {
    const double zoom = state.range(0) / 1000.0;
    ViewAt v(zoom, state.range(1) != 0);
    NSetMultiThread(state.range(2) != 0);
    v.view.UpdateView(0);
    MangaBench()->ClearUV();
    for (auto _ : state) {
        v.view.UpdateView(0);
        v.view.Dirty().Clear();
    }
    NSetMultiThread(true);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["MiB"] = static_cast<double>(v.Bytes()) / (1 << 20);
    SetStageCounters(state);
}

void RedrawArgs(benchmark::internal::Benchmark* b) {
    for (const int threaded : {1, 0})
        for (const int turned : {0, 1})
            for (const int zoom : {1000, 665, 500, -1000, 1500, 3000}) b->Args({zoom, turned, threaded});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_ViewRedraw)->Apply(RedrawArgs);

// The images a view holds after a redraw, at the two usual window sizes.
void BM_ViewMemory(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    ViewAt v(state.range(2) / 1000.0, state.range(3) != 0, w, h);
    for (auto _ : state) v.view.UpdateView(0);
    state.counters["MiB"] = static_cast<double>(v.Bytes()) / (1 << 20);
}
BENCHMARK(BM_ViewMemory)
    ->Args({1920, 1080, 1000, 0})
    ->Args({1920, 1080, 1500, 1})
    ->Args({2560, 1440, 1000, 0})
    ->Args({2560, 1440, 1500, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The compositor over the document rectangle a zoom-1 window shows: one
// 128-row slice per worker.
void BM_CompositorSameRect(benchmark::State& state) {
    CMangaEngine& doc = Page();
    ViewAt v(1.0, false);
    const NRECT r = v.view.ShownClient();
    CRasterizeOption option;
    option.SetBGColor(&doc);
    struct Job {
        CMangaEngine* doc;
        const CRasterizeOption* option;
        NRECT rect;
        int slice;
        CImage32 image;
    };
    const int first = r.y / kTileEdge;
    std::vector<std::unique_ptr<Job>> jobs;
    std::vector<void*> list;
    for (int k = 0; k <= (r.h + kTileEdge - 1) / kTileEdge; ++k) {
        jobs.push_back(std::make_unique<Job>());
        Job& j = *jobs.back();
        j.doc = &doc;
        j.option = &option;
        j.rect = r;
        j.slice = first + k;
        j.image.Resize(r.w, kTileEdge);
        list.push_back(&j);
    }
    const auto func = [](void* arg) {
        int slot = 0, threads = 0, id = 0;
        Job* j = static_cast<Job*>(GetParallelFuncParam(arg, slot, threads, id));
        j->doc->raster->RasterizeSliceMT(&j->image, *j->option, j->slice, -j->rect.x, slot);
    };
    for (auto _ : state) {
        NRunInfo run(func);
        NRun(&run, list);
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CompositorSameRect)->Unit(benchmark::kMillisecond)->UseRealTime();

// The rotated blit of one frame: the tmp image of a 30° turned view at zoom
// 0.665 into the window, smoothed, on all workers.
void BM_BltRot32MTFrame(benchmark::State& state) {
    ViewAt v(0.665, true);
    v.view.UpdateView(0);
    CImageViewWin32& dest = *v.view.View();
    CImage32& tmp = *v.view.tmp;
    CVector2<double> vec(-1, 1);
    for (auto _ : state)
        BltRot32MT(&dest, &tmp, std::numbers::pi / 6, 0.665, true, &vec, tmp.Width() / 2, tmp.Height() / 2);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BltRot32MTFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The part a radius-300 dab touches, at the window's centre: arg zoom × 10000.
void BM_ViewPartDab(benchmark::State& state) {
    ViewAt v(state.range(0) / 10000.0, false);
    v.view.UpdateView(0);
    double px = 0, py = 0;
    v.view.GetViewCenter(&px, &py);
    const NRECT dab(static_cast<int>(px) - 300, static_cast<int>(py) - 300, 600, 600);
    for (auto _ : state) {
        v.view.UpdateViewPart(0, dab);
        v.view.Dirty().Clear();
    }
    state.counters["dabs_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ViewPartDab)->Arg(10000)->Arg(3325)->Arg(20000)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
