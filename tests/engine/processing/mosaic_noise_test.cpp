// Mosaic, noise and the median entry.
#include "engine/processing/mosaic_noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "engine/image/image_tile.h"
#include "engine/image/point_access.h"
#include "tests/support/filter_reference.h"
#include "tests/support/golden_image.h"
#include "tests/support/random_draws.h"
#include "tests/support/report_clock.h"

namespace {

using namespace neet;
using kvtest::DrewExactly;
using kvtest::SamePixels;
using kvtest::WholeJob;

// A w × h image holding the values row by row.
template <class TImage>
void SetImage(TImage& img, int w, int h, const std::vector<uint32_t>& values) {
    using P = typename TImage::PixelType;
    // The image is sized before any write, so every PointSet below lands inside it.
    ASSERT_TRUE(img.Resize(w, h));
    // Values are laid out row by row, so index i goes to x = i % w, y = i / w; for w = 3, index 5
    // is (2, 1). The vector must hold at least w × h entries, and each one is narrowed to the
    // pixel type's value field.
    for (int i = 0; i < w * h; ++i) PointSet(&img, i % w, i / w, P(static_cast<decltype(P::value)>(values[i])));
}

// Reads pixels back in the same row-major order SetImage writes them, so a vector round-trips
// through both for values that fit the pixel type.
template <class TImage>
std::vector<uint32_t> Values(const TImage& img) {
    std::vector<uint32_t> out;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) out.push_back(PointGet(&img, x, y).value);
    return out;
}

// The values of the mosaic of a copy of src, as the dialogs run it.
template <class TImage>
std::vector<uint32_t> Mosaicked(const TImage& src, const CFilterInfo& info, int cw, int ch, int type) {
    // dst starts as a tile copy of src, so pixels the mosaic does not write keep the source's
    // values, while Mosaic reads src and writes dst.
    TImage dst;
    EXPECT_TRUE(CopyTiles(dst, src));
    EXPECT_TRUE(Mosaic(&info, &src, &dst, cw, ch, type));
    // The values are returned even when a check above fails, so the caller's comparison still
    // shows the difference.
    return Values(dst);
}

// A test pattern: opaque, half-transparent and transparent pixels of many colours.
void Colours(Tile32& img, int w, int h) {
    ASSERT_TRUE(img.Resize(w, h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Alpha is 0 where (x + 2y) % 7 == 0, else 0x80 where (3x + y) % 5 == 0, else 0xFF; at
            // (1, 2), x + 2y is 5 and 3x + y is 5, so that pixel is half-transparent.
            const uint32_t a = (x + 2 * y) % 7 == 0 ? 0 : (x * 3 + y) % 5 == 0 ? 0x80 : 0xFF;
            // Red is (37x + 11y) % 256, green 5x % 256 and blue (255 − 3y) % 256; at (2, 0) this
            // gives 0xFF4A0AFF.
            PointSet(&img, x, y,
                     TBpp32(a << 24 | uint32_t(x * 37 + y * 11) % 256 << 16 | uint32_t(x * 5) % 256 << 8 |
                            uint32_t(255 - y * 3) % 256));
        }
    }
}

// Fills an 8-bit image with (13x + 7y) % 256, a ramp that wraps, so neighbouring pixels differ.
void Densities(Tile8& img, int w, int h) {
    ASSERT_TRUE(img.Resize(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) PointSet(&img, x, y, TBpp8(static_cast<uint8_t>((x * 13 + y * 7) % 256)));
}

// Fills a 1-bit image with blocks 3 wide and 2 tall that alternate like a checkerboard: (x / 3 + y
// / 2) & 1.
void Bits(Tile1& img, int w, int h) {
    ASSERT_TRUE(img.Resize(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) PointSet(&img, x, y, TBpp1(static_cast<uint8_t>((x / 3 + y / 2) & 1)));
}

// ---------------------------------------------------------------------------
// Mosaic

TEST(Mosaic, CellsTakeTheMeanOfTheirPixelsInsideTheImage) {
    // Each case is a w × h image given row by row, the filter rectangle, the cell size and the
    // expected pixels of the whole image after the mosaic.
    struct Case {
        const char* name;
        int w, h;
        std::vector<uint32_t> pixels;
        NRECT rect;
        int cw, ch;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {"a cell without alpha becomes transparent black",
         2,
         2,
         {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF},
         {0, 0, 2, 2},
         2,
         2,
         {0, 0, 0, 0}},
        // Right: (255, R 100) and (55, R 200): alpha 310 / 2, red 36500 / 310.
        // Bottom: (128, B 16) and a transparent white: alpha 128 / 2, blue 16.
        // Corner: one pixel, kept.
        {"edge cells average only their pixels inside",
         3,
         3,
         {0xFF000000, 0xFF000000, 0xFF640000,  //
          0xFF000000, 0xFF000000, 0x37C80000,  //
          0x80000010, 0x00FFFFFF, 0x20304050},
         {0, 0, 3, 3},
         2,
         2,
         {0xFF000000, 0xFF000000, 0x9B750000,  //
          0xFF000000, 0xFF000000, 0x9B750000,  //
          0x40000010, 0x40000010, 0x20304050}},
        {"1 x 1 cells keep their pixels but clear transparent ones",
         3,
         1,
         {0x80123456, 0x00ABCDEF, 0xFF010203},
         {0, 0, 3, 1},
         1,
         1,
         {0x80123456, 0, 0xFF010203}},
        // Pixel 5 alone is in the rectangle: its cell is 4 .. 7, and the cells
        // run one cell past the rectangle's end.
        {"the grid is anchored at 0",
         12,
         1,
         {0xFF000000, 0xFF0A0000, 0xFF140000, 0xFF1E0000, 0xFF280000, 0xFF320000, 0xFF3C0000, 0xFF460000, 0xFF500000,
          0xFF5A0000, 0xFF640000, 0xFF6E0000},
         {5, 0, 1, 1},
         4,
         1,
         {0xFF000000, 0xFF0A0000, 0xFF140000, 0xFF1E0000, 0xFF370000, 0xFF370000, 0xFF370000, 0xFF370000, 0xFF5F0000,
          0xFF5F0000, 0xFF5F0000, 0xFF5F0000}},
    };
    // Each case gets a fresh source and a job with only its rectangle set, so no selection takes
    // part.
    for (const Case& c : cases) {
        Tile32 src;
        SetImage(src, c.w, c.h, c.pixels);
        CFilterInfo info;
        info.rect = c.rect;
        EXPECT_EQ(Mosaicked(src, info, c.cw, c.ch, kMosaicWholeCells), c.expected) << c.name;
    }
}

// In the cell at x 0..1 the values 1, 2, 2, 2 sum to 7, and 7 / 4 truncates to 1; the edge cell at
// x = 2 holds only 10 and 13, so 23 / 2 gives 11.
TEST(Mosaic, EightBitCellsTakeTheTruncatedMean) {
    Tile8 src;
    SetImage(src, 3, 2, {1, 2, 10, 2, 2, 13});
    EXPECT_EQ(Mosaicked(src, WholeJob(src), 2, 2, 0), (std::vector<uint32_t>{1, 1, 11, 1, 1, 11}));
}

TEST(Mosaic, ASelectionWeighsEachPixelOrDecidesAWholeCell) {
    // One 4 x 4 cell, black on the left and white on the right: mean 127.
    std::vector<uint32_t> halves;
    // The left two columns are black and the right two white, all opaque; each channel's mean is
    // 255 × 8 / 16 = 127.5, kept as 0x7F.
    for (int i = 0; i < 16; ++i) halves.push_back(i % 4 < 2 ? 0xFF000000 : 0xFFFFFFFF);
    Tile32 src;
    SetImage(src, 4, 4, halves);
    const std::vector<uint32_t> mean(16, 0xFF7F7F7F);
    std::vector<uint32_t> softEdge;  // weights 0, 128, 255, 64 in every row
    for (int i = 0; i < 16; ++i) softEdge.push_back(std::vector<uint32_t>{0, 128, 255, 64}[i % 4]);
    std::vector<uint32_t> blended;  // 127 × 128 / 255 = 63; (127 × 64 + 255 × 191) / 255 = 222
    for (int i = 0; i < 16; ++i)
        blended.push_back(std::vector<uint32_t>{0xFF000000, 0xFF3F3F3F, 0xFF7F7F7F, 0xFFDEDEDE}[i % 4]);
    // Builds a 6 × 6 selection that is empty but for the weight w at index at, counted row by row.
    auto corner = [](uint32_t w, int at) {  // one selected pixel of a 6 x 6 selection
        std::vector<uint32_t> m(36, 0);
        m[at] = w;
        return m;
    };

    struct Case {
        const char* name;
        std::vector<uint32_t> mask;  // 6 x 6, or 4 x 4
        int ofs;
        int type;
        std::vector<uint32_t> expected;
    };
    // A single weight of 15 over the 16 pixels of the 4 × 4 cell averages 15 / 16, below 1, so the
    // cell keeps its pixels; 16 averages exactly 1 and the cell takes its mean. With offset 2,
    // image pixel (0, 0) reads mask (2, 2), so that weight falls inside the cell; at offset 0,
    // mask (5, 5) lies past the 4 × 4 image and its 255 counts for nothing.
    Case cases[] = {
        {"whole cells: a mean weight below 1 keeps the cell", corner(15, 0), 0, kMosaicWholeCells, halves},
        {"whole cells: a mean weight of 1 replaces the cell", corner(16, 0), 0, kMosaicWholeCells, mean},
        {"type 7 acts as whole cells (below 1)", corner(15, 0), 0, 7, halves},
        {"type 7 acts as whole cells (1)", corner(16, 0), 0, 7, mean},
        {"the selection is read at the offset", corner(255, 2 * 6 + 2), 2, kMosaicWholeCells, mean},
        {"a selection outside the cell does not count", corner(255, 5 * 6 + 5), 0, kMosaicWholeCells, halves},
        {"weighted: each pixel blends by its own weight", softEdge, 0, kMosaicBlend, blended},
    };
    for (const Case& c : cases) {
        Tile8 mask;
        // Only the soft edge has 16 entries; every corner selection has 36 and is 6 × 6.
        const int side = c.mask.size() == 36 ? 6 : 4;
        SetImage(mask, side, side, c.mask);
        CFilterInfo info = WholeJob(src);
        info.mask = &mask;
        // Both offsets take the case's value, moving where the selection is read relative to the
        // image.
        info.ofsX = info.ofsY = c.ofs;
        EXPECT_EQ(Mosaicked(src, info, 4, 4, c.type), c.expected) << c.name;
    }
}

TEST(Mosaic, ACellSizeBelowOneActsAsOne) {
    Tile32 src;
    Colours(src, 9, 5);
    // The 1 × 1 mosaic is the reference; cell sides of 0, −3 and INT32_MIN must give the same
    // pixels in either axis.
    const std::vector<uint32_t> ones = Mosaicked(src, WholeJob(src), 1, 1, 0);
    EXPECT_EQ(Mosaicked(src, WholeJob(src), 0, -3, 0), ones);
    EXPECT_EQ(Mosaicked(src, WholeJob(src), INT32_MIN, 0, 0), ones);
}

// Writes that do not change a flat tile's colour leave it flat.
TEST(MosaicNoise, FlatTilesThatKeepTheirColourStayFlat) {
    Tile32 flat;
    ASSERT_TRUE(flat.Resize(300, 200));
    // SetTileColor gives every tile of the grid one flat colour, so the image starts with flat
    // tiles only.
    for (int row = 0; row < flat.Rows(); ++row)
        for (int col = 0; col < flat.Cols(); ++col) flat.SetTileColor(col, row, TBpp32(0xFF406080));
    const CFilterInfo info = WholeJob(flat);

    Tile32 mosaic;
    ASSERT_TRUE(CopyTiles(mosaic, flat));
    // Cells of 7 × 5 on a single colour average to that same colour, so the writes change nothing.
    EXPECT_TRUE(Mosaic(&info, &flat, &mosaic, 7, 5, 0));
    EXPECT_EQ(mosaic.AllocatedTileCount(), 0);
    EXPECT_TRUE(SamePixels(mosaic, flat));

    Tile32 noise;
    ASSERT_TRUE(CopyTiles(noise, flat));
    // Amount 1 moves no pixel, as the draw-count cases show, so noise also leaves every tile flat.
    EXPECT_TRUE(Noise(&info, &noise, 1.0, kNoiseRGB));
    EXPECT_EQ(noise.AllocatedTileCount(), 0);
}

// ---------------------------------------------------------------------------
// Noise

TEST(Noise, OneSeedGivesOneImageOnAnyThread) {
    Tile32 src;
    Colours(src, 70, 40);
    const CFilterInfo info = WholeJob(src);
    // Each run reseeds, then noises a fresh copy of the source, so runs differ only by seed and
    // thread.
    auto run = [&](uint64_t seed, Tile32& out) {
        NoiseSeed(seed);
        ASSERT_TRUE(CopyTiles(out, src));
        EXPECT_TRUE(Noise(&info, &out, 64.0, kNoiseRGB));
    };
    Tile32 here, there, other;
    run(0x1234'0000'5678ull, here);
    std::thread([&] {
        NSrand(99);  // another thread's generator, elsewhere in its sequence
        run(0x1234'0000'5678ull, there);
    }).join();
    EXPECT_TRUE(SamePixels(here, there));
    // Only the low 32 bits seed the generator.
    run(0x9999'0000'5678ull, other);
    // 0x9999'0000'5678 and 0x1234'0000'5678 share the low 32 bits 0x00005678, so the image
    // repeats; 0x5679 differs in them and must give another image.
    EXPECT_TRUE(SamePixels(here, other));
    run(0x5679, other);
    EXPECT_FALSE(SamePixels(here, other));
}

TEST(Noise, EveryVisitedPixelDrawsItsNumbersInOrder) {
    constexpr uint32_t kSeed = 777;
    std::vector<uint32_t> opaque(15, 0xFF808080), someClear = opaque;
    // Pixels 0, 4, 7 and 14 become fully transparent, leaving 11 opaque.
    for (int i : {0, 4, 7, 14}) someClear[i] = 0x00808080;
    struct Case {
        const char* name;
        int depth, mode;
        std::vector<uint32_t> pixels;  // 5 x 3
        NRECT rect;
        double amount;
        // The count of random numbers the run must take from the generator seeded with kSeed.
        int64_t draws;
        // Whether every pixel must come out exactly as it went in.
        bool unchanged;
    };
    // For the 5 × 3 image, RGB takes 3 per opaque pixel, 45 in all, or 11 × 3 = 33 with four
    // pixels clear. The rectangle {−2, 1, 4, 10} keeps columns 0..1 and rows 1..2 of the image, 4
    // pixels and 12 numbers; one starting at x = 5 covers none.
    const Case cases[] = {
        {"RGB: three per opaque pixel", 32, kNoiseRGB, opaque, {0, 0, 5, 3}, 32, 45, false},
        {"grey: one per opaque pixel", 32, kNoiseGray, opaque, {0, 0, 5, 3}, 32, 15, false},
        {"transparent pixels draw nothing", 32, kNoiseRGB, someClear, {0, 0, 5, 3}, 32, 33, false},
        {"an unknown mode draws nothing", 32, 5, opaque, {0, 0, 5, 3}, 32, 0, true},
        {"amount below 2 still draws at 32 bits", 32, kNoiseRGB, opaque, {0, 0, 5, 3}, 1.9, 45, true},
        {"amount 0 acts as 1", 32, kNoiseGray, opaque, {0, 0, 5, 3}, 0, 15, true},
        {"a negative amount acts as 1", 32, kNoiseGray, opaque, {0, 0, 5, 3}, -40, 15, true},
        {"an amount that is no number acts as 1",
         32,
         kNoiseGray,
         opaque,
         {0, 0, 5, 3},
         std::numeric_limits<double>::quiet_NaN(),
         15,
         true},
        {"8 bits: one per pixel, whatever its value", 8, 0, std::vector<uint32_t>(15, 0), {0, 0, 5, 3}, 32, 15, false},
        {"amount below 2 still draws at 8 bits", 8, 0, std::vector<uint32_t>(15, 9), {0, 0, 5, 3}, 1, 15, true},
        {"1 bit: one per pixel", 1, 0, std::vector<uint32_t>(15, 1), {0, 0, 5, 3}, 32, 15, false},
        {"only the rectangle inside the image", 32, kNoiseRGB, opaque, {-2, 1, 4, 10}, 32, 12, false},
        {"a rectangle beside the image", 8, 0, std::vector<uint32_t>(15, 9), {5, 0, 4, 3}, 32, 0, true},
    };
    for (const Case& c : cases) {
        // Reseeding per case makes each draw count start from the same generator state.
        NoiseSeed(kSeed);
        CFilterInfo info;
        info.rect = c.rect;
        bool same = false;
        // The 8- and 1-bit forms take no mode.
        if (c.depth == 32) {
            Tile32 img;
            SetImage(img, 5, 3, c.pixels);
            EXPECT_TRUE(Noise(&info, &img, c.amount, c.mode));
            same = Values(img) == c.pixels;
        } else if (c.depth == 8) {
            Tile8 img;
            SetImage(img, 5, 3, c.pixels);
            EXPECT_TRUE(Noise(&info, &img, c.amount));
            same = Values(img) == c.pixels;
        } else {
            Tile1 img;
            SetImage(img, 5, 3, c.pixels);
            EXPECT_TRUE(Noise(&info, &img, c.amount));
            same = Values(img) == c.pixels;
        }
        EXPECT_TRUE(DrewExactly(kSeed, c.draws)) << c.name;
        EXPECT_EQ(same, c.unchanged) << c.name;
    }
}

TEST(Noise, ATransparentPixelKeepsItsColourAndShiftsNoLaterPixel) {
    NoiseSeed(31);
    Tile32 with;
    SetImage(with, 3, 1, {0xFF808080, 0x00123456, 0xFF606060});
    CFilterInfo info = WholeJob(with);
    ASSERT_TRUE(Noise(&info, &with, 100, kNoiseRGB));
    Tile32 without;
    SetImage(without, 2, 1, {0xFF808080, 0xFF606060});
    info = WholeJob(without);
    ASSERT_TRUE(Noise(&info, &without, 100, kNoiseRGB));
    // The transparent pixel keeps its exact value, colour channels included.
    EXPECT_EQ(PointGet(&with, 1, 0).value, 0x00123456u);
    // Pixel 2 of the image with a clear pixel must equal pixel 1 of the image without it, which
    // holds only if the clear pixel takes none of the numbers.
    EXPECT_EQ(PointGet(&with, 2, 0).value, PointGet(&without, 1, 0).value);
}

TEST(Noise, OffsetsRunFromMinusHalfTheAmountToHalfLessOne) {
    struct Case {
        const char* name;
        int depth, mode;
        double amount;
        int low, high;
    };
    // Amount 32 gives offsets −16..15; 5.7 counts as 5, giving the five offsets −2..2; 512 would
    // reach −256..255 but is held to −128..127, the whole 0..255 range around 128.
    const Case cases[] = {
        {"grey at 32", 32, kNoiseGray, 32, -16, 15},
        {"RGB at 32", 32, kNoiseRGB, 32, -16, 15},
        {"8 bits at 32", 8, 0, 32, -16, 15},
        {"odd amount 5", 8, 0, 5.7, -2, 2},
        {"the default's top, 512, held to the channel", 8, 0, 512, -128, 127},
    };
    for (const Case& c : cases) {
        NoiseSeed(4);
        std::vector<int> offsets;
        if (c.depth == 32) {
            Tile32 img;
            // A flat mid-grey image of 4,096 pixels draws enough offsets that both ends of the
            // range should appear.
            SetImage(img, 64, 64, std::vector<uint32_t>(64 * 64, 0xFF808080));
            const CFilterInfo info = WholeJob(img);
            ASSERT_TRUE(Noise(&info, &img, c.amount, c.mode));
            bool channelsDiffer = false;
            for (uint32_t v : Values(img)) {
                const TBpp32 p(v);
                // Each channel's offset is read against its starting 128.
                for (int ch : {p.r, p.g, p.b}) offsets.push_back(ch - 128);
                channelsDiffer |= p.r != p.g || p.g != p.b;
                // Alpha stays 0xFF for these opaque pixels.
                EXPECT_EQ(p.a, 0xFF);
            }
            // Grey mode adds one offset to all three channels, so only RGB mode may make them
            // differ.
            EXPECT_EQ(channelsDiffer, c.mode == kNoiseRGB) << c.name;
        } else {
            Tile8 img;
            SetImage(img, 64, 64, std::vector<uint32_t>(64 * 64, 128));
            const CFilterInfo info = WholeJob(img);
            ASSERT_TRUE(Noise(&info, &img, c.amount));
            for (uint32_t v : Values(img)) offsets.push_back(int(v) - 128);
        }
        EXPECT_EQ(*std::min_element(offsets.begin(), offsets.end()), c.low) << c.name;
        EXPECT_EQ(*std::max_element(offsets.begin(), offsets.end()), c.high) << c.name;
    }
    // Amounts past 65,536 act as 65,536: every offset is then negative.
    std::vector<uint32_t> results[2];
    for (int i = 0; i < 2; ++i) {
        NoiseSeed(4);
        Tile8 img;
        SetImage(img, 64, 64, std::vector<uint32_t>(64 * 64, 128));
        const CFilterInfo info = WholeJob(img);
        // Both runs reseed with 4, so 65,536 and 1e300 must give identical pixels.
        ASSERT_TRUE(Noise(&info, &img, i == 0 ? 65536.0 : 1e300));
        results[i] = Values(img);
    }
    EXPECT_EQ(results[0], results[1]);
    // With every offset negative, no pixel can stay at or rise above its starting 128.
    EXPECT_LT(*std::max_element(results[1].begin(), results[1].end()), 128u);
}

TEST(Noise, OneBitFlipsAboutMinKAnd128Of256Pixels) {
    // Each call reseeds with 2024, noises a fresh 256 × 256 1-bit image and counts the pixels left
    // at 1 as flips.
    auto flipped = [](double amount) {
        NoiseSeed(2024);
        Tile1 img;
        EXPECT_TRUE(img.Resize(256, 256));
        const CFilterInfo info = WholeJob(img);
        EXPECT_TRUE(Noise(&info, &img, amount));
        int n = 0;
        for (uint32_t v : Values(img)) n += static_cast<int>(v);
        return n;
    };
    // Expected 65536 × t / 256, within four standard deviations.
    struct Case {
        double amount;
        double share;
    };
    // Amount 0.5 acts as 1, giving 1/256; for 64 the mean is 16,384 with a standard deviation near
    // 110.9, so the count may lie within about 443 of it.
    for (const Case& c : {Case{1, 1.0 / 256}, Case{0.5, 1.0 / 256}, Case{64, 0.25}, Case{128, 0.5}}) {
        const double mean = 65536 * c.share, sd = std::sqrt(65536 * c.share * (1 - c.share));
        EXPECT_NEAR(flipped(c.amount), mean, 4 * sd) << c.amount;
    }
    // An amount of 200 is held to 128, and the same seed then flips the same pixels.
    EXPECT_EQ(flipped(200), flipped(128));
}

// Runs noise(job, image) on copies of a made image from one seed, unmasked
// and through the selection at an offset, and expects every pixel of the
// masked run to be rule(weight, source, unmasked result).
template <class TImage>
void ExpectMaskRule(const Tile8& mask, void (*make)(TImage&, int, int), bool (*noise)(const CFilterInfo*, TImage*),
                    uint32_t (*rule)(int, uint32_t, uint32_t)) {
    TImage src, noisy, out;
    // The made image is 41 × 8, and the plain and masked runs start from identical copies of it.
    make(src, 41, 8);
    ASSERT_TRUE(CopyTiles(noisy, src));
    ASSERT_TRUE(CopyTiles(out, src));
    const CFilterInfo plain = WholeJob(src);
    CFilterInfo info = plain;
    info.mask = &mask;
    info.ofsX = -1;  // the image's first column lies outside the selection
    // With offset (−1, 2), image columns 1..40 read mask columns 0..39 and rows 0..7 read mask
    // rows 2..9, so the 40 × 10 mask covers every pixel but those of column 0.
    info.ofsY = 2;
    // Reseeding before each run gives both the same numbers, so the masked result can be checked
    // pixel by pixel against the unmasked one.
    NoiseSeed(8);
    ASSERT_TRUE(noise(&plain, &noisy));
    NoiseSeed(8);
    ASSERT_TRUE(noise(&info, &out));
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 41; ++x) {
            // MaskWeight gives the selection's weight at the pixel under info's offsets; ASSERT
            // stops at the first mismatch and names its coordinates.
            ASSERT_EQ(PointGet(&out, x, y).value,
                      rule(kvtest::MaskWeight(info, x, y), PointGet(&src, x, y).value, PointGet(&noisy, x, y).value))
                << x << ", " << y;
        }
    }
}

// Mixes noisy and source per 8-bit channel by weight w out of 255, truncating: with w = 128, noisy
// 200 and source 100, a channel gets (25,600 + 12,700) / 255 = 150. channels is 4 for 32-bit
// pixels, alpha included, and 1 for 8-bit ones.
uint32_t Blend(int w, uint32_t source, uint32_t noisy, int channels) {
    uint32_t out = 0;
    for (int shift = 0; shift < 8 * channels; shift += 8) {
        const uint32_t a = noisy >> shift & 0xFF, b = source >> shift & 0xFF;
        out |= (a * w + b * (255 - w)) / 255 << shift;
    }
    return out;
}

TEST(Noise, ASelectionBlendsTheResultOrGatesTheBit) {
    std::vector<uint32_t> weights;
    // Weights step by 29 modulo 256 to spread over the whole range.
    for (int i = 0; i < 40 * 10; ++i) weights.push_back(uint32_t(i * 29) % 256);
    // The first three are forced to full weight and to either side of 128, the threshold at which
    // a 1-bit pixel takes the noise.
    weights[0] = 255;
    weights[1] = 127;
    weights[2] = 128;
    Tile8 mask;
    SetImage(mask, 40, 10, weights);
    ExpectMaskRule<Tile32>(
        mask, Colours, [](const CFilterInfo* i, Tile32* img) { return Noise(i, img, 90, kNoiseRGB); },
        [](int w, uint32_t s, uint32_t n) { return Blend(w, s, n, 4); });
    ExpectMaskRule<Tile8>(
        mask, Densities, [](const CFilterInfo* i, Tile8* img) { return Noise(i, img, 90); },
        [](int w, uint32_t s, uint32_t n) { return Blend(w, s, n, 1); });
    // A 1-bit pixel cannot blend: a weight of 128 or more takes the noisy bit, and anything less
    // keeps the source.
    ExpectMaskRule<Tile1>(
        mask, Bits, [](const CFilterInfo* i, Tile1* img) { return Noise(i, img, 128); },
        [](int w, uint32_t s, uint32_t n) { return w >= 128 ? n : s; });
}

TEST(Noise, TwoImageFormsReadTheSourceAndWriteTheDestination) {
    Tile32 src;
    Colours(src, 30, 20);
    Tile32 inPlace, dst;
    ASSERT_TRUE(CopyTiles(inPlace, src));
    ASSERT_TRUE(dst.Resize(30, 20));  // empty: every pixel comes from the source
    const CFilterInfo info = WholeJob(src);
    NoiseSeed(5);
    // Both forms start from seed 5, so the two-image form must write into the empty destination
    // exactly what the in-place form leaves in its copy.
    ASSERT_TRUE(Noise(&info, &inPlace, 40, kNoiseRGB));
    NoiseSeed(5);
    ASSERT_TRUE(Noise(&info, &src, &dst, 40, kNoiseRGB));
    EXPECT_TRUE(SamePixels(dst, inPlace));
}

TEST(MosaicNoise, TheCallbacksAnswerIsNotAsked) {
    kvtest::EveryReportPasses clock;
    // calls is static so the capture-less lambda below can reach it and still convert to a
    // callback function.
    static int calls;
    calls = 0;
    Tile32 src;
    Colours(src, 50, 40);
    CFilterInfo quiet = WholeJob(src), cancelling = quiet;
    // This callback returns false on every call, yet mosaic and noise must both carry on to the
    // same result as the quiet job.
    cancelling.callback = [](CCallbackInfo) {
        ++calls;
        return false;
    };
    EXPECT_EQ(Mosaicked(src, cancelling, 3, 3, 0), Mosaicked(src, quiet, 3, 3, 0));
    // More than one call shows the callback is reported to repeatedly during the work.
    EXPECT_GT(calls, 1);

    // calls is reset so the noise run's calls are counted apart from the mosaic's.
    calls = 0;
    Tile32 a, b;
    ASSERT_TRUE(CopyTiles(a, src));
    ASSERT_TRUE(CopyTiles(b, src));
    NoiseSeed(3);
    EXPECT_TRUE(Noise(&cancelling, &a, 32, kNoiseRGB));
    NoiseSeed(3);
    EXPECT_TRUE(Noise(&quiet, &b, 32, kNoiseRGB));
    EXPECT_TRUE(SamePixels(a, b));
    EXPECT_GT(calls, 1);
}

TEST(MedianFilter, ChangesNothingAndReturnsFalse) {
    Tile32 src;
    Colours(src, 20, 20);
    Tile32 dst;
    ASSERT_TRUE(CopyTiles(dst, src));
    const CFilterInfo info = WholeJob(src);
    // The median entry reports failure and leaves the copied destination as it was.
    EXPECT_FALSE(MedianFilter(&info, &src, &dst, 3));
    EXPECT_TRUE(SamePixels(dst, src));
}

// The exact grain of one seed, in each mode and depth.
TEST(Noise, GoldenImages) {
    CFilterInfo info;
    // The rectangle covers the whole 64 × 48 image.
    info.rect.Set(0, 0, 64, 48);
    for (int mode : {kNoiseRGB, kNoiseGray}) {
        // Each image reseeds with the same value, so each golden depends only on its own run.
        NoiseSeed(20240611);
        Tile32 img;
        Colours(img, 64, 48);
        ASSERT_TRUE(Noise(&info, &img, 48, mode));
        EXPECT_TRUE(kvtest::MatchesGolden(img, mode == kNoiseRGB ? "noise_rgb_32" : "noise_grey_32"));
    }
    NoiseSeed(20240611);
    Tile8 img8;
    Densities(img8, 64, 48);
    ASSERT_TRUE(Noise(&info, &img8, 48));
    EXPECT_TRUE(kvtest::MatchesGolden(img8, "noise_8"));
    NoiseSeed(20240611);
    Tile1 img1;
    Bits(img1, 64, 48);
    ASSERT_TRUE(Noise(&info, &img1, 48));
    EXPECT_TRUE(kvtest::MatchesGolden(img1, "noise_1"));
}

}  // namespace
