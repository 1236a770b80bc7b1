/*
 * Turns tiled layers into packed device-independent bitmaps in movable global memory, and moves
 * those bitmaps, narrow text and the private "NEET" block to and from the system clipboard.
 * BuildDib walks the tile grid and writes each tile's row segments bottom-up through the
 * PutSegment overload for the tile's depth, so a tile without pixel data is filled with its flat
 * colour. SetClipboardBitmap and SetClipboardBlock each open their own session and free the handle
 * whenever the clipboard does not take it, so a handle passed to them is handed over in every
 * case. Readers lock the block, check its size before copying and unlock it before closing.
 */
#include "engine/image/clipboard.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/base/bits.h"
#include "engine/base/text.h"
#include "engine/image/image_tile.h"
#include "engine/image/memory_image.h"
#include "platform/win/clipboard.h"
#include "platform/win/dib_section.h"

namespace neet {

namespace {

// The pixel bytes of one tile row segment: n pixels from the tile, or its flat
// colour, written at the segment's place in a bitmap row.
void PutSegment(uint8_t* row, int x0, int n, const CImage32* tile, int yy, TBpp32 flat) {
    // The row is viewed as TBpp32 words, so x0 counts pixels of 4 bytes each.
    auto* dst = reinterpret_cast<TBpp32*>(row) + x0;
    if (tile != nullptr) {
        // A tile's row yy goes over in one copy; n equals kTileEdge except in the last column of
        // tiles, where the image width cuts it short.
        std::memcpy(dst, tile->PixelAddress(0, yy), static_cast<size_t>(n) * 4);
    } else {
        std::fill(dst, dst + n, flat);
    }
}

// One byte per pixel, so x0 and n are byte counts as they stand.
void PutSegment(uint8_t* row, int x0, int n, const CImage8* tile, int yy, TBpp8 flat) {
    if (tile != nullptr) {
        std::memcpy(row + x0, tile->PixelAddress(0, yy), static_cast<size_t>(n));
    } else {
        std::memset(row + x0, flat.value, static_cast<size_t>(n));
    }
}

void PutSegment(uint8_t* row, int x0, int n, const CImage1* tile, int yy, TBpp1 flat) {
    uint8_t* dst = row + x0 / 8;
    // Eight pixels share a byte: the segment starts at byte x0 / 8 and covers (n + 7) / 8 bytes,
    // e.g. n = 13 gives 2 bytes.
    const int bytes = (n + 7) / 8;
    if (tile != nullptr) {
        const uint8_t* src = &tile->PixelAddressY(yy)->value;
        // Bit order reversed, and ink (set) becomes index 0 (black).
        for (int i = 0; i < bytes; ++i) dst[i] = static_cast<uint8_t>(~BitReversed(src[i]));
    } else {
        // A flat tile with ink becomes all 0 bits (index 0, black); a flat tile without ink
        // becomes all 1 bits (white).
        std::memset(dst, flat.value != 0 ? 0x00 : 0xFF, static_cast<size_t>(bytes));
    }
}

// The packed bitmap of a tiled image: header, table, rows bottom-up.
template <class TileT>
win::HGLOBAL BuildDib(const TileT* image, int bitCount, const win::RGBQUAD* table, int colors) {
    // A missing or empty image yields handle 0, which SetClipboardBitmap treats as failure.
    if (image == nullptr || image->Width() < 1 || image->Height() < 1) return 0;
    const int w = image->Width(), h = image->Height();
    const uint64_t stride = win::DibStride(w, bitCount);
    const uint64_t pixelBytes = stride * static_cast<uint64_t>(h);
    if (pixelBytes > std::numeric_limits<uint32_t>::max()) return 0;  // biSizeImage is 32 bits
    // The colour table follows the 40-byte header at 4 bytes per entry, so for 8 bits the pixels
    // start at 40 + 1024 = 1064.
    const uint64_t head = sizeof(win::BITMAPINFOHEADER) + 4ull * static_cast<uint64_t>(colors);
    // The clipboard accepts only movable global memory, hence GMEM_MOVEABLE.
    const win::HGLOBAL mem = win::GlobalAlloc(win::GMEM_MOVEABLE, static_cast<size_t>(head + pixelBytes));
    if (mem == 0) return 0;
    auto* p = static_cast<uint8_t*>(win::GlobalLock(mem));
    win::BITMAPINFOHEADER hdr{};
    hdr.biSize = sizeof hdr;
    hdr.biWidth = w;
    hdr.biHeight = h;
    hdr.biPlanes = 1;
    hdr.biBitCount = static_cast<uint16_t>(bitCount);
    hdr.biCompression = win::BI_RGB;
    hdr.biSizeImage = static_cast<uint32_t>(pixelBytes);
    // Both counts equal the table length: 256 for 8 bits, 2 for 1 bit and 0 for 32 bits, where no
    // table is written.
    hdr.biClrUsed = hdr.biClrImportant = static_cast<uint32_t>(colors);
    std::memcpy(p, &hdr, sizeof hdr);
    // Deeper bitmaps have no table, and then no table pointer either.
    if (colors > 0) std::memcpy(p + sizeof hdr, table, 4 * static_cast<size_t>(colors));
    uint8_t* bits = p + head;
    for (int row = 0; row < image->Rows(); ++row) {
        // The last row of tiles may hold fewer than kTileEdge image rows, so only rows that lie
        // inside the height are written.
        const int rows = std::min(kTileEdge, h - row * kTileEdge);
        for (int col = 0; col < image->Cols(); ++col) {
            const auto* tile = image->Tile(col, row);
            const auto flat = image->TileColor(col, row);
            const int x0 = col * kTileEdge, n = std::min(kTileEdge, w - x0);
            for (int yy = 0; yy < rows; ++yy) {
                const int y = row * kTileEdge + yy;
                // Bitmap rows run bottom-up, so image row y lands in bitmap row h - 1 - y; e.g.
                // with h = 10 the top row y = 0 goes to row 9.
                PutSegment(bits + static_cast<size_t>(h - 1 - y) * stride, x0, n, tile, yy, flat);
            }
        }
    }
    win::GlobalUnlock(mem);
    return mem;
}

// The whole bitmap and the private block marking it ours, in one offer.
bool SetClipboardBitmap(win::HGLOBAL dib) {
    if (dib == 0) return false;
    // When the clipboard cannot be opened, the handle is freed here, because the caller has
    // already handed it over.
    if (!win::OpenClipboard(0)) {
        win::GlobalFree(dib);
        return false;
    }
    // Emptying first removes every earlier format, including a stale private block, before the new
    // pair is offered.
    win::EmptyClipboard();
    bool ok = win::SetClipboardData(win::CF_DIB, dib) != 0;
    if (!ok) win::GlobalFree(dib);
    if (ok) {
        TClipboardHeader header;
        // The block carries no data (size stays 0); its kind alone lets IsLocalClippedBitmap
        // recognise the bitmap beside it as the program's own.
        header.kind = CLIPBOARD_KIND_BITMAP;
        const win::HGLOBAL block = win::GlobalAlloc(win::GMEM_MOVEABLE, sizeof header);
        if (block != 0) {
            std::memcpy(win::GlobalLock(block), &header, sizeof header);
            win::GlobalUnlock(block);
            // A refused block is freed here, but the bitmap stays offered and the result remains
            // true.
            if (win::SetClipboardData(win::CF_DIF, block) == 0) win::GlobalFree(block);
        }
    }
    win::CloseClipboard();
    return ok;
}

// A global block holding bytes, or 0.
win::HGLOBAL NewBlock(const void* head, size_t headBytes, const void* data, size_t dataBytes) {
    const win::HGLOBAL mem = win::GlobalAlloc(win::GMEM_MOVEABLE, headBytes + dataBytes);
    if (mem == 0) return 0;
    auto* p = static_cast<uint8_t*>(win::GlobalLock(mem));
    std::memcpy(p, head, headBytes);
    // The head is always copied; the data only when a pointer and a nonzero length are both given.
    if (data != nullptr && dataBytes != 0) std::memcpy(p + headBytes, data, dataBytes);
    win::GlobalUnlock(mem);
    return mem;
}

// Puts one block on the clipboard in a session of its own.
bool SetClipboardBlock(unsigned format, win::HGLOBAL mem, bool emptyFirst) {
    // Handle 0 is NewBlock's allocation failure.
    if (mem == 0) return false;
    if (!win::OpenClipboard(0)) {
        win::GlobalFree(mem);
        return false;
    }
    // Without emptying, the block joins the formats already on the clipboard, as the vector
    // references do after a bitmap copy.
    if (emptyFirst) win::EmptyClipboard();
    if (win::SetClipboardData(format, mem) == 0) win::GlobalFree(mem);
    win::CloseClipboard();
    return true;
}

}  // namespace

win::HGLOBAL GetGlobalHandle32(const Tile32* image) { return BuildDib(image, 32, nullptr, 0); }

// Entry k holds grey 255 - k, so index 0 is white and 255 is black, matching the inverted 8-bit
// layer.
win::HGLOBAL GetGlobalHandle8(const Tile8* image) {
    win::RGBQUAD table[256];
    for (int k = 0; k < 256; ++k) {
        const auto v = static_cast<uint8_t>(255 - k);
        table[k] = win::RGBQUAD{v, v, v, 0};
    }
    return BuildDib(image, 8, table, 256);
}

win::HGLOBAL GetGlobalHandle1(const Tile1* image) {
    // Index 0 is black and 1 is white, matching PutSegment, which writes ink as 0 bits.
    const win::RGBQUAD table[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    return BuildDib(image, 1, table, 2);
}

bool SetClipboard(const Tile32* image) { return SetClipboardBitmap(GetGlobalHandle32(image)); }
bool SetClipboard(const Tile8* image) { return SetClipboardBitmap(GetGlobalHandle8(image)); }
bool SetClipboard(const Tile1* image) { return SetClipboardBitmap(GetGlobalHandle1(image)); }

bool SetClipboard(const std::string& text) {
    // size + 1 takes in the terminating 0 that c_str provides.
    return SetClipboardBlock(win::CF_TEXT, NewBlock(text.c_str(), text.size() + 1, nullptr, 0), true);
}

bool SetClipboardOwn(const TClipboardHeader* header, const void* data, bool emptyFirst) {
    if (header == nullptr || header->size < 0) return false;
    return SetClipboardBlock(win::CF_DIF, NewBlock(header, sizeof *header, data, static_cast<size_t>(header->size)),
                             emptyFirst);
}

bool GetClipboardOwn(TClipboardHeader* header, void** data) {
    // Cleared first so that *data is null on every false path.
    if (data != nullptr) *data = nullptr;
    if (header == nullptr || !win::OpenClipboard(0)) return false;
    bool own = false;
    const win::HGLOBAL mem = win::GetClipboardData(win::CF_DIF);
    if (const auto* p = static_cast<const uint8_t*>(win::GlobalLock(mem))) {
        const size_t n = win::GlobalSize(mem);
        // A zero-filled staging copy lets a block shorter than 12 bytes still fill *header, with
        // zeros in place of the missing bytes.
        uint8_t head[sizeof *header] = {};
        std::memcpy(head, p, std::min(n, sizeof head));
        std::memcpy(header, head, sizeof head);
        // The size field is not trusted: the data must really be there.
        own = n >= sizeof *header && std::memcmp(header->magic, "NEET", 4) == 0 && header->size >= 0 &&
              sizeof *header + static_cast<uint64_t>(header->size) <= n;
        // A valid block of size 0 returns true with *data left null.
        if (own && header->size > 0 && data != nullptr) {
            *data = std::malloc(static_cast<size_t>(header->size));
            if (*data != nullptr) {
                std::memcpy(*data, p + sizeof *header, static_cast<size_t>(header->size));
            } else {
                // A failed allocation turns the result to false, so true always comes with the
                // data that was asked for.
                own = false;
            }
        }
        win::GlobalUnlock(mem);
    }
    win::CloseClipboard();
    return own;
}

void SetClipboardEmpty() {
    if (!win::OpenClipboard(0)) return;
    win::EmptyClipboard();
    win::CloseClipboard();
}

bool GetClipImage(CImage32* image32, CImage8* image8, CImage1* image1, int* depth) {
    if (!win::OpenClipboard(0)) return false;
    bool ok = false;
    int found = 0;
    if (const win::HGLOBAL mem = win::GetClipboardData(win::CF_DIB)) {
        const CDIB dib(mem);
        // A null target counts as success, so only the depth is reported; otherwise Resize must
        // succeed before Blt runs.
        const auto decode = [&dib](auto* image) {
            return image == nullptr || (image->Resize(dib.width, dib.height) && dib.Blt(image));
        };
        if (dib.IsValid()) {
            switch (dib.bitCount) {
                case 1:
                    found = 1;
                    ok = decode(image1);
                    break;
                case 8:
                    found = 8;
                    ok = decode(image8);
                    break;
                // 16, 24 and 32 bits all widen into the 32-bit image.
                case 16:
                case 24:
                case 32:
                    found = 32;
                    ok = decode(image32);
                    break;
                // Any other depth leaves ok false and the depth unreported.
                default:
                    break;
            }
        }
    }
    win::CloseClipboard();
    // The depth is written only on success, so the caller's value survives a failure.
    if (ok && depth != nullptr) *depth = found;
    return ok;
}

bool ClipboardIsImage() {
    if (!win::OpenClipboard(0)) return false;
    const bool yes = win::IsClipboardFormatAvailable(win::CF_DIB);
    win::CloseClipboard();
    return yes;
}

bool ClipboardIsText() {
    if (!win::OpenClipboard(0)) return false;
    const bool yes = win::IsClipboardFormatAvailable(win::CF_OEMTEXT);
    win::CloseClipboard();
    return yes;
}

bool IsLocalClippedBitmap() {
    TClipboardHeader header;
    // With a null data pointer GetClipboardOwn only checks the block and fills the header.
    return GetClipboardOwn(&header, nullptr) && header.kind == CLIPBOARD_KIND_BITMAP;
}

bool ClipboardIsXML() {
    if (!win::OpenClipboard(0)) return false;
    std::wstring text;
    const win::HGLOBAL mem = win::GetClipboardData(win::CF_UNICODETEXT);
    if (const auto* p = static_cast<const wchar_t*>(win::GlobalLock(mem))) {
        // The length is bounded by the block's size in wchar_t units, so text without a
        // terminating 0 stops at the end of the block.
        text.assign(p, wcsnlen(p, win::GlobalSize(mem) / sizeof(wchar_t)));
        win::GlobalUnlock(mem);
    }
    win::CloseClipboard();
    // Missing or empty text is not taken as XML and never reaches the parser.
    if (text.empty()) return false;
    const std::string utf8 = unicode_to_utf8(text);
    tinyxml2::XMLDocument doc;
    // Both a clean parse and a root element are needed.
    return doc.Parse(utf8.c_str(), utf8.size()) == tinyxml2::XML_SUCCESS && doc.RootElement() != nullptr;
}

}  // namespace neet
