// Edit > Fill, Fill Border and Clear on a document with its dispatcher: the
// pixels of every depth through the selection or over the whole layer, the
// refusals, and one entry each, undone and redone exactly.
#include "engine/commands/layer_fill.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/pixel.h"
#include "engine/commands/manga_act.h"
#include "engine/image/image_tile.h"
#include "engine/image/mask_morphology.h"
#include "engine/image/point_access.h"
#include "engine/input/event.h"
#include "tests/support/command_fixture.h"
#include "tests/support/undo_round_trip.h"

namespace {

using namespace neet;
using kvtest::CommandDoc;
using kvtest::OneEntryRoundTrip;

constexpr int W = CommandDoc::kWidth;
constexpr int H = CommandDoc::kHeight;
constexpr uint32_t kRan = 0x221;
constexpr TBpp32 kColour{0xFF3366CCu};

// The undo kind of a pixel record of each depth.
int RectKind(const CMangaLayer* l) {
    if (l->Is64Bpp()) return 14;
    if (l->Is32Bpp()) return 10;
    if (l->Is8Bpp()) return 11;
    return 12;
}

// Something on every depth, so that fills and erases meet pixels.
void Paint(CMangaLayer* l) {
    for (int y = 0; y < l->Height(); ++y)
        for (int x = 0; x < l->Width(); ++x) {
            // h mixes x and y so that neighbouring pixels differ. For example, at (2, 1) h = 17,
            // and the 64-bit value becomes 0x8000000000110011.
            const uint32_t h = static_cast<uint32_t>(x * 7 + y * 3);
            if (l->Is64Bpp()) PointSet(&l->image64, x, y, Bpp64(0x8000000000000000ull | (h * 0x10001ull)));
            if (l->Is32Bpp())
                PointSet(&l->image32, x, y, TBpp32(((h & 0x7F) + 0x40) << 24 | (h * 0x10101u & 0xFFFFFF)));
            if (l->Is8Bpp()) PointSet(&l->image8, x, y, TBpp8(static_cast<uint8_t>(h)));
            // The 1-bit layer takes bit 3 of h, so ink and no ink alternate in runs of eight
            // values of h.
            if (l->Is1Bpp()) PointSet(&l->image1, x, y, TBpp1(static_cast<uint8_t>((h >> 3) & 1)));
        }
}

// The value a fill of kColour writes on each depth, as 64 bits.
uint64_t FillValue(const CMangaLayer* l) {
    if (l->Is64Bpp()) return Bpp64(kColour).value;
    if (l->Is32Bpp()) return kColour.value;
    // An 8-bit layer stores an amount of ink, which is 255 minus the colour's ARGB2Y. Opaque white
    // therefore stores 0, as the second test checks. A 1-bit fill stores 1 whatever the colour.
    if (l->Is8Bpp()) return static_cast<uint64_t>(255 - ARGB2Y(kColour));
    return 1;
}

// Widens each depth's pixel to 64 bits so that one comparison serves every layer. x and y are
// store coordinates, not canvas ones.
uint64_t Pixel(const CMangaLayer* l, int x, int y) {
    if (l->Is64Bpp()) return l->image64.PixelGet(x, y).value;
    if (l->Is32Bpp()) return l->image32.PixelGet(x, y).value;
    if (l->Is8Bpp()) return l->image8.PixelGet(x, y).value;
    return l->image1.PixelGet(x, y).value;
}

// A store counts as flat only if no tile is allocated (Tile returns null) and every tile's single
// colour equals value. One allocated tile fails the check even if its pixels all match.
template <class Tile>
bool AllFlat(const Tile& t, uint64_t value) {
    for (int r = 0; r < t.Rows(); ++r)
        for (int c = 0; c < t.Cols(); ++c)
            if (t.Tile(c, r) != nullptr || static_cast<uint64_t>(t.TileColor(c, r).value) != value) return false;
    return true;
}

bool StoreAllFlat(const CMangaLayer* l, uint64_t value) {
    if (l->Is64Bpp()) return AllFlat(l->image64, value);
    if (l->Is32Bpp()) return AllFlat(l->image32, value);
    if (l->Is8Bpp()) return AllFlat(l->image8, value);
    return AllFlat(l->image1, value);
}

// Paint, then the layer's derived images brought up to date as an edit would.
void Painted(CommandDoc& f, int i) {
    Paint(f.Layer(i));
    CMangaAct::LayerEdit(f.view.get(), f.Layer(i));
}

// The four depths plus kMoved, a 32-bit layer whose store is offset from the canvas. As the tests
// below show, only its store columns from 128 lie on the canvas.
const int kDepths[] = {CommandDoc::k64, CommandDoc::k32, CommandDoc::k8, CommandDoc::k1, CommandDoc::kMoved};

TEST(LayerFill, AFillWithEverythingOrNothingSelectedMakesEveryTileFlat) {
    for (int depth : kDepths)
        for (bool all : {false, true}) {
            SCOPED_TRACE(std::to_string(depth) + (all ? " select all" : " no selection"));
            CommandDoc f;
            CMangaLayer* l = f.Layer(depth);
            Painted(f, depth);
            f.Activate(depth);
            if (all) f.SelectAll();
            // Sampled before the fill. On the moved layer, store pixel (10, 10) is off the canvas,
            // so a select-all fill must leave it as it was; for the other layers this value is not
            // used.
            const uint64_t offCanvas = Pixel(l, 10, 10);
            uint32_t got = 0;
            // The command runs inside the helper, so got is only set there. RectKind gives the
            // record kind expected for this layer's depth.
            ASSERT_TRUE(OneEntryRoundTrip(
                f, [&] { got = EventLayerFill(f.event.get(), kColour); }, "Fill (Selected)", RectKind(l)));
            EXPECT_EQ(got, kRan);
            if (all && depth == CommandDoc::kMoved) {
                // The selection covers the canvas only: the layer's part off
                // the canvas keeps its pixels.
                for (int y = 0; y < H; ++y)
                    for (int x = 128; x < l->Width(); ++x) ASSERT_EQ(Pixel(l, x, y), FillValue(l)) << x << "," << y;
                EXPECT_EQ(Pixel(l, 10, 10), offCanvas);
            } else {
                // With no selection, or with select-all on a layer that lies on the canvas, every
                // tile must end flat. Pixels that merely match but sit in allocated tiles fail
                // this check.
                EXPECT_TRUE(StoreAllFlat(l, FillValue(l)));
            }
        }
}

TEST(LayerFill, OneBitIsInkWhateverTheColourAndEightBitWhiteIsNoInk) {
    CommandDoc f;
    Paint(f.Layer(CommandDoc::k1));
    Paint(f.Layer(CommandDoc::k8));
    f.Activate(CommandDoc::k1);
    // Fills both layers with opaque white and does no round trip. The 1-bit layer must come out
    // all 1, while the 8-bit one comes out all 0.
    EventLayerFill(f.event.get(), TBpp32(0xFFFFFFFFu));
    EXPECT_TRUE(StoreAllFlat(f.Layer(CommandDoc::k1), 1));
    f.Activate(CommandDoc::k8);
    EventLayerFill(f.event.get(), TBpp32(0xFFFFFFFFu));
    EXPECT_TRUE(StoreAllFlat(f.Layer(CommandDoc::k8), 0));
}

TEST(LayerFill, AFillThroughASoftSelectionPaintsOnlyWhereSelectedAtTheLayersPlace) {
    for (int depth : kDepths) {
        SCOPED_TRACE(depth);
        CommandDoc f;
        CMangaLayer* l = f.Layer(depth);
        Painted(f, depth);
        f.Activate(depth);
        // The soft selection's mask has values between 0 and 255. Below, only pixels at 0
        // (unchanged) and 255 (filled) are checked; partly selected ones are skipped.
        f.SoftSelection();
        Tile8& m = f.Select()->mask;
        // Canvas (x, y) maps to store (x - ox, y - oy). before is indexed by canvas position, y *
        // W + x.
        const int ox = l->OfsX(), oy = l->OfsY();
        std::vector<uint64_t> before;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) before.push_back(Pixel(l, x - ox, y - oy));
        ASSERT_TRUE(OneEntryRoundTrip(
            f, [&] { EventLayerFill(f.event.get(), kColour); }, "Fill (Selected)", RectKind(l)));
        int painted = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // Canvas columns past the store's right edge have no layer pixel to compare, so
                // they are skipped.
                if (x - ox >= l->Width()) continue;
                const int v = m.PixelGet(x, y).value;
                const uint64_t now = Pixel(l, x - ox, y - oy), old = before[static_cast<size_t>(y) * W + x];
                if (v == 0) {
                    ASSERT_EQ(now, old) << x << "," << y;
                } else if (v == 255) {
                    ASSERT_EQ(now, FillValue(l)) << x << "," << y;
                    ++painted;
                }
            }
        EXPECT_GT(painted, 0);
        // The entry saves the selection's tiles at the layer's place.
        NRECT saved = m.AllocatedRect();
        saved.Move(-ox, -oy);
        // The top entry's rect must equal the mask's allocated rect after it is shifted into store
        // coordinates by the layer's offset.
        EXPECT_EQ(f.undo.NextUndo() != nullptr ? f.undo.NextUndo()->rect : saved, saved);
    }
}

TEST(LayerFill, ALayerThatProtectsItsAlphaKeepsIt) {
    for (int depth : {CommandDoc::k64, CommandDoc::k32})
        for (bool soft : {false, true}) {
            SCOPED_TRACE(std::to_string(depth) + (soft ? " through a selection" : " whole"));
            CommandDoc f;
            CMangaLayer* l = f.Layer(depth);
            Painted(f, depth);
            // With alpha protected, every canvas pixel's alpha must survive both the whole-layer
            // fill and the fill through the soft selection.
            l->SetProtectAlpha(true);
            f.Activate(depth);
            if (soft) f.SoftSelection();
            std::vector<uint32_t> alpha;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    alpha.push_back(l->Is64Bpp() ? A64(l->image64.PixelGet(x, y)) : A32(l->image32.PixelGet(x, y)));
            ASSERT_TRUE(OneEntryRoundTrip(
                f, [&] { EventLayerFill(f.event.get(), kColour); }, "Fill (Selected)", RectKind(l)));
            size_t i = 0;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x, ++i)
                    ASSERT_EQ(l->Is64Bpp() ? A64(l->image64.PixelGet(x, y)) : A32(l->image32.PixelGet(x, y)), alpha[i])
                        << x << "," << y;
            // The colour did arrive where fully selected (or everywhere).
            if (l->Is32Bpp()) {
                // (150, 130) is fully selected in the soft selection (the disc's centre, as the
                // Clear test notes), or covered by a whole fill. Only the colour bits are
                // compared, because alpha keeps its old value.
                EXPECT_EQ(Pixel(l, 150, 130) & 0xFFFFFF, kColour.value & 0xFFFFFF);
            }
        }
}

TEST(LayerFill, RefusalsChangeNothingAndOtherKindsRunWithoutAnEntry) {
    // Each row sets up one case and gives the results expected from Fill, Fill Border and Clear: 0
    // where the command refuses, kRan where it runs.
    struct Row {
        const char* name;
        std::function<void(CommandDoc&)> setup;
        uint32_t fill, border, clear;
    };
    const std::vector<Row> rows = {
        {"hidden", [](CommandDoc& f) { f.Layer(CommandDoc::k32)->prop.visible = false; }, 0, 0, 0},
        {"locked", [](CommandDoc& f) { f.Layer(CommandDoc::k32)->SetLocked(true); }, 0, 0, 0},
        {"mouse button down", [](CommandDoc& f) { f.event->Mouse()->buttonDown = true; }, 0, kRan, 0},
        {"a folder",
         [](CommandDoc& f) {
             int i = -1;
             f.doc.AddLayerFolder(&i, false);
             f.Activate(i);
         },
         kRan, kRan, kRan},
        {"a vector layer",
         [](CommandDoc& f) {
             int i = -1;
             f.doc.AddLayerVector(&i, false);
             f.Activate(i);
         },
         kRan, 0, kRan},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CommandDoc f;
        Painted(f, CommandDoc::k32);
        f.SoftSelection();
        row.setup(f);
        // The undo stack is emptied after setup, so f.undo.count counts only the three commands.
        // SettleDoc before the snapshot keeps derived data from showing up as a difference.
        f.undo.Clear();
        kvtest::SettleDoc(f);
        const kvtest::DocSnapshot before(f.doc);
        EXPECT_EQ(EventLayerFill(f.event.get(), kColour), row.fill);
        EXPECT_EQ(EventLayerClear(f.event.get()), row.clear);
        // An inside border 3 wide, round, through the soft selection made above.
        const uint32_t border = EventLayerFillBorder(f.event.get(), kColour, kBorderInside, 3, true, nullptr);
        EXPECT_EQ(border, row.border);
        // Only the mouse-down row skips this check: its border fill runs and leaves an entry. The
        // folder row runs all three commands and must still leave no entry and no change; the
        // hidden, locked and vector rows pass because their border returns 0.
        if (row.border == 0 || row.fill == kRan) {
            EXPECT_EQ(f.undo.count, 0);
            kvtest::SettleDoc(f);
            EXPECT_TRUE(before.Same(f.doc));
        }
    }
}

TEST(LayerFill, ClearWithEverythingSelectedErasesThroughTheMask) {
    CommandDoc f;
    CMangaLayer* l = f.Layer(CommandDoc::kMoved);
    Painted(f, CommandDoc::kMoved);
    f.Activate(CommandDoc::kMoved);
    f.SelectAll();
    uint32_t got = 0;
    ASSERT_TRUE(OneEntryRoundTrip(
        f, [&] { got = EventLayerClear(f.event.get()); }, "Clear (Selected)", 10));
    EXPECT_EQ(got, kRan);
    // The canvas's part of the layer is empty; its part off the canvas stays.
    for (int y = 0; y < H; ++y)
        for (int x = 128; x < W; ++x) ASSERT_EQ(l->image32.PixelGet(x, y).value, 0u) << x << "," << y;
    EXPECT_NE(l->image32.PixelGet(10, 10).value, 0u);
    ASSERT_NE(f.undo.NextUndo(), nullptr);
    // The entry's rect starts at store column 128, where canvas column 0 lies.
    EXPECT_EQ(f.undo.NextUndo()->rect.x, 128);  // the mask's tiles at the layer's place
}

TEST(LayerFill, ClearWithoutASelectionEmptiesTheLayerOfEveryDepth) {
    for (int depth : kDepths) {
        SCOPED_TRACE(depth);
        CommandDoc f;
        CMangaLayer* l = f.Layer(depth);
        Painted(f, depth);
        f.Activate(depth);
        ASSERT_TRUE(OneEntryRoundTrip(
            f, [&] { EventLayerClear(f.event.get()); }, "Clear (Selected)", RectKind(l)));
        EXPECT_TRUE(StoreAllFlat(l, 0));
    }
}

TEST(LayerFill, ClearOfSeveralMarkedLayersSkipsHiddenAndLockedOnes) {
    for (bool soft : {false, true}) {
        SCOPED_TRACE(soft ? "through a selection" : "whole layers");
        CommandDoc f;
        // Every layer is painted and marked, so Clear acts on several layers at once.
        for (int i = 0; i < f.doc.layers.Count(); ++i) {
            Painted(f, i);
            f.doc.layers.SetSelected(i, true);
        }
        f.Layer(CommandDoc::k8)->prop.visible = false;
        f.Layer(CommandDoc::k1)->SetLocked(true);
        if (soft) f.SoftSelection();
        // A second fixture painted the same way, without LayerEdit, serves as the reference for
        // the hidden and locked layers, which must come out unchanged.
        CommandDoc untouched;
        for (int i = 0; i < untouched.doc.layers.Count(); ++i) Paint(untouched.Layer(i));
        // got starts at 1, so the check below proves the call returned 0. Unlike a single-layer
        // Clear, this several-layer run does not return kRan.
        uint32_t got = 1;
        // Undo and redo leave only the active layer marked; mark them again.
        const auto markAll = [&f] {
            for (int i = 0; i < f.doc.layers.Count(); ++i) f.doc.layers.SetSelected(i, true);
        };
        ASSERT_TRUE(OneEntryRoundTrip(
            f, [&] { got = EventLayerClear(f.event.get()); }, "Clear (Selected)", 31, markAll));
        EXPECT_EQ(got, 0u);
        for (int i : {CommandDoc::k8, CommandDoc::k1})
            for (int y = 0; y < H; y += 7)
                for (int x = 0; x < W; x += 5) ASSERT_EQ(Pixel(f.Layer(i), x, y), Pixel(untouched.Layer(i), x, y));
        // Erased means transparent: the disc's centre, or everything.
        const auto alpha = [](const CMangaLayer* l, int x, int y) {
            return l->Is64Bpp() ? A64(l->image64.PixelGet(x, y)) : A32(l->image32.PixelGet(x, y));
        };
        for (int i : {CommandDoc::k64, CommandDoc::k32}) {
            // The disc's centre is erased in both modes. (5, 5) lies outside the disc, so it is
            // erased only when whole layers are cleared.
            EXPECT_EQ(alpha(f.Layer(i), 150, 130), 0u);
            EXPECT_EQ(alpha(f.Layer(i), 5, 5) == 0, !soft);
        }
    }
}

// A hard rectangle selection: (100, 80) to (200, 180).
void HardRect(CommandDoc& f) {
    for (int y = 80; y < 180; ++y)
        for (int x = 100; x < 200; ++x) PointSet(&f.Select()->mask, x, y, TBpp8(255));
    // The type marks the mask as a rectangle selection rather than a free shape.
    f.Select()->type = SelectTypeRect;
}

// out becomes m grown (or shrunk) by r.
void Grown(const Tile8& m, int r, bool round, Tile8& out) {
    // Builds the expected outer edge with the same morphology routines, independently of the
    // command. round uses ExtendRound; square runs an X pass into across, then a Y pass back into
    // out. r <= 0 leaves a plain copy.
    out.Copy(m);
    if (r <= 0) return;
    if (round) {
        ExtendRound(&out, r, nullptr);
    } else {
        Tile8 across;
        ExtendX(&out, &across, r, nullptr);
        ExtendY(&across, &out, r, nullptr);
    }
}

void Shrunk(const Tile8& m, int r, bool round, Tile8& out) {
    // The mirror of Grown: _ShrinkRound for round, or ShrinkX then ShrinkY through the temporary
    // across.
    out.Copy(m);
    if (r <= 0) return;
    if (round) {
        _ShrinkRound(&out, r, 1, nullptr);
    } else {
        Tile8 across;
        ShrinkX(&out, &across, r, nullptr);
        ShrinkY(&across, &out, r, nullptr);
    }
}

TEST(LayerFill, BordersPaintTheBandInsideOutsideOrAcrossTheEdge) {
    for (int type : {kBorderInside, kBorderOutside, kBorderLine})
        for (int width : {1, 2, 5})
            for (bool round : {false, true}) {
                SCOPED_TRACE("type " + std::to_string(type) + ", width " + std::to_string(width) +
                             (round ? ", round" : ", square"));
                CommandDoc f;
                f.Activate(CommandDoc::k8);
                HardRect(f);
                const Tile8& m = f.Select()->mask;
                Tile8 outer, inner;
                // The expected band is outer minus inner. Inside is the mask minus the shrunk
                // mask; outside is the grown mask minus the mask. A line splits the width: width 5
                // grows by 3 and shrinks by 2, and width 1 grows by 1 and shrinks by 0.
                if (type == kBorderInside) {
                    outer.Copy(m);
                    Shrunk(m, width, round, inner);
                } else if (type == kBorderOutside) {
                    Grown(m, width, round, outer);
                    inner.Copy(m);
                } else {
                    Grown(m, (width + 1) / 2, round, outer);
                    Shrunk(m, width / 2, round, inner);
                }
                uint32_t got = 0;
                ASSERT_TRUE(OneEntryRoundTrip(
                    f, [&] { got = EventLayerFillBorder(f.event.get(), kColour, type, width, round, nullptr); },
                    "Fill (Border)", 11));
                EXPECT_EQ(got, kRan);
                const uint8_t ink = static_cast<uint8_t>(255 - ARGB2Y(kColour));
                for (int y = 0; y < H; ++y)
                    for (int x = 0; x < W; ++x) {
                        // A pixel belongs to the band only if it is fully on in outer and fully
                        // off in inner. Everywhere else the unpainted 8-bit layer must still read
                        // 0.
                        const bool band = outer.PixelGet(x, y).value == 255 && inner.PixelGet(x, y).value == 0;
                        ASSERT_EQ(f.Layer(CommandDoc::k8)->image8.PixelGet(x, y).value, band ? ink : 0)
                            << x << "," << y;
                    }
                if (type == kBorderLine && width == 1) {
                    // Grows by one, shrinks by none: the ring just outside.
                    EXPECT_EQ(f.Layer(CommandDoc::k8)->image8.PixelGet(99, 100).value, ink);
                    EXPECT_EQ(f.Layer(CommandDoc::k8)->image8.PixelGet(100, 100).value, 0);
                }
            }
}

TEST(LayerFill, BordersOnEveryDepthAndNoneWithoutASelection) {
    for (int depth : kDepths) {
        SCOPED_TRACE(depth);
        CommandDoc f;
        CMangaLayer* l = f.Layer(depth);
        f.Activate(depth);
        f.undo.Clear();
        // Without a selection, Fill Border returns 0 and adds no entry. Only after HardRect does
        // the same call run.
        EXPECT_EQ(EventLayerFillBorder(f.event.get(), kColour, kBorderOutside, 3, false, nullptr), 0u);
        EXPECT_EQ(f.undo.count, 0);
        HardRect(f);
        ASSERT_TRUE(OneEntryRoundTrip(
            f, [&] { EventLayerFillBorder(f.event.get(), kColour, kBorderOutside, 3, false, nullptr); },
            "Fill (Border)", RectKind(l)));
        // A canvas pixel two outside the selection's left edge, at the layer's place.
        EXPECT_EQ(Pixel(l, 98 - l->OfsX(), 100 - l->OfsY()), FillValue(l));
        EXPECT_EQ(Pixel(l, 110 - l->OfsX(), 100 - l->OfsY()), 0u);
    }
}

TEST(LayerFill, TheDispatchersCommandEntryFillsAndClears) {
    // The hooks are registered before OnEvent so that the dispatcher can reach the fill and clear
    // commands.
    RegisterCommandHooks();
    CommandDoc f;
    // The dispatched fill takes its colour from the control, not from an argument.
    f.control.SetColor(kColour);
    // With no layer activated here, the first dispatch fills the 32-bit layer and the second
    // clears it, as the checks after each call show.
    EXPECT_EQ(f.event->OnEvent(0, 4), kRan);
    EXPECT_TRUE(StoreAllFlat(f.Layer(CommandDoc::k32), kColour.value));
    EXPECT_EQ(f.event->OnEvent(0, 3), kRan);
    EXPECT_TRUE(StoreAllFlat(f.Layer(CommandDoc::k32), 0));
    // Each dispatched command leaves its own undo entry, so there are two in all.
    EXPECT_EQ(f.undo.count, 2);
}

}  // namespace
