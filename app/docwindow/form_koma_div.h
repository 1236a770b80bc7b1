// The panel-division dialog: rows and columns of the grid a comic panel is
// cut into, and the gaps between the pieces. Typed gaps and the unit stay
// for the next opening within the run until "Initialize" takes the settings
// again. Answers the document window's division through
// gFrameDivisionDialog while it exists.
#pragma once

#include <memory>

#include "engine/image/image_fwd.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/standard_controls.h"
#include "platform/vcl/up_down.h"

class TFormKomaDiv : public vcl::TForm {
public:
    explicit TFormKomaDiv(vcl::TComponent* owner);
    ~TFormKomaDiv() override;

    vcl::TGroupBox* GroupBoxDiv;
    vcl::TLabel* LabelRow;
    vcl::TEdit* EditRow;
    vcl::TUpDown* UpDownRow;
    vcl::TLabel* LabelColumn;
    vcl::TEdit* EditColumn;
    vcl::TUpDown* UpDownColumn;
    vcl::TGroupBox* GroupBoxInterval;
    vcl::TLabel* LabelLeftRight;
    vcl::TEdit* EditFrameMarginX;
    vcl::TUpDown* UpDownFrameMarginX;
    vcl::TLabel* LabelUpDown;
    vcl::TEdit* EditFrameMarginY;
    vcl::TUpDown* UpDownFrameMarginY;
    vcl::TLabel* LabelUnit;
    vcl::TComboBox* ComboBoxFrameMarginUnit;
    vcl::TButton* ButtonInit;
    vcl::TBitBtn* BitBtnOk;
    vcl::TBitBtn* BitBtnCancel;
    // Hidden: the place on the dialog's own surface where the preview is drawn.
    vcl::TPaintBox* PaintBox;

    void FormCreate(vcl::TObject* Sender);
    // The first activation takes the gaps from the settings; every one
    // selects the row text and sets OK.
    void FormActivate(vcl::TObject* Sender);
    void FormPaint(vcl::TObject* Sender);
    // The grid preview: white, a black frame, the inner lines.
    void UpdateView();
    // OK only when rows × columns > 1.
    void UpdateControl();
    // The gaps and unit of the settings.
    void InitMargin();
    void ButtonInitClick(vcl::TObject* Sender);
    // A spin step (its edit shows the new count) or a typed count: the
    // preview and OK follow.
    void UpDownRowMouseUp(vcl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y);
    void UpDownColumnMouseUp(vcl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y);
    void EditRowKeyUp(vcl::TObject* Sender, std::uint16_t& Key, vcl::TShiftState Shift);
    void EditColumnKeyUp(vcl::TObject* Sender, std::uint16_t& Key, vcl::TShiftState Shift);

    // The preview as last drawn.
    const neet::CImageViewWin32& Preview() const { return *preview_; }

private:
    void CountsChanged();
    std::unique_ptr<neet::CImageViewWin32> preview_;
    bool firstActivation_ = true;
};

extern TFormKomaDiv* FormKomaDiv;
