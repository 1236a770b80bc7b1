/*
 * Checks NRECT, an integer rectangle held as x, y, width and height. The tests cover grid
 * alignment and division into cell ranges, the all-zero null rectangle, intersection, clipping,
 * union, containment, and free helpers for alignment, fitting, rotated bounds and rectangle
 * difference. FRECT grows from added points, and CDirtyRect keeps a grid of dirty cells that can
 * be read all at once or only where not yet reported.
 */
#include "engine/base/rect.h"

#include <gtest/gtest.h>

#include <numbers>
#include <ostream>

namespace neet {
// Readable failure messages.
void PrintTo(const NRECT& r, std::ostream* os) { *os << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")"; }
}  // namespace neet

namespace {

using neet::NRECT;

// A pixel rectangle turned into the range of 128-pixel tiles it touches.
TEST(NRectTest, AlignThenDivGivesTileRange) {
    struct Case {
        NRECT px;
        NRECT aligned;
        NRECT tiles;
    } const cases[] = {
        {{-5, 3, 10, 10}, {-128, 0, 256, 128}, {-1, 0, 2, 1}},
        {{0, 0, 128, 128}, {0, 0, 128, 128}, {0, 0, 1, 1}},
        {{0, 0, 129, 1}, {0, 0, 256, 128}, {0, 0, 2, 1}},
        {{127, 127, 2, 2}, {0, 0, 256, 256}, {0, 0, 2, 2}},
        {{-128, -129, 128, 1}, {-128, -256, 128, 128}, {-1, -2, 1, 1}},
        {{-300, -1, 600, 1}, {-384, -128, 768, 128}, {-3, -1, 6, 1}},
        {{256, 384, 1, 1}, {256, 384, 128, 128}, {2, 3, 1, 1}},
        // Not null although it covers no pixel: it still aligns.
        {{5, 0, 0, 0}, {0, 0, 128, 0}, {0, 0, 1, 0}},
        {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        NRECT r = c.px;
        // Align floors the left and top edges to the step and rounds the right and bottom edges
        // up. For {-5, 3, 10, 10}, left -5 goes to -128 and right 5 to 128, giving width 256, and
        // y 3..13 becomes 0..128. Div by 128 then gives {-1, 0, 2, 1}.
        r.Align(128);
        EXPECT_EQ(r, c.aligned) << c.px.x << "," << c.px.y;
        r.Div(128);
        EXPECT_EQ(r, c.tiles) << c.px.x << "," << c.px.y;
    }
    NRECT odd(-5, -5, 10, 10);
    odd.Align(16, 8);
    EXPECT_EQ(odd, NRECT(-16, -8, 32, 16));
}

TEST(NRectTest, NullIsAllFourFieldsZero) {
    EXPECT_TRUE(NRECT().IsNull());
    EXPECT_FALSE(NRECT(5, 0, 0, 0).IsNull());
    NRECT e(5, 0, 0, 0);
    // Extend grows each side by its amount, so x and y drop by 1 and width and height grow by 2.
    // On the null rectangle it does nothing.
    e.Extend(1, 1);
    EXPECT_EQ(e, NRECT(4, -1, 2, 2));
    NRECT n;
    n.Extend(3, 3);
    EXPECT_TRUE(n.IsNull());
    n.Move(2, 3);  // moving works even on the null rectangle
    EXPECT_EQ(n, NRECT(2, 3, 0, 0));
}

TEST(NRectTest, GetAnd) {
    struct Case {
        NRECT a, b, want;
    } const cases[] = {
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {}},  // touching edges
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        {{5, 5, 10, 10}, {0, 0, 10, 10}, {5, 5, 5, 5}},
        {{0, 0, 100, 100}, {10, 20, 5, 6}, {10, 20, 5, 6}},   // b inside a
        {{10, 20, 5, 6}, {0, 0, 100, 100}, {10, 20, 5, 6}},   // a inside b
        {{0, 0, 10, 10}, {0, 0, 10, 10}, {0, 0, 10, 10}},
        {{-10, -10, 5, 5}, {0, 0, 10, 10}, {}},  // disjoint
        {{-10, -10, 15, 15}, {0, 0, 10, 10}, {0, 0, 5, 5}},
    };
    for (const Case& c : cases) {
        // r starts out non-null, so a disjoint or touching pair shows that GetAnd writes the null
        // rectangle rather than leaving r as it was.
        NRECT r(1, 2, 3, 4);
        r.GetAnd(&c.a, &c.b);
        EXPECT_EQ(r, c.want);
    }
}

TEST(NRectTest, ClipKeepsPositionOfClippedAway) {
    struct Case {
        NRECT in, want;
    } const cases[] = {
        {{-10, -10, 50, 50}, {0, 0, 40, 40}},
        {{150, 20, 10, 10}, {150, 20, 0, 10}},
        {{90, 90, 50, 50}, {90, 90, 10, 10}},
        {{-50, 0, 20, 10}, {0, 0, 0, 10}},
        // Ends beyond the int range must not wrap around into the image.
        {{50, 50, INT32_MAX, INT32_MAX}, {50, 50, 50, 50}},
        {{INT32_MIN, 0, INT32_MAX, 10}, {0, 0, 0, 10}},
    };
    for (const Case& c : cases) {
        NRECT r = c.in;
        // Clip keeps the rectangle within 0..100 on each axis. A part lying wholly off one side
        // gets a width or height of 0, and its x is pulled to 0 when it lay to the left.
        r.Clip(100, 100);
        EXPECT_EQ(r, c.want);
    }
}

TEST(NRectTest, AddIsUnionAndIgnoresNull) {
    NRECT r;
    r.Add(3, 4);
    EXPECT_EQ(r, NRECT(3, 4, 1, 1));
    const NRECT null;
    r.Add(&null);
    EXPECT_EQ(r, NRECT(3, 4, 1, 1));
    const NRECT other(-2, 10, 4, 4);
    // Adding (-2, 10, 4, 4) to the 1 × 1 rectangle at (3, 4) spans x from -2 to 4 and y from 4 to
    // 14.
    r.Add(&other);
    EXPECT_EQ(r, NRECT(-2, 4, 6, 10));
    NRECT empty;
    empty.Add(&other);
    EXPECT_EQ(empty, other);
}

TEST(NRectTest, InsideAndHitTest) {
    const NRECT r(10, 10, 10, 10);
    // Right and bottom edges are exclusive for points, but a rectangle sharing r's edges still
    // counts as inside.
    EXPECT_TRUE(r.Inside(10, 10));
    EXPECT_FALSE(r.Inside(20, 10));
    const NRECT edge(10, 10, 10, 5);
    EXPECT_TRUE(r.Inside(&edge));
    const NRECT out(9, 10, 10, 5);
    EXPECT_FALSE(r.Inside(&out));
    // HitTest(w, h) asks whether the rectangle overlaps (0, 0, w, h). A rectangle that ends at 0,
    // or starts at 10, only touches it and does not count.
    EXPECT_TRUE(NRECT(-5, -5, 6, 6).HitTest(10, 10));
    EXPECT_FALSE(NRECT(-5, -5, 5, 5).HitTest(10, 10));
    EXPECT_FALSE(NRECT(10, 0, 5, 5).HitTest(10, 10));
}

TEST(RectFreeTest, PosAndSizeAlign) {
    EXPECT_EQ(neet::RectPosAlign(-1, 128), -128);
    EXPECT_EQ(neet::RectPosAlign(-128, 128), -128);
    EXPECT_EQ(neet::RectPosAlign(129, 128), 128);
    EXPECT_EQ(neet::RectSizeAlign(1, 128), 128);
    EXPECT_EQ(neet::RectSizeAlign(256, 128), 256);
}

TEST(RectFreeTest, FitRect) {
    struct Case {
        int bw, bh, sw, sh;
        NRECT want;
    } const cases[] = {
        {200, 100, 50, 100, {0, 0, 50, 100}},
        {100, 200, 100, 50, {0, 0, 100, 50}},
        {100, 50, 30, 0, {0, 0, 50, 50}},  // height 0 counts as square
        {0, 0, 10, 10, {0, 0, 0, 0}},
        // A source without width in a box without width: its height still fits,
        // rather than 0 / 0 turning into a garbage height.
        {0, 100, 0, 50, {0, 0, 0, 100}},
    };
    for (const Case& c : cases) {
        // out starts non-zero, so each case shows that FitRect writes all four fields. The fitted
        // size keeps the source's aspect at the origin, so a 50 × 100 source in a 200 × 100 box
        // takes the box's full height.
        NRECT out(9, 9, 9, 9);
        neet::FitRect(c.bw, c.bh, c.sw, c.sh, &out);
        EXPECT_EQ(out, c.want);
    }
}

TEST(RectFreeTest, MinRotRect) {
    const NRECT r(100, 100, 10, 20);
    double w, h;
    neet::MinRotRect(&r, 0, &w, &h);
    EXPECT_DOUBLE_EQ(w, 10);
    EXPECT_DOUBLE_EQ(h, 20);
    neet::MinRotRect(&r, std::numbers::pi / 2, &w, &h);
    EXPECT_NEAR(w, 20, 1e-9);
    EXPECT_NEAR(h, 10, 1e-9);
}

TEST(RectFreeTest, DifRect) {
    struct Case {
        NRECT a, b;
        int code;
        bool result;
        std::vector<NRECT> pieces;
    } const cases[] = {
        {{0, 0, 10, 10}, {}, 0, true, {{0, 0, 10, 10}}},
        {{0, 0, 10, 10}, {0, 0, 10, 10}, 1, false, {}},
        {{0, 0, 10, 10}, {20, 20, 5, 5}, 2, true, {{0, 0, 10, 10}}},
        {{0, 0, 10, 10}, {2, 2, 5, 5}, 3, true, {{0, 0, 10, 10}}},
        {{0, 0, 10, 10}, {0, 0, 20, 20}, 5, true, {{0, 0, 10, 0}, {0, 0, 0, 10}}},
        {{0, 0, 10, 10}, {-1, -1, 20, 20}, 7, true, {{0, 0, 10, 10}}},
        {{0, 0, 10, 10}, {5, 5, 10, 10}, 5, true, {{0, 0, 10, 5}, {0, 5, 5, 5}}},
        // b pokes into a from the top: top strip? no, b starts above, so the
        // bottom strip and the two upper bands remain.
        {{0, 0, 10, 10}, {3, -5, 4, 10}, 4, true, {{0, 5, 10, 5}, {0, 0, 3, 5}, {7, 0, 3, 5}}},
        // b covers the left part of a completely: only a right strip remains.
        {{0, 0, 10, 10}, {-5, -5, 10, 20}, 6, true, {{5, 0, 5, 10}}},
    };
    for (const Case& c : cases) {
        std::vector<NRECT> out{{1, 1, 1, 1}};  // appended to, never cleared
        int code = -1;
        // code reports which case DifRect took, and here false comes only when b equals a. The
        // pieces of a outside b are appended after what out already held. For b at (5, 5), the top
        // strip {0, 0, 10, 5} and the piece left of b, {0, 5, 5, 5}, remain.
        EXPECT_EQ(neet::DifRect(&c.a, &c.b, out, &code), c.result);
        EXPECT_EQ(code, c.code);
        std::vector<NRECT> want{{1, 1, 1, 1}};
        want.insert(want.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(out, want) << "code " << c.code;
    }
}

TEST(FRectTest, PointAddStartsFromEmpty) {
    neet::FRECT f;
    EXPECT_TRUE(f.IsNull());
    f.Add(2.5, 3.5);
    EXPECT_FALSE(f.IsNull());
    EXPECT_EQ(f.w, 0);
    f.Add(-1.5, 5.5);
    EXPECT_DOUBLE_EQ(f.x, -1.5);
    EXPECT_DOUBLE_EQ(f.w, 4.0);
    EXPECT_DOUBLE_EQ(f.h, 2.0);
}

TEST(DirtyRectTest, MarksCellsAndReportsEachOnce) {
    neet::CDirtyRect d;
    // An area of 300 × 200 in cells of 128 needs 3 columns and 2 rows, the last of each only
    // partly covered. Add(120, 0, 20, 10) spans x 120..140 and so marks cells 0 and 1 of row 0.
    d.Resize(300, 200, 128);
    EXPECT_EQ(d.Cols(), 3);
    EXPECT_EQ(d.Rows(), 2);
    EXPECT_TRUE(d.IsNull());
    d.Add(120, 0, 20, 10);
    EXPECT_TRUE(d.IsDirty(0, 0));
    EXPECT_TRUE(d.IsDirty(1, 0));
    EXPECT_FALSE(d.IsDirty(2, 0));
    NRECT bound;
    d.GetRect(&bound);
    EXPECT_EQ(bound, NRECT(0, 0, 256, 128));

    std::vector<NRECT> once;
    // GetRectsOnce replaces the vector's contents with the dirty cells not reported before, so the
    // second call holds only the new cell. GetRects lists every dirty cell.
    d.GetRectsOnce(once);
    EXPECT_EQ(once, (std::vector<NRECT>{{0, 0, 128, 128}, {128, 0, 128, 128}}));
    d.Add(300, 150, 1, 1);  // lies in cell (2, 1)
    d.GetRectsOnce(once);
    EXPECT_EQ(once, (std::vector<NRECT>{{256, 128, 128, 128}}));  // not clipped to the area
    std::vector<NRECT> all;
    d.GetRects(all);
    EXPECT_EQ(all.size(), 3u);

    d.SetNull();
    EXPECT_TRUE(d.IsNull());
    d.Add(0, 0, 1, 1);
    d.GetRectsOnce(once);
    EXPECT_EQ(once.size(), 1u);  // SetNull also forgets what was reported
}

TEST(DirtyRectTest, OutsideAndBadInputIsIgnored) {
    neet::CDirtyRect d;
    d.Resize(300, 200, 128);
    // Marks wholly outside the grid, and Set with a column outside 0..2, are dropped.
    d.Add(-300, -300, 10, 10);
    d.Add(1000, 0, 10, 10);
    d.Set(-1, 0, true);
    d.Set(3, 0, true);
    EXPECT_TRUE(d.IsNull());
    d.Add(-10, -10, 20, 20);  // partly outside: only the cell inside
    std::vector<NRECT> all;
    d.GetRects(all);
    EXPECT_EQ(all, (std::vector<NRECT>{{0, 0, 128, 128}}));
    d.Resize(50, 50, 0);  // a cell size <= 0 changes nothing
    EXPECT_EQ(d.Cols(), 3);
    EXPECT_FALSE(d.IsNull());
    // A 0 × 0 area has no cells, so Add marks nothing and GetRect writes the null rectangle over
    // r.
    d.Resize(0, 0, 16);
    d.Add(0, 0, 10, 10);
    EXPECT_TRUE(d.IsNull());
    NRECT r(1, 1, 1, 1);
    d.GetRect(&r);
    EXPECT_TRUE(r.IsNull());
}

}  // namespace
