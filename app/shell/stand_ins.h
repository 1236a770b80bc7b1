// Named stand-ins for the windows not built yet, so that the program creates
// all of its windows in their order and every global points at a window.
// A stand-in is a hidden form with the class name and global name of the
// window it stands for, captioned with what that window is and labelled
// "not built yet"; asked to show modally it answers mrCancel at once.
#pragma once

#include "app/shell/form_list.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/standard_controls.h"

struct TFormRow;

class TStandInForm : public vcl::TForm {
public:
    TStandInForm(vcl::TComponent* owner, const TFormRow& row);

    int ShowModal() override { return vcl::mrCancel; }

    vcl::TLabel* LabelNotBuilt;
};

#define KV_IGNORE_ROW(number, cls, global, description, subsystem)
#define KV_STAND_IN_GLOBAL(number, cls, global, description, subsystem) extern vcl::TForm* global;
KV_FORM_LIST(KV_IGNORE_ROW, KV_STAND_IN_GLOBAL)
#undef KV_STAND_IN_GLOBAL
#undef KV_IGNORE_ROW
