// The text conversions: the bytes as UTF-8, as Shift_JIS (code page 932) and
// as wide characters. Decoding yields only Unicode scalar values; whatever a
// decoder accepted encodes back to what it read, and where it had to replace
// something, the replacement shows.
#include <cstring>
#include <string>

#include "engine/base/text.h"
#include "fuzz/targets.h"

namespace kvfuzz {

namespace {

constexpr wchar_t kReplacement = 0xFFFD;

bool IsScalar(wchar_t c) { return c >= 0 && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF); }

bool AllScalars(const std::wstring& w) {
    for (const wchar_t c : w)
        if (!IsScalar(c)) return false;
    return true;
}

}  // namespace

int FuzzText(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // UTF-8.
    const std::wstring wide = neet::utf8_to_unicode(bytes);
    FuzzCheck(AllScalars(wide), "UTF-8 decodes to scalar values");
    const std::string utf8 = neet::unicode_to_utf8(wide);
    FuzzCheck(utf8 == bytes || wide.find(kReplacement) != std::wstring::npos,
              "UTF-8 that decodes without replacement encodes back to itself");
    FuzzCheck(neet::utf8_to_unicode(utf8) == wide, "encoded UTF-8 decodes back");

    // Code page 932 (glibc's tables): decoding and encoding again give the
    // same characters, except that a replaced byte comes back as '?'.
    const std::wstring fromSjis = neet::sjis_to_unicode(bytes);
    FuzzCheck(AllScalars(fromSjis), "code page 932 decodes to scalar values");
    std::wstring expected = fromSjis;
    for (wchar_t& c : expected)
        if (c == kReplacement) c = L'?';
    FuzzCheck(neet::sjis_to_unicode(neet::unicode_to_sjis(fromSjis)) == expected,
              "decoded code page 932 encodes back");

    // Wide text of any 32-bit values: scalar values survive UTF-8 exactly, and
    // the rest never yields anything but scalar values.
    std::wstring anyWide(size / sizeof(wchar_t), L'\0');
    if (!anyWide.empty()) std::memcpy(anyWide.data(), data, anyWide.size() * sizeof(wchar_t));
    const std::wstring again = neet::utf8_to_unicode(neet::unicode_to_utf8(anyWide));
    FuzzCheck(AllScalars(again), "any wide text comes back as scalar values");
    if (AllScalars(anyWide)) FuzzCheck(again == anyWide, "scalar values survive UTF-8");
    neet::unicode_to_sjis(anyWide);
    return 0;
}

}  // namespace kvfuzz
