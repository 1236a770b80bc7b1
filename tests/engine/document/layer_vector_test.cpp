/*
 * Tests the vector-object operations of CMangaLayer: where a new object is inserted, the common
 * type of the selection, the mean centre of the rotatable selection, deleting, adding rotation,
 * the added-object counter, and drawing objects in bands of 256 rows. VDoc builds a document with
 * one vector layer and one object per listed type. Select replaces the object marks, so each test
 * calls Select before it queries the layer. Raster layers are checked to answer false or draw
 * nothing.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "document_test_support.h"
#include "engine/document/engine.h"
#include "tests/support/report_clock.h"

namespace neet {
namespace {

// A vector layer holding objects of the given types, the last one current.
struct VDoc : kvtest::EngineDoc {
    // The canvas defaults to 100 × 100. Each listed type becomes one object, appended in list
    // order.
    explicit VDoc(std::initializer_list<int> types, int w = 100, int h = 100) {
        doc.Initialize(w, h);
        layer = Add(LayerTypeVector, 1);
        // add(nullptr) appends a new object and returns it, so its type can be written on the same
        // line.
        for (int t : types) layer->objects.add(nullptr)->prop.type = t;
    }
    // ClearSelected runs first so the marks replace any earlier ones. An empty list leaves nothing
    // selected.
    void Select(std::initializer_list<int> marks) {
        layer->objects.ClearSelected();
        for (int i : marks) layer->objects.SetSelected(i, true);
    }
    CMangaLayer* layer;
};

// Traced from the rows: with more than one mark, the index is the highest mark plus one (marks 1
// and 3 give 4). With a single mark, it is the current index plus one (current 1 with mark 4 gives
// 2). An empty layer gives 0.
TEST(LayerVector, WhereANewObjectGoes) {
    struct Row {
        const char* name;
        int count, current;
        std::initializer_list<int> marks;
        int want;
    } const rows[] = {
        {"an empty layer", 0, 0, {}, 0},
        {"above the current object", 5, 3, {3}, 4},
        {"above the highest of two marks", 5, 0, {1, 3}, 4},
        {"above the current one, whatever one mark says", 5, 1, {4}, 2},
    };
    for (const Row& r : rows) {
        // The layer starts with no objects, so `count` plain objects are added and the current
        // index is set explicitly.
        VDoc d({});
        for (int i = 0; i < r.count; ++i) d.layer->objects.add(nullptr);
        d.layer->objects.entries.SetCurrent(r.current);
        d.Select(r.marks);
        EXPECT_EQ(d.layer->VectorAddIndex(), r.want) << r.name;
    }
}

// A rectangle and a text object together have no common type, so the call returns false. Two text
// objects return true and report VectorText.
TEST(LayerVector, TheTypeOfTheSelection) {
    VDoc d({VectorRect, VectorText, VectorText, VectorEllipse});
    int type = -1;
    d.Select({0, 1});
    EXPECT_FALSE(d.layer->SelectedVectorType(&type));
    d.Select({1, 2});
    EXPECT_TRUE(d.layer->SelectedVectorType(&type));
    EXPECT_EQ(type, VectorText);
    // With nothing selected the call succeeds without writing, so `type` is reset to see that it
    // stays untouched.
    type = -1;
    d.Select({});
    EXPECT_TRUE(d.layer->SelectedVectorType(&type));
    EXPECT_EQ(type, -1) << "nothing selected: untouched";
    EXPECT_TRUE(d.layer->HasTextObject());
    EXPECT_TRUE(d.layer->VectorVisible());
    // VectorVisible turns false only once all four objects are hidden.
    for (int i = 0; i < 4; ++i) d.layer->objects.Item(i)->prop.visible = false;
    EXPECT_FALSE(d.layer->VectorVisible());

    // A 32-bit raster layer has no objects, so both queries answer false.
    CMangaLayer* raster = d.Add(LayerType32Bpp, 2);
    EXPECT_FALSE(raster->SelectedVectorType(&type));
    EXPECT_FALSE(raster->HasTextObject());
}

// None of a rectangle, a text object or a comic object is rotatable, so the centre count is 0. The
// outputs start at 7 to show they are overwritten with zero.
TEST(LayerVector, NoCentreWithoutRotatableObjects) {
    VDoc d({VectorRect, VectorText, VectorComic});
    d.Select({0, 1, 2});
    double x = 7, y = 7;
    EXPECT_EQ(d.layer->VectorCenter(&x, &y), 0);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
    x = y = 7;
    // Of the listed indices, 5 and −1 are outside the list, and 0 and 2 are not rotatable, so
    // nothing is averaged.
    EXPECT_EQ(d.layer->VectorCenter({0, 2, 5, -1}, &x, &y), 0) << "indices outside the list are skipped";
    EXPECT_EQ(x, 0.0);
}

// The polygon and the line are rotatable but the rectangle is not. The centre is the plain mean of
// each counted object's RegionCenter, and the return value is how many were counted.
TEST(LayerVector, TheMeanCentreOfTheRotatableSelection) {
    VDoc d({VectorPolygon, VectorRect, VectorLine});
    d.layer->objects.Item(0)->SetPolygon({{0, 0}, {20, 0}, {20, 10}, {0, 10}}, false, 1.0);
    d.layer->objects.Item(1)->SetRect(50, 50, 10, 10);
    d.layer->objects.Item(2)->SetLine({{40, 60}, {60, 80}}, false, 1.0, 1.0);
    double cx[3], cy[3];
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(d.layer->objects.Item(i)->RegionCenter(&cx[i], &cy[i]));
    d.Select({0, 1, 2});
    double x = 0, y = 0;
    EXPECT_EQ(d.layer->VectorCenter(&x, &y), 2) << "the rectangle does not turn";
    EXPECT_DOUBLE_EQ(x, (cx[0] + cx[2]) / 2);
    EXPECT_DOUBLE_EQ(y, (cy[0] + cy[2]) / 2);
    // A single index averages one object, so the centre is that line's own region centre.
    EXPECT_EQ(d.layer->VectorCenter({2}, &x, &y), 1);
    EXPECT_DOUBLE_EQ(x, cx[2]);
}

// VectorDelete with no arguments removes the selected objects. The list overload removes the given
// objects. VectorSelect ignores indices 9 and −1 because they are outside the list.
TEST(LayerVector, DeletingTheSelectionOrAList) {
    VDoc d({VectorRect, VectorRect, VectorText, VectorRect, VectorLine});
    std::vector<CMangaVector*> all;
    for (int i = 0; i < 5; ++i) all.push_back(d.layer->objects.Item(i));

    d.Select({});
    d.layer->VectorDelete();
    EXPECT_EQ(d.layer->objects.Count(), 5) << "nothing selected, nothing deleted";

    d.layer->VectorSelect({1, 3, 9, -1});
    EXPECT_TRUE(d.layer->objects.Selected(1) && d.layer->objects.Selected(3));
    EXPECT_EQ(d.layer->objects.SelectedCount(), 2);
    d.layer->VectorDelete();
    // After objects 1 and 3 go, the originals 0, 2 and 4 close up to indices 0, 1 and 2, hence
    // all[i * 2]. The mark list shrinks with them.
    ASSERT_EQ(d.layer->objects.Count(), 3);
    EXPECT_EQ(d.layer->objects.marks.Count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(d.layer->objects.Item(i), all[static_cast<size_t>(i * 2)]);
    EXPECT_EQ(d.layer->objects.SelectedCount(), 1) << "the selection is adjusted";

    // Objects of another layer are not in this list.
    VDoc other({VectorRect});
    // Only pointers found in this layer's list are removed: the other layer's object is ignored
    // and all[2] is deleted, leaving all[0] and all[4].
    d.layer->VectorDelete({other.layer->objects.Item(0), all[2]});
    ASSERT_EQ(d.layer->objects.Count(), 2);
    EXPECT_EQ(d.layer->objects.Item(1), all[4]);
    EXPECT_EQ(other.layer->objects.Count(), 1);
}

// Each AddRoting call adds its angle to the pendingRotation of each selected object: 0.5 + 0.25 =
// 0.75 for objects 0 and 2. The unselected polygon stays at 0.
TEST(LayerVector, TurningAddsToTheSelectedObjectsAngles) {
    VDoc d({VectorLine, VectorPolygon, VectorRect});
    d.Select({0, 2});
    d.layer->AddRoting(0.5, 10, 10);
    d.layer->AddRoting(0.25, 10, 10);
    EXPECT_DOUBLE_EQ(d.layer->objects.Item(0)->pendingRotation, 0.75);
    EXPECT_DOUBLE_EQ(d.layer->objects.Item(1)->pendingRotation, 0.0);
    EXPECT_DOUBLE_EQ(d.layer->objects.Item(2)->pendingRotation, 0.75);
}

// SetVectorCount 7 followed by IncVectorCount returns 8. Deleting both objects afterwards leaves
// the counter at 8.
TEST(LayerVector, TheCountOfAddedObjectsOnlyRises) {
    VDoc d({VectorRect, VectorRect});
    d.layer->SetVectorCount(7);
    EXPECT_EQ(d.layer->IncVectorCount(), 8);
    d.layer->VectorSelect({0, 1});
    d.layer->VectorDelete();
    EXPECT_EQ(d.layer->VectorCount(), 8);
}

// The callbacks below capture nothing and record each (step, steps) report here. It is cleared
// before every render.
std::vector<std::pair<int, int>> gBands;

// The same objects are rendered once into a whole image and once into tiles band by band, and the
// two results must match pixel for pixel. The red rectangle covers rows 250–261, across the edge
// at row 256, so rows 255 and 256 both show it.
TEST(LayerVector, BandsDrawWhatTheWholeCanvasShows) {
    VDoc d({VectorRect, VectorEllipse, VectorRect}, 300, 600);
    d.layer->objects.Item(0)->SetRect(10, 250, 100, 12);  // across the first band's edge
    d.layer->objects.Item(0)->prop.color = TBpp32(0xFFFF0000u);
    d.layer->objects.Item(1)->SetEllipse(100, 400, 150, 150);
    d.layer->objects.Item(2)->SetRect(0, 0, 300, 600);
    d.layer->objects.Item(2)->prop.visible = false;
    CImage32 whole(300, 600);
    whole.Fill(TBpp32(0));
    d.layer->RenderObjects(&whole);
    Tile32 banded;
    banded.Resize(300, 600);
    d.layer->RenderObjects(&banded, nullptr);
    EXPECT_EQ(banded.PixelGet(50, 255).value, 0xFFFF0000u);
    EXPECT_EQ(banded.PixelGet(50, 256).value, 0xFFFF0000u);
    EXPECT_EQ(banded.PixelGet(50, 300).value, 0u) << "the hidden rectangle is not drawn";
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 300; ++x)
            ASSERT_EQ(banded.PixelGet(x, y).value, whole.PixelGet(x, y).value) << x << "," << y;
    EXPECT_EQ(banded.Tile(2, 0), nullptr) << "flat tiles are freed";
}

// From the rows: a render makes height / 256 + 1 band reports, numbered 0 upward, and reports
// height / 256 as `steps`. For 1000 rows, 1000 / 256 = 3, so there are 4 reports with steps 3. For
// 1024 rows there are 5 reports with steps 4, and for 100 rows a single {0, 0}.
TEST(LayerVector, BandsOf256Rows) {
    kvtest::EveryReportPasses clock;
    struct Row {
        int height;
        std::vector<std::pair<int, int>> steps;
    } const rows[] = {
        {1000, {{0, 3}, {1, 3}, {2, 3}, {3, 3}}},
        {1024, {{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}}},  // the last band is empty
        {100, {{0, 0}}},
    };
    for (const Row& r : rows) {
        VDoc d({VectorRect}, 300, r.height);
        Tile32 out;
        out.Resize(300, r.height);
        gBands.clear();
        d.layer->RenderObjects(&out, [](CCallbackInfo info) {
            gBands.emplace_back(info.step, info.steps);
            return false;  // not heeded
        });
        EXPECT_EQ(gBands, r.steps) << r.height;
        EXPECT_EQ(out.AllocatedTileCount(), 0);
    }
    // An object-free layer switched to the 32-bit kind makes no band reports, even though its
    // callback returns true.
    VDoc d({});
    d.layer->kind = LayerType32Bpp;
    Tile32 out;
    out.Resize(100, 100);
    gBands.clear();
    d.layer->RenderObjects(&out, [](CCallbackInfo info) {
        gBands.emplace_back(info.step, info.steps);
        return true;
    });
    EXPECT_TRUE(gBands.empty()) << "only a vector layer draws objects";
}

}  // namespace
}  // namespace neet
