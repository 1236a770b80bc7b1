// The text and text style of a text layer or a text object: lines, font,
// size, spacing, alignment, vertical layout, colours, outline and rotation.
// A plain value owned by its layer or object; Copy makes an independent copy.
// It draws itself through GDI (text_balloon_render.cpp) into a 32-bit image
// with soft edges, colours, outline and rotation, or into a plain 1-bit image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/pixel.h"
#include "engine/image/image_fwd.h"

namespace neet {

class CTextBalloon {
public:
    // Sizes in points are limited to this many pixels.
    static constexpr double kMaxPixelSize = 512.0;

    void SetFont(const std::wstring& face, int32_t charset);
    void Copy(const CTextBalloon* src);

    int LineNum() const { return static_cast<int>(lines.size()); }
    void AddLine(const std::wstring& line) { lines.push_back(line); }
    // A copy of line i; empty for an index that names no line.
    std::wstring Line(int i) const;
    // The first line, or empty when there is none.
    std::wstring FirstLine() const { return Line(0); }

    // A size in this balloon's unit as pixels at dpi: unchanged in pixels;
    // points become size / 72 × dpi, at most 512.
    double SizeToPixel(double size, int dpi) const;
    double SizeToPseudoPt(double size, int dpi) const { return SizeToPixel(size, dpi); }

    // Draws the lines at dpi into out, resized to the text's block plus the
    // outline on every side: the text colour over the outline in the edge
    // colour on transparency, turned clockwise for a column, then rotated.
    // False, out left 1 x 1 and transparent, when the text is too large for
    // an image (a side above the largest canvas) or memory is short.
    bool UpdateImage(CImage32* out, int dpi) const;
    // The lines as bits, block-sized: no colours, outline or rotation.
    bool UpdateImage(CImage1* out, int dpi) const;

    std::wstring faceName;
    int32_t charSet = 0;  // the font's character set, set with the face
    bool bold = false;
    bool italic = false;
    bool strike = false;
    bool under = false;
    bool column = false;  // vertical writing: the finished image is turned clockwise
    int32_t unit = 0;     // 0 points, otherwise pixels
    double charSize = 10.0;
    double charMargin = 0.0;  // extra advance after each character; may be negative
    double lineMargin = 0.0;  // extra space after each line; may be negative
    int32_t align = 0;        // 0 start, 1 centre, 2 end
    bool antiAlias = true;
    TBpp32 textColor{0xFF000000u};
    TBpp32 edgeColor{0xFFFFFFFFu};
    int32_t edgePixel = 0;  // outline radius, always pixels
    double rotRad = 0.0;
    std::vector<std::wstring> lines;
};

}  // namespace neet
