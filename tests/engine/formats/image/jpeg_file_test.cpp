/*
 * Checks the JPEG loader and writers against plain libjpeg in both directions. Files written here
 * must decode with libjpeg close to the source picture, and RGB, grey, progressive and CMYK files
 * made by libjpeg must load to exactly what libjpeg itself decodes. PlainEncode and PlainDecode
 * share PlainError, whose error_exit long-jumps back to a setjmp point, so a libjpeg failure
 * returns an empty vector instead of ending the process. Further tests cover the stream and
 * callback forms, quality clamping, the memory warning box, hostile files built by WithSize and
 * WithRepeatedScan, and the budget set through BudgetScope.
 */
#include "engine/formats/image/jpeg_file.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include "engine/image/image_view.h"
#include "tests/engine/formats/image/image_file_test_support.h"
#include "tests/support/image_test_support.h"

using namespace neet;
using kvtest::LastError;

namespace {

// pub comes first so the err pointer that libjpeg hands to PlainExit can be cast to the whole
// struct to reach the jump buffer.
struct PlainError {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

// Replaces libjpeg's error_exit. Control jumps to the caller's setjmp and never comes back here,
// so the caller's setjmp branch has to clean up.
void PlainExit(j_common_ptr c) { std::longjmp(reinterpret_cast<PlainError*>(c->err)->jump, 1); }

// Encodes w × h samples of `components` bytes a pixel with plain libjpeg.
std::vector<uint8_t> PlainEncode(const std::vector<uint8_t>& samples, int w, int h, J_COLOR_SPACE space,
                                 int components, int quality, bool progressive = false) {
    jpeg_compress_struct c{};
    PlainError err{};
    c.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = PlainExit;
    // jpeg_mem_dest allocates and grows this buffer itself. It is released with free on both the
    // success path and the error path.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // setjmp returns nonzero only when PlainExit jumps back after a libjpeg error. The object is
    // then destroyed, any buffer is freed, and the empty vector signals the failure.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&c);
        std::free(out);
        ADD_FAILURE() << "libjpeg refused to encode";
        return {};
    }
    jpeg_create_compress(&c);
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = w;
    c.image_height = h;
    c.input_components = components;
    c.in_color_space = space;
    // jpeg_set_defaults reads in_color_space, so the colour space and component count are set
    // before it is called.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        // Each row starts at next_scanline × w × components; for example, row 2 of a 19-wide RGB
        // image starts at byte 114. The const_cast only fits libjpeg's non-const row type.
        JSAMPROW row = const_cast<JSAMPROW>(&samples[static_cast<size_t>(c.next_scanline) * w * components]);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<uint8_t> bytes(out, out + size);
    std::free(out);
    return bytes;
}

// Decodes with plain libjpeg into samples of the given colour space; empty on failure.
std::vector<uint8_t> PlainDecode(const std::vector<uint8_t>& file, J_COLOR_SPACE space, int* w = nullptr,
                                 int* h = nullptr) {
    jpeg_decompress_struct d{};
    PlainError err{};
    d.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = PlainExit;
    std::vector<uint8_t> out;
    // On a libjpeg error the partly filled output is dropped, and callers read the empty vector as
    // failure.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&d);
        return {};
    }
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, file.data(), file.size());
    jpeg_read_header(&d, TRUE);
    // Set after the header is read and before decompression starts, so libjpeg converts into the
    // requested space. For JCS_CMYK the four bytes come out as the file stores them.
    d.out_color_space = space;
    jpeg_start_decompress(&d);
    // The stride uses output_components, so grey rows are w bytes, RGB rows 3w and CMYK rows 4w.
    const size_t stride = static_cast<size_t>(d.output_width) * d.output_components;
    out.resize(stride * d.output_height);
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = &out[d.output_scanline * stride];
        jpeg_read_scanlines(&d, &row, 1);
    }
    // The sizes are written only after every row has been read, so a failure leaves *w and *h at
    // the caller's values.
    if (w) *w = static_cast<int>(d.output_width);
    if (h) *h = static_cast<int>(d.output_height);
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return out;
}

// A smooth picture (JPEG's error on it is small) with some alpha.
CImage32 Picture(int w, int h) {
    // Each channel is linear in x and y with small steps, so neighbouring pixels differ little.
    // The values stay within a byte for the sizes used here, up to 40 × 24.
    CImage32 img(w, h);
    kvtest::Paint(img, [](int x, int y) {
        return Bpp32(static_cast<uint8_t>(255 - 2 * y), static_cast<uint8_t>(4 * x), static_cast<uint8_t>(3 * y),
                     static_cast<uint8_t>(100 + x + y));
    });
    return img;
}

// Flattens the image to R, G, B bytes in row order, the same layout PlainDecode gives for JCS_RGB,
// so the two compare byte by byte.
std::vector<uint8_t> RgbOf(const CImage32& img) {
    std::vector<uint8_t> rgb;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) {
            const TBpp32 p = img.PixelGet(x, y);
            rgb.insert(rgb.end(), {p.r, p.g, p.b});
        }
    return rgb;
}

// The stream loader takes an int length, so the vector size is narrowed.
bool Load(const std::vector<uint8_t>& file, CImage32* img) {
    return LoadJpegStream(img, file.data(), static_cast<int>(file.size()));
}

// The saved buffer is copied and then released with free. An empty vector stands for a failed
// save.
std::vector<uint8_t> Stream(const CImage32& img, int quality) {
    uint8_t* buffer = nullptr;
    int length = 0;
    if (!SaveJpegStream(&img, quality, &buffer, &length)) return {};
    std::vector<uint8_t> out(buffer, buffer + length);
    std::free(buffer);
    return out;
}

}  // namespace

TEST(JpegFileTest, OurFilesDecodeWithPlainLibjpegWithinTheQualityBound) {
    kvtest::TempFolder dir;
    const CImage32 img = Picture(40, 24);
    ASSERT_TRUE(SaveJpeg(&img, dir.WPath("p.jpg"), 90)) << LastError();
    const auto file = kvtest::ReadFileBytes(dir.Path("p.jpg"));
    int w = 0, h = 0;
    const auto rgb = PlainDecode(file, JCS_RGB, &w, &h);
    ASSERT_EQ(w, 40);
    ASSERT_EQ(h, 24);
    const auto want = RgbOf(img);  // alpha dropped, not composited
    int worst = 0;
    // The largest difference in any single channel of any pixel must stay within 12 levels.
    for (size_t i = 0; i < rgb.size(); ++i) worst = std::max(worst, std::abs(rgb[i] - want[i]));
    EXPECT_LE(worst, 12) << "quality 90 on a smooth picture";
    // Equal bytes show that the file writer and the stream writer encode identically at the same
    // quality.
    EXPECT_EQ(Stream(img, 90), file) << "the file and the stream hold the same bytes";
    EXPECT_EQ(dir.Names().size(), 1u) << "no temporary file is left";
}

TEST(JpegFileTest, PlainLibjpegFilesLoadAsTheyDecode) {
    const int w = 19, h = 13;  // partial blocks at both edges
    std::vector<uint8_t> rgb, grey, cmyk;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            rgb.insert(rgb.end(), {static_cast<uint8_t>(10 * x), static_cast<uint8_t>(15 * y), 128});
            grey.push_back(static_cast<uint8_t>(x * 13 + y));
            // Adobe's inverted CMYK, as such files hold it.
            cmyk.insert(cmyk.end(), {static_cast<uint8_t>(255 - 8 * x), 200, static_cast<uint8_t>(255 - 9 * y), 230});
        }
    const auto rgbFile = PlainEncode(rgb, w, h, JCS_RGB, 3, 90);
    const auto greyFile = PlainEncode(grey, w, h, JCS_GRAYSCALE, 1, 90);
    // The progressive case reuses the RGB samples at quality 75, so it also covers a multi-scan
    // file.
    const auto progressiveFile = PlainEncode(rgb, w, h, JCS_RGB, 3, 75, true);
    const auto cmykFile = PlainEncode(cmyk, w, h, JCS_CMYK, 4, 95);

    // file refers to vectors declared above, which outlive the loop. plain names the colour space
    // PlainDecode converts into to build the expected pixels.
    const struct {
        const char* name;
        const std::vector<uint8_t>& file;
        J_COLOR_SPACE plain;
    } cases[] = {
        {"RGB", rgbFile, JCS_RGB},
        {"grey", greyFile, JCS_GRAYSCALE},
        {"progressive", progressiveFile, JCS_RGB},
        {"CMYK", cmykFile, JCS_CMYK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CImage32 img;
        ASSERT_TRUE(Load(c.file, &img)) << LastError();
        ASSERT_EQ(img.Width(), w);
        ASSERT_EQ(img.Height(), h);
        const auto plain = PlainDecode(c.file, c.plain);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const size_t i = static_cast<size_t>(y) * w + x;
                TBpp32 want;
                if (c.plain == JCS_GRAYSCALE) {
                    // A grey sample is expected in all three colour channels, with alpha 255.
                    want = Bpp32(255, plain[i], plain[i], plain[i]);
                } else if (c.plain == JCS_CMYK) {
                    const uint8_t* s = &plain[4 * i];
                    // The first three stored bytes are each scaled by the fourth and rounded to
                    // nearest. For example, a stored 255 with a fourth byte of 230 gives (255 ×
                    // 230 + 127) / 255 = 230.
                    auto mix = [&](int v) { return static_cast<uint8_t>((v * s[3] + 127) / 255); };
                    want = Bpp32(255, mix(s[0]), mix(s[1]), mix(s[2]));
                } else {
                    want = Bpp32(255, plain[3 * i], plain[3 * i + 1], plain[3 * i + 2]);
                }
                // Exact equality on the packed value: the loader must match libjpeg's own decode
                // bit for bit.
                ASSERT_EQ(img.PixelGet(x, y).value, want.value) << x << ", " << y;
            }
    }
    // The CMYK picture comes out near the colours it stands for.
    CImage32 img;
    ASSERT_TRUE(Load(cmykFile, &img));
    // At (0, 0) the first stored byte is 255 and the fourth is 230. Red is therefore expected near
    // 230 and green near 200 × 230 / 255 = 180, each within 8.
    EXPECT_NEAR(R32(img.PixelGet(0, 0)), 230, 8);
    EXPECT_NEAR(G32(img.PixelGet(0, 0)), 200 * 230 / 255, 8);
}

TEST(JpegFileTest, StreamFormsAndTheThumbnailCoders) {
    const CImage32 img = Picture(8, 8);
    const auto q90 = Stream(img, 90);
    ASSERT_FALSE(q90.empty());
    uint8_t* buffer = nullptr;
    int length = 0;
    // The callback encoder must give exactly the quality-90 stream bytes.
    ASSERT_TRUE(SaveJpegCallback(&img, &buffer, &length));
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + length), q90) << "the thumbnail encoder writes quality 90";
    CImage32 back;
    ASSERT_TRUE(OpenJpegCallback(&back, buffer, length));
    std::free(buffer);
    EXPECT_EQ(back.Width(), 8);
    // The decoded pixel carries alpha 255, whatever alpha the source pixel had.
    EXPECT_EQ(A32(back.PixelGet(3, 3)), 255u) << "read opaque";

    // Quality is clamped to 1..100.
    EXPECT_EQ(Stream(img, 0), Stream(img, 1));
    // Equal bytes at -7 and 1, and at 500 and 100, show the clamp. Because 50 and 51 must differ,
    // the equal pairs cannot come from quality being ignored altogether.
    EXPECT_EQ(Stream(img, -7), Stream(img, 1));
    EXPECT_EQ(Stream(img, 500), Stream(img, 100));
    EXPECT_NE(Stream(img, 50), Stream(img, 51));

    // The byte form takes R, G, B rows: a 2 × 1 image reads its 6 bytes and no more.
    const std::vector<uint8_t> pixels = {255, 0, 0, 0, 0, 255};
    // This form takes raw pixel bytes, width, height and quality instead of an image.
    ASSERT_TRUE(SaveJpegStream(pixels.data(), 2, 1, 100, &buffer, &length));
    CImage32 two;
    ASSERT_TRUE(LoadJpegStream(&two, buffer, length));
    std::free(buffer);
    EXPECT_EQ(two.Width(), 2);
    EXPECT_EQ(two.Height(), 1);
    std::vector<uint8_t> halves;
    // Builds a 16 × 2 picture of R, G, B triples. In each row the first 8 pixels are red (255, 0,
    // 0) and the last 8 are blue (0, 0, 255), so (0, 0) should stay red and (15, 1) blue.
    for (int i = 0; i < 32; ++i) halves.insert(halves.end(), {uint8_t(i % 16 < 8 ? 255 : 0), 0, uint8_t(i % 16 < 8 ? 0 : 255)});
    ASSERT_TRUE(SaveJpegStream(halves.data(), 16, 2, 100, &buffer, &length));
    CImage32 red_blue;
    ASSERT_TRUE(LoadJpegStream(&red_blue, buffer, length));
    std::free(buffer);
    EXPECT_GT(R32(red_blue.PixelGet(0, 0)), 240u);
    EXPECT_GT(B32(red_blue.PixelGet(15, 1)), 240u);
    // A zero width is refused before encoding, with the CORRUPT reason.
    EXPECT_FALSE(SaveJpegStream(pixels.data(), 0, 1, 90, &buffer, &length));
    EXPECT_EQ(LastError(), "CORRUPT");
}

TEST(JpegFileTest, LoadingIntoADisplayImage) {
    kvtest::TempFolder dir;
    const CImage32 img = Picture(16, 16);
    ASSERT_TRUE(SaveJpeg(&img, dir.WPath("v.jpeg"), 100));
    CImageViewWin32 view;
    // The same loader also fills a CImageViewWin32, which must keep the saved size and colours
    // within 4 levels.
    ASSERT_TRUE(LoadJpeg(&view, dir.WPath("v.jpeg")));
    EXPECT_EQ(view.Width(), 16);
    EXPECT_NEAR(G32(view.PixelGet(5, 5)), G32(img.PixelGet(5, 5)), 4);
    // A missing file fails with OPEN, and a null source image fails to save.
    EXPECT_FALSE(LoadJpeg(&view, dir.WPath("missing.jpg")));
    EXPECT_EQ(LastError(), "OPEN");
    EXPECT_FALSE(SaveJpeg(nullptr, dir.WPath("n.jpg"), 90));
}

TEST(JpegFileTest, ADestinationThatCannotBeSizedShowsTheMemoryWarning) {
    // A 1000 × 1000 grey file needs a 4,000,000-byte 32-bit destination when loaded.
    const std::vector<uint8_t> grey(1000 * 1000, 128);
    const auto file = PlainEncode(grey, 1000, 1000, JCS_GRAYSCALE, 1, 50);
    kvtest::TempFolder dir;
    kvtest::WriteFileBytes(dir.Path("big.jpg"), file);
    kvtest::BoxRecorder boxes;
    CImage32 img;
    // Allowing one byte less than 1000 × 1000 × 4 means the destination cannot be allocated.
    kvtest::MallocLimit limit(1000 * 1000 * 4 - 1);
    EXPECT_FALSE(LoadJpeg(&img, dir.WPath("big.jpg")));
    EXPECT_EQ(LastError(), "MEMORY");
    // The stream form fails as well. The box list after both calls must hold a single text, which
    // comes from the file form.
    EXPECT_FALSE(LoadJpegStream(&img, file.data(), static_cast<int>(file.size())));
    EXPECT_EQ(boxes.texts, std::vector<std::wstring>{L"Not enough memory\n\n3 MB"}) << "only the file form shows it";
}

// --- hostile input ----------------------------------------------------------------------------

namespace {

// The file with its first scan repeated: each repeat is one more scan to decode.
std::vector<uint8_t> WithRepeatedScan(const std::vector<uint8_t>& file, int repeats) {
    // Collects the offset of every FF DA start-of-scan marker. The bytes from the first marker to
    // the second form the whole first scan, together with any segments between them.
    std::vector<size_t> sos;
    for (size_t i = 0; i + 1 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == 0xDA) sos.push_back(i);
    // With fewer than two scans there is no complete first scan to copy, so an empty vector is
    // returned.
    if (sos.size() < 2) return {};
    std::vector<uint8_t> out(file.begin(), file.begin() + sos[1]);
    // The copies go after the original first scan and before the second, so the rest of the file
    // follows unchanged.
    for (int r = 0; r < repeats; ++r) out.insert(out.end(), file.begin() + sos[0], file.begin() + sos[1]);
    out.insert(out.end(), file.begin() + sos[1], file.end());
    return out;
}

// The file with the frame's height and width replaced.
std::vector<uint8_t> WithSize(std::vector<uint8_t> file, int w, int h) {
    // Finds the first FF C0 or FF C2 frame marker. After the marker come a two-byte length and one
    // precision byte, so the height sits at offsets 5–6 and the width at 7–8, high byte first.
    for (size_t i = 0; i + 8 < file.size(); ++i)
        if (file[i] == 0xFF && (file[i + 1] == 0xC0 || file[i + 1] == 0xC2)) {
            file[i + 5] = static_cast<uint8_t>(h >> 8);
            file[i + 6] = static_cast<uint8_t>(h);
            file[i + 7] = static_cast<uint8_t>(w >> 8);
            file[i + 8] = static_cast<uint8_t>(w);
            break;
        }
    return file;
}

}  // namespace

TEST(JpegFileTest, HostileFilesAreRefusedWithTheirReason) {
    std::vector<uint8_t> samples(64 * 64);
    // i × 7 wraps within a byte, giving varied samples that do not compress to almost nothing.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint8_t>(i * 7);
    const auto good = PlainEncode(samples, 64, 64, JCS_GRAYSCALE, 1, 90);
    const auto progressive = PlainEncode(samples, 64, 64, JCS_GRAYSCALE, 1, 90, true);
    // cut keeps only the first n bytes of the baseline file.
    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + n); };
    // JPEG data carries no checksum: damage shows where a marker cuts the data short.
    auto damaged = [&](size_t at) {
        auto b = good;
        // FF D9 is the end-of-image marker, so placing it mid-data ends the entropy data early.
        b[at] = 0xFF;
        b[at + 1] = 0xD9;
        return b;
    };
    // 32761 is the first width the size check refuses in the test above. 100 repeated scans still
    // load, while 10,000 are refused as CORRUPT.
    const struct {
        std::string name;
        std::vector<uint8_t> bytes;
        neet::TImageFileError error;
    } cases[] = {
        {"empty", {}, IMAGE_FILE_TRUNCATED},
        {"not a JPEG", {'G', 'I', 'F', '8', '9', 'a', 0, 0}, IMAGE_FILE_FORMAT},
        {"the start marker only", cut(2), IMAGE_FILE_TRUNCATED},
        {"cut in the headers", cut(100), IMAGE_FILE_TRUNCATED},
        {"cut in the first rows", cut(good.size() / 2), IMAGE_FILE_TRUNCATED},
        {"without the end marker", cut(good.size() - 2), IMAGE_FILE_TRUNCATED},
        {"cut in a progressive file", {progressive.begin(), progressive.begin() + progressive.size() * 3 / 4},
         IMAGE_FILE_TRUNCATED},
        {"damaged entropy data", damaged(good.size() / 2), IMAGE_FILE_CORRUPT},
        {"width 0", WithSize(good, 0, 64), IMAGE_FILE_CORRUPT},
        {"width 32761", WithSize(good, 32761, 64), IMAGE_FILE_TOO_LARGE},
        {"width 65535", WithSize(good, 65535, 64), IMAGE_FILE_TOO_LARGE},
        {"100 scans", WithRepeatedScan(progressive, 100), IMAGE_FILE_OK},
        {"10,000 scans", WithRepeatedScan(progressive, 10000), IMAGE_FILE_CORRUPT},
    };
    // Load must succeed only for OK rows, and the reason must match on success too.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CImage32 img;
        EXPECT_EQ(Load(c.bytes, &img), c.error == IMAGE_FILE_OK);
        EXPECT_EQ(LastError(), kvtest::ErrorName(c.error));
    }
}

TEST(JpegFileTest, TheBudgetHoldsLibjpegsMemoryToo) {
    std::vector<uint8_t> samples(256 * 256, 90);
    const auto progressive = PlainEncode(samples, 256, 256, JCS_GRAYSCALE, 1, 90, true);
    CImage32 img;
    {
        // One byte under the 262,144 bytes of the 32-bit pixels, so the load is refused as
        // TOO_LARGE.
        kvtest::BudgetScope budget(256 * 256 * 4 - 1);
        EXPECT_FALSE(Load(progressive, &img));
        EXPECT_EQ(LastError(), "TOO_LARGE");
    }
    {
        // The pixels fit; a progressive file's coefficients, held whole, do not.
        kvtest::BudgetScope budget(256 * 256 * 4 + 1000);
        // A reason different from the block above separates the check on the pixel size from the
        // failure on the coefficients.
        EXPECT_FALSE(Load(progressive, &img));
        EXPECT_EQ(LastError(), "MEMORY");
    }
    // With both scopes gone the budget is back at 0, the default, and the same file loads.
    EXPECT_TRUE(Load(progressive, &img));
}
