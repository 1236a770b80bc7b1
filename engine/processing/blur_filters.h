// The blur and sharpen filters of 32- and 8-bit layers that read a
// neighbourhood: motion blur along a direction, radial (zoom) blur toward a
// centre, and the unsharp mask.
//
// Motion and radial blur are threaded filters of the filter job's driver
// (FilterTiles): they read a copy of the image (or a given source) and give
// one job to every tile that has content within their reach, so a sparsely
// painted layer costs little. Samples lie half a pixel apart along the blur's
// line, stepped in 16.16 fixed point and taken at the nearest pixel (the
// arithmetic shift rounds toward minus infinity); samples outside the image
// are left out of the average, so borders do not darken. Colour is averaged
// with alpha as weight and stored straight.
//
// Every entry returns false when the progress callback cancelled (the tiles of
// the finished batches are filtered; the dialog rolls back through its undo)
// or when a copy it needs cannot be made (the image is then unchanged).
#pragma once

#include "engine/image/filter_job.h"
#include "engine/image/image_fwd.h"

namespace neet {

// Motion blur of `length` pixels to each side along `angle` (radians, y
// pointing down; θ and θ + π give the same result): every pixel becomes the
// Gaussian-weighted mean of 2 × samples + 1 samples, samples = (int)(2 ×
// length), weights (int)(exp(−i² / 2s²) × 100) with s = samples × 0.33. A
// length below 0.5, or a length or angle that is no finite number, leaves
// the image unchanged; lengths past 32767 act as 32767. Where every sample is
// transparent the result has alpha 0 and the colour of the last sample (at
// +samples; black when that lies outside the image).
bool MotionBlur(const CFilterInfo* info, Tile32& image, double length, double angle);
bool MotionBlur(const CFilterInfo* info, Tile8& image, double length, double angle);
// From src into dst, an image of src's size (false and nothing changed when
// the sizes differ): the tiles within reach of src's content get src's pixels
// blurred through the mask; dst's other tiles stay.
bool MotionBlur(const CFilterInfo* info, const Tile32& src, Tile32& dst, double length, double angle);
bool MotionBlur(const CFilterInfo* info, const Tile8& src, Tile8& dst, double length, double angle);

// Radial blur toward the centre (cx, cy) in image pixels, which may lie
// anywhere, outside the image too: every pixel becomes the plain mean of the
// 2n + 1 samples on the line through it and the centre, n = (int)(min(1, d /
// diagonal) × 2 × strength) for its distance d from the centre and the
// image's diagonal, so the blur reaches at most `strength` pixels to each
// side. Alpha is the mean alpha of the samples inside the image. Mode 0 is
// the only blur: any other mode changes nothing and returns false. A
// strength below 0 or no finite number leaves the image unchanged; strengths
// past 32767 act as 32767.
bool RadialBlur(const CFilterInfo* info, Tile32& image, double strength, int cx, int cy, int mode);
bool RadialBlur(const CFilterInfo* info, Tile8& image, double strength, int cx, int cy, int mode);
bool RadialBlur(const CFilterInfo* info, const Tile32& src, Tile32& dst, double strength, int cx, int cy, int mode);
bool RadialBlur(const CFilterInfo* info, const Tile8& src, Tile8& dst, double strength, int cx, int cy, int mode);

// Unsharp mask: a copy of the image is blurred by GaussBlurBox with the same
// job (so the selection works through the blur: outside it the copy equals
// the image), then every value c moves away from the blurred cb to c + (c −
// cb) × amount / 100 (truncated toward zero, held to 0 .. 255). Alpha is
// kept, and a pixel equal to its blurred copy is not rewritten. A radius that
// is not a positive finite number changes nothing.
bool FilterUnsharpMask(const CFilterInfo* info, Tile32& image, double radius, int amount);
bool FilterUnsharpMask(const CFilterInfo* info, Tile8& image, double radius, int amount);

// The sharpening step alone, against an already blurred copy of the image's
// size. 32 bits: one job per tile of the job's range with content (pixels, or
// a non-zero flat colour, which gets pixels), each covering its whole tile,
// past the image edge too, where the blurred copy reads 0; false when
// cancelled. 8 bits: on the calling thread over the tiles of the range that
// hold pixels (flat ones stay flat), not cancellable. False (and nothing
// changed) when the sizes differ.
bool FilterUnsharpMaskApply(const CFilterInfo* info, Tile32& image, const Tile32& blurred, int amount);
bool FilterUnsharpMaskApply(const CFilterInfo* info, Tile8& image, const Tile8& blurred, int amount);

}  // namespace neet
