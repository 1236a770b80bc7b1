// The clipboard commands and the filter bracket on large documents: copy
// merged and paste of a 20-layer 6000 × 8000 page, the cut of an elliptical
// selection of a 6000 × 8000 layer, the bracket's closing call on a painted
// 10000 × 10000 layer, and beside them the raw clipboard round trip of a
// 6000 × 8000 layer.
#include <benchmark/benchmark.h>
#include <QGuiApplication>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "bench/painted_layer.h"
#include "bench/support/a4_page.h"
#include "engine/commands/clipboard_commands.h"
#include "engine/commands/filter_bracket.h"
#include "engine/commands/undo_apply.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/select.h"
#include "engine/document/system_settings.h"
#include "engine/document/undo.h"
#include "engine/image/clipboard.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/input/control.h"
#include "engine/input/event.h"
#include "engine/view/view.h"

namespace {

using namespace neet;

// A document with its view, history and dispatcher.
struct Desk {
    // The event is declared after view, undo and control, so their addresses point at members
    // already built when it is constructed. The document is only referenced: the desk does not own
    // it.
    explicit Desk(CMangaEngine& d) : doc(d), view(&d), undo(&d), event(&view, &undo, &control, nullptr) {}
    CMangaEngine& doc;
    CMangaView view;
    CMangaUndo undo;
    CMangaControl control;
    CMangaEvent event;
};

// The page is built once, on first use, and never freed; the copy and paste benchmarks share the
// same document.
kvbench::CBenchPage& Page() {
    static auto* page = new kvbench::CBenchPage(6000, 8000);
    return *page;
}

void BM_CopyMergedPage(benchmark::State& state) {
    Desk d(Page().Doc());
    for (auto _ : state) EventCopyCombined(&d.event);
}
BENCHMARK(BM_CopyMergedPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PasteMergedPage(benchmark::State& state) {
    Desk d(Page().Doc());
    // The merged copy is taken once, before the loop, so every timed paste reads the same
    // clipboard contents.
    EventCopyCombined(&d.event);
    for (auto _ : state) {
        benchmark::DoNotOptimize(EventPaste(&d.event, 0));
        state.PauseTiming();
        // Between runs, untimed, the current layer is removed and the history cleared, so undo
        // records do not pile up across iterations.
        d.doc.RemoveLayer(d.doc.layers.Current());
        d.undo.Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PasteMergedPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A painted 32-bit layer alone in a document, with an elliptical selection
// inscribed in the canvas.
struct LayerDoc {
    // `system` is declared before `doc`, so it is already built when `doc` receives its address.
    LayerDoc(int w, int h, bool ellipse) : doc(nullptr, &system) {
        doc.Initialize(w, h);
        CMangaLayer* l = doc.layers.add(nullptr);
        l->document = &doc;
        l->kind = LayerType32Bpp;
        kvbench::PaintLayer(l->image32, w, h, &kvbench::RandomColour);
        doc.SetActive(0);
        if (!ellipse) return;
        Tile8& m = doc.ActiveSelect()->mask;
        // For each row, `dy` is the row centre's offset from the middle scaled to -1..1, and
        // `half` is half the chord. At 6000 × 8000, row 0 gives `dy` = -0.999875 and `half` ≈
        // 47.4, so pixels 2952 to 3046 are set.
        const double rx = w / 2.0, ry = h / 2.0;
        for (int y = 0; y < h; ++y) {
            const double dy = (y + 0.5 - ry) / ry;
            const double half = dy * dy < 1 ? rx * std::sqrt(1 - dy * dy) : 0;
            // Chords narrower than one pixel, at the very top and bottom, draw nothing.
            if (half >= 1)
                m.DrawXLine(static_cast<int>(rx - half), static_cast<int>(rx + half) - 1, y, TBpp8(255), 255);
        }
        doc.ActiveSelect()->type = SelectTypeShape;
    }
    CMangaSystem system;
    CMangaEngine doc;
};

void BM_CutEllipse(benchmark::State& state) {
    // Built and painted once, outside timing, and kept for every run of this benchmark.
    static LayerDoc* ld = new LayerDoc(6000, 8000, true);
    Desk d(ld->doc);
    for (auto _ : state) {
        benchmark::DoNotOptimize(EventCut(&d.event));
        state.PauseTiming();
        // The cut is undone and the history cleared untimed, so each iteration cuts the same
        // pixels from the restored layer.
        UndoRedoAct(0, 0, &d.doc, &d.view, &d.undo, nullptr);
        d.undo.Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CutEllipse)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_FilterAfter(benchmark::State& state) {
    // No selection here, and nothing is undone between calls, so each iteration runs on the same
    // desk and layer.
    static LayerDoc* ld = new LayerDoc(10000, 10000, false);
    Desk d(ld->doc);
    for (auto _ : state) EventFilterAfter(&d.event);
}
BENCHMARK(BM_FilterAfter)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Shared by both raw clipboard benchmarks and built only once.
LayerDoc& RawLayer() {
    static LayerDoc* ld = new LayerDoc(6000, 8000, false);
    return *ld;
}

void BM_RawCopy(benchmark::State& state) {
    Tile32& layer = RawLayer().doc.LayerAt(0)->image32;
    for (auto _ : state) benchmark::DoNotOptimize(SetClipboard(&layer));
}
BENCHMARK(BM_RawCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_RawRoundTrip(benchmark::State& state) {
    Tile32& layer = RawLayer().doc.LayerAt(0)->image32;
    CImage32 back;
    for (auto _ : state) {
        // Setting and then reading back in one iteration makes the time cover both directions of
        // the round trip.
        SetClipboard(&layer);
        int depth = 0;
        benchmark::DoNotOptimize(GetClipImage(&back, nullptr, nullptr, &depth));
    }
}
BENCHMARK(BM_RawRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    // The last argument 0 keeps any platform the caller already set; otherwise Qt runs offscreen,
    // without a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
