// The bucket fill's floods on the 20-layer page at 6000 × 8500, its line art
// drawn on top as panels (3-pixel outlines, white inside and in the
// gutters), the first closed, the others with openings of 2 to 20 pixels:
// the engine flood over the composite's row cache into a small region (the
// closed panel) and a large one (the gutters and every open panel), beside a
// plain scanline flood written here over a linear 32-bit copy of the
// composite; the flood over a layer's own tiles; and the wand's gap-closing
// form (whole-canvas barrier image, then Leak1) with g = 2 and 15, with the
// stage times of slots 61-67 as counters; and the bucket command on the line
// art, plain and with gap 15 (flood, painting, undo record and notification;
// the undo that puts the page back between runs is not timed), with the
// stage times of slots 60-68.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/a4_page.h"
#include "engine/base/bench_timer.h"
#include "engine/commands/bucket.h"
#include "engine/commands/undo_apply.h"
#include "engine/document/undo.h"
#include "engine/document/bucket_layer.h"
#include "engine/document/layer.h"
#include "engine/image/bucket_fill.h"
#include "engine/image/bucket_gap.h"
#include "engine/image/image_tile.h"
#include "engine/input/control.h"
#include "engine/input/event.h"
#include "engine/view/view.h"

namespace {

using namespace neet;

constexpr int kW = 6000, kH = 8500;
constexpr int kCols = 3, kRows = 4, kGutter = 60;

void Rect(Tile32& img, int x, int y, int w, int h, TBpp32 c) {
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx) img.TileAlloc(xx >> 7, yy >> 7)->PixelSetNC(xx & 127, yy & 127, c);
}

struct Page {
    kvbench::CBenchPage page{kW, kH};
    CMangaLayer* art = nullptr;
    std::vector<TBpp32> linear;  // the composite, row after row
    NPOS inPanel{0, 0}, inGutter{kGutter / 2, kH / 2};

    Page() {
        CMangaEngine& doc = page.Doc();
        art = doc.layers.add(nullptr);
        art->document = &doc;
        art->kind = LayerType32Bpp;
        art->id = 999;
        art->parentId = -1;
        art->Initialize(kW, kH);
        for (int r = 0; r < art->image32.Rows(); ++r)
            for (int c = 0; c < art->image32.Cols(); ++c) art->image32.SetTileColor(c, r, TBpp32(0xFFFFFFFFu));
        const int pw = (kW - kGutter * (kCols + 1)) / kCols, ph = (kH - kGutter * (kRows + 1)) / kRows;
        const TBpp32 ink(0xFF000000u), paper(0xFFFFFFFFu);
        int opening = 2;
        for (int j = 0; j < kRows; ++j)
            for (int i = 0; i < kCols; ++i) {
                const int x = kGutter + i * (pw + kGutter), y = kGutter + j * (ph + kGutter);
                Rect(art->image32, x, y, pw, 3, ink);
                Rect(art->image32, x, y + ph - 3, pw, 3, ink);
                Rect(art->image32, x, y, 3, ph, ink);
                Rect(art->image32, x + pw - 3, y, 3, ph, ink);
                // The first panel is closed (the small region); the others
                // have an opening in the top side.
                if (i == 0 && j == 0) {
                    inPanel = NPOS(x + pw / 2, y + ph / 2);
                } else {
                    Rect(art->image32, x + pw / 2, y, opening, 3, paper);
                    opening = std::min(20, opening + 2);
                }
            }
        doc.ClearCache();
        linear.resize(static_cast<size_t>(kW) * kH);
        for (int y = 0; y < kH; ++y) std::memcpy(&linear[static_cast<size_t>(y) * kW], doc.CacheLine(y, false), kW * 4);
        doc.ClearCache();
    }
};

Page& ThePage() {
    static Page page;
    return page;
}

NPOS Start(const benchmark::State& state) { return state.range(0) == 0 ? ThePage().inPanel : ThePage().inGutter; }

// The plain scanline flood: a stack of seeds, one per stretch of the rows
// above and below, over a linear image.
int64_t PlainFlood(const std::vector<TBpp32>& img, int w, int h, int x, int y, std::vector<uint8_t>& mask) {
    const uint32_t s = img[static_cast<size_t>(y) * w + x].value;
    std::vector<NPOS> stack{{x, y}};
    int64_t filled = 0;
    auto pass = [&](int px, int py) {
        const size_t i = static_cast<size_t>(py) * w + px;
        return mask[i] == 0 && img[i].value == s;
    };
    while (!stack.empty()) {
        const NPOS p = stack.back();
        stack.pop_back();
        if (!pass(p.x, p.y)) continue;
        int l = p.x, r = p.x;
        while (l > 0 && pass(l - 1, p.y)) --l;
        while (r + 1 < w && pass(r + 1, p.y)) ++r;
        std::memset(&mask[static_cast<size_t>(p.y) * w + l], 255, r - l + 1);
        filled += r - l + 1;
        for (int ny : {p.y - 1, p.y + 1}) {
            if (ny < 0 || ny >= h) continue;
            bool open = false;
            for (int px = l; px <= r; ++px) {
                const bool ok = pass(px, ny);
                if (ok && !open) stack.emplace_back(px, ny);
                open = ok;
            }
        }
    }
    return filled;
}

void BM_EngineFlood(benchmark::State& state) {
    Page& p = ThePage();
    const NPOS s = Start(state);
    for (auto _ : state) {
        Tile8 mask;
        mask.Resize(kW, kH);
        benchmark::DoNotOptimize(CFillBucketFast<CMangaEngine, Tile8>::_FillBucket(
            &p.page.Doc(), &mask, s.x, s.y, TBpp8(255), 1, false, nullptr, nullptr));
        p.page.Doc().ClearCache();
    }
}
BENCHMARK(BM_EngineFlood)->Arg(0)->Arg(1)->ArgName("gutter")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainScanlineFlood(benchmark::State& state) {
    Page& p = ThePage();
    const NPOS s = Start(state);
    std::vector<uint8_t> mask(static_cast<size_t>(kW) * kH);
    for (auto _ : state) {
        std::fill(mask.begin(), mask.end(), 0);
        benchmark::DoNotOptimize(PlainFlood(p.linear, kW, kH, s.x, s.y, mask));
    }
}
BENCHMARK(BM_PlainScanlineFlood)->Arg(0)->Arg(1)->ArgName("gutter")->Unit(benchmark::kMillisecond)->UseRealTime();

// The flood over the line-art layer's own tiles.
void BM_LayerTileFlood(benchmark::State& state) {
    Page& p = ThePage();
    const NPOS s = Start(state);
    for (auto _ : state) {
        Tile8 mask;
        mask.Resize(kW, kH);
        benchmark::DoNotOptimize(FillBucket(&p.art->image32, &mask, s.x, s.y, TBpp8(255), 1, nullptr));
    }
}
BENCHMARK(BM_LayerTileFlood)->Arg(0)->Arg(1)->ArgName("gutter")->Unit(benchmark::kMillisecond)->UseRealTime();

// The wand's gap-closing canvas form; args: start (0 panel, 1 gutter), g.
void BM_WandCanvasLeak(benchmark::State& state) {
    Page& p = ThePage();
    const NPOS s = Start(state);
    const int g = static_cast<int>(state.range(1));
    MangaBench()->ClearBucket();
    for (auto _ : state) {
        Tile8 mask;
        mask.Resize(kW, kH);
        benchmark::DoNotOptimize(WandCanvasLeak(&p.page.Doc(), s.x, s.y, &mask, false, 1, g));
        p.page.Doc().ClearCache();
    }
    for (int slot = 61; slot <= 67; ++slot)
        state.counters["ms" + std::to_string(slot)] = static_cast<double>(MangaBench()->Ms(slot)) /
                                                      static_cast<double>(state.iterations());
}
BENCHMARK(BM_WandCanvasLeak)
    ->Args({0, 2})
    ->Args({0, 15})
    ->Args({1, 2})
    ->Args({1, 15})
    ->ArgNames({"gutter", "g"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

// The bucket command into the line art; args: start (0 panel, 1 gutter), gap.
void BM_EventFillBucket(benchmark::State& state) {
    Page& p = ThePage();
    CMangaEngine& doc = p.page.Doc();
    const NPOS s = Start(state);
    const int art = doc.layers.Count() - 1;
    doc.layers.entries.SetCurrent(art);
    doc.layers.marks.SetCurrent(art);
    doc.UpdateCopy();
    CMangaView view(&doc);
    CMangaUndo undo(&doc);
    CMangaControl control;
    CMangaEvent event(&view, &undo, &control, nullptr);
    control.bucketGap = static_cast<int>(state.range(1));
    control.bucketProtect = false;
    MangaBench()->ClearBucket();
    for (auto _ : state) {
        EventFillBucket(&event, s.x, s.y, TBpp32(0xFFFF0000u));
        state.PauseTiming();
        UndoRedoAct(0, 0, &doc, &view, &undo, nullptr);
        state.ResumeTiming();
    }
    for (int slot = 60; slot <= 68; ++slot)
        state.counters["ms" + std::to_string(slot)] = static_cast<double>(MangaBench()->Ms(slot)) /
                                                      static_cast<double>(state.iterations());
}
BENCHMARK(BM_EventFillBucket)
    ->Args({0, 0})
    ->Args({0, 15})
    ->Args({1, 0})
    ->Args({1, 15})
    ->ArgNames({"gutter", "gap"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

}  // namespace
