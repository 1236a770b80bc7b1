/*
 * Checks an XML buffer against the GetFileLimits byte budget before TinyXML-2 parses it, and fails
 * through FileFail with a size or format error.
 */
#include "engine/base/xml_limits.h"

#include <tinyxml2.h>

#include <algorithm>

#include "engine/base/file_error.h"

namespace neet {

uint64_t XmlByteLimit() { return GetFileLimits().maxBytes + 1; }

bool ParseXmlBytes(tinyxml2::XMLDocument& doc, const void* data, size_t size) {
    const uint64_t budget = GetFileLimits().maxBytes;
    if (size > budget) return FileFail(FILE_TOO_LARGE);
    const char* text = static_cast<const char*>(data);
    const uint64_t tags = static_cast<uint64_t>(std::count(text, text + size, '<'));
    // Each '<' is charged kXmlElementCost out of what the bytes leave over: with a 1000-byte
    // budget and 488 bytes, at most 2 tags pass.
    if (tags > (budget - size) / kXmlElementCost) return FileFail(FILE_TOO_LARGE);
    if (doc.Parse(text, size) != tinyxml2::XML_SUCCESS) return FileFail(FILE_FORMAT);
    return true;
}

}  // namespace neet
