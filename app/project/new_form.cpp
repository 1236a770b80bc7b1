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
#include "engine/base/system.h"
#include "engine/base/text.h"
#include "engine/formats/native/kvp_file.h"
#include "engine/image/image.h"
#include "platform/win/shell.h"

TFormNew* FormNew = nullptr;

const TPaperSize kPaperSizes[23] = {
    {L"25.8", L"36.4"},  {L"21.0", L"29.8"}, {L"51.6", L"36.4"}, {L"42.0", L"29.8"}, {L"10.0", L"14.8"},
    {L"84.1", L"118.9"}, {L"59.4", L"84.1"}, {L"42.0", L"59.4"}, {L"29.7", L"42.0"}, {L"21.0", L"29.7"},
    {L"14.8", L"21.0"},  {L"10.5", L"14.8"}, {L"7.4", L"10.5"},  {L"5.2", L"7.4"},   {L"103.0", L"145.6"},
    {L"72.8", L"103.0"}, {L"51.5", L"72.8"}, {L"36.4", L"51.5"}, {L"25.7", L"36.4"}, {L"18.2", L"25.7"},
    {L"12.8", L"18.2"},  {L"9.1", L"12.8"},  {L"6.4", L"9.1"},
};

namespace {

constexpr const char* kFolder = "NewWindow";
constexpr double kCmPerInch = 2.54;

// The fixed paper names after the five of the message table.
constexpr const wchar_t* kPaperNames[] = {
    L"A0 ( 84.1 x 118.9 cm )", L"A1 ( 59.4 x 84.1 cm )",   L"A2 ( 42.0 x 59.4 cm )",  L"A3 ( 29.7 x 42.0 cm )",
    L"A4 ( 21.0 x 29.7 cm )",  L"A5 ( 14.8 x 21.0 cm )",   L"A6 ( 10.5 x 14.8 cm )",  L"A7 ( 7.4 x 10.5 cm )",
    L"A8 ( 5.2 x 7.4 cm )",    L"B0 ( 103.0 x 145.6 cm )", L"B1 ( 72.8 x 103.0 cm )", L"B2 ( 51.5 x 72.8 cm )",
    L"B3 ( 36.4 x 51.5 cm )",  L"B4 ( 25.7 x 36.4 cm )",   L"B5 ( 18.2 x 25.7 cm )",  L"B6 ( 12.8 x 18.2 cm )",
    L"B7 ( 9.1 x 12.8 cm )",   L"B8 ( 6.4 x 9.1 cm )",
};

bool TextToDouble(const std::wstring& text, double& v) { return neet::StringToDouble(neet::unicode_to_utf8(text), v); }
bool TextToInt(const std::wstring& text, int& v) { return neet::StringToInt(neet::unicode_to_utf8(text), v); }

// Halves away from zero, as the status line and the New command round.
long long RoundHalfAway(double v) { return std::llround(v); }

neet::CConfigFile* Settings() { return MainWindow() != nullptr ? &MainWindow()->Config().Config : nullptr; }

std::wstring StylePart(double value, int unit) {
    if (unit == 0) return std::to_wstring(static_cast<long long>(value)) + L" pixel";
    wchar_t buffer[64];
    std::swprintf(buffer, std::size(buffer), L"%.2f", value);
    return std::wstring(buffer) + (unit == 1 ? L" cm" : L" inch");
}

}  // namespace

double UnitToPixels(double value, int unit, int dpi) {
    switch (unit) {
    case 1: return value * dpi / kCmPerInch;
    case 2: return value * dpi;
    default: return value;
    }
}

std::wstring PixelsToUnitText(double pixels, int unit, int dpi) {
    if (unit == 0 || dpi <= 0) return std::to_wstring(RoundHalfAway(pixels));
    const double value = unit == 1 ? pixels * kCmPerInch / dpi : pixels / dpi;
    return neet::utf8_to_unicode(neet::DoubleToString(value, 2));
}

std::wstring StyleLine(const neet::TMangaStyle& s) {
    return StylePart(s.width, s.widthUnit) + L" * " + StylePart(s.height, s.heightUnit) + L" (" +
           std::to_wstring(s.dpi) + L" dpi)";
}

TFormNew::TFormNew(vcl::TComponent* owner) : vcl::TForm(owner) {
    SetClassName("TFormNew");
    SetName("FormNew");
    SetCaption(L"画像の新規作成");
    SetBorderStyle(vcl::bsDialog);
    SetPosition(vcl::poScreenCenter);
    SetClientWidth(560);
    SetClientHeight(420);

    auto combo = [this](const char* name, vcl::TBounds r, vcl::TComboBoxStyle style = vcl::csDropDownList) {
        auto* c = vcl::New<vcl::TComboBox>(this, name, r);
        c->SetStyle(style);
        return c;
    };
    auto label = [this](const char* name, vcl::TBounds r, const wchar_t* caption) {
        vcl::New<vcl::TLabel>(this, name, r)->SetCaption(caption);
    };
    ButtonPageSize = vcl::New<vcl::TButton>(this, "ButtonPageSize", {8, 8, 120, 24});
    ButtonPageSize->SetCaption(L"サイズ指定");
    ButtonPageSize->OnClick = [this](vcl::TObject*) { ShowPage(true); };
    ButtonPageTemplate = vcl::New<vcl::TButton>(this, "ButtonPageTemplate", {132, 8, 120, 24});
    ButtonPageTemplate->SetCaption(L"テンプレートから");
    ButtonPageTemplate->OnClick = [this](vcl::TObject*) { ShowPage(false); };

    label("LabelWidth", {16, 44, 60, 16}, L"幅");
    EditWidth = vcl::New<vcl::TEdit>(this, "EditWidth", {80, 40, 90, 21});
    ComboBoxX = combo("ComboBoxX", {176, 40, 70, 21});
    label("LabelHeight", {16, 72, 60, 16}, L"高さ");
    EditHeight = vcl::New<vcl::TEdit>(this, "EditHeight", {80, 68, 90, 21});
    ComboBoxY = combo("ComboBoxY", {176, 68, 70, 21});
    for (vcl::TComboBox* units : {ComboBoxX, ComboBoxY}) {
        for (const wchar_t* unit : {L"pixel", L"cm", L"inch"}) units->Items().Add(unit);
        units->SetItemIndex(0);
    }
    label("LabelType", {16, 100, 60, 16}, L"定型");
    ComboBoxType = combo("ComboBoxType", {80, 96, 200, 21});
    label("LabelReso", {16, 128, 60, 16}, L"解像度");
    ComboBoxDpi = combo("ComboBoxDpi", {80, 124, 90, 21}, vcl::csDropDown);
    for (const wchar_t* dpi : {L"1200", L"720", L"600", L"350", L"300", L"150", L"96"}) ComboBoxDpi->Items().Add(dpi);
    ComboBoxDpi->SetItemIndex(2);
    label("Label4", {176, 128, 30, 16}, L"dpi");
    label("LabelLayer", {16, 156, 60, 16}, L"レイヤー");
    ComboBoxLayer = combo("ComboBoxLayer", {80, 152, 160, 21});
    label("LabelBG", {16, 184, 60, 16}, L"背景色");
    ComboBoxAlpha = combo("ComboBoxAlpha", {80, 180, 160, 21});
    label("LabelStyle", {300, 44, 200, 16}, L"最近使ったスタイル");
    ListBoxStyle = combo("ListBoxStyle", {300, 64, 250, 21});
    ButtonDelete = vcl::New<vcl::TButton>(this, "ButtonDelete", {300, 92, 120, 24});
    ButtonDelete->SetCaption(L"スタイルの削除");
    label("LabelTemplateFile", {300, 128, 200, 16}, L"テンプレートファイル");
    ListBoxTemplate = combo("ListBoxTemplate", {300, 148, 250, 21});
    ButtonTemplate = vcl::New<vcl::TButton>(this, "ButtonTemplate", {300, 176, 200, 24});
    ButtonTemplate->SetCaption(L"テンプレートフォルダを開く");

    label("GroupBoxRGB", {16, 240, 250, 16}, L"RGB プロファイル");
    LabelProfileRGB = vcl::New<vcl::TLabel>(this, "LabelProfileRGB", {16, 260, 250, 16});
    LabelProfileRGB->SetCaption(L"-----");
    ComboBoxProfileRGB = combo("ComboBoxProfileRGB", {16, 280, 250, 21});
    label("GroupBoxCMYK", {290, 240, 250, 16}, L"CMYK プロファイル");
    LabelProfileCMYK = vcl::New<vcl::TLabel>(this, "LabelProfileCMYK", {290, 260, 250, 16});
    LabelProfileCMYK->SetCaption(L"-----");
    ComboBoxProfileCMYK = combo("ComboBoxProfileCMYK", {290, 280, 250, 21});

    BitBtnOk = vcl::New<vcl::TBitBtn>(this, "BitBtnOk", {380, 360, 80, 25});
    BitBtnOk->SetCaption(L"OK");
    BitBtnOk->SetKind(vcl::bkOK);
    BitBtnCancel = vcl::New<vcl::TBitBtn>(this, "BitBtnCancel", {468, 360, 80, 25});
    BitBtnCancel->SetCaption(L"キャンセル");
    BitBtnCancel->SetKind(vcl::bkCancel);
    StatusBar = vcl::New<vcl::TStatusBar>(this, "StatusBar", {0, 401, 560, 19});
    StatusBar->SetSimplePanel(true);

    EditWidth->OnKeyUp = [this](vcl::TObject* s, std::uint16_t&, vcl::TShiftState) { EditWidthKeyUp(s); };
    EditHeight->OnKeyUp = [this](vcl::TObject* s, std::uint16_t&, vcl::TShiftState) { EditHeightKeyUp(s); };
    ComboBoxX->OnSelect = [this](vcl::TObject* s) { ComboBoxXSelect(s); };
    ComboBoxY->OnSelect = [this](vcl::TObject* s) { ComboBoxYSelect(s); };
    ComboBoxType->OnSelect = [this](vcl::TObject* s) { ComboBoxTypeSelect(s); };
    ComboBoxDpi->OnSelect = [this](vcl::TObject*) { UpdateDpi(); };
    ComboBoxDpi->OnKeyUp = [this](vcl::TObject*, std::uint16_t&, vcl::TShiftState) { UpdateDpi(); };
    ListBoxStyle->OnSelect = [this](vcl::TObject* s) { ListBoxStyleClick(s); };
    ListBoxStyle->OnKeyDown = [this](vcl::TObject* s, std::uint16_t& key, vcl::TShiftState) {
        if (key == 46) ButtonDeleteClick(s);
    };
    ButtonDelete->OnClick = [this](vcl::TObject* s) { ButtonDeleteClick(s); };
    ListBoxTemplate->OnSelect = [this](vcl::TObject* s) { ListBoxTemplateClick(s); };
    ButtonTemplate->OnClick = [this](vcl::TObject*) {
        const win::HCURSOR previous = neet::BeginWaitCursor();
        win::ShellExecuteW(Handle(), L"open", TemplateFolder().c_str(), nullptr, nullptr, win::SW_SHOWNORMAL);
        neet::EndWaitCursor(previous);
    };
    ComboBoxProfileRGB->OnSelect = [this](vcl::TObject* s) { ComboBoxProfileRGBSelect(s); };
    ComboBoxProfileCMYK->OnSelect = [this](vcl::TObject* s) { ComboBoxProfileCMYKSelect(s); };

    OnCreate = [this](vcl::TObject* s) { FormCreate(s); };
    OnShow = [this](vcl::TObject* s) { FormShow(s); };
    OnActivate = [this](vcl::TObject* s) { FormActivate(s); };
}

void TFormNew::FormCreate(vcl::TObject*) {
    templateWidth_ = templateHeight_ = 1;
    for (int id = 0; id <= 3; ++id) ComboBoxLayer->Items().Add(NewStr(id));
    ComboBoxLayer->SetItemIndex(2);
    ComboBoxAlpha->Items().Add(NewStr(4));
    ComboBoxAlpha->Items().Add(NewStr(5));
    ComboBoxAlpha->SetItemIndex(0);
    for (int id = 10; id <= 14; ++id) ComboBoxType->Items().Add(NewStr(id));
    for (const wchar_t* name : kPaperNames) ComboBoxType->Items().Add(name);
    BgColor = 0xFFFFFFFFu;
    width_ = height_ = 2000;
    int dpi = 600;
    if (neet::CConfigFile* tree = Settings()) {
        int n = 0;
        if (neet::ConfigGetNum(*tree, kFolder, "Width", n)) width_ = n;
        if (neet::ConfigGetNum(*tree, kFolder, "Height", n)) height_ = n;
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
        BgColor = 0xFF000000u | (static_cast<std::uint32_t>(r & 0xFF) << 16) |
                  (static_cast<std::uint32_t>(g & 0xFF) << 8) | static_cast<std::uint32_t>(b & 0xFF);
        neet::ConfigGetStrW(*tree, kFolder, "RGBProfile", RGBProfile);
        neet::ConfigGetStrW(*tree, kFolder, "CMYKProfile", CMYKProfile);
        if (neet::ConfigGetNum(*tree, kFolder, "UnitX", n) && n >= 0 && n <= 2) unitX_ = n;
        if (neet::ConfigGetNum(*tree, kFolder, "UnitY", n) && n >= 0 && n <= 2) unitY_ = n;
    }
    ComboBoxX->SetItemIndex(unitX_);
    ComboBoxY->SetItemIndex(unitY_);
    ShowSizes(dpi);
    if (MainWindow() != nullptr) {
        const std::wstring styles = MainWindow()->SettingsFolder() + L"style.xml";
        if (neet::IsFileExists(styles)) Styles.Open(styles);
    }
    PanelCalls().FormNew_SaveConfig = [this] { SaveConfig(); };
    UpdateStatusCaption();
}

void TFormNew::FormShow(vcl::TObject*) {
    if (!firstShow_) return;
    firstShow_ = false;
    // Only the fixed entries while no profile list is known.
    ComboBoxProfileRGB->Items().Clear();
    ComboBoxProfileRGB->Items().Add(ColorManagementStr(10));
    ComboBoxProfileRGB->Items().Add(NewStr(20));
    ComboBoxProfileRGB->SetItemIndex(0);
    ComboBoxProfileCMYK->Items().Clear();
    ComboBoxProfileCMYK->Items().Add(ColorManagementStr(11));
    ComboBoxProfileCMYK->Items().Add(NewStr(20));
    ComboBoxProfileCMYK->SetItemIndex(0);
}

void TFormNew::FormActivate(vcl::TObject*) {
    ListTemplates();
    // Typing starts in the width; Enter then answers OK.
    if (sizePage_) EditWidth->SetFocus();
    UpdateOkButton();
    UpdateStatusCaption();
}

void TFormNew::ShowPage(bool sizePage) {
    sizePage_ = sizePage;
    for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{
             EditWidth, EditHeight, ComboBoxX, ComboBoxY, ComboBoxType, ComboBoxDpi, ComboBoxLayer, ComboBoxAlpha,
             ListBoxStyle, ButtonDelete, ComboBoxProfileRGB, ComboBoxProfileCMYK})
        c->SetEnabled(sizePage);
    ListBoxTemplate->SetEnabled(!sizePage);
    ButtonTemplate->SetEnabled(!sizePage);
    UpdateOkButton();
    UpdateStatusCaption();
}

void TFormNew::UpdateOkButton() { BitBtnOk->SetEnabled(sizePage_ || ListBoxTemplate->ItemIndex() >= 0); }

std::wstring TFormNew::TemplateFolder() const {
    return MainWindow() != nullptr ? MainWindow()->SettingsFolder() + L"template/" : std::wstring();
}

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

void TFormNew::ListBoxTemplateClick(vcl::TObject*) {
    const std::wstring path = TemplateFilename();
    if (path.empty()) return;
    // The template's size from its header (its thumbnail waits for a preview
    // control to show it in).
    neet::CImage32 thumb;
    int w = 0, h = 0;
    if (neet::OpenKVPThumb(&thumb, path, &w, &h)) {
        templateWidth_ = w;
        templateHeight_ = h;
    }
    UpdateOkButton();
    UpdateStatusCaption();
}

std::wstring TFormNew::TemplateFilename() const {
    const int i = ListBoxTemplate->ItemIndex();
    if (i < 0) return L"";
    const std::wstring path = TemplateFolder() + ListBoxTemplate->Items().Strings(i);
    return neet::IsFileExists(path) ? path : L"";
}

void TFormNew::ShowSizes(int dpi) {
    EditWidth->SetText(PixelsToUnitText(width_, unitX_, dpi));
    EditHeight->SetText(PixelsToUnitText(height_, unitY_, dpi));
}

void TFormNew::SetSize(double w, int unitX, double h, int unitY, int dpi) {
    unitX_ = unitX;
    unitY_ = unitY;
    ComboBoxX->SetItemIndex(unitX);
    ComboBoxY->SetItemIndex(unitY);
    width_ = UnitToPixels(w, unitX, dpi);
    height_ = UnitToPixels(h, unitY, dpi);
    ShowSizes(dpi);
}

bool TFormNew::Resolution(int& dpi) const { return TextToInt(ComboBoxDpi->Text(), dpi); }

bool TFormNew::PixelSize(double& width, double& height) const {
    double w = 0, h = 0;
    if (!TextToDouble(EditWidth->Text(), w) || !TextToDouble(EditHeight->Text(), h)) return false;
    width = width_;
    height = height_;
    return true;
}

void TFormNew::EditWidthKeyUp(vcl::TObject*) {
    int dpi = 0;
    double v = 0;
    if (Resolution(dpi) && TextToDouble(EditWidth->Text(), v)) width_ = UnitToPixels(v, unitX_, dpi);
    ComboBoxType->SetItemIndex(-1);
    UpdateStatusCaption();
}

void TFormNew::EditHeightKeyUp(vcl::TObject*) {
    int dpi = 0;
    double v = 0;
    if (Resolution(dpi) && TextToDouble(EditHeight->Text(), v)) height_ = UnitToPixels(v, unitY_, dpi);
    ComboBoxType->SetItemIndex(-1);
    UpdateStatusCaption();
}

void TFormNew::ComboBoxXSelect(vcl::TObject*) {
    int dpi = 0;
    const int unit = ComboBoxX->ItemIndex();
    if (unit == unitX_ || unit < 0 || !Resolution(dpi)) return;
    unitX_ = unit;
    EditWidth->SetText(PixelsToUnitText(width_, unitX_, dpi));
}

void TFormNew::ComboBoxYSelect(vcl::TObject*) {
    int dpi = 0;
    const int unit = ComboBoxY->ItemIndex();
    if (unit == unitY_ || unit < 0 || !Resolution(dpi)) return;
    unitY_ = unit;
    EditHeight->SetText(PixelsToUnitText(height_, unitY_, dpi));
}

void TFormNew::UpdateDpi() {
    int dpi = 0;
    double w = 0, h = 0;
    if (!Resolution(dpi) || !TextToDouble(EditWidth->Text(), w) || !TextToDouble(EditHeight->Text(), h)) return;
    // A size in pixels keeps its pixels; one in cm or inch its physical size.
    if (unitX_ != 0) width_ = UnitToPixels(w, unitX_, dpi);
    if (unitY_ != 0) height_ = UnitToPixels(h, unitY_, dpi);
    UpdateStatusCaption();
    ComboBoxType->SetItemIndex(-1);
}

void TFormNew::ComboBoxTypeSelect(vcl::TObject*) {
    const int i = ComboBoxType->ItemIndex();
    if (!Visible() || i < 0 || i >= static_cast<int>(std::size(kPaperSizes))) return;
    int dpi = 0;
    double w = 0, h = 0;
    if (!Resolution(dpi) || !TextToDouble(kPaperSizes[i].width, w) || !TextToDouble(kPaperSizes[i].height, h)) return;
    SetSize(w, 1, h, 1, dpi);
    UpdateStatusCaption();
}

void TFormNew::UpdateStyle() {
    ListBoxStyle->Items().Clear();
    for (const neet::TMangaStyle& s : Styles.styles) ListBoxStyle->Items().Add(StyleLine(s));
}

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
    if (i < 0 || i >= static_cast<int>(Styles.styles.size())) return;
    ButtonDelete->SetEnabled(true);
    const neet::TMangaStyle s = Styles.styles[static_cast<size_t>(i)];
    ComboBoxDpi->SetText(std::to_wstring(s.dpi));
    SetSize(s.width, s.widthUnit, s.height, s.heightUnit, s.dpi);
    ComboBoxType->SetItemIndex(-1);
    UpdateStatusCaption();
}

void TFormNew::ButtonDeleteClick(vcl::TObject*) {
    Styles.Remove(ListBoxStyle->ItemIndex());
    UpdateStyle();
    ButtonDelete->SetEnabled(false);
}

void TFormNew::ComboBoxProfileRGBSelect(vcl::TObject*) {
    if (ComboBoxProfileRGB->ItemIndex() != 1) return;
    RGBProfile.clear();
    LabelProfileRGB->SetCaption(L"-----");
}

void TFormNew::ComboBoxProfileCMYKSelect(vcl::TObject*) {
    if (ComboBoxProfileCMYK->ItemIndex() != 1) return;
    CMYKProfile.clear();
    LabelProfileCMYK->SetCaption(L"-----");
}

void TFormNew::ApplyProfile(TMDIChild*) {
    // The profile lists hold only their fixed entries until the colour
    // management window lists the installed profiles; with no profile
    // chosen the document keeps the default colour handling.
}

std::wstring TFormNew::StatusCaption() const {
    if (sizePage_)
        return std::to_wstring(RoundHalfAway(width_)) + L" * " + std::to_wstring(RoundHalfAway(height_)) + L" pixel";
    if (ListBoxTemplate->ItemIndex() < 0) return NewStr(6);
    return std::to_wstring(templateWidth_) + L" * " + std::to_wstring(templateHeight_) + L" pixel";
}

void TFormNew::UpdateStatusCaption() { StatusBar->SetSimpleText(StatusCaption()); }

void TFormNew::SaveConfig() {
    neet::CConfigFile* tree = Settings();
    if (tree == nullptr) return;
    neet::ConfigSetNum(*tree, kFolder, "UnitX", unitX_);
    neet::ConfigSetNum(*tree, kFolder, "UnitY", unitY_);
    neet::ConfigSetNum(*tree, kFolder, "Width", static_cast<int>(width_));
    neet::ConfigSetNum(*tree, kFolder, "Height", static_cast<int>(height_));
    int dpi = 0;
    if (Resolution(dpi)) neet::ConfigSetNum(*tree, kFolder, "Dpi", dpi);
    neet::ConfigSetNum(*tree, kFolder, "Layer", ComboBoxLayer->ItemIndex());
    neet::ConfigSetNum(*tree, kFolder, "Alpha", ComboBoxAlpha->ItemIndex());
    neet::ConfigSetNum(*tree, kFolder, "ColorR", static_cast<int>((BgColor >> 16) & 0xFF));
    neet::ConfigSetNum(*tree, kFolder, "ColorG", static_cast<int>((BgColor >> 8) & 0xFF));
    neet::ConfigSetNum(*tree, kFolder, "ColorB", static_cast<int>(BgColor & 0xFF));
    neet::ConfigSetStrW(*tree, kFolder, "RGBProfile", RGBProfile);
    neet::ConfigSetStrW(*tree, kFolder, "CMYKProfile", CMYKProfile);
    if (MainWindow() != nullptr) Styles.Save(MainWindow()->SettingsFolder() + L"style.xml");
}
