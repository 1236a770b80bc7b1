// Clipping of blit and fill rectangles against image sizes. Every rectangle
// operation trims its plain record here first and then trusts the result, so
// the kernels never test bounds. The functions only change the record.
#pragma once

#include <cstdint>

namespace neet {

struct TClipSize {
    int32_t width;
    int32_t height;
};

// Source rectangle (sx, sy, w, h) going to destination position (dx, dy).
struct TClipBltInfo {
    int32_t sx;
    int32_t sy;
    int32_t w;
    int32_t h;
    int32_t dx;
    int32_t dy;
};

struct TClipFillInfo {
    int32_t x;
    int32_t y;
    int32_t w;
    int32_t h;
};

// Fractional source and destination rectangles of a stretched blit; on output
// xStep and yStep hold the source distance per destination pixel.
struct TClipBltStrInfo {
    double sx;
    double sy;
    double sw;
    double sh;
    double dx;
    double dy;
    double dw;
    double dh;
    double xStep;
    double yStep;
};

void SetClipBltInfo(TClipBltInfo* info, int sx, int sy, int w, int h, int dx, int dy);

// Trims the record to what lies inside both images; false when nothing is left.
bool ClipBltInfo(const TClipSize& src, const TClipSize& dst, TClipBltInfo* info);

// Trims a fill rectangle to the image; false (record untouched) when nothing is left.
bool ClipFillInfo(const TClipSize& size, TClipFillInfo* info);

// Trims a stretched blit, rounds the destination size up to whole pixels and
// stores the steps; false when nothing is left. The caller draws rows from
// trunc(dy) and columns from trunc(dx), dw by dh pixels.
bool ClipBltStrInfo(const TClipSize& src, const TClipSize& dst, TClipBltStrInfo* info);

}  // namespace neet
