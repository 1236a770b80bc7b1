// Row-level fills and stretched row blits: one colour over a run of pixels
// (with or without antialiased ends), a whole tile row set to one value, and a
// source row stretched or shrunk along x in 16.16 fixed point.
#pragma once

#include <cstdint>

#include "engine/image/blt.h"

namespace neet {

// The fill types of CFillInfo (c the colour, d a destination pixel). Every
// other combination of type and depth leaves the row unchanged.
enum TFillType : int32_t {
    kFillCopy = 0,     // d = c on every depth (1-bit: every bit = the colour bit)
    kFillBlend = 1,    // blend keeping the destination alpha (32, 64), blend by opacity (8)
    kFillBlendDA = 2,  // blend onto the destination alpha (32, 64), as kFillBlend (8), as kFillCopy (1)
    kFillAnd = 3,      // AND, OR, XOR with the colour bit (1-bit only)
    kFillOr = 4,
    kFillXor = 5,
    kFillAbove = 6,  // d = max(d, colour scaled by opacity) (8-bit only)
};

// The parameter record of span fills, on the caller's stack for one call.
template <class T>
struct CFillInfo {
    int32_t type;  // a TFillType
    T color;       // for TBpp1, bit 0 is the value
    TOpacity<T> opacity;

    CFillInfo() : type(kFillCopy), color(), opacity(static_cast<TOpacity<T>>(ChannelMax(T{}))) {
        SetDefaultFillColor(color);
    }
};

// Applies the fill type to count pixels from pixel x (bit x for 1-bit rows).
// Null rows and count <= 0 do nothing; clipping is the caller's duty.
void Fill(const CFillInfo<TBpp64>* info, TBpp64* row, int x, int count);
void Fill(const CFillInfo<TBpp32>* info, TBpp32* row, int x, int count);
void Fill(const CFillInfo<TBpp16>* info, TBpp16* row, int x, int count);
void Fill(const CFillInfo<TBpp8>* info, TBpp8* row, int x, int count);
void Fill(const CFillInfo<TBpp1>* info, TBpp1* row, int x, int count);

// Covers the span between x0 and x1 (either order) of a row of width pixels,
// the end pixels weighted by how much of them the span covers. Clips to the
// row; the record's fill type is not used. 32-bit pixels are painted onto their
// alpha. 1-bit rows get no antialiasing: the covered run of bits takes the
// colour bit.
void FillAA(const CFillInfo<TBpp32>* info, TBpp32* row, int width, double x0, double x1);
void FillAA(const CFillInfo<TBpp8>* info, TBpp8* row, int width, double x0, double x1);
void FillAA(const CFillInfo<TBpp1>* info, TBpp1* row, int width, double x0, double x1);

// Fills bytes bytes with copies of value (a 1-bit value fills whole bytes of
// 0 or 255). Used each time a flat tile gets pixels.
void FillTileLine(unsigned char* data, int bytes, TBpp64 value);
void FillTileLine(unsigned char* data, int bytes, TBpp32 value);
void FillTileLine(unsigned char* data, int bytes, TBpp16 value);
void FillTileLine(unsigned char* data, int bytes, TBpp8 value);
void FillTileLine(unsigned char* data, int bytes, TBpp1 value);

// Writes count destination pixels from dstX, pixel i reading the source at the
// 16.16 position pos + i * step (source pixel p >> 16; for 1-bit rows bit
// (p >> 16) & 7 of byte p >> 19). Codes: Copy, Normal, NormalDA; any other code
// and null rows do nothing. width (of the source span) is not used.
void BltStr(const CBltInfo<TBpp32>* info, const TBpp32* src, TBpp32* dst, int dstX, int count, int pos, int width,
            int step);
void BltStr(const CBltInfo<TBpp32>* info, const TBpp8* src, TBpp32* dst, int dstX, int count, int pos, int width,
            int step);
void BltStr(const CBltInfo<TBpp32>* info, const TBpp1* src, TBpp32* dst, int dstX, int count, int pos, int width,
            int step);

// The 32-bit stretched kernels; dst points at the first destination pixel and
// src at the source row.
class CBltStr32 {
public:
    static void Copy(const CBltInfo<TBpp32>* info, TBpp32* dst, const TBpp32* src, int count, int pos, int step);
    static void Normal(const CBltInfo<TBpp32>* info, TBpp32* dst, const TBpp32* src, int count, int pos, int step);
    // Differs from the unstretched NormalDA: onto a transparent pixel the alpha
    // becomes (a_s * (op + 1)) >> 8, and partly transparent pixels go through
    // PixelSetDA.
    static void NormalDA(const CBltInfo<TBpp32>* info, TBpp32* dst, const TBpp32* src, int count, int pos, int step);
};

}  // namespace neet
