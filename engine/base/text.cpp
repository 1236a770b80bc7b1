/*
 * Converts text between wide strings, UTF-8 and code page 932, formats and parses numbers without
 * the locale, handles hex, case and splitting, and implements CStringMerge. Wide-to-UTF-8 goes
 * through babel, the code-page conversions through the platform wrappers, and UTF-8 decoding is
 * done here by hand, with one U+FFFD per malformed run. CStringMerge holds a calloc'd buffer whose
 * capacity doubles on demand, and every byte from the length to the capacity stays zero: Clear,
 * Extend and Truncate each zero what they hand back, while Add only writes below the new length.
 */
#include "engine/base/text.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwctype>

#include "engine/encoding/babel.h"
#include "platform/win/code_page.h"

namespace neet {

namespace {

// Bytes that are not valid UTF-8 become U+FFFD.
constexpr wchar_t kWideReplacement = 0xFFFD;

std::string WideToCodePage(const std::wstring& text) { return win::WideToCodePage(win::kCodePageShiftJis, text); }
std::wstring CodePageToWide(const std::string& text) { return win::CodePageToWide(win::kCodePageShiftJis, text); }

// Shift_JIS lead bytes are 0x81–0x9F and 0xE0–0xFC; 0x82 starts a two-byte character, 0xA0 does
// not.
bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Each byte becomes one wchar_t as it is; the callers pass only the ASCII output of to_chars.
std::wstring Widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

std::string ToChars(double value, std::chars_format fmt, int precision) {
    // Fixed notation of the largest double with the 40 decimals DoubleToString allows needs about
    // 350 characters, so 400 holds every call made here; to_chars writes no terminator, and r.ptr
    // marks the end.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof(buf), value, fmt, precision);
    return std::string(buf, r.ptr);
}

const char* SkipPlus(const char* first, const char* last) {
    // A leading '+' is accepted like a '-' (from_chars takes only the latter).
    if (first != last && *first == '+' && last - first > 1 && first[1] != '-' && first[1] != '+') return first + 1;
    return first;
}

// The whole text as one number, or false with the result untouched.
template <class T>
bool ParseWhole(std::string_view text, T& result) {
    const char* last = text.data() + text.size();
    const char* first = SkipPlus(text.data(), last);
    T v{};
    const auto r = std::from_chars(first, last, v);
    // r.ptr != last rejects trailing text such as "12 " or "3x", an out-of-range value gives a
    // nonzero ec, and empty text fails too.
    if (r.ec != std::errc() || r.ptr != last || first == last) return false;
    result = v;
    return true;
}

}  // namespace

// --- conversions ---------------------------------------------------------------

std::string unicode_to_utf8(const std::wstring& text) {
    babel::init_babel();
    return babel::unicode_to_utf8_engine::ignite(text);
}

std::wstring utf8_to_unicode(const std::string& text) {
    std::wstring out;
    // Every output character consumes at least one input byte, so the input size bounds the output
    // length.
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            out += static_cast<wchar_t>(b);
            ++i;
            continue;
        }
        int len = 0;
        uint32_t c = 0;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
            c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            c = b & 0x0F;
            if (b == 0xE0) lo = 0xA0;  // overlong
            if (b == 0xED) hi = 0x9F;  // surrogates are not text
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            c = b & 0x07;
            if (b == 0xF0) lo = 0x90;  // overlong
            if (b == 0xF4) hi = 0x8F;  // beyond U+10FFFF
        }
        // Bytes 0x80–0xC1 and 0xF5–0xFF cannot start a sequence; each becomes its own U+FFFD.
        if (len == 0) {
            out += kWideReplacement;
            ++i;
            continue;
        }
        // Replace the longest valid-looking prefix of a broken sequence by one
        // U+FFFD and resume at the first byte that does not belong to it.
        int k = 1;
        // The range check is narrowed only for the second byte, following lo and hi; a sequence
        // cut off by the end of the text also ends the loop early.
        for (; k < len && i + k < n; ++k) {
            const unsigned char t = p[i + k];
            const unsigned char tlo = k == 1 ? lo : 0x80, thi = k == 1 ? hi : 0xBF;
            if (t < tlo || t > thi) break;
            // For E2 82 AC: c starts at 0x02, becomes 0x82, then 0x20AC.
            c = (c << 6) | (t & 0x3F);
        }
        // For E2 82 41 the loop stops at k = 2, one U+FFFD replaces E2 82, and decoding resumes at
        // 0x41, giving 'A'.
        if (k < len) {
            out += kWideReplacement;
            i += k;
            continue;
        }
        out += static_cast<wchar_t>(c);
        i += len;
    }
    return out;
}

std::string sjis_to_utf8(const std::string& text) { return unicode_to_utf8(sjis_to_unicode(text)); }

std::string utf8_to_sjis(const std::string& text) { return unicode_to_sjis(utf8_to_unicode(text)); }

std::wstring sjis_to_unicode(const std::string& text) { return CodePageToWide(text); }

std::string unicode_to_sjis(const std::wstring& text) { return WideToCodePage(text); }

std::wstring ConvertStr(std::wstring text) { return text; }

std::wstring ToUnicodeString(const std::string& text) { return utf8_to_unicode(text); }

// The "OEM" code page is Shift_JIS as well.
std::string utf16_to_mbs(const std::wstring& text) { return WideToCodePage(text); }

std::wstring mbs_to_utf16(const std::string& text) { return CodePageToWide(text); }

bool IsSingleChar(char c) { return !IsLeadByte(static_cast<unsigned char>(c)); }

// A null pointer counts as containing no multibyte character; bytes are tested one at a time, not
// in pairs.
bool IncludeMultiByte(const char* s) {
    if (!s) return false;
    for (; *s; ++s)
        if (IsLeadByte(static_cast<unsigned char>(*s))) return true;
    return false;
}

// --- numbers and booleans --------------------------------------------------------

std::string IntToString(int value) {
    // Sixteen bytes hold the longest int, "-2147483648", which has eleven characters.
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof(buf), value);
    return std::string(buf, r.ptr);
}

std::wstring IntToStringN(int value) { return Widen(IntToString(value)); }

std::string DoubleToString(double value) { return ToChars(value, std::chars_format::general, 6); }

std::string DoubleToString(double value, int digits) {
    // A double carries 17 significant digits, so 40 decimals hold all of them
    // for every magnitude from 1e-23 up; more would print only zeros, and the
    // clamp keeps both the threshold's exponent and the text bounded.
    constexpr int kMaxDecimals = 40;
    digits = std::min(digits, kMaxDecimals);
    // Values whose integer part does not fit an int skip the integer shortcut;
    // truncation toward zero keeps everything above -2^31 - 1 in range.
    if (value > -2147483649.0 && value < 2147483648.0) {
        const int t = static_cast<int>(value);
        const double f = std::fabs(value - t);
        // With digits 3, 5.00003 leaves f of about 0.00003, below 0.0001, so "5" comes out; a
        // negative digits makes the threshold 1.0, which every in-range f is below, so -2.7 gives
        // "-2".
        const double threshold = digits < 0 ? 1.0 : std::pow(0.1, digits + 1);
        if (f < threshold) return IntToString(t);
    }
    const int decimals = std::max(digits, 0);
    // Takes the fewest decimals below the limit that leave the scaled value whole: 0.25 with 4
    // digits fails at 2.5 and stops at 25, giving "0.25".
    for (int i = 1; i < decimals; ++i) {
        const double scaled = value * std::pow(10.0, i);
        if (scaled == std::floor(scaled)) return ToChars(value, std::chars_format::fixed, i);
    }
    // No shorter form was whole, so all decimals are printed, rounded by to_chars.
    return ToChars(value, std::chars_format::fixed, decimals);
}

std::wstring DoubleToStringN(double value) { return Widen(ToChars(value, std::chars_format::general, 17)); }

std::wstring DoubleToStringN(double value, int digits) { return Widen(DoubleToString(value, digits)); }

std::string BoolToString(bool value) { return value ? "true" : "false"; }

// Only the exact lowercase "true" is true; "True" and "1" are false.
bool ToBool(const std::string& text) { return text == "true"; }

bool ToBool(const std::string& text, bool defaultValue) {
    if (text == "true") return true;
    if (text == "false") return false;
    return defaultValue;
}

// The text goes through UTF-8 first, so any non-ASCII character leaves bytes that make the parse
// fail.
bool StringToInt(const std::wstring& text, int& result) { return StringToInt(unicode_to_utf8(text), result); }

bool StringToInt(std::string_view text, int& result) { return ParseWhole(text, result); }

bool StringToDouble(std::string_view text, double& result) { return ParseWhole(text, result); }

// --- hexadecimal -------------------------------------------------------------------

std::string IntToHexStr(uint8_t value) {
    static const char kDigits[] = "0123456789abcdef";
    // High nibble first, lowercase: 0xAB gives "ab".
    return {kDigits[value >> 4], kDigits[value & 15]};
}

std::string IntToHexStr(const void* data, int n) {
    std::string out;
    // Null data or a count of zero or less gives an empty string.
    if (!data || n <= 0) return out;
    out.reserve(static_cast<size_t>(n) * 2);
    const auto* p = static_cast<const uint8_t*>(data);
    for (int i = 0; i < n; ++i) out += IntToHexStr(p[i]);
    return out;
}

std::string NumToHexStr(uint32_t value, int minDigits) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    // The do-while writes one digit even for 0, so 0 gives "0".
    do {
        out += kDigits[value & 15];
        value >>= 4;
    } while (value != 0);
    const size_t width = static_cast<size_t>(std::clamp(minDigits, 0, 32));
    // Digits are built lowest first, so padding appended here turns into leading zeros after the
    // reverse: 0x1F with 4 gives "F1", then "F100", then "001F".
    if (out.size() < width) out.append(width - out.size(), '0');
    std::reverse(out.begin(), out.end());
    return out;
}

bool IsHexStr(const std::string& text) {
    // All_of holds for an empty string, so "" counts as hexadecimal.
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
}

uint32_t HexStrToNum(const std::string& text) {
    uint32_t v = 0;
    for (char c : text) {
        uint32_t d = 0;
        if (c >= '0' && c <= '9') d = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f') d = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') d = static_cast<uint32_t>(c - 'A' + 10);
        // Older digits shift out of the 32 bits; "1g" gives 0x10 because 'g' adds 0.
        v = (v << 4) | d;
    }
    return v;
}

// --- case and splitting ------------------------------------------------------------

void ToLower(std::wstring& text) {
    // Each character goes through towlower alone, so the result follows the C library's current
    // LC_CTYPE.
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
}

void ToHigher(std::wstring& text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
}

std::vector<std::string> Split(const std::string& text, const std::string& separator) {
    std::vector<std::string> out;
    if (separator.empty()) {
        if (!text.empty()) out.push_back(text);
        return out;
    }
    size_t pos = 0;
    // Empty text gives no pieces; "a,,b" split on "," gives "a", "", "b", and "a," gives just "a".
    while (pos < text.size()) {
        const size_t p = text.find(separator, pos);
        if (p == std::string::npos) {
            out.push_back(text.substr(pos));
            break;
        }
        out.push_back(text.substr(pos, p - pos));
        pos = p + separator.size();
    }
    return out;
}

// --- CStringMerge ------------------------------------------------------------------

namespace {
constexpr uint64_t kInitialCapacity = 16;
}

CStringMerge::CStringMerge() { Clear(); }

CStringMerge::~CStringMerge() { std::free(data_); }

void CStringMerge::Clear() {
    std::free(data_);
    // Calloc zeroes the buffer, so a cleared buffer reads as an empty C string.
    data_ = static_cast<uint8_t*>(std::calloc(kInitialCapacity, 1));
    capacity_ = data_ ? kInitialCapacity : 0;
    length_ = 0;
}

bool CStringMerge::Extend() {
    const uint64_t newCap = capacity_ == 0 ? kInitialCapacity : capacity_ * 2;
    // Doubling a capacity of 2^63 or more wraps below the old value and is refused.
    if (newCap < capacity_) return false;
    auto* p = static_cast<uint8_t*>(std::realloc(data_, newCap));
    if (!p) return false;
    // Zeroing the new tail keeps every byte past the length zero, which Add relies on for the
    // terminator.
    std::memset(p + capacity_, 0, newCap - capacity_);
    data_ = p;
    capacity_ = newCap;
    return true;
}

bool CStringMerge::Add(const void* p, uint64_t n) {
    if (n == 0) return true;
    // Keeping length_ + n within a quarter of the range means neither the + 1 nor the capacity the
    // loop needs can wrap; a null source with nonzero n fails.
    if (!p || n > UINT64_MAX / 4 - length_) return false;
    // The + 1 reserves the zero byte that must follow the content.
    while (length_ + n + 1 > capacity_)
        if (!Extend()) return false;
    std::memcpy(data_ + length_, p, n);
    length_ += n;
    return true;
}

// A null string appends nothing and counts as success.
bool CStringMerge::Add(const char* s) { return s ? Add(s, std::strlen(s)) : true; }

bool CStringMerge::AddCRLF() { return Add("\r\n", 2); }

bool CStringMerge::AddDWORD(uint32_t v) {
    // Little-endian whatever the host: 0x11223344 is written as 44 33 22 11.
    const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                          static_cast<uint8_t>(v >> 24)};
    return Add(b, 4);
}

bool CStringMerge::AddWORD(uint16_t v) {
    const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    return Add(b, 2);
}

bool CStringMerge::AddBYTE(uint8_t v) { return Add(&v, 1); }

void CStringMerge::Align(int n) {
    if (n != 2 && n != 4) return;
    static const uint8_t kZeros[4] = {};
    const uint64_t rem = length_ % static_cast<uint64_t>(n);
    // With length 5 and n = 4, rem is 1 and three zero bytes are added.
    if (rem) Add(kZeros, static_cast<uint64_t>(n) - rem);
}

void CStringMerge::Truncate(uint64_t n) {
    if (n >= length_) return;
    // The dropped bytes are zeroed so that the content ends in a zero byte again at the new
    // length.
    std::memset(data_ + n, 0, length_ - n);
    length_ = n;
}

}  // namespace neet
