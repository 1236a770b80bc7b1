// The new-canvas dialog: a blank canvas of a chosen size (in pixels, cm or
// inches at a resolution), first-layer kind and background, or a copy of a
// template document from the template folder. It keeps the recently used
// sizes (style.xml) and its last settings ("NewWindow" in config.xml). The
// dialog creates nothing: the main window's New command reads it after OK.
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/canvas_presets.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/common_controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/standard_controls.h"

class TMDIChild;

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
    // The two pages: the size page (shown at start) and the template page.
    vcl::TButton *ButtonPageSize, *ButtonPageTemplate;
    vcl::TEdit *EditWidth, *EditHeight;
    vcl::TComboBox *ComboBoxX, *ComboBoxY, *ComboBoxType, *ComboBoxDpi, *ComboBoxLayer, *ComboBoxAlpha;
    // The recently used sizes, one line a style.
    vcl::TComboBox* ListBoxStyle;
    vcl::TButton* ButtonDelete;
    // The template files (names in the template folder).
    vcl::TComboBox* ListBoxTemplate;
    vcl::TButton* ButtonTemplate;
    vcl::TComboBox *ComboBoxProfileRGB, *ComboBoxProfileCMYK;
    vcl::TLabel *LabelProfileRGB, *LabelProfileCMYK;

    // The background colour (0xAARRGGBB), always opaque.
    std::uint32_t BgColor = 0xFFFFFFFFu;
    neet::CMangaStyles Styles;
    std::wstring RGBProfile, CMYKProfile;

    // --- what the New command calls ---
    // Fills the style list anew from the styles.
    void UpdateStyle();
    // Whether the size page is the one shown.
    bool SizePageShown() const { return sizePage_; }
    void ShowPage(bool sizePage);
    // The width and height in pixels from the size texts; false when a text
    // is not a number.
    bool PixelSize(double& width, double& height) const;
    // The resolution from the dpi box's text; false when it is not a number.
    bool Resolution(int& dpi) const;
    // Adds the typed size with its units and dpi to the styles.
    void AddStyle(int dpi);
    // The chosen template's full path when it exists; else empty.
    std::wstring TemplateFilename() const;
    // Applies the chosen profiles to the window's document (none chosen:
    // nothing).
    void ApplyProfile(TMDIChild* child);
    // Writes "NewWindow" and style.xml.
    void SaveConfig();

    // --- handlers ---
    void FormCreate(vcl::TObject* Sender);
    void FormShow(vcl::TObject* Sender);
    void FormActivate(vcl::TObject* Sender);
    void EditWidthKeyUp(vcl::TObject* Sender);
    void EditHeightKeyUp(vcl::TObject* Sender);
    void ComboBoxXSelect(vcl::TObject* Sender);
    void ComboBoxYSelect(vcl::TObject* Sender);
    // A new resolution: sizes in cm or inch keep their physical size.
    void UpdateDpi();
    void ComboBoxTypeSelect(vcl::TObject* Sender);
    void ListBoxStyleClick(vcl::TObject* Sender);
    void ButtonDeleteClick(vcl::TObject* Sender);
    void ListBoxTemplateClick(vcl::TObject* Sender);
    void ComboBoxProfileRGBSelect(vcl::TObject* Sender);
    void ComboBoxProfileCMYKSelect(vcl::TObject* Sender);
    // The status caption: the size in pixels, or the template's.
    std::wstring StatusCaption() const;
    void UpdateStatusCaption();

    // The size in pixels (unrounded) and its units (0 pixel, 1 cm, 2 inch).
    double WidthPixels() const { return width_; }
    double HeightPixels() const { return height_; }

private:
    // Shows the pixel sizes in the edits in their units.
    void ShowSizes(int dpi);
    // Sets the size from values in their units at the resolution.
    void SetSize(double w, int unitX, double h, int unitY, int dpi);
    // The template list from the template folder's .kvp files.
    void ListTemplates();
    void UpdateOkButton();
    // The templates' folder, ending in '/'.
    std::wstring TemplateFolder() const;

    double width_ = 2000, height_ = 2000;
    int unitX_ = 0, unitY_ = 0;
    int templateWidth_ = 1, templateHeight_ = 1;
    bool sizePage_ = true;
    bool firstShow_ = true;
};

extern TFormNew* FormNew;

// A size given in a unit at a resolution, in pixels (0 pixel, 1 cm, 2 inch).
double UnitToPixels(double value, int unit, int dpi);
// The pixel size as its unit's text: whole pixels, or cm and inch with at
// most two decimals.
std::wstring PixelsToUnitText(double pixels, int unit, int dpi);
// A style's line in the style list ("2000 pixel * 3000 pixel (350 dpi)").
std::wstring StyleLine(const neet::TMangaStyle& style);
