// The handle types of the Windows design, declared once. Handles are small
// ids, never reused during a run; 0 is "none". A header that only passes
// handles around includes this one, not the header of the facility behind
// them (dib.h declares windows, contexts and bitmaps, and more).
#pragma once

#include <cstdint>

namespace win {

using HWND = std::uint32_t;       // a window
using HDC = std::uint32_t;        // a device context
using HGDIOBJ = std::uint32_t;    // a drawing object selected into a context
using HBITMAP = std::uint32_t;    // a bitmap, one kind of drawing object
using HFONT = HGDIOBJ;            // a font, another kind
using HCURSOR = std::uint32_t;    // a cursor shape
using HGLOBAL = std::uint32_t;    // a movable memory block (the clipboard's)
using HMODULE = std::uint32_t;    // a loaded module
using HINSTANCE = std::uint32_t;  // the program's own module
using HMONITOR = std::uint32_t;   // a display
using HANDLE = std::uint32_t;     // a kernel object (a named mutex)
using HDROP = std::uint32_t;      // the files of one drop

}  // namespace win
