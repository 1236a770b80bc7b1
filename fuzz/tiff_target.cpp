// The TIFF reader: the bytes are a .tif file in memory, read into tiled and
// linear destinations of the three kinds.
#include "engine/base/file.h"
#include "engine/formats/image/tiff_file.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "fuzz/image_file_checks.h"

namespace kvfuzz {

namespace {

// Reads one input into all three destination types at once; OpenTiff reports the kind it filled,
// so only that destination is checked, and a failed open checks the colour one as unread.
template <class I32, class I8, class I1>
void Read(const uint8_t* data, size_t size) {
    neet::CFileSeek f;
    FuzzCheck(f.OpenMemory(data, size), "memory opens as a file");
    I32 colour;
    I8 grey;
    I1 mono;
    int dpi = -1, kind = -1;
    const bool ok = neet::OpenTiff(&colour, &grey, &mono, &dpi, &kind, f, nullptr);
    if (!ok) {
        CheckImageRead(false, colour);
        return;
    }
    // The kind must be one of four values: 24 checks the colour image, 8 the grey, 1 the mono, and
    // 0 must come with the unsupported-file error.
    FuzzCheck(kind == 0 || kind == 1 || kind == 8 || kind == 24, "the kind found");
    if (kind == 0) {
        FuzzCheck(neet::ImageFileError() == neet::IMAGE_FILE_UNSUPPORTED, "kind 0 is a file not read");
    } else if (kind == 24) {
        CheckImageRead(true, colour);
    } else if (kind == 8) {
        CheckImageRead(true, grey);
    } else {
        CheckImageRead(true, mono);
    }
}

}  // namespace

int FuzzTiff(const uint8_t* data, size_t size) {
    // Inputs over 1 MiB (1 << 20 = 1048576 bytes) are refused with -1.
    if (size > (1u << 20)) return -1;
    SetImageBudget();
    // The same bytes go first into tiled destinations, then into linear ones.
    Read<neet::Tile32, neet::Tile8, neet::Tile1>(data, size);
    Read<neet::CImage32, neet::CImage8, neet::CImage1>(data, size);
    return 0;
}

}  // namespace kvfuzz
