// The layer tile readers: byte 0 chooses the depth (bits 0-1: 64, 32, 8 or 1
// bits), the form (bit 2: the tile stream or the row stream), the writer's
// compression (bit 3: zlib or snappy) and the threads (bit 4: the fan-out or
// one thread); the rest is the payload, read into a 200 × 150 layer (four
// tiles, three cut by its edges). What was read must pack and read back to
// the same pixels.
#include <string>

#include "engine/base/file.h"
#include "engine/base/file_error.h"
#include "engine/base/text.h"
#include "engine/base/thread.h"
#include "engine/formats/pac/tile_stream.h"
#include "engine/image/image_tile.h"
#include "fuzz/targets.h"

namespace kvfuzz {

namespace {

template <class TImage>
bool SamePixels(const TImage& a, const TImage& b) {
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (!(a.PixelGet(x, y) == b.PixelGet(x, y))) return false;
    return true;
}

constexpr int kWidth = 200, kHeight = 150;

template <class TImage>
void Read(uint8_t mode, const uint8_t* payload, size_t size) {
    const bool rows = (mode & 4) != 0;
    TImage image;
    FuzzCheck(image.Resize(kWidth, kHeight), "the layer is sized");
    neet::CFileBudget budget(uint64_t{16} << 20);
    const bool ok = rows ? neet::ExtractPackedTile(image, payload, size)
                         : neet::ExtractPackedTile2(image, payload, size, &budget);
    FuzzCheck(ok == (neet::FileError() == neet::FILE_OK), "a result with its reason");
    FuzzCheck(image.AllocatedTileCount() <= image.TileCount(), "tiles only inside the grid");

    // Whatever was read goes through the writer and back unchanged, once its
    // tiles are optimised as a save does first (a read that failed half-way
    // leaves some as they were decoded).
    for (int row = 0; row < image.Rows(); ++row)
        for (int col = 0; col < image.Cols(); ++col) image.OptimizeTile(col, row, true);
    const std::wstring path = neet::utf8_to_unicode(FuzzWorkDir() + "/tiles");
    neet::CFileSeek out;
    FuzzCheck(out.OpenWrite(path), "the stream's file opens");
    FuzzCheck(neet::GetPackedTile2(image, out, (mode & 8) != 0), "every tile packs");
    out.Close();
    neet::CFileRead in;
    FuzzCheck(in.Open(path), "the stream reads back");
    TImage back;
    FuzzCheck(back.Resize(kWidth, kHeight), "the copy is sized");
    FuzzCheck(neet::ExtractPackedTile2(back, in.Data(), in.Size()), "our own stream reads");
    FuzzCheck(SamePixels(image, back), "packing keeps every pixel");
}

}  // namespace

int FuzzTileStream(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return -1;
    const bool rows = (data[0] & 4) != 0;
    switch (data[0] & 3) {
    case 0: Read<neet::Tile64>(rows, data + 1, size - 1); break;
    case 1: Read<neet::Tile32>(rows, data + 1, size - 1); break;
    case 2: Read<neet::Tile8>(rows, data + 1, size - 1); break;
    default: Read<neet::Tile1>(rows, data + 1, size - 1); break;
    }
    return 0;
}

}  // namespace kvfuzz
