// Text-encoding engines. For now only what the engine's text conversion needs:
// the start-up hook and the UTF-16 to UTF-8 encoder.
#pragma once

#include <string>

namespace babel {

// Prepares the conversion engines. Safe to call any number of times, from any
// thread; only the first call does anything.
void init_babel();

// Encodes UTF-16 text (held one unit or one code point per wchar_t) as UTF-8.
struct unicode_to_utf8_engine {
    // No byte-order mark. A high surrogate directly followed by a low one becomes
    // the four-byte form of the combined code point; any other surrogate is
    // encoded on its own in three bytes, so text from a damaged source is kept
    // rather than dropped. Code points above U+10FFFF (not text) become U+FFFD.
    static std::string ignite(const std::wstring& text);
};

}  // namespace babel
