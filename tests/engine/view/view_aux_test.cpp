// The view's overlays: anchors and handles, grid and guides, snap guides,
// the comic page guide and the rulers, checked at the coordinates the
// geometry gives, with blended values worked out here.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/numeric.h"
#include "engine/base/tool_state.h"
#include "engine/document/align.h"
#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/document/vector_object.h"
#include "engine/view/floating/view_floating.h"
#include "engine/view/overlays/view_aux.h"
#include "engine/view/view.h"

namespace neet {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr TBpp32 kBlue{0xFF0000FFu};
constexpr TBpp32 kRed{0xFFFF0000u};
constexpr TBpp32 kBlack{0xFF000000u};
constexpr TBpp32 kLight{0xFFF0F0F0u};

// c laid over an opaque pixel at opacity a: each channel
// (c · a + bg · (255 − a)) / 255, within one step of rounding.
bool IsOver(uint32_t got, TBpp32 c, int a, uint32_t bg = kWhite) {
    for (int shift : {0, 8, 16}) {
        const int cc = (c.value >> shift) & 0xFF, bb = (bg >> shift) & 0xFF, gg = (got >> shift) & 0xFF;
        const double want = (cc * a + bb * (255.0 - a)) / 255.0;
        if (std::fabs(gg - want) > 1.0) return false;
    }
    return (got >> 24) == 0xFF;
}

// Every pixel still white.
bool Untouched(const CImage32& image) {
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            if (image.PixelGet(x, y).value != kWhite) return false;
    return true;
}

std::string Hex(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "%08X", v);
    return b;
}

CImage32 WhiteImage(int w, int h) {
    CImage32 i;
    i.Resize(w, h);
    i.Fill(TBpp32(kWhite));
    return i;
}

// The current tool for one test.
class ToolGuard {
public:
    explicit ToolGuard(int kind) : saved_(MangaTool()->kind) { MangaTool()->kind = kind; }
    ~ToolGuard() { MangaTool()->kind = saved_; }

private:
    int saved_;
};

// A document with its own snap record and settings, and a view whose window
// shows document (0, 0) at window (0, 0).
struct Scene {
    CMangaSystem system;
    CMangaAlign align;
    CMangaEngine doc{&align, &system};
    CMangaView view{&doc};
    CMangaViewAux& aux = *view.aux;

    Scene(int w, int h, int vw = 400, int vh = 300, double zoom = 1.0) {
        doc.Initialize(w, h);
        view.ResizeView(vw, vh);
        view.info->zoom = zoom;
        view.SetViewAt(0, 0, 0, 0);
    }
    // Software drawing at draw scale s with document (0, 0) at image (0, 0).
    void Software(double s) {
        view.drawScale = s;
        view.overlayOriginX = view.overlayOriginY = 0;
        view.tileOriginX = view.tileOriginY = 0;
    }
    NPOS Client(double x, double y) const {
        double cx = 0, cy = 0;
        view.ImageToClient(x, y, &cx, &cy);
        return {TruncSat(cx), TruncSat(cy)};
    }
};

// ---------------------------------------------------------------- anchors

TEST(CMangaViewAux, HandleSquaresFollowTheAnchorSize) {
    const struct {
        double size;
        int outer, inner;
    } cases[] = {{7.0, 8, 4}, {6.0, 6, 4}, {6.5, 8, 4}, {10.0, 10, 8}};
    for (const auto& c : cases) {
        int outer = 0, inner = 0;
        CMangaViewAux::HandleSides(c.size, &outer, &inner);
        EXPECT_EQ(outer, c.outer) << c.size;
        EXPECT_EQ(inner, c.inner) << c.size;
    }
}

// A vector layer of the given objects, each selected as asked, rendered
// into the view's cache so that the objects hold their anchors.
struct AnchorScene : Scene {
    CMangaLayer* layer;
    AnchorScene() : Scene(400, 300) {
        layer = doc.layers.add(nullptr);
        layer->document = &doc;
        layer->kind = LayerTypeVector;
        layer->Initialize(doc.width, doc.height);
        view.UpdateView(0);
    }
    CMangaVector* Add() {
        CMangaVector* v = layer->objects.add(nullptr);
        v->SetParent(&doc);
        return v;
    }
};

TEST(CMangaViewAux, AnchorsOfPolygonsAndFrames) {
    const std::vector<CVector2<double>> triangle = {{100, 100}, {200, 100}, {150, 180}};
    const struct {
        const char* name;
        int kind;  // 0 polygon, 1 rounded polygon, 2 frame
        bool joined;
    } cases[] = {{"plain polygon", 0, false}, {"rounded polygon", 1, true}, {"frame", 2, false}};
    for (const auto& c : cases) {
        AnchorScene s;
        CMangaVector* v = s.Add();
        if (c.kind == 2)
            v->SetFrame(triangle, 1);
        else
            v->SetPolygon(triangle, c.kind == 1, 1.0);
        s.layer->objects.SetSelected(0, true);
        s.view.UpdateVectorCache(0);
        ASSERT_FALSE(v->cache.anchors.empty()) << c.name;
        CImage32 image = WhiteImage(400, 300);
        s.aux.DrawAnchor(&image, s.layer);
        // A square at every vertex: black outside, light inside.
        for (const auto& p : triangle) {
            const NPOS q = s.Client(p.x, p.y);
            EXPECT_EQ(image.PixelGet(q.x, q.y).value, kLight.value) << c.name;
            EXPECT_EQ(image.PixelGet(q.x - 4, q.y - 4).value, kBlack.value) << c.name;
        }
        // The middle of the top edge, away from the squares.
        const NPOS mid = s.Client(150, 100), beside = s.Client(125, 100);
        if (c.kind == 2) {
            // A frame: squares at the middles of its closed edges too.
            EXPECT_EQ(image.PixelGet(mid.x, mid.y).value, kLight.value) << c.name;
            const NPOS m2 = s.Client(175, 140), m3 = s.Client(125, 140);
            EXPECT_EQ(image.PixelGet(m2.x, m2.y).value, kLight.value) << c.name;
            EXPECT_EQ(image.PixelGet(m3.x, m3.y).value, kLight.value) << c.name;
        }
        if (c.joined) {
            EXPECT_TRUE(IsOver(image.PixelGet(beside.x, beside.y).value, kBlack, 128))
                << c.name << " " << Hex(image.PixelGet(beside.x, beside.y).value);
            EXPECT_TRUE(IsOver(image.PixelGet(beside.x, beside.y + 1).value, TBpp32(kWhite), 128)) << c.name;
        } else {
            EXPECT_EQ(image.PixelGet(beside.x, beside.y).value, kWhite) << c.name;
        }
    }
}

TEST(CMangaViewAux, TwoSelectedObjectsSwapTheSquareColours) {
    for (const bool both : {false, true}) {
        AnchorScene s;
        s.Add()->SetRect(50, 50, 60, 40);
        s.Add()->SetRect(200, 150, 60, 40);
        s.layer->objects.SetSelected(0, true);
        s.layer->objects.SetSelected(1, both);
        s.view.UpdateVectorCache(0);
        CImage32 image = WhiteImage(400, 300);
        s.aux.DrawAnchor(&image, s.layer);
        const NPOS q = s.Client(50, 50);
        EXPECT_EQ(image.PixelGet(q.x, q.y).value, (both ? kBlack : kLight).value) << both;
        EXPECT_EQ(image.PixelGet(q.x - 4, q.y - 4).value, (both ? kLight : kBlack).value) << both;
        const NPOS r = s.Client(200, 150);
        EXPECT_EQ(image.PixelGet(r.x, r.y).value, both ? kBlack.value : kWhite) << both;
    }
}

TEST(CMangaViewAux, ACurveOfTwoPointsIsThePlainTwoToneLine) {
    Scene s(400, 300);
    const std::vector<CVector2<double>> two = {{20, 30}, {220, 90}};
    CImage32 curve = WhiteImage(400, 300), line = WhiteImage(400, 300);
    s.aux.DrawAnchorLineCat(&curve, two);
    s.aux.DrawAnchorLine(&line, 20, 30, 220, 90);
    EXPECT_TRUE(curve.IsSame(&line));
    EXPECT_FALSE(Untouched(curve));
}

TEST(CMangaViewAux, TheMaterialBarLiesUnderTheMaterialWithIconsDimmedByKind) {
    ToolGuard path(TOOL_PATH);
    const struct {
        int kind;
        bool rotateFull, propertiesFull;
    } cases[] = {{0, true, false}, {1, false, true}, {2, false, true}};
    for (const auto& c : cases) {
        Scene s(400, 300, 400, 300);
        CMangaLayer* layer = s.doc.layers.add(nullptr);
        layer->document = &s.doc;
        layer->kind = LayerType32Bpp;
        layer->Initialize(400, 300);
        CMangaLayerOverlayProp prop;
        if (c.kind == 0) {
            CImage32 picture;
            picture.Resize(40, 20);
            picture.Fill(kRed);
            prop.x = 100;
            prop.y = 100;
            ASSERT_TRUE(layer->overlay.AddImg(picture, prop, false));
        } else if (c.kind == 1) {
            prop.x0 = 80;
            prop.y0 = 90;
            prop.x1 = 120;
            prop.y1 = 110;
            ASSERT_TRUE(layer->overlay.AddFrame(prop, true, false));
        } else {
            prop.points = {{80, 90}, {120, 90}, {120, 110}, {80, 110}};
            ASSERT_TRUE(layer->overlay.AddFrame(prop, false, false));
        }
        CImage32 icon;
        icon.Resize(30, 30);
        icon.Fill(kBlue);
        for (int i = 0; i < CMangaViewAux::kMaterialIcons; ++i) s.aux.SetMaterialOpIcon(i, icon);
        CImage32 image = WhiteImage(400, 300);
        s.aux.DrawAnchorMaterial(&image, layer);
        // Centre at window x 100: the bar spans x 40 … 189, 5 below the bottom.
        const NRECT bar = s.aux.materialBarRect;
        EXPECT_EQ(bar.x, 40) << c.kind;
        EXPECT_EQ(bar.Right() - 1, 189) << c.kind;
        EXPECT_EQ(bar.y, s.Client(100, 110).y + 5) << c.kind;
        EXPECT_EQ(bar.h, 30) << c.kind;
        const auto icon0 = image.PixelGet(bar.x + 15, bar.y + 15).value;
        const auto icon4 = image.PixelGet(bar.x + 4 * 30 + 15, bar.y + 15).value;
        EXPECT_TRUE(IsOver(icon0, kBlue, c.rotateFull ? 255 : 64)) << c.kind << " " << Hex(icon0);
        EXPECT_TRUE(IsOver(icon4, kBlue, c.propertiesFull ? 255 : 64)) << c.kind << " " << Hex(icon4);
        // Delete is never dimmed.
        EXPECT_EQ(image.PixelGet(bar.x + 3 * 30 + 15, bar.y + 15).value, kBlue.value) << c.kind;
    }
}

TEST(CMangaViewAux, MaterialsShowOnlyWithThePathTool) {
    Scene s(400, 300);
    CMangaLayer* layer = s.doc.layers.add(nullptr);
    layer->document = &s.doc;
    layer->kind = LayerType32Bpp;
    layer->Initialize(400, 300);
    CMangaLayerOverlayProp prop;
    ASSERT_TRUE(layer->overlay.AddFrame(prop, true, false));
    ToolGuard brush(TOOL_BRUSH);
    CImage32 image = WhiteImage(400, 300);
    s.aux.DrawAnchorMaterial(&image, layer);
    EXPECT_TRUE(Untouched(image));
}

TEST(CMangaViewAux, SetMaterialOpIconIgnoresSlotsOutsideTheBar) {
    Scene s(100, 100);
    CImage32 icon;
    icon.Resize(30, 30);
    for (const int i : {-1, 5, 100}) s.aux.SetMaterialOpIcon(i, icon);
    for (const CImage32& slot : s.aux.materialIcons) EXPECT_NE(slot.Width(), 30);
    s.aux.SetMaterialOpIcon(4, icon);
    EXPECT_EQ(s.aux.materialIcons[4].Width(), 30);
}

TEST(CMangaViewAux, FloatingTransformHandles) {
    Scene s(400, 300);
    CMangaViewFloating f(&s.view);
    f.transformMode = true;
    f.kind = CMangaViewFloating::KindFree;
    const CVector2<double> corners[4] = {{50, 50}, {250, 60}, {240, 200}, {60, 190}};
    for (int i = 0; i < 4; ++i) f.corners[i] = corners[i];
    CImage32 image = WhiteImage(400, 300);
    s.aux.DrawFloatingHandles(&image, &f);
    for (int i = 0; i < 4; ++i) {
        const NPOS c = s.Client(corners[i].x, corners[i].y);
        EXPECT_EQ(image.PixelGet(c.x, c.y).value, kLight.value) << i;
        const CVector2<double> m = (corners[i] + corners[(i + 1) % 4]) * 0.5;
        const NPOS q = s.Client(m.x, m.y);
        EXPECT_EQ(image.PixelGet(q.x, q.y).value, kLight.value) << i;
    }
    f.transformMode = false;
    CImage32 idle = WhiteImage(400, 300);
    s.aux.DrawFloatingHandles(&idle, &f);
    EXPECT_TRUE(Untouched(idle));
}

// ---------------------------------------------------------------- grid

struct GridLine {
    int at;     // column x (or row y)
    TBpp32 c;   // colour
    int alpha;  // opacity; 0: the pixel stays white
};

void ExpectColumns(const CImage32& image, int y, const std::vector<GridLine>& lines, const char* what) {
    for (const GridLine& l : lines) {
        const uint32_t got = image.PixelGet(l.at, y).value;
        if (l.alpha == 0)
            EXPECT_EQ(got, kWhite) << what << " x " << l.at;
        else
            EXPECT_TRUE(IsOver(got, l.c, l.alpha)) << what << " x " << l.at << " " << Hex(got);
    }
}

TEST(CMangaViewAux, APixelGridWithSubdivisionsInBothDrawings) {
    Scene s(1000, 600);
    s.system.grid.SetGridPixel(100, 100);
    s.system.grid.SetSubdiv(2);
    s.Software(1.0);
    CImage32 soft = WhiteImage(1001, 601), tiles = WhiteImage(1001, 601);
    s.aux.DrawGrid(&soft, NRECT(0, 0, 1001, 601));
    s.aux.DrawGridGPU(&tiles, NRECT(0, 0, 1001, 601));
    // Software: 20 columns every 50 pixels, whole cells at 80, halves at 24.
    ExpectColumns(soft, 310,
                  {{50, kBlue, 24},
                   {100, kBlue, 80},
                   {150, kBlue, 24},
                   {950, kBlue, 24},
                   {1000, kBlue, 80},
                   {25, kBlue, 0},
                   {75, kBlue, 0}},
                  "software");
    // Tiles: 10 columns every 100, the tenth at 64, no subdivisions.
    ExpectColumns(tiles, 310, {{100, kBlue, 32}, {900, kBlue, 32}, {1000, kBlue, 64}, {50, kBlue, 0}, {150, kBlue, 0}},
                  "tiles");
    // Rows likewise.
    EXPECT_TRUE(IsOver(soft.PixelGet(10, 550).value, kBlue, 24));
    EXPECT_TRUE(IsOver(soft.PixelGet(10, 600).value, kBlue, 80));
    EXPECT_TRUE(IsOver(tiles.PixelGet(10, 500).value, kBlue, 32));
    EXPECT_EQ(tiles.PixelGet(10, 550).value, kWhite);
}

TEST(CMangaViewAux, ACanvasNotAWholeNumberOfCellsGetsOneMoreColumnInTheSoftwareDrawing) {
    Scene s(1050, 300);
    s.system.grid.SetGridPixel(100, 100);
    s.Software(1.0);
    CImage32 soft = WhiteImage(1101, 301), tiles = WhiteImage(1101, 301);
    s.aux.DrawGrid(&soft, NRECT(0, 0, 1101, 301));
    s.aux.DrawGridGPU(&tiles, NRECT(0, 0, 1101, 301));
    EXPECT_TRUE(IsOver(soft.PixelGet(1100, 10).value, kBlue, 80));  // ceil(1050 / 100) = 11
    EXPECT_EQ(tiles.PixelGet(1100, 10).value, kWhite);              // 1050 / 100 = 10
    EXPECT_TRUE(IsOver(tiles.PixelGet(1000, 10).value, kBlue, 64));
}

TEST(CMangaViewAux, TheTileDrawingClipsLinesToTheDocumentAndRect) {
    Scene s(400, 300);
    s.system.grid.SetGridPixel(100, 100);
    s.Software(1.0);
    CImage32 tiles = WhiteImage(500, 400);
    s.aux.DrawGridGPU(&tiles, NRECT(0, 50, 500, 100));
    EXPECT_TRUE(IsOver(tiles.PixelGet(100, 60).value, kBlue, 32));
    EXPECT_EQ(tiles.PixelGet(100, 40).value, kWhite);   // above rect
    EXPECT_EQ(tiles.PixelGet(100, 200).value, kWhite);  // below rect
    CImage32 line = WhiteImage(50, 50);
    CMangaViewAux::GPU_YLine(&line, 5, 0, 10, kBlue, 255, NRECT(0, 20, 50, 10));
    EXPECT_TRUE(Untouched(line));  // no overlap: nothing
}

// Through a whole update: grid columns land where ImageToClient puts them,
// at any zoom and turn, and the guide over them.
TEST(CMangaViewAux, InAnUpdateTheGridAndGuidesLandWhereTheGeometrySays) {
    for (const double zoom : {0.5, 1.0, 2.0}) {
        for (const double rot : {0.0, std::numbers::pi / 6}) {
            Scene s(400, 300, 400, 300, zoom);
            s.doc.checkerBG = false;
            s.doc.bgColor = TBpp32(kWhite);
            s.system.grid.SetGridPixel(100, 100);
            s.doc.guides.push_back({1, 160.0});
            s.view.info->SetRot(rot);
            s.view.SetViewAt(150, 100, 200, 150);
            s.view.UpdateView(0);
            const CImage32& shown = *s.view.View();
            const auto bluish = [&](double px, double py) {
                const NPOS q = s.Client(px, py);
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const uint32_t v = shown.PixelGet(q.x + dx, q.y + dy).value;
                        if ((v & 0xFF) > ((v >> 16) & 0xFF) + 8) return true;
                    }
                return false;
            };
            EXPECT_TRUE(bluish(100, 130)) << zoom << " " << rot;
            EXPECT_TRUE(bluish(200, 70)) << zoom << " " << rot;
            EXPECT_TRUE(bluish(130, 100)) << zoom << " " << rot;  // row 1
            EXPECT_FALSE(bluish(150, 130)) << zoom << " " << rot;
            EXPECT_TRUE(bluish(170, 160)) << zoom << " " << rot;  // the guide
        }
    }
}

TEST(CMangaViewAux, TheTileDrawingMapsThroughTheTileOrigin) {
    Scene s(400, 300);
    s.system.grid.SetGridPixel(100, 100);
    s.Software(0.5);
    s.view.tileOriginX = 37;
    s.view.tileOriginY = 11;
    s.view.overlayOriginX = 500;  // not read by the tile drawing
    CImage32 tiles = WhiteImage(300, 300);
    s.aux.DrawGridGPU(&tiles, NRECT(0, 0, 300, 300));
    // Column 1 at 100 · 0.5 + 37, from row 11 to 11 + 300 · 0.5.
    EXPECT_TRUE(IsOver(tiles.PixelGet(87, 100).value, kBlue, 32));
    EXPECT_TRUE(IsOver(tiles.PixelGet(87, 11).value, kBlue, 32));
    EXPECT_EQ(tiles.PixelGet(87, 5).value, kWhite);
    EXPECT_EQ(tiles.PixelGet(87, 170).value, kWhite);
    EXPECT_TRUE(IsOver(tiles.PixelGet(100, 61).value, kBlue, 32));  // row 1 at 50 + 11
}

TEST(CMangaViewAux, TheTileDrawingShowsOnlyTheBasePointWithAHalfLengthOverTheRestZoom) {
    Scene s(400, 300);
    s.align.SetBrush(AlignBrushRadial);  // not drawn by the tile drawing
    s.align.markX1 = 40;
    s.align.markY1 = 50;
    s.view.SetMark(true);
    s.Software(2.0);
    s.view.tileOriginX = 10;
    s.view.tileOriginY = 20;
    s.view.restZoom = 1.5;
    CImage32 image = WhiteImage(300, 300);
    s.aux.DrawBrushSnapGPU(&image, NRECT());
    // At (90, 120), arms of trunc(30 / 1.5) = 20.
    EXPECT_TRUE(IsOver(image.PixelGet(90 + 19, 120).value, kRed, 128));
    EXPECT_EQ(image.PixelGet(90 + 22, 120).value, kWhite);
    EXPECT_TRUE(IsOver(image.PixelGet(90, 120 - 19).value, kRed, 128));
    EXPECT_EQ(image.PixelGet(200, 120).value, kWhite);  // no ray
}

TEST(CMangaViewAux, PixelGridOpacities) {
    const struct {
        int i, u, alpha;
    } cases[] = {{1, 8, 32}, {7, 8, 32}, {8, 8, 64}, {16, 8, 64}, {64, 8, 112}, {128, 8, 112}, {4, 2, 112}};
    for (const auto& c : cases) EXPECT_EQ(CMangaViewAux::PixelGridAlpha(c.i, c.u), c.alpha) << c.i << "/" << c.u;

    Scene s(100, 100, 400, 300, 8.0);
    s.system.grid.SetPixelGridUnit(8);
    s.Software(8.0);
    CImage32 image = WhiteImage(801, 801);
    s.aux.DrawGrid(&image, NRECT(0, 0, 801, 801));
    // Line i at x = 8 i, black, and white one pixel to its right.
    EXPECT_TRUE(IsOver(image.PixelGet(8, 300).value, kBlack, 32));
    EXPECT_TRUE(IsOver(image.PixelGet(64, 300).value, kBlack, 64));
    EXPECT_TRUE(IsOver(image.PixelGet(64, 301).value, kBlack, 64));
    EXPECT_EQ(image.PixelGet(65, 300).value, kWhite);  // the white partner on white
    EXPECT_EQ(image.PixelGet(68, 300).value, kWhite);
}

TEST(CMangaViewAux, WhichGridIsDrawn) {
    const struct {
        const char* name;
        bool enabled, pixelGrid;
        double zoom;
        bool skipGrid;
        TMangaAlignBrush brush;
        TMangaGrid unit;
        bool drawn;
    } cases[] = {
        {"grid on", true, false, 1.0, false, AlignBrushOff, GRID_PIXEL, true},
        {"grid off", false, false, 1.0, false, AlignBrushOff, GRID_PIXEL, false},
        {"pixel grid alone", false, true, 8.0, false, AlignBrushOff, GRID_PIXEL, true},
        {"pixel grid below its zoom", false, true, 4.0, false, AlignBrushOff, GRID_PIXEL, false},
        {"skipped while a snap is on", true, false, 1.0, true, AlignBrushParallel, GRID_PIXEL, false},
        {"skip set, no snap", true, false, 1.0, true, AlignBrushOff, GRID_PIXEL, true},
        {"inch unit", true, false, 1.0, false, AlignBrushOff, GRID_INCH, false},
    };
    for (const auto& c : cases) {
        Scene s(200, 200, 400, 300, c.zoom);
        s.system.grid.SetGridPixel(10, 10);
        s.system.grid.SetEnabled(c.enabled);
        s.system.grid.SetPixelGrid(c.pixelGrid);
        s.system.grid.SetUnit(c.unit);
        s.system.skipGrid = c.skipGrid;
        s.align.SetBrush(c.brush);
        s.Software(c.zoom);
        CImage32 image = WhiteImage(300, 300);
        s.aux.DrawGrid(&image, NRECT(0, 0, 300, 300));
        EXPECT_EQ(!Untouched(image), c.drawn) << c.name;
        if (!c.drawn && c.brush == AlignBrushOff) EXPECT_FALSE(s.aux.DrawsOnTmp()) << c.name;
    }
}

TEST(CMangaViewAux, MillimetreLinesOnlyForAOneCentimetreGridAbove100PixelsPerCentimetre) {
    // At 600 dpi a centimetre is 236.2 pixels: wide enough at zoom 1, not at 0.25.
    const struct {
        double cm, zoom;
        bool mm;
    } cases[] = {{1.0, 1.0, true}, {1.0, 0.25, false}, {2.0, 1.0, false}, {2.0, 4.0, false}};
    for (const auto& c : cases) {
        Scene s(1000, 600, 400, 300, c.zoom);
        s.system.grid.SetGridCm(c.cm, c.cm);
        s.Software(c.zoom);
        CImage32 image = WhiteImage(1200, 700);
        s.aux.DrawGrid(&image, NRECT(0, 0, 1200, 700));
        const double cell = Cm2Pixel(c.cm, 600) * c.zoom;
        const int mm3 = TruncSat(std::floor(Cm2Pixel(1.0, 600) * c.zoom * 3 / 10));
        const int mm5 = TruncSat(std::floor(Cm2Pixel(1.0, 600) * c.zoom * 5 / 10));
        const int cm1 = TruncSat(std::floor(cell));
        // Columns run down the document only: row 10 lies on it at every zoom here.
        if (cm1 < 1200 && !c.mm) EXPECT_TRUE(IsOver(image.PixelGet(cm1, 10).value, kBlue, 64)) << c.cm << " " << c.zoom;
        if (c.mm) {
            EXPECT_TRUE(IsOver(image.PixelGet(mm3, 10).value, kBlue, 32)) << c.zoom;
            EXPECT_TRUE(IsOver(image.PixelGet(mm5, 10).value, kBlue, 48)) << c.zoom;
        } else if (mm3 != cm1 && mm5 != cm1) {
            EXPECT_EQ(image.PixelGet(mm3, 10).value, kWhite) << c.cm << " " << c.zoom;
            EXPECT_EQ(image.PixelGet(mm5, 10).value, kWhite) << c.cm << " " << c.zoom;
        }
    }
}

TEST(CMangaViewAux, GuidesAreDrawnWhateverTheRect) {
    for (const NRECT rect : {NRECT(0, 0, 400, 300), NRECT(390, 290, 5, 5), NRECT()}) {
        Scene s(300, 200);
        s.doc.guides.push_back({0, 120.0});
        s.doc.guides.push_back({1, 80.0});
        CImage32 image = WhiteImage(400, 300);
        s.aux.DrawGuide(&image, rect, false);
        const NPOS v = s.Client(120, 10), h = s.Client(10, 80);
        EXPECT_EQ(image.PixelGet(v.x, v.y).value, CMangaViewAux::kGuideColor.value);
        EXPECT_EQ(image.PixelGet(h.x, h.y).value, CMangaViewAux::kGuideColor.value);
        CImage32 skipped = WhiteImage(400, 300);
        s.aux.DrawGuide(&skipped, rect, true);
        EXPECT_TRUE(Untouched(skipped));
    }
}

// ---------------------------------------------------------------- snap guides

// Whether a red line (at the opacity) crosses the small box around (x, y).
bool RedNear(const CImage32& image, double x, double y, int alpha, int r = 1) {
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            const int px = TruncSat(x) + dx, py = TruncSat(y) + dy;
            if (px < 0 || py < 0 || px >= image.Width() || py >= image.Height()) continue;
            if (IsOver(image.PixelGet(px, py).value, kRed, alpha)) return true;
        }
    return false;
}

TEST(CMangaViewAux, CircleSnapRingsAndTicks) {
    // Step 30 below W + H = 1000, else 100; ring i at radius i · step · zoom.
    const struct {
        int w, h;
        double zoom;
        int ring1;
    } steps[] = {{600, 300, 1.0, 30}, {3000, 2000, 0.5, 50}};
    for (const auto& c : steps) {
        Scene s(c.w, c.h, 400, 300, c.zoom);
        s.align.SetBrush(AlignBrushCircle);
        s.align.centerX = s.align.centerY = 200;
        s.Software(1.0);
        CImage32 image = WhiteImage(800, 800);
        s.aux.DrawBrushSnap(&image, NRECT(0, 0, 800, 800), false);
        EXPECT_TRUE(RedNear(image, 200 + c.ring1, 200, 128)) << c.w;
        EXPECT_FALSE(RedNear(image, 200 + (c.ring1 + 30) / 2 + 1, 200, 128, 0)) << c.w;
    }
    // Zoom 1, step 30: ring 4 (≈ 754 around) has 75 ticks of half-length 4;
    // ring 5 (≈ 942) has 48 of half-length 7.
    Scene s(600, 300, 400, 300, 1.0);
    s.align.SetBrush(AlignBrushCircle);
    s.align.centerX = s.align.centerY = 300;
    s.Software(1.0);
    CImage32 image = WhiteImage(700, 700);
    s.aux.DrawBrushSnap(&image, NRECT(0, 0, 700, 700), false);
    // Tick 0 of each ring is vertical at (C.x + r, C.y ± half).
    EXPECT_TRUE(RedNear(image, 420, 304, 128, 0));
    EXPECT_FALSE(RedNear(image, 420, 305, 128, 0));
    EXPECT_TRUE(RedNear(image, 450, 307, 128, 0));
    EXPECT_FALSE(RedNear(image, 450, 308, 128, 0));
    const double t4 = 2 * std::numbers::pi / 75, t5 = 2 * std::numbers::pi / 48;
    EXPECT_TRUE(RedNear(image, 300 + 120 * std::cos(t4), 300 + 120 * std::sin(t4), 128));
    EXPECT_TRUE(RedNear(image, 300 + 150 * std::cos(t5), 300 + 150 * std::sin(t5), 128));
    // Between two ticks of ring 5 nothing.
    EXPECT_FALSE(RedNear(image, 300 + 150 * std::cos(t5 / 2), 300 + 150 * std::sin(t5 / 2), 128));
    // The white partner of a vertical tick lies one pixel to its right.
    EXPECT_EQ(image.PixelGet(451, 306).value, kWhite);
}

TEST(CMangaViewAux, CrissCrossLinesStayWithTheWindow) {
    Scene s(2000, 2000);
    s.align.SetBrush(AlignBrushCrisscross);
    CImage32 first = WhiteImage(300, 300), second = WhiteImage(300, 300);
    s.Software(1.0);
    s.view.pieceX = 130;
    s.view.pieceY = 20;
    s.aux.DrawBrushSnap(&first, NRECT(0, 0, 300, 300), false);
    // The document scrolled: the origin moved, the piece did not.
    s.view.overlayOriginX = -321;
    s.view.overlayOriginY = 55;
    s.aux.DrawBrushSnap(&second, NRECT(0, 0, 300, 300), false);
    EXPECT_TRUE(first.IsSame(&second));
    // Columns at −(130 mod 100) + 100 k, rows at −20 + 100 k.
    EXPECT_TRUE(IsOver(first.PixelGet(70, 150).value, kRed, 64));
    EXPECT_TRUE(IsOver(first.PixelGet(170, 150).value, kRed, 64));
    EXPECT_TRUE(IsOver(first.PixelGet(40, 80).value, kRed, 64));
    EXPECT_EQ(first.PixelGet(120, 150).value, kWhite);
}

TEST(CMangaViewAux, TheBasePointMarkNeedsBothCoordinates) {
    const struct {
        double x, y;
        bool mark, drawn;
    } cases[] = {{50, 60, true, true}, {-1, 60, true, false}, {50, -1, true, false}, {50, 60, false, false}};
    for (const auto& c : cases) {
        Scene s(300, 300);
        s.align.markX1 = c.x;
        s.align.markY1 = c.y;
        s.view.SetMark(c.mark);
        s.Software(1.0);
        CImage32 image = WhiteImage(300, 300);
        s.aux.DrawBrushSnap(&image, NRECT(0, 0, 300, 300), false);
        EXPECT_EQ(!Untouched(image), c.drawn) << c.x << "," << c.y;
        if (c.drawn) {
            EXPECT_TRUE(IsOver(image.PixelGet(50 + 20, 60).value, kRed, 128));
            EXPECT_EQ(image.PixelGet(50 + 35, 60).value, kWhite);
        }
    }
}

TEST(CMangaViewAux, ParallelRadialAndVanishingFans) {
    {  // Parallel at angle 0: horizontal lines every 50 pixels through the centre.
        Scene s(400, 300, 400, 300);
        s.align.SetBrush(AlignBrushParallel);
        s.align.angle = 0;
        s.Software(1.0);
        double vx = 0, vy = 0;
        s.view.GetViewCenter(&vx, &vy);
        CImage32 image = WhiteImage(400, 400);
        s.aux.DrawBrushSnap(&image, NRECT(0, 0, 400, 400), false);
        const int y = TruncSat(vy);
        EXPECT_TRUE(RedNear(image, 100, y, 64, 0) || RedNear(image, 100, vy, 64, 0));
        EXPECT_TRUE(RedNear(image, 100, vy + 50, 64, 1));
        EXPECT_TRUE(RedNear(image, 100, vy - 100, 64, 1));
        EXPECT_FALSE(RedNear(image, 100, vy + 25, 64, 1));
    }
    {  // Radial: 32 rays from radius 25 and a ±5 cross at the centre.
        Scene s(400, 300);
        s.align.SetBrush(AlignBrushRadial);
        s.align.centerX = 150;
        s.align.centerY = 150;
        s.Software(1.0);
        CImage32 image = WhiteImage(400, 400);
        s.aux.DrawBrushSnap(&image, NRECT(0, 0, 400, 400), false);
        EXPECT_TRUE(IsOver(image.PixelGet(250, 150).value, kRed, 96));
        EXPECT_TRUE(IsOver(image.PixelGet(150, 250).value, kRed, 96));
        EXPECT_EQ(image.PixelGet(165, 150).value, kWhite);  // between the cross and the rays
        EXPECT_TRUE(IsOver(image.PixelGet(154, 150).value, kRed, 96));
        const double t = 2 * std::numbers::pi / 32;
        EXPECT_TRUE(RedNear(image, 150 + 100 * std::cos(t), 150 + 100 * std::sin(t), 96));
    }
    {  // Vanishing point: lines from the model's point; the drawing writes nothing.
        Scene s(400, 300);
        s.align.SetBrush(AlignBrushVanish);
        s.align.setPoints[0] = {200, 100};
        s.align.setPoints[1] = {300, 100};
        s.align.setPoints[2] = {200, 200};
        s.align.setPoints[3] = {300, 150};
        s.align.setCount = 4;
        s.align.UpdateVanish();
        ASSERT_EQ(s.align.vanishX, 400);
        ASSERT_EQ(s.align.vanishY, 100);
        s.Software(1.0);
        CImage32 image = WhiteImage(500, 400);
        s.aux.DrawBrushSnap(&image, NRECT(0, 0, 500, 400), false);
        // The middle ray (i = 0) runs along v, the mean of the two middles − P.
        const CVector2<double> v(-150, 37.5);
        const double len = std::hypot(v.x, v.y);
        EXPECT_TRUE(RedNear(image, 400 + v.x / len * 150, 100 + v.y / len * 150, 64));
        // Ray i = 2 turns v onto the angle of m1: along the first line, opacity 128.
        EXPECT_TRUE(RedNear(image, 250, 100, 128));
        EXPECT_EQ(s.align.setCount, 4);
        EXPECT_EQ(s.align.vanishX, 400);
        // Parallel lines: nothing drawn and nothing reset by the drawing.
        s.align.setPoints[3] = {300, 200};
        s.align.vanishX = 7;
        CImage32 none = WhiteImage(500, 400);
        s.aux.DrawBrushSnap(&none, NRECT(0, 0, 500, 400), false);
        EXPECT_TRUE(Untouched(none));
        EXPECT_EQ(s.align.setCount, 4);
        EXPECT_EQ(s.align.vanishX, 7);
    }
}

TEST(CMangaViewAux, SnapGuidesNeedASnappableToolAndNoSkip) {
    Scene s(400, 300);
    s.align.SetBrush(AlignBrushRadial);
    s.Software(1.0);
    CImage32 skipped = WhiteImage(300, 300);
    s.aux.DrawBrushSnap(&skipped, NRECT(0, 0, 300, 300), true);
    EXPECT_TRUE(Untouched(skipped));
    ToolGuard path(TOOL_PATH);
    CImage32 other = WhiteImage(300, 300);
    s.aux.DrawBrushSnap(&other, NRECT(0, 0, 300, 300), false);
    EXPECT_TRUE(Untouched(other));
}

TEST(CMangaViewAux, TheCurveFrameRectangles) {
    const struct {
        std::vector<CAlignPoint> curve;
        NRECT box;
    } cases[] = {
        // Bounds 100 … 300 × 100, grown by 15: (85, 85, 230, 30); the bar above.
        {{{100, 100}, {200, 100}, {300, 100}}, NRECT(85, 61, 230, 24)},
        // 80 wide after growing: 35 more on each side to reach 150.
        {{{100, 100}, {150, 100}}, NRECT(50, 61, 150, 24)},
    };
    for (const auto& c : cases) {
        Scene s(400, 300);
        ASSERT_EQ(s.Client(100, 100).x, 100);
        s.align.SetBrush(AlignBrushCurve);
        s.align.curve = c.curve;
        CImage32 image = WhiteImage(400, 300);
        s.aux.DrawBrushSnapCurve(&image, NRECT(0, 0, 400, 300));
        const NRECT& box = s.aux.toolBox;
        EXPECT_EQ(box, c.box);
        const int right = box.Right(), top = box.Bottom(), h = 30;
        EXPECT_EQ(s.aux.iconRect[0], NRECT(right - 22, box.y + 2, 20, 20));  // close
        EXPECT_EQ(s.aux.iconRect[1], NRECT(box.x + 24, box.y + 2, 20, 20));  // flip up-down
        EXPECT_EQ(s.aux.iconRect[2], NRECT(box.x + 46, box.y + 2, 20, 20));  // mirror
        EXPECT_EQ(s.aux.iconRect[3], NRECT(box.x + 2, box.y + 2, 20, 20));   // rotate
        EXPECT_EQ(s.aux.handleRect[0], NRECT(right, top + h / 2 - 8, 16, 16));
        EXPECT_EQ(s.aux.handleRect[1], NRECT(box.x + box.w / 2 - 8, top + h, 16, 16));
        EXPECT_EQ(s.aux.handleRect[2], NRECT(right, top + h, 16, 16));
        EXPECT_GE(s.aux.curveScreen.size(), 2u);
        // The shared snap record keeps none of this view's geometry.
        EXPECT_TRUE(s.align.toolBox.IsNull());
        EXPECT_TRUE(s.align.curveScreen.empty());
    }
}

TEST(CMangaViewAux, TwoViewsKeepTheirOwnCurveGeometry) {
    Scene s(400, 300);
    CMangaView other(&s.doc);
    other.ResizeView(400, 300);
    other.info->zoom = 2.0;
    other.SetViewAt(0, 0, 0, 0);
    s.align.SetBrush(AlignBrushCurve);
    s.align.curve = {{50, 50}, {100, 80}, {150, 60}};
    CImage32 a = WhiteImage(400, 300), b = WhiteImage(400, 300);
    s.aux.DrawBrushSnapCurve(&a, NRECT(0, 0, 400, 300));
    const NRECT mine = s.aux.toolBox;
    const auto myCurve = s.aux.curveScreen;
    other.aux->DrawBrushSnapCurve(&b, NRECT(0, 0, 400, 300));
    EXPECT_NE(other.aux->toolBox, mine);
    EXPECT_EQ(s.aux.toolBox, mine);
    EXPECT_EQ(s.aux.curveScreen, myCurve);
    EXPECT_NE(other.aux->curveScreen, myCurve);
}

// ---------------------------------------------------------------- comic guide

// A page at 600 dpi with the guide shown; window 1000 × 1000.
struct ComicScene : Scene {
    ComicScene(int w, int h, double zoom) : Scene(w, h, 1000, 1000, zoom) {
        CMangaComicGuide& g = doc.comicGuide;
        g.visible = true;
        g.outerWidth = 22;
        g.outerHeight = 31;
        g.nuritashi = 0.5;
        g.innerWidth = 18;
        g.innerHeight = 27;
    }
    // The pixel DrawRotLine puts a point of an unturned view at.
    static NPOS Put(double x, double y) { return {TruncSat(std::ceil(x)) - 1, TruncSat(std::ceil(y)) - 1}; }
};

TEST(CMangaViewAux, TheBleedCornerAndItsTrimMarksOfA22By31Page) {
    // The bleed box is 23 × 32 cm, about 5433 × 7559 pixels at zoom 1; the
    // marks are min((W + H) / 20, 2 cm ≈ 472) long.
    ComicScene s(6000, 8000, 1.0);
    const double P = Cm2Pixel(1.0, 600);
    EXPECT_NEAR(P * 23, 5433, 1);
    EXPECT_NEAR(P * 32, 7559, 1);
    const double hw = P * 23 * 0.5, hh = P * 32 * 0.5, m = P * 2, d = P * 0.5;
    // Put the top-left bleed corner at window (600, 600).
    s.view.SetViewAt(3000 - hw, 4000 - hh, 600, 600);
    double cx = 0, cy = 0;
    s.aux.GetCenter(&cx, &cy);
    const double x = cx - hw, y = cy - hh;
    ASSERT_NEAR(x, 600, 1e-6);
    CImage32 image = WhiteImage(1000, 1000);
    s.aux.DrawComicTemplate(&image);
    // Bleed edge to the right of the corner: the comic colour.
    const NPOS top = ComicScene::Put(x + 200, y);
    EXPECT_TRUE(IsOver(image.PixelGet(top.x, top.y).value, CMangaViewAux::ComicColor(), 196))
        << Hex(image.PixelGet(top.x, top.y).value);
    // Corner mark: outer horizontal line from the corner 472 to the left, two pixels wide.
    const NPOS outer = ComicScene::Put(x - m + 3, y), beyond = ComicScene::Put(x - m - 3, y);
    EXPECT_EQ(image.PixelGet(outer.x, outer.y).value, kBlack.value);
    EXPECT_EQ(image.PixelGet(outer.x, outer.y + 1).value, kBlack.value);
    EXPECT_EQ(image.PixelGet(beyond.x, beyond.y).value, kWhite);
    // Inner horizontal line continues the trim edge, d below the bleed edge.
    const NPOS inner = ComicScene::Put(x - 100, y + d);
    EXPECT_EQ(image.PixelGet(inner.x, inner.y).value, kBlack.value);
    // Vertical lines up from the corner and from d to its right.
    const NPOS up = ComicScene::Put(x, y - 100), upInner = ComicScene::Put(x + d, y - 100);
    EXPECT_EQ(image.PixelGet(up.x, up.y).value, kBlack.value);
    EXPECT_EQ(image.PixelGet(upInner.x, upInner.y).value, kBlack.value);
}

TEST(CMangaViewAux, TheSpreadGutterBoxAndItsCross) {
    // The cross compares the offset in centimetres with the zoom: 1 > 0.5
    // draws it, 1 < 2 does not. At zoom 0.05 the whole spread is in view.
    const struct {
        double gap, zoom;
        bool box, cross;
    } cases[] = {{0.0, 0.05, false, false}, {1.0, 0.05, true, true}, {1.0, 0.5, true, true}, {1.0, 2.0, true, false}};
    for (const auto& c : cases) {
        ComicScene s(6000, 4000, c.zoom);
        s.doc.comicGuide.spread = true;
        s.doc.comicGuide.spineWidth = c.gap;
        s.view.SetViewAt(3000, 2000, 500, 500);
        CImage32 image = WhiteImage(1000, 1000);
        s.aux.DrawComicTemplate(&image);
        const double P = Cm2Pixel(1.0, 600) * c.zoom;
        double cx = 0, cy = 0;
        s.aux.GetCenter(&cx, &cy);
        const auto comic = [&](NPOS q) {
            return IsOver(image.PixelGet(q.x, q.y).value, CMangaViewAux::ComicColor(), 196);
        };
        const auto inside = [&](NPOS q) { return q.x >= 0 && q.y >= 0 && q.x < 1000 && q.y < 1000; };
        // The middle of the gutter box's top edge (the pages' trim edges end
        // at its corners).
        const NPOS top = ComicScene::Put(cx, cy - P * 31 * 0.5);
        if (inside(top)) {
            if (c.box)
                EXPECT_TRUE(comic(top)) << c.gap << " " << c.zoom;
            else
                EXPECT_FALSE(comic(ComicScene::Put(cx, cy - P * 15))) << c.gap << " " << c.zoom;
        }
        EXPECT_EQ(comic(ComicScene::Put(cx + P * 0.25, cy)), c.cross) << c.gap << " " << c.zoom;
        // The spine's centre marks above the bleed, with or without a gap.
        const NPOS spine = ComicScene::Put(cx, cy - P * 16 - 2);
        if (inside(spine)) EXPECT_EQ(image.PixelGet(spine.x, spine.y).value, kBlack.value) << c.gap << " " << c.zoom;
    }
}

TEST(CMangaViewAux, AGuideLineOutsideTheClipRectIsNotDrawnOneCrossingItIsDrawnWhole) {
    ComicScene s(400, 400, 1.0);
    s.aux.SetComicTemplateRect(NRECT(100, 100, 50, 50));
    CImage32 image = WhiteImage(400, 400);
    s.aux.DrawRotLine(&image, 10.5, 20.5, 60.5, 300.5, kBlack, 255, false);  // left of the rect
    EXPECT_TRUE(Untouched(image));
    s.aux.DrawRotLine(&image, 10.5, 120.5, 300.5, 120.5, kBlack, 255, false);  // across it
    EXPECT_EQ(image.PixelGet(10, 120).value, kBlack.value);
    EXPECT_EQ(image.PixelGet(300, 120).value, kBlack.value);
    s.aux.SetComicTemplateRect(NRECT());
    s.aux.DrawRotLine(&image, 10.5, 20.5, 60.5, 20.5, kBlack, 255, true);  // no clip: drawn, doubled below
    EXPECT_EQ(image.PixelGet(30, 20).value, kBlack.value);
    EXPECT_EQ(image.PixelGet(30, 21).value, kBlack.value);
}

// ---------------------------------------------------------------- rulers

struct RulerScene : Scene {
    RulerScene(int widthMm, double zoom, int vw = 800) : Scene(1, 100, vw, 300, zoom) {
        doc.Initialize(static_cast<int>(std::ceil(Cm2Pixel(widthMm / 10.0, 600))), 100);
        SetViewAt(0, 0, 30, 30);
    }
    void SetViewAt(double px, double py, double cx, double cy) { view.SetViewAt(px, py, cx, cy); }
    // The window x of the document's left edge.
    double Origin() const {
        double x = 0, y = 0;
        view.ImageToClient(0, 0, &x, &y);
        return x;
    }
    // Where the ruler puts millimetre j from window position o.
    int At(double o, int j, int dir = 1) const {
        const double D = Cm2Pixel(1.0, 600) * view.info->zoom;
        return TruncSat(std::floor(o + dir * j * D / 10));
    }
    std::vector<int> Numbers(int which) const {
        std::vector<int> n;
        for (const auto& l : aux.rulerLabels[which]) n.push_back(l.number);
        return n;
    }
};

TEST(CMangaViewAux, RulerLabelsEveryCentimetreOrTenByTheDocumentWidth) {
    {  // 200 mm at 50 px/cm (zoom ≈ 0.21): every 10 mm, 0 … 20 cm, at their places.
        const double zoom = 50.0 / Cm2Pixel(1.0, 600);
        RulerScene s(200, zoom, 1200);
        s.aux.UpdateRuler();
        // Forward from the origin, then backward while a label still shows
        // (1 cm left of window x 30 ends at x 0).
        std::vector<int> want;
        for (int i = 0; i <= 20; ++i) want.push_back(i);
        want.push_back(0);
        want.push_back(1);
        EXPECT_EQ(s.Numbers(0), want);
        for (size_t i = 0; i < s.aux.rulerLabels[0].size(); ++i) {
            const auto& l = s.aux.rulerLabels[0][i];
            EXPECT_EQ(l.rect.x, s.At(s.Origin(), l.number * 10, i <= 20 ? 1 : -1) + 2) << l.number;
            EXPECT_EQ(l.rect.y, 1) << l.number;
        }
    }
    {  // 1200 mm at 12.5 px/cm: every 100 mm, so 0, 10, … 120 cm.
        const double zoom = 12.5 / Cm2Pixel(1.0, 600);
        RulerScene s(1200, zoom, 1600);
        s.aux.UpdateRuler();
        std::vector<int> want;
        for (int i = 0; i <= 120; i += 10) want.push_back(i);
        want.push_back(0);
        EXPECT_EQ(s.Numbers(0), want);
    }
}

TEST(CMangaViewAux, RulerTicksAndLabelsThinOutAtSmallZooms) {
    const struct {
        double pxPerCm;
        bool labels, mmTicks;
    } cases[] = {{60, true, true}, {40, true, false}, {11, false, false}};
    for (const auto& c : cases) {
        RulerScene s(100, c.pxPerCm / Cm2Pixel(1.0, 600));
        s.aux.UpdateRuler();
        EXPECT_EQ(!s.aux.rulerLabels[0].empty(), c.labels) << c.pxPerCm;
        const CImage32& r = *s.aux.rulerH;
        // Millimetre 3 of the first centimetre, in the tick rows above the baseline.
        const int x = s.At(s.Origin(), 3);
        EXPECT_EQ(r.PixelGet(x, 16).value == kBlack.value, c.mmTicks) << c.pxPerCm;
        // Whole centimetres always, from row 4.
        const int one = s.At(s.Origin(), 10);
        EXPECT_EQ(r.PixelGet(one, 5).value, kBlack.value) << c.pxPerCm;
    }
}

TEST(CMangaViewAux, TheRulersDrawTheSameOnAnotherThread) {
    // A full update on the input thread redraws the rulers there.
    RulerScene here(200, 50.0 / Cm2Pixel(1.0, 600)), there(200, 50.0 / Cm2Pixel(1.0, 600));
    here.aux.UpdateRuler();
    std::thread worker([&] { there.aux.UpdateRuler(); });
    worker.join();
    EXPECT_TRUE(here.aux.rulerH->IsSame(there.aux.rulerH.get()));
    EXPECT_TRUE(here.aux.rulerV->IsSame(there.aux.rulerV.get()));
    ASSERT_EQ(here.Numbers(0), there.Numbers(0));
    EXPECT_FALSE(here.aux.rulerLabels[0].empty());
}

TEST(CMangaViewAux, AMirroredViewNumbersTheHorizontalRulerLeftwardsInWhiteOnBlack) {
    const double zoom = 50.0 / Cm2Pixel(1.0, 600);
    RulerScene s(100, zoom);
    s.view.info->scaleX = -1;
    s.SetViewAt(0, 0, 700, 30);
    s.aux.UpdateRuler();
    double ox = 0, oy = 0;
    s.view.ImageToClient(0, 0, &ox, &oy);
    const CImage32& r = *s.aux.rulerH;
    EXPECT_EQ(r.PixelGet(5, 2).value, kBlack.value);  // the background
    EXPECT_EQ(r.PixelGet(0, 18).value, kWhite);       // the baseline in white
    ASSERT_FALSE(s.aux.rulerLabels[0].empty());
    // The forward labels run leftwards: the first label 1 is 1 cm left of the origin.
    const auto& labels = s.aux.rulerLabels[0];
    ASSERT_GE(labels.size(), 2u);
    EXPECT_EQ(labels[0].number, 0);
    EXPECT_EQ(labels[1].number, 1);
    EXPECT_EQ(labels[1].rect.x, s.At(ox, 10, -1) + 2);
    EXPECT_LT(labels[1].rect.x, ox);
    // The vertical ruler is not mirrored: white, with its corner box.
    const CImage32& v = *s.aux.rulerV;
    EXPECT_EQ(v.PixelGet(8, 8).value, kWhite);
    EXPECT_TRUE(IsOver(v.PixelGet(8, 0).value, kBlack, 127));
}

}  // namespace
}  // namespace neet
