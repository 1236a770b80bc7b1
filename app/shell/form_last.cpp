#include "app/shell/form_last.h"

TFormLast* FormLast = nullptr;

TFormLast::TFormLast(vcl::TComponent* owner) : vcl::TForm(owner) {
    SetClassName("TFormLast");
    SetName("FormLast");
    SetCaption(L"FormLast");
}
