/*
 * Builds the program's tool cursors in code instead of loading them: each table row gives a screen
 * slot, a resource name and a hot spot, and CursorImage draws a 32 x 32 AND/XOR image for that
 * row. The image is a cross hair around the hot spot plus a binary mark of the slot number, which
 * is the only thing that makes two rows with the same hot spot look different. LoadCursors walks
 * the whole table, turns each image into a cursor with those hot spot values and puts it in its
 * slot.
 */
#include "app/shell/cursors.h"

#include <cstring>

#include "platform/vcl/screen.h"
#include "platform/win/cursor.h"

namespace {

// The cross hair's centre is the hot spot; the pointing tools take the tip.
constexpr TCursorRow kCursors[] = {
    {5, "BRUSH", 15, 15},
    {6, "ERASER", 15, 15},
    {8, "SELECT", 15, 15},
    {9, "SELECTPLUS", 15, 15},
    {10, "SELECTMINUS", 15, 15},
    {11, "BUCKET", 15, 15},
    {12, "SELECTWAND", 15, 15},
    {13, "SELECTWANDPLUS", 15, 15},
    {14, "SELECTWANDMINUS", 15, 15},
    {15, "ZOOMIN", 15, 15},
    {16, "ZOOMOUT", 15, 15},
    {17, "SPOIT", 2, 29},
    {18, "RULER", 15, 15},
    {19, "STAMP", 15, 15},
    {20, "STAMPGET", 15, 15},
    {21, "SELECTRANGE", 15, 15},
    {22, "SELECTRANGEPLUS", 15, 15},
    {23, "SELECTRANGEMINUS", 15, 15},
    {24, "BRUSHDIS", 15, 15},
    {25, "SELECTMOVE", 1, 1},
    {26, "BRUSHRULER", 15, 15},
    {27, "GRADATION", 15, 15},
    {28, "BRUSHV", 15, 15},
    {29, "MYCROSS", 15, 15},
    {30, "BRUSHSTR", 15, 15},
    {31, "MOVESELECT", 1, 1},
    {32, "MOVESELECTCOPY", 1, 1},
    {33, "LAYERACTIVE", 1, 1},
    {34, "SELECTROPE", 15, 15},
    {35, "SELECTROPEPLUS", 15, 15},
    {36, "SELECTROPEMINUS", 15, 15},
    {37, "SELECTPOLYGON", 15, 15},
    {38, "SELECTPOLYGONPLUS", 15, 15},
    {39, "SELECTPOLYGONMINUS", 15, 15},
    {40, "SELECTELLIPSE", 15, 15},
    {41, "SELECTELLIPSEPLUS", 15, 15},
    {42, "SELECTELLIPSEMINUS", 15, 15},
    {43, "PATH", 1, 1},
    {44, "PATHMOVE", 1, 1},
    {45, "PATHPLUS", 1, 1},
    {46, "PATHMINUS", 1, 1},
    {47, "PATHWIDTH", 1, 1},
    {48, "PATH2", 1, 1},
    {49, "PATHMOVE2", 1, 1},
    {50, "PATHPLUS2", 1, 1},
    {51, "PATHMINUS2", 1, 1},
    {52, "MOVE", 15, 15},
    {53, "ROT", 15, 15},
    {54, "PATHLR", 1, 1},
    {55, "PATHUD", 1, 1},
    {56, "STAMPTEX", 15, 15},
    {57, "HANDMOVE", 15, 15},
    {58, "HANDROT", 15, 15},
    {60, "CLIP_ENABLE", 1, 1},
    {61, "CLIP_DISABLE", 1, 1},
    {62, "MASK_ENABLE", 1, 1},
    {63, "MASK_DISABLE", 1, 1},
    {64, "LAYERLINK_ENABLE", 1, 1},
    {65, "LAYERLINK_DISABLE", 1, 1},
    {66, "MOVELINK", 1, 1},
};

// Sets a pixel of the image: black with a white rim makes it visible on any
// background.
struct TPlaneCanvas {
    // The planes being drawn into; they belong to the caller and must outlive this helper.
    TCursorPlanes& planes;
    void Set(int x, int y, bool white) {
        // Points off the image are dropped, so arms of a cross hair near an edge are clipped;
        // SELECTMOVE's hot spot (1,1) loses its left and top arms.
        if (x < 0 || y < 0 || x >= kCursorSide || y >= kCursorSide) return;
        // Rows are 4 bytes with the leftmost pixel in the top bit: x 17, y 27 gives byte 27 * 4 +
        // 2 = 110 and bit 0x80 >> 1 = 0x40.
        const int byte = y * kCursorSide / 8 + x / 8;
        const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
        // Clearing the AND bit makes the pixel opaque; the XOR bit then picks white (1) or black
        // (0).
        planes.andPlane[byte] &= static_cast<std::uint8_t>(~bit);
        if (white) {
            planes.xorPlane[byte] |= bit;
        } else {
            planes.xorPlane[byte] &= static_cast<std::uint8_t>(~bit);
        }
    }
};

}  // namespace

std::span<const TCursorRow> CursorRows() { return kCursors; }

TCursorPlanes CursorImage(const TCursorRow& row) {
    TCursorPlanes planes;
    // AND all ones and XOR all zeros is the transparent state, so only pixels passed to Set show.
    std::memset(planes.andPlane, 0xFF, sizeof planes.andPlane);  // transparent
    std::memset(planes.xorPlane, 0x00, sizeof planes.xorPlane);
    TPlaneCanvas c{planes};
    // The cross hair: white rims first, then the black lines over them,
    // leaving the hot spot itself open.
    for (int pass = 0; pass < 2; ++pass) {
        // Pass 0 draws each arm three pixels wide in white and pass 1 draws the one-pixel black
        // centre line over it, leaving a white rim on both sides.
        const bool white = pass == 0;
        const int rim = white ? 1 : 0;
        // Arms run from 2 to 7 pixels out, so the hot spot and its eight neighbours stay
        // transparent.
        for (int d = 2; d <= 7; ++d)
            for (int side : {-1, 1})
                for (int w = -rim; w <= rim; ++w) {
                    c.Set(row.hotX + side * d, row.hotY + w, white);
                    c.Set(row.hotX + w, row.hotY + side * d, white);
                }
    }
    // The mark: the slot number in binary, a row of small squares in the
    // right-hand corner away from the cross hair.
    const int baseX = kCursorSide - 15;
    // The mark goes to rows 27 to 29 unless the hot spot is low (hotY 20 or more), as with SPOIT
    // at 29, where it moves to rows 1 to 3.
    const int baseY = row.hotY < kCursorSide / 2 + 4 ? kCursorSide - 5 : 1;
    for (int bit = 0; bit < 7; ++bit) {
        // Seven bits cover slots up to 127. Bit 0 is leftmost, each bit a 2 x 3 block at x 17 + 2
        // * bit; set bits are black and clear bits white.
        const bool on = (row.index >> bit) & 1;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 2; ++x) c.Set(baseX + bit * 2 + x, baseY + y, !on);
    }
    return planes;
}

void LoadCursors() {
    for (const TCursorRow& row : kCursors) {
        const TCursorPlanes planes = CursorImage(row);
        vcl::Screen().SetCursors(row.index, win::CreateCursor(0, row.hotX, row.hotY, kCursorSide, kCursorSide,
                                                              planes.andPlane, planes.xorPlane));
    }
}
