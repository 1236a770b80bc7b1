// The five pixel value types the image templates are written for, their
// per-type constants and the colour functions on them.
//
// TBpp32 is 0xAARRGGBB (bytes B, G, R, A in memory), TBpp64 0xAAAARRRRGGGGBBBB
// (16-bit words B, G, R, A); both hold straight, not premultiplied, alpha.
// Every value type has its raw word in `value`; the colour types also expose
// their channels as b, g, r, a over the same storage. Templates call the same
// function name for each type (ChannelMax, SetDefaultFillColor, Distance,
// DistanceM), so each type is distinct even where the storage is alike.
#pragma once

#include <bit>
#include <cstdint>

namespace neet {

static_assert(std::endian::native == std::endian::little, "pixel channel layout assumes a little-endian host");

// One bit of a 1-bit image, 0 or 1 in `value`. Images pack eight per byte; the
// row interface of 1-bit images also carries a whole packed byte in one.
struct TBpp1 {
    uint8_t value;
    TBpp1() = default;
    constexpr explicit TBpp1(uint8_t v) : value(v) {}
    constexpr bool operator==(const TBpp1& o) const { return value == o.value; }
};

// Coverage, density or an 8-bit layer value, 255 full.
struct TBpp8 {
    uint8_t value;
    TBpp8() = default;
    constexpr explicit TBpp8(uint8_t v) : value(v) {}
    constexpr bool operator==(const TBpp8& o) const { return value == o.value; }
};

// A 16-bit single channel (brush density), 65535 full.
struct TBpp16 {
    uint16_t value;
    TBpp16() = default;
    constexpr explicit TBpp16(uint16_t v) : value(v) {}
    constexpr bool operator==(const TBpp16& o) const { return value == o.value; }
};

// 0xAARRGGBB, straight alpha.
union TBpp32 {
    uint32_t value;
    struct {
        uint8_t b, g, r, a;
    };
    TBpp32() = default;
    constexpr explicit TBpp32(uint32_t v) : value(v) {}
    constexpr bool operator==(const TBpp32& o) const { return value == o.value; }
};

// 0xAAAARRRRGGGGBBBB, straight alpha.
union TBpp64 {
    uint64_t value;
    struct {
        uint16_t b, g, r, a;
    };
    TBpp64() = default;
    constexpr explicit TBpp64(uint64_t v) : value(v) {}
    constexpr bool operator==(const TBpp64& o) const { return value == o.value; }
};

static_assert(sizeof(TBpp1) == 1 && sizeof(TBpp8) == 1 && sizeof(TBpp16) == 2);
static_assert(sizeof(TBpp32) == 4 && sizeof(TBpp64) == 8);

// Channel getters that work on the raw word (usable in constant expressions).
constexpr uint32_t A32(TBpp32 p) { return p.value >> 24; }
constexpr uint32_t R32(TBpp32 p) { return (p.value >> 16) & 0xFF; }
constexpr uint32_t G32(TBpp32 p) { return (p.value >> 8) & 0xFF; }
constexpr uint32_t B32(TBpp32 p) { return p.value & 0xFF; }
constexpr uint32_t A64(TBpp64 p) { return static_cast<uint32_t>(p.value >> 48); }
constexpr uint32_t R64(TBpp64 p) { return static_cast<uint32_t>(p.value >> 32) & 0xFFFF; }
constexpr uint32_t G64(TBpp64 p) { return static_cast<uint32_t>(p.value >> 16) & 0xFFFF; }
constexpr uint32_t B64(TBpp64 p) { return static_cast<uint32_t>(p.value) & 0xFFFF; }

// Constructors from raw values.
constexpr TBpp1 Bpp1(uint8_t v) { return TBpp1(v); }
constexpr TBpp8 Bpp8(uint8_t v) { return TBpp8(v); }
constexpr TBpp16 Bpp16(uint16_t v) { return TBpp16(v); }
constexpr TBpp32 Bpp32(uint32_t v) { return TBpp32(v); }
constexpr TBpp64 Bpp64(uint64_t v) { return TBpp64(v); }
// From A, R, G, B; A lands in the top 16 bits.
constexpr TBpp64 Bpp64(uint16_t a, uint16_t r, uint16_t g, uint16_t b) {
    return TBpp64(uint64_t{a} << 48 | uint64_t{r} << 32 | uint64_t{g} << 16 | uint64_t{b});
}
constexpr TBpp32 Bpp32(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
    return TBpp32(uint32_t{a} << 24 | uint32_t{r} << 16 | uint32_t{g} << 8 | uint32_t{b});
}

// Widens each 8-bit channel: 255 becomes 65535, any other c becomes c * 256
// (not c * 257), which stored 64-bit images depend on.
constexpr uint16_t Widen8To16(uint32_t c) { return static_cast<uint16_t>(c == 255 ? 65535 : c << 8); }
constexpr TBpp64 Bpp64(TBpp32 p) {
    return Bpp64(Widen8To16(A32(p)), Widen8To16(R32(p)), Widen8To16(G32(p)), Widen8To16(B32(p)));
}
// Narrows each 16-bit channel to its high byte (truncation).
constexpr TBpp32 Bpp32(TBpp64 p) {
    return Bpp32(static_cast<uint8_t>(A64(p) >> 8), static_cast<uint8_t>(R64(p) >> 8),
                 static_cast<uint8_t>(G64(p) >> 8), static_cast<uint8_t>(B64(p) >> 8));
}

// The full channel value of a type; the argument only picks the overload.
// A 1-bit pixel counts as 255 so that its opacity is on the 8-bit scale.
constexpr int ChannelMax(TBpp1) { return 255; }
constexpr int ChannelMax(TBpp8) { return 255; }
constexpr int ChannelMax(TBpp16) { return 65535; }
constexpr int ChannelMax(TBpp32) { return 255; }
constexpr int ChannelMax(TBpp64) { return 65535; }

// The default paint colour of a type (opaque black for the colour types).
constexpr void SetDefaultFillColor(TBpp1& p) { p = TBpp1(1); }
constexpr void SetDefaultFillColor(TBpp8& p) { p = TBpp8(255); }
constexpr void SetDefaultFillColor(TBpp16& p) { p = TBpp16(65535); }
constexpr void SetDefaultFillColor(TBpp32& p) { p = TBpp32(0xFF000000u); }
constexpr void SetDefaultFillColor(TBpp64& p) { p = TBpp64(0xFFFF000000000000ull); }

// Highlight colours of the engine-drawn panels.
inline constexpr TBpp32 UIColorHighlight{0xFF80C4F7u};
inline constexpr TBpp32 UIColorHighlight2{0xFFC8E3F3u};
inline constexpr TBpp32 UIColorHighlight3{0xFF3399FFu};

// Grey level 0..255 with weights summing to 65535; alpha ignored.
constexpr int ARGB2Y(const TBpp32& p) {
    const uint32_t s = 19595 * R32(p) + 38469 * G32(p) + 7471 * B32(p);
    const uint32_t y = (s + ((s + 1) >> 16) + 1) >> 16;
    return y > 255 ? 255 : static_cast<int>(y);
}
constexpr int ARGB2Y(const TBpp32* p) { return ARGB2Y(*p); }
// Plain mean of R, G and B.
constexpr int ARGB2Y2(const TBpp32& p) { return static_cast<int>((R32(p) + G32(p) + B32(p)) / 3); }
constexpr int ARGB2Y2(const TBpp32* p) { return ARGB2Y2(*p); }
// Lightness: mean of the largest and smallest channel.
int ARGB2L(const TBpp32& p);
constexpr int ARGB2Y(const TBpp64& p) { return static_cast<int>((R64(p) + G64(p) + B64(p)) / 3); }
constexpr int ARGB2Y2(const TBpp64& p) { return ARGB2Y(p); }

// A sum of colours weighed by their alpha (and by a weight per colour), and
// its un-premultiply. Every mean of pixels that may be transparent goes
// through it, so that the colour of a transparent pixel never tints the mean.
// For TBpp32 and TBpp64; sums of a few 8-bit pixels may pass Sum = uint32_t,
// whose divisions cost less in the hot loops.
template <class P, class Sum = uint64_t>
struct CAlphaSum {
    Sum a = 0, r = 0, g = 0, b = 0;

    void Add(P p, Sum weight = 1) {
        const Sum k = weight * p.a;
        a += k;
        r += k * p.r;
        g += k * p.g;
        b += k * p.b;
    }
    // The colour channels sum / a (truncated) under alpha a / alphaDivisor;
    // 0 when no alpha was added.
    P Mean(Sum alphaDivisor) const {
        P out(0);
        if (a == 0) return out;
        using C = decltype(out.a);
        out.a = static_cast<C>(a / alphaDivisor);
        out.r = static_cast<C>(r / a);
        out.g = static_cast<C>(g / a);
        out.b = static_cast<C>(b / a);
        return out;
    }
};

// Swaps the red and blue bytes in place.
void RGB2BGR(TBpp32& p);
inline void RGB2BGR(TBpp32* p) { RGB2BGR(*p); }
void RGB2BGR(uint32_t* p);

// Colour distances for tolerance tests; all results are non-negative.
int Distance(TBpp32 a, TBpp32 b);  // squared RGB distance
int Distance(TBpp8 a, TBpp8 b);
int Distance(TBpp1 a, TBpp1 b);  // 255 when the bits differ
// Mixed pair only so that templates compile; always 0.
constexpr int Distance(TBpp32, TBpp8) { return 0; }
// Sum of the four channel differences / 3, at least 1 for any difference, at most 255.
int DistanceM(TBpp32 a, TBpp32 b);
int DistanceM(TBpp8 a, TBpp8 b);
int DistanceM(TBpp1 a, TBpp1 b);
// Like DistanceM over R, G and B only, without the upper limit.
int DistanceM3(TBpp32 a, TBpp32 b);

}  // namespace neet
