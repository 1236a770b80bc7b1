// Parsing an XML document that came from a file, within the memory of one
// open: the bytes, and what the parser allocates for their elements, must
// fit FileLimits::maxBytes before parsing starts. TinyXML-2 refuses
// elements nested deeper than its own limit (100) by itself.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tinyxml2 {
class XMLDocument;
}

namespace neet {

// What the parser is counted to spend per element, its first attribute and
// text included: above what the library allocates for one.
inline constexpr uint64_t kXmlElementCost = 256;

// The most bytes of XML an open reads: the budget FileLimits gives it, plus
// one, so a longer file is read far enough to be refused.
uint64_t XmlByteLimit();

// False without parsing (FileError TOO_LARGE) when size, or the count of
// '<' times kXmlElementCost, passes FileLimits::maxBytes; false (FORMAT) for
// text that is not well-formed XML, or nested past the parser's depth.
bool ParseXmlBytes(tinyxml2::XMLDocument& doc, const void* data, size_t size);

}  // namespace neet
