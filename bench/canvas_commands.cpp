// The canvas and layer commands of the Image and layer menus on big pages:
// a quarter turn of the 20-layer page at 4000 × 4000 (the undo that turns it
// back between runs is not timed); trimming it to its top-left quarter, with
// the bytes of the undo record as a counter; mirroring a 6000 × 8000 32-bit
// layer whole and through an elliptical selection; growing a 6000 × 8000
// 8-bit line-art layer by 3, round and square, with and without a selection.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "bench/support/a4_page.h"
#include "engine/commands/canvas_commands.h"
#include "engine/commands/layer_flip.h"
#include "engine/commands/layer_grow.h"
#include "engine/commands/undo_apply.h"
#include "engine/document/layer.h"
#include "engine/document/select.h"
#include "engine/document/undo.h"
#include "engine/image/image_tile.h"
#include "engine/image/point_access.h"
#include "engine/input/control.h"
#include "engine/input/event.h"
#include "engine/view/view.h"

namespace {

using namespace neet;

// A document with its view, history and dispatcher.
struct Session {
    explicit Session(CMangaEngine& d) : doc(d), view(&d), undo(&d), event(&view, &undo, &control, nullptr) {}
    void Activate(int i) {
        doc.layers.entries.SetCurrent(i);
        doc.layers.marks.SetCurrent(i);
        doc.UpdateCopy();
    }
    void Undo() { UndoRedoAct(0, 0, &doc, &view, &undo, nullptr); }
    CMangaEngine& doc;
    CMangaView view;
    CMangaUndo undo;
    CMangaControl control;
    CMangaEvent event;
};

void BM_RotateQuarter(benchmark::State& state) {
    kvbench::CBenchPage page(4000, 4000);
    Session s(page.Doc());
    for (auto _ : state) {
        EventRotate(&s.event, CanvasRotRight, nullptr);
        state.PauseTiming();
        s.Undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RotateQuarter)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_TrimToHalf(benchmark::State& state) {
    kvbench::CBenchPage page(4000, 4000);
    Session s(page.Doc());
    double bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CMangaSelect* sel = s.doc.ActiveSelect();
        sel->mask.Clear();
        sel->mask.Resize(s.doc.width, s.doc.height);
        for (int y = 0; y < 2000; ++y)
            for (int x = 0; x < 2000; ++x) PointSet(&sel->mask, x, y, TBpp8(255));
        sel->type = SelectTypeRect;
        state.ResumeTiming();
        EventTrim(&s.event, true, nullptr);
        state.PauseTiming();
        bytes = static_cast<double>(CMangaUndo::Size(&s.undo.undo[CMangaUndo::Slot(s.undo.head - 1)]));
        s.Undo();
        state.ResumeTiming();
    }
    state.counters["undoMB"] = bytes / 1e6;
}
BENCHMARK(BM_TrimToHalf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

constexpr int kW = 6000, kH = 8000;

// A 6000 × 8000 page with one layer of the kind, painted with diagonal bands,
// and an ellipse selection over its middle when asked.
struct BigLayer {
    BigLayer(TLayerType kind, bool ellipse) {
        doc.Initialize(kW, kH);
        CMangaLayer* l = doc.layers.add(nullptr);
        l->document = &doc;
        l->kind = kind;
        l->id = 1;
        l->Initialize(kW, kH);
        for (int y = 0; y < kH; y += 2)
            for (int x = (y / 2) % 40; x < kW; x += 40) {
                if (kind == LayerType32Bpp) PointSet(&l->image32, x, y, TBpp32(0xFF204080u));
                if (kind == LayerType8Bpp) PointSet(&l->image8, x, y, TBpp8(255));
            }
        s = std::make_unique<Session>(doc);
        s->Activate(0);
        if (ellipse) {
            CMangaSelect* sel = doc.ActiveSelect();
            for (int y = 0; y < kH; ++y) {
                const double t = (y - kH / 2.0) / (kH * 0.4);
                if (std::abs(t) >= 1) continue;
                const int half = static_cast<int>(kW * 0.4 * std::sqrt(1 - t * t));
                for (int x = kW / 2 - half; x < kW / 2 + half; ++x) PointSet(&sel->mask, x, y, TBpp8(255));
            }
            sel->type = SelectTypeShape;
        }
    }
    CMangaSystem system;
    CMangaEngine doc{nullptr, &system};
    std::unique_ptr<Session> s;
};

void BM_Mirror32(benchmark::State& state) {
    BigLayer b(LayerType32Bpp, state.range(0) != 0);
    for (auto _ : state) {
        EventLayerMirror(&b.s->event);
        state.PauseTiming();
        b.s->Undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Mirror32)->Arg(0)->Arg(1)->ArgName("ellipse")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_Extend8(benchmark::State& state) {
    BigLayer b(LayerType8Bpp, state.range(1) != 0);
    for (auto _ : state) {
        EventLayerExtend(&b.s->event, 3, state.range(0) != 0, nullptr);
        state.PauseTiming();
        b.s->Undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Extend8)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->ArgNames({"round", "ellipse"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

}  // namespace
