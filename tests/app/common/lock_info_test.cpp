/*
 * Tests CLockInfo, which marks a document as open by writing "<path>.lock" holding the user name.
 * Each lock is recorded in settings/lock.xml under a Files root. Each test gets a fresh temporary
 * directory with a settings folder, and a lock switched on for user Alice.
 */
#include "app/common/lock_info.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class LockInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = kvtest::MakeTempDir();
        // The settings path ends with a separator, and List reads lock.xml from it.
        settings_ = W(root_ + "/settings/");
        fs::create_directories(root_ + "/settings");
        lock_.enabled = true;
        lock_.userName = L"Alice";
    }
    static std::wstring W(const std::string& s) { return neet::utf8_to_unicode(s); }
    std::wstring Doc(const std::string& name) const { return W(root_ + "/" + name); }
    std::vector<std::wstring> List() const {
        std::vector<std::wstring> list;
        CLockInfo::GetLockList(settings_, list);
        return list;
    }
    fs::path ListFile() const { return fs::path(root_) / "settings" / "lock.xml"; }
    std::string root_;
    std::wstring settings_;
    CLockInfo lock_;
};

TEST_F(LockInfoTest, ALockHoldsTheUserNameAsUtf16AndIsListedOnce) {
    const std::wstring a = Doc("a.kvp");
    lock_.LockAdd(settings_, a);
    // Ten bytes: the five UTF-16 little-endian units of "Alice", with no terminator.
    EXPECT_EQ(Bytes(neet::unicode_to_utf8(a) + ".lock"), std::string("A\0l\0i\0c\0e\0", 10));
    EXPECT_EQ(List(), std::vector<std::wstring>{a + L".lock"});
    // Taken again (the same file opened twice): listed once, not rewritten.
    std::ofstream(neet::unicode_to_utf8(a) + ".lock", std::ios::binary) << "xy";
    lock_.LockAdd(settings_, a);
    EXPECT_EQ(Bytes(neet::unicode_to_utf8(a) + ".lock"), "xy");
    EXPECT_EQ(List().size(), 1u);
    // Saving under its own path: released, then written again.
    lock_.LockRelease(settings_, a);
    EXPECT_FALSE(fs::exists(neet::unicode_to_utf8(a) + ".lock"));
    lock_.LockAdd(settings_, a);
    // Ten bytes again shows the lock was rewritten after the release.
    EXPECT_EQ(Bytes(neet::unicode_to_utf8(a) + ".lock").size(), 10u);
    EXPECT_EQ(List().size(), 1u);
    // Saved as b: a's lock goes, b's comes.
    const std::wstring b = Doc("b.kvp");
    lock_.LockRelease(settings_, a);
    lock_.LockAdd(settings_, b);
    EXPECT_FALSE(fs::exists(neet::unicode_to_utf8(a) + ".lock"));
    EXPECT_TRUE(fs::exists(neet::unicode_to_utf8(b) + ".lock"));
    EXPECT_EQ(List(), std::vector<std::wstring>{b + L".lock"});
    // The list survives a reading as XML with the declaration and root.
    EXPECT_NE(Bytes(ListFile()).find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"), std::string::npos);
    EXPECT_NE(Bytes(ListFile()).find("<Files>"), std::string::npos);
}

TEST_F(LockInfoTest, UntitledAndASwitchedOffLockChangeNothing) {
    struct Case {
        bool enabled;
        std::wstring path;
    };
    // An "Untitled" path and a switched-off lock each make LockAdd write nothing and LockRelease
    // return false.
    const Case cases[] = {{true, L"Untitled"}, {false, Doc("c.kvp")}};
    for (const Case& c : cases) {
        lock_.enabled = c.enabled;
        lock_.LockAdd(settings_, c.path);
        EXPECT_FALSE(lock_.LockRelease(settings_, c.path));
        EXPECT_FALSE(fs::exists(ListFile()));
        EXPECT_FALSE(fs::exists(neet::unicode_to_utf8(c.path) + ".lock"));
    }
}

TEST_F(LockInfoTest, ReleaseAllDeletesOnlyListedLockFilesThenTheList) {
    // A crash left two locks, and lock.xml was changed to name other files too.
    const std::string keep = root_ + "/keep.kvp";
    std::ofstream(keep) << "data";
    lock_.LockAdd(settings_, Doc("one.kvp"));
    lock_.LockAdd(settings_, Doc("two.kvp"));
    std::vector<std::wstring> list = List();
    // A real document and an empty entry are added to the list. Only the listed ".lock" files may
    // be deleted, so keep.kvp must survive.
    list.push_back(W(keep));
    list.push_back(L"");
    ASSERT_TRUE(CLockInfo::SaveLockList(settings_, list));
    lock_.enabled = false;  // works whatever the switch says
    EXPECT_TRUE(lock_.LockReleaseAll(settings_));
    EXPECT_FALSE(fs::exists(root_ + "/one.kvp.lock"));
    EXPECT_FALSE(fs::exists(root_ + "/two.kvp.lock"));
    EXPECT_TRUE(fs::exists(keep));
    EXPECT_FALSE(fs::exists(ListFile()));
}

// Unparsable text or a non-Files root gives an empty list. A File element without a name gives an
// empty entry, other elements are skipped, and UTF-8 names come back as wide strings.
TEST_F(LockInfoTest, AListThatDoesNotParseOrHasAnotherRootAddsNothing) {
    struct Case {
        const char* text;
        std::vector<std::wstring> entries;
    };
    const Case cases[] = {
        {"not xml <", {}},
        {"<?xml version=\"1.0\"?><Other><File name=\"x.lock\"/></Other>", {}},
        {"<Files><File name=\"x.lock\"/><File/><Other name=\"y\"/></Files>", {L"x.lock", L""}},
        {"<Files><File name=\"\xE3\x81\x82.lock\"/></Files>", {L"\u3042.lock"}},
    };
    for (const Case& c : cases) {
        std::ofstream(ListFile(), std::ios::binary) << c.text;
        EXPECT_EQ(List(), c.entries) << c.text;
    }
    // With lock.xml gone, the list is empty.
    fs::remove(ListFile());
    EXPECT_TRUE(List().empty());
}

// Bytes are read in pairs as little-endian units. A trailing odd byte is dropped ("B\0o" gives
// "B"), and a four-byte surrogate pair stays one character.
TEST(LockUser, TheBytesAreUtf16LittleEndianUnits) {
    EXPECT_EQ(CLockInfo::LockUser(std::string("B\0o\0b\0", 6)), L"Bob");
    EXPECT_EQ(CLockInfo::LockUser(std::string("B\0o", 3)), L"B");
    EXPECT_EQ(CLockInfo::LockUser(""), L"");
    EXPECT_EQ(CLockInfo::LockUser(std::string("\x3D\xD8\x00\xDE", 4)), L"\U0001F600");
}

}  // namespace
