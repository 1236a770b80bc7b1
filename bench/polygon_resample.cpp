// Polygon fills and area-average resampling at page size: a complex outline
// filled with oversampling into a 6000 × 8500 layer, and a painted page of
// that size reduced to 2000 pixels wide as the thumbnails and the layer
// resample command do.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/polygon.h"
#include "engine/image/resample.h"

namespace {

using neet::Tile32;

constexpr int kPageW = 6000, kPageH = 8500;
constexpr int kThumbW = 2000, kThumbH = kPageH * kThumbW / kPageW;

// A wobbly closed outline of n vertices over most of the page, with fine
// ripples so that its edges run in every direction.
std::vector<neet::CVector2<double>> Outline(int n) {
    std::vector<neet::CVector2<double>> v;
    v.reserve(n);
    for (int i = 0; i < n; ++i) {
        const double t = 2 * M_PI * i / n;
        const double r = 1.0 + 0.25 * std::sin(9 * t) + 0.08 * std::sin(97 * t);
        v.push_back({kPageW / 2 + 2300 * r * std::cos(t), kPageH / 2 + 3300 * r * std::sin(t)});
    }
    return v;
}

// A page-sized layer whose tiles all hold pixels, as on a painted page; the
// fills below paint over it, so they measure the fill and not the creation
// of tiles (whose first touch of fresh memory costs far more than the fill).
Tile32& AllocatedLayer() {
    static Tile32* layer = [] {
        auto* l = new Tile32;
        l->Resize(kPageW, kPageH);
        l->TileAllocPosRect(0, 0, kPageW, kPageH);
        return l;
    }();
    return *layer;
}

void BM_FillPolygonOversampled(benchmark::State& state) {
    const auto outline = Outline(5000);
    Tile32& layer = AllocatedLayer();
    for (auto _ : state) {
        neet::CPolygonInfo info;
        info.osaa = true;
        info.antiAlias = true;
        info.SetOSAA_Mag(static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(neet::FillPolygon(&info, &layer, outline, neet::TBpp32(0xFF203040u), 255));
    }
    state.SetLabel(std::to_string(4 * state.range(0)) + " sub-rows");
}
BENCHMARK(BM_FillPolygonOversampled)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_FillPolygonPlain(benchmark::State& state) {
    const auto outline = Outline(5000);
    Tile32& layer = AllocatedLayer();
    for (auto _ : state) {
        neet::CPolygonInfo info;
        benchmark::DoNotOptimize(neet::FillPolygonNZ(&info, &layer, outline, neet::TBpp32(0xFF203040u), 255));
    }
}
BENCHMARK(BM_FillPolygonPlain)->Unit(benchmark::kMillisecond);

// The same plain fill into an empty layer: the tiles it touches are created
// on the way.
void BM_FillPolygonIntoEmptyLayer(benchmark::State& state) {
    const auto outline = Outline(5000);
    Tile32 layer;
    for (auto _ : state) {
        state.PauseTiming();
        layer.Resize(kPageW, kPageH);  // empties the layer
        state.ResumeTiming();
        neet::CPolygonInfo info;
        benchmark::DoNotOptimize(neet::FillPolygonNZ(&info, &layer, outline, neet::TBpp32(0xFF203040u), 255));
    }
}
BENCHMARK(BM_FillPolygonIntoEmptyLayer)->Unit(benchmark::kMillisecond);

// A page painted everywhere (every tile holds pixels): colour ramps with
// transparent gaps.
const Tile32& PaintedPage() {
    static Tile32* page = [] {
        auto* p = new Tile32;
        p->Resize(kPageW, kPageH);
        for (int y = 0; y < kPageH; ++y) {
            for (int x = 0; x < kPageW; ++x) {
                const uint32_t a = ((x / 40 + y / 40) % 5) ? 255u : 0u;
                const uint32_t c = (a << 24) | ((x & 255) << 16) | ((y & 255) << 8) | ((x + y) & 255);
                p->TileAlloc(x >> neet::kTileShift, y >> neet::kTileShift)
                    ->PixelSet(x & neet::kTileMask, y & neet::kTileMask, neet::TBpp32(c));
            }
        }
        return p;
    }();
    return *page;
}

void BM_StretchTileAreaAverage(benchmark::State& state) {
    const Tile32& page = PaintedPage();
    Tile32 thumb;
    for (auto _ : state) {
        state.PauseTiming();
        thumb.Resize(kThumbW, kThumbH);
        state.ResumeTiming();
        neet::Stretch32Tile(&thumb, &page, 0, 0, kThumbW, kThumbH, neet::StretchAreaAverage, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kPageW} * kPageH);
    state.SetLabel("threaded, source pixels/s");
}
BENCHMARK(BM_StretchTileAreaAverage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StretchAreaAverageSerial(benchmark::State& state) {
    const Tile32& page = PaintedPage();
    neet::CImage32 thumb(kThumbW, kThumbH);
    for (auto _ : state) {
        neet::Stretch32(&thumb, &page, 0, 0, kThumbW, kThumbH, neet::StretchAreaAverage, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kPageW} * kPageH);
    state.SetLabel("one thread, source pixels/s");
}
BENCHMARK(BM_StretchAreaAverageSerial)->Unit(benchmark::kMillisecond);

}  // namespace
