// The undo record of a brush release: PushUndoRect packing the touched tiles
// of a painted 6000 × 8500 layer (3,149 tiles) with snappy, and Deflate
// putting them back, over the whole page and over a 2000 × 2000 stroke, at
// 32 and 64 bits, on all cores and with the multithreading switch off.
// "record" is the bytes the record holds (what the cut counts); throughput
// counts the raw bytes of the tiles packed. Deflate writes into a copy of the
// painted layer, as an undo after a stroke does.
#include <benchmark/benchmark.h>

#include "bench/painted_layer.h"
#include "engine/base/numeric.h"
#include "engine/base/pixel.h"
#include "engine/base/thread.h"
#include "engine/document/undo.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"

namespace {

using namespace neet;

constexpr int kW = 6000;
constexpr int kH = 8500;

// The painted 32-bit page, and the same page widened to 64 bits.
template <class T>
const T& Page();

template <>
const Tile32& Page<Tile32>() {
    static const Tile32* layer = [] {
        auto* t = new Tile32;
        kvbench::PaintLayer(*t, kW, kH, &kvbench::RandomColour);
        return t;
    }();
    return *layer;
}

template <>
const Tile64& Page<Tile64>() {
    static const Tile64* layer = [] {
        const Tile32& src = Page<Tile32>();
        auto* t = new Tile64;
        t->Resize(kW, kH);
        constexpr int kPixels = kTileEdge * kTileEdge;
        for (int r = 0; r < src.Rows(); ++r)
            for (int c = 0; c < src.Cols(); ++c) {
                if (const CImage32* tile = src.Tile(c, r)) {
                    const TBpp32* from = tile->PixelAddress(0, 0);
                    TBpp64* to = t->TileAlloc(c, r)->PixelAddress(0, 0);
                    for (int i = 0; i < kPixels; ++i) to[i] = Bpp64(from[i]);
                } else {
                    t->SetTileColor(c, r, Bpp64(src.TileColor(c, r)));
                }
            }
        return t;
    }();
    return *layer;
}

// range(0): 0 the whole page, 1 a 2000 × 2000 stroke; range(1): 1 threads, 0 serial.
NRECT Stroke(const benchmark::State& state) {
    return state.range(0) == 0 ? NRECT(0, 0, kW, kH) : NRECT(1500, 2500, 2000, 2000);
}

template <class T>
double RawBytes(const T& img, const NRECT& r) {
    NRECT t(r);
    t.Align(kTileEdge);
    t.Div(kTileEdge);
    return static_cast<double>(t.w) * t.h * T::kSegmentBytes * kTileEdge;
}

// The multithreading switch for one benchmark, restored afterwards.
struct Threads {
    explicit Threads(const benchmark::State& state) : was(NMultiThread()) { NSetMultiThread(state.range(1) != 0); }
    ~Threads() { NSetMultiThread(was); }
    bool was;
};

template <class T>
void BM_PushUndoRect(benchmark::State& state) {
    T& img = const_cast<T&>(Page<T>());
    const NRECT r = Stroke(state);
    Threads threads(state);
    CMangaUndo undo(nullptr);
    for (auto _ : state) {
        undo.PushUndoRect(img, &r, 0, "Brush");
        benchmark::DoNotOptimize(undo.NextUndo());
    }
    state.counters["record"] = static_cast<double>(CMangaUndo::Size(undo.NextUndo()));
    state.SetBytesProcessed(static_cast<int64_t>(RawBytes(img, r) * static_cast<double>(state.iterations())));
}

template <class T>
void BM_Deflate(benchmark::State& state) {
    const T& img = Page<T>();
    const NRECT r = Stroke(state);
    Threads threads(state);
    CTilePacker<T> packer;
    packer.Inflate(img, &r);
    // Undo puts the pixels back into the painted layer, whose tiles exist.
    T target;
    target.Copy(img);
    for (auto _ : state) benchmark::DoNotOptimize(packer.Deflate(target));
    state.counters["record"] = static_cast<double>(packer.Capacity());
    state.SetBytesProcessed(static_cast<int64_t>(RawBytes(img, r) * static_cast<double>(state.iterations())));
}

void Args(benchmark::internal::Benchmark* b) {
    b->ArgNames({"stroke", "threads"});
    for (int stroke : {0, 1})
        for (int threads : {1, 0}) b->Args({stroke, threads});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_PushUndoRect<Tile32>)->Apply(Args);
BENCHMARK(BM_PushUndoRect<Tile64>)->Apply(Args);
BENCHMARK(BM_Deflate<Tile32>)->Apply(Args);
BENCHMARK(BM_Deflate<Tile64>)->Apply(Args);

}  // namespace
