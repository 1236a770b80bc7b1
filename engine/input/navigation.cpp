// The dispatcher's view navigation: wheel and menu zoom steps, zoom to a
// factor, rotation steps, the navigator's drag and wheel, the continuous
// drag zoom and the hand-scroll cache. None of it changes the document.
#include <cmath>

#include "engine/base/numeric.h"
#include "engine/base/system.h"
#include "engine/input/event.h"
#include "engine/view/view.h"
#include "engine/view/view_event.h"
#include "engine/view/view_info.h"

namespace neet {
namespace {

// Resize the window and its scroll bars, refresh the navigator and the
// brush-size control.
constexpr uint32_t kZoomWord = 0x200014;

// Holds the wait cursor for one scope: it is begun in the constructor and ended in the destructor.
// Copying is deleted, so each begun cursor is ended exactly once.
class WaitCursor {
public:
    WaitCursor() : cursor_(BeginWaitCursor()) {}
    ~WaitCursor() { EndWaitCursor(cursor_); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    win::HCURSOR cursor_;
};

}  // namespace

// The overloads without a point zoom at the pointer's last known window position, taken from the
// mouse state.
uint32_t CMangaEvent::OnWheelDown(win::HWND wnd) { return OnWheelDown(wnd, mouse->curX, mouse->curY); }
uint32_t CMangaEvent::OnWheelUp(win::HWND wnd) { return OnWheelUp(wnd, mouse->curX, mouse->curY); }

// Wheel down zooms in about the given window point. The point is truncated to whole pixels before
// it reaches the view event.
uint32_t CMangaEvent::OnWheelDown(win::HWND wnd, double x, double y) {
    if (view == nullptr || view->event == nullptr) return 0;
    view->event->OnZoomIn(wnd, static_cast<int>(x), static_cast<int>(y));
    return kZoomWord;
}

uint32_t CMangaEvent::OnWheelUp(win::HWND wnd, double x, double y) {
    if (view == nullptr || view->event == nullptr) return 0;
    view->event->OnZoomOut(wnd, static_cast<int>(x), static_cast<int>(y));
    return kZoomWord;
}

// Unlike the point overloads, no point is passed to the view event.
uint32_t CMangaEvent::OnWheelDownCenter(win::HWND wnd) {
    if (view == nullptr || view->event == nullptr) return 0;
    view->event->OnZoomIn(wnd);
    return kZoomWord;
}

uint32_t CMangaEvent::OnWheelUpCenter(win::HWND wnd) {
    if (view == nullptr || view->event == nullptr) return 0;
    view->event->OnZoomOut(wnd);
    return kZoomWord;
}

uint32_t CMangaEvent::OnSetZoom(win::HWND wnd, double zoom) {
    if (view == nullptr || view->event == nullptr) return 0;
    view->event->OnZoom(wnd, zoom);
    return kZoomWord;
}

// Zooms relative to the present factor. For example, a factor of 2 at zoom 0.5 sets zoom 1.0.
uint32_t CMangaEvent::OnMulZoom(win::HWND wnd, double factor) {
    if (view == nullptr || view->event == nullptr) return 0;
    view->event->OnZoom(wnd, factor * view->info->Zoom());
    return kZoomWord;
}

uint32_t CMangaEvent::OnViewRotate(win::HWND wnd, bool left, int step) {
    if (view == nullptr || view->event == nullptr || step == 0) return 0;
    WaitCursor wait;
    const double deg = Deg(view->info->Rot());
    // Halves away from zero.
    const int r = static_cast<int>(deg < 0 ? -std::floor(-deg + 0.5) : std::floor(deg + 0.5));
    // The remainder takes the sign of r in C++. With step 15 and r = 20, m = 5: the left branch
    // gives 15 and the other gives 20 + 15 − 5 = 30. From r = 30 (m = 0) they give 15 and 45. With
    // the view mirrored, the two directions swap.
    const int m = r % step;
    int angle;
    if (left != view->info->UseMirror())
        angle = m != 0 ? r - m : r - step;
    else
        angle = r + step - m;
    view->event->OnSetRot(wnd, Rad(angle), true);
    view->CorrectScrollBar();
    return 0x10;
}

void CMangaEvent::OnNaviMouseMove(win::HWND wnd, double x, double y) {
    if (view != nullptr && view->event != nullptr) view->event->OnCenter(wnd, x, y);
}

void CMangaEvent::OnNaviMouseUp(win::HWND wnd) { EndHandUpdate(wnd); }

// A positive delta shrinks and a negative one enlarges: delta 20 scales by 0.8, and −20 by 1.2.
// The view is then recentred on (x, y).
void CMangaEvent::OnNaviZoom(win::HWND wnd, int x, int y, int delta) {
    if (view == nullptr || view->event == nullptr) return;
    view->event->OnZoom(wnd, view->info->Zoom() * (delta / -100.0 + 1.0));
    view->event->OnCenter(wnd, x, y);
}

void CMangaEvent::OnDragZoom(win::HWND wnd, int a, int b, int c, int d, int delta) {
    if (view == nullptr || view->event == nullptr) return;
    // Same scheme with a softer divisor: delta 25 scales by 0.8. OnMoveNA then takes the four
    // given coordinates.
    view->event->OnZoom(wnd, view->info->Zoom() * (delta / -125.0 + 1.0));
    view->event->OnMoveNA(wnd, a, b, c, d);
}

// Builds the hand-scroll cache once per drag. Later calls return at once until EndHandUpdate
// clears the flag.
void CMangaEvent::CreateHandCache(win::HWND wnd) {
    if (handCacheValid || view == nullptr) return;
    WaitCursor wait;
    view->UpdateView(wnd, kViewStateHandStart);
    handCacheValid = true;
}

void CMangaEvent::EndHandUpdate(win::HWND wnd) {
    if (view == nullptr) return;
    WaitCursor wait;
    view->info->AlignView();
    view->UpdateView(wnd);
    view->ResetMargin();
    // Cleared last, so the next hand drag builds a fresh cache from the aligned view.
    handCacheValid = false;
}

}  // namespace neet
