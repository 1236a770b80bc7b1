/*
 * Makes and describes bitmaps in the shared handle table beyond the plain 32-bit kind. These are
 * sections of 1, 8, 24 or 32 bits from a BITMAPINFO, and 32-bit bottom-up bitmaps decoded from BMP
 * files. It also checks whether a block of packed DIB memory holds a whole bitmap. Each maker
 * allocates zeroed, DibStride-padded rows through NewBitmap and registers the result with
 * detail::AddBitmap. GetObjectW reads any registered bitmap back.
 */
#include "platform/win/dib_section.h"

#include <QImage>
#include <QImageReader>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/win/gdi_internal.h"

namespace win {

namespace {

using detail::Bitmap;

// QImage addresses rows with int byte counts; every section stays wrappable.
constexpr std::uint64_t kMaxSectionBytes = 0x7FFFFFFF;

// Pixels are zero-filled. A size over kMaxSectionBytes, or a non-positive side, gives null.
std::unique_ptr<Bitmap> NewBitmap(int width, int height, int bitCount, bool topDown) {
    if (width <= 0 || height <= 0) return nullptr;
    const std::uint64_t stride = DibStride(width, bitCount);
    const std::uint64_t bytes = stride * std::uint64_t(height);
    if (bytes > kMaxSectionBytes) return nullptr;
    auto bmp = std::make_unique<Bitmap>();
    bmp->bits = static_cast<std::uint8_t*>(std::calloc(bytes, 1));
    if (bmp->bits == nullptr) return nullptr;
    bmp->width = width;
    bmp->height = height;
    bmp->bitCount = bitCount;
    bmp->stride = stride;
    bmp->topDown = topDown;
    return bmp;
}

}  // namespace

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, unsigned usage, void** bits, void*, std::uint32_t) {
    if (bits != nullptr) *bits = nullptr;
    if (info == nullptr || usage != DIB_RGB_COLORS) return 0;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const int bitCount = h.biBitCount;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biCompression != BI_RGB) return 0;
    if (bitCount != 1 && bitCount != 8 && bitCount != 24 && bitCount != 32) return 0;
    // Negating the lowest int32 would overflow, so that height is refused before the sign is used.
    if (h.biHeight == INT32_MIN) return 0;
    // A negative height marks a top-down section of the same absolute height.
    auto bmp = NewBitmap(h.biWidth, h.biHeight < 0 ? -h.biHeight : h.biHeight, bitCount, h.biHeight < 0);
    if (!bmp) return 0;
    if (bitCount <= 8) {
        const int full = 1 << bitCount;
        // The colour count is biClrUsed capped at 2^bitCount, or the full 2^bitCount when it is 0.
        // Example: 8 bits and biClrUsed 0 give 256 entries, copied from biSize bytes past the
        // header.
        bmp->colors = h.biClrUsed == 0 ? full : int(std::min<std::uint32_t>(h.biClrUsed, full));
        std::memcpy(bmp->table, reinterpret_cast<const std::uint8_t*>(info) + h.biSize,
                    sizeof(RGBQUAD) * std::size_t(bmp->colors));
    }
    // Taken before the move, since bmp is empty afterwards.
    void* pixels = bmp->bits;
    const HBITMAP id = detail::AddBitmap(std::move(bmp));
    if (id != 0 && bits != nullptr) *bits = pixels;
    return id;
}

// Fills a whole DIBSECTION when size allows, otherwise only its BITMAP part. The returned size
// tells which.
int GetObjectW(HGDIOBJ obj, int size, void* out) {
    const Bitmap* b = detail::FindBitmap(obj);
    if (b == nullptr || out == nullptr || size < int(sizeof(BITMAP))) return 0;
    DIBSECTION ds{};
    ds.dsBm.bmWidth = b->width;
    ds.dsBm.bmHeight = b->height;
    ds.dsBm.bmWidthBytes = std::int32_t(b->stride);
    ds.dsBm.bmPlanes = 1;
    ds.dsBm.bmBitsPixel = std::uint16_t(b->bitCount);
    ds.dsBm.bmBits = b->bits;
    ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
    ds.dsBmih.biWidth = b->width;
    // Top-down bitmaps report a negative height, as CreateDIBSection takes them.
    ds.dsBmih.biHeight = b->topDown ? -b->height : b->height;
    ds.dsBmih.biPlanes = 1;
    ds.dsBmih.biBitCount = std::uint16_t(b->bitCount);
    ds.dsBmih.biCompression = BI_RGB;
    ds.dsBmih.biSizeImage = std::uint32_t(b->stride * std::size_t(b->height));
    ds.dsBmih.biClrUsed = std::uint32_t(b->colors);
    if (size >= int(sizeof(DIBSECTION))) {
        std::memcpy(out, &ds, sizeof(DIBSECTION));
        return sizeof(DIBSECTION);
    }
    std::memcpy(out, &ds.dsBm, sizeof(BITMAP));
    return sizeof(BITMAP);
}

HBITMAP LoadImageW(HINSTANCE instance, const wchar_t* name, unsigned type, int cx, int cy, unsigned flags,
                   std::uint64_t maxBytes) {
    // Only files are loaded: a zero instance, IMAGE_BITMAP and LR_LOADFROMFILE are all required.
    if (instance != 0 || name == nullptr || type != IMAGE_BITMAP || (flags & LR_LOADFROMFILE) == 0) return 0;
    QImageReader reader(QString::fromWCharArray(name), "bmp");
    // The header alone gives the size; nothing is decoded before it is checked.
    const QSize size = reader.size();
    const auto sideOk = [](int v) { return v >= 1 && v <= kMaxBitmapSide; };
    if (!sideOk(size.width()) || !sideOk(size.height())) return 0;
    const bool scale = cx > 0 && cy > 0;
    if (scale && (!sideOk(cx) || !sideOk(cy))) return 0;
    const std::uint64_t decoded = std::uint64_t(size.width()) * std::uint64_t(size.height()) * 4;
    // maxBytes bounds both the decoded image and the scaled result at 4 bytes per pixel.
    const std::uint64_t result = scale ? std::uint64_t(cx) * std::uint64_t(cy) * 4 : decoded;
    if (decoded > maxBytes || result > maxBytes) return 0;

    const int previousLimit = QImageReader::allocationLimit();
    // The reader's limit is in megabytes, rounded up. Example: 10,485,760 decoded bytes give 10 +
    // 1 = 11. The process-wide limit is put back right after the read.
    const std::uint64_t megabytes = std::min<std::uint64_t>((decoded >> 20) + 1, 0x7FFFFFFF);
    QImageReader::setAllocationLimit(int(megabytes));
    QImage image = reader.read();
    QImageReader::setAllocationLimit(previousLimit);
    if (image.isNull()) return 0;
    if (scale) image = image.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    image = image.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) return 0;

    // The result is marked bottom-up, and each image row y is copied into Row(y).
    auto bmp = NewBitmap(image.width(), image.height(), 32, false);
    if (!bmp) return 0;
    for (int y = 0; y < image.height(); ++y) std::memcpy(bmp->Row(y), image.constScanLine(y), bmp->stride);
    return detail::AddBitmap(std::move(bmp));
}

bool ParsePackedDib(const void* data, std::size_t bytes, PackedDib* out) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    // The header is copied out with memcpy, since data need not be aligned.
    if (p == nullptr || bytes < sizeof(BITMAPINFOHEADER)) return false;
    BITMAPINFOHEADER h;
    std::memcpy(&h, p, sizeof h);
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > bytes) return false;
    const std::int64_t height = h.biHeight < 0 ? -std::int64_t(h.biHeight) : std::int64_t(h.biHeight);
    if (h.biWidth < 1 || h.biWidth > kMaxBitmapSide || height < 1 || height > kMaxBitmapSide) return false;
    const int bitCount = h.biBitCount;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return false;
    const bool fields = h.biCompression == BI_BITFIELDS;
    if (h.biCompression != BI_RGB && !(fields && (bitCount == 16 || bitCount == 32))) return false;
    // Without biClrUsed, 8 bits or fewer mean a full table and higher depths none. Example: an
    // 8-bit header of 40 bytes puts the pixels at 40 + 4 × 256 = 1064.
    const std::uint32_t colors = h.biClrUsed != 0 ? h.biClrUsed : (bitCount <= 8 ? 1u << bitCount : 0u);
    if (colors > 256) return false;
    // BI_BITFIELDS adds three 4-byte masks between the table and the pixels.
    const std::uint64_t bitsOffset = std::uint64_t(h.biSize) + 4ull * colors + (fields ? 12 : 0);
    const std::uint64_t stride = DibStride(h.biWidth, bitCount);
    // Every row must lie within bytes. A null out only checks the block.
    if (bitsOffset + stride * std::uint64_t(height) > bytes) return false;
    if (out != nullptr) {
        out->width = h.biWidth;
        out->height = int(height);
        out->topDown = h.biHeight < 0;
        out->bitCount = bitCount;
        out->compression = h.biCompression;
        out->colors = int(colors);
        out->tableOffset = h.biSize;
        out->bitsOffset = std::size_t(bitsOffset);
        out->stride = std::size_t(stride);
    }
    return true;
}

}  // namespace win
