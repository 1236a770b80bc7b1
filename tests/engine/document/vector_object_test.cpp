/*
 * Tests the vector objects of a document and the layer overlay. The properties are covered first:
 * their defaults and which kinds each predicate accepts. Then come the makers and copying, the
 * area and handle boxes, turns, flips, moves, resampling and grid snapping, 3D scenes and anchors.
 * Text objects are drawn through UpdateText. Most cases build a fresh Canvas, a 1000 × 800
 * document at 600 dpi with one parented object, so no state carries between cases; Plain, Words
 * and Inked32 build the images and balloons and count their inked pixels.
 */
#include "engine/document/vector_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "document_test_support.h"
#include "engine/document/align.h"
#include "engine/document/grid.h"
#include "engine/document/layer_overlay.h"

namespace neet {
namespace {

using kvtest::PaintFixture;
using kvtest::SameStoreAndLevels;
using kvtest::SameTiles;

// Non-default values are set before Init, so each check shows that Init overwrites a field rather
// than leaving the constructor's value in place.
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
    // The comic template test reads the outer sizes, cutSize and openOffset as centimetres through
    // Cm2Pixel; a B5-like page of 22 × 31 with a 0.5 cut.
    EXPECT_EQ(p.innerWidth, 18.0);
    EXPECT_EQ(p.innerHeight, 27.0);
    EXPECT_EQ(p.outerWidth, 22.0);
    EXPECT_EQ(p.outerHeight, 31.0);
    EXPECT_EQ(p.cutSize, 0.5);
    EXPECT_EQ(p.openOffset, 0.0);
}

// Each string holds one character per kind index, and '1' means the predicate accepts that kind.
// For example, Movable rejects only kind 11, and TypeStroke accepts only kind 9.
TEST(CMangaVectorProp, KindPredicates) {
    // One character per kind 0 … 13.
    struct Case {
        const char* name;
        // A pointer to a const member predicate, so that one loop can drive every predicate over
        // all fourteen kinds.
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
            // Each kind is tried on a freshly constructed prop, so only the type differs between
            // calls.
            EXPECT_EQ((p.*c.pred)(), c.kinds[k] == '1') << c.name << " kind " << k;
        }
    }
    // CanMoveCenter is an object-level check: a comic template refuses it, while an image accepts
    // it.
    CMangaVector v;
    v.prop.type = VectorComic;
    EXPECT_FALSE(v.CanMoveCenter());
    v.prop.type = VectorImage;
    EXPECT_TRUE(v.CanMoveCenter());
}

// A new object has no parent core, no pixel depth and a null box. Its level chains start empty:
// width 1 for 32-bit, no tiles for 1-bit.
TEST(CMangaVector, ANewObject) {
    CMangaVector v;
    EXPECT_EQ(v.core, nullptr);
    EXPECT_EQ(v.bpp, 0);
    EXPECT_TRUE(v.rect.IsNull());
    EXPECT_TRUE(v.lastScreenRect.IsNull());
    EXPECT_EQ(v.rot, 0.0);
    EXPECT_EQ(v.pendingRotation, 0.0);
    // The 1-bit level chain refers to the object's own store, so a copy's levels must be rebuilt
    // over the copy's store; the copy test compares them against the source's.
    EXPECT_EQ(v.mip1.Base(), &v.image1);
    for (int k = 1; k <= 10; ++k) {
        EXPECT_EQ(v.mip32.Level(k)->Width(), 1) << k;
        EXPECT_EQ(v.mip1.Level(k)->AllocatedTileCount(), 0) << k;
    }
    // Render info defaults to unit scale, no offset and no active vertex (-1), with all optional
    // drawing switches off.
    CRenderVectorInfo info;
    EXPECT_EQ(info.sx, 1.0);
    EXPECT_EQ(info.sy, 1.0);
    EXPECT_EQ(info.activeVertex, -1);
    EXPECT_EQ(info.ox, 0.0);
    EXPECT_FALSE(info.anchors || info.hideGuides || info.skipText || info.frameEdit);
}

// The same source is copied once per pixel depth, to show that bpp alone picks which of the three
// stores travels.
TEST(CMangaVector, CopyOfAnImageObjectCarriesItsStoreAndRebuildsItsLevels) {
    struct Case {
        int bpp;
    } const cases[] = {{32}, {8}, {1}};
    for (const Case& c : cases) {
        // A made-up address that is only compared against dst.core below.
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
        // A small 3 × 2 thumbnail filled with 77, checked at its far corner to show that
        // thumbnails are carried too.
        src.thumb8.Resize(3, 2);
        src.thumb8.Fill(TBpp8(77));
        src.image32.Resize(260, 140);
        src.image8.Resize(260, 140);
        src.image1.Resize(260, 140);
        src.mip32.Resize();
        src.mip8.Resize();
        src.mip1.Resize();
        // The same fixture is painted into all three stores, and their levels are then updated.
        // Only the depth named by bpp should match after the copy, because the others hold
        // identical pixels in the source.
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

// Copy carries the balloon for text and the stroke points for strokes, but not the other way
// round.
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
    // A stroke's balloon line is dropped by Copy, so the copy ends up with zero lines.
    stroke.balloon.AddLine(L"not copied");
    CMangaVector s2;
    s2.Copy(&stroke, nullptr);
    ASSERT_EQ(s2.strokePoints.size(), 2u);
    // The second point's pressure of 1 survives the copy, not just its position.
    EXPECT_EQ(s2.strokePoints[1].p, 1.0);
    EXPECT_EQ(s2.balloon.LineNum(), 0);
}

// An object of a 1000 × 800 canvas at 600 dpi.
struct Canvas {
    // The object is parented to the document's core, so canvas-relative operations such as
    // MoveCenter, turns and the comic template's area use the 1000 × 800 size.
    Canvas(int w = 1000, int h = 800) : doc(w, h) { v.SetParent(&doc.core); }
    kvtest::TestDoc doc;
    CMangaVector v;
};

// A w × h image of one colour.
CImage32 Plain(int w, int h, uint32_t c = 0xFF336699u) {
    CImage32 img;
    img.Resize(w, h);
    img.Fill(TBpp32(c));
    return img;
}

TEST(CMangaVector, MakersSetTheKindAndTruncateBoxes) {
    Canvas c;
    // Negative sizes flip the box: x 10 + (−5) = 5 with width 5, and y 20 + (−8) = 12 with height
    // 8.
    c.v.SetFrameRect(10, 20, -5, -8, 3);
    EXPECT_EQ(c.v.prop.type, VectorFrameRect);
    EXPECT_EQ(c.v.rect, NRECT(5, 12, 5, 8));
    EXPECT_EQ(c.v.prop.lineWidth, 3);

    // Values from files: truncated toward zero, saturated, NaN as 0.
    c.v.SetRect(1.9, -2.7, 3.5, std::nan(""));
    EXPECT_EQ(c.v.prop.type, VectorRect);
    // 1.9 → 1 and −2.7 → −2 by truncation toward zero; 3.5 → 3; NaN → 0.
    EXPECT_EQ(c.v.rect, NRECT(1, -2, 3, 0));
    c.v.SetEllipse(1e300, -1e300, 4, 4);
    EXPECT_EQ(c.v.prop.type, VectorEllipse);
    // ±1e300 saturate to ±2^30 rather than wrapping.
    EXPECT_EQ(c.v.rect.x, 1 << 30);
    EXPECT_EQ(c.v.rect.y, -(1 << 30));

    // The polygon's flag rounds; the fill rule stays as it was.
    c.v.prop.oddEven = true;
    // The arguments are the vertices, the rounding flag and the rounding rate.
    c.v.SetPolygon({{0, 0}, {4, 0}, {0, 4}}, true, 0.5);
    EXPECT_EQ(c.v.prop.type, VectorPolygon);
    EXPECT_TRUE(c.v.prop.round);
    EXPECT_TRUE(c.v.prop.oddEven);
    EXPECT_EQ(c.v.prop.roundRate, 0.5);
    EXPECT_EQ(c.v.vertices.size(), 3u);

    // A line width of 4.9 is truncated to 4.
    c.v.SetLine({{0, 0}, {9, 9}}, false, 1.0, 4.9);
    EXPECT_EQ(c.v.prop.type, VectorLine);
    EXPECT_EQ(c.v.prop.lineWidth, 4);
    // The arguments are the points, the width (2.5 → 2), m and the stroke flag.
    c.v.SetStroke({{1, 2, 0.5}}, 2.5, 0.25, false);
    EXPECT_EQ(c.v.prop.type, VectorStroke);
    EXPECT_EQ(c.v.prop.lineWidth, 2);
    EXPECT_EQ(c.v.prop.m, 0.25);
    EXPECT_FALSE(c.v.prop.strokeFlag);

    // Set3D gives a default 640 × 480 box and a new, empty object list, which the scene refers to.
    c.v.Set3D(L"scene");
    EXPECT_EQ(c.v.prop.type, Vector3D);
    EXPECT_EQ(c.v.prop.name, L"scene");
    EXPECT_EQ(c.v.rect, NRECT(0, 0, 640, 480));
    ASSERT_NE(c.v.objects3D, nullptr);
    EXPECT_EQ(c.v.scene.objects, c.v.objects3D.get());
    EXPECT_EQ(c.v.objects3D->Count(), 0);

    // The raw file bytes and their name are kept as sourceData and sourceName.
    const uint8_t bytes[] = {1, 2, 3};
    c.v.SetImg32Data(bytes, 3, L"a.png");
    EXPECT_EQ(c.v.sourceData.size(), 3u);
    EXPECT_EQ(c.v.sourceName, L"a.png");
}

TEST(CMangaVector, SetImgCopiesTheImageAsTheStoreOfItsDepth) {
    Canvas c;
    CImage8 grey;
    grey.Resize(300, 20);
    grey.Fill(TBpp8(0));
    grey.PixelSetNC(299, 19, TBpp8(200));
    c.v.rect = {7, 9, 1, 1};
    // The earlier box {7, 9, 1, 1} is replaced by the image's own size at the origin.
    c.v.SetImg8(&grey, VectorImage);
    EXPECT_EQ(c.v.prop.type, VectorImage);
    EXPECT_EQ(c.v.bpp, 8);
    EXPECT_EQ(c.v.rect, NRECT(0, 0, 300, 20));
    EXPECT_EQ(c.v.image8.PixelGet(299, 19).value, 200);
    EXPECT_EQ(c.v.mip8.Level(1)->Width(), 150);
    // Level 1 halves 300 × 20 to 150 × 10. Its pixel (149, 9) averages one 200 and three 0s, which
    // gives 50.
    EXPECT_EQ(c.v.mip8.Level(1)->PixelGet(149, 9).value, 50) << "levels rebuilt";
    // The 300 × 20 image fits a 40-pixel thumbnail as 40 × trunc(20 · 40 / 300 = 2.67) = 40 × 2.
    EXPECT_EQ(c.v.thumb8.Width(), 40) << "thumbnails sized";
    EXPECT_EQ(c.v.thumb8.Height(), 2);

    Tile1 bits;
    bits.Resize(10, 10);
    kvtest::FillRect(bits, 0, 0, 10, 5, TBpp1(1));
    // A 1-bit store keeps its thumbnail in thumb8, so ThumbBpp reports 8 rather than 1.
    c.v.SetImg1(&bits, VectorText);
    EXPECT_EQ(c.v.prop.type, VectorText);
    EXPECT_EQ(c.v.bpp, 1);
    EXPECT_TRUE(SameTiles(c.v.image1, bits));
    EXPECT_EQ(c.v.ThumbBpp(), 8);
}

// Worked rows: the box's vertex pixels span 0 … 100 and 0 … 40, which is 101 × 41. Rounding grows
// this by an eighth on each side: 101 / 8 → 12 and 41 / 8 → 5, which gives (−12, −5, 125, 51). A
// line of width 3 grows by 3 on each side, to 107 × 47. Empty or kindless objects fall back to a 1
// × 1 box at the origin, and the comic template takes the whole canvas.
TEST(CMangaVector, RegionRectTable) {
    const std::vector<CVector2<double>> box = {{0, 0}, {100, 0}, {100, 40}, {0, 40}};
    struct Case {
        const char* name;
        int type;
        std::vector<CVector2<double>> vertices;
        bool round;
        int lineWidth;
        NRECT rect;
        NRECT want;
    } const cases[] = {
        {"empty polygon", VectorPolygon, {}, false, 1, {}, {0, 0, 1, 1}},
        {"frame without vertices", VectorFrame, {}, false, 5, {}, {0, 0, 1, 1}},
        {"polygon: the vertex pixels", VectorPolygon, box, false, 1, {}, {0, 0, 101, 41}},
        {"rounded polygon grows by an eighth", VectorPolygon, box, true, 1, {}, {-12, -5, 125, 51}},
        {"line grows by its width", VectorLine, box, false, 3, {}, {-3, -3, 107, 47}},
        {"frame does not grow", VectorFrame, box, false, 3, {}, {0, 0, 101, 41}},
        {"rectangle", VectorRect, {}, false, 1, {5, 6, 7, 8}, {5, 6, 7, 8}},
        {"box of no width", VectorEllipse, {}, false, 1, {5, 6, 0, 8}, {5, 6, 1, 8}},
        {"comic template: the canvas", VectorComic, {}, false, 1, {5, 6, 7, 8}, {0, 0, 1000, 800}},
        {"no kind", VectorUnused, box, false, 1, {5, 6, 7, 8}, {0, 0, 1, 1}},
        {"points from a damaged file",
         VectorPolygon,
         {{-1e300, 0}, {1e300, std::nan("")}},
         false,
         1,
         {},
         {-(1 << 30), 0, 1 << 30, 1}},
    };
    // Every row starts from a fresh Canvas, so the 1000 × 800 size is what the comic row expects.
    for (const Case& k : cases) {
        Canvas c;
        c.v.prop.type = k.type;
        c.v.vertices = k.vertices;
        c.v.prop.round = k.round;
        c.v.prop.lineWidth = k.lineWidth;
        c.v.rect = k.rect;
        EXPECT_EQ(c.v.RegionRect(), k.want) << k.name;
    }
    Canvas c;
    c.v.prop.type = VectorRect;
    c.v.rect = {10, 20, 31, 41};
    double x = 0, y = 0;
    // The centre is the box's corner plus half its size in integer division: 41 / 2 = 20, so y is
    // 40.
    EXPECT_TRUE(c.v.RegionCenter(&x, &y));
    EXPECT_EQ(x, 25);  // 10 + 31 / 2 in whole pixels
    EXPECT_EQ(y, 40);
}

// The canvas is 600 dpi. A 100 × 50 image at 300 dpi covers 200 × 100 canvas pixels, and repeatx
// multiplies the area but not the handle box. A dpi of 0 or a negative dpi is taken as 600. Zoom
// scales the extent: 1.5 gives 150 × 75.
TEST(CMangaVector, AnImageCoversItsCopiesAtTheCanvasResolution) {
    struct Case {
        int dpi;
        double zoom;
        int repeatX;
        NRECT region;
        NRECT handles;
    } const cases[] = {
        {300, 1.0, 2, {30, 40, 400, 100}, {30, 40, 200, 100}},
        {600, 1.5, 1, {30, 40, 150, 75}, {30, 40, 150, 75}},
        {0, 1.0, 1, {30, 40, 100, 50}, {30, 40, 100, 50}},  // no resolution: 600
        {-5, 1.0, 3, {30, 40, 300, 50}, {30, 40, 100, 50}},
    };
    for (const Case& k : cases) {
        Canvas c;
        const CImage32 img = Plain(100, 50);
        c.v.SetImg32(&img, VectorImage);
        c.v.rect.x = 30;
        c.v.rect.y = 40;
        c.v.prop.dpi = k.dpi;
        c.v.prop.zoomx = c.v.prop.zoomy = k.zoom;
        c.v.prop.repeatx = k.repeatX;
        EXPECT_EQ(c.v.RegionRect(), k.region) << k.dpi;
        EXPECT_EQ(c.v.RectVertexRect(), k.handles) << k.dpi;
    }
    // One copy at 300 dpi is 200 × 100. Its eight handles run clockwise from the top-left corner,
    // alternating corners and edge midpoints.
    Canvas c;
    const CImage32 img = Plain(100, 50);
    c.v.SetImg32(&img, VectorImage);
    c.v.prop.dpi = 300;
    const CVector2<double> handles[] = {{0, 0},     {100, 0},   {200, 0}, {200, 50},
                                        {200, 100}, {100, 100}, {0, 100}, {0, 50}};
    for (int i = 0; i < CMangaVector::RectVertexMax(); ++i) {
        EXPECT_EQ(c.v.RectVertex(i).x, handles[i].x) << i;
        EXPECT_EQ(c.v.RectVertex(i).y, handles[i].y) << i;
    }
    // An index outside 0 … 7 yields the zero point instead of reading past the table.
    EXPECT_EQ(c.v.RectVertex(8).x, 0.0);
    EXPECT_EQ(c.v.RectVertex(-1).y, 0.0);
}

// The canvas is 1000 wide and 800 high. RotRight maps the box (100, 50, 200, 100) to x = 800 − (50
// + 100) = 650, y = 100 with the sides swapped. RotLeft maps it to x = 50, y = 1000 − (100 + 200)
// = 700. Flips mirror the box across the canvas. The vertex (100, 50) follows the same maps.
TEST(CMangaVector, TurnsAndFlipsFollowTheCanvas) {
    struct Case {
        const char* name;
        void (CMangaVector::*op)();
        NRECT box;                // a rectangle (100, 50, 200, 100)
        CVector2<double> vertex;  // the point (100, 50)
        int thumbW;               // of a 30 × 10 thumbnail
    } const cases[] = {
        {"RotRight", &CMangaVector::RotRight, {650, 100, 100, 200}, {750, 100}, 10},
        {"RotLeft", &CMangaVector::RotLeft, {50, 700, 100, 200}, {50, 900}, 10},
        {"Rot180", &CMangaVector::Rot180, {700, 650, 200, 100}, {900, 750}, 30},
        {"Mirror", &CMangaVector::Mirror, {700, 50, 200, 100}, {900, 50}, 30},
        {"UpsideDown", &CMangaVector::UpsideDown, {100, 650, 200, 100}, {100, 750}, 30},
    };
    for (const Case& k : cases) {
        Canvas c;
        c.v.prop.type = VectorRect;
        c.v.rect = {100, 50, 200, 100};
        // rot is a free angle that these turns and flips leave untouched.
        c.v.rot = 0.5;
        c.v.thumb32.Resize(30, 10);
        c.v.thumb32.Fill(TBpp32(0u));
        // A red corner marks the thumbnail's orientation: after any of these operations it has
        // moved away from (0, 0).
        c.v.thumb32.PixelSetNC(0, 0, TBpp32(0xFFFF0000u));
        (c.v.*k.op)();
        EXPECT_EQ(c.v.rect, k.box) << k.name;
        EXPECT_EQ(c.v.rot, 0.5) << k.name << ": never turned";
        EXPECT_EQ(c.v.thumb32.Width(), k.thumbW) << k.name;
        EXPECT_EQ(c.v.thumb32.PixelGet(0, 0).value, 0u) << k.name << ": the thumbnail's corner moved";

        // Vertex kinds move their points; a stroke moves its points and keeps each point's
        // pressure.
        for (int type : {VectorPolygon, VectorFrame, VectorLine, VectorStroke}) {
            Canvas p;
            p.v.prop.type = type;
            p.v.vertices = {{100, 50}};
            p.v.strokePoints = {{100, 50, 0.75}};
            (p.v.*k.op)();
            const CVector2<double> got = type == VectorStroke
                                             ? CVector2<double>(p.v.strokePoints[0].x, p.v.strokePoints[0].y)
                                             : p.v.vertices[0];
            EXPECT_EQ(got.x, k.vertex.x) << k.name << " kind " << type;
            EXPECT_EQ(got.y, k.vertex.y) << k.name << " kind " << type;
            EXPECT_EQ(p.v.strokePoints[0].p, 0.75);
        }

        // A comic template stays where it is; its thumbnails turn all the same.
        Canvas t;
        t.v.SetComic(L"page");
        t.v.rect = {1, 2, 3, 4};
        const int w = t.v.thumb32.Width();
        (t.v.*k.op)();
        EXPECT_EQ(t.v.rect, NRECT(1, 2, 3, 4)) << k.name;
        // A single page's 28 × 40 thumbnail becomes 40 wide after a quarter turn; a half turn or
        // flip keeps the width.
        EXPECT_EQ(t.v.thumb32.Width(), k.thumbW == 10 ? 40 : w) << k.name;
    }
}

// At 300 dpi on the 600 dpi canvas, one 40 × 10 copy spans 80 × 20 canvas pixels. RotRight places
// x at 800 − (20 + 20) = 760 and y at the old x of 10, using one copy's height of 20, not all
// three copies. The box's size is the turned store's 10 × 40.
TEST(CMangaVector, TurningAnImageTurnsEveryStoreAndPlacesOneCopy) {
    Canvas c;
    CImage32 img = Plain(40, 10);
    img.PixelSetNC(0, 0, TBpp32(0xFFFF0000u));
    c.v.SetImg32(&img, VectorImage);
    c.v.image8.Resize(40, 10);  // not named by bpp, turned all the same
    c.v.prop.dpi = 300;         // one copy spans 80 × 20 canvas pixels
    c.v.prop.repeatx = 3;
    c.v.rect.x = 10;
    c.v.rect.y = 20;
    c.v.RotRight();
    EXPECT_EQ(c.v.rect, NRECT(800 - (20 + 20), 10, 10, 40));
    EXPECT_EQ(c.v.image32.Width(), 10);
    // The red pixel at (0, 0) lands at (9, 0), the top-right corner, after a clockwise quarter
    // turn.
    EXPECT_EQ(c.v.image32.PixelGet(9, 0).value, 0xFFFF0000u);
    EXPECT_EQ(c.v.image8.Width(), 10);
    EXPECT_EQ(c.v.mip32.Level(1)->Width(), 6) << "levels follow the turned store";
    EXPECT_EQ(c.v.thumb32.Width(), 10);
    EXPECT_EQ(c.v.thumb32.Height(), 40);
}

TEST(CMangaVector, MoveRotateCentreAndResample) {
    // With a 100 × 60 canvas, its centre is (50, 30).
    Canvas c(100, 60);
    c.v.prop.type = VectorRect;
    c.v.rect = {0, 0, 5, 7};
    c.v.MoveCenter();
    EXPECT_EQ(c.v.rect.x, 48);  // 50 − 5 / 2
    // 30 − 7 / 2 = 30 − 3 = 27 in integer division.
    EXPECT_EQ(c.v.rect.y, 27);
    c.v.MoveOffset(-50, 3);
    EXPECT_EQ(c.v.rect, NRECT(-2, 30, 5, 7));
    c.v.rect.x = (1 << 30) - 1;
    c.v.MoveOffset(10, 0);
    EXPECT_EQ(c.v.rect.x, 1 << 30) << "saturates";

    c.v.SetPolygon({{10, 10}, {30, 10}, {30, 20}}, false, 1);
    c.v.MoveCenter();  // the mean (23.33, 13.33) moves to (50, 30)
    EXPECT_NEAR(c.v.vertices[0].x, 36.667, 1e-3);
    EXPECT_NEAR(c.v.vertices[0].y, 26.667, 1e-3);
    // Vertex 1 was (30, 10) + (26.67, 16.67) = (56.67, 26.67). A quarter turn about (0, 0) maps
    // (x, y) to (−y, x).
    c.v.AddRoting(std::numbers::pi / 2, 0, 0);
    EXPECT_NEAR(c.v.vertices[1].x, -26.667, 1e-3);  // (56.67, 26.67) turned a quarter
    EXPECT_NEAR(c.v.vertices[1].y, 56.667, 1e-3);

    // Boxes do not turn.
    c.v.SetRect(1, 2, 3, 4);
    c.v.AddRoting(1.0, 5, 5);
    EXPECT_EQ(c.v.rect, NRECT(1, 2, 3, 4));

    // Resample by 2 × 2 from the box {10, 20, 30, 40} and the vertices (10, 20) and (15, 30).
    // Without keepCorner everything is scaled about the origin; with it, the first point or corner
    // stays put. An image keeps its box and doubles its zoom instead. Text moves but keeps its
    // size. The comic template does not change. Only lines and strokes double their width.
    struct Case {
        int type;
        bool keepCorner;
        NRECT rect;
        double zoom;
        CVector2<double> first;
        int lineWidth;
    } const cases[] = {
        {VectorRect, false, {20, 40, 60, 80}, 1.0, {}, 4},
        {VectorRect, true, {10, 20, 60, 80}, 1.0, {}, 4},
        {VectorImage, false, {20, 40, 30, 40}, 2.0, {}, 4},
        {VectorText, false, {20, 40, 30, 40}, 1.0, {}, 4},
        {VectorComic, false, {10, 20, 30, 40}, 1.0, {}, 4},
        {VectorPolygon, false, {10, 20, 30, 40}, 1.0, {20, 40}, 4},
        {VectorPolygon, true, {10, 20, 30, 40}, 1.0, {10, 20}, 4},
        {VectorLine, true, {10, 20, 30, 40}, 1.0, {10, 20}, 8},
        {VectorStroke, false, {10, 20, 30, 40}, 1.0, {20, 40}, 8},
    };
    for (const Case& k : cases) {
        Canvas r;
        r.v.prop.type = k.type;
        r.v.rect = {10, 20, 30, 40};
        r.v.prop.lineWidth = 4;
        r.v.vertices = {{10, 20}, {15, 30}};
        r.v.strokePoints = {{10, 20, 1}, {15, 30, 1}};
        r.v.Resample(2, 2, k.keepCorner);
        EXPECT_EQ(r.v.rect, k.rect) << k.type << " " << k.keepCorner;
        EXPECT_EQ(r.v.prop.zoomx, k.zoom) << k.type;
        EXPECT_EQ(r.v.prop.lineWidth, k.lineWidth) << k.type;
        if (k.type == VectorPolygon || k.type == VectorLine) {
            EXPECT_EQ(r.v.vertices[0].x, k.first.x) << k.type;
            EXPECT_EQ(r.v.vertices[0].y, k.first.y) << k.type;
            // With the corner kept, 10 + (15 − 10) · 2 = 20; without it, 15 · 2 = 30.
            EXPECT_EQ(r.v.vertices[1].x, k.keepCorner ? 20 : 30) << k.type;
        }
        if (k.type == VectorStroke) EXPECT_EQ(r.v.strokePoints[0].x, k.first.x);
    }
    Canvas bad;
    bad.v.SetRect(10, 10, 10, 10);
    // A NaN factor is taken as 0, which collapses x and w to 0; a factor of 1e300 saturates y and
    // h at 2^30.
    bad.v.Resample(std::nan(""), 1e300, false);
    EXPECT_EQ(bad.v.rect, NRECT(0, 1 << 30, 0, 1 << 30)) << "saturated, NaN as 0";
}

// On a 100-pixel grid, each corner or vertex goes to its nearest grid line: 149 → 100, 251 → 300,
// −149 → −100.
TEST(CMangaVector, SnapOffsetMovesBoxCornersAndVerticesOntoTheGrid) {
    CMangaAlign align;
    CMangaGrid grid;
    grid.SetGridPixel(100, 100);
    align.SetShape(AlignShapeGrid);
    Canvas c;
    c.v.SetRect(149, 251, 10, 10);
    c.v.SnapOffset(&align, &grid, 1.0, 600);
    EXPECT_EQ(c.v.rect, NRECT(100, 300, 10, 10));
    c.v.SetPolygon({{149.2, 251}, {-149, 50}}, false, 1);
    c.v.SnapOffset(&align, &grid, 1.0, 600);
    EXPECT_EQ(c.v.vertices[0].x, 100);
    EXPECT_EQ(c.v.vertices[0].y, 300);
    EXPECT_EQ(c.v.vertices[1].x, -100);
    align.SetShape(AlignShapeOff);
    // With snapping off, line vertices still round to whole pixels: 3.5 → 4 and 2.49 → 2.
    c.v.SetLine({{3.5, 2.49}}, false, 1, 1);
    c.v.SnapOffset(&align, &grid, 1.0, 600);
    EXPECT_EQ(c.v.vertices[0].x, 4);
    EXPECT_EQ(c.v.vertices[0].y, 2);
    c.v.SetStroke({{3.5, 2.49, 1}}, 1, 0, true);
    c.v.SnapOffset(&align, &grid, 1.0, 600);
    EXPECT_EQ(c.v.strokePoints[0].x, 3.5) << "strokes are not snapped";
}

// The copy must own a separate object list, and its scene must point at that list rather than at
// the source's.
TEST(CMangaVector, CopyOfA3DObjectOwnsItsScene) {
    Canvas c;
    c.v.Set3D(L"room");
    c.v.rect = {5, 6, 300, 200};
    SceneAddBox(c.v.objects3D.get(), TBpp32(0xFF00FF00u));
    c.v.scene.culling = true;
    c.v.scene.rx = -0.25;
    c.v.lastScreenRect = {1, 1, 1, 1};

    CMangaVector copy;
    copy.Copy(&c.v, &c.doc.core);
    ASSERT_NE(copy.objects3D, nullptr);
    EXPECT_NE(copy.objects3D.get(), c.v.objects3D.get());
    EXPECT_EQ(copy.scene.objects, copy.objects3D.get());
    EXPECT_EQ(copy.objects3D->Count(), 1);
    EXPECT_TRUE(copy.scene.culling);
    EXPECT_EQ(copy.scene.rx, -0.25);
    EXPECT_EQ(copy.rect, c.v.rect);
    EXPECT_TRUE(copy.lastScreenRect.IsNull()) << "where it was drawn is not copied";
    // Editing the copy's scene leaves the source's alone.
    copy.objects3D->Item(0)->px = 99;
    SceneAddBox(copy.objects3D.get(), TBpp32(0xFF0000FFu));
    EXPECT_EQ(c.v.objects3D->Count(), 1);
    EXPECT_EQ(c.v.objects3D->Item(0)->px, 0);
}

// dx = 5 shifts the anchors, so the triangle's anchors are (5, 0), (15, 0), (15, 20) and again (5,
// 0). Anchor2 lists those four and then the midpoint of each consecutive pair, the last paired
// with the first: (10, 0), (15, 10), (10, 10), (5, 0).
TEST(CMangaVector, AnchorsWithMidpoints) {
    Canvas c;
    c.v.SetPolygon({{0, 0}, {10, 0}, {10, 20}}, false, 1);
    CRenderVectorInfo info;
    info.anchors = true;
    info.dx = 5;
    c.v.UpdateEdgeCache(c.v.cache, &info);
    ASSERT_EQ(c.v.cache.anchors.size(), 4u);  // closed on the first vertex
    EXPECT_EQ(c.v.cache.anchors[1].x, 15);
    const std::vector<CVector2<double>> a = c.v.Anchor2();
    ASSERT_EQ(a.size(), 8u);
    EXPECT_EQ(a[4].x, 10);  // between (5, 0) and (15, 0)
    EXPECT_EQ(a[5].y, 10);
    EXPECT_EQ(a[7].x, 5) << "the last anchor with the first";

    // Without info.anchors the list keeps what it had; lines stay open.
    info.anchors = false;
    c.v.SetLine({{0, 0}, {1, 1}}, false, 1, 1);
    c.v.UpdateEdgeCache(c.v.cache, &info);
    EXPECT_EQ(c.v.cache.anchors.size(), 4u);
    info.anchors = true;
    c.v.UpdateEdgeCache(c.v.cache, &info);
    // A line is open: its two vertices give two anchors, with no closing repeat.
    EXPECT_EQ(c.v.cache.anchors.size(), 2u);
    c.v.SetRect(0, 0, 10, 10);
    c.v.UpdateEdgeCache(c.v.cache, &info);
    EXPECT_EQ(c.v.cache.anchors.size(), 9u);  // eight handles and the first again
}

// A balloon of one line whose size is in points, so that its image grows
// with the resolution it is drawn at.
CTextBalloon Words(const wchar_t* line) {
    CTextBalloon b;
    b.SetFont(L"MS UI Gothic", 128);
    b.unit = 0;
    b.charSize = 8;
    b.AddLine(line);
    return b;
}

// Counts the pixels with any alpha, used to show that pixels survive a turn or a copy.
int Inked32(const Tile32& store) {
    int n = 0;
    for (int y = 0; y < store.Height(); ++y)
        for (int x = 0; x < store.Width(); ++x) n += store.PixelGet(x, y).a != 0;
    return n;
}

// UpdateText keeps a 1-bit store only for plain text. Anti-aliasing, an outline or a rotation each
// switch it to 32 bits, and the thumbnail depth follows.
TEST(UpdateText, BitsUnlessAntiAliasingAnOutlineOrARotationAskForMore) {
    struct Case {
        const char* name;
        bool aa;
        int edge;
        double rot;
        int bpp;
    } const cases[] = {
        {"plain", false, 0, 0.0, 1},
        {"anti-aliased", true, 0, 0.0, 32},
        {"outlined", false, 2, 0.0, 32},
        {"rotated", false, 0, 0.3, 32},
    };
    for (const Case& k : cases) {
        Canvas c;
        c.doc.core.SetDpi(300);  // the text is drawn at the canvas resolution
        c.v.SetText(L"Hi");
        c.v.prop.aa = k.aa;
        c.v.prop.color = TBpp32(0xFF2040C0u);
        c.v.rect = {30, 40, 1, 1};
        CTextBalloon b = Words(L"Hi");
        b.edgePixel = k.edge;
        b.rotRad = k.rot;
        b.textColor = TBpp32(0xFF000000u);
        b.antiAlias = !k.aa;
        ASSERT_TRUE(UpdateText(&c.v, &b)) << k.name;
        EXPECT_EQ(c.v.prop.type, VectorText) << k.name;
        EXPECT_EQ(c.v.bpp, k.bpp) << k.name;
        EXPECT_EQ(c.v.ThumbBpp(), k.bpp == 1 ? 8 : 32) << k.name;
        EXPECT_EQ(c.v.rect.x, 30) << k.name << ": the object stays where it was";
        EXPECT_EQ(c.v.rect.y, 40) << k.name;

        // The same balloon is drawn again at 300 dpi, independently, so that its size and pixels
        // can be compared with the object's store.
        CTextBalloon direct = b;
        int w, h;
        if (k.bpp == 1) {
            CImage1 bits;
            ASSERT_TRUE(direct.UpdateImage(&bits, 300));
            w = bits.Width(), h = bits.Height();
            EXPECT_EQ(c.v.image1.Width(), w) << k.name;
            EXPECT_TRUE(b.textColor == TBpp32(0xFF000000u)) << k.name << ": bits carry no colour";
        } else {
            // The balloon takes the object's colour and anti-aliasing.
            EXPECT_TRUE(b.textColor == c.v.prop.color) << k.name;
            EXPECT_EQ(b.antiAlias, k.aa) << k.name;
            CImage32 pixels;
            ASSERT_TRUE(direct.UpdateImage(&pixels, 300));
            w = pixels.Width(), h = pixels.Height();
            ASSERT_EQ(c.v.image32.Width(), w) << k.name;
            int inked = 0, mismatched = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const TBpp32 got = c.v.image32.PixelGet(x, y);
                    inked += got.a != 0;
                    mismatched += got.value != pixels.PixelGet(x, y).value;
                }
            EXPECT_GT(inked, 0) << k.name;
            EXPECT_EQ(mismatched, 0) << k.name << ": the store is the balloon's image";
        }
        EXPECT_EQ(c.v.rect.w, w) << k.name << ": the box is the image";
        EXPECT_EQ(c.v.rect.h, h) << k.name;
        CImage1 at600;
        ASSERT_TRUE(Words(L"Hi").UpdateImage(&at600, 600));
        // The same text at 600 dpi is taller, so this shows the canvas's 300 dpi was used.
        EXPECT_LT(h, at600.Height()) << k.name << ": drawn at 300 dpi, not at the default";
        const NRECT thumb(0, 0, c.v.thumb32.Width(), c.v.thumb32.Height());
        NRECT fit;
        // The thumbnail keeps the image's aspect ratio inside a square of kThumbSize.
        FitRect(CMangaVector::kThumbSize, CMangaVector::kThumbSize, w, h, &fit);
        EXPECT_EQ(thumb.w, fit.w) << k.name;
        EXPECT_EQ(thumb.h, fit.h) << k.name;
    }
    Canvas c;
    // A missing balloon or a missing object is refused with false rather than drawn.
    EXPECT_FALSE(UpdateText(&c.v, nullptr));
    EXPECT_FALSE(UpdateText(static_cast<CMangaVector*>(nullptr), nullptr));
}

// After a quarter turn the text is drawn again upright. RotRight places it at x = 800 − (50 + h),
// y = 100; RotLeft places it at x = 50, y = 1000 − (100 + w).
TEST(UpdateText, AQuarterTurnDrawsTheTextAgainSoItsBoxFitsItsPixels) {
    struct Case {
        const char* name;
        void (CMangaVector::*op)();
        bool quarter;
    } const cases[] = {
        {"RotRight", &CMangaVector::RotRight, true},
        {"RotLeft", &CMangaVector::RotLeft, true},
        {"Rot180", &CMangaVector::Rot180, false},
        {"Mirror", &CMangaVector::Mirror, false},
    };
    for (const Case& k : cases) {
        Canvas c;  // 1000 × 800
        c.v.SetText(L"Wide text");
        c.v.prop.aa = true;
        c.v.balloon = Words(L"Wide text");
        ASSERT_TRUE(UpdateText(&c.v, &c.v.balloon));
        c.v.rect.x = 100;
        c.v.rect.y = 50;
        const int w = c.v.rect.w, h = c.v.rect.h;
        ASSERT_GT(w, h) << "a line of text is wider than high";
        const int inked = Inked32(c.v.image32);
        (c.v.*k.op)();
        // The text does not turn: the box is the unchanged image, placed
        // where the turned box of the old extent lands.
        EXPECT_EQ(c.v.image32.Width(), w) << k.name;
        EXPECT_EQ(c.v.rect.w, w) << k.name;
        EXPECT_EQ(c.v.rect.h, h) << k.name;
        EXPECT_EQ(Inked32(c.v.image32), inked) << k.name;
        const NRECT area = c.v.RegionRect();
        EXPECT_EQ(area.w, w) << k.name << ": the area is the pixels'";
        EXPECT_EQ(area.h, h) << k.name;
        if (k.quarter) {
            const NRECT expected = k.op == &CMangaVector::RotRight ? NRECT(800 - (50 + h), 100, w, h)
                                                                   : NRECT(50, 1000 - (100 + w), w, h);
            EXPECT_EQ(c.v.rect, expected) << k.name;
        }
    }
}

// Pixels set directly as text have no balloon lines to redraw from, so the store is kept whole: 60
// × 20 = 1200 inked pixels at x = 800 − (50 + 20) = 730.
TEST(UpdateText, AQuarterTurnKeepsTextPixelsThatHaveNoLinesToBeDrawnFrom) {
    Canvas c;
    CImage32 img = Plain(60, 20);
    c.v.SetImg32(&img, VectorText);
    c.v.rect.x = 100;
    c.v.rect.y = 50;
    c.v.RotRight();
    EXPECT_EQ(c.v.rect, NRECT(800 - (50 + 20), 100, 60, 20));
    EXPECT_EQ(c.v.image32.Width(), 60);
    EXPECT_EQ(Inked32(c.v.image32), 60 * 20);
}

// Clearing the source's store and lines afterwards shows that the copy holds its own pixels and
// balloon.
TEST(CMangaVector, CopyOfARenderedTextObjectIsDeep) {
    Canvas c;
    c.v.SetText(L"Hi");
    c.v.prop.aa = true;
    c.v.balloon = Words(L"Hi");
    ASSERT_TRUE(UpdateText(&c.v, &c.v.balloon));
    c.v.rect.x = 7;
    CMangaVector copy;
    copy.Copy(&c.v, &c.doc.core);
    ASSERT_TRUE(SameStoreAndLevels(copy.image32, copy.mip32, c.v.image32, c.v.mip32));
    const int inked = Inked32(copy.image32);
    ASSERT_GT(inked, 0);
    EXPECT_EQ(copy.rect, c.v.rect);
    EXPECT_EQ(copy.thumb32.Width(), c.v.thumb32.Width());

    // Changing the source's pixels and text leaves the copy alone.
    c.v.image32.Clear();
    c.v.balloon.lines.clear();
    EXPECT_EQ(Inked32(copy.image32), inked);
    EXPECT_EQ(copy.balloon.FirstLine(), L"Hi");
}

// Resolution scales the overlay by each factor and clamps each side to 1 … 32760, with NaN taken
// as the low end. For example, 1001 · 0.5 → 501 and 701 · 2 → 1402.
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
    // Trim sets the overlay to the given size, here 300 × 200, even with a negative origin.
    o.Trim(-10, 4, 300, 200);
    EXPECT_EQ(o.overlay.Width(), 300);
    EXPECT_EQ(o.overlay.Height(), 200);
    int index = 5;
    // With no items, GetPixel returns a zero pixel and sets the index to −1.
    EXPECT_EQ(o.GetPixel(1, 1, &index).value, 0u);
    EXPECT_EQ(index, -1);

    // Any item makes Exists true, but ExistsFrame needs a frame kind; an image item does not
    // count.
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
    // A frame item holds no pixels, so its size is 0.
    EXPECT_EQ(frame->Size(), 0);

    CMangaLayerOverlay dst;
    dst.list.add(nullptr);  // replaced
    // Copy replaces dst's existing item with fresh items that copy the source's, including their
    // stores and levels.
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
    // After the copy, the current index is 1, the last of the two items.
    EXPECT_EQ(dst.list.Current(), 1);
}

}  // namespace
}  // namespace neet
