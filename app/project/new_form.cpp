/*
 * The new-image dialog gathers either a page size or a template file, plus a layer kind, a
 * background and RGB/CMYK profiles, and draws a preview of the choice. FormCreate loads the last
 * choices from the "NewWindow" section of the main window's config, and from style.xml; SaveConfig
 * writes them back through a hook in PanelCalls. Edits, unit picks, paper picks and style clicks
 * go through SizeManager, which holds width and height in pixels. After each change UpdateView
 * redraws the preview and UpdateStatusCaption the status line. The shown tab decides whether OK
 * needs a template and which preview is painted.
 */
#include "app/project/new_form.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/common/main_config.h"
#include "app/common/panel_calls.h"
#include "app/common/shell_windows.h"
#include "app/messages/new_messages.h"
#include "engine/base/config_file.h"
#include "engine/base/file.h"
#include "engine/base/folder_enum.h"
#include "engine/base/numeric.h"
#include "engine/base/rect.h"
#include "engine/base/system.h"
#include "engine/base/text.h"
#include "engine/document/color_management.h"
#include "engine/document/engine.h"
#include "engine/formats/native/kvp_file.h"
#include "engine/image/resample.h"
#include "engine/input/canvas.h"
#include "engine/input/manager.h"
#include "platform/win/common_dialogs.h"
#include "platform/win/keyboard.h"
#include "platform/win/shell.h"

TFormNew* FormNew = nullptr;

// Width and height in centimetres as text, looked up by ComboBoxType's item index. The first five
// rows go with the five message-table entries and the other eighteen with kPaperNames in order, so
// a new paper name needs a row at the same place. The array size also bounds the check in
// ComboBoxTypeSelect.
const TPaperSize kPaperSizes[23] = {
    {L"25.8", L"36.4"},  {L"21.0", L"29.8"}, {L"51.6", L"36.4"}, {L"42.0", L"29.8"}, {L"10.0", L"14.8"},
    {L"84.1", L"118.9"}, {L"59.4", L"84.1"}, {L"42.0", L"59.4"}, {L"29.7", L"42.0"}, {L"21.0", L"29.7"},
    {L"14.8", L"21.0"},  {L"10.5", L"14.8"}, {L"7.4", L"10.5"},  {L"5.2", L"7.4"},   {L"103.0", L"145.6"},
    {L"72.8", L"103.0"}, {L"51.5", L"72.8"}, {L"36.4", L"51.5"}, {L"25.7", L"36.4"}, {L"18.2", L"25.7"},
    {L"12.8", L"18.2"},  {L"9.1", L"12.8"},  {L"6.4", L"9.1"},
};

namespace {

// The config section for every key that FormCreate reads and SaveConfig writes; the two must use
// the same key names.
constexpr const char* kFolder = "NewWindow";

// The fixed paper names after the five of the message table.
constexpr const wchar_t* kPaperNames[] = {
    L"A0 ( 84.1 x 118.9 cm )", L"A1 ( 59.4 x 84.1 cm )",   L"A2 ( 42.0 x 59.4 cm )",  L"A3 ( 29.7 x 42.0 cm )",
    L"A4 ( 21.0 x 29.7 cm )",  L"A5 ( 14.8 x 21.0 cm )",   L"A6 ( 10.5 x 14.8 cm )",  L"A7 ( 7.4 x 10.5 cm )",
    L"A8 ( 5.2 x 7.4 cm )",    L"B0 ( 103.0 x 145.6 cm )", L"B1 ( 72.8 x 103.0 cm )", L"B2 ( 51.5 x 72.8 cm )",
    L"B3 ( 36.4 x 51.5 cm )",  L"B4 ( 25.7 x 36.4 cm )",   L"B5 ( 18.2 x 25.7 cm )",  L"B6 ( 12.8 x 18.2 cm )",
    L"B7 ( 9.1 x 12.8 cm )",   L"B8 ( 6.4 x 9.1 cm )",
};

// The preview's colours.
constexpr std::uint32_t kPreviewGrey = 0xFF707070u;
constexpr std::uint32_t kCheckerLight = 0xFFE0E0E0u;
constexpr std::uint32_t kGridBlue = 0xFF0000FFu;
// Opacities passed to Fill: the first for the centimetre grid over the preview page, the second
// for the frame around the colour swatch.
constexpr int kGridOpacity = 64;
constexpr int kFrameOpacity = 128;
constexpr int kCheckerSquare = 4;

// Both parse through UTF-8 and return the parser's success. Callers use the bool to skip
// SizeManager updates, so half-typed text such as an empty box changes nothing.
bool TextToDouble(const std::wstring& text, double& v) { return neet::StringToDouble(neet::unicode_to_utf8(text), v); }
bool TextToInt(const std::wstring& text, int& v) { return neet::StringToInt(neet::unicode_to_utf8(text), v); }

// Halves away from zero, as the status line and the New command round.
long long RoundHalfAway(double v) { return std::llround(v); }

// Null when there is no main window; FormCreate then keeps its built-in defaults and SaveConfig
// writes nothing.
neet::CConfigFile* Settings() { return MainWindow() != nullptr ? &MainWindow()->Config().Config : nullptr; }

// Pixel values are truncated by the cast, so 2000.7 gives "2000 pixel". Other units get two
// decimals, so 21.0 with kCm gives "21.00 cm". Any unit that is neither pixel nor cm prints as
// inch.
std::wstring StylePart(double value, int unit) {
    if (unit == neet::CUnitSizeManager::kPixel) return std::to_wstring(static_cast<long long>(value)) + L" pixel";
    wchar_t buffer[64];
    std::swprintf(buffer, std::size(buffer), L"%.2f", value);
    return std::wstring(buffer) + (unit == neet::CUnitSizeManager::kCm ? L" cm" : L" inch");
}

// The transparent background's checker, or the colour.
void FillBackground(neet::CImage32& image, int x, int y, int w, int h, bool transparent, std::uint32_t colour) {
    // The swatch and the preview page both come through here, so a transparent background looks
    // the same in each: white squares alternating with kCheckerLight.
    if (transparent)
        image.FillChecker(x, y, w, h, neet::TBpp32(0xFFFFFFFFu), neet::TBpp32(kCheckerLight), 2 * kCheckerSquare, 0, 0);
    else
        image.Fill(x, y, w, h, neet::TBpp32(colour));
}

// The lines of one direction of the centimetre grid, at from + i × step for
// i = 0 … count (truncated). Lines closer than a pixel would paint each
// pixel line many times over (a huge page at a low resolution): then each
// pixel line gets one.
template <class Line>
void GridLines(int from, int length, double step, long long count, Line line) {
    // When lines would be under a pixel apart, count is ignored and every pixel from `from` to
    // `from + length - 1` gets one line.
    if (step < 1.0) {
        for (int i = 0; i < length; ++i) line(from + i);
        return;
    }
    // There are count + 1 lines, from the edge at i = 0 to the last whole centimetre. Positions
    // truncate: with a step of 1.89 the lines fall at from + 0, 1, 3, 5 and so on.
    for (long long i = 0; i <= count; ++i) line(from + static_cast<int>(static_cast<double>(i) * step));
}

// The whole file as bytes; false when it cannot be read.
bool ReadWhole(const std::wstring& path, neet::CFileRead& file) { return !path.empty() && file.Open(path); }

}  // namespace

// For example, 21 cm by 29.7 cm at 600 dpi gives "21.00 cm * 29.70 cm (600 dpi)". UpdateStyle adds
// one row per style in Styles order, so a ListBoxStyle index is also an index into Styles.styles.
std::wstring StyleLine(const neet::TMangaStyle& s) {
    return StylePart(s.width, s.widthUnit) + L" * " + StylePart(s.height, s.heightUnit) + L" (" +
           std::to_wstring(s.dpi) + L" dpi)";
}

// Creates the controls at fixed positions and wires their events. Lists that come from message
// tables, saved settings or colour management are filled later, in FormCreate and FormShow.
TFormNew::TFormNew(vcl::TComponent* owner) : vcl::TForm(owner) {
    SetClassName("TFormNew");
    SetName("FormNew");
    SetCaption(L"画像の新規作成");
    SetBorderStyle(vcl::bsDialog);
    SetBorderIcons(vcl::biSystemMenu);
    SetPosition(vcl::poScreenCenter);
    SetClientWidth(520);
    SetClientHeight(452);

    PageControl = vcl::New<vcl::TPageControl>(this, "PageControl", {8, 8, 504, 290});
    TabSheetSize = vcl::New<vcl::TTabSheet>(PageControl, "TabSheetSize", {0, 0, 496, 262});
    TabSheetSize->SetCaption(L"サイズ指定");
    TabSheetTemplate = vcl::New<vcl::TTabSheet>(PageControl, "TabSheetTemplate", {0, 0, 496, 262});
    TabSheetTemplate->SetCaption(L"テンプレートから");

    auto combo = [](vcl::TWinControl* on, const char* name, vcl::TBounds r) {
        auto* c = vcl::New<vcl::TComboBox>(on, name, r);
        c->SetStyle(vcl::csDropDownList);
        return c;
    };
    auto label = [](vcl::TWinControl* on, const char* name, vcl::TBounds r, const wchar_t* caption) {
        vcl::New<vcl::TLabel>(on, name, r)->SetCaption(caption);
    };
    vcl::TTabSheet* size = TabSheetSize;
    label(size, "LabelWidth", {8, 12, 60, 16}, L"幅");
    EditWidth = vcl::New<vcl::TEdit>(size, "EditWidth", {72, 8, 80, 21});
    EditWidth->SetImeMode(vcl::imDisable);
    ComboBoxX = combo(size, "ComboBoxX", {156, 8, 64, 21});
    label(size, "LabelHeight", {8, 40, 60, 16}, L"高さ");
    EditHeight = vcl::New<vcl::TEdit>(size, "EditHeight", {72, 36, 80, 21});
    EditHeight->SetImeMode(vcl::imDisable);
    ComboBoxY = combo(size, "ComboBoxY", {156, 36, 64, 21});
    // The item indices serve as unit numbers. ComboBoxTypeSelect sets the index to kCm, AddStyle
    // stores the index as the unit, and FormCreate accepts only saved units 0–2 for these three
    // rows.
    for (vcl::TComboBox* units : {ComboBoxX, ComboBoxY})
        for (const wchar_t* unit : {L"pixel", L"cm", L"inch"}) units->Items().Add(unit);
    label(size, "LabelType", {8, 68, 60, 16}, L"定型");
    ComboBoxType = combo(size, "ComboBoxType", {72, 64, 148, 21});
    ComboBoxType->SetDropDownCount(25);
    label(size, "LabelReso", {8, 96, 60, 16}, L"解像度");
    // ComboBoxDpi is created directly instead of through `combo`, so it stays editable and any
    // resolution can be typed. Because of that, Resolution parses its text rather than using an
    // item index.
    ComboBoxDpi = vcl::New<vcl::TComboBox>(size, "ComboBoxDpi", {72, 92, 80, 21});
    ComboBoxDpi->SetAutoComplete(false);
    for (const wchar_t* dpi : {L"1200", L"720", L"600", L"350", L"300", L"150", L"96"}) ComboBoxDpi->Items().Add(dpi);
    ComboBoxDpi->SetText(L"600");
    label(size, "Label4", {156, 96, 30, 16}, L"dpi");
    label(size, "LabelLayer", {8, 124, 60, 16}, L"レイヤー");
    ComboBoxLayer = combo(size, "ComboBoxLayer", {72, 120, 148, 21});
    label(size, "LabelBG", {8, 152, 60, 16}, L"背景色");
    ComboBoxAlpha = combo(size, "ComboBoxAlpha", {72, 148, 100, 21});
    PaintBoxColor = vcl::New<vcl::TPaintBox>(size, "PaintBoxColor", {180, 148, 40, 21});
    label(size, "LabelStyle", {8, 178, 200, 16}, L"最近使ったスタイル");
    ListBoxStyle = vcl::New<vcl::TListBox>(size, "ListBoxStyle", {8, 196, 340, 60});
    ButtonDelete = vcl::New<vcl::TButton>(size, "ButtonDelete", {354, 196, 134, 25});
    ButtonDelete->SetCaption(L"スタイルの削除");
    label(size, "LabelPreview", {236, 8, 100, 16}, L"プレビュー");
    PaintBoxPreview = vcl::New<vcl::TPaintBox>(size, "PaintBoxPreview", {236, 26, 150, 150});
    // The paint boxes only mark positions. UpdateView blits preview_ and swatch_ straight onto the
    // tab sheets' handles at their Left/Top.
    PaintBoxPreview->Hide();

    vcl::TTabSheet* templ = TabSheetTemplate;
    label(templ, "LabelTemplateFile", {8, 8, 200, 16}, L"テンプレートファイル");
    ListBoxTemplate = vcl::New<vcl::TListBox>(templ, "ListBoxTemplate", {8, 26, 220, 196});
    ButtonTemplate = vcl::New<vcl::TButton>(templ, "ButtonTemplate", {8, 228, 220, 25});
    ButtonTemplate->SetCaption(L"テンプレートフォルダを開く");
    label(templ, "LabelPreview2", {236, 8, 100, 16}, L"プレビュー");
    PaintBoxPreview2 = vcl::New<vcl::TPaintBox>(templ, "PaintBoxPreview2", {236, 26, 150, 150});
    PaintBoxPreview2->Hide();

    GroupBoxRGB = vcl::New<vcl::TGroupBox>(this, "GroupBoxRGB", {8, 304, 248, 80});
    GroupBoxRGB->SetCaption(L"RGB プロファイル");
    LabelProfileRGB = vcl::New<vcl::TLabel>(GroupBoxRGB, "LabelProfileRGB", {8, 22, 232, 16});
    LabelProfileRGB->SetCaption(L"-----");
    ComboBoxProfileRGB = combo(GroupBoxRGB, "ComboBoxProfileRGB", {8, 46, 232, 21});
    ComboBoxProfileRGB->SetDropDownCount(30);
    GroupBoxCMYK = vcl::New<vcl::TGroupBox>(this, "GroupBoxCMYK", {264, 304, 248, 80});
    GroupBoxCMYK->SetCaption(L"CMYK プロファイル");
    LabelProfileCMYK = vcl::New<vcl::TLabel>(GroupBoxCMYK, "LabelProfileCMYK", {8, 22, 232, 16});
    LabelProfileCMYK->SetCaption(L"-----");
    ComboBoxProfileCMYK = combo(GroupBoxCMYK, "ComboBoxProfileCMYK", {8, 46, 232, 21});
    ComboBoxProfileCMYK->SetDropDownCount(30);

    BitBtnOk = vcl::New<vcl::TBitBtn>(this, "BitBtnOk", {344, 396, 80, 25});
    BitBtnOk->SetCaption(L"OK");
    BitBtnOk->SetKind(vcl::bkOK);
    BitBtnCancel = vcl::New<vcl::TBitBtn>(this, "BitBtnCancel", {432, 396, 80, 25});
    BitBtnCancel->SetCaption(L"キャンセル");
    BitBtnCancel->SetKind(vcl::bkCancel);
    StatusBar = vcl::New<vcl::TStatusBar>(this, "StatusBar", {0, 433, 520, 19});
    StatusBar->SetSimplePanel(true);

    PageControl->OnChange = [this](vcl::TObject* s) { PageControlChange(s); };
    EditWidth->OnKeyUp = [this](vcl::TObject* s, std::uint16_t&, vcl::TShiftState) { EditWidthKeyUp(s); };
    EditHeight->OnKeyUp = [this](vcl::TObject* s, std::uint16_t&, vcl::TShiftState) { EditHeightKeyUp(s); };
    ComboBoxX->OnSelect = [this](vcl::TObject* s) { ComboBoxXSelect(s); };
    ComboBoxY->OnSelect = [this](vcl::TObject* s) { ComboBoxYSelect(s); };
    ComboBoxType->OnSelect = [this](vcl::TObject* s) { ComboBoxTypeSelect(s); };
    // Both picking and typing a resolution go through UpdateDpi, which ignores text that does not
    // parse.
    ComboBoxDpi->OnSelect = [this](vcl::TObject*) { UpdateDpi(); };
    ComboBoxDpi->OnKeyUp = [this](vcl::TObject*, std::uint16_t&, vcl::TShiftState) { UpdateDpi(); };
    ComboBoxAlpha->OnChange = [this](vcl::TObject* s) { ComboBoxAlphaChange(s); };
    PaintBoxColor->OnMouseDown = [this](vcl::TObject* s, vcl::TMouseButton b, vcl::TShiftState sh, int x, int y) {
        PaintBoxColorMouseDown(s, b, sh, x, y);
    };
    ListBoxStyle->OnClick = [this](vcl::TObject* s) { ListBoxStyleClick(s); };
    ListBoxStyle->OnKeyDown = [this](vcl::TObject* s, std::uint16_t& key, vcl::TShiftState sh) {
        ListBoxStyleKeyDown(s, key, sh);
    };
    ButtonDelete->OnClick = [this](vcl::TObject* s) { ButtonDeleteClick(s); };
    ListBoxTemplate->OnClick = [this](vcl::TObject* s) { ListBoxTemplateClick(s); };
    ListBoxTemplate->OnDblClick = [this](vcl::TObject* s) { ListBoxTemplateDblClick(s); };
    ButtonTemplate->OnClick = [this](vcl::TObject* s) { ButtonTemplateClick(s); };
    ComboBoxProfileRGB->OnSelect = [this](vcl::TObject* s) { ComboBoxProfileRGBSelect(s); };
    ComboBoxProfileCMYK->OnSelect = [this](vcl::TObject* s) { ComboBoxProfileCMYKSelect(s); };

    OnCreate = [this](vcl::TObject* s) { FormCreate(s); };
    OnShow = [this](vcl::TObject* s) { FormShow(s); };
    OnActivate = [this](vcl::TObject* s) { FormActivate(s); };
    OnPaint = [this](vcl::TObject* s) { FormPaint(s); };
}

// SizeManager.Init must run before any other SizeManager call, because every handler below relies
// on it being tied to the edits and unit boxes.
void TFormNew::FormCreate(vcl::TObject*) {
    SizeManager.Init(EditWidth, ComboBoxX, EditHeight, ComboBoxY);
    templateWidth_ = templateHeight_ = 1;
    for (int id : kNewLayerItems) ComboBoxLayer->Items().Add(NewStr(id));
    ComboBoxLayer->SetItemIndex(2);
    for (int id : kNewAlphaItems) ComboBoxAlpha->Items().Add(NewStr(id));
    // Index 0 is the transparent background: UpdateView and DrawSizePreview draw the checker
    // exactly when ComboBoxAlpha's index is 0.
    ComboBoxAlpha->SetItemIndex(0);
    for (int id : kNewTypeFirstItems) ComboBoxType->Items().Add(NewStr(id));
    for (const wchar_t* name : kPaperNames) ComboBoxType->Items().Add(name);
    BgColor = 0xFFFFFFFFu;
    swatch_.Resize(PaintBoxColor->Width(), PaintBoxColor->Height());

    // Without saved values the page is 2000 × 2000 pixels at 600 dpi, with unit 0 in both boxes.
    SizeManager.width = SizeManager.height = 2000;
    int dpi = 600, unitX = 0, unitY = 0;
    if (neet::CConfigFile* tree = Settings()) {
        int n = 0;
        if (neet::ConfigGetNum(*tree, kFolder, "Width", n)) SizeManager.width = n;
        if (neet::ConfigGetNum(*tree, kFolder, "Height", n)) SizeManager.height = n;
        if (neet::ConfigGetNum(*tree, kFolder, "Dpi", n)) {
            dpi = n;
            ComboBoxDpi->SetText(std::to_wstring(n));
        }
        if (neet::ConfigGetNum(*tree, kFolder, "Layer", n)) ComboBoxLayer->SetItemIndex(n);
        if (neet::ConfigGetNum(*tree, kFolder, "Alpha", n)) ComboBoxAlpha->SetItemIndex(n);
        int r = 255, g = 255, b = 255;
        neet::ConfigGetNum(*tree, kFolder, "ColorR", r);
        neet::ConfigGetNum(*tree, kFolder, "ColorG", g);
        neet::ConfigGetNum(*tree, kFolder, "ColorB", b);
        // Each channel is masked to one byte, so a saved ColorR of 300 becomes 300 & 0xFF = 44.
        // Alpha is always forced opaque.
        BgColor = 0xFF000000u | (static_cast<std::uint32_t>(r & 0xFF) << 16) |
                  (static_cast<std::uint32_t>(g & 0xFF) << 8) | static_cast<std::uint32_t>(b & 0xFF);
        neet::ConfigGetStrW(*tree, kFolder, "RGBProfile", RGBProfile);
        neet::ConfigGetStrW(*tree, kFolder, "CMYKProfile", CMYKProfile);
        // A unit the boxes do not list would show no size at all.
        if (neet::ConfigGetNum(*tree, kFolder, "UnitX", n) && n >= 0 && n <= 2) unitX = n;
        if (neet::ConfigGetNum(*tree, kFolder, "UnitY", n) && n >= 0 && n <= 2) unitY = n;
    }
    // The units are applied only after the saved pixel size and resolution are in place.
    SizeManager.SetUnitX(unitX, dpi);
    SizeManager.SetUnitY(unitY, dpi);
    if (MainWindow() != nullptr) {
        // The style list lives in the settings folder next to the templates and is opened only
        // when the file exists.
        const std::wstring styles = MainWindow()->SettingsFolder() + L"style.xml";
        if (neet::IsFileExists(styles)) Styles.Open(styles);
    }
    // Saving runs only when something calls this hook; nothing in this file calls SaveConfig
    // directly.
    PanelCalls().FormNew_SaveConfig = [this] { SaveConfig(); };
    // Both preview paint boxes are 150 × 150, so this one buffer serves the size page and the
    // template page.
    preview_.Resize(PaintBoxPreview->Width(), PaintBoxPreview->Height());
    UpdateStatusCaption();
}

void TFormNew::FormShow(vcl::TObject*) {
    // The profile boxes are filled once; later showings keep the user's earlier pick.
    if (!firstShow_) return;
    firstShow_ = false;
    // The fixed entries, then the profiles the colour management found.
    const neet::CColorProfiles* found = neet::AM() != nullptr ? neet::AM()->Profiles() : nullptr;
    // Rows are 0 for the prompt, 1 for no profile, then the found names. ChooseProfile maps row n
    // ≥ 2 to rgbPath or cmykPath at n − 2, so the name and path lists must stay in step.
    auto fill = [](vcl::TComboBox* box, int prompt, const std::vector<std::string>* names) {
        box->Items().Clear();
        box->Items().Add(ColorManagementStr(prompt));
        box->Items().Add(NewStr(kNewProfileNoneItem));
        if (names != nullptr)
            for (const std::string& name : *names) box->Items().Add(neet::utf8_to_unicode(name));
        box->SetItemIndex(0);
    };
    fill(ComboBoxProfileRGB, kColorManagementRGBFirstItems[0], found != nullptr ? &found->rgbName : nullptr);
    fill(ComboBoxProfileCMYK, kColorManagementCMYKFirstItems[0], found != nullptr ? &found->cmykName : nullptr);
    // Checks the profile paths loaded in FormCreate. A file that is gone, or not of the right
    // mode, has its path cleared.
    UpdateProfileLabel();
}

// The template list is rebuilt on each activation, so files added while the dialog was away
// appear. Clearing the list also drops the selection.
void TFormNew::FormActivate(vcl::TObject*) {
    ListTemplates();
    PageShown();
}

void TFormNew::FormPaint(vcl::TObject*) { UpdateView(); }

void TFormNew::PageShown() {
    if (SizePageShown()) {
        // Typing starts over the width; Enter then answers OK.
        EditWidth->SetFocus();
        EditWidth->SelectAll();
    }
    UpdateOkButton();
    UpdateStatusCaption();
}

void TFormNew::PageControlChange(vcl::TObject*) {
    PageShown();
    const bool sizePage = SizePageShown();
    // Profiles only apply to a new blank page, so they are disabled on the template tab.
    for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{GroupBoxRGB, LabelProfileRGB, ComboBoxProfileRGB,
                                                                  GroupBoxCMYK, LabelProfileCMYK, ComboBoxProfileCMYK})
        c->SetEnabled(sizePage);
    UpdateView();
}

// On the size tab OK is always enabled, even with unparsable text; on the template tab it needs a
// selected row.
void TFormNew::UpdateOkButton() {
    BitBtnOk->SetEnabled(SizePageShown() ||
                         (ListBoxTemplate->Items().Count() > 0 && ListBoxTemplate->ItemIndex() >= 0));
}

std::wstring TFormNew::TemplateFolder() const {
    return MainWindow() != nullptr ? MainWindow()->SettingsFolder() + L"template/" : std::wstring();
}

// The error_code overloads mean a missing or unreadable folder gives an empty list instead of an
// exception. Only regular files ending in ".kvp" are listed, sorted by name.
void TFormNew::ListTemplates() {
    const win::HCURSOR previous = neet::BeginWaitCursor();
    ListBoxTemplate->Items().Clear();
    std::vector<std::wstring> names;
    std::error_code error;
    const std::filesystem::path folder(neet::unicode_to_utf8(TemplateFolder()));
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (!entry.is_regular_file(error) || entry.path().extension() != ".kvp") continue;
        names.push_back(neet::utf8_to_unicode(entry.path().filename().string()));
    }
    std::sort(names.begin(), names.end());
    for (const std::wstring& name : names) ListBoxTemplate->Items().Add(name);
    neet::EndWaitCursor(previous);
}

// Reads the template's pixel size and thumbnail. The thumbnail is fitted inside preview_ and
// resampled by area averaging. If reading, resizing or stretching fails, hasThumb_ stays false and
// the preview shows plain grey. The size from the last successful read is kept for the status
// line.
void TFormNew::ListBoxTemplateClick(vcl::TObject*) {
    const int i = ListBoxTemplate->ItemIndex();
    if (i < 0) return;
    const std::wstring path = TemplateFolder() + ListBoxTemplate->Items().Strings(i);
    if (!neet::IsFileExists(path)) return;
    std::wstring extension = neet::GetFileExt(path);
    neet::ToLower(extension);
    if (extension == L".kvp") {
        neet::CImage32 thumb;
        int w = 0, h = 0;
        hasThumb_ = false;
        if (neet::OpenKVPThumb(&thumb, path, &w, &h)) {
            templateWidth_ = w;
            templateHeight_ = h;
            neet::NRECT fit;
            neet::FitRect(preview_.Width(), preview_.Height(), thumb.Width(), thumb.Height(), &fit);
            if (fit.w > 0 && fit.h > 0 && templateThumb_.Resize(fit.w, fit.h))
                hasThumb_ = neet::Stretch32(&templateThumb_, &thumb, 0, 0, fit.w, fit.h, neet::StretchAreaAverage,
                                            nullptr);
        }
    }
    UpdateView();
    UpdateOkButton();
    UpdateStatusCaption();
}

void TFormNew::ListBoxTemplateDblClick(vcl::TObject*) {
    // A double click on a row closes the dialog as if OK were pressed.
    if (ListBoxTemplate->ItemIndex() >= 0) SetModalResult(vcl::mrOk);
}

void TFormNew::ButtonTemplateClick(vcl::TObject*) {
    const win::HCURSOR previous = neet::BeginWaitCursor();
    // Opens the template folder in the shell. The wait cursor covers the launch and is restored
    // afterwards.
    win::ShellExecuteW(Handle(), L"open", TemplateFolder().c_str(), nullptr, nullptr, win::SW_SHOWNORMAL);
    neet::EndWaitCursor(previous);
}

// Returns an empty string when no row is selected or the file has gone since listing.
std::wstring TFormNew::TemplateFilename() const {
    const int i = ListBoxTemplate->ItemIndex();
    if (i < 0) return L"";
    const std::wstring path = TemplateFolder() + ListBoxTemplate->Items().Strings(i);
    return neet::IsFileExists(path) ? path : L"";
}

// Returns false when the box text does not parse as an integer; callers then leave SizeManager
// untouched.
bool TFormNew::Resolution(int& dpi) const { return TextToInt(ComboBoxDpi->Text(), dpi); }

// The edit texts are only checked to parse. The values returned are SizeManager's pixel width and
// height, not the typed numbers, which may be in cm or inch.
bool TFormNew::PixelSize(double& width, double& height) const {
    double w = 0, h = 0;
    if (!TextToDouble(EditWidth->Text(), w) || !TextToDouble(EditHeight->Text(), h)) return false;
    width = SizeManager.width;
    height = SizeManager.height;
    return true;
}

void TFormNew::EditWidthKeyUp(vcl::TObject*) {
    int dpi = 0;
    if (Resolution(dpi)) SizeManager.OnWidthKeyUp(dpi);
    // A typed size no longer matches a paper, so the paper choice is cleared.
    ComboBoxType->SetItemIndex(-1);
    UpdateView();
    UpdateStatusCaption();
}

void TFormNew::EditHeightKeyUp(vcl::TObject*) {
    int dpi = 0;
    if (Resolution(dpi)) SizeManager.OnHeightKeyUp(dpi);
    ComboBoxType->SetItemIndex(-1);
    UpdateView();
    UpdateStatusCaption();
}

void TFormNew::ComboBoxXSelect(vcl::TObject*) {
    int dpi = 0;
    // Without a valid resolution the unit change is not passed to SizeManager.
    if (Resolution(dpi)) SizeManager.OnSelectUnitX(dpi);
}

void TFormNew::ComboBoxYSelect(vcl::TObject*) {
    int dpi = 0;
    if (Resolution(dpi)) SizeManager.OnSelectUnitY(dpi);
}

void TFormNew::UpdateDpi() {
    int dpi = 0;
    double w = 0, h = 0;
    // Does nothing unless the resolution and both sizes parse.
    if (!Resolution(dpi) || !TextToDouble(EditWidth->Text(), w) || !TextToDouble(EditHeight->Text(), h)) return;
    SizeManager.UpdateDpi(dpi);
    UpdateStatusCaption();
    UpdateView();
    ComboBoxType->SetItemIndex(-1);
}

void TFormNew::ComboBoxTypeSelect(vcl::TObject*) {
    const int i = ComboBoxType->ItemIndex();
    // Ignored while the form is hidden or for an index outside kPaperSizes. For example, "A4 (
    // 21.0 x 29.7 cm )" is row 5 + 4 = 9, and kPaperSizes[9] holds 21.0 and 29.7.
    if (!Visible() || i < 0 || i >= static_cast<int>(std::size(kPaperSizes))) return;
    ComboBoxX->SetItemIndex(neet::CUnitSizeManager::kCm);
    ComboBoxY->SetItemIndex(neet::CUnitSizeManager::kCm);
    EditWidth->SetText(kPaperSizes[i].width);
    EditHeight->SetText(kPaperSizes[i].height);
    int dpi = 0;
    double w = 0, h = 0;
    if (Resolution(dpi) && TextToDouble(kPaperSizes[i].width, w) && TextToDouble(kPaperSizes[i].height, h))
        SizeManager.Set(neet::CUnitSizeManager::kCm, neet::CUnitSizeManager::kCm, w, h, dpi);
    UpdateView();
    UpdateStatusCaption();
}

void TFormNew::ComboBoxAlphaChange(vcl::TObject*) { UpdateView(); }

void TFormNew::PaintBoxColorMouseDown(vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) {
    // The chooser speaks 0x00BBGGRR.
    std::uint32_t colour = ((BgColor & 0xFF) << 16) | (BgColor & 0xFF00) | ((BgColor >> 16) & 0xFF);
    if (neet::ColorDialog(Handle(), win::CC_FULLOPEN | win::CC_ANYCOLOR | win::CC_RGBINIT, &colour)) {
        BgColor = 0xFF000000u | ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
        // Picking a colour also selects row 1, because row 0 would show the checker instead of the
        // colour.
        ComboBoxAlpha->SetItemIndex(1);
    }
    UpdateView();
}

void TFormNew::UpdateStyle() {
    ListBoxStyle->Items().Clear();
    // Rebuilds every row, so list indices match Styles.styles again after a removal.
    for (const neet::TMangaStyle& s : Styles.styles) ListBoxStyle->Items().Add(StyleLine(s));
}

// Stores the typed numbers in their chosen units, not in pixels, and adds nothing when either
// number fails to parse.
void TFormNew::AddStyle(int dpi) {
    neet::TMangaStyle s;
    if (!TextToDouble(EditWidth->Text(), s.width) || !TextToDouble(EditHeight->Text(), s.height)) return;
    s.widthUnit = ComboBoxX->ItemIndex();
    s.heightUnit = ComboBoxY->ItemIndex();
    s.dpi = dpi;
    Styles.Add(&s);
}

void TFormNew::ListBoxStyleClick(vcl::TObject*) {
    const int i = ListBoxStyle->ItemIndex();
    // Clicks on no row, or beyond the style count, do nothing.
    if (i < 0 || i >= static_cast<int>(Styles.styles.size())) return;
    ButtonDelete->SetEnabled(true);
    const neet::TMangaStyle s = Styles.styles[static_cast<size_t>(i)];
    // The resolution text is set before SizeManager.Set, so the box and the stored pixel size
    // agree.
    ComboBoxDpi->SetText(std::to_wstring(s.dpi));
    SizeManager.Set(s.widthUnit, s.heightUnit, s.width, s.height, s.dpi);
    ComboBoxType->SetItemIndex(-1);
    UpdateStatusCaption();
    UpdateView();
}

void TFormNew::ListBoxStyleKeyDown(vcl::TObject* sender, std::uint16_t& key, vcl::TShiftState) {
    if (key == win::VK_DELETE) ButtonDeleteClick(sender);
}

void TFormNew::ButtonDeleteClick(vcl::TObject*) {
    // After removal the list is rebuilt and the button disabled until another row is clicked.
    Styles.Remove(ListBoxStyle->ItemIndex());
    UpdateStyle();
    ButtonDelete->SetEnabled(false);
}

// Row 1 clears the path, so no profile is applied, and shows dashes. Row 0 and rows past the found
// list leave the path as it was. Row 3 takes paths[1]. The member pointer lets one function serve
// both the RGB and the CMYK box.
void TFormNew::ChooseProfile(int index, std::wstring& path, vcl::TLabel* label,
                             std::vector<std::wstring> neet::CColorProfiles::*paths) {
    // 0 is the prompt, 1 "no colour management", then the profiles found.
    if (index == 1) {
        path.clear();
        label->SetCaption(L"-----");
        return;
    }
    const neet::CColorProfiles* found = neet::AM() != nullptr ? neet::AM()->Profiles() : nullptr;
    if (index < 2 || found == nullptr || index - 2 >= static_cast<int>((found->*paths).size())) return;
    path = (found->*paths)[static_cast<size_t>(index - 2)];
    UpdateProfileLabel();
}

void TFormNew::ComboBoxProfileRGBSelect(vcl::TObject*) {
    ChooseProfile(ComboBoxProfileRGB->ItemIndex(), RGBProfile, LabelProfileRGB, &neet::CColorProfiles::rgbPath);
}

void TFormNew::ComboBoxProfileCMYKSelect(vcl::TObject*) {
    ChooseProfile(ComboBoxProfileCMYK->ItemIndex(), CMYKProfile, LabelProfileCMYK, &neet::CColorProfiles::cmykPath);
}

void TFormNew::UpdateProfileLabel() {
    // A path is kept only if the file reads, passes CheckICCProfile and has the wanted colour
    // mode; the label then shows the profile's description. An RGB file saved as the CMYK profile
    // is cleared here.
    auto check = [](std::wstring& path, neet::CMangaEngineCMS::ColorMode wanted, vcl::TLabel* label) {
        neet::CFileRead file;
        auto mode = neet::CMangaEngineCMS::ColorModeRGB;
        std::string description;
        if (ReadWhole(path, file) &&
            neet::CMangaEngineCMS::CheckICCProfile(file.Data(), static_cast<std::uint32_t>(file.Size()), &mode,
                                                   &description) &&
            mode == wanted)
            label->SetCaption(neet::utf8_to_unicode(description));
        else
            path.clear();
    };
    check(RGBProfile, neet::CMangaEngineCMS::ColorModeRGB, LabelProfileRGB);
    check(CMYKProfile, neet::CMangaEngineCMS::ColorModeCMYK, LabelProfileCMYK);
}

// Returns early if the document, its canvas, its core or its colour engine is missing. An empty or
// unreadable path is skipped. The transform is refreshed and the view repainted only if at least
// one profile opened.
void TFormNew::ApplyProfile(IDocumentWindow* child) {
    if (child == nullptr || child->DocCanvas() == nullptr || child->DocCanvas()->Core() == nullptr) return;
    neet::CMangaEngineCMS* cms = child->DocCanvas()->Core()->cms.get();
    if (cms == nullptr) return;
    bool loaded = false;
    neet::CFileRead rgb, cmyk;
    if (ReadWhole(RGBProfile, rgb)) loaded |= cms->OpenProfileRGB(rgb.Data(), static_cast<std::uint32_t>(rgb.Size()));
    if (ReadWhole(CMYKProfile, cmyk))
        loaded |= cms->OpenProfileCMYK(cmyk.Data(), static_cast<std::uint32_t>(cmyk.Size()));
    if (!loaded) return;
    cms->RefreshTransform();
    child->UpdateViewDirty();
}

std::wstring TFormNew::StatusCaption() const {
    // Sizes are rounded for display, so 4960.6 shows as 4961.
    if (SizePageShown())
        return std::to_wstring(RoundHalfAway(SizeManager.width)) + L" * " +
               std::to_wstring(RoundHalfAway(SizeManager.height)) + L" pixel";
    // NewStr(6) is shown on the template tab while no row is selected.
    if (ListBoxTemplate->ItemIndex() < 0) return NewStr(6);
    return std::to_wstring(templateWidth_) + L" * " + std::to_wstring(templateHeight_) + L" pixel";
}

void TFormNew::UpdateStatusCaption() { StatusBar->SetSimpleText(StatusCaption()); }

void TFormNew::UpdateView() {
    // The grey is refilled on every call, so nothing from the other tab or an earlier size
    // remains.
    preview_.Fill(neet::TBpp32(kPreviewGrey));
    if (!SizePageShown()) {
        // The thumbnail is centred: in a 150-wide preview a 106-wide thumb starts at 75 − 53 = 22.
        if (ListBoxTemplate->ItemIndex() >= 0 && hasThumb_)
            preview_.Blt(preview_.Width() / 2 - templateThumb_.Width() / 2,
                         preview_.Height() / 2 - templateThumb_.Height() / 2, &templateThumb_);
        // Drawing waits until the sheet has a window handle, because painting can come before the
        // window exists.
        if (TabSheetTemplate->Handle() != 0)
            preview_.Display(TabSheetTemplate->Handle(), PaintBoxPreview2->Left(), PaintBoxPreview2->Top());
        return;
    }
    const bool transparent = ComboBoxAlpha->ItemIndex() == 0;
    const int sw = swatch_.Width(), sh = swatch_.Height();
    FillBackground(swatch_, 0, 0, sw, sh, transparent, BgColor);
    const neet::TBpp32 black(0xFF000000u);
    // A one-pixel frame: the top and bottom rows span the full width, and the sides start at row 1
    // and run sh − 2 rows, so no corner is blended twice.
    swatch_.Fill(0, 0, sw, 1, black, kFrameOpacity);
    swatch_.Fill(0, sh - 1, sw, 1, black, kFrameOpacity);
    swatch_.Fill(0, 1, 1, sh - 2, black, kFrameOpacity);
    swatch_.Fill(sw - 1, 1, 1, sh - 2, black, kFrameOpacity);
    if (TabSheetSize->Handle() != 0)
        swatch_.Display(TabSheetSize->Handle(), PaintBoxColor->Left(), PaintBoxColor->Top());
    DrawSizePreview();
    if (TabSheetSize->Handle() != 0)
        preview_.Display(TabSheetSize->Handle(), PaintBoxPreview->Left(), PaintBoxPreview->Top());
}

void TFormNew::DrawSizePreview() {
    // Sizes beyond any page (or below one pixel) show no page.
    auto whole = [](double v) { return std::isfinite(v) ? static_cast<int>(std::clamp(v, 0.0, 2.0e9)) : 0; };
    const int pageW = whole(SizeManager.width), pageH = whole(SizeManager.height);
    if (pageW <= 0 || pageH <= 0) return;
    const int pw = preview_.Width(), ph = preview_.Height();
    neet::NRECT page;
    neet::FitRect(pw, ph, pageW, pageH, &page);
    // The fitted page is centred in the preview, the same way as the template thumbnail.
    const int left = pw / 2 - page.w / 2, top = ph / 2 - page.h / 2;
    FillBackground(preview_, left, top, page.w, page.h, ComboBoxAlpha->ItemIndex() == 0, BgColor);
    // A resolution that is no number, or none at all, has no centimetres.
    int dpi = 0;
    if (!Resolution(dpi) || dpi <= 0) return;
    // The preview-to-page ratio. A 2000-pixel-wide page drawn 150 wide gives 0.075, so one
    // centimetre of page pixels times this is the grid step in preview pixels. The horizontal
    // lines reuse the width's ratio.
    const double scale = static_cast<double>(page.w) / pageW;
    const double perCm = neet::Cm2Pixel(1.0, dpi);
    const neet::TBpp32 blue(kGridBlue);
    GridLines(left, page.w, perCm * scale, static_cast<long long>(neet::Pixel2Cm(pageW, dpi)),
              [&](int x) { preview_.Fill(x, top, 1, page.h, blue, kGridOpacity); });
    GridLines(top, page.h, perCm * scale, static_cast<long long>(neet::Pixel2Cm(pageH, dpi)),
              [&](int y) { preview_.Fill(left, y, page.w, 1, blue, kGridOpacity); });
}

void TFormNew::SaveConfig() {
    // Without the main window's config nothing is saved, including styles.
    neet::CConfigFile* tree = Settings();
    if (tree == nullptr) return;
    // The units come from SizeManager, not from the boxes.
    neet::ConfigSetNum(*tree, kFolder, "UnitX", SizeManager.widthUnit);
    neet::ConfigSetNum(*tree, kFolder, "UnitY", SizeManager.heightUnit);
    // Truncated toward zero; a size no int holds is kept at the int's end.
    auto whole = [](double v) {
        return std::isfinite(v) ? static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0)) : 0;
    };
    // A pixel size of 4960.6 is saved as 4960; the FormCreate → SaveConfig round trip can
    // therefore drop fractions of a pixel.
    neet::ConfigSetNum(*tree, kFolder, "Width", whole(SizeManager.width));
    neet::ConfigSetNum(*tree, kFolder, "Height", whole(SizeManager.height));
    int dpi = 0;
    // A resolution that does not parse leaves the saved Dpi as it was.
    if (Resolution(dpi)) neet::ConfigSetNum(*tree, kFolder, "Dpi", dpi);
    neet::ConfigSetNum(*tree, kFolder, "Layer", ComboBoxLayer->ItemIndex());
    neet::ConfigSetNum(*tree, kFolder, "Alpha", ComboBoxAlpha->ItemIndex());
    // The channels are split back from 0xFFRRGGBB to match the three values FormCreate reads.
    neet::ConfigSetNum(*tree, kFolder, "ColorR", static_cast<int>((BgColor >> 16) & 0xFF));
    neet::ConfigSetNum(*tree, kFolder, "ColorG", static_cast<int>((BgColor >> 8) & 0xFF));
    neet::ConfigSetNum(*tree, kFolder, "ColorB", static_cast<int>(BgColor & 0xFF));
    neet::ConfigSetStrW(*tree, kFolder, "RGBProfile", RGBProfile);
    neet::ConfigSetStrW(*tree, kFolder, "CMYKProfile", CMYKProfile);
    // The styles go back to the same style.xml that FormCreate opened.
    if (MainWindow() != nullptr) Styles.Save(MainWindow()->SettingsFolder() + L"style.xml");
}
