// Motion blur, radial blur and the unsharp mask: worked cases, the tile
// reach, and references written pixel by pixel from the rules (one sample at
// a time, no merged taps, no tiles) on random layers and selections.
#include "engine/processing/blur_filters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "engine/image/gauss_blur.h"
#include "engine/image/image_tile.h"
#include "tests/support/filter_reference.h"
#include "tests/support/image_test_support.h"
#include "tests/support/report_clock.h"

namespace {

using namespace neet;
using kvtest::ExpectThreadedAndSerial;
using kvtest::RandomJob;
using kvtest::RandomTiles;

// --- references ---

// Content (pixels, or a flat colour other than 0) within `reach` tiles of
// tile (col, row), a square.
template <class TImage>
bool ContentWithin(const TImage& img, int col, int row, int reach) {
    for (int r = row - reach; r <= row + reach; ++r)
        for (int c = col - reach; c <= col + reach; ++c)
            if (img.Tile(c, r) != nullptr || img.TileColor(c, r).value != 0) return true;
    return false;
}

TBpp32 Blend(TBpp32 r, TBpp32 u, int m) {
    uint32_t out = 0;
    for (int s = 0; s < 32; s += 8) out |= ((r.value >> s & 0xFF) * m + (u.value >> s & 0xFF) * (255 - m)) / 255 << s;
    return TBpp32(out);
}
TBpp8 Blend(TBpp8 r, TBpp8 u, int m) { return TBpp8(static_cast<uint8_t>((r.value * m + u.value * (255 - m)) / 255)); }

// A neighbourhood filter: every tile of the job's range with content within
// `reach` tiles gets pixels, and each of its pixels inside the image becomes
// f(x, y) blended with src's pixel by the mask weight.
template <class TImage, class F>
void ReferenceFilter(const CFilterInfo& info, const TImage& src, TImage& out, int reach, F f) {
    for (const auto& [col, row] : kvtest::VisitedTiles(info, src, true)) {
        if (!ContentWithin(src, col, row, reach)) continue;
        auto* tile = out.TileAlloc(col, row);
        ASSERT_NE(tile, nullptr);
        for (int j = 0; j < kTileEdge && row * kTileEdge + j < src.Height(); ++j) {
            for (int i = 0; i < kTileEdge && col * kTileEdge + i < src.Width(); ++i) {
                const int x = col * kTileEdge + i, y = row * kTileEdge + j;
                const int m = kvtest::MaskWeight(info, x, y);
                const auto u = src.PixelGet(x, y);
                tile->PixelSet(i, j, m == 0 ? u : Blend(f(x, y), u, m));
            }
        }
    }
}

uint64_t MotionWeight(int i, int samples) {
    const double s = samples * 0.33;
    return static_cast<uint64_t>(std::exp(-(double(i) * i) / (2 * s * s)) * 100);
}

// The motion blur of pixel (x, y), sample by sample.
template <class TImage>
typename TImage::PixelType MotionPixel(const TImage& src, int x, int y, double length, double angle) {
    const int samples = static_cast<int>(2 * length);
    const int dx = static_cast<int>(std::cos(angle) * 65536 * 0.5), dy = static_cast<int>(std::sin(angle) * 65536 * 0.5);
    uint64_t total = 0, sum = 0, r = 0, g = 0, b = 0;
    TBpp32 last(0);
    for (int k = -samples; k <= samples; ++k) {
        const int px = x + ((k * dx) >> 16), py = y + ((k * dy) >> 16);
        const bool inside = px >= 0 && py >= 0 && px < src.Width() && py < src.Height();
        if constexpr (std::is_same_v<typename TImage::PixelType, TBpp32>) {
            if (k == samples) last = inside ? src.PixelGet(px, py) : TBpp32(0);
        }
        if (!inside) continue;
        const uint64_t u = MotionWeight(std::abs(k), samples);
        total += u;
        const auto p = src.PixelGet(px, py);
        if constexpr (std::is_same_v<typename TImage::PixelType, TBpp32>) {
            const uint64_t v = u * p.a;
            if (v == 0) continue;
            sum += v;
            r += v * p.r;
            g += v * p.g;
            b += v * p.b;
        } else {
            sum += u * p.value;
        }
    }
    if constexpr (std::is_same_v<typename TImage::PixelType, TBpp32>) {
        if (total == 0) return TBpp32(0);
        if (sum == 0) return TBpp32(last.value & 0xFFFFFFu);
        return Bpp32(uint8_t(sum / total), uint8_t(r / sum), uint8_t(g / sum), uint8_t(b / sum));
    } else {
        return TBpp8(total == 0 ? 0 : uint8_t(sum / total));
    }
}

// The radial blur of pixel (x, y), the blur length capped at the diagonal's.
template <class TImage>
typename TImage::PixelType RadialPixel(const TImage& src, int x, int y, double strength, int cx, int cy) {
    const double w = src.Width(), h = src.Height(), diagonal = std::sqrt(w * w + h * h);
    const double ddx = x - cx, ddy = y - cy, d = std::sqrt(ddx * ddx + ddy * ddy);
    const int n = static_cast<int>(std::min(1.0, d / diagonal) * 2 * strength);
    const int sx = d == 0 ? 0 : static_cast<int>(ddx / d * 65536 * 0.5);
    const int sy = d == 0 ? 0 : static_cast<int>(ddy / d * 65536 * 0.5);
    uint64_t count = 0, a = 0, r = 0, g = 0, b = 0;
    for (int k = -n; k <= n; ++k) {
        const int px = x + ((k * sx) >> 16), py = y + ((k * sy) >> 16);
        if (px < 0 || py < 0 || px >= src.Width() || py >= src.Height()) continue;
        ++count;
        const auto p = src.PixelGet(px, py);
        if constexpr (std::is_same_v<typename TImage::PixelType, TBpp32>) {
            if (p.a == 0) continue;
            a += p.a;
            r += p.a * p.r;
            g += p.a * p.g;
            b += p.a * p.b;
        } else {
            a += p.value;
        }
    }
    if constexpr (std::is_same_v<typename TImage::PixelType, TBpp32>) {
        if (count == 0 || a == 0) return TBpp32(0);
        return Bpp32(uint8_t(a / count), uint8_t(r / a), uint8_t(g / a), uint8_t(b / a));
    } else {
        return TBpp8(count == 0 ? 0 : uint8_t(a / count));
    }
}

uint8_t SharpenRef(int c, int cb, int amount) {
    const int v = c + (c - cb) * amount / 100;
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// --- motion blur ---

TEST(MotionBlurTest, LengthFourTakesEachOffsetTwiceAndTheFarRightOnce) {
    // One 8-bit row, 255 at a single offset d from pixel 20 and 0 elsewhere:
    // pixel 20 then shows the weight of the samples landing on 20 + d.
    // Samples k = −8 .. 8 land on 20 + floor(k / 2).
    const int samples = 8;
    uint64_t total = 0;
    for (int k = -samples; k <= samples; ++k) total += MotionWeight(std::abs(k), samples);
    const struct {
        int d;
        std::vector<int> ks;  // the samples that land on 20 + d
    } rows[] = {{-5, {}}, {-4, {-8, -7}}, {-1, {-2, -1}}, {0, {0, 1}}, {3, {6, 7}}, {4, {8}}, {5, {}}};
    for (const auto& row : rows) {
        Tile8 img;
        ASSERT_TRUE(img.Resize(40, 1));
        img.TileAlloc(0, 0)->PixelSet(20 + row.d, 0, TBpp8(255));
        const CFilterInfo info = kvtest::WholeJob(img);
        ASSERT_TRUE(MotionBlur(&info, img, 4.0, 0.0));
        uint64_t w = 0;
        for (int k : row.ks) w += MotionWeight(std::abs(k), samples);
        EXPECT_EQ(img.PixelGet(20, 0).value, w * 255 / total) << "offset " << row.d;
    }
}

TEST(MotionBlurTest, OppositeDirectionsGiveTheSameResult) {
    // Transparent pixels hold no colour here: where every sample is
    // transparent the result takes the last sample's colour, which the
    // opposite direction finds on the other side.
    std::mt19937 rng(3);
    Tile32 img;
    RandomTiles(img, 300, 260, rng);
    for (int y = 0; y < 260; ++y)
        for (int x = 0; x < 300; ++x)
            if (img.PixelGet(x, y).a == 0) PointSet(&img, x, y, TBpp32(0));
    const CFilterInfo info = kvtest::WholeJob(img);
    for (double angle : {0.0, std::numbers::pi / 4, 1.0, 2.0}) {
        Tile32 a, b;
        ASSERT_TRUE(CopyTiles(a, img));
        ASSERT_TRUE(CopyTiles(b, img));
        ASSERT_TRUE(MotionBlur(&info, a, 9.0, angle));
        ASSERT_TRUE(MotionBlur(&info, b, 9.0, angle + std::numbers::pi));
        EXPECT_TRUE(kvtest::SamePixels(a, b)) << "angle " << angle;
    }
}

TEST(MotionBlurTest, BordersAreRenormalisedNotDarkened) {
    // An opaque uniform layer stays as it is up to its edges, in every direction.
    for (double angle : {0.0, 0.7, std::numbers::pi / 2}) {
        Tile32 c;
        ASSERT_TRUE(c.Resize(200, 150));
        for (int col = 0; col < c.Cols(); ++col)
            for (int row = 0; row < c.Rows(); ++row) c.TileAlloc(col, row)->Fill(TBpp32(0xFF4080C0u));
        Tile8 m;
        ASSERT_TRUE(m.Resize(200, 150));
        for (int col = 0; col < m.Cols(); ++col)
            for (int row = 0; row < m.Rows(); ++row) m.TileAlloc(col, row)->Fill(TBpp8(90));
        const CFilterInfo info = kvtest::WholeJob(m);
        ASSERT_TRUE(MotionBlur(&info, c, 30.0, angle));
        ASSERT_TRUE(MotionBlur(&info, m, 30.0, angle));
        for (const auto& [x, y] : {std::pair{0, 0}, {199, 0}, {0, 149}, {199, 149}, {100, 75}}) {
            EXPECT_EQ(c.PixelGet(x, y).value, 0xFF4080C0u) << x << ", " << y << " angle " << angle;
            EXPECT_EQ(m.PixelGet(x, y).value, 90) << x << ", " << y << " angle " << angle;
        }
    }
}

TEST(MotionBlurTest, ATransparentNeighbourhoodKeepsTheColourOfTheLastSample) {
    // Alpha 0 everywhere, the colour changing along the row: the result is
    // transparent with the colour of the sample at +samples (x + 5 for length
    // 5 along x), black where that sample lies past the right edge.
    Tile32 img;
    ASSERT_TRUE(img.Resize(60, 3));
    for (int x = 0; x < 60; ++x)
        for (int y = 0; y < 3; ++y) img.TileAlloc(0, 0)->PixelSet(x, y, TBpp32(uint32_t(x) * 0x010203u));
    const CFilterInfo info = kvtest::WholeJob(img);
    ASSERT_TRUE(MotionBlur(&info, img, 5.0, 0.0));
    for (const auto& [x, want] : {std::pair{0, 5u * 0x010203u}, {30, 35u * 0x010203u}, {54, 59u * 0x010203u}, {55, 0u}})
        EXPECT_EQ(img.PixelGet(x, 1).value, want) << "x " << x;
}

TEST(MotionBlurTest, IntoASecondImageMaskZeroTakesTheSourcePixel) {
    // dst starts as something else: pixels of the worked tiles under mask 0
    // become the source's, tiles without content in reach keep dst's.
    Tile32 src, dst;
    ASSERT_TRUE(src.Resize(600, 100));
    ASSERT_TRUE(dst.Resize(600, 100));
    src.TileAlloc(0, 0)->Fill(TBpp32(0xFF102030u));
    for (int col = 0; col < dst.Cols(); ++col) dst.SetTileColor(col, 0, TBpp32(0xFFFFFFFFu));
    Tile8 mask;
    ASSERT_TRUE(mask.Resize(600, 100));
    mask.TileAlloc(1, 0)->Fill(TBpp8(255));
    CFilterInfo info = kvtest::WholeJob(dst);
    info.mask = &mask;
    ASSERT_TRUE(MotionBlur(&info, src, dst, 10.0, 0.0));
    EXPECT_EQ(dst.PixelGet(5, 5).value, 0xFF102030u) << "mask 0: the source pixel";
    EXPECT_EQ(dst.PixelGet(130, 5).value, MotionPixel(src, 130, 5, 10.0, 0.0).value);
    EXPECT_EQ(dst.PixelGet(300, 5).value, 0xFFFFFFFFu) << "beyond the reach: dst's own";
    Tile32 small;
    ASSERT_TRUE(small.Resize(10, 10));
    EXPECT_FALSE(MotionBlur(&info, src, small, 10.0, 0.0));
}

// --- radial blur ---

TEST(RadialBlurTest, TheCentrePixelIsItselfOrClearedWhenTransparent) {
    const struct {
        uint32_t pixel, want;
    } rows[] = {{0xFF336699u, 0xFF336699u}, {0x80336699u, 0x80336699u}, {0x00336699u, 0u}};
    for (const auto& row : rows) {
        Tile32 img;
        ASSERT_TRUE(img.Resize(300, 300));
        img.TileAlloc(1, 1)->Fill(TBpp32(0xFFFFFFFFu));
        img.TileAlloc(1, 1)->PixelSet(150 - 128, 140 - 128, TBpp32(row.pixel));
        const CFilterInfo info = kvtest::WholeJob(img);
        ASSERT_TRUE(RadialBlur(&info, img, 200.0, 150, 140, 0));
        EXPECT_EQ(img.PixelGet(150, 140).value, row.want) << std::hex << row.pixel;
    }
}

TEST(RadialBlurTest, StrengthTwentyFiveHalfwayToTheCentreTakesFiftyOneSamples) {
    // 300 × 400 (diagonal 500), centre (0, 0): pixel (150, 200) lies 250 away,
    // so n = 25 and its samples are 150 + floor(k × 19660 / 65536), 200 +
    // floor(k × 26214 / 65536) for k = −25 .. 25. A probe of 255 on the
    // farthest one shows its share of 51; one step further shows nothing.
    const int sx = static_cast<int>(0.6 * 32768), sy = static_cast<int>(0.8 * 32768);
    const auto at = [&](int k) { return std::pair{150 + ((k * sx) >> 16), 200 + ((k * sy) >> 16)}; };
    ASSERT_EQ(at(25), (std::pair{157, 209}));
    ASSERT_EQ(at(26), (std::pair{157, 210}));
    ASSERT_EQ(at(-25), (std::pair{142, 190}));
    for (const auto& probe : {std::pair{157, 209}, {157, 210}, {150, 200}, {142, 190}}) {
        int hits = 0;
        for (int k = -25; k <= 25; ++k) hits += at(k) == probe;
        Tile8 img;
        ASSERT_TRUE(img.Resize(300, 400));
        img.TileAlloc(1, 1)->PixelSet(probe.first - 128, probe.second - 128, TBpp8(255));
        const CFilterInfo info = kvtest::WholeJob(img);
        ASSERT_TRUE(RadialBlur(&info, img, 25.0, 0, 0, 0));
        EXPECT_EQ(img.PixelGet(150, 200).value, hits * 255 / 51) << probe.first << ", " << probe.second;
        EXPECT_EQ(hits == 0, (probe == std::pair{157, 210}));
    }
}

TEST(RadialBlurTest, SamplesOutsideTheImageAreSkipped) {
    // A uniform layer keeps its value at every edge, the centre far away.
    Tile8 img;
    ASSERT_TRUE(img.Resize(300, 400));
    for (int col = 0; col < img.Cols(); ++col)
        for (int row = 0; row < img.Rows(); ++row) img.TileAlloc(col, row)->Fill(TBpp8(77));
    const CFilterInfo info = kvtest::WholeJob(img);
    ASSERT_TRUE(RadialBlur(&info, img, 256.0, -500, 900, 0));
    for (const auto& [x, y] : {std::pair{0, 0}, {299, 0}, {0, 399}, {299, 399}}) EXPECT_EQ(img.PixelGet(x, y).value, 77);
}

TEST(RadialBlurTest, ACentreFarOutsideBlursEightBitsAsFarAsThirtyTwo) {
    // The same grey content in both depths, centre 1,000 pixels off a 300 ×
    // 400 image: both use n = 2 × strength, so every 8-bit value equals the
    // 32-bit grey, also in tiles the blur reaches from further away.
    std::mt19937 rng(5);
    Tile8 grey;
    RandomTiles(grey, 300, 400, rng);
    Tile32 colour;
    ASSERT_TRUE(colour.Resize(300, 400));
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 300; ++x) {
            const uint32_t g = grey.PixelGet(x, y).value;
            colour.TileAlloc(x / 128, y / 128)->PixelSet(x % 128, y % 128, TBpp32(0xFF000000u | g * 0x010101u));
        }
    }
    const CFilterInfo info = kvtest::WholeJob(grey);
    ASSERT_TRUE(RadialBlur(&info, grey, 60.0, 1300, 200, 0));
    ASSERT_TRUE(RadialBlur(&info, colour, 60.0, 1300, 200, 0));
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 300; ++x)
            ASSERT_EQ(grey.PixelGet(x, y).value, colour.PixelGet(x, y).r) << x << ", " << y;
}

// --- both blurs ---

TEST(BlurFiltersTest, TheTileReachGrowsWithTheBlur) {
    // Content in tile (0, 0) of a row of tiles; the radial blur's centre
    // lies far to the left, so pixels blur along their rows by the full
    // strength. The tile at the reach gets a
    // job (and pixels), the one beyond stays flat.
    using Blur = std::function<bool(const CFilterInfo*, Tile32&)>;
    const struct {
        const char* label;
        Blur blur;
        int reach;
    } rows[] = {
        {"motion 63", [](const CFilterInfo* i, Tile32& t) { return MotionBlur(i, t, 63.0, 0.0); }, 1},
        {"motion 64", [](const CFilterInfo* i, Tile32& t) { return MotionBlur(i, t, 64.0, 0.0); }, 2},
        {"motion 128", [](const CFilterInfo* i, Tile32& t) { return MotionBlur(i, t, 128.0, 0.0); }, 3},
        {"radial 127", [](const CFilterInfo* i, Tile32& t) { return RadialBlur(i, t, 127.0, -100000, 64, 0); }, 1},
        {"radial 128", [](const CFilterInfo* i, Tile32& t) { return RadialBlur(i, t, 128.0, -100000, 64, 0); }, 2},
        {"radial 256", [](const CFilterInfo* i, Tile32& t) { return RadialBlur(i, t, 256.0, -100000, 64, 0); }, 3},
    };
    for (const auto& row : rows) {
        Tile32 img;
        ASSERT_TRUE(img.Resize(6 * 128, 128));
        img.TileAlloc(0, 0)->Fill(TBpp32(0xFFFFFFFFu));
        const CFilterInfo info = kvtest::WholeJob(img);
        ASSERT_TRUE(row.blur(&info, img));
        EXPECT_NE(img.Tile(row.reach, 0), nullptr) << row.label;
        EXPECT_EQ(img.Tile(row.reach + 1, 0), nullptr) << row.label;
        EXPECT_NE(img.PixelGet(128 + 10, 64).a, 0) << row.label << ": the blur crosses into tile 1";
    }
}

TEST(BlurFiltersTest, SettingsThatAreNoBlurChangeNothing) {
    // Lengths and strengths that are no size, no angle, and a radial mode
    // other than 0, which alone reports failure.
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN(), kInf = std::numeric_limits<double>::infinity();
    using Blur = std::function<bool(const CFilterInfo*, Tile32&)>;
    const struct {
        const char* label;
        Blur blur;
        bool ok;
    } rows[] = {
        {"length 0.49", [](const CFilterInfo* i, Tile32& t) { return MotionBlur(i, t, 0.49, 0.3); }, true},
        {"length 0", [](const CFilterInfo* i, Tile32& t) { return MotionBlur(i, t, 0.0, 0.3); }, true},
        {"length -3", [](const CFilterInfo* i, Tile32& t) { return MotionBlur(i, t, -3.0, 0.3); }, true},
        {"length NaN", [](const CFilterInfo* i, Tile32& t) { return MotionBlur(i, t, kNaN, 0.3); }, true},
        {"length infinite", [](const CFilterInfo* i, Tile32& t) { return MotionBlur(i, t, kInf, 0.3); }, true},
        {"angle NaN", [](const CFilterInfo* i, Tile32& t) { return MotionBlur(i, t, 5.0, kNaN); }, true},
        {"strength -1", [](const CFilterInfo* i, Tile32& t) { return RadialBlur(i, t, -1.0, 20, 20, 0); }, true},
        {"strength NaN", [](const CFilterInfo* i, Tile32& t) { return RadialBlur(i, t, kNaN, 20, 20, 0); }, true},
        {"mode 1", [](const CFilterInfo* i, Tile32& t) { return RadialBlur(i, t, 50.0, 20, 20, 1); }, false},
    };
    std::mt19937 rng(8);
    Tile32 img, ref;
    RandomTiles(img, 200, 150, rng);
    ASSERT_TRUE(CopyTiles(ref, img));
    const CFilterInfo info = kvtest::WholeJob(img);
    for (const auto& row : rows) {
        EXPECT_EQ(row.blur(&info, img), row.ok) << row.label;
        EXPECT_TRUE(kvtest::SamePixels(img, ref)) << row.label;
    }
}

TEST(BlurFiltersTest, BlursPastTheLongestActAsTheLongest) {
    // The 16.16 product of a sample index and a step must stay inside 32
    // bits (the sanitised build stops on an overflow): lengths and strengths
    // past 32767 blur as 32767 does.
    std::mt19937 rng(9);
    Tile32 img;
    RandomTiles(img, 60, 9, rng);
    const CFilterInfo info = kvtest::WholeJob(img);
    const auto same = [&](auto blur) {
        Tile32 huge, longest;
        EXPECT_TRUE(CopyTiles(huge, img));
        EXPECT_TRUE(CopyTiles(longest, img));
        EXPECT_TRUE(blur(huge, 1e12));
        EXPECT_TRUE(blur(longest, 32767.0));
        return kvtest::SamePixels(huge, longest);
    };
    EXPECT_TRUE(same([&](Tile32& t, double length) { return MotionBlur(&info, t, length, 0.4); }));
    EXPECT_TRUE(same([&](Tile32& t, double strength) { return RadialBlur(&info, t, strength, -5, 40, 0); }));
}

// A motion or radial blur at random settings: the tiles it looks across,
// its reference pixel, and the filter in place and into a second image.
template <class TImage>
struct BlurCase {
    using P = typename TImage::PixelType;
    std::string label;
    int reach;
    std::function<P(const TImage&, int, int)> pixel;
    std::function<bool(const CFilterInfo*, TImage&)> inPlace;
    std::function<bool(const CFilterInfo*, const TImage&, TImage&)> into;
};

template <class TImage>
BlurCase<TImage> RandomMotion(std::mt19937& rng) {
    const double length = 0.5 + (rng() % 400) / 10.0, angle = (rng() % 6283) / 1000.0 - 3.1;
    return {"length " + std::to_string(length) + " angle " + std::to_string(angle),
            static_cast<int>(2 * length) / 128 + 1,
            [=](const TImage& img, int x, int y) { return MotionPixel(img, x, y, length, angle); },
            [=](const CFilterInfo* info, TImage& img) { return MotionBlur(info, img, length, angle); },
            [=](const CFilterInfo* info, const TImage& src, TImage& dst) {
                return MotionBlur(info, src, dst, length, angle);
            }};
}

template <class TImage>
BlurCase<TImage> RandomRadial(std::mt19937& rng) {
    const double strength = 1 + (rng() % 600) / 10.0;
    const int cx = int(rng() % 1200) - 400, cy = int(rng() % 1200) - 400;
    return {"strength " + std::to_string(strength) + " centre " + std::to_string(cx) + ", " + std::to_string(cy),
            static_cast<int>(strength) / 128 + 1,
            [=](const TImage& img, int x, int y) { return RadialPixel(img, x, y, strength, cx, cy); },
            [=](const CFilterInfo* info, TImage& img) { return RadialBlur(info, img, strength, cx, cy, 0); },
            [=](const CFilterInfo* info, const TImage& src, TImage& dst) {
                return RadialBlur(info, src, dst, strength, cx, cy, 0);
            }};
}

// Random layers, jobs and settings: the blur in place (threaded and
// serially) and into a second image against the reference.
template <class TImage>
void MatchesTheReference(uint32_t seed, BlurCase<TImage> (*draw)(std::mt19937&)) {
    std::mt19937 rng(seed);
    for (int round = 0; round < 6; ++round) {
        const int w = 100 + int(rng() % 250), h = 100 + int(rng() % 250);
        TImage img, ref;
        RandomTiles(img, w, h, rng);
        RandomJob job(w, h, round % 3 != 0, rng);
        const BlurCase<TImage> blur = draw(rng);
        SCOPED_TRACE(testing::Message() << "round " << round << " " << blur.label);
        ASSERT_TRUE(CopyTiles(ref, img));
        ReferenceFilter(job.info, img, ref, blur.reach, [&](int x, int y) { return blur.pixel(img, x, y); });
        ExpectThreadedAndSerial(img, ref, [&](TImage& out) { EXPECT_TRUE(blur.inPlace(&job.info, out)); });
        TImage dst;
        ASSERT_TRUE(CopyTiles(dst, img));
        ASSERT_TRUE(blur.into(&job.info, img, dst));
        EXPECT_TRUE(kvtest::SamePixels(dst, ref));
    }
}

TEST(MotionBlurTest, MatchesTheReference32) { MatchesTheReference<Tile32>(11, &RandomMotion<Tile32>); }
TEST(MotionBlurTest, MatchesTheReference8) { MatchesTheReference<Tile8>(12, &RandomMotion<Tile8>); }
TEST(RadialBlurTest, MatchesTheReference32) { MatchesTheReference<Tile32>(21, &RandomRadial<Tile32>); }
TEST(RadialBlurTest, MatchesTheReference8) { MatchesTheReference<Tile8>(22, &RandomRadial<Tile8>); }

// --- unsharp mask ---

TEST(UnsharpMaskTest, ChannelsMoveAwayFromTheBlurAndAlphaStays) {
    const struct {
        uint8_t c, blurred;
        int amount;
        uint8_t want;
    } rows[] = {{200, 180, 100, 220}, {200, 180, 300, 255}, {10, 30, 100, 0}, {100, 99, 150, 101}, {99, 100, 150, 98}};
    for (const auto& row : rows) {
        Tile32 img, blurred;
        ASSERT_TRUE(img.Resize(4, 4));
        ASSERT_TRUE(blurred.Resize(4, 4));
        img.TileAlloc(0, 0)->Fill(Bpp32(77, row.c, row.c, row.c));
        blurred.TileAlloc(0, 0)->Fill(Bpp32(200, row.blurred, row.blurred, row.blurred));
        Tile8 grey, greyBlurred;
        ASSERT_TRUE(grey.Resize(4, 4));
        ASSERT_TRUE(greyBlurred.Resize(4, 4));
        grey.TileAlloc(0, 0)->Fill(TBpp8(row.c));
        greyBlurred.TileAlloc(0, 0)->Fill(TBpp8(row.blurred));
        const CFilterInfo info = kvtest::WholeJob(grey);
        ASSERT_TRUE(FilterUnsharpMaskApply(&info, img, blurred, row.amount));
        ASSERT_TRUE(FilterUnsharpMaskApply(&info, grey, greyBlurred, row.amount));
        EXPECT_EQ(img.PixelGet(1, 1).value, Bpp32(77, row.want, row.want, row.want).value) << int(row.c);
        EXPECT_EQ(grey.PixelGet(1, 1).value, row.want) << int(row.c);
    }
}

TEST(UnsharpMaskTest, APixelEqualToItsBlurIsNotRewritten) {
    // Transparent pixels keep their colour only where the blur equals them.
    Tile32 img, blurred;
    ASSERT_TRUE(img.Resize(2, 1));
    ASSERT_TRUE(blurred.Resize(2, 1));
    img.TileAlloc(0, 0)->PixelSet(0, 0, TBpp32(0x00FF8010u));
    img.TileAlloc(0, 0)->PixelSet(1, 0, TBpp32(0x00FF8010u));
    blurred.TileAlloc(0, 0)->PixelSet(0, 0, TBpp32(0x00FF8010u));
    blurred.TileAlloc(0, 0)->PixelSet(1, 0, TBpp32(0x00000000u));
    const CFilterInfo info = kvtest::WholeJob(img);
    ASSERT_TRUE(FilterUnsharpMaskApply(&info, img, blurred, 100));
    EXPECT_EQ(img.PixelGet(0, 0).value, 0x00FF8010u);
    EXPECT_EQ(img.PixelGet(1, 0).value, 0x00FFFF20u);
}

TEST(UnsharpMaskTest, EightBitFlatTilesStayWhileThirtyTwoBitOnesAreSharpened) {
    // A flat 200 tile beside a tile of 50: the 8-bit form leaves the flat
    // tile flat and sharpens only its allocated neighbour; the 32-bit form
    // sharpens both sides of the edge.
    Tile8 grey;
    ASSERT_TRUE(grey.Resize(256, 128));
    grey.SetTileColor(0, 0, TBpp8(200));
    grey.TileAlloc(1, 0)->Fill(TBpp8(50));
    Tile32 colour;
    ASSERT_TRUE(colour.Resize(256, 128));
    colour.SetTileColor(0, 0, TBpp32(0xFFC8C8C8u));
    colour.TileAlloc(1, 0)->Fill(TBpp32(0xFF323232u));
    const CFilterInfo info = kvtest::WholeJob(colour);
    ASSERT_TRUE(FilterUnsharpMask(&info, grey, 4.0, 100));
    ASSERT_TRUE(FilterUnsharpMask(&info, colour, 4.0, 100));
    EXPECT_EQ(grey.Tile(0, 0), nullptr);
    EXPECT_EQ(grey.TileColor(0, 0).value, 200);
    EXPECT_LT(grey.PixelGet(128, 64).value, 50);
    EXPECT_EQ(grey.PixelGet(250, 64).value, 50);
    EXPECT_GT(colour.PixelGet(127, 64).r, 200);
    EXPECT_LT(colour.PixelGet(128, 64).r, 50);
}

TEST(UnsharpMaskTest, PixelsOutsideTheSelectionStay) {
    std::mt19937 rng(31);
    Tile32 img, ref;
    RandomTiles(img, 300, 200, rng);
    ASSERT_TRUE(CopyTiles(ref, img));
    Tile8 mask;
    ASSERT_TRUE(mask.Resize(300, 200));
    for (int y = 0; y < 200; ++y) mask.DrawXLine(0, 149, y, TBpp8(255), 255);
    CFilterInfo info;
    info.Set(img, 0, 0, mask, nullptr);
    ASSERT_TRUE(FilterUnsharpMask(&info, img, 3.0, 250));
    int changed = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 300; ++x) {
            if (x >= 150) {
                ASSERT_EQ(img.PixelGet(x, y).value, ref.PixelGet(x, y).value) << x << ", " << y;
            }
            changed += img.PixelGet(x, y).value != ref.PixelGet(x, y).value;
        }
    }
    EXPECT_GT(changed, 1000);
}

template <class TImage>
void UnsharpMatchesTheReference(uint32_t seed) {
    using P = typename TImage::PixelType;
    std::mt19937 rng(seed);
    for (int round = 0; round < 4; ++round) {
        const int w = 100 + int(rng() % 250), h = 100 + int(rng() % 250);
        TImage img, ref, blurred;
        RandomTiles(img, w, h, rng);
        RandomJob job(w, h, round % 2 != 0, rng);
        const double radius = 0.5 + (rng() % 200) / 10.0;
        const int amount = 1 + int(rng() % 300);
        // The blurred copy is the Gaussian blur's (tested on its own); the
        // rest follows the rule: the tiles of the range with content, whole
        // (8 bits: only those holding pixels), every pixel moved away from
        // its blur, which reads 0 past the image's edge.
        ASSERT_TRUE(CopyTiles(ref, img));
        ASSERT_TRUE(CopyTiles(blurred, img));
        ASSERT_TRUE(GaussBlurBox(&job.info, blurred, radius));
        const auto sharpen = [&](int x, int y, P& p) {
            const P b = PointGet(&blurred, x, y);
            if constexpr (std::is_same_v<P, TBpp32>) {
                p = Bpp32(p.a, SharpenRef(p.r, b.r, amount), SharpenRef(p.g, b.g, amount),
                          SharpenRef(p.b, b.b, amount));
            } else {
                p = TBpp8(SharpenRef(p.value, b.value, amount));
            }
        };
        if constexpr (std::is_same_v<P, TBpp32>) {
            kvtest::ForVisitedPixels(job.info, ref, false, [&](int x, int y, P& p, int) { sharpen(x, y, p); }, true);
        } else {
            for (const auto& [col, row] : kvtest::VisitedTiles(job.info, img, false)) {
                if (ref.Tile(col, row) == nullptr) continue;
                for (int j = 0; j < kTileEdge; ++j)
                    for (int i = 0; i < kTileEdge; ++i)
                        sharpen(col * kTileEdge + i, row * kTileEdge + j, *ref.Tile(col, row)->PixelAddress(i, j));
            }
        }
        SCOPED_TRACE(testing::Message() << "round " << round << " radius " << radius << " amount " << amount);
        ExpectThreadedAndSerial(img, ref,
                                [&](TImage& out) { EXPECT_TRUE(FilterUnsharpMask(&job.info, out, radius, amount)); });
    }
}

TEST(UnsharpMaskTest, MatchesTheReference32) { UnsharpMatchesTheReference<Tile32>(41); }
TEST(UnsharpMaskTest, MatchesTheReference8) { UnsharpMatchesTheReference<Tile8>(42); }

// --- cancelling ---

TEST(BlurFiltersTest, ACancelledRunFails) {
    // 30 tiles with content: a cancel at the first report stops the run
    // after its first batch, and the filter says so.
    kvtest::EveryReportPasses clock;
    for (bool multi : {true, false}) {
        NSetMultiThread(multi);
        // Tiles of alternating colours: every filter changes the pixels
        // beside a tile edge, unless its tile's job never ran.
        const auto cancelled = [](auto filter) {
            Tile32 img;
            EXPECT_TRUE(img.Resize(30 * 128, 128));
            for (int col = 0; col < 30; ++col) img.SetTileColor(col, 0, TBpp32(col % 2 ? 0xFF102030u : 0xFFF0E0D0u));
            CFilterInfo info = kvtest::WholeJob(img);
            info.callback = [](CCallbackInfo) { return false; };
            const bool ok = filter(info, img);
            return !ok && img.PixelGet(29 * 128 + 1, 64).value == 0xFF102030u;
        };
        EXPECT_TRUE(cancelled([](const CFilterInfo& i, Tile32& t) { return MotionBlur(&i, t, 8.0, 0.0); }));
        EXPECT_TRUE(cancelled([](const CFilterInfo& i, Tile32& t) { return RadialBlur(&i, t, 20.0, 0, 0, 0); }));
        EXPECT_TRUE(cancelled([](const CFilterInfo& i, Tile32& t) { return FilterUnsharpMask(&i, t, 3.0, 100); }));
    }
    NSetMultiThread(true);
}

}  // namespace
