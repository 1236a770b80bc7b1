// Resampling a floating transform into a layer: a painted 4000 × 4000
// source of 32 and 64 bits, bicubic, rotate-zoom (30°, × 0.8), the four free
// corners with and without perspective, and a 12 × 12-cell mesh, each in
// parallel bands and serially (the serial run is the reference). Time per
// apply and megapixels of source per second. Beside them the whole apply
// command on a layer and on a folder.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "engine/base/thread.h"
#include "engine/commands/layer_transform.h"
#include "engine/commands/manga_act.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/system_settings.h"
#include "engine/document/undo.h"
#include "engine/image/blt.h"
#include "engine/image/image_tile.h"
#include "engine/image/point_access.h"
#include "engine/input/control.h"
#include "engine/input/event.h"
#include "engine/view/floating/view_floating.h"
#include "engine/view/view.h"

namespace {

using namespace neet;

constexpr int kSize = 4000;

template <class TILE>
TILE& Painted() {
    // The source is built once per pixel type on first use and kept for the whole process;
    // BM_LayerTransform and ApplyPage::Paint first ask for it before their timed work, so painting
    // 16 million pixels never falls inside a measurement.
    static TILE* src = [] {
        auto* t = new TILE;
        t->Resize(kSize, kSize);
        using T = typename TILE::PixelType;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // A diagonal ramp that wraps every 256 steps, so each resampler interpolates
                // between different values; for example, x = 1, y = 1 gives g = 20.
                const uint64_t g = static_cast<uint64_t>((x * 7 + y * 13) & 0xFF);
                // For 64 bits, g * 0x0101 widens the 8-bit ramp to 16 bits (20 becomes 0x1414) and
                // is written into the two low 16-bit fields, with the top field full; the 32-bit
                // branch below does the same with 8-bit fields.
                if constexpr (std::is_same_v<TILE, Tile64>)
                    PointSet(t, x, y, T(0xFFFF000000000000ull | (g * 0x0101) << 16 | (g * 0x0101)));
                else
                    PointSet(t, x, y, T(0xFF000000u | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(g)));
            }
        return t;
    }();
    return *src;
}

// The values double as benchmark argument 0, and Args loops from kRotZoom to kMesh, so they must
// stay contiguous and in this order.
enum Kind { kRotZoom, kFree, kFreePersp, kMesh };

// The pixel type is chosen at compile time and the kind at run time; kFree and kFreePersp reach
// the same FreeTransform call and differ only in fl.perspective, which the caller sets; RotZoom
// does not take the floating at all.
template <class TILE>
bool Run(Kind kind, CTexmapInfo& info, TILE* dst, TILE* src, const CMangaViewFloating* fl) {
    if constexpr (std::is_same_v<TILE, Tile64>) {
        if (kind == kRotZoom)
            return CMangaAct::RotZoom64(info, dst, src, 2000, 2000, M_PI / 6, 0.8, 0.8, false, nullptr);
        if (kind == kMesh) return CMangaAct::Mesh64(info, dst, src, fl, 40, nullptr);
        return CMangaAct::FreeTransform64(info, dst, src, fl, nullptr);
    } else {
        if (kind == kRotZoom)
            return CMangaAct::RotZoom32(info, dst, src, 2000, 2000, M_PI / 6, 0.8, 0.8, false, nullptr);
        if (kind == kMesh) return CMangaAct::Mesh32(info, dst, src, fl, 40, nullptr);
        return CMangaAct::FreeTransform32(info, dst, src, fl, nullptr);
    }
}

template <class TILE>
void BM_LayerTransform(benchmark::State& state) {
    const Kind kind = static_cast<Kind>(state.range(0));
    const bool parallel = state.range(1) != 0;
    TILE& src = Painted<TILE>();
    // The floating is fully set up whatever the kind, so each call reads its own part: the
    // corners, the perspective flag or the mesh.
    CMangaViewFloating fl(nullptr);
    fl.perspective = kind == kFreePersp;
    // The four corners are pulled in from the square's corners by different amounts, giving a
    // skewed quadrilateral.
    const CVector2<double> v[4] = {{200, 300}, {3900, 100}, {3700, 3800}, {150, 3500}};
    for (int i = 0; i < 4; ++i) fl.FreeV(i) = v[i];
    fl.meshColumns = fl.meshRows = 13;
    // The mesh is sized to 169 points before Mesh(c, r) writes into it.
    fl.mesh.assign(13 * 13, {});
    for (int r = 0; r < 13; ++r)
        for (int c = 0; c < 13; ++c)
            fl.Mesh(c, r) = {c * 4000.0 / 12 + 40 * std::sin(r * 0.7), r * 4000.0 / 12 + 40 * std::cos(c * 0.5)};
    CTexmapInfo info;
    info.sampling = 2;
    NSetMultiThread(parallel);
    for (auto _ : state) {
        state.PauseTiming();
        // Each apply gets an empty destination allocated with timing paused; its release at the
        // end of the loop body falls inside the timed part.
        TILE dst;
        dst.Resize(kSize, kSize);
        state.ResumeTiming();
        benchmark::DoNotOptimize(Run(kind, info, &dst, &src, &fl));
    }
    NSetMultiThread(true);
    // kIsIterationInvariantRate multiplies the 16 Mpx by the iteration count and divides by time,
    // so 16 Mpx per apply at 50 ms reads 320 Mpx/s.
    state.counters["Mpx/s"] = benchmark::Counter(static_cast<double>(kSize) * kSize / 1e6,
                                                 benchmark::Counter::kIsIterationInvariantRate);
}

void Args(benchmark::internal::Benchmark* b) {
    b->ArgNames({"kind", "parallel"})->Unit(benchmark::kMillisecond)->UseRealTime();
    // Four kinds × {parallel, serial} gives eight runs per pixel type, with the parallel run
    // first.
    for (int k = kRotZoom; k <= kMesh; ++k)
        for (int p : {1, 0}) b->Args({k, p});
}

BENCHMARK(BM_LayerTransform<Tile32>)->Apply(Args);
BENCHMARK(BM_LayerTransform<Tile64>)->Apply(Args);

// The whole apply through the command (restore, undo record of the layer,
// erase, level choice, resample, re-fit, notify) of a 4000 × 4000 painted
// 32-bit layer turned 30° and zoomed × 0.8, bicubic; and of a folder of ten
// 32-bit members, each painted over 1000 × 1000 of the page at a different
// place (the folder's rectangle covers most of the page).
struct ApplyPage {
    explicit ApplyPage(int members) {
        doc.Initialize(kSize, kSize, LayerType32Bpp);
        view = std::make_unique<CMangaView>(&doc);
        event = std::make_unique<CMangaEvent>(view.get(), &undo, &control, nullptr);
        if (members == 0) return;
        for (int i = 1; i < members; ++i) {
            CMangaLayer* l = doc.layers.add(i);
            l->document = &doc;
            l->kind = LayerType32Bpp;
            l->Initialize(kSize, kSize);
            l->ResizeThumb();
            l->id = 100 + i;
        }
        CMangaLayer* folder = doc.layers.add(members);
        folder->document = &doc;
        folder->kind = LayerTypeFolder;
        folder->Initialize(kSize, kSize);
        folder->id = 500;
        for (int i = 0; i < members; ++i) doc.layers.Item(i)->parentId = 500;
        doc.SetActive(members);
    }
    void Paint() {
        const int folder = doc.layers.Current();
        const bool many = doc.ActiveLayer()->IsFolder();
        for (int i = 0; i < (many ? folder : 1); ++i) {
            CMangaLayer* l = doc.layers.Item(i);
            if (!many) {
                l->image32.Copy(Painted<Tile32>());
            } else {
                l->image32.Clear();
                // The ten 1000 × 1000 patches lie in rows of four: for i = 9, x0 = 900 and y0 =
                // 2400. Neighbours overlap by 100 pixels across, and the patches reach out to x =
                // 3700 and y = 3400.
                const int x0 = (i % 4) * 900, y0 = (i / 4) * 1200;
                CBltInfo<TBpp32> info;
                info.type = TBltType::Copy;
                l->image32.Blt(&info, x0, y0, &Painted<Tile32>(), 0, 0, 1000, 1000);
            }
            l->OnUpdate();
        }
        // The undo history is emptied each pass, so records from earlier applies do not build up.
        doc.UpdateCopy();
        undo.Clear();
    }
    CMangaSystem system;
    CMangaEngine doc{nullptr, &system};
    CMangaUndo undo{&doc};
    CMangaControl control;
    std::unique_ptr<CMangaView> view;
    std::unique_ptr<CMangaEvent> event;
};

void BM_ApplyTransform(benchmark::State& state) {
    const int members = static_cast<int>(state.range(0));
    ApplyPage page(members);
    for (auto _ : state) {
        state.PauseTiming();
        // The apply rewrites the layer, so each pass repaints it and starts a new transform with
        // timing paused.
        page.Paint();
        CMangaViewFloating& fl = *page.view->floating;
        fl.BeginTransform();
        fl.SetTransformCenter(false);
        fl.SetTransformRot(M_PI / 6);
        fl.zoomX = fl.zoomY = 0.8;
        state.ResumeTiming();
        benchmark::DoNotOptimize(EventLayerTransform(page.event.get(), 2, nullptr));
    }
}
// Argument 0 transforms the single layer; 10 transforms the folder with its ten members.
BENCHMARK(BM_ApplyTransform)->ArgName("members")->Arg(0)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
