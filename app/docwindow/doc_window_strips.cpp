// The document window's transform and mesh strips and its pop-up menus: the
// controls, their texts in the user's language and the hooks that hand their
// keys and wheel turns to the window. What the controls do comes with the
// floating transform.

#include <cstdint>
#include <string>
#include <string_view>

#include "app/docwindow/doc_window.h"
#include "app/docwindow/material_icons.h"
#include "app/messages/child_messages.h"
#include "engine/image/image.h"
#include "engine/input/canvas.h"
#include "engine/view/overlays/view_aux.h"
#include "engine/view/view.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/menus.h"

namespace {

// Each strip is 64 pixels tall; bottom alignment keeps this height and stretches the width with
// the window.
constexpr int kStripHeight = 64;

// Builds a strip docked to the window's bottom edge and hidden until a transform shows it; the
// width set here is only a start, since bottom alignment resizes it with the window.
vcl::TPanel* Strip(TMDIChild* window, const std::string& name) {
    auto* panel = new vcl::TPanel(window);
    panel->SetName(name);
    panel->SetParent(window);
    panel->SetBounds(0, 0, window->ClientWidth(), kStripHeight);
    panel->SetAlign(vcl::alBottom);
    panel->SetVisible(false);
    return panel;
}

// csDropDownList lets the user pick only listed items, so ItemIndex is an item's place, or -1 when
// none is chosen.
vcl::TComboBox* DropDownList(vcl::TPanel* panel, const std::string& name, vcl::TBounds bounds) {
    auto* box = vcl::New<vcl::TComboBox>(panel, name, bounds);
    box->SetStyle(vcl::csDropDownList);
    return box;
}

// Clears before adding, so refilling after a language change leaves three entries, not six; the
// chosen entry's place is the value the filter handlers pass on as a sampling mode.
void FillFilters(vcl::TComboBox* box) {
    box->Items().Clear();
    for (int id : {35, 36, 37}) box->Items().Add(ChildStr(id));
}

// The speed buttons' 16 × 16 pictures: '#' ink on a clear ground.
constexpr int kGlyphSide = 16;
constexpr std::string_view kGlyphs[3][kGlyphSide] = {
    // flip: two triangles facing each other across a dashed axis
    {"       #        ", "       #        ", "                ", "#      #      # ", "##     #     ## ",
     "# #         # # ", "#  #   #   #  # ", "#   #  #  #   # ", "#   #  #  #   # ", "#  #   #   #  # ",
     "# #         # # ", "##     #     ## ", "#      #      # ", "                ", "       #        ",
     "       #        "},
    // left: an arc turning anticlockwise, its head at the top left
    {"                ", "   #            ", "  ##  #####     ", " ######     #   ", "  ##          # ",
     "   #          # ", "               #", "               #", "               #", "               #",
     "              # ", "              # ", "            #   ", "       #####    ", "                ",
     "                "},
    // right: the same arc turning clockwise
    {"                ", "            #   ", "     #####  ##  ", "   #     ###### ", " #          ##  ",
     " #          #   ", "#               ", "#               ", "#               ", "#               ",
     " #              ", " #              ", "   #            ", "    #####       ", "                ",
     "                "},
};

// Turns one row-major glyph (index 0 to 2) into 256 pixels: '#' becomes opaque dark grey
// 0xFF303030 and anything else fully transparent 0; pixel (x, y) sits at y * 16 + x, so (3, 4) is
// element 67.
void SetStripGlyph(vcl::TSpeedButton* button, int index) {
    std::uint32_t pixels[kGlyphSide * kGlyphSide];
    for (int y = 0; y < kGlyphSide; ++y)
        for (int x = 0; x < kGlyphSide; ++x)
            pixels[y * kGlyphSide + x] = kGlyphs[index][y][x] == '#' ? 0xFF303030u : 0x00000000u;
    button->SetGlyph(pixels, kGlyphSide, kGlyphSide);
}

vcl::TPopupMenu* Popup(TMDIChild* window, const std::string& name) {
    auto* menu = new vcl::TPopupMenu(window);
    menu->SetName(name);
    return menu;
}

}  // namespace

// Builds both strips' controls as children of their panels, then wires their events, then the
// three pop-up menus; InitStrips must come after, since it sets captions, hooks and list texts on
// controls made here.
void TMDIChild::CreateStrips() {
    PanelTransform = Strip(this, "PanelTransform");
    LabelTransform = vcl::New<vcl::TLabel>(PanelTransform, "LabelTransform", {8, 6, 640, 16});
    ComboBoxAnchor = DropDownList(PanelTransform, "ComboBoxAnchor", {8, 30, 110, 22});
    SpeedButtonFlip = vcl::New<vcl::TSpeedButton>(PanelTransform, "SpeedButtonFlip", {124, 28, 26, 26});
    SpeedButtonLeft = vcl::New<vcl::TSpeedButton>(PanelTransform, "SpeedButtonLeft", {152, 28, 26, 26});
    SpeedButtonRight = vcl::New<vcl::TSpeedButton>(PanelTransform, "SpeedButtonRight", {180, 28, 26, 26});
    SetStripGlyph(SpeedButtonFlip, 0);
    SetStripGlyph(SpeedButtonLeft, 1);
    SetStripGlyph(SpeedButtonRight, 2);
    CheckBoxPersp = vcl::New<vcl::TCheckBox>(PanelTransform, "CheckBoxPersp", {214, 32, 110, 18});
    CheckBoxPersp->SetChecked(true);
    ComboBoxFilter = DropDownList(PanelTransform, "ComboBoxFilter", {330, 30, 140, 22});
    BitBtnOk = vcl::New<vcl::TBitBtn>(PanelTransform, "BitBtnOk", {478, 28, 80, 26});
    BitBtnCancel = vcl::New<vcl::TBitBtn>(PanelTransform, "BitBtnCancel", {562, 28, 80, 26});

    PanelMesh = Strip(this, "PanelMesh");
    CheckBoxLock = vcl::New<vcl::TCheckBox>(PanelMesh, "CheckBoxLock", {8, 6, 300, 18});
    LabelMeshX = vcl::New<vcl::TLabel>(PanelMesh, "LabelMeshX", {8, 34, 50, 16});
    ComboBoxMeshX = DropDownList(PanelMesh, "ComboBoxMeshX", {60, 30, 50, 22});
    LabelMeshY = vcl::New<vcl::TLabel>(PanelMesh, "LabelMeshY", {118, 34, 50, 16});
    ComboBoxMeshY = DropDownList(PanelMesh, "ComboBoxMeshY", {170, 30, 50, 22});
    // The mesh lists hold "1" to "12" and are filled only here, not in InitStrips, since their
    // texts do not depend on the user's language.
    for (vcl::TComboBox* box : {ComboBoxMeshX, ComboBoxMeshY})
        for (int n = 1; n <= 12; ++n) box->Items().Add(std::to_wstring(n));
    ComboBoxFilter2 = DropDownList(PanelMesh, "ComboBoxFilter2", {230, 30, 140, 22});
    BitBtnOk2 = vcl::New<vcl::TBitBtn>(PanelMesh, "BitBtnOk2", {378, 28, 80, 26});
    BitBtnCancel2 = vcl::New<vcl::TBitBtn>(PanelMesh, "BitBtnCancel2", {462, 28, 80, 26});

    // Runs after every strip control exists, since binding dereferences each one.
    BindStripEvents();

    PopupMenuBrush = Popup(this, "PopupMenuBrush");
    PopupMenuShape = Popup(this, "PopupMenuShape");
    PopupMenuDiv = Popup(this, "PopupMenuDiv");
    CreatePopupItems();
}

// Sets every strip caption and list text from the language strings; both filter lists and the
// anchor list are cleared before filling, so a second call does not duplicate entries.
void TMDIChild::InitStrips() {
    LabelTransform->SetCaption(ChildStr(30));
    CheckBoxPersp->SetCaption(ChildStr(31));
    BitBtnOk->SetCaption(ChildStr(33));
    BitBtnCancel->SetCaption(ChildStr(34));
    FillFilters(ComboBoxFilter);
    ComboBoxAnchor->Items().Clear();
    for (int id : {41, 42}) ComboBoxAnchor->Items().Add(ChildStr(id));
    LabelMeshX->SetCaption(ChildStr(38));
    LabelMeshY->SetCaption(ChildStr(39));
    BitBtnOk2->SetCaption(ChildStr(33));
    BitBtnCancel2->SetCaption(ChildStr(34));
    CheckBoxLock->SetCaption(ChildStr(40));
    FillFilters(ComboBoxFilter2);

    // A key or wheel turn over these still reaches the canvas.
    constexpr int32_t kAll = CHookMessage::kWheel | CHookMessage::kKeyDown | CHookMessage::kKeyUp;
    vcl::TWinControl* hooked[5] = {ComboBoxFilter, ComboBoxFilter2, CheckBoxPersp, CheckBoxLock, ComboBoxAnchor};
    // hooks_ must have room for these five controls; each hook gets the same mask of wheel,
    // key-down and key-up.
    for (int i = 0; i < 5; ++i) hooks_[i].Set(this, hooked[i], kAll);

    // Captions and hooks are already set at this point, so a missing canvas, view or aux only
    // skips the material icons.
    if (canvas_ == nullptr || canvas_->View() == nullptr || canvas_->View()->aux == nullptr) return;
    for (int i = 0; i < neet::CMangaViewAux::kMaterialIcons; ++i) {
        neet::CImage32 icon;
        // An icon that fails to draw leaves that slot of the view as it was.
        if (DrawMaterialIcon(i, icon)) canvas_->View()->aux->SetMaterialOpIcon(i, icon);
    }
}
