/*
 * Checks the manga grid settings: the starting values, the range each spacing setter clamps to,
 * and that setting a spacing also selects its unit while the other units' spacings stay. It also
 * checks when millimetre lines are shown for a given zoom and resolution.
 */
#include "engine/document/grid.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace neet;

// Later cases depend on these starting values; the NaN case, for one, expects the stored 1.0 to
// survive.
TEST(GridTest, Defaults) {
    const CMangaGrid g;
    EXPECT_EQ(g.Unit(), GRID_CM);
    EXPECT_TRUE(g.Enabled());
    EXPECT_EQ(g.PixelX(), 100);
    EXPECT_EQ(g.PixelY(), 100);
    EXPECT_EQ(g.CmX(), 1.0);
    EXPECT_EQ(g.CmY(), 1.0);
    EXPECT_EQ(g.inchX, 1.0);
    EXPECT_EQ(g.inchY, 1.0);
    EXPECT_EQ(g.Subdiv(), 1);
    EXPECT_TRUE(g.PixelGrid());
    EXPECT_EQ(g.PixelGridUnit(), 8);
    EXPECT_EQ(g.PixelGridZoom(), 6.0);
}

TEST(GridTest, PixelSpacingIsClampedAndSwitchesTheUnit) {
    struct Case {
        // Pixel spacing is held to 5 through 1000 on each axis: 3 and -7 rise to 5, 4 rises to 5,
        // and 2000 falls to 1000.
        int x, y, ex, ey;
    } const cases[] = {{3, 2000, 5, 1000}, {5, 1000, 5, 1000}, {-7, 40, 5, 40}, {64, 4, 64, 5}};
    for (const Case& c : cases) {
        CMangaGrid g;
        g.SetGridPixel(c.x, c.y);
        EXPECT_EQ(g.Unit(), GRID_PIXEL);
        EXPECT_EQ(g.PixelX(), c.ex) << c.x;
        EXPECT_EQ(g.PixelY(), c.ey) << c.y;
    }
}

TEST(GridTest, LengthSpacingIsClampedAndSwitchesTheUnit) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double x, y, ex, ey;  // from the defaults (1.0, 1.0)
    } const cases[] = {
        {0.05, 250, 0.1, 100}, {2.5, 0.1, 2.5, 0.1}, {-1, 100, 0.1, 100},
        {nan, 3, 1.0, 3},  // NaN keeps what is stored
    };
    // Length spacing is held to 0.1 through 100: 0.05 and -1 become 0.1, and 250 becomes 100.
    for (const Case& c : cases) {
        CMangaGrid cm;
        // Starting in pixels shows that SetGridCm switches the unit back, rather than the unit
        // having been centimetres all along.
        cm.SetGridPixel(10, 10);
        cm.SetGridCm(c.x, c.y);
        EXPECT_EQ(cm.Unit(), GRID_CM);
        EXPECT_EQ(cm.CmX(), c.ex) << c.x;
        EXPECT_EQ(cm.CmY(), c.ey) << c.y;
        // Each length setter changes only its own unit's spacing.
        EXPECT_EQ(cm.inchX, 1.0);

        CMangaGrid inch;
        inch.SetGridInch(c.x, c.y);
        EXPECT_EQ(inch.Unit(), GRID_INCH);
        EXPECT_EQ(inch.inchX, c.ex) << c.x;
        EXPECT_EQ(inch.inchY, c.ey) << c.y;
        EXPECT_EQ(inch.CmX(), 1.0);
    }
}

TEST(GridTest, SubdivisionsAreClamped) {
    struct Case {
        int set, stored;
    } const cases[] = {{0, 1}, {-3, 1}, {1, 1}, {4, 4}, {10, 10}, {11, 10}};
    for (const Case& c : cases) {
        CMangaGrid g;
        g.SetSubdiv(c.set);
        EXPECT_EQ(g.Subdiv(), c.stored) << c.set;
    }
}

TEST(GridTest, UnitSwitchKeepsEverySpacing) {
    CMangaGrid g;
    g.SetGridInch(2.0, 3.0);
    g.SetGridPixel(20, 30);
    // SetUnit changes only the unit, so the inch and pixel spacings set earlier are still there.
    g.SetUnit(GRID_INCH);
    EXPECT_EQ(g.Unit(), GRID_INCH);
    EXPECT_EQ(g.inchX, 2.0);
    EXPECT_EQ(g.inchY, 3.0);
    EXPECT_EQ(g.PixelX(), 20);
}

// Millimetre lines appear only when both spacings are 1 cm and one centimetre spans at least 100
// screen pixels, i.e. dpi / 2.54 × zoom ≥ 100. At 254 dpi and zoom 1 that is exactly 100, so they
// show; at 253 dpi they do not.
TEST(GridTest, MillimetreLinesFromAHundredScreenPixelsPerCentimetre) {
    struct Case {
        double cmX, cmY, zoom;
        int dpi;
        bool shown;
    } const cases[] = {
        {1.0, 1.0, 0.75, 350, true},    // 137.8 px per cm × 0.75 ≈ 103
        {1.0, 1.0, 0.7, 350, false},    // ≈ 96
        {2.0, 1.0, 0.75, 350, false},   // only the one-centimetre grid
        {2.0, 1.0, 10.0, 350, false},
        {1.0, 1.0, 1.0, 254, true},     // exactly 100
        {1.0, 1.0, 1.0, 253, false},
        {1.0, 0.5, 10.0, 350, false},
    };
    for (const Case& c : cases) {
        CMangaGrid g;
        g.SetGridCm(c.cmX, c.cmY);
        EXPECT_EQ(g.ShowMiliGrid(c.zoom, c.dpi), c.shown) << c.cmX << " " << c.zoom << " " << c.dpi;
    }
}

}  // namespace
