// Narrow text in a Windows code page, converted to and from wide text.
//
// The engine's "ANSI" text (older settings values, the clipboard's narrow text
// formats) is code page 932, the Microsoft flavour of Shift_JIS. Conversions
// never fail: a character the code page cannot hold becomes '?', and bytes that
// are not valid text become U+FFFD. Any thread may convert.
#pragma once

#include <cstddef>
#include <string>

namespace win {

constexpr unsigned kCodePageShiftJis = 932;
constexpr unsigned CP_UTF8 = 65001;

std::string WideToCodePage(unsigned codePage, const std::wstring& text);
std::wstring CodePageToWide(unsigned codePage, const std::string& text);

// Wide text as the UTF-16 units a Windows string holds (a character outside
// the Basic Multilingual Plane takes two), and back. A wide value that is no
// character (a lone surrogate, past U+10FFFF) and an unpaired surrogate
// unit become U+FFFD.
std::u16string WideToUtf16(const std::wstring& text);
std::wstring Utf16ToWide(const char16_t* units, std::size_t count);

}  // namespace win
