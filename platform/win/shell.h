// The desktop shell's services as the program asks for them: the user's
// folders, opening a folder or file with the desktop's program for it, the
// user's language and decimal separator, and the files dropped on a window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/handles.h"

namespace win {

using HRESULT = std::int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);

constexpr int CSIDL_APPDATA = 26;  // the user's application-data folder

// The folder of csidl, without a trailing '/'. The application-data folder
// is $XDG_CONFIG_HOME when that is an absolute path, else $HOME/.config;
// E_FAIL (path emptied) when neither names one, or for another csidl.
HRESULT SHGetFolderPathW(HWND owner, int csidl, HANDLE token, std::uint32_t flags, std::wstring& path);

constexpr int SW_SHOWNORMAL = 1;
// Opens file (a folder or a document) with the desktop's program for it;
// only the verb "open" is known. Returns a value above 32 when the desktop
// took it, 2 (file not found) otherwise.
std::intptr_t ShellExecuteW(HWND owner, const wchar_t* verb, const wchar_t* file, const wchar_t* parameters,
                            const wchar_t* directory, int show);

// The user's language as a Windows language id: 1041 Japanese, 1033 English
// (United States), 2052 Chinese (PRC), 1028 Chinese (Taiwan), 3076 (Hong
// Kong), 4100 (Singapore); another language gives its primary id with the
// default sublanguage, an unknown one 1033.
std::uint16_t GetUserDefaultLangID();

// The user's decimal separator for numbers shown to them: "." or ",", or
// another mark of the locale (the system locale's numeric settings).
std::wstring GetUserDecimalSeparator();

namespace detail {
// Test mode: ShellExecuteW hands its verb and file to the recorder instead
// of the desktop, and answers success. Null goes back to the desktop.
void SetShellRecorder(std::function<void(const std::wstring& verb, const std::wstring& file)> recorder);
// Test mode: the language GetUserDefaultLangID answers (0: the system's).
void SetUserLangID(std::uint16_t id);
// Test mode: the separator GetUserDecimalSeparator answers (empty: the system's).
void SetUserDecimalSeparator(const std::wstring& separator);
}  // namespace detail

}  // namespace win
