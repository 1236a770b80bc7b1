#include "engine/processing/mosaic_noise.h"

#include <algorithm>
#include <atomic>
#include <type_traits>
#include <vector>

#include "engine/base/numeric.h"
#include "engine/image/point_access.h"

namespace neet {
namespace {

std::atomic<uint64_t> gNoiseSeed{0};

// The mean of a cell's source pixels: alpha a plain mean, colour weighted by
// alpha, transparent black when no pixel has any alpha. Sums are 64-bit: a
// cell of any size may be asked for.
struct CCellMean32 {
    uint64_t a = 0, r = 0, g = 0, b = 0;
    void Add(TBpp32 p) {
        a += p.a;
        r += uint64_t{p.r} * p.a;
        g += uint64_t{p.g} * p.a;
        b += uint64_t{p.b} * p.a;
    }
    TBpp32 Get(int64_t n) const {
        if (a == 0) return TBpp32(0);
        return Bpp32(static_cast<uint8_t>(a / n), static_cast<uint8_t>(r / a), static_cast<uint8_t>(g / a),
                     static_cast<uint8_t>(b / a));
    }
};

struct CCellMean8 {
    uint64_t v = 0;
    void Add(TBpp8 p) { v += p.value; }
    TBpp8 Get(int64_t n) const { return TBpp8(static_cast<uint8_t>(v / n)); }
};

template <class P>
using CellMean = std::conditional_t<std::is_same_v<P, TBpp32>, CCellMean32, CCellMean8>;

// The first cell start, stepping by `cell` from `first`, whose cell reaches
// pixel 0: the cells wholly left of (above) the image hold nothing.
int64_t FirstCellInside(int64_t first, int cell) {
    if (first + cell > 0) return first;
    return first + ((-first - cell) / cell + 1) * cell;
}

// The sum of the mask weights over the cell area; positions outside the mask
// count 0.
int64_t MaskSum(const CFilterInfo* info, int64_t cx, int64_t cy, int cellW, int cellH) {
    const Tile8* mask = info->mask;
    const int64_t xa = std::max<int64_t>(cx + info->ofsX, 0),
                  xb = std::min<int64_t>(cx + cellW + info->ofsX, mask->Width());
    const int64_t ya = std::max<int64_t>(cy + info->ofsY, 0),
                  yb = std::min<int64_t>(cy + cellH + info->ofsY, mask->Height());
    int64_t sum = 0;
    for (int64_t y = ya; y < yb; ++y) ForEachInRow(mask, y, xa, xb - 1, [&](int64_t, TBpp8 v) { sum += v.value; });
    return sum;
}

template <class TImage>
bool MosaicCells(const CFilterInfo* info, const TImage* src, TImage* dst, int cellW, int cellH, int type) {
    using P = typename TImage::PixelType;
    if (info == nullptr || src == nullptr || dst == nullptr) return false;
    const NRECT& rect = info->rect;
    if (rect.w <= 0 || rect.h <= 0) return true;
    cellW = std::max(cellW, 1);
    cellH = std::max(cellH, 1);
    // The grid is anchored at pixel 0; the cells run one cell past the
    // rectangle's right and bottom edges.
    const int64_t x0 = rect.x - rect.x % cellW, y0 = rect.y - rect.y % cellH;
    const int64_t xEnd = int64_t{rect.x} + rect.w + cellW, yEnd = int64_t{rect.y} + rect.h + cellH;
    const int64_t sw = src->Width(), sh = src->Height(), dw = dst->Width(), dh = dst->Height();
    const bool blend = info->mask != nullptr && type == kMosaicBlend;
    const bool wholeCells = info->mask != nullptr && type != kMosaicBlend;
    const int64_t cellArea = int64_t{cellW} * cellH;
    std::vector<uint8_t> weights(blend ? static_cast<size_t>(std::min<int64_t>(cellW, dw)) : 0);

    for (int64_t cy = FirstCellInside(y0, cellH); cy < std::min(yEnd, sh); cy += cellH) {
        for (int64_t cx = FirstCellInside(x0, cellW); cx < std::min(xEnd, sw); cx += cellW) {
            const int64_t xa = std::max<int64_t>(cx, 0), xb = std::min(cx + cellW, sw);
            const int64_t ya = std::max<int64_t>(cy, 0), yb = std::min(cy + cellH, sh);
            CellMean<P> mean;
            for (int64_t y = ya; y < yb; ++y) ForEachInRow(src, y, xa, xb - 1, [&](int64_t, P p) { mean.Add(p); });
            const P value = mean.Get((xb - xa) * (yb - ya));
            const bool replace = !wholeCells || MaskSum(info, cx, cy, cellW, cellH) / cellArea >= 1;

            // Written only inside the destination (of the source's size,
            // unless a caller passes a smaller one).
            const int64_t wb = std::min(cx + cellW, dw), hb = std::min(cy + cellH, dh);
            if (wb <= xa) continue;
            for (int64_t y = ya; y < hb; ++y) {
                if (blend) {
                    FilterMaskRow(info, static_cast<int>(xa), static_cast<int>(y), static_cast<int>(wb - xa),
                                  weights.data());
                }
                for (int64_t x = xa; x < wb; ++x) {
                    P out = value;
                    if (blend) {
                        const int w = weights[x - xa];
                        if (w != 255) out = FilterBlend(value, PointGet(src, x, y), w);
                    } else if (!replace) {
                        out = PointGet(src, x, y);
                    }
                    PointSet(dst, x, y, out);
                }
            }
        }
        CallbackPercent(info->callback, static_cast<double>(cy - y0) / static_cast<double>(yEnd - y0) * 100.0);
    }
    return true;
}

// The noise amount as the offsets' modulus: truncated, held to 1 … 65,536.
int NoiseModulus(double amount) { return std::max(1, TruncSat(amount, 65536.0)); }

// The offset one drawn number gives.
int NoiseOffset(int k) { return NRand() % k - k / 2; }

uint8_t AddClamped(uint8_t v, int offset) { return static_cast<uint8_t>(std::clamp(v + offset, 0, 255)); }

// Reseeds, then calls pixel(x, y, source pixel, mask weight) for every pixel
// of the rectangle inside the source, row by row, left to right: the order
// the numbers are drawn in.
template <class TImage, class Pixel>
void NoiseRows(const CFilterInfo* info, const TImage* src, Pixel pixel) {
    using P = typename TImage::PixelType;
    NSrand(static_cast<uint32_t>(gNoiseSeed.load(std::memory_order_relaxed)));
    const NRECT& r = info->rect;
    const int64_t x0 = std::max<int64_t>(0, r.x), x1 = std::min<int64_t>(src->Width(), int64_t{r.x} + r.w);
    const int64_t y0 = std::max<int64_t>(0, r.y), y1 = std::min<int64_t>(src->Height(), int64_t{r.y} + r.h);
    if (x1 <= x0) return;
    std::vector<uint8_t> weights(static_cast<size_t>(x1 - x0));
    for (int64_t y = y0; y < y1; ++y) {
        FilterMaskRow(info, static_cast<int>(x0), static_cast<int>(y), static_cast<int>(x1 - x0), weights.data());
        // With src and dst one image each pixel is read before it is written
        // and never read again, so working in place needs no copy.
        ForEachInRow(src, y, x0, x1 - 1, [&](int64_t x, P p) { pixel(x, y, p, weights[x - x0]); });
        CallbackPercent(info->callback, (static_cast<double>(y) - r.y) / r.h * 100.0);
    }
}

}  // namespace

bool Mosaic(const CFilterInfo* info, const Tile32* src, Tile32* dst, int cellW, int cellH, int type) {
    return MosaicCells(info, src, dst, cellW, cellH, type);
}

bool Mosaic(const CFilterInfo* info, const Tile8* src, Tile8* dst, int cellW, int cellH, int type) {
    return MosaicCells(info, src, dst, cellW, cellH, type);
}

void NoiseSeed(uint64_t seed) { gNoiseSeed.store(seed, std::memory_order_relaxed); }

bool Noise(const CFilterInfo* info, const Tile32* src, Tile32* dst, double amount, int mode) {
    if (info == nullptr || src == nullptr || dst == nullptr) return false;
    const int k = NoiseModulus(amount);
    NoiseRows(info, src, [&](int64_t x, int64_t y, TBpp32 p, int w) {
        TBpp32 q = p;
        if (p.a != 0) {  // a transparent pixel draws nothing
            if (mode == kNoiseRGB) {
                q.r = AddClamped(p.r, NoiseOffset(k));
                q.g = AddClamped(p.g, NoiseOffset(k));
                q.b = AddClamped(p.b, NoiseOffset(k));
            } else if (mode == kNoiseGray) {
                const int o = NoiseOffset(k);
                q.r = AddClamped(p.r, o);
                q.g = AddClamped(p.g, o);
                q.b = AddClamped(p.b, o);
            }
        }
        PointSet(dst, x, y, w == 255 ? q : FilterBlend(q, p, w));
    });
    return true;
}

bool Noise(const CFilterInfo* info, const Tile8* src, Tile8* dst, double amount) {
    if (info == nullptr || src == nullptr || dst == nullptr) return false;
    const int k = NoiseModulus(amount);
    NoiseRows(info, src, [&](int64_t x, int64_t y, TBpp8 p, int w) {
        const TBpp8 q(AddClamped(p.value, NoiseOffset(k)));
        PointSet(dst, x, y, w == 255 ? q : FilterBlend(q, p, w));
    });
    return true;
}

bool Noise(const CFilterInfo* info, const Tile1* src, Tile1* dst, double amount) {
    if (info == nullptr || src == nullptr || dst == nullptr) return false;
    // At most half of the pixels flip, whatever the amount.
    const int t = std::min(NoiseModulus(amount), 128);
    NoiseRows(info, src, [&](int64_t x, int64_t y, TBpp1 p, int w) {
        const bool flip = (NRand() & 255) < t;
        if (w >= 128) PointSet(dst, x, y, TBpp1(static_cast<uint8_t>(flip ? p.value ^ 1 : p.value)));
    });
    return true;
}

bool Noise(const CFilterInfo* info, Tile32* image, double amount, int mode) {
    return Noise(info, image, image, amount, mode);
}
bool Noise(const CFilterInfo* info, Tile8* image, double amount) { return Noise(info, image, image, amount); }
bool Noise(const CFilterInfo* info, Tile1* image, double amount) { return Noise(info, image, image, amount); }

bool MedianFilter(const CFilterInfo*, const Tile32*, Tile32*, int) { return false; }

}  // namespace neet
