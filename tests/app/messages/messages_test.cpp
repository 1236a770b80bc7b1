#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "app/messages/child_messages.h"
#include "app/messages/main_messages.h"
#include "app/messages/message_table.h"
#include "engine/base/message.h"
#include "platform/vcl/sysutils.h"

namespace {

// Switches the interface language for the length of a scope.
class Language {
public:
    explicit Language(int locale) : saved_(neet::SLocale()) { neet::SetSLocale(locale); }
    ~Language() { neet::SetSLocale(saved_); }

private:
    int saved_;
};

struct Table {
    const char* name;
    std::function<std::wstring(int)> lookup;
    int first, last;
    std::set<int> holes;
};

const Table kTables[] = {
    {"MainStr", MainStr, 4, 65, {7, 8, 9, 10, 11, 49, 54, 55, 56, 57, 58, 59}},
    {"ChildStr", ChildStr, 0, 42, {7, 8, 9}},
};

TEST(MessageTables, EveryIdHasThreeTextsAndHolesAndOutsidersNone) {
    for (const Table& t : kTables) {
        SCOPED_TRACE(t.name);
        int texts = 0;
        for (int id = t.first; id <= t.last; ++id) {
            const bool hole = t.holes.count(id) != 0;
            for (int language : {0, 1, 2}) {
                const Language l(language);
                EXPECT_EQ(t.lookup(id).empty(), hole) << "id " << id << " language " << language;
            }
            texts += hole ? 0 : 1;
        }
        EXPECT_EQ(texts, t.last - t.first + 1 - static_cast<int>(t.holes.size()));
        for (int language : {0, 1, 2, 3, -1}) {
            const Language l(language);
            for (int id : {-1, t.first - 1, t.last + 1, 1 << 30})
                EXPECT_EQ(t.lookup(id), L"") << "id " << id << " language " << language;
        }
        // No language beyond the three, for any id.
        const Language three(3);
        for (int id = t.first; id <= t.last; ++id) EXPECT_EQ(t.lookup(id), L"") << id;
    }
}

TEST(MessageTables, PinnedTexts) {
    struct Case {
        std::function<std::wstring(int)> lookup;
        int id;
        int language;
        std::wstring text;
    };
    const Case cases[] = {
        {MainStr, 47, 1,
         L"In order to update the language setting, the program will be closed.  Please restart the program after "
         L"closing."},
        {MainStr, 6, 1, L"The file is locked by other user. \n Continue?"},
        {MainStr, 21, 1,
         L"Ignore the color information? (memory saving mode)\n\n White will be treated as transparent."},
        {MainStr, 33, 1, L"It is alreay opened. Proceed?"},
        {MainStr, 22, 1, L"Pen Tablet have been initialized"},
        {MainStr, 45, 1, L"File is already exists"},
        {MainStr, 46, 1, L"Failed to save the file"},  // without the Japanese second paragraph
        {MainStr, 46, 0, L"ファイルの保存に失敗しました\n\n(別名で保存できる可能性があります)"},
        {MainStr, 60, 2, L"Color Management could not be done"},  // no Chinese text of its own
        {MainStr, 63, 2, L"Please activate \"CMYK Soft Proof\" from the \"View\" menu and perform CMYK preview"},
        {MainStr, 35, 0, L"プロジェクトの新規作成"},
        {MainStr, 36, 2, L"无法创建在现已存在项目的文件夹"},
        {MainStr, 4, 1, L"Hide Windows Temporary"},
        {MainStr, 4, 2, L"隐藏面板(&T)"},
        {ChildStr, 6, 1, L" (Invert)"},
        {ChildStr, 41, 2, L"Fix Center"},
        {ChildStr, 42, 2, L"Fix Diagonal"},
        {ChildStr, 35, 1, L"Nearest neighbor"},
        {ChildStr, 36, 1, L"Bilinear (Smooth)"},
        {ChildStr, 37, 1, L"Bicubic (Sharp)"},
        {ChildStr, 3, 2, L"未能备份，可能是\n\n- 磁盘空间不足\n- 磁盘禁止写入"},
    };
    for (const Case& c : cases) {
        const Language l(c.language);
        EXPECT_EQ(c.lookup(c.id), c.text) << c.id << " in language " << c.language;
    }
}

TEST(MessageTables, ARowWithoutLanguageAnswersEveryLanguageValue) {
    constexpr TMessageRow kTable[] = {
        {2, L"二", L"two", L"二"},
        {5, nullptr, nullptr, nullptr, L"3D"},
        {9, L"九", L"nine", nullptr},
    };
    static_assert(SortedById(kTable));
    for (int language : {0, 1, 2, 3, -7}) {
        const Language l(language);
        EXPECT_EQ(LookupMessage(kTable, 5), L"3D") << language;
    }
    const Language chinese(2);
    EXPECT_EQ(LookupMessage(kTable, 9), L"");  // no fallback to English or Japanese
    EXPECT_EQ(LookupMessage(kTable, 3), L"");
    // The component library's string is the same type: NStr gives what Str gives.
    const vcl::UnicodeString n = LookupMessage(kTable, 2);
    EXPECT_EQ(n, L"二");
}

}  // namespace
