// The gradient tool's commands on a 4000 × 4000 layer of 32 and 64 bits,
// linear and circle, with the tiles spread over threads and serially, beside
// the tile routine alone (the floor); and the custom map on a 6000 × 8000
// 1-bit layer through a selection of a quarter of it (drawn by tiles, then
// re-dithered pixel by pixel on one thread).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/base/thread.h"
#include "engine/commands/gradient_fill.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/select.h"
#include "engine/document/system_settings.h"
#include "engine/document/undo.h"
#include "engine/image/gradient.h"
#include "engine/image/image_tile.h"
#include "engine/input/control.h"
#include "engine/input/event.h"
#include "engine/view/view.h"

namespace {

using namespace neet;

struct Page {
    Page(int w, int h, TLayerType kind) {
        doc.Initialize(w, h, kind);
        view = std::make_unique<CMangaView>(&doc);
        event = std::make_unique<CMangaEvent>(view.get(), &undo, &control, nullptr);
        control.gradColor = 0;
    }
    void Reset() {
        CMangaLayer* l = doc.ActiveLayer();
        l->image64.Clear();
        l->image32.Clear();
        l->image1.Clear();
        doc.UpdateCopy();
        undo.Clear();
    }
    CMangaSystem system;
    CMangaEngine doc{nullptr, &system};
    CMangaUndo undo{&doc};
    CMangaControl control;
    std::unique_ptr<CMangaView> view;
    std::unique_ptr<CMangaEvent> event;
};

// range(0): 32 or 64 bits; range(1): 0 linear, 1 circle; range(2): parallel.
void BM_EventFillGrad(benchmark::State& state) {
    static Page p32(4000, 4000, LayerType32Bpp);
    static Page p64(4000, 4000, LayerType64Bpp);
    Page& p = state.range(0) == 64 ? p64 : p32;
    p.control.gradType = static_cast<int>(state.range(1));
    NSetMultiThread(state.range(2) != 0);
    // One untimed run first: the first pass over a fresh page touches its
    // memory for the first time and costs several times a later one.
    p.Reset();
    EventFillGrad(p.event.get(), 300, 500, 3600, 3200, nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        p.Reset();
        state.ResumeTiming();
        EventFillGrad(p.event.get(), 300, 500, 3600, 3200, nullptr);
    }
    NSetMultiThread(true);
    state.counters["Mpx/s"] = benchmark::Counter(4000.0 * 4000 / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_EventFillGrad)
    ->ArgNames({"bits", "circle", "parallel"})
    ->ArgsProduct({{32, 64}, {0, 1}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The tile routine alone on an empty image.
template <class TImage>
void BM_DrawGradTile(benchmark::State& state) {
    TImage image;
    CGradParam param;
    param.Set(300, 500, 3600, 3200, state.range(0) ? GRAD_CIRCLE : GRAD_LINEAR, GRAD_WRAP_CLAMP);
    const NRECT all(0, 0, 4000, 4000);
    using T = typename TImage::PixelType;
    T a, b;
    if constexpr (sizeof(T) == 8) {
        a = Bpp64(TBpp32(0xFF2080F0u));
        b = Bpp64(TBpp32(0xFFF0C010u));
    } else {
        a = TBpp32(0xFF2080F0u);
        b = TBpp32(0xFFF0C010u);
    }
    for (auto _ : state) {
        state.PauseTiming();
        image.Resize(4000, 4000);
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            DrawGradTile(image, static_cast<Tile8*>(nullptr), &all, 0, 0, &param, a, b, GRAD_COLOR_MIX, nullptr));
    }
    state.counters["Mpx/s"] = benchmark::Counter(4000.0 * 4000 / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DrawGradTile<Tile32>)->ArgName("circle")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrawGradTile<Tile64>)->ArgName("circle")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EventFillGrad2OneBit(benchmark::State& state) {
    static Page p(6000, 8000, LayerType1Bpp);
    p.control.gradColor = 3;
    p.control.gradMapType = 0;
    p.control.gradMap.MakeRamp();
    Tile8& m = p.doc.ActiveSelect()->mask;
    for (int r = 0; r < m.Rows(); ++r)
        for (int c = 0; c < m.Cols(); ++c) m.SetTileColor(c, r, TBpp8(c * 128 < 3000 && r * 128 < 4000 ? 255 : 0));
    for (auto _ : state) {
        state.PauseTiming();
        p.Reset();
        state.ResumeTiming();
        EventFillGrad2(p.event.get(), 100, 100, 2900, 3900, nullptr);
    }
    state.counters["Mpx/s"] = benchmark::Counter(6000.0 * 8000 / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_EventFillGrad2OneBit)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
