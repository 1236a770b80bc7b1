/*
 * These tests compare what the view draws while a floating part is moved or transformed against
 * references built another way. The references are: the layer after the move has ended, the
 * transform classes applied directly to the floating image, the single-call canvas draw versus the
 * banded one, and a per-pixel kernel chain for a stencil layer. Each test builds a document with
 * the kvtest helpers and sets a selection mask. It then begins a move or transform on the view's
 * floating object, draws, and compares with SamePixels. Every test finishes by ending or
 * cancelling the operation.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/document/compositor_source.h"
#include "engine/image/fill.h"
#include "engine/image/free_transform.h"
#include "engine/image/rect_blt.h"
#include "engine/image/texmap.h"
#include "engine/view/floating/view_floating.h"
#include "engine/view/view.h"
#include "engine/view/view_draw.h"
#include "tests/engine/view/floating/floating_support.h"
#include "tests/support/blt_pixel.h"
#include "tests/support/image_test_support.h"

namespace neet {
namespace {

using kvtest::FloatDoc;
using kvtest::MaskKind;

// The first differing pixel of two images of one size, or "".
CImage32 Copy(const CImage32& src) {
    // Copies by blitting into a new image of the same size, so the snapshot survives the next
    // UpdateView redrawing the view's image. The const_cast is there because Blt takes a non-const
    // source pointer.
    CImage32 out(src.Width(), src.Height());
    out.Blt(0, 0, const_cast<CImage32*>(&src));
    return out;
}

// `halftone` marks the case that gives an 8-bit layer a circle halftone before the move.
struct PreviewKind {
    const char* name;
    TLayerType kind;
    bool halftone;
};
// There are six kinds here; the transform test uses only the first four.
constexpr PreviewKind kPreviewKinds[] = {
    {"64-bit", LayerType64Bpp, false}, {"32-bit", LayerType32Bpp, false},       {"8-bit", LayerType8Bpp, false},
    {"1-bit", LayerType1Bpp, false},   {"halftone 8-bit", LayerType8Bpp, true}, {"text", LayerTypeText, false},
};

// A part moved by whole pixels onto empty pixels of a normal, opaque layer
// shows at zoom 1 as the layer shows once the move has ended.
TEST(FloatingPreview, MovePartAtZoomOneShowsAsTheEndedMove) {
    for (const PreviewKind& k : kPreviewKinds) {
        SCOPED_TRACE(k.name);
        kvtest::CompositeDoc d(kvtest::kCanvasW, kvtest::kCanvasH);
        // The part is painted onto a 120x110 area of the layer, and the layer is offset from the
        // canvas by the shared kvtest offsets.
        CMangaLayer* layer = d.Add(k.kind, 1);
        layer->SetOffset(kvtest::kOfsX, kvtest::kOfsY);
        FloatDoc::PaintLayer(*layer, 20, 15, 120, 110, 4);
        if (k.halftone) layer->SetHalftone(HALFTONE_CIRCLE, 30, true);
        layer->OnUpdate();
        d.doc.SetActive(0);
        // A hard mask lifts whole pixels, so the moved part carries no partial coverage.
        kvtest::SetMask(*d.doc.ActiveSelect(), MaskKind::Hard);
        CMangaView view(&d.doc);
        view.ResizeView(320, 280);
        CMangaViewFloating& fl = *view.floating;

        fl.BeginMovePart(true, false);
        // 120 and 10 are whole pixels, so no resampling separates the preview from the ended move.
        fl.AddMovePartOfs(120.0, 10.0);
        view.UpdateView(0);
        // This is the snapshot taken while the part is still floating.
        const CImage32 moving = Copy(*view.View());

        // The floating image is restored to the layer before the move ends. The other tests follow
        // the same order with EndTransform.
        fl.RestoreFloating(layer);
        fl.EndMovePart();
        // A halftone layer shows its grey while a part of it moves.
        if (k.halftone) layer->prop.halftoneType = HALFTONE_NONE;
        view.UpdateView(0);
        EXPECT_TRUE(kvtest::SamePixels(moving, *view.View()));
    }
}

// The image the transform preview maps: the floating image of the depth at
// the level (1-bit: its 8-bit coverage below level 0).
template <class F>
void WithImage(CMangaViewFloating& fl, TLayerType kind, int level, F&& f) {
    // Passes f a pointer to the pyramid image for the layer's depth at the given level. 1-bit
    // layers use floating1 at level 0 and pyramid1 above it. Any other kind, such as text, never
    // calls f.
    switch (kind) {
    case LayerType64Bpp: f(fl.pyramid64.Level(level)); break;
    case LayerType32Bpp: f(fl.pyramid32.Level(level)); break;
    case LayerType8Bpp: f(fl.pyramid8.Level(level)); break;
    case LayerType1Bpp:
        if (level == 0)
            f(&fl.floating1);
        else
            f(fl.pyramid1.Level(level));
        break;
    default: break;
    }
}

enum class Shape { RotZoom, Free, FreePerspective, Mesh };

// What the transform preview must draw over what the layer left shows:
// the floating image mapped by the transform's own classes into a
// transparent image, then blended over by the layer's record.
CImage32 Reference(CImage32 out, CMangaLayer& layer, CMangaViewFloating& fl, Shape shape, const NRECT& rect, int level,
                   double scale, int w, int h) {
    // The mapping target starts fully transparent, so only mapped pixels reach the final blend.
    CImage32 mapped(w, h);
    mapped.Fill(TBpp32(0));
    CTexmapInfo tex;
    tex.color = layer.Color();
    WithImage(fl, layer.kind, level, [&](auto* image) {
        using S = std::remove_pointer_t<decltype(image)>;
        // The full source size serves as the texture coordinates of the outer corners.
        const double iw = image->Width(), ih = image->Height();
        // Converts a canvas point to output pixels. For example, at scale 0.5 with rect origin
        // (10, 6), the point (30, 26) maps to (10, 10).
        auto view = [&](const CVector2<double>& p) {
            return CVector2<double>((p.x - rect.x) * scale, (p.y - rect.y) * scale);
        };
        if (shape == Shape::RotZoom) {
            const NRECT& f = fl.floatingRect;
            CRotZoomTransform<CImage32, S> rz;
            // The centre is the box middle plus the aligned offset, moved into output pixels. The
            // aligned getter is used because the case sets centre off and a fractional offset.
            rz.ofsX = (f.x + f.w * 0.5 + fl.TransformOfsX_Align() - rect.x) * scale;
            rz.ofsY = (f.y + f.h * 0.5 + fl.TransformOfsY_Align() - rect.y) * scale;
            rz.rot = fl.rotation;
            rz.zoomX = fl.zoomX;
            rz.zoomY = fl.zoomY;
            rz.flip = fl.flip;
            CTexmapVertex corners;
            rz.Export(0, 0, iw, ih, corners);
            TexmapOld<CImage32, S>(&tex, &mapped, image, nullptr, &corners);
        } else if (shape == Shape::Mesh) {
            // Each vertex's texture coordinate is spread evenly over the source. With four
            // columns, column 1 takes u = iw/3.
            std::vector<std::vector<TTexmapVertex>> grid(fl.meshRows);
            for (int j = 0; j < fl.meshRows; ++j)
                for (int i = 0; i < fl.meshColumns; ++i) {
                    const CVector2<double> p = view(fl.Mesh(i, j));
                    grid[j].push_back({p.x, p.y, iw * i / (fl.meshColumns - 1), ih * j / (fl.meshRows - 1)});
                }
            CFreeTransformMesh<CImage32, S> warp;
            warp.div = 8;
            std::vector<CTexmapVertex> cells;
            warp.Export(grid, cells);
            // Each exported cell is mapped as its own quad into the same target.
            for (CTexmapVertex& c : cells) TexmapOld<CImage32, S>(&tex, &mapped, image, nullptr, &c);
        } else {
            CTexmapVertex corners;
            // The u and v arrays follow the FreeV corner order: top-left, top-right, bottom-right,
            // bottom-left.
            const double u[4] = {0, iw, iw, 0}, v[4] = {0, 0, ih, ih};
            for (int i = 0; i < 4; ++i) {
                const CVector2<double> p = view(fl.FreeV(i));
                corners.Add(p.x, p.y, u[i], v[i]);
            }
            CFreeTransformAuto<CImage32, S> free;
            free.bilinear.div = 10;
            free.persp.depth = 3;
            free.perspective = shape == Shape::FreePerspective;
            free.Blt(&tex, &mapped, image, corners);
        }
    });
    // The mapped image is blended over what the layer left, using the layer's merge op at full
    // alpha and its colour.
    CBltInfo<TBpp32> record = CompositeRecord(layer.MergeOp(), 255, layer.Color(), -1);
    BltRect(&record, &out, 0, 0, &mapped, 0, 0, w, h);
    return out;
}

TEST(FloatingPreview, TransformPreviewsMapTheFloatingImageAsTheTransformClassesDo) {
    const PreviewKind kinds[] = {kPreviewKinds[0], kPreviewKinds[1], kPreviewKinds[2], kPreviewKinds[3]};
    const Shape shapes[] = {Shape::RotZoom, Shape::Free, Shape::FreePerspective, Shape::Mesh};
    const char* shapeNames[] = {"rotate-zoom", "free", "free in perspective", "mesh"};
    // 4 kinds x 4 shapes x 2 levels x 2 visibilities gives 64 cases, each traced by name.
    for (const PreviewKind& k : kinds)
        for (int s = 0; s < 4; ++s)
            for (const int level : {0, 1})
                for (const bool hidden : {false, true}) {
                    SCOPED_TRACE(std::string(k.name) + " " + shapeNames[s] + " at level " + std::to_string(level) +
                                 (hidden ? ", hidden" : ""));
                    FloatDoc d(k.kind);
                    kvtest::SetMask(d.Select(), MaskKind::Feathered);
                    d.layer->SetVisible(!hidden);
                    CMangaViewFloating& fl = d.Floating();
                    const Shape shape = shapes[s];
                    if (shape == Shape::Mesh) {
                        fl.BeginTransformMesh();
                        fl.MeshResize(4, 3);
                        // Moving an inner vertex makes the grid differ from a plain interpolation
                        // of the corners.
                        fl.Mesh(1, 1) += CVector2<double>(6, 4);
                    } else if (shape == Shape::RotZoom) {
                        fl.BeginTransform();
                        // Fractional offsets with centring turned off make the preview depend on
                        // the aligned offset.
                        fl.offsetX = 10.3;
                        fl.offsetY = -4.6;
                        fl.SetTransformRot(0.3);
                        fl.zoomX = 1.2;
                        fl.zoomY = 0.8;
                        fl.SetTransformCenter(false);
                        fl.flip = true;
                    } else {
                        fl.perspective = shape == Shape::FreePerspective;
                        fl.BeginTransformFree();
                        fl.FreeV(1) += CVector2<double>(15, -8);
                        fl.FreeV(3) += CVector2<double>(-6, 11);
                    }
                    ASSERT_TRUE(fl.TransformMode());
                    const double scale = level == 0 ? 1.0 : 0.5;
                    const NRECT rect(10, 6, 280, 240);
                    // The output is 280x240 at level 0 and 140x120 at level 1.
                    const int w = static_cast<int>(rect.w * scale), h = static_cast<int>(rect.h * scale);
                    CImage32 drawn(w, h), left(w, h);
                    drawn.Fill(TBpp32(0));
                    left.Fill(TBpp32(0));
                    d.view.draw->DrawLayers(&drawn, rect, level, scale, false, -1, 0);
                    // Drawing again with transformMode off gives what the layer shows without the
                    // preview. The flag is set back before the reference reads the floating state.
                    fl.transformMode = false;
                    d.view.draw->DrawLayers(&left, rect, level, scale, false, -1, 0);
                    fl.transformMode = true;
                    const CImage32 want = Reference(left, *d.layer, fl, shape, rect, level, scale, w, h);
                    EXPECT_TRUE(kvtest::SamePixels(drawn, want));
                    fl.RestoreFloating(d.layer);
                    fl.EndTransform();
                }
}

// The twelve bands draw the previews as one call does.
TEST(FloatingPreview, BandsDrawThePreviewsAsOneCall) {
    // Both a rotate-zoom transform and a part move by (31, -17) are drawn in one call and in
    // bands, and the two images must match exactly.
    for (const bool transform : {false, true}) {
        SCOPED_TRACE(transform ? "transform" : "move part");
        FloatDoc d(LayerType32Bpp);
        kvtest::SetMask(d.Select(), MaskKind::Feathered);
        CMangaViewFloating& fl = d.Floating();
        if (transform) {
            fl.BeginTransform();
            fl.SetTransformRot(0.7);
            fl.zoomX = 1.4;
        } else {
            fl.BeginMovePart(true, false);
            fl.AddMovePartOfs(31.0, -17.0);
        }
        const NRECT rect(0, 0, kvtest::kCanvasW, kvtest::kCanvasH);
        CImage32 one(kvtest::kCanvasW, kvtest::kCanvasH), bands(kvtest::kCanvasW, kvtest::kCanvasH);
        d.view.draw->DrawCanvas(&one, rect, 0, 1.0, false, -1, 0);
        d.view.draw->DrawCanvasMT(&bands, rect, 0, 1.0, false);
        EXPECT_TRUE(kvtest::SamePixels(one, bands));
    }
}

// Below zoom 1 the moved part's place is truncated toward zero: a part
// starting 3 pixels left of the drawn rectangle starts at column −1 of
// level 1, not −2.
TEST(FloatingPreview, MovePartBelowZoomOneTruncatesItsPlace) {
    FloatDoc d(LayerType32Bpp);
    d.layer->image32.Clear();
    // Opaque stripes two pixels wide: each level-1 column its own colour.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            PointSet(&d.layer->image32, x, y, TBpp32(0xFF000000u | static_cast<uint32_t>(x / 2 * 2311)));
    d.layer->OnUpdate();
    kvtest::SetMask(d.Select(), MaskKind::Hard);  // canvas (40, 30, 100, 90)
    CMangaViewFloating& fl = d.Floating();
    fl.BeginMovePart(true, false);
    ASSERT_EQ(fl.floatingRect, NRECT(40, 30, 100, 90));
    // The rect starts 3 pixels right of the part's left edge at 40, so the part starts at -1.5 in
    // level-1 pixels. Truncation puts it at -1, so drawn column 0 shows level-1 column 1.
    const NRECT rect(43, 30, 100, 100);
    CImage32 drawn(50, 50);
    drawn.Fill(TBpp32(0));
    d.view.draw->DrawLayers(&drawn, rect, 1, 0.5, false, -1, 0);
    const Tile32* level1 = fl.pyramid32.Level(1);
    EXPECT_EQ(drawn.PixelGet(0, 0).value, level1->PixelGet(1, 0).value);
    // Columns 1 and 2 must differ, otherwise truncation and flooring could not be told apart.
    EXPECT_NE(level1->PixelGet(1, 0).value, level1->PixelGet(2, 0).value);
    fl.CancelMovePart();
}

// At zoom 0.5 a part update over the moved part shows what a whole redraw shows.
TEST(FloatingPreview, MovePartAtHalfZoomPartUpdateEqualsWholeRedraw) {
    FloatDoc d(LayerType32Bpp);
    kvtest::SetMask(d.Select(), MaskKind::Hard);
    CMangaView& view = d.view;
    view.ResizeView(200, 180);
    view.info->SetZoom(0.5);
    view.UpdateView(0);
    CMangaViewFloating& fl = d.Floating();
    fl.BeginMovePart(true, false);
    fl.AddMovePartOfs(-13.0, 9.0);
    // The part update covers the view's whole 200-pixel width and enough height, so it must match
    // UpdateView pixel for pixel.
    view.UpdateViewPart(0, 0, 0, 200, 200);
    const CImage32 part = Copy(*view.View());
    view.UpdateView(0);
    EXPECT_TRUE(kvtest::SamePixels(part, *view.View()));
    fl.CancelMovePart();
}

}  // namespace
}  // namespace neet

namespace neet {
namespace {

// A stencil that is the current layer shows its moving part through
// NormalDA, not through the inverted erase it takes otherwise: the group
// worked out pixel by pixel with the kernels.
TEST(FloatingPreview, CurrentStencilShowsItsMovingPartThroughNormalDA) {
    using kvtest::BltPixel;
    kvtest::CompositeDoc d(kvtest::kCanvasW, kvtest::kCanvasH);
    CMangaLayer* base = d.Add(LayerType32Bpp, 1);
    CFillInfo<TBpp32> fill;
    fill.color = TBpp32(0xFF3060A0u);
    base->image32.Fill(&fill, 0, 0, kvtest::kCanvasW, kvtest::kCanvasH);
    CMangaLayer* stencil = d.Add(LayerType8Bpp, 2);
    // This is a stencil of masking type 1 at alpha 200, stacked above an opaque base.
    stencil->SetMasking(true);
    stencil->SetMaskingType(1);
    stencil->SetAlpha(200);
    kvtest::Paint(stencil->image8, 20, 15, 200, 180, 6);
    for (int i = 0; i < 2; ++i) d.doc.layers.Item(i)->OnUpdate();
    d.doc.SetActive(1);
    kvtest::SetMask(*d.doc.ActiveSelect(), MaskKind::Hard);
    // The stencil's pixels are recorded before the move lifts part of them.
    const std::vector<uint64_t> before = kvtest::Snapshot(stencil->image8);
    CMangaView view(&d.doc);
    CMangaViewFloating& fl = *view.floating;
    fl.BeginMovePart(true, false);
    fl.AddMovePartOfs(20.0, 10.0);
    const NRECT rect(0, 0, kvtest::kCanvasW, kvtest::kCanvasH);
    CImage32 drawn(rect.w, rect.h);
    drawn.Fill(TBpp32(0));
    view.draw->DrawLayers(&drawn, rect, 0, 1.0, false, -1, 0);

    const TBpp32 black(0xFF000000u);
    const CBltInfo<TBpp32> baseRec = CompositeRecord(TBltType::NormalDA, 255, base->Color(), -1);
    const CBltInfo<TBpp32> maskRec = CompositeRecord(TBltType::NormalDA, 200, black, -1);
    const CBltInfo<TBpp32> mergeRec = CompositeRecord(stencil->MergeOp(), 200, stencil->Color(), -1);
    const CBltInfo<TBpp32> groupRec = CompositeRecord(base->MergeOp(), 255, black, -1);
    for (int y = 0; y < rect.h; ++y)
        for (int x = 0; x < rect.w; ++x) {
            const int m = kvtest::MaskValue(MaskKind::Hard, x, y);
            // Inside the hard mask the pixel was lifted, so the layer leaves 0 there; elsewhere it
            // keeps its recorded value.
            const uint8_t left = m == 255 ? 0 : static_cast<uint8_t>(before[static_cast<size_t>(y) * rect.w + x]);
            const int sx = x - 20, sy = y - 10;
            const bool moved = kvtest::MaskValue(MaskKind::Hard, sx, sy) == 255;
            // The moving part at (x, y) comes from (x - 20, y - 10), but only where that source
            // lies inside the mask.
            const uint8_t part = moved ? static_cast<uint8_t>(before[static_cast<size_t>(sy) * rect.w + sx]) : 0;
            // The group is built up as follows. The base goes over zero. What the stencil left is
            // drawn in black through NormalDA at alpha 200. The moving part goes through the
            // stencil's own merge op into scratch, which is also applied through NormalDA.
            // Finally, the whole group is composited with the base's merge op.
            uint32_t clip = BltPixel<TBpp32, TBpp32>(baseRec, 0, 0xFF3060A0u);
            clip = BltPixel<TBpp32, TBpp8>(maskRec, clip, left);
            const uint32_t scratch = BltPixel<TBpp32, TBpp8>(mergeRec, 0, part);
            clip = BltPixel<TBpp32, TBpp32>(maskRec, clip, scratch);
            const uint32_t want = BltPixel<TBpp32, TBpp32>(groupRec, 0, clip);
            // The ASSERT stops at the first wrong pixel instead of reporting every one.
            ASSERT_EQ(drawn.PixelGet(x, y).value, want) << x << "," << y;
        }
    fl.CancelMovePart();
}

}  // namespace
}  // namespace neet

namespace neet {
namespace {

// The rotate-zoom box's corners follow the box as last drawn, stored by the
// drawing before its bands start (the bands only read them); a free
// transform's own corners are never overwritten.
TEST(FloatingPreview, DrawingStoresTheRotateZoomCornersOnceBeforeTheBands) {
    FloatDoc d(LayerType32Bpp);
    CMangaViewFloating& fl = d.Floating();
    fl.BeginTransform();
    fl.SetTransformRot(0.9);
    fl.zoomX = 1.7;
    fl.offsetX = 12.25;
    // The expected object is a separate floating object with the same rectangle, rotation, zoom
    // and offset, whose corners come from StoreTransformV.
    CMangaViewFloating expected(nullptr);
    expected.floatingRect = fl.floatingRect;
    expected.SetTransformRot(0.9);
    expected.zoomX = 1.7;
    expected.offsetX = 12.25;
    expected.StoreTransformV();
    CImage32 out(kvtest::kCanvasW, kvtest::kCanvasH);
    const NRECT rect(0, 0, kvtest::kCanvasW, kvtest::kCanvasH);
    d.view.draw->DrawCanvasMT(&out, rect, 0, 1.0, false);
    for (int i = 0; i < 4; ++i) {
        // Exact equality is required: the banded draw must store the same corners StoreTransformV
        // computes.
        EXPECT_EQ(fl.FreeV(i).x, expected.FreeV(i).x) << i;
        EXPECT_EQ(fl.FreeV(i).y, expected.FreeV(i).y) << i;
    }
    // Under the free kind, a hand-set corner must survive both a single-call draw and a banded
    // draw.
    fl.kind = CMangaViewFloating::KindFree;
    fl.FreeV(2) = {1, 2};
    d.view.draw->DrawCanvas(&out, rect, 0, 1.0, false, -1, 0);
    d.view.draw->DrawCanvasMT(&out, rect, 0, 1.0, false);
    EXPECT_EQ(fl.FreeV(2).x, 1.0);
    EXPECT_EQ(fl.FreeV(2).y, 2.0);
    fl.RestoreFloating(d.layer);
    fl.EndTransform();
}

}  // namespace
}  // namespace neet
