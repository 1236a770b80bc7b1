// The brush preview, and script strokes drawn on several threads at once.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "engine/brush/brush_preview.h"
#include "engine/brush/stroke_material.h"
#include "engine/image/image.h"
#include "tests/engine/brush/script/script_test_support.h"

using namespace neet;
using kvtest::ScriptCanvas;
using kvtest::WriteScript;

namespace {

// Compares sizes first, then every pixel value, and returns false at the first difference.
bool SameImage(const CImage32& a, const CImage32& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.PixelGet(x, y).value != b.PixelGet(x, y).value) return false;
    return true;
}

// For a 200 × 60 image, the sample stroke has four points with pressures 0, 0.6, 1 and 0. With the
// third argument set to 10, the inner points move vertically: 15 to 20 and 37 to 35.
TEST(BrushPreview, TheSampleStroke) {
    CStroke stroke;
    BrushPreviewStroke(200, 60, 0, &stroke);
    struct P {
        double x, y, p;
    } expect[] = {{9.5, 30, 0}, {76, 15, 0.6}, {142.5, 37, 1.0}, {190, 30, 0}};
    // ASSERT so that the indexing below never runs on a stroke of the wrong length.
    ASSERT_EQ(stroke.Count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(stroke.points[i].x, expect[i].x);
        EXPECT_DOUBLE_EQ(stroke.points[i].y, expect[i].y);
        EXPECT_DOUBLE_EQ(stroke.points[i].pressure, expect[i].p);
    }
    BrushPreviewStroke(200, 60, 10, &stroke);
    EXPECT_EQ(stroke.points[1].y, 20);
    EXPECT_EQ(stroke.points[2].y, 35);
}

// main records its first dab and last raises it together with its own point. BrushPreview returns
// that error text. With the fourth argument true, a size-100 brush reports a full-pressure width
// of 30 on this 60-pixel-high image; with false it keeps 100.
TEST(BrushPreview, FitsTheSizeAndRunsTheScriptsEndings) {
    // main reports its first dab and the full-pressure width, last its point.
    WriteScript("probe.bs",
                "first = nil\n"
                "function main(x, y, p) if not first then first = string.format('%g %g %g %g %s', x, y, p, "
                "bs_width_max(), tostring(bs_preview())) end end\n"
                "function last(x, y, p) error(first .. string.format(' | %g %g %g', x, y, p), 0) end");
    CBrushInfo brush;
    brush.SetProgram();
    brush.scriptFile = L"probe.bs";
    brush.SetSize(100, true);
    CImage32 image(200, 60);
    // The first and last points, 9.5 30 and 190 30, match the sample stroke's ends.
    EXPECT_EQ(BrushPreview(&brush, &image, 1, true, 0), "9.5 30 0 30 true | 190 30 0");
    EXPECT_EQ(BrushPreview(&brush, &image, 1, false, 0), "9.5 30 0 100 true | 190 30 0");
    // A script that does not load reports why.
    brush.scriptFile = L"no such script.bs";
    // A script file that cannot be loaded makes the preview return a message containing "cannot
    // read" instead of drawing.
    EXPECT_NE(BrushPreview(&brush, &image, 1, true, 0).find("cannot read"), std::string::npos);
}

// A null brush returns an empty string and draws only the checkerboard. The eraser preview paints
// grey and erases its stroke back to the checkerboard. An empty image returns an empty string too.
TEST(BrushPreview, BackgroundsAndTheEraser) {
    CImage32 image(200, 60);
    EXPECT_EQ(BrushPreview(nullptr, &image, 1, true, 0), "");
    EXPECT_EQ(image.PixelGet(0, 0).value, 0xFFFFFFFFu);  // the checkerboard
    EXPECT_EQ(image.PixelGet(5, 0).value, 0xFFE8E8E8u);

    CBrushInfo eraser;
    eraser.SetEraser();
    eraser.SetSize(20, true);
    EXPECT_EQ(BrushPreview(&eraser, &image, 1, true, 0), "");
    EXPECT_EQ(image.PixelGet(2, 2).value, 0xFFB0B0B0u);     // the grey away from the stroke
    // (142, 37) sits on the sample stroke's third point, where the pressure is 1.0.
    const uint32_t erased = image.PixelGet(142, 37).value;  // erased down to the board
    EXPECT_TRUE(erased == 0xFFFFFFFFu || erased == 0xFFE8E8E8u) << std::hex << erased;
    CImage32 empty;
    EXPECT_EQ(BrushPreview(&eraser, &empty, 1, true, 0), "");
}

// The same seed, 7 twice, must give identical images and a different seed, 8, a different one.
// This holds for a two-tip scatter brush and for a script using math.random. The blank image shows
// that something was drawn at all.
TEST(BrushPreview, OneSeedOnePicture) {
    // A scatter brush with two tips, and a script drawing at random places.
    CStrokeMaterialMulti tips;
    tips.Set(kvtest::TipImage(9, 7, 0xFF000000u), 0);
    tips.Set(kvtest::TipImage(5, 11, 0xC0204080u), 1);
    CBrushInfo scatter;
    scatter.materials = &tips;
    scatter.SetScatter();
    scatter.SetSize(24, true);
    WriteScript("scatter.bs",
                "function main(x, y) bs_rect(x + math.random(-20, 20), y + math.random(-20, 20), 3, 3, "
                "0, 0, 0, 255) end");
    CBrushInfo script;
    script.SetProgram();
    script.scriptFile = L"scatter.bs";
    for (const CBrushInfo* brush : {&scatter, &script}) {
        SCOPED_TRACE(brush->type);
        CImage32 a(200, 60), b(200, 60), c(200, 60), blank(200, 60);
        BrushPreview(brush, &a, 7, true, 0);
        BrushPreview(brush, &b, 7, true, 0);
        BrushPreview(brush, &c, 8, true, 0);
        // blank holds only what a null brush leaves, the checkerboard, as the baseline.
        BrushPreview(nullptr, &blank, 7, true, 0);
        EXPECT_FALSE(SameImage(a, blank));
        EXPECT_TRUE(SameImage(a, b));
        EXPECT_FALSE(SameImage(a, c));
    }
}

// Preview flags must not stay on the shared script state. First a preview with no image, then a
// real one; afterwards a canvas script must still see bs_preview() as false and drawingPreview
// cleared.
TEST(BrushPreview, FlagsBelongToThePreviewsBrush) {
    CBrushInfo pen;
    BrushPreview(&pen, nullptr, 1, true, 0);
    CImage32 image(60, 30);
    BrushPreview(&pen, &image, 1, true, 0);
    // A canvas script drawn after it sees no preview.
    ScriptCanvas canvas(WriteScript("flag.bs", "function main() error(tostring(bs_preview()), 0) end"));
    canvas.Dab(5, 5);
    EXPECT_EQ(canvas.Error(), "false");
    EXPECT_FALSE(canvas.brush.drawingPreview);
}

// Two script strokes on two threads, and a preview beside a script stroke:
// each keeps its own mode and flags, and draws what it draws alone.
TEST(ScriptThreads, StrokesAndPreviewsDoNotMeet) {
    // Each of its 200 rectangles first checks that the preview flag is off. A flag leaking in from
    // the preview thread ends the script with an error.
    const std::wstring direct = WriteScript("direct.bs", R"(
        function main(x, y)
          for i = 1, 200 do
            if bs_preview() then error('preview flag crossed', 0) end
            bs_rect(x, y + i % 50, 20, 2, 255, 0, 0, 255)
          end
        end)");
    // The same loop in blit mode, bs_setmode(1), so this stroke writes the density rather than the
    // layer.
    const std::wstring blit = WriteScript("blit.bs", R"(
        function main(x, y)
          bs_setmode(1)
          for i = 1, 200 do
            if bs_preview() then error('preview flag crossed', 0) end
            bs_rect(x, y + i % 50, 20, 2, 0, 0, 0, 128)
          end
        end)");
    // It demands the preview flag on every pass. A stroke thread clearing it would show up as an
    // error here.
    WriteScript("preview.bs", R"(
        function main(x, y)
          for i = 1, 50 do
            if not bs_preview() then error('preview flag lost', 0) end
          end
          bs_rect(x, y, 4, 4, 0, 0, 0, 255)
        end)");
    // Draws 20 dabs and keeps the last error seen. It folds one layer pixel and the density pixel
    // at the layer point shifted by −28, +12 into a single value by XOR, so whichever image the
    // mode writes is compared.
    auto draw = [](const std::wstring& name, uint32_t* result, std::string* error) {
        ScriptCanvas canvas(name);
        for (int k = 0; k < 20; ++k) {
            canvas.Dab(40 + k, 20 + k);
            if (!canvas.Error().empty()) *error = canvas.Error();
        }
        *result = canvas.layer32.PixelGet(45, 40).value ^ canvas.density.density8.PixelGet(45 - 28, 40 + 12).value;
    };
    // The baselines run one at a time first, so the threaded results can be compared with what
    // each draws alone.
    uint32_t aloneA = 0, aloneB = 0, a = 0, b = 0;
    std::string errorA, errorB, previewError;
    draw(direct, &aloneA, &errorA);
    draw(blit, &aloneB, &errorB);
    CBrushInfo previewBrush;
    previewBrush.SetProgram();
    previewBrush.scriptFile = L"preview.bs";
    CImage32 alone(120, 40), beside(120, 40);
    BrushPreview(&previewBrush, &alone, 3, true, 0);

    std::thread t1([&] { draw(direct, &a, &errorA); });
    std::thread t2([&] { draw(blit, &b, &errorB); });
    std::thread t3([&] {
        // Only t3 touches previewError and beside, and t1 and t2 each write only their own result
        // and error variables.
        for (int k = 0; k < 5; ++k) previewError += BrushPreview(&previewBrush, &beside, 3, true, 0);
    });
    t1.join();
    t2.join();
    t3.join();
    EXPECT_EQ(errorA, "");
    EXPECT_EQ(errorB, "");
    EXPECT_EQ(previewError, "");
    EXPECT_EQ(a, aloneA);
    EXPECT_EQ(b, aloneB);
    // Five previews into the same image, beside the stroke threads, must end exactly like the
    // single preview drawn alone.
    EXPECT_TRUE(SameImage(alone, beside));
}

}  // namespace
