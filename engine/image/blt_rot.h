// Rotated and stretched blits: a source drawn turned by an angle and scaled
// into a destination by inverse mapping. Every destination pixel of the
// rectangle asks which source position lands on it and samples there.
//
// BltRot32 (and its banded twin BltRot32MT) is the canvas view's path for
// every zoomed, rotated or mirrored frame; BltRot serves text balloons and
// brush tips; BltRotSlow lays a rotated image over a destination (rotation
// preview, rotating tiled layers); BltStrP stretches a tiled image into the
// display image or a linear image through the blend kernels (printing,
// placed images and text of vector objects).
//
// Common parameters: angle in radians (the matrix (cos, -sin; sin, cos) maps
// destination offsets to source offsets); scale in destination pixels per
// source pixel (0 draws nothing); aa picks bilinear over nearest sampling;
// vec holds per-axis factors applied to destination offsets (-1 mirrors that
// axis; null means (1, 1)); (x, y, w, h) limits the destination pixels
// visited (a negative w or h counts from the other corner); (cx, cy) is the
// source point shown at the centre of the whole destination image.
//
// Source positions are 16.16 fixed point carried in 64 bits, so no zoom,
// rotation or image size makes them wrap around into the source.
#pragma once

#include <cstdint>

#include "engine/base/pixel.h"
#include "engine/base/thread.h"
#include "engine/base/vector2.h"
#include "engine/image/image_fwd.h"

namespace neet {

template <class T>
struct CBltInfo;

void BltRot32(CImage32* dst, CImage32* src, double angle, double scale, bool aa, CVector2<double>* vec, int x, int y,
              int w, int h, int cx, int cy);
void BltRot32(CImage32* dst, CImage32* src, double angle, double scale, bool aa, CVector2<double>* vec, int cx, int cy);

// The same image as BltRot32, the rows cut into NProperThreadNum() bands run
// through NRun; it cannot be cancelled.
void BltRot32MT(CImage32* dst, CImage32* src, double angle, double scale, bool aa, CVector2<double>* vec, int x, int y,
                int w, int h, int cx, int cy);
void BltRot32MT(CImage32* dst, CImage32* src, double angle, double scale, bool aa, CVector2<double>* vec, int cx,
                int cy);

// The worker of BltRot32MT: one record per band of rows.
class CBltRot32Thread {
public:
    struct Param {
        CImage32* dst;
        CImage32* src;
        int32_t bandHeight;
        int32_t bandIndex;
        double angle;
        double scale;
        bool aa;
        CVector2<double>* vec;  // shared, read only
        int32_t x, y, w, h;     // the rectangle as the caller passed it
        int32_t cx, cy;
    };
    static void Func(void* arg);
};

// BltRot32MT with a chosen number of bands (at least 1), so that any split can
// be checked against the serial result.
void BltRot32Bands(CImage32* dst, CImage32* src, double angle, double scale, bool aa, CVector2<double>* vec, int x,
                   int y, int w, int h, int cx, int cy, int bands);

// General rotated blit: with aa every visited pixel becomes the bilinear
// sample (0 outside the source); nearest copies the source pixel where one
// exists and leaves the rest. Instances: CImage32 from CImage32, CImage8 from
// CImage8 (brush tips).
template <class D, class S>
void BltRot(D* dst, S* src, double angle, double scale, bool aa, CVector2<double>* vec, int x, int y, int w, int h,
            int cx, int cy);

// Lays the rotated source over the destination: each sample that is not 0 is
// painted with the destination's PixelSetDA at full opacity; tiled
// destinations allocate a tile only where the sample differs from its flat
// colour. Progress after each row; the answer is ignored. Instances:
// CImageViewWin32 from CImage32; tiled 64-, 32-, 8- and 1-bit from the same
// depth (the 1-bit form always samples nearest).
template <class D, class S>
void BltRotSlow(D* dst, S* src, double angle, double scale, bool aa, CVector2<double>* vec, int x, int y, int w, int h,
                int cx, int cy, TCallbackFunc callback);

// Stretches the source rectangle (sx, sy, sw, sh) onto the destination
// rectangle (dx, dy, dw, dh), both fractional, one row at a time through the
// stretched row kernel of info's blend code. Rows with nothing to draw are
// skipped when the code allows. False when the clip leaves nothing. 8- and
// 1-bit sources are coverage painted in info's colour. Rows are read through
// the source's row cache info->cacheIndex, so workers with distinct indices
// may read one source at once. Instances: CImageViewWin32 from a tiled 32-bit
// image; CImage32 from tiled 32-, 8- and 1-bit images (vector objects).
template <class D, class S>
bool BltStrP(CBltInfo<TBpp32>* info, D* dst, double dx, double dy, double dw, double dh, S& src, double sx, double sy,
             double sw, double sh);

}  // namespace neet
