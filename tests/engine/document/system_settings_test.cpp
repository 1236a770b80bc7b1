/*
 * Tests CMangaSystem: the defaults its constructor sets, the standard and fine zoom tables built
 * by SetZoomConstant and SetZoomConstant2, clamping of the tablet API choice and which inputs it
 * enables, the copy dpi and copy position, and the form colour taken from the menu-bar system
 * colour. Each test builds its own CMangaSystem, so no state passes between tests.
 */
#include "engine/document/system_settings.h"

#include <gtest/gtest.h>

#include "platform/win/system_color.h"

namespace {

using namespace neet;

TEST(SystemSettingsTest, Defaults) {
    const CMangaSystem s;
    // Every field is cast to double so that bools, ints, enums and colour values compare in one
    // table. For copySource, only whether it is null is checked.
    struct Row {
        const char* name;
        double value, expected;
    } const rows[] = {
        {"copyX", double(s.copyX), 0},
        {"copyY", double(s.copyY), 0},
        {"copyDpi", double(s.copyDpi), 600},
        {"copySource", double(s.copySource != nullptr), 0},
        {"antsEnabled", double(s.antsEnabled), 1},
        {"fitZoom", double(s.fitZoom), 0},
        {"layerPreview", double(s.layerPreview), 0},
        {"viewSmoothOff", double(s.viewSmoothOff), 0},
        {"showRedraw", double(s.showRedraw), 0},
        {"selectPen", double(s.selectPen), 0},
        {"selectPenErase", double(s.selectPenErase), 0},
        {"quickMaskColor", double(s.quickMaskColor.value), 0xFFFF0000u},
        {"quickMaskAlpha", double(s.quickMaskAlpha), 96},
        {"selectDisplay", double(s.selectDisplay), 1},
        {"selectColor", double(s.selectColor.value), 0xFF0000FFu},
        {"selectColorAlpha", double(s.selectColorAlpha), 96},
        {"checkerColor1", double(s.checkerColor1.value), 0xFFF8F8F8u},
        {"checkerColor2", double(s.checkerColor2.value), 0xFFE8E8E8u},
        {"checkerSize", double(s.checkerSize), 16},
        {"frameMarginX", double(s.frameMarginX), 2},
        {"frameMarginY", double(s.frameMarginY), 6},
        {"frameMarginUnit", double(s.frameMarginUnit), 0},
        {"rulerShow", double(s.rulerShow), 1},
        {"rulerStyle", double(s.rulerStyle), 0},
        {"grid.unit", double(s.grid.Unit()), GRID_CM},
        {"guideShow", double(s.guideShow), 1},
        {"brushSizeShow", double(s.brushSizeShow), 0},
        {"skipGrid", double(s.skipGrid), 0},
        {"keepViewCopy", double(s.keepViewCopy), 1},
        {"viewRotDeg", double(s.viewRotDeg), 30},
        {"LayerThumb", double(s.LayerThumb()), 36},
        {"zoomCenter", double(s.zoomCenter), 0},
        {"dragZoomReverse", double(s.dragZoomReverse), 0},
        {"dragZoomType", double(s.dragZoomType), 0},
        {"dragZoomDir", double(s.dragZoomDir), 0},
        {"rightSpoit", double(s.rightSpoit), 0},
        {"undoLayerVisible", double(s.undoLayerVisible), 1},
        {"smoothWhileChanging", double(s.smoothWhileChanging), 0},
        {"viewFlag1", double(s.viewFlag1), 0},
        {"viewFlag2", double(s.viewFlag2), 0},
        {"viewFlag3", double(s.viewFlag3), 0},
        {"viewFlag4", double(s.viewFlag4), 0},
        {"inputQueue", double(s.inputQueue), 0},
        {"outerColor", double(s.outerColor.value), 0xFF707070u},
        {"TabletAPI", double(s.TabletAPI()), 0},
        {"sensitiveStylus", double(s.sensitiveStylus), 0},
        {"anchorSize", s.anchorSize, 7.0},
        {"zoom steps", double(s.zoom.size()), 25},
    };
    // The row name is printed so that a failing default can be identified.
    for (const Row& r : rows) EXPECT_EQ(r.value, r.expected) << r.name;
}

TEST(SystemSettingsTest, StandardZoomSteps) {
    CMangaSystem s;
    // The fine table is built first, so the check shows that the standard one replaces it rather
    // than appending to it.
    s.SetZoomConstant2();
    s.SetZoomConstant();  // replaces, never appends
    const std::vector<double> expected = {
        0.015625, 0.02078125, 0.03125, 0.0415625, 0.0625, 0.083125, 0.125, 0.16625, 0.25,
        0.3325,   0.5,        0.665,   1,         1.5,    2,        3,        4,     6,
        8,        12,         16,      24,        32,     48,       64};
    // Index 12 is 1.0, with twelve steps below it and twelve above, up to 64.
    ASSERT_EQ(s.zoom.size(), 25u);
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_DOUBLE_EQ(s.zoom[i], expected[i]) << i;
    EXPECT_EQ(s.zoom[12], 1.0);
    EXPECT_EQ(s.zoom.back(), 64.0);
}

// The constructor fills the standard table, which is kept here as `standard` for comparison.
TEST(SystemSettingsTest, FineZoomStepsLieAtFifthAndHalfOfEachInterval) {
    CMangaSystem s;
    const std::vector<double> standard = s.zoom;
    s.SetZoomConstant2();
    // The fine table has three steps per interval of the standard table: 24 intervals × 3 = 72,
    // plus the final 64, gives 73.
    ASSERT_EQ(s.zoom.size(), 73u);
    for (size_t i = 0; i + 1 < standard.size(); ++i) {
        const double a = standard[i], b = standard[i + 1];
        EXPECT_EQ(s.zoom[3 * i], a) << i;
        EXPECT_DOUBLE_EQ(s.zoom[3 * i + 1], a + 0.2 * (b - a)) << i;
        EXPECT_DOUBLE_EQ(s.zoom[3 * i + 2], a + 0.5 * (b - a)) << i;
    }
    EXPECT_EQ(s.zoom.back(), 64.0);
    // The fine table must rise strictly, with no step repeated or out of order.
    for (size_t i = 1; i < s.zoom.size(); ++i) EXPECT_LT(s.zoom[i - 1], s.zoom[i]) << i;
    EXPECT_DOUBLE_EQ(s.zoom[37], 1.1);  // 1 + 0.2 × (1.5 − 1)
}

// Values below 0 are stored as 0 and values above 2 as 2. Mode 0 enables both inputs, 1 only
// Wintab, and 2 only the pointer input.
TEST(SystemSettingsTest, TabletApiIsClampedAndSelectsTheInputs) {
    struct Case {
        int set, stored;
        bool wintab, pointer;
    } const cases[] = {
        {-1, 0, true, true}, {0, 0, true, true}, {1, 1, true, false}, {2, 2, false, true}, {7, 2, false, true},
    };
    for (const Case& c : cases) {
        CMangaSystem s;
        s.SetTabletAPI(c.set);
        EXPECT_EQ(s.TabletAPI(), c.stored) << c.set;
        EXPECT_EQ(s.WintabEnabled(), c.wintab) << c.set;
        EXPECT_EQ(s.TabletPCEnabled(), c.pointer) << c.set;
    }
}

// A dpi of 0 is replaced by the default 600.
TEST(SystemSettingsTest, CopyRecord) {
    CMangaSystem s;
    s.SetCopyDpi(300);
    EXPECT_EQ(s.copyDpi, 300);
    s.SetCopyDpi(0);
    EXPECT_EQ(s.copyDpi, 600);

    int doc1 = 0, doc2 = 0;  // two documents, by address only
    s.copyX = 40;
    s.copyY = -12;
    s.copySource = &doc1;
    int x = -1, y = -1;
    // GetCopyPos returns the stored offset only when the given document is copySource. Any other
    // document gets (0, 0).
    s.GetCopyPos(&x, &y, &doc1);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, -12);
    s.GetCopyPos(&x, &y, &doc2);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST(SystemSettingsTest, FormColorIsTheMenuBarColourOpaque) {
    // The system colour has red in its low byte; the pixel has blue there.
    const win::COLORREF c = win::GetSysColor(win::COLOR_MENUBAR);
    // The alpha byte of the form colour is forced to 0xFF whatever the system colour holds.
    const TBpp32 p = CMangaSystem().FormColor();
    EXPECT_EQ(A32(p), 0xFFu);
    EXPECT_EQ(R32(p), c & 0xFF);
    EXPECT_EQ(G32(p), (c >> 8) & 0xFF);
    EXPECT_EQ(B32(p), (c >> 16) & 0xFF);
}

}  // namespace
