// Resampling a floating transform into a layer: the cells of the transform
// (one quad for rotate-zoom, the bilinear or perspective grid of the four
// free corners, the Catmull-Rom cells of a mesh) mapped from the floating
// image into the layer's image of the same depth. One body per family,
// written once over the tile type.
//
// With multithreading on, each band of tile rows of the destination is a
// task drawing the cells that reach it in list order, so each worker writes
// only its own tiles; otherwise each cell is mapped in list order on the
// calling thread. Both give the same pixels.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/commands/manga_act.h"
#include "engine/image/free_transform.h"
#include "engine/image/image_tile.h"
#include "engine/image/texmap_impl.h"
#include "engine/view/floating/floating_preview.h"
#include "engine/view/floating/view_floating.h"

namespace neet {

namespace {

// The bilinear grid of the four free corners: 10 cells a side, more for
// large sources so that no cell spans much over 64 source pixels.
int FreeDivision(int w, int h) { return std::max({10, w / 64, h / 64}); }
constexpr int kPerspectiveDepth = 6;

template <class TILE>
bool Refused(const TILE* dst, const TILE* src) {
    return dst == nullptr || src == nullptr || dst == src || src->Width() <= 0 || src->Height() <= 0;
}

// One task of the parallel path: a band of whole tile rows of the
// destination, every cell that reaches it drawn there in list order.
template <class TILE>
struct Band {
    const CTexmapInfo* info = nullptr;
    TILE* dst = nullptr;
    TILE* src = nullptr;
    std::vector<CTexmapVertex>* cells = nullptr;
    std::vector<int> touching;  // indices into cells
    int firstRow = 0, lastRow = 0;
};

template <class TILE>
void DrawBand(void* runParam) {
    int slot = 0, threads = 0, jobId = 0;
    auto* b = static_cast<Band<TILE>*>(GetParallelFuncParam(runParam, slot, threads, jobId));
    if (b == nullptr) return;
    for (int i : b->touching)
        TexmapOldRows<TILE, TILE>(b->info, b->dst, b->src, nullptr, &(*b->cells)[i], b->firstRow, b->lastRow);
}

// Whole destination rows a cell can write: its truncated vertical extent.
bool CellRows(const CTexmapVertex& cell, int height, int* first, int* last) {
    if (cell.Num() < 3) return false;
    double lo = cell.Vertex(0)->y, hi = lo;
    for (int i = 1; i < cell.Num(); ++i) {
        lo = std::min(lo, cell.Vertex(i)->y);
        hi = std::max(hi, cell.Vertex(i)->y);
    }
    if (!(lo == lo) || !(hi == hi) || hi < 0 || lo >= height) return false;
    *first = std::max(0, static_cast<int>(std::floor(lo)) - 1);
    *last = std::min(height - 1, static_cast<int>(std::ceil(hi)) + 1);
    return *first <= *last;
}

// Draws the cells into dst in list order. Serially each cell is mapped over
// the whole image; in parallel every band of 128 rows (one tile row) is a
// task that maps each cell reaching it, limited to its rows, which gives the
// serial pixels exactly (the scan runs in image coordinates either way; a
// per-tile shift of the cells would round differently). The bands' tiles
// are created first on this thread, so a task writes only its own tiles.
template <class TILE>
bool DrawCells(bool parallel, const CTexmapInfo& info, TILE* dst, TILE* src, std::vector<CTexmapVertex>& cells,
               TCallbackFunc callback) {
    if (!parallel) {
        bool all = true;
        for (CTexmapVertex& cell : cells) all = TexmapOld<TILE, TILE>(&info, dst, src, nullptr, &cell) && all;
        return all;
    }
    constexpr int kRows = 128;
    const int height = dst->Height(), width = dst->Width();
    const int bands = (height + kRows - 1) / kRows;
    std::vector<Band<TILE>> list(bands);
    for (int k = 0; k < bands; ++k) {
        list[k] = {&info, dst, src, &cells, {}, k * kRows, std::min(height, (k + 1) * kRows) - 1};
    }
    bool all = true;
    for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
        int first = 0, last = 0;
        if (cells[i].Num() < 3) all = false;
        if (!CellRows(cells[i], height, &first, &last)) continue;
        for (int k = first / kRows; k <= last / kRows; ++k) list[k].touching.push_back(i);
    }
    std::vector<void*> items;
    for (Band<TILE>& b : list) {
        if (b.touching.empty()) continue;
        dst->TileAllocPosRect(0, b.firstRow, width, b.lastRow - b.firstRow + 1);
        bool made = true;
        for (int c = 0; c * kRows < width; ++c) made = made && dst->Tile(c, b.firstRow / kRows) != nullptr;
        if (!made) {
            // A band whose tiles could not all be made is not drawn: a
            // worker must never create tiles.
            all = false;
            continue;
        }
        items.push_back(&b);
    }
    NRunInfo run(&DrawBand<TILE>, callback);
    NRun(&run, items);
    return all && run.status != NRunInfo::kCancelled;
}

template <class TILE>
bool RotZoomT(CTexmapInfo& info, TILE* dst, TILE* src, double ofsX, double ofsY, double rot, double zoomX, double zoomY,
              bool flip, TCallbackFunc callback) {
    const bool parallel = NMultiThread();
    if (Refused(dst, src)) return false;
    CRotZoomTransform<TILE, TILE> rz;
    rz.ofsX = ofsX;
    rz.ofsY = ofsY;
    rz.rot = rot;
    rz.zoomX = zoomX;
    rz.zoomY = zoomY;
    rz.flip = flip;
    std::vector<CTexmapVertex> cells(1);
    rz.Export(0, 0, src->Width(), src->Height(), cells[0]);
    return DrawCells(parallel, info, dst, src, cells, callback);
}

template <class TILE>
bool FreeTransformT(CTexmapInfo& info, TILE* dst, TILE* src, const CMangaViewFloating* floating,
                    TCallbackFunc callback) {
    const bool parallel = NMultiThread();
    if (Refused(dst, src) || floating == nullptr) return false;
    CTexmapVertex corners;
    CMangaAct::GetFreeVertex(corners, floating, src->Width(), src->Height());
    CFreeTransformAuto<TILE, TILE> free;
    free.bilinear.div = FreeDivision(src->Width(), src->Height());
    free.persp.depth = kPerspectiveDepth;
    free.perspective = floating->perspective;
    if (!parallel) return free.Blt(&info, dst, src, corners);
    std::vector<CTexmapVertex> cells;
    free.Export(corners, cells);
    if (cells.empty()) return false;
    return DrawCells(parallel, info, dst, src, cells, callback);
}

template <class TILE>
bool MeshT(CTexmapInfo& info, TILE* dst, TILE* src, const CMangaViewFloating* floating, int div,
           TCallbackFunc callback) {
    const bool parallel = NMultiThread();
    if (Refused(dst, src) || floating == nullptr) return false;
    std::vector<std::vector<TTexmapVertex>> grid;
    CMangaAct::GetMeshVertex(grid, floating, src->Width(), src->Height());
    if (grid.empty()) return false;
    CFreeTransformMesh<TILE, TILE> mesh;
    mesh.div = div;
    std::vector<CTexmapVertex> cells;
    mesh.Export(grid, cells);
    if (cells.empty()) return false;
    return DrawCells(parallel, info, dst, src, cells, callback);
}

}  // namespace

void CMangaAct::GetFreeVertex(CTexmapVertex& out, const CMangaViewFloating* floating, int w, int h) {
    out.Clear();
    if (floating == nullptr) return;
    for (int i = 0; i < 4; ++i) {
        double u = 0, v = 0;
        FreeVertexSource(i, floating->TransformFlip(), w, h, &u, &v);
        out.Add(floating->FreeV(i).x, floating->FreeV(i).y, u, v);
    }
}

void CMangaAct::GetMeshVertex(std::vector<std::vector<TTexmapVertex>>& out, const CMangaViewFloating* floating, int w,
                              int h) {
    out.clear();
    if (floating == nullptr) return;
    const int columns = floating->meshColumns, rows = floating->meshRows;
    if (columns < 2 || rows < 2) return;
    out.resize(rows);
    for (int r = 0; r < rows; ++r) {
        out[r].reserve(columns);
        for (int c = 0; c < columns; ++c) {
            const CVector2<double> p = MeshPointAt(*floating, c, r);
            double u = 0, v = 0;
            MeshVertexSource(c, r, columns, rows, w, h, &u, &v);
            out[r].push_back({p.x, p.y, u, v});
        }
    }
}

#define KV_TRANSFORM_ENTRIES(BITS)                                                                               \
    bool CMangaAct::RotZoom##BITS(CTexmapInfo& info, Tile##BITS* dst, Tile##BITS* src, double ofsX, double ofsY, \
                                  double rot, double zoomX, double zoomY, bool flip, TCallbackFunc callback) {   \
        return RotZoomT(info, dst, src, ofsX, ofsY, rot, zoomX, zoomY, flip, callback);                          \
    }                                                                                                            \
    bool CMangaAct::FreeTransform##BITS(CTexmapInfo& info, Tile##BITS* dst, Tile##BITS* src,                     \
                                        const CMangaViewFloating* floating, TCallbackFunc callback) {            \
        return FreeTransformT(info, dst, src, floating, callback);                                               \
    }                                                                                                            \
    bool CMangaAct::Mesh##BITS(CTexmapInfo& info, Tile##BITS* dst, Tile##BITS* src,                              \
                               const CMangaViewFloating* floating, int div, TCallbackFunc callback) {            \
        return MeshT(info, dst, src, floating, div, callback);                                                   \
    }

KV_TRANSFORM_ENTRIES(64)
KV_TRANSFORM_ENTRIES(32)
KV_TRANSFORM_ENTRIES(8)
KV_TRANSFORM_ENTRIES(1)

#undef KV_TRANSFORM_ENTRIES

}  // namespace neet
