// The main window of the program. For now an empty frame; the shell fills it.
#pragma once

#include "platform/vcl/forms.h"

class TMainForm : public vcl::TForm {
public:
    TMainForm();
};
