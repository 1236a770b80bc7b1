/*
 * Converts wide-character text to UTF-8 by arithmetic rather than tables. ignite walks the string
 * once, joins each valid surrogate pair into one code point, replaces values above U+10FFFF, and
 * hands each code point to PutUtf8 for byte output. init_babel runs an empty once-only step, so
 * calling it is never required before ignite.
 */
#include "engine/encoding/babel.h"

#include <cstdint>
#include <mutex>

namespace babel {

namespace {

std::once_flag g_init;

// Picks the 1- to 4-byte form from the code point's range. The lead byte carries the length
// marker, and each continuation byte carries six bits.
void PutUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool IsHigh(uint32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(uint32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

void init_babel() {
    // The UTF-8 engine is computed, not table-driven, so there is nothing to
    // build yet; the once-flag keeps the contract for engines that will need it.
    std::call_once(g_init, [] {});
}

std::string unicode_to_utf8_engine::ignite(const std::wstring& text) {
    std::string out;
    // One unit gives at most three bytes, and a pair of two units gives four, so this reservation
    // always covers the output.
    out.reserve(text.size() * 3);
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = static_cast<uint32_t>(text[i]);
        if (IsHigh(c) && i + 1 < text.size() && IsLow(static_cast<uint32_t>(text[i + 1]))) {
            const uint32_t lo = static_cast<uint32_t>(text[i + 1]);
            // For example, D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
            ++i;
        } else if (c > 0x10FFFF) {
            c = 0xFFFD;
        }
        PutUtf8(out, c);
    }
    return out;
}

}  // namespace babel
