// The user's folders the program asks the shell for. Only the application-data
// folder exists here: the XDG configuration folder.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/handles.h"

namespace win {

using HRESULT = int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);

inline constexpr int CSIDL_APPDATA = 26;

// Writes the folder of csidl into *path, without a trailing '/', and returns
// S_OK. CSIDL_APPDATA is $XDG_CONFIG_HOME when that is an absolute path, else
// $HOME/.config. E_FAIL, *path emptied, for any other folder, a null path, or
// when neither variable gives an absolute path. owner, token and flags are
// accepted for the callers' shape and not used.
HRESULT SHGetFolderPathW(HWND owner, int csidl, void* token, uint32_t flags, std::wstring* path);

}  // namespace win
