/*
 * Converts a text balloon to and from the attributes and "Line" children of an XML element. The
 * writer sets every attribute and then appends the lines. The reader takes the font and the
 * switches first, then the numbers through ReadNumbers, then appends the lines. It reports a
 * malformed number only after the lines are in, so a bad size never loses the text.
 */
#include "engine/formats/vector/text_property.h"

#include <tinyxml2.h>

#include "engine/base/file_error.h"
#include "engine/base/text.h"
#include "engine/base/xml.h"
#include "engine/document/text_balloon.h"
#include "engine/image/text_render.h"

namespace neet {

void SetTextProperty(tinyxml2::XMLElement& element, const CTextBalloon& balloon) {
    element.SetAttribute("type", "text");
    SetAttributeNstring(&element, "font", balloon.faceName);
    element.SetAttribute("unit", balloon.unit == 1 ? "pixel" : "pt");
    element.SetAttribute("cs", DoubleToString(balloon.charSize).c_str());
    element.SetAttribute("lm", DoubleToString(balloon.lineMargin).c_str());
    element.SetAttribute("cm", DoubleToString(balloon.charMargin).c_str());
    element.SetAttribute("column", BoolToString(balloon.column).c_str());
    element.SetAttribute("bold", BoolToString(balloon.bold).c_str());
    element.SetAttribute("italic", BoolToString(balloon.italic).c_str());
    element.SetAttribute("strike", BoolToString(balloon.strike).c_str());
    element.SetAttribute("under", BoolToString(balloon.under).c_str());
    // Any align other than 1 or 2 is written as "top". The reader maps "top" to nothing, so the
    // field keeps the balloon's own value.
    element.SetAttribute("align", balloon.align == 1 ? "center" : balloon.align == 2 ? "bottom" : "top");
    if (balloon.edgePixel != 0) {
        element.SetAttribute("edgePixel", IntToString(balloon.edgePixel).c_str());
        // Only the low 24 bits go out, as six hex digits. The reader ORs in 0xFF000000, so the
        // colour always comes back opaque, whatever its alpha was.
        element.SetAttribute("edgeColor", NumToHexStr(balloon.edgeColor.value & 0xFFFFFFu, 6).c_str());
    }
    element.SetAttribute("rotRad", DoubleToString(balloon.rotRad).c_str());
    for (const std::wstring& line : balloon.lines) {
        tinyxml2::XMLElement* e = element.InsertNewChildElement("Line");
        SetAttributeNstring(e, "text", line);
    }
}

namespace {

// The numbers of a balloon, read in their order until one is malformed.
// Size and margins read 0 when empty; edge width and rotation stay.
bool ReadNumbers(const tinyxml2::XMLElement* element, CTextBalloon& balloon) {
    const auto zeroWhenEmpty = [element](const char* name, double& field) {
        const TAttrRead r = AttributeReal(element, name, field);
        if (r == kAttrEmpty) field = 0.0;
        return r != kAttrMalformed;
    };
    // The read order cs, cm, lm differs from the write order cs, lm, cm. It matters only for which
    // fields a malformed value leaves untouched.
    return zeroWhenEmpty("cs", balloon.charSize) && zeroWhenEmpty("cm", balloon.charMargin) &&
           zeroWhenEmpty("lm", balloon.lineMargin) &&
           AttributeInt(element, "edgePixel", balloon.edgePixel) != kAttrMalformed &&
           AttributeReal(element, "rotRad", balloon.rotRad) != kAttrMalformed;
}

}  // namespace

bool GetTextProperty(const tinyxml2::XMLElement* element, CTextBalloon& balloon, const CFontList* fonts) {
    SetFileError(FILE_OK);
    const std::wstring font = AttributeNstring(element, "font");
    balloon.SetFont(font, fonts ? fonts->Charset(font) : 0);
    balloon.column = ToBool(Attribute(element, "column"));
    balloon.bold = ToBool(Attribute(element, "bold"));
    balloon.italic = ToBool(Attribute(element, "italic"));
    balloon.strike = ToBool(Attribute(element, "strike"));
    balloon.under = ToBool(Attribute(element, "under"));
    const std::string unit = Attribute(element, "unit");
    if (unit == "pt")
        balloon.unit = 0;
    else if (unit == "pixel")
        balloon.unit = 1;
    const std::string align = Attribute(element, "align");
    if (align == "center")
        balloon.align = 1;
    else if (align == "bottom" || align == "right")
        balloon.align = 2;
    const std::string edge = Attribute(element, "edgeColor");
    // An absent edge colour leaves the balloon's colour; a present one is forced opaque.
    if (!edge.empty()) balloon.edgeColor = TBpp32(HexStrToNum(edge) | 0xFF000000u);
    const bool numbers = ReadNumbers(element, balloon);
    for (const tinyxml2::XMLElement* line : TiChildren(element, "Line"))
        balloon.AddLine(AttributeNstring(line, "text"));
    // The error is set here rather than by FileFail at the failing read, so the lines above are
    // appended whether or not a number was malformed.
    if (!numbers) SetFileError(FILE_CORRUPT);
    return numbers;
}

}  // namespace neet
