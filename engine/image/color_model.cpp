/*
 * Converts 8-bit RGB pixels to and from HSV, HLS and a luma-weighted hue/chroma model, in double
 * precision and in a fixed-point HSV form, and tests pixels for black, white and grey. The forward
 * HSV and HLS conversions share HueOf, both HSV inverses share HsvSector, and double results reach
 * the pixel through ToByte, which clamps. The conversions write only r, g and b, so any other
 * field of the pixel keeps its value. Each conversion that returns bool returns true.
 */
#include "engine/image/color_model.h"

#include <algorithm>
#include <cmath>

namespace neet {
namespace {

// Hue in degrees from channels in [0, 1]; ties go to red, then green.
double HueOf(double r, double g, double b, double max, double delta) {
    // h6 counts sixths of the circle: -1..1 around red, 1..3 around green, 3..5 around blue; e.g.
    // r = 1, g = 0.5, b = 0 gives 0.5, so 30 degrees.
    double h6;
    if (r == max) {
        h6 = (g - b) / delta;
    } else if (g == max) {
        h6 = 2.0 + (b - r) / delta;
    } else {
        h6 = 4.0 + (r - g) / delta;
    }
    double h = h6 * 60.0;
    // Only the red sector goes negative, e.g. h6 = -0.5 gives -30 and then 330.
    if (h < 0.0) h += 360.0;
    return h;
}

// Values outside 0..1 (and NaN) saturate: converting them to int unclamped
// would be undefined and would wrap around the byte.
uint8_t ToByte(double x) {
    const double v = x * 255.0;
    // !(v > 0) also catches NaN and sends it to 0.
    if (!(v > 0.0)) return 0;
    // Truncates: 0.5 becomes 127.5 and then 127.
    return v >= 255.0 ? 255 : static_cast<uint8_t>(static_cast<int>(v));
}

void StoreRGB(TBpp32& c, uint8_t r, uint8_t g, uint8_t b) {
    c.r = r;
    c.g = g;
    c.b = b;
}

// The sector table shared by both HSV inverses.
template <class T> void HsvSector(int i, T v, T p, T q, T t, T& r, T& g, T& b) {
    // i is the sector 0..5; the default branch serves sector 5.
    switch (i) {
    case 0: r = v; g = t; b = p; break;
    case 1: r = q; g = v; b = p; break;
    case 2: r = p; g = v; b = t; break;
    case 3: r = p; g = q; b = v; break;
    case 4: r = t; g = p; b = v; break;
    default: r = v; g = p; b = q; break;
    }
}

}  // namespace

bool RGB2HSV(const TBpp32& c, double& h, double& s, double& v) {
    const double r = c.r / 255.0, g = c.g / 255.0, b = c.b / 255.0;
    const double max = std::max(b, std::max(g, r));
    const double min = std::min(b, std::min(g, r));
    v = max;
    // Black has no hue or saturation; both are set to 0.
    if (max == 0.0) {
        s = 0.0;
        h = 0.0;
        return true;
    }
    const double delta = max - min;
    s = delta / max;
    if (s == 0.0) {
        h = 0.0;
        return true;
    }
    h = HueOf(r, g, b, max, delta);
    return true;
}

bool HSV2RGB(double h, double s, double v, TBpp32& c) {
    double r, g, b;
    if (s == 0.0) {
        r = g = b = v;
    } else {
        // 360 is hue 0; left alone it would fall in sector 6 and come out black.
        if (h == 360.0) h = 0.0;
        const double hs = h / 60.0;
        const double fi = std::floor(hs);
        // Hues below 0, from 360 on, or NaN give black.
        if (!(fi >= 0.0 && fi <= 5.0)) {
            r = g = b = 0.0;
        } else {
            const int i = static_cast<int>(fi);
            // e.g. h = 90, s = 1, v = 1: hs = 1.5, i = 1, f = 0.5, p = 0, q = 0.5, so r = 0.5, g =
            // 1, b = 0.
            const double f = hs - i;
            const double p = (1.0 - s) * v;
            const double q = (1.0 - f * s) * v;
            const double t = (1.0 - (1.0 - f) * s) * v;
            HsvSector(i, v, p, q, t, r, g, b);
        }
    }
    StoreRGB(c, ToByte(r), ToByte(g), ToByte(b));
    return true;
}

bool RGB2HSV_INT(const TBpp32& c, int& h, int& s, int& v) {
    // Fixed point: s in thousandths (0..1000), h in tenths of a degree (0..3599), v as the byte
    // 0..255.
    const int R = c.r, G = c.g, B = c.b;
    const int V = std::max(R, std::max(G, B));
    v = V;
    if (V == 0) {
        s = 0;
        h = 0;
        return true;
    }
    const int delta = V - std::min(R, std::min(G, B));
    s = delta * 1000 / V;
    if (s == 0) {
        h = 0;
        return true;
    }
    int hh;
    if (R == V) {
        // Hundredths of a sector, times 6 below gives tenths of a degree; e.g. R = 255, G = 128, B
        // = 0: 12800 / 255 = 50, then 300, so 30.0 degrees.
        hh = (G - B) * 100 / delta;
    } else if (G == V) {
        hh = (B - R) * 100 / delta + 200;
    } else {
        hh = (R - G) * 100 / delta + 400;
    }
    hh *= 6;
    if (hh < 0) hh += 3600;
    h = hh;
    return true;
}

bool HSV2RGB_INT(int h, int s, int v, int& r, int& g, int& b) {
    r = g = b = 0;
    if (s == 0) {
        r = g = b = v;
        return true;
    }
    if (h == 3600) h = 0;
    // Each sector spans 600 tenths of a degree.
    const int i = h / 600;
    if (h < 0 || i > 5) return true;  // black outside the hue circle
    // f is the position within the sector in thousandths, in steps of 10; e.g. h = 900: i = 1, f =
    // 500, and with s = 1000, v = 255 the result is r = 127, g = 255, b = 0.
    const int f = (h / 6 - 100 * i) * 10;
    const int p = (1000 - s) * v / 1000;
    const int q = (1000 - f * s / 1000) * v / 1000;
    const int t = (1000 - (1000 - f) * s / 1000) * v / 1000;
    HsvSector(i, v, p, q, t, r, g, b);
    return true;
}

bool HSV2RGB_INT(int h, int s, int v, TBpp32& c) {
    int r, g, b;
    HSV2RGB_INT(h, s, v, r, g, b);
    StoreRGB(c, static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
    return true;
}

bool RGB2HLS(const TBpp32& c, double& h, double& l, double& s) {
    const double r = c.r / 255.0, g = c.g / 255.0, b = c.b / 255.0;
    const double max = std::max(r, std::max(g, b));
    const double min = std::min(r, std::min(g, b));
    l = 0.5 * (max + min);
    if (max == min) {
        s = 0.0;
        h = 0.0;
        return true;
    }
    const double delta = max - min;
    // e.g. max = 1, min = 0.5: l = 0.75 and s = 0.5 / (2 - 1.5) = 1.
    s = l <= 0.5 ? delta / (max + min) : delta / (2.0 - (max + min));
    h = HueOf(r, g, b, max, delta);
    return true;
}

double HLSValue(double m1, double m2, double hue) {
    // One shift suffices because callers pass h ± 120 with h expected in 0..360.
    if (hue > 360.0) {
        hue -= 360.0;
    } else if (hue < 0.0) {
        hue += 360.0;
    }
    if (hue < 60.0) return m1 + (m2 - m1) * hue / 60.0;
    if (hue < 180.0) return m2;
    if (hue < 240.0) return m1 + (m2 - m1) * (240.0 - hue) / 60.0;
    return m1;
}

bool HLS2RGB(double h, double l, double s, TBpp32& c) {
    double r, g, b;
    if (s == 0.0) {
        r = g = b = l;
    } else {
        // m2 and m1 bound the channels symmetrically around l; e.g. l = 0.75, s = 1 gives m2 = 1,
        // m1 = 0.5.
        const double m2 = l <= 0.5 ? l * (1.0 + s) : l + s - l * s;
        const double m1 = 2.0 * l - m2;
        // e.g. h = 0: red reads 120 (m2), green 0 (m1), blue -120 wrapped to 240 (m1).
        r = HLSValue(m1, m2, h + 120.0);
        g = HLSValue(m1, m2, h);
        b = HLSValue(m1, m2, h - 120.0);
    }
    StoreRGB(c, ToByte(r), ToByte(g), ToByte(b));
    return true;
}

void RGB2HCL(const TBpp32& c, double& h, double& chroma, double& luma) {
    // White and black return early with hue -1, the mark of an undefined hue.
    if (c.r == 255 && c.g == 255 && c.b == 255) {
        h = -1.0;
        chroma = 0.0;
        luma = 1.0;
        return;
    }
    if (c.r == 0 && c.g == 0 && c.b == 0) {
        h = -1.0;
        chroma = 0.0;
        luma = 0.0;
        return;
    }
    const double r = c.r / 255.0, g = c.g / 255.0, b = c.b / 255.0;
    luma = 0.11 * b + (0.59 * g + 0.3 * r);
    const double max = std::max(r, std::max(g, b));
    const double min = std::min(r, std::min(g, b));
    if (max == min) {
        chroma = 0.0;
        h = -1.0;
        return;
    }
    const double cc = max - min;
    chroma = cc;
    double hh;
    if (r == max) {
        hh = (g - b) * 60.0 / cc;
    } else if (g == max) {
        hh = (b - r) * 60.0 / cc + 120.0;
    } else {
        hh = (r - g) * 60.0 / cc + 240.0;
    }
    if (hh < 0.0) hh += 360.0;
    h = hh;
}

void HCL2RGB(double h, double chroma, double luma, int& r, int& g, int& b) {
    // Grey: every channel takes the luma; hue -1 is the undefined mark RGB2HCL produces.
    if (chroma == 0.0 || h == -1.0) {
        r = g = b = static_cast<int>(luma * 255.0);
        return;
    }
    const double hs = h / 60.0;
    // Hues far outside the circle would overflow the conversion; they are in
    // no sector either way.
    if (!(hs > -1.0 && hs < 6.0)) {
        r = g = b = 0;
        return;
    }
    const int k = static_cast<int>(hs);
    // x is the middle channel's share of chroma, rising 0..1 in even sectors and falling in odd
    // ones; e.g. hs = 1.5: k = 1, x = 0.5.
    const double x = 1.0 - std::fabs(hs - 2 * (k / 2) - 1.0);

    // Largest, middle and smallest channel of each sector (0 red, 1 green,
    // 2 blue), their luma weights, and the divisor of the bright clip.
    static const double kWeight[3] = {0.3, 0.59, 0.11};
    static const int kOrder[6][3] = {{0, 1, 2}, {1, 0, 2}, {1, 2, 0},
                                     {2, 1, 0}, {2, 0, 1}, {0, 2, 1}};
    double divisor;
    switch (k) {
    case 0: divisor = 0.7 - 0.59 * x; break;
    case 1: divisor = (1.0 - 0.3 * x) - 0.59; break;
    case 2: divisor = 0.41 - 0.11 * x; break;
    case 3: divisor = (1.0 - 0.59 * x) - 0.11; break;
    case 4: divisor = (1.0 - 0.3 * x) - 0.11; break;
    case 5: divisor = 0.7 - 0.11 * x; break;
    default: r = g = b = 0; return;
    }
    const int* order = kOrder[k];
    const double wMax = kWeight[order[0]];
    const double wMid = kWeight[order[1]];

    double c = chroma;
    // m is the offset added to all three channels so that the weighted sum equals the requested
    // luma.
    const double m = luma - (wMax * c + wMid * (x * c));
    double big, mid, small;
    if (m < 0.0) {
        // Too dark for this chroma: chroma shrinks until the smallest channel is 0 and the luma
        // still holds.
        c = c + m / (wMid * x + wMax);
        big = c;
        mid = x * c;
        small = 0.0;
    } else if (c + m > 1.0) {
        // Too bright: the divisor makes the largest channel exactly 1; e.g. sector 0 gives big =
        // luma + c(0.7 - 0.59x) = luma + (1 - luma) = 1.
        c = (1.0 - luma) / divisor;
        const double m2 = luma - (wMax * c + wMid * (x * c));
        big = c + m2;
        mid = x * c + m2;
        small = m2;
    } else {
        big = c + m;
        mid = x * c + m;
        small = m;
    }
    int out[3];
    // Channels are truncated, not rounded, to bytes.
    out[order[0]] = static_cast<int>(big * 255.0);
    out[order[1]] = static_cast<int>(mid * 255.0);
    out[order[2]] = static_cast<int>(small * 255.0);
    r = out[0];
    g = out[1];
    b = out[2];
}

// Only the low 24 bits of value count; the top byte is ignored.
bool IsBlack(const TBpp32& c) { return (c.value & 0xFFFFFFu) == 0; }
bool IsWhite(const TBpp32& c) { return (c.value & 0xFFFFFFu) == 0xFFFFFFu; }
bool IsBH(const TBpp32& c) { return IsBlack(c) || IsWhite(c); }

// A count of 0 or less reports grey.
bool IsGrayscale(const TBpp32* pixels, int count) {
    for (int i = 0; i < count; ++i) {
        const TBpp32& p = pixels[i];
        if (p.r != p.g || p.g != p.b) return false;
    }
    return true;
}

}  // namespace neet
