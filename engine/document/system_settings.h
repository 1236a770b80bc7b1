// The program-wide drawing and display settings the engine consults. The
// document manager creates the one instance at start-up and keeps it for the
// whole run; every document core gets a pointer to it. The main window loads
// most fields from the "MainWindow" folder of config.xml (key in brackets)
// and writes them back when it closes. Read and written on the
// user-interface thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/pixel.h"
#include "engine/document/grid.h"
#include "engine/image/halftone.h"

namespace neet {

class CMangaSystem {
public:
    CMangaSystem();
    CMangaSystem(const CMangaSystem&) = delete;
    CMangaSystem& operator=(const CMangaSystem&) = delete;

    // The last copied image: canvas position, resolution, and the document it
    // came from (compared, never dereferenced).
    int copyX = 0, copyY = 0;
    int copyDpi = 600;
    const void* copySource = nullptr;

    // The view animates the selection's marching ants only while set.
    bool antsEnabled = true;
    // A newly opened document window is zoomed to fit ("FitZoom"; the
    // settings loader's default is true).
    bool fitZoom = false;
    bool layerPreview = false;  // "LayerPreview": preview of the layer under the mouse
    bool viewSmoothOff = false;  // the view never smooths the displayed image
    bool showRedraw = false;  // developer aid: tint every redrawn area green
    // Set while the selection pen is the tool: brushes paint into the selection.
    bool selectPen = false;
    int selectPenErase = 0;  // 0 the selection pen adds, 1 it erases
    TBpp32 quickMaskColor{0xFFFF0000};  // "QuickMaskColor"
    uint8_t quickMaskAlpha = 96;        // "QuickMaskAlpha"
    // Bit 0 marching ants ("SelectAnts"), bit 1 the selection tinted ("SelectColor").
    int selectDisplay = 1;
    TBpp32 selectColor{0xFF0000FF};  // "SelectColorValue"
    uint8_t selectColorAlpha = 96;   // "SelectColorAlpha"
    TBpp32 checkerColor1{0xFFF8F8F8}, checkerColor2{0xFFE8E8E8};
    int checkerSize = 16;  // view pixels
    // Gaps between comic panels made by panel division ("FrameMarginX",
    // "FrameMarginY"), in millimetres for unit 0 and pixels for unit 1
    // ("FrameMarginUnit").
    int frameMarginX = 2, frameMarginY = 6;
    int frameMarginUnit = 0;
    bool rulerShow = true;  // "RulerShow"
    int rulerStyle = 0;     // 0 centimetre scale with numbers; otherwise plain bars
    CMangaGrid grid;
    bool guideShow = true;
    bool brushSizeShow = false;  // "BrushsizeShow"
    bool skipGrid = false;       // "SkipGrid": no grid while a snap guide is in use
    bool keepViewCopy = true;    // the view redraws passing overlays from a copy
    int viewRotDeg = 30;         // "ViewRotDeg": degrees per rotate-view step
    static constexpr int kDefaultLayerThumb = 36;
    int layerThumb = kDefaultLayerThumb;  // layer thumbnail side in pixels
    bool zoomCenter = false;     // "ZoomCenter": zoom tools zoom about the view centre
    bool dragZoomReverse = false;
    int dragZoomType = 0;  // "DragZoomType": 0 a step per drag distance, 1 continuous
    int dragZoomDir = 0;   // "DragZoomDir": 0 vertical drags zoom, 1 horizontal
    bool rightSpoit = false;        // "RightSpoit": the right button picks colours
    bool undoLayerVisible = true;   // "UndoLayerVisible"
    bool smoothWhileChanging = false;
    // Written together by the manager's view mode. The view reads the first
    // when it resizes and renders, the second when it draws the visible
    // layers, the third selects its alternative rendering path, the fourth
    // is read when it draws the rulers.
    bool viewFlag1 = false, viewFlag2 = false, viewFlag3 = false, viewFlag4 = false;
    bool inputQueue = false;  // pen and mouse input go through the input thread
    TBpp32 outerColor{0xFF707070};  // the view outside the canvas
    int tabletAPI = 0;  // "TabletAPI": 0 Wintab and pointer input, 1 Wintab, 2 pointer
    bool sensitiveStylus = false;  // "SensitiveStylus"
    double anchorSize = 7.0;       // drawn and hit-tested size of anchors
    std::vector<double> zoom;      // the view's zoom steps, ascending
    CDither dither;

    // The 25 standard zoom steps, 1/64 to 64.
    void SetZoomConstant();
    // The finer table of 73 steps: each standard interval at 0, 0.2 and 0.5.
    void SetZoomConstant2();

    // 0 stores 600.
    void SetCopyDpi(int dpi);
    // The copy position, or (0, 0) when the copy came from another document.
    void GetCopyPos(int* x, int* y, const void* source) const;

    void SetLayerThumb(int n) { layerThumb = n; }
    int LayerThumb() const { return layerThumb; }

    // Clamped into 0..2.
    void SetTabletAPI(int api);
    int TabletAPI() const { return tabletAPI; }
    bool WintabEnabled() const { return tabletAPI == 0 || tabletAPI == 1; }
    bool TabletPCEnabled() const { return tabletAPI == 0 || tabletAPI == 2; }

    // The background of engine-drawn panels: the theme's menu-bar colour, opaque.
    TBpp32 FormColor() const;
};

}  // namespace neet
