// One-pixel-wide straight lines: the segment clipper, the hard line and the
// anti-aliased line with an opacity ramp, and hard lines drawn two or three
// pixels thick.
//
// The line templates are declared here and instantiated in draw_line.cpp for
// the images the engine draws lines into; code that needs another image type
// includes draw_line_impl.h, which holds the bodies.
#pragma once

#include "engine/base/pixel.h"
#include "engine/base/rect.h"
#include "engine/image/image_fwd.h"

namespace neet {

// Cuts the segment down to rect along its major axis (the axis of the larger
// extent; y when the extents are equal) and orders the ends along it. Only the
// major coordinate is clipped: the minor one of a clipped end may still lie
// outside. Returns false, coordinates unchanged, when the segment lies wholly
// beyond one edge or a coordinate is not a finite number. *swapped and *xMajor
// are written on every call.
bool ClipLine(double& x0, double& y0, double& x1, double& y1, const NRECT* rect, bool* swapped, bool* xMajor);

// Hard line: one pixel per step along the major axis, blended onto
// destination alpha. False when nothing of the line lies in the image.
template <class T>
bool DrawLine(T* image, double x0, double y0, double x1, double y1, typename T::PixelType colour,
              unsigned char opacity);

// Anti-aliased line: two pixels per step across the line, sharing the step's
// opacity by the position's fraction; the opacity runs from opacity0 at
// (x0, y0) to opacity1 at (x1, y1). False when nothing lies in the image.
template <class T>
bool DrawLineAA(T* image, double x0, double y0, unsigned char opacity0, double x1, double y1, unsigned char opacity1,
                typename T::PixelType colour);

// Thick hard lines: the line from (x0, y0) to (x1, y1) drawn two or three
// times side by side. The X kernels shift it across rows (X2 by 0 and −1, X3
// by +1, 0 and −1 in y), for lines that run mostly across; the Y kernels
// across columns (Y2 by 0 and −1, Y3 by +1, 0 and −1 in x). Trim marks and
// page frames of the comic template.
void DrawLineX2(CImage32* image, int x0, int y0, int x1, int y1, TBpp32 colour, unsigned char opacity);
void DrawLineX3(CImage32* image, int x0, int y0, int x1, int y1, TBpp32 colour, unsigned char opacity);
void DrawLineY2(CImage32* image, int x0, int y0, int x1, int y1, TBpp32 colour, unsigned char opacity);
void DrawLineY3(CImage32* image, int x0, int y0, int x1, int y1, TBpp32 colour, unsigned char opacity);

// The dotted line of the dot tools: the segment clipped to the image is
// walked in steps of a fifth of a pixel, and at every step a size × size square
// whose top-left corner is the truncated position is blended onto destination
// alpha with the value. The mask (8-bit tiles, may be null) scales each
// pixel's opacity by its value at (x + maskX, y + maskY); pixels whose opacity
// comes to 0 are left alone. False when nothing of the segment lies in the
// image. Instances: 8- and 1-bit tiled images.
template <class T>
bool DrawLineDot(T* image, double x0, double y0, double x1, double y1, int size, typename T::PixelType value,
                 unsigned char opacity, const Tile8* mask, int maskX, int maskY);

}  // namespace neet
