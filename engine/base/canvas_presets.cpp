/*
 * Keeps the most-recently-used list of canvas presets in memory and moves it to and from an XML
 * file whose Styles root holds one Style element per preset. Add and Remove edit the list in
 * place, Open appends what a file holds, and Save writes the whole list back. Units travel to the
 * file as names and come back as codes 0 to 2.
 */
#include "engine/base/canvas_presets.h"

#include <tinyxml2.h>

#include <cmath>

#include "engine/base/file.h"
#include "engine/base/text.h"
#include "engine/base/xml.h"

namespace neet {

namespace {

constexpr const char* kUnitNames[] = {"pixel", "cm", "inch"};

// A code outside 0 to 2 is saved as "pixel", so a preset with unit 5 reads back with unit 0.
const char* UnitName(int unit) { return unit >= 0 && unit <= 2 ? kUnitNames[unit] : kUnitNames[0]; }

// Only the exact names of centimetres and inches count; anything else is pixels.
int UnitCode(const std::string& text) {
    if (text == kUnitNames[1]) return 1;
    if (text == kUnitNames[2]) return 2;
    return 0;
}

// A size read from the file; its default when empty, not a number, or not finite.
double ReadSize(const tinyxml2::XMLElement* e, const char* name) {
    double v = 512.0;
    // A parsed infinity or NaN also falls back to 512, because std::isfinite rejects it.
    if (!StringToDouble(Attribute(e, name), v) || !std::isfinite(v)) return 512.0;
    return v;
}

int ReadDpi(const tinyxml2::XMLElement* e) {
    int v = 600;
    // Any integer that parses is kept as it is, including zero or a negative value.
    if (!StringToInt(Attribute(e, "dpi"), v)) return 600;
    return v;
}

}  // namespace

bool CMangaStyles::SameStyle(const TMangaStyle* a, const TMangaStyle* b) {
    // The tolerance is in each preset's own unit, so widths of 210.005 and 210 count as the same.
    return std::fabs(a->width - b->width) < 0.01 && std::fabs(a->height - b->height) < 0.01 &&
           a->widthUnit == b->widthUnit && a->heightUnit == b->heightUnit && a->dpi == b->dpi;
}

bool CMangaStyles::Add(const TMangaStyle* s) {
    // The copy is taken before the list changes, because s may point into styles and erase would
    // shift what it points at.
    const TMangaStyle value = *s;
    for (size_t i = 0; i < styles.size(); ++i) {
        // The matched entry is dropped and value goes in at the front, so a near-equal preset
        // takes the new exact sizes.
        if (SameStyle(&styles[i], &value)) {
            styles.erase(styles.begin() + static_cast<std::ptrdiff_t>(i));
            styles.insert(styles.begin(), value);
            return false;
        }
    }
    // Dropping the oldest entry first keeps the list at 32 or fewer.
    if (styles.size() >= kMaxStyles) styles.pop_back();
    styles.insert(styles.begin(), value);
    return true;
}

void CMangaStyles::Remove(int n) {
    if (n < 0 || static_cast<size_t>(n) >= styles.size()) return;
    styles.erase(styles.begin() + n);
}

void CMangaStyles::Open(const std::wstring& path) {
    CFileRead file;
    if (!file.Open(path)) return;
    tinyxml2::XMLDocument doc;
    if (doc.Parse(reinterpret_cast<const char*>(file.Data()), file.Size()) != tinyxml2::XML_SUCCESS) return;
    const tinyxml2::XMLElement* root = doc.FirstChildElement("Styles");
    const int n = TiChildNum(root, "Style");
    for (int i = 0; i < n; ++i) {
        const tinyxml2::XMLElement* e = TiChildElement(root, "Style", i);
        TMangaStyle s;
        s.width = ReadSize(e, "width");
        s.height = ReadSize(e, "height");
        s.widthUnit = UnitCode(Attribute(e, "widthUnit"));
        s.heightUnit = UnitCode(Attribute(e, "heightUnit"));
        s.dpi = ReadDpi(e);
        styles.push_back(s);
    }
}

bool CMangaStyles::Save(const std::wstring& path) const {
    tinyxml2::XMLDocument doc;
    doc.InsertEndChild(doc.NewDeclaration());
    tinyxml2::XMLElement* root = doc.NewElement("Styles");
    doc.InsertEndChild(root);
    for (const TMangaStyle& s : styles) {
        tinyxml2::XMLElement* e = doc.NewElement("Style");
        e->SetAttribute("width", DoubleToString(s.width).c_str());
        e->SetAttribute("height", DoubleToString(s.height).c_str());
        e->SetAttribute("widthUnit", UnitName(s.widthUnit));
        e->SetAttribute("heightUnit", UnitName(s.heightUnit));
        e->SetAttribute("dpi", IntToString(s.dpi).c_str());
        root->InsertEndChild(e);
    }
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    // CStrSize counts the terminating NUL, so one is subtracted to write only the text.
    const size_t size = static_cast<size_t>(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0);
    return NWriteFileReplacing(path, printer.CStr(), size);
}

}  // namespace neet
