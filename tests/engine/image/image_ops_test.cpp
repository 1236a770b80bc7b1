#include <gtest/gtest.h>

#include <cmath>

#include "engine/image/blt.h"
#include "engine/image/fill.h"
#include "engine/image/image.h"
#include "tests/support/image_test_support.h"

namespace {

using namespace neet;
using kvtest::Pattern;
using kvtest::Pix;

template <class Img>
class LinearImageOps : public ::testing::Test {};
TYPED_TEST_SUITE(LinearImageOps, kvtest::LinearImages);

// Every pixel of img, row by row, for comparing whole images.
template <class Img>
std::vector<typename Img::PixelType> Pixels(const Img& img) {
    std::vector<typename Img::PixelType> v;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) v.push_back(img.PixelGet(x, y));
    return v;
}

TYPED_TEST(LinearImageOps, RectangleFillClipsAndRejectsEmptyRectangles) {
    using T = typename TypeParam::PixelType;
    TypeParam img(10, 6);
    img.Fill(Pix<T>(0));
    EXPECT_FALSE(img.Fill(2, 2, 0, 3, Pix<T>(1)));
    EXPECT_FALSE(img.Fill(10, 0, 5, 5, Pix<T>(1)));
    EXPECT_FALSE(img.Fill(-5, 0, 5, 5, Pix<T>(1)));
    EXPECT_TRUE(img.IsFlat(Pix<T>(0)));

    EXPECT_TRUE(img.Fill(7, -2, 100, 4, Pix<T>(1)));  // cut to columns 7..9, rows 0..1
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(img.PixelGet(x, y), Pix<T>(x >= 7 && y < 2 ? 1 : 0)) << x << "," << y;
}

TEST(CImage1, FillSetsOrClearsBitsAndWholeFillsTheSpareBits) {
    CImage1 img(12, 2);
    img.Fill(false);
    EXPECT_TRUE(img.Fill(3, 0, 7, 1, TBpp1(1)));
    EXPECT_EQ(img.PixelAddressY(0)[0].value, 0xF8);
    EXPECT_EQ(img.PixelAddressY(0)[1].value, 0x03);
    EXPECT_TRUE(img.Fill(4, 0, 2, 1, TBpp1(2)));  // any value but 1 clears
    EXPECT_EQ(img.PixelAddressY(0)[0].value, 0xC8);
    img.Fill(true);
    EXPECT_EQ(img.PixelAddressY(1)[1].value, 0xFF);  // bits 12..15 are spare
}

TYPED_TEST(LinearImageOps, BltCopiesOnlyTheOverlap) {
    TypeParam src(6, 5);
    Pattern(src);
    TypeParam dst(8, 8);
    using T = typename TypeParam::PixelType;
    dst.Fill(Pix<T>(1));
    const auto before = Pixels(dst);

    EXPECT_FALSE(dst.Blt(0, 0, &src, -10, 0, 5, 5));  // entirely left of the source
    EXPECT_FALSE(dst.Blt(8, 0, &src));                // entirely right of the destination
    EXPECT_EQ(Pixels(dst), before);

    // Source rectangle (-2, 1, 5, 3) to (3, 4): columns -2 and -1 do not exist,
    // so source (0..2, 1..3) lands at (5..7, 4..6).
    EXPECT_TRUE(dst.Blt(3, 4, &src, -2, 1, 5, 3));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool copied = x >= 5 && y >= 4 && y <= 6;
            ASSERT_EQ(dst.PixelGet(x, y), copied ? src.PixelGet(x - 5, y - 3) : Pix<T>(1)) << x << "," << y;
        }

    // The other forms: the whole source, and a rectangle to the same place.
    TypeParam d2(6, 5);
    d2.Fill(Pix<T>(1));
    const NRECT r(1, 1, 2, 2);
    EXPECT_TRUE(d2.Blt(&src, &r));
    EXPECT_EQ(d2.PixelGet(2, 2), src.PixelGet(2, 2));
    EXPECT_EQ(d2.PixelGet(3, 3), Pix<T>(1));
    EXPECT_TRUE(d2.Blt(-1, -1, &src));
    EXPECT_EQ(d2.PixelGet(0, 0), src.PixelGet(1, 1));
}

// A blit within one image reads every source pixel before it is overwritten,
// whichever way the rectangles overlap.
TYPED_TEST(LinearImageOps, BltWithinOneImage) {
    TypeParam img(9, 6), original(9, 6);
    Pattern(original);
    const struct { int dx, dy; } shifts[] = {{1, 1}, {-2, -1}, {3, 0}, {0, -2}};
    for (const auto& s : shifts) {
        SCOPED_TRACE(testing::Message() << s.dx << "," << s.dy);
        img.Copy(original);
        EXPECT_TRUE(img.Blt(s.dx, s.dy, &img));
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 9; ++x) {
                const bool moved = x - s.dx >= 0 && x - s.dx < 9 && y - s.dy >= 0 && y - s.dy < 6;
                ASSERT_EQ(img.PixelGet(x, y), original.PixelGet(moved ? x - s.dx : x, moved ? y - s.dy : y))
                    << x << "," << y;
            }
    }
}

TEST(CImage32, BltWithABlendOperation) {
    CImage32 src(2, 1), dst(2, 1);
    src.Fill(Bpp32(0xFF102030u));
    dst.Fill(Bpp32(0x00000000u));
    CBltInfo<TBpp32> info;
    info.type = TBltType::Normal;  // keeps the destination alpha, even 0
    EXPECT_TRUE(dst.Blt(&info, 0, 0, &src));
    EXPECT_EQ(dst.PixelGet(0, 0).value, 0x00102030u);
    info.type = TBltType::NormalDA;
    info.opacity = 128;
    const NRECT r(1, 0, 1, 1);
    EXPECT_TRUE(dst.Blt(&info, &src, &r));
    EXPECT_EQ(dst.PixelGet(1, 0).value, 0x80102030u);
}

TEST(CImage32, StretchRepeatsOrSkipsSourcePixels) {
    CImage32 src(4, 2);
    Pattern(src);
    CImage32 big(8, 4);
    EXPECT_TRUE(big.BltStr(&src));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(big.PixelGet(x, y), src.PixelGet(x / 2, y / 2)) << x << "," << y;

    CImage32 small(2, 1);
    EXPECT_TRUE(small.BltStr(0, 0, 2, 1, &src));
    EXPECT_EQ(small.PixelGet(0, 0), src.PixelGet(0, 0));
    EXPECT_EQ(small.PixelGet(1, 0), src.PixelGet(2, 0));

    // Partly outside the destination: only the visible part, sampled in place.
    CImage32 part(4, 4);
    part.Fill(Bpp32(0));
    EXPECT_TRUE(part.BltStr(-2, 0, 8, 4, &src));
    EXPECT_EQ(part.PixelGet(0, 0), src.PixelGet(1, 0));
    EXPECT_EQ(part.PixelGet(3, 3), src.PixelGet(2, 1));
    EXPECT_FALSE(part.BltStr(4, 0, 4, 4, &src));
    EXPECT_FALSE(part.BltStr(0, 0, 0, 4, &src));
}

// Source (-1, 0, 3, 1) into destination (-3, 0, 4, 1): after clipping one
// destination pixel is left, but its width comes out a hair above 1 and rounds
// up to 2. The second pixel would sample column 2 of a 2-pixel row, which is
// the next row's first pixel (or past the block on the last row); it lies
// outside the destination rectangle and must stay as it was. On a wider source
// column 2 exists, but it lies past the source rectangle just the same.
TEST(CImage32, StretchNeverSamplesPastTheSourceRow) {
    for (int width : {2, 5}) {
        CImage32 src(width, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < width; ++x) src.PixelSet(x, y, Bpp32(0xFF000001u + x + width * y));
        const CBltInfo<TBpp32> copy;
        for (int sy : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "width " << width << " row " << sy);
            CImage32 dst(4, 1);
            dst.Fill(Bpp32(0x12345678u));
            EXPECT_TRUE(dst.BltStr(&copy, -3, 0, 4, 1, &src, -1, sy, 3, 1));
            EXPECT_EQ(dst.PixelGet(0, 0), src.PixelGet(1, sy));  // source x 1.25
            for (int x = 1; x < 4; ++x) EXPECT_EQ(dst.PixelGet(x, 0).value, 0x12345678u) << x;
        }
    }
}

// A source wider than 32767 pixels has 16.16 positions beyond 32 bits; the
// stretch must still sample the right pixels.
TEST(CImage32, StretchOfAVeryWideSource) {
    const int width = 40000;
    CImage32 src(width, 1);
    for (int x = 0; x < width; ++x) src.PixelSet(x, 0, Bpp32(0xFF000000u | static_cast<uint32_t>(x)));
    CImage32 dst(10, 1);
    EXPECT_TRUE(dst.BltStr(&src));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(dst.PixelGet(i, 0).value & 0xFFFFFF, static_cast<uint32_t>(i * 4000)) << i;

    CImage32 whole(4, 1);
    EXPECT_TRUE(whole.BltStr(0, 0, 4, 1, &src));
    EXPECT_EQ(whole.PixelGet(3, 0).value, 0xFF000000u | 30000);

    // A source rectangle far to the right: its start alone is beyond 32 bits.
    const CBltInfo<TBpp32> copy;
    CImage32 tail(8, 1);
    EXPECT_TRUE(tail.BltStr(&copy, 0, 0, 8, 1, &src, 36000, 0, 4, 1));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(tail.PixelGet(i, 0).value & 0xFFFFFF, 36000u + i / 2) << i;
}

TEST(CImage32, FilterTypes) {
    const TBpp32 px = Bpp32(0xC0804020u);
    const struct {
        TFilterType type;
        uint32_t colour, result;
    } cases[] = {
        {FILTER_AND, 0xFF00FF00u, 0xC0004000u}, {FILTER_OR, 0xFF000000u, 0xFF804020u},
        {FILTER_XOR, 0x000000FFu, 0xC08040DFu}, {FILTER_NOT, 0u, 0x3F7FBFDFu},
        {FILTER_GREY, 0u, 0xC04F4F4Fu},         {static_cast<TFilterType>(7), 0xFFFFFFFFu, 0xC0804020u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        CImage32 img(2, 2);
        img.Fill(px);
        EXPECT_TRUE(img.Filter(c.type, Bpp32(c.colour)));
        EXPECT_EQ(img.PixelGet(1, 1).value, c.result);
    }

    // Luminance to alpha: white goes transparent, black keeps full alpha.
    CImage32 lines(2, 1);
    lines.PixelSet(0, 0, Bpp32(0xFFFFFFFFu));
    lines.PixelSet(1, 0, Bpp32(0xFF000000u));
    EXPECT_TRUE(lines.Filter(FILTER_Y_TO_ALPHA, Bpp32(0xFF0000FFu)));
    EXPECT_EQ(lines.PixelGet(0, 0).value, 0x000000FFu);
    EXPECT_EQ(lines.PixelGet(1, 0).value, 0xFF0000FFu);

    // Over a colour: a half-transparent white over opaque black, alpha of the colour.
    CImage32 over(1, 1);
    over.Fill(Bpp32(0x80FFFFFFu));
    EXPECT_TRUE(over.Filter(FILTER_OVER_COLOR, Bpp32(0xFF000000u)));
    EXPECT_EQ(over.PixelGet(0, 0).value, 0xFF808080u);

    // Only the rectangle changes, and a rectangle outside is refused.
    CImage32 part(3, 1);
    part.Fill(px);
    EXPECT_TRUE(part.Filter(1, 0, 1, 1, FILTER_NOT, Bpp32(0)));
    EXPECT_EQ(part.PixelGet(0, 0), px);
    EXPECT_EQ(part.PixelGet(2, 0), px);
    EXPECT_FALSE(part.Filter(3, 0, 1, 1, FILTER_NOT, Bpp32(0)));
}

TEST(CImage8, FilterTypes) {
    const struct {
        TFilterType type;
        uint8_t v, result;
    } cases[] = {{FILTER_AND, 0x0F, 0x05},
                 {FILTER_OR, 0xF0, 0xF5},
                 {FILTER_XOR, 0xFF, 0x3A},
                 {FILTER_NOT, 0, 0x3A},
                 {FILTER_GREY, 0xFF, 0xC5}};
    for (const auto& c : cases) {
        CImage8 img(2, 1);
        img.Fill(TBpp8(0xC5));
        EXPECT_TRUE(img.Filter(c.type, TBpp8(c.v)));
        EXPECT_EQ(img.PixelGet(1, 0).value, c.result) << static_cast<int>(c.type);
    }
}

TEST(CImage32, PremultipliedAlphaBothWays) {
    CImage32 img(4, 1);
    img.PixelSet(0, 0, Bpp32(128, 100, 50, 255));
    img.PixelSet(1, 0, Bpp32(0, 100, 50, 255));    // alpha 0 is left alone
    img.PixelSet(2, 0, Bpp32(255, 100, 50, 255));  // and so is 255
    img.PixelSet(3, 0, Bpp32(2, 1, 0, 0));
    img.RevertPremultipliedAlpha();
    EXPECT_EQ(img.PixelGet(0, 0).value, Bpp32(128, 199, 99, 255).value);
    EXPECT_EQ(img.PixelGet(1, 0).value, Bpp32(0, 100, 50, 255).value);
    EXPECT_EQ(img.PixelGet(2, 0).value, Bpp32(255, 100, 50, 255).value);
    EXPECT_EQ(img.PixelGet(3, 0).value, Bpp32(2, 127, 0, 0).value);
    img.DoPremultipliedAlpha();
    EXPECT_EQ(img.PixelGet(0, 0).value, Bpp32(128, 99, 49, 128).value);
    EXPECT_EQ(img.PixelGet(1, 0).value, Bpp32(0, 100, 50, 255).value);
}

// Colour 1 at x, y of a checkerboard of period size with the given offsets.
bool CheckerFirst(int x, int y, int size, int ox, int oy) {
    const auto cell = [size](int v) { return (((v % size) + size) % size) < size / 2; };
    return cell(x - ox) == cell(y - oy);
}

TEST(CImage32, FillCheckerSquaresAndOffsets) {
    const TBpp32 white = Bpp32(0xFFFFFFFFu), grey = Bpp32(0xFFCCCCCCu);
    const struct {
        int ox, oy, sameAsOx, sameAsOy;
    } cases[] = {{0, 0, 0, 0}, {4, 0, 4, 0}, {-12, 0, 4, 0}, {3, 21, 3, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ox << "," << c.oy);
        CImage32 img(40, 24);
        EXPECT_TRUE(img.FillChecker(white, grey, 16, c.ox, c.oy));
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(img.PixelGet(x, y), CheckerFirst(x, y, 16, c.sameAsOx, c.sameAsOy) ? white : grey)
                    << x << "," << y;
    }
    CImage32 img(16, 16);
    img.FillChecker(white, grey, 16);
    EXPECT_EQ(img.PixelGet(7, 7), white);
    EXPECT_EQ(img.PixelGet(8, 7), grey);
    EXPECT_EQ(img.PixelGet(8, 8), white);
}

// A size of 0 or below has no pattern; it must not divide by zero.
TEST(CImage32, CheckerOfNoSizeDrawsNothing) {
    CImage32 img(4, 4);
    img.Fill(Bpp32(0x12345678u));
    for (int size : {0, -16}) {
        EXPECT_FALSE(img.FillChecker(Bpp32(0xFFFFFFFFu), Bpp32(0xFF000000u), size, 3, 3));
        EXPECT_FALSE(img.MergeChecker(Bpp32(0xFFFFFFFFu), Bpp32(0xFF000000u), size, 3, 3));
    }
    EXPECT_TRUE(img.IsFlat(Bpp32(0x12345678u)));
}

TEST(CImage32, MergeColourAndCheckerPutABackgroundUnderTheImage) {
    CImage32 img(3, 1);
    img.PixelSet(0, 0, Bpp32(0x80000000u));  // half-transparent black
    img.PixelSet(1, 0, Bpp32(0x00123456u));  // transparent: takes the background
    img.PixelSet(2, 0, Bpp32(0xFF010203u));  // opaque: unchanged
    CImage32 checker(img);
    EXPECT_TRUE(img.MergeColor(Bpp32(0xFFFFFFFFu)));
    EXPECT_EQ(img.PixelGet(0, 0).value, 0xFF7F7F7Fu);
    EXPECT_EQ(img.PixelGet(1, 0).value, 0xFFFFFFFFu);
    EXPECT_EQ(img.PixelGet(2, 0).value, 0xFF010203u);

    // Period 2: one-pixel squares, so pixel 1 lies on the second colour.
    EXPECT_TRUE(checker.MergeChecker(Bpp32(0xFFFFFFFFu), Bpp32(0xFF000000u), 2));
    EXPECT_EQ(checker.PixelGet(0, 0).value, 0xFF7F7F7Fu);
    EXPECT_EQ(checker.PixelGet(1, 0).value, 0xFF000000u);
    EXPECT_EQ(checker.PixelGet(2, 0).value, 0xFF010203u);
    EXPECT_FALSE(checker.MergeColor(0, 1, 3, 1, Bpp32(0)));
}

TEST(CImage32, VerticalRamp) {
    CImage32 img(2, 4);
    img.Fill(Bpp32(0xFF000000u), Bpp32(0xFFFFFFFFu));
    const uint32_t grey[] = {0, 63, 127, 191};
    for (int y = 0; y < 4; ++y) EXPECT_EQ(img.PixelGet(1, y).value, 0xFF000000u | grey[y] * 0x010101u) << y;
}

TEST(LinearImageSpans, HorizontalAndVertical) {
    CImage32 img(12, 12);
    const TBpp32 red = Bpp32(0xFFFF0000u);
    img.Fill(Bpp32(0));
    EXPECT_TRUE(img.DrawXLine(10, 5, 2, red, 255));
    for (int x = 0; x < 12; ++x) EXPECT_EQ(img.PixelGet(x, 2), x >= 5 && x <= 10 ? red : Bpp32(0)) << x;
    EXPECT_FALSE(img.DrawXLine(-20, -1, 2, red, 255));
    EXPECT_FALSE(img.DrawXLine(12, 30, 2, red, 255));
    EXPECT_FALSE(img.DrawXLine(0, 5, 12, red, 255));
    EXPECT_TRUE(img.DrawXLine(-5, 30, 3, red, 255));
    EXPECT_EQ(img.PixelGet(11, 3), red);

    EXPECT_TRUE(img.DrawYLine(0, 9, -4, red, 128));  // onto alpha 0: alpha 128
    EXPECT_EQ(img.PixelGet(0, 0).value, 0x80FF0000u);
    EXPECT_EQ(img.PixelGet(0, 9).value, 0x80FF0000u);
    EXPECT_EQ(img.PixelGet(0, 10).value, 0u);
    EXPECT_FALSE(img.DrawYLine(12, 0, 5, red, 255));

    CImage8 g(6, 1);
    g.Fill(TBpp8(0));
    EXPECT_TRUE(g.DrawXLine(4, 1, 0, TBpp8(200), 128));
    EXPECT_EQ(g.PixelGet(0, 0).value, 0);
    EXPECT_EQ(g.PixelGet(1, 0).value, 100);
    EXPECT_EQ(g.PixelGet(4, 0).value, 100);
    EXPECT_FALSE(g.DrawXLine(0, 5, -1, TBpp8(200), 128));
}

TEST(LinearImageSpans, AntiAliasedHorizontal) {
    CImage8 g(8, 1);
    g.Fill(TBpp8(0));
    EXPECT_TRUE(g.DrawXLineAA(2.25, 4.5, 0, TBpp8(255), 255));
    EXPECT_EQ(g.PixelGet(2, 0).value, 192);
    EXPECT_EQ(g.PixelGet(3, 0).value, 255);
    EXPECT_EQ(g.PixelGet(4, 0).value, 127);
    EXPECT_FALSE(g.DrawXLineAA(0, 4, 1, TBpp8(255), 255));

    CImage32 c(8, 1);
    c.Fill(Bpp32(0));
    EXPECT_TRUE(c.DrawXLineAA(4.5, 2.25, 0, Bpp32(0xFF0000FFu), 255));
    EXPECT_EQ(c.PixelGet(3, 0).value, 0xFF0000FFu);
    EXPECT_EQ(c.PixelGet(2, 0).a, 192);
}

// Opacity of each row after DrawYLineAA at full opacity, alpha 0 destination.
std::vector<int> YLineAlphas(double y0, double y1, int height) {
    CImage32 img(1, height);
    img.Fill(Bpp32(0));
    img.DrawYLineAA(0, y0, y1, Bpp32(0xFF000000u), 255);
    std::vector<int> a;
    for (int y = 0; y < height; ++y) a.push_back(img.PixelGet(0, y).a);
    return a;
}

TEST(LinearImageSpans, AntiAliasedVertical) {
    const struct {
        double y0, y1;
        std::vector<int> alphas;
    } cases[] = {
        {2.25, 2.75, {0, 0, 127, 0, 0}},    // within one row: the covered length
        {1.5, 3.25, {0, 128, 255, 63, 0}},  // first row from its fraction, last to its fraction
        {3.25, 1.5, {0, 128, 255, 63, 0}},  // either order
        {-3.0, 1.5, {255, 127, 0, 0, 0}},
        // A span cut at the image edge still covers the edge row partly.
        {3.5, 9.0, {0, 0, 0, 128, 255}},
        {4.5, 9.0, {0, 0, 0, 0, 128}},
        {-0.5, 0.5, {127, 0, 0, 0, 0}},  // starting above the image: row 0 half covered
        {-0.5, 2.0, {255, 255, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y0 << ".." << c.y1);
        EXPECT_EQ(YLineAlphas(c.y0, c.y1, 5), c.alphas);
    }
    CImage32 img(2, 2);
    EXPECT_FALSE(img.DrawYLineAA(2, 0.0, 1.0, Bpp32(0), 255));
    EXPECT_FALSE(img.DrawYLineAA(0, -2.0, -0.5, Bpp32(0), 255));
    EXPECT_FALSE(img.DrawYLineAA(0, 2.0, 3.0, Bpp32(0), 255));
    EXPECT_FALSE(img.DrawYLineAA(0, NAN, 1.0, Bpp32(0), 255));
}

TYPED_TEST(LinearImageOps, BlendedFills) {
    using T = typename TypeParam::PixelType;
    if constexpr (std::is_same_v<T, TBpp8>) {
        TypeParam img(2, 1);
        img.Fill(TBpp8(0));
        EXPECT_TRUE(img.Fill(TBpp8(200), 128));
        EXPECT_EQ(img.PixelGet(1, 0).value, 100);
    } else if constexpr (std::is_same_v<T, TBpp16>) {
        TypeParam img(2, 1);
        img.Fill(TBpp16(0));
        EXPECT_TRUE(img.Fill(0, 0, 1, 1, TBpp16(65535), 32768));
        EXPECT_EQ(img.PixelGet(0, 0).value, 32767);  // (65535 * 32768) >> 16
        EXPECT_EQ(img.PixelGet(1, 0).value, 0);
    } else if constexpr (std::is_same_v<T, TBpp32>) {
        TypeParam img(2, 1);
        img.Fill(Bpp32(0));
        EXPECT_TRUE(img.Fill(Bpp32(0xFF204060u), 128));  // onto alpha 0: alpha from the opacity
        EXPECT_EQ(img.PixelGet(1, 0).value, 0x80204060u);
        const NRECT r(0, 0, 1, 1);
        EXPECT_TRUE(img.Fill(&r, Bpp32(0xFFFFFFFFu)));
        EXPECT_EQ(img.PixelGet(0, 0).value, 0xFFFFFFFFu);
    } else if constexpr (std::is_same_v<T, TBpp64>) {
        TypeParam img(2, 1);
        img.Fill(Bpp64(0));
        EXPECT_TRUE(img.Fill(Bpp64(0xFFFFFFFFFFFFFFFFull), 65535));  // keeps the destination alpha
        EXPECT_EQ(img.PixelGet(1, 0).value, 0x0000FFFFFFFFFFFFull);
    }
    if constexpr (!std::is_same_v<T, TBpp1>) {
        TypeParam img(3, 3);
        img.Fill(Pix<T>(0));
        CFillInfo<T> info;
        info.color = Pix<T>(5);
        EXPECT_TRUE(img.Fill(&info, 1, 1, 5, 5));
        EXPECT_EQ(img.PixelGet(2, 2), Pix<T>(5));
        EXPECT_EQ(img.PixelGet(0, 2), Pix<T>(0));
        EXPECT_FALSE(img.Fill(&info, 3, 0, 1, 1));
        EXPECT_TRUE(img.Fill(&info));
        EXPECT_TRUE(img.IsFlat(Pix<T>(5)));
    }
}

}  // namespace
