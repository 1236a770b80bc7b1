// What a device context tells about its device, and the stretching copy
// between contexts (a view image onto a printer page).
#pragma once

#include <cstdint>

#include "platform/win/dib.h"

namespace win {

constexpr int HORZSIZE = 4;    // printable width in millimetres
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;     // printable width in device pixels
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int LOGPIXELSX = 88;  // device pixels per inch
constexpr int LOGPIXELSY = 90;
constexpr int PHYSICALWIDTH = 110;  // the whole paper, in device pixels
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;  // the unprintable margin at the left
constexpr int PHYSICALOFFSETY = 113;  // and at the top

// A printer's context answers for its paper, in device pixels, with the
// printable area's top left corner as the origin it draws from. Bitmap,
// window and screen contexts answer for their pixels: size (the screen's: the
// primary screen's), 32 bits, 96 pixels per inch, no paper. 0 for an unknown
// context or index.
int GetDeviceCaps(HDC dc, int index);

// Copies the sw × sh rectangle at (sx, sy) of src into the dw × dh rectangle
// at (dx, dy) of dst, scaled by repeating or dropping pixels; nothing for
// sizes below 1. A window or a printer shows colour only; a bitmap keeps all
// four bytes. Non-zero when both contexts can take part and rop is SRCCOPY.
int StretchBlt(HDC dst, int dx, int dy, int dw, int dh, HDC src, int sx, int sy, int sw, int sh,
               std::uint32_t rop);

}  // namespace win
