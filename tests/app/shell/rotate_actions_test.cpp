/*
 * Tests the shell's canvas and layer rotate commands on ShellDocumentTest documents. Most tests
 * open a document window of a given size and layer kind and call Rotate, RotateLayer or
 * RotateLayerRad. They then read back the undo label, the document and store sizes, the mip
 * levels, pixels and the main window's update flags. Tests that loop over cases free each window
 * before opening the next. RotationAngle's sign rule is checked on its own, without any document.
 */
#include "app/shell/rotate_actions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/undo.h"
#include "engine/image/image_tile.h"
#include "engine/input/event.h"
#include "tests/app/shell/document_fixture.h"

namespace {

using kvtest::ShellDocumentTest;

// Reads the record the next undo would take back and returns "(none)" for an empty history, so a
// missing record shows up in the label comparison.
std::string LastLabel(neet::CMangaEvent* event) {
    neet::TUndoData* d = event->Undo()->NextUndo();
    return d != nullptr ? d->label : std::string("(none)");
}

// Paints rows [0, h) of the layer's store opaque over w pixels.
void Paint32(neet::CMangaLayer* layer, int w, int h) {
    // DrawXLine spans x 0 … w − 1 inclusive, so each row covers the full w pixels.
    for (int y = 0; y < h; ++y) layer->image32.DrawXLine(0, w - 1, y, neet::TBpp32(0xFF102030u), 255);
}

TEST_F(ShellDocumentTest, TheCanvasTurnsByKindWithItsLabelAndRefreshesBySizeFlags) {
    struct Row {
        neet::TCanvasRotateType type;
        const char* label;
        int width, height;
    };
    // Quarter turns swap the 300 × 260 canvas to 260 × 300. The half turn and the two mirrors keep
    // 300 × 260.
    const Row rows[] = {
        {neet::CanvasRotRight, "Rotate (Right)", 260, 300},
        {neet::CanvasRotLeft, "Rotate (Left)", 260, 300},
        {neet::CanvasRot180, "Rotate (180deg)", 300, 260},
        {neet::CanvasRotMirror, "Rotate (Mirror)", 300, 260},
        {neet::CanvasRotUpsideDown, "Rotate (Upside Down)", 300, 260},
    };
    for (const Row& row : rows) {
        TMDIChild* child = Open(300, 260, neet::LayerType32Bpp);
        ASSERT_NE(child, nullptr);
        // Clearing here means front() is the rotate's own update, not one left by opening the
        // window.
        Main()->updates.clear();
        Rotate(row.type);
        EXPECT_EQ(LastLabel(Event(child)), row.label);
        EXPECT_EQ(Doc(child)->width, row.width) << row.label;
        EXPECT_EQ(Doc(child)->height, row.height) << row.label;
        ASSERT_FALSE(Main()->updates.empty());
        EXPECT_EQ(Main()->updates.front(), kRotateCanvasUpdate);
        // The rotate update carries all four size flags, even for the turns that keep the size.
        EXPECT_EQ(kRotateCanvasUpdate, UPDATE_NAVI_SIZE | UPDATE_OBJECT_SIZE | UPDATE_VIEW_SIZE | UPDATE_LAYER_SIZE);
        child->Free();
    }
}

TEST_F(ShellDocumentTest, WithoutADocumentWindowNothingTurns) {
    Rotate(neet::CanvasRotRight);
    RotateLayer(LayerRotRight);
    RotateLayerRad(1.0);
    // With no document window, none of the three calls posts any update to the main window.
    EXPECT_TRUE(Main()->updates.empty());
}

TEST_F(ShellDocumentTest, AVectorLayerLeavesNoTraceInTheHistory) {
    TMDIChild* child = Open(300, 260, neet::LayerTypeVector);
    ASSERT_NE(child, nullptr);
    RotateLayer(LayerRotRight);
    // A vector layer's turn is not recorded at all, so there is nothing to undo.
    EXPECT_FALSE(Event(child)->Undo()->CanUndo());
}

TEST_F(ShellDocumentTest, AQuarterTurnSizesEveryLevelFromTheTurnedStore) {
    // A square canvas with a layer whose content runs 1000 × 600 past it.
    TMDIChild* child = Open(600, 600, neet::LayerType32Bpp);
    ASSERT_NE(child, nullptr);
    neet::CMangaLayer* layer = Doc(child)->ActiveLayer();
    layer->image32.Resize(1000, 600);
    Paint32(layer, 1000, 600);
    layer->mip32.Resize();
    layer->mip32.Update();
    RotateLayer(LayerRotRight);
    EXPECT_EQ(LastLabel(Event(child)), "Layer (Rotate)");
    EXPECT_EQ(layer->image32.Width(), 600);
    EXPECT_EQ(layer->image32.Height(), 1000);
    struct Level {
        int k, w, h;
    };
    // Each level halves the turned 600 × 1000 store: level 1 is 300 × 500. Level 3 is 600/8 = 75
    // and 1000/8 = 125, which the test expects as 76 × 126, the next even numbers. Level 10 has
    // shrunk to 1 × 1.
    for (const Level& l : {Level{1, 300, 500}, Level{3, 76, 126}, Level{10, 1, 1}}) {
        EXPECT_EQ(layer->mip32.Level(l.k)->Width(), l.w) << l.k;
        EXPECT_EQ(layer->mip32.Level(l.k)->Height(), l.h) << l.k;
    }
    // Canvas (0, 999) came from the store's bottom left corner (0, 599).
    EXPECT_EQ(layer->image32.PixelGet(0, 999).value, 0xFF102030u);
    // The turn marks the document as edited.
    EXPECT_TRUE(Doc(child)->IsEdit());
}

TEST_F(ShellDocumentTest, NarrowStoresGiveEvenLevelsComputedFromLevelZero) {
    struct Row {
        int width;
        int level1, level2, level3;
    };
    const Row rows[] = {{3, 2, 1, 1}, {1000, 500, 250, 126}};
    for (const Row& row : rows) {
        TMDIChild* child = Open(row.width, 8, neet::LayerType32Bpp);
        ASSERT_NE(child, nullptr);
        neet::CMangaLayer* layer = Doc(child)->ActiveLayer();
        // Turn a store that is as high as the asked width, so that the turn
        // gives it that width.
        layer->image32.Resize(8, row.width);
        Paint32(layer, 8, row.width);
        // A left turn of the 8 × width store gives a store that is width wide and 8 high.
        RotateLayer(LayerRotLeft);
        ASSERT_EQ(layer->image32.Width(), row.width);
        // For width 1000 the test expects 500, 250, then 126 from 1000/8 = 125. For width 3 it
        // expects 2, then 1 at both deeper levels.
        EXPECT_EQ(layer->mip32.Level(1)->Width(), row.level1) << row.width;
        EXPECT_EQ(layer->mip32.Level(2)->Width(), row.level2) << row.width;
        EXPECT_EQ(layer->mip32.Level(3)->Width(), row.level3) << row.width;
        child->Free();
    }
}

TEST_F(ShellDocumentTest, AHalfTurnRebuildsTheHalftoneScreen) {
    TMDIChild* child = Open(256, 256, neet::LayerType8Bpp);
    ASSERT_NE(child, nullptr);
    neet::CMangaLayer* layer = Doc(child)->ActiveLayer();
    layer->SetHalftone(neet::HALFTONE_XLINE, 60, true);
    for (int y = 0; y < 40; ++y) layer->image8.DrawXLine(0, 255, y, neet::TBpp8(128), 255);
    // The 1-bit screen in image1 is built from the grey rows 0 … 39 of image8.
    layer->UpdateHalftone();
    auto screenRows = [&](int y0, int y1) {
        int set = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 256; ++x) set += layer->image1.PixelGet(x, y).value != 0;
        return set;
    };
    ASSERT_GT(screenRows(0, 40), 0);
    RotateLayer(LayerRot180);
    // A half turn maps (x, y) to (255 − x, 255 − y), so (10, 250) comes from (245, 5), which lies
    // in the grey band.
    EXPECT_EQ(layer->image8.PixelGet(10, 250).value, 128);
    // If the screen were not rebuilt, its dots would stay in rows 0 … 39 instead of following the
    // grey into rows 216 … 255.
    EXPECT_EQ(screenRows(0, 40), 0);
    EXPECT_GT(screenRows(216, 256), 0);
}

TEST_F(ShellDocumentTest, LayersWithoutTurnablePixelsRecordAStepAndKeepTheirPixels) {
    // For these kinds the turn still records "Layer (Rotate)" but leaves the layer's width and
    // height as they were.
    for (neet::TLayerType kind : {neet::LayerType64Bpp, neet::LayerTypeFolder, neet::LayerTypeText}) {
        TMDIChild* child = Open(300, 260, kind);
        ASSERT_NE(child, nullptr);
        neet::CMangaLayer* layer = Doc(child)->ActiveLayer();
        ASSERT_NE(layer, nullptr);
        const int w = layer->Width(), h = layer->Height();
        RotateLayer(LayerRotRight);
        EXPECT_EQ(LastLabel(Event(child)), "Layer (Rotate)") << kind;
        EXPECT_EQ(layer->Width(), w) << kind;
        EXPECT_EQ(layer->Height(), h) << kind;
        child->Free();
    }
}

TEST_F(ShellDocumentTest, AFreeAngleTurnsTheLayerWithOneRecord) {
    TMDIChild* child = Open(256, 256, neet::LayerType32Bpp);
    ASSERT_NE(child, nullptr);
    neet::CMangaLayer* layer = Doc(child)->ActiveLayer();
    // A horizontal bar through the centre stands up after a quarter turn.
    for (int y = 124; y < 132; ++y) layer->image32.DrawXLine(28, 227, y, neet::TBpp32(0xFF000000u), 255);
    // Clockwise 90° becomes −π/2. The bar at x 28 … 227, y 124 … 131 turns about the centre into a
    // column near x 128, so (128, 40) becomes opaque and (40, 128) is left clear.
    RotateLayerRad(RotationAngle(90, true));
    EXPECT_EQ(LastLabel(Event(child)), "Layer (Rotate)");
    EXPECT_EQ(layer->image32.PixelGet(128, 40).a, 255);
    EXPECT_EQ(layer->image32.PixelGet(40, 128).a, 0);
}

TEST(RotationAngleTest, ClockwiseDegreesBecomeNegativeRadians) {
    struct Row {
        double degrees;
        bool clockwise;
        double radians;
    };
    // 30° is π/6 radians. Clockwise negates the value, and zero stays zero either way.
    const Row rows[] = {{30, true, -std::numbers::pi / 6}, {30, false, std::numbers::pi / 6}, {0, true, 0}};
    for (const Row& row : rows) EXPECT_NEAR(RotationAngle(row.degrees, row.clockwise), row.radians, 1e-12);
}

}  // namespace
