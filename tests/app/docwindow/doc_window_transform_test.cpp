/*
 * Drives a document window's transform and mesh strips through rotating by steps, flipping,
 * choosing mesh divisions, filter, anchor, perspective and lock, and the Apply and Cancel buttons.
 * It then checks the floating transform, the stored settings and the undo history.
 * TransformStripTest::Begin opens a 300 × 260 white page, paints a dark block, snapshots the layer
 * into before_, starts a rotate-zoom or mesh transform and shows its strip. Later snapshots are
 * compared with before_ to prove that the layer changed or came back pixel for pixel. Tests end
 * the transform with CancelTransform, Apply or Cancel, and loops close their window before the
 * next Begin.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "app/common/main_config.h"
#include "app/common/panel_calls.h"
#include "app/docwindow/doc_window.h"
#include "engine/base/thread.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/undo.h"
#include "engine/image/image_tile.h"
#include "engine/input/canvas.h"
#include "engine/input/event.h"
#include "engine/view/floating/view_floating.h"
#include "engine/view/view.h"
#include "engine/view/view_draw.h"
#include "engine/view/view_info.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/testing.h"
#include "tests/app/docwindow/doc_window_fixture.h"

namespace {

constexpr double kPi = std::numbers::pi;
// kDeg converts degrees to radians; one turning step is 15 * kDeg.
constexpr double kDeg = kPi / 180.0;

class TransformStripTest : public DocWindowTest {
protected:
    // A 300 × 260 document with a dark block, its rotate-zoom (or mesh)
    // transform begun and its strip shown as the main window shows it.
    TMDIChild* Begin(bool mesh = false) {
        // EXPECT, not ASSERT, since gtest's ASSERT macros only work in functions returning void
        // and Begin returns the window.
        EXPECT_TRUE(MainForm->OpenProject(WhitePng("t.png", 300, 260), false, false));
        TMDIChild* child = Child(0);
        neet::CMangaLayer* layer = Core(child)->ActiveLayer();
        // Rows 40 to 89 each get a line starting at x = 60, which leaves a dark block on white for
        // a transform to move.
        for (int y = 40; y < 90; ++y) layer->image32.DrawXLine(60, 139, y, neet::TBpp32(0xFF102030u), 255);
        // The snapshot is taken after the block is painted and before the transform begins, so
        // before_ is the state Cancel and Undo must restore.
        Snapshot(child, before_);
        neet::CMangaViewFloating* fl = Floating(child);
        if (mesh)
            fl->BeginTransformMesh();
        else
            fl->BeginTransform();
        (mesh ? child->PanelMesh : child->PanelTransform)->SetVisible(true);
        child->ComboBoxFilter->SetItemIndex(2);
        child->ComboBoxFilter2->SetItemIndex(2);
        child->ComboBoxMeshX->SetItemIndex(3);
        child->ComboBoxMeshY->SetItemIndex(3);
        return child;
    }
    static neet::CMangaEngine* Core(TMDIChild* c) { return c->DocCanvas()->Core(); }
    static neet::CMangaViewFloating* Floating(TMDIChild* c) { return c->DocCanvas()->View()->floating; }
    static neet::CMangaUndo* Undo(TMDIChild* c) { return c->DocCanvas()->Event()->Undo(); }
    // The snapshot walks the fixed 300 × 260 page row by row, so it only suits pages made by
    // Begin; out is cleared first so it can be reused.
    static void Snapshot(TMDIChild* c, std::vector<std::uint32_t>& out) {
        const neet::CMangaLayer* layer = Core(c)->ActiveLayer();
        out.clear();
        for (int y = 0; y < 260; ++y)
            for (int x = 0; x < 300; ++x) out.push_back(layer->image32.PixelGet(x, y).value);
    }
    std::vector<std::uint32_t> before_;
};

// Turning by steps keeps the angle in [0, 2π): a full turn is 0, a step past
// 2π wraps, a leftover below one degree becomes exactly 0; a mirrored view
// turns the other way.
TEST_F(TransformStripTest, TurningStepsWrapAndSnapToZero) {
    const struct {
        const char* name;
        double start;
        bool right;
        bool mirrored;
        double expected;
    } rows[] = {
        {"right from 0", 0.0, true, false, 15 * kDeg},
        {"left from 0", 0.0, false, false, 345 * kDeg},
        {"right mirrored", 0.0, true, true, 345 * kDeg},
        {"left mirrored", 0.0, false, true, 15 * kDeg},
        {"right to a full turn", 345 * kDeg, true, false, 0.0},
        {"past a full turn", 350 * kDeg, true, false, 5 * kDeg},
        {"359.5 left as it is", 344.5 * kDeg, true, false, 359.5 * kDeg},
        {"below one degree", 15.5 * kDeg, false, false, 0.0},
    };
    TMDIChild* child = Begin();
    neet::CMangaViewFloating* fl = Floating(child);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A scaleX of -1 mirrors the view, which reverses the direction of each button's turn.
        child->DocCanvas()->View()->info->scaleX = row.mirrored ? -1.0 : 1.0;
        fl->rotation = row.start;
        child->TransformRot(row.right);
        EXPECT_NEAR(fl->TransformRot(), row.expected, 1e-9);
        // A wrapped or snapped angle must be exactly 0, not merely within the tolerance.
        if (row.expected == 0.0) {
            EXPECT_EQ(fl->TransformRot(), 0.0);
        }
        // Apply's enabled state follows TransformEnabled after every step.
        EXPECT_EQ(child->BitBtnOk->Enabled(), fl->TransformEnabled());
    }
    // The mirror is undone before the transform is cancelled, so it does not carry past this test.
    child->DocCanvas()->View()->info->scaleX = 1.0;
    child->CancelTransform();
}

// The buttons reach the handlers; a free transform turns its corners about
// their centre.
TEST_F(TransformStripTest, TheButtonsTurnAndFlipAndAFreeTransformTurnsItsCorners) {
    TMDIChild* child = Begin();
    neet::CMangaViewFloating* fl = Floating(child);
    // Two right clicks reach 30° and one left click goes back to 15°, which shows that each button
    // runs its handler once.
    vcl::testing::Click(child->SpeedButtonRight);
    vcl::testing::Click(child->SpeedButtonRight);
    EXPECT_NEAR(fl->TransformRot(), 30 * kDeg, 1e-9);
    vcl::testing::Click(child->SpeedButtonLeft);
    EXPECT_NEAR(fl->TransformRot(), 15 * kDeg, 1e-9);
    const bool flip = fl->TransformFlip();
    vcl::testing::Click(child->SpeedButtonFlip);
    EXPECT_NE(fl->TransformFlip(), flip);
    EXPECT_TRUE(child->BitBtnOk->Enabled());

    // The transform is switched to a free transform and its corners are stored before they are
    // read.
    fl->kind = neet::CMangaViewFloating::KindFree;
    fl->StoreTransformV();
    const neet::CVector2<double> v0 = fl->FreeV(0);
    double cx = 0, cy = 0;
    fl->FreeCenter(&cx, &cy);
    child->TransformRot(true);
    const double a = 15 * kDeg;
    // The standard 2D rotation of corner 0 about (cx, cy) by +15°, as the turn must produce.
    EXPECT_NEAR(fl->FreeV(0).x, cx + (v0.x - cx) * std::cos(a) - (v0.y - cy) * std::sin(a), 1e-6);
    EXPECT_NEAR(fl->FreeV(0).y, cy + (v0.x - cx) * std::sin(a) + (v0.y - cy) * std::cos(a), 1e-6);
    child->CancelTransform();
}

// The mesh boxes never form a 1 × 1 mesh: choosing 1 one way while the
// other stands at 1 makes the other 2; the mesh gets index + 2 points.
TEST_F(TransformStripTest, AOneByOneMeshBecomesOneByTwo) {
    const struct {
        bool x;          // the X box is chosen
        int other;       // the other box's index before
        int otherAfter;  // … after
    } rows[] = {{true, 0, 1}, {false, 0, 1}, {true, 4, 4}};
    TMDIChild* child = Begin(true);
    neet::CMangaViewFloating* fl = Floating(child);
    for (const auto& row : rows) {
        vcl::TComboBox* chosen = row.x ? child->ComboBoxMeshX : child->ComboBoxMeshY;
        vcl::TComboBox* other = row.x ? child->ComboBoxMeshY : child->ComboBoxMeshX;
        other->SetItemIndex(row.other);
        chosen->SetItemIndex(0);
        // The select handler is called directly after the index change, as a user's choice would
        // call it.
        chosen->OnSelect(chosen);
        EXPECT_EQ(other->ItemIndex(), row.otherAfter);
        // With X chosen at index 0 and Y forced to index 1, the mesh gets 2 columns and 3 rows.
        EXPECT_EQ(fl->meshColumns, child->ComboBoxMeshX->ItemIndex() + 2);
        EXPECT_EQ(fl->meshRows, child->ComboBoxMeshY->ItemIndex() + 2);
    }
    child->CancelTransform();
}

// Filter, anchor, perspective and lock: each box sets its own state and
// setting only.
TEST_F(TransformStripTest, TheBoxesSetTheirOwnStateAndSettings) {
    CMainConfig& config = MainForm->MainConfig;
    for (const bool mesh : {false, true}) {
        SCOPED_TRACE(mesh ? "mesh" : "rotate-zoom");
        // Both settings are reset to 2 before each pass, so the one the box changes is the only
        // one to move away from 2.
        config.TransformFilter = 2;
        config.MeshFilter = 2;
        TMDIChild* child = Begin(mesh);
        vcl::TComboBox* box = mesh ? child->ComboBoxFilter2 : child->ComboBoxFilter;
        box->SetItemIndex(0);
        box->OnSelect(box);
        EXPECT_EQ(config.TransformFilter, mesh ? 2 : 0);
        EXPECT_EQ(config.MeshFilter, mesh ? 0 : 2);
        EXPECT_EQ(child->DocCanvas()->View()->draw->samplingMode, 0);
        box->SetItemIndex(1);
        // UpdateDrawFilter copies the box's index into the view's samplingMode, here 1, but writes
        // neither setting.
        child->UpdateDrawFilter();
        EXPECT_EQ(child->DocCanvas()->View()->draw->samplingMode, 1);
        // One setting is 0 and the other is still 2, so a sum of 2 shows that index 1 was not
        // saved.
        EXPECT_EQ(config.TransformFilter + config.MeshFilter, 2) << "UpdateDrawFilter saves nothing";
        child->CancelTransform();
        child->Close();
        vcl::Application().ProcessMessages();
    }
    TMDIChild* child = Begin();
    neet::CMangaViewFloating* fl = Floating(child);
    // Anchor index 0 sets centre anchoring both in the transform and in the config; index 1 clears
    // it.
    for (const int index : {1, 0}) {
        child->ComboBoxAnchor->SetItemIndex(index);
        child->ComboBoxAnchor->OnSelect(child->ComboBoxAnchor);
        EXPECT_EQ(fl->TransformCenter(), index == 0);
        EXPECT_EQ(config.TransformCenter, index == 0);
    }
    // Only SetChecked is called here, so the check boxes must pass their new state to the
    // transform on their own.
    child->CheckBoxPersp->SetChecked(false);
    EXPECT_FALSE(fl->perspective);
    child->CheckBoxLock->SetChecked(true);
    EXPECT_TRUE(fl->lockMoveRotate);
    child->CancelTransform();
}

// Apply: one "Layer Transform" step with the strip's filter, undone exactly;
// unchanged, no step; on a hidden or locked layer, nothing. The strips hide
// every time. With multithreading on the progress bracket is taken.
TEST_F(TransformStripTest, ApplyMakesOneUndoStepOrNoneAndCancelRestoresExactly) {
    const struct {
        const char* name;
        bool turn;
        void (*setup)(neet::CMangaLayer*);
        bool recorded;
        bool multi;
    } rows[] = {
        {"turned", true, [](neet::CMangaLayer*) {}, true, false},
        {"turned, multithreaded", true, [](neet::CMangaLayer*) {}, true, true},
        {"unchanged", false, [](neet::CMangaLayer*) {}, false, false},
        {"hidden", true, [](neet::CMangaLayer* l) { l->SetVisible(false); }, false, false},
        {"locked", true, [](neet::CMangaLayer* l) { l->SetLocked(true); }, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The multithreading switch is saved here and restored right after the Apply click,
        // whatever the row.
        const bool multi = neet::NMultiThread();
        neet::NSetMultiThread(row.multi);
        int begun = 0, ended = 0;
        // The counters record how often the progress bracket opens and closes; each row expects
        // exactly one of each for one Apply.
        PanelCalls().FormDebugLog_BeginProc = [&] { ++begun; };
        PanelCalls().FormDebugLog_EndProc = [&](const std::wstring&) { ++ended; };
        TMDIChild* child = Begin();
        if (row.turn) {
            // Two right steps turn the block by 30°, so the applied layer differs from before_.
            child->TransformRot(true);
            child->TransformRot(true);
        }
        row.setup(Core(child)->ActiveLayer());
        // Whether undo was possible before Apply is kept, so rows that record no step can check
        // that the history did not change.
        const bool could = Undo(child)->CanUndo();
        vcl::testing::Click(child->BitBtnOk);
        neet::NSetMultiThread(multi);
        EXPECT_FALSE(child->PanelTransform->Visible());
        EXPECT_FALSE(child->PanelMesh->Visible());
        EXPECT_EQ(begun, 1);
        EXPECT_EQ(ended, 1);
        if (row.recorded) {
            ASSERT_TRUE(Undo(child)->CanUndo());
            EXPECT_EQ(Undo(child)->NextUndo()->label, "Layer Transform");
            EXPECT_FALSE(child->TransformMode());
            std::vector<std::uint32_t> after;
            Snapshot(child, after);
            EXPECT_NE(after, before_);
            // The undo runs through the main window's menu item, and must bring back before_
            // exactly.
            MainForm->EditUndoItem->Click();
            Snapshot(child, after);
            EXPECT_EQ(after, before_);
        } else {
            EXPECT_EQ(Undo(child)->CanUndo(), could);
            // When nothing was applied, the window may still be in transform mode; it is cancelled
            // before the snapshot.
            if (child->TransformMode()) child->CancelTransform();
            std::vector<std::uint32_t> after;
            Snapshot(child, after);
            EXPECT_EQ(after, before_);
        }
        child->Close();
        vcl::Application().ProcessMessages();
    }
}

TEST_F(TransformStripTest, CancelPutsTheLayerBackExactly) {
    TMDIChild* child = Begin(true);
    // Moving mesh point (1, 1) sideways by 17 changes the transform, so Cancel has something to
    // throw away.
    Floating(child)->Mesh(1, 1).x += 17.0;
    vcl::testing::Click(child->BitBtnCancel2);
    EXPECT_FALSE(child->PanelMesh->Visible());
    EXPECT_FALSE(child->TransformMode());
    // Cancel records nothing in the history, and the snapshot afterwards must match before_.
    EXPECT_FALSE(Undo(child)->CanUndo());
    std::vector<std::uint32_t> after;
    Snapshot(child, after);
    EXPECT_EQ(after, before_);
}

}  // namespace

namespace {

// A release over the canvas: Apply follows whether the transform changes
// anything; on the mesh strip the division boxes lock after it.
TEST_F(TransformStripTest, AReleaseSetsApplyAndLocksTheMeshBoxes) {
    for (const bool mesh : {false, true}) {
        SCOPED_TRACE(mesh ? "mesh" : "rotate-zoom");
        TMDIChild* child = Begin(mesh);
        // Each strip has its own Apply button.
        vcl::TBitBtn* ok = mesh ? child->BitBtnOk2 : child->BitBtnOk;
        // Apply is disabled first, so finding it enabled afterwards shows that the release turned
        // it on.
        ok->SetEnabled(false);
        if (mesh)
            Floating(child)->Mesh(1, 1).x += 5.0;
        else
            Floating(child)->SetTransformRot(30 * kDeg);
        // A press and release at (3, 3) over the canvas stand in for a drag that has already
        // changed the transform.
        vcl::testing::MouseDown(child, vcl::mbLeft, 3, 3);
        vcl::testing::MouseUp(child, vcl::mbLeft, 3, 3);
        EXPECT_TRUE(child->TransformEnabled());
        EXPECT_TRUE(ok->Enabled());
        // The division boxes are disabled only after a release on the mesh strip; on the
        // rotate-zoom strip they remain enabled.
        EXPECT_EQ(child->ComboBoxMeshX->Enabled(), !mesh);
        EXPECT_EQ(child->ComboBoxMeshY->Enabled(), !mesh);
        child->CancelTransform();
        child->Close();
        vcl::Application().ProcessMessages();
    }
}

}  // namespace
