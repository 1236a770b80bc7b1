// The input thread's queued path over a 2000 × 2000 canvas in a 1280 × 800
// window: a queued gesture of 200 moves from push to drained (events per
// second, the moves thinned and the queue left behind while the thread
// catches up), and the pause at the direction decision of a 2,000-point
// parallel-snapped stroke (the stroke so far restored and drawn again).
#include <benchmark/benchmark.h>
#include <QApplication>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "engine/base/tool_state.h"
#include "engine/document/align.h"
#include "engine/document/engine.h"
#include "engine/input/canvas.h"
#include "engine/input/control.h"
#include "engine/input/event.h"
#include "engine/input/event_thread.h"

namespace {

using namespace neet;

constexpr int kMoves = 200;

std::unique_ptr<QuokkaCanvas> MakeCanvas() {
    auto c = std::make_unique<QuokkaCanvas>();
    c->Initialize(2000, 2000, 72);
    c->OnResize(1280, 800);
    return c;
}

// Press, 200 moves, release with the pen pushed as fast as they come (the
// press opens no stroke here, so the moves are thinned); the iteration ends
// when the thread has drained them.
void BM_QueuedGesture(benchmark::State& state) {
    std::unique_ptr<QuokkaCanvas> canvas = MakeCanvas();
    MangaTool()->SetBrushPen();
    QuokkaEventThread thread;
    thread.Set(canvas.get());
    int64_t depth = 0;
    for (auto _ : state) {
        thread.Push(QuokkaEventThread::EventPress, 100, 100, 1, -1, QuokkaCanvas::TouchMouseLeft);
        for (int i = 0; i < kMoves; ++i)
            thread.Push(QuokkaEventThread::EventMove, 100 + i, 100 + i / 2, 1, -1, QuokkaCanvas::TouchMouseLeft);
        depth += thread.Processing() ? 1 : 0;
        thread.Push(QuokkaEventThread::EventRelease, 300, 200, 1, -1, QuokkaCanvas::TouchMouseLeft);
        while (!thread.Done()) std::this_thread::sleep_for(std::chrono::microseconds(50));
        thread.SetDone(false);
    }
    state.counters["events/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * (kMoves + 2),
                                                    benchmark::Counter::kIsRate);
    state.counters["skipped/gesture"] = static_cast<double>(thread.SkipMoveCount()) /
                                        static_cast<double>(state.iterations());
    state.counters["queued at release"] = static_cast<double>(depth) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_QueuedGesture)->Unit(benchmark::kMillisecond)->UseRealTime();

// The decision of a parallel stroke that has grown to 2,000 points unsnapped
// (as when the stroke stays under 15 px until its release).
void BM_SnapDecision2000(benchmark::State& state) {
    std::unique_ptr<QuokkaCanvas> canvas = MakeCanvas();
    CMangaEvent* e = canvas->Event();
    CMangaEngine* core = canvas->Core();
    int index = 0;
    core->AddLayer32(&index, false, false);
    core->UpdateCopy();
    CBrushInfo pen;
    pen.type = BRUSH_PEN;
    pen.size = pen.R = 8.0;
    e->control->SetBrushPen(&pen);
    e->control->brushShape = 0;
    core->align->SetBrush(AlignBrushParallel);
    e->Mouse()->SetMouseDown(true);
    e->Mouse()->downImageX = 1000;
    e->Mouse()->downImageY = 1000;
    for (auto _ : state) {
        state.PauseTiming();
        e->Brush()->CancelBrush();
        e->control->Clear();
        e->Mouse()->SetMouseDown(true);
        // Points along a slow curl that never leaves 15 px of the first.
        for (int i = 0; i < 2000; ++i)
            e->Brush()->BrushDraw(0, CStrokePoint(1000 + (i % 14), 1000 + (i % 7), 1.0, 0.0, 1000 + i), false, false);
        state.ResumeTiming();
        e->Brush()->SnapRedraw(0);
    }
    e->Brush()->CancelBrush();
    core->align->SetBrush(AlignBrushOff);
    e->control->SetBrushPen(&e->control->ownPen);
}
BENCHMARK(BM_SnapDecision2000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
