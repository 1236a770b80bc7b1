/*
 * Tests the main window's document commands (resample, canvas resize, crop, the cloud filter, the
 * selection adjustments, the top-left position and the grid settings) through the ShellTest
 * fixture's MainForm on documents made by NewDocument. Most tests are tables of rows. A row that
 * needs a fresh window and document calls TearDown and SetUp before it runs. Results are read from
 * the document core's size and dpi, from LastLabel (the label of the last recorded undo step,
 * empty when none was recorded), and from message boxes queued with vcl::testing::ExpectBox before
 * the command. Panel hooks in PanelCalls and the progress callbacks are swapped in to watch side
 * effects.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/progress.h"
#include "engine/commands/select_commands.h"
#include "engine/document/layer.h"
#include "engine/document/select.h"
#include "engine/document/system_settings.h"
#include "platform/vcl/testing.h"
#include "platform/win/message_box.h"
#include "tests/app/shell/shell_fixture.h"

namespace {

using DocumentCommandsTest = ShellTest;

// The rows show the accepted range: 0 and -5 become 1, while 40000 and 32760 both give 32760. A
// half rounds up, so 100.5 gives 101 and 100.49 gives 100.
TEST(CanvasSide, RoundsAndKeepsTheSideWithinTheCanvasLimits) {
    const std::pair<double, int> rows[] = {{40000, 32760}, {0, 1},        {-5, 1},
                                           {100.5, 101},   {100.49, 100}, {32760, 32760}};
    // Each failure message carries the input side that produced it.
    for (const auto& [in, out] : rows) EXPECT_EQ(TMainForm::CanvasSide(in), out) << in;
}

// The question is about area, not sides. A 1000 × 4000 result has 4,000,000 pixels, the same as
// 2000 × 2000, so it is not asked. A 2001 × 2000 result is larger, so it is asked. When the user
// declines, the size stays but the new dpi is still applied under the label "dpi".
TEST_F(DocumentCommandsTest, ImageSizeAsksOnlyForALargerAreaAndADeclinedOneStillTakesTheDpi) {
    struct Row {
        const char* name;
        double w, h;
        const wchar_t* dpi;
        int answer;  // the enlargement question's answer; 0 when none is asked
        int outW, outH, outDpi;
        const char* label;
    };
    // Each row ends with the expected width, height and dpi and the expected undo label. The
    // unchanged first row records no step, while "abc" leaves a dpi of 600 under the label "dpi".
    const Row rows[] = {
        {"same size and resolution", 2000, 2000, L"350", 0, 2000, 2000, 350, ""},
        {"same area", 1000, 4000, L"350", 0, 1000, 4000, 350, "Resolution"},
        {"larger, declined, new dpi", 2001, 2000, L"300", win::IDCANCEL, 2000, 2000, 300, "dpi"},
        {"larger, accepted", 2001, 2000, L"350", win::IDOK, 2001, 2000, 350, "Resolution"},
        {"a dpi that is no number", 2000, 2000, L"abc", 0, 2000, 2000, 600, "dpi"},
    };
    for (const Row& row : rows) {
        // TearDown and SetUp give each row a new main window, so the undo labels and panel hooks
        // of earlier rows cannot leak in.
        TearDown();
        SetUp();
        neet::CMangaEngine* core = NewDocument(2000, 2000, neet::LayerType8Bpp);
        // This flag is cleared so that the check at the end shows the command sets it on every
        // row, including the row where nothing changes.
        core->edited = false;
        std::vector<bool> ditherUpdates;
        // Each dither update's forced flag is recorded, so the count and the value of the calls
        // can both be checked.
        PanelCalls().FormDither_DitherUpdate = [&ditherUpdates](bool forced) { ditherUpdates.push_back(forced); };
        std::wstring log;
        // The end-timing and push-string hooks write into one string, with a bar after each pushed
        // text. The expected log therefore shows their order.
        PanelCalls().FormDebugLog_EndProc = [&log](const std::wstring& label) { log += label; };
        PanelCalls().FormDebugLog_PushString = [&log](const std::wstring& text) { log += text + L"|"; };
        // The expected box text holds the enlarged size, so only the rows that grow the area queue
        // an answer.
        if (row.answer != 0) vcl::testing::ExpectBox(L"2001 px * 2000 px", row.answer);
        MainForm->ApplyResample(row.w, row.h, row.dpi);
        // The dither window re-reads the document, unforced, every time.
        EXPECT_EQ(ditherUpdates, std::vector<bool>{false}) << row.name;
        // A resampling is timed in the debug log in two parts.
        const bool resampled = std::string(row.label) == "Resolution";
        // Only the rows whose label is "Resolution" resampled the pixels. A dpi-only change writes
        // nothing to the debug log.
        EXPECT_EQ(log, resampled ? L"Resolution (undo): Resolution (proc): |" : L"") << row.name;
        EXPECT_EQ(core->width, row.outW) << row.name;
        EXPECT_EQ(core->height, row.outH) << row.name;
        EXPECT_EQ(core->Dpi(), row.outDpi) << row.name;
        EXPECT_EQ(LastLabel(), row.label) << row.name;
        EXPECT_TRUE(core->edited) << row.name;
    }
}

// A same-size resize records a "Resize" step only when the layer reaches past the canvas and
// outside pixels are to be deleted. A smaller size always runs. A larger size asks first, and
// declining keeps the width at 300 with no step.
TEST_F(DocumentCommandsTest, CanvasSizeRunsForOutsidePixelsOnlyWhenTheyGo) {
    struct Row {
        const char* name;
        int w, h;
        bool outside, deleteOutside;
        int answer;
        int outW;
        const char* label;
    };
    const Row rows[] = {
        {"same size, outside pixels deleted", 300, 200, true, true, 0, 300, "Resize"},
        {"same size, outside pixels kept", 300, 200, true, false, 0, 300, ""},
        {"same size, nothing outside", 300, 200, false, true, 0, 300, ""},
        {"smaller", 200, 200, false, false, 0, 200, "Resize"},
        {"larger, declined", 400, 200, false, false, win::IDCANCEL, 300, ""},
    };
    for (const Row& row : rows) {
        TearDown();
        SetUp();
        neet::CMangaEngine* core = NewDocument(300, 200, neet::LayerType32Bpp);
        // The offset moves the layer by (20, 10), so part of it lies outside the 300 × 200 canvas.
        if (row.outside) core->ActiveLayer()->SetOffset(20, 10);
        // The enlargement question is queued only for the growing row. The others must run without
        // a box.
        if (row.answer != 0) vcl::testing::ExpectBox(L"Proceed to expand?", row.answer);
        MainForm->ApplyResize(row.w, row.h, 4, row.deleteOutside);
        EXPECT_EQ(core->width, row.outW) << row.name;
        EXPECT_EQ(LastLabel(), row.label) << row.name;
    }
}

// The crop is tried once with each answer to the "delete cropped area" question, and both must
// crop. An undo through the document canvas then brings back the full width.
TEST_F(DocumentCommandsTest, CropCropsOnEitherAnswerAndTurnsTheAntsOn) {
    for (const int answer : {win::IDYES, win::IDNO}) {
        TearDown();
        SetUp();
        neet::CMangaEngine* core = NewDocument(300, 200, neet::LayerType32Bpp);
        // The 100 × 50 rectangle starting at (10, 20) becomes the whole canvas, which the width
        // and height checks confirm.
        neet::EventSelectRect(Event(), 10, 20, 100, 50, 0, 0, neet::kSelectNew);
        // The ants are switched off first, so the check after the crop shows that the crop turns
        // them back on.
        MainForm->SystemSettings.antsEnabled = false;
        vcl::testing::ExpectBox(L"Delete Cropped Area?", answer);
        MainForm->EditTrim();
        EXPECT_EQ(core->width, 100) << answer;
        EXPECT_EQ(core->height, 50) << answer;
        EXPECT_EQ(LastLabel(), "Trimming") << answer;
        EXPECT_TRUE(MainForm->SystemSettings.antsEnabled) << answer;
        // Undo goes through the active window's document canvas, which reverts the "Trimming"
        // step.
        MainForm->AC()->DocCanvas()->OnUndo();
        EXPECT_EQ(core->width, 300) << answer;
    }
}

// The layer's 8-bit pixels as bytes, row by row.
std::vector<uint8_t> Pixels(neet::CMangaLayer* layer) {
    std::vector<uint8_t> out;
    for (int y = 0; y < layer->image8.Height(); ++y) {
        for (int x = 0; x < layer->image8.Width(); ++x) out.push_back(layer->image8.PixelGet(x, y).value);
    }
    return out;
}

// The selection covers 128..383 on both axes of a 512 × 512 layer. Sampling every 4th pixel gives
// 128 × 128 samples, 64 × 64 of them inside. No sample outside may be painted, and some sample
// inside must be.
TEST_F(DocumentCommandsTest, CloudStaysInsideATileAlignedSelectionAndDiffersEachRun) {
    neet::CMangaEngine* core = NewDocument(512, 512, neet::LayerType8Bpp);
    neet::EventSelectRect(Event(), 128, 128, 256, 256, 0, 0, neet::kSelectNew);
    ASSERT_TRUE(core->ActiveSelect()->HasPixels());
    MainForm->FilterCloudExecute(0);
    EXPECT_EQ(LastLabel(), "Filter (Cloud)");
    neet::CMangaLayer* layer = core->ActiveLayer();
    int outside = 0, inside = 0;
    for (int y = 0; y < 512; y += 4) {
        for (int x = 0; x < 512; x += 4) {
            // The bounds match the selection rectangle at (128, 128) with size 256, and end
            // exclusive at 384.
            const bool in = x >= 128 && x < 384 && y >= 128 && y < 384;
            (in ? inside : outside) += layer->image8.PixelGet(x, y).value != 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 0);
    // The first run's full pixel rows are kept, so the second run can be compared with them byte
    // for byte.
    const std::vector<uint8_t> first = Pixels(layer);
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    // Sand keeps the cloud's label.
    MainForm->FilterCloudExecute(1);
    EXPECT_EQ(LastLabel(), "Filter (Cloud)");
    // Running with argument 1 must give different pixels from the first run, while recording the
    // same label.
    EXPECT_NE(Pixels(layer), first);
}

// A 2048 × 2048 document (4,194,304 pixels) triggers the size question, but 2048 × 2047
// (4,192,256) does not. Cancelling the question records no step, so the label stays empty.
TEST_F(DocumentCommandsTest, CloudAsksBeforeALargeArea) {
    struct Row {
        int w, h;
        bool asks;
    };
    const Row rows[] = {{2048, 2048, true}, {2048, 2047, false}};
    for (const Row& row : rows) {
        TearDown();
        SetUp();
        NewDocument(row.w, row.h, neet::LayerType8Bpp);
        if (row.asks) vcl::testing::ExpectBox(L"2048 * 2048 pixel", win::IDCANCEL);
        MainForm->FilterCloudExecute(0);
        EXPECT_EQ(LastLabel(), row.asks ? "" : "Filter (Cloud)") << row.h;
    }
}

TEST_F(DocumentCommandsTest, TheSelectionFamilyRecordsItsLabelsAndCancelsOnlyRoundGrowth) {
    // The vector is static because the callback lambda captures nothing, yet it can still reach a
    // variable of static storage.
    static std::vector<bool> brackets;
    brackets.clear();
    // Each progress bracket records whether it may be cancelled. The test then requires exactly
    // one bracket per command.
    neet::SetBeforeProgressCallback([](bool cancellable) { brackets.push_back(cancellable); });
    neet::SetAfterProgressCallback([] {});
    struct Row {
        const char* name;
        std::function<void()> run;
        const char* label;
        bool cancellable;
    };
    // Per the rows, extend and shrink are cancellable exactly when their third argument is true.
    // Blur and border fill are never cancellable.
    const Row rows[] = {
        {"expand, round", [] { MainForm->ApplySelectExtend(true, 3, true); }, "Select (Extend)", true},
        {"expand, square", [] { MainForm->ApplySelectExtend(true, 3, false); }, "Select (Extend)", false},
        {"contract", [] { MainForm->ApplySelectExtend(false, 2, true); }, "Select (Shrink)", true},
        {"blur", [] { MainForm->ApplySelectBlur(2); }, "Select (Gauss)", false},
        {"border", [] { MainForm->ApplySelectFillBorder(0, 2, false); }, "Fill (Border)", false},
    };
    NewDocument(200, 200, neet::LayerType32Bpp);
    for (const Row& row : rows) {
        // Each row starts from the same new 100 × 80 selection at (40, 40), because each command
        // changes the selection or fills from it.
        neet::EventSelectRect(Event(), 40, 40, 100, 80, 0, 0, neet::kSelectNew);
        // The list is cleared after the selection is made, so only the command's own progress
        // brackets are counted.
        brackets.clear();
        row.run();
        EXPECT_EQ(LastLabel(), row.label) << row.name;
        ASSERT_EQ(brackets.size(), 1u) << row.name;
        EXPECT_EQ(brackets[0], row.cancellable) << row.name;
    }
    // The fixture's progress callbacks are put back. Otherwise later tests would keep pushing into
    // this test's list.
    neet::SetBeforeProgressCallback(BeforeProgressFunc);
    neet::SetAfterProgressCallback(AfterProgressFunc);
}

// An empty layer reports (0, 0). After the tile at column 2, row 1 is allocated, the position is
// (320, 192). That fits 128-pixel tiles: 2·128 + 64 = 320 and 1·128 + 64 = 192.
TEST_F(DocumentCommandsTest, TheTopLeftPositionIsTheCentreOfTheFirstPaintedTile) {
    neet::CMangaEngine* core = NewDocument(600, 400, neet::LayerType32Bpp);
    int x = -1, y = -1;
    TMainForm::GetTopLeftPos(core->ActiveLayer(), &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    core->ActiveLayer()->image32.TileAlloc(2, 1);
    TMainForm::GetTopLeftPos(core->ActiveLayer(), &x, &y);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 192);
}

// With no document window open, each command returns without creating one, so the active child
// stays null.
TEST_F(DocumentCommandsTest, CommandsWithoutADocumentWindowChangeNothing) {
    MainForm->ApplyResample(10, 10, L"72");
    MainForm->ApplyResize(10, 10, 0, true);
    MainForm->EditTrim();
    MainForm->FilterCloudExecute(0);
    MainForm->EditMergeAll();
    EXPECT_EQ(MainForm->AC(), nullptr);
}

// Grid Settings opens on the page of the grid's unit (none for inches) and
// takes the page the dialog closed on; texts that are no numbers leave that
// page's settings, the emphasis unit is always taken.
TEST_F(DocumentCommandsTest, GridSettingsTakeThePageTheDialogClosedOn) {
    struct Row {
        const char* name;
        neet::TMangaGrid unit;
        int openPage;
        int page;
        const wchar_t *width, *height;
        int subdivIndex, emphasis;
        neet::TMangaGrid unitAfter;
        int pixelX, pixelY, subdiv;
        double cmX, cmY;
    };
    // Each row gives the starting unit, the page the grid opens on, the page the dialog closes on,
    // the typed texts, the subdivision index and the emphasis, followed by the expected grid. Only
    // the pixel page with valid numbers takes a subdivision index of 2 as a subdivision of 3. The
    // other rows keep 1.
    const Row rows[] = {
        {"pixels", neet::GRID_PIXEL, 0, 0, L"40", L"60", 2, 16, neet::GRID_PIXEL, 40, 60, 3, 1.0, 1.0},
        {"centimetres", neet::GRID_CM, 1, 1, L"2.5", L"1.25", 2, 16, neet::GRID_CM, 100, 100, 1, 2.5, 1.25},
        {"inches: no page", neet::GRID_INCH, -1, -1, L"40", L"60", 2, 32, neet::GRID_INCH, 100, 100, 1, 1.0, 1.0},
        {"no number", neet::GRID_PIXEL, 0, 0, L"abc", L"60", 4, 4, neet::GRID_PIXEL, 100, 100, 1, 1.0, 1.0},
        {"cm page of a pixel grid", neet::GRID_PIXEL, 0, 1, L"3", L"4", 0, 8, neet::GRID_CM, 100, 100, 1, 3.0, 4.0},
    };
    // The grid belongs to the main window's settings and is not reset between rows. That is why
    // the loop restores it explicitly.
    neet::CMangaGrid& grid = MainForm->SystemSettings.grid;
    for (const Row& row : rows) {
        // These four calls put every row on the same base grid of 1 cm, 100 px, subdivision 1 and
        // emphasis 8 before the row's unit is set.
        grid.SetGridCm(1.0, 1.0);
        grid.SetGridPixel(100, 100);
        grid.SetSubdiv(1);
        grid.SetPixelGridUnit(8);
        grid.SetUnit(row.unit);
        // GridPage maps pixels to 0 and centimetres to 1. Inches give -1, so the dialog opens with
        // no page chosen.
        EXPECT_EQ(TMainForm::GridPage(grid), row.openPage) << row.name;
        // Closing on page 1 with a pixel grid switches the unit to centimetres and takes 3 and 4
        // as centimetre sizes.
        MainForm->ApplyGridSet(row.page, row.width, row.height, row.subdivIndex, row.emphasis);
        EXPECT_EQ(grid.Unit(), row.unitAfter) << row.name;
        EXPECT_EQ(grid.PixelX(), row.pixelX) << row.name;
        EXPECT_EQ(grid.PixelY(), row.pixelY) << row.name;
        EXPECT_EQ(grid.Subdiv(), row.subdiv) << row.name;
        EXPECT_DOUBLE_EQ(grid.CmX(), row.cmX) << row.name;
        EXPECT_DOUBLE_EQ(grid.CmY(), row.cmY) << row.name;
        // The emphasis is taken on every row, even when the texts are rejected or no page was
        // chosen.
        EXPECT_EQ(grid.PixelGridUnit(), row.emphasis) << row.name;
    }
}

}  // namespace
