// Blend operations and the row kernels that every blit, composite, dab and view
// draw runs through.
//
// A caller fills one CBltInfo<D> (D = destination pixel type) per operation and
// runs one kernel per row: Blt() picks the kernel for the record's `type` and
// the (destination, source) pixel pair and calls it. For a whole rectangle the
// kernel can be fetched once with GetBltFunc() and handed to the second Blt()
// form. Kernels never clip, allocate or look at image sizes; the rectangle
// blits and the image classes clip and fetch rows.
//
// Each pair has a default kernel that runs for every code it does not list, so
// an unsupported code is never an error (Xor on 32 <- 32 copies, Copy on
// 32 <- 8 paints as Normal).
//
// 1-bit rows pack eight pixels per byte, least significant bit first; where a
// 1-bit row takes part, the x of Blt() is a bit position within that row.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/pixel.h"
#include "engine/base/rect.h"

namespace neet {

// The 56 blend codes. Codes 25 to 44 are the destination-alpha forms of codes 4
// to 23: code n + 21 composites onto a destination that may be transparent.
enum class TBltType : int32_t {
    Copy = 0,
    And = 1,
    Or = 2,
    Xor = 3,
    Normal = 4,
    Add = 5,
    Sub = 6,
    Mul = 7,
    Div = 8,
    Overlay = 9,
    Screen = 10,
    Light = 11,
    Dark = 12,
    Diff = 13,
    Exclusion = 14,
    Dodge = 15,
    Burn = 16,
    Softlight = 17,
    Hardlight = 18,
    HslHue = 19,
    HslSaturation = 20,
    HslColor = 21,
    HslLuminosity = 22,
    Inverse = 23,
    Sub_I = 24,
    NormalDA = 25,
    AddDA = 26,
    SubDA = 27,
    MulDA = 28,
    DivDA = 29,
    OverlayDA = 30,
    ScreenDA = 31,
    LightDA = 32,
    DarkDA = 33,
    DiffDA = 34,
    ExclusionDA = 35,
    DodgeDA = 36,
    BurnDA = 37,
    SoftlightDA = 38,
    HardlightDA = 39,
    HslHueDA = 40,
    HslSaturationDA = 41,
    HslColorDA = 42,
    HslLuminosityDA = 43,
    InverseDA = 44,
    Color = 45,       // paint `color` into an 8-bit destination through the coverage
    Color_I = 46,     // paint `color` where the coverage is absent
    SubAlpha = 47,    // erase: subtract the source from the destination alpha
    SubAlpha_I = 48,  // erase where the source is absent
    Above = 49,       // keep the greater of destination and blended value
    Below = 50,       // keep the smaller
    ArgbMove = 51,    // move every channel by up to 127 toward the middle or away
    Key = 52,         // blend every source pixel that differs from `keyColor`
    A_Color = 53,     // paint `color` with the source alpha as the opacity
    Bucket = 54,      // mark 32-bit pixels that differ from `refColor` beyond `tolerance`
    MaxAlpha = 55,    // cap the destination alpha at the source coverage
};
inline constexpr int kBltTypeCount = 56;

// Whether a row whose source is entirely empty may be skipped instead of run.
// False for the four codes that change the destination where the source is
// empty. For Bucket and MaxAlpha the skip differs from what the kernel would
// write; the skip is the intended behaviour.
constexpr bool SkipableOp(TBltType type) {
    return type != TBltType::Copy && type != TBltType::Sub_I && type != TBltType::Color_I &&
           type != TBltType::SubAlpha_I;
}

// The opacity channel of a pixel type: 8 bits, or 16 for TBpp16 and TBpp64.
template <class T>
struct TPixelChannel {
    using type = uint8_t;
};
template <>
struct TPixelChannel<TBpp16> {
    using type = uint16_t;
};
template <>
struct TPixelChannel<TBpp64> {
    using type = uint16_t;
};
template <class T>
using TOpacity = typename TPixelChannel<T>::type;

// The parameter record of a blit; lives on the caller's stack for one operation.
// Kernels read type, opacity, color, keyColor, refColor and tolerance only;
// cacheIndex and dirty belong to the rectangle blits and the tiled store.
template <class T>
struct CBltInfo {
    TBltType type;
    TOpacity<T> opacity;
    T color;             // paint colour of coverage sources and of A_Color
    T keyColor;          // the value that Key leaves out
    TBpp32 refColor;     // reference colour of Bucket, whatever T is
    int32_t tolerance;   // Bucket tolerance; 1 or less asks for an exact match
    int32_t cacheIndex;  // row-cache slot of tiled blits; -1 means slot 0
    NRECT dirty;         // extended by the rectangle blits for every row they blit

    CBltInfo()
        : type(TBltType::Copy),
          opacity(static_cast<TOpacity<T>>(ChannelMax(T{}))),
          color(),
          keyColor(0),
          refColor(0u),
          tolerance(1),
          cacheIndex(-1) {
        SetDefaultFillColor(color);
    }
};

// Kernel shapes. Whole pixels on both sides: dst and src point at the first
// pixel of the run.
template <class D, class S>
struct TBltKernel {
    using type = void (*)(const CBltInfo<D>* info, D* dst, const S* src, int count);
};
// 1-bit source (also 1-bit to 1-bit): pixel i reads bit srcBit + i of srcRow and
// writes pixel (or bit) dstIndex + i of dstRow.
template <class D>
struct TBltKernel<D, TBpp1> {
    using type = void (*)(const CBltInfo<D>* info, D* dstRow, const TBpp1* srcRow, int srcBit, int dstIndex, int count);
};
// 1-bit destination from whole-pixel sources: pixel i writes bit dstBit + i.
template <class S>
struct TBltKernel<TBpp1, S> {
    using type = void (*)(const CBltInfo<TBpp1>* info, TBpp1* dstRow, const S* src, int dstBit, int count);
};
template <>
struct TBltKernel<TBpp1, TBpp1> {
    using type = void (*)(const CBltInfo<TBpp1>* info, TBpp1* dstRow, const TBpp1* srcRow, int srcBit, int dstBit,
                          int count);
};
template <class D, class S>
using TBltFunc = typename TBltKernel<D, S>::type;

// The blend modes, codes 5 to 23 and their destination-alpha twins 26 to 44,
// described once. Every source depth that blends them (1, 8 and 32 bits)
// declares, defines and dispatches its kernels by expanding this table, so a
// mode's row (and any fast path a mode gains) is written in one place.
//   mode, modeDA  the kernel names of both codes (and their TBltType names)
//   path          how a row runs the mode (TBlendPath in blt_kernel_util.h):
//                 Vector  a branch-free word blend on every pixel: a pixel
//                         without source gives itself back, and the loop
//                         vectorises
//                 Skip    a word blend with a table, run only where there
//                         is a source
//                 Hsl     a per-pixel function in floating point, run only
//                         where there is a source
//                 Invert  as Vector on 32-bit sources; the coverage sources
//                         invert by the colour's darkness in their own kernel
//   word          the blend keeping the destination alpha (blend_pixel_inline.h)
//   da            the blend onto a destination with alpha
#define NEET_BLEND_MODES(X)                                                                             \
    X(Add, AddDA, Vector, blend::Add, blend::AddDA)                                                     \
    X(Sub, SubDA, Vector, blend::Sub, blend::SubDA)                                                     \
    X(Mul, MulDA, Vector, blend::Mode<blend::FMul>, blend::ModeDA<blend::FMul>)                         \
    X(Div, DivDA, Vector, blend::Mode<blend::FDiv>, blend::ModeDA<blend::FDiv>)                         \
    X(Overlay, OverlayDA, Vector, blend::Mode<blend::FOverlay>, blend::ModeDA<blend::FOverlay>)         \
    X(Screen, ScreenDA, Vector, blend::Mode<blend::FScreen>, blend::ModeDA<blend::FScreen>)             \
    X(Light, LightDA, Vector, blend::Mode<blend::FLight>, blend::ModeDA<blend::FLight>)                 \
    X(Dark, DarkDA, Vector, blend::Mode<blend::FDark>, blend::ModeDA<blend::FDark>)                     \
    X(Diff, DiffDA, Vector, blend::Mode<blend::FDiff>, blend::ModeDA<blend::FDiff>)                     \
    X(Exclusion, ExclusionDA, Vector, blend::Mode<blend::FExclusion>, blend::ModeDA<blend::FExclusion>) \
    X(Dodge, DodgeDA, Vector, blend::Mode<blend::FDodge>, blend::ModeDA<blend::FDodge>)                 \
    X(Burn, BurnDA, Vector, blend::Mode<blend::FBurn>, blend::ModeDA<blend::FBurn>)                     \
    X(Softlight, SoftlightDA, Skip, blend::Mode<blend::FSoftLight>, blend::ModeDA<blend::FSoftLight>)   \
    X(Hardlight, HardlightDA, Vector, blend::Mode<blend::FHardLight>, blend::ModeDA<blend::FHardLight>) \
    X(HslHue, HslHueDA, Hsl, PixelSetHslHue, PixelSetHslHueDA)                                          \
    X(HslSaturation, HslSaturationDA, Hsl, PixelSetHslSaturation, PixelSetHslSaturationDA)              \
    X(HslColor, HslColorDA, Hsl, PixelSetHslColor, PixelSetHslColorDA)                                  \
    X(HslLuminosity, HslLuminosityDA, Hsl, PixelSetHslLuminosity, PixelSetHslLuminosityDA)              \
    X(Inverse, InverseDA, Invert, blend::Inverse, blend::InvDA)

// The kernels, one class per source depth; overloads by destination depth.
// Every kernel with count <= 0 does nothing.

class CBlt32 {
public:
    using I32 = CBltInfo<TBpp32>;
    using I64 = CBltInfo<TBpp64>;
    using I8 = CBltInfo<TBpp8>;
    using I1 = CBltInfo<TBpp1>;

    // onto 32-bit
    static void Copy(const I32* info, TBpp32* dst, const TBpp32* src, int count);
    static void And(const I32* info, TBpp32* dst, const TBpp32* src, int count);
    static void Or(const I32* info, TBpp32* dst, const TBpp32* src, int count);
    static void Normal(const I32* info, TBpp32* dst, const TBpp32* src, int count);
    static void NormalDA(const I32* info, TBpp32* dst, const TBpp32* src, int count);
#define NEET_DECL(mode, modeDA, ...)                                              \
    static void mode(const I32* info, TBpp32* dst, const TBpp32* src, int count); \
    static void modeDA(const I32* info, TBpp32* dst, const TBpp32* src, int count);
    NEET_BLEND_MODES(NEET_DECL)
#undef NEET_DECL
    static void Subalpha(const I32* info, TBpp32* dst, const TBpp32* src, int count);
    static void Subalpha_I(const I32* info, TBpp32* dst, const TBpp32* src, int count);
    static void Key(const I32* info, TBpp32* dst, const TBpp32* src, int count);
    static void A_Color(const I32* info, TBpp32* dst, const TBpp32* src, int count);
    // onto 64-bit
    static void Copy(const I64* info, TBpp64* dst, const TBpp32* src, int count);
    static void NormalDA(const I64* info, TBpp64* dst, const TBpp32* src, int count);
    // onto 8-bit: the darkness of the pixel (255 - grey level)
    static void Copy(const I8* info, TBpp8* dst, const TBpp32* src, int count);
    static void Normal(const I8* info, TBpp8* dst, const TBpp32* src, int count);
    static void Sub(const I8* info, TBpp8* dst, const TBpp32* src, int count);
    static void Bucket(const I8* info, TBpp8* dst, const TBpp32* src, int count);
    // onto 1-bit: dark pixels set the bit
    static void Normal(const I1* info, TBpp1* dstRow, const TBpp32* src, int dstBit, int count);
    static void Sub(const I1* info, TBpp1* dstRow, const TBpp32* src, int dstBit, int count);

    static TBltFunc<TBpp64, TBpp32> GetFunc64(const I64* info);
    static TBltFunc<TBpp32, TBpp32> GetFunc32(const I32* info);
    static TBltFunc<TBpp8, TBpp32> GetFunc8(const I8* info);
    static TBltFunc<TBpp1, TBpp32> GetFunc1(const I1* info);
};

class CBlt64 {
public:
    using I64 = CBltInfo<TBpp64>;
    using I32 = CBltInfo<TBpp32>;

    static void Copy(const I64* info, TBpp64* dst, const TBpp64* src, int count);
    static void Or(const I64* info, TBpp64* dst, const TBpp64* src, int count);
    static void Normal(const I64* info, TBpp64* dst, const TBpp64* src, int count);
    static void NormalDA(const I64* info, TBpp64* dst, const TBpp64* src, int count);
    // onto 32-bit: the high byte of each 16-bit channel
    static void Copy(const I32* info, TBpp32* dst, const TBpp64* src, int count);
    static void Normal(const I32* info, TBpp32* dst, const TBpp64* src, int count);
    static void NormalDA(const I32* info, TBpp32* dst, const TBpp64* src, int count);
    static void Subalpha(const I32* info, TBpp32* dst, const TBpp64* src, int count);

    static TBltFunc<TBpp64, TBpp64> GetFunc64(const I64* info);
    static TBltFunc<TBpp32, TBpp64> GetFunc32(const I32* info);
};

// 1-bit source: a set bit paints `color` (or black), a clear bit leaves the
// pixel unless the kernel says otherwise.
class CBlt1 {
public:
    using I32 = CBltInfo<TBpp32>;
    using I8 = CBltInfo<TBpp8>;
    using I1 = CBltInfo<TBpp1>;

#define NEET_DECL(name) \
    static void name(const I32* info, TBpp32* dstRow, const TBpp1* srcRow, int srcBit, int dstIndex, int count);
#define NEET_DECL_MODE(mode, modeDA, ...) NEET_DECL(mode) NEET_DECL(modeDA)
    NEET_DECL(Copy)
    NEET_DECL(Or) NEET_DECL(Xor) NEET_DECL(Normal) NEET_DECL(NormalDA) NEET_BLEND_MODES(NEET_DECL_MODE)
        NEET_DECL(Subalpha) NEET_DECL(Subalpha_I)
#undef NEET_DECL_MODE
#undef NEET_DECL
            static void Copy(const I8* info, TBpp8* dstRow, const TBpp1* srcRow, int srcBit, int dstIndex, int count);
    static void Or(const I8* info, TBpp8* dstRow, const TBpp1* srcRow, int srcBit, int dstIndex, int count);
#define NEET_DECL(name) \
    static void name(const I1* info, TBpp1* dstRow, const TBpp1* srcRow, int srcBit, int dstBit, int count);
    NEET_DECL(Copy)
    NEET_DECL(And) NEET_DECL(Or) NEET_DECL(Xor) NEET_DECL(Sub) NEET_DECL(Above) NEET_DECL(Below)
#undef NEET_DECL

        static TBltFunc<TBpp32, TBpp1> GetFunc32(const I32* info);
    static TBltFunc<TBpp8, TBpp1> GetFunc8(const I8* info);
    static TBltFunc<TBpp1, TBpp1> GetFunc1(const I1* info);
};

// 8-bit coverage source.
class CBlt8 {
public:
    using I64 = CBltInfo<TBpp64>;
    using I32 = CBltInfo<TBpp32>;
    using I16 = CBltInfo<TBpp16>;
    using I8 = CBltInfo<TBpp8>;
    using I1 = CBltInfo<TBpp1>;

    // onto 64-bit
    static void NormalDA(const I64* info, TBpp64* dst, const TBpp8* src, int count);
    static void Subalpha(const I64* info, TBpp64* dst, const TBpp8* src, int count);
    static void Subalpha_I(const I64* info, TBpp64* dst, const TBpp8* src, int count);
    static void MaxAlpha(const I64* info, TBpp64* dst, const TBpp8* src, int count);
    // onto 32-bit: `color` through the coverage
#define NEET_DECL(name) static void name(const I32* info, TBpp32* dst, const TBpp8* src, int count);
#define NEET_DECL_MODE(mode, modeDA, ...) NEET_DECL(mode) NEET_DECL(modeDA)
    NEET_DECL(Normal)
    NEET_DECL(NormalDA) NEET_BLEND_MODES(NEET_DECL_MODE) NEET_DECL(Color_I) NEET_DECL(Subalpha) NEET_DECL(Subalpha_I)
        NEET_DECL(ArgbMove)
#undef NEET_DECL_MODE
#undef NEET_DECL
        // onto 16-bit: v * 256
        static void Copy(const I16* info, TBpp16* dst, const TBpp8* src, int count);
    // onto 8-bit
#define NEET_DECL(name) static void name(const I8* info, TBpp8* dst, const TBpp8* src, int count);
    NEET_DECL(Copy)
    NEET_DECL(And) NEET_DECL(Or) NEET_DECL(Normal) NEET_DECL(Add) NEET_DECL(Sub) NEET_DECL(Mul) NEET_DECL(Sub_I)
        NEET_DECL(Color) NEET_DECL(Above) NEET_DECL(Below) NEET_DECL(Key)
#undef NEET_DECL
        // onto 1-bit: the coverage thresholded at 128
        static void Or(const I1* info, TBpp1* dstRow, const TBpp8* src, int dstBit, int count);
    static void Sub(const I1* info, TBpp1* dstRow, const TBpp8* src, int dstBit, int count);
    static void Sub_I(const I1* info, TBpp1* dstRow, const TBpp8* src, int dstBit, int count);

    static TBltFunc<TBpp64, TBpp8> GetFunc64(const I64* info);
    static TBltFunc<TBpp32, TBpp8> GetFunc32(const I32* info);
    static TBltFunc<TBpp16, TBpp8> GetFunc16(const I16* info);
    static TBltFunc<TBpp8, TBpp8> GetFunc8(const I8* info);
    static TBltFunc<TBpp1, TBpp8> GetFunc1(const I1* info);
};

// 16-bit brush density source.
class CBlt16 {
public:
    using I64 = CBltInfo<TBpp64>;
    using I32 = CBltInfo<TBpp32>;
    using I16 = CBltInfo<TBpp16>;
    using I8 = CBltInfo<TBpp8>;

    static void Copy(const I64* info, TBpp64* dst, const TBpp16* src, int count);
    static void Normal(const I64* info, TBpp64* dst, const TBpp16* src, int count);
    static void NormalDA(const I64* info, TBpp64* dst, const TBpp16* src, int count);
    static void Subalpha(const I64* info, TBpp64* dst, const TBpp16* src, int count);
    static void Copy(const I32* info, TBpp32* dst, const TBpp16* src, int count);
    static void Normal(const I32* info, TBpp32* dst, const TBpp16* src, int count);
    static void NormalDA(const I32* info, TBpp32* dst, const TBpp16* src, int count);
    static void Subalpha(const I32* info, TBpp32* dst, const TBpp16* src, int count);
    static void Copy(const I16* info, TBpp16* dst, const TBpp16* src, int count);
    static void Copy(const I8* info, TBpp8* dst, const TBpp16* src, int count);
    static void NormalDA(const I8* info, TBpp8* dst, const TBpp16* src, int count);
    static void Sub(const I8* info, TBpp8* dst, const TBpp16* src, int count);

    static TBltFunc<TBpp64, TBpp16> GetFunc64(const I64* info);
    static TBltFunc<TBpp32, TBpp16> GetFunc32(const I32* info);
    static TBltFunc<TBpp16, TBpp16> GetFunc16(const I16* info);
    static TBltFunc<TBpp8, TBpp16> GetFunc8(const I8* info);
};

// The kernel for info->type and the (destination, source) pair; src only picks
// the overload and may be null.
inline TBltFunc<TBpp64, TBpp32> GetBltFunc(const CBltInfo<TBpp64>* i, const TBpp32*) { return CBlt32::GetFunc64(i); }
inline TBltFunc<TBpp32, TBpp32> GetBltFunc(const CBltInfo<TBpp32>* i, const TBpp32*) { return CBlt32::GetFunc32(i); }
inline TBltFunc<TBpp8, TBpp32> GetBltFunc(const CBltInfo<TBpp8>* i, const TBpp32*) { return CBlt32::GetFunc8(i); }
inline TBltFunc<TBpp1, TBpp32> GetBltFunc(const CBltInfo<TBpp1>* i, const TBpp32*) { return CBlt32::GetFunc1(i); }
inline TBltFunc<TBpp64, TBpp64> GetBltFunc(const CBltInfo<TBpp64>* i, const TBpp64*) { return CBlt64::GetFunc64(i); }
inline TBltFunc<TBpp32, TBpp64> GetBltFunc(const CBltInfo<TBpp32>* i, const TBpp64*) { return CBlt64::GetFunc32(i); }
inline TBltFunc<TBpp32, TBpp1> GetBltFunc(const CBltInfo<TBpp32>* i, const TBpp1*) { return CBlt1::GetFunc32(i); }
inline TBltFunc<TBpp8, TBpp1> GetBltFunc(const CBltInfo<TBpp8>* i, const TBpp1*) { return CBlt1::GetFunc8(i); }
inline TBltFunc<TBpp1, TBpp1> GetBltFunc(const CBltInfo<TBpp1>* i, const TBpp1*) { return CBlt1::GetFunc1(i); }
inline TBltFunc<TBpp64, TBpp8> GetBltFunc(const CBltInfo<TBpp64>* i, const TBpp8*) { return CBlt8::GetFunc64(i); }
inline TBltFunc<TBpp32, TBpp8> GetBltFunc(const CBltInfo<TBpp32>* i, const TBpp8*) { return CBlt8::GetFunc32(i); }
inline TBltFunc<TBpp16, TBpp8> GetBltFunc(const CBltInfo<TBpp16>* i, const TBpp8*) { return CBlt8::GetFunc16(i); }
inline TBltFunc<TBpp8, TBpp8> GetBltFunc(const CBltInfo<TBpp8>* i, const TBpp8*) { return CBlt8::GetFunc8(i); }
inline TBltFunc<TBpp1, TBpp8> GetBltFunc(const CBltInfo<TBpp1>* i, const TBpp8*) { return CBlt8::GetFunc1(i); }
inline TBltFunc<TBpp64, TBpp16> GetBltFunc(const CBltInfo<TBpp64>* i, const TBpp16*) { return CBlt16::GetFunc64(i); }
inline TBltFunc<TBpp32, TBpp16> GetBltFunc(const CBltInfo<TBpp32>* i, const TBpp16*) { return CBlt16::GetFunc32(i); }
inline TBltFunc<TBpp16, TBpp16> GetBltFunc(const CBltInfo<TBpp16>* i, const TBpp16*) { return CBlt16::GetFunc16(i); }
inline TBltFunc<TBpp8, TBpp16> GetBltFunc(const CBltInfo<TBpp8>* i, const TBpp16*) { return CBlt16::GetFunc8(i); }

namespace blt_detail {
// Hands the row arguments to a kernel in its own shape.
template <class D, class S>
inline void Run(void (*f)(const CBltInfo<D>*, D*, const S*, int), const CBltInfo<D>* info, const S* src, int srcX,
                D* dst, int dstX, int count) {
    f(info, dst + dstX, src + srcX, count);
}
template <class D>
inline void Run(void (*f)(const CBltInfo<D>*, D*, const TBpp1*, int, int, int), const CBltInfo<D>* info,
                const TBpp1* src, int srcX, D* dst, int dstX, int count) {
    f(info, dst, src, srcX, dstX, count);
}
template <class S>
inline void Run(void (*f)(const CBltInfo<TBpp1>*, TBpp1*, const S*, int, int), const CBltInfo<TBpp1>* info,
                const S* src, int srcX, TBpp1* dst, int dstX, int count) {
    f(info, dst, src + srcX, dstX, count);
}
}  // namespace blt_detail

// Runs a kernel fetched once with GetBltFunc() on count pixels, reading from
// source pixel srcX and writing from destination pixel dstX (bit positions in
// 1-bit rows). Null rows or count <= 0 do nothing.
template <class D, class S>
inline void Blt(const CBltInfo<D>* info, TBltFunc<D, S> kernel, const S* src, int srcX, D* dst, int dstX, int count) {
    if (src == nullptr || dst == nullptr || kernel == nullptr || count <= 0) return;
    blt_detail::Run(kernel, info, src, srcX, dst, dstX, count);
}

// The same, choosing the kernel from info->type. Exists for the eighteen pairs
// that GetBltFunc() names.
template <class D, class S>
inline void Blt(const CBltInfo<D>* info, const S* src, int srcX, D* dst, int dstX, int count) {
    if (src == nullptr || dst == nullptr || count <= 0) return;
    blt_detail::Run(GetBltFunc(info, src), info, src, srcX, dst, dstX, count);
}

// An 8-bit coverage row weighed by an 8-bit mask row indexed like the source
// (mask[srcX + i]). Codes handled: 64-bit Normal, NormalDA and SubAlpha;
// 32-bit Normal, NormalDA and SubAlpha; 8-bit Normal, Color and Sub; 1-bit Or
// and Sub. Other codes, null rows and count <= 0 do nothing.
void BltMask(const CBltInfo<TBpp64>* info, const TBpp8* src, int srcX, TBpp64* dst, int dstX, int count,
             const TBpp8* mask);
void BltMask(const CBltInfo<TBpp32>* info, const TBpp8* src, int srcX, TBpp32* dst, int dstX, int count,
             const TBpp8* mask);
void BltMask(const CBltInfo<TBpp8>* info, const TBpp8* src, int srcX, TBpp8* dst, int dstX, int count,
             const TBpp8* mask);
void BltMask(const CBltInfo<TBpp1>* info, const TBpp8* src, int srcX, TBpp1* dst, int dstX, int count,
             const TBpp8* mask);

// The instruction sets the hot row loops (the "over" kernels, Normal, the
// vectorised blend modes) are built for. The widest the processor has is
// chosen when the first row runs; every set gives the same bytes.
enum class TBltVariant : int32_t { Portable, Avx2, Avx512 };
bool BltVariantSupported(TBltVariant variant);
TBltVariant GetBltVariant();
// Switches the set for every thread (tests and benchmarks compare them);
// false, changing nothing, for a set this processor or build lacks.
bool SetBltVariant(TBltVariant variant);

// The bucket fill keeps its seeds and their leak flags in two parallel lists;
// this appends to both so they stay the same length.
void BucketPushSeedLeak(std::vector<NPOS>& seeds, int x, int y, std::vector<bool>& flags, bool flag);

}  // namespace neet
