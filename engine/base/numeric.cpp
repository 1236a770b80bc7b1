/*
 * Implements the unit conversions, byte swaps, row-size arithmetic, modular and rounding helpers,
 * and the per-thread random generator. The dpi/PPM conversions round through RoundHalfAway, and
 * the typed byte-order wrappers all funnel into the size-switching BSWAP. Frand and Grand draw
 * from NRand, so reseeding with NSrand reproduces their output too.
 */
#include "engine/base/numeric.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

namespace neet {

namespace {
constexpr double kCmPerInch = 2.54;
}

double Inch2Pixel(double inch, int dpi) { return dpi * inch; }
int Inch2PixelI(double inch, int dpi) { return static_cast<int>(dpi * inch); }
double Cm2Pixel(double cm, int dpi) { return dpi * cm / kCmPerInch; }
int Cm2PixelI(double cm, int dpi) { return static_cast<int>(dpi * cm / kCmPerInch); }
double Pixel2Inch(double px, int dpi) { return dpi == 0 ? 0.0 : px / dpi; }
double Pixel2Cm(double px, int dpi) { return dpi == 0 ? 0.0 : px * kCmPerInch / dpi; }
double Inch2Cm(double x) { return x * kCmPerInch; }
double Cm2Inch(double x) { return x / kCmPerInch; }

int RoundHalfAway(double v) {
    const int t = static_cast<int>(v);
    if (v >= 0) return v - t >= 0.5 ? t + 1 : t;
    return t - v >= 0.5 ? t - 1 : t;
}

// 3780 pixels per metre gives 96.012, which rounds to 96. The reverse, dpi2PPM(96), is 3779.53,
// which rounds to 3780.
int PPM2dpi(int ppm) { return RoundHalfAway(ppm * kCmPerInch / 100.0); }
int dpi2PPM(int dpi) { return RoundHalfAway(dpi * 100.0 / kCmPerInch); }

void BSWAP(void* p, int size) {
    auto* b = static_cast<uint8_t*>(p);
    if (size == 4) {
        std::swap(b[0], b[3]);
        std::swap(b[1], b[2]);
    } else if (size == 2) {
        std::swap(b[0], b[1]);
    }
}
void BSWAP(uint16_t* p) { BSWAP(p, 2); }
void BSWAP(uint32_t* p) { BSWAP(p, 4); }
void BSWAP(int32_t* p) { BSWAP(p, 4); }
void ESWAP(uint16_t* p, bool swap) {
    if (swap) BSWAP(p);
}
void ESWAP(uint32_t* p, bool swap) {
    if (swap) BSWAP(p);
}
void ESWAP(int32_t* p, bool swap) {
    if (swap) BSWAP(p);
}

// A 33-pixel row needs 8 bytes with 31 pad bits. An exact 32 needs 4 bytes and 0 pad bits, because
// the outer % 32 turns 32 into 0.
void AlignLineDWORD(int n, int* bytes, int* padBits) {
    *bytes = (n + 31) / 32 * 4;
    *padBits = (32 - n % 32) % 32;
}

void AlignLineWORD(int n, int* bytes, int* padBits) {
    *bytes = (n + 15) / 16 * 2;
    *padBits = (16 - n % 16) % 16;
}

int IMod(int a, uint32_t m) {
    if (a >= 0) return static_cast<int>(static_cast<uint32_t>(a) % m);
    // Widened to 64 bits before negating, so INT_MIN has a magnitude. For a = -7 and m = 3, r is 1
    // and the result is 2.
    const uint32_t r = static_cast<uint32_t>(-static_cast<int64_t>(a) % m);
    return r == 0 ? 0 : static_cast<int>(m - r);
}

int64_t IMod(int64_t a, uint64_t m) {
    // The magnitude in unsigned arithmetic, so that the most negative a has one.
    if (a >= 0) return static_cast<int64_t>(static_cast<uint64_t>(a) % m);
    const uint64_t r = (0 - static_cast<uint64_t>(a)) % m;
    return r == 0 ? 0 : static_cast<int64_t>(m - r);
}

namespace {
// A linear congruential generator with a 15-bit output, one state per thread so
// that worker threads never race on it.
thread_local uint32_t tRandState = 1;
}  // namespace

int NRand() {
    // Unsigned arithmetic wraps modulo 2^32, and bits 16..30 of the new state are the output.
    tRandState = tRandState * 214013u + 2531011u;
    return static_cast<int>((tRandState >> 16) & 0x7FFF);
}

void NSrand(uint32_t seed) { tRandState = seed; }

double Frand() { return NRand() / 32767.0; }

double Frand(double a, double b) { return a + (b - a) * NRand() / 32767.0; }

double Grand(double mean, double sigma) {
    double sum = 0;
    // Each term is uniform on -0.5..0.5 with variance 1/12, so 48 terms have variance 4 and
    // standard deviation 2. The 0.5 factor brings that to 1 before scaling by sigma.
    for (int i = 0; i < 48; ++i) sum += NRand() / 32767.0 - 0.5;
    return sum * sigma * 0.5 + mean;
}

double Atan3(double y, double x) {
    if (x == 0) {
        if (y > 0) return std::numbers::pi / 2;
        if (y < 0) return -std::numbers::pi / 2;
        return 0;
    }
    return std::atan2(y, x);
}

double Sqrt2(double x) { return x <= 0 ? 0.0 : std::sqrt(x); }
double Distance(double x, double y) { return Sqrt2(x * x + y * y); }
double Rad(double deg) { return deg / 360.0 * 2.0 * std::numbers::pi; }
double Deg(double rad) { return rad / (2.0 * std::numbers::pi) * 360.0; }

}  // namespace neet
