#include "platform/win/code_page.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

namespace win {

namespace {

// What a code page cannot hold becomes '?', as the system converters do; bytes
// that are not valid text become U+FFFD.
constexpr char kNarrowReplacement = '?';
constexpr wchar_t kWideReplacement = 0xFFFD;

// One iconv descriptor per direction and thread: a descriptor carries state and
// must not be shared between threads, and opening one per call is wasteful.
class IconvHandle {
public:
    IconvHandle(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~IconvHandle() {
        if (ok()) iconv_close(cd_);
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

// glibc's "CP932" is the Microsoft flavour of Shift_JIS (backslash at 0x5C,
// the NEC and IBM extensions), which is what older settings files hold.
std::string IconvName(unsigned codePage) {
    return codePage == CP_UTF8 ? std::string("UTF-8") : "CP" + std::to_string(codePage);
}

// The calling thread's descriptor for one direction of one code page.
IconvHandle& Descriptor(unsigned codePage, bool toCodePage) {
    thread_local std::map<std::pair<unsigned, bool>, std::unique_ptr<IconvHandle>> handles;
    auto& h = handles[{codePage, toCodePage}];
    if (!h) {
        const std::string name = IconvName(codePage);
        h = toCodePage ? std::make_unique<IconvHandle>(name.c_str(), "WCHAR_T")
                       : std::make_unique<IconvHandle>("WCHAR_T", name.c_str());
    }
    return *h;
}

}  // namespace

std::string WideToCodePage(unsigned codePage, const std::wstring& text) {
    std::string out;
    if (text.empty()) return out;
    IconvHandle& h = Descriptor(codePage, true);
    if (!h.ok()) {
        // No converter installed: keep ASCII, replace the rest.
        for (wchar_t c : text) out += (c >= 0 && c < 0x80) ? static_cast<char>(c) : kNarrowReplacement;
        return out;
    }
    iconv(h.get(), nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(reinterpret_cast<const char*>(text.data()));
    size_t inLeft = text.size() * sizeof(wchar_t);
    char buf[1024];
    while (inLeft > 0) {
        char* o = buf;
        size_t oLeft = sizeof(buf);
        const size_t r = iconv(h.get(), &in, &inLeft, &o, &oLeft);
        out.append(buf, static_cast<size_t>(o - buf));
        if (r != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) continue;
        // EILSEQ: a character the code page cannot hold. EINVAL cannot happen
        // for whole wchar_t units, but skip a unit there too so the loop ends.
        out += kNarrowReplacement;
        const size_t skip = std::min(inLeft, sizeof(wchar_t));
        in += skip;
        inLeft -= skip;
    }
    // Flush a shift state (none for Shift_JIS, but iconv asks for it).
    char* o = buf;
    size_t oLeft = sizeof(buf);
    iconv(h.get(), nullptr, nullptr, &o, &oLeft);
    out.append(buf, static_cast<size_t>(o - buf));
    return out;
}

std::wstring CodePageToWide(unsigned codePage, const std::string& text) {
    std::wstring out;
    if (text.empty()) return out;
    IconvHandle& h = Descriptor(codePage, false);
    if (!h.ok()) {
        for (char c : text) {
            const auto b = static_cast<unsigned char>(c);
            out += b < 0x80 ? static_cast<wchar_t>(b) : kWideReplacement;
        }
        return out;
    }
    iconv(h.get(), nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    wchar_t buf[512];
    while (inLeft > 0) {
        char* o = reinterpret_cast<char*>(buf);
        size_t oLeft = sizeof(buf);
        const size_t r = iconv(h.get(), &in, &inLeft, &o, &oLeft);
        out.append(buf, static_cast<size_t>(reinterpret_cast<wchar_t*>(o) - buf));
        if (r != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) continue;
        out += kWideReplacement;
        if (errno == EINVAL) break;  // a lead byte cut off at the end
        ++in;                        // EILSEQ: skip the offending byte
        --inLeft;
    }
    return out;
}

std::u16string WideToUtf16(const std::wstring& text) {
    std::u16string units;
    units.reserve(text.size());
    for (const wchar_t wc : text) {
        auto c = static_cast<std::uint32_t>(wc);
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = kWideReplacement;
        if (c < 0x10000) {
            units.push_back(static_cast<char16_t>(c));
        } else {
            c -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        }
    }
    return units;
}

std::wstring Utf16ToWide(const char16_t* units, std::size_t count) {
    std::wstring text;
    text.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            text.push_back(static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00)));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            text.push_back(kWideReplacement);
        } else {
            text.push_back(static_cast<wchar_t>(u));
        }
    }
    return text;
}

}  // namespace win
