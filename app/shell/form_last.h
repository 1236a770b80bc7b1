// The window created next to last, whose creation finishes start-up: every
// other window exists by then. An empty form; its creation places the main
// window back on a monitor, selects the first tool, starts the timers and
// marks start-up complete (TMainForm::FinishStartup).
#pragma once

#include "platform/vcl/forms.h"

class TFormLast : public vcl::TForm {
public:
    explicit TFormLast(vcl::TComponent* owner);

    void FormCreate(vcl::TObject* Sender);
};

extern TFormLast* FormLast;
