// Converting a painted 7000 × 10000 32-bit layer to 8 and 1 bits (the copy
// buffer refresh and the levels included, as the command pays them), stepping
// through a 30-frame 1920 × 1080 animation with onion skins, and drawing a
// 50-line balloon at 600 dpi with an outline of 5 pixels.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cstdlib>
#include <string>

#include "engine/base/thread.h"
#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/document/text_balloon.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"

namespace {

using namespace neet;

// Opaque bands of colour with holes and half-transparent stripes, so that
// every tile holds pixels and every rule meets all of its cases.
void Paint(Tile32& store, int x0, int y0, int w, int h, int seed) {
    for (int row = y0 / kTileEdge; row * kTileEdge < y0 + h && row < store.Rows(); ++row) {
        for (int col = x0 / kTileEdge; col * kTileEdge < x0 + w && col < store.Cols(); ++col) {
            CImage32* t = store.TileAlloc(col, row);
            for (int y = 0; y < kTileEdge; ++y) {
                TBpp32* p = t->PixelAddressNC(0, y);
                for (int x = 0; x < kTileEdge; ++x) {
                    const int X = col * kTileEdge + x, Y = row * kTileEdge + y;
                    const bool hole = (X / 40 + Y / 60 + seed) % 3 == 0;
                    const uint32_t a = (Y / 30) % 4 == 0 ? 0x80u : 0xFFu;
                    p[x] = TBpp32(hole ? 0u : a << 24 | (static_cast<uint32_t>(X * 7 + Y * 3 + seed) & 0xFFFFFFu));
                }
            }
        }
    }
}

// The last argument switches the thread fan-out off (0).
struct Threads {
    explicit Threads(int64_t on) { NSetMultiThread(on != 0); }
    ~Threads() { NSetMultiThread(true); }
};

struct PaintedDoc {
    PaintedDoc() {
        doc.Initialize(7000, 10000, LayerType32Bpp);
        source.Resize(7000, 10000);
        Paint(source, 0, 0, 7000, 10000, 0);
    }
    // The layer back to the painted 32-bit layer, outside the timing.
    CMangaLayer* Reset() {
        CMangaLayer* l = doc.ActiveLayer();
        l->kind = LayerType32Bpp;
        l->image32.Copy(source);
        l->ClearUnusedBuffer();
        return l;
    }
    CMangaSystem system;
    CMangaEngine doc{nullptr, &system};
    Tile32 source;
};

PaintedDoc& Painted() {
    static PaintedDoc d;
    return d;
}

void BM_ConvertLayer(benchmark::State& state) {
    const Threads threads(state.range(1));
    PaintedDoc& d = Painted();
    const bool toBits = state.range(0) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        CMangaLayer* l = d.Reset();
        state.ResumeTiming();
        if (toBits)
            d.doc.ConvertLayerTo1bpp(l, nullptr);
        else
            d.doc.ConvertLayerTo8bpp(l, false, nullptr);
    }
    state.SetLabel(std::string(toBits ? "to 1 bit" : "to 8 bits") + (state.range(1) ? ", threads" : ", serial"));
    state.SetItemsProcessed(state.iterations() * int64_t{7000} * 10000);
}
BENCHMARK(BM_ConvertLayer)
    ->Args({8, 1})
    ->Args({8, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// 30 top-level 32-bit frames, each painted over a third of the canvas;
// every step makes the next frame active, which draws both onion skins.
void BM_StepFrames(benchmark::State& state) {
    CMangaSystem system;
    CMangaEngine doc(nullptr, &system);
    doc.Initialize(1920, 1080);
    for (int i = 0; i < 30; ++i) {
        int index = 0;
        CMangaLayer* l = doc.layers.add(&index);
        l->document = &doc;
        l->kind = LayerType32Bpp;
        l->id = i + 1;
        l->Initialize(1920, 1080);
        l->ResizeThumb();
        Paint(l->image32, (i * 41) % 1280, 100, 640, 800, i);
        l->OnUpdate();
    }
    doc.animation->enabled = true;
    int frame = 0;
    for (auto _ : state) {
        frame = (frame + 1) % 30;
        doc.SetActive(frame);
    }
    state.SetLabel("30 frames, 1920 x 1080");
}
BENCHMARK(BM_StepFrames)->Unit(benchmark::kMillisecond);

void BM_Balloon(benchmark::State& state) {
    CTextBalloon b;
    b.SetFont(L"MS UI Gothic", 128);
    b.charSize = 10;  // points: 83 pixels at 600 dpi
    b.edgePixel = 5;
    for (int i = 0; i < 50; ++i) b.AddLine(L"The quick brown fox " + std::to_wstring(i));
    CImage32 out;
    for (auto _ : state) benchmark::DoNotOptimize(b.UpdateImage(&out, 600));
    state.SetLabel(std::to_string(out.Width()) + " x " + std::to_string(out.Height()));
}
BENCHMARK(BM_Balloon)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
