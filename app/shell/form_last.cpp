/*
 * Builds the empty form whose creation hands the last step of start-up to the main form, and skips
 * it when no main form exists.
 */
#include "app/shell/form_last.h"

#include "app/shell/main_form.h"

TFormLast* FormLast = nullptr;

TFormLast::TFormLast(vcl::TComponent* owner) : vcl::TForm(owner) {
    SetClassName("TFormLast");
    SetName("FormLast");
    SetCaption(L"FormLast");
    OnCreate = [this](vcl::TObject* sender) { FormCreate(sender); };
}

void TFormLast::FormCreate(vcl::TObject*) {
    if (MainForm != nullptr) MainForm->FinishStartup();
}
