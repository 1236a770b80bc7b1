#include "app/shell/stand_ins.h"

#include "app/shell/form_registry.h"

#define KV_IGNORE_ROW(number, cls, global, description, subsystem)
#define KV_STAND_IN_GLOBAL(number, cls, global, description, subsystem) vcl::TForm* global = nullptr;
KV_FORM_LIST(KV_IGNORE_ROW, KV_STAND_IN_GLOBAL)
#undef KV_STAND_IN_GLOBAL
#undef KV_IGNORE_ROW

TStandInForm::TStandInForm(vcl::TComponent* owner, const TFormRow& row) : vcl::TForm(owner) {
    SetClassName(row.className);
    // Example: a class name "TFormRot" gives the name "FormRot".
    SetName(row.className + 1);  // the global's name: the class without its "T"
    SetCaption(row.description);
    SetBounds(0, 0, 320, 120);
    LabelNotBuilt = vcl::New<vcl::TLabel>(this, "LabelNotBuilt", {16, 16, 280, 20});
    LabelNotBuilt->SetCaption(L"not built yet");
}
