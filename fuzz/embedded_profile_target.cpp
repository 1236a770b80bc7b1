// The profile finders of opened images: the bytes are read as a PNG and as a
// JPEG file. Whatever they hold, a found profile stays within its bounds (the
// inflate limit, or the file's own size for the joined JPEG segments) and a
// miss leaves the output as it was.
#include <vector>

#include "engine/document/embedded_profile.h"
#include "fuzz/targets.h"

namespace kvfuzz {

int FuzzEmbeddedProfile(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> file(data, size);
    const std::vector<uint8_t> untouched = {1, 2, 3};

    std::vector<uint8_t> png = untouched;
    if (neet::FindPngProfile(file, &png))
        FuzzCheck(png.size() <= neet::kMaxEmbeddedProfile, "an inflated profile keeps the limit");
    else
        FuzzCheck(png == untouched, "a PNG without a profile leaves the output");

    std::vector<uint8_t> jpeg = untouched;
    if (neet::FindJpegProfile(file, &jpeg))
        FuzzCheck(!jpeg.empty() && jpeg.size() <= size, "joined segments come from the file");
    else
        FuzzCheck(jpeg == untouched, "a JPEG without a profile leaves the output");
    return 0;
}

}  // namespace kvfuzz
