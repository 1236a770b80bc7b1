// The material commands: which layers take materials, their colours by
// depth, the moves and deletes that find nothing to do, and the merge that
// lays the materials where the canvas shows them at every depth.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/commands/material.h"
#include "engine/commands/undo_apply.h"
#include "engine/document/layer_overlay.h"
#include "engine/image/image.h"
#include "engine/input/command_hooks.h"
#include "tests/support/command_fixture.h"

namespace {

using namespace neet;
using kvtest::CommandDoc;
using kvtest::DocSnapshot;

// Appends a layer of the given kind to the fixture document, sizes it and its thumbnail to the
// canvas, and activates it so the material commands act on it; the id becomes the new layer count,
// so it is the layer's one-based position.
CMangaLayer* AddLayer(CommandDoc& f, TLayerType kind) {
    CMangaLayer* l = f.doc.layers.add(nullptr);
    l->document = &f.doc;
    l->kind = kind;
    l->Initialize(CommandDoc::kWidth, CommandDoc::kHeight);
    l->ResizeThumb();
    l->id = f.doc.layers.Count();
    f.Activate(f.doc.layers.Count() - 1);
    return l;
}

// A w × h image of one colour.
CImage32 Solid(int w, int h, uint32_t argb) {
    CImage32 img;
    img.Resize(w, h);
    img.Fill(TBpp32(argb));
    return img;
}

// Returns an empty string when the history is empty, so a label check then fails on the comparison
// instead of dereferencing null.
std::string TopLabel(CommandDoc& f) {
    const TUndoData* d = f.undo.NextUndo();
    return d != nullptr ? d->label : std::string();
}

// For each layer kind, both material commands report the row's flag; a raster layer ends with two
// overlay entries, history to undo and an edited document, and any other kind is left with none of
// these.
TEST(AddMaterial, OnlyRasterLayersTakeMaterials) {
    struct Row {
        const char* name;
        TLayerType kind;
        bool added;
    };
    const Row rows[] = {{"1 bit", LayerType1Bpp, true},     {"8 bits", LayerType8Bpp, true},
                        {"32 bits", LayerType32Bpp, true},  {"64 bits", LayerType64Bpp, true},
                        {"folder", LayerTypeFolder, false}, {"vector", LayerTypeVector, false},
                        {"text", LayerTypeText, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CommandDoc f;
        CMangaLayer* l = AddLayer(f, r.kind);
        // Saving first clears the edit flag, so IsEdit afterwards can only come from the two
        // commands.
        f.doc.Save();
        CImage32 img = Solid(10, 10, 0xFF336699u);
        EXPECT_EQ(EventAddMaterial(f.event.get(), &img, 50, 60, ""), r.added);
        EXPECT_EQ(EventAddMaterialKoma(f.event.get(), 0, 0, 100, 80, 3, false, ""), r.added);
        // Two entries: the image from EventAddMaterial, then the frame from EventAddMaterialKoma.
        EXPECT_EQ(l->overlay.list.Count(), r.added ? 2 : 0);
        EXPECT_EQ(f.undo.CanUndo(), r.added);
        EXPECT_EQ(f.doc.IsEdit(), r.added);
        if (!r.added) continue;
        // The koma command ran last, so its entry is on top of the history.
        EXPECT_EQ(TopLabel(f), "Add Material (Koma)");
        const CMangaLayerOverlayData* m = l->overlay.list[0];
        EXPECT_EQ(m->kind, CMangaLayerOverlayData::KindImage);
        // The image keeps the position passed to the command, (50, 60).
        EXPECT_EQ(m->x, 50);
        EXPECT_EQ(m->y, 60);
        const CMangaLayerOverlayData* k = l->overlay.list[1];
        EXPECT_EQ(k->kind, CMangaLayerOverlayData::KindFrameRect);
        // The frame's x1 and y1 and fw come from the command's 100, 80 and 3.
        EXPECT_EQ(k->x1, 100);
        EXPECT_EQ(k->y1, 80);
        EXPECT_EQ(k->fw, 3);
    }
}

// A pure red image is stored with r, g and b equal on 8-bit and 1-bit layers and keeps its colour
// on a 32-bit layer; (3, 3) lies inside the 8 × 8 image.
TEST(AddMaterial, AColourImageIsStoredGreyOnFewBits) {
    for (TLayerType kind : {LayerType8Bpp, LayerType1Bpp, LayerType32Bpp}) {
        CommandDoc f;
        CMangaLayer* l = AddLayer(f, kind);
        CImage32 img = Solid(8, 8, 0xFFFF0000u);
        ASSERT_TRUE(EventAddMaterial(f.event.get(), &img, 20, 20, ""));
        const TBpp32 p = l->overlay.list[0]->image.PixelGet(3, 3);
        const bool grey = p.r == p.g && p.g == p.b;
        EXPECT_EQ(grey, kind != LayerType32Bpp) << kind;
        // The caller's image is turned too.
        const TBpp32 q = img.PixelGet(3, 3);
        EXPECT_EQ(q.r == q.g && q.g == q.b, kind != LayerType32Bpp) << kind;
    }
}

TEST(AddMaterialKoma, TheFrameColourFollowsTheDepth) {
    struct Row {
        const char* name;
        TLayerType kind;
        uint32_t fore;
        bool useColor;
        uint32_t color;
    };
    // The grey of pure red by ARGB2Y, packed into an opaque ARGB value with that grey in each of
    // r, g and b.
    const uint32_t redGrey = static_cast<uint32_t>(ARGB2Y(TBpp32(0xFFFF0000u)));
    const uint32_t redGreyArgb = 0xFF000000u | redGrey << 16 | redGrey << 8 | redGrey;
    // A 32-bit layer takes black without the flag and the foreground made opaque with it
    // (0x00FF0000 becomes 0xFFFF0000); both 8-bit rows give red's grey, with or without the flag;
    // a 1-bit layer gets black for a dark foreground and white for a light one.
    const Row rows[] = {
        {"32 bits, black", LayerType32Bpp, 0xFFFF0000u, false, 0xFF000000u},
        {"32 bits, foreground", LayerType32Bpp, 0x00FF0000u, true, 0xFFFF0000u},
        {"64 bits, foreground", LayerType64Bpp, 0xFF00FF00u, true, 0xFF00FF00u},
        {"8 bits, red's grey without the flag", LayerType8Bpp, 0xFFFF0000u, false, redGreyArgb},
        {"8 bits, red's grey with the flag", LayerType8Bpp, 0xFFFF0000u, true, redGreyArgb},
        {"1 bit, dark foreground: black", LayerType1Bpp, 0xFF101010u, false, 0xFF000000u},
        {"1 bit, light foreground: white", LayerType1Bpp, 0xFFF0F0F0u, true, 0xFFFFFFFFu},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CommandDoc f;
        CMangaLayer* l = AddLayer(f, r.kind);
        // The foreground is set before the command, which reads it for the frame colour.
        f.control.SetColor(TBpp32(r.fore));
        ASSERT_TRUE(EventAddMaterialKoma(f.event.get(), 10, 10, 50, 50, 2, r.useColor, ""));
        EXPECT_EQ(l->overlay.list[0]->color.value, r.color);
    }
}

// A layer with three frame materials, the middle one current.
CMangaLayer* ThreeFrames(CommandDoc& f) {
    // Adds three frames at x 0, 10 and 20 on the 32-bit layer, sets both the entries and the marks
    // current to 1 so they agree, and clears the history so each test sees only its own entries.
    CMangaLayer* l = f.Layer(CommandDoc::k32);
    for (int i = 0; i < 3; ++i) EventAddMaterialKoma(f.event.get(), 10 * i, 0, 20, 20, 1, false, "");
    l->overlay.list.entries.SetCurrent(1);
    l->overlay.list.marks.SetCurrent(1);
    f.undo.Clear();
    return l;
}

// Upper moves the middle frame from index 1 to 2 and the current index follows it; two Lowers take
// it 2 → 1 → 0.
TEST(MaterialOrder, UpAndDownMoveTheCurrentMaterialOnePlace) {
    CommandDoc f;
    CMangaLayer* l = ThreeFrames(f);
    CMangaLayerOverlayData* middle = l->overlay.list[1];
    EventUpperMaterial(f.event.get(), "Upper");
    EXPECT_EQ(l->overlay.list[2], middle);
    EXPECT_EQ(l->overlay.list.Current(), 2);
    EXPECT_EQ(TopLabel(f), "Upper");
    EventLowerMaterial(f.event.get(), "Lower");
    EventLowerMaterial(f.event.get(), "Lower");
    EXPECT_EQ(l->overlay.list[0], middle);
    EXPECT_EQ(l->overlay.list.Current(), 0);
}

// Each row is a command with nothing to do: up at the top, down at the bottom, or any command on a
// layer without materials; none may push history, mark the document edited or change its snapshot.
TEST(MaterialOrder, NothingToDoPushesNothing) {
    struct Row {
        const char* name;
        int current;  // −1: a layer without materials
        void (*command)(CMangaEvent*, const std::string&);
    };
    const Row rows[] = {
        {"up at the top", 2, &EventUpperMaterial},
        {"down at the bottom", 0, &EventLowerMaterial},
        {"up without materials", -1, &EventUpperMaterial},
        {"down without materials", -1, &EventLowerMaterial},
        {"delete without materials", -1, &EventDeleteMaterial},
        {"merge without materials", -1, &EventMergeMaterial},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CommandDoc f;
        if (r.current >= 0) {
            CMangaLayer* l = ThreeFrames(f);
            l->overlay.list.entries.SetCurrent(r.current);
            l->overlay.list.marks.SetCurrent(r.current);
        }
        // Saving first, so a later IsEdit could only come from the command.
        f.doc.Save();
        const DocSnapshot before(f.doc);
        r.command(f.event.get(), "x");
        EXPECT_FALSE(f.undo.CanUndo());
        EXPECT_FALSE(f.doc.IsEdit());
        EXPECT_TRUE(before.Same(f.doc));
    }
}

// Only the entries' current is set to 2; deleting that last entry leaves two, the current on the
// new last index 1, and the first entry untouched.
TEST(DeleteMaterial, RemovesTheCurrentOneAndStaysInTheList) {
    CommandDoc f;
    CMangaLayer* l = ThreeFrames(f);
    l->overlay.list.entries.SetCurrent(2);
    CMangaLayerOverlayData* first = l->overlay.list[0];
    EventDeleteMaterial(f.event.get(), "");
    EXPECT_EQ(l->overlay.list.Count(), 2);
    EXPECT_EQ(l->overlay.list.Current(), 1);
    EXPECT_EQ(l->overlay.list[0], first);
    EXPECT_EQ(TopLabel(f), "Delete Material");
}

TEST(ResetMaterial, ScaleAndAngleApart) {
    struct Row {
        bool scale, angle;
        double mulx, rot;
    };
    // The scale flag puts mulx and muly back to 1 and leaves rot at 0.5; the angle flag puts rot
    // to 0 and leaves the scale at 2; both flags reset both.
    const Row rows[] = {{true, false, 1.0, 0.5}, {false, true, 2.0, 0.0}, {true, true, 1.0, 0.0}};
    for (const Row& r : rows) {
        CommandDoc f;
        CMangaLayer* l = f.Layer(CommandDoc::k32);
        CImage32 img = Solid(10, 10, 0xFF000000u);
        ASSERT_TRUE(EventAddMaterial(f.event.get(), &img, 50, 50, ""));
        CMangaLayerOverlayData* m = l->overlay.list[0];
        // Scale and angle are written straight into the entry, so the reset is the only command
        // that changes them.
        m->mulx = m->muly = 2.0;
        m->rot = 0.5;
        EventResetMaterial(f.event.get(), r.scale, r.angle, "Reset");
        EXPECT_EQ(m->mulx, r.mulx);
        EXPECT_EQ(m->muly, r.mulx);
        EXPECT_EQ(m->rot, r.rot);
        EXPECT_EQ(TopLabel(f), "Reset");
    }
}

// Whether the layer's store holds something at a layer point.
bool Painted(const CMangaLayer* l, int x, int y) {
    // A 32-bit or 64-bit store counts a pixel by its alpha, an 8-bit or 1-bit store by its value.
    if (l->Is32Bpp()) return l->image32.PixelGet(x, y).a != 0;
    if (l->Is64Bpp()) return l->image64.PixelGet(x, y).a != 0;
    if (l->Is8Bpp()) return l->image8.PixelGet(x, y).value != 0;
    return l->image1.PixelGet(x, y).value != 0;
}

// With the layer at x offset 100, the image's canvas columns 150 … 169 land on layer columns 50 …
// 69 at every depth; columns 49 and 70 stay empty, and so does 150, where the image would lie
// without the offset.
TEST(MergeMaterial, LandsWhereTheCanvasShowsItAtEveryDepth) {
    for (int index : {CommandDoc::k32, CommandDoc::k64, CommandDoc::k8, CommandDoc::k1}) {
        SCOPED_TRACE(index);
        CommandDoc f;
        f.Activate(index);
        CMangaLayer* l = f.Layer(index);
        l->prop.ofsX = 100;
        // A black 20 × 20 image centred at canvas (160, 130): canvas x 150 … 169.
        CImage32 img = Solid(20, 20, 0xFF000000u);
        ASSERT_TRUE(EventAddMaterial(f.event.get(), &img, 160, 130, ""));
        // Clearing the history first makes the merge the only entry for the undo and redo below.
        f.undo.Clear();
        const DocSnapshot before(f.doc);
        EventMergeMaterial(f.event.get(), "Merge Material");
        EXPECT_FALSE(l->overlay.Exists());
        EXPECT_TRUE(Painted(l, 50, 125));
        EXPECT_TRUE(Painted(l, 69, 125));
        EXPECT_FALSE(Painted(l, 49, 125));
        EXPECT_FALSE(Painted(l, 70, 125));
        EXPECT_FALSE(Painted(l, 150, 125));
        EXPECT_EQ(TopLabel(f), "Merge Material");
        const DocSnapshot after(f.doc);
        int kind = -1;
        // The first call must give back the state before the merge and the second the state after
        // it.
        UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, &kind);
        EXPECT_TRUE(before.Same(f.doc));
        UndoRedoAct(1, 0, &f.doc, f.view.get(), &f.undo, &kind);
        EXPECT_TRUE(after.Same(f.doc));
    }
}

// The hook table's material entries act like the commands: upper moves the middle frame to the
// top, lower brings it back to index 1, and delete leaves two frames.
TEST(MaterialHooks, TheStripRowsReachTheCommands) {
    ResetCommandHooks();
    CommandDoc f;
    CMangaLayer* l = ThreeFrames(f);
    CMangaLayerOverlayData* middle = l->overlay.list[1];
    ASSERT_NE(CommandHooks().EventUpperMaterial, nullptr);
    CommandHooks().EventUpperMaterial(f.event.get(), "Upper");
    EXPECT_EQ(l->overlay.list[2], middle);
    CommandHooks().EventLowerMaterial(f.event.get(), "Lower");
    EXPECT_EQ(l->overlay.list[1], middle);
    CommandHooks().EventDeleteMaterial(f.event.get(), "");
    EXPECT_EQ(l->overlay.list.Count(), 2);
}

}  // namespace
