/*
 * Tests CMangaUndo, a history of TUndoData records kept in 128 slots that wrap, with count, head
 * and redoOffset placing the undo and redo positions. RunOps drives pushes, undos, redos, saves
 * and clears through a table that checks those fields, the unsaved counter and the document's edit
 * id, whose high word is a generation. Further tests cover slot reuse, the size cut, memory
 * failures and exact round trips. PopUndo also builds a twin record of the document's current
 * state, which NextRedo shows and PopRedo returns; each record kind is checked for it.
 */
#include "engine/document/undo.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/layer_overlay.h"
#include "engine/document/select.h"
#include "engine/document/vector_object.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "tests/engine/document/document_test_support.h"
#include "tests/support/failing_new.h"
#include "tests/support/image_test_support.h"

namespace {

using namespace neet;
using kvtest::Pix;
using kvtest::SameTiles;

// A document with an 8-, a 32-, a 64-bit and a vector layer (one object),
// a frame material on the 32-bit layer, layer 1 active, and its history.
struct History {
    History() {
        d.doc.Initialize(300, 200);
        for (TLayerType k : {LayerType8Bpp, LayerType32Bpp, LayerType64Bpp, LayerTypeVector}) {
            CMangaLayer* l = d.Add(k);
            // Ids 1 to 4, the count after each Add.
            l->id = d.doc.layers.Count();
        }
        kvtest::PaintFixture(Layer(0)->image8, 0, 0, 200, 100);
        kvtest::PaintFixture(Layer(1)->image32, 0, 0, 200, 100);
        kvtest::PaintFixture(Layer(2)->image64, 0, 0, 200, 100);
        CMangaVector* v = Layer(3)->objects.add(nullptr);
        v->SetParent(&d.doc);
        v->SetRect(1, 2, 30, 40);
        Layer(3)->objects.SetSelected(0, true);
        CMangaLayerOverlayProp frame;
        // The material records are expected to carry this y1 and fw as d3 = 50 and d4 = 3.
        frame.x1 = 40;
        frame.y1 = 50;
        frame.fw = 3;
        Layer(1)->overlay.AddFrame(frame, true, false);
        // Layer 1 is active, which the core and inserts twins record.
        d.doc.SetActive(1);
    }
    CMangaLayer* Layer(int i) { return d.doc.LayerAt(i); }
    CMangaSelect* Select() { return d.doc.ActiveSelect(); }

    kvtest::EngineDoc d;
    CMangaUndo undo{&d.doc};
};

// --- counters -----------------------------------------------------------------------------

// Operations: p push, u undo, r redo, s save, c clear, e push of an empty rectangle.
void RunOps(History& h, const std::string& ops) {
    // A small 8-bit image for 'e'; only the empty rectangle matters.
    Tile8 tiles;
    tiles.Resize(16, 16);
    const NRECT empty;
    for (char op : ops) {
        switch (op) {
        // Each DPI push is a small record that counts as one edit.
        case 'p': h.undo.PushUndoDpi(600, 300, "Dpi"); break;
        case 'u': h.undo.PopUndo(h.d.doc); break;
        case 'r': h.undo.PopRedo(); break;
        case 's': h.undo.OnSaved(); break;
        case 'c': h.undo.Clear(); break;
        case 'e': h.undo.PushUndoRect(tiles, &empty, 0, "Brush"); break;
        // Any other letter fails the test.
        default: FAIL() << op;
        }
    }
}

TEST(UndoHistory, CountersFollowPushesUndosRedosAndSaves) {
    struct Row {
        std::string ops;
        int count, head, redo;
        bool canUndo, canRedo;
        int counter;
        bool unsaved;
        uint32_t edit;        // the edit id's low word
        uint32_t generation;  // its high word
    };
    const std::string p129(129, 'p');
    // redo is redoOffset, 0 or minus the undone records. counter is the unsaved count: +1 per push
    // or redo, −1 per undo, 0 on save. IsUnsaved is true when it is non-zero or when a push after
    // undos dropped the saved state. The edit id's low word moves like the counter without the
    // reset on save; its high word rises each time a push drops records.
    const Row rows[] = {
        {"", 0, 0, 0, false, false, 0, false, 0, 0},
        {"ppp", 3, 3, 0, true, false, 3, true, 3, 0},
        {"pppuu", 3, 3, -2, true, true, 1, true, 1, 0},
        {"pppuur", 3, 3, -1, true, true, 2, true, 2, 0},
        // The push abandons two records: a new generation, so id 2 is not met again.
        {"pppuup", 2, 2, 0, true, false, 2, true, 2, 1},
        {"u", 0, 0, 0, false, false, 0, false, 0, 0},
        {"pppuuuu", 3, 3, -3, false, true, 0, false, 0, 0},
        {"psu", 1, 1, -1, false, true, -1, true, 0, 0},
        {"psur", 1, 1, 0, true, false, 0, false, 1, 0},
        // Save, undo, new edit: the saved state is gone though the counter is 0.
        {"psup", 1, 1, 0, true, false, 0, true, 1, 1},
        {"psups", 1, 1, 0, true, false, 0, false, 1, 1},
        {"psupc", 0, 0, 0, false, false, 0, false, 1, 1},
        // A push after undos with the counter positive abandons nothing saved:
        // undoing back to the save counts as saved.
        {"psppupuu", 3, 3, -2, true, true, 0, false, 1, 1},
        // An empty rectangle pushes nothing, and redo stays possible.
        {"ppue", 2, 2, -1, true, true, 1, true, 1, 0},
        {p129, 128, 1, 0, true, false, 129, true, 129, 0},
        {p129 + std::string(128, 'u'), 128, 1, -128, false, true, 1, true, 1, 0},
    };
    for (const Row& row : rows) {
        // Long op strings are traced by their length only.
        SCOPED_TRACE(row.ops.size() > 20 ? std::to_string(row.ops.size()) + " ops" : row.ops);
        History h;
        RunOps(h, row.ops);
        EXPECT_EQ(h.undo.count, row.count);
        EXPECT_EQ(h.undo.head, row.head);
        EXPECT_EQ(h.undo.redoOffset, row.redo);
        EXPECT_EQ(h.undo.CanUndo(), row.canUndo);
        EXPECT_EQ(h.undo.CanRedo(), row.canRedo);
        EXPECT_EQ(h.undo.unsaved, row.counter);
        EXPECT_EQ(h.undo.IsUnsaved(), row.unsaved);
        // The edit id is 64-bit, and its low and high words are checked apart.
        EXPECT_EQ(static_cast<uint32_t>(h.d.doc.EditID()), row.edit);
        EXPECT_EQ(static_cast<uint32_t>(h.d.doc.EditID() >> 32), row.generation);
        EXPECT_EQ(h.undo.NextUndo() != nullptr, row.canUndo);
        EXPECT_EQ(h.undo.NextRedo() != nullptr, row.canRedo);
    }
}

TEST(UndoHistory, APushAfterUndosReusesTheFirstUndoneSlotAndLeavesTheNext) {
    History h;
    for (const char* label : {"one", "two", "three"}) h.undo.PushUndoDpi(1, 2, label);
    h.undo.PopUndo(h.d.doc);
    // Two undos leave "two" and "three" as redo records in slots 1 and 2.
    h.undo.PopUndo(h.d.doc);
    ASSERT_STREQ(h.undo.NextRedo()->label.c_str(), "two");
    h.undo.PushUndoDpi(1, 2, "four");
    // The new push takes slot 1, the first undone one.
    EXPECT_EQ(h.undo.undo[1].label, "four");
    EXPECT_EQ(h.undo.undo[2].label, "three") << "freed lazily";
    EXPECT_EQ(h.undo.NextUndo()->label, "four");
    h.undo.PopUndo(h.d.doc);
    // Undoing "four" goes straight to "one", skipping the stale "three".
    EXPECT_EQ(h.undo.NextUndo()->label, "one");
}

TEST(UndoHistory, The129thPushReusesTheFirstSlot) {
    History h;
    // The 129th push, labelled "128", overwrites slot 0 and the oldest record is lost.
    for (int i = 0; i < 129; ++i) h.undo.PushUndoDpi(i, i + 1, std::to_string(i));
    EXPECT_EQ(h.undo.undo[0].label, "128");
    for (int i = 0; i < 128; ++i) ASSERT_NE(h.undo.PopUndo(h.d.doc), nullptr);
    // After 128 undos the history is spent and the next PopUndo returns null.
    EXPECT_EQ(h.undo.PopUndo(h.d.doc), nullptr);
    EXPECT_EQ(h.undo.undo[1].label, "1") << "the last undone record: back to after the first push";
}

// --- the cut ------------------------------------------------------------------------------

// Rectangle records of an empty 256 × 256 8-bit image: 52 packed bytes, so a
// kept buffer of 1,024 bytes each.
TEST(UndoHistory, TheCutKeepsTheNewestRecordsThatFit) {
    struct Row {
        int64_t cut;
        int pushes;
        int kept;
    };
    // Each record holds a 1,024-byte buffer, so a cut of 3,072 keeps three and 3,071 keeps two;
    // with a cut of 100 the newest record stays even though it alone is larger.
    const Row rows[] = {
        {3072, 3, 3},                             // a total equal to the cut stays
        {3071, 3, 2}, {3072, 5, 3}, {100, 1, 1},  // the newest stays however large
        {100, 4, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cut);
        History h;
        h.undo.SetCutSize(row.cut);
        Tile8 tiles;
        ASSERT_TRUE(tiles.Resize(256, 256));
        const NRECT all(0, 0, 256, 256);
        for (int i = 0; i < row.pushes; ++i) h.undo.PushUndoRect(tiles, &all, 0, "Brush");
        EXPECT_EQ(CMangaUndo::Size(h.undo.NextUndo()), 1024);
        EXPECT_EQ(h.undo.count, row.kept);
        EXPECT_TRUE(h.undo.CanUndo());
        EXPECT_EQ(h.undo.Size(), 1024 * row.kept) << "dropped slots are freed";
    }
}

TEST(UndoHistory, SizeCountsEveryDepthObjectCopiesAndPartPixels) {
    History h;
    const NRECT r(0, 0, 200, 100);
    // A 64-bit rectangle record is sized by its packer's Capacity, not its Length.
    h.undo.PushUndoRect(h.Layer(2)->image64, &r, 2, "Brush");
    const TUndoData* rec = h.undo.NextUndo();
    ASSERT_NE(rec->packed64, nullptr);
    EXPECT_EQ(CMangaUndo::Size(rec), rec->packed64->Capacity());

    Tile32 img;
    ASSERT_TRUE(img.Resize(130, 20));
    kvtest::FillRect(img, 0, 0, 130, 20, Pix<TBpp32>(5));
    PointSet(&img, 3, 3, Pix<TBpp32>(6));
    CMangaVector object;
    object.SetParent(&h.d.doc);
    // The object gets a 130 × 20 image, so its record must count at least the image's allocated
    // bytes.
    object.SetImg32(&img, VectorImage);
    h.undo.PushUndoVector(&object, 3, 0, "Vector");
    EXPECT_GE(CMangaUndo::Size(h.undo.NextUndo()), object.image32.AllocatedBytes());

    h.undo.PushUndoLayerMovePartCopy(h.Layer(2), 2, &r, "Move");
    // A part copy keeps raw tiles: 131072 is 128 × 128 pixels at 8 bytes each.
    EXPECT_EQ(CMangaUndo::Size(h.undo.NextUndo()), h.undo.NextUndo()->image64->AllocatedTileCount() * 131072);

    EXPECT_GT(h.undo.Size(), 0);
    // Clear frees every slot, so the total drops to 0 and neither direction has a record.
    h.undo.Clear();
    EXPECT_EQ(h.undo.Size(), 0);
    EXPECT_EQ(h.undo.NextUndo(), nullptr);
    EXPECT_EQ(h.undo.NextRedo(), nullptr);
}

TEST(UndoHistory, APushThatRunsOutOfMemoryDropsItsRecord) {
    History h;
    h.undo.PushUndoDpi(1, 2, "Dpi");
    h.undo.OnSaved();
    const NRECT r(0, 0, 300, 200);
    {
        kvtest::MallocLimit limit(100000);  // the tiles exist; the packing's work memory does not
        h.undo.PushUndoRect(h.Layer(1)->image32, &r, 1, "Brush");
    }
    // The failed push leaves slot 1 as UndoNone and the count at 1, while the edit still counts
    // against the save.
    EXPECT_TRUE(h.undo.LastPushFailed());
    EXPECT_EQ(h.undo.count, 1);
    EXPECT_EQ(h.undo.NextUndo()->label, "Dpi");
    EXPECT_EQ(h.undo.undo[1].kind, UndoNone);
    EXPECT_TRUE(h.undo.IsUnsaved()) << "the edit goes on without a record";
    {
        // CFailingNew makes allocation by new fail, a second way for a push to fail.
        kvtest::CFailingNew failing;
        h.undo.PushUndoLayer(h.Layer(0), 0, "Layer");
    }
    EXPECT_TRUE(h.undo.LastPushFailed());
    EXPECT_EQ(h.undo.count, 1);
    // Once the limits are gone the next push records normally and clears the failure flag.
    h.undo.PushUndoRect(h.Layer(1)->image32, &r, 1, "Brush");
    EXPECT_FALSE(h.undo.LastPushFailed());
    EXPECT_EQ(h.undo.count, 2);
}

// A stroke record over a large painted layer puts back exactly the pixels
// it was pushed with.
TEST(UndoHistory, AStrokeRecordRoundTripsExactly) {
    kvtest::EngineDoc d;
    // A 9 × 6 tile grid with a sparse pattern reaching most tiles.
    d.doc.Initialize(1100, 700);
    CMangaLayer* l = d.Add(LayerType32Bpp);
    for (int y = 0; y < 700; y += 2)
        for (int x = (y * 7) % 13; x < 1100; x += 5) PointSet(&l->image32, x, y, Pix<TBpp32>(x ^ y));
    Tile32 before;
    before.Copy(l->image32);
    CMangaUndo undo(&d.doc);
    const NRECT stroke(37, 21, 1000, 650);
    // The record is pushed before the change, as a stroke would be.
    undo.PushUndoRect(l->image32, &stroke, 0, "Brush");
    kvtest::FillRect(l->image32, 40, 30, 900, 600, TBpp32(0xFF0000FFu));
    const TUndoData* rec = undo.PopUndo(d.doc);
    ASSERT_NE(rec, nullptr);
    // Applying the undo record's packed pixels restores the state before the fill.
    ASSERT_TRUE(rec->packed32->Deflate(l->image32));
    EXPECT_TRUE(kvtest::SamePixels(l->image32, before));
    const TUndoData* twin = undo.PopRedo();
    // The twin holds the filled pixels, so applying it redoes the fill.
    ASSERT_TRUE(twin->packed32->Deflate(l->image32));
    EXPECT_EQ(PointGet(&l->image32, 500, 300).value, 0xFF0000FFu);
}

// --- twins --------------------------------------------------------------------------------

// Each kind: push, change the document, undo; the twin then holds the
// document as it was at the undo, and redo returns it.
TEST(UndoHistory, UndoCapturesEachKindsTwin) {
    const NRECT rect(10, 20, 150, 60);
    struct Row {
        const char* name;
        std::function<void(History&)> push;
        std::function<void(History&)> change;
        std::function<void(History&, const TUndoData&)> check;
    };
    auto none = [](History&) {};
    // Each row has a push, a change made after the push, and a check of the twin built at the
    // undo.
    const std::vector<Row> rows = {
        {"core", [](History& h) { h.undo.PushUndoCore(h.d.doc, "Resize"); }, [](History& h) { h.Layer(0)->id = 70; },
         [](History&, const TUndoData& t) {
             ASSERT_NE(t.engine, nullptr);
             ASSERT_EQ(t.engine->count, 4);
             // The twin is a whole-engine snapshot of all four layers, showing id 70 set after the
             // push.
             EXPECT_EQ((*t.engine->layers)[0]->layer->id, 70);
             EXPECT_EQ(t.engine->active, 1);
         }},
        {"dpi", [](History& h) { h.undo.PushUndoDpi(600, 350, "Dpi"); }, none,
         [](History&, const TUndoData& t) { EXPECT_EQ(t.a, 350); }},
        {"background", [](History& h) { h.undo.PushUndoBG(h.d.doc, "BG Color"); },
         [](History& h) {
             h.d.doc.checkerBG = false;
             h.d.doc.bgColor = TBpp32(0xFF102030u);
         },
         [](History&, const TUndoData& t) {
             // Checker off gives a = 0; b, c and d hold the three low bytes of bgColor.
             EXPECT_EQ(t.a, 0);
             EXPECT_EQ(t.b, 0x10);
             EXPECT_EQ(t.c, 0x20);
             EXPECT_EQ(t.d, 0x30);
         }},
        {"rotate", [](History& h) { h.undo.PushUndoRotate(UndoRotate, UndoRot180, "Rotate (180)"); }, none,
         [](History&, const TUndoData& t) { EXPECT_EQ(t.rotation, UndoRot180); }},
        {"rect 32", [&](History& h) { h.undo.PushUndoRect(h.Layer(1)->image32, &rect, 1, "Brush"); },
         [](History& h) { PointSet(&h.Layer(1)->image32, 20, 30, TBpp32(0xFF0000FFu)); },
         [&](History& h, const TUndoData& t) {
             EXPECT_EQ(t.rect, rect);
             EXPECT_EQ(t.a, 1);
             ASSERT_NE(t.packed32, nullptr);
             Tile32 out;
             ASSERT_TRUE(out.Resize(300, 200));
             ASSERT_TRUE(t.packed32->Deflate(out));
             // The twin shows the pixel changed after the push and a neighbour unchanged.
             EXPECT_EQ(PointGet(&out, 20, 30).value, 0xFF0000FFu);
             EXPECT_EQ(PointGet(&out, 21, 30).value, PointGet(&h.Layer(1)->image32, 21, 30).value);
         }},
        {"rect 64", [&](History& h) { h.undo.PushUndoRect(h.Layer(2)->image64, &rect, 2, "Brush"); },
         [](History& h) { h.Layer(2)->image64.Clear(); },
         [](History&, const TUndoData& t) {
             ASSERT_NE(t.packed64, nullptr);
             Tile64 out;
             ASSERT_TRUE(out.Resize(300, 200));
             out.SetTileColor(0, 0, Pix<TBpp64>(3));
             ASSERT_TRUE(t.packed64->Deflate(out));
             // The layer was cleared, so the twin's empty entries reset tile (0, 0) from 3 and
             // allocate nothing.
             EXPECT_EQ(out.TileColor(0, 0).value, 0u);
             EXPECT_EQ(out.AllocatedTileCount(), 0);
         }},
        {"selection of flat tiles",
         [&](History& h) { h.undo.PushUndoSelectRect(h.Select()->mask, &rect, 0, SelectTypeNone, "Select (Rect)"); },
         [](History& h) {
             Tile8& m = h.Select()->mask;
             for (int r = 0; r < m.Rows(); ++r)
                 for (int c = 0; c < m.Cols(); ++c) m.SetTileColor(c, r, TBpp8(255));
             h.Select()->type = SelectTypeAll;
         },
         [](History&, const TUndoData& t) {
             EXPECT_EQ(t.selectType, SelectTypeShape) << "never all";
             ASSERT_NE(t.packed8, nullptr);
         }},
        {"layer", [](History& h) { h.undo.PushUndoLayer(h.Layer(2), 2, "Layer"); },
         [](History& h) { h.Layer(2)->id = 55; },
         [](History&, const TUndoData& t) {
             EXPECT_EQ(t.a, 2);
             // The twin copies layer 2 as it is at the undo, with id 55.
             EXPECT_EQ(t.layerA->layer->id, 55);
         }},
        {"layer and selection", [](History& h) { h.undo.PushUndoLayerSelect(h.Layer(0), 0, h.Select(), "Cut"); },
         [](History& h) { kvtest::FillRect(h.Select()->mask, 0, 0, 10, 10, TBpp8(200)); },
         [](History&, const TUndoData& t) {
             ASSERT_NE(t.packed8, nullptr);
             Tile8 out;
             ASSERT_TRUE(out.Resize(300, 200));
             ASSERT_TRUE(t.packed8->Deflate(out));
             // The twin's mask holds the 200 painted after the push, and a layer copy is kept too.
             EXPECT_EQ(PointGet(&out, 5, 5).value, 200);
             EXPECT_NE(t.layerA, nullptr);
         }},
        {"range, last before first", [](History& h) { h.undo.PushUndoLayerRange(h.d.doc, 2, 1, "Filter"); }, none,
         [](History&, const TUndoData& t) {
             // An inverted range packs no layers but keeps both indices.
             EXPECT_EQ(t.engine->count, 0);
             EXPECT_EQ(t.a, 2);
             EXPECT_EQ(t.b, 1);
         }},
        {"layer list",
         [](History& h) {
             h.undo.PushUndoLayerIndex(h.d.doc, {0, 2}, "Filter");
         },
         [](History& h) { h.Layer(2)->id = 66; },
         [](History&, const TUndoData& t) {
             EXPECT_EQ(t.listA, (std::vector<int32_t>{0, 2}));
             // Layers are packed in list order, so the second entry is layer 2.
             EXPECT_EQ((*t.engine->layers)[1]->layer->id, 66);
         }},
        {"layer add", [](History& h) { h.undo.PushUndoLayerAdd(3, "Layer (Add)"); }, none,
         [](History&, const TUndoData& t) {
             EXPECT_EQ(t.a, 3);
             // Index 3 is the vector layer, copied with its one object.
             EXPECT_TRUE(t.layerA->layer->IsVector());
             EXPECT_EQ(t.layerA->layer->objects.Count(), 1);
         }},
        {"layer delete", [](History& h) { h.undo.PushUndoLayerDelete(h.Layer(1), 1, "Layer (Delete)"); }, none,
         [](History&, const TUndoData& t) {
             EXPECT_EQ(t.a, 1);
             // The delete twin keeps only the index, with no layer copy.
             EXPECT_EQ(t.layerA, nullptr);
         }},
        {"one layer moved", [](History& h) { h.undo.PushUndoLayerInsert(h.d.doc, 3, 0, "Layer (Insert)"); },
         [](History& h) { h.Layer(0)->parentId = 9; },
         [](History&, const TUndoData& t) {
             EXPECT_EQ(t.a, 3);
             EXPECT_EQ(t.b, 0);
             // listA holds each layer's parentId, −1 where never set, so layer 0 shows 9.
             EXPECT_EQ(t.listA, (std::vector<int32_t>{9, -1, -1, -1}));
         }},
        {"layers moved", [](History& h) { h.undo.PushUndoLayerInserts(h.d.doc, "Layer (Inserts)"); },
         [](History& h) {
             h.Layer(3)->id = 8;
             h.d.doc.SetActive(2);
         },
         [](History&, const TUndoData& t) {
             // listB is the layer ids in order, with layer 3's new id 8, and a is the new active
             // index.
             EXPECT_EQ(t.listB, (std::vector<int32_t>{1, 2, 3, 8}));
             EXPECT_EQ(t.listA, (std::vector<int32_t>{-1, -1, -1, -1}));
             EXPECT_EQ(t.a, 2);
         }},
        {"merge", [](History& h) { h.undo.PushUndoLayerMerge(h.Layer(1), 1, h.Layer(0), 0, true, "Merge Down"); }, none,
         [](History&, const TUndoData& t) {
             EXPECT_EQ(t.a, 1);
             EXPECT_EQ(t.b, 0);
             // The indices go to a and b and the true flag to c as 1.
             EXPECT_EQ(t.c, 1);
         }},
        {"link groups", [](History& h) { h.undo.PushUndoGroup(h.d.doc, "Link"); },
         [](History& h) { h.Layer(1)->group = 4; },
         [](History&, const TUndoData& t) {
             // listA holds each layer's group, showing 4 on layer 1.
             EXPECT_EQ(t.listA, (std::vector<int32_t>{-1, 4, -1, -1}));
         }},
        {"properties", [](History& h) { h.undo.PushUndoLayerProp(0, *h.Layer(0)->Prop(), "Layer Property"); },
         [](History& h) { h.Layer(0)->prop.alpha = 12; },
         [](History&, const TUndoData& t) {
             EXPECT_EQ(t.a, 0);
             // The twin holds layer 0's properties as they are at the undo.
             EXPECT_EQ(t.layerProp.alpha, 12);
         }},
        {"properties of several",
         [](History& h) {
             h.undo.PushUndoLayerProps(h.d.doc, {2, 9}, "Clipping");
         },
         [](History& h) {
             h.Layer(2)->prop.clipping = true;
             h.Layer(2)->prop.alpha = 40;
         },
         [](History&, const TUndoData& t) {
             // There is one entry per listed index; index 9 names no layer and gets an entry with
             // clipping false. Alpha 40 shows up as opacity.
             ASSERT_EQ(t.props.size(), 2u);
             EXPECT_TRUE(t.props[0].clipping);
             EXPECT_EQ(t.props[0].opacity, 40);
             EXPECT_FALSE(t.props[1].clipping);
         }},
        {"visibility", [](History& h) { h.undo.PushUndoLayerVisibles(h.d.doc, "Layer Visible"); },
         [](History& h) { h.Layer(2)->prop.visible = false; },
         [](History&, const TUndoData& t) {
             // Visibility is kept as 1 or 0 per layer.
             EXPECT_EQ(t.listA, (std::vector<int32_t>{1, 1, 0, 1}));
         }},
        {"layer move", [](History& h) { h.undo.PushUndoLayerMove(h.Layer(0), 0, 5, -6, "Move"); }, none,
         [](History&, const TUndoData& t) {
             // The offsets 5 and −6 land in b and c.
             EXPECT_EQ(t.b, 5);
             EXPECT_EQ(t.c, -6);
         }},
        {"part move of a 64-bit layer, all selected",
         [&](History& h) { h.undo.PushUndoLayerMovePart(h.Layer(2), 2, h.Select(), &rect, "Move Selected"); },
         [](History& h) {
             kvtest::FillRect(h.Layer(2)->image64, 10, 20, 10, 10, Pix<TBpp64>(9));
             Tile8& m = h.Select()->mask;
             for (int r = 0; r < m.Rows(); ++r)
                 for (int c = 0; c < m.Cols(); ++c) m.SetTileColor(c, r, TBpp8(255));
         },
         [&](History&, const TUndoData& t) {
             // The twin copies the rectangle's pixels, so its (0, 0) is layer pixel (10, 20),
             // painted after the push.
             EXPECT_EQ(t.rect, rect);
             ASSERT_NE(t.image64, nullptr);
             EXPECT_EQ(t.image64->Width(), rect.w);
             EXPECT_EQ(PointGet(t.image64.get(), 0, 0).value, Pix<TBpp64>(9).value);
             EXPECT_EQ(t.selectType, SelectTypeShape) << "a select-all mask is a selection";
             ASSERT_NE(t.selectCopy, nullptr);
             EXPECT_EQ(t.selectCopy->TileColor(0, 0).value, 255);
         }},
        {"part copy of an 8-bit layer",
         [&](History& h) { h.undo.PushUndoLayerMovePartCopy(h.Layer(0), 0, &rect, "Copy Selected"); },
         [](History& h) { PointSet(&h.Layer(0)->image8, 12, 22, TBpp8(77)); },
         [&](History&, const TUndoData& t) {
             ASSERT_NE(t.image8, nullptr);
             // Pixel (2, 2) of the copy is layer pixel (12, 22); a copy keeps no selection.
             EXPECT_EQ(PointGet(t.image8.get(), 2, 2).value, 77);
             EXPECT_EQ(t.selectCopy, nullptr);
         }},
        {"object", [](History& h) { h.undo.PushUndoVector(h.Layer(3)->objects.Item(0), 3, 0, "Vector"); },
         [](History& h) { h.Layer(3)->objects.Item(0)->SetRect(7, 8, 9, 10); },
         [](History&, const TUndoData& t) {
             ASSERT_NE(t.object, nullptr);
             EXPECT_EQ(t.object->rect, NRECT(7, 8, 9, 10));
         }},
        {"object properties",
         [](History& h) { h.undo.PushUndoVectorProp(h.Layer(3)->objects.Item(0)->prop, 3, 0, "Vector Property"); },
         [](History& h) { h.Layer(3)->objects.Item(0)->prop.visible = false; },
         [](History&, const TUndoData& t) { EXPECT_FALSE(t.objectProp.visible); }},
        {"object move", [](History& h) { h.undo.PushUndoVectorMoves(h.Layer(3), 3, 2.7, -1.2, "Vector (Move)"); }, none,
         [](History&, const TUndoData& t) {
             EXPECT_EQ(t.listA, (std::vector<int32_t>{0}));
             // The fractional offsets are kept as doubles in d0 and d1.
             EXPECT_EQ(t.d0, 2.7);
             EXPECT_EQ(t.d1, -1.2);
         }},
        {"material add",
         [](History& h) {
             Tile32 img;
             img.Resize(20, 20);
             kvtest::FillRect(img, 0, 0, 20, 20, Pix<TBpp32>(4));
             h.undo.PushUndoMatAdd(h.Layer(1), 1, &img, "Add Material");
         },
         none,
         [](History&, const TUndoData& t) {
             // c is the frame-rect kind; d3 and d4 carry the frame's y1 of 50 and fw of 3 set in
             // History.
             EXPECT_EQ(t.b, 0);
             EXPECT_EQ(t.c, CMangaLayerOverlayData::KindFrameRect);
             EXPECT_EQ(t.d3, 50);
             EXPECT_EQ(t.d4, 3);
             ASSERT_NE(t.image32, nullptr);
             EXPECT_EQ(PointGet(t.image32.get(), 19, 19).value, Pix<TBpp32>(4).value);
         }},
        {"material placement", [](History& h) { h.undo.PushUndoMatMove(h.Layer(1), 1, "Move Material"); },
         [](History& h) { h.Layer(1)->overlay.list.Item(0)->SetFrameRectPos(1, 2, 3, 4, 5); },
         [](History&, const TUndoData& t) {
             // SetFrameRectPos(1, 2, 3, 4, 5) after the push shows up as d0 = 1, d3 = 4 and d4 =
             // 5.
             EXPECT_EQ(t.d0, 1);
             EXPECT_EQ(t.d3, 4);
             EXPECT_EQ(t.d4, 5);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        History h;
        row.push(h);
        // A row whose push failed would leave nothing to undo.
        ASSERT_FALSE(h.undo.LastPushFailed());
        row.change(h);
        TUndoData* rec = h.undo.PopUndo(h.d.doc);
        ASSERT_NE(rec, nullptr);
        // PopUndo builds the twin, and this flag shows whether that failed.
        EXPECT_FALSE(h.undo.LastTwinFailed());
        TUndoData* twin = h.undo.NextRedo();
        ASSERT_NE(twin, nullptr);
        // The twin has the undone record's kind and label.
        EXPECT_EQ(twin->kind, rec->kind);
        EXPECT_EQ(twin->label, rec->label);
        row.check(h, *twin);
        // PopRedo hands back the same twin NextRedo showed.
        EXPECT_EQ(h.undo.PopRedo(), twin);
    }
}

// The numbers between the kinds name none.
TEST(UndoHistory, GapsBetweenKindsNameNoKind) {
    // Numbers around the kinds' ranges, including −1, must not count as undo types; the second
    // list holds known kinds.
    for (int k : {-1, 4, 9, 15, 19, 23, 29, 32, 39, 44, 49, 52, 59, 63, 69, 74, 79, 87, 89, 94})
        EXPECT_FALSE(IsUndoType(k)) << k;
    for (int k : {0, 3, 10, 14, 22, 31, 43, 51, 62, 73, 86, 93}) EXPECT_TRUE(IsUndoType(k)) << k;
}

}  // namespace
