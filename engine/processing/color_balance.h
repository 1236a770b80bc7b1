// Colour filters of 32-bit layers that recolour each pixel from its own
// value: colour balance, gradient map, monochrome and line extraction.
//
// The balance and the gradient map run one job per tile on the filter job's
// driver and return false when the progress callback cancelled (the tiles of
// the finished batches are filtered). Monochrome and line extraction run on
// the calling thread and cannot be cancelled.
#pragma once

#include "engine/image/filter_job.h"
#include "engine/image/gradient_map.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/tone_table.h"

namespace neet {

// How hard the balance pushes toward each colour; 0 or less: not at all. The
// dialog gives 0 to 255.
struct TColorBalance {
    int red = 0;
    int yellow = 0;
    int green = 0;
    int cyan = 0;
    int blue = 0;
    int magenta = 0;
};

// Pushes the pixel toward red, yellow, green, cyan, blue and magenta in turn,
// each at opacity (weight × w) / 512 (low 8 bits), w = 128 − |L − 128| being
// largest in the mid-tones, then gives it back its own luma in HCL. Pixels of
// L (mean of the largest and the smallest channel) below 2 or above 253 stay.
// Alpha never changes.
void ColorBalance(TBpp32& p, const TColorBalance& balance);

// Tiled: a pixel moves toward its balanced colour by mask × alpha
// (PixelSet), so a semi-transparent one takes the balance in proportion.
bool FilterBalance(const CFilterInfo* info, Tile32* image, TColorBalance balance);
// Linear: unmasked every pixel of alpha above 0 takes its balanced colour;
// masked (mask at the pixel's own place) pixels move toward it by mask × alpha.
void FilterBalance(CImage32* image, TColorBalance balance);
void FilterBalance(CImage32* image, const CImage8* mask, TColorBalance balance);

// Replaces each pixel's colour by the gradient's colour at the pixel's
// luminance Y (table entry Y × 255) and multiplies its alpha by the entry's.
// A partly selected pixel blends the colour by the mask weight but takes the
// full alpha product. Anchors of kind 0 and 1 take fore and back. False when
// the gradient table cannot be allocated (nothing changed) or when cancelled.
bool FilterGradmap(const CFilterInfo* info, Tile32* image, const CGradMapMaker32* maker, TBpp32 fore, TBpp32 back);

// Grey by luminance (Y) or by the mean of red, green and blue (RGB); pixels
// of alpha 0 stay, alpha never changes, a partly selected pixel blends each
// colour channel by the mask weight.
void FilterMonoY(const CFilterInfo* info, Tile32* image);
void FilterMonoRGB(const CFilterInfo* info, Tile32* image);
// Linear forms; the mask, read at the pixel's own place, has the image's size.
void FilterMonoY(CImage32* image);
void FilterMonoY(CImage32* image, const CImage8* mask);
void FilterMonoRGB(CImage32* image);
void FilterMonoRGB(CImage32* image, const CImage8* mask);

// Line art on paper to lines on transparency: each opaque pixel (alpha 255),
// passed through the levels table, becomes black of alpha 255 − Y. The mask
// only switches pixels on (128 and above) or off.
void FilterExtractingLines(const CFilterInfo* info, const TLevelTableInfo* level, Tile32* image);

}  // namespace neet
