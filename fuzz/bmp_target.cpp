// The bitmap readers: the bytes are a .bmp file in memory, read by each of
// the four readers (all but one refuse it by its bit count).
#include "engine/base/file.h"
#include "engine/formats/image/bmp_file.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "fuzz/image_file_checks.h"

namespace kvfuzz {

namespace {

template <class Img>
void Read(bool (*reader)(Img&, neet::CFileSeek&, int*, neet::TCallbackFunc), const uint8_t* data, size_t size) {
    neet::CFileSeek f;
    FuzzCheck(f.OpenMemory(data, size), "memory opens as a file");
    Img image;
    int dpi = -1;
    CheckImageRead(reader(image, f, &dpi, nullptr), image);
    FuzzCheck(dpi >= 0, "the resolution is always set, and never negative");
}

}  // namespace

int FuzzBmp(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return -1;
    SetImageBudget();
    Read<neet::Tile32>(neet::OpenBitmap24, data, size);
    Read<neet::CImage32>(neet::OpenBitmap8Color, data, size);
    Read<neet::Tile8>(neet::OpenBitmap8, data, size);
    Read<neet::Tile1>(neet::OpenBitmap1, data, size);
    Read<neet::CImage1>(neet::OpenBitmap1, data, size);
    return 0;
}

}  // namespace kvfuzz
