/*
 * Exercises CTextRender drawing into a 200 x 80 white display image through its memory device
 * context, and CFontList's listing of font families. The last argument of DrawString chooses
 * between drawing and only measuring. Either way the rectangle it reports is what the tests
 * compare, and those rectangles are checked against per-character advances taken with DrawChar.
 * Canvas fixes one face at character size 20, so every reported cell is 20 pixels high. Inked
 * counts non-white pixels to tell whether anything was drawn.
 */
#include "engine/image/text_render.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/image/image.h"
#include "engine/image/image_view.h"
#include "engine/image/memory_image.h"

namespace neet {
namespace {

// A white display image and a renderer of a fixed, measurable style.
struct Canvas {
    CImageViewWin32 view{200, 80};
    CTextRender text;
    Canvas() {
        view.Fill(TBpp32(0xFFFFFFFFu));
        text.SetFont(L"MS UI Gothic", 128);
        text.SetCharSize(20);
    }
    win::HDC dc() const { return view.MemoryDC(); }
    // Brackets DrawChar between SetStyle and ReleaseStyle and returns the width of the rectangle
    // it reports, which is the character's advance with the margin setting at that time.
    int Advance(wchar_t c) {
        NRECT r;
        text.SetStyle(dc());
        text.DrawChar(dc(), c, 0, 0, false, &r, false);
        text.ReleaseStyle(dc());
        return r.w;
    }
    // Pixels inside r that are not white.
    int Inked(const NRECT& r) const {
        // Counts each pixel of r whose value differs from the opaque white that Canvas fills with.
        int n = 0;
        for (int y = r.y; y < r.Bottom(); ++y)
            for (int x = r.x; x < r.Right(); ++x) n += view.PixelGet(x, y).value != 0xFFFFFFFFu;
        return n;
    }
};

TEST(TextRender, EmptyTextIsOnePixelWideAndOneCellHigh) {
    Canvas c;
    NRECT r;
    // Measuring an empty string at (7, 9) still reports a rectangle one pixel wide rather than
    // zero.
    c.text.DrawString(c.dc(), L"", 7, 9, &r, true);
    EXPECT_EQ(r, NRECT(7, 9, 1, 20)) << "a positive size is the cell height";
    EXPECT_EQ(c.Inked(NRECT(0, 0, 200, 80)), 0);
}

TEST(TextRender, MarginsWidenCellsOrPackCharacters) {
    Canvas c;
    const int a = c.Advance(L'H'), b = c.Advance(L'i');
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    struct Case {
        int margin, width;
    };
    // A margin of 0 or more follows every character, the last one too; a
    // negative one moves the next character closer and leaves cells as they are.
    const Case cases[] = {{0, a + b}, {3, a + 3 + b + 3}, {-2, a - 2 + b}};
    for (const Case& k : cases) {
        c.text.SetCharMargin(k.margin);
        NRECT r;
        c.text.DrawString(c.dc(), L"Hi", 5, 6, &r, false);
        EXPECT_EQ(r, NRECT(5, 6, k.width, 20)) << "margin " << k.margin;
    }
    EXPECT_EQ(c.Inked(NRECT(0, 0, 200, 80)), 0) << "measuring draws nothing";
}

TEST(TextRender, ACellPastTheClipIsMeasuredButNotDrawn) {
    Canvas c;
    const int a = c.Advance(L'H');
    const NRECT clip(0, 0, 10 + 2 * a - 1, 40);  // the second cell sticks out by one pixel
    c.text.clip = &clip;
    NRECT r;
    c.text.DrawString(c.dc(), L"HH", 10, 10, &r, true);
    // The reported width still covers both cells: the clip stops drawing, not measuring.
    EXPECT_EQ(r, NRECT(10, 10, 2 * a, 20));
    EXPECT_GT(c.Inked(NRECT(10, 10, a, 20)), 0) << "the first cell is drawn";
    EXPECT_EQ(c.Inked(NRECT(10 + a, 0, 200 - 10 - a, 80)), 0) << "the second is not";
}

TEST(TextRender, NineAlignments) {
    Canvas c;
    NRECT size;
    c.text.DrawString(c.dc(), L"Ab", 0, 0, &size, false);
    const NRECT box(10, 20, 101, 51);
    // Centring uses integer halves. If size.w were 30, cx = 10 + 50 - 15 = 45. right puts the
    // text's right edge on box.Right().
    const int cx = 10 + 101 / 2 - size.w / 2, right = 10 + 101 - size.w;
    const int cy = 20 + 51 / 2 - size.h / 2, bottom = 20 + 51 - size.h;
    const int xs[3] = {10, cx, right}, ys[3] = {20, cy, bottom};
    // The expected rectangles assume alignments run row by row: align % 3 picks left, centre or
    // right, and align / 3 picks top, middle or bottom. So 4 is centred both ways and 8 is bottom
    // right.
    for (int align = 0; align < 9; ++align) {
        NRECT r;
        c.text.DrawStringAlign(c.dc(), L"Ab", &box, static_cast<TTextRenderAlign>(align), &r);
        EXPECT_EQ(r, NRECT(xs[align % 3], ys[align / 3], size.w, size.h)) << "alignment " << align;
    }
    NRECT r;
    c.text.DrawStringAlign(c.dc(), L"Ab", &box, TEXT_ALIGN_BOTTOM_RIGHT, &r);
    EXPECT_EQ(r.Right(), box.Right());
    EXPECT_EQ(r.Bottom(), box.Bottom());
}

TEST(TextRender, WithoutSmoothingOnlyTheTextColourIsWritten) {
    for (const bool italic : {false, true}) {
        Canvas c;
        c.text.SetColor(TBpp32(0xFF2040E0u));
        c.text.SetItalic(italic);
        NRECT r;
        // Wide and narrow characters, upright and italic, must leave only the text colour and the
        // white ground, with no blended edge pixels.
        c.text.DrawString(c.dc(), L"漢字Ag", 4, 4, &r, true);
        std::set<uint32_t> colours;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 200; ++x) colours.insert(c.view.PixelGet(x, y).value);
        EXPECT_EQ(colours, (std::set<uint32_t>{0xFF2040E0u, 0xFFFFFFFFu})) << "italic " << italic;
    }
    Canvas smooth;
    smooth.text.SetAA(true);
    smooth.text.DrawString(smooth.dc(), L"漢字Ag", 4, 4, nullptr, true);
    std::set<uint32_t> colours;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 200; ++x) colours.insert(smooth.view.PixelGet(x, y).value);
    EXPECT_GT(colours.size(), 2u) << "smoothed edges have in-between shades";
}

TEST(TextRender, OneBitSectionGetsBitsInsideTheCellsOnly) {
    CImageWin section;
    // White text on a black 1-bit section, so set bits mark ink. Paste copies them into a CImage1,
    // where each set bit must lie inside the reported rectangle.
    ASSERT_TRUE(section.Create1(160, 40));
    CTextRender text;
    text.SetFont(L"MS UI Gothic", 128);
    text.SetCharSize(24);
    text.SetColor(TBpp32(0xFFFFFFFFu));
    text.SetBGColor(TBpp32(0xFF000000u));
    NRECT r;
    text.DrawString(section.hDC(), L"文字 Wy", 6, 3, &r, true);
    CImage1 bits;
    ASSERT_TRUE(section.Paste(&bits));
    int set = 0, outside = 0;
    for (int y = 0; y < bits.Height(); ++y)
        for (int x = 0; x < bits.Width(); ++x)
            if (bits.PixelGet(x, y).value) {
                ++set;
                outside += !r.Inside(x, y);
            }
    EXPECT_GT(set, 20);
    EXPECT_EQ(outside, 0) << "text rectangle " << r.x << "," << r.y << " " << r.w << "x" << r.h;
}

TEST(TextRender, StockFontsAndEmptyFaceDrawToo) {
    for (const TTextRenderFont kind : {TEXT_FONT_DEFAULT_GUI, TEXT_FONT_SYSTEM}) {
        Canvas c;
        c.text.SetFont(kind);
        NRECT r;
        c.text.DrawString(c.dc(), L"OK", 0, 0, &r, true);
        EXPECT_GT(r.w, 0);
        EXPECT_GT(c.Inked(r), 0);
    }
    // No face: no font is made and the context's own (system) font draws.
    Canvas c;
    c.text.SetFont(L"", 0);
    NRECT r;
    c.text.DrawString(c.dc(), L"OK", 0, 0, &r, true);
    EXPECT_GT(c.Inked(r), 0);
}

TEST(FontList, JapaneseFamiliesFirstAndNamesUnique) {
    CFontList list;
    const win::HDC screen = win::GetDC(0);
    // The screen context from GetDC(0) is released as soon as the list is built, and the list is
    // still read afterwards.
    list.ListUpFonts(screen, true);
    win::ReleaseDC(0, screen);
    ASSERT_GT(list.FontNum(), 1);
    std::set<std::wstring> names;
    bool seenOther = false;
    for (int i = 0; i < list.FontNum(); ++i) {
        const std::wstring name = list.FontName(i);
        EXPECT_TRUE(names.insert(name).second) << "listed twice";
        const bool japanese = list.Charset(name) == win::SHIFTJIS_CHARSET;
        // Once a non-Japanese family has been seen, a Japanese one would break the expected order;
        // seenOther records that.
        EXPECT_FALSE(japanese && seenOther) << "a Japanese family after the others";
        seenOther |= !japanese;
        ASSERT_NE(list.FontEx(i), nullptr);
        // Starting at -2 here and at 5 below shows that FontExists writes the index both on a hit
        // (the family's position) and on a miss (-1).
        int index = -2;
        EXPECT_TRUE(list.FontExists(name, &index));
        EXPECT_EQ(index, i);
    }
    EXPECT_EQ(list.Charset(L"Noto Sans CJK JP"), 128);
    EXPECT_EQ(list.Charset(L"DejaVu Sans"), 0);
    EXPECT_EQ(list.Charset(L"No Such Family"), 0);
    int index = 5;
    EXPECT_FALSE(list.FontExists(L"noto sans cjk jp", &index)) << "names compare case-sensitively";
    EXPECT_EQ(index, -1);
    // Out-of-range indexes give an empty name and a null record rather than failing.
    EXPECT_EQ(list.FontName(-1), L"");
    EXPECT_EQ(list.FontName(list.FontNum()), L"");
    EXPECT_EQ(list.FontEx(-1), nullptr);

    win::ENUMLOGFONTEXW record{};
    // AddFont refuses a family already in the list and accepts a new one.
    EXPECT_FALSE(list.AddFont(L"DejaVu Sans", &record)) << "already listed";
    EXPECT_TRUE(list.AddFont(L"Extra", &record));
}

}  // namespace
}  // namespace neet
