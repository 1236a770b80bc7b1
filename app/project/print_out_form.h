// The print options dialog: the printer's resolution, paper and margins, the
// number of copies, the document's place on the paper and a preview of it.
// It prints nothing itself; after OK the caller prints with Info and the
// position (ComboBoxPos: 0 upper left, 1 centre).
#pragma once

#include "app/common/print_out_info.h"
#include "engine/image/image.h"
#include "engine/image/image_view.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/up_down.h"
#include "platform/vcl/common_controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/standard_controls.h"

namespace neet {
class CMangaEngine;
}

class TFormPrintOut : public vcl::TForm {
public:
    explicit TFormPrintOut(vcl::TComponent* owner);

    vcl::TLabel *LabelName, *LabelPrinterName, *LabelReso, *LabelDpi;
    vcl::TLabel *LabelSize, *LabelPaperWidth, *LabelPaperX, *LabelPaperHeight, *LabelPaperY;
    vcl::TLabel *LabelMargin, *LabelMarginWidth, *LabelMarginX, *LabelMarginHeight, *LabelMarginY;
    vcl::TLabel* LabelNum;
    vcl::TEdit* EditNum;
    vcl::TUpDown* UpDownNum;  // copies, 1 … 1000
    vcl::TLabel* LabelPos;
    vcl::TComboBox* ComboBoxPos;
    vcl::TBitBtn *BitBtnOk, *BitBtnCancel;
    vcl::TStatusBar* StatusBar;

    // Reads the printer (the program's; KOVRIN_PRINTER_PDF names a PDF file
    // to print into when no file was chosen), fills the labels and prepares
    // the preview of doc. False, after the warning "Cannot get printer", when
    // there is no printer.
    bool Initialize(neet::CMangaEngine* doc);
    // Draws the preview: the paper in the 200 × 256 area, the document on it
    // where the position puts it, each framed.
    void UpdateView();
    void FormCreate(vcl::TObject* Sender);
    void FormActivate(vcl::TObject* Sender);
    void ComboBoxPosChange(vcl::TObject* Sender);
    // Sets the copies (edit and up-down together).
    void SetCopies(int copies);
    std::wstring Str(int id);

    neet::CImageViewWin32 Preview;
    neet::CImage32 PaperImage;
    neet::CImage32 DocImage;
    neet::CPrintOutInfo Info;
    double ScaleX = 0, ScaleY = 0;  // preview pixels per device pixel
};

extern TFormPrintOut* FormPrintOut;

// The program's printer, preset to print into the PDF file that
// KOVRIN_PRINTER_PDF names when no file or image page was chosen.
vcl::TPrinter* ProgramPrinter();
