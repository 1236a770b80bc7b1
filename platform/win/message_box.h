// Message boxes with the flag words and answer codes of the Windows design.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/win/handles.h"

namespace win {

// Button sets (the low four bits of the flags).
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_RETRYCANCEL = 0x5;
constexpr unsigned MB_TYPEMASK = 0xF;
// Icons.
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr unsigned MB_ICONMASK = 0xF0;
// Stays above every other window.
constexpr unsigned MB_TOPMOST = 0x40000;

// Answers; 0 means the box could not be shown.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

struct MessageBoxRequest {
    HWND owner = 0;
    std::wstring text;
    std::wstring caption;
    unsigned flags = 0;
};

// When set, the hook answers every box instead of showing one, so that tests
// and scripted runs never wait for a person. An empty hook restores the boxes.
using MessageBoxHook = std::function<int(const MessageBoxRequest&)>;
void SetMessageBoxHook(MessageBoxHook hook);

namespace detail {
// Test mode's scripted answers (vcl::testing), asked when no hook is set,
// before a box would show; returns the answerer set before.
MessageBoxHook SetScriptedAnswers(MessageBoxHook answers);
}  // namespace detail

// Shows a modal box over the owner's window (the active window when the
// owner is 0 or unknown) and returns the
// answer (IDOK …); 0 when no box can be shown or no button was chosen.
// Asked off the UI thread it shows nothing and answers IDCANCEL.
int MessageBoxW(HWND owner, const std::wstring& text, const std::wstring& caption, unsigned flags);

}  // namespace win
