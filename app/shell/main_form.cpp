#include "app/shell/main_form.h"

TMainForm::TMainForm() {
    SetCaption(L"kovrin+");
    SetBounds(80, 60, 1280, 800);
}
