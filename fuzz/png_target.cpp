// The PNG reader: the bytes are a PNG file in memory, decoded into a 32-bit
// tiled and linear image and, when the decoder delivers 8 bits, an 8-bit one.
#include "engine/formats/image/png_file.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "fuzz/image_file_checks.h"

namespace kvfuzz {

namespace {

template <class Img>
void Decode(const uint8_t* data, int size, bool grey) {
    CPngDecoder d;
    if (!d.OpenBuffer(data, size)) {
        FuzzCheck(neet::ImageFileError() != neet::IMAGE_FILE_OK && d.png == nullptr, "a refused file gives its reason");
        return;
    }
    FuzzCheck(d.bpp == 8 || d.bpp == 24 || d.bpp == 32, "the delivered depth");
    FuzzCheck(d.resolution == 600, "every PNG reports 600 dpi");
    Img image;
    bool ok;
    if constexpr (std::is_same_v<typename Img::PixelType, neet::TBpp8>) {
        if (!grey) return;
        ok = DecodePng8(&d, &image, nullptr);
    } else {
        ok = DecodePng32(&d, &image, nullptr);
    }
    CheckImageRead(ok, image);
    if (ok) FuzzCheck(image.Width() == static_cast<int>(d.width), "the image has the file's width");
}

}  // namespace

int FuzzPng(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return -1;
    SetImageBudget();
    const int n = static_cast<int>(size);
    bool grey = false;
    {
        CPngDecoder probe;
        grey = probe.OpenBuffer(data, n) && probe.bpp == 8;
    }
    Decode<neet::Tile32>(data, n, grey);
    Decode<neet::CImage32>(data, n, grey);
    Decode<neet::Tile8>(data, n, grey);
    return 0;
}

}  // namespace kvfuzz
