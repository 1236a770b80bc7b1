// The tiled store's heavy paths: blending a large brush buffer into a sparse
// page-sized layer, and optimising a whole page after a fill.
#include <benchmark/benchmark.h>

#include "engine/image/blt.h"
#include "engine/image/fill.h"
#include "engine/image/image_tile.h"
#include "engine/image/rect_blt.h"

namespace {

using neet::Bpp16;
using neet::Bpp32;
using neet::Tile16;
using neet::Tile32;

constexpr int kPageW = 6000, kPageH = 8500;
constexpr int kCover = 2000;

// A soft disc of density filling the 2000 × 2000 buffer, as a large dab leaves it.
void MakeCoverage(Tile16& cover) {
    cover.Resize(kCover, kCover);
    const int r = kCover / 2;
    for (int y = 0; y < kCover; ++y) {
        neet::TBpp16* row = cover.CachePush(cover.CacheMT(0, y), 0, y, kCover);
        for (int x = 0; x < kCover; ++x) {
            const long long dx = x - r, dy = y - r, d2 = dx * dx + dy * dy;
            row[x] = Bpp16(d2 >= (long long)r * r ? 0 : static_cast<uint16_t>(65535 - d2 * 65535 / ((long long)r * r)));
        }
        cover.CachePop(row, 0, y, kCover);
    }
}

void FillRect(Tile32& layer, int x, int y, int w, int h, uint32_t c) {
    neet::CFillInfo<neet::TBpp32> info;
    info.color = Bpp32(c);
    layer.Fill(&info, x, y, w, h);
}

// A page with a few painted areas and much empty paper.
void MakeSparsePage(Tile32& layer) {
    layer.Resize(kPageW, kPageH);
    FillRect(layer, 300, 400, 900, 700, 0xFF203040u);
    FillRect(layer, 4000, 6500, 1200, 900, 0x80A0B0C0u);
    FillRect(layer, 2500, 3500, 700, 500, 0xFFFFFFFFu);
}

// state.range(0): 0 blends onto empty tiles (cleared before every run), 1 onto
// the tiles the previous run painted.
void BM_BltRectNormalDA_16Into32(benchmark::State& state) {
    Tile16 cover;
    MakeCoverage(cover);
    Tile32 layer;
    MakeSparsePage(layer);
    neet::CBltInfo<neet::TBpp32> info;
    info.type = neet::TBltType::NormalDA;
    info.color = Bpp32(0xFF3060C0u);
    info.opacity = 200;
    const bool fresh = state.range(0) == 0;
    for (auto _ : state) {
        if (fresh) {
            state.PauseTiming();
            MakeSparsePage(layer);
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(neet::BltRect(&info, &layer, 2100, 3100, &cover, 0, 0, kCover, kCover));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kCover) * kCover);
}
BENCHMARK(BM_BltRectNormalDA_16Into32)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Every tile of the page is allocated and one colour after the fill; Optimize
// frees them all.
void BM_OptimizeFullPageAfterFill(benchmark::State& state) {
    Tile32 layer;
    layer.Resize(kPageW, kPageH);
    const neet::NRECT all(0, 0, kPageW, kPageH);
    for (auto _ : state) {
        state.PauseTiming();
        FillRect(layer, 0, 0, kPageW, kPageH, 0xFFF0E8D0u);
        state.ResumeTiming();
        layer.Optimize(&all);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kPageW) * kPageH);
}
BENCHMARK(BM_OptimizeFullPageAfterFill)->Unit(benchmark::kMillisecond);

// The row walk alone: a Normal blit from a page whose rows are all empty.
void BM_BltRectSkipsEmptyRows(benchmark::State& state) {
    Tile32 empty, layer;
    empty.Resize(kPageW, kPageH);
    MakeSparsePage(layer);
    neet::CBltInfo<neet::TBpp32> info;
    info.type = neet::TBltType::Normal;
    for (auto _ : state) benchmark::DoNotOptimize(neet::BltRect(&info, &layer, 0, 0, &empty, 0, 0, kPageW, kPageH));
}
BENCHMARK(BM_BltRectSkipsEmptyRows)->Unit(benchmark::kMicrosecond);

}  // namespace
