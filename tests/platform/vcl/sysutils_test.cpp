#include "platform/vcl/sysutils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/test_support.h"

namespace vcl {
namespace {

// The running program moves to its own folder, so an argument naming a file
// relative to where it was started is made absolute against that folder.
TEST(ParamStr, ArgumentsNamingFilesInTheStartFolderBecomeAbsolute) {
    const std::string start = kvtest::MakeTempDir();
    std::filesystem::create_directory(start + "/sub");
    std::ofstream(start + "/sub/a b.kvp") << "x";
    std::ofstream(start + "/x.kvp") << "x";
    const std::wstring wstart(start.begin(), start.end());
    detail::SetThreadCommandLine({L"kovrin", L"sub/a b.kvp", L"./x.kvp", L"missing.kvp", L"/abs/y.kvp", L""}, start);
    EXPECT_EQ(ParamCount(), 5);
    struct Case {
        int index;
        std::wstring expected;
    };
    const Case cases[] = {
        {0, L"kovrin"},
        {1, wstart + L"/sub/a b.kvp"},
        {2, wstart + L"/x.kvp"},
        {3, L"missing.kvp"},  // no such file there: as typed
        {4, L"/abs/y.kvp"},
        {5, L""},
        {6, L""},  // past the last
        {-1, L""},
    };
    for (const Case& c : cases) EXPECT_EQ(ParamStr(c.index), c.expected) << c.index;
    detail::SetThreadCommandLine({}, {});
}

}  // namespace
}  // namespace vcl
