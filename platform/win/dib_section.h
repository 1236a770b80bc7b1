// Device-independent bitmap sections of 1, 8, 24 and 32 bits per pixel, the
// headers that describe them, and loading a .bmp file into one.
//
// A section's pixels are plain memory that the engine reads and writes: rows
// padded to 4 bytes, stored bottom-up for a positive header height and top-down
// for a negative one, with the colour table of the header for 1 and 8 bits. A
// section selected into a memory context takes GDI text (gdi_text.h); BitBlt
// copies between 32-bit sections and windows. User-interface thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win/dib.h"

namespace win {

struct BITMAPINFOHEADER {
    std::uint32_t biSize;
    std::int32_t biWidth;
    std::int32_t biHeight;  // positive: rows bottom-up; negative: top-down
    std::uint16_t biPlanes;
    std::uint16_t biBitCount;
    std::uint32_t biCompression;
    std::uint32_t biSizeImage;
    std::int32_t biXPelsPerMeter;
    std::int32_t biYPelsPerMeter;
    std::uint32_t biClrUsed;
    std::uint32_t biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40, "the packed bitmap layout fixes the header at 40 bytes");

// The oldest header form, 12 bytes; only recognised, never decoded.
struct BITMAPCOREHEADER {
    std::uint32_t bcSize;
    std::uint16_t bcWidth;
    std::uint16_t bcHeight;
    std::uint16_t bcPlanes;
    std::uint16_t bcBitCount;
};
static_assert(sizeof(BITMAPCOREHEADER) == 12);

struct RGBQUAD {
    std::uint8_t rgbBlue;
    std::uint8_t rgbGreen;
    std::uint8_t rgbRed;
    std::uint8_t rgbReserved;
};
static_assert(sizeof(RGBQUAD) == 4);

// The header and the first colour-table entry; the table goes on behind it.
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

struct BITMAP {
    std::int32_t bmType;
    std::int32_t bmWidth;
    std::int32_t bmHeight;
    std::int32_t bmWidthBytes;
    std::uint16_t bmPlanes;
    std::uint16_t bmBitsPixel;
    void* bmBits;  // the first byte in memory: the bottom row of a bottom-up section
};

struct DIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;  // biHeight negative for a top-down section
    std::uint32_t dsBitfields[3];
    void* dshSection;
    std::uint32_t dsOffset;
};

constexpr std::uint32_t BI_RGB = 0;
constexpr std::uint32_t BI_RLE8 = 1;
constexpr std::uint32_t BI_RLE4 = 2;
constexpr std::uint32_t BI_BITFIELDS = 3;
constexpr unsigned DIB_RGB_COLORS = 0;

// The largest side a bitmap may have here (the canvas limit).
constexpr int kMaxBitmapSide = 32760;

// Bytes of one row of w pixels at the bit count, padded to 4 bytes.
constexpr std::uint64_t DibStride(std::int64_t w, int bitCount) {
    return (static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(bitCount) + 31) / 32 * 4;
}

// A section of the header's size and bit count (1, 8, 24 or 32, uncompressed,
// 1 plane); 1- and 8-bit sections take the header's colour table (biClrUsed
// entries, all when 0). *bits receives the zero-filled pixels. 0 (and a null
// *bits) for any other header. dc, section and offset are unused.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, unsigned usage, void** bits, void* section,
                         std::uint32_t offset);

// Describes a bitmap into a BITMAP or, given room for one, a DIBSECTION.
// Returns the bytes written; 0 for an unknown handle or a smaller buffer.
int GetObjectW(HGDIOBJ obj, int size, void* out);

constexpr unsigned IMAGE_BITMAP = 0;
constexpr unsigned LR_LOADFROMFILE = 0x0010;
constexpr unsigned LR_CREATEDIBSECTION = 0x2000;
// The decoded size LoadImageW allows unless the caller says otherwise.
constexpr std::uint64_t kDefaultImageLoadBytes = std::uint64_t(1) << 30;

// Reads the .bmp file `name` (UTF-8 path as wide text) into a bottom-up 32-bit
// section (straight alpha as the file has it, else opaque), scaled to cx × cy
// when both are above 0. Only files load (LR_LOADFROMFILE, no module): 0 for
// anything else, an unreadable file, a side of 0 or above kMaxBitmapSide, or a
// decoded size above maxBytes. The header is checked before any pixel is decoded.
HBITMAP LoadImageW(HINSTANCE instance, const wchar_t* name, unsigned type, int cx, int cy, unsigned flags,
                   std::uint64_t maxBytes = kDefaultImageLoadBytes);

// Where the parts of a packed bitmap (header, colour table, masks, rows) lie.
struct PackedDib {
    int width = 0;
    int height = 0;  // rows, always positive
    bool topDown = false;
    int bitCount = 0;
    std::uint32_t compression = BI_RGB;
    int colors = 0;  // colour-table entries
    std::size_t tableOffset = 0;
    std::size_t bitsOffset = 0;
    std::size_t stride = 0;
};

// Checks a packed bitmap of `bytes` bytes before anything reads it: a header of
// at least 40 bytes, sides 1 .. kMaxBitmapSide, 1, 4, 8, 16, 24 or 32 bits,
// BI_RGB (BI_BITFIELDS for 16 and 32 bits), and the table, the masks and every
// row inside the block. False for anything else (the core header, run-length
// or embedded compression, a truncated block).
bool ParsePackedDib(const void* data, std::size_t bytes, PackedDib* out);

}  // namespace win
