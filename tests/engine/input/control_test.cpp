/*
 * Tests check CMangaControl's starting state and its colour rules. A fresh object points its pen,
 * eraser and info accessors at its own members and starts with black on white. Both colour getters
 * return full alpha however the colour was written. The 8-bit and 1-bit getters derive a density
 * and an ink bit from that same colour. Swapping twice restores both colours, and InitColor
 * returns to black on white.
 */
#include "engine/input/control.h"

#include <gtest/gtest.h>

namespace neet {
namespace {

// The brush accessors return addresses of the object's own members, so a default control needs no
// outside brush; Info() is the pen. ForceIriNuki follows taperState: false at 0, true once it is
// set to 1.
TEST(CMangaControl, Defaults) {
    CMangaControl c;
    EXPECT_EQ(c.BrushPen(), &c.ownPen);
    EXPECT_EQ(c.BrushEraser(), &c.ownEraser);
    EXPECT_EQ(c.Info(), &c.ownPen);
    EXPECT_EQ(c.ownEraser.type, BRUSH_ERASER);
    EXPECT_EQ(c.ownEraser.minR, 0.0);
    EXPECT_EQ(c.ownPattern.type, BRUSH_PATTERN);
    EXPECT_EQ(c.ownPattern.size, 30.0);
    EXPECT_EQ(c.Color().value, 0xFF000000u);
    EXPECT_EQ(c.ColorBG().value, 0xFFFFFFFFu);
    EXPECT_TRUE(c.brushAA);
    EXPECT_TRUE(c.penPressure);
    EXPECT_TRUE(c.strokeAveraging);
    EXPECT_FALSE(c.pointerPressureValid.load());
    EXPECT_EQ(c.pointerPressure.load(), 1.0);
    EXPECT_EQ(c.curveInterpolation, 1);
    EXPECT_EQ(c.dotDensity, 255);
    EXPECT_TRUE(c.spoitIgnoreColor);
    EXPECT_FALSE(c.spoitIgnoreDraft);
    EXPECT_FALSE(c.fillAA);
    EXPECT_EQ(c.fillWidth, 10.0);
    EXPECT_EQ(c.fillAlpha, 255);
    EXPECT_TRUE(c.bucketProtect);
    EXPECT_EQ(c.bucketTolerance, 1);
    EXPECT_EQ(c.gradColor, 1);
    EXPECT_TRUE(c.wandRef);
    EXPECT_TRUE(c.selectPenAA);
    EXPECT_EQ(c.divideValueX, 4);
    EXPECT_EQ(c.divideValueY, 8);
    EXPECT_FALSE(c.ForceIriNuki());
    c.taperState = 1;
    EXPECT_TRUE(c.ForceIriNuki());
}

TEST(CMangaControl, ColoursAlwaysCarryFullAlpha) {
    CMangaControl c;
    c.SetColor(TBpp32(0x00123456u));
    c.SetColorBG(TBpp32(0x7F654321u));
    EXPECT_EQ(c.Color().value, 0xFF123456u);
    // The field itself holds the opaque value, so SetColor stores the forced alpha rather than
    // leaving it to the getter alone.
    EXPECT_EQ(c.color.value, 0xFF123456u);
    EXPECT_EQ(c.ColorBG().value, 0xFF654321u);
    // A colour written past the setter still reads opaque.
    c.color = TBpp32(0x00ABCDEFu);
    EXPECT_EQ(c.Color().value, 0xFFABCDEFu);
}

TEST(CMangaControl, GreysBecomeDensityAndOneBitInk) {
    struct Case {
        uint32_t color;
        uint8_t density;
        uint8_t ink;
    };
    // The expected densities are 255 minus the mean of the three channels: 0x80 grey gives
    // 255-128=127, pure red gives 255-85=170, cyan gives 255-170=85. The ink bit is 1 from density
    // 128 up, so 127 and 85 give 0 while 128 and 170 give 1.
    const Case cases[] = {
        {0xFF808080u, 127, 0}, {0xFF7F7F7Fu, 128, 1}, {0xFF000000u, 255, 1},
        {0xFFFFFFFFu, 0, 0},   {0xFFFF0000u, 170, 1}, {0xFF00FFFFu, 85, 0},
    };
    for (const Case& k : cases) {
        CMangaControl c;
        c.SetColor(TBpp32(k.color));
        // Foreground and background take the same colour so both derivations are checked against
        // one row.
        c.SetColorBG(TBpp32(k.color));
        EXPECT_EQ(c.Color8(), k.density) << std::hex << k.color;
        EXPECT_EQ(c.ColorBG8(), k.density) << std::hex << k.color;
        EXPECT_EQ(c.Color1().value, k.ink) << std::hex << k.color;
        EXPECT_EQ(c.ColorBG1().value, k.ink) << std::hex << k.color;
    }
}

TEST(CMangaControl, SwappingTwiceRestoresBothColours) {
    CMangaControl c;
    c.SetColor(TBpp32(0xFF102030u));
    c.SetColorBG(TBpp32(0xFFA0B0C0u));
    c.SwapColor();
    EXPECT_EQ(c.Color().value, 0xFFA0B0C0u);
    EXPECT_EQ(c.ColorBG().value, 0xFF102030u);
    c.SwapColor();
    EXPECT_EQ(c.Color().value, 0xFF102030u);
    EXPECT_EQ(c.ColorBG().value, 0xFFA0B0C0u);
    c.InitColor();
    EXPECT_EQ(c.Color().value, 0xFF000000u);
    EXPECT_EQ(c.ColorBG().value, 0xFFFFFFFFu);
}

}  // namespace
}  // namespace neet
