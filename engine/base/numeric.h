// Units, byte order, packing, row sizes and small numeric functions.
//
// The random functions draw from the engine's own generator (NRand, 0..32767,
// one sequence per thread, reseeded with NSrand): code that wants reproducible
// noise, scatter or jitter seeds it right before drawing, so the platform's
// rand() range never changes what gets drawn.
#pragma once

#include <cmath>
#include <cstdint>

namespace neet {

// --- units (the inch is 2.54 cm exactly) ---
double Inch2Pixel(double inch, int dpi);
int Inch2PixelI(double inch, int dpi);  // truncated toward zero
double Cm2Pixel(double cm, int dpi);
int Cm2PixelI(double cm, int dpi);      // truncated toward zero
double Pixel2Inch(double px, int dpi);  // 0 when dpi is 0
double Pixel2Cm(double px, int dpi);    // 0 when dpi is 0
double Inch2Cm(double x);
double Cm2Inch(double x);
// Rounded half away from zero.
int PPM2dpi(int ppm);
int dpi2PPM(int dpi);
// Rounds half away from zero.
int RoundHalfAway(double v);

// --- byte order, in place ---
// size 4 reverses four bytes, size 2 swaps two, any other size does nothing.
void BSWAP(void* p, int size);
void BSWAP(uint16_t* p);
void BSWAP(uint32_t* p);
void BSWAP(int32_t* p);
// Swap only when the flag is set (readers pass "the file is big-endian").
void ESWAP(uint16_t* p, bool swap);
void ESWAP(uint32_t* p, bool swap);
void ESWAP(int32_t* p, bool swap);

// --- byte packing, a is the lowest byte ---
constexpr uint16_t Char2WORD(uint8_t a, uint8_t b) { return static_cast<uint16_t>(a | b << 8); }
constexpr uint32_t Char2DWORD(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    return uint32_t{a} | uint32_t{b} << 8 | uint32_t{c} << 16 | uint32_t{d} << 24;
}

// --- 1-bit row sizes for an n-pixel row ---
// Rows padded to 4 bytes, as device-independent bitmaps need.
void AlignLineDWORD(int n, int* bytes, int* padBits);
void AlignLineWORD(int n, int* bytes, int* padBits);

// --- numbers ---
// a mod m in 0 .. m - 1, also for negative a; m must not be 0.
int IMod(int a, uint32_t m);
int64_t IMod(int64_t a, uint64_t m);

// --- saturating conversions of a double to an integer ---
// The value is clamped to [-limit, limit] first, so the conversion cannot
// overflow, and NaN gives 0; then it is truncated toward zero (TruncSat),
// floored or ceiled. Pixel coordinates saturate at kPixelLimit (2^30), so the
// distance between two of them still fits an int; fixed-point positions pass
// the limit that keeps their sums and products inside 64 bits. The int forms
// take limits up to 2^31 - 1.
inline constexpr double kPixelLimit = 0x1p30;
inline double ClampSat(double v, double limit) { return !(v == v) ? 0.0 : v < -limit ? -limit : v > limit ? limit : v; }
inline int TruncSat(double v, double limit = kPixelLimit) { return static_cast<int>(ClampSat(v, limit)); }
inline int FloorSat(double v, double limit = kPixelLimit) { return static_cast<int>(std::floor(ClampSat(v, limit))); }
inline int CeilSat(double v, double limit = kPixelLimit) { return static_cast<int>(std::ceil(ClampSat(v, limit))); }
inline int64_t TruncSat64(double v, double limit) { return static_cast<int64_t>(ClampSat(v, limit)); }

inline constexpr int NRAND_MAX = 32767;
// The next number 0 .. NRAND_MAX of the calling thread's generator.
int NRand();
// Restarts the calling thread's generator; equal seeds give equal sequences.
void NSrand(uint32_t seed);
double Frand();                    // NRand() / 32767.0, 0 .. 1 inclusive
double Frand(double a, double b);  // a + (b - a) * Frand()
// Near-normal: 48 uniform terms summed, standard deviation sigma.
double Grand(double mean, double sigma);

double Atan3(double y, double x);  // atan2 with the axes made explicit, 0 at the origin
double Sqrt2(double x);            // 0 for x <= 0
double Distance(double x, double y);
double Rad(double deg);
double Deg(double rad);

}  // namespace neet
