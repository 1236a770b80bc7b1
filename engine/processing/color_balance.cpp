/*
 * Recolours 32-bit pixels from their own values. ColorBalance is the per-pixel core; Balanced
 * wraps it to return a changed copy, which both the tiled driver (FilterTiles) and the linear
 * driver (FilterLinear) call. Monochrome has a tiled path that reads the mask a row at a time and
 * a linear path that reads it per pixel; both share MonoPixel, with the grey function chosen as a
 * template argument. The gradient map and line extraction each build a lookup table before they
 * touch any pixel.
 */
#include "engine/processing/color_balance.h"

#include <cstdint>
#include <cstdlib>

#include "engine/base/pixel.h"
#include "engine/image/blend_pixel.h"
#include "engine/image/color_model.h"
#include "engine/processing/linear_filter.h"

namespace neet {
namespace {

// The grey of a pixel, blended into its colour channels by mask weight m.
template <int (*Grey)(const TBpp32&)>
void MonoPixel(TBpp32& p, int m) {
    const int grey = Grey(p);
    const auto blend = [&](uint8_t c) {
        // Example: grey 200, channel 100, m 128 gives (25600 + 12700) / 255 = 150.
        return static_cast<uint8_t>(m == 255 ? grey : (grey * m + c * (255 - m)) / 255);
    };
    p.r = blend(p.r);
    p.g = blend(p.g);
    p.b = blend(p.b);
}

int MeanRGB(const TBpp32& p) { return ARGB2Y2(p); }
int Luminance(const TBpp32& p) { return ARGB2Y(p); }

template <int (*Grey)(const TBpp32&)>
void FilterMono(const CFilterInfo* info, Tile32* image) {
    ForEachFilterTile(info, *image, false, true, [&](CImage32& tile, int x, int y) {
        uint8_t m[kTileEdge];
        for (int j = 0; j < kTileEdge; ++j) {
            // The mask row is filled before that row's pixels are rewritten; a pixel with alpha 0
            // or mask 0 is skipped.
            FilterMaskRow(info, x, y + j, kTileEdge, m);
            TBpp32* row = tile.PixelAddress(0, j);
            for (int i = 0; i < kTileEdge; ++i)
                if (row[i].a != 0 && m[i] != 0) MonoPixel<Grey>(row[i], m[i]);
        }
    });
}

template <int (*Grey)(const TBpp32&)>
void FilterMono(CImage32* image, const CImage8* mask) {
    for (int y = 0; y < image->Height(); ++y) {
        TBpp32* row = image->PixelAddress(0, y);
        for (int x = 0; x < image->Width(); ++x) {
            // Without a mask every pixel counts as fully selected, so its colour becomes plain
            // grey.
            const int m = mask != nullptr ? mask->PixelGet(x, y).value : 255;
            if (row[x].a != 0 && m != 0) MonoPixel<Grey>(row[x], m);
        }
    }
}

TBpp32 Balanced(TBpp32 p, const TColorBalance& balance) {
    // p is a by-value copy, so the caller's pixel is not changed.
    ColorBalance(p, balance);
    return p;
}

}  // namespace

void ColorBalance(TBpp32& p, const TColorBalance& balance) {
    const int L = ARGB2L(p);
    // Pixels with L outside 2 .. 253 return unchanged.
    if (L < 2 || L > 253) return;
    double h = 0, c = 0, luma = 0;
    // The luma found here is kept, so the pushes below can change hue and chroma but not
    // brightness.
    RGB2HCL(p, h, c, luma);
    // w peaks in the mid-tones: L 128 gives 128, L 64 gives 64, L 250 gives 6.
    const int w = 128 - std::abs(L - 128);
    const struct {
        int weight;
        TBpp32 colour;
    } pushes[] = {
        {balance.red, TBpp32(0xFFFF0000u)},  {balance.yellow, TBpp32(0xFFFFFF00u)},
        {balance.green, TBpp32(0xFF00FF00u)}, {balance.cyan, TBpp32(0xFF00FFFFu)},
        {balance.blue, TBpp32(0xFF0000FFu)},  {balance.magenta, TBpp32(0xFFFF00FFu)},
    };
    for (const auto& push : pushes) {
        if (push.weight <= 0) continue;
        // Weight 255 at w 128 gives 255 × 128 / 512 = 63. The 64-bit product keeps large weights
        // from overflowing before the cast takes the low 8 bits.
        PixelSet(&p, &push.colour, static_cast<uint8_t>(int64_t{push.weight} * w / 512));
    }
    double y = 0;
    // The new luma goes to y and is dropped; only the new hue and chroma are used, rebuilt below
    // with the old luma.
    RGB2HCL(p, h, c, y);
    int r = 0, g = 0, b = 0;
    HCL2RGB(h, c, luma, r, g, b);
    p.r = static_cast<uint8_t>(r);
    p.g = static_cast<uint8_t>(g);
    p.b = static_cast<uint8_t>(b);
}

bool FilterBalance(const CFilterInfo* info, Tile32* image, TColorBalance balance) {
    return FilterTiles(info, *image, -1, [&balance](const Tile32&, int, int, TBpp32 p, int m) {
        if (p.a == 0) return p;
        const TBpp32 q = Balanced(p, balance);
        // Moves p toward its balanced colour by the mask weight m through PixelSet.
        PixelSet(&p, &q, static_cast<uint8_t>(m));
        return p;
    });
}

void FilterBalance(CImage32* image, TColorBalance balance) {
    FilterLinear(image, nullptr, true, [&balance](TBpp32 p) { return Balanced(p, balance); });
}

void FilterBalance(CImage32* image, const CImage8* mask, TColorBalance balance) {
    FilterLinear(image, mask, true, [&balance](TBpp32 p) { return Balanced(p, balance); });
}

bool FilterGradmap(const CFilterInfo* info, Tile32* image, const CGradMapMaker32* maker, TBpp32 fore, TBpp32 back) {
    if (maker == nullptr) return false;
    CGradMap<TBpp32> map;
    if (!maker->Make(&map, fore, back)) return false;
    // map is local, so the captured table pointer stays valid until FilterTiles returns.
    const TBpp32* table = map.table;
    return FilterTiles(info, *image, -1, [table](const Tile32&, int, int, TBpp32 p, int m) {
        if (p.a == 0) return p;
        // Y × 255, not × 257: entries above 65025 are never read.
        const TBpp32 g = table[ARGB2Y(p) * 255];
        TBpp32 out = m == 255 ? g : FilterBlend(g, p, m);
        out.a = static_cast<uint8_t>(p.a * g.a / 255);  // the full product, whatever the mask
        return out;
    });
}

void FilterMonoY(const CFilterInfo* info, Tile32* image) { FilterMono<Luminance>(info, image); }
void FilterMonoRGB(const CFilterInfo* info, Tile32* image) { FilterMono<MeanRGB>(info, image); }
void FilterMonoY(CImage32* image) { FilterMono<Luminance>(image, nullptr); }
void FilterMonoY(CImage32* image, const CImage8* mask) { FilterMono<Luminance>(image, mask); }
void FilterMonoRGB(CImage32* image) { FilterMono<MeanRGB>(image, nullptr); }
void FilterMonoRGB(CImage32* image, const CImage8* mask) { FilterMono<MeanRGB>(image, mask); }

void FilterExtractingLines(const CFilterInfo* info, const TLevelTableInfo* level, Tile32* image) {
    if (level == nullptr) return;
    uint8_t table[kToneTableSize];
    MakeLevelTable(table, level);
    ForEachFilterTile(info, *image, false, false, [&](CImage32& tile, int x, int y) {
        // Clips to the image edge. With 128-pixel tiles, width 300 and x 256 gives w = 44.
        const int w = std::min(kTileEdge, image->Width() - x), h = std::min(kTileEdge, image->Height() - y);
        uint8_t m[kTileEdge];
        for (int j = 0; j < h; ++j) {
            FilterMaskRow(info, x, y + j, w, m);
            TBpp32* row = tile.PixelAddress(0, j);
            for (int i = 0; i < w; ++i) {
                // The mask switches pixels on or off; it does not blend.
                if (row[i].a != 255 || m[i] < 128) continue;
                // The levels table applies to each colour channel; the levelled luminance is then
                // inverted into alpha, so lighter paper becomes more transparent.
                const TBpp32 q = Bpp32(255, table[row[i].r], table[row[i].g], table[row[i].b]);
                row[i] = Bpp32(static_cast<uint8_t>(255 - ARGB2Y(q)), 0, 0, 0);
            }
        }
    });
}

}  // namespace neet
