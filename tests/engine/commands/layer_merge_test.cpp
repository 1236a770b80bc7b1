// Merging: everything into one layer with and without the options, down,
// a folder, and the marked layers gathered into a new folder; the table after,
// the merged pixels, one entry under its label, the edited flag, and an exact
// undo and redo.
#include <gtest/gtest.h>

#include <vector>

#include "engine/commands/layer_stack.h"
#include "engine/document/compositor.h"
#include "engine/document/vector_object.h"
#include "engine/image/point_access.h"
#include "tests/engine/commands/layer_stack_support.h"
#include "tests/support/image_test_support.h"

namespace {

using namespace neet;
using kvtest::CommandDoc;
using kvtest::DocSnapshot;
using kvtest::LayerRow;

// One-letter aliases for the layer kinds used in the kvtest::Stack rows. In a row, the second
// number is the layer id, and a third number, where present, is the id of the folder that holds
// it.
constexpr TLayerType R = LayerType32Bpp;
constexpr TLayerType F = LayerTypeFolder;
constexpr TLayerType V = LayerTypeVector;
constexpr TLayerType T = LayerTypeText;

// Bottom to top: a painted layer, a folder holding a hidden and a visible
// painted layer, a vector layer with a shape and a text object, a text
// layer, and a hidden top-level layer; on a white background.
void Page(CommandDoc& f) {
    // Indices 0…6 hold ids 1…7. Ids 2 and 3 sit in folder 4, id 5 is the vector layer (index 4)
    // and id 6 is the text layer (index 5). Index 0 is active.
    kvtest::Stack(f, {{R, 1}, {R, 2, 4}, {R, 3, 4}, {F, 4}, {V, 5}, {T, 6}, {R, 7}}, 0);
    PointSet(&f.Layer(0)->image32, 10, 10, TBpp32(0x80FF0000u));
    PointSet(&f.Layer(1)->image32, 20, 20, TBpp32(0xFF00FF00u));
    f.Layer(1)->SetVisible(false);
    PointSet(&f.Layer(2)->image32, 30, 30, TBpp32(0xFF0000FFu));
    PointSet(&f.Layer(6)->image32, 40, 40, TBpp32(0xFF123456u));
    f.Layer(6)->SetVisible(false);
    CMangaVector* shape = f.doc.AddVector(f.Layer(4), 0);
    shape->prop.type = VectorRect;
    shape->rect = NRECT(50, 50, 20, 20);
    CMangaVector* text = f.doc.AddVector(f.Layer(4), 1);
    text->prop.type = VectorText;
    // Each layer is updated after it is painted, so the compositor and the merge see the new
    // pixels.
    for (int i = 0; i < f.doc.layers.Count(); ++i) f.Layer(i)->OnUpdate();
    f.doc.checkerBG = false;
    f.doc.bgColor = TBpp32(0xFFFFFFFFu);
    // Saved last, so the IsEdit check in ExpectOneEntry reflects only the command under test.
    f.doc.Save();
}

// Renders the whole document, at canvas size, into image over bg. When hideText is true, text is
// hidden. The result is the expected merged pixels, drawn before the command changes anything.
void Composite(CMangaEngine& doc, TBpp32 bg, bool hideText, Tile32& image) {
    image.Resize(doc.width, doc.height);
    CRasterizeOption option;
    option.bgColor = bg;
    option.hideText = hideText;
    RasterizeFast(&image, nullptr, &doc, option, nullptr);
}

// The ASSERT stops the test when the count is not 1, because NextUndo would otherwise be read
// without a single entry to read.
void ExpectOneEntry(CommandDoc& f, const char* label) {
    ASSERT_EQ(f.undo.count, 1);
    EXPECT_EQ(f.undo.NextUndo()->label, label);
    EXPECT_TRUE(f.doc.IsEdit());
    EXPECT_TRUE(kvtest::FolderTreeIntact(f.doc));
}

// With no options, the document's white background is composited in. So (200, 200), where nothing
// is painted, comes out opaque white.
TEST(LayerMerge, AllWithoutOptionsCompositesTheBackground) {
    CommandDoc f;
    Page(f);
    kvtest::Settle(f);
    const DocSnapshot before(f.doc);
    Tile32 expected;
    Composite(f.doc, f.doc.bgColor, false, expected);
    EventLayerMergeAll(f.event.get());
    ASSERT_EQ(f.doc.layers.Count(), 1);
    EXPECT_TRUE(f.Layer(0)->Is32Bpp());
    EXPECT_TRUE(kvtest::SamePixels(f.Layer(0)->image32, expected));
    EXPECT_EQ(PointGet(&f.Layer(0)->image32, 200, 200), TBpp32(0xFFFFFFFFu));
    ExpectOneEntry(f, "Merge All");
    // Undoes and redoes the merge against `before`, with mark {0} and active index 0 restored.
    kvtest::RoundTrip(f, before, {0}, 0, {true, false});
}

// A default-constructed CLayerMergeInfo has every option off. The expected image is drawn over
// transparent black, so the unpainted (200, 200) stays 0.
TEST(LayerMerge, AllWithEveryOptionOffLeavesOneLayerWithoutBackground) {
    CommandDoc f;
    Page(f);
    kvtest::Settle(f);
    const DocSnapshot before(f.doc);
    Tile32 expected;
    Composite(f.doc, TBpp32(0), false, expected);
    const CLayerMergeInfo none;
    EventLayerMergeAll(f.event.get(), &none);
    ASSERT_EQ(f.doc.layers.Count(), 1);
    EXPECT_TRUE(f.Layer(0)->Is32Bpp());
    EXPECT_TRUE(kvtest::SamePixels(f.Layer(0)->image32, expected));
    EXPECT_EQ(PointGet(&f.Layer(0)->image32, 200, 200), TBpp32(0u));
    // After the merge, only the single merged layer is marked.
    EXPECT_EQ(kvtest::Marks(f.doc), std::vector<int>{0});
    // The background stays as it was.
    EXPECT_FALSE(f.doc.checkerBG);
    ExpectOneEntry(f, "Merge All");
    kvtest::RoundTrip(f, before, {0}, 0, {true, false});
}

TEST(LayerMerge, TheOptionsKeepHiddenLayersAndText) {
    // The braces in each row set the first three fields of CLayerMergeInfo in order: keep hidden,
    // keep text, background.
    const struct {
        const char* name;
        CLayerMergeInfo info;
        std::vector<int> keptIds;  // bottom to top, above the merged layer
        int vectorObjects;         // left in the vector layer, −1 when it went
    } rows[] = {
        {"keep hidden: the hidden member keeps its folder", {true, false, false}, {2, 4, 7}, -1},
        {"keep text: the text layer and the vector layer's text object", {false, true, false}, {5, 6}, 1},
        {"both", {true, true, false}, {2, 4, 5, 6, 7}, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        CommandDoc f;
        Page(f);
        kvtest::Settle(f);
        const DocSnapshot before(f.doc);
        // The merged image is drawn before anything is removed, hidden
        // layers and (with keep text) text left out as the compositor does.
        Tile32 expected;
        // Passing keepText as hideText leaves the kept text out of the expected image.
        Composite(f.doc, TBpp32(0), r.info.keepText, expected);
        EventLayerMergeAll(f.event.get(), &r.info);
        ASSERT_EQ(f.doc.layers.Count(), static_cast<int>(r.keptIds.size()) + 1);
        EXPECT_TRUE(kvtest::SamePixels(f.Layer(0)->image32, expected));
        // The kept layers sit above the merged layer at index 0, bottom to top in the listed
        // order.
        for (size_t k = 0; k < r.keptIds.size(); ++k) EXPECT_EQ(f.Layer(static_cast<int>(k) + 1)->id, r.keptIds[k]);
        const CMangaLayer* vector = f.doc.FindLayerByID(5);
        if (r.vectorObjects < 0) {
            EXPECT_EQ(vector, nullptr);
        } else {
            ASSERT_NE(vector, nullptr);
            ASSERT_EQ(vector->objects.Count(), r.vectorObjects);
            EXPECT_EQ(vector->objects.Item(0)->prop.type, VectorText);
        }
        EXPECT_EQ(f.doc.layers.Current(), 0);
        ExpectOneEntry(f, "Merge All");
        kvtest::RoundTrip(f, before, {0}, 0, {true, false});
    }
}

// The expected image is composited over the white bgColor that Page set. After the merge, the
// document switches to the checkerboard with a zero bgColor, because the white now lives in the
// merged layer.
TEST(LayerMerge, TheBackgroundOptionMakesAnOpaqueLayerOverTheCheckerboard) {
    CommandDoc f;
    Page(f);
    kvtest::Settle(f);
    const DocSnapshot before(f.doc);
    Tile32 expected;
    Composite(f.doc, TBpp32(0xFFFFFFFFu), false, expected);
    CLayerMergeInfo info;
    info.background = true;
    EventLayerMergeAll(f.event.get(), &info);
    ASSERT_EQ(f.doc.layers.Count(), 1);
    EXPECT_TRUE(kvtest::SamePixels(f.Layer(0)->image32, expected));
    EXPECT_EQ(PointGet(&f.Layer(0)->image32, 200, 200), TBpp32(0xFFFFFFFFu));
    EXPECT_TRUE(f.doc.checkerBG);
    EXPECT_EQ(f.doc.bgColor, TBpp32(0u));
    ExpectOneEntry(f, "Merge All");
    kvtest::RoundTrip(f, before, {0}, 0, {true, false});
}

TEST(LayerMerge, DownBlendsIntoTheLayerBelowAndRefusesAtTheBottom) {
    CommandDoc f;
    kvtest::Stack(f, {{R, 1}, {R, 2}}, 0);
    PointSet(&f.Layer(1)->image32, 5, 5, TBpp32(0xFF00FF00u));
    f.Layer(1)->OnUpdate();
    // The active layer is index 0, the bottom one, so there is nothing below it. The stack, the
    // undo list and the edited flag must stay as they were.
    EventLayerMergeDown(f.event.get());
    EXPECT_EQ(f.doc.layers.Count(), 2);
    EXPECT_EQ(f.undo.count, 0);
    EXPECT_FALSE(f.doc.IsEdit());

    // A pair that does not blend (8 bits onto 1 bit) leaves no entry: its
    // undo would put the upper layer back a second time.
    f.Layer(0)->kind = LayerType1Bpp;
    f.Layer(0)->Initialize(CommandDoc::kWidth, CommandDoc::kHeight);
    f.Layer(1)->kind = LayerType8Bpp;
    f.Layer(1)->Initialize(CommandDoc::kWidth, CommandDoc::kHeight);
    f.doc.SetActive(1);
    EventLayerMergeDown(f.event.get());
    EXPECT_EQ(f.doc.layers.Count(), 2);
    EXPECT_EQ(f.undo.count, 0);

    // The stack is rebuilt with the upper layer (index 1) active, so merging down is possible.
    kvtest::Stack(f, {{R, 1}, {R, 2}}, 1);
    PointSet(&f.Layer(1)->image32, 5, 5, TBpp32(0xFF00FF00u));
    f.Layer(1)->OnUpdate();
    kvtest::Settle(f);
    const DocSnapshot before(f.doc);
    EventLayerMergeDown(f.event.get());
    ASSERT_EQ(f.doc.layers.Count(), 1);
    EXPECT_EQ(f.Layer(0)->id, 1);
    // The merged layer keeps the lower layer's id, 1, and carries the upper layer's pixel.
    EXPECT_EQ(PointGet(&f.Layer(0)->image32, 5, 5), TBpp32(0xFF00FF00u));
    ExpectOneEntry(f, "Merge Down");
    kvtest::RoundTrip(f, before, {1}, 1);
}

// The folder (id 4, at index 3) is active. After the merge, the table holds id 1, the merged layer
// and id 5. The merged layer takes the folder's name, sits at top level, holds both members'
// pixels, and becomes active.
TEST(LayerMerge, AFolderBecomesOneLayerInItsPlace) {
    CommandDoc f;
    kvtest::Stack(f, {{R, 1}, {R, 2, 4}, {R, 3, 4}, {F, 4}, {R, 5}}, 3);
    f.Layer(3)->SetName(L"Inks");
    PointSet(&f.Layer(1)->image32, 5, 5, TBpp32(0xFF00FF00u));
    PointSet(&f.Layer(2)->image32, 6, 6, TBpp32(0xFF0000FFu));
    for (int i = 0; i < f.doc.layers.Count(); ++i) f.Layer(i)->OnUpdate();
    kvtest::Settle(f);
    const DocSnapshot before(f.doc);
    EventLayerMergeFolder(f.event.get());
    ASSERT_EQ(f.doc.layers.Count(), 3);
    const CMangaLayer* merged = f.Layer(1);
    EXPECT_TRUE(merged->Is32Bpp());
    EXPECT_EQ(merged->Name(), L"Inks");
    EXPECT_EQ(merged->parentId, -1);
    EXPECT_EQ(PointGet(&merged->image32, 5, 5), TBpp32(0xFF00FF00u));
    EXPECT_EQ(PointGet(&merged->image32, 6, 6), TBpp32(0xFF0000FFu));
    EXPECT_EQ(f.doc.layers.Current(), 1);
    ExpectOneEntry(f, "Merge Folder");
    kvtest::RoundTrip(f, before, {3}, 3, {true, false});
}

// In each row, the new folder takes an id one above the highest existing id: 6 for the rows with
// ids up to 5, and 5 for the others.
TEST(LayerMerge, CombineGathersTheMarkedLayersInANewFolder) {
    const struct {
        const char* name;
        std::vector<LayerRow> before;
        int active;
        std::vector<int> marks;
        std::vector<LayerRow> after;
        int activeAfter;
    } rows[] = {
        {"three marked, two of them in a folder",
         {{R, 1}, {R, 2, 4}, {R, 3, 4}, {F, 4}, {R, 5}},
         2,
         {0, 1, 2},
         {{R, 1, 6}, {R, 2, 6}, {R, 3, 6}, {F, 6, 4}, {F, 4}, {R, 5}},
         3},
        {"a marked folder keeps its members",
         {{R, 1}, {R, 2, 3}, {F, 3}, {R, 4}},
         3,
         {2, 3},
         {{R, 1}, {R, 2, 3}, {F, 3, 5}, {R, 4, 5}, {F, 5}},
         4},
        {"layers apart are gathered into one run",
         {{R, 1}, {R, 2}, {R, 3}, {R, 4}},
         2,
         {0, 2},
         {{R, 2}, {R, 1, 5}, {R, 3, 5}, {F, 5}, {R, 4}},
         3},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        CommandDoc f;
        kvtest::Stack(f, r.before, r.active, r.marks);
        kvtest::Settle(f);
        const DocSnapshot before(f.doc);
        EventLayerCombineInFolder(f.event.get());
        EXPECT_TRUE(kvtest::TableIs(f.doc, r.after));
        EXPECT_EQ(f.doc.layers.Current(), r.activeAfter);
        // Afterwards, only the new folder is marked.
        EXPECT_EQ(kvtest::Marks(f.doc), std::vector<int>{r.activeAfter});
        ExpectOneEntry(f, "Combine In Folder");
        kvtest::RoundTrip(f, before, r.marks, r.active, {true, false});
    }
}

}  // namespace
