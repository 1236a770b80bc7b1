#include "engine/base/config_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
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

    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    ASSERT_GT(pages, 0);
    struct rlimit old;
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &old), 0);
    struct rlimit limited = old;
    limited.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (rlim_t{1} << 30);
    if (old.rlim_cur != RLIM_INFINITY && old.rlim_cur < limited.rlim_cur) limited.rlim_cur = old.rlim_cur;
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &limited), 0);
    CConfigFile store;
    bool outOfMemory = false;
    try {
        store.Open(path_);
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    }
    ::setrlimit(RLIMIT_AS, &old);
    ASSERT_FALSE(outOfMemory);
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
