// Vector layers and overlays in a canvas view: the 20-layer 6000 × 8500 page
// of bench/support with a vector layer on top (200 panel frames, 50 text
// blocks, ten placed images of 2000 × 1500) in a 2560 × 1440 window at zoom
// 0.5. A full high-quality redraw renders the layer's view cache; a pan
// (`moving`) redraw reuses it; both beside the same page with the vector
// layer hidden, in the same run. Then the overlays alone, per frame: the
// pixel grid at zoom 8 and a circle snap guide at zoom 1, drawn on the tmp
// image of a finished redraw.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/a4_page.h"
#include "bench/support/comic_objects.h"
#include "engine/document/align.h"
#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/document/vector_object.h"
#include "engine/view/overlays/view_aux.h"
#include "engine/view/view.h"

namespace {

using namespace neet;

constexpr int kPageW = 6000, kPageH = 8500;
constexpr int kWindowW = 2560, kWindowH = 1440;

// Fills a vector layer as a comic page holds it.
void FillVectorLayer(CMangaEngine& doc, CMangaLayer& layer) {
    kvbench::AddComicObjects(
        [&]() -> CMangaVector& {
            CMangaVector* v = layer.objects.add(nullptr);
            v->SetParent(&doc);
            return *v;
        },
        doc.width, doc.height);
}

struct OverlayPage {
    kvbench::CBenchPage page{kPageW, kPageH};
    CMangaAlign align;
    CMangaLayer* vector = nullptr;
    OverlayPage() {
        CMangaEngine& doc = page.Doc();
        doc.align = &align;
        for (int i = 0; i < doc.layers.Count(); ++i) doc.layers.Item(i)->OnUpdate();
        vector = doc.layers.add(nullptr);
        vector->document = &doc;
        vector->kind = LayerTypeVector;
        vector->Initialize(doc.width, doc.height);
        vector->id = 900;
        FillVectorLayer(doc, *vector);
        doc.system->viewFlag1 = false;  // no margin image: every pan redraws
        doc.system->grid.SetEnabled(false);
    }
};

OverlayPage& Page() {
    static OverlayPage* page = new OverlayPage;
    return *page;
}

struct ViewAt {
    CMangaView view{&Page().page.Doc()};
    explicit ViewAt(double zoom) {
        view.ResizeView(kWindowW, kWindowH);
        view.info->zoom = zoom;
        view.SetViewCenter(kPageW * 0.45, kPageH * 0.55);
    }
};

// Args: vector layer shown, moving (pan: caches reused).
void BM_RedrawWithVectorLayer(benchmark::State& state) {
    Page().vector->SetVisible(state.range(0) != 0);
    ViewAt v(0.5);
    v.view.UpdateView(0);
    const CUpdateViewState st = state.range(1) != 0 ? kViewStateHandDrag : kViewStateDefault;
    for (auto _ : state) {
        v.view.UpdateView(0, st);
        v.view.Dirty().Clear();
    }
    Page().vector->SetVisible(true);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RedrawWithVectorLayer)
    ->ArgNames({"vector", "moving"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The vector layer's cache alone, at zoom 0.5 and 1.
void BM_VectorCache(benchmark::State& state) {
    ViewAt v(state.range(0) / 100.0);
    v.view.UpdateView(0);
    const int index = Page().page.Doc().layers.Count() - 1;
    for (auto _ : state) v.view.UpdateVectorCache(index);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VectorCache)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

// The pixel grid over the tmp image of a zoom-8 frame.
void BM_PixelGridZoom8(benchmark::State& state) {
    CMangaSystem& system = *Page().page.Doc().system;
    ViewAt v(8.0);
    v.view.UpdateView(0);
    system.grid.SetEnabled(false);
    system.grid.SetPixelGrid(true);
    CImage32& tmp = *v.view.tmp;
    const NRECT all(0, 0, tmp.Width(), tmp.Height());
    for (auto _ : state) v.view.aux->DrawGrid(&tmp, all);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PixelGridZoom8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The circle snap guide (100 rings on this page) over the tmp image at zoom 1.
void BM_CircleSnapZoom1(benchmark::State& state) {
    OverlayPage& page = Page();
    page.align.SetBrush(AlignBrushCircle);
    page.align.centerX = kPageW / 2;
    page.align.centerY = kPageH / 2;
    ViewAt v(1.0);
    v.view.SetViewCenter(kPageW / 2, kPageH / 2);
    v.view.UpdateView(0);
    CImage32& tmp = *v.view.tmp;
    const NRECT all(0, 0, tmp.Width(), tmp.Height());
    for (auto _ : state) v.view.aux->DrawBrushSnap(&tmp, all, false);
    page.align.SetBrush(AlignBrushOff);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CircleSnapZoom1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
