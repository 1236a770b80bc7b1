// Files dropped on a window. A window that accepts drops gets, for each drop
// of local files, WM_DROPFILES with an HDROP that holds the paths; the
// receiver reads them with DragQueryFileW and frees the handle with
// DragFinish.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/handles.h"

namespace win {

// Lets the window take drops of files (or stops it).
void DragAcceptFiles(HWND wnd, bool accept);
// index 0xFFFFFFFF: the number of files. Otherwise with a null buffer the
// length of that path in UTF-16 units, without the terminator; with a
// buffer, copies at most size - 1 units of it and a terminating zero and
// returns the units copied. 0 for an unknown handle, an index past the end
// or a buffer of size 0.
std::uint32_t DragQueryFileW(HDROP drop, std::uint32_t index, char16_t* buffer, std::uint32_t size);
// Frees the handle.
void DragFinish(HDROP drop);

// Makes a drop of these paths and sends its WM_DROPFILES to the window, as a
// drop there would (tests, and the window's own drop event). Returns whether
// the window took the message; the receiver frees the handle.
bool DropFiles(HWND wnd, const std::vector<std::wstring>& paths);
// How many drops are made and not yet finished.
int OpenDrops();

}  // namespace win
