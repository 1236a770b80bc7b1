/*
 * Exercises the overlay layer, which keeps a list of materials and draws them into an overlay tile
 * with a mipmap pyramid of ten levels above it. Each material is either a placed image (centre,
 * per-axis scale, turn) or a rectangle or polygon frame. The first group of tests checks one
 * material's geometry: corners, eight handles, centre, inverse pixel lookup, hit testing and
 * snapping. The rest drive the container through adding up to its capacity, full and partial
 * redraws, trimming, rescaling, grey conversion, deep copy and picking. Most cases are tables
 * walked in a loop, and each failure message carries the case's key.
 */
#include "engine/document/layer_overlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <type_traits>

#include "document_test_support.h"
#include "engine/image/blt.h"
#include "engine/image/rect_blt.h"

namespace neet {
namespace {

using kvtest::SamePixels;
using kvtest::SameTiles;
using Point = CVector2<double>;
using Data = CMangaLayerOverlayData;

// Opaque colours: the top byte is alpha and is full, matching the opaque pixels PositionImage
// writes.
constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kGreen = 0xFF00FF00u;

// A w × h opaque image whose pixel names its own column and row (both below 256).
void PositionImage(CImage32& img, int w, int h) {
    // Column goes in the green byte and row in the blue byte, so pixel (3, 4) reads 0xFF000304.
    // Values of 256 or more would spill into the next byte.
    img.Resize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.PixelSetNC(x, y, TBpp32(0xFF000000u | x << 8 | y));
}

// Only the image placement fields are set: centre (x, y), scales and a turn in radians, as the π/2
// cases below rely on. Frame fields keep their defaults.
CMangaLayerOverlayProp Placed(double x, double y, double mulx = 1, double muly = 1, double rot = 0) {
    CMangaLayerOverlayProp p;
    p.x = x;
    p.y = y;
    p.mulx = mulx;
    p.muly = muly;
    p.rot = rot;
    return p;
}

// Corners go in as given, so callers can pass them swapped, as (40, 30)-(10, 90) does. fw is the
// band width drawn inside the outline.
CMangaLayerOverlayProp FrameRect(double x0, double y0, double x1, double y1, int fw, uint32_t color) {
    CMangaLayerOverlayProp p;
    p.x0 = x0;
    p.y0 = y0;
    p.x1 = x1;
    p.y1 = y1;
    p.fw = fw;
    p.color = TBpp32(color);
    return p;
}

// Polygon frame; its points are moved in, so kU is copied by the caller's argument.
CMangaLayerOverlayProp FramePoly(std::vector<Point> points, int fw, uint32_t color) {
    CMangaLayerOverlayProp p;
    p.points = std::move(points);
    p.fw = fw;
    p.color = TBpp32(color);
    return p;
}

// Corners of turned images come from trigonometry, so equality needs a tolerance, here 1e-9 on
// each axis.
bool Near(const Point& a, const Point& b) { return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9; }

// Whether any pixel of the image has the colour.
bool HasColor(const Tile32& img, uint32_t color) {
    // Compares whole 32-bit values, so a pixel blended at an edge does not count as the colour.
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            if (img.PixelGet(x, y).value == color) return true;
    return false;
}

// A U-shaped panel: the notch (10 … 20, 10 … 30) lies outside it.
const std::vector<Point> kU = {{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}};

// A 32-bit size would overflow. For example, 1024 materials of 1000 × 1000 pixels at 4 bytes each
// come to about 4.1e9 bytes, above 2^31.
static_assert(std::is_same_v<decltype(std::declval<CMangaLayerOverlay>().Size()), int64_t>,
              "a thousand large images pass 2 GiB");

TEST(CMangaLayerOverlayData, OutlineOfAPlacedImageAndAFrame) {
    CMangaLayerOverlay o;
    o.Resize(1000, 800);
    CImage32 img;
    PositionImage(img, 200, 100);
    // A 200 × 100 image centred at (500, 400) spans x 400 … 600 and y 350 … 450, which is what
    // case 0 expects.
    ASSERT_TRUE(o.AddImg(img, Placed(500, 400), true));
    // The swapped corners are kept in the order given: case 1's first corner is (40, 30), not the
    // minimum.
    ASSERT_TRUE(o.AddFrame(FrameRect(40, 30, 10, 90, 2, kRed), true, true));
    // Case 2's expected centre (2, 15) equals the mean of these points: (0 + 10 − 4) / 3 and (5 +
    // 20 + 20) / 3.
    ASSERT_TRUE(o.AddFrame(FramePoly({{0, 5}, {10, 20}, {-4, 20}}, 1, kRed), false, true));

    struct Case {
        int index;
        std::vector<Point> corners;
        std::vector<Point> handles;
        Point centre, bottom;
    } const cases[] = {
        {0,
         {{400, 350}, {600, 350}, {600, 450}, {400, 450}},
         {{400, 350}, {500, 350}, {600, 350}, {600, 400}, {600, 450}, {500, 450}, {400, 450}, {400, 400}},
         {500, 400},
         {600, 450}},
        {1,
         {{40, 30}, {10, 30}, {10, 90}, {40, 90}},
         {{40, 30}, {25, 30}, {10, 30}, {10, 60}, {10, 90}, {25, 90}, {40, 90}, {40, 60}},
         {25, 60},
         {10, 90}},
        // A polygon's corners are all (0, 0); its centre and bottom come from its points.
        {2, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, {}, {2, 15}, {10, 20}},
    };
    for (const Case& c : cases) {
        const Data* m = o.list.Item(c.index);
        Point p[4];
        // GetCoordinate fills four corners and returns the material's kind, so the return value is
        // checked against kind.
        EXPECT_EQ(m->GetCoordinate(p[0], p[1], p[2], p[3]), m->kind);
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(Near(p[i], c.corners[i])) << c.index << " corner " << i;
        // The handles run around the outline from the first corner, alternating corner and edge
        // midpoint. A polygon gets none, so the size check comes first.
        const std::vector<Point> h = m->GetCoordinate8();
        ASSERT_EQ(h.size(), c.handles.size()) << c.index;
        for (size_t i = 0; i < h.size(); ++i) EXPECT_TRUE(Near(h[i], c.handles[i])) << c.index << " handle " << i;
        EXPECT_TRUE(Near(m->GetCenterCoordinate(), c.centre)) << c.index;
        EXPECT_TRUE(Near(m->GetBottomCoordinate(), c.bottom)) << c.index;
    }

    // Unscaled and unturned, the image lands unresampled with its top-left
    // corner at (400, 350).
    EXPECT_EQ(o.overlay.PixelGet(400, 350).value, 0xFF000000u);
    // The image's last pixel, column 199 and row 99, lands at (599, 449).
    EXPECT_EQ(o.overlay.PixelGet(599, 449).value, 0xFF000000u | 199 << 8 | 99);
    // One column past the right edge stays fully transparent.
    EXPECT_EQ(o.overlay.PixelGet(600, 449).value, 0u);

    double mx = 0, my = 0;
    // Image 0 has half-width 100 and half-height 50 around (500, 400). Dragging a handle to (700,
    // 425) gives scales (700 − 500) / 100 = 2 and (425 − 400) / 50 = 0.5.
    o.list.Item(0)->GetMul(700, 425, &mx, &my);
    EXPECT_EQ(mx, 2.0);
    EXPECT_EQ(my, 0.5);
}

TEST(CMangaLayerOverlayData, GetPixelUndoesThePlacement) {
    Data m;
    CImage32 img;
    PositionImage(img, 200, 100);
    m.image.Copy(img);
    // Scale 2 along the image's own x axis, turned π/2, so that axis points down the canvas and
    // covers 400 canvas pixels.
    m.SetImagePos(500, 400, 2, 1, std::numbers::pi / 2);
    struct Case {
        double px, py;
        int col, row;  // -1: transparent
    } const cases[] = {
        {500, 550, 175, 50},  // u = 150 / 2 along the turned x axis
        {500, 650, -1, -1},   // u = 125 lands past the right edge
        {500, 400, 100, 50},  // the centre
        {500, 251, 26, 50},   // u = -74.5, truncated toward the centre
        {451, 400, 100, 99},
        {450, 400, -1, -1},  // one row below the image
    };
    for (const Case& c : cases) {
        // -1 in a case means a transparent result, value 0.
        const uint32_t want = c.col < 0 ? 0u : 0xFF000000u | c.col << 8 | c.row;
        EXPECT_EQ(m.GetPixel(c.px, c.py).value, want) << c.px << "," << c.py;
    }
    // The same placement read as a frame yields no pixel: only images have pixels.
    m.kind = Data::KindFrameRect;
    EXPECT_EQ(m.GetPixel(500, 400).value, 0u);
}

TEST(CMangaLayerOverlayData, IsInside) {
    Data image, turned, rect, u, two;
    image.image.Resize(200, 100);
    image.SetImagePos(500, 400, 1, 1, 0);
    turned.image.Resize(100, 100);
    turned.SetImagePos(0, 0, 1, 1, std::numbers::pi / 4);
    rect.kind = Data::KindFrameRect;
    // The frame spans x 10 … 40 and y 30 … 90 whichever corner comes first.
    rect.SetFrameRectPos(40, 30, 10, 90, 1);  // corners in either order
    u.kind = Data::KindFramePolygon;
    u.SetFramePolyPos(kU, 1);
    two.kind = Data::KindFramePolygon;
    two.SetFramePolyPos({{0, 0}, {30, 30}}, 1);
    // A NaN centre must make every hit test fail rather than match by accident; the case for (0,
    // 0) below checks this.
    Data lost;  // a placement from a file that is not a number
    lost.image.Resize(10, 10);
    lost.SetImagePos(std::nan(""), 0, 1, 1, 0);
    // For the 45° square, (49, 49) lies (49 + 49) / √2 ≈ 69.3 along one turned axis, past its
    // half-size of 50. (60, 0) lies only 60 / √2 ≈ 42.4 along each turned axis, so it is inside.
    struct Case {
        const Data* m;
        double px, py;
        bool inside;
    } const cases[] = {
        {&image, 400, 350, true},  // a corner: edges count
        {&image, 399.5, 350, false},
        {&image, 500, 400, true},
        {&turned, 60, 0, true},  // the turned square reaches 70.7 along the axes
        {&turned, 49, 49, false},
        {&rect, 25, 60, true},
        {&rect, 41, 60, false},
        // A concave panel: its arms hold points, its notch does not.
        {&u, 5, 20, true},
        {&u, 25, 25, true},
        {&u, 15, 5, true},
        {&u, 15, 20, false},
        {&u, 15, 29, false},
        {&u, 35, 5, false},
        {&two, 15, 15, false},
        {&two, 0, 0, false},
        {&lost, 0, 0, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.m->IsInside(c.px, c.py), c.inside) << c.px << "," << c.py;
}

TEST(CMangaLayerOverlayData, AlignPutsFramesOnWholePixels) {
    Data rect;
    rect.kind = Data::KindFrameRect;
    // Align sorts the corners and rounds halves away from zero: 3.2 → 3, −1.5 → −2, 10.5 → 11,
    // 20.4 → 20.
    rect.SetFrameRectPos(10.5, 20.4, 3.2, -1.5, 1);
    rect.Align();
    EXPECT_EQ(rect.x0, 3);
    EXPECT_EQ(rect.y0, -2);
    EXPECT_EQ(rect.x1, 11);
    EXPECT_EQ(rect.y1, 20);

    // Values from a file stop at the pixel range; NaN becomes 0.
    Data poly;
    poly.kind = Data::KindFramePolygon;
    // Each coordinate is rounded the same way (−2.5 → −3, 7.5 → 8), then clamped to ±2^30, and NaN
    // is mapped to 0.
    poly.SetFramePolyPos({{-2.5, 2.49}, {1e300, -1e300}, {std::nan(""), 7.5}}, 1);
    poly.Align();
    const std::vector<Point> want = {{-3, 2}, {0x1p30, -0x1p30}, {0, 8}};
    ASSERT_EQ(poly.points.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(Near(poly.points[i], want[i])) << i;

    Data image;
    // An image's placement is not snapped; nor is x0, a frame field, when the kind is an image.
    image.SetImagePos(10.5, 0.5, 1, 1, 0);
    image.x0 = 0.5;
    image.Align();
    EXPECT_EQ(image.x, 10.5);
    EXPECT_EQ(image.x0, 0.5);
}

// The expected levels fit floor(−log2 s) clamped to 0 … 10. For example, 0.3 gives 1.74 → 1, and
// 1.0625 · 2^−10 gives 9.91 → 9. Zero, negatives and NaN fall to the coarsest level, 10.
TEST(CMangaLayerOverlay, ScaleLevel) {
    struct Case {
        double s;
        int level;
    } const cases[] = {
        {1.0, 0},     {0.6, 0},        {0.5, 1},        {0.3, 1},    {0.25, 2},
        {0.2, 2},     {0x1p-10, 10},   {0x1.1p-10, 9},  {0.0004, 10}, {0.0, 10},
        {-1.0, 10},   {std::nan(""), 10},
    };
    for (const Case& c : cases) EXPECT_EQ(CMangaLayerOverlay::ScaleLevel(c.s), c.level) << c.s;
}

TEST(CMangaLayerOverlay, AddsAtAnIndexAndIgnoresAddsToAFullList) {
    CMangaLayerOverlay o;
    o.Resize(64, 64);
    CImage32 img;
    PositionImage(img, 4, 4);
    // An empty list has nothing to delete.
    EXPECT_FALSE(o.CanDeleteMaterial());
    ASSERT_TRUE(o.AddImg(img, Placed(10, 10), false));
    ASSERT_TRUE(o.AddFrame(FrameRect(1, 1, 9, 9, 1, kRed), true, false));
    // Inserted at the bottom: current and the only one selected.
    ASSERT_TRUE(o.AddImg(0, img, Placed(20, 20, 2, 1, 0.5), false));
    EXPECT_EQ(o.list.Count(), 3);
    EXPECT_EQ(o.list.Current(), 0);
    EXPECT_EQ(o.list.Item(0)->x, 20);
    EXPECT_EQ(o.list.Item(0)->kind, Data::KindImage);
    EXPECT_EQ(o.list.Item(2)->kind, Data::KindFrameRect);
    EXPECT_EQ(o.list.SelectedCount(), 1);
    EXPECT_TRUE(o.list.Selected(0));
    // The current material is an image with scale 2 and turn 0.5, so both resets apply.
    EXPECT_TRUE(o.CanResetMul());
    EXPECT_TRUE(o.CanResetRot());
    // An index past the end appends; a frame keeps its placement fields too.
    ASSERT_TRUE(o.AddFrame(7, FramePoly(kU, 2, kGreen), false, false));
    EXPECT_EQ(o.list.Current(), 3);
    EXPECT_EQ(o.list.Item(3)->kind, Data::KindFramePolygon);
    EXPECT_EQ(o.list.Item(3)->points.size(), kU.size());
    // A frame is current now, and the resets apply only to images here.
    EXPECT_FALSE(o.CanResetMul());
    EXPECT_FALSE(o.CanResetRot());

    while (o.CanAddMaterial()) ASSERT_TRUE(o.AddFrame(FrameRect(0, 0, 1, 1, 1, kRed), true, false));
    EXPECT_EQ(o.list.Count(), 1024);
    // A known selection and current index, so the next checks can see that failed adds leave both
    // untouched.
    o.list.ClearSelected();
    o.list.SetSelected(5, true);
    o.list.entries.SetCurrent(5);
    // Both overloads refuse at capacity, including the one with an explicit index.
    EXPECT_FALSE(o.AddImg(img, Placed(1, 1), true));
    EXPECT_FALSE(o.AddFrame(0, FrameRect(0, 0, 1, 1, 1, kRed), true, true));
    EXPECT_EQ(o.list.Count(), 1024);
    EXPECT_EQ(o.list.Current(), 5);
    EXPECT_EQ(o.list.SelectedCount(), 1);
    EXPECT_TRUE(o.list.Selected(5));
}

// An image drawn unscaled and unturned is blended exactly as a blit would
// lay it at the floor of its centre minus half its size.
TEST(CMangaLayerOverlay, UnscaledImagesAreBlendedAsABlitWould) {
    struct Placement {
        int w, h;
        double x, y;
    } const placements[] = {{41, 31, 100.7, 80.2}, {60, 50, 120.0, 90.9}, {41, 30, 5.0, -3.5}};
    CMangaLayerOverlay o;
    o.Resize(300, 200);
    Tile32 want;
    want.Resize(300, 200);
    for (const Placement& p : placements) {
        CImage32 img;
        img.Resize(p.w, p.h);
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x)
                img.PixelSetNC(x, y, TBpp32(((x * 37u + y * 11u) & 0xFFu) << 24 | (x * 5u & 0xFFu) << 16 | (y * 7u & 0xFFu)));
        ASSERT_TRUE(o.AddImg(img, Placed(p.x, p.y), false));
        Tile32 tiled;
        tiled.Copy(img);
        CBltInfo<TBpp32> info;
        info.type = TBltType::NormalDA;
        // The reference places each image at floor(centre) minus half its size, using integer
        // division, on the same tile in adding order.
        BltRect(&info, &want, static_cast<int>(std::floor(p.x)) - p.w / 2, static_cast<int>(std::floor(p.y)) - p.h / 2,
                &tiled, 0, 0, p.w, p.h);
    }
    // AddImg was told not to redraw, so Update is what draws all three before the comparison.
    ASSERT_TRUE(o.Update());
    EXPECT_TRUE(SamePixels(o.overlay, want));
}

// A redraw starts from nothing: a material moved away leaves nothing behind
// in the overlay or its levels, which match a pyramid built afresh.
TEST(CMangaLayerOverlay, UpdateRedrawsTheOverlayAndItsLevelsFromScratch) {
    CMangaLayerOverlay o;
    o.Resize(700, 500);
    CImage32 img;
    PositionImage(img, 150, 100);
    ASSERT_TRUE(o.AddImg(img, Placed(200, 150, 1.2, 0.8, 0.2), false));
    ASSERT_TRUE(o.AddFrame(FrameRect(20, 20, 300, 260, 4, kRed), true, true));
    // The placements change behind the overlay's back, so the overlay still shows the old drawing
    // until Update.
    o.list.Item(0)->x = 520;
    o.list.Item(0)->y = 380;
    o.list.Item(1)->SetFrameRectPos(400, 300, 690, 490, 4);
    ASSERT_TRUE(o.Update());
    // The old spots of both materials are empty again, so Update cleared the overlay before
    // redrawing.
    EXPECT_EQ(o.overlay.PixelGet(200, 150).value, 0u);
    EXPECT_EQ(o.overlay.PixelGet(20, 100).value, 0u);
    EXPECT_NE(o.overlay.PixelGet(520, 380).value, 0u);
    // The reference pyramid is built from a copy of the redrawn base with UpdateMipmapFast over
    // the full area. Every level 1 … 10 must match it.
    Tile32 base;
    base.Copy(o.overlay);
    CMipmapTile<CImage32, CImage32> fresh;
    fresh.SetBase(&base);
    fresh.Resize();
    UpdateMipmapFast(&fresh, 0, 0, base.Width(), base.Height());
    for (int k = 1; k <= 10; ++k) EXPECT_TRUE(SamePixels(*o.overlayMipmap.Level(k), *fresh.Level(k))) << "level " << k;
}

// An image scaled down is drawn from the level of its mean scale: a
// one-pixel checkerboard at mean scale 0.3 comes from level 1, where it is
// one flat grey, and is zoomed by each axis' scale over 0.5.
TEST(CMangaLayerOverlay, ScaledImagesAreDrawnFromTheLevelOfTheirMeanScale) {
    CImage32 board;
    board.Resize(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) board.PixelSetNC(x, y, TBpp32((x + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u));
    struct Case {
        double mulx, muly;
        int w, h;  // the drawn box, within a pixel
    } const cases[] = {{0.3, 0.3, 19, 19}, {0.5, 0.1, 32, 6}};
    for (const Case& c : cases) {
        CMangaLayerOverlay o;
        o.Resize(200, 200);
        ASSERT_TRUE(o.AddImg(board, Placed(100, 100, c.mulx, c.muly), true));
        // Level 1 of the material's own pyramid averages each 2 × 2 block of black and white, so
        // its pixels are a mid grey. The check only bounds it between 101 and 154.
        const TBpp32 grey = o.list.Item(0)->imageMipmap.Level(1)->PixelGet(10, 10);
        ASSERT_TRUE(grey.r == grey.g && grey.g == grey.b && grey.r > 100 && grey.r < 155);
        NRECT box;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 200; ++x) {
                const TBpp32 p = o.overlay.PixelGet(x, y);
                if (p.a == 0) continue;
                // Grows the bounding box of every pixel with any alpha, edges included.
                box.Add(x, y);
                // Edge pixels mix the grey with transparency only.
                EXPECT_TRUE(p.r == p.g && p.g == p.b && std::abs(p.r - grey.r) <= 1)
                    << c.mulx << " at " << x << "," << y << ": " << std::hex << p.value;
            }
        }
        EXPECT_NEAR(box.w, c.w, 1) << c.mulx;
        EXPECT_NEAR(box.h, c.h, 1) << c.mulx;
    }
}

// Frames are bands of their width inside their outline, in their colour.
TEST(CMangaLayerOverlay, FramesAreBandsInsideTheirOutline) {
    CMangaLayerOverlay o;
    o.Resize(200, 100);
    // The outline runs x 10 … 50 and y 10 … 40. A band 3 wide fills columns 10 … 12 and 47 … 49
    // and rows 10 … 12 and 37 … 39, and nothing outside x = 50 or y = 40.
    ASSERT_TRUE(o.AddFrame(FrameRect(50, 40, 10, 10, 3, kRed), true, false));
    CMangaLayerOverlayProp u = FramePoly(kU, 2, kBlue);
    // Shifted to x 100 … 130 and y 10 … 40, the notch is x 110 … 120 and y 20 … 40. With a band 2
    // wide, the band above the notch covers rows 18 … 19 and the band right of it covers columns
    // 120 … 121.
    for (Point& p : u.points) p += Point(100, 10);
    ASSERT_TRUE(o.AddFrame(u, false, false));
    ASSERT_TRUE(o.AddFrame(FramePoly({{150, 0}, {190, 90}}, 4, kGreen), false, false));
    ASSERT_TRUE(o.Update());
    struct Case {
        int x, y;
        uint32_t color;
    } const cases[] = {
        {9, 25, 0},     {10, 25, kRed},  {12, 25, kRed},   {13, 25, 0},      {30, 25, 0},   {47, 25, kRed},
        {49, 25, kRed}, {50, 25, 0},     {30, 10, kRed},   {30, 13, 0},      {30, 39, kRed}, {30, 37, kRed},
        // The ∩-shaped panel at (100, 10): a bar on top, the notch open below it.
        {100, 20, kBlue}, {101, 20, kBlue}, {102, 20, 0},     {115, 10, kBlue}, {115, 11, kBlue}, {115, 15, 0},
        {115, 19, kBlue}, {115, 21, 0},     {121, 30, kBlue}, {122, 30, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(o.overlay.PixelGet(c.x, c.y).value, c.color) << c.x << "," << c.y;
    // A polygon of two points has no inside to draw a band in.
    EXPECT_FALSE(HasColor(o.overlay, kGreen));
}

// While a material is dragged only the level the view shows and the next
// coarser one change: images alone, sampled nearest from the full image.
TEST(CMangaLayerOverlay, UpdateMovingRedrawsOnlyTheShownLevelAndTheNext) {
    CImage32 img;
    img.Resize(100, 60);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x) img.PixelSetNC(x, y, TBpp32(x < 50 ? kRed : kBlue));
    struct Case {
        double zoom;
        int level;
    } const cases[] = {{0.7, 0}, {0.3, 1}, {0.2, 2}};
    for (const Case& c : cases) {
        CMangaLayerOverlay o;
        o.Resize(1024, 768);
        // The frame is added first, so the image is item 1. The green frame must vanish from the
        // redrawn level, because only images are drawn there.
        ASSERT_TRUE(o.AddFrame(FrameRect(100, 100, 700, 500, 6, kGreen), true, false));
        ASSERT_TRUE(o.AddImg(img, Placed(300, 200, 1.5, 1.5, 0.3), true));
        // Snapshots of the overlay and all ten levels, to compare every level that should stay as
        // it was.
        std::unique_ptr<Tile32> before[11];
        for (int k = 0; k <= 10; ++k) {
            before[k] = std::make_unique<Tile32>();
            before[k]->Copy(k == 0 ? o.overlay : *o.overlayMipmap.Level(k));
        }
        o.list.Item(1)->x += 40;
        ASSERT_TRUE(o.UpdateMoving(c.zoom));
        for (int k = 0; k <= 10; ++k) {
            const Tile32& now = k == 0 ? o.overlay : *o.overlayMipmap.Level(k);
            if (k == c.level || k == c.level + 1) continue;
            EXPECT_TRUE(SameTiles(now, *before[k])) << c.zoom << " level " << k;
        }
        const Tile32& shown = c.level == 0 ? o.overlay : *o.overlayMipmap.Level(c.level);
        EXPECT_FALSE(HasColor(shown, kGreen)) << c.zoom;
        bool red = false, blue = false;
        for (int y = 0; y < shown.Height(); ++y) {
            for (int x = 0; x < shown.Width(); ++x) {
                const uint32_t v = shown.PixelGet(x, y).value;
                red |= v == kRed;
                blue |= v == kBlue;
                // Nearest sampling may yield only the two source colours or transparency, never a
                // mix.
                ASSERT_TRUE(v == 0 || v == kRed || v == kBlue) << c.zoom << " at " << x << "," << y;
            }
        }
        EXPECT_TRUE(red && blue) << c.zoom;
        // The image's centre, moved with it.
        const double s = std::ldexp(1.0, -c.level);
        EXPECT_NE(shown.PixelGet(static_cast<int>(340 * s), static_cast<int>(200 * s)).value, 0u) << c.zoom;
        // The next level is rebuilt from the shown one.
        Tile32* next = o.overlayMipmap.Level(c.level + 1);
        Tile32 want;
        want.Resize(next->Width(), next->Height());
        // Level 1 is built from the base overlay with CreateMipmapFirst; deeper levels come from
        // the level above with CreateMipmap.
        if (c.level == 0)
            o.overlayMipmap.CreateMipmapFirst(&want, &o.overlay);
        else
            o.overlayMipmap.CreateMipmap(&want, o.overlayMipmap.Level(c.level));
        EXPECT_TRUE(SamePixels(*next, want)) << c.zoom;
    }
}

TEST(CMangaLayerOverlay, TrimAndResolutionCarryTheMaterials) {
    CMangaLayerOverlay o;
    o.Resize(300, 200);
    CImage32 img;
    PositionImage(img, 20, 10);
    ASSERT_TRUE(o.AddImg(img, Placed(100, 50, 1.5, 1, 0.25), false));
    ASSERT_TRUE(o.AddImg(img, Placed(60, 40), false));
    ASSERT_TRUE(o.AddFrame(FrameRect(10, 20, 30, 40, 1, kRed), true, false));
    ASSERT_TRUE(o.AddFrame(FramePoly({{1, 2}, {5, 2}, {5, 9}}, 1, kRed), false, true));

    // Trimming moves every material by (−30, +10): image 0 goes from (100, 50) to (70, 60), and
    // the rectangle from (10, 20) to (−20, 30). Scale and the canvas size follow the new 400 ×
    // 300.
    o.Trim(-30, 10, 400, 300);
    EXPECT_EQ(o.overlay.Width(), 400);
    EXPECT_EQ(o.overlay.Height(), 300);
    EXPECT_EQ(o.list.Item(0)->x, 70);
    EXPECT_EQ(o.list.Item(0)->y, 60);
    EXPECT_EQ(o.list.Item(0)->mulx, 1.5);
    const Data* r = o.list.Item(2);
    EXPECT_EQ(r->x0, -20);
    EXPECT_EQ(r->y0, 30);
    EXPECT_EQ(r->x1, 0);
    EXPECT_EQ(r->y1, 50);
    EXPECT_TRUE(Near(o.list.Item(3)->points[2], Point(-25, 19)));
    // Redrawn where the unscaled image now lies: its top-left at (30 − 10, 50 − 5).
    EXPECT_EQ(o.overlay.PixelGet(20, 45).value, 0xFF000000u);
    // The unscaled second image is at (30, 50) now, so its pixel (19, 9) lands at (39, 54).
    EXPECT_EQ(o.overlay.PixelGet(39, 54).value, 0xFF000000u | 19 << 8 | 9);

    // Positions, scales and sizes are multiplied per axis while turns stay as they were. Image 0
    // goes to (70 · 2, 60 · 0.5) = (140, 30), and point (−25, 19) goes to (−50, 9.5).
    o.Resolution(2, 0.5);
    EXPECT_EQ(o.overlay.Width(), 800);
    EXPECT_EQ(o.overlay.Height(), 150);
    const Data* m = o.list.Item(0);
    EXPECT_EQ(m->x, 140);
    EXPECT_EQ(m->y, 30);
    EXPECT_EQ(m->mulx, 3);
    EXPECT_EQ(m->muly, 0.5);
    EXPECT_EQ(m->rot, 0.25);
    EXPECT_EQ(r->x0, -40);
    EXPECT_EQ(r->y1, 25);
    EXPECT_TRUE(Near(o.list.Item(3)->points[2], Point(-50, 9.5)));
    // Scaled now, the second image is resampled around its new centre.
    EXPECT_NE(o.overlay.PixelGet(60, 25).a, 0);
    // The second image now has muly 0.5 and height 5 around y = 25, so y = 40 lies outside it.
    EXPECT_EQ(o.overlay.PixelGet(60, 40).a, 0);
}

TEST(CMangaLayerOverlay, Convert8bppTurnsImagesGreyAndKeepsFrames) {
    CMangaLayerOverlay o;
    o.Resize(400, 300);
    CImage32 img;
    img.Resize(200, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) img.PixelSetNC(x, y, TBpp32(0xC0000000u | (x * 3u & 0xFFu) << 16 | (y * 2u) << 8 | 0x40u));
    ASSERT_TRUE(o.AddImg(img, Placed(200, 150), false));
    ASSERT_TRUE(o.AddFrame(FrameRect(0, 0, 50, 50, 2, kRed), true, true));
    Data* m = o.list.Item(0);
    // Tile (1, 0) becomes one flat colour, covering columns 128 and up of the first tile row, as
    // the x ≥ 128 check below assumes.
    m->image.SetTileColor(1, 0, TBpp32(0xFF3080F0u));
    m->imageMipmap.Update();

    o.Convert8bpp();
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) {
            const TBpp32 before = x >= 128 ? TBpp32(0xFF3080F0u) : img.PixelGet(x, y);
            const TBpp32 p = m->image.PixelGet(x, y);
            // Each result must be its luma from ARGB2Y in all three channels, with alpha
            // unchanged.
            const int g = ARGB2Y(before);
            ASSERT_TRUE(p.r == g && p.g == g && p.b == g && p.a == before.a) << x << "," << y;
        }
    }
    // The flat tile turned grey as a flat tile, and the levels follow.
    EXPECT_EQ(m->image.Tile(1, 0), nullptr);
    const TBpp32 l = m->imageMipmap.Level(1)->PixelGet(70, 20);
    EXPECT_TRUE(l.r == l.g && l.g == l.b);
    // Frames keep their colour through the conversion.
    EXPECT_EQ(o.list.Item(1)->color.value, kRed);
    ASSERT_TRUE(o.Update());
    EXPECT_EQ(o.overlay.PixelGet(0, 0).value, kRed);
}

TEST(CMangaLayerOverlay, CopyIsDeepAndDrawsTheSame) {
    CMangaLayerOverlay src;
    src.Resize(300, 200);
    CImage32 img;
    PositionImage(img, 50, 40);
    ASSERT_TRUE(src.AddImg(img, Placed(100, 80, 0.7, 1.2, 0.4), false));
    ASSERT_TRUE(src.AddFrame(FramePoly(kU, 3, kBlue), false, true));
    CMangaLayerOverlay dst;
    dst.Copy(&src);
    EXPECT_TRUE(SamePixels(dst.overlay, src.overlay));
    // Beyond equal pixels, the copy's base and every level must match, storage included.
    EXPECT_TRUE(kvtest::SameStoreAndLevels(dst.overlay, dst.overlayMipmap, src.overlay, src.overlayMipmap));

    // Changing the source's image leaves the copy's alone.
    src.list.Item(0)->image.SetTileColor(0, 0, TBpp32(kGreen));
    src.list.Item(1)->points[0].x = 99;
    EXPECT_EQ(dst.list.Item(0)->image.PixelGet(3, 4).value, 0xFF000000u | 3 << 8 | 4);
    EXPECT_EQ(dst.list.Item(1)->points[0].x, 0);
}

TEST(CMangaLayerOverlay, PicksTheTopmostMaterial) {
    CMangaLayerOverlay o;
    o.Resize(300, 200);
    CImage32 a, b;
    PositionImage(a, 40, 40);
    b.Resize(40, 40);
    b.Fill(TBpp32(0u));
    // b is fully transparent except for one red pixel at its (20, 20). Centred at (110, 100), that
    // pixel lands at (110, 100).
    b.PixelSetNC(20, 20, TBpp32(kRed));
    ASSERT_TRUE(o.AddImg(a, Placed(100, 100), false));
    ASSERT_TRUE(o.AddImg(b, Placed(110, 100), false));
    // The U frame sits at the canvas origin, below both images' spans.
    ASSERT_TRUE(o.AddFrame(FramePoly(kU, 1, kBlue), false, true));
    struct Case {
        double x, y;
        int inside;   // the material whose outline holds the point
        int pixel;    // the material whose pixel shows there
        uint32_t value;
    } const cases[] = {
        {110, 100, 1, 1, kRed},
        {111, 100, 1, 0, 0xFF000000u | 31 << 8 | 20},  // b is transparent there
        {85, 100, 0, 0, 0xFF000000u | 5 << 8 | 20},
        {5, 20, 2, -1, 0},  // frames show no pixel
        {15, 20, -1, -1, 0},
    };
    for (const Case& c : cases) {
        // Starting the out index at 7 shows it was written, with −1 when nothing is hit.
        int index = 7;
        EXPECT_EQ(o.IsInside(c.x, c.y, &index), c.inside >= 0) << c.x;
        EXPECT_EQ(index, c.inside) << c.x;
        index = 7;
        EXPECT_EQ(o.GetPixel(c.x, c.y, &index).value, c.value) << c.x;
        EXPECT_EQ(index, c.pixel) << c.x;
    }
}

}  // namespace
}  // namespace neet
