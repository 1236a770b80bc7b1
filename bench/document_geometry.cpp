// Whole-canvas changes of a 20-layer 4000 × 4000 document (resample to half,
// a quarter turn, a mirror) and the soft-proof conversion of a 4000 × 4000
// image through a CMYK profile.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/image/fill.h"
#include "tests/support/icc_profiles.h"

namespace {

using neet::CMangaEngine;
using neet::CMangaLayer;

constexpr int kSide = 4000;
constexpr int kLayers = 20;

template <class Store>
void Paint(Store& store, int x, int y, int w, int h, typename Store::PixelType c) {
    neet::CFillInfo<typename Store::PixelType> info;
    info.color = c;
    store.Fill(&info, x, y, w, h);
}

// Layers of every depth (mostly 32-bit, as pages are), each painted over a
// different 60 % of the canvas, and a selection over a quarter of it.
struct Document {
    neet::CMangaSystem system;
    CMangaEngine doc{nullptr, &system};

    Document() {
        doc.Initialize(kSide, kSide);
        for (int i = 0; i < kLayers; ++i) {
            CMangaLayer* l = doc.layers.add(nullptr);
            l->document = &doc;
            l->id = i + 1;
            l->kind = i % 10 == 9  ? neet::LayerType64Bpp
                      : i % 5 == 3 ? neet::LayerType8Bpp
                      : i % 5 == 4 ? neet::LayerType1Bpp
                                   : neet::LayerType32Bpp;
            l->Initialize(kSide, kSide);
            const int x = (i * 137) % 1600, y = (i * 251) % 1600;
            const int w = kSide * 3 / 4, h = kSide * 4 / 5;
            switch (l->kind) {
            case neet::LayerType64Bpp: Paint(l->image64, x, y, w, h, neet::TBpp64(0xFFFF123456789ABCull)); break;
            case neet::LayerType8Bpp: Paint(l->image8, x, y, w, h, neet::TBpp8(uint8_t(40 + i))); break;
            case neet::LayerType1Bpp: Paint(l->image1, x, y, w, h, neet::TBpp1(1)); break;
            default: Paint(l->image32, x, y, w, h, neet::TBpp32(0xFF000000u | uint32_t(i * 0x0A0B0C))); break;
            }
            l->ResizeThumb();
            l->OnUpdate();
        }
        Paint(doc.ActiveSelect()->mask, 0, 0, kSide / 2, kSide / 2, neet::TBpp8(255));
        doc.SetActive(0);
    }
};

Document& Shared() {
    static Document d;
    return d;
}

void BM_ResampleToHalf(benchmark::State& state) {
    Document& src = Shared();
    auto work = std::make_unique<Document>();
    for (auto _ : state) {
        state.PauseTiming();
        work->doc.Copy(&src.doc);
        state.ResumeTiming();
        work->doc.Resample(kSide / 2, kSide / 2, nullptr);
    }
}
BENCHMARK(BM_ResampleToHalf)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each run turns the document once; turning right and left by turns keeps
// its shape.
void BM_RotateQuarter(benchmark::State& state) {
    Document& d = Shared();
    bool right = true;
    for (auto _ : state) {
        d.doc.Rotate(right ? CMangaEngine::RotateRight : CMangaEngine::RotateLeft, nullptr);
        right = !right;
    }
}
BENCHMARK(BM_RotateQuarter)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Mirror(benchmark::State& state) {
    Document& d = Shared();
    for (auto _ : state) d.doc.Rotate(CMangaEngine::RotateMirror, nullptr);
}
BENCHMARK(BM_Mirror)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TransformAutoSoftProof(benchmark::State& state) {
    neet::CMangaEngineCMS cms;
    const auto rgb = kvtest::SRGBProfile(), cmyk = kvtest::CMYKProfile();
    cms.OpenProfileRGB(rgb.data(), uint32_t(rgb.size()));
    cms.OpenProfileCMYK(cmyk.data(), uint32_t(cmyk.size()));
    cms.SetEnabled(true);
    cms.SetCMYKSoftProof(state.range(0) != 0);
    cms.RefreshTransform();
    neet::CImage32 img(kSide, kSide);
    for (int y = 0; y < kSide; ++y) {
        neet::TBpp32* row = img.PixelAddress(0, y);
        for (int x = 0; x < kSide; ++x)
            row[x] = neet::TBpp32(0xFF000000u | (uint32_t(x * 2654435761u >> 8) ^ uint32_t(y)));
    }
    for (auto _ : state) cms.TransformAuto(&img);
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}
// 1: through the CMYK profile; 0: the display transform alone, for comparison.
BENCHMARK(BM_TransformAutoSoftProof)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
