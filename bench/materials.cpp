// Dragging a placed image among the materials of a large layer: 20 images of
// 3000 × 2000 (some at their own size, most scaled and turned) on a
// 6000 × 8500 layer. While the mouse moves, each move redraws the level the
// view shows at zoom 0.5 (UpdateMoving); when the button is released the whole
// overlay and its levels are redrawn (Update).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/base/thread.h"
#include "engine/document/layer_overlay.h"
#include "engine/image/image.h"

namespace {

using namespace neet;

struct Materials {
    Materials() {
        overlay.Resize(6000, 8500);
        CImage32 img;
        img.Resize(3000, 2000);
        for (int y = 0; y < img.Height(); ++y) {
            TBpp32* p = img.PixelAddressNC(0, y);
            for (int x = 0; x < img.Width(); ++x)
                p[x] = TBpp32(0xFF000000u | (static_cast<uint32_t>(x * 7 + y * 3) & 0xFFFFFFu));
        }
        for (int i = 0; i < 20; ++i) {
            CMangaLayerOverlayProp p;
            p.x = 1000 + (i % 4) * 1300;
            p.y = 800 + (i / 4) * 1700;
            if (i % 5 != 0) {
                p.mulx = p.muly = 0.4 + 0.1 * (i % 4);
                p.rot = 0.15 * (i % 3);
            }
            overlay.AddImg(img, p, false);
        }
        overlay.Update();
    }
    CMangaLayerOverlay overlay;
};

Materials& Shared() {
    static Materials m;
    return m;
}

// The last argument switches the thread fan-out off (0).
struct Threads {
    explicit Threads(int64_t on) { NSetMultiThread(on != 0); }
    ~Threads() { NSetMultiThread(true); }
};

void BM_DragUpdateMoving(benchmark::State& state) {
    const Threads threads(state.range(0));
    CMangaLayerOverlay& o = Shared().overlay;
    CMangaLayerOverlayData* dragged = o.list.Item(7);
    const double x = dragged->x;
    int i = 0;
    for (auto _ : state) {
        dragged->x = x + (i++ % 40) * 5;
        o.UpdateMoving(0.5);
    }
    dragged->x = x;
}
BENCHMARK(BM_DragUpdateMoving)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_DragEndUpdate(benchmark::State& state) {
    const Threads threads(state.range(0));
    CMangaLayerOverlay& o = Shared().overlay;
    for (auto _ : state) o.Update();
}
BENCHMARK(BM_DragEndUpdate)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
