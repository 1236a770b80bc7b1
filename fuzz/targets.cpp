#include "fuzz/targets.h"

#include <cstdio>
#include <cstdlib>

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
};

}  // namespace

std::span<const FuzzTarget> Targets() { return kTargets; }

void FuzzCheck(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

}  // namespace kvfuzz
