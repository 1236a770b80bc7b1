/*
 * Checks where NUserTempPath puts the user's private folder: under XDG_RUNTIME_DIR when it is set,
 * where it is created with mode 0700; otherwise a folder carrying the user id under TMPDIR.
 * Folders open to others and symlinks are refused with an empty path. ScopedEnv sets each variable
 * only for its block.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/base/file.h"
#include "engine/base/text.h"
#include "tests/support/test_support.h"

namespace neet {
namespace {

// Sets an environment variable for a scope (unset for null).
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is saved before any change, so that a variable that was set to empty comes
        // back set rather than unset.
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (had_) {
            ::setenv(name_, old_.c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    // lstat reports a symlink's own mode rather than its target's, and the function returns 0 when
    // the path is missing.
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

TEST(UserTempPath, ThePrivateFolderOfTheUser) {
    const std::string runtime = kvtest::MakeTempDir();
    const std::string tmp = kvtest::MakeTempDir();
    const std::string own = tmp + "/kovrin-" + std::to_string(::getuid());
    {
        ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.c_str());
        EXPECT_EQ(NUserTempPath(), utf8_to_unicode(runtime + "/kovrin/"));
        EXPECT_EQ(ModeOf(runtime + "/kovrin") & 07777, 0700u);
        // The second call finds the existing folder and returns the same path.
        EXPECT_EQ(NUserTempPath(), utf8_to_unicode(runtime + "/kovrin/"));  // made once, found again
    }
    {
        ScopedEnv xdg("XDG_RUNTIME_DIR", nullptr);
        ScopedEnv dir("TMPDIR", tmp.c_str());
        EXPECT_EQ(NUserTempPath(), utf8_to_unicode(own + "/"));
        EXPECT_TRUE(S_ISDIR(ModeOf(own)));
        // A folder others may enter is not private: nothing is put there.
        ASSERT_EQ(::chmod(own.c_str(), 0755), 0);
        // After chmod to 0755, the same folder is refused and the result is empty.
        EXPECT_EQ(NUserTempPath(), L"");
        ASSERT_EQ(::rmdir(own.c_str()), 0);
        // Nor one that is a link to somewhere else.
        const std::string elsewhere = kvtest::MakeTempDir();
        ASSERT_EQ(::chmod(elsewhere.c_str(), 0700), 0);
        ASSERT_EQ(::symlink(elsewhere.c_str(), own.c_str()), 0);
        // The link is refused even though its target has mode 0700.
        EXPECT_EQ(NUserTempPath(), L"");
    }
}

}  // namespace
}  // namespace neet
