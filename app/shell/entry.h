// The program's entry: one instance per user. A second start hands its first
// argument to the running instance's main window, brings that window to the
// front and ends; the first start creates every window once, in the order of
// form_list.h, and runs the message loop until the main window closes.
#pragma once

#include <cstdint>

#include "platform/win/handles.h"

// The tag by which the main window knows a file handed over by a second start.
inline constexpr std::uintptr_t kHandOverTag = 0x48064806;

// Takes no notice of its arguments (the command line comes from
// vcl::ParamStr) and returns 0 on every path.
int wWinMain(win::HINSTANCE instance, win::HINSTANCE previous, wchar_t* commandLine, int show);
