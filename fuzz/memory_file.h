// A memory file holding given bytes, reached through its /proc path as a
// document on disk would be: for the targets whose readers take paths.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/text.h"
#include "fuzz/targets.h"

namespace kvfuzz {

// Closed at scope end.
class CMemoryFile {
public:
    CMemoryFile(const uint8_t* data, size_t size) : fd_(::memfd_create("kv-fuzz", MFD_CLOEXEC)) {
        FuzzCheck(fd_ >= 0, "a memory file");
        for (size_t done = 0; done < size;) {
            const ssize_t n = ::write(fd_, data + done, size - done);
            FuzzCheck(n > 0, "the memory file takes the bytes");
            done += static_cast<size_t>(n);
        }
    }
    ~CMemoryFile() { ::close(fd_); }
    CMemoryFile(const CMemoryFile&) = delete;
    CMemoryFile& operator=(const CMemoryFile&) = delete;
    std::wstring Path() const { return neet::utf8_to_unicode("/proc/self/fd/" + std::to_string(fd_)); }
    off_t Size() const { return ::lseek(fd_, 0, SEEK_END); }

private:
    int fd_;
};

}  // namespace kvfuzz
