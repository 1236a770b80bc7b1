// Brush dabs and the mipmap upkeep after them.
//
// A stroke is 1,000 dabs placed around a circle (spacing a tenth of the
// radius, as brushes space them), reported as dabs per second: soft dabs on
// 16-bit density tiles (the work buffer of most brushes), and on 64-bit
// watercolour tiles under a selection mask. A brush has to keep up with the
// pen's input rate, about 200 dabs a second at radius 300.
//
// The mipmap benchmark is the fast rectangle update of all ten levels under
// one 600 × 600 dab on a 6000 × 8500 layer, as a stroke runs after each dab.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/base/thread.h"
#include "engine/image/circle.h"
#include "engine/image/fill.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/mipmap.h"

namespace {

using namespace neet;

constexpr int kDabs = 1000;

template <class T>
CCircleInfo<T> SoftInfo(T color, TOpacity<T> opacity) {
    CCircleInfo<T> info{};
    info.color = color;
    info.opacity = opacity;
    info.antialias = true;
    info.scale = 5;
    info.stepX = info.stepY = 1;
    info.fade = true;
    info.hardness = 1.0;
    return info;
}

// Centre of dab i of a stroke that runs around the canvas, a tenth of the
// radius apart.
CCirclePos StrokePos(int i, double r, int w, int h) {
    const double ring = std::min(w, h) / 2.0 - r;
    const double step = std::max(0.1 * r, 1.0) / std::max(ring, 1.0);
    return CCirclePos{w / 2.0 + ring * std::cos(i * step), h / 2.0 + ring * std::sin(i * step), r};
}

// Every other 64-row band selected, with a soft ramp at the band edges.
void MakeSelection(Tile8& mask, int w, int h) {
    mask.Resize(w, h);
    CFillInfo<TBpp8> f;
    f.type = kFillCopy;
    for (int y = 0; y < h; y++) {
        const int phase = y % 128;
        f.color = TBpp8(static_cast<uint8_t>(phase < 64 ? 255 : phase < 72 ? 255 - (phase - 64) * 32 : 0));
        mask.Fill(&f, 0, y, w, 1);
    }
}

// Strokes of 1,000 dabs of radius r until the benchmark has its time.
template <class TI>
void RunStrokes(benchmark::State& state, const CCircleInfo<typename TI::PixelType>& info, CImageTile<TI>* image,
                Tile8* mask, double r) {
    for (auto _ : state) {
        for (int i = 0; i < kDabs; i++)
            FillCircle_Auto(&info, image, StrokePos(i, r, image->Width(), image->Height()), mask, 0, 0);
        benchmark::ClobberMemory();
    }
    state.counters["dabs/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kDabs,
                                                  benchmark::Counter::kIsRate);
}

// Room for the largest dab plus the ring the stroke runs on.
int CanvasW(double r) { return 2 * static_cast<int>(r) + 1200; }
int CanvasH(double r) { return 2 * static_cast<int>(r) + 1000; }

// range(0) = radius; range(1) = 1 under a selection mask.
void BM_Stroke16(benchmark::State& state) {
    const double r = static_cast<double>(state.range(0));
    Tile16 density;
    density.Resize(CanvasW(r), CanvasH(r));
    Tile8 mask;
    if (state.range(1)) MakeSelection(mask, CanvasW(r), CanvasH(r));
    RunStrokes(state, SoftInfo(TBpp16(65535), 40000), &density, state.range(1) ? &mask : nullptr, r);
}
BENCHMARK(BM_Stroke16)
    ->ArgsProduct({{10, 50, 300, 1000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Watercolour: 64-bit colour tiles, composited over their alpha, under a mask.
void BM_Stroke64Masked(benchmark::State& state) {
    const double r = static_cast<double>(state.range(0));
    Tile64 paint;
    paint.Resize(CanvasW(r), CanvasH(r));
    Tile8 mask;
    MakeSelection(mask, CanvasW(r), CanvasH(r));
    auto info = SoftInfo(Bpp64(40000, 12000, 30000, 52000), 30000);
    info.destAlpha = true;
    RunStrokes(state, info, &paint, &mask, r);
}
BENCHMARK(BM_Stroke64Masked)->Arg(10)->Arg(50)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// One large dab on the calling thread against the same dab in bands, to see
// what the threads cost per dab. range(0) = radius, range(1) = 1 for bands.
void BM_Dab16Path(benchmark::State& state) {
    const double r = static_cast<double>(state.range(0));
    const int side = 2 * static_cast<int>(r) + 200;
    Tile16 density;
    density.Resize(side, side);
    const auto info = SoftInfo(TBpp16(65535), 40000);
    const CCirclePos pos{side / 2.0, side / 2.0, r};
    for (auto _ : state) {
        if (state.range(1))
            FillCircle_MT(&info, &density, pos, nullptr, 0, 0);
        else
            FillCircleTile(&info, &density, pos, nullptr, 0, 0);
    }
    state.counters["dabs/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Dab16Path)->ArgsProduct({{100, 300, 1000}, {0, 1}})->Unit(benchmark::kMicrosecond)->UseRealTime();

// The fast rectangle update under a 600 × 600 dab at moving places of a
// painted 6000 × 8500 layer.
template <class TI>
void MipmapUnderDab(benchmark::State& state, typename TI::PixelType paint) {
    constexpr int W = 6000, H = 8500, D = 600;
    CImageTile<TI> layer;
    layer.Resize(W, H);
    CFillInfo<typename TI::PixelType> f;
    f.type = kFillCopy;
    f.color = paint;
    for (int y = 0; y < H; y += 400) layer.Fill(&f, (y * 7) % 3000, y, 2500, 250);
    CMipmapTile<TI, TI> mipmap;
    mipmap.SetBase(&layer);
    mipmap.Resize();
    mipmap.Update();
    int i = 0;
    for (auto _ : state) {
        const int x = (i * 977) % (W - D), y = (i * 1311) % (H - D);
        UpdateMipmapFast(&mipmap, x, y, D, D);
        i++;
    }
    state.counters["updates/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate);
}
void BM_MipmapFast32(benchmark::State& s) { MipmapUnderDab<CImage32>(s, TBpp32(0xC0805030u)); }
void BM_MipmapFast8(benchmark::State& s) { MipmapUnderDab<CImage8>(s, TBpp8(200)); }
void BM_MipmapFast64(benchmark::State& s) { MipmapUnderDab<CImage64>(s, Bpp64(50000, 3000, 40000, 65535)); }
BENCHMARK(BM_MipmapFast32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MipmapFast8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MipmapFast64)->Unit(benchmark::kMicrosecond);

}  // namespace
