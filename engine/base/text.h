// Text forms of the engine and their conversions, number and hex formatting, and
// a growable zero-terminated byte buffer.
//
// Three text forms meet in the engine: wide strings (one code point per
// wchar_t) for what the user sees and for paths, UTF-8 narrow strings in XML
// files, and Shift_JIS (code page 932) narrow strings in older settings values.
// The functions named "sjis" and the "mbs" pair use code page 932.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace neet {

// --- conversions (never fail; see text.cpp for the replacement characters) ---
std::string unicode_to_utf8(const std::wstring& text);
std::wstring utf8_to_unicode(const std::string& text);
std::string sjis_to_utf8(const std::string& text);
std::string utf8_to_sjis(const std::string& text);
std::wstring sjis_to_unicode(const std::string& text);
std::string unicode_to_sjis(const std::wstring& text);
// Text handed from the windows to the engine; nothing to convert on this platform.
std::wstring ConvertStr(std::wstring text);
// UTF-8 text for window controls, which take wide strings.
std::wstring ToUnicodeString(const std::string& text);
std::string utf16_to_mbs(const std::wstring& text);
std::wstring mbs_to_utf16(const std::string& text);

// True when the byte does not start a two-byte Shift_JIS character.
bool IsSingleChar(char c);
// True when any byte of the zero-terminated string starts a two-byte character.
bool IncludeMultiByte(const char* s);

// --- numbers and booleans (independent of the process locale) ---
std::string IntToString(int value);
std::wstring IntToStringN(int value);
// Six significant digits, general notation: 2.5, 1.23457e+06, 1e-05.
std::string DoubleToString(double value);
// Fixed notation with at most `digits` decimals, trailing decimals dropped
// where the value allows (2.0 -> "2", 0.25 -> "0.25", 2.9999 with 2 -> "3.00").
std::string DoubleToString(double value, int digits);
// Seventeen significant digits, general notation.
std::wstring DoubleToStringN(double value);
std::wstring DoubleToStringN(double value, int digits);
std::string BoolToString(bool value);
bool ToBool(const std::string& text);
bool ToBool(const std::string& text, bool defaultValue);

// Whole-text number parsing for values read from files and typed by the user:
// an optional sign, then the number, nothing else (no spaces). On failure the
// result is left as it was and false is returned.
bool StringToInt(std::string_view text, int& result);
bool StringToInt(const std::wstring& text, int& result);
bool StringToDouble(std::string_view text, double& result);

// --- hexadecimal ---
std::string IntToHexStr(uint8_t value);
std::string IntToHexStr(const void* data, int n);
std::string NumToHexStr(uint32_t value, int minDigits);
bool IsHexStr(const std::string& text);
// Characters that are not hexadecimal digits count as 0; only the last eight
// digits contribute.
uint32_t HexStrToNum(const std::string& text);

// --- case and splitting ---
void ToLower(std::wstring& text);
void ToHigher(std::wstring& text);
// Pieces between separators; a trailing separator gives no empty last piece.
// An empty separator yields the whole text as one piece.
std::vector<std::string> Split(const std::string& text, const std::string& separator);

// A growable byte buffer written sequentially. Its content is always followed
// by at least one zero byte, so it reads as a C string too.
class CStringMerge {
public:
    CStringMerge();
    ~CStringMerge();
    CStringMerge(const CStringMerge&) = delete;
    CStringMerge& operator=(const CStringMerge&) = delete;

    void Clear();
    // Doubles the capacity; false (nothing changed) when memory runs out.
    bool Extend();
    // Appends; false when the buffer could not grow, the content then unchanged.
    bool Add(const void* p, uint64_t n);
    bool Add(const char* s);
    bool AddCRLF();
    bool AddDWORD(uint32_t v);
    bool AddWORD(uint16_t v);
    bool AddBYTE(uint8_t v);
    // Pads with zero bytes to a multiple of n; only n = 2 and n = 4 do anything.
    void Align(int n);
    // Drops everything after the first n bytes (n larger than the length does nothing).
    void Truncate(uint64_t n);

    uint64_t Length() const { return length_; }
    uint64_t Capacity() const { return capacity_; }
    uint8_t* Buffer() const { return data_; }
    const char* c_str() const { return reinterpret_cast<const char*>(data_); }

private:
    uint8_t* data_ = nullptr;
    uint64_t capacity_ = 0;
    uint64_t length_ = 0;
};

}  // namespace neet
