// The five buttons the view draws beside a selected material: rotate, move
// up, move down, delete and properties, each a 30 × 30 picture.
#pragma once

namespace neet {
class CImage32;
}

constexpr int kMaterialIconSide = 30;

// Draws icon index (0 rotate, 1 up, 2 down, 3 delete, 4 properties) into
// image; false for another index.
bool DrawMaterialIcon(int index, neet::CImage32& image);
