/*
 * Checks CTextBalloon's default field values, its size conversion, and its lines, font and Copy.
 * SizeToPixel and SizeToPseudoPt are expected to agree: with unit 0 a size is scaled by dpi / 72
 * and capped at 512 from above only, and any other unit is returned as given.
 */
#include "engine/document/text_balloon.h"

#include <gtest/gtest.h>

namespace neet {
namespace {

TEST(CTextBalloon, Defaults) {
    CTextBalloon b;
    EXPECT_TRUE(b.faceName.empty());
    EXPECT_EQ(b.charSet, 0);
    EXPECT_FALSE(b.bold || b.italic || b.strike || b.under || b.column);
    EXPECT_EQ(b.unit, 0);
    EXPECT_EQ(b.charSize, 10.0);
    EXPECT_EQ(b.charMargin, 0.0);
    EXPECT_EQ(b.lineMargin, 0.0);
    EXPECT_EQ(b.align, 0);
    EXPECT_TRUE(b.antiAlias);
    EXPECT_EQ(b.textColor.value, 0xFF000000u);
    EXPECT_EQ(b.edgeColor.value, 0xFFFFFFFFu);
    EXPECT_EQ(b.edgePixel, 0);
    EXPECT_EQ(b.rotRad, 0.0);
    EXPECT_EQ(b.LineNum(), 0);
    EXPECT_EQ(b.FirstLine(), L"");
}

// Unit 0 traced: 10 at 600 dpi is 10 / 72 × 600 ≈ 83.33; 72 at 600 dpi is 600, cut to 512; −20 at
// 72 dpi stays −20, since only the top is capped.
TEST(CTextBalloon, SizeToPixel) {
    struct Case {
        int unit;
        double size;
        int dpi;
        double px;
    } const cases[] = {
        {0, 10, 600, 10.0 / 72 * 600},  // 83 once truncated
        {0, 72, 600, 512},              // 600 limited
        {0, 600, 300, 512},             // limited
        {0, -20, 72, -20},              // negative margins are not limited
        {1, 600, 300, 600},             // pixels pass unchanged
        {2, 7.5, 300, 7.5},             // any unit but 0 is pixels
    };
    for (const Case& c : cases) {
        CTextBalloon b;
        b.unit = c.unit;
        EXPECT_DOUBLE_EQ(b.SizeToPixel(c.size, c.dpi), c.px) << c.unit << " " << c.size << " " << c.dpi;
        EXPECT_DOUBLE_EQ(b.SizeToPseudoPt(c.size, c.dpi), c.px);
    }
    CTextBalloon pt;
    // A new balloon has unit 0, so the same 83.33 truncates to 83.
    EXPECT_EQ(static_cast<int>(pt.SizeToPixel(10, 600)), 83);
}

TEST(CTextBalloon, LinesFontAndAnIndependentCopy) {
    CTextBalloon b;
    b.SetFont(L"Serif", 128);
    b.AddLine(L"first");
    b.AddLine(L"second");
    b.bold = true;
    b.edgePixel = 3;
    b.rotRad = 0.5;
    EXPECT_EQ(b.LineNum(), 2);
    EXPECT_EQ(b.Line(1), L"second");
    // Indexes past the end and below zero both give an empty string rather than failing.
    EXPECT_EQ(b.Line(2), L"");
    EXPECT_EQ(b.Line(-1), L"");
    EXPECT_EQ(b.FirstLine(), L"first");
    CTextBalloon c;
    c.AddLine(L"old");
    // Copy must replace c's own line, leaving two lines, not append to it.
    c.Copy(&b);
    // Changes to b after the Copy must not reach c.
    b.AddLine(L"third");
    b.faceName = L"Mono";
    EXPECT_EQ(c.LineNum(), 2);
    EXPECT_EQ(c.faceName, L"Serif");
    EXPECT_EQ(c.charSet, 128);
    EXPECT_TRUE(c.bold);
    EXPECT_EQ(c.edgePixel, 3);
    EXPECT_EQ(c.rotRad, 0.5);
}

}  // namespace
}  // namespace neet
