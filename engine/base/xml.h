// Picking child elements by name and reading and writing attributes in the text
// form the caller holds (UTF-8 in the file; Shift_JIS or wide in the program),
// and whole-buffer zlib compression of document data.
#pragma once

#include <cstdint>
#include <string>

namespace tinyxml2 {
class XMLElement;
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

// A missing attribute reads as the empty string.
std::string Attribute(const tinyxml2::XMLElement* element, const char* name);
std::string AttributeSJIS(const tinyxml2::XMLElement* element, const char* name);
void SetAttributeSJIS(tinyxml2::XMLElement* element, const char* name, const char* value);
std::wstring AttributeUnicode(const tinyxml2::XMLElement* element, const char* name);
void SetAttributeUnicode(tinyxml2::XMLElement* element, const char* name, const std::wstring& value);
std::wstring AttributeNstring(const tinyxml2::XMLElement* element, const char* name);
void SetAttributeNstring(tinyxml2::XMLElement* element, const char* name, const std::wstring& value);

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
