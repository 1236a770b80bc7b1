#include "engine/document/vector_object.h"

#include <gtest/gtest.h>

#include <cmath>

#include "document_test_support.h"
#include "engine/document/layer_overlay.h"

namespace neet {
namespace {

using kvtest::PaintFixture;
using kvtest::SameStoreAndLevels;
using kvtest::SameTiles;

TEST(CMangaVectorProp, DefaultsAndInit) {
    CMangaVectorProp p;
    p.type = VectorText;
    p.name = L"x";
    p.lineWidth = 9;
    p.open = true;
    p.Init();
    EXPECT_EQ(p.type, 0);
    EXPECT_TRUE(p.visible);
    EXPECT_TRUE(p.name.empty());
    EXPECT_EQ(p.color.value, 0xFF000000u);
    EXPECT_EQ(p.alpha, 255);
    EXPECT_FALSE(p.aa || p.oddEven || p.round || p.open);
    EXPECT_EQ(p.lineWidth, 1);
    EXPECT_EQ(p.roundRate, 1.0);
    EXPECT_EQ(p.m, 0.0);
    EXPECT_TRUE(p.strokeFlag);
    EXPECT_EQ(p.dpi, 600);
    EXPECT_EQ(p.zoomx, 1.0);
    EXPECT_EQ(p.repeaty, 1);
    EXPECT_EQ(p.innerWidth, 18.0);
    EXPECT_EQ(p.innerHeight, 27.0);
    EXPECT_EQ(p.outerWidth, 22.0);
    EXPECT_EQ(p.outerHeight, 31.0);
    EXPECT_EQ(p.cutSize, 0.5);
    EXPECT_EQ(p.openOffset, 0.0);
}

TEST(CMangaVectorProp, KindPredicates) {
    // One character per kind 0 … 13.
    struct Case {
        const char* name;
        bool (CMangaVectorProp::*pred)() const;
        const char* kinds;
    } const cases[] = {
        {"TypeVertex", &CMangaVectorProp::TypeVertex, "00100100011000"},
        {"TypeRect", &CMangaVectorProp::TypeRect, "01010011100010"},
        {"TypeFillRect", &CMangaVectorProp::TypeFillRect, "01010010000000"},
        {"TypePolygon", &CMangaVectorProp::TypePolygon, "00100100001000"},
        {"TypeStroke", &CMangaVectorProp::TypeStroke, "00000000010000"},
        {"LineWidthEnabled", &CMangaVectorProp::LineWidthEnabled, "00000110011000"},
        {"SizeEnabled", &CMangaVectorProp::SizeEnabled, "01010010000000"},
        {"Fillable", &CMangaVectorProp::Fillable, "01111100011000"},
        {"Roundable", &CMangaVectorProp::Roundable, "01100000000000"},
        {"Movable", &CMangaVectorProp::Movable, "11111111111011"},
        {"Rotable", &CMangaVectorProp::Rotable, "00100100011000"},
        {"MovableVertexRect", &CMangaVectorProp::MovableVertexRect, "01010010000010"},
    };
    for (const Case& c : cases) {
        for (int k = 0; k < 14; ++k) {
            CMangaVectorProp p;
            p.type = k;
            EXPECT_EQ((p.*c.pred)(), c.kinds[k] == '1') << c.name << " kind " << k;
        }
    }
    CMangaVector v;
    v.prop.type = VectorComic;
    EXPECT_FALSE(v.CanMoveCenter());
    v.prop.type = VectorImage;
    EXPECT_TRUE(v.CanMoveCenter());
}

TEST(CMangaVector, ANewObject) {
    CMangaVector v;
    EXPECT_EQ(v.core, nullptr);
    EXPECT_EQ(v.bpp, 0);
    EXPECT_TRUE(v.rect.IsNull());
    EXPECT_TRUE(v.lastScreenRect.IsNull());
    EXPECT_EQ(v.rot, 0.0);
    EXPECT_EQ(v.pendingRotation, 0.0);
    EXPECT_EQ(v.mip1.Base(), &v.image1);
    for (int k = 1; k <= 10; ++k) {
        EXPECT_EQ(v.mip32.Level(k)->Width(), 1) << k;
        EXPECT_EQ(v.mip1.Level(k)->AllocatedTileCount(), 0) << k;
    }
    CRenderVectorInfo info;
    EXPECT_EQ(info.sx, 1.0);
    EXPECT_EQ(info.sy, 1.0);
    EXPECT_EQ(info.activeVertex, -1);
    EXPECT_EQ(info.ox, 0.0);
    EXPECT_FALSE(info.anchors || info.hideGuides || info.skipText || info.frameEdit);
}

TEST(CMangaVector, CopyOfAnImageObjectCarriesItsStoreAndRebuildsItsLevels) {
    struct Case {
        int bpp;
    } const cases[] = {{32}, {8}, {1}};
    for (const Case& c : cases) {
        auto* doc = reinterpret_cast<CMangaCore*>(0x50);
        CMangaVector src;
        src.prop.type = VectorImage;
        src.prop.zoomx = 2.5;
        src.prop.name = L"photo";
        src.bpp = c.bpp;
        src.rect = {10, 20, 260, 140};
        src.rot = 0.25;
        src.pendingRotation = 0.5;
        src.sourceData = {1, 2, 3};
        src.sourceName = L"photo.png";
        src.vertices = {{1, 1}};
        src.strokePoints = {{1, 2, 0.5}};  // not a stroke: not copied
        src.thumb8.Resize(3, 2);
        src.thumb8.Fill(TBpp8(77));
        src.image32.Resize(260, 140);
        src.image8.Resize(260, 140);
        src.image1.Resize(260, 140);
        src.mip32.Resize();
        src.mip8.Resize();
        src.mip1.Resize();
        PaintFixture(src.image32, 0, 0, 200, 30);
        PaintFixture(src.image8, 0, 0, 200, 30);
        PaintFixture(src.image1, 0, 0, 200, 30);
        src.mip32.Update();
        src.mip8.Update();
        src.mip1.Update();

        CMangaVector dst;
        dst.Copy(&src, doc);
        EXPECT_EQ(dst.core, doc);
        EXPECT_EQ(dst.prop.zoomx, 2.5);
        EXPECT_EQ(dst.prop.name, L"photo");
        EXPECT_EQ(dst.bpp, c.bpp);
        EXPECT_EQ(dst.rect, src.rect);
        EXPECT_EQ(dst.rot, 0.25);
        EXPECT_EQ(dst.pendingRotation, 0.5);
        EXPECT_EQ(dst.sourceData, src.sourceData);
        EXPECT_EQ(dst.sourceName, L"photo.png");
        EXPECT_EQ(dst.vertices.size(), 1u);
        EXPECT_TRUE(dst.strokePoints.empty());
        EXPECT_EQ(dst.thumb8.PixelGet(2, 1).value, 77);
        // Only the store that bpp names is carried; its levels come out as the source's.
        EXPECT_EQ(SameStoreAndLevels(dst.image32, dst.mip32, src.image32, src.mip32), c.bpp == 32) << c.bpp;
        EXPECT_EQ(SameStoreAndLevels(dst.image8, dst.mip8, src.image8, src.mip8), c.bpp == 8) << c.bpp;
        EXPECT_EQ(SameStoreAndLevels(dst.image1, dst.mip1, src.image1, src.mip1), c.bpp == 1) << c.bpp;
    }
}

TEST(CMangaVector, CopyOfTextAndStrokeObjects) {
    CMangaVector text;
    text.prop.type = VectorText;
    text.bpp = 32;
    text.balloon.AddLine(L"hello");
    text.sourceData = {9};  // only images carry it
    CMangaVector t2;
    t2.Copy(&text, nullptr);
    EXPECT_EQ(t2.balloon.FirstLine(), L"hello");
    EXPECT_TRUE(t2.sourceData.empty());

    CMangaVector stroke;
    stroke.prop.type = VectorStroke;
    stroke.strokePoints = {{1, 2, 0.5}, {3, 4, 1}};
    stroke.balloon.AddLine(L"not copied");
    CMangaVector s2;
    s2.Copy(&stroke, nullptr);
    ASSERT_EQ(s2.strokePoints.size(), 2u);
    EXPECT_EQ(s2.strokePoints[1].p, 1.0);
    EXPECT_EQ(s2.balloon.LineNum(), 0);
}

TEST(CMangaVector, DrawingAndMovingRefuseUntilBuilt) {
    CMangaVector v;
    v.prop.type = VectorRect;
    v.rect = {10, 20, 30, 40};
    CImage32 img;
    img.Resize(8, 8);
    img.Fill(TBpp32(0u));
    CRenderVectorInfo info;
    CMangaVectorCache cache;
    EXPECT_FALSE(v.RenderObject(&img, &info));
    EXPECT_FALSE(v.RenderObjectMT(&img, &info, cache, 0));
    v.UpdateEdgeCache(cache, &info);
    EXPECT_TRUE(cache.outline.empty());
    double x = -1, y = -1;
    EXPECT_FALSE(v.RegionCenter(&x, &y));
    EXPECT_EQ(x, -1);
    v.MoveOffset(5, 5);
    v.Resample(2, 2, false);
    v.RotRight();
    v.Mirror();
    EXPECT_EQ(v.rect, NRECT(10, 20, 30, 40));
    EXPECT_EQ(img.PixelGet(3, 3).value, 0u);
}

TEST(CMangaLayerOverlay, ResizeResolutionAndQueries) {
    CMangaLayerOverlay o;
    EXPECT_FALSE(o.Exists());
    EXPECT_FALSE(o.ExistsFrame());
    o.Resize(1001, 701);
    EXPECT_EQ(o.overlay.Width(), 1001);
    EXPECT_EQ(o.overlayMipmap.Level(1)->Width(), 500);
    struct Case {
        double fx, fy;
        int w, h;
        int level1h;  // half the height, made even upward, at least 1
    } const cases[] = {{0.5, 0.5, 501, 351, 176},
                       {1e-9, 2.0, 1, 1402, 702},
                       {100.0, -1.0, 32760, 1, 1},
                       {std::nan(""), 1e300, 1, 32760, 16380}};
    for (const Case& c : cases) {
        o.Resize(1001, 701);
        o.Resolution(c.fx, c.fy);
        EXPECT_EQ(o.overlay.Width(), c.w) << c.fx;
        EXPECT_EQ(o.overlay.Height(), c.h) << c.fy;
        EXPECT_EQ(o.overlayMipmap.Level(1)->Height(), c.level1h) << c.fy;
    }
    o.Trim(-10, 4, 300, 200);
    EXPECT_EQ(o.overlay.Width(), 300);
    EXPECT_EQ(o.overlay.Height(), 200);
    int index = 5;
    EXPECT_EQ(o.GetPixel(1, 1, &index).value, 0u);
    EXPECT_EQ(index, -1);

    o.list.add(nullptr)->kind = CMangaLayerOverlayData::KindImage;
    EXPECT_TRUE(o.Exists());
    EXPECT_FALSE(o.ExistsFrame());
    o.list.add(nullptr)->kind = CMangaLayerOverlayData::KindFramePolygon;
    EXPECT_TRUE(o.ExistsFrame());
}

TEST(CMangaLayerOverlay, CopyAndSizeOfMaterials) {
    CMangaLayerOverlay src;
    src.Resize(400, 300);
    CMangaLayerOverlayData* img = src.list.add(nullptr);
    img->image.Resize(200, 100);
    img->imageMipmap.Resize();
    PaintFixture(img->image, 0, 0, 130, 10);
    img->imageMipmap.Update();
    img->x = 500;
    img->y = 400;
    img->mulx = 2;
    img->rot = 1.5;
    CMangaLayerOverlayData* frame = src.list.add(nullptr);
    frame->kind = CMangaLayerOverlayData::KindFrameRect;
    frame->x0 = 3;
    frame->y1 = 77;
    frame->points = {{1, 2}, {3, 4}};
    frame->color = TBpp32(0xFF00FF00u);
    frame->fw = 5;

    // 65536 bytes for every tile of the image and its levels that holds
    // pixels; the flat tile costs nothing.
    int64_t tiles = img->image.AllocatedTileCount();
    for (int k = 1; k <= 10; ++k) tiles += img->imageMipmap.Level(k)->AllocatedTileCount();
    EXPECT_EQ(img->Size(), tiles * 65536);
    EXPECT_EQ(src.Size(), img->Size());
    EXPECT_EQ(frame->Size(), 0);

    CMangaLayerOverlay dst;
    dst.list.add(nullptr);  // replaced
    dst.Copy(&src);
    EXPECT_EQ(dst.overlay.Width(), 400);
    EXPECT_EQ(dst.overlay.Height(), 300);
    ASSERT_EQ(dst.list.Count(), 2);
    const CMangaLayerOverlayData* i2 = dst.list.Item(0);
    EXPECT_NE(i2, img);
    EXPECT_TRUE(SameStoreAndLevels(i2->image, i2->imageMipmap, img->image, img->imageMipmap));
    EXPECT_EQ(i2->x, 500);
    EXPECT_EQ(i2->mulx, 2);
    EXPECT_EQ(i2->rot, 1.5);
    const CMangaLayerOverlayData* f2 = dst.list.Item(1);
    EXPECT_EQ(f2->kind, CMangaLayerOverlayData::KindFrameRect);
    EXPECT_EQ(f2->x0, 3);
    EXPECT_EQ(f2->y1, 77);
    EXPECT_EQ(f2->points.size(), 2u);
    EXPECT_EQ(f2->color.value, 0xFF00FF00u);
    EXPECT_EQ(f2->fw, 5);
    EXPECT_EQ(dst.Size(), src.Size());
    EXPECT_EQ(dst.list.Current(), 1);
}

}  // namespace
}  // namespace neet
