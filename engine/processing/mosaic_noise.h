// The mosaic (cells replaced by their mean), the noise filter (a random offset
// per pixel, random bit flips on 1-bit layers) and the median entry.
//
// All three run on the calling thread over the filter job's rectangle,
// weighted by its selection. They report progress but cannot be cancelled:
// the callback's answer is not asked. A pixel is written only inside the
// destination, and a flat tile is given pixels only where the written value
// differs from its colour (a tile that cannot be allocated is skipped).
//
// The noise draws from the calling thread's NRand, reseeded from the stored
// noise seed at the start of every call, row by row and left to right, so a
// preview and the applied filter with one seed and one rectangle give the
// same grain on any thread.
#pragma once

#include <cstdint>

#include "engine/image/filter_job.h"
#include "engine/image/image_tile.h"

namespace neet {

// Mosaic types: how a selection limits the cells. Any value other than
// kMosaicBlend acts as kMosaicWholeCells.
enum TMosaicType : int {
    kMosaicBlend = 0,       // "Prioritize Selected Area": each pixel blends by its own mask weight
    kMosaicWholeCells = 1,  // "Keep the Square": a cell changes whole or not at all
};

// Cuts the job's rectangle into cells of cellW × cellH on a grid anchored at
// pixel 0 (a cell size below 1 acts as 1) and gives every cell of dst the mean
// of the source pixels of that cell inside the source: at 32 bits alpha is
// their plain mean and the colour the alpha-weighted mean (a cell without
// alpha becomes transparent black); at 8 bits the plain mean. Under a mask,
// kMosaicBlend blends each pixel's mean with its source pixel by its weight;
// kMosaicWholeCells replaces a cell whose mean weight over the whole cell
// area is at least 1 and writes the source back into the others. src and
// dst have the same size; they may be one image. Always true.
bool Mosaic(const CFilterInfo* info, const Tile32* src, Tile32* dst, int cellW, int cellH, int type);
bool Mosaic(const CFilterInfo* info, const Tile8* src, Tile8* dst, int cellW, int cellH, int type);

// Noise modes of 32-bit layers; any other value adds nothing.
enum TNoiseMode : int {
    kNoiseRGB = 0,   // "RGB": three numbers, one offset per colour channel
    kNoiseGray = 1,  // one number, one offset for all three
};

// The seed every noise call restarts from (its low 32 bits). One value for
// the whole process.
void NoiseSeed(uint64_t seed);

// Adds to each pixel of the job's rectangle inside the image the offset
// (r mod k) − k / 2 of a number r drawn from NRand, k being the amount
// truncated and held to 1 … 65,536. At 32 bits a transparent pixel draws
// nothing and stays; others draw one number per channel (kNoiseRGB) or one
// for all three (kNoiseGray), channels held to 0 … 255, alpha kept. At 8 bits
// every pixel draws one. At 1 bit every pixel draws one and flips when its
// low 8 bits are below min(k, 128). Under a mask a 32- or 8-bit result blends
// with the source pixel by the weight; a 1-bit pixel is written only where
// the weight is at least 128. The two-image forms read src and write dst (of
// the same size; they may be one image); the one-image forms work in place.
// Always true.
bool Noise(const CFilterInfo* info, Tile32* image, double amount, int mode);
bool Noise(const CFilterInfo* info, Tile8* image, double amount);
bool Noise(const CFilterInfo* info, Tile1* image, double amount);
bool Noise(const CFilterInfo* info, const Tile32* src, Tile32* dst, double amount, int mode);
bool Noise(const CFilterInfo* info, const Tile8* src, Tile8* dst, double amount);
bool Noise(const CFilterInfo* info, const Tile1* src, Tile1* dst, double amount);

// The median filter's entry has no body: it changes nothing and returns false.
bool MedianFilter(const CFilterInfo* info, const Tile32* src, Tile32* dst, int radius);

}  // namespace neet
