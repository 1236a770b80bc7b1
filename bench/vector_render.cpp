// One view frame of a comic page held as vector objects: 200 panel frames,
// 50 text blocks and ten placed images of 2000 × 1500 on an A4 page at
// 600 dpi, drawn into a 2560 × 1440 image at zoom 0.5 and 1. Serially, each
// object drawn once over the whole image, and in 12 bands of 120 rows, each
// band with its own cache and row-cache slot, on the workers (as the
// compositor draws a vector layer) or one band after another.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/support/comic_objects.h"
#include "engine/base/thread.h"
#include "engine/document/core.h"
#include "engine/document/vector_object.h"
#include "engine/image/image.h"

namespace {

using namespace neet;

constexpr int kViewW = 2560, kViewH = 1440;
constexpr int kBands = kNRunThreads;

struct Page {
    Page() : core(nullptr, nullptr) {
        core.width = 4961;
        core.height = 7016;
        kvbench::AddComicObjects([this]() -> CMangaVector& { return Add(); }, core.width, core.height);
    }
    CMangaVector& Add() {
        objects.push_back(std::make_unique<CMangaVector>());
        objects.back()->SetParent(&core);
        return *objects.back();
    }
    CMangaCore core;
    std::vector<std::unique_ptr<CMangaVector>> objects;
};

Page& Shared() {
    static Page page;
    return page;
}

// The view over the page's middle at the zoom given in percent.
CRenderVectorInfo View(int64_t percent) {
    CRenderVectorInfo info;
    info.sx = info.sy = percent / 100.0;
    info.ox = -(4961 * info.sx - kViewW) * 0.5;
    info.oy = -(7016 * info.sy - kViewH) * 0.5;
    info.aaMode = 1;
    info.hideGuides = true;
    return info;
}

void BM_VectorFrameSerial(benchmark::State& state) {
    Page& page = Shared();
    CRenderVectorInfo info = View(state.range(0));
    CImage32 out;
    out.Resize(kViewW, kViewH);
    for (auto _ : state) {
        out.Fill(TBpp32(0u));
        for (auto& v : page.objects) v->RenderObject(&out, &info);
        benchmark::DoNotOptimize(out.PixelAddress(0, 0));
    }
}
BENCHMARK(BM_VectorFrameSerial)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

struct Band {
    CRenderVectorInfo info;
    CImage32 image;
};

void DrawBand(void* record) {
    int slot = 0, threads = 0, id = 0;
    auto* band = static_cast<Band*>(GetParallelFuncParam(record, slot, threads, id));
    band->image.Fill(TBpp32(0u));
    for (auto& v : Shared().objects) {
        CMangaVectorCache cache;
        v->UpdateEdgeCache(cache, &band->info);
        v->RenderObjectMT(&band->image, &band->info, cache, slot);
    }
}

// The second argument switches the workers off (0): the bands one after another.
void BM_VectorFrameBands(benchmark::State& state) {
    Shared();
    NSetMultiThread(state.range(1) != 0);
    std::vector<Band> bands(kBands);
    std::vector<void*> list;
    for (int k = 0; k < kBands; ++k) {
        bands[k].info = View(state.range(0));
        bands[k].info.oy -= k * (kViewH / kBands);
        bands[k].image.Resize(kViewW, kViewH / kBands);
        list.push_back(&bands[k]);
    }
    for (auto _ : state) {
        NRunInfo run(DrawBand);
        NRun(&run, list);
    }
    NSetMultiThread(true);
}
BENCHMARK(BM_VectorFrameBands)
    ->Args({50, 1})
    ->Args({100, 1})
    ->Args({50, 0})
    ->Args({100, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
