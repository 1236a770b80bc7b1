// The new-canvas dialog: a blank canvas of a chosen size (in pixels, cm or
// inches at a resolution), first-layer kind, background and colour profiles
// (page "サイズ指定"), or a copy of a template document from the template
// folder (page "テンプレートから"). It keeps the recently used sizes
// (style.xml) and its last settings ("NewWindow" in config.xml). The dialog
// creates nothing: the main window's New command reads it after OK.
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/common/unit_size_manager.h"
#include "engine/base/canvas_presets.h"
#include "engine/document/color_management.h"
#include "engine/image/image.h"
#include "engine/image/image_view.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/common_controls.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/standard_controls.h"

class IDocumentWindow;

// One paper size of the paper box, its width and height in cm as texts.
struct TPaperSize {
    const wchar_t* width;
    const wchar_t* height;
};
// The 23 paper sizes, by item index of the paper box.
extern const TPaperSize kPaperSizes[23];

class TFormNew : public vcl::TForm {
public:
    explicit TFormNew(vcl::TComponent* owner);

    vcl::TStatusBar* StatusBar;
    vcl::TBitBtn *BitBtnOk, *BitBtnCancel;
    vcl::TPageControl* PageControl;
    vcl::TTabSheet *TabSheetSize, *TabSheetTemplate;
    // The size page.
    vcl::TEdit *EditWidth, *EditHeight;
    vcl::TComboBox *ComboBoxX, *ComboBoxY, *ComboBoxType, *ComboBoxDpi, *ComboBoxLayer, *ComboBoxAlpha;
    // The background colour's swatch (a click chooses the colour) and the
    // hidden place of the page preview.
    vcl::TPaintBox *PaintBoxColor, *PaintBoxPreview;
    // The recently used sizes, one line a style.
    vcl::TListBox* ListBoxStyle;
    vcl::TButton* ButtonDelete;
    // The template page: the template files (names in the template folder)
    // and the hidden place of the template's preview.
    vcl::TListBox* ListBoxTemplate;
    vcl::TPaintBox* PaintBoxPreview2;
    vcl::TButton* ButtonTemplate;
    // Below the pages.
    vcl::TGroupBox *GroupBoxRGB, *GroupBoxCMYK;
    vcl::TComboBox *ComboBoxProfileRGB, *ComboBoxProfileCMYK;
    vcl::TLabel *LabelProfileRGB, *LabelProfileCMYK;

    // The size in pixels and its units, shown in the size edits.
    neet::CUnitSizeManager SizeManager;
    // The background colour (0xAARRGGBB), always opaque.
    std::uint32_t BgColor = 0xFFFFFFFFu;
    neet::CMangaStyles Styles;
    // Full paths of the chosen profile files; empty for none.
    std::wstring RGBProfile, CMYKProfile;

    // --- what the New command calls ---
    // Fills the style list anew from the styles.
    void UpdateStyle();
    // Whether the size page is the one shown.
    bool SizePageShown() const { return PageControl->ActivePage() == TabSheetSize; }
    // The width and height in pixels; false when a size text is not a number.
    bool PixelSize(double& width, double& height) const;
    // The resolution from the dpi box's text; false when it is not a number.
    bool Resolution(int& dpi) const;
    // Adds the typed size with its units and dpi to the styles.
    void AddStyle(int dpi);
    // The chosen template's full path when it exists; else empty.
    std::wstring TemplateFilename() const;
    // Loads the chosen profiles into the window's document (none chosen:
    // nothing).
    void ApplyProfile(IDocumentWindow* child);
    // Writes "NewWindow" and style.xml.
    void SaveConfig();

    // --- handlers ---
    void FormCreate(vcl::TObject* Sender);
    void FormShow(vcl::TObject* Sender);
    void FormActivate(vcl::TObject* Sender);
    void FormPaint(vcl::TObject* Sender);
    void PageControlChange(vcl::TObject* Sender);
    void EditWidthKeyUp(vcl::TObject* Sender);
    void EditHeightKeyUp(vcl::TObject* Sender);
    void ComboBoxXSelect(vcl::TObject* Sender);
    void ComboBoxYSelect(vcl::TObject* Sender);
    // A new resolution: sizes in cm or inch keep their physical size.
    void UpdateDpi();
    void ComboBoxTypeSelect(vcl::TObject* Sender);
    void ComboBoxAlphaChange(vcl::TObject* Sender);
    void PaintBoxColorMouseDown(vcl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y);
    void ListBoxStyleClick(vcl::TObject* Sender);
    void ListBoxStyleKeyDown(vcl::TObject* Sender, std::uint16_t& Key, vcl::TShiftState Shift);
    void ButtonDeleteClick(vcl::TObject* Sender);
    void ListBoxTemplateClick(vcl::TObject* Sender);
    void ListBoxTemplateDblClick(vcl::TObject* Sender);
    void ButtonTemplateClick(vcl::TObject* Sender);
    void ComboBoxProfileRGBSelect(vcl::TObject* Sender);
    void ComboBoxProfileCMYKSelect(vcl::TObject* Sender);
    // The profile labels show the chosen profiles; a path that names no
    // usable profile of its colour space is dropped.
    void UpdateProfileLabel();
    // The status caption: the size in pixels, or the template's.
    std::wstring StatusCaption() const;
    void UpdateStatusCaption();
    // Draws the swatch and the page preview (size page) or the template's
    // thumbnail (template page) at their places.
    void UpdateView();

    // The size in pixels (unrounded).
    double WidthPixels() const { return SizeManager.width; }
    double HeightPixels() const { return SizeManager.height; }
    // The images as last drawn.
    const neet::CImageViewWin32& Swatch() const { return swatch_; }
    const neet::CImageViewWin32& Preview() const { return preview_; }

private:
    // Steps 2 to 4 of an activation: focus, OK, status.
    void PageShown();
    void UpdateOkButton();
    // The template list from the template folder's .kvp files.
    void ListTemplates();
    // The templates' folder, ending in '/'.
    std::wstring TemplateFolder() const;
    void DrawSizePreview();
    // A profile box's choice into its path and label; paths is the list of
    // the colour space's profile files.
    void ChooseProfile(int index, std::wstring& path, vcl::TLabel* label,
                       std::vector<std::wstring> neet::CColorProfiles::*paths);

    neet::CImageViewWin32 swatch_;
    neet::CImageViewWin32 preview_;
    neet::CImage32 templateThumb_;
    bool hasThumb_ = false;
    int templateWidth_ = 1, templateHeight_ = 1;
    bool firstShow_ = true;
};

extern TFormNew* FormNew;

// A style's line in the style list ("2000 pixel * 3000 pixel (350 dpi)").
std::wstring StyleLine(const neet::TMangaStyle& style);
