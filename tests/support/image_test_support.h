// Helpers shared by the image tests: a distinct pixel value per index for
// every depth, the list of the five image classes for typed tests, tile
// counts, a pixel-by-pixel comparison of any two images, allocation failures,
// rectangular texture quads, and the record of a plain anti-aliased circle.
#pragma once

#include <gtest/gtest.h>

#include "engine/image/circle.h"
#include "engine/image/image.h"
#include "engine/image/point_access.h"
#include "engine/image/texmap.h"

namespace kvtest {

// A value that differs for neighbouring i at every depth (1-bit alternates).
template <class T>
T Pix(int i);
template <>
inline neet::TBpp1 Pix(int i) {
    return neet::TBpp1(static_cast<uint8_t>(i & 1));
}
template <>
inline neet::TBpp8 Pix(int i) {
    return neet::TBpp8(static_cast<uint8_t>(i * 7 + 1));
}
template <>
inline neet::TBpp16 Pix(int i) {
    return neet::TBpp16(static_cast<uint16_t>(i * 1031 + 3));
}
template <>
inline neet::TBpp32 Pix(int i) {
    return neet::TBpp32(0xFF000000u | (static_cast<uint32_t>(i) * 0x010305u & 0xFFFFFFu));
}
template <>
inline neet::TBpp64 Pix(int i) {
    return neet::TBpp64(0xFFFF000000000000ull | (static_cast<uint64_t>(i) * 0x000100030005ull));
}

// Fills the image (linear or tiled) with Pix(x + y * 7) so that neighbours differ.
template <class Img>
void Pattern(Img& img) {
    using T = typename Img::PixelType;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) neet::PointSet(&img, x, y, Pix<T>(x + y * 7));
}

// Every pixel of two images of any kind (linear or tiled) compared.
template <class A, class B>
::testing::AssertionResult SamePixels(const A& a, const B& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return ::testing::AssertionFailure() << "size " << a.Width() << "x" << a.Height() << " vs " << b.Width()
                                             << "x" << b.Height();
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (neet::PointGet(&a, x, y).value != neet::PointGet(&b, x, y).value)
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << "): " << std::hex
                                                     << +neet::PointGet(&a, x, y).value << " vs "
                                                     << +neet::PointGet(&b, x, y).value;
    return ::testing::AssertionSuccess();
}

using LinearImages =
    ::testing::Types<neet::CImage1, neet::CImage8, neet::CImage16, neet::CImage32, neet::CImage64>;

// A rectangle of destination (x0, y0)-(x1, y1) carrying texture (u0, v0)-(u1, v1).
inline neet::CTexmapVertex Quad(double x0, double y0, double x1, double y1, double u0, double v0, double u1,
                                double v1) {
    neet::CTexmapVertex q;
    q.Add(x0, y0, u0, v0);
    q.Add(x1, y0, u1, v0);
    q.Add(x1, y1, u1, v1);
    q.Add(x0, y1, u0, v1);
    return q;
}

// A hard, anti-aliased circle of that colour and opacity, sub-sampled 5 × 5;
// every other mode off.
template <class T>
neet::CCircleInfo<T> CircleInfo(T color, neet::TOpacity<T> opacity) {
    neet::CCircleInfo<T> info{};
    info.color = color;
    info.opacity = opacity;
    info.antialias = true;
    info.scale = 5;
    info.stepX = 1;
    info.stepY = 1;
    info.hardness = 1.0;
    return info;
}

// Restores "no limit" when a test that forces allocation failures ends.
struct MallocLimit {
    explicit MallocLimit(unsigned long long bytes) { neet::NImageMallocSetLimit(bytes); }
    ~MallocLimit() { neet::NImageMallocSetLimit(0); }
};

}  // namespace kvtest
