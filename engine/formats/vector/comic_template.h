// The comic page template a comic page guide object carries, as attributes
// of its "S" element: "innerWidth", "innerHeight", "outerWidth",
// "outerHeight", "cutSize" (centimetres), "open", "openOffset".
#pragma once

namespace tinyxml2 {
class XMLElement;
}

namespace neet {

// The comic page template of a comic guide object, in centimetres. The
// defaults are a new comic object's.
struct TComicTemplate {
    double innerWidth = 18.0;
    double innerHeight = 27.0;
    double outerWidth = 22.0;
    double outerHeight = 31.0;
    double cutSize = 0.5;
    bool open = false;
    double openOffset = 0.0;
};

// The two page presets of the new-document templates, every field set: a
// professional manuscript (trim 22 × 31 cm) and a doujin one (trim
// 18.2 × 25.7 cm), single pages; the spread templates set open afterwards.
void InitComicTemplatePro(TComicTemplate* t);
void InitComicTemplateDoujin(TComicTemplate* t);

// Fills the template in the order above: an absent or empty number reads 0.0
// (not the template of a new object), "open" is true only for exactly
// "true". A number that is not one ("abc", "nan", "1e999") ends the read
// there: the fields before it keep their new values, the later ones their
// old, and the result is false (FileError CORRUPT).
bool GetComicTemplateInfo(const tinyxml2::XMLElement* element, TComicTemplate& info);

}  // namespace neet
