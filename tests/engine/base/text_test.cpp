#include "engine/base/text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>

#include "engine/encoding/babel.h"

namespace neet {
namespace {

TEST(Utf8, EncodesSurrogatePairsAndKeepsLoneSurrogates) {
    struct Case {
        std::wstring in;
        std::string out;
    } cases[] = {
        {L"A", "A"},
        {std::wstring{0xE9}, "\xC3\xA9"},
        {std::wstring{0x30EC}, "\xE3\x83\xAC"},
        {std::wstring{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},      // a UTF-16 pair
        {std::wstring{0x1F600}, "\xF0\x9F\x98\x80"},             // the same code point held whole
        {std::wstring{0xDE00, L'x'}, "\xED\xB8\x80x"},           // lone low surrogate
        {std::wstring{0xD83D, L'x'}, "\xED\xA0\xBDx"},           // high surrogate followed by a letter
        {std::wstring{L'x', 0xD83D}, "x\xED\xA0\xBD"},           // high surrogate at the end
        {std::wstring{static_cast<wchar_t>(0x110000)}, "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unicode_to_utf8(c.in), c.out);
        EXPECT_EQ(babel::unicode_to_utf8_engine::ignite(c.in), c.out);
    }
}

TEST(Utf8, DecodesAndReplacesMalformedInput) {
    struct Case {
        std::string in;
        std::wstring out;
    } cases[] = {
        {"", L""},
        {"abc", L"abc"},
        {"\xE3\x83\xAC\xE3\x82\xA4", L"レイ"},
        {"\xF0\x9F\x98\x80", std::wstring{0x1F600}},
        {"a\xFF" "b", L"a\xFFFD" L"b"},           // never a lead byte
        {"\xC0\xAF", L"\xFFFD\xFFFD"},              // overlong '/'
        {"\xED\xA0\x80", L"\xFFFD\xFFFD\xFFFD"},    // an encoded surrogate is not text
        {"\xE3\x83", L"\xFFFD"},                    // cut off at the end
        {"\xE3\x83x", L"\xFFFDx"},                  // cut off before a letter
        {"\xF4\x90\x80\x80", L"\xFFFD\xFFFD\xFFFD\xFFFD"},  // beyond U+10FFFF
    };
    for (const Case& c : cases) EXPECT_EQ(utf8_to_unicode(c.in), c.out) << c.in;
}

TEST(ShiftJis, RoundTripsThroughEveryForm) {
    // "レイヤー表" in code page 932, and a backslash, which the code page keeps at 0x5C.
    const std::string sjis = "\x83\x8C\x83\x43\x83\x84\x81\x5B\x95\x5C\\";
    const std::wstring wide = L"レイヤー表\\";
    const std::string utf8 = unicode_to_utf8(wide);
    EXPECT_EQ(sjis_to_unicode(sjis), wide);
    EXPECT_EQ(unicode_to_sjis(wide), sjis);
    EXPECT_EQ(sjis_to_utf8(sjis), utf8);
    EXPECT_EQ(utf8_to_sjis(utf8), sjis);
    EXPECT_EQ(mbs_to_utf16(sjis), wide);
    EXPECT_EQ(utf16_to_mbs(wide), sjis);
    // Microsoft's mapping: the wave dash of the code page is the fullwidth tilde.
    EXPECT_EQ(sjis_to_unicode("\x81\x60"), std::wstring{0xFF5E});
}

TEST(ShiftJis, ReplacesWhatTheCodePageCannotHold) {
    // Hangul, an emoji and a lone surrogate have no Shift_JIS form.
    const std::wstring wide = std::wstring(L"a") + wchar_t(0xD55C) + L"b" + wchar_t(0x1F600) + wchar_t(0xD800) + L"表";
    EXPECT_EQ(unicode_to_sjis(wide), "a?b??\x95\x5C");
    // Through UTF-8 the surrogate becomes three undecodable bytes, each replaced.
    EXPECT_EQ(utf8_to_sjis(unicode_to_utf8(wide)), "a?b????\x95\x5C");
    // A lead byte without its trail byte, and a byte that is no character.
    EXPECT_EQ(sjis_to_unicode("x\x83"), L"x\xFFFD");
    EXPECT_EQ(sjis_to_unicode(""), L"");
}

TEST(ShiftJis, LeadBytes) {
    EXPECT_TRUE(IsSingleChar('a'));
    EXPECT_TRUE(IsSingleChar('\xB1'));  // half-width katakana: one byte
    EXPECT_FALSE(IsSingleChar('\x83'));
    EXPECT_FALSE(IsSingleChar('\xE0'));
    EXPECT_TRUE(IncludeMultiByte("ab\x83\x8C"));
    EXPECT_FALSE(IncludeMultiByte("ab\xB1"));
    EXPECT_FALSE(IncludeMultiByte(nullptr));
}

TEST(Numbers, Formatting) {
    EXPECT_EQ(IntToString(-42), "-42");
    EXPECT_EQ(IntToStringN(-2147483647 - 1), L"-2147483648");
    EXPECT_EQ(DoubleToString(2.5), "2.5");
    EXPECT_EQ(DoubleToString(1234567.0), "1.23457e+06");
    EXPECT_EQ(DoubleToString(0.00001), "1e-05");
    EXPECT_EQ(DoubleToStringN(0.1), L"0.10000000000000001");

    struct Case {
        double x;
        int digits;
        const char* out;
    } cases[] = {
        {2.0, 3, "2"},          {2.00004, 3, "2"},        {-2.00004, 3, "-2"}, {1.5, 3, "1.5"},
        {0.25, 3, "0.25"},      {1.234, 2, "1.23"},       {2.9999, 2, "3.00"}, {0.7, -1, "0"},
        {5e9 + 0.5, 2, "5000000000.5"},  // beyond int: no integer shortcut
        // The most negative int still takes the shortcut: its integer part fits.
        {-2147483648.0, 3, "-2147483648"}, {-2147483648.00004, 3, "-2147483648"},
        {2147483648.0, 3, "2147483648.0"},  // one past the largest int does not
        // Digit counts past what a double carries are clamped, not overflowed.
        {2.5, 2147483647, "2.5"}, {2.5, 1000, "2.5"}, {-7.25, -2147483647 - 1, "-7"},
        {1.0 / 3.0, 2147483647, "0.3333333333333333"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DoubleToString(c.x, c.digits), c.out) << c.x << " " << c.digits;
        EXPECT_EQ(DoubleToStringN(c.x, c.digits), std::wstring(c.out, c.out + std::strlen(c.out)));
    }
}

TEST(Numbers, FormattingIgnoresTheProcessLocale) {
    // The windows switch the C locale to the user's; settings files must not
    // change with it.
    const std::string old = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    EXPECT_EQ(DoubleToString(2.5), "2.5");
    EXPECT_EQ(DoubleToString(1.25, 3), "1.25");
    double d = 0;
    EXPECT_TRUE(StringToDouble("2.5", d));
    EXPECT_EQ(d, 2.5);
    std::setlocale(LC_NUMERIC, old.c_str());
}

TEST(Numbers, ParsingTakesTheWholeTextOnly) {
    struct Case {
        const char* in;
        bool ok;
        int value;
    } ints[] = {
        {"42", true, 42}, {"-7", true, -7}, {"+7", true, 7}, {"", false, 0},         {"12abc", false, 0},
        {" 1", false, 0}, {"1.0", false, 0}, {"99999999999", false, 0}, {"+-1", false, 0}, {"+", false, 0},
    };
    for (const Case& c : ints) {
        int v = 123;
        EXPECT_EQ(StringToInt(c.in, v), c.ok) << c.in;
        EXPECT_EQ(v, c.ok ? c.value : 123) << c.in;
    }
    double d = 9.5;
    EXPECT_TRUE(StringToDouble("-1.5e3", d));
    EXPECT_EQ(d, -1500.0);
    EXPECT_TRUE(StringToDouble("+0.25", d));
    EXPECT_EQ(d, 0.25);
    d = 9.5;
    EXPECT_FALSE(StringToDouble("1.5x", d));
    EXPECT_FALSE(StringToDouble("abc", d));
    EXPECT_EQ(d, 9.5);
}

TEST(Numbers, BooleansAndHex) {
    EXPECT_EQ(BoolToString(true), "true");
    EXPECT_TRUE(ToBool("true"));
    EXPECT_FALSE(ToBool("True"));
    EXPECT_FALSE(ToBool("1"));
    EXPECT_FALSE(ToBool("false", true));
    EXPECT_TRUE(ToBool("yes", true));

    EXPECT_EQ(IntToHexStr(uint8_t{0xAB}), "ab");
    const uint8_t bytes[] = {0x01, 0xFE, 0x00};
    EXPECT_EQ(IntToHexStr(bytes, 3), "01fe00");
    EXPECT_EQ(NumToHexStr(0xAB, 4), "00AB");
    EXPECT_EQ(NumToHexStr(0, 0), "0");
    EXPECT_EQ(NumToHexStr(0xFFFFFFFFu, 2), "FFFFFFFF");
    EXPECT_EQ(NumToHexStr(1, 40).size(), 32u);
    EXPECT_EQ(HexStrToNum("ff"), 255u);
    EXPECT_EQ(HexStrToNum("FF"), 255u);
    EXPECT_EQ(HexStrToNum(""), 0u);
    EXPECT_EQ(HexStrToNum("DEADBEEF"), 0xDEADBEEFu);
    EXPECT_TRUE(IsHexStr("12aF"));
    EXPECT_TRUE(IsHexStr(""));
    EXPECT_FALSE(IsHexStr("0x1"));
}

TEST(Split, PiecesBetweenSeparators) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Split("a,,b,", ","), (V{"a", "", "b"}));
    EXPECT_EQ(Split(",a", ","), (V{"", "a"}));
    EXPECT_EQ(Split("a::b", "::"), (V{"a", "b"}));
    EXPECT_EQ(Split("", ","), V{});
    EXPECT_EQ(Split("abc", ""), V{"abc"});  // must not loop forever
}

TEST(StringMerge, GrowsAndStaysZeroTerminated) {
    CStringMerge m;
    EXPECT_EQ(m.Capacity(), 16u);
    EXPECT_TRUE(m.Add("0123456789abcdef", 16));
    EXPECT_EQ(m.Capacity(), 32u);
    EXPECT_EQ(m.Length(), 16u);
    EXPECT_STREQ(m.c_str(), "0123456789abcdef");

    m.Clear();
    m.Add("12345");
    m.Align(3);
    EXPECT_EQ(m.Length(), 5u);
    m.Align(4);
    EXPECT_EQ(m.Length(), 8u);
    m.AddDWORD(0x04030201);
    m.AddWORD(0x0605);
    m.AddBYTE(7);
    m.AddCRLF();
    const uint8_t tail[] = {0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 0x0D, 0x0A, 0};
    EXPECT_EQ(std::memcmp(m.Buffer() + 5, tail, sizeof(tail)), 0);

    m.Truncate(2);
    EXPECT_EQ(m.Length(), 2u);
    EXPECT_STREQ(m.c_str(), "12");
}

}  // namespace
}  // namespace neet
