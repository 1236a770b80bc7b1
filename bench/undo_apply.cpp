// Undo and redo as the Edit menu runs them (UndoRedoAct): the record of a
// full-page stroke and of a 2000 × 2000 one on a painted 6000 × 8500 layer
// at 32 and 64 bits (the
// undo captures its redo twin, unpacks, optimises the tiles, rebuilds the
// mipmaps and redraws the part in a 2560 × 1440 view at zoom 0.25; the redo
// unpacks the twin the same way), beside the record's Deflate alone on the
// same page; then the whole-document record of a canvas resize and the turn
// record of a right turn on a 20-layer 4000 × 4000 page. Each undo is timed
// alone, its redo runs with the clock stopped (and the other way round).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "bench/painted_layer.h"
#include "bench/support/a4_page.h"
#include "engine/commands/undo_apply.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/system_settings.h"
#include "engine/document/undo.h"
#include "engine/view/view.h"

namespace {

using namespace neet;

constexpr int kW = 6000, kH = 8500;
constexpr int kWindowW = 2560, kWindowH = 1440;
constexpr int64_t kNoCut = int64_t{1} << 40;  // records never cut in these figures

// A one-layer page of the depth, painted, with a view at zoom 0.25 and an
// undo history holding one stroke record, over the whole page or 2000 × 2000.
struct StrokePage {
    StrokePage(bool wide, bool wholePage) {
        doc.Initialize(kW, kH);
        CMangaLayer* l = doc.layers.add(nullptr);
        l->document = &doc;
        l->kind = wide ? LayerType64Bpp : LayerType32Bpp;
        l->Initialize(kW, kH);
        const Tile32& page = Page32();
        if (wide) {
            for (int r = 0; r < page.Rows(); ++r)
                for (int c = 0; c < page.Cols(); ++c) {
                    if (const CImage32* tile = page.Tile(c, r)) {
                        const TBpp32* from = tile->PixelAddress(0, 0);
                        TBpp64* to = l->image64.TileAlloc(c, r)->PixelAddress(0, 0);
                        for (int i = 0; i < kTileEdge * kTileEdge; ++i) to[i] = Bpp64(from[i]);
                    } else {
                        l->image64.SetTileColor(c, r, Bpp64(page.TileColor(c, r)));
                    }
                }
        } else {
            l->image32.Copy(page);
        }
        l->ResizeThumb();
        l->OnUpdate();
        doc.SetActive(0);
        system.viewFlag1 = false;
        view = std::make_unique<CMangaView>(&doc);
        view->ResizeView(kWindowW, kWindowH);
        view->info->zoom = 0.25;
        view->SetViewCenter(kW * 0.5, kH * 0.5);
        view->UpdateView(0);
        undo.SetCutSize(kNoCut);
        const NRECT stroke = wholePage ? NRECT(0, 0, kW, kH) : NRECT(1500, 2500, 2000, 2000);
        if (wide)
            undo.PushUndoRect(l->image64, &stroke, 0, "Brush");
        else
            undo.PushUndoRect(l->image32, &stroke, 0, "Brush");
    }
    static const Tile32& Page32() {
        static const Tile32* page = [] {
            auto* t = new Tile32;
            kvbench::PaintLayer(*t, kW, kH, &kvbench::RandomColour);
            return t;
        }();
        return *page;
    }

    CMangaSystem system;
    CMangaEngine doc{nullptr, &system};
    std::unique_ptr<CMangaView> view;
    CMangaUndo undo{&doc};
};

// range(0): 32 or 64 bits; range(1): 0 the whole page, 1 2000 × 2000;
// range(2): 0 times the undo, 1 the redo.
void BM_StrokeUndoRedo(benchmark::State& state) {
    StrokePage p(state.range(0) == 64, state.range(1) == 0);
    const bool timeRedo = state.range(2) != 0;
    for (auto _ : state) {
        if (timeRedo) state.PauseTiming();
        benchmark::DoNotOptimize(UndoRedoAct(0, 0, &p.doc, p.view.get(), &p.undo, nullptr));
        if (timeRedo) state.ResumeTiming();
        if (!timeRedo) state.PauseTiming();
        benchmark::DoNotOptimize(UndoRedoAct(1, 0, &p.doc, p.view.get(), &p.undo, nullptr));
        if (!timeRedo) state.ResumeTiming();
    }
}
void StrokeArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"bits", "part", "redo"});
    for (int bits : {32, 64})
        for (int part : {0, 1})
            for (int redo : {0, 1}) b->Args({bits, part, redo});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_StrokeUndoRedo)->Apply(StrokeArgs);

// The record's unpacking alone, into the same painted layer.
void BM_StrokeDeflate(benchmark::State& state) {
    StrokePage p(state.range(0) == 64, true);
    const TUndoData* rec = p.undo.NextUndo();
    CMangaLayer* l = p.doc.LayerAt(0);
    for (auto _ : state) {
        if (rec->packed64) benchmark::DoNotOptimize(rec->packed64->Deflate(l->image64));
        if (rec->packed32) benchmark::DoNotOptimize(rec->packed32->Deflate(l->image32));
    }
    state.counters["record_MiB"] = static_cast<double>(CMangaUndo::Size(rec)) / (1 << 20);
}
BENCHMARK(BM_StrokeDeflate)->ArgNames({"bits"})->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();

// The 20-layer 4000 × 4000 page with a view and a history holding one
// record: range(0) 0 a canvas resize to 4300 × 4200 (whole document), 1 a
// right turn.
struct EditedPage {
    explicit EditedPage(bool turn) : page(4000, 4000) {
        CMangaEngine& doc = page.Doc();
        for (int i = 0; i < doc.layers.Count(); ++i) doc.layers.Item(i)->OnUpdate();
        doc.system->viewFlag1 = false;
        view = std::make_unique<CMangaView>(&doc);
        view->ResizeView(kWindowW, kWindowH);
        view->info->zoom = 0.25;
        view->SetViewCenter(2000, 2000);
        undo.SetCutSize(kNoCut);
        if (turn) {
            doc.Rotate(CMangaEngine::RotateRight, nullptr);
            undo.PushUndoRotate(UndoRotate, UndoRotRight, "Rotate");
        } else {
            undo.PushUndoCore(doc, "Canvas size");
            doc.Resize(4300, 4200, 0, true, nullptr);
        }
        view->UpdateView(0);
    }
    kvbench::CBenchPage page;
    std::unique_ptr<CMangaView> view;
    CMangaUndo undo{&page.Doc()};
};

void BM_PageUndo(benchmark::State& state) {
    EditedPage p(state.range(0) != 0);
    CMangaEngine& doc = p.page.Doc();
    for (auto _ : state) {
        benchmark::DoNotOptimize(UndoRedoAct(0, 0, &doc, p.view.get(), &p.undo, nullptr));
        state.PauseTiming();
        UndoRedoAct(1, 0, &doc, p.view.get(), &p.undo, nullptr);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PageUndo)->ArgNames({"turn"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
