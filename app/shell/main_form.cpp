#include "app/shell/main_form.h"

#include <string>

#include "engine/base/system.h"

TMainForm* MainForm = nullptr;

TMainForm::TMainForm(vcl::TComponent* owner) : vcl::TForm(owner) {
    SetClassName("TMainForm");
    SetName("MainForm");
    SetCaption(std::wstring(kProgramTitle) + L" (64bit)");
    SetBounds(80, 60, 1280, 800);
    // Every engine message box is captioned with the program's title.
    neet::NDialog::SetTitle(kProgramTitle);
}
