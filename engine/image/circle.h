// Filled, anti-aliased circles and brush dabs.
//
// A circle is described by how to paint it (CCircleInfo) and where
// (CCirclePos). FillCircle paints one pixel by pixel into a linear image, the
// view image or 32-bit tiles; the dab fills (FillCircleTile, FillCircle_MT,
// FillCircle_Auto and the Mix forms) paint row by row into tiled work images,
// where a dab of radius 100 or more is cut into bands painted on worker
// threads. Every brush dab of a stroke goes through FillCircle_Auto but the
// solid circles of large hard pens (FillCircleFast) and the dabs of the two
// brushes that move pixels instead of painting a colour: the clone stamp
// (FillCircleStamp, an image onto itself from an offset) and the finger
// (FillCircleFinger, a work image towards a snapshot).
//
// Radii outside (0, 2000] and circles that miss the image return false and
// paint nothing; so does a soft (fade) circle whose fade table cannot be
// allocated, and a banded dab whose list of bands cannot be.
#pragma once

#include <cstdint>

#include "engine/base/pixel.h"
#include "engine/image/blt.h"
#include "engine/image/image_fwd.h"

namespace neet {

struct TClipFillInfo;
class CChangedRows;

// How to paint. No defaults: every caller fills every field.
template <class T>
struct CCircleInfo {
    T color;              // a bit for TBpp1, a value for 8/16, straight ARGB for 32/64
    TOpacity<T> opacity;  // 255 (65535 for TBpp16, TBpp64) is full strength
    bool antialias;       // false: a pixel at least half covered paints fully, else not
    int32_t scale;        // sub-samples per pixel side on edge pixels (usually 5)
    int32_t stepX;        // distance between sub-samples, in sub-sample units
    int32_t stepY;
    bool destAlpha;   // 32/64: composite over the destination alpha
    bool unionBlend;  // 8/16 dabs: a + d - a·d instead of a plain mix
    bool fade;        // strength falls off with distance (fade table)
    double hardness;  // exponent of the fall-off, clamped to 1..100
    bool dither;      // each pixel paints fully or not at all
    bool above;       // 8/16 dabs: only raise the destination
};

// Where: the centre and radius in pixels; (10.5, 10.5) is the middle of pixel (10, 10).
struct CCirclePos {
    double x;
    double y;
    double r;
};

// One circle, pixel by pixel. Instances: CImage32, CImage8, CImageViewWin32
// and Tile32.
template <class IMAGE>
bool FillCircle(const CCircleInfo<typename IMAGE::PixelType>* info, IMAGE* image, CCirclePos pos);

// A solid circle without sub-sampling, one span per row (from the truncated
// ends of the chord at the row's top edge). 1-bit tiles: the info's colour,
// every other field ignored. 8-bit tiles: the colour at the info's opacity,
// only raising pixels (keeping the larger value) when `above` is set.
template <class IMAGE>
bool FillCircleFast(const CCircleInfo<typename IMAGE::PixelType>* info, IMAGE* image, CCirclePos pos);

// A span-based circle on a 32-bit linear image: rows whose top edge cuts the
// circle, with fractional ends when antialias is set.
bool FillCircle(CImage32* image, double x, double y, double r, TBpp32 color, uint8_t opacity, bool antialias);

// The per-dab record of the row fills, set up by Init and read by
// FillLineTile. rowDx8, rowDy8, maskX and maskY are rewritten before each row.
template <class T>
struct CFillLineInfo {
    double x, y, r;
    int64_t cx8, cy8;        // the centre in 1/8 pixel
    int64_t rowDx8, rowDy8;  // left edge of the row's first pixel and top edge of the row, from the centre
    int32_t maskX, maskY;    // mask pixel of the row's first pixel
    int64_t radius8Sq;       // trunc(8r)²
    int64_t inner8Sq;        // trunc(8(r - 2))², 0 for r <= 2: pixels wholly inside
    int32_t scale, stepX, stepY;
    int64_t radiusS, radiusSSq;
    int64_t cxS, cyS;  // the centre on the sub-sample grid
    bool above;
    int32_t aboveLevel;  // opacity × colour / 255, the strength of the 8-bit above mode
    bool small;          // r <= 3: every pixel is sub-sampled
    T color;
    int* fadeTable;  // owned unless fadeShared
    bool fadeShared;
    int32_t fadeMul;  // trunc(4r)
    const CCircleInfo<T>* info;
    const TClipFillInfo* clip;

    // Fills the record for the clipped square; builds the fade table when the
    // info asks for one (freeing one left from earlier). False when that table
    // cannot be allocated. The record must start zeroed.
    bool Init(const CCircleInfo<T>* info, const TClipFillInfo* clip, double x, double y, double r);
    void FreeFadeTable();
};

// One row of a dab into tiles, creating every tile the row crosses. The mask
// (the selection, 8-bit tiles) may be null.
template <class TILEIMAGE>
void FillLineTile(CImageTile<TILEIMAGE>* dst, Tile8* mask, CFillLineInfo<typename TILEIMAGE::PixelType>* line, int py);
// The mixing row fill of 64-bit tiles: the colour's alpha is blended into the
// destination's alpha, so a colour of lower alpha lowers it.
void FillLineTileMix(Tile64* dst, Tile8* mask, CFillLineInfo<TBpp64>* line, int py);

// A dab on the calling thread. The mask pixel of (x, y) is (x + maskX, y + maskY).
// With a change record of dst's size, the dab notes the rows of its square
// and the pixels it changed (the 1-bit dab marks its whole square); a record
// of another size is marked lost.
template <class TILEIMAGE>
bool FillCircleTile(const CCircleInfo<typename TILEIMAGE::PixelType>* info, CImageTile<TILEIMAGE>* dst, CCirclePos pos,
                    Tile8* mask, int maskX, int maskY, CChangedRows* changes = nullptr);
bool FillCircleMix(const CCircleInfo<TBpp64>* info, Tile64* dst, CCirclePos pos, Tile8* mask, int maskX, int maskY);

// A dab cut into bands of rows painted by min(processors, 8) workers. Every
// tile under the bands is created first, so the workers never create one.
template <class TILEIMAGE>
bool FillCircle_MT(const CCircleInfo<typename TILEIMAGE::PixelType>* info, CImageTile<TILEIMAGE>* dst, CCirclePos pos,
                   Tile8* mask, int maskX, int maskY, CChangedRows* changes = nullptr);
bool FillCircleMix_MT(const CCircleInfo<TBpp64>* info, Tile64* dst, CCirclePos pos, Tile8* mask, int maskX, int maskY);

// Radius 100 or more on workers, anything smaller on the calling thread.
template <class TILEIMAGE>
bool FillCircle_Auto(const CCircleInfo<typename TILEIMAGE::PixelType>* info, CImageTile<TILEIMAGE>* dst, CCirclePos pos,
                     Tile8* mask, int maskX, int maskY, CChangedRows* changes = nullptr);
bool FillCircleMix_Auto(const CCircleInfo<TBpp64>* info, Tile64* dst, CCirclePos pos, Tile8* mask, int maskX,
                        int maskY);

// The workers of the threaded fills, one class per depth; Func is the entry
// given to NRun.
template <class TILEIMAGE, bool MIX>
struct CFillCircleThread {
    struct Param {
        CImageTile<TILEIMAGE>* dst;
        Tile8* mask;
        CFillLineInfo<typename TILEIMAGE::PixelType>* line;
        int32_t maskX, maskY;
        int32_t firstRow, endRow;  // end exclusive
        CChangedRows* changes;     // null: note nothing
    };
    static void Func(void* arg);
};
using CFillCircle1Thread = CFillCircleThread<CImage1, false>;
using CFillCircle8Thread = CFillCircleThread<CImage8, false>;
using CFillCircle16Thread = CFillCircleThread<CImage16, false>;
using CFillCircle32Thread = CFillCircleThread<CImage32, false>;
using CFillCircle64Thread = CFillCircleThread<CImage64, false>;
using CFillCircleMix64Thread = CFillCircleThread<CImage64, true>;

// The stamp circle of the clone stamp on 8- and 1-bit layers: every pixel of
// the circle takes the image's own pixel at (x + sx, y + sy), read repeating
// (PixelGetLoop), at opacity coverage × mask × strength × strength / 255³, each
// product rounded down on its own (opacity 200 over a full pixel writes at
// 156). The strength is the fade table's entry or the opacity; dither makes it
// all or nothing. Radii up to 3 sub-sample every pixel, larger ones only
// those whose four corners (in 1/32 pixel) are not all inside. Written with
// PixelSetDA when destAlpha is set, else PixelSet; pixels of opacity 0 stay.
// The mask may be null.
template <class TI>
bool FillCircleStamp(const CCircleInfo<typename TI::PixelType>* info, CImageTile<TI>* image, CCirclePos pos,
                     const Tile8* mask, int maskX, int maskY, int sx, int sy);

// The smudge circle of the finger brush: every pixel of the circle moves
// towards the pixel of source (a snapshot of the work image, another image)
// at (x + sx - trunc(cx), y + sy - trunc(cy)), clamped to the source, by the
// strength: the fade entry or the opacity (16-bit), scaled by the mask (null:
// none; a mask value of 0 or a column outside it skips the pixel, a row
// outside it the row) and, for edge pixels, by the sub-sampled coverage.
// The 64-bit form mixes the source colour over the pixel by the source alpha
// and writes only when destAlpha is set; keepAlpha leaves the pixel's alpha as
// it was. Dabs of radius 100 or more run one 128-pixel tile row per NRun job
// (worker k through row cache k of dst, mask and source), smaller ones through
// row cache 0 on the calling thread; both give the same pixels, since every
// pixel reads only the source.
bool FillCircleFinger(const CCircleInfo<TBpp16>* info, Tile16* dst, CCirclePos pos, Tile8* mask, Tile16* source, int sx,
                      int sy, int mx, int my);
bool FillCircleFinger(const CCircleInfo<TBpp64>* info, Tile64* dst, CCirclePos pos, Tile8* mask, Tile64* source, int sx,
                      int sy, int mx, int my, bool keepAlpha);

// The average colour of the disc of spans CCircleMisc::GetCircleEdge(r) at
// (cx, cy); the mixing brush samples the colour under it with this. Pixels
// outside the image are skipped (64 and 16 bits) or count as transparent
// black (32 bits).
TBpp64 GetCircleAverage(Tile64* image, int cx, int cy, int r);
TBpp32 GetCircleAverage(Tile32* image, int cx, int cy, int r);
TBpp16 GetCircleAverage(Tile16* image, int cx, int cy, int r);

}  // namespace neet
