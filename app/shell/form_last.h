// The window created next to last, whose creation finishes start-up: every
// other window exists by then. For now an empty form.
#pragma once

#include "platform/vcl/forms.h"

class TFormLast : public vcl::TForm {
public:
    explicit TFormLast(vcl::TComponent* owner);
};

extern TFormLast* FormLast;
