/*
 * Builds byte lookup tables indexed by channel value (levels, gamma, posterize, multiply, curves,
 * custom) and applies them to 32-bit images per colour channel with alpha kept, or to 8-bit
 * images. The Make functions fill one table each, FilterTables builds a table per channel and
 * hands them to FilterTable, and FilterTable visits the image's tiles through ForEachFilterTile.
 * Without a mask each tile's pixel image is mapped in place; with one, the tiled TableTransform
 * blends each mapped pixel by its mask weight. In that masked path a flat tile is allocated only
 * when a mapped value differs from its flat colour.
 */
#include "engine/image/tone_table.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "engine/image/blend_pixel.h"

namespace neet {
namespace {

// The low 8 bits of v truncated toward zero, v first held to the int range
// (a value that is no number counts as 0), so no conversion is undefined.
uint8_t TableByte(double v) {
    if (!(v == v)) return 0;
    // Example: 300.7 truncates to 300 and is stored as 44; -1.5 truncates to -1 and is stored as
    // 255.
    const int i = v <= INT32_MIN ? INT32_MIN : v >= INT32_MAX ? INT32_MAX : static_cast<int>(v);
    return static_cast<uint8_t>(i);
}

TBpp32 MapRGB(TBpp32 p, const uint8_t* red, const uint8_t* green, const uint8_t* blue) {
    // Alpha passes through unmapped; each colour channel indexes its own table.
    return Bpp32(p.a, red[p.r], green[p.g], blue[p.b]);
}

// The tiled forms' per-pixel walk: the rectangle cut to the image, a row of
// mask weights per tile segment, and a flat tile given pixels only when a
// mapped value differs from its flat value.
template <class TImage, class Map>
void TiledTransform(TImage* image, int x, int y, int w, int h, const Tile8* mask, int ofsX, int ofsY, Map map) {
    using P = typename TImage::PixelType;
    // Clipping in 64 bits keeps x + w from overflowing, and a negative w or h gives an empty
    // range. Example: x = -10 and w = 300 on an image 200 wide give columns 0 to 199.
    const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    const int64_t x1 = std::min<int64_t>(int64_t{x} + std::max(w, 0), image->Width());
    const int64_t y1 = std::min<int64_t>(int64_t{y} + std::max(h, 0), image->Height());
    CFilterInfo job;
    job.mask = mask;
    job.ofsX = ofsX;
    job.ofsY = ofsY;
    uint8_t m[kTileEdge];
    for (int64_t py = y0; py < y1; ++py) {
        const int row = static_cast<int>(py >> kTileShift), ty = static_cast<int>(py & kTileMask);
        for (int64_t sx = x0; sx < x1;) {
            const int col = static_cast<int>(sx >> kTileShift);
            // The segment ends at the clip or at the end of the current tile column, whichever
            // comes first. Each segment therefore lies in one tile, and m is never filled past
            // kTileEdge entries.
            const int n = static_cast<int>(std::min<int64_t>(x1, int64_t{col + 1} * kTileEdge) - sx);
            FilterMaskRow(&job, static_cast<int>(sx), static_cast<int>(py), n, m);
            auto* tile = image->Tile(col, row);
            // A null tile stands for a tile of one flat colour, and its pixels are read as that
            // colour.
            const P flat = image->TileColor(col, row);
            for (int i = 0; i < n; ++i) {
                if (m[i] == 0) continue;
                const int tx = static_cast<int>((sx + i) & kTileMask);
                const P p = tile != nullptr ? tile->PixelGet(tx, ty) : flat;
                if constexpr (std::is_same_v<P, TBpp32>) {
                    // Fully transparent pixels are left as they are.
                    if (p.a == 0) continue;
                }
                const P q = map(p);
                if (tile == nullptr) {
                    // A flat tile stays unallocated while the map gives back its flat colour. A
                    // map that leaves that colour alone allocates nothing.
                    if (q == flat) continue;
                    tile = image->TileAlloc(col, row);
                    if (tile == nullptr) break;  // the rest of this segment stays
                }
                // The mapped pixel is blended in with the mask weight m[i] as its amount.
                tile->PixelSet(tx, ty, q, m[i]);
            }
            sx += n;
        }
    }
}

// A table per argument from make, then FilterTable; nothing for a missing
// record or curve, which would leave a table unmade.
template <class Arg>
void FilterTables(const CFilterInfo* info, Tile32* image, Arg red, Arg green, Arg blue, void (*make)(uint8_t*, Arg)) {
    // Only pointer arguments can be missing; the int forms (multiply, 8-bit poster) always build
    // their tables.
    if constexpr (std::is_pointer_v<Arg>) {
        if (red == nullptr || green == nullptr || blue == nullptr) return;
    }
    uint8_t r[kToneTableSize], g[kToneTableSize], b[kToneTableSize];
    make(r, red);
    make(g, green);
    make(b, blue);
    FilterTable(info, image, r, g, b);
}

template <class Arg>
void FilterTables(const CFilterInfo* info, Tile8* image, Arg arg, void (*make)(uint8_t*, Arg)) {
    if constexpr (std::is_pointer_v<Arg>) {
        if (arg == nullptr) return;
    }
    uint8_t t[kToneTableSize];
    make(t, arg);
    FilterTable(info, image, t);
}

}  // namespace

void MakeLevelTable(uint8_t* table, const TLevelTableInfo* info) {
    if (table == nullptr || info == nullptr) return;
    const double lo = info->inLow, hi = info->inHigh;
    const double outLo = info->outLow, outHi = info->outHigh;
    for (int i = 0; i < kToneTableSize; ++i) {
        if (lo == hi) {
            // The formula divides zero by zero here: a threshold at the point.
            table[i] = TableByte(i < lo ? outLo : outHi);
            continue;
        }
        // Example: lo 50, hi 200, gamma 1 and outputs 0 to 255. Every i up to 50 gives 0; i = 125
        // gives t = 0.5, hence 127.5, stored as 127.
        const double x = std::min(hi, std::max(lo, double(i)));
        const double t = (x - lo) / (hi - lo);
        table[i] = TableByte((outHi - outLo) * std::pow(t, 1.0 / info->gamma) + outLo);
    }
}

void MakeGammaTable(uint8_t* table, double gamma) {
    // Gamma 0 returns before writing, leaving the table as it was. Example with gamma 2: entry 64
    // becomes 256 × sqrt(0.25) = 128.
    if (table == nullptr || gamma == 0.0) return;
    // 256 and 1/256 rather than 255: entry 255 stays just below 256.
    for (int i = 0; i < kToneTableSize; ++i) table[i] = TableByte(256.0 * std::pow(i * 0.00390625, 1.0 / gamma));
}

void MakePosterTable(uint8_t* table, int levels) {
    if (table == nullptr) return;
    // Fewer than two levels count as two. Example with 2 levels: step 127.5 and scale 255, so 0 to
    // 127 give 0 and 128 to 254 give 255. Entry 255 reaches level 2 (510), which the clamp below
    // holds to 255.
    const double n = std::max(levels, 2);
    const double step = 255.0 / n, scale = 255.0 / (n - 1.0);
    for (int i = 0; i < kToneTableSize; ++i) {
        const double v = std::trunc(i / step) * scale;
        table[i] = v > 255.0 ? 255 : TableByte(v);
    }
}

void MakeMulTable(uint8_t* table, int percent) {
    if (table == nullptr) return;
    for (int i = 0; i < kToneTableSize; ++i) {
        // Example at 150 percent: 100 gives 150, and 200 gives 300, which is held to 255.
        const double v = i * static_cast<double>(percent) / 100.0;
        table[i] = v > 255.0 ? 255 : TableByte(v);
    }
}

void MakeCurveTable(uint8_t* table, const double* curve) {
    if (table == nullptr || curve == nullptr) return;
    // curve is read at every table index, so it must hold one value per entry; each value is
    // truncated to a byte by TableByte.
    for (int i = 0; i < kToneTableSize; ++i) table[i] = TableByte(curve[i]);
}

// Every pixel is mapped, fully transparent ones included, unlike the tiled form.
void TableTransform(CImage32* image, const uint8_t* red, const uint8_t* green, const uint8_t* blue) {
    for (int y = 0; y < image->Height(); ++y) {
        TBpp32* p = image->PixelAddress(0, y);
        for (int x = 0; x < image->Width(); ++x) p[x] = MapRGB(p[x], red, green, blue);
    }
}

void TableTransform(CImage32* image, const CImage8* mask, const uint8_t* red, const uint8_t* green,
                    const uint8_t* blue) {
    for (int y = 0; y < image->Height(); ++y) {
        TBpp32* p = image->PixelAddress(0, y);
        for (int x = 0; x < image->Width(); ++x) {
            // The mask is read at the image's own coordinates, so it must be at least the image's
            // size. Weight 0 leaves the pixel; any other weight blends the mapped pixel in by that
            // amount.
            const uint8_t m = mask->PixelGet(x, y).value;
            if (m == 0) continue;
            const TBpp32 q = MapRGB(p[x], red, green, blue);
            PixelSet(&p[x], &q, m);
        }
    }
}

void TableTransform(CImage8* image, const uint8_t* table) {
    for (int y = 0; y < image->Height(); ++y) {
        TBpp8* p = image->PixelAddress(0, y);
        for (int x = 0; x < image->Width(); ++x) p[x].value = table[p[x].value];
    }
}

// Every pixel goes through PixelSet with its mask value as the blend amount, weight 0 included.
void TableTransform(CImage8* image, const CImage8* mask, const uint8_t* table) {
    for (int y = 0; y < image->Height(); ++y)
        for (int x = 0; x < image->Width(); ++x)
            image->PixelSet(x, y, TBpp8(table[image->PixelGet(x, y).value]), mask->PixelGet(x, y).value);
}

void TableTransform(Tile32* image, int x, int y, int w, int h, const Tile8* mask, int ofsX, int ofsY,
                    const uint8_t* red, const uint8_t* green, const uint8_t* blue) {
    TiledTransform(image, x, y, w, h, mask, ofsX, ofsY, [&](TBpp32 p) { return MapRGB(p, red, green, blue); });
}

void TableTransform(Tile8* image, int x, int y, int w, int h, const Tile8* mask, int ofsX, int ofsY,
                    const uint8_t* table) {
    TiledTransform(image, x, y, w, h, mask, ofsX, ofsY, [&](TBpp8 v) { return TBpp8(table[v.value]); });
}

void FilterTable(const CFilterInfo* info, Tile32* image, const uint8_t* red, const uint8_t* green,
                 const uint8_t* blue) {
    // Masked only with a mask: the offsets alone limit nothing, and a layer's
    // offset must not change what the filter does to its transparent pixels.
    ForEachFilterTile(info, *image, false, true, [&](CImage32& tile, int x, int y) {
        // With a mask, the tile's area goes through the tiled TableTransform on the whole image,
        // reading mask rows with the layer offsets. Without one, the tile's pixel image is mapped
        // directly.
        if (info->mask != nullptr) {
            TableTransform(image, x, y, kTileEdge, kTileEdge, info->mask, info->ofsX, info->ofsY, red, green, blue);
        } else {
            TableTransform(&tile, red, green, blue);
        }
    });
}

void FilterTable(const CFilterInfo* info, Tile8* image, const uint8_t* table) {
    ForEachFilterTile(info, *image, true, true, [&](CImage8& tile, int x, int y) {
        if (info->mask != nullptr) {
            TableTransform(image, x, y, kTileEdge, kTileEdge, info->mask, info->ofsX, info->ofsY, table);
        } else {
            TableTransform(&tile, table);
        }
    });
    // After filtering, OptimizeTile runs on every tile of the grid, not only on the tiles the
    // filter touched.
    for (int row = 0; row < image->Rows(); ++row)
        for (int col = 0; col < image->Cols(); ++col) image->OptimizeTile(col, row, true);
}

void FilterLevel(const CFilterInfo* info, Tile32* image, const TLevelTableInfo* red, const TLevelTableInfo* green,
                 const TLevelTableInfo* blue) {
    FilterTables(info, image, red, green, blue, &MakeLevelTable);
}

// An 8-bit image has a single channel, so only the first record is used.
void FilterLevel(const CFilterInfo* info, Tile8* image, const TLevelTableInfo* level, const TLevelTableInfo*,
                 const TLevelTableInfo*) {
    FilterTables(info, image, level, &MakeLevelTable);
}

void FilterPoster(const CFilterInfo* info, Tile32* image, int levels) {
    uint8_t t[kToneTableSize];
    MakePosterTable(t, levels);
    // One table serves all three colour channels.
    FilterTable(info, image, t, t, t);
}

void FilterPoster(const CFilterInfo* info, Tile8* image, int levels) {
    FilterTables(info, image, levels, &MakePosterTable);
}

void FilterMul(const CFilterInfo* info, Tile32* image, int red, int green, int blue) {
    FilterTables(info, image, red, green, blue, &MakeMulTable);
}

void FilterCurve(const CFilterInfo* info, Tile32* image, const double* red, const double* green, const double* blue) {
    FilterTables(info, image, red, green, blue, &MakeCurveTable);
}

void FilterCurve(const CFilterInfo* info, Tile8* image, const double* curve) {
    FilterTables(info, image, curve, &MakeCurveTable);
}

void FilterHomogen(const CFilterInfo* info, Tile8* image, uint8_t value) {
    uint8_t t[kToneTableSize];
    // Entry 0 stays 0 and every other entry becomes value. Zero pixels therefore stay zero, while
    // any non-zero pixel is set to value, weighted by the mask where there is one.
    t[0] = 0;
    std::fill(t + 1, t + kToneTableSize, value);
    FilterTable(info, image, t);
}

}  // namespace neet
