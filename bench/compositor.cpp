// Flattening documents: a 20-layer 4000 × 4000 page (three folders, one of
// them pass-through, two clipping groups, a halftone and a 64-bit layer,
// painted over most of the canvas) on all workers and serially, against a
// memcpy of a 4000 × 4000 32-bit image; and an A4 page at 600 dpi.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/base/thread.h"
#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/image/blt.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/rect_blt.h"

namespace {

using namespace neet;

uint32_t Hash(int x, int y, int seed) {
    uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
                 static_cast<uint32_t>(seed) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
}

// Strokes rather than noise: runs of 16 pixels share a value, a third of
// them empty, a third opaque, the rest in between.
uint32_t Alpha(int x, int y, int seed) {
    static constexpr uint32_t kSteps[] = {0, 0, 90, 170, 255, 255};
    return kSteps[Hash(x >> 4, y >> 2, seed) % 6];
}

// One 128-row band of the pattern, 64 pixels wider than the canvas so that
// every band of the layer starts elsewhere in it.
template <class Image>
void Band(Image& band, int w, int seed) {
    band.Resize(w + 64, kTileEdge);
    for (int y = 0; y < kTileEdge; ++y) {
        for (int x = 0; x < w + 64; ++x) {
            const uint32_t a = Alpha(x, y, seed), v = Hash(x >> 4, y >> 2, seed + 1);
            if constexpr (std::is_same_v<Image, CImage32>)
                band.PixelSet(x, y, TBpp32(a == 0 ? 0 : a << 24 | (v & 0xFFFFFF)));
            else if constexpr (std::is_same_v<Image, CImage8>)
                band.PixelSet(x, y, TBpp8(static_cast<uint8_t>(a)));
            else
                band.PixelSet(x, y, TBpp1(a > 128 ? 1 : 0));
        }
    }
}

// The store painted over the rectangle, band by band.
template <class Store, class Image>
void Paint(Store& store, const Image& band, int x, int y, int w, int h) {
    CBltInfo<typename Store::PixelType> copy;
    for (int top = y; top < y + h; top += kTileEdge) {
        const int rows = std::min(kTileEdge, y + h - top);
        BltRect(&copy, &store, x, top, const_cast<Image*>(&band), (top / kTileEdge * 37) % 64, 0, w, rows);
    }
}

struct Page {
    CMangaSystem system;
    CMangaEngine doc{nullptr, &system};
    int seed = 0;

    Page(int w, int h) { doc.Initialize(w, h); }

    CMangaLayer* Add(TLayerType kind, int parent = -1) {
        CMangaLayer* l = doc.layers.add(nullptr);
        l->document = &doc;
        l->kind = kind;
        l->id = doc.NextLayerID();
        l->parentId = parent;
        l->Initialize(doc.width, doc.height);
        return l;
    }
    // A layer of the kind painted over most of the canvas.
    CMangaLayer* Painted(TLayerType kind, int parent, TLayerMode mode = LayerModeNormal) {
        CMangaLayer* l = Add(kind, parent);
        l->SetMode(mode);
        const int w = doc.width, h = doc.height;
        const int x = (seed * 331) % (w / 8), y = (seed * 517) % (h / 8);
        const int pw = w - w / 8, ph = h - h / 8;
        ++seed;
        switch (kind) {
        case LayerType1Bpp: {
            CImage1 band;
            Band(band, w, seed);
            Paint(l->image1, band, x, y, pw, ph);
            break;
        }
        case LayerType8Bpp: {
            CImage8 band;
            Band(band, w, seed);
            Paint(l->image8, band, x, y, pw, ph);
            break;
        }
        case LayerType64Bpp: {
            CImage32 band;
            Band(band, w, seed);
            Paint(l->image64, band, x, y, pw, ph);
            break;
        }
        default: {
            CImage32 band;
            Band(band, w, seed);
            Paint(l->image32, band, x, y, pw, ph);
            break;
        }
        }
        return l;
    }
    CMangaLayer* Folder(int id, TLayerMode mode, uint8_t alpha) {
        CMangaLayer* f = Add(LayerTypeFolder);
        f->id = id;
        f->SetMode(mode);
        f->SetAlpha(alpha);
        return f;
    }
};

// 20 entries: paper; a normal folder with three layers and a clipping group;
// a pass-through folder with three layers; a normal folder with two layers
// and a group of base, clipping layer and mask; a halftone layer, a 64-bit
// layer and a 1-bit layer on top.
std::unique_ptr<Page> MakeTwentyLayers() {
    auto p = std::make_unique<Page>(4000, 4000);
    constexpr int kA = 1000, kB = 1001, kC = 1002;
    p->Painted(LayerType32Bpp, -1);
    p->Painted(LayerType32Bpp, kA);
    p->Painted(LayerType32Bpp, kA, LayerModeMul);
    p->Painted(LayerType32Bpp, kA, LayerModeScreen);
    p->Painted(LayerType32Bpp, kA)->SetAlpha(200);
    p->Painted(LayerType32Bpp, kA, LayerModeOverlay)->SetClipping(true);
    p->Folder(kA, LayerModeNormal, 200);
    p->Painted(LayerType32Bpp, kB)->SetAlpha(160);
    p->Painted(LayerType32Bpp, kB, LayerModeOverlay);
    p->Painted(LayerType8Bpp, kB)->SetColor(TBpp32(0xFF304080u));
    p->Folder(kB, LayerModeThrough, 180);
    p->Painted(LayerType32Bpp, kC);
    p->Painted(LayerType32Bpp, kC, LayerModeAdd);
    p->Painted(LayerType32Bpp, kC);
    p->Painted(LayerType32Bpp, kC, LayerModeMul)->SetClipping(true);
    p->Painted(LayerType8Bpp, kC)->SetMasking(true);
    p->Folder(kC, LayerModeNormal, 255);
    CMangaLayer* tone = p->Painted(LayerType8Bpp, -1);
    tone->SetHalftone(HALFTONE_CIRCLE, 60, true);
    tone->UpdateHalftone();
    p->Painted(LayerType64Bpp, -1);
    p->Painted(LayerType1Bpp, -1)->SetColor(TBpp32(0xFFC00000u));
    return p;
}

Page& TwentyLayers() {
    static std::unique_ptr<Page> page = MakeTwentyLayers();
    return *page;
}

void Flatten(benchmark::State& state, Page& page, bool threads) {
    const bool saved = NMultiThread();
    NSetMultiThread(threads);
    Tile32 out;
    out.Resize(page.doc.width, page.doc.height);
    const CRasterizeOption option;
    for (auto _ : state) RasterizeFast(&out, nullptr, &page.doc, option, nullptr);
    NSetMultiThread(saved);
    const int64_t pixels = int64_t{page.doc.width} * page.doc.height;
    state.SetItemsProcessed(state.iterations() * pixels);  // output pixels
    state.SetBytesProcessed(state.iterations() * pixels * 4);
}

void BM_TwentyLayersAllWorkers(benchmark::State& state) { Flatten(state, TwentyLayers(), true); }
BENCHMARK(BM_TwentyLayersAllWorkers)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TwentyLayersSerial(benchmark::State& state) { Flatten(state, TwentyLayers(), false); }
BENCHMARK(BM_TwentyLayersSerial)->Unit(benchmark::kMillisecond)->UseRealTime();

// The yardstick: one 4000 × 4000 32-bit image copied.
void BM_Memcpy4000(benchmark::State& state) {
    const size_t bytes = size_t{4000} * 4000 * 4;
    std::vector<uint8_t> src(bytes, 1), dst(bytes, 0);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), bytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 4000 * 4000);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_Memcpy4000)->Unit(benchmark::kMillisecond)->UseRealTime();

// An A4 page at 600 dpi as a comic page is built: paper, a draft sketch,
// 8-bit ink, a halftone tone, a colour layer and a 1-bit layer of lettering.
std::unique_ptr<Page> MakeA4() {
    auto p = std::make_unique<Page>(4961, 7016);
    p->Painted(LayerType32Bpp, -1);
    p->Painted(LayerType8Bpp, -1)->SetDraft(true);
    p->Painted(LayerType8Bpp, -1);
    CMangaLayer* tone = p->Painted(LayerType8Bpp, -1);
    tone->SetHalftone(HALFTONE_CIRCLE, 60, true);
    tone->UpdateHalftone();
    p->Painted(LayerType32Bpp, -1, LayerModeMul);
    p->Painted(LayerType1Bpp, -1);
    return p;
}

void BM_FlattenA4At600Dpi(benchmark::State& state) {
    static std::unique_ptr<Page> page = MakeA4();
    Flatten(state, *page, true);
}
BENCHMARK(BM_FlattenA4At600Dpi)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
