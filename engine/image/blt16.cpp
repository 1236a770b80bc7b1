// Row kernels whose source is 16-bit brush density.
#include <cstring>

#include "engine/image/blt.h"
#include "engine/image/blt_kernel_util.h"

namespace neet {

using namespace blend;
using namespace kernel;

// ---- onto 64-bit (16-bit opacity) -----------------------------------------------

// The colour with the density as its alpha.
void CBlt16::Copy(const I64* info, TBpp64* dst, const TBpp16* src, int count) {
    // The mask clears the colour's top 16 bits. The density then fills them as alpha, so 65535
    // gives an opaque pixel and 0 a transparent one; the opacity is not read.
    const uint64_t c = info->color.value & 0x0000FFFFFFFFFFFFull;
    for (int i = 0; i < count; ++i) dst[i].value = c | uint64_t{src[i].value} << 48;
}

void CBlt16::Normal(const I64* info, TBpp64* dst, const TBpp16* src, int count) {
    const TBpp64 color = info->color;
    const uint64_t op = info->opacity;
    for (int i = 0; i < count; ++i) {
        const uint32_t g = src[i].value;
        // Zero density is skipped. g * op is done in 64 bits because op is uint64_t, and dividing
        // by 65535 scales the opacity by density: 65535 passes op unchanged, and 32768 gives about
        // half of it.
        if (g != 0) Normal64(&dst[i], &color, static_cast<uint32_t>(g * op / 65535));
    }
}

void CBlt16::NormalDA(const I64* info, TBpp64* dst, const TBpp16* src, int count) {
    const TBpp64 color = info->color;
    const uint64_t op = info->opacity;
    for (int i = 0; i < count; ++i) {
        const uint32_t g = src[i].value;
        // Like Normal, but the scaled opacity goes to OverDA64, and pixels of zero density are
        // skipped.
        if (g != 0) OverDA64(&dst[i], &color, static_cast<uint32_t>(g * op / 65535));
    }
}

// Subtracts the density even at opacity 0: the opacity is not used.
void CBlt16::Subalpha(const I64*, TBpp64* dst, const TBpp16* src, int count) {
    for (int i = 0; i < count; ++i) {
        const uint32_t g = src[i].value;
        // The raw 16-bit density is subtracted from the 16-bit alpha, stopping at 0.
        if (g != 0) dst[i].a = static_cast<uint16_t>(SubSat(dst[i].a, g));
    }
}

// ---- onto 32-bit (8-bit opacity) --------------------------------------------------

void CBlt16::Copy(const I32* info, TBpp32* dst, const TBpp16* src, int count) {
    const uint32_t c = info->color.value;
    // The top byte of the density replaces the colour's alpha. For example, 0x8000 gives alpha
    // 128, and densities below 256 give 0.
    for (int i = 0; i < count; ++i) dst[i].value = WithAlpha(c, src[i].value >> 8);
}

void CBlt16::Normal(const I32* info, TBpp32* dst, const TBpp16* src, int count) {
    const uint32_t c = info->color.value, op = info->opacity;
    uint32_t* d = Words(dst);
    for (int i = 0; i < count; ++i) {
        // Density 0 gives weight 0 and the pixel back.
        const u16 w = D16(U16((src[i].value >> 8) * op));
        // At full weight the colour channels replace the pixel's and its alpha is kept. Any other
        // weight goes through blend::Normal.
        d[i] = w == 255 ? KeepAlpha(d[i], c) : blend::Normal(d[i], c, w);
    }
}

// The brush path from 16-bit density onto colour layers. The colour's own alpha
// is not used.
void CBlt16::NormalDA(const I32* info, TBpp32* dst, const TBpp16* src, int count) {
    const uint32_t c = info->color.value, op = info->opacity;
    const uint32_t cr = (c >> 16) & 255, cg = (c >> 8) & 255, cb = c & 255;
    uint32_t* d = Words(dst);
    // Onto opaque and empty pixels only. On an opaque pixel full density at full
    // opacity gives w = 255 and so the colour itself, as the general path does.
    auto fast = [&](int i) {
        const u16 g = src[i].value;
        const uint32_t dv = d[i];
        // a0 is the alpha given to a transparent destination. At op 255 it is the top byte of the
        // density; otherwise it is g*op>>16, so g 65535 at op 128 gives 127.
        const u16 a0 = op == 255 ? U16(g >> 8) : U16((uint32_t{g} * op) >> 16);
        const u16 w = D16(U16((g >> 8) * op)), iw = U16(255 - w);
        const u16 r = D16(U16(Ch(dv, 16) * iw + cr * w));
        const u16 gg = D16(U16(Ch(dv, 8) * iw + cg * w));
        const u16 b = D16(U16(Ch(dv, 0) * iw + cb * w));
        // Both results are worked out for every pixel and one is picked, so the lambda has no
        // early return. An opaque destination gets each channel mixed by w and 255 - w, with alpha
        // 255.
        const uint32_t painted = Ch(dv, 24) == 0 ? WithAlpha(c, a0) : Pack32(255, r, gg, b);
        // Zero density gives the old word back, so fast also handles pixels with no density.
        d[i] = g == 0 ? dv : painted;
    };
    auto general = [&](int i) {
        const uint32_t g = src[i].value;
        if (g == 0) return;
        const uint32_t dv = d[i];
        const uint32_t dA = dv >> 24;
        // The transparent case uses the same alpha rule as a0 in fast.
        if (dA == 0) {
            d[i] = WithAlpha(c, op == 255 ? g >> 8 : (g * op) >> 16);
        } else if (g == 65535 && op == 255) {
            d[i] = WithAlpha(c, 255);
        } else if (dA == 255) {
            const uint32_t w = Div255((g >> 8) * op), iw = 255 - w;
            d[i] = Pack32(255, Div255(((dv >> 16) & 255) * iw + cr * w), Div255(((dv >> 8) & 255) * iw + cg * w),
                          Div255((dv & 255) * iw + cb * w));
        } else {
            // A is the source's share on a 0..65025 scale, and D is what the destination alpha
            // keeps after the source weight w. T = A + D gives the new alpha through Div255(T).
            // For example, g 32768 at op 255 onto alpha 128 gives A 32640, w 128, D 16256 and T
            // 48896.
            const uint32_t A = (g >> 8) * op;
            const uint32_t w = Div255(A);
            const uint32_t D = dA * (255 - w);
            const uint32_t T = A + D;
            // Each channel is the A- and D-weighted average of the two. Channels that are already
            // equal skip the division, so they cannot drift by rounding.
            auto ch = [&](uint32_t dc, uint32_t sc) { return dc == sc ? dc : (dc * D + sc * A) / T; };
            d[i] = Pack32(Div255(T), ch((dv >> 16) & 255, cr), ch((dv >> 8) & 255, cg), ch(dv & 255, cb));
        }
    };
    auto partial = [&](int i) {
        const u16 dA = Ch(d[i], 24);
        // Non-zero density onto a partly transparent pixel needs the general lambda. RunBlocks
        // gets this test together with both lambdas.
        return src[i].value != 0 && dA != 0 && dA != 255;
    };
    RunBlocks(count, partial, fast, general);
}

// A pixel erased to alpha 0 is cleared whole.
void CBlt16::Subalpha(const I32* info, TBpp32* dst, const TBpp16* src, int count) {
    const uint32_t op = info->opacity;
    for (int i = 0; i < count; ++i) {
        // Only the density's top byte counts, so densities below 256 erase nothing.
        const uint32_t s = src[i].value >> 8;
        if (s == 0) continue;
        const uint32_t w = Scale(s, op);
        const uint32_t a = SubSat(dst[i].a, w);
        dst[i].value = a == 0 ? 0 : WithAlpha(dst[i].value, a);
    }
}

// ---- onto 16- and 8-bit -----------------------------------------------------------

void CBlt16::Copy(const I16*, TBpp16* dst, const TBpp16* src, int count) {
    // memmove allows overlapping rows, and the count check keeps a negative count from becoming a
    // huge size_t.
    if (count > 0) std::memmove(dst, src, sizeof(TBpp16) * static_cast<size_t>(count));
}

void CBlt16::Copy(const I8*, TBpp8* dst, const TBpp16* src, int count) {
    for (int i = 0; i < count; ++i) dst[i].value = static_cast<uint8_t>(src[i].value >> 8);
}

void CBlt16::NormalDA(const I8* info, TBpp8* dst, const TBpp16* src, int count) {
    const uint32_t col = info->color.value, op = info->opacity;
    for (int i = 0; i < count; ++i) {
        const uint32_t g = src[i].value;
        if (g == 0) continue;
        // Full density at full opacity stores the colour's low byte outright.
        if (g == 65535 && op == 255) {
            dst[i].value = static_cast<uint8_t>(col);
            continue;
        }
        // Full density scales the opacity by 65535/65536, so op 128 gives 127. At op 255 the
        // density's top byte is used, and otherwise g*op>>16.
        const uint32_t w = g == 65535 ? (65535 * op) >> 16 : op == 255 ? g >> 8 : (g * op) >> 16;
        dst[i].value = static_cast<uint8_t>(Div255(dst[i].value * (255 - w) + w * col));
    }
}

// The opacity enters twice: in the value and in the subtraction.
void CBlt16::Sub(const I8* info, TBpp8* dst, const TBpp16* src, int count) {
    const uint32_t op = info->opacity;
    for (int i = 0; i < count; ++i) {
        // v is the density scaled by the opacity, and Sub8 also gets the opacity itself as its
        // weight.
        const uint32_t v = (src[i].value * op) >> 16;
        dst[i].value = static_cast<uint8_t>(Sub8(dst[i].value, v, op));
    }
}

// ---- dispatch -----------------------------------------------------------------

TBltFunc<TBpp64, TBpp16> CBlt16::GetFunc64(const I64* info) {
    // Onto 64-bit only Normal, NormalDA and SubAlpha have kernels; every other type copies the
    // colour with the density as alpha.
    switch (info->type) {
    case TBltType::Normal: return Normal;
    case TBltType::NormalDA: return NormalDA;
    case TBltType::SubAlpha: return Subalpha;
    default: return Copy;
    }
}

TBltFunc<TBpp32, TBpp16> CBlt16::GetFunc32(const I32* info) {
    switch (info->type) {
    case TBltType::Normal: return Normal;
    case TBltType::NormalDA: return NormalDA;
    case TBltType::SubAlpha: return Subalpha;
    default: return Copy;
    }
}

// 16-bit to 16-bit always copies, whatever the type.
TBltFunc<TBpp16, TBpp16> CBlt16::GetFunc16(const I16*) { return Copy; }

TBltFunc<TBpp8, TBpp16> CBlt16::GetFunc8(const I8* info) {
    switch (info->type) {
    case TBltType::Sub: return Sub;
    // Color and NormalDA share one kernel, and any type other than these and Sub copies the
    // density's top byte.
    case TBltType::NormalDA:
    case TBltType::Color: return NormalDA;
    default: return Copy;
    }
}

}  // namespace neet
