// The overlays a canvas view draws over its window image after the layers:
// anchors and handles of vector objects and materials, the grid and guides,
// the snap guides, the comic template and the rulers. The view calls these
// members at fixed points of every update; each overlay is drawn by the issue
// that builds it, and until then its member leaves the image as it is.
#pragma once

#include <memory>
#include <vector>

#include "engine/base/rect.h"
#include "engine/base/vector2.h"
#include "engine/image/image.h"
#include "engine/image/image_view.h"

namespace neet {

class CMangaView;
class CMangaLayer;

class CMangaViewAux {
public:
    static constexpr int kRulerBand = 20;  // pixels of the ruler band at the left and top

    explicit CMangaViewAux(CMangaView* owner);
    ~CMangaViewAux();
    CMangaViewAux(const CMangaViewAux&) = delete;
    CMangaViewAux& operator=(const CMangaViewAux&) = delete;

    bool ShowAnchor() const { return showAnchor; }

    // Anchors and handles (window image, document coordinates).
    void DrawAnchor(CImage32* image, CMangaLayer* layer);
    void DrawAnchorLine(CImage32* image, double x1, double y1, double x2, double y2);
    void DrawAnchorRect(CImage32* image, double x, double y);
    void DrawAnchorLineCat(CImage32* image, const std::vector<CVector2<double>>& points);
    void DrawAnchorMaterial(CImage32* image, CMangaLayer* layer);
    // Grid and snap guides on an image at draw scale, limited to a rectangle
    // of it; the view's overlay origin says where document (0, 0) lies.
    void DrawGrid(CImage32* image, const NRECT& limit);
    void DrawBrushSnap(CImage32* image, const NRECT& limit, bool moving);
    // Whether DrawGrid or DrawBrushSnap would draw anything now; the view
    // skips cutting a piece of its tmp image for them otherwise.
    bool DrawsOnTmp() const;
    // Snap curves and guide lines on the window image, limited to a rectangle.
    void DrawBrushSnapCurve(CImage32* image, const NRECT& limit);
    void DrawGuide(CImage32* image, const NRECT& limit, bool moving);
    // The comic template over the part of the window image in the clip
    // rectangle (empty: all of it).
    void SetComicTemplateRect(const NRECT& r) { comicTemplateRect = r; }
    void DrawComicTemplate(CImage32* image);
    // The rulers onto the window image, when shown.
    void DrawRulerToView(CImage32* image);
    // Whether the rulers are drawn over the window image.
    bool RulerShown() const;

    CMangaView* view;
    NRECT materialBarRect;
    bool showAnchor = true;
    CImage32 materialIcons[5];
    std::unique_ptr<CImageViewWin32> rulerH;  // the view's width × 20
    std::unique_ptr<CImageViewWin32> rulerV;  // 20 × the view's height
    int rulerMarkerX = 0, rulerMarkerY = 0;
    NRECT comicTemplateRect;
};

}  // namespace neet
