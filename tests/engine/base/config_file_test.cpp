#include "engine/base/config_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <new>

#include "engine/base/text.h"
#include "tests/support/test_support.h"

namespace neet {
namespace {

class ConfigFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = kvtest::MakeTempDir();
        path_ = utf8_to_unicode(dir_) + L"/config.xml";
    }

    void WriteFile(const std::string& text) const { std::ofstream(dir_ + "/config.xml", std::ios::binary) << text; }

    std::string ReadFile() const {
        std::ifstream in(dir_ + "/config.xml", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string dir_;
    std::wstring path_;
};

// Everything a store holds, for comparing two stores.
void ExpectSameTree(const CConfigFile& a, const CConfigFile& b) {
    ASSERT_EQ(a.FolderNames(), b.FolderNames());
    for (size_t f = 0; f < a.FolderNames().size(); ++f) {
        const auto& va = a.FolderValues(f);
        const auto& vb = b.FolderValues(f);
        ASSERT_EQ(va.size(), vb.size()) << a.FolderNames()[f];
        for (size_t i = 0; i < va.size(); ++i) {
            SCOPED_TRACE(va[i].name);
            EXPECT_EQ(va[i].name, vb[i].name);
            ASSERT_EQ(va[i].type, vb[i].type);
            switch (va[i].type) {
                case CConfigValue::kBool: EXPECT_EQ(va[i].b, vb[i].b); break;
                case CConfigValue::kStr: EXPECT_EQ(va[i].str, vb[i].str); break;
                case CConfigValue::kNum: EXPECT_EQ(va[i].num, vb[i].num); break;
                case CConfigValue::kReal:
                    // Bit-exact, NaN included.
                    EXPECT_EQ(std::memcmp(&va[i].real, &vb[i].real, sizeof(double)), 0) << va[i].real << " " << vb[i].real;
                    break;
            }
        }
    }
}

TEST_F(ConfigFileTest, SaveAndReopenKeepsEverything) {
    CConfigFile store;
    ConfigSetNum(store, "MainWindow", "JpegQuality", 80);
    ConfigSetBool(store, "MainWindow", "Maximized", true);
    ConfigSetReal(store, "MainWindow", "Zoom", 0.1);
    ConfigSetStrW(store, "MainWindow", "LastFolder", std::wstring(L"/home/ユーザー/原稿 <&\"'>") + wchar_t(0x1F600));
    ConfigSetBool(store, "AlignWindow", "Visible", false);
    ConfigSetNum(store, "AlignWindow", "Min", -2147483647 - 1);
    ConfigSetReal(store, "AlignWindow", "Third", 1.0 / 3.0);
    ConfigSetReal(store, "AlignWindow", "Huge", 1.7976931348623157e308);
    ConfigSetReal(store, "AlignWindow", "Tiny", 4.9406564584124654e-324);
    ConfigSetReal(store, "AlignWindow", "NegZero", -0.0);
    ConfigSetReal(store, "AlignWindow", "Inf", std::numeric_limits<double>::infinity());
    ConfigSetStr(store, "AlignWindow", "Empty", "");
    ConfigSetStr(store, "Empty", "x", "");
    ConfigRemoveValue(store, "Empty", "x");  // an empty folder survives
    ASSERT_TRUE(store.Save(path_));

    const std::string text = ReadFile();
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Config>\n    <MainWindow>\n"
                         "        <JpegQuality type=\"num\" value=\"80\"/>\n", 0), 0u)
        << text;
    EXPECT_EQ(text.find('\r'), std::string::npos);

    CConfigFile back;
    EXPECT_TRUE(back.Open(path_));
    ExpectSameTree(store, back);

    std::wstring folder;
    EXPECT_TRUE(ConfigGetStrW(back, "MainWindow", "LastFolder", folder));
    EXPECT_EQ(folder, std::wstring(L"/home/ユーザー/原稿 <&\"'>") + wchar_t(0x1F600));
    double zoom = 0;
    EXPECT_TRUE(ConfigGetReal(back, "MainWindow", "Zoom", zoom));
    EXPECT_EQ(zoom, 0.1);
}

TEST_F(ConfigFileTest, SaveOfAnEmptyStoreAndAnotherRoot) {
    CConfigFile store;
    ASSERT_TRUE(store.Save(path_));
    EXPECT_EQ(ReadFile(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Config/>\n");

    store.SetRootStr("Label");
    ConfigSetStr(store, "Palette", "A", "x");
    ASSERT_TRUE(store.Save(path_));
    CConfigFile plain;  // reads only a "Config" root
    plain.Open(path_);
    EXPECT_TRUE(plain.FolderNames().empty());
    CConfigFile label;
    label.SetRootStr("Label");
    label.Open(path_);
    ExpectSameTree(store, label);
}

TEST_F(ConfigFileTest, DamagedValuesKeepTheirDefaults) {
    WriteFile(R"(<?xml version="1.0" encoding="UTF-8"?>
<Config>
    <W>
        <A type="num" value="12"/>
        <B type="num" value="twelve"/>
        <C type="real" value="1.5.2"/>
        <D type="num" value="99999999999"/>
        <E type="num" value=""/>
        <F type="bool" value="TRUE"/>
        <G type="Num" value="3"/>
        <H value="3"/>
        <I type="real" value="2.25"/>
    </W>
    <W>
        <A type="num" value="13"/>
        <J type="str" value="ok"/>
    </W>
</Config>
)");
    CConfigFile store;
    ConfigSetNum(store, "W", "B", 7);  // the program's default, set before reading
    ConfigSetNum(store, "W", "Z", 1);
    EXPECT_FALSE(store.Open(path_));

    int n = -1;
    EXPECT_TRUE(ConfigGetNum(store, "W", "A", n));
    EXPECT_EQ(n, 13);  // the second element of one name wins, in the first one's place
    EXPECT_TRUE(ConfigGetNum(store, "W", "B", n));
    EXPECT_EQ(n, 7);
    double d = -1;
    EXPECT_FALSE(ConfigGetReal(store, "W", "C", d));
    EXPECT_FALSE(ConfigGetNum(store, "W", "D", n));
    EXPECT_TRUE(ConfigGetNum(store, "W", "E", n));
    EXPECT_EQ(n, 0);
    bool b = true;
    EXPECT_TRUE(ConfigGetBool(store, "W", "F", b));
    EXPECT_FALSE(b);
    EXPECT_FALSE(ConfigGetNum(store, "W", "G", n));
    EXPECT_FALSE(ConfigGetNum(store, "W", "H", n));
    EXPECT_TRUE(ConfigGetReal(store, "W", "I", d));
    EXPECT_EQ(d, 2.25);
    std::string s;
    EXPECT_TRUE(ConfigGetStr(store, "W", "J", s));
    EXPECT_EQ(s, "ok");

    ASSERT_EQ(store.FolderNames().size(), 1u);
    std::vector<std::string> keys;
    for (const auto& v : store.FolderValues(0)) keys.push_back(v.name);
    EXPECT_EQ(keys, (std::vector<std::string>{"B", "Z", "A", "E", "F", "I", "J"}));
}

TEST_F(ConfigFileTest, CutOffFileKeepsWhatCameBeforeTheCut) {
    const std::string full = R"(<?xml version="1.0" encoding="UTF-8"?>
<Config>
    <One>
        <A type="num" value="1"/>
    </One>
    <Two>
        <B type="str" value="two"/>
    </Two>
    <Three>
        <C type="bool" value="true"/>
        <D type="num" value="4"/>
    </Three>
</Config>
)";
    // Cut inside D's element, in the middle of the third folder.
    WriteFile(full.substr(0, full.find("<D type") + 12));
    CConfigFile store;
    EXPECT_FALSE(store.Open(path_));
    EXPECT_EQ(store.FolderNames(), (std::vector<std::string>{"One", "Two", "Three"}));
    int n = 0;
    EXPECT_TRUE(ConfigGetNum(store, "One", "A", n));
    bool b = false;
    EXPECT_TRUE(ConfigGetBool(store, "Three", "C", b));
    EXPECT_TRUE(b);
    EXPECT_FALSE(ConfigGetNum(store, "Three", "D", n));

    // Garbage in the middle: everything before it is still read.
    std::string damaged = full;
    damaged.insert(damaged.find("<Three>"), "<<oops ");
    WriteFile(damaged);
    CConfigFile other;
    EXPECT_FALSE(other.Open(path_));
    EXPECT_EQ(other.FolderNames(), (std::vector<std::string>{"One", "Two"}));

    WriteFile("not xml at all");
    CConfigFile none;
    none.Open(path_);
    EXPECT_TRUE(none.FolderNames().empty());
}

// Opens path into store with 1 GiB of address space to spare beyond what the
// process holds; false when that was not enough.
bool OpenWithAGigabyteToSpare(CConfigFile& store, const std::wstring& path, bool& opened) {
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    struct rlimit old;
    if (pages <= 0 || ::getrlimit(RLIMIT_AS, &old) != 0) return false;
    struct rlimit limited = old;
    limited.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (rlim_t{1} << 30);
    if (old.rlim_cur != RLIM_INFINITY && old.rlim_cur < limited.rlim_cur) limited.rlim_cur = old.rlim_cur;
    if (::setrlimit(RLIMIT_AS, &limited) != 0) return false;
    bool enough = true;
    try {
        opened = store.Open(path);
    } catch (const std::bad_alloc&) {
        enough = false;
    }
    ::setrlimit(RLIMIT_AS, &old);
    return enough;
}

TEST_F(ConfigFileTest, DeeplyNestedDamageIsSalvagedInBoundedMemory) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit below";
#endif
    // A damaged file can leave a great many elements open. Salvaging it must
    // not keep a copy of every open element for every place the file could be
    // cut (quadratic in the depth: about 20 GB here), so the read runs with
    // 1 GiB of address space to spare.
    std::string text = R"(<?xml version="1.0" encoding="UTF-8"?><Config><W><A type="num" value="1"/></W>)";
    for (int i = 0; i < 100000; ++i) text += "<x>";
    WriteFile(text);

    CConfigFile store;
    bool opened = false;
    ASSERT_TRUE(OpenWithAGigabyteToSpare(store, path_, opened));
    int n = 0;
    EXPECT_TRUE(ConfigGetNum(store, "W", "A", n));
    EXPECT_EQ(n, 1);
}

TEST_F(ConfigFileTest, OpenMergesAndMissingFileChangesNothing) {
    CConfigFile store;
    ConfigSetNum(store, "W", "Kept", 5);
    EXPECT_TRUE(store.Open(path_ + L".missing"));
    ASSERT_EQ(store.FolderNames().size(), 1u);

    CConfigFile file;
    ConfigSetNum(file, "W", "New", 6);
    ConfigSetNum(file, "V", "X", 1);
    ASSERT_TRUE(file.Save(path_));
    EXPECT_TRUE(store.Open(path_));
    int n = 0;
    EXPECT_TRUE(ConfigGetNum(store, "W", "Kept", n));
    EXPECT_EQ(n, 5);
    EXPECT_TRUE(ConfigGetNum(store, "W", "New", n));
    EXPECT_EQ(n, 6);
    EXPECT_EQ(store.FolderNames(), (std::vector<std::string>{"W", "V"}));
}

TEST_F(ConfigFileTest, SaveReplacesAtomicallyAndReportsFailure) {
    CConfigFile good;
    ConfigSetNum(good, "W", "A", 1);
    ASSERT_TRUE(good.Save(path_));
    ::chmod((dir_ + "/config.xml").c_str(), 0640);
    const std::string before = ReadFile();

    // A folder that cannot be written: false, and the old file is untouched.
    ::chmod(dir_.c_str(), 0500);
    CConfigFile changed;
    ConfigSetNum(changed, "W", "A", 2);
    if (::geteuid() != 0) {
        EXPECT_FALSE(changed.Save(path_));
        EXPECT_EQ(ReadFile(), before);
    }
    ::chmod(dir_.c_str(), 0700);

    // A disk that fills up in the middle of the save (here: a file-size limit
    // below the new file's size): false, and the old file is untouched.
    {
        CConfigFile big;
        for (int i = 0; i < 200; ++i) ConfigSetNum(big, "W", "Key" + std::to_string(i), i);
        struct rlimit old;
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        small.rlim_cur = 1000;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool saved = big.Save(path_);
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(saved);
        EXPECT_EQ(ReadFile(), before);
    }

    // A target that is a folder cannot be replaced: false, and no temporary file stays.
    ASSERT_EQ(::mkdir((dir_ + "/sub.xml").c_str(), 0700), 0);
    EXPECT_FALSE(changed.Save(utf8_to_unicode(dir_) + L"/sub.xml"));
    ASSERT_EQ(::rmdir((dir_ + "/sub.xml").c_str()), 0);

    // A missing folder fails too.
    EXPECT_FALSE(changed.Save(utf8_to_unicode(dir_) + L"/no/such/config.xml"));

    // A successful save leaves no temporary file behind and keeps the permissions.
    ASSERT_TRUE(changed.Save(path_));
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_)) ++entries;
    EXPECT_EQ(entries, 1);
    struct stat st;
    ASSERT_EQ(::stat((dir_ + "/config.xml").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // A key that is no XML name would make the rest of the file unreadable: it
    // is left out, the save says so, and the other values still reopen.
    ConfigSetNum(changed, "W", "bad key", 3);
    ConfigSetNum(changed, "W", "B", 4);
    EXPECT_FALSE(changed.Save(path_));
    CConfigFile back;
    EXPECT_TRUE(back.Open(path_));
    int n = 0;
    EXPECT_TRUE(ConfigGetNum(back, "W", "B", n));
    EXPECT_EQ(n, 4);
}

// Save then Open must give back every value exactly as it was stored.
TEST_F(ConfigFileTest, TextsAndRealsReadBackExactly) {
    const std::string texts[] = {
        "a\rb",          // a carriage return once came back as a line feed
        "\r\n", "line 1\nline 2", "\ttab\t", " lead and trail ",
        "&#13; as typed", "<&\"'>", "\x01\x1F control", "\xFF\xFE not UTF-8", "]]>",
    };
    const double reals[] = {
        0.1, -0.0, 1e-310, std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
    };
    CConfigFile store;
    for (size_t i = 0; i < std::size(texts); ++i) ConfigSetStr(store, "S", "t" + std::to_string(i), texts[i]);
    for (size_t i = 0; i < std::size(reals); ++i) ConfigSetReal(store, "R", "r" + std::to_string(i), reals[i]);
    ASSERT_TRUE(store.Save(path_));
    CConfigFile back;
    ASSERT_TRUE(back.Open(path_));
    ExpectSameTree(store, back);

    // A carriage return a file brings as a reference survives a save too.
    WriteFile("<?xml version=\"1.0\"?><Config><W><A type=\"str\" value=\"x&#13;y\"/></W></Config>");
    CConfigFile first;
    ASSERT_TRUE(first.Open(path_));
    ASSERT_TRUE(first.Save(path_));
    CConfigFile second;
    ASSERT_TRUE(second.Open(path_));
    std::string s;
    EXPECT_TRUE(ConfigGetStr(second, "W", "A", s));
    EXPECT_EQ(s, "x\ry");
}

// Reals are written as decimal text, which names no NaN payload: any NaN reads
// back as the default quiet NaN of its sign.
TEST_F(ConfigFileTest, NaNPayloadsAreNotKept) {
    const uint64_t bits[] = {0x7FF8000000000123, 0xFFF8000000000123, 0x7FF0000000000001};
    CConfigFile store;
    for (size_t i = 0; i < std::size(bits); ++i)
        ConfigSetReal(store, "R", "r" + std::to_string(i), std::bit_cast<double>(bits[i]));
    ASSERT_TRUE(store.Save(path_));
    CConfigFile back;
    ASSERT_TRUE(back.Open(path_));
    for (size_t i = 0; i < std::size(bits); ++i) {
        double d = 0;
        ASSERT_TRUE(ConfigGetReal(back, "R", "r" + std::to_string(i), d));
        const double quiet = std::numeric_limits<double>::quiet_NaN();
        EXPECT_EQ(std::bit_cast<uint64_t>(d), std::bit_cast<uint64_t>(bits[i] >> 63 ? -quiet : quiet)) << i;
    }
}

// XML carries no NUL, not even as a reference, so a text holding one could
// only come back cut short: it is refused where it is set.
TEST_F(ConfigFileTest, TextWithANulIsRefused) {
    const std::string withNul("a\0b", 3);
    CConfigValue v;
    EXPECT_FALSE(v.SetStr("k", withNul));
    EXPECT_EQ(v.type, CConfigValue::kNone);
    EXPECT_FALSE(v.SetStrW("k", std::wstring(L"a\0b", 3)));
    EXPECT_FALSE(v.SetStrSJIS("k", withNul));

    CConfigFile store;
    ConfigSetStr(store, "W", "Name", "old");
    ConfigSetStr(store, "W", "Name", withNul);
    ConfigSetStrW(store, "W", "Wide", std::wstring(L"a\0b", 3));
    std::string s;
    EXPECT_TRUE(ConfigGetStr(store, "W", "Name", s));
    EXPECT_EQ(s, "old");
    EXPECT_FALSE(ConfigGetStr(store, "W", "Wide", s));

    // One put into the fields directly is left out of the file, and the save says so.
    CConfigValue direct;
    direct.SetStr("Direct", "x");
    direct.str = withNul;
    store.SetValue("W", direct);
    EXPECT_FALSE(store.Save(path_));
    CConfigFile back;
    EXPECT_TRUE(back.Open(path_));
    EXPECT_TRUE(ConfigGetStr(back, "W", "Name", s));
    EXPECT_FALSE(ConfigGetStr(back, "W", "Direct", s));
}

// Only a missing file means "no settings yet"; anything else in its place that
// gives no settings is reported, and the program's defaults stay.
TEST_F(ConfigFileTest, OpenTellsAMissingFileFromADamagedOne) {
    struct Case {
        const char* what;
        const char* name;
        std::function<void(const std::string&)> make;
        bool result;
    };
    const Case cases[] = {
        {"missing", "config.xml", [](const std::string&) {}, true},
        {"missing folder", "no/config.xml", [](const std::string&) {}, true},
        {"dangling link", "config.xml", [](const std::string& p) { ASSERT_EQ(::symlink("nowhere.xml", p.c_str()), 0); }, true},
        {"empty", "config.xml", [](const std::string& p) { std::ofstream(p, std::ios::binary); }, false},
        {"folder", "config.xml", [](const std::string& p) { ASSERT_EQ(::mkdir(p.c_str(), 0700), 0); }, false},
        {"unreadable", "config.xml",
         [](const std::string& p) {
             std::ofstream(p, std::ios::binary) << "<Config><W><D type=\"num\" value=\"9\"/></W></Config>";
             ASSERT_EQ(::chmod(p.c_str(), 0), 0);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string(c.what) == "unreadable" && ::geteuid() == 0) continue;  // root reads it all the same
        const std::string p = kvtest::MakeTempDir() + "/" + c.name;
        c.make(p);
        CConfigFile store;
        ConfigSetNum(store, "W", "D", 5);
        EXPECT_EQ(store.Open(utf8_to_unicode(p)), c.result);
        int n = 0;
        EXPECT_TRUE(ConfigGetNum(store, "W", "D", n));
        EXPECT_EQ(n, 5);
        EXPECT_EQ(store.FolderNames().size(), 1u);
    }
}

// A FIFO in the file's place must be refused, not waited on for a writer that
// never comes; the child that tries it is stopped should it wait.
TEST_F(ConfigFileTest, OpenRefusesAFifoWithoutWaiting) {
    ASSERT_EQ(::mkfifo((dir_ + "/config.xml").c_str(), 0600), 0);
    EXPECT_EXIT(
        {
            ::alarm(20);
            CConfigFile store;
            std::_Exit(store.Open(path_) ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

// A config.xml that is a link (to a dotfiles folder, say) stays one: the save
// replaces the file it names.
TEST_F(ConfigFileTest, SaveWritesThroughLinks) {
    ASSERT_EQ(::mkdir((dir_ + "/real").c_str(), 0700), 0);
    std::ofstream(dir_ + "/real/config.xml") << "old";
    ASSERT_EQ(::symlink("real/config.xml", (dir_ + "/config.xml").c_str()), 0);  // relative to the link
    ASSERT_EQ(::symlink((dir_ + "/config.xml").c_str(), (dir_ + "/chain.xml").c_str()), 0);

    CConfigFile store;
    ConfigSetNum(store, "W", "A", 1);
    ASSERT_TRUE(store.Save(utf8_to_unicode(dir_) + L"/chain.xml"));
    struct stat st;
    ASSERT_EQ(::lstat((dir_ + "/config.xml").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::lstat((dir_ + "/chain.xml").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    CConfigFile back;
    ASSERT_TRUE(back.Open(utf8_to_unicode(dir_) + L"/real/config.xml"));
    ExpectSameTree(store, back);

    // A dangling link gets its file; a loop of links is refused.
    ASSERT_EQ(::symlink("made.xml", (dir_ + "/dangling.xml").c_str()), 0);
    EXPECT_TRUE(store.Save(utf8_to_unicode(dir_) + L"/dangling.xml"));
    EXPECT_TRUE(std::filesystem::is_regular_file(dir_ + "/made.xml"));
    ASSERT_EQ(::symlink("loop.xml", (dir_ + "/loop.xml").c_str()), 0);
    EXPECT_FALSE(store.Save(utf8_to_unicode(dir_) + L"/loop.xml"));
}

// A save killed before its rename leaves its temporary file; the next save of
// the same file clears it away, and nothing that only looks similar.
TEST_F(ConfigFileTest, NextSaveRemovesWhatAKilledSaveLeft) {
    CConfigFile store;
    for (int i = 0; i < 200; ++i) ConfigSetNum(store, "W", "Key" + std::to_string(i), i);
    ASSERT_TRUE(store.Save(path_));
    const std::string saved = ReadFile();
    // The child is killed in the middle of writing, by the file-size limit.
    auto killedSave = [&] {
        struct rlimit limit = {0, 0};
        ::setrlimit(RLIMIT_CORE, &limit);
        limit = {1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_DFL);
        store.Save(path_);
        std::_Exit(0);
    };
    EXPECT_EXIT(killedSave(), ::testing::KilledBySignal(SIGXFSZ), "");
    auto names = [&] {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir_)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    };
    ASSERT_EQ(names().size(), 2u);  // the killed save's file is there
    EXPECT_EQ(ReadFile(), saved);   // and the saved file untouched

    // Another leftover of a process that is gone goes too (no process has the
    // largest pid). A save still running in a live process keeps its file, and
    // what only looks alike stays.
    std::ofstream(dir_ + "/config.xml.2147483647-7.tmp") << "<Conf";
    const std::string running = "config.xml." + std::to_string(::getpid()) + "-99.tmp";
    const std::string keep[] = {running, "config.xml.backup", "config.xml.12.tmp", "config.xml.1-x.tmp",
                                "config.xml.-3.tmp", "other.xml.2147483647-3.tmp"};
    for (const std::string& k : keep) std::ofstream(dir_ + "/" + k) << "mine";
    ASSERT_EQ(::mkdir((dir_ + "/config.xml.2147483647-2.tmp").c_str(), 0700), 0);
    ASSERT_TRUE(store.Save(path_));
    std::vector<std::string> expected(std::begin(keep), std::end(keep));
    expected.push_back("config.xml");
    expected.push_back("config.xml.2147483647-2.tmp");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names(), expected);
}

// A hostile file of 12.5 million elements once took 1.6 GB; past the tag
// budget the file counts as damaged, and what came before is kept.
TEST_F(ConfigFileTest, TagBudgetBoundsTheMemoryOfAHugeFile) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit below";
#endif
    std::string text = R"(<?xml version="1.0" encoding="UTF-8"?><Config><W><A type="num" value="1"/></W>)";
    text.reserve(text.size() + 12'500'000 * 4);
    for (int i = 0; i < 12'500'000; ++i) text += "<x/>";
    WriteFile(text);
    text = {};

    CConfigFile store;
    bool opened = true;
    ASSERT_TRUE(OpenWithAGigabyteToSpare(store, path_, opened));
    EXPECT_FALSE(opened);
    int n = 0;
    EXPECT_TRUE(ConfigGetNum(store, "W", "A", n));
    EXPECT_EQ(n, 1);
    EXPECT_EQ(store.FolderNames(), (std::vector<std::string>{"W", "x"}));
}

// Past 128 MiB a file counts as damaged and is not read further. (The file is
// sparse: its zeros take no disk.)
TEST_F(ConfigFileTest, ByteBudgetCutsAHugeFile) {
    WriteFile(R"(<?xml version="1.0" encoding="UTF-8"?><Config><W><A type="num" value="1"/></W></Config>)");
    ASSERT_EQ(::truncate((dir_ + "/config.xml").c_str(), off_t{200} << 20), 0);
    CConfigFile store;
    EXPECT_FALSE(store.Open(path_));
    int n = 0;
    EXPECT_TRUE(ConfigGetNum(store, "W", "A", n));
    EXPECT_EQ(n, 1);
}

TEST(ConfigStore, GettersNeverConvertBetweenTypes) {
    CConfigFile store;
    ConfigSetBool(store, "F", "bool", true);
    ConfigSetNum(store, "F", "num", 3);
    ConfigSetReal(store, "F", "real", 2.5);
    ConfigSetStr(store, "F", "str", "s");
    for (const char* key : {"bool", "num", "real", "str", "missing"}) {
        const std::string k = key;
        bool b = false;
        int n = -9;
        double d = -9.5;
        std::string s = "default";
        std::wstring w = L"default";
        EXPECT_EQ(ConfigGetBool(store, "F", k, b), k == "bool");
        EXPECT_EQ(ConfigGetNum(store, "F", k, n), k == "num");
        EXPECT_EQ(ConfigGetReal(store, "F", k, d), k == "real");
        EXPECT_EQ(ConfigGetStr(store, "F", k, s), k == "str");
        EXPECT_EQ(ConfigGetStrW(store, "F", k, w), k == "str");
        if (k != "num") {
            EXPECT_EQ(n, -9);
        }
        if (k != "real") {
            EXPECT_EQ(d, -9.5);
        }
        if (k != "str") {
            EXPECT_EQ(s, "default");
            EXPECT_EQ(w, L"default");
        }
    }
    bool b = false;
    EXPECT_FALSE(ConfigGetBool(store, "NoFolder", "bool", b));
}

TEST(ConfigStore, SettersReplaceInPlace) {
    CConfigFile store;
    CConfigValue v;
    v.SetNum("A", 1);
    EXPECT_TRUE(store.SetValue("F", v));
    v.SetNum("B", 2);
    EXPECT_TRUE(store.SetValue("F", v));
    v.SetReal("A", 1.5);
    EXPECT_FALSE(store.SetValue("F", v));  // replaced, type and all
    ASSERT_EQ(store.FolderValues(0).size(), 2u);
    EXPECT_EQ(store.FolderValues(0)[0].name, "A");
    EXPECT_EQ(store.FolderValues(0)[0].type, CConfigValue::kReal);
    int n = 0;
    EXPECT_FALSE(ConfigGetNum(store, "F", "A", n));

    EXPECT_TRUE(ConfigRemoveValue(store, "F", "A"));
    EXPECT_FALSE(ConfigRemoveValue(store, "F", "A"));
    EXPECT_EQ(store.FolderValues(0)[0].name, "B");
    EXPECT_TRUE(ConfigRemoveFolder(store, "F"));
    EXPECT_FALSE(ConfigRemoveFolder(store, "F"));
    EXPECT_TRUE(store.FolderNames().empty());

    // Shift_JIS values are kept as UTF-8 and given back in either form.
    ConfigSetStrSJIS(store, "G", "s", "\x83\x8C\x83\x43");
    std::string utf8, sjis;
    EXPECT_TRUE(ConfigGetStr(store, "G", "s", utf8));
    EXPECT_EQ(utf8, "レイ");
    EXPECT_TRUE(ConfigGetStrSJIS(store, "G", "s", sjis));
    EXPECT_EQ(sjis, "\x83\x8C\x83\x43");
}

}  // namespace
}  // namespace neet
