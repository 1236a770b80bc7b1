// The layer merge dialog: which layers stay out of the merge and whether the
// background colour goes into it. The boxes keep their state from one
// showing to the next.
#pragma once

#include "platform/vcl/buttons.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/standard_controls.h"

class TFormLayerMerge : public vcl::TForm {
public:
    explicit TFormLayerMerge(vcl::TComponent* owner);

    vcl::TCheckBox* CheckBoxHidden;
    vcl::TCheckBox* CheckBoxText;
    vcl::TCheckBox* CheckBoxBG;
    vcl::TBitBtn* BitBtnOk;
    vcl::TBitBtn* BitBtnCancel;
};

extern TFormLayerMerge* FormLayerMerge;
