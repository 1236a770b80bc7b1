// A large layer through the system clipboard, and captions drawn by GDI text
// into a display image, as the engine-drawn panels draw them.
#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/image/clipboard.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/image_view.h"
#include "engine/image/text_render.h"

namespace {

using namespace neet;

// An 8000 × 8000 layer whose every tile holds pixels.
Tile32& BigLayer() {
    // The layer is built on the first call and never freed, so all benchmarks share one copy and
    // each pays the fill before its timed loop starts.
    static Tile32* layer = [] {
        auto* t = new Tile32;
        t->Resize(8000, 8000);
        for (int row = 0; row < t->Rows(); ++row)
            for (int col = 0; col < t->Cols(); ++col) {
                // Each 128 × 128 tile gets its own storage. The top byte 0x80 keeps every pixel
                // non-zero, and the low bits vary with position and tile so tiles differ; x=1, y=2
                // in tile (0,0) gives 0x80000008.
                CImage32* tile = t->TileAlloc(col, row);
                for (int y = 0; y < 128; ++y)
                    for (int x = 0; x < 128; ++x)
                        tile->PixelSetNC(x, y, TBpp32(0x80000000u | uint32_t(x * 2 + y * 3 + col + row)));
            }
        return t;
    }();
    return *layer;
}

void BM_Copy32(benchmark::State& state) {
    Tile32& layer = BigLayer();
    for (auto _ : state) benchmark::DoNotOptimize(SetClipboard(&layer));
}
BENCHMARK(BM_Copy32)->Unit(benchmark::kMillisecond);

void BM_CopyPaste32(benchmark::State& state) {
    Tile32& layer = BigLayer();
    CImage32 back;
    for (auto _ : state) {
        // Copying again each iteration makes the timed work a full copy plus paste, not a paste of
        // a clipboard left from earlier.
        SetClipboard(&layer);
        int depth = 0;
        benchmark::DoNotOptimize(GetClipImage(&back, nullptr, nullptr, &depth));
    }
}
BENCHMARK(BM_CopyPaste32)->Unit(benchmark::kMillisecond);

void BM_Captions(benchmark::State& state) {
    CImageViewWin32 view(640, 480);
    view.Fill(TBpp32(0xFFFFFFFFu));
    CTextRender text;
    text.SetFont(L"MS UI Gothic", 128);
    text.SetCharSize(12);
    NRECT r;
    for (auto _ : state) {
        // The 1000 captions form a grid of five columns 120 apart and 30 rows 16 apart; i=7 lands
        // at x=240, y=16.
        for (int i = 0; i < 1000; ++i) text.DrawString(&view, L"Layer 012 ab", (i % 5) * 120, (i / 5) % 30 * 16, &r, true);
    }
    // kIsRate divides the count by elapsed time, giving captions per second.
    state.counters["captions/s"] = benchmark::Counter(1000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Captions)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The last argument 0 keeps a platform the caller already set; offscreen lets the application
    // start without a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
