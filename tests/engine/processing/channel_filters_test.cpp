// Chromatic aberration and the channel operation.
#include "engine/processing/channel_filters.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/base/thread.h"
#include "tests/support/filter_reference.h"
#include "tests/support/report_clock.h"

namespace {

using namespace neet;

// An opaque w × h layer whose every pixel differs from its neighbours.
void Opaque(Tile32& img, int w, int h) {
    // Each channel wraps through the uint8_t cast, so at x = 100 red is 301 mod 256 = 45.
    // Neighbours along a row still differ because red steps by 3 per column, and along a column
    // green steps by 5.
    ASSERT_TRUE(img.Resize(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            PointSet(&img, x, y, Bpp32(255, static_cast<uint8_t>(x * 3 + 1), static_cast<uint8_t>(y * 5 + 2),
                                      static_cast<uint8_t>(x * 7 + y + 3)));
}

// The chromatic aberration of pixel (x, y), written from its rule.
TBpp32 Shifted(const Tile32& src, int x, int y, int dx, int dy) {
    // Red is read from the point (dx, dy) away and blue from the mirror point (−dx, dy). Alpha and
    // green come from the pixel itself. The edge checks in the first test expect a point off the
    // layer to give 0 here.
    const TBpp32 c = PointGet(&src, x, y), r = PointGet(&src, x + dx, y + dy), b = PointGet(&src, x - dx, y + dy);
    return Bpp32(c.a, r.r, c.g, b.b);
}

// {200, 0} pushes both read points past the 150-pixel width for every x, so red and blue come out
// 0 across the whole layer. The negative dx row swaps the sides red and blue come from.
TEST(ChromaticAberration, RedComesFromOneSideAndBlueFromTheOther) {
    struct Row {
        int dx, dy;
    } rows[] = {{5, 0}, {0, 3}, {-4, 2}, {200, 0}};
    for (const Row& r : rows) {
        Tile32 src, img;
        Opaque(src, 150, 40);
        ASSERT_TRUE(img.Resize(150, 40));  // the destination's own pixels play no part
        // Every tile of the destination is made flat opaque blue first, so a pixel the filter left
        // unwritten would fail the comparison with Shifted.
        for (int row = 0; row < img.Rows(); ++row)
            for (int col = 0; col < img.Cols(); ++col) img.SetTileColor(col, row, TBpp32(0xFF0000FFu));
        const CFilterInfo info = kvtest::WholeJob(img);
        ASSERT_TRUE(FilterChromaticAberration(&info, &img, &src, r.dx, r.dy));
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 150; ++x)
                ASSERT_EQ(img.PixelGet(x, y).value, Shifted(src, x, y, r.dx, r.dy).value)
                    << "dx " << r.dx << " dy " << r.dy << " at " << x << ", " << y;
    }
    // dx = 5: red 0 at the right edge, blue 0 at the left.
    Tile32 src, img;
    Opaque(src, 150, 40);
    ASSERT_TRUE(CopyTiles(img, src));
    const CFilterInfo info = kvtest::WholeJob(img);
    ASSERT_TRUE(FilterChromaticAberration(&info, &img, &src, 5, 0));
    // 145 + 5 = 150 is the first column off the layer, while 144 + 5 = 149 is the last one on it.
    // Blue mirrors this: 4 − 5 = −1 is off the layer and 5 − 5 = 0 is on it.
    EXPECT_EQ(img.PixelGet(145, 7).r, 0);
    EXPECT_EQ(img.PixelGet(144, 7).r, src.PixelGet(149, 7).r);
    EXPECT_EQ(img.PixelGet(4, 7).b, 0);
    EXPECT_EQ(img.PixelGet(5, 7).b, src.PixelGet(0, 7).b);
    // Green never moves, so mid-row it still equals the source.
    EXPECT_EQ(img.PixelGet(80, 7).g, src.PixelGet(80, 7).g);
}

// Where the source pixel has alpha 0 the destination keeps what it held, yet that pixel's colour
// still feeds the red and blue of its neighbours.
TEST(ChromaticAberration, APixelWhoseSourceIsTransparentStays) {
    Tile32 src, img;
    Opaque(src, 20, 5);
    src.TileAlloc(0, 0)->PixelSet(10, 2, TBpp32(0x00FFFFFFu));
    ASSERT_TRUE(CopyTiles(img, src));
    // The destination is given a value unlike the source's at this pixel, so keeping it can be
    // told apart from copying the source.
    img.TileAlloc(0, 0)->PixelSet(10, 2, TBpp32(0x12345678u));
    const CFilterInfo info = kvtest::WholeJob(img);
    ASSERT_TRUE(FilterChromaticAberration(&info, &img, &src, 1, 0));
    EXPECT_EQ(img.PixelGet(10, 2).value, 0x12345678u);
    // With dx = 1, pixel 9 takes its red from pixel 10, whose colour is 0xFFFFFF under alpha 0.
    EXPECT_EQ(img.PixelGet(9, 2).r, 0xFF) << "a transparent pixel's red is read all the same";
}

TEST(ChromaticAberration, ASoftMaskBlendsRedAndBlueWithTheSource) {
    Tile32 src, img;
    Opaque(src, 20, 1);
    ASSERT_TRUE(img.Resize(20, 1));
    img.TileAlloc(0, 0)->Fill(TBpp32(0xFF808080u));  // not read
    Tile8 mask;
    ASSERT_TRUE(mask.Resize(20, 1));
    mask.TileAlloc(0, 0)->Fill(TBpp8(128));
    // Only pixel 4 is unselected; every other pixel sits under a mask of 128.
    mask.TileAlloc(0, 0)->PixelSet(4, 0, TBpp8(0));
    CFilterInfo info = kvtest::WholeJob(img);
    info.mask = &mask;
    ASSERT_TRUE(FilterChromaticAberration(&info, &img, &src, 2, 0));
    const TBpp32 c = src.PixelGet(7, 0), q = Shifted(src, 7, 0, 2, 0), out = img.PixelGet(7, 0);
    // At x = 7 red is 7 × 3 + 1 = 22 and the red from x = 9 is 28, so the blend is (28 × 128 + 22
    // × 127) / 255 = 6378 / 255 = 25.
    EXPECT_EQ(out.r, (q.r * 128 + c.r * 127) / 255);
    EXPECT_EQ(out.b, (q.b * 128 + c.b * 127) / 255);
    EXPECT_EQ(out.g, c.g);
    EXPECT_EQ(out.a, 255);
    EXPECT_EQ(img.PixelGet(4, 0).value, 0xFF808080u) << "mask 0";
}

// Filtering a layer in place, with itself as source, must give the same pixels as reading from a
// separate untouched source, in both threaded and single-threaded runs. Otherwise pixels already
// written would feed the reads of later ones.
TEST(ChromaticAberration, TheLayerAsItsOwnSourceIsReadFromACopy) {
    Tile32 src, img;
    Opaque(src, 300, 200);
    ASSERT_TRUE(CopyTiles(img, src));
    const CFilterInfo info = kvtest::WholeJob(img);
    for (bool multi : {true, false}) {
        NSetMultiThread(multi);
        Tile32 self;
        ASSERT_TRUE(CopyTiles(self, src));
        // dy = −3 puts both read points three rows above, in rows a pass running down the layer
        // would already have rewritten.
        ASSERT_TRUE(FilterChromaticAberration(&info, &self, &self, 9, -3));
        Tile32 apart;
        ASSERT_TRUE(CopyTiles(apart, src));
        ASSERT_TRUE(FilterChromaticAberration(&info, &apart, &src, 9, -3));
        EXPECT_TRUE(kvtest::SamePixels(self, apart)) << multi;
    }
    // Threading is switched back on so later tests don't inherit the single-threaded setting from
    // the last loop pass.
    NSetMultiThread(true);
}

TEST(ChromaticAberration, MatchesTheRulesOnRandomLayers) {
    std::mt19937 rng(114);
    for (int round = 0; round < 8; ++round) {
        const bool masked = round % 2 == 1;
        // rng() % 129 − 64 puts each offset in −64 … 64, so reads can run well off the layer.
        const int dx = static_cast<int>(rng() % 129) - 64, dy = static_cast<int>(rng() % 129) - 64;
        SCOPED_TRACE(testing::Message() << "round " << round << " masked " << masked << " " << dx << ", " << dy);
        kvtest::RandomCase<Tile32> random(masked, rng);
        auto& [w, h, job, img, ref] = random;
        Tile32 src;
        kvtest::RandomTiles(src, w, h, rng);
        // The lambda builds the expected result in ref. Pixels under mask 0 or with a transparent
        // source keep their value. The rest take Shifted's red and blue, blended with the source
        // by m / 255, with green and alpha from the source.
        kvtest::ForVisitedPixels(job.info, ref, false, [&](int x, int y, TBpp32& p, int m) {
            const TBpp32 c = PointGet(&src, x, y);
            if (m == 0 || c.a == 0) return;
            const TBpp32 q = Shifted(src, x, y, dx, dy);
            p = Bpp32(c.a, static_cast<uint8_t>((q.r * m + c.r * (255 - m)) / 255), c.g,
                      static_cast<uint8_t>((q.b * m + c.b * (255 - m)) / 255));
        });
        kvtest::ExpectThreadedAndSerial(img, ref, [&](Tile32& out) {
            EXPECT_TRUE(FilterChromaticAberration(&job.info, &out, &src, dx, dy));
        });
    }
}

// One pixel through the channel operation, unmasked.
uint32_t ChannelOp(uint32_t in, int a, int r, int g, int b) {
    // The 1 × 1 layer is covered wholly by the job. EXPECT is used instead of ASSERT because
    // gtest's ASSERT cannot return from a function that yields a value.
    Tile32 img;
    EXPECT_TRUE(img.Resize(1, 1));
    img.TileAlloc(0, 0)->PixelSet(0, 0, TBpp32(in));
    const CFilterInfo info = kvtest::WholeJob(img);
    EXPECT_TRUE(FilterChannelOp(&info, &img, a, r, g, b));
    return img.PixelGet(0, 0).value;
}

// Codes 0–3 copy A, R, G, B; 4–7 give 255 minus them; 8 is 0, 9 is 255, 10 the mean of R, G, B and
// 11 its complement. In the fourth row the mean is (64 + 32 + 16) / 3 = 37 = 0x25, so B = 255 − 37
// = 0xDA and A = 255 − 128 = 0x7F. In the last row (255 + 255 + 254) / 3 = 254 lands in alpha too,
// though the pixel was transparent.
TEST(ChannelOp, EachCodeNamesItsExpression) {
    struct Row {
        int a, r, g, b;
        uint32_t in, out;
    } rows[] = {
        {0, 1, 2, 3, 0x80402010u, 0x80402010u},      // identity
        {9, 5, 6, 7, 0x00402010u, 0xFFBFDFEFu},      // inverted and opaque, a transparent pixel too
        {3, 2, 1, 0, 0x80402010u, 0x10204080u},      // turned around
        {4, 8, 10, 11, 0x80402010u, 0x7F0025DAu},    // 255 − A, 0, mean, 255 − mean
        {12, -1, 99, 2, 0x80402010u, 0x80402020u},   // unknown codes keep their own channel
        {10, 10, 10, 10, 0x00FFFFFEu, 0xFEFEFEFEu},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ChannelOp(r.in, r.a, r.r, r.g, r.b), r.out) << r.a << r.r << r.g << r.b;
}

// The layer spans three tile columns. Tile 0 holds real, all-transparent pixels, tile 1 is a flat
// half-transparent colour with no pixels, and tile 2 is left empty.
TEST(ChannelOp, EmptyTilesStayEmptyAndASelectionLimitsTheChange) {
    Tile32 img;
    ASSERT_TRUE(img.Resize(300, 128));
    img.TileAlloc(0, 0)->Fill(TBpp32(0x00102030u));
    img.SetTileColor(1, 0, TBpp32(0x80102030u));
    const CFilterInfo info = kvtest::WholeJob(img);
    Tile32 unmasked;
    ASSERT_TRUE(CopyTiles(unmasked, img));
    ASSERT_TRUE(FilterChannelOp(&info, &unmasked, 9, 5, 6, 7));
    // This is inversion with alpha forced to 255: 255 − 0x10 = 0xEF, 255 − 0x20 = 0xDF and 255 −
    // 0x30 = 0xCF. It applies to transparent pixels as well.
    EXPECT_EQ(unmasked.PixelGet(0, 0).value, 0xFFEFDFCFu);
    // Pixel (200, 100) lies in the flat tile, which turns the same colour.
    EXPECT_EQ(unmasked.PixelGet(200, 100).value, 0xFFEFDFCFu);
    // The empty tile stays unallocated with colour 0, even though code 9 would give its pixels
    // alpha 255.
    EXPECT_EQ(unmasked.Tile(2, 0), nullptr);
    EXPECT_EQ(unmasked.TileColor(2, 0).value, 0u);

    // Mask: pixel 0 full, pixel 1 half, the rest of the layer unselected.
    Tile8 mask;
    ASSERT_TRUE(mask.Resize(300, 128));
    mask.TileAlloc(0, 0)->PixelSet(0, 0, TBpp8(255));
    mask.TileAlloc(0, 0)->PixelSet(1, 0, TBpp8(128));
    CFilterInfo selected;
    // Offsets 0, 0 line the mask up with the layer pixel for pixel.
    selected.Set(img, 0, 0, mask, nullptr);
    ASSERT_TRUE(FilterChannelOp(&selected, &img, 9, 5, 6, 7));
    EXPECT_EQ(img.PixelGet(0, 0).value, 0xFFEFDFCFu);
    // Mask 128 blends result q with original p. Pixel 1's alpha becomes (255 × 128 + 0) / 255 =
    // 128, and its red becomes (0xEF × 128 + 0x10 × 127) / 255.
    const auto half = [](uint32_t q, uint32_t p) { return (q * 128 + p * 127) / 255; };
    EXPECT_EQ(img.PixelGet(1, 0).value,
              half(0xFF, 0x00) << 24 | half(0xEF, 0x10) << 16 | half(0xDF, 0x20) << 8 | half(0xCF, 0x30));
    EXPECT_EQ(img.PixelGet(2, 0).value, 0x00102030u) << "unselected pixels of a filtered tile stay";
    // Pixel 200 sits in the flat tile, where the mask selects nothing, so the flat colour
    // survives.
    EXPECT_EQ(img.PixelGet(200, 0).value, 0x80102030u);
}

TEST(ChannelOp, MatchesTheRulesOnRandomLayers) {
    std::mt19937 rng(1140);
    for (int round = 0; round < 8; ++round) {
        const bool masked = round % 2 == 1;
        int code[4];
        // rng() % 14 − 1 gives −1 … 12. The values −1 and 12 fall outside the twelve expressions
        // and exercise the keep-own-channel path.
        for (int& c : code) c = static_cast<int>(rng() % 14) - 1;
        SCOPED_TRACE(testing::Message() << "round " << round << " masked " << masked);
        kvtest::RandomCase<Tile32> random(masked, rng);
        auto& [w, h, job, img, ref] = random;
        kvtest::ForVisitedPixels(job.info, ref, false, [&](int, int, TBpp32& p, int m) {
            if (m == 0) return;
            const int in[4] = {p.a, p.r, p.g, p.b};
            // The mean is taken before any channel changes, so every output channel sees the same
            // inputs.
            const int mean = (p.r + p.g + p.b) / 3;
            const int expr[12] = {in[0], in[1], in[2], in[3], 255 - in[0], 255 - in[1], 255 - in[2], 255 - in[3],
                                  0, 255, mean, 255 - mean};
            int out[4];
            for (int k = 0; k < 4; ++k) {
                const int q = code[k] >= 0 && code[k] < 12 ? expr[code[k]] : in[k];
                // Unlike the aberration, alpha is blended by the mask too, and no pixel is skipped
                // for being transparent.
                out[k] = (q * m + in[k] * (255 - m)) / 255;
            }
            p = Bpp32(static_cast<uint8_t>(out[0]), static_cast<uint8_t>(out[1]), static_cast<uint8_t>(out[2]),
                      static_cast<uint8_t>(out[3]));
        });
        kvtest::ExpectThreadedAndSerial(img, ref, [&](Tile32& out) {
            EXPECT_TRUE(FilterChannelOp(&job.info, &out, code[0], code[1], code[2], code[3]));
        });
    }
}

TEST(ChannelOp, ACancelledRunReturnsFalse) {
    kvtest::EveryReportPasses clock;
    kvtest::CancelledRow row(TBpp32(0xFF336699u));
    Tile32 src;
    // The source copy is made before either filter runs, so the aberration reads the row's
    // unchanged colours.
    ASSERT_TRUE(CopyTiles(src, row.img));
    EXPECT_FALSE(FilterChannelOp(&row.info, &row.img, 9, 5, 6, 7));
    EXPECT_FALSE(FilterChromaticAberration(&row.info, &row.img, &src, 3, 0));
    // Both filters must report false on the cancelled run, and the checked pixel keeps its colour.
    EXPECT_EQ(row.Last().value, 0xFF336699u);
}

}  // namespace
