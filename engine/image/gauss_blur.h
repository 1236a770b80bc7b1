// The blur of 32- and 8-bit tiled images that the Gaussian blur filter, the
// selection blur, the blur brush and the unsharp mask share.
//
// GaussBlurBox blurs an image in place inside the job's work range (its
// rectangle clipped to the image): an exact separable Gaussian up to radius 8,
// above that three box passes each way, whose cost does not grow with the
// radius. With a mask the blur is merged into the image through it.
//
// Kernels and box windows are cut at the work range and renormalised over
// what remains; nothing outside the range is read or written. Colour is
// averaged with alpha as weight and stored straight, so transparent pixels
// lower the alpha of an average but never darken its colour (and count in a
// box's pixel count). A line whose pixels are all 0 is not computed: its
// destination becomes 0, and destination tiles stay flat wherever a value
// does not change, so transparent areas cost little.
//
// Every sum is an integer, so a pass runs as one NRun job per 128-row band
// (horizontal) or 128-column strip (vertical), each writing only its own
// tiles, and gives the same bytes on any number of threads; a small range (a
// brush dab) runs on the calling thread. A blur cannot be cancelled: it
// reports progress through the job's callback and ignores the answer.
#pragma once

#include "engine/base/pixel.h"
#include "engine/image/image_fwd.h"

namespace neet {

struct CFilterInfo;

// Blurs the image in place with the radius in pixels: r = (int)radius, at
// least 1; up to 8 the exact Gaussian of the unrounded radius, else the box
// passes of half-width r (one as wide as the work range acts as the range). A
// radius that is not a positive finite number changes nothing. False when a
// temporary image cannot be allocated (the image is then unchanged).
bool GaussBlurBox(const CFilterInfo* info, Tile32& image, double radius);
bool GaussBlurBox(const CFilterInfo* info, Tile8& image, double radius);

// The exact Gaussian blur in place: standard deviation `radius`, integer
// weights (int)(exp(−i² / 2radius²) × 64) for the taps −K .. K, K = (int)(3 ×
// radius). False and unchanged when a temporary image cannot be allocated.
bool GaussBlur(const CFilterInfo* info, Tile32& image, double radius);
bool GaussBlur(const CFilterInfo* info, Tile8& image, double radius);

// One Gaussian pass along rows (X) or columns (Y) from src into dst, two
// different images of one size, over the work range.
void GaussBlurX(const CFilterInfo* info, const Tile32& src, Tile32& dst, double radius);
void GaussBlurX(const CFilterInfo* info, const Tile8& src, Tile8& dst, double radius);
void GaussBlurY(const CFilterInfo* info, const Tile32& src, Tile32& dst, double radius);
void GaussBlurY(const CFilterInfo* info, const Tile8& src, Tile8& dst, double radius);

// One box pass of half-width r from src into dst over the work range; phase
// 0 .. 5 is the pass's place in the six of GaussBlurBox, for progress only.
void BoxFilterX(const CFilterInfo* info, const Tile32& src, Tile32& dst, int r, int phase);
void BoxFilterX(const CFilterInfo* info, const Tile8& src, Tile8& dst, int r, int phase);
void BoxFilterY(const CFilterInfo* info, const Tile32& src, Tile32& dst, int r, int phase);
void BoxFilterY(const CFilterInfo* info, const Tile8& src, Tile8& dst, int r, int phase);

// One line of a box pass: row y (X) or column x (Y) over [start, end) of the
// line, which must lie inside the image of width (height) `size`; `line` holds
// at least `size` pixels of scratch.
void BoxFilterXLine(int y, int start, int end, int r, int size, TBpp32* line, const Tile32& src, Tile32& dst);
void BoxFilterXLine(int y, int start, int end, int r, int size, TBpp8* line, const Tile8& src, Tile8& dst);
void BoxFilterYLine(int x, int start, int end, int r, int size, TBpp32* line, const Tile32& src, Tile32& dst);
void BoxFilterYLine(int x, int start, int end, int r, int size, TBpp8* line, const Tile8& src, Tile8& dst);

// Merges the blurred image into the target through the job's mask over the
// work range: weight m = 0 (or a mask position outside the mask) keeps the
// target pixel, 255 takes the blurred one, between blends by m / 255 with a
// fully transparent target pixel taking the blurred colour. Nothing without a
// mask.
void MergeBlur(const CFilterInfo* info, const Tile32& blurred, Tile32& target);
void MergeBlur(const CFilterInfo* info, const Tile8& blurred, Tile8& target);

}  // namespace neet
