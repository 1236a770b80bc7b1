#include "engine/processing/wagara.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "engine/base/shape.h"
#include "engine/image/blt.h"
#include "engine/image/circle.h"
#include "engine/image/image.h"
#include "engine/image/rect_blt.h"

namespace {

using neet::CImage32;
using neet::CImage8;
using neet::CWagara;
using neet::TBpp32;
using Vec = neet::CVector2<double>;
using Points = std::vector<Vec>;

constexpr TBpp32 kPattern(0xFFE0C010u);
constexpr TBpp32 kGround(0xFF204060u);
constexpr TBpp32 kNone(0u);

// The pattern dialog's type list: what it calls for each index.
void Generate(int index, CImage32& img, int size, TBpp32 pattern, TBpp32 ground, bool aa, int density = 40) {
    switch (index) {
    case 0: CWagara::Seigaiha(img, size, pattern, ground, aa); break;
    case 1: CWagara::HishiSeigaiha(img, size, pattern, ground, aa); break;
    case 2: CWagara::Sippou(img, size, pattern, ground, aa); break;
    case 3: CWagara::Sangi(img, size, pattern, ground, aa); break;
    case 4: CWagara::Yagasuri(img, size / 2, pattern, ground, false, aa); break;
    case 5: CWagara::Yagasuri(img, size / 2, pattern, ground, true, aa); break;
    case 6: CWagara::Uroko(img, size, pattern, ground, aa); break;
    case 7: CWagara::Chidori(img, size, pattern, ground, aa); break;
    case 8: CWagara::Mizutama(img, size, pattern, ground, density, aa); break;
    case 9: CWagara::Suribitta(img, size, pattern, ground, aa); break;
    case 10: CWagara::Kikkou(img, size / 2, pattern, ground, aa); break;
    case 11: CWagara::Ichimatsu(img, size, pattern, ground); break;
    case 12: CWagara::Asanoha(img, size, pattern, ground, aa); break;
    case 13: CWagara::Tatewaku(img, size, pattern, ground, aa); break;
    case 14: CWagara::Hundou(img, size, pattern, ground, aa); break;
    case 15: CWagara::Sayagata(img, size, pattern, ground, aa); break;
    case 16: CWagara::Sippou2(img, size, pattern, ground, aa); break;  // no dialog entry
    case 17: CWagara::Higaki(img, size, pattern, ground, aa); break;   // no dialog entry
    }
}
constexpr int kPatterns = 18;

TEST(Wagara, TileSizesFollowTheSizeArgument) {
    // Tile width and height per pattern index at a dialog size, by the size
    // table (truncated double products).
    auto expected = [](int index, int size) -> std::pair<int, int> {
        const int s = size, f = size / 2, k = size / 2;
        const double S = s;
        switch (index) {
        case 0:
        case 1: return {2 * s, s};
        case 2:
        case 8:
        case 9:
        case 14:
        case 16: return {s, s};
        case 3:
        case 7:
        case 11: return {2 * s, 2 * s};
        case 4: return {4 * f + 2 * (f / 5), 6 * f};
        case 5: return {4 * f + 2 * (f / 5), 8 * f};
        case 6: return {s, static_cast<int>(1.7320508075688772 * S)};
        case 10: return {2 * static_cast<int>(1.7320508075688772 * k), 6 * k};
        case 12: return {static_cast<int>((S + S) * 1.7320508075688772), 2 * s};
        case 13: return {s, static_cast<int>(2.5 * S)};
        case 15: return {static_cast<int>(std::lround(5 * 1.7320508075688772 * S / 4)), static_cast<int>(2.5 * S)};
        case 17: return {static_cast<int>(2.1 * S), s};
        }
        return {0, 0};
    };
    for (int size : {12, 13, 32, 104, 105, 180, 512}) {
        for (int index = 0; index < kPatterns; ++index) {
            SCOPED_TRACE(testing::Message() << "pattern " << index << " size " << size);
            CImage32 img;
            Generate(index, img, size, kPattern, kGround, true);
            const auto [w, h] = expected(index, size);
            EXPECT_EQ(img.Width(), w);
            EXPECT_EQ(img.Height(), h);
        }
    }
    // Sizes worked out by hand.
    struct Case {
        int index, size, w, h;
    } const cases[] = {
        {6, 32, 32, 55},      // Uroko: sqrt(3) x 32 = 55.43
        {4, 12, 26, 36},      // Yagasuri f = 6, m = 1, short arrows
        {5, 13, 26, 48},      // long arrows
        {15, 32, 69, 80},     // Sayagata: 10a = 69.28
        {15, 13, 28, 32},     // 20b = 32.4999..., below the half
        {10, 104, 180, 312},  // Kikkou s = 52: k = 90
        {10, 181, 310, 540},  // s = 90: k = 155
        {12, 32, 110, 64},    // Asanoha: 2 sqrt(3) x 32 = 110.85
        {13, 32, 32, 80},     // Tatewaku
        {13, 0, 1, 1},        // no rows: the resize raises the sides to 1
        {17, 32, 67, 32},     // Higaki: 2.1 x 32 = 67.2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pattern " << c.index << " size " << c.size);
        CImage32 img;
        Generate(c.index, img, c.size, kPattern, kGround, true);
        EXPECT_EQ(img.Width(), c.w);
        EXPECT_EQ(img.Height(), c.h);
    }
}

// Pattern pixels of a rectangle of the image, as one string per row ('#'
// full, '.' ground, '+' partial), for rows that are easier to read whole.
std::string Row(const CImage32& img, int y, int x0, int x1) {
    std::string s;
    for (int x = x0; x < x1; ++x) {
        const int a = img.PixelGet(x, y).a;
        s += a == 255 ? '#' : a == 0 ? '.' : '+';
    }
    return s;
}

TEST(Wagara, SangiBarsInWholePixelsOrAsPolygons) {
    struct Case {
        int size;
        bool aa;
        int y;               // a row of the top-left block (horizontal bars)
        const char* pixels;  // its first `size` pixels over a transparent ground
    } const cases[] = {
        // Multiples of 8 take whole pixels even with anti-alias: g = 2, e = 4.
        {32, true, 1, "................................"},
        {32, true, 2, "..############################.."},
        {32, true, 5, "..############################.."},
        {32, true, 6, "................................"},
        {32, true, 10, "..############################.."},
        {32, true, 26, "..############################.."},
        {32, true, 29, "..############################.."},
        {32, true, 30, "................................"},
        // 24: g = 1, e = 3, bars 21 wide and 3 high at y = 1, 7, 13, 19.
        {24, true, 0, "........................"},
        {24, true, 1, ".#####################.."},
        {24, true, 3, ".#####################.."},
        {24, true, 4, "........................"},
        {24, true, 19, ".#####################.."},
        {24, true, 22, "........................"},
        // 12 anti-aliased: bars from 0.75 to 11.25, 1.5 high at 0.75, 3.75 ...
        {12, true, 0, "++++++++++++"},
        {12, true, 1, "+##########+"},
        {12, true, 2, "++++++++++++"},
        {12, true, 3, "++++++++++++"},
        {12, true, 4, "+##########+"},
        {12, true, 10, "+##########+"},
        // 12 hard: g = 0, e = 1: bars 11 wide, 1 high at y = 0, 2, 4, 6.
        {12, false, 0, "###########."},
        {12, false, 1, "............"},
        {12, false, 6, "###########."},
        {12, false, 7, "............"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " aa " << c.aa << " row " << c.y);
        CImage32 img;
        CWagara::Sangi(img, c.size, kPattern, kNone, c.aa);
        EXPECT_EQ(Row(img, c.y, 0, c.size), c.pixels);
        // The bottom-right block repeats it; the other two are turned.
        EXPECT_EQ(Row(img, c.y + c.size, c.size, 2 * c.size), c.pixels);
        std::string column;
        for (int x = 0; x < c.size; ++x) column += Row(img, x, c.size + c.y, c.size + c.y + 1);
        EXPECT_EQ(column, c.pixels);
    }
}

// Builds a tile as the pattern composes it, from the discs and masks of
// the image core, to pin down radii and centres at odd sizes.
CImage32 DiscTile(int w, int h, bool mul, const std::vector<std::tuple<double, double, double, uint8_t, int>>& discs) {
    CImage8 masks[2];
    for (CImage8& m : masks) {
        m.Resize(w, h);
        m.Fill(neet::TBpp8(0));
    }
    for (const auto& [x, y, r, v, m] : discs) {
        neet::CCircleInfo<neet::TBpp8> info{neet::TBpp8(v), 255, true, 5, 1, 1, true, false, false, 1.0, false, false};
        neet::FillCircle(&info, &masks[m], neet::CCirclePos{x, y, r});
    }
    if (mul) {
        neet::CBltInfo<neet::TBpp8> b;
        b.type = neet::TBltType::Mul;
        neet::BltRect(&b, &masks[0], 0, 0, &masks[1], 0, 0, w, h);
    }
    CImage32 out(w, h);
    out.Fill(kGround);
    neet::CBltInfo<TBpp32> b;
    b.type = neet::TBltType::NormalDA;
    b.color = kPattern;
    neet::BltRect(&b, &out, 0, 0, &masks[0], 0, 0, w, h);
    return out;
}

// A scallop: six discs 255, 0, 255 ... from the radius inwards.
void Scallop(std::vector<std::tuple<double, double, double, uint8_t, int>>& d, double x, double y, double r) {
    for (int i = 0; i < 6; ++i) d.emplace_back(x, y, i == 0 ? r : (6 - i) * (r / 6), i % 2 ? 0 : 255, 0);
}

TEST(Wagara, OddSizesTruncateTheHalvesWherePatternsSaySo) {
    const int s = 13;
    std::vector<std::tuple<double, double, double, uint8_t, int>> seigaiha;
    // h = 6: the lower scallops sit at y = 12 (2h) and 19 (s + h).
    Scallop(seigaiha, 13, 6, 13);
    Scallop(seigaiha, 0, 12, 13);
    Scallop(seigaiha, 26, 12, 13);
    Scallop(seigaiha, 13, 19, 13);
    struct Case {
        const char* name;
        std::function<void(CImage32&)> draw;
        CImage32 expected;
    } const cases[] = {
        {"Seigaiha", [&](CImage32& i) { CWagara::Seigaiha(i, s, kPattern, kGround, true); },
         DiscTile(26, 13, false, seigaiha)},
        // Radius 6 and the centre disc at (6, 6).
        {"Sippou", [&](CImage32& i) { CWagara::Sippou(i, s, kPattern, kGround, true); },
         DiscTile(13, 13, true,
                  {{0, 0, 6, 255, 0}, {13, 0, 6, 255, 0}, {0, 13, 6, 255, 0}, {13, 13, 6, 255, 0}, {6, 6, 6, 255, 1}})},
        // Radius and centre 6.5, untruncated.
        {"Hundou", [&](CImage32& i) { CWagara::Hundou(i, s, kPattern, kGround, true); },
         DiscTile(13, 13, false, {{6.5, 6.5, 6.5, 255, 0}, {0, 0, 6.5, 0, 0}, {13, 13, 6.5, 0, 0}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CImage32 img;
        c.draw(img);
        ASSERT_EQ(img.Width(), c.expected.Width());
        ASSERT_EQ(img.Height(), c.expected.Height());
        for (int y = 0; y < img.Height(); ++y)
            for (int x = 0; x < img.Width(); ++x)
                ASSERT_EQ(img.PixelGet(x, y), c.expected.PixelGet(x, y)) << x << ", " << y;
    }
}

TEST(Wagara, MizutamaKeepsItsDotsBetween5And100Percent) {
    auto tile = [](int density) {
        CImage32 img;
        CWagara::Mizutama(img, 100, kPattern, kNone, density, true);
        return img;
    };
    auto same = [](const CImage32& a, const CImage32& b) {
        for (int y = 0; y < a.Height(); ++y)
            for (int x = 0; x < a.Width(); ++x)
                if (a.PixelGet(x, y) != b.PixelGet(x, y)) return false;
        return true;
    };
    const CImage32 d0 = tile(0), d4 = tile(4), d5 = tile(5), d6 = tile(6), d100 = tile(100), d101 = tile(101),
                   dBig = tile(1000), dNegative = tile(-20);
    EXPECT_TRUE(same(d0, d5));
    EXPECT_TRUE(same(d4, d5));
    EXPECT_TRUE(same(dNegative, d5));
    EXPECT_FALSE(same(d6, d5));
    EXPECT_TRUE(same(d101, d100));
    EXPECT_TRUE(same(dBig, d100));
    // 5 %: a dot of radius 2.5 in the middle.
    EXPECT_EQ(d5.PixelGet(50, 50).a, 255);
    EXPECT_EQ(d5.PixelGet(53, 50).a, 0);
    // 100 %: radius 50, the dots overlap.
    EXPECT_EQ(d100.PixelGet(25, 25).a, 255);
    EXPECT_EQ(d100.PixelGet(99, 50).a, 255);
}

TEST(Wagara, SuribittaStencilsItsSquareAtHalfStrength) {
    CImage32 img;
    CWagara::Suribitta(img, 64, kPattern, kNone, true);
    // In the square, away from the dot of radius 9.6: alpha 128.
    EXPECT_EQ(img.PixelGet(10, 32), TBpp32((kPattern.value & 0xFFFFFF) | 0x80000000u));
    EXPECT_EQ(img.PixelGet(50, 12), TBpp32((kPattern.value & 0xFFFFFF) | 0x80000000u));
    // The dot is opaque.
    EXPECT_EQ(img.PixelGet(32, 32), kPattern);
    // Outside the square (0.85 of the side): nothing.
    EXPECT_EQ(img.PixelGet(2, 32), kNone);
}

TEST(Wagara, HundouCutsTwoOppositeCorners) {
    CImage32 img;
    CWagara::Hundou(img, 32, kPattern, kGround, true);
    EXPECT_EQ(img.PixelGet(8, 8), kGround);    // top left: cut
    EXPECT_EQ(img.PixelGet(23, 23), kGround);  // bottom right: cut
    EXPECT_EQ(img.PixelGet(23, 8), kPattern);  // top right: kept
    EXPECT_EQ(img.PixelGet(8, 23), kPattern);  // bottom left: kept
}

// The alpha values of a pattern over a transparent ground.
std::set<int> Alphas(const CImage32& img) {
    std::set<int> a;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) a.insert(img.PixelGet(x, y).a);
    return a;
}

// Four sub-rows give a pixel 1 to 4 quarters of coverage; where two shapes
// overlap, one such level lies over another.
std::set<int> SubRowLevels() {
    const int quarters[5] = {0, 63, 127, 191, 255};
    std::set<int> levels(std::begin(quarters), std::end(quarters));
    for (int under : quarters) {
        for (int over : quarters) {
            CImage32 px(1, 1);
            px.Fill(TBpp32(static_cast<uint32_t>(under) << 24 | (kPattern.value & 0xFFFFFF)));
            px.PixelSetDA(0, 0, TBpp32(static_cast<uint32_t>(over) << 24 | (kPattern.value & 0xFFFFFF)), 255);
            levels.insert(px.PixelGet(0, 0).a);
        }
    }
    return levels;
}

TEST(Wagara, SmoothingOfEachPattern) {
    enum Smoothing { kHard, kSubRows, kSpanEnds };
    struct Case {
        int index;
        int size;
        Smoothing smoothing;
    } const cases[] = {
        {11, 13, kHard},                          // Ichimatsu: always whole pixels
        {11, 32, kHard},    {10, 104, kSubRows},  // Kikkou
        {12, 32, kSubRows},                       // Asanoha
        {15, 32, kSubRows},                       // Sayagata
        {17, 32, kSubRows},                       // Higaki
        {1, 32, kSpanEnds},                       // Hishi Seigaiha
    };
    const std::set<int> subRows = SubRowLevels();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pattern " << c.index << " size " << c.size);
        CImage32 img;
        Generate(c.index, img, c.size, kPattern, kNone, true);
        const std::set<int> a = Alphas(img);
        const bool quarters = std::includes(subRows.begin(), subRows.end(), a.begin(), a.end());
        switch (c.smoothing) {
        case kHard: EXPECT_EQ(a, (std::set<int>{0, 255})); break;
        case kSubRows: EXPECT_TRUE(quarters && a.count(63) && a.count(191)); break;
        case kSpanEnds: EXPECT_FALSE(quarters); break;
        }
    }
    // Vertical edges stay hard: Kikkou's row through the centre, and Asanoha's
    // middle stroke away from the diagonals.
    CImage32 kikkou, asanoha;
    CWagara::Kikkou(kikkou, 52, kPattern, kNone, true);
    CWagara::Asanoha(asanoha, 32, kPattern, kNone, true);
    EXPECT_EQ(Row(kikkou, 156, 140, 180), ".......##########........###############");
    EXPECT_EQ(Row(asanoha, 3, 48, 62), "......##......");
}

TEST(Wagara, KikkouTruncatesItsInnerHexagonAndLineWidths) {
    struct Case {
        int s;   // the size argument: half the dialog's size
        int cy;  // the tile's centre row
        int x0;  // the row from the centre column to the right edge
        const char* centreRow;
        int column;    // the last column of the inner ring's right strip
        int firstRow;  // the first row of that strip above the centre
    } const cases[] = {
        // k = 90, inner half width 62 and half side 36, lines e = 10 and 30:
        // the inner strip spans 147 to 156, the outer one 165 to 179.
        {52, 156, 140, ".......##########........###############", 156, 117},
        // k = 155, inner half width 108 and half side 62, e = 18.
        {90, 270, 250, "....##################...........###########################", 271, 203},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s);
        CImage32 img;
        CWagara::Kikkou(img, c.s, kPattern, kNone, false);
        EXPECT_EQ(Row(img, c.cy, c.x0, img.Width()), c.centreRow);
        EXPECT_EQ(img.PixelGet(c.column, c.firstRow - 1).a, 0);
        EXPECT_EQ(img.PixelGet(c.column, c.firstRow).a, 255);
    }
}

TEST(Wagara, TatewakuRowZeroSpans) {
    CImage32 hard, soft, none;
    CWagara::Tatewaku(hard, 32, kPattern, kNone, false);
    CWagara::Tatewaku(soft, 32, kPattern, kNone, true);
    // Row 0: [10.57, 14.57] and [17.43, 21.43].
    EXPECT_EQ(Row(hard, 0, 8, 24), "..#####..#####..");
    EXPECT_EQ(Row(soft, 0, 8, 24), "..+###+..+###+..");
    EXPECT_NEAR(soft.PixelGet(10, 0).a, 0.43 * 255, 3);
    EXPECT_NEAR(soft.PixelGet(14, 0).a, 0.57 * 255, 3);
    // Size 0: one pixel of ground, no wave.
    CWagara::Tatewaku(none, 0, kPattern, kGround, true);
    EXPECT_EQ(none.Width(), 1);
    EXPECT_EQ(none.Height(), 1);
    EXPECT_EQ(none.PixelGet(0, 0), kGround);
}

TEST(Wagara, HishiSeigaihaDiamondMeetsTheEdgeMidpoints) {
    CImage32 img;
    CWagara::HishiSeigaiha(img, 30, kPattern, kNone, false);
    // Stroke width 2 through (30, 0), (60, 15), (30, 30) and (0, 15).
    for (const auto& [x, y] : {std::pair{29, 0}, {30, 0}, {59, 14}, {59, 15}, {29, 29}, {30, 29}, {0, 14}, {0, 15}})
        EXPECT_EQ(img.PixelGet(x, y).a, 255) << x << ", " << y;
    EXPECT_EQ(img.PixelGet(30, 11).a, 0);  // inside the diamond, between two chevrons
}

TEST(Wagara, SayagataSteps) {
    Vec d[4];
    CWagara::SayagataUnit(8, &d[0], &d[1], &d[2], &d[3]);
    const double a = 8 * std::sqrt(3.0) / 2;
    const Vec want[4] = {{a, -4}, {a, 4}, {-a, 4}, {-a, -4}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(d[i].x, want[i].x, 1e-12) << i;
        EXPECT_NEAR(d[i].y, want[i].y, 1e-12) << i;
    }
    // Computed by turning, d1 comes out marginally short of L / 2, which is
    // what rounds an odd tile height down.
    EXPECT_LT(d[1].y, 4.0);

    Points list;
    Vec pos(1, 2);
    CWagara::PushSayagata(8, list, pos, 1, 3);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_NEAR(list[0].x, 1 + 3 * a, 1e-9);
    EXPECT_NEAR(list[0].y, 2 + 12, 1e-9);
    CWagara::GetSayagata(8, pos, 3, 3);
    EXPECT_NEAR(pos.x, 1, 1e-9);
    EXPECT_NEAR(pos.y, 2, 1e-9);
    // An index outside 0 to 3 moves and appends nothing.
    for (int bad : {-1, 4, 1000}) {
        CWagara::PushSayagata(8, list, pos, bad, 1);
        CWagara::GetSayagata(8, pos, bad, 1);
    }
    EXPECT_EQ(list.size(), 1u);
    EXPECT_NEAR(pos.x, 1, 1e-9);
}

TEST(Wagara, ScallopOnAColourTile) {
    CImage32 img(40, 40);
    img.Fill(kNone);
    CWagara::DrawSeigaiha(img, 20, 20, 18, kPattern, kGround, false);
    // Rings of 3 pixels: pattern outermost, ground at the centre.
    const TBpp32 expected[6] = {kPattern, kGround, kPattern, kGround, kPattern, kGround};
    for (int ring = 0; ring < 6; ++ring) {
        const int x = 20 + 16 - 3 * ring;  // the middle of ring `ring` along the row through the centre
        EXPECT_EQ(img.PixelGet(x, 20), expected[ring]) << ring;
    }
    EXPECT_EQ(img.PixelGet(39, 20), kNone);
}

// ---- every disc and polygon pattern against its shapes ----------------------

// A region: the union of polygons (non-zero) and discs, minus holes.
struct Shapes {
    std::vector<Points> polygons;
    std::vector<Vec> discCentres;
    std::vector<double> discRadii;

    void Polygon(const Points& p) { polygons.push_back(p); }
    void Disc(double x, double y, double r) {
        discCentres.push_back({x, y});
        discRadii.push_back(r);
    }
};

bool InPolygon(const Points& p, double x, double y) {
    // Non-zero winding.
    int wn = 0;
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        const Vec& a = p[i];
        const Vec& b = p[(i + 1) % n];
        const double cross = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
        if (a.y <= y) {
            if (b.y > y && cross > 0) ++wn;
        } else if (b.y <= y && cross < 0) {
            --wn;
        }
    }
    return wn != 0;
}

double SegmentDistance(Vec a, Vec b, double x, double y) {
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(x - a.x - t * dx, y - a.y - t * dy);
}

// The reference of one pattern: its tile size, its shapes (for the edges) and
// what covers each point: 0 ground, 1 pattern, 2 pattern at opacity 128.
struct Reference {
    int w = 0, h = 0;
    Shapes edges;
    std::function<int(double, double)> cover;
};

bool InDisc(double cx, double cy, double r, double x, double y) { return std::hypot(x - cx, y - cy) < r; }

// Left normal of a segment, unit length.
Vec Normal(Vec a, Vec b) {
    const double dx = b.x - a.x, dy = b.y - a.y, l = std::hypot(dx, dy);
    return {-dy / l, dx / l};
}

// Where the lines p + t u and q + s v meet.
Vec Meet(Vec p, Vec u, Vec q, Vec v) {
    const double d = u.x * v.y - u.y * v.x;
    const double t = ((q.x - p.x) * v.y - (q.y - p.y) * v.x) / d;
    return {p.x + t * u.x, p.y + t * u.y};
}

// The outline of an open polyline stroked with full width w: mitred joins,
// square ends at the end points.
Points StrokeOutline(const Points& p, double w) {
    const double o = w / 2;
    Points left, right;
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        for (int side : {1, -1}) {
            Vec v;
            if (i == 0 || i == n - 1) {
                const Vec nn = i == 0 ? Normal(p[0], p[1]) : Normal(p[n - 2], p[n - 1]);
                v = {p[i].x + side * o * nn.x, p[i].y + side * o * nn.y};
            } else {
                const Vec n0 = Normal(p[i - 1], p[i]), n1 = Normal(p[i], p[i + 1]);
                const Vec a{p[i - 1].x + side * o * n0.x, p[i - 1].y + side * o * n0.y};
                const Vec b{p[i].x + side * o * n1.x, p[i].y + side * o * n1.y};
                v = Meet(a, p[i] - p[i - 1], b, p[i + 1] - p[i]);
            }
            (side == 1 ? left : right).push_back(v);
        }
    }
    Points out = left;
    out.insert(out.end(), right.rbegin(), right.rend());
    return out;
}

// A straight stroke of half width h: the quadrilateral around the segment.
Points StrokeQuad(Vec a, Vec b, double h) { return StrokeOutline({a, b}, 2 * h); }

// A convex polygon (not closed) moved outwards (d > 0) or inwards by d, mitred.
Points Offset(const Points& p, double d) {
    double area = 0;
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i) area += p[i].x * p[(i + 1) % n].y - p[(i + 1) % n].x * p[i].y;
    // With y down, a positive area turns clockwise on screen and the left
    // normal points inwards.
    const double out = area > 0 ? -d : d;
    Points r;
    for (size_t i = 0; i < n; ++i) {
        const Vec& prev = p[(i + n - 1) % n];
        const Vec& cur = p[i];
        const Vec& next = p[(i + 1) % n];
        const Vec n0 = Normal(prev, cur), n1 = Normal(cur, next);
        r.push_back(Meet({prev.x + out * n0.x, prev.y + out * n0.y}, cur - prev,
                         {cur.x + out * n1.x, cur.y + out * n1.y}, next - cur));
    }
    return r;
}

// A ring of width w around a convex polygon: (outer, inner).
std::pair<Points, Points> RingOf(const Points& p, double w) { return {Offset(p, w / 2), Offset(p, -w / 2)}; }

Points Rect(double x, double y, double w, double h) { return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}; }

// A union of stroke polygons and rings.
struct StrokeSet {
    std::vector<Points> fills;
    std::vector<std::pair<Points, Points>> rings;
    bool Inside(double x, double y) const {
        for (const Points& p : fills)
            if (InPolygon(p, x, y)) return true;
        for (const auto& [o, i] : rings)
            if (InPolygon(o, x, y) && !InPolygon(i, x, y)) return true;
        return false;
    }
    void Into(Shapes& e) const {
        for (const Points& p : fills) e.Polygon(p);
        for (const auto& [o, i] : rings) e.Polygon(o), e.Polygon(i);
    }
};

Reference StrokeReference(int w, int h, const StrokeSet& set) {
    Reference r;
    r.w = w;
    r.h = h;
    set.Into(r.edges);
    r.cover = [set](double x, double y) { return set.Inside(x, y) ? 1 : 0; };
    return r;
}

Points KeyFret(double L, Vec origin) {
    Vec d[4];
    CWagara::SayagataUnit(L, &d[0], &d[1], &d[2], &d[3]);
    const int steps[27][2] = {{1, 7}, {2, 1}, {3, 1}, {2, 1}, {3, 1}, {0, 1}, {3, 1}, {2, 7}, {1, 1},
                              {0, 1}, {1, 1}, {2, 1}, {1, 1}, {2, 1}, {3, 7}, {0, 1}, {1, 1}, {0, 1},
                              {1, 1}, {2, 1}, {1, 1}, {0, 7}, {3, 1}, {2, 1}, {3, 1}, {0, 1}, {3, 1}};
    Points p{origin};
    for (const auto& s : steps) {
        origin.x += s[1] * d[s[0]].x;
        origin.y += s[1] * d[s[0]].y;
        p.push_back(origin);
    }
    return p;
}

// The shapes of each disc and polygon pattern at size s, written from their
// descriptions: centres, radii, corners, strokes.
Reference ReferenceOf(int index, int s) {
    const double S = s, h = s / 2;
    Reference r;
    Shapes& e = r.edges;
    switch (index) {
    case 0: {  // Seigaiha: four scallops into a mask, the later over the earlier
        r.w = 2 * s, r.h = s;
        const Vec centres[4] = {{S, h}, {0, 2 * h}, {2 * S, 2 * h}, {S, S + h}};
        for (const Vec& c : centres)
            for (int i = 0; i < 6; ++i) e.Disc(c.x, c.y, (6 - i) * S / 6);
        r.cover = [=](double x, double y) {
            int m = 0;
            for (const Vec& c : centres)
                for (int i = 0; i < 6; ++i)
                    if (InDisc(c.x, c.y, (6 - i) * S / 6, x, y)) m = i % 2 == 0;
            return m;
        };
        return r;
    }
    case 2: {  // Sippou: the petals of the centre circle over the corner circles
        r.w = r.h = s;
        for (const Vec& c : {Vec(0, 0), Vec(S, 0), Vec(0, S), Vec(S, S), Vec(h, h)}) e.Disc(c.x, c.y, h);
        r.cover = [=](double x, double y) {
            const bool corner = InDisc(0, 0, h, x, y) || InDisc(S, 0, h, x, y) || InDisc(0, S, h, x, y) ||
                                InDisc(S, S, h, x, y);
            return corner && InDisc(h, h, h, x, y) ? 1 : 0;
        };
        return r;
    }
    case 16: {  // Sippou2: rings between 0.93 r and 1.07 r
        r.w = r.h = s;
        const Vec centres[5] = {{h, h}, {0, 0}, {S, 0}, {0, S}, {S, S}};
        for (const Vec& c : centres) e.Disc(c.x, c.y, 1.07 * h), e.Disc(c.x, c.y, 0.93 * h);
        r.cover = [=](double x, double y) {
            for (const Vec& c : centres)
                if (InDisc(c.x, c.y, 1.07 * h, x, y) && !InDisc(c.x, c.y, 0.93 * h, x, y)) return 1;
            return 0;
        };
        return r;
    }
    case 8: {  // Mizutama at density 40: radius 0.2 s
        r.w = r.h = s;
        const Vec centres[5] = {{0, 0}, {S, 0}, {0, S}, {S, S}, {S / 2, S / 2}};
        for (const Vec& c : centres) e.Disc(c.x, c.y, 0.2 * S);
        r.cover = [=](double x, double y) {
            for (const Vec& c : centres)
                if (InDisc(c.x, c.y, 0.2 * S, x, y)) return 1;
            return 0;
        };
        return r;
    }
    case 14: {  // Hundou
        r.w = r.h = s;
        e.Disc(S / 2, S / 2, S / 2), e.Disc(0, 0, S / 2), e.Disc(S, S, S / 2);
        r.cover = [=](double x, double y) {
            return InDisc(S / 2, S / 2, S / 2, x, y) && !InDisc(0, 0, S / 2, x, y) && !InDisc(S, S, S / 2, x, y);
        };
        return r;
    }
    case 9: {  // Suribitta: the square at half strength, the dot over it
        r.w = r.h = s;
        neet::CShape shape;
        shape.RoundRect(S / 2, S / 2, 0.85 * S, 0.85 * S, 0, 0.4);
        e.Polygon(shape.vertex);
        e.Disc(S / 2, S / 2, 0.15 * S);
        const Points square = shape.vertex;
        r.cover = [=](double x, double y) {
            return InDisc(S / 2, S / 2, 0.15 * S, x, y) ? 1 : InPolygon(square, x, y) ? 2 : 0;
        };
        return r;
    }
    case 3: {  // Sangi, hard edges: g = s / 16, e = s / 8
        r.w = r.h = 2 * s;
        const int g = s / 16, b = s / 8;
        StrokeSet set;
        for (int i = 0; i < 4; ++i) {
            for (const Vec& o : {Vec(0, 0), Vec(S, S)})
                set.fills.push_back(Rect(o.x + g, o.y + g + 2 * b * i, s - b, b));
            for (const Vec& o : {Vec(S, 0), Vec(0, S)})
                set.fills.push_back(Rect(o.x + g + 2 * b * i, o.y + g, b, s - b));
        }
        return StrokeReference(r.w, r.h, set);
    }
    case 4:
    case 5: {  // Yagasuri
        const int f = s / 2, m = f / 5, L = index == 5 ? 3 * f : 2 * f, W = 4 * f + 2 * m;
        const double F = f, M = m, LL = L;
        StrokeSet set;
        set.fills = {{{0, 0}, {F, 0}, {F, F}},
                     {{F + M, 0}, {2 * F + M, 0}, {F + M, F}},
                     Rect(f, f, m, L + f),
                     {{0, F + LL}, {F, 2 * F + LL}, {F, 2 * F + 2 * LL}, {0, 2 * F + 2 * LL}},
                     {{2 * F + M, F + LL}, {2 * F + M, 2 * F + 2 * LL}, {F + M, 2 * F + 2 * LL}, {F + M, 2 * F + LL}},
                     {{2 * F + M, 0}, {3 * F + M, F}, {3 * F + M, 2 * F + LL}, {2 * F + M, F + LL}},
                     {{double(W), 0}, {double(W), F + LL}, {W - F, 2 * F + LL}, {W - F, F}},
                     Rect(3 * f + m, 0, m, f),
                     Rect(3 * f + m, 2 * f + L, m, L)};
        return StrokeReference(W, 2 * f + 2 * L, set);
    }
    case 6: {  // Uroko
        const int t = static_cast<int>(std::sqrt(3.0) * S);
        const double k = t / 2;
        StrokeSet set;
        set.fills = {{{h, 0}, {S, k}, {0, k}},
                     {{0, k}, {h, double(t)}, {0, double(t)}},
                     {{S, k}, {S, double(t)}, {h, double(t)}}};
        return StrokeReference(s, t, set);
    }
    case 7: {  // Chidori
        StrokeSet set;
        set.fills = {Rect(0, s, s, s),
                     {{h, 0}, {S, 0}, {0, S}, {0, h}},
                     {{S, h}, {S, S}, {h, S}},
                     {{S, S}, {S + h, S}, {S, S + h}},
                     {{2 * S, S}, {2 * S, S + h}, {S + h, 2 * S}, {S, 2 * S}}};
        return StrokeReference(2 * s, 2 * s, set);
    }
    case 11: {  // Ichimatsu
        StrokeSet set;
        set.fills = {Rect(0, 0, s, s), Rect(s, s, s, s)};
        return StrokeReference(2 * s, 2 * s, set);
    }
    case 1: {  // Hishi Seigaiha
        const double w = S / 15;
        StrokeSet set;
        set.rings.push_back(RingOf({{S, 0}, {2 * S, S / 2}, {S, S}, {0, S / 2}}, w));
        for (int i = 0; i < 2; ++i) {
            set.fills.push_back(StrokeQuad({-S / 2, S / 2 + i * S / 4}, {S, 5 * S / 4 + i * S / 4}, w / 2));
            set.fills.push_back(StrokeQuad({5 * S / 2, S / 2 + i * S / 4}, {S, 5 * S / 4 + i * S / 4}, w / 2));
        }
        set.fills.push_back(StrokeOutline({{S / 4, 5 * S / 8}, {S, S / 4}, {7 * S / 4, 5 * S / 8}}, w));
        set.fills.push_back(StrokeOutline({{S / 2, 3 * S / 4}, {S, S / 2}, {3 * S / 2, 3 * S / 4}}, w));
        set.fills.push_back(StrokeOutline({{3 * S / 4, 7 * S / 8}, {S, 3 * S / 4}, {5 * S / 4, 7 * S / 8}}, w));
        for (int i = 1; i <= 3; ++i) {
            set.fills.push_back(
                StrokeQuad({i * S / 4, S / 2 - i * S / 8}, {i * S / 4 - 2 * S, -S / 2 - i * S / 8}, w / 2));
            set.fills.push_back(StrokeQuad({S + i * S / 4, i * S / 8}, {3 * S + i * S / 4, i * S / 8 - S}, w / 2));
        }
        return StrokeReference(2 * s, s, set);
    }
    case 10: {  // Kikkou, s = size / 2
        const int q = s / 2;
        const double Q = q;
        const int k = static_cast<int>(std::sqrt(3.0) * Q);
        const double cx = k, cy = 3 * Q;
        const double ew = static_cast<int>(0.2 * Q), k7 = static_cast<int>(0.7 * k), s7 = static_cast<int>(0.7 * Q);
        auto hexagon = [](double x, double y, double p, double hq) {
            return Points{{x - p, y - hq}, {x, y - 2 * hq}, {x + p, y - hq},
                          {x + p, y + hq}, {x, y + 2 * hq}, {x - p, y + hq}};
        };
        StrokeSet set;
        set.rings.push_back(RingOf(hexagon(cx, cy, k, Q), 3 * ew));
        for (const Vec& c : {Vec(cx, cy), Vec(0, 0), Vec(2 * cx, 0), Vec(0, 2 * cy), Vec(2 * cx, 2 * cy)})
            set.rings.push_back(RingOf(hexagon(c.x, c.y, k7, s7), ew));
        set.fills.push_back(StrokeQuad({cx, cy - 2 * Q}, {cx, cy - 4 * Q}, 1.5 * ew));
        set.fills.push_back(StrokeQuad({cx, cy + 2 * Q}, {cx, cy + 4 * Q}, 1.5 * ew));
        return StrokeReference(2 * k, 6 * q, set);
    }
    case 12: {  // Asanoha
        const int k = static_cast<int>(2 * std::sqrt(3.0) * S);
        const double K = k, cx = K / 2, hw = S / 30;
        StrokeSet set;
        for (const auto& [a, b] : {std::pair{Vec(cx, 0), Vec(cx, 3 * S)},
                                   {Vec(0, 0), Vec(0, 3 * S)},
                                   {Vec(K, 0), Vec(K, 3 * S)},
                                   {Vec(0, 0), Vec(K, 2 * S)},
                                   {Vec(0, 2 * S), Vec(K, 0)}})
            set.fills.push_back(StrokeQuad(a, b, hw));
        const double t = S * std::tan(M_PI / 6) / 2, q = cx / 2, rr = cx / 2 + cx;
        const Vec c(cx, S);
        for (const Points& p :
             {Points{c, {q - t, S}, {0, 0}, {q + t, 0}}, Points{c, {rr + t, S}, {K, 0}, {rr - t, 0}},
              Points{c, {q - t, S}, {0, 2 * S}, {q + t, 2 * S}}, Points{c, {rr + t, S}, {K, 2 * S}, {rr - t, 2 * S}}})
            set.rings.push_back(RingOf(p, 2 * hw));
        return StrokeReference(k, 2 * s, set);
    }
    case 17: {  // Higaki
        const int W = static_cast<int>(2.1 * S);
        const double E = W, hw = S / 24;
        StrokeSet set;
        for (const auto& [a, b] : {std::pair{Vec(E / 2, S), Vec(E, 0)},
                                   {Vec(E / 2, S), Vec(0, 0)},
                                   {Vec(3 * E / 4, S / 2), Vec(E / 4, -S / 2)},
                                   {Vec(E / 4, S / 2), Vec(-E / 4, 3 * S / 2)},
                                   {Vec(E / 2, 2 * S), Vec(3 * E / 2, 0)}})
            set.fills.push_back(StrokeQuad(a, b, hw));
        return StrokeReference(W, s, set);
    }
    case 15: {  // Sayagata: the motif at the five origins of the period
        const double L = S / 4, a = L * std::sqrt(3.0) / 2, b = L / 2;
        StrokeSet set;
        for (const Vec& o : {Vec(0, 0), Vec(10 * a, -10 * b), Vec(10 * a, 0), Vec(0, 10 * b), Vec(10 * a, 10 * b)})
            set.fills.push_back(KeyFret(L, o));
        return StrokeReference(static_cast<int>(std::lround(10 * a)), static_cast<int>(std::lround(20 * b)), set);
    }
    }
    return r;
}

double EdgeDistance(const Shapes& e, double x, double y) {
    double d = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < e.discCentres.size(); ++i)
        d = std::min(d, std::fabs(std::hypot(x - e.discCentres[i].x, y - e.discCentres[i].y) - e.discRadii[i]));
    for (const Points& p : e.polygons)
        for (size_t i = 0; i < p.size(); ++i) d = std::min(d, SegmentDistance(p[i], p[(i + 1) % p.size()], x, y));
    return d;
}

// Every pixel whose centre lies more than a pixel from every edge of the
// pattern's shapes has the colour its shapes give, at the tile edges too,
// where the shapes cut there make the repeat seamless.
TEST(Wagara, DiscAndPolygonPatternsMatchTheirShapes) {
    CImage32 half(1, 1);
    half.Fill(kGround);
    half.PixelSetDA(0, 0, kPattern, 128);
    const TBpp32 colours[3] = {kGround, kPattern, half.PixelGet(0, 0)};
    for (int size : {32, 48}) {
        for (int index : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16, 17}) {
            SCOPED_TRACE(testing::Message() << "pattern " << index << " size " << size);
            const Reference ref = ReferenceOf(index, size);
            CImage32 img;
            Generate(index, img, size, kPattern, kGround, false);
            ASSERT_EQ(img.Width(), ref.w);
            ASSERT_EQ(img.Height(), ref.h);
            int compared = 0, wrong = 0;
            for (int y = 0; y < ref.h; ++y) {
                for (int x = 0; x < ref.w; ++x) {
                    const double cx = x + 0.5, cy = y + 0.5;
                    if (EdgeDistance(ref.edges, cx, cy) <= 1.0) continue;
                    ++compared;
                    const TBpp32 want = colours[ref.cover(cx, cy)];
                    if (img.PixelGet(x, y) != want && wrong++ < 5)
                        ADD_FAILURE() << "pixel " << x << ", " << y << ": " << std::hex << img.PixelGet(x, y).value
                                      << " instead of " << want.value;
                }
            }
            EXPECT_EQ(wrong, 0);
            EXPECT_GT(compared, ref.w * ref.h / 4);
        }
    }
}

}  // namespace
