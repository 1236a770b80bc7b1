// The shape fill commands: what they paint on raster layers, the objects they
// add on vector layers, their refusals, and undo and redo of each.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/message.h"
#include "engine/base/shape.h"
#include "engine/base/tool_state.h"
#include "engine/commands/fill_commands.h"
#include "engine/commands/undo_apply.h"
#include "engine/document/vector_object.h"
#include "engine/image/polygon.h"
#include "engine/input/command_hooks.h"
#include "engine/view/view_info.h"
#include "tests/support/command_fixture.h"

namespace {

using namespace neet;
using kvtest::CommandDoc;
using kvtest::DocSnapshot;

// Fill colour of most cases; PaintedExactly compares whole pixel values against it, so a painted
// pixel must equal it exactly, with no partial coverage.
const TBpp32 kRed(0xFFE01020u);

// The event lock and the interface language are process-wide: every test
// leaves the lock free and the language as it found it.
class FillShapeTest : public ::testing::Test {
protected:
    // Each test starts with the lock free and the interface language pinned to 1, after storing
    // the language in force so TearDown can give it back.
    void SetUp() override {
        SetEventLocked(false);
        locale_ = SLocale();
        SetSLocale(1);
    }
    // Besides undoing SetUp, sets the global tool back to the brush pen, because the hook test
    // below switches the process-wide tool to a fill tool.
    void TearDown() override {
        SetEventLocked(false);
        SetSLocale(locale_);
        MangaTool()->SetBrushPen();
    }

private:
    // Language read in SetUp before it is changed; TearDown restores it.
    int locale_ = 0;
};

// Brings every layer's histogram up to date; called before each snapshot and comparison so both
// sides of a comparison see current histograms.
void Settle(CommandDoc& f) {
    for (int i = 0; i < f.doc.layers.Count(); ++i) f.Layer(i)->UpdateHistogram();
}

// Alpha of a pixel on the 32-bit layer, taken as the top byte of its 32-bit value, so 0 to 255.
int Alpha(const CommandDoc& f, int x, int y) { return f.Layer(CommandDoc::k32)->image32.PixelGet(x, y).value >> 24; }

// The painted pixels of the active 32-bit layer (alpha not 0).
::testing::AssertionResult PaintedExactly(const CommandDoc& f, int x0, int y0, int x1, int y1) {
    const Tile32& t = f.Layer(CommandDoc::k32)->image32;
    for (int y = 0; y < t.Height(); ++y)
        for (int x = 0; x < t.Width(); ++x) {
            // The bounds are inclusive: x0..x1 and y0..y1 are the first and last painted columns
            // and rows.
            const bool inside = x >= x0 && x <= x1 && y >= y0 && y <= y1;
            const uint32_t v = t.PixelGet(x, y).value;
            // Inside must be exactly kRed, so a partly covered edge pixel fails; outside must be
            // exactly 0, not just transparent.
            if (inside && v != kRed.value)
                return ::testing::AssertionFailure() << "pixel " << x << ", " << y << " inside is " << std::hex << v;
            if (!inside && v != 0)
                return ::testing::AssertionFailure() << "pixel " << x << ", " << y << " outside is " << std::hex << v;
        }
    return ::testing::AssertionSuccess();
}

// A plain rectangle with a view that is not turned fills whole pixels of the
// truncated rectangle, even with smoothing on; a rectangle dragged from the
// lower right is turned round first.
TEST_F(FillShapeTest, ThePlainRectangleFillsWholeTruncatedPixels) {
    // x, y, w, h are the dragged rectangle; a negative w or h means it was dragged up or left from
    // (x, y).
    struct Case {
        const char* name;
        double x, y, w, h;
    };
    // Both cases describe the same box: 16.6 - 5.9 = 10.7 and 5.7 - 2.5 = 3.2, so the second must
    // be turned round to the first before truncation.
    for (const Case& c :
         {Case{"dragged down right", 10.7, 3.2, 5.9, 2.5}, Case{"dragged up left", 16.6, 5.7, -5.9, -2.5}}) {
        SCOPED_TRACE(c.name);
        CommandDoc f;
        // Smoothing is on to show that it does not soften the edges of a rectangle in an unturned
        // view.
        f.control.fillAA = true;
        EventFillRect(f.event.get(), c.x, c.y, c.w, c.h, c.w, c.h, kRed, 255);
        // Origin and size are truncated separately: 10.7 to 10 and width 5.9 to 5 give columns
        // 10..14; 3.2 to 3 and height 2.5 to 2 give rows 3..4.
        EXPECT_TRUE(PaintedExactly(f, 10, 3, 14, 4));
        ASSERT_NE(f.undo.NextUndo(), nullptr);
        EXPECT_EQ(f.undo.NextUndo()->label, "Fill (Rect)");
        // The view was told of the canvas rectangle.
        EXPECT_FALSE(f.Dirty().IsNull());
    }
}

// With a turned view the rectangle rw × rh is turned about the centre of the
// dragged rectangle; the opacity is the coverage laid on the layer.
TEST_F(FillShapeTest, ATurnedViewFillsTheRectangleOfItsOwnSizeTurned) {
    CommandDoc f;
    // The read back must be nonzero, otherwise the comparison below would check an unturned fill.
    f.view->info->SetRot(0.5);
    const double rot = f.view->info->Rot();
    ASSERT_NE(rot, 0.0);
    f.control.fillAA = true;
    // Dragged rectangle 60 × 40 at (100, 80), whose centre is (130, 100); the fill's own size is
    // 50 × 30 and its opacity 200.
    EventFillRect(f.event.get(), 100, 80, 60, 40, 50, 30, kRed, 200);

    // The expected coverage is built separately: a canvas-sized 8-bit tile filled with the polygon
    // routine from the same turned rectangle.
    Tile8 expected;
    expected.Resize(CommandDoc::kWidth, CommandDoc::kHeight);
    CShape shape;
    // Centre 130 = 100 + 60 / 2 and 100 = 80 + 40 / 2; size 50 × 30 from the fill's own size;
    // angle taken from the view.
    shape.Rect(130, 100, 50, 30, rot);
    CPolygonInfo info;
    // Both smoothing flags are set, matching the antialiased fill the command is expected to make
    // when fillAA is on.
    info.antiAlias = info.osaa = true;
    // Value 200 equals the command's opacity, so each expected pixel is directly the alpha the
    // layer must hold.
    ASSERT_TRUE(FillPolygon(&info, &expected, shape.vertex, TBpp8(200), 255));
    int covered = 0;
    for (int y = 0; y < CommandDoc::kHeight; ++y)
        for (int x = 0; x < CommandDoc::kWidth; ++x) {
            // Every pixel of the canvas must match, not only probes.
            ASSERT_EQ(Alpha(f, x, y), expected.PixelGet(x, y).value) << x << ", " << y;
            covered += expected.PixelGet(x, y).value != 0;
        }
    // Guards against both sides being empty and matching trivially: a 50 × 30 rectangle covers
    // about 1500 pixels.
    EXPECT_GT(covered, 1000);
    // A corner of the dragged rectangle lies outside the turned one.
    EXPECT_EQ(Alpha(f, 101, 81), 0);
}

// Probes of each shape on the 32-bit layer: points that must be filled and
// points that must stay empty.
TEST_F(FillShapeTest, EachShapeFillsWhereItsGeometrySays) {
    using P = CVector2<double>;
    // Five points on a circle of radius 100 about (150, 130), each 4π/5 (144 degrees) on from the
    // last and starting straight up; joined in order they make a pentagram whose inner pentagon is
    // wound twice, so non-zero fills (150, 130) and even-odd leaves it empty.
    std::vector<P> star;
    for (int i = 0; i < 5; ++i) {
        const double a = -M_PI / 2 + i * 4 * M_PI / 5;
        star.push_back({150 + 100 * std::cos(a), 130 + 100 * std::sin(a)});
    }
    // Edges run right, down, left and up in screen coordinates; squareBack runs the other way and
    // repeats its start, and both must give the same frame.
    const std::vector<P> square{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    const std::vector<P> squareBack{{0, 0}, {0, 100}, {100, 100}, {100, 0}, {0, 0}};
    // Points 5 pixels in from each edge, which must lie on the band of width 10 set in the loop;
    // frameOut holds points 15 in, the centre and one point outside, showing the frame does not
    // fill the interior.
    const std::vector<P> frameIn{{5, 50}, {50, 5}, {95, 50}, {50, 95}};
    const std::vector<P> frameOut{{15, 50}, {50, 50}, {50, 15}, {85, 50}, {120, 50}};
    struct Case {
        const char* name;
        std::function<void(CommandDoc&)> setup;
        std::function<void(CommandDoc&)> fill;
        std::vector<P> filled, empty;
    };
    // The rounded rectangle uses its own size 30 × 20 about (130, 100), covering x 115..145 and y
    // 90..110: (118, 100) is in, (155, 100) and (105, 85) are outside it though (105, 85) is in
    // the dragged box, and (116, 91) is cut off by the rounded corner. Turned a quarter, the 60 ×
    // 40 frame rectangle becomes 40 × 60 about (130, 100), spanning x 110..150 and y 70..130, so
    // points near those edges are filled and (130, 85), 15 in, is not.
    const std::vector<Case> cases{
        {"ellipse",
         nullptr,
         [](CommandDoc& f) { EventFillEllipse(f.event.get(), 100, 80, 80, 60, 80, 60, kRed, 255); },
         {{140, 110}, {102, 110}, {140, 82}},
         {{102, 82}, {178, 138}, {140, 145}}},
        {"rounded rectangle of its own size",
         [](CommandDoc& f) { f.control.fillRound = true; },
         [](CommandDoc& f) { EventFillRect(f.event.get(), 100, 80, 60, 40, 30, 20, kRed, 255); },
         {{130, 100}, {118, 100}},
         {{105, 85}, {155, 100}, {116, 91}}},
        {"star, non-zero",
         nullptr,
         [&](CommandDoc& f) {
             // The commands take the list by reference and may empty it, so each run works on a
             // copy and the shared star stays whole for later cases.
             auto pts = star;
             EventFillPolygon(f.event.get(), pts, kRed, 255);
         },
         {{150, 130}, {150, 40}},
         {{60, 200}}},
        {"star, even-odd",
         [](CommandDoc& f) { f.control.fillOddEven = true; },
         [&](CommandDoc& f) {
             auto pts = star;
             EventFillPolygon(f.event.get(), pts, kRed, 255);
         },
         {{150, 40}},
         {{150, 130}, {60, 200}}},
        {"frame along a square, clockwise", nullptr,
         [&](CommandDoc& f) {
             auto pts = square;
             EventFillFrame(f.event.get(), pts, kRed, 255);
         },
         frameIn, frameOut},
        {"frame along a square, the other way with its start repeated", nullptr,
         [&](CommandDoc& f) {
             auto pts = squareBack;
             EventFillFrame(f.event.get(), pts, kRed, 255);
         },
         frameIn, frameOut},
        {"frame rectangle", nullptr,
         [](CommandDoc& f) { EventFillFrameRect(f.event.get(), 0, 0, 100, 100, 100, 100, kRed, 255); }, frameIn,
         frameOut},
        {"frame rectangle in a view turned a quarter",
         [](CommandDoc& f) { f.view->info->SetRot(M_PI / 2); },
         [](CommandDoc& f) { EventFillFrameRect(f.event.get(), 100, 80, 60, 40, 60, 40, kRed, 255); },
         {{115, 100}, {145, 100}, {130, 75}, {130, 125}},
         {{104, 100}, {130, 85}, {130, 100}, {155, 100}}},
        {"plain polygon",
         nullptr,
         [](CommandDoc& f) {
             // The same square with and without fillRound: the plain polygon stops at y 50 and
             // 150, while the rounded one reaches (100, 40) but not (100, 25).
             std::vector<P> pts{{50, 50}, {150, 50}, {150, 150}, {50, 150}};
             EventFillPolygon(f.event.get(), pts, kRed, 255);
         },
         {{100, 100}, {52, 52}},
         {{100, 40}, {100, 160}}},
        {"rounded polygon: the smooth path through the points bulges past the edges",
         [](CommandDoc& f) { f.control.fillRound = true; },
         [](CommandDoc& f) {
             std::vector<P> pts{{50, 50}, {150, 50}, {150, 150}, {50, 150}};
             EventFillPolygon(f.event.get(), pts, kRed, 255);
         },
         {{100, 100}, {100, 40}, {100, 160}, {40, 100}},
         {{100, 25}, {30, 100}}},
        {"thick line",
         nullptr,
         [](CommandDoc& f) {
             // Two points with width 10: rows 197..203 are on the line, 193 and 207 are off it,
             // and (210, 200) lies past its end.
             std::vector<P> pts{{20, 200}, {200, 200}};
             EventFillLine(f.event.get(), pts, kRed, 255);
         },
         {{100, 200}, {100, 197}, {100, 203}, {25, 200}},
         {{100, 193}, {100, 207}, {210, 200}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandDoc f;
        // Width 10 for every case; only the frames and the line use it.
        f.control.fillWidth = 10;
        if (c.setup) c.setup(f);
        c.fill(f);
        // The casts truncate probe coordinates to pixel indices; every probe here is already
        // whole.
        for (const P& p : c.filled)
            EXPECT_EQ(Alpha(f, static_cast<int>(p.x), static_cast<int>(p.y)), 255) << "filled " << p.x << ", " << p.y;
        for (const P& p : c.empty)
            EXPECT_EQ(Alpha(f, static_cast<int>(p.x), static_cast<int>(p.y)), 0) << "empty " << p.x << ", " << p.y;
    }
}

// A polygon whose last point repeats the first is the polygon without it, in
// the mask and in the object; the caller's list is emptied.
TEST_F(FillShapeTest, AClosingRepeatIsDropped) {
    const std::vector<CVector2<double>> open{{20, 20}, {120, 30}, {60, 110}};
    std::vector<CVector2<double>> closed = open;
    // The repeated last point is the only difference between the two lists.
    closed.push_back(open.front());
    CommandDoc a, b;
    auto pa = open;
    EventFillPolygon(a.event.get(), pa, kRed, 255);
    EventFillPolygon(b.event.get(), closed, kRed, 255);
    // The command empties the caller's list after taking its points.
    EXPECT_TRUE(closed.empty());
    EXPECT_TRUE(kvtest::SamePixels(a.Layer(CommandDoc::k32)->image32, b.Layer(CommandDoc::k32)->image32));

    CommandDoc v;
    int index = 0;
    // A new vector layer is added and made active, so the same fill makes an object instead of
    // pixels.
    CMangaLayer* layer = v.doc.AddLayerVector(&index, false);
    ASSERT_NE(layer, nullptr);
    v.Activate(v.doc.layers.Current());
    // Refilled because the previous call emptied it.
    closed = open;
    closed.push_back(open.front());
    EventFillPolygon(v.event.get(), closed, kRed, 255);
    ASSERT_EQ(layer->objects.Count(), 1);
    // The object keeps the three distinct points; the closing repeat is not stored.
    EXPECT_EQ(layer->objects.Item(0)->vertices, open);
}

// Colour 0 erases: the coverage lowers the layer's alpha.
TEST_F(FillShapeTest, ColourZeroErases) {
    CommandDoc f;
    Tile32& t = f.Layer(CommandDoc::k32)->image32;
    // Every tile is set to one opaque colour so any pixel the erase misses still reads 255.
    for (int r = 0; r < t.Rows(); ++r)
        for (int c = 0; c < t.Cols(); ++c) t.SetTileColor(c, r, TBpp32(0xFF204060u));
    f.doc.UpdateCopy();
    // Colour 0 at opacity 255 clears alpha over columns 40..59 and rows 50..59.
    EventFillRect(f.event.get(), 40, 50, 20, 10, 20, 10, TBpp32(0u), 255);
    EXPECT_EQ(Alpha(f, 45, 55), 0);
    // Columns 39 and 60 are just outside the truncated rectangle and keep full alpha.
    EXPECT_EQ(Alpha(f, 39, 55), 255);
    EXPECT_EQ(Alpha(f, 60, 55), 255);
    EventFillRect(f.event.get(), 100, 50, 20, 10, 20, 10, TBpp32(0u), 128);
    // Erasing at opacity 128 leaves 255 - 128 = 127, within 1 for rounding.
    EXPECT_NEAR(Alpha(f, 105, 55), 127, 1);
}

// On a vector layer each command adds one object named from the layer's
// counter, with the fill's colour, opacity and smoothing and the command's
// own shape; rectangles and ellipses without area add nothing, the frame
// rectangle adds even then.
TEST_F(FillShapeTest, OnAVectorLayerEachCommandAddsItsObject) {
    using P = CVector2<double>;
    struct Case {
        const char* name;
        int counter;  // the layer's counter before
        std::function<void(CommandDoc&)> fill;
        const char* label;  // null: nothing added
        int32_t type;
        std::wstring objectName;
        NRECT rect;
        std::vector<P> vertices;
    };
    const std::vector<P> tri{{20, 20}, {120, 30}, {60, 110}};
    // The first case truncates 10.5, 20.5, 30.7 and 40.2 to the box (10, 20, 30, 40); dragged
    // up-left from (40, 60) by -30, -40 it is turned round to the same box; in a turned view the
    // box stays the dragged 30 × 40 and the fill's own size 25 × 35 is ignored. The name is the
    // counter plus one, a space and the kind: counter 2 gives "3 Rect", counter 4 "5 Polygon". A
    // frame rectangle keeps even a zero width.
    const std::vector<Case> cases{
        {"rectangle",
         0,
         [](CommandDoc& f) { EventFillRect(f.event.get(), 10.5, 20.5, 30.7, 40.2, 30, 40, kRed, 90); },
         "Add (Rect)",
         VectorRect,
         L"1 Rect",
         NRECT(10, 20, 30, 40),
         {}},
        {"rectangle at counter 2",
         2,
         [](CommandDoc& f) { EventFillRect(f.event.get(), 10, 20, 30, 40, 30, 40, kRed, 90); },
         "Add (Rect)",
         VectorRect,
         L"3 Rect",
         NRECT(10, 20, 30, 40),
         {}},
        {"rectangle dragged up left",
         0,
         [](CommandDoc& f) { EventFillRect(f.event.get(), 40, 60, -30, -40, -30, -40, kRed, 90); },
         "Add (Rect)",
         VectorRect,
         L"1 Rect",
         NRECT(10, 20, 30, 40),
         {}},
        {"rectangle in a turned view keeps the unturned box",
         0,
         [](CommandDoc& f) {
             f.view->info->SetRot(0.7);
             EventFillRect(f.event.get(), 10, 20, 30, 40, 25, 35, kRed, 90);
         },
         "Add (Rect)",
         VectorRect,
         L"1 Rect",
         NRECT(10, 20, 30, 40),
         {}},
        {"rectangle without height",
         0,
         [](CommandDoc& f) { EventFillRect(f.event.get(), 10, 20, 30, 0, 30, 0, kRed, 90); },
         nullptr,
         0,
         L"",
         NRECT(),
         {}},
        {"ellipse",
         0,
         [](CommandDoc& f) { EventFillEllipse(f.event.get(), 10, 20, 30, 40, 30, 40, kRed, 90); },
         "Add (Ellipse)",
         VectorEllipse,
         L"1 Ellipse",
         NRECT(10, 20, 30, 40),
         {}},
        {"ellipse without width",
         0,
         [](CommandDoc& f) { EventFillEllipse(f.event.get(), 10, 20, 0, 40, 0, 40, kRed, 90); },
         nullptr,
         0,
         L"",
         NRECT(),
         {}},
        {"frame rectangle without width",
         0,
         [](CommandDoc& f) { EventFillFrameRect(f.event.get(), 10, 20, 0, 40, 0, 40, kRed, 90); },
         "Add (RectFrame)",
         VectorFrameRect,
         L"1 Frame",
         NRECT(10, 20, 0, 40),
         {}},
        {"polygon", 4,
         [&](CommandDoc& f) {
             auto pts = tri;
             EventFillPolygon(f.event.get(), pts, kRed, 90);
         },
         "Add (Polygon)", VectorPolygon, L"5 Polygon", NRECT(), tri},
        {"line", 0,
         [&](CommandDoc& f) {
             auto pts = tri;
             EventFillLine(f.event.get(), pts, kRed, 90);
         },
         "Add (Line)", VectorLine, L"1 Line", NRECT(), tri},
        {"frame", 0,
         [&](CommandDoc& f) {
             auto pts = tri;
             EventFillFrame(f.event.get(), pts, kRed, 90);
         },
         "Add (Frame)", VectorFrame, L"1 Frame", NRECT(), tri},
    };
    // Each case runs on its own document with a fresh vector layer made active.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandDoc f;
        int index = 0;
        CMangaLayer* layer = f.doc.AddLayerVector(&index, false);
        ASSERT_NE(layer, nullptr);
        f.Activate(f.doc.layers.Current());
        // Sets the counter the object's name is built from.
        layer->SetVectorCount(c.counter);
        // Every option is set to a non-default value so each object shows which of them it copies.
        f.control.fillAA = true;
        f.control.fillRound = true;
        f.control.fillRoundRatio = 0.25;
        f.control.fillOddEven = true;
        f.control.fillWidth = 7;
        // Clears the edited mark, so IsEdit at the end shows that the command itself marked the
        // document.
        f.doc.Save();
        c.fill(f);
        // A null label means the command must add no object and push no history.
        if (c.label == nullptr) {
            EXPECT_EQ(layer->objects.Count(), 0);
            EXPECT_FALSE(f.undo.CanUndo());
            continue;
        }
        ASSERT_EQ(layer->objects.Count(), 1);
        const CMangaVector* o = layer->objects.Item(0);
        EXPECT_EQ(o->prop.type, c.type);
        EXPECT_EQ(o->prop.name, c.objectName);
        EXPECT_EQ(o->prop.color.value, kRed.value);
        EXPECT_EQ(o->prop.alpha, 90);
        EXPECT_TRUE(o->prop.aa);
        // Box kinds store a rectangle; the point-list kinds store vertices instead.
        if (c.type == VectorRect || c.type == VectorEllipse || c.type == VectorFrameRect) {
            EXPECT_EQ(o->rect.x, c.rect.x);
            EXPECT_EQ(o->rect.y, c.rect.y);
            EXPECT_EQ(o->rect.w, c.rect.w);
            EXPECT_EQ(o->rect.h, c.rect.h);
        } else {
            EXPECT_EQ(o->vertices, c.vertices);
        }
        // Rounding is checked only on the kinds expected to keep it, the even-odd rule only on the
        // polygon and the width only on the stroked kinds.
        if (c.type == VectorRect || c.type == VectorPolygon) {
            EXPECT_TRUE(o->prop.round);
            EXPECT_EQ(o->prop.roundRate, 0.25);
        }
        if (c.type == VectorPolygon) EXPECT_TRUE(o->prop.oddEven);
        if (c.type == VectorLine || c.type == VectorFrame || c.type == VectorFrameRect) EXPECT_EQ(o->prop.lineWidth, 7);
        // Adding an object advances the layer's counter by exactly one.
        EXPECT_EQ(layer->VectorCount(), c.counter + 1);
        ASSERT_NE(f.undo.NextUndo(), nullptr);
        EXPECT_EQ(f.undo.NextUndo()->label, c.label);
        EXPECT_TRUE(f.doc.IsEdit());
    }
}

// Every refusal leaves the document and the history alone. The event lock
// stops every command, the frame rectangle too (it once drew while a long
// command held the lock), and keeps the caller's list; too few points and a
// hidden or locked layer empty it.
TEST_F(FillShapeTest, RefusalsChangeNothing) {
    using P = CVector2<double>;
    const std::vector<P> tri{{20, 20}, {120, 30}, {60, 110}};
    struct Case {
        const char* name;
        std::function<void(CommandDoc&)> setup;
        std::function<void(CommandDoc&, std::vector<P>&)> fill;
        std::vector<P> points;
        // Points left in the caller's list after the command: 3 when the lock stopped it, 0 when
        // the points were taken and then refused, 0 too for box shapes that take no list.
        size_t listAfter;
    };
    // The lock is process-wide; the loop frees it right after the command.
    const auto lock = [](CommandDoc&) { SetEventLocked(true); };
    const auto rect = [](CommandDoc& f, std::vector<P>&) {
        EventFillRect(f.event.get(), 10, 20, 30, 40, 30, 40, kRed, 255);
    };
    const auto ellipse = [](CommandDoc& f, std::vector<P>&) {
        EventFillEllipse(f.event.get(), 10, 20, 30, 40, 30, 40, kRed, 255);
    };
    const auto frameRect = [](CommandDoc& f, std::vector<P>&) {
        EventFillFrameRect(f.event.get(), 10, 20, 30, 40, 30, 40, kRed, 255);
    };
    const auto polygon = [](CommandDoc& f, std::vector<P>& p) { EventFillPolygon(f.event.get(), p, kRed, 255); };
    const auto line = [](CommandDoc& f, std::vector<P>& p) { EventFillLine(f.event.get(), p, kRed, 255); };
    const auto frame = [](CommandDoc& f, std::vector<P>& p) { EventFillFrame(f.event.get(), p, kRed, 255); };
    // Box shapes get an empty list, since they ignore it.
    const std::vector<Case> cases{
        {"locked: rectangle", lock, rect, {}, 0},
        {"locked: ellipse", lock, ellipse, {}, 0},
        {"locked: frame rectangle", lock, frameRect, {}, 0},
        {"locked: polygon", lock, polygon, tri, 3},
        {"locked: line", lock, line, tri, 3},
        {"locked: frame", lock, frame, tri, 3},
        {"polygon of two points", nullptr, polygon, {{10, 10}, {90, 90}}, 0},
        {"frame of two points", nullptr, frame, {{10, 10}, {90, 90}}, 0},
        {"line of one point", nullptr, line, {{10, 10}}, 0},
        {"hidden layer: polygon", [](CommandDoc& f) { f.Layer(CommandDoc::k32)->SetVisible(false); }, polygon, tri, 0},
        {"locked layer: rectangle", [](CommandDoc& f) { f.Layer(CommandDoc::k32)->SetLocked(true); }, rect, {}, 0},
        {"locked layer: line", [](CommandDoc& f) { f.Layer(CommandDoc::k32)->SetLocked(true); }, line, tri, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandDoc f;
        if (c.setup) c.setup(f);
        // Histograms are refreshed before the snapshot so only the command's own effect can
        // differ.
        Settle(f);
        const DocSnapshot before(f.doc);
        // Clears the edited mark, so a refusal that marked the document would fail the IsEdit
        // check.
        f.doc.Save();
        // A copy, so each case's own points stay intact and the command's effect on the list can
        // be measured.
        std::vector<P> points = c.points;
        c.fill(f, points);
        // Freed before the checks so Settle and the next case run unlocked; SetUp and TearDown
        // free it too.
        SetEventLocked(false);
        Settle(f);
        EXPECT_TRUE(before.Same(f.doc));
        EXPECT_FALSE(f.undo.CanUndo());
        EXPECT_FALSE(f.doc.IsEdit());
        EXPECT_EQ(points.size(), c.listAfter);
    }
}

// A folder or text layer takes no pixels and no record, but the document is
// marked edited.
TEST_F(FillShapeTest, FolderAndTextLayersAreOnlyMarkedEdited) {
    // Both layer kinds go through a rectangle and a polygon fill on one document.
    for (bool folder : {true, false}) {
        SCOPED_TRACE(folder ? "folder" : "text");
        CommandDoc f;
        int index = 0;
        CMangaLayer* layer = folder ? f.doc.AddLayerFolder(&index, false) : f.doc.AddLayerText(&index, false);
        ASSERT_NE(layer, nullptr);
        f.Activate(f.doc.layers.Current());
        Settle(f);
        const DocSnapshot before(f.doc);
        // Clears the edited mark so the IsEdit check below shows the fills set it even though no
        // pixels or history changed.
        f.doc.Save();
        EventFillRect(f.event.get(), 10, 20, 30, 40, 30, 40, kRed, 255);
        std::vector<CVector2<double>> pts{{20, 20}, {120, 30}, {60, 110}};
        EventFillPolygon(f.event.get(), pts, kRed, 255);
        Settle(f);
        EXPECT_TRUE(before.Same(f.doc));
        EXPECT_FALSE(f.undo.CanUndo());
        EXPECT_TRUE(f.doc.IsEdit());
    }
}

// Each fill that changes pixels leaves one entry under its label; undo gives
// back the layer's pixels exactly, redo the state after, at every depth, on a
// moved layer and through a selection.
TEST_F(FillShapeTest, UndoAndRedoReverseEachFillExactly) {
    using P = CVector2<double>;
    struct Case {
        const char* name;
        int layer;
        std::function<void(CommandDoc&)> setup;
        std::function<void(CommandDoc&)> fill;
        const char* label;
    };
    // Fractional origin and opacity 180, so the undone area includes partly covered pixels.
    const auto rect = [](CommandDoc& f) { EventFillRect(f.event.get(), 30.2, 40.6, 150, 90, 150, 90, kRed, 180); };
    const auto ellipse = [](CommandDoc& f) { EventFillEllipse(f.event.get(), 30, 40, 200, 150, 200, 150, kRed, 255); };
    const auto frameRect = [](CommandDoc& f) {
        EventFillFrameRect(f.event.get(), 20, 30, 160, 120, 160, 120, kRed, 255);
    };
    const auto polygon = [](CommandDoc& f) {
        std::vector<P> p{{10, 10}, {250, 40}, {130, 240}};
        EventFillPolygon(f.event.get(), p, kRed, 255);
    };
    const auto line = [](CommandDoc& f) {
        std::vector<P> p{{10, 10}, {250, 40}, {130, 240}};
        // Colour 0 erases, so this case undoes an erase of the stripes rather than new paint.
        EventFillLine(f.event.get(), p, TBpp32(0u), 255);
    };
    const auto frame = [](CommandDoc& f) {
        std::vector<P> p{{10, 10}, {250, 40}, {130, 240}};
        EventFillFrame(f.event.get(), p, kRed, 255);
    };
    // Smoothing on, so undo must restore partial coverage exactly as well.
    const auto aa = [](CommandDoc& f) { f.control.fillAA = true; };
    const std::vector<Case> cases{
        {"rectangle, 64 bits", CommandDoc::k64, nullptr, rect, "Fill (Rect)"},
        {"rectangle, 32 bits", CommandDoc::k32, nullptr, rect, "Fill (Rect)"},
        {"rectangle, 8 bits", CommandDoc::k8, nullptr, rect, "Fill (Rect)"},
        {"rectangle, 1 bit", CommandDoc::k1, nullptr, rect, "Fill (Rect)"},
        {"rectangle, moved layer", CommandDoc::kMoved, nullptr, rect, "Fill (Rect)"},
        {"ellipse, 32 bits through a soft selection", CommandDoc::k32,
         [](CommandDoc& f) {
             f.control.fillAA = true;
             f.SoftSelection();
         },
         ellipse, "Fill (Ellipse)"},
        {"ellipse, 64 bits", CommandDoc::k64, aa, ellipse, "Fill (Ellipse)"},
        {"frame rectangle, 8 bits", CommandDoc::k8, aa, frameRect, "Fill (RectFrame)"},
        {"polygon, 1 bit", CommandDoc::k1, nullptr, polygon, "Fill (Polygon)"},
        {"line erasing, 32 bits", CommandDoc::k32, aa, line, "Fill (Line)"},
        {"frame, 64 bits", CommandDoc::k64, aa, frame, "Fill (Frame)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandDoc f;
        // Something under every fill: stripes across each store.
        for (int i = 0; i < 4; ++i) {
            CMangaLayer* l = f.Layer(i);
            // Every third row across the full width; each write only lands in the store matching
            // the layer's depth.
            for (int y = 0; y < CommandDoc::kHeight; y += 3)
                for (int x = 0; x < CommandDoc::kWidth; ++x) {
                    if (l->Is64Bpp()) PointSet(&l->image64, x, y, Bpp64(TBpp32(0xFF3070B0u)));
                    if (l->Is32Bpp()) PointSet(&l->image32, x, y, TBpp32(0x803070B0u));
                    if (l->Is8Bpp()) PointSet(&l->image8, x, y, TBpp8(90));
                    if (l->Is1Bpp()) PointSet(&l->image1, x, y, TBpp1(1));
                }
            // Notifies the layer that its pixels changed after the direct writes.
            l->OnUpdate();
        }
        f.Activate(c.layer);
        f.doc.UpdateCopy();
        if (c.setup) c.setup(f);
        // History is cleared after setup, so the count of one below measures the fill alone.
        f.undo.Clear();
        Settle(f);
        const DocSnapshot s0(f.doc);
        c.fill(f);
        ASSERT_EQ(f.undo.count, 1);
        ASSERT_NE(f.undo.NextUndo(), nullptr);
        EXPECT_EQ(f.undo.NextUndo()->label, c.label);
        Settle(f);
        const DocSnapshot s1(f.doc);
        // Without a change, the undo comparison below would pass without undoing anything.
        ASSERT_FALSE(s0.Same(f.doc)) << "the fill changed nothing";
        int kind = 0;
        // First argument 0 undoes the top entry, 1 then redoes it; kind receives what the step
        // applied.
        UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, &kind);
        Settle(f);
        EXPECT_TRUE(s0.Same(f.doc)) << "undo";
        UndoRedoAct(1, 0, &f.doc, f.view.get(), &f.undo, &kind);
        Settle(f);
        EXPECT_TRUE(s1.Same(f.doc)) << "redo";
    }
}

// An object added on a vector layer leaves one add record naming the layer
// and the object's place, under the command's label.
TEST_F(FillShapeTest, AnAddedObjectLeavesOneAddRecord) {
    using P = CVector2<double>;
    struct Case {
        const char* name;
        std::function<void(CommandDoc&)> fill;
        const char* label;
    };
    const std::vector<Case> cases{
        {"rectangle", [](CommandDoc& f) { EventFillRect(f.event.get(), 5, 6, 70, 80, 70, 80, kRed, 255); },
         "Add (Rect)"},
        {"ellipse", [](CommandDoc& f) { EventFillEllipse(f.event.get(), 5, 6, 70, 80, 70, 80, kRed, 255); },
         "Add (Ellipse)"},
        {"frame rectangle", [](CommandDoc& f) { EventFillFrameRect(f.event.get(), 5, 6, 70, 80, 70, 80, kRed, 255); },
         "Add (RectFrame)"},
        {"polygon",
         [](CommandDoc& f) {
             std::vector<P> p{{10, 10}, {250, 40}, {130, 240}};
             EventFillPolygon(f.event.get(), p, kRed, 255);
         },
         "Add (Polygon)"},
        {"line",
         [](CommandDoc& f) {
             std::vector<P> p{{10, 10}, {250, 40}};
             EventFillLine(f.event.get(), p, kRed, 255);
         },
         "Add (Line)"},
        {"frame",
         [](CommandDoc& f) {
             std::vector<P> p{{10, 10}, {250, 40}, {130, 240}};
             EventFillFrame(f.event.get(), p, kRed, 255);
         },
         "Add (Frame)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandDoc f;
        int index = 0;
        CMangaLayer* layer = f.doc.AddLayerVector(&index, false);
        ASSERT_NE(layer, nullptr);
        f.Activate(f.doc.layers.Current());
        // Cleared so the count of three below is exactly the three fills.
        f.undo.Clear();
        // Two objects already there, the first current: the new one goes after it.
        c.fill(f);
        // After two fills the layer's counter stands at 2, so the third object is named "3 ...".
        c.fill(f);
        // Makes the first object current; the next object is inserted just after it, at place 1.
        layer->objects.entries.SetCurrent(0);
        c.fill(f);
        ASSERT_EQ(layer->objects.Count(), 3);
        ASSERT_EQ(f.undo.count, 3);
        const TUndoData* rec = f.undo.NextUndo();
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(rec->kind, UndoVectorAdd);
        EXPECT_EQ(rec->label, c.label);
        // a is the layer's index in the document, b the object's place within the layer.
        EXPECT_EQ(rec->a, f.doc.layers.Current());
        EXPECT_EQ(rec->b, 1);
        // Only the counter prefix is checked, since the kind's word differs per case.
        EXPECT_EQ(layer->objects.Item(1)->prop.name.substr(0, 2), L"3 ");
    }
}

// The polygon input's end reaches the commands through the hook rows; the
// rows work on a copy of the dispatcher's list.
TEST_F(FillShapeTest, APolygonInputEndFillsThroughTheHookRows) {
    struct Case {
        const char* name;
        void (*tool)();
        const char* label;
    };
    // Each row selects a fill tool globally; TearDown puts the brush pen back.
    for (const Case& c : {Case{"polygon", [] { MangaTool()->SetFillPolygon(); }, "Fill (Polygon)"},
                          Case{"line", [] { MangaTool()->SetFillLine(); }, "Fill (Line)"},
                          Case{"frame", [] { MangaTool()->SetFillFrame(); }, "Fill (Frame)"}}) {
        SCOPED_TRACE(c.name);
        CommandDoc f;
        c.tool();
        f.control.SetColor(kRed);
        // The polygon in progress is set directly on the event handler, then ending it must
        // dispatch to the selected fill.
        f.event->polygon = {{20, 20}, {160, 40}, {90, 150}};
        f.event->FinishPolygon(0);
        // The handler's list is empty once the polygon input ends.
        EXPECT_TRUE(f.event->polygon.empty());
        ASSERT_NE(f.undo.NextUndo(), nullptr);
        EXPECT_EQ(f.undo.NextUndo()->label, c.label);
        // (20, 20) is a vertex and (90, 40) lies inside the triangle, so each tool paints at least
        // one of the two.
        EXPECT_GT(Alpha(f, 20, 20) + Alpha(f, 90, 40), 0);
    }
    // The box and brush fills must be registered in the hook rows too, not only the point-list
    // fills.
    const CCommandHooks& h = CommandHooks();
    EXPECT_NE(h.EventFillRect, nullptr);
    EXPECT_NE(h.EventFillEllipse, nullptr);
    EXPECT_NE(h.EventFillFrameRect, nullptr);
    EXPECT_NE(h.EventFillBrush, nullptr);
    EXPECT_TRUE(FillAvailable(nullptr));
}

}  // namespace
