// The main window of the program. For now an empty frame; the shell fills it.
#pragma once

#include "platform/vcl/forms.h"

// The program's title: the application's, the main window's caption and the
// caption of the engine's message boxes.
inline constexpr const wchar_t* kProgramTitle = L"kovrin+";

// Created first, so the application's main window. Its class name is the one
// a second start looks for.
class TMainForm : public vcl::TForm {
public:
    explicit TMainForm(vcl::TComponent* owner);
};

extern TMainForm* MainForm;
