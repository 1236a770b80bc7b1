/*
 * Builds the rasterize options dialog: a colour-depth choice, two options and a "fit in this size"
 * width and height. The size controls are enabled only while the resize box is checked. The width
 * and height start at 512 and are then overwritten from the "RasterizeOption" folder of the main
 * window's config. On every close they are written back, but only when both edits parse as
 * integers.
 */
#include "app/project/rasterize_option_form.h"
#include "engine/base/text.h"

#include <string>

#include "app/common/main_config.h"
#include "app/common/shell_windows.h"
#include "app/messages/dialog_messages.h"
#include "app/messages/message_table.h"
#include "engine/base/config_file.h"

TFormRasterizeOption* FormRasterizeOption = nullptr;

namespace {

constexpr const char* kFolder = "RasterizeOption";

// Null when there is no main window. Loading and saving then do nothing, and the edits keep their
// texts.
neet::CConfigFile* Settings() { return MainWindow() != nullptr ? &MainWindow()->Config().Config : nullptr; }

}  // namespace

TFormRasterizeOption::TFormRasterizeOption(vcl::TComponent* owner) : vcl::TForm(owner) {
    SetClassName("TFormRasterizeOption");
    SetName("FormRasterizeOption");
    SetCaption(LanguageText(L"ラスタライズオプション", L"Rasterize Option", L"栅格化选项"));
    SetBorderStyle(vcl::bsDialog);
    SetBorderIcons(0);
    SetPosition(vcl::poScreenCenter);
    SetClientWidth(222);
    SetClientHeight(258);

    LabelDepth = vcl::New<vcl::TLabel>(this, "LabelDepth", {8, 12, 60, 13});
    LabelDepth->SetCaption(LanguageText(L"色深度", L"Color Depth", L"色深"));
    ComboBoxBpp = vcl::New<vcl::TComboBox>(this, "ComboBoxBpp", {72, 8, 141, 21});
    ComboBoxBpp->SetStyle(vcl::csDropDownList);
    CheckBoxColor = vcl::New<vcl::TCheckBox>(this, "CheckBoxColor", {8, 40, 205, 17});
    CheckBoxColor->SetCaption(
        LanguageText(L"レイヤーカラーを黒か白に強制する", L"Black or White (Layer Color)", L"强制转换图层颜色为黑白"));
    CheckBoxHalftone = vcl::New<vcl::TCheckBox>(this, "CheckBoxHalftone", {8, 64, 205, 17});
    CheckBoxHalftone->SetCaption(LanguageText(L"ハーフトーン情報を無視する", L"Ignore Halftone Info", L"忽略网点信息"));
    CheckBoxResize = vcl::New<vcl::TCheckBox>(this, "CheckBoxResize", {8, 88, 205, 17});
    CheckBoxResize->SetCaption(
        LanguageText(L"ラスタライズ後にリサイズする", L"Resize after Rasterizing", L"栅格化后调整大小"));
    CheckBoxResize->OnClick = [this](vcl::TObject* sender) { CheckBoxResizeClick(sender); };
    // A label that serves as the heading of the size fields; it is enabled and disabled with them.
    GroupBox = vcl::New<vcl::TLabel>(this, "GroupBox", {8, 112, 205, 13});
    GroupBox->SetCaption(LanguageText(L"このサイズに収める", L"Fit in This Size", L"调整到此大小"));
    LabelWidth = vcl::New<vcl::TLabel>(this, "LabelWidth", {20, 136, 40, 13});
    LabelWidth->SetCaption(LanguageText(L"幅", L"Width", L"宽度"));
    EditWidth = vcl::New<vcl::TEdit>(this, "EditWidth", {64, 132, 80, 21});
    EditWidth->SetText(L"512");
    LabelWidthPx = vcl::New<vcl::TLabel>(this, "LabelWidthPx", {152, 136, 40, 13});
    LabelWidthPx->SetCaption(L"pixel");
    LabelHeight = vcl::New<vcl::TLabel>(this, "LabelHeight", {20, 164, 40, 13});
    LabelHeight->SetCaption(LanguageText(L"高さ", L"Height", L"高度"));
    EditHeight = vcl::New<vcl::TEdit>(this, "EditHeight", {64, 160, 80, 21});
    EditHeight->SetText(L"512");
    LabelHeightPx = vcl::New<vcl::TLabel>(this, "LabelHeightPx", {152, 164, 40, 13});
    LabelHeightPx->SetCaption(L"pixel");
    BitBtnOk = vcl::New<vcl::TBitBtn>(this, "BitBtnOk", {24, 200, 85, 25});
    BitBtnOk->SetKind(vcl::bkOK);
    BitBtnCancel = vcl::New<vcl::TBitBtn>(this, "BitBtnCancel", {116, 200, 85, 25});
    BitBtnCancel->SetKind(vcl::bkCancel);
    BitBtnCancel->SetCaption(LanguageText(L"キャンセル", L"Cancel", L"取消"));
    StatusBar = vcl::New<vcl::TStatusBar>(this, "StatusBar", {0, 239, 222, 19});
    StatusBar->SetSimplePanel(true);

    OnCreate = [this](vcl::TObject* sender) { FormCreate(sender); };
    OnActivate = [this](vcl::TObject* sender) { FormActivate(sender); };
    // Closing saves the size whether the dialog ended with OK or Cancel.
    OnClose = [this](vcl::TObject* sender, vcl::TCloseAction& action) { FormClose(sender, action); };
}

std::wstring TFormRasterizeOption::Str(int id) { return RasterizeOptionStr(id); }

// Runs UpdateControl before the config is read, so the size controls match the box from the start.
// A stored value that is not a number leaves the 512 default.
void TFormRasterizeOption::FormCreate(vcl::TObject*) {
    ComboBoxBpp->Items().Clear();
    ComboBoxBpp->Items().Add(Str(0));
    ComboBoxBpp->Items().Add(Str(1));
    ComboBoxBpp->SetItemIndex(0);
    UpdateControl();
    if (neet::CConfigFile* config = Settings()) {
        neet::CConfigValue* v = nullptr;
        if (config->GetValue(kFolder, "Width", &v) && v->type == neet::CConfigValue::kNum)
            EditWidth->SetText(std::to_wstring(v->num));
        if (config->GetValue(kFolder, "Height", &v) && v->type == neet::CConfigValue::kNum)
            EditHeight->SetText(std::to_wstring(v->num));
    }
}

void TFormRasterizeOption::FormActivate(vcl::TObject*) {
    if (BitBtnOk->Enabled()) BitBtnOk->SetFocus();
}

void TFormRasterizeOption::FormClose(vcl::TObject*, vcl::TCloseAction&) { SaveConfig(); }

void TFormRasterizeOption::CheckBoxResizeClick(vcl::TObject*) { UpdateControl(); }

// Switches all seven size controls together.
void TFormRasterizeOption::UpdateControl() {
    const bool on = CheckBoxResize->Checked();
    for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{GroupBox, LabelWidth, LabelHeight, EditWidth,
                                                                  EditHeight, LabelWidthPx, LabelHeightPx})
        c->SetEnabled(on);
}

void TFormRasterizeOption::SaveConfig() {
    int w = 0, h = 0;
    // If either text fails to parse, nothing is written, not even the valid one.
    if (!neet::StringToInt(EditWidth->Text(), w) || !neet::StringToInt(EditHeight->Text(), h)) return;
    neet::CConfigFile* config = Settings();
    if (config == nullptr) return;
    // One value is reused for both keys: each SetNum renames it and sets its number before its
    // SetValue.
    neet::CConfigValue v;
    v.SetNum("Width", w);
    config->SetValue(kFolder, v);
    v.SetNum("Height", h);
    config->SetValue(kFolder, v);
}
