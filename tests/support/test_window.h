// An offscreen paint window for tests that show images, and the pixels it
// shows.
#pragma once

#include <gtest/gtest.h>

#include "engine/image/image.h"
#include "engine/image/image_view.h"
#include "platform/win/dib.h"

namespace kvtest {

// Shown on creation, destroyed at scope end.
struct TestWindow {
    win::HWND wnd;
    TestWindow(int w, int h) : wnd(win::CreatePaintWindow(w, h)) { win::ShowWindow(wnd, win::SW_SHOW); }
    ~TestWindow() { win::DestroyWindow(wnd); }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
};

// The w × h pixels at the window's top left, made opaque.
inline neet::CImage32 WindowPixels(win::HWND wnd, int w, int h) {
    neet::CImage32 img;
    const win::HDC dc = win::GetDC(wnd);
    EXPECT_TRUE(neet::GetDCImage(&img, dc, w, h));
    win::ReleaseDC(wnd, dc);
    return img;
}

}  // namespace kvtest
