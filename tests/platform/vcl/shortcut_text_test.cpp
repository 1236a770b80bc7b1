// Key names to shortcut codes and back, and key presses to codes.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/vcl/menus.h"
#include "platform/win/keyboard.h"

namespace {

// Pairs a key name as written in shortcut text with its bare code, without modifier bits.
struct Named {
    const wchar_t* name;
    vcl::TShortCut vk;
};

// The 68 names: the capture dialog's 67 and "-".
std::vector<Named> AllNames() {
    std::vector<Named> names;
    // Static because the returned entries keep c_str pointers into these strings; all 48 texts are
    // added before any pointer is taken, so growing the vector cannot move them afterwards.
    static std::vector<std::wstring> texts;
    texts.clear();
    texts.reserve(40);
    for (wchar_t c = L'A'; c <= L'Z'; ++c) texts.emplace_back(1, c);
    for (wchar_t c = L'0'; c <= L'9'; ++c) texts.emplace_back(1, c);
    for (int f = 1; f <= 12; ++f) texts.push_back(L"F" + std::to_wstring(f));
    // Letters and digits use their own character as the code, e.g. "Q" gives 0x51; the function
    // keys start at 0x70, so F12 is 0x7B.
    for (size_t i = 0; i < 26; ++i) names.push_back({texts[i].c_str(), static_cast<vcl::TShortCut>('A' + i)});
    for (size_t i = 0; i < 10; ++i) names.push_back({texts[26 + i].c_str(), static_cast<vcl::TShortCut>('0' + i)});
    for (size_t i = 0; i < 12; ++i) names.push_back({texts[36 + i].c_str(), static_cast<vcl::TShortCut>(0x70 + i)});
    const Named rest[] = {{L"BkSp", 0x08}, {L"PgUp", 0x21}, {L"PgDn", 0x22},  {L"End", 0x23},  {L"Home", 0x24},
                          {L"Left", 0x25}, {L"Up", 0x26},   {L"Right", 0x27}, {L"Down", 0x28}, {L"Ins", 0x2D},
                          {L"Del", 0x2E},  {L":", 0xBA},    {L";", 0xBB},     {L",", 0xBC},    {L"-", 0xBD},
                          {L".", 0xBE},    {L"@", 0xC0},    {L"[", 0xDB},     {L"\\", 0xDC},   {L"]", 0xDD}};
    names.insert(names.end(), std::begin(rest), std::end(rest));
    return names;
}

}  // namespace

TEST(ShortcutTextTest, EveryNameWithEveryModifierWord) {
    const std::vector<Named> names = AllNames();
    // 26 letters, 10 digits, 12 function keys and the 20 named keys make 68.
    ASSERT_EQ(names.size(), 68u);
    // Each modifier word ORs its bit into the code, so "Ctrl+Shift+Alt+F1" must parse to 0xE000 |
    // 0x70 = 0xE070.
    const std::pair<const wchar_t*, vcl::TShortCut> words[] = {
        {L"", 0}, {L"Ctrl+", 0x4000}, {L"Shift+", 0x2000}, {L"Alt+", 0x8000}, {L"Ctrl+Shift+Alt+", 0xE000}};
    for (const Named& n : names) {
        for (const auto& [word, bits] : words) {
            const std::wstring text = std::wstring(word) + n.name;
            // The narrowing only makes the failure message readable, and it is exact because every
            // name here is ASCII.
            EXPECT_EQ(vcl::TextToShortCut(text), n.vk | bits) << std::string(text.begin(), text.end());
            // Menus show the same text back.
            EXPECT_EQ(vcl::ShortCutToText(vcl::TextToShortCut(text)), text);
        }
    }
    // Parsing ignores case ("ctrl+z" gives 0x4000 | 0x5A = 0x405A) and takes the modifiers in any
    // order, but anything else gives 0: a lone or trailing modifier, a name outside the list such
    // as Space or F13, a zero or zero-padded number, a leading space, a trailing plus, or a
    // non-ASCII letter.
    struct Case {
        const wchar_t* text;
        vcl::TShortCut code;
    } const cases[] = {
        {L"ctrl+z", 0x405A},
        {L"ALT+shift+CTRL+X", 0xE058},
        {L"ctrl+bksp", 0x4008},
        {L"f12", 0x7B},
        {L"", 0},
        {L"Ctrl", 0},
        {L"Ctrl+", 0},
        {L"Space", 0},
        {L"F13", 0},
        {L"F0", 0},
        {L"F01", 0},
        {L" Ctrl+Z", 0},
        {L"Ctrl+Z+", 0},
        {L"Ctrl+Shift+", 0},
        {L"\u00E9", 0},
        {L"Ctrl++", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vcl::TextToShortCut(c.text), c.code) << std::string(c.text, c.text + std::wcslen(c.text));
}

TEST(ShortcutTextTest, PressesGiveTheJapaneseLayoutCodes) {
    struct Case {
        const char* what;
        int qtKey;
        Qt::KeyboardModifiers mods;
        std::uint32_t scan;  // evdev + 8; 0 for none
        vcl::TShortCut code;
    } const cases[] = {
        {"US Ctrl+; key", Qt::Key_Semicolon, Qt::ControlModifier, 39 + 8, 0x40BB},
        {"JP Ctrl+; key", Qt::Key_Semicolon, Qt::ControlModifier, 39 + 8, 0x40BB},
        {"JP @ key", Qt::Key_At, Qt::NoModifier, 26 + 8, 0xC0},
        {"US [ key at JP @", Qt::Key_BracketLeft, Qt::NoModifier, 26 + 8, 0xC0},
        {"JP : key", Qt::Key_Colon, Qt::NoModifier, 40 + 8, 0xBA},
        {"US Shift+2", Qt::Key_At, Qt::ShiftModifier, 3 + 8, 0x2032},
        {"Ctrl+Shift+2", Qt::Key_At, Qt::ControlModifier | Qt::ShiftModifier, 3 + 8, 0x6032},
        {"Ctrl+keypad -", Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier, 74 + 8, 0x406D},
        {"QWERTZ Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, 21 + 8, 0x405A},
        {"Cyrillic Ctrl+Z place", 0x044F, Qt::ControlModifier, 44 + 8, 0x405A},
        {"Henkan", Qt::Key_Henkan, Qt::NoModifier, 92 + 8, 0x1C},
        {"unscanned @", Qt::Key_At, Qt::NoModifier, 0, 0xC0},
        {"unscanned Shift+@", Qt::Key_At, Qt::ShiftModifier, 0, 0x2032},
        {"unscanned ;", Qt::Key_Semicolon, Qt::ControlModifier, 0, 0x40BB},
        {"unscanned -", Qt::Key_Minus, Qt::ControlModifier, 0, 0x40BD},
        {"unscanned ]", Qt::Key_BracketRight, Qt::NoModifier, 0, 0xDD},
    };
    // With a scan code, punctuation follows the key's place: a US "[" at the JP "@" place gives
    // 0xC0, and Shift+2 gives the digit 0x32 although Qt reports "@". The Latin Z of QWERTZ gives
    // 0x5A from the letter, while the Cyrillic letter gives 0x5A from its place. Without a scan
    // code the Qt key alone decides, so Ctrl+minus gives 0xBD, whereas keypad minus gives 0x6D.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The native virtual key and native modifiers are 0, so VirtualKeyOf has only the Qt key,
        // the modifiers and the scan code to work from.
        const QKeyEvent e(QEvent::KeyPress, c.qtKey, c.mods, c.scan, 0, 0);
        const int vk = win::VirtualKeyOf(e);
        vcl::TShiftState shift;
        // The shift state is rebuilt from the same Qt modifiers, so ShortCut adds Shift 0x2000 and
        // Ctrl 0x4000 to the key: Ctrl+Shift+2 is 0x6000 | 0x32 = 0x6032.
        if (c.mods.testFlag(Qt::ShiftModifier)) shift << vcl::ssShift;
        if (c.mods.testFlag(Qt::ControlModifier)) shift << vcl::ssCtrl;
        if (c.mods.testFlag(Qt::AltModifier)) shift << vcl::ssAlt;
        EXPECT_EQ(vcl::ShortCut(static_cast<std::uint16_t>(vk), shift), c.code);
    }
}
