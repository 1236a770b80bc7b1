/*
 * Checks a freshly opened document window's transform and mesh strips, its pop-up menus, its wheel
 * hook, its material-button pictures and its start-up settings. Each test first opens a small
 * white PNG through MainForm->OpenProject and then reads the new window through Child(0), which
 * the fixture supplies along with WhitePng. The expectations compare captions, item lists, counts
 * and pixels against fixed values, so a change to a control's text or a menu's contents fails here
 * first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/docwindow/doc_window.h"
#include "app/docwindow/material_icons.h"
#include "engine/document/color_management.h"
#include "engine/document/engine.h"
#include "engine/image/image.h"
#include "engine/input/canvas.h"
#include "engine/view/overlays/view_aux.h"
#include "engine/view/view.h"
#include "engine/view/view_info.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/testing.h"
#include "tests/app/docwindow/doc_window_fixture.h"

namespace {

// Copies the box's items in order into a vector, so that a whole list can be compared with one
// EXPECT_EQ; an empty box yields an empty vector.
std::vector<std::wstring> ItemsOf(vcl::TComboBox* box) {
    std::vector<std::wstring> items;
    for (int i = 0; i < box->Items().Count(); ++i) items.push_back(box->Items()[i]);
    return items;
}

// The strips start hidden, captioned in the user's language; the pop-up
// menus hold their items (separators counted), captioned when they open.
TEST_F(DocWindowTest, TheStripsAreCaptionedAndHiddenAndTheMenusHoldTheirItems) {
    // ASSERT rather than EXPECT, because Child(0) has no window to return if the open failed.
    ASSERT_TRUE(MainForm->OpenProject(WhitePng("s.png", 40, 30), false, false));
    TMDIChild* child = Child(0);
    EXPECT_FALSE(child->PanelTransform->Visible());
    EXPECT_FALSE(child->PanelMesh->Visible());
    EXPECT_EQ(child->PanelTransform->Height(), 64);
    EXPECT_EQ(child->CheckBoxPersp->Caption(), L"Perspective");
    EXPECT_TRUE(child->CheckBoxPersp->Checked());
    EXPECT_EQ(child->BitBtnOk->Caption(), L"Apply");
    EXPECT_EQ(child->BitBtnCancel2->Caption(), L"Cancel");
    EXPECT_EQ(child->CheckBoxLock->Caption(), L"Locking Movement and Rotation");
    EXPECT_EQ(child->LabelMeshX->Caption(), L"Column");
    EXPECT_EQ(child->LabelMeshY->Caption(), L"Row");
    const std::vector<std::wstring> filters = {L"Nearest neighbor", L"Bilinear (Smooth)", L"Bicubic (Sharp)"};
    EXPECT_EQ(ItemsOf(child->ComboBoxFilter), filters);
    EXPECT_EQ(ItemsOf(child->ComboBoxFilter2), filters);
    EXPECT_EQ(ItemsOf(child->ComboBoxAnchor), (std::vector<std::wstring>{L"Fix Center", L"Fix Diagonal"}));
    // Only the count and the last item are checked: twelve items, the last of them "12".
    EXPECT_EQ(child->ComboBoxMeshX->Items().Count(), 12);
    EXPECT_EQ(child->ComboBoxMeshY->Items()[11], L"12");
    // Streaming Name() into the expectation names the button that lacks a glyph when the check
    // fails.
    for (vcl::TSpeedButton* b : {child->SpeedButtonFlip, child->SpeedButtonLeft, child->SpeedButtonRight})
        EXPECT_TRUE(b->HasGlyph()) << b->Name();
    EXPECT_EQ(child->PopupMenuBrush->Items()->Count(), 19);
    EXPECT_EQ(child->PopupMenuShape->Items()->Count(), 8);
    EXPECT_EQ(child->PopupMenuDiv->Items()->Count(), 3);
}

// A wheel turn over a hooked strip control zooms the canvas as one over the
// window would.
TEST_F(DocWindowTest, AWheelTurnOverAHookedStripControlZoomsTheCanvas) {
    ASSERT_TRUE(MainForm->OpenProject(WhitePng("s.png", 40, 30), false, false));
    TMDIChild* child = Child(0);
    // Both strips are made visible before the wheel messages are sent to the controls on them.
    child->PanelTransform->SetVisible(true);
    child->PanelMesh->SetVisible(true);
    for (vcl::TWinControl* control :
         std::vector<vcl::TWinControl*>{child->ComboBoxFilter, child->ComboBoxFilter2, child->CheckBoxPersp,
                                        child->CheckBoxLock, child->ComboBoxAnchor}) {
        // Zoom is read again for each control, so each of the five turns must raise it above the
        // level the previous turn left.
        const double zoom = child->DocCanvas()->View()->info->Zoom();
        vcl::testing::Wheel(control, 3, 3, -120);
        EXPECT_GT(child->DocCanvas()->View()->info->Zoom(), zoom) << control->Name();
    }
}

// The five material buttons: each its own 30 × 30 picture with ink on a
// framed face, handed to the view.
TEST_F(DocWindowTest, TheViewGetsFiveMaterialButtonPictures) {
    ASSERT_TRUE(MainForm->OpenProject(WhitePng("s.png", 40, 30), false, false));
    // The pointer comes from the view's owning pointer and is only used while the window stays
    // open.
    neet::CMangaViewAux* aux = Child(0)->DocCanvas()->View()->aux.get();
    std::vector<std::vector<std::uint32_t>> seen;
    for (int i = 0; i < neet::CMangaViewAux::kMaterialIcons; ++i) {
        const neet::CImage32& icon = aux->materialIcons[i];
        // The size is asserted before the pixel loops, which read every (x, y) up to Width() and
        // Height().
        ASSERT_EQ(icon.Width(), neet::CMangaViewAux::kMaterialIconSize) << i;
        ASSERT_EQ(icon.Height(), neet::CMangaViewAux::kMaterialIconSize) << i;
        std::vector<std::uint32_t> pixels;
        int ink = 0;
        for (int y = 0; y < icon.Height(); ++y)
            for (int x = 0; x < icon.Width(); ++x) {
                pixels.push_back(icon.PixelGet(x, y).value);
                // Ink counts only pixels of exactly this value; anti-aliased or blended edge
                // pixels do not count.
                if (icon.PixelGet(x, y).value == 0xFF303030u) ++ink;
            }
        // More than 20 ink pixels shows that something was drawn on the framed face, not just the
        // face itself.
        EXPECT_GT(ink, 20) << i;
        // Each icon is compared with every earlier one, so five icons take 10 comparisons and any
        // two identical pictures fail.
        for (const auto& other : seen) EXPECT_NE(pixels, other) << i;
        seen.push_back(pixels);
    }
    neet::CImage32 none;
    // Index 5 is past the five icons, so DrawMaterialIcon reports false instead of drawing into
    // the empty image.
    EXPECT_FALSE(DrawMaterialIcon(5, none));
}

// A new window keeps input methods off its keys and takes the monitor
// profile setting into its document's colour management.
TEST_F(DocWindowTest, ANewWindowTurnsInputMethodsOffAndTakesTheMonitorProfileSetting) {
    // The setting is changed before each open, because the window takes it when it is created.
    for (const bool use : {false, true}) {
        MainForm->MainConfig.UseMonitorProfile = use;
        ASSERT_TRUE(MainForm->OpenProject(WhitePng("m.png", 40, 30), false, false));
        TMDIChild* child = Child(0);
        EXPECT_EQ(child->ImeMode(), vcl::imDisable);
        EXPECT_EQ(child->DocCanvas()->Core()->cms->UseMonitorProfile(), use);
        // The close is followed by ProcessMessages so the window is gone before the next open, and
        // Child(0) is then the new window.
        child->Close();
        vcl::Application().ProcessMessages();
    }
}

}  // namespace
