// The filter job: what every filter of a tiled image is told (the work
// rectangle, the selection mask that limits the effect and where it lies over
// the image, the progress callback), and the tile driver the threaded filters
// share.
//
// A threaded filter writes only its pixel rule and hands it to FilterTiles.
// The driver picks the tiles that need work, creates their destination tiles
// on the calling thread (creating a tile is not synchronised), runs one NRun
// job per tile, and blends each result with the unfiltered pixel by the mask
// weight. A job reads the source and writes only its own tile. A filter whose
// jobs do more than a pixel rule can (whole tiles past the image edge, no
// mask) takes the same tiles from FilterTileJobs and runs them itself.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/base/rect.h"
#include "engine/base/thread.h"
#include "engine/image/image_tile.h"
#include "engine/image/tile_jobs.h"

namespace neet {

// One filter call's job, built by the caller (usually on its stack).
struct CFilterInfo {
    TCallbackFunc callback = nullptr;  // progress and cancel; null: no reports, never cancelled
    NRECT rect;                        // the work rectangle in target pixels, not clipped to the target
    const Tile8* mask = nullptr;       // the selection, or null: no mask. Not owned; unchanged during a call
    int ofsX = 0;                      // target pixel (x, y) is governed by mask pixel (x + ofsX, y + ofsY)
    int ofsY = 0;

    // Fills a fresh job for a filter of the whole target through the selection
    // `mask`: a mask without any tile holding pixels (nothing selected, or a
    // selection of whole flat tiles) leaves the job unmasked over the whole
    // target; otherwise the rectangle is the mask's allocated area moved into
    // target pixels. Only the target's size is read.
    void Set(const Tile32& target, int ofsX, int ofsY, const Tile8& mask, TCallbackFunc callback);
    void Set(const Tile8& target, int ofsX, int ofsY, const Tile8& mask, TCallbackFunc callback);
    void Set(const Tile1& target, int ofsX, int ofsY, const Tile8& mask, TCallbackFunc callback);

private:
    void Set(int width, int height, int ofsX, int ofsY, const Tile8& mask, TCallbackFunc callback);
};

// The tiles a filter visits for the rectangle: first column and row (x / 128
// and y / 128, truncated toward zero) and the counts (w + 127) / 128 + 2 and
// (h + 127) / 128 + 2, which cover every tile the rectangle touches and a
// spare column and row. Indices outside the image's grid are harmless: the
// tile allocation refuses them.
void GetFilterRange(const NRECT* rect, int& tileX, int& tileY, int& tilesX, int& tilesY);

// The mask weights of target pixels x .. x + n - 1 of row y into out: 255
// everywhere without a mask, 0 where the mask position lies outside the mask.
void FilterMaskRow(const CFilterInfo* info, int x, int y, int n, uint8_t* out);

// The result blended with the unfiltered pixel by mask weight m, per channel
// (alpha included): (result × m + unfiltered × (255 − m)) / 255, truncated.
inline TBpp8 FilterBlend(TBpp8 result, TBpp8 unfiltered, int m) {
    return TBpp8(static_cast<uint8_t>((result.value * m + unfiltered.value * (255 - m)) / 255));
}
inline TBpp32 FilterBlend(TBpp32 result, TBpp32 unfiltered, int m) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t r = (result.value >> shift) & 0xFF, u = (unfiltered.value >> shift) & 0xFF;
        out |= ((r * m + u * (255 - m)) / 255) << shift;
    }
    return TBpp32(out);
}

namespace detail {

template <class TImage, class Rule>
struct CFilterRun {
    const CFilterInfo* info;
    const TImage* src;
    const Rule* rule;
    bool readUnfiltered;  // the destination does not hold the source's pixels yet
};

// A rule that computes a row segment at once: rule.Row(src, x, y, n, out)
// writes the filtered pixels x .. x + n − 1 of row y to out.
template <class Rule, class TImage>
concept FilterRowRule = requires(const Rule& rule, const TImage& src, typename TImage::PixelType* out) {
    rule.Row(src, 0, 0, 0, out);
};

template <class TImage, class Rule>
struct CFilterTileJob {
    CTileJob<typename TImage::TileType> at;
    const CFilterRun<TImage, Rule>* run;
};

// One tile: every pixel inside the image under a non-zero mask weight.
template <class TImage, class Rule>
void FilterTile(const CFilterTileJob<TImage, Rule>& job) {
    using P = typename TImage::PixelType;
    const CFilterRun<TImage, Rule>& run = *job.run;
    const int w = std::min(kTileEdge, run.src->Width() - job.at.x);
    const int h = std::min(kTileEdge, run.src->Height() - job.at.y);
    uint8_t m[kTileEdge];
    for (int j = 0; j < h; ++j) {
        const int y = job.at.y + j;
        P* out = job.at.tile->PixelAddress(0, j);
        if (run.readUnfiltered) {
            for (int i = 0; i < w; ++i) out[i] = run.src->PixelGet(job.at.x + i, y);
        }
        FilterMaskRow(run.info, job.at.x, y, w, m);
        if constexpr (FilterRowRule<Rule, TImage>) {
            if (std::all_of(m, m + w, [](uint8_t v) { return v == 0; })) continue;
            P result[kTileEdge];
            run.rule->Row(*run.src, job.at.x, y, w, result);
            for (int i = 0; i < w; ++i) {
                if (m[i] != 0) out[i] = m[i] == 255 ? result[i] : FilterBlend(result[i], out[i], m[i]);
            }
        } else {
            for (int i = 0; i < w; ++i) {
                if (m[i] == 0) continue;  // the unfiltered pixel stays
                if constexpr (std::is_invocable_v<const Rule&, const TImage&, int, int, P, int>) {
                    out[i] = (*run.rule)(*run.src, job.at.x + i, y, out[i], m[i]);
                } else {
                    const P r = (*run.rule)(*run.src, job.at.x + i, y, out[i]);
                    out[i] = m[i] == 255 ? r : FilterBlend(r, out[i], m[i]);
                }
            }
        }
    }
}

}  // namespace detail

// Whether a tile within `reach` tiles of (col, row), a square, holds pixels or
// is flat in a colour other than the image's default.
template <class TImage>
bool ContentNear(const TImage& image, int col, int row, int reach) {
    const int c0 = std::max(col - reach, 0), c1 = std::min(col + reach, image.Cols() - 1);
    const int r0 = std::max(row - reach, 0), r1 = std::min(row + reach, image.Rows() - 1);
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            if (image.Tile(c, r) != nullptr || !(image.TileColor(c, r) == image.DefaultColor())) return true;
        }
    }
    return false;
}

// The job's range (GetFilterRange) and the part of it inside the image's
// grid: tile columns c0 .. c1 − 1 and rows r0 .. r1 − 1.
struct CFilterGridRange {
    int tileX, tileY, tilesX, tilesY;
    int c0, c1, r0, r1;
};
template <class TImage>
CFilterGridRange FilterGridRange(const CFilterInfo* info, const TImage& image) {
    CFilterGridRange g{};
    GetFilterRange(&info->rect, g.tileX, g.tileY, g.tilesX, g.tilesY);
    g.c0 = std::max(g.tileX, 0);
    g.c1 = static_cast<int>(std::min<int64_t>(int64_t{g.tileX} + g.tilesX, image.Cols()));
    g.r0 = std::max(g.tileY, 0);
    g.r1 = static_cast<int>(std::min<int64_t>(int64_t{g.tileY} + g.tilesY, image.Rows()));
    return g;
}

// The tiles of the job's range that a filter works on, created in dst on the
// calling thread (a tile that cannot be created is left out), row by row.
// With reach < 0 a tile is taken when test holds content there (pixels, or a
// non-zero flat colour); with reach >= 0 when test holds content within
// `reach` tiles of it. test and dst are of one size.
template <class TImage>
std::vector<CTileJob<typename TImage::TileType>> FilterTileJobs(const CFilterInfo* info, const TImage& test,
                                                                TImage& dst, int reach) {
    // Tiles outside the grid get no job; the loops skip them without asking.
    const CFilterGridRange g = FilterGridRange(info, dst);
    std::vector<CTileJob<typename TImage::TileType>> jobs;
    for (int row = g.r0; row < g.r1; ++row) {
        for (int col = g.c0; col < g.c1; ++col) {
            const bool work = reach >= 0 ? ContentNear(test, col, row, reach)
                                         : test.Tile(col, row) != nullptr ||
                                               !(test.TileColor(col, row) == typename TImage::PixelType(0));
            if (!work) continue;
            if (auto* tile = dst.TileAlloc(col, row)) jobs.push_back({tile, col * kTileEdge, row * kTileEdge});
        }
    }
    return jobs;
}

namespace detail {

template <class TImage, class Rule>
bool RunFilter(const CFilterInfo* info, const TImage& src, TImage& dst, int reach, bool readUnfiltered,
               const Rule& rule) {
    static_assert(!TImage::kOneBit, "the mask blend is defined for 8- and 32-bit images");
    using Job = CFilterTileJob<TImage, Rule>;
    const CFilterRun<TImage, Rule> run{info, &src, &rule, readUnfiltered};
    std::vector<Job> jobs;
    for (const auto& at : FilterTileJobs(info, src, dst, reach)) jobs.push_back({at, &run});
    return RunTileJobs<Job, &FilterTile<TImage, Rule>>(jobs, info->callback);
}

}  // namespace detail

// Runs a filter over the tiles of the job's range. rule(src, x, y, unfiltered)
// gives the filtered pixel (x, y); unfiltered is that pixel before the filter.
// A filter whose partly selected pixels blend otherwise than FilterBlend
// gives a rule that also takes the mask weight, rule(src, x, y, unfiltered, m)
// with m from 1 to 255, and returns the pixel to store. A rule with a member
// Row (FilterRowRule) gives a row segment at once instead, for filters that
// share work between neighbouring pixels.
// With reach < 0 the rule reads only that pixel: src is the image itself and
// a tile is filtered when it holds content (pixels, or a non-zero flat
// colour). With reach >= 0 the rule reads neighbours: src is a copy of the
// image made first, and a tile is filtered when the copy holds content within
// `reach` tiles of it. False when the copy cannot be made (nothing changed) or
// when the callback cancelled (the tiles of the finished batches are filtered).
template <class TImage, class Rule>
bool FilterTiles(const CFilterInfo* info, TImage& image, int reach, const Rule& rule) {
    if (reach < 0) return detail::RunFilter(info, image, image, reach, false, rule);
    TImage copy;
    if (!CopyTiles(copy, image)) return false;
    return detail::RunFilter(info, copy, image, reach, false, rule);
}

// The same filter from src into dst, an image of src's size: the tiles that
// pass the test on src get every pixel inside the image from src, filtered
// by the mask weight (weight 0 copies src's pixel); the other tiles of dst
// stay as they are. False when the sizes differ (nothing changed) or when the
// callback cancelled.
template <class TImage, class Rule>
bool FilterTiles(const CFilterInfo* info, const TImage& src, TImage& dst, int reach, const Rule& rule) {
    if (&src == &dst) return FilterTiles(info, dst, reach, rule);
    if (src.Width() != dst.Width() || src.Height() != dst.Height()) return false;
    return detail::RunFilter(info, src, dst, reach, true, rule);
}

// Visits the tiles of the job's range row by row on the calling thread, for
// the filters that run there: a tile outside the grid is skipped, and so is a
// flat tile of value 0 unless everyTile; the others are given pixels (a tile
// that cannot be is skipped) and handed to visit(tile, x, y), x and y being
// its origin. With report, each visited tile first reports the share of the
// range passed so far (skipped tiles counted) to the job's callback, whose
// answer is not asked: these filters cannot be cancelled.
template <class TImage, class Visit>
void ForEachFilterTile(const CFilterInfo* info, TImage& image, bool everyTile, bool report, Visit&& visit) {
    const CFilterGridRange g = FilterGridRange(info, image);
    const double total = static_cast<double>(g.tilesX) * g.tilesY;
    for (int row = g.r0; row < g.r1; ++row) {
        for (int col = g.c0; col < g.c1; ++col) {
            if (!everyTile && image.Tile(col, row) == nullptr &&
                image.TileColor(col, row) == typename TImage::PixelType(0))
                continue;
            auto* tile = image.TileAlloc(col, row);
            if (tile == nullptr) continue;
            if (report) {
                const double visited = (double(row) - g.tileY) * g.tilesX + (double(col) - g.tileX) + 1;
                CallbackPercent(info->callback, visited / total * 100.0);
            }
            visit(*tile, col * kTileEdge, row * kTileEdge);
        }
    }
}

}  // namespace neet
