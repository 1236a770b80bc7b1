/*
 * Checks the PNG decoder and writers against libpng in both directions. Files written with plain
 * libpng, for each colour type, depth, interlace and tRNS setting, are decoded into linear and
 * tiled images. The results are compared with pixels computed from the same formulas that wrote
 * them. Files from SavePng32, SavePng24, SavePng8 and SavePng1 are read back through libpng's
 * simplified interface and checked byte by byte. Each decode opens a CPngDecoder first (OpenBuffer
 * or OpenFile) and only then calls DecodePng32 or DecodePng8. The later tests feed damaged,
 * oversized and over-budget files and check the error name that LastError reports.
 */
#include "engine/formats/image/png_file.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "engine/image/image_view.h"
#include "tests/engine/formats/image/image_file_test_support.h"
#include "tests/support/image_test_support.h"

using namespace neet;
using kvtest::LastError;

namespace {

// --- PNG files written by plain libpng -----------------------------------------------------

struct PngSpec {
    // colorType and depth go straight into png_set_IHDR, so each pair must be one that PNG allows.
    // interlaced selects Adam7, and trns makes MakePng write a tRNS chunk.
    int colorType;
    int depth;
    bool interlaced;
    bool trns;
    int w, h;
};

// Largest palette MakePng writes. At depth 1 or 2 only 2 or 4 entries fit, so both the writer and
// Sample cut it down with 1 << depth.
constexpr int kPaletteCount = 7;
// Gives a fixed colour for each index, so expected pixels can be recomputed. For example, index 3
// gives (90, 195, 21). All seven indices stay within a byte.
png_color PaletteEntry(int i) {
    return png_color{static_cast<png_byte>(i * 30), static_cast<png_byte>(255 - i * 20), static_cast<png_byte>(i * 7)};
}

// Samples per pixel. Grey and palette both fall through to 1.
int Channels(int colorType) {
    switch (colorType) {
        case PNG_COLOR_TYPE_RGB: return 3;
        case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
        case PNG_COLOR_TYPE_RGBA: return 4;
        default: return 1;
    }
}

// The sample the test file holds for channel c of pixel (x, y), at the file's depth.
uint32_t Sample(const PngSpec& s, int x, int y, int c) {
    // Palette indices cycle through x + 3y modulo the entries the file holds. At depth 1 that is
    // 2, so only 0 and 1 occur; at depth 8 it is 7. For example, pixel (2, 1) gives 5 % 7 = 5.
    if (s.colorType == PNG_COLOR_TYPE_PALETTE) return static_cast<uint32_t>(x + 3 * y) % std::min(kPaletteCount, 1 << s.depth);
    // At 16 bits the large multipliers make both the high and the low byte vary, so a decoder that
    // kept the wrong byte would fail.
    if (s.depth == 16) return static_cast<uint32_t>(x * 7919 + y * 104729 + c * 4099) & 0xFFFF;
    // Folded into the depth's range. For example, at depth 2 pixel (1, 0) channel 0 gives 37 % 4 =
    // 1.
    return static_cast<uint32_t>(x * 37 + y * 91 + c * 53) % (1u << s.depth);
}

// The sample at 8 bits, as the decoder delivers it: 16 bits keep the high
// byte, 1 to 4 bits of grey are scaled up.
uint8_t Sample8(const PngSpec& s, int x, int y, int c) {
    const uint32_t v = Sample(s, x, y, c);
    if (s.depth == 16) return static_cast<uint8_t>(v >> 8);
    // Low-depth grey is stretched to the full byte. At depth 2 the value 1 becomes 1 * 255 / 3 =
    // 85. Palette indices are left alone because they only pick an entry.
    if (s.depth < 8 && s.colorType == PNG_COLOR_TYPE_GRAY) return static_cast<uint8_t>(v * 255 / ((1u << s.depth) - 1));
    return static_cast<uint8_t>(v);
}

// Alpha comes first in Bpp32. Palette, grey and RGB are opaque whatever s.trns says. Because files
// with tRNS are compared against this too, the test requires the decoder to leave tRNS
// transparency unapplied.
TBpp32 Expected32(const PngSpec& s, int x, int y) {
    switch (s.colorType) {
        case PNG_COLOR_TYPE_PALETTE: {
            const png_color p = PaletteEntry(static_cast<int>(Sample(s, x, y, 0)));
            return Bpp32(255, p.red, p.green, p.blue);
        }
        case PNG_COLOR_TYPE_GRAY: {
            const uint8_t g = Sample8(s, x, y, 0);
            return Bpp32(255, g, g, g);
        }
        case PNG_COLOR_TYPE_GRAY_ALPHA: {
            const uint8_t g = Sample8(s, x, y, 0);
            return Bpp32(Sample8(s, x, y, 1), g, g, g);
        }
        case PNG_COLOR_TYPE_RGB: return Bpp32(255, Sample8(s, x, y, 0), Sample8(s, x, y, 1), Sample8(s, x, y, 2));
        // RGBA: alpha is channel 3.
        default: return Bpp32(Sample8(s, x, y, 3), Sample8(s, x, y, 0), Sample8(s, x, y, 1), Sample8(s, x, y, 2));
    }
}

void AppendData(png_structp png, png_bytep data, size_t n) {
    // libpng write callback. png_set_write_fn in MakePng makes the io pointer the output vector,
    // and each call appends n bytes.
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// Writes the spec's file with libpng; `extra` may add chunks before the image.
std::vector<uint8_t> MakePng(const PngSpec& s, const std::function<void(png_structp, png_infop)>& extra = {}) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by longjmp to this point. The structs are then freed and the test gets
    // an empty vector along with a recorded failure.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng refused the test file";
        return {};
    }
    png_set_write_fn(png, &out, AppendData, nullptr);
    png_set_IHDR(png, info, s.w, s.h, s.depth, s.colorType,
                 s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // A 1- or 2-bit palette has room for fewer entries.
    const int entries = std::min(kPaletteCount, 1 << std::min(s.depth, 8));
    // All seven entries are filled, but only the first entries are passed to png_set_PLTE. That
    // count is 2 at depth 1 and 4 at depth 2.
    png_color palette[kPaletteCount];
    for (int i = 0; i < kPaletteCount; ++i) palette[i] = PaletteEntry(i);
    if (s.colorType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette, entries);
    // For a palette file tRNS carries one alpha per entry. For grey and RGB it carries the key
    // colour instead, which here is pixel (0, 0)'s own samples. Decoding that pixel as opaque
    // therefore shows the key being ignored.
    png_byte alphas[kPaletteCount] = {0, 10, 20, 30, 40, 50, 60};
    png_color_16 key{};
    key.gray = static_cast<png_uint_16>(Sample(s, 0, 0, 0));
    key.red = static_cast<png_uint_16>(Sample(s, 0, 0, 0));
    key.green = static_cast<png_uint_16>(Sample(s, 0, 0, 1));
    key.blue = static_cast<png_uint_16>(Sample(s, 0, 0, 2));
    if (s.trns) png_set_tRNS(png, info, alphas, entries, &key);
    // Called before png_write_info, so any extra chunks land ahead of the image data.
    if (extra) extra(png, info);
    png_write_info(png, info);
    if (s.depth == 16) png_set_swap(png);  // rows below are little-endian words
    const int channels = Channels(s.colorType);
    std::vector<std::vector<uint8_t>> rows(s.h);
    for (int y = 0; y < s.h; ++y) {
        auto& row = rows[y];
        // Bytes per row, rounded up for packed depths. For example, 13 grey pixels at 1 bit need
        // (13 + 7) / 8 = 2 bytes.
        row.assign((static_cast<size_t>(s.w) * channels * s.depth + 7) / 8, 0);
        for (int x = 0; x < s.w; ++x) {
            for (int c = 0; c < channels; ++c) {
                const uint32_t v = Sample(s, x, y, c);
                const size_t i = static_cast<size_t>(x) * channels + c;
                if (s.depth == 16) {
                    // Low byte first. png_set_swap above makes libpng write the words big-endian
                    // as PNG requires.
                    row[2 * i] = static_cast<uint8_t>(v);
                    row[2 * i + 1] = static_cast<uint8_t>(v >> 8);
                } else if (s.depth == 8) {
                    row[i] = static_cast<uint8_t>(v);
                } else {  // packed, leftmost pixel in the high bits
                    // Worked case: at depth 2, sample i = 3 starts at bit 6 and is shifted by 8 -
                    // 2 - 6 = 0 into the two lowest bits of byte 0. Sample 0 is shifted by 6 into
                    // the top bits.
                    const size_t bit = i * s.depth;
                    row[bit / 8] |= static_cast<uint8_t>(v << (8 - s.depth - bit % 8));
                }
            }
        }
    }
    // png_write_image takes every row at once and runs the Adam7 passes itself when interlacing is
    // on.
    std::vector<png_bytep> pointers;
    for (auto& r : rows) pointers.push_back(r.data());
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Label for SCOPED_TRACE, naming the spec that failed.
std::string SpecName(const PngSpec& s) {
    return "type " + std::to_string(s.colorType) + " depth " + std::to_string(s.depth) +
           (s.interlaced ? " interlaced" : "") + (s.trns ? " tRNS" : "") + " " + std::to_string(s.w) + "x" +
           std::to_string(s.h);
}

// Chunk types of a PNG file, in order.
std::vector<std::string> ChunkTypes(const std::vector<uint8_t>& b) {
    std::vector<std::string> out;
    // Starts after the 8-byte signature. Each chunk is a 4-byte big-endian length, a 4-byte type,
    // the data and a 4-byte CRC, hence 12 + len per step. The walk ends once fewer than 12 bytes
    // remain.
    for (size_t at = 8; at + 12 <= b.size();) {
        const uint32_t len = png_get_uint_32(&b[at]);
        out.emplace_back(reinterpret_cast<const char*>(&b[at + 4]), 4);
        at += 12 + static_cast<size_t>(len);
    }
    return out;
}

bool HasChunk(const std::vector<uint8_t>& b, const char* type) {
    for (const auto& t : ChunkTypes(b))
        if (t == type) return true;
    return false;
}

// Appends a chunk with its CRC.
void PutChunk(std::vector<uint8_t>& b, const char* type, const std::vector<uint8_t>& data) {
    kvtest::Bytes c;
    c.BE32(static_cast<uint32_t>(data.size())).Str(type).Raw(data);
    // The CRC covers the type and data but not the length, hence the skipped first four bytes. It
    // is appended big-endian after them.
    uint32_t crc = static_cast<uint32_t>(::crc32(0, c.v.data() + 4, static_cast<unsigned>(c.v.size() - 4)));
    c.BE32(crc);
    b.insert(b.end(), c.v.begin(), c.v.end());
}

// --- reading with plain libpng's simplified interface ------------------------------------------

struct PlainRead {
    // ok is set only if libpng finished the read. format records what libpng saw in the file
    // before the requested format replaces it.
    bool ok = false;
    png_uint_32 format = 0;
    int w = 0, h = 0;
    std::vector<uint8_t> pixels;
};

PlainRead ReadPlain(const std::vector<uint8_t>& file, png_uint_32 format) {
    PlainRead r;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // On a file libpng refuses at the header, ok stays false and pixels stays empty.
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return r;
    r.format = image.format;
    image.format = format;
    r.w = static_cast<int>(image.width);
    r.h = static_cast<int>(image.height);
    // The size is taken after the requested format is set at the previous step, so the buffer fits
    // that format's channels and not the file's.
    r.pixels.resize(PNG_IMAGE_SIZE(image));
    // A stride of 0 means rows are packed with no padding, which is what the pixel indexing below
    // relies on.
    r.ok = png_image_finish_read(&image, nullptr, r.pixels.data(), 0, nullptr) != 0;
    return r;
}

template <class Img>
bool Decode32(const std::vector<uint8_t>& file, Img* img) {
    // A failed open short-circuits the &&, so DecodePng32 runs only on an opened decoder.
    CPngDecoder d;
    return d.OpenBuffer(file.data(), static_cast<int>(file.size())) && DecodePng32(&d, img, nullptr);
}

template <class Img>
bool Decode8(const std::vector<uint8_t>& file, Img* img) {
    CPngDecoder d;
    return d.OpenBuffer(file.data(), static_cast<int>(file.size())) && DecodePng8(&d, img, nullptr);
}

}  // namespace

// Every colour type at every depth, plain and interlaced, with and without
// tRNS, read by our decoder into linear and tiled images.
TEST(PngFileTest, LibpngFilesOfEveryKindReadAsTheirSamples) {
    // These are all the depths PNG allows for each colour type.
    const struct {
        int type;
        std::vector<int> depths;
    } kinds[] = {
        {PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16}}, {PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}},
        {PNG_COLOR_TYPE_RGB, {8, 16}},           {PNG_COLOR_TYPE_GRAY_ALPHA, {8, 16}},
        {PNG_COLOR_TYPE_RGBA, {8, 16}},
    };
    // 13 x 11 ends packed rows mid-byte. 1 x 1 leaves most Adam7 passes empty. 130 x 3 is wide but
    // short.
    const int sizes[][2] = {{13, 11}, {1, 1}, {3, 2}, {130, 3}};
    for (const auto& k : kinds) {
        for (const int depth : k.depths) {
            for (const bool interlaced : {false, true}) {
                for (const bool trns : {false, true}) {
                    for (const auto& size : sizes) {
                        // PNG does not allow tRNS with colour types that already carry alpha, so
                        // trns is forced off for them.
                        const bool alpha = k.type & PNG_COLOR_MASK_ALPHA;
                        const PngSpec s{k.type, depth, interlaced, trns && !alpha, size[0], size[1]};
                        SCOPED_TRACE(SpecName(s));
                        const auto file = MakePng(s);
                        CPngDecoder d;
                        ASSERT_TRUE(d.OpenBuffer(file.data(), static_cast<int>(file.size())));
                        // The decoder reports 24 for RGB, 32 for the alpha types and 8 for grey
                        // and palette at any file depth.
                        EXPECT_EQ(d.bpp, k.type == PNG_COLOR_TYPE_RGB ? 24 : alpha ? 32 : 8);
                        // These files have no pHYs chunk. The pHYs test below shows 600 is
                        // reported even when one says 300 dpi.
                        EXPECT_EQ(d.resolution, 600);
                        CImage32 linear;
                        Tile32 tiled;
                        ASSERT_TRUE(Decode32(file, &linear)) << LastError();
                        ASSERT_TRUE(Decode32(file, &tiled)) << LastError();
                        CImage32 expected(s.w, s.h);
                        kvtest::Paint(expected, [&](int x, int y) { return Expected32(s, x, y); });
                        EXPECT_TRUE(kvtest::SamePixels(linear, expected));
                        EXPECT_TRUE(kvtest::SamePixels(tiled, expected));
                        // Only 8-bpp files are decoded by DecodePng8. An RGBA file is refused in
                        // the display-image test.
                        if (d.bpp != 8) continue;
                        CImage8 grey;
                        Tile8 greyTiled;
                        ASSERT_TRUE(Decode8(file, &grey)) << LastError();
                        ASSERT_TRUE(Decode8(file, &greyTiled)) << LastError();
                        CImage8 density(s.w, s.h);
                        kvtest::Paint(density, [&](int x, int y) {
                            const TBpp32 c = Expected32(s, x, y);
                            // Density is 255 minus the integer mean of the colour. For example,
                            // palette entry 3 (90, 195, 21) has mean 102 and becomes 153.
                            return Bpp8(static_cast<uint8_t>(255 - (R32(c) + G32(c) + B32(c)) / 3));
                        });
                        EXPECT_TRUE(kvtest::SamePixels(grey, density));
                        EXPECT_TRUE(kvtest::SamePixels(greyTiled, density));
                    }
                }
            }
        }
    }
}

TEST(PngFileTest, OurFilesReadBackThroughPlainLibpng) {
    kvtest::TempFolder dir;
    const int w = 131, h = 5;  // two tile columns, the second mostly outside the image
    Tile32 colour;
    colour.Resize(w, h);
    kvtest::Paint(colour, [](int x, int y) {
        return x < 100 ? Bpp32(static_cast<uint8_t>(x + y), static_cast<uint8_t>(3 * x), static_cast<uint8_t>(y * 40),
                               static_cast<uint8_t>(x ^ y))
                       : Bpp32(0);  // left flat: the writer must give the flat value
    });
    CImage32 linear(w, h);
    // The linear copy holds exactly the tiled pixels, so both forms of SavePng32 and SavePng24
    // must write the same bytes.
    kvtest::Paint(linear, [&](int x, int y) { return PointGet(&colour, x, y); });
    Tile8 grey;
    grey.Resize(w, h);
    kvtest::Paint(grey, [](int x, int y) { return Bpp8(static_cast<uint8_t>(x * 2 + y)); });
    Tile1 mono;
    mono.Resize(w, h);
    kvtest::Paint(mono, [](int x, int y) { return TBpp1(static_cast<uint8_t>((x + y) % 3 == 0)); });

    // format is what ReadPlain asks libpng for, and colorType is the IHDR value expected in the
    // file. pixel gives the bytes libpng must return. SavePng8 writes 255 minus the density, and
    // SavePng1 writes a set bit as 0 and a clear one as 255.
    const struct {
        const char* name;
        std::function<bool(const std::wstring&)> save;
        png_uint_32 format;
        int colorType;
        std::function<std::vector<uint8_t>(int, int)> pixel;  // expected bytes of one pixel
    } cases[] = {
        {"SavePng32 tiled", [&](auto p) { return SavePng32(p, &colour, nullptr, nullptr); }, PNG_FORMAT_RGBA, 6,
         [&](int x, int y) {
             const TBpp32 c = PointGet(&colour, x, y);
             return std::vector<uint8_t>{c.r, c.g, c.b, c.a};
         }},
        {"SavePng32 linear", [&](auto p) { return SavePng32(p, &linear, nullptr, nullptr); }, PNG_FORMAT_RGBA, 6,
         [&](int x, int y) {
             const TBpp32 c = PointGet(&linear, x, y);
             return std::vector<uint8_t>{c.r, c.g, c.b, c.a};
         }},
        // Alpha is dropped, not composited.
        {"SavePng24 tiled", [&](auto p) { return SavePng24(p, &colour, nullptr, nullptr); }, PNG_FORMAT_RGB, 2,
         [&](int x, int y) {
             const TBpp32 c = PointGet(&colour, x, y);
             return std::vector<uint8_t>{c.r, c.g, c.b};
         }},
        {"SavePng24 linear", [&](auto p) { return SavePng24(p, &linear, nullptr, nullptr); }, PNG_FORMAT_RGB, 2,
         [&](int x, int y) {
             const TBpp32 c = PointGet(&linear, x, y);
             return std::vector<uint8_t>{c.r, c.g, c.b};
         }},
        {"SavePng8", [&](auto p) { return SavePng8(p, &grey, nullptr); }, PNG_FORMAT_GRAY, 0,
         [&](int x, int y) { return std::vector<uint8_t>{static_cast<uint8_t>(255 - PointGet(&grey, x, y).value)}; }},
        {"SavePng1", [&](auto p) { return SavePng1(p, &mono, nullptr); }, PNG_FORMAT_GRAY, 0,
         [&](int x, int y) { return std::vector<uint8_t>{PointGet(&mono, x, y).value ? uint8_t{0} : uint8_t{255}}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.save(dir.WPath("out.png"))) << LastError();
        EXPECT_EQ(LastError(), "OK");
        const auto file = kvtest::ReadFileBytes(dir.Path("out.png"));
        // IHDR data starts at byte 16, after the signature and the chunk's length and type. Byte
        // 24 is the bit depth, 25 the colour type and 28 the interlace method. Even SavePng1 is
        // expected to write depth 8.
        EXPECT_EQ(file[24], 8) << "bit depth";
        EXPECT_EQ(file[25], c.colorType);
        EXPECT_EQ(file[28], 0) << "not interlaced";
        // sBIT, and none of the chunks the writers never write.
        EXPECT_EQ(ChunkTypes(file)[1], "sBIT");
        for (const char* t : {"pHYs", "gAMA", "sRGB", "tEXt", "tIME", "iCCP"}) EXPECT_FALSE(HasChunk(file, t)) << t;
        const PlainRead r = ReadPlain(file, c.format);
        ASSERT_TRUE(r.ok);
        ASSERT_EQ(r.w, w);
        ASSERT_EQ(r.h, h);
        // The channel count of the requested format, used as the packed pixel stride.
        const size_t n = PNG_IMAGE_PIXEL_CHANNELS(c.format);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const auto want = c.pixel(x, y);
                const uint8_t* got = &r.pixels[(static_cast<size_t>(y) * w + x) * n];
                ASSERT_EQ(std::vector<uint8_t>(got, got + n), want) << "pixel " << x << ", " << y;
            }
    }
    // All six saves go to the same name, so anything else in the folder would be a leftover.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"out.png"}) << "no temporary file is left";
}

// The open command's routes, end to end through files: a 1-bit grey PNG, a
// grey PNG into an 8-bit layer whose white leaves its tiles empty, and
// SavePng1 read back as densities.
TEST(PngFileTest, GreyFilesBecomeDensities) {
    kvtest::TempFolder dir;
    // 200 x 130 at 1 bit per pixel: each row holds 25 packed bytes.
    const PngSpec s{PNG_COLOR_TYPE_GRAY, 1, false, false, 200, 130};
    auto file = MakePng(s);
    kvtest::WriteFileBytes(dir.Path("mono.png"), file);
    CPngDecoder d;
    ASSERT_TRUE(d.OpenFile(dir.WPath("mono.png")));
    // A 1-bit grey file is still delivered at 8 bpp.
    EXPECT_EQ(d.bpp, 8);
    EXPECT_EQ(d.colorType, PNG_COLOR_TYPE_GRAY);
    Tile8 grey;
    // In a 1-bit grey file a sample of 1 is white and becomes density 0, and 0 becomes 255. At (0,
    // 0) the sample is 0, giving 255.
    ASSERT_TRUE(DecodePng8(&d, &grey, nullptr));
    for (const auto& [x, y] : {std::pair{0, 0}, {1, 0}, {5, 7}, {199, 129}})
        EXPECT_EQ(PointGet(&grey, x, y).value, Sample(s, x, y, 0) ? 0 : 255) << x << ", " << y;

    // White everywhere but one black pixel: one tile of four holds pixels.
    Tile8 layer;
    layer.Resize(200, 130);
    // Density 255 is written by SavePng8 as grey 0. Every other pixel stays 0 and is written as
    // white.
    PointSet(&layer, 150, 10, Bpp8(255));
    ASSERT_TRUE(SavePng8(dir.WPath("layer.png"), &layer, nullptr));
    CPngDecoder again;
    ASSERT_TRUE(again.OpenFile(dir.WPath("layer.png")));
    Tile8 back;
    ASSERT_TRUE(DecodePng8(&again, &back, nullptr));
    EXPECT_TRUE(kvtest::SamePixels(back, layer));
    // Reading back leaves tiles that hold only zeros unallocated.
    EXPECT_EQ(back.AllocatedTileCount(), 1);

    Tile1 mono;
    mono.Resize(9, 2);
    PointSet(&mono, 3, 1, TBpp1(1));
    ASSERT_TRUE(SavePng1(dir.WPath("one.png"), &mono, nullptr));
    const PlainRead plain = ReadPlain(kvtest::ReadFileBytes(dir.Path("one.png")), PNG_FORMAT_GRAY);
    ASSERT_TRUE(plain.ok);
    // The plain read gives 9 x 2 = 18 grey bytes. Only index 1 * 9 + 3 = 12, the set pixel, is
    // black.
    for (size_t i = 0; i < plain.pixels.size(); ++i) EXPECT_EQ(plain.pixels[i], i == 9 + 3 ? 0 : 255);
    CPngDecoder one;
    ASSERT_TRUE(one.OpenFile(dir.WPath("one.png")));
    Tile8 density;
    ASSERT_TRUE(DecodePng8(&one, &density, nullptr));
    // DecodePng8 turns that black back into density 255, and its white neighbour into 0.
    EXPECT_EQ(PointGet(&density, 3, 1).value, 255);
    EXPECT_EQ(PointGet(&density, 4, 1).value, 0);
}

TEST(PngFileTest, PaletteIndexPastTheEntriesIsBlack) {
    // Three entries, indices 0..15 in a 4-bit file.
    const PngSpec s{PNG_COLOR_TYPE_PALETTE, 4, false, false, 16, 1};
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // A libpng error would longjmp back here with a nonzero value and fail the assertion.
    ASSERT_EQ(setjmp(png_jmpbuf(png)), 0);
    png_set_write_fn(png, &out, AppendData, nullptr);
    // Turned off so libpng writes indices that point past the three palette entries.
    png_set_check_for_invalid_index(png, 0);
    png_set_IHDR(png, info, s.w, s.h, s.depth, s.colorType, 0, 0, 0);
    const png_color palette[3] = {{10, 20, 30}, {40, 50, 60}, {200, 210, 220}};
    png_set_PLTE(png, info, palette, 3);
    png_write_info(png, info);
    uint8_t row[8];
    // Each byte packs two 4-bit indices with the left pixel in the high nibble. Byte i holds 2i
    // and 2i + 1, so pixel x has index x, from 0 to 15.
    for (int i = 0; i < 8; ++i) row[i] = static_cast<uint8_t>((2 * i) << 4 | (2 * i + 1));
    png_write_row(png, row);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);

    CImage32 colour;
    ASSERT_TRUE(Decode32(out, &colour)) << LastError();
    // Index 2 is (200, 210, 220), which is C8 D2 DC in hex, under an opaque alpha.
    EXPECT_EQ(colour.PixelGet(2, 0).value, 0xFFC8D2DCu);
    CImage8 grey;
    ASSERT_TRUE(Decode8(out, &grey)) << LastError();
    // Index 1 is (40, 50, 60), with mean 50, so the density is 205.
    EXPECT_EQ(grey.PixelGet(1, 0).value, 255 - (40 + 50 + 60) / 3);
    // Indices 3 to 15 have no entry and come out as opaque black, or density 255.
    for (int x = 3; x < 16; ++x) {
        EXPECT_EQ(colour.PixelGet(x, 0).value, 0xFF000000u) << x;
        EXPECT_EQ(grey.PixelGet(x, 0).value, 255) << x;
    }
}

TEST(PngFileTest, ChunksThatAreNotAppliedChangeNothing) {
    const PngSpec s{PNG_COLOR_TYPE_RGB, 8, false, false, 4, 3};
    const auto plain = MakePng(s);
    const auto dressed = MakePng(s, [](png_structp png, png_infop info) {
        png_set_pHYs(png, info, 11811, 11811, PNG_RESOLUTION_METER);  // 300 dpi
        png_set_gAMA(png, info, 1.0);
        png_text text{};
        text.compression = PNG_TEXT_COMPRESSION_NONE;
        text.key = const_cast<char*>("Comment");
        text.text = const_cast<char*>("made by a test");
        png_set_text(png, info, &text, 1);
    });
    CPngDecoder d;
    ASSERT_TRUE(d.OpenBuffer(dressed.data(), static_cast<int>(dressed.size())));
    // pHYs says 300 dpi, yet 600 is reported, so the reader does not apply it.
    EXPECT_EQ(d.resolution, 600);
    CImage32 a, b;
    ASSERT_TRUE(DecodePng32(&d, &a, nullptr));
    ASSERT_TRUE(Decode32(plain, &b));
    // gAMA 1.0 and the text chunk leave every pixel as in the plain file.
    EXPECT_TRUE(kvtest::SamePixels(a, b));
}

TEST(PngFileTest, DecodingIntoADisplayImageAndAWrongDepth) {
    const auto file = MakePng({PNG_COLOR_TYPE_RGBA, 8, true, false, 9, 4});
    CImageViewWin32 view;
    // A third destination type goes through the same template.
    ASSERT_TRUE(Decode32(file, &view));
    EXPECT_EQ(view.Width(), 9);
    EXPECT_EQ(view.PixelGet(8, 3).value, Expected32({PNG_COLOR_TYPE_RGBA, 8, true, false, 9, 4}, 8, 3).value);

    CImage8 grey(2, 2);
    grey.Fill(Bpp8(7));
    CPngDecoder d;
    ASSERT_TRUE(d.OpenBuffer(file.data(), static_cast<int>(file.size())));
    // An RGBA file is delivered at 32 bpp, so DecodePng8 refuses it with UNSUPPORTED.
    EXPECT_FALSE(DecodePng8(&d, &grey, nullptr)) << "only 8-bit deliveries";
    EXPECT_EQ(LastError(), "UNSUPPORTED");
    EXPECT_EQ(grey.PixelGet(1, 1).value, 7) << "the destination is untouched";
    CPngDecoder unopened;
    // Both a decoder never opened and a null destination make DecodePng32 return false.
    EXPECT_FALSE(DecodePng32(&unopened, &view, nullptr));
    CImage32* none = nullptr;
    EXPECT_FALSE(DecodePng32(&d, none, nullptr));
}

TEST(PngFileTest, WritersDropAlphaAndEmbedTheProfileTheyAreGiven) {
    kvtest::TempFolder dir;
    CImage32 red(1, 1);
    red.PixelSet(0, 0, Bpp32(0x80FF0000u));
    // Alpha 0x80 over full red. Composited over white it would be (255, 127, 127); the file holds
    // (255, 0, 0).
    ASSERT_TRUE(SavePng24(dir.WPath("red.png"), &red, nullptr, nullptr));
    const PlainRead r = ReadPlain(kvtest::ReadFileBytes(dir.Path("red.png")), PNG_FORMAT_RGB);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.pixels, (std::vector<uint8_t>{255, 0, 0}));

    // A minimal RGB display profile that libpng accepts: header and an empty tag table.
    CPngColorProfile profile;
    profile.name = "Test RGB";
    kvtest::Bytes icc;
    icc.BE32(132).Str("none").BE32(0x02100000).Str("mntrRGB XYZ ").Zero(12).Str("acsp").Zero(24);
    icc.BE32(0).BE32(0x0000F6D6).BE32(0x00010000).BE32(0x0000D32D).Zero(48).BE32(0);
    profile.data = icc.v;
    // 128 bytes of header plus the 4-byte tag count.
    ASSERT_EQ(profile.data.size(), 132u);

    // The keyword rules here follow PNG: 1 to 79 bytes, with no run of two spaces. The colour
    // space must suit an RGB image, and the bytes must parse as a profile.
    const struct {
        const char* name;
        CPngColorProfile profile;
        bool embedded;
    } cases[] = {
        {"the document's profile", profile, true},
        {"an empty profile", {"Empty", {}}, false},
        {"bytes libpng refuses", {"Broken", std::vector<uint8_t>(200, 0x5A)}, false},
        {"a grey profile for an RGB image", [&] {
             CPngColorProfile p = profile;
             // Bytes 16 to 19 of an ICC header name the data colour space.
             std::memcpy(&p.data[16], "GRAY", 4);
             return p;
         }(),
         false},
        {"an empty name", {"", profile.data}, false},
        {"a name with a double space", {"two  spaces", profile.data}, false},
        {"a name of 80 characters", {std::string(80, 'n'), profile.data}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A refused profile does not fail the save; the image is written without iCCP.
        ASSERT_TRUE(SavePng32(dir.WPath("p.png"), &red, &c.profile, nullptr)) << "the PNG is still written";
        // Empty profile data is not a refusal: nothing was offered, so LastError stays OK.
        const bool refused = !c.embedded && !c.profile.data.empty();
        EXPECT_EQ(LastError(), refused ? "UNSUPPORTED" : "OK");
        const auto file = kvtest::ReadFileBytes(dir.Path("p.png"));
        EXPECT_EQ(HasChunk(file, "iCCP"), c.embedded);
        const PlainRead back = ReadPlain(file, PNG_FORMAT_RGBA);
        ASSERT_TRUE(back.ok);
        EXPECT_EQ(back.pixels, (std::vector<uint8_t>{255, 0, 0, 128}));
        if (!c.embedded) continue;
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        // libpng's header read runs over every chunk before the image data, including the new
        // iCCP, so the file must still pass it.
        ASSERT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size()));
        png_image_free(&image);
        // The chunk carries the profile's name as its keyword.
        const auto types = ChunkTypes(file);
        // Walks the chunk lengths up to iCCP to find its start.
        size_t at = 8;
        for (const auto& t : types) {
            if (t == "iCCP") break;
            at += 12 + png_get_uint_32(&file[at]);
        }
        // The chunk data opens with a null-terminated keyword, so the string stops at the null.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[at + 8])), "Test RGB");
    }
}

// --- hostile input ----------------------------------------------------------------------------

TEST(PngFileTest, HostileFilesAreRefusedWithTheirReason) {
    const PngSpec s{PNG_COLOR_TYPE_RGB, 8, false, false, 20, 10};
    const auto good = MakePng(s);
    // Offset of the IDAT chunk's length field, or 0 if there is none; the ASSERT_GT below rejects
    // 0.
    const size_t idat = [&] {
        size_t at = 8;
        for (const auto& t : ChunkTypes(good)) {
            if (t == "IDAT") return at;
            at += 12 + png_get_uint_32(&good[at]);
        }
        return size_t{0};
    }();
    ASSERT_GT(idat, 0u);
    // Replaces the 13-byte IHDR: the given sides, depth 8, colour type 2 and methods 0. It then
    // appends everything after byte 33, which is the 8-byte signature plus the 25-byte IHDR chunk.
    auto withSize = [&](uint32_t w, uint32_t h) {
        std::vector<uint8_t> b(good.begin(), good.begin() + 8);
        kvtest::Bytes ihdr;
        ihdr.BE32(w).BE32(h).U8(8).U8(2).U8(0).U8(0).U8(0);
        PutChunk(b, "IHDR", ihdr.v);
        b.insert(b.end(), good.begin() + 33, good.end());
        return b;
    };
    // Flips the bits of one byte at the given offset.
    auto patched = [&](size_t at, uint8_t v) {
        auto b = good;
        b[at] ^= v;
        return b;
    };

    // Offsets in the good file: the IHDR length is at 8 to 11, the type at 12, the width at 16,
    // the height at 20, and the CRC at 29 to 32. good.size() - 13 is the last byte of the IDAT
    // CRC, just before the 12-byte IEND. idat + 9 is the second byte of the zlib stream. Sides of
    // 30000 pass the header check and 32761 does not.
    const struct {
        std::string name;
        std::vector<uint8_t> file;
        bool opens;  // the header passes; decoding fails
        neet::TImageFileError error;
    } cases[] = {
        {"empty", {}, false, IMAGE_FILE_FORMAT},
        {"half a signature", {good.begin(), good.begin() + 4}, false, IMAGE_FILE_FORMAT},
        {"signature only", {good.begin(), good.begin() + 8}, false, IMAGE_FILE_TRUNCATED},
        {"cut in the IHDR length", {good.begin(), good.begin() + 10}, false, IMAGE_FILE_TRUNCATED},
        {"cut in the IHDR width", {good.begin(), good.begin() + 18}, false, IMAGE_FILE_TRUNCATED},
        {"cut in the IHDR height", {good.begin(), good.begin() + 22}, false, IMAGE_FILE_TRUNCATED},
        {"cut before the IHDR CRC", {good.begin(), good.begin() + 29}, false, IMAGE_FILE_TRUNCATED},
        {"cut after the IHDR", {good.begin(), good.begin() + 33}, false, IMAGE_FILE_TRUNCATED},
        {"cut in the IDAT length", {good.begin(), good.begin() + idat + 2}, false, IMAGE_FILE_TRUNCATED},
        {"cut in the image data", {good.begin(), good.begin() + idat + 20}, true, IMAGE_FILE_TRUNCATED},
        {"another signature", patched(1, 0x20), false, IMAGE_FILE_FORMAT},
        {"no IHDR first", patched(12, 0x20), false, IMAGE_FILE_CORRUPT},
        {"a bad IHDR CRC", patched(30, 0x01), false, IMAGE_FILE_CORRUPT},
        {"a bad IDAT CRC", patched(good.size() - 13, 0x01), true, IMAGE_FILE_CORRUPT},
        {"damaged compressed data", patched(idat + 9, 0xFF), true, IMAGE_FILE_CORRUPT},
        {"width 0", withSize(0, 10), false, IMAGE_FILE_CORRUPT},
        {"height 0", withSize(20, 0), false, IMAGE_FILE_CORRUPT},
        {"width 2^31", withSize(0x80000000u, 10), false, IMAGE_FILE_CORRUPT},
        {"width -1", withSize(0xFFFFFFFFu, 10), false, IMAGE_FILE_CORRUPT},
        {"width 32761", withSize(32761, 10), false, IMAGE_FILE_TOO_LARGE},
        {"width 65535", withSize(65535, 10), false, IMAGE_FILE_TOO_LARGE},
        {"height 65535", withSize(20, 65535), false, IMAGE_FILE_TOO_LARGE},
        // Sides within the limit, far more rows than the data holds.
        {"30000 x 30000 from a few bytes", withSize(30000, 30000), true, IMAGE_FILE_CORRUPT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPngDecoder d;
        const bool opened = d.OpenBuffer(c.file.data(), static_cast<int>(c.file.size()));
        ASSERT_EQ(opened, c.opens) << LastError();
        // Only a file whose header passed is decoded.
        if (opened) {
            Tile32 tiled;  // a tiled destination costs nothing until pixels arrive
            EXPECT_FALSE(DecodePng32(&d, &tiled, nullptr));
        }
        EXPECT_EQ(LastError(), kvtest::ErrorName(c.error));
        if (!opened) {
            // Nothing decodes from a library state an error left half-way.
            EXPECT_EQ(d.png, nullptr);
            CImage32 img;
            EXPECT_FALSE(DecodePng32(&d, &img, nullptr));
        }
    }
}

TEST(PngFileTest, TheBudgetRefusesBeforeAllocating) {
    const PngSpec s{PNG_COLOR_TYPE_GRAY, 8, false, false, 1000, 1000};
    const auto file = MakePng(s);
    // Decoding to 32 bits needs 1000 * 1000 * 4 = 4,000,000 bytes, one more than this budget
    // allows. Decoding to 8 bits needs 1,000,000.
    kvtest::BudgetScope budget(3'999'999);
    CImage32 colour(5, 5);
    EXPECT_FALSE(Decode32(file, &colour));
    EXPECT_EQ(LastError(), "TOO_LARGE");
    EXPECT_EQ(colour.Width(), 5) << "refused before the resize";
    CImage8 grey;
    EXPECT_TRUE(Decode8(file, &grey)) << "a million bytes fit";
}

TEST(PngFileTest, ATileThatCannotBeAllocatedFailsTheRead) {
    const auto file = MakePng({PNG_COLOR_TYPE_RGB, 8, false, false, 300, 2});
    Tile32 tiled;
    // With allocations capped, a tile of the 300-wide image cannot be created, and the read
    // reports MEMORY.
    kvtest::MallocLimit limit(20000);
    EXPECT_FALSE(Decode32(file, &tiled));
    EXPECT_EQ(LastError(), "MEMORY");
}

TEST(PngFileTest, FilesThatCannotBeOpened) {
    kvtest::TempFolder dir;
    CPngDecoder d;
    // A missing file gives OPEN, and a file whose signature is wrong gives FORMAT. In both cases
    // the decoder keeps no libpng state.
    EXPECT_FALSE(d.OpenFile(dir.WPath("missing.png")));
    EXPECT_EQ(LastError(), "OPEN");
    EXPECT_EQ(d.png, nullptr);
    kvtest::WriteFileBytes(dir.Path("text.png"), {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'});
    EXPECT_FALSE(d.OpenFile(dir.WPath("text.png")));
    EXPECT_EQ(LastError(), "FORMAT");
    EXPECT_EQ(d.png, nullptr) << "refused before libpng sees it";
    CImage32 img(1, 1);
    // Saving into a folder that does not exist fails with OPEN.
    EXPECT_FALSE(SavePng32(dir.WPath("no/such/folder.png"), &img, nullptr, nullptr));
    EXPECT_EQ(LastError(), "OPEN");
}
