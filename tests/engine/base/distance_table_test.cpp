/*
 * Checks the circle helpers, the fade tables built on them and the piecewise linear mapper against
 * fixed cases. The circle cases cover the integer and exact circle edges and the inside test. The
 * fade cases cover the Gauss curve and the integer fade tables it feeds. Each test builds its own
 * values, so the tests run in any order.
 */
#include "engine/base/distance_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace neet {
namespace {

// CreateFadeTable hands back a block that is released with std::free, so each test holds it in a
// unique_ptr with this deleter; a null result is never passed to it.
struct FreeDeleter {
    void operator()(int* p) const { std::free(p); }
};
using FadeTable = std::unique_ptr<int, FreeDeleter>;

TEST(CircleMisc, EdgeOfRadiusTwoListsTenPointsRowByRow) {
    std::vector<NPOS> out;
    out.push_back(NPOS{7, 7});  // existing entries stay
    CCircleMisc::GetCircleEdge(out, 2);
    // Each row y from −2 to 2 adds its left and right x, the truncated root of 4 − y², so 5 rows
    // give 10 points. At y = ±2 both are 0 and repeat, and at y = ±1 the root 1.73 becomes ±1.
    const int want[][2] = {{7, 7},  {0, -2}, {0, -2}, {-1, -1}, {1, -1}, {-2, 0},
                           {2, 0},  {-1, 1}, {1, 1},  {0, 2},   {0, 2}};
    ASSERT_EQ(out.size(), std::size(want));
    for (size_t i = 0; i < out.size(); i++) {
        EXPECT_EQ(out[i].x, want[i][0]) << i;
        EXPECT_EQ(out[i].y, want[i][1]) << i;
    }
}

TEST(CircleMisc, ExactEdgeKeepsFractionsAndIgnoresNegativeRadius) {
    std::vector<CVector2<double>> out;
    CCircleMisc::GetCircleEdgeAA(out, -1);
    EXPECT_TRUE(out.empty());
    CCircleMisc::GetCircleEdgeAA(out, 2);
    ASSERT_EQ(out.size(), 10u);
    // The exact variant keeps that root, so row y = −1 gives ±√3 instead of ±1.
    EXPECT_DOUBLE_EQ(out[2].x, -std::sqrt(3.0));
    EXPECT_DOUBLE_EQ(out[3].x, std::sqrt(3.0));
    EXPECT_DOUBLE_EQ(out[3].y, -1.0);
}

TEST(CircleMisc, InsideTestExcludesTheRowsAtDistanceR) {
    struct Case {
        int x, y;
        bool inside;
    } cases[] = {{0, 2, false}, {0, -2, false}, {1, 1, true},  {2, 1, false},
                 {-1, -1, true}, {2, 0, true},  {-2, 0, true}, {3, 0, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(CCircleMisc::IsInsideCircle(0, 0, 2, c.x, c.y), c.inside) << c.x << "," << c.y;
        // The disc moves with its centre.
        EXPECT_EQ(CCircleMisc::IsInsideCircle(10, -5, 2, c.x + 10, c.y - 5), c.inside);
    }
}

TEST(DistanceTable, GaussIsOneAtTheCentreAndAboutAThousandthAtTheRim) {
    EXPECT_DOUBLE_EQ(CDistanceTable::Gauss(0, 1), 1.0);
    // The second argument changes neither end: the value is 1 at distance 0, and the rim value is
    // the same for 1 and 3.
    EXPECT_DOUBLE_EQ(CDistanceTable::Gauss(0, 7.5), 1.0);
    EXPECT_NEAR(CDistanceTable::Gauss(1, 1), 0.001065, 0.000001);
    EXPECT_NEAR(CDistanceTable::Gauss(1, 3), 0.001065, 0.000001);
}

TEST(DistanceTable, FadeTableOfRadiusTwo) {
    // The table has (radius + 5) × 4 entries, 28 here, and the rim sits at index radius × 4 = 8.
    FadeTable t(CDistanceTable::CreateFadeTable(2, 256, 1));
    ASSERT_TRUE(t);
    const int* e = t.get();
    EXPECT_EQ(e[0], 256);
    EXPECT_EQ(e[8], 0);  // the edge: int(256 × exp(-6.845))
    EXPECT_EQ(e[4], (int)(256 * std::exp(-0.5 / 0.14609203798392983)));
    for (int i = 1; i < 28; i++) EXPECT_LE(e[i], e[i - 1]) << i;  // 28 entries, falling
}

TEST(DistanceTable, HardnessKeepsTheCentreFlatterAndIsClamped) {
    const double radius = 50;  // l = 200
    FadeTable soft(CDistanceTable::CreateFadeTable(radius, 65535, 1));
    FadeTable below(CDistanceTable::CreateFadeTable(radius, 65535, 0.2));
    FadeTable hard(CDistanceTable::CreateFadeTable(radius, 65535, 8));
    FadeTable harder(CDistanceTable::CreateFadeTable(radius, 65535, 500));
    FadeTable top(CDistanceTable::CreateFadeTable(radius, 65535, 100));
    ASSERT_TRUE(soft && below && hard && harder && top);
    // Every entry of the 220-entry tables is compared, (50 + 5) × 4, which covers the rim at index
    // 200.
    const int n = (int)((radius + 5) * 4);
    for (int i = 0; i < n; i++) {
        EXPECT_EQ(below.get()[i], soft.get()[i]) << i;  // clamped up to 1
        EXPECT_EQ(harder.get()[i], top.get()[i]) << i;  // clamped down to 100
    }
    EXPECT_GT(hard.get()[100], soft.get()[100]);  // half way: flatter centre
    EXPECT_LE(hard.get()[200], 70);               // both near 0.1 % at the rim
    EXPECT_LE(soft.get()[200], 70);
}

TEST(DistanceTable, TableThatCannotExistIsReportedAsNull) {
    // A radius of 1e300, NaN or infinity yields null, while a negative radius still yields a block
    // with no entries to read.
    EXPECT_EQ(CDistanceTable::CreateFadeTable(1e300, 255, 1), nullptr);
    EXPECT_EQ(CDistanceTable::CreateFadeTable(std::nan(""), 255, 1), nullptr);
    EXPECT_EQ(CDistanceTable::CreateFadeTable(INFINITY, 255, 1), nullptr);
    // An empty table is still a block the caller can free.
    FadeTable empty(CDistanceTable::CreateFadeTable(-10, 255, 1));
    EXPECT_TRUE(empty);
}

TEST(LinearMapper, MapsPiecewiseAndInverts) {
    CLinearMapper m;
    EXPECT_DOUBLE_EQ(m.GetValue(42, 100), 42);  // empty: the argument itself
    EXPECT_DOUBLE_EQ(m.GetPos(42, 100), 42);
    // With points (0, 1), (0.5, 10) and (1, 100), GetValue divides x by 100 and interpolates: 75 →
    // 0.75 → 10 + 0.5 × 90 = 55, and 25 → 0.25 → 1 + 0.5 × 9 = 5.5. Positions outside 0..1 take
    // the nearest end value.
    m.Add(0, 1);
    m.Add(0.5, 10);
    m.Add(1, 100);
    struct Case {
        double x, value;
    } cases[] = {{50, 10}, {75, 55}, {150, 100}, {0, 1}, {-5, 1}, {25, 5.5}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(m.GetValue(c.x, 100), c.value) << c.x;
    // GetPos runs the same segments backwards and clamps: 55 → 75, a value above 100 → 100, and
    // one below 1 → 0.
    EXPECT_DOUBLE_EQ(m.GetPos(55, 100), 75);
    EXPECT_DOUBLE_EQ(m.GetPos(5.5, 100), 25);
    EXPECT_DOUBLE_EQ(m.GetPos(1000, 100), 100);
    EXPECT_DOUBLE_EQ(m.GetPos(0, 100), 0);
    // Clear drops every point, so the mapper returns its argument unchanged again.
    m.Clear();
    EXPECT_DOUBLE_EQ(m.GetValue(7, 100), 7);
}

}  // namespace
}  // namespace neet
