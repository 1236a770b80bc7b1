// The flood forms over tiled images and the final flood of the gap-closing
// fill; the shared walk is in bucket_fill_impl.h.
#include "engine/image/bucket_fill.h"

#include "engine/image/bucket_fill_impl.h"

namespace neet {

// The start pixel goes through TileRead like every other pixel, so a 32-bit start of alpha 0 is
// compared as 0; with no bounds and no budget, the walk returns true once the range check passes.
template <class Src, class Mask>
bool FillBucket(Src* src, Mask* mask, int x, int y, TBpp8 value, int tolerance, const NRECT* rect) {
    if (x < 0 || y < 0 || x >= src->Width() || y >= src->Height()) return false;
    using Access = bucket_detail::TileAccess<Src>;
    Access access{src, typename Access::Test(bucket_detail::TileRead(src->PixelGet(x, y)), tolerance)};
    return bucket_detail::Flood(src->Width(), src->Height(), mask, x, y, value, rect, access, nullptr, nullptr);
}

namespace {

// Three rows (y − 1 .. y + 1) of an 8-bit tiled image read through its own
// row cache; a row or column outside the image reads as absent.
template <class Image>
struct LeakRows {
    CBucketFastWrapper<Image> cache;
    int width;
    const TBpp8* rows[3] = {nullptr, nullptr, nullptr};
    explicit LeakRows(Image* image) : cache(image), width(image->Width()) {}
    // rows[0..2] hold rows y − 1, y and y + 1, which is why Inside and At index with dy + 1; a row
    // outside the image comes back null from CacheLine.
    void Seed(int y) {
        for (int i = 0; i < 3; ++i) rows[i] = cache.CacheLine(y + i - 1, false);
    }
    bool Inside(int dy, int px) const { return rows[dy + 1] != nullptr && px >= 0 && px < width; }
    // The value, 0 outside.
    int At(int dy, int px) const { return Inside(dy, px) ? rows[dy + 1][px].value : 0; }
};

}  // namespace

template <class Image, class Mask>
bool FillBucketLeak(Image* b, Image* gap, Image* closed, Mask* mask, int x, int y, TBpp8 value, const NRECT* rect) {
    const int width = b->Width(), height = b->Height();
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    const int s = b->PixelGet(x, y).value;
    const int rl = rect != nullptr ? std::max(rect->x, 0) : 0;
    const int rr = rect != nullptr ? std::min(rect->Right(), width) : width;
    auto rowOut = [&](int sy) { return rect != nullptr && (sy < rect->y || sy >= rect->Bottom()); };
    LeakRows<Image> B(b), C(closed), P(gap);
    auto run = [&](int a, int c, int sy) {
        if (a <= c) mask->DrawXLine(a, c, sy, value, 255);
    };

    CBucketSeeds seeds, leaks;
    BucketPushSeed(seeds, x, y);
    while (!seeds.empty()) {
        const NPOS seed = seeds.front();
        seeds.pop_front();
        const int sx = seed.x, sy = seed.y;
        // A pixel already non-zero in the mask was written by an earlier run, so repeated seeds
        // stop here; seeds outside the rectangle are dropped.
        if (mask->PixelGet(sx, sy).value != 0 || rowOut(sy) || sx < rl || sx >= rr) continue;
        B.Seed(sy);
        C.Seed(sy);
        P.Seed(sy);
        int ends[2] = {0, 0};
        bool filled[2] = {false, false};
        // Side 0 walks left from sx and side 1 walks right, both starting at sx; ends keeps the
        // last filled column of each side, and a side whose first pixel fails writes nothing.
        for (int side = 0; side < 2; ++side) {
            const int step = side == 0 ? -1 : 1;
            bool up = true, down = true;
            // The closed values above and below at the previous column start at sx, so the first
            // column never counts as a change.
            int prevUp = C.At(-1, sx), prevDown = C.At(1, sx);
            int px = sx;
            for (; step < 0 ? px >= rl : px < rr; px += step) {
                if (B.At(0, px) != s || !C.Inside(0, px) || C.At(0, px) == 0) break;
                // A gap pixel ends the walk without being filled; its position goes to the leak
                // queue for the second phase.
                if (P.Inside(0, px) && P.At(0, px) != 0) {
                    BucketPushSeed(leaks, px, sy);
                    break;
                }
                ends[side] = px;
                filled[side] = true;
                // A neighbour of the start's barrier value is seeded when the flag is set: at the
                // first column, after a non-matching pixel, or where that row's closed value
                // changes. Example: the barrier matches all along above while closed reads 255,
                // 255, 0, 255; seeds go at the first, third and fourth columns, because a walk
                // from the first seed stops at the 0.
                auto neighbour = [&](int dy, bool& flag, int& prev) {
                    const int c = C.At(dy, px);
                    if (c != prev) flag = true;
                    prev = c;
                    if (B.At(dy, px) == s) {
                        if (flag) BucketPushSeed(seeds, px, sy + dy);
                        flag = false;
                    } else {
                        flag = true;
                    }
                };
                if (sy > 0) neighbour(-1, up, prevUp);
                if (sy + 1 < height) neighbour(1, down, prevDown);
            }
            if (filled[side]) side == 0 ? run(ends[0], sx, sy) : run(sx, ends[1], sy);
        }
        // Both run ends also seed their vertical neighbours of the start's barrier value, whatever
        // the flags say; a seed on an already filled pixel is dropped by the mask test.
        for (int side = 0; side < 2; ++side) {
            if (!filled[side]) continue;
            const int px = ends[side];
            if (sy > 0 && B.At(-1, px) == s) BucketPushSeed(seeds, px, sy - 1);
            if (sy + 1 < height && B.At(1, px) == s) BucketPushSeed(seeds, px, sy + 1);
        }
    }

    // The second phase fills from each leak seed along pixels that are exactly 255 in the gap
    // image, ignoring barrier and closed values, so it covers the gaps the first phase reached and
    // stops at their edges.
    while (!leaks.empty()) {
        const NPOS seed = leaks.front();
        leaks.pop_front();
        const int sx = seed.x, sy = seed.y;
        if (mask->PixelGet(sx, sy).value != 0 || rowOut(sy) || sx < rl || sx >= rr) continue;
        P.Seed(sy);
        for (int step = -1; step <= 1; step += 2) {
            bool up = true, down = true;
            int px = sx;
            for (; step < 0 ? px >= rl : px < rr; px += step) {
                if (P.At(0, px) != 255) break;
                auto neighbour = [&](int dy, bool& flag) {
                    if (P.At(dy, px) == 255) {
                        if (flag) BucketPushSeed(leaks, px, sy + dy);
                        flag = false;
                    } else {
                        flag = true;
                    }
                };
                if (sy > 0) neighbour(-1, up);
                if (sy + 1 < height) neighbour(1, down);
            }
            // px stops one past the last passing pixel: with sx = 10, a left walk passing 10, 9, 8
            // and stopping at 7 writes 8..10; a seed whose own gap value is not 255 gives an empty
            // run, which run skips.
            step < 0 ? run(px + 1, sx, sy) : run(sx, px - 1, sy);
        }
    }
    return true;
}

// These explicit instantiations emit the templates, whose bodies come from bucket_fill_impl.h, so
// callers that include only bucket_fill.h can link against them.
template class CBucketFastWrapper<Tile8>;
template class CFillBucketFast<CBucketFastWrapper<Tile8>, Tile8>;
template bool FillBucket<Tile32, Tile8>(Tile32*, Tile8*, int, int, TBpp8, int, const NRECT*);
template bool FillBucket<Tile8, Tile8>(Tile8*, Tile8*, int, int, TBpp8, int, const NRECT*);
template bool FillBucket<Tile1, Tile8>(Tile1*, Tile8*, int, int, TBpp8, int, const NRECT*);
template bool FillBucketLeak<Tile8, Tile8>(Tile8*, Tile8*, Tile8*, Tile8*, int, int, TBpp8, const NRECT*);

}  // namespace neet
