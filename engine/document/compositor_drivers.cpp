// The drivers of the compositor: whole documents, row ranges, print slices,
// one folder or layer, the bucket fill's comparison image, and the parallel
// forms that run one tile row per worker.
#include <algorithm>
#include <vector>

#include "engine/document/compositor.h"
#include "engine/document/compositor_source.h"
#include "engine/document/engine.h"
#include "engine/image/blt.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/rect_blt.h"
#include "engine/image/tile_jobs.h"

namespace neet {

namespace {

// A record of a plain copy through row cache `slot`.
template <class T>
CBltInfo<T> CopyRecord(int slot) {
    // Only the cache index is set. The serial drivers pass −1 and the row workers pass their slot.
    CBltInfo<T> info;
    info.cacheIndex = slot;
    return info;
}

// The bucket blend of the comparison image.
CBltInfo<TBpp8> BucketRecord(const CRasterizeOption& option, TBpp32 reference, int slot) {
    // The fill compares against the reference colour with the option's bucketParam as tolerance.
    // The serial tile loop and the row workers build the same record.
    CBltInfo<TBpp8> info;
    info.type = TBltType::Bucket;
    info.refColor = reference;
    info.tolerance = option.bucketParam;
    info.cacheIndex = slot;
    return info;
}

// The blend of a slice into a tiled destination: 32 bits add the slice's
// bits to the empty tiles; 8 bits take each pixel's darkness.
CBltInfo<TBpp32> SliceRecord(const Tile32*) { return CompositeRecord(TBltType::Or, 255, TBpp32(0xFF000000u), -1); }
CBltInfo<TBpp8> SliceRecord(const Tile8*) { return CopyRecord<TBpp8>(-1); }

// Whether the area image holds something in the 3 × 3 tiles around (c, r).
bool AreaNear(const Tile8& area, int c, int r) {
    // The tile's neighbours are checked as well as the tile itself, so a tile beside the area is
    // still drawn. A tile counts when it is allocated or when its flat colour differs from the
    // image's default.
    for (int row = r - 1; row <= r + 1; ++row) {
        for (int col = c - 1; col <= c + 1; ++col) {
            if (area.Tile(col, row) != nullptr || !(area.TileColor(col, row) == area.DefaultColor())) return true;
        }
    }
    return false;
}

}  // namespace

// --- serial drivers ---

bool CMangaEngineRaster::Rasterize(CImage32* dst, const CRasterizeOption& option, TCallbackFunc callback) {
    if (dst == nullptr) return false;
    CImage32 slice;
    if (!slice.Resize(dst->Width(), kTileEdge)) return false;
    // With tile edge E the loop runs last + 1 slices. For a height of 2.5·E, last is 2 and slices
    // 0, 1 and 2 cover rows 0 to 3·E.
    const int last = dst->Height() / kTileEdge;
    for (int i = 0; i <= last; ++i) {
        RasterizeSliceMT(&slice, option, i, 0, -1);
        CBltInfo<TBpp32> copy = CopyRecord<TBpp32>(-1);
        // Each slice is rendered into the E-row scratch and then copied into dst at row i·E.
        BltRect(&copy, dst, 0, i * kTileEdge, &slice, 0, 0, slice.Width(), slice.Height());
        CallbackStep(callback, i, last);  // the image is finished whatever the answer
    }
    return true;
}

template <class D>
bool CMangaEngineRaster::RasterizeRows(D* dst, const CRasterizeOption& option, int y, int h, TCallbackFunc callback) {
    if (dst == nullptr) return false;
    CImage32 slice;
    if (!slice.Resize(dst->Width(), kTileEdge)) return false;
    const int last = dst->Height() / kTileEdge;
    for (int i = 0; i <= last; ++i) {
        // Progress is reported for every slice, skipped ones included, so the callback still
        // counts up to last.
        CallbackStep(callback, i, last);
        // Slice i spans rows i·E to (i+1)·E. With E = 256, y = 300 and h = 100: slice 0 ends at
        // 256 < 300 and is skipped, slice 1 is drawn, and slice 2 starts at 512 ≥ 400 and is
        // skipped.
        if ((i + 1) * kTileEdge < y || i * kTileEdge >= y + h) continue;
        RasterizeSliceMT(&slice, option, i, 0, -1);
        // The SliceRecord overload is chosen by the type of dst.
        auto info = SliceRecord(dst);
        BltRect(&info, dst, 0, i * kTileEdge, &slice, 0, 0, slice.Width(), slice.Height());
        const NRECT rows(0, i * kTileEdge, dst->Width(), kTileEdge);
        // Only this slice's rows are optimized, right after they are written.
        dst->Optimize(&rows);
    }
    return true;
}

void CMangaEngineRaster::Rasterize(Tile32* dst, const CRasterizeOption& option) {
    // Covers the whole height and reports no progress.
    if (dst != nullptr) RasterizeRows(dst, option, 0, dst->Height(), nullptr);
}

bool CMangaEngineRaster::Rasterize(Tile32* dst, const CRasterizeOption& option, int y, int h, TCallbackFunc callback) {
    return RasterizeRows(dst, option, y, h, callback);
}

bool CMangaEngineRaster::Rasterize(Tile8* dst, const CRasterizeOption& option, int y, int h, TCallbackFunc callback) {
    return RasterizeRows(dst, option, y, h, callback);
}

bool CMangaEngineRaster::RasterizePrint(Tile32* dst, int slice, const CRasterizeOption& option) {
    if (dst == nullptr) return false;
    const int w = engine->width;
    // dst always ends up one slice high at the canvas width, whatever the index. It is resized
    // even when the scratch cannot be allocated.
    dst->Resize(w, kTileEdge);
    CImage32 scratch;
    if (scratch.Resize(w, kTileEdge)) {
        RasterizeSliceMT(&scratch, option, slice, 0, -1);
        CBltInfo<TBpp32> copy = CopyRecord<TBpp32>(-1);
        BltRect(&copy, dst, 0, 0, &scratch, 0, 0, w, kTileEdge);
        const NRECT all(0, 0, w, kTileEdge);
        dst->Optimize(&all);
    }
    // The answer says whether the slice starts within the document and does not depend on the
    // scratch. For a height of 600 with E = 256, slices 0 to 2 answer true and slice 3 answers
    // false.
    return engine->height >= slice * kTileEdge;
}

void CMangaEngineRaster::RasterizeFolder(Tile32* dst, CMangaLayer* layer) {
    if (dst == nullptr || layer == nullptr) return;
    CMangaEngine& doc = *engine;
    // dst takes the canvas size before either path draws into it.
    dst->Resize(doc.width, doc.height);
    if (layer->IsFolder()) {
        CRasterizeOption option;
        // A folder is drawn by the full compositor, limited to its id, on a transparent
        // background.
        option.bgColor = TBpp32(0);
        option.limitLayerId = layer->id;
        Rasterize(dst, option);
        return;
    }
    // The layer's own content, untouched by its mode, opacity and colour.
    const int x = layer->OfsX(), y = layer->OfsY();
    CBltInfo<TBpp32> info = CompositeRecord(TBltType::Or, 255, TBpp32(0xFF000000u), -1);
    switch (layer->kind) {
    case LayerType1Bpp:
        BltRect(&info, dst, x, y, &layer->image1, 0, 0, layer->image1.Width(), layer->image1.Height());
        break;
    case LayerType8Bpp:
        // 8-bit layers switch the record to NormalDA; the other kinds keep the Or record.
        info.type = TBltType::NormalDA;
        BltRect(&info, dst, x, y, &layer->image8, 0, 0, layer->image8.Width(), layer->image8.Height());
        break;
    case LayerType32Bpp:
        BltRect(&info, dst, x, y, &layer->image32, 0, 0, layer->image32.Width(), layer->image32.Height());
        break;
    case LayerType64Bpp: BltRect64(&info, dst, x, y, layer->Img64View(0)); break;
    case LayerTypeText: {
        Tile32* text = layer->Img32View(0);
        // Text is placed at the layer offset plus its own text offset.
        BltRect(&info, dst, x + layer->textOffsetX, y + layer->textOffsetY, text, 0, 0, text->Width(), text->Height());
        break;
    }
    case LayerTypeVector: {
        // Band by band, as the compositor renders the objects.
        CImage32 band;
        if (!band.Resize(doc.width, kTileEdge)) break;
        const CRasterizeOption option;
        for (int top = 0; top < doc.height; top += kTileEdge) {
            // Each band starts transparent before this band's objects go in.
            band.Fill(TBpp32(0));
            // A yOrigin of −top makes band pixel (0, 0) show canvas pixel (0, top).
            RenderVectorLayer(*layer, &band, 0, -top, option, -1);
            BltRect(&info, dst, 0, top, &band, 0, 0, band.Width(), band.Height());
        }
        break;
    }
    default: break;
    }
}

void CMangaEngineRaster::RasterizeFolderForTransform(Tile32* dst, CMangaLayer* folder) {
    // Only folders are drawn here. rasterOnly is the one difference from the folder path of
    // RasterizeFolder.
    if (dst == nullptr || folder == nullptr || !folder->IsFolder()) return;
    CRasterizeOption option;
    option.bgColor = TBpp32(0);
    option.limitLayerId = folder->id;
    option.rasterOnly = true;
    dst->Resize(engine->width, engine->height);
    Rasterize(dst, option);
}

void CMangaEngineRaster::RasterizeBucket(Tile8* dst, Tile8* area, const CRasterizeOption& option, TBpp32 reference) {
    if (dst == nullptr) return;
    CImage32 tile;
    if (!tile.Resize(kTileEdge, kTileEdge)) return;
    for (int r = 0; r < dst->Rows(); ++r) {
        for (int c = 0; c < dst->Cols(); ++c) {
            // With no area every tile is drawn; otherwise only tiles at or next to the area are
            // drawn.
            if (area != nullptr && !AreaNear(*area, c, r)) continue;
            // The offset −c·E is passed with slice r so that the tile-sized scratch takes column c
            // of that row.
            RasterizeSliceMT(&tile, option, r, -c * kTileEdge, -1);
            CBltInfo<TBpp8> info = BucketRecord(option, reference, -1);
            BltRect(&info, dst, c * kTileEdge, r * kTileEdge, &tile, 0, 0, kTileEdge, kTileEdge);
        }
    }
}

// --- parallel drivers ---

namespace {

// The slice of a job's row, on the worker's slot, in a scratch of its own.
bool RowSlice(CImage32* scratch, CMangaEngine* doc, const CRasterizeOption& option, int row, int slot) {
    // Each job sizes its own scratch to the canvas width, so no two workers write one pixel
    // buffer.
    if (!scratch->Resize(doc->width, kTileEdge)) return false;
    doc->raster->RasterizeSliceMT(scratch, option, row, 0, slot);
    return true;
}

}  // namespace

void CRasterFastThread::Func(void* arg) {
    int slot = 0, threads = 0, id = 0;
    const Param* p = static_cast<const Param*>(GetParallelFuncParam(arg, slot, threads, id));
    CImage32 scratch;
    if (!RowSlice(&scratch, p->engine, p->option, p->row, slot)) return;
    const int y = p->row * kTileEdge;
    // Either destination may be null. When both are given, the same slice is written into both.
    if (p->dst32 != nullptr) {
        // The worker's slot is the row cache index, so each worker blits through its own cache.
        CBltInfo<TBpp32> info = CopyRecord<TBpp32>(slot);
        BltRect(&info, p->dst32, 0, y, &scratch, 0, 0, scratch.Width(), scratch.Height());
    }
    if (p->dst8 != nullptr) {
        CBltInfo<TBpp8> info = CopyRecord<TBpp8>(slot);
        BltRect(&info, p->dst8, 0, y, &scratch, 0, 0, scratch.Width(), scratch.Height());
    }
}

void CRasterBucketFastThread::Func(void* arg) {
    int slot = 0, threads = 0, id = 0;
    const Param* p = static_cast<const Param*>(GetParallelFuncParam(arg, slot, threads, id));
    CImage32 scratch;
    if (p->dst == nullptr || !RowSlice(&scratch, p->engine, p->option, p->row, slot)) return;
    CBltInfo<TBpp8> info = BucketRecord(p->option, p->reference, slot);
    BltRect(&info, p->dst, 0, p->row * kTileEdge, &scratch, 0, 0, scratch.Width(), scratch.Height());
}

bool RasterizeFast(Tile32* dst32, Tile8* dst8, CMangaEngine* engine, const CRasterizeOption& option,
                   TCallbackFunc callback) {
    if (engine == nullptr) return false;
    std::vector<CRasterFastThread::Param> jobs;
    // Rounds up: a height of 600 with E = 256 gives 3 rows, one job per row.
    const int rows = (engine->height + kTileEdge - 1) / kTileEdge;
    for (int r = 0; r < rows; ++r) jobs.push_back({dst32, dst8, engine, option, r});
    return RunTileJobs(jobs, CRasterFastThread::Func, callback);
}

bool RasterizeBucketFast(Tile8* dst, CMangaEngine* engine, const CRasterizeOption& option, TBpp32 reference,
                         const NRECT* rect, TCallbackFunc callback) {
    if (engine == nullptr) return false;
    std::vector<CRasterBucketFastThread::Param> jobs;
    const int rows = (engine->height + kTileEdge - 1) / kTileEdge;
    for (int r = 0; r < rows; ++r) {
        // Rows that only touch the rectangle count.
        if (rect != nullptr && (rect->y + rect->h < r * kTileEdge || rect->y > (r + 1) * kTileEdge)) continue;
        jobs.push_back({dst, engine, option, reference, r});
    }
    return RunTileJobs(jobs, CRasterBucketFastThread::Func, callback);
}

}  // namespace neet
