// The texture fill over a whole 7000 x 10000 layer: a 256 x 256 texture with a
// hue shift (too large for the hue cache, so every pixel converts its texel)
// and a 255 x 256 one (shifted once into the cache), nearest and bilinear, at
// zoom 1 and at zoom 0.7 turned by 30 degrees, threaded and serial; the same
// into 8-bit and 1-bit layers; and beside them a plain nearest repeat of the
// texture into a linear image of the same size, the floor of what placing
// texels costs.
#include "engine/image/texture_fill.h"

#include <benchmark/benchmark.h>

#include <numbers>

#include "engine/base/thread.h"
#include "engine/image/halftone.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"

namespace {

constexpr int kW = 7000;
constexpr int kH = 10000;

struct Threads {
    explicit Threads(int64_t on) { neet::NSetMultiThread(on != 0); }
    ~Threads() { neet::NSetMultiThread(true); }
};

// A texture of painted, partly transparent texels.
void MakeTexture(neet::Tile32& tex, int w, int h) {
    neet::CImage32 linear(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            linear.PixelSet(
                x, y,
                neet::TBpp32(static_cast<uint32_t>(128 + (x * y) % 128) << 24 | static_cast<uint32_t>(x & 255) << 16 |
                             static_cast<uint32_t>(y & 255) << 8 | static_cast<uint32_t>((x ^ y) & 255)));
    tex.Copy(linear);
}

neet::CFilterTextureInfo Settings(bool bilinear, bool turned) {
    neet::CFilterTextureInfo info;
    info.hue = 40.0;
    info.bilinear = bilinear;
    if (turned) {
        info.zoom = 0.7;
        info.angle = std::numbers::pi / 6;
    }
    info.centerX = kW / 2;
    info.centerY = kH / 2;
    return info;
}

// Arguments: texture (0: 256 x 256, per-pixel hue; 1: 255 x 256, cached),
// bilinear, turned (zoom 0.7 at 30 degrees), threads.
void BM_TextureFill32(benchmark::State& state) {
    const Threads threads(state.range(3));
    const bool cached = state.range(0) != 0;
    neet::Tile32 tex;
    MakeTexture(tex, cached ? 255 : 256, 256);
    const neet::CFilterTextureInfo info = Settings(state.range(1) != 0, state.range(2) != 0);
    neet::Tile32 layer;
    layer.Resize(kW, kH);
    layer.TileAllocPosRect(0, 0, kW, kH);
    const neet::NRECT all(0, 0, kW, kH);
    for (auto _ : state) {
        neet::FilterTexture32(&layer, nullptr, nullptr, &all, nullptr, &tex, tex.Width(), tex.Height(), &info, nullptr);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kW} * kH);
    state.SetLabel(std::string(cached ? "cached hue" : "per-pixel hue") +
                   (state.range(1) ? ", bilinear" : ", nearest") + (state.range(2) ? ", 0.7 at 30 deg" : ", zoom 1") +
                   (state.range(3) ? ", threaded" : ", serial"));
}
BENCHMARK(BM_TextureFill32)
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The cached texture, nearest, zoom 1, into an 8-bit (0) or 1-bit (1) layer.
void BM_TextureFillInk(benchmark::State& state) {
    const Threads threads(state.range(1));
    neet::Tile32 tex;
    MakeTexture(tex, 255, 256);
    const neet::CFilterTextureInfo info = Settings(false, false);
    neet::CDither dither;
    dither.SetType(neet::DITHER_ORDERED);
    neet::Tile8 layer8;
    neet::Tile1 layer1;
    const bool oneBit = state.range(0) != 0;
    if (oneBit) {
        layer1.Resize(kW, kH);
        layer1.TileAllocPosRect(0, 0, kW, kH);
    } else {
        layer8.Resize(kW, kH);
        layer8.TileAllocPosRect(0, 0, kW, kH);
    }
    const neet::NRECT all(0, 0, kW, kH);
    for (auto _ : state) {
        neet::FilterTexture32(nullptr, oneBit ? nullptr : &layer8, oneBit ? &layer1 : nullptr, &all, nullptr, &tex,
                              tex.Width(), tex.Height(), &info, &dither);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kW} * kH);
    state.SetLabel(std::string(oneBit ? "1-bit" : "8-bit") + (state.range(1) ? ", threaded" : ", serial"));
}
BENCHMARK(BM_TextureFillInk)->ArgsProduct({{0, 1}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: every pixel of a linear image takes its texel by row and column
// remainder, no placement, blending or tiles.
void BM_PlainRepeat(benchmark::State& state) {
    neet::Tile32 tex;
    MakeTexture(tex, 255, 256);
    neet::CImage32 texture;
    tex.Export(texture);
    neet::CImage32 out(kW, kH);
    for (auto _ : state) {
        for (int y = 0; y < kH; ++y) {
            const neet::TBpp32* src = texture.PixelAddress(0, y % texture.Height());
            neet::TBpp32* dst = out.PixelAddress(0, y);
            for (int x = 0, tx = 0; x < kW; ++x) {
                dst[x] = src[tx];
                if (++tx == texture.Width()) tx = 0;
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kW} * kH);
}
BENCHMARK(BM_PlainRepeat)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
