// Rows between image files and the engine's images, for the readers and
// writers of this folder. A row is reached in place in a linear image and
// through a full-width row buffer in a tiled one, whose segments go back
// only into tiles that need them, so tiles stay flat where the pixels equal
// their flat value.
//
// Nothing here may live in a frame that a library's error jump leaves: these
// objects belong to the frame that calls the library.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/file.h"
#include "engine/base/thread.h"
#include "engine/formats/image/image_file.h"
#include "engine/image/blend_pixel.h"
#include "engine/image/fill.h"
#include "engine/image/image.h"
#include "engine/image/point_access.h"

namespace neet {

template <class Img>
class CImageRows {
public:
    using P = typename Img::PixelType;

    // For an image of its final size.
    explicit CImageRows(Img* image) : image_(image) {
        if constexpr (TiledImage<Img>) buffer_.resize(static_cast<size_t>(image->Cols()) * Img::kSegmentBytes);
    }

    // Row y with the image's pixels (a flat tile gives its flat value), valid
    // until the next call. A reader changes it in place and hands it back with
    // Store. 1-bit rows are packed bytes, pixel x at bit x mod 8.
    P* Row(int y) {
        if constexpr (TiledImage<Img>) {
            auto* row = reinterpret_cast<P*>(buffer_.data());
            image_->CachePush(row, 0, y, image_->Width());
            return row;
        } else {
            return image_->PixelAddress(0, y);
        }
    }

    // Stores row y; false when a tile it needs cannot be allocated.
    bool Store(int y) {
        if constexpr (TiledImage<Img>) {
            const int row = y >> kTileShift;
            const int yy = y & kTileMask;
            constexpr int kBytes = Img::kSegmentBytes;
            for (int c = 0; c < image_->Cols(); ++c) {
                const uint8_t* seg = buffer_.data() + static_cast<size_t>(c) * kBytes;
                auto* tile = image_->Tile(c, row);
                if (tile == nullptr) {
                    uint8_t flat[kBytes];
                    FillTileLine(flat, kBytes, image_->TileColor(c, row));
                    if (std::memcmp(seg, flat, kBytes) == 0) continue;
                    tile = image_->TileAllocNC(c, row);
                    if (tile == nullptr) return false;
                }
                std::memcpy(tile->PixelAddress(0, yy), seg, kBytes);
            }
        } else {
            (void)y;
        }
        return true;
    }

private:
    Img* image_;
    std::vector<uint8_t> buffer_;
};

// Writes the first `bits` pixels of a packed 1-bit row from src; the bits of
// the last byte that lie beyond them become 0, as in a new image.
inline void StoreBits(uint8_t* dst, const uint8_t* src, int bits) {
    const int whole = bits / 8;
    std::memcpy(dst, src, static_cast<size_t>(whole));
    if (const int rest = bits % 8) dst[whole] = static_cast<uint8_t>(src[whole] & ((1u << rest) - 1));
}

// The pixel composited over opaque white, for files that hold no transparency.
inline TBpp32 OverWhite(TBpp32 p) {
    // Opaque and empty pixels, most of a page, skip the blend.
    if (p.a == 255) return p;
    TBpp32 white(0xFFFFFFFFu);
    if (p.a != 0) PixelSet(&white, &p, 255);
    return white;
}

// Bytes of a packed 1-bit row with the bit order reversed (the file's leftmost
// pixel in the highest bit), inverted when asked: a table for each byte value.
struct CBitOrder {
    uint8_t map[256];
    explicit CBitOrder(bool invert);
};

// The start of every writer: the error cleared, an image to write, and the
// new file beside the target opened (else OPEN).
bool BeginImageFile(CFileReplace& file, const void* image, const std::wstring& path);
// The end of every writer: the new file takes the target's place unless a
// write failed (WRITE).
bool CommitImageFile(CFileReplace& file);

// Writes the image's rows in file order (from the bottom when asked), each
// turned into rowBytes file bytes by convert(row, bytes), then commits.
template <class Img, class Convert>
bool WriteImageRows(CFileReplace& file, Img* image, int rowBytes, bool bottomUp, TCallbackFunc callback,
                    Convert convert) {
    const int height = image->Height();
    std::vector<uint8_t> line(static_cast<size_t>(rowBytes), 0);
    CImageRows<Img> rows(image);
    for (int i = 0; i < height && !file.WriteError(); ++i) {
        convert(rows.Row(bottomUp ? height - 1 - i : i), line.data());
        file.Write(line.data(), rowBytes);
        CallbackPercent(callback, i, height);
    }
    return CommitImageFile(file);
}

}  // namespace neet
