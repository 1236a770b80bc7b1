/*
 * The checks and the first and last steps that this folder's readers and writers share: a size
 * check against the side limit and the byte budget, the memory warning box, the opening and commit
 * of a replaced file, and the bit-order table for packed 1-bit rows. Writers call BeginImageFile
 * first and CommitImageFile last, and each helper sets the thread's image file error when it
 * fails.
 */
#include "engine/formats/image/image_file.h"

#include <string>

#include "engine/base/bits.h"
#include "engine/base/system.h"
#include "engine/base/utility.h"
#include "engine/formats/image/image_rows.h"

namespace neet {

bool CheckImageFileSize(int64_t w, int64_t h, double bytesPerPixel) {
    if (w < 1 || h < 1) {
        SetImageFileError(IMAGE_FILE_CORRUPT);
        return false;
    }
    // The product is taken in doubles, so huge sides cannot overflow it; 4000 × 3000 at 4 bytes is
    // 48,000,000 bytes against maxBytes.
    if (w > kMaxCanvasSide || h > kMaxCanvasSide ||
        static_cast<double>(w) * static_cast<double>(h) * bytesPerPixel >
            static_cast<double>(GetImageFileLimits().maxBytes)) {
        SetImageFileError(IMAGE_FILE_TOO_LARGE);
        return false;
    }
    return true;
}

void ShowImageMemoryWarning(int w, int h) {
    // Four bytes a pixel, rounded down to whole megabytes: 2000 × 1000 gives 8,000,000 / 1,048,576
    // = 7 MB.
    const uint64_t mb = static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4 / 1048576;
    NDialog::Show(0, L"Not enough memory\n\n" + std::to_wstring(mb) + L" MB", NDialog::kWarning, NDialog::kOK);
}

bool BeginImageFile(CFileReplace& file, const void* image, const std::wstring& path) {
    SetImageFileError(IMAGE_FILE_OK);
    if (!image) {
        SetImageFileError(IMAGE_FILE_UNSUPPORTED);
        return false;
    }
    if (!file.Open(path)) {
        SetImageFileError(IMAGE_FILE_OPEN);
        return false;
    }
    return true;
}

bool CommitImageFile(CFileReplace& file) {
    if (file.WriteError() || !file.Commit()) {
        SetImageFileError(IMAGE_FILE_WRITE);
        return false;
    }
    return true;
}

CBitOrder::CBitOrder(bool invert) {
    for (int i = 0; i < 256; ++i) {
        auto b = static_cast<uint8_t>(i);
        BitUpsideDown8(&b);
        map[i] = invert ? static_cast<uint8_t>(~b) : b;
    }
}

}  // namespace neet
