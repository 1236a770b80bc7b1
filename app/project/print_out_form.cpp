/*
 * Builds the print-options dialog, fills its labels from the printer and draws a preview of the
 * document on the paper. Initialize must run before the dialog is shown: it reads the printer into
 * Info, fits the paper into the 200 × 256 preview area, derives ScaleX and ScaleY, and renders a
 * thumbnail of the document into DocImage at the preview's scale. UpdateView, run on every paint
 * and on each change of position, puts DocImage on a white PaperImage, centres that on a checkered
 * Preview and shows it at the client's top left. ProgramPrinter is the one way the dialog reaches
 * the printer.
 */
#include "app/project/print_out_form.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/messages/dialog_messages.h"
#include "app/messages/message_table.h"
#include "engine/base/numeric.h"
#include "engine/base/rect.h"
#include "engine/base/system.h"
#include "engine/base/text.h"
#include "engine/document/engine.h"
#include "engine/view/mipmap_draw.h"

TFormPrintOut* FormPrintOut = nullptr;

namespace {

// The preview area in pixels. FitRect fits the paper into it, and UpdateView keeps Preview at
// exactly this size. The labels start at x 208, just right of it.
constexpr int kPreviewW = 200, kPreviewH = 256;

// Formats with one decimal through a UTF-8 buffer, so 21 becomes "21.0".
std::wstring Fixed1(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return neet::utf8_to_unicode(buf);
}

// A frame of w × h at (x, y), sides of at least 1.
void PreviewFrame(neet::CImage32& image, int x, int y, int w, int h, neet::TBpp32 colour) {
    // w1 and h1 are offsets to the last row and column, at least 1, so even a 0 or 1 pixel
    // rectangle gets a visible two-pixel frame. The vertical lines run from y + 1 to y + h1 - 1 so
    // that they skip the corner pixels the horizontal lines already drew.
    const int w1 = std::max(w - 1, 1), h1 = std::max(h - 1, 1);
    image.DrawXLine(x, x + w1, y, colour, 128);
    image.DrawXLine(x, x + w1, y + h1, colour, 128);
    image.DrawYLine(x, y + 1, y + h1 - 1, colour, 128);
    image.DrawYLine(x + w1, y + 1, y + h1 - 1, colour, 128);
}

}  // namespace

// Returns the same vcl::Printer() object in every case. The file name is set only when the
// variable is non-empty, no file name is set yet and the printer has no handle, so an earlier
// choice is never overwritten.
vcl::TPrinter* ProgramPrinter() {
    vcl::TPrinter* printer = vcl::Printer();
    const char* pdf = std::getenv("KOVRIN_PRINTER_PDF");
    if (pdf != nullptr && *pdf != 0 && printer->FileName().empty() && printer->Handle() == 0)
        printer->SetFileName(neet::utf8_to_unicode(pdf));
    return printer;
}

TFormPrintOut::TFormPrintOut(vcl::TComponent* owner) : vcl::TForm(owner) {
    SetClassName("TFormPrintOut");
    SetName("FormPrintOut");
    SetCaption(LanguageText(L"印刷オプション", L"Print Option", L"打印选项"));
    SetBorderStyle(vcl::bsDialog);
    SetBorderIcons(0);
    SetPosition(vcl::poScreenCenter);
    SetClientWidth(463);
    SetClientHeight(279);

    // Every label is 13 pixels high; only the position, width and caption differ.
    auto label = [this](const char* name, int left, int top, int width, const wchar_t* caption) {
        vcl::TLabel* l = vcl::New<vcl::TLabel>(this, name, {left, top, width, 13});
        l->SetCaption(caption);
        return l;
    };
    LabelName = label("LabelName", 208, 12, 80, LanguageText(L"プリンタ名", L"Printer Name", L"打印机名称"));
    LabelPrinterName = label("LabelPrinterName", 296, 12, 160, L"");
    LabelReso = label("LabelReso", 208, 40, 80, LanguageText(L"用紙解像度", L"Resolution", L"纸张分辨率"));
    LabelDpi = label("LabelDpi", 296, 40, 160, L"");
    LabelSize = label("LabelSize", 208, 68, 80, LanguageText(L"用紙サイズ", L"Paper Size", L"纸张大小"));
    LabelPaperWidth = label("LabelPaperWidth", 296, 68, 30, LanguageText(L"幅", L"Width", L"宽度"));
    LabelPaperX = label("LabelPaperX", 330, 68, 128, L"");
    LabelPaperHeight = label("LabelPaperHeight", 296, 88, 30, LanguageText(L"高さ", L"Height", L"高度"));
    LabelPaperY = label("LabelPaperY", 330, 88, 128, L"");
    LabelMargin = label("LabelMargin", 208, 116, 80, LanguageText(L"マージン", L"Margin", L"页边距"));
    LabelMarginWidth = label("LabelMarginWidth", 296, 116, 30, LanguageText(L"幅", L"Width", L"宽度"));
    LabelMarginX = label("LabelMarginX", 330, 116, 128, L"");
    LabelMarginHeight = label("LabelMarginHeight", 296, 136, 30, LanguageText(L"高さ", L"Height", L"高度"));
    LabelMarginY = label("LabelMarginY", 330, 136, 128, L"");
    LabelNum = label("LabelNum", 208, 164, 80, LanguageText(L"印刷部数", L"Num", L"打印份数"));
    EditNum = vcl::New<vcl::TEdit>(this, "EditNum", {296, 160, 60, 21});
    UpDownNum = vcl::New<vcl::TUpDown>(this, "UpDownNum", {356, 160, 17, 21});
    UpDownNum->SetMin(1);
    UpDownNum->SetMax(1000);
    UpDownNum->SetAssociate(EditNum);
    // Called after SetAssociate so that the edit shows the starting count of 1 as well.
    SetCopies(1);
    LabelPos = label("LabelPos", 208, 192, 80, LanguageText(L"印刷位置", L"Position", L"打印位置"));
    ComboBoxPos = vcl::New<vcl::TComboBox>(this, "ComboBoxPos", {296, 188, 160, 21});
    ComboBoxPos->SetStyle(vcl::csDropDownList);
    ComboBoxPos->OnChange = [this](vcl::TObject* sender) { ComboBoxPosChange(sender); };
    BitBtnOk = vcl::New<vcl::TBitBtn>(this, "BitBtnOk", {280, 229, 85, 25});
    BitBtnOk->SetKind(vcl::bkOK);
    BitBtnCancel = vcl::New<vcl::TBitBtn>(this, "BitBtnCancel", {372, 229, 85, 25});
    BitBtnCancel->SetKind(vcl::bkCancel);
    BitBtnCancel->SetCaption(LanguageText(L"キャンセル", L"Cancel", L"取消"));
    StatusBar = vcl::New<vcl::TStatusBar>(this, "StatusBar", {0, 260, 463, 19});
    StatusBar->SetSimplePanel(true);

    OnCreate = [this](vcl::TObject* sender) { FormCreate(sender); };
    OnActivate = [this](vcl::TObject* sender) { FormActivate(sender); };
    OnPaint = [this](vcl::TObject*) { UpdateView(); };
}

std::wstring TFormPrintOut::Str(int id) { return PrintOutStr(id); }

void TFormPrintOut::SetCopies(int copies) { UpDownNum->SetPosition(copies); }

// Item 0 is the upper-left position and item 1 the centred one, which is what UpdateView tests.
void TFormPrintOut::FormCreate(vcl::TObject*) {
    ComboBoxPos->Items().Clear();
    ComboBoxPos->Items().Add(Str(1));
    ComboBoxPos->Items().Add(Str(2));
    ComboBoxPos->SetItemIndex(0);
    Preview.Resize(kPreviewW, kPreviewH);
}

void TFormPrintOut::FormActivate(vcl::TObject*) {
    // Focus is moved only onto an enabled OK button.
    if (BitBtnOk->Enabled()) BitBtnOk->SetFocus();
}

void TFormPrintOut::ComboBoxPosChange(vcl::TObject*) { UpdateView(); }

bool TFormPrintOut::Initialize(neet::CMangaEngine* doc) {
    vcl::TPrinter* printer = ProgramPrinter();
    // A null document or unreadable printer info shows the warning Str(0) and leaves the labels
    // and images as they were.
    if (doc == nullptr || !Info.GetInfo(printer)) {
        neet::NDialog::Show(Handle(), L"", Str(0), neet::NDialog::kWarning, neet::NDialog::kOK);
        return false;
    }
    neet::NRECT fit;
    neet::FitRect(kPreviewW, kPreviewH, Info.paperWidth, Info.paperHeight, &fit);
    PaperImage.Resize(fit.w, fit.h);
    // ScaleX is preview pixels per device pixel, or 0 for a zero-width paper, which puts the
    // margin at 0 in UpdateView.
    ScaleX = Info.paperWidth > 0 ? double(fit.w) / Info.paperWidth : 0;
    ScaleY = Info.paperHeight > 0 ? double(fit.h) / Info.paperHeight : 0;
    // The dpi is clamped to 1 to avoid dividing by zero. The document's width is converted to
    // printer pixels (width × dpiX / dpi), then to preview pixels (× fit.w / paperWidth). For
    // example, paper 4960 px wide, fit.w 200, printer 600 dpi, document 2480 px at 300 dpi: 200 ×
    // 2 × 0.5 = 200, the full paper width.
    const int dpi = std::max(doc->Dpi(), 1);
    const int dw = Info.paperWidth > 0 ? int(fit.w * (double(Info.dpiX) / dpi) * (double(doc->width) / Info.paperWidth))
                                       : 1;
    const int dh = Info.paperHeight > 0
                       ? int(fit.h * (double(Info.dpiY) / dpi) * (double(doc->height) / Info.paperHeight))
                       : 1;
    // The thumbnail can take a while, so a wait cursor covers it. DocImage is at least 1 × 1.
    const win::HCURSOR cursor = neet::BeginWaitCursor();
    DocImage.Resize(std::max(dw, 1), std::max(dh, 1));
    neet::DrawThumbnail(doc, &DocImage);
    neet::EndWaitCursor(cursor);

    // Shows the file name, such as the PDF path, unless the printer index names an entry of the
    // printer list.
    const int index = printer->PrinterIndex();
    std::wstring name = printer->FileName();
    if (index >= 0 && index < printer->Printers().Count()) name = printer->Printers().Strings(index);
    LabelPrinterName->SetCaption(name);
    LabelPaperX->SetCaption(Fixed1(Info.paperWidthCm) + L" cm (" + std::to_wstring(Info.paperWidth) + L" px)");
    LabelPaperY->SetCaption(Fixed1(Info.paperHeightCm) + L" cm (" + std::to_wstring(Info.paperHeight) + L" px)");
    // Each margin is converted with its own axis's dpi. The resolution label shows only dpiX.
    LabelMarginX->SetCaption(Fixed1(neet::Pixel2Cm(Info.offsetX, Info.dpiX)) + L" cm (" +
                             std::to_wstring(Info.offsetX) + L" px)");
    LabelMarginY->SetCaption(Fixed1(neet::Pixel2Cm(Info.offsetY, Info.dpiY)) + L" cm (" +
                             std::to_wstring(Info.offsetY) + L" px)");
    LabelDpi->SetCaption(std::to_wstring(Info.dpiX) + L" dpi");
    return true;
}

void TFormPrintOut::UpdateView() {
    if (Preview.Width() != kPreviewW || Preview.Height() != kPreviewH) Preview.Resize(kPreviewW, kPreviewH);
    // A checkerboard of 5-pixel squares: (x / 5 + y / 5) odd is grey and even is white. Pixel (7,
    // 2) gives 1 + 0, so it is grey.
    for (int y = 0; y < Preview.Height(); ++y)
        for (int x = 0; x < Preview.Width(); ++x)
            Preview.PixelSet(x, y, neet::TBpp32(((x / 5 + y / 5) & 1) != 0 ? 0xFFE8E8E8u : 0xFFFFFFFFu));
    PaperImage.Fill(neet::TBpp32(0xFFFFFFFFu));
    int x, y;
    // Centring can give negative x or y when the document is larger than the paper. The copy loop
    // below clips to the paper.
    if (ComboBoxPos->ItemIndex() == 1) {
        x = PaperImage.Width() / 2 - DocImage.Width() / 2;
        y = PaperImage.Height() / 2 - DocImage.Height() / 2;
    } else {
        // Upper left: the printer's offset, scaled into preview pixels.
        x = int(ScaleX * Info.offsetX);
        y = int(ScaleY * Info.offsetY);
    }
    for (int j = 0; j < DocImage.Height(); ++j)
        for (int i = 0; i < DocImage.Width(); ++i)
            if (x + i >= 0 && x + i < PaperImage.Width() && y + j >= 0 && y + j < PaperImage.Height())
                PaperImage.PixelSet(x + i, y + j, DocImage.PixelGet(i, j));
    PreviewFrame(PaperImage, x, y, DocImage.Width(), DocImage.Height(), neet::TBpp32(0xFF0000FFu));
    // The paper is centred in the preview; the frames are drawn last so that they lie on top of
    // the pixels.
    const int px = Preview.Width() / 2 - PaperImage.Width() / 2, py = Preview.Height() / 2 - PaperImage.Height() / 2;
    for (int j = 0; j < PaperImage.Height(); ++j)
        for (int i = 0; i < PaperImage.Width(); ++i) Preview.PixelSet(px + i, py + j, PaperImage.PixelGet(i, j));
    PreviewFrame(Preview, px, py, PaperImage.Width(), PaperImage.Height(), neet::TBpp32(0xFF000000u));
    Preview.Display(Handle(), 0, 0);
}
