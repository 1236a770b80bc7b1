/*
 * Exercises BitBlt between memory bitmaps and a paint window, plus CreateDIBSection, SelectObject
 * and DestroyWindow on bad input. A window keeps colour only, so transparent pixels still show.
 * Copies clip to both bitmaps and read old pixels when they overlap within one bitmap. They must
 * not wrap round when a far-off start is moved together with the other.
 */
#include "platform/win/dib.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/support/memory_bitmap.h"

using kvtest::MemoryBitmap;

TEST(Dib, WindowShowsBitmapOpaqueAndGrabsBack) {
    const win::HWND wnd = win::CreatePaintWindow(40, 30);
    ASSERT_NE(wnd, 0u);
    win::ShowWindow(wnd, win::SW_SHOW);

    MemoryBitmap black(40, 30, 0xFF000000u);
    win::HDC wdc = win::GetDC(wnd);
    ASSERT_NE(wdc, 0u);
    EXPECT_NE(win::BitBlt(wdc, 0, 0, 40, 30, black.dc, 0, 0, win::SRCCOPY), 0);

    // Transparent pixels with colour still show their colour: a window has no alpha.
    MemoryBitmap patch(10, 10, 0x00336699u);
    patch.bits[0] = 0xFF0000FFu;  // opaque blue, bytes B G R A = FF 00 00 FF
    EXPECT_NE(win::BitBlt(wdc, 5, 6, 10, 10, patch.dc, 0, 0, win::SRCCOPY), 0);
    win::ReleaseDC(wnd, wdc);

    MemoryBitmap grab(50, 30, 0x12345678u);
    wdc = win::GetDC(wnd);
    EXPECT_NE(win::BitBlt(grab.dc, 0, 0, 50, 30, wdc, 0, 0, win::SRCCOPY), 0);
    win::ReleaseDC(wnd, wdc);

    // The patch's opaque first pixel lands at (5,6), and its other pixels, from (6,6) to (14,15),
    // show opaque. Pixels (4,6) and (15,15) lie just outside the patch, on the black fill.
    EXPECT_EQ(grab.At(5, 6), 0xFF0000FFu);
    EXPECT_EQ(grab.At(6, 6), 0xFF336699u);
    EXPECT_EQ(grab.At(14, 15), 0xFF336699u);
    EXPECT_EQ(grab.At(4, 6), 0xFF000000u);
    EXPECT_EQ(grab.At(15, 15), 0xFF000000u);
    EXPECT_EQ(grab.At(45, 10), 0u) << "outside the client area reads as 0";

    EXPECT_TRUE(win::DestroyWindow(wnd));
    EXPECT_FALSE(win::IsWindow(wnd));
    EXPECT_EQ(win::GetDC(wnd), 0u);
}

TEST(Dib, BitBltClipsAndCopiesWithinOneBitmap) {
    MemoryBitmap b(4, 1, 0);
    for (int i = 0; i < 4; ++i) b.bits[i] = 10 + i;
    // Overlapping copy to the right reads the old pixels.
    EXPECT_NE(win::BitBlt(b.dc, 1, 0, 3, 1, b.dc, 0, 0, win::SRCCOPY), 0);
    // Copying pixels 0..2 onto 1..3 from already overwritten pixels would give 10,10,10,10.
    // Reading the old pixels gives 10,10,11,12.
    EXPECT_EQ(std::vector<std::uint32_t>(b.bits, b.bits + 4), (std::vector<std::uint32_t>{10, 10, 11, 12}));
    // Negative destination moves the source start; the part beyond the edge is dropped.
    MemoryBitmap c(4, 1, 0);
    EXPECT_NE(win::BitBlt(c.dc, -2, 0, 10, 1, b.dc, 0, 0, win::SRCCOPY), 0);
    // A destination of -2 skips two source pixels, so source x 2 and 3 (11 and 12 after the
    // previous copy) land at 0 and 1. The source ends there, so pixels 2 and 3 stay 0.
    EXPECT_EQ(std::vector<std::uint32_t>(c.bits, c.bits + 4), (std::vector<std::uint32_t>{11, 12, 0, 0}));
}

TEST(Dib, BitBltFarOffCoordinatesCopyNothing) {
    struct Case {
        const char* name;
        int dx, dy, w, h, sx, sy;
    };
    // Moving one start along with the other must not wrap round into the bitmap.
    const Case cases[] = {
        {"source far right, destination left", -100, 0, 1000, 1, INT32_MAX - 10, 0},
        {"source far down, destination above", 0, -100, 1, 1000, 0, INT32_MAX - 10},
        {"destination far right, source left", INT32_MAX - 10, 0, 1000, 1, -100, 0},
        {"both starts at the limit", INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryBitmap src(4, 4, 0xFFFFFFFFu);
        MemoryBitmap dst(4, 4, 7u);
        // Each case must leave both bitmaps untouched. The second call repeats the case as a copy
        // within one bitmap.
        EXPECT_NE(win::BitBlt(dst.dc, c.dx, c.dy, c.w, c.h, src.dc, c.sx, c.sy, win::SRCCOPY), 0);
        EXPECT_NE(win::BitBlt(src.dc, c.dx, c.dy, c.w, c.h, src.dc, c.sx, c.sy, win::SRCCOPY), 0);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                EXPECT_EQ(dst.At(x, y), 7u) << x << "," << y;
                EXPECT_EQ(src.At(x, y), 0xFFFFFFFFu) << x << "," << y;
            }
    }
}

TEST(Dib, BadHandlesAndArgumentsFail) {
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(win::CreateDIBSection(0, 0, 5, &bits), 0u);
    // A failed creation clears the caller's bits pointer, which started out non-null.
    EXPECT_EQ(bits, nullptr);
    EXPECT_EQ(win::CreateDIBSection(0, 1 << 16, 1 << 16, &bits), 0u) << "larger than a row-addressable image";
    MemoryBitmap b(2, 2, 0);
    EXPECT_EQ(win::BitBlt(b.dc, 0, 0, 2, 2, 999999, 0, 0, win::SRCCOPY), 0);
    EXPECT_EQ(win::BitBlt(b.dc, 0, 0, 2, 2, b.dc, 0, 0, 0x00EE0086u), 0) << "only SRCCOPY";
    EXPECT_EQ(win::SelectObject(b.dc, 424242), 0u);
    EXPECT_FALSE(win::DestroyWindow(424242));
}
