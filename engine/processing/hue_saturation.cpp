#include "engine/processing/hue_saturation.h"

#include <algorithm>
#include <cstdint>

#include "engine/base/numeric.h"
#include "engine/image/color_model.h"
#include "engine/processing/linear_filter.h"

namespace neet {
namespace {

// One turn off a hue pushed past it, no more (see the header).
double ShiftHue(double h, double shift) {
    h += shift;
    return h >= 360.0 ? h - 360.0 : h;
}

// v held to 0 .. 1; no number gives 0. The integer conversions behind HCL
// would overflow on values far outside.
double Unit(double v) { return v > 0.0 ? std::min(v, 1.0) : 0.0; }

// Integer HSV: the hue in tenths of a degree, saturation in thousandths. The
// multipliers are truncated once; a factor below 0 acts as 0 (a negative
// saturation or value would wrap the channels).
struct HSVRule {
    int step, sat, val;
    HSVRule(double hue, double saturation, double value)
        : step(TruncSat(hue * 10.0)), sat(TruncSat(saturation * 1000.0)), val(TruncSat(value * 1000.0)) {}
    TBpp32 operator()(TBpp32 p) const {
        int h = 0, s = 0, v = 0;
        RGB2HSV_INT(p, h, s, v);
        if (h != -1) {
            h += step;
            if (h >= 3600) h -= 3600;
        }
        s = static_cast<int>(std::clamp<int64_t>(int64_t{s} * sat / 1000, 0, 1000));
        v = static_cast<int>(std::clamp<int64_t>(int64_t{v} * val / 1000, 0, 255));
        HSV2RGB_INT(h, s, v, p);
        return p;
    }
};

struct HLSRule {
    double hue, lightness, saturation;
    TBpp32 operator()(TBpp32 p) const {
        double h = 0, l = 0, s = 0;
        RGB2HLS(p, h, l, s);
        if (h != -1.0) h = ShiftHue(h, hue);
        HLS2RGB(h, std::min(1.0, l * lightness), std::min(1.0, s * saturation), p);
        return p;
    }
};

// The standard model: HLS hue and saturation at the pixel's own lightness,
// then each channel blended toward black (lightness below 1) or white (above
// 1). A lightness that is no number changes nothing.
struct HLS2Rule {
    HLSRule hls;
    double lightness;
    HLS2Rule(double h, double l, double s) : hls{h, 1.0, s}, lightness(l == l ? std::clamp(l, 0.0, 2.0) : 1.0) {}
    TBpp32 operator()(TBpp32 p) const {
        p = hls(p);
        const auto blend = [this](uint8_t c) {
            return static_cast<uint8_t>(lightness <= 1.0 ? static_cast<int>(c * lightness)
                                                         : c + static_cast<int>((255 - c) * (lightness - 1.0)));
        };
        p.r = blend(p.r);
        p.g = blend(p.g);
        p.b = blend(p.b);
        return p;
    }
};

// HCL: chroma and luma held to 0 .. 1, the way back's low 8 bits kept.
struct HCLRule {
    double hue, chroma, luma;
    TBpp32 operator()(TBpp32 p) const {
        double h = 0, c = 0, y = 0;
        RGB2HCL(p, h, c, y);
        if (h != -1.0) h = ShiftHue(h, hue);
        int r = 0, g = 0, b = 0;
        HCL2RGB(h, Unit(c * chroma), Unit(y * luma), r, g, b);
        p.r = static_cast<uint8_t>(r);
        p.g = static_cast<uint8_t>(g);
        p.b = static_cast<uint8_t>(b);
        return p;
    }
};

// Fully transparent pixels stay as they are; the others take the rule.
template <class Rule>
bool FilterOpaque(const CFilterInfo* info, Tile32* image, const Rule& rule) {
    return FilterTiles(info, *image, -1,
                       [&rule](const Tile32&, int, int, TBpp32 p) { return p.a == 0 ? p : rule(p); });
}

}  // namespace

bool FilterHSV(const CFilterInfo* info, Tile32* image, double hue, double saturation, double value) {
    return FilterOpaque(info, image, HSVRule(hue, saturation, value));
}

bool FilterHLS(const CFilterInfo* info, Tile32* image, double hue, double lightness, double saturation) {
    return FilterOpaque(info, image, HLSRule{hue, lightness, saturation});
}

bool FilterHLS2(const CFilterInfo* info, Tile32* image, double hue, double lightness, double saturation) {
    return FilterOpaque(info, image, HLS2Rule(hue, lightness, saturation));
}

bool FilterHCL(const CFilterInfo* info, Tile32* image, double hue, double chroma, double luma) {
    return FilterOpaque(info, image, HCLRule{hue, chroma, luma});
}

void FilterHSV(CImage32* image, double hue, double saturation, double value) {
    FilterLinear(image, nullptr, false, HSVRule(hue, saturation, value));
}

void FilterHSV(CImage32* image, const CImage8* mask, double hue, double saturation, double value) {
    FilterLinear(image, mask, false, HSVRule(hue, saturation, value));
}

void FilterHLS(CImage32* image, double hue, double lightness, double saturation) {
    FilterLinear(image, nullptr, false, HLSRule{hue, lightness, saturation});
}

void FilterHLS(CImage32* image, const CImage8* mask, double hue, double lightness, double saturation) {
    FilterLinear(image, mask, false, HLSRule{hue, lightness, saturation});
}

}  // namespace neet
