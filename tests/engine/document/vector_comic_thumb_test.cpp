// The comic page template's frames and trim marks, and object thumbnails.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "document_test_support.h"
#include "engine/base/numeric.h"
#include "engine/document/vector_object.h"

namespace neet {
namespace {

bool Black(const CImage32& img, int x, int y) { return img.PixelGet(x, y).value == 0xFF000000u; }
bool Guide(const CImage32& img, int x, int y) {
    const TBpp32 p = img.PixelGet(x, y);
    return p.a > 0 && p.b > p.r;
}

// The run of black pixels of column x through row y.
int BlackRunInColumn(const CImage32& img, int x, int y) {
    int top = y, bottom = y;
    while (top > 0 && Black(img, x, top - 1)) --top;
    while (bottom + 1 < img.Height() && Black(img, x, bottom + 1)) ++bottom;
    return Black(img, x, y) ? bottom - top + 1 : 0;
}

struct Template {
    Template(int w, int h, int dpi) : doc(w, h) {
        doc.core.SetDpi(dpi);
        v.SetParent(&doc.core);
        v.SetComic(L"page");
    }
    CImage32 Draw(int w, int h, double scale, double ox, double oy, bool hideGuides) {
        CImage32 out;
        out.Resize(w, h);
        out.Fill(TBpp32(0u));
        CRenderVectorInfo info;
        info.sx = info.sy = scale;
        info.ox = ox;
        info.oy = oy;
        info.hideGuides = hideGuides;
        v.RenderObject(&out, &info);
        return out;
    }
    kvtest::TestDoc doc;
    CMangaVector v;
};

TEST(ComicTemplate, TrimMarksAreTwoCentimetresLongAndThreePixelsWide) {
    // A B5-sized page on a 5500 × 7700 canvas at 600 dpi, seen at scale 1
    // through a window over its top-left corner: the bleed box's corner
    // lies at (33.46, 70.47) + (500, 500).
    Template t(5500, 7700, 600);
    const CImage32 out = t.Draw(1200, 800, 1.0, 500, 500, true);
    // The trim line's vertical mark, a bleed (118.11) right of the corner,
    // from row 570 up by P(2.0) = 472.44 to row 98.
    EXPECT_EQ(BlackRunInColumn(out, 651, 300), 473);
    EXPECT_FALSE(Black(out, 651, 97));
    // Three pixels wide: columns 532 … 534 and 650 … 652 on row 300.
    std::vector<int> columns;
    for (int x = 0; x < out.Width(); ++x)
        if (Black(out, x, 300)) columns.push_back(x);
    EXPECT_EQ(columns, (std::vector<int>{532, 533, 534, 650, 651, 652}));
    // The horizontal marks run left to column trunc(533.46 − 472.44) = 61.
    EXPECT_TRUE(Black(out, 61, 570));
    EXPECT_FALSE(Black(out, 60, 570));
    EXPECT_TRUE(Black(out, 61, 689));  // the trim line's, 3 rows about 688
    EXPECT_FALSE(Black(out, 61, 690));
    // The layer's own image shows no guide frames.
    for (int y = 0; y < out.Height(); ++y)
        for (int x = 0; x < out.Width(); ++x) ASSERT_FALSE(Guide(out, x, y)) << x << ", " << y;

    // The view shows the blue frames and the centre cross as well.
    const CImage32 view = t.Draw(1200, 800, 1.0, 500, 500, false);
    EXPECT_TRUE(Guide(view, 651, 700)) << "the trim frame";
    EXPECT_TRUE(Guide(view, 650, 700)) << "two pixels thick";
    EXPECT_FALSE(Guide(view, 653, 700));
    EXPECT_TRUE(Black(view, 651, 300)) << "marks are drawn over the frames";
}

TEST(ComicTemplate, ASpreadHasMarksAtItsOuterCornersAndAboveEachPage) {
    // At 600 dpi and scale 0.1 a page is 519.7 × 732.3 output pixels.
    for (bool open : {false, true}) {
        Template t(12000, 9000, 600);
        t.v.prop.open = open;
        t.v.prop.openOffset = 1.0;
        const double s = 0.1;
        const CImage32 out = t.Draw(1300, 1000, s, 50, 40, true);
        const double cx = 12000 * s * 0.5 + 50, cy = 9000 * s * 0.5 + 40;
        const double hw = Cm2Pixel(22, 600) * 0.5 * s, hh = Cm2Pixel(31, 600) * 0.5 * s;
        const double cut = Cm2Pixel(0.5, 600) * s, off = Cm2Pixel(1.0, 600) * s, L = Cm2Pixel(2.0, 600) * s;
        const double span = open ? 2 * hw + off : hw;
        // The marks above the page: the corners' bleed and trim lines and
        // the centre marks.
        std::vector<double> want = {cx - span - cut, cx - span, cx + span, cx + span + cut};
        if (open) {
            want.push_back(cx - hw - off);
            want.push_back(cx + hw + off);
        } else {
            want.push_back(cx);
        }
        std::set<int> wantColumns;
        for (double x : want)
            for (int d : {-1, 0, 1}) wantColumns.insert(TruncSat(x) + d);
        std::set<int> got;
        const int row = TruncSat(cy - hh - cut - L * 0.5);
        for (int x = 0; x < out.Width(); ++x)
            if (Black(out, x, row)) got.insert(x);
        EXPECT_EQ(got, wantColumns) << open;
        if (open) EXPECT_FALSE(Black(out, TruncSat(cx), row)) << "none at the spine";
    }
}

TEST(VectorThumb, SizesFollowTheKind) {
    struct Case {
        const char* name;
        int type;
        int w, h;  // of the image, or of the rectangle
        bool open;
        int tw, th;
    } const cases[] = {
        {"wide image", VectorImage, 100, 25, false, 40, 10},
        {"tall image", VectorImage, 25, 100, false, 10, 40},
        {"square image", VectorImage, 60, 60, false, 40, 40},
        {"wide rectangle", VectorRect, 200, 100, false, 40, 20},
        {"single page", VectorComic, 0, 0, false, 28, 40},
        {"spread", VectorComic, 0, 0, true, 40, 28},
    };
    for (const Case& c : cases) {
        kvtest::TestDoc doc(300, 300);
        CMangaVector v;
        v.SetParent(&doc.core);
        v.prop.open = c.open;
        if (c.type == VectorImage) {
            CImage32 img;
            img.Resize(c.w, c.h);
            img.Fill(TBpp32(0xFF808080u));
            v.SetImg32(&img, VectorImage);
        } else if (c.type == VectorComic) {
            v.SetComic(L"page");
        } else {
            v.SetRect(0, 0, c.w, c.h);
            v.ResizeThumb();
        }
        EXPECT_EQ(v.thumb32.Width(), c.tw) << c.name;
        EXPECT_EQ(v.thumb32.Height(), c.th) << c.name;
        EXPECT_EQ(v.thumb8.Width(), c.tw) << c.name;
        EXPECT_EQ(v.thumb8.Height(), c.th) << c.name;
    }
}

TEST(VectorThumb, DrawingFollowsTheKind) {
    kvtest::TestDoc doc(300, 300);
    // A spread shows two page icons side by side, a page one.
    for (bool open : {false, true}) {
        CMangaVector t;
        t.SetParent(&doc.core);
        t.prop.open = open;
        t.SetComic(L"page");
        const auto drawn = [&](int x, int y) { return t.thumb32.PixelGet(x, y).value != 0xFFFFFFFFu; };
        EXPECT_EQ(drawn(4, 4), !open) << open;
        EXPECT_EQ(drawn(3, 3), open) << open;
        EXPECT_EQ(drawn(20 + 3, 3), open) << "the second page of a spread";
    }

    // A 1-bit text draws its coverage into thumb8 and shows it; 32-bit text
    // draws into thumb32.
    CMangaVector text;
    text.SetParent(&doc.core);
    Tile1 bits;
    bits.Resize(80, 20);
    bits.SetTileColor(0, 0, TBpp1(1));
    text.SetImg1(&bits, VectorText);
    EXPECT_EQ(text.ThumbBpp(), 8);
    EXPECT_EQ(text.thumb8.PixelGet(5, 5).value, 255);
    EXPECT_EQ(text.thumb32.PixelGet(5, 5).value, 0xFFFFFFFFu) << "left as sized";
    CImage32 rgb;
    rgb.Resize(80, 20);
    rgb.Fill(TBpp32(0xFF00FF00u));
    text.SetImg32(&rgb, VectorText);
    EXPECT_EQ(text.ThumbBpp(), 32);
    EXPECT_EQ(text.thumb32.PixelGet(5, 5).value, 0xFF00FF00u);

    // Shapes are drawn over their area with a margin, always anti-aliased;
    // a plain rectangle stays whole pixels.
    const auto partial = [](const CImage32& img) {
        int n = 0;
        for (int y = 0; y < img.Height(); ++y)
            for (int x = 0; x < img.Width(); ++x) n += img.PixelGet(x, y).a > 0 && img.PixelGet(x, y).a < 255;
        return n;
    };
    for (bool ellipse : {true, false}) {
        CMangaVector v;
        v.SetParent(&doc.core);
        if (ellipse)
            v.SetEllipse(10, 10, 160, 80);
        else
            v.SetRect(10, 10, 160, 80);
        v.ResizeThumb();
        v.UpdateThumb();
        EXPECT_EQ(partial(v.thumb32) > 0, ellipse);
        EXPECT_EQ(v.thumb32.PixelGet(20, 10).a, 255) << "the middle";
        EXPECT_EQ(v.thumb32.PixelGet(1, 1).a, 0) << "the margin";
        EXPECT_FALSE(v.UpdateThumb(nullptr, &v.thumb8));
    }
}

}  // namespace
}  // namespace neet
