// The whole-selection commands on a document with its dispatcher: the masks,
// types and outlines they leave, their one history entry each, undone and
// redone exactly, and what they refuse.
#include "engine/commands/select_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/base/pixel.h"
#include "engine/commands/manga_act.h"
#include "engine/image/filter_job.h"
#include "engine/image/gauss_blur.h"
#include "engine/image/mask_morphology.h"
#include "engine/image/point_access.h"
#include "engine/input/event.h"
#include "tests/support/command_fixture.h"
#include "tests/support/report_clock.h"
#include "tests/support/undo_round_trip.h"

namespace {

using namespace neet;
using kvtest::CommandDoc;
using kvtest::OneEntryRoundTrip;

constexpr int W = CommandDoc::kWidth;
constexpr int H = CommandDoc::kHeight;
// The history kind every selection command's entry is expected to carry, passed to
// OneEntryRoundTrip.
constexpr int kSelectKind = 13;

// Copies the mask over the whole canvas row by row, indexed y × W + x with the index computed in
// size_t.
std::vector<uint8_t> MaskValues(const Tile8& m) {
    std::vector<uint8_t> v(static_cast<size_t>(W) * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) v[static_cast<size_t>(y) * W + x] = m.PixelGet(x, y).value;
    return v;
}

uint8_t At(const std::vector<uint8_t>& v, int x, int y) {
    // Points off the canvas read 0, so a moved mask expects 0 where nothing was shifted in.
    if (x < 0 || y < 0 || x >= W || y >= H) return 0;
    return v[static_cast<size_t>(y) * W + x];
}

::testing::AssertionResult MaskIs(const Tile8& m, const std::function<uint8_t(int, int)>& expect) {
    // Scans rows from the top and stops at the first pixel that differs, naming its position, its
    // value and the expected one.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int got = m.PixelGet(x, y).value, want = expect(x, y);
            if (got != want)
                return ::testing::AssertionFailure() << "(" << x << ", " << y << "): " << got << ", not " << want;
        }
    return ::testing::AssertionSuccess();
}

// An outline as a set of edges: the order and the repeats on the image
// border differ between a scan and a rectangle.
std::vector<std::tuple<int, int, int>> EdgeSet(const std::vector<TAntsData>& edges) {
    std::vector<std::tuple<int, int, int>> s;
    for (const TAntsData& e : edges) s.emplace_back(e.x, e.y, e.vertical);
    // Sorting and then erasing the runs that unique leaves drops every duplicated edge.
    std::sort(s.begin(), s.end());
    s.erase(std::unique(s.begin(), s.end()), s.end());
    return s;
}

// The outline a scan of the mask gives.
std::vector<std::tuple<int, int, int>> Scanned(const Tile8& m) {
    // A fresh CAnts built from the mask alone, with no state from the selection.
    CAnts a;
    a.GetRegion(&m);
    return EdgeSet(a.Edges());
}

std::vector<std::tuple<int, int, int>> Outline(const CommandDoc& f) { return EdgeSet(f.Select()->ants.Edges()); }

// The reduced copies of the mask as they are, against a full rebuild: the
// notification's rectangle must cover everything the command changed.
::testing::AssertionResult LevelsFollowMask(CommandDoc& f) {
    // Copies levels 1 to 3 as they stand, rebuilds them with OnUpdate, then compares; any pixel
    // that differs shows a change the command's own update did not reach.
    CMangaSelect* s = f.Select();
    std::vector<std::vector<uint8_t>> now;
    for (int k = 1; k <= 3; ++k) {
        const Tile8* l = s->mipmap.Level(k);
        // The empty entry is pushed even for a missing level, so now[k − 1] stays level k's copy.
        now.emplace_back();
        if (l == nullptr) continue;
        for (int y = 0; y < l->Height(); ++y)
            for (int x = 0; x < l->Width(); ++x) now.back().push_back(l->PixelGet(x, y).value);
    }
    s->OnUpdate();
    for (int k = 1; k <= 3; ++k) {
        const Tile8* l = s->mipmap.Level(k);
        if (l == nullptr) continue;
        size_t i = 0;
        for (int y = 0; y < l->Height(); ++y)
            for (int x = 0; x < l->Width(); ++x, ++i)
                if (now[k - 1][i] != l->PixelGet(x, y).value)
                    return ::testing::AssertionFailure() << "level " << k << " stale at (" << x << ", " << y << ")";
    }
    return ::testing::AssertionSuccess();
}

// --- select all, deselect, invert, to rectangle, move --------------------------------

struct WholeRow {
    // Each row holds a name for the trace, the state to build, the command, its history label, the
    // selection type it must leave and the expected value at each pixel.
    const char* name;
    std::function<void(CommandDoc&)> setup;
    std::function<void(CommandDoc&)> run;
    const char* label;
    TSelectType type;
    // The value at (x, y) from the mask before.
    std::function<uint8_t(const std::vector<uint8_t>&, int, int)> expect;
};

std::vector<WholeRow> WholeRows() {
    const auto soft = [](CommandDoc& f) { f.SoftSelection(); };
    const auto none = [](CommandDoc&) {};
    // The soft disc's tight box: radius 90 around (150, 130), values from 1 up.
    const auto inDiscBox = [](int x, int y) { return x >= 61 && x <= 239 && y >= 41 && y <= 219; };
    // Invert expects 255 minus the old value; a move of (−10, 0) reads the old pixel 10 to the
    // right and leaves the last 10 columns empty; a tile move of (5, 7) reads the old pixel at (x
    // − 5, y − 7), which is 0 off the canvas.
    return {
        {"all over a soft selection", soft, [](CommandDoc& f) { EventSelectAll(f.event.get()); }, "Select (All)",
         SelectTypeAll, [](const std::vector<uint8_t>&, int, int) -> uint8_t { return 255; }},
        {"deselect a soft selection", soft, [](CommandDoc& f) { EventSelectDeselect(f.event.get()); }, "Select (Clear)",
         SelectTypeNone, [](const std::vector<uint8_t>&, int, int) -> uint8_t { return 0; }},
        {"invert a soft selection", soft, [](CommandDoc& f) { EventSelectInverse(f.event.get()); }, "Select (Inverse)",
         SelectTypeShape, [](const std::vector<uint8_t>& old, int x, int y) -> uint8_t { return 255 - At(old, x, y); }},
        {"invert nothing selects everything", none, [](CommandDoc& f) { EventSelectInverse(f.event.get()); },
         "Select (Inverse)", SelectTypeShape, [](const std::vector<uint8_t>&, int, int) -> uint8_t { return 255; }},
        {"to rectangle of a soft disc", soft, [](CommandDoc& f) { EventSelectRectize(f.event.get()); },
         "Select (to Rect)", SelectTypeRect,
         [inDiscBox](const std::vector<uint8_t>&, int x, int y) -> uint8_t { return inDiscBox(x, y) ? 255 : 0; }},
        {"to rectangle of nothing", none, [](CommandDoc& f) { EventSelectRectize(f.event.get()); }, "Select (to Rect)",
         SelectTypeRect, [](const std::vector<uint8_t>&, int, int) -> uint8_t { return 0; }},
        {"move by (-10, 0) keeps the type", soft, [](CommandDoc& f) { EventSelectMove(f.event.get(), -10, 0); },
         "Select (Move)", SelectTypeShape,
         [](const std::vector<uint8_t>& old, int x, int y) -> uint8_t { return x >= W - 10 ? 0 : At(old, x + 10, y); }},
        {"move a tile selection by (5, 7)", [](CommandDoc& f) { f.TileSelection(); },
         [](CommandDoc& f) { EventSelectMove(f.event.get(), 5, 7); }, "Select (Move)", SelectTypeRect,
         [](const std::vector<uint8_t>& old, int x, int y) -> uint8_t { return At(old, x - 5, y - 7); }},
    };
}

TEST(SelectCommands, WholeSelectionRowsGiveTheirMaskTypeOutlineAndOneEntry) {
    // Each row is checked for one history entry with the row's label and kind, then for the type,
    // the mask and an outline equal to a fresh scan of the mask.
    for (const WholeRow& row : WholeRows()) {
        SCOPED_TRACE(row.name);
        CommandDoc f;
        row.setup(f);
        const std::vector<uint8_t> old = MaskValues(f.Select()->mask);
        ASSERT_TRUE(OneEntryRoundTrip(
            f, [&] { row.run(f); }, row.label, kSelectKind));
        const Tile8& m = f.Select()->mask;
        EXPECT_EQ(f.Select()->type, row.type);
        EXPECT_TRUE(MaskIs(m, [&](int x, int y) { return row.expect(old, x, y); }));
        // Made from the rectangle or scanned, the outline follows the mask.
        EXPECT_EQ(Outline(f), Scanned(m));
        // The command's own notification, without undo and redo after it.
        // (Select all sets every level flat 255 by itself, which a rebuild
        // gives only inside the canvas.)
        if (row.type != SelectTypeAll) {
            // A second document runs the command alone, its levels brought up to date first, so
            // only that command's update can leave a level stale.
            CommandDoc g;
            row.setup(g);
            g.Select()->OnUpdate();
            row.run(g);
            EXPECT_TRUE(LevelsFollowMask(g));
        }
        // Uniform tiles hold no pixels after the notification.
        for (int r = 0; r < m.Rows(); ++r)
            for (int c = 0; c < m.Cols(); ++c) {
                const CImage8* t = m.Tile(c, r);
                if (t == nullptr) continue;
                bool uniform = true;
                // Each tile covers 128 × 128 canvas pixels from (c × 128, r × 128).
                const int first = m.PixelGet(c * 128, r * 128).value;
                for (int y = r * 128; uniform && y < std::min(H, r * 128 + 128); ++y)
                    for (int x = c * 128; uniform && x < std::min(W, c * 128 + 128); ++x)
                        uniform = m.PixelGet(x, y).value == first;
                EXPECT_FALSE(uniform && r * 128 + 128 <= H && c * 128 + 128 <= W) << "tile " << c << "," << r;
            }
    }
}

TEST(SelectCommands, SelectAllLeavesOnlyFlatTilesAndInvertingTwiceRestores) {
    CommandDoc f;
    f.SoftSelection();
    const std::vector<uint8_t> old = MaskValues(f.Select()->mask);
    // Two inversions give back the old mask and push two entries.
    EventSelectInverse(f.event.get());
    EventSelectInverse(f.event.get());
    EXPECT_EQ(MaskValues(f.Select()->mask), old);
    EXPECT_EQ(f.undo.count, 2);

    EventSelectAll(f.event.get());
    const Tile8& m = f.Select()->mask;
    // Select all allocates no tiles and gives each tile the flat colour 255.
    EXPECT_EQ(m.AllocatedTileCount(), 0);
    for (int r = 0; r < m.Rows(); ++r)
        for (int c = 0; c < m.Cols(); ++c) EXPECT_EQ(m.TileColor(c, r).value, 255);
    // The record keeps the shape type, so undo brings it back.
    int kind = 0;
    UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, &kind);
    EXPECT_EQ(f.Select()->type, SelectTypeShape);
    EXPECT_EQ(MaskValues(f.Select()->mask), old);
}

// With the event lock set, only to-rectangle and select pixels push an entry; every command leaves
// the lock still set.
TEST(SelectCommands, WhileTheEventLockIsSetOnlyToRectangleAndSelectPixelsRun) {
    struct Row {
        const char* name;
        std::function<void(CMangaEvent*)> run;
        bool runs;
    };
    const std::vector<Row> rows = {
        {"all", [](CMangaEvent* e) { EventSelectAll(e); }, false},
        {"deselect", [](CMangaEvent* e) { EventSelectDeselect(e); }, false},
        {"inverse", [](CMangaEvent* e) { EventSelectInverse(e); }, false},
        {"grow", [](CMangaEvent* e) { EventSelectExtend(e, 3, false, nullptr); }, false},
        {"shrink", [](CMangaEvent* e) { EventSelectShrink(e, 3, true, nullptr); }, false},
        {"blur", [](CMangaEvent* e) { EventSelectGauss(e, 3, nullptr); }, false},
        {"colour range", [](CMangaEvent* e) { EventSelectForeColor(e); }, false},
        {"move", [](CMangaEvent* e) { EventSelectMove(e, 4, 0); }, false},
        {"to rectangle", [](CMangaEvent* e) { EventSelectRectize(e); }, true},
        {"select pixels", [](CMangaEvent* e) { EventSelectImportLayer(e, CommandDoc::k32, 0, false); }, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CommandDoc f;
        f.SoftSelection();
        // The lock is cleared after each row, so the next row starts unlocked.
        SetEventLocked(true);
        row.run(f.event.get());
        EXPECT_TRUE(EventLocked());
        SetEventLocked(false);
        EXPECT_EQ(f.undo.count, row.runs ? 1 : 0);
    }
}

// --- grow, shrink, blur --------------------------------------------------------------

// A selection of two shapes: a hard rectangle against the left edge and the
// soft disc.
void TwoShapes(CommandDoc& f) {
    // Adds an opaque rectangle over columns 0 … 39 and rows 20 … 69, left of the disc's box, which
    // starts at column 61.
    f.SoftSelection();
    for (int y = 20; y < 70; ++y)
        for (int x = 0; x < 40; ++x) PointSet(&f.Select()->mask, x, y, TBpp8(255));
}

// Each grow or shrink must equal the morphology run straight on a copy of the mask: a square one
// as an X pass into a second tile and a Y pass back, a round one as a single pass, at 1, 3 and 32
// pixels.
TEST(SelectCommands, GrowAndShrinkEqualTheMorphologyPassesCalledDirectly) {
    struct Row {
        bool grow;
        int pixels;
        bool rounded;
    };
    for (const Row& row : std::vector<Row>{{true, 1, false},
                                           {true, 3, false},
                                           {true, 32, false},
                                           {true, 1, true},
                                           {true, 3, true},
                                           {true, 32, true},
                                           {false, 1, false},
                                           {false, 3, false},
                                           {false, 32, false},
                                           {false, 1, true},
                                           {false, 3, true},
                                           {false, 32, true}}) {
        SCOPED_TRACE(std::string(row.grow ? "grow " : "shrink ") + std::to_string(row.pixels) +
                     (row.rounded ? " round" : " square"));
        CommandDoc f;
        TwoShapes(f);
        Tile8 want;
        // The expected mask is worked out before the command changes the selection.
        want.Copy(f.Select()->mask);
        if (row.grow && row.rounded) {
            ASSERT_TRUE(ExtendRound(&want, row.pixels, nullptr));
        } else if (row.grow) {
            Tile8 across;
            ASSERT_TRUE(ExtendX(&want, &across, row.pixels, nullptr));
            ASSERT_TRUE(ExtendY(&across, &want, row.pixels, nullptr));
        } else if (row.rounded) {
            ASSERT_TRUE(_ShrinkRound(&want, row.pixels, 1, nullptr));
        } else {
            Tile8 across;
            ASSERT_TRUE(ShrinkX(&want, &across, row.pixels, nullptr));
            ASSERT_TRUE(ShrinkY(&across, &want, row.pixels, nullptr));
        }
        const std::vector<uint8_t> expected = MaskValues(want);
        ASSERT_TRUE(OneEntryRoundTrip(
            f,
            [&] {
                if (row.grow) {
                    EventSelectExtend(f.event.get(), row.pixels, row.rounded, nullptr);
                } else {
                    EventSelectShrink(f.event.get(), row.pixels, row.rounded, nullptr);
                }
            },
            row.grow ? "Select (Extend)" : "Select (Shrink)", kSelectKind));
        EXPECT_EQ(MaskValues(f.Select()->mask), expected);
        EXPECT_EQ(f.Select()->type, SelectTypeShape);
        // A shrink is told the rectangle from before, so the border it
        // deselected is redrawn too.
        CommandDoc g;
        TwoShapes(g);
        g.Select()->OnUpdate();
        if (row.grow) {
            EventSelectExtend(g.event.get(), row.pixels, row.rounded, nullptr);
        } else {
            EventSelectShrink(g.event.get(), row.pixels, row.rounded, nullptr);
        }
        EXPECT_TRUE(LevelsFollowMask(g));
        // The outline is compared with a scan of the mask the command left.
        EXPECT_EQ(Outline(f), Scanned(f.Select()->mask));
        // The command must release the event lock when it ends.
        EXPECT_FALSE(EventLocked());
    }
}

TEST(SelectCommands, BlurEqualsTheBoxBlurOverTheCanvas) {
    // The blurred mask must equal GaussBlurBox over the whole canvas rectangle at the same radius,
    // for radii 2 and 12.
    for (int radius : {2, 12}) {
        SCOPED_TRACE(radius);
        CommandDoc f;
        TwoShapes(f);
        Tile8 want;
        want.Copy(f.Select()->mask);
        CFilterInfo info;
        info.rect = NRECT(0, 0, W, H);
        ASSERT_TRUE(GaussBlurBox(&info, want, static_cast<double>(radius)));
        ASSERT_TRUE(OneEntryRoundTrip(
            f, [&] { EventSelectGauss(f.event.get(), radius, nullptr); }, "Select (Gauss)", kSelectKind));
        EXPECT_EQ(MaskValues(f.Select()->mask), MaskValues(want));
        EXPECT_EQ(f.Select()->type, SelectTypeShape);
    }
}

// Answers the first report, which comes after the first batch of a pass, with
// a stop: the second batch does not run.
int gReports = 0;
// Counts the reports and answers each with false.
bool StopAfterFirst(CCallbackInfo) {
    ++gReports;
    return false;
}

// A grow or shrink stopped at its first report leaves the mask as it was, yet sets the shape type,
// rescans the outline and pushes one entry, whose undo brings back the rectangle type.
TEST(SelectCommands, ACancelledGrowOrShrinkKeepsTheMaskYetSetsTypeAndOutline) {
    for (bool grow : {true, false})
        for (bool rounded : {false, true}) {
            SCOPED_TRACE(std::string(grow ? "grow" : "shrink") + (rounded ? " round" : " square"));
            kvtest::EveryReportPasses reports;
            CommandDoc f;
            TwoShapes(f);
            f.Select()->type = SelectTypeRect;  // so that the change of type shows
            const std::vector<uint8_t> old = MaskValues(f.Select()->mask);
            gReports = 0;
            f.undo.Clear();
            if (grow) {
                EventSelectExtend(f.event.get(), 20, rounded, &StopAfterFirst);
            } else {
                EventSelectShrink(f.event.get(), 20, rounded, &StopAfterFirst);
            }
            ASSERT_GE(gReports, 1) << "never asked";
            EXPECT_EQ(MaskValues(f.Select()->mask), old);
            EXPECT_EQ(f.Select()->type, SelectTypeShape);
            EXPECT_EQ(Outline(f), Scanned(f.Select()->mask));
            // Checked with ASSERT because the undo below needs that entry.
            ASSERT_EQ(f.undo.count, 1);
            UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, nullptr);
            EXPECT_EQ(f.Select()->type, SelectTypeRect);
            EXPECT_EQ(MaskValues(f.Select()->mask), old);
        }
}

// --- select pixels ---------------------------------------------------------------------

// Distinct values over every store: alpha (or value, or bit) varies with x and y.
void PaintLayer(CMangaLayer* l) {
    for (int y = 0; y < l->Height(); ++y)
        for (int x = 0; x < l->Width(); ++x) {
            // h = 3x + 5y, so (1, 1) gives h = 8: 64-bit first channel 8 × 251 = 2008, 32-bit
            // alpha 8 and 8-bit value 56; the 1-bit store alternates with the parity of x / 3 + y
            // / 2.
            const uint32_t h = static_cast<uint32_t>(x * 3 + y * 5);
            if (l->Is64Bpp()) {
                PointSet(&l->image64, x, y, Bpp64(static_cast<uint16_t>(h * 251), 0x1000, 0x2000, 0x3000));
            } else if (l->Is32Bpp()) {
                PointSet(&l->image32, x, y, TBpp32((h & 0xFF) << 24 | 0x102030u));
            } else if (l->Is8Bpp()) {
                PointSet(&l->image8, x, y, TBpp8(static_cast<uint8_t>(h * 7)));
            } else if (l->Is1Bpp()) {
                PointSet(&l->image1, x, y, TBpp1(static_cast<uint8_t>((x / 3 + y / 2) & 1)));
            }
        }
}

// The selection value the layer gives at a canvas pixel.
uint8_t LayerValue(const CMangaLayer* l, int cx, int cy) {
    // Canvas to layer coordinates by subtracting the offsets: a layer at (−50, 30) gives canvas
    // (0, 30) layer pixel (50, 0); outside the layer the value is 0.
    const int x = cx - l->OfsX(), y = cy - l->OfsY();
    if (x < 0 || y < 0 || x >= l->Width() || y >= l->Height()) return 0;
    // The 16-bit alpha shifted right by 8 keeps its high byte.
    if (l->Is64Bpp()) return static_cast<uint8_t>(A64(l->image64.PixelGet(x, y)) >> 8);
    if (l->Is32Bpp()) return static_cast<uint8_t>(A32(l->image32.PixelGet(x, y)));
    if (l->Is8Bpp()) return l->image8.PixelGet(x, y).value;
    // A set bit selects fully and a clear bit selects nothing.
    return l->image1.PixelGet(x, y).value != 0 ? 255 : 0;
}

// Every depth is imported at the origin and moved layers at two offsets, each replacing the
// selection and adding to it, where add takes the larger of the layer's value and the old mask.
TEST(SelectCommands, SelectPixelsOfEveryDepthWhereTheLayerLies) {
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
                                           {"32-bit at (-50, 30)", CommandDoc::kMoved, -50, 30},
                                           {"8-bit at (-50, 30)", CommandDoc::k8, -50, 30}}) {
        SCOPED_TRACE(row.name);
        for (bool add : {false, true}) {
            SCOPED_TRACE(add ? "add" : "replace");
            CommandDoc f;
            CMangaLayer* l = f.Layer(row.layer);
            l->prop.ofsX = row.ofsX;
            l->prop.ofsY = row.ofsY;
            PaintLayer(l);
            f.SoftSelection();
            const std::vector<uint8_t> old = MaskValues(f.Select()->mask);
            ASSERT_TRUE(OneEntryRoundTrip(
                f, [&] { EventSelectImportLayer(f.event.get(), row.layer, 0, add); }, "Select Pixels", kSelectKind));
            EXPECT_TRUE(MaskIs(f.Select()->mask, [&](int x, int y) {
                const uint8_t v = LayerValue(l, x, y);
                return add ? std::max(v, At(old, x, y)) : v;
            }));
            EXPECT_EQ(f.Select()->type, SelectTypeShape);
            EXPECT_EQ(Outline(f), Scanned(f.Select()->mask));
        }
    }
}

TEST(SelectCommands, SelectPixelsOfAFolderTakesItsCompositeAndModeOneItsDarkness) {
    CommandDoc f;
    int index = -1;
    // An empty folder gives an empty composite, so the import leaves no selected pixels.
    CMangaLayer* folder = f.doc.AddLayerFolder(&index, false);
    ASSERT_NE(folder, nullptr);
    // Nothing inside the folder: its composite is empty.
    ASSERT_TRUE(OneEntryRoundTrip(
        f, [&] { EventSelectImportLayer(f.event.get(), index, 0, false); }, "Select Pixels", kSelectKind));
    EXPECT_FALSE(f.Select()->HasPixels());

    // Mode 1 on a 32-bit layer: alpha times (255 − grey) / 255.
    CommandDoc g;
    CMangaLayer* l = g.Layer(CommandDoc::k32);
    PointSet(&l->image32, 10, 10, TBpp32(0xFFFFFFFFu));  // white: no darkness
    PointSet(&l->image32, 11, 10, TBpp32(0xFF000000u));  // black, opaque
    PointSet(&l->image32, 12, 10, TBpp32(0x80000000u));  // black, half
    // With mode 1, white gives 0, opaque black 255 and half-alpha black 128, alpha times (255 −
    // grey) / 255 at each pixel.
    EventSelectImportLayer(g.event.get(), CommandDoc::k32, 1, false);
    const Tile8& m = g.Select()->mask;
    EXPECT_EQ(m.PixelGet(10, 10).value, 0);
    EXPECT_EQ(m.PixelGet(11, 10).value, 255);
    EXPECT_EQ(m.PixelGet(12, 10).value, 128);
}

TEST(SelectCommands, SelectPixelsRefusesVectorLayersAndIndicesOutsideTheTable) {
    CommandDoc f;
    int index = -1;
    ASSERT_NE(f.doc.AddLayerVector(&index, false), nullptr);
    f.SoftSelection();
    const std::vector<uint8_t> old = MaskValues(f.Select()->mask);
    // A vector layer, −1, the layer count and 999 are all refused: no entry is pushed and the mask
    // and type stay as they were.
    for (int i : {index, -1, f.doc.layers.Count(), 999}) {
        SCOPED_TRACE(i);
        f.undo.Clear();
        EventSelectImportLayer(f.event.get(), i, 0, false);
        EXPECT_EQ(f.undo.count, 0);
        EXPECT_EQ(MaskValues(f.Select()->mask), old);
        EXPECT_EQ(f.Select()->type, SelectTypeShape);
    }
}

TEST(SelectCommands, AddingAOneBitLayerNeverLowersASelectedPixel) {
    CommandDoc f;
    PaintLayer(f.Layer(CommandDoc::k1));
    f.SoftSelection();
    const std::vector<uint8_t> old = MaskValues(f.Select()->mask);
    EventSelectImportLayer(f.event.get(), CommandDoc::k1, 0, true);
    const std::vector<uint8_t> now = MaskValues(f.Select()->mask);
    // Adding takes each pixel's larger value, so none can fall below the old mask.
    for (size_t i = 0; i < old.size(); ++i) ASSERT_GE(now[i], old[i]) << i;
}

// --- colour range ----------------------------------------------------------------------

TEST(SelectCommands, ColourRangeTakesOpaquePixelsOfTheExactColourAndRefreshesTheCopy) {
    CommandDoc f;
    // Row 50 holds the exact colour at alpha 255, row 51 the same colour at alpha 0xFE, row 52 the
    // colour plus one; only row 50 and the pixel at (299, 259) may be selected.
    CMangaLayer* l = f.Layer(CommandDoc::k32);
    const uint32_t colour = 0x336699u;
    for (int x = 0; x < 20; ++x) {
        PointSet(&l->image32, 100 + x, 50, TBpp32(0xFF000000u | colour));        // taken
        PointSet(&l->image32, 100 + x, 51, TBpp32(0xFE000000u | colour));        // alpha below 255
        PointSet(&l->image32, 100 + x, 52, TBpp32(0xFF000000u | (colour + 1)));  // one off
    }
    PointSet(&l->image32, 299, 259, TBpp32(0xFF000000u | colour));  // the last pixel
    f.control.SetColor(TBpp32(0x12000000u | colour));               // the colour's alpha is not asked
    f.SoftSelection();
    // The copy buffer and the pixel cache are filled before the layer's state is read again, so
    // the command must not rely on either as it was.
    f.doc.UpdateCopySelect();
    f.doc.PixelGet(0, 0);  // a stale cache from before the change must not be read
    ASSERT_TRUE(OneEntryRoundTrip(
        f, [&] { EventSelectForeColor(f.event.get()); }, "Select (Range)", kSelectKind));
    EXPECT_TRUE(MaskIs(f.Select()->mask, [](int x, int y) -> uint8_t {
        return (y == 50 && x >= 100 && x < 120) || (x == 299 && y == 259) ? 255 : 0;
    }));
    // A second document whose levels are current before the command checks the command's own
    // update.
    CommandDoc g;
    g.SoftSelection();
    g.Select()->OnUpdate();
    g.control.SetColor(TBpp32(0xFF000000u | colour));
    PointSet(&g.Layer(CommandDoc::k32)->image32, 10, 10, TBpp32(0xFF000000u | colour));
    EventSelectForeColor(g.event.get());
    EXPECT_TRUE(LevelsFollowMask(g));
    EXPECT_EQ(f.Select()->type, SelectTypeShape);
    EXPECT_EQ(Outline(f), Scanned(f.Select()->mask));
    EXPECT_FALSE(EventLocked());
    // The copy buffer follows, so a cancelled selection-pen stroke after this
    // restores this mask.
    EXPECT_EQ(MaskValues(f.doc.copySelect), MaskValues(f.Select()->mask));
}

// --- through the dispatcher's command entry ---------------------------------------------

TEST(SelectCommands, TheDispatchersCommandEntryReachesTheSelectionRows) {
    // Command 0 gives the all type, 2 inverts that into a shape with no pixels, and 1 clears to
    // none; three entries are pushed, the clear on top.
    RegisterCommandHooks();
    CommandDoc f;
    f.SoftSelection();
    f.event->OnEvent(0, 0);
    EXPECT_EQ(f.Select()->type, SelectTypeAll);
    f.event->OnEvent(0, 2);
    EXPECT_EQ(f.Select()->type, SelectTypeShape);
    EXPECT_FALSE(f.Select()->HasPixels());
    f.event->OnEvent(0, 1);
    EXPECT_EQ(f.Select()->type, SelectTypeNone);
    EXPECT_EQ(f.undo.count, 3);
    EXPECT_EQ(f.undo.NextUndo()->label, "Select (Clear)");
}

}  // namespace
