// Growing, eroding and evening the line art of 1- and 8-bit layers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/commands/layer_grow.h"
#include "engine/commands/manga_act.h"
#include "engine/commands/undo_apply.h"
#include "tests/support/command_fixture.h"

namespace {

using namespace neet;
using kvtest::CommandDoc;
using kvtest::DocSnapshot;

// Runs CMangaAct::LayerEdit on every bitmap layer and refreshes every layer's histogram. The tests
// call it before each DocSnapshot is taken or compared, so both sides of a comparison have gone
// through the same calls.
void Settle(CommandDoc& f) {
    for (int i = 0; i < f.doc.layers.Count(); ++i) {
        if (f.Layer(i)->TypeBitmap()) CMangaAct::LayerEdit(f.view.get(), f.Layer(i));
        f.Layer(i)->UpdateHistogram();
    }
}
// Returns the newest record, the one in the slot just below undo.head, with the index mapped
// through CMangaUndo::Slot.
const TUndoData& Top(const CommandDoc& f) { return f.undo.undo[CMangaUndo::Slot(f.undo.head - 1)]; }

// Writes to the 8-bit or the 1-bit image, whichever the layer has. On a 1-bit layer any nonzero v
// becomes 1. On any other kind of layer nothing is written.
void Put(CMangaLayer* l, int x, int y, int v = 255) {
    if (l->Is8Bpp()) PointSet(&l->image8, x, y, TBpp8(static_cast<uint8_t>(v)));
    if (l->Is1Bpp()) PointSet(&l->image1, x, y, TBpp1(v ? 1 : 0));
}
// Reads image8 on an 8-bit layer and image1 on every other layer, so only 8- and 1-bit layers give
// meaningful values.
int Get(const CMangaLayer* l, int x, int y) {
    return l->Is8Bpp() ? l->image8.PixelGet(x, y).value : l->image1.PixelGet(x, y).value;
}
// Paints a side × side block from (x0, y0). For example, Square(l, 148, 98, 5) covers 148…152 ×
// 98…102, which is centred on (150, 100).
void Square(CMangaLayer* l, int x0, int y0, int side) {
    for (int y = y0; y < y0 + side; ++y)
        for (int x = x0; x < x0 + side; ++x) Put(l, x, y);
}
// The painted pixels inside (x0 − 10 … x0 + 10, y0 − 10 … y0 + 10).
int Painted(const CMangaLayer* l, int x0, int y0) {
    // The window is 21 × 21, so the count runs from 0 to 441. This is wide enough to catch growth
    // of up to 10 pixels past the centre.
    int n = 0;
    for (int y = y0 - 10; y <= y0 + 10; ++y)
        for (int x = x0 - 10; x <= x0 + 10; ++x) n += Get(l, x, y) != 0;
    return n;
}

// The fixture's 8-bit and 1-bit layer indices; each grow test runs once per depth.
constexpr int kDepths[] = {CommandDoc::k8, CommandDoc::k1};

// A single pixel at (150, 100) is grown by 3. The square shape keeps pixels whose larger of |dx|
// and |dy| is at most 3, which gives 7 × 7 = 49 pixels. The round shape keeps dx² + dy² ≤ 9, so
// (3, 0) is in but (2, 3) is out, since 4 + 9 = 13. The 21 × 21 scan also checks that nothing
// appears past the shape.
TEST(LayerGrow, APixelGrownByThreeBecomesASquareOrADisc) {
    for (int i : kDepths)
        for (bool round : {false, true}) {
            SCOPED_TRACE(testing::Message() << "layer " << i << (round ? " round" : " square"));
            CommandDoc f;
            f.Activate(i);
            CMangaLayer* l = f.Layer(i);
            Put(l, 150, 100);
            EventLayerExtend(f.event.get(), 3, round, nullptr);
            for (int y = 90; y <= 110; ++y)
                for (int x = 140; x <= 160; ++x) {
                    const int dx = x - 150, dy = y - 100;
                    const bool in = round ? dx * dx + dy * dy <= 9 : std::abs(dx) <= 3 && std::abs(dy) <= 3;
                    EXPECT_EQ(Get(l, x, y) != 0, in) << x << ", " << y;
                }
            // Extending once pushes exactly one undo record.
            EXPECT_EQ(f.undo.count, 1);
            EXPECT_EQ(Top(f).label, "Layer (Extend)");
        }
}

// The 5-square spans 148…152, so its centre (150, 100) lies 2 pixels inside every edge. A square
// shrink by 2 leaves only that pixel, and a shrink by 3 leaves nothing. The false argument selects
// the square shape.
TEST(LayerGrow, AFiveSquareShrunkByTwoKeepsItsCentreAndByThreeNothing) {
    for (int i : kDepths)
        for (int r : {2, 3}) {
            CommandDoc f;
            f.Activate(i);
            CMangaLayer* l = f.Layer(i);
            Square(l, 148, 98, 5);
            EventLayerShrink(f.event.get(), r, false, nullptr);
            EXPECT_EQ(Painted(l, 150, 100), r == 2 ? 1 : 0) << "layer " << i << " radius " << r;
            if (r == 2) {
                EXPECT_NE(Get(l, 150, 100), 0);
            }
            EXPECT_EQ(Top(f).label, "Layer (Shrink)");
        }
}

// A selection over the left half of a square: only that half grows, and
// its pixels next to the selection's edge are computed as if it were not
// there.
TEST(LayerGrow, ASelectionOverHalfAShapeChangesOnlyThatHalf) {
    // Both variants build the same 128 × 128 mask over x, y < 128. One fills the whole tile in a
    // single call; the other sets the pixels one by one.
    for (int i : kDepths)
        for (bool tiles : {false, true}) {
            SCOPED_TRACE(testing::Message() << "layer " << i << (tiles ? " whole tiles" : " drawn"));
            CommandDoc f;
            f.Activate(i);
            CMangaLayer* l = f.Layer(i);
            // A 20-pixel square at (118 … 137, 50 … 69), across the tile edge at 128.
            Square(l, 118, 50, 20);
            if (tiles) {
                f.Select()->mask.SetTileColor(0, 0, TBpp8(255));  // x < 128
                f.Select()->type = SelectTypeRect;
            } else {
                for (int y = 0; y < 128; ++y)
                    for (int x = 0; x < 128; ++x) PointSet(&f.Select()->mask, x, y, TBpp8(255));
                f.Select()->type = SelectTypeRect;
            }
            Settle(f);
            const DocSnapshot before(f.doc);
            EventLayerExtend(f.event.get(), 2, false, nullptr);
            // (116, 60) lies two pixels left of the square's edge at 118, inside the selection.
            // (139, 60) lies two pixels right of its edge at 137, outside the selection.
            EXPECT_NE(Get(l, 116, 60), 0) << "the selected side grew";
            EXPECT_EQ(Get(l, 139, 60), 0) << "the other side grew";
            // The pixel at (127, 48) lies two rows above the top edge at y = 50, on the selected
            // side of x = 128. It must grow. Its neighbour at (128, 48) lies outside the mask and
            // must stay empty.
            EXPECT_NE(Get(l, 127, 48), 0) << "a pixel at the selection's edge";
            EXPECT_EQ(Get(l, 128, 48), 0);
            Settle(f);
            const DocSnapshot after(f.doc);
            int kind = -1;
            // The first argument, 0, undoes and 1 redoes. The record's kind comes back through the
            // pointer, and a rectangle record is expected for the layer's depth.
            UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, &kind);
            EXPECT_EQ(kind, i == CommandDoc::k8 ? UndoRect8 : UndoRect1);
            Settle(f);
            EXPECT_TRUE(before.Same(f.doc)) << "undo";
            UndoRedoAct(1, 0, &f.doc, f.view.get(), &f.undo, &kind);
            Settle(f);
            EXPECT_TRUE(after.Same(f.doc)) << "redo";
        }
}

// The 64-bit and 32-bit layers are made active in turn. Extend, shrink and homogenize must then
// leave the document equal to its snapshot and push no record.
TEST(LayerGrow, OtherKindsAreLeftAloneWithoutARecord) {
    for (int i : {CommandDoc::k64, CommandDoc::k32}) {
        CommandDoc f;
        f.Activate(i);
        // The 32-bit layer is painted in both passes, so the 64-bit pass also has content
        // elsewhere in the document.
        PointSet(&f.Layer(CommandDoc::k32)->image32, 150, 100, TBpp32(0xFF000000u));
        Settle(f);
        const DocSnapshot s(f.doc);
        EventLayerExtend(f.event.get(), 3, true, nullptr);
        EventLayerShrink(f.event.get(), 3, false, nullptr);
        EventLayerHomogen(f.event.get(), 128, nullptr);
        EXPECT_TRUE(s.Same(f.doc));
        EXPECT_EQ(f.undo.count, 0);
    }
}

// Counts the callback's calls. It is reset before each pass.
int gCalls = 0;
// A clock that jumps a minute at each reading, so every report passes the throttle.
uint64_t gTick = 0;
// Successive readings are 60000, 120000 and so on, so every reading is far from the one before.
uint64_t Jumping() { return gTick += 60000; }
// Lets the first batch of reports through, then stops.
bool StopInSecondBatch(CCallbackInfo) { return ++gCalls <= 1; }

// A stopped pass leaves the layer as it was, pushes nothing and frees the lock.
TEST(LayerGrow, AStoppedPassChangesNothing) {
    for (bool round : {false, true})
        for (bool extend : {true, false}) {
            SCOPED_TRACE(testing::Message() << (extend ? "extend" : "shrink") << (round ? " round" : " square"));
            CommandDoc f;
            f.Activate(CommandDoc::k8);
            // A store of 64 tiles (reaching past the canvas), so that a pass
            // runs in several batches of tiles.
            CMangaLayer* l = f.Layer(CommandDoc::k8);
            // Enlarges the 8-bit store to 1024 × 1024. The dots placed every 5 pixels across and
            // every 7 down put content in every tile of it.
            l->image8.Resize(1024, 1024);
            for (int y = 0; y < 1024; y += 7)
                for (int x = 0; x < 1024; x += 5) Put(l, x, y);
            Settle(f);
            const DocSnapshot s(f.doc);
            gCalls = 0;
            // The report clock is swapped only around the command and restored straight after, so
            // later tests use the original clock.
            const detail::TTickFunc saved = detail::gReportTick;
            detail::gReportTick = &Jumping;
            (extend ? EventLayerExtend : EventLayerShrink)(f.event.get(), 4, round, &StopInSecondBatch);
            detail::gReportTick = saved;
            // The second call returns false, because ++gCalls is then 2. That is the stop the pass
            // must honour.
            EXPECT_GT(gCalls, 1) << "the callback was never asked twice";
            EXPECT_TRUE(s.Same(f.doc));
            EXPECT_EQ(f.undo.count, 0);
            // A new lock can be taken only if the stopped command released its own.
            CCommandLock again;
            EXPECT_TRUE(again.Held());
        }
}

// Inside the selection, a nonzero value becomes 128 and 0 stays 0. The pixel at (200, 10) lies
// outside the 128 × 128 mask and keeps its 7.
TEST(LayerHomogen, PaintedPixelsTakeTheValue) {
    CommandDoc f;
    f.Activate(CommandDoc::k8);
    CMangaLayer* l = f.Layer(CommandDoc::k8);
    Put(l, 10, 10, 0);
    Put(l, 11, 10, 1);
    Put(l, 12, 10, 200);
    Put(l, 200, 10, 7);  // outside the selection
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) PointSet(&f.Select()->mask, x, y, TBpp8(255));
    f.Select()->type = SelectTypeRect;
    EventLayerHomogen(f.event.get(), 128, nullptr);
    EXPECT_EQ(Get(l, 10, 10), 0);
    EXPECT_EQ(Get(l, 11, 10), 128);
    EXPECT_EQ(Get(l, 12, 10), 128);
    EXPECT_EQ(Get(l, 200, 10), 7);
    EXPECT_EQ(Top(f).label, "Layer (Homogenize)");
    EXPECT_EQ(Top(f).kind, UndoRect8);
    EXPECT_EQ(f.undo.count, 1);
}

// No layer is activated here. The command must leave the document unchanged, push nothing, and
// still release the lock.
TEST(LayerHomogen, FillHoleOnlyTakesAndFreesTheLock) {
    CommandDoc f;
    const DocSnapshot s(f.doc);
    EventLayerFillHole(f.event.get(), nullptr);
    EXPECT_TRUE(s.Same(f.doc));
    EXPECT_EQ(f.undo.count, 0);
    CCommandLock again;
    EXPECT_TRUE(again.Held());
}

// While `held` lives, the lock is taken. Extend, shrink and homogenize must then change nothing
// and push no record.
TEST(LayerGrow, NothingWhileTheLockIsHeld) {
    CommandDoc f;
    f.Activate(CommandDoc::k8);
    Put(f.Layer(CommandDoc::k8), 150, 100);
    Settle(f);
    const DocSnapshot s(f.doc);
    CCommandLock held;
    EventLayerExtend(f.event.get(), 3, true, nullptr);
    EventLayerShrink(f.event.get(), 3, true, nullptr);
    EventLayerHomogen(f.event.get(), 3, nullptr);
    EXPECT_TRUE(s.Same(f.doc));
    EXPECT_EQ(f.undo.count, 0);
}

}  // namespace
