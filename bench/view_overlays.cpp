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
    const auto add = [&]() -> CMangaVector& {
        CMangaVector* v = layer.objects.add(nullptr);
        v->SetParent(&doc);
        return *v;
    };
    for (int i = 0; i < 200; ++i) {
        const double x = 150 + (i % 10) * 580, y = 200 + (i / 10) * 410;
        CMangaVector& v = add();
        if (i % 3 == 0)
            v.SetFrame({{x, y}, {x + 540, y + 12}, {x + 530, y + 380}, {x + 6, y + 370}}, 8);
        else
            v.SetFrameRect(x, y, 540, 380, 8);
    }
    CImage32 soft;
    soft.Resize(360, 120);
    CImage1 hard;
    hard.Resize(360, 120);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 360; ++x) {
            const bool ink = ((x / 6 + y / 10) % 3) == 0;
            soft.PixelSetNC(x, y, TBpp32(ink ? 0xFF000000u : (x % 6 == 0 ? 0x80000000u : 0u)));
            hard.PixelSetNC(x, y, TBpp1(ink ? 1 : 0));
        }
    for (int i = 0; i < 50; ++i) {
        CMangaVector& v = add();
        if (i % 2 == 0)
            v.SetImg32(&soft, VectorText);
        else
            v.SetImg1(&hard, VectorText);
        v.rect.x = 300 + (i % 5) * 1100;
        v.rect.y = 300 + (i / 5) * 800;
    }
    CImage32 photo;
    photo.Resize(2000, 1500);
    for (int y = 0; y < photo.Height(); ++y) {
        TBpp32* p = photo.PixelAddressNC(0, y);
        for (int x = 0; x < photo.Width(); ++x)
            p[x] = TBpp32(0xFF000000u | (static_cast<uint32_t>(x * 7 + y * 3) & 0xFFFFFFu));
    }
    for (int i = 0; i < 10; ++i) {
        CMangaVector& v = add();
        v.SetImg32(&photo, VectorImage);
        v.rect.x = 200 + (i % 2) * 2800;
        v.rect.y = 300 + (i / 2) * 1650;
        v.prop.zoomx = v.prop.zoomy = 0.6 + 0.1 * (i % 3);
        if (i % 4 == 0) v.prop.dpi = 300;
    }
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
