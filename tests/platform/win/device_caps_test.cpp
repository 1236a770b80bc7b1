/*
 * Checks StretchBlt scaling and GetDeviceCaps answers on memory bitmaps, a paint window and the
 * primary screen. Bitmaps keep alpha through a copy. A window stores colour only, so anything read
 * back from it comes out opaque.
 */
#include "platform/win/device_caps.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <cstdint>

#include "platform/win/system_metrics.h"
#include "tests/support/memory_bitmap.h"

namespace {

using kvtest::MemoryBitmap;

TEST(StretchBlt, RepeatsAndDropsPixelsKeepingAlphaInBitmaps) {
    MemoryBitmap src(2, 2, 0), dst(4, 4, 0), small(1, 1, 0);
    const std::uint32_t colours[4] = {0x80FF0000, 0xFF00FF00, 0xFF0000FF, 0x00FFFFFF};
    std::copy(colours, colours + 4, src.bits);
    ASSERT_EQ(win::StretchBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, 2, 2, win::SRCCOPY), 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.At(x, y), colours[(y / 2) * 2 + x / 2]) << x << "," << y;
    // Every pixel of dst's 2x2 block at (2,2) holds colours[3] after the repeat, so shrinking it
    // to one pixel gives colours[3], zero alpha included.
    ASSERT_EQ(win::StretchBlt(small.dc, 0, 0, 1, 1, dst.dc, 2, 2, 2, 2, win::SRCCOPY), 1);
    EXPECT_EQ(small.At(0, 0), colours[3]);
    EXPECT_EQ(win::StretchBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, 2, 2, 0), 0);  // only SRCCOPY
    EXPECT_EQ(win::StretchBlt(dst.dc, 0, 0, 4, 4, 0, 0, 0, 2, 2, win::SRCCOPY), 0);
}

TEST(StretchBlt, WindowShowsColourOnly) {
    const win::HWND wnd = win::CreatePaintWindow(8, 8);
    ASSERT_NE(wnd, 0u);
    const win::HDC wdc = win::GetDC(wnd);
    MemoryBitmap src(1, 1, 0), back(8, 8, 0);
    src.bits[0] = 0x00123456;  // transparent in the bitmap
    ASSERT_EQ(win::StretchBlt(wdc, 2, 2, 4, 4, src.dc, 0, 0, 1, 1, win::SRCCOPY), 1);
    ASSERT_EQ(win::BitBlt(back.dc, 0, 0, 8, 8, wdc, 0, 0, win::SRCCOPY), 1);
    // Pixel (3,3) lies in the 4x4 area stretched from the single source pixel at (2,2), and reads
    // back with alpha forced to FF. Pixel (1,1) lies outside that area.
    EXPECT_EQ(back.At(3, 3), 0xFF123456u);
    EXPECT_NE(back.At(1, 1), 0xFF123456u);
    EXPECT_EQ(win::GetDeviceCaps(wdc, win::HORZRES), 8);
    win::ReleaseDC(wnd, wdc);
    win::DestroyWindow(wnd);
}

TEST(GetDeviceCaps, BitmapAnswersForItsPixels) {
    MemoryBitmap b(300, 200, 0);
    struct Case {
        int index, value;
    } const cases[] = {{win::HORZRES, 300},  {win::VERTRES, 200},     {win::LOGPIXELSX, 96},    {win::LOGPIXELSY, 96},
                       {win::BITSPIXEL, 32}, {win::PHYSICALWIDTH, 0}, {win::PHYSICALOFFSETX, 0}};
    for (const Case& c : cases) EXPECT_EQ(win::GetDeviceCaps(b.dc, c.index), c.value) << c.index;
    // A null context answers 0 here.
    EXPECT_EQ(win::GetDeviceCaps(0, win::LOGPIXELSX), 0);
}

TEST(GetDeviceCaps, ScreenAnswersForThePrimaryScreen) {
    const win::HDC screen = win::GetDC(0);
    ASSERT_NE(screen, 0u);
    EXPECT_EQ(win::GetDeviceCaps(screen, win::HORZRES), win::GetSystemMetrics(win::SM_CXSCREEN));
    EXPECT_EQ(win::GetDeviceCaps(screen, win::VERTRES), win::GetSystemMetrics(win::SM_CYSCREEN));
    EXPECT_GT(win::GetDeviceCaps(screen, win::HORZRES), 0);
    EXPECT_EQ(win::GetDeviceCaps(screen, win::LOGPIXELSY), 96);
    EXPECT_EQ(win::GetDeviceCaps(screen, win::BITSPIXEL), 32);
    win::ReleaseDC(0, screen);
}

}  // namespace
