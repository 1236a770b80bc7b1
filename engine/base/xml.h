// Picking child elements by name and reading and writing attributes in the text
// form the caller holds (UTF-8 in the file; Shift_JIS or wide in the program),
// and whole-buffer zlib compression of document data.
#pragma once

#include <cstdint>
#include <string>

namespace tinyxml2 {
class XMLElement;
class XMLNode;
}

namespace neet {

class CStringMerge;

// Children named `name`, in document order. A null parent has none.
int TiChildNum(const tinyxml2::XMLElement* parent, const char* name);
tinyxml2::XMLElement* TiChildElement(const tinyxml2::XMLElement* parent, const char* name, int index);
// The first child named `name` whose attribute attrName equals attrValue byte for byte.
tinyxml2::XMLElement* TiChildElement(const tinyxml2::XMLElement* parent, const char* name, const char* attrName,
                                     const char* attrValue);
tinyxml2::XMLElement* TiLastChild(const tinyxml2::XMLElement* parent, const char* name);

// The children named `name` in document order, for a range-for: each step
// moves to the next sibling, so a loop over n children costs n steps (a loop
// of TiChildElement(i) costs n² / 2).
class TiChildRange {
public:
    class iterator {
    public:
        explicit iterator(tinyxml2::XMLElement* e, const char* name) : e_(e), name_(name) {}
        tinyxml2::XMLElement* operator*() const { return e_; }
        iterator& operator++();
        bool operator!=(const iterator& other) const { return e_ != other.e_; }

    private:
        tinyxml2::XMLElement* e_;
        const char* name_;
    };
    TiChildRange(const tinyxml2::XMLElement* parent, const char* name) : parent_(parent), name_(name) {}
    iterator begin() const;
    iterator end() const { return iterator(nullptr, name_); }

private:
    const tinyxml2::XMLElement* parent_;
    const char* name_;
};
inline TiChildRange TiChildren(const tinyxml2::XMLElement* parent, const char* name) { return {parent, name}; }

// A missing attribute reads as the empty string.
std::string Attribute(const tinyxml2::XMLElement* element, const char* name);
std::string AttributeSJIS(const tinyxml2::XMLElement* element, const char* name);
void SetAttributeSJIS(tinyxml2::XMLElement* element, const char* name, const char* value);
std::wstring AttributeUnicode(const tinyxml2::XMLElement* element, const char* name);
void SetAttributeUnicode(tinyxml2::XMLElement* element, const char* name, const std::wstring& value);
std::wstring AttributeNstring(const tinyxml2::XMLElement* element, const char* name);
void SetAttributeNstring(tinyxml2::XMLElement* element, const char* name, const std::wstring& value);

// Numbers in attributes. An absent attribute reads as the empty text; a
// number is the whole text (an optional sign, no spaces), an integer within
// 32 bits, a real finite ("inf", "nan" and values beyond a double such as
// "1e999" are malformed). The result is written only for kAttrNumber.
enum TAttrRead : int {
    kAttrEmpty = 0,
    kAttrNumber,
    kAttrMalformed,
};
TAttrRead AttributeInt(const tinyxml2::XMLElement* element, const char* name, int& result);
TAttrRead AttributeReal(const tinyxml2::XMLElement* element, const char* name, double& result);

// The node (a document, or one element with its children) as the XML
// library prints it, except that a carriage return in a value is written as
// the reference "&#13;": written as it is, a reader would take it for a line
// feed.
std::string PrintXml(const tinyxml2::XMLNode& node);

// zlib stream format (header and checksum), default level, in one call. True and
// *outLen = compressed size when the whole stream fits into dst; else false, 0.
bool ZlibEncode(const void* src, int srcLen, void* dst, int* outLen, int dstCapacity);
// True and *outLen = decompressed size only when the stream ends within
// dstCapacity; else false, 0.
bool ZlibDecode(const void* src, int srcLen, void* dst, int* outLen, int dstCapacity);
// Decompresses a stream of unknown size, appending to out. A stream that would
// produce more than maxOutLen bytes fails, so a crafted document cannot exhaust
// memory. On any failure out is left exactly as it was.
bool ZlibDecode(const void* src, int srcLen, CStringMerge& out, uint64_t maxOutLen);

}  // namespace neet
