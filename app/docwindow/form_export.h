// The export settings dialog: whether transparency is kept and the JPEG
// quality, asked before a document is written as a flat image.
#pragma once

#include "platform/vcl/buttons.h"
#include "platform/vcl/common_controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/option_controls.h"
#include "platform/vcl/standard_controls.h"

class TFormExport : public vcl::TForm {
public:
    explicit TFormExport(vcl::TComponent* owner);

    vcl::TCheckBox* CheckBoxAlpha;
    vcl::TLabel* LabelJpeg;
    vcl::TTrackBar* TrackBarJpeg;
    vcl::TLabel* LabelJpegValue;
    vcl::TBitBtn* BitBtnOk;
    vcl::TBitBtn* BitBtnCancel;
    vcl::TStatusBar* StatusBar;

    // The status bar shows the active document's size, "W * H (32bpp)";
    // without an active document window it stays as it is.
    void UpdateCaption();
    void FormShow(vcl::TObject* Sender);
    // The value label follows the slider, red below 80.
    void TrackBarJpegChange(vcl::TObject* Sender);
};

extern TFormExport* FormExport;
