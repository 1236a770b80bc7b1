/*
 * Reads and writes uncompressed BMP files in 24, 8 and 1 bits per pixel, into 32-bit, grey-density
 * and 1-bit images. ReadHeaders pulls the fixed 54-byte header, and ReadPalette pulls the colour
 * table. ReadBitmap checks both, sizes the image, and converts each stored row through CImageRows,
 * which must be stored row by row. SaveBitmap writes the same layout back with a grey or
 * black-and-white palette. Other depths and compressed files are left to the system loader through
 * OpenBitmapDIB, and WhyNotLoaded turns its failure into an error code. Every failure path records
 * its reason with SetImageFileError before returning false.
 */
#include "engine/formats/image/bmp_file.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "engine/base/file.h"
#include "engine/base/numeric.h"
#include "engine/base/pixel.h"
#include "engine/formats/image/image_rows.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/image_view.h"
#include "engine/image/memory_image.h"

namespace neet {

namespace {

constexpr int kFileHeaderBytes = 14;
constexpr int kInfoHeaderBytes = 40;
constexpr int kDefaultDpi = 96;

// The fields of the file header and the 40-byte info header that matter.
struct CBmpHeader {
    // Byte offset from the start of the file to the first pixel row.
    uint32_t offBits = 0;
    // Size of the info header. The palette follows it, starting at byte 14 + infoSize.
    uint32_t infoSize = 0;
    int32_t width = 0;
    // Positive for rows stored bottom-up, negative for top-down.
    int32_t height = 0;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    int32_t xPelsPerMeter = 0;
    // Number of palette entries the file holds, where 0 means the full count for the depth.
    uint32_t clrUsed = 0;
};

// All multi-byte fields are little-endian, so byte 0 is the lowest.
uint16_t Get16(const uint8_t* p) { return Char2WORD(p[0], p[1]); }
uint32_t Get32(const uint8_t* p) { return Char2DWORD(p[0], p[1], p[2], p[3]); }
void Put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

// FORMAT without "BM", TRUNCATED when the 54 bytes are not all there.
bool ReadHeaders(CFileSeek& f, CBmpHeader* h) {
    // The standard field offsets used below are 10 for the data offset, 14 for the info size, 18
    // and 22 for the sides, 28 for the depth, 30 for compression, 38 for horizontal resolution and
    // 46 for the colour count.
    uint8_t b[kFileHeaderBytes + kInfoHeaderBytes];
    if (!f.SeekSet() || !f.Read(b, 2) || b[0] != 'B' || b[1] != 'M') {
        SetImageFileError(IMAGE_FILE_FORMAT);
        return false;
    }
    if (!f.Read(b + 2, sizeof(b) - 2)) {
        SetImageFileError(IMAGE_FILE_TRUNCATED);
        return false;
    }
    h->offBits = Get32(b + 10);
    h->infoSize = Get32(b + 14);
    h->width = static_cast<int32_t>(Get32(b + 18));
    h->height = static_cast<int32_t>(Get32(b + 22));
    h->bitCount = Get16(b + 28);
    h->compression = Get32(b + 30);
    h->xPelsPerMeter = static_cast<int32_t>(Get32(b + 38));
    h->clrUsed = Get32(b + 46);
    return true;
}

// The palette entries the file holds, at 14 + the info header's size: the
// colours-used count (0 meaning all), at most 256 for 8 bits and 2 for 1 bit.
// Entries past them stay black. False (TRUNCATED) when they are not all there.
bool ReadPalette(CFileSeek& f, const CBmpHeader& h, TBpp32 table[256]) {
    // Opaque black fills every entry first, so pixel indices past the file's own entries still
    // read a defined colour.
    std::fill(table, table + 256, Bpp32(0xFF000000u));
    const uint32_t most = h.bitCount == 1 ? 2 : 256;
    const uint32_t count = h.clrUsed == 0 ? most : std::min(h.clrUsed, most);
    uint8_t b[256 * 4];
    // For example, a 1-bit file with a colour count of 0 and a 40-byte info header reads 2 × 4 = 8
    // bytes at offset 54. At most 1024 bytes are read, which is the buffer's size.
    if (!f.SeekTo(uint64_t{kFileHeaderBytes} + h.infoSize) || !f.Read(b, static_cast<int>(count * 4))) {
        SetImageFileError(IMAGE_FILE_TRUNCATED);
        return false;
    }
    // Entries are stored as blue, green, red and a reserved byte, and become opaque colours here.
    for (uint32_t i = 0; i < count; ++i) table[i] = Bpp32(255, b[4 * i + 2], b[4 * i + 1], b[4 * i]);
    return true;
}

enum class BmpKind { k24, k8Color, k8, k1 };

constexpr int BitsOf(BmpKind k) { return k == BmpKind::k24 ? 24 : k == BmpKind::k1 ? 1 : 8; }

template <BmpKind K, class Img>
bool ReadBitmap(Img& image, CFileSeek& f, int* dpi, TCallbackFunc callback) {
    SetImageFileError(IMAGE_FILE_OK);
    // Set before any check, so a caller still gets a resolution when the file is rejected.
    if (dpi) *dpi = kDefaultDpi;
    CBmpHeader h;
    if (!ReadHeaders(f, &h)) return false;
    // A negative resolution means as little as none.
    if (dpi) *dpi = PPM2dpi(std::max(h.xPelsPerMeter, 0));
    constexpr int kBits = BitsOf(K);
    // The other kinds are the system loader's.
    if (h.bitCount != kBits || h.compression != 0 || h.infoSize < kInfoHeaderBytes) {
        SetImageFileError(IMAGE_FILE_UNSUPPORTED);
        return false;
    }
    // INT32_MIN is refused because negating it below would overflow. Pixel data starting inside
    // the headers is refused as corrupt.
    if (h.width <= 0 || h.height == 0 || h.height == INT32_MIN ||
        h.offBits < uint64_t{kFileHeaderBytes} + h.infoSize) {
        SetImageFileError(IMAGE_FILE_CORRUPT);
        return false;
    }
    const bool topDown = h.height < 0;
    const int width = h.width;
    const int height = topDown ? -h.height : h.height;
    // Bytes each pixel takes in the destination image, for the size limit. 8-bit colour still
    // becomes 32-bit pixels.
    constexpr double kDestBytes = K == BmpKind::k1 ? 0.125 : K == BmpKind::k8 ? 1 : 4;
    if (!CheckImageFileSize(width, height, kDestBytes)) return false;

    TBpp32 palette[256];
    if (kBits != 24 && !ReadPalette(f, h, palette)) return false;
    TBpp8 density[256];
    if constexpr (K == BmpKind::k8) {
        // Turns each grey palette entry into ink density, so white reads as 0 and black as 255.
        // SaveBitmap8 writes 255 − value, which undoes this.
        for (int i = 0; i < 256; ++i) density[i] = Bpp8(static_cast<uint8_t>(255 - ARGB2Y2(palette[i])));
    }
    // A set pixel is the darker colour, whichever entry holds it.
    const CBitOrder bitOrder(K == BmpKind::k1 && ARGB2Y(palette[0]) < ARGB2Y(palette[1]));

    if (!image.Resize(width, height)) {
        SetImageFileError(IMAGE_FILE_MEMORY);
        return false;
    }
    // Rows are padded to a multiple of four bytes. For example, a 10-pixel row takes 30 bytes with
    // 2 bytes of padding at 24 bits, and 2 bytes with 2 bytes of padding at 1 bit.
    const int rowBytes = kBits == 1 ? (width + 7) / 8 : width * kBits / 8;
    const int padding = (4 - rowBytes % 4) % 4;
    if (!f.SeekTo(h.offBits)) {
        SetImageFileError(IMAGE_FILE_TRUNCATED);
        return false;
    }
    std::vector<uint8_t> line(static_cast<size_t>(rowBytes));
    CImageRows<Img> rows(&image);
    for (int i = 0; i < height; ++i) {
        if (!f.Read(line.data(), rowBytes)) {
            SetImageFileError(IMAGE_FILE_TRUNCATED);
            return false;
        }
        // A bottom-up file's first stored row is the image's last row.
        const int y = topDown ? i : height - 1 - i;
        auto* d = rows.Row(y);
        const uint8_t* s = line.data();
        if constexpr (K == BmpKind::k24) {
            // Stored pixels are in blue, green, red order.
            for (int x = 0; x < width; ++x, s += 3) d[x] = Bpp32(255, s[2], s[1], s[0]);
        } else if constexpr (K == BmpKind::k8Color) {
            for (int x = 0; x < width; ++x) d[x] = palette[s[x]];
        } else if constexpr (K == BmpKind::k8) {
            for (int x = 0; x < width; ++x) d[x] = density[s[x]];
        } else {
            // Each byte is remapped in place before StoreBits copies the bits, so that a set bit
            // means the darker entry.
            for (int b = 0; b < rowBytes; ++b) line[b] = bitOrder.map[line[b]];
            StoreBits(reinterpret_cast<uint8_t*>(d), line.data(), width);
        }
        // Each row is handed back to the image as soon as it is filled. A failure here means the
        // image could not take the row's memory.
        if (!rows.Store(y)) {
            SetImageFileError(IMAGE_FILE_MEMORY);
            return false;
        }
        // Skips the padding that follows each row's pixel bytes.
        if (padding) f.Seek(padding);
        CallbackPercent(callback, i, height);
    }
    return true;
}

template <BmpKind K, class Img>
bool ReadBitmapFile(Img& image, const std::wstring& path, int* dpi, TCallbackFunc callback) {
    if (dpi) *dpi = kDefaultDpi;
    CFileSeek f;
    if (!f.OpenRead(path)) {
        SetImageFileError(IMAGE_FILE_OPEN);
        return false;
    }
    return ReadBitmap<K>(image, f, dpi, callback);
}

template <int kBits, class Img>
bool SaveBitmap(Img* image, const std::wstring& path, int dpi, TCallbackFunc callback) {
    CFileReplace f;
    if (!BeginImageFile(f, image, path)) return false;
    const int width = image->Width();
    const int height = image->Height();
    int rowBytes = 0, padBits = 0;
    // Gives the padded row length and the pad bits. pixelBytes keeps only the bytes that hold
    // pixels, so the 1-bit copy never reads past the image row.
    AlignLineDWORD(width * kBits, &rowBytes, &padBits);
    const int pixelBytes = rowBytes - padBits / 8;
    const int paletteCount = kBits == 8 ? 256 : kBits == 1 ? 2 : 0;
    // The pixel data follows the headers and the 4-byte palette entries directly.
    const uint32_t offBits = kFileHeaderBytes + kInfoHeaderBytes + 4 * paletteCount;
    // Beyond this the conversion to pixels per metre would leave the int range.
    const int ppm = dpi2PPM(std::clamp(dpi, 0, 1000000));

    uint8_t head[kFileHeaderBytes + kInfoHeaderBytes] = {'B', 'M'};
    // The total file size is computed in 64 bits before being stored in the 32-bit field.
    Put32(head + 2, static_cast<uint32_t>(offBits + uint64_t(rowBytes) * uint64_t(height)));
    Put32(head + 10, offBits);
    Put32(head + 14, kInfoHeaderBytes);
    Put32(head + 18, static_cast<uint32_t>(width));
    Put32(head + 22, static_cast<uint32_t>(height));
    Put16(head + 26, 1);
    Put16(head + 28, kBits);
    Put32(head + 34, kBits == 1 ? 0 : static_cast<uint32_t>(uint64_t(rowBytes) * uint64_t(height)));
    Put32(head + 38, static_cast<uint32_t>(ppm));
    Put32(head + 42, static_cast<uint32_t>(ppm));
    Put32(head + 46, static_cast<uint32_t>(paletteCount));
    Put32(head + 50, static_cast<uint32_t>(paletteCount));
    f.Write(head, sizeof(head));
    if (paletteCount) {
        uint8_t palette[256 * 4] = {};
        for (int i = 0; i < paletteCount; ++i) {
            // For 8 bits, entry i is grey i. For 1 bit, entry 0 is black and entry 1 is white.
            const auto v = static_cast<uint8_t>(kBits == 8 ? i : i * 255);
            palette[4 * i] = palette[4 * i + 1] = palette[4 * i + 2] = v;
        }
        f.Write(palette, 4 * paletteCount);
    }

    // This is the same bit map the reader builds when entry 0 is the darker colour, so set pixels
    // are written as index 0, which is black.
    const CBitOrder blackIsZero(true);
    return WriteImageRows(f, image, rowBytes, true, callback, [&](const auto* s, uint8_t* d) {
        if constexpr (kBits == 24) {
            for (int x = 0; x < width; ++x, d += 3) {
                // Transparent parts are flattened onto white, because the file keeps no alpha.
                const TBpp32 p = OverWhite(s[x]);
                d[0] = p.b, d[1] = p.g, d[2] = p.r;
            }
        } else if constexpr (kBits == 8) {
            for (int x = 0; x < width; ++x) d[x] = static_cast<uint8_t>(255 - s[x].value);
        } else {
            const auto* bytes = reinterpret_cast<const uint8_t*>(s);
            for (int b = 0; b < pixelBytes; ++b) d[b] = blackIsZero.map[bytes[b]];
        }
    });
}

}  // namespace

// Reports the depth and compression as soon as the header is read, even when the file is then
// refused as unsupported.
bool CheckBitmapHeader(const std::wstring& path, int* bitCount, bool* compressed, bool* color) {
    SetImageFileError(IMAGE_FILE_OK);
    CFileSeek f;
    if (!f.OpenRead(path)) {
        SetImageFileError(IMAGE_FILE_OPEN);
        return false;
    }
    CBmpHeader h;
    if (!ReadHeaders(f, &h)) return false;
    if (bitCount) *bitCount = h.bitCount;
    if (compressed) *compressed = h.compression != 0;
    if ((h.bitCount != 1 && h.bitCount != 8 && h.bitCount != 24) || h.compression != 0 ||
        h.infoSize < kInfoHeaderBytes) {
        SetImageFileError(IMAGE_FILE_UNSUPPORTED);
        return false;
    }
    bool colour = false;
    if (h.bitCount == 8) {
        TBpp32 palette[256];
        if (!ReadPalette(f, h, palette)) return false;
        // True if any entry has unequal channels. Entries the file does not hold stay black, which
        // counts as grey.
        for (const TBpp32 p : palette) colour = colour || p.g != p.r || p.g != p.b;
    }
    if (color) *color = colour;
    return true;
}

template <class Img>
bool OpenBitmap24(Img& image, const std::wstring& path, int* dpi, TCallbackFunc callback) {
    return ReadBitmapFile<BmpKind::k24>(image, path, dpi, callback);
}
template <class Img>
bool OpenBitmap8Color(Img& image, const std::wstring& path, int* dpi, TCallbackFunc callback) {
    return ReadBitmapFile<BmpKind::k8Color>(image, path, dpi, callback);
}
template <class Img>
bool OpenBitmap8(Img& image, const std::wstring& path, int* dpi, TCallbackFunc callback) {
    return ReadBitmapFile<BmpKind::k8>(image, path, dpi, callback);
}
template <class Img>
bool OpenBitmap1(Img& image, const std::wstring& path, int* dpi, TCallbackFunc callback) {
    return ReadBitmapFile<BmpKind::k1>(image, path, dpi, callback);
}
template <class Img>
bool OpenBitmap24(Img& image, CFileSeek& file, int* dpi, TCallbackFunc callback) {
    return ReadBitmap<BmpKind::k24>(image, file, dpi, callback);
}
template <class Img>
bool OpenBitmap8Color(Img& image, CFileSeek& file, int* dpi, TCallbackFunc callback) {
    return ReadBitmap<BmpKind::k8Color>(image, file, dpi, callback);
}
template <class Img>
bool OpenBitmap8(Img& image, CFileSeek& file, int* dpi, TCallbackFunc callback) {
    return ReadBitmap<BmpKind::k8>(image, file, dpi, callback);
}
template <class Img>
bool OpenBitmap1(Img& image, CFileSeek& file, int* dpi, TCallbackFunc callback) {
    return ReadBitmap<BmpKind::k1>(image, file, dpi, callback);
}

// Instantiates each reader for both a path and an already open file, for every image type it
// supports.
#define KV_BMP_READER(Name, Img)                                                   \
    template bool Name(Img&, const std::wstring&, int*, TCallbackFunc); \
    template bool Name(Img&, CFileSeek&, int*, TCallbackFunc);
KV_BMP_READER(OpenBitmap24, CImage32)
KV_BMP_READER(OpenBitmap24, CImageViewWin32)
KV_BMP_READER(OpenBitmap24, Tile32)
KV_BMP_READER(OpenBitmap8Color, CImage32)
KV_BMP_READER(OpenBitmap8Color, CImageViewWin32)
KV_BMP_READER(OpenBitmap8Color, Tile32)
KV_BMP_READER(OpenBitmap8, CImage8)
KV_BMP_READER(OpenBitmap8, Tile8)
KV_BMP_READER(OpenBitmap1, CImage1)
KV_BMP_READER(OpenBitmap1, Tile1)
#undef KV_BMP_READER

namespace {

// Why the system's loader gave nothing: the file's own header tells a file
// that is no bitmap, or too large, from one the loader found damaged.
TImageFileError WhyNotLoaded(const std::wstring& path) {
    CFileSeek f;
    if (!f.OpenRead(path)) return IMAGE_FILE_OPEN;
    CBmpHeader h;
    if (!ReadHeaders(f, &h)) return ImageFileError();
    // The 12-byte header of old files holds 16-bit sides.
    const bool core = h.infoSize == 12;
    const int64_t w = core ? static_cast<uint16_t>(h.width) : h.width;
    const int64_t rows = core ? static_cast<uint16_t>(static_cast<uint32_t>(h.width) >> 16) : h.height;
    // If the size check fails, it has already recorded the reason, such as the image being too
    // large. Only a size that passes the check is blamed on damage.
    if (!CheckImageFileSize(w, rows < 0 ? -rows : rows, 4)) return ImageFileError();
    return IMAGE_FILE_CORRUPT;
}

}  // namespace

bool OpenBitmapDIB(CImage32* image, const std::wstring& path) {
    SetImageFileError(IMAGE_FILE_OK);
    if (!image) {
        SetImageFileError(IMAGE_FILE_UNSUPPORTED);
        return false;
    }
    // Loaded by the system within the configured byte limit. Only a 32-bit result is accepted.
    const CHBitmap bitmap(path, GetImageFileLimits().maxBytes);
    if (!bitmap.pixels || bitmap.bitCount != 32) {
        SetImageFileError(WhyNotLoaded(path));
        return false;
    }
    if (!image->Resize(bitmap.width, bitmap.height)) {
        ShowImageMemoryWarning(bitmap.width, bitmap.height);
        SetImageFileError(IMAGE_FILE_MEMORY);
        return false;
    }
    bitmap.Blt(image);
    // Every pixel is made fully opaque, since the alpha byte of the loaded bitmap is not used.
    image->Filter(FILTER_OR, Bpp32(0xFF000000u));
    return true;
}

bool SaveBitmap24(Tile32* image, const std::wstring& path, int dpi, TCallbackFunc callback) {
    return SaveBitmap<24>(image, path, dpi, callback);
}
bool SaveBitmap8(Tile8* image, const std::wstring& path, int dpi, TCallbackFunc callback) {
    return SaveBitmap<8>(image, path, dpi, callback);
}
bool SaveBitmap1(Tile1* image, const std::wstring& path, int dpi, TCallbackFunc callback) {
    return SaveBitmap<1>(image, path, dpi, callback);
}

}  // namespace neet
