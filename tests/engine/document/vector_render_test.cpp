// Drawing vector objects: pixels are counted, or compared with direct fills
// of the same outline.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "document_test_support.h"
#include "engine/base/shape.h"
#include "engine/base/thread.h"
#include "engine/document/align.h"
#include "engine/document/layer.h"
#include "engine/document/vector_object.h"
#include "engine/image/polygon.h"

namespace neet {
namespace {

using kvtest::SamePixels;

constexpr TBpp32 kInk{0xFF203040u};

// Resizes first and then fills, so every pixel starts at a known value, and nothing stays from an
// earlier size or drawing.
void Reset(CImage32& img, int w, int h, uint32_t fill = 0) {
    img.Resize(w, h);
    img.Fill(TBpp32(fill));
}
// The default fill of 0 leaves every pixel at alpha 0, so Covered counts only what a drawing adds.
CImage32 Output(int w, int h, uint32_t fill = 0) {
    CImage32 img;
    Reset(img, w, h, fill);
    return img;
}

// Pixels with any alpha, and those only partly opaque (anti-aliased edges).
int Covered(const CImage32& img) {
    int n = 0;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) n += img.PixelGet(x, y).a > 0;
    return n;
}
// Counts alpha strictly between 0 and 255; the tests use a non-zero count to tell an anti-aliased
// drawing from a sharp one.
int Partial(const CImage32& img) {
    int n = 0;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) n += img.PixelGet(x, y).a > 0 && img.PixelGet(x, y).a < 255;
    return n;
}
// Measures the covered width of a single row, which is how image copies and frame bands are sized
// below.
int CoveredInRow(const CImage32& img, int y) {
    int n = 0;
    for (int x = 0; x < img.Width(); ++x) n += img.PixelGet(x, y).a > 0;
    return n;
}

// A document of w × h at 600 dpi holding its objects.
struct Scene {
    Scene(int w = 200, int h = 150) : doc(w, h) {}
    // Objects are held through unique_ptr, so the returned reference stays valid when later calls
    // grow the vector. Each object gets the document core as parent and the ink colour before any
    // shape is set.
    CMangaVector& Add() {
        objects.push_back(std::make_unique<CMangaVector>());
        objects.back()->SetParent(&doc.core);
        objects.back()->prop.color = kInk;
        return *objects.back();
    }
    kvtest::TestDoc doc;
    std::vector<std::unique_ptr<CMangaVector>> objects;
};

// Takes info by value, so each call starts from its own copy, and the default gives a fresh
// CRenderVectorInfo.
CImage32 Render(CMangaVector& v, int w, int h, CRenderVectorInfo info = {}) {
    CImage32 out = Output(w, h);
    v.RenderObject(&out, &info);
    return out;
}

TEST(VectorRender, AntiAliasingFollowsTheLayerThenTheObject) {
    // The table sets the expected rule: aaMode 0 defers to the object's aa flag, 1 always smooths
    // and 2 never does.
    struct Case {
        int aaMode;
        bool objectAA;
        bool smooth;
    } const cases[] = {{0, false, false}, {0, true, true}, {1, false, true}, {1, true, true},
                       {2, true, false},  {2, false, false}};
    for (const Case& c : cases) {
        Scene s;
        CMangaVector& e = s.Add();
        e.SetEllipse(10.3, 20.6, 61, 37);
        e.prop.aa = c.objectAA;
        CRenderVectorInfo info;
        info.aaMode = c.aaMode;
        const CImage32 out = Render(e, 100, 80, info);
        EXPECT_EQ(Partial(out) > 0, c.smooth) << c.aaMode << " " << c.objectAA;
        // The same outline filled directly.
        CShape shape;
        // The ellipse's box origin 10.3, 20.6 is expected to be truncated to 10, 20, so the centre
        // is 10 + 61/2 = 40.5 and 20 + 37/2 = 38.5.
        shape.Ellipse(10 + 30.5, 20 + 18.5, 61, 37, 0);  // the box truncated
        CImage32 direct = Output(100, 80);
        CPolygonInfo p;
        p.antiAlias = p.osaa = c.smooth;
        FillPolygon(&p, &direct, shape.vertex, kInk, 255);
        EXPECT_TRUE(SamePixels(out, direct)) << c.aaMode << " " << c.objectAA;

        // A plain rectangle is whole pixels under every mode.
        CMangaVector& r = s.Add();
        r.SetRect(10, 10, 30, 20);
        r.prop.aa = c.objectAA;
        const CImage32 box = Render(r, 100, 80, info);
        // 30 × 20 = 600 whole pixels, with no partial ones even when the mode or the object asks
        // for anti-aliasing.
        EXPECT_EQ(Covered(box), 600);
        EXPECT_EQ(Partial(box), 0);
    }
}

TEST(VectorRender, PlainRectanglesFillWholePixels) {
    Scene s;
    CMangaVector& r = s.Add();
    r.SetRect(10, 4, 3, 2);
    CRenderVectorInfo info;
    // At scale 1.5 the rectangle's x of 10 and width of 3 become 15 and 4.5; its y of 4 and height
    // of 2 become 6 and 3.
    info.sx = info.sy = 1.5;
    CImage32 out = Render(r, 40, 20, info);
    // Column 15 onward, ceil(4.5) = 5 columns; rows 6 onward, 3 rows.
    EXPECT_EQ(out.PixelGet(14, 7).a, 0);
    EXPECT_EQ(out.PixelGet(15, 7).value, kInk.value);
    EXPECT_EQ(out.PixelGet(19, 8).value, kInk.value);
    EXPECT_EQ(out.PixelGet(20, 8).a, 0);
    EXPECT_EQ(Covered(out), 15);

    // At alpha 255 the pixels are replaced, alpha included; below it they
    // are laid onto the destination's alpha.
    struct Case {
        uint8_t alpha;
        uint32_t under;
        uint32_t want;
    } const cases[] = {
        {255, 0x80FF0000u, 0xFF203040u},
        {128, 0x00000000u, 0x80203040u},
        {128, 0xFFFFFFFFu, 0xFF8F979Fu},
    };
    for (const Case& c : cases) {
        r.prop.alpha = c.alpha;
        // Refilled with the case's background each time, so no earlier case leaks into the check.
        Reset(out, 40, 20, c.under);
        // A fresh info at scale 1 puts the rectangle at columns 10–12 and rows 4–5. Pixel (11, 5)
        // is inside it and (9, 5) must keep the background.
        CRenderVectorInfo one;
        r.RenderObject(&out, &one);
        EXPECT_EQ(out.PixelGet(11, 5).value, c.want) << int(c.alpha);
        EXPECT_EQ(out.PixelGet(9, 5).value, c.under);
    }
}

TEST(VectorRender, ShapesFillTheirOutlineByTheirRule) {
    // A pentagram: the non-zero rule fills its centre, even-odd leaves it.
    std::vector<CVector2<double>> star;
    for (int k = 0; k < 5; ++k) {
        // Stepping 4π/5 each time visits every second point of the five, so the edges cross. The
        // centre is then wound twice, and the rules give different results there. Starting at −π/2
        // puts the first point at the top.
        const double a = -std::numbers::pi / 2 + k * 4 * std::numbers::pi / 5;
        star.emplace_back(50 + 40 * std::cos(a), 50 + 40 * std::sin(a));
    }
    for (bool oddEven : {false, true}) {
        Scene s;
        CMangaVector& p = s.Add();
        p.SetPolygon(star, false, 1);
        p.prop.oddEven = oddEven;
        const CImage32 out = Render(p, 100, 100);
        EXPECT_EQ(out.PixelGet(50, 52).a > 0, !oddEven) << oddEven;
        CImage32 direct = Output(100, 100);
        CPolygonInfo info;
        // Even-odd uses FillPolygon and non-zero uses FillPolygonNZ, so the direct fill matches
        // the object's rule.
        if (oddEven)
            FillPolygon(&info, &direct, star, kInk, 255);
        else
            FillPolygonNZ(&info, &direct, star, kInk, 255);
        EXPECT_TRUE(SamePixels(out, direct)) << oddEven;
    }

    struct Case {
        const char* name;
        double rot;
        bool round;
    } const rects[] = {{"turned", 0.3, false}, {"rounded", 0, true}};
    for (const Case& c : rects) {
        Scene s;
        CMangaVector& r = s.Add();
        r.SetRect(20, 10, 50, 30);
        r.rot = c.rot;
        r.prop.round = c.round;
        r.prop.roundRate = 0.5;
        r.prop.alpha = 200;
        const CImage32 out = Render(r, 100, 60);
        CShape shape;
        // The rectangle 20, 10, 50 × 30 has its centre at 45, 25. Its rotation, round rate and
        // alpha of 200 are passed unchanged to the direct fill.
        if (c.round)
            shape.RoundRect(45, 25, 50, 30, 0, 0.5);
        else
            shape.Rect(45, 25, 50, 30, 0.3);
        CImage32 direct = Output(100, 60);
        CPolygonInfo info;
        FillPolygon(&info, &direct, shape.vertex, kInk, 200);
        EXPECT_TRUE(SamePixels(out, direct)) << c.name;
    }

    // A line is the band of its width, scaled with sx only.
    Scene s;
    CMangaVector& l = s.Add();
    l.SetLine({{10, 10}, {60, 10}, {60, 40}}, false, 1, 4);
    CRenderVectorInfo info;
    info.sx = 2;
    const CImage32 out = Render(l, 140, 60, info);
    CShape band;
    // With sx 2, x doubles (10→20, 60→120) while y stays the same, and the width of 4 becomes 8.
    band.NLine({{20, 10}, {120, 10}, {120, 40}}, 8);
    CImage32 direct = Output(140, 60);
    CPolygonInfo p;
    FillPolygonNZ(&p, &direct, band.vertex, kInk, 255);
    EXPECT_TRUE(SamePixels(out, direct));
    EXPECT_GT(Covered(out), 0);

    CMangaVector& stroke = s.Add();
    stroke.SetStroke({{10, 10, 1}, {50, 50, 1}}, 8, 0, true);
    EXPECT_EQ(Covered(Render(stroke, 60, 60)), 0) << "strokes draw nothing";
}

TEST(VectorRender, FramesAreBandsInsideTheirOutlineAndStaySharpAlongTheAxes) {
    struct Case {
        const char* name;
        int type;
        std::vector<CVector2<double>> vertices;
        bool smooth;  // drawn at aaMode 1
    } const cases[] = {
        {"frame rectangle", VectorFrameRect, {}, false},
        {"axis-aligned frame", VectorFrame, {{10.5, 10.5}, {80.5, 10.5}, {80.5, 50.5}, {10.5, 50.5}}, false},
        {"slanted frame", VectorFrame, {{10, 10}, {80, 15}, {75, 50}, {12, 48}}, true},
    };
    for (const Case& c : cases) {
        Scene s;
        CMangaVector& f = s.Add();
        if (c.type == VectorFrameRect)
            f.SetFrameRect(10.5, 10.5, 70, 40, 3);
        else
            f.SetFrame(c.vertices, 3);
        CRenderVectorInfo info;
        info.aaMode = 1;
        const CImage32 out = Render(f, 100, 60, info);
        // At aaMode 1, outlines whose edges run along the pixel grid are expected to show no
        // partial pixels; only the slanted frame is smooth.
        EXPECT_EQ(Partial(out) > 0, c.smooth) << c.name;
        CMangaVectorCache cache;
        f.UpdateEdgeCache(cache, &info);
        // The edge cache must hold exactly two polygons. Filling them together with FillPolygon
        // must reproduce the drawn band.
        ASSERT_EQ(cache.polygons.size(), 2u) << c.name;
        CImage32 direct = Output(100, 60);
        CPolygonInfo p;
        p.antiAlias = p.osaa = c.smooth;
        FillPolygon(&p, &direct, cache.polygons, kInk, 255);
        EXPECT_TRUE(SamePixels(out, direct)) << c.name;
    }

    // A frame rectangle 40 × 30 with width 4 at sx 2, sy 1: the band is 8
    // wide on every side, inside the box.
    Scene s;
    CMangaVector& f = s.Add();
    f.SetFrameRect(5, 5, 40, 30, 4);
    CRenderVectorInfo info;
    info.sx = 2;
    const CImage32 out = Render(f, 100, 40, info);
    // The box spans x 2·5 = 10 to 2·45 = 90. Row 20 is covered at columns 10–17 and 82–89.
    EXPECT_EQ(CoveredInRow(out, 20), 16) << "two sides of 8";
    // The top band covers rows 5–12 and row 13 is clear, so it is 8 deep as well, even though sy
    // is 1.
    EXPECT_EQ(out.PixelGet(10, 5).a, 255);
    EXPECT_EQ(out.PixelGet(10, 12).a, 255);
    EXPECT_EQ(out.PixelGet(30, 13).a, 0);
    EXPECT_EQ(out.PixelGet(17, 20).a, 255);
    EXPECT_EQ(out.PixelGet(18, 20).a, 0);
    EXPECT_EQ(out.PixelGet(9, 20).a, 0);
}

TEST(VectorRender, TheFrameEditingOverlayMarksThePanelGap) {
    Scene s;
    CMangaVector& f = s.Add();
    f.SetFrameRect(20, 10, 40, 30, 2);
    CRenderVectorInfo info;
    info.frameEdit = true;
    // The gaps are given separately per axis: 3 across and 5 up and down.
    info.gapX = 3;
    info.gapY = 5;
    const CImage32 out = Render(f, 100, 60, info);
    // Red lines across the image at x − 1, x, x + w − 1, x + w.
    for (int x : {19, 20, 59, 60}) EXPECT_GT(out.PixelGet(x, 55).r, 200) << x;
    // Column 21 lies just beside the line at 20 and below the frame, so it stays clear.
    EXPECT_EQ(out.PixelGet(21, 55).a, 0);
    // The gap around the outline, pale red; the frame itself is ink.
    EXPECT_EQ(out.PixelGet(17, 30).value, 0x30FF0000u);
    EXPECT_EQ(out.PixelGet(16, 30).a, 0);
    EXPECT_EQ(out.PixelGet(40, 5).value, 0x30FF0000u);
    EXPECT_EQ(out.PixelGet(40, 4).a, 0);
    // The frame's width of 2 makes rows 10–11 ink.
    EXPECT_EQ(out.PixelGet(40, 11).value, kInk.value);

    // A slanted panel: the active vertex's lines and the gap polygon.
    CMangaVector& g = s.Add();
    g.SetFrame({{20, 10}, {60, 12}, {62, 40}, {18, 38}}, 2);
    // Vertex 1 is (60, 12). Its vertical lines show at columns 60 and 61, and a horizontal one
    // shows at row 13.
    info.activeVertex = 1;
    const CImage32 slanted = Render(g, 100, 60, info);
    EXPECT_GT(slanted.PixelGet(60, 55).r, 200);
    EXPECT_GT(slanted.PixelGet(61, 55).r, 200);
    EXPECT_GT(slanted.PixelGet(5, 13).r, 200);
    // The right edge runs from (60, 12) to (62, 40), so at row 25 it is near x 60.9. A gap of 3
    // then reaches column 62 but not 64.
    EXPECT_EQ(slanted.PixelGet(62, 25).value, 0x30FF0000u) << "outside the right edge, inside the gap";
    EXPECT_EQ(slanted.PixelGet(64, 25).a, 0);
}

// An image store whose every level is flat in a colour of its own, so that a
// drawing shows which level it read.
struct Levels {
    // Level k gets an opaque colour whose low byte is 0x10·k + 0x0F, so levels 0 to 10 all differ.
    static TBpp32 LevelColour(int k) { return TBpp32(0xFF000000u | (0x10u * k + 0x0Fu)); }

    // v refers to an object owned by the Scene, so a Levels must not outlive the Scene. SetImg32
    // is called first, and only afterwards are the mip levels 1–10 repainted, each with its own
    // colour.
    explicit Levels(Scene& s, int w = 4096, int h = 64) : v(s.Add()) {
        Tile32 store;
        store.Resize(w, h);
        for (int r = 0; r < store.Rows(); ++r)
            for (int c = 0; c < store.Cols(); ++c) store.SetTileColor(c, r, LevelColour(0));
        v.SetImg32(&store, VectorImage);
        for (int k = 1; k <= 10; ++k) {
            Tile32* level = v.mip32.Level(k);
            for (int r = 0; r < level->Rows(); ++r)
                for (int c = 0; c < level->Cols(); ++c) level->SetTileColor(c, r, LevelColour(k));
        }
    }
    CMangaVector& v;
};

TEST(VectorRender, ImagesReadTheLevelOfTheirScale) {
    struct Case {
        double scale;
        int level;
        double width;  // of the copy: the remaining factor times the level's width
        bool exact;    // a plain blit
    } const cases[] = {
        {0.3, 1, 0.6 * 2048, false},
        {0.25, 2, 1024, true},
        {0.6, 0, 0.6 * 4096, false},
        {1.0, 0, 4096, true},
        {0.0005, 0, 0.0005 * 4096, false},
        {0.00098, 9, 0.00098 * 512 * 8, false},
        {0.0009765625, 0, 4, false},  // 0.5^10: the store itself
    };
    for (const Case& c : cases) {
        Scene s;
        Levels img(s);
        CRenderVectorInfo info;
        info.sx = info.sy = c.scale;
        // The output is 4200 wide, so the 4096-pixel copy at scale 1 fits within the image.
        const CImage32 out = Render(img.v, 4200, 4, info);
        EXPECT_EQ(out.PixelGet(0, 0).value, Levels::LevelColour(c.level).value) << c.scale;
        if (c.exact)
            EXPECT_EQ(CoveredInRow(out, 0), c.width) << c.scale;
        else
            EXPECT_NEAR(CoveredInRow(out, 0), c.width, 1.0) << c.scale;
    }
}

TEST(VectorRender, OneBitImagesPaintTheirCoverageInTheObjectsColour) {
    struct Case {
        double scale;
        uint8_t alpha;  // 255 from the store, 128 from the first level
        int width;
    } const cases[] = {{0.8, 255, 204}, {0.4, 128, 102}, {1.0, 255, 256}};
    for (const Case& c : cases) {
        Scene s;
        CMangaVector& v = s.Add();
        Tile1 bits;
        bits.Resize(256, 8);
        bits.SetTileColor(0, 0, TBpp1(1));
        bits.SetTileColor(1, 0, TBpp1(1));
        v.SetImg1(&bits, VectorImage);
        v.prop.color = TBpp32(0xFFFF0000u);
        // Only level 1's first tile is changed to 128, so a drawing read from level 1 shows alpha
        // near 128 at (0, 0).
        v.mip1.Level(1)->SetTileColor(0, 0, TBpp8(128));
        CRenderVectorInfo info;
        info.sx = info.sy = c.scale;
        const CImage32 out = Render(v, 300, 4, info);
        EXPECT_EQ(out.PixelGet(0, 0).value & 0xFFFFFFu, 0xFF0000u) << c.scale;
        EXPECT_NEAR(out.PixelGet(0, 0).a, c.alpha, 1) << c.scale;
        EXPECT_NEAR(CoveredInRow(out, 0), c.width, 1) << c.scale;
    }
}

TEST(VectorRender, RepeatedImagesLieEdgeToEdgeAndTheOutlineHoldsTheFirstCopy) {
    Scene s;
    CMangaVector& v = s.Add();
    CImage32 tile = Output(10, 5, 0xFF00AA00u);
    v.SetImg32(&tile, VectorImage);
    v.rect.x = 7;
    v.rect.y = 3;
    v.prop.repeatx = 3;
    v.prop.repeaty = 2;
    const CImage32 out = Render(v, 60, 30);
    // 3 × 2 copies of 10 × 5 give 300 pixels. The last one ends at (7 + 29, 3 + 9) = (36, 12).
    EXPECT_EQ(Covered(out), 300);
    EXPECT_EQ(out.PixelGet(7, 3).value, 0xFF00AA00u);
    EXPECT_EQ(out.PixelGet(36, 12).value, 0xFF00AA00u);
    EXPECT_EQ(out.PixelGet(37, 12).a, 0);
    ASSERT_EQ(v.cache.outline.size(), 9u);
    // (7 + 10, 3 + 5) is the far corner of the first copy, not of all six.
    EXPECT_EQ(v.cache.outline[4].x, 17);
    EXPECT_EQ(v.cache.outline[4].y, 8);

    // Copies far beyond the image cost nothing and change nothing.
    v.prop.repeatx = 1 << 30;
    v.prop.repeaty = 1 << 30;
    // The copies fill columns 7–59 and rows 3–29, which is 53 × 27 = 1431 pixels. This is written
    // as the image minus the strips left of and above the origin.
    EXPECT_EQ(Covered(Render(v, 60, 30)), 60 * 30 - (7 * 30 + 3 * 53));

    // A scale or zoom that is not a finite positive number draws nothing.
    v.prop.repeatx = v.prop.repeaty = 1;
    for (double z : std::vector<double>{0.0, -1.0, std::nan(""), INFINITY}) {
        v.prop.zoomx = z;
        EXPECT_EQ(Covered(Render(v, 60, 30)), 0) << z;
        // zoomx is restored before sy is tested, so each check fails for one cause only.
        v.prop.zoomx = 1;
        CRenderVectorInfo info;
        info.sy = z;
        EXPECT_EQ(Covered(Render(v, 60, 30, info)), 0) << z;
    }
}

TEST(VectorRender, TextIsItsImageUnlessSkipped) {
    Scene s;
    CMangaVector& t = s.Add();
    CImage32 text = Output(20, 8, 0xFF101010u);
    t.SetImg32(&text, VectorText);
    t.prop.dpi = 300;  // text ignores the image resolution and the zoom
    t.prop.zoomx = 3;
    t.rect.x = 5;
    CImage32 out = Render(t, 40, 20);
    // The 20 × 8 text image keeps its 160 pixels, despite the dpi of 300 and the zoom of 3.
    EXPECT_EQ(Covered(out), 160);
    CRenderVectorInfo info;
    info.skipText = true;
    Reset(out, 40, 20, 0x11223344u);
    // With skipText the call still reports true. The background must stay as it was, and the
    // cached outline is left empty.
    EXPECT_TRUE(t.RenderObject(&out, &info));
    EXPECT_TRUE(SamePixels(out, Output(40, 20, 0x11223344u)));
    EXPECT_TRUE(t.cache.outline.empty());
}

TEST(VectorRender, ThreeDScenesDrawOnlyOnTheCallingThreadAndInsideTheImage) {
    Scene s;
    CMangaAlign align;
    s.doc.core.align = &align;
    CMangaVector& v = s.Add();
    v.Set3D(L"scene");
    v.rect = {-700, 10, 640, 480};
    CRenderVectorInfo info;
    info.dx = 2;
    CImage32 out = Output(100, 60);
    // The rect spans −700 to −60, which the dx of 2 moves to −698 to −58, all left of column 0.
    // The call returns false and draws nothing, yet it still records the shifted origin.
    EXPECT_FALSE(v.RenderObject(&out, &info)) << "wholly left of the image";
    EXPECT_EQ(Covered(out), 0);
    EXPECT_EQ(v.sceneOrigin[0], -698);
    EXPECT_EQ(v.sceneOrigin[1], 10);

    v.rect = {-600, 10, 640, 480};
    info.anchors = true;
    align.SetBrush(AlignBrushPerspective);
    EXPECT_TRUE(v.RenderObject(&out, &info));
    // The shifted span −598 to 42 is clipped to columns 0–41, and the 480 rows to the 50 left
    // below row 10. That gives 42 × 50 covered pixels, with the clip offset at −598.
    EXPECT_EQ(v.lastScreenRect, NRECT(0, 10, 42, 50));
    EXPECT_EQ(v.sceneClipOffset[0], -598);
    EXPECT_EQ(v.sceneClipOffset[1], 0);
    EXPECT_TRUE(v.scene.guide);
    EXPECT_TRUE(v.scene.dimming);
    EXPECT_EQ(Covered(out), 42 * 50);
    EXPECT_EQ(out.PixelGet(0, 10).a, 255);

    // Workers and the layer's own image never draw scenes.
    CMangaVectorCache cache;
    v.UpdateEdgeCache(cache, &info);
    Reset(out, 100, 60);
    EXPECT_TRUE(v.RenderObjectMT(&out, &info, cache, 0));
    info.hideGuides = true;
    EXPECT_TRUE(v.RenderObjectMT(&out, &info, cache, -1));
    EXPECT_EQ(Covered(out), 0);
}

// Every kind at once, drawn whole and then in 12 bands through the workers,
// each band with its own cache and slot, must give the same pixels.
TEST(VectorRender, TwelveBandsOnWorkersEqualOneDrawing) {
    Scene s(300, 260);
    s.Add().SetEllipse(20, 30, 150, 90);
    s.objects.back()->prop.aa = true;
    s.Add().SetRect(40, 100, 120, 80);
    s.objects.back()->rot = 0.4;
    s.objects.back()->prop.alpha = 150;
    s.Add().SetFrame({{10, 10}, {280, 20}, {270, 250}, {15, 240}}, 6);
    s.Add().SetLine({{0, 250}, {150, 5}, {299, 200}}, false, 1, 5);
    s.objects.back()->prop.aa = true;
    CMangaVector& img = s.Add();
    Tile8 grey;
    grey.Resize(500, 300);
    kvtest::PaintFixture(grey, 0, 0, 500, 300);
    img.SetImg8(&grey, VectorImage);
    img.prop.zoomx = 0.37;
    img.prop.zoomy = 0.61;
    img.prop.repeatx = 2;
    img.rect.x = 33;
    img.rect.y = 41;
    CMangaVector& bits = s.Add();
    Tile1 b;
    b.Resize(200, 150);
    kvtest::PaintFixture(b, 0, 0, 200, 150);
    bits.SetImg1(&b, VectorText);
    bits.rect.x = 70;
    bits.rect.y = 90;
    s.Add().SetComic(L"page");
    s.doc.core.SetDpi(40);

    CRenderVectorInfo info;
    info.sx = 0.9;
    info.sy = 1.1;
    info.ox = 3;
    const int w = 300, h = 260;
    CImage32 whole = Output(w, h);
    for (auto& v : s.objects) v->RenderObject(&whole, &info);

    struct Band {
        Scene* scene;
        CRenderVectorInfo info;
        CImage32 image;
        int top;
    };
    // Rounds up, so the bands cover every row. With 12 threads this gives 22 rows; the last band
    // starts at 242, and its final 4 rows lie below the image and are not compared.
    const int bandHeight = (h + kNRunThreads - 1) / kNRunThreads;
    std::vector<Band> bands(kNRunThreads);
    std::vector<void*> list;
    for (int k = 0; k < kNRunThreads; ++k) {
        bands[k].scene = &s;
        bands[k].info = info;
        bands[k].top = k * bandHeight;
        // Each band's info is shifted up by its top, so band row 0 draws document row top.
        bands[k].info.oy = info.oy - bands[k].top;
        Reset(bands[k].image, w, bandHeight);
        list.push_back(&bands[k]);
    }
    NRunInfo run([](void* record) {
        int slot = 0, threads = 0, id = 0;
        // The lambda captures nothing, so it takes its band from the record. The slot it is given
        // is passed on to RenderObjectMT.
        auto* band = static_cast<Band*>(GetParallelFuncParam(record, slot, threads, id));
        for (auto& v : band->scene->objects) {
            // A fresh cache per object and per band, so no two workers share one.
            CMangaVectorCache cache;
            v->UpdateEdgeCache(cache, &band->info);
            v->RenderObjectMT(&band->image, &band->info, cache, slot);
        }
    });
    NRun(&run, list);
    for (const Band& band : bands) {
        for (int y = 0; y < bandHeight && band.top + y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(band.image.PixelGet(x, y).value, whole.PixelGet(x, band.top + y).value)
                    << x << ", " << band.top + y;
    }
    // Guards against a pass where both drawings are empty and so trivially equal.
    EXPECT_GT(Covered(whole), w * h / 3);
}

TEST(VectorRender, ALayerDrawsItsVisibleObjectsScaledToTheImage) {
    kvtest::TestDoc doc(200, 100);
    CMangaLayer layer;
    doc.Add(layer, LayerTypeVector);
    CMangaVector* box = layer.objects.add(nullptr);
    box->SetParent(&doc.core);
    box->SetRect(20, 10, 60, 40);
    box->prop.color = kInk;
    CMangaVector* hidden = layer.objects.add(nullptr);
    hidden->SetParent(&doc.core);
    hidden->SetRect(0, 0, 200, 100);
    hidden->prop.visible = false;
    CMangaVector* ellipse = layer.objects.add(nullptr);
    ellipse->SetParent(&doc.core);
    ellipse->SetEllipse(120, 20, 60, 60);

    // The 200 × 100 document is drawn into 100 × 50, so the layer scales by 0.5. The box becomes
    // columns 10–39 and rows 5–24, and the ellipse is centred at (75, 25).
    CImage32 half = Output(100, 50);
    layer.SetAA(LayerAAOn);
    layer.RenderObjects(&half);
    EXPECT_EQ(half.PixelGet(10, 5).value, kInk.value);
    EXPECT_EQ(half.PixelGet(39, 24).value, kInk.value);
    EXPECT_EQ(half.PixelGet(40, 24).a, 0);
    EXPECT_EQ(half.PixelGet(9, 5).a, 0) << "the hidden object is not drawn";
    EXPECT_EQ(half.PixelGet(75, 25).a, 255);
    EXPECT_GT(Partial(half), 0) << "the layer asks for anti-aliasing";
    Reset(half, 100, 50);
    // With LayerAAOff the layer's choice overrides the ellipse's own aa flag. The ellipse stays
    // sharp but is still drawn, so more than the box's 30 × 20 pixels are covered.
    layer.SetAA(LayerAAOff);
    ellipse->prop.aa = true;
    layer.RenderObjects(&half);
    EXPECT_EQ(Partial(half), 0);
    EXPECT_GT(Covered(half), 30 * 20);
}

}  // namespace
}  // namespace neet
