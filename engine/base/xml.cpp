/*
 * Wraps TinyXML-2 element lookup and attribute access in helpers that accept null, converting
 * attribute text between the file's UTF-8 and the program's Shift_JIS or wide strings with the
 * text module's converters. Numeric reads report empty, number or malformed through TAttrRead.
 * PrintXml serialises through a printer subclass that rewrites carriage returns. Each zlib
 * function drives one z_stream per call: the fixed-buffer pair finish in a single deflate or
 * inflate, while the appending decoder inflates through a 2048-byte block and rolls back its
 * output on failure.
 */
#include "engine/base/xml.h"

#include <tinyxml2.h>
#include <zlib.h>

#include <cmath>
#include <cstring>

#include "engine/base/text.h"

namespace neet {

using tinyxml2::XMLElement;

int TiChildNum(const XMLElement* parent, const char* name) {
    if (!parent || !name) return 0;
    int n = 0;
    // Counts by walking the same-named siblings, so the cost grows with the number of matches.
    for (const XMLElement* e = parent->FirstChildElement(name); e; e = e->NextSiblingElement(name)) ++n;
    return n;
}

XMLElement* TiChildElement(const XMLElement* parent, const char* name, int index) {
    if (!parent || !name || index < 0) return nullptr;
    // index counts down as matches pass: index 0 is the first match, and an index past the last
    // match returns null.
    for (const XMLElement* e = parent->FirstChildElement(name); e; e = e->NextSiblingElement(name))
        if (index-- == 0) return const_cast<XMLElement*>(e);
    return nullptr;
}

XMLElement* TiChildElement(const XMLElement* parent, const char* name, const char* attrName, const char* attrValue) {
    if (!parent || !name || !attrName || !attrValue) return nullptr;
    for (const XMLElement* e = parent->FirstChildElement(name); e; e = e->NextSiblingElement(name)) {
        const char* v = e->Attribute(attrName);
        if (v && std::strcmp(v, attrValue) == 0) return const_cast<XMLElement*>(e);
    }
    return nullptr;
}

XMLElement* TiLastChild(const XMLElement* parent, const char* name) {
    if (!parent || !name) return nullptr;
    return const_cast<XMLElement*>(parent->LastChildElement(name));
}

TiChildRange::iterator& TiChildRange::iterator::operator++() {
    // Must not be called on end(): e_ is dereferenced without a null check.
    e_ = e_->NextSiblingElement(name_);
    return *this;
}

TiChildRange::iterator TiChildRange::begin() const {
    // A null parent or name starts at null, which equals end(), so the loop body runs zero times.
    return iterator(parent_ && name_ ? const_cast<XMLElement*>(parent_->FirstChildElement(name_)) : nullptr, name_);
}

std::string Attribute(const XMLElement* element, const char* name) {
    if (!element || !name) return {};
    const char* v = element->Attribute(name);
    // An attribute present with no text and one that is absent both come back as the empty string.
    return v ? std::string(v) : std::string();
}

std::string AttributeSJIS(const XMLElement* element, const char* name) {
    return utf8_to_sjis(Attribute(element, name));
}

void SetAttributeSJIS(XMLElement* element, const char* name, const char* value) {
    if (!element || !name) return;
    // A null value is written as an attribute with no text rather than skipped.
    element->SetAttribute(name, sjis_to_utf8(value ? value : "").c_str());
}

std::wstring AttributeUnicode(const XMLElement* element, const char* name) {
    return utf8_to_unicode(Attribute(element, name));
}

void SetAttributeUnicode(XMLElement* element, const char* name, const std::wstring& value) {
    if (!element || !name) return;
    element->SetAttribute(name, unicode_to_utf8(value).c_str());
}

std::wstring AttributeNstring(const XMLElement* element, const char* name) { return AttributeUnicode(element, name); }

void SetAttributeNstring(XMLElement* element, const char* name, const std::wstring& value) {
    SetAttributeUnicode(element, name, value);
}

namespace {

const char* RawAttribute(const XMLElement* element, const char* name) {
    return element && name ? element->Attribute(name) : nullptr;
}

}  // namespace

TAttrRead AttributeInt(const XMLElement* element, const char* name, int& result) {
    const char* v = RawAttribute(element, name);
    // An attribute with no characters counts as absent, so it reports kAttrEmpty rather than
    // kAttrMalformed.
    if (!v || !*v) return kAttrEmpty;
    return StringToInt(v, result) ? kAttrNumber : kAttrMalformed;
}

TAttrRead AttributeReal(const XMLElement* element, const char* name, double& result) {
    const char* v = RawAttribute(element, name);
    if (!v || !*v) return kAttrEmpty;
    double d = 0;
    // Parsing into a local and checking finiteness before assigning leaves result unchanged for
    // inf, nan or out-of-range text.
    if (!StringToDouble(v, d) || !std::isfinite(d)) return kAttrMalformed;
    result = d;
    return kAttrNumber;
}

namespace {

// The library's printer with a carriage return turned into its reference.
// The layout never writes one itself, so every CR it passes on comes from a
// value.
class CCrPrinter : public tinyxml2::XMLPrinter {
public:
    // A null file makes the printer collect its output in its own buffer, which PrintXml reads
    // back; false switches off compact mode, so the output is indented.
    CCrPrinter() : XMLPrinter(nullptr, false) {}

protected:
    void Write(const char* data, size_t size) override {
        size_t from = 0;
        // Each run between carriage returns goes out in one call: the data a, CR, b is written as
        // "a", then "&#13;", then "b".
        for (size_t i = 0; i < size; ++i) {
            if (data[i] != '\r') continue;
            if (i > from) XMLPrinter::Write(data + from, i - from);
            XMLPrinter::Write("&#13;", 5);
            from = i + 1;
        }
        if (size > from) XMLPrinter::Write(data + from, size - from);
    }
    // Putc is overridden as well, because the printer can emit single characters without going
    // through Write.
    void Putc(char ch) override {
        if (ch == '\r')
            XMLPrinter::Write("&#13;", 5);
        else
            XMLPrinter::Putc(ch);
    }
};

}  // namespace

std::string PrintXml(const tinyxml2::XMLNode& node) {
    CCrPrinter printer;
    node.Accept(&printer);
    // CStrSize counts the terminating NUL, so one is subtracted; an empty buffer gives an empty
    // string.
    return std::string(printer.CStr(), static_cast<size_t>(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0));
}

// --- zlib ------------------------------------------------------------------------------

namespace {

// zlib's next_in is declared non-const but only read, so const is cast away.
void Wire(z_stream& s, const void* src, int srcLen, void* dst, int dstCapacity) {
    s.next_in = static_cast<Bytef*>(const_cast<void*>(src));
    s.avail_in = static_cast<uInt>(srcLen);
    s.next_out = static_cast<Bytef*>(dst);
    s.avail_out = static_cast<uInt>(dstCapacity);
}

}  // namespace

bool ZlibEncode(const void* src, int srcLen, void* dst, int* outLen, int dstCapacity) {
    if (outLen) *outLen = 0;
    // outLen is zeroed before any check, so every false return leaves it at 0. An empty source may
    // come with a null src and still compresses to a complete stream.
    if (!outLen || srcLen < 0 || dstCapacity < 0 || (srcLen > 0 && !src) || !dst) return false;
    z_stream s{};
    if (deflateInit(&s, Z_DEFAULT_COMPRESSION) != Z_OK) return false;
    Wire(s, src, srcLen, dst, dstCapacity);
    // A single Z_FINISH call: when dst is too small, deflate returns something other than
    // Z_STREAM_END, and that is reported as false.
    const int ret = deflate(&s, Z_FINISH);
    const uLong produced = s.total_out;
    // The stream is ended on every path after the call, whether it succeeded or not.
    deflateEnd(&s);
    if (ret != Z_STREAM_END) return false;
    *outLen = static_cast<int>(produced);
    return true;
}

bool ZlibDecode(const void* src, int srcLen, void* dst, int* outLen, int dstCapacity) {
    if (outLen) *outLen = 0;
    // Unlike encoding, an empty source is refused, since no zlib stream is zero bytes long.
    if (!outLen || !src || srcLen <= 0 || dstCapacity < 0 || !dst) return false;
    z_stream s{};
    if (inflateInit(&s) != Z_OK) return false;
    Wire(s, src, srcLen, dst, dstCapacity);
    const int ret = inflate(&s, Z_FINISH);
    const uLong produced = s.total_out;
    inflateEnd(&s);
    if (ret != Z_STREAM_END) return false;
    *outLen = static_cast<int>(produced);
    return true;
}

bool ZlibDecode(const void* src, int srcLen, CStringMerge& out, uint64_t maxOutLen) {
    if (!src || srcLen <= 0) return false;
    z_stream s{};
    if (inflateInit(&s) != Z_OK) return false;
    s.next_in = static_cast<Bytef*>(const_cast<void*>(src));
    s.avail_in = static_cast<uInt>(srcLen);
    // This starting length is the rollback point: on failure Truncate(start) removes exactly the
    // bytes this call appended.
    const uint64_t start = out.Length();
    uint64_t produced = 0;
    bool ok = false;
    // Output arrives in pieces of at most 2048 bytes: a stream that expands to 10000 bytes is
    // appended as four full blocks and a last one of 1808.
    Bytef block[2048];
    for (;;) {
        s.next_out = block;
        s.avail_out = sizeof(block);
        const int ret = inflate(&s, Z_NO_FLUSH);
        const uint64_t n = sizeof(block) - s.avail_out;
        if (n > 0) {
            // The block is tested against the remaining allowance before it is appended, so
            // produced never exceeds maxOutLen and maxOutLen - produced cannot underflow.
            if (n > maxOutLen - produced || !out.Add(block, n)) break;
            produced += n;
        }
        if (ret == Z_STREAM_END) {
            ok = true;
            break;
        }
        // Z_BUF_ERROR here means the input ran out before the stream ended.
        if (ret != Z_OK) break;
    }
    inflateEnd(&s);
    if (!ok) out.Truncate(start);
    return ok;
}

}  // namespace neet
