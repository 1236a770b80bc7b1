#include "engine/image/clip.h"

#include <cmath>

#include "engine/base/rect.h"

namespace neet {

void SetClipBltInfo(TClipBltInfo* info, int sx, int sy, int w, int h, int dx, int dy) {
    info->sx = sx;
    info->sy = sy;
    info->w = w;
    info->h = h;
    info->dx = dx;
    info->dy = dy;
}

bool ClipBltInfo(const TClipSize& src, const TClipSize& dst, TClipBltInfo* info) {
    // 64-bit locals: callers pass sizes such as INT_MAX for "to the end", and the
    // sums below must not wrap. The record is written back only when something
    // is left, so every written value lies inside the images.
    int64_t sx = info->sx, sy = info->sy, w = info->w, h = info->h;
    int64_t dx = info->dx, dy = info->dy;
    const int64_t sw = src.width, sh = src.height, dw = dst.width, dh = dst.height;

    if (dx + w <= 0 || dy + h <= 0 || dx >= dw || dy >= dh || sx >= sw || sy >= sh || sx + w < 0 || sy + h < 0)
        return false;

    if (sx + w >= sw) w = sw - sx;
    if (sy + h >= sh) h = sh - sy;

    if (sx < 0) {
        dx -= sx;
        w += sx;
        sx = 0;
    }
    if (sy < 0) {
        dy -= sy;
        h += sy;
        sy = 0;
    }
    if (dx < 0) {
        sx -= dx;
        w += dx;
        dx = 0;
    }
    if (dy < 0) {
        sy -= dy;
        h += dy;
        dy = 0;
    }
    if (dx + w > dw) w = dw - dx;
    if (dy + h > dh) h = dh - dy;

    if (w <= 0 || h <= 0) return false;
    info->sx = static_cast<int32_t>(sx);
    info->sy = static_cast<int32_t>(sy);
    info->w = static_cast<int32_t>(w);
    info->h = static_cast<int32_t>(h);
    info->dx = static_cast<int32_t>(dx);
    info->dy = static_cast<int32_t>(dy);
    return true;
}

bool ClipFillInfo(const TClipSize& size, TClipFillInfo* info) {
    NRECT r(info->x, info->y, info->w, info->h);
    r.Clip(size.width, size.height);
    if (r.w <= 0 || r.h <= 0) return false;
    *info = {r.x, r.y, r.w, r.h};
    return true;
}

bool ClipBltStrInfo(const TClipSize& src, const TClipSize& dst, TClipBltStrInfo* r) {
    // A NaN or infinite value would pass every comparison below and end in an
    // undefined float-to-int conversion in the caller; an empty source would
    // divide by a zero step. Both leave nothing to draw.
    if (!std::isfinite(r->sx) || !std::isfinite(r->sy) || !std::isfinite(r->sw) || !std::isfinite(r->sh) ||
        !std::isfinite(r->dx) || !std::isfinite(r->dy) || !std::isfinite(r->dw) || !std::isfinite(r->dh))
        return false;
    if (r->dw <= 0 || r->dh <= 0 || r->sw <= 0 || r->sh <= 0) return false;

    const double kx = r->sw / r->dw;
    const double ky = r->sh / r->dh;
    const double srcW = src.width, srcH = src.height;
    const double dstW = dst.width, dstH = dst.height;

    if (r->sx < 0) {
        const double t = -r->sx / kx;
        r->dx += t;
        r->dw -= t;
        r->sx = 0;
    }
    if (r->sy < 0) {
        const double t = -r->sy / ky;
        r->dy += t;
        r->dh -= t;
        r->sy = 0;
    }
    if (r->dx < 0) {
        r->sx -= kx * r->dx;
        r->sw += kx * r->dx;
        r->dw += r->dx;
        r->dx = 0;
    }
    if (r->dy < 0) {
        r->sy -= ky * r->dy;
        r->sh += ky * r->dy;
        r->dh += r->dy;
        r->dy = 0;
    }
    if (r->dx + r->dw > dstW) r->dw = dstW - r->dx;
    if (r->dy + r->dh > dstH) r->dh = dstH - r->dy;
    if (r->sx + kx * r->dw > srcW) r->dw -= (r->sx + kx * r->dw - srcW) / kx;
    if (r->sy + ky * r->dh > srcH) r->dh -= (r->sy + ky * r->dh - srcH) / ky;

    r->dw = std::ceil(r->dw);
    r->dh = std::ceil(r->dh);

    if (r->dx + r->dw <= 0 || r->dy + r->dh <= 0 || r->dx >= dstW || r->dy >= dstH || r->dw <= 0 || r->dh <= 0 ||
        r->sw <= 0 || r->sh <= 0)
        return false;

    r->xStep = kx;
    r->yStep = ky;

    // Move the first sample back by the fraction of the destination start, so
    // that sampling lines up with whole destination pixels.
    r->sx -= (r->dx - std::trunc(r->dx)) * kx;
    r->sy -= (r->dy - std::trunc(r->dy)) * ky;
    if (r->sx < 0) r->sx = 0;
    if (r->sy < 0) r->sy = 0;
    return true;
}

}  // namespace neet
