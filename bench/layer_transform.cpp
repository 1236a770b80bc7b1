// Resampling a floating transform into a layer: a painted 4000 × 4000
// source of 32 and 64 bits, bicubic, rotate-zoom (30°, × 0.8), the four free
// corners with and without perspective, and a 12 × 12-cell mesh, each in
// parallel bands and serially (the serial run is the reference). Time per
// apply and megapixels of source per second.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/base/thread.h"
#include "engine/commands/manga_act.h"
#include "engine/image/image_tile.h"
#include "engine/image/point_access.h"
#include "engine/view/floating/view_floating.h"

namespace {

using namespace neet;

constexpr int kSize = 4000;

template <class TILE>
TILE& Painted() {
    static TILE* src = [] {
        auto* t = new TILE;
        t->Resize(kSize, kSize);
        using T = typename TILE::PixelType;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const uint64_t g = static_cast<uint64_t>((x * 7 + y * 13) & 0xFF);
                if constexpr (std::is_same_v<TILE, Tile64>)
                    PointSet(t, x, y, T(0xFFFF000000000000ull | (g * 0x0101) << 16 | (g * 0x0101)));
                else
                    PointSet(t, x, y, T(0xFF000000u | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(g)));
            }
        return t;
    }();
    return *src;
}

enum Kind { kRotZoom, kFree, kFreePersp, kMesh };

template <class TILE>
bool Run(Kind kind, CTexmapInfo& info, TILE* dst, TILE* src, const CMangaViewFloating* fl) {
    if constexpr (std::is_same_v<TILE, Tile64>) {
        if (kind == kRotZoom)
            return CMangaAct::RotZoom64(info, dst, src, 2000, 2000, M_PI / 6, 0.8, 0.8, false, nullptr);
        if (kind == kMesh) return CMangaAct::Mesh64(info, dst, src, fl, 40, nullptr);
        return CMangaAct::FreeTransform64(info, dst, src, fl, nullptr);
    } else {
        if (kind == kRotZoom)
            return CMangaAct::RotZoom32(info, dst, src, 2000, 2000, M_PI / 6, 0.8, 0.8, false, nullptr);
        if (kind == kMesh) return CMangaAct::Mesh32(info, dst, src, fl, 40, nullptr);
        return CMangaAct::FreeTransform32(info, dst, src, fl, nullptr);
    }
}

template <class TILE>
void BM_LayerTransform(benchmark::State& state) {
    const Kind kind = static_cast<Kind>(state.range(0));
    const bool parallel = state.range(1) != 0;
    TILE& src = Painted<TILE>();
    CMangaViewFloating fl(nullptr);
    fl.perspective = kind == kFreePersp;
    const CVector2<double> v[4] = {{200, 300}, {3900, 100}, {3700, 3800}, {150, 3500}};
    for (int i = 0; i < 4; ++i) fl.FreeV(i) = v[i];
    fl.meshColumns = fl.meshRows = 13;
    fl.mesh.assign(13 * 13, {});
    for (int r = 0; r < 13; ++r)
        for (int c = 0; c < 13; ++c)
            fl.Mesh(c, r) = {c * 4000.0 / 12 + 40 * std::sin(r * 0.7), r * 4000.0 / 12 + 40 * std::cos(c * 0.5)};
    CTexmapInfo info;
    info.sampling = 2;
    NSetMultiThread(parallel);
    for (auto _ : state) {
        state.PauseTiming();
        TILE dst;
        dst.Resize(kSize, kSize);
        state.ResumeTiming();
        benchmark::DoNotOptimize(Run(kind, info, &dst, &src, &fl));
    }
    NSetMultiThread(true);
    state.counters["Mpx/s"] = benchmark::Counter(static_cast<double>(kSize) * kSize / 1e6,
                                                 benchmark::Counter::kIsIterationInvariantRate);
}

void Args(benchmark::internal::Benchmark* b) {
    b->ArgNames({"kind", "parallel"})->Unit(benchmark::kMillisecond)->UseRealTime();
    for (int k = kRotZoom; k <= kMesh; ++k)
        for (int p : {1, 0}) b->Args({k, p});
}

BENCHMARK(BM_LayerTransform<Tile32>)->Apply(Args);
BENCHMARK(BM_LayerTransform<Tile64>)->Apply(Args);

}  // namespace
