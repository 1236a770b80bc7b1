/*
 * Reads a comic page template from the attributes of an XML element and fills the two preset
 * templates. The reader first sets the file error to OK, then sets it to CORRUPT through FileFail
 * when a number is malformed.
 */
#include "engine/formats/vector/comic_template.h"

#include "engine/base/file_error.h"
#include "engine/base/text.h"
#include "engine/base/xml.h"

namespace neet {

namespace {

// An absent or empty attribute reads 0.0, not the field's old value. The result is false only for
// a malformed number, and the caller's && chain stops there.
bool ZeroWhenEmpty(const tinyxml2::XMLElement* element, const char* name, double& field) {
    const TAttrRead r = AttributeReal(element, name, field);
    if (r == kAttrEmpty) field = 0.0;
    return r != kAttrMalformed;
}

}  // namespace

void InitComicTemplatePro(TComicTemplate* t) {
    if (t != nullptr) *t = TComicTemplate{18.0, 27.0, 22.0, 31.0, 0.5, false, 0.0};
}

void InitComicTemplateDoujin(TComicTemplate* t) {
    if (t != nullptr) *t = TComicTemplate{15.0, 22.0, 18.2, 25.7, 0.5, false, 0.0};
}

bool GetComicTemplateInfo(const tinyxml2::XMLElement* element, TComicTemplate& prop) {
    SetFileError(FILE_OK);
    const bool ok = ZeroWhenEmpty(element, "innerWidth", prop.innerWidth) &&
                    ZeroWhenEmpty(element, "innerHeight", prop.innerHeight) &&
                    ZeroWhenEmpty(element, "outerWidth", prop.outerWidth) &&
                    ZeroWhenEmpty(element, "outerHeight", prop.outerHeight) &&
                    ZeroWhenEmpty(element, "cutSize", prop.cutSize);
    // Because of the short-circuit above, "open" and "openOffset" are not read at all after a
    // malformed size.
    if (!ok) return FileFail(FILE_CORRUPT);
    prop.open = ToBool(Attribute(element, "open"));
    if (!ZeroWhenEmpty(element, "openOffset", prop.openOffset)) return FileFail(FILE_CORRUPT);
    return true;
}

}  // namespace neet
