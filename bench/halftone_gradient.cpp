// Screening a whole halftone layer, and painting a linear and a circular
// gradient and an anti-aliased gradient map over a whole 64-bit layer, at the
// size of a B4 comic page at 600 dpi (6000 x 8500).
#include <benchmark/benchmark.h>

#include "engine/base/thread.h"
#include "engine/image/gradient.h"
#include "engine/image/gradient_map.h"
#include "engine/image/halftone.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"

namespace {

constexpr int kW = 6000;
constexpr int kH = 8500;

// A page-sized 64-bit layer whose tiles all exist already (painting over an
// existing layer, not the one-off cost of creating 400 MB of tiles).
void MakeLayer(neet::Tile64& layer) {
    layer.Resize(kW, kH);
    layer.TileAllocPosRect(0, 0, kW, kH);
}

// Grey painted over every tile (a soft diagonal ramp), or one flat grey.
void MakeGrey(neet::Tile8& grey, bool painted) {
    grey.Resize(kW, kH);
    for (int row = 0; row < grey.Rows(); ++row) {
        for (int col = 0; col < grey.Cols(); ++col) {
            neet::CImage8* t = grey.TileAlloc(col, row);
            for (int y = 0; y < neet::kTileEdge; ++y)
                for (int x = 0; x < neet::kTileEdge; ++x)
                    t->PixelSet(x, y, neet::TBpp8(painted ? static_cast<uint8_t>((x + y + col * 7) & 255) : 90));
            if (!painted) grey.OptimizeTile(col, row, false);
        }
    }
}

// The second argument switches the thread fan-out off (0) to show the cost
// of the pixel work alone.
struct Threads {
    explicit Threads(int64_t on) { neet::NSetMultiThread(on != 0); }
    ~Threads() { neet::NSetMultiThread(true); }
};

void BM_RescreenHalftoneLayer(benchmark::State& state) {
    const Threads threads(state.range(1));
    const bool painted = state.range(0) != 0;
    neet::CHalftoneData data;
    data.Create(neet::HALFTONE_CIRCLE, 60, 600);
    neet::Tile8 grey;
    MakeGrey(grey, painted);
    neet::CHalftoneScreen screen;
    screen.Resize(kW, kH);
    const neet::NRECT all(0, 0, kW, kH);
    for (auto _ : state) {
        neet::UpdateHalftoneScreen(data, screen, grey, &all, -3, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kW} * kH);
    state.SetLabel(painted ? "painted grey" : "flat grey");
}
BENCHMARK(BM_RescreenHalftoneLayer)->Args({1, 1})->Args({0, 1})->Args({1, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

// Paints a two-colour gradient over a whole page-sized 64-bit layer; the
// first argument is the wrap, the second the thread switch.
void PaintGradient64(benchmark::State& state, neet::TGradationType type, double sx, double sy, double ex,
                     double ey) {
    const Threads threads(state.range(1));
    neet::Tile64 layer;
    MakeLayer(layer);
    neet::CGradParam p;
    p.Set(sx, sy, ex, ey, type, static_cast<neet::TGradationWrap>(state.range(0)));
    const neet::NRECT all(0, 0, kW, kH);
    const neet::TBpp64 a = neet::Bpp64(65535, 60000, 1000, 2000), b = neet::Bpp64(65535, 100, 30000, 65000);
    for (auto _ : state) {
        neet::DrawGradTile(layer, static_cast<neet::Tile8*>(nullptr), &all, 0, 0, &p, a, b, neet::GRAD_COLOR_MIX,
                           nullptr);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kW} * kH);
    static const char* const kWraps[] = {"clamp", "repeat", "mirror"};
    state.SetLabel(kWraps[state.range(0)]);
}

void BM_CircularGradient64(benchmark::State& state) {
    PaintGradient64(state, neet::GRAD_CIRCLE, kW / 2.0, kH / 2.0, kW / 2.0 + 2000, kH / 2.0 + 900);
}
BENCHMARK(BM_CircularGradient64)->Args({0, 1})->Args({1, 1})->Args({0, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

// The linear ramp, the gradient tool's usual shape: one integer step per pixel.
void BM_LinearGradient64(benchmark::State& state) {
    PaintGradient64(state, neet::GRAD_LINEAR, 500, 700, 5200, 7900);
}
BENCHMARK(BM_LinearGradient64)->Args({0, 1})->Args({2, 1})->Args({0, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GradientMapAA64(benchmark::State& state) {
    const Threads threads(state.range(1));
    neet::Tile64 layer;
    MakeLayer(layer);
    neet::CGradMap<neet::TBpp64> map;
    map.MakeLinear({neet::Bpp64(65535, 65535, 0, 0), neet::Bpp64(65535, 0, 65535, 0),
                    neet::Bpp64(65535, 0, 0, 65535), neet::Bpp64(65535, 65535, 65535, 0)});
    neet::CGradParam p;
    p.Set(1000, 1000, 1400, 1300, static_cast<neet::TGradationType>(state.range(0)), neet::GRAD_WRAP_MIRROR);
    p.antiAlias = true;
    const neet::NRECT all(0, 0, kW, kH);
    for (auto _ : state) {
        neet::DrawGradMapTile(layer, static_cast<neet::Tile8*>(nullptr), &all, 0, 0, &p, &map, nullptr);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kW} * kH);
    state.SetLabel(state.range(0) == 0 ? "linear" : "circular");
}
BENCHMARK(BM_GradientMapAA64)->Args({0, 1})->Args({1, 1})->Args({0, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
