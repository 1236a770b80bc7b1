// Histograms of 8-bit values: counting how often each value occurs in an image
// (layers keep per-channel histograms; the levels dialog and the layer
// information view show them) and drawing counts as bar charts.
//
// Every histogram is an array of 256 counters (the count-bins chart takes any
// number). The counters are only added to, never cleared, so a caller clears
// them first or accumulates over several images. In 32-bit images only pixels
// whose alpha is not 0 count.
#pragma once

#include <cstdint>

#include "engine/base/pixel.h"
#include "engine/image/image_fwd.h"

namespace neet {

// Red, green and blue of each counting pixel all go into hist.
void GetHistBuf(uint64_t* hist, const CImage32* image);
void GetHistBuf(uint64_t* hist, const CImage8* image);
void GetHistBuf(uint64_t* hR, uint64_t* hG, uint64_t* hB, const CImage32* image);
// Tiles without pixels count their flat colour for each of their pixels.
void GetHistBuf(uint64_t* hist, const Tile32* image);
void GetHistBuf(uint64_t* hist, const Tile8* image);
void GetHistBuf(uint64_t* hR, uint64_t* hG, uint64_t* hB, const Tile32* image);

// CImage32::GetHistogramAll (image.h) counts all three channels at once.

// One histogram as a bar chart on white, scaled so that the largest bin is
// the image's height times scale; the columns of bins below lo or above hi
// are shaded.
void DrawHistogram(const uint64_t* hist, CImage32* image, double scale, TBpp32 color, int lo, int hi);
// Three histograms as additive red, green and blue bars on dark grey.
void DrawHistogram(const uint64_t* hR, const uint64_t* hG, const uint64_t* hB, CImage32* image, double scale, int lo,
                   int hi);
// count bins as bars, one column per bin, blended onto the image as it is.
// Mode 1: the largest bin reaches 80 % of the height; mode 0: a bin of
// average size reaches half of it.
void DrawHistogram(const uint64_t* hist, int count, CImage32* image, TBpp32 color, uint8_t opacity, int mode);

}  // namespace neet
