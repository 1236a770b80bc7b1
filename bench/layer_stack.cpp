// The layer stack commands on the painted 20-layer A4 page at 600 dpi
// (4961 × 7016): merging everything (time and the bytes its undo entry
// holds) beside the parallel compositor alone, duplicating a folder of 10
// painted layers (a whole-document undo snapshot), removing ten marked
// layers, and moving ten marked layers together. Each run works on a fresh
// copy of the page, made outside the timing.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/a4_page.h"
#include "engine/commands/layer_stack.h"
#include "engine/document/compositor.h"
#include "engine/document/engine.h"
#include "engine/document/undo.h"
#include "engine/image/fill.h"
#include "engine/input/control.h"
#include "engine/input/event.h"
#include "engine/view/view.h"

namespace {

using neet::CMangaEngine;
using neet::CMangaLayer;

// A copy of the page with a view, an undo history without a size cut, and
// the window's dispatcher over them.
struct Session {
    explicit Session(const CMangaEngine& page) {
        doc.Copy(&page);
        doc.SetActive(0);
        undo.SetCutSize(int64_t{1} << 40);
        view = std::make_unique<neet::CMangaView>(&doc);
        event = std::make_unique<neet::CMangaEvent>(view.get(), &undo, &control, nullptr);
    }

    neet::CMangaSystem system;
    CMangaEngine doc{nullptr, &system};
    neet::CMangaUndo undo{&doc};
    neet::CMangaControl control;
    std::unique_ptr<neet::CMangaView> view;
    std::unique_ptr<neet::CMangaEvent> event;
};

// Marks the ten layers from the bottom that are not folders, the topmost of
// them active.
void MarkTen(CMangaEngine& doc) {
    doc.layers.ClearSelected();
    int top = -1;
    for (int i = 0, n = 0; i < doc.layers.Count() && n < 10; ++i) {
        if (doc.LayerAt(i)->IsFolder()) continue;
        doc.layers.SetSelected(i, true);
        top = i;
        ++n;
    }
    doc.layers.entries.SetCurrent(top);
    doc.layers.marks.SetCurrent(top);
}

void BM_MergeAll(benchmark::State& state) {
    const CMangaEngine& page = kvbench::A4Page().Doc();
    int64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<Session>(page);
        state.ResumeTiming();
        neet::EventLayerMergeAll(s->event.get());
        state.PauseTiming();
        bytes = neet::CMangaUndo::Size(s->undo.NextUndo());
        s.reset();
        state.ResumeTiming();
    }
    state.counters["undo_MB"] = static_cast<double>(bytes) / (1 << 20);
}
BENCHMARK(BM_MergeAll)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_RasterizeFastAlone(benchmark::State& state) {
    CMangaEngine& page = kvbench::A4Page().Doc();
    neet::Tile32 image;
    image.Resize(page.width, page.height);
    neet::CRasterizeOption option;
    option.SetBGColor(&page);
    for (auto _ : state) neet::RasterizeFast(&image, nullptr, &page, option, nullptr);
}
BENCHMARK(BM_RasterizeFastAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A folder of ten painted 32-bit layers on top of the page, active.
void AddFolderOfTen(CMangaEngine& doc) {
    const int folderId = doc.NextLayerID() + 20;
    for (int k = 0; k < 10; ++k) {
        CMangaLayer* l = doc.layers.add(nullptr);
        l->document = &doc;
        l->kind = neet::LayerType32Bpp;
        l->Initialize(doc.width, doc.height);
        l->id = doc.NextLayerID();
        l->parentId = folderId;
        neet::CFillInfo<neet::TBpp32> fill;
        fill.color = neet::TBpp32(0xC0000000u | static_cast<uint32_t>(k * 0x101010));
        l->image32.Fill(&fill, 300 * k, 400 * k, doc.width / 2, doc.height / 2);
        l->OnUpdate();
    }
    CMangaLayer* folder = doc.layers.add(nullptr);
    folder->document = &doc;
    folder->kind = neet::LayerTypeFolder;
    folder->Initialize(doc.width, doc.height);
    folder->id = folderId;
    doc.SetActive(doc.layers.Count() - 1);
}

void BM_DuplicateFolderOfTen(benchmark::State& state) {
    const CMangaEngine& page = kvbench::A4Page().Doc();
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<Session>(page);
        AddFolderOfTen(s->doc);
        state.ResumeTiming();
        neet::EventLayerDuplicate(s->event.get());
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DuplicateFolderOfTen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_RemoveTenMarked(benchmark::State& state) {
    const CMangaEngine& page = kvbench::A4Page().Doc();
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<Session>(page);
        MarkTen(s->doc);
        state.ResumeTiming();
        neet::EventLayerRemove(s->event.get());
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RemoveTenMarked)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Ten marked layers dragged together by (37, 21) and committed; each run
// moves them back the other way.
void BM_GroupMoveOfTen(benchmark::State& state) {
    Session s(kvbench::A4Page().Doc());
    MarkTen(s.doc);
    double sign = 1;
    for (auto _ : state) {
        neet::EventLayerMove_Moving(s.event.get(), neet::CVector2<double>(37 * sign, 21 * sign));
        neet::EventLayerMove(s.event.get(), true);
        sign = -sign;
    }
}
BENCHMARK(BM_GroupMoveOfTen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

}  // namespace
