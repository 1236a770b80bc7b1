// The masked colour fill of a full-page anti-aliased ellipse into a 32-bit
// layer of 6000 x 8500, undo record included, without a selection and through
// a soft one, beside the plain NormalDA blit of the same mask (the floor of
// the kernel work); and a lasso of 10,000 vertices rasterised into a mask of
// the page (non-zero, anti-aliased, oversampled).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "engine/commands/manga_act.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/select.h"
#include "engine/document/system_settings.h"
#include "engine/document/undo.h"
#include "engine/image/blt.h"
#include "engine/image/image_tile.h"
#include "engine/image/point_access.h"
#include "engine/image/polygon.h"
#include "engine/image/rect_blt.h"

namespace {

constexpr int kW = 6000;
constexpr int kH = 8500;

std::vector<neet::CVector2<double>> Ellipse(int n, double wobble) {
    std::vector<neet::CVector2<double>> p;
    for (int i = 0; i < n; ++i) {
        const double a = i * 2 * std::numbers::pi / n;
        const double r = 1.0 + wobble * std::sin(a * 97);
        p.push_back({kW / 2.0 + (kW / 2.0 - 20) * r * std::cos(a), kH / 2.0 + (kH / 2.0 - 20) * r * std::sin(a)});
    }
    return p;
}

void Rasterise(neet::Tile8& mask, const std::vector<neet::CVector2<double>>& pts) {
    neet::CPolygonInfo info;
    info.antiAlias = true;
    info.osaa = true;
    neet::FillPolygonNZ(&info, &mask, pts, neet::TBpp8(255), 255);
}

struct Page {
    Page() {
        doc.Initialize(kW, kH, neet::LayerType32Bpp);
        mask.Resize(kW, kH);
        Rasterise(mask, Ellipse(720, 0.0));
    }
    // A selection whose value rises across the page: every pixel partly selected.
    void SoftSelection() {
        neet::Tile8& m = doc.ActiveSelect()->mask;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) neet::PointSet(&m, x, y, neet::TBpp8(static_cast<uint8_t>(1 + x * 254 / kW)));
    }
    neet::CMangaSystem system;
    neet::CMangaEngine doc{nullptr, &system};
    neet::CMangaUndo undo{&doc};
    neet::Tile8 mask;
};

Page& SharedPage() {
    static Page page;
    return page;
}

// The layer emptied, or with every tile allocated (transparent pixels), so
// that the figures show the kernels apart from creating tiles.
void Reset(Page& p, bool allocated = false) {
    p.doc.ActiveLayer()->image32.Clear();
    if (allocated) p.doc.ActiveLayer()->image32.TileAllocPosRect(0, 0, kW, kH);
    p.undo.Clear();
}

void BM_Fill32(benchmark::State& state) {
    Page& p = SharedPage();
    const bool soft = state.range(0) != 0;
    const bool allocated = state.range(1) != 0;
    if (soft) p.SoftSelection();
    for (auto _ : state) {
        state.PauseTiming();
        Reset(p, allocated);
        state.ResumeTiming();
        const neet::NRECT r = neet::CMangaAct::Fill32_(neet::TBpp32(0xFF336699u), &p.mask, &p.doc, &p.undo, "Fill");
        benchmark::DoNotOptimize(r);
    }
    if (soft) p.doc.ActiveSelect()->mask.Clear();
    Reset(p);
}
BENCHMARK(BM_Fill32)
    ->ArgNames({"softSelection", "allocated"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_BltRectNormalDA(benchmark::State& state) {
    Page& p = SharedPage();
    const bool allocated = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        Reset(p, allocated);
        state.ResumeTiming();
        neet::CBltInfo<neet::TBpp32> info;
        info.type = neet::TBltType::NormalDA;
        info.color = neet::TBpp32(0xFF336699u);
        neet::BltRect(&info, &p.doc.ActiveLayer()->image32, 0, 0, &p.mask, 0, 0, kW, kH);
    }
    Reset(p);
}
BENCHMARK(BM_BltRectNormalDA)->ArgName("allocated")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Lasso10k(benchmark::State& state) {
    const std::vector<neet::CVector2<double>> pts = Ellipse(10000, 0.02);
    neet::Tile8 mask;
    mask.Resize(kW, kH);
    for (auto _ : state) {
        state.PauseTiming();
        mask.Clear();
        state.ResumeTiming();
        Rasterise(mask, pts);
    }
}
BENCHMARK(BM_Lasso10k)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
