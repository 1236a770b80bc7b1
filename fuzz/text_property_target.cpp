// The text-balloon attributes: the bytes are an XML element, read into a
// balloon, written and read again, twice. The first writing settles what the
// file held into what we write; after it, writing and reading change nothing.
#include <tinyxml2.h>

#include <string>

#include "engine/base/xml.h"
#include "engine/document/text_balloon.h"
#include "engine/formats/vector/text_property.h"
#include "fuzz/targets.h"

namespace kvfuzz {

namespace {

// Reads the element into a fresh balloon and writes that back as text.
std::string Settle(const tinyxml2::XMLElement* e, neet::CTextBalloon& b) {
    neet::GetTextProperty(e, b, nullptr);
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* out = doc.NewElement("S");
    neet::SetTextProperty(*out, b);
    return neet::PrintXml(*out);
}

bool Same(const neet::CTextBalloon& a, const neet::CTextBalloon& b) {
    return a.faceName == b.faceName && a.charSet == b.charSet && a.bold == b.bold && a.italic == b.italic &&
           a.strike == b.strike && a.under == b.under && a.column == b.column && a.unit == b.unit &&
           a.charSize == b.charSize && a.charMargin == b.charMargin && a.lineMargin == b.lineMargin &&
           a.align == b.align && a.edgePixel == b.edgePixel &&
           (a.edgePixel == 0 || a.edgeColor.value == b.edgeColor.value) && a.rotRad == b.rotRad && a.lines == b.lines;
}

}  // namespace

int FuzzTextProperty(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return -1;
    tinyxml2::XMLDocument doc;
    if (doc.Parse(reinterpret_cast<const char*>(data), size) != tinyxml2::XML_SUCCESS || !doc.RootElement()) return 0;
    neet::CTextBalloon first, second, third;
    const std::string once = Settle(doc.RootElement(), first);
    tinyxml2::XMLDocument again;
    FuzzCheck(again.Parse(once.c_str()) == tinyxml2::XML_SUCCESS, "what we write parses");
    const std::string twice = Settle(again.RootElement(), second);
    FuzzCheck(twice == once, "written again, the same text");
    tinyxml2::XMLDocument last;
    FuzzCheck(last.Parse(twice.c_str()) == tinyxml2::XML_SUCCESS, "and it parses");
    Settle(last.RootElement(), third);
    FuzzCheck(Same(second, third), "read back, the same balloon");
    return 0;
}

}  // namespace kvfuzz
