// The document's side of the bucket fill and the magic wand.
#include "engine/document/bucket_layer.h"

#include "engine/base/bench_timer.h"
#include "engine/document/compositor.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/select.h"
#include "engine/image/blt.h"
#include "engine/image/bucket_fill_impl.h"
#include "engine/image/bucket_gap.h"
#include "engine/image/image_tile.h"

namespace neet {

// Canvas size of the flood reference, read by the CFillBucketFast instantiation below.
int BucketReaderWidth(const CMangaEngine* engine) { return engine->width; }
int BucketReaderHeight(const CMangaEngine* engine) { return engine->height; }
// The explicit instantiation matching the header's extern declaration, so the flood over the
// composite is compiled here.
template class CFillBucketFast<CMangaEngine, Tile8>;

namespace {

// The store on dst at (ox, oy), converting each pixel with conv.
template <class Dst, class Src, class Conv>
void Place(Dst* dst, const Src* src, int ox, int oy, Conv conv) {
    // Whole tiles move only when both types match and both offsets are tile-aligned. Example with
    // 128-pixel tiles: ox 256, oy −128 give dc 2, dr −1, so source row 0 falls outside dst and is
    // skipped.
    constexpr bool kSame = std::is_same_v<Dst, Src>;
    if constexpr (kSame) {
        if ((ox & kTileMask) == 0 && (oy & kTileMask) == 0) {
            const int dc = ox >> kTileShift, dr = oy >> kTileShift;
            for (int row = 0; row < src->Rows(); ++row)
                for (int col = 0; col < src->Cols(); ++col) {
                    const int c = col + dc, r = row + dr;
                    if (c >= 0 && r >= 0 && c < dst->Cols() && r < dst->Rows()) dst->CopyTile(c, r, *src, col, row);
                }
            return;
        }
    }
    // Pixel path: only the overlap of dst and the shifted source is visited. Example: ox −10,
    // source width 100, dst width 50 give x from 0 to 50.
    const int x0 = std::max(0, ox), y0 = std::max(0, oy);
    const int x1 = std::min(dst->Width(), ox + src->Width()), y1 = std::min(dst->Height(), oy + src->Height());
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const auto v = conv(src->PixelGet(x - ox, y - oy));
            // Zero pixels allocate nothing, which keeps an empty dst sparse; a null tile from
            // TileAlloc is skipped.
            if (v.value == 0) continue;
            if (auto* t = dst->TileAlloc(x >> kTileShift, y >> kTileShift))
                t->PixelSetNC(x & kTileMask, y & kTileMask, v);
        }
}

// Identity conversion for stores whose pixel type already matches dst.
template <class P>
P Same(P p) {
    return p;
}

}  // namespace

bool PlaceLayerStore(CMangaLayer* layer, Tile32* dst, int ox, int oy) {
    if (layer->Is32Bpp()) {
        Place(dst, &layer->image32, ox, oy, Same<TBpp32>);
    } else if (layer->Is64Bpp()) {
        // A 64-bit store always takes the pixel path, narrowed pixel by pixel through Bpp32, even
        // when the offsets are aligned, because its type differs from dst.
        Place(dst, &layer->image64, ox, oy, [](TBpp64 p) { return Bpp32(p); });
    } else {
        return false;
    }
    if (layer->overlay.Exists()) {
        CBltInfo<TBpp32> info;
        info.type = TBltType::NormalDA;
        Tile32& over = layer->overlay.overlay;
        // The overlay is placed relative to the layer's own offset: with ox equal to OfsX it lands
        // at dst's origin, and with ox 0 (the own-coordinate barrier) it is shifted by −OfsX.
        dst->Blt(&info, ox - layer->OfsX(), oy - layer->OfsY(), &over, 0, 0, over.Width(), over.Height());
    }
    return true;
}

bool PlaceLayerStore(CMangaLayer* layer, Tile8* dst, int ox, int oy) {
    if (!layer->Is8Bpp()) return false;
    Place(dst, &layer->image8, ox, oy, Same<TBpp8>);
    return true;
}

bool PlaceLayerStore(CMangaLayer* layer, Tile1* dst, int ox, int oy) {
    if (!layer->Is1Bpp()) return false;
    Place(dst, &layer->image1, ox, oy, Same<TBpp1>);
    return true;
}

namespace {

// The barrier of the layer placed at (ox, oy) of a barrier-sized image.
void Density(CMangaLayer* layer, Tile8* barrier, int x, int y, int tolerance, int ox, int oy) {
    CBenchStage stage(61);
    // Aligned means the store already has the barrier's size and origin, so it can be read in
    // place without a copy.
    const bool aligned = ox == 0 && oy == 0 && layer->Width() == barrier->Width() &&
                         layer->Height() == barrier->Height();
    if (layer->Is32Bpp() || layer->Is64Bpp()) {
        // A 64-bit store, or a 32-bit one with materials, always goes through a copy, because
        // narrowing and blending happen only in PlaceLayerStore.
        if (aligned && layer->Is32Bpp() && !layer->overlay.Exists()) {
            LayerDif32(&layer->image32, barrier, x, y, tolerance);
            return;
        }
        // The copy has the barrier's size so LayerDif32 compares matching coordinates; the layer's
        // own store is not changed.
        Tile32 copy;
        copy.Resize(barrier->Width(), barrier->Height());
        PlaceLayerStore(layer, &copy, ox, oy);
        LayerDif32(&copy, barrier, x, y, tolerance);
    } else if (layer->Is8Bpp()) {
        if (aligned) {
            LayerDif8(&layer->image8, barrier, x, y, tolerance);
            return;
        }
        Tile8 copy;
        copy.Resize(barrier->Width(), barrier->Height());
        PlaceLayerStore(layer, &copy, ox, oy);
        LayerDif8(&copy, barrier, x, y, tolerance);
    } else if (layer->Is1Bpp()) {
        if (aligned) {
            // The 1-bit comparison takes no tolerance.
            LayerDif1(&layer->image1, barrier, x, y);
            return;
        }
        Tile1 copy;
        copy.Resize(barrier->Width(), barrier->Height());
        PlaceLayerStore(layer, &copy, ox, oy);
        LayerDif1(&copy, barrier, x, y);
    }
}

}  // namespace

void GetLayerDensity(CMangaLayer* layer, Tile8* barrier, int x, int y, int tolerance) {
    Density(layer, barrier, x, y, tolerance, layer->OfsX(), layer->OfsY());
}

void GetLayerDensityOwn(CMangaLayer* layer, Tile8* barrier, int x, int y, int tolerance) {
    // A non-bitmap layer returns before the resize, so the barrier keeps its earlier size and
    // contents.
    if (!layer->TypeBitmap()) return;
    barrier->Resize(layer->Width(), layer->Height());
    Density(layer, barrier, x, y, tolerance, 0, 0);
}

bool WandCanvasLeak(CMangaEngine* engine, int x, int y, Tile8* mask, bool referSelection, int tolerance, int g) {
    if (x < 0 || y < 0 || x >= engine->width || y >= engine->height) return false;
    // The colour at the start is the reference that every pixel is tested against when the barrier
    // is rasterized.
    const TBpp32 c0 = engine->PixelGetBucket(x, y);
    Tile8 barrier;
    barrier.Resize(engine->width, engine->height);
    {
        CBenchStage stage(61);
        CRasterizeOption option;
        option.SetBGColor(engine);
        option.bucketParam = tolerance;
        RasterizeBucketFast(&barrier, engine, option, c0, nullptr, nullptr);
    }
    CMangaSelect* select = engine->ActiveSelect();
    // The selection is added only when its mask has any allocated area; an empty mask would add
    // nothing.
    if (referSelection && select != nullptr && !select->mask.AllocatedRect().IsNull()) {
        CBltInfo<TBpp8> info;
        info.type = TBltType::Add;
        barrier.Blt(&info, 0, 0, &select->mask, 0, 0, barrier.Width(), barrier.Height());
    }
    for (int row = 0; row < barrier.Rows(); ++row)
        for (int col = 0; col < barrier.Cols(); ++col) barrier.OptimizeTile(col, row, false);
    // Leak1 gets no confining rect here, unlike the two bucket forms.
    return Leak1(x, y, nullptr, &barrier, mask, g);
}

bool BucketCanvasLeak(CMangaEngine* engine, int x, int y, const NRECT* rect, int tolerance, int g, Tile8* result) {
    const int w = engine->width, h = engine->height;
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    const TBpp32 c0 = engine->PixelGetBucket(x, y);
    Tile8 first;
    first.Resize(w, h);
    bool within;
    {
        CBenchStage stage(60);
        // The budget is a pixel count passed by pointer; within reports whether the flood finished
        // inside it, and that picks the barrier path below.
        const int budget = 2048 * 2048;
        within = CFillBucketFast<CMangaEngine, Tile8>::_FillBucket(engine, &first, x, y, TBpp8(255), tolerance, false,
                                                                   nullptr, &budget);
        engine->ClearCache();
    }
    Tile8 barrier;
    barrier.Resize(w, h);
    {
        CBenchStage stage(61);
        CRasterizeOption option;
        option.SetBGColor(engine);
        option.bucketParam = tolerance;
        if (within) {
            CMangaEngineRaster(engine).RasterizeBucket(&barrier, &first, option, c0);
        } else {
            RasterizeBucketFast(&barrier, engine, option, c0, nullptr, nullptr);
        }
        for (int row = 0; row < barrier.Rows(); ++row)
            for (int col = 0; col < barrier.Cols(); ++col) barrier.OptimizeTile(col, row, false);
    }
    // The flood region's tiles are freed before Leak1, which reads only the barrier.
    first.Clear();
    return Leak1(x, y, rect, &barrier, result, g);
}

bool BucketLayerLeak(CMangaEngine* engine, CMangaLayer* layer, int x, int y, const NRECT* rect, int tolerance, int g,
                     Tile8* result) {
    if (x < 0 || y < 0 || x >= engine->width || y >= engine->height) return false;
    Tile8 barrier;
    // The barrier must be canvas-sized before GetLayerDensity, which fills it but does not size
    // it; for a folder, text or vector layer it stays empty.
    barrier.Resize(engine->width, engine->height);
    GetLayerDensity(layer, &barrier, x, y, tolerance);
    return Leak1(x, y, rect, &barrier, result, g);
}

}  // namespace neet
