// Every input under fuzz/corpus/<target>/ (the seeds and every crash a fuzzer
// ever found) runs through its target, so a mended fault stays mended.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/targets.h"

namespace {

class CorpusReplay : public ::testing::TestWithParam<kvfuzz::FuzzTarget> {};

TEST_P(CorpusReplay, EveryInputPasses) {
    const kvfuzz::FuzzTarget& target = GetParam();
    const std::filesystem::path dir = std::filesystem::path(KV_FUZZ_CORPUS_DIR) / target.name;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty()) << "no seeds in " << dir;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A failed check or a sanitizer report stops the program; the last
        // name printed is the input that did it.
        std::fprintf(stderr, "replaying %s\n", file.string().c_str());
        EXPECT_EQ(target.run(bytes.data(), bytes.size()), 0) << file;
    }
}

INSTANTIATE_TEST_SUITE_P(Fuzz, CorpusReplay, ::testing::ValuesIn(kvfuzz::Targets().begin(), kvfuzz::Targets().end()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
