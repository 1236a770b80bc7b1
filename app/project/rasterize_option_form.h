// The rasterize options dialog: the depth of the flattened image, the two
// drawing switches and the box the result is fitted into. The box's sizes
// go to config.xml (folder "RasterizeOption") every time the dialog closes.
#pragma once

#include "platform/vcl/buttons.h"
#include "platform/vcl/common_controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/standard_controls.h"

class TFormRasterizeOption : public vcl::TForm {
public:
    explicit TFormRasterizeOption(vcl::TComponent* owner);

    vcl::TLabel* LabelDepth;
    vcl::TComboBox* ComboBoxBpp;  // 0 32 bpp colour, 1 8 bpp greyscale
    vcl::TCheckBox* CheckBoxColor;
    vcl::TCheckBox* CheckBoxHalftone;
    vcl::TCheckBox* CheckBoxResize;
    vcl::TLabel* GroupBox;  // the box's caption; follows CheckBoxResize
    vcl::TLabel *LabelWidth, *LabelHeight, *LabelWidthPx, *LabelHeightPx;
    vcl::TEdit *EditWidth, *EditHeight;
    vcl::TBitBtn *BitBtnOk, *BitBtnCancel;
    vcl::TStatusBar* StatusBar;

    void FormCreate(vcl::TObject* Sender);
    void FormActivate(vcl::TObject* Sender);
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action);
    void CheckBoxResizeClick(vcl::TObject* Sender);
    // The size controls enabled as CheckBoxResize is ticked.
    void UpdateControl();
    // Writes "Width" and "Height" when both texts are integers; else nothing.
    void SaveConfig();
    std::wstring Str(int id);
};

extern TFormRasterizeOption* FormRasterizeOption;
