// Hue-based colour models of 32-bit pixels (HSV in floating point and in
// integers, HLS, and HCL with luma weights 0.3 / 0.59 / 0.11) and small colour
// tests. Alpha is never read; conversions into a pixel write only its red,
// green and blue bytes.
//
// Channels enter the floating-point models as channel / 255.0 and leave them as
// value * 255.0 truncated toward zero (0.5 gives 127).
#pragma once

#include "engine/base/pixel.h"

namespace neet {

// HSV: h in degrees [0, 360), s and v in [0, 1].
bool RGB2HSV(const TBpp32& c, double& h, double& s, double& v);
// A hue of 360 counts as 0; a hue outside [0, 360] gives black.
bool HSV2RGB(double h, double s, double v, TBpp32& c);

// Integer HSV: h in tenths of a degree (0..3599, 3600 read as 0, steps of 6),
// s in 0..1000, v in 0..255. Divisions truncate toward zero.
bool RGB2HSV_INT(const TBpp32& c, int& h, int& s, int& v);
bool HSV2RGB_INT(int h, int s, int v, TBpp32& c);
bool HSV2RGB_INT(int h, int s, int v, int& r, int& g, int& b);

// HLS: h in degrees [0, 360), l and s in [0, 1].
bool RGB2HLS(const TBpp32& c, double& h, double& l, double& s);
double HLSValue(double m1, double m2, double hue);
bool HLS2RGB(double h, double l, double s, TBpp32& c);

// HCL: hue in degrees, or -1 for a colour without hue (grey, black, white);
// chroma and luma in [0, 1]. The inverse keeps the luma and lowers the chroma
// when the asked colour does not fit in the RGB cube.
void RGB2HCL(const TBpp32& c, double& h, double& chroma, double& luma);
void HCL2RGB(double h, double chroma, double luma, int& r, int& g, int& b);

// Tests on red, green and blue only.
bool IsBlack(const TBpp32& c);
bool IsWhite(const TBpp32& c);
bool IsBH(const TBpp32& c);  // black or white
// True when every pixel has red = green = blue; true for count <= 0.
bool IsGrayscale(const TBpp32* pixels, int count);

}  // namespace neet
