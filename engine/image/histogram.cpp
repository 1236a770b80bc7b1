/*
 * Counts pixels into 256-bin histograms from plain and tiled 8- and 32-bit images, and draws
 * histograms as bar charts into 32-bit images. Small counting functors, one for pooled RGB, one
 * per channel and one for grey, are handed to two walkers: a row walker for plain images and a
 * tile walker that counts a flat tile in one call. Counting only adds to the bins and never clears
 * them. Each chart scales its bars by its largest bin.
 */
#include "engine/image/histogram.h"

#include <algorithm>

#include "engine/image/image.h"
#include "engine/image/image_tile.h"

namespace neet {

namespace {

// A 32-bit pixel counts when its alpha is not 0, that is when its word is at
// least the value of alpha 1 with black.
constexpr uint32_t kAlphaOne = 0x01000000u;

struct CountAll {
    uint64_t* hist;
    void operator()(TBpp32 p, uint64_t n) const {
        // Pixels with alpha 0 are skipped. Each of r, g and b adds n to the same bins, so one
        // pixel adds 3n in all.
        if (p.value < kAlphaOne) return;
        hist[p.r] += n;
        hist[p.g] += n;
        hist[p.b] += n;
    }
};
struct CountChannels {
    uint64_t *hR, *hG, *hB;
    void operator()(TBpp32 p, uint64_t n) const {
        if (p.value < kAlphaOne) return;
        hR[p.r] += n;
        hG[p.g] += n;
        hB[p.b] += n;
    }
};
struct CountGrey {
    uint64_t* hist;
    void operator()(TBpp8 p, uint64_t n) const { hist[p.value] += n; }
};

// Rows whose address is null are skipped.
template <class TImage, class F>
void CountLinear(const TImage* image, F count) {
    if (!image) return;
    for (int y = 0; y < image->Height(); ++y) {
        const auto* row = image->PixelAddress(0, y);
        if (!row) continue;
        for (int x = 0; x < image->Width(); ++x) count(row[x], 1);
    }
}

// Tile by tile; the part of a tile inside the image counts, a flat tile as
// that many pixels of its colour.
template <class TTiled, class F>
void CountTiled(const TTiled* image, F count) {
    if (!image) return;
    for (int ty = 0; ty < image->Rows(); ++ty) {
        // Only the rows of this tile row that lie inside the image count, so the last tile row may
        // be partial.
        const int h = std::min(kTileEdge, image->Height() - ty * kTileEdge);
        for (int tx = 0; tx < image->Cols(); ++tx) {
            const int w = std::min(kTileEdge, image->Width() - tx * kTileEdge);
            if (w <= 0 || h <= 0) continue;
            const auto* t = image->Tile(tx, ty);
            if (!t) {
                // A flat tile adds all w * h pixels in one call. The product is taken in 64 bits,
                // so it cannot overflow int.
                count(image->TileColor(tx, ty), static_cast<uint64_t>(w) * h);
                continue;
            }
            for (int y = 0; y < h; ++y) {
                const auto* row = t->PixelAddress(0, y);
                for (int x = 0; x < w; ++x) count(row[x], 1);
            }
        }
    }
}

// This is 0 when n is 0 or every bin is empty.
template <class T>
T MaxBin(const uint64_t* h, int n) {
    uint64_t m = 0;
    for (int i = 0; i < n; ++i) m = std::max(m, h[i]);
    return static_cast<T>(m);
}

// The bin shown in column x of a chart w columns wide.
int BinOfColumn(int x, int w) { return static_cast<int>(static_cast<double>(x) / w * 256.0); }

// Below lo and above hi are two shadings: a column that is both (lo above
// hi) is shaded twice.
void ShadeOutside(CImage32* image, int x, int b, int lo, int hi) {
    const TBpp32 grey = Bpp32(255, 160, 160, 160);
    if (b < lo) image->DrawYLine(x, 0, image->Height(), grey, 64);
    if (b > hi) image->DrawYLine(x, 0, image->Height(), grey, 64);
}

}  // namespace

void GetHistBuf(uint64_t* hist, const CImage32* image) { CountLinear(image, CountAll{hist}); }
void GetHistBuf(uint64_t* hist, const CImage8* image) { CountLinear(image, CountGrey{hist}); }
void GetHistBuf(uint64_t* hR, uint64_t* hG, uint64_t* hB, const CImage32* image) {
    CountLinear(image, CountChannels{hR, hG, hB});
}
void GetHistBuf(uint64_t* hist, const Tile32* image) { CountTiled(image, CountAll{hist}); }
void GetHistBuf(uint64_t* hist, const Tile8* image) { CountTiled(image, CountGrey{hist}); }
void GetHistBuf(uint64_t* hR, uint64_t* hG, uint64_t* hB, const Tile32* image) {
    CountTiled(image, CountChannels{hR, hG, hB});
}

void CImage32::GetHistogramAll(uint64_t* all, uint64_t* hR, uint64_t* hG, uint64_t* hB, double* mean) const {
    if (!all || !hR || !hG || !hB) return;
    // Only all is cleared here. hR, hG and hB add to what they already hold.
    std::fill(all, all + 256, 0);
    double sum = 0;
    const int w = Width(), h = Height();
    for (int y = 0; y < h; ++y) {
        const TBpp32* row = PixelAddress(0, y);
        if (!row) continue;
        for (int x = 0; x < w; ++x) {
            const TBpp32 p = row[x];
            ++all[p.r];
            ++all[p.g];
            ++all[p.b];
            ++hR[p.r];
            ++hG[p.g];
            ++hB[p.b];
            // The mean averages the three channels of every pixel, and alpha is ignored here,
            // unlike in CountAll.
            sum += (p.r + p.g + p.b) / 3.0;
        }
    }
    if (mean) *mean = sum / (static_cast<double>(w) * h);
}

void DrawHistogram(const uint64_t* hist, CImage32* image, double scale, TBpp32 color, int lo, int hi) {
    if (!hist || !image) return;
    const double m = MaxBin<double>(hist, 256);
    const int w = image->Width(), h = image->Height();
    image->Fill(Bpp32(255, 255, 255, 255));
    for (int x = 0; x < w; ++x) {
        const int b = BinOfColumn(x, w);
        if (m != 0) {
            // Bars taller than the image are cut at its top.
            const double bar = std::min(h * (hist[b] / m) * scale, 2.0 * h);
            image->DrawYLine(x, h - 1, h - 1 - static_cast<int>(bar), color, 255);
        }
        ShadeOutside(image, x, b, lo, hi);
    }
}

void DrawHistogram(const uint64_t* hR, const uint64_t* hG, const uint64_t* hB, CImage32* image, double scale, int lo,
                   int hi) {
    if (!hR || !hG || !hB || !image) return;
    // All three channels share one maximum, so their bars compare on one scale.
    const double t = std::max({MaxBin<double>(hR, 256), MaxBin<double>(hG, 256), MaxBin<double>(hB, 256)});
    const int w = image->Width(), h = image->Height();
    image->Fill(Bpp32(255, 64, 64, 64));
    const uint64_t* hists[3] = {hR, hG, hB};
    const TBpp32 colours[3] = {Bpp32(255, 255, 0, 0), Bpp32(255, 0, 255, 0), Bpp32(255, 0, 0, 255)};
    for (int x = 0; x < w; ++x) {
        const int b = BinOfColumn(x, w);
        if (t != 0) {
            for (int c = 0; c < 3; ++c) {
                const int n = static_cast<int>(std::min(hists[c][b] / t * h * scale, 2.0 * h));
                // Bars are added at opacity 162, so where channels overlap their colours mix.
                for (int i = 0; i < n && i < h; ++i) image->PixelSetAdd(x, h - 1 - i, colours[c], 162);
            }
        }
        ShadeOutside(image, x, b, lo, hi);
    }
}

// Draws one column per bin, at x equal to the bin index.
void DrawHistogram(const uint64_t* hist, int count, CImage32* image, TBpp32 color, uint8_t opacity, int mode) {
    if (!hist || !image || count <= 0) return;
    const double m = MaxBin<double>(hist, count);
    double sum = 0;
    for (int i = 0; i < count; ++i) sum += static_cast<double>(hist[i]);
    const double mean = sum / count;
    // Nothing is drawn when every bin is empty.
    if (m == 0 || mean == 0) return;
    const int h = image->Height();
    for (int i = 0; i < count; ++i) {
        const double v = static_cast<double>(hist[i]);
        if (v == 0) continue;
        double u = 0;
        // Mode 1 makes the largest bin 0.8 h tall, and mode 0 makes an average bin 0.5 h tall. Any
        // other mode leaves u at 0, so each non-empty bin paints only its bottom pixel.
        if (mode == 1)
            u = v / m * h * 0.8;
        else if (mode == 0)
            u = v / mean * h * 0.5;
        // Rows above the image take no paint.
        const int top = h - 1 - static_cast<int>(std::min(u, 2.0 * h));
        for (int y = h - 1; y >= top && y >= 0; --y) image->PixelSet(i, y, color, opacity);
    }
}

}  // namespace neet
