/*
 * Tests for the Windows view image, a 32-bit bitmap shown in a window. They cover its memory
 * layout, resize and free behaviour, and the inert state left by a failed resize. They also show a
 * tiled layer in a test window and compare pixels read back from it, and check CImageViewDirty's
 * list of dirty regions per view.
 */
#include "engine/image/image_view.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/image/blt.h"
#include "engine/image/image_tile.h"
#include "engine/image/rect_blt.h"
#include "platform/win/dib.h"
#include "tests/support/test_window.h"

namespace neet {
namespace {

using kvtest::TestWindow;
using kvtest::WindowPixels;

// 0xFF0000FF in memory gives bytes 255, 0, 0, 255, so blue comes first. Rows are 4 pixels × 4
// bytes = 16 bytes apart. A size of 0 × 0 still yields 1 × 1, and Free may be called twice.
TEST(CImageViewWin32, PixelsAreBlueGreenRedAlphaInMemory) {
    CImageViewWin32 view(4, 3);
    ASSERT_EQ(view.Width(), 4);
    view.Fill(Bpp32(0));
    view.PixelSet(0, 0, Bpp32(0xFF0000FFu));  // opaque pure blue
    const auto* bytes = reinterpret_cast<const uint8_t*>(view.CacheMT(0, 0));
    EXPECT_EQ(bytes[0], 255);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(bytes[3], 255);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(view.CacheMT(0, 1)) - bytes, 16) << "rows of width × 4 bytes";

    EXPECT_TRUE(view.Resize(4, 3));
    EXPECT_EQ(view.PixelGet(0, 0).value, 0xFF0000FFu) << "the same size keeps the pixels";
    EXPECT_TRUE(view.Resize(0, 0));
    EXPECT_EQ(view.Width(), 1);
    EXPECT_EQ(view.Height(), 1);
    view.Free();
    EXPECT_EQ(view.CacheMT(0, 0), nullptr);
    view.Free();
    EXPECT_TRUE(view.Resize(1, 1)) << "a freed image gets a new bitmap even at its old size";
    EXPECT_NE(view.CacheMT(0, 0), nullptr);
}

// After a failed resize, the view is 1 × 1. Fills, out-of-range writes and blits still succeed
// there, but Display fails until a resize succeeds.
TEST(CImageViewWin32, FailedResizeLeavesAnInertImage) {
    CImageViewWin32 view(16, 16);
    EXPECT_FALSE(view.Resize(70000, 70000));
    EXPECT_EQ(view.Width(), 1);
    EXPECT_EQ(view.Height(), 1);
    view.Fill(Bpp32(0xFFFFFFFFu));
    view.PixelSet(10, 10, Bpp32(0xFF000000u));
    CImage32 src(8, 8);
    src.Fill(Bpp32(0xFF00FF00u));
    CBltInfo<TBpp32> info;
    EXPECT_TRUE(BltRect(&info, &view, 0, 0, &src, 0, 0, 8, 8));
    TestWindow w(8, 8);
    EXPECT_FALSE(view.Display(w.wnd));
    EXPECT_TRUE(view.Resize(16, 16));
    EXPECT_TRUE(view.Display(w.wnd));
}

// A layer painted from a linear image shows the same pixels in a window.
TEST(CImageViewWin32, TiledLayerShowsInAWindow) {
    // The picture is opaque, so the white under it in the view never shows and the window must
    // match it exactly.
    constexpr int W = 200, H = 130;
    CImage32 picture(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            picture.PixelSet(x, y,
                             Bpp32(0xFF000000u | static_cast<uint32_t>(x * 5) << 16 |
                                   static_cast<uint32_t>(y * 7 & 0xFF) << 8 | static_cast<uint32_t>(x ^ y)));
    Tile32 layer;
    ASSERT_TRUE(layer.Resize(W, H));
    CBltInfo<TBpp32> paint;
    ASSERT_TRUE(BltRect(&paint, &layer, 0, 0, &picture, 0, 0, W, H));

    CImageViewWin32 view(W, H);
    view.Fill(Bpp32(0xFFFFFFFFu));
    CBltInfo<TBpp32> show;
    show.type = TBltType::Normal;
    ASSERT_TRUE(BltRect(&show, &view, 0, 0, &layer, 0, 0, W, H));

    TestWindow w(W, H);
    ASSERT_TRUE(view.Display(w.wnd));
    CImage32 shown = WindowPixels(w.wnd, W, H);
    ASSERT_EQ(shown.Width(), W);
    ASSERT_EQ(shown.Height(), H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) ASSERT_EQ(shown.PixelGet(x, y).value, picture.PixelGet(x, y).value) << x << "," << y;

    // Showing a rectangle leaves the rest of the window as it was.
    view.Fill(Bpp32(0xFF000000u));
    // r covers x 10 .. 39 and y 20 .. 24. Pixels (40, 24) and (10, 25) lie just outside it and
    // keep the picture.
    const NRECT r(10, 20, 30, 5);
    ASSERT_TRUE(view.Display(w.wnd, &r));
    shown.Copy(WindowPixels(w.wnd, W, H));
    EXPECT_EQ(shown.PixelGet(10, 20).value, 0xFF000000u);
    EXPECT_EQ(shown.PixelGet(39, 24).value, 0xFF000000u);
    EXPECT_EQ(shown.PixelGet(40, 24).value, picture.PixelGet(40, 24).value);
    EXPECT_EQ(shown.PixelGet(10, 25).value, picture.PixelGet(10, 25).value);
}

// Pixels with alpha 0 are read back from the window with alpha 255. Device context 0 makes
// GetDCImage fail.
TEST(GetDCImage, MakesEveryPixelOpaque) {
    TestWindow w(6, 4);
    CImageViewWin32 view(6, 4);
    view.Fill(Bpp32(0x00102030u));
    ASSERT_TRUE(view.Display(w.wnd));
    const CImage32 shown = WindowPixels(w.wnd, 6, 4);
    EXPECT_EQ(shown.PixelGet(5, 3).value, 0xFF102030u);
    CImage32 img;
    EXPECT_FALSE(GetDCImage(&img, 0, 6, 4)) << "no such device context";
}

// Rect() without a view unions only the first view's regions: (0, 0, 10, 10) and (20, 5, 10, 10)
// give 0 .. 29 by 0 .. 14, which is 30 × 15. GetRegion past Size() has a null view. Clearing a
// leaves b first.
TEST(CImageViewDirty, RectIsTheUnionOfTheFirstViewsRegions) {
    CImageViewWin32 a(8, 8), b(8, 8);
    CImageViewDirty dirty;
    EXPECT_EQ(dirty.View(), nullptr);
    EXPECT_TRUE(dirty.Rect().IsNull());
    EXPECT_FALSE(dirty.ViewConflict());

    dirty.Push(&a, 0, 0, 10, 10);
    dirty.Push(&b, 100, 100, 1, 1);
    const NRECT r(20, 5, 10, 10);
    dirty.Push(&a, &r);
    EXPECT_EQ(dirty.Size(), 3u);
    EXPECT_EQ(dirty.View(), &a);
    EXPECT_EQ(dirty.Rect(), NRECT(0, 0, 30, 15));
    EXPECT_EQ(dirty.Rect(&b), NRECT(100, 100, 1, 1));
    EXPECT_TRUE(dirty.ViewConflict());
    EXPECT_EQ(dirty.GetRegion(1).view, &b);
    EXPECT_EQ(dirty.GetRegion(3).view, nullptr);

    dirty.Clear(&a);
    EXPECT_EQ(dirty.Size(), 1u);
    EXPECT_EQ(dirty.View(), &b);
    EXPECT_FALSE(dirty.ViewConflict());
    dirty.Clear();
    EXPECT_EQ(dirty.Size(), 0u);
}

// Forty pushes keep 32 entries, yet the union still reaches the last one. i = 39 gives x 390 + 5 =
// 395 and y 39 + 5 = 44.
TEST(CImageViewDirty, RegionsBeyondThirtyTwoAreMergedNotDropped) {
    CImageViewWin32 a(8, 8), b(8, 8);
    CImageViewDirty dirty;
    for (int i = 0; i < 40; ++i) dirty.Push(&a, i * 10, i, 5, 5);
    EXPECT_EQ(dirty.Size(), 32u);
    EXPECT_EQ(dirty.Rect(), NRECT(0, 0, 395, 44));
    // A new view still gets its own region, and the first view's union stays.
    dirty.Push(&b, 1, 2, 3, 4);
    EXPECT_EQ(dirty.Size(), 32u);
    EXPECT_EQ(dirty.Rect(&b), NRECT(1, 2, 3, 4));
    EXPECT_EQ(dirty.Rect(&a), NRECT(0, 0, 395, 44));
}

}  // namespace
}  // namespace neet
