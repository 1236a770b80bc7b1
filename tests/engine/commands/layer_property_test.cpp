// The layer property commands on the active layer or every marked layer: the
// value each layer ends with, the one entry and its label, the edited flag
// and the redraw, and an exact undo and redo.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/commands/layer_stack.h"
#include "tests/engine/commands/layer_stack_support.h"

namespace {

using namespace neet;
using kvtest::CommandDoc;
using kvtest::DocSnapshot;
using kvtest::LayerRow;

// The same kind shorthands as in the order tests.
constexpr TLayerType R = LayerType32Bpp;
constexpr TLayerType F = LayerTypeFolder;

// opacity is the layer's Alpha() value, 0 to 255.
struct Props {
    bool clipping;
    bool protect;
    bool locked;
    int opacity;
};

Props Read(const CMangaLayer* l) { return {l->Clipping(), l->ProtectAlpha(), l->Locked(), l->Alpha()}; }

// after lines up with the shown indices 0, 2, 3 and 4 in the loop, skipping the folder at index 1.
struct PropRow {
    const char* name;
    int active;
    std::vector<int> marks;
    std::function<void(CommandDoc&)> call;
    // Layers 0 (in a closed folder), 2, 3 and 4 after the call.
    std::vector<Props> after;
    const char* label;
    // Whether the command must leave a non-null dirty region.
    bool redraw;
};

// Bottom to top: a layer in a closed folder, the folder, three layers; layer
// 3 starts clipped and locked at opacity 200, the others plain at 255.
void Build(CommandDoc& f, int active, const std::vector<int>& marks) {
    kvtest::Stack(f, {{R, 1, 2}, {F, 2, -1, false}, {R, 3}, {R, 4}, {R, 5}}, active, marks);
    // Layer 3 differs from the rest, so the rows can see it left alone, or see that a flag toggles
    // from the active layer's value and not from each layer's own.
    f.Layer(3)->SetClipping(true);
    f.Layer(3)->SetLocked(true);
    f.Layer(3)->SetAlpha(200);
}

// Clipping and lock give every target the negation of the active layer's flag: with active 3
// clipped and locked, each marked layer ends unclipped or unlocked. Single-layer commands use the
// plain label, and marked sets use the "2" label. The opacity rows match the argument taken modulo
// 256: -5 gives 251 and 300 gives 44. Only clipping and opacity expect a redraw.
TEST(LayerProperty, OneOrEveryMarkedLayerTakesTheValue) {
    const Props plain{false, false, false, 255};
    const Props third{true, false, true, 200};
    const PropRow rows[] = {
        {"three marked, the active one clipped: all unclipped",
         3,
         {2, 3, 4},
         [](CommandDoc& f) { EventLayerClipping(f.event.get()); },
         {plain, plain, {false, false, true, 200}, plain},
         "Clipping2",
         true},
        {"one marked: only the active layer",
         2,
         {},
         [](CommandDoc& f) { EventLayerClipping(f.event.get()); },
         {plain, {true, false, false, 255}, third, plain},
         "Clipping",
         true},
        {"clipping records a marked layer of a closed folder but leaves it",
         2,
         {0, 2},
         [](CommandDoc& f) { EventLayerClipping(f.event.get()); },
         {plain, {true, false, false, 255}, third, plain},
         "Clipping2",
         true},
        {"protect alpha changes a layer of a closed folder",
         2,
         {0, 2},
         [](CommandDoc& f) { EventLayerProtectAlpha(f.event.get()); },
         {{false, true, false, 255}, {false, true, false, 255}, third, plain},
         "ProtectAlpha2",
         false},
        {"lock sets the negation of the active layer's flag on each",
         3,
         {0, 3, 4},
         [](CommandDoc& f) { EventLayerLocked(f.event.get()); },
         {plain, plain, {true, false, false, 200}, plain},
         "Locked2",
         false},
        {"lock on one layer",
         4,
         {},
         [](CommandDoc& f) { EventLayerLocked(f.event.get()); },
         {plain, plain, third, {false, false, true, 255}},
         "Locked",
         false},
        {"opacity -5 is 251",
         2,
         {},
         [](CommandDoc& f) { EventLayerAlpha(f.event.get(), -5); },
         {plain, {false, false, false, 251}, third, plain},
         "Opacity",
         true},
        {"opacity 0",
         2,
         {},
         [](CommandDoc& f) { EventLayerAlpha(f.event.get(), 0); },
         {plain, {false, false, false, 0}, third, plain},
         "Opacity",
         true},
        {"opacity 255 on a layer at 200",
         3,
         {},
         [](CommandDoc& f) { EventLayerAlpha(f.event.get(), 255); },
         {plain, plain, {true, false, true, 255}, plain},
         "Opacity",
         true},
        {"opacity 300 is 44 on every marked layer, one in a closed folder",
         2,
         {0, 2, 4},
         [](CommandDoc& f) { EventLayerAlpha(f.event.get(), 300); },
         {{false, false, false, 44}, {false, false, false, 44}, third, {false, false, false, 44}},
         "Opacity2",
         true},
        {"nothing marked: an empty record, nothing changed",
         2,
         {-1},
         [](CommandDoc& f) { EventLayerClipping(f.event.get()); },
         {plain, plain, third, plain},
         "Clipping2",
         true},
    };
    for (const PropRow& row : rows) {
        SCOPED_TRACE(row.name);
        CommandDoc f;
        Build(f, row.active, row.marks);
        kvtest::Settle(f);
        const DocSnapshot before(f.doc);
        const std::vector<int> marks = kvtest::Marks(f.doc);
        f.ClearDirty();
        row.call(f);
        // Index 1, the folder, is skipped; after is indexed by k, not by layer index.
        const int shown[] = {0, 2, 3, 4};
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(shown[k]);
            const Props p = Read(f.Layer(shown[k]));
            EXPECT_EQ(p.clipping, row.after[k].clipping);
            EXPECT_EQ(p.protect, row.after[k].protect);
            EXPECT_EQ(p.locked, row.after[k].locked);
            EXPECT_EQ(p.opacity, row.after[k].opacity);
        }
        ASSERT_EQ(f.undo.count, 1);
        EXPECT_EQ(f.undo.NextUndo()->label, row.label);
        // The table and the selection are the command's to leave alone.
        EXPECT_EQ(f.doc.layers.Current(), row.active);
        EXPECT_EQ(kvtest::Marks(f.doc), marks);
        // A close must ask; a changed picture must be drawn again.
        EXPECT_TRUE(f.doc.IsEdit());
        EXPECT_EQ(!f.Dirty().IsNull(), row.redraw);
        // Rows that change nothing, such as the empty record, have no round trip to check.
        if (before.Same(f.doc)) continue;
        kvtest::RoundTrip(f, before, marks, row.active);
    }
}

// Layers 2 and 4 are marked but only the active layer 2 takes the multiply mode; the marks must
// still survive the round trip.
TEST(LayerProperty, BlendChangesOnlyTheActiveLayer) {
    CommandDoc f;
    Build(f, 2, {2, 4});
    kvtest::Settle(f);
    const DocSnapshot before(f.doc);
    f.ClearDirty();
    EventLayerBlend(f.event.get(), LayerModeMul);
    EXPECT_EQ(f.Layer(2)->Mode(), LayerModeMul);
    EXPECT_EQ(f.Layer(4)->Mode(), LayerModeNormal);
    ASSERT_EQ(f.undo.count, 1);
    EXPECT_EQ(f.undo.NextUndo()->label, "Layer Property (Blend)");
    EXPECT_TRUE(f.doc.IsEdit());
    EXPECT_FALSE(f.Dirty().IsNull());
    kvtest::RoundTrip(f, before, {2, 4}, 2);
}

// The panel records every eye before it hides all other layers: one undo
// step shows them again.
TEST(LayerProperty, OneStepUndoesHidingAllOtherLayers) {
    CommandDoc f;
    Build(f, 2, {});
    // Layer 4 is hidden first, so the undo must restore a mixed set of eyes and not simply show
    // everything.
    f.Layer(4)->SetVisible(false);
    kvtest::Settle(f);
    const DocSnapshot before(f.doc);
    // The record is taken once, before the loop; the loop's changes push nothing further, hence
    // the count of 1.
    EventBeforeChangeLayerVisible(&f.doc, &f.undo);
    for (int i = 0; i < f.doc.layers.Count(); ++i) f.Layer(i)->SetVisible(i == 2);
    ASSERT_EQ(f.undo.count, 1);
    EXPECT_EQ(f.undo.NextUndo()->label, "Layer Visible");
    kvtest::RoundTrip(f, before, {2}, 2);
    // After RoundTrip the eyes are the recorded ones: layer 4 stays hidden while layer 3, hidden
    // by the loop, is visible again.
    EXPECT_FALSE(f.Layer(4)->Visible());
    EXPECT_TRUE(f.Layer(3)->Visible());
}

}  // namespace
