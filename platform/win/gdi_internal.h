// What the platform's GDI files share behind the public calls: the bitmap
// record, the text state of a device context, and the font handles. Included
// only by platform/win .cpp files.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/win/dib.h"
#include "platform/win/dib_section.h"

namespace win::detail {

// The pixels of a bitmap: rows of `stride` bytes, the first in memory at the
// bottom of the picture unless topDown.
struct Bitmap {
    int width = 0;
    int height = 0;
    int bitCount = 32;
    std::size_t stride = 0;
    bool topDown = true;
    int colors = 0;  // colour-table entries in use (1 and 8 bits)
    RGBQUAD table[256] = {};
    std::uint8_t* bits = nullptr;  // malloc'd

    ~Bitmap();
    // Row y counted from the top of the picture.
    std::uint8_t* Row(int y) const {
        return bits + static_cast<std::size_t>(topDown ? y : height - 1 - y) * stride;
    }
};

// Takes a bitmap into the handle table; 0 when null.
HBITMAP AddBitmap(std::unique_ptr<Bitmap> bitmap);
// The bitmap of a handle, or the one selected into a memory context; null when
// none. The pointer stays valid until the bitmap is deleted (UI thread only).
Bitmap* FindBitmap(HBITMAP bmp);
Bitmap* SelectedBitmap(HDC dc);

// The text settings of a device context.
struct TextState {
    HGDIOBJ font = 0;  // 0: the stock system font
    std::uint32_t textColor = 0x000000;
    std::uint32_t bkColor = 0xFFFFFF;
    int bkMode = 2;  // OPAQUE
};
// Null for an unknown context. Valid until the context is deleted.
TextState* ContextText(HDC dc);

// A fresh handle value from the one counter all GDI handles share.
std::uint32_t NewHandle();

// Fonts live in gdi_text.cpp; SelectObject and DeleteObject ask it.
bool IsFont(HGDIOBJ obj);
bool DeleteFont(HGDIOBJ obj);

// Pens live in gdi_pen.cpp: SelectPen returns the context's previous pen.
bool IsPen(HGDIOBJ obj);
HGDIOBJ SelectPen(HDC dc, HGDIOBJ pen);
bool DeletePen(HGDIOBJ obj);
// A context that goes drops its pen and position.
void ForgetContextPen(HDC dc);

}  // namespace win::detail
