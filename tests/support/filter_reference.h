// For checking tile filters against a reference written pixel by pixel:
// random layers and selections made of the three kinds of tile (holding
// pixels, flat in a colour, flat 0), random filter jobs (masks smaller than
// the layer, negative offsets, rectangles reaching outside), and the tiles a
// filter job visits.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/base/thread.h"
#include "engine/image/filter_job.h"
#include "engine/image/image_tile.h"
#include "engine/image/point_access.h"
#include "engine/image/tile_jobs.h"
#include "tests/support/image_test_support.h"

namespace kvtest {

// A 32-bit colour whose alpha is 0, 255 or between about equally often.
inline neet::TBpp32 RandomColour(std::mt19937& rng) {
    const uint32_t v = rng();
    const uint32_t kind = v % 3;
    const uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : (v >> 8) % 254 + 1;
    return neet::TBpp32(a << 24 | (rng() & 0xFFFFFFu));
}

// An 8-bit value that is 0, 255 or between about equally often.
inline neet::TBpp8 RandomValue(std::mt19937& rng) {
    const uint32_t v = rng();
    const uint32_t kind = v % 3;
    return neet::TBpp8(static_cast<uint8_t>(kind == 0 ? 0 : kind == 1 ? 255 : (v >> 8) % 254 + 1));
}

inline neet::TBpp32 RandomPixel(std::mt19937& rng, neet::TBpp32) { return RandomColour(rng); }
inline neet::TBpp8 RandomPixel(std::mt19937& rng, neet::TBpp8) { return RandomValue(rng); }

// Each tile at random: flat 0, flat in a random value, or holding pixels
// (runs of one random value, so that repeated colours occur as in paintings).
template <class TImage>
void RandomTiles(TImage& img, int w, int h, std::mt19937& rng) {
    using P = typename TImage::PixelType;
    ASSERT_TRUE(img.Resize(w, h));
    for (int row = 0; row < img.Rows(); ++row) {
        for (int col = 0; col < img.Cols(); ++col) {
            const uint32_t kind = rng() % 3;
            if (kind == 0) continue;
            if (kind == 1) {
                img.SetTileColor(col, row, RandomPixel(rng, P(0)));
                continue;
            }
            auto* tile = img.TileAlloc(col, row);
            ASSERT_NE(tile, nullptr);
            P run = RandomPixel(rng, P(0));
            for (int y = 0; y < neet::kTileEdge; ++y) {
                for (int x = 0; x < neet::kTileEdge; ++x) {
                    if (rng() % 4 == 0) run = RandomPixel(rng, P(0));
                    tile->PixelSet(x, y, run);
                }
            }
        }
    }
}

// A filter job over a random rectangle of a w × h layer (reaching outside it
// at times), with or without a random selection; a selection may be smaller
// than the layer and lie at a negative offset.
struct RandomJob {
    neet::CFilterInfo info;
    neet::Tile8 mask;

    RandomJob(int w, int h, bool masked, std::mt19937& rng) {
        const auto between = [&](int lo, int hi) { return lo + static_cast<int>(rng() % uint32_t(hi - lo + 1)); };
        info.rect.Set(between(-150, w / 2), between(-150, h / 2), between(1, w + 150), between(1, h + 150));
        if (!masked) return;
        RandomTiles(mask, between(w / 2, w + 200), between(h / 2, h + 200), rng);
        info.mask = &mask;
        info.ofsX = between(-200, 200);
        info.ofsY = between(-200, 200);
    }
};

// A layer of random size (100 to 399 pixels each way) and tiles, a random
// job over it, and ref, a copy of the layer for a reference to change.
template <class TImage>
struct RandomCase {
    int w, h;
    RandomJob job;
    TImage img, ref;

    RandomCase(bool masked, std::mt19937& rng)
        : w(100 + static_cast<int>(rng() % 300)), h(100 + static_cast<int>(rng() % 300)), job(w, h, masked, rng) {
        RandomTiles(img, w, h, rng);
        EXPECT_TRUE(neet::CopyTiles(ref, img));
    }
};

// A job over the whole image, unmasked.
template <class TImage>
neet::CFilterInfo WholeJob(const TImage& img) {
    neet::CFilterInfo info;
    info.rect.Set(0, 0, img.Width(), img.Height());
    return info;
}

// A row of 30 flat tiles of colour c, and a job over it whose callback
// cancels at its first report (the caller lets every report through).
struct CancelledRow {
    neet::Tile32 img;
    neet::CFilterInfo info;

    explicit CancelledRow(neet::TBpp32 c) {
        EXPECT_TRUE(img.Resize(30 * neet::kTileEdge, neet::kTileEdge));
        for (int col = 0; col < img.Cols(); ++col) img.SetTileColor(col, 0, c);
        info = WholeJob(img);
        info.callback = [](neet::CCallbackInfo) { return false; };
    }
    // The last tile's colour: no batch but the first one ran.
    neet::TBpp32 Last() const { return img.PixelGet(29 * neet::kTileEdge, 0); }
};

// The mask weight of layer pixel (x, y): 255 without a mask, 0 outside it.
inline int MaskWeight(const neet::CFilterInfo& info, int x, int y) {
    if (info.mask == nullptr) return 255;
    return neet::PointGet(info.mask, int64_t{x} + info.ofsX, int64_t{y} + info.ofsY).value;
}

// The tiles a filter job visits, row by row: the range of GetFilterRange cut
// to the grid, without flat tiles of 0 unless everyTile.
template <class TImage>
std::vector<std::pair<int, int>> VisitedTiles(const neet::CFilterInfo& info, const TImage& img, bool everyTile) {
    std::vector<std::pair<int, int>> out;
    int tx = 0, ty = 0, nx = 0, ny = 0;
    neet::GetFilterRange(&info.rect, tx, ty, nx, ny);
    for (int64_t row = ty; row < int64_t{ty} + ny; ++row) {
        for (int64_t col = tx; col < int64_t{tx} + nx; ++col) {
            if (col < 0 || row < 0 || col >= img.Cols() || row >= img.Rows()) continue;
            const int c = static_cast<int>(col), r = static_cast<int>(row);
            if (!everyTile && img.Tile(c, r) == nullptr &&
                img.TileColor(c, r) == typename TImage::PixelType(0))
                continue;
            out.emplace_back(c, r);
        }
    }
    return out;
}

// Calls fn(x, y, p, m) for every pixel inside the image of every visited
// tile, after giving the tile pixels; p is a reference to the pixel. With
// wholeTiles, for the pixels of those tiles beyond the image too.
template <class TImage, class Fn>
void ForVisitedPixels(const neet::CFilterInfo& info, TImage& img, bool everyTile, Fn fn, bool wholeTiles = false) {
    const int w = wholeTiles ? INT32_MAX : img.Width(), h = wholeTiles ? INT32_MAX : img.Height();
    for (const auto& [col, row] : VisitedTiles(info, img, everyTile)) {
        auto* tile = img.TileAlloc(col, row);
        ASSERT_NE(tile, nullptr);
        for (int j = 0; j < neet::kTileEdge && row * neet::kTileEdge + j < h; ++j) {
            for (int i = 0; i < neet::kTileEdge && col * neet::kTileEdge + i < w; ++i) {
                const int x = col * neet::kTileEdge + i, y = row * neet::kTileEdge + j;
                fn(x, y, *tile->PixelAddress(i, j), MaskWeight(info, x, y));
            }
        }
    }
}

// Whether two tiled images hold pixels in the same tiles.
template <class TImage>
::testing::AssertionResult SameTileKinds(const TImage& a, const TImage& b) {
    for (int row = 0; row < a.Rows(); ++row)
        for (int col = 0; col < a.Cols(); ++col)
            if ((a.Tile(col, row) == nullptr) != (b.Tile(col, row) == nullptr))
                return ::testing::AssertionFailure() << "tile (" << col << ", " << row << ")";
    return ::testing::AssertionSuccess();
}

// Runs filter(image) on copies of img threaded and serially (the
// multithreading switch on and off) and expects each to equal ref, pixels
// and tile kinds.
template <class TImage, class Filter>
void ExpectThreadedAndSerial(const TImage& img, const TImage& ref, Filter filter) {
    for (bool multi : {true, false}) {
        neet::NSetMultiThread(multi);
        TImage out;
        ASSERT_TRUE(neet::CopyTiles(out, img));
        filter(out);
        EXPECT_TRUE(SamePixels(out, ref)) << (multi ? "threaded" : "serial");
        EXPECT_TRUE(SameTileKinds(out, ref)) << (multi ? "threaded" : "serial");
    }
    neet::NSetMultiThread(true);
}

}  // namespace kvtest
