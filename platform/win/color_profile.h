// The colour profiles the system names for the display, and the folder of
// installed profiles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/handles.h"

namespace win {

// Called once per profile with its full path; answering 0 stops the enumeration.
using ICMENUMPROCW = int (*)(const wchar_t* path, std::intptr_t data);

// Calls proc for each display profile (dc is unused: there is one display
// list). Returns the last answer of proc, or -1 when there was no profile.
int EnumICMProfilesW(HDC dc, ICMENUMPROCW proc, std::intptr_t data);

// The display profiles, first the one to use. The desktop names none here, so
// the list is empty unless the program (or a test) names some.
void SetDisplayProfiles(std::vector<std::wstring> paths);

// The folder of installed colour profiles (the shared /usr/share/color/icc)
// with its terminator into buffer, *size bytes long; *size becomes the bytes
// needed. Only the local machine is asked: machineName must be null. False,
// the buffer untouched, when the folder does not exist or does not fit.
bool GetColorDirectoryW(const wchar_t* machineName, wchar_t* buffer, uint32_t* size);

// Tests only: the folder GetColorDirectoryW looks for; empty restores the
// shared one.
void SetColorDirectory(std::wstring path);

}  // namespace win
