// What follows an edit of a layer, and the layer geometry the document runs
// over every layer.
//
// OnUpdateBrush runs after every dab of a stroke: a 256 × 256 dab on a
// 7000 × 10000 32-bit layer, with and without the watercolour edge. The full
// refreshes (the edge of width 10, OnUpdate) run after whole-layer edits of a
// painted 4000 × 4000 layer. Move (−300, 0) of a painted 7000 × 10000 layer
// and a 10° turn with anti-aliasing of a 5000 × 5000 layer are the document's
// heavy geometry.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/base/thread.h"
#include "engine/document/core.h"
#include "engine/document/layer.h"
#include "engine/document/system_settings.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"

namespace {

using namespace neet;

// A document of the given size and a 32-bit layer painted all over with
// opaque bands and holes, so that every tile holds pixels and edges.
struct PaintedLayer {
    PaintedLayer(int w, int h) {
        core.width = w;
        core.height = h;
        layer.document = &core;
        layer.kind = LayerType32Bpp;
        layer.Initialize(w, h);
        layer.ResizeThumb();
        for (int row = 0; row < layer.image32.Rows(); ++row) {
            for (int col = 0; col < layer.image32.Cols(); ++col) {
                CImage32* t = layer.image32.TileAlloc(col, row);
                for (int y = 0; y < kTileEdge; ++y) {
                    TBpp32* p = t->PixelAddressNC(0, y);
                    for (int x = 0; x < kTileEdge; ++x) {
                        const int X = col * kTileEdge + x, Y = row * kTileEdge + y;
                        const bool hole = (X / 40 + Y / 60) % 3 == 0;
                        p[x] = TBpp32(hole ? 0u : 0xFF000000u | (static_cast<uint32_t>(X * 7 + Y * 3) & 0xFFFFFFu));
                    }
                }
            }
        }
    }

    CMangaSystem system;
    CMangaCore core{nullptr, &system};
    CMangaLayer layer;
};

// The last argument switches the thread fan-out off (0) to show the cost of
// the pixel work alone.
struct Threads {
    explicit Threads(int64_t on) { NSetMultiThread(on != 0); }
    ~Threads() { NSetMultiThread(true); }
};

void BM_OnUpdateBrush(benchmark::State& state) {
    const Threads threads(state.range(1));
    static PaintedLayer painted(7000, 10000);
    CMangaLayer& l = painted.layer;
    l.SetEffectType(state.range(0) ? CMangaLayerProp::EffectWcEdge : CMangaLayerProp::EffectNone);
    l.OnUpdate();
    int i = 0;
    for (auto _ : state) {
        // Dabs along a diagonal, as a stroke places them.
        const int x = 1000 + (i * 37) % 4000, y = 1000 + (i * 53) % 7000;
        l.OnUpdateBrush(x, y, 256, 256);
        ++i;
    }
    state.SetLabel(state.range(0) ? "with edge" : "no edge");
}
BENCHMARK(BM_OnUpdateBrush)->Args({0, 1})->Args({1, 1})->Args({1, 0})->Unit(benchmark::kMicrosecond);

void BM_UpdateWcEdgeFull(benchmark::State& state) {
    const Threads threads(state.range(0));
    static PaintedLayer painted(4000, 4000);
    CMangaLayer& l = painted.layer;
    l.SetEffectType(CMangaLayerProp::EffectWcEdge);
    l.SetEffectWcPixel(10);
    for (auto _ : state) l.UpdateWcEdge(nullptr);
}
BENCHMARK(BM_UpdateWcEdgeFull)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_OnUpdateFull(benchmark::State& state) {
    static PaintedLayer painted(4000, 4000);
    CMangaLayer& l = painted.layer;
    l.SetEffectType(CMangaLayerProp::EffectNone);
    for (auto _ : state) l.OnUpdate();
}
BENCHMARK(BM_OnUpdateFull)->Unit(benchmark::kMillisecond);

// One move there and back per iteration: each is one Move with its refresh.
void BM_MoveThereAndBack(benchmark::State& state) {
    static PaintedLayer painted(7000, 10000);
    CMangaLayer& l = painted.layer;
    for (auto _ : state) {
        l.Move(-300, 0);
        l.Move(300, 0);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_MoveThereAndBack)->Unit(benchmark::kMillisecond);

void BM_Rotate10DegreesAA(benchmark::State& state) {
    static PaintedLayer painted(5000, 5000);
    CMangaLayer l;
    for (auto _ : state) {
        state.PauseTiming();
        l.Copy(&painted.layer, &painted.core);
        state.ResumeTiming();
        l.Rotate(10.0 * M_PI / 180.0, true, nullptr);
    }
}
BENCHMARK(BM_Rotate10DegreesAA)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
