// Narrow text in a Windows code page, converted to and from wide text.
//
// The engine's "ANSI" text (older settings values, the clipboard's narrow text
// formats) is code page 932, the Microsoft flavour of Shift_JIS. Conversions
// never fail: a character the code page cannot hold becomes '?', and bytes that
// are not valid text become U+FFFD. Any thread may convert.
#pragma once

#include <string>

namespace win {

constexpr unsigned kCodePageShiftJis = 932;
constexpr unsigned CP_UTF8 = 65001;

std::string WideToCodePage(unsigned codePage, const std::wstring& text);
std::wstring CodePageToWide(unsigned codePage, const std::string& text);

}  // namespace win
