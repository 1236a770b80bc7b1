/*
 * Reads packed device-independent bitmaps and bitmap sections into the engine's 1-, 8- and 32-bit
 * images, and keeps the drawing sections and the monitor list. CDIB locks a clipboard block,
 * checks it with win::ParsePackedDib and fills the public CMemoryImage fields; CHBitmap fills the
 * same fields from a section handle through GetObjectW. Blt then decodes row by row through Row,
 * which maps a top-counted y onto the stored bottom-up or top-down row. CImageWin makes a
 * bottom-up section selected into a memory context, so GDI drawing lands in bits_ for Paste to
 * copy. CDisplayList collects monitor rectangles through the enumeration callback.
 */
#include "engine/image/memory_image.h"

#include <algorithm>
#include <cstring>

#include "engine/base/bits.h"
#include "engine/base/pixel.h"
#include "engine/base/utility.h"
#include "engine/image/image.h"

namespace neet {

// A bitmap may be as large as a canvas, and no larger.
static_assert(win::kMaxBitmapSide == kMaxCanvasSide);

namespace {

// Writes the bytes of a w-pixel engine 1-bit row; bits past w in the last byte
// are cleared, so that byte-wise comparisons of rows hold.
void PutBitRow(uint8_t* dst, const uint8_t* src, int w, bool invert) {
    // invert XORs every byte with 0xFF. BitReversed turns the bitmap's high-bit-first pixel order
    // into the low-bit-first order that the mask below assumes.
    const uint8_t flip = invert ? 0xFF : 0x00;
    const int bytes = (w + 7) / 8;
    for (int i = 0; i < bytes; ++i) dst[i] = static_cast<uint8_t>(BitReversed(src[i]) ^ flip);
    // For w = 10 there are 2 bytes and rest is 2, so the last byte is ANDed with 0x03, keeping
    // only pixels 8 and 9.
    if (const int rest = w & 7) dst[bytes - 1] &= static_cast<uint8_t>((1 << rest) - 1);
}

// Copies the four bytes instead of casting, so the pointer need not be aligned.
uint32_t ReadU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

int DibNumPals(const void* header) {
    const auto* p = static_cast<const uint8_t*>(header);
    // The first four bytes of any header are its own size; a 12-byte size marks the core header.
    if (ReadU32(p) == sizeof(win::BITMAPCOREHEADER)) {
        win::BITMAPCOREHEADER core;
        std::memcpy(&core, p, sizeof core);
        // A 4-bit core bitmap has 16 entries; above 8 bits there is no table.
        return core.bcBitCount <= 8 ? 1 << core.bcBitCount : 0;
    }
    win::BITMAPINFOHEADER h;
    std::memcpy(&h, p, sizeof h);
    // biClrUsed 0 with 8 bits gives 256, with 24 bits 0; a biClrUsed of 300 falls to 0 on the next
    // line.
    const uint32_t n = h.biClrUsed != 0 ? h.biClrUsed : (h.biBitCount <= 8 ? 1u << h.biBitCount : 0u);
    return n > 256 ? 0 : static_cast<int>(n);
}

uint8_t* DibBits(const void* header, bool* sixBitGreen) {
    auto* p = static_cast<uint8_t*>(const_cast<void*>(header));
    const uint32_t size = ReadU32(p);
    // For a 40-byte header with 256 entries the pixels start 40 + 1024 = 1064 bytes in.
    uint8_t* bits = p + size + 4 * static_cast<size_t>(DibNumPals(header));
    // A core header has no compression field, so there are no masks to skip.
    if (size < sizeof(win::BITMAPINFOHEADER)) return bits;
    win::BITMAPINFOHEADER h;
    std::memcpy(&h, p, sizeof h);
    // A 16-bit bitmap without masks is 5-5-5.
    if (h.biBitCount == 16 && sixBitGreen != nullptr) *sixBitGreen = false;
    if ((h.biBitCount == 16 || h.biBitCount == 32) && h.biCompression == win::BI_BITFIELDS) {
        // The masks are red, green, blue in that order, so the green mask sits 4 bytes past their
        // start.
        if (h.biBitCount == 16 && sixBitGreen != nullptr) *sixBitGreen = ReadU32(bits + 4) == 0x07E0;
        // Steps over the three 4-byte masks.
        bits += 12;
    }
    return bits;
}

// The entry is read as an opaque colour and reduced to its luminance.
int RGBQUADValue(const win::RGBQUAD& q) { return ARGB2Y(Bpp32(255, q.rgbRed, q.rgbGreen, q.rgbBlue)); }

// --- CMemoryImage ---------------------------------------------------------------

CMemoryImage::CMemoryImage() {
    // Default table is a grey ramp; CHBitmap never replaces it.
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<uint8_t>(i);
        colorTable[i] = win::RGBQUAD{v, v, v, 0};
    }
}

const uint8_t* CMemoryImage::Row(int y) const {
    // A stride of 0 falls back to the padded width; 64-bit arithmetic keeps large offsets from
    // overflowing.
    const int64_t step = stride != 0 ? stride : static_cast<int64_t>(win::DibStride(width, bitCount));
    // Bottom-up with height 100: y = 0 reads stored row 99.
    return pixels + (topDown ? y : height - 1 - y) * step;
}

bool CMemoryImage::Blt(CImage1* image) const {
    if (image == nullptr || pixels == nullptr || bitCount != 1) return false;
    const int w = std::min(image->Width(), static_cast<int>(width));
    const int h = std::min(image->Height(), static_cast<int>(height));
    // Index 0 (black in the written table) is ink whatever the table says.
    for (int y = 0; y < h; ++y) PutBitRow(&image->PixelAddressY(y)->value, Row(y), w, true);
    return true;
}

bool CMemoryImage::Blt(CImage8* image) const {
    if (image == nullptr || pixels == nullptr || bitCount != 8) return false;
    uint8_t lut[256];
    // The table inverts the grey levels: a white entry becomes 0 and a black one 255, so dark ink
    // becomes a high mask value.
    for (int i = 0; i < 256; ++i) lut[i] = static_cast<uint8_t>(255 - RGBQUADValue(colorTable[i]));
    const int w = std::min(image->Width(), static_cast<int>(width));
    const int h = std::min(image->Height(), static_cast<int>(height));
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = Row(y);
        uint8_t* dst = &image->PixelAddress(0, y)->value;
        for (int x = 0; x < w; ++x) dst[x] = lut[src[x]];
    }
    return true;
}

bool CMemoryImage::Blt(CImage32* image) const {
    if (image == nullptr || pixels == nullptr || (bitCount != 16 && bitCount != 24 && bitCount != 32)) return false;
    const int w = std::min(image->Width(), static_cast<int>(width));
    const int h = std::min(image->Height(), static_cast<int>(height));
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = Row(y);
        TBpp32* dst = image->PixelAddress(0, y);
        switch (bitCount) {
            case 16:
                for (int x = 0; x < w; ++x) {
                    // Each 16-bit pixel is read low byte first.
                    const uint32_t v = src[2 * x] | src[2 * x + 1] << 8;
                    // 5-6-5 keeps red in bits 11–15, 5-5-5 in bits 10–14; the shifts below widen
                    // each channel to 8 bits.
                    const uint32_t r = sixBitGreen ? (v >> 11) & 31 : (v >> 10) & 31;
                    const uint32_t g = sixBitGreen ? ((v >> 5) & 63) << 2 : ((v >> 5) & 31) << 3;
                    // For v = 0xFFFF in 5-6-5 this gives red 248, green 252, blue 248, not 255.
                    dst[x] = TBpp32(0xFF000000u | r << 19 | g << 8 | (v & 31) << 3);
                }
                break;
            case 24:
                for (int x = 0; x < w; ++x)
                    dst[x] = TBpp32(0xFF000000u | uint32_t{src[3 * x + 2]} << 16 | uint32_t{src[3 * x + 1]} << 8 |
                                    src[3 * x]);
                break;
            default:
                // 32-bit pixels are copied as stored, fourth byte included.
                std::memcpy(dst, src, static_cast<size_t>(w) * 4);
                break;
        }
    }
    return true;
}

// --- CDIB -------------------------------------------------------------------------

CDIB::CDIB(win::HGLOBAL mem) : mem_(mem) {
    const auto* p = static_cast<const uint8_t*>(win::GlobalLock(mem));
    if (p == nullptr) {
        // Clearing mem_ keeps the destructor from unlocking a block that was never locked.
        mem_ = 0;
        return;
    }
    win::PackedDib d;
    // A block that fails the checks leaves pixels null while it stays locked until destruction.
    if (!win::ParsePackedDib(p, win::GlobalSize(mem), &d)) return;
    header_ = reinterpret_cast<const win::BITMAPINFOHEADER*>(p);
    width = d.width;
    height = d.height;
    bitCount = d.bitCount;
    topDown = d.topDown;
    stride = static_cast<int64_t>(d.stride);
    colorCount = DibNumPals(p);
    // DibNumPals never exceeds 256, so the copy fits colorTable.
    std::memcpy(colorTable, p + d.tableOffset, sizeof(win::RGBQUAD) * static_cast<size_t>(colorCount));
    // DibBits also sets sixBitGreen for 16-bit blocks.
    pixels = DibBits(p, &sixBitGreen);
}

CDIB::~CDIB() {
    if (mem_ != 0) win::GlobalUnlock(mem_);
}

// --- CHBitmap -----------------------------------------------------------------------

CHBitmap::CHBitmap(win::HBITMAP bitmap) : bitmap_(bitmap) { SetInformation(); }

CHBitmap::CHBitmap(const std::wstring& fileName, uint64_t maxBytes) : owned_(true) {
    bitmap_ = win::LoadImageW(0, fileName.c_str(), win::IMAGE_BITMAP, 0, 0,
                              win::LR_CREATEDIBSECTION | win::LR_LOADFROMFILE, maxBytes);
    // If loading fails, SetInformation is skipped and pixels stays null.
    if (bitmap_ != 0) SetInformation();
}

CHBitmap::~CHBitmap() {
    // The bitmap is put back out of the memory context before it is deleted.
    Release();
    if (owned_ && bitmap_ != 0) win::DeleteObject(bitmap_);
}

void CHBitmap::Release() {
    // Returns at once when there is no context, so calling it twice does nothing.
    if (dc_ == 0) return;
    win::SelectObject(dc_, previous_);
    win::DeleteDC(dc_);
    dc_ = 0;
    previous_ = 0;
}

void CHBitmap::SetInformation() {
    // Release first, so calling SetInformation again does not leak the earlier context.
    Release();
    pixels = nullptr;
    const win::HDC screen = win::GetDC(0);
    dc_ = win::CreateCompatibleDC(screen);
    win::ReleaseDC(0, screen);
    previous_ = win::SelectObject(dc_, bitmap_);
    win::DIBSECTION ds{};
    // When GetObjectW fails, pixels stays null and the size fields keep their previous values.
    if (win::GetObjectW(bitmap_, sizeof ds, &ds) == 0) return;
    width = ds.dsBm.bmWidth;
    height = ds.dsBm.bmHeight;
    bitCount = ds.dsBm.bmBitsPixel;
    stride = ds.dsBm.bmWidthBytes;
    // A negative biHeight marks a top-down section.
    topDown = ds.dsBmih.biHeight < 0;
    pixels = static_cast<const uint8_t*>(ds.dsBm.bmBits);
}

// --- CImageWin -------------------------------------------------------------------------

bool CImageWin::Create(int w, int h, int bitCount) {
    // Free first, so a second Create replaces the earlier section.
    Free();
    width_ = w;
    height_ = h;
    bitCount_ = bitCount;
    struct {
        win::BITMAPINFOHEADER header;
        win::RGBQUAD colors[256];
    } info{};
    info.header.biSize = sizeof(win::BITMAPINFOHEADER);
    info.header.biWidth = w;
    // A positive height makes the section bottom-up, which Row relies on.
    info.header.biHeight = h;
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<uint16_t>(bitCount);
    info.header.biCompression = win::BI_RGB;
    info.header.biSizeImage = static_cast<uint32_t>(win::DibStride(w, bitCount) * static_cast<uint64_t>(h));
    if (bitCount == 1) {
        // Entry 0 stays zero (black) from the zero-initialised table; only entry 1 is set to
        // white.
        info.header.biClrUsed = info.header.biClrImportant = 2;
        info.colors[1] = win::RGBQUAD{255, 255, 255, 0};
    } else if (bitCount == 8) {
        info.header.biClrUsed = info.header.biClrImportant = 256;
        for (int i = 0; i < 256; ++i) {
            const auto v = static_cast<uint8_t>(i);
            info.colors[i] = win::RGBQUAD{v, v, v, 0};
        }
    }
    const win::HDC screen = win::GetDC(0);
    void* bits = nullptr;
    bitmap_ = win::CreateDIBSection(screen, reinterpret_cast<const win::BITMAPINFO*>(&info), win::DIB_RGB_COLORS,
                                    &bits, nullptr, 0);
    if (bitmap_ == 0) {
        win::ReleaseDC(0, screen);
        return false;
    }
    bits_ = static_cast<uint8_t*>(bits);
    dc_ = win::CreateCompatibleDC(screen);
    // Selecting the section into dc_ makes GDI drawing on dc_ write into bits_.
    previous_ = win::SelectObject(dc_, bitmap_);
    win::ReleaseDC(0, screen);
    return true;
}

void CImageWin::Free() {
    if (bitmap_ == 0) return;
    win::SelectObject(dc_, previous_);
    win::DeleteDC(dc_);
    win::DeleteObject(bitmap_);
    dc_ = 0;
    bitmap_ = 0;
    previous_ = 0;
    bits_ = nullptr;
}

const uint8_t* CImageWin::Row(int y) const {
    // Always bottom-up: y = 0 is the last stored row.
    return bits_ + static_cast<size_t>(height_ - 1 - y) * win::DibStride(width_, bitCount_);
}

bool CImageWin::Paste(CImage1* image) const {
    // Only the 1-bit form resizes the image; a failed resize returns false.
    if (image == nullptr || bits_ == nullptr || bitCount_ != 1 || !image->Resize(width_, height_)) return false;
    // A white (1) section bit is a set pixel: white text on the black section.
    for (int y = 0; y < height_; ++y) PutBitRow(&image->PixelAddressY(y)->value, Row(y), width_, false);
    return true;
}

bool CImageWin::Paste(CImage8* image) const {
    if (image == nullptr || bits_ == nullptr || bitCount_ != 8) return false;
    const int w = std::min(image->Width(), width_), h = std::min(image->Height(), height_);
    // The grey-ramp table makes each index its own value, so rows copy directly.
    for (int y = 0; y < h; ++y) std::memcpy(image->PixelAddress(0, y), Row(y), static_cast<size_t>(w));
    return true;
}

bool CImageWin::Paste(CImage32* image) const {
    if (image == nullptr || bits_ == nullptr || bitCount_ != 24) return false;
    const int w = std::min(image->Width(), width_), h = std::min(image->Height(), height_);
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = Row(y);
        TBpp32* dst = image->PixelAddress(0, y);
        for (int x = 0; x < w; ++x)
            dst[x] = TBpp32(0xFF000000u | uint32_t{src[3 * x + 2]} << 16 | uint32_t{src[3 * x + 1]} << 8 | src[3 * x]);
    }
    return true;
}

// --- CDisplayList -----------------------------------------------------------------------

void CDisplayList::ListUpDisplay() {
    rects_.clear();
    devices_.clear();
    // this travels as the callback's data and is cast back in MyMonitorEnumProc.
    win::EnumDisplayMonitors(0, nullptr, MyMonitorEnumProc, reinterpret_cast<std::intptr_t>(this));
}

void CDisplayList::AddDisplay(const NRECT& rect, win::HDC dc) {
    rects_.push_back(rect);
    devices_.push_back(dc);
}

bool CDisplayList::IsInsideDisplay(int x, int y) const {
    // Before any monitor is listed, every point counts as on screen.
    if (rects_.empty()) return true;
    return std::any_of(rects_.begin(), rects_.end(), [x, y](const NRECT& r) { return r.Inside(x, y); });
}

bool MyMonitorEnumProc(win::HMONITOR, win::HDC dc, win::RECT* rect, std::intptr_t data) {
    auto* list = reinterpret_cast<CDisplayList*>(data);
    // Right and bottom become width and height: a rect from (0, 0) to (1920, 1080) gives 1920 ×
    // 1080.
    list->AddDisplay(NRECT(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top), dc);
    // Returning true lets the enumeration go on to the next monitor.
    return true;
}

}  // namespace neet
