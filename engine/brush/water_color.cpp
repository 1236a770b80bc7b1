#include "engine/brush/water_color.h"

namespace neet {

namespace {

// The channel as a byte, truncated; values outside 0..255 (and NaN) saturate.
uint8_t Channel(double v) { return v > 0.0 ? (v < 255.0 ? static_cast<uint8_t>(v) : 255) : 0; }

// The density an 8-bit sample carries in its red byte.
double Density(TBpp32 p) { return R32(p); }

}  // namespace

void CWaterColor::Initialize32(TBpp32 average, TBpp32 colour, double c) {
    paint = colour;
    const double f = A32(average) / 255.0 * c;
    R = (R32(average) - double(R32(colour))) * f + R32(colour);
    G = (G32(average) - double(G32(colour))) * f + G32(colour);
    B = (B32(average) - double(B32(colour))) * f + B32(colour);
}

void CWaterColor::Initialize8(TBpp32 average, TBpp32 colour, double c) {
    const int d = 255 - ARGB2Y(colour);
    paint = colour;
    paint.r = static_cast<uint8_t>(d);
    R = d + (Density(average) - d) * c;
}

void CWaterColor::Mix32(const TBpp32 (&s)[4], double mix, double refill) {
    double t = 0.0, r = 0.0, g = 0.0, b = 0.0;
    for (const TBpp32& p : s) {
        const double a = A32(p);
        t += a;
        r += R32(p) * a;
        g += G32(p) * a;
        b += B32(p) * a;
    }
    if (0.25 * t != 0.0) {
        r /= t;
        g /= t;
        b /= t;
    }
    // How much is there to pick up: the mean coverage of the samples.
    const double h = 0.25 * t / 255.0;
    R += (r - R) * mix * h;
    G += (g - G) * mix * h;
    B += (b - B) * mix * h;
    R += (R32(paint) - R) * refill;
    G += (G32(paint) - G) * refill;
    B += (B32(paint) - B) * refill;
}

void CWaterColor::Mix8(const TBpp32 (&s)[4], double mix, double refill) {
    const double mean = 0.25 * (Density(s[0]) + Density(s[1]) + Density(s[2]) + Density(s[3]));
    R += (mean - R) * mix;
    R += (Density(paint) - R) * refill;
}

TBpp32 CWaterColor::Color32() const { return Bpp32(255, Channel(R), Channel(G), Channel(B)); }

int CWaterColor::Color8() const { return Channel(R); }

}  // namespace neet
