// The status captions: where the pointer is, what a drag measures, the colour
// under the pointer and what the current tool offers. Each builder reads the
// dispatcher, its mouse handler and the document and returns a text of the
// message table's language; none changes anything. The dispatcher's
// SetCaption… members store them.
#pragma once

#include <string>

namespace neet {

class CMangaEvent;

class CMangaCaption {
public:
    // The tool hint: the last of the hint rules that applies.
    static std::wstring Default(CMangaEvent* e);
    // "Position ( x, y )" at the snapped pointer.
    static std::wstring Coord(CMangaEvent* e);
    // The layers showing a pixel under the pointer, the first starred.
    static std::wstring LayerPick(CMangaEvent* e);
    // The drag's range and size, or only its size with fixed aspect or from
    // the centre.
    static std::wstring Rect(CMangaEvent* e);
    // The move distance of what is being moved; empty when nothing moves.
    static std::wstring Offset(CMangaEvent* e);
    // A ruler's length in pixels and cm, its angle counter-clockwise from the
    // right, and its two ends.
    static std::wstring Ruler(CMangaEvent* e);
    // The merged colour under the pointer and the active layer's pixel there.
    static std::wstring Color(CMangaEvent* e);
};

}  // namespace neet
