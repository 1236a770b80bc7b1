/*
 * Checks the Windows-side image helpers against bitmaps the tests build themselves: DIB sections
 * made by CImageWin at 1, 8 and 24 bits, the palette count read from a DIB header, pasting a
 * section into the engine's images, CHBitmap loading .bmp files written to a temporary directory
 * and copying them out through Blt, and the point test of CDisplayList. Sections are filled by
 * writing straight into their memory rows, located through GetObjectW, so each test controls which
 * memory row becomes the top image row. Pastes and blits are expected to succeed only between the
 * depths each test pairs, with 24-bit sources going into 32-bit images.
 */
#include "engine/image/memory_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/image/image.h"
#include "tests/support/test_support.h"

namespace neet {
namespace {

TEST(MemoryImage, SectionStrides) {
    struct Case {
        int bits, width;
        int32_t stride;
    };
    // Rows are padded to whole 4-byte words: 33 pixels at 1 bit take 5 bytes and are stored in 8,
    // 3 pixels at 24 bits take 9 bytes and are stored in 12, and 4 pixels at 8 bits fill exactly
    // 4.
    const Case cases[] = {{1, 1, 4}, {1, 33, 8}, {24, 3, 12}, {8, 5, 8}, {8, 4, 4}};
    for (const Case& c : cases) {
        CImageWin win;
        // Every section is 2 rows high, so only the width and the depth set the stride.
        const bool made = c.bits == 1 ? win.Create1(c.width, 2) : c.bits == 8 ? win.Create8(c.width, 2)
                                                                                : win.Create24(c.width, 2);
        ASSERT_TRUE(made);
        win::BITMAP bm{};
        // GetObjectW returns 0 when it cannot describe the handle, so a nonzero result means the
        // section exists.
        ASSERT_NE(win::GetObjectW(win.hBitmap(), sizeof bm, &bm), 0);
        EXPECT_EQ(bm.bmWidthBytes, c.stride) << c.bits << " bits, " << c.width << " px";
        EXPECT_EQ(bm.bmBitsPixel, c.bits);
    }
}

TEST(MemoryImage, DibNumPals) {
    struct Case {
        uint32_t size;
        uint16_t bits;
        uint32_t used;
        int want;
    };
    // Without a colour count, depths of 8 and below get 2^bits entries and deeper ones get none. A
    // nonzero count is taken as given even at 24 bits, but 300 entries, more than an 8-bit image
    // can index, gives 0. The 12-byte core header has no count field, so only its depth decides.
    const Case cases[] = {
        {40, 8, 0, 256}, {40, 8, 16, 16}, {40, 24, 0, 0}, {40, 1, 0, 2},
        {40, 24, 3, 3},  {40, 8, 300, 0}, {12, 1, 0, 2},  {12, 24, 0, 0},
    };
    for (const Case& c : cases) {
        // A zeroed 40-byte buffer holds either header, and DibNumPals is left to choose the layout
        // from the leading size field.
        uint8_t header[40] = {};
        if (c.size == 12) {
            // The fields in order are size 12, width 1, height 1, one plane, and then the depth.
            const win::BITMAPCOREHEADER core{12, 1, 1, 1, c.bits};
            std::memcpy(header, &core, sizeof core);
        } else {
            win::BITMAPINFOHEADER h{};
            h.biSize = 40;
            h.biBitCount = c.bits;
            h.biClrUsed = c.used;
            std::memcpy(header, &h, sizeof h);
        }
        EXPECT_EQ(DibNumPals(header), c.want) << c.size << "/" << c.bits << "/" << c.used;
    }
}

// The section's pixels, by bitmap row (0 = first in memory = bottom row).
uint8_t* SectionRow(const CImageWin& w, int memoryRow) {
    win::BITMAP bm{};
    win::GetObjectW(w.hBitmap(), sizeof bm, &bm);
    // The stride from GetObjectW includes the row padding, so memory row n starts n * bmWidthBytes
    // bytes past bmBits. The cast makes that product in size_t.
    return static_cast<uint8_t*>(bm.bmBits) + static_cast<size_t>(memoryRow) * bm.bmWidthBytes;
}

TEST(MemoryImage, ImageWinPastesBottomUp) {
    {
        CImageWin w;
        ASSERT_TRUE(w.Create1(10, 2));
        SectionRow(w, 1)[0] = 0x80;  // top row, leftmost pixel white
        SectionRow(w, 0)[1] = 0x40;  // bottom row, pixel 9 white
        CImage1 img;
        // The default-constructed CImage1 is expected to take the section's 10 x 2 size.
        ASSERT_TRUE(w.Paste(&img));
        ASSERT_EQ(img.Width(), 10);
        ASSERT_EQ(img.Height(), 2);
        // Paste turns the rows over, so memory row 1 becomes image row 0. The most significant bit
        // stands for the leftmost pixel, so 0x40 in the second byte is pixel 8 + 1 = 9.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 10; ++x)
                EXPECT_EQ(img.PixelGet(x, y).value, (x == 0 && y == 0) || (x == 9 && y == 1)) << x << "," << y;
    }
    {
        CImageWin w;
        ASSERT_TRUE(w.Create8(3, 2));
        // Byte 2 of memory row 1 is pixel 2 of the top image row.
        SectionRow(w, 1)[2] = 77;
        CImage8 img(3, 2);
        ASSERT_TRUE(w.Paste(&img));
        EXPECT_EQ(img.PixelGet(2, 0).value, 77);
        EXPECT_EQ(img.PixelGet(2, 1).value, 0);
    }
    {
        CImageWin w;
        ASSERT_TRUE(w.Create24(2, 2));
        uint8_t* top = SectionRow(w, 1);
        top[3] = 0x10, top[4] = 0x20, top[5] = 0x30;  // pixel 1: blue, green, red
        CImage32 img(2, 2);
        ASSERT_TRUE(w.Paste(&img));
        // The stored bytes blue 0x10, green 0x20, red 0x30 come back as one value with alpha 0xFF
        // on top, followed by red, green and blue.
        EXPECT_EQ(img.PixelGet(1, 0).value, 0xFF302010u);
        EXPECT_EQ(img.PixelGet(1, 1).value, 0xFF000000u) << "opaque black";
        CImage8 wrongDepth(2, 2);
        // A 24-bit section is refused by an 8-bit image.
        EXPECT_FALSE(w.Paste(&wrongDepth));
    }
    // A CImageWin with no Create call has no section to paste from.
    CImageWin none;
    CImage1 img;
    EXPECT_FALSE(none.Paste(&img)) << "no section";
}

// A .bmp file of the given depth; rows bottom-up as stored.
std::string WriteBmp(const std::string& name, int w, int h, int bits, const std::vector<uint8_t>& table,
                     const std::vector<uint8_t>& rows) {
    // The file goes into the directory that kvtest::MakeTempDir returns, under the given name.
    const std::string path = kvtest::MakeTempDir() + "/" + name;
    // Pixel data starts after the 14-byte file header, the 40-byte info header and the colour
    // table, and the file size adds the rows to that offset.
    const uint32_t head = 14 + 40 + static_cast<uint32_t>(table.size());
    const uint32_t size = head + static_cast<uint32_t>(rows.size());
    std::vector<uint8_t> f(head, 0);
    // Only the signature, the file size at byte 2 and the data offset at byte 10 are written; the
    // bytes between stay zero.
    f[0] = 'B', f[1] = 'M';
    std::memcpy(&f[2], &size, 4);
    std::memcpy(&f[10], &head, 4);
    win::BITMAPINFOHEADER hdr{};
    hdr.biSize = 40;
    hdr.biWidth = w;
    // A positive height marks the rows as stored bottom-up.
    hdr.biHeight = h;
    hdr.biPlanes = 1;
    hdr.biBitCount = static_cast<uint16_t>(bits);
    // Each table entry takes four bytes (blue, green, red and a spare), so the byte count divided
    // by 4 is the number of colours.
    hdr.biClrUsed = static_cast<uint32_t>(table.size() / 4);
    std::memcpy(&f[14], &hdr, 40);
    std::copy(table.begin(), table.end(), f.begin() + 54);
    f.insert(f.end(), rows.begin(), rows.end());
    // The temporary stream is flushed and closed at the end of this statement, before the path is
    // returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
    return path;
}

TEST(MemoryImage, HBitmapLoadsAnyBmpAs32Bits) {
    struct Case {
        const char* name;
        int bits;
        std::vector<uint8_t> table, rows;
        uint32_t topLeft, bottomRight;
    };
    // Each image is 2 x 2, its rows padded to 4 bytes (8 at 24 bits), bottom row first. At 1 bit,
    // the bottom row's 0x40 sets pixel 1 and the top row's 0x80 sets pixel 0, both white in the
    // table. At 8 bits, entry 1 is stored as blue 0x30, green 0x20, red 0x10, so it reads back as
    // 0xFF102030. At 24 bits, the top row's first pixel is stored as 7, 8, 9 and the bottom row's
    // second pixel is black.
    const Case cases[] = {
        {"1bit.bmp", 1, {0, 0, 0, 0, 255, 255, 255, 0}, {0x40, 0, 0, 0, 0x80, 0, 0, 0}, 0xFFFFFFFFu, 0xFFFFFFFFu},
        {"8bit.bmp", 8, {0, 0, 0, 0, 0x30, 0x20, 0x10, 0}, {0, 1, 0, 0, 1, 0, 0, 0}, 0xFF102030u, 0xFF102030u},
        {"24bit.bmp", 24, {}, {1, 2, 3, 0, 0, 0, 0, 0, 7, 8, 9, 0, 0, 0, 0, 0}, 0xFF090807u, 0xFF000000u},
    };
    for (const Case& c : cases) {
        const std::string path = WriteBmp(c.name, 2, 2, c.bits, c.table, c.rows);
        // The paths here are ASCII, so widening each char gives the wide path.
        CHBitmap bmp(std::wstring(path.begin(), path.end()));
        ASSERT_NE(bmp.pixels, nullptr) << c.name;
        // Every source depth is expected to be decoded to 32 bits per pixel.
        EXPECT_EQ(bmp.bitCount, 32) << c.name;
        EXPECT_EQ(bmp.width, 2);
        EXPECT_EQ(bmp.height, 2);
        EXPECT_NE(bmp.GetHDC(), 0u);
        CImage32 img(2, 2);
        ASSERT_TRUE(bmp.Blt(&img));
        EXPECT_EQ(img.PixelGet(0, 0).value, c.topLeft) << c.name;
        EXPECT_EQ(img.PixelGet(1, 1).value, c.bottomRight) << c.name;
    }
}

TEST(MemoryImage, HBitmapRefusesFilesPastItsLimits) {
    // 100 x 100 pixels at 24 bits gives 300-byte rows, already a multiple of 4; decoded at 32 bits
    // the image needs 100 * 100 * 4 = 40000 bytes.
    const std::string path = WriteBmp("big.bmp", 100, 100, 24, {}, std::vector<uint8_t>(300 * 100, 0));
    const std::wstring wpath(path.begin(), path.end());
    // The second argument is a byte limit on the decoded pixels that is met when equal: 39999
    // refuses this file and 40000 loads it.
    EXPECT_EQ(CHBitmap(wpath, 100 * 100 * 4 - 1).pixels, nullptr) << "decoded size above the caller's limit";
    EXPECT_NE(CHBitmap(wpath, 100 * 100 * 4).pixels, nullptr);
    // A header claiming 40000 columns over a few bytes is refused unread.
    const std::string wide = WriteBmp("wide.bmp", 40000, 1, 24, {}, std::vector<uint8_t>(16, 0));
    EXPECT_EQ(CHBitmap(std::wstring(wide.begin(), wide.end())).pixels, nullptr);
    // A missing file leaves pixels null.
    EXPECT_EQ(CHBitmap(std::wstring(L"/no/such/file.bmp")).pixels, nullptr);

    // The bitmap it loaded goes with it; one it was given stays.
    win::HBITMAP loaded = 0;
    {
        CHBitmap bmp(wpath);
        loaded = bmp.GetHBitmap();
        ASSERT_NE(loaded, 0u);
        // Built from a handle, CHBitmap reads the bitmap's size from that handle.
        CHBitmap borrowed(loaded);
        EXPECT_EQ(borrowed.width, 100);
    }
    win::BITMAP bm{};
    // GetObjectW returns 0 once the handle no longer names a bitmap, which shows the loaded bitmap
    // was deleted after both objects left scope.
    EXPECT_EQ(win::GetObjectW(loaded, sizeof bm, &bm), 0);
}

TEST(MemoryImage, BltRefusesDepthsThatDoNotFit) {
    CImageWin w;
    ASSERT_TRUE(w.Create8(4, 4));
    // Wrapping the section's handle keeps its 8-bit depth; it is not converted to 32 bits as a
    // loaded file is.
    CHBitmap bmp(w.hBitmap());
    EXPECT_EQ(bmp.bitCount, 8);
    CImage32 i32(4, 4);
    CImage1 i1(4, 4);
    EXPECT_FALSE(bmp.Blt(&i32));
    EXPECT_FALSE(bmp.Blt(&i1));
    CImage8 i8(4, 4);
    EXPECT_TRUE(bmp.Blt(&i8));
    EXPECT_EQ(i8.PixelGet(0, 0).value, 255) << "index 0 of the grey ramp is black: full value";
}

TEST(MemoryImage, IsInsideDisplay) {
    // With no monitors listed, every point counts as inside.
    CDisplayList list;
    EXPECT_TRUE(list.IsInsideDisplay(-5000, 99999)) << "no monitors listed";
    list.AddDisplay(NRECT(0, 0, 1920, 1080), 0);
    // The second screen spans x from -1280 up to 0 and y from 100 up to 1124. Right and bottom
    // edges are exclusive, as the cases (1920, 0) and (0, 1080) show.
    list.AddDisplay(NRECT(-1280, 100, 1280, 1024), 0);
    struct Case {
        int x, y;
        bool inside;
    };
    const Case cases[] = {{0, 0, true},       {1919, 1079, true}, {1920, 0, false}, {0, 1080, false},
                          {-1280, 100, true}, {-1, 99, false},    {-1, 100, true},  {-1281, 500, false}};
    for (const Case& c : cases) EXPECT_EQ(list.IsInsideDisplay(c.x, c.y), c.inside) << c.x << "," << c.y;

    // ListUpDisplay reads the system's monitors. Because the desktop varies, only a count of at
    // least one and the first entry are checked.
    list.ListUpDisplay();
    ASSERT_GE(list.Num(), 1) << "the desktop has a screen";
    EXPECT_GT(list.Rect(0).w, 0);
    EXPECT_EQ(list.Device(0), 0u);
    EXPECT_TRUE(list.IsInsideDisplay(list.Rect(0).x, list.Rect(0).y));
}

}  // namespace
}  // namespace neet
