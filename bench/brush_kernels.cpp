// The raster kernels behind the tip, finger, stamp and roller brushes.
//
// Finger: dabs on a painted 64-bit work image, each pulling it towards a
// snapshot from the previous dab a twentieth of the radius back (the finger's
// spacing), soft and anti-aliased, reported as dabs per second. Stamp: the
// clone stamp copying an 8-bit layer onto itself at radius 100. Tips: a
// 256 × 256 8-bit tip turned by 30 degrees with bilinear sampling into its
// work image, as every bitmap and scatter dab does. Roller: an 8-bit strip of
// 512 × 130 texture-mapped along the stroke into the density tiles.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "engine/base/rect.h"
#include "engine/image/blt_rot.h"
#include "engine/image/circle.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/point_access.h"
#include "engine/image/texmap.h"

namespace {

using namespace neet;

constexpr int kDabs = 200;

template <class P>
CCircleInfo<P> DabInfo(TOpacity<P> opacity, int res, bool fade) {
    CCircleInfo<P> info{};
    info.color = P(0);
    info.opacity = opacity;
    info.antialias = true;
    info.scale = res;
    info.stepX = info.stepY = 1;
    info.destAlpha = true;
    info.fade = fade;
    info.hardness = 1.0;
    return info;
}

// Diagonal colour bands, so every dab smears something.
void PaintBands(Tile64& img, int w, int h) {
    img.Resize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            PointSet(&img, x, y, TBpp64(((x + y) / 40 % 2) ? 0xFFFF2000C0004000ull : 0xC0000000FFFF8000ull));
}

// range(0) = radius.
void BM_Finger64(benchmark::State& state) {
    const double r = (double)state.range(0);
    const int w = 2 * (int)r + 1400, h = 2 * (int)r + 200;
    Tile64 work, snapshot;
    PaintBands(work, w, h);
    PaintBands(snapshot, w, h);
    const CCircleInfo<TBpp64> info = DabInfo<TBpp64>(250 * 256, 3, true);
    const double step = 0.05 * r;
    for (auto _ : state) {
        for (int i = 0; i < kDabs; ++i) {
            const double x = r + 100 + i * step;
            FillCircleFinger(&info, &work, CCirclePos{x, h / 2.0, r}, nullptr, &snapshot, (int)(x - step), h / 2, 0, 0,
                             false);
        }
        benchmark::ClobberMemory();
    }
    state.counters["dabs/s"] = benchmark::Counter((double)state.iterations() * kDabs, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Finger64)->Arg(140)->Arg(420)->Unit(benchmark::kMillisecond);

void BM_Stamp8(benchmark::State& state) {
    const double r = 100;
    Tile8 layer;
    layer.Resize(1600, 400);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 1600; ++x) PointSet(&layer, x, y, TBpp8((uint8_t)((x * 7 + y * 3) % 251)));
    const CCircleInfo<TBpp8> info = DabInfo<TBpp8>(255, 4, false);
    for (auto _ : state) {
        for (int i = 0; i < kDabs; ++i)
            FillCircleStamp(&info, &layer, CCirclePos{150 + i * 6.0, 200, r}, nullptr, 0, 0, -37, 11);
        benchmark::ClobberMemory();
    }
    state.counters["dabs/s"] = benchmark::Counter((double)state.iterations() * kDabs, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Stamp8)->Unit(benchmark::kMillisecond);

void BM_BltRot8Tip(benchmark::State& state) {
    CImage8 tip(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const double d = std::hypot(x - 127.5, y - 127.5);
            tip.PixelSet(x, y, TBpp8((uint8_t)(d < 120 ? 255 - d * 2 : 0)));
        }
    const double angle = 30 * std::numbers::pi / 180;
    double rw, rh;
    const NRECT box(0, 0, 256, 256);
    MinRotRect(&box, angle, &rw, &rh);
    const int w = ((int)std::ceil(rw) + 1) / 2 * 2 + 2, h = ((int)std::ceil(rh) + 1) / 2 * 2 + 2;
    CImage8 work(w, h);
    for (auto _ : state) {
        work.Fill(TBpp8(0));
        BltRot(&work, &tip, angle, 1.0, true, nullptr, 0, 0, w, h, 128, 128);
        benchmark::ClobberMemory();
    }
    state.counters["tips/s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BltRot8Tip)->Unit(benchmark::kMicrosecond);

void BM_Texmap8Strip(benchmark::State& state) {
    CImage8 strip(512, 130);
    for (int y = 0; y < 130; ++y)
        for (int x = 0; x < 512; ++x) strip.PixelSet(x, y, TBpp8((uint8_t)((x / 16 + y / 13) % 2 ? 230 : 40)));
    Tile8 density;
    density.Resize(1200, 600);
    // The roller's quad: a segment of the stroke widened to the strip's
    // height and bent slightly towards the next one.
    CTexmapInfo info;
    info.sampling = 1;
    info.wrap = true;
    for (auto _ : state) {
        CTexmapVertex v;
        v.Add(100, 200, 0, 0);
        v.Add(612, 230, 512, 0);
        v.Add(605, 360, 512, 130);
        v.Add(100, 330, 0, 130);
        Texmap(&info, &density, &strip, nullptr, &v);
        benchmark::ClobberMemory();
    }
    state.counters["strips/s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Texmap8Strip)->Unit(benchmark::kMicrosecond);

}  // namespace
