// The canvas view's final transfer and the free transform of a layer.
//
// View: a 2560 x 1440 window shows a 6000 x 8500 page at 37 % zoom, turned
// 30 degrees and mirrored. The view composes the page from its 50 % mipmap
// level into a work image that covers the turned window, then draws that
// with BltRot32MT at the remaining zoom 0.74. Only that last draw is timed
// here; the frame budget at 60 frames per second is 16.7 ms.
//
// Free transform: a 4000 x 4000 layer mapped bicubically through a skewed
// quad, once on one thread and once split over destination tiles the way the
// tile job list runs it.
//
// Quarter turn: a fully painted 4000 x 4000 layer turned right in place.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/base/rect.h"
#include "engine/base/thread.h"
#include "engine/image/blt_rot.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/rotate90.h"
#include "engine/image/texmap.h"

namespace {

using neet::Tile32;

constexpr int kViewW = 2560, kViewH = 1440;
constexpr double kZoom = 0.37, kLevelScale = 0.5, kAngle = 30.0 * 3.14159265358979323846 / 180.0;

// A 50 % level of a page: paper white with painted areas and fine detail, so
// neighbouring pixels differ the way line art and tone do.
void PaintPageLevel(neet::CImage32& level) {
    level.Resize(6000 / 2, 8500 / 2);
    for (int y = 0; y < level.Height(); ++y) {
        neet::TBpp32* row = level.PixelAddress(0, y);
        for (int x = 0; x < level.Width(); ++x) {
            uint32_t c = 0xFFFFFFFFu;
            if ((x / 40 + y / 40) % 7 == 0) c = 0xFF000000u | ((x * 2654435761u + y * 40503u) & 0xFFFFFFu);
            if (x > 600 && x < 1500 && y > 900 && y < 2200) c = 0xFF304060u;
            row[x] = neet::TBpp32(c);
        }
    }
}

// The work image the view sizes for a turned, zoomed window (the bounding box
// of the window turned by the angle, divided by the remaining zoom, rounded up
// to even), filled with paper grey and the page level in its middle.
void MakeViewWork(neet::CImage32& work, const neet::CImage32& level, double remaining) {
    const double c = std::fabs(std::cos(kAngle)), s = std::fabs(std::sin(kAngle));
    const double bw = (kViewW + 4) * c + (kViewH + 4) * s, bh = (kViewW + 4) * s + (kViewH + 4) * c;
    int w = static_cast<int>(bw / remaining + 1.0), h = static_cast<int>(bh / remaining + 1.0);
    w += w & 1;
    h += h & 1;
    work.Resize(w, h);
    work.Fill(neet::TBpp32(0xFF808080u));
    work.Blt((w - level.Width()) / 2, (h - level.Height()) / 2, &level);
}

struct ViewScene {
    neet::CImage32 level, work, dest;
    ViewScene() {
        PaintPageLevel(level);
        MakeViewWork(work, level, kZoom / kLevelScale);
        dest.Resize(kViewW, kViewH);
    }
};

ViewScene& Scene() {
    static ViewScene scene;
    return scene;
}

// range(0): 1 bilinear (still frames), 0 nearest (while turning).
// range(1): 1 threaded BltRot32MT, 0 serial BltRot32.
void BM_ViewRotatedMirrored(benchmark::State& state) {
    ViewScene& v = Scene();
    const bool aa = state.range(0) != 0, threaded = state.range(1) != 0;
    neet::CVector2<double> mirror(-1, 1);
    const double remaining = kZoom / kLevelScale;
    const int cx = v.work.Width() / 2, cy = v.work.Height() / 2;
    for (auto _ : state) {
        if (threaded)
            neet::BltRot32MT(&v.dest, &v.work, kAngle, remaining, aa, &mirror, cx, cy);
        else
            neet::BltRot32(&v.dest, &v.work, kAngle, remaining, aa, &mirror, cx, cy);
        benchmark::ClobberMemory();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(std::string("work ") + std::to_string(v.work.Width()) + "x" + std::to_string(v.work.Height()) +
                   ", threads " + std::to_string(threaded ? neet::NProperThreadNum() : 1));
}
BENCHMARK(BM_ViewRotatedMirrored)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"aa", "mt"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---------------------------------------------------------------------------

constexpr int kLayer = 4000;

void PaintLayer(Tile32& layer) {
    layer.Resize(kLayer, kLayer);
    for (int r = 0; r < layer.Rows(); ++r) {
        for (int c = 0; c < layer.Cols(); ++c) {
            neet::CImage32* t = layer.TileAlloc(c, r);
            for (int y = 0; y < neet::kTileEdge; ++y) {
                neet::TBpp32* row = t->PixelAddress(0, y);
                for (int x = 0; x < neet::kTileEdge; ++x) {
                    const int X = c * neet::kTileEdge + x, Y = r * neet::kTileEdge + y;
                    const uint32_t a = ((X / 64 + Y / 64) & 1) ? 0xFF000000u : 0x80000000u;
                    row[x] = neet::TBpp32(a | ((X * 97u + Y * 131u) & 0xFFFFFFu));
                }
            }
        }
    }
}

neet::CTexmapVertex SkewedQuad() {
    neet::CTexmapVertex q;
    q.Add(210.5, 120.25, 0, 0);
    q.Add(3890.0, 310.0, kLayer, 0);
    q.Add(3780.75, 3905.5, kLayer, kLayer);
    q.Add(95.0, 3700.0, 0, kLayer);
    return q;
}

struct TransformScene {
    Tile32 src;
    TransformScene() { PaintLayer(src); }
};

TransformScene& Transform() {
    static TransformScene scene;
    return scene;
}

// One destination tile per work item: the quad moved into the tile's own
// coordinates and mapped into the tile's pixels.
struct TileJob {
    const Tile32* src;
    neet::CImage32* tile;
    int ox, oy;
    const neet::CTexmapInfo* info;
};

void TileJobFunc(void* arg) {
    int slot, threads, id;
    auto* job = static_cast<TileJob*>(neet::GetParallelFuncParam(arg, slot, threads, id));
    neet::CTexmapVertex q = SkewedQuad();
    for (int i = 0; i < q.Num(); ++i) {
        q.Vertex(i)->x -= job->ox;
        q.Vertex(i)->y -= job->oy;
    }
    neet::TexmapOld(job->info, job->tile, const_cast<Tile32*>(job->src), nullptr, &q);
}

void MapByTiles(Tile32& dst, const Tile32& src, const neet::CTexmapInfo& info) {
    std::vector<TileJob> jobs;
    for (int r = 0; r < dst.Rows(); ++r)
        for (int c = 0; c < dst.Cols(); ++c)
            if (neet::CImage32* t = dst.TileAlloc(c, r))
                jobs.push_back({&src, t, c * neet::kTileEdge, r * neet::kTileEdge, &info});
    std::vector<void*> list;
    for (TileJob& j : jobs) list.push_back(&j);
    neet::NRunInfo run(&TileJobFunc, nullptr);
    neet::NRun(&run, list);
}

// range(0): 0 one TexmapOld over the whole layer, 1 one per destination tile
// through NRun.
void BM_FreeTransformBicubic(benchmark::State& state) {
    Tile32& src = Transform().src;
    Tile32 dst;
    neet::CTexmapInfo info;
    info.sampling = 2;
    for (auto _ : state) {
        state.PauseTiming();
        dst.Resize(kLayer, kLayer);
        state.ResumeTiming();
        if (state.range(0) == 0) {
            neet::CTexmapVertex q = SkewedQuad();
            neet::TexmapOld(&info, &dst, &src, nullptr, &q);
        } else {
            MapByTiles(dst, src, info);
        }
    }
}
BENCHMARK(BM_FreeTransformBicubic)->Arg(0)->Arg(1)->ArgName("tiles")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_RotRightTileFullLayer(benchmark::State& state) {
    Tile32& painted = Transform().src;
    Tile32 layer, work;
    for (auto _ : state) {
        state.PauseTiming();
        layer.Copy(painted);
        state.ResumeTiming();
        neet::RotRightTile(layer, work, nullptr);
    }
}
BENCHMARK(BM_RotRightTileFullLayer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
