// A two-finger pinch over a 20-layer 6000 × 8000 page in a 2560 × 1440
// canvas: the frames per second of the live gesture redraw through the view
// (as the pinch draws it: zoom and rotation set, the view redrawn, the
// geometry put back) and through the mipmap copy of the whole page (mode 0
// stretched, mode 1 turned), beside a full update of the view in the same
// run; and showing a 600 × 600 dirty rectangle in the window.
#include <benchmark/benchmark.h>
#include <QApplication>

#include <cstdlib>
#include <memory>

#include "bench/support/a4_page.h"
#include "engine/base/system.h"
#include "engine/document/engine.h"
#include "engine/document/undo.h"
#include "engine/input/canvas.h"
#include "engine/input/manager.h"
#include "engine/view/view.h"
#include "engine/view/view_info.h"
#include "platform/win/dib.h"

namespace {

using namespace neet;

constexpr int kPageW = 6000, kPageH = 8000;
constexpr int kWindowW = 2560, kWindowH = 1440;

uint64_t gNow = 1000;
uint64_t BenchTick() { return gNow; }

// The page in a canvas, two fingers down, once per program (never freed:
// the canvas holds the page's document, which the page owns).
QuokkaCanvas& Canvas() {
    static QuokkaCanvas* canvas = [] {
        auto* page = new kvbench::CBenchPage(kPageW, kPageH);
        CMangaEngine& doc = page->Doc();
        for (int i = 0; i < doc.layers.Count(); ++i) doc.layers.Item(i)->OnUpdate();
        doc.system->viewFlag1 = false;  // no pan margin in these figures
        detail::gTickSource = &BenchTick;
        auto* c = new QuokkaCanvas();
        static_cast<void>(c->Data()->core.release());  // the empty document stays with the slot: never freed
        c->Data()->core.reset(&doc);
        c->View()->SetCore(&doc);
        c->Data()->Undo()->SetCore(&doc);
        c->OnResize(kWindowW, kWindowH);
        c->View()->info->SetZoom(0.25);
        c->View()->SetViewCenter(kPageW / 2.0, kPageH / 2.0);
        AM()->SetMultiTouchRotate(true);
        c->OnTouchPress(1000, 700, 1, 1, QuokkaCanvas::TouchFinger);
        c->OnTouchPress(1400, 700, 1, 2, QuokkaCanvas::TouchFinger);
        return c;
    }();
    return *canvas;
}

void Fps(benchmark::State& state) {
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// One live frame of the pinch per iteration: the second finger moves, 30 ms later each time.
void BM_PinchFrame(benchmark::State& state) {
    QuokkaCanvas& c = Canvas();
    const int mode = static_cast<int>(state.range(0));
    AM()->SetMipmapTest(mode >= 0);
    AM()->SetMipmapTestMode(mode < 0 ? 0 : mode);
    AM()->SetViewMode(0);
    AM()->SetMultiTouchRotate(state.range(1) != 0);
    // The mipmap redraw draws the copy the second press renders.
    const int side = (kWindowW + kWindowH) / 2;
    if (mode >= 0) c.GetViewCache(side, side);
    int step = 0;
    for (auto _ : state) {
        gNow += QuokkaCanvas::kGestureRedrawMs;
        const double x = 1400 + (step % 20) * 20, y = 700 + (step % 7) * 15;
        ++step;
        c.OnTouchMove(x, y, 1, 2);
    }
    c.View()->Dirty().Clear();
    Fps(state);
}
BENCHMARK(BM_PinchFrame)
    ->Args({-1, 0})
    ->Args({-1, 1})
    ->Args({0, 1})
    ->Args({1, 1})
    ->ArgNames({"mipmap", "rotate"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The full update of the view at the same place, for comparison.
void BM_FullUpdateView(benchmark::State& state) {
    QuokkaCanvas& c = Canvas();
    for (auto _ : state) c.View()->UpdateView(0);
    c.View()->Dirty().Clear();
    Fps(state);
}
BENCHMARK(BM_FullUpdateView)->Unit(benchmark::kMillisecond)->UseRealTime();

// Showing one 600 × 600 dirty rectangle in the window.
void BM_Win32Repaint600(benchmark::State& state) {
    QuokkaCanvas& c = Canvas();
    const win::HWND wnd = win::CreatePaintWindow(kWindowW, kWindowH);
    for (auto _ : state) {
        c.View()->Dirty().Push(c.View()->View(), 800, 400, 600, 600);
        benchmark::DoNotOptimize(c.Win32Repaint(wnd));
    }
    win::DestroyWindow(wnd);
}
BENCHMARK(BM_Win32Repaint600)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
