// The ellipse fill command over a whole 6000 x 8500 page into a 32-bit
// layer: the canvas-sized coverage mask, the rasterised ellipse, the fill
// with its undo record and the notification (derived levels, copy buffer,
// view), with and without smoothing, onto an empty layer (tiles created) and
// onto one whose tiles are already there. Compare with bench_fill_core's
// Fill32_ figure for the fill alone.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/commands/fill_commands.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/system_settings.h"
#include "engine/document/undo.h"
#include "engine/image/image_tile.h"
#include "engine/input/control.h"
#include "engine/input/event.h"
#include "engine/view/view.h"

namespace {

constexpr int kW = 6000;
constexpr int kH = 8500;

struct Page {
    Page() {
        doc.Initialize(kW, kH, neet::LayerType32Bpp);
        view = std::make_unique<neet::CMangaView>(&doc);
        event = std::make_unique<neet::CMangaEvent>(view.get(), &undo, &control, nullptr);
    }
    neet::CMangaSystem system;
    neet::CMangaEngine doc{nullptr, &system};
    neet::CMangaUndo undo{&doc};
    neet::CMangaControl control;
    std::unique_ptr<neet::CMangaView> view;
    std::unique_ptr<neet::CMangaEvent> event;
};

Page& SharedPage() {
    static Page page;
    return page;
}

void Reset(Page& p, bool allocated) {
    p.doc.ActiveLayer()->image32.Clear();
    if (allocated) p.doc.ActiveLayer()->image32.TileAllocPosRect(0, 0, kW, kH);
    p.doc.UpdateCopy();
    p.undo.Clear();
}

void BM_EventFillEllipse(benchmark::State& state) {
    Page& p = SharedPage();
    p.control.fillAA = state.range(0) != 0;
    const bool allocated = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        Reset(p, allocated);
        state.ResumeTiming();
        neet::EventFillEllipse(p.event.get(), 20, 20, kW - 40, kH - 40, kW - 40, kH - 40, neet::TBpp32(0xFF336699u),
                               255);
    }
    Reset(p, false);
}
BENCHMARK(BM_EventFillEllipse)
    ->ArgNames({"aa", "allocated"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
