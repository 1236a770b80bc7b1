/*
 * Tests the bitmap writers and readers. SaveBitmap24, SaveBitmap8 and SaveBitmap1 are checked
 * against a pinned byte layout and round-tripped through OpenBitmap24, OpenBitmap8 and OpenBitmap1
 * into tiled and linear images. Foreign files are built byte by byte by MakeBmp from a BmpSpec and
 * fed to the readers from memory through ReadBytes or from a TempFolder. CheckBitmapHeader must
 * say which reader fits, and OpenBitmapDIB covers the kinds the own reader refuses. Every refusal,
 * whether from a hostile header, a truncation, a memory budget or a malloc limit, is checked by
 * the error name LastError reports.
 */
#include "engine/formats/image/bmp_file.h"

#include <climits>
#include <functional>

#include "engine/base/file.h"
#include "engine/image/image_view.h"
#include "tests/engine/formats/image/image_file_test_support.h"
#include "tests/support/image_test_support.h"

using namespace neet;
using kvtest::Bytes;
using kvtest::LastError;
using kvtest::Le16;
using kvtest::Le32;

namespace {

// A bitmap file as another program may write it.
struct BmpSpec {
    // A negative height marks a top-down file, as the foreign-file cases use.
    int32_t width = 4;
    int32_t height = 2;
    uint16_t bits = 8;
    // 0 means uncompressed; the tests also use 1 for run-length and 3 for bit fields.
    uint32_t compression = 0;
    // 40 is the standard info header size; larger values are padded with zeros and 12 writes that
    // size into the same 40-byte layout.
    uint32_t infoSize = 40;
    // Pixels per metre. 3780 is read back as 96 dots per inch.
    int32_t ppm = 3780;
    // 0 leaves the colour count undeclared; the readers then take the palette from the bit depth.
    uint32_t clrUsed = 0;
    std::vector<uint32_t> palette;  // 0x00RRGGBB entries written after the info header
    uint32_t gap = 0;               // bytes between the palette and the pixels
    int64_t offBits = -1;           // -1: right after the palette and the gap
    std::vector<std::vector<uint8_t>> rows;  // file order, each padded here to 4 bytes
};

std::vector<uint8_t> MakeBmp(const BmpSpec& s) {
    Bytes info;
    // Info header fields in standard order: size, width, height, one plane, bit count, then
    // compression, a zero image size, both resolutions, colours used and a zero colours important.
    info.U32(s.infoSize).U32(static_cast<uint32_t>(s.width)).U32(static_cast<uint32_t>(s.height)).U16(1).U16(s.bits);
    info.U32(s.compression).U32(0).U32(static_cast<uint32_t>(s.ppm)).U32(static_cast<uint32_t>(s.ppm));
    info.U32(s.clrUsed).U32(0);
    // A 124-byte header gets 84 zero bytes after the 40 that are written.
    if (s.infoSize > 40) info.Zero(s.infoSize - 40);
    Bytes body;
    for (const uint32_t c : s.palette) body.U32(c);
    body.Zero(s.gap);
    // With a 40-byte header and 256 entries, the default offset is 14 + 40 + 1024 = 1078, the same
    // offset the 8-bit writer uses.
    const uint32_t off = s.offBits >= 0 ? static_cast<uint32_t>(s.offBits) : static_cast<uint32_t>(14 + info.size() + body.size());
    for (auto row : s.rows) {
        while (row.size() % 4) row.push_back(0);
        body.Raw(row);
    }
    Bytes file;
    // The file size field counts the 14-byte header as well.
    file.Str("BM").U32(static_cast<uint32_t>(14 + info.size() + body.size())).U32(0).U32(off);
    return file.Raw(info.v).Raw(body.v).v;
}

std::vector<uint32_t> GreyPalette(int n) {
    std::vector<uint32_t> p;
    // Entry i holds i in each of its three colour bytes, so index and grey level agree.
    for (int i = 0; i < n; ++i) p.push_back(static_cast<uint32_t>(i) * 0x010101u);
    return p;
}

template <class Img>
bool ReadBytes(bool (*reader)(Img&, CFileSeek&, int*, TCallbackFunc), const std::vector<uint8_t>& file, Img& img,
               int* dpi = nullptr) {
    CFileSeek f;
    // The reader runs only if the memory open succeeds, and it gets no callback.
    return f.OpenMemory(file.data(), file.size()) && reader(img, f, dpi, nullptr);
}

}  // namespace

// The byte layout of the three writers, pinned: headers, palettes, row
// sizes and padding, resolution as pixels per metre.
TEST(BmpFileTest, WrittenFilesHaveTheirLayout) {
    kvtest::TempFolder dir;
    const struct {
        int bits, width, dpi;
        uint32_t offBits, rowSize, ppm;
    } cases[] = {
        {24, 1, 600, 54, 4, 23622},  {24, 4, 72, 54, 12, 2835},  {24, 5, 96, 54, 16, 3780},
        {8, 3, 300, 1078, 4, 11811}, {8, 8, 600, 1078, 8, 23622}, {1, 10, 600, 62, 4, 23622},
        {1, 33, 600, 62, 8, 23622},
    };
    // Row sizes round up to 4 bytes: 24 bits at width 5 is 15 bytes, stored as 16, and 1 bit at
    // width 33 is 5 bytes, stored as 8. Offsets are 54 + 4 bytes per palette entry: 1078 for 256
    // entries and 62 for 2. The ppm column is dpi / 0.0254 rounded: 600 gives 23622, 72 gives
    // 2835.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, width " + std::to_string(c.width));
        const int height = 3;
        bool ok = false;
        if (c.bits == 24) {
            Tile32 img;
            img.Resize(c.width, height);
            ok = SaveBitmap24(&img, dir.WPath("a.bmp"), c.dpi, nullptr);
        } else if (c.bits == 8) {
            Tile8 img;
            img.Resize(c.width, height);
            ok = SaveBitmap8(&img, dir.WPath("a.bmp"), c.dpi, nullptr);
        } else {
            Tile1 img;
            img.Resize(c.width, height);
            ok = SaveBitmap1(&img, dir.WPath("a.bmp"), c.dpi, nullptr);
        }
        ASSERT_TRUE(ok) << LastError();
        const auto b = kvtest::ReadFileBytes(dir.Path("a.bmp"));
        // The file holds exactly the headers, the palette and the padded rows.
        ASSERT_EQ(b.size(), c.offBits + c.rowSize * height);
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        EXPECT_EQ(Le32(b, 2), b.size());
        EXPECT_EQ(Le32(b, 6), 0u);
        EXPECT_EQ(Le32(b, 10), c.offBits);
        EXPECT_EQ(Le32(b, 14), 40u);
        EXPECT_EQ(Le32(b, 18), static_cast<uint32_t>(c.width));
        EXPECT_EQ(Le32(b, 22), static_cast<uint32_t>(height));
        EXPECT_EQ(Le16(b, 26), 1);
        EXPECT_EQ(Le16(b, 28), c.bits);
        EXPECT_EQ(Le32(b, 30), 0u);
        // The image size field is zero for 1-bit files and row size times height for the others.
        EXPECT_EQ(Le32(b, 34), c.bits == 1 ? 0u : c.rowSize * height);
        EXPECT_EQ(Le32(b, 38), c.ppm);
        EXPECT_EQ(Le32(b, 42), c.ppm);
        const uint32_t colours = c.bits == 8 ? 256 : c.bits == 1 ? 2 : 0;
        EXPECT_EQ(Le32(b, 46), colours);
        EXPECT_EQ(Le32(b, 50), colours);
        for (uint32_t i = 0; i < colours; ++i)
            ASSERT_EQ(Le32(b, 54 + 4 * i), c.bits == 8 ? i * 0x010101u : i * 0xFFFFFFu) << "palette entry " << i;
        // The padding bytes of every row are zero; the pixels of an empty image
        // are white (24 and 8 bits) or index 1, white (1 bit).
        const int pixelBytes = c.bits == 24 ? 3 * c.width : c.bits == 8 ? c.width : (c.width + 7) / 8;
        for (int y = 0; y < height; ++y)
            for (uint32_t i = 0; i < c.rowSize; ++i) {
                const uint8_t v = b[c.offBits + y * c.rowSize + i];
                if (static_cast<int>(i) >= pixelBytes) {
                    EXPECT_EQ(v, 0) << "padding";
                } else if (c.bits != 1) {
                    // The 1-bit pixel bytes are not checked here.
                    EXPECT_EQ(v, 255);
                }
            }
    }
}

TEST(BmpFileTest, PixelsRoundTripAndCompositeOverWhite) {
    kvtest::TempFolder dir;
    const int w = 131, h = 4;
    Tile32 colour;
    colour.Resize(w, h);
    kvtest::Paint(colour, [](int x, int y) { return Bpp32(255, static_cast<uint8_t>(x), static_cast<uint8_t>(y * 50), 7); });
    PointSet(&colour, 0, 0, Bpp32(0x80000000u));  // half-transparent black
    PointSet(&colour, 1, 0, Bpp32(0x00123456u));  // fully transparent
    Tile8 grey;
    grey.Resize(w, h);
    kvtest::Paint(grey, [](int x, int y) { return Bpp8(static_cast<uint8_t>(x + 60 * y)); });
    Tile1 mono;
    mono.Resize(w, h);
    kvtest::Paint(mono, [](int x, int y) { return TBpp1(static_cast<uint8_t>((x * y) % 5 == 1)); });

    ASSERT_TRUE(SaveBitmap24(&colour, dir.WPath("c.bmp"), 600, nullptr));
    ASSERT_TRUE(SaveBitmap8(&grey, dir.WPath("g.bmp"), 600, nullptr));
    ASSERT_TRUE(SaveBitmap1(&mono, dir.WPath("m.bmp"), 600, nullptr));
    const auto c = kvtest::ReadFileBytes(dir.Path("c.bmp"));
    // Rows are stored bottom up, so image row 0 is the last one: 54 + 3 × 396, since 131 pixels of
    // 3 bytes take 393 bytes, padded to 396.
    const size_t topRow = 54 + (h - 1) * ((3 * w + 3) / 4 * 4);
    // Byte 0 of pixel (0, 0) is the half-transparent black composited over white.
    EXPECT_EQ(c[topRow + 0], 127) << "half-transparent black over white is grey";
    // Byte 3 is the first byte of pixel (1, 0), the fully transparent one, which is written as
    // white.
    EXPECT_EQ(c[topRow + 3], 255) << "transparent is white";

    int bits = 0, dpi = 0;
    bool compressed = true, isColour = true;
    ASSERT_TRUE(CheckBitmapHeader(dir.WPath("c.bmp"), &bits, &compressed, &isColour));
    EXPECT_EQ(bits, 24);
    EXPECT_FALSE(compressed);
    Tile32 colourBack;
    ASSERT_TRUE(OpenBitmap24(colourBack, dir.WPath("c.bmp"), &dpi, nullptr));
    EXPECT_EQ(dpi, 600);
    Tile32 expected;
    expected.Resize(w, h);
    kvtest::Paint(expected, [&](int x, int y) { return PointGet(&colour, x, y); });
    // The expected image replaces the two pixels with their opaque composites; every other pixel
    // must come back as painted.
    PointSet(&expected, 0, 0, Bpp32(0xFF7F7F7Fu));
    PointSet(&expected, 1, 0, Bpp32(0xFFFFFFFFu));
    EXPECT_TRUE(kvtest::SamePixels(colourBack, expected));

    ASSERT_TRUE(CheckBitmapHeader(dir.WPath("g.bmp"), &bits, &compressed, &isColour));
    EXPECT_EQ(bits, 8);
    EXPECT_FALSE(isColour);
    Tile8 greyBack;
    ASSERT_TRUE(OpenBitmap8(greyBack, dir.WPath("g.bmp"), &dpi, nullptr));
    EXPECT_TRUE(kvtest::SamePixels(greyBack, grey));
    // Reading the same file into a tiled and a linear image covers both destination kinds of the
    // reader.
    CImage8 greyLinear;
    ASSERT_TRUE(OpenBitmap8(greyLinear, dir.WPath("g.bmp"), &dpi, nullptr));
    EXPECT_TRUE(kvtest::SamePixels(greyLinear, grey));

    ASSERT_TRUE(CheckBitmapHeader(dir.WPath("m.bmp"), &bits, &compressed, &isColour));
    EXPECT_EQ(bits, 1);
    Tile1 monoBack;
    ASSERT_TRUE(OpenBitmap1(monoBack, dir.WPath("m.bmp"), &dpi, nullptr));
    EXPECT_TRUE(kvtest::SamePixels(monoBack, mono));
    CImage1 monoLinear;
    ASSERT_TRUE(OpenBitmap1(monoLinear, dir.WPath("m.bmp"), &dpi, nullptr));
    EXPECT_TRUE(kvtest::SamePixels(monoLinear, mono));
    // The folder holds only the three bitmaps written above.
    EXPECT_EQ(dir.Names().size(), 3u) << "no temporary file is left";
}

// Files of other programs: palettes, header sizes, offsets and heights.
TEST(BmpFileTest, ForeignFilesReadByTheirHeaders) {
    // Two rows of four 8-bit pixels, bottom row first in the file.
    const std::vector<std::vector<uint8_t>> rows8 = {{0, 1, 2, 3}, {4, 200, 255, 1}};
    // Every spec takes the same two rows; only the header and palette differ.
    auto grey8 = [&](BmpSpec s) {
        s.rows = rows8;
        return s;
    };
    BmpSpec plain = grey8({});
    plain.palette = GreyPalette(256);
    BmpSpec fewColours = grey8({});
    fewColours.clrUsed = 5;
    fewColours.palette = {0x000000, 0x101010, 0x202020, 0x303030, 0x404040};
    BmpSpec tooMany = fewColours;  // 300 declared: 256 read, the pixels at the offset
    tooMany.clrUsed = 300;
    tooMany.palette = GreyPalette(300);
    BmpSpec v5 = plain;  // a 124-byte header and a gap before the pixels
    v5.infoSize = 124;
    v5.gap = 10;
    BmpSpec topDown = plain;
    topDown.height = -2;

    // Density is 255 minus the grey level. With the grey palette, file row {0, 1, 2, 3} is the
    // image's bottom row and gives 255, 254, 253, 252. With five entries, index 4 is 0x40 and
    // gives 191, index 1 is 0x10 and gives 239, and indices 200 and 255 lie past the palette and
    // read as black, 255.
    const struct {
        const char* name;
        BmpSpec spec;
        std::vector<uint8_t> top, bottom;  // expected densities of rows 0 and 1
    } cases[] = {
        {"256 grey entries", plain, {251, 55, 0, 254}, {255, 254, 253, 252}},
        {"5 entries, indices past them black", fewColours, {191, 255, 255, 255 - 16}, {255, 255 - 16, 255 - 32, 255 - 48}},
        {"300 declared", tooMany, {251, 55, 0, 254}, {255, 254, 253, 252}},
        {"124-byte header and a gap", v5, {251, 55, 0, 254}, {255, 254, 253, 252}},
        {"negative height is top-down", topDown, {255, 254, 253, 252}, {251, 55, 0, 254}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = MakeBmp(c.spec);
        CImage8 img;
        // Each case must be read from memory without error and keep the declared two rows.
        ASSERT_TRUE(ReadBytes<CImage8>(OpenBitmap8, file, img)) << LastError();
        ASSERT_EQ(img.Height(), 2);
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(img.PixelGet(x, 0).value, c.top[x]) << x;
            EXPECT_EQ(img.PixelGet(x, 1).value, c.bottom[x]) << x;
        }
    }
}

TEST(BmpFileTest, OneBitFilesSetTheDarkerColour) {
    // The same picture, with a black-then-white and a white-then-black palette.
    BmpSpec blackFirst;
    blackFirst.bits = 1;
    blackFirst.width = 10;
    blackFirst.height = 1;
    blackFirst.palette = {0x000000, 0xFFFFFF};
    // Bits run from the left: 0 bits at x 0, 3 and 9 are black in this palette.
    blackFirst.rows = {{0b01101111, 0b10111111}};  // 0 bits are black
    BmpSpec whiteFirst = blackFirst;
    whiteFirst.palette = {0xFFFFFF, 0x000000};
    // With white first the bits are inverted, so the same pixels are black.
    whiteFirst.rows = {{0b10010000, 0b01000000}};
    BmpSpec oneEntry = whiteFirst;  // entry 1 is missing: black
    oneEntry.clrUsed = 1;
    oneEntry.palette = {0xFFFFFF};
    const std::vector<int> ink = {0, 3, 9};
    for (const auto& spec : {blackFirst, whiteFirst, oneEntry}) {
        CImage1 linear;
        Tile1 tiled;
        const auto file = MakeBmp(spec);
        ASSERT_TRUE(ReadBytes<CImage1>(OpenBitmap1, file, linear)) << LastError();
        ASSERT_TRUE(ReadBytes<Tile1>(OpenBitmap1, file, tiled)) << LastError();
        for (int x = 0; x < 10; ++x) {
            // Whatever the palette order, a pixel of the darker colour reads as 1.
            const int want = std::count(ink.begin(), ink.end(), x) ? 1 : 0;
            EXPECT_EQ(linear.PixelGet(x, 0).value, want) << x;
            EXPECT_EQ(PointGet(&tiled, x, 0).value, want) << x;
        }
        // Bits past the width are not written.
        EXPECT_EQ(linear.PixelGet8(8, 0).value & 0xFC, 0);
    }
}

TEST(BmpFileTest, TheExaminationSaysWhichReaderFits) {
    kvtest::TempFolder dir;
    BmpSpec grey;
    grey.palette = GreyPalette(256);
    grey.rows = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    BmpSpec colour = grey;
    // One non-grey entry among the 256 makes the palette count as colour.
    colour.palette[200] = 0x00102030;
    BmpSpec colourUnused = grey;  // 16 entries are the palette: the colour after them is not examined
    colourUnused.clrUsed = 16;
    colourUnused.palette = GreyPalette(16);
    colourUnused.palette.push_back(0x00102030);
    BmpSpec rle = grey;
    rle.compression = 1;
    BmpSpec fourBits = grey;
    fourBits.bits = 4;
    BmpSpec core = grey;  // the 12-byte header of old files
    core.infoSize = 12;
    // bits and compressed must be reported even when the check fails; isColour is compared only
    // when it succeeds.
    const struct {
        const char* name;
        BmpSpec spec;
        bool ok;
        int bits;
        bool compressed, colour;
    } cases[] = {
        {"grey palette", grey, true, 8, false, false}, {"a colour entry", colour, true, 8, false, true},
        {"16 grey entries", colourUnused, true, 8, false, false}, {"run-length", rle, false, 8, true, false},
        {"4 bits", fourBits, false, 4, false, false},  {"a 12-byte header", core, false, 8, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kvtest::WriteFileBytes(dir.Path("x.bmp"), MakeBmp(c.spec));
        int bits = -1;
        bool compressed = false, isColour = false;
        EXPECT_EQ(CheckBitmapHeader(dir.WPath("x.bmp"), &bits, &compressed, &isColour), c.ok);
        EXPECT_EQ(bits, c.bits);
        EXPECT_EQ(compressed, c.compressed);
        if (c.ok) {
            EXPECT_EQ(isColour, c.colour);
        } else {
            EXPECT_EQ(LastError(), "UNSUPPORTED");
        }
    }
    // A colour palette read in 32 bits.
    BmpSpec picture = colour;
    // The first file row is the bottom one, so index 200, the colour entry, lands at (0, 1).
    picture.rows = {{200, 1, 1, 1}, {1, 1, 1, 1}};
    kvtest::WriteFileBytes(dir.Path("c.bmp"), MakeBmp(picture));
    Tile32 img;
    ASSERT_TRUE(OpenBitmap8Color(img, dir.WPath("c.bmp"), nullptr, nullptr));
    // The palette entry is read as an opaque 32-bit pixel; index 1 gives the grey 0xFF010101.
    EXPECT_EQ(PointGet(&img, 0, 1).value, 0xFF102030u);
    EXPECT_EQ(PointGet(&img, 1, 1).value, 0xFF010101u);
    CImageViewWin32 view;  // sized through its own resize
    ASSERT_TRUE(OpenBitmap8Color(view, dir.WPath("c.bmp"), nullptr, nullptr));
    EXPECT_EQ(view.Width(), 4);
    EXPECT_EQ(view.PixelGet(0, 1).value, 0xFF102030u);
}

TEST(BmpFileTest, ResolutionIsReadAsDotsPerInch) {
    // Pixels per metre are converted back: 3780 gives 96, 11811 gives 300 and 23622 gives 600,
    // while zero and negative values give 0.
    for (const auto& [ppm, dpi] : {std::pair{3780, 96}, {11811, 300}, {23622, 600}, {0, 0}, {-3780, 0}}) {
        BmpSpec s;
        s.bits = 24;
        s.ppm = ppm;
        // Each row holds 4 pixels of 3 bytes.
        s.rows = {std::vector<uint8_t>(12), std::vector<uint8_t>(12)};
        CImage32 img;
        int got = -1;
        ASSERT_TRUE(ReadBytes<CImage32>(OpenBitmap24, MakeBmp(s), img, &got));
        EXPECT_EQ(got, dpi) << ppm;
    }
    int got = -1;
    CImage32 img;
    kvtest::TempFolder dir;
    EXPECT_FALSE(OpenBitmap24(img, dir.WPath("missing.bmp"), &got, nullptr));
    // A file that cannot be opened still sets the resolution to 96 before failing with OPEN.
    EXPECT_EQ(got, 96);
    EXPECT_EQ(LastError(), "OPEN");
}

// --- hostile input ----------------------------------------------------------------------------

TEST(BmpFileTest, HostileFilesAreRefusedWithTheirReason) {
    BmpSpec good;
    good.palette = GreyPalette(256);
    good.rows = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    const auto file = MakeBmp(good);
    // Overwrites one 32-bit little-endian field. The offsets are 10 for the pixel offset, 14 for
    // the header size, 18 for the width, 22 for the height, 30 for the compression and 46 for the
    // colours used.
    auto with = [&](size_t at, uint32_t v) {
        auto b = file;
        kvtest::PutLe32(b, at, v);
        return b;
    };
    // Keeps the first n bytes, so each cut lands inside the named field: byte 4 is inside the file
    // size at 2 to 5, and byte 1080 is inside the first row, which starts at 1078.
    auto cut = [&](size_t n) { return std::vector<uint8_t>(file.begin(), file.begin() + n); };
    const struct {
        std::string name;
        std::vector<uint8_t> bytes;
        neet::TImageFileError error;
    } cases[] = {
        {"empty", {}, IMAGE_FILE_FORMAT},
        {"one byte", cut(1), IMAGE_FILE_FORMAT},
        {"not BM", [&] { auto b = file; b[1] = 'A'; return b; }(), IMAGE_FILE_FORMAT},
        {"cut in the file size", cut(4), IMAGE_FILE_TRUNCATED},
        {"cut in the offset", cut(12), IMAGE_FILE_TRUNCATED},
        {"cut in the header size", cut(16), IMAGE_FILE_TRUNCATED},
        {"cut in the width", cut(20), IMAGE_FILE_TRUNCATED},
        {"cut in the height", cut(24), IMAGE_FILE_TRUNCATED},
        {"cut in the bit count", cut(29), IMAGE_FILE_TRUNCATED},
        {"cut in the resolution", cut(40), IMAGE_FILE_TRUNCATED},
        {"cut in the colours used", cut(48), IMAGE_FILE_TRUNCATED},
        {"cut in the palette", cut(54 + 1000), IMAGE_FILE_TRUNCATED},
        {"cut in the first row", cut(1078 + 2), IMAGE_FILE_TRUNCATED},
        {"cut in the last row", cut(file.size() - 1), IMAGE_FILE_TRUNCATED},
        {"width 0", with(18, 0), IMAGE_FILE_CORRUPT},
        {"width -1", with(18, 0xFFFFFFFFu), IMAGE_FILE_CORRUPT},
        {"width 2^31", with(18, 0x80000000u), IMAGE_FILE_CORRUPT},
        {"height 0", with(22, 0), IMAGE_FILE_CORRUPT},
        {"height -2^31", with(22, 0x80000000u), IMAGE_FILE_CORRUPT},
        {"width 32761", with(18, 32761), IMAGE_FILE_TOO_LARGE},
        {"width 65535", with(18, 65535), IMAGE_FILE_TOO_LARGE},
        {"height -65535", with(22, static_cast<uint32_t>(-65535)), IMAGE_FILE_TOO_LARGE},
        {"many more rows than the file holds", with(22, 30000), IMAGE_FILE_TRUNCATED},
        {"pixel offset 0", with(10, 0), IMAGE_FILE_CORRUPT},
        {"pixel offset -1", with(10, 0xFFFFFFFFu), IMAGE_FILE_TRUNCATED},
        {"pixel offset 2^31", with(10, 0x80000000u), IMAGE_FILE_TRUNCATED},
        {"pixel offset past the end", with(10, static_cast<uint32_t>(file.size())), IMAGE_FILE_TRUNCATED},
        {"header size -1", with(14, 0xFFFFFFFFu), IMAGE_FILE_CORRUPT},
        {"header size 2^31", with(14, 0x80000000u), IMAGE_FILE_CORRUPT},
        {"header size past the pixel offset", with(14, 1100), IMAGE_FILE_CORRUPT},
        {"header size 39", with(14, 39), IMAGE_FILE_UNSUPPORTED},
        {"colours used 2^31", with(46, 0x80000000u), IMAGE_FILE_OK},
        {"run-length compressed", with(30, 1), IMAGE_FILE_UNSUPPORTED},
        {"bit fields", with(30, 3), IMAGE_FILE_UNSUPPORTED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tile8 img;
        // Only the case expecting IMAGE_FILE_OK may succeed, and LastError is compared for it as
        // well.
        EXPECT_EQ(ReadBytes<Tile8>(OpenBitmap8, c.bytes, img), c.error == IMAGE_FILE_OK);
        EXPECT_EQ(LastError(), kvtest::ErrorName(c.error));
    }
}

TEST(BmpFileTest, TheBudgetAndAFailedTileAllocation) {
    BmpSpec s;
    s.bits = 24;
    s.width = 300;
    // 900 bytes is one row of 300 three-byte pixels.
    s.rows = {std::vector<uint8_t>(900, 9), std::vector<uint8_t>(900, 9)};
    const auto file = MakeBmp(s);
    {
        // 300 × 2 pixels of 4 bytes need 2400 bytes; a budget one byte short is refused as too
        // large.
        kvtest::BudgetScope budget(300 * 2 * 4 - 1);
        CImage32 img;
        EXPECT_FALSE(ReadBytes<CImage32>(OpenBitmap24, file, img));
        EXPECT_EQ(LastError(), "TOO_LARGE");
    }
    // The same file must now fail while allocating tiles and report MEMORY instead.
    kvtest::MallocLimit limit(20000);
    Tile32 tiled;
    EXPECT_FALSE(ReadBytes<Tile32>(OpenBitmap24, file, tiled));
    EXPECT_EQ(LastError(), "MEMORY");
}

// --- the system loader's kinds ----------------------------------------------------------------

TEST(BmpFileTest, OtherKindsReadThroughTheSystemLoader) {
    kvtest::TempFolder dir;
    BmpSpec four;  // two pixels a byte, high nibble first
    four.bits = 4;
    four.width = 3;
    four.height = 1;
    four.clrUsed = 3;
    four.palette = {0x00FF0000, 0x0000FF00, 0x000000FF};
    // Two pixels a byte, high nibble first: 0x01 gives indices 0 and 1, and 0x20 gives index 2.
    four.rows = {{0x01, 0x20}};
    BmpSpec rle = four;  // run-length coded 8 bits: a run of 2 of index 1, one of index 2
    rle.bits = 8;
    rle.compression = 1;
    // Run-length pairs are a count and an index; the final 0, 1 is the standard end-of-bitmap
    // escape.
    rle.rows = {{2, 1, 1, 2, 0, 1}};
    BmpSpec fields16;  // 5-6-5
    fields16.bits = 16;
    fields16.compression = 3;
    fields16.width = 2;
    fields16.height = 1;
    // With bit-field compression, the three palette slots carry the red, green and blue masks.
    fields16.palette = {0xF800, 0x07E0, 0x001F};
    // Little-endian pixels 0xF800 and 0x07E0 are full red and full green; green's 6 bits give
    // 0xFC.
    fields16.rows = {{0x00, 0xF8, 0xE0, 0x07}};
    BmpSpec alpha32;  // 32 bits with an alpha that the loader must not keep
    alpha32.bits = 32;
    alpha32.width = 1;
    alpha32.height = 1;
    // Bytes are blue, green, red, alpha, so the pixel reads 0x102030, and the 0x40 alpha must
    // become opaque.
    alpha32.rows = {{0x30, 0x20, 0x10, 0x40}};
    const Bytes core = [] {  // the 12-byte header of old files, 24 bits, 1 × 1
        Bytes b;
        // The core header stores the width, height, planes and bit count as 16-bit fields, so the
        // pixels start at 14 + 12 = 26.
        b.Str("BM").U32(14 + 12 + 4).U32(0).U32(26).U32(12).U16(1).U16(1).U16(1).U16(24);
        b.U8(0x33).U8(0x22).U8(0x11).U8(0);
        return b;
    }();
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        std::vector<uint32_t> row;
    } cases[] = {
        {"4 bits", MakeBmp(four), {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}},
        {"run-length 8 bits", MakeBmp(rle), {0xFF00FF00u, 0xFF00FF00u, 0xFF0000FFu}},
        {"5-6-5 bit fields", MakeBmp(fields16), {0xFFF80000u, 0xFF00FC00u}},
        {"32 bits, made opaque", MakeBmp(alpha32), {0xFF102030u}},
        {"a 12-byte header", core.v, {0xFF112233u}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kvtest::WriteFileBytes(dir.Path("x.bmp"), c.file);
        CImage32 img;
        ASSERT_TRUE(OpenBitmapDIB(&img, dir.WPath("x.bmp"))) << LastError();
        ASSERT_EQ(img.Width(), static_cast<int>(c.row.size()));
        for (size_t x = 0; x < c.row.size(); ++x) EXPECT_EQ(img.PixelGet(static_cast<int>(x), 0).value, c.row[x]) << x;
        // Our own reader refuses what it does not take.
        if (Le32(c.file, 14) >= 40) {
            CImage32 own;
            EXPECT_FALSE(OpenBitmap8Color(own, dir.WPath("x.bmp"), nullptr, nullptr));
            EXPECT_EQ(LastError(), "UNSUPPORTED");
        }
    }
}

TEST(BmpFileTest, TheSystemLoaderRefusesHostileFiles) {
    kvtest::TempFolder dir;
    BmpSpec rle;
    rle.width = 4;
    rle.height = 2;
    rle.compression = 1;
    rle.palette = GreyPalette(4);
    // Runs of 200 pixels in 4-pixel rows must be refused as corrupt.
    rle.rows = {{200, 1, 0, 0, 200, 2, 0, 1}};  // runs of 200 in rows of 4
    BmpSpec big;
    big.bits = 24;
    big.width = 32761;
    big.height = 1;
    BmpSpec tall = big;
    tall.width = 1;
    tall.height = -65535;
    BmpSpec truncated;
    truncated.bits = 24;
    truncated.width = 100;
    truncated.height = 100;
    truncated.rows = {std::vector<uint8_t>(300)};
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        bool ok;
        neet::TImageFileError error;
    } cases[] = {
        {"runs past the row", MakeBmp(rle), false, IMAGE_FILE_CORRUPT},
        {"32761 wide", MakeBmp(big), false, IMAGE_FILE_TOO_LARGE},
        {"65535 high, top-down", MakeBmp(tall), false, IMAGE_FILE_TOO_LARGE},
        {"no bitmap", {'G', 'I', 'F', '8', '9', 'a'}, false, IMAGE_FILE_FORMAT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kvtest::WriteFileBytes(dir.Path("x.bmp"), c.file);
        CImage32 img;
        EXPECT_EQ(OpenBitmapDIB(&img, dir.WPath("x.bmp")), c.ok);
        EXPECT_EQ(LastError(), kvtest::ErrorName(c.error));
    }
    CImage32 img;
    EXPECT_FALSE(OpenBitmapDIB(&img, dir.WPath("missing.bmp")));
    EXPECT_EQ(LastError(), "OPEN");
    kvtest::WriteFileBytes(dir.Path("t.bmp"), MakeBmp(truncated));
    // A 100 × 100 file holding one row; the result is left unchecked.
    OpenBitmapDIB(&img, dir.WPath("t.bmp"));  // the loader's choice; it must stay inside the file
    {
        // A 100 × 100 32-bit image needs 40000 bytes; the budget is one byte less, so even a
        // complete file is refused as too large.
        kvtest::BudgetScope budget(100 * 100 * 4 - 1);
        BmpSpec fits = truncated;
        fits.rows.assign(100, std::vector<uint8_t>(300, 7));
        kvtest::WriteFileBytes(dir.Path("f.bmp"), MakeBmp(fits));
        EXPECT_FALSE(OpenBitmapDIB(&img, dir.WPath("f.bmp")));
        EXPECT_EQ(LastError(), "TOO_LARGE");
    }
}

TEST(BmpFileTest, ADestinationThatCannotBeSizedShowsTheMemoryWarning) {
    kvtest::TempFolder dir;
    BmpSpec s;
    s.bits = 4;
    s.width = 1000;
    s.height = 1000;
    s.palette = GreyPalette(16);
    // 1000 pixels at 4 bits take 500 bytes a row.
    s.rows.assign(1000, std::vector<uint8_t>(500, 0x12));
    kvtest::WriteFileBytes(dir.Path("big.bmp"), MakeBmp(s));
    kvtest::BoxRecorder boxes;
    CImage32 img;
    // The limit is one byte below a 1000 × 1000 32-bit image, so sizing the destination fails.
    kvtest::MallocLimit limit(1000 * 1000 * 4 - 1);
    EXPECT_FALSE(OpenBitmapDIB(&img, dir.WPath("big.bmp")));
    EXPECT_EQ(LastError(), "MEMORY");
    // Exactly one message box is shown, with the memory warning and the size.
    EXPECT_EQ(boxes.texts, std::vector<std::wstring>{L"Not enough memory\n\n3 MB"});
}
