// Floating pixels in a canvas view: the shared 6000 × 8500 page in a
// 2560 × 1440 window with a 4000 × 4000 selection on its most painted
// 32-bit layer. Lifting a transform (the copy, the mask, the pyramid) in ms;
// the redraw per drag step of a rotate-zoom, a free transform in
// perspective and a 12 × 12-cell mesh at zooms 0.25 and 1, and of a moving
// part per mouse move, in frames per second (the goal is 30), beside the
// same redraw with nothing floating.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/a4_page.h"
#include "engine/base/thread.h"
#include "engine/document/engine.h"
#include "engine/image/fill.h"
#include "engine/view/floating/view_floating.h"
#include "engine/view/view.h"

namespace {

using namespace neet;

constexpr int kPageW = 6000, kPageH = 8500;
constexpr int kWindowW = 2560, kWindowH = 1440;
const NRECT kSelection(1000, 2000, 4000, 4000);

// The page with its levels built, the selection made and the most painted
// 32-bit layer active, once per program.
CMangaEngine& Page() {
    static kvbench::CBenchPage* page = [] {
        auto* p = new kvbench::CBenchPage(kPageW, kPageH);
        CMangaEngine& doc = p->Doc();
        int best = 0, tiles = -1;
        for (int i = 0; i < doc.layers.Count(); ++i) {
            CMangaLayer* l = doc.layers.Item(i);
            l->OnUpdate();
            if (l->Is32Bpp() && l->image32.AllocatedTileCount() > tiles) {
                tiles = l->image32.AllocatedTileCount();
                best = i;
            }
        }
        doc.SetActive(best);
        CMangaSelect* s = doc.ActiveSelect();
        CFillInfo<TBpp8> fill;
        fill.color = TBpp8(255);
        s->mask.Fill(&fill, kSelection.x, kSelection.y, kSelection.w, kSelection.h);
        s->OnUpdate();
        doc.system->viewFlag1 = false;  // no pan in these figures
        return p;
    }();
    return page->Doc();
}

struct ViewAt {
    CMangaView view{&Page()};
    explicit ViewAt(double zoom) {
        view.ResizeView(kWindowW, kWindowH);
        view.info->SetZoom(zoom);
        view.SetViewCenter(kSelection.x + kSelection.w * 0.5, kSelection.y + kSelection.h * 0.5);
    }
};

void Fps(benchmark::State& state) {
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Lifting the selection for a transform, with its mask and pyramid.
void BM_BeginTransform(benchmark::State& state) {
    ViewAt v(0.25);
    CMangaViewFloating& fl = *v.view.floating;
    CMangaLayer* layer = Page().ActiveLayer();
    for (auto _ : state) {
        fl.BeginTransform();
        state.PauseTiming();
        fl.RestoreFloating(layer);
        fl.EndTransform();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BeginTransform)->Unit(benchmark::kMillisecond)->UseRealTime();

// One drag step of a transform and its redraw: arg 0 the kind (0
// rotate-zoom, 1 free in perspective, 2 mesh), arg 1 the zoom × 1000.
void BM_TransformDrag(benchmark::State& state) {
    ViewAt v(state.range(1) / 1000.0);
    CMangaViewFloating& fl = *v.view.floating;
    switch (state.range(0)) {
    case 0: fl.BeginTransform(); break;
    case 1:
        fl.perspective = true;
        fl.BeginTransformFree();
        fl.FreeV(1) += CVector2<double>(400, -300);
        break;
    default:
        fl.BeginTransformMesh();
        fl.MeshResize(13, 13);
        break;
    }
    v.view.UpdateViewTransforming(0);
    int step = 0;
    for (auto _ : state) {
        ++step;
        if (fl.TypeRotZoom())
            fl.SetTransformRot(fl.TransformRot() + 0.01);
        else if (fl.TypeFree())
            fl.FreeV(2) += CVector2<double>(step & 1 ? 3 : -3, 2);
        else
            fl.Mesh(6, 6) += CVector2<double>(step & 1 ? 3 : -3, 2);
        v.view.UpdateViewTransforming(0);
        v.view.Dirty().Clear();
    }
    fl.RestoreFloating(Page().ActiveLayer());
    fl.EndTransform();
    Fps(state);
}
BENCHMARK(BM_TransformDrag)->ArgsProduct({{0, 1, 2}, {250, 1000}})->Unit(benchmark::kMillisecond)->UseRealTime();

// A moving part: one mouse move and the redraw; arg the zoom × 1000.
void BM_MovePartDrag(benchmark::State& state) {
    ViewAt v(state.range(0) / 1000.0);
    CMangaViewFloating& fl = *v.view.floating;
    fl.BeginMovePart(true, false);
    v.view.UpdateView(0);
    for (auto _ : state) {
        fl.AddMovePartOfs(3.0, 1.5);
        v.view.UpdateView(0);
        v.view.Dirty().Clear();
    }
    fl.CancelMovePart();
    Fps(state);
}
BENCHMARK(BM_MovePartDrag)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same redraw with nothing floating.
void BM_RedrawPlain(benchmark::State& state) {
    ViewAt v(state.range(0) / 1000.0);
    v.view.UpdateView(0);
    for (auto _ : state) {
        v.view.UpdateView(0);
        v.view.Dirty().Clear();
    }
    Fps(state);
}
BENCHMARK(BM_RedrawPlain)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
