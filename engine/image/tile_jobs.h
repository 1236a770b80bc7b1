// Painting a rectangle of a tiled image one 128 x 128 tile per job on the
// thread fan-out: the tiles are created on the calling thread first (creating
// a tile is not synchronised), then every job writes only its own tile.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/base/rect.h"
#include "engine/base/thread.h"

namespace neet {

// One tile that a job paints, with the pixel position of its top-left corner.
template <class TTile>
struct CTileJob {
    TTile* tile;
    int x;
    int y;
};

// Creates every tile under the rectangle and lists them row by row; tiles
// that cannot be created are left out. With onlyAllocated the rectangle is
// first cut to the image's allocated part (painting that keeps the alpha
// changes nothing outside it, so it creates no tiles there).
template <class TImage>
std::vector<CTileJob<typename TImage::TileType>> AllocTileJobs(TImage& image, const NRECT* rect, bool onlyAllocated) {
    std::vector<CTileJob<typename TImage::TileType>> jobs;
    NRECT r(rect);
    if (onlyAllocated) {
        const NRECT a = image.AllocatedRect();
        r.GetAnd(rect, &a);
    }
    if (r.IsNull()) return jobs;
    r.Align(kTileEdge);
    r.Div(kTileEdge);
    for (int row = r.y; row < r.y + r.h; ++row) {
        for (int col = r.x; col < r.x + r.w; ++col) {
            if (auto* tile = image.TileAlloc(col, row)) jobs.push_back({tile, col * kTileEdge, row * kTileEdge});
        }
    }
    return jobs;
}

// Runs F(job) for every job, one NRun item per tile. False when the progress
// callback cancelled the run.
template <class P, void (*F)(const P&)>
bool RunTileJobs(std::vector<P>& jobs, TCallbackFunc callback) {
    std::vector<void*> items;
    items.reserve(jobs.size());
    for (P& job : jobs) items.push_back(&job);
    NRunInfo info(
        [](void* arg) {
            int slot = 0, threads = 0, id = 0;
            F(*static_cast<const P*>(GetParallelFuncParam(arg, slot, threads, id)));
        },
        callback);
    NRun(&info, items);
    return info.status != NRunInfo::kCancelled;
}

}  // namespace neet
