// The navigator: a reduced picture of the whole document of the active
// canvas view, with the part the view's window shows framed on it (turned
// with the view), and drags in it turned into scrolling and zooming of that
// view. The tool window owns one and forwards its paint, resize and mouse
// events with the active view (null: no document open) and the canvas
// window's input dispatcher, seen here through INaviEvents.
//
// Threads: the rebuild reads the document (its caller holds it); the
// drawing touches only the navigator's image and the document's preview.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/base/pixel.h"
#include "engine/image/image.h"
#include "engine/image/image_view.h"

namespace neet {

class CMangaView;

// What the navigator asks of the canvas window's input dispatcher; the
// dispatcher above the view implements it. A null pointer means no event:
// the navigator then only tracks the mouse.
class INaviEvents {
public:
    virtual ~INaviEvents() = default;
    // Centre the canvas view on document point (x, y) and redraw it.
    virtual void OnNaviMouseMove(win::HWND canvas, double x, double y) = 0;
    // The drag ended: settle the view and redraw it.
    virtual void OnNaviMouseUp(win::HWND canvas) = 0;
    // Zoom by delta about document point (x, y), then centre there.
    virtual void OnNaviZoom(win::HWND canvas, int x, int y, int delta) = 0;
};

class CMangaNavigator {
public:
    static constexpr int kButtonLeft = 1;
    static constexpr uint16_t kKeySpace = 0x20;
    static constexpr int64_t kAreaAverageMaxPixels = 102400;

    CMangaNavigator();
    ~CMangaNavigator();
    CMangaNavigator(const CMangaNavigator&) = delete;
    CMangaNavigator& operator=(const CMangaNavigator&) = delete;

    // The height of the tool window's strip above the picture.
    void Initialize(int topOffset) { top = topOffset; }
    void SetBGColor(TBpp32 c) { background = c; }

    // Sizes the picture for a w × h tool window and rebuilds the preview:
    // drawn again from the mipmaps when the view, the scale or the stamp
    // changed (or force), then reduced into the fitted preview.
    void OnResize(CMangaView* view, int w, int h, bool highQuality, uint64_t stamp, bool force);
    // The picture with the view's frame, shown at (0, top offset).
    void UpdateView(win::HWND wnd, CMangaView* view);
    void OnMouseDown(win::HWND wnd, win::HWND canvas, CMangaView* view, INaviEvents* event, int x, int y, int button);
    void OnMouseMove(win::HWND wnd, win::HWND canvas, CMangaView* view, INaviEvents* event, int x, int y, int button);
    void OnMouseUp(win::HWND wnd, win::HWND canvas, CMangaView* view, INaviEvents* event, int x, int y, int button);

    // Navigator picture point ↔ document point; (0, 0) without a view.
    void ClientToImage(const CMangaView* view, double x, double y, double* px, double* py) const;
    void ImageToClient(const CMangaView* view, double px, double py, double* x, double* y) const;
    // The preview's top left in the picture.
    void NaviImgPos(const CMangaView* view, int* x, int* y) const;
    // source over the whole of dest: area averaged up to 102400 pixels of
    // dest or in high quality, else nearest.
    static void Draw(CImage32* dest, const CImage32* source, bool highQuality);

    CImageViewWin32* Image() const { return image.get(); }
    bool Dragging() const { return dragging; }

    int top = 0;
    std::unique_ptr<CImageViewWin32> image;
    int dragCenterX = 0, dragCenterY = 0;
    int lastX = 0, lastY = 0;
    int mouseX = 0, mouseY = 0;
    bool dragging = false;
    TBpp32 background{0xFF808080u};
    const CMangaView* lastView = nullptr;
    double lastScale = 0.9;
    uint64_t lastStamp = 0;

private:
    void DrawFrame(const CMangaView* view, int px0, int py0);
};

}  // namespace neet
