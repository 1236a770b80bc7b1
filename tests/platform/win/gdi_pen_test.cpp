/*
 * Draws with pens on a black-filled paint window and on a memory bitmap, then reads the window
 * back through a memory bitmap to see which pixels were lit. Lines are one pixel wide, LineTo
 * moves the current position, and an Arc with equal start and end points draws the whole ellipse.
 * Unknown contexts refuse both drawing and selection.
 */
#include "platform/win/gdi_pen.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/support/memory_bitmap.h"

using kvtest::MemoryBitmap;

namespace {

// What a window shows, read back through a memory bitmap.
void Grab(win::HWND wnd, MemoryBitmap& grab, int w, int h) {
    const win::HDC wdc = win::GetDC(wnd);
    win::BitBlt(grab.dc, 0, 0, w, h, wdc, 0, 0, win::SRCCOPY);
    win::ReleaseDC(wnd, wdc);
}

// A shown paint window filled black so drawn pixels stand out; the window is destroyed with the
// object.
struct BlackWindow {
    win::HWND wnd;
    BlackWindow(int w, int h) : wnd(win::CreatePaintWindow(w, h)) {
        win::ShowWindow(wnd, win::SW_SHOW);
        MemoryBitmap black(w, h, 0xFF000000u);
        const win::HDC dc = win::GetDC(wnd);
        win::BitBlt(dc, 0, 0, w, h, black.dc, 0, 0, win::SRCCOPY);
        win::ReleaseDC(wnd, dc);
    }
    ~BlackWindow() { win::DestroyWindow(wnd); }
};

}  // namespace

TEST(GdiPen, LinesAreOnePixelWideInThePensColour) {
    BlackWindow w(80, 60);
    const win::HDC dc = win::GetDC(w.wnd);
    const win::HPEN red = win::CreatePen(win::PS_SOLID, 1, win::RGB(255, 0, 0));
    ASSERT_NE(red, 0u);
    EXPECT_EQ(win::SelectObject(dc, red), 0u);  // the default pen
    EXPECT_TRUE(win::MoveToEx(dc, 10, 20, nullptr));
    EXPECT_TRUE(win::LineTo(dc, 50, 20));
    // The end becomes the current position: the next line goes on from there.
    EXPECT_TRUE(win::LineTo(dc, 50, 40));
    win::POINT where;
    // MoveToEx reports the position from before the move, which here is the end of the second
    // line.
    win::MoveToEx(dc, 0, 0, &where);
    EXPECT_EQ(where.x, 50);
    EXPECT_EQ(where.y, 40);
    const win::HPEN green = win::CreatePen(win::PS_SOLID, 1, win::RGB(0, 255, 0));
    EXPECT_EQ(win::SelectObject(dc, green), red);
    win::MoveToEx(dc, 60, 5, nullptr);
    win::LineTo(dc, 60, 15);
    // Red is selected back before green is deleted, so the context does not hold the pen being
    // deleted.
    win::SelectObject(dc, red);
    EXPECT_TRUE(win::DeleteObject(green));
    EXPECT_FALSE(win::DeleteObject(green));
    win::ReleaseDC(w.wnd, dc);
    EXPECT_TRUE(win::DeleteObject(red));

    MemoryBitmap shown(80, 60, 0u);
    Grab(w.wnd, shown, 80, 60);
    struct Case {
        int x, y;
        uint32_t color;
    };
    // The points checked are on the horizontal line (y 20) and just above and below it, on the
    // vertical line at x 50 and one pixel right of it, on the green stroke, and in an untouched
    // corner.
    for (const Case& c :
         {Case{10, 20, 0xFFFF0000u}, Case{30, 20, 0xFFFF0000u}, Case{30, 19, 0xFF000000u}, Case{30, 21, 0xFF000000u},
          Case{50, 30, 0xFFFF0000u}, Case{51, 30, 0xFF000000u}, Case{60, 10, 0xFF00FF00u}, Case{5, 5, 0xFF000000u}})
        EXPECT_EQ(shown.At(c.x, c.y), c.color) << c.x << ", " << c.y;
}

TEST(GdiPen, AnArcWithEqualEndsIsTheWholeEllipse) {
    BlackWindow w(80, 60);
    const win::HDC dc = win::GetDC(w.wnd);
    const win::HPEN blue = win::CreatePen(win::PS_SOLID, 1, win::RGB(0, 0, 255));
    const win::HGDIOBJ old = win::SelectObject(dc, blue);
    // Bounds of 10..51 by 10..41 give the outline's extremes at x 10 and 50 and at y 10 and 40,
    // with (30,25) inside. The right and bottom bounds are not drawn, and 52 stays black.
    EXPECT_TRUE(win::Arc(dc, 10, 10, 51, 41, 10, 10, 10, 10));
    win::SelectObject(dc, old);
    win::DeleteObject(blue);
    win::ReleaseDC(w.wnd, dc);
    MemoryBitmap shown(80, 60, 0u);
    Grab(w.wnd, shown, 80, 60);
    // The four extremes of the outline, and nothing in the middle or outside.
    EXPECT_EQ(shown.At(10, 25), 0xFF0000FFu);
    EXPECT_EQ(shown.At(50, 25), 0xFF0000FFu);
    EXPECT_EQ(shown.At(30, 10), 0xFF0000FFu);
    EXPECT_EQ(shown.At(30, 40), 0xFF0000FFu);
    EXPECT_EQ(shown.At(30, 25), 0xFF000000u);
    EXPECT_EQ(shown.At(52, 25), 0xFF000000u);
}

TEST(GdiPen, MemoryBitmapsTakeLinesAndUnknownContextsRefuse) {
    MemoryBitmap bmp(20, 10, 0xFF000000u);
    // A pen width of 0 still draws a line one pixel high.
    const win::HPEN white = win::CreatePen(win::PS_SOLID, 0, win::RGB(255, 255, 255));
    const win::HGDIOBJ old = win::SelectObject(bmp.dc, white);
    win::MoveToEx(bmp.dc, 0, 5, nullptr);
    EXPECT_TRUE(win::LineTo(bmp.dc, 19, 5));
    win::SelectObject(bmp.dc, old);
    win::DeleteObject(white);
    // Only the colour bits are compared; alpha is left unchecked.
    EXPECT_EQ(bmp.At(10, 5) & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(bmp.At(10, 4) & 0xFFFFFFu, 0u);
    EXPECT_FALSE(win::LineTo(999999, 1, 1));
    EXPECT_EQ(win::SelectObject(999999, white), 0u);
}
