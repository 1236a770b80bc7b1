#include "engine/image/histogram.h"

#include <gtest/gtest.h>

#include <array>

#include "engine/image/image.h"
#include "engine/image/image_tile.h"

namespace {

using neet::Bpp32;
using neet::CImage32;
using neet::CImage8;
using neet::TBpp32;
using neet::TBpp8;
using Hist = std::array<uint64_t, 256>;

Hist Zero() {
    Hist h;
    h.fill(0);
    return h;
}

TEST(Histogram, CountsOnlyPixelsWithAlpha) {
    CImage32 img(4, 3);
    img.Fill(TBpp32(0x00FFFFFFu));  // transparent, whatever its colour
    Hist all = Zero(), r = Zero(), g = Zero(), b = Zero();
    neet::GetHistBuf(all.data(), &img);
    neet::GetHistBuf(r.data(), g.data(), b.data(), &img);
    EXPECT_EQ(all, Zero());
    EXPECT_EQ(r, Zero());

    // Alpha 1 with black counts: three times in bin 0 of the single array,
    // once in bin 0 of each of the three.
    img.PixelSet(1, 1, TBpp32(0x01000000u));
    img.PixelSet(2, 1, Bpp32(255, 10, 20, 30));
    neet::GetHistBuf(all.data(), &img);
    neet::GetHistBuf(r.data(), g.data(), b.data(), &img);
    EXPECT_EQ(all[0], 3u);
    EXPECT_EQ(all[10] + all[20] + all[30], 3u);
    EXPECT_EQ(r[0], 1u);
    EXPECT_EQ(g[0], 1u);
    EXPECT_EQ(b[0], 1u);
    EXPECT_EQ(r[10], 1u);
    EXPECT_EQ(g[20], 1u);
    EXPECT_EQ(b[30], 1u);

    // Counting again without clearing doubles every bin.
    const Hist once = all;
    neet::GetHistBuf(all.data(), &img);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(all[i], 2 * once[i]) << i;

    CImage8 grey(7, 5);
    grey.Fill(TBpp8(0));
    Hist h = Zero();
    neet::GetHistBuf(h.data(), &grey);
    EXPECT_EQ(h[0], 35u);
}

TEST(Histogram, TiledFormsCountLikeTheLinearImage) {
    // 300 x 200: partial tiles at the right and bottom, a flat tile, an
    // allocated tile and empty ones.
    neet::Tile32 tiled;
    tiled.Resize(300, 200);
    CImage32 linear(300, 200);
    linear.Fill(TBpp32(0));
    tiled.TileAlloc(2, 1)->Fill(Bpp32(255, 1, 2, 3));
    tiled.OptimizeTile(2, 1, false);
    CImage32* t = tiled.TileAlloc(0, 0);
    t->Fill(TBpp32(0));
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; x += 3) t->PixelSet(x, y, Bpp32(static_cast<uint8_t>(y), static_cast<uint8_t>(x), 9, 200));
    tiled.Export(linear);

    Hist a = Zero(), b = Zero();
    neet::GetHistBuf(a.data(), &tiled);
    neet::GetHistBuf(b.data(), &linear);
    EXPECT_EQ(a, b);
    EXPECT_GE(a[1], static_cast<uint64_t>((300 - 256) * (200 - 128)));  // the flat tile's part inside the image
    Hist r1 = Zero(), g1 = Zero(), b1 = Zero(), r2 = Zero(), g2 = Zero(), b2 = Zero();
    neet::GetHistBuf(r1.data(), g1.data(), b1.data(), &tiled);
    neet::GetHistBuf(r2.data(), g2.data(), b2.data(), &linear);
    EXPECT_EQ(r1, r2);
    EXPECT_EQ(g1, g2);
    EXPECT_EQ(b1, b2);

    neet::Tile8 grey;
    grey.Resize(300, 200);
    grey.TileAlloc(1, 1)->Fill(TBpp8(5));
    grey.OptimizeTile(1, 1, false);
    Hist h = Zero();
    neet::GetHistBuf(h.data(), &grey);
    EXPECT_EQ(h[5], 128u * 72u);
    EXPECT_EQ(h[0], 300u * 200u - 128u * 72u);
}

TEST(Histogram, AllChannelsAndMean) {
    CImage32 img(2, 1);
    img.PixelSet(0, 0, Bpp32(0, 30, 60, 90));  // alpha is not tested here
    img.PixelSet(1, 0, Bpp32(255, 0, 0, 0));
    Hist all, r = Zero(), g = Zero(), b = Zero();
    all.fill(99);  // cleared first
    r[5] = 4;      // added to
    double mean = -1;
    img.GetHistogramAll(all.data(), r.data(), g.data(), b.data(), &mean);
    EXPECT_DOUBLE_EQ(mean, 30.0);
    EXPECT_EQ(all[0], 3u);
    EXPECT_EQ(all[30] + all[60] + all[90], 3u);
    EXPECT_EQ(all[99], 0u);
    EXPECT_EQ(r[5], 4u);
    EXPECT_EQ(r[30], 1u);
    EXPECT_EQ(r[0], 1u);
    EXPECT_EQ(b[90], 1u);
}

// Rows of column x whose pixel differs from the background.
int BarHeight(const CImage32& img, int x, TBpp32 background) {
    int n = 0;
    for (int y = 0; y < img.Height(); ++y) n += img.PixelGet(x, y) != background;
    return n;
}

TEST(Histogram, OneHistogramChart) {
    Hist h = Zero();
    h[10] = 8;
    h[20] = 4;
    const TBpp32 white(0xFFFFFFFFu), ink(0xFF102030u);
    struct Case {
        int width;
        int columnsPerBin;
    } const cases[] = {{256, 1}, {512, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        CImage32 img(c.width, 50);
        neet::DrawHistogram(h.data(), &img, 1.0, ink, 0, 255);
        for (int k = 0; k < c.columnsPerBin; ++k) {
            EXPECT_EQ(BarHeight(img, 10 * c.columnsPerBin + k, white), 50);
            EXPECT_EQ(BarHeight(img, 20 * c.columnsPerBin + k, white), 26);  // rows 49 down to 24
            EXPECT_EQ(BarHeight(img, 30 * c.columnsPerBin + k, white), 1);   // an empty bin colours the bottom row
        }
        EXPECT_EQ(img.PixelGet(10 * c.columnsPerBin, 0), ink);
    }
    // Shading outside lo..hi.
    CImage32 img(256, 50);
    neet::DrawHistogram(h.data(), &img, 1.0, ink, 16, 235);
    for (int x = 0; x < 256; ++x) {
        const bool shaded = x < 16 || x > 235;
        EXPECT_EQ(img.PixelGet(x, 0) != white, shaded || x == 10) << x;
    }
    // The two tests shade independently: with lo = 200 above hi = 100 the
    // bins between them are below lo and above hi at once, and are shaded
    // twice (in both charts).
    for (int three = 0; three < 2; ++three) {
        SCOPED_TRACE(three ? "three histograms" : "one histogram");
        CImage32 chart(256, 50);
        if (three)
            neet::DrawHistogram(h.data(), h.data(), h.data(), &chart, 1.0, 200, 100);
        else
            neet::DrawHistogram(h.data(), &chart, 1.0, ink, 200, 100);
        const TBpp32 once = chart.PixelGet(50, 0), twice = chart.PixelGet(150, 0);
        EXPECT_EQ(chart.PixelGet(250, 0), once);
        EXPECT_NE(once, three ? Bpp32(255, 64, 64, 64) : white);
        EXPECT_NE(twice, once);
    }
}

TEST(Histogram, ThreeHistogramChart) {
    Hist r = Zero(), g = Zero(), b = Zero();
    r[40] = 10;
    g[40] = 5;
    b[41] = 10;
    CImage32 img(256, 20);
    neet::DrawHistogram(r.data(), g.data(), b.data(), &img, 1.0, 0, 255);
    const TBpp32 dark = Bpp32(255, 64, 64, 64);
    EXPECT_EQ(img.PixelGet(100, 5), dark);
    EXPECT_EQ(BarHeight(img, 40, dark), 20);
    EXPECT_EQ(BarHeight(img, 41, dark), 20);
    // Red and green overlap in the lower half of column 40 and add up.
    const TBpp32 both = img.PixelGet(40, 19), redOnly = img.PixelGet(40, 0);
    EXPECT_GT(both.g, redOnly.g);
    EXPECT_EQ(both.r, redOnly.r);
    EXPECT_GT(img.PixelGet(41, 19).b, 64);
}

TEST(Histogram, CountBinsChart) {
    uint64_t h[5] = {0, 10, 5, 0, 5};
    const TBpp32 background(0xFF000000u), ink(0xFFFFFFFFu);
    CImage32 img(5, 100);
    img.Fill(background);
    neet::DrawHistogram(h, 5, &img, ink, 255, 1);
    EXPECT_EQ(BarHeight(img, 1, background), 1 + 80);  // the largest bin, 1 + int(0.8 h)
    EXPECT_EQ(BarHeight(img, 2, background), 1 + 40);
    EXPECT_EQ(BarHeight(img, 0, background), 0);  // bins of 0 draw nothing
    EXPECT_EQ(BarHeight(img, 3, background), 0);

    img.Fill(background);
    neet::DrawHistogram(h, 5, &img, ink, 255, 0);  // mean 4: a bin of 10 is 125 % of the height
    EXPECT_EQ(BarHeight(img, 1, background), 100);
    EXPECT_EQ(BarHeight(img, 2, background), 1 + 62);

    img.Fill(background);
    const uint64_t zeros[3] = {0, 0, 0};
    neet::DrawHistogram(zeros, 3, &img, ink, 255, 1);
    neet::DrawHistogram(h, 0, &img, ink, 255, 1);
    for (int x = 0; x < 5; ++x) EXPECT_EQ(BarHeight(img, x, background), 0);
}

}  // namespace
