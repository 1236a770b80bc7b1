#include "app/shell/main_form.h"

#include "engine/base/system.h"

TMainForm::TMainForm() {
    SetCaption(kProgramTitle);
    SetBounds(80, 60, 1280, 800);
    // Every engine message box is captioned with the program's title.
    neet::NDialog::SetTitle(kProgramTitle);
}
