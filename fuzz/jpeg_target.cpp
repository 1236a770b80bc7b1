// The JPEG reader: the bytes are a JPEG file in memory. What it reads is
// opaque; what it refuses gives its reason; and a read image encodes again.
#include <cstdlib>

#include "engine/formats/image/jpeg_file.h"
#include "engine/image/image.h"
#include "fuzz/image_file_checks.h"

namespace kvfuzz {

int FuzzJpeg(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return -1;
    SetImageBudget();
    neet::CImage32 image;
    const bool ok = neet::LoadJpegStream(&image, data, static_cast<int>(size));
    CheckImageRead(ok, image);
    if (!ok) return 0;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) FuzzCheck(neet::A32(image.PixelGet(x, y)) == 255, "read opaque");
    if (static_cast<int64_t>(image.Width()) * image.Height() > (1 << 20)) return 0;
    uint8_t* bytes = nullptr;
    int length = 0;
    FuzzCheck(neet::SaveJpegStream(&image, 75, &bytes, &length) && length > 0, "what was read encodes");
    std::free(bytes);
    return 0;
}

}  // namespace kvfuzz
