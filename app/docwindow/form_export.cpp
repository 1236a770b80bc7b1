/*
 * Builds the export settings dialog in code and keeps two displays current: each time the dialog
 * is shown, the status bar takes the active document's size, and each move of the slider rewrites
 * the quality label. The chosen values stay in CheckBoxAlpha and TrackBarJpeg. OK and Cancel get
 * no handlers here, only their kinds.
 */
#include "app/docwindow/form_export.h"

#include <string>

#include "app/common/shell_windows.h"
#include "engine/base/message.h"
#include "engine/document/engine.h"
#include "engine/input/canvas.h"

// The one global instance; it starts null and nothing in this file assigns it.
TFormExport* FormExport = nullptr;

TFormExport::TFormExport(vcl::TComponent* owner) : vcl::TForm(owner) {
    SetClassName("TFormExport");
    SetName("FormExport");
    // Locale value 0 picks the Japanese captions and any other value picks English. The locale is
    // read once, at construction.
    const bool japanese = neet::SLocale() == 0;
    SetCaption(japanese ? L"エクスポート設定" : L"Export Settings");
    SetBorderStyle(vcl::bsDialog);
    SetBorderIcons(0);
    SetPosition(vcl::poScreenCenter);
    SetClientWidth(216);
    SetClientHeight(125);

    CheckBoxAlpha = vcl::New<vcl::TCheckBox>(this, "CheckBoxAlpha", {8, 8, 200, 17});
    CheckBoxAlpha->SetCaption(japanese ? L"透過情報の保存 (PNG/TGA形式)" : L"Save Transparency (PNG/TGA)");
    LabelJpeg = vcl::New<vcl::TLabel>(this, "LabelJpeg", {8, 32, 80, 13});
    LabelJpeg->SetCaption(japanese ? L"JPEG品質" : L"Jpeg Quality");
    LabelJpegValue = vcl::New<vcl::TLabel>(this, "LabelJpegValue", {168, 32, 40, 13});
    // Written by hand to match position 80. OnChange is attached only after SetPosition, so the
    // handler never fills this label at start.
    LabelJpegValue->SetCaption(L"80%");
    TrackBarJpeg = vcl::New<vcl::TTrackBar>(this, "TrackBarJpeg", {8, 48, 200, 24});
    // With these bounds, the label never shows less than 5% or more than 95%.
    TrackBarJpeg->SetRange(5, 95);
    TrackBarJpeg->SetPosition(80);
    TrackBarJpeg->SetFrequency(10);
    TrackBarJpeg->OnChange = [this](vcl::TObject* s) { TrackBarJpegChange(s); };
    BitBtnOk = vcl::New<vcl::TBitBtn>(this, "BitBtnOk", {40, 78, 75, 25});
    BitBtnOk->SetKind(vcl::bkOK);
    BitBtnCancel = vcl::New<vcl::TBitBtn>(this, "BitBtnCancel", {128, 78, 75, 25});
    BitBtnCancel->SetKind(vcl::bkCancel);
    StatusBar = vcl::New<vcl::TStatusBar>(this, "StatusBar", {0, 106, 216, 19});
    StatusBar->SetSimplePanel(true);

    OnShow = [this](vcl::TObject* s) { FormShow(s); };
}

void TFormExport::UpdateCaption() {
    IMainWindow* main = MainWindow();
    IDocumentWindow* child = main != nullptr ? main->AC() : nullptr;
    // If any link from the main window down to the engine is missing, the method returns and the
    // status bar keeps its earlier text.
    if (child == nullptr || child->DocCanvas() == nullptr || child->DocCanvas()->Core() == nullptr) return;
    const neet::CMangaEngine* core = child->DocCanvas()->Core();
    // For a 1200 × 800 document this reads "1200 * 800 (32bpp)". The "32bpp" is fixed text and is
    // not taken from the document.
    StatusBar->SetSimpleText(std::to_wstring(core->width) + L" * " + std::to_wstring(core->height) + L" (32bpp)");
}

void TFormExport::FormShow(vcl::TObject*) { UpdateCaption(); }

void TFormExport::TrackBarJpegChange(vcl::TObject*) {
    const int position = TrackBarJpeg->Position();
    LabelJpegValue->SetCaption(std::to_wstring(position) + L"%");
    // The threshold is strict: 79 shows red, and 80 shows the normal window text colour.
    vcl::SetLabelColor(LabelJpegValue, position < 80 ? vcl::clRed : vcl::clWindowText);
}
