/*
 * Tests the helpers for file kinds: which extensions can be read or saved, the open and import
 * filter strings in both locales and in Qt's form, LoadImageAuto's reading by extension with its
 * resolution output, the registered picture previews and thumbnails, and JPEG decoding from
 * memory. Each file the loader reads is written first with the engine's own savers, so every case
 * reads back through real data. The fixture gives each test a directory made in SetUp and sets
 * locale 1, which TearDown puts back to 0. Path builds wide names inside that directory.
 */
#include "app/docwindow/file_kinds.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/message.h"
#include "engine/base/text.h"
#include "engine/formats/image/jpeg_file.h"  // OpenJpegCallback
#include "engine/formats/image/png_file.h"
#include "engine/formats/image/tiff_file.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

class FileKindsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A new directory for each test, so files written by one test never meet another's.
        dir_ = kvtest::MakeTempDir();
        // The English filter texts below depend on locale 1; the last filter check switches to 0
        // itself.
        neet::SetSLocale(1);
    }
    void TearDown() override { neet::SetSLocale(0); }
    std::wstring Path(const std::string& name) const { return neet::utf8_to_unicode(dir_ + "/" + name); }
    std::string dir_;
};

// A plain TEST, since it needs no files or locale. Reading and saving differ: .rvl and .kvps only
// read, and .kvibin is neither. Matching is exact, so ".JPG", "jpg" and the empty string fail.
TEST(FileKinds, TheExtensionListsAreExactAndCaseSensitive) {
    struct Case {
        const wchar_t* ext;
        bool loadable, savable;
    };
    const Case cases[] = {
        {L".jpg", true, true},  {L".jpeg", true, true},  {L".png", true, true},   {L".tif", true, true},
        {L".tiff", true, true}, {L".bmp", true, true},   {L".kvp", true, true},   {L".kvi", true, true},
        {L".psd", true, true},  {L".rvl", true, false},  {L".kvps", true, false}, {L".kvibin", false, false},
        {L".bs", false, false}, {L".JPG", false, false}, {L"jpg", false, false},  {L"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsLoadableExt(c.ext), c.loadable) << neet::unicode_to_utf8(c.ext);
        EXPECT_EQ(IsSavableExt(c.ext), c.savable) << neet::unicode_to_utf8(c.ext);
    }
}

// Nine entries in all: the combined "Image File" one plus eight named ones. The combined list
// carries .kvibin but not .kvps, which has only its own entry.
TEST_F(FileKindsTest, TheOpenFilterListsNineEntriesAndTheImportFilterFive) {
    EXPECT_EQ(
        OpenImageFilter(),
        "Image File|*.bmp;*.png;*.jpeg;*.jpg;*.tif;*.tiff;*.kvp;*.kvi;*.kvibin;*.rvl;*.psd"
        "|kovrin+ (*.kvp)|*.kvp|kovrin+ (*.kvi+.kvibin)|*.kvi;*.kvibin|kovrin+Project (*.kvps)|*.kvps"
        "|PSD (*.psd)|*.psd|PNG (*.png)|*.png|BMP (*.bmp)|*.bmp|JPEG (*.jpg)|*.jpg;*.jpeg|TIFF (*.tif)|*.tif;*.tiff");
    EXPECT_EQ(ImportImageFilter(),
              "Image File|*.bmp;*.png;*.jpeg;*.jpg;*.tif;*.tiff|PNG (*.png)|*.png|BMP (*.bmp)|*.bmp"
              "|JPEG (*.jpg)|*.jpg;*.jpeg|TIFF (*.tif)|*.tif;*.tiff");
    // Qt's form: the pattern list once, also where the description names it.
    const std::wstring qt = vcl::QtFilter(neet::utf8_to_unicode(OpenImageFilter()));
    // Each description|patterns pair becomes "description (patterns)" with ";;" between pairs and
    // spaces for semicolons. "PNG (*.png)" gets no second copy, but "JPEG (*.jpg)" gains "(*.jpg
    // *.jpeg)" because its patterns differ from what it names.
    EXPECT_EQ(qt,
              L"Image File (*.bmp *.png *.jpeg *.jpg *.tif *.tiff *.kvp *.kvi *.kvibin *.rvl *.psd)"
              L";;kovrin+ (*.kvp);;kovrin+ (*.kvi+.kvibin) (*.kvi *.kvibin);;kovrin+Project (*.kvps)"
              L";;PSD (*.psd);;PNG (*.png);;BMP (*.bmp);;JPEG (*.jpg) (*.jpg *.jpeg);;TIFF (*.tif) (*.tif *.tiff)");
    neet::SetSLocale(0);
    // rfind at position 0 tests only the prefix: in locale 0 the combined entry's description
    // changes.
    EXPECT_EQ(OpenImageFilter().rfind("画像ファイル|", 0), 0u);
}

TEST_F(FileKindsTest, LoadImageAutoReadsByExtensionAndReportsTheResolution) {
    neet::CImage32 rgb;
    rgb.Resize(3, 2);
    rgb.Fill(neet::TBpp32(0xFF2060A0u));
    ASSERT_TRUE(SavePng32(Path("p.png"), &rgb, nullptr, nullptr));
    ASSERT_TRUE(neet::SaveJpeg(&rgb, Path("p.jpg"), 95));
    // The tile is never filled, yet it reads back white at 350 dpi.
    neet::Tile32 t32;
    t32.Resize(5, 4);
    ASSERT_TRUE(neet::SaveTiff24(&t32, 350, Path("p24.tif"), nullptr));
    neet::Tile8 t8;
    t8.Resize(2, 2);
    // Allocates the tile so the two pixels below can be written. The value read back is inverted:
    // 255 gives black 0xFF000000, and 64 gives 255 − 64 = 191, so 0xFFBFBFBF.
    t8.TileAllocNC(0, 0);
    neet::TBpp8 flat{0};
    *t8.PixelAddress(1, 0, &flat) = neet::TBpp8(255);
    *t8.PixelAddress(0, 1, &flat) = neet::TBpp8(64);
    ASSERT_TRUE(neet::SaveTiff8(&t8, 300, Path("p8.tiff"), nullptr));
    neet::Tile1 t1;
    t1.Resize(2, 2);
    // Also never filled; it reads back white at 72 dpi.
    ASSERT_TRUE(neet::SaveTiff1(&t1, 72, Path("p1.tif"), nullptr));
    // A .png name over non-PNG text, which the loader must refuse.
    std::ofstream(dir_ + "/fake.png") << "GIF89a not a png at all";
    // A PNG whose header reads but whose pixels break off.
    {
        std::ifstream in(dir_ + "/p.png", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        // The 8-byte signature and the 25-byte IHDR chunk end at byte 33, so 45 bytes keep the
        // header and cut off what follows.
        std::ofstream(dir_ + "/cut.png", std::ios::binary) << bytes.substr(0, 45);
    }
    struct Case {
        const char* file;
        const wchar_t* ext;
        bool ok;
        int dpi, width;
        std::uint32_t pixel00, pixel10, pixel01;
    };
    // The extension argument picks the reader, not the file: p.png fails as .gif or .psd. After
    // any failure, and for the PNG, dpi reads 600 although it started at 0. A width of −1 skips
    // the pixel checks.
    const Case cases[] = {
        {"p.png", L".png", true, 600, 3, 0xFF2060A0u, 0xFF2060A0u, 0xFF2060A0u},
        {"p24.tif", L".tif", true, 350, 5, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
        {"p8.tiff", L".tiff", true, 300, 2, 0xFFFFFFFFu, 0xFF000000u, 0xFFBFBFBFu},
        {"p1.tif", L".tif", true, 72, 2, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
        {"fake.png", L".png", false, 600, -1, 0, 0, 0},
        {"cut.png", L".png", false, 600, -1, 0, 0, 0},
        {"p.png", L".gif", false, 600, -1, 0, 0, 0},
        {"p.png", L".psd", false, 600, -1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        neet::CImage32 image;
        // untouched checks that the fifth output is never written.
        int dpi = 0, untouched = -7;
        EXPECT_EQ(LoadImageAuto(&image, Path(c.file), c.ext, &dpi, &untouched), c.ok) << c.file;
        EXPECT_EQ(dpi, c.dpi) << c.file;
        EXPECT_EQ(untouched, -7);
        if (c.width < 0) continue;
        ASSERT_EQ(image.Width(), c.width) << c.file;
        EXPECT_EQ(image.PixelGet(0, 0).value, c.pixel00) << c.file;
        EXPECT_EQ(image.PixelGet(1, 0).value, c.pixel10) << c.file;
        EXPECT_EQ(image.PixelGet(0, 1).value, c.pixel01) << c.file;
    }
    // JPEG through the library, at 600 dpi, colours within its loss.
    neet::CImage32 jpeg;
    int dpi = 0;
    // The fifth pointer may be null. A .jpg file read as ".jpeg" shows that both spellings reach
    // the same reader.
    ASSERT_TRUE(LoadImageAuto(&jpeg, Path("p.jpg"), L".jpeg", &dpi, nullptr));
    EXPECT_EQ(dpi, 600);
    EXPECT_EQ(jpeg.Width(), 3);
    // Bits 16–23 of 0xFF2060A0 hold 0x20; JPEG loss is allowed 8 either way.
    EXPECT_NEAR(static_cast<int>(jpeg.PixelGet(1, 1).value >> 16 & 0xFF), 0x20, 8);
}

TEST_F(FileKindsTest, PreviewsShowPngOverWhiteAndThumbnailsWithTheirStoredColour) {
    neet::CImage32 image;
    image.Resize(2, 1);
    image.PixelSet(0, 0, neet::TBpp32(0x80FF0000u));  // half-transparent red
    image.PixelSet(1, 0, neet::TBpp32(0x0000FF00u));  // transparent green
    // The upper-case .PNG name still loads as a preview below.
    ASSERT_TRUE(SavePng32(Path("half.PNG"), &image, nullptr, nullptr));

    // Registers the preview loaders, which TPicture::Load needs before it can open these files.
    RegistOpenPicturePreiew();
    std::unique_ptr<vcl::TBitmap> png = vcl::TPicture::Load(Path("half.PNG"));
    ASSERT_NE(png, nullptr);
    ASSERT_EQ(png->Width(), 2);
    // Bytes run blue, green, red. Red at alpha 0x80 over white leaves green and blue near 255 × (1
    // − 128/255) ≈ 127.
    const std::uint8_t* row = png->ScanLine(0);
    EXPECT_EQ(row[2], 255);  // red
    EXPECT_NEAR(row[1], 127, 1);
    EXPECT_NEAR(row[0], 127, 1);
    EXPECT_EQ(row[3 + 0], 255);  // the transparent pixel is white
    EXPECT_EQ(row[3 + 1], 255);

    // A thumbnail keeps the colour of a pixel whose alpha is 0.
    vcl::TBitmap bitmap;
    // Unlike the preview, this ignores alpha: the transparent green pixel keeps green 0xFF and
    // blue 0x00 in a 24-bit bitmap.
    SetCImage32(&bitmap, &image);
    EXPECT_EQ(bitmap.PixelFormat(), vcl::pf24bit);
    EXPECT_EQ(bitmap.ScanLine(0)[3 + 1], 0xFF);
    EXPECT_EQ(bitmap.ScanLine(0)[3 + 0], 0x00);
    // No class for kvi; a missing kvp gives an empty (or one-pixel) picture, not a failure.
    EXPECT_EQ(vcl::TPicture::Load(Path("doc.kvi")), nullptr);
    std::unique_ptr<vcl::TBitmap> kvp = vcl::TPicture::Load(Path("missing.kvp"));
    ASSERT_NE(kvp, nullptr);
    EXPECT_LE(kvp->Width(), 1);
    // A JPEG's bytes from memory, as the PSD thumbnail reader hands them.
    std::uint8_t* bytes = nullptr;
    int length = 0;
    // The stream buffer is allocated by the saver and freed below with std::free.
    ASSERT_TRUE(neet::SaveJpegStream(&image, 90, &bytes, &length));
    neet::CImage32 back;
    EXPECT_TRUE(OpenJpegCallback(&back, bytes, length));
    EXPECT_EQ(back.Width(), 2);
    // Ten bytes are too few to decode, so the call fails.
    EXPECT_FALSE(OpenJpegCallback(&back, bytes, 10));
    std::free(bytes);
}

}  // namespace
