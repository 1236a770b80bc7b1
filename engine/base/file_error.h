// What every file reader and writer shares: the reason the latest one on this
// thread failed, and the limits that refuse a file before memory is spent on
// what it declares.
//
// Files come from anywhere, so every reader treats its input as hostile: no
// read outside a buffer, no endless loop, no allocation sized by a number the
// file gave without checking it first. Results stay booleans; FileError()
// says why one was false.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace neet {

enum TFileError : int {
    FILE_OK = 0,
    FILE_OPEN,         // the file could not be opened or created
    FILE_FORMAT,       // not a file of this format, or a name the format cannot hold
    FILE_TRUNCATED,    // the file ends before its data does
    FILE_CORRUPT,      // damaged or contradictory data
    FILE_TOO_LARGE,    // more than a limit of FileLimits allows
    FILE_UNSUPPORTED,  // a sound file of a kind the reader does not take
    FILE_MEMORY,       // memory ran out
    FILE_WRITE,        // a write failed
};

// Why the latest reader or writer on the calling thread failed; FILE_OK after
// a success (a few successes leave a remark, as their functions say).
TFileError FileError();
void SetFileError(TFileError error);
// The enumerator's name without its prefix ("TRUNCATED"), for messages and tests.
const char* FileErrorName(TFileError error);
// Sets the reason and answers false: return FileFail(FILE_TRUNCATED);
inline bool FileFail(TFileError error) {
    SetFileError(error);
    return false;
}

// A buffer of the C allocator, as the readers hand payloads to callers that
// release them with free.
struct CFreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using MallocBytes = std::unique_ptr<uint8_t, CFreeDeleter>;

// The limits every reader checks before it allocates. A field of 0 stands for
// its default, which GetFileLimits fills in.
struct FileLimits {
    // The memory one open may take for what it decodes (the pixels of an
    // image, the tiles of a document's layers): half the physical memory, at
    // least 256 MiB.
    uint64_t maxBytes = 0;
    // The decompressed bytes of one compressed chunk of a container: 2 GiB.
    uint64_t maxChunk = 0;
    // The largest side, in pixels, a file may declare for a layer or an
    // image it carries: four times the largest canvas side.
    int32_t maxSide = 0;
};
FileLimits GetFileLimits();
// Fields of 0 restore their defaults.
void SetFileLimits(const FileLimits& limits);

// The memory budget of one open: what the reader may still allocate for the
// document it builds. Readers of one open share one budget; a reader given
// none starts a budget of its own from FileLimits::maxBytes.
class CFileBudget {
public:
    CFileBudget();
    explicit CFileBudget(uint64_t bytes) : left_(bytes) {}

    uint64_t Left() const { return left_; }
    bool Fits(uint64_t bytes) const { return bytes <= left_; }
    // Spends the bytes; false (nothing spent) when fewer are left.
    bool Take(uint64_t bytes) {
        if (bytes > left_) return false;
        left_ -= bytes;
        return true;
    }

private:
    uint64_t left_;
};

}  // namespace neet
