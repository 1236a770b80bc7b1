// Row kernels whose source is a 64-bit image (16 bits per channel).
#include <cstring>

#include "engine/image/blt.h"
#include "engine/image/blt_kernel_util.h"

namespace neet {

using namespace blend;
using namespace kernel;

namespace {
// Selects the alpha channel, which sits in the top 16 bits of a 64-bit pixel, as the shifts by 48
// below read it.
constexpr uint64_t kAlpha64 = 0xFFFF000000000000ull;
constexpr uint64_t kColor64 = 0x0000FFFFFFFFFFFFull;

// The high byte of each 16-bit channel.
constexpr uint32_t HighBytes(uint64_t v) {
    // Packs the top byte of each 16-bit channel into a 32-bit word in the same channel order,
    // dropping the low byte rather than rounding: a channel of 0xABCD becomes 0xAB.
    return static_cast<uint32_t>(((v >> 56) & 255) << 24 | ((v >> 40) & 255) << 16 |
                                 ((v >> 24) & 255) << 8 | ((v >> 8) & 255));
}
}  // namespace

// ---- onto 64-bit ------------------------------------------------------------

void CBlt64::Copy(const I64*, TBpp64* dst, const TBpp64* src, int count) {
    // memmove lets the source and destination rows overlap, and a count of zero or less copies
    // nothing.
    if (count > 0) std::memmove(dst, src, sizeof(TBpp64) * static_cast<size_t>(count));
}

void CBlt64::Or(const I64*, TBpp64* dst, const TBpp64* src, int count) {
    for (int i = 0; i < count; ++i) dst[i].value |= src[i].value;
}

// Keeps the destination alpha.
void CBlt64::Normal(const I64* info, TBpp64* dst, const TBpp64* src, int count) {
    const uint32_t op = info->opacity;
    for (int i = 0; i < count; ++i) Normal64(&dst[i], &src[i], op);
}

void CBlt64::NormalDA(const I64* info, TBpp64* dst, const TBpp64* src, int count) {
    const uint32_t op = info->opacity;
    for (int i = 0; i < count; ++i) {
        const uint64_t sv = src[i].value;
        const uint32_t sA = static_cast<uint32_t>(sv >> 48);
        // A fully transparent source pixel leaves the destination untouched.
        if (sA == 0) continue;
        const uint32_t dA = dst[i].a;
        if (dA == 0) {
            // Onto an empty pixel the source colour is copied and only its alpha is scaled, for
            // example sA 65535 at op 32768 gives alpha 32768.
            dst[i].value = op == 65535 ? sv : (sv & kColor64) | uint64_t{sA} * op / 65535 << 48;
        } else if (sA == 65535 && op == 65535) {
            dst[i].value = sv;
        } else if (dA == 65535) {
            Normal64(&dst[i], &src[i], op);
        } else {
            OverDA64(&dst[i], &src[i], op);
        }
    }
}

// ---- onto 32-bit (8-bit opacity) ----------------------------------------------

void CBlt64::Copy(const I32*, TBpp32* dst, const TBpp64* src, int count) {
    for (int i = 0; i < count; ++i) dst[i].value = HighBytes(src[i].value);
}

// The fast path of an opaque source at full opacity (store the high bytes) is
// what the blend gives there too, so one expression serves every pixel.
void CBlt64::Normal(const I32* info, TBpp32* dst, const TBpp64* src, int count) {
    const uint32_t op = info->opacity;
    uint32_t* d = Words(dst);
    const uint64_t* s = Words(src);
    for (int i = 0; i < count; ++i) d[i] = Normal64To32(d[i], s[i], op);
}

void CBlt64::NormalDA(const I32* info, TBpp32* dst, const TBpp64* src, int count) {
    const uint32_t op = info->opacity;
    for (int i = 0; i < count; ++i) {
        const uint64_t sv = src[i].value;
        const uint32_t sA = static_cast<uint32_t>(sv >> 48);
        if (sA == 0) continue;
        const uint32_t dA = dst[i].a;
        const uint32_t hi = HighBytes(sv);
        if (dA == 0) {
            // The opacity is 8-bit here, so (sA * op) >> 16 gives an 8-bit alpha: sA 65535 at op
            // 128 gives 127, and full opacity takes the high byte of sA.
            dst[i].value = WithAlpha(hi, op == 255 ? sA >> 8 : (sA * op) >> 16);
        } else if (sA == 65535 && op == 255) {
            dst[i].value = WithAlpha(hi, 255);
        } else if (dA == 255) {
            dst[i].value = Normal64To32(dst[i].value, sv, op);
        } else {
            // The source is first cut to 8 bits per channel so that the 32-bit OverDA can blend
            // it.
            const TBpp32 s(hi);
            OverDA(&dst[i], &s, op);
        }
    }
}

void CBlt64::Subalpha(const I32* info, TBpp32* dst, const TBpp64* src, int count) {
    const uint32_t op = info->opacity;
    for (int i = 0; i < count; ++i) {
        const uint32_t sA = src[i].a;
        if (sA == 0) continue;
        uint32_t v = sA;
        if (op != 255) {
            const uint32_t x = sA * op;
            // Approximates x / 255: sA 65535 at op 128 gives v = 32895, whose high byte 128 is
            // subtracted.
            v = (x + 1 + ((x + 1) >> 8)) >> 8;
        }
        // v reaches 65535 only at full opacity with an opaque source, which clears the alpha to 0;
        // otherwise the high byte of v is subtracted, stopping at zero.
        dst[i].a = v == 65535 ? 0 : static_cast<uint8_t>(SubSat(dst[i].a, v >> 8));
    }
}

// ---- dispatch -----------------------------------------------------------------

TBltFunc<TBpp64, TBpp64> CBlt64::GetFunc64(const I64* info) {
    switch (info->type) {
    case TBltType::Or: return Or;
    case TBltType::Normal: return Normal;
    case TBltType::NormalDA: return NormalDA;
    // Any other type falls back to a plain copy.
    default: return Copy;
    }
}

TBltFunc<TBpp32, TBpp64> CBlt64::GetFunc32(const I32* info) {
    switch (info->type) {
    case TBltType::Normal: return Normal;
    case TBltType::NormalDA: return NormalDA;
    case TBltType::SubAlpha: return Subalpha;
    // Any other type falls back to the high-byte copy.
    default: return Copy;
    }
}

}  // namespace neet
