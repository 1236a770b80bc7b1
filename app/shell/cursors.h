// The program's own cursors: for every tool cursor a 32 x 32 two-tone image
// (a cross hair through the hot spot and a small mark that tells the cursors
// apart), loaded into the screen's cursor slots by their fixed indices.
#pragma once

#include <cstdint>
#include <span>

struct TCursorRow {
    int index;         // the screen's cursor slot
    const char* name;  // the resource name the slot is known by
    int hotX, hotY;
};

// Every tool cursor, by slot; slots 7 and 59 have none.
std::span<const TCursorRow> CursorRows();

inline constexpr int kCursorSide = 32;
// The AND and XOR planes (32 rows of 4 bytes) of a row's image.
struct TCursorPlanes {
    std::uint8_t andPlane[kCursorSide * kCursorSide / 8];
    std::uint8_t xorPlane[kCursorSide * kCursorSide / 8];
};
TCursorPlanes CursorImage(const TCursorRow& row);

// Makes each cursor and puts it in its slot of vcl::Screen().
void LoadCursors();
