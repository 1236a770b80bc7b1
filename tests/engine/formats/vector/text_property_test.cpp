/*
 * Tests writing and reading a text balloon as attributes and <Line> children of an XML element.
 * SetTextProperty fills a tinyxml2 element in a fixed attribute order. GetTextProperty reads one
 * back into a CTextBalloon and can take the character set from a CFontList by face name. When
 * reading meets a malformed number it returns false and sets FileError to FILE_CORRUPT; words it
 * does not know leave their field alone, and lines are appended to those the balloon already
 * holds.
 */
#include "engine/formats/vector/text_property.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <numbers>
#include <string>

#include "engine/base/file_error.h"
#include "engine/base/xml.h"
#include "engine/document/text_balloon.h"
#include "engine/image/text_render.h"

namespace neet {
namespace {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

// The element lives in a throwaway document; PrintXml's text, with indentation and a newline after
// each element, is what the tests compare.
std::string Written(const CTextBalloon& b) {
    XMLDocument doc;
    XMLElement* e = doc.NewElement("S");
    SetTextProperty(*e, b);
    return PrintXml(*e);
}

TEST(TextProperty, WrittenAsTheLibraryPrintsThem) {
    CTextBalloon b;
    b.SetFont(L"ＭＳ ゴシック", 128);
    b.unit = 1;
    b.charSize = 12.5;
    // Reals are written with six significant digits: 1234.5678 becomes "1234.57" and π/4 becomes
    // "0.785398".
    b.lineMargin = 1234.5678;
    b.charMargin = -0.5;
    b.column = true;
    b.italic = true;
    b.align = 2;
    b.edgePixel = 2;
    // edgeColor is written as six hex RGB digits: 0x800000FF gives "0000FF", so the alpha byte is
    // not kept.
    b.edgeColor = TBpp32(0x800000FFu);
    b.rotRad = std::numbers::pi / 4;
    b.AddLine(L"「こんにちは」");
    // <, &, >, the quote and a carriage return must come out as character entities in the
    // attribute.
    b.AddLine(L"<&>\"\r");
    // A new balloon, shown second, writes no edgePixel or edgeColor and, with no lines, a
    // self-closed element.
    EXPECT_EQ(Written(b),
              "<S type=\"text\" font=\"ＭＳ ゴシック\" unit=\"pixel\" cs=\"12.5\" lm=\"1234.57\" cm=\"-0.5\" "
              "column=\"true\" bold=\"false\" italic=\"true\" strike=\"false\" under=\"false\" align=\"bottom\" "
              "edgePixel=\"2\" edgeColor=\"0000FF\" rotRad=\"0.785398\">\n"
              "    <Line text=\"「こんにちは」\"/>\n"
              "    <Line text=\"&lt;&amp;&gt;&quot;&#13;\"/>\n"
              "</S>\n");
    // A new balloon: no edge, no lines.
    EXPECT_EQ(Written(CTextBalloon()),
              "<S type=\"text\" font=\"\" unit=\"pt\" cs=\"10\" lm=\"0\" cm=\"0\" column=\"false\" bold=\"false\" "
              "italic=\"false\" strike=\"false\" under=\"false\" align=\"top\" rotRad=\"0\"/>\n");
}

TEST(TextProperty, WordsOfUnitAndAlignment) {
    // unit 1 gives "pixel" and any other value (0, 7, -1) "pt"; align 1 gives "center", 2
    // "bottom", and both 0 and 3 give "top".
    struct Case {
        int unit, align;
        const char* unitWord;
        const char* alignWord;
    } cases[] = {{1, 1, "pixel", "center"}, {0, 2, "pt", "bottom"}, {7, 0, "pt", "top"}, {-1, 3, "pt", "top"}};
    for (const Case& c : cases) {
        CTextBalloon b;
        b.unit = c.unit;
        b.align = c.align;
        XMLDocument doc;
        XMLElement* e = doc.NewElement("S");
        SetTextProperty(*e, b);
        EXPECT_STREQ(e->Attribute("unit"), c.unitWord);
        EXPECT_STREQ(e->Attribute("align"), c.alignWord);
    }
}

TEST(TextProperty, AnAttributeTheElementHasKeepsItsPlace) {
    XMLDocument doc;
    XMLElement* e = doc.NewElement("Layer");
    // The element already has "bin" and "type"; tinyxml2's SetAttribute changes an existing
    // attribute in place, so "type" stays second and only its value becomes "text".
    e->SetAttribute("bin", "layer0img");
    e->SetAttribute("type", "32bpp");
    SetTextProperty(*e, CTextBalloon());
    EXPECT_STREQ(e->FirstAttribute()->Next()->Name(), "type");
    EXPECT_STREQ(e->Attribute("type"), "text");
}

TEST(TextProperty, ReadBack) {
    CTextBalloon b;
    b.SetFont(L"Sans", 0);
    b.unit = 1;
    b.charSize = 18.25;
    b.lineMargin = 3;
    b.charMargin = 1.5;
    b.bold = b.strike = b.under = true;
    b.align = 1;
    b.edgePixel = 4;
    // Only the RGB part of edgeColor is written, so 0x12345678 reads back as the opaque
    // 0xFF345678.
    b.edgeColor = TBpp32(0x12345678u);
    b.rotRad = -1.25;
    b.AddLine(L"one");
    b.AddLine(L"");
    // An empty line and a line with tab, CR and LF must survive the escaping in both directions.
    b.AddLine(L"tab\tcr\rlf\n");
    XMLDocument doc;
    ASSERT_EQ(doc.Parse(("<r>" + Written(b) + "</r>").c_str()), tinyxml2::XML_SUCCESS);
    // A font list with one family, "Sans", whose record has lfCharSet 128; the reader takes
    // charSet from this entry by face name.
    win::ENUMLOGFONTEXW record{};
    record.elfLogFont.lfCharSet = 128;
    CFontList fonts;
    fonts.AddFont(L"Sans", &record);
    CTextBalloon r;
    EXPECT_TRUE(GetTextProperty(doc.RootElement()->FirstChildElement("S"), r, &fonts));
    EXPECT_EQ(r.faceName, L"Sans");
    EXPECT_EQ(r.charSet, 128) << "the installed family's character set";
    EXPECT_EQ(r.unit, 1);
    EXPECT_EQ(r.charSize, 18.25);
    EXPECT_EQ(r.lineMargin, 3);
    EXPECT_EQ(r.charMargin, 1.5);
    EXPECT_TRUE(r.bold && r.strike && r.under && !r.italic && !r.column);
    EXPECT_EQ(r.align, 1);
    EXPECT_EQ(r.edgePixel, 4);
    EXPECT_EQ(r.edgeColor.value, 0xFF345678u) << "RGB only; read opaque";
    EXPECT_EQ(r.rotRad, -1.25);
    EXPECT_EQ(r.lines, b.lines);
    CTextBalloon notInstalled;
    // Without a font list the face name is still read, but charSet stays 0.
    GetTextProperty(doc.RootElement()->FirstChildElement("S"), notInstalled, nullptr);
    EXPECT_EQ(notInstalled.faceName, L"Sans");
    EXPECT_EQ(notInstalled.charSet, 0);
}

// What an element written by another hand can hold.
TEST(TextProperty, ReadingTakesOnlyTheWordsAndNumbersItKnows) {
    struct Case {
        const char* xml;
        bool numbersRead;
        double size, charMargin, lineMargin;
        int edgePixel;
        double rot;
        int align, unit;
        bool bold;
        int lines;
    } cases[] = {
        // No cs, cm, lm: 0.0, not a new balloon's 10; no edgePixel, rotRad: unchanged.
        {"<S/>", true, 0, 0, 0, 9, 9, 3, 5, false, 1},
        {"<S cs='7' cm='1' lm='2' edgePixel='3' rotRad='0.5' align='right' unit='pixel' bold='true'/>", true, 7, 1, 2,
         3, 0.5, 2, 1, true, 1},
        {"<S align='top' unit='px' bold='True'/>", true, 0, 0, 0, 9, 9, 3, 5, false, 1},
        // A malformed number ends the numbers there, silently for the fields.
        {"<S cs='1e999' cm='1' lm='2' edgePixel='3' rotRad='0.5'><Line text='a'/></S>", false, 10, 9, 9, 9, 9, 3, 5,
         false, 2},
        {"<S cs='4' cm='nan' lm='2'><Line/><Line text='b'/></S>", false, 4, 9, 9, 9, 9, 3, 5, false, 3},
        {"<S cs='4' cm='1' lm=' 12' edgePixel='3'/>", false, 4, 1, 9, 9, 9, 3, 5, false, 1},
        {"<S cs='4' edgePixel='2.5' rotRad='1'/>", false, 4, 0, 0, 9, 9, 3, 5, false, 1},
        {"<S rotRad='inf'/>", false, 0, 0, 0, 9, 9, 3, 5, false, 1},
    };
    // The expectations against the sentinels: 1e999, nan, a leading space, 2.5 for an integer and
    // inf each stop the numbers at that attribute, leaving it and the later numbers at 9 (or cs at
    // 10), while <Line> children are still appended. "px", "True" and "top" leave unit, bold and
    // align as they were.
    for (const Case& c : cases) {
        XMLDocument doc;
        ASSERT_EQ(doc.Parse(c.xml), tinyxml2::XML_SUCCESS) << c.xml;
        CTextBalloon b;
        // Sentinel values (10, 9, 3, 5 and one line) show which fields reading overwrote.
        b.charSize = 10;
        b.charMargin = b.lineMargin = b.rotRad = 9;
        b.edgePixel = 9;
        b.align = 3;  // no word of its own: shows what a word left alone
        b.unit = 5;
        b.AddLine(L"already there");
        // The return value and FileError must agree: true with FILE_OK, false with FILE_CORRUPT.
        EXPECT_EQ(GetTextProperty(doc.RootElement(), b, nullptr), c.numbersRead) << c.xml;
        EXPECT_EQ(FileError(), c.numbersRead ? FILE_OK : FILE_CORRUPT) << c.xml;
        EXPECT_EQ(b.charSize, c.size) << c.xml;
        EXPECT_EQ(b.charMargin, c.charMargin) << c.xml;
        EXPECT_EQ(b.lineMargin, c.lineMargin) << c.xml;
        EXPECT_EQ(b.edgePixel, c.edgePixel) << c.xml;
        EXPECT_EQ(b.rotRad, c.rot) << c.xml;
        EXPECT_EQ(b.align, c.align) << c.xml;
        EXPECT_EQ(b.unit, c.unit) << c.xml;
        EXPECT_EQ(b.bold, c.bold) << c.xml;
        EXPECT_EQ(b.LineNum(), c.lines) << c.xml << ": lines are appended";
    }
}

TEST(TextProperty, HugeElementsAreReadWhole) {
    // A 1 MiB font name and 100000 <Line> children: reading must take all of them with no length
    // limit.
    std::string xml = "<S font='" + std::string(1 << 20, 'f') + "'>";
    for (int i = 0; i < 100000; ++i) xml += "<Line text='" + std::to_string(i) + "'/>";
    xml += "</S>";
    XMLDocument doc;
    ASSERT_EQ(doc.Parse(xml.c_str()), tinyxml2::XML_SUCCESS);
    CTextBalloon b;
    EXPECT_TRUE(GetTextProperty(doc.RootElement(), b, nullptr));
    EXPECT_EQ(b.faceName.size(), size_t{1} << 20);
    ASSERT_EQ(b.LineNum(), 100000);
    EXPECT_EQ(b.Line(99999), L"99999");
}

}  // namespace
}  // namespace neet
