/*
 * Tests the folder listing helpers on a fresh temporary folder. The cases cover extension filters,
 * recursive and flat listing with links present, and subfolder listing. They also cover the folder
 * and colour dialogs, answered through test hooks instead of a real window. The fixture keeps its
 * root as a UTF-8 string with a trailing slash and converts joined names to the wide paths the
 * enumerators return.
 */
#include "engine/base/folder_enum.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/base/text.h"
#include "platform/win/common_dialogs.h"
#include "tests/support/test_support.h"

namespace neet {
namespace {

namespace fs = std::filesystem;

class FolderEnumTest : public ::testing::Test {
protected:
    void SetUp() override { root_ = kvtest::MakeTempDir() + "/"; }
    void File(const std::string& name) const { std::ofstream(root_ + name) << "x"; }
    void Folder(const std::string& name) const { fs::create_directory(root_ + name); }
    std::wstring Root() const { return utf8_to_unicode(root_); }
    std::wstring W(const std::string& name) const { return utf8_to_unicode(root_ + name); }

    std::string root_;
};

// Takes a copy and sorts it, so listings can be compared whatever order the file system gives.
std::vector<std::wstring> Sorted(std::vector<std::wstring> v) {
    std::sort(v.begin(), v.end());
    return v;
}

TEST(AddFolderDelimiter, EndsEveryPathWithOneSlash) {
    EXPECT_EQ(AddFolderDelimiter(L"/data"), L"/data/");
    EXPECT_EQ(AddFolderDelimiter(L"/data/"), L"/data/");
    EXPECT_EQ(AddFolderDelimiter(L""), L"/");
}

TEST_F(FolderEnumTest, FilterTakesExtensionsInAnyCase) {
    // Extensions match without regard to case and only at the end of the name, so "b.png.bak" is
    // never a .png. With no filter, every file is listed.
    for (const char* name : {"A.PNG", "b.png.bak", "c.png", "README", "d.Jpg"}) File(name);
    struct Case {
        std::vector<std::wstring> filter;
        std::vector<std::string> listed;
    } const cases[] = {
        {{L".png"}, {"A.PNG", "c.png"}},
        {{L".png", L".jpg"}, {"A.PNG", "c.png", "d.Jpg"}},
        {{}, {"A.PNG", "README", "b.png.bak", "c.png", "d.Jpg"}},
    };
    for (const Case& c : cases) {
        CFileEnum e;
        for (const std::wstring& ext : c.filter) e.ExtractAdd(ext);
        e.ListUp(Root(), false);
        std::vector<std::wstring> expected;
        for (const std::string& n : c.listed) expected.push_back(W(n));
        EXPECT_EQ(Sorted(e.files), Sorted(expected)) << c.filter.size();
    }
    CFileEnum e;
    // A missing folder lists nothing, and Filename returns an empty string for any index outside
    // the list, negative ones included.
    e.ListUp(Root() + L"missing/", true);
    EXPECT_TRUE(e.files.empty());
    EXPECT_EQ(e.Filename(-1), L"");
    EXPECT_EQ(e.Filename(0), L"");
}

TEST_F(FolderEnumTest, RecursionListsASubfolderWhereItIsMet) {
    File("one.png");
    Folder("sub");
    File("sub/inner.png");
    File("sub/inner2.png");
    File("two.png");
    // A link back to the root would make the walk endless if followed.
    fs::create_directory_symlink(root_, root_ + "sub/loop");
    // A link to a file is listed like a file.
    fs::create_symlink(root_ + "one.png", root_ + "link.png");
    CFileEnum e;
    e.ListUp(Root(), true);
    // The order the file system gives, with the subfolder's files in its place.
    std::vector<std::wstring> expected;
    // The expected order is built from the same directory_iterator, with "sub" replaced by its
    // non-folder entries. Because is_directory follows links, "sub/loop" is dropped, matching a
    // walk that does not enter it.
    for (const fs::directory_entry& d : fs::directory_iterator(root_)) {
        const std::string name = d.path().filename().string();
        if (name == "sub") {
            for (const fs::directory_entry& s : fs::directory_iterator(root_ + "sub"))
                if (!s.is_directory()) expected.push_back(W("sub/" + s.path().filename().string()));
        } else {
            expected.push_back(W(name));
        }
    }
    EXPECT_EQ(e.files, expected);
    // There are five files: one.png, two.png, link.png and the two inside sub.
    EXPECT_EQ(e.files.size(), 5u);
    // Without recursion the subfolder is skipped; ListUp appends.
    e.ListUp(Root(), false);
    // The flat call adds the three top-level files to the five already held.
    EXPECT_EQ(e.files.size(), 8u);
    e.Clear();
    EXPECT_TRUE(e.files.empty());
}

TEST_F(FolderEnumTest, FolderEnumListsEverySubfolder) {
    Folder("visible");
    Folder(".hidden");
    File("file.png");
    CFolderEnum e;
    e.ListUp(Root());
    // Dot folders are listed too, and plain files are not.
    EXPECT_EQ(Sorted(e.folders), Sorted({W(".hidden"), W("visible")}));
    EXPECT_EQ(e.Folder(2), L"");
}

TEST(FolderDialog, AnswersWithTheFolderOrNothing) {
    std::wstring title;
    std::wstring answer = L"/home/artist/export";
    // The hook stands in for the window: it records the title and returns the chosen folder, or an
    // empty string for a cancel.
    win::SetFolderDialogHook([&](const win::FolderDialogRequest& r) {
        title = r.title;
        return answer;
    });
    CFolderDialog d;
    // GetPath adds the trailing slash to the answer.
    EXPECT_EQ(d.GetPath(0), L"/home/artist/export/");
    EXPECT_EQ(title, L"フォルダを選択してください");
    answer.clear();
    EXPECT_EQ(d.GetPath(0), L"");
    win::SetFolderDialogHook(nullptr);
}

TEST(ColorDialog, KeepsCustomColoursForTheRun) {
    std::vector<win::CHOOSECOLORW> seen;
    std::vector<win::COLORREF> custom3;  // the fourth custom colour as each call found it
    bool ok = true;
    win::SetColorDialogHook([&](win::CHOOSECOLORW& cc) {
        seen.push_back(cc);
        custom3.push_back(cc.lpCustColors[3]);
        cc.lpCustColors[3] = win::RGB(1, 2, 3);
        cc.rgbResult = win::RGB(200, 100, 50);
        return ok;
    });
    // ColorDialog passes only the low 24 bits in rgbResult and adds CC_RGBINIT to the caller's
    // flags. It writes the result back only when the hook returns true.
    uint32_t colour = 0xFF112233;  // the top byte is not part of the colour
    EXPECT_TRUE(ColorDialog(0, 0x102, &colour));
    EXPECT_EQ(colour, win::RGB(200, 100, 50));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].rgbResult, 0x112233u);
    EXPECT_EQ(seen[0].Flags, 0x102u | win::CC_RGBINIT);
    EXPECT_EQ(custom3[0], 0u);  // black at first
    ok = false;
    colour = 0x445566;
    EXPECT_FALSE(ColorDialog(0, 0x102, &colour));
    EXPECT_EQ(colour, 0x445566u);
    // The custom colours the hook changed in the first call are seen by the second, so they
    // persist between calls.
    EXPECT_EQ(custom3[1], win::RGB(1, 2, 3));
    win::SetColorDialogHook(nullptr);
}

}  // namespace
}  // namespace neet
