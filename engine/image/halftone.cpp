/*
 * Builds halftone screens of 256 one-bit cell patterns, one per grey, for round dots or lines, and
 * dithers grey values into packed 1-bit tiles with them. CHalftoneData::Create derives the cell
 * size from dpi / lines and fills the cells. InterpolateCells then finds runs of greys whose cells
 * hold equally many pixels and records lower, upper and weight for them. IndexCells caches each
 * cell's first row so CellBit can read bits directly. DitherPixel, Pixel and DitherRow split a
 * coordinate into a cell index and a position inside the cell and decide one bit.
 * UpdateHalftoneScreen turns the non-empty tiles of a grey image into screen tiles, one job per
 * tile, through a replaceable render function, and the jobs only read the data, so it must be
 * created before them.
 */
#include "engine/image/halftone.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <numeric>

#include "engine/base/numeric.h"
#include "engine/base/thread.h"
#include "engine/image/circle.h"
#include "engine/image/clip.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/tile_jobs.h"

namespace neet {

namespace {

// Floor division and a remainder that is never negative, so that a screen
// stays periodic (and its look-ups inside the cells) for any coordinate.
inline int FloorDiv(int a, int b) {
    // Division truncates toward zero; when there is a remainder and the signs differ, one less
    // gives the floor: -1 / 4 gives 0, corrected to -1.
    const int q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}
// For a positive b the result is in 0..b - 1: FloorMod(-1, 4) is 3, the matching position in cell
// -1.
inline int FloorMod(int a, int b) {
    const int r = a % b;
    return r < 0 ? r + b : r;
}

// Set pixels of a 1-bit image; the spare bits at the row ends do not count.
int CountSet(const CImage1& img) {
    // Bits are read least significant first, as DitherRow writes them; with width 10, one full
    // byte counts and the second byte is masked to its low 2 bits.
    const int w = img.Width();
    int n = 0;
    for (int y = 0; y < img.Height(); ++y) {
        const auto* row = reinterpret_cast<const uint8_t*>(img.PixelAddressY(y));
        const int full = w >> 3;
        for (int i = 0; i < full; ++i) n += std::popcount(static_cast<unsigned>(row[i]));
        if (w & 7) n += std::popcount(static_cast<unsigned>(row[full] & ((1u << (w & 7)) - 1)));
    }
    return n;
}

void ResizeCleared(CImage1& img, int s) {
    img.Resize(s, s);
    img.Fill(false);
}

}  // namespace

// A threshold order indexed by 8 * row + column and copied into order; the decisions compare a
// grey's weight (0..63) with its entries.
const int32_t CHalftoneData::kOrder[64] = {
    0,  32, 8,  40, 2,  34, 10, 42,  //
    48, 16, 56, 24, 50, 18, 58, 26,  //
    12, 44, 4,  36, 14, 46, 6,  38,  //
    60, 28, 52, 20, 62, 30, 54, 22,  //
    3,  35, 11, 43, 1,  33, 9,  41,  //
    51, 19, 59, 27, 49, 17, 57, 25,  //
    15, 47, 7,  39, 13, 45, 5,  37,  //
    63, 31, 55, 23, 61, 29, 53, 21,
};

CHalftoneData::CHalftoneData() {
    std::copy(std::begin(kOrder), std::end(kOrder), order);
    std::fill(std::begin(lower), std::end(lower), 0);
    std::fill(std::begin(upper), std::end(upper), 0);
    // Weight -1 means no interpolation until InterpolateCells runs, so the decisions use each
    // grey's own cell.
    std::fill(std::begin(weight), std::end(weight), -1);
}

// Delegating first leaves the arrays initialised before Copy runs Clear.
CHalftoneData::CHalftoneData(const CHalftoneData& other) : CHalftoneData() { Copy(other); }

CHalftoneData& CHalftoneData::operator=(const CHalftoneData& other) {
    Copy(other);
    return *this;
}

CHalftoneData::~CHalftoneData() = default;

void CHalftoneData::Clear() {
    baseCells.reset();
    cells.reset();
    cellBits_.clear();
    cellStride_ = 0;
}

void CHalftoneData::Alloc() {
    baseCells = std::make_unique<CImage1[]>(256);
    cells = std::make_unique<CImage1[]>(256);
}

void CHalftoneData::Copy(const CHalftoneData& other) {
    if (&other == this) return;
    Clear();
    std::copy(std::begin(other.order), std::end(other.order), order);
    std::copy(std::begin(other.lower), std::end(other.lower), lower);
    std::copy(std::begin(other.upper), std::end(other.upper), upper);
    std::copy(std::begin(other.weight), std::end(other.weight), weight);
    type = other.type;
    cellWidth = other.cellWidth;
    cellHeight = other.cellHeight;
    if (other.cells) {
        Alloc();
        for (int v = 0; v < 256; ++v) {
            baseCells[v].Copy(other.baseCells[v]);
            cells[v].Copy(other.cells[v]);
        }
        // cellBits_ points into this object's own cells, so it is rebuilt rather than copied.
        IndexCells();
    }
}

void CHalftoneData::IndexCells() {
    cellBits_.assign(256, nullptr);
    cellStride_ = 0;
    if (!HasCells()) return;
    for (int v = 0; v < 256; ++v) {
        // Every cell has the size of cells[0]; one that does not (a failed
        // allocation) would be read out of bounds, so the screen goes blank.
        if (cells[v].Width() != cellWidth || cells[v].Height() != cellHeight) {
            cellWidth = cellHeight = 0;
            return;
        }
        cellBits_[v] = reinterpret_cast<const uint8_t*>(cells[v].PixelAddressY(0));
    }
    // The stride of cells[0] serves every cell, which the size check above keeps equal.
    cellStride_ = cells[0].Stride();
}

bool CHalftoneData::Create(THalftoneType t, double lines, int dpi) {
    type = t;
    // Cells are cleared and sizes zeroed before the arguments are checked, so a failed Create
    // leaves no screen from an earlier call.
    Clear();
    Alloc();
    cellWidth = cellHeight = 0;
    // dpi 600 with 60 lines gives a pitch of 10: dots use round(10 / sqrt 2) = 7 pixels per cell
    // edge and lines use 10. Zero or NaN lines are caught by the test below, not by the division.
    const double pitch = dpi / lines;
    if (!(lines > 0) || dpi <= 0 || !std::isfinite(pitch)) return false;
    switch (t) {
    case HALFTONE_CIRCLE: {
        const double s = std::round(pitch / std::sqrt(2.0));  // halves away from zero
        if (s > kMaxCell) return false;
        CreateCircle(static_cast<int>(s));
        break;
    }
    case HALFTONE_XLINE:
    case HALFTONE_YLINE: {
        const double s = std::round(pitch);
        if (s > kMaxCell) return false;
        CreateLines(static_cast<int>(s), t == HALFTONE_XLINE);
        break;
    }
    default: return false;
    }
    cellWidth = cells[0].Width();
    cellHeight = cells[0].Height();
    IndexCells();
    return HasCells();
}

void CHalftoneData::CreateCircle(int s) {
    // Cells below 2 are widened to 2. Up to 15 pixels on a side (fewer than 256 pixels) the dot
    // grows pixel by pixel; larger cells use measured discs.
    s = std::max(s, 2);
    if (s * s < 256)
        CreateCircleGrowth(s);
    else
        CreateCircleDiscs(s);
    InterpolateCells();
}

// Small cells: a dot grows pixel by pixel from the centre (inward order) for
// the greys below 128, and the gaps of the odd cells grow from the corners
// (outward order) for the greys from 128 on.
void CHalftoneData::CreateCircleGrowth(int s) {
    const int n = s * s;
    std::vector<double> d(n);
    for (int y = 0; y < s; ++y) {
        for (int x = 0; x < s; ++x) {
            // The squared distance from the pixel centre to the cell centre; in an odd cell the
            // centre pixel has distance 0.
            const double dx = x + 0.5 - s / 2.0;
            const double dy = y + 0.5 - s / 2.0;
            d[x + y * s] = dx * dx + dy * dy;
        }
    }
    std::vector<int> inward(n);
    std::iota(inward.begin(), inward.end(), 0);
    std::vector<int> outward = inward;
    // Stable sorts keep row order among pixels of equal distance.
    std::stable_sort(inward.begin(), inward.end(), [&](int a, int b) { return d[a] < d[b]; });
    std::stable_sort(outward.begin(), outward.end(), [&](int a, int b) { return d[a] > d[b]; });
    // The centre of an odd cell is never added by the outward growth.
    outward.erase(std::remove_if(outward.begin(), outward.end(), [&](int i) { return d[i] == 0.0; }), outward.end());

    // Growth step k holds the first k pixels of its order (step 0 is empty).
    auto build = [&](CImage1& img, const std::vector<int>& orderList, int k) {
        ResizeCleared(img, s);
        k = std::min<int>(k, static_cast<int>(orderList.size()));
        for (int i = 0; i < k; ++i) img.PixelSet(orderList[i] % s, orderList[i] / s, TBpp1(1));
    };
    for (int j = 0; j < 128; ++j) {
        // Grey j takes trunc(j / 128 * n) pixels: a 7 x 7 cell (n 49) gives 24 for j 64, and greys
        // 0 and 128 get empty cells.
        const int k = static_cast<int>(j * (1.0 / 128) * n);
        build(baseCells[j], inward, std::min(k, n - 1));
        build(baseCells[128 + j], outward, std::min(k, n - 1));
    }
    for (int v = 0; v < 256; ++v) cells[v].Copy(baseCells[v]);
}

// Large cells: discs of growing radius are measured, and each grey below 128
// takes the disc whose coverage is nearest to it; the greys from 128 on are
// the inverted dots of the complementary grey.
void CHalftoneData::CreateCircleDiscs(int s) {
    constexpr int kDiscs = 1024;
    CCircleInfo<TBpp1> info{};
    info.color = TBpp1(1);
    info.opacity = 255;
    info.antialias = true;
    info.scale = 20;
    info.stepX = 1;
    info.stepY = 1;
    info.destAlpha = true;
    info.hardness = 1.0;
    auto disc = [&](CImage1& img, int k) {
        ResizeCleared(img, s);
        CCirclePos pos;
        pos.x = 0.5 * s + 0.25;
        pos.y = 0.5 * s + 1.0 / 6;
        // The radius runs from 0 to 1.1 times half the cell diagonal, so the last discs cover the
        // whole cell. Disc 0 has radius 0, which FillCircle1 rejects, so it stays empty.
        pos.r = (k / 1023.0) * 0.5 * std::sqrt(2.0) * 1.1 * s;
        FillCircle1(&info, &img, pos);
    };

    std::vector<double> coverage(kDiscs);
    CImage1 work;
    for (int k = 0; k < kDiscs; ++k) {
        disc(work, k);
        // Coverage is the share of set pixels, 0..1.
        coverage[k] = static_cast<double>(CountSet(work)) / (static_cast<double>(s) * s);
    }
    for (int j = 0; j < 128; ++j) {
        const double target = j / 127.0;
        int best = 0;
        for (int k = 1; k < kDiscs; ++k)
            if (std::fabs(coverage[k] - target) < std::fabs(coverage[best] - target)) best = k;
        disc(baseCells[j], best);
    }
    for (int v = 0; v < 256; ++v) {
        if (v < 128) {
            cells[v].Copy(baseCells[v]);
            continue;
        }
        // Grey v from 128 on inverts the cell of grey 255 - v: 200 inverts the dot of 55, leaving
        // ink everywhere but that dot.
        const CImage1& src = baseCells[255 - v];
        ResizeCleared(cells[v], s);
        for (int y = 0; y < s; ++y)
            for (int x = 0; x < s; ++x) cells[v].PixelSet(x, y, TBpp1(src.PixelGet(x, y).value ^ 1));
    }
}

// Line cells fill their pixels in reading order (rows for horizontal lines,
// columns for vertical ones) in proportion to the grey.
void CHalftoneData::CreateLines(int s, bool horizontal) {
    s = std::max(s, 2);
    const int n = s * s;
    for (int v = 0; v < 255; ++v) {
        CImage1& c = cells[v];
        ResizeCleared(c, s);
        if (v == 0) continue;
        // want runs 0..99 (grey 128 gives 50).
        const int want = v * 100 / 256;
        int b = 0;
        for (int i = 0; i < n; ++i) {
            // Horizontal lines walk row by row, vertical ones column by column.
            const int x = horizontal ? i % s : i / s;
            const int y = horizontal ? i / s : i % s;
            // b counts the pixels set so far and only grows when one is set, so the set pixels
            // form a prefix in walking order. In a 2 x 2 cell, grey 128 passes the thresholds 0,
            // 25 and 50 and stops at 75, setting 3 of 4.
            if (want >= b * 100 / n) {
                c.PixelSet(x, y, TBpp1(1));
                ++b;
            }
        }
    }
    ResizeCleared(cells[255], s);
    // The loop covers greys 0..254; grey 255 is set in full here.
    cells[255].Fill(0, 0, s, s, TBpp1(1));
    InterpolateCells();
}

// Greys whose cells hold equally many pixels would look alike; the tables let
// the decision spread the next pattern over a share of the cells instead.
void CHalftoneData::InterpolateCells() {
    int count[256];
    for (int v = 0; v < 256; ++v) count[v] = CountSet(cells[v]);
    std::fill(std::begin(upper), std::end(upper), 0);
    int g = 0;
    while (g < 256) {
        // Consecutive greys with equal pixel counts form a run. They share lower, the run's first
        // grey, and upper, the first grey after the run, at most 255.
        int e = g + 1;
        while (e < 256 && count[e] == count[g]) ++e;
        for (int v = g; v < e; ++v) lower[v] = g;
        // A run starting at 255 has no next pattern, so its upper stays 0.
        if (g == 255) break;
        for (int v = g; v < e; ++v) upper[v] = std::min(e, 255);
        g = e;
    }
    for (int v = 0; v < 256; ++v) {
        weight[v] = -1;
        // Weight is the grey's share of its run on a 0..64 scale: for run 10..13 (upper 14), grey
        // 12 gets 2 * 64 / 4 = 32. The first grey of a run gets 0 and one-grey runs stay at -1,
        // and both use their own cell.
        if (upper[v] - lower[v] >= 2) weight[v] = ((v - lower[v]) * 64) / (upper[v] - lower[v]);
    }
}

int CHalftoneData::DecideCircle(int cx, int cy, int mx, int my, int v) const {
    // Cells alternate as a checkerboard. Below 128 only even cells carry ink and odd ones stay
    // empty; from 128 on even cells are full and the odd ones fill in.
    const bool even = ((cx + cy) & 1) == 0;
    if (!even && v < 128) return 0;
    if (even && v >= 128) return 1;
    const int w = weight[v];
    if (w <= 0) return CellBit(v, mx, my);
    const int u = cx + (cx + cy) / 2;
    const int t = order[8 * ((cy - u) & 7) + (u & 7)];
    // When the run ends at 128 or 255, a cell's next state is full ink (even cells turn full at
    // 128, and 255 is full), so 1 is returned instead of reading the upper cell.
    if (upper[v] == 128 || upper[v] == 255) return w >= t ? 1 : CellBit(lower[v], mx, my);
    return CellBit(w >= t ? upper[v] : lower[v], mx, my);
}

int CHalftoneData::DecideOther(int cx, int cy, int mx, int my, int v) const {
    const int w = weight[v];
    if (w <= 0) return CellBit(v, mx, my);
    // Each cell compares the weight with its order entry: cells whose entry is at most the weight
    // take the upper pattern and the rest the lower, so the share of upper cells grows with the
    // weight.
    const int t = order[8 * (cy & 7) + (cx & 7)];
    return CellBit(w < t ? lower[v] : upper[v], mx, my);
}

int CHalftoneData::DitherPixelCircle(int x, int y, int v) const {
    // Cell index and in-cell position come from floor division, so negative coordinates continue
    // the pattern.
    return DecideCircle(FloorDiv(x, cellWidth), FloorDiv(y, cellHeight), FloorMod(x, cellWidth),
                        FloorMod(y, cellHeight), v);
}

int CHalftoneData::DitherPixelOther(int x, int y, int v) const {
    return DecideOther(FloorDiv(x, cellWidth), FloorDiv(y, cellHeight), FloorMod(x, cellWidth), FloorMod(y, cellHeight),
                       v);
}

int CHalftoneData::DitherPixel(int x, int y, int v) const {
    // The result is 0 or 255 at the ends and 0 or 1 in between; Exists tests bit 0, which is set
    // in both 1 and 255.
    if (v <= 0) return 0;
    if (v >= 255) return 255;
    if (!HasCells()) return 0;
    if (type == HALFTONE_CIRCLE) return DitherPixelCircle(x, y, v);
    return DitherPixelOther(x, y, v);
}

int CHalftoneData::Pixel(int x, int y, int v) const {
    if (v <= 0) return 0;
    if (v >= 255) return 1;
    if (!HasCells()) return 0;
    // A plain cell look-up, without the checkerboard or the interpolation that DitherPixel
    // applies.
    return CellBit(v, FloorMod(x, cellWidth), FloorMod(y, cellHeight));
}

void CHalftoneData::DitherRow(int x0, int y, int n, const uint8_t* grey, uint8_t flat, uint8_t* out, int bit) const {
    if (n <= 0) return;
    const bool cellsOk = HasCells();
    const bool circle = type == HALFTONE_CIRCLE;
    const int cy = cellsOk ? FloorDiv(y, cellHeight) : 0;
    const int my = cellsOk ? FloorMod(y, cellHeight) : 0;
    int cx = cellsOk ? FloorDiv(x0, cellWidth) : 0;
    int mx = cellsOk ? FloorMod(x0, cellWidth) : 0;
    // bit is the position of the first pixel counted from out; bits fill each byte least
    // significant first.
    uint8_t* p = out + (bit >> 3);
    bit &= 7;
    // The first byte is read before writing, so bits before the run keep their values; the partial
    // byte stored after the loop likewise keeps the bits after the run.
    unsigned byte = *p;
    for (int i = 0; i < n; ++i) {
        // A null grey row paints the flat value for every pixel.
        const int v = grey ? grey[i] : flat;
        int b;
        if (v == 0)
            b = 0;
        else if (v == 255)
            b = 1;
        else if (!cellsOk)
            b = 0;
        else
            b = circle ? DecideCircle(cx, cy, mx, my, v) : DecideOther(cx, cy, mx, my, v);
        byte = (byte & ~(1u << bit)) | (static_cast<unsigned>(b) << bit);
        if (++bit == 8) {
            *p++ = static_cast<uint8_t>(byte);
            bit = 0;
            // The next byte is read only when pixels remain, so no byte past the run is touched.
            if (i + 1 < n) byte = *p;
        }
        // The cell position advances step by step instead of dividing for each pixel; cx goes up
        // when mx wraps to 0.
        if (cellsOk && ++mx == cellWidth) {
            mx = 0;
            ++cx;
        }
    }
    if (bit != 0) *p = static_cast<uint8_t>(byte);
}

// --- CDither ---

CDither::CDither() { SetType(DITHER_HALFTONE); }
CDither::~CDither() = default;

void CDither::SetType(TDither t) {
    type = t;
    switch (t) {
    // The lines and dpi stored at this moment are used; SetHalftoneInfo only stores them, so they
    // take effect at the next SetType.
    case DITHER_HALFTONE: halftone.Create(HALFTONE_CIRCLE, lines, dpi); break;
    case DITHER_ORDERED: {
        static const int32_t kMatrix[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
        SetSize(4);
        std::copy(std::begin(kMatrix), std::end(kMatrix), matrix.begin());
        break;
    }
    case DITHER_XLINE:
        SetSize(4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) matrix[x + 4 * y] = x + 4 * y;
        break;
    case DITHER_YLINE:
        SetSize(4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) matrix[x + 4 * y] = 4 * x + y;
        break;
    default: break;
    }
}

void CDither::SetHalftoneInfo(int l, int d) {
    lines = l;
    dpi = d;
}

bool CDither::Exists(int x, int y, uint8_t v) const {
    if (type == DITHER_HALFTONE) return (halftone.DitherPixel(x, y, v) & 1) != 0;
    if (type == DITHER_THRESHOLD) return v >= 128;
    const int n = size;
    // A matrix that was never sized (a kind set without one) decides "no ink".
    if (n <= 0 || matrix.size() < static_cast<size_t>(n) * n) return false;
    // Entry m gives the threshold n * n * m, capped at 255, and ink appears where the threshold is
    // below v. With a 4 x 4 matrix, entry 8 gives 128, so grey 129 inks and grey 128 does not.
    const int64_t t = std::min<int64_t>(int64_t{n} * n * matrix[FloorMod(x, n) + n * FloorMod(y, n)], 255);
    return t < v;
}

void CDither::SetSize(int n) {
    // Negative sizes become 0, and the matrix is reset to zeros.
    size = std::max(n, 0);
    matrix.assign(static_cast<size_t>(size) * size, 0);
}

void CDither::Set(int col, int row, uint8_t value) {
    if (col < 0 || row < 0 || col >= size || row >= size) return;
    matrix[col + size * row] = value;
}

void CDither::Clear() { std::fill(matrix.begin(), matrix.end(), 0); }

// --- the 1-bit disc ---

template <class TImage>
bool FillCircle1(const CCircleInfo<TBpp1>* info, TImage* image, const CCirclePos& pos) {
    const double x = pos.x, y = pos.y, r = pos.r;
    // Radii outside (0, 2000] draw nothing and return false; NaN fails the first test.
    if (!(r > 0.0) || r > 2000.0) return false;
    // The box covers the disc with a pixel to spare before it is clipped to the image.
    TClipFillInfo clip{static_cast<int32_t>(x - r), static_cast<int32_t>(y - r), static_cast<int32_t>(2 * r + 2),
                       static_cast<int32_t>(2 * r + 2)};
    if (!ClipFillInfo(image->ClipSize(), &clip)) return false;

    // Edges are tested in eighths of a pixel: x0, y0 is the pixel's top-left corner relative to
    // the centre, and x1, y1 its bottom-right corner.
    const int64_t cx8 = static_cast<int64_t>(8 * x), cy8 = static_cast<int64_t>(8 * y);
    const int64_t outer = static_cast<int64_t>(8 * r) * static_cast<int64_t>(8 * r);
    // A pixel whose top-left corner lies within r - 2 is wholly inside, since no point of a pixel
    // is more than sqrt 2 from that corner.
    const int64_t in = r > 2 ? static_cast<int64_t>(8 * (r - 2)) : 0;
    const int64_t inner = in * in;
    const int S = info->scale;
    const int stepX = std::max(info->stepX, 1), stepY = std::max(info->stepY, 1);
    const int64_t cxS = static_cast<int64_t>(S * x), cyS = static_cast<int64_t>(S * y);
    const int64_t rS = static_cast<int64_t>(S * r);
    const int64_t radS = rS * rS;
    const TBpp1 colour = info->color;

    auto sampled = [&](int px, int py) {
        int hits = 0, samples = 0;
        for (int sy = 0; sy < S; sy += stepY) {
            const int64_t dy = int64_t{S} * py - cyS + sy;
            for (int sx = 0; sx < S; sx += stepX) {
                const int64_t dx = int64_t{S} * px - cxS + sx;
                ++samples;
                if (dx * dx + dy * dy < radS) ++hits;
            }
        }
        // More than half the samples must hit. With scale 20 and step 1 (400 samples), 201 hits
        // give 128 and set the pixel, while 200 hits give 127 and do not.
        return samples > 0 && hits * 255 / samples > 127;
    };
    for (int py = clip.y; py < clip.y + clip.h; ++py) {
        for (int px = clip.x; px < clip.x + clip.w; ++px) {
            bool set;
            // Small discs are always sampled. Larger ones sample only the pixels with some but not
            // all corners inside; a pixel with no corner inside stays unset.
            if (r <= 3) {
                set = sampled(px, py);
            } else {
                const int64_t x0 = 8 * int64_t{px} - cx8, y0 = 8 * int64_t{py} - cy8;
                const int64_t x1 = x0 + 8, y1 = y0 + 8;
                if (x0 * x0 + y0 * y0 < inner) {
                    set = true;
                } else {
                    const int corners = (x0 * x0 + y0 * y0 < outer) + (x1 * x1 + y0 * y0 < outer) +
                                        (x0 * x0 + y1 * y1 < outer) + (x1 * x1 + y1 * y1 < outer);
                    set = corners == 4 || (corners > 0 && sampled(px, py));
                }
            }
            if (set) image->PixelSet(px, py, colour);
        }
    }
    return true;
}

template bool FillCircle1<CImage1>(const CCircleInfo<TBpp1>*, CImage1*, const CCirclePos&);

// --- the screen worker ---

void GetHalftonePhase(const CHalftoneData& data, int offsetX, int offsetY, int* px, int* py) {
    *px = 0;
    *py = 0;
    if (!data.HasCells()) return;
    // A round-dot screen repeats every two cells because of the checkerboard, the others every
    // cell.
    const int64_t periodX = data.Type() == HALFTONE_CIRCLE ? 2 * int64_t{data.CellWidth()} : data.CellWidth();
    const int64_t periodY = data.Type() == HALFTONE_CIRCLE ? 2 * int64_t{data.CellHeight()} : data.CellHeight();
    // Only a negative offset shifts the phase, to its non-negative equivalent: offset -5 with
    // period 14 gives 9. 64-bit arithmetic keeps the negation of the smallest int from
    // overflowing.
    if (offsetX < 0) {
        const int64_t m = (-int64_t{offsetX}) % periodX;
        *px = m ? static_cast<int>(periodX - m) : 0;
    }
    if (offsetY < 0) {
        const int64_t m = (-int64_t{offsetY}) % periodY;
        *py = m ? static_cast<int>(periodY - m) : 0;
    }
}

void RenderHalftoneTile(const CHalftoneData& data, CHalftoneScreen& screen, const CImage8* grey, TBpp8 flat, int col,
                        int row, int offsetX, int offsetY) {
    // Tiles without an allocated 1-bit image are left alone.
    CImage1* tile = screen.Tile(col, row);
    if (!tile) return;
    int ex = 0, ey = 0;
    GetHalftonePhase(data, offsetX, offsetY, &ex, &ey);
    for (int j = 0; j < kTileEdge; ++j) {
        const uint8_t* g = grey ? reinterpret_cast<const uint8_t*>(grey->PixelAddress(0, j)) : nullptr;
        auto* out = reinterpret_cast<uint8_t*>(tile->PixelAddressY(j));
        if (!out) continue;
        // Screen coordinates are the tile origin plus the phase, so adjacent tiles continue one
        // pattern.
        data.DitherRow(ex + kTileEdge * col, ey + kTileEdge * row + j, kTileEdge, g, flat.value, out, 0);
    }
}

namespace {

void RenderTileDefault(CHalftoneData& data, CHalftoneScreen& screen, CImage8* grey, TBpp8 flat, int col, int row,
                       int offsetX, int offsetY) {
    RenderHalftoneTile(data, screen, grey, flat, col, row, offsetX, offsetY);
}

// The render function that every job calls; it is atomic because jobs read it while it may be
// replaced.
std::atomic<CUpdateHalftoneThread::TRenderTile> gRenderTile{&RenderTileDefault};

}  // namespace

// Null restores the default renderer.
void CUpdateHalftoneThread::SetRenderTile(TRenderTile f) { gRenderTile.store(f ? f : &RenderTileDefault); }

CUpdateHalftoneThread::TRenderTile CUpdateHalftoneThread::GetRenderTile() { return gRenderTile.load(); }

void CUpdateHalftoneThread::Tile(const Param& p) {
    if (!p.data || !p.screen) return;
    gRenderTile.load()(*p.data, *p.screen, p.grey, p.flat, p.col, p.row, p.offsetX, p.offsetY);
}

void CUpdateHalftoneThread::Func(void* param) {
    int slot = 0, count = 0, job = 0;
    if (const auto* p = static_cast<const Param*>(GetParallelFuncParam(param, slot, count, job))) Tile(*p);
}

void UpdateHalftoneScreen(CHalftoneData& data, CHalftoneScreen& screen, Tile8& grey, const NRECT* rect, int offsetX,
                          int offsetY) {
    // Grey and screen must have the same size; otherwise the screen stays unchanged.
    if (!rect || grey.Width() != screen.Width() || grey.Height() != screen.Height()) return;
    NRECT r;
    const NRECT all(0, 0, screen.Width(), screen.Height());
    r.GetAnd(rect, &all);
    if (r.IsNull()) return;
    // Align and Div turn the pixel rectangle into the range of tile columns and rows it touches.
    r.Align(kTileEdge);
    r.Div(kTileEdge);

    std::vector<CUpdateHalftoneThread::Param> params;
    params.reserve(static_cast<size_t>(r.w) * r.h);
    for (int row = r.y; row < r.y + r.h; ++row) {
        for (int col = r.x; col < r.x + r.w; ++col) {
            CImage8* g = grey.Tile(col, row);
            const TBpp8 flat = grey.TileColor(col, row);
            if (!g && flat.value == 0) {
                // Nothing to screen: the tile becomes flat "no ink" again,
                // also when its old screen was kept as flat ink.
                if (screen.Tile(col, row) || screen.TileColor(col, row).value != 0) {
                    if (CImage1* t = screen.TileAlloc(col, row)) {
                        t->Fill(false);
                        screen.OptimizeTile(col, row, false);
                    }
                }
                continue;
            }
            // A tile that cannot be allocated is skipped and keeps its old screen.
            if (!screen.TileAlloc(col, row)) continue;
            params.push_back({&data, &screen, g, flat, col, row, offsetX, offsetY});
        }
    }
    // No callback is passed, so the run has no progress report or cancellation.
    RunTileJobs<CUpdateHalftoneThread::Param, &CUpdateHalftoneThread::Tile>(params, nullptr);
}

}  // namespace neet
