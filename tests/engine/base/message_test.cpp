/*
 * Checks the message table. S gives the text for an id in the language chosen by SetSLocale, and
 * SParam fills three parameter slots whose values SReplace, and S with it, writes over %0, %1 and
 * %2. Locales 0, 1 and 2 each have a table, and for id 0 locales 7 and -1 read locale 0's text.
 * Ids run from 0 to 125, and any id outside gives an empty string.
 */
#include "engine/base/message.h"

#include <gtest/gtest.h>

namespace neet {
namespace {

// The language and the parameters are process-wide: put them back after each test.
class MessageTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Restoring locale 0 and emptying slots 0 to 2 keeps a language or parameter set by one
        // test from showing up in the next.
        SetSLocale(0);
        for (int i = 0; i < 3; ++i) SParam(i, L"");
    }
};

TEST_F(MessageTest, LooksUpTheCurrentLanguage) {
    struct Case {
        int locale;
        int id;
        const wchar_t* text;
    } cases[] = {
        {0, 0, L"レイヤー"}, {1, 0, L"Layer"},    {2, 0, L"图层"},      {7, 0, L"レイヤー"},
        {-1, 0, L"レイヤー"}, {2, 3, L"Mask"},    {2, 124, L"蒙版"},    {0, 124, L"マスク"},
        {1, 125, L"Stencil"}, {2, 125, L"反向蒙版"}, {1, 105, L"Multiply"}, {0, 105, L"乗算"},
    };
    for (const Case& c : cases) {
        SetSLocale(c.locale);
        EXPECT_EQ(SLocale(), c.locale);
        EXPECT_EQ(S(c.id), c.text) << c.locale << " " << c.id;
    }
}

TEST_F(MessageTest, EveryIdHasATextInEveryLanguageAndNothingOutside) {
    // All 126 ids, 0 to 125, must have a non-empty text in each of the three tables.
    for (int id = 0; id < 126; ++id) {
        EXPECT_FALSE(S_JPN(id).empty()) << id;
        EXPECT_FALSE(S_EN(id).empty()) << id;
        EXPECT_FALSE(S_CH(id).empty()) << id;
    }
    for (int locale : {0, 1, 2}) {
        SetSLocale(locale);
        EXPECT_EQ(S(126), L"");
        EXPECT_EQ(S(-1), L"");
    }
    EXPECT_EQ(S_EN(126), L"");
    // Ids that share their text.
    for (auto [a, b] : {std::pair{27, 90}, {29, 47}, {31, 50}}) {
        EXPECT_EQ(S_JPN(a), S_JPN(b));
        EXPECT_EQ(S_EN(a), S_EN(b));
        EXPECT_EQ(S_CH(a), S_CH(b));
    }
}

TEST_F(MessageTest, ParametersFillPlaceholdersInEveryLanguage) {
    SParam(0, L"線画");
    struct Case {
        int locale;
        int id;
        const wchar_t* text;
    } cases[] = {
        {0, 16, L"線画のコピー"}, {1, 16, L"Copy of 線画"}, {2, 16, L"線画 副本"},
        {0, 102, L"線画 秒経過"},  {1, 101, L"Remaining 線画 seconds"}, {2, 101, L"剩余 線画 秒"},
    };
    for (const Case& c : cases) {
        SetSLocale(c.locale);
        EXPECT_EQ(S(c.id), c.text);
        EXPECT_EQ(S(c.id), c.text) << "a parameter stays until it is set again";
    }

    // Slots 3 and -1 lie outside the three parameters, so they must leave slot 0 as it was, which
    // the lookup below shows.
    SParam(3, L"x");
    SParam(-1, L"x");
    SetSLocale(1);
    EXPECT_EQ(S(16), L"Copy of 線画");
}

TEST_F(MessageTest, ReplaceTakesTheFirstOfEachPlaceholderInOrder) {
    SParam(0, L"<%1>");
    SParam(1, L"one");
    SParam(2, L"two");
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"%0 and %0", L"<one> and %0"},  // only the first %0; the %1 it brought in is filled
        {L"%0 %1", L"<one> %1"},          // that %1 came first, so the text's own one stays
        {L"%2%1%0", L"twoone<%1>"},       // %1 is filled before %0 brings in another
        {L"no placeholders", L"no placeholders"},
        {L"%", L"%"},
    };
    // Slots are taken in the order 0, 1, 2, and each replaces only its first placeholder. For
    // "%2%1%0", %0 gives "%2%1<%1>", the first %1 is now the text's own, giving "%2one<%1>", and
    // %2 then gives "twoone<%1>".
    for (const Case& c : cases) {
        std::wstring s = c.in;
        SReplace(s);
        EXPECT_EQ(s, c.out) << c.in;
    }
}

}  // namespace
}  // namespace neet
