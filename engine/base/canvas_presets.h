// The canvas sizes the new-canvas dialog offers: a most-recently-used list of
// at most 32 presets, kept in style.xml in the settings folder.
#pragma once

#include <string>
#include <vector>

namespace neet {

struct TMangaStyle {
    double width = 0;    // in the width unit
    double height = 0;   // in the height unit
    int widthUnit = 0;   // 0 pixel, 1 cm, 2 inch
    int heightUnit = 0;
    int dpi = 0;         // the resolution that converts the units to pixels
};

class CMangaStyles {
public:
    static constexpr size_t kMaxStyles = 32;

    // Sizes within 0.01 of each other, the same units and the same dpi.
    static bool SameStyle(const TMangaStyle* a, const TMangaStyle* b);
    // Puts s at the front. An equal preset already listed moves there and takes
    // s's values (false); otherwise s is new (true) and, at 32 entries, the last
    // one is dropped.
    bool Add(const TMangaStyle* s);
    // Nothing for n outside the list.
    void Remove(int n);
    // Appends the presets of a style.xml file, without the limit of 32 and
    // without looking for duplicates. A missing or malformed file adds nothing;
    // a width, height or dpi that is not a number reads as its default
    // (512, 512, 600) and the rest of the file is still read.
    void Open(const std::wstring& path);
    // Writes the list as style.xml through a temporary file renamed over the
    // old one; false (old file intact) when it cannot be written.
    bool Save(const std::wstring& path) const;

    std::vector<TMangaStyle> styles;  // most recent first
};

}  // namespace neet
