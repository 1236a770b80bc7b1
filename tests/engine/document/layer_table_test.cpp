// Adding, duplicating, removing and merging layers. Each scenario starts
// from a table written bottom to top, makes one call and compares the table,
// the active index, the marks and the call's answer; every table after a
// call must still keep each folder's members directly below it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/message.h"
#include "engine/document/engine.h"
#include "engine/image/point_access.h"
#include "tests/engine/document/document_test_support.h"

namespace neet {
namespace {

using kvtest::FillRect;
using kvtest::LayerRow;

// Short names for the kinds that start each LayerRow; the values after the kind read id, parent
// folder id (-1 at the top level), open flag and name, as the scenarios below use them.
constexpr TLayerType R = LayerType32Bpp;  // a raster layer
constexpr TLayerType F = LayerTypeFolder;

// The interface texts in English for the default names.
struct English {
    // The saved locale is read by the default member initializer, which runs before this body
    // switches to locale 1, so the destructor restores whatever was set before.
    English() { SetSLocale(1); }
    ~English() { SetSLocale(locale); }
    int locale = SLocale();
};

// A call's answer for the tables: the index of the layer a call returned
// when it is the one at the out index; -1 for null with the out index left
// as it was (99); -2 otherwise.
int Added(const CMangaEngine& d, const CMangaLayer* layer, const int* out) {
    // Out starts at 99 in every helper, so a refused call scores -1 only if it answers null and
    // also leaves out untouched. For a non-null layer, the index written to out must hold that
    // very layer: AddLayer32 on a two-layer table writing 2 and returning the layer at index 2
    // scores 2.
    if (layer == nullptr) return *out == 99 ? -1 : -2;
    return d.LayerAt(*out) == layer ? *out : -2;
}

// Start and expected list layers bottom to top. Active and marks are the current index and the
// selected indices set before the call. ExpectedResult is compared with whatever the call returns,
// be it an index from Added, a flag or a pixel value.
struct Scenario {
    const char* what;
    std::vector<LayerRow> start;
    int active;
    std::vector<int> marks;
    std::function<int(CMangaEngine&)> call;
    std::vector<LayerRow> expected;
    int expectedActive;
    std::vector<int> expectedMarks;
    int expectedResult;
    std::function<void(CMangaEngine&)> check = nullptr;  // more to look at
};

// The engine is sized 16 × 16 before the table is built, and the start table must already keep the
// folder tree, so a failure after the call points at the call and not at the setup. The answer is
// checked first, then the table, the tree, the current index, the marks and last any extra check.
void RunScenario(const Scenario& s) {
    SCOPED_TRACE(s.what);
    // Constructed before the engine and destroyed after it, so every default name made while
    // building and calling comes out in English.
    English english;
    kvtest::EngineDoc d;
    d.doc.Initialize(16, 16);
    kvtest::BuildTable(d, s.start, s.active, s.marks);
    ASSERT_TRUE(kvtest::FolderTreeIntact(d.doc)) << "start table";
    EXPECT_EQ(s.call(d.doc), s.expectedResult);
    EXPECT_TRUE(kvtest::TableIs(d.doc, s.expected));
    EXPECT_TRUE(kvtest::FolderTreeIntact(d.doc));
    EXPECT_EQ(d.doc.layers.Current(), s.expectedActive);
    EXPECT_EQ(kvtest::Marks(d.doc), s.expectedMarks);
    if (s.check) s.check(d.doc);
}

// The scenarios expect this form to insert above the active layer, as the top member of an open
// active folder, or beside a closed active folder in that folder's parent.
int Add32(CMangaEngine& d) {
    int out = 99;
    return Added(d, d.AddLayer32(&out, true, false), &out);
}
int AddFolder(CMangaEngine& d) {
    int out = 99;
    return Added(d, d.AddLayerFolder(&out, true), &out);
}
int Duplicate(CMangaEngine& d) {
    int out = 99;
    return Added(d, d.DuplicateLayer(&out), &out);
}

// Each addition takes the id one above the largest id in the table and is named after that id plus
// one: ids 0 and 1 give id 2, Layer3; ids 0 and 5 give id 6, Layer7. The new layer is expected to
// be current and the only mark.
TEST(LayerTable, AddingPutsTheLayerWhereTheUserExpects) {
    const Scenario cases[] = {
        {"at the top",
         {{R, 0}, {R, 1}}, 1, {}, Add32,
         {{R, 0}, {R, 1}, {R, 2, -1, true, L"Layer3"}}, 2, {2}, 2},
        {"below the active layer",
         {{R, 0}, {R, 1}}, 1, {},
         [](CMangaEngine& d) { int out = 99; return Added(d, d.AddLayer64(&out, true, true), &out); },
         {{R, 0}, {LayerType64Bpp, 2}, {R, 1}}, 1, {1}, 1},
        {"into an open folder: at its index, the folder moves up",
         {{R, 0, 1}, {F, 1}}, 1, {}, Add32,
         {{R, 0, 1}, {R, 2, 1}, {F, 1}}, 1, {1}, 1},
        {"beside a closed folder, in the folder's own parent",
         {{R, 0, 1}, {F, 1, 3, false}, {R, 2, 3}, {F, 3}}, 1, {}, Add32,
         {{R, 0, 1}, {F, 1, 3, false}, {R, 4, 3}, {R, 2, 3}, {F, 3}}, 2, {2}, 2},
        {"a folder beside an empty open folder",
         {{R, 0}, {F, 1}}, 1, {}, AddFolder,
         {{R, 0}, {F, 1}, {F, 2, -1, true, L"Folder3"}}, 2, {2}, 2,
         [](CMangaEngine& d) { EXPECT_EQ(d.LayerAt(2)->Mode(), LayerModeThrough); }},
        {"a raster layer into an empty open folder",
         {{R, 0}, {F, 1}}, 1, {}, Add32,
         {{R, 0}, {R, 2, 1}, {F, 1}}, 1, {1}, 1},
        {"a folder into an open folder that holds layers",
         {{R, 0, 1}, {F, 1}}, 1, {}, AddFolder,
         {{R, 0, 1}, {F, 2, 1}, {F, 1}}, 1, {1}, 1},
        {"inside a nested folder: every folder above opens",
         {{R, 0, 1}, {F, 1, 2, false}, {F, 2, -1, false}}, 0, {}, Add32,
         {{R, 0, 1}, {R, 3, 1, true, L"Layer4"}, {F, 1, 2, true}, {F, 2, -1, true}}, 1, {1}, 1},
        {"ids 0 and 5 give id 6, Layer7",
         {{R, 0}, {R, 5}}, 1, {}, Add32,
         {{R, 0}, {R, 5}, {R, 6, -1, true, L"Layer7"}}, 2, {2}, 2},
        {"a stencil",
         {{R, 0}}, 0, {},
         [](CMangaEngine& d) { int out = 99; return Added(d, d.AddLayer8(&out, true, 2), &out); },
         {{R, 0}, {LayerType8Bpp, 1, -1, true, L"Stencil2"}}, 1, {1}, 1,
         [](CMangaEngine& d) {
             // AddLayer8 with 2 is expected to give a stencil of masking type 1 named Stencil2;
             // the next case passes 1 and expects a mask of type 0 named Mask2.
             EXPECT_TRUE(d.LayerAt(1)->Masking());
             EXPECT_EQ(d.LayerAt(1)->MaskingType(), 1);
         }},
        {"a mask",
         {{R, 0}}, 0, {},
         [](CMangaEngine& d) { int out = 99; return Added(d, d.AddLayer8(&out, true, 1), &out); },
         {{R, 0}, {LayerType8Bpp, 1, -1, true, L"Mask2"}}, 1, {1}, 1,
         [](CMangaEngine& d) {
             EXPECT_TRUE(d.LayerAt(1)->Masking());
             EXPECT_EQ(d.LayerAt(1)->MaskingType(), 0);
         }},
        {"into a clipping group: the layer above clips, so does the new one",
         {{R, 0}, {R, 1}, {R, 2}}, 0, {},
         [](CMangaEngine& d) {
             // The clipping is set on the layer above the active one before GetAddLayerProp reads
             // the table; the read comes before AddLayer1, and ApplyAddLayerProp then hands the
             // three flags to the returned layer.
             d.LayerAt(1)->SetClipping(true);
             bool clip, mask, stencil;
             d.GetAddLayerProp(&clip, &mask, &stencil);
             int out = 99;
             CMangaLayer* l = d.AddLayer1(&out, true);
             d.ApplyAddLayerProp(l, clip, mask, stencil);
             return Added(d, l, &out);
         },
         {{R, 0}, {LayerType1Bpp, 3}, {R, 1}, {R, 2}}, 1, {1}, 1,
         [](CMangaEngine& d) { EXPECT_TRUE(d.LayerAt(1)->Clipping()); }},
        {"a 32- and a 1-bit image give a 1-bit layer of the image's size",
         {{R, 0}, {R, 3}}, 0, {},
         [](CMangaEngine& d) {
             // Both a 40 × 40 32-bit and a 20 × 10 1-bit image are passed; the layer is expected
             // to take the 1-bit kind and size. The far corner (19, 9) is set so the returned
             // value 1 shows the 1-bit pixels arrived whole.
             Tile32 i32;
             i32.Resize(40, 40);
             Tile1 i1;
             i1.Resize(20, 10);
             PointSet(&i1, 19, 9, TBpp1(1));
             d.AddLayerImage(1, &i32, nullptr, &i1);
             return d.LayerAt(1)->image1.PixelGet(19, 9).value;
         },
         // Inserting leaves the new layer current and only selected.
         {{R, 0}, {LayerType1Bpp, 4, -1, true, L"Layer5"}, {R, 3}}, 1, {1}, 1,
         [](CMangaEngine& d) {
             EXPECT_EQ(d.LayerAt(1)->Width(), 20);
             EXPECT_EQ(d.LayerAt(1)->Height(), 10);
         }},
        {"AddVector on a raster layer",
         {{R, 0}}, 0, {},
         [](CMangaEngine& d) { return d.AddVector(d.LayerAt(0), 0) == nullptr ? 1 : 0; },
         {{R, 0}}, 0, {0}, 1},
        {"the background for a file writer goes to the bottom",
         {{R, 0, 1}, {F, 1}}, 1, {},
         [](CMangaEngine& d) {
             // AddLayerForPSD inserts at index 0 whatever the active layer, so the member and its
             // folder move up by one and BG becomes current. Its 1-bit store has no allocated
             // tiles yet reads 1 at (15, 15), returned as the result.
             CMangaLayer* bg = d.AddLayerForPSD(TBpp32(0xFF102030u));
             EXPECT_EQ(bg->Color().value, 0xFF102030u);
             EXPECT_EQ(bg->image1.AllocatedTileCount(), 0) << "flat tiles";
             return bg->image1.PixelGet(15, 15).value;
         },
         {{LayerType1Bpp, 2, -1, true, L"BG"}, {R, 0, 1}, {F, 1}}, 0, {0}, 1},
    };
    // Each scenario builds its own engine in RunScenario, so the cases cannot affect one another.
    for (const Scenario& s : cases) RunScenario(s);
}

// Copies take fresh ids above the largest and are named Copy of plus the original name, while a
// name already of that form is kept as it is. In the ids 7, 8, 9 case, the folder at index 5 and
// its members are copied to indices 6 to 8 as 13, 14 and 15. The copied members point at the
// copied folder 15, which keeps parent 12. DuplicateLayer answers null there with out untouched,
// scored -1.
TEST(LayerTable, DuplicatingCopiesLayersAndFoldersWithFreshIds) {
    const Scenario cases[] = {
        {"Layer3 gives Copy of Layer3",
         {{R, 2, -1, true, L"Layer3"}}, 0, {}, Duplicate,
         {{R, 2, -1, true, L"Layer3"}, {R, 3, -1, true, L"Copy of Layer3"}}, 1, {1}, 1},
        {"a copy's copy keeps its name",
         {{R, 2, -1, true, L"Layer3"}, {R, 3, -1, true, L"Copy of Layer3"}}, 1, {}, Duplicate,
         {{R, 2, -1, true, L"Layer3"}, {R, 3, -1, true, L"Copy of Layer3"}, {R, 4, -1, true, L"Copy of Layer3"}},
         2, {2}, 2},
        {"an empty folder is copied as a layer",
         {{F, 4, -1, true, L"Folder5"}}, 0, {}, Duplicate,
         {{F, 4}, {F, 5, -1, true, L"Copy of Folder5"}}, 1, {1}, 1},
        {"a folder with ids 7, 8, 9 (largest 12) gives 13, 14, 15",
         {{R, 10}, {R, 11}, {R, 3}, {R, 7, 9}, {R, 8, 9}, {F, 9, 12}, {F, 12}}, 5, {}, Duplicate,
         {{R, 10}, {R, 11}, {R, 3}, {R, 7, 9}, {R, 8, 9}, {F, 9, 12}, {R, 13, 15}, {R, 14, 15}, {F, 15, 12},
          {F, 12}},
         8, {8}, -1},
        {"a folder with three members and one other layer give five copies",
         {{R, 1, 4}, {R, 2, 4}, {R, 3, 4}, {F, 4}, {R, 5}, {R, 6}}, 4, {3, 4},
         [](CMangaEngine& d) {
             // Folder 4 at index 3 and layer 5 are marked; the folder brings its members, giving
             // 7, 8, 9 in folder 10 plus 11, all placed above the highest mark at index 4, and the
             // top copy at index 9 becomes current.
             d.DuplicateLayerSelected();
             return 0;
         },
         {{R, 1, 4}, {R, 2, 4}, {R, 3, 4}, {F, 4}, {R, 5}, {R, 7, 10}, {R, 8, 10}, {R, 9, 10}, {F, 10}, {R, 11},
          {R, 6}},
         9, {9}, 0},
        {"copies whose folder was not copied join the highest one's folder",
         {{R, 1, 3}, {R, 2, 3}, {F, 3}}, 1, {0, 1},
         [](CMangaEngine& d) {
             // Both marks sit inside folder 3 and the folder itself is unmarked, so copies 4 and 5
             // go above the higher mark at index 1 and keep parent 3.
             d.DuplicateLayerSelected();
             return 0;
         },
         {{R, 1, 3}, {R, 2, 3}, {R, 4, 3}, {R, 5, 3}, {F, 3}}, 3, {3}, 0},
    };
    for (const Scenario& s : cases) RunScenario(s);
}

// Removing a folder removes its members with it. The current index afterwards differs per case, so
// each case states it: 5 stays 5 when six layers remain, and removing the top of two leaves 0.
TEST(LayerTable, RemovingTakesFoldersWithTheirMembers) {
    const Scenario cases[] = {
        {"the active folder at 5: the active index stays 5",
         {{R, 1}, {R, 2}, {R, 3}, {R, 4, 6}, {R, 5, 6}, {F, 6}, {R, 7}, {R, 8}, {R, 9}}, 5, {},
         [](CMangaEngine& d) {
             d.RemoveLayer(5);
             return 0;
         },
         {{R, 1}, {R, 2}, {R, 3}, {R, 7}, {R, 8}, {R, 9}}, 5, {5}, 0},
        {"the top layer: the one below becomes active",
         {{R, 1}, {R, 2}}, 1, {},
         [](CMangaEngine& d) {
             d.RemoveLayer(1);
             return 0;
         },
         {{R, 1}}, 0, {0}, 0},
        {"a selection covering every layer does nothing",
         {{R, 1, 2}, {F, 2}, {R, 3}}, 2, {1, 2},
         [](CMangaEngine& d) {
             // Marks 1 and 2 are the folder and the top layer, and the folder brings its member at
             // index 0, so every layer is selected; the call removes nothing rather than empty the
             // table.
             d.RemoveLayerSelected();
             return 0;
         },
         {{R, 1, 2}, {F, 2}, {R, 3}}, 2, {1, 2}, 0},
        {"a selected folder takes its members",
         {{R, 1}, {R, 2, 3}, {F, 3}, {R, 4}}, 2, {},
         [](CMangaEngine& d) {
             // No marks are listed, so the current folder at index 2 is what gets removed, taking
             // its member at index 1 along.
             d.RemoveLayerSelected();
             return 0;
         },
         {{R, 1}, {R, 4}}, 1, {1}, 0},
        {"a selection inside a folder leaves the folder",
         {{R, 1, 3}, {R, 2, 3}, {F, 3}, {R, 4}}, 3, {0, 3},
         [](CMangaEngine& d) {
             // Member 1 at index 0 and layer 4 at index 3 are marked; both go, while folder 3
             // stays with its remaining member 2.
             d.RemoveLayerSelected();
             return 0;
         },
         {{R, 2, 3}, {F, 3}}, 0, {0}, 0},
    };
    for (const Scenario& s : cases) RunScenario(s);
}

TEST(LayerTable, MergingDownRemovesTheUpperLayer) {
    const Scenario cases[] = {
        {"into the layer below, which becomes active",
         {{R, 1}, {R, 2}, {R, 3}}, 1, {},
         [](CMangaEngine& d) {
             // IsEdit is expected true after a merge that happens and false after a refused one,
             // so the merge scenarios return it as their result.
             d.MergeDownLayer();
             return d.IsEdit() ? 1 : 0;
         },
         {{R, 1}, {R, 3}}, 0, {0}, 1},
        {"inside a folder",
         {{R, 1, 3}, {R, 2, 3}, {F, 3}}, 1, {},
         [](CMangaEngine& d) {
             d.MergeDownLayer();
             return 0;
         },
         {{R, 1, 3}, {F, 3}}, 0, {0}, 0},
        {"a pass-through folder becomes a normal 32-bit layer with its name, in its place",
         {{R, 1}, {R, 2, 4}, {LayerType8Bpp, 3, 4}, {F, 4, -1, true, L"Group"}, {R, 5}}, 3, {},
         [](CMangaEngine& d) {
             // A red pixel on the 32-bit member at (1, 1) and a full 8-bit pixel at (2, 1) show
             // how each member lands in the merged image; (3, 1) is left empty and must stay
             // transparent. The merged layer gets id 6, one above the largest id 5.
             PointSet(&d.LayerAt(1)->image32, 1, 1, TBpp32(0xFFFF0000u));
             PointSet(&d.LayerAt(2)->image8, 2, 1, TBpp8(255));
             d.MergeFolder();
             return 0;
         },
         {{R, 1}, {R, 6, -1, true, L"Group"}, {R, 5}}, 1, {1}, 0,
         [](CMangaEngine& d) {
             const CMangaLayer* l = d.LayerAt(1);
             EXPECT_EQ(l->Mode(), LayerModeNormal);
             EXPECT_EQ(l->Alpha(), 255);
             EXPECT_EQ(l->image32.PixelGet(1, 1).value, 0xFFFF0000u);
             EXPECT_EQ(l->image32.PixelGet(2, 1).value, 0xFF000000u) << "the 8-bit member in its colour";
             EXPECT_EQ(l->image32.PixelGet(3, 1).value, 0u);
         }},
        {"a clipping folder in a folder keeps its mode and clipping",
         {{R, 1, 10}, {R, 2, 5}, {F, 5, 10}, {F, 10}}, 2, {},
         [](CMangaEngine& d) {
             // Mode and clipping are set on the inner folder 5 only; the merged layer 11 is
             // expected to keep both and stay in folder 10.
             d.LayerAt(2)->SetMode(LayerModeMul);
             d.LayerAt(2)->SetClipping(true);
             d.MergeFolder();
             return 0;
         },
         {{R, 1, 10}, {R, 11, 10}, {F, 10}}, 1, {1}, 0,
         [](CMangaEngine& d) {
             EXPECT_EQ(d.LayerAt(1)->Mode(), LayerModeMul);
             EXPECT_TRUE(d.LayerAt(1)->Clipping());
         }},
        {"a pair without a blend (32 onto 8) keeps both layers",
         {{LayerType8Bpp, 1}, {R, 2}}, 1, {},
         [](CMangaEngine& d) {
             // With no blend for 32 onto 8, MergeDownLayer is expected to leave both layers and
             // the painted pixel, and IsEdit stays false.
             PointSet(&d.LayerAt(1)->image32, 1, 1, TBpp32(0xFF000000u));
             d.MergeDownLayer();
             return d.IsEdit() ? 1 : 0;
         },
         {{LayerType8Bpp, 1}, {R, 2}}, 1, {1}, 0,
         [](CMangaEngine& d) { EXPECT_EQ(d.LayerAt(1)->image32.PixelGet(1, 1).value, 0xFF000000u); }},
        {"the bottom layer has nothing to merge into",
         {{R, 1}, {R, 2}}, 0, {},
         [](CMangaEngine& d) {
             // Index 0 is current and there is no layer below it, so nothing changes.
             d.MergeDownLayer();
             return d.IsEdit() ? 1 : 0;
         },
         {{R, 1}, {R, 2}}, 0, {0}, 0},
    };
    for (const Scenario& s : cases) RunScenario(s);
}

// A table of n top-level layers, the last active.
void Stack(kvtest::EngineDoc& d, int n) {
    // Ids 0 to n-1 run bottom to top, so the largest id is n-1 and the next add takes id n.
    d.doc.Initialize(16, 16);
    for (int i = 0; i < n; ++i) d.Add(R, i);
    d.doc.SetActive(n - 1);
}

TEST(LayerTable, AFullTableRefusesEveryAdditionAndChangesNothing) {
    kvtest::EngineDoc d;
    // One below the limit, so the single successful AddLayer32 fills the table exactly to
    // kMaxLayers.
    Stack(d, CMangaEngine::kMaxLayers - 1);
    d.doc.layers.SetSelected(0, true);  // a second mark, which a refused add must keep
    int out = 99;
    ASSERT_NE(d.doc.AddLayer32(&out, true, false), nullptr) << "the 1024th fits";
    // A successful add leaves the new layer as the only mark, so mark 0 is set again; each refused
    // call must then keep exactly marks 0 and the current index.
    d.doc.layers.SetSelected(0, true);
    const int active = d.doc.layers.Current();
    out = 99;
    // Each entry returns true when its call was refused. AddLayerImage and DuplicateLayerSelected
    // give no answer, so they return true and are judged only by the loop's checks: count, current
    // index, marks and out still 99.
    const std::function<bool()> adds[] = {
        [&] { return d.doc.AddLayer1(&out, true) == nullptr; },
        [&] { return d.doc.AddLayer8(&out, true, 0) == nullptr; },
        [&] { return d.doc.AddLayer32(&out, true, false) == nullptr; },
        [&] { return d.doc.AddLayer64(&out, true, false) == nullptr; },
        [&] { return d.doc.AddLayerFolder(&out, true) == nullptr; },
        [&] { return d.doc.AddLayerVector(&out, true) == nullptr; },
        [&] { return d.doc.AddLayerText(&out, true) == nullptr; },
        [&] { return d.doc.AddLayerForPSD(TBpp32(0u)) == nullptr; },
        [&] { return d.doc.AddLayer(0, d.doc.LayerAt(0)) == nullptr; },
        [&] { return d.doc.DuplicateLayer(&out) == nullptr; },
        [&] {
            Tile32 image;
            image.Resize(4, 4);
            d.doc.AddLayerImage(0, &image, nullptr, nullptr);
            return true;
        },
        [&] {
            d.doc.DuplicateLayerSelected();  // two marked layers, no room
            return true;
        },
    };
    for (size_t k = 0; k < std::size(adds); ++k) {
        EXPECT_TRUE(adds[k]()) << k;
        EXPECT_EQ(d.doc.layers.Count(), CMangaEngine::kMaxLayers) << k;
        EXPECT_EQ(d.doc.layers.Current(), active) << k;
        EXPECT_EQ(kvtest::Marks(d.doc), (std::vector<int>{0, active})) << k;
        EXPECT_EQ(out, 99) << k;
    }
}

TEST(LayerTable, AFolderThatDoesNotFitIsNotCopiedInPart) {
    kvtest::EngineDoc d;
    Stack(d, CMangaEngine::kMaxLayers - 5);  // room for two more
    // A folder 2002 with members 2000 and 2001 is added on top, leaving kMaxLayers - 2, and the
    // folder is made current so DuplicateLayer must copy all three.
    d.Add(R, 2000, 2002);
    d.Add(R, 2001, 2002);
    d.Add(F, 2002);
    d.doc.SetActive(d.doc.layers.Count() - 1);
    int out = 99;
    // Three slots are needed and two are free, so the call answers null, and the count shows that
    // no member was copied on its own.
    EXPECT_EQ(d.doc.DuplicateLayer(&out), nullptr);
    EXPECT_EQ(d.doc.layers.Count(), CMangaEngine::kMaxLayers - 2) << "three would not fit: none is added";
}

// Initialize without a kind leaves no layers, and each call here must then do nothing, including
// RemoveLayer(0) on an index that does not exist.
TEST(LayerTable, AnEmptyTableHasNothingToDuplicate) {
    kvtest::EngineDoc d;
    d.doc.Initialize(16, 16);
    int out = 99;
    EXPECT_EQ(d.doc.DuplicateLayer(&out), nullptr);
    d.doc.DuplicateLayerSelected();
    d.doc.MergeDownLayer();
    d.doc.MergeFolder();
    d.doc.RemoveLayer(0);
    d.doc.RemoveLayerSelected();
    EXPECT_EQ(d.doc.layers.Count(), 0);
    EXPECT_EQ(out, 99);
}

// The preview is resized before any add so the vector layer's navigator image can be compared with
// the scaled preview's width.
TEST(LayerTable, NewLayersGetTheirKindsSetUp) {
    English english;
    kvtest::EngineDoc d;
    d.doc.Initialize(300, 200, LayerType32Bpp);
    d.doc.ResizePreview(40, 30);
    int out = 0;
    CMangaLayer* vector = d.doc.AddLayerVector(&out, true);
    ASSERT_NE(vector, nullptr);
    EXPECT_EQ(vector->kind, LayerTypeVector);
    EXPECT_EQ(vector->Name(), L"Layer2");
    EXPECT_EQ(vector->naviImage.Width(), d.doc.previewScaled->Width()) << "navigator image sized with the others";
    ASSERT_NE(d.doc.AddVector(vector, 0), nullptr);
    // The object made by AddVector is tied to the engine it was added through.
    EXPECT_EQ(vector->objects.Item(0)->core, &d.doc);
    CMangaLayer* text = d.doc.AddLayerText(&out, true);
    EXPECT_EQ(text->kind, LayerTypeText);
    EXPECT_EQ(text->image32.Width(), 300);
    // A text layer gets its 32-bit store at the document's 300 width and a chain sized from it,
    // level 1 being half, 150.
    EXPECT_EQ(text->mip32.Level(1)->Width(), 150);
    EXPECT_EQ(text->Name(), L"Layer3");
    // AddLayer puts a copy of the layer, id and all, above the index.
    CMangaLayer* copy = d.doc.AddLayer(0, text);
    // AddLayer(0, text) puts the copy at index 1; it shares the text layer's id and is given the
    // engine as its document.
    EXPECT_EQ(d.doc.LayerAt(1), copy);
    EXPECT_EQ(copy->id, text->id);
    EXPECT_EQ(copy->document, &d.doc);
}

}  // namespace
}  // namespace neet
