// The selection commands on the 20-layer page at 6000 × 8500, through the
// dispatcher as the menus run them: select by colour (the composite read one
// pixel at a time through the document's tile cache) beside one whole
// composite of the page (RasterizeFast); invert and grow by 50 (round) of a
// soft selection covering the page; a magic wand click on the merged image
// with gap closing 15. Each run's history entry is dropped between runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "bench/support/a4_page.h"
#include "engine/commands/select_commands.h"
#include "engine/document/compositor.h"
#include "engine/document/engine.h"
#include "engine/document/select.h"
#include "engine/document/undo.h"
#include "engine/image/image_tile.h"
#include "engine/input/control.h"
#include "engine/input/event.h"
#include "engine/view/view.h"

namespace {

using namespace neet;

constexpr int kW = 6000, kH = 8500;

struct Page {
    kvbench::CBenchPage page{kW, kH};
    std::unique_ptr<CMangaView> view;
    std::unique_ptr<CMangaUndo> undo;
    CMangaControl control;
    std::unique_ptr<CMangaEvent> event;
    Tile8 soft;  // a soft selection over the whole page

    Page() {
        CMangaEngine& doc = page.Doc();
        view = std::make_unique<CMangaView>(&doc);
        undo = std::make_unique<CMangaUndo>(&doc);
        event = std::make_unique<CMangaEvent>(view.get(), undo.get(), &control, nullptr);
        soft.Resize(kW, kH);
        // Rings of 600 pixels rising and falling: partly selected nearly everywhere.
        for (int r = 0; r < soft.Rows(); ++r)
            for (int c = 0; c < soft.Cols(); ++c) {
                CImage8* t = soft.TileAlloc(c, r);
                for (int y = 0; y < kTileEdge; ++y)
                    for (int x = 0; x < kTileEdge; ++x) {
                        const double d = std::hypot(c * kTileEdge + x - kW / 2.0, r * kTileEdge + y - kH / 2.0);
                        const double v = 127.5 + 127.5 * std::sin(d / 600.0 * 6.283185307179586);
                        t->PixelAddress(x, y)->value = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
                    }
            }
    }
    CMangaSelect* Select() { return page.Doc().ActiveSelect(); }
    void SoftSelection() {
        Select()->mask.Copy(soft);
        Select()->type = SelectTypeShape;
    }
};

Page& ThePage() {
    static Page page;
    return page;
}

void BM_SelectForeColor(benchmark::State& state) {
    Page& p = ThePage();
    p.control.SetColor(TBpp32(0xFF000000u));  // the line art's black
    for (auto _ : state) {
        EventSelectForeColor(p.event.get());
        state.PauseTiming();
        p.undo->Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SelectForeColor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_RasterizeFastPage(benchmark::State& state) {
    CMangaEngine& doc = ThePage().page.Doc();
    Tile32 out;
    out.Resize(kW, kH);
    CRasterizeOption option;
    option.SetBGColor(&doc);
    for (auto _ : state) benchmark::DoNotOptimize(RasterizeFast(&out, nullptr, &doc, option, nullptr));
}
BENCHMARK(BM_RasterizeFastPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_SelectInverseSoft(benchmark::State& state) {
    Page& p = ThePage();
    for (auto _ : state) {
        state.PauseTiming();
        p.SoftSelection();
        state.ResumeTiming();
        EventSelectInverse(p.event.get());
        state.PauseTiming();
        p.undo->Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SelectInverseSoft)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_SelectGrow50Round(benchmark::State& state) {
    Page& p = ThePage();
    for (auto _ : state) {
        state.PauseTiming();
        p.SoftSelection();
        state.ResumeTiming();
        EventSelectExtend(p.event.get(), 50, true, nullptr);
        state.PauseTiming();
        p.undo->Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SelectGrow50Round)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_WandGap15(benchmark::State& state) {
    Page& p = ThePage();
    p.control.wandType = 0;
    p.control.wandGap = 15;
    p.control.wandRef = false;
    for (auto _ : state) {
        state.PauseTiming();
        p.Select()->Clear();
        state.ResumeTiming();
        EventSelectWand(p.event.get(), kW / 2, kH / 2, kSelectNew, 0, nullptr);
        state.PauseTiming();
        p.undo->Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WandGap15)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
