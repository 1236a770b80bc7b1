// The flood forms over tiled images and the final flood of the gap-closing
// fill; the shared walk is in bucket_fill_impl.h.
#include "engine/image/bucket_fill.h"

#include "engine/image/bucket_fill_impl.h"

namespace neet {

template <class Src, class Mask>
bool FillBucket(Src* src, Mask* mask, int x, int y, TBpp8 value, int tolerance, const NRECT* rect) {
    if (x < 0 || y < 0 || x >= src->Width() || y >= src->Height()) return false;
    using Access = bucket_detail::TileAccess<Src>;
    Access access{src, typename Access::Test(src->PixelGet(x, y), tolerance)};
    return bucket_detail::Flood(src->Width(), src->Height(), mask, x, y, value, rect, access, nullptr, nullptr);
}

template <class Image, class Mask>
bool FillBucketLeak(Image* b, Image* gap, Image* closed, Mask* mask, int x, int y, TBpp8 value, const NRECT* rect) {
    const int width = b->Width(), height = b->Height();
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    const uint8_t s = b->PixelGet(x, y).value;
    const int rl = rect != nullptr ? std::max(rect->x, 0) : 0;
    const int rr = rect != nullptr ? std::min(rect->Right(), width) : width;
    auto rowOut = [&](int sy) { return rect != nullptr && (sy < rect->y || sy >= rect->Bottom()); };
    auto inside = [](const Image* im, int px, int py) {
        return px >= 0 && py >= 0 && px < im->Width() && py < im->Height();
    };
    auto barrier = [&](int px, int py) { return b->PixelGet(px, py).value; };
    auto set = [&](int px, int py) {
        TBpp8 flat;
        TBpp8* p = mask->PixelAddress(px, py, &flat);
        if (p == nullptr) {
            mask->TileAlloc(px >> kTileShift, py >> kTileShift);
            p = mask->PixelAddress(px, py, &flat);
        }
        if (p != nullptr) *p = value;
    };

    CBucketSeeds seeds, leaks;
    BucketPushSeed(seeds, x, y);
    while (!seeds.empty()) {
        const NPOS seed = seeds.front();
        seeds.pop_front();
        const int sx = seed.x, sy = seed.y;
        if (mask->PixelGet(sx, sy).value != 0 || rowOut(sy) || sx < rl || sx >= rr) continue;
        int ends[2] = {0, 0};
        bool filled[2] = {false, false};
        for (int side = 0; side < 2; ++side) {
            const int step = side == 0 ? -1 : 1;
            bool up = true, down = true;
            int prevUp = closed->PixelGet(sx, sy - 1).value, prevDown = closed->PixelGet(sx, sy + 1).value;
            for (int px = sx; step < 0 ? px >= rl : px < rr; px += step) {
                if (barrier(px, sy) != s || !inside(closed, px, sy) || closed->PixelGet(px, sy).value == 0) break;
                if (inside(gap, px, sy) && gap->PixelGet(px, sy).value != 0) {
                    BucketPushSeed(leaks, px, sy);
                    break;
                }
                set(px, sy);
                ends[side] = px;
                filled[side] = true;
                auto neighbour = [&](int ny, bool& flag, int& prev) {
                    const int c = closed->PixelGet(px, ny).value;
                    if (c != prev) flag = true;
                    prev = c;
                    if (barrier(px, ny) == s) {
                        if (flag) BucketPushSeed(seeds, px, ny);
                        flag = false;
                    } else {
                        flag = true;
                    }
                };
                if (sy > 0) neighbour(sy - 1, up, prevUp);
                if (sy + 1 < height) neighbour(sy + 1, down, prevDown);
            }
        }
        for (int side = 0; side < 2; ++side) {
            if (!filled[side]) continue;
            const int px = ends[side];
            if (sy > 0 && barrier(px, sy - 1) == s) BucketPushSeed(seeds, px, sy - 1);
            if (sy + 1 < height && barrier(px, sy + 1) == s) BucketPushSeed(seeds, px, sy + 1);
        }
    }

    auto gapFull = [&](int px, int py) { return inside(gap, px, py) && gap->PixelGet(px, py).value == 255; };
    while (!leaks.empty()) {
        const NPOS seed = leaks.front();
        leaks.pop_front();
        const int sx = seed.x, sy = seed.y;
        if (mask->PixelGet(sx, sy).value != 0 || rowOut(sy) || sx < rl || sx >= rr) continue;
        for (int step = -1; step <= 1; step += 2) {
            bool up = true, down = true;
            for (int px = sx; step < 0 ? px >= rl : px < rr; px += step) {
                if (!gapFull(px, sy)) break;
                set(px, sy);
                auto neighbour = [&](int ny, bool& flag) {
                    if (gapFull(px, ny)) {
                        if (flag) BucketPushSeed(leaks, px, ny);
                        flag = false;
                    } else {
                        flag = true;
                    }
                };
                if (sy > 0) neighbour(sy - 1, up);
                if (sy + 1 < height) neighbour(sy + 1, down);
            }
        }
    }
    return true;
}

template class CBucketFastWrapper<Tile8>;
template class CFillBucketFast<CBucketFastWrapper<Tile8>, Tile8>;
template bool FillBucket<Tile32, Tile8>(Tile32*, Tile8*, int, int, TBpp8, int, const NRECT*);
template bool FillBucket<Tile8, Tile8>(Tile8*, Tile8*, int, int, TBpp8, int, const NRECT*);
template bool FillBucket<Tile1, Tile8>(Tile1*, Tile8*, int, int, TBpp8, int, const NRECT*);
template bool FillBucketLeak<Tile8, Tile8>(Tile8*, Tile8*, Tile8*, Tile8*, int, int, TBpp8, const NRECT*);

}  // namespace neet
