// The Image menu's canvas commands: trim, turns, draft removal, rasterize.
#include <gtest/gtest.h>

#include <string>

#include "engine/commands/canvas_commands.h"
#include "engine/commands/manga_act.h"
#include "engine/commands/undo_apply.h"
#include "tests/support/command_fixture.h"

namespace {

using namespace neet;
using kvtest::CommandDoc;
using kvtest::DocSnapshot;

// Refreshes the histogram of each layer. The tests call this before every snapshot and after every
// command, undo or redo, so both sides of a comparison are brought up to date at the same points.
void Settle(CommandDoc& f) {
    for (int i = 0; i < f.doc.layers.Count(); ++i) f.Layer(i)->UpdateHistogram();
}

// Returns the entry at head - 1, the one pushed last. The tests read its kind, label and rotation
// from here.
const TUndoData& Top(const CommandDoc& f) { return f.undo.undo[CMangaUndo::Slot(f.undo.head - 1)]; }

// Sets every mask pixel in [x0, x0 + w) × [y0, y0 + h) to 255 and then marks the selection as a
// rectangle. For example, (40, 30, 100, 80) covers x 40…139 and y 30…109.
void RectSelection(CommandDoc& f, int x0, int y0, int w, int h) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) PointSet(&f.Select()->mask, x, y, TBpp8(255));
    f.Select()->type = SelectTypeRect;
}

// The disc of SoftSelection has its box at (61, 41) … (239, 219).
TEST(CanvasTrim, RectangleSelectionIsClearedAndAnEllipseIsCropped) {
    // Each case builds a fresh document. A rectangle selection is expected to be gone after the
    // trim, while the ellipse stays selected, shifted with the canvas.
    for (bool ellipse : {false, true}) {
        CommandDoc f;
        if (ellipse)
            f.SoftSelection();
        else
            RectSelection(f, 40, 30, 100, 80);
        // The box is read before the trim because the trim moves the mask. The new canvas must
        // match the box's width and height.
        const NRECT box = f.Select()->mask.AllocatedRectDetail();
        EventTrim(f.event.get(), true, nullptr);
        EXPECT_EQ(f.doc.width, box.w);
        EXPECT_EQ(f.doc.height, box.h);
        EXPECT_EQ(f.Select()->HasPixels(), ellipse);
        if (ellipse) {
            // The disc's centre (150, 130) lies at its new place, still selected.
            EXPECT_EQ(f.Select()->mask.PixelGet(150 - box.x, 130 - box.y).value, 255);
        }
        // The whole trim is one history entry of kind UndoCore.
        EXPECT_EQ(f.undo.count, 1);
        EXPECT_EQ(Top(f).kind, UndoCore);
        EXPECT_EQ(Top(f).label, "Trimming");
        EXPECT_TRUE(f.doc.IsEdit());
    }
}

TEST(CanvasTrim, AnsweredNoKeepsPixelsOutsideAndYesDropsThem) {
    // drop is the answer passed to EventTrim: true drops pixels outside the new canvas, false
    // keeps them.
    for (bool drop : {false, true}) {
        CommandDoc f;
        // (10, 10) lies outside the rectangle 40…139 × 30…109, so only the answer decides its
        // fate.
        PointSet(&f.Layer(CommandDoc::k32)->image32, 10, 10, TBpp32(0xFF112233u));
        RectSelection(f, 40, 30, 100, 80);
        EventTrim(f.event.get(), drop, nullptr);
        const CMangaLayer* l = f.Layer(CommandDoc::k32);
        if (drop) {
            // When pixels are dropped, the layer is cut to the 100-wide canvas at offset 0. No
            // tile stays allocated, because the only pixel was outside.
            EXPECT_EQ(l->image32.Width(), 100);
            EXPECT_EQ(l->OfsX(), 0);
            EXPECT_TRUE(l->image32.AllocatedRectDetail().IsNull()) << "the pixel outside was kept";
        } else {
            // The pixel lies at (−30, −20) of the new canvas, kept in the store.
            EXPECT_EQ(l->image32.PixelGet(-30 - l->OfsX(), -20 - l->OfsY()).value, 0xFF112233u);
        }
    }
}

// A mask whose stored tiles hold only zeros has no box: the trim refuses
// instead of making a canvas without area, and frees the lock.
TEST(CanvasTrim, AMaskOfZerosOrTheLockRefuses) {
    {
        CommandDoc f;
        // Writing 9 and then 0 leaves a stored tile whose every value is zero.
        PointSet(&f.Select()->mask, 5, 5, TBpp8(9));
        PointSet(&f.Select()->mask, 5, 5, TBpp8(0));
        f.Select()->type = SelectTypeShape;
        const DocSnapshot s(f.doc);
        EventTrim(f.event.get(), true, nullptr);
        EXPECT_TRUE(s.Same(f.doc));
        EXPECT_EQ(f.undo.count, 0);
        // A fresh lock that reports Held shows the refused trim did not keep the lock.
        CCommandLock again;
        EXPECT_TRUE(again.Held()) << "the lock was left set";
    }
    {
        CommandDoc f;
        RectSelection(f, 40, 30, 100, 80);
        const DocSnapshot s(f.doc);
        // While this lock is held, EventTrim cannot take it and must leave the document and the
        // history untouched.
        CCommandLock held;
        ASSERT_TRUE(held.Held());
        EventTrim(f.event.get(), true, nullptr);
        EXPECT_TRUE(s.Same(f.doc));
        EXPECT_EQ(f.undo.count, 0);
    }
}

// The document is 300 × 260, so quarter turns swap the sides. For example, a right turn sends (10,
// 20) to (260 - 1 - 20, 10) = (239, 10), and a left turn sends it to (20, 289).
TEST(CanvasRotate, EachValuePushesItsCodeAndTurnsByTheDocumentsCode) {
    const struct {
        TCanvasRotateType type;
        const char* label;
        TUndoRotType undo;
        int w, h;
        int px, py;  // where the pixel at (10, 20) goes
    } rows[] = {
        {CanvasRotRight, "Rotate (Right)", UndoRotRight, 260, 300, 260 - 1 - 20, 10},
        {CanvasRotLeft, "Rotate (Left)", UndoRotLeft, 260, 300, 20, 300 - 1 - 10},
        {CanvasRot180, "Rotate (180deg)", UndoRot180, 300, 260, 300 - 1 - 10, 260 - 1 - 20},
        {CanvasRotMirror, "Rotate (Mirror)", UndoRotMirror, 300, 260, 300 - 1 - 10, 20},
        {CanvasRotUpsideDown, "Rotate (Upside Down)", UndoRotUpsideDown, 300, 260, 10, 260 - 1 - 20},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        CommandDoc f;
        PointSet(&f.Layer(CommandDoc::k8)->image8, 10, 20, TBpp8(77));
        CMangaAct::LayerEdit(f.view.get(), f.Layer(CommandDoc::k8));
        Settle(f);
        const DocSnapshot before(f.doc);
        EventRotate(f.event.get(), row.type, nullptr);
        Settle(f);
        EXPECT_EQ(f.doc.width, row.w);
        EXPECT_EQ(f.doc.height, row.h);
        EXPECT_EQ(f.Layer(CommandDoc::k8)->image8.PixelGet(row.px, row.py).value, 77);
        // ASSERT rather than EXPECT, because Top reads the pushed entry and needs it to exist.
        ASSERT_EQ(f.undo.count, 1);
        EXPECT_EQ(Top(f).kind, UndoRotate);
        EXPECT_EQ(Top(f).rotation, row.undo);
        EXPECT_EQ(Top(f).label, row.label);
        const DocSnapshot after(f.doc);
        int kind = -1;
        // A first argument of 0 undoes and 1 redoes. kind reports the type of the entry applied,
        // here UndoRotate.
        UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, &kind);
        EXPECT_EQ(kind, UndoRotate);
        Settle(f);
        EXPECT_TRUE(before.Same(f.doc)) << "undo";
        UndoRedoAct(1, 0, &f.doc, f.view.get(), &f.undo, &kind);
        Settle(f);
        EXPECT_TRUE(after.Same(f.doc)) << "redo";
    }
}

// 5 is past the five values in the table above. The only effect expected is the edited mark.
TEST(CanvasRotate, AValueOutsideTheTableOnlyMarksTheDocumentEdited) {
    CommandDoc f;
    // Clearing the flag first lets IsEdit prove that the command itself set it.
    f.doc.edited = false;
    const DocSnapshot s(f.doc);
    EventRotate(f.event.get(), static_cast<TCanvasRotateType>(5), nullptr);
    EXPECT_TRUE(s.Same(f.doc));
    EXPECT_EQ(f.undo.count, 0);
    EXPECT_TRUE(f.doc.IsEdit());
}

TEST(DraftDelete, RemovesEveryDraftAndActivatesTheTopLayer) {
    CommandDoc f;
    // Layers 1 and 3 become drafts, and the draft at 1 is made active, so the command must choose
    // a new current layer.
    f.Layer(1)->SetDraft(true);
    f.Layer(3)->SetDraft(true);
    const int keep[] = {f.Layer(0)->id, f.Layer(2)->id, f.Layer(4)->id};
    f.Activate(1);
    const DocSnapshot before(f.doc);
    ASSERT_TRUE(CanDraftDelete(f.event.get()));
    EventDraftDelete(f.event.get());
    ASSERT_EQ(f.doc.layers.Count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(f.Layer(i)->id, keep[i]);
    // Index 2 is the top of the three layers that remain, kept in their old order.
    EXPECT_EQ(f.doc.layers.Current(), 2);
    EXPECT_TRUE(f.system.antsEnabled);
    EXPECT_EQ(f.undo.count, 1);
    EXPECT_EQ(Top(f).label, "Delete Draft");
    const DocSnapshot after(f.doc);
    // Undo restores all five layers, and redo removes the two drafts again.
    UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, nullptr);
    EXPECT_EQ(f.doc.layers.Count(), 5);
    UndoRedoAct(1, 0, &f.doc, f.view.get(), &f.undo, nullptr);
    EXPECT_EQ(f.doc.layers.Count(), 3);
}

// CanDraftDelete needs at least one draft and at least one layer that is not a draft.
TEST(DraftDelete, AvailableOnlyWithADraftAndALayerThatIsNot) {
    CommandDoc f;
    EXPECT_FALSE(CanDraftDelete(f.event.get())) << "no draft";
    for (int i = 0; i < f.doc.layers.Count(); ++i) f.Layer(i)->SetDraft(true);
    EXPECT_FALSE(CanDraftDelete(f.event.get())) << "only drafts";
    f.Layer(2)->SetDraft(false);
    EXPECT_TRUE(CanDraftDelete(f.event.get()));
}

TEST(Rasterize, DepthsWithAndWithoutASelection) {
    // Depth 0 fills image1, depth 1 fills image8 and depth 2 fills image32. Each is checked with
    // and without the disc selection.
    for (bool selected : {false, true})
        for (int depth : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << "depth " << depth << (selected ? " selected" : ""));
            CommandDoc f;
            f.doc.checkerBG = true;
            // An opaque black square at (100, 100) … (139, 139).
            for (int y = 100; y < 140; ++y)
                for (int x = 100; x < 140; ++x) PointSet(&f.Layer(CommandDoc::k32)->image32, x, y, TBpp32(0xFF000000u));
            CMangaAct::LayerEdit(f.view.get(), f.Layer(CommandDoc::k32));
            if (selected) f.SoftSelection();
            CRasterizeInfo info;
            info.depth = depth;
            EventRasterize(f.event.get(), &info);
            // With the disc selected, the output is cropped to its box: 239 - 61 + 1 = 179 and 219
            // - 41 + 1 = 179. The square's point (120, 120) then lands at (59, 79).
            const int w = selected ? 179 : CommandDoc::kWidth, h = selected ? 179 : CommandDoc::kHeight;
            const int ox = selected ? 61 : 0, oy = selected ? 41 : 0;
            // Inside the square at the disc's centre, and a corner of the box outside the disc.
            const int cx = 120 - ox, cy = 120 - oy;
            if (depth == 2) {
                ASSERT_EQ(info.image32.Width(), w);
                ASSERT_EQ(info.image32.Height(), h);
                // The top eight bits of a 32-bit pixel are its alpha.
                EXPECT_GT(info.image32.PixelGet(cx, cy).value >> 24, 0u);
                if (selected) {
                    EXPECT_EQ(info.image32.PixelGet(0, 0).value >> 24, 0u) << "alpha outside the mask";
                }
            } else if (depth == 1) {
                ASSERT_EQ(info.image8.Width(), w);
                EXPECT_GT(info.image8.PixelGet(cx, cy).value, 0);
                // (0, 0) is outside the black square in both cases, and with a selection it is
                // also outside the disc, so it must stay 0.
                EXPECT_EQ(info.image8.PixelGet(0, 0).value, 0);
                // A depth-1 result must not leave 32-bit tiles allocated in info.
                EXPECT_TRUE(info.image32.AllocatedRect().IsNull()) << "the 32-bit tiles were kept";
            } else {
                ASSERT_EQ(info.image1.Width(), w);
                EXPECT_EQ(info.image1.PixelGet(cx, cy).value, 1);
                EXPECT_EQ(info.image1.PixelGet(0, 0).value, 0);
            }
        }
}

TEST(Rasterize, FinalizeCopiesTheResolutionAndGuideAndHidesIt) {
    CommandDoc f;
    f.doc.SetDpi(350);
    f.doc.comicGuide.enabled = true;
    f.doc.comicGuide.visible = true;
    f.doc.comicGuide.spread = true;
    f.doc.comicGuide.innerWidth = 18.2;
    f.doc.comicGuide.spineWidth = 1.5;
    CMangaSystem system;
    // A second engine with its own system and a 40 × 30 canvas receives the settings. This shows
    // the values are copied rather than shared.
    CMangaEngine other(nullptr, &system);
    other.Initialize(40, 30);
    EventRasterizeFinalize(f.event.get(), &other);
    EXPECT_EQ(other.Dpi(), 350);
    EXPECT_TRUE(other.comicGuide.enabled);
    EXPECT_TRUE(other.comicGuide.spread);
    EXPECT_DOUBLE_EQ(other.comicGuide.innerWidth, 18.2);
    EXPECT_DOUBLE_EQ(other.comicGuide.spineWidth, 1.5);
    // The guide's settings arrive, but its visible flag is cleared even though the source's is
    // set.
    EXPECT_FALSE(other.comicGuide.visible);
}

// Undo gives the document as before the command, redo as after, and the
// history names the command.
TEST(CanvasUndo, TrimAndDraftDeletionRoundTrip) {
    // Captureless lambdas convert to the plain function pointers here, one pair per command.
    const struct {
        const char* label;
        void (*prepare)(CommandDoc&);
        void (*run)(CommandDoc&);
    } rows[] = {
        {"Trimming", [](CommandDoc& f) { f.SoftSelection(); },
         [](CommandDoc& f) { EventTrim(f.event.get(), false, nullptr); }},
        {"Delete Draft", [](CommandDoc& f) { f.Layer(2)->SetDraft(true); },
         [](CommandDoc& f) { EventDraftDelete(f.event.get()); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        CommandDoc f;
        PointSet(&f.Layer(CommandDoc::k32)->image32, 20, 30, TBpp32(0xFF203040u));
        PointSet(&f.Layer(CommandDoc::k8)->image8, 100, 100, TBpp8(60));
        CMangaAct::LayerEdit(f.view.get(), f.Layer(CommandDoc::k32));
        CMangaAct::LayerEdit(f.view.get(), f.Layer(CommandDoc::k8));
        row.prepare(f);
        Settle(f);
        const DocSnapshot before(f.doc);
        // The width is read before the command so the check after undo shows the canvas size came
        // back.
        const int w = f.doc.width;
        row.run(f);
        Settle(f);
        const DocSnapshot after(f.doc);
        ASSERT_EQ(f.undo.count, 1);
        EXPECT_EQ(Top(f).label, row.label);
        int kind = -1;
        UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, &kind);
        // Both trim and draft deletion undo as UndoCore, while rotations push UndoRotate.
        EXPECT_EQ(kind, UndoCore);
        EXPECT_EQ(f.doc.width, w);
        Settle(f);
        EXPECT_TRUE(before.Same(f.doc)) << "undo";
        UndoRedoAct(1, 0, &f.doc, f.view.get(), &f.undo, &kind);
        Settle(f);
        EXPECT_TRUE(after.Same(f.doc)) << "redo";
    }
}

}  // namespace
