#include "engine/image/selection_outline.h"

#include <cstddef>

#include "engine/image/image.h"
#include "engine/image/image_tile.h"

namespace neet {

void CAnts::SetSize(const Mask* mask) {
    edges_.clear();
    width_ = mask ? mask->Width() : 0;
    height_ = mask ? mask->Height() : 0;
}

void CAnts::GetRegion(const Mask* mask) {
    SetSize(mask);
    if (!mask) return;
    const NRECT r = mask->AllocatedRect();
    if (r.IsNull()) return;

    const int cols = mask->Cols(), rows = mask->Rows();
    // Which tiles hold a selected pixel, decided once per tile.
    std::vector<uint8_t> holds(static_cast<size_t>(cols) * rows);
    for (int ty = 0; ty < rows; ++ty) {
        for (int tx = 0; tx < cols; ++tx) {
            const CImage8* t = mask->Tile(tx, ty);
            holds[tx + static_cast<size_t>(ty) * cols] = t ? !t->IsNull() : mask->TileColor(tx, ty).value != 0;
        }
    }
    auto tileHolds = [&](int tx, int ty) {
        return tx >= 0 && ty >= 0 && tx < cols && ty < rows && holds[tx + static_cast<size_t>(ty) * cols];
    };
    auto on = [&](int x, int y) { return mask->PixelGet(x, y).value != 0; };

    // One tile row and column beyond the content, so that its right and
    // bottom sides are reached.
    const int row0 = r.y / kTileEdge, row1 = r.y / kTileEdge + r.h / kTileEdge + 1;
    const int col0 = r.x / kTileEdge, col1 = r.x / kTileEdge + r.w / kTileEdge + 1;
    for (int ty = row0; ty <= row1; ++ty) {
        for (int tx = col0; tx <= col1; ++tx) {
            if (!tileHolds(tx, ty) && !tileHolds(tx - 1, ty) && !tileHolds(tx, ty - 1)) continue;
            const int X = tx * kTileEdge, Y = ty * kTileEdge;
            if (const CImage8* t = mask->Tile(tx, ty)) {
                // Inside the tile every neighbour is in the same tile.
                for (int k = 1; k < kTileEdge && Y + k < height_; ++k) {
                    const TBpp8* cur = t->PixelAddress(0, k);
                    const TBpp8* up = t->PixelAddress(0, k - 1);
                    for (int l = 1; l < kTileEdge && X + l < width_; ++l) {
                        const bool a = cur[l].value != 0;
                        if (a != (cur[l - 1].value != 0)) Add(X + l, Y + k, true);
                        if (a != (up[l].value != 0)) Add(X + l, Y + k, false);
                    }
                }
            }
            for (int y = Y; y < Y + kTileEdge; ++y) {
                const bool a = on(X, y);
                if (a != on(X - 1, y)) Add(X, y, true);
                if (a != on(X, y - 1)) Add(X, y, false);
            }
            for (int x = X + 1; x < X + kTileEdge; ++x) {
                const bool a = on(x, Y);
                if (a != on(x - 1, Y)) Add(x, Y, true);
                if (a != on(x, Y - 1)) Add(x, Y, false);
            }
        }
    }

    // The image border, which the tile scan misses where the image ends
    // inside a tile.
    for (int x = 0; x < width_; ++x) {
        if (on(x, 0)) Add(x, 0, false);
        if (on(x, height_ - 1)) Add(x, height_, false);
    }
    for (int y = 0; y < height_; ++y) {
        if (on(0, y)) Add(0, y, true);
        if (on(width_ - 1, y)) Add(width_, y, true);
    }
}

void CAnts::GetRegionRect(const Mask* mask, int x, int y, int w, int h) {
    SetSize(mask);
    // Ends in 64 bits so that a rectangle reaching the int range cannot wrap.
    const int64_t right = int64_t{x} + w, bottom = int64_t{y} + h;
    for (int64_t i = x; i < right; ++i) {
        Add(static_cast<int>(i), y, false);
        Add(static_cast<int>(i), static_cast<int>(bottom), false);
    }
    for (int64_t j = y; j < bottom; ++j) {
        Add(x, static_cast<int>(j), true);
        Add(static_cast<int>(right), static_cast<int>(j), true);
    }
}

}  // namespace neet
