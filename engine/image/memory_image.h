// Device-independent bitmaps in memory, read into the engine's linear images;
// the 1-, 8- and 24-bit sections GDI draws into (CImageWin); the monitor list.
//
// A packed bitmap is a BITMAPINFOHEADER, its colour table (and for BI_BITFIELDS
// three masks) and the rows, bottom-up for a positive height. CMemoryImage
// decodes whatever its subclass points it at: CDIB a clipboard block (checked
// before anything is read), CHBitmap a bitmap handle or a .bmp file.
// User-interface thread (GDI objects and the clipboard).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/rect.h"
#include "engine/image/image_fwd.h"
#include "platform/win/dib_section.h"
#include "platform/win/display.h"
#include "platform/win/global_memory.h"

namespace neet {

// Colour-table entries of a packed bitmap header: 1 << bit count for the
// 12-byte core header; else biClrUsed, or when that is 0, 1 << biBitCount up
// to 8 bits and 0 above; 0 when the count exceeds 256.
int DibNumPals(const void* header);
// The first pixel byte: header + biSize + 4 × DibNumPals, plus the three masks
// of a 16- or 32-bit BI_BITFIELDS bitmap. *sixBitGreen (may be null) tells a
// 16-bit bitmap's 5-6-5 (green mask 0x07E0) from 5-5-5 (any other mask, or no
// masks).
uint8_t* DibBits(const void* header, bool* sixBitGreen);
// The grey level of a colour-table entry.
int RGBQUADValue(const win::RGBQUAD& q);

class CMemoryImage {
public:
    CMemoryImage();
    virtual ~CMemoryImage() = default;
    CMemoryImage(const CMemoryImage&) = delete;
    CMemoryImage& operator=(const CMemoryImage&) = delete;

    // Decodes the pixels over the image's width and height (the caller sizes
    // it to the bitmap first; rows and columns beyond the bitmap are left
    // alone). 1-bit images take 1-bit bitmaps, index 0 becoming a set pixel
    // whatever the table holds; 8-bit images take 8-bit bitmaps as 255 − the
    // grey level of each index's entry; 32-bit images take 16-, 24- and 32-bit
    // bitmaps, the first two opaque. False (image untouched) for any other
    // pairing or when there are no pixels.
    bool Blt(CImage1* image) const;
    bool Blt(CImage8* image) const;
    bool Blt(CImage32* image) const;

    int32_t width = 0;
    int32_t height = 0;
    int32_t bitCount = 0;
    bool sixBitGreen = true;
    int32_t colorCount = 256;
    win::RGBQUAD colorTable[256];
    // The first byte of the bottom row (the top row when topDown); null while
    // there is nothing to decode.
    const uint8_t* pixels = nullptr;
    bool topDown = false;
    // Bytes per row; the padded width when 0.
    int64_t stride = 0;

protected:
    // Row y counted from the top of the picture.
    const uint8_t* Row(int y) const;
};

// A packed bitmap in a global block, as the clipboard hands it out. A block
// that fails the checks of win::ParsePackedDib (truncated, core header,
// compressed, sides outside 1 .. 32760) decodes nothing: IsValid is false.
class CDIB : public CMemoryImage {
public:
    explicit CDIB(win::HGLOBAL mem);
    ~CDIB() override;
    bool IsValid() const { return pixels != nullptr; }

private:
    win::HGLOBAL mem_ = 0;
    const win::BITMAPINFOHEADER* header_ = nullptr;
};

// A bitmap handle (a section), given or loaded from a .bmp file. The colour
// table stays the grey ramp.
class CHBitmap : public CMemoryImage {
public:
    explicit CHBitmap(win::HBITMAP bitmap);
    // Loads the file into a 32-bit section whatever the file's depth; nothing
    // to decode when it cannot be read or would decode to more than maxBytes.
    // The loaded bitmap is deleted with this object.
    explicit CHBitmap(const std::wstring& fileName, uint64_t maxBytes = win::kDefaultImageLoadBytes);
    ~CHBitmap() override;

    // Makes the memory context and takes size, depth and pixels from the bitmap.
    void SetInformation();
    win::HDC GetHDC() const { return dc_; }
    win::HBITMAP GetHBitmap() const { return bitmap_; }

private:
    void Release();

    win::HBITMAP bitmap_ = 0;
    win::HDC dc_ = 0;
    win::HGDIOBJ previous_ = 0;
    bool owned_ = false;
};

// A 1-, 8- or 24-bit section on its own memory context: GDI draws into it, then
// Paste copies it into an engine image. 1 bit: entry 0 black, entry 1 white;
// 8 bits: a grey ramp, 0 black.
class CImageWin {
public:
    CImageWin() = default;
    ~CImageWin() { Free(); }
    CImageWin(const CImageWin&) = delete;
    CImageWin& operator=(const CImageWin&) = delete;

    // Replace the section by a new zero-filled one; false (no section) on failure.
    bool Create1(int w, int h) { return Create(w, h, 1); }
    bool Create8(int w, int h) { return Create(w, h, 8); }
    bool Create24(int w, int h) { return Create(w, h, 24); }
    void Free();

    // 1 bit: the image is resized to the section and a white (1) section pixel
    // becomes a set pixel. 8 bits: each index as the value. 24 bits: each pixel
    // opaque. The 8- and 32-bit forms copy the overlap of the image and the
    // section. False without a section (or when the 1-bit image cannot be sized).
    bool Paste(CImage1* image) const;
    bool Paste(CImage8* image) const;
    bool Paste(CImage32* image) const;

    win::HDC hDC() const { return dc_; }
    win::HBITMAP hBitmap() const { return bitmap_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int BitCount() const { return bitCount_; }

private:
    bool Create(int w, int h, int bitCount);
    const uint8_t* Row(int y) const;

    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t bitCount_ = 0;
    win::HDC dc_ = 0;
    win::HBITMAP bitmap_ = 0;
    win::HGDIOBJ previous_ = 0;
    uint8_t* bits_ = nullptr;
};

// The monitors, x, y, width and height in virtual-screen coordinates.
class CDisplayList {
public:
    // Empties the lists and enumerates the monitors.
    void ListUpDisplay();
    void AddDisplay(const NRECT& rect, win::HDC dc);
    // True when the list is empty or a monitor holds the point.
    bool IsInsideDisplay(int x, int y) const;
    int Num() const { return static_cast<int>(rects_.size()); }
    NRECT Rect(int i) const { return rects_[static_cast<size_t>(i)]; }
    win::HDC Device(int i) const { return devices_[static_cast<size_t>(i)]; }

private:
    std::vector<NRECT> rects_;
    std::vector<win::HDC> devices_;
};

// The monitor enumeration's callback: appends the monitor to the CDisplayList
// that data points at and goes on.
bool MyMonitorEnumProc(win::HMONITOR monitor, win::HDC dc, win::RECT* rect, std::intptr_t data);

}  // namespace neet
