#include "engine/formats/image/image_file.h"

#include <unistd.h>

#include <atomic>
#include <string>

#include "engine/base/bits.h"
#include "engine/base/system.h"
#include "engine/base/utility.h"
#include "engine/formats/image/image_rows.h"

namespace neet {

namespace {

thread_local TImageFileError t_error = IMAGE_FILE_OK;
std::atomic<uint64_t> g_maxBytes{0};

uint64_t DefaultBudget() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    constexpr uint64_t kFloor = 256ull << 20;
    if (pages <= 0 || pageSize <= 0) return kFloor;
    const uint64_t half = static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) / 2;
    return half > kFloor ? half : kFloor;
}

}  // namespace

TImageFileError ImageFileError() { return t_error; }
void SetImageFileError(TImageFileError error) { t_error = error; }

const char* ImageFileErrorName(TImageFileError error) {
    switch (error) {
        case IMAGE_FILE_OK: return "OK";
        case IMAGE_FILE_OPEN: return "OPEN";
        case IMAGE_FILE_FORMAT: return "FORMAT";
        case IMAGE_FILE_TRUNCATED: return "TRUNCATED";
        case IMAGE_FILE_CORRUPT: return "CORRUPT";
        case IMAGE_FILE_TOO_LARGE: return "TOO_LARGE";
        case IMAGE_FILE_UNSUPPORTED: return "UNSUPPORTED";
        case IMAGE_FILE_MEMORY: return "MEMORY";
        case IMAGE_FILE_WRITE: return "WRITE";
    }
    return "?";
}

ImageFileLimits GetImageFileLimits() {
    uint64_t bytes = g_maxBytes.load(std::memory_order_relaxed);
    if (bytes == 0) {
        bytes = DefaultBudget();
        g_maxBytes.store(bytes, std::memory_order_relaxed);
    }
    return ImageFileLimits{bytes};
}

void SetImageFileLimits(const ImageFileLimits& limits) {
    g_maxBytes.store(limits.maxBytes, std::memory_order_relaxed);
}

bool CheckImageFileSize(int64_t w, int64_t h, double bytesPerPixel) {
    if (w < 1 || h < 1) {
        SetImageFileError(IMAGE_FILE_CORRUPT);
        return false;
    }
    if (w > kMaxCanvasSide || h > kMaxCanvasSide ||
        static_cast<double>(w) * static_cast<double>(h) * bytesPerPixel >
            static_cast<double>(GetImageFileLimits().maxBytes)) {
        SetImageFileError(IMAGE_FILE_TOO_LARGE);
        return false;
    }
    return true;
}

void ShowImageMemoryWarning(int w, int h) {
    const uint64_t mb = static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4 / 1048576;
    NDialog::Show(0, L"Not enough memory\n\n" + std::to_wstring(mb) + L" MB", NDialog::kWarning, NDialog::kOK);
}

bool BeginImageFile(CFileSeek& file, const void* image, const std::wstring& path) {
    SetImageFileError(IMAGE_FILE_OK);
    if (!image) {
        SetImageFileError(IMAGE_FILE_UNSUPPORTED);
        return false;
    }
    if (!file.OpenReplace(path)) {
        SetImageFileError(IMAGE_FILE_OPEN);
        return false;
    }
    return true;
}

bool CommitImageFile(CFileSeek& file) {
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
