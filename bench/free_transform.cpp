// Four-corner and mesh transforms of a painted 4000 × 4000 32-bit layer,
// bicubic, into a layer of the same size.
//
// Apply: the cells of a perspective grid (depth 6, 4,096 cells), a bilinear
// grid (62 × 62 cells, as a 4000-pixel source asks) and a mesh warp of
// 12 × 12 control cells at 40 divisions (230,400 cells), each exported and
// then drawn either through the tile job list on every core or one cell after
// the other with TexmapOld on the calling thread. The floor beside them: the
// same corners drawn as one affine quad, both ways.
//
// Export: the geometry alone, at the layer's settings and the view's.
//
// Preview: one frame of the view's live preview, a 1000 × 1000 reduced copy
// of the layer (the level the view reads at about 50 % zoom) drawn into a
// 1920 × 1080 32-bit image through CFreeTransformAuto (depth 3, 10 × 10
// bilinear cells) or the mesh at 8 divisions, nearest (as during a drag) and
// bicubic. The goal is 120 frames per second: 8.3 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/thread.h"
#include "engine/image/free_transform.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/texmap.h"
#include "engine/image/tipp.h"

namespace {

using neet::CTexmapVertex;
using neet::Tile32;
using Cells = std::vector<CTexmapVertex>;
using Grid = neet::CFreeTransformMeshGeometry::ControlGrid;

constexpr int kLayer = 4000;
constexpr int kMeshCells = 12;

// Opaque and half-transparent checks with fine detail, every tile allocated.
void Paint(Tile32& img, int size) {
    img.Resize(size, size);
    for (int r = 0; r < img.Rows(); ++r) {
        for (int c = 0; c < img.Cols(); ++c) {
            neet::CImage32* t = img.TileAlloc(c, r);
            for (int y = 0; y < neet::kTileEdge; ++y) {
                for (int x = 0; x < neet::kTileEdge; ++x) {
                    const uint32_t X = c * neet::kTileEdge + x, Y = r * neet::kTileEdge + y;
                    const uint32_t a = ((X / 64 + Y / 64) & 1) ? 0xFF000000u : 0x80000000u;
                    t->PixelSet(x, y, neet::TBpp32(a | ((X * 97u + Y * 131u) & 0xFFFFFFu)));
                }
            }
        }
    }
}

Tile32& Layer() {
    static Tile32* img = [] {
        auto* s = new Tile32;
        Paint(*s, kLayer);
        return s;
    }();
    return *img;
}

Tile32& PreviewLevel() {
    static Tile32* img = [] {
        auto* s = new Tile32;
        Paint(*s, kLayer / 4);
        return s;
    }();
    return *img;
}

// The whole source (size × size) pulled to a convex quadrilateral inside a
// destination of scale × the source size.
CTexmapVertex Corners(double size, double sx, double sy, double ox = 0, double oy = 0) {
    CTexmapVertex c;
    c.Add(ox + 0.08 * sx, oy + 0.05 * sy, 0, 0);
    c.Add(ox + 0.95 * sx, oy + 0.12 * sy, size, 0);
    c.Add(ox + 0.90 * sx, oy + 0.97 * sy, size, size);
    c.Add(ox + 0.03 * sx, oy + 0.88 * sy, 0, size);
    return c;
}

// (kMeshCells + 1)² control points over a size × size source, the inner ones
// moved in a gentle wave, the whole placed at scale into the destination.
Grid Mesh(double size, double scale, double ox = 0, double oy = 0) {
    Grid g(kMeshCells + 1);
    for (int j = 0; j <= kMeshCells; ++j) {
        for (int i = 0; i <= kMeshCells; ++i) {
            const double u = size * i / kMeshCells, v = size * j / kMeshCells;
            const bool inner = i > 0 && i < kMeshCells && j > 0 && j < kMeshCells;
            const double dx = inner ? 0.03 * size * std::sin(j * 0.7) : 0;
            const double dy = inner ? 0.02 * size * std::cos(i * 0.5) : 0;
            g[j].push_back({ox + (u + dx) * scale, oy + (v + dy) * scale, u, v});
        }
    }
    return g;
}

// range(0) of the apply and export benchmarks.
enum Geometry { kAffine, kPersp, kBilinear, kMesh };
const char* const kGeometryNames[] = {"one affine quad", "perspective depth 6", "bilinear 62x62", "mesh 12x12 at 40"};

Cells Export(int geometry) {
    Cells cells;
    const CTexmapVertex corners = Corners(kLayer, kLayer, kLayer);
    switch (geometry) {
    case kAffine: cells.push_back(corners); break;
    case kPersp: {
        neet::CFreeTransformPersp<Tile32, Tile32> persp;
        persp.depth = 6;
        persp.Export(corners, cells);
        break;
    }
    case kBilinear: {
        neet::CFreeTransform<Tile32, Tile32> bilinear;
        bilinear.div = kLayer / 64;
        bilinear.Export(corners, cells);
        break;
    }
    case kMesh: {
        neet::CFreeTransformMesh<Tile32, Tile32> mesh;
        mesh.div = 40;
        mesh.Export(Mesh(kLayer, 1), cells);
        break;
    }
    }
    return cells;
}

// range(0): the geometry; range(1): 0 the tile job list on every core,
// 1 TexmapOld cell after cell on this thread. The export is timed too.
void BM_Apply(benchmark::State& state) {
    Tile32& src = Layer();
    const int geometry = static_cast<int>(state.range(0));
    const bool threads = state.range(1) == 0;
    neet::CTexmapInfo info;
    info.sampling = 2;
    Tile32 dst;
    size_t cells = 0;
    for (auto _ : state) {
        state.PauseTiming();
        dst.Resize(kLayer, kLayer);  // empties it
        state.ResumeTiming();
        Cells list = Export(geometry);
        cells = list.size();
        if (threads) {
            neet::Tipp jobs(&dst);
            for (const CTexmapVertex& cell : list) {
                neet::TippFunc* f = jobs.CreateFunc();
                f->BltTexmap(info, cell, &src);
                jobs.Push(f);
            }
            jobs.Execute();
        } else {
            for (CTexmapVertex& cell : list) neet::TexmapOld<Tile32, Tile32>(&info, &dst, &src, nullptr, &cell);
        }
    }
    state.SetLabel(std::string(kGeometryNames[geometry]) + ", " + std::to_string(cells) + " cells, " +
                   (threads ? "job list, threads" : "serial"));
}
BENCHMARK(BM_Apply)
    ->ArgsProduct({{kAffine, kPersp, kBilinear, kMesh}, {0, 1}})
    ->ArgNames({"geometry", "serial"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

void BM_Export(benchmark::State& state) {
    const int geometry = static_cast<int>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(Export(geometry));
    state.SetLabel(kGeometryNames[geometry]);
}
BENCHMARK(BM_Export)->Arg(kPersp)->Arg(kBilinear)->Arg(kMesh)->ArgName("geometry")->Unit(benchmark::kMillisecond);

// range(0): 0 four corners (perspective, falling back to bilinear), 1 the
// mesh; range(1): the sampling.
void BM_PreviewFrame(benchmark::State& state) {
    constexpr int kW = 1920, kH = 1080, kSize = kLayer / 4;
    Tile32& src = PreviewLevel();
    neet::CTexmapInfo info;
    info.sampling = static_cast<int>(state.range(1));
    neet::CImage32 frame(kW, kH);
    const CTexmapVertex corners = Corners(kSize, 1000, 1000, 460, 40);
    const Grid grid = Mesh(kSize, 1.0, 460, 40);
    for (auto _ : state) {
        state.PauseTiming();
        frame.Fill(neet::TBpp32(0));
        state.ResumeTiming();
        if (state.range(0) == 0) {
            neet::CFreeTransformAuto<neet::CImage32, Tile32> t;
            t.bilinear.div = 10;
            t.persp.depth = 3;
            t.perspective = true;
            t.Blt(&info, &frame, &src, corners);
        } else {
            neet::CFreeTransformMesh<neet::CImage32, Tile32> mesh;
            mesh.div = 8;
            Cells cells;
            mesh.Export(grid, cells);
            for (CTexmapVertex& cell : cells)
                neet::TexmapOld<neet::CImage32, Tile32>(&info, &frame, &src, nullptr, &cell);
        }
    }
    static const char* const kSampling[] = {"nearest", "bilinear", "bicubic"};
    state.SetLabel(std::string(state.range(0) == 0 ? "four corners, depth 3" : "mesh 12x12 at 8") + ", " +
                   kSampling[state.range(1)] + " (goal 8.3 ms)");
}
BENCHMARK(BM_PreviewFrame)
    ->ArgsProduct({{0, 1}, {0, 2}})
    ->ArgNames({"mesh", "sampling"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
