// System colours of the desktop theme, as COLORREF values (0x00BBGGRR).
#pragma once

#include <cstdint>

namespace win {

using COLORREF = std::uint32_t;
constexpr COLORREF RGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return COLORREF(r) | COLORREF(g) << 8 | COLORREF(b) << 16;
}

constexpr int COLOR_MENUBAR = 30;

// The colour of a display element of the theme. COLOR_MENUBAR is the
// application palette's window colour; other elements are not known here and
// give 0 (black), as the system does for an element it does not have.
COLORREF GetSysColor(int index);

}  // namespace win
