// A pen stroke on a 6000 × 8500 layer, driven the way the input handler
// drives the brush: a straight stroke fed to UpdateAll sample by sample,
// 0.1 × r apart (about one dab each, AA on), each update followed by the
// fast mipmap update over the returned rectangle and the pixels the brush
// wrote.
//
// Reported: dabs/s, and per dab the milliseconds of the dab loop (bench slot
// 20), the write-back (slot 21) and the mipmap update. A brush has to keep up
// with the pen: about 500 dabs a second at radius 300, 200 at radius 1000.
// range(0) = layer depth, range(1) = radius, range(2) = 0 for one thread.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <type_traits>

#include "engine/base/bench_timer.h"
#include "engine/base/thread.h"
#include "engine/brush/manga_brush.h"
#include "engine/document/density.h"
#include "engine/image/fill.h"
#include "engine/image/image_tile.h"
#include "engine/image/mipmap.h"

namespace {

using namespace neet;

constexpr int kW = 6000, kH = 8500;

int64_t g_dabs = 0;

void CountingPen(CMangaBrush& brush, CMangaBrushParam& param, int, double, bool& placed) {
    brush.DrawPen(param, placed);
    if (placed) ++g_dabs;
}

// A layer painted in broad bands, its copy and its pyramid.
template <class TI>
struct Layer {
    CImageTile<TI> image, copy;
    CMipmapTile<TI, TI> mipmap;

    explicit Layer(typename TI::PixelType paint) {
        image.Resize(kW, kH);
        CFillInfo<typename TI::PixelType> f;
        f.type = kFillCopy;
        f.color = paint;
        for (int y = 0; y < kH; y += 400) image.Fill(&f, (y * 7) % 3000, y, 2500, 250);
        copy.Copy(image);
        mipmap.SetBase(&image);
        mipmap.Resize();
        mipmap.Update();
    }
};

template <class TI>
void Stroke(benchmark::State& state, Layer<TI>& layer) {
    const double r = static_cast<double>(state.range(1));
    const bool was = NMultiThread();
    NSetMultiThread(state.range(2) != 0);

    CMangaDensity density;
    density.ResizeDensity(kW, kH);
    CBrushInfo brushInfo;
    brushInfo.pressWidth = false;
    brushInfo.SetSize(2 * r, true);
    CBrushStroke stroke;
    stroke.SetInfo(&brushInfo);
    stroke.average3 = false;
    CMangaBrushUpdateInfo info;
    info.size = 2 * r;
    info.color = TBpp32(0xFF204080u);
    CMangaBrush brush;
    brush.SetType(BRUSH_PEN);
    brush.SetRenderer(BRUSH_PEN, CountingPen);
    if constexpr (std::is_same_v<TI, CImage64>) brush.Set64(&layer.image, &layer.copy, &density, nullptr);
    if constexpr (std::is_same_v<TI, CImage32>) brush.Set32(&layer.image, &layer.copy, &density, nullptr);
    if constexpr (std::is_same_v<TI, CImage8>) brush.Set8(&layer.image, &layer.copy, &density, nullptr);

    // Along the diagonal, at most 10,000 samples.
    const double step = std::max(0.1 * r, 1.0);
    const double length = std::hypot(kW - 2 * r - 20, kH - 2 * r - 20);
    const int samples = static_cast<int>(std::min(length / step, 10000.0));
    const double dx = (kW - 2 * r - 20) / length * step, dy = (kH - 2 * r - 20) / length * step;

    g_dabs = 0;
    double mipmapMs = 0;
    MangaBench()->ClearMB();
    for (auto _ : state) {
        stroke.Clear();
        density.ClearDensity();
        for (int i = 0; i < samples; ++i) {
            CStrokePoint p(r + 10 + i * dx, r + 10 + i * dy, 1.0, 0.0, 0);
            const int before = stroke.Count();
            stroke.Add(p);
            NRECT out;
            brush.UpdateAll(&stroke, &info, before, false, &out);
            if (out.IsNull()) continue;
            const auto t0 = std::chrono::steady_clock::now();
            if constexpr (std::is_same_v<TI, CImage64>)
                UpdateMipmapFast(&layer.mipmap, out.x, out.y, out.w, out.h);
            else
                UpdateMipmapFast(&layer.mipmap, out.x, out.y, out.w, out.h, brush.LastWritten());
            mipmapMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        }
    }
    NSetMultiThread(was);
    const double dabs = static_cast<double>(g_dabs);
    state.counters["dabs/s"] = benchmark::Counter(dabs, benchmark::Counter::kIsRate);
    state.counters["dab_ms"] = MangaBench()->Ms(20) / dabs;
    state.counters["writeback_ms"] = MangaBench()->Ms(21) / dabs;
    state.counters["mipmap_ms"] = mipmapMs / dabs;
    state.counters["dabs/stroke"] = dabs / static_cast<double>(state.iterations());
}

void BM_Stroke32(benchmark::State& state) {
    static Layer<CImage32> layer(TBpp32(0xFF805030u));
    Stroke(state, layer);
}
void BM_Stroke8(benchmark::State& state) {
    static Layer<CImage8> layer(TBpp8(200));
    Stroke(state, layer);
}
void BM_Stroke64(benchmark::State& state) {
    static Layer<CImage64> layer(Bpp64(65535, 50000, 3000, 40000));
    Stroke(state, layer);
}

BENCHMARK(BM_Stroke32)
    ->ArgsProduct({{32}, {10, 300, 1000}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_Stroke8)->ArgsProduct({{8}, {300}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Stroke64)->ArgsProduct({{64}, {300}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

namespace {

// The write-back alone: a layer rectangle of range(0)² pixels under a full
// density restored and composited again, serial (range(1) = 0) or in
// tile-row bands.
void BM_WriteBack32(benchmark::State& state) {
    static Layer<CImage32> layer(TBpp32(0xFF805030u));
    const int side = static_cast<int>(state.range(0));
    const bool was = NMultiThread();
    NSetMultiThread(state.range(1) != 0);
    CMangaDensity density;
    density.ResizeDensity(kW, kH);
    CFillInfo<TBpp8> f;
    f.type = kFillCopy;
    f.color = TBpp8(255);
    density.density8.Fill(&f, 1000, 1000, side, side);
    CMangaBrush brush;
    brush.SetType(BRUSH_PEN);
    brush.Set32(&layer.image, &layer.copy, &density, nullptr);
    CBrushInfo brushInfo;
    CMangaBrushUpdateInfo info;
    const NRECT rect(1000, 1000, side, side);
    for (auto _ : state) brush.UpdateBlt32(&brushInfo, &info, &rect);
    NSetMultiThread(was);
    state.counters["Mpx/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * side * side / 1e6,
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WriteBack32)->ArgsProduct({{604, 2004}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
