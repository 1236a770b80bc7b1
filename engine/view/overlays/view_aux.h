// The overlays a canvas view draws over its images after the layers: anchors
// and handles of vector objects and materials (view_aux.cpp), the grid and
// guides (view_grid.cpp), the snap guides (view_snap.cpp), the comic page
// guide with its trim marks and the rulers (view_comic.cpp). The view calls
// these members at fixed points of every update, under the document lock.
//
// The drawers read the application's one snap-guide record (CMangaAlign),
// the system settings and the current tool, and write nothing shared: the
// window geometry of the curve guide (its polyline, tool box, icons and
// handles) is this view's own, so that two windows never answer clicks or
// strokes with each other's geometry.
#pragma once

#include <memory>
#include <vector>

#include "engine/base/pixel.h"
#include "engine/base/rect.h"
#include "engine/base/vector2.h"
#include "engine/image/image.h"
#include "engine/image/image_view.h"

namespace neet {

class CMangaView;
class CMangaLayer;
class CMangaVector;
class CMangaViewFloating;
class CMangaAlign;
class CMangaSystem;

class CMangaViewAux {
public:
    static constexpr int kRulerBand = 20;  // pixels of the ruler band at the left and top
    static constexpr int kMaterialIcons = 5;
    static constexpr int kMaterialIconSize = 30;
    static constexpr int kCurveIcons = 4;    // close, flip up-down, mirror, rotate
    static constexpr int kCurveHandles = 3;  // right middle, bottom middle, bottom right
    static constexpr TBpp32 kRed{0xFFFF0000u};
    static constexpr TBpp32 kWhite{0xFFFFFFFFu};
    static constexpr TBpp32 kBlack{0xFF000000u};
    static constexpr TBpp32 kHandleLight{0xFFF0F0F0u};
    static constexpr TBpp32 kGridColor{0xFF0000FFu};
    static constexpr TBpp32 kGuideColor{0xFF4080FFu};

    explicit CMangaViewAux(CMangaView* owner);
    ~CMangaViewAux();
    CMangaViewAux(const CMangaViewAux&) = delete;
    CMangaViewAux& operator=(const CMangaViewAux&) = delete;

    bool ShowAnchor() const { return showAnchor; }
    // Copies an icon of the material bar into its slot (0 rotate, 1 up,
    // 2 down, 3 delete, 4 properties); other indices are ignored.
    void SetMaterialOpIcon(int index, const CImage32& icon);

    // --- anchors and handles (window image, document coordinates) ---
    // Every selected object of a vector layer.
    void DrawAnchor(CImage32* image, CMangaLayer* layer);
    void DrawAnchor(CImage32* image, const CMangaVector* object, bool several);
    // Black and white lines side by side, opacity 128 or the given one.
    void DrawAnchorLine(CImage32* image, double x1, double y1, double x2, double y2);
    void DrawAnchorLineA(CImage32* image, double x1, double y1, double x2, double y2, int opacity);
    // One handle square; several swaps its colours.
    void DrawAnchorRect(CImage32* image, double x, double y, bool several = false);
    // A Catmull-Rom curve through the points.
    void DrawAnchorLineCat(CImage32* image, const std::vector<CVector2<double>>& points);
    void DrawAnchorLineCatA(CImage32* image, const std::vector<CVector2<double>>& points, int opacity);
    // Outlines and handles of the layer's materials and the current one's bar,
    // while the path tool is chosen.
    void DrawAnchorMaterial(CImage32* image, CMangaLayer* layer);
    // The handles of a floating transform: the rotate-zoom box's eight
    // points in a closed loop, the free corners with their side middles, or
    // the mesh's rows and columns as curves with a square at every point.
    void DrawFloatingHandles(CImage32* image, const CMangaViewFloating* floating);
    // The sides of the handle squares for an anchor size: outer, inner.
    static void HandleSides(double anchorSize, int* outer, int* inner);

    // --- grid and guides ---
    // The grid on an image at draw scale (software drawing: overlay origin),
    // limited to a rectangle of it.
    void DrawGrid(CImage32* image, const NRECT& rect);
    // The same for the rendered-tile drawing (tile origin, no subdivisions).
    void DrawGridGPU(CImage32* image, const NRECT& rect);
    // Spans clipped to rect's x (or y) range; nothing when they miss it.
    static void GPU_XLine(CImage32* image, int x0, int x1, int y, TBpp32 c, int opacity, const NRECT& rect);
    static void GPU_YLine(CImage32* image, int x, int y0, int y1, TBpp32 c, int opacity, const NRECT& rect);
    // The document's guides over the window image; rect is not used.
    void DrawGuide(CImage32* image, const NRECT& rect, bool skip);
    // Opacity of pixel-grid line i with grid unit u: 32, 64 or 112.
    static int PixelGridAlpha(int i, int u);

    // --- snap guides ---
    // Base point and the guide of the brush snap, software drawing.
    void DrawBrushSnap(CImage32* image, const NRECT& rect, bool skip);
    // The base point alone, rendered-tile drawing; rect is not used.
    void DrawBrushSnapGPU(CImage32* image, const NRECT& rect);
    // The curve guide and its editing frame on the window image; rewrites
    // this view's curveScreen, toolBox, iconRect and handleRect.
    void DrawBrushSnapCurve(CImage32* image, const NRECT& rect, bool skip = false);
    // Whether DrawGrid or DrawBrushSnap would draw anything now; the view
    // skips cutting a piece of its tmp image for them otherwise.
    bool DrawsOnTmp() const;

    // --- comic page guide, trim marks and rulers ---
    // The clip rectangle of DrawRotLine (empty: all of the image).
    void SetComicTemplateRect(const NRECT& r) { comicTemplateRect = r; }
    void DrawComicTemplate(CImage32* image);
    void DrawTombo(CImage32* image);
    void DrawCenterBox(CImage32* image, double x, double y, double widthCm, double heightCm);
    void DrawCenterBox(CImage32* image, double widthCm, double heightCm);
    // A line between two points of the unrotated frame around the document
    // centre, turned with the view; double adds a partner line beside it.
    void DrawRotLine(CImage32* image, double x1, double y1, double x2, double y2, TBpp32 c, int opacity, bool twice);
    void GetCenter(double* x, double* y) const;
    static TBpp32 ComicColor() { return TBpp32(0xFF4DE2E2u); }
    static int ComicAlpha() { return 196; }
    // Redraws both ruler images from the view's geometry.
    void UpdateRuler();
    void SetRulerPos(int x, int y) {
        rulerMarkerX = x;
        rulerMarkerY = y;
    }
    // The rulers onto the window image, when shown.
    void DrawRulerToView(CImage32* image);
    // Whether the rulers are drawn over the window image.
    bool RulerShown() const;

    CMangaView* view;
    NRECT materialBarRect;
    bool showAnchor = true;
    CImage32 materialIcons[kMaterialIcons];
    std::unique_ptr<CImageViewWin32> rulerH;  // the view's width × 20
    std::unique_ptr<CImageViewWin32> rulerV;  // 20 × the view's height
    int rulerMarkerX = 0, rulerMarkerY = 0;
    NRECT comicTemplateRect;
    // The numbers each ruler shows and where, as UpdateRuler drew them last
    // (0 horizontal, 1 vertical).
    struct CRulerLabel {
        int number;
        NRECT rect;
    };
    std::vector<CRulerLabel> rulerLabels[2];
    // The curve guide as this view drew it last, in its window coordinates.
    std::vector<CVector2<double>> curveScreen;
    NRECT toolBox;
    NRECT iconRect[kCurveIcons];
    NRECT handleRect[kCurveHandles];

private:
    CMangaAlign* Align() const;
    CMangaSystem* System() const;
    void ToClient(double px, double py, double* cx, double* cy) const;
    void HandleSquare(CImage32* image, double cx, double cy, bool swapped) const;
    // A red line with its white partner, optionally clipped to rect first.
    static void RedLine(CImage32* image, double x0, double y0, double x1, double y1, int opacity, const NRECT* clip);
    void DrawMark(CImage32* image, double x, double y, double half);
    void DrawGridLines(CImage32* image, const NRECT& rect, bool tiles);
    void DrawGridCm(CImage32* image, const NRECT& rect, bool tiles, double ox, double oy);
    void DrawRuler(CImageViewWin32* ruler, bool horizontal);
    void CentreCross(CImage32* image, double x, double y);
    void CornerMark(CImage32* image, double x, double y, int sx, int sy, double m, double d);
    void CentreMarks(CImage32* image, double u, double cy, double hh, double m);
};

// A document point to window coordinates, in place.
void ImageToClientAnchor(CMangaView* view, double* x, double* y);

}  // namespace neet
