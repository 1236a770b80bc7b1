#include "engine/base/recent_files.h"

#include <gtest/gtest.h>

#include "engine/base/config_file.h"
#include "engine/base/text.h"
#include "tests/support/test_support.h"

namespace neet {
namespace {

std::vector<std::wstring> InUse(const CMRU& m) { return {m.entries.begin(), m.entries.begin() + m.count}; }

std::wstring Path(int i) { return L"/pictures/page" + std::to_wstring(i) + L".kvp"; }

TEST(RecentFiles, AddKeepsTheMostRecentFirst) {
    CConfigFile store;
    CMRU m;
    m.Initialize(&store, 16, "Config", "MRUFiles");
    EXPECT_FALSE(m.Add(L""));
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(m.Add(Path(i)));
    // The third entry comes back to the top.
    EXPECT_FALSE(m.Add(Path(2)));
    EXPECT_EQ(InUse(m), (std::vector<std::wstring>{Path(2), Path(4), Path(3), Path(1), Path(0)}));
    for (int i = 5; i < 17; ++i) m.Add(Path(i));
    EXPECT_EQ(m.count, 16);
    EXPECT_EQ(m.entries[0], Path(16));
    EXPECT_FALSE(m.Exists(Path(0)));  // the oldest went
    EXPECT_TRUE(m.Exists(Path(1)));
    EXPECT_FALSE(m.Top(16));
    EXPECT_FALSE(m.Top(-1));
    m.Remove(16);  // out of range
    EXPECT_EQ(m.count, 16);
    m.Remove(0);
    EXPECT_EQ(m.count, 15);
    EXPECT_EQ(m.entries[0], Path(15));
    EXPECT_EQ(m.entries[15], L"");
}

TEST(RecentFiles, OpenPacksTheKeysAndSkipsRepeats) {
    CConfigFile store;
    ConfigSetStrN(store, "Config", "MRUFiles0", L"P");
    ConfigSetStrN(store, "Config", "MRUFiles2", L"P");
    ConfigSetStrN(store, "Config", "MRUFiles3", L"Q");
    CMRU m;
    m.Initialize(&store, 16, "Config", "MRUFiles");
    EXPECT_TRUE(m.Open());
    EXPECT_EQ(InUse(m), (std::vector<std::wstring>{L"P", L"Q"}));
}

// A path taken off the list must stay off after the settings are saved and
// read again by the next start.
TEST(RecentFiles, SurvivesSaveAndReopenWithoutRemovedPaths) {
    const std::wstring file = utf8_to_unicode(kvtest::MakeTempDir()) + L"/config.xml";
    {
        CConfigFile store;
        CMRU m;
        m.Initialize(&store, 8, "Config", "MRUFolders");
        for (int i = 0; i < 4; ++i) m.Add(Path(i));
        ASSERT_TRUE(m.Save());
        m.Remove(3);  // the oldest, whose key is past the new end
        ASSERT_TRUE(m.Save());
        ASSERT_TRUE(store.Save(file));
    }
    CConfigFile store;
    ASSERT_TRUE(store.Open(file));
    CMRU m;
    m.Initialize(&store, 8, "Config", "MRUFolders");
    m.Open();
    EXPECT_EQ(InUse(m), (std::vector<std::wstring>{Path(3), Path(2), Path(1)}));
}

}  // namespace
}  // namespace neet
