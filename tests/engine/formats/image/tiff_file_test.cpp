/*
 * Checks the TIFF reader and writers. Files from SaveTiff24, SaveTiff8 and SaveTiff1 are checked
 * entry by entry against the expected directory layout and read back through OpenTiff. Hand-built
 * little-endian files cover photometric inversion, resolution tags, strips stored anywhere, kinds
 * the reader does not take, and damaged or oversized input. TiffFile must be given its entry count
 * up front, because At() places data after a directory of that size, and exactly that many entries
 * must be added before Build. ReadBytes wraps the bytes in an in-memory CFileSeek for OpenTiff,
 * which fills the colour, grey or 1-bit destination that matches and reports dpi and kind.
 */
#include "engine/formats/image/tiff_file.h"

#include <array>
#include <memory>

#include "engine/base/file.h"
#include "tests/engine/formats/image/image_file_test_support.h"
#include "tests/support/image_test_support.h"

using namespace neet;
using kvtest::Bytes;
using kvtest::LastError;
using kvtest::Le16;
using kvtest::Le32;

namespace {

// TIFF field types: SHORT, LONG and RATIONAL, a pair of LONGs.
enum : uint16_t { kShort = 3, kLong = 4, kRational = 5 };

// A crafted little-endian TIFF: the header, one directory at 8 with a fixed
// number of entries, the next-directory offset, then a data area whose file
// offsets At() tells while it is filled.
struct TiffFile {
    explicit TiffFile(size_t entries) : count(entries) {}
    // Entry count fixed at construction; At() and Build() both rely on it.
    size_t count;
    std::vector<std::array<uint32_t, 4>> entries;
    Bytes data;
    uint32_t nextDirectory = 0;

    // Offset where the next data byte will go: 8 header bytes, a 2-byte count, 12 bytes per entry,
    // a 4-byte next-directory offset, then the data so far. With 7 entries the data starts at 98.
    uint32_t At() const { return static_cast<uint32_t>(8 + 2 + 12 * count + 4 + data.size()); }
    // value is either the value itself or the offset of the values, depending on type and count.
    // The caller decides which.
    TiffFile& Entry(uint32_t tag, uint32_t type, uint32_t n, uint32_t value) {
        entries.push_back({tag, type, n, value});
        return *this;
    }
    std::vector<uint8_t> Build() const {
        EXPECT_EQ(entries.size(), count);
        Bytes b;
        b.Str("II").U16(42).U32(8).U16(static_cast<uint32_t>(count));
        // A SHORT value written as a 32-bit word lands in the field's first two bytes. In a
        // little-endian file that is where TIFF reads it.
        for (const auto& e : entries) b.U16(e[0]).U16(e[1]).U32(e[2]).U32(e[3]);
        b.U32(nextDirectory);
        return b.Raw(data.v).v;
    }
};

// An uncompressed w × h file of one strip: 8-bit grey (or 1-bit) with the
// photometric given, and the rows appended as they stand.
std::vector<uint8_t> GreyTiff(int bits, uint32_t photometric, int w, const std::vector<std::vector<uint8_t>>& rows) {
    // Seven entries: width, length, bits per sample, no compression, photometric, strip offset and
    // one sample per pixel. With no RowsPerStrip or StripByteCounts, all rows form one strip.
    TiffFile t(7);
    // Taken before the rows are added, so it is the offset of row 0.
    const uint32_t pixels = t.At();
    for (const auto& r : rows) t.data.Raw(r);
    t.Entry(256, kLong, 1, w).Entry(257, kLong, 1, static_cast<uint32_t>(rows.size())).Entry(258, kShort, 1, bits);
    t.Entry(259, kShort, 1, 1).Entry(262, kShort, 1, photometric).Entry(273, kLong, 1, pixels).Entry(277, kShort, 1, 1);
    return t.Build();
}

template <class I32, class I8, class I1>
bool ReadBytes(const std::vector<uint8_t>& file, I32* c, I8* g, I1* m, int* dpi, int* kind) {
    CFileSeek f;
    // OpenTiff runs only if the bytes opened as a memory file.
    return f.OpenMemory(file.data(), file.size()) && OpenTiff(c, g, m, dpi, kind, f, nullptr);
}

struct Read {
    bool ok = false;
    // -1 marks values OpenTiff left unset; the photometric test expects dpi to stay -1 with no
    // resolution entries.
    int dpi = -1, kind = -1;
    CImage32 c;
    CImage8 g;
    CImage1 m;
};

std::unique_ptr<Read> ReadAll(const std::vector<uint8_t>& file) {
    auto r = std::make_unique<Read>();
    r->ok = ReadBytes(file, &r->c, &r->g, &r->m, &r->dpi, &r->kind);
    return r;
}

}  // namespace

TEST(TiffFileTest, WrittenFilesHaveTheirLayout) {
    kvtest::TempFolder dir;
    Tile32 colour;
    colour.Resize(10, 2);
    Tile8 grey;
    grey.Resize(3, 3);
    kvtest::Paint(grey, [](int x, int y) { return Bpp8(static_cast<uint8_t>(10 * x + y)); });
    Tile1 mono;
    mono.Resize(10, 3);
    // Each save uses a different resolution, so the X and Y rationals can be told apart per file.
    ASSERT_TRUE(SaveTiff24(&colour, 600, dir.WPath("c.tif"), nullptr));
    ASSERT_TRUE(SaveTiff8(&grey, 300, dir.WPath("g.tif"), nullptr));
    ASSERT_TRUE(SaveTiff1(&mono, 72, dir.WPath("m.tif"), nullptr));

    // With 11 entries the directory ends at 142 with the next-directory offset, and data starts at
    // 146. Colour puts its three BitsPerSample SHORTs there first, so its rationals sit at 152 and
    // 160 and its pixels at 168 (10 x 2 x 3 = 60 bytes). Grey and mono put the rationals at 146
    // and 154 and the pixels at 162. Mono's 10-pixel rows take 2 bytes each.
    const struct {
        const char* file;
        size_t size;
        std::vector<std::array<uint32_t, 4>> entries;  // tag, type, count, value in write order
        uint32_t dpi, xAt;
    } cases[] = {
        {"c.tif", 168 + 60,
         {{256, 4, 1, 10}, {257, 4, 1, 2}, {259, 3, 1, 1}, {262, 3, 1, 2}, {277, 3, 1, 3}, {258, 3, 3, 146},
          {282, 5, 1, 152}, {283, 5, 1, 160}, {296, 3, 1, 2}, {279, 4, 1, 60}, {273, 4, 1, 168}},
         600, 152},
        {"g.tif", 162 + 9,
         {{256, 4, 1, 3}, {257, 4, 1, 3}, {259, 3, 1, 1}, {262, 3, 1, 0}, {277, 3, 1, 1}, {258, 3, 1, 8},
          {282, 5, 1, 146}, {283, 5, 1, 154}, {296, 3, 1, 2}, {279, 4, 1, 9}, {273, 4, 1, 162}},
         300, 146},
        {"m.tif", 162 + 2 * 3,
         {{256, 4, 1, 10}, {257, 4, 1, 3}, {259, 3, 1, 1}, {262, 3, 1, 0}, {277, 3, 1, 1}, {258, 3, 1, 1},
          {282, 5, 1, 146}, {283, 5, 1, 154}, {296, 3, 1, 2}, {279, 4, 1, 6}, {273, 4, 1, 162}},
         72, 146},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto b = kvtest::ReadFileBytes(dir.Path(c.file));
        ASSERT_EQ(b.size(), c.size);
        EXPECT_EQ(std::string(b.begin(), b.begin() + 2), "II");
        EXPECT_EQ(Le16(b, 2), 42);
        EXPECT_EQ(Le32(b, 4), 8u);
        EXPECT_EQ(Le16(b, 8), 11);
        for (size_t i = 0; i < 11; ++i) {
            const size_t at = 10 + 12 * i;
            EXPECT_EQ((std::array<uint32_t, 4>{Le16(b, at), Le16(b, at + 2), Le32(b, at + 4), Le32(b, at + 8)}),
                      c.entries[i])
                << "entry " << i;
        }
        EXPECT_EQ(Le32(b, 142), 0u) << "no next directory";
        // Each resolution rational is the dpi over 1.
        EXPECT_EQ(Le32(b, c.xAt), c.dpi);
        EXPECT_EQ(Le32(b, c.xAt + 4), 1u);
        EXPECT_EQ(Le32(b, c.xAt + 8), c.dpi);
        EXPECT_EQ(Le32(b, c.xAt + 12), 1u);
    }
    const auto c = kvtest::ReadFileBytes(dir.Path("c.tif"));
    EXPECT_EQ((std::array<uint16_t, 3>{Le16(c, 146), Le16(c, 148), Le16(c, 150)}), (std::array<uint16_t, 3>{8, 8, 8}));
    // The colour image was never painted, so its first pixel is transparent and is written as
    // white.
    EXPECT_EQ(c[168], 255) << "a transparent pixel is white";
    const auto g = kvtest::ReadFileBytes(dir.Path("g.tif"));
    // Grey is written with photometric 0, so densities are stored as they are, row by row: 10x +
    // y.
    EXPECT_EQ(std::vector<uint8_t>(g.begin() + 162, g.end()), (std::vector<uint8_t>{0, 10, 20, 1, 11, 21, 2, 12, 22}));
}

TEST(TiffFileTest, PixelsRoundTripAndCompositeOverWhite) {
    kvtest::TempFolder dir;
    const int w = 133, h = 3;
    Tile32 colour;
    colour.Resize(w, h);
    kvtest::Paint(colour, [](int x, int y) { return Bpp32(255, static_cast<uint8_t>(x), 9, static_cast<uint8_t>(y)); });
    // Alpha 0x80 over full blue. Composited over white it becomes (127, 127, 255), the value the
    // expected image is given below.
    PointSet(&colour, 2, 1, Bpp32(0x800000FFu));  // half-transparent blue
    Tile8 grey;
    grey.Resize(w, h);
    kvtest::Paint(grey, [](int x, int y) { return Bpp8(static_cast<uint8_t>(x * y)); });
    Tile1 mono;
    mono.Resize(w, h);
    kvtest::Paint(mono, [](int x, int y) { return TBpp1(static_cast<uint8_t>((x + 2 * y) % 3 == 0)); });
    ASSERT_TRUE(SaveTiff24(&colour, 350, dir.WPath("c.tif"), nullptr));
    ASSERT_TRUE(SaveTiff8(&grey, 350, dir.WPath("g.tif"), nullptr));
    ASSERT_TRUE(SaveTiff1(&mono, 350, dir.WPath("m.tif"), nullptr));

    Tile32 c;
    Tile8 g;
    Tile1 m;
    // The same three destinations serve every file; each read fills only the one matching its
    // kind.
    for (const auto& [name, want] : {std::pair{"c.tif", 24}, {"g.tif", 8}, {"m.tif", 1}}) {
        SCOPED_TRACE(name);
        // 600 is overwritten by the file's 350.
        int dpi = 600, kind = -1;
        ASSERT_TRUE(OpenTiff(&c, &g, &m, &dpi, &kind, dir.WPath(name), nullptr)) << LastError();
        EXPECT_EQ(kind, want);
        EXPECT_EQ(dpi, 350);
        EXPECT_EQ(LastError(), "OK");
    }
    PointSet(&colour, 2, 1, Bpp32(0xFF7F7FFFu));
    EXPECT_TRUE(kvtest::SamePixels(c, colour));
    EXPECT_TRUE(kvtest::SamePixels(g, grey));
    EXPECT_TRUE(kvtest::SamePixels(m, mono));
    CImage1 linear;
    int kind = 0;
    // A null colour destination and a null dpi are accepted when the file is 1-bit.
    ASSERT_TRUE(OpenTiff(static_cast<CImage32*>(nullptr), nullptr, &linear, nullptr, &kind, dir.WPath("m.tif"), nullptr));
    EXPECT_TRUE(kvtest::SamePixels(linear, mono));
    EXPECT_EQ(dir.Names().size(), 3u) << "no temporary file is left";
}

// Photometric 0 keeps grey as density, and 1 inverts it (100 becomes 155). For 1 bit the leftmost
// pixel is the byte's high bit: the set bits give pixels 0, 3 and 9, and the rest of the second
// byte is padding.
TEST(TiffFileTest, PhotometricDecidesWhatInkIs) {
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        int kind;
        std::vector<uint8_t> values;  // row 0
    } cases[] = {
        {"8-bit white is zero", GreyTiff(8, 0, 3, {{0, 100, 255}}), 8, {0, 100, 255}},
        {"8-bit black is zero", GreyTiff(8, 1, 3, {{0, 100, 255}}), 8, {255, 155, 0}},
        {"1-bit white is zero", GreyTiff(1, 0, 10, {{0b10010000, 0b01000000}}), 1, {1, 0, 0, 1, 0, 0, 0, 0, 0, 1}},
        {"1-bit black is zero", GreyTiff(1, 1, 10, {{0b10010000, 0b01000000}}), 1, {0, 1, 1, 0, 1, 1, 1, 1, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = ReadAll(c.file);
        ASSERT_TRUE(r->ok) << LastError();
        ASSERT_EQ(r->kind, c.kind);
        for (size_t x = 0; x < c.values.size(); ++x) {
            const int v = c.kind == 8 ? r->g.PixelGet(static_cast<int>(x), 0).value : r->m.PixelGet(static_cast<int>(x), 0).value;
            EXPECT_EQ(v, c.values[x]) << x;
        }
        EXPECT_EQ(r->dpi, -1) << "no resolution in the file";
    }
}

TEST(TiffFileTest, ResolutionEntries) {
    auto withResolution = [](std::vector<std::array<uint32_t, 3>> rationals, uint32_t unit) {
        // rationals: tag, numerator, denominator, in entry order
        TiffFile t(7 + rationals.size() + (unit ? 1 : 0));
        const uint32_t pixels = t.At();
        // One grey pixel as the image.
        t.data.U8(1);
        std::vector<uint32_t> at;
        for (const auto& r : rationals) {
            at.push_back(t.At());
            t.data.U32(r[1]).U32(r[2]);
        }
        t.Entry(256, kLong, 1, 1).Entry(257, kLong, 1, 1).Entry(258, kShort, 1, 8).Entry(259, kShort, 1, 1);
        t.Entry(262, kShort, 1, 0).Entry(273, kLong, 1, pixels).Entry(277, kShort, 1, 1);
        for (size_t i = 0; i < rationals.size(); ++i) t.Entry(rationals[i][0], kRational, 1, at[i]);
        if (unit) t.Entry(296, kShort, 1, unit);
        return t.Build();
    };
    // Each resolution entry read sets the dpi, so the later of X and Y wins. 7201 / 10 truncates
    // to 720, and a zero denominator leaves the earlier value. With no unit entry the value counts
    // as inches; unit 3 is pixels per centimetre, and 118.11 per centimetre is expected as 300. In
    // the last case the first rational's offset is moved to 2^30, past the end: the read still
    // succeeds and dpi stays -1.
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        int dpi;
    } cases[] = {
        {"X 300, Y 150: the later wins", withResolution({{282, 300, 1}, {283, 150, 1}}, 2), 150},
        {"Y before X", withResolution({{283, 150, 1}, {282, 300, 1}}, 2), 300},
        {"a quotient is truncated", withResolution({{282, 7201, 10}}, 2), 720},
        {"a zero denominator is skipped", withResolution({{282, 300, 1}, {283, 5, 0}}, 2), 300},
        {"no unit: taken as inches", withResolution({{282, 96, 1}}, 0), 96},
        {"pixels per centimetre", withResolution({{282, 11811, 100}, {283, 11811, 100}}, 3), 300},
        {"a rational past the end", [&] {
             auto b = withResolution({{282, 300, 1}}, 2);
             kvtest::PutLe32(b, 10 + 12 * 7 + 8, 1u << 30);
             return b;
         }(),
         -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = ReadAll(c.file);
        ASSERT_TRUE(r->ok) << LastError();
        EXPECT_EQ(r->dpi, c.dpi);
    }
}

TEST(TiffFileTest, StripsAreReadWhereverTheyLie) {
    // Three rows of four grey bytes, one strip a row, the strips stored
    // backwards, their offsets as LONGs and their byte counts as SHORTs.
    TiffFile t(9);
    // Strip 2 is stored first, so the offsets array must be followed rather than assumed to run in
    // file order.
    const uint32_t strip2 = t.At();
    t.data.Raw({30, 31, 32, 33});
    const uint32_t strip1 = t.At();
    t.data.Raw({20, 21, 22, 23});
    const uint32_t strip0 = t.At();
    t.data.Raw({10, 11, 12, 13});
    const uint32_t offsets = t.At();
    t.data.U32(strip0).U32(strip1).U32(strip2);
    const uint32_t counts = t.At();
    t.data.U16(4).U16(4).U16(4);
    t.Entry(256, kShort, 1, 4).Entry(257, kShort, 1, 3).Entry(258, kShort, 1, 8).Entry(259, kShort, 1, 1);
    t.Entry(262, kShort, 1, 0).Entry(273, kLong, 3, offsets).Entry(277, kShort, 1, 1).Entry(278, kShort, 1, 1);
    t.Entry(279, kShort, 3, counts);
    const auto r = ReadAll(t.Build());
    ASSERT_TRUE(r->ok) << LastError();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(r->g.PixelGet(x, y).value, 10 * (y + 1) + x);

    // Two strips of two rows and one, their two SHORT offsets inside the entry.
    TiffFile u(8);
    const uint32_t top = u.At();
    u.data.Raw({1, 2, 3, 4, 5, 6});
    const uint32_t bottom = u.At();
    u.data.Raw({7, 8, 9});
    u.Entry(256, kLong, 1, 3).Entry(257, kLong, 1, 3).Entry(258, kShort, 1, 8).Entry(259, kShort, 1, 1);
    // Two SHORTs fit in the 4-byte value, so the offsets lie in the entry itself: top in the low
    // half, bottom in the high half.
    u.Entry(262, kShort, 1, 0).Entry(273, kShort, 2, top | bottom << 16).Entry(277, kShort, 1, 1);
    // RowsPerStrip 2: the first strip holds rows 0 and 1 (six bytes) and the second holds row 2.
    u.Entry(278, kLong, 1, 2);
    const auto s = ReadAll(u.Build());
    ASSERT_TRUE(s->ok) << LastError();
    // Pixel (2, 1) is byte 1 * 3 + 2 = 5 of the top strip, which holds 6.
    EXPECT_EQ(s->g.PixelGet(2, 1).value, 6);
    EXPECT_EQ(s->g.PixelGet(0, 2).value, 7);
}

// Sound files of kinds the reader does not take: true with kind 0 and the
// remark, nothing read. (A palette file used to be read as grey.)
TEST(TiffFileTest, KindsNotReadGiveKindZero) {
    auto file = [](std::vector<std::array<uint32_t, 4>> extra, uint32_t bits, uint32_t samples, uint32_t photometric) {
        // Six fixed entries plus the extras, plus SamplesPerPixel when samples is nonzero.
        TiffFile t(6 + extra.size() + (samples ? 1 : 0));
        const uint32_t pixels = t.At();
        t.data.Zero(64);
        t.Entry(256, kLong, 1, 2).Entry(257, kLong, 1, 2).Entry(258, kShort, 1, bits).Entry(259, kShort, 1, 1);
        t.Entry(262, kShort, 1, photometric).Entry(273, kLong, 1, pixels);
        if (samples) t.Entry(277, kShort, 1, samples);
        for (const auto& e : extra) t.Entry(e[0], e[1], e[2], e[3]);
        return t.Build();
    };
    auto rgb = [](uint32_t samples, uint32_t photometric, std::vector<std::array<uint32_t, 4>> extra) {
        TiffFile t(7 + extra.size());
        const uint32_t bits = t.At();
        t.data.U16(8).U16(8).U16(8);
        const uint32_t pixels = t.At();
        t.data.Zero(64);
        t.Entry(256, kLong, 1, 2).Entry(257, kLong, 1, 2).Entry(258, kShort, 3, bits).Entry(259, kShort, 1, 1);
        t.Entry(262, kShort, 1, photometric).Entry(273, kLong, 1, pixels).Entry(277, kShort, 1, samples);
        for (const auto& e : extra) t.Entry(e[0], e[1], e[2], e[3]);
        return t.Build();
    };
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"palette", file({{320, kShort, 768, 1000}}, 8, 1, 3)},
        {"16-bit grey", file({}, 16, 1, 1)},
        {"4-bit grey", file({}, 4, 1, 1)},
        {"no samples per pixel", file({}, 8, 0, 1)},
        {"a transparency mask", file({}, 1, 1, 4)},
        {"grey with alpha", file({{338, kShort, 1, 2}}, 8, 2, 1)},
        {"CMYK", file({}, 8, 4, 5)},
        {"YCbCr", rgb(3, 6, {})},
        {"RGB in separate planes", rgb(3, 2, {{284, kShort, 1, 2}})},
        {"RGB with extra samples", rgb(3, 2, {{338, kShort, 1, 1}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = ReadAll(c.bytes);
        EXPECT_TRUE(r->ok);
        EXPECT_EQ(r->kind, 0);
        EXPECT_EQ(LastError(), "UNSUPPORTED");
        // The grey image keeps the width of a default-constructed one, so nothing was read into
        // it.
        EXPECT_EQ(r->g.Width(), CImage8().Width()) << "nothing read";
    }
    // Plain chunky 8-bit RGB is the one three-sample layout that is read.
    const auto plain = ReadAll(rgb(3, 2, {}));
    EXPECT_TRUE(plain->ok);
    EXPECT_EQ(plain->kind, 24);
}

TEST(TiffFileTest, TheDirectoryEndsAtItsCountAtAZeroTagAndAtTheEnd) {
    auto good = GreyTiff(8, 0, 2, {{1, 2}});
    EXPECT_TRUE(ReadAll(good)->ok);
    // The same entries counted one short lose StripOffsets (the seventh entry
    // is SamplesPerPixel; the sixth StripOffsets is moved last).
    auto shortCount = good;
    // Swaps entry 5 (StripOffsets) with entry 6 (SamplesPerPixel). Cutting the count to 6 then
    // leaves StripOffsets outside the directory.
    std::swap_ranges(shortCount.begin() + 10 + 12 * 5, shortCount.begin() + 10 + 12 * 6, shortCount.begin() + 10 + 12 * 6);
    shortCount[8] = 6;
    auto r = ReadAll(shortCount);
    EXPECT_FALSE(r->ok);
    EXPECT_EQ(LastError(), "CORRUPT");
    // An entry with tag 0 ends the list.
    auto zeroTag = good;
    // Entry 4's tag becomes 0, so the list ends before StripOffsets.
    zeroTag[10 + 12 * 4] = 0;
    zeroTag[10 + 12 * 4 + 1] = 0;
    EXPECT_FALSE(ReadAll(zeroTag)->ok);
    // A directory at another place, or big-endian, is not read.
    auto elsewhere = good;
    // The directory is read only at offset 8; any other offset is UNSUPPORTED.
    kvtest::PutLe32(elsewhere, 4, 16);
    EXPECT_FALSE(ReadAll(elsewhere)->ok);
    EXPECT_EQ(LastError(), "UNSUPPORTED");
    auto bigEndian = good;
    bigEndian[0] = bigEndian[1] = 'M';
    bigEndian[2] = 0;
    bigEndian[3] = 42;
    EXPECT_FALSE(ReadAll(bigEndian)->ok);
    EXPECT_EQ(LastError(), "UNSUPPORTED");
    auto compressed = good;
    // Low byte of the Compression entry's value.
    compressed[10 + 12 * 3 + 8] = 5;  // LZW
    r = ReadAll(compressed);
    EXPECT_FALSE(r->ok);
    EXPECT_EQ(LastError(), "UNSUPPORTED");
    EXPECT_EQ(r->kind, -1) << "the kind is told only for uncompressed files";
}

// --- hostile input ----------------------------------------------------------------------------

TEST(TiffFileTest, HostileFilesAreRefusedWithTheirReason) {
    const auto good = GreyTiff(8, 0, 4, {{1, 2, 3, 4}, {5, 6, 7, 8}});
    // Overwrites the value or the count field of one of GreyTiff's entries, in order: width,
    // length, bits, compression, photometric, strip offsets, samples.
    auto entryValue = [&](int entry, uint32_t v) {
        auto b = good;
        kvtest::PutLe32(b, 10 + 12 * entry + 8, v);
        return b;
    };
    auto entryCount = [&](int entry, uint32_t v) {
        auto b = good;
        kvtest::PutLe32(b, 10 + 12 * entry + 4, v);
        return b;
    };
    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + n); };
    // Strip arrays of the file's own making.
    auto strips = [](uint32_t rowsPerStrip, uint32_t offsetCount, uint32_t offsetsAt, uint16_t type,
                     std::vector<uint32_t> byteCounts) {
        // A 2 x 4 image of eight zero bytes. Four LONG offsets all point at those bytes, and an
        // offsetsAt of 0 uses this array. StripByteCounts is written only when counts are given.
        TiffFile t(byteCounts.empty() ? 8 : 9);
        const uint32_t pixels = t.At();
        t.data.Zero(8);
        const uint32_t array = t.At();
        for (uint32_t i = 0; i < 4; ++i) t.data.U32(pixels);
        const uint32_t counts = t.At();
        for (const uint32_t c : byteCounts) t.data.U32(c);
        t.Entry(256, kLong, 1, 2).Entry(257, kLong, 1, 4).Entry(258, kShort, 1, 8).Entry(259, kShort, 1, 1);
        t.Entry(262, kShort, 1, 0).Entry(273, type, offsetCount, offsetsAt ? offsetsAt : array);
        t.Entry(277, kShort, 1, 1).Entry(278, kLong, 1, rowsPerStrip);
        if (!byteCounts.empty()) t.Entry(279, kLong, static_cast<uint32_t>(byteCounts.size()), counts);
        return t.Build();
    };
    auto manyEntries = [] {
        Bytes b;
        // Claims 65535 entries but holds three, so the directory runs past the end.
        b.Str("II").U16(42).U32(8).U16(65535);
        for (int i = 0; i < 3; ++i) b.U16(256 + i).U16(kShort).U32(1).U32(8);
        return b.v;
    };
    // Cuts within the first 8 header bytes are FORMAT, and later cuts are TRUNCATED. Width -1 or
    // 2^31 is TOO_LARGE here, where the PNG reader calls the same sides CORRUPT.
    const struct {
        std::string name;
        std::vector<uint8_t> bytes;
        neet::TImageFileError error;
    } cases[] = {
        {"empty", {}, IMAGE_FILE_FORMAT},
        {"cut in the byte order", cut(1), IMAGE_FILE_FORMAT},
        {"cut in the version", cut(3), IMAGE_FILE_FORMAT},
        {"cut in the directory offset", cut(6), IMAGE_FILE_FORMAT},
        {"cut in the entry count", cut(9), IMAGE_FILE_TRUNCATED},
        {"cut in the first entry", cut(15), IMAGE_FILE_TRUNCATED},
        {"cut before StripOffsets", cut(10 + 12 * 5), IMAGE_FILE_TRUNCATED},
        {"cut in the pixels", cut(good.size() - 1), IMAGE_FILE_TRUNCATED},
        {"65535 entries at the end", manyEntries(), IMAGE_FILE_TRUNCATED},
        {"version 43", [&] { auto b = good; b[2] = 43; return b; }(), IMAGE_FILE_FORMAT},
        {"width 0", entryValue(0, 0), IMAGE_FILE_CORRUPT},
        {"height 0", entryValue(1, 0), IMAGE_FILE_CORRUPT},
        {"width -1", entryValue(0, 0xFFFFFFFFu), IMAGE_FILE_TOO_LARGE},
        {"width 2^31", entryValue(0, 0x80000000u), IMAGE_FILE_TOO_LARGE},
        {"width 32761", entryValue(0, 32761), IMAGE_FILE_TOO_LARGE},
        {"height 65535", entryValue(1, 65535), IMAGE_FILE_TOO_LARGE},
        {"many more rows than the file holds", entryValue(1, 30000), IMAGE_FILE_TRUNCATED},
        {"pixels at 0", entryValue(5, 0), IMAGE_FILE_OK},  // reads the header bytes as pixels
        {"pixels at -1", entryValue(5, 0xFFFFFFFFu), IMAGE_FILE_TRUNCATED},
        {"pixels at 2^31", entryValue(5, 0x80000000u), IMAGE_FILE_TRUNCATED},
        {"pixels past the end", entryValue(5, static_cast<uint32_t>(good.size())), IMAGE_FILE_TRUNCATED},
        // More offsets than strips: the value is then where they lie (here the pixels).
        {"two offsets for one strip", entryCount(5, 2), IMAGE_FILE_TRUNCATED},
        {"offsets counted 0", entryCount(5, 0), IMAGE_FILE_CORRUPT},
        {"offsets counted 2^31", entryCount(5, 0x80000000u), IMAGE_FILE_TRUNCATED},
        {"rows per strip 0", strips(0, 4, 0, kLong, {}), IMAGE_FILE_CORRUPT},
        {"four strips", strips(1, 4, 0, kLong, {2, 2, 2, 2}), IMAGE_FILE_OK},
        {"fewer offsets than strips", strips(1, 3, 0, kLong, {}), IMAGE_FILE_CORRUPT},
        {"an offset array past the end", strips(1, 4, 1u << 31, kLong, {}), IMAGE_FILE_CORRUPT},
        {"offsets as rationals", strips(1, 4, 0, kRational, {}), IMAGE_FILE_CORRUPT},
        {"a strip smaller than its rows", strips(1, 4, 0, kLong, {2, 2, 1, 2}), IMAGE_FILE_CORRUPT},
        {"fewer byte counts than strips", strips(1, 4, 0, kLong, {2, 2}), IMAGE_FILE_CORRUPT},
        {"a huge rows per strip", strips(0xFFFFFFFFu, 1, 0, kLong, {}), IMAGE_FILE_OK},
        {"bits per sample past the end", [&] {
             auto b = good;
             kvtest::PutLe32(b, 10 + 12 * 2 + 4, 3);  // three values, at an offset
             kvtest::PutLe32(b, 10 + 12 * 2 + 8, 1u << 30);
             return b;
         }(),
         IMAGE_FILE_UNSUPPORTED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tile32 colour;
        Tile8 grey;
        Tile1 mono;
        int dpi = 0, kind = 0;
        const bool ok = ReadBytes(c.bytes, &colour, &grey, &mono, &dpi, &kind);
        // UNSUPPORTED still returns true: the file is sound but of a kind that is not read.
        EXPECT_EQ(ok, c.error == IMAGE_FILE_OK || c.error == IMAGE_FILE_UNSUPPORTED);
        EXPECT_EQ(LastError(), kvtest::ErrorName(c.error));
    }
}

TEST(TiffFileTest, ANullDestinationTheBudgetAndAFailedTile) {
    // Two grey rows of 300 bytes, so the grey image needs 600 bytes.
    const auto file = GreyTiff(8, 0, 300, {std::vector<uint8_t>(300, 9), std::vector<uint8_t>(300, 9)});
    CImage32 c;
    CImage1 m;
    int kind = -1;
    // With a null grey destination the read fails, but the kind is already reported as 8.
    EXPECT_FALSE(ReadBytes(file, &c, static_cast<CImage8*>(nullptr), &m, nullptr, &kind));
    EXPECT_EQ(kind, 8);
    {
        // One byte under the 600 the grey image needs.
        kvtest::BudgetScope budget(599);
        CImage8 g;
        EXPECT_FALSE(ReadBytes(file, &c, &g, &m, nullptr, &kind));
        EXPECT_EQ(LastError(), "TOO_LARGE");
    }
    // With allocations capped, creating a tile fails and the read reports MEMORY.
    kvtest::MallocLimit limit(10000);
    Tile32 tc;
    Tile8 tg;
    Tile1 tm;
    EXPECT_FALSE(ReadBytes(file, &tc, &tg, &tm, nullptr, &kind));
    EXPECT_EQ(LastError(), "MEMORY");
}
