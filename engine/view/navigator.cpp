/*
 * Keeps a reduced picture of the document and turns navigator mouse input into view changes.
 * OnResize sizes the picture, fits the document's preview into it, and redraws previewScaled from
 * the mipmaps only when the view, scale or stamp changed. It then reduces previewScaled into the
 * preview every time. UpdateView centres the preview in the picture, draws the window frame over
 * it and shows it below the top strip. The mouse handlers map picture points to document points
 * through ClientToImage and hand them to INaviEvents. Zooms use the anchor captured on mouse down.
 */
#include "engine/view/navigator.h"

#include <cmath>

#include "engine/base/numeric.h"
#include "engine/base/rect.h"
#include "engine/base/system.h"
#include "engine/document/color_management.h"
#include "engine/document/engine.h"
#include "engine/document/merged_cache.h"
#include "engine/document/system_settings.h"
#include "engine/image/draw_line.h"
#include "engine/image/resample.h"
#include "engine/view/mipmap_draw.h"
#include "engine/view/view.h"
#include "engine/view/view_info.h"

namespace neet {

namespace {

constexpr TBpp32 kRed{0xFFFF0000u};
constexpr TBpp32 kWhite{0xFFFFFFFFu};

// n − k, at least 1: a frame never folds over itself.
int Inset(int n, int k) { return n - k >= 1 ? n - k : 1; }

}  // namespace

CMangaNavigator::CMangaNavigator() : image(std::make_unique<CImageViewWin32>()) {}
CMangaNavigator::~CMangaNavigator() = default;

// The pixel count is taken in 64 bits so large pictures can't overflow the comparison.
void CMangaNavigator::Draw(CImage32* dest, const CImage32* source, bool highQuality) {
    if (dest == nullptr || source == nullptr) return;
    if (int64_t{dest->Width()} * dest->Height() <= kAreaAverageMaxPixels || highQuality)
        Stretch32(dest, source, 0, 0, dest->Width(), dest->Height(), StretchAreaAverage, nullptr);
    else
        dest->BltStr(0, 0, dest->Width(), dest->Height(), source);
}

void CMangaNavigator::OnResize(CMangaView* view, int w, int h, bool highQuality, uint64_t stamp, bool force) {
    CMangaEngine* doc = view != nullptr ? view->Core() : nullptr;
    // The picture leaves out the strip of height top above it; both sides stay at least 1.
    image->Resize(std::max(w, 1), std::max(doc != nullptr ? h - top : h, 1));
    if (doc == nullptr) return;
    NRECT fit;
    FitRect(image->Width(), image->Height(), doc->width, doc->height, &fit);
    // The preview takes the canvas's fitted size, and ResizePreview sets previewScale to match.
    doc->ResizePreview(std::max(fit.w, 1), std::max(fit.h, 1));
    const double s = doc->previewScale;
    // Redrawing from mipmaps runs only when the view, scale or stamp changed, or on force; the
    // reduction below runs on every call.
    if (stamp != lastStamp || s != lastScale || view != lastView || force) {
        DrawMipmap(view, doc->previewScaled.get(), s, doc->checkerBG ? kWhite : doc->bgColor);
        lastView = view;
        lastScale = s;
        lastStamp = stamp;
    }
    Draw(doc->preview.get(), doc->previewScaled.get(), highQuality);
    doc->merged->DirtyRect()->SetNull();
}

// Centres the preview in the picture, e.g. a preview 100 wide in a picture 200 wide gives x = 50.
void CMangaNavigator::NaviImgPos(const CMangaView* view, int* x, int* y) const {
    const CMangaEngine* doc = view != nullptr ? view->Core() : nullptr;
    *x = *y = 0;
    if (doc == nullptr) return;
    *x = image->Width() / 2 - doc->preview->Width() / 2;
    *y = image->Height() / 2 - doc->preview->Height() / 2;
}

// Takes away the preview's top left (as NaviImgPos finds it) and divides by preview pixels per
// document pixel. With a picture 200 wide, a preview 100 wide and a canvas 1000 wide, x = 150
// gives 1000.
void CMangaNavigator::ClientToImage(const CMangaView* view, double x, double y, double* px, double* py) const {
    const CMangaEngine* doc = view != nullptr ? view->Core() : nullptr;
    *px = *py = 0.0;
    if (doc == nullptr) return;
    const int pw = doc->preview->Width(), ph = doc->preview->Height();
    const int nw = image->Width(), nh = image->Height();
    *px = (x + pw / 2 - nw / 2) / (static_cast<double>(pw) / doc->width);
    *py = (y + ph / 2 - nh / 2) / (static_cast<double>(ph) / doc->height);
}

// Multiplies the point by preview pixels per document pixel and by one over the view's zoom,
// truncates, and adds the preview's top left.
void CMangaNavigator::ImageToClient(const CMangaView* view, double px, double py, double* x, double* y) const {
    const CMangaEngine* doc = view != nullptr ? view->Core() : nullptr;
    *x = *y = 0.0;
    if (doc == nullptr) return;
    const int pw = doc->preview->Width(), ph = doc->preview->Height();
    const int nw = image->Width(), nh = image->Height();
    const double zoom = view->info->zoom;
    *x = nw / 2 + TruncSat(static_cast<double>(pw) / doc->width / zoom * px) - pw / 2;
    *y = nh / 2 + TruncSat(static_cast<double>(ph) / doc->height / zoom * py) - ph / 2;
}

void CMangaNavigator::UpdateView(win::HWND wnd, CMangaView* view) {
    // The fill comes first so that a blank picture is shown without a document. While the document
    // is busy nothing is shown.
    image->Fill(background);
    CMangaEngine* doc = view != nullptr ? view->Core() : nullptr;
    if (doc == nullptr) {
        if (wnd != 0) image->Display(wnd, 0, 0);
        return;
    }
    if (doc->busy) return;
    int px0 = 0, py0 = 0;
    NaviImgPos(view, &px0, &py0);
    image->Blt(px0, py0, doc->preview.get());
    DrawFrame(view, px0, py0);
    // Colour management is applied to the whole picture, frame included, after all drawing.
    if (doc->cms != nullptr && doc->cms->Enabled()) doc->cms->TransformAuto(image.get());
    if (wnd != 0) image->Display(wnd, 0, top);
}

void CMangaNavigator::DrawFrame(const CMangaView* view, int px0, int py0) {
    const CMangaEngine* doc = view->Core();
    // kx and ky are preview pixels per document pixel.
    const double kx = static_cast<double>(doc->preview->Width()) / doc->width;
    const double ky = static_cast<double>(doc->preview->Height()) / doc->height;
    double cx = 0, cy = 0;
    view->GetViewCenter(&cx, &cy);
    const double zoom = view->info->zoom, r = view->info->rotation;
    const double W = view->ClientWidth(), H = view->ClientHeight();
    CImage32* im = image.get();
    if (r != 0.0) {
        // The window's half extents in document units, turned by the rotation about the view
        // centre, then mapped into the picture.
        const double hw = W / zoom * 0.5, hh = H / zoom * 0.5;
        const double corners[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
        double x[4], y[4];
        for (int i = 0; i < 4; ++i) {
            const double a = corners[i][0], b = corners[i][1];
            x[i] = (a * std::cos(r) - b * std::sin(r) + cx) * kx + px0;
            y[i] = (a * std::sin(r) + b * std::cos(r) + cy) * ky + py0;
        }
        // White goes first, one pixel down and right, then red over it. Each edge is drawn twice,
        // one pixel apart across its shorter direction, for a two-pixel line.
        for (const int pass : {0, 1}) {
            const double d = pass == 0 ? 1.0 : 0.0;
            const TBpp32 c = pass == 0 ? kWhite : kRed;
            for (int i = 0; i < 4; ++i) {
                const int j = (i + 1) % 4;
                const double x0 = x[i] + d, y0 = y[i] + d, x1 = x[j] + d, y1 = y[j] + d;
                DrawLineAA(im, x0, y0, 255, x1, y1, 255, c);
                if (std::fabs(x1 - x0) > std::fabs(y1 - y0))
                    DrawLineAA(im, x0, y0 + 1.0, 255, x1, y1 + 1.0, 255, c);
                else
                    DrawLineAA(im, x0 + 1.0, y0, 255, x1 + 1.0, y1, 255, c);
            }
        }
        return;
    }
    // Without rotation the frame is the window's rectangle in document units, scaled into the
    // preview and truncated.
    const int left = px0 + TruncSat((cx - W * 0.5 / zoom) * kx);
    const int top0 = py0 + TruncSat((cy - H * 0.5 / zoom) * ky);
    const int w = TruncSat(W / zoom * kx), h = TruncSat(H / zoom * ky);
    const auto line = [im](int x0, int y0, int x1, int y1, TBpp32 c, int o) {
        DrawLine(im, x0, y0, x1, y1, c, static_cast<unsigned char>(o));
    };
    // Three nested frames: red, red one pixel in, faint white two in.
    const int right1 = left + Inset(w, 1), bottom1 = top0 + Inset(h, 1);
    line(left, top0, right1, top0, kRed, 255);
    line(left, bottom1, right1, bottom1, kRed, 255);
    line(left, top0 + 1, left, bottom1 - 1, kRed, 255);
    line(right1, top0 + 1, right1, bottom1 - 1, kRed, 255);
    // Example w = 10: the right edges of the three frames fall at left + 9, + 8 and + 7. Inset
    // keeps each right edge past its left edge on small frames.
    const int right3 = left + Inset(w, 3) + 1, bottom3 = top0 + Inset(h, 3) + 1;
    line(left + 1, top0 + 1, right3, top0 + 1, kRed, 255);
    line(left + 1, bottom3, right3, bottom3, kRed, 255);
    line(left + 1, top0 + 2, left + 1, top0 + Inset(h, 3), kRed, 255);
    line(right3, top0 + 2, right3, top0 + Inset(h, 3), kRed, 255);
    const int right5 = left + Inset(w, 5) + 2, bottom5 = top0 + Inset(h, 5) + 2;
    line(left + 2, top0 + 2, right5, top0 + 2, kWhite, 96);
    line(left + 2, bottom5, right5, bottom5, kWhite, 96);
    line(left + 2, top0 + 3, left + 2, top0 + Inset(h, 5) + 1, kWhite, 96);
    line(right5, top0 + 3, right5, top0 + Inset(h, 5) + 1, kWhite, 96);
}

void CMangaNavigator::OnMouseDown(win::HWND wnd, win::HWND canvas, CMangaView* view, INaviEvents* event, int x, int y,
                                  int button) {
    // The document point at the canvas window's centre is the anchor every zoom of this drag uses.
    dragging = true;
    if (event == nullptr || view == nullptr) return;
    double px = 0, py = 0;
    view->ClientToImage(view->ClientWidth() / 2, view->ClientHeight() / 2, &px, &py);
    dragCenterX = TruncSat(px);
    dragCenterY = TruncSat(py);
    lastX = x;
    lastY = y;
    // The press is also handled as a move, so a click alone recentres the view.
    OnMouseMove(wnd, canvas, view, event, x, y, button);
}

void CMangaNavigator::OnMouseMove(win::HWND wnd, win::HWND canvas, CMangaView* view, INaviEvents* event, int x, int y,
                                  int button) {
    // The mouse position is kept even when no drag is under way.
    mouseX = x;
    mouseY = y;
    if (event == nullptr || !dragging || view == nullptr) return;
    // Left drags recentre unless Control and Space are both held; every other case zooms.
    const bool zoomKeys = IsKeydown(MODKEY_CONTROL) && IsKeydown(kKeySpace);
    if (button == kButtonLeft && !zoomKeys) {
        double px = 0, py = 0;
        // The picture sits below the top strip, so y is shifted before conversion.
        ClientToImage(view, x, y - top, &px, &py);
        event->OnNaviMouseMove(canvas, px, py);
    } else {
        const CMangaEngine* doc = view->Core();
        const bool horizontal = doc != nullptr && doc->system != nullptr && doc->system->dragZoomDir == 1;
        // The zoom delta is the movement since the last event: dragging up, or left when
        // dragZoomDir is 1, gives a positive delta.
        event->OnNaviZoom(canvas, dragCenterX, dragCenterY, horizontal ? lastX - x : lastY - y);
        lastX = x;
        lastY = y;
    }
    // After either action the scrollbars are corrected and the navigator redrawn with the new
    // frame.
    view->CorrectScrollBar();
    UpdateView(wnd, view);
}

void CMangaNavigator::OnMouseUp(win::HWND, win::HWND canvas, CMangaView*, INaviEvents* event, int, int, int) {
    // The drag ends even when no event is given.
    dragging = false;
    if (event != nullptr) event->OnNaviMouseUp(canvas);
}

}  // namespace neet
