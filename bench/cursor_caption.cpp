// The cursor choice and the colour caption per pointer move with the bucket
// tool over an 8000 × 6000 canvas of 30 painted 32-bit layers (most of the
// time goes to the bucket-protect pixel, composited through every layer),
// beside one merged-colour read at the same points in the same run.
#include <benchmark/benchmark.h>
#include <QApplication>

#include <cstdlib>
#include <memory>

#include "engine/base/tool_state.h"
#include "engine/document/engine.h"
#include "engine/image/fill.h"
#include "engine/input/canvas.h"
#include "engine/input/control.h"
#include "engine/input/event.h"
#include "engine/input/manager.h"

namespace {

using namespace neet;

constexpr int kW = 8000, kH = 6000, kLayers = 30;

QuokkaCanvas& Canvas() {
    // Built on first use and never freed, so all four benchmarks read the same canvas and its
    // set-up stays out of their timing.
    static QuokkaCanvas* canvas = [] {
        auto* c = new QuokkaCanvas();
        c->Initialize(kW, kH, 350);
        c->OnResize(1920, 1080);
        CMangaEngine* doc = c->Core();
        NSrand(7);
        // The loop starts at 1, so it adds 29 layers, each with 40 random rectangles.
        for (int i = 1; i < kLayers; ++i) {
            int index = 0;
            CMangaLayer* l = doc->AddLayer32(&index, false, false);
            for (int k = 0; k < 40; ++k) {
                CFillInfo<TBpp32> info;
                info.type = kFillBlendDA;
                info.color = TBpp32(0xFF000000u | static_cast<uint32_t>(NRand()) << 9 | NRand());
                // Opacity ranges from 64 to 255.
                info.opacity = static_cast<uint8_t>(64 + NRand() % 192);
                // Positions run up to 7399 × 5399 and sizes up to 549, so every rectangle ends
                // inside the canvas, at most at 7948 × 5948.
                l->image32.Fill(&info, NRand() % (kW - 600), NRand() % (kH - 600), 50 + NRand() % 500,
                                50 + NRand() % 500);
            }
        }
        // The bucket tool with bucketProtect on is the state whose per-move cost is being
        // measured.
        MangaTool()->SetFillBucket();
        AM()->Control()->bucketProtect = true;
        return c;
    }();
    return *canvas;
}

// A pointer walking across the canvas in 37-pixel steps.
void NextPoint(CMangaEventMouse* m, int& i) {
    // The walk wraps after 4000 moves. The 0.5 puts the point at a pixel centre; i=300 gives
    // (3100.5, 3900.5).
    i = (i + 1) % 4000;
    m->curImageX = (i * 37) % kW + 0.5;
    m->curImageY = (i * 53) % kH + 0.5;
}

void CursorPerMove(benchmark::State& state) {
    CMangaEvent* e = Canvas().Event();
    int i = 0;
    for (auto _ : state) {
        NextPoint(e->Mouse(), i);
        // DoNotOptimize keeps the cursor choice from being discarded as unused.
        benchmark::DoNotOptimize(e->Cursor());
    }
}
BENCHMARK(CursorPerMove)->Unit(benchmark::kMicrosecond);

void CaptionColorPerMove(benchmark::State& state) {
    CMangaEvent* e = Canvas().Event();
    int i = 0;
    for (auto _ : state) {
        NextPoint(e->Mouse(), i);
        e->SetCaptionColor();
    }
}
BENCHMARK(CaptionColorPerMove)->Unit(benchmark::kMicrosecond);

void CursorAndCaptionPerMove(benchmark::State& state) {
    CMangaEvent* e = Canvas().Event();
    int i = 0;
    for (auto _ : state) {
        NextPoint(e->Mouse(), i);
        benchmark::DoNotOptimize(e->Cursor());
        e->SetCaptionColor();
    }
}
BENCHMARK(CursorAndCaptionPerMove)->Unit(benchmark::kMicrosecond);

void OnePixelGet(benchmark::State& state) {
    CMangaEvent* e = Canvas().Event();
    CMangaEngine* doc = e->Core();
    int i = 0;
    for (auto _ : state) {
        NextPoint(e->Mouse(), i);
        // The coordinates are truncated back to whole pixels, so this reads the same points the
        // cursor benchmarks visit.
        benchmark::DoNotOptimize(
            doc->PixelGet(static_cast<int>(e->Mouse()->curImageX), static_cast<int>(e->Mouse()->curImageY)));
    }
}
BENCHMARK(OnePixelGet)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // The last argument 0 keeps a platform the caller already set; offscreen lets the application
    // start without a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
