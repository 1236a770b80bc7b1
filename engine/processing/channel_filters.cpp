#include "engine/processing/channel_filters.h"

#include <cstdint>

#include "engine/image/point_access.h"
#include "engine/image/tile_jobs.h"

namespace neet {
namespace {

// Output channel `own` (0 A, 1 R, 2 G, 3 B) by code.
uint8_t ChannelExpression(int code, int own, TBpp32 p) {
    const uint8_t in[4] = {p.a, p.r, p.g, p.b};
    const int mean = (p.r + p.g + p.b) / 3;
    switch (code) {
    case kChannelA: case kChannelR: case kChannelG: case kChannelB: return in[code];
    case kChannelInvA: case kChannelInvR: case kChannelInvG: case kChannelInvB:
        return static_cast<uint8_t>(255 - in[code - kChannelInvA]);
    case kChannelZero: return 0;
    case kChannelFull: return 255;
    case kChannelMean: return static_cast<uint8_t>(mean);
    case kChannelInvMean: return static_cast<uint8_t>(255 - mean);
    default: return in[own];
    }
}

}  // namespace

bool FilterChromaticAberration(const CFilterInfo* info, Tile32* image, const Tile32* source, int dx, int dy) {
    if (source == nullptr) return false;
    if (source == image) {
        // Jobs would read pixels that other jobs are rewriting.
        Tile32 copy;
        return CopyTiles(copy, *image) && FilterChromaticAberration(info, image, &copy, dx, dy);
    }
    // A partly selected pixel blends with the source pixel, not with the
    // image's own, which the filter never reads.
    return FilterTiles(info, *image, -1, [=](const Tile32&, int x, int y, TBpp32 unfiltered, int m) {
        const TBpp32 c = PointGet(source, x, y);
        if (c.a == 0) return unfiltered;  // also outside the source, which reads 0
        const int64_t ry = int64_t{y} + dy;
        const TBpp32 r = PointGet(source, int64_t{x} + dx, ry);
        const TBpp32 b = PointGet(source, int64_t{x} - dx, ry);
        const TBpp32 q = Bpp32(c.a, r.r, c.g, b.b);
        return m == 255 ? q : FilterBlend(q, c, m);
    });
}

bool FilterChannelOp(const CFilterInfo* info, Tile32* image, int alpha, int red, int green, int blue) {
    return FilterTiles(info, *image, -1, [=](const Tile32&, int, int, TBpp32 p) {
        return Bpp32(ChannelExpression(alpha, 0, p), ChannelExpression(red, 1, p), ChannelExpression(green, 2, p),
                     ChannelExpression(blue, 3, p));
    });
}

}  // namespace neet
