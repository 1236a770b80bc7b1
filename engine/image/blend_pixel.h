// Per-pixel blend arithmetic: every place that combines a colour with a pixel
// goes through these functions, so the same inputs give the same bytes
// everywhere. Each takes the destination pixel, the source pixel and an opacity
// (8-bit for TBpp8 and TBpp32, 16-bit for TBpp16 and TBpp64) and changes the
// destination in place. Integer-only except the four HSL modes.
//
// Groups: the 32-bit modes that keep the destination alpha (PixelSet,
// PixelSetMul, ...); their destination-alpha forms (suffix DA) that composite
// onto a destination that may be transparent; the 64-, 16- and 8-bit forms;
// the 2 x 2 averages of the mipmaps.
//
// The kernels use the inline forms in blend_pixel_inline.h; these out-of-line
// functions are the same code for callers that blend single pixels.
#pragma once

#include <cstdint>

#include "engine/base/pixel.h"

namespace neet {

// 256 entries of trunc(sqrt(i / 255.0) * 255.0), the square-root term of soft
// light. One global instance, built during static initialisation and only read
// afterwards (worker threads read it without a lock).
class CBlendTable {
public:
    CBlendTable();
    ~CBlendTable();
    CBlendTable(const CBlendTable&) = delete;
    CBlendTable& operator=(const CBlendTable&) = delete;

    uint8_t* table;
};
extern CBlendTable g_blendTbl;
const CBlendTable& BlendTable();

// 32-bit, keeping the destination alpha.
void PixelSet(TBpp32* d, const TBpp32* s, uint8_t op);
void PixelSetAdd(TBpp32* d, const TBpp32* s, uint8_t op);
void PixelSetSub(TBpp32* d, const TBpp32* s, uint8_t op);
void PixelSetMul(TBpp32* d, const TBpp32* s, uint8_t op);
void PixelSetDiv(TBpp32* d, const TBpp32* s, uint8_t op);
void PixelSetOverlay(TBpp32* d, const TBpp32* s, uint8_t op);
void PixelSetScreen(TBpp32* d, const TBpp32* s, uint8_t op);
void PixelSetLight(TBpp32* d, const TBpp32* s, uint8_t op);
void PixelSetDark(TBpp32* d, const TBpp32* s, uint8_t op);
void PixelSetDiff(TBpp32* d, const TBpp32* s, uint8_t op);
void PixelSetExclusion(TBpp32* d, const TBpp32* s, uint8_t op);
void PixelSetDodge(TBpp32* d, const TBpp32* s, uint8_t op);
void PixelSetBurn(TBpp32* d, const TBpp32* s, uint8_t op);
void PixelSetSoftLight(TBpp32* d, const TBpp32* s, uint8_t op);
void PixelSetHardLight(TBpp32* d, const TBpp32* s, uint8_t op);
// Leaves a destination without hue (grey, black, white) unchanged.
void PixelSetHslHue(TBpp32* d, const TBpp32* s, uint8_t op);
void PixelSetHslSaturation(TBpp32* d, const TBpp32* s, uint8_t op);
void PixelSetHslColor(TBpp32* d, const TBpp32* s, uint8_t op);
void PixelSetHslLuminosity(TBpp32* d, const TBpp32* s, uint8_t op);

// 32-bit onto a destination with alpha (straight-alpha "over" and its modes).
// On an opaque destination each mode gives its twin's bytes; on a transparent
// one the source colour with alpha D(sA * op).
void PixelSetDA(TBpp32* d, const TBpp32* s, uint8_t op);
void PixelSetAddDA(TBpp32* d, const TBpp32* s, uint8_t op);
void PixelSetSubDA(TBpp32* d, const TBpp32* s, uint8_t op);
void PixelSetMulDA(TBpp32* d, const TBpp32* s, uint8_t op);
void PixelSetDivDA(TBpp32* d, const TBpp32* s, uint8_t op);
void PixelSetOverlayDA(TBpp32* d, const TBpp32* s, uint8_t op);
void PixelSetScreenDA(TBpp32* d, const TBpp32* s, uint8_t op);
void PixelSetLightDA(TBpp32* d, const TBpp32* s, uint8_t op);
void PixelSetDarkDA(TBpp32* d, const TBpp32* s, uint8_t op);
void PixelSetDiffDA(TBpp32* d, const TBpp32* s, uint8_t op);
void PixelSetExclusionDA(TBpp32* d, const TBpp32* s, uint8_t op);
void PixelSetDodgeDA(TBpp32* d, const TBpp32* s, uint8_t op);
void PixelSetBurnDA(TBpp32* d, const TBpp32* s, uint8_t op);
void PixelSetSoftLightDA(TBpp32* d, const TBpp32* s, uint8_t op);
void PixelSetHardLightDA(TBpp32* d, const TBpp32* s, uint8_t op);
void PixelSetHslHueDA(TBpp32* d, const TBpp32* s, uint8_t op);
void PixelSetHslSaturationDA(TBpp32* d, const TBpp32* s, uint8_t op);
void PixelSetHslColorDA(TBpp32* d, const TBpp32* s, uint8_t op);
void PixelSetHslLuminosityDA(TBpp32* d, const TBpp32* s, uint8_t op);
// The source's darkness, scaled by its alpha and the opacity, inverts the
// destination.
void PixelSetInvDA(TBpp32* d, const TBpp32* s, uint8_t op);

// The shared last step of the DA modes: mixes the mode colour (r, g, bl in)
// with the plain "over" colour by how opaque the destination is, and writes the
// destination as one word. a = sA * op, cs = D(a), b = the result alpha on the
// 0..65025 scale in and the 8-bit result alpha out; r, g, bl receive the final
// channels.
void MergeOpDA(int& dA, int& cs, int& a, int& b, int& r, int& g, int& bl, TBpp32* d,
               const TBpp32* s);

// 64-bit (16-bit channels and opacity).
void PixelSet(TBpp64* d, const TBpp64* s, uint16_t op);
void PixelSetDA(TBpp64* d, const TBpp64* s, uint16_t op);
// A 64-bit colour onto a 32-bit pixel; no early exits.
void PixelSet(TBpp32* d, const TBpp64* s, uint8_t op);
// 16-bit: mixes with a shift by 16, not a division by 65535.
void PixelSet(TBpp16* d, const TBpp16* s, uint16_t op);
// 8-bit.
void PixelSet(TBpp8* d, const TBpp8* s, uint8_t op);
void PixelSetAdd(TBpp8* d, const TBpp8* s, uint8_t op);
void PixelSetSub(TBpp8* d, const TBpp8* s, uint8_t op);

// 2 x 2 averages for mipmaps: the pixel, its right neighbour and the two pixels
// one stride (in pixels) further. The colour forms weigh by alpha; the Fast
// forms ignore the alphas and return an opaque mean.
TBpp8 PixelGetAverage2x2(const TBpp8* p, int stride);
TBpp16 PixelGetAverage2x2(const TBpp16* p, int stride);
TBpp32 PixelGetAverage2x2(const TBpp32* p, int stride);
TBpp64 PixelGetAverage2x2(const TBpp64* p, int stride);
TBpp32 PixelGetAverage2x2Fast(const TBpp32* p, int stride);
TBpp64 PixelGetAverage2x2Fast(const TBpp64* p, int stride);

}  // namespace neet
