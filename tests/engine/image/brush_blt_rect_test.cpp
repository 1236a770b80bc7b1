// The rectangle blits the brush runs, one row per (image pair, blend code)
// that its renderers, write-back and script primitives name, against what the
// code means: a model in real numbers of each blend (over, over keeping the
// destination alpha, erase, paint through coverage, darkness into 8 and 1
// bits). The exact integer rounding of every kernel is the reference-model
// test's business; here a tolerance of a few 8-bit steps remains, which no
// pair's default kernel meets when it stands in for a code the pair lacks.
// The blits cross tile seams, are clipped by both images and skip the empty
// source rows of tiled sources where the code allows.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/image/blt.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/point_access.h"
#include "engine/image/rect_blt.h"

namespace neet {
namespace {

using T = TBltType;
using Ch = std::array<double, 4>;  // b, g, r, a, each 0..1; single channels in [0]

template <class P>
constexpr int kChannels = sizeof(P) >= 4 ? 4 : 1;
template <class P>
constexpr double kMax = sizeof(P) == 2 || sizeof(P) == 8 ? 65535.0
                        : std::is_same_v<P, TBpp1>       ? 1.0
                                                         : 255.0;
template <class P>
constexpr int kBits = sizeof(P) == 8 || sizeof(P) == 2 ? 16 : 8;

template <class P>
Ch Decode(uint64_t v) {
    Ch c{};
    for (int k = 0; k < kChannels<P>; ++k) c[k] = double((v >> (kBits<P> * k)) & ((1u << kBits<P>)-1)) / kMax<P>;
    if constexpr (std::is_same_v<P, TBpp1>) c[0] = double(v & 1);
    return c;
}

// The meaning of one code for one pair: destination and source pixels in,
// the destination pixel out. `k` is the blit's opacity (0..1), `col` its
// paint colour.
struct Ctx {
    double k;
    Ch col;
};
using Model = std::function<Ch(const Ch& d, const Ch& s, const Ctx&)>;

constexpr int B = 0, G = 1, R = 2, A = 3;

// A colour of alpha e laid over d onto its alpha.
Ch Over(Ch d, const Ch& c, double e) {
    const double a = e + d[A] * (1 - e);
    if (a <= 0) return d;
    for (int i = 0; i < 3; ++i) d[i] = (c[i] * e + d[i] * d[A] * (1 - e)) / a;
    d[A] = a;
    return d;
}
// The colour mixed in by e, the destination alpha kept.
Ch Mix(Ch d, const Ch& c, double e) {
    for (int i = 0; i < 3; ++i) d[i] += (c[i] - d[i]) * e;
    return d;
}
Ch Alpha(Ch d, double a) {
    d[A] = std::clamp(a, 0.0, 1.0);
    return d;
}
double Grey(const Ch& s) { return 0.299 * s[R] + 0.587 * s[G] + 0.114 * s[B]; }
Ch One(double v) { return {std::clamp(v, 0.0, 1.0), 0, 0, 0}; }

// Coverage sources (8- and 16-bit) paint the record's colour.
const Model kCoverOver = [](const Ch& d, const Ch& s, const Ctx& x) { return Over(d, x.col, x.col[A] * s[0] * x.k); };
const Model kCoverMix = [](const Ch& d, const Ch& s, const Ctx& x) { return Mix(d, x.col, x.col[A] * s[0] * x.k); };
const Model kCoverErase = [](const Ch& d, const Ch& s, const Ctx& x) { return Alpha(d, d[A] - s[0] * x.k); };
const Model kCoverEraseOutside = [](const Ch& d, const Ch& s, const Ctx& x) {
    return Alpha(d, d[A] - (1 - s[0]) * x.k);
};
const Model kCoverCapAlpha = [](const Ch& d, const Ch& s, const Ctx&) { return Alpha(d, std::min(d[A], s[0])); };
// Colour sources paint themselves.
const Model kColourOver = [](const Ch& d, const Ch& s, const Ctx& x) { return Over(d, s, s[A] * x.k); };
const Model kColourMix = [](const Ch& d, const Ch& s, const Ctx& x) { return Mix(d, s, s[A] * x.k); };
const Model kColourErase = [](const Ch& d, const Ch& s, const Ctx& x) { return Alpha(d, d[A] - s[A] * x.k); };
const Model kCopy = [](const Ch&, const Ch& s, const Ctx&) { return s; };
// 8-bit destinations.
const Model kPaintValue = [](const Ch& d, const Ch& s, const Ctx& x) {
    return One(d[0] + (x.col[0] - d[0]) * s[0] * x.k);
};
const Model kBlend8 = [](const Ch& d, const Ch& s, const Ctx& x) { return One(d[0] + (s[0] - d[0]) * x.k); };
const Model kSub8 = [](const Ch& d, const Ch& s, const Ctx& x) { return One(d[0] - s[0] * x.k); };
const Model kSubOutside8 = [](const Ch& d, const Ch& s, const Ctx& x) { return One(d[0] - (1 - s[0]) * x.k); };
const Model kAbove8 = [](const Ch& d, const Ch& s, const Ctx& x) {
    return One(std::max(d[0], d[0] + (s[0] - d[0]) * x.k));
};
// A colour's darkness into 8 bits.
const Model kDarkBlend8 = [](const Ch& d, const Ch& s, const Ctx& x) {
    return One(d[0] + (1 - Grey(s) - d[0]) * s[A] * x.k);
};
const Model kDarkSub8 = [](const Ch& d, const Ch& s, const Ctx& x) { return One(d[0] - (1 - Grey(s)) * s[A] * x.k); };
// 1-bit destinations: coverage at half, colours by dark or light.
const Model kSetAtHalf = [](const Ch& d, const Ch& s, const Ctx&) { return One(s[0] >= 0.5 ? 1 : d[0]); };
const Model kClearAtHalf = [](const Ch& d, const Ch& s, const Ctx&) { return One(s[0] >= 0.5 ? 0 : d[0]); };
const Model kClearBelowHalf = [](const Ch& d, const Ch& s, const Ctx&) { return One(s[0] < 0.5 ? 0 : d[0]); };
bool Dark(const Ch& s) { return std::lround(255 * s[R]) + std::lround(255 * s[G]) + std::lround(255 * s[B]) < 384; }
const Model kDarkBit = [](const Ch& d, const Ch& s, const Ctx&) { return s[A] < 0.5 ? d : One(Dark(s) ? 1 : 0); };
const Model kDarkClears = [](const Ch& d, const Ch& s, const Ctx&) { return One(s[A] >= 0.5 && Dark(s) ? 0 : d[0]); };
const Model kBitOr = [](const Ch& d, const Ch& s, const Ctx&) { return One(s[0] > 0 ? 1 : d[0]); };
const Model kBitSub = [](const Ch& d, const Ch& s, const Ctx&) { return One(s[0] > 0 ? 0 : d[0]); };

// ---- images from random grids ----------------------------------------------------

std::mt19937_64 gRandom(31);

template <class P>
uint64_t RandomValue() {
    const uint64_t r = gRandom();
    if constexpr (std::is_same_v<P, TBpp1>) return r & 1;
    if constexpr (kChannels<P> == 1) {
        const uint64_t edges[] = {0, 1, (1u << kBits<P>)-1, 1u << (kBits<P> - 1)};
        return r % 3 == 0 ? edges[(r >> 8) % 4] : (r >> 16) % (1u << kBits<P>);
    } else {
        // Alphas empty, full or between, so that every way of laying a colour
        // over another shows.
        const uint64_t top = (1u << kBits<P>)-1, alphas[] = {0, top, top / 2, top / 5, top - top / 7};
        const uint64_t colour = (r >> 8) & ((uint64_t{1} << (3 * kBits<P>)) - 1);
        return colour | alphas[r % 5] << (3 * kBits<P>);
    }
}

template <class I>
using Pixel = typename I::PixelType;

template <class I>
std::vector<uint64_t> Fill(I& img, int w, int h, int emptyFrom) {
    std::vector<uint64_t> g(size_t(w) * h, 0);
    EXPECT_TRUE(img.Resize(w, h));
    if constexpr (!TiledImage<I>) img.Fill(Pixel<I>(0));
    for (int y = 0; y < std::min(h, emptyFrom); ++y) {
        for (int x = 0; x < w; ++x) {
            const uint64_t v = RandomValue<Pixel<I>>();
            g[size_t(y) * w + x] = v;
            if constexpr (TiledImage<I>)
                PointSet(&img, x, y, Pixel<I>(v));
            else
                img.PixelSet(x, y, Pixel<I>(v));
        }
    }
    return g;
}

struct Pair {
    const char* name;
    std::function<void(const char*, T, double, uint64_t, const Model&)> run;
};

constexpr int kDstW = 300, kDstH = 200, kSrcW = 180, kSrcH = 140;
// Source rows from here on stay empty; on tiled sources that is a whole
// tile row left flat, which the skipping codes pass over.
constexpr int kEmptyFrom = 128;

template <class D, class S>
void RunPair(const char* what, T code, double opacity, uint64_t colour, const Model& model) {
    using PD = Pixel<D>;
    using PS = Pixel<S>;
    D dst;
    S src;
    const std::vector<uint64_t> before = Fill(dst, kDstW, kDstH, kDstH);
    const std::vector<uint64_t> sv = Fill(src, kSrcW, kSrcH, kEmptyFrom);
    CBltInfo<PD> info;
    info.type = code;
    info.opacity = static_cast<TOpacity<PD>>(std::lround(opacity * ChannelMax(PD{})));
    info.color = PD(static_cast<decltype(PD::value)>(colour));
    // Clipped on the left by the destination and at the bottom by the source,
    // whose empty rows the blit reaches.
    const int dx = -4, dy = 60, sx = 3, sy = 2, w = 170, h = 150;
    ASSERT_TRUE(BltRect(&info, &dst, dx, dy, &src, sx, sy, w, h)) << what;
    const Ctx ctx{double(info.opacity) / ChannelMax(PD{}), Decode<PD>(colour)};
    const bool skipEmpty = TiledImage<S> && SkipableOp(code);
    const double tol = std::is_same_v<PD, TBpp1> ? 0.0 : 2.5 / 255;
    int changed = 0;
    for (int y = 0; y < kDstH; ++y) {
        for (int x = 0; x < kDstW; ++x) {
            const uint64_t d0 = before[size_t(y) * kDstW + x];
            const uint64_t got = dst.PixelGet(x, y).value;
            changed += got != d0;
            const int fx = x - dx + sx, fy = y - dy + sy;
            const bool in = x - dx >= 0 && x - dx < w && y - dy >= 0 && y - dy < h && fx < kSrcW && fy < kSrcH;
            if (!in || (skipEmpty && fy >= kEmptyFrom)) {
                ASSERT_EQ(got, d0) << what << ": pixel (" << x << ", " << y << ") is outside the blit";
                continue;
            }
            const uint64_t s = sv[size_t(fy) * kSrcW + fx];
            Ch want = model(Decode<PD>(d0), Decode<PS>(s), ctx);
            Ch have = Decode<PD>(got);
            // Colours are compared premultiplied: what shows. The coarse
            // strengths of the kernels would otherwise count many times over
            // in the colour of an almost transparent pixel, and the colour of
            // an erased one would count at all.
            if (kChannels<PD> == 4) {
                for (int k = 0; k < 3; ++k) {
                    want[k] *= want[A];
                    have[k] *= have[A];
                }
            }
            for (int k = 0; k < kChannels<PD>; ++k) {
                ASSERT_NEAR(have[k], want[k], tol) << what << ": pixel (" << x << ", " << y << ") channel " << k
                                                   << " dst " << std::hex << d0 << " src " << s << " gives " << got;
            }
        }
    }
    EXPECT_GT(changed, 1000) << what;
}

#define PAIR(D, S) \
    Pair { #D " <- " #S, RunPair < D, S> }

struct Row {
    Pair pair;
    T code;
    double opacity;
    uint64_t colour;
    Model model;
    const char* use;
};

// Brush colours are opaque; the coverage kernels weigh a paint colour's own
// alpha differently per branch, so only the 16-bit densities get a
// translucent one.
constexpr uint64_t kInk32 = 0xFF3060C0u;
constexpr uint64_t kInk64 = 0xFFFF30006000C000ull, kHalfInk64 = 0x9000A0002000F000ull;

TEST(BltRectBrush, EachPairDoesWhatItsCodeMeans) {
    const Row rows[] = {
        // The pairs new for the brush.
        {PAIR(Tile16, Tile8), T::Copy, 1, 0,
         [](const Ch&, const Ch& s, const Ctx&) { return One(s[0] * 256 * 255 / 65535); },
         "8-bit layer into the 16-bit smudge image"},
        {PAIR(Tile64, Tile16), T::NormalDA, 1, kInk64, kCoverOver, "airbrush and pen onto 64 bits"},
        {PAIR(Tile64, Tile16), T::Normal, 1, kHalfInk64, kCoverMix, "the same with protect-alpha"},
        {PAIR(Tile64, Tile16), T::SubAlpha, 1, 0, kCoverErase, "erasing 64 bits"},
        {PAIR(Tile8, Tile16), T::Color, 0.8, 170, kPaintValue, "airbrush onto 8 bits"},
        {PAIR(Tile8, Tile16), T::Color, 1, 0, kPaintValue, "airbrush erasing 8 bits (value 0)"},
        {PAIR(Tile8, Tile16), T::Copy, 1, 0,
         [](const Ch&, const Ch& s, const Ctx&) { return One(std::floor(s[0] * 65535 / 256) / 255); },
         "smudged 8-bit layer back"},
        {PAIR(Tile64, CImage32), T::NormalDA, 200 / 255.0, 0, kColourOver, "colour particles into the mixing image"},
        {PAIR(Tile64, CImage8), T::NormalDA, 180 / 255.0, kInk64, kCoverOver, "grey tip into the mixing image"},
        {PAIR(Tile1, CImage32), T::Normal, 1, 0, kDarkBit, "colour tip onto 1 bit"},
        {PAIR(Tile1, CImage32), T::Sub, 1, 0, kDarkClears, "colour tip erasing 1 bit"},
        {PAIR(Tile1, CImage8), T::Or, 1, 1, kSetAtHalf, "grey tip onto 1 bit"},
        {PAIR(Tile1, CImage8), T::Sub, 1, 1, kClearAtHalf, "grey tip erasing 1 bit"},
        {PAIR(Tile8, CImage32), T::Normal, 0.7, 0, kDarkBlend8, "colour tip onto 8 bits"},
        {PAIR(Tile8, CImage32), T::Sub, 1, 0, kDarkSub8, "colour tip erasing 8 bits"},
        {PAIR(Tile32, CImage8), T::NormalDA, 0.6, kInk32, kCoverOver, "grey tip onto 32 bits"},
        {PAIR(Tile32, CImage8), T::Normal, 1, kInk32, kCoverMix, "the same with protect-alpha"},
        {PAIR(Tile32, CImage8), T::SubAlpha, 0.9, 0, kCoverErase, "grey tip erasing 32 bits"},
        {PAIR(CImage8, Tile8), T::Sub_I, 1, 0, kSubOutside8, "selection into the grey tip"},
        // Pairs that existed, with the codes the brush gives them.
        {PAIR(CImage32, Tile8), T::SubAlpha_I, 1, 0, kCoverEraseOutside, "selection into the colour tip"},
        {PAIR(CImage32, CImage8), T::NormalDA, 1, kInk32, kCoverOver, "grey particle turned into a colour one"},
        {PAIR(Tile32, CImage32), T::NormalDA, 0.5, 0, kColourOver, "colour tip onto 32 bits"},
        {PAIR(Tile32, CImage32), T::Normal, 1, 0, kColourMix, "the same with protect-alpha"},
        {PAIR(Tile32, CImage32), T::SubAlpha, 1, 0, kColourErase, "colour tip erasing 32 bits"},
        {PAIR(Tile8, CImage8), T::Color, 0.75, 200, kPaintValue, "grey tip onto 8 bits"},
        {PAIR(Tile8, CImage8), T::Sub, 1, 0, kSub8, "grey tip erasing 8 bits"},
        {PAIR(Tile64, Tile8), T::MaxAlpha, 1, 0, kCoverCapAlpha, "mixing image capped by the selection"},
        {PAIR(Tile32, Tile8), T::NormalDA, 1, kInk32, kCoverOver, "pen density onto 32 bits"},
        {PAIR(Tile32, Tile8), T::Normal, 1, kInk32, kCoverMix, "the same with protect-alpha"},
        {PAIR(Tile32, Tile8), T::SubAlpha, 1, 0, kCoverErase, "eraser density"},
        {PAIR(Tile32, Tile8), T::SubAlpha_I, 1, 0, kCoverEraseOutside, "selection into a script's scratch image"},
        {PAIR(Tile32, Tile16), T::NormalDA, 1, kInk32, kCoverOver, "airbrush onto 32 bits"},
        {PAIR(Tile32, Tile16), T::SubAlpha, 1, 0, kCoverErase, "airbrush erasing 32 bits"},
        {PAIR(Tile32, Tile64), T::NormalDA, 1, 0, kColourOver, "watercolour paint onto 32 bits"},
        {PAIR(Tile32, Tile64), T::SubAlpha, 1, 0, kColourErase, "watercolour erasing"},
        {PAIR(Tile32, Tile64), T::Copy, 1, 0, kCopy, "smudged colour back"},
        {PAIR(Tile32, Tile32), T::NormalDA, 0.5, 0, kColourOver, "roller and script scratch onto 32 bits"},
        {PAIR(Tile32, Tile32), T::SubAlpha, 1, 0, kColourErase, "script scratch erasing"},
        {PAIR(Tile64, Tile32), T::Copy, 1, 0, kCopy, "32-bit layer into the mixing image"},
        {PAIR(Tile8, Tile8), T::Color, 1, 90, kPaintValue, "pen density onto 8 bits"},
        {PAIR(Tile8, Tile8), T::Sub, 1, 0, kSub8, "eraser density on 8 bits"},
        {PAIR(Tile8, Tile8), T::Sub_I, 1, 0, kSubOutside8, "selection into an 8-bit scratch image"},
        {PAIR(Tile8, Tile8), T::Above, 1, 0, kAbove8, "script shapes into the density"},
        {PAIR(Tile8, Tile8), T::Copy, 1, 0, kCopy, "restoring from the copy"},
        {PAIR(Tile1, Tile8), T::Or, 1, 1, kSetAtHalf, "edge and roller densities onto 1 bit"},
        {PAIR(Tile1, Tile8), T::Sub, 1, 1, kClearAtHalf, "inner edge cleared on 1 bit"},
        {PAIR(Tile1, Tile8), T::Sub_I, 1, 1, kClearBelowHalf, "selection into a 1-bit scratch image"},
        {PAIR(Tile1, Tile1), T::Or, 1, 1, kBitOr, "script scratch onto 1 bit"},
        {PAIR(Tile1, Tile1), T::Sub, 1, 1, kBitSub, "script scratch erasing 1 bit"},
        {PAIR(Tile64, Tile64), T::Copy, 1, 0, kCopy, "restoring a 64-bit layer"},
    };
    for (const Row& r : rows) {
        const std::string what = std::string(r.pair.name) + " code " + std::to_string(int(r.code)) + " (" + r.use + ")";
        SCOPED_TRACE(what);
        r.pair.run(what.c_str(), r.code, r.opacity, r.colour, r.model);
    }
}

}  // namespace
}  // namespace neet
