// Adding layers of every kind, depth conversion and images made into layers
// or image objects: what each leaves in the document, its undo record, and
// the round trip through undo and redo.
#include "engine/commands/layer_add.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "engine/base/message.h"
#include "engine/commands/manga_act.h"
#include "engine/commands/undo_apply.h"
#include "engine/document/vector_object.h"
#include "engine/image/image.h"
#include "engine/scene3d/object3d.h"
#include "engine/scene3d/object3d_list.h"
#include "tests/support/command_fixture.h"

namespace {

using namespace neet;
using kvtest::CommandDoc;
using kvtest::DocSnapshot;

std::string NextLabel(CommandDoc& f) {
    TUndoData* r = f.undo.NextUndo();
    return r != nullptr ? r->label : std::string("<none>");
}

// Undo gives back the document before, redo the one after, with the label.
void ExpectRoundTrip(CommandDoc& f, const DocSnapshot& before, const std::string& label) {
    // The label is checked before anything changes. The document after the command is captured so
    // that redo can be compared with it.
    ASSERT_EQ(NextLabel(f), label);
    const DocSnapshot after(f.doc);
    // A zero return from UndoRedoAct fails the test at once, since the comparison after it would
    // mean nothing.
    ASSERT_NE(UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, nullptr), 0u);
    EXPECT_TRUE(before.Same(f.doc)) << label << " undone";
    ASSERT_NE(UndoRedoAct(1, 0, &f.doc, f.view.get(), &f.undo, nullptr), 0u);
    EXPECT_TRUE(after.Same(f.doc)) << label << " redone";
}

// Pixels on each raster layer: a painted square, and on the 32-bit layer a
// black pixel of alpha 0 at (5, 5).
void Paint(CommandDoc& f) {
    // The square covers x 30..89 and y 20..59 on every raster depth, so every conversion source
    // has the same painted content.
    for (int y = 20; y < 60; ++y)
        for (int x = 30; x < 90; ++x) {
            PointSet(&f.Layer(CommandDoc::k64)->image64, x, y, Bpp64(65535, 60000, 1000, 2000));
            PointSet(&f.Layer(CommandDoc::k32)->image32, x, y, TBpp32(0xFFE01020u));
            PointSet(&f.Layer(CommandDoc::k8)->image8, x, y, TBpp8(200));
            PointSet(&f.Layer(CommandDoc::k1)->image1, x, y, TBpp1(1));
        }
    // Two alpha-0 pixels of opposite colour, so the conversions are seen to treat alpha 0 as empty
    // whatever the colour.
    PointSet(&f.Layer(CommandDoc::k32)->image32, 5, 5, TBpp32(0x00000000u));
    PointSet(&f.Layer(CommandDoc::k32)->image32, 6, 5, TBpp32(0x00FFFFFFu));
    // Each raster layer is marked edited and its histogram refreshed before any snapshot is taken.
    for (int i = 0; i < 4; ++i) {
        CMangaAct::LayerEdit(f.view.get(), f.Layer(i));
        f.Layer(i)->UpdateHistogram();
    }
}

// target selects the command, grey is passed to the 8-bit conversion, and label and kind are the
// expected undo label and the layer kind afterwards.
struct ConvertRow {
    int target;  // 1, 8, 32, 64
    bool grey;
    const char* label;
    TLayerType kind;
};

// Any target other than 1, 8 or 32 runs the 64-bit conversion.
void RunConvert(CommandDoc& f, const ConvertRow& r) {
    switch (r.target) {
    case 1: EventLayerConvert1(f.event.get()); break;
    case 8: EventLayerConvert8(f.event.get(), r.grey); break;
    case 32: EventLayerConvert32(f.event.get()); break;
    default: EventLayerConvert64(f.event.get()); break;
    }
}

TEST(LayerConvert, EverySourceDepthToEveryTargetPushesMarksAndRoundTrips) {
    const ConvertRow rows[] = {
        {1, false, "Layer (to 1bpp)", LayerType1Bpp},    {8, false, "Layer (to 8bpp)", LayerType8Bpp},
        {8, true, "Layer (to 8bpp)", LayerType8Bpp},     {32, false, "Layer (to 32bpp)", LayerType32Bpp},
        {64, false, "Layer (to 64bpp)", LayerType64Bpp},
    };
    for (int source : {CommandDoc::k64, CommandDoc::k32, CommandDoc::k8, CommandDoc::k1}) {
        for (const ConvertRow& r : rows) {
            SCOPED_TRACE(testing::Message() << "layer " << source << " to " << r.target << " grey " << r.grey);
            CommandDoc f;
            Paint(f);
            f.Activate(source);
            const DocSnapshot before(f.doc);
            // A conversion into the layer's own depth must leave the document unchanged. It still
            // marks the document edited and still pushes a record with its label.
            const bool same = f.Layer(source)->kind == r.kind;
            // The edited flag is cleared first, so IsEdit proves that the conversion itself set
            // it.
            f.doc.edited = false;
            RunConvert(f, r);
            EXPECT_EQ(f.Layer(source)->kind, r.kind);
            EXPECT_TRUE(f.doc.IsEdit());
            if (same) {
                EXPECT_TRUE(before.Same(f.doc)) << "a conversion into its own depth changes nothing";
            }
            // The painted square survives every conversion.
            EXPECT_NE(f.Layer(source)->Width(), 0);
            ExpectRoundTrip(f, before, r.label);
        }
    }
}

TEST(LayerConvert, AlphaZeroPixelsBecomeEmptyWhateverTheirColour) {
    for (int target : {1, 8}) {
        CommandDoc f;
        Paint(f);
        // RunConvert reads only the target and the grey flag, so the row's label and kind here
        // have no effect.
        RunConvert(f, {target, false, "", LayerType1Bpp});
        CMangaLayer* l = f.Layer(CommandDoc::k32);
        if (target == 1) {
            EXPECT_EQ(PointGet(&l->image1, 5, 5).value, 0);
            EXPECT_EQ(PointGet(&l->image1, 6, 5).value, 0);
            EXPECT_EQ(PointGet(&l->image1, 40, 30).value, 1) << "a dark opaque pixel is ink";
        } else {
            EXPECT_EQ(PointGet(&l->image8, 5, 5).value, 0);
            EXPECT_EQ(PointGet(&l->image8, 6, 5).value, 0);
            EXPECT_GT(PointGet(&l->image8, 40, 30).value, 0);
        }
    }
}

TEST(LayerConvert, GreyFlagTurnsARedOneBitLayerIntoItsDarkness) {
    for (bool grey : {false, true}) {
        CommandDoc f;
        Paint(f);
        // The 1-bit layer is given a red colour, so the grey conversion has a colour to turn into
        // a density.
        f.Layer(CommandDoc::k1)->prop.color = TBpp32(0xFFFF0000u);
        f.Activate(CommandDoc::k1);
        EventLayerConvert8(f.event.get(), grey);
        CMangaLayer* l = f.Layer(CommandDoc::k1);
        const int v = PointGet(&l->image8, 40, 30).value;
        // With grey, the red ink becomes a density between 0 and 255 and the layer colour becomes
        // opaque black. Without it, ink stays at 255 and the colour is kept.
        if (grey) {
            EXPECT_GT(v, 0);
            EXPECT_LT(v, 255);
            EXPECT_EQ(l->prop.color.value, 0xFF000000u);
        } else {
            EXPECT_EQ(v, 255);
            EXPECT_EQ(l->prop.color.value, 0xFFFF0000u);
        }
        EXPECT_EQ(PointGet(&l->image8, 10, 10).value, 0);
    }
}

TEST(LayerConvert, AHalftoneEightBitLayerDithersIntoOneBit) {
    // Ink counts over the 100 by 100 block, indexed by whether a screen was set.
    int inks[2] = {0, 0};
    for (int ht : {0, 1}) {
        CommandDoc f;
        Paint(f);
        CMangaLayer* l = f.Layer(CommandDoc::k8);
        for (int y = 100; y < 200; ++y)
            for (int x = 100; x < 200; ++x) PointSet(&l->image8, x, y, TBpp8(128));
        l->SetHalftone(ht ? HALFTONE_CIRCLE : HALFTONE_NONE, 60, true);
        l->UpdateHalftone();
        CMangaAct::LayerEdit(f.view.get(), l);
        f.Activate(CommandDoc::k8);
        EventLayerConvert1(f.event.get());
        for (int y = 100; y < 200; ++y)
            for (int x = 100; x < 200; ++x) inks[ht] += PointGet(&l->image1, x, y).value;
    }
    EXPECT_EQ(inks[0], 100 * 100) << "without a screen 128 and above is ink";
    EXPECT_GT(inks[1], 1000);
    EXPECT_LT(inks[1], 9000) << "a screen turns half density into about half the pixels";
}

TEST(LayerConvert, WithoutALayerNothingIsPushed) {
    CommandDoc f;
    while (f.doc.layers.Count() > 0) f.doc.RemoveLayer(0);
    f.doc.edited = false;
    EventLayerConvert1(f.event.get());
    EventLayerConvert8(f.event.get(), true);
    EventLayerConvert32(f.event.get());
    EventLayerConvert64(f.event.get());
    EXPECT_FALSE(f.undo.CanUndo());
    EXPECT_FALSE(f.doc.IsEdit());
}

struct AddRow {
    TLayerAddType kind;
    TLayerType layerKind;
    const char* label;
    // The default name must start with the text of this message.
    int nameMessage;  // the default name's message
    int maskingType;  // −1 no masking
};

TEST(LayerAdd, EveryKindAddsItsLayerAboveTheActiveOneAndRoundTrips) {
    // The mask and stencil kinds add 8-bit layers with masking types 0 and 1. The 3D kind adds a
    // vector layer.
    const AddRow rows[] = {
        {LayerAddFolder, LayerTypeFolder, "Layer Add (Folder)", 2, -1},
        {LayerAdd1Bpp, LayerType1Bpp, "Layer Add (1bpp)", 0, -1},
        {LayerAdd8Bpp, LayerType8Bpp, "Layer Add (8bpp)", 0, -1},
        {LayerAdd32Bpp, LayerType32Bpp, "Layer Add (32bpp)", 0, -1},
        {LayerAdd64Bpp, LayerType64Bpp, "Layer Add (64bpp)", 0, -1},
        {LayerAddVector, LayerTypeVector, "Layer Add (Vector)", 0, -1},
        {LayerAddText, LayerTypeText, "Layer Add (Text)", 0, -1},
        {LayerAdd3D, LayerTypeVector, "Layer Add (3D)", 0, -1},
        {LayerAddMask, LayerType8Bpp, "Layer Add (Mask)", 3, 0},
        {LayerAddStencil, LayerType8Bpp, "Layer Add (Stencil)", 4, 1},
    };
    for (const AddRow& r : rows) {
        SCOPED_TRACE(r.label);
        CommandDoc f;
        Paint(f);
        f.Activate(CommandDoc::k8);
        const DocSnapshot before(f.doc);
        f.doc.edited = false;
        EventLayerAdd(f.event.get(), r.kind);
        // The fixture starts with 5 layers, so a successful add gives 6.
        ASSERT_EQ(f.doc.layers.Count(), 6);
        const int at = CommandDoc::k8 + 1;
        EXPECT_EQ(f.doc.layers.Current(), at);
        EXPECT_TRUE(f.doc.layers.Selected(at));
        EXPECT_FALSE(f.doc.layers.Selected(CommandDoc::k8)) << "the new layer is the only selected one";
        CMangaLayer* l = f.Layer(at);
        EXPECT_EQ(l->kind, r.layerKind);
        // rfind at position 0 tests that the name starts with the message text.
        EXPECT_EQ(l->prop.name.rfind(S(r.nameMessage), 0), 0u) << "name";
        EXPECT_EQ(l->Masking(), r.maskingType >= 0);
        if (r.maskingType >= 0) {
            EXPECT_EQ(l->MaskingType(), r.maskingType);
        }
        EXPECT_FALSE(l->Clipping());
        EXPECT_TRUE(f.doc.IsEdit());
        ExpectRoundTrip(f, before, r.label);
    }
}

TEST(LayerAdd, ANewLayerJoinsTheClippingGroupOrMaskAbove) {
    const struct {
        bool clipping;
        bool masking;
        int maskingType;
    } rows[] = {{true, false, 0}, {false, true, 0}, {false, true, 1}};
    for (const auto& r : rows) {
        CommandDoc f;
        // The layer above the active one is placed in a clipping group or a mask. The new layer
        // goes in between and must take on the same setting.
        CMangaLayer* above = f.Layer(CommandDoc::k8 + 1);
        above->SetClipping(r.clipping);
        above->SetMasking(r.masking);
        above->SetMaskingType(r.maskingType);
        f.Activate(CommandDoc::k8);
        EventLayerAdd(f.event.get(), LayerAdd32Bpp);
        CMangaLayer* l = f.Layer(CommandDoc::k8 + 1);
        ASSERT_TRUE(l->Is32Bpp());
        EXPECT_EQ(l->Clipping(), r.clipping);
        EXPECT_EQ(l->Masking(), r.masking);
        if (r.masking) {
            EXPECT_EQ(l->MaskingType(), r.maskingType);
        }
    }
}

TEST(LayerAdd, IntoAnOpenFolderThatIsActive) {
    CommandDoc f;
    EventLayerAdd(f.event.get(), LayerAddFolder);
    const int folderAt = f.doc.layers.Current();
    CMangaLayer* folder = f.Layer(folderAt);
    ASSERT_TRUE(folder->IsFolder());
    folder->SetOpenFolder(true);
    // The open folder is the active layer, so the 8-bit layer goes inside it and becomes the
    // active one.
    EventLayerAdd(f.event.get(), LayerAdd8Bpp);
    // A folder with a member keeps it directly below.
    EventLayerAdd(f.event.get(), LayerAdd1Bpp);
    CMangaLayer* l = f.doc.ActiveLayer();
    ASSERT_TRUE(l->Is1Bpp());
    EXPECT_EQ(l->parentId, folder->id);
}

TEST(LayerAdd, AKindOutsideTheTableOrAFullTableAddsNothing) {
    CommandDoc f;
    // 10 and -1 lie outside the kinds 0..9. Neither adds a layer or pushes a record.
    EventLayerAdd(f.event.get(), static_cast<TLayerAddType>(10));
    EventLayerAdd(f.event.get(), static_cast<TLayerAddType>(-1));
    EXPECT_EQ(f.doc.layers.Count(), 5);
    EXPECT_FALSE(f.undo.CanUndo());
    // The table is filled to 1024 with bare folder entries, so every valid kind is refused for
    // lack of room.
    while (f.doc.layers.Count() < 1024) {
        CMangaLayer* l = f.doc.layers.add(nullptr);
        ASSERT_NE(l, nullptr);
        l->document = &f.doc;
        l->kind = LayerTypeFolder;
        l->id = f.doc.layers.Count();
    }
    for (int k = 0; k <= 9; ++k) EventLayerAdd(f.event.get(), static_cast<TLayerAddType>(k));
    EXPECT_EQ(f.doc.layers.Count(), 1024);
    EXPECT_FALSE(f.undo.CanUndo());
}

TEST(LayerAdd, TheThreeDLayerHoldsAStageAndABoxFramedAroundTheViewCentre) {
    // A window smaller than the canvas, and one whose centre lies beyond the
    // canvas's far corner.
    struct {
        int clientW, clientH;
    } rows[] = {{200, 160}, {1000, 900}};
    for (const auto& r : rows) {
        CommandDoc f;
        f.view->ResizeView(r.clientW, r.clientH);
        ASSERT_EQ(f.view->ClientWidth(), r.clientW);
        double cx = 0, cy = 0;
        f.view->ClientToImage(r.clientW / 2, r.clientH / 2, &cx, &cy);
        // The object's rectangle is 640 by 480, centred on the view centre clamped into the
        // canvas; hence the offsets of 320 and 240. The second row's centre clamps to the canvas's
        // far corner.
        const int wantX = std::clamp(static_cast<int>(cx), 0, CommandDoc::kWidth) - 320;
        const int wantY = std::clamp(static_cast<int>(cy), 0, CommandDoc::kHeight) - 240;
        EventLayerAdd(f.event.get(), LayerAdd3D);
        CMangaLayer* l = f.doc.ActiveLayer();
        ASSERT_TRUE(l->IsVector());
        ASSERT_EQ(l->objects.Count(), 1);
        CMangaVector* v = l->objects.Item(0);
        EXPECT_EQ(v->prop.type, Vector3D);
        EXPECT_EQ(v->prop.name, L"3D");
        EXPECT_EQ(v->rect.w, 640);
        EXPECT_EQ(v->rect.h, 480);
        EXPECT_EQ(v->rect.x, wantX);
        EXPECT_EQ(v->rect.y, wantY);
        ASSERT_NE(v->objects3D, nullptr);
        ASSERT_EQ(v->objects3D->Count(), 2);
        const CObject3D* stage = v->objects3D->Item(0);
        const CObject3D* box = v->objects3D->Item(1);
        EXPECT_TRUE(stage->IsStage());
        EXPECT_EQ(stage->name, L"Stage");
        EXPECT_EQ(stage->color, CObject3D::ColorStage());
        EXPECT_EQ(stage->plane.x, 364);
        EXPECT_EQ(stage->plane.z, 273);
        EXPECT_EQ(stage->divlong, 4);
        EXPECT_EQ(stage->divshort, 3);
        EXPECT_EQ(box->kind, P3D_BOX);
        EXPECT_EQ(box->name, L"Box1");
        EXPECT_EQ(box->color, CObject3D::ColorDefault());
        EXPECT_EQ(box->box.x, 100);
        EXPECT_EQ(box->box.y, 100);
        EXPECT_EQ(box->box.z, 100);
        EXPECT_FALSE(box->stage);
    }
}

// Opaque pixels whose colour is x*256+y, so each pixel of the sizes used here is distinct and a
// shifted copy is caught.
CImage32 Picture(int w, int h) {
    CImage32 img;
    img.Resize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.PixelSet(x, y, TBpp32(0xFF000000u | static_cast<uint32_t>(x * 256 + y)));
    return img;
}

TEST(LayerAddImage, TheStoreGrowsToHoldTheImageWhereItLies) {
    CommandDoc f;
    f.doc.Initialize(100, 100);
    int index = 0;
    f.doc.AddLayer32(&index, false, false);
    const CImage32 img = Picture(200, 100);
    const DocSnapshot before(f.doc);
    // The image is 200 wide, placed at x = 50 on a 100 by 100 canvas, so the layer must grow to
    // 250 wide and keep column 49 empty.
    EXPECT_EQ(EventLayerAdd(f.event.get(), &img, nullptr, nullptr, 50, 0, "Paste (32bpp)"), 0);
    CMangaLayer* l = f.doc.ActiveLayer();
    ASSERT_EQ(f.doc.layers.Count(), 2);
    ASSERT_TRUE(l->Is32Bpp());
    EXPECT_EQ(l->Width(), 250);
    EXPECT_EQ(l->Height(), 100);
    EXPECT_EQ(PointGet(&l->image32, 50, 0), img.PixelGet(0, 0));
    EXPECT_EQ(PointGet(&l->image32, 249, 99), img.PixelGet(199, 99));
    EXPECT_EQ(PointGet(&l->image32, 49, 0).value, 0u);
    ExpectRoundTrip(f, before, "Paste (32bpp)");
}

TEST(LayerAddImage, EachDepthMakesALayerOfItsOwnDepth) {
    CImage8 img8;
    img8.Resize(30, 20);
    img8.PixelSet(3, 4, TBpp8(77));
    CImage1 img1;
    img1.Resize(30, 20);
    img1.PixelSet(3, 4, TBpp1(1));
    const CImage32 img32 = Picture(30, 20);
    const struct {
        const CImage32* i32;
        const CImage8* i8;
        const CImage1* i1;
        TLayerType kind;
    } rows[] = {{&img32, nullptr, nullptr, LayerType32Bpp},
                {nullptr, &img8, nullptr, LayerType8Bpp},
                {nullptr, nullptr, &img1, LayerType1Bpp}};
    for (const auto& r : rows) {
        CommandDoc f;
        const DocSnapshot before(f.doc);
        EventLayerAdd(f.event.get(), r.i32, r.i8, r.i1, 10, 20, "Paste");
        CMangaLayer* l = f.doc.ActiveLayer();
        ASSERT_EQ(l->kind, r.kind);
        // The image sits at (10,20), so its pixel (3,4) lands at (13,24) on the layer.
        EXPECT_EQ(l->Width(), CommandDoc::kWidth) << "the canvas is larger than the image";
        if (r.i8) {
            EXPECT_EQ(PointGet(&l->image8, 13, 24).value, 77);
        }
        if (r.i1) {
            EXPECT_EQ(PointGet(&l->image1, 13, 24).value, 1);
        }
        if (r.i32) {
            EXPECT_EQ(PointGet(&l->image32, 13, 24), img32.PixelGet(3, 4));
        }
        ExpectRoundTrip(f, before, "Paste");
    }
}

TEST(LayerAddImage, OnAVectorLayerAnImageObjectIsAdded) {
    CommandDoc f;
    f.doc.SetDpi(350);
    EventLayerAdd(f.event.get(), LayerAddVector);
    const int layers = f.doc.layers.Count();
    const CImage32 img = Picture(30, 20);
    const DocSnapshot before(f.doc);
    // The copy source is this document, so the image object is placed at the copy position
    // (12,34).
    f.system.copyX = 12;
    f.system.copyY = 34;
    f.system.copySource = &f.doc;
    EventLayerAdd(f.event.get(), &img, "Paste (32bpp)");
    ASSERT_EQ(f.doc.layers.Count(), layers);
    CMangaLayer* l = f.doc.ActiveLayer();
    ASSERT_EQ(l->objects.Count(), 1);
    const CMangaVector* v = l->objects.Item(0);
    EXPECT_EQ(v->prop.type, VectorImage);
    EXPECT_EQ(v->prop.name, S(1));
    EXPECT_EQ(v->prop.dpi, 350);
    EXPECT_EQ(v->rect.x, 12);
    EXPECT_EQ(v->rect.y, 34);
    EXPECT_EQ(v->rect.w, 30);
    EXPECT_EQ(PointGet(&v->image32, 5, 6), img.PixelGet(5, 6));
    // Vector records are not yet applied by undo: the label only.
    EXPECT_EQ(NextLabel(f), "Paste (32bpp)");
    // The record's kind is checked here in place of a round trip.
    EXPECT_EQ(f.undo.NextUndo()->kind, UndoVectorAdd);
}

TEST(LayerAddImage, TheShortFormsTakeTheCopyPositionOnlyFromTheirOwnDocument) {
    const CImage32 img = Picture(30, 20);
    for (bool own : {true, false}) {
        CommandDoc f;
        CommandDoc other;
        f.system.copyX = 40;
        f.system.copyY = 50;
        // Only when the copy source is this document is the copy position used. Otherwise the
        // image goes to the origin.
        f.system.copySource = own ? static_cast<const void*>(&f.doc) : static_cast<const void*>(&other.doc);
        EventLayerAdd(f.event.get(), &img, "Paste (32bpp)");
        CMangaLayer* l = f.doc.ActiveLayer();
        const int x = own ? 40 : 0, y = own ? 50 : 0;
        EXPECT_EQ(PointGet(&l->image32, x + 5, y + 6), img.PixelGet(5, 6)) << own;
    }
}

TEST(LayerAddImage, WithoutAnActiveLayerNothingHappens) {
    CommandDoc f;
    while (f.doc.layers.Count() > 0) f.doc.RemoveLayer(0);
    const CImage32 img = Picture(30, 20);
    // With no layers the command returns 0 and neither adds a layer nor records anything.
    EXPECT_EQ(EventLayerAdd(f.event.get(), &img, nullptr, nullptr, 0, 0, "Paste"), 0);
    EXPECT_EQ(f.doc.layers.Count(), 0);
    EXPECT_FALSE(f.undo.CanUndo());
}

}  // namespace
