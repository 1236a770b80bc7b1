/*
 * Table-driven checks of the small engine helpers: resolution clamping, aspect fixing, drag
 * normalisation, key names and the stored UI magnification.
 */
#include "engine/base/utility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace neet;

// Each side is clamped on its own to the range 1 to 32760: 0 and -5 become 1, and 40000 and 32761
// become 32760.
TEST(UtilityTest, ForceResolutionClampsEachSide) {
    struct Case {
        int w, h, ew, eh;
    } const cases[] = {
        {0, 40000, 1, 32760}, {-5, 32760, 1, 32760}, {32761, 1, 32760, 1}, {640, 480, 640, 480},
    };
    for (const Case& c : cases) {
        int w = c.w, h = c.h;
        ForceResolution(w, h);
        EXPECT_EQ(w, c.ew) << c.w;
        EXPECT_EQ(h, c.eh) << c.h;
    }
}

// The smaller magnitude is raised to the larger one and keeps its own sign, while a zero takes the
// negative sign: (0,5) gives (-5,5) and (3,0) gives (3,-3); equal magnitudes and (0,0) stay as
// they are.
TEST(UtilityTest, FixAspectRaisesTheSmallerMagnitudeZeroCountingNegative) {
    struct Case {
        double dx, dy, ex, ey;
    } const cases[] = {
        {10, -3, 10, -10}, {0, 5, -5, 5},  {-4, 4, -4, 4}, {3, 0, 3, -3},
        {2, 7, 7, 7},      {-9, 1, -9, 9}, {0, 0, 0, 0},   {-1, -6, -6, -6},
    };
    for (const Case& c : cases) {
        double dx = c.dx, dy = c.dy;
        FixAspect(dx, dy);
        EXPECT_EQ(dx, c.ex) << c.dx << "," << c.dy;
        EXPECT_EQ(dy, c.ey) << c.dx << "," << c.dy;
    }
}

// A negative size moves the origin by that size and flips its sign: x = 100 with w = -30 gives x =
// 70 and w = 30.
TEST(UtilityTest, AlignDragMakesSizesNonNegative) {
    struct Case {
        double x, y, w, h, ex, ey, ew, eh;
    } const cases[] = {
        {100, 50, -30, 20, 70, 50, 30, 20},
        {100, 50, 30, -20, 100, 30, 30, 20},
        {0, 0, -1, -1, -1, -1, 1, 1},
        {5, 5, 0, 0, 5, 5, 0, 0},
    };
    for (const Case& c : cases) {
        double x = c.x, y = c.y, w = c.w, h = c.h;
        AlignDrag(x, y, w, h);
        EXPECT_EQ(x, c.ex);
        EXPECT_EQ(y, c.ey);
        EXPECT_EQ(w, c.ew);
        EXPECT_EQ(h, c.eh);
    }
}

TEST(UtilityTest, KeyNames) {
    struct Case {
        unsigned short vk;
        const wchar_t* name;
    } const cases[] = {
        {0x24, L"Home"},  // was misspelt once; only displays read it
        {0x30, L"0"}, {0x39, L"9"}, {0x41, L"A"}, {0x5A, L"Z"},
        {0x60, L"Num0"}, {0x69, L"Num9"}, {0x70, L"F1"}, {0x7B, L"F12"}, {0x87, L"F24"},
        {0x03, L"Break"}, {0x1C, L"変換"}, {0x1D, L"無変換"}, {0x2F, L"Help"},
        {0x5B, L"Windows(Left)"}, {0x5F, L"Sleep"}, {0x6C, L","}, {0x6F, L"/"},
        {0x91, L"ScrollLock"}, {0xA0, L"Shift(L)"}, {0xB3, L"Media Play/Stop"}, {0xB7, L"App2"},
        // Codes without a name, including the neighbours of the named runs.
        {0, L""}, {0x07, L""}, {0x29, L""}, {0x3A, L""}, {0x40, L""}, {0x5E, L""},
        {0x88, L""}, {0x92, L""}, {0xB8, L""}, {0xFFFF, L""},
    };
    // Codes without a name give an empty string, and the empty neighbours check both ends of each
    // named run.
    for (const Case& c : cases) EXPECT_EQ(VKString(c.vk), c.name) << c.vk;
}

TEST(UtilityTest, UIMagClampsAndIgnoresNaN) {
    struct Case {
        double in, stored;
    } const cases[] = {
        {5.0, 3.0},
        {0.0, 0.1},
        {1.5, 1.5},
        {std::numeric_limits<double>::quiet_NaN(), 1.5},  // unchanged
        {-std::numeric_limits<double>::infinity(), 0.1},
        {std::numeric_limits<double>::infinity(), 3.0},
    };
    // The stored value starts at 1.0 before any set.
    EXPECT_EQ(UIMag(), 1.0);
    for (const Case& c : cases) {
        // Values are clamped to the range 0.1 to 3.0; NaN is ignored and keeps the 1.5 stored by
        // the previous case, so the case order matters.
        SetUIMag(c.in);
        EXPECT_EQ(UIMag(), c.stored) << c.in;
    }
    // The value persists between calls, so the default is restored for later tests.
    SetUIMag(1.0);
}

}  // namespace
