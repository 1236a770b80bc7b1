// The libFuzzer program: the environment variable KV_FUZZ_TARGET picks the
// target by name (tools/fuzz.sh sets it).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz/targets.h"

namespace {

int (*g_run)(const uint8_t*, size_t) = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* name = std::getenv("KV_FUZZ_TARGET");
    for (const kvfuzz::FuzzTarget& t : kvfuzz::Targets())
        if (name && std::strcmp(name, t.name) == 0) g_run = t.run;
    if (!g_run) {
        std::fprintf(stderr, "KV_FUZZ_TARGET must name a target:");
        for (const kvfuzz::FuzzTarget& t : kvfuzz::Targets()) std::fprintf(stderr, " %s", t.name);
        std::fprintf(stderr, "\n");
        std::exit(2);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return g_run(data, size); }
