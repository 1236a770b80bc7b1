// Barrier images of layer pixels and the gap-closing flood.
#include "engine/image/bucket_gap.h"

#include "engine/base/bench_timer.h"
#include "engine/image/blt.h"
#include "engine/image/bucket_fill.h"
#include "engine/image/fill_aa.h"
#include "engine/image/image_tile.h"
#include "engine/image/mask_morphology.h"

namespace neet {
namespace {

// Writes 0 where a source pixel passes the start's test and 255 where it breaks. An unallocated
// source tile becomes a flat barrier tile from the test of its TileColor. Pixels of an edge tile
// past the source's width or height count as passing.
template <class Src, class Test>
void LayerDif(const Src* src, Tile8* barrier, const Test& test) {
    for (int row = 0; row < barrier->Rows(); ++row) {
        for (int col = 0; col < barrier->Cols(); ++col) {
            const auto* tile = src->Tile(col, row);
            if (tile == nullptr) {
                // Outside the source's grid TileColor answers its empty value.
                barrier->SetTileColor(col, row, TBpp8(test.Pass(src->TileColor(col, row)) ? 0 : 255));
                continue;
            }
            // If TileAlloc gives null, the tile keeps the flat value 0 set here, so it reads as
            // passing.
            barrier->SetTileColor(col, row, TBpp8(0));
            CImage8* dst = barrier->TileAlloc(col, row);
            if (dst == nullptr) continue;
            const int x0 = col * kTileEdge, y0 = row * kTileEdge;
            for (int yy = 0; yy < kTileEdge; ++yy) {
                for (int xx = 0; xx < kTileEdge; ++xx) {
                    const bool pass = x0 + xx >= src->Width() || y0 + yy >= src->Height() ||
                                      test.Pass(tile->PixelGet(xx, yy));
                    dst->PixelSetNC(xx, yy, TBpp8(pass ? 0 : 255));
                }
            }
        }
    }
}

void FreeFlat(Tile8* image) {
    for (int row = 0; row < image->Rows(); ++row)
        for (int col = 0; col < image->Cols(); ++col) image->OptimizeTile(col, row, false);
}

// Square dilation (grow) or erosion of radius r in place; the erosion keeps
// contact with the image border.
void Morph(Tile8* image, int r, bool grow) {
    Tile8 tmp;
    if (grow) {
        ExtendX(image, &tmp, r, nullptr);
        ExtendY(&tmp, image, r, nullptr);
    } else {
        ShrinkX2(image, &tmp, r, nullptr);
        ShrinkY2(&tmp, image, r, nullptr);
    }
}

// Blits the whole of src onto dst at the origin with the given blend type; Leak1 uses Or and Sub.
void Blend(Tile8* dst, Tile8* src, TBltType type) {
    CBltInfo<TBpp8> info;
    info.type = type;
    dst->Blt(&info, 0, 0, src, 0, 0, dst->Width(), dst->Height());
}

void Empty(Tile8* image) { image->Clear(); }

}  // namespace

void LayerDif32(const Tile32* src, Tile8* barrier, int x, int y, int tolerance) {
    LayerDif(src, barrier, CBucketTest32(src->PixelGet(x, y), tolerance));
}

void LayerDif8(const Tile8* src, Tile8* barrier, int x, int y, int tolerance) {
    LayerDif(src, barrier, CBucketTest8(src->PixelGet(x, y), tolerance));
}

void LayerDif1(const Tile1* src, Tile8* barrier, int x, int y) {
    LayerDif(src, barrier, CBucketTest1(src->PixelGet(x, y), 0));
}

// Closes the barrier by dilating it by g and, when g > 1, eroding it by g − 1. It then floods the
// closed image from (x, y) into region, builds the gap image and runs FillBucketLeak into result.
// With g below 1, nothing is filled and false is returned.
bool Leak1(int x, int y, const NRECT* rect, Tile8* barrier, Tile8* result, int g) {
    if (g < 1) {
        Empty(barrier);
        return false;
    }
    const int w = barrier->Width(), h = barrier->Height();
    Tile8 closed, region, gap;
    closed.Copy(*barrier);
    FreeFlat(&closed);
    {
        CBenchStage stage(62);
        Morph(&closed, g, true);
        FreeFlat(&closed);
    }
    if (g > 1) {
        CBenchStage stage(63);
        Morph(&closed, g - 1, false);
    }
    region.Resize(w, h);
    {
        CBenchStage stage(64);
        CBucketFastWrapper<Tile8> rows(&closed);
        // Tolerance 1 passes closed values within 1 of the start's closed value; with no rectangle
        // and no budget, the whole connected area is filled.
        CFillBucketFast<CBucketFastWrapper<Tile8>, Tile8>::_FillBucket(&rows, &region, x, y, TBpp8(255), 1, false,
                                                                       nullptr, nullptr);
    }
    // closed becomes the union of the grown barrier and the flooded region, which the one-pixel
    // erosion below then trims.
    Blend(&closed, &region, TBltType::Or);
    {
        CBenchStage stage(65);
        FreeFlat(&closed);
        Morph(&closed, 1, false);
    }
    {
        CBenchStage stage(67);
        gap.Copy(*barrier);
        // A gap tile is kept only when one of the 3 × 3 tiles around it in region is allocated or
        // flat non-zero; elsewhere the barrier copy is set flat 0, so gaps are sought only near
        // the flooded area.
        auto near = [&](int col, int row) {
            for (int j = row - 1; j <= row + 1; ++j)
                for (int i = col - 1; i <= col + 1; ++i)
                    if (region.Tile(i, j) != nullptr || (i >= 0 && j >= 0 && i < region.Cols() && j < region.Rows() &&
                                                         region.TileColor(i, j).value != 0))
                        return true;
            return false;
        };
        for (int row = 0; row < gap.Rows(); ++row)
            for (int col = 0; col < gap.Cols(); ++col)
                if (!near(col, row)) gap.SetTileColor(col, row, TBpp8(0));
        Empty(&region);
        FreeFlat(&gap);
        // A closing of radius 2 on the barrier copy, with the barrier then subtracted, leaves the
        // pixels the closing added: the candidate gap pixels.
        Morph(&gap, 2, true);
        FreeFlat(&gap);
        Morph(&gap, 2, false);
        Blend(&gap, barrier, TBltType::Sub);
    }
    bool done;
    {
        CBenchStage stage(66);
        done = FillBucketLeak(barrier, &gap, &closed, result, x, y, TBpp8(255), rect);
    }
    // The barrier is cleared here as on the g < 1 path, so the caller's barrier never survives the
    // call.
    Empty(barrier);
    return done;
}

// Grows the mask by e with a square dilation or, for negative e, shrinks it by −e. When aa is set,
// it then runs FilterAA over the mask's allocated area.
void ExpandFillMask(Tile8* mask, int e, bool aa) {
    if (e != 0) {
        CBenchStage stage(62);
        Tile8 tmp;
        if (e > 0) {
            ExtendX(mask, &tmp, e, nullptr);
            ExtendY(&tmp, mask, e, nullptr);
        } else {
            ShrinkX(mask, &tmp, -e, nullptr);
            ShrinkY(&tmp, mask, -e, nullptr);
        }
    }
    if (aa) {
        const NRECT rect = mask->AllocatedRect();
        FilterAA(mask, &rect);
    }
}

}  // namespace neet
