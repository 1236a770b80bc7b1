/*
 * Tests how CTextBalloon::UpdateImage sizes its image and places text: line margins, alignment,
 * italics, outlines, column text, rotation, the 1-bit output, refusing oversized text, and a text
 * layer sized by UpdateText. Balloon builds each balloon with a 20-pixel cell, and Draw renders it
 * at 600 dpi. InkBox and NextBandTop locate text through non-transparent pixels only.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <string>

#include "document_test_support.h"
#include "engine/document/layer.h"
#include "engine/document/text_balloon.h"
#include "engine/image/image.h"

// Glyph pixels differ from one renderer to the next: these tests look at
// where text lands and how large the images are, never at glyph shapes.
namespace neet {
namespace {

// Every render in these tests uses the same dpi, so images from different tests compare directly.
constexpr int kDpi = 600;
constexpr int kCell = 20;  // the cell height of the balloons below, in pixels

// Returns a balloon with one line per entry, using the same font and cell size for every test.
CTextBalloon Balloon(std::initializer_list<const wchar_t*> lines) {
    CTextBalloon b;
    b.SetFont(L"MS UI Gothic", 128);
    b.unit = 1;  // sizes in pixels
    b.charSize = kCell;
    for (const wchar_t* l : lines) b.AddLine(l);
    return b;
}

// A failed render is reported as a test failure, but the image is still returned so the caller's
// checks can run.
CImage32 Draw(const CTextBalloon& b) {
    CImage32 out;
    EXPECT_TRUE(b.UpdateImage(&out, kDpi));
    return out;
}

// A pixel counts as ink when its alpha is not zero, so the text colour does not matter.
bool Inked(const CImage32& img, int x, int y) { return img.PixelGet(x, y).a != 0; }

// The box of the pixels that are not transparent within rows y0 … y1 − 1.
NRECT InkBox(const CImage32& img, int y0 = 0, int y1 = -1) {
    if (y1 < 0) y1 = img.Height();
    // The rectangle starts null and grows with each inked pixel, so an inkless range stays null.
    // NextBandTop relies on that. With the default y1 the scan covers the full height.
    NRECT r;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < img.Width(); ++x)
            if (Inked(img, x, y)) r.Add(x, y);
    return r;
}

// The first inked row at or after the first blank row below row `from`.
int NextBandTop(const CImage32& img, int from) {
    // The first loop skips the rest of the inked band at `from`, and the second skips the blank
    // rows after it. Without a later band the result is Height().
    int y = from;
    while (y < img.Height() && !InkBox(img, y, y + 1).IsNull()) ++y;
    while (y < img.Height() && InkBox(img, y, y + 1).IsNull()) ++y;
    return y;
}

// For margin 5 the image is 2 × 20 + 10 = 50 rows and the second line starts 25 below the first.
// For −5 it is 40 rows and the second line starts 15 below, overlapping the first.
TEST(TextBalloonImage, TheLineMarginFollowsEveryLine) {
    CTextBalloon one = Balloon({L"H"});
    const int top = InkBox(Draw(one)).y;
    for (int margin : {-5, 0, 5}) {
        CTextBalloon b = Balloon({L"H", L"H"});
        b.lineMargin = margin;
        const CImage32 img = Draw(b);
        // Negative: the block keeps the full height of both lines.
        EXPECT_EQ(img.Height(), 2 * kCell + (margin > 0 ? 2 * margin : 0)) << margin;
        EXPECT_EQ(InkBox(img).y, top) << margin;
        EXPECT_EQ(NextBandTop(img, top), kCell + margin + top) << margin << ": the second line moves by the margin";
    }
}

TEST(TextBalloonImage, AlignmentPlacesEachLineInTheBlock) {
    for (bool smooth : {true, false}) {
        CTextBalloon longLine = Balloon({L"HHHHHHHH"}), shortLine = Balloon({L"H"});
        longLine.antiAlias = shortLine.antiAlias = smooth;
        const int longW = Draw(longLine).Width();
        const CImage32 shortAlone = Draw(shortLine);
        const int shortW = shortAlone.Width(), inkLeft = InkBox(shortAlone).x;
        // The long line must be more than twice as wide so that the three alignments give distinct
        // positions.
        ASSERT_GT(longW, 2 * shortW);
        // The expected left ink of the short line for align 0, 1 and 2: left, centred by halving
        // both widths, and flush right. Each adds the short line's own ink offset. Rows kCell to
        // 2·kCell − 1 hold only the second line.
        const int want[] = {inkLeft, longW / 2 - shortW / 2 + inkLeft, longW - shortW + inkLeft};
        for (int align = 0; align < 3; ++align) {
            CTextBalloon b = Balloon({L"HHHHHHHH", L"H"});
            b.align = align;
            b.antiAlias = smooth;
            const CImage32 img = Draw(b);
            EXPECT_EQ(img.Width(), longW);
            EXPECT_EQ(InkBox(img, kCell, 2 * kCell).x, want[align]) << align << " " << smooth;
        }
    }
}

TEST(TextBalloonImage, ItalicTextIsHalfASizeWider) {
    CTextBalloon b = Balloon({L"Hello"});
    const CImage32 upright = Draw(b);
    b.italic = true;
    const CImage32 italic = Draw(b);
    // Italic text adds half a cell, 20 / 2 = 10 pixels, to the width and nothing to the height.
    EXPECT_EQ(italic.Width(), upright.Width() + kCell / 2);
    EXPECT_EQ(italic.Height(), upright.Height());
}

TEST(TextBalloonImage, AnOutlineRingsTheGlyphsByItsWidth) {
    CTextBalloon b = Balloon({L"Hi", L"there"});
    b.textColor = TBpp32(0xFFFF0000u);
    b.edgeColor = TBpp32(0xFF0000FFu);
    for (bool smooth : {true, false}) {
        b.antiAlias = smooth;
        b.edgePixel = 0;
        const CImage32 plain = Draw(b);
        const NRECT ink = InkBox(plain);
        b.edgePixel = 3;
        const CImage32 edged = Draw(b);
        // An outline of 3 adds 3 pixels on each side: 6 to the width and 6 to the height.
        EXPECT_EQ(edged.Width(), plain.Width() + 6) << smooth;
        EXPECT_EQ(edged.Height(), plain.Height() + 6) << smooth;
        // The glyphs move in by 3 and the ring reaches 3 beyond them.
        EXPECT_EQ(InkBox(edged), NRECT(ink.x, ink.y, ink.w + 6, ink.h + 6)) << smooth;
        int ring = 0, glyph = 0;
        for (int y = 0; y < edged.Height(); ++y)
            for (int x = 0; x < edged.Width(); ++x) {
                ring += edged.PixelGet(x, y).value == 0xFF0000FFu;
                glyph += edged.PixelGet(x, y).value == 0xFFFF0000u;
            }
        EXPECT_GT(ring, 0) << "the ring in the edge colour";
        EXPECT_GT(glyph, 0) << "the glyphs over it in the text colour";
        // The top-left corner stays transparent, so the outline does not fill the image
        // background.
        EXPECT_EQ(edged.PixelGet(0, 0).value >> 24, 0u);
        b.edgePixel = -4;
        EXPECT_EQ(Draw(b).Width(), plain.Width()) << "a negative outline is none";
    }
}

// The column image is the row image turned a quarter clockwise: turned(x, y) = flat(y, H − 1 − x).
// For x = 0 this reads flat's last row, so the line's start ends up on top. The 1-bit output swaps
// width and height the same way.
TEST(TextBalloonImage, AColumnIsTurnedClockwiseWithTheLineStartOnTop) {
    CTextBalloon b = Balloon({L"Hi!"});
    const CImage32 flat = Draw(b);
    b.column = true;
    const CImage32 turned = Draw(b);
    ASSERT_EQ(turned.Width(), flat.Height());
    ASSERT_EQ(turned.Height(), flat.Width());
    const int H = flat.Height();
    for (int y = 0; y < turned.Height(); ++y)
        for (int x = 0; x < turned.Width(); ++x)
            ASSERT_EQ(turned.PixelGet(x, y).value, flat.PixelGet(y, H - 1 - x).value) << x << "," << y;

    CImage1 bits;
    ASSERT_TRUE(b.UpdateImage(&bits, kDpi));
    EXPECT_EQ(bits.Width(), flat.Height());
    EXPECT_EQ(bits.Height(), flat.Width());
}

TEST(TextBalloonImage, ARotationWidensTheImageToTheTurnedBox) {
    CTextBalloon b = Balloon({L"HHHHH"});
    const CImage32 flat = Draw(b);
    b.rotRad = std::numbers::pi / 2;
    const CImage32 turned = Draw(b);
    // At π/2 the sides swap, within one pixel allowed for the rounding of the turned box.
    EXPECT_GE(turned.Width(), flat.Height());
    EXPECT_LE(turned.Width(), flat.Height() + 1);
    EXPECT_GE(turned.Height(), flat.Width());
    EXPECT_LE(turned.Height(), flat.Width() + 1);
    const NRECT ink = InkBox(turned);
    EXPECT_GT(ink.h, ink.w) << "a line standing upright";

    // A rotation that is no number leaves the text unturned instead of empty.
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        b.rotRad = bad;
        const CImage32 img = Draw(b);
        ASSERT_EQ(img.Width(), flat.Width());
        EXPECT_EQ(InkBox(img), InkBox(flat));
    }
}

// The 1-bit output ignores both the outline and the rotation. Its set bits match the ink of a
// plain, unsmoothed, unrotated render pixel for pixel.
TEST(TextBalloonImage, BitsHaveTheBlockSizeWithoutOutline) {
    CTextBalloon b = Balloon({L"Hi", L"there"});
    b.edgePixel = 5;
    b.rotRad = 1.0;
    b.antiAlias = false;
    CImage1 bits;
    ASSERT_TRUE(b.UpdateImage(&bits, kDpi));
    b.edgePixel = 0;
    b.rotRad = 0;
    const CImage32 plain = Draw(b);
    ASSERT_EQ(bits.Width(), plain.Width());
    ASSERT_EQ(bits.Height(), plain.Height());
    for (int y = 0; y < plain.Height(); ++y)
        for (int x = 0; x < plain.Width(); ++x)
            ASSERT_EQ(bits.PixelGet(x, y).value != 0, Inked(plain, x, y)) << x << "," << y;
}

TEST(TextBalloonImage, TextTooLargeForAnImageIsRefused) {
    CTextBalloon b = Balloon({});
    // 2000 lines of 20 rows each need 40,000 rows, which UpdateImage refuses.
    for (int i = 0; i < 2000; ++i) b.AddLine(L"H");  // 40,000 rows
    CImage32 out(50, 50);
    EXPECT_FALSE(b.UpdateImage(&out, kDpi));
    // On refusal the 50 × 50 image is replaced by a 1-pixel-wide image whose pixel is transparent
    // zero.
    EXPECT_EQ(out.Width(), 1);
    EXPECT_EQ(out.PixelGet(0, 0).value, 0u);
    CImage1 bits;
    EXPECT_FALSE(b.UpdateImage(&bits, kDpi));
}

// UpdateText sizes the layer to the balloon's image and keeps the text offset, so the allocated
// area starts at (40, 30).
TEST(TextBalloonImage, ATextLayerGrowsFromItsTextOffset) {
    kvtest::TestDoc d(400, 300);
    CMangaLayer layer;
    d.Add(layer, LayerTypeText);
    layer.textOffsetX = 40;
    layer.textOffsetY = 30;
    layer.textBalloon = Balloon({L"Hi"});
    ASSERT_TRUE(UpdateText(&layer, &layer.textBalloon));
    const CImage32 once = Draw(layer.textBalloon);
    EXPECT_EQ(layer.Width(), once.Width());
    EXPECT_EQ(layer.Height(), once.Height());
    // The first level width is half the image width rounded down to an even count. A 38-pixel-wide
    // image gives (19 + 1) / 2 × 2 = 20.
    EXPECT_EQ(layer.mip32.Level(1)->Width(), (once.Width() / 2 + 1) / 2 * 2);
    layer.textBalloon.AddLine(L"there, and longer");
    ASSERT_TRUE(UpdateText(&layer, &layer.textBalloon));
    EXPECT_GT(layer.Width(), once.Width());
    // Both lines use the same cell, so two lines are exactly twice the height of one.
    EXPECT_EQ(layer.Height(), 2 * once.Height());
    EXPECT_EQ(layer.textOffsetX, 40);
    EXPECT_EQ(layer.textOffsetY, 30);
    EXPECT_EQ(layer.AllocatedRect(), NRECT(40, 30, layer.Width(), layer.Height()));
}

}  // namespace
}  // namespace neet
