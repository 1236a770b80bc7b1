// The tile-parallel job list on a 4000 × 3000 layer: each scene drawn through
// a list on threads, through a list serially (multithreading off), and
// straight onto the layer one operation after the other ("ST"). Building and
// queuing the list is part of its time; the empty layer is made outside it.
//
// Scenes: 26 rectangle fills of the whole layer (one opaque, 25 at 16), 4,000
// random polygons at opacity 64, 2,000 anti-aliased circles of radius 300,
// 2,000 blits of a 512 × 512 image at 50 %, and a 32 × 32 bicubic mesh warp
// of a 4000 × 3000 layer (one quad per cell).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/base/numeric.h"
#include "engine/base/thread.h"
#include "engine/image/blt.h"
#include "engine/image/circle.h"
#include "engine/image/fill.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/polygon.h"
#include "engine/image/rect_blt.h"
#include "engine/image/texmap.h"
#include "engine/image/tipp.h"

namespace {

using neet::TBpp32;
using neet::Tile32;

constexpr int kW = 4000, kH = 3000;

// One operation both ways: queued on a list, or drawn straight onto the layer.
struct Op {
    std::function<void(neet::TippFunc*)> set;
    std::function<void(Tile32&)> direct;
};

TBpp32 RandomColour() {
    const uint32_t r = neet::NRand() % 255, g = neet::NRand() % 255, b = neet::NRand() % 255;
    return TBpp32(0xFF000000u | r << 16 | g << 8 | b);
}

std::vector<Op> Fills() {
    std::vector<Op> ops;
    for (int i = 0; i < 26; ++i) {
        neet::CFillInfo<TBpp32> info;
        info.type = neet::kFillBlendDA;
        info.color = TBpp32(i == 0 ? 0xFF00FF00u : 0xFF0000FFu);
        info.opacity = i == 0 ? 255 : 16;
        ops.push_back({[=](neet::TippFunc* f) { f->FillRect(info, 5, 5, kW - 10, kH - 10); },
                       [=](Tile32& d) {
                           neet::CFillInfo<TBpp32> copy = info;
                           d.Fill(&copy, 5, 5, kW - 10, kH - 10);
                       }});
    }
    return ops;
}

std::vector<Op> Polygons() {
    neet::NSrand(0);
    std::vector<Op> ops;
    for (int i = 0; i < 4000; ++i) {
        const int bx = neet::NRand() % kW, by = neet::NRand() % kH;
        std::vector<neet::CVector2<double>> points;
        for (int v = 0; v < 4; ++v) {
            const int x = bx + neet::NRand() % 800;
            points.emplace_back(x, by + neet::NRand() % 800);
        }
        const TBpp32 colour = RandomColour();
        ops.push_back({[=](neet::TippFunc* f) { f->FillPolygon(neet::CPolygonInfo(), points, colour, 64); },
                       [=](Tile32& d) {
                           neet::CPolygonInfo info;
                           neet::FillPolygonNZ(&info, &d, points, colour, 64);
                       }});
    }
    return ops;
}

std::vector<Op> Circles() {
    neet::NSrand(0);
    std::vector<Op> ops;
    for (int i = 0; i < 2000; ++i) {
        neet::CCircleInfo<TBpp32> info{};
        info.color = RandomColour();
        info.opacity = 255;
        info.antialias = true;
        info.scale = 5;
        info.stepX = info.stepY = 1;
        info.destAlpha = true;
        info.hardness = 1.0;
        const int x = neet::NRand() % kW;
        const neet::CCirclePos pos{static_cast<double>(x), static_cast<double>(neet::NRand() % kH), 300};
        ops.push_back({[=](neet::TippFunc* f) { f->FillCircle(info, pos); },
                       [=](Tile32& d) { neet::FillCircle(&info, &d, pos); }});
    }
    return ops;
}

// A black square with a white border of 50 pixels.
neet::CImage32& BlitSource() {
    static neet::CImage32* src = [] {
        auto* s = new neet::CImage32(512, 512);
        s->Fill(TBpp32(0xFFFFFFFFu));
        s->Fill(50, 50, 412, 412, TBpp32(0xFF000000u));
        return s;
    }();
    return *src;
}

std::vector<Op> Blits() {
    neet::NSrand(0);
    neet::CImage32* src = &BlitSource();
    neet::CBltInfo<TBpp32> info;
    info.type = neet::TBltType::NormalDA;
    info.opacity = 128;
    std::vector<Op> ops;
    for (int i = 0; i < 2000; ++i) {
        const int x = neet::NRand() % kW;
        const int y = neet::NRand() % kH;
        ops.push_back({[=](neet::TippFunc* f) { f->BltRect(info, x, y, src); },
                       [=](Tile32& d) {
                           neet::CBltInfo<TBpp32> copy = info;
                           neet::BltRect(&copy, &d, x, y, src, 0, 0, 512, 512);
                       }});
    }
    return ops;
}

// A painted layer with opaque and half-transparent checks and fine detail.
Tile32& WarpSource() {
    static Tile32* src = [] {
        auto* s = new Tile32;
        s->Resize(kW, kH);
        for (int r = 0; r < s->Rows(); ++r) {
            for (int c = 0; c < s->Cols(); ++c) {
                neet::CImage32* t = s->TileAlloc(c, r);
                for (int y = 0; y < neet::kTileEdge; ++y) {
                    for (int x = 0; x < neet::kTileEdge; ++x) {
                        const uint32_t X = c * neet::kTileEdge + x, Y = r * neet::kTileEdge + y;
                        const uint32_t a = ((X / 64 + Y / 64) & 1) ? 0xFF000000u : 0x80000000u;
                        t->PixelSet(x, y, TBpp32(a | ((X * 97u + Y * 131u) & 0xFFFFFFu)));
                    }
                }
            }
        }
        return s;
    }();
    return *src;
}

// 32 × 32 cells; inner grid points move in a gentle wave, as a mesh warp
// bends a layer.
std::vector<Op> MeshWarp() {
    constexpr int kCells = 32;
    Tile32* src = &WarpSource();
    neet::CTexmapInfo info;
    info.sampling = 2;
    auto point = [](int i, int j) {
        const double u = static_cast<double>(kW) * i / kCells, v = static_cast<double>(kH) * j / kCells;
        const bool inner = i > 0 && i < kCells && j > 0 && j < kCells;
        const double dx = inner ? 40 * std::sin(j * 0.4) : 0, dy = inner ? 30 * std::cos(i * 0.3) : 0;
        return neet::TTexmapVertex{u + dx, v + dy, u, v};
    };
    std::vector<Op> ops;
    for (int j = 0; j < kCells; ++j) {
        for (int i = 0; i < kCells; ++i) {
            neet::CTexmapVertex quad;
            for (auto [di, dj] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}}) {
                const neet::TTexmapVertex p = point(i + di, j + dj);
                quad.Add(p.x, p.y, p.u, p.v);
            }
            ops.push_back({[=](neet::TippFunc* f) { f->BltTexmap(info, quad, src); },
                           [=](Tile32& d) {
                               neet::CTexmapVertex q = quad;
                               neet::TexmapOld<Tile32, Tile32>(&info, &d, src, nullptr, &q);
                           }});
        }
    }
    return ops;
}

// range(0): the scene; range(1): 0 list on threads, 1 list serially, 2 direct.
void BM_Tipp(benchmark::State& state) {
    static const std::function<std::vector<Op>()> kScenes[] = {Fills, Polygons, Circles, Blits, MeshWarp};
    static const char* const kNames[] = {"26 fills", "4000 polygons", "2000 circles", "2000 blits",
                                         "32x32 bicubic mesh warp"};
    static const char* const kModes[] = {"list, threads", "list, serial", "ST"};
    const std::vector<Op> ops = kScenes[state.range(0)]();
    const int mode = static_cast<int>(state.range(1));
    Tile32 dst;
    for (auto _ : state) {
        state.PauseTiming();
        dst.Resize(kW, kH);  // empties it
        neet::NSetMultiThread(mode != 1);
        state.ResumeTiming();
        if (mode == 2) {
            for (const Op& op : ops) op.direct(dst);
        } else {
            neet::Tipp list(&dst);
            for (const Op& op : ops) {
                neet::TippFunc* f = list.CreateFunc();
                op.set(f);
                list.Push(f);
            }
            list.Execute();
        }
    }
    neet::NSetMultiThread(true);
    state.SetLabel(std::string(kNames[state.range(0)]) + ", " + kModes[mode]);
}
BENCHMARK(BM_Tipp)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1, 2}})
    ->ArgNames({"scene", "mode"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

}  // namespace
