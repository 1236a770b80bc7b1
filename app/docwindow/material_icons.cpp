/*
 * Paints one of five fixed material buttons from character masks. Each mask is a 15 × 15 grid of
 * cells, doubled in both directions to reach kMaterialIconSide. Each character maps to one of
 * three colours, and a one-pixel grey frame is drawn over the outer ring.
 */
#include "app/docwindow/material_icons.h"

#include <string_view>

#include "engine/image/image.h"

namespace {

// Each icon at half size: '#' the dark ink, '+' the light outline, ' ' the
// button face. Each cell becomes 2 × 2 pixels.
constexpr int kCells = 15;
// The first index follows the header's order 0 to 4. Every row must hold exactly kCells
// characters, because the drawing loop reads kCells × 2 = 30 pixels across.
constexpr std::string_view kIcons[5][kCells] = {
    // rotate: an open circle with an arrow head
    {"               ", "     +####+    ", "   +##+ +##+ # ", "  +#+     +## #", "  #+       +###", " +#         ###",
     " ##        ####", " ##            ", " ##            ", " +#+       +#+ ", "  ##+     +##  ", "   +##+ +##+   ",
     "     +###+     ", "               ", "               "},
    // up: an arrow pointing up
    {"               ", "       #       ", "      ###      ", "     #####     ", "    #######    ", "   #########   ",
     "  ###########  ", "     #####     ", "     #####     ", "     #####     ", "     #####     ", "     #####     ",
     "     #####     ", "               ", "               "},
    // down: an arrow pointing down
    {"               ", "               ", "     #####     ", "     #####     ", "     #####     ", "     #####     ",
     "     #####     ", "     #####     ", "  ###########  ", "   #########   ", "    #######    ", "     #####     ",
     "      ###      ", "       #       ", "               "},
    // delete: a cross
    {"               ", "               ", "  ##       ##  ", "  ###     ###  ", "   ###   ###   ", "    ### ###    ",
     "     #####     ", "      ###      ", "     #####     ", "    ### ###    ", "   ###   ###   ", "  ###     ###  ",
     "  ##       ##  ", "               ", "               "},
    // properties: a page with lines
    {"               ", "   #########   ", "   #+++++++#   ", "   #+#####+#   ", "   #+++++++#   ", "   #+#####+#   ",
     "   #+++++++#   ", "   #+####++#   ", "   #+++++++#   ", "   #+#####+#   ", "   #+++++++#   ", "   #########   ",
     "               ", "               ", "               "},
};

// Any character other than '#' and '+' takes kFace.
constexpr std::uint32_t kFace = 0xFFF0F0F0, kInk = 0xFF303030, kLight = 0xFFFFFFFF, kBorder = 0xFF808080;

}  // namespace

bool DrawMaterialIcon(int index, neet::CImage32& image) {
    // An index out of range returns before the image is touched.
    if (index < 0 || index >= 5) return false;
    // If the resize fails, the method returns false and draws nothing.
    if (!image.Resize(kMaterialIconSide, kMaterialIconSide)) return false;
    for (int y = 0; y < kMaterialIconSide; ++y) {
        for (int x = 0; x < kMaterialIconSide; ++x) {
            // For the pixel at x = 17, y = 5, the cell read is row 2, column 8.
            const char c = kIcons[index][y / 2][x / 2];
            std::uint32_t v = c == '#' ? kInk : c == '+' ? kLight : kFace;
            // Pixels in column or row 0 and 29 take kBorder over any ink, so the outermost
            // half-cell of each mask never shows.
            if (x == 0 || y == 0 || x == kMaterialIconSide - 1 || y == kMaterialIconSide - 1) v = kBorder;
            image.PixelSet(x, y, neet::TBpp32(v));
        }
    }
    return true;
}
