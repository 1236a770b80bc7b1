// The desktop shell stand-ins: the application-data folder from the environment.
#include "platform/win/shell.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"

namespace {

TEST(ShellFolder, AppDataFollowsTheXdgRules) {
    // A null config or home leaves that environment variable unset.
    struct Case {
        const char* config;
        const char* home;
        win::HRESULT result;
        std::wstring path;
    } cases[] = {
        {"/tmp/cfg", "/home/u", win::S_OK, L"/tmp/cfg"},
        {"/tmp/cfg//", "/home/u", win::S_OK, L"/tmp/cfg"},
        {nullptr, "/home/u", win::S_OK, L"/home/u/.config"},
        {"", "/home/u/", win::S_OK, L"/home/u/.config"},
        {"relative/cfg", "/home/u", win::S_OK, L"/home/u/.config"},  // a relative value is ignored
        {nullptr, "/", win::S_OK, L"/.config"},
        {nullptr, nullptr, win::E_FAIL, L""},
        {"relative", "also relative", win::E_FAIL, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.config ? c.config : "(unset)") << " " << (c.home ? c.home : "(unset)"));
        kvtest::Env config("XDG_CONFIG_HOME", c.config);
        kvtest::Env home("HOME", c.home);
        // The path starts non-empty to show that a failing call clears it.
        std::wstring path = L"stale";
        EXPECT_EQ(win::SHGetFolderPathW(0, win::CSIDL_APPDATA, 0, 0, path), c.result);
        EXPECT_EQ(path, c.path);
    }
    std::wstring path;
    // Any folder id other than CSIDL_APPDATA, here 5, fails.
    EXPECT_EQ(win::SHGetFolderPathW(0, 5, 0, 0, path), win::E_FAIL);
}

}  // namespace
