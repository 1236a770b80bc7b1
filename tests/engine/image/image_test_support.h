// Helpers shared by the linear image tests: a distinct pixel value per index
// for every depth, and the list of the five image classes for typed tests.
#pragma once

#include <gtest/gtest.h>

#include "engine/image/image.h"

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

// Fills the image with Pix(x + y * 7) so that neighbours differ.
template <class Img>
void Pattern(Img& img) {
    using T = typename Img::PixelType;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) img.PixelSet(x, y, Pix<T>(x + y * 7));
}

using LinearImages =
    ::testing::Types<neet::CImage1, neet::CImage8, neet::CImage16, neet::CImage32, neet::CImage64>;

// How many tiles of a tiled image hold pixels (the rest are flat).
template <class Img>
int AllocatedTiles(const Img& img) {
    int n = 0;
    for (int r = 0; r < img.Rows(); ++r)
        for (int c = 0; c < img.Cols(); ++c) n += img.Tile(c, r) != nullptr;
    return n;
}

// Restores "no limit" when a test that forces allocation failures ends.
struct MallocLimit {
    explicit MallocLimit(unsigned long long bytes) { neet::NImageMallocSetLimit(bytes); }
    ~MallocLimit() { neet::NImageMallocSetLimit(0); }
};

}  // namespace kvtest
