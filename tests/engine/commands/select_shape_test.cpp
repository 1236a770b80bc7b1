// The shape selections and the magic wand on a document with its dispatcher:
// masks, types, outlines, the rectangle each entry saves, one entry undone
// and redone exactly, and the clicks that deselect or change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/base/bezier.h"
#include "engine/base/shape.h"
#include "engine/base/tool_state.h"
#include "engine/commands/select_commands.h"
#include "engine/image/blt.h"
#include "engine/image/bucket_fill.h"
#include "engine/image/fill_aa.h"
#include "engine/image/mask_morphology.h"
#include "engine/image/point_access.h"
#include "engine/image/polygon.h"
#include "engine/input/event.h"
#include "engine/view/view_info.h"
#include "tests/support/command_fixture.h"
#include "tests/support/report_clock.h"
#include "tests/support/undo_round_trip.h"

namespace {

using namespace neet;
using kvtest::CommandDoc;
using kvtest::OneEntryRoundTrip;

// The canvas size every mask helper here assumes; the expectations below put the bottom edge at
// 260, since a rectangle from y 250 keeps 10 rows and one from y 100 keeps 160.
constexpr int W = CommandDoc::kWidth;
constexpr int H = CommandDoc::kHeight;
// Passed with every expected label to OneEntryRoundTrip as the kind each select entry should
// carry.
constexpr int kSelectKind = 13;

// Snapshots a mask row by row into a flat vector indexed y * W + x, so a test can keep the mask
// from before a command and compare whole masks with ==.
std::vector<uint8_t> MaskValues(const Tile8& m) {
    std::vector<uint8_t> v(static_cast<size_t>(W) * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) v[static_cast<size_t>(y) * W + x] = m.PixelGet(x, y).value;
    return v;
}

// Reads a snapshot with 0 for anything off the canvas, so expectation lambdas can be called with
// any coordinates.
uint8_t At(const std::vector<uint8_t>& v, int x, int y) {
    if (x < 0 || y < 0 || x >= W || y >= H) return 0;
    return v[static_cast<size_t>(y) * W + x];
}

::testing::AssertionResult MaskIs(const Tile8& m, const std::function<uint8_t(int, int)>& expect) {
    // Walks the canvas top row first and stops at the first differing pixel, naming its
    // coordinates with the value found and the value wanted, so a failure costs one message rather
    // than thousands.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int got = m.PixelGet(x, y).value, want = expect(x, y);
            if (got != want)
                return ::testing::AssertionFailure() << "(" << x << ", " << y << "): " << got << ", not " << want;
        }
    return ::testing::AssertionSuccess();
}

// Reduces an outline to sorted, de-duplicated (x, y, vertical) triples, so two outlines match
// whatever order or repetition their edges come in.
std::vector<std::tuple<int, int, int>> EdgeSet(const std::vector<TAntsData>& edges) {
    std::vector<std::tuple<int, int, int>> s;
    for (const TAntsData& e : edges) s.emplace_back(e.x, e.y, e.vertical);
    std::sort(s.begin(), s.end());
    s.erase(std::unique(s.begin(), s.end()), s.end());
    return s;
}

::testing::AssertionResult OutlineFollowsMask(const CommandDoc& f) {
    // Rebuilds an outline from the mask as it stands now and compares it with the stored one; a
    // command that changed the mask but left stale ants fails here.
    CAnts scan;
    scan.GetRegion(&f.Select()->mask);
    if (EdgeSet(scan.Edges()) != EdgeSet(f.Select()->ants.Edges()))
        return ::testing::AssertionFailure() << "the outline is not the mask's";
    return ::testing::AssertionSuccess();
}

// The rectangle the top entry saves.
NRECT SavedRect(CommandDoc& f) { return f.undo.NextUndo() != nullptr ? f.undo.NextUndo()->rect : NRECT(); }

// Half-open box: x0 <= x < x0 + w. With w or h at 0 nothing is inside, which PaintBlock relies on
// to paint a whole layer in the outside colour.
bool InRect(int x, int y, int x0, int y0, int w, int h) { return x >= x0 && y >= y0 && x < x0 + w && y < y0 + h; }

// --- rectangles ------------------------------------------------------------------------

TEST(SelectShape, RectanglesReplaceAddAndSubtract) {
    // One row per case: the drag passed to EventSelectRect, the entry label and selection type
    // expected, and the mask expected as a function of the mask before the command.
    struct Row {
        const char* name;
        bool soft;  // start from the soft disc
        double x, y, w, h;
        int32_t op;
        const char* label;
        TSelectType type;
        std::function<uint8_t(const std::vector<uint8_t>&, int, int)> expect;
        NRECT saved;  // null: the whole canvas
    };
    // Expectation for a plain replacement: 255 inside the box, 0 elsewhere, ignoring the old mask.
    const auto rect = [](int x0, int y0, int w, int h) {
        return
            [=](const std::vector<uint8_t>&, int x, int y) -> uint8_t { return InRect(x, y, x0, y0, w, h) ? 255 : 0; };
    };
    // Worked cases: dragging from (70, 70) by (-50, -40) lands on (20, 30, 50, 40); 20.7, 30.2,
    // 50.9, 40.5 truncate to the same box; a 40 × 40 box at (-10, 250) keeps x 0 to 29 and rows
    // 250 to 259, 30 × 10. New selections stay rectangles and save the whole canvas; added and
    // subtracted ones become shapes and save only the clipped box.
    const std::vector<Row> rows = {
        {"plain new", true, 20, 30, 50, 40, kSelectNew, "Select (Rect)", SelectTypeRect, rect(20, 30, 50, 40), {}},
        {"dragged from bottom right",
         true,
         70,
         70,
         -50,
         -40,
         kSelectNew,
         "Select (Rect)",
         SelectTypeRect,
         rect(20, 30, 50, 40),
         {}},
        {"fractions truncated",
         false,
         20.7,
         30.2,
         50.9,
         40.5,
         kSelectNew,
         "Select (Rect)",
         SelectTypeRect,
         rect(20, 30, 50, 40),
         {}},
        {"partly outside is clipped",
         false,
         -10,
         250,
         40,
         40,
         kSelectNew,
         "Select (Rect)",
         SelectTypeRect,
         rect(0, 250, 30, 10),
         {}},
        {"added", true, 20, 30, 50, 40, kSelectAdd, "Select (+Rect)", SelectTypeShape,
         [](const std::vector<uint8_t>& old, int x, int y) -> uint8_t {
             return InRect(x, y, 20, 30, 50, 40) ? 255 : At(old, x, y);
         },
         NRECT(20, 30, 50, 40)},
        {"subtracted", true, 140, 100, 30, 200, kSelectSub, "Select (-Rect)", SelectTypeShape,
         [](const std::vector<uint8_t>& old, int x, int y) -> uint8_t {
             // The 200-row drag from y 100 is clipped at the bottom edge to 160 rows, and the
             // saved rectangle below is clipped the same way.
             return InRect(x, y, 140, 100, 30, 160) ? 0 : At(old, x, y);
         },
         NRECT(140, 100, 30, 160)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CommandDoc f;
        if (row.soft) f.SoftSelection();
        // Taken before the command so the add and subtract expectations can combine the new box
        // with what was selected.
        const std::vector<uint8_t> old = MaskValues(f.Select()->mask);
        ASSERT_TRUE(OneEntryRoundTrip(
            f, [&] { EventSelectRect(f.event.get(), row.x, row.y, row.w, row.h, row.w, row.h, row.op); }, row.label,
            kSelectKind));
        EXPECT_EQ(f.Select()->type, row.type);
        EXPECT_TRUE(MaskIs(f.Select()->mask, [&](int x, int y) { return row.expect(old, x, y); }));
        EXPECT_TRUE(OutlineFollowsMask(f));
        // An empty NRECT in the row stands for the whole canvas.
        EXPECT_EQ(SavedRect(f), row.saved.IsNull() ? NRECT(0, 0, W, H) : row.saved);
    }
}

TEST(SelectShape, AClickOrARectangleOffTheCanvasDeselects) {
    struct Row {
        const char* name;
        double x, y, w, h, rw, rh;
        int32_t op;
    };
    // A zero-sized click, a zero-height line and boxes wholly outside the canvas all clear the
    // soft selection with one entry, whichever operation is held.
    for (const Row& row : std::vector<Row>{{"click", 40, 40, 0, 0, 0, 0, kSelectNew},
                                           {"click while adding", 40, 40, 0, 0, 0, 0, kSelectAdd},
                                           {"a line", 40, 40, 30, 0, 30, 0, kSelectSub},
                                           {"wholly right of the canvas", 400, 10, 20, 20, 20, 20, kSelectNew},
                                           {"wholly above the canvas", 10, -50, 20, 20, 20, 20, kSelectAdd}}) {
        SCOPED_TRACE(row.name);
        CommandDoc f;
        f.SoftSelection();
        ASSERT_TRUE(OneEntryRoundTrip(
            f, [&] { EventSelectRect(f.event.get(), row.x, row.y, row.w, row.h, row.rw, row.rh, row.op); },
            "Select (Clear)", kSelectKind));
        EXPECT_EQ(f.Select()->type, SelectTypeNone);
        EXPECT_FALSE(f.Select()->HasPixels());
        // With nothing selected the click leaves no entry at all.
        f.undo.Clear();
        EventSelectRect(f.event.get(), row.x, row.y, row.w, row.h, row.rw, row.rh, row.op);
        EventSelectEllipse(f.event.get(), 40, 40, 0, 0, 0, 0, row.op);
        EXPECT_EQ(f.undo.count, 0);
    }
}

TEST(SelectShape, ATurnedViewDrawsTheTurnedRectangleAndSavesItsSquare) {
    CommandDoc f;
    // π/4, a 45° turn of the view.
    const double angle = std::atan(1.0);  // 45°
    f.view->info->SetRot(angle);
    // 80 × 20 in the view's axes about (150, 130).
    const double cx = 150, cy = 130, rw = 80, rh = 20;
    // The first four arguments bound the drag (centre 150, 130); rw and rh give the rectangle's 80
    // × 20 size in the turned view's own axes.
    ASSERT_TRUE(OneEntryRoundTrip(
        f, [&] { EventSelectRect(f.event.get(), 100, 80, 100, 100, rw, rh, kSelectAdd); }, "Select (+Rect)",
        kSelectKind));
    // 2.8284… times the half-diagonal √(40² + 10²) ≈ 41.23 is 116.6; plus 10 gives 126.6,
    // truncated to 126, so the expected square is (150 − 63, 130 − 63, 126, 126) = (87, 67, 126,
    // 126).
    const int d = static_cast<int>(2.8284271247461903 * std::sqrt(40.0 * 40.0 + 10.0 * 10.0) + 10);
    EXPECT_EQ(SavedRect(f), NRECT(static_cast<int>(cx - d / 2.0), static_cast<int>(cy - d / 2.0), d, d));
    EXPECT_EQ(f.Select()->type, SelectTypeShape);
    const Tile8& m = f.Select()->mask;
    EXPECT_EQ(m.PixelGet(150, 130).value, 255);
    // (175, 155) lies 35.4 along the 45° axis, inside the half-length of 40.
    EXPECT_EQ(m.PixelGet(175, 155).value, 255);  // along the turned long axis
    // (185, 130) is 24.7 off the turned long axis, past the half-height of 10, so the unturned
    // reading would be wrong.
    EXPECT_EQ(m.PixelGet(185, 130).value, 0);    // on the unturned long axis
    // A new turned rectangle is a shape too, and a new ellipse always one.
    EventSelectRect(f.event.get(), 100, 80, 100, 100, rw, rh, kSelectNew);
    EXPECT_EQ(f.Select()->type, SelectTypeShape);
    EXPECT_TRUE(OutlineFollowsMask(f));
}

TEST(SelectShape, RoundedRectanglesAreShapesDrawnFromTheRoundedOutline) {
    CommandDoc f;
    // Anti-aliasing is off so the hand-drawn reference, filled hard, can match pixel for pixel.
    f.control.selectRound = true;
    f.control.selectRoundRatio = 0.5;
    f.control.selectAA = false;
    EventSelectRect(f.event.get(), 20, 30, 100, 60, 100, 60, kSelectNew);
    EXPECT_EQ(f.Select()->type, SelectTypeShape);
    Tile8 want;
    want.Resize(W, H);
    CShape s;
    // The same rounded box given by its centre, (20 + 50, 30 + 30), with size 100 × 60 and ratio
    // 0.5.
    s.RoundRect(70, 60, 100, 60, 0.0, 0.5);
    CPolygonInfo info;
    FillPolygon(&info, &want, s.vertex, TBpp8(255), 255);
    EXPECT_EQ(MaskValues(f.Select()->mask), MaskValues(want));
    EXPECT_EQ(f.Select()->mask.PixelGet(20, 30).value, 0);  // the corner is cut
}

// --- ellipses --------------------------------------------------------------------------

TEST(SelectShape, EllipsesSaveTheirRectangleWithATwoPixelMargin) {
    struct Row {
        const char* name;
        bool soft;
        int32_t op;
        const char* label;
    };
    for (const Row& row : std::vector<Row>{{"new", true, kSelectNew, "Select (Ellipse)"},
                                           {"added", true, kSelectAdd, "Select (+Ellipse)"},
                                           {"subtracted", true, kSelectSub, "Select (-Ellipse)"},
                                           {"subtracted from nothing", false, kSelectSub, "Select (-Ellipse)"}}) {
        SCOPED_TRACE(row.name);
        for (bool aa : {false, true}) {
            SCOPED_TRACE(aa ? "smooth" : "hard");
            CommandDoc f;
            f.control.selectAA = aa;
            if (row.soft) f.SoftSelection();
            // The reference: the ellipse drawn by hand over the mask as it was
            // (emptied for a new selection), 0 for a subtraction.
            Tile8 want;
            want.Copy(f.Select()->mask);
            if (row.op == kSelectNew) want.Clear();
            CShape s;
            // The event's 60 × 40 box at (120, 110) has its centre at (150, 130), which is where
            // the reference shape is placed.
            s.Ellipse(150, 130, 60, 40, 0.0);
            CPolygonInfo info;
            // Both smoothing switches follow the row, so the reference is drawn the way the
            // command's setting asks.
            info.antiAlias = info.osaa = aa;
            FillPolygon(&info, &want, s.vertex, TBpp8(row.op == kSelectSub ? 0 : 255), 255);
            ASSERT_TRUE(OneEntryRoundTrip(
                f, [&] { EventSelectEllipse(f.event.get(), 120, 110, 60, 40, 60, 40, row.op); }, row.label,
                kSelectKind));
            EXPECT_EQ(f.Select()->type, SelectTypeShape);
            // New ellipses save the whole canvas; others save their box grown by 2 on every side:
            // (120 − 2, 110 − 2, 60 + 4, 40 + 4).
            EXPECT_EQ(SavedRect(f), row.op == kSelectNew ? NRECT(0, 0, W, H) : NRECT(118, 108, 64, 44));
            EXPECT_EQ(MaskValues(f.Select()->mask), MaskValues(want));
            EXPECT_EQ(f.Select()->mask.PixelGet(150, 130).value, row.op == kSelectSub ? 0 : 255);
            EXPECT_TRUE(OutlineFollowsMask(f));
        }
    }
    // The small ellipse's saved rectangle: 10 × 6 at (20, 30).
    CommandDoc f;
    EventSelectEllipse(f.event.get(), 20, 30, 10, 6, 10, 6, kSelectAdd);
    // The same margin on a small box: (20 − 2, 30 − 2, 10 + 4, 6 + 4).
    EXPECT_EQ(SavedRect(f), NRECT(18, 28, 14, 10));
}

// --- polygons --------------------------------------------------------------------------

// A five-pointed star drawn in one stroke, its points crossing.
TPointList Star(double cx, double cy, double r) {
    TPointList p;
    for (int i = 0; i < 5; ++i) {
        // Starting straight up at −90° and stepping 144° visits every second point of a pentagon,
        // so the edges cross and the inner pentagon is wound twice.
        const double a = -1.5707963267948966 + i * 2.5132741228718345;  // 144° a step
        p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return p;
}

TEST(SelectShape, AStarFillsWholeByNonZeroAndLeavesItsCentreByEvenOdd) {
    for (bool oddEven : {false, true}) {
        SCOPED_TRACE(oddEven ? "even-odd" : "non-zero");
        CommandDoc f;
        f.control.selectOddEven = oddEven;
        f.control.selectAA = false;
        ASSERT_TRUE(OneEntryRoundTrip(
            f, [&] { EventSelectPolygon(f.event.get(), Star(150, 130, 100), kSelectNew); }, "Select (Polygon)",
            kSelectKind));
        // The twice-wound centre counts as inside by non-zero and as outside by even-odd.
        EXPECT_EQ(f.Select()->mask.PixelGet(150, 130).value, oddEven ? 0 : 255);
        // Ten pixels below the top point at (150, 30), inside one arm under either rule.
        EXPECT_EQ(f.Select()->mask.PixelGet(150, 40).value, 255);  // a point of the star
        EXPECT_EQ(f.Select()->type, SelectTypeShape);
        EXPECT_TRUE(OutlineFollowsMask(f));
    }
}

TEST(SelectShape, PolygonsSaveTheirBoxOneWiderAndSubtract) {
    CommandDoc f;
    f.SoftSelection();
    f.control.selectAA = false;
    // Fractional corners, to show how the saved box is rounded outward.
    const TPointList tri = {{100.5, 100.2}, {200.9, 100.2}, {150.0, 180.7}};
    ASSERT_TRUE(OneEntryRoundTrip(
        f, [&] { EventSelectPolygon(f.event.get(), tri, kSelectSub); }, "Select (-Polygon)", kSelectKind));
    // One pixel beyond the whole parts of the corners: 100.5 and 100.2 give 99, 200.9 gives 201
    // and 180.7 gives 181, so the box is 102 × 82.
    EXPECT_EQ(SavedRect(f), NRECT(99, 99, 102, 82));
    EXPECT_EQ(f.Select()->mask.PixelGet(150, 120).value, 0);
    // Above the triangle the soft selection is left untouched.
    EXPECT_GT(f.Select()->mask.PixelGet(150, 90).value, 0);
    // Nothing to draw: no entry.
    f.undo.Clear();
    // An empty point list draws nothing and leaves no entry.
    EventSelectPolygon(f.event.get(), {}, kSelectNew);
    EXPECT_EQ(f.undo.count, 0);
}

TEST(SelectShape, ALassoFinishedOnTheDispatcherSelectsByTheKeysHeld) {
    // The lasso here is finished through the dispatcher, which needs the command hooks in place.
    RegisterCommandHooks();
    struct Row {
        const char* name;
        uint16_t key;  // 0: none
        const char* label;
    };
    for (const Row& row : std::vector<Row>{{"no key", 0, "Select (Polygon)"},
                                           {"shift adds", kKeyShift, "Select (+Polygon)"},
                                           {"ctrl subtracts", kKeyCtrl, "Select (-Polygon)"}}) {
        SCOPED_TRACE(row.name);
        CommandDoc f;
        MangaTool()->SetSelectLasso();
        f.TileSelection();
        // The held key alone picks the operation: none replaces, shift adds, ctrl subtracts.
        if (row.key != 0) f.event->OnKeyDown(0, row.key);
        f.event->polygon = {{10, 10}, {60, 10}, {60, 60}, {10, 60}};
        f.event->FinishPolygon(0);
        ASSERT_EQ(f.undo.count, 1);
        EXPECT_EQ(f.undo.NextUndo()->label, row.label);
        // Finishing consumes the collected points.
        EXPECT_TRUE(f.event->polygon.empty());
        const int inside = f.Select()->mask.PixelGet(30, 30).value;
        // The tile selection outside the lasso survives adding and subtracting but is dropped by a
        // plain replace.
        const int tile = f.Select()->mask.PixelGet(200, 30).value;
        EXPECT_EQ(inside, row.key == kKeyCtrl ? 0 : 255);
        EXPECT_EQ(tile, row.key == 0 ? 0 : 255);
        if (row.key != 0) f.event->OnKeyUp(0, row.key);
    }
    // MangaTool() is not part of f, so the tool is set back to the pen for the tests after this
    // one.
    MangaTool()->SetBrushPen();
}

// --- the magic wand ----------------------------------------------------------------------

// A 32-bit layer of one colour with a rectangle of another.
void PaintBlock(CMangaLayer* l, int x0, int y0, int w, int h) {
    // Paints every depth the layer holds, so one helper serves 64-, 32-, 8- and 1-bit layers
    // alike.
    for (int y = 0; y < l->Height(); ++y)
        for (int x = 0; x < l->Width(); ++x) {
            const bool in = InRect(x, y, x0, y0, w, h);
            if (l->Is32Bpp()) PointSet(&l->image32, x, y, TBpp32(in ? 0xFFCC2211u : 0xFFFFFFFFu));
            if (l->Is64Bpp()) PointSet(&l->image64, x, y, Bpp64(in ? 0xFFFFCCCC22221111ull : 0xFFFFFFFFFFFFFFFFull));
            if (l->Is8Bpp()) PointSet(&l->image8, x, y, TBpp8(in ? 200 : 0));
            if (l->Is1Bpp()) PointSet(&l->image1, x, y, TBpp1(in ? 1 : 0));
        }
}

TEST(SelectShape, TheWandOnTheMergedImageSelectsTheClickedRegionAndFreesTheCache) {
    CommandDoc f;
    PaintBlock(f.Layer(CommandDoc::k32), 40, 50, 100, 70);
    // Source 0 with no reference to the selection: the wand reads the merged image, with the block
    // as its only edge.
    f.control.wandType = 0;
    f.control.wandRef = false;
    ASSERT_TRUE(OneEntryRoundTrip(
        f, [&] { EventSelectWand(f.event.get(), 60, 60, kSelectNew, 0, nullptr); }, "Select (Auto)", kSelectKind));
    EXPECT_TRUE(
        MaskIs(f.Select()->mask, [](int x, int y) -> uint8_t { return InRect(x, y, 40, 50, 100, 70) ? 255 : 0; }));
    EXPECT_EQ(f.Select()->type, SelectTypeShape);
    EXPECT_TRUE(OutlineFollowsMask(f));
    // After the command, no tiles may remain in the pixel cache and every line-cache row must be
    // null.
    EXPECT_EQ(f.doc.pixelCache.AllocatedTileCount(), 0);
    for (const auto& row : f.doc.lineCache) EXPECT_EQ(row, nullptr);
    EXPECT_FALSE(EventLocked());
}

TEST(SelectShape, TheWandReferringToTheSelectionStaysOnTheClickedSide) {
    for (bool inside : {true, false}) {
        SCOPED_TRACE(inside ? "click inside" : "click outside");
        CommandDoc f;
        PaintBlock(f.Layer(CommandDoc::k32), 0, 0, 0, 0);  // all white
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < 100; ++x) PointSet(&f.Select()->mask, x, y, TBpp8(255));
        f.control.wandType = 0;
        f.control.wandRef = true;
        EventSelectWand(f.event.get(), inside ? 50 : 200, 100, kSelectNew, 0, nullptr);
        // Clicking at x 50 yields exactly the left part, clicking at 200 exactly the rest: the
        // selection's edge acts as a wall.
        EXPECT_TRUE(MaskIs(f.Select()->mask, [&](int x, int) -> uint8_t { return (x < 100) == inside ? 255 : 0; }));
    }
}

TEST(SelectShape, TheWandOnTheActiveLayerOfEachDepthSelectsWhereTheLayerLies) {
    struct Row {
        const char* name;
        int layer;
        int ofsX, ofsY;
    };
    for (const Row& row : std::vector<Row>{{"64-bit", CommandDoc::k64, 0, 0},
                                           {"32-bit", CommandDoc::k32, 0, 0},
                                           {"8-bit", CommandDoc::k8, 0, 0},
                                           {"1-bit", CommandDoc::k1, 0, 0},
                                           {"32-bit at (-128, 0)", CommandDoc::kMoved, -128, 0},
                                           {"8-bit at (-50, 30)", CommandDoc::k8, -50, 30}}) {
        SCOPED_TRACE(row.name);
        for (int gap : {0, 2}) {
            SCOPED_TRACE(gap);
            CommandDoc f;
            CMangaLayer* l = f.Layer(row.layer);
            // The offsets move the layer on the canvas, so the block painted at (160, 40) in layer
            // pixels lies at (160 + ofsX, 40 + ofsY) on the canvas, and the click follows it.
            l->prop.ofsX = row.ofsX;
            l->prop.ofsY = row.ofsY;
            PaintBlock(l, 160, 40, 90, 60);  // layer pixels
            f.Activate(row.layer);
            f.control.wandType = 1;
            // The block has no openings, so closing gaps of 2 must give the same exact box.
            f.control.wandGap = gap;
            const int cx = 170 + row.ofsX, cy = 50 + row.ofsY;
            ASSERT_TRUE(OneEntryRoundTrip(
                f, [&] { EventSelectWand(f.event.get(), cx, cy, kSelectNew, 0, nullptr); }, "Select (Auto)",
                kSelectKind));
            EXPECT_TRUE(MaskIs(f.Select()->mask, [&](int x, int y) -> uint8_t {
                // Mapped back to layer coordinates before testing the box.
                return InRect(x - row.ofsX, y - row.ofsY, 160, 40, 90, 60) ? 255 : 0;
            }));
        }
    }
}

TEST(SelectShape, TheWandOnAnEmptyVectorLayerSelectsTheWholeCanvas) {
    CommandDoc f;
    int index = -1;
    ASSERT_NE(f.doc.AddLayerVector(&index, false), nullptr);
    f.Activate(index);
    f.control.wandType = 1;
    // An empty vector layer gives no edge for the fill to stop at, so the whole canvas is
    // selected.
    EventSelectWand(f.event.get(), 10, 10, kSelectNew, 0, nullptr);
    EXPECT_TRUE(MaskIs(f.Select()->mask, [](int, int) -> uint8_t { return 255; }));
}

TEST(SelectShape, AFailedWandFillChangesNothingWhateverTheAmount) {
    struct Row {
        const char* name;
        int source;
        int gap;
        bool text;  // the text layer active, else a click outside the canvas
    };
    // Each case must fail to fill: the text layer active, or a click at x = −5 off the canvas;
    // each is tried with no grow, grow and shrink.
    for (const Row& row : std::vector<Row>{{"text layer", 1, 0, true},
                                           {"text layer, gap closing", 1, 4, true},
                                           {"outside the canvas", 0, 0, false},
                                           {"outside the canvas, gap closing", 0, 4, false}}) {
        for (int amount : {0, 3, -3}) {
            SCOPED_TRACE(std::string(row.name) + ", amount " + std::to_string(amount));
            CommandDoc f;
            f.SoftSelection();
            if (row.text) {
                int index = -1;
                ASSERT_NE(f.doc.AddLayerText(&index, false), nullptr);
                f.Activate(index);
            }
            f.control.wandType = row.source;
            f.control.wandGap = row.gap;
            // Cleared before the snapshot so the comparison and the zero count only see this call.
            f.undo.Clear();
            const kvtest::DocSnapshot before(f.doc);
            EventSelectWand(f.event.get(), row.text ? 50 : -5, 50, kSelectNew, amount, nullptr);
            EXPECT_EQ(f.undo.count, 0);
            EXPECT_TRUE(before.Same(f.doc));
            EXPECT_FALSE(EventLocked());
        }
    }
}

TEST(SelectShape, TheWandGrowsShrinksSmoothsAndCombinesItsRegion) {
    for (int32_t op : {kSelectNew, kSelectAdd, kSelectSub})
        for (int amount : {-3, 0, 3})
            for (bool aa : {false, true}) {
                SCOPED_TRACE("op " + std::to_string(op) + ", amount " + std::to_string(amount) + (aa ? ", AA" : ""));
                CommandDoc f;
                CMangaLayer* l = f.Layer(CommandDoc::k8);
                PaintBlock(l, 60, 40, 120, 90);
                // A one-pixel hole inside the block, left out of the bucket fill, so growing and
                // shrinking have an inner edge to act on.
                PointSet(&l->image8, 100, 70, TBpp8(0));  // a hole
                f.Activate(CommandDoc::k8);
                f.SoftSelection();
                f.control.wandType = 1;
                f.control.wandAA = aa;
                // The region built by hand from the same pieces.
                Tile8 region;
                region.Resize(W, H);
                // The reference region: the fill from the same click with the same tolerance.
                ASSERT_TRUE(FillBucket(&l->image8, &region, 70, 50, TBpp8(255), f.control.wandTolerance, nullptr));
                Tile8 across;
                if (amount > 0) {
                    // Grown or shrunk along x into a scratch tile and back along y, then smoothed
                    // over its allocated box, the order the wand is expected to use.
                    ExtendX(&region, &across, amount, nullptr);
                    ExtendY(&across, &region, amount, nullptr);
                } else if (amount < 0) {
                    ShrinkX(&region, &across, -amount, nullptr);
                    ShrinkY(&across, &region, -amount, nullptr);
                }
                if (aa) {
                    const NRECT r = region.AllocatedRect();
                    FilterAA(&region, &r);
                }
                const std::vector<uint8_t> old = MaskValues(f.Select()->mask);
                const char* label = op == kSelectNew ? "Select (Auto)"
                                                     : (op == kSelectAdd ? "Select (+Auto)" : "Select (-Auto)");
                ASSERT_TRUE(OneEntryRoundTrip(
                    f, [&] { EventSelectWand(f.event.get(), 70, 50, op, amount, nullptr); }, label, kSelectKind));
                EXPECT_TRUE(MaskIs(f.Select()->mask, [&](int x, int y) -> uint8_t {
                    // New takes the region; add sums with the old value capped at 255; subtract
                    // takes it away floored at 0.
                    const int a = region.PixelGet(x, y).value, o = At(old, x, y);
                    if (op == kSelectNew) return static_cast<uint8_t>(a);
                    if (op == kSelectAdd) return static_cast<uint8_t>(std::min(255, a + o));
                    return static_cast<uint8_t>(std::max(0, o - a));
                }));
                EXPECT_EQ(f.Select()->type, SelectTypeShape);
                EXPECT_TRUE(OutlineFollowsMask(f));
            }
}

// Stops every pass at its first report.
bool StopAtOnce(CCallbackInfo) { return false; }

TEST(SelectShape, ACancelledWandAmountStillSelectsWithOneEntry) {
    kvtest::EveryReportPasses reports;
    CommandDoc f;
    PaintBlock(f.Layer(CommandDoc::k8), 60, 40, 120, 90);
    f.Activate(CommandDoc::k8);
    f.SoftSelection();
    // Set by hand so undo can be seen restoring the type as well as the mask.
    f.Select()->type = SelectTypeRect;
    const std::vector<uint8_t> old = MaskValues(f.Select()->mask);
    f.control.wandType = 1;
    f.undo.Clear();
    // Asks for a grow of 5 but stops the pass at once; the wand still selects and records one
    // entry.
    EventSelectWand(f.event.get(), 70, 50, kSelectNew, 5, &StopAtOnce);
    ASSERT_EQ(f.undo.count, 1);
    EXPECT_EQ(f.Select()->type, SelectTypeShape);
    EXPECT_TRUE(OutlineFollowsMask(f));
    EXPECT_FALSE(EventLocked());
    // Stepping back must restore both the mask and the rectangle type saved before the wand.
    UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, nullptr);
    EXPECT_EQ(MaskValues(f.Select()->mask), old);
    EXPECT_EQ(f.Select()->type, SelectTypeRect);
}

// A white 32-bit layer with a black 3-pixel square outline (60, 60) to
// (180, 180) whose top side has an opening of two pixels.
void OpenSquare(CMangaLayer* l) {
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // The band between the 120 × 120 square at (60, 60) and the 114 × 114 one at (63, 63):
            // 3 pixels wide, 60 to 179.
            const bool line = InRect(x, y, 60, 60, 120, 120) && !InRect(x, y, 63, 63, 114, 114);
            // Clears x 119 and 120 across the top band's rows 60 to 62, a 2-pixel opening.
            const bool opening = y < 63 && x >= 119 && x < 121;
            PointSet(&l->image32, x, y, TBpp32(line && !opening ? 0xFF000000u : 0xFFFFFFFFu));
        }
}

TEST(SelectShape, TheWandWithGapClosingStopsAtTheOpeningOnTheMergedImage) {
    for (int gap : {0, 2, 4}) {
        SCOPED_TRACE(gap);
        CommandDoc f;
        OpenSquare(f.Layer(CommandDoc::k32));
        f.control.wandType = 0;
        f.control.wandRef = false;
        f.control.wandGap = gap;
        ASSERT_TRUE(OneEntryRoundTrip(
            f, [&] { EventSelectWand(f.event.get(), 120, 120, kSelectNew, 0, nullptr); }, "Select (Auto)",
            kSelectKind));
        const Tile8& m = f.Select()->mask;
        EXPECT_EQ(m.PixelGet(120, 120).value, 255);
        EXPECT_EQ(m.PixelGet(61, 100).value, 0);  // the line itself
        // Without gap closing the fill runs out through the opening.
        EXPECT_EQ(m.PixelGet(20, 20).value, gap == 0 ? 255 : 0);
        EXPECT_FALSE(EventLocked());
    }
}

TEST(SelectShape, TheWandWithGapClosingKeepsOutOfTheSelectionWhenClickedOutside) {
    CommandDoc f;
    PaintBlock(f.Layer(CommandDoc::k32), 0, 0, 0, 0);  // all white
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < 100; ++x) PointSet(&f.Select()->mask, x, y, TBpp8(255));
    f.control.wandType = 0;
    f.control.wandRef = true;
    f.control.wandGap = 2;
    // Clicked outside the selected strip with gap closing on: the fill must still stop at the
    // selection's edge.
    EventSelectWand(f.event.get(), 200, 100, kSelectNew, 0, nullptr);
    EXPECT_EQ(f.Select()->mask.PixelGet(50, 100).value, 0);
    EXPECT_EQ(f.Select()->mask.PixelGet(250, 100).value, 255);
}

TEST(SelectShape, WhileTheEventLockIsSetNoShapeSelects) {
    CommandDoc f;
    f.SoftSelection();
    SetEventLocked(true);
    // Each command kind is tried while locked, including a click that would otherwise deselect.
    EventSelectRect(f.event.get(), 10, 10, 50, 50, 50, 50, kSelectNew);
    EventSelectRect(f.event.get(), 10, 10, 0, 0, 0, 0, kSelectNew);  // a click would deselect
    EventSelectEllipse(f.event.get(), 10, 10, 50, 50, 50, 50, kSelectAdd);
    EventSelectPolygon(f.event.get(), {{1, 1}, {50, 1}, {50, 50}}, kSelectNew);
    EventSelectWand(f.event.get(), 10, 10, kSelectNew, 0, nullptr);
    EXPECT_TRUE(EventLocked());
    SetEventLocked(false);
    EXPECT_EQ(f.undo.count, 0);
    // The soft selection's type is kept, so nothing changed.
    EXPECT_EQ(f.Select()->type, SelectTypeShape);
}

TEST(SelectShape, ARoundedPolygonIsFilledAlongItsCurvedPath) {
    CommandDoc f;
    f.control.selectAA = false;
    const TPointList square = {{50, 50}, {250, 50}, {250, 210}, {50, 210}};
    // The plain fill comes first so the rounded one can be shown to differ from it.
    EventSelectPolygon(f.event.get(), square, kSelectNew);
    const std::vector<uint8_t> plain = MaskValues(f.Select()->mask);
    f.control.selectRound = true;
    f.control.selectRoundRatio = 0.5;
    EventSelectPolygon(f.event.get(), square, kSelectNew);
    CBezierPath path;
    // The reference path is built from the same corners and ratio, flattened to points and filled
    // by non-zero.
    path.CreateShape(square, 0.5);
    TPointList curve;
    path.ExportVertex(curve);
    Tile8 want;
    want.Resize(W, H);
    CPolygonInfo info;
    FillPolygonNZ(&info, &want, curve, TBpp8(255), 255);
    EXPECT_EQ(MaskValues(f.Select()->mask), MaskValues(want));
    EXPECT_NE(MaskValues(f.Select()->mask), plain);
    // The centre stays inside once the corners are rounded.
    EXPECT_EQ(f.Select()->mask.PixelGet(150, 130).value, 255);
}

}  // namespace
