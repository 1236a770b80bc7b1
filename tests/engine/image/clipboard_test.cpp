/*
 * Tests the clipboard layer through the platform wrappers. Tiled layers of 32, 8 and 1 bits are
 * built with patterned, flat and untouched tiles, copied with SetClipboard, read back with
 * GetClipImage and compared pixel by pixel. The written bitmap blocks are also inspected byte by
 * byte. Other tests place raw blocks through PutRaw to check several behaviours. Private blocks
 * must round-trip, short, foreign or crafted data must be refused without filling outputs, and
 * top-down and 16-bit bitmaps must decode. Text and XML detection are tested as well.
 */
#include "engine/image/clipboard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/base/text.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/point_access.h"
#include "platform/win/clipboard.h"
#include "platform/win/dib_section.h"
#include "tests/support/clipboard_support.h"

namespace neet {
namespace {

using kvtest::Dib;
using kvtest::PutRaw;

// Stores the string through PutRaw as Unicode text; the byte count covers the characters and the
// terminating null.
void PutUnicode(const std::wstring& text) { PutRaw(win::CF_UNICODETEXT, text.c_str(), (text.size() + 1) * 4); }

// Opens the clipboard, locks the narrow-text handle and copies it up to its first null. When the
// lock yields null, the empty string is returned. CloseClipboard is called on both paths.
std::string ReadNarrowText() {
    std::string text;
    EXPECT_TRUE(win::OpenClipboard(0));
    const win::HGLOBAL mem = win::GetClipboardData(win::CF_TEXT);
    if (const auto* p = static_cast<const char*>(win::GlobalLock(mem))) {
        text = p;
        win::GlobalUnlock(mem);
    }
    win::CloseClipboard();
    return text;
}

// A distinct value per pixel at each depth; 32 bits with every kind of alpha,
// colour kept under alpha 0 too (straight alpha must come back unchanged).
TBpp32 Value32(int x, int y) { return TBpp32(static_cast<uint32_t>(x * 2654435761u ^ y * 40503u) * 0x01010101u ^ x); }
// Grey levels wrap modulo 256: for example (20, 10) gives 140 + 130 = 270, which is stored as 14.
TBpp8 Value8(int x, int y) { return TBpp8(static_cast<uint8_t>(x * 7 + y * 13)); }
// A pixel is set where 3x + y is a multiple of 5: (0, 0) and (1, 2) are set, (1, 0) is not.
TBpp1 Value1(int x, int y) { return TBpp1(static_cast<uint8_t>((x * 3 + y) % 5 == 0)); }

// Tiles of three kinds: allocated with a pattern, flat in a colour other than
// the default (tile 1, 1 when there is one, or the last tile), and untouched.
template <class TileT, class Fn>
void Build(TileT& img, int w, int h, Fn value, typename TileT::PixelType flat) {
    // These ASSERTs return only from Build, so after a failed setup the calling RoundTrip still
    // goes on.
    ASSERT_TRUE(img.Resize(w, h));
    // The flat tile sits at index 1 in each direction that has more than one tile, otherwise at 0.
    const int flatCol = img.Cols() > 1 ? 1 : 0, flatRow = img.Rows() > 1 ? 1 : 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int col = x >> neet::kTileShift, row = y >> neet::kTileShift;
            // Pixels of the flat tile are skipped here and written below. The top tile of the last
            // column is also left unwritten when there are several columns, which gives the
            // untouched kind; with a single column it is written like any other.
            if (col == flatCol && row == flatRow) {
                continue;
            } else if (col != img.Cols() - 1 || row != 0 || img.Cols() == 1) {
                PointSet(&img, x, y, value(x, y));
            }
        }
    // The flat tile is allocated, filled over its 128 × 128 pixels with the flat colour and passed
    // to OptimizeTile. After that the layer must hold it without storage.
    auto* tile = img.TileAlloc(flatCol, flatRow);
    ASSERT_NE(tile, nullptr);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) tile->PixelSet(x, y, flat);
    img.OptimizeTile(flatCol, flatRow, false);
    ASSERT_EQ(img.Tile(flatCol, flatRow), nullptr) << "the fixture needs a flat tile";
}

// Compares sizes, then pixels in row order, and stops after five mismatches so a broken decode
// reports a few positions instead of every pixel.
template <class Img, class TileT>
void ExpectSamePixels(const Img& got, const TileT& want) {
    ASSERT_EQ(got.Width(), want.Width());
    ASSERT_EQ(got.Height(), want.Height());
    int bad = 0;
    for (int y = 0; y < want.Height() && bad < 5; ++y)
        for (int x = 0; x < want.Width() && bad < 5; ++x)
            if (got.PixelGet(x, y) != want.PixelGet(x, y)) {
                ++bad;
                ADD_FAILURE() << "pixel " << x << ", " << y;
            }
}

struct SizeCase {
    int w, h;
};
class ClipboardRoundTrip : public ::testing::TestWithParam<SizeCase> {};

// Copies a layer of one depth and pastes it back into the linear image of that depth.
template <class TileT, class ImageT, class Fn>
void RoundTrip(int w, int h, Fn value, typename TileT::PixelType flat, int wantDepth) {
    TileT img;
    Build(img, w, h, value, flat);
    ASSERT_TRUE(SetClipboard(&img));
    // After our own copy, the clipboard must be recognised as holding a local bitmap.
    EXPECT_TRUE(IsLocalClippedBitmap());
    ImageT out;
    int depth = 0;
    // Only the pointer matching ImageT is set, so GetClipImage gets a target of exactly the
    // layer's depth and the other two stay null.
    CImage32* out32 = nullptr;
    CImage8* out8 = nullptr;
    CImage1* out1 = nullptr;
    if constexpr (std::is_same_v<ImageT, CImage32>) out32 = &out;
    if constexpr (std::is_same_v<ImageT, CImage8>) out8 = &out;
    if constexpr (std::is_same_v<ImageT, CImage1>) out1 = &out;
    ASSERT_TRUE(GetClipImage(out32, out8, out1, &depth));
    // For w = 131 the shift is 130 % 8 + 1 = 3, so every bit above the three lowest of that byte
    // must be 0.
    if constexpr (std::is_same_v<ImageT, CImage1>) {
        // Bits past the width are clear, so whole-row comparisons hold too.
        EXPECT_EQ(out.PixelGet8(w - 1, 0).value >> ((w - 1) % 8 + 1), 0) << "spare bits of the last byte";
    }
    EXPECT_EQ(depth, wantDepth);
    ExpectSamePixels(out, img);
}

TEST_P(ClipboardRoundTrip, EveryDepthComesBackExactAndMarkedOurs) {
    const auto [w, h] = GetParam();
    RoundTrip<Tile32, CImage32>(w, h, Value32, TBpp32(0x40FF8000u), 32);
    RoundTrip<Tile8, CImage8>(w, h, Value8, TBpp8(200), 8);
    RoundTrip<Tile1, CImage1>(w, h, Value1, TBpp1(1), 1);
}

// 131 × 3 is a thin strip and 300 × 260 is larger in both directions; neither width is a multiple
// of 8, so 1-bit rows end in partial bytes.
INSTANTIATE_TEST_SUITE_P(Sizes, ClipboardRoundTrip, ::testing::Values(SizeCase{131, 3}, SizeCase{300, 260}));

// Expected block sizes: 32 bits has only the 40-byte header, 8 bits adds 256 four-byte entries for
// 40 + 1024 = 1064, and 1 bit adds 2 entries for 48. Two pixel rows of DibStride bytes each
// follow.
TEST(Clipboard, WrittenHeadersAndTables) {
    struct Case {
        int depth;
        size_t head;  // header and table
        int colors;
    };
    const Case cases[] = {{32, 40, 0}, {8, 1064, 256}, {1, 48, 2}};
    for (const Case& c : cases) {
        Tile32 t32;
        Tile8 t8;
        Tile1 t1;
        ASSERT_TRUE(t32.Resize(3, 2) && t8.Resize(3, 2) && t1.Resize(3, 2));
        const win::HGLOBAL mem =
            c.depth == 32 ? GetGlobalHandle32(&t32) : c.depth == 8 ? GetGlobalHandle8(&t8) : GetGlobalHandle1(&t1);
        ASSERT_NE(mem, 0u);
        const auto* p = static_cast<const uint8_t*>(win::GlobalLock(mem));
        win::BITMAPINFOHEADER hdr;
        std::memcpy(&hdr, p, sizeof hdr);
        const size_t stride = win::DibStride(3, c.depth);
        EXPECT_EQ(win::GlobalSize(mem), c.head + 2 * stride) << c.depth;
        EXPECT_EQ(hdr.biSize, 40u);
        EXPECT_EQ(hdr.biHeight, 2) << "bottom-up";
        EXPECT_EQ(hdr.biSizeImage, 2 * stride);
        EXPECT_EQ(hdr.biClrUsed, static_cast<uint32_t>(c.colors));
        // The 8-bit table runs from white at entry 0 to black at entry 255.
        if (c.depth == 8) {
            EXPECT_EQ(p[40], 255) << "entry 0 white";
            EXPECT_EQ(p[40 + 4 * 255], 0) << "entry 255 black";
        }
        // The 1-bit table is black then white, so the empty layer's first row byte is all ones.
        // The three bytes after it pad that row to its stride and must stay 0.
        if (c.depth == 1) {
            EXPECT_EQ(p[40], 0) << "entry 0 black";
            EXPECT_EQ(p[44], 255) << "entry 1 white";
            EXPECT_EQ(p[48], 0xFF) << "an empty layer is white";
            EXPECT_EQ(p[49] | p[50] | p[51], 0) << "fill bytes stay 0";
        }
        // These handles are never given to the clipboard, so the test unlocks and frees them
        // itself.
        win::GlobalUnlock(mem);
        win::GlobalFree(mem);
    }
}

// Text is placed first so the test can tell that neither failing copy replaced it.
TEST(Clipboard, AFailedCopyLeavesTheClipboardAsItWas) {
    ASSERT_TRUE(SetClipboard(std::string("keep")));
    Tile32 small;
    ASSERT_TRUE(small.Resize(10, 10));
    // While this limit is set, copying a 10 × 10 layer must fail for lack of memory; the limit is
    // reset to 0 before the next copy.
    win::SetGlobalAllocLimit(100);
    EXPECT_FALSE(SetClipboard(&small)) << "no memory for the bitmap";
    win::SetGlobalAllocLimit(0);
    // 70000 × 70000 × 4 bytes does not fit biSizeImage; the tiles stay flat.
    Tile32 huge;
    // 70000 × 70000 × 4 is 19,600,000,000 bytes, beyond the 4,294,967,295 that a 32-bit
    // biSizeImage can hold.
    ASSERT_TRUE(huge.Resize(70000, 70000));
    EXPECT_FALSE(SetClipboard(&huge));
    EXPECT_FALSE(ClipboardIsImage());
    EXPECT_EQ(ReadNarrowText(), "keep");
}

TEST(Clipboard, PrivateBlocks) {
    // A vector copy of three objects: handle, layer, count, n, three indices.
    const int32_t ref[7] = {0x1234, 2, 9, 3, 1, 4, 7};
    TClipboardHeader head;
    head.kind = CLIPBOARD_KIND_VECTOR_COPY;
    head.size = sizeof ref;
    ASSERT_TRUE(SetClipboardOwn(&head, ref, true));
    TClipboardHeader got;
    void* data = nullptr;
    // GetClipboardOwn hands the data to the caller, which releases it with std::free.
    ASSERT_TRUE(GetClipboardOwn(&got, &data));
    EXPECT_EQ(got.kind, 100);
    EXPECT_EQ(got.size, 28);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::memcmp(data, ref, sizeof ref), 0);
    std::free(data);
    // A private block alone does not count as a local bitmap.
    EXPECT_FALSE(IsLocalClippedBitmap());

    // A default header with no data is accepted and reads back as kind 0 with a null data pointer.
    TClipboardHeader none;
    ASSERT_TRUE(SetClipboardOwn(&none, nullptr, true));
    EXPECT_TRUE(GetClipboardOwn(&got, &data));
    EXPECT_EQ(got.kind, 0);
    EXPECT_EQ(data, nullptr);
    EXPECT_FALSE(IsLocalClippedBitmap());

    TClipboardHeader negative;
    negative.size = -1;
    // A negative size is refused before anything is written.
    EXPECT_FALSE(SetClipboardOwn(&negative, nullptr, true));
}

TEST(Clipboard, ShortOrForeignBlocksAreNotOurs) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Builds a raw block: four magic bytes, a 32-bit kind, a 32-bit size, then dataBytes zero
    // bytes.
    auto block = [](const char* magic, int32_t kind, int32_t size, size_t dataBytes) {
        std::vector<uint8_t> b(12 + dataBytes, 0);
        std::memcpy(b.data(), magic, 4);
        std::memcpy(b.data() + 4, &kind, 4);
        std::memcpy(b.data() + 8, &size, 4);
        return b;
    };
    // The first case stops inside the 12-byte header; the second claims 28 bytes of data but
    // carries 27.
    const Case cases[] = {
        {"shorter than the header", {'N', 'E', 'E', 'T', 0, 0, 0xFF, 0}},
        {"shorter than its size", block("NEET", 100, 28, 27)},
        {"negative size", block("NEET", 100, -4, 0)},
        {"foreign magic", block("DIF ", 0xFF0000, 0, 0)},
    };
    for (const Case& c : cases) {
        PutRaw(win::CF_DIF, c.bytes.data(), c.bytes.size());
        TClipboardHeader got;
        // A non-null sentinel shows that a refusal also sets the caller's data pointer to null.
        void* data = reinterpret_cast<void*>(1);
        EXPECT_FALSE(GetClipboardOwn(&got, &data)) << c.name;
        EXPECT_EQ(data, nullptr) << c.name;
        EXPECT_FALSE(IsLocalClippedBitmap()) << c.name;
    }
    // The foreign bytes still reach the caller's header.
    TClipboardHeader got;
    // The clipboard still holds the last, foreign case; with a null data pointer the header is
    // still filled.
    GetClipboardOwn(&got, nullptr);
    EXPECT_EQ(std::memcmp(got.magic, "DIF ", 4), 0);
}

// Takes the block by value and cuts it to its first n bytes.
std::vector<uint8_t> Truncated(std::vector<uint8_t> bytes, size_t n) {
    bytes.resize(n);
    return bytes;
}

TEST(Clipboard, CraftedBitmapsAreRefused) {
    const std::vector<uint8_t> row24 = {1, 2, 3, 0};  // one 24-bit pixel and its fill byte
    // A 12-byte core header for a 1 × 1 24-bit image, followed by room for its pixel.
    std::vector<uint8_t> core(12 + 6 + 4, 0);
    const win::BITMAPCOREHEADER ch{12, 1, 1, 1, 24};
    std::memcpy(core.data(), &ch, sizeof ch);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Worked sizes: a 2 × 2 24-bit image needs two 6-byte rows padded to 8, 16 bytes in all, but
    // only 15 are given. A 30-byte cut ends inside the 40-byte header. An 8-bit image needs a
    // 1024-byte table but has 100 bytes after the header. The huge width carries its full
    // 5000-byte row and two-entry table and must still be refused.
    const Case cases[] = {
        {"truncated rows", Dib(2, 2, 24, win::BI_RGB, std::vector<uint8_t>(15, 0))},
        {"truncated header", Truncated(Dib(1, 1, 24, win::BI_RGB, row24), 30)},
        {"core header", core},
        {"run-length", Dib(1, 1, 8, win::BI_RLE8, std::vector<uint8_t>(1024 + 8, 0))},
        {"bit fields on 24 bits", Dib(1, 1, 24, win::BI_BITFIELDS, std::vector<uint8_t>(16, 0))},
        {"bit fields without their masks", Dib(1, 1, 32, win::BI_BITFIELDS, {1, 2, 3, 4})},
        {"table past the block", Dib(1, 1, 8, win::BI_RGB, std::vector<uint8_t>(100, 0))},
        {"huge width", Dib(40000, 1, 1, win::BI_RGB, std::vector<uint8_t>(8 + 5000, 0))},
        {"huge height", Dib(1, -40000, 32, win::BI_RGB, std::vector<uint8_t>(4, 0))},
        {"zero width", Dib(0, 1, 32, win::BI_RGB, {})},
        {"header size past the block", Dib(1, 1, 32, win::BI_RGB, {1, 2, 3, 4}, 0, 40) /* patched below */},
        {"4 bits has no image form", Dib(1, 1, 4, win::BI_RGB, std::vector<uint8_t>(64 + 4, 0))},
    };
    for (const Case& c0 : cases) {
        // Each case is copied so the one that needs patching can be changed without touching the
        // const table.
        Case c = c0;
        if (std::string(c.name) == "header size past the block") {
            // The first four bytes are biSize; this value claims a header far longer than the
            // block.
            const uint32_t big = 0x7FFFFFF0;
            std::memcpy(c.bytes.data(), &big, 4);
        }
        PutRaw(win::CF_DIB, c.bytes.data(), c.bytes.size());
        CImage32 i32;
        CImage8 i8;
        CImage1 i1;
        // The -1 sentinel must survive a refusal, so no depth may be reported for rejected data.
        int depth = -1;
        EXPECT_FALSE(GetClipImage(&i32, &i8, &i1, &depth)) << c.name;
        EXPECT_EQ(depth, -1) << c.name;
    }
}

TEST(Clipboard, TopDownAndOpaqueDepthsDecode) {
    // Two 24-bit rows stored top-down: the first stored row is the top one.
    PutRaw(win::CF_DIB, Dib(1, -2, 24, win::BI_RGB, {0x11, 0x22, 0x33, 0, 0x44, 0x55, 0x66, 0}).data(), 48);
    CImage32 out;
    int depth = 0;
    ASSERT_TRUE(GetClipImage(&out, nullptr, nullptr, &depth));
    EXPECT_EQ(depth, 32);
    EXPECT_EQ(out.PixelGet(0, 0).value, 0xFF332211u);
    EXPECT_EQ(out.PixelGet(0, 1).value, 0xFF665544u);
    EXPECT_FALSE(IsLocalClippedBitmap()) << "no private block came with it";

    // A 16-bit pixel 0xF800, 5-6-5 through its masks, 5-5-5 without: opaque.
    struct Case {
        uint32_t compression;
        std::vector<uint8_t> rest;
        uint32_t want;
    };
    // Through the masks 0xF800, 0x07E0 and 0x001F, red is all five ones, 31, shifted up 3 to 0xF8.
    // Read as 5-5-5, red is bits 14 to 10, 11110 = 30, shifted up to 0xF0.
    const Case cases[] = {
        {win::BI_BITFIELDS, {0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0, 0x00, 0xF8, 0, 0}, 0xFFF80000u},
        {win::BI_RGB, {0x00, 0xF8, 0, 0}, 0xFFF00000u},
    };
    for (const Case& c : cases) {
        const auto bytes = Dib(1, 1, 16, c.compression, c.rest);
        PutRaw(win::CF_DIB, bytes.data(), bytes.size());
        ASSERT_TRUE(GetClipImage(&out, nullptr, nullptr, &depth));
        EXPECT_EQ(out.PixelGet(0, 0).value, c.want);
    }
    // Without an image of its depth, the depth is still told.
    depth = 0;
    // With every image pointer null the call still succeeds and reports depth 32 for the last
    // 16-bit block.
    EXPECT_TRUE(GetClipImage(nullptr, nullptr, nullptr, &depth));
    EXPECT_EQ(depth, 32);
}

TEST(Clipboard, IsXMLReadsTheUnicodeText) {
    // Emptied first so the opening check sees no data at all.
    SetClipboardEmpty();
    EXPECT_FALSE(ClipboardIsXML()) << "empty";
    PutUnicode(L"plain words");
    EXPECT_FALSE(ClipboardIsXML()) << "text";
    PutUnicode(L"<図形 名前=\"吹き出し\">台詞 — ©</図形>");
    EXPECT_TRUE(ClipboardIsXML()) << "XML in Japanese";
    PutUnicode(L"<a><b></a>");
    EXPECT_FALSE(ClipboardIsXML()) << "malformed";
}

TEST(Clipboard, NarrowTextIsCodePage932) {
    // The bytes produced by unicode_to_sjis must come back unchanged through the narrow-text
    // format.
    const std::string sjis = unicode_to_sjis(L"色コード #FF8000");
    ASSERT_TRUE(SetClipboard(sjis));
    EXPECT_TRUE(ClipboardIsText());
    EXPECT_EQ(ReadNarrowText(), sjis);
    // Emptying the clipboard clears both the text report and the image report.
    SetClipboardEmpty();
    EXPECT_FALSE(ClipboardIsText());
    EXPECT_FALSE(ClipboardIsImage());
}

}  // namespace
}  // namespace neet
