/*
 * Keeps the reason the latest file operation on each thread failed, and the process-wide file
 * limits. The limits are atomics in which 0 means "use the default". GetFileLimits fills each zero
 * field when it is read, but stores back only maxBytes, so the physical memory is queried once.
 * CFileBudget starts each budget from that maxBytes.
 */
#include "engine/base/file_error.h"

#include <unistd.h>

#include <atomic>

#include "engine/base/utility.h"

namespace neet {

namespace {

// thread_local, so a failure on one thread never changes what FileError reports on another.
thread_local TFileError t_error = FILE_OK;
std::atomic<uint64_t> g_maxBytes{0};
std::atomic<uint64_t> g_maxChunk{0};
std::atomic<int32_t> g_maxSide{0};

// Half of physical memory, never below 256 MiB: 8 GiB gives 4 GiB, and 300 MiB gives 256 MiB. When
// sysconf reports nothing usable (a value of 0 or less), the floor is used alone.
uint64_t DefaultBudget() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    constexpr uint64_t kFloor = 256ull << 20;
    if (pages <= 0 || pageSize <= 0) return kFloor;
    const uint64_t half = static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) / 2;
    return half > kFloor ? half : kFloor;
}

constexpr uint64_t kDefaultChunk = uint64_t{2} << 30;
constexpr int32_t kDefaultSide = 4 * kMaxCanvasSide;

}  // namespace

TFileError FileError() { return t_error; }
void SetFileError(TFileError error) { t_error = error; }

const char* FileErrorName(TFileError error) {
    switch (error) {
    case FILE_OK: return "OK";
    case FILE_OPEN: return "OPEN";
    case FILE_FORMAT: return "FORMAT";
    case FILE_TRUNCATED: return "TRUNCATED";
    case FILE_CORRUPT: return "CORRUPT";
    case FILE_TOO_LARGE: return "TOO_LARGE";
    case FILE_UNSUPPORTED: return "UNSUPPORTED";
    case FILE_MEMORY: return "MEMORY";
    case FILE_WRITE: return "WRITE";
    }
    // Reached only for a value that is none of the enumerators, such as an int cast to TFileError.
    return "?";
}

FileLimits GetFileLimits() {
    uint64_t bytes = g_maxBytes.load(std::memory_order_relaxed);
    // A later SetFileLimits with a maxBytes of 0 clears this cached value, and the next call
    // computes it again.
    if (bytes == 0) {
        bytes = DefaultBudget();
        g_maxBytes.store(bytes, std::memory_order_relaxed);
    }
    const uint64_t chunk = g_maxChunk.load(std::memory_order_relaxed);
    const int32_t side = g_maxSide.load(std::memory_order_relaxed);
    // A negative side also falls back to the default, because only a value above 0 counts as set.
    return FileLimits{bytes, chunk != 0 ? chunk : kDefaultChunk, side > 0 ? side : kDefaultSide};
}

void SetFileLimits(const FileLimits& limits) {
    g_maxBytes.store(limits.maxBytes, std::memory_order_relaxed);
    g_maxChunk.store(limits.maxChunk, std::memory_order_relaxed);
    g_maxSide.store(limits.maxSide, std::memory_order_relaxed);
}

CFileBudget::CFileBudget() : left_(GetFileLimits().maxBytes) {}

}  // namespace neet
