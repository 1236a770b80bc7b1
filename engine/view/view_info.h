// The geometry of one canvas view: zoom, the offset of the canvas centre
// from the window centre, rotation and mirroring, the zoom steps it moves
// along and the mipmap level a zoom reads. The mappings that need the window
// size live on the view (view.h); this record only needs the document.
//
// A NaN zoom, offset or angle is refused: the value stays as it was, so a
// bad gesture can never poison every later mapping.
#pragma once

#include "engine/base/rect.h"

namespace neet {

class CMangaView;

// What a zoom reads: the document's mipmaps at `scale` (2^−level), then the
// zoom left to apply, `rest`. Level −1 when the zoom is below every level.
struct CViewMipInfo {
    double scale = 1.0;
    double rest = 1.0;
    int level = 0;
};

// The window system's scroll bar as the view drives it. The window adapts
// its own bars to this; the engine never sees a control.
class IViewScrollBar {
public:
    virtual ~IViewScrollBar() = default;
    // The page size alone, redrawn.
    virtual void SetPageSize(int page) = 0;
    virtual void SetRange(int min, int max) = 0;
    virtual void SetChanges(int smallChange, int largeChange) = 0;
    virtual int Position() const = 0;
    virtual void SetPosition(int position) = 0;
    virtual bool Visible() const = 0;
    virtual void Show() = 0;
};

class CMangaViewInfo {
public:
    explicit CMangaViewInfo(CMangaView* owner) : view(owner) {}

    // Zoom, offset, rotation and scale; the owner stays.
    void Copy(const CMangaViewInfo* other);

    double ViewX() const { return viewX; }
    double ViewY() const { return viewY; }
    void SetView(double x, double y);
    // In the canvas axes.
    void AddView(double dx, double dy);
    // A drag in the window's axes, turned and mirrored into the canvas axes.
    void AddViewOnWindow(double dx, double dy);
    // Below zoom 1 the offset is truncated toward zero to whole pixels, so
    // mip pixels land on whole window pixels.
    void AlignView();

    double Zoom() const { return zoom; }
    // Clamped to the first and last zoom steps.
    void SetZoom(double z);
    void ZoomIn();
    void ZoomOut();
    // The largest step not above z (the first when z is below all), its
    // index, and whether z is that step exactly. The info is unchanged.
    void ZoomNearest(double z, double* step, int* index, bool* exact) const;
    // Step i, i clamped into the table.
    double ZoomConstant(int i) const;
    CViewMipInfo MipInfo() const;

    double Rot() const { return rotation; }
    // Wraps once: 2π is added once to a negative angle, then subtracted once
    // from one of 2π or more, and no further.
    void SetRot(double r);
    bool UseMirror() const { return scaleX != 1.0; }
    // Every mapping takes its rotated path exactly when this holds.
    bool UseRM() const { return rotation != 0.0 || scaleX != 1.0 || scaleY != 1.0; }

    // The plain mapping, ignoring rotation and mirroring.
    void ClientToImageOld(double cx, double cy, double* px, double* py) const;
    void ImageToClientOld(double px, double py, double* cx, double* cy) const;
    void ImageToCanvas(double px, double py, double* x, double* y) const;
    void ImageToCanvas(double ox, double oy, double px, double py, double* x, double* y) const;

    CMangaView* view;  // the owner: document size, zoom steps, window size
    double zoom = 1.0;
    double viewX = 0.0;
    double viewY = 0.0;
    double rotation = 0.0;  // [0, 2π) after SetRot
    double scaleX = 1.0;    // −1 mirrors
    double scaleY = 1.0;

private:
    int StepCount() const;
    double Step(int i) const;
};

// Moves (x1, y1) onto the nearest multiple of 45° from (x0, y0) when it lies
// within 5° of one.
void SnapStraightClient(double x0, double y0, double& x1, double& y1);
// The same in document coordinates, snapped in the window's.
void SnapStraightImage(CMangaView* view, double x0, double y0, double& x1, double& y1);
// SnapStraightImage with the end truncated, when shift is held (ShiftSnap)
// or not held (NoShiftSnap).
void ShiftSnap(bool shift, CMangaView* view, int x0, int y0, int& x1, int& y1);
void NoShiftSnap(bool shift, CMangaView* view, int x0, int y0, int& x1, int& y1);

}  // namespace neet
