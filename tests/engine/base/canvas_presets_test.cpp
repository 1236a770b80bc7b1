/*
 * Tests CMangaStyles, a list of canvas size presets with the newest first. Add either puts a new
 * preset at the front or moves a near-equal one there, and Add caps the list at 32 entries. Save
 * and Open write and read an XML file of Style elements. The file tests work in a fresh temporary
 * directory that the fixture makes in SetUp.
 */
#include "engine/base/canvas_presets.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "engine/base/text.h"
#include "tests/support/test_support.h"

namespace neet {
namespace {

// Both units default to 0 and dpi to 600, the values Open gives a Style with those attributes
// missing.
TMangaStyle Style(double w, double h, int wu = 0, int hu = 0, int dpi = 600) { return {w, h, wu, hu, dpi}; }

bool Same(const TMangaStyle& a, const TMangaStyle& b) {
    // Doubles are compared exactly, so a stored width must equal the given value, not just lie
    // near it.
    return a.width == b.width && a.height == b.height && a.widthUnit == b.widthUnit && a.heightUnit == b.heightUnit &&
           a.dpi == b.dpi;
}

class CanvasPresetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = kvtest::MakeTempDir();
        path_ = utf8_to_unicode(dir_) + L"/style.xml";
    }
    void Write(const std::string& text) const { std::ofstream(dir_ + "/style.xml", std::ios::binary) << text; }

    std::string dir_;
    std::wstring path_;
};

TEST_F(CanvasPresetsTest, AddMovesAnEqualPresetToTheFront) {
    CMangaStyles s;
    const TMangaStyle first = Style(1, 1), second = Style(2, 2), third = Style(3, 3);
    // Add returns true for a new preset and false when it merges into an existing one.
    EXPECT_TRUE(s.Add(&first));
    ASSERT_EQ(s.styles.size(), 1u);
    s.Add(&second);
    s.Add(&third);
    // Within 0.01 of the first one added, which is third now.
    const TMangaStyle near = Style(1.005, 0.995);
    EXPECT_FALSE(s.Add(&near));
    ASSERT_EQ(s.styles.size(), 3u);
    // The merged entry takes the new values and moves to the front. The other entries keep their
    // order.
    EXPECT_TRUE(Same(s.styles[0], near));
    EXPECT_EQ(s.styles[1].width, 3);
    EXPECT_EQ(s.styles[2].width, 2);
    // Another unit or dpi is another preset.
    const TMangaStyle otherDpi = Style(1.005, 0.995, 0, 0, 350);
    EXPECT_TRUE(s.Add(&otherDpi));
}

TEST_F(CanvasPresetsTest, ListKeepsThirtyTwo) {
    CMangaStyles s;
    // Every width is new, so each Add inserts. The 33rd pushes the oldest off the end.
    for (int i = 0; i < 33; ++i) {
        const TMangaStyle t = Style(100 + i, 100);
        s.Add(&t);
    }
    ASSERT_EQ(s.styles.size(), 32u);
    EXPECT_EQ(s.styles.front().width, 132);
    EXPECT_EQ(s.styles.back().width, 101);  // 100, the first, was dropped
    // Indices out of range are ignored.
    s.Remove(-1);
    s.Remove(32);
    EXPECT_EQ(s.styles.size(), 32u);
    CMangaStyles one;
    one.Add(&s.styles[0]);
    one.Remove(0);
    EXPECT_TRUE(one.styles.empty());
}

TEST_F(CanvasPresetsTest, SaveAndOpenGiveTheSameList) {
    CMangaStyles s;
    const TMangaStyle rows[] = {Style(1024, 768), Style(21.0, 29.7, 1, 1, 350), Style(8.27, 11.69, 2, 2, 600),
                                Style(123.4567891, 0.5, 0, 1, 72)};
    for (const TMangaStyle& r : rows) s.Add(&r);
    ASSERT_TRUE(s.Save(path_));
    CMangaStyles back;
    back.Open(path_);
    ASSERT_EQ(back.styles.size(), s.styles.size());
    for (size_t i = 0; i < s.styles.size(); ++i) {
        SCOPED_TRACE(i);
        // Save writes width through DoubleToString, so the comparison uses the width after that
        // rounding. The other fields come back exactly.
        EXPECT_EQ(back.styles[i].width, std::stod(DoubleToString(s.styles[i].width)));
        EXPECT_EQ(back.styles[i].height, s.styles[i].height);
        EXPECT_EQ(back.styles[i].widthUnit, s.styles[i].widthUnit);
        EXPECT_EQ(back.styles[i].heightUnit, s.styles[i].heightUnit);
        EXPECT_EQ(back.styles[i].dpi, s.styles[i].dpi);
    }
    EXPECT_EQ(back.styles[0].width, 123.457);  // six significant digits
    // Opening appends to what is listed.
    back.Open(path_);
    EXPECT_EQ(back.styles.size(), 8u);
}

TEST_F(CanvasPresetsTest, OpenReadsEveryStyleWithItsDefaults) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Styles>\n"
                      "<Style width=\"10\" height=\"20\" widthUnit=\"CM\" heightUnit=\"inch\" dpi=\"300\"/>\n"
                      "<Style height=\"5\" widthUnit=\"cm\" dpi=\"\"/>\n"
                      "<Other width=\"1\"/>\n"
                      "<Style width=\"wide\" height=\"1e400\" widthUnit=\"pixel\" dpi=\"6OO\"/>\n"
                      "<Style width=\"nan\" height=\"7.5\" dpi=\"72\"/>\n";
    // Forty more rows take the file past 32 entries, and Open keeps them all.
    for (int i = 0; i < 40; ++i) xml += "<Style width=\"1\" height=\"1\" widthUnit=\"mm\" dpi=\"1\"/>\n";
    xml += "</Styles>\n";
    Write(xml);
    CMangaStyles s;
    s.Open(path_);
    ASSERT_EQ(s.styles.size(), 44u);
    // Width and height default to 512 and dpi to 600 when the attribute is missing, empty or not a
    // number. "cm" gives unit 1 and "inch" gives 2; any other text, including "CM", gives 0.
    struct Row {
        double w, h;
        int wu, hu, dpi;
    } const rows[] = {
        {10, 20, 0, 2, 300},    // "CM" is not "cm"
        {512, 5, 1, 0, 600},    // missing width, empty dpi
        {512, 512, 0, 0, 600},  // not numbers: defaults, and the file reads on
        {512, 7.5, 0, 0, 72},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Same(s.styles[i], Style(rows[i].w, rows[i].h, rows[i].wu, rows[i].hu, rows[i].dpi)));
    }
    const TMangaStyle fresh = Style(999, 999);
    EXPECT_TRUE(s.Add(&fresh));
    EXPECT_EQ(s.styles.size(), 44u);  // past 32 the list keeps its length
}

TEST_F(CanvasPresetsTest, OpenOfABadFileAddsNothing) {
    CMangaStyles s;
    // A missing file, a truncated file and a file whose root is not Styles all leave the list
    // empty.
    s.Open(path_);  // missing
    Write("<Styles><Style width=\"1\"");
    s.Open(path_);
    Write("<Presets><Style width=\"1\"/></Presets>");
    s.Open(path_);
    EXPECT_TRUE(s.styles.empty());
}

TEST_F(CanvasPresetsTest, SaveReportsFailure) {
    CMangaStyles s;
    const TMangaStyle t = Style(640, 480);
    s.Add(&t);
    std::ofstream(dir_ + "/file") << "x";
    ASSERT_EQ(mkdir((dir_ + "/folder").c_str(), 0700), 0);
    std::ofstream(dir_ + "/folder/inside") << "x";
    const std::wstring dir = utf8_to_unicode(dir_);
    // Save must fail when a parent is a regular file, when the target is an existing directory,
    // and when a parent directory is missing.
    for (const std::wstring& bad : {dir + L"/file/style.xml", dir + L"/folder", dir + L"/missing/style.xml"}) {
        EXPECT_FALSE(s.Save(bad)) << unicode_to_utf8(bad);
    }
    EXPECT_TRUE(s.Save(path_));
}

}  // namespace
}  // namespace neet
