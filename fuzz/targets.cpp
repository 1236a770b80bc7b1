/*
 * Holds the one table of named targets that Targets() hands to the fuzzer programs and the corpus
 * replay, and the helpers the targets share. CMemoryFile puts bytes into a memfd that readers open
 * by its /proc path. FuzzCheck aborts on a failed check, so the input is kept as a crash.
 * FuzzWorkDir makes one temporary folder per process and removes it at exit.
 */
#include "fuzz/targets.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace kvfuzz {

namespace {

// The libFuzzer program keeps the last entry whose name equals KV_FUZZ_TARGET, so a repeated name
// would hide the earlier target; each name is also its corpus folder.
constexpr FuzzTarget kTargets[] = {
    {"config_file", FuzzConfigFile},
    {"main_config", FuzzMainConfig},
    {"lock_list", FuzzLockList},
    {"shortcut_xml", FuzzShortcutXml},
    {"zlib", FuzzZlib},
    {"text", FuzzText},
    {"bit_buffer", FuzzBitBuffer},
    {"png", FuzzPng},
    {"bmp", FuzzBmp},
    {"tiff", FuzzTiff},
    {"jpeg", FuzzJpeg},
    {"embedded_profile", FuzzEmbeddedProfile},
    {"obj", FuzzObj},
    {"mqo", FuzzMqo},
    {"instance_frame", FuzzInstanceFrame},
    {"pac_decode", FuzzPacDecode},
    {"tile_stream", FuzzTileStream},
    {"text_property", FuzzTextProperty},
    {"layer_overlay", FuzzLayerOverlay},
    {"kvi_open", FuzzKviOpen},
    {"kvp_open", FuzzKvpOpen},
    {"rvl_open", FuzzRvlOpen},
};

}  // namespace

std::span<const FuzzTarget> Targets() { return kTargets; }

CMemoryFile::CMemoryFile(const uint8_t* data, size_t size) : fd_(::memfd_create("kv-fuzz", MFD_CLOEXEC)) {
    FuzzCheck(fd_ >= 0, "a memory file");
    // write may take fewer bytes than asked, so it loops until all are in, and a return of 0 or -1
    // aborts instead of spinning; with size 0 the file stays empty.
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd_, data + done, size - done);
        FuzzCheck(n > 0, "the memory file takes the bytes");
        done += static_cast<size_t>(n);
    }
}

CMemoryFile::~CMemoryFile() { ::close(fd_); }

std::wstring CMemoryFile::Path() const {
    const std::string path = "/proc/self/fd/" + std::to_string(fd_);
    // The path holds only ASCII, so widening each byte gives the same text as a UTF-8 decode
    // would.
    return std::wstring(path.begin(), path.end());
}

// Seeking to the end returns the file's length and leaves the descriptor's offset there.
long CMemoryFile::Size() const { return static_cast<long>(::lseek(fd_, 0, SEEK_END)); }

void FuzzCheck(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

// The folder is made on the first call only; every later call returns the same path.
const std::string& FuzzWorkDir() {
    static const std::string dir = [] {
        std::string t = (std::filesystem::temp_directory_path() / "kv-fuzz-XXXXXX").string();
        // mkdtemp rewrites the XXXXXX in place, so t then holds the folder's real name.
        FuzzCheck(::mkdtemp(t.data()) != nullptr, "a temporary folder");
        return t;
    }();
    // Registered after dir is made, so it runs before dir is destroyed.
    static const int removed = std::atexit([] { std::filesystem::remove_all(FuzzWorkDir()); });
    (void)removed;
    return dir;
}

}  // namespace kvfuzz
