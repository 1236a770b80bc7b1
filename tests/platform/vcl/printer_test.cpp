/*
 * Exercises the printer wrapper in three settings: printing to an in-memory image with a page
 * geometry set by the test, printing to a PDF file, and having no printer. GetDeviceCaps on the
 * printer's context must give back the page that was set up. BeginDoc and EndDoc must keep to one
 * job at a time, and the context draws only inside a job.
 */
#include "platform/vcl/printer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/win/device_caps.h"
#include "tests/support/memory_bitmap.h"
#include "tests/support/test_support.h"

namespace vcl {
namespace {

TEST(TPrinter, ImagePageAnswersItsGeometry) {
    TPrinter printer;
    TPrinterPage page;
    page.dpi = 300;
    page.paperWidth = 2480;
    page.paperHeight = 3508;
    page.offsetX = 50;
    page.offsetY = 60;
    page.printableWidth = 2370;
    page.printableHeight = 3380;
    printer.PrintToImage(page);
    const win::HDC dc = printer.Handle();
    ASSERT_NE(dc, 0u);
    EXPECT_EQ(printer.Canvas()->Handle(), dc);
    struct Case {
        int index, value;
    } const cases[] = {{win::LOGPIXELSX, 300},       {win::LOGPIXELSY, 300},       {win::PHYSICALWIDTH, 2480},
                       {win::PHYSICALHEIGHT, 3508},  {win::PHYSICALOFFSETX, 50},   {win::PHYSICALOFFSETY, 60},
                       {win::HORZRES, 2370},         {win::VERTRES, 3380}};
    for (const Case& c : cases) EXPECT_EQ(win::GetDeviceCaps(dc, c.index), c.value) << c.index;
    // PageWidth is the printable width HORZRES (2370), not the physical paper width of 2480.
    EXPECT_EQ(printer.PageWidth(), 2370);
    EXPECT_FALSE(printer.EndDoc());  // no job yet
    ASSERT_TRUE(printer.BeginDoc());
    EXPECT_FALSE(printer.BeginDoc());  // one job at a time
    EXPECT_TRUE(printer.Printing());
    EXPECT_TRUE(printer.EndDoc());
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    // The page image is read after EndDoc, and its width is the printable width.
    ASSERT_TRUE(printer.PageImage(pixels, w, h));
    EXPECT_EQ(w, 2370);
    EXPECT_EQ(pixels[0], 0xFFFFFFFFu);  // blank paper
}

TEST(TPrinter, PdfJobWritesAFile) {
    const std::string path = kvtest::MakeTempDir() + "/page.pdf";
    TPrinter printer;
    printer.SetFileName(std::filesystem::path(path).wstring());
    printer.SetTitle(L"kovrin+ page");
    const win::HDC dc = printer.Handle();
    ASSERT_NE(dc, 0u);
    const int dpi = win::GetDeviceCaps(dc, win::LOGPIXELSX);
    EXPECT_GE(dpi, 300);
    EXPECT_GT(win::GetDeviceCaps(dc, win::PHYSICALWIDTH), 8 * dpi);  // A4 or Letter
    // The printable width plus its left offset must fit on the physical paper.
    EXPECT_LE(win::GetDeviceCaps(dc, win::HORZRES) + win::GetDeviceCaps(dc, win::PHYSICALOFFSETX),
              win::GetDeviceCaps(dc, win::PHYSICALWIDTH));
    kvtest::MemoryBitmap square(2, 2, 0xFF3060C0u);
    ASSERT_TRUE(printer.BeginDoc());
    // The 2x2 bitmap is stretched to a one-inch square at the reported dpi; inside a job
    // StretchBlt reports 1.
    EXPECT_EQ(win::StretchBlt(dc, 0, 0, dpi, dpi, square.dc, 0, 0, 2, 2, win::SRCCOPY), 1);
    ASSERT_TRUE(printer.EndDoc());
    // Between jobs the context draws nothing.
    EXPECT_EQ(win::StretchBlt(dc, 0, 0, 1, 1, square.dc, 0, 0, 1, 1, win::SRCCOPY), 0);
    EXPECT_GT(std::filesystem::file_size(path), 0u);
}

TEST(TPrinter, WithoutAPrinterThereIsNoContext) {
    TPrinter printer;
    // The test is skipped where a printer is installed, because a context then exists.
    if (printer.Printers().Count() > 0) GTEST_SKIP() << "this machine has a printer";
    EXPECT_EQ(printer.Handle(), 0u);
    EXPECT_EQ(printer.PageWidth(), 0);
    EXPECT_FALSE(printer.BeginDoc());
}

}  // namespace
}  // namespace vcl
