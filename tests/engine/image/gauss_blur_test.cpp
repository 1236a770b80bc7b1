// The Gaussian and box blur against a slow reference on linear arrays written
// from the formulas: kernels and windows cut at the work range and
// renormalised, alpha-weighted colour, the mask merge.
#include "engine/image/gauss_blur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "engine/image/filter_job.h"
#include "engine/image/image_tile.h"
#include "engine/image/point_access.h"
#include "tests/support/image_test_support.h"

namespace {

using namespace neet;

// --- the reference ---

struct Range {
    // Half-open bounds, x0 <= x < x1 and y0 <= y < y1, already clipped to the image by RangeOf.
    int x0, x1, y0, y1;
};

template <class P>
struct Linear {
    // Row-major pixel storage: pixel (x, y) sits at index y * w + x, and the size_t cast keeps
    // that product out of int arithmetic.
    int w = 0, h = 0;
    std::vector<P> px;
    P& At(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
    P At(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};

// Weighted sums of one output pixel: 32 bits sums alpha and alpha × channel.
struct Sums {
    // Running totals for one output pixel; call Add once per tap, then Finish once.
    int64_t weight = 0, a = 0, r = 0, g = 0, b = 0;
    // Each colour channel is weighted by tap weight × alpha, so the colour of a transparent pixel
    // adds nothing, even when its colour bits are set.
    void Add(TBpp32 p, int64_t w) {
        weight += w;
        a += w * p.a;
        r += w * p.a * p.r;
        g += w * p.a * p.g;
        b += w * p.a * p.b;
    }
    void Add(TBpp8 p, int64_t w) {
        weight += w;
        a += w * p.value;
    }
    // Alpha is the weighted mean over the taps that were summed, and colour is the mean weighted
    // by alpha, both truncated by integer division; a zero alpha sum gives the all-zero pixel.
    void Finish(TBpp32* out) const {
        *out = a == 0 ? TBpp32(0)
                      : Bpp32(static_cast<uint8_t>(a / weight), static_cast<uint8_t>(r / a),
                              static_cast<uint8_t>(g / a), static_cast<uint8_t>(b / a));
    }
    // 8-bit pixels are a plain weighted mean with no alpha weighting, truncated.
    void Finish(TBpp8* out) const { *out = TBpp8(a == 0 ? 0 : static_cast<uint8_t>(a / weight)); }
};

// One pass over the range along x (or y): out(p) = the weighted sum of the
// taps t whose position p + t lies in the range, weight(t) per the kernel.
template <class P, class Weight>
Linear<P> RefPass(const Linear<P>& src, Linear<P> dst, Range rg, bool horizontal, int reach, Weight weight) {
    for (int y = rg.y0; y < rg.y1; ++y) {
        for (int x = rg.x0; x < rg.x1; ++x) {
            Sums s;
            const int p = horizontal ? x : y;
            // Taps outside the range are dropped and the sum's weight counts only the taps kept,
            // so a window cut at an edge is renormalised. For example, reach 17 at x = x0 sums
            // only x0 .. x0 + 17.
            const int lo = std::max(horizontal ? rg.x0 : rg.y0, p - reach);
            const int hi = std::min(horizontal ? rg.x1 : rg.y1, p + reach + 1);
            for (int q = lo; q < hi; ++q) s.Add(horizontal ? src.At(q, y) : src.At(x, q), weight(q - p));
            // The output goes to the copy; src is never written, so each tap reads the pass's
            // input rather than pixels already filtered.
            s.Finish(&dst.At(x, y));
        }
    }
    return dst;
}

template <class P>
Linear<P> RefGaussPass(const Linear<P>& src, const Linear<P>& dst, Range rg, double radius, bool horizontal) {
    // The kernel reaches int(3 × radius) taps each side: radius 0.5 gives 1 and radius 2.3 gives
    // 6.
    const int K = static_cast<int>(3.0 * radius);
    std::vector<int64_t> w;
    // Weights are 64 × the Gaussian, truncated. At radius 0.5 that is 64 for the centre and int(64
    // × e^-2) = 8 for the neighbours, so a lone 255 becomes 255 × 64 / 80 = 204 in the centre and
    // 25 beside it.
    for (int i = 0; i <= K; ++i) w.push_back(static_cast<int64_t>(std::exp(-(double(i) * i) / (2 * radius * radius)) * 64.0));
    return RefPass(src, dst, rg, horizontal, K, [&](int t) { return w[std::abs(t)]; });
}

template <class P>
Linear<P> RefBoxPass(const Linear<P>& src, const Linear<P>& dst, Range rg, int r, bool horizontal) {
    // A box pass weights every tap equally, so each output is the mean of a window of 2r + 1
    // pixels, cut at the range.
    return RefPass(src, dst, rg, horizontal, r, [](int) { return int64_t{1}; });
}

// m is the mask value from 0 to 255. It weights the blurred pixel b, and 255 − m weights the
// original o, per channel with truncation.
TBpp32 RefMergePixel(TBpp32 b, TBpp32 o, int m) {
    const auto mix = [m](int bc, int oc) { return static_cast<uint8_t>((bc * m + oc * (255 - m)) / 255); };
    // A transparent original takes the blurred colour unchanged, and only alpha is mixed.
    if (o.a == 0) return Bpp32(mix(b.a, o.a), b.r, b.g, b.b);
    return Bpp32(mix(b.a, o.a), mix(b.r, o.r), mix(b.g, o.g), mix(b.b, o.b));
}
TBpp8 RefMergePixel(TBpp8 b, TBpp8 o, int m) { return TBpp8(static_cast<uint8_t>((o.value * (255 - m) + b.value * m) / 255)); }

struct RefMask {
    // Mask pixels are read at image position + (ofsX, ofsY); anything outside the mask counts as
    // 0, which leaves the pixel unblurred.
    const Linear<TBpp8>* mask = nullptr;
    int ofsX = 0, ofsY = 0;
    int At(int x, int y) const {
        const int mx = x + ofsX, my = y + ofsY;
        return mx >= 0 && my >= 0 && mx < mask->w && my < mask->h ? mask->At(mx, my).value : 0;
    }
};

template <class P>
Linear<P> RefBlur(const Linear<P>& img, Range rg, double radius, const RefMask* mask) {
    // The all-zero base for a pass whose output outside the range must not carry image data.
    const Linear<P> zero{img.w, img.h, std::vector<P>(img.px.size(), P(0))};
    Linear<P> out;
    // Radii below 1 are treated as half-width 1, so 0.5 still takes the Gaussian branch.
    int r = static_cast<int>(radius);
    if (r <= 0) r = 1;
    // Up to int(radius) = 8 (radius below 9), two Gaussian passes run with the unrounded radius;
    // from 9, six box passes of half-width int(radius) run, alternating horizontal and vertical.
    if (r <= 8) {
        // The vertical pass writes over the image itself when there is no mask. With a mask it
        // writes over zeros, since the merge below rebuilds the result from img anyway.
        out = RefGaussPass(RefGaussPass(img, zero, rg, radius, true), mask ? zero : img, rg, radius, false);
    } else {
        const Linear<P> start = mask ? zero : img;
        // The pass and out buffers swap roles as input and base image, so each pass starts from
        // whatever the previous pass left outside the range.
        Linear<P> pass = RefBoxPass(img, zero, rg, r, true);
        out = RefBoxPass(pass, start, rg, r, false);
        pass = RefBoxPass(out, pass, rg, r, true);
        out = RefBoxPass(pass, out, rg, r, false);
        pass = RefBoxPass(out, pass, rg, r, true);
        out = RefBoxPass(pass, out, rg, r, false);
    }
    if (mask == nullptr) return out;
    // The merge starts from the original image; pixels with mask 0 and pixels outside the range
    // keep it.
    Linear<P> merged = img;
    for (int y = rg.y0; y < rg.y1; ++y) {
        for (int x = rg.x0; x < rg.x1; ++x) {
            const int m = mask->At(x, y);
            // A full mask takes the blurred pixel exactly; a partial one blends it with the
            // original through RefMergePixel.
            if (m != 0) merged.At(x, y) = m == 255 ? out.At(x, y) : RefMergePixel(out.At(x, y), img.At(x, y), m);
        }
    }
    return merged;
}

// --- fixtures ---

template <class P>
P RandomPixel(std::mt19937& rng);
template <>
TBpp32 RandomPixel(std::mt19937& rng) {
    const uint32_t v = static_cast<uint32_t>(rng());
    switch (rng() % 4) {
        // Alpha cleared while colour bits stay, which checks that colour is weighted by alpha.
        // Case 1 forces full opacity, and the two remaining cases keep the raw value.
        case 0: return TBpp32(v & 0x00FFFFFFu);  // transparent, yet coloured
        case 1: return TBpp32(v | 0xFF000000u);
        default: return TBpp32(v);
    }
}
template <>
TBpp8 RandomPixel(std::mt19937& rng) {
    // One pixel in three is fully opaque. Otherwise a second draw is truncated to 8 bits.
    return TBpp8(static_cast<uint8_t>(rng() % 3 == 0 ? 255 : rng()));
}

// A sparse painting: blobs of random pixels, a few faint pixels, whole empty
// rows and tiles, and one flat tile of a colour. The tiled image keeps flat
// tiles where nothing was painted.
template <class P>
Linear<P> Painting(int w, int h, uint32_t seed) {
    std::mt19937 rng(seed);
    Linear<P> img{w, h, std::vector<P>(static_cast<size_t>(w) * h, P(0))};
    for (int blob = 0; blob < 6; ++blob) {
        // Six square blobs with half-sizes from 5 to 34, clipped to the image.
        const int cx = static_cast<int>(rng() % w), cy = static_cast<int>(rng() % h), rad = 5 + rng() % 30;
        for (int y = std::max(0, cy - rad); y < std::min(h, cy + rad); ++y) {
            if (y % 7 == 3) continue;  // rows left empty
            for (int x = std::max(0, cx - rad); x < std::min(w, cx + rad); ++x) img.At(x, y) = RandomPixel<P>(rng);
        }
    }
    // Forty pixels of value 1 that a blur will mostly truncate away.
    for (int i = 0; i < 40; ++i) img.At(static_cast<int>(rng() % w), static_cast<int>(rng() % h)) = P(1);
    return img;
}

template <class Img, class P = typename Img::PixelType>
void ToTiles(const Linear<P>& src, Img& dst) {
    // Only non-zero pixels are written, so regions never painted are left as the resize made them.
    ASSERT_TRUE(dst.Resize(src.w, src.h));
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x)
            if (!(src.At(x, y) == P(0))) PointSet(&dst, x, y, src.At(x, y));
}

template <class Img, class P = typename Img::PixelType>
Linear<P> ToLinear(const Img& src) {
    // Pixels are appended row by row, matching Linear::At's indexing.
    Linear<P> out{src.Width(), src.Height(), {}};
    for (int y = 0; y < src.Height(); ++y)
        for (int x = 0; x < src.Width(); ++x) out.px.push_back(src.PixelGet(x, y));
    return out;
}

// Compares over want's size and reports the first differing pixel. uint64_t makes 8-bit values
// print as numbers.
template <class P>
::testing::AssertionResult SameImage(const Linear<P>& got, const Linear<P>& want) {
    for (int y = 0; y < want.h; ++y) {
        for (int x = 0; x < want.w; ++x) {
            if (!(got.At(x, y) == want.At(x, y)))
                return ::testing::AssertionFailure() << "at (" << x << ", " << y << "): " << uint64_t{got.At(x, y).value}
                                                     << " instead of " << uint64_t{want.At(x, y).value};
        }
    }
    return ::testing::AssertionSuccess();
}

// NRECT is x, y, width, height. For example, (-20, 17, 190, 120) on 200 × 150 clips to x 0 .. 170
// and y 17 .. 137.
Range RangeOf(const NRECT& r, int w, int h) {
    const auto clip = [](int v, int hi) { return std::clamp(v, 0, hi); };
    return {clip(r.x, w), clip(r.x + r.w, w), clip(r.y, h), clip(r.y + r.h, h)};
}

class GaussBlurTest : public testing::Test {
protected:
    // Tests switch threading off, so it is switched back on here before the next test runs.
    void TearDown() override { NSetMultiThread(true); }
};

// --- every path against the reference ---

template <class Img>
void ExpectMatchesReference(double radius, bool masked, NRECT rect) {
    using P = typename Img::PixelType;
    // 200 × 150 is large enough for the passes to run on threads.
    const Linear<P> paint = Painting<P>(200, 150, 7 + static_cast<uint32_t>(radius * 10));
    Linear<TBpp8> maskPx{210, 160, std::vector<TBpp8>(210 * 160, TBpp8(0))};
    std::mt19937 rng(3);
    // The mask is full on its left part (x < 100) and random partial elsewhere. With offset (5,
    // −3), image pixel (x, y) reads mask pixel (x + 5, y − 3), so image rows 0 .. 2 read outside
    // the mask and get 0.
    for (int y = 20; y < 140; ++y)
        for (int x = 30; x < 190; ++x) maskPx.At(x, y) = TBpp8(x < 100 ? 255 : static_cast<uint8_t>(rng()));
    Tile8 mask;
    ToTiles(maskPx, mask);
    const RefMask refMask{&maskPx, 5, -3};
    const Linear<P> want =
        RefBlur(paint, RangeOf(rect, paint.w, paint.h), radius, masked ? &refMask : nullptr);

    Linear<P> threaded;
    // The threaded run must match the reference. The serial run must then match the threaded
    // result bit for bit.
    for (bool multi : {true, false}) {
        NSetMultiThread(multi);
        Img img;
        ToTiles(paint, img);
        CFilterInfo info;
        info.rect = rect;
        if (masked) {
            info.mask = &mask;
            info.ofsX = 5;
            info.ofsY = -3;
        }
        ASSERT_TRUE(GaussBlurBox(&info, img, radius));
        const Linear<P> got = ToLinear(img);
        if (multi) {
            EXPECT_TRUE(SameImage(got, want)) << "radius " << radius << " masked " << masked;
            threaded = got;
        } else {
            EXPECT_TRUE(SameImage(got, threaded)) << "serial, radius " << radius << " masked " << masked;
        }
    }
}

TEST_F(GaussBlurTest, EveryPathMatchesTheFormulas) {
    const NRECT whole(0, 0, 200, 150), part(-20, 17, 190, 120);
    // The radii cover a half-pixel Gaussian, a fractional one, the last Gaussian (8.9), the first
    // box case (9.0) and a wide box.
    for (double radius : {0.5, 2.3, 8.9, 9.0, 23.6}) {
        for (bool masked : {false, true}) {
            for (const NRECT& rect : {whole, part}) {
                ExpectMatchesReference<Tile32>(radius, masked, rect);
                ExpectMatchesReference<Tile8>(radius, masked, rect);
            }
        }
    }
}

TEST_F(GaussBlurTest, PassesMatchTheFormulasOnTheirOwn) {
    // The single passes and the line forms, from a painting into a
    // destination that already holds other pixels (outside the range they stay).
    const Linear<TBpp32> src = Painting<TBpp32>(300, 240, 11), old = Painting<TBpp32>(300, 240, 12);
    // This rect runs past the image's right edge (13 + 260 > 300), so the range is also clipped
    // there.
    const NRECT rect(13, 7, 260, 230);
    const Range rg = RangeOf(rect, 300, 240);
    CFilterInfo info;
    info.rect = rect;
    struct Row {
        const char* name;
        std::function<void(const Tile32&, Tile32&)> run;
        Linear<TBpp32> want;
    } rows[] = {
        {"GaussBlurX", [&](const Tile32& s, Tile32& d) { GaussBlurX(&info, s, d, 4.2); },
         RefGaussPass(src, old, rg, 4.2, true)},
        {"GaussBlurY", [&](const Tile32& s, Tile32& d) { GaussBlurY(&info, s, d, 4.2); },
         RefGaussPass(src, old, rg, 4.2, false)},
        {"BoxFilterX", [&](const Tile32& s, Tile32& d) { BoxFilterX(&info, s, d, 17, 0); },
         RefBoxPass(src, old, rg, 17, true)},
        {"BoxFilterY", [&](const Tile32& s, Tile32& d) { BoxFilterY(&info, s, d, 17, 1); },
         RefBoxPass(src, old, rg, 17, false)},
        {"BoxFilterXLine",
         [&](const Tile32& s, Tile32& d) {
             // Line forms take a scratch buffer as long as the line and process one row (or
             // column) per call over the range.
             std::vector<TBpp32> line(300);
             for (int y = rg.y0; y < rg.y1; ++y) BoxFilterXLine(y, rg.x0, rg.x1, 17, 300, line.data(), s, d);
         },
         RefBoxPass(src, old, rg, 17, true)},
        {"BoxFilterYLine",
         [&](const Tile32& s, Tile32& d) {
             std::vector<TBpp32> line(240);
             for (int x = rg.x0; x < rg.x1; ++x) BoxFilterYLine(x, rg.y0, rg.y1, 17, 240, line.data(), s, d);
         },
         RefBoxPass(src, old, rg, 17, false)},
    };
    for (const Row& row : rows) {
        Tile32 s, d;
        ToTiles(src, s);
        // The destination starts as the second painting, so the passes must leave it unchanged
        // outside the range.
        ToTiles(old, d);
        row.run(s, d);
        EXPECT_TRUE(SameImage(ToLinear(d), row.want)) << row.name;
    }
}

// --- the Part's cases ---

// The one row of an 8-bit image after a blur of the row alone.
std::vector<int> BlurRow(std::vector<int> row, double radius, TCallbackFunc callback = nullptr) {
    Tile8 img;
    EXPECT_TRUE(img.Resize(static_cast<int>(row.size()), 3));
    for (size_t x = 0; x < row.size(); ++x) PointSet(&img, static_cast<int>(x), 1, TBpp8(static_cast<uint8_t>(row[x])));
    CFilterInfo info;
    // The work range is row 1 only, so the vertical taps are cut to that row and the result is the
    // horizontal blur of the row.
    info.rect.Set(0, 1, img.Width(), 1);
    info.callback = callback;
    EXPECT_TRUE(GaussBlurBox(&info, img, radius));
    for (size_t x = 0; x < row.size(); ++x) row[x] = img.PixelGet(static_cast<int>(x), 1).value;
    return row;
}

TEST_F(GaussBlurTest, RadiusHalfIsTheExactKernelOfWeights64And8) {
    // 255 × 64 / 80 and 255 × 8 / 80; the kernel stops after one tap.
    EXPECT_EQ(BlurRow({0, 0, 0, 255, 0, 0, 0}, 0.5), (std::vector<int>{0, 0, 25, 204, 25, 0, 0}));
}

TEST_F(GaussBlurTest, RadiusNineSwitchesToThreeBoxPassesEachWay) {
    // Below 9 the exact Gaussian of the unrounded radius runs; from 9 the six
    // box passes of half-width (int)radius.
    Tile8 paint;
    ToTiles(Painting<TBpp8>(150, 140, 5), paint);
    CFilterInfo info;
    info.rect.Set(0, 0, 150, 140);
    // Each blur starts from a fresh copy of the same painting.
    const auto blurred = [&](auto blur) {
        Tile8 img;
        img.Copy(paint);
        blur(img);
        return ToLinear(img);
    };
    for (double radius : {0.5, 8.9}) {
        EXPECT_TRUE(SameImage(blurred([&](Tile8& img) { GaussBlurBox(&info, img, radius); }),
                              blurred([&](Tile8& img) { GaussBlur(&info, img, radius); })))
            << radius;
    }
    const auto boxes = blurred([&](Tile8& img) {
        Tile8 pass;
        ASSERT_TRUE(pass.Resize(150, 140));
        // Three rounds of horizontal then vertical box passes, phases 0 through 5, between img and
        // a scratch image.
        for (int phase = 0; phase < 6; phase += 2) {
            BoxFilterX(&info, img, pass, 9, phase);
            BoxFilterY(&info, pass, img, 9, phase + 1);
        }
    });
    // 9.7 truncates to half-width 9, so it must equal the hand-run box passes.
    EXPECT_TRUE(SameImage(blurred([&](Tile8& img) { GaussBlurBox(&info, img, 9.7); }), boxes));
    // The exact Gaussian at 9.0 is a different kernel, so it must differ from the boxes.
    EXPECT_FALSE(SameImage(blurred([&](Tile8& img) { GaussBlur(&info, img, 9.0); }), boxes));
}

TEST_F(GaussBlurTest, ARadiusThatIsNoSizeChangesNothing) {
    const std::vector<int> row{0, 9, 200, 255, 1, 0};
    // Zero, negative, NaN and infinite radii must all leave the row as it was.
    for (double radius : {0.0, -3.0, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_EQ(BlurRow(row, radius), row) << radius;
}

TEST_F(GaussBlurTest, AHalfWidthPastTheRangeActsAsTheRange) {
    const std::vector<int> row{0, 9, 200, 255, 1, 0, 77};
    // A window wider than the row covers the whole range at every pixel, so every output is the
    // truncated mean (9 + 200 + 255 + 1 + 77) / 7 = 77, and further passes of a constant row keep
    // it.
    const std::vector<int> mean(row.size(), (9 + 200 + 255 + 1 + 77) / 7);
    EXPECT_EQ(BlurRow(row, 50.0), mean);
    // A radius far beyond the row, including one past int's range, must still give that mean.
    EXPECT_EQ(BlurRow(row, 1e12), mean);
}

TEST_F(GaussBlurTest, FaintPixelsWhoseBlurTruncatesToZeroAreCleared) {
    // Each horizontal result of a lone 1 is 0, so the row reaching the
    // vertical pass is all 0 and the in-place pass must still write it.
    std::vector<int> row(40, 0);
    row[20] = 1;
    for (double radius : {3.0, 12.0}) EXPECT_EQ(BlurRow(row, radius), std::vector<int>(40, 0)) << radius;
}

TEST_F(GaussBlurTest, ABoxPassOverAnEmptyRowLeavesNoEarlierPassBehind) {
    // The faint row 20 survives the first horizontal pass but not the first
    // vertical one; the third pass must still write its emptied row, or the
    // fourth reads what the first left there.
    Linear<TBpp8> paint{60, 80, std::vector<TBpp8>(60 * 80, TBpp8(0))};
    // A faint row at 20 and an opaque band from row 31 to row 40, each full width, with half-width
    // 10 from radius 10.
    for (int x = 0; x < 60; ++x) {
        paint.At(x, 20) = TBpp8(20);
        for (int y = 31; y <= 40; ++y) paint.At(x, y) = TBpp8(255);
    }
    Tile8 img;
    ToTiles(paint, img);
    CFilterInfo info;
    info.rect.Set(0, 0, 60, 80);
    ASSERT_TRUE(GaussBlurBox(&info, img, 10.0));
    EXPECT_TRUE(SameImage(ToLinear(img), RefBlur(paint, {0, 60, 0, 80}, 10.0, nullptr)));
}

TEST_F(GaussBlurTest, TransparentColouredPixelsBecomeZero) {
    Tile32 img;
    ASSERT_TRUE(img.Resize(200, 140));
    // The flat tile's alpha is 0, so every alpha sum is 0 and each result is the zero pixel.
    img.SetTileColor(0, 0, TBpp32(0x00FF8040u));  // colour without alpha
    CFilterInfo info;
    info.rect.Set(0, 0, 200, 140);
    for (double radius : {2.0, 15.0}) {
        ASSERT_TRUE(GaussBlurBox(&info, img, radius));
        EXPECT_EQ(img.PixelGet(60, 60).value, 0u) << radius;
    }
}

TEST_F(GaussBlurTest, AUniformOpaqueAreaStaysFlat) {
    Tile32 img;
    ASSERT_TRUE(img.Resize(300, 260));
    // Every tile is flat, so no tile needs pixel storage.
    for (int row = 0; row < img.Rows(); ++row)
        for (int col = 0; col < img.Cols(); ++col) img.SetTileColor(col, row, TBpp32(0xFF336699u));
    CFilterInfo info;
    info.rect.Set(0, 0, 300, 260);
    for (double radius : {4.0, 30.0}) {
        ASSERT_TRUE(GaussBlurBox(&info, img, radius));
        // Renormalisation at the image corner must keep the colour exact, and the blur must keep
        // flat tiles flat.
        EXPECT_EQ(img.PixelGet(299, 259).value, 0xFF336699u);
        EXPECT_EQ(img.AllocatedTileCount(), 0) << radius;
    }
}

TEST_F(GaussBlurTest, ARedSquareKeepsItsColourWhileItsAlphaSpreads) {
    for (double radius : {3.0, 12.0}) {
        Tile32 img;
        ASSERT_TRUE(img.Resize(140, 140));
        for (int y = 60; y < 80; ++y)
            for (int x = 60; x < 80; ++x) PointSet(&img, x, y, TBpp32(0xFFFF0000u));
        CFilterInfo info;
        info.rect.Set(0, 0, 140, 140);
        ASSERT_TRUE(GaussBlurBox(&info, img, radius));
        int faded = 0;
        for (int y = 0; y < 140; ++y) {
            for (int x = 0; x < 140; ++x) {
                const TBpp32 p = img.PixelGet(x, y);
                if (p.value == 0) continue;
                // Colour is weighted by alpha, so a spread pixel keeps pure red even where it has
                // faded.
                EXPECT_EQ(p.value & 0x00FFFFFFu, 0x00FF0000u) << x << ", " << y;
                faded += p.a < 255;
            }
        }
        // The square's 80 edge pixels each spread over roughly radius pixels of partial alpha.
        EXPECT_GT(faded, 20 * 4 * static_cast<int>(radius)) << radius;
    }
}

TEST_F(GaussBlurTest, APartialMaskBlendsEachChannelWithTheTarget) {
    struct Row {
        uint32_t blurred, target, want;
    } rows[] = {
        // (b × 128 + o × 127) / 255 per channel
        {0xFF204060u, 0xFFA0C0E0u, 0xFF5F7F9Fu},
        // a transparent target takes the blurred colour; alpha b × 128 / 255
        {0xC8204060u, 0x00A0C0E0u, 0x64204060u},
    };
    for (const Row& r : rows) {
        Tile32 blurred, target;
        Tile8 mask;
        ASSERT_TRUE(blurred.Resize(3, 1));
        ASSERT_TRUE(target.Resize(3, 1));
        ASSERT_TRUE(mask.Resize(3, 1));
        for (int x = 0; x < 3; ++x) {
            PointSet(&blurred, x, 0, TBpp32(r.blurred));
            PointSet(&target, x, 0, TBpp32(r.target));
        }
        // The mask is 0, 128 and 255 across the three pixels, giving untouched, blended and fully
        // blurred results. For example, 0x20 × 128 + 0xA0 × 127 = 24416, and 24416 / 255 = 95 =
        // 0x5F.
        mask.TileAlloc(0, 0)->PixelSet(1, 0, TBpp8(128));
        mask.TileAlloc(0, 0)->PixelSet(2, 0, TBpp8(255));
        CFilterInfo info;
        info.rect.Set(0, 0, 3, 1);
        info.mask = &mask;
        MergeBlur(&info, blurred, target);
        EXPECT_EQ(target.PixelGet(0, 0).value, r.target);
        EXPECT_EQ(target.PixelGet(1, 0).value, r.want);
        EXPECT_EQ(target.PixelGet(2, 0).value, r.blurred);
    }
}

// A progress callback that always answers false.
bool Refuse(CCallbackInfo) { return false; }

TEST_F(GaussBlurTest, ACallbackAnsweringFalseDoesNotStopTheBlur) {
    std::vector<int> row(60, 0);
    row[30] = 255;
    // The blurred row must be the same as without a callback.
    for (double radius : {2.0, 14.0}) EXPECT_EQ(BlurRow(row, radius, &Refuse), BlurRow(row, radius)) << radius;
}

}  // namespace
