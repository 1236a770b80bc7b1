/*
 * Holds a balloon's font and lines and converts sizes from its unit into pixels. Copy is a plain
 * member-wise assignment.
 */
#include "engine/document/text_balloon.h"

#include "engine/base/numeric.h"

namespace neet {

void CTextBalloon::SetFont(const std::wstring& face, int32_t charset) {
    faceName = face;
    charSet = charset;
}

void CTextBalloon::Copy(const CTextBalloon* src) {
    if (src != nullptr && src != this) *this = *src;
}

std::wstring CTextBalloon::Line(int i) const {
    return i >= 0 && i < LineNum() ? lines[static_cast<size_t>(i)] : std::wstring();
}

double CTextBalloon::SizeToPixel(double size, int dpi) const {
    if (unit != 0) return size;
    // For example, 12 points at 300 dpi is 12 / 72 inch, which is 50 pixels. 200 points would give
    // 833 and is held to 512.
    const double px = Inch2Pixel(size / 72.0, dpi);
    return px > kMaxPixelSize ? kMaxPixelSize : px;
}

}  // namespace neet
