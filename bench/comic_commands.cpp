// The comic side roads: the texture fill command over a 6000 × 8000 32-bit
// layer inside a soft selection (record, fill, notification) beside the
// texture function alone over the same area; the merge of 20 placed
// 3000 × 2000 images into a 6000 × 8500 layer at 32 and 64 bits (the
// materials are put back untimed between runs); and a drag division across
// a page of 200 panel frames (put back by undo, untimed).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "bench/support/comic_objects.h"
#include "engine/commands/fill_texture.h"
#include "engine/commands/frame_division.h"
#include "engine/commands/material.h"
#include "engine/commands/undo_apply.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/layer_overlay.h"
#include "engine/document/select.h"
#include "engine/document/system_settings.h"
#include "engine/document/undo.h"
#include "engine/document/vector_object.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/texture_fill.h"
#include "engine/input/control.h"
#include "engine/input/event.h"
#include "engine/view/view.h"

namespace {

using namespace neet;

// One document of one layer with its view, history, tool state and dispatcher.
struct Doc {
    // The document is sized first, then its one layer is added, linked back, sized to the same
    // page, and made current and selected. Only after that are the view and the event dispatcher
    // built over the document.
    Doc(int w, int h, TLayerType kind) {
        doc.Initialize(w, h);
        layer = doc.layers.add(nullptr);
        layer->document = &doc;
        layer->kind = kind;
        layer->Initialize(w, h);
        doc.layers.entries.SetCurrent(0);
        doc.layers.marks.SetCurrent(0);
        doc.layers.SetSelected(0, true);
        view = std::make_unique<CMangaView>(&doc);
        event = std::make_unique<CMangaEvent>(view.get(), &undo, &control, nullptr);
    }
    // Declaration order matters: system comes before doc because doc's initializer takes its
    // address, and undo comes after doc for the same reason.
    CMangaSystem system;
    CMangaEngine doc{nullptr, &system};
    CMangaLayer* layer = nullptr;
    std::unique_ptr<CMangaView> view;
    CMangaUndo undo{&doc};
    CMangaControl control;
    std::unique_ptr<CMangaEvent> event;
};

// A 256 × 256 texture of soft stripes.
void Texture(Tile32& t) {
    t.Resize(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // The sine keeps v between 1 and 255. Because it follows x + y, the stripes run
            // diagonally and repeat about every 63 pixels.
            const auto v = static_cast<uint8_t>(128 + 127 * std::sin((x + y) * 0.1));
            // x >> 7 picks the 128-pixel tile and x & 127 the pixel inside it; x=200 gives tile 1,
            // pixel 72.
            t.TileAlloc(x >> 7, y >> 7)->PixelSetNC(x & 127, y & 127, TBpp32(0xFF000000u | v << 16 | v << 8 | v));
        }
}

// A soft disc over most of the page.
void SoftSelection(CMangaSelect* s, int w, int h) {
    // On 6000 × 8000 the disc is centred at (3000, 4000) with radius 2700, so it spans x 300 to
    // 5700.
    const double cx = w / 2.0, cy = h / 2.0, r = w * 0.45;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double d = std::hypot(x - cx, y - cy);
            // Points outside the disc allocate nothing, so mask tiles exist only where the disc
            // reaches.
            if (d >= r) continue;
            // Strength falls linearly from 255 at the centre to 0 at the rim; halfway out, d = r/2
            // gives 127.
            s->mask.TileAlloc(x >> 7, y >> 7)
                ->PixelSetNC(x & 127, y & 127, TBpp8(static_cast<uint8_t>(255 * (1 - d / r))));
        }
    s->type = SelectTypeShape;
}

void BM_FillTextureCommand(benchmark::State& state) {
    Doc d(6000, 8000, LayerType32Bpp);
    SoftSelection(d.doc.ActiveSelect(), 6000, 8000);
    Tile32 tex;
    Texture(tex);
    CFilterTextureInfo info;
    for (auto _ : state) {
        // The timed part is the whole command. Clearing the history untimed afterwards stops it
        // from growing across iterations.
        EventFillTexture(d.event.get(), &tex, nullptr, nullptr, &info);
        state.PauseTiming();
        d.undo.Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FillTextureCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

void BM_FilterTexture32Alone(benchmark::State& state) {
    Doc d(6000, 8000, LayerType32Bpp);
    SoftSelection(d.doc.ActiveSelect(), 6000, 8000);
    Tile32 tex;
    Texture(tex);
    CFilterTextureInfo info;
    // The allocated rectangle of the mask confines the bare function to the area the disc covers.
    const NRECT area = d.doc.ActiveSelect()->mask.AllocatedRect();
    for (auto _ : state)
        FilterTexture32(&d.layer->image32, nullptr, nullptr, &area, &d.doc.ActiveSelect()->mask, &tex, 256, 256, &info,
                        &d.system.dither);
}
BENCHMARK(BM_FilterTexture32Alone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

void BM_MergeMaterials(benchmark::State& state) {
    // Arg 64 selects a 64-bit layer; any other value selects 32-bit.
    const TLayerType kind = state.range(0) == 64 ? LayerType64Bpp : LayerType32Bpp;
    Doc d(6000, 8500, kind);
    CImage32 img;
    img.Resize(3000, 2000);
    img.Fill(TBpp32(0xC0406080u));
    CMangaLayerOverlay source;
    source.Resize(6000, 8500);
    for (int i = 0; i < 20; ++i) {
        CMangaLayerOverlayProp p;
        // The images form two columns at x 1500 and 4500 and ten rows from y 1000 in steps of 650,
        // the last at 6850. Every third image (i = 0, 3, 6, …) is turned by 0.1.
        p.x = 1500 + (i % 2) * 3000;
        p.y = 1000 + (i / 2) * 650;
        p.rot = i % 3 == 0 ? 0.1 : 0.0;
        source.AddImg(-1, img, p, false);
    }
    source.Update();
    for (auto _ : state) {
        state.PauseTiming();
        // The materials are restored from the prepared source before each run, so every timed
        // merge starts from all 20 images.
        d.layer->overlay.Copy(&source);
        d.undo.Clear();
        state.ResumeTiming();
        EventMergeMaterial(d.event.get(), "Merge Material");
    }
}
BENCHMARK(BM_MergeMaterials)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_DragDivisionAcross200Frames(benchmark::State& state) {
    Doc d(4961, 7016, LayerTypeVector);
    CMangaLayer* l = d.layer;
    kvbench::AddComicObjects(
        [&]() -> CMangaVector& {
            // Each object the generator asks for is added to the vector layer and parented to the
            // document before it is filled in.
            CMangaVector* v = l->objects.add(static_cast<int*>(nullptr));
            v->SetParent(&d.doc);
            return *v;
        },
        4961, 7016);
    for (auto _ : state) {
        // A slanted line across the whole page.
        EventDivFrame(d.event.get(), -10, 3000, 4970, 4000, false);
        state.PauseTiming();
        int kind = -1;
        // Undo reverts the division so the next iteration divides the same frames. Clearing the
        // history then keeps it from growing.
        UndoRedoAct(0, 0, &d.doc, d.view.get(), &d.undo, &kind);
        d.undo.Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DragDivisionAcross200Frames)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
