// One view frame of a comic page held as vector objects: 200 panel frames,
// 50 text blocks and ten placed images of 2000 × 1500 on an A4 page at
// 600 dpi, drawn into a 2560 × 1440 image at zoom 0.5 and 1. Serially, each
// object drawn once over the whole image, and in 12 bands of 120 rows, each
// band with its own cache and row-cache slot, on the workers (as the
// compositor draws a vector layer) or one band after another.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/base/thread.h"
#include "engine/document/core.h"
#include "engine/document/vector_object.h"
#include "engine/image/image.h"

namespace {

using namespace neet;

constexpr int kViewW = 2560, kViewH = 1440;
constexpr int kBands = kNRunThreads;

struct Page {
    Page() : core(nullptr, nullptr) {
        core.width = 4961;
        core.height = 7016;
        // Panels: a 10 × 20 grid, every third one slanted, the rest boxes.
        for (int i = 0; i < 200; ++i) {
            const double x = 150 + (i % 10) * 465, y = 200 + (i / 10) * 330;
            CMangaVector& v = Add();
            if (i % 3 == 0)
                v.SetFrame({{x, y}, {x + 440, y + 12}, {x + 430, y + 310}, {x + 6, y + 300}}, 8);
            else
                v.SetFrameRect(x, y, 440, 310, 8);
        }
        // Text: lettering of 360 × 120, half anti-aliased in 32 bits, half in 1 bit.
        CImage32 soft;
        soft.Resize(360, 120);
        CImage1 hard;
        hard.Resize(360, 120);
        for (int y = 0; y < 120; ++y) {
            for (int x = 0; x < 360; ++x) {
                const bool ink = ((x / 6 + y / 10) % 3) == 0;
                soft.PixelSetNC(x, y, TBpp32(ink ? 0xFF000000u : (x % 6 == 0 ? 0x80000000u : 0u)));
                hard.PixelSetNC(x, y, TBpp1(ink ? 1 : 0));
            }
        }
        for (int i = 0; i < 50; ++i) {
            CMangaVector& v = Add();
            if (i % 2 == 0)
                v.SetImg32(&soft, VectorText);
            else
                v.SetImg1(&hard, VectorText);
            v.rect.x = 300 + (i % 5) * 900;
            v.rect.y = 300 + (i / 5) * 650;
        }
        // Photographs: ten of 2000 × 1500, most shrunk, some at 300 dpi.
        CImage32 photo;
        photo.Resize(2000, 1500);
        for (int y = 0; y < photo.Height(); ++y) {
            TBpp32* p = photo.PixelAddressNC(0, y);
            for (int x = 0; x < photo.Width(); ++x)
                p[x] = TBpp32(0xFF000000u | (static_cast<uint32_t>(x * 7 + y * 3) & 0xFFFFFFu));
        }
        for (int i = 0; i < 10; ++i) {
            CMangaVector& v = Add();
            v.SetImg32(&photo, VectorImage);
            v.rect.x = 200 + (i % 2) * 2300;
            v.rect.y = 300 + (i / 2) * 1350;
            v.prop.zoomx = v.prop.zoomy = 0.6 + 0.1 * (i % 3);
            if (i % 4 == 0) v.prop.dpi = 300;
        }
    }
    CMangaVector& Add() {
        objects.push_back(std::make_unique<CMangaVector>());
        objects.back()->SetParent(&core);
        return *objects.back();
    }
    CMangaCore core;
    std::vector<std::unique_ptr<CMangaVector>> objects;
};

Page& Shared() {
    static Page page;
    return page;
}

// The view over the page's middle at the zoom given in percent.
CRenderVectorInfo View(int64_t percent) {
    CRenderVectorInfo info;
    info.sx = info.sy = percent / 100.0;
    info.ox = -(4961 * info.sx - kViewW) * 0.5;
    info.oy = -(7016 * info.sy - kViewH) * 0.5;
    info.aaMode = 1;
    info.hideGuides = true;
    return info;
}

void BM_VectorFrameSerial(benchmark::State& state) {
    Page& page = Shared();
    CRenderVectorInfo info = View(state.range(0));
    CImage32 out;
    out.Resize(kViewW, kViewH);
    for (auto _ : state) {
        out.Fill(TBpp32(0u));
        for (auto& v : page.objects) v->RenderObject(&out, &info);
        benchmark::DoNotOptimize(out.PixelAddress(0, 0));
    }
}
BENCHMARK(BM_VectorFrameSerial)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

struct Band {
    CRenderVectorInfo info;
    CImage32 image;
};

void DrawBand(void* record) {
    int slot = 0, threads = 0, id = 0;
    auto* band = static_cast<Band*>(GetParallelFuncParam(record, slot, threads, id));
    band->image.Fill(TBpp32(0u));
    for (auto& v : Shared().objects) {
        CMangaVectorCache cache;
        v->UpdateEdgeCache(cache, &band->info);
        v->RenderObjectMT(&band->image, &band->info, cache, slot);
    }
}

// The second argument switches the workers off (0): the bands one after another.
void BM_VectorFrameBands(benchmark::State& state) {
    Shared();
    NSetMultiThread(state.range(1) != 0);
    std::vector<Band> bands(kBands);
    std::vector<void*> list;
    for (int k = 0; k < kBands; ++k) {
        bands[k].info = View(state.range(0));
        bands[k].info.oy -= k * (kViewH / kBands);
        bands[k].image.Resize(kViewW, kViewH / kBands);
        list.push_back(&bands[k]);
    }
    for (auto _ : state) {
        NRunInfo run(DrawBand);
        NRun(&run, list);
    }
    NSetMultiThread(true);
}
BENCHMARK(BM_VectorFrameBands)
    ->Args({50, 1})
    ->Args({100, 1})
    ->Args({50, 0})
    ->Args({100, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
