// The painted layers the filter benchmarks run on: rectangles of random
// colours (or densities) and opacities over most of an empty layer, the
// right and bottom edges left empty, the same every run.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "engine/base/numeric.h"
#include "engine/base/thread.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/image/fill.h"
#include "engine/image/image_tile.h"
#include "engine/image/tile_jobs.h"

namespace kvbench {

inline neet::TBpp32 RandomColour() {
    return neet::TBpp32(0xFF000000u | static_cast<uint32_t>(neet::NRand()) << 9 | neet::NRand());
}
inline neet::TBpp8 RandomDensity() { return neet::TBpp8(static_cast<uint8_t>(neet::NRand())); }

// A w × h layer (at least 600 each way) with one rectangle per 40,000 pixels.
template <class TImage>
void PaintLayer(TImage& t, int w, int h, typename TImage::PixelType (*colour)()) {
    t.Resize(w, h);
    neet::NSrand(5);
    for (int i = 0; i < w * h / 40000; ++i) {
        neet::CFillInfo<typename TImage::PixelType> info;
        info.type = neet::kFillBlendDA;
        info.color = colour();
        info.opacity = static_cast<uint8_t>(64 + neet::NRand() % 192);
        t.Fill(&info, neet::NRand() % (w - 600), neet::NRand() % (h - 600), 50 + neet::NRand() % 400,
               50 + neet::NRand() % 400);
    }
}

// The 4000 × 4000 32-bit layer, painted once per program.
inline const neet::Tile32& Painted4000() {
    static neet::Tile32* layer = [] {
        auto* t = new neet::Tile32;
        PaintLayer(*t, 4000, 4000, &RandomColour);
        return t;
    }();
    return *layer;
}

// The brush benchmarks' 6000 × 8500 32-bit layer of 200 × 150 cells in four
// colours, one of them half transparent, and its pre-stroke copy; made once
// per program, with the workers started so that the first stroke does not
// pay for them.
struct CellLayer {
    static constexpr int kW = 6000, kH = 8500;
    neet::Tile32 image, copy;
    CellLayer() {
        copy.Resize(kW, kH);
        static const uint32_t colours[] = {0xFFD03020u, 0xFF2070C0u, 0x80F0E040u, 0xFF30A050u};
        neet::CFillInfo<neet::TBpp32> f;
        f.type = neet::kFillCopy;
        for (int y = 0; y < kH; y += 150)
            for (int x = 0; x < kW; x += 200) {
                f.color = neet::TBpp32(colours[(x / 200 + y / 150) % 4]);
                copy.Fill(&f, x, y, 200, 150);
            }
        image.Copy(copy);
        const bool was = neet::NMultiThread();
        neet::NSetMultiThread(true);
        neet::RunTileRows(0, 15, [](int, int) {});
        neet::NSetMultiThread(was);
    }
};

inline CellLayer& Cells() {
    static CellLayer layer;
    return layer;
}

// A document of `layers` 32-bit layers of w × h, each painted over a band
// bandHeight rows high, a different band for each layer.
inline std::unique_ptr<neet::CMangaEngine> BandedDocument(neet::CMangaSystem& system, int w, int h, int layers,
                                                          int bandHeight) {
    auto doc = std::make_unique<neet::CMangaEngine>(nullptr, &system);
    doc->Initialize(w, h, neet::LayerType32Bpp);
    int index = 0;
    for (int i = 1; i < layers; ++i) doc->AddLayer32(&index, false, false);
    for (int i = 0; i < layers; ++i) {
        neet::Tile32& store = doc->LayerAt(i)->image32;
        const int y0 = (i * 97) % std::max(1, h - bandHeight);
        for (int y = y0; y < y0 + bandHeight && y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (auto* tile = store.TileAlloc(x >> neet::kTileShift, y >> neet::kTileShift))
                    tile->PixelSetNC(x & neet::kTileMask, y & neet::kTileMask,
                                     neet::TBpp32(0xFF000000u | static_cast<uint32_t>((x * 7 + y * 3 + i) & 0xFFFFFF)));
    }
    return doc;
}

}  // namespace kvbench
