/*
 * Tests CPrintOutInfo, which reads a printer's page metrics and prints an image as large as the
 * printable area allows. Page() builds the page that PrintToImage hands the printer. GetInfo must
 * succeed before PrintMax is called, and it reports each length in pixels, inches and centimetres.
 * PrintMax output is checked either in the page image or in a PDF file.
 */
#include "app/common/print_out_info.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/image/image_view.h"
#include "tests/support/test_support.h"

namespace neet {
namespace {

// All sizes and offsets are in device pixels at the given dpi.
vcl::TPrinterPage Page(int dpi, int paperW, int paperH, int offX, int offY, int printW, int printH) {
    vcl::TPrinterPage p;
    p.dpi = dpi;
    p.paperWidth = paperW;
    p.paperHeight = paperH;
    p.offsetX = offX;
    p.offsetY = offY;
    p.printableWidth = printW;
    p.printableHeight = printH;
    return p;
}

TEST(CPrintOutInfo, ReadsAnA4PageAtSixHundredDpi) {
    vcl::TPrinter printer;
    printer.PrintToImage(Page(600, 4960, 7016, 100, 100, 4760, 6816));
    CPrintOutInfo info;
    ASSERT_TRUE(info.GetInfo(&printer));
    EXPECT_EQ(info.dpiX, 600);
    EXPECT_EQ(info.dpiY, 600);
    // Worked example: 4960 / 600 gives about 8.267 inches, and that times 2.54 gives about 20.997
    // cm, so it is within tolerance of A4's 21.0 cm.
    EXPECT_NEAR(info.paperWidthInch, 8.27, 0.005);
    EXPECT_NEAR(info.paperHeightInch, 11.69, 0.005);
    EXPECT_NEAR(info.paperWidthCm, 21.0, 0.005);
    EXPECT_NEAR(info.paperHeightCm, 29.7, 0.005);
    EXPECT_NEAR(info.offsetXCm, 100 / 600.0 * 2.54, 1e-12);
    EXPECT_EQ(info.printableWidth, 4760);
    EXPECT_EQ(info.printableHeight, 6816);
    EXPECT_NEAR(info.printableWidthInch, 4760 / 600.0, 1e-12);
    EXPECT_NEAR(info.printableHeightCm, 6816 / 600.0 * 2.54, 1e-9);
}

TEST(CPrintOutInfo, NoResolutionMeansNoInformation) {
    vcl::TPrinter printer;
    // A zero dpi makes GetInfo fail, as does a null printer below.
    printer.PrintToImage(Page(0, 4960, 7016, 0, 0, 4960, 7016));
    CPrintOutInfo info;
    EXPECT_FALSE(info.GetInfo(&printer));
    EXPECT_EQ(info.dpiX, 0);
    EXPECT_FALSE(info.GetInfo(nullptr));
}

// The image must fit the area the printer can print, measured from the
// printable corner, also when the right margin is wider than the left one.
TEST(CPrintOutInfo, PrintMaxShowsTheWholeImageOnUnequalMargins) {
    vcl::TPrinter printer;
    // Margins: left 30, right 50, top 10, bottom 20.
    printer.PrintToImage(Page(100, 400, 300, 30, 10, 320, 270));
    CImageViewWin32 image(64, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) image.PixelSet(x, y, Bpp32(x == 63 || y == 31 ? 0xFF0000FF : 0xFFFF0000));
    CPrintOutInfo info;
    ASSERT_TRUE(info.GetInfo(&printer));
    // The 64×32 image scales by 5 to fill the 320-pixel printable width, giving 320×160. It sits
    // within the 270-pixel height, so rows 160 and below stay blank.
    ASSERT_TRUE(info.PrintMax(&printer, &image));
    std::vector<uint32_t> page;
    int w = 0, h = 0;
    ASSERT_TRUE(printer.PageImage(page, w, h));
    ASSERT_EQ(w, 320);
    auto at = [&](int x, int y) { return page[size_t(y) * w + x]; };
    EXPECT_EQ(at(0, 0), 0xFFFF0000u);      // at the printable corner
    EXPECT_EQ(at(310, 150), 0xFFFF0000u);
    EXPECT_EQ(at(319, 159), 0xFF0000FFu);  // the image's last pixel, on the page
    EXPECT_EQ(at(319, 160), 0xFFFFFFFFu);  // below it, blank paper
}

TEST(CPrintOutInfo, PrintMaxWritesAPdfJob) {
    const std::string path = kvtest::MakeTempDir() + "/print.pdf";
    vcl::TPrinter printer;
    printer.SetFileName(std::filesystem::path(path).wstring());
    CImageViewWin32 image(40, 30);
    image.Fill(Bpp32(0xFF808080));
    CPrintOutInfo info;
    // No page was set with PrintToImage here, yet GetInfo still has to report a positive printable
    // width.
    ASSERT_TRUE(info.GetInfo(&printer));
    EXPECT_GT(info.printableWidth, 0);
    ASSERT_TRUE(info.PrintMax(&printer, &image));
    EXPECT_GT(std::filesystem::file_size(path), 0u);
}

}  // namespace
}  // namespace neet
