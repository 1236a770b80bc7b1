/*
 * Checks the linear image classes, mostly as a typed suite run once per type in
 * kvtest::LinearImages, with a few tests pinned to one bit depth. The tests cover how sizes are
 * clamped, checked for overflow and allocated, how a failed allocation falls back to a 1 x 1
 * image, and how reads and writes outside the image behave. Other tests pin the 1-bit layout, the
 * blended and wrapped pixel accessors, 2x2 averaging, the flatness and transparency checks, deep
 * copies and the row interface. Pattern and Pix come from the shared test support.
 */
#include "engine/image/image.h"

#include <gtest/gtest.h>

#include <climits>

#include "engine/image/blt.h"
#include "tests/support/image_test_support.h"

namespace {

using namespace neet;
using kvtest::Pattern;
using kvtest::Pix;

// Empty fixture; it exists only so TYPED_TEST_SUITE can instantiate each test for every image type
// in the list.
template <class Img>
class LinearImage : public ::testing::Test {};
TYPED_TEST_SUITE(LinearImage, kvtest::LinearImages);

TYPED_TEST(LinearImage, SizesBelowOneBecomeOne) {
    TypeParam img(0, -5);
    EXPECT_EQ(img.Width(), 1);
    EXPECT_EQ(img.Height(), 1);
    EXPECT_TRUE(img.Resize(0, -5));  // compared before clamping: allocates again
    EXPECT_EQ(img.Width(), 1);
    EXPECT_EQ(img.Height(), 1);
    // The reallocated 1 x 1 image must have a real block, not just a reported size.
    EXPECT_NE(img.PixelAddress(0, 0), nullptr);
}

TYPED_TEST(LinearImage, ResizeToTheSameSizeKeepsThePixels) {
    using T = typename TypeParam::PixelType;
    TypeParam img(9, 4);
    Pattern(img);
    EXPECT_TRUE(img.Resize(9, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 9; ++x) ASSERT_EQ(img.PixelGet(x, y), Pix<T>(x + y * 7)) << x << "," << y;
}

// After Free the image has no block while keeping its size; a Resize to that
// same size must allocate again instead of reporting the old pixels as kept.
TYPED_TEST(LinearImage, ResizeAfterFreeAllocates) {
    using T = typename TypeParam::PixelType;
    TypeParam img(5, 3);
    img.Free();
    EXPECT_EQ(img.PixelAddress(0, 0), nullptr);
    ASSERT_TRUE(img.Resize(5, 3));
    ASSERT_NE(img.PixelAddress(4, 2), nullptr);
    img.PixelSet(4, 2, Pix<T>(1));
    EXPECT_EQ(img.PixelGet(4, 2), Pix<T>(1));
}

TYPED_TEST(LinearImage, CoordinatesOutsideReadZeroAndWriteNothing) {
    using T = typename TypeParam::PixelType;
    TypeParam img(4, 3);
    img.Fill(Pix<T>(1));
    // INT_MIN and INT_MAX test the bounds check at the limits of int, not just one step outside
    // the image.
    const int outside[][2] = {{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {INT_MIN, 0}, {0, INT_MAX}};
    for (const auto& p : outside) {
        SCOPED_TRACE(testing::Message() << p[0] << "," << p[1]);
        EXPECT_EQ(img.PixelAddress(p[0], p[1]), nullptr);
        EXPECT_EQ(img.PixelGet(p[0], p[1]), T(0));
        img.PixelSet(p[0], p[1], Pix<T>(0));
    }
    // A single stray write from the loop above would break flatness, so this proves that no
    // outside PixelSet landed anywhere.
    EXPECT_TRUE(img.IsFlat(Pix<T>(1)));
}

// A forced failure leaves a usable 1 x 1 image and sets the process-wide flag
// for good, even after later allocations succeed.
TYPED_TEST(LinearImage, FailedAllocationLeavesAUsableOnePixelImage) {
    using T = typename TypeParam::PixelType;
    TypeParam img(8, 8);
    {
        // While the limit object is alive, the test expects allocations of this size to fail; both
        // Resize and the constructor must then fall back to 1 x 1.
        kvtest::MallocLimit limit(64);
        EXPECT_FALSE(img.Resize(200, 100));
        EXPECT_TRUE(NImageMallocFailed());
        TypeParam constructed(300, 300);
        EXPECT_EQ(constructed.Width(), 1);
        EXPECT_EQ(constructed.Height(), 1);
    }
    EXPECT_EQ(img.Width(), 1);
    EXPECT_EQ(img.Height(), 1);
    img.PixelSet(0, 0, Pix<T>(1));
    EXPECT_EQ(img.PixelGet(0, 0), Pix<T>(1));
    img.Fill(Pix<T>(3));
    EXPECT_EQ(img.PixelGet(0, 0), Pix<T>(3));
    // x = 1 is outside the fallback 1 x 1 image, so it reads 0 even though Fill wrote 3.
    EXPECT_EQ(img.PixelGet(1, 0), T(0));

    // Copy into a failed image copies the part that fits.
    TypeParam src(5, 5);
    Pattern(src);
    {
        kvtest::MallocLimit limit(4);
        // Under a 4-byte limit the 5 x 5 copy cannot allocate, so only source pixel (0, 0) fits
        // the failed image.
        img.Copy(&src);
    }
    EXPECT_EQ(img.Width(), 1);
    EXPECT_EQ(img.PixelGet(0, 0), src.PixelGet(0, 0));

    // Once the limit is gone, Resize works normally again, yet the flag stays set.
    EXPECT_TRUE(img.Resize(3, 3));
    EXPECT_EQ(img.Width(), 3);
    EXPECT_TRUE(NImageMallocFailed());
}

// Sizes whose pixel count (bytes for 1-bit images) reaches 2^31, or whose row
// does not fit a 32-bit stride, are refused outright: with 32-bit arithmetic
// their byte counts would wrap to a block far shorter than the image.
TEST(LinearImageSize, OverflowingSizesFailInsteadOfGettingAShortBlock) {
    CImage32 a(65536, 65536);  // 2^32 pixels: 16 GiB, a wrapped count of 0
    EXPECT_EQ(a.Width(), 1);
    // 65536 x 65537 is 2^32 + 65536 pixels; a 32-bit count would wrap to only 65536, far too small
    // for the image.
    EXPECT_FALSE(a.Resize(65536, 65537));
    EXPECT_EQ(a.Height(), 1);

    CImage64 b;
    EXPECT_FALSE(b.Resize(INT_MAX / 4, 1));  // 2^29 pixels, but a stride of 2^32 bytes
    EXPECT_EQ(b.Width(), 1);

    CImage1 c;
    EXPECT_FALSE(c.Resize(INT_MAX, 16));  // 2^28 bytes a row, 2^32 in all
    EXPECT_EQ(c.Width(), 1);

    CImage8 d;
    // 46341 is the smallest square side above 2^31 pixels: 46341^2 = 2147488281, while 46340^2 =
    // 2147395600 is still below it.
    EXPECT_FALSE(d.Resize(46341, 46341));  // just over 2^31 pixels
    EXPECT_TRUE(NImageMallocFailed());
}

TEST(CImage1, StrideAndBitOrder) {
    CImage1 img(9, 2);
    // Nine 1-bit pixels need two bytes per row, so the stride rounds up from 9 bits to 2 bytes.
    EXPECT_EQ(img.Stride(), 2);
    img.Fill(false);
    img.PixelSet(8, 1, TBpp1(1));
    int bit = -1;
    const TBpp1* byte = img.PixelAddress(8, 1, &bit);
    // Pixel 8 is bit 0 of byte 1, and pixel 3 is mask 0x08 of byte 0, so pixel x sits at bit x % 8
    // counted from the low end.
    EXPECT_EQ(bit, 0);
    EXPECT_EQ(byte, img.PixelAddressY(1) + 1);
    EXPECT_EQ(byte->value, 0x01);
    img.PixelSet(3, 1, TBpp1(3));  // only bit 0 of the value counts
    EXPECT_EQ(img.PixelAddressY(1)->value, 0x08);
    EXPECT_EQ(img.PixelGet8(5, 1).value, 0x08);
    // PixelSet8 writes the whole byte holding x = 2; 0xA5 has bits 0, 2, 5 and 7 set, so pixel 0
    // reads 1, pixel 1 reads 0 and pixel 7 reads 1.
    img.PixelSet8(2, 0, TBpp1(0xA5));
    EXPECT_EQ(img.PixelGet(0, 0).value, 1);
    EXPECT_EQ(img.PixelGet(1, 0).value, 0);
    EXPECT_EQ(img.PixelGet(7, 0).value, 1);
}

TEST(CImage1, SetRules) {
    CImage1 img(8, 1);
    img.Fill(false);
    // At opacity 127 the bit stays clear and at 128 it is set, so the 1-bit blend treats opacity
    // as a threshold at 128.
    img.PixelSetDA(0, 0, TBpp1(1), 127);
    img.PixelSetDA(1, 0, TBpp1(1), 128);
    img.PixelSetAbove(2, 0, TBpp1(1));
    img.PixelSetAbove(1, 0, TBpp1(0));  // only sets
    // 0x06 is bits 1 and 2: the DA write at 128 plus the Above write, with Above of 0 leaving bit
    // 1 alone.
    EXPECT_EQ(img.PixelGet8(0, 0).value, 0x06);
    img.PixelSetBelow(2, 0, TBpp1(1));  // only clears
    img.PixelSetBelow(1, 0, TBpp1(0));
    EXPECT_EQ(img.PixelGet8(0, 0).value, 0x04);
}

TEST(LinearImagePixels, LoopWrapsBothWays) {
    CImage8 g(4, 3);
    CImage32 c(4, 3);
    CImage1 b(4, 3);
    Pattern(g);
    Pattern(c);
    Pattern(b);
    const struct {
        int x, y, wx, wy;
    } cases[] = {{-1, -1, 3, 2}, {4, 3, 0, 0}, {-4, -3, 0, 0}, {-5, 7, 3, 1}, {INT_MIN, INT_MIN, 0, 1}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << "," << k.y);
        EXPECT_EQ(g.PixelGetLoop(k.x, k.y), g.PixelGet(k.wx, k.wy));
        EXPECT_EQ(c.PixelGetLoop(k.x, k.y), c.PixelGet(k.wx, k.wy));
        EXPECT_EQ(b.PixelGetLoop(k.x, k.y), b.PixelGet(k.wx, k.wy));
    }
}

TEST(CImage1, Average2x2CountsSetBits) {
    CImage1 img(5, 2);
    img.Fill(false);
    EXPECT_EQ(img.PixelGetAverage2x2(0, 0).value, 0);
    img.PixelSet(0, 0, TBpp1(1));
    img.PixelSet(1, 0, TBpp1(1));
    // Two set bits of four give 128, three give 192 and four give 255, so the count is scaled to
    // 0..255 and capped at the top.
    EXPECT_EQ(img.PixelGetAverage2x2(0, 0).value, 128);
    img.PixelSet(0, 1, TBpp1(1));
    EXPECT_EQ(img.PixelGetAverage2x2(0, 0).value, 192);
    img.PixelSet(1, 1, TBpp1(1));
    EXPECT_EQ(img.PixelGetAverage2x2(0, 0).value, 255);
    EXPECT_EQ(img.PixelGetAverage2x2NC(0, 0).value, 255);
    // At the last row the row below counts as 0.
    EXPECT_EQ(img.PixelGetAverage2x2(0, 1).value, 128);
    // At an odd width the spare bit beyond the last pixel takes part.
    img.PixelAddressY(0)->value |= 0x20;  // spare bit 5 of a 5-pixel row
    img.PixelSet(4, 0, TBpp1(1));
    EXPECT_EQ(img.PixelGetAverage2x2(4, 0).value, 128);
    EXPECT_EQ(img.PixelGetAverage2x2(5, 0).value, 0);  // beyond the width
    EXPECT_EQ(img.PixelGetAverage2x2(-2, 0).value, 0);
}

TYPED_TEST(LinearImage, Average2x2IsZeroWhenTheRightNeighbourIsOutside) {
    if constexpr (!std::is_same_v<TypeParam, CImage1>) {
        using T = typename TypeParam::PixelType;
        TypeParam img(4, 4);
        img.Fill(Pix<T>(2));
        // A right neighbour outside (x = 3), a row below outside (y = 3) or a negative x all give
        // zero instead of a partial average.
        EXPECT_EQ(img.PixelGetAverage2x2(3, 0), decltype(img.PixelGetAverage2x2(0, 0))(0));
        EXPECT_EQ(img.PixelGetAverage2x2(0, 3), decltype(img.PixelGetAverage2x2(0, 0))(0));
        EXPECT_EQ(img.PixelGetAverage2x2(-1, 0), decltype(img.PixelGetAverage2x2(0, 0))(0));
        EXPECT_EQ(img.PixelGetAverage2x2(2, 2), Pix<T>(2));  // four equal opaque pixels
    }
}

TEST(LinearImagePixels, Average2x2ClampAtOddSizes) {
    CImage8 g(3, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) g.PixelSet(x, y, TBpp8(static_cast<uint8_t>(10 * (x + 3 * y))));
    // (0 + 10 + 30 + 40) >> 2 = 20, the mean of the top-left 2 x 2 block.
    EXPECT_EQ(g.PixelGetAverage2x2Clamp(0, 0).value, (0 + 10 + 30 + 40) >> 2);
    EXPECT_EQ(g.PixelGetAverage2x2Clamp(2, 0).value, 20);  // last column: the pixel itself
    // The bottom row returns the pixel itself (60), not the mean with its right neighbour (65).
    EXPECT_EQ(g.PixelGetAverage2x2Clamp(0, 2).value, 60);  // last row
    EXPECT_EQ(g.PixelGetAverage2x2Clamp(9, 9).value, 80);  // clamped to the corner
    // Coordinates past the far edge are clamped to the corner, but a negative x is not clamped and
    // reads 0.
    EXPECT_EQ(g.PixelGetAverage2x2Clamp(-1, 0).value, 0);

    CImage32 c(3, 1);
    c.PixelSet(2, 0, Bpp32(0x80102030u));
    // At the last column a half-transparent pixel comes back unchanged, alpha and colour alike.
    EXPECT_EQ(c.PixelGetAverage2x2Clamp(2, 0).value, 0x80102030u);
}

TEST(CImage32, PixelGet2x2ReadsZeroOutside) {
    CImage32 c(2, 2);
    Pattern(c);
    TBpp32 p[4];
    ASSERT_TRUE(c.PixelGet2x2(0, 0, &p[0], &p[1], &p[2], &p[3]));
    EXPECT_EQ(p[3], c.PixelGet(1, 1));
    // At x = -1 the left column is outside and y = 2 is past the bottom, so p[0], p[2] and p[3]
    // read 0 and only p[1] holds a real pixel.
    ASSERT_TRUE(c.PixelGet2x2(-1, 1, &p[0], &p[1], &p[2], &p[3]));
    EXPECT_EQ(p[0].value, 0u);
    EXPECT_EQ(p[1], c.PixelGet(0, 1));
    EXPECT_EQ(p[3].value, 0u);
    p[0] = Bpp32(7);
    // Both calls put all four cells outside the image, so the function reports false and leaves
    // the outputs untouched.
    EXPECT_FALSE(c.PixelGet2x2(-2, 0, &p[0], &p[1], &p[2], &p[3]));
    EXPECT_FALSE(c.PixelGet2x2(2, 0, &p[0], &p[1], &p[2], &p[3]));
    EXPECT_EQ(p[0].value, 7u);  // nothing written on false
}

TEST(LinearImagePixels, BlendedSets) {
    CImage8 g(1, 1);
    g.Fill(TBpp8(0));
    // Opacity 128 blends 200 onto 0 to give 100; Above then keeps the larger value and Below the
    // smaller.
    g.PixelSet(0, 0, TBpp8(200), 128);
    EXPECT_EQ(g.PixelGet(0, 0).value, 100);
    g.PixelSet(0, 0, TBpp8(200), 0);
    EXPECT_EQ(g.PixelGet(0, 0).value, 100);
    g.PixelSetAbove(0, 0, TBpp8(90));
    EXPECT_EQ(g.PixelGet(0, 0).value, 100);
    g.PixelSetBelow(0, 0, TBpp8(90));
    EXPECT_EQ(g.PixelGet(0, 0).value, 90);

    CImage32 c(2, 1);
    c.Fill(Bpp32(0));
    c.PixelSetDA(0, 0, Bpp32(0xFF336699u), 128);  // onto alpha 0: colour kept, alpha scaled
    EXPECT_EQ(c.PixelGet(0, 0).value, 0x80336699u);
    // PA writes only where the destination already has alpha, so the alpha-0 pixel stays 0.
    c.PixelSetPA(1, 0, Bpp32(0xFFFFFFFFu), 255);  // only where there is alpha
    EXPECT_EQ(c.PixelGet(1, 0).value, 0u);
    c.PixelSetDA(1, 0, Bpp32(0xFF0000FFu), 255);
    EXPECT_EQ(c.PixelGet(1, 0).value, 0xFF0000FFu);
    c.PixelSetDA(1, 0, Bpp32(0x80FF0000u), 255);  // onto an opaque pixel: stays opaque
    EXPECT_EQ(c.PixelGet(1, 0).a, 255);
    // PixelGetZF returns the pixel while its alpha is nonzero and all zeros once the alpha is 0,
    // whatever the colour.
    EXPECT_EQ(c.PixelGetZF(0, 0).value, 0x80336699u);
    c.PixelSet(0, 0, Bpp32(0x00123456u));
    EXPECT_EQ(c.PixelGetZF(0, 0).value, 0u);
    c.PixelSet(0, 0, Bpp32(0xFFFFFFFFu));
    EXPECT_EQ(c.PixelGetY(0, 0), 255);
}

TEST(LinearImageFlatness, NeverFlatLooksOnlyAtTheDiagonals) {
    CImage8 line(1, 100);
    Pattern(line);
    EXPECT_FALSE(line.NeverFlat());  // too narrow to judge

    CImage32 abba(2, 2);
    const TBpp32 a = Bpp32(0xFF000001u), b = Bpp32(0xFF000002u);
    abba.PixelSet(0, 0, a);
    abba.PixelSet(1, 0, b);
    abba.PixelSet(0, 1, b);
    abba.PixelSet(1, 1, a);
    // Both diagonals hold equal ends (a, a and b, b), so NeverFlat reports false although the
    // pixels differ; once the main diagonal's ends differ it reports true.
    EXPECT_FALSE(abba.NeverFlat());
    abba.PixelSet(1, 1, b);
    EXPECT_TRUE(abba.NeverFlat());
}

TEST(LinearImageFlatness, OneBitTestsSeeTheSpareBits) {
    CImage1 img(5, 3);
    img.Fill(true);
    TBpp1 c(0);
    EXPECT_TRUE(img.IsFlat(&c));
    EXPECT_EQ(c.value, 1);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) img.PixelSet(x, y, TBpp1(0));
    // Fill(true) also set the spare bits past pixel 4, and clearing the pixels one at a time
    // leaves those bits set.
    EXPECT_FALSE(img.IsNull());  // the spare bits are still set
    img.Fill(false);
    EXPECT_TRUE(img.IsNull());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) img.PixelSet(x, y, TBpp1(1));
    // After Fill(false) the spare bits are 0 while every pixel is 1, so the row bytes are not
    // uniform and neither form of IsFlat reports flat.
    EXPECT_FALSE(img.IsFlat(&c));  // every pixel is 1, the spare bits are 0
    EXPECT_FALSE(img.IsFlat());
}

TYPED_TEST(LinearImage, IsFlatFindsASingleDifferentPixel) {
    using T = typename TypeParam::PixelType;
    TypeParam img(7, 5);
    img.Fill(Pix<T>(1));
    T out = Pix<T>(0);
    EXPECT_TRUE(img.IsFlat(&out));
    EXPECT_EQ(out, Pix<T>(1));
    // The single differing pixel is the bottom-right corner, the last pixel of the last row.
    img.PixelSet(6, 4, Pix<T>(2));
    EXPECT_FALSE(img.IsFlat(Pix<T>(1)));
    EXPECT_FALSE(img.IsFlat(&out));
}

TEST(CImage32, TransparentPixelsNormalise) {
    CImage32 c(3, 2);
    c.Fill(Bpp32(0x00FFFFFFu));
    EXPECT_TRUE(c.IsNull());
    EXPECT_TRUE(c.IncludeTransparency());
    // ClearColor zeroes the colour of alpha-0 pixels, which turns the whole transparent image into
    // flat 0.
    c.ClearColor();
    EXPECT_TRUE(c.IsFlat(Bpp32(0)));
    c.Fill(Bpp32(0xFF000000u));
    EXPECT_FALSE(c.IsNull());
    EXPECT_FALSE(c.IncludeTransparency());

    TBpp32 v = Bpp32(0x00ABCDEFu);
    CImage32::ClearColor(&v);
    EXPECT_EQ(v.value, 0u);

    CImage64 d(2, 2);
    d.Fill(Bpp64(0x0000FFFF00001234ull));
    d.PixelSet(1, 1, Bpp64(0x0001000000000001ull));
    d.ClearColor();
    EXPECT_EQ(d.PixelGet(0, 0).value, 0u);
    // A 64-bit pixel whose top 16 bits are nonzero keeps its colour, even when that value is only
    // 1.
    EXPECT_EQ(d.PixelGet(1, 1).value, 0x0001000000000001ull);
}

TYPED_TEST(LinearImage, CopiesAreDeep) {
    using T = typename TypeParam::PixelType;
    TypeParam src(11, 3);
    Pattern(src);
    TypeParam copy(src);
    TypeParam assigned;
    EXPECT_TRUE(assigned.Copy(src));
    for (TypeParam* img : {&copy, &assigned}) {
        ASSERT_EQ(img->Width(), 11);
        ASSERT_EQ(img->Height(), 3);
        // Distinct first-pixel addresses show that both the copy constructor and Copy own a
        // separate block.
        EXPECT_NE(img->PixelAddress(0, 0), src.PixelAddress(0, 0));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 11; ++x) ASSERT_EQ(img->PixelGet(x, y), src.PixelGet(x, y));
    }
    copy.PixelSet(0, 0, Pix<T>(1));
    // Pattern put 0 at (0, 0), so the source still reading 0 after the copy's write proves the two
    // blocks are independent.
    EXPECT_EQ(src.PixelGet(0, 0), Pix<T>(0));
    EXPECT_TRUE(assigned.Copy(&assigned));  // onto itself: nothing to do
    EXPECT_FALSE(assigned.Copy(static_cast<const TypeParam*>(nullptr)));
}

TEST(CImage1, CopyTakesTheSpareBitsAlong) {
    CImage1 src(3, 2);
    src.Fill(true);
    CImage1 copy(src);
    EXPECT_TRUE(copy.IsSame(&src));
    CImage1 other(3, 2);
    other.Fill(false);
    EXPECT_FALSE(other.IsSame(&src));
    CImage1 wider(4, 2);
    wider.Fill(true);
    // The same fill at a different width is not the same image.
    EXPECT_FALSE(wider.IsSame(&src));
}

// The row interface that lets one row template serve linear and tiled images.
template <class Img>
int RowsTouched(Img& img, int x, int w) {
    int rows = 0;
    // Rows -1 and Height are included on purpose; the helper must skip them, either through
    // IsLineColored or through a null CacheMT.
    for (int y = -1; y <= img.Height(); ++y) {
        if (!img.IsLineColored(x, y, w)) continue;
        auto* row = img.CacheMT(0, y);
        if (!row) continue;
        // CachePush may hand back a different pointer; the one it returns is the one passed to
        // CachePop.
        row = img.CachePush(row, x, y, w);
        ++rows;
        EXPECT_TRUE(img.CachePop(row, x, y, w));
    }
    return rows;
}

TYPED_TEST(LinearImage, RowInterfaceHandsOutTheImagesOwnRows) {
    TypeParam img(6, 4);
    // For a linear image CacheMT ignores x and returns the start of row y inside the image's own
    // block.
    EXPECT_EQ(img.CacheMT(5, 2), img.PixelAddress(0, 2));
    EXPECT_EQ(img.CachePush(3, 2, 0), img.PixelAddress(0, 2));
    EXPECT_EQ(img.CacheMT(0, -1), nullptr);
    EXPECT_EQ(img.CacheMT(0, 4), nullptr);
    // Only the four real rows are counted, so rows -1 and 4 were turned away.
    EXPECT_EQ(RowsTouched(img, 0, 6), 4);
    EXPECT_TRUE(img.ConsecutiveMemory());
}

TEST(CImageBase, FillTestClips) {
    CImage8 img(100, 100);
    // A rectangle that only partly overlaps the image still passes, while one fully outside or of
    // zero width fails.
    EXPECT_TRUE(img.FillTest(-10, -10, 20, 20));
    EXPECT_FALSE(img.FillTest(100, 0, 5, 5));
    EXPECT_FALSE(img.FillTest(0, 0, 0, 5));
}

}  // namespace
