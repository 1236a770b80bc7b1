// The comic page template a comic page guide object carries, as attributes
// of its "S" element: "innerWidth", "innerHeight", "outerWidth",
// "outerHeight", "cutSize" (centimetres), "open", "openOffset".
#pragma once

namespace tinyxml2 {
class XMLElement;
}

namespace neet {

struct CMangaVectorProp;

// Fills the template fields of prop in that order: an absent or empty number
// reads 0.0 (not the template of a new object), "open" is true only for
// exactly "true". A number that is not one ("abc", "nan", "1e999") ends the
// read there: the fields before it keep their new values, the later ones
// their old, and the result is false (FileError CORRUPT).
bool GetComicTemplateInfo(const tinyxml2::XMLElement* element, CMangaVectorProp& prop);

}  // namespace neet
