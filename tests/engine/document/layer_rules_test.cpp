// Whether a layer command applies: room in the table, locks and visibility
// through folders, the selection, drops of dragged layers, and the box a
// folder's transform works on.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/document/engine.h"
#include "engine/image/point_access.h"
#include "tests/engine/document/document_test_support.h"

namespace neet {
namespace {

using kvtest::FillRect;
using kvtest::LayerRow;

// One-letter aliases keep the rows of the case tables short.
constexpr TLayerType R = LayerType32Bpp;
constexpr TLayerType F = LayerTypeFolder;
constexpr TLayerType V = LayerTypeVector;

// n layers in all: plain layers, then a folder holding `members` layers on
// top, which is active (or the top plain layer without a folder).
void BigTable(kvtest::EngineDoc& d, int n, int members, bool folder = true) {
    d.doc.Initialize(16, 16);
    // With a folder, the plain layers are what remains after the members and the folder itself.
    // For example, 1024 rows with 3 members gives 1020 plain.
    const int plain = folder ? n - members - 1 : n;
    for (int i = 0; i < plain; ++i) d.Add(R, i);
    if (folder) {
        // Members get ids 5000 upward with parent 4999 and are added before their folder, so they
        // sit below it in the table.
        for (int i = 0; i < members; ++i) d.Add(R, 5000 + i, 4999);
        d.Add(F, 4999);
    }
    // The top row is active: the folder, or the topmost plain layer when there is none.
    d.doc.SetActive(n - 1);
}

TEST(LayerRules, TheTableCapacityDecidesAddingAndCopying) {
    // Each table is built once and shrunk from the bottom, where only plain
    // layers lie.
    kvtest::EngineDoc full;
    BigTable(full, 1024, 3);
    EXPECT_FALSE(full.doc.CanAddLayer());
    EXPECT_FALSE(full.doc.CanCombineInFolder());
    EXPECT_FALSE(full.doc.CanAddKVP());
    EXPECT_FALSE(full.doc.CanRasterLayer()) << "a folder is active, but there is no room";
    EXPECT_FALSE(full.doc.CanMergeFolder());
    EXPECT_FALSE(full.doc.CanDuplicateLayer());
    // Dropping a bottom plain row shifts the folder down to 1022, so the active index is set
    // again.
    full.doc.RemoveLayer(0);
    full.doc.SetActive(1022);
    EXPECT_TRUE(full.doc.CanAddLayer());
    EXPECT_TRUE(full.doc.CanRasterLayer());
    EXPECT_TRUE(full.doc.CanMergeFolder()) << "1023 layers";
    // The folder and its 3 members would take 4 new rows.
    EXPECT_FALSE(full.doc.CanDuplicateLayer()) << "1023 + 4 > 1024";

    // One selected folder of 30 members: 31 copies.
    kvtest::EngineDoc folder;
    // 1000 rows with a folder of 30 members; duplicating the folder takes 31 rows. The cases
    // bracket the limit: 994 + 31 = 1025 is refused and 993 + 31 = 1024 is allowed.
    BigTable(folder, 1000, 30);
    const struct {
        int n;
        bool expected;
    } folders[] = {{1000, false}, {994, false}, {993, true}, {990, true}};
    for (const auto& c : folders) {
        while (folder.doc.layers.Count() > c.n) folder.doc.RemoveLayer(0);
        folder.doc.SetActive(c.n - 1);
        EXPECT_EQ(folder.doc.CanDuplicateLayer(), c.expected) << c.n << " layers";
    }

    // Two selected layers, one a folder of five: seven copies.
    kvtest::EngineDoc two;
    BigTable(two, 1020, 5);
    for (int n : {1020, 1017}) {
        while (two.doc.layers.Count() > n) two.doc.RemoveLayer(0);
        two.doc.SetActive(n - 1);
        // Row 0 is selected besides the active folder, so the copies are 6 for the folder and its
        // members plus 1. 1020 + 7 exceeds 1024; 1017 + 7 fits exactly.
        two.doc.layers.SetSelected(0, true);
        EXPECT_EQ(two.doc.CanDuplicateLayer(), n + 7 <= 1024) << n;
        // DuplicateLayerSelected keeps to the same rule.
        two.doc.DuplicateLayerSelected();
        // On refusal the count must not change at all, rather than duplicating part of the
        // selection.
        EXPECT_EQ(two.doc.layers.Count(), n + 7 <= 1024 ? n + 7 : n);
        EXPECT_TRUE(kvtest::FolderTreeIntact(two.doc));
    }
}

// Each row is a type, a layer id and optionally the id of its parent folder. active is a row
// index, and marks lists the selected rows.
struct RuleCase {
    const char* what;
    std::vector<LayerRow> table;
    int active;
    std::vector<int> marks;
    std::function<void(CMangaEngine&)> setup;  // flags the rows do not carry
    std::function<bool(const CMangaEngine&)> rule;
    bool expected;
};

void RunRules(const RuleCase* cases, size_t count) {
    for (size_t k = 0; k < count; ++k) {
        const RuleCase& c = cases[k];
        kvtest::EngineDoc d;
        // A fresh document per case, so one case's setup cannot affect the next.
        d.doc.Initialize(300, 300);
        kvtest::BuildTable(d, c.table, c.active, c.marks);
        if (c.setup) c.setup(d.doc);
        EXPECT_EQ(c.rule(d.doc), c.expected) << c.what;
    }
}

bool Remove(const CMangaEngine& d) { return d.CanRemoveLayer(); }
bool Fill(const CMangaEngine& d) { return d.CanFillLayer(); }
bool Clear(const CMangaEngine& d) { return d.CanClearLayer(); }

TEST(LayerRules, RemovingFillingAndClearing) {
    // Removing is refused whenever it would leave no layer: a single layer, a folder holding all
    // the others, or a selection of every row.
    const RuleCase cases[] = {
        {"remove: a single layer", {{R, 1}}, 0, {}, nullptr, Remove, false},
        {"remove: one of two", {{R, 1}, {R, 2}}, 1, {}, nullptr, Remove, true},
        {"remove: a folder holding every other layer", {{R, 1, 3}, {R, 2, 3}, {F, 3}}, 2, {}, nullptr, Remove,
         false},
        {"remove: a selection of every layer", {{R, 1}, {R, 2}}, 1, {0, 1}, nullptr, Remove, false},
        {"remove: the layer's folder is locked", {{R, 1, 2}, {F, 2}, {R, 3}}, 0, {},
         [](CMangaEngine& d) { d.LayerAt(1)->SetLocked(true); }, Remove, false},
        {"fill: one visible unlocked raster layer", {{R, 1}, {R, 2}}, 1, {}, nullptr, Fill, true},
        {"fill: two selected", {{R, 1}, {R, 2}}, 1, {0, 1}, nullptr, Fill, false},
        {"fill: a vector layer", {{V, 1}}, 0, {}, nullptr, Fill, false},
        {"fill: hidden", {{R, 1}}, 0, {}, [](CMangaEngine& d) { d.LayerAt(0)->SetVisible(false); }, Fill, false},
        {"fill: locked", {{R, 1}}, 0, {}, [](CMangaEngine& d) { d.LayerAt(0)->SetLocked(true); }, Fill, false},
        {"brush: as fill", {{R, 1}}, 0, {}, nullptr, [](const CMangaEngine& d) { return d.CanBrushLayer(); }, true},
        {"clear: an empty vector layer", {{V, 1}}, 0, {}, nullptr, Clear, false},
        {"clear: a vector layer with an object", {{V, 1}}, 0, {},
         [](CMangaEngine& d) { d.AddVector(d.LayerAt(0), 0); }, Clear, true},
        {"clear: a text layer", {{LayerTypeText, 1}}, 0, {}, nullptr, Clear, false},
        {"clear: a folder", {{F, 1}}, 0, {}, nullptr, Clear, false},
        {"clear: a raster layer, two selected", {{R, 1}, {R, 2}}, 1, {0, 1}, nullptr, Clear, true},
        {"simple duplicate: an empty folder", {{F, 1}}, 0, {}, nullptr,
         [](const CMangaEngine& d) { return d.CanSimpleDuplicate(); }, true},
        {"simple duplicate: a folder with a member", {{R, 1, 2}, {F, 2}}, 1, {}, nullptr,
         [](const CMangaEngine& d) { return d.CanSimpleDuplicate(); }, false},
        {"add kvp: inside a folder", {{R, 1, 2}, {F, 2}}, 0, {}, nullptr,
         [](const CMangaEngine& d) { return d.CanAddKVP(); }, false},
        {"add kvp: below a clipping layer", {{R, 1}, {R, 2}}, 0, {},
         [](CMangaEngine& d) { d.LayerAt(1)->SetClipping(true); },
         [](const CMangaEngine& d) { return d.CanAddKVP(); }, false},
        {"add kvp: at the top", {{R, 1}, {R, 2}}, 1, {}, nullptr,
         [](const CMangaEngine& d) { return d.CanAddKVP(); }, true},
        {"raster: a vector layer", {{V, 1}}, 0, {}, nullptr,
         [](const CMangaEngine& d) { return d.CanRasterLayer(); }, true},
        {"raster: a raster layer", {{R, 1}}, 0, {}, nullptr,
         [](const CMangaEngine& d) { return d.CanRasterLayer(); }, false},
    };
    RunRules(cases, std::size(cases));
}

bool Upper(const CMangaEngine& d) { return d.CanLayerUpper(); }
bool Lower(const CMangaEngine& d) { return d.CanLayerLower(); }

TEST(LayerRules, MovingClippingAndMasking) {
    // The upper and lower cases show that a layer inside a folder can move down even from row 0,
    // while a top-level bottom layer cannot.
    const RuleCase cases[] = {
        {"upper: the top layer", {{R, 1}, {R, 2}}, 1, {}, nullptr, Upper, false},
        {"upper: the bottom layer", {{R, 1}, {R, 2}}, 0, {}, nullptr, Upper, true},
        {"lower: the bottom layer", {{R, 1}, {R, 2}}, 0, {}, nullptr, Lower, false},
        {"lower: the bottom layer in a folder", {{R, 1, 2}, {F, 2}}, 0, {}, nullptr, Lower, true},
        {"lower: a single layer", {{R, 1}}, 0, {}, nullptr, Lower, false},
        {"mask (0): an unmasked bottom layer", {{R, 1}, {R, 2}}, 0, {}, nullptr,
         [](const CMangaEngine& d) { return d.CanMaskLayer(0); }, false},
        {"mask (0): a masking layer", {{R, 1}, {R, 2}}, 0, {},
         [](CMangaEngine& d) { d.LayerAt(0)->SetMasking(true); },
         [](const CMangaEngine& d) { return d.CanMaskLayer(0); }, true},
        {"mask (1): a clipping layer", {{R, 1}, {R, 2}}, 1, {},
         [](CMangaEngine& d) { d.LayerAt(1)->SetClipping(true); },
         [](const CMangaEngine& d) { return d.CanMaskLayer(1); }, false},
        {"clipping (1): a plain layer below", {{R, 1}, {R, 2}}, 1, {}, nullptr,
         [](const CMangaEngine& d) { return d.CanClippingLayer(1); }, true},
        {"clipping (0): nothing below", {{R, 1}}, 0, {}, nullptr,
         [](const CMangaEngine& d) { return d.CanClippingLayer(0); }, false},
        {"clipping (1): only clipping layers below", {{R, 1}, {R, 2}}, 1, {},
         [](CMangaEngine& d) { d.LayerAt(0)->SetClipping(true); },
         [](const CMangaEngine& d) { return d.CanClippingLayer(1); }, false},
        {"clipping (0): a clipping layer can stop", {{R, 1}}, 0, {},
         [](CMangaEngine& d) { d.LayerAt(0)->SetClipping(true); },
         [](const CMangaEngine& d) { return d.CanClippingLayer(0); }, true},
        {"clipping (1): a mask cannot clip", {{R, 1}, {R, 2}}, 1, {},
         [](CMangaEngine& d) { d.LayerAt(1)->SetMasking(true); },
         [](const CMangaEngine& d) { return d.CanClippingLayer(1); }, false},
        {"materials: none", {{R, 1}}, 0, {}, nullptr,
         [](const CMangaEngine& d) { return d.CanMaterialUpper() || d.CanMaterialLower(); }, false},
        {"materials: the first of two goes up", {{R, 1}}, 0, {},
         [](CMangaEngine& d) {
             // Two empty materials on the layer's overlay, with the bottom one current, so it can
             // go up but not down.
             d.LayerAt(0)->overlay.list.add(nullptr);
             d.LayerAt(0)->overlay.list.add(nullptr);
             d.LayerAt(0)->overlay.list.entries.SetCurrent(0);
         },
         [](const CMangaEngine& d) { return d.CanMaterialUpper() && !d.CanMaterialLower(); }, true},
    };
    RunRules(cases, std::size(cases));
}

TEST(LayerRules, ADraggedLayerDropsOutsideItself) {
    // 0, 1 in the folder at 2; 3 and 4 at the top level.
    const std::vector<LayerRow> table = {{R, 1, 3}, {R, 2, 3}, {F, 3}, {R, 4}, {R, 5}};
    // Each case gives the drop target row, the dragged row (also made active), the selected rows,
    // whether the drop is allowed, and the expected flag written through the out parameter.
    const struct {
        const char* what;
        int target, dragged;
        std::vector<int> marks;
        bool expected, out;
    } cases[] = {
        {"onto itself", 3, 3, {}, false, true},
        {"one place up, where it is", 1, 0, {}, false, false},
        {"a layer elsewhere", 3, 0, {}, true, false},
        {"a folder onto its own member", 1, 2, {}, false, true},
        {"a folder onto a layer outside it", 4, 2, {}, true, false},
        {"a folder one place up", 3, 2, {}, false, false},
        {"a folder onto the bottom", 0, 2, {}, false, true},  // its member too
        {"two selected, outside their span", 3, 0, {0, 1}, true, false},
        {"two selected, inside their span", 1, 0, {0, 1}, false, true},
    };
    for (const auto& c : cases) {
        kvtest::EngineDoc d;
        d.doc.Initialize(16, 16);
        kvtest::BuildTable(d, table, c.dragged, c.marks);
        // The flag starts opposite to what is expected, so a call that never writes it fails the
        // check.
        bool out = !c.out;
        EXPECT_EQ(d.doc.CanLayerInsert(c.target, c.dragged, &out), c.expected) << c.what;
        EXPECT_EQ(out, c.out) << c.what;
    }
}

TEST(LayerRules, TextGoesWhereItShowsAndCanBeEdited) {
    // Text depends on the folders above the layer: a hidden or locked folder refuses it, while the
    // raster layer's own hidden flag does not. With a parent id that names no folder, a raster
    // layer still allows text and a vector layer does not.
    const RuleCase cases[] = {
        {"a vector layer", {{V, 1}}, 0, {}, nullptr, [](const CMangaEngine& d) { return d.CanAddText(0); }, true},
        {"a vector layer in a hidden folder", {{V, 1, 2}, {F, 2}}, 0, {},
         [](CMangaEngine& d) { d.LayerAt(1)->SetVisible(false); },
         [](const CMangaEngine& d) { return d.CanAddText(0); }, false},
        {"a hidden raster layer: its own flags do not count", {{R, 1}}, 0, {},
         [](CMangaEngine& d) { d.LayerAt(0)->SetVisible(false); },
         [](const CMangaEngine& d) { return d.CanAddText(0); }, true},
        {"a raster layer in a locked folder", {{R, 1, 2}, {F, 2}}, 0, {},
         [](CMangaEngine& d) { d.LayerAt(1)->SetLocked(true); },
         [](const CMangaEngine& d) { return d.CanAddText(0); }, false},
        {"a locked folder itself", {{F, 1}}, 0, {}, [](CMangaEngine& d) { d.LayerAt(0)->SetLocked(true); },
         [](const CMangaEngine& d) { return d.CanAddText(0); }, false},
        {"a raster layer whose folder is missing", {{R, 1}}, 0, {},
         [](CMangaEngine& d) { d.LayerAt(0)->parentId = 77; },
         [](const CMangaEngine& d) { return d.CanAddText(0); }, true},
        {"a vector layer whose folder is missing", {{V, 1}}, 0, {},
         [](CMangaEngine& d) { d.LayerAt(0)->parentId = 77; },
         [](const CMangaEngine& d) { return d.CanAddText(0); }, false},
    };
    RunRules(cases, std::size(cases));
}

TEST(LayerRules, AFolderTransformsTheBoxOfItsVisibleUnlockedMembers) {
    kvtest::EngineDoc d;
    d.doc.Initialize(300, 300);
    // 0: 8-bit, 1: 32-bit moved by (-128, 0), 2: 64-bit, 3: hidden 1-bit,
    // 4: a locked folder holding 5, then the folder at 6 holding them all.
    kvtest::BuildTable(d, {{LayerType8Bpp, 1, 7}, {R, 2, 7}, {LayerType64Bpp, 3, 7}, {LayerType1Bpp, 4, 7},
                           {LayerType8Bpp, 5, 6}, {F, 6, 7}, {F, 7}},
                       6);
    // Marked pixels in members 0, 1 and 2 are counted. Member 3's pixel at (280, 280) is hidden,
    // and the pixel set through row 4 lies in the folder that row 5's lock covers, so neither
    // counts.
    PointSet(&d.doc.LayerAt(0)->image8, 10, 20, TBpp8(1));
    d.doc.LayerAt(1)->SetOffset(-128, 0);
    PointSet(&d.doc.LayerAt(1)->image32, 140, 150, TBpp32(0xFF000000u));
    PointSet(&d.doc.LayerAt(2)->image64, 290, 290, Bpp64(0xFFFF, 0, 0, 0));
    d.doc.LayerAt(3)->SetVisible(false);
    PointSet(&d.doc.LayerAt(3)->image1, 280, 280, TBpp1(1));
    d.doc.LayerAt(5)->SetLocked(true);
    PointSet(&d.doc.LayerAt(4)->image8, 200, 200, TBpp8(1));

    // The 64-bit member counts like the others: the transform empties it too.
    EXPECT_EQ(d.doc.FolderRect(false), NRECT(0, 0, 384, 384)) << "tiles (0, 0), (1, 1) moved one tile left, and (2, 2)";
    // The pixel box runs from (10, 20) to (290, 290) inclusive: 290 − 10 + 1 = 281 wide and 290 −
    // 20 + 1 = 271 high.
    EXPECT_EQ(d.doc.FolderRect(true), NRECT(10, 20, 281, 271)) << "pixels (10, 20), (12, 150) and (290, 290)";
    EXPECT_TRUE(d.doc.CanTransformLayer());
    EXPECT_TRUE(d.doc.CanLayerToSelect());

    // Only a hidden member: nothing to transform.
    kvtest::EngineDoc h;
    h.doc.Initialize(300, 300);
    // A folder whose only member is a plain layer holding one pixel.
    kvtest::BuildTable(h, {{R, 1, 2}, {F, 2}}, 1);
    PointSet(&h.doc.LayerAt(0)->image32, 5, 5, TBpp32(0xFF000000u));
    EXPECT_TRUE(h.doc.CanTransformLayer());
    // Hiding that member leaves an empty box, and with it nothing to transform.
    h.doc.LayerAt(0)->SetVisible(false);
    EXPECT_EQ(h.doc.FolderRect(false), NRECT());
    EXPECT_FALSE(h.doc.CanTransformLayer());
}

}  // namespace
}  // namespace neet
