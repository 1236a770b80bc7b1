// Painting a tiled image on the thread fan-out: one 128 x 128 tile per job,
// the tiles created on the calling thread first (creating a tile is not
// synchronised), then every job writes only its own tile; or one tile row per
// job, each job creating and writing the tiles of its own row (which is how
// a large rectangle blit runs).
#pragma once

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <vector>

#include "engine/base/rect.h"
#include "engine/base/thread.h"
#include "engine/image/rect_blt.h"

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

// Makes dst an equal copy of src, tile by tile, for a run whose jobs read the
// old pixels while src itself is rewritten. False when the copy is incomplete
// (a table or a tile could not be allocated): such a copy must not be read.
template <class TImage>
bool CopyTiles(TImage& dst, const TImage& src) {
    if (!dst.Resize(src.Width(), src.Height())) return false;
    for (int row = 0; row < src.Rows(); ++row) {
        for (int col = 0; col < src.Cols(); ++col) {
            dst.CopyTile(col, row, src);
            if (src.Tile(col, row) != nullptr && dst.Tile(col, row) == nullptr) return false;
        }
    }
    return true;
}

// Runs the NRun worker `func` once per job, handing it the job's address
// (the worker takes it through GetParallelFuncParam). False when the progress
// callback cancelled the run.
template <class P>
bool RunTileJobs(std::vector<P>& jobs, void (*func)(void*), TCallbackFunc callback) {
    std::vector<void*> items;
    items.reserve(jobs.size());
    for (P& job : jobs) items.push_back(&job);
    NRunInfo info(func, callback);
    NRun(&info, items);
    return info.status != NRunInfo::kCancelled;
}

// Runs F(job) for every job, one NRun item per tile. False when the progress
// callback cancelled the run.
template <class P, void (*F)(const P&)>
bool RunTileJobs(std::vector<P>& jobs, TCallbackFunc callback) {
    return RunTileJobs(
        jobs,
        [](void* arg) {
            int slot = 0, threads = 0, id = 0;
            F(*static_cast<const P*>(GetParallelFuncParam(arg, slot, threads, id)));
        },
        callback);
}

// A run of jobs that one NRun item works through.
template <class P, void (*F)(P&)>
struct CTileJobRun {
    P* first;
    size_t count;
    static void Work(const CTileJobRun& run) {
        for (size_t k = 0; k < run.count; ++k) F(run.first[k]);
    }
};

// Runs F(job) for every job, the jobs cut into runs of perRun, one NRun item
// per run: tiles of a few KiB are not worth a thread each.
template <class P, void (*F)(P&)>
void RunTileJobRuns(std::vector<P>& jobs, size_t perRun) {
    using Run = CTileJobRun<P, F>;
    std::vector<Run> runs;
    for (size_t i = 0; i < jobs.size(); i += perRun) runs.push_back({&jobs[i], std::min(perRun, jobs.size() - i)});
    RunTileJobs<Run, &Run::Work>(runs, nullptr);
}

// Runs job(row, slot) for the tile rows first … last, one NRun item per row.
// A job may create and write the tiles of its own row, which no other job
// touches, and uses row cache `slot` of every tiled image it pushes rows
// through (0 … 11, 0 on the serial path).
template <class F>
void RunTileRows(int first, int last, F&& job) {
    struct Item {
        std::remove_reference_t<F>* job;
        int row;
    };
    std::vector<Item> items;
    for (int row = first; row <= last; ++row) items.push_back({&job, row});
    std::vector<void*> list;
    list.reserve(items.size());
    for (Item& it : items) list.push_back(&it);
    NRunInfo info([](void* arg) {
        int slot = 0, threads = 0, id = 0;
        const auto* it = static_cast<const Item*>(GetParallelFuncParam(arg, slot, threads, id));
        (*it->job)(it->row, slot);
    });
    NRun(&info, list);
}

// BltRect of the rectangle (sx, sy, w, h) of src into the tiled dst at
// (dx, dy), one job per tile row of dst, each through its own row caches; a
// job calls after(row) once its row is blended. op's cacheIndex and dirty
// are not used (every job blends with its own copy of op).
template <class D, class S, class After>
void BltRectRows(const CBltInfo<typename D::PixelType>& op, D& dst, int dx, int dy, S& src, int sx, int sy, int w,
                 int h, After&& after) {
    const int y0 = dy > 0 ? dy : 0;
    const int y1 = dy + h < dst.Height() ? dy + h : dst.Height();
    if (y1 <= y0) return;
    RunTileRows(y0 / kTileEdge, (y1 - 1) / kTileEdge, [&](int row, int slot) {
        const int top = y0 > row * kTileEdge ? y0 : row * kTileEdge;
        const int bottom = y1 < (row + 1) * kTileEdge ? y1 : (row + 1) * kTileEdge;
        auto info = op;
        info.cacheIndex = slot;
        BltRect(&info, &dst, dx, top, &src, sx, sy + (top - dy), w, bottom - top);
        after(row);
    });
}

}  // namespace neet
