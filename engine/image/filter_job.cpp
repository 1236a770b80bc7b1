#include "engine/image/filter_job.h"

#include <algorithm>
#include <cstring>

#include "engine/image/point_access.h"

namespace neet {

void CFilterInfo::Set(int width, int height, int x, int y, const Tile8& m, TCallbackFunc cb) {
    callback = cb;
    ofsX = x;
    ofsY = y;
    // A mask of flat tiles alone (nothing or everything selected, or whole
    // uniform tiles) limits nothing a filter could tell apart per pixel.
    bool found = false;
    for (int row = 0; row < m.Rows() && !found; ++row) {
        for (int col = 0; col < m.Cols() && !found; ++col) found = m.Tile(col, row) != nullptr;
    }
    rect.Set(0, 0, width, height);
    if (found) {
        mask = &m;
        rect = m.AllocatedRect();
        rect.Move(-ofsX, -ofsY);
    }
}

void CFilterInfo::Set(const Tile32& target, int x, int y, const Tile8& m, TCallbackFunc cb) {
    Set(target.Width(), target.Height(), x, y, m, cb);
}
void CFilterInfo::Set(const Tile8& target, int x, int y, const Tile8& m, TCallbackFunc cb) {
    Set(target.Width(), target.Height(), x, y, m, cb);
}
void CFilterInfo::Set(const Tile1& target, int x, int y, const Tile8& m, TCallbackFunc cb) {
    Set(target.Width(), target.Height(), x, y, m, cb);
}

void GetFilterRange(const NRECT* rect, int& tileX, int& tileY, int& tilesX, int& tilesY) {
    tileX = rect->x / kTileEdge;
    tileY = rect->y / kTileEdge;
    // In 64 bits: a rectangle as wide as an int must not wrap to a negative count.
    const auto count = [](int32_t size) {
        return static_cast<int>(std::min<int64_t>((int64_t{size} + kTileMask) / kTileEdge + 2, INT32_MAX));
    };
    tilesX = count(rect->w);
    tilesY = count(rect->h);
}

void FilterMaskRow(const CFilterInfo* info, int x, int y, int n, uint8_t* out) {
    if (info->mask == nullptr) {
        std::memset(out, 255, static_cast<size_t>(n));
        return;
    }
    const int64_t mx = int64_t{x} + info->ofsX;
    ForEachInRow(info->mask, int64_t{y} + info->ofsY, mx, mx + n - 1,
                 [&](int64_t px, TBpp8 v) { out[px - mx] = v.value; });
}

}  // namespace neet
