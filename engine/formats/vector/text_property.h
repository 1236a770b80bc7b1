// The properties of a text balloon as attributes of an XML element and its
// lines as "Line" children: on the "S" element of a text object in a vector
// layer, and on the "Layer" element of a text layer. The text colour and the
// anti-aliasing switch are not among them: the callers write those.
#pragma once

namespace tinyxml2 {
class XMLElement;
}

namespace neet {

class CFontList;
class CTextBalloon;

// Sets, in this order, "type" "text", "font", "unit" ("pixel" for unit 1,
// else "pt"), "cs", "lm", "cm" (six significant digits), "column", "bold",
// "italic", "strike", "under", "align" ("center" 1, "bottom" 2, else "top"),
// "edgePixel" and "edgeColor" (RRGGBB) when the edge width is not 0, and
// "rotRad"; then appends one "Line" per line. An attribute the element has
// already keeps its place and takes the new value.
void SetTextProperty(tinyxml2::XMLElement& element, const CTextBalloon& balloon);

// Reads the attributes into a balloon (a fresh one: the lines are appended,
// and a word that is not recognised leaves its field). The font's character
// set comes from the installed fonts (0 for a font not installed, or without
// a list). The numbers are read in the order size, character margin, line
// margin, edge width, rotation; a malformed one ("1e999", "nan", " 12") ends
// that step there, the fields before it keeping their new values, and makes
// the result false (FileError CORRUPT); everything else is still read.
bool GetTextProperty(const tinyxml2::XMLElement* element, CTextBalloon& balloon, const CFontList* fonts);

}  // namespace neet
