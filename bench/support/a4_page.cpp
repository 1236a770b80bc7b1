/*
 * Builds the benchmark document: it sets the size and 600 dpi, then adds layers in order through
 * the add lambda, which gives each one the next id, a parent id and a mode. Paint fills the
 * layers' pixels, with a predicate choosing which pixels to write and a function giving their
 * colour. Each folder is added after its children and then given the fixed id those children
 * already name as parentId. When all layers are drawn, every tile of every store goes through
 * OptimizeTile, and the last layer is made active.
 */
#include "bench/support/a4_page.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/document/layer_store.h"
#include "engine/image/image_tile.h"

namespace kvbench {

namespace {

using neet::CMangaLayer;
using neet::TBpp1;
using neet::TBpp32;
using neet::TBpp64;
using neet::TBpp8;

// Writes f(x, y) into every pixel of the rectangle for which want(x, y),
// tile by tile (only the tiles the rectangle touches are allocated).
template <class Store, class Want, class F>
void Paint(Store& store, int x0, int y0, int x1, int y1, Want want, F f) {
    // Clamping to the store first keeps every tile row and column inside it; a rectangle clamped
    // to nothing, such as x0 = x1 = 0, gives an end tile of (0 - 1) >> shift = -1, so no tile is
    // visited.
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, store.Width()), y1 = std::min(y1, store.Height());
    // Rows run from the tile holding y0 to the tile holding the last row y1 - 1; with a shift of
    // 7, y0 = 100 and y1 = 300 visit tile rows 0 to 2.
    for (int row = y0 >> neet::kTileShift; row <= (y1 - 1) >> neet::kTileShift; ++row) {
        for (int col = x0 >> neet::kTileShift; col <= (x1 - 1) >> neet::kTileShift; ++col) {
            auto* tile = store.TileAlloc(col, row);
            // A tile that TileAlloc returns as null is left unpainted.
            if (!tile) continue;
            // tx and ty are the page position of the tile's top-left pixel, subtracted to get the
            // tile-local coordinates PixelSetNC takes.
            const int tx = col << neet::kTileShift, ty = row << neet::kTileShift;
            for (int y = std::max(y0, ty); y < std::min(y1, ty + neet::kTileEdge); ++y)
                for (int x = std::max(x0, tx); x < std::min(x1, tx + neet::kTileEdge); ++x)
                    if (want(x, y)) tile->PixelSetNC(x - tx, y - ty, f(x, y));
        }
    }
}

// All is the predicate that writes every pixel of the rectangle.
auto All = [](int, int) { return true; };

// A cheap smooth noise in 0 .. 1.
double Noise(int x, int y) {
    // 0.5 plus two sine terms of amplitude 0.25 keeps the result within 0 to 1; the inner sine of
    // y shifts the first wave's phase by up to 3 radians, which bends its stripes.
    return 0.5 + 0.25 * std::sin(x * 0.013 + std::sin(y * 0.007) * 3) + 0.25 * std::sin(y * 0.011 + x * 0.002);
}
// Callers use only remainders of this value (mod 97, 3 and 4) to scatter pixels, and it depends
// only on x and y, so every build of the page is identical.
uint32_t Hash(int x, int y) {
    uint32_t h = static_cast<uint32_t>(x) * 0x9E3779B1u ^ static_cast<uint32_t>(y) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    return h ^ (h >> 12);
}

}  // namespace

// system_ is declared before doc_, so it is already constructed when its address is handed to the
// engine.
CBenchPage::CBenchPage(int w, int h) : doc_(std::make_unique<neet::CMangaEngine>(nullptr, &system_)) {
    neet::CMangaEngine& doc = *doc_;
    doc.Initialize(w, h);
    doc.SetDpi(600);
    int nextId = 1;
    // Ids count up from 1 in call order; every layer is sized to the whole page.
    auto add = [&](neet::TLayerType kind, int parent, neet::TLayerMode mode = neet::LayerModeNormal) {
        CMangaLayer* l = doc.layers.add(nullptr);
        l->document = &doc;
        l->kind = kind;
        l->id = nextId++;
        l->parentId = parent;
        l->SetMode(mode);
        l->Initialize(w, h);
        return l;
    };
    // These folder ids lie above the 1 to 20 that add hands out, so children can name a folder
    // before it exists; the folder later takes the id by overwriting its own.
    const int fBack = 100, fChar = 101, fFront = 102;
    // Panels: three bands down the page.
    const int p1 = h * 3 / 10, p2 = h * 7 / 10;

    // 0 paper: white everywhere.
    CMangaLayer* paper = add(neet::LayerType32Bpp, -1);
    // The paper sets one colour per tile instead of painting each pixel.
    for (int r = 0; r < paper->image32.Rows(); ++r)
        for (int c = 0; c < paper->image32.Cols(); ++c) paper->image32.SetTileColor(c, r, TBpp32(0xFFFFFFFFu));
    // 1-3 background folder (passing through): sky, tone, flats.
    Paint(add(neet::LayerType32Bpp, fBack)->image32, 0, 0, w, p1, All, [&](int, int y) {
        // v climbs from 120 at the top to just under 220 at p1 (170 halfway down); max(p1, 1)
        // avoids dividing by zero when h is under 4 and p1 becomes 0.
        const uint32_t v = static_cast<uint32_t>(120 + 100 * y / std::max(p1, 1));
        return TBpp32(0xFF000000u | v << 16 | (v + 20) << 8 | 0xF0u);
    });
    CMangaLayer* tone = add(neet::LayerType8Bpp, fBack, neet::LayerModeMul);
    Paint(
        tone->image8, 0, p1, w, p2, [&](int x, int y) { return (x / 200 + y / 200) % 3 != 0; },
        [](int x, int y) { return TBpp8(static_cast<uint8_t>(60 + (x + y) % 40 / 10 * 20)); });
    tone->SetHalftone(neet::HALFTONE_CIRCLE, 60, true);
    Paint(add(neet::LayerType32Bpp, fBack)->image32, 0, p2, w, h, All,
          [](int x, int) { return TBpp32(x < 2000 ? 0xFFB0C4DEu : 0xFF8FBC8Fu); });
    CMangaLayer* back = add(neet::LayerTypeFolder, -1, neet::LayerModeThrough);
    back->id = fBack;
    // 5-8 character folder: flats, two clipping layers, a 64-bit glow.
    auto body = [&](int x, int y) {
        // An ellipse centred on the page with radii of 0.3 w and 0.35 h, shared by the flats, both
        // clipping layers and the glow.
        const double dx = (x - w * 0.5) / (w * 0.3), dy = (y - h * 0.5) / (h * 0.35);
        return dx * dx + dy * dy < 1;
    };
    Paint(add(neet::LayerType32Bpp, fChar)->image32, 0, 0, w, h, body, [](int, int) { return TBpp32(0xFFF5D0B0u); });
    CMangaLayer* shadow = add(neet::LayerType32Bpp, fChar, neet::LayerModeMul);
    shadow->SetClipping(true);
    // Only the right half of the body gets shadow; the light covers only its top-left quarter.
    Paint(shadow->image32, w / 2, 0, w, h, body, [](int, int) { return TBpp32(0xFFC8A0B8u); });
    CMangaLayer* light = add(neet::LayerType32Bpp, fChar, neet::LayerModeScreen);
    light->SetClipping(true);
    Paint(light->image32, 0, 0, w / 2, h / 2, body,
          [](int x, int y) { return TBpp32(static_cast<uint32_t>(Noise(x, y) * 255) << 24 | 0xFFFFE0u); });
    Paint(add(neet::LayerType64Bpp, fChar, neet::LayerModeAdd)->image64, w / 4, h / 4, w * 3 / 4, h * 3 / 4, body,
          [](int x, int y) {
              // The alpha reaches at most 30000 and goes in the top 16 bits; the other three
              // 16-bit fields are fixed.
              const uint64_t a = static_cast<uint64_t>(Noise(x, y) * 30000);
              return TBpp64(a << 48 | 0xFFFFull << 32 | 0xC000ull << 16 | 0x8000ull);
          });
    add(neet::LayerTypeFolder, -1)->id = fChar;
    // 10-12 foreground folder (multiplied): flats and a clipped line tone.
    Paint(add(neet::LayerType32Bpp, fFront)->image32, 0, h * 8 / 10, w, h, All,
          [](int x, int y) { return TBpp32((x / 300 + y / 300) % 2 ? 0xFF705040u : 0xFF907060u); });
    CMangaLayer* lines = add(neet::LayerType8Bpp, fFront);
    lines->SetClipping(true);
    Paint(lines->image8, 0, h * 8 / 10, w, h, All, [](int, int) { return TBpp8(90); });
    lines->SetHalftone(neet::HALFTONE_XLINE, 50, true);
    add(neet::LayerTypeFolder, -1, neet::LayerModeMul)->id = fFront;
    // 13-14 line art and speed lines: 1 bit, thin strokes.
    Paint(
        add(neet::LayerType1Bpp, -1)->image1, 0, 0, w, h,
        [&](int x, int y) {
            const double u = (x - w * 0.5) / (w * 0.3), v = (y - h * 0.5) / (h * 0.35);
            const double r = u * u + v * v;
            // Strokes are a thin ring where r is within 0.004 of the body's edge, the two panel
            // borders, and short dashes: one 3 × 40 cell in about 97 is chosen by the hash and
            // drawn only in every third column.
            return std::fabs(r - 1) < 0.004 || y == p1 || y == p2 || (Hash(x / 3, y / 40) % 97 == 0 && x % 3 == 0);
        },
        [](int, int) { return TBpp1(1); });
    Paint(
        add(neet::LayerType1Bpp, -1)->image1, 0, 0, w, p1,
        [&](int x, int y) { return std::abs((x - w / 2) * 7 % 211 - (y % 211)) < 2 && Hash(x, 0) % 3 == 0; },
        [](int, int) { return TBpp1(1); });
    // 15 a grey wash, 16 a painted texture (little to compress).
    Paint(add(neet::LayerType8Bpp, -1)->image8, 0, p1, w, p2, All,
          [](int x, int y) { return TBpp8(static_cast<uint8_t>(Noise(x, y) * 80)); });
    // Each channel is (hash & 0x3F) | 0x40, so it lies between 0x40 and 0x7F, under a fixed alpha
    // of 0x80.
    Paint(add(neet::LayerType32Bpp, -1, neet::LayerModeOverlay)->image32, w / 8, h / 10, w / 2, h / 4, All,
          [](int x, int y) { return TBpp32(0x80000000u | (Hash(x, y) & 0x3F3F3Fu) | 0x404040u); });
    // 17-19 balloons: white fills, 1-bit outlines, and a third as text's stand-in.
    auto balloon = [&](int x, int y, double grow) {
        // grow widens both radii by that many pixels, so the outline below is the ring between
        // grow 4 and grow 0.
        const double dx = (x - w * 0.75) / (w * 0.15 + grow), dy = (y - h * 0.12) / (h * 0.06 + grow);
        return dx * dx + dy * dy < 1;
    };
    Paint(
        add(neet::LayerType32Bpp, -1)->image32, 0, 0, w, h / 4, [&](int x, int y) { return balloon(x, y, 0); },
        [](int, int) { return TBpp32(0xFFFFFFFFu); });
    Paint(
        add(neet::LayerType1Bpp, -1)->image1, 0, 0, w, h / 4,
        [&](int x, int y) { return balloon(x, y, 4) && !balloon(x, y, 0); }, [](int, int) { return TBpp1(1); });
    // The hash fills about a third of the 24 × 40 cells, and within them three pixels in four.
    Paint(
        add(neet::LayerType8Bpp, -1)->image8, w * 3 / 5, h / 20, w * 9 / 10, h / 5,
        [](int x, int y) { return Hash(x / 24, y / 40) % 3 == 0 && Hash(x, y) % 4 != 0; },
        [](int, int) { return TBpp8(255); });
    for (int i = 0; i < doc.layers.Count(); ++i) {
        CMangaLayer* l = doc.layers[i];
        // WithKindStore hands the lambda a store of the layer, and each of its tiles is passed to
        // OptimizeTile.
        neet::WithKindStore(*l, [](auto& store, auto&) {
            for (int r = 0; r < store.Rows(); ++r)
                for (int c = 0; c < store.Cols(); ++c) store.OptimizeTile(c, r, true);
        });
    }
    // The last layer added becomes the active one.
    doc.SetActive(doc.layers.Count() - 1);
}

CBenchPage& A4Page() {
    // The page is built on the first call and the same one returned on later calls.
    static CBenchPage page(kA4Width, kA4Height);
    return page;
}

}  // namespace kvbench
