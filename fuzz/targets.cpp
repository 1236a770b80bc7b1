#include "fuzz/targets.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace kvfuzz {

namespace {

constexpr FuzzTarget kTargets[] = {
    {"config_file", FuzzConfigFile},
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
};

}  // namespace

std::span<const FuzzTarget> Targets() { return kTargets; }

void FuzzCheck(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

const std::string& FuzzWorkDir() {
    static const std::string dir = [] {
        std::string t = (std::filesystem::temp_directory_path() / "kv-fuzz-XXXXXX").string();
        FuzzCheck(::mkdtemp(t.data()) != nullptr, "a temporary folder");
        return t;
    }();
    // Registered after dir is made, so it runs before dir is destroyed.
    static const int removed = std::atexit([] { std::filesystem::remove_all(FuzzWorkDir()); });
    (void)removed;
    return dir;
}

}  // namespace kvfuzz
