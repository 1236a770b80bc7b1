// The layer-table operations on large pages: switching the active layer of a
// 20-layer 4000 × 4000 document (which copies the layer into the copy
// buffers), merging down and duplicating a painted 7000 × 10000 32-bit layer,
// flattening a folder of 10 painted 4000 × 4000 layers, and asking whether a
// folder of 50 layers can be transformed.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/image/fill.h"

namespace {

using neet::CMangaEngine;
using neet::CMangaLayer;

template <class Store>
void Paint(Store& store, int x, int y, int w, int h, typename Store::PixelType c) {
    neet::CFillInfo<typename Store::PixelType> info;
    info.color = c;
    store.Fill(&info, x, y, w, h);
}

struct Document {
    neet::CMangaSystem system;
    CMangaEngine doc{nullptr, &system};

    // n 32-bit layers of w × h, each painted over most of the canvas (so
    // their tiles hold pixels), the first active.
    Document(int w, int h, int n) {
        doc.Initialize(w, h);
        for (int i = 0; i < n; ++i) {
            CMangaLayer* l = doc.layers.add(nullptr);
            l->document = &doc;
            l->id = i + 1;
            l->kind = neet::LayerType32Bpp;
            l->Initialize(w, h);
            Paint(l->image32, (i * 137) % (w / 5), (i * 251) % (h / 5), w * 4 / 5, h * 4 / 5,
                  neet::TBpp32(0x80000000u | uint32_t(i * 0x0A0B0C)));
            l->ResizeThumb();
            l->OnUpdate();
        }
        doc.SetActive(0);
    }
};

void BM_SwitchActiveLayer(benchmark::State& state) {
    static Document d(4000, 4000, 20);
    int i = 0;
    for (auto _ : state) {
        i = (i + 1) % 20;
        d.doc.SetActive(i);
    }
}
BENCHMARK(BM_SwitchActiveLayer)->Unit(benchmark::kMillisecond)->UseRealTime();

// A page of two layers; each run merges a fresh copy of the upper one.
void BM_MergeDownLayer(benchmark::State& state) {
    Document d(7000, 10000, 2);
    auto upper = std::make_unique<CMangaLayer>();
    upper->Copy(d.doc.LayerAt(1), &d.doc);
    for (auto _ : state) {
        state.PauseTiming();
        if (d.doc.layers.Count() < 2) d.doc.AddLayer(0, upper.get());
        d.doc.SetActive(1);
        state.ResumeTiming();
        d.doc.MergeDownLayer();
    }
}
BENCHMARK(BM_MergeDownLayer)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DuplicateLayer(benchmark::State& state) {
    Document d(7000, 10000, 1);
    for (auto _ : state) {
        int index = 0;
        d.doc.DuplicateLayer(&index);
        state.PauseTiming();
        d.doc.RemoveLayer(index);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DuplicateLayer)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each run flattens a fresh copy of the folder.
void BM_MergeFolder(benchmark::State& state) {
    Document src(4000, 4000, 10);
    for (int i = 0; i < 10; ++i) src.doc.LayerAt(i)->parentId = 100;
    CMangaLayer* folder = src.doc.layers.add(nullptr);
    folder->document = &src.doc;
    folder->id = 100;
    folder->kind = neet::LayerTypeFolder;
    folder->SetMode(neet::LayerModeThrough);
    neet::CMangaSystem system;
    CMangaEngine work(nullptr, &system);
    for (auto _ : state) {
        state.PauseTiming();
        work.Copy(&src.doc);
        work.SetActive(10);
        state.ResumeTiming();
        work.MergeFolder();
    }
}
BENCHMARK(BM_MergeFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

// A folder of 50 layers of 4000 × 4000, each painted in a patch of its own.
void BM_CanTransformFolder(benchmark::State& state) {
    neet::CMangaSystem system;
    CMangaEngine doc(nullptr, &system);
    doc.Initialize(4000, 4000);
    for (int i = 0; i < 50; ++i) {
        CMangaLayer* l = doc.layers.add(nullptr);
        l->document = &doc;
        l->id = i + 1;
        l->parentId = 100;
        l->kind = neet::LayerType32Bpp;
        l->Initialize(4000, 4000);
        Paint(l->image32, (i * 311) % 3600, (i * 173) % 3600, 300, 300, neet::TBpp32(0xFF000000u));
    }
    CMangaLayer* folder = doc.layers.add(nullptr);
    folder->document = &doc;
    folder->id = 100;
    folder->kind = neet::LayerTypeFolder;
    doc.SetActive(50);
    for (auto _ : state) benchmark::DoNotOptimize(doc.CanTransformLayer());
}
BENCHMARK(BM_CanTransformFolder)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
